#include "app/instant_replay.h"

#include <nlohmann/json.hpp>

#include "app/shot.h"
#include "physics/physics.h"
#include "screen/diagram.h"
#include "screen/replay_picture.h"

namespace app {

namespace {

constexpr int kSlow = 4;  // Shift+F3: every step waits four times as long

class ReplayObserver final : public physics::ShotObserver {
  public:
    ReplayObserver(session::Run& g, screen::ReplayPicture& pic, int pace)
        : g_(g), pic_(pic), pace_(pace) {}

    bool ended() const { return ended_; }

    void step_wait() override { g_.io.delay((g_.dt + g_.prog.step_extra_ms) * pace_); }
    void drop_key() override {
        if (!g_.io.kbhit()) return;
        g_.io.bioskey_read();  // the key that ends the replay goes no further
        ended_ = true;
    }
    void redraw(const core::State&, int, const physics::Drawn&) override { moved_ = true; }
    void click() override { app::click(g_.io); }
    void step_done(const core::State& st, int) override {
        pic_.trace(st.b);
        if (moved_) pic_.show(st.b);
        moved_ = false;
    }

  private:
    session::Run& g_;
    screen::ReplayPicture& pic_;
    int pace_;
    bool moved_ = false;
    bool ended_ = false;
};

// Puts the screen and the tones' tracing back however the replay ends, also when the
// window is closed during it.
struct Restore {
    session::Run& g;
    screen::ReplayPicture& pic;
    ~Restore() {
        pic.restore();
        g.io.trace_tones = true;
    }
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
    physics::shot_start(st.b);
    physics::launch(st, g.prog);
    screen::ReplayPicture pic(g, st.b, path_colours(g));
    ReplayObserver obs(g, pic, slow ? kSlow : 1);
    g.io.trace_tones = false;
    const Restore restore{g, pic};
    physics::ShotResult out;
    physics::Roll roll{st, &obs, out};
    while (!obs.ended() && physics::step(roll)) {
    }
}

}  // namespace app
