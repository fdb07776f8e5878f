// The key-script reader on any text. A script it takes must give keys within the
// script's limits, and those keys written back as hex-code tokens (with their runs
// as *N and their marks) must read back the same, and the script's count of keys must
// be the number its reader hands out. A refused script must name a token that stands
// in the script on the line the error gives, and its line must show no control byte.
// The record lines of the same text (the #record header and the #hash lines) are read
// too: a refusal names a token on its line, and a header read is written back as a line
// that reads back the same.
#include "session/keyscript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "session/record.h"
#include "tests/fuzz/check.h"

namespace {

constexpr std::size_t kMaxRepeat = 10000;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool same(const session::ScriptKey& a, const session::ScriptKey& b) {
    return a.code == b.code && a.shift == b.shift && a.busy == b.busy && a.after_ms == b.after_ms &&
           a.computer == b.computer;
}

std::string describe(const session::ScriptKey& k) {
    return "code " + std::to_string(k.code) + " shift " + std::to_string(k.shift) + " busy " +
           std::to_string(k.busy) + " after " + std::to_string(k.after_ms) + " computer " +
           std::to_string(k.computer);
}

// The keys as a script of `[~][!][S-]0xHHHH[*N][@MS]` tokens, one run of equal keys each.
std::string write_back(const std::vector<session::ScriptKey>& keys) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < keys.size();) {
        std::size_t run = 1;
        while (i + run < keys.size() && run < kMaxRepeat && same(keys[i + run], keys[i])) ++run;
        const session::ScriptKey& k = keys[i];
        if (k.computer) out += '~';
        if (k.busy) out += '!';
        if (k.shift != 0) out += "S-";
        out += "0x";
        for (int s = 12; s >= 0; s -= 4) out += kHex[(k.code >> s) & 0xF];
        if (run > 1) out += "*" + std::to_string(run);
        if (k.busy) out += "@" + std::to_string(k.after_ms);
        out += '\n';
        i += run;
    }
    return out;
}

// Runs of characters between white space: each holds at most one key token or one
// quoted text, so a script gives at most 10000 keys a run plus one a quoted character.
std::size_t word_runs(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!is_space(text[i]) && (i == 0 || is_space(text[i - 1]))) ++n;
    return n;
}

// Whether `token` stands in `text` starting on line `line` (1-based).
bool on_line(std::string_view text, const std::string& token, int line) {
    int at_line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (at_line == line && text.compare(i, token.size(), token) == 0) return true;
        if (text[i] == '\n') ++at_line;
    }
    return false;
}

void check_refusal(std::string_view text, const session::ScriptError& err) {
    FUZZ_CHECK(!err.what.empty(), "no reason given");
    // The line shown for it holds no control byte.
    for (const char c : session::script_refusal("fuzz", err).line)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control byte shown");
    if (err.line == 0) return;  // a limit: no token is at fault
    FUZZ_CHECK(!err.token.empty(), "no token named: " + err.what);
    FUZZ_CHECK(err.token.find('\n') == std::string::npos, "token across lines: " + err.token);
    FUZZ_CHECK(on_line(text, err.token, err.line),
               "token '" + err.token + "' not on line " + std::to_string(err.line));
}

void check_keys(std::string_view text, const std::vector<session::ScriptKey>& keys) {
    FUZZ_CHECK(keys.size() <= word_runs(text) * kMaxRepeat + text.size(),
               std::to_string(keys.size()) + " keys");
    for (const session::ScriptKey& k : keys) {
        FUZZ_CHECK(k.shift == 0 || k.shift == plat::kLeftShift, describe(k));
        FUZZ_CHECK(k.after_ms >= 0, describe(k));
        FUZZ_CHECK(k.busy || k.after_ms == 0, describe(k));
    }
    const std::string again = write_back(keys);
    const auto back = session::parse_keyscript(again);
    FUZZ_CHECK(back.ok(), "written back: line " + std::to_string(back.refusal().line) + " '" +
                              back.refusal().token + "': " + back.refusal().what);
    FUZZ_CHECK(back->size() == keys.size(),
               std::to_string(back->size()) + " keys back of " + std::to_string(keys.size()));
    for (std::size_t i = 0; i < keys.size(); ++i)
        FUZZ_CHECK(same((*back)[i], keys[i]), "key " + std::to_string(i) + ": " +
                                                  describe(keys[i]) + " came back as " +
                                                  describe((*back)[i]));
}

bool same_header(const session::RecordHeader& a, const session::RecordHeader& b) {
    return a.program == b.program && a.adapter == b.adapter && a.computer == b.computer &&
           a.level == b.level && a.seed == b.seed && a.version == b.version;
}

void check_record_lines(std::string_view text) {
    const auto lines = session::read_record_lines(text);
    if (!lines) {
        const session::ScriptError& err = lines.refusal();
        FUZZ_CHECK(!err.what.empty(), "a record line refused with no reason");
        FUZZ_CHECK(!err.token.empty() && on_line(text, err.token, err.line),
                   "record token '" + err.token + "' not on line " + std::to_string(err.line));
        return;
    }
    FUZZ_CHECK(
        lines->whole <= text.size() && (lines->cut_line == 0) == (lines->whole == text.size()),
        "the text a record plays");
    if (!lines->header) return;
    const auto back = session::read_record_lines(session::record_header_line(*lines->header));
    FUZZ_CHECK(back && back->header && same_header(*back->header, *lines->header),
               "the header written back does not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto keys = session::parse_keyscript(text);
    if (keys) {
        check_keys(text, *keys);
        // The count a script gives is the number of keys its reader hands out.
        const auto script = session::KeyScript::parse(std::string(text));
        FUZZ_CHECK(script && script->size() == keys->size(), "the count of the keys");
    } else {
        check_refusal(text, keys.refusal());
    }
    check_record_lines(text);
    return 0;
}
