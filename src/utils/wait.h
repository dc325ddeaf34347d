#pragma once
#include <optional>

namespace grindle {
// Sleeps a uniformly random time between min_seconds and max_seconds (both included), or exactly
// min_seconds without a maximum. Every pause between inputs goes through it; a cancellation point.
void wait(double min_seconds, std::optional<double> max_seconds = std::nullopt);
}  // namespace grindle
