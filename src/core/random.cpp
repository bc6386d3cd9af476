/*
 * Keeps one Mersenne Twister for every draw the interpreter makes, seeded from the clock by the
 * first random_next unless random_seed is called before it. random_in_range maps its 32-bit
 * outputs onto an inclusive range. random_in_range_fresh uses it and keeps its last result in the
 * same state. runtime_srand seeds only the C library generator.
 */
#include "core/random.h"

#include <chrono>
#include <cstdlib>
#include <random>

namespace kesta {

namespace {

struct RandomState {
    std::mt19937 twister { 5489U }; // the published default seed, replaced on first use
    bool seeded = false;
    std::int32_t previous_fresh = 0; // rndseq's last result
};

RandomState& state()
{
    static RandomState instance;
    return instance;
}

// (minute + 1) x (milliseconds + 1) x (second + 1) x 60 of the current time of day.
std::uint32_t clock_seed()
{
    using namespace std::chrono;
    auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    auto milliseconds_field = static_cast<std::uint32_t>(now % 1000);
    auto seconds = now / 1000;
    auto second = static_cast<std::uint32_t>(seconds % 60);
    auto minute = static_cast<std::uint32_t>((seconds / 60) % 60);
    // Each factor is at least 1, so the seed runs from 60 (minute, second and millisecond all 0)
    // up to 60 × 1000 × 60 × 60 = 216,000,000, which fits in 32 bits.
    return (minute + 1) * (milliseconds_field + 1) * (second + 1) * 60;
}

} // namespace

std::uint32_t random_next()
{
    RandomState& s = state();
    if (!s.seeded)
        random_seed(clock_seed());
    return static_cast<std::uint32_t>(s.twister());
}

void random_seed(std::uint32_t seed)
{
    RandomState& s = state();
    s.twister.seed(seed);
    s.seeded = true;
}

std::int32_t random_in_range(std::int32_t lo, std::int32_t hi)
{
    // Equal bounds return at once without a draw, so the generator does not advance.
    if (lo == hi)
        return lo;
    if (lo > hi)
        std::swap(lo, hi);
    // The span is computed in 64 bits: the full 32-bit range would overflow to 0.
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo + 1);
    // For lo = -2 and hi = 2 the span is 5, and the draw modulo 5 is 0 to 4, which gives -2 to 2.
    return static_cast<std::int32_t>(lo + static_cast<std::int64_t>(random_next() % span));
}

std::int32_t random_in_range_fresh(std::int32_t lo, std::int32_t hi)
{
    RandomState& s = state();
    std::int32_t value = random_in_range(lo, hi);
    // previous_fresh is shared by all ranges and starts at 0, so a first draw of 0 is also drawn
    // again.
    for (int tries = 0; value == s.previous_fresh && tries < 1000; ++tries)
        value = random_in_range(lo, hi);
    s.previous_fresh = value;
    return value;
}

std::uint32_t runtime_srand(std::uint32_t seed)
{
    if (seed == 0) {
        using namespace std::chrono;
        auto ticks = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        seed = static_cast<std::uint32_t>(ticks) * static_cast<std::uint32_t>(now % 1000);
    }
    std::srand(seed);
    return seed;
}

} // namespace kesta
