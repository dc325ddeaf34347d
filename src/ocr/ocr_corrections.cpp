#include "ocr/ocr_corrections.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "utils/logger.h"
#include "ocr/ocr_pattern.h"
#include "utils/misc.h"
#include "utils/paths.h"
#include "utils/text.h"

namespace grindle::ocr {

const std::vector<std::pair<std::string, std::string>> ERROR_RESOLUTION_MAP = {
    {"SHIFLD", "SHIELD"},     {"SPFAR", "SPEAR"},         {"GLOVFS", "GLOVES"},     {"GOLP", "GOLD"},
    {"TELEFORT", "TELEPORT"}, {"TROPHV", "TROPHY"},       {"CLAVMORE", "CLAYMORE"}, {"MAKIMUM", "MAXIMUM"},
    {"DEKTERITY", "DEXTERITY"}, {"DERTERITY", "DEXTERITY"}, {"QUAHTITY", "QUANTITY"}, {"DEFERSE", "DEFENSE"},
    {"ARMGR", "ARMOR"},       {"ARMER", "ARMOR"},         {"COMDAT", "COMBAT"},     {"WEAPORS", "WEAPONS"},
    {"AXECLASS", "AXE CLASS"}, {"IOX%", "10%"},           {"IO%", "10%"},           {"TWYO", "TWO"},
    {"ATTRIOUTES", "ATTRIBUTES"}, {"MONARCHI", "MONARCH"}, {"10 RUNE", "IO RUNE"},  {"1O RUNE", "IO RUNE"},
    {"I0 RUNE", "IO RUNE"},   {"1IST RUNE", "IST RUNE"},  {"JAR RUNE", "JAH RUNE"}, {"YO", "TO"},
    {"QU AB", "QUHAB"},       {"QUAB", "QUHAB"},          {" :", ":"},
};

namespace {

// Replaces every occurrence of `from` (non-overlapping, left to right) by `to`.
bool replace_all(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return false;
  std::string out;
  size_t pos = 0, hit;
  bool any = false;
  while ((hit = s.find(from, pos)) != std::string::npos) {
    out.append(s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
    any = true;
  }
  if (!any) return false;
  out.append(s, pos, std::string::npos);
  s = std::move(out);
  return true;
}

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::vector<std::string> split_blanks(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    size_t j = i;
    while (j < s.size() && !is_blank(s[j])) ++j;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

bool has_letter(const std::string& w) {
  for (char c : w)
    if (std::isalpha(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// One lone-letter round: " X " anywhere, else " X" before a line break, else "X " after one.
bool lone_letter_round(std::string& s, char letter, char digit) {
  const std::string l(1, letter), d(1, digit);
  if (replace_all(s, " " + l + " ", " " + d + " ")) return true;
  if (replace_all(s, " " + l + "\n", " " + d + "\n")) return true;
  if (replace_all(s, "\n" + l + " ", "\n" + d + " ")) return true;
  return false;
}

constexpr int kMaxRounds = 30;
constexpr int kMaxDoubleIRuns = 10;

const Pattern& pattern_ii_u() {
  static const Pattern p("(?<=[A-Z])II|II(?=[A-Z])");
  return p;
}
const Pattern& pattern_oneone_u() {
  static const Pattern p("(?<=[A-Z])11|11(?=[A-Z])");
  return p;
}
const Pattern& pattern_i_1() {
  static const Pattern p("(?<=[%I0-9+\\-])I|I(?=[%I0-9+\\-])");
  return p;
}
const Pattern& pattern_one_i() {
  static const Pattern p("(?<=[A-Z])1|1(?=[A-Z])");
  return p;
}

}  // namespace

std::string fix_regexps(const std::string& input) {
  std::string text = input;
  int double_i_rounds = 0;
  while (true) {
    text = pattern_ii_u().replace_all(text, "U");
    text = pattern_oneone_u().replace_all(text, "U");
    text = pattern_i_1().replace_all(text, "1");
    text = pattern_one_i().replace_all(text, "I");
    for (auto [letter, digit] : {std::pair{'I', '1'}, std::pair{'S', '5'}, std::pair{'O', '0'}})
      for (int i = 0; i < kMaxRounds && lone_letter_round(text, letter, digit); ++i) {
      }
    bool replaced = false;
    for (int i = 0; i < kMaxRounds && replace_all(text, "II", "11"); ++i) {
      replaced = true;
      ++double_i_rounds;
    }
    if (!replaced || double_i_rounds >= kMaxDoubleIRuns) return text;
  }
}

std::string check_known_errors(const std::string& input) {
  std::string text = input;
  for (const auto& word : split_blanks(input))
    for (const auto& [key, replacement] : ERROR_RESOLUTION_MAP)
      if (key == word) {
        replace_all(text, key, replacement);
        logger::debug(fmt::format("_check_known_errors: {} -> {}", key, replacement));
      }
  for (const auto& [key, replacement] : ERROR_RESOLUTION_MAP)
    if (key.find(' ') != std::string::npos && replace_all(text, key, replacement))
      logger::debug(fmt::format("_check_known_errors: {} -> {}", key, replacement));
  return text;
}

Dictionary make_dictionary(const std::vector<std::string>& lines) {
  Dictionary d;
  for (const auto& line : lines) {
    auto w = text::trim(line);
    if (!w.empty() && d.set.insert(w).second) d.words.push_back(std::move(w));
  }
  return d;
}

const Dictionary& dictionary(const std::string& path) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<Dictionary>> loaded;
  const std::string key = paths::resolve(path).string();  // relative names are below the base folder
  std::lock_guard guard(lock);
  auto& slot = loaded[key];
  if (!slot) {
    std::ifstream in(key);
    if (!in) throw std::runtime_error(fmt::format("OCR word list \"{}\" cannot be read", path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    slot = std::make_unique<Dictionary>(make_dictionary(lines));
  }
  return *slot;
}

std::string correct_words(const std::string& text, const Dictionary& dict) {
  constexpr double kThreshold = 0.6;
  auto best_of = [&](const std::string& w) { return misc::find_best_match(w, dict.words); };
  auto keep = [&](const std::string& w) {
    return dict.contains(w) || !has_letter(w) || (w.size() > 1 && w.front() == '\'' && w.back() == '\'');
  };
  std::string out;
  size_t start = 0;
  bool first_line = true;
  while (true) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const auto words = split_blanks(line);
    std::vector<std::string> fixed;
    std::optional<misc::BestMatchResult> carried;
    bool skip_next = false;
    for (size_t i = 0; i < words.size(); ++i) {
      if (skip_next) {
        skip_next = false;
        continue;
      }
      const auto& w = words[i];
      if (keep(w)) {
        fixed.push_back(w);
        carried.reset();
        continue;
      }
      const auto best = carried ? *carried : best_of(w);
      carried.reset();
      const auto or_word = [&](const misc::BestMatchResult& m) {
        return m.score_normalized >= kThreshold ? m.match : w;
      };
      if (i + 1 == words.size() || dict.contains(words[i + 1]) || !has_letter(words[i + 1])) {
        fixed.push_back(or_word(best));
        continue;
      }
      const auto next = best_of(words[i + 1]);
      const auto joined = best_of(w + " " + words[i + 1]);
      if (joined.score < best.score + next.score) {
        fixed.push_back(joined.match);
        skip_next = true;
      } else {
        fixed.push_back(or_word(best));
        carried = next;
      }
    }
    if (!first_line) out += '\n';
    first_line = false;
    for (size_t i = 0; i < fixed.size(); ++i) {
      if (i) out += ' ';
      out += fixed[i];
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace grindle::ocr
