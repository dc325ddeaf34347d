// The test card: a fixed pattern with the cursor, the buttons held and the last key pressed,
// so that tests and people can see what input reached the game.
#include <opencv2/imgproc.hpp>

#include "sim/core/game.h"

namespace grindle::sim {
namespace {

class TestCard : public Screen {
 public:
  void draw(cv::Mat& frame, const Game& game) const override {
    const State& s = game.state();
    // Eight colour bars on top, a grey ramp below, a 100-pixel grid over both.
    static const cv::Scalar bars[] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                                      {255, 0, 255},   {0, 0, 255},   {255, 0, 0},   {0, 0, 0}};
    const int bar_w = frame.cols / 8;
    for (int i = 0; i < 8; ++i) cv::rectangle(frame, cv::Rect(i * bar_w, 0, bar_w, 240), bars[i], cv::FILLED);
    for (int x = 0; x < frame.cols; ++x) {
      const int v = x * 255 / (frame.cols - 1);
      cv::line(frame, {x, 240}, {x, 480}, cv::Scalar(v, v, v));
    }
    cv::rectangle(frame, cv::Rect(0, 480, frame.cols, 240), cv::Scalar(40, 20, 20), cv::FILLED);
    for (int x = 0; x < frame.cols; x += 100) cv::line(frame, {x, 480}, {x, frame.rows - 1}, cv::Scalar(90, 90, 90));
    for (int y = 480; y < frame.rows; y += 100) cv::line(frame, {0, y}, {frame.cols - 1, y}, cv::Scalar(90, 90, 90));
    cv::putText(frame, "GRINDLE TEST CARD", {40, 540}, cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(230, 230, 230), 2);
    cv::putText(frame, "last key: " + (s.last_key.empty() ? std::string("-") : s.last_key), {40, 600},
                cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(0, 220, 255), 2);
    std::string held;
    for (platform::Button b : s.buttons_down)
      held += b == platform::Button::left ? "L " : b == platform::Button::right ? "R " : "M ";
    cv::putText(frame, "buttons: " + (held.empty() ? std::string("-") : held), {40, 660}, cv::FONT_HERSHEY_SIMPLEX,
                1.0, cv::Scalar(0, 220, 255), 2);
    if (s.cursor_inside) {
      const cv::Scalar red(0, 0, 255);
      cv::line(frame, {s.cursor.x - 12, s.cursor.y}, {s.cursor.x + 12, s.cursor.y}, red, 2);
      cv::line(frame, {s.cursor.x, s.cursor.y - 12}, {s.cursor.x, s.cursor.y + 12}, red, 2);
    }
  }
};

}  // namespace
}  // namespace grindle::sim

GRINDLE_SIM_MODULE(test_card) {
  registry.add_screen("test_card", [] { return std::make_unique<grindle::sim::TestCard>(); });
}
