#include "word_list.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "utils/text.h"

namespace grindle::wordlist {
namespace {

using nlohmann::json;

json read_table(const std::filesystem::path& dir, const std::string& name) {
  const auto path = dir / name;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("word list: cannot read " + path.string());
  try {
    return json::parse(in);
  } catch (const json::exception& e) {
    throw std::runtime_error("word list: " + path.string() + " is not valid JSON: " + e.what());
  }
}

bool is_word_char(unsigned char c) { return std::isalnum(c) != 0 || c == '\''; }

// Removes the game's colour codes ("\xC3\xBF" 'c' + one character) and printf-style
// placeholders (%d, %+d, %s, %i, %0 ... %9, %%).
std::string clean(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 3, "\xC3\xBF" "c") == 0) {
      i += 3;  // skips the colour letter too
      continue;
    }
    if (s[i] == '%') {
      size_t j = i + 1;
      while (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
      if (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) != 0 || s[j] == '%')) {
        out += ' ';
        i = j;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string text_of(const json& strings, const json& key) {
  if (!key.is_string()) return {};
  auto k = key.get<std::string>();
  auto it = strings.find(k);
  if (it != strings.end() && it->is_string()) return it->get<std::string>();
  return k;
}

}  // namespace

std::vector<std::string> words_of(std::string_view game_string) {
  std::vector<std::string> out;
  const std::string s = clean(game_string);
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])) != 0) ++i;
    size_t j = i;
    while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j])) == 0) ++j;
    if (j > i) {
      std::string token = s.substr(i, j - i);
      const bool ascii = std::all_of(token.begin(), token.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      });
      const bool letter = std::any_of(token.begin(), token.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0;
      });
      if (ascii && letter) {
        token = text::to_upper(token);
        out.push_back(token);
        size_t b = 0, e = token.size();
        while (b < e && !is_word_char(static_cast<unsigned char>(token[b]))) ++b;
        while (e > b && !is_word_char(static_cast<unsigned char>(token[e - 1]))) --e;
        std::string core = token.substr(b, e - b);
        // Possessive or quoting apostrophes at the ends are punctuation too.
        while (!core.empty() && core.front() == '\'') core.erase(core.begin());
        while (!core.empty() && core.back() == '\'') core.pop_back();
        if (!core.empty() && core != token &&
            std::any_of(core.begin(), core.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }))
          out.push_back(core);
      }
    }
    i = j;
  }
  return out;
}

std::vector<std::string> build_word_list(const std::filesystem::path& dir) {
  const json strings = read_table(dir, "localestrings-eng.json");
  std::set<std::string> words;
  auto add = [&](const std::string& text) {
    for (auto& w : words_of(text)) words.insert(std::move(w));
  };
  auto add_field = [&](const json& table, std::initializer_list<const char*> fields) {
    for (const auto& [_, row] : table.items()) {
      if (!row.is_object()) continue;
      for (const char* f : fields) {
        auto it = row.find(f);
        if (it != row.end()) add(text_of(strings, *it));
      }
    }
  };

  // Item bases: the name shown in the game is the string of "namestr".
  for (const char* table : {"armor.json", "weapons.json", "misc.json"})
    add_field(read_table(dir, table), {"namestr"});
  add_field(read_table(dir, "uniqueitems.json"), {"index"});
  add_field(read_table(dir, "setitems.json"), {"index"});
  add_field(read_table(dir, "sets.json"), {"name"});
  add_field(read_table(dir, "runes.json"), {"Name", "*Rune Name"});
  add_field(read_table(dir, "gems.json"), {"name"});
  add_field(read_table(dir, "magicprefix.json"), {"Name"});
  add_field(read_table(dir, "magicsuffix.json"), {"Name"});
  add_field(read_table(dir, "rareprefix.json"), {"name"});
  add_field(read_table(dir, "raresuffix.json"), {"name"});
  add_field(read_table(dir, "skilldesc.json"), {"str name"});
  add_field(read_table(dir, "itemstatcost.json"),
            {"descstrpos", "descstrneg", "descstr2", "dgrpstrpos", "dgrpstrneg", "dgrpstr2"});
  add_field(read_table(dir, "playerclass.json"), {"Player Class"});

  // Tooltip lines that are not stats: "Defense:", "Required Level:", "Unidentified",
  // attack speed classes, "Socketed", the class restrictions and the like.
  static const char* kPrefixes[] = {"ItemStats", "ModStr", "WeaponAttack", "WeaponDesc", "Socketable",
                                    "ItemExpcharmdesc", "strGemPlace", "ExInsertSockets", "Ethereal"};
  for (const auto& [key, value] : strings.items()) {
    if (!value.is_string()) continue;
    for (const char* p : kPrefixes) {
      if (key.rfind(p, 0) == 0) {
        add(value.get<std::string>());
        break;
      }
    }
  }
  // Quality prefixes of item names: "Low Quality", "Crude", ... and "Superior".
  const json low_quality = read_table(dir, "lowqualityitems.json");
  for (const auto& [_, name] : low_quality.items())
    if (name.is_string()) add(text_of(strings, name));
  for (const char* key : {"Hiquality", "Low Quality", "Damaged", "Cracked", "Crude"}) add(text_of(strings, key));
  for (const char* extra : {"Gold", "Unidentified", "Ethereal", "Socketed", "Quantity:"}) add(extra);
  return {words.begin(), words.end()};
}

}  // namespace grindle::wordlist
