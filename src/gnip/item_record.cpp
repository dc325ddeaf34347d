#include "gnip/item_record.h"

namespace grindle::gnip {

namespace {
template <typename T>
bool read(const nlohmann::json& j, const char* key, T& out, std::string* error) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  try {
    out = it->get<T>();
    return true;
  } catch (const nlohmann::json::exception&) {
    if (error) *error = std::string("bad value for \"") + key + "\"";
    return false;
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

}  // namespace grindle::gnip
