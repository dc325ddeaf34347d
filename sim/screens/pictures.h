#pragma once
// The pictures the simulated screens draw: the files the asset forge wrote (the same files the
// bot's template store loads), read once from the assets folder.
#include <filesystem>
#include <string>

#include <opencv2/core.hpp>

namespace grindle::sim::pictures {

// The folder holding templates/, npc/, ... (default "assets"; a relative folder is below the base folder).
void set_assets_dir(const std::filesystem::path& dir);
std::filesystem::path assets_dir();

// The picture of a key (BGR or BGRA as written). Throws std::out_of_range when the folder has none.
const cv::Mat& get(const std::string& key);
bool has(const std::string& key);

// Draws a picture with its top-left corner at `at`; transparent pixels (alpha 0 or 1) let the
// frame show through, other alpha values blend.
void draw(cv::Mat& frame, const cv::Mat& picture, cv::Point at);
void draw(cv::Mat& frame, const std::string& key, cv::Point at);
// Draws the picture of a layout spot ("KEY" or "KEY#2") at the spot; `key` overrides the picture
// (a variant drawn at the same place, e.g. MERC_A1 at MERC_A2's spot).
void draw_spot(cv::Mat& frame, const std::string& spot, const std::string& key = {});

}  // namespace grindle::sim::pictures
