#include "test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "utils/logger.h"
#include "utils/paths.h"

namespace grindle::test {

void use_test_folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  static const std::filesystem::path base = std::filesystem::current_path();
  static std::unique_ptr<paths::BaseFolder> in_use;
  const auto dir = base / "runs" / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  in_use.reset();  // the previous test's folder
  in_use = std::make_unique<paths::BaseFolder>(dir);
}

std::string read_log() {
  std::ifstream in(paths::resolve(logger::kLogFile), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int count_log_lines(const std::string& text) {
  std::ifstream in(paths::resolve(logger::kLogFile));
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(text) != std::string::npos;
  return n;
}

}  // namespace grindle::test
