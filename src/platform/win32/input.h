#pragma once
// SendInput helpers shared by the keyboard and the hotkeys.
#include <vector>

#include "platform/win32/vk_names.h"
#include "platform/win32/win32_api.h"

namespace grindle::platform::win32 {

INPUT key_input(const VirtualKey& key, bool down);
// Sends all events in one call, so that no other input comes between them. False (and a
// warning in the log) when Windows refused some of them, for example because the window in
// front belongs to a program with higher rights.
bool send_inputs(std::vector<INPUT>& inputs);

}  // namespace grindle::platform::win32
