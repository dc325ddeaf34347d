#pragma once
#include <optional>

#include "utils/clock.h"

namespace grindle {
// Sleeps a uniformly random time between `min` and `max` (both included), or exactly `min`
// without a maximum. Every pause between inputs goes through it; a cancellation point.
void wait(clock::Duration min, std::optional<clock::Duration> max = std::nullopt);
}  // namespace grindle
