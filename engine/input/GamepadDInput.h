// The DirectInput back-end of the gamepads: one DInputDevice record per
// attached game controller that is not an XInput pad, a pool of eight pads
// that serve them from gamepad slots 4..11, the per-frame read of each
// device into its pad (through the product's mapping when there is one),
// and the re-scan on device changes. It reaches the system only through
// Gamepad_System(). Main thread only.
#pragma once

#include <cstdint>

#include "engine/input/GamepadSystem.h"

class CGamepad;

inline constexpr int32_t kDInputPoolSize = 8;
inline constexpr int32_t kDInputPadButtons = 128;
inline constexpr int32_t kDInputPadAxes = 40;
inline constexpr int32_t kDInputFirstSlot = 4;
inline constexpr int32_t kDInputMaxObjects = 256;

// State block offsets of the extended joystick state.
inline constexpr int32_t kDInputSliderOffset = 24;
inline constexpr int32_t kDInputPovOffset = 32;
inline constexpr int32_t kDInputButtonOffset = 48;

// Object kinds of the object table.
inline constexpr int32_t kDInputKindButton = 0;
inline constexpr int32_t kDInputKindAxis = 1;
inline constexpr int32_t kDInputKindHat = 2;

struct DInputObject {
    int32_t offset;  // inside the state block
    int32_t kind;    // kDInputKind*
    uint8_t index;   // counted per kind in offset order
};

// What set-up found on the device (the counts of each kind it reported).
struct DInputCaps {
    int32_t buttons;
    int32_t axes;
    int32_t povs;
};

struct DInputDevice {
    DInputDevice* next;
    uint8_t instanceGuid[16];
    uint8_t productGuid[16];
    void* device;  // the system's handle
    DInputCaps caps;
    uint8_t state[kDInputStateBytes];
    char* instanceName;  // owned, UTF-8
    char* productName;   // owned, UTF-8
    CGamepad* pad;       // a pool pad, null while it has none
    int32_t buttonCount;
    int32_t hatCount;
    int32_t axisCount;
    DInputObject objects[kDInputMaxObjects];
    int32_t objectCount;
    int32_t sliderCount;

    // Every field zero; nothing is freed.
    DInputDevice* Reset();
};

// Window creation, first step: the 8 pool pads (128 buttons, 40 axes), all
// on the free stack with pool pad 0 on top. Nothing when the pool exists.
void DInput_CreatePool();
// Window creation, last step: with -nodirectinput XInput_InitSlots(0);
// otherwise the DirectInput object, the attached controllers (XInput ones
// skipped, each set up, the list in reverse enumeration order), then
// XInput_InitSlots(8), which calls DInput_AssignGamepads. Failures on the
// way still end with XInput_InitSlots(8).
void DInput_Init();
// Gives the first `count` listed devices a pool pad each (GUID and
// description set), then places pool pads 0..count-1 in slots
// firstSlot..firstSlot+count-1. Called by XInput_InitSlots(n) as
// DInput_AssignGamepads(kDInputFirstSlot, n) after the table is sized.
void DInput_AssignGamepads(int32_t firstSlot, int32_t count);
// Each frame (unless -nodirectinput): reads every device into its pad.
void DInput_Poll();
// On a device change: keeps known devices, adds new ones with a pool pad,
// drops vanished ones (pad lost and back on the stack). Nothing without a
// DirectInput object.
void DInput_Reenumerate();
// Releases every device and the DirectInput object, and destroys the pool
// pads, emptying any slot that holds one. Gamepad_Shutdown calls it before
// it destroys the pads left in the slots.
void DInput_Shutdown();

// True for the three products always served as XInput pads, else as the
// system says.
bool DInput_IsXInputDevice(const uint8_t productGuid[16]);
// Sorts the objects by state offset and numbers each kind in that order.
void DInput_NumberObjects(DInputDevice* device);
// The signed 16-bit part of the int32 at an axis offset (0..28), /1000.
float DInput_AxisValue(const uint8_t state[kDInputStateBytes], int32_t offset);
// Hat bits of a POV value (hundredths of a degree; low 16 bits 0xFFFF: 0).
int32_t DInput_HatValue(uint32_t pov);
// Fills a mapped pad: 17 buttons and 4 axes of the standard layout, then the
// raw buttons and axes no element used, in raw order.
void DInput_ApplyMapping(DInputDevice* device, const float* buttons, const float* axes, const int32_t* hats);

// For the other back-ends and tests.
DInputDevice* DInput_Devices();  // the list's head
CGamepad* DInput_PoolPad(int32_t index);  // null out of range or without a pool
int32_t DInput_FreePadCount();
bool DInput_HasObject();  // the DirectInput object was made
