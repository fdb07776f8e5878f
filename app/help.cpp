// The keys part of --help, from what the program's constants and rules say it has.
#include <string>

#include "app/run.h"

namespace app {

using core::Program;
using core::ResetKind;

// Assembles the key list row by row and returns it as one string. The reset kind, the practice,
// massé and handicap fields of the program choose which rows appear and how they read; the rules
// are asked just whether the two hint keys have the same goal. A description too long for one line
// goes on in a row with an empty key.
std::string keys_help(const Program& prog, const core::Rules& rules) {
    const bool setting = prog.reset == ResetKind::ball_setting;
    std::string s = "Keys:\n";
    auto row = [&s](const char* keys, const std::string& what) {
        std::string k = keys;
        // Pads the key to 25 bytes, and would cut a longer one. With the two blanks before it the
        // description starts after 27 characters, the indent the first row repeats by hand for its
        // second line. A key name with a multi-byte letter would shift its row.
        k.resize(25, ' ');
        s += "  " + k + what + "\n";
    };
    row("arrows, keypad, i j k l",
        std::string("move the aiming cursor (12 pixels), the spin marker (4), the force gauge,\n") +
            std::string(27, ' ') + "a massé marker" + (setting ? " or the ball being placed" : ""));
    row("Shift + a movement key",
        "a fine step (1 pixel); in the massé control, the marker on the ball");
    row("d, PgDn", "aim");
    row("s, PgUp", "spin: the point where the cue strikes the ball");
    row("f, Home", "the force gauge");
    row("g, Ins", prog.masse_gate ? "massé (from handicap 200)" : "massé");
    row("Tab, Enter", "shoot");
    if (setting) {
        row("r, Del", "the ball setting mode: Space marks the next ball, the movement keys");
        row("", "move it, any command key fixes it");
    } else {
        row("r, Del", "a new match with the same handicaps");
    }
    row("F2", "a hint: the computer sets up the shot it would play for you");
    const bool same_hint = rules.hint_goal(true) == rules.hint_goal(false);
    row("Shift+F2", "the same, with three cushions before the second red" +
                        std::string(same_hint ? " (as F2 here)" : ""));
    row("F3, Shift+F3", "the last shot again, its paths traced; with Shift at a quarter pace");
    if (setting) row("F4", "take the last shot back (up to 100 shots)");
    // Outside practice this sentence ends in a comma and needs the row after it.
    row("F5", prog.practice ? "the session's shots, points and best run, until a key"
                            : "the figures of the match in play and the last one: points,");
    if (!prog.practice) row("", "innings, average, high run, until a key");
    row("F12", "a screenshot into your pictures folder");
    row("Esc", "quit");
    if (prog.handicap_entry)
        s += "\nEach player first types his handicap (" + std::to_string(prog.num_min) + " to " +
             std::to_string(prog.num_max) + ") and Enter.\n";
    return s;
}

}  // namespace app
