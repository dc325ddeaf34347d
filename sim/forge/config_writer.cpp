#include "sim/forge/config_writer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "sim/forge/layout.h"
#include "utils/text.h"

namespace grindle::forge {

namespace {
std::string roi_text(const cv::Rect& r) { return fmt::format("{}, {}, {}, {}", r.x, r.y, r.width, r.height); }
}  // namespace

void write_config(const std::filesystem::path& source, const std::filesystem::path& out) {
  namespace fs = std::filesystem;
  const fs::path game_ini = source / "game.ini";
  std::ifstream in(game_ini);
  if (!in) throw std::runtime_error("write_config: no game.ini in " + source.string());
  const fs::path dest = out / "config";
  fs::create_directories(dest);
  for (const auto& entry : fs::directory_iterator(source)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".ini" || ext == ".example") && entry.path().filename() != "game.ini") {
      fs::copy_file(entry.path(), dest / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
  const auto& rois = layout::ui_roi();
  std::set<std::string> written;
  std::vector<std::string> lines;
  std::string line;
  bool in_roi = false;
  bool saw_roi = false;
  auto flush_missing = [&] {
    for (const auto& [name, r] : rois)
      if (!written.count(name)) lines.push_back(fmt::format("{} = {}", name, roi_text(r)));
    written.clear();
    for (const auto& [name, r] : rois) written.insert(name);
  };
  while (std::getline(in, line)) {
    const std::string t = text::trim(line, " \t\r");
    if (!t.empty() && t.front() == '[') {
      if (in_roi) flush_missing();
      in_roi = t == "[ui_roi]";
      saw_roi = saw_roi || in_roi;
      lines.push_back(line);
      continue;
    }
    if (in_roi && !t.empty() && t.front() != '#' && t.front() != ';') {
      const auto eq = t.find_first_of("=:");
      if (eq != std::string::npos) {
        const std::string key = text::to_lower(text::trim(t.substr(0, eq), " \t\r"));
        const auto it = rois.find(key);
        if (it != rois.end()) {
          lines.push_back(fmt::format("{} = {}", key, roi_text(it->second)));
          written.insert(key);
          continue;
        }
      }
    }
    lines.push_back(line);
  }
  if (in_roi) flush_missing();
  if (!saw_roi) throw std::runtime_error("write_config: game.ini has no [ui_roi] section");
  std::ofstream o(dest / "game.ini");
  for (const auto& l : lines) o << l << "\n";
  if (!o) throw std::runtime_error("write_config: cannot write " + (dest / "game.ini").string());
}

}  // namespace grindle::forge
