#pragma once
// The forged working folder for the item tests: assets (templates, HUD mask, OCR models and word
// lists) and the configuration of the simulated layout.
#include <filesystem>

#include <gtest/gtest.h>

#include "core/config.h"
#include "sim/screens/pictures.h"

namespace grindle::testing {

class ItemsWorkdir : public ::testing::Environment {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path forged = GRINDLE_FORGE_DIR;
    ASSERT_TRUE(fs::exists(forged / "assets" / "forge_keys.txt")) << "the build forges " << forged;
    std::error_code ec;
    if (!fs::exists("assets")) fs::create_directory_symlink(forged / "assets", "assets", ec);
    ASSERT_TRUE(fs::exists("assets/tessdata/ocr_config.txt"));
    config::Config::set_config_dir((forged / "config").string());
    sim::pictures::set_assets_dir("assets");
  }
};

}  // namespace grindle::testing
