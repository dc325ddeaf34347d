#include "gnip/aliases.h"

#include <cctype>

#include "utils/text.h"

namespace grindle::gnip {

AliasTable::AliasTable(std::vector<std::pair<std::string, std::string>> rows) : rows_(std::move(rows)) {
  for (size_t i = 0; i < rows_.size(); ++i) index_[rows_[i].first] = i;
}

const std::string* AliasTable::find(std::string_view word) const {
  auto it = index_.find(std::string(word));
  return it == index_.end() ? nullptr : &rows_[it->second].second;
}

const AliasTable& NTIPAliasClass() {
  static const AliasTable t({{"normal", "0"}, {"exceptional", "1"}, {"elite", "2"}});
  return t;
}

const AliasTable& NTIPAliasQuality() {
  static const AliasTable t({{"lowquality", "1"},
                             {"normal", "2"},
                             {"superior", "3"},
                             {"magic", "4"},
                             {"set", "5"},
                             {"rare", "6"},
                             {"unique", "7"},
                             {"crafted", "8"}});
  return t;
}

const AliasTable& NTIPAliasFlag() {
  static const AliasTable t(
      {{"identified", "0x10"}, {"eth", "0x400000"}, {"ethereal", "0x400000"}, {"runeword", "0x4000000"}});
  return t;
}

const AliasTable& NTIPAliasClassID() {
  static const AliasTable t(item_data::class_id_words());
  return t;
}

const AliasTable& NTIPAliasType() {
  static const AliasTable t(item_data::type_words());
  return t;
}

const AliasTable& NTIPAliasStat() {
  static const AliasTable t(item_data::stat_words());
  return t;
}

const std::vector<item_data::UniqueAndSetEntry>& UniqueAndSetData() { return item_data::unique_and_set_data(); }

std::pair<std::string, std::string> find_unique_or_set_base(std::string_view name) {
  // In table order: each base's unique names, then its set names; the first occurrence counts.
  static const std::unordered_map<std::string, std::pair<std::string, std::string>> names = [&] {
    std::unordered_map<std::string, std::pair<std::string, std::string>> m;
    for (const auto& e : UniqueAndSetData()) {
      for (const auto& u : e.uniques) m.emplace(text::to_lower(u), std::pair<std::string, std::string>{e.base, "unique"});
      for (const auto& s : e.sets) m.emplace(text::to_lower(s), std::pair<std::string, std::string>{e.base, "set"});
    }
    return m;
  }();
  auto it = names.find(text::to_lower(name));
  return it == names.end() ? std::pair<std::string, std::string>{} : it->second;
}

const std::string& stat_word_of(std::string_view value) {
  static const std::unordered_map<std::string, std::string> first = [] {
    std::unordered_map<std::string, std::string> m;
    for (const auto& [w, v] : NTIPAliasStat().rows()) m.emplace(v, w);
    return m;
  }();
  static const std::string none;
  auto it = first.find(std::string(value));
  return it == first.end() ? none : it->second;
}

}  // namespace grindle::gnip
