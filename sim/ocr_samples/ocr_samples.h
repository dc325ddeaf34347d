#pragma once
// Pictures of item text with the words they show, for training and checking the OCR models:
// tooltips and ground labels drawn by ItemTextPainter with the capture look, cut the way the
// readers cut them from a frame (a tooltip's box; a label's colour cluster with its margins).
// Deterministic for a seed.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/render/item_text.h"

namespace grindle::sim::render {

// The game's words: item names (bases, uniques, sets, magic and rare names, runes, runewords,
// gems, potions), stat lines with numbers of every width, and the fixed lines of a tooltip.
class TextVocabulary {
 public:
  // `d2data_dir`: the game's data tables (magic and rare affixes, runewords); throws
  // std::runtime_error when a table is missing.
  explicit TextVocabulary(const std::string& d2data_dir);

  std::string item_name(std::mt19937_64& rng) const;  // any item's first line
  std::string stat_line(std::mt19937_64& rng) const;   // a property or requirement line
  std::string label_text(std::mt19937_64& rng) const;  // what a ground label can show
  // Letters and digits that the font makes alike (D O 0 Q, H M N, I 1 L, S 5, B 8, ...), as words.
  std::string confusable_line(std::mt19937_64& rng) const;
  std::string number(std::mt19937_64& rng) const;  // 1 to 7 digits

  std::size_t size() const;  // number of distinct names and patterns

 private:
  std::vector<std::string> bases_, uniques_, sets_, prefixes_, suffixes_, rare_first_, rare_second_, runes_,
      runewords_, misc_, patterns_, fixed_;
};

struct TooltipSample {
  cv::Mat image;                   // the tooltip box with the capture look (what the reader cuts)
  std::vector<std::string> lines;  // the text of each line, top to bottom
  std::vector<cv::Rect> line_ink;  // each line's text in image coordinates
  int text_height = 0;
};

struct LabelSample {
  cv::Mat image;     // the label's cut from the cleaned frame, as the ground reader cuts it
  std::string text;
  cv::Rect ink;      // the text in image coordinates
  int text_height = 0;
};

struct SampleOptions {
  Realism realism;           // noise and jitter (never blur)
  int min_text_height = 0;   // 0: the game's range for the kind
  int max_text_height = 0;
  bool game_text_only = false;  // no look-alike letter drills, only what an item can show
};

// Text heights the game shows: tooltips 13 to 28, labels 11 to 24 (boxes of 10 to 26 px), with
// the smaller sizes drawn more often.
int pick_tooltip_height(std::mt19937_64& rng, const SampleOptions& o = {});
int pick_label_height(std::mt19937_64& rng, const SampleOptions& o = {});

TooltipSample make_tooltip_sample(const ItemTextPainter& painter, const TextVocabulary& vocabulary,
                                  std::mt19937_64& rng, const SampleOptions& options = {});
LabelSample make_label_sample(const ItemTextPainter& painter, const TextVocabulary& vocabulary,
                              std::mt19937_64& rng, const SampleOptions& options = {});
// The same with a given text and size (for fixed cases).
LabelSample make_label_sample(const ItemTextPainter& painter, const std::string& text, ItemColour colour,
                              int text_height, std::mt19937_64& rng, const SampleOptions& options = {});

// Bounding box of the pixels brighter than `level` in any channel; empty when there are none.
cv::Rect ink_box(const cv::Mat& bgr, int level);

}  // namespace grindle::sim::render
