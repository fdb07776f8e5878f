// The search keeps to its budget of ball-steps at every level: given a budget far
// below the level's own, it spends at most twice it (a stage may finish the batch it
// started, never go on past the budget for its other limits).
#include <gtest/gtest.h>

#include "computer/search.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "tests/support/computer_table.h"

namespace {

using computer_test::table;

TEST(SearchBudget, ASmallBudgetIsKeptAtEveryLevel) {
    const qorin3::Rules four_ball;
    const dorva::Rules three_cushion;
    // Layouts where the sweep finds few points, so that only the budget can stop it:
    // the yellow ball between the white ball and the reds; three balls far apart.
    const computer::Position positions[] = {
        table(qorin3::program(), four_ball,
              {{-400000, 0}, {-350000, 0}, {400000, 150000}, {400000, -150000}}),
        table(dorva::program(), three_cushion,
              {{-100000, 30000}, {200000, -90000}, {50000, 120000}}),
    };
    constexpr std::int64_t kBudget = 150'000;
    computer::Pool pool(4);
    for (const computer::Position& pos : positions) {
        // Every level there is: level(n) stands for level n as long as there is one.
        int levels = 0;
        for (int n = 1; n <= 100 && computer::level(n).number == n; ++n, ++levels) {
            computer::Level lv = computer::level(n);
            ASSERT_GT(lv.budget, 2 * kBudget) << "level " << n << " is no longer cut short";
            lv.budget = kBudget;
            lv.enough = lv.sweep;  // no stop for points found: only the budget ends the sweep
            const computer::Choice c = computer::search(pos, lv, 5, pool);
            EXPECT_LE(c.ball_steps, 2 * kBudget)
                << pos.prog->name << " level " << n << ": " << c.shots << " shots";
            // A good share of the budget spent: the budget, not the want of samples or
            // of points, ended the search.
            EXPECT_GE(c.ball_steps, kBudget / 4) << pos.prog->name << " level " << n;
        }
        EXPECT_GE(levels, 5);
    }
}

}  // namespace
