/*
 * Grades heat on four steps, from normal running to critical.
 */
#pragma once

enum class ThermalLevel { nominal, fair, serious, critical };
