#pragma once
// The interpreter's random generator (32-bit Mersenne Twister, MT19937) behind `rnd`,
// `rndseq`, the expression functions and temporary names, and the runtime's own generator
// that `srand` seeds. One thread, so the state is unguarded.

#include <cstdint>

namespace kesta {

// The next 32-bit output. On first use the generator seeds itself from the clock.
std::uint32_t random_next();
// Seeds the interpreter's generator explicitly (tests, reproducible runs).
void random_seed(std::uint32_t seed);
// A draw from lo to hi inclusive (the bounds are swapped when lo is above hi).
std::int32_t random_in_range(std::int32_t lo, std::int32_t hi);
// Like random_in_range, but avoids repeating its own previous result (up to 1000 more draws).
std::int32_t random_in_range_fresh(std::int32_t lo, std::int32_t hi);

// Seeds the runtime's generator (std::rand); 0 takes a seed from the clock. Returns the seed used.
std::uint32_t runtime_srand(std::uint32_t seed);

} // namespace kesta
