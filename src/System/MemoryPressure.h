/*
 * Grades of memory pressure; the upper two can raise the load score.
 */
#pragma once

enum class MemoryPressure { normal, warning, critical };
