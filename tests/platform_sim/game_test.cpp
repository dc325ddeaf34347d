// The simulated game's extension points: screens, layers in z order, input routing, screen
// switches from inside a handler, per-part state.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "sim/core/game.h"
#include "utils/clock.h"

using namespace std::chrono_literals;

namespace sim = grindle::sim;
using sim::InputEvent;

namespace {

struct Counters {
  int screen_inputs = 0;
  int layer_inputs = 0;
  double updated = 0;
};

class Plain : public sim::Screen {
 public:
  explicit Plain(cv::Scalar c, std::string next = {}) : colour_(c), next_(std::move(next)) {}
  void update(sim::Game& g, double dt) override { g.state().get<Counters>().updated += dt; }
  void draw(cv::Mat& f, const sim::Game&) const override { f.setTo(colour_); }
  void on_input(sim::Game& g, const InputEvent& e) override {
    ++g.state().get<Counters>().screen_inputs;
    if (e.kind == InputEvent::Kind::key_down && e.key == "enter" && !next_.empty()) {
      g.set_screen(next_);           // replaces this very screen while it runs
      colour_ = cv::Scalar(1, 2, 3);  // still safe to touch: the old screen lives until the next event
    }
  }

 private:
  cv::Scalar colour_;
  std::string next_;
};

class Box : public sim::Layer {
 public:
  Box(int z, cv::Scalar c, bool consume) : z_(z), colour_(c), consume_(consume) {}
  int z() const override { return z_; }
  bool active(const sim::Game& g) const override { return g.state().screen == "first"; }
  void draw(cv::Mat& f, const sim::Game&) const override { cv::rectangle(f, cv::Rect(0, 0, 10, 10), colour_, cv::FILLED); }
  bool on_input(sim::Game& g, const InputEvent& e) override {
    ++g.state().get<Counters>().layer_inputs;
    return consume_ && e.kind == InputEvent::Kind::key_down && e.key == "esc";
  }

 private:
  int z_;
  cv::Scalar colour_;
  bool consume_;
};

sim::Registry registry() {
  sim::Registry r;
  r.add_screen("first", [] { return std::make_unique<Plain>(cv::Scalar(10, 10, 10), "second"); });
  r.add_screen("second", [] { return std::make_unique<Plain>(cv::Scalar(200, 200, 200)); });
  // Registered in the wrong order on purpose: z decides.
  r.add_layer("a_top", [] { return std::make_unique<Box>(20, cv::Scalar(0, 0, 255), true); });
  r.add_layer("b_bottom", [] { return std::make_unique<Box>(10, cv::Scalar(0, 255, 0), false); });
  return r;
}

InputEvent key(const std::string& k) {
  InputEvent e;
  e.kind = InputEvent::Kind::key_down;
  e.key = k;
  return e;
}

TEST(Game, LayersDrawInZOrderAndTheTopOneConsumesInputFirst) {
  grindle::clock::VirtualSession vs;
  sim::GameOptions o;
  o.start_screen = "first";
  o.realism = sim::Realism::none();
  sim::Game g(o, registry());
  cv::Mat f = g.clean_frame();
  EXPECT_EQ(f.at<cv::Vec3b>(5, 5), cv::Vec3b(0, 0, 255)) << "z 20 over z 10";
  EXPECT_EQ(f.at<cv::Vec3b>(100, 100), cv::Vec3b(10, 10, 10));
  g.on_input(key("esc"), {5, 5});
  g.with_state([](sim::State& s) {
    EXPECT_EQ(s.get<Counters>().layer_inputs, 1) << "the top layer consumed it";
    EXPECT_EQ(s.get<Counters>().screen_inputs, 0);
    EXPECT_EQ(s.last_key, "esc");
  });
  g.on_input(key("a"), {5, 5});
  g.with_state([](sim::State& s) {
    EXPECT_EQ(s.get<Counters>().layer_inputs, 3) << "both layers saw it";
    EXPECT_EQ(s.get<Counters>().screen_inputs, 1);
  });
}

TEST(Game, ScreensSwitchFromTheirOwnHandlerAndTimeReachesUpdates) {
  grindle::clock::VirtualSession vs;
  sim::GameOptions o;
  o.start_screen = "first";
  o.realism = sim::Realism::none();
  sim::Game g(o, registry());
  g.on_input(key("enter"), {0, 0});
  EXPECT_EQ(g.screen_name(), "second");
  cv::Mat f = g.clean_frame();
  EXPECT_EQ(f.at<cv::Vec3b>(5, 5), cv::Vec3b(200, 200, 200)) << "layers only on the first screen";
  grindle::clock::sleep(1.5s);
  g.update();
  EXPECT_NEAR(g.with_state([](sim::State& s) { return s.get<Counters>().updated; }), 1.5, 1e-9);
  EXPECT_EQ(g.with_state([](sim::State& s) { return s.find<int>(); }), nullptr);
}

TEST(Game, TheBuiltInRegistryHasTheTestCard) {
  sim::Game g;
  const auto names = g.screen_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "test_card"), names.end());
  EXPECT_EQ(g.screen_name(), "test_card");
  EXPECT_EQ(g.frame().size(), cv::Size(sim::kGameWidth, sim::kGameHeight));
}

}  // namespace

namespace {
TEST(Game, WithoutAScreenInItsOptionsTheGameStartsAtTheBestOfferedOne) {
  sim::Registry r = registry();
  r.offer_start_screen("first", 1);
  r.offer_start_screen("second", 5);
  r.offer_start_screen("first", 3);  // lower than "second": ignored
  EXPECT_EQ(sim::Game({}, r).screen_name(), "second");
  EXPECT_EQ(sim::Registry().start_screen(), "test_card");
}
}  // namespace
