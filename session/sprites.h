// The sprite images of the run's display, as the sprite data file holds them.
#pragma once

#include <array>

#include "core/state.h"
#include "platform/framebuffer.h"

namespace session {

// The sprite images read from the sprite data file, in file order.
struct Sprites {
    std::array<plat::Image, 10> block;
    std::array<const plat::Image*, core::kMaxBalls> balls{};  // image of each ball
    std::array<const plat::Image*, 2> pointball{};            // ball 0's two frames
    const plat::Image* eraser = nullptr;                      // score field
    const plat::Image* cursor = nullptr;                      // aiming cursor, spin marker
    std::array<const plat::Image*, 2> masor{};                // massé markers: 0 inner, 1 outer
    const plat::Image* fcursor1 = nullptr;                    // empty gauge cell
    const plat::Image* fcursor2 = nullptr;                    // filled gauge cell
};

}  // namespace session
