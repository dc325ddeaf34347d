#pragma once
// The three correction passes of the OCR service, in the order they run: character fix-ups by
// pattern, the table of known misreadings and the dictionary correction.
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace grindle::ocr {

// Known misreadings and their replacements, tried in this order.
extern const std::vector<std::pair<std::string, std::string>> ERROR_RESOLUTION_MAP;

// The dictionary of the correction pass: the stripped, non-empty lines of a word list, in file
// order without duplicates (the order decides ties between equally close entries).
struct Dictionary {
  std::vector<std::string> words;
  std::unordered_set<std::string> set;
  bool contains(const std::string& w) const { return set.count(w) != 0; }
};

Dictionary make_dictionary(const std::vector<std::string>& lines);
// The dictionary of `path`, read at its first use and kept for the rest of the run. Throws
// std::runtime_error when the file cannot be read.
const Dictionary& dictionary(const std::string& path);

// II/11 to U, I to 1 and 1 to I by their neighbours, then the lone I, S and O letters turned into
// digits, then remaining "II" into "11", repeated while that last step still finds something.
std::string fix_regexps(const std::string& text);
// Whole words found in ERROR_RESOLUTION_MAP are replaced everywhere in the text (inside other
// words too), then every key holding a blank is replaced wherever it occurs.
std::string check_known_errors(const std::string& text);
// Words not in the dictionary are replaced by their closest entry (Levenshtein) when it is close
// enough (normalised score at least 0.6); two neighbouring words are merged into one entry when
// the joined pair is closer to it than the halves are to their own matches. Blanks are
// normalised: words joined by one blank, lines stripped, empty lines kept.
std::string correct_words(const std::string& text, const Dictionary& dict);

}  // namespace grindle::ocr
