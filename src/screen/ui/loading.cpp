#include "screen/ui/loading.h"

#include "core/config.h"
#include "screen/screen.h"
#include "screen/template_finder.h"
#include "utils/clock.h"

namespace grindle::ui::loading {

bool is_black_screen(const cv::Mat& img) {
  return template_finder::left_strip_is_black(img, config::ui_roi("loading_left_black").width, kBlackLimit);
}

bool check_for_black_screen() { return is_black_screen(screen::grab()); }

bool wait_for_loading_screen(double timeout) {
  const auto start = clock::now();
  while (true) {
    if (check_for_black_screen()) return true;
    if (clock::now() - start >= clock::seconds(timeout)) return false;
    clock::sleep(20ms);
  }
}

}  // namespace grindle::ui::loading
