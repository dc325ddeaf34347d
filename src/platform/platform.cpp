#include "platform/platform.h"

#include <atomic>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace grindle::platform {
namespace {
std::mutex g_mutex;
std::function<void(LogLevel, const std::string&)> g_sink;
std::atomic<Backend*> g_in_use{nullptr};
}  // namespace

Rect intersect(const Rect& a, const Rect& b) {
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return Rect{x0, y0, 0, 0};
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

bool Display::capture_view(const Rect& rect, const std::function<void(const PixelView&)>& use) {
  thread_local ImageBGRA buffer;
  if (!capture(rect, buffer)) return false;
  use(PixelView{buffer.pixels.data(), buffer.stride, Rect{0, 0, buffer.width, buffer.height}, true});
  return true;
}

Backend& get() {
  Backend* backend = g_in_use.load(std::memory_order_acquire);
  if (backend == nullptr) throw std::logic_error("no platform back end in use");
  return *backend;
}

bool has_backend() { return g_in_use.load(std::memory_order_acquire) != nullptr; }

BackendInUse::BackendInUse(Backend& backend) : backend_(&backend), previous_(g_in_use.exchange(&backend)) {}

BackendInUse::~BackendInUse() {
  Backend* expected = backend_;
  g_in_use.compare_exchange_strong(expected, previous_);
}

void set_log_sink(std::function<void(LogLevel, const std::string&)> sink) {
  std::lock_guard lk(g_mutex);
  g_sink = std::move(sink);
}

void log(LogLevel level, const std::string& message) {
  std::function<void(LogLevel, const std::string&)> sink;
  {
    std::lock_guard lk(g_mutex);
    sink = g_sink;
  }
  if (sink) sink(level, message);
}

std::vector<std::string> split_command_line(const std::string& text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (true) {
    while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      const char c = text[i];
      if (c == '\\') {
        std::size_t slashes = 0;
        while (i < n && text[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && text[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2) {
            arg.push_back('"');
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (quoted && i + 1 < n && text[i + 1] == '"') {  // "" inside quotes is a literal quote
          arg.push_back('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      if (!quoted && (c == ' ' || c == '\t')) break;
      arg.push_back(c);
      ++i;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

}  // namespace grindle::platform
