// The gamepad_* and joystick_* built-ins and the legacy joystick events.
#include "engine/input/GamepadBuiltins.h"

#include <string>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadSystem.h"
#include "engine/input/GamepadXInput.h"
#include "engine/input/InputEvents.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/EventObjectLists.h"
#include "engine/runstate/RunnerSettings.h"

namespace {

// The pad of the device argument, null for a slot outside the table or empty.
CGamepad* PadOf(int argc, ScriptValue* args) { return Gamepad_Get(Arg_GivenInt32(argc, args, 0)); }

// The checked built-ins report a missing XInput (once) and go on.
void CheckLoaded() {
    if (!XInput_IsLoaded()) XInput_ReportMissing();
}

// Flags go out as the reals 1.0 and 0.0; the option setter is the exception and answers with a
// bool value.
void SetFlag(ScriptValue& result, bool on) { result.SetReal(on ? 1.0 : 0.0); }

// A string argument's text; null for any other kind.
const char* TextOrNull(int argc, ScriptValue* args, int n) {
    // The bounds test comes first, so an argument the script left out gives null instead of
    // reading past the end of args.
    return n < argc ? args[n].GetStringText() : nullptr;
}

// Shared body of the three button checks. The pad method is a template argument, so each check is
// its own plain function with the built-in signature. The slot is kept as a number because the
// code translation needs it as well as the pad.
template <bool (CGamepad::*Reader)(int32_t) const>
void ButtonFlag(ScriptValue& result, int argc, ScriptValue* args) {
    CheckLoaded();
    // Set before the lookup, so an empty or out-of-range slot answers false without a branch of
    // its own.
    result.SetReal(0.0);
    const int32_t slot = Arg_GivenInt32(argc, args, 0);
    CGamepad* pad = Gamepad_Get(slot);
    if (pad == nullptr) return;
    SetFlag(result, (pad->*Reader)(XInput_ButtonCode(slot, Arg_GivenInt32(argc, args, 1))));
}

}  // namespace

namespace gamepad {

GAMEPAD_BUILTIN(F_GamepadIsSupported) { SetFlag(result, XInput_IsLoaded()); }

// This is the size of the slot table, not the number of controllers plugged in: empty slots and
// pads that lost their connection count too. A script that loops up to it still has to ask whether
// each slot is connected.
GAMEPAD_BUILTIN(F_GamepadGetDeviceCount) { result.SetReal(Gamepad_Count()); }

GAMEPAD_BUILTIN(F_GamepadIsConnected) {
    result.SetReal(0.0);
    if (CGamepad* pad = PadOf(argc, args)) SetFlag(result, pad->Connected());
}

GAMEPAD_BUILTIN(F_GamepadGetDescription) {
    result.SetString("");
    if (CGamepad* pad = PadOf(argc, args)) result.SetString(pad->Description());
}

// Three outcomes share one string result: a message for a slot without a pad, "none" for a pad
// whose GUID was never set, otherwise the GUID text.
GAMEPAD_BUILTIN(F_GamepadGetGUID) {
    CGamepad* pad = PadOf(argc, args);
    if (pad == nullptr) {
        result.SetString("device index out of range");
        return;
    }
    result.SetString(pad->GUIDText() ? pad->GUIDText() : "none");
}

GAMEPAD_BUILTIN(F_GamepadGetMapping) {
    CGamepad* pad = PadOf(argc, args);
    if (pad == nullptr) {
        result.SetString("device index out of range");
        return;
    }
    if (pad->Mapping() == nullptr) {
        result.SetString("no mapping");
        return;
    }
    // The text is newly allocated and belongs to this function, so it is freed here, and only
    // after the result has been set from it.
    char* text = GamepadMapping_ToString(pad->Mapping());
    result.SetString(text);
    MM_FREE(text);
}

// A threshold or dead zone outside 0..1 (NaN too) shows the error and keeps the old value.
bool InUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

GAMEPAD_BUILTIN(F_GamepadGetButtonThreshold) {
    result.SetReal(0.0);
    if (CGamepad* pad = PadOf(argc, args)) result.SetReal(pad->ButtonThreshold());
}

GAMEPAD_BUILTIN(F_GamepadSetButtonThreshold) {
    result.SetReal(0.0);
    CGamepad* pad = PadOf(argc, args);
    if (pad == nullptr) return;
    // A missing value counts as 0, which is inside the accepted range, so a call with only the
    // device sets the threshold to 0.
    const double value = argc > 1 ? Arg_GetReal(args, 1) : 0.0;
    if (!InUnitRange(value)) {
        Error_Report("Button threshold is outside the accepted range", false);
        return;
    }
    // The pad stores a float, so a script that sets 0.1 reads back about 0.1000000015. Comparing
    // the two for equality fails.
    pad->SetButtonThreshold(static_cast<float>(value));
}

GAMEPAD_BUILTIN(F_GamepadGetAxisDeadzone) {
    result.SetReal(0.0);
    if (CGamepad* pad = PadOf(argc, args)) result.SetReal(pad->AxisDeadZone());
}

GAMEPAD_BUILTIN(F_GamepadSetAxisDeadzone) {
    result.SetReal(0.0);
    CGamepad* pad = PadOf(argc, args);
    if (pad == nullptr) return;
    // As with the button threshold, a missing value is taken as 0 and accepted.
    const double value = argc > 1 ? Arg_GetReal(args, 1) : 0.0;
    if (!InUnitRange(value)) {
        Error_Report("Axis dead zone is outside the accepted range", false);
        return;
    }
    pad->SetAxisDeadZone(static_cast<float>(value));
}

GAMEPAD_BUILTIN(F_GamepadButtonCount) {
    result.SetReal(0.0);
    // A pad that is in the table but not connected also gives 0, since the pad's own count does
    // so.
    if (CGamepad* pad = PadOf(argc, args)) result.SetReal(pad->ButtonCount());
}

GAMEPAD_BUILTIN(F_GamepadAxisCount) {
    result.SetReal(0.0);
    if (CGamepad* pad = PadOf(argc, args)) result.SetReal(pad->AxisCount());
}

// No preset: an invalid device leaves the result as the caller passed it.
GAMEPAD_BUILTIN(F_GamepadHatCount) {
    if (CGamepad* pad = PadOf(argc, args)) result.SetReal(pad->HatCount());
}

// The button readers: the slot's code for the constant, then the pad's reader.
GAMEPAD_BUILTIN(F_GamepadButtonCheck) { ButtonFlag<&CGamepad::ButtonDown>(result, argc, args); }
GAMEPAD_BUILTIN(F_GamepadButtonCheckPressed) { ButtonFlag<&CGamepad::ButtonPressed>(result, argc, args); }
GAMEPAD_BUILTIN(F_GamepadButtonCheckReleased) { ButtonFlag<&CGamepad::ButtonReleased>(result, argc, args); }

GAMEPAD_BUILTIN(F_GamepadButtonValue) {
    CheckLoaded();
    result.SetReal(0.0);
    const int32_t slot = Arg_GivenInt32(argc, args, 0);
    CGamepad* pad = Gamepad_Get(slot);
    if (pad == nullptr) return;
    // The script's constant is first turned into the element code for this slot, then read. The
    // pad's reader gives 0 for a code that is negative or out of range, so no check is needed
    // here.
    result.SetReal(pad->ButtonValue(XInput_ButtonCode(slot, Arg_GivenInt32(argc, args, 1))));
}

GAMEPAD_BUILTIN(F_GamepadAxisValue) {
    CheckLoaded();
    result.SetReal(0.0);
    const int32_t slot = Arg_GivenInt32(argc, args, 0);
    CGamepad* pad = Gamepad_Get(slot);
    if (pad == nullptr) return;
    // Axes have their own translation; passing an axis constant through the button one would not
    // address the same element.
    result.SetReal(pad->AxisValue(XInput_AxisCode(slot, Arg_GivenInt32(argc, args, 1))));
}

// The hat index goes to the pad untranslated, unlike buttons and axes. There is no preset here
// either: without a pad the result stays as the caller passed it, while a bad index on a real pad
// gives 0.
GAMEPAD_BUILTIN(F_GamepadHatValue) {
    CheckLoaded();
    if (CGamepad* pad = PadOf(argc, args)) result.SetReal(pad->HatValue(Arg_GivenInt32(argc, args, 1)));
}

GAMEPAD_BUILTIN(F_GamepadSetVibration) {
    CheckLoaded();
    result.SetReal(0.0);
    if (CGamepad* pad = PadOf(argc, args))
        pad->SetVibration(Arg_GivenFloat(argc, args, 1), Arg_GivenFloat(argc, args, 2));
}

GAMEPAD_BUILTIN(F_GamepadSetColour) {
    CheckLoaded();
    result.SetReal(0.0);
    CGamepad* pad = PadOf(argc, args);
    if (pad == nullptr) return;
    const uint32_t colour = (argc > 1 ? Arg_GetUInt32(args, 1) : 0u);
    // Keeps the low 24 bits and sets bit 24, whatever the script had in the top byte: 0xFF112233
    // becomes 0x1112233.
    const uint32_t sent = (colour & 0xFFFFFFu) | 0x1000000u;
    Console_Debug()->Output("setting pad color to 0x%x\n", sent);
    pad->SetColour(sent);
}

GAMEPAD_BUILTIN(F_GamepadGetOption) {
    CheckLoaded();
    // Undefined is what the script gets for an empty slot and for an unknown option alike; only
    // the second also prints a message.
    result.SetUndefined();
    const int32_t slot = Arg_GivenInt32(argc, args, 0);
    CGamepad* pad = Gamepad_Get(slot);
    if (pad == nullptr) return;
    const char* name = TextOrNull(argc, args, 1);
    // A name that is not a string skips the lookup and takes the same failure path, printed with
    // an empty name.
    const char* value = name ? pad->FindOption(name) : nullptr;
    if (value) {
        result.SetString(value);
        return;
    }
    Console_Output()->Output("Could not get option '%s' for gamepad %d.\n", name ? name : "", slot);
}

GAMEPAD_BUILTIN(F_GamepadSetOption) {
    CheckLoaded();
    result.SetBool(false);
    const int32_t slot = Arg_GivenInt32(argc, args, 0);
    CGamepad* pad = Gamepad_Get(slot);
    if (pad == nullptr) return;
    const char* name = TextOrNull(argc, args, 1);
    const char* value = argc > 2 ? Arg_GetString(args, 2) : "";
    // The name is tested first, so SetOption is never called with a null name. A missing value
    // argument arrives there as an empty string.
    if (name && pad->SetOption(name, value)) {
        result.SetBool(true);
        return;
    }
    Console_Output()->Output("Failed to set option '%s' for gamepad %d.\n", name ? name : "", slot);
}

GAMEPAD_BUILTIN(F_GamepadTestMapping) {
    if (CGamepad* pad = PadOf(argc, args)) pad->SetPrivateMapping(argc > 1 ? Arg_GetString(args, 1) : "");
}

GAMEPAD_BUILTIN(F_GamepadRemoveMapping) {
    if (CGamepad* pad = PadOf(argc, args)) pad->RemoveMapping();
}

GAMEPAD_BUILTIN(F_GamepadAddHardwareMappingFromString) {
    const char* text = argc > 0 ? Arg_GetString(args, 0) : "";
    // On success the new mapping is handed to the hardware list, which frees it at shut-down, so
    // it must not be freed here. It goes in at the head and lookups take the first match, so it
    // wins over an older entry for the same GUID.
    GamepadMapping* mapping = Gamepad_ParseMappingString(text);
    if (mapping == nullptr) {
        Console_Output()->Output("Unable to parse mapping string - %s\n", text);
        return;
    }
    Gamepad_AddHardwareMapping(mapping);
}

GAMEPAD_BUILTIN(F_GamepadAddHardwareMappingFromFile) {
    result.SetReal(Gamepad_AddMappingsFromFile(argc > 0 ? Arg_GetString(args, 0) : ""));
}

GAMEPAD_BUILTIN(F_GamepadGetHardwareMappings) {
    std::string all;
    // Walks the list from its head, so the newest mapping comes first in the text. Each registered
    // mapping takes one line.
    for (const GamepadMapping* m = Gamepad_HardwareMappings(); m; m = m->next) {
        // Entries not marked registered stay in the list but are left out of the script's text.
        if (!m->registered) continue;
        char* text = GamepadMapping_ToString(m);
        if (text) all += text;
        all += '\n';
        MM_FREE(text);
    }
    result.SetString(all.c_str());
}

}  // namespace gamepad

namespace {

// ---------------------------------------------------------------------------
// Legacy joysticks

// Id 2 is joystick 2; every other id joystick 1.
int32_t JoystickIndex(int argc, ScriptValue* args) { return Arg_GivenInt32(argc, args, 0) == 2 ? 1 : 0; }

// Both helpers turn the script's id into the 0-based index the gamepad system takes, and return
// false when the joystick cannot be read. The struct may be used only after true.
bool ReadPosition(int argc, ScriptValue* args, JoystickPosition* position) {
    return Gamepad_System().JoyGetPos(JoystickIndex(argc, args), position);
}
bool ReadCaps(int argc, ScriptValue* args, JoystickCaps* caps) {
    return Gamepad_System().JoyGetCaps(JoystickIndex(argc, args), caps);
}

// A joystick exists when its position can be read at this moment; the values themselves are
// dropped.
GAMEPAD_BUILTIN(F_JoystickExists) {
    JoystickPosition position;
    SetFlag(result, ReadPosition(argc, args, &position));
}

GAMEPAD_BUILTIN(F_JoystickName) {
    JoystickCaps caps;
    if (!ReadCaps(argc, args, &caps)) {
        result.SetString("");
        return;
    }
    // Forces an end on the name, since a text that fills the whole array would have no terminator
    // and reading it would run past the struct.
    caps.name[sizeof caps.name - 1] = '\0';
    result.SetString(caps.name);
}

GAMEPAD_BUILTIN(F_JoystickAxes) {
    JoystickCaps caps;
    result.SetReal(ReadCaps(argc, args, &caps) ? caps.axes : 0);
}

GAMEPAD_BUILTIN(F_JoystickButtons) {
    JoystickCaps caps;
    result.SetReal(ReadCaps(argc, args, &caps) ? caps.buttons : 0);
}

GAMEPAD_BUILTIN(F_JoystickHasPov) {
    JoystickCaps caps;
    // Any non-zero flags value counts as having a POV; no single bit is tested.
    SetFlag(result, ReadCaps(argc, args, &caps) && caps.flags != 0);
}

GAMEPAD_BUILTIN(F_JoystickCheckButton) {
    const int32_t button = Arg_GivenInt32(argc, args, 1);
    JoystickPosition position;
    // Button n is bit n - 1, so button 3 tests bit 2. The range test must stay first: button 0
    // would shift by -1, which is undefined, and a bad number also saves the device read.
    SetFlag(result, button >= 1 && button <= 32 && ReadPosition(argc, args, &position) &&
                        ((position.buttons >> (button - 1)) & 1u) != 0);
}

GAMEPAD_BUILTIN(F_JoystickDirection) {
    // The id is passed on as given, because Joystick_Direction does its own mapping of ids to
    // joysticks.
    result.SetReal(Joystick_Direction(Arg_GivenInt32(argc, args, 0)));
}

GAMEPAD_BUILTIN(F_JoystickPov) {
    JoystickPosition position;
    // Readings up to 36000 are divided by 100, so 9000 gives 90. Anything larger, such as 65535,
    // gives -1, the same as a failed read.
    if (!ReadPosition(argc, args, &position) || position.pov > 36000u) {
        result.SetReal(-1.0);
        return;
    }
    result.SetReal(position.pov / 100.0);
}

// One axis of the position as about -1..1; 0 when it cannot be read.
template <uint32_t JoystickPosition::*Axis>
GAMEPAD_BUILTIN(F_JoystickAxisPosition) {
    JoystickPosition position;
    if (!ReadPosition(argc, args, &position)) {
        result.SetReal(0.0);
        return;
    }
    // 0 gives -1 and 32767 gives 0, while 65535 gives about 1.00003, so the top end may pass 1
    // slightly.
    result.SetReal(position.*Axis / 32767.0 - 1.0);
}

// ---------------------------------------------------------------------------
// Legacy joystick events

// Whether the first frame has counted the objects with joystick events.
bool g_eventsCounted = false;
// Whether the run loop's joystick phase is on.
bool g_eventsInstalled = false;

// Sums the listed objects over the subtypes first to last, both ends included. The caller only
// asks whether the total is above 0.
int32_t CountListed(int32_t first, int32_t last) {
    int32_t sum = 0;
    for (int32_t s = first; s <= last; ++s) sum += ObjectLists_Count(kEventMouse, s);
    return sum;
}

// The four stick directions, then buttons 1..8 held, of one joystick.
void PerformFor(int32_t index, int32_t leftSubtype, int32_t button1Subtype) {
    // One reading serves all the tests below, so the directions and buttons of a frame belong
    // together.
    JoystickPosition position;
    if (!Gamepad_System().JoyGetPos(index, &position)) return;
    // The tests are independent, so a diagonal performs two events: x 10000 with y 10000 gives
    // left and up. From 20000 to 44000, both included, an axis is at rest.
    if (position.x < 20000) Event_PerformListed(kEventMouse, leftSubtype);
    if (position.x > 44000) Event_PerformListed(kEventMouse, leftSubtype + 1);
    if (position.y < 20000) Event_PerformListed(kEventMouse, leftSubtype + 2);
    if (position.y > 44000) Event_PerformListed(kEventMouse, leftSubtype + 3);
    // Performed on each frame the button is held, not just on the press. With a first subtype of
    // 21, button 3 is bit 2 and performs subtype 23.
    for (int32_t k = 1; k <= 8; ++k)
        if ((position.buttons >> (k - 1)) & 1u) Event_PerformListed(kEventMouse, button1Subtype + k - 1);
}

}  // namespace

// Adds a row and a column to get the keypad code: stick up and right is 6 + 99 = 105, down and
// left is 0 + 97 = 97, centred is 3 + 98 = 101. A failed read gives the centred code too, so
// callers cannot tell the two apart.
int32_t Joystick_Direction(int32_t id) {
    JoystickPosition position;
    if (!Gamepad_System().JoyGetPos(id == 2 ? 1 : 0, &position)) return 101;
    const int32_t row = position.y < 20000 ? 6 : (position.y > 44000 ? 0 : 3);
    const int32_t column = position.x < 20000 ? 97 : (position.x > 44000 ? 99 : 98);
    return row + column;
}

void Joystick_Events() {
    // Leaves before the count, so a frame skipped here does not use up the one-time counting
    // below.
    if (Runner_Settings().noDirectInput) return;
    // The count is taken once and its answer kept, so an object that gains such an event later is
    // not noticed until Joystick_ResetEvents.
    if (!g_eventsCounted) {
        g_eventsCounted = true;
        WinMM_SetJoystickEventsWanted(CountListed(16, 19) + CountListed(21, 28) + CountListed(31, 34) +
                                          CountListed(36, 43) >
                                      0);
    }
    if (!WinMM_JoystickEventsWanted()) return;
    uint32_t presence = WinMM_PresenceBits();
    if (presence & kJoystickRecheck) {
        // The request bit is cleared before the check runs, keeping the other bits. The presence
        // bits are then read again, because the local copy predates the check.
        WinMM_SetPresenceBits(presence & ~kJoystickRecheck);
        WinMM_CheckJoysticks();
        presence = WinMM_PresenceBits();
    }
    if (presence & kJoystickPresent1) PerformFor(0, kJoystick1Left, kJoystick1Button1);
    if (presence & kJoystickPresent2) PerformFor(1, kJoystick2Left, kJoystick2Button1);
}

// Clearing the flag alone would leave the old answer in force until the next count, so the wanted
// state is withdrawn along with it.
void Joystick_ResetEvents() {
    g_eventsCounted = false;
    WinMM_SetJoystickEventsWanted(false);
}

// Only stores the switch; Joystick_Events does not look at it, so the run loop has to ask before
// calling.
void Joystick_InstallEvents(bool on) { g_eventsInstalled = on; }
bool Joystick_EventsInstalled() { return g_eventsInstalled; }

void Joystick_ReplaceBuiltins() {
    Function_Replace("joystick_exists", F_JoystickExists);
    Function_Replace("joystick_direction", F_JoystickDirection);
    Function_Replace("joystick_name", F_JoystickName);
    Function_Replace("joystick_axes", F_JoystickAxes);
    Function_Replace("joystick_buttons", F_JoystickButtons);
    Function_Replace("joystick_has_pov", F_JoystickHasPov);
    Function_Replace("joystick_check_button", F_JoystickCheckButton);
    // The six position names share one template, each bound to a different field of the reading.
    Function_Replace("joystick_xpos", F_JoystickAxisPosition<&JoystickPosition::x>);
    Function_Replace("joystick_ypos", F_JoystickAxisPosition<&JoystickPosition::y>);
    Function_Replace("joystick_zpos", F_JoystickAxisPosition<&JoystickPosition::z>);
    Function_Replace("joystick_rpos", F_JoystickAxisPosition<&JoystickPosition::r>);
    Function_Replace("joystick_upos", F_JoystickAxisPosition<&JoystickPosition::u>);
    Function_Replace("joystick_vpos", F_JoystickAxisPosition<&JoystickPosition::v>);
    Function_Replace("joystick_pov", F_JoystickPov);
}
