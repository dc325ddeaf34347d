#include "test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/logger.h"

namespace grindle::test {

void enter_test_folder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  static const std::filesystem::path base = std::filesystem::current_path();
  const auto dir = base / "runs" / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
}

std::string read_log() {
  std::ifstream in(logger::kLogFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int count_log_lines(const std::string& text) {
  std::ifstream in(logger::kLogFile);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) n += line.find(text) != std::string::npos;
  return n;
}

}  // namespace grindle::test
