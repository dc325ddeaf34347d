#pragma once
// The asset forge: from a seed, a picture for every template key the bot uses, the HUD mask and
// the list of keys written. Same seed, same files.
//
// Keys are declared in tables, one file per area (sim/forge/keys_*.cpp). Each such file defines
//   void grindle::forge::add_keys_<name>(KeyTable& table)
// where <name> is the part of the file name after "keys_"; the build finds the files and calls
// every table in file-name order. A key declared twice is an error.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "sim/forge/paint.h"

namespace grindle::forge {

// The six asset folders (below "assets/").
enum class Folder { templates, npc, shop, item_properties, chests, gamble };
const char* folder_name(Folder folder);  // "templates", "npc", ...

class KeyTable {
 public:
  using Draw = std::function<cv::Mat(Painter&)>;
  using Derive = std::function<cv::Mat(const cv::Mat& base)>;

  // A picture drawn from scratch (BGR, or BGRA for pictures with transparent parts).
  void add(const std::string& key, Folder folder, Draw draw);
  // A picture made from an earlier key's picture (darkened, greyed, highlighted variants).
  void derive(const std::string& key, Folder folder, const std::string& base, Derive derive);

  struct Entry {
    std::string key;
    Folder folder;
    Draw draw;
    std::string base;  // set for derived pictures
    Derive derive;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  bool contains(const std::string& key) const;

 private:
  void check_new(const std::string& key) const;
  std::vector<Entry> entries_;
};

// Every table of the build, in file-name order.
const KeyTable& all_keys();

struct Picture {
  Folder folder;
  cv::Mat image;  // BGR or BGRA
};
using Pictures = std::map<std::string, Picture>;

// Draws every picture of `table` for `seed`.
Pictures forge_pictures(const KeyTable& table, std::uint64_t seed);

// The HUD mask: 255 where the game world is visible, 0 under the interface.
cv::Mat hud_mask();

// Writes `out`/assets/<folder>/<key in lower case>.png for every picture, `out`/assets/hud_mask.png
// and `out`/assets/forge_keys.txt ("KEY folder" lines, sorted). Existing files are replaced.
// Returns the keys written.
std::vector<std::string> write_assets(const std::filesystem::path& out, std::uint64_t seed,
                                      const KeyTable& table = all_keys());

// Every picture on one image with its key, for a person to look at.
cv::Mat contact_sheet(const Pictures& pictures);

// Loads the pictures of a written asset folder by key (what the simulated screens draw from).
std::map<std::string, cv::Mat> load_pictures(const std::filesystem::path& assets_dir);

}  // namespace grindle::forge
