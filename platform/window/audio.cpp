// The speaker's square wave on the SDL sound device.
#include "platform/window/audio.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/quiet_stderr.h"
#include "platform/refusal.h"
#include "platform/window/sdl_calls.h"

namespace plat::window {
namespace {

constexpr int kRate = 48000;
constexpr double kLatencySec = 0.05;       // from the game's timeline to the ear
constexpr std::int16_t kAmplitude = 5000;  // a speaker is loud; keep it moderate
constexpr double kTrack = 1.0 / 64;        // how fast the clock match follows drift

}  // namespace

void SquareWave::render(std::int16_t* out, int n, std::int64_t pos,
                        std::vector<ToneChange>& changes) {
    std::size_t used = 0;
    for (int i = 0; i < n; ++i) {
        while (used < changes.size() && changes[used].sample <= pos + i) {
            int hz = changes[used].hz;
            // A tone out of silence starts at the top of its cycle, as the speaker's
            // timer does when it is started.
            if (hz_ == 0 || hz == 0) phase_ = 0;
            if (hz < 0 || hz > rate_ / 2) hz = 0;  // beyond what the output can carry
            hz_ = hz;
            ++used;
        }
        if (hz_ <= 0) {
            out[i] = 0;
            continue;
        }
        out[i] = 2 * phase_ < rate_ ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
        phase_ += hz_;
        if (phase_ >= rate_) phase_ -= rate_;
    }
    changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(used));
}

Speaker::Speaker(bool mute, const std::string& program) : base_(Clock::now()) {
    if (mute) return;
    std::string why = "no sound driver";
    {
        const QuietStderr quiet;
        // The driver asked for by name (SDL reads SDL_AUDIODRIVER itself), else each one
        // in SDL's order but those that play nowhere.
        std::vector<const char*> drivers;
        const char* asked = SDL_getenv("SDL_AUDIODRIVER");
        if (asked != nullptr && *asked != '\0') {
            drivers.push_back(nullptr);
        } else {
            for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
                const char* d = SDL_GetAudioDriver(i);
                if (d != nullptr && SDL_strcmp(d, "dummy") != 0 && SDL_strcmp(d, "disk") != 0)
                    drivers.push_back(d);
            }
        }
        for (const char* d : drivers) {
            if (open(d)) break;
            why = SDL_GetError();
        }
    }
    if (dev_ == 0) {
        std::fprintf(stderr, "%s: no sound: %s\n", program.c_str(), shown(why).c_str());
        return;
    }
    wave_ = SquareWave(rate_);
    SDL_PauseAudioDevice(dev_, 0);
}

bool Speaker::open(const char* driver) {
    if (SDL_AudioInit(driver) != 0) return false;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Speaker::fill;
    want.userdata = this;
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev_ == 0) {
        SDL_AudioQuit();
        return false;
    }
    rate_ = have.freq;
    return true;
}

Speaker::~Speaker() {
    if (dev_ == 0) return;
    SDL_CloseAudioDevice(dev_);
    SDL_AudioQuit();
}

void Speaker::set(int hz, Clock::time_point at) {
    if (dev_ == 0) return;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(at - base_).count();
    SDL_LockAudioDevice(dev_);
    queued_.push_back({us, hz});
    SDL_UnlockAudioDevice(dev_);
}

void Speaker::fill(void* self, std::uint8_t* stream, int len) {
    static_cast<Speaker*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                      len / static_cast<int>(sizeof(std::int16_t)));
}

// Runs on the device's thread with its lock held.
void Speaker::fill(std::int16_t* out, int n) {
    // Match the sample clock to the steady clock: a buffer asked for now is heard
    // about one latency from now. A smoothed match keeps the spacing of the changes
    // exact while it follows the device's drift; a stall of the device starts anew.
    const double now_s = std::chrono::duration<double>(Clock::now() - base_).count();
    const double est = static_cast<double>(pos_) - now_s * rate_;
    if (!anchored_ || std::fabs(est - offset_) > 0.2 * rate_) {
        offset_ = est;
        anchored_ = true;
    } else {
        offset_ += (est - offset_) * kTrack;
    }
    for (const Timed& t : queued_) {
        const double at = offset_ + (static_cast<double>(t.us) * 1e-6 + kLatencySec) * rate_;
        std::int64_t sample = std::llround(at);
        // Keep the changes in order even while the match moves.
        if (!changes_.empty() && sample < changes_.back().sample) sample = changes_.back().sample;
        changes_.push_back({sample, t.hz});
    }
    queued_.clear();
    wave_.render(out, n, pos_, changes_);
    pos_ += n;
}

}  // namespace plat::window
