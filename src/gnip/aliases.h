#pragma once
// The rule language's alias tables: words for item classes, qualities, flags, types and stats,
// mapped to the numbers (as text) that the item records carry. Built once, read-only afterwards.
#include "item_data/item_data.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace grindle::gnip {

// A word table: lookup by word, and iteration in definition order.
class AliasTable {
 public:
  AliasTable() = default;
  explicit AliasTable(std::vector<std::pair<std::string, std::string>> rows);

  const std::string* find(std::string_view word) const;
  bool contains(std::string_view word) const { return find(word) != nullptr; }
  const std::vector<std::pair<std::string, std::string>>& rows() const { return rows_; }
  size_t size() const { return rows_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> rows_;
  std::unordered_map<std::string, size_t> index_;
};

const AliasTable& NTIPAliasClass();
const AliasTable& NTIPAliasQuality();
const AliasTable& NTIPAliasClassID();
const AliasTable& NTIPAliasFlag();
const AliasTable& NTIPAliasType();
const AliasTable& NTIPAliasStat();
const std::vector<item_data::UniqueAndSetEntry>& UniqueAndSetData();

// (base alias word, "unique" or "set") of a unique or set item name, or two empty texts.
std::pair<std::string, std::string> find_unique_or_set_base(std::string_view name);

// The first word of NTIPAliasStat with this value ("" when none).
const std::string& stat_word_of(std::string_view value);

}  // namespace grindle::gnip
