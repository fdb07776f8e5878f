#include "app/instant_replay.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "app/shot.h"
#include "physics/physics.h"
#include "screen/diagram.h"
#include "screen/replay_picture.h"
#include "session/input.h"

namespace app {

namespace {

constexpr int kSlow = 4;  // Shift+F3: every step waits four times as long

class ReplayObserver final : public physics::ShotObserver {
  public:
    ReplayObserver(session::Run& g, int pace) : g_(g), pace_(pace) {}

    // The replay's picture, taken once the shot is launched, and the screen put back
    // however the replay ends, also when the window is closed during it.
    ~ReplayObserver() override {
        if (!pic_) return;
        pic_->restore();
        g_.io.trace_tones = true;
    }

    void launched(const core::State& st) override {
        pic_.emplace(g_, st.b, path_colours(g_));
        g_.io.trace_tones = false;
    }
    void step_wait() override { g_.io.delay((g_.dt + g_.prog.step_extra_ms) * pace_); }
    void drop_key() override {
        if (!session::key_waiting(g_)) return;
        session::read_key(g_);  // the key that ends the replay goes no further
        ended_ = true;
    }
    void redraw(const core::State&, int, const physics::Drawn&) override { moved_ = true; }
    void click() override { app::click(g_.io); }
    void step_done(const core::State& st, int) override {
        pic_->trace(st.b);
        if (moved_) pic_->show(st.b);
        moved_ = false;
    }
    // A key ends the replay once the step it came in is shown.
    bool stop(const core::State&, std::span<const core::ShotEvent>, int) override { return ended_; }

  private:
    session::Run& g_;
    std::optional<screen::ReplayPicture> pic_;
    int pace_;
    bool moved_ = false;
    bool ended_ = false;
};

}  // namespace

std::array<int, core::kMaxBalls> path_colours(const session::Run& g) {
    std::array<int, core::kMaxBalls> c{};
    for (int i = 0; i < g.b.n; ++i) {
        const plat::Image* img = i == 0 ? g.spr.pointball[0] : g.spr.balls[i];
        c[i] = img ? screen::ball_colour(*img, g.io.adapter()) : g.io.adapter().maxcolour;
    }
    return c;
}

void instant_replay(session::Run& g, const core::State& launch, int n, bool slow) {
    if (g.io.trace.on()) g.io.trace.write({{"ev", "replay"}, {"n", n}});
    core::State st = launch;
    ReplayObserver obs(g, slow ? kSlow : 1);
    physics::shoot(st, g.prog, obs);
}

}  // namespace app
