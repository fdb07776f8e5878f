#include "app/shot_book.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/instant_replay.h"
#include "app/shot_diagram.h"
#include "core/command.h"
#include "core/state_hash.h"
#include "platform/keys.h"
#include "screen/display.h"

namespace app {

using core::ShotSettings;
using session::Run;

bool ShotBook::takes_key(const Run& g, std::uint16_t ch) const {
    if (ch == plat::key::F4) return g.prog.practice && !history_.empty();
    return (ch == plat::key::F3 || ch == plat::key::ShiftF3) && last_;
}

int ShotBook::run_key(Run& g, std::uint16_t ch) {
    if (!takes_key(g, ch)) return 0;
    if (ch == plat::key::F4) {
        take_back(g);
        return core::AIM;  // a new turn, at the aiming cursor
    }
    app::instant_replay(g, last_->st, last_->n, ch == plat::key::ShiftF3);
    return 0;
}

void ShotBook::shot_begins(Run& g) {
    scripted_ = g.io.scripted_key();
    const Launch l{g, g.shots + 1};
    last_ = l;
    if (!g.prog.practice) return;
    history_.push_back(l);
    if (history_.size() > kTakeBacks) history_.pop_front();
}

void ShotBook::shot_ended(Run& g) {
    for (std::size_t k = 0; k < diagrams_.size(); ++k) {
        if (diagrams_[k].first != g.shots || !last_) continue;
        if (plat::Result<> r = app::write_diagram(g, last_->st, g.shots, diagrams_[k].second); !r)
            throw r.refusal();
        drawn_[k] = true;
    }
    if (hashed_ != g.shots) hash_shot(g);
}

void ShotBook::shot_judged(Run& g, const core::Verdict& v, std::span<const core::ShotEvent>) {
    // The win display changes neither the balls nor the match: the state hashed here is
    // the one the shot's end would hash.
    if (v.win) hash_shot(g);
}

void ShotBook::hash_shot(Run& g) {
    hashed_ = g.shots;
    const std::uint64_t h = state_hash(g.b, g.m, g.m.finish, g.shots);
    if (g.io.record.on())
        if (plat::Result<> r = g.io.record.shot(g.shots, h); !r) throw r.refusal();
    played_ = g.shots;
    if (!scripted_ && !expected_.empty()) {
        // The keys of a --play ran out before this shot: the person plays on, and the
        // rest of the record is not checked against their shots.
        const std::string line = unchecked_after(g.shots - 1);
        expected_.clear();
        if (line.empty()) return;
        g.io.notice(line);
        std::fprintf(stderr, "%s: %s\n", g.prog.name, line.c_str());
        return;
    }
    const auto want = expected_.find(g.shots);
    if (want == expected_.end() || want->second == h) return;
    // A record without the computer's keys was played by searching again: a search that
    // plays otherwise now is the likely cause.
    const bool searched = opponent_ && opponent_->searched;
    const std::string line = "shot " + std::to_string(g.shots) + " differs from its record" +
                             (searched ? ", which comes from an earlier computer player" : "") +
                             ": state hash " + core::hash_text(h) + ", recorded " +
                             core::hash_text(want->second);
    expected_.clear();  // the record no longer tells what comes
    if (!g.io.stop_playback(line)) throw plat::Stop{plat::failure(line)};
    std::fprintf(stderr, "%s: %s\n", g.prog.name, line.c_str());
}

std::vector<std::string> ShotBook::unwritten() const {
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < diagrams_.size(); ++k)
        if (!drawn_[k])
            lines.push_back("no shot " + std::to_string(diagrams_[k].first) +
                            " in this run: the diagram '" + plat::shown(diagrams_[k].second) +
                            "' was not drawn");
    return lines;
}

std::string ShotBook::unchecked_after(int shot) const {
    const auto first = expected_.upper_bound(shot);
    if (first == expected_.end()) return {};
    const int last = expected_.rbegin()->first;
    const std::string from = std::to_string(first->first);
    return "the record's keys run out before shot " + from + ": " +
           (last == first->first ? "shot " + from + " was"
                                 : "shots " + from + " to " + std::to_string(last) + " were") +
           " not checked";
}

void ShotBook::take_back(Run& g) {
    const Launch l = history_.back();
    history_.pop_back();
    last_.reset();
    for (int i = 0; i < g.b.n; ++i) screen::put_ball(g, i);  // off the screen
    for (int i = 0; i < g.b.n; ++i) {
        g.b.bx[i] = l.st.b.bx[i];
        g.b.by[i] = l.st.b.by[i];
        g.b.obx[i] = l.st.b.obx[i];
        g.b.oby[i] = l.st.b.oby[i];
    }
    // Ball 0 shows the picture it had then, so that the table is as it was.
    g.b.him = l.st.b.him;
    g.spr.balls[0] = g.spr.pointball[std::clamp(g.b.him / 10, 0, 1)];
    for (int i = 0; i < g.b.n; ++i) screen::put_ball(g, i);  // where they stood
    // The aim, the force and the spin of that shot; the massé goes, as at every turn.
    ShotSettings& s = g.s;
    s.x = l.st.s.x;
    s.y = l.st.s.y;
    s.cx = l.st.s.cx;
    s.cy = l.st.s.cy;
    s.px = l.st.s.px;
    s.fx = l.st.s.fx;
    s.sx = l.st.s.sx;
    s.sy = l.st.s.sy;
    s.sp = l.st.s.sp;
    s.ro = l.st.s.ro;
    screen::show_force_level(g);
    if (g.io.trace.on()) {
        nlohmann::json b = nlohmann::json::array();
        for (int i = 0; i < g.b.n; ++i) b.push_back({g.b.bx[i], g.b.by[i]});
        g.io.trace.write({{"ev", "takeback"}, {"n", l.n}, {"b", b}});
    }
}

}  // namespace app
