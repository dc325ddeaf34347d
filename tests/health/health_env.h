#pragma once
// The health tests' working folder (the forged assets and configuration) and a way to run one
// test with a few settings changed: a copy of the forged configuration with those lines replaced.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "core/config.h"
#include "forged_workdir.h"

namespace grindle::testing {

class EditedConfig {
 public:
  // edits: "file:key" -> value, e.g. {"params.ini:merc_chicken", "0.3"}.
  explicit EditedConfig(const std::map<std::string, std::string>& edits) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(GRINDLE_FORGE_DIR) / "config";
    dir_ = fs::absolute("edited_config");
    fs::remove_all(dir_);
    fs::copy(from, dir_, fs::copy_options::recursive);
    for (const auto& [where, value] : edits) {
      const auto colon = where.find(':');
      const fs::path file = dir_ / where.substr(0, colon);
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      in.close();
      const std::regex line("(^|\\n)" + where.substr(colon + 1) + " *=[^\\n]*");
      EXPECT_TRUE(std::regex_search(text.str(), line)) << where;
      const std::string edited = std::regex_replace(text.str(), line, "$1" + where.substr(colon + 1) + " = " + value);
      std::ofstream(file) << edited;
    }
    config::Config::set_config_dir(dir_.string());
    config::Config::get().load_data();
  }
  ~EditedConfig() {
    config::Config::set_config_dir((std::filesystem::path(GRINDLE_FORGE_DIR) / "config").string());
    config::Config::get().load_data();
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace grindle::testing
