// Where a put-back may leave a ball: within the playing area, or no further out than
// the ball already stood (a ball placed by hand one unit beyond an edge line).
#pragma once

#include <algorithm>

#include "core/types.h"

namespace physics {

inline core::i32 kept_on_table(core::i32 to, core::i32 from, core::i32 edge) {
    return std::clamp(to, std::min(-edge, from), std::max(edge, from));
}

}  // namespace physics
