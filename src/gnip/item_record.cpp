#include "gnip/item_record.h"

#include "gnip/aliases.h"
#include "item_data/item_data.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace grindle::gnip {

namespace {
// A whole number that fits T: a value out of range (or a fraction) is refused rather than
// converted, which would be undefined.
template <typename T>
bool whole_number(const nlohmann::json& v) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<T>::max());
    const long long n = v.get<long long>();
    return n >= static_cast<long long>(std::numeric_limits<T>::min()) && n <= static_cast<long long>(std::numeric_limits<T>::max());
  }
  if (!v.is_number_float()) return false;
  const double d = v.get<double>();
  return std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(std::numeric_limits<T>::min()) &&
         d < static_cast<double>(std::numeric_limits<T>::max());
}

template <typename T>
bool fits(const nlohmann::json& v) {
  if constexpr (std::is_integral_v<T>) {
    return whole_number<T>(v);
  } else if constexpr (std::is_same_v<T, std::vector<int>>) {
    if (!v.is_array()) return false;
    for (const auto& e : v)
      if (!whole_number<int>(e)) return false;
  }
  return true;
}

template <typename T>
bool read(const nlohmann::json& j, const char* key, T& out, std::string* error) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  auto bad = [&] {
    if (error) *error = std::string("bad value for \"") + key + "\"";
    return false;
  };
  if (!fits<T>(*it)) return bad();
  try {
    out = it->get<T>();
    return true;
  } catch (const nlohmann::json::exception&) {
    return bad();
  }
}
}  // namespace

std::optional<ItemRecord> ItemRecord::from_json(const nlohmann::json& j, std::string* error) {
  if (!j.is_object()) {
    if (error) *error = "the item must be a JSON object";
    return std::nullopt;
  }
  ItemRecord r;
  bool ok = read(j, "name", r.name, error) && read(j, "quality", r.quality, error) &&
            read(j, "text", r.text, error) && read(j, "color", r.color, error) &&
            read(j, "NTIPAliasType", r.NTIPAliasType, error) && read(j, "NTIPAliasFlag", r.NTIPAliasFlag, error);
  if (!ok) return std::nullopt;
  std::string idname;
  long long amount = 0;
  int v = 0;
  std::map<std::string, double> stats;
  if (j.contains("NTIPAliasIdName") && !j["NTIPAliasIdName"].is_null()) {
    if (!read(j, "NTIPAliasIdName", idname, error)) return std::nullopt;
    r.NTIPAliasIdName = idname;
  }
  if (j.contains("amount") && !j["amount"].is_null()) {
    if (!read(j, "amount", amount, error)) return std::nullopt;
    r.amount = amount;
  }
  for (auto [key, field] : {std::pair{"NTIPAliasClassID", &r.NTIPAliasClassID},
                            std::pair{"NTIPAliasClass", &r.NTIPAliasClass},
                            std::pair{"NTIPAliasQuality", &r.NTIPAliasQuality}}) {
    if (j.contains(key) && !j[key].is_null()) {
      if (!read(j, key, v, error)) return std::nullopt;
      *field = v;
    }
  }
  if (j.contains("NTIPAliasStat") && !j["NTIPAliasStat"].is_null()) {
    if (!read(j, "NTIPAliasStat", stats, error)) return std::nullopt;
    r.NTIPAliasStat = stats;
  }
  if (j.contains("base")) {
    const auto& b = j["base"];
    if (b.is_object() && b.contains("DisplayName") && b["DisplayName"].is_string())
      r.base_name = b["DisplayName"].get<std::string>();
    else if (b.is_string())
      r.base_name = b.get<std::string>();
  }
  return r;
}

nlohmann::json ItemRecord::to_json() const {
  nlohmann::json j;
  j["name"] = name;
  j["quality"] = quality;
  j["text"] = text;
  j["color"] = color;
  j["base"] = {{"DisplayName", base_name}};
  if (amount) j["amount"] = *amount;
  j["NTIPAliasIdName"] = NTIPAliasIdName ? nlohmann::json(*NTIPAliasIdName) : nlohmann::json();
  j["NTIPAliasType"] = NTIPAliasType;
  j["NTIPAliasClassID"] = NTIPAliasClassID ? nlohmann::json(*NTIPAliasClassID) : nlohmann::json();
  j["NTIPAliasClass"] = NTIPAliasClass ? nlohmann::json(*NTIPAliasClass) : nlohmann::json();
  j["NTIPAliasQuality"] = NTIPAliasQuality ? nlohmann::json(*NTIPAliasQuality) : nlohmann::json();
  j["NTIPAliasStat"] = NTIPAliasStat ? nlohmann::json(*NTIPAliasStat) : nlohmann::json();
  j["NTIPAliasFlag"] = NTIPAliasFlag;
  return j;
}

std::vector<int> type_numbers_of(const std::string& display_name) {
  std::vector<int> out;
  const auto& data = item_data::gnip_item_type_data();
  auto it = data.find(display_name);
  if (it == data.end()) return out;
  for (const auto& word : it->second) {
    const std::string* v = NTIPAliasType().find(word);
    int n = 0;
    if (v && std::from_chars(v->data(), v->data() + v->size(), n).ec == std::errc()) out.push_back(n);
  }
  return out;
}

}  // namespace grindle::gnip
