// The instant replay's picture: the table as it stands with the balls taken off, each
// ball's path traced on the cloth as the shot plays again, the balls put over it at
// every drawing step, and at the end the screen exactly as it was before.
#pragma once

#include <array>

#include "core/game.h"
#include "platform/framebuffer.h"

namespace core {

class ReplayPicture {
  public:
    // Takes g's screen as it is now, with the balls drawn where g.b has them drawn;
    // `start` holds the balls as the replayed shot starts. `colour`: each ball's path.
    ReplayPicture(Game& g, const Balls& start, const std::array<int, kMaxBalls>& colour);
    // The paths on from where the balls were at the last call to where `b` has them.
    void trace(const Balls& b);
    // The screen: the table with the paths, and the balls where `b` has them drawn
    // (ball 0 in the frame its counter gives).
    void show(const Balls& b);
    // The screen as it was before the replay, every pixel.
    void restore();

  private:
    Game& g_;
    std::array<int, kMaxBalls> colour_;
    plat::Framebuffer before_, base_;
    std::array<std::array<i32, 2>, kMaxBalls> last_{};
};

}  // namespace core
