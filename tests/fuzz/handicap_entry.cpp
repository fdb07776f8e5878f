// The handicap entry on the welcome screen, typed with any keys: printable ones,
// Backspace, Enter, and any other 16-bit code (whose low byte may itself be a
// carriage return, a backspace or a character). The fuzz bytes choose the program
// (qorin3 or dorva) and the player, then give the keys:
//   0x00..0x5E  the printable character 0x20 + b, as its key on the main block
//   0x5F..0x7F  Backspace
//   0x80..0x9F  Enter
//   0xA0..0xFF  the code of the next two bytes, high byte first
// A model of the line entry (at most 24 characters kept, Backspace takes the last one
// back, Enter ends the line, a line whose number is out of the program's range is
// asked again) says what the entry must return, or that it must run out of keys; the
// keys after the accepted line must still be there; the prompt's row must show what
// the model says; the rest of the welcome screen must stay as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/keys.h"
#include "programs/dorva/dorva.h"
#include "programs/qorin3/qorin3.h"
#include "session/console.h"
#include "session/run.h"
#include "tests/fuzz/check.h"

namespace {

constexpr std::size_t kKept = 24;

std::vector<session::ScriptKey> decode(const std::uint8_t* data, std::size_t size) {
    std::vector<session::ScriptKey> keys;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        std::uint16_t code;
        if (b <= 0x5E) {
            code = plat::ascii_key(static_cast<char>(0x20 + b));
        } else if (b <= 0x7F) {
            code = plat::key::Backspace;
        } else if (b <= 0x9F) {
            code = plat::key::Enter;
        } else {
            code = static_cast<std::uint16_t>((i + 1 < size ? data[i + 1] << 8 : 0) |
                                              (i + 2 < size ? data[i + 2] : 0));
            i += 2;
        }
        // F12 is the backend's own key (a screenshot): it never reaches the prompt.
        if (code == plat::key::F12) continue;
        keys.push_back({code, 0, false, 0});
    }
    return keys;
}

struct Model {
    std::optional<int> result;  // the accepted number, if any line is accepted
    std::size_t used = 0;       // keys taken up to and with the accepting Enter
    std::string line;           // the line being typed when the keys ran out
};

Model model(const std::vector<session::ScriptKey>& keys, const core::Program& prog) {
    Model m;
    for (const session::ScriptKey& k : keys) {
        ++m.used;
        const int c = k.code & 0xFF;
        if (c == '\r') {
            const int n = app::parse_number(m.line);
            if (n >= prog.num_min && n <= prog.num_max) {
                m.result = n;
                return m;
            }
            m.line.clear();
        } else if (c == '\b') {
            if (!m.line.empty()) m.line.pop_back();
        } else if (c >= 0x20 && c <= 0x7E && m.line.size() < kKept) {
            m.line.push_back(static_cast<char>(c));
        }
    }
    return m;
}

std::string prompt_for(const core::Program& prog, int p) {
    std::string s = prog.prompt;
    const std::size_t at = s.find("%d");
    if (at != std::string::npos) s.replace(at, 2, std::to_string(p));
    return s;
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const core::Program& prog = (data[0] & 1) ? dorva::program() : qorin3::program();
    const int p = (data[0] & 2) ? 2 : 1;
    const std::vector<session::ScriptKey> keys = decode(data + 1, size - 1);
    const Model want = model(keys, prog);

    plat::BackendOptions opts;
    opts.name = "headless";
    session::Console io({plat::open_backend(opts).value(), session::KeyScript(keys)},
                        *plat::find_adapter("vga"));
    core::Rules rules;
    session::Run g(io, prog, rules);
    app::welcome_screen(io);
    std::array<std::string, plat::TextScreen::kRows + 1> before;
    for (int r = 1; r <= plat::TextScreen::kRows; ++r) before[r] = io.text().line(r);

    const int row = 10 + 2 * p;
    std::optional<int> got;
    try {
        got = app::handicap_entry(g, p);
    } catch (const plat::Quit&) {
    }
    const std::string shown = io.text().line(row);
    if (want.result) {
        FUZZ_CHECK(got == want.result, "returned " + (got ? std::to_string(*got) : "nothing") +
                                           ", the line reads " + std::to_string(*want.result));
        // The prompt's row is cleared from the prompt on; the keys after stay.
        FUZZ_CHECK(shown == trimmed(before[row].substr(0, 24)), "row left as '" + shown + "'");
        FUZZ_CHECK(io.text().col() == 25 && io.text().row() == row, "cursor");
        if (want.used < keys.size()) {
            FUZZ_CHECK(io.read_key() == keys[want.used].code, "the next key was eaten");
        } else {
            bool quit = false;
            try {
                io.read_key();
            } catch (const plat::Quit&) {
                quit = true;
            }
            FUZZ_CHECK(quit, "a key beyond the script");
        }
    } else {
        FUZZ_CHECK(!got, "returned " + std::to_string(got.value_or(0)) + " for no good line");
        const std::string typed = std::string(24, ' ') + prompt_for(prog, p) + want.line;
        FUZZ_CHECK(shown == trimmed(typed), "row shows '" + shown + "', typed '" + typed + "'");
        FUZZ_CHECK(
            io.text().col() == 25 + static_cast<int>(typed.size()) - 24 && io.text().row() == row,
            "cursor at " + std::to_string(io.text().col()));
    }
    for (int r = 1; r <= plat::TextScreen::kRows; ++r)
        if (r != row)
            FUZZ_CHECK(io.text().line(r) == before[r],
                       "row " + std::to_string(r) + " now '" + io.text().line(r) + "'");
    return 0;
}
