// A small deterministic generator (splitmix64): one per engine, seeded from the run's seed.
#pragma once

#include <cstdint>

namespace commando::platform {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : state_(seed) {}
    void seed(uint64_t s) { state_ = s; }
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    int range(int lo, int hi_exclusive) {
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi_exclusive - lo));
    }

  private:
    uint64_t state_;
};

}  // namespace commando::platform
