// Start-up in text mode: the speed calibration that chooses the wait per simulation
// step, the welcome screen and the players' handicap entry.
#include "app/startup.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "session/decimal.h"
#include "session/input.h"

namespace app {

using core::i16;
using core::i32;
using core::i64;
using core::wrap32;
using session::Run;

namespace {

// Where the last result of `calibration_pass` goes, so that no pass can be dropped.
volatile i32 calibration_sink = 0;

}  // namespace

void calibration_pass() {
    i32 sum = 0;
    for (i32 i = 1; i <= 620; ++i) {
        sum = wrap32(static_cast<i64>(sum) + i);
        sum = sum / i * i;
        // Each pass must really run: the compiler may not assume it knows `sum` here.
        asm volatile("" : "+r"(sum));
    }
    calibration_sink = sum;
}

i16 calibration_dt(int sd) {
    // A slow machine (long measured time) gets a short wait, a fast one a long wait.
    if (sd > 240) return 2;
    if (sd > 200) return 4;
    if (sd > 175) return 5;
    if (sd > 150) return 6;
    if (sd > 115) return 8;
    if (sd > 85) return 10;
    if (sd > 65) return 12;
    if (sd > 50) return 14;
    if (sd > 40) return 16;
    if (sd > 32) return 18;
    if (sd > 25) return 20;
    if (sd > 20) return 22;
    return 24;  // also a negative time, read across a change of the minute
}

i16 calibrate(session::Console& io) {
    const plat::TimeOfDay start = io.time_of_day();
    for (int k = 0; k < 51; ++k) calibration_pass();
    const plat::TimeOfDay end = io.time_of_day();
    // Only seconds and hundredths count: the minute is not carried.
    const int sd = (end.sec - start.sec) * 100 + (end.hund - start.hund);
    return calibration_dt(sd);
}

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
// The blanks the C library skips before a number, in the C locale.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int parse_number(std::string_view text) {
    // The longest prefix that reads as a decimal literal: blanks, sign, digits, an
    // optional point and fraction, an optional exponent with at least one digit.
    // Hexadecimal, infinities and NaN are no number here.
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && is_blank(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t mant = i;

    // `lead`: the decimal position of the first non-zero digit (1 for the units,
    // 0 for the tenths, -1 for the hundredths...), counted as the digits go by.
    std::size_t digits = 0;
    bool nonzero = false;
    long long lead = 0;
    for (; i < n && is_digit(text[i]); ++i, ++digits)
        if (nonzero || text[i] != '0') nonzero = true, ++lead;
    if (i < n && text[i] == '.') {
        for (++i; i < n && is_digit(text[i]); ++i, ++digits) {
            if (!nonzero && text[i] == '0') {
                --lead;
            } else {
                nonzero = true;
            }
        }
    }
    if (digits == 0) return 0;  // a word, a lone sign or point, inf, nan
    std::size_t end = i;

    long long exp = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool eneg = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) eneg = text[j++] == '-';
        if (j < n && is_digit(text[j])) {
            // Saturated: far beyond any double, and far from overflowing.
            for (; j < n && is_digit(text[j]); ++j)
                exp = std::min(exp * 10 + (text[j] - '0'), 1000000000LL);
            if (eneg) exp = -exp;
            end = j;
        }
    }
    if (!nonzero) return 0;
    const long long mag = lead + exp;  // digits before the point
    // Below 0.1 truncates to 0; from 0.1 to 1 the double may still round up to 1.
    if (mag < 0) return 0;
    if (mag > 5) return negative ? -32768 : 32767;  // 100000 or more

    // The literal read as a double, rounded the way the C library rounds it.
    std::string lit;
    if (negative) lit.push_back('-');
    lit.append(text.substr(mant, end - mant));
    double v = 0;
    if (!session::read_decimal(lit, &v)) return 0;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int>(v);  // truncated toward zero
}

void welcome_screen(session::Console& io) {
    io.clear_screen();
    io.move_cursor(10, 5);
    io.print("WELCOME TO THE WORLD OF VUZUVIVIS !");
    io.move_cursor(12, 7);
    io.print("BY THE VUZUVIVI TEAM");
    io.move_cursor(14, 8);
    io.print("2026 VUZUVIVI PROJECT");
    io.move_cursor(20, 10);
    io.print("WHAT'S YOUR VUZUVIVIS NUMBER.");
}

namespace {

// The prompt with the player's number in place of its %d.
std::string prompt_for(const char* prompt, int p) {
    std::string s = prompt;
    const std::size_t at = s.find("%d");
    if (at != std::string::npos) s.replace(at, 2, std::to_string(p));
    return s;
}

// The longest entry kept: the prompt at column 25 and the typing still fit the row.
constexpr std::size_t kEntryMax = 24;

}  // namespace

i16 handicap_entry(Run& g, int p) {
    session::Console& io = g.io;
    const std::string prompt = prompt_for(g.prog.prompt, p);
    g.where.place = core::Place::handicap_entry;
    g.where.player = p - 1;
    while (true) {
        io.move_cursor(25, 10 + 2 * p);
        io.print(prompt);
        const int n = parse_number(
            io.read_line(kEntryMax, [&g, p] { return session::read_key_of(g, p - 1); }));
        io.move_cursor(25, 10 + 2 * p);
        io.clear_to_line_end();
        if (n >= g.prog.num_min && n <= g.prog.num_max) return static_cast<i16>(n);
    }
}

void startup(Run& g) {
    g.where.place = core::Place::start_up;
    g.dt = calibrate(g.io);
    if (!g.prog.handicap_entry) return;
    welcome_screen(g.io);
    g.m.num[0] = handicap_entry(g, 1);
    g.m.num[1] = handicap_entry(g, 2);
}

}  // namespace app
