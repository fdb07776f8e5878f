// The speaker's square wave, sample by sample, on a small sample rate so that every
// case can be worked out by hand: half of each cycle high, half low; a tone out of
// silence starts at the top of its cycle; a change of tone keeps the cycle's place;
// tones the output cannot carry are silence; changes are taken at their sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/audio.h"

namespace {

using plat::window::SquareWave;
using plat::window::ToneChange;

// The samples as + (high), - (low) and 0 (silent); the level must be the same both ways.
std::string shape(const std::vector<std::int16_t>& s) {
    std::string out;
    int level = 0;  // the first sample's that sounds
    for (std::int16_t v : s) {
        if (v == 0) {
            out += '0';
            continue;
        }
        const int m = v < 0 ? -v : v;
        if (level == 0) level = m;
        EXPECT_EQ(m, level) << "one level, up and down";
        out += v > 0 ? '+' : '-';
    }
    return out;
}

struct WaveCase {
    const char* what;
    std::vector<ToneChange> changes;
    int n;                 // samples rendered, from position 0
    const char* want;      // their shape
    std::size_t left = 0;  // changes still waiting afterwards
};

TEST(SquareWave, SamplesAtEightSamplesASecond) {
    const WaveCase cases[] = {
        {"silence", {}, 6, "000000"},
        // 2 Hz at 8 samples a second: 4 samples a cycle, phase 0, 2, 4, 6.
        {"two hertz", {{0, 2}}, 8, "++--++--"},
        {"one hertz", {{0, 1}}, 10, "++++----++"},
        // Four hertz is the highest the output carries: high, low, high, low.
        {"four hertz", {{0, 4}}, 4, "+-+-"},
        {"above half the rate", {{0, 5}}, 4, "0000"},
        {"negative", {{0, -3}}, 3, "000"},
        // The change at sample 3 starts the tone there, at the top of its cycle.
        {"starts at its sample", {{3, 2}}, 7, "000++--"},
        // 2 Hz, then 1 Hz from sample 2: the phase stays at 4 (half a cycle), so the
        // slower tone goes on from its low half: 4, 5, 6, 7 low, then 0 high.
        {"a new tone keeps the place in the cycle", {{0, 2}, {2, 1}}, 7, "++----+"},
        // Silence, then the same tone again: it starts afresh at the top.
        {"silence resets the cycle", {{0, 2}, {3, 0}, {4, 2}}, 8, "++-0++--"},
        // A change due before the rendered stretch is taken at once; one after it waits.
        {"late and early changes", {{-5, 1}, {20, 2}}, 4, "++++", 1},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        SquareWave w(8);
        std::vector<ToneChange> changes = c.changes;
        std::vector<std::int16_t> out(static_cast<std::size_t>(c.n), 1);
        w.render(out.data(), c.n, 0, changes);
        EXPECT_EQ(shape(out), c.want);
        EXPECT_EQ(changes.size(), c.left);
    }
}

TEST(SquareWave, OneToneAcrossTwoBuffersIsOneWave) {
    // 1 Hz at 8 samples a second rendered 3 + 5 samples: the same as 8 at once.
    SquareWave w(8);
    std::vector<ToneChange> changes = {{0, 1}};
    std::vector<std::int16_t> a(3), b(5);
    w.render(a.data(), 3, 0, changes);
    w.render(b.data(), 5, 3, changes);
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(shape(a), "++++----");
}

}  // namespace
