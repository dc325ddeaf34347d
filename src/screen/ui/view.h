#pragma once
// Actions on the game view itself rather than on one panel: leaving the game through the game
// menu, getting back to the plain play view, the chat command that stops picking items up by
// walking over them, the corpse after a death, and the new-skill notification.
namespace grindle::ui::view {

// Opens the game menu when needed and clicks "save and exit" (two tries); true when the game
// bar is gone within 3 s of the click. Logs "Failed to find or click save/exit button" (debug)
// when it is not.
bool save_and_exit();

// Sends esc (1 s apart) while the game bar is dimmed or an NPC menu, a panel or the game menu
// shows; false, with an error line, when that is still so after 5 s.
bool return_to_play();

// Makes sure picking items up by walking is off: types the game's /nopickup command in the chat
// and reads the answer; when the command turned pickup on, sends it once more from the chat
// history. False when no answer showed within 1.3 s.
bool enable_no_pickup();

// Clicks the new-skill button and closes the panel it opens until the button is gone; false after
// 15 s.
bool dismiss_skills_icon();

// Closes open left or right panels: esc, then up to 1.5 s for them to go; still open: returns to
// the play view. False when that fails too.
bool close_panels();

// Moves the cursor to where the corpse lies after a death (ui_pos corpse_x, corpse_y).
void move_to_corpse();
// Moves to the corpse and clicks it.
void pickup_corpse();

}  // namespace grindle::ui::view
