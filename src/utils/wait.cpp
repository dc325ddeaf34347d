#include "utils/wait.h"

#include "utils/clock.h"
#include "utils/random.h"

namespace grindle {
void wait(double min_seconds, std::optional<double> max_seconds) {
  const double s = max_seconds ? random::uniform(min_seconds, *max_seconds) : min_seconds;
  clock::sleep(s);
}
}  // namespace grindle
