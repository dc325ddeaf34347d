#include "utils/paths.h"

#include <mutex>
#include <optional>
#include <system_error>

namespace grindle::paths {
namespace {
std::mutex g_mutex;
std::optional<std::filesystem::path> g_base;

std::filesystem::path base_locked() {
  if (!g_base) {
    std::error_code ec;
    g_base = std::filesystem::current_path(ec);
  }
  return *g_base;
}
}  // namespace

std::filesystem::path base_folder() {
  std::lock_guard lk(g_mutex);
  return base_locked();
}

std::filesystem::path resolve(const std::filesystem::path& p) {
  if (p.is_absolute()) return p;
  return base_folder() / p;
}

BaseFolder::BaseFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  folder_ = std::filesystem::absolute(folder, ec);
  if (ec) folder_ = folder;
  std::lock_guard lk(g_mutex);
  previous_ = base_locked();
  g_base = folder_;
}

BaseFolder::~BaseFolder() {
  std::lock_guard lk(g_mutex);
  g_base = previous_;
}

}  // namespace grindle::paths
