#pragma once
#include <memory>
#include <string>

#include "platform/platform.h"

namespace grindle::platform {
// Creates the back end named by `[advanced_options] platform`: "native" (the operating system's
// own: x11 on Linux, win32 on Windows), "x11", or "sim". Throws std::runtime_error with a clear
// message when the name is unknown or the back end cannot start (for example no X server).
std::unique_ptr<Backend> create_backend(const std::string& name);
}  // namespace grindle::platform
