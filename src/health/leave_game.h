#pragma once
// Leaving the game quickly through the game menu, and closing open panels, for the health
// monitor's chicken.
namespace grindle::health {

// Opens the game menu (esc, up to two tries) and clicks "save and exit"; true when the game bar is
// gone within 3 s of the click.
bool save_and_exit();
// esc, then up to 1.5 s for the left and right panels to go; false when one is still open.
bool close_panels();

}  // namespace grindle::health
