/*
 * Keeps the figures of the match in play and of the last one ended, as a layer of hooks that
 * passes events on to the next layer. Each judged shot is counted into now_. A match can end in
 * shot_ended, match_begins, run_ends or forfeit, and all four go through match_ends, which writes
 * it to the trace, the record and, if won, the history. in_match_ guards that step, so one match
 * is written once. Practice shots go into a list of their own, and F5 shows either kind.
 */
#include "app/match_book.h"

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "computer/practice.h"
#include "platform/keys.h"
#include "screen/figures_box.h"
#include "session/input.h"
#include "session/line_file.h"

namespace app {

using session::Run;

namespace {

// "a,b": a field of the two players in the record's #stats line.
template <class Get>
std::string both(const MatchFigures& f, Get get) {
    return get(f.player[0]) + "," + get(f.player[1]);
}

// Fields are separated by blanks, and the winner is counted from 1 here, while the trace and the
// history count from 0: winner 0 gives winner=1, a negative one gives winner=none.
std::string stats_fields(const MatchFigures& f, MatchEnd how, int number,
                         const core::Program& prog) {
    const auto n = [](int v) { return std::to_string(v); };
    std::string s = "match=" + n(number) + " end=" + end_name(how) +
                    " winner=" + (f.winner < 0 ? std::string("none") : n(f.winner + 1)) +
                    " shots=" + n(f.shots);
    s += " points=" + both(f, [&](const PlayerFigures& p) { return n(p.points); });
    s += " innings=" + both(f, [&](const PlayerFigures& p) { return n(p.innings); });
    s += " average=" + both(f, [](const PlayerFigures& p) { return average_text(p); });
    s += " high_run=" + both(f, [&](const PlayerFigures& p) { return n(p.high_run); });
    if (prog.figures_banks)
        s += " banks=" + both(f, [&](const PlayerFigures& p) { return n(p.banks); });
    if (prog.figures_fouls) {
        s += " fouls=" + both(f, [&](const PlayerFigures& p) { return n(p.fouls); });
        s += " misses=" + both(f, [&](const PlayerFigures& p) { return n(p.misses); });
        s += " finish=" + both(f, [&](const PlayerFigures& p) { return n(p.finish ? 1 : 0); });
        s += " finish_shots=" + both(f, [&](const PlayerFigures& p) { return n(p.finish_shots); });
    }
    return s;
}

// The shot's point on the practice table, as the hint judges it.
bool practice_point(std::span<const core::ShotEvent> events) {
    computer::PracticeJudge j;
    for (const core::ShotEvent& e : events) {
        // Whatever is not a contact is passed on as a cushion, so a further kind of event would
        // need its own branch here.
        if (e.kind == core::ShotEvent::Kind::contact)
            j.contact(e.ball, e.other);
        else
            j.cushion(e.ball, e.corner);
    }
    return j.point(false);
}

// Right-aligned. A text as wide as the column or wider comes back whole and pushes the rest of its
// row to the right; centre and left do the same.
std::string cell(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

// An odd blank goes to the left: "IN PLAY" in 20 columns gets 7 before it and 6 after.
std::string centre(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    const std::size_t pad = static_cast<std::size_t>(width) - text.size();
    return std::string(pad - pad / 2, ' ') + text + std::string(pad / 2, ' ');
}

std::string left(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

// The screen as it was, put back however the display ends (also when the window is
// closed during it).
struct KeptScreen {
    // Must stay declared before the copy, which is initialised from it.
    plat::Framebuffer& fb;
    plat::Framebuffer before = fb;
    ~KeptScreen() { fb = before; }
};

}  // namespace

bool MatchBook::takes_key(const Run& g, std::uint16_t ch) const {
    return ch == plat::key::F(5) || next_.takes_key(g, ch);
}

int MatchBook::run_key(Run& g, std::uint16_t ch) {
    if (ch == plat::key::F(5)) {  // the match's figures
        show(g);
        return 0;
    }
    // The next layer handles the key first, because its result decides about F4: only core::AIM
    // drops the last practice shot. The test for an empty list is needed, as pop_back on one is
    // undefined.
    const int r = next_.run_key(g, ch);
    // The practice shot taken back leaves the session too.
    if (ch == plat::key::F4 && r == core::AIM && g.prog.practice && !practice_.empty())
        practice_.pop_back();
    return r;
}

void MatchBook::shot_judged(Run& g, const core::Verdict& v,
                            std::span<const core::ShotEvent> events) {
    if (!g.rules.keeps_score()) {
        practice_.push_back(practice_point(events) ? 1 : 0);
    } else if (v.judged) {
        const auto p = static_cast<std::size_t>(v.shooter);
        // The shot that brings the player into the finish does not itself count as played in it.
        const bool in_finish = g.m.finish[p] == 1 && !v.finish_entered[p];
        now_ = count_shot(now_, v, points_of(v, g.m.oscore[p], g.m.score[p]), in_finish);
    }
    // Counted first: a winning shot whose hash differs from its record ends the run
    // there, and its match ends won.
    next_.shot_judged(g, v, events);
}

void MatchBook::shot_ended(Run& g) {
    next_.shot_ended(g);  // the shot's hash line first
    // Shots after which nobody has won leave the match open.
    if (in_match_ && now_.winner >= 0) match_ends(g, MatchEnd::won);
}

// The old match has to be closed before the number goes up and the figures are cleared, since
// match_ends reads both. One still open with a winner counts as won, otherwise as reset.
void MatchBook::match_begins(Run& g) {
    if (in_match_) match_ends(g, now_.winner >= 0 ? MatchEnd::won : MatchEnd::reset);
    if (g.rules.keeps_score()) {
        in_match_ = true;
        ++number_;
        now_ = {};
    }
    next_.match_begins(g);
}

// Also catches a win that was counted when the run stopped before shot_ended.
void MatchBook::run_ends(Run& g) {
    if (in_match_) match_ends(g, now_.winner >= 0 ? MatchEnd::won : MatchEnd::run_end);
}

// The winner is set first because match_ends reads it. Ending as won, the match also goes into the
// history, with the figures reached so far.
void MatchBook::forfeit(Run& g, int winner) {
    if (!in_match_) return;
    now_.winner = winner;
    match_ends(g, MatchEnd::won);
}

void MatchBook::match_ends(Run& g, MatchEnd how) {
    // Cleared before anything is written: if the record's refusal is thrown below, a later
    // run_ends finds no open match and does not write this one again.
    in_match_ = false;
    last_ = Ended{now_, how, number_};
    if (g.io.trace.on()) {
        g.io.trace.write(
            {{"ev", "match"},
             {"n", number_},
             {"how", end_name(how)},
             {"winner", now_.winner < 0 ? nlohmann::json() : nlohmann::json(now_.winner)},
             {"shots", now_.shots},
             {"players",
              {figures_json(now_.player[0], g.prog), figures_json(now_.player[1], g.prog)}}});
    }
    // A failed record is thrown to the caller, while a failed history further down is printed and
    // noted in history_failed_.
    if (g.io.record.on())
        if (plat::Result<> r = g.io.record.stats(stats_fields(now_, how, number_, g.prog)); !r)
            throw r.refusal();
    if (how != MatchEnd::won || set_.history_path.empty()) return;
    HistoryMatch h;
    h.date = history_date();
    h.program = g.prog.name;
    h.handicaps = {g.m.num[0], g.m.num[1]};
    h.seats = set_.seats;
    h.winner = now_.winner;
    h.shots = now_.shots;
    h.figures = now_.player;
    // Stored as an absolute path, so that it does not depend on the folder the run was started in;
    // /a/b/../c becomes /a/c. If that cannot be worked out, the path is kept as given.
    if (!set_.record_path.empty()) {
        std::error_code ec;
        const std::filesystem::path abs = std::filesystem::absolute(set_.record_path, ec);
        h.record = ec ? set_.record_path : abs.lexically_normal().string();
    }
    plat::Result<> added;
    // A refusal here skips the append and is the one reported.
    if (set_.make_folders) added = session::make_folders_of("the history", set_.history_path);
    if (added)
        added = session::append_line("the history", set_.history_path, history_line(h, g.prog));
    if (!added) {
        plat::print_refusal(g.prog.name, added.refusal());
        history_failed_ = true;
    }
}

std::vector<std::string> MatchBook::shown_lines(const Run& g) const {
    std::vector<std::string> out;
    const auto n = [](int v) { return std::to_string(v); };
    if (g.prog.practice) {
        const PracticeFigures f = practice_figures(practice_);
        out.push_back("PRACTICE SESSION");
        out.push_back("");
        out.push_back(left("SHOTS", 12) + cell(n(f.shots), 8));
        out.push_back(left("POINTS", 12) + cell(n(f.points), 8));
        out.push_back(left("BEST RUN", 12) + cell(n(f.best_run), 8));
        out.push_back("");
        out.push_back("ANY KEY: BACK");
        return out;
    }
    // A match takes 13 + 2 * 10 = 33 characters; the last match beside it adds 3 + 20, making 56.
    constexpr int kLabel = 13, kCol = 10, kGap = 3;
    // Until a first match has ended there is no right half, and heading and row leave it out.
    const bool last = last_.has_value();
    const auto heading = [&](const std::string& a, const std::string& b) {
        std::string l = left("", kLabel) + centre(a, 2 * kCol);
        if (last) l += left("", kGap) + centre(b, 2 * kCol);
        while (!l.empty() && l.back() == ' ') l.pop_back();
        return l;
    };
    std::string how;
    if (last) {
        how = last_->how == MatchEnd::won ? "WON BY PLAYER " + n(last_->f.winner + 1)
                                          : std::string("ENDED BY R");
    }
    out.push_back(heading("MATCH " + n(number_), last ? "MATCH " + n(last_->number) : ""));
    out.push_back(heading("IN PLAY", how));
    // These 19 characters get one blank in front when centred in 20, so each name ends where the
    // 10-character cells below it end.
    out.push_back(heading(" PLAYER 1  PLAYER 2", " PLAYER 1  PLAYER 2"));
    // One getter serves both matches, so their columns cannot show different figures.
    const auto row = [&](const char* label, auto get) {
        std::string l =
            left(label, kLabel) + cell(get(now_.player[0]), kCol) + cell(get(now_.player[1]), kCol);
        if (last)
            l += left("", kGap) + cell(get(last_->f.player[0]), kCol) +
                 cell(get(last_->f.player[1]), kCol);
        out.push_back(l);
    };
    row("POINTS", [&](const PlayerFigures& p) { return n(p.points); });
    row("INNINGS", [&](const PlayerFigures& p) { return n(p.innings); });
    row("AVERAGE", [](const PlayerFigures& p) { return average_text(p); });
    row("HIGH RUN", [&](const PlayerFigures& p) { return n(p.high_run); });
    if (g.prog.figures_banks) row("BANK SHOTS", [&](const PlayerFigures& p) { return n(p.banks); });
    if (g.prog.figures_fouls) {
        row("FOULS", [&](const PlayerFigures& p) { return n(p.fouls); });
        row("MISSES", [&](const PlayerFigures& p) { return n(p.misses); });
        // A dash tells a player without the finish from one who has it with 0 shots.
        row("FINISH SHOTS", [&](const PlayerFigures& p) {
            return p.finish ? n(p.finish_shots) : std::string("-");
        });
    }
    out.push_back("");
    out.push_back("ANY KEY: BACK");
    return out;
}

void MatchBook::show(Run& g) {
    // Has to be a named variable made before the drawing: a temporary would put the screen back at
    // once.
    const KeptScreen kept{g.io.gfx()};
    const std::vector<std::string> lines = shown_lines(g);
    screen::draw_figures_box(g, lines);
    session::read_key(g);  // the key that ends the display goes no further
}

}  // namespace app
