// What a pointer event means (session::PointerMeaning, the run's `pointer`): its keys go
// to the control as the local keyboard's, one at a time, recorded and traced as the
// same keys typed; with no meaning, or between the keys, the events other than keys
// are passed over.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/turnloop.h"
#include "platform/keys.h"
#include "programs/qorin3/qorin3.h"
#include "screen/display.h"
#include "session/run.h"
#include "tests/io_fixture.h"
#include "tests/support/rig.h"

namespace {

using plat::Event;
using plat::KeyRead;

// The headless machine with events to give once the key script is over: a text entry,
// a wake-up and the pointer going down, moving and going up over the picture.
class Pointed final : public plat::Backend {
  public:
    explicit Pointed(std::unique_ptr<plat::Backend> inner) : inner_(std::move(inner)) {
        Event text;
        text.kind = Event::Kind::text;
        text.text = "x";
        Event wake;
        wake.kind = Event::Kind::wake;
        extra_ = {text, wake, pointer(plat::PointerAction::down),
                  pointer(plat::PointerAction::move), pointer(plat::PointerAction::up)};
    }
    void attach(const plat::Screen& s) override { inner_->attach(s); }
    Event next_event() override {
        if (extra_.empty()) return inner_->next_event();
        const Event e = extra_.front();
        extra_.pop_front();
        return e;
    }
    bool poll_event(Event*) override { return false; }
    bool key_waiting() override { return inner_->key_waiting(); }
    void wait(int ms) override { inner_->wait(ms); }
    plat::TimeOfDay time_of_day() override { return inner_->time_of_day(); }
    void sound(int hz) override { inner_->sound(hz); }
    void hold_message() override { inner_->hold_message(); }

  private:
    static Event pointer(plat::PointerAction a) {
        Event e;
        e.kind = Event::Kind::pointer;
        e.pointer = {a, 320, 200, true, 1};
        return e;
    }
    std::unique_ptr<plat::Backend> inner_;
    std::deque<Event> extra_;
};

// A click in the aiming control moves the cursor right three times and shoots; the
// pointer's other moves mean nothing.
class ClickShoots final : public session::PointerMeaning {
  public:
    std::vector<core::Place> asked_at;
    std::vector<KeyRead> keys_for(const Event& e, const session::Run& run) override {
        asked_at.push_back(run.where.place);
        if (e.pointer.action != plat::PointerAction::down || run.where.place != core::Place::aiming)
            return {};
        const KeyRead right{0x4D00, 0};
        return {right, right, right, {0x0F09, 0}};
    }
};

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Ran {
    std::string record, trace;
};

// A whole qorin3 run of `script`, the pointer's events after it when `pointed`, with
// `meaning` as the run's pointer.
Ran run(const std::string& script, bool pointed, session::PointerMeaning* meaning) {
    // A folder of this run's own: ctest runs each test in a process of its own, side by side.
    const io_fixture::TempDir dir;
    const std::string trace = dir / "pointer_meaning.jsonl", record = dir / "pointer_meaning.keys";
    {
        session::ScriptedMachine machine = rig::headless(script);
        if (pointed) machine.backend = std::make_unique<Pointed>(std::move(machine.backend));
        qorin3::Rules rules;
        session::Console io(std::move(machine), *plat::find_adapter("vga"));
        EXPECT_TRUE(io.trace.open(trace));
        EXPECT_TRUE(io.record.open(record, {"qorin3", "vga", "0", "1", "7", "test"}));
        session::Run g(io, qorin3::program(), rules);
        g.pointer = meaning;
        try {
            app::startup(g);
            EXPECT_TRUE(screen::display_setup(g));
            app::turn_loop(g);
        } catch (const plat::Quit&) {
        }
        EXPECT_TRUE(io.finish(0, false));
    }
    Ran r{slurp(record), slurp(trace)};
    return r;
}

const std::string kHandicaps = "\"30\" Enter \"30\" Enter";

TEST(PointerMeaning, ItsKeysAreReadByTheControlAndRecordedAsTypedKeys) {
    const Ran typed = run(kHandicaps + " Right*3 Tab", false, nullptr);
    ASSERT_NE(typed.trace.find("\"ev\":\"launch\""), std::string::npos) << "Tab shoots";
    ClickShoots click;
    const Ran pointed = run(kHandicaps, true, &click);
    EXPECT_EQ(pointed.record, typed.record);
    EXPECT_EQ(pointed.trace, typed.trace);
    ASSERT_EQ(click.asked_at.size(), 3u)
        << "down, move and up; the text and the wake-up passed over";
    EXPECT_EQ(click.asked_at[0], core::Place::aiming);
}

TEST(PointerMeaning, WithoutOnePointerEventsAreDropped) {
    const Ran plain = run(kHandicaps, false, nullptr);
    ASSERT_EQ(plain.trace.find("\"ev\":\"launch\""), std::string::npos);
    const Ran pointed = run(kHandicaps, true, nullptr);
    EXPECT_EQ(pointed.record, plain.record);
    EXPECT_EQ(pointed.trace, plain.trace);
}

}  // namespace
