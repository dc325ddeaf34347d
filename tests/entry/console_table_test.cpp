#include "utils/console_table.h"

#include <gtest/gtest.h>

namespace grindle::console_table {
namespace {

TEST(ConsoleTable, RoundedBordersAndCharacterWidths) {
  const std::string table = render({"hotkey", "action"}, {{"f12", "Stop bot"}, {"ö", "Ünïcode"}, {"x"}});
  EXPECT_EQ(table,
            "╭────────┬──────────╮\n"
            "│ hotkey │ action   │\n"
            "├────────┼──────────┤\n"
            "│ f12    │ Stop bot │\n"
            "│ ö      │ Ünïcode  │\n"
            "│ x      │          │\n"
            "╰────────┴──────────╯\n");
}

TEST(ConsoleTable, DisplayWidthCountsCharacters) {
  EXPECT_EQ(display_width("abc"), 3u);
  EXPECT_EQ(display_width("jörg"), 4u);
  EXPECT_EQ(display_width(""), 0u);
}

}  // namespace
}  // namespace grindle::console_table
