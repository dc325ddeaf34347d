#include "item_data/item_lookup.h"

#include "utils/logger.h"
#include "utils/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace grindle::item_data {

namespace {

using Index = std::unordered_map<std::string, const ItemRecord*>;

constexpr const char* kBaseMisc[] = {"amulet", "ring", "grandcharm", "largecharm", "smallcharm",
                                     "jewel", "tomeofidentify", "tomeoftownportal", "keyofterror",
                                     "keyofhate", "keyofdestruction", "twistedessenceofsuffering",
                                     "burningessenceofterror", "chargedessenceofhatred",
                                     "festeringessenceofdestruction"};
constexpr const char* kConsumables[] = {
    "key", "scrollofidentify", "scrolloftownportal", "arrows", "bolts", "antidotepotion", "thawingpotion",
    "staminapotion", "minorhealingpotion", "lighthealingpotion", "healingpotion", "greaterhealingpotion",
    "superhealingpotion", "minormanapotion", "lightmanapotion", "manapotion", "greatermanapotion",
    "supermanapotion", "rejuvenationpotion", "fullrejuvenationpotion", "gold"};
constexpr const char* kGemGrades[] = {"chipped", "flawed", "", "flawless", "perfect"};
constexpr const char* kGemKinds[] = {"ruby", "sapphire", "topaz", "emerald", "diamond", "amethyst", "skull"};

struct Indexes {
  Index bases, consumables, gems, runes, uniques, sets;
  std::vector<std::string> lookup_keys;  // bases, consumables, gems, runes
  std::vector<std::string> unique_keys, set_keys;
};

const Indexes& indexes() {
  static const Indexes ix = [] {
    Indexes out;
    for (const auto* t : {&item_armor(), &item_weapons()})
      for (const auto& [k, r] : *t) out.bases[text::to_upper(k)] = &r;
    const auto& misc = item_misc();
    auto add_misc = [&](Index& index, const std::string& key) {
      auto it = misc.find(key);
      if (it != misc.end()) index[text::to_upper(key)] = &it->second;
    };
    for (const char* k : kBaseMisc) add_misc(out.bases, k);
    for (const char* k : kConsumables) add_misc(out.consumables, k);
    for (const char* g : kGemGrades)
      for (const char* k : kGemKinds) add_misc(out.gems, std::string(g) + k);
    for (const auto& [k, r] : misc)
      if (k.find("rune") != std::string::npos) out.runes[text::to_upper(k)] = &r;
    for (const auto& [k, r] : item_unique_items()) out.uniques[text::to_upper(k)] = &r;
    for (const auto& [k, r] : item_set_items()) out.sets[text::to_upper(k)] = &r;
    for (const auto* index : {&out.bases, &out.consumables, &out.gems, &out.runes}) {
      std::vector<std::string> keys;
      for (const auto& [k, r] : *index) keys.push_back(k);
      std::sort(keys.begin(), keys.end());
      out.lookup_keys.insert(out.lookup_keys.end(), keys.begin(), keys.end());
    }
    for (const auto& [k, r] : out.uniques) out.unique_keys.push_back(k);
    for (const auto& [k, r] : out.sets) out.set_keys.push_back(k);
    std::sort(out.unique_keys.begin(), out.unique_keys.end());
    std::sort(out.set_keys.begin(), out.set_keys.end());
    return out;
  }();
  return ix;
}

const ItemRecord* find_in(const Index& index, std::string_view name) {
  auto it = index.find(normalize_name(name));
  return it == index.end() ? nullptr : it->second;
}

// The distance when it is at most `limit`, else some value above `limit` (found early).
size_t levenshtein_within(std::string_view a, std::string_view b, size_t limit, std::vector<size_t>& row) {
  if (a.size() < b.size()) std::swap(a, b);
  if (a.size() - b.size() > limit) return limit + 1;
  row.resize(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    size_t row_min = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
      row_min = std::min(row_min, row[j]);
    }
    if (row_min > limit) return limit + 1;
  }
  return row[b.size()];
}

// Index of the closest entry (the first of equals) with a distance below `bound`; npos if none.
size_t best_below(std::string_view name, const std::vector<std::string>& list, size_t bound) {
  std::vector<size_t> row;
  size_t best = std::string::npos, best_d = bound;
  for (size_t i = 0; i < list.size() && best_d > 0; ++i) {
    size_t d = levenshtein_within(name, list[i], best_d - 1, row);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// Index of the closest entry; ties keep the first. Returns npos for an empty list.
// A misreading is near its word: look close first, everywhere only when nothing is close.
size_t best_match(std::string_view name, const std::vector<std::string>& list) {
  size_t near = best_below(name, list, std::max<size_t>(3, name.size() / 3) + 1);
  if (near != std::string::npos) return near;
  return best_below(name, list, std::numeric_limits<size_t>::max());
}

std::filesystem::path g_base_items_file = kBaseItemsFile;

}  // namespace

size_t levenshtein(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

std::string normalize_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == ' ' || c == '\'' || c == '-') continue;
    out += text::to_upper(c);
  }
  return out;
}

bool is_base(std::string_view name) { return get_base(name) != nullptr; }
const ItemRecord* get_base(std::string_view name) { return find_in(indexes().bases, name); }
bool is_consumable(std::string_view name) { return get_consumable(name) != nullptr; }
const ItemRecord* get_consumable(std::string_view name) { return find_in(indexes().consumables, name); }
bool is_gem(std::string_view name) { return get_gem(name) != nullptr; }
const ItemRecord* get_gem(std::string_view name) { return find_in(indexes().gems, name); }
bool is_rune(std::string_view name) { return get_rune(name) != nullptr; }
const ItemRecord* get_rune(std::string_view name) { return find_in(indexes().runes, name); }

namespace {
const ItemRecord* exact_by_name(std::string_view name) {
  const auto& ix = indexes();
  for (const auto* index : {&ix.bases, &ix.consumables, &ix.gems, &ix.runes})
    if (const auto* r = find_in(*index, name)) return r;
  return nullptr;
}
}  // namespace

const ItemRecord* get_by_name(std::string_view name) {
  if (const auto* r = exact_by_name(name)) return r;
  return exact_by_name(correct_name(name));
}

std::string correct_name(std::string_view name) {
  const auto& keys = indexes().lookup_keys;
  size_t i = best_match(normalize_name(name), keys);
  return i == std::string::npos ? std::string(name) : keys[i];
}

namespace {
const ItemRecord* find_named(const Index& index, const std::vector<std::string>& keys, std::string_view name,
                             bool fuzzy) {
  std::string n = normalize_name(name);
  auto it = index.find(n);
  if (it != index.end()) return it->second;
  if (!fuzzy) return nullptr;
  size_t i = best_match(n, keys);
  return i == std::string::npos ? nullptr : index.at(keys[i]);
}
}  // namespace

const ItemRecord* find_unique_item_by_name(std::string_view name, bool fuzzy) {
  return find_named(indexes().uniques, indexes().unique_keys, name, fuzzy);
}
const ItemRecord* find_set_item_by_name(std::string_view name, bool fuzzy) {
  return find_named(indexes().sets, indexes().set_keys, name, fuzzy);
}
const ItemRecord* find_set_or_unique_item_by_name(std::string_view name, std::string_view quality, bool fuzzy) {
  if (quality == "unique") return find_unique_item_by_name(name, fuzzy);
  if (quality == "set") return find_set_item_by_name(name, fuzzy);
  return nullptr;
}

void set_base_items_file(const std::filesystem::path& path) { g_base_items_file = path; }

const std::set<std::string>& base_items() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    std::ifstream in(g_base_items_file);
    if (in) {
      for (std::string line; std::getline(in, line);) {
        std::string s = text::trim(line);
        if (!s.empty()) out.insert(s);
      }
    }
    if (out.empty()) {
      logger::warning(fmt::format("Could not read {}, using the built-in base names", g_base_items_file.string()));
      for (const auto& n : generated_base_names()) out.insert(n);
    }
    return out;
  }();
  return names;
}

namespace {
// The word list as a vector, for closest-match search in a stable order.
const std::vector<std::string>& base_items_list() {
  static const std::vector<std::string> list(base_items().begin(), base_items().end());
  return list;
}
}  // namespace

std::string fuzzy_base_item_match(const std::string& name, double threshold) {
  const auto& list = base_items();
  if (list.count(name)) return name;
  const auto& v = base_items_list();
  size_t i = best_match(name, v);
  if (i == std::string::npos) return name;
  const std::string& match = v[i];
  double score = name.empty() ? 0.0
                              : 1.0 - static_cast<double>(levenshtein(name, match)) / static_cast<double>(name.size());
  if (match != name && score > threshold) {
    logger::debug(fmt::format("fuzzy_base_item_match: change {} -> {} (similarity: {:.1f}%)", name, match,
                              score * 100.0));
    return match;
  }
  return name;
}

const ItemRecord* find_base_item_from_magic_item_text(std::string_view text_in, bool identified) {
  const std::string text = text::trim(text_in);
  const auto& list = base_items();
  std::string base;
  if (identified) {
    std::string head = text;
    size_t of = text.find(" OF ");
    if (of != std::string::npos && of > 0) head = text.substr(0, of);
    std::vector<std::string> words;
    for (size_t p = 0; p < head.size();) {
      size_t q = head.find(' ', p);
      if (q == std::string::npos) q = head.size();
      if (q > p) words.push_back(head.substr(p, q - p));
      p = q + 1;
    }
    std::vector<std::string> candidates;
    for (size_t i = 0; i < words.size(); ++i) {
      std::string c;
      for (size_t j = i; j < words.size(); ++j) c += (j > i ? " " : "") + words[j];
      candidates.push_back(c);
    }
    for (const auto& c : candidates)
      if (list.count(c)) {
        base = c;
        break;
      }
    if (base.empty())
      for (const auto& c : candidates) {
        std::string f = fuzzy_base_item_match(c);
        if (f != c) {
          base = f;
          break;
        }
      }
  } else {
    if (list.count(text)) {
      base = text;
    } else {
      std::string f = fuzzy_base_item_match(text);
      if (f != text) base = f;
    }
  }
  if (base.empty()) {
    logger::warning(fmt::format("Could not find base item for {}, {}", text, identified ? "True" : "False"));
    return nullptr;
  }
  return get_base(base);
}

bool magic_item_is_identified(std::string_view text) { return !is_base(normalize_name(text)); }

}  // namespace grindle::item_data
