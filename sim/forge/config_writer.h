#pragma once
// Writes the configuration of a simulated run: the INI files of a source configuration folder,
// with game.ini's [ui_roi] rectangles replaced by the simulated game's layout.
#include <filesystem>

namespace grindle::forge {

// Copies every *.ini (and *.example) file of `source` into `out`/config and rewrites game.ini's
// [ui_roi] entries that the layout names (entries the file lacks are added to the section).
// Throws std::runtime_error when `source` has no game.ini with a [ui_roi] section.
void write_config(const std::filesystem::path& source, const std::filesystem::path& out);

}  // namespace grindle::forge
