/*
 * The two ratings a sample's load score can end in.
 */
#pragma once

enum class MachineState { fluid, loaded };
