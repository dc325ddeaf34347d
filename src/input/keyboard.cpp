#include "input/keyboard.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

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
namespace {
std::mutex g_held_mutex;
std::vector<std::string> g_held;  // in the order they were pressed
}  // namespace

bool press(const std::string& keys) {
  if (!checked(keys) || !platform::get().keyboard().press(keys)) return false;
  std::lock_guard lk(g_held_mutex);
  g_held.push_back(platform::keys::normalize(keys));
  return true;
}

bool release(const std::string& keys) {
  const bool ok = checked(keys) && platform::get().keyboard().release(keys);
  std::lock_guard lk(g_held_mutex);
  const auto it = std::find(g_held.rbegin(), g_held.rend(), platform::keys::normalize(keys));
  if (it != g_held.rend()) g_held.erase(std::next(it).base());
  return ok;
}

void release_held() {
  std::vector<std::string> held;
  {
    std::lock_guard lk(g_held_mutex);
    held.swap(g_held);
  }
  if (held.empty() || !platform::has_backend()) return;
  for (auto it = held.rbegin(); it != held.rend(); ++it) platform::get().keyboard().release(*it);
}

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
