#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/config.h"
#include "local_server.h"
#include "messages/messenger.h"

namespace grindle::messages {
namespace {
namespace fs = std::filesystem;

// The example configuration with the notification keys set in custom.ini.
TEST(MessengerFromConfig, ReadsTheNotificationSettings) {
  test::use_test_folder();
  test::LocalServer server;
  const fs::path dir = fs::absolute("cfg");
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* name : {"params.ini", "game.ini", "shop.ini", "transmute.ini"}) {
    fs::copy_file(fs::path(GRINDLE_SOURCE_DIR) / "config" / name, dir / name);
  }
  std::ofstream(dir / "custom.ini") << "[general]\nname = tester\nmessage_api_type = generic_api\n"
                                    << "custom_message_hook = " << server.url("/hook/abc") << "\n";
  config::Config::set_custom_ini_used(true);
  config::Config::set_config_dir(dir.string());
  config::Config::get().reload_data();

  Messenger m;
  ASSERT_TRUE(m.enabled());
  m.send_message("Initializing bot");
  const auto got = server.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].path, "/hook/abc");
  EXPECT_EQ(nlohmann::json::parse(got[0].body).at("content"), "tester: Initializing bot");
}

}  // namespace
}  // namespace grindle::messages
