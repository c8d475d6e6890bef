// Keyboard and mouse event dispatch from the frame input state.
#include "engine/input/InputEvents.h"

#include <cstring>

#include "engine/datafile/GameHeader.h"
#include "engine/datafile/ListedPass.h"
#include "engine/input/Gestures.h"
#include "engine/input/InputState.h"
#include "engine/object/Instance.h"
#include "engine/room/RoomEvents.h"
#include "engine/system/WindowState.h"

namespace {

MouseRoomPoints g_points;

// Hover word: bits 0-1 hold this frame's state, bits 2-3 the bits that
// changed since the last update.
constexpr int16_t kHoverIn = 1;
constexpr int16_t kHoverOut = 2;
constexpr int16_t kHoverEntered = 0x4 | kHoverIn;
constexpr int16_t kHoverLeft = 0x8 | kHoverOut;

// A local event: only the instances whose mask holds the room mouse point.
void PerformLocal(int32_t subtype) {
    const float px = static_cast<float>(g_points.x), py = static_cast<float>(g_points.y);
    ForEachWithEvent(kEventMouse, subtype, [px, py, subtype](CInstance* instance) {
        if (instance->CollidePoint(px, py, true)) RoomEvents_Perform(instance, instance, kEventMouse, subtype);
    });
}

void HeldStep() {
    bool any = false;
    for (int32_t b = 1; b <= kInputMouseButtons; ++b) {
        if (!Mouse_ButtonHeld(b, 0) && !Mouse_ButtonPressed(b, 0)) continue;
        any = true;
        PerformLocal(kMouseLeftButton + b - 1);
        Event_PerformListed(kEventMouse, kMouseGlobalLeftButton + b - 1);
    }
    if (!any) PerformLocal(kMouseNoButton);
}

void PressedStep() {
    for (int32_t b = 1; b <= kInputMouseButtons; ++b) {
        if (!Mouse_ButtonPressed(b, 0)) continue;
        PerformLocal(kMouseLeftPressed + b - 1);
        Event_PerformListed(kEventMouse, kMouseGlobalAnyPressed);
        Event_PerformListed(kEventMouse, kMouseGlobalLeftPressed + b - 1);
    }
}

void ReleasedStep() {
    for (int32_t b = 1; b <= kInputMouseButtons; ++b) {
        if (!Mouse_ButtonReleased(b, 0)) continue;
        PerformLocal(kMouseLeftReleased + b - 1);
        Event_PerformListed(kEventMouse, kMouseGlobalAnyReleased);
        Event_PerformListed(kEventMouse, kMouseGlobalLeftReleased + b - 1);
    }
}

}  // namespace

void Event_PerformListed(int32_t type, int32_t subtype) {
    ForEachWithEvent(type, subtype,
                     [type, subtype](CInstance* instance) { RoomEvents_Perform(instance, instance, type, subtype); });
}

void Events_Keyboard() {
    // Read afresh for every code: an event may clear keys for those after it.
    const InputState& state = IO_GetInputState();
    bool anyDown = false, anyPressed = false, anyReleased = false;
    for (int32_t key = kKeyboardFirstEventKey; key < kInputKeyCount; ++key) {
        // Eight keys with nothing down, pressed or released are passed
        // together; their bytes are read at the block, after every event before it.
        if ((key & 7) == 0 && key + 8 <= kInputKeyCount) {
            uint64_t down, pressed, released;
            std::memcpy(&down, state.keyDown + key, sizeof down);
            std::memcpy(&pressed, state.keyPressed + key, sizeof pressed);
            std::memcpy(&released, state.keyReleased + key, sizeof released);
            if ((down | pressed | released) == 0) {
                key += 7;
                continue;
            }
        }
        if (state.keyDown[key] || state.keyPressed[key]) {
            anyDown = true;
            Event_PerformListed(kEventKeyboard, key);
        }
        if (state.keyPressed[key]) {
            anyPressed = true;
            Event_PerformListed(kEventKeyPress, key);
        }
        if (state.keyReleased[key]) {
            anyReleased = true;
            Event_PerformListed(kEventKeyRelease, key);
        }
    }
    Event_PerformListed(kEventKeyboard, anyDown ? kKeyboardAnyKey : kKeyboardNoKey);
    Event_PerformListed(kEventKeyPress, anyPressed ? kKeyboardAnyKey : kKeyboardNoKey);
    Event_PerformListed(kEventKeyRelease, anyReleased ? kKeyboardAnyKey : kKeyboardNoKey);
}

void Events_Mouse() {
    if (g_WindowHidden) return;
    Gesture_Update();
    g_points.previousX = g_points.x;
    g_points.previousY = g_points.y;
    Window_ViewsMouse(0, &g_points.x, &g_points.y);
    // Games of the layered format see a press before the hold it starts.
    if (GameData_MajorVersion() >= 2) {
        PressedStep();
        HeldStep();
    } else {
        HeldStep();
        PressedStep();
    }
    ReleasedStep();
    Events_MouseEnterLeave();
    if (Mouse_WheelUp(0)) Event_PerformListed(kEventMouse, kMouseWheelUp);
    if (Mouse_WheelDown(0)) Event_PerformListed(kEventMouse, kMouseWheelDown);
}

void Events_MouseEnterLeave() {
    const float px = static_cast<float>(g_points.x), py = static_cast<float>(g_points.y);
    // The update stamps each instance it visits with this pass's stamp, so an
    // object listed under both subtypes is updated once, and one made since
    // the last dispatch waits for the next frame.
    const int64_t pass = InstancePassCounter++;
    const auto update = [px, py, pass](CInstance* instance) {
        if (instance->creationStamp >= pass) return;
        instance->creationStamp = pass;
        const int16_t now = instance->CollidePoint(px, py, true) ? kHoverIn : kHoverOut;
        instance->hoverWord = static_cast<int16_t>(now | (((instance->hoverWord & 3) ^ now) << 2));
    };
    ListedInstances_Walk(kEventMouse, kMouseEnter, update);
    ListedInstances_Walk(kEventMouse, kMouseLeave, update);
    ForEachWithEvent(kEventMouse, kMouseEnter, [](CInstance* instance) {
        if ((instance->hoverWord & kHoverEntered) == kHoverEntered)
            RoomEvents_Perform(instance, instance, kEventMouse, kMouseEnter);
    });
    ForEachWithEvent(kEventMouse, kMouseLeave, [](CInstance* instance) {
        if ((instance->hoverWord & kHoverLeft) == kHoverLeft)
            RoomEvents_Perform(instance, instance, kEventMouse, kMouseLeave);
    });
}

const MouseRoomPoints& Events_MouseRoomPoints() { return g_points; }

void Events_ResetMouseRoomPoints() { g_points = MouseRoomPoints{}; }
