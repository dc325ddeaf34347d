#pragma once
// The health monitor's two process-wide switches: paused (it does nothing; it starts paused) and
// the open-panel check paused. Each setter logs at info level when the value changes.
namespace grindle::health {

void set_pause_state(bool paused);  // "Health Manager is now paused" / "... active"
[[nodiscard]] bool get_pause_state();
void set_panel_check_paused(bool paused);  // "Health Manager is now pausing / activating inventory panel check"
[[nodiscard]] bool get_panel_check_paused();

}  // namespace grindle::health
