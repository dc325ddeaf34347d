#pragma once
// Item records for the rule checker, written the way a user knows the item: words where the
// record holds numbers ("ring", "rare", "fcr", "ethereal"), and types and base derived from the
// item class when they are left out.
#include "gnip/item_record.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace grindle::nip_tool {

// Fills in numbers for words and the derived fields; nothing (and an error) when it cannot.
std::optional<gnip::ItemRecord> item_from_user_json(const nlohmann::json& j, std::string* error);

}  // namespace grindle::nip_tool
