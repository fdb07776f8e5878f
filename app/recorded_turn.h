// A computer turn or a hint in a record played: the keys it typed are in the record (as
// ~ keys), and the turn types them again rather than searching, so that the record plays
// to its hashes whatever the search has become. With --search-again the search runs too
// and must type the same keys.
#pragma once

#include <vector>

#include "platform/backend.h"
#include "session/run.h"

namespace app {

// The trace's "computer" event of a turn typed from the record: the player, the hint
// or not, the level and the keys, marked "recorded" (no shot chosen, no neighbours).
void trace_recorded_turn(session::Run& g, int player, bool hint, int level,
                         const std::vector<plat::KeyRead>& keys);

// The keys the search typed for the turn before the coming shot against the record's:
// where they differ, the run stops (plat::Stop) with one line naming the shot.
void check_search(const session::Run& g, bool hint, const std::vector<plat::KeyRead>& searched,
                  const std::vector<plat::KeyRead>& recorded);

}  // namespace app
