// The run's console over the machine: the text screen's line input, the keys with their
// record, the computer's own keys, the waits with the trace's flushes, the speaker with
// its trace of tones, and the end of the run with its screenshot and text screen files.
#include "session/console.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/keys.h"
#include "platform/output_file.h"
#include "platform/screenshot.h"
#include "platform/signals.h"

namespace session {

using plat::KeyRead;
using plat::Refusal;
using plat::Result;

Console::Console(std::unique_ptr<plat::Backend> backend, const plat::Adapter& adapter)
    : machine_(std::move(backend), adapter) {
    plat::set_last_words([this](int status) { last_words(status); });
}

Console::~Console() {
    plat::set_last_words(nullptr);
}

// The run ends where it cannot unwind: the end event, and the trace and the record
// closed with what they hold; nothing more can be reported.
void Console::last_words(int status) noexcept {
    try {
        trace.write({{"ev", "end"}, {"status", status}});
        trace.close();
        record.close();
    } catch (...) {
        // A write that fails now has no one left to tell.
    }
}

Result<> Console::end_at_once(const Refusal& why) {
    Result<> done = record.close();
    nlohmann::json end = {{"ev", "end"}, {"status", why.status}};
    if (why.status > plat::kStatusSignal) end["signal"] = why.status - plat::kStatusSignal;
    try {
        trace.write(end);
    } catch (const Refusal& r) {
        return r;
    }
    if (Result<> closed = trace.close(); !closed) return closed;
    return done;
}

std::string Console::read_line(std::size_t max) {
    return read_line(max, [this] { return read_key(); });
}

std::string Console::read_line(std::size_t max, const std::function<std::uint16_t()>& key) {
    std::string s;
    while (true) {
        const int c = key() & 0xFF;
        if (c == 13) return s;
        if (c == 8) {
            if (!s.empty()) {
                s.pop_back();
                print("\b \b");
            }
        } else if (c >= 0x20 && c <= 0x7E && s.size() < max) {
            s.push_back(static_cast<char>(c));
            print(std::string(1, static_cast<char>(c)));
        }
    }
}

void Console::type_script(const KeyScript& keys, ScriptPace pace, std::string program) {
    script_ = std::make_unique<ScriptSource>(*this, keys, pace, std::move(program));
}

void Console::drop_held(bool esc_ends) {
    plat::Event e;
    bool esc = false, wake = false;
    while (machine_.poll_event(&e)) {
        wake = wake || e.kind == plat::Event::Kind::wake;
        if (e.kind != plat::Event::Kind::key) continue;
        esc = esc || (esc_ends && e.key.code == plat::key::Esc);
        if (key_dropped) key_dropped(e.key);
    }
    if (wake && woken) woken();
    if (!esc) return;
    if (machine_.ends_at_once()) throw plat::Quit{};
    held_esc_ = true;
}

void Console::wait_keys_dropped(int ms, bool esc_ends) {
    if (ms < 0) ms = 0;
    const bool playing = script_ && script_->playing();
    if (!playing) drop_held(esc_ends);
    machine_.wait_busy(ms);
    if (script_) script_->waited(ms);
    if (!playing) drop_held(esc_ends);
}

void Console::type_own_key(KeyRead k, int pace_ms) {
    plat::throw_if_interrupted();
    wait_keys_dropped(pace_ms, true);
    shift_ = k.shift;
    // The record holds the game's own keys as ~ keys, so that a replay types them again.
    const session::ScriptKey recorded{k.code, k.shift, false, 0, true};
    if (record.on())
        if (Result<> r = record.key(recorded); !r) throw r.refusal();
    if (key_read) key_read(recorded);
}

void Console::take_key(const session::ScriptKey& k) {
    plat::throw_if_interrupted();
    trace.flush();
    shift_ = k.shift;
    if (record.on())
        if (Result<> r = record.key(k); !r) throw r.refusal();
    hit_ = false;
    waited_ = 0;
}

void Console::busy_key_waiting() {
    plat::throw_if_interrupted();
    wait_keys_dropped(0, false);
    hit_ = false;
}

plat::Event Console::next_event() {
    key_wait_begins();
    if (held_esc_) {
        held_esc_ = false;
        return plat::key_event({plat::key::Esc, 0});
    }
    const plat::Event e = machine_.next_event();
    if (e.kind == plat::Event::Kind::wake && woken) woken();
    return e;
}

std::uint16_t Console::take_key(KeyRead k) {
    shift_ = k.shift;
    if (screen_only && screen_only(k.code)) {
        hit_ = false;
        return k.code;
    }
    // A key the program looked for while busy (the rolling balls, the win display) is
    // recorded with the time the game had waited for it.
    const session::ScriptKey recorded{k.code, k.shift, hit_, hit_ ? waited_ : 0};
    if (record.on())
        if (Result<> r = record.key(recorded); !r) throw r.refusal();
    if (key_read) key_read(recorded);
    hit_ = false;
    waited_ = 0;
    return k.code;
}

std::uint16_t Console::read_key() {
    key_wait_begins();
    if (script_)
        if (const std::optional<KeyRead> k = script_->next_key(*this)) return k->code;
    for (;;) {
        const plat::Event e = next_event();
        if (e.kind == plat::Event::Kind::key) return take_key(e.key);
    }
}

void Console::delay(int ms) {
    if (ms < 0) ms = 0;
    plat::throw_if_interrupted();
    trace.flush_if_stale();
    wait(ms);
    waited_ += ms;
    if (tone_hz_ != 0) tone_ms_ += ms;
}

void Console::sound(int hz) {
    end_tone();
    if (hz < 0) hz = 0;
    tone_hz_ = hz;
    tone_ms_ = 0;
    machine_.sound(hz);
}

void Console::silence() {
    end_tone();
    machine_.sound(0);
}

// A tone ends: it goes into the trace with the milliseconds waited while it sounded.
void Console::end_tone() {
    if (tone_hz_ == 0) return;
    if (trace.on() && trace_tones)
        trace.write({{"ev", "tone"}, {"hz", tone_hz_}, {"ms", tone_ms_}});
    tone_hz_ = 0;
    tone_ms_ = 0;
}

namespace {

Result<> write_text_screen(const std::string& path, const plat::TextScreen& t) {
    return plat::write_output("the text screen", path, [&](std::FILE* f) {
        for (int r = 1; r <= plat::TextScreen::kRows; ++r) {
            const std::string line = t.line(r) + '\n';
            if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) return false;
        }
        return true;
    });
}

}  // namespace

Result<> Console::finish(int status, bool hold, int signal) {
    Result<> done;
    try {
        if (tone_hz_ != 0) silence();
        if (hold) machine_.hold_message();
        if (hold && plat::caught_signal() != 0 && signal == 0) {
            // A signal ended the message's hold: the run ends as the signal asks.
            signal = plat::caught_signal();
            status = plat::kStatusSignal + signal;
        }
        if (!screenshot_path.empty())
            done = plat::write_screen_png(machine_.screen(), screenshot_path);
        if (done && !text_screen_path.empty())
            done = write_text_screen(text_screen_path, machine_.screen().text);
        if (done) done = record.close();
        // The end event last, with the status the run ends with.
        const int ends = done ? status : done.refusal().status;
        // A write a signal cut short ends the run as the signal does.
        if (signal == 0 && ends > plat::kStatusSignal) signal = ends - plat::kStatusSignal;
        nlohmann::json end = {{"ev", "end"}, {"status", ends}};
        if (signal != 0) end["signal"] = signal;
        trace.write(end);
    } catch (const Refusal& r) {
        return r;
    }
    if (Result<> closed = trace.close(); !closed) return closed;
    return done;
}

}  // namespace session
