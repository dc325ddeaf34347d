#pragma once
// Name lookups over the item data: exact by normalised name, then fuzzy (Levenshtein).
// Indexes are built once, on first use; the base-name word list is read on first use.
#include "item_data/item_data.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace grindle::item_data {

// Upper-case, with blanks, apostrophes and hyphens removed.
std::string normalize_name(std::string_view name);

bool is_base(std::string_view name);
const ItemRecord* get_base(std::string_view name);
bool is_consumable(std::string_view name);
const ItemRecord* get_consumable(std::string_view name);
bool is_gem(std::string_view name);
const ItemRecord* get_gem(std::string_view name);
bool is_rune(std::string_view name);
const ItemRecord* get_rune(std::string_view name);

// The exact item, or the nearest known one (bases, consumables, gems, runes).
const ItemRecord* get_by_name(std::string_view name);
// The closest key among the bases, consumables, gems and runes.
std::string correct_name(std::string_view name);

const ItemRecord* find_unique_item_by_name(std::string_view name, bool fuzzy = false);
const ItemRecord* find_set_item_by_name(std::string_view name, bool fuzzy = false);
// quality "unique" or "set"; any other gives null.
const ItemRecord* find_set_or_unique_item_by_name(std::string_view name, std::string_view quality,
                                                  bool fuzzy = false);

std::string fuzzy_base_item_match(const std::string& name, double threshold = 0.7);
const ItemRecord* find_base_item_from_magic_item_text(std::string_view text, bool identified);
bool magic_item_is_identified(std::string_view text);

// The base-name word list. The file is read once, on first use; when it cannot be read, the
// list generated with the program is used (and a warning logged).
inline constexpr const char* kBaseItemsFile = "assets/word_lists/base_items.txt";
void set_base_items_file(const std::filesystem::path& path);  // before the first use
const std::set<std::string>& base_items();

// Levenshtein distance, and the index of the closest entry (first of equals); -1 for none.
size_t levenshtein(std::string_view a, std::string_view b);

}  // namespace grindle::item_data
