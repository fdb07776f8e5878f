// F3 and Shift+F3: the last shot again, from the balls and settings saved at its
// launch, with the same physics, at the normal pace or a quarter of it, each ball's path
// traced on the cloth. Any key ends it early and is dropped. It works on a copy of the
// state, so that afterwards the match, the balls, the controls and every pixel are as
// they were; the trace gets one "replay" event and no event of the shot itself.
#pragma once

#include "session/run.h"

namespace app {

void instant_replay(session::Run& g, const core::State& launch, int n, bool slow);

// The colour each ball's path is traced in: the colour its picture shows on the cloth.
std::array<int, core::kMaxBalls> path_colours(const session::Run& g);

}  // namespace app
