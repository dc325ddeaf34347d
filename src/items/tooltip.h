#pragma once
// Reading the tooltip of the item under the mouse in an inventory panel: the box is found by its
// dark colour beside an inventory panel with the slot mark below it, read in one OCR call, its
// quality told by the colour of its first line, and its text parsed into a HoveredItem: base
// record, unique or set record, identified and ethereal state and the properties keyed the way
// the item rules expect them.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "gnip/item_record.h"
#include "item_data/item_data.h"
#include "items/item_quality.h"
#include "ocr/ocr.h"

namespace grindle::d2r_image {

struct HoveredItem {
  std::string Name;
  std::string Quality;
  std::string Text;  // the kept lines joined by "|"
  item_data::ItemRecord BaseItem;
  std::optional<item_data::ItemRecord> Item;  // unique/set record, the base, or {DisplayName} of a runeword
  std::string NTIPAliasIdName;
  std::vector<int> NTIPAliasType;
  int NTIPAliasClassID = -1;
  int NTIPAliasClass = 0;
  int NTIPAliasQuality = 0;
  std::map<std::string, int> NTIPAliasStat;
  std::map<std::string, bool> NTIPAliasFlag;  // "0x10" identified, "0x400000" ethereal, "0x4000000" runeword

  // The rule-facing record: the twelve fields under their names, in order.
  nlohmann::ordered_json as_dict() const;
  // The record the rules evaluate.
  gnip::ItemRecord to_rule_record() const;
};

struct ParseResult {
  std::optional<HoveredItem> item;
  std::string error;  // why the text could not be resolved (item empty)
};

// quality: a quality text ("unique", "gray", ...); text: the tooltip's OCR text.
ParseResult parse_item(const std::string& quality, const std::string& text);

// The tooltip box of `image` (a full frame): its ItemText (empty when there is none) and the
// quality text of its first line.
std::pair<ItemText, std::optional<std::string>> crop_item_tooltip(const cv::Mat& image,
                                                                  const std::string& model = ocr::kHoverModel);

// Crops and parses. A parse failure is logged and its box saved under log/screenshots/info.
std::pair<std::optional<HoveredItem>, ItemText> get_hovered_item(const cv::Mat& image,
                                                                 const std::string& model = ocr::kHoverModel);

// The quality of a tooltip's first line from the top rows of the box: the first of the quality
// colours (set, unique, rare, magic, crafted, normal, grey) that covers a fair share of the text
// pixels there. `ocr_text` tells a superior grey item from a plain grey one.
std::string tooltip_quality(const cv::Mat& box, const std::string& ocr_text);

}  // namespace grindle::d2r_image
