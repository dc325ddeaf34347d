#pragma once
// Test environment of the x11 tests: a private Xvfb (1920 x 1080) on a free display number with
// openbox as window manager. DISPLAY points at it while the tests run.
#include <string>

namespace grindle::testing_x11 {

class XServer {
 public:
  // Starts Xvfb and openbox; throws std::runtime_error with a clear message when they cannot.
  XServer();
  ~XServer();
  const std::string& display() const { return display_; }

 private:
  int xvfb_pid_ = 0;
  int wm_pid_ = 0;
  std::string display_;
};

// Whether the window's _NET_WM_STATE holds _NET_WM_STATE_ABOVE.
bool has_state_above(const std::string& display, unsigned long long window);

// Polls `pred` (real time) until it holds or `seconds` passed.
template <class F>
bool eventually(F pred, double seconds = 5.0);

}  // namespace grindle::testing_x11

#include "utils/clock.h"

template <class F>
bool grindle::testing_x11::eventually(F pred, double seconds) {
  const auto end = grindle::clock::now() + grindle::clock::seconds(seconds);
  while (grindle::clock::now() < end) {
    if (pred()) return true;
    grindle::clock::sleep(0.01s);
  }
  return pred();
}
