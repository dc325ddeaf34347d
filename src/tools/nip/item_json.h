#pragma once
// Item records for the rule checker, written the way a user knows the item: words where the
// record holds numbers ("ring", "rare", "fcr", "ethereal"), and types and base derived from the
// item class when they are left out.
#include "gnip/item_record.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace grindle::nip_tool {

// Fills in numbers for words and the derived fields; nothing (and an error) when it cannot,
// among others for a record nested deeper than kMaxItemDepth.
std::optional<gnip::ItemRecord> item_from_user_json(const nlohmann::json& j, std::string* error);

// What a record holds that no rule reads: keys of its own, stat and flag names no table knows.
// One text per finding, such as `unknown key "colour"` or `unknown stat "fcrr"`.
std::vector<std::string> unread_parts(const nlohmann::json& j);

// An item record is a few levels deep; a deeper one is refused before anything walks it.
inline constexpr size_t kMaxItemDepth = 16;
// The nesting depth of a JSON value (a number 0, [] 1, [[1]] 2), counted without recursion and
// stopping past `limit`.
size_t json_depth(const nlohmann::json& j, size_t limit);

}  // namespace grindle::nip_tool
