#include "tools/nip/item_json.h"

#include "gnip/aliases.h"
#include "gnip/expression.h"
#include "item_data/item_data.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <unordered_map>

namespace grindle::nip_tool {

namespace {

std::string word_of(const std::string& s) {
  std::string out;
  for (unsigned char c : s)
    if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
  return out;
}

bool to_number(const nlohmann::json& v, const gnip::AliasTable& table, nlohmann::json& out) {
  if (v.is_number()) {
    out = v;
    return true;
  }
  if (!v.is_string()) return false;
  const std::string* s = table.find(word_of(v.get<std::string>()));
  if (!s) return false;
  int n = 0;
  auto r = std::from_chars(s->data(), s->data() + s->size(), n);
  if (r.ec != std::errc()) return false;
  out = n;
  return true;
}

const item_data::ItemRecord* record_of_class(int class_id) {
  // Built once: a file of items asks this for every record.
  static const std::unordered_map<int, const item_data::ItemRecord*> by_class = [] {
    std::unordered_map<int, const item_data::ItemRecord*> m;
    for (const auto* t : {&item_data::item_armor(), &item_data::item_weapons(), &item_data::item_misc()})
      for (const auto& [k, r] : *t) m.emplace(r.ntip_alias_class_id, &r);
    return m;
  }();
  auto it = by_class.find(class_id);
  return it == by_class.end() ? nullptr : it->second;
}

}  // namespace

size_t json_depth(const nlohmann::json& j, size_t limit) {
  // Depth-first with an explicit stack: a record nested 200,000 deep must not overflow ours.
  std::vector<std::pair<const nlohmann::json*, size_t>> todo{{&j, 0}};
  size_t deepest = 0;
  while (!todo.empty()) {
    auto [v, depth] = todo.back();
    todo.pop_back();
    if (!v->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    if (deepest > limit) return deepest;
    for (const auto& child : *v) todo.emplace_back(&child, depth + 1);
  }
  return deepest;
}

std::vector<std::string> unread_parts(const nlohmann::json& j) {
  std::vector<std::string> out;
  if (!j.is_object()) return out;
  static const std::set<std::string> keys = {"name", "quality", "text", "color", "base", "amount",
                                             "NTIPAliasIdName", "NTIPAliasType", "NTIPAliasClassID",
                                             "NTIPAliasClass", "NTIPAliasQuality", "NTIPAliasStat",
                                             "NTIPAliasFlag"};
  for (const auto& [k, v] : j.items())
    if (!keys.count(k)) out.push_back("unknown key \"" + k + "\"");
  if (auto s = j.find("NTIPAliasStat"); s != j.end() && s->is_object())
    for (const auto& [k, v] : s->items()) {
      const std::string* key = gnip::NTIPAliasStat().find(word_of(k));
      if (gnip::stat_slot(key ? *key : k) < 0) out.push_back("unknown stat \"" + k + "\"");
    }
  if (auto f = j.find("NTIPAliasFlag"); f != j.end() && f->is_object())
    for (const auto& [k, v] : f->items())
      if (!gnip::NTIPAliasFlag().find(word_of(k)) && gnip::flag_bit(k) < 0) out.push_back("unknown flag \"" + k + "\"");
  return out;
}

std::optional<gnip::ItemRecord> item_from_user_json(const nlohmann::json& in, std::string* error) {
  if (!in.is_object()) {
    if (error) *error = "the item must be a JSON object";
    return std::nullopt;
  }
  if (json_depth(in, kMaxItemDepth) > kMaxItemDepth) {
    if (error) *error = "the item is nested more than " + std::to_string(kMaxItemDepth) + " levels deep";
    return std::nullopt;
  }
  nlohmann::json j = in;
  auto bad = [&](const std::string& what) {
    if (error) *error = what;
    return std::nullopt;
  };
  if (j.contains("NTIPAliasClassID") && !j["NTIPAliasClassID"].is_null()) {
    nlohmann::json n;
    if (!to_number(j["NTIPAliasClassID"], gnip::NTIPAliasClassID(), n))
      return bad("unknown item class " + j["NTIPAliasClassID"].dump());
    j["NTIPAliasClassID"] = n;
  }
  if (j.contains("NTIPAliasQuality") && !j["NTIPAliasQuality"].is_null()) {
    nlohmann::json n;
    if (!to_number(j["NTIPAliasQuality"], gnip::NTIPAliasQuality(), n))
      return bad("unknown quality " + j["NTIPAliasQuality"].dump());
    j["NTIPAliasQuality"] = n;
  }
  if (j.contains("NTIPAliasClass") && !j["NTIPAliasClass"].is_null()) {
    nlohmann::json n;
    if (!to_number(j["NTIPAliasClass"], gnip::NTIPAliasClass(), n))
      return bad("unknown class " + j["NTIPAliasClass"].dump());
    j["NTIPAliasClass"] = n;
  }
  if (j.contains("NTIPAliasType") && j["NTIPAliasType"].is_array()) {
    nlohmann::json types = nlohmann::json::array();
    for (const auto& t : j["NTIPAliasType"]) {
      nlohmann::json n;
      if (!to_number(t, gnip::NTIPAliasType(), n)) return bad("unknown type " + t.dump());
      types.push_back(n);
    }
    j["NTIPAliasType"] = types;
  }
  if (j.contains("NTIPAliasStat") && j["NTIPAliasStat"].is_object()) {
    nlohmann::json stats = nlohmann::json::object();
    for (const auto& [k, v] : j["NTIPAliasStat"].items()) {
      const std::string* key = gnip::NTIPAliasStat().find(word_of(k));
      stats[key ? *key : k] = v;
    }
    j["NTIPAliasStat"] = stats;
  }
  if (j.contains("NTIPAliasFlag") && j["NTIPAliasFlag"].is_object()) {
    nlohmann::json flags = nlohmann::json::object();
    for (const auto& [k, v] : j["NTIPAliasFlag"].items()) {
      const std::string* key = gnip::NTIPAliasFlag().find(word_of(k));
      flags[key ? *key : k] = v;
    }
    j["NTIPAliasFlag"] = flags;
  }
  // Types and base from the item class, when left out.
  if (j.contains("NTIPAliasClassID") && j["NTIPAliasClassID"].is_number_integer()) {
    if (const auto* base = record_of_class(j["NTIPAliasClassID"].get<int>())) {
      if (!j.contains("base")) j["base"] = {{"DisplayName", base->display_name}};
      if (!j.contains("NTIPAliasType")) j["NTIPAliasType"] = gnip::type_numbers_of(base->display_name);
    }
  }
  return gnip::ItemRecord::from_json(j, error);
}

}  // namespace grindle::nip_tool
