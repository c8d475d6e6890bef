// The engine-side keyboard and mouse state, the same in every mode (headless
// included). The window's message handlers write only the pending copy, at
// any time between frames; once per frame IO_Update turns it into the frame
// copy that scripts, built-in variables and event dispatch read, so a frame
// never sees half a message. Edges (pressed, released, wheel) live for
// exactly one frame. Everything runs on the main thread: no lock.
#pragma once

#include <cstdint>

inline constexpr int32_t kInputKeyCount = 256;
inline constexpr int32_t kInputMouseDevices = 10;
inline constexpr int32_t kInputMouseButtons = 3;  // 1 left, 2 right, 3 middle
// 1024 code points plus the terminator; typed text restarts at 1023.
inline constexpr int32_t kKeyboardStringEntries = 1025;
inline constexpr int32_t kKeyboardStringAssignedMax = 1024;
inline constexpr int32_t kKeyboardStringTypedMax = 1023;

struct InputMouseDevice {
    int32_t lastButton;
    int32_t button;
    uint8_t held[kInputMouseButtons];  // index button - 1
    uint8_t pressed[kInputMouseButtons];
    uint8_t released[kInputMouseButtons];
    uint8_t wheelUp;
    uint8_t wheelDown;
    int32_t x;  // window client coordinates
    int32_t y;
};

// The frame copy.
struct InputState {
    uint8_t keyDown[kInputKeyCount];
    uint8_t keyPressed[kInputKeyCount];
    uint8_t keyReleased[kInputKeyCount];
    int32_t keyboardKey;
    int32_t keyboardLastKey;
    int32_t keyboardLastChar;
    uint32_t keyboardString[kKeyboardStringEntries];  // code points, 0-terminated
    // Only device 0 is fed on this platform; 1..9 stay at 0 unless a script sets them.
    InputMouseDevice mouse[kInputMouseDevices];
    int32_t cursorScreenX;
    int32_t cursorScreenY;
    int32_t lastWindowMouseX;
    int32_t lastWindowMouseY;
};

// The copy the message handlers write between frames (device 0 only).
struct PendingInputState {
    int32_t keyboardLastChar;
    uint32_t keyboardString[kKeyboardStringEntries];
    int32_t keyboardLastKey;
    int32_t keyboardKey;
    int32_t previousKey;  // what keyboard_key returns to when the held key goes up
    uint8_t keyDown[kInputKeyCount];
    uint8_t keyPressed[kInputKeyCount];
    uint8_t keyReleased[kInputKeyCount];
    InputMouseDevice mouse;  // x, y: as the last mouse-move message reported them
    bool firstUpdate;
};

// A press on the window for the virtual keys. The state is negative while
// the press lasts; this platform leaves the last two fields at 0.
struct PressRecord {
    int32_t state;
    int32_t x;  // window client coordinates
    int32_t y;
    int32_t reserved0;
    int32_t reserved1;
};
inline constexpr int32_t kPressRecords = 128;
// What the left button's down message writes into record 0.
inline constexpr int32_t kPressActive = static_cast<int32_t>(0x80000003u);

// Read-only views for the readers of the state (and tests).
const InputState& IO_GetInputState();
const PendingInputState& IO_GetPendingInputState();
// Characters before the first 0 of keyboard_string; shared by both copies.
int32_t IO_GetKeyboardStringCount();

// The input layer's own steps (virtual keys, playback) write the frame copy
// here; everyone else goes through the operations below.
InputState& IO_MutableInputState();
// After the frame text was written directly: the count becomes the number
// of characters before the first 0 (at most 1024; entry 1024 is made 0).
void IO_RecountKeyboardString();

// The press records: the mouse messages write the pending array (record 0
// only); before each pass of the frame pacer the whole pending array is
// copied into the frame array, which the virtual-key hit test consumes.
const PressRecord* IO_PendingPressRecords();
PressRecord* IO_FramePressRecords();
void IO_CopyPendingPressRecords();

// Start-up: everything zeroed, IO_ClearInputState, the identity key map and
// the first-update flag, so the first IO_Update seeds the pending copy.
void IO_Init();

// Once per frame, near its start: clears the frame's edges; then, when
// playing back, the next recorded frame, otherwise the pending input, the
// gamepad poll and the virtual keys; then, when recording, writes the frame.
void IO_Update();
// The gamepad back-ends' poll inside IO_Update (null: none).
void IO_SetGamepadPoll(void (*poll)());
// End of a run: the gamepad shut-down hook, the input file closed and the
// virtual-key table freed.
void IO_Shutdown();
void IO_SetGamepadShutdown(void (*shutdown)());
// The live half of IO_Update (called by it).
void IO_PullPendingInput();

// Message handlers: pending copy only. Key codes are virtual-key codes; key
// messages carry only the shared 16/17/18 of the keys with two sides.
void Input_OnKeyDown(uint32_t key, bool repeat);
void Input_OnKeyUp(uint32_t key);
// A side's own code (160..165) as a key-state poll sees it: the key arrays
// only, judged against the frame copy, never the key map, `keyboard_key` or
// `keyboard_lastkey`.
void Input_OnSideKey(int32_t code, bool down);
// One code point (a character above U+FFFF arrives whole, not as two halves).
void Input_OnChar(uint32_t code);
void Input_OnMouseDown(int32_t button, int32_t x, int32_t y);
void Input_OnMouseUp(int32_t button, int32_t x, int32_t y);
void Input_OnMouseMove(int32_t x, int32_t y);
// Touches after the first (whose pointer emulation is device 0) on devices
// 1..9: button 1 is held while the touch lasts. Pending copy; other devices
// are ignored.
void Input_OnTouchDown(int32_t device, int32_t x, int32_t y);
void Input_OnTouchUp(int32_t device, int32_t x, int32_t y);
void Input_OnTouchMove(int32_t device, int32_t x, int32_t y);
// Both report the wheel message as handled.
bool Input_OnWheelUp();
bool Input_OnWheelDown();

// Clearing (frame and pending copies).
void IO_ClearInputState();
void IO_ClearKeyboard();
void IO_ClearKey(int32_t key);
void Mouse_ClearDevice(int32_t device);
void Mouse_ClearButton(int32_t button, int32_t device);

// Frame reads; out-of-range codes, buttons and devices read as false or 0.
bool IO_KeyIsDown(int32_t key);
bool IO_KeyPressed(int32_t key);
bool IO_KeyReleased(int32_t key);
bool Mouse_ButtonHeld(int32_t button, int32_t device);
bool Mouse_ButtonPressed(int32_t button, int32_t device);
bool Mouse_ButtonReleased(int32_t button, int32_t device);
int32_t Mouse_GetButton(int32_t device);
int32_t Mouse_GetLastButton(int32_t device);
// Only buttons 1..3 and devices 0..9 are stored, and only in the frame copy.
void Mouse_SetButton(int32_t button, int32_t device);
void Mouse_SetLastButton(int32_t button, int32_t device);
// Device 0's mouse_lastbutton to 0, frame and pending, so the next button-down
// message shows (mouse_wait).
void Mouse_ResetLastButton();
bool Mouse_WheelUp(int32_t device);
bool Mouse_WheelDown(int32_t device);

int32_t IO_GetKeyboardKey();
// 0..255 only; the frame copy only, so the next IO_Update brings back the held key.
void IO_SetKeyboardKey(int32_t key);
int32_t IO_GetLastKey();
// Frame and pending; the pending keyboard_key becomes 0.
void IO_SetLastKey(int32_t key);
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t code);
// The frame text as UTF-8, in a buffer of this module valid until the next call.
const char* IO_GetKeyboardString();
// Decodes at most 1024 code points into the frame text, then copies it to
// the pending one; null gives the empty text.
void IO_SetKeyboardString(const char* text);

// The key map: every code of a key message goes through it; a mapped value
// above 255 drops the message.
int32_t IO_GetKeyMap(int32_t key);
void IO_SetKeyMap(int32_t key, int32_t value);
void IO_ResetKeyMap();

// Raw window position of pointer device 0..9; 0 for another index.
int32_t Device_GetRawX(int32_t device);
int32_t Device_GetRawY(int32_t device);
