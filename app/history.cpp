/*
 * Turns a match into one line of JSON and back, and sums up a whole file of such lines.
 * history_line writes what read_history_line later checks field by field, so a field changed in
 * one has to change in the other. print_stats sends each line through that check, prints the match
 * at once and adds both players to a map of overall figures, which is printed after the last line.
 * A line that fails the check is reported and left out of the sums without stopping the run.
 */
#include "app/history.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>
#include <tuple>

#include "session/line_file.h"

namespace app {

using nlohmann::json;

namespace {

// The limit given to read_lines; a line that comes back marked as cut is refused as too long and
// is not parsed.
constexpr std::size_t kMaxLine = 64 * 1024;  // longer is no line of ours

// The form read_seat takes back. A level is written for the computer alone.
json seat_json(const Seat& s) {
    if (s.computer) return {{"who", "computer"}, {"level", s.level}};
    return {{"who", "person"}};
}

// An integer field of `o` from `lo` to `hi`: false when missing or otherwise.
bool whole(const json& o, const char* key, long lo, long hi, int* out) {
    // A number such as 3.0 is stored as floating point and refused. The value is compared while
    // still a long long, so a huge one cannot wrap into the range on its way to int, and `out`
    // keeps its old value on every refusal.
    const auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return false;
    const long long v = it->get<long long>();
    if (v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

// Points, innings and high run must be there; the others may be missing, since figures_json writes
// them by program, but a wrong type or range in one still refuses the line. A high run above the
// points cannot be true and is refused too. The average in the line is not read.
bool read_figures(const json& o, PlayerFigures* p) {
    // Below the largest 32-bit int, so the cast in whole() loses nothing.
    constexpr long kMax = 1'000'000'000;
    if (!o.is_object()) return false;
    if (!whole(o, "points", 0, kMax, &p->points) || !whole(o, "innings", 0, kMax, &p->innings) ||
        !whole(o, "high_run", 0, kMax, &p->high_run) || p->high_run > p->points)
        return false;
    // The program's own figures, where it has them.
    for (const auto& [key, field] : {std::pair{"shots", &p->shots},
                                     {"banks", &p->banks},
                                     {"fouls", &p->fouls},
                                     {"misses", &p->misses},
                                     {"finish_shots", &p->finish_shots}})
        if (o.contains(key) && !whole(o, key, 0, kMax, field)) return false;
    if (o.contains("finish")) {
        if (!o["finish"].is_boolean()) return false;
        p->finish = o["finish"].get<bool>();
    }
    return true;
}

// A person leaves the seat at its defaults. Any other name marks it as the computer before the
// name is checked, so the seat means something only when true is returned; the computer must also
// bring a level from 1 to 5.
bool read_seat(const json& o, Seat* s) {
    if (!o.is_object() || !o.contains("who") || !o["who"].is_string()) return false;
    const std::string who = o["who"].get<std::string>();
    if (who == "person") return true;
    s->computer = true;
    return who == "computer" && whole(o, "level", 1, 5, &s->level);
}

// The longest result, "computer, level 5", has 17 characters and fits the tables' 18-character
// column.
std::string seat_name(const Seat& s, int p) {
    if (s.computer) return "computer, level " + std::to_string(s.level);
    return "person, player " + std::to_string(p + 1);
}

// One player's figures over every match of the history in which he played.
struct Overall {
    Seat seat;
    int player = 0;
    int matches = 0, won = 0, high_run = 0;
    double best_average = 0;
    long long big_points = 0, big_innings = 0;  // the sums, wider than any line's
};

// The quotient of the sums, not the mean of the match averages: 30 points in 10 innings and 10
// points in 30 give 40 / 40 = 1.0, where the mean would be about 1.67. No innings give 0 instead
// of a division by zero.
double overall_average(const Overall& o) {
    return o.big_innings > 0 ? static_cast<double>(o.big_points) / o.big_innings : 0.0;
}

// Who a player is across the history: the program, and the computer's level or a
// person's seat.
using Who = std::tuple<std::string, bool, int>;

// The computer is one player per level whichever seat it had, a person is one per seat. Two
// computers of the same level in one match therefore share an entry, which counts that match
// twice. The tuple's order is also the print order: by program, persons before the computer, then
// by number.
Who who_of(const HistoryMatch& h, int p) {
    const Seat& s = h.seats[static_cast<std::size_t>(p)];
    return {h.program, s.computer, s.computer ? s.level : p};
}

void print_match_rows(std::FILE* out, const HistoryMatch& h) {
    for (int p = 0; p < 2; ++p) {
        const PlayerFigures& f = h.figures[static_cast<std::size_t>(p)];
        // The first 19 characters drop the zone offset, and the T becomes a blank:
        // 2027-01-02T09:10:11+0100 shows as 2027-01-02 09:10:11. The second player's row leaves
        // date and program empty.
        std::string date = p == 0 ? h.date.substr(0, 19) : "";
        if (date.size() > 10 && date[10] == 'T') date[10] = ' ';
        std::fprintf(out, "%-19s  %-8s  %8d  %-18s  %6d  %7d  %7s  %8d  %s\n", date.c_str(),
                     p == 0 ? h.program.c_str() : "", h.handicaps[static_cast<std::size_t>(p)],
                     seat_name(h.seats[static_cast<std::size_t>(p)], p).c_str(), f.points,
                     f.innings, average_text(f).c_str(), f.high_run, h.winner == p ? "won" : "");
    }
}

json overall_json(const std::string& program, const Overall& o) {
    json j = {{"kind", "player"}, {"program", program}};
    j.update(seat_json(o.seat));
    // The computer's figures may come from both seats, so a seat number is given for persons only.
    if (!o.seat.computer) j["player"] = o.player + 1;
    j.update(json{{"matches", o.matches},
                  {"won", o.won},
                  {"points", o.big_points},
                  {"innings", o.big_innings},
                  {"average", overall_average(o)},
                  {"best_average", o.best_average},
                  {"high_run", o.high_run}});
    return j;
}

}  // namespace

// Serves the history line and the trace's match event alike. Fields the program does not keep are
// left out, not written as 0.
json figures_json(const PlayerFigures& p, const core::Program& prog) {
    json j = {{"points", p.points},
              {"innings", p.innings},
              {"average", average(p)},
              {"high_run", p.high_run},
              {"shots", p.shots}};
    if (prog.figures_banks) j["banks"] = p.banks;
    if (prog.figures_fouls) {
        j["fouls"] = p.fouls;
        j["misses"] = p.misses;
        j["finish"] = p.finish;
        j["finish_shots"] = p.finish_shots;
    }
    return j;
}

std::string history_line(const HistoryMatch& h, const core::Program& prog) {
    json j = {{"date", h.date},
              {"program", h.program},
              {"handicaps", {h.handicaps[0], h.handicaps[1]}},
              {"players", {seat_json(h.seats[0]), seat_json(h.seats[1])}},
              {"winner", h.winner},
              {"shots", h.shots},
              {"figures", {figures_json(h.figures[0], prog), figures_json(h.figures[1], prog)}}};
    if (!h.record.empty()) j["record"] = h.record;
    // Without indent, dump gives a single line, and line breaks inside strings are escaped, so one
    // match stays one line. Bytes that are not UTF-8, possible in a file name, are replaced; the
    // default handler would throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string history_date() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
    return buf;
}

// Checks run in order and the first that fails gives the reason, so a match is returned only when
// all have passed.
plat::Result<HistoryMatch, std::string> read_history_line(std::string_view text) {
    const json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::string("not JSON");
    if (!j.is_object()) return std::string("not a JSON object");
    HistoryMatch h;
    if (!j.contains("program") || !j["program"].is_string()) return std::string("no program");
    h.program = j["program"].get<std::string>();
    if (h.program != "qorin3" && h.program != "dorva")
        return "a match of '" + plat::shown(h.program, 40) + "', no program here";
    if (!j.contains("date") || !j["date"].is_string()) return std::string("no date");
    h.date = plat::shown(j["date"].get<std::string>(), 40);
    // value() returns a new json, which the const reference keeps alive. A missing field comes
    // back as null and fails the is_array test.
    const json& hc = j.value("handicaps", json());
    if (!hc.is_array() || hc.size() != 2 || !hc[0].is_number_integer() ||
        !hc[1].is_number_integer())
        return std::string("no two handicaps");
    for (int p = 0; p < 2; ++p) {
        const long long v = hc[static_cast<std::size_t>(p)].get<long long>();
        if (v < -32768 || v > 32767) return std::string("a handicap out of range");
        h.handicaps[static_cast<std::size_t>(p)] = static_cast<int>(v);
    }
    const json& players = j.value("players", json());
    if (!players.is_array() || players.size() != 2 || !read_seat(players[0], &h.seats[0]) ||
        !read_seat(players[1], &h.seats[1]))
        return std::string("no two players (a person, or the computer at a level)");
    const json& figures = j.value("figures", json());
    if (!figures.is_array() || figures.size() != 2 || !read_figures(figures[0], &h.figures[0]) ||
        !read_figures(figures[1], &h.figures[1]))
        return std::string("no figures of two players");
    if (!whole(j, "winner", 0, 1, &h.winner)) return std::string("no winner");
    if (!whole(j, "shots", 0, 1'000'000'000, &h.shots)) return std::string("no shots");
    if (j.contains("record")) {
        if (!j["record"].is_string()) return std::string("a record that is no file name");
        h.record = j["record"].get<std::string>();
    }
    return h;
}

int print_stats(const char* program, const std::string& path, bool json_lines, std::FILE* out,
                std::FILE* err) {
    std::error_code ec;
    // A missing file is an empty history and ends with status 0. If the check itself fails, the
    // code goes on to read_lines.
    if (!std::filesystem::exists(path, ec) && !ec) {
        // No match won yet: nothing to show (no JSON line at all).
        if (!json_lines)
            std::fprintf(out, "no match in the history '%s' yet\n", plat::shown(path).c_str());
        return 0;
    }
    std::map<Who, Overall> overall;
    long matches = 0, skipped = 0;
    const plat::Result<> read =
        session::read_lines("the history", path, kMaxLine, [&](const session::FileLine& l) {
            if (l.text.empty()) return;  // a blank line says nothing
            plat::Result<HistoryMatch, std::string> h =
                l.cut ? plat::Result<HistoryMatch, std::string>(std::string("a line too long"))
                      : read_history_line(l.text);
            if (!h) {
                ++skipped;
                std::fprintf(err, "%s: %s:%ld: %s, skipped\n", program, plat::shown(path).c_str(),
                             l.number, h.refusal().c_str());
                return;
            }
            // The increment stands first so that it also runs in JSON mode. The heading waits for
            // the first valid match, so a file without one prints none.
            if (matches++ == 0 && !json_lines)
                std::fprintf(out, "%-19s  %-8s  %8s  %-18s  %6s  %7s  %7s  %8s\n", "date",
                             "program", "handicap", "player", "points", "innings", "average",
                             "high run");
            if (json_lines) {
                // Parsed again from the text rather than built from the match read, so that fields
                // HistoryMatch does not hold are passed on too. The text has already parsed once
                // at this point.
                nlohmann::json j = nlohmann::json::parse(l.text);
                j["kind"] = "match";
                std::fprintf(
                    out, "%s\n",
                    j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
            } else {
                print_match_rows(out, *h);
            }
            for (int p = 0; p < 2; ++p) {
                // The first match of a player creates the entry with zero figures.
                Overall& o = overall[who_of(*h, p)];
                const PlayerFigures& f = h->figures[static_cast<std::size_t>(p)];
                o.seat = h->seats[static_cast<std::size_t>(p)];
                o.player = p;
                ++o.matches;
                if (h->winner == p) ++o.won;
                o.big_points += f.points;
                o.big_innings += f.innings;
                // A match without innings has no average to compare.
                if (f.innings > 0) o.best_average = std::max(o.best_average, average(f));
                o.high_run = std::max(o.high_run, f.high_run);
            }
        });
    // Match rows printed before the failure stay; the overall figures are not printed, as they
    // would cover only part of the file.
    if (!read) {
        plat::print_refusal(program, read.refusal());
        return read.refusal().status;
    }
    if (json_lines) {
        for (const auto& [who, o] : overall)
            std::fprintf(out, "%s\n", overall_json(std::get<0>(who), o).dump().c_str());
    } else {
        // Reached when the file exists but has only blank or skipped lines.
        if (matches == 0)
            std::fprintf(out, "no match in the history '%s'\n", plat::shown(path).c_str());
        else
            std::fprintf(out, "\n");
        if (!overall.empty())
            std::fprintf(out, "%-8s  %-18s  %7s  %5s  %7s  %7s  %7s  %12s  %8s\n", "program",
                         "player", "matches", "won", "points", "innings", "average", "best average",
                         "high run");
        for (const auto& [who, o] : overall) {
            char avg[32], best[32];
            std::snprintf(avg, sizeof avg, "%.3f", overall_average(o));
            std::snprintf(best, sizeof best, "%.3f", o.best_average);
            std::fprintf(out, "%-8s  %-18s  %7d  %5d  %7lld  %7lld  %7s  %12s  %8d\n",
                         std::get<0>(who).c_str(), seat_name(o.seat, o.player).c_str(), o.matches,
                         o.won, o.big_points, o.big_innings, avg, best, o.high_run);
        }
    }
    if (skipped > 0)
        std::fprintf(err, "%s: %ld line%s of the history skipped\n", program, skipped,
                     skipped == 1 ? "" : "s");
    // Output is buffered, so a full disk may show only at the flush; ferror finds a write that
    // failed earlier.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        plat::print_refusal(program, plat::write_failure("the statistics", "-", errno));
        return plat::kStatusFailed;
    }
    return 0;
}

}  // namespace app
