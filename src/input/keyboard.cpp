#include "input/keyboard.h"

#include <stdexcept>

#include "utils/logger.h"
#include "platform/keys.h"
#include "utils/cancel.h"

namespace grindle::keyboard {
namespace {
bool checked(const std::string& keys) {
  threads::check_cancelled();
  const platform::keys::ParseResult r = platform::keys::parse(keys);
  if (!r.ok()) {
    logger::error("Cannot send keys: " + r.error);
    return false;
  }
  return !r.keys.empty();
}
}  // namespace

bool send(const std::string& keys) { return checked(keys) && platform::get().keyboard().send(keys); }
bool press(const std::string& keys) { return checked(keys) && platform::get().keyboard().press(keys); }
bool release(const std::string& keys) { return checked(keys) && platform::get().keyboard().release(keys); }

bool write(const std::string& text) {
  threads::check_cancelled();
  return platform::get().keyboard().write(text);
}

platform::HotkeyId add_hotkey(const std::string& keys, std::function<void()> callback) {
  const std::vector<std::string> parsed = platform::keys::parse_or_throw(keys);
  if (parsed.empty()) throw platform::keys::KeyError("empty hotkey");
  auto id = platform::get().keyboard().add_hotkey(platform::keys::normalize(keys), std::move(callback));
  if (!id) throw std::runtime_error("the hotkey '" + keys + "' could not be registered (is it taken by another program?)");
  return *id;
}

void remove_hotkey(platform::HotkeyId id) { platform::get().keyboard().remove_hotkey(id); }

}  // namespace grindle::keyboard
