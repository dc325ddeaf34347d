// grindle-nip: the rule checker.
#include <CLI/CLI.hpp>

#include "utils/command_line.h"

#include "utils/logger.h"
#include "tools/nip/nip_tool.h"

#include <iostream>

int main(int argc, char** argv) {
  CLI::App app{"Checks item rule files as the bot loads them, and evaluates item records against them.",
               "grindle-nip"};
  app.require_subcommand(1, 1);
  auto* check = app.add_subcommand(
      "check", "load [FILE|FOLDER]... as the bot does (none: config/gnip, or config/default.gnip) and print every "
               "line it skips or that cannot do what it says; exit code 1 when a line failed");
  auto* eval = app.add_subcommand(
      "eval", "[FILE|FOLDER]... --item JSON|@FILE or --items FILE|-: answer keep / identify / pick up for item "
              "records");
  // The files and the item options are the tool's own; CLI11 picks the command and answers --help.
  for (auto* sub : {check, eval}) sub->allow_extras()->positionals_at_end(false);
  if (const auto code = grindle::command_line::parse(app, argc, argv)) return *code;
  auto* chosen = app.got_subcommand(check) ? check : eval;
  std::vector<std::string> args{chosen->get_name()};
  for (const auto& a : chosen->remaining()) args.push_back(a);
  // Nothing is written to log/. "check" prints its own line for every bad rule, so the log's
  // warnings (an unknown word, always followed by its rule's error) would only repeat them;
  // "eval" shows warnings, such as a gold test that cannot be read.
  grindle::logger::init(chosen == check ? grindle::logger::Level::error : grindle::logger::Level::warning);
  grindle::logger::remove_file_logger();
  return grindle::nip_tool::run(args, std::cout, std::cerr);
}
