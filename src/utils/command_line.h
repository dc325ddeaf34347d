#pragma once
// Command-line parsing of the programs (CLI11): --help and --version print and end with code 0,
// a bad argument prints what is wrong and ends with code 2.
#include <CLI/CLI.hpp>

#include <optional>

namespace grindle::command_line {

// No value: the arguments were understood and the program goes on. Otherwise the exit code.
inline std::optional<int> parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  return std::nullopt;
}

}  // namespace grindle::command_line
