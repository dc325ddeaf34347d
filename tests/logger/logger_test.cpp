#include "utils/logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "utils/paths.h"
#include "utils/version.h"

namespace grindle::logger {
namespace {

namespace fs = std::filesystem;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

const std::string kWhite = "\x1b[37m";
// "[0.9.1-dev 2026-12-24 13:05:09,042] "
const std::string kStamp = R"(\[0\.9\.1-dev \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2},\d{3}\] )";

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Each test has its own base folder so that log/log.txt starts empty (or as the test prepares it).
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::absolute(fs::path("logger-work") / (std::string(info->test_suite_name()) + "." + info->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    base_ = std::make_unique<paths::BaseFolder>(dir_);
  }
  void TearDown() override { base_.reset(); }
  std::string log_file() const { return read_file(dir_ / kLogFile); }
  fs::path dir_;
  std::unique_ptr<paths::BaseFolder> base_;
};

struct FormatCase {
  Level level;
  double seconds;
  const char* expected;
};

class LineLayout : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LineLayout, MatchesLayout) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(format_line(GetParam().level, "message text", GetParam().seconds), GetParam().expected);
}

// 1798117509 = 2026-12-24 13:05:09 UTC
INSTANTIATE_TEST_SUITE_P(
    Levels, LineLayout,
    ::testing::Values(
        FormatCase{Level::info, 1798117509.042, "[0.9.1-dev 2026-12-24 13:05:09,042] INFO       message text"},
        FormatCase{Level::debug, 1798117509.0, "[0.9.1-dev 2026-12-24 13:05:09,000] DEBUG      message text"},
        FormatCase{Level::warning, 1798117509.5, "[0.9.1-dev 2026-12-24 13:05:09,500] WARNING    message text"},
        FormatCase{Level::error, 1798117509.999, "[0.9.1-dev 2026-12-24 13:05:09,999] ERROR      message text"},
        FormatCase{Level::critical, 1798117509.9996, "[0.9.1-dev 2026-12-24 13:05:10,000] CRITICAL   message text"}));

TEST(Version, IsTheReleaseText) { EXPECT_STREQ(kVersion, "0.9.1-dev"); }

// Runs in a fresh process (the death-test child re-runs only this test), so the logger has not
// been set up yet there. The child reports its checks through its exit code.
TEST_F(LoggerTest, FirstCallSetsUpAtDebugLevel) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (is_set_up()) std::_Exit(10);
        CaptureStdout();
        warning("early warning");
        debug("early debug");
        const std::string out = GetCapturedStdout();
        if (!is_set_up() || level() != Level::debug) std::_Exit(11);
        const std::regex console("\x1b\\[93m" + kStamp + "WARNING    early warning\x1b\\[37m\n" + "\x1b\\[37m" +
                                 kStamp + "DEBUG      early debug\x1b\\[37m\n");
        if (!std::regex_match(out, console)) std::_Exit(12);
        const std::regex file(kStamp + "WARNING    early warning\n" + kStamp + "DEBUG      early debug\n");
        if (!std::regex_match(read_file(dir_ / kLogFile), file)) std::_Exit(13);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

struct ColourCase {
  Level level;
  const char* prefix;
  const char* name;
};
class ConsoleColours : public LoggerTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ConsoleColours, PrefixAndWhiteSuffix) {
  init(Level::debug);
  CaptureStdout();
  log(GetParam().level, "coloured");
  const std::string out = GetCapturedStdout();
  const std::string prefix = GetParam().prefix;
  ASSERT_GE(out.size(), prefix.size());
  EXPECT_EQ(out.substr(0, prefix.size()), prefix);
  std::string name = GetParam().name;
  name.resize(10, ' ');
  EXPECT_TRUE(std::regex_match(out.substr(prefix.size()), std::regex(kStamp + name + " coloured\x1b\\[37m\n"))) << out;
  // The file line carries no colour codes.
  const auto file_lines = lines_of(log_file());
  ASSERT_FALSE(file_lines.empty());
  EXPECT_TRUE(std::regex_match(file_lines.back(), std::regex(kStamp + name + " coloured"))) << file_lines.back();
}

INSTANTIATE_TEST_SUITE_P(Levels, ConsoleColours,
                         ::testing::Values(ColourCase{Level::debug, "\x1b[37m", "DEBUG"},
                                           ColourCase{Level::info, "\x1b[94m", "INFO"},
                                           ColourCase{Level::warning, "\x1b[93m", "WARNING"},
                                           ColourCase{Level::error, "\x1b[91m", "ERROR"},
                                           ColourCase{Level::critical, "\x1b[31m", "CRITICAL"}));

TEST_F(LoggerTest, InitInfoHidesDebugEverywhere) {
  init(Level::info);
  CaptureStdout();
  debug("hidden line");
  info("shown line");
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(out.find("hidden line"), std::string::npos);
  EXPECT_NE(out.find("shown line"), std::string::npos);
  EXPECT_EQ(log_file().find("hidden line"), std::string::npos);
  EXPECT_NE(log_file().find("shown line"), std::string::npos);
  EXPECT_EQ(level(), Level::info);
}

TEST_F(LoggerTest, ReinitWarnsThroughOldOutputs) {
  init(Level::debug);
  const fs::path old_file = dir_ / kLogFile;
  // The new outputs go to a second folder; the warning must land in the old one.
  const fs::path second = dir_ / "second";
  fs::create_directories(second);
  paths::BaseFolder moved(second);
  CaptureStdout();
  init(Level::info);
  const std::string out = GetCapturedStdout();
  const std::string warning_text = "WARNING: logger was setup already, deleting all previously existing handlers";
  EXPECT_NE(out.find("\x1b[93m"), std::string::npos);
  EXPECT_NE(out.find("WARNING    " + warning_text), std::string::npos) << out;
  EXPECT_NE(read_file(old_file).find(warning_text), std::string::npos);
  info("after reinit");
  EXPECT_EQ(read_file(old_file).find("after reinit"), std::string::npos);
  EXPECT_NE(read_file(second / kLogFile).find("after reinit"), std::string::npos);
  EXPECT_EQ(read_file(second / kLogFile).find(warning_text), std::string::npos);
}

TEST_F(LoggerTest, OwnAnsiCodesPassUnchanged) {
  init(Level::debug);
  const std::string message = "hit \x1b[31mPindleskin\x1b[0m for \x1b[1;33m100\x1b[0m";
  CaptureStdout();
  info(message);
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(out.substr(0, 5), "\x1b[94m");
  EXPECT_NE(out.find("INFO       " + message + kWhite + "\n"), std::string::npos);
  EXPECT_NE(log_file().find("INFO       " + message + "\n"), std::string::npos);
}

TEST_F(LoggerTest, FileKeepsEarlierStarts) {
  fs::create_directories(dir_ / "log");
  {
    std::ofstream old(dir_ / kLogFile);
    old << "a line of an earlier start\n";
  }
  init(Level::debug);
  info("a line of this start");
  const auto lines = lines_of(log_file());
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "a line of an earlier start");
  EXPECT_NE(lines.back().find("a line of this start"), std::string::npos);
}

TEST_F(LoggerTest, CreatesLogFolder) {
  ASSERT_FALSE(fs::exists(dir_ / "log"));
  init(Level::debug);
  EXPECT_TRUE(fs::is_directory(dir_ / "log"));
}

TEST_F(LoggerTest, RemoveFileLogger) {
  init(Level::debug);
  info("to both");
  remove_file_logger();
  CaptureStdout();
  info("console only");
  EXPECT_NE(GetCapturedStdout().find("console only"), std::string::npos);
  EXPECT_EQ(log_file().find("console only"), std::string::npos);
  EXPECT_NE(log_file().find("to both"), std::string::npos);
  remove_file_logger(true);
  EXPECT_FALSE(fs::exists(dir_ / kLogFile));
  remove_file_logger(true);  // nothing left to delete: harmless
}

std::string fmt_line(int thread, int line, const std::string& body) {
  return "thread " + std::to_string(thread) + " line " + std::to_string(line) + " " + body;
}

TEST_F(LoggerTest, EightThreadsNeverInterleave) {
  init(Level::debug);
  constexpr int kThreads = 8, kLines = 300;
  CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::string body(120, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) log(i % 2 ? Level::info : Level::warning, fmt_line(t, i, body));
    });
  }
  for (auto& th : threads) th.join();
  const std::string out = GetCapturedStdout();

  const std::regex file_line(kStamp + R"((INFO      |WARNING   ) thread (\d) line (\d+) ([a-h]{120}))");
  const std::regex console_line("\x1b\\[(94|93)m" + kStamp + R"((INFO      |WARNING   ) thread (\d) line (\d+) ([a-h]{120}))" +
                                "\x1b\\[37m");
  for (const auto& [text, re] : {std::pair{log_file(), file_line}, std::pair{out, console_line}}) {
    std::vector<int> next(kThreads, 0);
    int count = 0;
    for (const auto& line : lines_of(text)) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, re)) << line;
      const int t = std::stoi(m[m.size() - 3]);
      EXPECT_EQ(std::stoi(m[m.size() - 2]), next[t]++);  // each thread's lines in its own order
      EXPECT_EQ(m[m.size() - 1].str(), std::string(120, static_cast<char>('a' + t)));
      ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
  }
}

}  // namespace
}  // namespace grindle::logger
