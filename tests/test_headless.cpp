// The headless backend: the virtual clock and when the keys of a script are seen.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/backend.h"
#include "tests/headless_fixture.h"

namespace {

using headless_fixture::headless;

// The virtual clock, in milliseconds (to the hundredth of a second it shows).
long long now_ms(plat::Backend& b) {
    const plat::TimeOfDay t = b.time_of_day();
    return ((t.hour * 60LL + t.min) * 60 + t.sec) * 1000 + t.hund * 10;
}

}  // namespace

TEST(Headless, VirtualClockStartsAtMidnightAndAdvancesByWaits) {
    auto b = headless("");
    const plat::TimeOfDay t0 = b->time_of_day();
    EXPECT_EQ(t0.hour, 0);
    EXPECT_EQ(t0.min, 0);
    EXPECT_EQ(t0.sec, 0);
    EXPECT_EQ(t0.hund, 0);
    b->wait(3723450);  // 1 h 2 min 3.45 s
    const plat::TimeOfDay t = b->time_of_day();
    EXPECT_EQ(t.hour, 1);
    EXPECT_EQ(t.min, 2);
    EXPECT_EQ(t.sec, 3);
    EXPECT_EQ(t.hund, 45);
    b->wait(0);
    b->wait(-5);
    EXPECT_EQ(now_ms(*b), 3723450);
}

TEST(Headless, PlainKeyIsOnlyTakenByABlockingRead) {
    auto b = headless("S-Left Enter");
    EXPECT_FALSE(b->key_waiting());
    b->wait(599999);
    EXPECT_FALSE(b->key_waiting());
    plat::KeyRead k = b->read_key();
    EXPECT_EQ(k.code, 0x4B00);
    EXPECT_EQ(k.shift, 2);
    EXPECT_EQ(now_ms(*b), 599990);  // a plain key does not move the clock (599999 ms shown)
    k = b->read_key();
    EXPECT_EQ(k.code, 0x1C0D);
    EXPECT_EQ(k.shift, 0);
}

TEST(Headless, BusyKeyIsSeenFromTPlusMs) {
    auto b = headless("d !Esc@500 !Tab");
    b->wait(1000);
    EXPECT_EQ(b->read_key().code, 0x2064);  // T = 1000
    b->wait(499);
    EXPECT_FALSE(b->key_waiting());
    b->wait(1);
    EXPECT_TRUE(b->key_waiting());
    EXPECT_TRUE(b->key_waiting());          // the test does not take it
    EXPECT_EQ(b->read_key().code, 0x011B);  // taken at 1500: T = 1500
    EXPECT_TRUE(b->key_waiting());          // '!' without @: seen at once
    EXPECT_EQ(b->read_key().code, 0x0F09);
}

TEST(Headless, BlockingReadMovesTheClockOnToTPlusMs) {
    auto b = headless("!Esc@500 !d@300");
    b->wait(120);
    EXPECT_EQ(b->read_key().code, 0x011B);
    EXPECT_EQ(now_ms(*b), 500);
    b->wait(400);  // already past T + 300: the clock stays
    EXPECT_EQ(b->read_key().code, 0x2064);
    EXPECT_EQ(now_ms(*b), 900);
}

TEST(Headless, AfterTenVirtualMinutesTheNextKeyCountsAsPressed) {
    auto b = headless("Enter !Esc@700000 !Tab@800000");
    b->wait(599999);
    EXPECT_FALSE(b->key_waiting());
    b->wait(1);
    EXPECT_TRUE(b->key_waiting());          // plain Enter, seen at T + 600000
    EXPECT_EQ(b->read_key().code, 0x1C0D);  // T = 600000
    b->wait(599999);
    EXPECT_FALSE(b->key_waiting());
    b->wait(1);
    EXPECT_TRUE(b->key_waiting());          // 700000 asked for, 600000 is enough
    EXPECT_EQ(b->read_key().code, 0x011B);  // T = 1200000
    EXPECT_EQ(b->read_key().code, 0x0F09);  // a blocking read waits at most 600000
    EXPECT_EQ(now_ms(*b), 1800000);
}

TEST(Headless, EmptyScriptEndsTheRun) {
    auto b = headless("d");
    b->read_key();
    EXPECT_THROW(b->read_key(), plat::Quit);
    auto c = headless("");
    EXPECT_FALSE(c->key_waiting());
    c->wait(599999);
    EXPECT_FALSE(c->key_waiting());
    c->wait(1);
    EXPECT_THROW(c->key_waiting(), plat::Quit);  // rule 3 with nothing left to press
    EXPECT_THROW(c->read_key(), plat::Quit);
}

TEST(Headless, OpenBackendByName) {
    plat::BackendOptions opts;
    opts.name = "headless";
    EXPECT_NE(plat::open_backend(opts), nullptr);
    for (const char* name : {"vga", "", "Headless"}) {
        opts.name = name;
        EXPECT_THROW(plat::open_backend(opts), std::runtime_error) << name;
    }
}
