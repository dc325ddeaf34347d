#include <fmt/format.h>

#include "core/config.h"
#include "utils/logger.h"
#include "screen/screen.h"
#include "screen/template_finder.h"
#include "utils/clock.h"

namespace grindle::template_finder {


namespace {
constexpr clock::Duration kFrameAge = 40ms;  // how long grab() shares one capture
}

TemplateMatch search_and_wait(const Ref& ref, const SearchParams& params, double timeout, bool suppress_debug) {
  if (!suppress_debug) logger::debug(fmt::format("Waiting for templates: {}", ref.to_string()));
  const int strip = config::ui_roi("loading_left_black").width;
  const bool wants_loading = ref.names_loading_screen();
  const auto start = clock::now();
  TemplateMatch match;
  bool found = false;
  while (clock::now() - start < clock::seconds(timeout)) {
    const auto poll_start = clock::now();
    const screen::FramePtr frame = screen::grab_frame();
    if (wants_loading || !left_strip_is_black(frame->bgr(), strip, 1.0)) {
      match = search(ref, *frame, params);
      if (match.valid) {
        found = true;
        break;
      }
    }
    // A capture is shared for 40 ms, so polling again sooner would search the same pixels: wait
    // only for the next frame (this is also what lets virtual time advance, and a cancellation point).
    const clock::Duration next_frame = poll_start + kFrameAge - clock::now();
    if (next_frame > 0s) clock::sleep(next_frame);
  }
  if (!found) {
    logger::debug("Could not find desired templates");
  } else {
    logger::debug(fmt::format("Found match: {} ({:.1f}% confidence)", match.name.value_or("None"), match.score * 100));
  }
  return match;
}

}  // namespace grindle::template_finder
