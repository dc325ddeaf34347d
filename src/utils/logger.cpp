#include "utils/logger.h"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/formatter.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "utils/version.h"
#include "utils/clock.h"
#include "utils/paths.h"

namespace grindle::logger {
namespace {

constexpr const char* kWhite = "\x1b[37m";

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::debug: return spdlog::level::debug;
    case Level::info: return spdlog::level::info;
    case Level::warning: return spdlog::level::warn;
    case Level::error: return spdlog::level::err;
    case Level::critical: return spdlog::level::critical;
  }
  return spdlog::level::info;
}

Level from_spdlog(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
    case spdlog::level::debug: return Level::debug;
    case spdlog::level::info: return Level::info;
    case spdlog::level::warn: return Level::warning;
    case spdlog::level::err: return Level::error;
    default: return Level::critical;
  }
}

double seconds_of(spdlog::log_clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The program's line layout (format_line), with or without the end of line.
class LineFormatter : public spdlog::formatter {
 public:
  explicit LineFormatter(bool end_of_line) : end_of_line_(end_of_line) {}
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
    const std::string line =
        format_line(from_spdlog(msg.level), std::string_view(msg.payload.data(), msg.payload.size()), seconds_of(msg.time));
    dest.append(line.data(), line.data() + line.size());
    if (end_of_line_) dest.push_back('\n');
  }
  std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<LineFormatter>(end_of_line_); }

 private:
  bool end_of_line_;
};

// The console: the whole line in its level's colour, then white.
class ConsoleSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  ConsoleSink() { set_formatter_(std::make_unique<LineFormatter>(false)); }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    std::string out = level_colour(from_spdlog(msg.level));
    out.append(line.data(), line.size());
    out += kWhite;
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }
  void flush_() override { std::fflush(stdout); }
  void set_formatter_(std::unique_ptr<spdlog::formatter> f) override { formatter_ = std::move(f); }
};

struct State {
  std::mutex mutex;  // guards the fields; the sinks serialise their own writes
  bool set_up = false;
  bool initialised = false;  // init() was called (not only the set-up of the first log call)
  Level level = Level::debug;
  std::shared_ptr<ConsoleSink> console;
  std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
  std::shared_ptr<spdlog::logger> logger;
};

State& state() {
  static State s;
  return s;
}

void rebuild_locked(State& s) {
  std::vector<spdlog::sink_ptr> sinks;
  if (s.console) sinks.push_back(s.console);
  if (s.file) sinks.push_back(s.file);
  auto l = std::make_shared<spdlog::logger>("grindle", sinks.begin(), sinks.end());
  l->set_level(to_spdlog(s.level));
  l->flush_on(spdlog::level::trace);  // every line reaches the file at once
  s.logger = std::move(l);
}

void write(const std::shared_ptr<spdlog::logger>& l, Level level, std::string_view message) {
  // The program's wall clock (it follows the simulated game's virtual time in tests).
  const auto when = std::chrono::time_point_cast<spdlog::log_clock::duration>(clock::wall_now());
  l->log(when, spdlog::source_loc{}, to_spdlog(level), spdlog::string_view_t(message.data(), message.size()));
}

// Attaches a new console and file output at `level`. A log file that cannot be opened (a
// read-only folder) costs the file output only, and the console says so.
void attach_outputs_locked(State& s, Level level) {
  std::error_code ec;
  std::filesystem::create_directories(paths::resolve("log"), ec);
  s.level = level;
  s.console = std::make_shared<ConsoleSink>();
  s.file.reset();
  std::string file_error;
  try {
    s.file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(paths::resolve(kLogFile).string(), false);
    s.file->set_formatter(std::make_unique<LineFormatter>(true));
  } catch (const std::exception& e) {
    file_error = e.what();
  }
  s.set_up = true;
  rebuild_locked(s);
  if (!file_error.empty()) {
    write(s.logger, Level::warning,
          fmt::format("Cannot write the log file {} ({}): log lines go to the console only", kLogFile, file_error));
  }
}

std::shared_ptr<spdlog::logger> current_logger() {
  State& s = state();
  std::lock_guard lk(s.mutex);
  if (!s.set_up) attach_outputs_locked(s, Level::debug);
  return s.logger;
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
  if (s.initialised) {
    // A second explicit set-up replaces outputs someone chose: say so through the old ones. The
    // set-up made by the first log line (before the configured level is known) is replaced quietly.
    write(s.logger, Level::warning, "WARNING: logger was setup already, deleting all previously existing handlers");
  }
  if (s.logger) s.logger->flush();
  s.console.reset();
  s.file.reset();
  attach_outputs_locked(s, level);
  s.initialised = true;
}

void remove_file_logger(bool delete_current_log) {
  State& s = state();
  {
    std::lock_guard lk(s.mutex);
    if (s.file) {
      s.file->flush();
      s.file.reset();
      if (s.set_up) rebuild_locked(s);
    }
  }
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

void log(Level level, std::string_view message) { write(current_logger(), level, message); }

void flush() {
  State& s = state();
  std::shared_ptr<spdlog::logger> l;
  {
    std::lock_guard lk(s.mutex);
    l = s.logger;
  }
  if (l) l->flush();
  std::fflush(stdout);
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
