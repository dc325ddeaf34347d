#include "menu_workdir.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/config.h"
#include "sim/screens/pictures.h"

namespace grindle::menus_testing {
namespace fs = std::filesystem;

void prepare_workdir() {
  const fs::path forged = GRINDLE_FORGE_DIR;
  if (!fs::exists(forged / "assets" / "forge_keys.txt")) throw std::runtime_error("the build forges " + forged.string());
  fs::create_directories("assets");
  auto link = [](const fs::path& target, const fs::path& at) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(at, ec))) fs::create_symlink(target, at);
  };
  for (const auto& entry : fs::directory_iterator(forged / "assets")) link(entry.path(), fs::path("assets") / entry.path().filename());
  const fs::path src = fs::path(GRINDLE_SOURCE_DIR) / "assets";
  link(src / "tessdata", "assets/tessdata");
  link(src / "word_lists", "assets/word_lists");
  fs::remove_all("config");
  fs::copy(forged / "config", "config", fs::copy_options::recursive);
  fs::remove("config/custom.ini");
  config::Config::set_config_dir("config");
  config::Config::get().reload_data();
  sim::pictures::set_assets_dir("assets");
}

void set_general(const std::map<std::string, std::string>& values) {
  {
    std::ofstream out("config/custom.ini", std::ios::trunc);
    out << "[general]\n";
    for (const auto& [k, v] : values) out << k << " = " << v << "\n";
  }
  config::Config::get().reload_data();
}

}  // namespace grindle::menus_testing
