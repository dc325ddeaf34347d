#pragma once
// A plain console table with rounded box borders:
//   ╭────────┬─────────╮
//   │ hotkey │ action  │
//   ├────────┼─────────┤
//   │ f12    │ Stop bot│ ...
//   ╰────────┴─────────╯
// Cells are left-aligned with one blank on either side; widths count characters (UTF-8), not
// bytes. Rows with fewer cells than the header are padded with empty cells.
#include <string>
#include <vector>

namespace grindle::console_table {

std::string render(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows);

// Number of characters of a UTF-8 text (continuation bytes not counted).
std::size_t display_width(const std::string& text);

}  // namespace grindle::console_table
