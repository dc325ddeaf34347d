#pragma once
// The rule-facing record of an item (from a tooltip or a ground label): what the rules test.
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace grindle::gnip {

struct ItemRecord {
  std::string name;
  std::string quality;  // "normal", "magic", "rare", ... (as the reader names it)
  std::string text;
  std::string color;    // label colour: "white", "gray", "blue", "yellow", "gold", "green", "orange"
  std::string base_name;  // the base record's DisplayName ("Gold" for a gold pile)
  std::optional<long long> amount;  // gold amount on a label
  std::optional<std::string> NTIPAliasIdName;
  std::vector<int> NTIPAliasType;
  std::optional<int> NTIPAliasClassID;
  std::optional<int> NTIPAliasClass;
  std::optional<int> NTIPAliasQuality;
  std::optional<std::map<std::string, double>> NTIPAliasStat;  // stat key text -> value
  std::map<std::string, bool> NTIPAliasFlag;                   // flag key ("0x400000") -> set

  // Reads the record from its JSON form (the keys above; "base" may be {"DisplayName": ...}).
  // Returns nothing and fills error on a malformed record.
  static std::optional<ItemRecord> from_json(const nlohmann::json& j, std::string* error = nullptr);
  nlohmann::json to_json() const;
};

}  // namespace grindle::gnip
