// The headless run: the headless machine's virtual clock, and when the keys of its key
// script (session/script_source.h) are seen by the console's key reads and key-waiting
// test as the game's waits move the clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "tests/support/rig.h"

namespace {

// A headless run's console typing `script`.
struct Scripted {
    explicit Scripted(const std::string& script)
        : io(rig::headless(script), *plat::find_adapter("vga")) {}
    session::Console io;
};

// The virtual clock, in milliseconds (to the hundredth of a second it shows).
template <typename Machine>
long long now_ms(Machine& b) {
    const plat::TimeOfDay t = b.time_of_day();
    return ((t.hour * 60LL + t.min) * 60 + t.sec) * 1000 + t.hund * 10;
}

}  // namespace

TEST(Headless, VirtualClockStartsAtMidnightAndAdvancesByWaits) {
    plat::BackendOptions opts;
    opts.name = "headless";
    auto b = plat::open_backend(opts).value();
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
    Scripted b_run("S-Left Enter");
    session::Console* b = &b_run.io;
    EXPECT_FALSE(b->key_waiting());
    b->wait(599999);
    EXPECT_FALSE(b->key_waiting());
    EXPECT_EQ(b->read_key(), 0x4B00);
    EXPECT_EQ(b->key_shift(), 2);
    EXPECT_EQ(now_ms(*b), 599990);  // a plain key does not move the clock (599999 ms shown)
    EXPECT_EQ(b->read_key(), 0x1C0D);
    EXPECT_EQ(b->key_shift(), 0);
}

TEST(Headless, BusyKeyIsSeenFromTPlusMs) {
    Scripted b_run("d !Esc@500 !Tab");
    session::Console* b = &b_run.io;
    b->wait(1000);
    EXPECT_EQ(b->read_key(), 0x2064);  // T = 1000
    b->wait(499);
    EXPECT_FALSE(b->key_waiting());
    b->wait(1);
    EXPECT_TRUE(b->key_waiting());
    EXPECT_TRUE(b->key_waiting());     // the test does not take it
    EXPECT_EQ(b->read_key(), 0x011B);  // taken at 1500: T = 1500
    EXPECT_TRUE(b->key_waiting());     // '!' without @: seen at once
    EXPECT_EQ(b->read_key(), 0x0F09);
}

TEST(Headless, BlockingReadMovesTheClockOnToTPlusMs) {
    Scripted b_run("!Esc@500 !d@300");
    session::Console* b = &b_run.io;
    b->wait(120);
    EXPECT_EQ(b->read_key(), 0x011B);
    EXPECT_EQ(now_ms(*b), 500);
    b->wait(400);  // already past T + 300: the clock stays
    EXPECT_EQ(b->read_key(), 0x2064);
    EXPECT_EQ(now_ms(*b), 900);
}

TEST(Headless, AfterTenVirtualMinutesTheNextKeyCountsAsPressed) {
    Scripted b_run("Enter !Esc@700000 !Tab@800000");
    session::Console* b = &b_run.io;
    b->wait(599999);
    EXPECT_FALSE(b->key_waiting());
    b->wait(1);
    EXPECT_TRUE(b->key_waiting());     // plain Enter, seen at T + 600000
    EXPECT_EQ(b->read_key(), 0x1C0D);  // T = 600000
    b->wait(599999);
    EXPECT_FALSE(b->key_waiting());
    b->wait(1);
    EXPECT_TRUE(b->key_waiting());     // 700000 asked for, 600000 is enough
    EXPECT_EQ(b->read_key(), 0x011B);  // T = 1200000
    EXPECT_EQ(b->read_key(), 0x0F09);  // a blocking read waits at most 600000
    EXPECT_EQ(now_ms(*b), 1800000);
}

// The keys a computer turn or a hint typed (~) are taken by that turn, up to its shot,
// and leave T where the person's last key set it.
TEST(Headless, TheComputersKeysAreTakenByItsTurnUpToTheShot) {
    Scripted b_run("d ~Left*2 ~S-Up ~Tab ~Right ~Tab !Esc@500 ~f Enter");
    session::Console* b = &b_run.io;
    std::vector<plat::KeyRead> keys;
    EXPECT_FALSE(b->recorded_own_keys(&keys));  // the next key is the person's
    b->wait(1000);
    EXPECT_EQ(b->read_key(), 0x2064);  // T = 1000
    ASSERT_TRUE(b->recorded_own_keys(&keys));
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[1].code, 0x4B00);
    EXPECT_EQ(keys[2].code, 0x4800);
    EXPECT_EQ(keys[2].shift, 2);
    EXPECT_EQ(keys[3].code, 0x0F09);
    keys.clear();
    ASSERT_TRUE(b->recorded_own_keys(&keys));  // the next turn's
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].code, 0x4D00);
    b->wait(499);
    EXPECT_FALSE(b->key_waiting());  // 500 after the person's d, not after the computer's keys
    b->wait(1);
    EXPECT_TRUE(b->key_waiting());
    EXPECT_EQ(b->read_key(), 0x011B);
    keys.clear();
    ASSERT_TRUE(b->recorded_own_keys(&keys));  // a hint's: up to the person's next key
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code, 0x2166);
    EXPECT_FALSE(b->recorded_own_keys(&keys));
    EXPECT_EQ(b->read_key(), 0x1C0D);
    EXPECT_FALSE(b->recorded_own_keys(&keys));
}

TEST(Headless, EmptyScriptEndsTheRun) {
    Scripted b_run("d");
    session::Console* b = &b_run.io;
    b->read_key();
    EXPECT_THROW(b->read_key(), plat::Quit);
    Scripted c_run("");
    session::Console* c = &c_run.io;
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
    const auto opened = plat::open_backend(opts);
    ASSERT_TRUE(opened);
    EXPECT_NE(*opened, nullptr);
    // The names are exact: no other case, no space, no other word for the window.
    for (const char* name : {"vga", "", "Headless", "Window", "SDL", "sdl2", "window ", "canvas"}) {
        opts.name = name;
        const auto refused = plat::open_backend(opts);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.refusal().status, 1) << name;
        EXPECT_EQ(refused.refusal().line, "unknown backend '" + std::string(name) + "'") << name;
    }
}

// "window" is the window's name and "sdl" its name of old, which scripts may still
// give: both open the one window backend. Here with a display that is not there, where
// the window refuses in one line (status 1) that names no backend.
TEST(BackendName, WindowAndSdlAreOneBackend) {
    // The environment of a desktop whose display is not there, put back at the end.
    struct SetEnv {
        std::string name;
        std::optional<std::string> old;
        SetEnv(const char* n, const char* value) : name(n) {
            if (const char* v = std::getenv(n)) old = v;
            if (value != nullptr)
                ::setenv(n, value, 1);
            else
                ::unsetenv(n);
        }
        ~SetEnv() {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    };
    const SetEnv display("DISPLAY", ":4242"), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    const std::string expected = "no display to open the window on; --headless runs without one";
    for (const char* name : {"window", "sdl"}) {
        plat::BackendOptions opts;
        opts.name = name;
        opts.title = "qorin3";
        const auto refused = plat::open_backend(opts);
        ASSERT_FALSE(refused) << name;
        EXPECT_EQ(refused.refusal().status, 1) << name;
        EXPECT_EQ(refused.refusal().line, expected) << name;
    }
    EXPECT_EQ(plat::BackendOptions{}.name, "window");  // the default is the window
}

TEST(Headless, F12TakesAScreenshotAndNeverReachesTheProgram) {
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("f12_" + std::to_string(::getpid()));
    fs::create_directories(home / "Pictures");
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("PATH", "/nonexistent", 1);  // no xdg-user-dir: ~/Pictures
    const auto pictures = [&] {
        return std::distance(fs::directory_iterator(home / "Pictures"), fs::directory_iterator{});
    };
    {
        Scripted b_run("F12 d !F12@100 !Tab@150 F12");
        session::Console* b = &b_run.io;
        b->wait(50);
        EXPECT_EQ(b->read_key(), 0x2064);  // the F12 before it was taken on the way
        EXPECT_EQ(pictures(), 1);
        b->wait(99);
        EXPECT_FALSE(b->key_waiting());
        b->wait(1);
        EXPECT_FALSE(b->key_waiting());  // the busy F12 came due: a picture, not a key
        EXPECT_EQ(pictures(), 2);
        b->wait(50);  // T has stayed where d was taken
        EXPECT_TRUE(b->key_waiting());
        EXPECT_EQ(b->read_key(), 0x0F09);
        EXPECT_THROW(b->read_key(), plat::Quit);  // the last F12, then nothing
        EXPECT_EQ(pictures(), 3);
    }
    ::setenv("HOME", old_home.c_str(), 1);
    ::setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(home);
}
