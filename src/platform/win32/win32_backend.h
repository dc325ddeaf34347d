#pragma once
// The Windows back end of the platform layer. Only this header is meant for code outside
// src/platform/win32; it includes no Windows header.
#include <memory>

#include "platform/platform.h"

namespace grindle::platform::win32 {

// Creates the back end. Makes the process per-monitor DPI aware first, so that window
// rectangles, cursor positions and captures are all in physical desktop pixels.
std::unique_ptr<Backend> create_backend();

}  // namespace grindle::platform::win32
