// The engine-side keyboard and mouse state: message handlers, the per-frame
// update and the clear, read and set operations.
#include "engine/input/InputState.h"

#include <cstring>

#include "engine/code/Utf8.h"
#include "engine/input/InputRecord.h"
#include "engine/input/VirtualKeys.h"
#include "engine/runstate/RunnerHost.h"

namespace {

InputState g_frame;
PendingInputState g_pending;
// Index is the code a key message carries, value is the code it counts as. Values are stored
// unchecked by IO_SetKeyMap and tested in MapKey when a message uses them.
int32_t g_keyMap[kInputKeyCount];
// Shared by the frame and the pending text.
int32_t g_stringCount = 0;
// UTF-8 of the frame text: at most 4 bytes per code point, plus the NUL.
char g_stringText[kKeyboardStringAssignedMax * 4 + 1];
PressRecord g_pendingPress[kPressRecords];
// Devices 1..9 between frames (entry 0 unused: device 0 lives in g_pending).
InputMouseDevice g_pendingTouch[kInputMouseDevices];
PressRecord g_framePress[kPressRecords];
void (*g_gamepadPoll)() = nullptr;
void (*g_gamepadShutdown)() = nullptr;

bool IsKey(int32_t key) { return key >= 0 && key < kInputKeyCount; }
bool IsDevice(int32_t device) { return device >= 0 && device < kInputMouseDevices; }
// Buttons count from 1 and 0 means no button, so the arrays are indexed with button - 1 after this
// test has passed.
bool IsButton(int32_t button) { return button >= 1 && button <= kInputMouseButtons; }

// The mapped code, or -1 when the message is dropped.
int32_t MapKey(uint32_t key) {
    if (key >= static_cast<uint32_t>(kInputKeyCount)) return -1;
    // The cast folds two range tests into one: a map value of -1 becomes 4294967295, fails the
    // comparison with 256, and the message is dropped just as for a value of 300.
    const uint32_t mapped = static_cast<uint32_t>(g_keyMap[key]);
    return mapped < static_cast<uint32_t>(kInputKeyCount) ? static_cast<int32_t>(mapped) : -1;
}

// Leaves x and y alone: clearing the buttons does not move the pointer.
void ClearDeviceButtons(InputMouseDevice& device) {
    device.lastButton = 0;
    device.button = 0;
    std::memset(device.held, 0, sizeof(device.held));
    std::memset(device.pressed, 0, sizeof(device.pressed));
    std::memset(device.released, 0, sizeof(device.released));
    device.wheelUp = 0;
    device.wheelDown = 0;
}

// Held flags stay, since a button that is still down must keep reading as held after its press
// edge has been used up.
void ClearDeviceEdges(InputMouseDevice& device) {
    std::memset(device.pressed, 0, sizeof(device.pressed));
    std::memset(device.released, 0, sizeof(device.released));
    device.wheelUp = 0;
    device.wheelDown = 0;
}

// Branch-free so the compiler can do it a vector at a time (every frame).
void OrBytes(uint8_t* to, const uint8_t* from, int32_t n) {
    // Nonzero source bytes become 1, and a flag already set in the target survives a 0 in the
    // source.
    for (int32_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(to[i] | (from[i] != 0));
}

// The first update takes over whatever the frame copy holds, so state set
// before the first frame is not lost.
void SeedPendingFromFrame() {
    // Copies fields one by one because the two structs are laid out differently. The mouse x and y
    // are left out, so a pointer move that arrived before the first update keeps its position.
    g_pending.keyboardLastChar = g_frame.keyboardLastChar;
    std::memcpy(g_pending.keyboardString, g_frame.keyboardString, sizeof(g_pending.keyboardString));
    g_pending.keyboardLastKey = g_frame.keyboardLastKey;
    g_pending.keyboardKey = g_frame.keyboardKey;
    std::memcpy(g_pending.keyDown, g_frame.keyDown, sizeof(g_pending.keyDown));
    std::memcpy(g_pending.keyPressed, g_frame.keyPressed, sizeof(g_pending.keyPressed));
    std::memcpy(g_pending.keyReleased, g_frame.keyReleased, sizeof(g_pending.keyReleased));
    const InputMouseDevice& from = g_frame.mouse[0];
    InputMouseDevice& to = g_pending.mouse;
    to.lastButton = from.lastButton;
    to.button = from.button;
    std::memcpy(to.held, from.held, sizeof(to.held));
    std::memcpy(to.pressed, from.pressed, sizeof(to.pressed));
    std::memcpy(to.released, from.released, sizeof(to.released));
    to.wheelUp = from.wheelUp;
    to.wheelDown = from.wheelDown;
}

}  // namespace

const InputState& IO_GetInputState() { return g_frame; }
const PendingInputState& IO_GetPendingInputState() { return g_pending; }
int32_t IO_GetKeyboardStringCount() { return g_stringCount; }
InputState& IO_MutableInputState() { return g_frame; }

void IO_RecountKeyboardString() {
    // Written before the count so that the loop has a certain stop, even when a played-back frame
    // filled the entries with nonzero values. The text "abc" followed by 0 gives 3.
    g_frame.keyboardString[kKeyboardStringAssignedMax] = 0;
    int32_t count = 0;
    while (g_frame.keyboardString[count] != 0) ++count;
    g_stringCount = count;
}

const PressRecord* IO_PendingPressRecords() { return g_pendingPress; }
PressRecord* IO_FramePressRecords() { return g_framePress; }
// Copies by value, so whatever changes the frame records leaves the pending ones as the mouse
// messages wrote them.
void IO_CopyPendingPressRecords() { std::memcpy(g_framePress, g_pendingPress, sizeof(g_framePress)); }

void IO_SetGamepadPoll(void (*poll)()) { g_gamepadPoll = poll; }
void IO_SetGamepadShutdown(void (*shutdown)()) { g_gamepadShutdown = shutdown; }

// The order matters: zeroing g_pending also resets firstUpdate, so the flag is set after it. The
// text count is not part of either struct and returns to 0 through IO_ClearInputState. The gamepad
// hooks keep their values.
void IO_Init() {
    std::memset(&g_frame, 0, sizeof(g_frame));
    std::memset(&g_pending, 0, sizeof(g_pending));
    std::memset(g_framePress, 0, sizeof(g_framePress));
    std::memset(g_pendingPress, 0, sizeof(g_pendingPress));
    std::memset(g_pendingTouch, 0, sizeof(g_pendingTouch));
    IO_ClearInputState();
    IO_ResetKeyMap();
    g_pending.firstUpdate = true;
    VirtualKey_CreateTable();
}

void IO_Shutdown() {
    if (g_gamepadShutdown) g_gamepadShutdown();
    IO_CloseRecording();
    VirtualKey_FreeTable();
}

// ---------------------------------------------------------------------------
// Once per frame

void IO_Update() {
    // Edges go first because the pull below merges with OR, so an old press would otherwise last
    // for good. It also matters once a recording has run out: IO_PlaybackFrame then changes
    // nothing, so held keys stay held but their last press is not reported again.
    std::memset(g_frame.keyPressed, 0, sizeof(g_frame.keyPressed));
    std::memset(g_frame.keyReleased, 0, sizeof(g_frame.keyReleased));
    for (InputMouseDevice& device : g_frame.mouse) ClearDeviceEdges(device);
    if (IO_PlayingBack()) {
        // Only the record drives the frame: no live input, poll or virtual keys.
        IO_PlaybackFrame();
    } else {
        IO_PullPendingInput();
        // The poll and the virtual keys come after the pull, which overwrites keyDown and the
        // mouse buttons and would wipe whatever they had put in the frame.
        if (g_gamepadPoll) g_gamepadPoll();
        IO_HitTestVirtualKeys();
    }
    // Recording comes last so that the stored frame includes what the poll and the virtual keys
    // added.
    if (IO_Recording()) IO_RecordFrame();
}

void IO_PullPendingInput() {
    if (g_pending.firstUpdate) {
        SeedPendingFromFrame();
        g_pending.firstUpdate = false;
    }
    // The cursor on the desktop, as the window reports it (kept when unknown).
    int32_t screenX = 0;
    int32_t screenY = 0;
    if (RunnerHost_Window().DesktopMousePosition(&screenX, &screenY)) {
        g_frame.cursorScreenX = screenX;
        g_frame.cursorScreenY = screenY;
    }
    // The position goes to two places in the frame: mouse[0] serves Device_GetRawX and
    // Device_GetRawY, while lastWindowMouseX and lastWindowMouseY are the pair that a recording
    // stores and RecordedMouse returns.
    g_frame.mouse[0].x = g_pending.mouse.x;
    g_frame.mouse[0].y = g_pending.mouse.y;
    g_frame.lastWindowMouseX = g_pending.mouse.x;
    g_frame.lastWindowMouseY = g_pending.mouse.y;
    // Press record 0 follows the pointer here, because Input_OnMouseMove does not touch the
    // records. Its state is left to the button messages.
    g_pendingPress[0].x = g_pending.mouse.x;
    g_pendingPress[0].y = g_pending.mouse.y;
    g_pendingPress[0].reserved1 = 0;

    g_frame.keyboardLastChar = g_pending.keyboardLastChar;
    // The frame text is replaced whole, which is why IO_SetKeyboardString has to write the pending
    // copy too: a change to the frame alone would be lost here.
    std::memcpy(g_frame.keyboardString, g_pending.keyboardString, sizeof(g_frame.keyboardString));
    g_frame.keyboardLastKey = g_pending.keyboardLastKey;
    g_frame.keyboardKey = g_pending.keyboardKey;
    // Levels are copied and edges are merged. A key tapped between two frames arrives with keyDown
    // 0 but keyPressed and keyReleased both 1, so the tap is still seen.
    std::memcpy(g_frame.keyDown, g_pending.keyDown, sizeof(g_frame.keyDown));
    OrBytes(g_frame.keyPressed, g_pending.keyPressed, kInputKeyCount);
    OrBytes(g_frame.keyReleased, g_pending.keyReleased, kInputKeyCount);

    InputMouseDevice& frame = g_frame.mouse[0];
    const InputMouseDevice& pending = g_pending.mouse;
    frame.lastButton = pending.lastButton;
    frame.button = pending.button;
    std::memcpy(frame.held, pending.held, sizeof(frame.held));
    frame.wheelUp = pending.wheelUp;
    frame.wheelDown = pending.wheelDown;
    OrBytes(frame.pressed, pending.pressed, kInputMouseButtons);
    OrBytes(frame.released, pending.released, kInputMouseButtons);

    // The edges have been handed over, so they are cleared here; left set, one press would be
    // reported again on the next frame. keyDown and held stay, as they describe what is still
    // down.
    std::memset(g_pending.keyPressed, 0, sizeof(g_pending.keyPressed));
    std::memset(g_pending.keyReleased, 0, sizeof(g_pending.keyReleased));
    ClearDeviceEdges(g_pending.mouse);

    // Touch devices carry button 1 alone, at index 0. Their button and lastButton are not written
    // here, so values set on the frame copy persist.
    for (int32_t d = 1; d < kInputMouseDevices; ++d) {
        InputMouseDevice& touch = g_pendingTouch[d];
        InputMouseDevice& to = g_frame.mouse[d];
        to.x = touch.x;
        to.y = touch.y;
        to.held[0] = touch.held[0];
        OrBytes(to.pressed, touch.pressed, 1);
        OrBytes(to.released, touch.released, 1);
        ClearDeviceEdges(touch);
    }
}

// ---------------------------------------------------------------------------
// Message handlers

void Input_OnKeyDown(uint32_t key, bool repeat) {
    const int32_t code = MapKey(key);
    if (code < 0) return;
    g_pending.keyboardLastKey = code;
    // Remembers one key back. Holding 65 and then pressing 66 gives keyboardKey 66 and previousKey
    // 65; releasing 66 while 65 is still down brings 65 back.
    g_pending.previousKey = g_pending.keyboardKey;
    g_pending.keyboardKey = code;
    // Must be tested before keyDown is set on the next line, since a press is the change from up
    // to down. An auto-repeat message marks the key as down without a new press.
    if (!g_pending.keyDown[code] && !repeat) g_pending.keyPressed[code] = 1;
    g_pending.keyDown[code] = 1;
}

void Input_OnKeyUp(uint32_t key) {
    const int32_t code = MapKey(key);
    if (code < 0) return;
    if (code == g_pending.keyboardKey) {
        const int32_t previous = g_pending.previousKey;
        // The previous key counts if it differs from the released one and is still down. After a
        // repeat message both are the same code, and the result is 0.
        const bool previousHeld = previous != code && IsKey(previous) && g_pending.keyDown[previous];
        g_pending.keyboardKey = previousHeld ? previous : 0;
    }
    g_pending.keyDown[code] = 0;
    g_pending.keyReleased[code] = 1;
}

// Comparing with the frame copy makes repeated polls between two updates harmless: the edges
// describe the net change since the last frame. If the frame has the key up and polls see it down
// and then up, the press is withdrawn and no release is set, unlike a tap that comes through key
// messages.
void Input_OnSideKey(int32_t code, bool down) {
    if (!IsKey(code)) return;
    if (down) {
        if (!g_frame.keyDown[code]) g_pending.keyPressed[code] = 1;
        g_pending.keyReleased[code] = 0;
    } else {
        g_pending.keyPressed[code] = 0;
        if (g_frame.keyDown[code]) g_pending.keyReleased[code] = 1;
    }
    g_pending.keyDown[code] = down ? 1 : 0;
}

void Input_OnChar(uint32_t code) {
    g_pending.keyboardLastChar = static_cast<int32_t>(code);
    // The count can be 1024 here, not just 1023, because IO_SetKeyboardString accepts one
    // character more than typing does.
    if (g_stringCount >= kKeyboardStringTypedMax) {
        // The text is full: it starts again, with this character as its first.
        std::memset(g_pending.keyboardString, 0, sizeof(g_pending.keyboardString));
        g_stringCount = 0;
    }
    // Code 8 removes the last character: with "abc" the count drops from 3 to 2 and entry 2
    // becomes 0. On an empty text it does nothing. Other codes below 32 change keyboardLastChar
    // but not the text.
    if (code == 8) {
        if (g_stringCount > 0) g_pending.keyboardString[--g_stringCount] = 0;
    } else if (code >= 32) {
        // The count is at most 1022 before this store, so the terminator lands at entry 1023 at
        // the latest, inside the 1025 entries.
        g_pending.keyboardString[g_stringCount++] = code;
        g_pending.keyboardString[g_stringCount] = 0;
    }
}

void Input_OnMouseDown(int32_t button, int32_t x, int32_t y) {
    if (!IsButton(button)) return;
    InputMouseDevice& mouse = g_pending.mouse;
    mouse.lastButton = button;
    mouse.button = button;
    // As with keys, a second down message without an up between them gives no second press edge.
    if (!mouse.held[button - 1]) mouse.pressed[button - 1] = 1;
    mouse.held[button - 1] = 1;
    // The left button alone drives the press record. kPressActive is negative, which marks the
    // press as lasting.
    if (button == 1) {
        g_pendingPress[0].state = kPressActive;
        g_pendingPress[0].x = x;
        g_pendingPress[0].y = y;
    }
}

void Input_OnMouseUp(int32_t button, int32_t x, int32_t y) {
    InputMouseDevice& mouse = g_pending.mouse;
    // Any release sets button to 0, even while another button is held; there is no fallback as
    // there is for keyboardKey. lastButton keeps its value.
    mouse.button = 0;
    if (IsButton(button)) {
        mouse.held[button - 1] = 0;
        // A press no frame has seen yet stays: a click between two frames is
        // both pressed and released in the next, as a tapped key is.
        mouse.released[button - 1] = 1;
    }
    if (button == 1) {
        // State 0 ends the press, and the position becomes the point of release.
        g_pendingPress[0].state = 0;
        g_pendingPress[0].x = x;
        g_pendingPress[0].y = y;
    }
}

// Moves are not queued: with several between two frames, the frame sees the last position.
void Input_OnMouseMove(int32_t x, int32_t y) {
    g_pending.mouse.x = x;
    g_pending.mouse.y = y;
}

void Input_OnTouchDown(int32_t device, int32_t x, int32_t y) {
    // Device 0 is refused as well as indexes past the end, because its state lives in
    // g_pending.mouse.
    if (device < 1 || device >= kInputMouseDevices) return;
    InputMouseDevice& touch = g_pendingTouch[device];
    if (!touch.held[0]) touch.pressed[0] = 1;
    touch.held[0] = 1;
    touch.x = x;
    touch.y = y;
}

void Input_OnTouchUp(int32_t device, int32_t x, int32_t y) {
    if (device < 1 || device >= kInputMouseDevices) return;
    InputMouseDevice& touch = g_pendingTouch[device];
    touch.held[0] = 0;
    touch.released[0] = 1;  // a touch no frame has seen yet stays pressed, as a click does
    touch.x = x;
    touch.y = y;
}

void Input_OnTouchMove(int32_t device, int32_t x, int32_t y) {
    if (device < 1 || device >= kInputMouseDevices) return;
    g_pendingTouch[device].x = x;
    g_pendingTouch[device].y = y;
}

bool Input_OnWheelUp() {
    // A flag, not a counter: several wheel steps between two frames read as one.
    g_pending.mouse.wheelUp = 1;
    return true;
}

bool Input_OnWheelDown() {
    g_pending.mouse.wheelDown = 1;
    return true;
}

// ---------------------------------------------------------------------------
// Clearing

void IO_ClearInputState() {
    // Both texts and the shared count must be reset together, since Input_OnChar uses the count as
    // its write index into the pending text. Touch devices 1..9 are not cleared here.
    std::memset(g_frame.keyboardString, 0, sizeof(g_frame.keyboardString));
    std::memset(g_pending.keyboardString, 0, sizeof(g_pending.keyboardString));
    g_stringCount = 0;
    IO_ClearKeyboard();
    Mouse_ClearDevice(0);
}

// previousKey may stay as it is: Input_OnKeyUp takes it up again only if keyDown says it is held,
// and keyDown is cleared here. The typed text is not touched.
void IO_ClearKeyboard() {
    g_frame.keyboardKey = 0;
    g_frame.keyboardLastKey = 0;
    g_frame.keyboardLastChar = 0;
    g_pending.keyboardKey = 0;
    g_pending.keyboardLastKey = 0;
    g_pending.keyboardLastChar = 0;
    std::memset(g_frame.keyDown, 0, sizeof(g_frame.keyDown));
    std::memset(g_frame.keyPressed, 0, sizeof(g_frame.keyPressed));
    std::memset(g_frame.keyReleased, 0, sizeof(g_frame.keyReleased));
    std::memset(g_pending.keyDown, 0, sizeof(g_pending.keyDown));
    std::memset(g_pending.keyPressed, 0, sizeof(g_pending.keyPressed));
    std::memset(g_pending.keyReleased, 0, sizeof(g_pending.keyReleased));
}

// Leaves keyboardKey and keyboardLastKey alone. If the key is physically still down, a later
// repeat message marks it as down again but gives no new press.
void IO_ClearKey(int32_t key) {
    if (!IsKey(key)) return;
    g_frame.keyDown[key] = g_frame.keyPressed[key] = g_frame.keyReleased[key] = 0;
    g_pending.keyDown[key] = g_pending.keyPressed[key] = g_pending.keyReleased[key] = 0;
}

void Mouse_ClearDevice(int32_t device) {
    if (!IsDevice(device)) return;
    ClearDeviceButtons(g_frame.mouse[device]);
    // The pending side has to be cleared too, or the next pull would bring the held flags back.
    ClearDeviceButtons(device == 0 ? g_pending.mouse : g_pendingTouch[device]);
}

void Mouse_ClearButton(int32_t button, int32_t device) {
    if (!IsButton(button) || !IsDevice(device)) return;
    const int32_t b = button - 1;
    InputMouseDevice& frame = g_frame.mouse[device];
    frame.held[b] = frame.pressed[b] = frame.released[b] = 0;
    if (device == 0) g_pending.mouse.held[b] = g_pending.mouse.pressed[b] = g_pending.mouse.released[b] = 0;
}

// ---------------------------------------------------------------------------
// Reads and sets

bool IO_KeyIsDown(int32_t key) { return IsKey(key) && g_frame.keyDown[key]; }
bool IO_KeyPressed(int32_t key) { return IsKey(key) && g_frame.keyPressed[key]; }
bool IO_KeyReleased(int32_t key) { return IsKey(key) && g_frame.keyReleased[key]; }

// The range tests come first and short-circuit, so a bad index never reaches the arrays. A
// played-back frame may hold bytes other than 0 and 1; any nonzero byte reads as true.
bool Mouse_ButtonHeld(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) && g_frame.mouse[device].held[button - 1];
}
bool Mouse_ButtonPressed(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) && g_frame.mouse[device].pressed[button - 1];
}
bool Mouse_ButtonReleased(int32_t button, int32_t device) {
    return IsButton(button) && IsDevice(device) && g_frame.mouse[device].released[button - 1];
}
int32_t Mouse_GetButton(int32_t device) { return IsDevice(device) ? g_frame.mouse[device].button : 0; }
int32_t Mouse_GetLastButton(int32_t device) { return IsDevice(device) ? g_frame.mouse[device].lastButton : 0; }
// Button 0 is refused, so this cannot clear the value. For device 0 the next pull replaces what
// was set; for devices 1..9 it stays.
void Mouse_SetButton(int32_t button, int32_t device) {
    if (IsButton(button) && IsDevice(device)) g_frame.mouse[device].button = button;
}
void Mouse_SetLastButton(int32_t button, int32_t device) {
    if (IsButton(button) && IsDevice(device)) g_frame.mouse[device].lastButton = button;
}
void Mouse_ResetLastButton() {
    g_frame.mouse[0].lastButton = 0;
    // Without this line the next pull would copy the old button back into the frame.
    g_pending.mouse.lastButton = 0;
}
bool Mouse_WheelUp(int32_t device) { return IsDevice(device) && g_frame.mouse[device].wheelUp; }
bool Mouse_WheelDown(int32_t device) { return IsDevice(device) && g_frame.mouse[device].wheelDown; }

int32_t IO_GetKeyboardKey() { return g_frame.keyboardKey; }
void IO_SetKeyboardKey(int32_t key) {
    if (IsKey(key)) g_frame.keyboardKey = key;
}
int32_t IO_GetLastKey() { return g_frame.keyboardLastKey; }
// The code is stored without a range check. The frame's keyboardKey still shows the old key until
// the next pull brings in the pending 0.
void IO_SetLastKey(int32_t key) {
    g_frame.keyboardLastKey = key;
    g_pending.keyboardLastKey = key;
    g_pending.keyboardKey = 0;
}
int32_t IO_GetLastChar() { return g_frame.keyboardLastChar; }
void IO_SetLastChar(int32_t code) {
    g_frame.keyboardLastChar = code;
    g_pending.keyboardLastChar = code;
}

const char* IO_GetKeyboardString() {
    // Reads the frame text, so characters typed since the last update do not show yet. The buffer
    // is shared between calls: a caller that needs the text longer must copy it.
    char* out = g_stringText;
    // The text ends at the first 0; a full buffer of 1024 still has its terminator.
    for (int32_t i = 0; i < kKeyboardStringAssignedMax && g_frame.keyboardString[i] != 0; ++i) {
        UTF8_EncodeChar(out, g_frame.keyboardString[i]);
    }
    *out = '\0';
    return g_stringText;
}

void IO_SetKeyboardString(const char* text) {
    int32_t count = 0;
    if (text) {
        const char* cursor = text;
        // Stops at 1024 characters and drops the rest, which leaves entry 1024 for the terminator.
        while (count < kKeyboardStringAssignedMax) {
            const uint32_t code = UTF8_DecodeChar(cursor);
            if (code == 0) break;
            g_frame.keyboardString[count++] = code;
        }
    }
    // Clears everything after the new text, so no old characters remain: "ab" gives count 2 and
    // 1023 zeroed entries.
    std::memset(g_frame.keyboardString + count, 0,
                sizeof(uint32_t) * static_cast<size_t>(kKeyboardStringEntries - count));
    // Count and pending text change together so that the next typed character is appended to the
    // new text. Characters typed but not yet pulled are replaced.
    g_stringCount = count;
    std::memcpy(g_pending.keyboardString, g_frame.keyboardString, sizeof(g_pending.keyboardString));
}

// An out-of-range key is returned unchanged, as if it were mapped to itself.
int32_t IO_GetKeyMap(int32_t key) { return IsKey(key) ? g_keyMap[key] : key; }
void IO_SetKeyMap(int32_t key, int32_t value) {
    if (IsKey(key)) g_keyMap[key] = value;
}
void IO_ResetKeyMap() {
    // Needed before the first key message: the array starts as zeros, which would turn each key
    // into code 0.
    for (int32_t k = 0; k < kInputKeyCount; ++k) g_keyMap[k] = k;
}

// Reads the frame copy, so the value stays the same between updates however often the pointer
// moves.
int32_t Device_GetRawX(int32_t device) {
    return device >= 0 && device < kInputMouseDevices ? IO_GetInputState().mouse[device].x : 0;
}

int32_t Device_GetRawY(int32_t device) {
    return device >= 0 && device < kInputMouseDevices ? IO_GetInputState().mouse[device].y : 0;
}
