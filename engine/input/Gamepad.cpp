// The pad object, its value readers and the slot table the scripts address.
#include "engine/input/Gamepad.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/function/DsMap.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/AsyncEvents.h"

namespace {

CGamepad** g_slots = nullptr;
int32_t g_slotCount = 0;

inline constexpr int32_t kFlagBits = kGamepadOtherKind | kGamepadAxisNegative | kGamepadAxisPositive | kGamepadAxisInverted;

template <typename T>
T* NewArray(int32_t count) {
    if (count <= 0) return nullptr;
    return static_cast<T*>(MM_ALLOC(sizeof(T) * static_cast<size_t>(count), true));
}

// A new array of `count` holding the old one's values up to the smaller size.
template <typename T>
T* ResizeArray(T* old, int32_t oldCount, int32_t count) {
    T* fresh = NewArray<T>(count);
    if (fresh && old) {
        const int32_t kept = oldCount < count ? oldCount : count;
        std::memcpy(fresh, old, sizeof(T) * static_cast<size_t>(kept));
    }
    MM_FREE(old);
    return fresh;
}

template <typename T>
void ZeroArray(T* values, int32_t count) {
    if (values && count > 0) std::memset(values, 0, sizeof(T) * static_cast<size_t>(count));
}

void PostPadEvent(bool discovered, int32_t slot) {
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, discovered ? "gamepad discovered" : "gamepad lost",
                                              "pad_index", static_cast<double>(slot), static_cast<const char*>(nullptr));
    Async_PostMapEvent(map, kAsyncEventSystem);
}

}  // namespace

CGamepad::CGamepad(int32_t buttonCount, int32_t axisCount) {
    m_buttonCount = buttonCount > 0 ? buttonCount : 0;
    m_axisCount = axisCount > 0 ? axisCount : 0;
    m_buttons = NewArray<float>(m_buttonCount);
    m_previousButtons = NewArray<float>(m_buttonCount);
    m_axes = NewArray<float>(m_axisCount);
    m_previousAxes = NewArray<float>(m_axisCount);
    // A failed allocation leaves a pad that reports no values of that kind.
    if (!m_buttons || !m_previousButtons) m_buttonCount = 0;
    if (!m_axes || !m_previousAxes) m_axisCount = 0;
}

CGamepad::~CGamepad() {
    MM_FREE(m_buttons);
    MM_FREE(m_previousButtons);
    MM_FREE(m_axes);
    MM_FREE(m_previousAxes);
    MM_FREE(m_hats);
    MM_FREE(m_previousHats);
    MM_FREE(m_guidText);
    if (m_ownsMapping) delete m_mapping;
    for (int32_t i = 0; i < m_optionCount; ++i) {
        MM_FREE(m_options[i].name);
        MM_FREE(m_options[i].value);
    }
    MM_FREE(m_options);
}

namespace {

// The standard pad's 16 buttons and 4 axes as fixed-size copies the compiler
// writes inline: a pad's state is copied four times a poll.
inline void CopyFloats(float* to, const float* from, int32_t n) {
    switch (n) {
        case 4:
            std::memcpy(to, from, sizeof(float) * 4);
            break;
        case 16:
            std::memcpy(to, from, sizeof(float) * 16);
            break;
        default:
            std::memcpy(to, from, sizeof(float) * static_cast<size_t>(n));
            break;
    }
}

}  // namespace

void CGamepad::SetState(const float* buttons, const float* axes) {
    if (m_buttonCount > 0) {
        CopyFloats(m_previousButtons, m_buttons, m_buttonCount);
        if (buttons) CopyFloats(m_buttons, buttons, m_buttonCount);
    }
    if (m_axisCount > 0) {
        CopyFloats(m_previousAxes, m_axes, m_axisCount);
        if (axes) CopyFloats(m_axes, axes, m_axisCount);
    }
}

void CGamepad::SetState(const float* buttons, const float* axes, const int32_t* hats) {
    SetState(buttons, axes);
    if (m_hatCount > 0) {
        std::memcpy(m_previousHats, m_hats, sizeof(int32_t) * static_cast<size_t>(m_hatCount));
        if (hats) std::memcpy(m_hats, hats, sizeof(int32_t) * static_cast<size_t>(m_hatCount));
    }
}

void CGamepad::Resize(int32_t buttonCount, int32_t axisCount) {
    if (buttonCount < 0) buttonCount = 0;
    if (axisCount < 0) axisCount = 0;
    if (buttonCount != m_buttonCount) {
        m_buttons = ResizeArray(m_buttons, m_buttonCount, buttonCount);
        m_previousButtons = ResizeArray(m_previousButtons, m_buttonCount, buttonCount);
        m_buttonCount = m_buttons && m_previousButtons ? buttonCount : 0;
    }
    if (axisCount != m_axisCount) {
        m_axes = ResizeArray(m_axes, m_axisCount, axisCount);
        m_previousAxes = ResizeArray(m_previousAxes, m_axisCount, axisCount);
        m_axisCount = m_axes && m_previousAxes ? axisCount : 0;
    }
}

void CGamepad::Resize(int32_t buttonCount, int32_t axisCount, int32_t hatCount) {
    Resize(buttonCount, axisCount);
    if (hatCount < 0) hatCount = 0;
    if (hatCount != m_hatCount) {
        m_hats = ResizeArray(m_hats, m_hatCount, hatCount);
        m_previousHats = ResizeArray(m_previousHats, m_hatCount, hatCount);
        m_hatCount = m_hats && m_previousHats ? hatCount : 0;
    }
}

void CGamepad::SetConnected(bool connected) {
    if (connected != m_connected) {
        m_connected = connected;
        PostPadEvent(connected, Gamepad_SlotOf(this));
    }
    if (!m_connected) ClearState();
}

void CGamepad::ClearState() {
    ZeroArray(m_buttons, m_buttonCount);
    ZeroArray(m_previousButtons, m_buttonCount);
    ZeroArray(m_axes, m_axisCount);
    ZeroArray(m_previousAxes, m_axisCount);
    ZeroArray(m_hats, m_hatCount);
    ZeroArray(m_previousHats, m_hatCount);
    for (int32_t i = 0; i < m_optionCount; ++i) {
        MM_FREE(m_options[i].value);
        m_options[i].value = nullptr;
    }
}

void CGamepad::SetDescription(const char* text) {
    if (!text) return;
    if (std::strncmp(m_description, text, sizeof m_description) == 0) return;
    std::snprintf(m_description, sizeof m_description, "%s", text);
}

void CGamepad::SetGUID(const uint8_t guid[16]) {
    if (!m_guidText) m_guidText = static_cast<char*>(MM_ALLOC(33, true));
    if (m_guidText) {
        for (int i = 0; i < 16; ++i) std::snprintf(m_guidText + 2 * i, 3, "%02x", guid[i]);
    }
    RemoveMapping();
    m_mapping = Gamepad_FindMapping(guid);
}

void CGamepad::SetPrivateMapping(const char* text) {
    RemoveMapping();
    m_mapping = text ? Gamepad_ParseMappingString(text) : nullptr;
    m_ownsMapping = m_mapping != nullptr;
}

void CGamepad::RemoveMapping() {
    if (m_ownsMapping) delete m_mapping;
    m_mapping = nullptr;
    m_ownsMapping = false;
}

void CGamepad::SetVibration(float left, float right) {
    // Levels outside 0..1 would wrap when scaled to the motor range.
    auto clamp = [](float v) { return !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); };
    m_vibrationLeft = clamp(left);
    m_vibrationRight = clamp(right);
}

float CGamepad::HalfAxis(int32_t code, const float* axes) const {
    const int32_t index = code & ~kFlagBits;
    if (index >= m_axisCount || !axes) return 0.0f;
    const float v = axes[index];
    if (code & kGamepadAxisNegative) return v < -m_deadZone ? -v : 0.0f;
    // The positive half reads above the dead zone only, so a resting axis reads 0.
    return v > m_deadZone ? v : 0.0f;
}

bool CGamepad::ButtonDown(int32_t code) const {
    if (code < 0) return false;
    if (code & kGamepadOtherKind) return HalfAxis(code, m_axes) >= m_threshold;
    return code < m_buttonCount && m_buttons[code] >= m_threshold;
}

bool CGamepad::ButtonPressed(int32_t code) const {
    if (code < 0) return false;
    if (code & kGamepadOtherKind) {
        return HalfAxis(code, m_axes) >= m_threshold && HalfAxis(code, m_previousAxes) < m_threshold;
    }
    return code < m_buttonCount && m_buttons[code] >= m_threshold && m_previousButtons[code] < m_threshold;
}

bool CGamepad::ButtonReleased(int32_t code) const {
    if (code < 0) return false;
    if (code & kGamepadOtherKind) {
        return HalfAxis(code, m_axes) < m_threshold && HalfAxis(code, m_previousAxes) >= m_threshold;
    }
    return code < m_buttonCount && m_buttons[code] < m_threshold && m_previousButtons[code] >= m_threshold;
}

float CGamepad::ButtonValue(int32_t code) const {
    if (code < 0) return 0.0f;
    if (code & kGamepadOtherKind) return HalfAxis(code, m_axes);
    return code < m_buttonCount ? m_buttons[code] : 0.0f;
}

float CGamepad::AxisValue(int32_t code) const {
    if (code < 0) return 0.0f;
    if (code & kGamepadOtherKind) {
        const int32_t button = code & ~kGamepadOtherKind;
        return button < m_buttonCount ? m_buttons[button] : 0.0f;
    }
    const int32_t index = code & ~kGamepadAxisInverted;
    if (index >= m_axisCount) return 0.0f;
    float v = m_axes[index];
    const float dz = m_deadZone;
    if (dz > 0.0f) {
        const float magnitude = std::fabs(v);
        if (magnitude < dz) {
            v = 0.0f;
        } else if (dz >= 1.0f) {
            v = v < 0.0f ? -1.0f : 1.0f;
        } else {
            v = std::copysign((magnitude - dz) / (1.0f - dz), v);
        }
    }
    return (code & kGamepadAxisInverted) ? -v : v;
}

int32_t CGamepad::ButtonCount() const { return m_connected ? m_buttonCount : 0; }
int32_t CGamepad::AxisCount() const { return m_connected ? m_axisCount : 0; }
int32_t CGamepad::HatCount() const { return m_connected ? m_hatCount : 0; }

int32_t CGamepad::HatValue(int32_t index) const {
    if (index < 0 || index >= m_hatCount) return 0;
    return m_hats[index];
}

const char* CGamepad::FindOption(const char* name) const {
    if (!name) return nullptr;
    for (int32_t i = 0; i < m_optionCount; ++i) {
        if (m_options[i].name && strcasecmp(m_options[i].name, name) == 0) return m_options[i].value;
    }
    return nullptr;
}

bool CGamepad::SetOption(const char* name, const char* value) {
    if (!name) return false;
    for (int32_t i = 0; i < m_optionCount; ++i) {
        if (!m_options[i].name || strcasecmp(m_options[i].name, name) != 0) continue;
        char* copy = nullptr;
        if (value) {
            const size_t n = std::strlen(value) + 1;
            copy = static_cast<char*>(MM_ALLOC(n, false));
            if (!copy) return false;
            std::memcpy(copy, value, n);
        }
        MM_FREE(m_options[i].value);
        m_options[i].value = copy;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The slot table. It holds pointers only: the back-ends own the pads.

void Gamepad_SetCount(int32_t count) {
    Console_Output()->Output("Attempting to set gamepadcount to %d\n", count);
    if (count < 0) count = 0;
    if (count == g_slotCount) return;
    if (count == 0) {
        MM_FREE(g_slots);
        g_slots = nullptr;
        g_slotCount = 0;
        return;
    }
    CGamepad** fresh = static_cast<CGamepad**>(MM_ALLOC(sizeof(CGamepad*) * static_cast<size_t>(count), true));
    if (!fresh) return;
    const int32_t kept = g_slotCount < count ? g_slotCount : count;
    for (int32_t i = 0; i < kept; ++i) fresh[i] = g_slots[i];
    MM_FREE(g_slots);
    g_slots = fresh;
    g_slotCount = count;
}

int32_t Gamepad_Count() { return g_slotCount; }

CGamepad* Gamepad_Get(int32_t slot) {
    if (slot < 0 || slot >= g_slotCount) return nullptr;
    return g_slots[slot];
}

void Gamepad_SetSlot(int32_t slot, CGamepad* pad) {
    if (slot < 0 || slot >= g_slotCount) return;
    g_slots[slot] = pad;
}

int32_t Gamepad_SlotOf(const CGamepad* pad) {
    if (!pad) return -1;
    for (int32_t i = 0; i < g_slotCount; ++i) {
        if (g_slots[i] == pad) return i;
    }
    return -1;
}

void Gamepad_AnnounceAll() {
    for (int32_t i = 0; i < g_slotCount; ++i) {
        if (g_slots[i] && g_slots[i]->Connected()) PostPadEvent(true, i);
    }
}
