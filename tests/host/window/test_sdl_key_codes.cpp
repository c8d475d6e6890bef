// The scancode table of the SDL window: each key's virtual-key code, the
// side of the shared modifiers, the way back for synthesised keys, and the
// held test behind keyboard_check_direct.
#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/gl/SDLKeyCodes.h"

namespace test_sdl_key_codes {

// Checks three lookups against one another: scancode to virtual-key code with a side flag,
// virtual-key code back to scancode, and whether a key is held in a keyboard state array. Tables
// of cases feed the two parameterised tests, one for codes and sides, one for held keys. The plain
// tests walk the codes 1 to 255 there and back, pin the scancodes picked where several keys share
// a code, and pass arrays shorter than SDL's full table. The arrays are filled by hand, so no
// window or real keyboard takes part.
struct KeyCase {
    int32_t scancode;  // not SDL_Scancode: the cases hold values that are none
    int32_t key;
    bool right;
};

class SDLKeyCodeTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SDLKeyCodeTable, GivesTheKeysCodeAndSide) {
    const KeyCase& c = GetParam();
    // Starts as the opposite of the expected side, so a lookup that leaves the flag unwritten
    // fails. This covers the rows with code 0 too: for scancode -1 the flag goes in as true and
    // must come out false.
    bool right = !c.right;
    EXPECT_EQ(c.key, SDLKey_FromScancode(c.scancode, &right)) << c.scancode;
    EXPECT_EQ(c.right, right) << c.scancode;
}

// Several scancodes may share one code: Return and the keypad's Enter both give 13, and the two
// Ctrl keys both give 17, told apart by the flag. The two GUI keys have codes of their own, 91 and
// 92, so the right one is not flagged. SDL_NUM_SCANCODES is one past the last valid index and
// tests the upper bound, as -1 tests the lower.
INSTANTIATE_TEST_SUITE_P(
    Keys, SDLKeyCodeTable,
    ::testing::Values(
        KeyCase{SDL_SCANCODE_A, 65, false}, KeyCase{SDL_SCANCODE_M, 77, false}, KeyCase{SDL_SCANCODE_Z, 90, false},
        KeyCase{SDL_SCANCODE_0, 48, false}, KeyCase{SDL_SCANCODE_1, 49, false}, KeyCase{SDL_SCANCODE_9, 57, false},
        KeyCase{SDL_SCANCODE_F1, 112, false}, KeyCase{SDL_SCANCODE_F12, 123, false},
        KeyCase{SDL_SCANCODE_F13, 124, false}, KeyCase{SDL_SCANCODE_F24, 135, false},
        KeyCase{SDL_SCANCODE_KP_0, 96, false}, KeyCase{SDL_SCANCODE_KP_1, 97, false},
        KeyCase{SDL_SCANCODE_KP_9, 105, false}, KeyCase{SDL_SCANCODE_KP_MULTIPLY, 106, false},
        KeyCase{SDL_SCANCODE_KP_PLUS, 107, false}, KeyCase{SDL_SCANCODE_KP_MINUS, 109, false},
        KeyCase{SDL_SCANCODE_KP_PERIOD, 110, false}, KeyCase{SDL_SCANCODE_KP_DIVIDE, 111, false},
        KeyCase{SDL_SCANCODE_KP_ENTER, 13, false}, KeyCase{SDL_SCANCODE_LEFT, 37, false},
        KeyCase{SDL_SCANCODE_UP, 38, false}, KeyCase{SDL_SCANCODE_RIGHT, 39, false},
        KeyCase{SDL_SCANCODE_DOWN, 40, false}, KeyCase{SDL_SCANCODE_LSHIFT, 16, false},
        KeyCase{SDL_SCANCODE_RSHIFT, 16, true}, KeyCase{SDL_SCANCODE_LCTRL, 17, false},
        KeyCase{SDL_SCANCODE_RCTRL, 17, true}, KeyCase{SDL_SCANCODE_LALT, 18, false},
        KeyCase{SDL_SCANCODE_RALT, 18, true}, KeyCase{SDL_SCANCODE_ESCAPE, 27, false},
        KeyCase{SDL_SCANCODE_RETURN, 13, false}, KeyCase{SDL_SCANCODE_TAB, 9, false},
        KeyCase{SDL_SCANCODE_BACKSPACE, 8, false}, KeyCase{SDL_SCANCODE_SPACE, 32, false},
        KeyCase{SDL_SCANCODE_INSERT, 45, false}, KeyCase{SDL_SCANCODE_DELETE, 46, false},
        KeyCase{SDL_SCANCODE_HOME, 36, false}, KeyCase{SDL_SCANCODE_END, 35, false},
        KeyCase{SDL_SCANCODE_PAGEUP, 33, false}, KeyCase{SDL_SCANCODE_PAGEDOWN, 34, false},
        KeyCase{SDL_SCANCODE_SEMICOLON, 186, false}, KeyCase{SDL_SCANCODE_EQUALS, 187, false},
        KeyCase{SDL_SCANCODE_COMMA, 188, false}, KeyCase{SDL_SCANCODE_MINUS, 189, false},
        KeyCase{SDL_SCANCODE_PERIOD, 190, false}, KeyCase{SDL_SCANCODE_SLASH, 191, false},
        KeyCase{SDL_SCANCODE_GRAVE, 192, false}, KeyCase{SDL_SCANCODE_LEFTBRACKET, 219, false},
        KeyCase{SDL_SCANCODE_BACKSLASH, 220, false}, KeyCase{SDL_SCANCODE_RIGHTBRACKET, 221, false},
        KeyCase{SDL_SCANCODE_APOSTROPHE, 222, false}, KeyCase{SDL_SCANCODE_PAUSE, 19, false},
        KeyCase{SDL_SCANCODE_CAPSLOCK, 20, false}, KeyCase{SDL_SCANCODE_NUMLOCKCLEAR, 144, false},
        KeyCase{SDL_SCANCODE_SCROLLLOCK, 145, false}, KeyCase{SDL_SCANCODE_PRINTSCREEN, 44, false},
        KeyCase{SDL_SCANCODE_LGUI, 91, false}, KeyCase{SDL_SCANCODE_RGUI, 92, false},
        KeyCase{SDL_SCANCODE_APPLICATION, 93, false},
        // Keys the engine has no code for, and values that are no scancode.
        KeyCase{SDL_SCANCODE_POWER, 0, false}, KeyCase{SDL_SCANCODE_UNKNOWN, 0, false},
        KeyCase{-1, 0, false}, KeyCase{SDL_NUM_SCANCODES, 0, false}));

TEST(SDLKeyCodes, EveryCodeWithAKeyComesBackFromItsScancode) {
    int32_t withKey = 0;
    for (int32_t key = 1; key <= 255; ++key) {
        const int32_t scancode = SDLKey_ToScancode(key);
        // 0 is SDL_SCANCODE_UNKNOWN and stands for a code without a key; such codes are passed
        // over here and held to a minimum by the count below.
        if (scancode == 0) continue;
        ++withKey;
        bool right = false;
        const int32_t back = SDLKey_FromScancode(scancode, &right);
        // The sides of the shared modifiers come back as the shared code.
        if (key >= 160 && key <= 165) {
            // Codes 160 to 165 run in left and right pairs. For 163 the offset is 3: 16 + 3 / 2
            // gives 17, the shared Ctrl code, and the odd offset means the right side.
            EXPECT_EQ(16 + (key - 160) / 2, back) << key;
            EXPECT_EQ((key - 160) % 2 == 1, right) << key;
        } else {
            // The shared codes 16 to 18 take this branch as well: they map to the left key, which
            // comes back as the same code with the flag false.
            EXPECT_EQ(key, back) << key;
            EXPECT_FALSE(right) << key;
        }
    }
    // Letters, digits, 24 function keys and the numpad at the least.
    EXPECT_GT(withKey, 26 + 10 + 24 + 16);
}

TEST(SDLKeyCodes, SharedModifiersSynthesiseTheLeftKeyAndSidesTheirOwn) {
    EXPECT_EQ(SDL_SCANCODE_LSHIFT, SDLKey_ToScancode(16));
    EXPECT_EQ(SDL_SCANCODE_LCTRL, SDLKey_ToScancode(17));
    EXPECT_EQ(SDL_SCANCODE_LALT, SDLKey_ToScancode(18));
    EXPECT_EQ(SDL_SCANCODE_RSHIFT, SDLKey_ToScancode(161));
    EXPECT_EQ(SDL_SCANCODE_RCTRL, SDLKey_ToScancode(163));
    EXPECT_EQ(SDL_SCANCODE_RALT, SDLKey_ToScancode(165));
    EXPECT_EQ(SDL_SCANCODE_RETURN, SDLKey_ToScancode(13));  // not the keypad's Enter
    // The values just outside 1 to 255, one far above, and 7, which lies inside the range but has
    // no key, all give 0 and not a wrong scancode.
    for (int32_t key : {0, -1, 7, 256, 1000}) EXPECT_EQ(0, SDLKey_ToScancode(key)) << key;
}

struct HeldCase {
    std::vector<SDL_Scancode> held;
    int32_t key;
    bool down;
};

class SDLKeyHeld : public ::testing::TestWithParam<HeldCase> {};

TEST_P(SDLKeyHeld, ReadsTheKeyboardState) {
    const HeldCase& c = GetParam();
    // Laid out as SDL's keyboard state is: one byte per scancode, nonzero while the key is down.
    // Zeroed first, so just the keys listed in the case are held.
    uint8_t state[SDL_NUM_SCANCODES] = {};
    for (SDL_Scancode s : c.held) state[s] = 1;
    EXPECT_EQ(c.down, SDLKey_IsDown(state, SDL_NUM_SCANCODES, c.key)) << c.key;
}

// A shared code is down when either side is held: right Shift answers for 16 and 161 but not for
// 160. Keypad Enter answers for 13 although 13 maps back to Return, so one reverse lookup is not
// enough to decide. 321 is 256 + 65, so a code cut to one byte would wrongly read as the held A.
INSTANTIATE_TEST_SUITE_P(
    States, SDLKeyHeld,
    ::testing::Values(HeldCase{{SDL_SCANCODE_A}, 65, true}, HeldCase{{SDL_SCANCODE_A}, 66, false},
                      HeldCase{{SDL_SCANCODE_LSHIFT}, 16, true}, HeldCase{{SDL_SCANCODE_RSHIFT}, 16, true},
                      HeldCase{{SDL_SCANCODE_RSHIFT}, 160, false}, HeldCase{{SDL_SCANCODE_RSHIFT}, 161, true},
                      HeldCase{{SDL_SCANCODE_LCTRL}, 162, true}, HeldCase{{SDL_SCANCODE_LCTRL}, 163, false},
                      HeldCase{{SDL_SCANCODE_RALT}, 18, true}, HeldCase{{SDL_SCANCODE_RALT}, 165, true},
                      HeldCase{{SDL_SCANCODE_KP_ENTER}, 13, true}, HeldCase{{}, 13, false},
                      HeldCase{{SDL_SCANCODE_A}, 0, false}, HeldCase{{SDL_SCANCODE_A}, 321, false}));

TEST(SDLKeyCodes, AShortKeyboardStateIsNotReadPastItsEnd) {
    // Ends right after A's byte, so A is the last index that may be read. Left and right Shift
    // have higher scancodes, and asking for 16 must give false without touching them; a null state
    // of length 0 must do the same for A.
    uint8_t state[SDL_SCANCODE_A + 1] = {};
    state[SDL_SCANCODE_A] = 1;
    EXPECT_TRUE(SDLKey_IsDown(state, SDL_SCANCODE_A + 1, 65));
    EXPECT_FALSE(SDLKey_IsDown(state, SDL_SCANCODE_A + 1, 16));  // Shift lies beyond
    EXPECT_FALSE(SDLKey_IsDown(nullptr, 0, 65));
}

}  // namespace test_sdl_key_codes
