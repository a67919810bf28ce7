#pragma once

// The judgement a meter row, a status chip or a finding carries; Design turns it into colours.
enum class Tone { ok, warn, neutral };
