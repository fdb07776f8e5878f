// The hint's judge on the practice table, which has no rules of its own: a four-ball
// point is the white ball (ball 0) touching both reds and never the yellow (ball 1);
// with the cushion goal, after three cushions before the second red.
#pragma once

namespace computer {

struct PracticeJudge {
    bool red2 = false, red3 = false, yellow = false;
    int cushions = 0;        // of the white ball, a corner counting two
    int at_second_red = -1;  // the cushions when the second red was first touched

    void contact(int i, int j);
    void cushion(int i, bool corner);
    // Whether the shot made the point asked for; and whether nothing can change that
    // any more (the yellow was touched).
    bool point(bool three_cushions) const;
    bool settled() const { return yellow; }
};

}  // namespace computer
