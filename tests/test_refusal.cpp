// Refusal lines: outside bytes shown safely and cut when long; a text screen's message
// as one line.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/refusal.h"

namespace {

TEST(RefusalShown, OutsideBytesCannotReachTheTerminalAsTheyAre) {
    const struct {
        std::string bytes;
        std::size_t max;
        std::string want;
    } cases[] = {
        {"plain/path.png", 200, "plain/path.png"},
        {"a\\b", 200, "a\\\\b"},                        // a backslash is doubled
        {"\x1b[2J", 200, "\\x1b[2J"},                   // a terminal's escape
        {std::string("a\0b", 3), 200, "a\\x00b"},       // a NUL no longer cuts it
        {"line\nbreak\r", 200, "line\\x0abreak\\x0d"},  // no second line
        {"\x7f", 200, "\\x7f"},
        {"Bild\xc3\xbc.png", 200, "Bild\xc3\xbc.png"},  // UTF-8 letters stay
        {"\xc3", 200, "\\xc3"},                         // a sequence cut short
        {"\xc0\xaf", 200, "\\xc0\\xaf"},                // an overlong form
        {"\xed\xa0\x80", 200, "\\xed\\xa0\\x80"},       // a surrogate
        {"\xc2\x9b", 200, "\\xc2\\x9b"},                // a C1 control
        {"\xe2\x80\xae"
         "txt",
         200, "\\xe2\\x80\\xaetxt"},               // a direction override
        {"\xe2\x80\xa8", 200, "\\xe2\\x80\\xa8"},  // a line separator
        {"\xef\xbb\xbf"
         "Esc",
         200, "\\xef\\xbb\\xbfEsc"},  // a byte order mark
        {std::string(50, 'x'), 40, std::string(40, 'x') + "..."},
        {std::string(40, 'x'), 40, std::string(40, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::shown(c.bytes, c.max), c.want) << c.want;
}

TEST(RefusalLine, AMessageOfSeveralLinesBecomesOne) {
    EXPECT_EQ(plat::one_line(" \n\n\n         There isn't  color.dat  file . "),
              "There isn't color.dat file .");
    EXPECT_EQ(plat::one_line("\n     Sorry...\n       CGA\n"), "Sorry... CGA");
    EXPECT_EQ(plat::one_line(""), "");
    EXPECT_EQ(plat::write_failure("the trace", "t\n.jsonl", ENOSPC).line,
              "cannot write the trace 't\\x0a.jsonl': No space left on device");
}

}  // namespace
