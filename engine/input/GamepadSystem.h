// The system's controller interfaces as the gamepad back-ends call them: an
// XInput-shaped one for up to four standard pads, a DirectInput-shaped one
// for other game controllers (with a joystick state block of fixed layout),
// and the two legacy joysticks. The platform layer installs the real one;
// the null one reports every interface missing, so a game runs without any.
#pragma once

#include <cstdint>

// XInput pad state.
struct XInputPadState {
    uint16_t buttons = 0;  // dpad up, down, left, right, start, back, thumbs, shoulders, -, -, A, B, X, Y
    uint8_t leftTrigger = 0, rightTrigger = 0;
    int16_t thumbLX = 0, thumbLY = 0, thumbRX = 0, thumbRY = 0;  // y positive up
};

// A DirectInput game controller as enumeration reports it.
struct DInputDeviceInstance {
    uint8_t instanceGuid[16] = {};
    uint8_t productGuid[16] = {};
    char instanceName[260] = {};  // UTF-8
    char productName[260] = {};   // UTF-8
};

// One object of a device, in the device's own order.
inline constexpr int32_t kDInputObjectButton = 0;
inline constexpr int32_t kDInputObjectAxis = 1;
inline constexpr int32_t kDInputObjectHat = 2;
inline constexpr int32_t kDInputObjectOther = 3;
// Axis types: X, Y, Z, Rx, Ry, Rz (0..5), a slider (6), anything else (-1).
inline constexpr int32_t kDInputAxisSlider = 6;
struct DInputObjectInstance {
    int32_t kind = kDInputObjectOther;
    int32_t axisType = -1;
};

// The joystick state block: six axes (offsets 0..20), two sliders (24, 28),
// four POV values (32..44, hundredths of a degree, low 16 bits 0xFFFF
// centred), 128 button bytes (48..175), little-endian int32 values; axes
// range -1000..1000.
inline constexpr int32_t kDInputStateBytes = 272;

// Results of reading a device.
inline constexpr int32_t kDInputOk = 0;
inline constexpr int32_t kDInputAccessDenied = 1;
// Any other value: the device is lost; the value is its error code.

// A legacy joystick's position: axes 0..65535, the button word, the POV in
// hundredths of a degree (above 36000: centred).
struct JoystickPosition {
    uint32_t x = 0, y = 0, z = 0, r = 0, u = 0, v = 0;
    uint32_t buttons = 0;
    uint32_t pov = 0xFFFF;
};
struct JoystickCaps {
    char name[260] = {};
    int32_t axes = 0;
    int32_t buttons = 0;
    uint32_t flags = 0;  // non-zero when it has a POV or more axes than two
};

class IGamepadSystem {
public:
    virtual ~IGamepadSystem() = default;

    // XInput: loading succeeds when standard pads can be read at all.
    virtual bool XInputLoad() { return false; }
    // False when no pad is connected as this user (0..3).
    virtual bool XInputGetState(int32_t user, XInputPadState* state) { return false; }
    // The capabilities' subtype; false when they cannot be read.
    virtual bool XInputGetSubtype(int32_t user, int32_t* subtype) { return false; }
    virtual void XInputSetState(int32_t user, uint16_t leftMotor, uint16_t rightMotor) {}

    // DirectInput: false when the interface is missing or cannot be made.
    virtual bool DInputCreate() { return false; }
    virtual void DInputRelease() {}
    // The attached game controllers, in enumeration order; false when
    // enumeration fails.
    using EnumCallback = void (*)(const DInputDeviceInstance& device, void* context);
    virtual bool DInputEnumerate(EnumCallback found, void* context) { return false; }
    // True for a product that the XInput interface serves.
    virtual bool DInputIsXInputDevice(const uint8_t productGuid[16]) { return false; }
    // A handle for the device, null when it cannot be made.
    virtual void* DInputOpen(const uint8_t instanceGuid[16]) { return nullptr; }
    // The device's objects in its own order (at most max); -1 when set-up fails.
    virtual int32_t DInputObjects(void* device, DInputObjectInstance* out, int32_t max) { return -1; }
    // Reads the state block: kDInputOk, kDInputAccessDenied or an error code.
    virtual int32_t DInputPoll(void* device, uint8_t state[kDInputStateBytes]) { return -1; }
    virtual void DInputClose(void* device) {}

    // Legacy joysticks 1 and 2 (index 0 and 1): false when not present.
    virtual bool JoyGetPos(int32_t index, JoystickPosition* position) { return false; }
    virtual bool JoyGetCaps(int32_t index, JoystickCaps* caps) { return false; }
};

IGamepadSystem& Gamepad_System();
// Installs the platform's (kept alive by the caller); null restores the null one.
IGamepadSystem* Gamepad_SetSystem(IGamepadSystem* system);  // returns the previous one
