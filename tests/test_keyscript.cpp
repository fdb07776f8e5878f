// Key codes of typed characters, and the key script reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "session/keyscript.h"

using session::ScriptKey;

// Checks two conversions: a typed character into its 16-bit key code, and a script text into a
// list of keys or a refusal. The script cases that must succeed run through expect_keys, which
// parses with parse_ok and compares the result field by field with keys built by k and typed. The
// cases that must be refused call parse_keyscript themselves, because parse_ok turns a refusal
// into a test failure. The tests share no state and can run in any order.
TEST(KeyScriptAsciiKey, MainBlockOfAUsKeyboard) {
    const struct {
        char c;
        std::uint16_t code;
    } cases[] = {
        {'d', 0x2064}, {'D', 0x2044},  {'4', 0x0534}, {'*', 0x092A},  {'!', 0x0221}, {' ', 0x3920},
        {'a', 0x1E61}, {'.', 0x342E},  {'/', 0x352F}, {'-', 0x0C2D},  {'=', 0x0D3D}, {'[', 0x1A5B},
        {';', 0x273B}, {'\'', 0x2827}, {'`', 0x2960}, {'\\', 0x2B5C}, {',', 0x332C}, {'0', 0x0B30},
        {'1', 0x0231}, {'s', 0x1F73},  {'S', 0x1F53}, {'f', 0x2166},  {'F', 0x2146}, {'r', 0x1372},
        {'g', 0x2267}, {'j', 0x246A},  {'L', 0x264C}, {'i', 0x1769},  {'K', 0x254B}, {'q', 0x1071},
        {'z', 0x2C7A}, {'m', 0x326D},  {'p', 0x1970}, {']', 0x1B5D},  {'~', 0x297E}, {'@', 0x0340},
        {'#', 0x0423}, {'"', 0x2822},  {'?', 0x353F}, {'_', 0x0C5F},  {'+', 0x0D2B}, {'|', 0x2B7C},
        {')', 0x0B29}, {'<', 0x333C},  {':', 0x273A}, {'}', 0x1B7D},
    };
    // The high byte belongs to the key and the low byte is the character, so d and D share 0x20
    // and differ only in 0x64 and 0x44.
    for (const auto& c : cases) EXPECT_EQ(plat::ascii_key(c.c), c.code) << c.c;
    // Control characters give 0 even where a key of that meaning exists: Tab and Enter are
    // reachable in a script by name, not through ascii_key. The last two values are negative where
    // char is signed, so the function must cope with arguments below zero.
    for (char c : {'\0', '\t', '\n', '\r', '\x1b', '\x7f', '\x80', '\xff'})
        EXPECT_EQ(plat::ascii_key(c), 0) << int(c);
}

namespace {

// The defaults describe a plain key press, so a case spells out only what its marks change. The
// computer flag is not set here and keeps its default; typed sets it.
ScriptKey k(std::uint16_t code, std::uint8_t shift = 0, bool busy = false, std::int64_t ms = 0) {
    return {code, shift, busy, ms};
}

// The same key, typed by the computer or the hint.
ScriptKey typed(ScriptKey key) {
    key.computer = true;
    return key;
}

std::vector<ScriptKey> parse_ok(const std::string& text) {
    // On success this holds the keys, otherwise a refusal with the line, the token and the reason.
    auto keys = session::parse_keyscript(text);
    if (!keys) {
        const session::ScriptError& err = keys.refusal();
        // ADD_FAILURE records the failure and lets the function go on to return a value; an ASSERT
        // macro would not compile here, since it returns nothing.
        ADD_FAILURE() << text << ": line " << err.line << " '" << err.token << "': " << err.what;
        return {};
    }
    // The expression is not a plain local name, so without the move the vector would be copied.
    return std::move(*keys);
}

void expect_keys(const std::string& text, const std::vector<ScriptKey>& want) {
    const auto got = parse_ok(text);
    // The loop below indexes got by the size of want, so a shorter result must stop here. The
    // assertion leaves only this helper, and the caller goes on with its next case.
    ASSERT_EQ(got.size(), want.size()) << text;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].code, want[i].code) << text << " #" << i;
        EXPECT_EQ(got[i].shift, want[i].shift) << text << " #" << i;
        EXPECT_EQ(got[i].busy, want[i].busy) << text << " #" << i;
        EXPECT_EQ(got[i].after_ms, want[i].after_ms) << text << " #" << i;
        EXPECT_EQ(got[i].computer, want[i].computer) << text << " #" << i;
    }
}

}  // namespace

// A keypad name shares the high byte with its navigation key and adds the digit as the low byte:
// Left is 0x4B00, KP4 is 0x4B34. F1 to F10 run on from 0x3B00 to 0x4400, but F11 jumps to 0x8500,
// so the codes cannot all be counted up from F1.
TEST(KeyScript, EveryKeyName) {
    const struct {
        const char* name;
        std::uint16_t code;
    } names[] = {
        {"Esc", 0x011B},       {"Enter", 0x1C0D}, {"Tab", 0x0F09},   {"Space", 0x3920},
        {"Backspace", 0x0E08}, {"Left", 0x4B00},  {"Right", 0x4D00}, {"Up", 0x4800},
        {"Down", 0x5000},      {"Home", 0x4700},  {"End", 0x4F00},   {"PgUp", 0x4900},
        {"PgDn", 0x5100},      {"Ins", 0x5200},   {"Del", 0x5300},   {"KP0", 0x5230},
        {"KP1", 0x4F31},       {"KP2", 0x5032},   {"KP3", 0x5133},   {"KP4", 0x4B34},
        {"KP5", 0x4C35},       {"KP6", 0x4D36},   {"KP7", 0x4737},   {"KP8", 0x4838},
        {"KP9", 0x4939},       {"F1", 0x3B00},    {"F2", 0x3C00},    {"F3", 0x3D00},
        {"F4", 0x3E00},        {"F5", 0x3F00},    {"F6", 0x4000},    {"F7", 0x4100},
        {"F8", 0x4200},        {"F9", 0x4300},    {"F10", 0x4400},   {"F11", 0x8500},
        {"F12", 0x8600},
    };
    // Each name alone must give exactly one key, with no shift, busy mark, delay or computer flag.
    for (const auto& n : names) expect_keys(n.name, {k(n.code)});
}

// The marks have a fixed order: ~, then !, then S-, the key itself, *N and last @MS. So
// !S-Left*2@7 gives two Left keys, each with shift 2, busy and 7 ms. A mark character with no key
// after it is itself the key: **2 is the star twice, S-- is Shift with minus, and !@@5 is the key
// @ with a delay of 5.
TEST(KeyScript, KeyForms) {
    const struct {
        const char* text;
        std::vector<ScriptKey> keys;
    } cases[] = {
        {"", {}},
        {"  \n\t\r\n ", {}},
        {"0x2064 0x1c0d 0xABCD", {k(0x2064), k(0x1C0D), k(0xABCD)}},
        {"d D 4 * S - @ ! ~",
         {k(0x2064), k(0x2044), k(0x0534), k(0x092A), k(0x1F53), k(0x0C2D), k(0x0340), k(0x0221),
          k(0x297E)}},
        {"S-Left S-d S-5 S-- S-S S-!",
         {k(0x4B00, 2), k(0x2064, 2), k(0x0635, 2), k(0x0C2D, 2), k(0x1F53, 2), k(0x0221, 2)}},
        {"Right*3", {k(0x4D00), k(0x4D00), k(0x4D00)}},
        {"**2 d*1 0x2064*2", {k(0x092A), k(0x092A), k(0x2064), k(0x2064), k(0x2064)}},
        {"!Esc !Esc@500 !S-Left*2@7 !! !* !S",
         {k(0x011B, 0, true), k(0x011B, 0, true, 500), k(0x4B00, 2, true, 7), k(0x4B00, 2, true, 7),
          k(0x0221, 0, true), k(0x092A, 0, true), k(0x1F53, 0, true)}},
        {"!@@5 !d@0", {k(0x0340, 0, true, 5), k(0x2064, 0, true, 0)}},
        {"\"12 a\"", {k(0x0231), k(0x0332), k(0x3920), k(0x1E61)}},
        {"\"A#\\\"\\\\\"", {k(0x1E41), k(0x0423), k(0x2822), k(0x2B5C)}},
        {"\"\" Tab", {k(0x0F09)}},
        {"Enter # a comment \"with quotes\nTab#tight\n# whole line\nEsc",
         {k(0x1C0D), k(0x0F09), k(0x011B)}},
        {"\"x\"#after a quote", {k(0x2D78)}},
        // With Shift the function keys the PC keyboard knows read as their Shift codes.
        {"S-F1 S-F2 S-F3 S-F4 S-F10 !S-F3@40",
         {k(0x5400, 2), k(0x5500, 2), k(0x5600, 2), k(0x5700, 2), k(0x5D00, 2),
          k(0x5600, 2, true, 40)}},
        {"S-F11 S-F12 F3 F4", {k(0x8500, 2), k(0x8600, 2), k(0x3D00), k(0x3E00)}},
        // Typed by the computer or the hint: ~ before the other marks.
        {"~Left*2 ~S-Up ~f ~0x2064 ~Tab ~~ ~! ~!Esc@5 ~S-- ~* ~**2",
         {typed(k(0x4B00)), typed(k(0x4B00)), typed(k(0x4800, 2)), typed(k(0x2166)),
          typed(k(0x2064)), typed(k(0x0F09)), typed(k(0x297E)), typed(k(0x0221)),
          typed(k(0x011B, 0, true, 5)), typed(k(0x0C2D, 2)), typed(k(0x092A)), typed(k(0x092A)),
          typed(k(0x092A))}},
    };
    // S-5 expects 0x0635, so S- sets the shift field and leaves the character a 5.
    for (const auto& c : cases) expect_keys(c.text, c.keys);
}

TEST(KeyScript, ErrorsNameTheirLineAndToken) {
    const struct {
        const char* text;
        int line;
        const char* token;
    } cases[] = {
        {"Foo", 1, "Foo"},         // unknown name
        {"Enter\nesc", 2, "esc"},  // names are case-sensitive
        {"F13", 1, "F13"},
        {"F0", 1, "F0"},
        {"KP10", 1, "KP10"},
        {"Tab\n\n  Enter Enterr", 3, "Enterr"},
        {"44", 1, "44"},        // two keys in one token
        {"0x123", 1, "0x123"},  // hex: exactly four digits
        {"0x12345", 1, "0x12345"},
        {"0x12g4", 1, "0x12g4"},
        {"0x", 1, "0x"},
        {"Left*0", 1, "Left*0"},  // N >= 1
        {"Left*", 1, "Left*"},
        {"Left*x", 1, "Left*x"},
        {"Left*10001", 1, "Left*10001"},
        {"Esc@500", 1, "Esc@500"},  // @MS only after !
        {"@5", 1, "@5"},
        {"!Esc@", 1, "!Esc@"},
        {"!Esc@99999999999999999999", 1, "!Esc@99999999999999999999"},
        {"!Esc@5*2", 1, "!Esc@5*2"},  // *N comes before @MS
        {"!@5", 1, "!@5"},            // the key @ and a stray 5
        {"!*3", 1, "!*3"},
        {"S-", 1, "S-"},  // a prefix with no key
        {"!S-", 1, "!S-"},
        {"~S-", 1, "~S-"},
        {"~\"ab\"", 1, "~\"ab\""},  // quoted text takes no marks, ~ neither
        {"!~Tab", 1, "!~Tab"},      // ~ comes first
        {"~Foo", 1, "~Foo"},
        {"Enter\n\"abc", 2, "\"abc"},  // unterminated quote
        {"\"abc\nTab\"", 1, "\"abc"},
        {"\"a\\n\"", 1, "\"a\\n\""},  // bad escape
        {"\"a\tb\"", 1, "\"a\tb"},    // non-printable in quotes
        {"\"ab\"*2", 1, "\"ab\"*2"},  // quoted text takes no marks
        {"!\"ab\"", 1, "!\"ab\""},
        {"S-\"", 1, "S-\""},
        {"\x01", 1, "\x01"},
        {"Tab \xe9", 1, "\xe9"},
    };
    for (const auto& c : cases) {
        const auto r = session::parse_keyscript(c.text);
        // The refusal is read next, so a script that was wrongly accepted must end the test here.
        ASSERT_FALSE(r) << c.text;
        const session::ScriptError& err = r.refusal();
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_EQ(err.token, c.token) << c.text;
        EXPECT_FALSE(err.what.empty()) << c.text;
    }
}

// These four reasons are fixed word for word, so rewording one in the parser means changing it
// here too. For the other refusals it is enough that the reason is not empty.
TEST(KeyScript, ErrorReasons) {
    const struct {
        const char* text;
        const char* what;
    } cases[] = {
        {"Foo", "unknown key name"},
        {"\"abc", "unterminated quote"},
        {"\"\\x\"", "bad escape"},
        {"Esc@5", "@MS only after !"},
    };
    for (const auto& c : cases) {
        const auto r = session::parse_keyscript(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.refusal().what, c.what) << c.text;
    }
}
