// The run statistics on the virtual clock: the experience table, counters, timers and pauses,
// item exclusions, status reports and the statistics file.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/stats/game_stats.h"
#include "messages/message_queue.h"
#include "messages/messenger.h"
#include "test_folder.h"
#include "utils/clock.h"

namespace grindle::game_stats {
namespace {

namespace fs = std::filesystem;

// A notification back end that keeps what it was asked to send.
struct Sent {
  std::vector<std::string> messages;
  std::vector<std::string> items;        // "name|location|expression"
  std::vector<std::string> deaths;       // location
  std::vector<std::string> chickens;     // location
};
class RecordingBackend : public messages::MessageBackend {
 public:
  explicit RecordingBackend(Sent& sent) : sent_(sent) {}
  void send_message(const std::string& msg) override { sent_.messages.push_back(msg); }
  void send_item(const std::string& item, const cv::Mat&, const std::string& location, const std::string&,
                 const std::string& expression, const nlohmann::json&) override {
    sent_.items.push_back(item + "|" + location + "|" + expression);
  }
  void send_death(const std::string& location, const std::optional<std::string>&) override {
    sent_.deaths.push_back(location);
  }
  void send_chicken(const std::string& location, const std::optional<std::string>&) override {
    sent_.chickens.push_back(location);
  }
  void send_stash() override {}

 private:
  Sent& sent_;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Stats : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_unique<clock::VirtualSession>(clock::seconds(1000));
    dir_ = fs::current_path() / "stats_out" /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    log_start_ = test::read_log().size();
  }
  void TearDown() override { clock_.reset(); }

  std::unique_ptr<GameStats> make(int status_count = 0, bool log_chicken = false, bool with_messenger = true) {
    Settings s;
    s.discord_status_count = status_count;
    s.discord_log_chicken = log_chicken;
    s.stats_dir = dir_;
    s.version = "1.2.3";
    if (with_messenger) messenger_ = std::make_unique<messages::Messenger>(std::make_unique<RecordingBackend>(sent_));
    return std::make_unique<GameStats>(s, with_messenger ? messenger_.get() : nullptr,
                                       [this] { return next_exp_; });
  }
  int log_count(const std::string& text) const {
    const std::string log = test::read_log().substr(log_start_);
    int n = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  std::unique_ptr<clock::VirtualSession> clock_;
  fs::path dir_;
  std::size_t log_start_ = 0;
  Sent sent_;
  std::unique_ptr<messages::Messenger> messenger_;
  std::pair<std::int64_t, std::int64_t> next_exp_{0, 0};
};

// Through the program's queue the notifications reach the back end from the queue's worker.
TEST_F(Stats, NotificationsGoThroughAQueue) {
  Settings s;
  s.stats_dir = dir_;
  s.discord_log_chicken = true;
  messages::MessageQueue queue(std::make_unique<messages::Messenger>(std::make_unique<RecordingBackend>(sent_)));
  GameStats st(s, &queue, {});
  st.log_start_game();
  st.update_location("Pin");
  st.log_death();
  st.log_chicken();
  ASSERT_TRUE(queue.wait_idle(clock::seconds(10)));
  EXPECT_EQ(sent_.deaths, std::vector<std::string>{"Pin"});
  EXPECT_EQ(sent_.chickens, std::vector<std::string>{"Pin"});
}

TEST(ExperienceTable, HoldsTheGamesRowsAndTiesEachLevelToTheNext) {
  struct Row {
    int lvl;
    std::int64_t exp;
    std::optional<std::int64_t> to_next;
  };
  const std::vector<Row> rows{{1, 0, 500},
                              {2, 500, 1000},
                              {3, 1500, 2250},
                              {10, 57715, 14429},
                              {30, 4663553, 829810},
                              {50, 47116709, 4650593},
                              {90, 1618470619, 146072446},
                              {98, 3229426756LL, 291058498},
                              {99, 3520485254LL, std::nullopt}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.lvl);
    EXPECT_EQ(get_level(r.lvl), (LevelRecord{r.lvl, r.exp, r.to_next}));
    EXPECT_EQ(get_level(r.exp).lvl, r.lvl);  // the same record under its exp value
  }
  ASSERT_EQ(levels().size(), 99u);
  for (int n = 1; n < 99; ++n) EXPECT_EQ(get_level(n + 1).exp, get_level(n).exp + *get_level(n).xp_to_next) << n;
  for (const std::int64_t key : {-1LL, 100LL, 501LL, 3520485255LL}) EXPECT_EQ(get_level(key), (LevelRecord{0, 0, 0})) << key;
}

TEST(StatsText, NumbersGetCommasBetweenGroupsOfThree) {
  const std::vector<std::pair<std::int64_t, std::string>> whole{
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-45000, "-45,000"}, {3520485254LL, "3,520,485,254"}};
  for (const auto& [v, text] : whole) EXPECT_EQ(with_commas(v), text);
  const std::vector<std::pair<double, std::string>> rates{
      {0.0, "0.0"}, {12.5, "12.5"}, {1234.5, "1,234.5"}, {3600000.0, "3,600,000.0"}, {-1500.25, "-1,500.2"}};
  for (const auto& [v, text] : rates) EXPECT_EQ(with_commas_one_decimal(v), text);
}

TEST(StatsItems, ConsumablesGemsAndSkullsAreNotRecorded) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"FLAWLESS AMETHYST", true}, {"AMETHYST", true},           {"  RUBY ", true},
      {"PERFECT SKULL", true},     {"SKULL", true},              {"ARROWS", true},
      {"BOLTS", true},             {"SUPER HEALING POTION", true}, {"SCROLL OF TOWN PORTAL", true},
      {"TOME OF IDENTIFY", true},  {"HARLEQUIN CREST", false},   {"RUBY RING", false},
      {"Amethyst", false},         {"SKULL CAP", false},         {"CHIPPED SKULLS", false}};
  for (const auto& [name, excluded] : cases) EXPECT_EQ(is_excluded_item(name), excluded) << name;
}

TEST_F(Stats, KeptItemsAreRecordedPerLocationAndNotifiedUnlessExcludedOrMarked) {
  auto st = make();
  st->log_item_keep("SHAKO", true, cv::Mat());  // no location yet: notified, not recorded
  st->update_location("Pin");
  st->log_item_keep("HARLEQUIN CREST", true, cv::Mat(), "ocr", "[name] == shako");
  st->log_item_keep("FLAWLESS AMETHYST", true, cv::Mat());
  st->log_item_keep("TAL RASHA'S GUARDIANSHIP", true, cv::Mat(), "", "@gamble");
  st->log_item_keep("STONE OF JORDAN", false, cv::Mat());
  const Snapshot s = st->snapshot();
  ASSERT_EQ(s.location_stats.size(), 1u);
  EXPECT_EQ(s.location_stats[0].second.items,
            (std::vector<std::string>{"HARLEQUIN CREST", "TAL RASHA'S GUARDIANSHIP", "STONE OF JORDAN"}));
  EXPECT_EQ(s.totals.item_count, 3);
  EXPECT_EQ(sent_.items, (std::vector<std::string>{"SHAKO||", "HARLEQUIN CREST|Pin|[name] == shako"}));
  EXPECT_EQ(log_count("Stashed and logged: "), 3);
}

TEST_F(Stats, DeathsChickensAndMercDeathsCountPerLocationAndInTotals) {
  for (const bool log_chicken : {false, true}) {
    sent_ = {};
    auto st = make(0, log_chicken);
    st->log_death();  // before any location: totals only
    st->update_location("Eld");
    st->log_death("d.png");
    st->log_chicken("c.png");
    st->update_location("Pin");
    st->log_merc_death();
    st->log_chicken();
    const Snapshot s = st->snapshot();
    ASSERT_EQ(s.location_stats.size(), 2u);
    EXPECT_EQ(s.location_stats[0].first, "Eld");
    EXPECT_EQ(s.location_stats[0].second, (LocationStats{{}, 0, 1, 1, 0, 0}));
    EXPECT_EQ(s.location_stats[1].second, (LocationStats{{}, 0, 0, 1, 1, 0}));
    EXPECT_EQ(s.totals, (LocationStats{{}, 0, 2, 2, 1, 0}));
    EXPECT_EQ(sent_.deaths, (std::vector<std::string>{"", "Eld"}));
    EXPECT_EQ(sent_.chickens, log_chicken ? (std::vector<std::string>{"Eld", "Pin"}) : std::vector<std::string>{});
  }
}

TEST_F(Stats, FirstGameWritesNoFileTheSecondStartWritesTheFirstGame) {
  auto st = make();
  st->update_location("Pin");
  st->log_start_game();
  EXPECT_EQ(st->snapshot().game_counter, 1);
  EXPECT_EQ(log_count("Starting game #1"), 1);
  clock::sleep(clock::seconds(42.5));
  EXPECT_DOUBLE_EQ(st->get_current_game_length().count(), 42.5);
  st->log_item_keep("SHAKO", false, cv::Mat());
  st->log_end_game();
  EXPECT_EQ(log_count("End game. Elapsed time: 42.50s"), 1);
  EXPECT_EQ(st->get_current_game_length().count(), 0.0);
  EXPECT_FALSE(fs::exists(st->stats_path()));
  EXPECT_FALSE(fs::exists(dir_));
  EXPECT_TRUE(st->stats_path().filename().string().starts_with("stats_"));
  EXPECT_EQ(st->stats_path().extension(), ".log");

  st->log_start_game();
  ASSERT_TRUE(fs::exists(st->stats_path()));
  const std::string text = read_file(st->stats_path());
  EXPECT_NE(text.find("\nGames: 1\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\nItems:\n  Pin:\n    SHAKO")) << text;
  EXPECT_FALSE(fs::exists(fs::path(st->stats_path()).concat(".tmp")));
}

TEST_F(Stats, StatusReportsGoOutAtTheStartOfEveryNthGameAfterTheFirstBatch) {
  struct Case {
    int count;
    bool messenger;
    std::vector<int> report_games;
  };
  for (const Case& c : {Case{5, true, {6, 11, 16}}, Case{1, true, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
                        Case{0, true, {}}, Case{5, false, {}}}) {
    SCOPED_TRACE(c.count);
    sent_ = {};
    auto st = make(c.count, false, c.messenger);
    std::vector<int> reported;
    for (int game = 1; game <= 16; ++game) {
      const std::size_t before = sent_.messages.size();
      st->log_start_game();
      if (sent_.messages.size() > before) reported.push_back(game);
      clock::sleep(clock::seconds(60));
      st->log_end_game();
    }
    EXPECT_EQ(reported, c.report_games);
    if (!sent_.messages.empty()) {
      const int before = c.report_games[0] - 1;  // games played before the first report, 60 s each
      EXPECT_TRUE(sent_.messages[0].starts_with(
          fmt::format("Status Report\n\nSession length: 00:{:02d}:00\nGames: {}\n", before, before)))
          << sent_.messages[0];
      EXPECT_TRUE(sent_.messages[0].ends_with("╯\n\nVersion: 1.2.3")) << sent_.messages[0];
    }
  }
}

TEST_F(Stats, FailedGamesCountInARowAndAreLeftOutOfTheAverage) {
  auto st = make();
  st->update_location("Trav");
  for (int game = 1; game <= 3; ++game) {
    st->log_start_game();
    clock::sleep(clock::seconds(100));
    st->log_end_game(true);
    EXPECT_EQ(st->get_consecutive_runs_failed(), game);
  }
  EXPECT_EQ(log_count("End failed game: Elapsed time: 100.00s Fails: 3"), 1);
  clock::sleep(clock::seconds(100));
  // 400 s in all, 300 s of them failed: the average is over one good game of 100 s.
  const std::string msg = st->create_msg();
  EXPECT_NE(msg.find("\nSession length: 00:06:40\nGames: 3\nAvg Game Length: 00:01:40\n"), std::string::npos) << msg;
  EXPECT_NE(msg.find("│ Trav │ 0  │ 0  │ 0  │ 0  │ 3  │"), std::string::npos) << msg;
  EXPECT_NE(msg.find("│ T    │ 0  │ 0  │ 0  │ 0  │ 3  │"), std::string::npos) << msg;

  st->log_start_game();
  st->log_end_game();
  EXPECT_EQ(st->get_consecutive_runs_failed(), 0);
  EXPECT_EQ(st->snapshot().runs_failed, 3);
  EXPECT_DOUBLE_EQ(st->snapshot().failed_game_time.count(), 300.0);
}

TEST_F(Stats, APauseFreezesTheGameLengthAndPushesTheBreakAndAccountTimers) {
  auto st = make();
  st->pause_timer();  // no game: nothing to pause
  EXPECT_FALSE(st->snapshot().paused);
  const double break_before = clock::to_seconds(st->timer_break());
  const double account_before = clock::to_seconds(st->timer_account());
  st->log_start_game();
  clock::sleep(clock::seconds(60));
  st->pause_timer();
  clock::sleep(clock::seconds(300));
  st->pause_timer();  // a second pause request changes nothing
  clock::sleep(clock::seconds(300));
  EXPECT_DOUBLE_EQ(st->get_current_game_length().count(), 60.0);
  st->resume_timer();
  EXPECT_DOUBLE_EQ(st->get_current_game_length().count(), 60.0);
  EXPECT_DOUBLE_EQ(clock::to_seconds(st->timer_break()), break_before + 600.0);
  EXPECT_DOUBLE_EQ(clock::to_seconds(st->timer_account()), account_before + 600.0);
  st->resume_timer();  // not paused: nothing moves
  EXPECT_DOUBLE_EQ(clock::to_seconds(st->timer_break()), break_before + 600.0);
  clock::sleep(clock::seconds(30));
  EXPECT_DOUBLE_EQ(st->get_current_game_length().count(), 90.0);
  st->log_end_game();
  EXPECT_EQ(log_count("End game. Elapsed time: 90.00s"), 1);
}

TEST_F(Stats, ExperienceReadsSetTheLevelAndTheStartOnlyOnce) {
  auto st = make();
  next_exp_ = {0, 0};  // unreadable bar
  st->log_exp();
  EXPECT_EQ(st->snapshot().current_lvl, 0);
  EXPECT_EQ(st->snapshot().current_exp, 1);
  next_exp_ = {4700000, 5493363};  // level 31 begins at 5493363: the character is level 30
  st->log_exp();
  next_exp_ = {4800000, 5493363};
  st->log_exp();
  next_exp_ = {0, 777};  // not a level's start: the level stays
  st->log_exp();
  const Snapshot s = st->snapshot();
  EXPECT_EQ(s.current_lvl, 30);
  EXPECT_EQ(s.starting_exp, 4700000);
  EXPECT_EQ(s.current_exp, 4800000);
}

TEST_F(Stats, WithoutExperienceTheLevelShowsOneAndTheLinesNeedGoodTime) {
  auto st = make();
  std::string msg = st->create_msg();  // no time has passed: every rate divides by zero
  EXPECT_NE(msg.find("\nCurrent Level: 1\n╭"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("XP Gained"), std::string::npos);
  EXPECT_EQ(log_count("Failed to log exp"), 1);

  clock::sleep(clock::seconds(3600));  // from the initial values: one point of experience in an hour
  msg = st->create_msg();
  EXPECT_NE(msg.find("\nCurrent Level: 1\nPercent to Level: 1%\nXP Gained: 1\nXP Per Hour: 1.0\nXP Per Game: 1.0\n"
                     "Time Needed To Level: 499:00:00\nGames Needed To Level: 499\n"),
            std::string::npos)
      << msg;
  EXPECT_EQ(log_count("Failed to log exp"), 1);
}

TEST_F(Stats, FileOfAFewScriptedGamesHasItsExactText) {
  auto st = make();
  st->log_start_game();  // game 1: Pindleskin, two items kept (one a gem)
  st->update_location("Pin");
  next_exp_ = {4700000, 5493363};
  st->log_exp();
  clock::sleep(clock::seconds(120));
  st->log_item_keep("HARLEQUIN CREST", true, cv::Mat());
  st->log_item_keep("FLAWLESS AMETHYST", true, cv::Mat());
  st->log_end_game();
  st->log_start_game();  // game 2: Eldritch, a chicken, failed
  st->update_location("Eld");
  clock::sleep(clock::seconds(200));
  st->log_chicken();
  st->log_end_game(true);
  st->log_start_game();  // game 3: Pindleskin again, a death and a mercenary death
  st->update_location("Pin");
  st->log_death();
  st->log_merc_death();
  next_exp_ = {5000000, 5493363};
  st->log_exp();
  st->log_item_keep("SHAKO", false, cv::Mat());
  clock::sleep(clock::seconds(180));
  st->log_end_game();
  st->log_start_game();  // writes the file for games 1 to 3

  // 500 s, 200 of them failed: 300 s over two good games; 300,000 experience gained at level 30.
  const std::string expected =
      "\n"
      "Session length: 00:08:20\n"
      "Games: 3\n"
      "Avg Game Length: 00:02:30\n"
      "Current Level: 30\n"
      "Percent to Level: 41%\n"
      "XP Gained: 300,000\n"
      "XP Per Hour: 3,600,000.0\n"
      "XP Per Game: 150,000.0\n"
      "Time Needed To Level: 00:08:13\n"
      "Games Needed To Level: 4\n"
      "╭─────┬────┬────┬────┬────┬────╮\n"
      "│ Rn  │ It │ Ck │ Dd │ MD │ Fl │\n"
      "├─────┼────┼────┼────┼────┼────┤\n"
      "│ Pin │ 2  │ 0  │ 1  │ 1  │ 0  │\n"
      "│ Eld │ 0  │ 1  │ 0  │ 0  │ 1  │\n"
      "│ T   │ 2  │ 1  │ 1  │ 1  │ 1  │\n"
      "╰─────┴────┴────┴────┴────┴────╯\n"
      "\n"
      "Items:\n"
      "  Pin:\n"
      "    HARLEQUIN CREST\n"
      "    SHAKO\n"
      "  Eld:";
  EXPECT_EQ(read_file(st->stats_path()), expected);
}

TEST_F(Stats, ACrashBetweenWriteAndRenameLeavesThePreviousFileIntact) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must not set the folder up again
  auto st = make();
  st->update_location("Pin");
  st->log_start_game();
  st->log_item_keep("SHAKO", false, cv::Mat());
  st->log_end_game();
  st->log_start_game();  // the file of game 1
  const std::string previous = read_file(st->stats_path());
  ASSERT_NE(previous.find("    SHAKO"), std::string::npos);
  st->log_item_keep("HARLEQUIN CREST", false, cv::Mat());
  st->log_end_game();
  st->set_after_write_hook([] { std::_Exit(3); });
  EXPECT_EXIT(st->log_start_game(), ::testing::ExitedWithCode(3), "");
  // The process stopped with the new text in the temporary file only.
  EXPECT_EQ(read_file(st->stats_path()), previous);
  fs::path tmp = st->stats_path();
  tmp += ".tmp";
  ASSERT_TRUE(fs::exists(tmp));
  EXPECT_NE(read_file(tmp).find("    HARLEQUIN CREST"), std::string::npos);

  // The next write replaces both.
  st->set_after_write_hook({});
  st->log_start_game();
  EXPECT_NE(read_file(st->stats_path()).find("    HARLEQUIN CREST"), std::string::npos);
  EXPECT_FALSE(fs::exists(tmp));
}

TEST_F(Stats, AnUnwritableFolderIsLoggedAndPlayGoesOn) {
  fs::create_directories(dir_.parent_path());
  {
    std::ofstream blocker(dir_.parent_path() / "blocked");
  }
  Settings s;
  s.stats_dir = dir_.parent_path() / "blocked" / "stats";
  GameStats st(s, nullptr, {});
  st.log_start_game();
  st.log_end_game();
  st.log_start_game();
  EXPECT_EQ(st.snapshot().game_counter, 2);
  EXPECT_EQ(log_count("Could not write the statistics file"), 1);
}

}  // namespace
}  // namespace grindle::game_stats
