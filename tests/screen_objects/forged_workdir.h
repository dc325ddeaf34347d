#pragma once
// Points a test program at the forged working folder of the build: the template store and the
// simulated game read assets/ below the base folder (the working folder, which links the forged
// assets), the configuration comes from the forged config/ (the example configuration with the
// simulated layout's regions). The program's services hold the store for every test of the
// program: the sessions of the tests share it.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/config.h"
#include "services/services.h"
#include "sim/screens/pictures.h"

namespace grindle::testing {

class ForgedWorkdir : public ::testing::Environment {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path forged = GRINDLE_FORGE_DIR;
    ASSERT_TRUE(fs::exists(forged / "assets" / "forge_keys.txt")) << "the build forges " << forged;
    std::error_code ec;
    if (!fs::exists("assets")) fs::create_directory_symlink(forged / "assets", "assets", ec);
    ASSERT_TRUE(fs::exists("assets/hud_mask.png"));
    config::Config::set_config_dir((forged / "config").string());
    sim::pictures::set_assets_dir("assets");
    services_ = std::make_unique<Services>();
  }
  void TearDown() override { services_.reset(); }

 private:
  std::unique_ptr<Services> services_;
};

}  // namespace grindle::testing
