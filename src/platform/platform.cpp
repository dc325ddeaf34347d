#include "platform/platform.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace grindle::platform {
namespace {
std::mutex g_mutex;
std::unique_ptr<Backend> g_backend;
std::function<void(LogLevel, const std::string&)> g_sink;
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
  std::lock_guard lk(g_mutex);
  if (!g_backend) throw std::logic_error("no platform back end installed");
  return *g_backend;
}

bool has_backend() {
  std::lock_guard lk(g_mutex);
  return g_backend != nullptr;
}

std::unique_ptr<Backend> install(std::unique_ptr<Backend> backend) {
  std::lock_guard lk(g_mutex);
  std::swap(g_backend, backend);
  return backend;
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
