// The score panel of the two-player matches: the score display step, the finish
// phase's tone, the winner's tones and blinking "WIN !", and their trace events.
#pragma once

#include <array>

#include "core/game.h"

namespace core {

// The score display step: both fields redrawn with their scores. A player whose
// score has come down to 0 or below while `finish` is 0 hears the 500 Hz tone and
// enters his finish phase (`finish` = 1); in it his field shows `label`. Writes the
// "panel" event.
void score_panel(Game& g, std::array<i16, 2>& finish, const char* label);

// `count` rising tones of 50 ms each at 50, 150, 250 ... Hz, then silence.
void rising_tones(Game& g, int count);

// "WIN !" blinking on player p's field until a key is pressed; then `win` = 1 and
// the key is read and dropped. The drawing colour is left at 0.
void blink_win(Game& g, int p);

// The "judged" event after the end-of-shot rule.
void trace_judged(Game& g);

// The match fields of the "shot" event: order, num, score and the finish flags.
void trace_match(const Game& g, const std::array<i16, 2>& finish, nlohmann::json& ev);

}  // namespace core
