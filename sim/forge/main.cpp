// grindle-forge: writes the simulated game's pictures into a working folder.
//   grindle-forge --out DIR [--seed N] [--config-from CONFIG_DIR] | --list | --ui-roi | --sheet FILE.png
#include <CLI/CLI.hpp>

#include "utils/command_line.h"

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
  CLI::App app{"Writes the pictures of the simulated game (the six template folders, the HUD mask, the key list) "
               "into DIR/assets; with --config-from also DIR/config with the simulated screen layout.",
               "grindle-forge"};
  std::string out;
  std::uint64_t seed = 1;
  bool list_only = false;
  bool ui_roi = false;
  std::string sheet;
  std::string config_from;
  auto* out_opt = app.add_option("--out", out, "the working folder to write (assets/ and config/ below it)");
  // The whole argument must be the number: "-5" or "12abc" are refused, not wrapped or cut.
  app.add_option("--seed", seed, "the seed of the picture noise (a whole number)")
      ->check(CLI::Validator(
          [](std::string& text) {
            std::uint64_t v = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            return text.empty() || ec != std::errc() || end != text.data() + text.size()
                       ? std::string("--seed takes a whole number")
                       : std::string();
          },
          "WHOLE NUMBER"))
      ->capture_default_str();
  app.add_option("--config-from", config_from,
                 "also write DIR/config: the INI files of this folder with game.ini's [ui_roi] set to the "
                 "simulated layout")
      ->check(CLI::ExistingDirectory)
      ->needs(out_opt);
  auto* list_opt = app.add_flag("--list", list_only, "print every picture key and its folder");
  auto* roi_opt = app.add_flag("--ui-roi", ui_roi, "print game.ini's [ui_roi] lines of the simulated layout");
  auto* sheet_opt = app.add_option("--sheet", sheet, "draw every picture with its key into FILE.png");
  list_opt->excludes(roi_opt, sheet_opt, out_opt);
  roi_opt->excludes(sheet_opt, out_opt);
  sheet_opt->excludes(out_opt);
  if (const auto code = grindle::command_line::parse(app, argc, argv)) return *code;
  if (ui_roi) {
    std::cout << grindle::forge::layout::ui_roi_ini_lines();
    return 0;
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
      std::cerr << "grindle-forge: --out DIR is required (the forge never writes into the source tree by itself); "
                   "see --help\n";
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
