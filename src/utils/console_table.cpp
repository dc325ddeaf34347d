#include "utils/console_table.h"

#include <algorithm>

namespace grindle::console_table {

std::size_t display_width(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {
std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string border(const std::vector<std::size_t>& widths, const char* left, const char* mid, const char* right) {
  std::string line = left;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    if (i) line += mid;
    line += repeat("─", widths[i] + 2);
  }
  return line + right + "\n";
}

std::string row_line(const std::vector<std::size_t>& widths, const std::vector<std::string>& cells) {
  std::string line = "│";
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::string cell = i < cells.size() ? cells[i] : std::string();
    line += " " + cell + std::string(widths[i] - display_width(cell), ' ') + " │";
  }
  return line + "\n";
}
}  // namespace

std::string render(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
  std::size_t columns = header.size();
  for (const auto& r : rows) columns = std::max(columns, r.size());
  std::vector<std::size_t> widths(columns, 0);
  for (std::size_t i = 0; i < header.size(); ++i) widths[i] = display_width(header[i]);
  for (const auto& r : rows)
    for (std::size_t i = 0; i < r.size(); ++i) widths[i] = std::max(widths[i], display_width(r[i]));

  std::string out = border(widths, "╭", "┬", "╮");
  out += row_line(widths, header);
  out += border(widths, "├", "┼", "┤");
  for (const auto& r : rows) out += row_line(widths, r);
  out += border(widths, "╰", "┴", "╯");
  return out;
}

}  // namespace grindle::console_table
