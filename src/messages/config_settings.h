#pragma once
#include "messages/settings.h"

namespace grindle::messages {
// The messenger's settings from the current configuration snapshot.
MessengerSettings messenger_settings_from_config();
}  // namespace grindle::messages
