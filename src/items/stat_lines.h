#pragma once
// Tooltip property lines read into the rule-facing stats, and item names into rule types.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grindle::d2r_image {

// The stat-line reading: each line whose digit-free form is a known pattern and that matches the
// pattern (numbers as signed integers, letters in any case, the whole line) sets the pattern's
// stat keys to its numbers; later lines overwrite earlier ones. A key "N,P" also sets "N": to the
// skill id P for the skill-casting and charged stats, else to the same value.
std::map<std::string, int> find_gnip_pattern_match(const std::vector<std::string>& lines);

// The numbers of `line` when it matches `pattern` ("{:d}" fields), else nothing.
std::optional<std::vector<int>> match_stat_pattern(std::string_view pattern, std::string_view line);

// The rule type numbers of an item's display name (most specific first); unknown names and type
// words are logged and left out.
std::vector<int> basename_to_types(const std::string& display_name);

}  // namespace grindle::d2r_image
