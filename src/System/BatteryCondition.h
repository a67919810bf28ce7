/*
 * Tells a battery in normal condition from one needing service.
 */
#pragma once

enum class BatteryCondition { normal, serviceRecommended };
