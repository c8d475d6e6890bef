// The XInput back-end of the gamepads (slots 0..3, read each frame while the
// window is active), the legacy joysticks' presence, the mapping list made at
// start-up, the script constants turned into element codes per slot kind,
// the device-change recheck and the shut-down of every pad. It reaches the
// system only through Gamepad_System(). Main thread only.
#pragma once

#include <cstdint>

#include "engine/input/GamepadSystem.h"

inline constexpr int32_t kXInputSlots = 4;
inline constexpr int32_t kXInputPadButtons = 16;
inline constexpr int32_t kXInputPadAxes = 4;
// The game's gamepad feature bit of the header's feature flags.
inline constexpr uint64_t kGamepadFeatureBit = 0x4;

// The script constants of the standard elements.
inline constexpr int32_t kGpFace1 = 32769;
inline constexpr int32_t kGpPadR = 32784;
inline constexpr int32_t kGpAxisLH = 32785;
inline constexpr int32_t kGpAxisRV = 32788;

// Start-up, once the game's name has given the save area (and before the
// window opens the pads): the built-in mapping text, then
// "gamecontrollerdb.txt" (save area, else bundle), then
// SDL_GAMECONTROLLERCONFIG as one mapping, all into the hardware list; then
// XInput_Load.
void Gamepad_PrepareMappings();

// Loads the standard-pad interface ("xinput1_3.dll", else "xinput1_4.dll").
bool XInput_Load();
bool XInput_IsLoaded();
// Without XInput: "!!!!! xinput1_3.dll not found. Gamepad support disabled\n"
// on the debug console, the first time only.
void XInput_ReportMissing();

// The slot table: 4 + dinputSlots slots, the four XInput pads (16 buttons,
// 4 axes), the DirectInput pads from slot 4 (unless there are none), then
// the XInput pads' connection read (XInput loaded and the feature bit set).
void XInput_InitSlots(int32_t dinputSlots);
// Each frame (IO_Update, not while playing back): the DirectInput devices
// (unless -nodirectinput), then the connected XInput pads while XInput is
// loaded, the feature bit set and the main window active.
void XInput_Poll();
// One read of XInput pad `slot` into its pad, and its vibration sent back.
void XInput_UpdatePad(int32_t slot, const XInputPadState& state);
// The description of an XInput capabilities subtype.
const char* XInput_SubtypeDescription(int32_t subtype);
// On a device change: lost XInput pads now readable are connected again,
// unreadable ones lost.
void XInput_Recheck();

// A script constant (or a raw code below 32768) as the element code of the
// pad in `slot`.
int32_t XInput_ButtonCode(int32_t slot, int32_t constant);
int32_t XInput_AxisCode(int32_t slot, int32_t constant);

// The legacy joysticks' presence bits.
inline constexpr uint32_t kJoystickPresent1 = 0x1;
inline constexpr uint32_t kJoystickPresent2 = 0x2;
inline constexpr uint32_t kJoystickRecheck = 0x10000;  // a new check is wanted (the state at start)
uint32_t WinMM_PresenceBits();
void WinMM_SetPresenceBits(uint32_t bits);
// The joystick events tell, once they know, whether any object has one;
// false until then.
void WinMM_SetJoystickEventsWanted(bool wanted);
bool WinMM_JoystickEventsWanted();
// Sets the presence bits of joysticks 1 and 2 from whether the system
// reports a position for each; nothing while no object wants joystick events.
void WinMM_CheckJoysticks();

// The device-change trio: WinMM_CheckJoysticks, XInput_Recheck, then
// DInput_Reenumerate unless -nodirectinput.
void Gamepad_DeviceChanged();
// Destroys every pad (DirectInput devices released, the pool freed), the
// slot count becomes 0 and the mapping list is freed; the next start-up
// begins afresh. Nothing when there is nothing to end.
void Gamepad_Shutdown();

// The runner's own wiring: the poll and shut-down of the frame's input, the
// window's device-change hook and the restart's announcement. Off removes
// what is still ours.
void Runner_InstallGamepads(bool on);
