// The virtual-key codes of SDL's scancodes and back.
#include "host/gl/SDLKeyCodes.h"

#include <SDL_scancode.h>

#include <array>

namespace {

// One table of scancode and key-code pairs drives every lookup here. From it a pair of
// direct-index arrays is built at compile time, so a translation either way is a bounds check and
// one array read. The codes that name the left or right Shift, Control and Alt stand outside the
// table and are handled by switches before it is consulted. The key-state query walks the pairs
// themselves, since one code can belong to several keys. Zero means no match in both directions,
// and nothing here changes after start-up.
struct KeyPair {
    SDL_Scancode scancode;
    // Must stay non-zero: 0 is what an unlisted scancode reads as.
    uint8_t key;
};

// Where two keys give one code (Enter and keypad Enter, the two mute keys),
// the first listed is the one a code is synthesised with.
constexpr KeyPair kPairs[] = {
    {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},
    {SDL_SCANCODE_CLEAR, 12},
    {SDL_SCANCODE_RETURN, 13},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_LSHIFT, 16},
    {SDL_SCANCODE_RSHIFT, 16},
    {SDL_SCANCODE_LCTRL, 17},
    {SDL_SCANCODE_RCTRL, 17},
    {SDL_SCANCODE_LALT, 18},
    {SDL_SCANCODE_RALT, 18},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_SPACE, 32},
    {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35},
    {SDL_SCANCODE_HOME, 36},
    {SDL_SCANCODE_LEFT, 37},
    {SDL_SCANCODE_UP, 38},
    {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_SELECT, 41},
    {SDL_SCANCODE_EXECUTE, 43},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_1, 49},
    {SDL_SCANCODE_2, 50},
    {SDL_SCANCODE_3, 51},
    {SDL_SCANCODE_4, 52},
    {SDL_SCANCODE_5, 53},
    {SDL_SCANCODE_6, 54},
    {SDL_SCANCODE_7, 55},
    {SDL_SCANCODE_8, 56},
    {SDL_SCANCODE_9, 57},
    {SDL_SCANCODE_A, 65},
    {SDL_SCANCODE_B, 66},
    {SDL_SCANCODE_C, 67},
    {SDL_SCANCODE_D, 68},
    {SDL_SCANCODE_E, 69},
    {SDL_SCANCODE_F, 70},
    {SDL_SCANCODE_G, 71},
    {SDL_SCANCODE_H, 72},
    {SDL_SCANCODE_I, 73},
    {SDL_SCANCODE_J, 74},
    {SDL_SCANCODE_K, 75},
    {SDL_SCANCODE_L, 76},
    {SDL_SCANCODE_M, 77},
    {SDL_SCANCODE_N, 78},
    {SDL_SCANCODE_O, 79},
    {SDL_SCANCODE_P, 80},
    {SDL_SCANCODE_Q, 81},
    {SDL_SCANCODE_R, 82},
    {SDL_SCANCODE_S, 83},
    {SDL_SCANCODE_T, 84},
    {SDL_SCANCODE_U, 85},
    {SDL_SCANCODE_V, 86},
    {SDL_SCANCODE_W, 87},
    {SDL_SCANCODE_X, 88},
    {SDL_SCANCODE_Y, 89},
    {SDL_SCANCODE_Z, 90},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    {SDL_SCANCODE_MENU, 93},
    {SDL_SCANCODE_SLEEP, 95},
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},
    {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},
    {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_COMMA, 108},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_F1, 112},
    {SDL_SCANCODE_F2, 113},
    {SDL_SCANCODE_F3, 114},
    {SDL_SCANCODE_F4, 115},
    {SDL_SCANCODE_F5, 116},
    {SDL_SCANCODE_F6, 117},
    {SDL_SCANCODE_F7, 118},
    {SDL_SCANCODE_F8, 119},
    {SDL_SCANCODE_F9, 120},
    {SDL_SCANCODE_F10, 121},
    {SDL_SCANCODE_F11, 122},
    {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_F13, 124},
    {SDL_SCANCODE_F14, 125},
    {SDL_SCANCODE_F15, 126},
    {SDL_SCANCODE_F16, 127},
    {SDL_SCANCODE_F17, 128},
    {SDL_SCANCODE_F18, 129},
    {SDL_SCANCODE_F19, 130},
    {SDL_SCANCODE_F20, 131},
    {SDL_SCANCODE_F21, 132},
    {SDL_SCANCODE_F22, 133},
    {SDL_SCANCODE_F23, 134},
    {SDL_SCANCODE_F24, 135},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    {SDL_SCANCODE_AC_BACK, 166},
    {SDL_SCANCODE_AC_FORWARD, 167},
    {SDL_SCANCODE_AC_REFRESH, 168},
    {SDL_SCANCODE_AC_STOP, 169},
    {SDL_SCANCODE_AC_SEARCH, 170},
    {SDL_SCANCODE_AC_BOOKMARKS, 171},
    {SDL_SCANCODE_AC_HOME, 172},
    {SDL_SCANCODE_AUDIOMUTE, 173},
    {SDL_SCANCODE_MUTE, 173},
    {SDL_SCANCODE_VOLUMEDOWN, 174},
    {SDL_SCANCODE_VOLUMEUP, 175},
    {SDL_SCANCODE_AUDIONEXT, 176},
    {SDL_SCANCODE_AUDIOPREV, 177},
    {SDL_SCANCODE_AUDIOSTOP, 178},
    {SDL_SCANCODE_AUDIOPLAY, 179},
    {SDL_SCANCODE_MAIL, 180},
    {SDL_SCANCODE_MEDIASELECT, 181},
    {SDL_SCANCODE_APP1, 182},
    {SDL_SCANCODE_APP2, 183},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// The side-specific codes of the three shared modifiers.
constexpr int32_t kLeftShift = 160, kRightShift = 161;
constexpr int32_t kLeftControl = 162, kRightControl = 163;
constexpr int32_t kLeftAlt = 164, kRightAlt = 165;

// Both arrays start zeroed, so whatever kPairs doesn't mention reads as 0, which is also
// SDL_SCANCODE_UNKNOWN.
struct Tables {
    std::array<uint8_t, SDL_NUM_SCANCODES> keyOf{};   // by scancode
    // Sixteen bits wide because some listed scancodes lie above 255, such as
    // SDL_SCANCODE_AUDIONEXT at 258.
    std::array<uint16_t, 256> scancodeOf{};           // by code: the first key listed
    constexpr Tables() {
        for (const KeyPair& pair : kPairs) {
            keyOf[pair.scancode] = pair.key;
            // Zero marks a slot still free, so later pairs with the same code leave it alone: 13
            // takes RETURN, and KP_ENTER after it changes nothing. Reordering kPairs therefore
            // changes what SDLKey_ToScancode returns.
            if (scancodeOf[pair.key] == 0) scancodeOf[pair.key] = static_cast<uint16_t>(pair.scancode);
        }
    }
};

// Being constexpr, an entry that indexed outside either array would stop the build rather than
// corrupt memory.
constexpr Tables kTables;

// A scancode at or past the end of the caller's array counts as not held. The length test has to
// come first, as it guards the read. There is no test for a negative scancode; the callers pass
// only listed constants.
bool Held(const uint8_t* state, int32_t numKeys, SDL_Scancode scancode) {
    return static_cast<int32_t>(scancode) < numKeys && state[scancode] != 0;
}

}  // namespace

// Modifiers come back as the shared code, with the side told only through `right`: RCTRL gives 17
// and true, LCTRL 17 and false. Codes 160 to 165 are never returned.
int32_t SDLKey_FromScancode(int32_t scancode, bool* right) {
    // Written before the range check, so a caller's flag is set even when the result is 0.
    if (right) *right = scancode == SDL_SCANCODE_RSHIFT || scancode == SDL_SCANCODE_RCTRL || scancode == SDL_SCANCODE_RALT;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return kTables.keyOf[static_cast<size_t>(scancode)];
}

// A shared modifier code yields its left key, the first listed: 17 gives LCTRL, while 163 gives
// RCTRL. Going from a right-hand key to its code and back thus loses the side unless the caller
// picks the side-specific code.
int32_t SDLKey_ToScancode(int32_t key) {
    // These six codes have no entry in kPairs, so without the switch they would come out as 0.
    switch (key) {
        case kLeftShift: return SDL_SCANCODE_LSHIFT;
        case kRightShift: return SDL_SCANCODE_RSHIFT;
        case kLeftControl: return SDL_SCANCODE_LCTRL;
        case kRightControl: return SDL_SCANCODE_RCTRL;
        case kLeftAlt: return SDL_SCANCODE_LALT;
        case kRightAlt: return SDL_SCANCODE_RALT;
        default: break;
    }
    if (key <= 0 || key > 255) return 0;
    return kTables.scancodeOf[static_cast<size_t>(key)];
}

// `state` is indexed by scancode and holds `numKeys` entries, as SDL_GetKeyboardState gives it. A
// null array or a code outside 1 to 255 reads as up.
bool SDLKey_IsDown(const uint8_t* state, int32_t numKeys, int32_t key) {
    if (!state || key <= 0 || key > 255) return false;
    switch (key) {
        case kLeftShift: return Held(state, numKeys, SDL_SCANCODE_LSHIFT);
        case kRightShift: return Held(state, numKeys, SDL_SCANCODE_RSHIFT);
        case kLeftControl: return Held(state, numKeys, SDL_SCANCODE_LCTRL);
        case kRightControl: return Held(state, numKeys, SDL_SCANCODE_RCTRL);
        case kLeftAlt: return Held(state, numKeys, SDL_SCANCODE_LALT);
        case kRightAlt: return Held(state, numKeys, SDL_SCANCODE_RALT);
        default: break;
    }
    // The shared modifier codes list both sides, so they need no case of their own.
    for (const KeyPair& pair : kPairs)
        if (pair.key == key && Held(state, numKeys, pair.scancode)) return true;
    // Reached when no listed key with this code is held, or when the code isn't listed at all. The
    // scan can't be replaced by scancodeOf, which keeps one key per code: with only keypad Enter
    // down, 13 would then read as up.
    return false;
}
