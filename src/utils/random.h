#pragma once
// Random numbers for timings, jitter and choices. Each thread has its own engine; tests and the
// simulated game make runs repeatable with set_seed().
#include <cstdint>
#include <random>

namespace grindle::random {

// The calling thread's engine. Seeded from the global seed (when set) and the order in which
// threads first ask for it, otherwise from std::random_device.
std::mt19937_64& engine();
// Fixes the seed for engines created from now on, and reseeds the calling thread's engine.
void set_seed(std::uint64_t seed);

// Uniform real in [lo, hi] (hi may equal lo).
double uniform(double lo, double hi);
// Uniform integer in [lo, hi], both bounds included.
long long randint(long long lo, long long hi);
// Normal distribution.
double normal(double mean, double stddev);

}  // namespace grindle::random
