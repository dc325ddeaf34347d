#include "utils/wait.h"

#include "utils/random.h"

namespace grindle {
void wait(clock::Duration min, std::optional<clock::Duration> max) {
  clock::sleep(max ? clock::Duration(random::uniform(min.count(), max->count())) : min);
}
}  // namespace grindle
