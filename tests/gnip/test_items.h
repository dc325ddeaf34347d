#pragma once
// Item records for the rule tests, written with words: {"NTIPAliasClassID": "ring", ...}.
#include "gnip/item_record.h"
#include "tools/nip/item_json.h"

#include <gtest/gtest.h>

#include <string>

namespace grindle::gnip::testing {

inline ItemRecord item(const std::string& json) {
  std::string error;
  auto r = nip_tool::item_from_user_json(nlohmann::json::parse(json), &error);
  if (!r) ADD_FAILURE() << "bad test item " << json << ": " << error;
  return r ? *r : ItemRecord{};
}

}  // namespace grindle::gnip::testing
