#include "app/shot_book.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/command.h"
#include "core/state_hash.h"
#include "platform/keys.h"
#include "screen/display.h"

namespace core {

int ShotBook::shot_key(Game& g, std::uint16_t ch) {
    if (ch == plat::key::F4 && g.prog.practice && !history_.empty()) {
        take_back(g);
        return core::AIM;  // a new turn, at the aiming cursor
    }
    return 0;
}

void ShotBook::shot_begins(Game& g) {
    const Launch l{g.b, g.s, g.m, g.shots + 1};
    last_ = l;
    if (!g.prog.practice) return;
    history_.push_back(l);
    if (history_.size() > kTakeBacks) history_.pop_front();
}

void ShotBook::shot_ended(Game& g) {
    const std::uint64_t h = state_hash(g.b, g.m, g.m.finish, g.shots);
    if (g.io.record.on())
        if (plat::Result<> r = g.io.record.shot(g.shots, h); !r) throw r.refusal();
    const auto want = expected_.find(g.shots);
    if (want == expected_.end() || want->second == h) return;
    const std::string line = "shot " + std::to_string(g.shots) +
                             " differs from its record: state hash " + hash_text(h) +
                             ", recorded " + hash_text(want->second);
    expected_.clear();  // the record no longer tells what comes
    if (!g.io.stop_playback(line)) throw plat::Stop{plat::failure(line)};
    std::fprintf(stderr, "%s: %s\n", g.prog.name, line.c_str());
}

void ShotBook::take_back(Game& g) {
    const Launch l = history_.back();
    history_.pop_back();
    last_.reset();
    for (int i = 0; i < g.b.n; ++i) put_ball(g, i);  // off the screen
    for (int i = 0; i < g.b.n; ++i) {
        g.b.bx[i] = l.b.bx[i];
        g.b.by[i] = l.b.by[i];
        g.b.obx[i] = l.b.obx[i];
        g.b.oby[i] = l.b.oby[i];
    }
    // Ball 0 shows the picture it had then, so that the table is as it was.
    g.b.him = l.b.him;
    g.spr.balls[0] = g.spr.pointball[std::clamp(g.b.him / 10, 0, 1)];
    for (int i = 0; i < g.b.n; ++i) put_ball(g, i);  // where they stood
    // The aim, the force and the spin of that shot; the massé goes, as at every turn.
    ShotSettings& s = g.s;
    s.x = l.s.x;
    s.y = l.s.y;
    s.cx = l.s.cx;
    s.cy = l.s.cy;
    s.px = l.s.px;
    s.fx = l.s.fx;
    s.sx = l.s.sx;
    s.sy = l.s.sy;
    s.sp = l.s.sp;
    s.ro = l.s.ro;
    show_gauge(g);
    if (g.io.trace.on()) {
        nlohmann::json b = nlohmann::json::array();
        for (int i = 0; i < g.b.n; ++i) b.push_back({g.b.bx[i], g.b.by[i]});
        g.io.trace.write({{"ev", "takeback"}, {"n", l.n}, {"b", b}});
    }
}

}  // namespace core
