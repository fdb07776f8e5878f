// The page's one module: the three programs, each run with the command line the page
// gives, its first word the program's name.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "core/where.h"
#include "platform/keys.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "programs/vuzuvivi/vuzuvivi.h"
#include "session/run.h"

namespace {

template <class Rules>
int run_with(std::vector<char*>& argv, const core::Program& prog) {
    Rules rules;
    return app::run_program(static_cast<int>(argv.size()) - 1, argv.data(), prog, rules);
}

}  // namespace

// `line`: the program's name and its options, one to a line. Returns the program's
// exit status, 2 for a name that is no program here.
extern "C" EMSCRIPTEN_KEEPALIVE int web_main(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line; *p != '\0'; ++p) {
        if (*p == '\n') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(*p);
        }
    }
    if (!word.empty()) words.push_back(word);
    if (words.empty()) return 2;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);  // argv[argc], as a C main gets it
    const std::string& name = words[0];
    if (name == "qorin3") return run_with<qorin3::Rules>(argv, qorin3::program());
    if (name == "dorva") return run_with<dorva::Rules>(argv, dorva::program());
    if (name == "vuzuvivi") return run_with<vuzuvivi::Rules>(argv, vuzuvivi::program());
    return 2;
}

// Where the run is, for the page's command bar, read between the run's key reads: -1
// with no run in play, else the place (core::Place) in bits 0 to 7, the player (where.h)
// in bit 8, bit 9 set when the massé control opens for the cue ball's player (the
// handicap gate), bit 10 while the game types the keys of the seat at turn (the
// computer's turn, the hint's shot), bit 11 when the run would answer F3 (there is a
// last shot to replay), bit 12 when it would answer F4 (a shot to take back), and the
// command key the run answers (0 for none) in bits 16 to 31.
extern "C" EMSCRIPTEN_KEEPALIVE int web_where() {
    const session::Run* g = app::run_in_play();
    if (g == nullptr) return -1;
    const core::Where& w = g->where;
    const int player = w.player == 1 ? 1 : 0;
    const bool masse = !g->prog.masse_gate || g->m.num[g->cue() == 1 ? 1 : 0] >= 200;
    const bool typing = g->seats[static_cast<std::size_t>(player)].typed.typing();
    const auto takes = [g](std::uint16_t key) {
        return g->hooks != nullptr && g->hooks->takes_key(*g, key);
    };
    const unsigned bits = static_cast<unsigned>(w.place) | (player << 8) | (masse ? 1u << 9 : 0) |
                          (typing ? 1u << 10 : 0) | (takes(plat::key::F3) ? 1u << 11 : 0) |
                          (takes(plat::key::F4) ? 1u << 12 : 0) |
                          (static_cast<unsigned>(w.command_key) << 16);
    return static_cast<int>(bits);
}

// A mark's picture pixel, for the page's tests: `which` 0 the aiming cursor's centre (the
// shot settings' x, y), 1 to the number of balls ball which - 1's centre as drawn; x in
// the low 16 bits, y in the high ones. -1 with no run in play or no such mark.
extern "C" EMSCRIPTEN_KEEPALIVE int web_mark(int which) {
    const session::Run* g = app::run_in_play();
    if (g == nullptr || which < 0 || which > g->b.n) return -1;
    const core::i16 x = which == 0 ? g->s.x : g->b.scrx[static_cast<std::size_t>(which - 1)];
    const core::i16 y = which == 0 ? g->s.y : g->b.scry[static_cast<std::size_t>(which - 1)];
    return static_cast<int>(static_cast<std::uint16_t>(x) |
                            (static_cast<unsigned>(static_cast<std::uint16_t>(y)) << 16));
}
