/*
 * A two-value state, scoped so that it never converts silently to a number.
 */
#pragma once

enum class MacState { fluid, loaded };
