#pragma once
// Reading the item labels on the ground: every label of a frame is found by its quality colour
// on its dark box, all are read in one OCR call, and each text is resolved to a base record and a
// quality (gold piles, magic names, runes and crafted items told apart in orange, runeword names
// joined with the grey base label below them, identified uniques with their base label).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "gnip/item_record.h"
#include "item_data/item_data.h"
#include "items/item_quality.h"

namespace grindle::d2r_image {

// The colour keys of labels, in the order they are searched, and the quality of each.
const std::vector<std::string>& item_colors();
ItemQuality quality_of_color(const std::string& color_key);

struct GroundItem {
  cv::Rect BoundingBox;         // screen pixels
  cv::Rect BoundingBoxMonitor;  // corner in monitor pixels, same size
  cv::Point Center;
  cv::Point CenterMonitor;
  int Distance = 0;             // from the box's top-left corner to the screen centre
  std::string Name;
  std::string Color;
  std::string Quality;          // an ItemQuality text or an ItemQualityKeyword text ("SUPERIOR")
  std::string Text;
  std::optional<std::string> Amount;  // gold
  item_data::ItemRecord BaseItem;
  std::optional<nlohmann::ordered_json> Item;  // the item record when it differs from the base
  std::vector<int> NTIPAliasType;
  int NTIPAliasClassID = -1;
  std::optional<int> NTIPAliasClass;
  int NTIPAliasQuality = 0;
  std::map<std::string, bool> NTIPAliasFlag;  // "0x10", "0x4000000", "0x400000"
  std::string ID;   // the same for labels that read alike, wherever they lie
  std::string UID;  // ID plus the centre

  nlohmann::ordered_json as_dict() const;
  gnip::ItemRecord to_rule_record() const;
};

struct GroundItemList {
  std::vector<GroundItem> items;
};

// The label regions of a frame, with their colour and quality, cut from the frame and from the
// cleaned frame (HUD, highlighted label and everything connected to the frame border blacked
// out). No OCR.
std::vector<ItemText> crop_text_clusters(const cv::Mat& image, int margin = 5);

// Finds, reads and resolves every label of a full game frame.
GroundItemList get_ground_loot(const cv::Mat& image);

// The resolution on its own, for labels already read (text set in ocr_result).
GroundItemList resolve_labels(const std::vector<ItemText>& labels);

}  // namespace grindle::d2r_image
