// SDL virtual joysticks for the gamepad tests: attach one as a game
// controller or as a plain joystick, set its values, detach it. The ignore
// hint names 054c:05c4, so such a device is never a standard pad even when
// SDL would sort it as one.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace gamepadtest {

inline constexpr uint16_t kSonyVendor = 0x054c;
inline constexpr uint16_t kDualShock4 = 0x05c4;

struct Rumble {
    int calls = 0;
    uint16_t low = 0, high = 0;
};

inline int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* r = static_cast<Rumble*>(userdata);
    ++r->calls;
    r->low = low;
    r->high = high;
    return 0;
}

// One attached virtual device and the test's own handle for its values.
struct Virtual {
    SDL_JoystickID id = -1;
    SDL_Joystick* handle = nullptr;
};

class VirtualDevices {
public:
    // Must come before SDL's joystick subsystem starts.
    static void SetHints() {
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES, "0x054c/0x05c4");
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    }

    VirtualDevices() {
        SetHints();
        m_up = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }
    ~VirtualDevices() {
        DetachAll();
        if (m_up) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    bool Up() const { return m_up; }

    // A game controller of the standard layout: 15 buttons (a, b, x, y,
    // back, guide, start, sticks, shoulders, dpad up/down/left/right) and 6
    // axes (sticks, then the triggers).
    Virtual AttachController(const char* name, Rumble* rumble = nullptr, uint16_t vendor = 0x1234,
                             uint16_t product = 0x5678) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        if (rumble) {
            desc.userdata = rumble;
            desc.Rumble = RecordRumble;
        }
        return Attach(desc);
    }

    // A plain joystick (also of the controller kind for SDL when asked, to
    // show that the ignore hint wins).
    Virtual AttachJoystick(const char* name, uint16_t vendor, uint16_t product, int buttons, int axes, int hats,
                           SDL_JoystickType type = SDL_JOYSTICK_TYPE_UNKNOWN) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = static_cast<Uint16>(axes);
        desc.nbuttons = static_cast<Uint16>(buttons);
        desc.nhats = static_cast<Uint16>(hats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        return Attach(desc);
    }

    void Detach(Virtual& v) {
        for (size_t i = 0; i < m_attached.size(); ++i) {
            if (m_attached[i].id != v.id) continue;
            if (m_attached[i].handle) SDL_JoystickClose(m_attached[i].handle);
            m_attached.erase(m_attached.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        const int index = IndexOf(v.id);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        v.handle = nullptr;
    }

    void DetachAll() {
        while (!m_attached.empty()) {
            Virtual v = m_attached.back();
            Detach(v);
        }
    }

    static int IndexOf(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
        }
        return -1;
    }

private:
    Virtual Attach(const SDL_VirtualJoystickDesc& desc) {
        Virtual v;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        if (index < 0) return v;
        v.id = SDL_JoystickGetDeviceInstanceID(index);
        v.handle = SDL_JoystickOpen(index);
        EXPECT_NE(nullptr, v.handle) << SDL_GetError();
        m_attached.push_back(v);
        return v;
    }

    bool m_up = false;
    std::vector<Virtual> m_attached;
};

}  // namespace gamepadtest
