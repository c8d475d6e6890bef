// The game's extension library (libtessic_display.so): confines the system
// cursor to a screen rectangle and frees it again. It shares the process's
// SDL with the runner and acts on the window that has the keyboard focus.
// Every function takes and returns reals, as the runner's library calls do.
#pragma once

#define TESSIC_DISPLAY_EXPORT extern "C" __attribute__((visibility("default")))

// Confines the cursor to the screen rectangle (x, y, width, height), taken
// relative to the focused window. A repeat of the rectangle in force changes
// nothing. 1 when the cursor is confined, 0 when there is no focused window
// or the rectangle is empty or not a number.
TESSIC_DISPLAY_EXPORT double display_mouse_lock(double x, double y, double width, double height);
// Frees the cursor; 1 when it was confined, else 0 (nothing is asked of SDL then).
TESSIC_DISPLAY_EXPORT double display_mouse_unlock();
// The package's finalisation function: frees the cursor and stops watching
// for focus changes. Also run when the library is unloaded.
TESSIC_DISPLAY_EXPORT double display_mouse_final();
