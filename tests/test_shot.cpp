// The shot behind its door, reported to a recorder: the step loop and its end test,
// the points it reports at, the redraw's state, and a short shot step by step.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/physics_table.h"

using physics_test::Table;

namespace {

// A shot with no velocity: cue ball 0 at (0, -746) aimed at its own centre.
void still_shot(Table& t) {
    t.place(0, 0, -746);
    t.g.s.cx = 312;
    t.g.s.cy = 280;
    t.g.s.fx = 12000;
}

TEST(ShotLoop, NothingMovingRunsThirtyStepsReportingEach) {
    for (int nballs : {4, 3}) {
        SCOPED_TRACE(nballs);
        Table t(nballs);
        still_shot(t);
        t.g.s.sp = 4;
        t.g.s.ro = -5;
        t.g.s.sx = t.g.s.sy = 1;
        const physics::ShotResult r = t.shoot();
        EXPECT_EQ(r.steps, 30);
        EXPECT_EQ(r.end, physics::ShotEnd::rested);
        EXPECT_TRUE(r.events.empty());
        EXPECT_EQ(t.rec.shot_starts, 1);
        EXPECT_EQ(t.rec.launches, 1);
        EXPECT_EQ(t.rec.waits, 30);
        EXPECT_EQ(t.rec.drops, 30);
        EXPECT_EQ(t.rec.rests, 1);
        std::vector<int> steps(30);
        for (int s = 0; s < 30; ++s) steps[s] = s + 1;
        EXPECT_EQ(t.rec.steps_done, steps);
        // The spin marker back at the panel centre: (440 + 570) / 2, (3 + 115) / 2.
        EXPECT_EQ(t.g.s.sp, 0);
        EXPECT_EQ(t.g.s.ro, 0);
        EXPECT_EQ(t.g.s.sx, 505);
        EXPECT_EQ(t.g.s.sy, 59);
        // Ball 0 never redrawn: its frame is unchanged.
        EXPECT_TRUE(t.rec.redraws.empty());
        EXPECT_EQ(t.g.b.him, 2);
    }
}

// Ball 3 gets a speed of 28 in every step up to k, to the right in odd steps and
// back in even ones: it moves 28 in each of them (28 decays to 0 at once) and is
// found at rest in step k + 1. Ball 0, resting against the left cushion, is reported
// on it in every step before ball 3 moves; the report carries the step from the
// shot's own count, which does not wrap.
TEST(ShotLoop, EndsOnlyAfterADrawingStepWithNothingMoving) {
    // Last moving step 5: the minimum of 30. Step 31 (odd): step 32 ends it.
    // Step 32 (even): 33 is odd, so 34. Step 33: 34.
    // The step counter is a 16-bit int. Last moving step 32765: 32766 ends it.
    // 32766: step 32767 is odd, and in step 32768 the counter wraps to -32768, below
    // 30: the loop runs on until it is 30 again, in step 65536 + 30 = 65566. The same
    // for a ball that stops in step 40000.
    const int cases[][2] = {{5, 30},        {31, 32},       {32, 34},      {33, 34},
                            {32765, 32766}, {32766, 65566}, {40000, 65566}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        Table t;
        const int k = c[0];
        t.rec.on_cushion = [&t, k](const core::ShotEvent& e) {
            if (e.step <= k) t.g.b.dx[3] = e.step % 2 == 1 ? 28 : -28;
        };
        t.place(0, -460000, 0);  // 8800 from the left edge
        t.g.s.cx = 312;
        t.g.s.cy = 280;
        t.g.s.fx = 0;
        const physics::ShotResult r = t.shoot();
        EXPECT_EQ(r.steps, c[1]);
        EXPECT_EQ(t.g.b.bx[3], 300000 + (k % 2 == 1 ? 28 : 0));
        // Ball 0 is found on the cushion in every step, the wrapped ones included.
        ASSERT_EQ(t.rec.cushions.size(), static_cast<std::size_t>(c[1]));
        EXPECT_EQ(r.events.size(), t.rec.cushions.size());
        EXPECT_EQ(std::get<0>(t.rec.cushions.back()), c[1]);
    }
}

TEST(ShotLoop, TouchingBallsAtRestMeetInEveryStep) {
    Table t;
    still_shot(t);
    t.place(1, 30000, -746);
    const physics::ShotResult r = t.shoot();
    ASSERT_EQ(t.rec.contacts.size(), 30u);
    ASSERT_EQ(r.events.size(), 30u);
    for (int s = 0; s < 30; ++s) {
        EXPECT_EQ(t.rec.contacts[s], std::make_tuple(s + 1, 0, 1));
        // At rest the two are not moving apart: that counts as closing.
        EXPECT_EQ(r.events[s], core::contact_event(s + 1, 0, 1, true)) << s;
    }
}

TEST(ShotRedraw, BallZeroChangesItsFrameEveryTenRedraws) {
    Table t;
    core::Balls& b = t.g.b;
    b.him = 2;
    t.place(0, -400000, 0);
    // him 2 -> 1, 0 (frame 0), 19..10 (frame 1, ten redraws), 9..0 (frame 0), 19.
    std::string frames;
    for (int r = 1; r <= 23; ++r) {
        const physics::Drawn was{b.obx[0], b.oby[0], b.him};
        b.bx[0] += 5000;
        b.by[0] += 1000;
        physics::redraw(t.roll, 0);
        frames += b.him / 10 == 1 ? '1' : '0';
        EXPECT_EQ(b.obx[0], b.bx[0]);
        EXPECT_EQ(b.oby[0], b.by[0]);
        ASSERT_EQ(t.rec.redraws.size(), static_cast<std::size_t>(r));
        const physics::Drawn& got = t.rec.redraws.back().second;
        EXPECT_EQ(std::make_tuple(got.x, got.y, got.him), std::make_tuple(was.x, was.y, was.him));
    }
    EXPECT_EQ(frames, "00111111111100000000001");
    EXPECT_EQ(b.him, 19);
    EXPECT_EQ(b.scrx[0], core::screen_x(t.g.geo, b.bx[0]));
    EXPECT_EQ(b.scry[0], core::screen_y(t.g.geo, b.by[0]));
    // Another ball keeps ball 0's counter.
    t.g.b.bx[1] += 5000;
    physics::redraw(t.roll, 1);
    EXPECT_EQ(b.him, 19);
    EXPECT_EQ(t.rec.redraws.back().first, 1);
}

// Ball 0 at (0, -746) aimed at (412, 280) = (162777, -746) with force 12000:
// squa = 162777, dx = 120 * 162777 / 162777 * 100 = 12000, no spin.
// Step 1: free advance to 12000; tmps = 12000, /700 = 17: dx 11983, rly -= 85/3 =
//   28; squa2 11983, 272727/11983 = 22, 11983*9977/10000 = 11955; |rly/10| = 2.
// Step 2: to 23955; tmps = 11927, /700 = 17: 11938, rly -56; 272727/11938 = 22:
//   11938*9977/10000 = 11910.
// Step 3: to 35865; tmps = 11854, /700 = 16: 11894, rly -= 80/3 = 26: -82;
//   272727/11894 = 22: 11894*9977/10000 = 11866.
// The layout of the short shot: ball 0 struck along the table, the others far from it.
void short_shot(Table& t) {
    t.place(0, 0, -746);
    t.place(1, -300000, 100000);
    t.place(2, 300000, 150000);
    t.place(3, -300000, -150000);
    t.g.s.cx = 412;
    t.g.s.cy = 280;
    t.g.s.fx = 12000;
}

TEST(ShotSteps, AShortShotStepByStep) {
    struct Steps : physics_test::Recorder {
        std::vector<std::vector<core::i32>> ball0;
        void step_done(const core::State& st, int) override {
            const core::Balls& b = st.b;
            ball0.push_back({b.bx[0], b.by[0], b.dx[0], b.dy[0], b.spn[0], b.rlx[0], b.rly[0]});
        }
    } rec;
    Table t;
    short_shot(t);
    const physics::ShotResult r = physics::shoot(t.g, t.prog, rec);
    ASSERT_GE(rec.ball0.size(), 3u);
    EXPECT_EQ(rec.ball0[0], (std::vector<core::i32>{12000, -746, 11955, 0, 0, 0, -28}));
    EXPECT_EQ(rec.ball0[1], (std::vector<core::i32>{23955, -746, 11910, 0, 0, 0, -56}));
    EXPECT_EQ(rec.ball0[2], (std::vector<core::i32>{35865, -746, 11866, 0, 0, 0, -82}));
    EXPECT_EQ(rec.ball0.size(), static_cast<std::size_t>(r.steps));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(t.state(i)[2], 0) << i;
}

// The short shot above, with an observer that says stop after step `at`: the shot ends
// there with ball 0 as that step left it, not at rest, so no rest is reported and the
// spin marker stays where it was. Told only of the stop, the observer hears nothing
// else and the shot ends the same. Stop is asked after every step that goes on.
TEST(ShotLoop, AnObserverThatSaysStopEndsTheShotAtThatStep) {
    struct Stopper : physics_test::Recorder {
        int at = 0;
        std::vector<int> asked;
        bool stop(const core::State&, std::span<const core::ShotEvent>, int step) override {
            asked.push_back(step);
            return step == at;
        }
    };
    const std::vector<std::vector<core::i32>> ball0 = {
        {12000, -746, 11955, 0, 0, 0, -28},
        {23955, -746, 11910, 0, 0, 0, -56},
        {35865, -746, 11866, 0, 0, 0, -82},
    };
    for (physics::Told told : {physics::Told::all, physics::Told::stop_only}) {
        for (int at = 1; at <= 3; ++at) {
            SCOPED_TRACE(testing::Message() << "stop after step " << at << ", told "
                                            << (told == physics::Told::all ? "all" : "stop"));
            Table t;
            short_shot(t);
            t.g.s.sx = t.g.s.sy = 1;  // the spin marker where the panel's centre is not
            Stopper obs;
            obs.at = at;
            const physics::ShotResult r = physics::shoot(t.g, t.prog, obs, told);
            EXPECT_EQ(r.end, physics::ShotEnd::stopped);
            EXPECT_EQ(r.steps, at);
            EXPECT_TRUE(r.events.empty());
            EXPECT_EQ(t.state(0), ball0[at - 1]);
            EXPECT_EQ(obs.asked.size(), static_cast<std::size_t>(at));
            EXPECT_EQ(obs.asked.back(), at);
            EXPECT_EQ(obs.rests, 0);
            EXPECT_EQ(t.g.s.sx, 1);
            EXPECT_EQ(t.g.s.sy, 1);
            const int heard = told == physics::Told::all ? at : 0;
            EXPECT_EQ(obs.waits, heard);
            EXPECT_EQ(obs.drops, heard);
            EXPECT_EQ(obs.steps_done.size(), static_cast<std::size_t>(heard));
            EXPECT_EQ(obs.launches, told == physics::Told::all ? 1 : 0);
        }
    }
    // Never saying stop: asked after steps 1 to 29 of a still shot, not after step 30,
    // which ends it.
    Table t;
    still_shot(t);
    Stopper obs;
    const physics::ShotResult r = physics::shoot(t.g, t.prog, obs, physics::Told::stop_only);
    EXPECT_EQ(r.end, physics::ShotEnd::rested);
    EXPECT_EQ(r.steps, 30);
    std::vector<int> steps(29);
    for (int s = 0; s < 29; ++s) steps[s] = s + 1;
    EXPECT_EQ(obs.asked, steps);
    EXPECT_EQ(obs.rests, 0);  // told nothing but the stop
    EXPECT_EQ(t.g.s.sx, 505);
    EXPECT_EQ(t.g.s.sy, 59);
}

// An observer that says it never stops a shot is not asked: one whose stop would say
// so at the first step is told every point of the still shot, which rests after step
// 30 with the spin marker back at the panel's centre.
TEST(ShotLoop, AnObserverThatNeverStopsIsNotAsked) {
    struct NeverAsked : physics_test::Recorder {
        int asked = 0;
        bool stop(const core::State&, std::span<const core::ShotEvent>, int) override {
            ++asked;
            return true;
        }
        bool may_stop() const override { return false; }
    };
    for (physics::Told told : {physics::Told::all, physics::Told::stop_only}) {
        SCOPED_TRACE(told == physics::Told::all ? "told all" : "told stop");
        Table t;
        still_shot(t);
        t.g.s.sx = t.g.s.sy = 1;
        NeverAsked obs;
        const physics::ShotResult r = physics::shoot(t.g, t.prog, obs, told);
        EXPECT_EQ(obs.asked, 0);
        EXPECT_EQ(r.end, physics::ShotEnd::rested);
        EXPECT_EQ(r.steps, 30);
        EXPECT_EQ(obs.rests, told == physics::Told::all ? 1 : 0);
        EXPECT_EQ(obs.waits, told == physics::Told::all ? 30 : 0);
        EXPECT_EQ(t.g.s.sx, 505);
        EXPECT_EQ(t.g.s.sy, 59);
    }
}

// A shot found by the random soak: cue ball 0 on the bottom contact line, ball 1
// touching it from above; both spin towards the cushion and feed each other
// rolling spin at every contact, so the balls never come to rest. The 16-bit step
// counter wraps after step 32767 and is back at 30 in step 65566: the shot ends
// there, with every ball stopped where it was drawn in that (drawing) step.
TEST(ShotLoop, AShotThatNeverRestsEndsWhenTheStepCounterComesRound) {
    Table t;
    t.place(0, -229229, 192000);
    t.place(1, -236970, 160951);
    t.place(2, 282455, -63755);
    t.place(3, -329789, 84032);
    t.g.m.num = {500, 474};
    t.g.s.cx = 359;
    t.g.s.cy = 259;
    t.g.s.fx = 116;
    t.g.s.sp = 18;
    t.g.s.ro = 17;
    const physics::ShotResult r = physics::shoot(t.g, t.prog);
    EXPECT_EQ(r.steps, 65566);
    EXPECT_EQ(r.end, physics::ShotEnd::forced);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(t.g.b.dx[i], 0);
        EXPECT_EQ(t.g.b.dy[i], 0);
        EXPECT_EQ(t.g.b.obx[i], t.g.b.bx[i]);
        EXPECT_EQ(t.g.b.oby[i], t.g.b.by[i]);
    }
}

}  // namespace
