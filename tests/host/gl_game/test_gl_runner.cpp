// The real runner with a display: start-up makes the GL device on the SDL
// window, the texture pages become texture slots with power-of-two GPU
// textures, frames are presented, and a marker drawn at the top-left of a
// frame's screen texture is top-left in the window after the present. A
// game (in a window or headless) that ends with a display reset to come
// leaves none to the next game.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/datafile/TextureChunk.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/gl/GLTestSupport.h"
#include "tests/host/gl/PixelProjection.h"
#include "tests/host/gl_game/XServerWatch.h"

namespace test_gl_runner {

constexpr int32_t kRoomW = 64;
constexpr int32_t kRoomH = 48;

struct PageSeen {
    bool exists;
    int32_t width, height;        // of the image
    bool onDevice;                // made on the GL device when first prepared
    int32_t gpuWidth, gpuHeight;  // of the device texture
};

struct FrameSeen {
    bool glDevice;
    int64_t presents;
    int32_t screenW, screenH;
    uint32_t topLeft, belowMarker, bottomRight;  // window pixels, RGB
};

std::vector<PageSeen> g_pages;
std::vector<FrameSeen> g_frames;
bool g_warp = false;
int32_t g_windowW = 0, g_windowH = 0;

uint32_t WindowPixel(IGPUDevice* device, int32_t x, int32_t y) {
    uint8_t p[4] = {};
    if (!GLGPUDevice_ReadWindow(device, x, y, 1, 1, p)) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

// Draws a 4 x 4 white square at the top-left corner of the frame's screen texture.
void DrawMarker(int32_t w, int32_t h) {
    gltest::SetPixelProjection(w, h);
    GPUTexture* white = Texture_GetHandle(Graphics_WhitePixelSlot());
    const float corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    const float uv[4] = {0, 0, 1, 1};
    const uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if (white) Graphics_WriteQuad4(white, corners, uv, colours);
}

void Look(CInstance*, CInstance*) {
    IGPUDevice* device = Graphics_Device();
    if (g_pages.empty()) {
        g_warp = device && device->DriverType() == kDriver_Warp;
        RunnerHost_Window().ClientSize(&g_windowW, &g_windowH);
        for (int32_t i = 0; i < Texture_PageCount(); ++i) {
            const int32_t slot = Texture_Page(i)->textureId;
            const TextureSlot* s = Texture_Exists(slot) ? Texture_GetSlot(slot) : nullptr;
            GPUTexture* t = Texture_GetHandle(slot);
            const bool prepared = t && Texture_Prepare(t, true, 0) && t->d3d && t->d3d->texture;
            g_pages.push_back({s != nullptr, s ? s->width : 0, s ? s->height : 0, prepared,
                               prepared ? static_cast<int32_t>(t->d3d->desc.width) : 0,
                               prepared ? static_cast<int32_t>(t->d3d->desc.height) : 0});
        }
    }
    GPUTexture* screen = Texture_ScreenTexture();
    const int32_t w = screen ? screen->width : 1, h = screen ? screen->height : 1;
    g_frames.push_back({device && GLGPUDevice_Renderer(device)[0] != 0, Display_PresentCount(), w, h,
                        WindowPixel(device, 0, 0), WindowPixel(device, 0, 6), WindowPixel(device, w - 1, h - 1)});
    if (g_frames.size() == 4) rungame::EndGame(0);
}

// Draw GUI runs after the room and the application surface are drawn.
void Mark(CInstance*, CInstance*) {
    GPUTexture* screen = Texture_ScreenTexture();
    DrawMarker(screen ? screen->width : 1, screen ? screen->height : 1);
}

class GLRunnerTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        g_pages.clear();
        g_frames.clear();
        g_warp = false;
        g_windowW = g_windowH = 0;
    }
};

TEST_F(GLRunnerTest, AGameWithADisplayRunsOnGLAndPresentsItsFrames) {
    AddSprite("s_wide", 20, 12);
    AddSprite("s_tall", 8, 40, 2);
    ObjectDesc& look = AddObject("o_look", {{kEventStep, 0, Look}});
    On(look, 8, 64, Event("tsl_Object_o_look_Draw_64", Mark));
    RoomDesc& room = AddRoom("r_one", kRoomW, kRoomH);
    Place(room, "o_look", 0, 0);
    ASSERT_EQ(Run({}, false), 0) << output;

    EXPECT_NE(std::string::npos, (output + debugLog).find(g_warp ? "DirectX11: Using warp device\n"
                                                                   : "DirectX11: Using hardware device\n"))
        << output << debugLog;
    ASSERT_EQ(g_pages.size(), 2u);
    EXPECT_TRUE(g_pages[0].exists);
    EXPECT_EQ(20, g_pages[0].width);
    EXPECT_EQ(12, g_pages[0].height);
    EXPECT_TRUE(g_pages[0].onDevice);
    // A page's device texture has the page image's size.
    EXPECT_EQ(20, g_pages[0].gpuWidth);
    EXPECT_EQ(12, g_pages[0].gpuHeight);
    EXPECT_EQ(16, g_pages[1].width);
    EXPECT_EQ(40, g_pages[1].height);
    EXPECT_TRUE(g_pages[1].onDevice);
    EXPECT_EQ(16, g_pages[1].gpuWidth);
    EXPECT_EQ(40, g_pages[1].gpuHeight);

    ASSERT_EQ(g_frames.size(), 4u);
    for (size_t i = 0; i < g_frames.size(); ++i) EXPECT_TRUE(g_frames[i].glDevice) << i;
    // The screen texture has the window's size.
    EXPECT_EQ(g_windowW, g_frames[0].screenW);
    EXPECT_EQ(g_windowH, g_frames[0].screenH);
    EXPECT_EQ(g_frames[2].presents, g_frames[1].presents + 1);
    EXPECT_EQ(g_frames[3].presents, g_frames[2].presents + 1);
    // From the second frame on, the window shows the marker the frame before drew over the room in Draw GUI.
    for (size_t i = 1; i < g_frames.size(); ++i) {
        EXPECT_EQ(0xFFFFFFu, g_frames[i].topLeft) << i;
        EXPECT_NE(0xFFFFFFu, g_frames[i].belowMarker) << i;
        EXPECT_NE(0xFFFFFFu, g_frames[i].bottomRight) << i;
    }
    // Shut-down released the device.
    EXPECT_EQ(nullptr, Graphics_Device());
}

// A window system that refuses the OpenGL context, through the real
// start-up (the device asking for a version no server has): the start stops
// with the failed call's box, and the box goes on to say what the window
// system said of the context, so a player knows what to mend.
TEST_F(GLRunnerTest, AContextTheWindowSystemRefusesIsNamedInTheFailedStartsBox) {
    struct AskedVersion {
        AskedVersion() { GLGPUDevice_AskContextVersion(9, 9); }
        ~AskedVersion() { GLGPUDevice_AskContextVersion(3, 3); }
    } asked;
    AddObject("o_look", {{kEventStep, 0, Look}});
    Place(AddRoom("r_one", kRoomW, kRoomH), "o_look", 0, 0);
    EXPECT_EQ(Run({}, false), 1) << output;

    EXPECT_TRUE(g_frames.empty());
    EXPECT_NE(std::string::npos, output.find("Failed to start the graphics device\n")) << output;
    ASSERT_EQ(gltest::g_shownBoxes.size(), 1u) << output;
    const std::string& text = gltest::g_shownBoxes[0].text;
    const std::string part =
        "Win32 function failed: HRESULT: 0x80004005\n\nCall: D3D11CreateDevice at line 230 in file /Display.cpp";
    const std::string cause = "\n\nThe window system made no OpenGL 9.9 core context: ";
    ASSERT_EQ(text.substr(0, part.size() + cause.size()), part + cause) << text;
    // SDL's own words follow: what the X server answered.
    EXPECT_GT(text.size(), part.size() + cause.size()) << text;
}

// An empty room's frames, through the real start-up and frame: each shows
// the room's colour alone. The first is cleared into the window; the ones
// after it clear nothing on software rasterizers, whose window keeps the
// last frame; one that draws a square shows it, and the next empty frame is
// cleared again and shows the colour alone.
struct EmptyFrame {
    int64_t clears;  // the device's count when the step ran
    gltest::Frame window;
};
std::vector<EmptyFrame> g_empty;
constexpr int32_t kSquareFrame = 4;

void LookAtEmptyFrame(CInstance*, CInstance*) {
    IGPUDevice* device = Graphics_Device();
    g_warp = device && device->DriverType() == kDriver_Warp;
    GLDeviceCounts counts;
    EmptyFrame seen{GLGPUDevice_ReadCounts(device, &counts) ? counts.clears : -1, {}};
    gltest::ReadWindow(&seen.window);
    g_empty.push_back(std::move(seen));
    if (g_empty.size() == 8) rungame::EndGame(0);
}

void SquareInOneFrame(CInstance*, CInstance*) {
    if (int32_t(g_empty.size()) != kSquareFrame) return;
    GPUTexture* screen = Texture_ScreenTexture();
    DrawMarker(screen ? screen->width : 1, screen ? screen->height : 1);
}

TEST_F(GLRunnerTest, AnEmptyRoomClearsTheWindowOnlyWhenItHoldsAnotherPicture) {
    g_empty.clear();
    constexpr gltest::Rgb kColour{0x30, 0x90, 0xD0}, kWhite{0xFF, 0xFF, 0xFF};
    desc.header.windowWidth = kRoomW;
    desc.header.windowHeight = kRoomH;
    ObjectDesc& look = AddObject("o_look", {{kEventStep, 0, LookAtEmptyFrame}});
    On(look, 8, 64, Event("tsl_Object_o_look_Draw_64", SquareInOneFrame));
    RoomDesc& room = AddRoom("r_empty", kRoomW, kRoomH);
    room.roomFormat = 2;
    room.flags = kRoomFlagClearDisplayBuffer;
    room.colour = gltest::Word(kColour);
    Place(room, "o_look", 0, 0);
    ASSERT_EQ(Run({}, false), 0) << output;

    ASSERT_EQ(g_empty.size(), 8u);
    // Frame k's step reads what frame k - 1 left (counting from 1): entry k
    // holds frame k's picture and, less the one before it, frame k's clears.
    for (size_t k = 2; k < g_empty.size(); ++k) {
        SCOPED_TRACE(k);
        const gltest::Frame& f = g_empty[k].window;
        ASSERT_EQ(f.pixels.size(), size_t(kRoomW) * kRoomH * 4);
        const bool square = k == size_t(kSquareFrame);
        for (int32_t y = 0; y < kRoomH; ++y)
            for (int32_t x = 0; x < kRoomW; ++x)
                ASSERT_EQ(square && x < 4 && y < 4 ? kWhite : kColour, f.At(x, y))
                    << x << ", " << y;
        // The frames after the first and after the square clear nothing.
        const int64_t cleared = g_empty[k].clears - g_empty[k - 1].clears;
        const bool again = k != size_t(kSquareFrame) && k != size_t(kSquareFrame) + 1;
        if (g_warp) {
            EXPECT_EQ(again, cleared == 0) << cleared;
        }
    }
}

// A game that ends while a display reset counts down (window_set_size in
// Step 2, the end in Step 4; or a headless game's in Step 8, its end in
// Step 12) leaves it to no game after it in the same process: the next
// game, which reads the application surface in every Step from the second
// on (the first frame's draw makes it), gets no reset and prints no error.
// The games are tests, run one after the other in this program again, as a
// run of the whole program has them.
enum AfterRef { kSetSize, kGetPixel, kAfterRefs };
BuiltinRefEntry g_afterRefs[kAfterRefs] = {{"window_set_size", -7}, {"surface_getpixel", -7}};
int32_t g_step = 0;
std::vector<int32_t> g_countdowns;  // the display's reset countdown at each Step
std::vector<int64_t> g_reads;       // what the Steps read of the application surface
constexpr gltest::Rgb kAfterFill{0x50, 0x30, 0x70};

void ResizeThenEnd(CInstance* self, CInstance*) {
    if (++g_step == 2) rungame::CallBound(g_afterRefs[kSetSize], self, {2 * kRoomW, 2 * kRoomH}).Free();
    if (g_step == 4) rungame::EndGame(0);
}
void ResizeLateThenEnd(CInstance* self, CInstance*) {
    if (++g_step == 8) rungame::CallBound(g_afterRefs[kSetSize], self, {128, 96}).Free();
    if (g_step == 12) rungame::EndGame(0);
}
void ReadEveryStep(CInstance* self, CInstance*) {
    g_countdowns.push_back(Graphics_Display().resetCountdown);
    if (++g_step >= 2) {
        const double surface = rungame::ReadBuiltIn(self, "application_surface");
        ScriptValue r = rungame::CallBound(g_afterRefs[kGetPixel], self, {surface, 4, 4});
        g_reads.push_back(r.Kind() == kKindReal ? int64_t(r.real) : -1);
        r.Free();
    }
    if (g_step == 16) rungame::EndGame(0);
}
void NoGui(CInstance*, CInstance*) {}

// The headless game, in the headless harness alone (defined first: it runs first).
class HeadlessGameBeforeAGLGame : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        g_step = 0;
        rungame::BindBuiltinRefs(g_afterRefs);
    }
};

TEST_F(HeadlessGameBeforeAGLGame, DISABLED_AHeadlessGameEndsWhileADisplayResetCountsDown) {
    AddObject("o_probe", {{kEventStep, 0, ResizeLateThenEnd}});
    RoomDesc& room = AddRoom("r_probe", kRoomW, kRoomH);
    Place(room, "o_probe", 0, 0);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_step, 12);
    EXPECT_GT(Graphics_Display().resetCountdown, 1) << "the game ended with its reset to come";
}

class GLRunnerAfterAGameRun : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        g_step = 0;
        g_countdowns.clear();
        g_reads.clear();
        rungame::BindBuiltinRefs(g_afterRefs);
    }
};

TEST_F(GLRunnerAfterAGameRun, DISABLED_AGameEndsWhileADisplayResetCountsDown) {
    MakeOneObjectGame(2, kRoomW, kRoomH, kAfterFill, ResizeThenEnd, NoGui);
    ASSERT_EQ(Run({}, false), 0) << output;
    EXPECT_EQ(g_step, 4);
    EXPECT_GT(Graphics_Display().resetCountdown, 1) << "the game ended with its reset to come";
}

TEST_F(GLRunnerAfterAGameRun, DISABLED_TheNextGameGetsNoResetAndNoError) {
    MakeOneObjectGame(2, kRoomW, kRoomH, kAfterFill, ReadEveryStep, NoGui);
    ASSERT_EQ(Run({}, false), 0) << output;
    EXPECT_EQ(std::string::npos, output.find("ERROR")) << output;
    EXPECT_EQ(std::string::npos, output.find("non-existing surface")) << output;
    ASSERT_EQ(g_countdowns.size(), 16u);
    for (size_t i = 0; i < g_countdowns.size(); ++i) EXPECT_EQ(0, g_countdowns[i]) << "Step " << i + 1;
    ASSERT_EQ(g_reads.size(), 15u);
    for (size_t i = 0; i < g_reads.size(); ++i)
        EXPECT_EQ(int64_t(gltest::Word(kAfterFill)), g_reads[i]) << "Step " << i + 2;
}

TEST(GLRunnerAfterAGame, AResetToComeStaysWithTheGameThatAskedForIt) {
    if (!std::getenv("DISPLAY")) {
        if (displaytest::RequireGL()) FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    std::string printed;
    const int code = xwatch::RunThisProgram("GLRunnerAfterAGameRun.DISABLED_*", &printed);
    EXPECT_EQ(code, 0) << printed;
    EXPECT_NE(printed.find("[  PASSED  ] 2 tests"), std::string::npos) << "both games ran:\n" << printed;
}

TEST(GLRunnerAfterAGame, AResetToComeStaysWithTheHeadlessGameThatAskedForIt) {
    if (!std::getenv("DISPLAY")) {
        if (displaytest::RequireGL()) FAIL() << "no display";
        GTEST_SKIP() << "no display";
    }
    std::string printed;
    const int code = xwatch::RunThisProgram(
        "HeadlessGameBeforeAGLGame.DISABLED_*:GLRunnerAfterAGameRun.DISABLED_TheNextGameGetsNoResetAndNoError",
        &printed);
    EXPECT_EQ(code, 0) << printed;
    EXPECT_NE(printed.find("[  PASSED  ] 2 tests"), std::string::npos) << "both games ran:\n" << printed;
}

}  // namespace test_gl_runner
