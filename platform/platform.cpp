// The services the game is written against, over one backend: adapter detection and
// the graphics mode, the text screen's line input, keys, waits, the speaker with its
// trace of tones, and the end of the run with its screenshot and text screen files.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/output_file.h"
#include "platform/screenshot.h"
#include "platform/signals.h"

namespace plat {

void open_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one: those below it are open.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) ::close(null);
    }
}

Platform::Platform(std::unique_ptr<Backend> backend, const Adapter& adapter)
    : backend_(std::move(backend)), adapter_(adapter) {
    backend_->attach(screen_);
    set_last_words([this](int status) { last_words(status); });
}

Platform::~Platform() {
    set_last_words(nullptr);
}

// The run ends where it cannot unwind: the end event, and the trace and the record
// closed with what they hold; nothing more can be reported.
void Platform::last_words(int status) noexcept {
    try {
        trace.write({{"ev", "end"}, {"status", status}});
        trace.close();
        record.close();
    } catch (...) {
        // A write that fails now has no one left to tell.
    }
}

Result<> Platform::end_at_once(const Refusal& why) {
    Result<> done = record.close();
    nlohmann::json end = {{"ev", "end"}, {"status", why.status}};
    if (why.status > kStatusSignal) end["signal"] = why.status - kStatusSignal;
    try {
        trace.write(end);
    } catch (const Refusal& r) {
        return r;
    }
    if (Result<> closed = trace.close(); !closed) return closed;
    return done;
}

void Platform::detectgraph(int* gd, int* gm) const {
    *gd = adapter_.gd;
    *gm = adapter_.gm;
}

void Platform::initgraph() {
    screen_.fb.init(adapter_);
    screen_.mode = &adapter_;
    screen_.graphics = true;
}

void Platform::closegraph() {
    screen_.graphics = false;
    screen_.text.clrscr();
}

std::string Platform::read_line(std::size_t max) {
    std::string s;
    while (true) {
        const int c = bioskey_read() & 0xFF;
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

void Platform::own_keys(std::vector<KeyRead> keys, int pace_ms) {
    own_ = true;
    own_keys_ = std::move(keys);
    own_next_ = 0;
    own_pace_ = pace_ms;
}

void Platform::end_own() {
    own_ = false;
    own_keys_.clear();
    own_next_ = 0;
}

std::uint16_t Platform::bioskey_read() {
    throw_if_interrupted();
    if (own_ && own_next_ < own_keys_.size()) {
        backend_->unattended(own_pace_, true);
        const KeyRead k = own_keys_[own_next_++];
        shift_ = k.shift;
        // The record holds the game's own keys as ~ keys, so that a replay types them again.
        if (record.on())
            if (Result<> r = record.key({k.code, k.shift, false, 0, true}); !r) throw r.refusal();
        return k.code;
    }
    end_own();
    trace.flush();  // the program waits: what it has traced is in the file meanwhile
    const KeyRead k = backend_->read_key();
    shift_ = k.shift;
    // A key the program looked for while busy (the rolling balls, the win display) is
    // recorded with the time the game had waited for it.
    if (record.on())
        if (Result<> r = record.key({k.code, k.shift, hit_, hit_ ? waited_ : 0}); !r)
            throw r.refusal();
    hit_ = false;
    waited_ = 0;
    return k.code;
}

bool Platform::kbhit() {
    throw_if_interrupted();
    if (own_) {
        backend_->unattended(0, false);
        hit_ = false;
        return false;
    }
    hit_ = backend_->key_waiting();
    return hit_;
}

void Platform::delay(int ms) {
    if (ms < 0) ms = 0;
    throw_if_interrupted();
    trace.flush_if_stale();
    backend_->wait(ms);
    waited_ += ms;
    if (tone_hz_ != 0) tone_ms_ += ms;
}

void Platform::sound(int hz) {
    end_tone();
    if (hz < 0) hz = 0;
    tone_hz_ = hz;
    tone_ms_ = 0;
    backend_->sound(hz);
}

void Platform::nosound() {
    end_tone();
    backend_->sound(0);
}

TimeOfDay Platform::gettime() {
    return backend_->time_of_day();
}

// A tone ends: it goes into the trace with the milliseconds waited while it sounded.
void Platform::end_tone() {
    if (tone_hz_ == 0) return;
    if (trace.on() && trace_tones)
        trace.write({{"ev", "tone"}, {"hz", tone_hz_}, {"ms", tone_ms_}});
    tone_hz_ = 0;
    tone_ms_ = 0;
}

namespace {

Result<> write_text_screen(const std::string& path, const TextScreen& t) {
    return write_output("the text screen", path, [&](std::FILE* f) {
        for (int r = 1; r <= TextScreen::kRows; ++r) {
            const std::string line = t.line(r) + '\n';
            if (std::fwrite(line.data(), 1, line.size(), f) != line.size()) return false;
        }
        return true;
    });
}

}  // namespace

Result<> Platform::finish(int status, bool hold, int signal) {
    Result<> done;
    try {
        if (tone_hz_ != 0) nosound();
        if (hold) backend_->hold_message();
        if (hold && caught_signal() != 0 && signal == 0) {
            // A signal ended the message's hold: the run ends as the signal asks.
            signal = caught_signal();
            status = kStatusSignal + signal;
        }
        if (!screenshot_path.empty()) done = write_screen_png(screen_, screenshot_path);
        if (done && !text_screen_path.empty())
            done = write_text_screen(text_screen_path, screen_.text);
        if (done) done = record.close();
        // The end event last, with the status the run ends with.
        const int ends = done ? status : done.refusal().status;
        // A write a signal cut short ends the run as the signal does.
        if (signal == 0 && ends > kStatusSignal) signal = ends - kStatusSignal;
        nlohmann::json end = {{"ev", "end"}, {"status", ends}};
        if (signal != 0) end["signal"] = signal;
        trace.write(end);
    } catch (const Refusal& r) {
        return r;
    }
    if (Result<> closed = trace.close(); !closed) return closed;
    return done;
}

}  // namespace plat
