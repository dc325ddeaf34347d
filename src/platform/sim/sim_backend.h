#pragma once
// The `sim` platform back end: the program's keyboard, mouse, capture, windows and processes
// on the simulated desktop of sim/core/desktop.h.
#include <memory>

#include "platform/platform.h"
#include "sim/core/desktop.h"

namespace grindle::platform::simbackend {

class SimBackend;

// A back end over `desktop` (shared with the test or program that drives the desktop).
std::unique_ptr<Backend> make_backend(std::shared_ptr<sim::Desktop> desktop);

// The desktop behind a sim back end, or null when `backend` is another kind.
std::shared_ptr<sim::Desktop> desktop_of(Backend& backend);

// What `create_backend("sim")` gives: a 1920 x 1080 desktop with the simulated game running
// (process "D2R.exe", window "Diablo II: Resurrected" at (320, 180)), and "D2R.exe" registered
// so that starting it after a kill starts a new game.
std::unique_ptr<Backend> make_default_backend();

}  // namespace grindle::platform::simbackend
