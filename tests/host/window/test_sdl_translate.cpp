// What the SDL window's events become as the engine's window messages, event
// by event (no display needed: input events do not need the window).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/runner/MainWindow.h"
#include "host/gl/SDLRunnerWindow.h"

namespace test_sdl_translate {

using K = WindowMessageKind;

SDL_Event Key(bool down, SDL_Scancode scancode, uint16_t mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

class SDLTranslateTest : public ::testing::Test {
protected:
    std::vector<WindowMessage> Translate(const SDL_Event& e) {
        WindowMessage out[kSDLMaxMessagesPerEvent];
        quit = true;
        const int32_t n = window.Translate(e, out, &quit);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, kSDLMaxMessagesPerEvent);
        return std::vector<WindowMessage>(out, out + n);
    }
    static std::vector<K> Kinds(const std::vector<WindowMessage>& messages) {
        std::vector<K> kinds;
        for (const WindowMessage& m : messages) kinds.push_back(m.kind);
        return kinds;
    }
    SDLRunnerWindow window;
    bool quit = false;
};

TEST_F(SDLTranslateTest, KeysCarryTheirCodeRepeatAndSide) {
    auto m = Translate(Key(true, SDL_SCANCODE_A));
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(K::kKeyDown, m[0].kind);
    EXPECT_EQ(65, m[0].key);
    EXPECT_FALSE(m[0].repeat);
    EXPECT_FALSE(m[0].system);
    EXPECT_FALSE(quit);

    m = Translate(Key(true, SDL_SCANCODE_A, KMOD_NONE, true));
    ASSERT_EQ(1u, m.size());
    EXPECT_TRUE(m[0].repeat);

    m = Translate(Key(false, SDL_SCANCODE_RSHIFT, KMOD_NONE));
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(K::kKeyUp, m[0].kind);
    EXPECT_EQ(16, m[0].key);
    EXPECT_TRUE(m[0].right);

    m = Translate(Key(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(17, m[0].key);
    EXPECT_FALSE(m[0].right);
}

TEST_F(SDLTranslateTest, AltHeldMakesSystemKeys) {
    auto m = Translate(Key(true, SDL_SCANCODE_F4, KMOD_LALT));
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(K::kKeyDown, m[0].kind);
    EXPECT_EQ(115, m[0].key);
    EXPECT_TRUE(m[0].system);
    m = Translate(Key(true, SDL_SCANCODE_RALT, KMOD_RALT));
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(18, m[0].key);
    EXPECT_TRUE(m[0].right);
    EXPECT_TRUE(m[0].system);
}

TEST_F(SDLTranslateTest, ControlWithAltMakesOrdinaryKeys) {
    const auto m = Translate(Key(true, SDL_SCANCODE_F4, KMOD_LALT | KMOD_LCTRL));
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(115, m[0].key);
    EXPECT_FALSE(m[0].system);
}

TEST_F(SDLTranslateTest, TheTextOfASystemKeyIsNotTyped) {
    EXPECT_EQ(std::vector<K>{K::kKeyDown}, Kinds(Translate(Key(true, SDL_SCANCODE_A, KMOD_LALT))));
    EXPECT_TRUE(Translate(Text("a")).empty());
    // Releasing Alt does not type it either; the next ordinary key does.
    Translate(Key(false, SDL_SCANCODE_LALT));
    EXPECT_TRUE(Translate(Text("a")).empty());
    Translate(Key(true, SDL_SCANCODE_B));
    EXPECT_EQ(std::vector<K>{K::kChar}, Kinds(Translate(Text("b"))));
    // A key with no code counts as well.
    Translate(Key(true, SDL_SCANCODE_B, KMOD_RALT));
    Translate(Key(true, SDL_SCANCODE_INTERNATIONAL1));
    EXPECT_EQ(std::vector<K>{K::kChar}, Kinds(Translate(Text("c"))));
}

// The control characters text events never carry come from the key-downs.
struct TypedCase {
    SDL_Scancode scancode;
    uint16_t mod;
    bool repeat;
    std::vector<K> kinds;
    uint32_t code;  // of the character message, when there is one
};

class SDLTypedKeys : public SDLTranslateTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(SDLTypedKeys, TypeTheirControlCharacter) {
    const TypedCase& c = GetParam();
    const auto m = Translate(Key(true, c.scancode, c.mod, c.repeat));
    EXPECT_EQ(c.kinds, Kinds(m)) << SDL_GetScancodeName(c.scancode);
    for (const WindowMessage& message : m) {
        if (message.kind == K::kChar) {
            EXPECT_EQ(c.code, message.code);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SDLTypedKeys,
    ::testing::Values(TypedCase{SDL_SCANCODE_RETURN, KMOD_NONE, false, {K::kKeyDown, K::kChar}, 13},
                      TypedCase{SDL_SCANCODE_KP_ENTER, KMOD_NONE, false, {K::kKeyDown, K::kChar}, 13},
                      TypedCase{SDL_SCANCODE_BACKSPACE, KMOD_NONE, true, {K::kKeyDown, K::kChar}, 8},
                      TypedCase{SDL_SCANCODE_TAB, KMOD_LSHIFT, false, {K::kKeyDown, K::kChar}, 9},
                      TypedCase{SDL_SCANCODE_ESCAPE, KMOD_NONE, false, {K::kKeyDown, K::kChar}, 27},
                      TypedCase{SDL_SCANCODE_A, KMOD_NONE, false, {K::kKeyDown}, 0},
                      // With Alt, Enter is the fullscreen toggle, once while held.
                      TypedCase{SDL_SCANCODE_RETURN, KMOD_LALT, false, {K::kKeyDown, K::kAltEnter}, 0},
                      TypedCase{SDL_SCANCODE_RETURN, KMOD_RALT, true, {K::kKeyDown}, 0},
                      TypedCase{SDL_SCANCODE_ESCAPE, KMOD_LALT, false, {K::kKeyDown}, 0},
                      TypedCase{SDL_SCANCODE_POWER, KMOD_NONE, false, {}, 0}));

TEST_F(SDLTranslateTest, TextBecomesWholeCodePoints) {
    // a, e acute, a character above U+FFFF (one code point), b.
    const auto m = Translate(Text("a\xC3\xA9\xF0\x9F\x98\x80" "b"));
    ASSERT_EQ(4u, m.size());
    const uint32_t expected[4] = {'a', 0xE9, 0x1F600, 'b'};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(K::kChar, m[i].kind);
        EXPECT_EQ(expected[i], m[i].code) << i;
    }
}

TEST_F(SDLTranslateTest, AFullTextEventFitsAndAnUnterminatedOneStopsAtItsEnd) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::memset(e.text.text, 'x', sizeof e.text.text);  // no terminator at all
    const auto m = Translate(e);
    EXPECT_EQ(sizeof e.text.text, m.size());
    EXPECT_TRUE(Translate(Text("")).empty());
}

TEST_F(SDLTranslateTest, MouseButtonsAreLeftRightMiddle) {
    struct Case {
        uint8_t sdl;
        int32_t engine;
    };
    for (const Case c : {Case{SDL_BUTTON_LEFT, 1}, Case{SDL_BUTTON_RIGHT, 2}, Case{SDL_BUTTON_MIDDLE, 3}}) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = c.sdl;
            e.button.x = 12;
            e.button.y = -3;
            const auto m = Translate(e);
            ASSERT_EQ(1u, m.size());
            EXPECT_EQ(down ? K::kButtonDown : K::kButtonUp, m[0].kind);
            EXPECT_EQ(c.engine, m[0].button);
            EXPECT_EQ(12, m[0].x);
            EXPECT_EQ(-3, m[0].y);
            EXPECT_FALSE(m[0].nonClient);
        }
    }
    SDL_Event side{};
    side.type = SDL_MOUSEBUTTONDOWN;
    side.button.button = SDL_BUTTON_X1;
    EXPECT_TRUE(Translate(side).empty());

    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 40;
    move.motion.y = 7;
    const auto m = Translate(move);
    ASSERT_EQ(1u, m.size());
    EXPECT_EQ(K::kMouseMove, m[0].kind);
    EXPECT_EQ(40, m[0].x);
    EXPECT_EQ(7, m[0].y);
}

TEST_F(SDLTranslateTest, TheWheelGoesUpAboveZeroAndHonoursFlipping) {
    struct Case {
        int32_t y;
        uint32_t direction;
        int32_t sign;  // 0: no message
    };
    for (const Case c : {Case{1, SDL_MOUSEWHEEL_NORMAL, 1}, Case{-2, SDL_MOUSEWHEEL_NORMAL, -1},
                         Case{1, SDL_MOUSEWHEEL_FLIPPED, -1}, Case{0, SDL_MOUSEWHEEL_NORMAL, 0}}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = 3;  // sideways scrolling is no wheel message
        e.wheel.y = c.y;
        e.wheel.direction = c.direction;
        const auto m = Translate(e);
        if (c.sign == 0) {
            EXPECT_TRUE(m.empty());
            continue;
        }
        ASSERT_EQ(1u, m.size()) << c.y;
        EXPECT_EQ(K::kWheel, m[0].kind);
        EXPECT_EQ(c.sign, m[0].delta > 0 ? 1 : -1) << c.y;
    }
}

TEST_F(SDLTranslateTest, QuitAndDeviceChanges) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    EXPECT_TRUE(Translate(e).empty());
    EXPECT_TRUE(quit);
    for (uint32_t type : {SDL_JOYDEVICEADDED, SDL_JOYDEVICEREMOVED, SDL_CONTROLLERDEVICEADDED,
                          SDL_CONTROLLERDEVICEREMOVED, SDL_CONTROLLERDEVICEREMAPPED}) {
        e.type = type;
        EXPECT_EQ(std::vector<K>{K::kDeviceChange}, Kinds(Translate(e))) << type;
        EXPECT_FALSE(quit);
    }
}

TEST_F(SDLTranslateTest, WindowEventsWithoutAWindowGiveNothing) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_TRUE(Translate(e).empty());
    EXPECT_FALSE(quit);
}

}  // namespace test_sdl_translate
