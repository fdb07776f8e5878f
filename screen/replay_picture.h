// The instant replay's picture: the table as it stands with the balls taken off, each
// ball's path traced on the cloth as the shot plays again, the balls put over it at
// every drawing step, and at the end the screen exactly as it was before.
#pragma once

#include <array>

#include "platform/framebuffer.h"
#include "session/run.h"

namespace screen {

class ReplayPicture {
  public:
    // Takes g's screen as it is now, with the balls drawn where g.b has them drawn;
    // `start` holds the balls as the replayed shot starts. `colour`: each ball's path.
    ReplayPicture(session::Run& g, const core::Balls& start,
                  const std::array<int, core::kMaxBalls>& colour);
    // The paths on from where the balls were at the last call to where `b` has them.
    void trace(const core::Balls& b);
    // The screen: the table with the paths, and the balls where `b` has them drawn
    // (ball 0 in the frame its counter gives).
    void show(const core::Balls& b);
    // The screen as it was before the replay, every pixel.
    void restore();

  private:
    session::Run& g_;
    std::array<int, core::kMaxBalls> colour_;
    plat::Framebuffer before_, base_;
    std::array<std::array<core::i32, 2>, core::kMaxBalls> last_{};
};

}  // namespace screen
