#pragma once
// A scratch configuration folder for one test: starts as a copy of the example configuration,
// edited key by key. Faults throw config::ConfigError.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/config.h"

namespace grindle::testing {

class ConfigFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path dir() const { return dir_; }
  std::filesystem::path file(const std::string& name) const { return dir_ / name; }
  // Sets (or with no value removes) `key` of `section` in `file_name`; adds the section when needed.
  void set(const std::string& file_name, const std::string& section, const std::string& key,
           const std::optional<std::string>& value);
  void write(const std::string& file_name, const std::string& text);
  std::string read(const std::string& file_name) const;
  // Reloads and returns the new snapshot.
  std::shared_ptr<const config::Snapshot> load();
  // Reloads and returns the fault's message ("" when loading succeeded).
  std::string load_error();

  config::Config& cfg() { return config::Config::get(); }

  // What log/log.txt received since the test began (the file keeps the lines of earlier tests
  // and earlier runs, which must not satisfy or fail this test's checks).
  std::string log_text() const;

 private:
  std::filesystem::path dir_;
  std::size_t log_start_ = 0;
};

}  // namespace grindle::testing
