#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "sim/forge/config_writer.h"
#include "sim/forge/forge.h"
#include "sim/forge/layout.h"
#include "sim/forge/paint.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;
namespace forge = grindle::forge;

namespace {

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool same_pixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

}  // namespace

TEST(Forge, SameSeedSameFilesOtherSeedOtherPictures) {
  const fs::path a = fs::current_path() / "seed1_a", b = fs::current_path() / "seed1_b";
  fs::remove_all(a);
  fs::remove_all(b);
  const auto keys = forge::write_assets(a, 1);
  forge::write_assets(b, 1);
  ASSERT_FALSE(keys.empty());
  for (const auto& entry : fs::recursive_directory_iterator(a / "assets")) {
    if (!entry.is_regular_file()) continue;
    const fs::path rel = fs::relative(entry.path(), a);
    EXPECT_EQ(read(entry.path()), read(b / rel)) << rel;
  }
  // Another seed draws other pictures (every picture has seeded texture), in the same sizes.
  const forge::Pictures one = forge::forge_pictures(forge::all_keys(), 1);
  const forge::Pictures two = forge::forge_pictures(forge::all_keys(), 2);
  int differ = 0;
  for (const auto& [key, pic] : one) {
    EXPECT_EQ(pic.image.size(), two.at(key).image.size()) << key;
    differ += same_pixels(pic.image, two.at(key).image) ? 0 : 1;
  }
  EXPECT_EQ(differ, static_cast<int>(one.size()));
}

TEST(Forge, WritesEveryKeyItsListAndTheHudMask) {
  const fs::path out = fs::current_path() / "written";
  fs::remove_all(out);
  const auto keys = forge::write_assets(out, 7);
  std::ifstream list(out / "assets" / "forge_keys.txt");
  std::string key, folder;
  std::size_t n = 0;
  while (list >> key >> folder) {
    ++n;
    std::string file = key;
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const cv::Mat img = cv::imread((out / "assets" / folder / (file + ".png")).string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(img.empty()) << key;
    EXPECT_TRUE(img.channels() == 3 || img.channels() == 4) << key;
  }
  EXPECT_EQ(n, keys.size());
  EXPECT_EQ(n, forge::all_keys().entries().size());
  for (const char* f : {"templates", "npc", "shop", "item_properties", "chests", "gamble"})
    EXPECT_TRUE(fs::is_directory(out / "assets" / f)) << f;
  const cv::Mat mask = cv::imread((out / "assets" / "hud_mask.png").string(), cv::IMREAD_GRAYSCALE);
  ASSERT_EQ(mask.size(), cv::Size(1280, 720));
  EXPECT_EQ(mask.at<uchar>(360, 640), 255);  // the character's place is world
  EXPECT_EQ(mask.at<uchar>(700, 640), 0);    // the middle of the game bar
  EXPECT_EQ(mask.at<uchar>(600, 70), 0);     // the life globe rises above the bar
  EXPECT_EQ(mask.at<uchar>(600, 640), 255);
  // Loading the written folder gives back the pictures by key.
  const auto pictures = forge::load_pictures(out / "assets");
  EXPECT_EQ(pictures.size(), keys.size());
  EXPECT_EQ(pictures.at("BLUE_PORTAL").channels(), 4);
}

TEST(Forge, VariantsAreTheirBasePictureChanged) {
  const forge::Pictures p = forge::forge_pictures(forge::all_keys(), 3);
  // _DARK: the same picture darkened, nothing else.
  for (const auto& [dark, base] : {std::pair{"GAMEBAR_ANCHOR_DARK", "GAMEBAR_ANCHOR"},
                                   std::pair{"MAIN_MENU_TOP_LEFT_DARK", "MAIN_MENU_TOP_LEFT"}}) {
    cv::Mat expected;
    p.at(base).image.convertTo(expected, CV_8U, 0.35);
    EXPECT_TRUE(same_pixels(p.at(dark).image, expected)) << dark;
  }
  // Greyed: no colour left, and darker than the lit picture.
  for (const auto& [grey, base] : {std::pair{"PLAY_BTN_GRAY", "PLAY_BTN"}, std::pair{"TP_INACTIVE", "TP_ACTIVE"}}) {
    const cv::Mat g = p.at(grey).image;
    std::vector<cv::Mat> ch;
    cv::split(g, ch);
    EXPECT_EQ(cv::norm(ch[0], ch[1], cv::NORM_INF), 0) << grey;
    EXPECT_EQ(cv::norm(ch[1], ch[2], cv::NORM_INF), 0) << grey;
    EXPECT_LT(cv::mean(g)[0], cv::mean(p.at(base).image)[1]) << grey;
  }
  // Bright: the same picture brightened.
  cv::Mat bright;
  p.at("DEPOSIT_BTN").image.convertTo(bright, CV_8U, 1.4);
  EXPECT_TRUE(same_pixels(p.at("DEPOSIT_BTN_BRIGHT").image, bright));
}

TEST(Forge, PicturesFitTheirLayoutSpotsAndSpotsFitTheirRegions) {
  const forge::Pictures p = forge::forge_pictures(forge::all_keys(), 1);
  for (const auto& [name, spot] : forge::layout::spots()) {
    ASSERT_TRUE(p.count(spot.key)) << name;
    EXPECT_EQ(p.at(spot.key).image.size(), spot.rect.size()) << name;
    EXPECT_TRUE((spot.rect & cv::Rect(0, 0, 1280, 720)) == spot.rect) << name;
  }
}

TEST(KeyTable, RefusesDuplicatesBadNamesAndUnknownBases) {
  forge::KeyTable t;
  auto draw = [](forge::Painter& p) { return p.texture({4, 4}, cv::Scalar(9, 9, 9), 3); };
  t.add("ONE", forge::Folder::npc, draw);
  EXPECT_THROW(t.add("ONE", forge::Folder::shop, draw), std::invalid_argument);
  EXPECT_THROW(t.add("lower_case", forge::Folder::shop, draw), std::invalid_argument);
  EXPECT_THROW(t.add("WITH SPACE", forge::Folder::shop, draw), std::invalid_argument);
  EXPECT_THROW(t.derive("TWO", forge::Folder::npc, "MISSING", [](const cv::Mat& m) { return m; }), std::invalid_argument);
  t.derive("TWO", forge::Folder::npc, "ONE", [](const cv::Mat& m) { return forge::darken(m, 0.5); });
  forge::KeyTable bad;
  bad.add("EMPTY", forge::Folder::npc, [](forge::Painter&) { return cv::Mat(); });
  EXPECT_THROW(forge::forge_pictures(bad, 1), std::logic_error);
}

TEST(ConfigWriter, SetsTheLayoutRegionsAndKeepsEverythingElse) {
  const fs::path src = fs::current_path() / "cfg_src";
  const fs::path out = fs::current_path() / "cfg_out";
  fs::remove_all(src);
  fs::remove_all(out);
  fs::create_directories(src);
  std::ofstream(src / "params.ini") << "[general]\nname = x\n";
  std::ofstream(src / "game.ini") << "[colors]\nred = 1, 2, 3, 4, 5, 6\n[ui_roi]\n# a comment\nDeath = 1, 2, 3, 4\n"
                                     "health_slice = 5, 6, 7, 8\n[path]\np = 1, 2\n";
  forge::write_config(src, out);
  EXPECT_EQ(read(out / "config" / "params.ini"), "[general]\nname = x\n");
  const std::string game = read(out / "config" / "game.ini");
  const cv::Rect death = forge::layout::roi("death");
  EXPECT_NE(game.find("death = " + std::to_string(death.x) + ", " + std::to_string(death.y)), std::string::npos);
  EXPECT_EQ(game.find("Death = 1, 2, 3, 4"), std::string::npos);
  EXPECT_NE(game.find("health_slice = 5, 6, 7, 8"), std::string::npos);  // not the layout's: kept
  EXPECT_NE(game.find("gamebar_anchor = "), std::string::npos);         // missing: added to [ui_roi]
  EXPECT_LT(game.find("gamebar_anchor = "), game.find("[path]"));
  EXPECT_NE(game.find("red = 1, 2, 3, 4, 5, 6"), std::string::npos);
  EXPECT_THROW(forge::write_config(fs::current_path() / "nowhere", out), std::runtime_error);
}

TEST(ConfigWriter, TheExampleConfigurationGetsEveryLayoutRegion) {
  const fs::path out = fs::current_path() / "cfg_example";
  fs::remove_all(out);
  forge::write_config(GRINDLE_CONFIG_DIR, out);
  const std::string game = read(out / "config" / "game.ini");
  for (const auto& [name, r] : forge::layout::ui_roi()) {
    const std::string line = name + " = " + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                             std::to_string(r.width) + ", " + std::to_string(r.height);
    EXPECT_NE(game.find(line), std::string::npos) << line;
  }
}

// The program's command line: a seed is a whole number (nothing else, not negative); bad
// arguments end with 2 and write nothing.
TEST(ForgeProgram, SeedMustBeAWholeNumber) {
#ifdef _WIN32
  GTEST_SKIP() << "runs the program through a POSIX shell";
#else
  struct Row {
    const char* seed;
    int exit_code;
  };
  const std::vector<Row> rows{{"7", 0}, {"0", 0}, {"-5", 2}, {"12abc", 2}, {"''", 2}, {"99999999999999999999999", 2}};
  for (const Row& r : rows) {
    const fs::path out = fs::current_path() / "program_out";
    fs::remove_all(out);
    const std::string cmd =
        std::string("'") + GRINDLE_FORGE_EXE + "' --out '" + out.string() + "' --seed " + r.seed + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << cmd;
    EXPECT_EQ(WEXITSTATUS(status), r.exit_code) << r.seed;
    EXPECT_EQ(fs::exists(out / "assets" / "forge_keys.txt"), r.exit_code == 0) << r.seed;
  }
#endif
}
