// A table for the tests of the programs' rules: the recording backend under a VGA table
// with the score fields drawn, shots judged from their events, and whole headless runs.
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

#include "app/shot.h"
#include "app/turnloop.h"
#include "core/mapping.h"
#include "session/console.h"
#include "session/run.h"
#include "tests/support/recording.h"
#include "tests/support/rig.h"

namespace rules_fixture {

using core::i16;

using rig::solid;

constexpr int kFieldColour = 7;

// A VGA table of a two-player program with the score fields drawn, both handicaps
// given and the match started.
template <class R, const core::Program& (*program)()>
struct Table {
    rig::Recording* rec = nullptr;
    session::Console io{rig::recording(&rec), *plat::find_adapter("vga")};
    R rules;
    session::Run g{io, program(), rules};
    plat::Image eraser = solid(101, 17, kFieldColour);
    core::Verdict last;  // the verdict of the last shot

    Table(i16 num0, i16 num1) {
        io.enter_graphics();
        g.geo = rig::vga_geometry();
        g.spr.eraser = &eraser;
        io.gfx().set_colour(0);
        g.m.num = {num0, num1};
        app::match_start(g);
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

inline std::vector<core::ShotEvent> events(const std::vector<Ev>& evs) {
    std::vector<core::ShotEvent> out;
    int step = 0;
    for (const Ev& e : evs) {
        ++step;
        out.push_back(e.kind == 'b' ? core::contact_event(step, e.a, e.b, true)
                                    : core::cushion_event(step, e.a, e.kind == 'k'));
    }
    return out;
}

// The shot judged: the match in t.g.m and the verdict in t.last, nothing shown.
template <class T>
core::Verdict shoot(T& t, const std::vector<Ev>& evs) {
    t.last = t.rules.judge(t.g.m, events(evs));
    return t.last;
}

// What the run shows of the last verdict.
template <class T>
void show(T& t) {
    app::show_verdict(t.g, t.last);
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
