// The view port table and the conversions through it: the draw rectangle
// with its bars, window to room (letterbox bar, scaled, rotated and camera
// views, rounding), the view under the mouse and room to port.
#include "engine/graphics/ViewPorts.h"

#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/object/RoomInstances.h"
#include "tests/engine/graphics/CameraTestSupport.h"

namespace test_view_ports {

// The view port table, with its scale and surface flags, is global, so it is reset before and
// after each test.
class ViewPortsTest : public camera_test_support::CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        ViewPorts_Reset();
    }
    void TearDown() override {
        ViewPorts_Reset();
        CameraTest::TearDown();
    }

    // A window of client x client showing a surface of surface size.
    static ViewSpace Space(int32_t cw, int32_t ch, int32_t sw, int32_t sh, bool keepAspect = false,
                           const Room* room = nullptr, bool cameras = false) {
        ViewSpace s;
        s.clientWidth = cw;
        s.clientHeight = ch;
        s.surfaceWidth = sw;
        s.surfaceHeight = sh;
        s.keepAspect = keepAspect;
        s.room = room;
        s.cameras = cameras;
        return s;
    }

    // Port and view at the same place and size.
    static void Plain(int32_t index, float x, float y, float w, float h, float angle = 0.0f, int32_t surface = -1) {
        // The same rectangle serves as port and as view, which makes the mapping one to one apart
        // from the angle. The two last arguments are the surface and the camera, where -1 means
        // the screen and no camera.
        ViewPort_Set(index, x, y, w, h, x, y, w, h, angle, surface, -1);
    }
};

// The table has 32 records, 0 to 31. The shown count follows changes of a record's shown flag, not
// calls, so setting a record twice or clearing it twice counts once.
TEST_F(ViewPortsTest, TableCountsShownRecordsAndIgnoresBadIndices) {
    Plain(0, 0, 0, 10, 10);
    Plain(31, 0, 0, 10, 10);
    // The second call still replaces the values, as the port position of 1 checked below shows.
    Plain(0, 1, 1, 10, 10);  // again: still one record
    Plain(32, 0, 0, 10, 10);
    Plain(-1, 0, 0, 10, 10);
    EXPECT_EQ(2, ViewPorts().shownCount);
    EXPECT_EQ(1.0f, ViewPorts().records[0].portX);
    ViewPort_Clear(0);
    ViewPort_Clear(0);
    ViewPort_Clear(40);
    EXPECT_EQ(1, ViewPorts().shownCount);
    EXPECT_FALSE(ViewPorts().records[0].shown);
    // Scale and surface flags are moved off their defaults first, so that the checks after the
    // reset prove it restores them.
    ViewPorts_SetPortScale(2.0f, 3.0f);
    ViewPorts_SetAppSurface(false, false);
    ViewPorts_Reset();
    EXPECT_EQ(0, ViewPorts().shownCount);
    EXPECT_EQ(1.0f, ViewPorts().portScaleX);
    EXPECT_TRUE(ViewPorts().appSurfaceEnabled);
    EXPECT_TRUE(ViewPorts().appSurfaceInUse);
}

struct RectCase {
    const char* what;
    int32_t cw, ch, sw, sh;
    bool keepAspect, inUse;
    WindowDrawRect expected;
};

// The surface is scaled by the smaller of the two ratios and centred. For 1000 x 600 and 640 x 480
// these are 1.5625 and 1.25, so the picture is 800 wide and (1000 - 800) / 2 leaves a bar of 100.
// With a width of 1001 the bar of 100.5 truncates to 100.
TEST_F(ViewPortsTest, DrawRectKeepsTheSurfaceAspectWithBars) {
    const RectCase cases[] = {
        {"aspect not kept", 1000, 600, 640, 480, false, true, {0, 0, 1000, 600}},
        {"surface not in use", 1000, 600, 640, 480, true, false, {0, 0, 1000, 600}},
        {"wide window: bars at the sides", 1000, 600, 640, 480, true, true, {100, 0, 900, 600}},
        {"tall window: bars above and below", 640, 960, 640, 480, true, true, {0, 240, 640, 720}},
        {"same aspect: no bars", 800, 600, 640, 480, true, true, {0, 0, 800, 600}},
        {"odd bar truncates", 1001, 600, 640, 480, true, true, {100, 0, 900, 600}},
        {"surface without a size fills the window", 1000, 600, 0, 480, true, true, {0, 0, 1000, 600}},
    };
    for (const RectCase& c : cases) {
        // The in-use flag lives in the global table and not in the ViewSpace, so it is set again
        // for each case.
        ViewPorts_SetAppSurface(true, c.inUse);
        const WindowDrawRect r = View_DrawRect(Space(c.cw, c.ch, c.sw, c.sh, c.keepAspect));
        EXPECT_EQ(c.expected.left, r.left) << c.what;
        EXPECT_EQ(c.expected.top, r.top) << c.what;
        EXPECT_EQ(c.expected.right, r.right) << c.what;
        EXPECT_EQ(c.expected.bottom, r.bottom) << c.what;
    }
}

struct ConvertCase {
    const char* what;
    int32_t wx, wy;
    int32_t rx, ry;
};

TEST_F(ViewPortsTest, WindowToRoomMapsTheLetterboxBarToNegativeRoomX) {
    // 1000 x 600 window, 640 x 480 surface: bars of 100 at the sides.
    Plain(0, 0, 0, 640, 480);
    const ViewSpace space = Space(1000, 600, 640, 480, true);
    const ConvertCase cases[] = {
        {"left bar", 50, 300, -40, 240},
        {"left edge of the picture", 100, 0, 0, 0},
        {"centre", 500, 300, 320, 240},
        {"right bar", 950, 0, 680, 0},
    };
    for (const ConvertCase& c : cases) {
        // The start values are none of the expected results, so an output that is not written
        // fails the check.
        int32_t x = -99, y = -99;
        ASSERT_TRUE(View_WindowToRoom(space, 0, c.wx, c.wy, &x, &y)) << c.what;
        EXPECT_EQ(c.rx, x) << c.what;
        EXPECT_EQ(c.ry, y) << c.what;
    }
}

// The distance from the port's corner is scaled by view size over port size and added to the
// view's corner: 64 * 320 / 640 + 100 is 132. Points outside the port are carried on in the same
// way, so 300 in a port starting at 320 gives 1000 - 20. For a turned view the point is also
// rotated about the view's centre.
TEST_F(ViewPortsTest, WindowToRoomThroughScaledOffsetAndRotatedViews) {
    const ViewSpace space = Space(640, 480, 640, 480);
    // View 1: a 320 x 240 area at (100, 50) shown on the whole window.
    ViewPort_Set(1, 0, 0, 640, 480, 100, 50, 320, 240, 0.0f, -1, -1);
    // View 2: port on the right half, room area of the same size at (1000, 0).
    ViewPort_Set(2, 320, 0, 320, 480, 1000, 0, 320, 480, 0.0f, -1, -1);
    // View 3: rotated a quarter turn about its centre (320, 240).
    Plain(3, 0, 0, 640, 480, 90.0f);
    // View 4: 2 x 2 room units on a 4 x 4 port; halves round to even.
    ViewPort_Set(4, 0, 0, 4, 4, 0, 0, 2, 2, 0.0f, -1, -1);
    struct Case {
        int32_t view;
        ConvertCase c;
    };
    // In view 4 a window position is halved, so 1, 3 and 5 give 0.5, 1.5 and 2.5. Rounding to even
    // makes 0, 2 and 2 of them, where rounding halves up would give 1, 2 and 3.
    const Case cases[] = {
        {1, {"scaled", 64, 48, 132, 74}},
        {1, {"scaled corner", 0, 0, 100, 50}},
        {2, {"offset port", 330, 10, 1010, 10}},
        {2, {"left of the port", 300, 0, 980, 0}},
        {3, {"rotation centre stays", 320, 240, 320, 240}},
        {3, {"right of centre turns below", 420, 240, 320, 340}},
        {3, {"below centre turns left", 320, 340, 220, 240}},
        {4, {"0.5 rounds to 0", 1, 1, 0, 0}},
        {4, {"1.5 rounds to 2", 3, 3, 2, 2}},
        {4, {"2.5 rounds to 2", 5, 5, 2, 2}},
    };
    for (const Case& k : cases) {
        int32_t x = -99, y = -99;
        ASSERT_TRUE(View_WindowToRoom(space, k.view, k.c.wx, k.c.wy, &x, &y)) << k.c.what;
        EXPECT_EQ(k.c.rx, x) << k.c.what;
        EXPECT_EQ(k.c.ry, y) << k.c.what;
    }
}

TEST_F(ViewPortsTest, PortScaleStretchesTheSurfacePosition) {
    // The shown ports span half the surface: positions count twice.
    ViewPorts_SetPortScale(0.5f, 0.5f);
    // The surface position is divided by the scale before the view mapping: 100 / 0.5 is 200 and
    // 60 / 0.5 is 120.
    Plain(0, 0, 0, 640, 480);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(View_WindowToRoom(Space(640, 480, 640, 480), 0, 100, 60, &x, &y));
    EXPECT_EQ(200, x);
    EXPECT_EQ(120, y);
}

// The mapping divides by the port's size, so a record with no width or no height is refused, like
// one that is cleared or outside the table. The caller's variables then keep their values.
TEST_F(ViewPortsTest, WindowToRoomWritesNothingForUnusableRecords) {
    const ViewSpace space = Space(640, 480, 640, 480);
    ViewPort_Set(1, 0, 0, 0, 480, 0, 0, 640, 480, 0.0f, -1, -1);  // no port width
    ViewPort_Set(2, 0, 0, 640, 0, 0, 0, 640, 480, 0.0f, -1, -1);   // no port height
    Plain(3, 0, 0, 640, 480);
    ViewPort_Clear(3);
    Plain(4, 0, 0, 640, 480);
    const ViewSpace cameraSpace = Space(640, 480, 640, 480, false, nullptr, true);
    for (int32_t view : {1, 2, 3, 32, -1}) {
        int32_t x = 7, y = 8;
        EXPECT_FALSE(View_WindowToRoom(space, view, 10, 10, &x, &y)) << view;
        EXPECT_EQ(7, x) << view;
        EXPECT_EQ(8, y) << view;
    }
    int32_t x = 7, y = 8;
    // The same record would convert in a plain space. With cameras on, the mapping needs the
    // camera's matrices, and camera -1 gives none.
    EXPECT_FALSE(View_WindowToRoom(cameraSpace, 4, 10, 10, &x, &y)) << "a camera view without its camera";
    EXPECT_EQ(7, x);
}

// The camera's view starts at (100, 200) and is 320 x 240, so the middle of the port gives 100 +
// 160 and 200 + 120. Window x 480 is three quarters across, hence 100 + 240.
TEST_F(ViewPortsTest, CameraViewsMapThroughTheInverseViewProjection) {
    Camera* camera = NewCamera(100, 200, 320, 240);
    ViewPort_Set(0, 0, 0, 640, 480, 100, 200, 320, 240, 0.0f, -1, camera->id);
    const ViewSpace space = Space(640, 480, 640, 480, false, nullptr, true);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(View_WindowToRoom(space, 0, 320, 240, &x, &y));
    EXPECT_EQ(260, x);
    EXPECT_EQ(320, y);
    ASSERT_TRUE(View_WindowToRoom(space, 0, 480, 240, &x, &y));
    EXPECT_EQ(340, x) << "a quarter of the port is a quarter of the view";

    // A moved camera is rebuilt before it is used.
    camera->viewX = 1100;
    // Writing viewX alone does not change the matrices; the flag asks for the rebuild. The
    // conversion does it first and clears the flag, so the result moves by the full 1000.
    camera->dirty = 1;
    ASSERT_TRUE(View_WindowToRoom(space, 0, 320, 240, &x, &y));
    EXPECT_EQ(1260, x);
    EXPECT_EQ(0, camera->dirty);

    // Room to port is the inverse.
    int32_t px = 0, py = 0;
    // Room x 1340 is 240 into a view 320 wide that now starts at 1100, three quarters across, so
    // it lands near 480 on the port.
    View_RoomToPort(space, 0, 1340.0f, 320.0f, &px, &py);
    EXPECT_NEAR(480, px, 1);  // truncated: float rounding may land just below
}

// A view counts when it is visible, is drawn to the screen and its port holds the point. The last
// such view wins. Here the point (400, 100) is 80 into the second port, giving 1000 + 80 and 500 +
// 100.
TEST_F(ViewPortsTest, MouseToRoomPicksTheTopmostScreenViewThatHolds) {
    room.width = 1280;
    room.height = 960;
    room.views[0].visible = 1;
    room.views[1].visible = 1;
    // View 0 on the left half shows (0, 0); view 1 on the right half shows (1000, 500).
    ViewPort_Set(0, 0, 0, 320, 480, 0, 0, 320, 480, 0.0f, -1, -1);
    ViewPort_Set(1, 320, 0, 320, 480, 1000, 500, 320, 480, 0.0f, -1, -1);
    const ViewSpace space = Space(640, 480, 640, 480, false, &room);
    int32_t x = 0, y = 0;
    View_MouseToRoom(space, 400, 100, &x, &y);
    EXPECT_EQ(1080, x);
    EXPECT_EQ(600, y);
    EXPECT_EQ(1, View_UnderMouse(space, 400, 100));
    View_MouseToRoom(space, 100, 100, &x, &y);
    EXPECT_EQ(100, x);
    EXPECT_EQ(0, View_UnderMouse(space, 100, 100));

    // Outside every port: no view; the last conversion (view 0's) stays.
    EXPECT_EQ(-1, View_UnderMouse(space, 700, 10));
    // Views are tried from the last to the first and each try writes its result, so what remains
    // is view 0's mapping carried past its port. As that view is one to one from the origin, the
    // window position itself comes back.
    View_MouseToRoom(space, 700, 10, &x, &y);
    EXPECT_EQ(700, x);
    EXPECT_EQ(10, y);

    // A view drawn to a surface is no candidate; with none left the window
    // scales to the room.
    ViewPort_Set(1, 320, 0, 320, 480, 1000, 500, 320, 480, 0.0f, 5, -1);
    // With view 1 on a surface and view 0 hidden, no conversion is tried. The window is stretched
    // over the room instead: 400 * 1280 / 640 is 800 and 100 * 960 / 480 is 200.
    room.views[0].visible = 0;
    EXPECT_EQ(-1, View_UnderMouse(space, 400, 100));
    View_MouseToRoom(space, 400, 100, &x, &y);
    EXPECT_EQ(800, x);
    EXPECT_EQ(200, y);
}

TEST_F(ViewPortsTest, MouseToRoomWithoutARoomTakesOffTheBar) {
    const ViewSpace space = Space(1000, 600, 640, 480, true);
    int32_t x = 0, y = 0;
    // Only the bar of 100 is subtracted. The picture's scale of 1.25 is not undone, or the result
    // would be 40 and 32.
    View_MouseToRoom(space, 150, 40, &x, &y);
    EXPECT_EQ(50, x);
    EXPECT_EQ(40, y);
    EXPECT_EQ(-1, View_UnderMouse(space, 150, 40));
}

// The second camera starts at 2000 while its port starts at 320, so 480 is 160 into the port and
// gives 2160. The result shows both which port was hit and that its own camera did the mapping.
TEST_F(ViewPortsTest, MouseToRoomWithCamerasHitTestsThePorts) {
    room.views[0].visible = 1;
    room.views[1].visible = 1;
    Camera* left = NewCamera(0, 0, 320, 480);
    Camera* right = NewCamera(2000, 0, 320, 480);
    ViewPort_Set(0, 0, 0, 320, 480, 0, 0, 320, 480, 0.0f, -1, left->id);
    ViewPort_Set(1, 320, 0, 320, 480, 2000, 0, 320, 480, 0.0f, -1, right->id);
    const ViewSpace space = Space(640, 480, 640, 480, false, &room, true);
    EXPECT_EQ(1, View_UnderMouse(space, 480, 240));
    EXPECT_EQ(0, View_UnderMouse(space, 160, 240));
    int32_t x = 0, y = 0;
    View_MouseToRoom(space, 480, 240, &x, &y);
    EXPECT_EQ(2160, x);
}

// The inverse of the window conversion for plain views: (132 - 100) * 640 / 320 is 64. It returns
// no success flag, so when the mapping is impossible it hands back the input rounded, again with
// halves to even: 3.5 gives 4 and -1.5 gives -2.
TEST_F(ViewPortsTest, RoomToPortRoundsAndTurnsBack) {
    const ViewSpace space = Space(640, 480, 640, 480);
    ViewPort_Set(1, 0, 0, 640, 480, 100, 50, 320, 240, 0.0f, -1, -1);
    Plain(3, 0, 0, 640, 480, 90.0f);
    ViewPort_Set(5, 0, 0, 640, 480, 0, 0, 0, 480, 0.0f, -1, -1);  // view without width
    struct Case {
        const char* what;
        int32_t view;
        float x, y;
        int32_t px, py;
    };
    const Case cases[] = {
        {"scaled", 1, 132.0f, 74.0f, 64, 48},
        {"rotated back", 3, 320.0f, 340.0f, 420, 240},
        {"rotation centre", 3, 320.0f, 240.0f, 320, 240},
        {"view without size: rounded input", 5, 2.5f, 3.5f, 2, 4},
        {"index out of range: rounded input", 40, 10.4f, -1.5f, 10, -2},
        {"record not shown still converts", 1, 100.0f, 50.0f, 0, 0},
    };
    // Clearing hides the record but leaves its rectangles in place. This direction still uses
    // them, whereas the window conversion refuses a record that is not shown.
    ViewPort_Clear(1);
    for (const Case& c : cases) {
        int32_t px = -99, py = -99;
        View_RoomToPort(space, c.view, c.x, c.y, &px, &py);
        EXPECT_EQ(c.px, px) << c.what;
        EXPECT_EQ(c.py, py) << c.what;
    }
}

}  // namespace test_view_ports
