// A key script as the run's key source, headless or played into the window.
#include "session/script_source.h"

#include <cstdio>

#include "platform/keys.h"
#include "platform/screenshot.h"
#include "session/console.h"

namespace session {

namespace {

constexpr int kKeyGap = 100;  // --play: ms between two keys of the script
constexpr int kPausePoll = 50;

}  // namespace

ScriptSource::ScriptSource(Console& io, const KeyScript& keys, ScriptPace pace, std::string program)
    : io_(io), keys_(keys, [this] { screenshot(); }), pace_(pace), program_(std::move(program)) {}

std::optional<plat::KeyRead> ScriptSource::next_key(Console& io) {
    scripted_ = false;
    if (pace_ == ScriptPace::playback) {
        if (over_) return std::nullopt;
        for (int waited = 0; waited < kKeyGap; waited += kPausePoll) {
            io.machine().wait(kPausePoll);
            person();
        }
    }
    ScriptKey k;
    const std::int64_t before = keys_.now();
    const bool taken = keys_.take(&k);
    // A busy key read before its time moves the clock on to it: the headless machine's
    // clock with it (by at most the patience).
    if (pace_ == ScriptPace::headless && keys_.now() > before)
        io.machine().wait(static_cast<int>(keys_.now() - before));
    if (!taken) {
        if (pace_ == ScriptPace::playback) handed_over();
        return std::nullopt;
    }
    if (pace_ == ScriptPace::playback) {
        if (keys_.done()) handed_over();
        scripted_ = true;
    }
    const plat::KeyRead read{k.code, k.shift};
    io.take_key(read);
    return read;
}

std::optional<bool> ScriptSource::key_waiting(Console& io) {
    if (pace_ == ScriptPace::headless) {
        if (keys_.waiting()) return io.found_key(true);
        if (keys_.done() && keys_.patience_over()) throw plat::Quit{};
        return io.found_key(false);
    }
    if (over_) return std::nullopt;
    person();
    if (keys_.waiting()) return io.found_key(true);
    if (keys_.done()) {
        handed_over();
        return std::nullopt;
    }
    return io.found_key(false);
}

void ScriptSource::played_wait(int ms) {
    if (over_) return;
    keys_.wait(ms);
    person();
}

bool ScriptSource::take_computer(std::vector<plat::KeyRead>* keys) {
    if (pace_ == ScriptPace::playback && over_) return false;
    return take_computer_keys(keys_, keys);
}

bool ScriptSource::stop(const std::string& note) {
    if (!playing()) return false;
    keys_.stop();
    over_ = true;
    io_.notice(note);
    return true;
}

void ScriptSource::handed_over() {
    if (over_) return;
    over_ = true;
    io_.notice("end of the playback: the keys are yours");
}

// The person's keys while a --play plays: Space pauses until the next Space, Esc ends
// the program, anything else (and every other event) is dropped.
void ScriptSource::person() {
    plat::Platform& machine = io_.machine();
    bool paused = false;
    do {
        plat::Event e;
        while (machine.poll_event(&e)) {
            if (e.kind != plat::Event::Kind::key) continue;
            if (e.key.code == plat::key::Esc) throw plat::Quit{};
            if (e.key.code == plat::key::Space) paused = !paused;
        }
        if (paused) machine.wait(kPausePoll);
    } while (paused);
}

// F12 in the script: the screen as it is now, into the pictures folder; the window
// names the file in its title, a headless run says only what failed.
void ScriptSource::screenshot() {
    const plat::Result<std::string> r = plat::take_screenshot(io_.machine().screen(), program_);
    if (pace_ == ScriptPace::headless) {
        if (!r && !r.refusal().line.empty())
            std::fprintf(stderr, "%s: %s\n", program_.c_str(), r.refusal().line.c_str());
        return;
    }
    if (!r && r.refusal().line.empty()) return;  // past the most a run takes
    io_.notice(r ? *r : r.refusal().line);
}

}  // namespace session
