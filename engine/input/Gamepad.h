// Game controllers as the scripts see them: one CGamepad per slot of the
// gamepad table, with its buttons, axes and hats of this and the last poll,
// the readers the gamepad built-ins ask, the discovery and loss events, and
// the controller mappings (which raw axis, button or hat plays each element
// of the standard layout for one product). The back-ends create the pads and
// fill them each frame. Main thread only.
#pragma once

#include <cstdint>

// Element codes a reader takes: an index, with these bits.
inline constexpr int32_t kGamepadOtherKind = 0x1000;    // an axis read as a button, or a button as an axis
inline constexpr int32_t kGamepadAxisNegative = 0x2000;  // the negative half of an axis
inline constexpr int32_t kGamepadAxisPositive = 0x4000;  // the positive half
inline constexpr int32_t kGamepadAxisInverted = 0x8000;

// Hat direction bits.
inline constexpr int32_t kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8;

// Mapping platforms.
inline constexpr int32_t kMappingWindows = 0, kMappingMacOSX = 1, kMappingAndroid = 4, kMappingLinux = 6;
// The element names of the standard layout, in slot order.
inline constexpr int32_t kGamepadElementCount = 21;
extern const char* const GamepadElementName[kGamepadElementCount];

struct GamepadMappingValue {
    int32_t kind = 0;  // 0 unset, 1 axis, 2 button, 3 hat
    int32_t index = -1;
    int32_t hatMask = -1;
    int32_t flags = 0;  // 1 "+", 2 "-", 4 "~"
};

struct GamepadMapping {
    GamepadMapping* next = nullptr;  // the hardware list's link
    char* guid = nullptr;            // owned
    char* name = nullptr;            // owned
    int32_t platform = kMappingWindows;
    bool registered = false;
    GamepadMappingValue values[kGamepadElementCount];
    ~GamepadMapping();
};

struct GamepadOption {
    char* name;
    char* value;
};

class CGamepad {
public:
    CGamepad(int32_t buttonCount, int32_t axisCount);
    ~CGamepad();
    CGamepad(const CGamepad&) = delete;
    CGamepad& operator=(const CGamepad&) = delete;

    // Previous := current, then current := the values for the counts the pad has.
    void SetState(const float* buttons, const float* axes);
    void SetState(const float* buttons, const float* axes, const int32_t* hats);
    // Each count that differs is changed, both arrays of that kind kept up to the smaller size.
    void Resize(int32_t buttonCount, int32_t axisCount);
    void Resize(int32_t buttonCount, int32_t axisCount, int32_t hatCount);

    // A change posts "gamepad discovered" / "gamepad lost"; a lost pad reads zeros.
    void SetConnected(bool connected);
    bool Connected() const { return m_connected; }
    void SetDescription(const char* text);
    const char* Description() const { return m_description; }
    void SetGUID(const uint8_t guid[16]);
    const char* GUIDText() const { return m_guidText; }  // null until set
    void SetPrivateMapping(const char* text);
    void RemoveMapping();
    const GamepadMapping* Mapping() const { return m_mapping; }
    void SetVibration(float left, float right);
    float VibrationLeft() const { return m_vibrationLeft; }
    float VibrationRight() const { return m_vibrationRight; }
    void SetColour(uint32_t colour) {}
    float ButtonThreshold() const { return m_threshold; }
    void SetButtonThreshold(float value) { m_threshold = value; }
    float AxisDeadZone() const { return m_deadZone; }
    void SetAxisDeadZone(float value) { m_deadZone = value; }

    // Readers: a negative or out-of-range code reads false or 0.
    bool ButtonDown(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    float ButtonValue(int32_t code) const;
    float AxisValue(int32_t code) const;
    // 0 while not connected.
    int32_t ButtonCount() const;
    int32_t AxisCount() const;
    int32_t HatCount() const;
    int32_t HatValue(int32_t index) const;  // 0 out of range

    // Named per-pad values: no pad of this platform has any.
    const char* FindOption(const char* name) const;
    bool SetOption(const char* name, const char* value);

    // All values to 0, options' values freed.
    void ClearState();

private:
    float HalfAxis(int32_t code, const float* axes) const;

    bool m_connected = false;
    int32_t m_buttonCount = 0, m_axisCount = 0, m_hatCount = 0;
    float* m_previousButtons = nullptr;
    float* m_buttons = nullptr;
    float* m_axes = nullptr;
    float* m_previousAxes = nullptr;
    int32_t* m_hats = nullptr;
    int32_t* m_previousHats = nullptr;
    GamepadMapping* m_mapping = nullptr;
    bool m_ownsMapping = false;
    char* m_guidText = nullptr;
    float m_threshold = 0.5f;
    float m_deadZone = 0.0f;
    float m_vibrationLeft = 0.0f, m_vibrationRight = 0.0f;
    char m_description[512] = {};
    GamepadOption* m_options = nullptr;
    int32_t m_optionCount = 0;
};

// The gamepad table.
// Prints "Attempting to set gamepadcount to %d\n", then resizes (new slots empty).
void Gamepad_SetCount(int32_t count);
int32_t Gamepad_Count();
CGamepad* Gamepad_Get(int32_t slot);  // null out of range or empty
void Gamepad_SetSlot(int32_t slot, CGamepad* pad);
int32_t Gamepad_SlotOf(const CGamepad* pad);  // -1 when in no slot
// "gamepad discovered" for every connected pad (after a restart).
void Gamepad_AnnounceAll();

// Mappings. The hardware list is newest first; lookups take the first match.
// A new mapping (not in the list), or null when the text is no mapping.
GamepadMapping* Gamepad_ParseMappingString(const char* text);
// Each line that is a mapping goes at the head of the hardware list; returns the count added.
int32_t Gamepad_ParseMappingText(const char* text, int32_t length);
// From the save area, else the bundle; 0 without the file.
int32_t Gamepad_AddMappingsFromFile(const char* name);
// A parsed mapping at the head of the hardware list, registered.
void Gamepad_AddHardwareMapping(GamepadMapping* mapping);
GamepadMapping* Gamepad_HardwareMappings();
GamepadMapping* Gamepad_FindMapping(const uint8_t guid[16]);
// A new MM_ALLOC text the caller frees; ends with ",".
char* GamepadMapping_ToString(const GamepadMapping* mapping);
// Frees the hardware list (shut-down, tests).
void Gamepad_FreeHardwareMappings();
// The engine's own mapping text, parsed first at start-up.
extern const char* const kGamepadBuiltinMappings;
