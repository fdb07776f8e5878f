// Key scripts: the keys a headless run types, with their timing marks.
//
// A script is plain text. `#` starts a comment to the end of the line (not inside
// quotes); tokens are separated by white space; every token is one key, or one quoted
// text:
//   "text"   each character typed in turn with shift state 0 (printable ASCII only;
//            \" and \\ inside); a quoted text takes no marks and ends on its line.
//   ['~'] ['!'] ['S-'] KEY ['*'N] ['@'MS]
//     KEY    a name (case-sensitive): Esc Enter Tab Space Backspace Left Right Up Down
//            Home End PgUp PgDn Ins Del, KP0..KP9 (keypad digits with Num Lock on),
//            F1..F12 (with S-, F1..F10 read as their Shift codes 0x5400..0x5D00); or 0x and exactly
//            four hex digits, that code; or one printable character other than space, " and #, its
//            main-block key on a US keyboard (with Shift where the character needs it, but shift
//            state 0).
//     S-     a Shift key is held when the key is read (shift state bit 1, else 0).
//     *N     the key N times (1 <= N <= 10000), each with the same marks.
//     !      pressed while the program is busy; @MS (MS >= 0 milliseconds) only after !.
//     ~      typed by the computer player or the hint, not by a person: a computer turn
//            or a hint that finds such keys next in the script types them rather than
//            searching; anywhere else it is the key itself.
// A token of one character is always that character's key: `!`, `*`, `@`, `S` and `-`
// alone are keys (and `~`). Otherwise a prefix counts whenever something follows it, and the rest
// must be exactly KEY and its suffixes; there is no second reading. So `!!` is a busy
// `!`, `~~` the computer's `~`, `**3` is `*` three times, `S--` is `-` with Shift, `S-` and `!S-`
// are errors (a prefix with no key), `!@5` is an error (the key `@` followed by a stray `5`), and
// `!*3` is an error (a busy `*` followed by `3`): type `!` three times as "!!!" or
// 0x0221*3. A letter run that is not a name is an error unless it is one letter (`Foo`,
// `F13`, `esc`). Errors: unterminated quotes, bad escapes, non-printable characters in
// quotes, marks on quoted text, N out of range, @MS without !, unknown names, malformed
// hex codes, stray characters after a key.
//
// A UTF-8 byte order mark at the very start is passed over. A script is at most 64 MiB
// long and gives at most 100 million keys in all, repeats counted. A run reads its keys
// from the script's text as it takes them: a repeat is one token and its count, never
// written out key by key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/refusal.h"

namespace session {

constexpr std::size_t kMaxScriptBytes = std::size_t{64} << 20;
constexpr std::uint64_t kMaxScriptKeys = 100000000;
constexpr int kMaxRepeat = 10000;  // the largest N of KEY*N
// Passed over at the start of a script.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct ScriptKey {
    std::uint16_t code = 0;
    std::uint8_t shift = 0;     // shift byte while the key is read (bit 1 with S-)
    bool busy = false;          // '!': pressed while the program is busy
    std::int64_t after_ms = 0;  // '@MS': seen from MS after the previous key was taken
    bool computer = false;      // '~': typed by the computer player or the hint
};

struct ScriptError {
    int line = 0;  // 1-based line of the offending token; 0 for a limit the script is past
    std::string token;
    std::string what;
};

// The keys of a run: the text of a key script found sound, read a key at a time, or a
// list of keys a program made.
class KeyScript {
  public:
    KeyScript() = default;
    KeyScript(std::vector<ScriptKey> keys);  // NOLINT: a list of keys is a script

    // The script of this text; refused where a token is bad or the script is past a
    // limit.
    static plat::Result<KeyScript, ScriptError> parse(std::string text);
    // Keys in all, repeats counted.
    std::uint64_t size() const { return size_; }

    // The keys one at a time, in order.
    class Reader {
      public:
        bool done() const { return left_ == 0; }
        const ScriptKey& peek() const { return key_; }  // only when not done
        void pop();

      private:
        friend class KeyScript;
        void next_token();
        std::shared_ptr<const std::string> text_;
        std::shared_ptr<const std::vector<ScriptKey>> list_;
        std::size_t at_ = 0;  // in the text: where the next token starts; in a list: the next key
        std::size_t quote_ = 0;  // inside a quoted text: the next character; 0 when not in one
        ScriptKey key_;
        std::uint32_t left_ = 0;  // how many more times key_ is read
    };
    Reader reader() const;

  private:
    std::shared_ptr<const std::string> text_;
    std::shared_ptr<const std::vector<ScriptKey>> list_;
    std::uint64_t size_ = 0;
};

// The refusal of a script named `name` (its path, or "stdin"), status 2: NAME:LINE: bad
// key 'TOKEN': WHAT, with the token shown safely and cut when long.
plat::Refusal script_refusal(std::string_view name, const ScriptError& err);

// The script name of a key code (Esc, F3, KP5, ...); empty for a code without one.
std::string_view key_name(std::uint16_t code);

// Every key of a short script in a list (tests and tools; a run reads a KeyScript).
plat::Result<std::vector<ScriptKey>, ScriptError> parse_keyscript(std::string_view text);

}  // namespace session
