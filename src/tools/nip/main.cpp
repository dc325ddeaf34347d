// grindle-nip: the rule checker.
#include "core/logger.h"
#include "tools/nip/nip_tool.h"

#include <iostream>

int main(int argc, char** argv) {
  // Only warnings (unknown words in a rule) reach the console; nothing is written to log/.
  grindle::logger::init(grindle::logger::Level::warning);
  grindle::logger::remove_file_logger();
  std::vector<std::string> args(argv + 1, argv + argc);
  return grindle::nip_tool::run(args, std::cout, std::cerr);
}
