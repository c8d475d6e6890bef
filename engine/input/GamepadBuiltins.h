// The script side of the gamepads and the two legacy joysticks: the
// gamepad_* built-ins over the pad table, the routines of the joystick_*
// names the interaction module registers, and the legacy joystick events the
// runner performs each frame between the keyboard and the mouse events.
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/input/GamepadXInput.h"

// Script constants of the standard layout besides those the XInput back-end
// names; codes below 32768 address raw buttons and axes.
inline constexpr int32_t kGpFace2 = 32770;
inline constexpr int32_t kGpFace3 = 32771;
inline constexpr int32_t kGpFace4 = 32772;
inline constexpr int32_t kGpShoulderL = 32773;
inline constexpr int32_t kGpShoulderR = 32774;
inline constexpr int32_t kGpShoulderLB = 32775;
inline constexpr int32_t kGpShoulderRB = 32776;
inline constexpr int32_t kGpSelect = 32777;
inline constexpr int32_t kGpStart = 32778;
inline constexpr int32_t kGpStickL = 32779;
inline constexpr int32_t kGpStickR = 32780;
inline constexpr int32_t kGpPadU = 32781;
inline constexpr int32_t kGpPadD = 32782;
inline constexpr int32_t kGpPadL = 32783;
inline constexpr int32_t kGpAxisLV = 32786;
inline constexpr int32_t kGpAxisRH = 32787;

// Mouse-event subtypes of the legacy joysticks.
inline constexpr int32_t kJoystick1Left = 16;  // right 17, up 18, down 19
inline constexpr int32_t kJoystick1Button1 = 21;  // .. button 8 at 28
inline constexpr int32_t kJoystick2Left = 31;  // right 32, up 33, down 34
inline constexpr int32_t kJoystick2Button1 = 36;  // .. button 8 at 43

// The gamepad module's registrar: the 29 gamepad_* names, the routines of
// the joystick_* names (already registered by the interaction module, so it
// must run after it) and the joystick-event hook. The mapping list is
// prepared later (Gamepad_PrepareMappings), once the save area is known.
void Function_Gamepad_Init();
// Fills the joystick_* names with their routines (Function_Replace).
void Joystick_ReplaceBuiltins();

// The keypad key code of joystick id's stick (id 2: joystick 2, any other:
// joystick 1): 97..105 laid out like the stick, 101 when it cannot be read.
int32_t Joystick_Direction(int32_t id);

// One frame's legacy joystick events (mouse events 16..19, 21..28 for
// joystick 1, 31..34, 36..43 for joystick 2). Nothing with -nodirectinput,
// nor ever after a first frame found no object with such an event.
void Joystick_Events();
// Switches the frame's joystick phase on (the gamepads' start-up) or off;
// the run loop calls Joystick_Events only while it is on.
void Joystick_InstallEvents(bool on);
bool Joystick_EventsInstalled();
// Forgets whether some object has a joystick event, so the next frame asks
// again (a new game, tests); until then the presence check waits.
void Joystick_ResetEvents();

namespace gamepad {

#define GAMEPAD_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

GAMEPAD_BUILTIN(F_GamepadIsSupported);
GAMEPAD_BUILTIN(F_GamepadGetDeviceCount);
GAMEPAD_BUILTIN(F_GamepadIsConnected);
GAMEPAD_BUILTIN(F_GamepadGetDescription);
GAMEPAD_BUILTIN(F_GamepadGetGUID);
GAMEPAD_BUILTIN(F_GamepadGetMapping);
GAMEPAD_BUILTIN(F_GamepadGetButtonThreshold);
GAMEPAD_BUILTIN(F_GamepadSetButtonThreshold);
GAMEPAD_BUILTIN(F_GamepadGetAxisDeadzone);
GAMEPAD_BUILTIN(F_GamepadSetAxisDeadzone);
GAMEPAD_BUILTIN(F_GamepadButtonCount);
GAMEPAD_BUILTIN(F_GamepadAxisCount);
GAMEPAD_BUILTIN(F_GamepadHatCount);
GAMEPAD_BUILTIN(F_GamepadButtonCheck);
GAMEPAD_BUILTIN(F_GamepadButtonCheckPressed);
GAMEPAD_BUILTIN(F_GamepadButtonCheckReleased);
GAMEPAD_BUILTIN(F_GamepadButtonValue);
GAMEPAD_BUILTIN(F_GamepadAxisValue);
GAMEPAD_BUILTIN(F_GamepadHatValue);
GAMEPAD_BUILTIN(F_GamepadSetVibration);
GAMEPAD_BUILTIN(F_GamepadSetColour);
GAMEPAD_BUILTIN(F_GamepadGetOption);
GAMEPAD_BUILTIN(F_GamepadSetOption);
GAMEPAD_BUILTIN(F_GamepadTestMapping);
GAMEPAD_BUILTIN(F_GamepadRemoveMapping);
GAMEPAD_BUILTIN(F_GamepadAddHardwareMappingFromString);
GAMEPAD_BUILTIN(F_GamepadAddHardwareMappingFromFile);
GAMEPAD_BUILTIN(F_GamepadGetHardwareMappings);

}  // namespace gamepad
