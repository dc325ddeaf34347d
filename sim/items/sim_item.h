#pragma once
// An item of the simulated game as the game knows it: what its tooltip and its ground label
// show, line by line and colour by colour, and the facts behind them (quality, base, unique or
// set record, identified and ethereal state, sockets, gold amount, the stat lines written from
// the item-data patterns with their numbers).
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace grindle::sim::items {

// The colours the game writes item text in.
enum class TextColour { white, gray, blue, green, yellow, gold, orange, red };
const char* colour_name(TextColour c);

// What kind of item it is (the generator's choice).
enum class Kind {
  normal, superior, low_quality, socketed,  // plain bases (socketed: grey name, sockets or ethereal)
  magic, rare, set, unique, crafted, runeword,
  rune, gem, potion, gold,
};
const char* kind_name(Kind k);

struct TextLine {
  std::string text;  // as the game writes it (upper case)
  TextColour colour = TextColour::white;
};

// A property line written from a stat-line pattern: `pattern` indexes the item data's pattern
// table, `numbers` are the values written into its fields, in order.
struct StatLine {
  std::string text;
  std::size_t pattern = 0;
  std::vector<int> numbers;
};

struct Item {
  Kind kind = Kind::normal;
  std::string name;          // first tooltip line
  std::string base;          // base display name as written (upper case): "SHAKO", "EL RUNE", "GOLD"
  std::string base_key;      // the item-data key word of the base ("shako", "elrune", "gold")
  std::string record_name;   // DisplayName of the unique or set record, or the runeword's name
  std::string prefix;        // quality prefix written before the base: "SUPERIOR", "CRUDE", ...
  bool identified = true;
  bool ethereal = false;
  int sockets = 0;
  long amount = 0;           // gold piles
  cv::Size size{1, 1};       // inventory slots (width, height)
  std::vector<TextLine> tooltip;  // every tooltip line, top to bottom
  std::vector<StatLine> stats;    // the property lines among them written from patterns
  std::vector<TextLine> label;    // ground label lines, top to bottom (one box)
};

}  // namespace grindle::sim::items
