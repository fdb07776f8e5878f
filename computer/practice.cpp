/*
 * Folds the shot's events, fed in the order they happen, into flags and a cushion count that
 * point() reads.
 */
#include "computer/practice.h"

namespace computer {

void PracticeJudge::contact(int i, int j) {
    if (i != 0 && j != 0) return;
    const int other = i == 0 ? j : i;
    if (other == 1) {
        yellow = true;
        return;
    }
    bool& red = other == 2 ? red2 : red3;
    if (red) return;
    red = true;
    // Reached once at most, since a red already touched returns above.
    if (red2 && red3) at_second_red = cushions;
}

void PracticeJudge::cushion(int i, bool corner) {
    if (i == 0) cushions += corner ? 2 : 1;
}

bool PracticeJudge::point(bool three_cushions) const {
    return !yellow && red2 && red3 && (!three_cushions || at_second_red >= 3);
}

}  // namespace computer
