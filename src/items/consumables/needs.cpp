#include "items/consumables/needs.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include <fmt/format.h>

#include "core/config.h"
#include "utils/logger.h"

namespace grindle::items {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Needs {
  std::mutex m;
  Consumables record;
};
Needs& needs() {
  static Needs n;
  return n;
}

// Belt capacity per potion kind: configured columns x rows, read once at first use.
struct Capacity {
  int rejuv = 0, health = 0, mana = 0;
};
const Capacity& capacity() {
  static const Capacity c = [] {
    const auto cfg = config::current();
    const int rows = cfg->integer(cfg->char_, "belt_rows");
    return Capacity{cfg->integer(cfg->char_, "belt_rejuv_columns") * rows,
                    cfg->integer(cfg->char_, "belt_hp_columns") * rows,
                    cfg->integer(cfg->char_, "belt_mp_columns") * rows};
  }();
  return c;
}

}  // namespace

std::optional<int> Consumables::get(const std::string& kind) const {
  if (kind == "tp") return tp;
  if (kind == "id") return id;
  if (kind == "rejuv") return rejuv;
  if (kind == "health") return health;
  if (kind == "mana") return mana;
  if (kind == "key") return key;
  return std::nullopt;
}

bool Consumables::set(const std::string& kind, int value) {
  int* f = kind == "tp"       ? &tp
           : kind == "id"     ? &id
           : kind == "rejuv"  ? &rejuv
           : kind == "health" ? &health
           : kind == "mana"   ? &mana
           : kind == "key"    ? &key
                              : nullptr;
  if (!f) return false;
  *f = value;
  return true;
}

int Consumables::any_needs() const { return tp + id + rejuv + health + mana + key; }

std::vector<std::pair<std::string, int>> Consumables::as_dict() const {
  return {{"tp", tp}, {"id", id}, {"rejuv", rejuv}, {"health", health}, {"mana", mana}, {"key", key}};
}

const std::map<std::string, std::string>& item_consumables_map() {
  static const std::map<std::string, std::string> m{
      {"rejuvenation potion", "rejuv"},   {"full rejuvenation potion", "rejuv"}, {"rejuvpotion", "rejuv"},
      {"super healing potion", "health"}, {"greater healing potion", "health"},  {"healing potion", "health"},
      {"healingpotion", "health"},        {"light healing potion", "health"},    {"minor healing potion", "health"},
      {"super mana potion", "mana"},      {"greater mana potion", "mana"},       {"mana potion", "mana"},
      {"manapotion", "mana"},             {"light mana potion", "mana"},         {"minor mana potion", "mana"},
      {"scroll of town portal", "tp"},    {"scroll of identify", "id"},          {"key", "key"},
  };
  return m;
}

std::string reduce_name(const std::string& name) {
  const std::string l = lower(name);
  const auto it = item_consumables_map().find(l);
  if (it != item_consumables_map().end()) return it->second;
  if (Consumables{}.get(name)) return name;
  logger::warning(fmt::format("adjust_consumable_need: unknown item: {}", name));
  return name;
}

Consumables get_needs() {
  std::lock_guard lk(needs().m);
  return needs().record;
}

int get_needs(const std::string& kind) {
  const std::string k = reduce_name(kind);
  std::lock_guard lk(needs().m);
  return needs().record.get(k).value_or(0);
}

void set_needs(const std::string& kind, int quantity) {
  const std::string k = reduce_name(kind);
  std::lock_guard lk(needs().m);
  needs().record.set(k, std::max(0, quantity));
}

void increment_need(const std::string& kind, int quantity) {
  const std::string k = reduce_name(kind);
  std::lock_guard lk(needs().m);
  const auto now = needs().record.get(k);
  if (now) needs().record.set(k, std::max(0, *now + quantity));
}

int get_remaining(const std::optional<std::string>& kind) {
  if (!kind) {
    logger::error("get_remaining: param item_name is required");
    return -1;
  }
  const std::string k = reduce_name(*kind);
  int cap;
  if (k == "health") cap = capacity().health;
  else if (k == "mana") cap = capacity().mana;
  else if (k == "rejuv") cap = capacity().rejuv;
  else if (k == "tp" || k == "id") cap = 20;
  else if (k == "key") cap = 12;
  else {
    logger::error(fmt::format("get_remaining: error with item_name={}", *kind));
    return -1;
  }
  return cap - get_needs(k);
}

bool should_buy(const std::optional<std::string>& kind, int min_remaining, int min_needed) {
  if (!kind) {
    logger::error("should_buy: param item_name is required");
    return false;
  }
  if (min_needed != 0) return get_needs(*kind) >= min_needed;
  if (min_remaining != 0) return get_remaining(*kind) <= min_remaining;
  logger::error("should_buy: need to specify min_remaining or min_needed");
  return false;
}

std::optional<std::string> is_consumable(const std::string& item_name) {
  const std::string l = lower(item_name);
  if (item_consumables_map().count(l)) return l;
  return std::nullopt;
}

}  // namespace grindle::items
