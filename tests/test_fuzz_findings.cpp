// Faults that came up while fuzzing the programs' input readers (tests/fuzz) and
// checking the targets' properties by hand, each kept here so that it stays fixed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/startup.h"
#include "platform/backend.h"
#include "session/record.h"
#include "session/trace.h"
#include "tests/support/rig.h"

namespace {

// The virtual clock, in milliseconds (to the hundredth of a second it shows).
long long now_ms(session::Console& b) {
    const plat::TimeOfDay t = b.time_of_day();
    return ((t.hour * 60LL + t.min) * 60 + t.sec) * 1000 + t.hund * 10;
}

}  // namespace

// A typed line is read into a double the way the C library reads it, then truncated.
// Doubles just below 1 are 2^-53 (1.1e-16) apart, so a literal within 2^-54 (5.6e-17)
// of 1 reads as 1.0 and gives 1; 1 - 1e-16 reads as 1 - 2^-53 and gives 0. Literals
// below 1 were all taken as 0, whatever their double.
TEST(FuzzFindings, NumberJustBelowOneReadsAsTheDoubleOne) {
    const struct {
        const char* text;
        int n;
    } cases[] = {
        {"0.99999999999999999", 1},  // 1 - 1e-17
        {"-0.99999999999999999", -1},
        {"0.999999999999999999999999999999", 1},
        {"9.9999999999999999e-1", 1},  // the same below 1, with an exponent
        {".99999999999999999x", 1},
        {"0.9999999999999999900099994]99000071e1", 1},  // the fuzzer's line
        {"0.9999999999999999", 0},                      // 1 - 1e-16: the double below 1
        {"0.99999999999999994", 0},                     // 1 - 6e-17: still nearer to 1 - 2^-53
        {"0.099999999999999999999", 0},                 // reads as 0.1
        {"0.5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(app::parse_number(c.text), c.n) << '"' << c.text << '"';
}

// A busy key may wait any number of milliseconds the script can write, up to the
// largest 64-bit one. Added to a T later than 0, that delay overflowed (a signed
// overflow; in practice a negative moment already past): the key was seen at once.
// It must never be seen before the ten minutes of patience are over.
TEST(FuzzFindings, BusyKeyWithTheLargestDelayWaitsForThePatience) {
    session::Console run(rig::headless("d !Esc@9223372036854775807"), *plat::find_adapter("vga"));
    session::Console* b = &run;
    b->wait(1000);
    EXPECT_EQ(b->read_key(), 0x2064);  // T = 1000
    EXPECT_FALSE(b->key_waiting());
    b->wait(599999);
    EXPECT_FALSE(b->key_waiting());
    b->wait(1);
    EXPECT_TRUE(b->key_waiting());  // T + 600000: counts as pressed
    EXPECT_EQ(b->read_key(), 0x011B);
    EXPECT_EQ(now_ms(*b), 601000);  // the read waits no longer than the patience
}

// The float 0x15AE43FD (7.0385307e-26) has 7.038531e-26 as its shortest decimal: a
// float reader gets it back, but that decimal lies just below the half-way point to the
// next float up, 0x15AE43FE, and its nearest double lies on the other side, so a reader
// that takes a double and rounds it to a float got 0x15AE43FE. Of all 2^32 floats only
// this one and its negative do so. The trace now gives it its 8-digit decimal (its exact
// value, 7.038530691851209e-26, rounded to 8 digits), which reads back both ways; the
// next float up keeps its own shortest decimal.
TEST(FuzzFindings, TraceNumberReadsBackAsADoubleToo) {
    const struct {
        std::uint32_t bits;
        const char* text;
    } cases[] = {
        {0x15AE43FD, "7.0385307e-26"},
        {0x95AE43FD, "-7.0385307e-26"},
        {0x15AE43FE, "7.0385313e-26"},
    };
    const std::string path =
        (std::filesystem::temp_directory_path() / ("findings_" + std::to_string(::getpid())))
            .string();
    {
        session::Trace t;
        ASSERT_TRUE(t.open(path));
        for (const auto& c : cases)
            t.write({{"v", session::Trace::number(std::bit_cast<float>(c.bits))}});
    }
    std::ifstream in(path);
    std::string line;
    for (const auto& c : cases) {
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, std::string("{\"v\":") + c.text + "}");
        const double d = nlohmann::json::parse(line)["v"].get<double>();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(d)), c.bits) << line;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(c.text, nullptr)), c.bits) << c.text;
    }
    std::filesystem::remove(path);
}

// A record header without a version (and one whose adapter runs into the next line's
// text, "adapter=vEnter"): written back, the field left out is not written as an empty
// NAME= that the reader refuses.
TEST(FuzzFindings, RecordHeaderWithoutAFieldWritesBack) {
    const auto lines =
        session::read_record_lines("#record v1 program=qorin3 adapter=vEnter\nUp*1 ga ");
    ASSERT_TRUE(lines && lines->header);
    EXPECT_EQ(lines->header->version, "");
    const std::string again = session::record_header_line(*lines->header);
    EXPECT_EQ(again, "#record v1 program=qorin3 adapter=vEnter computer=none level=3 seed=0");
    const auto back = session::read_record_lines(again);
    ASSERT_TRUE(back && back->header) << back.refusal().what;
    EXPECT_EQ(back->header->adapter, "vEnter");
}
