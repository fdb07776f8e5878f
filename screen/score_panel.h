// The score panel of the two-player matches: the score display step with the finish
// phase's tone, and the winner's display with its tones and blinking "WIN !".
#pragma once

#include <array>
#include <string>

#include "core/rules.h"
#include "session/run.h"

namespace screen {

// The score display step after a judged shot: both fields redrawn, each with its
// count, or with the program's finish label while the player is in his finish
// phase. A player whose finish phase begins with this shot hears the 500 Hz tone
// first, his field blank. Returns the two texts shown.
std::array<std::string, 2> show_scores(session::Run& g, const core::Verdict& v);

// `count` rising tones of 50 ms each at 50, 150, 250 ... Hz, then silence.
void rising_tones(session::Run& g, int count);

// "WIN !" blinking on player p's field until a key is pressed; the key is then read
// and dropped. The drawing colour is left at 0.
void blink_win(session::Run& g, int p);

// The winner's fanfare, before "WIN !" blinks: the program's rising tones and his field
// inverted (the field first where the program says so).
void win_fanfare(session::Run& g, int p);

}  // namespace screen
