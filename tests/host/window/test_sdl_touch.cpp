// What SDL's finger events become: the first finger is left to SDL's mouse
// emulation (device 0), the fingers after it become touches on devices 1..9,
// and a finger's normalised position becomes client pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/runner/MainWindow.h"
#include "host/gl/SDLRunnerWindow.h"

namespace test_sdl_touch {

using K = WindowMessageKind;

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x = 0.5f, float y = 0.5f) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class SDLTouchTest : public ::testing::Test {
protected:
    // The device of the one message an event gives, -1 for none; `kind` gets its kind.
    int32_t Device(const SDL_Event& e, K* kind = nullptr) {
        WindowMessage out[kSDLMaxMessagesPerEvent];
        bool quit = false;
        const int32_t n = window.Translate(e, out, &quit);
        EXPECT_LE(n, 1);
        if (n != 1) return -1;
        if (kind) *kind = out[0].kind;
        return out[0].device;
    }
    SDLRunnerWindow window;
};

TEST_F(SDLTouchTest, FingersAfterTheFirstTakeTheFreeDevicesFromOne) {
    K kind = K::kKeyDown;
    EXPECT_EQ(Device(Finger(SDL_FINGERDOWN, 70)), -1);  // the mouse emulation's
    EXPECT_EQ(Device(Finger(SDL_FINGERMOTION, 70)), -1);
    EXPECT_EQ(Device(Finger(SDL_FINGERDOWN, 71), &kind), 1);
    EXPECT_EQ(kind, K::kTouchDown);
    EXPECT_EQ(Device(Finger(SDL_FINGERDOWN, 72)), 2);
    EXPECT_EQ(Device(Finger(SDL_FINGERMOTION, 72), &kind), 2);
    EXPECT_EQ(kind, K::kTouchMove);
    EXPECT_EQ(Device(Finger(SDL_FINGERUP, 71), &kind), 1);
    EXPECT_EQ(kind, K::kTouchUp);
    EXPECT_EQ(Device(Finger(SDL_FINGERDOWN, 73)), 1);  // device 1 is free again
    EXPECT_EQ(Device(Finger(SDL_FINGERUP, 70)), -1);
    // Others still touch: a new finger is not the emulated one.
    EXPECT_EQ(Device(Finger(SDL_FINGERDOWN, 74)), 3);
    EXPECT_EQ(Device(Finger(SDL_FINGERMOTION, 99)), -1);  // never went down
}

TEST_F(SDLTouchTest, OnlyNineFingersAfterTheFirstFindADevice) {
    Device(Finger(SDL_FINGERDOWN, 0));
    for (SDL_FingerID id = 1; id <= 9; ++id) EXPECT_EQ(Device(Finger(SDL_FINGERDOWN, id)), static_cast<int32_t>(id));
    EXPECT_EQ(Device(Finger(SDL_FINGERDOWN, 10)), -1);
    EXPECT_EQ(Device(Finger(SDL_FINGERUP, 10)), -1);
    EXPECT_EQ(Device(Finger(SDL_FINGERUP, 5)), 5);
    EXPECT_EQ(Device(Finger(SDL_FINGERDOWN, 11)), 5);
}

TEST(SDLTouchPoint, NormalisedPositionsBecomeClientPixelsInsideTheWindow) {
    const struct {
        float nx, ny;
        int32_t w, h, x, y;
    } cases[] = {
        {0.0f, 0.0f, 640, 480, 0, 0},       {0.5f, 0.25f, 640, 480, 320, 120},
        {1.0f, 1.0f, 640, 480, 639, 479},   {-0.5f, 2.0f, 640, 480, 0, 479},
        {0.5f, 0.5f, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t x = -1, y = -1;
        SDLTouch_ClientPoint(c.nx, c.ny, c.w, c.h, &x, &y);
        EXPECT_EQ(x, c.x) << c.nx;
        EXPECT_EQ(y, c.y) << c.ny;
    }
}

}  // namespace test_sdl_touch
