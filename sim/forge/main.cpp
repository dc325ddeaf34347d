// grindle-forge: writes the simulated game's pictures into a working folder.
//   grindle-forge --out DIR [--seed N] [--list]
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "sim/forge/forge.h"
#include "sim/forge/layout.h"

int main(int argc, char** argv) {
  std::string out;
  std::uint64_t seed = 1;
  bool list_only = false;
  std::string sheet;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--seed" && i + 1 < argc) {
      try {
        seed = std::stoull(argv[++i]);
      } catch (const std::exception&) {
        std::cerr << "grindle-forge: --seed takes a whole number\n";
        return 2;
      }
    } else if (a == "--list") {
      list_only = true;
    } else if (a == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (a == "--ui-roi") {
      std::cout << grindle::forge::layout::ui_roi_ini_lines();
      return 0;
    } else {
      std::cerr << "usage: grindle-forge --out DIR [--seed N] | --list | --ui-roi | --sheet FILE.png\n"
                   "  writes DIR/assets/{templates,npc,shop,item_properties,chests,gamble}/*.png,\n"
                   "  DIR/assets/hud_mask.png and DIR/assets/forge_keys.txt\n";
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
    std::cout << "grindle-forge: wrote " << keys.size() << " pictures and the HUD mask to " << out << "/assets\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "grindle-forge: " << e.what() << "\n";
    return 1;
  }
}
