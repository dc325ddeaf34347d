#include "platform/factory.h"

#include <stdexcept>

#ifdef _WIN32
#include "platform/win32/win32_backend.h"
#endif

namespace grindle::platform {
std::unique_ptr<Backend> create_backend(const std::string& name) {
#ifdef _WIN32
  if (name == "native" || name == "win32") return win32::create_backend();
#endif
  // The back ends register here as they are built.
  throw std::runtime_error("platform back end '" + name + "' is not available in this build");
}
}  // namespace grindle::platform
