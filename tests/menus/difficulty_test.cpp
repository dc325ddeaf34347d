#include <gtest/gtest.h>

#include "screen/ui/main_menu.h"

namespace grindle::ui::main_menu {
namespace {

TEST(DifficultyKey, NamesTheDialogKeyOfEachDifficulty) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"normal", "r"}, {"Normal", "r"}, {"nightmare", "n"}, {"Nightmare", "n"}, {"NIGHTMARE", "n"},
      {"hell", "h"},   {"HELL", "h"},   {"unknown", "h"},   {"", "h"}};
  for (const auto& [difficulty, key] : cases) EXPECT_EQ(difficulty_key(difficulty), key) << difficulty;
}

TEST(MainMenuMarkers, AreTheLitAndTheDimmedPicture) {
  EXPECT_EQ(MAIN_MENU_MARKERS, (std::vector<std::string>{"MAIN_MENU_TOP_LEFT", "MAIN_MENU_TOP_LEFT_DARK"}));
}

}  // namespace
}  // namespace grindle::ui::main_menu
