// Start-up in text mode: the speed calibration and the handicap entry.
#pragma once

#include <string_view>

#include "core/types.h"
#include "session/run.h"

namespace app {

// One pass of the speed calibration: a fixed amount of 32-bit arithmetic that is only
// there to be timed.
void calibration_pass();
// The wait per step for a measured time `sd` in hundredths of a second.
core::i16 calibration_dt(int sd);
// Time 51 calls of `calibration_pass` and give the wait per step.
core::i16 calibrate(session::Console& io);

// The number a typed line starts with, as a decimal literal read into a double the
// way the C library reads it, truncated toward zero; 0 when the line does not begin
// with one. Values beyond the 16-bit range keep
// their sign and come back as -32768 or 32767.
int parse_number(std::string_view text);

void welcome_screen(session::Console& io);
// Ask player p (1 or 2) until a number in the program's range is typed; returns it.
core::i16 handicap_entry(session::Run& g, int p);

// The whole start-up: calibration, then, where the program has them, the welcome
// screen and both handicap entries.
void startup(session::Run& g);

}  // namespace app
