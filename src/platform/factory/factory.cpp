#include "platform/factory/factory.h"

#include <stdexcept>

#include "utils/text.h"

#if defined(GRINDLE_WITH_SIM_BACKEND)
#include "platform/sim/sim_backend.h"
#endif
#if defined(GRINDLE_WITH_X11_BACKEND)
#include "platform/x11/x11_backend.h"
#endif
#if defined(GRINDLE_WITH_WIN32_BACKEND)
#include "platform/win32/win32_backend.h"
#endif

namespace grindle::platform {
std::unique_ptr<Backend> create_backend(const std::string& name) {
  std::string n = text::to_lower(name);
  if (n.empty()) n = "native";
#if defined(GRINDLE_WITH_SIM_BACKEND)
  if (n == "sim") return simbackend::make_default_backend();
#endif
#if defined(GRINDLE_WITH_X11_BACKEND)
  if (n == "x11" || n == "native") return x11::make_backend();  // throws std::runtime_error without an X server
#endif
#if defined(GRINDLE_WITH_WIN32_BACKEND)
  if (n == "win32" || n == "native") return win32::create_backend();
#endif
  throw std::runtime_error("platform back end '" + name + "' is not available in this build");
}
}  // namespace grindle::platform
