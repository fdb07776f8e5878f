// The hint (F2, Shift+F2) on the practice table where no point can be made: it says so
// in a notice and in its trace event, sets up the safest shot it found, and pressed
// again at the same position searches on with the next seed and a larger budget.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/computer.h"
#include "computer/hint.h"
#include "computer/search.h"
#include "controls/limits.h"
#include "programs/vuzuvivi/vuzuvivi.h"
#include "session/console.h"
#include "tests/io_fixture.h"
#include "tests/support/computer_table.h"
#include "tests/support/rig.h"

namespace {

using computer_test::Ball;

// The white ball in the top right corner against both cushions, the yellow frozen to it
// towards the table (its centre a unit beyond two radii, at 45 degrees). Every way the
// white ball can go from the corner has it moving towards the yellow, whose centre is
// less than two radii off its path: the yellow is touched first, and no point can be.
std::vector<Ball> cornered() {
    const core::i32 x = core::kCushionX, y = -core::kCushionY;
    const core::i32 d = 22628;  // 2 radii / sqrt(2), rounded up
    return {{x, y}, {x - d, y + d}, {-200000, 0}, {-200000, 60000}};
}

// A backend with no keys to type that keeps the notices the game gives.
class Noticed final : public plat::Backend {
  public:
    std::vector<std::string>* notices = nullptr;
    void attach(const plat::Screen&) override {}
    plat::Event next_event() override { throw plat::Quit{}; }
    bool poll_event(plat::Event*) override { return false; }
    bool key_waiting() override { return false; }
    void wait(int) override {}
    plat::TimeOfDay time_of_day() override { return {}; }
    void sound(int) override {}
    void hold_message() override {}
    void notice(const std::string& text) override { notices->push_back(text); }
};

TEST(ComputerHint, NoPointWhereNoneCanBe) {
    const vuzuvivi::Rules rules;
    for (const computer::Goal goal : {computer::Goal::point, computer::Goal::cushion_point}) {
        const computer::Position pos =
            computer_test::table(vuzuvivi::program(), rules, cornered(), 0, 0, 0, false, goal);
        computer::Pool pool(0);
        for (int again = 0; again < 2; ++again) {
            const computer::Choice c = computer::search(pos, computer::hint_level(again),
                                                        computer::hint_seed(7, again), pool);
            EXPECT_FALSE(c.point) << again;
            EXPECT_EQ(c.found, 0) << again;
            EXPECT_TRUE(c.safe) << again;  // the safest shot it found
        }
    }
}

// F2 twice at one position, then Shift+F2 there, then F2 at another: the notice and the
// computer event's fields, press by press.
TEST(ComputerHint, SaysSoAndSearchesOnWhenPressedAgain) {
    io_fixture::TempDir dir;
    std::vector<std::string> notices;
    auto backend = std::make_unique<Noticed>();
    backend->notices = &notices;
    const vuzuvivi::Rules rules;
    rig::Game t(vuzuvivi::program(), rules, std::move(backend));
    ASSERT_TRUE(t.io.trace.open((dir / "trace").string()));
    session::Run& g = t.g;
    const std::vector<Ball> balls = cornered();
    for (int i = 0; i < 4; ++i) {
        g.b.bx[i] = g.b.obx[i] = balls[static_cast<std::size_t>(i)].x;
        g.b.by[i] = g.b.oby[i] = balls[static_cast<std::size_t>(i)].y;
    }
    g.s.px = 150;
    g.s.fx = 12000;
    g.s.sx = controls::spin_centre_x(g.geo);
    g.s.sy = controls::spin_centre_y(g.geo);
    app::Opponent o;
    o.seed = 5;
    app::hint(g, o, false);
    app::hint(g, o, false);
    app::hint(g, o, true);
    // Elsewhere: the reds side by side straight ahead of the white ball.
    g.b.bx[0] = g.b.obx[0] = -200000;
    g.b.by[0] = g.b.oby[0] = 0;
    g.b.bx[1] = g.b.obx[1] = 300000;
    g.b.by[1] = g.b.oby[1] = 150000;
    g.b.bx[2] = g.b.obx[2] = g.b.bx[3] = g.b.obx[3] = 0;
    g.b.by[2] = g.b.oby[2] = -17000;
    g.b.by[3] = g.b.oby[3] = 17000;
    app::hint(g, o, false);
    ASSERT_TRUE(t.io.trace.close());

    std::vector<nlohmann::json> hints;
    std::ifstream in(dir / "trace");
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (e["ev"] == "computer") hints.push_back(e);
    }
    ASSERT_EQ(hints.size(), 4u);
    const std::int64_t budget = computer::perfect_level().budget;
    const struct {
        bool point;
        int press;
        std::int64_t budget;
    } want[] = {{false, 1, budget}, {false, 2, 2 * budget}, {false, 1, budget}, {true, 1, budget}};
    for (std::size_t i = 0; i < hints.size(); ++i) {
        EXPECT_TRUE(hints[i]["hint"]) << i;
        EXPECT_EQ(hints[i]["point"], want[i].point) << i;
        EXPECT_EQ(hints[i]["press"], want[i].press) << i;
        EXPECT_EQ(hints[i]["budget"], want[i].budget) << i;
    }
    // The next press, the next seed: another shot set up.
    EXPECT_NE(hints[0]["seed"], hints[1]["seed"]);
    EXPECT_NE(hints[0]["chosen"], hints[1]["chosen"]);
    EXPECT_EQ(notices,
              (std::vector<std::string>{
                  "no point found: the safest shot is set up; F2 again looks further",
                  "no point found: the safest shot is set up; F2 again looks further",
                  "no point found: the safest shot is set up; Shift+F2 again looks further"}));
}

}  // namespace
