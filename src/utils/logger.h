#pragma once
// The program's logging facade (over spdlog). Every line goes to the console (coloured by level)
// and is appended to log/log.txt. Usable from any thread, before and after init(): the first call
// sets the logger up at debug level. When log/log.txt cannot be opened the console says so once
// and the lines go to the console only.
#include <string>
#include <string_view>

namespace grindle::logger {

enum class Level { debug = 10, info = 20, warning = 30, error = 40, critical = 50 };

// Sets the level and (re)creates the console and file outputs. A second init() first warns
// "WARNING: logger was setup already, deleting all previously existing handlers" through the old
// outputs; the set-up done by the first log line is replaced without a warning.
void init(Level level = Level::debug);
// Writes out whatever the outputs hold (before the process ends).
void flush();
// Detaches the file output; optionally deletes log/log.txt.
void remove_file_logger(bool delete_current_log = false);

void debug(std::string_view message);
void info(std::string_view message);
void warning(std::string_view message);
void error(std::string_view message);
void critical(std::string_view message);
void log(Level level, std::string_view message);

bool is_set_up();
Level level();
const char* level_name(Level level);  // "DEBUG", "INFO", ...
const char* level_colour(Level level);  // ANSI prefix of a console line

// "[0.9.1-dev 2026-12-24 13:05:09,042] INFO       message" (no colours).
std::string format_line(Level level, std::string_view message, double wall_seconds);

// Path of the file output, below the base folder (utils/paths.h) in use when the output is set up.
inline constexpr const char* kLogFile = "log/log.txt";

}  // namespace grindle::logger
