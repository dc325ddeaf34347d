#pragma once
// What the program knows of a stat key ("0", "188,3", "5007"): the key a bracketed stat number
// names, whether a tooltip line ever fills it, and the span of values an item can carry.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace grindle::gnip {

// The key of the game's stat N with parameter 0: "N", or "N,0" for a stat whose keys carry a
// parameter (a class, skill tab or skill). Empty when the game has no stat N.
std::string stat_key_of_number(std::string_view digits);

// True when some tooltip line fills the key (the reader also fills the plain "N" of a key "N,p").
bool stat_is_read(const std::string& key);

// The values an item can carry under the key, where the game's data tells it: the span of the
// value the game saves. None for keys whose value here is something else (a skill number, a
// tooltip total such as the defence, a poison damage over time) or that the game never saves.
std::optional<std::pair<long long, long long>> stat_range(const std::string& key);

}  // namespace grindle::gnip
