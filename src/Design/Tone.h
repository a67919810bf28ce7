#pragma once

// The colour tone of a meter row, a status chip or a finding.
enum class Tone { ok, warn, neutral };
