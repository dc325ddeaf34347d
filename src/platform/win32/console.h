#pragma once
// Console set-up for the Windows program. Includes no Windows header.

namespace grindle::platform {

// Switches on ANSI escape sequences (ENABLE_VIRTUAL_TERMINAL_PROCESSING) for standard output
// and standard error, and UTF-8 output, so that coloured log lines show as colours in a Windows
// console. Returns false when neither stream is a console that accepts the mode (redirected
// output, or a Windows older than 10); the program goes on with plain output then.
bool enable_console_colours();

}  // namespace grindle::platform
