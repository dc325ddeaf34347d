#pragma once
// The rule checker's commands:
//   grindle-nip check FILE...              every bad line with its code, and a summary
//   grindle-nip eval FILE... --item JSON   keep / identify / pick up for one item record
#include <ostream>
#include <string>
#include <vector>

namespace grindle::nip_tool {

// Exit status: 0 all well, 1 bad rule lines (check) or an unreadable file, 2 wrong usage.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace grindle::nip_tool
