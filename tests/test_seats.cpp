// Seats and their key sources (session/seat.h, session/input.h): the seat at turn's
// typed keys before the local keyboard, each source's keys in order, the key-waiting
// test asked of the same seat, the rule for the local keyboard while a seat's keys are
// typed, and the computer's turn typing exactly the keys it chose.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/computer.h"
#include "app/match_book.h"
#include "app/shot_book.h"
#include "app/startup.h"
#include "app/turnloop.h"
#include "platform/keys.h"
#include "programs/qorin3/qorin3.h"
#include "screen/display.h"
#include "session/input.h"
#include "session/run.h"
#include "tests/support/rig.h"

namespace {

using plat::KeyRead;

struct Table {
    explicit Table(const std::string& script, bool practice = false)
        : io(rig::headless(script), *plat::find_adapter("vga")), g(io, prog(practice), rules) {}
    static const core::Program& prog(bool practice) {
        static core::Program two, one;
        one.practice = true;
        return practice ? one : two;
    }
    session::Console io;
    core::Rules rules;
    session::Run g;
};

// What the seat at turn gave: a key and its shift byte.
struct Got {
    std::uint16_t code;
    int shift;
    bool operator==(const Got&) const = default;
};

void PrintTo(const Got& k, std::ostream* os) {
    *os << std::hex << k.code << "/" << k.shift;
}

std::vector<Got> read_n(session::Run& g, int n) {
    std::vector<Got> out;
    for (int i = 0; i < n; ++i) {
        const std::uint16_t code = session::read_key(g);
        out.push_back({code, g.io.key_shift()});
    }
    return out;
}

struct SourceCase {
    const char* name;
    const char* script;                   // the local keyboard's keys
    int order;                            // the player at turn
    bool practice;                        // the practice table: one seat
    std::vector<KeyRead> typed0, typed1;  // typed for seat 0 and seat 1
    std::vector<Got> want;                // what the seat at turn gives, in order
    int want_hund;                        // the clock after them, in hundredths
};

void PrintTo(const SourceCase& c, std::ostream* os) {
    *os << c.name;
}

class SeatKeys : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SeatKeys, TheSeatAtTurnGivesItsSourcesKeysInOrder) {
    const SourceCase& c = GetParam();
    Table t(c.script, c.practice);
    t.g.m.order = static_cast<core::i16>(c.order);
    if (!c.typed0.empty()) t.g.seats[0].typed.type(c.typed0, 50);
    if (!c.typed1.empty()) t.g.seats[1].typed.type(c.typed1, 50);
    EXPECT_EQ(read_n(t.g, static_cast<int>(c.want.size())), c.want);
    EXPECT_EQ(t.io.time_of_day().hund, c.want_hund);
    EXPECT_THROW(session::read_key(t.g), plat::Quit) << "nothing more from any source";
}

const KeyRead kRight{0x4D00, 0}, kSLeft{0x4B00, 2}, kTab{0x0F09, 0};

INSTANTIATE_TEST_SUITE_P(
    Sources, SeatKeys,
    ::testing::Values(
        SourceCase{"TheLocalKeyboardAlone",
                   "d S-Left Enter",
                   0,
                   false,
                   {},
                   {},
                   {{0x2064, 0}, {0x4B00, 2}, {0x1C0D, 0}},
                   0},
        SourceCase{"TypedKeysFirstFiftyMillisecondsApart",
                   "d",
                   0,
                   false,
                   {kRight, kSLeft, kTab},
                   {},
                   {{0x4D00, 0}, {0x4B00, 2}, {0x0F09, 0}, {0x2064, 0}},
                   15},
        SourceCase{"TheSecondSeatsTypedKeys",
                   "d",
                   1,
                   false,
                   {},
                   {kRight, kTab},
                   {{0x4D00, 0}, {0x0F09, 0}, {0x2064, 0}},
                   10},
        SourceCase{
            "TheOtherSeatsTypedKeysWait", "d", 0, false, {}, {kRight, kTab}, {{0x2064, 0}}, 0},
        SourceCase{"ThePracticeTableHasOneSeat",
                   "d",
                   1,
                   true,
                   {kRight},
                   {kTab},
                   {{0x4D00, 0}, {0x2064, 0}},
                   5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeatKeys, TheKeyWaitingTestAsksTheSameSeat) {
    Table t("!Esc@0 d");
    t.g.seats[0].typed.type({kRight}, 50);
    t.g.m.order = 1;  // the other seat types nothing: the script's busy key is seen
    EXPECT_TRUE(session::key_waiting(t.g));
    t.g.m.order = 0;  // the seat typing: no key while its turn goes on
    EXPECT_FALSE(session::key_waiting(t.g));
    EXPECT_EQ(session::read_key(t.g), 0x4D00);
    EXPECT_FALSE(session::key_waiting(t.g)) << "its shot rolls";
    session::end_typing(t.g);  // the roll is over
    EXPECT_TRUE(session::key_waiting(t.g));
    EXPECT_EQ(session::read_key(t.g), plat::key::Esc);
    EXPECT_EQ(session::read_key(t.g), 0x2064);
}

TEST(SeatKeys, EndTypingStopsEverySeat) {
    Table t("d");
    t.g.seats[0].typed.type({kRight}, 50);
    t.g.seats[1].typed.type({kTab}, 50);
    session::end_typing(t.g);
    EXPECT_FALSE(t.g.seats[0].typed.typing());
    EXPECT_FALSE(t.g.seats[1].typed.typing());
    t.g.m.order = 1;
    EXPECT_EQ(session::read_key(t.g), 0x2064);
}

// A keyboard with a person at it: what is typed waits in its buffer, and what he types
// later is pressed a key at each wait of the game. The rule while the game is at work on
// its own is the session's: the buffer read and dropped, an Esc then ending the run.
class Person final : public plat::Backend {
  public:
    std::deque<KeyRead> typed;  // pressed, in the buffer
    std::deque<KeyRead> later;  // pressed one at a time, at each wait of the game
    std::vector<std::string> log;
    bool unwinds = true;  // false: the page's machine, which cannot end the run at once
    void attach(const plat::Screen&) override {}
    bool ends_at_once() const override { return unwinds; }
    plat::Event next_event() override {
        press();
        if (typed.empty()) throw plat::Quit{};
        const KeyRead k = typed.front();
        typed.pop_front();
        return plat::key_event(k);
    }
    bool poll_event(plat::Event* out) override {
        if (typed.empty()) return false;
        *out = plat::key_event(typed.front());
        typed.pop_front();
        return true;
    }
    bool key_waiting() override { return !typed.empty(); }
    void wait(int ms) override {
        log.push_back("wait " + std::to_string(ms));
        press();
    }
    void wait_busy(int ms) override {
        log.push_back("busy " + std::to_string(ms));
        press();
    }
    plat::TimeOfDay time_of_day() override { return {}; }
    void sound(int) override {}
    void hold_message() override {}

  private:
    void press() {
        if (later.empty()) return;
        typed.push_back(later.front());
        later.pop_front();
    }
};

struct PersonTable {
    PersonTable() : io(backend(), *plat::find_adapter("vga")), g(io, prog, rules) {}
    std::unique_ptr<plat::Backend> backend() {
        auto b = std::make_unique<Person>();
        person = b.get();
        return b;
    }
    Person* person = nullptr;
    session::Console io;
    core::Program prog;
    core::Rules rules;
    session::Run g;
};

TEST(SeatKeys, LocalKeysDuringATypedTurnAreDropped) {
    PersonTable t;
    t.person->typed = {{0x2064, 0}};  // d, before the turn's first key
    t.person->later = {{0x1372, 0}};  // r during it
    t.g.seats[0].typed.type({kRight, kTab}, 50);
    EXPECT_EQ(session::read_key(t.g), 0x4D00);
    EXPECT_EQ(session::read_key(t.g), 0x0F09);
    EXPECT_FALSE(session::key_waiting(t.g)) << "the turn's shot rolls";
    session::end_typing(t.g);
    // d and r went with the turn; f, pressed after it, is the person's.
    t.person->typed = {{0x2166, 0}};
    EXPECT_EQ(session::read_key(t.g), 0x2166);
    const std::vector<std::string> want = {"busy 50", "busy 50", "busy 0"};
    EXPECT_EQ(t.person->log, want);
}

TEST(SeatKeys, EscDuringATypedTurnEndsTheRun) {
    PersonTable t;
    t.person->later = {{0x1372, 0}, {plat::key::Esc, 0}};
    t.g.seats[0].typed.type({kRight, kRight, kTab}, 50);
    EXPECT_EQ(session::read_key(t.g), 0x4D00);  // r dropped
    EXPECT_THROW(session::read_key(t.g), plat::Quit);
}

TEST(SeatKeys, EscDuringATypedTurnWaitsForTheControlsWhereTheRunCannotEndAtOnce) {
    PersonTable t;
    t.person->unwinds = false;
    t.person->later = {{0x1372, 0}, {plat::key::Esc, 0}};
    t.g.seats[0].typed.type({kRight, kRight, kTab}, 50);
    EXPECT_EQ(session::read_key(t.g), 0x4D00);
    EXPECT_EQ(session::read_key(t.g), 0x4D00);
    EXPECT_EQ(session::read_key(t.g), 0x0F09) << "the turn goes on";
    EXPECT_FALSE(session::key_waiting(t.g)) << "its shot rolls";
    session::end_typing(t.g);
    EXPECT_TRUE(session::key_waiting(t.g));
    EXPECT_EQ(session::read_key(t.g), plat::key::Esc) << "the person's next key, once";
    EXPECT_THROW(session::read_key(t.g), plat::Quit);
}

// A seat's own source, typing the keys it is given and then nothing.
class Given final : public session::KeySource {
  public:
    explicit Given(std::deque<KeyRead> keys) : keys_(std::move(keys)) {}
    std::optional<KeyRead> next_key(session::Console& io) override {
        if (keys_.empty()) throw plat::Quit{};
        const KeyRead k = keys_.front();
        keys_.pop_front();
        io.take_key(k);
        return k;
    }
    std::optional<bool> key_waiting(session::Console&) override { return !keys_.empty(); }

  private:
    std::deque<KeyRead> keys_;
};

// The handicap entry reads the seat whose handicap is typed, not the local keyboard.
TEST(SeatKeys, TheHandicapLineComesFromItsSeat) {
    Table t("\"45\" Enter");
    Given second({{0x0433, 0}, {0x0B30, 0}, {0x0E08, 0}, {0x0231, 0}, {0x1C0D, 0}});
    t.g.seats[1].keys = &second;
    t.g.m.order = 0;  // player 1 at turn: the entry's seat decides, not the turn
    t.io.move_cursor(25, 14);
    const auto line_of = [&](int seat) {
        return t.io.read_line(24, [&] { return session::read_key_of(t.g, seat); });
    };
    EXPECT_EQ(line_of(1), "31");
    EXPECT_EQ(t.io.text().line(14), std::string(24, ' ') + "31");
    EXPECT_EQ(line_of(0), "45");
}

TEST(SeatKeys, EscWhileTheTurnsShotRollsIsDropped) {
    PersonTable t;
    t.g.seats[0].typed.type({kTab}, 50);
    EXPECT_EQ(session::read_key(t.g), 0x0F09);
    t.person->typed = {{plat::key::Esc, 0}};
    EXPECT_FALSE(session::key_waiting(t.g));
    EXPECT_TRUE(t.person->typed.empty()) << "read and dropped, the run goes on";
}

// The computer's turns of a whole run: the keys its seat typed (the record's ~ keys)
// are, turn by turn, the keys each "computer" event says it chose.
TEST(SeatKeys, TheComputersSeatTypesTheKeysItChose) {
    const std::string dir = ::testing::TempDir();
    const std::string trace = dir + "seats_computer.jsonl", record = dir + "seats_computer.keys";
    {
        qorin3::Rules rules;
        session::Console io(rig::headless("\"30\" Enter \"30\" Enter"), *plat::find_adapter("vga"));
        ASSERT_TRUE(io.trace.open(trace));
        ASSERT_TRUE(io.record.open(record, {"qorin3", "vga", "1", "1", "7", "test"}));
        session::Run g(io, qorin3::program(), rules);
        app::ShotBook book{{}, {}};
        app::Opponent opponent;
        opponent.plays = {true, false};
        opponent.level = 1;
        opponent.seed = 7;
        app::ComputerHooks computer{book, opponent};
        g.hooks = &computer;
        try {
            app::startup(g);
            ASSERT_TRUE(screen::display_setup(g));
            app::turn_loop(g);
        } catch (const plat::Quit&) {
        }
        ASSERT_TRUE(io.finish(0, false));
    }
    std::vector<std::string> chosen;
    std::ifstream tin(trace);
    for (std::string line; std::getline(tin, line);) {
        const auto ev = nlohmann::json::parse(line);
        if (ev["ev"] == "computer") chosen.push_back(ev["keys"].get<std::string>());
    }
    std::vector<std::string> typed;
    std::ifstream rin(record);
    std::string turn;
    for (std::string line; std::getline(rin, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        for (std::string w; words >> w;) {
            if (w[0] != '~') continue;
            turn += (turn.empty() ? "" : " ") + w.substr(1);
            if (w.rfind("~Tab", 0) == 0) {
                typed.push_back(turn);
                turn.clear();
            }
        }
    }
    ASSERT_FALSE(chosen.empty()) << "the computer played player 1's first turn";
    EXPECT_EQ(typed, chosen);
    std::remove(trace.c_str());
    std::remove(record.c_str());
}

}  // namespace
