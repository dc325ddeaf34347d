#pragma once
// The template store and the searches built on it.
//
// Templates are the PNG files of six asset folders (below the base folder), walked recursively
// in a fixed order; each file's key is its upper-cased name without ".png", later folders replace
// earlier ones. A store is loaded once, on first use, and is read-only after; the program's
// Services own the store in use.
//
// Every search takes the image to search in explicitly, or captures one with screen::grab().
// A search never throws on an unexpected screen: it returns an invalid TemplateMatch. A key
// without a template file is a fault of the assets or the code and throws TemplateNotFound.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <opencv2/core.hpp>

#include "core/config.h"
#include "screen/frame.h"

namespace grindle::template_finder {

// The asset folders, relative to the base folder, in load order.
inline const std::vector<std::string>& asset_folders() {
  static const std::vector<std::string> folders{"assets/templates",       "assets/npc",
                                                "assets/shop",            "assets/item_properties",
                                                "assets/chests",          "assets/gamble"};
  return folders;
}

struct Template {
  std::optional<std::string> name;  // null for an image passed in directly
  cv::Mat img_bgra;                 // the file's pixels as stored (3 or 4 channels); empty for direct images
  cv::Mat img_bgr;
  cv::Mat img_gray;
  cv::Mat alpha_mask;  // 255 where a pixel takes part in matching; empty when there is no mask
};

// The result of a search. Found or not, it carries the best place tried: on a miss `valid` is
// false and name, score and region are those of the best-scoring template (score -1 and no
// region only when no template could be compared at all). Converts to bool: found.
struct TemplateMatch {
  std::optional<std::string> name;
  double score = -1.0;
  std::optional<cv::Point> center;          // screen frame
  std::optional<cv::Point> center_monitor;  // monitor frame (clamped)
  std::optional<cv::Rect> region;           // screen frame
  std::optional<cv::Rect> region_monitor;   // corner in the monitor frame, size unchanged
  bool valid = false;
  explicit operator bool() const { return valid; }
};

class TemplateNotFound : public std::runtime_error {
 public:
  explicit TemplateNotFound(const std::string& key);
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

// What to search for: one key, a list of keys, an image, or a list mixing keys and images.
class Ref {
 public:
  using Item = std::variant<std::string, cv::Mat>;

  Ref(const char* key) : items_{std::string(key)} {}  // NOLINT: implicit by design
  Ref(std::string key) : items_{std::move(key)} {}    // NOLINT
  Ref(cv::Mat image) : items_{std::move(image)} {}    // NOLINT
  Ref(std::vector<std::string> keys);                 // NOLINT
  Ref(std::initializer_list<Item> items) : items_(items), list_(true) {}
  static Ref list(std::vector<Item> items);

  const std::vector<Item>& items() const { return items_; }
  bool is_list() const { return list_; }
  // True when the reference names the loading screen: a single key containing "LOADING", or a
  // list with an entry equal to "LOADING" (keys compared upper-cased).
  bool names_loading_screen() const;
  // For log lines: a single key as it is ("PLAY_BTN"), a list as ['A', 'B'].
  std::string to_string() const;

 private:
  Ref() = default;
  std::vector<Item> items_;
  bool list_ = false;
};

struct SearchParams {
  double threshold = 0.68;
  std::optional<cv::Rect> roi;  // left, top, width, height in the screen frame; null: whole image
  bool use_grayscale = false;
  std::optional<config::ColorRange> color_match;  // wins over use_grayscale
  bool best_match = false;                         // ignored by search_all
};

using TemplateMap = std::map<std::string, Template>;

// Builds a store from the six asset folders below `base` (no caching; the store uses it once).
TemplateMap load_templates(const std::filesystem::path& base);
// Builds the Template record of one image as read from a file (3 or 4 channels).
Template make_template(std::optional<std::string> name, const cv::Mat& image);

// The templates below one base folder, loaded at the first call of templates() (exactly once,
// also when several threads ask at the same moment).
class TemplateStore {
 public:
  explicit TemplateStore(std::filesystem::path base_folder);
  TemplateStore(const TemplateStore&) = delete;
  TemplateStore& operator=(const TemplateStore&) = delete;
  [[nodiscard]] const TemplateMap& templates() const;
  [[nodiscard]] const std::filesystem::path& base_folder() const { return base_; }

 private:
  std::filesystem::path base_;
  mutable std::once_flag loaded_;
  mutable TemplateMap map_;
};

// The templates of the store in use (put in use by its owner with an InUse<TemplateStore>).
// Throws std::logic_error when there is none.
const TemplateMap& stored_templates();
// The img_bgr of `key` (case-insensitive), taken under templates_lock. Throws TemplateNotFound.
[[nodiscard]] cv::Mat get_template(const std::string& key);
std::mutex& templates_lock();

// Single-template match (no threshold applied: `valid` says a score was computed).
[[nodiscard]] TemplateMatch match_template(const Template& tpl, const cv::Mat& inp_img, const SearchParams& params);

// Searches take the picture as an image or as a captured frame; a grey search on a frame uses
// the frame's shared grey picture instead of converting its region again.
[[nodiscard]] TemplateMatch search(const Ref& ref, const cv::Mat& inp_img, const SearchParams& params = {});
[[nodiscard]] TemplateMatch search(const Ref& ref, const screen::Frame& frame, const SearchParams& params = {});
[[nodiscard]] TemplateMatch search(const Ref& ref, const SearchParams& params = {});  // on a fresh grab()

// Polls grab() until `ref` is found or `timeout` seconds (clock time) have passed. While the left
// strip of the screen is black (a loading screen) nothing is searched, unless `ref` names it.
[[nodiscard]] TemplateMatch search_and_wait(const Ref& ref, const SearchParams& params = {}, double timeout = 30.0,
                                            bool suppress_debug = false);

// Every place where one of the templates is found: the same hits, in the same order, as matching
// again and again on a copy of `inp_img` in which each hit is painted black (its region and the
// row and column after it) before the next try, passes over the templates in order until a pass
// finds nothing. Each template is matched once; after a hit only the places whose window the
// paint touches are looked at again. `threshold` must be positive (std::invalid_argument
// otherwise: a blacked-out place scores 0 and would be found forever).
[[nodiscard]] std::vector<TemplateMatch> search_all(const Ref& ref, const cv::Mat& inp_img,
                                                    const SearchParams& params = {});
[[nodiscard]] std::vector<TemplateMatch> search_all(const Ref& ref, const screen::Frame& frame,
                                                    const SearchParams& params = {});
[[nodiscard]] std::vector<TemplateMatch> search_all(const Ref& ref, const SearchParams& params = {});

// True when the frame's left strip (width of ui_roi loading_left_black) averages below `limit`.
[[nodiscard]] bool left_strip_is_black(const cv::Mat& img, int strip_width, double limit);

}  // namespace grindle::template_finder
