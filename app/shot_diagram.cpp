/*
 * Replays a launched shot and draws its paths into a picture file. Follow gathers points and
 * contacts through the physics' observer calls, the rules turn the collected events into a
 * verdict, and the verdict words the caption. State, match and framebuffer are all local to
 * write_diagram, so the run in play is left as it was.
 */
#include "app/shot_diagram.h"

#include <cctype>
#include <optional>

#include "app/instant_replay.h"
#include "physics/physics.h"
#include "platform/png.h"
#include "screen/diagram.h"
#include "screen/display.h"

namespace app {

namespace {

// Every ball's centre before the launch and after each step, and where each contact
// and cushion contact came.
class Follow final : public physics::ShotObserver {
  public:
    screen::Diagram d;

    // Puts down the starting points, so a path holds one point more than the shot has steps: 3
    // steps give 4.
    void launched(const core::State& st) override {
        d.nballs = st.b.n;
        for (int i = 0; i < st.b.n; ++i) d.path[i].push_back({st.b.bx[i], st.b.by[i]});
    }
    void contact(const core::State& st, const core::ShotEvent& e) override { mark(st, e); }
    void cushion(const core::State& st, const core::ShotEvent& e) override { mark(st, e); }
    void step_done(const core::State& st, int) override {
        for (int i = 0; i < st.b.n; ++i) d.path[i].push_back({st.b.bx[i], st.b.by[i]});
    }

  private:
    // The position is read at once, since later steps move the ball on; only the centre of e.ball
    // is kept, with e.other beside it.
    void mark(const core::State& st, const core::ShotEvent& e) {
        d.contacts.push_back({e.ball, e.other, st.b.bx[e.ball], st.b.by[e.ball]});
    }
};

std::string upper(std::string s) {
    // toupper is undefined for a negative char, hence the cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "1 CUSHION", "2 CUSHIONS": a count and its noun.
std::string counted(int n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "S");
}

}  // namespace

std::string outcome_caption(const session::Run& g, const core::Verdict& v,
                            std::span<const core::ShotEvent> events) {
    using Kind = core::ShotEvent::Kind;
    if (!v.judged) {
        int contacts = 0, cushions = 0;
        for (const core::ShotEvent& e : events) (e.kind == Kind::contact ? contacts : cushions)++;
        return counted(contacts, "BALL CONTACT") + ", " + counted(cushions, "CUSHION CONTACT");
    }
    // The first flag set decides, point before foul before miss. A banked point after 3 cushions
    // reads POINT, BANK SHOT, 3 CUSHIONS BEFORE THE SECOND BALL.
    std::string t = v.point ? "POINT" : v.foul ? "FOUL" : v.miss ? "MISS" : "NO POINT";
    if (v.point && v.bank) t += ", BANK SHOT";
    if (v.win) t += ", MATCH WON";
    if (const std::optional<core::SecondBall> second = g.rules.second_ball(v.shooter, events))
        t += second->reached
                 ? ", " + counted(second->cushions, "CUSHION") + " BEFORE THE SECOND BALL"
                 : ", THE SECOND BALL NOT REACHED";
    return t;
}

plat::Result<> write_diagram(const session::Run& g, const core::State& launch, int n,
                             const std::string& path) {
    core::State st = launch;
    Follow follow;
    const physics::ShotResult r = physics::shoot(st, g.prog, follow);
    // The launch's match, not g.m, which has already been through the judging of this shot when
    // ShotBook calls at its end.
    core::Match after = launch.m;
    const core::Verdict v = g.rules.judge(after, r.events);

    screen::Diagram& d = follow.d;
    std::string title = upper(g.prog.name) + "  SHOT " + std::to_string(n);
    if (v.judged) title += "  PLAYER " + std::to_string(v.shooter + 1);
    d.caption = {title, screen::settings_caption(launch.s), outcome_caption(g, v, r.events)};

    const plat::Adapter& a = g.io.adapter();
    plat::Framebuffer fb;
    fb.init(a);
    screen::draw_table(fb, g.geo, a.maxcolour == 1);
    screen::draw_diagram(fb, g.geo, d, path_colours(g), screen::mark_colour(a));
    return plat::write_png(path, fb.width(), fb.height(), plat::render_graphics(fb, a),
                           "the diagram");
}

}  // namespace app
