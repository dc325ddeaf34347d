#pragma once
// The `x11` platform back end: XShm/XGetImage capture, XTest input, XGrabKey hotkeys, the EWMH
// window list and topmost state, /proc processes and posix_spawn. No Xlib type leaks out of this
// header.
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace grindle::platform::x11 {

// Connects to `display_name` (empty: $DISPLAY). Throws std::runtime_error with a clear message
// when the X server cannot be reached.
std::unique_ptr<Backend> make_backend(const std::string& display_name = {});

// Capture method of a back end made here: "xshm" or "xgetimage". force_xgetimage switches the
// back end to the slow path (benchmarks, tests).
std::string capture_method(Backend& backend);
void force_xgetimage(Backend& backend, bool on);

// The X keysym of a canonical key name (0 when it has none), and the reverse.
unsigned long keysym_for(const std::string& canonical_key);
std::optional<std::string> key_for_keysym(unsigned long keysym);

}  // namespace grindle::platform::x11
