// The gamepads over SDL: game controllers as standard pads, other joysticks as
// legacy devices.
#include "host/gamepad/SDLGamepadSystem.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

// Offers SDL's joysticks in three ways: controllers in numbered user slots, devices opened by
// instance GUID and kept in a linked list, and legacy joysticks that follow SDL's device index.
// JoystickUp starts the joystick subsystem they share, and XInputLoad adds the controller
// subsystem. State reads call Refresh first, which updates SDL's values and, when the device list
// has changed, refills the slots through SyncUsers and SyncLegacy. Close gives back the handles
// before the subsystems, and the destructor runs it.
struct SDLGamepadSystem::Device {
    Device* next = nullptr;
    SDL_Joystick* joystick = nullptr;
    int32_t buttons = 0, axes = 0, hats = 0;
};

namespace {

// Lowest byte first whatever the host's byte order, and with no alignment needed: 0x12345678 is
// stored as 78 56 34 12.
void PutLE32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

// SDL's count calls answer a negative number on failure, which becomes 0 here. With a cap of 6, -1
// gives 0, 4 gives 4 and 9 gives 6.
int32_t Capped(int value, int32_t cap) {
    if (value < 0) return 0;
    return value < cap ? value : cap;
}

// Per-value events nobody reads: with them off, a run without a window
// pumping the queue does not fill it; device arrival and removal stay on
// for the window's device-change message.
constexpr Uint32 kQuietEvents[] = {
    SDL_JOYAXISMOTION,          SDL_JOYBALLMOTION,          SDL_JOYHATMOTION,        SDL_JOYBUTTONDOWN,
    SDL_JOYBUTTONUP,            SDL_JOYBATTERYUPDATED,      SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERBUTTONDOWN,
    SDL_CONTROLLERBUTTONUP,     SDL_CONTROLLERTOUCHPADDOWN, SDL_CONTROLLERTOUCHPADMOTION, SDL_CONTROLLERTOUCHPADUP,
    SDL_CONTROLLERSENSORUPDATE,
};

// Standard pad buttons in the order of the pad's button word (bits 10 and
// 11 unused).
struct ButtonBit {
    SDL_GameControllerButton button;
    uint16_t bit;
};
constexpr ButtonBit kButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 1u << 0},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1u << 1},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1u << 2},     {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1u << 3},
    {SDL_CONTROLLER_BUTTON_START, 1u << 4},         {SDL_CONTROLLER_BUTTON_BACK, 1u << 5},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 1u << 6},     {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 1u << 7},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1u << 8},  {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1u << 9},
    {SDL_CONTROLLER_BUTTON_A, 1u << 12},            {SDL_CONTROLLER_BUTTON_B, 1u << 13},
    {SDL_CONTROLLER_BUTTON_X, 1u << 14},            {SDL_CONTROLLER_BUTTON_Y, 1u << 15},
};

// SDL's y axes grow downwards, the pad's upwards.
int16_t Upwards(int16_t value) { return value == INT16_MIN ? INT16_MAX : static_cast<int16_t>(-value); }

int32_t SubtypeOf(SDL_JoystickType type) {
    switch (type) {
        case SDL_JOYSTICK_TYPE_WHEEL: return 2;
        case SDL_JOYSTICK_TYPE_ARCADE_STICK: return 3;
        case SDL_JOYSTICK_TYPE_FLIGHT_STICK: return 4;
        case SDL_JOYSTICK_TYPE_DANCE_PAD: return 5;
        case SDL_JOYSTICK_TYPE_GUITAR: return 6;
        case SDL_JOYSTICK_TYPE_DRUM_KIT: return 8;
        case SDL_JOYSTICK_TYPE_ARCADE_PAD: return 19;
        default: return 1;  // a game controller
    }
}

// A null name becomes an empty one. strncpy leaves no terminator when the name fills the space, so
// the last byte is set by hand; size must be at least 1.
void CopyName(char* out, size_t size, const char* name) {
    if (!name) name = "";
    std::strncpy(out, name, size - 1);
    out[size - 1] = '\0';
}

}  // namespace

// The vendor takes the low half of the first word and the product the high half: vendor 0x1234
// with product 0x5678 starts 34 12 78 56. Two devices of the same model get the same GUID;
// SDLGamepad_InstanceGuid tells them apart.
void SDLGamepad_ProductGuid(uint16_t vendor, uint16_t product, uint8_t out[16]) {
    std::memset(out, 0, 16);
    PutLE32(out, static_cast<uint32_t>(product) << 16 | vendor);
    std::memcpy(out + 10, "PIDVID", 6);
}

// The id is in bytes 0 to 3 and the tag fills bytes 8 to 15 without a terminator. DInputOpen
// builds the same bytes again to find the device. SDL gives a reconnected joystick a new instance
// id, so a GUID from before the unplugging no longer matches.
void SDLGamepad_InstanceGuid(int32_t instanceId, uint8_t out[16]) {
    std::memset(out, 0, 16);
    PutLE32(out, static_cast<uint32_t>(instanceId));
    std::memcpy(out + 8, "SDLJOYID", 8);
}

// Hundredths of a degree, clockwise from up, so each step of 45 degrees adds 4500. A centred hat
// gives 0xFFFFFFFF, because 0 already means up.
uint32_t SDLGamepad_HatToPov(uint8_t hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return 0xFFFFFFFFu;
    }
}

int32_t SDLGamepad_ScaleAxis(int16_t value) {
    // Rounded to nearest, so both ends reach ±1000.
    const int32_t scaled = value * 1000;
    // Division drops the fraction towards zero, so half the divisor is added with the value's own
    // sign. 32767 gives 32783384 / 32768 = 1000, where plain division would give 999; -32768 gives
    // -1000.
    return (scaled + (scaled < 0 ? -16384 : 16384)) / 32768;
}

uint8_t SDLGamepad_TriggerByte(int16_t value) {
    if (value <= 0) return 0;
    // Steps of 128, rounded, so SDL's half-way 16383 gives 128 (0.5 once
    // the back-end divides by 256) and full travel 255.
    const int32_t byte = (value + 64) >> 7;
    // Full travel is (32767 + 64) >> 7 = 256, which would wrap to 0 in a byte without this cap.
    return static_cast<uint8_t>(byte < 255 ? byte : 255);
}

// Looks for a hexadecimal vendor/product pair such as 0x1234/0x5678 anywhere in the text, stepping
// over whatever separates the pairs. A null list contains nothing.
bool SDLGamepad_IdInList(const char* list, uint16_t vendor, uint16_t product) {
    if (!list) return false;
    const char* at = list;
    while (*at) {
        if (at[0] == '0' && (at[1] == 'x' || at[1] == 'X')) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(at, &end, 16);
            if (end && *end == '/') {
                const char* p = end + 1;
                const unsigned long d = std::strtoul(p, &end, 16);
                // When no digits follow the slash, strtoul returns 0 and leaves end at p; without
                // the first test such an entry would match product 0.
                if (end != p && v == vendor && d == product) return true;
            }
            // Goes on behind the number read last, or one character further when nothing was read,
            // so the scan always advances.
            at = end && end > at ? end : at + 1;
            continue;
        }
        ++at;
    }
    return false;
}

SDLGamepadSystem::~SDLGamepadSystem() { Close(); }

bool SDLGamepadSystem::JoystickUp() {
    if (m_joystickUp) return true;
    // The engine decides when pads count (the window's focus); SDL should
    // not drop their values while another window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // The event states belong to the whole process, not to this object; Close enables them again.
    for (Uint32 type : kQuietEvents) SDL_EventState(type, SDL_IGNORE);
    m_joystickUp = true;
    // No list of zero or more joysticks has this count, so the next Refresh fills the slots even
    // if nothing was plugged in since.
    m_seenCount = -1;
    return true;
}

// Handles go first, while the subsystems that own them still run. Device handles given out by
// DInputOpen are invalid afterwards. Since the flags are cleared too, XInputLoad or DInputCreate
// can start everything again.
void SDLGamepadSystem::Close() {
    while (m_devices) DInputClose(m_devices);
    for (int32_t u = 0; u < kUsers; ++u) {
        if (m_users[u]) SDL_GameControllerClose(m_users[u]);
        m_users[u] = nullptr;
        m_userIds[u] = -1;
    }
    for (int32_t k = 0; k < kLegacyJoysticks; ++k) {
        if (m_legacy[k]) SDL_JoystickClose(m_legacy[k]);
        m_legacy[k] = nullptr;
        m_legacyIds[k] = -1;
    }
    // This reference and the joystick one were taken separately, so each is given back only if its
    // own flag says it is held.
    if (m_controllerUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (m_joystickUp) {
        for (Uint32 type : kQuietEvents) SDL_EventState(type, SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    m_controllerUp = m_joystickUp = m_xinputLoaded = m_dinputCreated = false;
    m_seenCount = -1;
}

// Applies SDL's two hint lists on top of SDL's own answer: a device on the ignore list is no
// controller, even if the other list names it.
bool SDLGamepadSystem::IsController(int32_t index) const {
    if (!SDL_IsGameController(index)) return false;
    const uint16_t vendor = SDL_JoystickGetDeviceVendor(index);
    const uint16_t product = SDL_JoystickGetDeviceProduct(index);
    if (SDLGamepad_IdInList(SDL_GetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES), vendor, product)) return false;
    const char* only = SDL_GetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT);
    // An unset or empty list restricts nothing; a filled one admits only the devices it names.
    if (only && *only && !SDLGamepad_IdInList(only, vendor, product)) return false;
    return true;
}

// An instance id stays with a joystick while it is connected, but its device index shifts when
// another one is removed, so the index is looked up afresh. -1 means the joystick is gone.
int32_t SDLGamepadSystem::IndexOfInstance(int32_t instanceId) const {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instanceId) return i;
    }
    return -1;
}

void SDLGamepadSystem::Refresh() {
    if (!m_joystickUp) return;
    SDL_JoystickUpdate();
    // Only a change of the device list re-sorts users and legacy joysticks.
    const int count = SDL_NumJoysticks();
    // The ids are compared as well as the count: one joystick swapped for another leaves the count
    // as it was.
    bool same = count == m_seenCount;
    for (int i = 0; same && i < count && i < kSeenMax; ++i) same = m_seenIds[i] == SDL_JoystickGetDeviceInstanceID(i);
    // Ids past kSeenMax are not recorded, so a change among them would go unnoticed; with that
    // many joysticks the slots are synced on each call.
    if (same && count <= kSeenMax) return;
    m_seenCount = count;
    for (int i = 0; i < count && i < kSeenMax; ++i) m_seenIds[i] = SDL_JoystickGetDeviceInstanceID(i);
    SyncUsers();
    SyncLegacy();
}

void SDLGamepadSystem::SyncUsers() {
    // Users are filled only once XInputLoad has started the controller subsystem.
    if (!m_controllerUp) return;
    for (int32_t u = 0; u < kUsers; ++u) {
        // Lost controllers leave first, so a new one can take their slot in the same pass. The
        // others keep their number: when user 0 is unplugged, user 1 stays user 1 and the next new
        // controller becomes user 0.
        if (m_users[u] && !SDL_GameControllerGetAttached(m_users[u])) {
            SDL_GameControllerClose(m_users[u]);
            m_users[u] = nullptr;
            m_userIds[u] = -1;
        }
    }
    // New controllers take the lowest free user, in SDL's device order; one
    // that finds none waits for the next change.
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!IsController(i)) continue;
        const int32_t id = SDL_JoystickGetDeviceInstanceID(i);
        bool known = false;
        int32_t free = -1;
        for (int32_t u = 0; u < kUsers; ++u) {
            // A controller that already has a user must not be given a second one.
            if (m_userIds[u] == id) known = true;
            if (free < 0 && !m_users[u]) free = u;
        }
        if (known) continue;
        if (free < 0) break;
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        // A controller that fails to open uses up no slot; the next one in the list may take it.
        if (!controller) continue;
        m_users[free] = controller;
        m_userIds[free] = id;
    }
}

// Slot k holds the joystick at device index k, so unlike users these slots move up when one is
// unplugged: ids 5, 7, 9 without 5 become 7, 9 and an empty slot.
void SDLGamepadSystem::SyncLegacy() {
    const int count = SDL_NumJoysticks();
    for (int32_t k = 0; k < kLegacyJoysticks; ++k) {
        const int32_t id = k < count ? SDL_JoystickGetDeviceInstanceID(k) : -1;
        // The slot is kept when it is rightly empty, or when it holds the same joystick and that
        // is still attached. Anything else is closed and opened anew.
        if (id == m_legacyIds[k] && (id < 0 || (m_legacy[k] && SDL_JoystickGetAttached(m_legacy[k])))) continue;
        if (m_legacy[k]) SDL_JoystickClose(m_legacy[k]);
        m_legacy[k] = id >= 0 ? SDL_JoystickOpen(k) : nullptr;
        // After a failed open the id stays -1, which differs from the joystick's real id, so the
        // next sync tries again.
        m_legacyIds[k] = m_legacy[k] ? id : -1;
    }
}

int32_t SDLGamepadSystem::UserInstance(int32_t user) const {
    // -1 stands for an empty slot as well as for a user out of range.
    return user >= 0 && user < kUsers ? m_userIds[user] : -1;
}

// Standard pads.

bool SDLGamepadSystem::XInputLoad() {
    if (m_xinputLoaded) return true;
    if (!JoystickUp()) return false;
    // On failure the joystick subsystem stays up, and a later call retries only this step.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // Set before the Refresh below, since SyncUsers does nothing without it.
    m_controllerUp = true;
    m_xinputLoaded = true;
    m_seenCount = -1;  // the controllers present now take their users
    Refresh();
    return true;
}

bool SDLGamepadSystem::XInputGetState(int32_t user, XInputPadState* state) {
    if (!m_xinputLoaded || user < 0 || user >= kUsers || !state) return false;
    // Must come before the slot is read: it may close the controller there or put a new one in.
    Refresh();
    SDL_GameController* pad = m_users[user];
    if (!pad || !SDL_GameControllerGetAttached(pad)) return false;
    // The state is written only from here on, so a false return leaves the caller's copy
    // untouched. A with the pad's up button gives 0x1000 | 0x0001 = 0x1001.
    uint16_t word = 0;
    for (const ButtonBit& b : kButtonBits) {
        if (SDL_GameControllerGetButton(pad, b.button)) word |= b.bit;
    }
    state->buttons = word;
    state->leftTrigger = SDLGamepad_TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state->rightTrigger = SDLGamepad_TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state->thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    // Only the y axes are turned round. Negating SDL's lowest value, -32768, would not fit in 16
    // bits, so Upwards gives 32767 for it.
    state->thumbLY = Upwards(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state->thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    state->thumbRY = Upwards(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

bool SDLGamepadSystem::XInputGetSubtype(int32_t user, int32_t* subtype) {
    if (!m_xinputLoaded || user < 0 || user >= kUsers || !subtype) return false;
    Refresh();
    SDL_GameController* pad = m_users[user];
    if (!pad || !SDL_GameControllerGetAttached(pad)) return false;
    *subtype = SubtypeOf(SDL_JoystickGetType(SDL_GameControllerGetJoystick(pad)));
    return true;
}

void SDLGamepadSystem::XInputSetState(int32_t user, uint16_t leftMotor, uint16_t rightMotor) {
    // There is no Refresh here, so the motors go to the controller the last sync put in this slot.
    if (!m_xinputLoaded || user < 0 || user >= kUsers || !m_users[user]) return;
    // A pad without motors says so; that is no error for the game.
    SDL_GameControllerRumble(m_users[user], leftMotor, rightMotor, kSDLRumbleMilliseconds);
}

// Other game controllers.

bool SDLGamepadSystem::DInputCreate() {
    if (!JoystickUp()) return false;
    // DInputEnumerate and DInputOpen refuse to work until this is set.
    m_dinputCreated = true;
    return true;
}

void SDLGamepadSystem::DInputRelease() {
    while (m_devices) DInputClose(m_devices);
    // The joystick subsystem is left running, because the standard pads and legacy joysticks use
    // it too; Close gives it back.
    m_dinputCreated = false;
}

// Reports each joystick SDL lists, game controllers included; DInputIsXInputDevice can then tell
// those apart by product GUID. True with no callback made means that nothing is connected.
bool SDLGamepadSystem::DInputEnumerate(EnumCallback found, void* context) {
    if (!m_dinputCreated || !found) return false;
    Refresh();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        DInputDeviceInstance device;
        SDLGamepad_InstanceGuid(SDL_JoystickGetDeviceInstanceID(i), device.instanceGuid);
        SDLGamepad_ProductGuid(SDL_JoystickGetDeviceVendor(i), SDL_JoystickGetDeviceProduct(i), device.productGuid);
        // SDL knows one name per device.
        CopyName(device.instanceName, sizeof device.instanceName, SDL_JoystickNameForIndex(i));
        CopyName(device.productName, sizeof device.productName, SDL_JoystickNameForIndex(i));
        found(device, context);
    }
    return true;
}

// A product GUID names a model, not a single device, so one connected controller of that model is
// enough for true. A model that is not connected gives false.
bool SDLGamepadSystem::DInputIsXInputDevice(const uint8_t productGuid[16]) {
    if (!productGuid || !JoystickUp()) return false;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        uint8_t guid[16];
        SDLGamepad_ProductGuid(SDL_JoystickGetDeviceVendor(i), SDL_JoystickGetDeviceProduct(i), guid);
        if (std::memcmp(guid, productGuid, 16) == 0 && IsController(i)) return true;
    }
    return false;
}

// Returns null when the joystick was unplugged since it was listed. Opening the same one twice
// makes two records; SDL counts the opens, so each record needs its own DInputClose.
void* SDLGamepadSystem::DInputOpen(const uint8_t instanceGuid[16]) {
    if (!m_dinputCreated || !instanceGuid) return nullptr;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        uint8_t guid[16];
        SDLGamepad_InstanceGuid(SDL_JoystickGetDeviceInstanceID(i), guid);
        if (std::memcmp(guid, instanceGuid, 16) != 0) continue;
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (!joystick) return nullptr;
        Device* device = new Device;
        device->joystick = joystick;
        // DInputPoll uses these counts as offsets into its fixed state block, so the caps keep its
        // writes inside their areas.
        device->buttons = Capped(SDL_JoystickNumButtons(joystick), kMaxButtons);
        device->axes = Capped(SDL_JoystickNumAxes(joystick), kMaxAxes);
        device->hats = Capped(SDL_JoystickNumHats(joystick), kMaxHats);
        device->next = m_devices;
        m_devices = device;
        return device;
    }
    return nullptr;
}

// The handle is only compared with the open devices, never followed before it is found, so an
// unknown one gives -1. Otherwise the result is the number of entries written, cut off at max: six
// axes, one hat and ten buttons with max 8 give the axes, the hat and one button.
int32_t SDLGamepadSystem::DInputObjects(void* handle, DInputObjectInstance* out, int32_t max) {
    const Device* device = nullptr;
    for (Device* d = m_devices; d; d = d->next) {
        if (d == handle) device = d;
    }
    if (!device || !out || max < 0) return -1;
    int32_t n = 0;
    // Axes X, Y, Z, Rx, Ry, Rz, then two sliders; then hats; then buttons.
    for (int32_t a = 0; a < device->axes && n < max; ++a, ++n) {
        out[n].kind = kDInputObjectAxis;
        // Axes 0 to 5 are their own type number; 6 and 7 are both sliders.
        out[n].axisType = a < 6 ? a : kDInputAxisSlider;
    }
    for (int32_t h = 0; h < device->hats && n < max; ++h, ++n) {
        out[n].kind = kDInputObjectHat;
        out[n].axisType = -1;
    }
    for (int32_t b = 0; b < device->buttons && n < max; ++b, ++n) {
        out[n].kind = kDInputObjectButton;
        out[n].axisType = -1;
    }
    return n;
}

int32_t SDLGamepadSystem::DInputPoll(void* handle, uint8_t state[kDInputStateBytes]) {
    Device* device = nullptr;
    for (Device* d = m_devices; d; d = d->next) {
        if (d == handle) device = d;
    }
    if (!device || !state) return kSDLDeviceGone;
    // This may close user and legacy handles, but it leaves the m_devices list alone, so device
    // stays valid.
    Refresh();
    SDL_Joystick* joystick = device->joystick;
    // An unplugged joystick keeps its record, and each poll reports it gone until DInputClose is
    // called.
    if (!SDL_JoystickGetAttached(joystick)) return kSDLDeviceGone;
    std::memset(state, 0, kDInputStateBytes);
    // Axes 0..5 at offsets 0..20 and the sliders at 24 and 28: axis a at 4a.
    for (int32_t a = 0; a < device->axes; ++a) {
        // Negative values are stored in two's complement: -1000 becomes 0xFFFFFC18, the bytes 18
        // FC FF FF. Axes the joystick lacks keep the 0 of the memset, which is the centre.
        PutLE32(state + 4 * a, static_cast<uint32_t>(SDLGamepad_ScaleAxis(SDL_JoystickGetAxis(joystick, a))));
    }
    // Runs over all hat places, not just those the joystick has: a missing hat left at 0 would
    // read as held up.
    for (int32_t h = 0; h < kMaxHats; ++h) {
        const uint32_t pov = h < device->hats ? SDLGamepad_HatToPov(SDL_JoystickGetHat(joystick, h)) : 0xFFFFFFFFu;
        PutLE32(state + 32 + 4 * h, pov);
    }
    for (int32_t b = 0; b < device->buttons; ++b) {
        // Each button has a byte of its own behind the hats, with only the top bit set while it is
        // pressed.
        state[48 + b] = SDL_JoystickGetButton(joystick, b) ? 0x80 : 0;
    }
    return kDInputOk;
}

void SDLGamepadSystem::DInputClose(void* handle) {
    // link points at the pointer that leads to the current record, so the first record is unhooked
    // like any other. A null or unknown handle reaches the end of the list and changes nothing.
    for (Device** link = &m_devices; *link; link = &(*link)->next) {
        if (*link != handle) continue;
        Device* device = *link;
        *link = device->next;
        SDL_JoystickClose(device->joystick);
        delete device;
        return;
    }
}

// Legacy joysticks.

bool SDLGamepadSystem::JoyGetPos(int32_t index, JoystickPosition* position) {
    // JoystickUp starts SDL on the first call, so the legacy joysticks need no separate load step.
    if (index < 0 || index >= kLegacyJoysticks || !position || !JoystickUp()) return false;
    Refresh();
    SDL_Joystick* joystick = m_legacy[index];
    if (!joystick || !SDL_JoystickGetAttached(joystick)) return false;
    *position = JoystickPosition{};
    uint32_t* axes[kLegacyAxes] = {&position->x, &position->y, &position->z,
                                   &position->r, &position->u, &position->v};
    const int32_t axisCount = Capped(SDL_JoystickNumAxes(joystick), kLegacyAxes);
    // Shifts SDL's signed range to an unsigned one: -32768 becomes 0, the centre 32768 and 32767
    // becomes 65535.
    for (int32_t a = 0; a < axisCount; ++a) *axes[a] = static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, a) + 32768);
    const int32_t buttonCount = Capped(SDL_JoystickNumButtons(joystick), kLegacyButtons);
    for (int32_t b = 0; b < buttonCount; ++b) {
        // Button b sets bit b, so the first and third held together give 0x5.
        if (SDL_JoystickGetButton(joystick, b)) position->buttons |= 1u << b;
    }
    if (SDL_JoystickNumHats(joystick) > 0) {
        const uint32_t pov = SDLGamepad_HatToPov(SDL_JoystickGetHat(joystick, 0));
        // Only the first hat is reported, and its centred value is narrowed to 16 bits here;
        // directions pass unchanged.
        position->pov = pov == 0xFFFFFFFFu ? 0xFFFFu : pov;
    }
    return true;
}

bool SDLGamepadSystem::JoyGetCaps(int32_t index, JoystickCaps* caps) {
    if (index < 0 || index >= kLegacyJoysticks || !caps || !JoystickUp()) return false;
    Refresh();
    SDL_Joystick* joystick = m_legacy[index];
    if (!joystick || !SDL_JoystickGetAttached(joystick)) return false;
    *caps = JoystickCaps{};
    CopyName(caps->name, sizeof caps->name, SDL_JoystickName(joystick));
    caps->axes = Capped(SDL_JoystickNumAxes(joystick), kLegacyAxes);
    caps->buttons = Capped(SDL_JoystickNumButtons(joystick), kLegacyButtons);
    // The flags follow from the counts: four axes and a hat give 0x11, two axes without a hat give
    // 0.
    if (caps->axes > 2) caps->flags |= 0x1;
    if (SDL_JoystickNumHats(joystick) > 0) caps->flags |= 0x10;
    return true;
}
