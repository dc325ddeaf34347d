#include "utils/logger.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>

#include "utils/version.h"
#include "utils/clock.h"
#include "utils/paths.h"

namespace grindle::logger {
namespace {

constexpr const char* kWhite = "\x1b[37m";

struct State {
  std::mutex mutex;  // serialises set-up and every write to both outputs
  bool set_up = false;
  Level level = Level::debug;
  bool console = false;
  std::unique_ptr<std::ofstream> file;
};

State& state() {
  static State s;
  return s;
}

void write_locked(State& s, Level level, std::string_view message) {
  if (static_cast<int>(level) < static_cast<int>(s.level)) return;
  const std::string line = format_line(level, message, std::chrono::duration<double>(clock::wall_now().time_since_epoch()).count());
  if (s.console) {
    const std::string coloured = std::string(level_colour(level)) + line + kWhite + "\n";
    std::fwrite(coloured.data(), 1, coloured.size(), stdout);
    std::fflush(stdout);
  }
  if (s.file && s.file->is_open()) {
    *s.file << line << '\n';
    s.file->flush();
  }
}

void attach_outputs_locked(State& s, Level level) {
  std::error_code ec;
  std::filesystem::create_directories(paths::resolve("log"), ec);
  s.level = level;
  s.console = true;
  s.file = std::make_unique<std::ofstream>(paths::resolve(kLogFile), std::ios::app);
  s.set_up = true;
}

}  // namespace

const char* level_name(Level level) {
  switch (level) {
    case Level::debug: return "DEBUG";
    case Level::info: return "INFO";
    case Level::warning: return "WARNING";
    case Level::error: return "ERROR";
    case Level::critical: return "CRITICAL";
  }
  return "UNKNOWN";
}

const char* level_colour(Level level) {
  switch (level) {
    case Level::debug: return "\x1b[37m";
    case Level::info: return "\x1b[94m";
    case Level::warning: return "\x1b[93m";
    case Level::error: return "\x1b[91m";
    case Level::critical: return "\x1b[31m";
  }
  return kWhite;
}

std::string format_line(Level level, std::string_view message, double wall_seconds) {
  double whole = std::floor(wall_seconds);
  int millis = static_cast<int>(std::lround((wall_seconds - whole) * 1000.0));
  if (millis >= 1000) {
    millis -= 1000;
    whole += 1;
  }
  const std::time_t t = static_cast<std::time_t>(whole);
  return fmt::format("[{} {:%Y-%m-%d %H:%M:%S},{:03d}] {:<10} {}", kVersion, fmt::localtime(t), millis,
                     level_name(level), message);
}

void init(Level level) {
  State& s = state();
  std::lock_guard lk(s.mutex);
  if (s.set_up) {
    write_locked(s, Level::warning, "WARNING: logger was setup already, deleting all previously existing handlers");
    s.console = false;
    s.file.reset();
  }
  attach_outputs_locked(s, level);
}

void remove_file_logger(bool delete_current_log) {
  State& s = state();
  std::lock_guard lk(s.mutex);
  s.file.reset();
  if (!delete_current_log) return;
  std::error_code ec;
  const std::filesystem::path file = paths::resolve(kLogFile);
  if (!std::filesystem::exists(file, ec)) return;
  std::filesystem::remove(file, ec);
  if (ec) {
    const auto path = file.string();
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
      std::fprintf(stderr, "RuntimeWarning: Could not remove %s, permission denied\n", path.c_str());
    } else {
      std::fprintf(stderr, "RuntimeWarning: Could not remove %s: %s\n", path.c_str(), ec.message().c_str());
    }
  }
}

void log(Level level, std::string_view message) {
  State& s = state();
  std::lock_guard lk(s.mutex);
  if (!s.set_up) attach_outputs_locked(s, Level::debug);
  write_locked(s, level, message);
}

void debug(std::string_view m) { log(Level::debug, m); }
void info(std::string_view m) { log(Level::info, m); }
void warning(std::string_view m) { log(Level::warning, m); }
void error(std::string_view m) { log(Level::error, m); }
void critical(std::string_view m) { log(Level::critical, m); }

bool is_set_up() {
  State& s = state();
  std::lock_guard lk(s.mutex);
  return s.set_up;
}

Level level() {
  State& s = state();
  std::lock_guard lk(s.mutex);
  return s.level;
}

}  // namespace grindle::logger
