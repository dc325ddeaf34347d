#pragma once
// Builds the OCR dictionary (assets/word_lists/all_words.txt) from the game's data tables: the
// words of item names, unique and set names, runeword names, magic and rare affixes, skill names
// and the stat and tooltip lines, upper-cased as the game's tooltips and labels show them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace grindle::wordlist {

// The words of one game string: colour codes and printf placeholders dropped, split at white
// space, each token upper-cased. A token is kept as written (with its punctuation, e.g. "DEFENSE:")
// and also with the punctuation around it stripped ("DEFENSE"). Tokens without a letter or with
// non-ASCII characters are dropped.
std::vector<std::string> words_of(std::string_view game_string);

// Every word of the tables under `d2data_dir`, without duplicates, in a stable order (sorted).
// Throws std::runtime_error naming the file when a table is missing or unreadable.
std::vector<std::string> build_word_list(const std::filesystem::path& d2data_dir);

}  // namespace grindle::wordlist
