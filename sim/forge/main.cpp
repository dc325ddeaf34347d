// grindle-forge: writes the simulated game's pictures into a working folder.
//   grindle-forge --out DIR [--seed N] [--list]
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "sim/forge/config_writer.h"
#include "sim/forge/forge.h"
#include "sim/forge/layout.h"

int main(int argc, char** argv) {
  std::string out;
  std::uint64_t seed = 1;
  bool list_only = false;
  std::string sheet;
  std::string config_from;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--seed" && i + 1 < argc) {
      // The whole argument must be the number: "-5" or "12abc" are refused, not wrapped or cut.
      const std::string text = argv[++i];
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
      if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        std::cerr << "grindle-forge: --seed takes a whole number\n";
        return 2;
      }
    } else if (a == "--config-from" && i + 1 < argc) {
      config_from = argv[++i];
    } else if (a == "--list") {
      list_only = true;
    } else if (a == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (a == "--ui-roi") {
      std::cout << grindle::forge::layout::ui_roi_ini_lines();
      return 0;
    } else {
      std::cerr << "usage: grindle-forge --out DIR [--seed N] [--config-from CONFIG_DIR] | --list | --ui-roi | --sheet FILE.png\n"
                   "  writes DIR/assets/{templates,npc,shop,item_properties,chests,gamble}/*.png,\n"
                   "  DIR/assets/hud_mask.png and DIR/assets/forge_keys.txt; with --config-from, DIR/config\n"
                   "  (the INI files of CONFIG_DIR with game.ini's [ui_roi] set to the simulated layout)\n";
      return 2;
    }
  }
  try {
    if (list_only) {
      for (const auto& e : grindle::forge::all_keys().entries())
        std::cout << e.key << " " << grindle::forge::folder_name(e.folder) << "\n";
      return 0;
    }
    if (!sheet.empty()) {
      if (!cv::imwrite(sheet, grindle::forge::contact_sheet(grindle::forge::forge_pictures(grindle::forge::all_keys(), seed)))) {
        std::cerr << "grindle-forge: cannot write " << sheet << "\n";
        return 1;
      }
      return 0;
    }
    if (out.empty()) {
      std::cerr << "grindle-forge: --out DIR is required (the forge never writes into the source tree by itself)\n";
      return 2;
    }
    const auto keys = grindle::forge::write_assets(out, seed);
    if (!config_from.empty()) {
      grindle::forge::write_config(config_from, out);
      std::cout << "grindle-forge: wrote " << out << "/config from " << config_from << "\n";
    }
    std::cout << "grindle-forge: wrote " << keys.size() << " pictures and the HUD mask to " << out << "/assets\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "grindle-forge: " << e.what() << "\n";
    return 1;
  }
}
