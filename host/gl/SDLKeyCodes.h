// Virtual-key codes of SDL's scancodes and back. A scancode names a key by its
// place on the keyboard, so a key keeps its code whatever the layout (the
// codes are those of the US layout's keys at those places).
#pragma once

#include <cstdint>

// The virtual-key code of a scancode; 0 for a key the engine has no code for.
// Shift, Control and Alt give their shared codes 16, 17 and 18, and *right
// (when given) tells the side; it is false for every other key.
int32_t SDLKey_FromScancode(int32_t scancode, bool* right);

// The scancode of a virtual-key code, 0 when no key has it. The shared codes
// 16, 17 and 18 give the left key; 160..165 give their own side.
int32_t SDLKey_ToScancode(int32_t key);

// The key of a virtual-key code is held in SDL's keyboard state (numKeys
// bytes, by scancode): 16, 17 and 18 when either side is held, 160..165 that
// side only, any other code when any key giving that code is held.
bool SDLKey_IsDown(const uint8_t* state, int32_t numKeys, int32_t key);
