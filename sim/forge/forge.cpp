#include "sim/forge/forge.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "sim/forge/layout.h"
#include "utils/text.h"

namespace grindle::forge {

const char* folder_name(Folder folder) {
  switch (folder) {
    case Folder::templates: return "templates";
    case Folder::npc: return "npc";
    case Folder::shop: return "shop";
    case Folder::item_properties: return "item_properties";
    case Folder::chests: return "chests";
    case Folder::gamble: return "gamble";
  }
  return "templates";
}

namespace {
bool valid_key(const std::string& key) {
  return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
    return std::isupper(c) || std::isdigit(c) || c == '_';
  });
}
}  // namespace

void KeyTable::check_new(const std::string& key) const {
  if (!valid_key(key)) throw std::invalid_argument("forge: a key is upper case letters, digits and _: " + key);
  if (contains(key)) throw std::invalid_argument("forge: key declared twice: " + key);
}

bool KeyTable::contains(const std::string& key) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
}

void KeyTable::add(const std::string& key, Folder folder, Draw draw) {
  check_new(key);
  entries_.push_back({key, folder, std::move(draw), {}, {}});
}

void KeyTable::derive(const std::string& key, Folder folder, const std::string& base, Derive d) {
  check_new(key);
  if (!contains(base)) throw std::invalid_argument("forge: " + key + " derives from an undeclared key " + base);
  entries_.push_back({key, folder, {}, base, std::move(d)});
}

Pictures forge_pictures(const KeyTable& table, std::uint64_t seed) {
  Pictures out;
  for (const auto& e : table.entries()) {
    cv::Mat img;
    if (e.derive) {
      img = e.derive(out.at(e.base).image);
    } else {
      Painter painter(seed, e.key);
      img = e.draw(painter);
    }
    if (img.empty() || img.depth() != CV_8U || (img.channels() != 3 && img.channels() != 4)) {
      throw std::logic_error("forge: picture of " + e.key + " is not an 8-bit BGR or BGRA image");
    }
    out[e.key] = Picture{e.folder, img};
  }
  return out;
}

cv::Mat hud_mask() {
  cv::Mat mask(layout::kHeight, layout::kWidth, CV_8UC1, cv::Scalar(255));
  cv::rectangle(mask, layout::kBottomBar, cv::Scalar(0), cv::FILLED);
  cv::circle(mask, layout::kLifeGlobe, layout::kGlobeRadius, cv::Scalar(0), cv::FILLED);
  cv::circle(mask, layout::kManaGlobe, layout::kGlobeRadius, cv::Scalar(0), cv::FILLED);
  return mask;
}

std::vector<std::string> write_assets(const std::filesystem::path& out, std::uint64_t seed, const KeyTable& table) {
  namespace fs = std::filesystem;
  const Pictures pictures = forge_pictures(table, seed);
  const fs::path assets = out / "assets";
  for (Folder f : {Folder::templates, Folder::npc, Folder::shop, Folder::item_properties, Folder::chests,
                   Folder::gamble}) {
    fs::create_directories(assets / folder_name(f));
  }
  std::vector<std::string> keys;
  std::string list;
  for (const auto& [key, pic] : pictures) {
    const fs::path file = assets / folder_name(pic.folder) / (text::to_lower(key) + ".png");
    if (!cv::imwrite(file.string(), pic.image)) throw std::runtime_error("forge: cannot write " + file.string());
    keys.push_back(key);
    list += key + " " + folder_name(pic.folder) + "\n";
  }
  if (!cv::imwrite((assets / "hud_mask.png").string(), hud_mask())) {
    throw std::runtime_error("forge: cannot write the HUD mask");
  }
  std::ofstream(assets / "forge_keys.txt") << list;
  return keys;
}

cv::Mat contact_sheet(const Pictures& pictures) {
  const int cell_w = 380, cell_h = 130, cols = 4;
  const int rows = (static_cast<int>(pictures.size()) + cols - 1) / cols;
  cv::Mat sheet(rows * cell_h, cols * cell_w, CV_8UC3, cv::Scalar(70, 60, 60));
  int i = 0;
  for (const auto& [key, pic] : pictures) {
    const cv::Point o((i % cols) * cell_w, (i / cols) * cell_h);
    cv::Mat img = pic.image;
    if (img.channels() == 4) {
      cv::Mat bgr(img.size(), CV_8UC3, cv::Scalar(255, 0, 255));
      std::vector<cv::Mat> ch;
      cv::split(img, ch);
      cv::Mat colour;
      cv::merge(std::vector<cv::Mat>{ch[0], ch[1], ch[2]}, colour);
      colour.copyTo(bgr, ch[3]);
      img = bgr;
    }
    const double scale = std::min({2.0, (cell_w - 10.0) / img.cols, (cell_h - 30.0) / img.rows});
    cv::Mat big;
    cv::resize(img, big, {}, scale, scale, cv::INTER_NEAREST);
    big.copyTo(sheet(cv::Rect(o.x + 5, o.y + 22, big.cols, big.rows)));
    cv::putText(sheet, key, {o.x + 5, o.y + 16}, cv::FONT_HERSHEY_SIMPLEX, 0.45, cv::Scalar(255, 255, 255), 1);
    ++i;
  }
  return sheet;
}

std::map<std::string, cv::Mat> load_pictures(const std::filesystem::path& assets_dir) {
  namespace fs = std::filesystem;
  std::map<std::string, cv::Mat> out;
  for (Folder f : {Folder::templates, Folder::npc, Folder::shop, Folder::item_properties, Folder::chests,
                   Folder::gamble}) {
    const fs::path dir = assets_dir / folder_name(f);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.size() < 4 || text::to_upper(name.substr(name.size() - 4)) != ".PNG") continue;
      cv::Mat img = cv::imread(entry.path().string(), cv::IMREAD_UNCHANGED);
      if (img.empty()) throw std::runtime_error("cannot read picture " + entry.path().string());
      out[text::to_upper(name.substr(0, name.size() - 4))] = img;
    }
  }
  return out;
}

}  // namespace grindle::forge
