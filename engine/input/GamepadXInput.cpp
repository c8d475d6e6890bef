// The XInput back-end, the legacy joysticks' presence, the start-up mapping
// list, element codes, device changes and the gamepads' shut-down.
#include "engine/input/GamepadXInput.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/datafile/GameHeader.h"
#include "engine/input/Gamepad.h"
#include "engine/input/GamepadDInput.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/RunnerSettings.h"

namespace {

// Set from the result of XInput_Load and cleared by Gamepad_Shutdown; while it is false, polling
// and rechecking make no XInput calls.
bool g_loaded = false;
bool g_missingReported = false;
uint32_t g_presence = kJoystickRecheck;
bool g_joystickEventsWanted = false;

bool FeatureBitSet() { return (GameHeader_Get().featureFlags & kGamepadFeatureBit) != 0; }

// Both tests are needed: the interface can be loaded for a game whose header does not ask for
// gamepads.
bool XInputActive() { return g_loaded && FeatureBitSet(); }

// The motor level sent to the pad: out-of-range levels are clamped (a level
// above 1 would wrap the 16-bit speed), NaN is off.
uint16_t MotorSpeed(float level) {
    if (!(level > 0.0f)) return 0;
    if (level >= 1.0f) return 65535;
    // The cast cuts the fraction off, so a level of 0.5 gives 32767.5 and is sent as 32767.
    return static_cast<uint16_t>(level * 65535.0f);
}

void SetXInputDescription(CGamepad* pad, int32_t user) {
    int32_t subtype = 0;
    // A subtype that cannot be read leaves the pad's description as it was.
    if (Gamepad_System().XInputGetSubtype(user, &subtype)) pad->SetDescription(XInput_SubtypeDescription(subtype));
}

// The pad object stays in its slot, so XInput_Recheck can connect it again.
void MarkLost(CGamepad* pad) {
    pad->SetDescription("");
    pad->SetConnected(false);
}

// The standard elements' raw codes on XInput pads, gp_face1..gp_padr.
constexpr int32_t kXInputButtons[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// The index follows the order in which XInput_UpdatePad lays out its axes; the flag marks the two
// vertical ones, which XInput reports positive up.
constexpr int32_t kXInputAxes[] = {0, 1 | kGamepadAxisInverted, 2, 3 | kGamepadAxisInverted};
// The code lookups index these tables by constant minus first constant, so a table must have one
// entry per constant: 32784 - 32769 + 1 = 16 buttons.
static_assert(sizeof(kXInputButtons) / sizeof(kXInputButtons[0]) == kGpPadR - kGpFace1 + 1);
static_assert(sizeof(kXInputAxes) / sizeof(kXInputAxes[0]) == kGpAxisRV - kGpAxisLH + 1);

bool IsXInputSlot(int32_t slot) { return slot >= 0 && slot < kXInputSlots; }

}  // namespace

void Gamepad_PrepareMappings() {
    const char* builtin = kGamepadBuiltinMappings;
    Gamepad_ParseMappingText(builtin, static_cast<int32_t>(std::strlen(builtin)));
    Gamepad_AddMappingsFromFile("gamecontrollerdb.txt");
    if (const char* config = std::getenv("SDL_GAMECONTROLLERCONFIG")) {
        if (GamepadMapping* mapping = Gamepad_ParseMappingString(config)) Gamepad_AddHardwareMapping(mapping);
    }
    XInput_Load();
}

bool XInput_Load() {
    g_loaded = Gamepad_System().XInputLoad();
    return g_loaded;
}

bool XInput_IsLoaded() { return g_loaded; }

void XInput_ReportMissing() {
    if (g_loaded || g_missingReported) return;
    g_missingReported = true;
    Console_Debug()->Output("!!!!! %s not found. Gamepad support disabled\n", "xinput1_3.dll");
}

void XInput_InitSlots(int32_t dinputSlots) {
    if (dinputSlots < 0) dinputSlots = 0;
    Gamepad_SetCount(kXInputSlots + dinputSlots);
    for (int32_t slot = 0; slot < kXInputSlots; ++slot) {
        // A second start-up in one process finds the last one's pads gone already.
        delete Gamepad_Get(slot);
        Gamepad_SetSlot(slot, new CGamepad(kXInputPadButtons, kXInputPadAxes));
    }
    // Done before the XInput test below, so DirectInput pads get their slots even when XInput is
    // not loaded.
    if (dinputSlots > 0) DInput_AssignGamepads(kDInputFirstSlot, dinputSlots);
    if (!XInputActive()) return;
    IGamepadSystem& system = Gamepad_System();
    for (int32_t slot = 0; slot < kXInputSlots; ++slot) {
        CGamepad* pad = Gamepad_Get(slot);
        XInputPadState state;
        if (system.XInputGetState(slot, &state)) {
            pad->SetConnected(true);
            SetXInputDescription(pad, slot);
        } else {
            MarkLost(pad);
        }
    }
}

void XInput_Poll() {
    // Comes before the test below, so DInput_Poll is called even while XInput is off or the window
    // is inactive.
    if (!Runner_Settings().noDirectInput) DInput_Poll();
    // The host's own answer: in a run without a window nothing can take the activation.
    if (!XInputActive() || !RunnerHost_Window().IsActive()) return;
    IGamepadSystem& system = Gamepad_System();
    for (int32_t slot = 0; slot < kXInputSlots; ++slot) {
        CGamepad* pad = Gamepad_Get(slot);
        // A pad that is not connected is not asked here; after start-up it comes back only through
        // XInput_Recheck on a device change.
        if (!pad || !pad->Connected()) continue;
        XInputPadState state;
        if (system.XInputGetState(slot, &state))
            XInput_UpdatePad(slot, state);
        else
            MarkLost(pad);
    }
}

void XInput_UpdatePad(int32_t slot, const XInputPadState& state) {
    CGamepad* pad = Gamepad_Get(slot);
    if (!IsXInputSlot(slot) || !pad) return;
    float buttons[kXInputPadButtons];
    // Bit i becomes button i, which is the numbering kXInputButtons relies on; entries 10 and 11
    // are then replaced by the triggers.
    for (int32_t i = 0; i < kXInputPadButtons; ++i) buttons[i] = (state.buttons >> i) & 1u ? 1.0f : 0.0f;
    // Dividing by 256 keeps a full trigger just below 1: 255 / 256 is about 0.996.
    buttons[10] = static_cast<float>(state.leftTrigger) / 256.0f;
    buttons[11] = static_cast<float>(state.rightTrigger) / 256.0f;
    // The range is -1 to just under 1: -32768 gives -1 and 32767 gives about 0.99997.
    const float axes[kXInputPadAxes] = {
        static_cast<float>(state.thumbLX) / 32768.0f, static_cast<float>(state.thumbLY) / 32768.0f,
        static_cast<float>(state.thumbRX) / 32768.0f, static_cast<float>(state.thumbRY) / 32768.0f};
    pad->SetState(buttons, axes);
    // Vibration goes out only with a read, so a changed level reaches the pad at its next poll.
    Gamepad_System().XInputSetState(slot, MotorSpeed(pad->VibrationLeft()), MotorSpeed(pad->VibrationRight()));
}

const char* XInput_SubtypeDescription(int32_t subtype) {
    switch (subtype) {
        case 1: return "XInput STANDARD GAMEPAD";
        case 2: return "XInput WHEEL";
        case 3: return "XInput ARCADE STICK";
        case 4: return "XInput FLIGHT STICK";
        case 5: return "XInput DANCE PAD";
        case 6:
        case 7:
        case 11: return "XInput GUITAR";
        case 8: return "XInput DRUM KIT";
        case 19: return "XInput ARCADE PAD";
        default: return "XInput device";
    }
}

void XInput_Recheck() {
    if (!XInputActive()) return;
    IGamepadSystem& system = Gamepad_System();
    for (int32_t slot = 0; slot < kXInputSlots; ++slot) {
        CGamepad* pad = Gamepad_Get(slot);
        if (!pad) continue;
        XInputPadState state;
        if (system.XInputGetState(slot, &state)) {
            // The description is fetched only when a lost pad returns; a pad that stayed connected
            // is left alone.
            if (!pad->Connected()) {
                pad->SetConnected(true);
                SetXInputDescription(pad, slot);
            }
        } else {
            MarkLost(pad);
        }
    }
}

int32_t XInput_ButtonCode(int32_t slot, int32_t constant) {
    if (constant < 32768) return constant;
    const bool standard = constant >= kGpFace1 && constant <= kGpPadR;
    // Constant 32773 is entry 4 of the table: code 8 in slots 0 to 3, but plain 4 in a DirectInput
    // slot. Any other constant from 32768 up gives 0 here and passes through unchanged there.
    if (IsXInputSlot(slot)) return standard ? kXInputButtons[constant - kGpFace1] : 0;
    return standard ? constant - kGpFace1 : constant;
}

int32_t XInput_AxisCode(int32_t slot, int32_t constant) {
    if (constant < 32768) return constant;
    const bool standard = constant >= kGpAxisLH && constant <= kGpAxisRV;
    // Constant 32786 becomes axis 1 with the inverted flag on an XInput pad and plain 1 elsewhere.
    if (IsXInputSlot(slot)) return standard ? kXInputAxes[constant - kGpAxisLH] : 0;
    return standard ? constant - kGpAxisLH : constant;
}

uint32_t WinMM_PresenceBits() { return g_presence; }
void WinMM_SetPresenceBits(uint32_t bits) { g_presence = bits; }
void WinMM_SetJoystickEventsWanted(bool wanted) { g_joystickEventsWanted = wanted; }
bool WinMM_JoystickEventsWanted() { return g_joystickEventsWanted; }

void WinMM_CheckJoysticks() {
    if (!g_joystickEventsWanted) return;
    IGamepadSystem& system = Gamepad_System();
    constexpr uint32_t kBits[2] = {kJoystickPresent1, kJoystickPresent2};
    // Only the two presence bits are touched; kJoystickRecheck and any other bit keep their value.
    for (int32_t index = 0; index < 2; ++index) {
        JoystickPosition position;
        if (system.JoyGetPos(index, &position))
            g_presence |= kBits[index];
        else
            g_presence &= ~kBits[index];
    }
}

void Gamepad_DeviceChanged() {
    WinMM_CheckJoysticks();
    XInput_Recheck();
    if (!Runner_Settings().noDirectInput) DInput_Reenumerate();
}

void Gamepad_Shutdown() {
    // The run's end comes through more than one path; the second finds nothing.
    const bool started = Gamepad_Count() > 0 || DInput_PoolPad(0) != nullptr;
    if (started) {
        DInput_Shutdown();
        for (int32_t slot = 0; slot < Gamepad_Count(); ++slot) {
            delete Gamepad_Get(slot);
            Gamepad_SetSlot(slot, nullptr);
        }
        Gamepad_SetCount(0);
    }
    // Outside the test above, since Gamepad_PrepareMappings can fill the list before any pad
    // exists.
    Gamepad_FreeHardwareMappings();
    // Back to the values at process start, so a second start-up loads XInput afresh and may report
    // it missing again.
    g_loaded = false;
    g_missingReported = false;
    g_presence = kJoystickRecheck;
    g_joystickEventsWanted = false;
}
