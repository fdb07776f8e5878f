// Nothing typed makes a program crash: each of the three programs, run headless on
// long scripts of random keys (command keys, movement keys with and without Shift,
// keys pressed while the balls roll, and codes no key table knows), ends with
// status 0 when its script runs out.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// One random token of the key-script language.
std::string random_key(std::mt19937& rng) {
    static const char* const named[] = {
        "Esc", "Enter", "Tab",  "Space", "Backspace", "Left", "Right", "Up",  "Down", "Home",
        "End", "PgUp",  "PgDn", "Ins",   "Del",       "KP0",  "KP4",   "KP6", "KP8",  "KP2",
        "F1",  "F10",   "d",    "D",     "s",         "S",    "f",     "F",   "g",    "G",
        "r",   "R",     "i",    "j",     "k",         "l",    "4",     "*",   "x"};
    const int pick = static_cast<int>(rng() % 100);
    std::string key;
    if (pick < 85) {
        key = named[rng() % (sizeof named / sizeof named[0])];
    } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(rng() & 0xFFFF));
        key = hex;
    }
    if (rng() % 4 == 0) key = "S-" + key;
    if (rng() % 5 == 0) key = "!" + key + "@" + std::to_string(rng() % 300);
    return key;
}

// A script that answers the handicap prompts (when there are any) and then types
// `n` random keys. Esc is left out of the random part most of the time, so that a
// run goes on long enough to shoot, reset and change controls many times.
std::string random_script(std::mt19937& rng, int n, bool handicaps) {
    std::ostringstream s;
    if (handicaps)
        s << "\"" << 100 + rng() % 400 << "\" Enter \"" << 100 + rng() % 400 << "\" Enter\n";
    for (int k = 0; k < n; ++k) {
        std::string key = random_key(rng);
        if (key.find("Esc") != std::string::npos && rng() % 20 != 0) key = "Tab";
        s << key << (k % 16 == 15 ? "\n" : " ");
    }
    return s.str();
}

int run(const std::string& prog, const std::string& script, const std::string& adapter) {
    const std::string base = ::testing::TempDir() + "random_" + prog;
    {
        std::ofstream k(base + ".keys");
        k << script;
    }
    const std::string cmd = std::string(BILLIARD_BIN_DIR) + "/" + prog + " --headless --keys " +
                            base + ".keys --adapter " + adapter + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    std::remove((base + ".keys").c_str());
    return status;
}

struct Case {
    const char* prog;
    bool handicaps;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.prog;
}

class RandomKeys : public ::testing::TestWithParam<Case> {};

TEST_P(RandomKeys, EveryRunEndsWithStatusZero) {
    const Case c = GetParam();
    std::mt19937 rng(12345);
    const char* adapters[] = {"vga", "ega", "ega64", "egamono", "herc"};
    for (int run_no = 0; run_no < 10; ++run_no) {
        const std::string script = random_script(rng, 400, c.handicaps);
        const std::string adapter = adapters[run_no % 5];
        ASSERT_EQ(run(c.prog, script, adapter), 0)
            << c.prog << " on " << adapter << " with the keys:\n"
            << script;
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, RandomKeys,
                         ::testing::Values(Case{"qorin3", true}, Case{"dorva", true},
                                           Case{"vuzuvivi", false}),
                         [](const auto& info) { return std::string(info.param.prog); });

}  // namespace
