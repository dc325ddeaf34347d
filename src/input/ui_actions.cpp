#include "input/ui_actions.h"

#include <stdexcept>

#include "input/custom_mouse.h"
#include "screen/screen.h"
#include "utils/wait.h"

namespace grindle::ui_manager {

namespace mouse = grindle::custom_mouse::mouse;

namespace {
cv::Point monitor_centre(const template_finder::TemplateMatch& m) {
  if (!m.center_monitor) throw std::invalid_argument("screen object match without a monitor position");
  return *m.center_monitor;
}
}  // namespace

void select_screen_object_match(const template_finder::TemplateMatch& match, DelayFactor delay_factor) {
  const cv::Point p = monitor_centre(match);
  mouse::move(p.x, p.y, custom_mouse::Move::absolute, 5, delay_factor);
  wait(0.05s, 0.09s);
  mouse::click(platform::Button::left);
  wait(0.05s, 0.09s);
}

void hover_over_screen_object_match(const template_finder::TemplateMatch& match) {
  const cv::Point p = monitor_centre(match);
  mouse::move(p.x, p.y);
  wait(0.2s, 0.4s);
}

void center_mouse(DelayFactor delay_factor) {
  const cv::Point p = screen::convert_abs_to_monitor(cv::Point(0, 0));
  mouse::move(p.x, p.y, custom_mouse::Move::absolute, 20, delay_factor);
}

}  // namespace grindle::ui_manager
