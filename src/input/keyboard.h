#pragma once
// The key sender and global hotkeys over the platform back end, in the key notation of
// platform/keys.h ("f11", "esc", "shift + f1"). Each input is a cancellation point.
#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace grindle::keyboard {

// Press and release a key or combination. False (and an error line) for an invalid name or a key
// the back end cannot send.
bool send(const std::string& keys);
// Holds the keys down (in order) / lets them go (in reverse order).
bool press(const std::string& keys);
bool release(const std::string& keys);
// Types text.
bool write(const std::string& text);
// Lets go of every combination held through press() and not released yet, last pressed first
// (the program's exit paths).
void release_held();

// Registers a global hotkey; the callback runs on the back end's hotkey thread. Throws
// platform::keys::KeyError for an invalid combination (a fault of the configuration) and
// std::runtime_error when the back end refuses it (for example a key taken by another program).
platform::HotkeyId add_hotkey(const std::string& keys, std::function<void()> callback);
void remove_hotkey(platform::HotkeyId id);

}  // namespace grindle::keyboard
