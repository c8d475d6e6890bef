// The keyboard and mouse events of a frame: once the frame's input state is
// up to date, the runner performs the keyboard, key press, key release and
// mouse events (held, pressed, released, enter and leave, wheel) on the
// instances whose objects have them.
#pragma once

#include <cstdint>

// Event types.
inline constexpr int32_t kEventKeyboard = 5;
inline constexpr int32_t kEventMouse = 6;
inline constexpr int32_t kEventKeyPress = 9;
inline constexpr int32_t kEventKeyRelease = 10;

// Keyboard, key press and key release subtypes besides the key codes 8..255.
inline constexpr int32_t kKeyboardNoKey = 0;
inline constexpr int32_t kKeyboardAnyKey = 1;
inline constexpr int32_t kKeyboardFirstEventKey = 8;  // codes below never raise events

// Mouse subtypes. Local ones go only to instances under the pointer.
inline constexpr int32_t kMouseLeftButton = 0;  // + button - 1, while held
inline constexpr int32_t kMouseNoButton = 3;
inline constexpr int32_t kMouseLeftPressed = 4;   // + button - 1
inline constexpr int32_t kMouseLeftReleased = 7;  // + button - 1
inline constexpr int32_t kMouseEnter = 10;
inline constexpr int32_t kMouseLeave = 11;
// Global ones go to every instance listed for them.
inline constexpr int32_t kMouseGlobalAnyPressed = 12;
inline constexpr int32_t kMouseGlobalAnyReleased = 13;
inline constexpr int32_t kMouseGlobalLeftButton = 50;    // + button - 1
inline constexpr int32_t kMouseGlobalLeftPressed = 53;   // + button - 1
inline constexpr int32_t kMouseGlobalLeftReleased = 56;  // + button - 1
inline constexpr int32_t kMouseWheelUp = 60;
inline constexpr int32_t kMouseWheelDown = 61;

// Performs (type, subtype) on every live instance listed for it that existed
// when the dispatch began, each as its own self and other.
void Event_PerformListed(int32_t type, int32_t subtype);

// Keys 8..255 in ascending order (keyboard while down or pressed, key press,
// key release), then any key or no key of each of the three types.
void Events_Keyboard();

// Only while the window is shown: the gestures' update and dispatch, button events (held and pressed steps in
// the order the game's header version asks), released, enter and leave, and
// the wheel, from device 0's frame state and its room position.
void Events_Mouse();
// The hover update of every instance listed for enter or leave, then the
// enter and the leave events of the instances whose state changed.
void Events_MouseEnterLeave();

// Device 0's room position as the last mouse dispatch took it, and the one
// before.
struct MouseRoomPoints {
    int32_t x = 0, y = 0;
    int32_t previousX = 0, previousY = 0;
};
const MouseRoomPoints& Events_MouseRoomPoints();
// Back to (0, 0) for both (a new game).
void Events_ResetMouseRoomPoints();
