// The application surface switches of the platform built-ins (drawing it into
// the window, and its size kept while it is off) and the orientation lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/builtins/PlatformBuiltins.h"
#include "engine/datafile/GameData.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Surface.h"
#include "engine/runner/FrameDrawServices.h"
#include "engine/runstate/CommonServices.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/builtins/DeviceBuiltinsTestSupport.h"

namespace platformsurfacetest {

using builtincall::Real;

// The switches under test live in the shared records behind Runner_Common() and Frame_State(), not
// in the fixture. SetUp therefore gives them known values before each test, and TearDown puts the
// two runner flags back for whatever runs next.
class PlatformSurfaceTest : public devicebuiltinstest::DeviceBuiltinsTest {
protected:
    void SetUp() override {
        DeviceBuiltinsTest::SetUp();
        PlatformBuiltins_Register();
        Runner_Common().applicationSurfaceAutoDraw = true;
        Runner_Common().applicationSurfaceResizePending = false;
        // The frame draw goes in after the flags are set, and TearDown takes it out before it
        // touches them again, so no installed frame draw sees a half-reset record.
        Runner_InstallFrameDraw(true);
        Frame_State().appSurfaceEnabled = true;
    }
    void TearDown() override {
        Runner_InstallFrameDraw(false);
        Runner_Common().applicationSurfaceAutoDraw = true;
        Runner_Common().applicationSurfaceResizePending = false;
        DeviceBuiltinsTest::TearDown();
    }
    // The application surface's size as the frame left it; {0, 0} without one.
    static std::pair<int32_t, int32_t> SurfaceSize() {
        // The id is asked for on each call, so the answer follows the current surface even if
        // switching off and on has replaced it.
        const int32_t id = Surface_GetApplicationSurface();
        if (!Surface_Exists(id)) return {0, 0};
        return {Surface_GetWidth(id), Surface_GetHeight(id)};
    }
};

TEST_F(PlatformSurfaceTest, DrawEnableSwitchesTheFramesOwnDrawOfTheSurface) {
    const FrameServices& frame = Frame_Services();
    ASSERT_NE(frame.drawAppSurface, nullptr);
    struct Case {
        double arg;
        bool draws;
    };
    // The argument is read as a truth value with a threshold: 0.5 is still false, 0.51 is true,
    // and -2 is false although it is not zero.
    const Case cases[] = {{0, false}, {1, true}, {0.5, false}, {0.51, true}, {-2, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        builtincall::ExpectUndefined("application_surface_draw_enable", {c.arg});
        // The answer comes through the installed frame service, so this covers the path from the
        // built-in to the frame and not just the stored flag.
        EXPECT_EQ(frame.drawAppSurface(), c.draws);
    }
}

TEST_F(PlatformSurfaceTest, ASurfaceSwitchedOffAndOnAgainComesBackAtItsSize) {
    Graphics_DrawFrame();
    ASSERT_EQ(SurfaceSize(), (std::pair<int32_t, int32_t>{16, 8}));  // the window's
    // 40 x 30 differs from the window's 16 x 8 in both directions, so a surface remade at the
    // window's size later would be noticed.
    ASSERT_EQ(Real("surface_resize", {double(Surface_GetApplicationSurface()), 40, 30}), 1);
    Graphics_DrawFrame();
    ASSERT_EQ(SurfaceSize(), (std::pair<int32_t, int32_t>{40, 30}));

    builtincall::ExpectUndefined("application_surface_enable", {0});
    // The switch takes effect in a frame, so the size is read after one has been drawn.
    Graphics_DrawFrame();
    EXPECT_EQ(SurfaceSize(), (std::pair<int32_t, int32_t>{0, 0}));
    // Switching off again while off keeps the size from the first time.
    builtincall::ExpectUndefined("application_surface_enable", {0});
    builtincall::ExpectUndefined("application_surface_enable", {1});
    Graphics_DrawFrame();
    EXPECT_EQ(SurfaceSize(), (std::pair<int32_t, int32_t>{40, 30}));
    // The frame has used up the kept size; a flag left set would apply the resize once more.
    EXPECT_FALSE(Runner_Common().applicationSurfaceResizePending);
}

TEST_F(PlatformSurfaceTest, ASizeAskedForWhileOffWinsOverTheKeptOne) {
    Graphics_DrawFrame();
    builtincall::ExpectUndefined("application_surface_enable", {0});
    Graphics_DrawFrame();
    RunCommon& common = Runner_Common();
    // The request is written straight into the shared record while the surface is off. The size
    // kept from the first frame is 16 x 8, so reading 12 x 6 later proves that switching on did
    // not overwrite the request.
    common.applicationSurfaceResizeWidth = 12;
    common.applicationSurfaceResizeHeight = 6;
    common.applicationSurfaceResizePending = true;
    builtincall::ExpectUndefined("application_surface_enable", {1});
    Graphics_DrawFrame();
    EXPECT_EQ(SurfaceSize(), (std::pair<int32_t, int32_t>{12, 6}));
}

TEST_F(PlatformSurfaceTest, SwitchingOffAndOnWithinOneFrameChangesNothing) {
    Graphics_DrawFrame();
    const int32_t id = Surface_GetApplicationSurface();
    builtincall::ExpectUndefined("application_surface_enable", {0});
    builtincall::ExpectUndefined("application_surface_enable", {1});
    // No frame ran between the two calls, so the surface was never given up and there is no size
    // to bring back. The unchanged id below shows that it was not remade either.
    EXPECT_FALSE(Runner_Common().applicationSurfaceResizePending);
    Graphics_DrawFrame();
    EXPECT_EQ(Surface_GetApplicationSurface(), id);
    EXPECT_EQ(SurfaceSize(), (std::pair<int32_t, int32_t>{16, 8}));
}

TEST_F(PlatformSurfaceTest, OrientationLockAnswersZeroWithTheDisplaysOrTheOptionsFlags) {
    EXPECT_EQ(Real("os_lock_orientation", {1}), 0);
    EXPECT_EQ(Real("os_lock_orientation", {0}), 0);
    // The platform's display is in landscape (display_landscape, 0).
    OrientationFlags display;
    // A value other than 0 goes in first, so the check for 0 below proves that the field is
    // written and not merely left alone.
    display.portrait = 7;
    Platform_OrientationLockFlags(true, &display);
    EXPECT_EQ(display.landscape, 1);
    EXPECT_EQ(display.landscapeFlipped, 0);
    EXPECT_EQ(display.portrait, 0);
    EXPECT_EQ(display.portraitFlipped, 0);
    OrientationFlags options;
    options.landscape = 9;
    Platform_OrientationLockFlags(false, &options);
    // The expected values are read from the game data rather than written out, so the test holds
    // for whatever orientation flags are loaded. The 9 set above would show a field that was
    // skipped.
    const OrientationFlags& read = GameData_Orientation();
    EXPECT_EQ(options.landscape, read.landscape);
    EXPECT_EQ(options.landscapeFlipped, read.landscapeFlipped);
    EXPECT_EQ(options.portrait, read.portrait);
    EXPECT_EQ(options.portraitFlipped, read.portraitFlipped);
}

}  // namespace platformsurfacetest
