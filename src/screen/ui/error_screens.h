#pragma once
// The server-connection error dialog of the out-of-game screens.

namespace grindle::ui::error_screens {

// Logs the connection issue; when the dialog shows, clicks it, sends esc and waits about 20 s for
// the servers. Without the dialog it returns right after the log line.
void handle_error();

}  // namespace grindle::ui::error_screens
