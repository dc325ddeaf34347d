#include "screen/screen_settings.h"

#include "core/config.h"

namespace grindle::screen {
Settings load_settings_from_config() {
  const auto snap = config::current();
  Settings s;
  s.screen_width = snap->ui_pos.at("screen_width");
  s.screen_height = snap->ui_pos.at("screen_height");
  const auto& adv = snap->advanced_options;
  s.title_regex = snap->optional_text(adv, "hwnd_window_title");
  s.process_name_regex = snap->optional_text(adv, "hwnd_window_process");
  const auto& offset = snap->integers(adv, "window_client_area_offset");
  s.client_area_offset = cv::Point(offset.at(0), offset.at(1));
  return s;
}
}  // namespace grindle::screen
