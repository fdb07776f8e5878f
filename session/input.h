// The game's keys: every key a control, the rolling balls, the win display, the
// instant replay or the figures read comes from the seat at turn (session/seat.h).
#pragma once

#include <cstdint>

#include "session/run.h"

namespace session {

// The seat whose keys the run takes now: the cue ball's player (the practice table's
// one seat, else the player at turn).
int seat_at_turn(const Run& g);
// The seat at turn's next key, waited for; its shift byte is then g.io.key_shift().
std::uint16_t read_key(Run& g);
// The next key of seat `seat` (0 or 1), waited for: the handicap entry's, whose seat is
// the player's whose handicap it is.
std::uint16_t read_key_of(Run& g, int seat);
// The key-waiting test, asked of the same seat.
bool key_waiting(Run& g);
// A shot has rolled: the keys typed for any seat end with it.
void end_typing(Run& g);

}  // namespace session
