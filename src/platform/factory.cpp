#include "platform/factory.h"

#include <stdexcept>

namespace grindle::platform {
std::unique_ptr<Backend> create_backend(const std::string& name) {
  // The back ends register here as they are built.
  throw std::runtime_error("platform back end '" + name + "' is not available in this build");
}
}  // namespace grindle::platform
