// grindle-nip: the rule checker.
#include "utils/logger.h"
#include "tools/nip/nip_tool.h"

#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Nothing is written to log/. "check" prints its own line for every bad rule, so the log's
  // warnings (an unknown word, always followed by its rule's error) would only repeat them;
  // "eval" shows warnings, such as a gold test that cannot be read.
  const bool check = !args.empty() && args[0] == "check";
  grindle::logger::init(check ? grindle::logger::Level::error : grindle::logger::Level::warning);
  grindle::logger::remove_file_logger();
  return grindle::nip_tool::run(args, std::cout, std::cerr);
}
