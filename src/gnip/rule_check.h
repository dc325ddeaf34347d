#pragma once
// Warnings of the rule checker: lines that load but can never do what they seem to say (a name
// no item has, a stat no tooltip shows, a stat section that reads no stat, a value no item
// carries). They never stop a line from loading.
#include "gnip/transpiler.h"

#include <string>
#include <vector>

namespace grindle::gnip {

struct RuleWarning {
  std::string code;  // warning_codes (errors.h)
  std::string message;
};

std::vector<RuleWarning> check_rule(const GNIPExpression& rule);

}  // namespace grindle::gnip
