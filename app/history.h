// The history of matches: one line of JSON for each match won, added to a file that any
// number of runs share (session/line_file.h); and --stats, the history as a table or
// as JSON Lines with each player's overall figures. The line's fields are in HACKING.md.
#pragma once

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/match_figures.h"
#include "core/program.h"
#include "platform/refusal.h"

namespace app {

// Who played a seat: a person, or the computer at its level.
struct Seat {
    bool computer = false;
    int level = 0;
};

// What a history line holds.
struct HistoryMatch {
    std::string date;     // local time, 2027-01-02T09:10:11+0100
    std::string program;  // qorin3 or dorva
    std::array<int, 2> handicaps{};
    std::array<Seat, 2> seats;
    int winner = 0;  // 0 or 1
    int shots = 0;
    std::array<PlayerFigures, 2> figures;
    std::string record;  // the record's file name, when one was written
};

// The figures of one player as JSON: points, innings, average, high_run, shots, and the
// program's own (banks; fouls, misses, finish, finish_shots).
nlohmann::json figures_json(const PlayerFigures& p, const core::Program& prog);

// The history line of a match (no newline).
std::string history_line(const HistoryMatch& h, const core::Program& prog);
// The time now as a history line has it.
std::string history_date();

// A line of the history read back; the reason it is not one when it is not.
plat::Result<HistoryMatch, std::string> read_history_line(std::string_view text);

// The history of the file at `path` written to `out`, a table or (json) JSON Lines;
// the lines that are no match of the history said on `err` with their numbers, and
// skipped. Returns the exit status: 0, or 1 for a file that cannot be read.
int print_stats(const char* program, const std::string& path, bool json, std::FILE* out,
                std::FILE* err);

}  // namespace app
