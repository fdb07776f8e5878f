// --diagram N:FILE.png: shot N drawn as a diagram. The shot is run again, silently,
// from the state saved at its launch (the physics gives the same shot every time), to
// follow every ball step by step, and judged again on a copy of the match.
#pragma once

#include <span>
#include <string>

#include "core/rules.h"
#include "core/shot.h"
#include "platform/refusal.h"
#include "session/run.h"

namespace app {

// What a shot came to, in a caption's words: point, foul, miss, no point, a bank shot,
// the match won; where the rules count every point by the cushions before the second
// ball, the shooter's cushions before it; with no match kept the contacts and cushions.
std::string outcome_caption(const session::Run& g, const core::Verdict& v,
                            std::span<const core::ShotEvent> events);

// Draw shot `n`, launched from `launch`, into the PNG at `path`.
plat::Result<> write_diagram(const session::Run& g, const core::State& launch, int n,
                             const std::string& path);

}  // namespace app
