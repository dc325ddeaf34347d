#include "utils/random.h"

#include <cmath>
#include <mutex>
#include <optional>

namespace grindle::random {
namespace {
std::mutex g_mutex;
std::optional<std::uint64_t> g_seed;
std::uint64_t g_counter = 0;

std::uint64_t next_seed() {
  std::lock_guard lk(g_mutex);
  if (g_seed) return *g_seed + 0x9E3779B97F4A7C15ULL * (++g_counter);
  std::random_device rd;
  return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

struct Engine {
  std::mt19937_64 e{next_seed()};
};
thread_local Engine t_engine;
}  // namespace

std::mt19937_64& engine() { return t_engine.e; }

void set_seed(std::uint64_t seed) {
  {
    std::lock_guard lk(g_mutex);
    g_seed = seed;
    g_counter = 0;
  }
  t_engine.e.seed(seed);
}

double uniform(double lo, double hi) {
  if (hi < lo) std::swap(lo, hi);
  if (hi == lo) return lo;
  // nextafter makes the upper bound reachable, as the bounds are inclusive
  std::uniform_real_distribution<double> d(lo, std::nextafter(hi, hi + 1.0));
  return d(engine());
}

long long randint(long long lo, long long hi) {
  if (hi < lo) std::swap(lo, hi);
  std::uniform_int_distribution<long long> d(lo, hi);
  return d(engine());
}

double normal(double mean, double stddev) {
  if (stddev <= 0) return mean;
  std::normal_distribution<double> d(mean, stddev);
  return d(engine());
}

}  // namespace grindle::random
