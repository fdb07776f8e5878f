// The search's seed stands for the position: a change to any ball's place, to either
// score or finish flag, to the player to shoot, the shot's goal, the level or the
// run's seed gives another seed, so that the search does not play the same samples
// from another position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "computer/search.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "tests/support/computer_table.h"

namespace {

using computer::Position;
using computer_test::table;

std::uint64_t seed_of(const Position& pos) {
    return computer::position_seed(pos, 77, 3);
}

TEST(PositionSeed, EveryFieldCounts) {
    const qorin3::Rules four_ball;
    const dorva::Rules three_cushion;
    const std::vector<computer_test::Ball> balls = {
        {-200000, 30000}, {150000, -40000}, {10000, 90000}, {-50000, -120000}};
    for (const Position& base : {table(qorin3::program(), four_ball, balls),
                                 table(dorva::program(), three_cushion, balls)}) {
        SCOPED_TRACE(base.prog->name);
        const std::uint64_t s0 = seed_of(base);
        struct Change {
            std::string what;
            std::function<void(Position&)> apply;
        };
        std::vector<Change> changes;
        for (int i = 0; i < base.st.b.n; ++i) {
            changes.push_back(
                {"ball " + std::to_string(i) + " x", [i](Position& p) { ++p.st.b.bx[i]; }});
            changes.push_back(
                {"ball " + std::to_string(i) + " y", [i](Position& p) { ++p.st.b.by[i]; }});
        }
        for (int k = 0; k < 2; ++k) {
            changes.push_back(
                {"score " + std::to_string(k), [k](Position& p) { ++p.st.m.score[k]; }});
            changes.push_back(
                {"finish " + std::to_string(k), [k](Position& p) { p.st.m.finish[k] = 1; }});
        }
        changes.push_back({"the player to shoot", [](Position& p) { p.st.m.order = 1; }});
        changes.push_back({"the goal", [](Position& p) { p.goal = computer::Goal::point; }});
        // Two balls' places swapped: the same places, another position.
        changes.push_back({"balls 0 and 1 swapped", [](Position& p) {
                               std::swap(p.st.b.bx[0], p.st.b.bx[1]);
                               std::swap(p.st.b.by[0], p.st.b.by[1]);
                           }});
        changes.push_back({"a ball's x and y swapped",
                           [](Position& p) { std::swap(p.st.b.bx[2], p.st.b.by[2]); }});
        for (const Change& c : changes) {
            Position p = base;
            c.apply(p);
            EXPECT_NE(seed_of(p), s0) << c.what;
        }
        EXPECT_NE(computer::position_seed(base, 78, 3), s0) << "the run's seed";
        EXPECT_NE(computer::position_seed(base, 77, 4), s0) << "the level";
    }
}

}  // namespace
