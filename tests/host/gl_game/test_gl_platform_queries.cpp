// The real start-up on the GL device and the SDL window hands the platform
// layer the display's DPI and the adapter the GL context describes.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <string>

#include "engine/runner/GraphicsDevice.h"
#include "engine/system/OSQueries.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLPlatformQueries.h"

namespace test_gl_platform_queries {

struct Seen {
    bool ran = false;
    std::string description, renderer;
    double dpiX = 0, dpiY = 0;
    double sdlDpiX = 0, sdlDpiY = 0;
};
Seen g_seen;

void Look(CInstance*, CInstance*) {
    g_seen.ran = true;
    g_seen.description = OS_AdapterInfo().description;
    IGPUDevice* device = Graphics_Device();
    g_seen.renderer = device ? GLGPUDevice_Renderer(device) : "";
    g_seen.dpiX = OS_GetDpiX();
    g_seen.dpiY = OS_GetDpiY();
    g_seen.sdlDpiX = SDLPlatform_Dpi(false);
    g_seen.sdlDpiY = SDLPlatform_Dpi(true);
    rungame::EndGame(0);
}

class GLPlatformQueriesTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        g_seen = Seen{};
    }
};

TEST_F(GLPlatformQueriesTest, TheRunSeesTheDisplaysDpiAndTheGLAdapter) {
    AddObject("o_look", {{kEventStep, 0, Look}});
    RoomDesc& room = AddRoom("r_one", 32, 24);
    Place(room, "o_look", 0, 0);
    ASSERT_EQ(Run({}, false), 0) << output;
    ASSERT_TRUE(g_seen.ran);
    ASSERT_FALSE(g_seen.renderer.empty());
    EXPECT_EQ(g_seen.description, g_seen.renderer.substr(0, 255));
    // What SDL says of the window's display, or 96 where it cannot tell.
    EXPECT_DOUBLE_EQ(g_seen.dpiX, g_seen.sdlDpiX > 0 ? g_seen.sdlDpiX : 96.0);
    EXPECT_DOUBLE_EQ(g_seen.dpiY, g_seen.sdlDpiY > 0 ? g_seen.sdlDpiY : 96.0);
}

TEST_F(GLPlatformQueriesTest, TheAdapterIsReadOnlyWithACurrentContext) {
    OSAdapterInfo info;
    info.vendorId = 7;
    if (SDL_GL_GetCurrentContext()) GTEST_SKIP() << "a context is current on this thread";
    EXPECT_FALSE(GLPlatform_ReadAdapter(&info));
    EXPECT_EQ(info.vendorId, 7u);
}

}  // namespace test_gl_platform_queries
