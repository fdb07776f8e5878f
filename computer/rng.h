// A small seeded generator whose numbers are the same on every machine: SplitMix64,
// with draws built from its integers only.
#pragma once

#include <cstdint>

namespace computer {

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int in(int lo, int hi) {
        const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
        return lo + static_cast<int>(next() % span);
    }
    // A person's slip: a whole number of steps, about normally spread with a standard
    // deviation of sd16 / 16 steps (the sum of four uniform draws), rounded to nearest.
    int slip(int sd16) {
        if (sd16 <= 0) return 0;
        std::int64_t u = 0;
        for (int k = 0; k < 4; ++k) u += static_cast<std::int64_t>(next() >> 48);
        constexpr std::int64_t kMean = 2 * 65535, kSd = 37837;  // of the sum
        const std::int64_t num = (u - kMean) * sd16, den = kSd * 16;
        return static_cast<int>((num + (num < 0 ? -den / 2 : den / 2)) / den);
    }

  private:
    std::uint64_t s_;
};

// Mixes values into a seed.
inline std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    Rng r(h ^ (v + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2)));
    return r.next();
}

}  // namespace computer
