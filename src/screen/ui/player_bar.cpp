#include "screen/ui/player_bar.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "core/config.h"
#include "utils/logger.h"
#include "input/custom_mouse.h"
#include "ocr/ocr.h"
#include "screen/screen.h"
#include "utils/misc.h"
#include "utils/text.h"
#include "utils/wait.h"

namespace grindle::ui::player_bar {
namespace {

std::vector<std::string> split_at_blanks(const std::string& text) {
  std::vector<std::string> words;
  std::size_t from = 0;
  while (true) {
    const auto at = text.find(' ', from);
    words.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return words;
    from = at + 1;
  }
}

// The words as a list for the log line: ['EXPERIENCE:', '1,234'].
std::string as_list(const std::vector<std::string>& words) {
  std::string out = "[";
  for (std::size_t i = 0; i < words.size(); ++i) out += (i ? ", '" : "'") + words[i] + "'";
  return out + "]";
}

// Letters the OCR gives for digits of the game's font inside a number.
char as_digit(char c) {
  switch (c) {
    case 'O': case 'o': case 'D': return '0';
    case 'S': case 's': return '5';
    case 'I': case 'l': case '|': return '1';
    case 'B': return '8';
    default: return c;
  }
}

std::int64_t to_number(const std::string& word) {
  std::string digits;
  // A word of digits, group marks and letters that look like digits is a number.
  const bool numeric = std::all_of(word.begin(), word.end(), [](char c) {
    return c == ',' || c == '.' || std::isdigit(static_cast<unsigned char>(as_digit(c))) ||
           std::isspace(static_cast<unsigned char>(c));
  });
  for (const char c : word)
    if (c != ',' && c != '.') digits += numeric ? as_digit(c) : c;
  // Blanks and line ends around the number are no part of it.
  const auto b = digits.find_first_not_of(" \t\r\n");
  const auto e = digits.find_last_not_of(" \t\r\n");
  const std::string core = b == std::string::npos ? std::string() : digits.substr(b, e - b + 1);
  if (core.empty() || core.size() > 18 || !std::all_of(core.begin(), core.end(), [](unsigned char c) { return std::isdigit(c); })) {
    throw std::invalid_argument(fmt::format("invalid literal for int() with base 10: '{}'", word));
  }
  return std::stoll(core);
}

// The OCR sometimes reads a blank after the comma of a digit group ("3,229, 756"): such blanks
// are dropped before the text is split.
std::string join_digit_groups(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    const bool group_mark = (text[i] == ',' || text[i] == '.') && i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]));
    if (!group_mark) continue;
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    if (j > i + 1 && j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) i = j - 1;
  }
  return out;
}

}  // namespace

Experience parse_experience(const std::string& text) {
  std::vector<std::string> words = split_at_blanks(join_digit_groups(text));
  try {
    const auto it = std::find_if(words.begin(), words.end(), [](const std::string& w) {
      const auto e = w.find_last_not_of(" \t\r\n");
      return text::to_upper(e == std::string::npos ? w : w.substr(0, e + 1)) == "EXPERIENCE:";
    });
    if (it == words.end()) throw std::invalid_argument("'EXPERIENCE:' is not in list");
    const auto at = static_cast<std::size_t>(it - words.begin());
    if (at + 3 >= words.size()) throw std::out_of_range("list index out of range");
    return {to_number(words[at + 1]), to_number(words[at + 3])};
  } catch (const std::exception& e) {
    logger::warning(fmt::format("EXP OCR Error: {}. Exception: {}", as_list(words), e.what()));
    return {0, 0};
  }
}

std::string read_experience_text(const cv::Mat& img) {
  const cv::Mat cut = misc::cut_roi(img, misc::to_rect(config::ui_roi("xp_bar_text")));
  if (cut.empty()) return {};
  const auto results = ocr::image_to_text(cut, {.model = ocr::kGroundModel,
                                                .psm = 7,
                                                .scale = 1.3,
                                                .crop_pad = true,
                                                .erode = true,
                                                .invert = true,
                                                .digits_only = false,
                                                .fix_regexps = false,
                                                .check_known_errors = false,
                                                .correct_words = false});
  return results.empty() ? std::string() : results.front().text;
}

Experience get_experience() {
  const cv::Point bar(config::ui_pos("xp_bar_x"), config::ui_pos("xp_bar_y"));
  const cv::Point at = screen::convert_screen_to_monitor(bar);
  custom_mouse::mouse::move(at, custom_mouse::Move::absolute, {8, 1});
  wait(0.05s);
  const cv::Mat img = screen::grab();
  custom_mouse::mouse::move(cv::Point(at.x, at.y - 50), custom_mouse::Move::absolute, {8, 1});
  return parse_experience(read_experience_text(img));
}

}  // namespace grindle::ui::player_bar
