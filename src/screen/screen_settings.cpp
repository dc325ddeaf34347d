#include "screen/screen_settings.h"

namespace grindle::screen {
Settings load_settings_from_config() {
  // The configuration is not wired in yet: the game's defaults (1280 x 720, the game's title).
  return Settings{};
}
}  // namespace grindle::screen
