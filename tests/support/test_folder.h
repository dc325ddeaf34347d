#pragma once
#include <string>

namespace grindle::test {
// Makes a fresh working folder for the running test (below the program's first working folder)
// and changes into it, so that tests running in parallel never share log/log.txt or fixtures.
void enter_test_folder();
// The whole of log/log.txt in the current working folder (empty when there is none).
std::string read_log();
// How many lines of log/log.txt hold `text`.
int count_log_lines(const std::string& text);
}  // namespace grindle::test
