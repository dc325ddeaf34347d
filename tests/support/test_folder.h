#pragma once
#include <string>

namespace grindle::test {
// Makes a fresh folder for the running test (below the program's working folder) and makes it
// the base folder, so that tests running in parallel never share log/log.txt or fixtures. The
// working folder stays as it is.
void use_test_folder();
// The whole of log/log.txt below the base folder (empty when there is none).
std::string read_log();
// How many lines of the base folder's log/log.txt hold `text`.
int count_log_lines(const std::string& text);
}  // namespace grindle::test
