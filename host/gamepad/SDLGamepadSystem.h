// The controller interfaces of the gamepad back-ends over SDL2: SDL game
// controllers are the standard pads (users 0..3, each kept until it is
// removed, a fifth waits for a free user), every other SDL joystick is a
// game controller of the device interface with its objects and state block,
// and the first two SDL joysticks are the legacy joysticks. SDL's own
// controller database only decides which kind a device is; the engine's
// mappings do the rest. Main thread only.
#pragma once

#include <cstdint>

#include "engine/input/GamepadSystem.h"

struct _SDL_Joystick;
struct _SDL_GameController;

// The read of a device that went away (any code but ok and access denied
// means lost).
inline constexpr int32_t kSDLDeviceGone = static_cast<int32_t>(0x80040001u);
// How long one vibration request lasts unless the next poll repeats it, so a
// game that stops polling does not leave the motors running.
inline constexpr uint32_t kSDLRumbleMilliseconds = 250;

// The device interface's product GUID of a vendor and product id: the
// product id above the vendor id in the first 32 bits (little-endian), six
// zero bytes, then "PIDVID".
void SDLGamepad_ProductGuid(uint16_t vendor, uint16_t product, uint8_t out[16]);
// The instance GUID of one SDL joystick instance.
void SDLGamepad_InstanceGuid(int32_t instanceId, uint8_t out[16]);
// SDL hat bits (the same bits as the engine's) as a POV in hundredths of a
// degree; centred and impossible combinations give 0xFFFFFFFF.
uint32_t SDLGamepad_HatToPov(uint8_t hat);
// An SDL axis (-32768..32767) on the state block's -1000..1000.
int32_t SDLGamepad_ScaleAxis(int16_t value);
// An SDL trigger (0..32767) as a trigger byte.
uint8_t SDLGamepad_TriggerByte(int16_t value);
// True when the vendor/product pair is named in the list text of SDL's
// ignore hints ("0xVVVV/0xPPPP, ...").
bool SDLGamepad_IdInList(const char* list, uint16_t vendor, uint16_t product);

class SDLGamepadSystem final : public IGamepadSystem {
public:
    SDLGamepadSystem() = default;
    ~SDLGamepadSystem() override;
    SDLGamepadSystem(const SDLGamepadSystem&) = delete;
    SDLGamepadSystem& operator=(const SDLGamepadSystem&) = delete;

    bool XInputLoad() override;
    bool XInputGetState(int32_t user, XInputPadState* state) override;
    bool XInputGetSubtype(int32_t user, int32_t* subtype) override;
    void XInputSetState(int32_t user, uint16_t leftMotor, uint16_t rightMotor) override;

    bool DInputCreate() override;
    void DInputRelease() override;
    bool DInputEnumerate(EnumCallback found, void* context) override;
    bool DInputIsXInputDevice(const uint8_t productGuid[16]) override;
    void* DInputOpen(const uint8_t instanceGuid[16]) override;
    int32_t DInputObjects(void* device, DInputObjectInstance* out, int32_t max) override;
    int32_t DInputPoll(void* device, uint8_t state[kDInputStateBytes]) override;
    void DInputClose(void* device) override;

    bool JoyGetPos(int32_t index, JoystickPosition* position) override;
    bool JoyGetCaps(int32_t index, JoystickCaps* caps) override;

    // The SDL instance id served as a standard pad user (-1 when none).
    int32_t UserInstance(int32_t user) const;
    // Closes every device and shuts down the SDL parts this system started.
    void Close();

    static constexpr int32_t kUsers = 4;
    static constexpr int32_t kMaxButtons = 128;
    static constexpr int32_t kMaxAxes = 8;
    static constexpr int32_t kMaxHats = 4;
    static constexpr int32_t kLegacyJoysticks = 2;
    static constexpr int32_t kLegacyAxes = 6;
    static constexpr int32_t kLegacyButtons = 32;

private:
    struct Device;

    bool JoystickUp();
    // SDL's devices read again (values, attach and removal); the users and
    // legacy joysticks follow a change in the device list.
    void Refresh();
    void SyncUsers();
    void SyncLegacy();
    // An SDL device index that SDL sorts as a game controller and no ignore
    // hint excludes.
    bool IsController(int32_t index) const;
    int32_t IndexOfInstance(int32_t instanceId) const;

    bool m_joystickUp = false;
    bool m_controllerUp = false;
    bool m_xinputLoaded = false;
    bool m_dinputCreated = false;

    _SDL_GameController* m_users[kUsers] = {};
    int32_t m_userIds[kUsers] = {-1, -1, -1, -1};
    _SDL_Joystick* m_legacy[kLegacyJoysticks] = {};
    int32_t m_legacyIds[kLegacyJoysticks] = {-1, -1};

    // The device list as last seen, to notice attach and removal cheaply.
    static constexpr int32_t kSeenMax = 64;
    int32_t m_seenIds[kSeenMax] = {};
    int32_t m_seenCount = -1;

    Device* m_devices = nullptr;  // open device-interface handles
};
