// A fixture for the programs' rules: a backend that records what the speaker, the
// clock and the keyboard were asked for, and a VGA table with the score fields drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/mapping.h"
#include "platform/platform.h"

namespace rules_fixture {

using core::i16;

// What the speaker, the clock and the keyboard were asked for, whether the winner's
// field was inverted each time a tone started, and the screen at every key read.
struct Record {
    const plat::Screen* screen = nullptr;
    std::vector<std::string> log;
    std::vector<plat::KeyRead> keys;
    std::vector<std::vector<std::uint8_t>> at_read;
    int quiet_polls = 0;  // key-waiting tests that see no key before the first key shows
    int probe_x = 0, probe_y = 0;
    std::vector<int> probe_at_tone;
};

class RecordingBackend final : public plat::Backend {
  public:
    explicit RecordingBackend(std::shared_ptr<Record> r) : r_(std::move(r)) {}
    void attach(const plat::Screen& s) override { r_->screen = &s; }
    plat::KeyRead read_key() override {
        if (r_->keys.empty()) throw plat::Quit{};
        r_->at_read.push_back(r_->screen->fb.pixels());
        const plat::KeyRead k = r_->keys.front();
        r_->keys.erase(r_->keys.begin());
        r_->log.push_back("key");
        return k;
    }
    bool key_waiting() override {
        if (r_->quiet_polls > 0) {
            --r_->quiet_polls;
            return false;
        }
        return !r_->keys.empty();
    }
    void wait(int ms) override { r_->log.push_back("wait " + std::to_string(ms)); }
    plat::TimeOfDay time_of_day() override { return {}; }
    void sound(int hz) override {
        r_->log.push_back("sound " + std::to_string(hz));
        if (hz != 0) r_->probe_at_tone.push_back(r_->screen->fb.at(r_->probe_x, r_->probe_y));
    }
    void hold_message() override {}

  private:
    std::shared_ptr<Record> r_;
};

// A block of w x h pixels of one colour, four planes.
inline plat::Image solid(int w, int h, int colour) {
    const int row = (w + 7) / 8;
    std::vector<std::uint8_t> img(6 + 4 * row * h, 0);
    img[0] = static_cast<std::uint8_t>((w - 1) & 0xFF);
    img[1] = static_cast<std::uint8_t>((w - 1) >> 8);
    img[2] = static_cast<std::uint8_t>((h - 1) & 0xFF);
    img[3] = static_cast<std::uint8_t>((h - 1) >> 8);
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < 4; ++k)
            if (colour & (1 << k))
                for (int x = 0; x < w; ++x)
                    img[4 + (y * 4 + k) * row + x / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (x % 8));
    return plat::Image(std::move(img), 4);
}

constexpr int kFieldColour = 7;

// A VGA table of a two-player program with the score fields drawn, both handicaps
// given.
template <class R, const core::Program& (*program)()>
struct Table {
    std::shared_ptr<Record> rec = std::make_shared<Record>();
    plat::Platform io{std::make_unique<RecordingBackend>(rec), *plat::find_adapter("vga")};
    R rules;
    core::Game g{io, program(), rules};
    plat::Image eraser = solid(101, 17, kFieldColour);

    Table(i16 num0, i16 num1) {
        io.initgraph();
        core::compute_geometry(g.geo, 640, 480, 10000, 10000);
        g.spr.eraser = &eraser;
        io.gfx().setcolor(0);
        g.m.num = {num0, num1};
        rules.match_start(g);
    }
    int field_pixel(int p) {
        return io.gfx().at(core::score_field_x(g.geo, p) + 1, core::score_field_y(g.geo) + 1);
    }
};

// One event of a shot, in the order the physics reports them.
struct Ev {
    char kind;  // 'b' ball contact (a moving, b met), 'c' cushion of ball a, 'k' corner of a
    int a, b;
};
inline Ev ball(int i, int j) {
    return {'b', i, j};
}
inline Ev cush(int i) {
    return {'c', i, 0};
}
inline Ev corner(int i) {
    return {'k', i, 0};
}

template <class T>
void shoot(T& t, const std::vector<Ev>& evs) {
    t.rules.shot_start(t.g);
    for (const Ev& e : evs) {
        if (e.kind == 'b')
            t.rules.contact(t.g, e.a, e.b);
        else
            t.rules.cushion_counter(t.g, e.a, e.kind == 'k');
    }
    t.rules.end_of_shot(t.g);
}

// Run the built `prog` headless on `keys`; the events of its trace.
inline std::vector<nlohmann::json> run_headless(const std::string& prog, const std::string& keys) {
    const std::string base = ::testing::TempDir() + prog + "_run";
    {
        std::ofstream k(base + ".keys");
        k << keys << "\n";
    }
    const std::string cmd = std::string(BILLIARD_BIN_DIR) + "/" + prog + " --headless --keys " +
                            base + ".keys --trace " + base + ".jsonl > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<nlohmann::json> evs;
    std::ifstream in(base + ".jsonl");
    for (std::string line; std::getline(in, line);) evs.push_back(nlohmann::json::parse(line));
    std::remove((base + ".keys").c_str());
    std::remove((base + ".jsonl").c_str());
    return evs;
}

}  // namespace rules_fixture
