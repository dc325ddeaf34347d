#pragma once
// The item vocabulary of the readers: qualities, the name prefixes that set a plain item's
// quality, the rule language's quality numbers, runeword names, and the text-region record that
// the tooltip and ground-label readers cut from a frame.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

#include "ocr/ocr.h"

namespace grindle::d2r_image {

enum class ItemQuality { Gray, Normal, Magic, Rare, Set, Unique, Crafted, Rune, Runeword, Orange, Superior, LowQuality };
// The further names of LowQuality.
inline constexpr ItemQuality Cracked = ItemQuality::LowQuality;
inline constexpr ItemQuality Crude = ItemQuality::LowQuality;
inline constexpr ItemQuality Damaged = ItemQuality::LowQuality;

// The twelve distinct members in order.
inline constexpr std::array<ItemQuality, 12> kItemQualities{
    ItemQuality::Gray,  ItemQuality::Normal, ItemQuality::Magic,    ItemQuality::Rare,
    ItemQuality::Set,   ItemQuality::Unique, ItemQuality::Crafted,  ItemQuality::Rune,
    ItemQuality::Runeword, ItemQuality::Orange, ItemQuality::Superior, ItemQuality::LowQuality};

// "gray", "normal", ..., "lowquality".
const char* to_text(ItemQuality q);
std::optional<ItemQuality> quality_from_text(std::string_view text);

// The name prefixes that set a normal item's quality, in the order they are tried.
enum class ItemQualityKeyword { LowQuality, Cracked, Crude, Damaged, Superior };
inline constexpr std::array<ItemQualityKeyword, 5> kItemQualityKeywords{
    ItemQualityKeyword::LowQuality, ItemQualityKeyword::Cracked, ItemQualityKeyword::Crude,
    ItemQualityKeyword::Damaged, ItemQualityKeyword::Superior};
// "LOW QUALITY", "CRACKED", "CRUDE", "DAMAGED", "SUPERIOR".
const char* to_text(ItemQualityKeyword k);

// Quality text -> the rule language's quality number; nothing for an unknown text.
std::optional<int> ntip_alias_quality(std::string_view quality_text);
const std::map<std::string, int, std::less<>>& NTIP_ALIAS_QUALITY_MAP();

// A runeword name as it reads in a first line with blanks removed (upper case, apostrophes kept).
bool is_runeword(std::string_view text_without_blanks);
const std::array<std::string_view, 85>& runeword_names();

// One text region of a frame.
struct ItemText {
  std::string color;                    // colour key (ground labels)
  std::optional<ItemQuality> quality;   // ground labels
  cv::Rect roi;                         // screen pixels
  cv::Mat img;                          // the region cut from the frame
  cv::Mat clean_img;                    // the region cut from the cleaned frame (ground labels)
  std::optional<ocr::OcrResult> ocr_result;  // absent when nothing was read
};

// Text helpers of the readers.
std::string without_blanks(std::string_view s);

}  // namespace grindle::d2r_image
