#pragma once
namespace grindle {
// Printed in the banner and in every log line.
inline constexpr const char* kVersion = "0.9.1-dev";
}  // namespace grindle
