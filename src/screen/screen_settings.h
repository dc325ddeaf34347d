#pragma once
#include "screen/screen.h"

namespace grindle::screen {
// The module's settings from the configuration (the only place the module reads it).
Settings load_settings_from_config();
}  // namespace grindle::screen
