#pragma once
// The rule checker's commands:
//   grindle-nip check FILE...                  every bad line with its code, the warnings, a summary
//   grindle-nip eval FILE... --item JSON       keep / identify / pick up for one item record
//   grindle-nip eval FILE... --items FILE      one verdict line per record of a file
#include "gnip/rules.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace grindle::nip_tool {

// Exit status of check: 0 all well, 1 bad rule lines or an unreadable file, 3 warnings only.
// Of eval: 0 every item judged, 1 an unreadable rule or item file or an item that could not be
// read. Wrong usage: 2.
inline constexpr int kExitOk = 0, kExitErrors = 1, kExitUsage = 2, kExitWarnings = 3;

struct CheckOptions {
  std::vector<std::string> paths;  // files or folders; none: what the bot loads
};
int check(const CheckOptions& options, std::ostream& out, std::ostream& err);

struct EvalOptions {
  std::vector<std::string> paths;
  std::optional<std::string> item;   // one record: JSON text, or @path
  std::optional<std::string> items;  // a file of records (JSON lines or a JSON array), "-" for stdin
};
int eval(const EvalOptions& options, std::ostream& out, std::ostream& err);

// The records of a stream (JSON lines, or one JSON array), one verdict line each on `out`, in
// order: "line N: ..." or "item N: ...". Unread parts of a record and a summary go to `err`.
int eval_items(const gnip::RuleSet& set, std::istream& in, const std::string& name, std::ostream& out,
               std::ostream& err);
// "LABEL: keep yes  by RULE  (FILE:LINE); identify no; pickup yes  by RULE  (FILE:LINE)"
std::string verdict_line(const std::string& label, const gnip::Verdict& v);

// Parses the command line (without the program name) and runs the command.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace grindle::nip_tool
