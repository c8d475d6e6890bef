// The frame draw's profiler markers and reset-target time, the culling under
// its view transforms, the screen passes drawn without culling and the
// perspective flag given back at the end of the frame.
#include "tests/engine/draw/DrawTestSupport.h"

#include <string>
#include <vector>

#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/ViewPorts.h"

namespace test_frame_draw_passes {

using namespace drawtest;

bool g_recording = false;
std::vector<std::string> g_marks;
uint64_t g_clock = 0;

void MarkPush(int32_t section) { g_marks.push_back("push " + std::to_string(section)); }
void MarkPop() { g_marks.push_back("pop"); }
// Every reading moves the clock on by 5 microseconds.
uint64_t Tick() { return g_clock += 5; }

class FramePassesTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_recording = false;
        g_marks.clear();
        g_clock = 0;
        savedOrtho_ = Graphics_OrthoProjection;
    }
    void TearDown() override {
        Frame_SetDrawProfiler(nullptr);
        Graphics_OrthoProjection = savedOrtho_;
        FrameTest::TearDown();
    }
    // Two visible views side by side.
    void TwoViews() {
        room->viewsEnabled = 1;
        for (int32_t k = 0; k < 2; ++k) {
            RoomView& v = room->views[k];
            v.visible = 1;
            v.wview = v.wport = 320;
            v.hview = v.hport = 480;
            v.xport = 320 * k;
        }
    }
    static std::pair<int32_t, int32_t> WindowSize() {
        return {Graphics_Display().windowWidth, Graphics_Display().windowHeight};
    }
    void InstallProfiler(bool clock) {
        const FrameDrawProfiler profiler{&g_recording, MarkPush, MarkPop, clock ? Tick : nullptr};
        Frame_SetDrawProfiler(&profiler);
    }

private:
    bool savedOrtho_ = false;
};

TEST_F(FramePassesTest, TheFrameAndEachRoomViewAreProfiledWhileRecording) {
    Drawer();
    TwoViews();
    InstallProfiler(false);
    Graphics_DrawFrame();
    EXPECT_TRUE(g_marks.empty());  // not recording

    g_recording = true;
    Graphics_DrawFrame();
    EXPECT_EQ(g_marks, (std::vector<std::string>{"push 12", "push 13", "pop", "push 13", "pop", "pop"}));

    // Recording stops inside the frame: the open markers are not popped.
    g_marks.clear();
    drawEvents.onEvent = [](CInstance*, int32_t type, int32_t subtype) {
        if (type == 8 && subtype == 0) g_recording = false;
    };
    Graphics_DrawFrame();
    EXPECT_EQ(g_marks, (std::vector<std::string>{"push 12", "push 13"}));

    // Without views the room is one view.
    drawEvents.onEvent = nullptr;
    g_recording = true;
    g_marks.clear();
    room->viewsEnabled = 0;
    Graphics_DrawFrame();
    EXPECT_EQ(g_marks, (std::vector<std::string>{"push 12", "push 13", "pop", "pop"}));

    Frame_SetDrawProfiler(nullptr);
    g_marks.clear();
    Graphics_DrawFrame();
    EXPECT_TRUE(g_marks.empty());
}

TEST_F(FramePassesTest, ViewClearsAndTheApplicationTargetResetAreTimed) {
    Drawer();
    TwoViews();
    InstallProfiler(true);
    const struct {
        const char* what;
        bool showColour;
        bool appSurface;
        uint64_t time;  // 5 per timed scope
    } cases[] = {
        // Every view clears depth in version-2 mode; the application target reset is timed too.
        {"two view clears and the reset", true, true, 15},
        {"no colour: depth clears still", false, true, 15},
        {"no application surface", true, false, 10},
    };
    const bool savedVersion = Version2Mode;
    Version2Mode = true;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        room->showColour = k.showColour;
        Frame_State().appSurfaceEnabled = k.appSurface;
        Frame_State().resetTargetTime = 0;
        Graphics_DrawFrame();
        EXPECT_EQ(Frame_State().resetTargetTime, k.time);
    }
    // Legacy rooms without 3D and without a background colour clear nothing.
    Version2Mode = false;
    room->showColour = false;
    Frame_State().appSurfaceEnabled = true;
    Frame_State().resetTargetTime = 0;
    Graphics_DrawFrame();
    EXPECT_EQ(Frame_State().resetTargetTime, 5u);
    Version2Mode = savedVersion;
}

TEST_F(FramePassesTest, ScreenPassesDrawWithoutCullingAndViewsCull) {
    Drawer();
    std::vector<std::string> seen;
    drawEvents.onEvent = [&seen](CInstance*, int32_t type, int32_t subtype) {
        if (type == 8) seen.push_back(std::to_string(subtype) + (Graphics_OrthoProjection ? " ortho" : ""));
    };
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        seen.clear();
        Graphics_OrthoProjection = before;
        Graphics_DrawFrame();
        const char* view = before ? " ortho" : "";
        EXPECT_EQ(seen, (std::vector<std::string>{"76 ortho", std::string("72") + view, std::string("0") + view,
                                                  std::string("73") + view, "77 ortho", "74 ortho", "64 ortho",
                                                  "75 ortho"}));
        EXPECT_EQ(Graphics_OrthoProjection, before);
    }
}

TEST_F(FramePassesTest, ASpriteOffTheWindowIsStillDrawnInTheGui) {
    Drawer();
    room->width = 640;
    room->height = 480;
    // In Draw GUI a sprite far outside the window is drawn; in Draw it is culled.
    std::vector<std::string> drawn;
    drawEvents.onEvent = [this, &drawn](CInstance*, int32_t type, int32_t subtype) {
        if (type != 8 || (subtype != 0 && subtype != 64)) return;
        Drawn();
        made[0]->DrawExt(0, 5000, 5000, 1, 1, 0, 0xFFFFFF, 1);
        drawn.push_back(std::to_string(subtype) + ":" + std::to_string(Drawn().size()));
    };
    Graphics_DrawFrame();
    EXPECT_EQ(drawn, (std::vector<std::string>{"0:0", "64:1"}));
}

TEST_F(FramePassesTest, ThePerspectiveFlagComesBackAtTheEndOfTheFrame) {
    Drawer();
    for (int32_t subtype : {0, 77, 64}) {
        SCOPED_TRACE(subtype);
        D3D_SetPerspective(true);
        drawEvents.onEvent = [subtype](CInstance*, int32_t type, int32_t s) {
            if (type == 8 && s == subtype) D3D_SetPerspective(false);
        };
        Graphics_DrawFrame();
        EXPECT_EQ(gpuState.legacy.perspective, 1);
    }
    D3D_SetPerspective(false);
    drawEvents.onEvent = [](CInstance*, int32_t type, int32_t s) {
        if (type == 8 && s == 0) D3D_SetPerspective(true);
    };
    Graphics_DrawFrame();
    EXPECT_EQ(gpuState.legacy.perspective, 0);
}

TEST_F(FramePassesTest, AMovedWorldCullsAgainstTheViewSeenThroughIt) {
    // The view shows 0..100; a sprite at 250 is off it unless the world moves it in.
    Graphics_OrthoProjection = false;
    Graphics_SetViewBoundsRect({0, 0, 100, 100});
    const struct {
        const char* what;
        float tx, scale;
        float x;
        size_t drawn;
    } cases[] = {
        {"identity: off the view", 0, 1, 250, 0},
        {"moved in by -200", -200, 1, 250, 1},
        {"moved away", 200, 1, 50, 0},
        {"scaled down by 4", 0, 0.25f, 250, 1},
        {"scaled up by 4", 0, 4, 90, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Matrix world;
        Matrix_Identity(world);
        world.m[0] = world.m[5] = k.scale;
        world.m[12] = k.tx;
        GR_3D_SetMatrices(&world, nullptr, nullptr);
        Drawn();
        made[0]->DrawExt(0, k.x, 50, 1, 1, 0, 0xFFFFFF, 1);
        made[0]->Draw(0, k.x, 50);
        EXPECT_EQ(Drawn().size(), 2 * k.drawn);
    }
    Matrix identity;
    Matrix_Identity(identity);
    GR_3D_SetMatrices(&identity, nullptr, nullptr);
}

TEST_F(FramePassesTest, TheCullingBoxIsTheViewThroughTheInverseWorldAndGoesStaleOnChanges) {
    auto world = [](float m0, float m1, float m4, float m5, float tx, float ty) {
        Matrix w;
        Matrix_Identity(w);
        w.m[0] = m0, w.m[1] = m1, w.m[4] = m4, w.m[5] = m5, w.m[12] = tx, w.m[13] = ty;
        GR_3D_SetMatrices(&w, nullptr, nullptr);
    };
    const struct {
        const char* what;
        float m0, m1, m4, m5, tx, ty;
        ViewBounds box;
    } cases[] = {
        {"identity", 1, 0, 0, 1, 0, 0, {0, 0, 100, 50}},
        // (x, y) -> (-y, x): the view comes back as (y, -x).
        {"a quarter turn", 0, 1, -1, 0, 0, 0, {0, -100, 50, 0}},
        {"moved by a fraction: truncated toward zero", 1, 0, 0, 1, 10.5f, -0.5f, {-10, 0, 89, 50}},
        {"scaled by 2", 2, 0, 0, 2, 0, 0, {0, 0, 50, 25}},
        {"flat: nothing is culled", 0, 0, 0, 1, 0, 0, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
    };
    Graphics_SetViewBoundsRect({0, 0, 100, 50});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        world(k.m0, k.m1, k.m4, k.m5, k.tx, k.ty);
        EXPECT_TRUE(Graphics_ViewBoundsStale());
        const ViewBounds& b = Graphics_UpdateViewBounds();
        EXPECT_FALSE(Graphics_ViewBoundsStale());
        EXPECT_EQ(b.left, k.box.left);
        EXPECT_EQ(b.top, k.box.top);
        EXPECT_EQ(b.right, k.box.right);
        EXPECT_EQ(b.bottom, k.box.bottom);
        // The view bounds themselves stay in room units.
        EXPECT_EQ(Graphics_GetViewBounds().right, 100);
    }
    world(1, 0, 0, 1, 0, 0);

    // Not stale: the box is kept even when asked again.
    Graphics_UpdateViewBounds();
    EXPECT_FALSE(Graphics_ViewBoundsStale());
    EXPECT_EQ(Graphics_UpdateViewBounds().right, 100);
    // New view bounds, a legacy view and a target change make it stale.
    Graphics_SetViewBounds(0, 0, 30, 30, 0);
    EXPECT_TRUE(Graphics_ViewBoundsStale());
    EXPECT_EQ(Graphics_UpdateViewBounds().right, 30);
    Graphics_SetView(0, 0, 60, 60, 0);
    EXPECT_TRUE(Graphics_ViewBoundsStale());
    EXPECT_EQ(Graphics_UpdateViewBounds().right, 60);
    const int32_t surface = Surface_Create(16, 16, -1);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    EXPECT_TRUE(Graphics_ViewBoundsStale());
    Graphics_UpdateViewBounds();
    Surface_ResetTarget();
    EXPECT_TRUE(Graphics_ViewBoundsStale());
    Graphics_InvalidateViewBounds();
    EXPECT_TRUE(Graphics_ViewBoundsStale());
}

TEST_F(FramePassesTest, WithoutTheApplicationSurfaceItsSizeIsTheWindows) {
    Drawer();
    Graphics_SetDrawableSize(320, 200);
    Graphics_DrawFrame();
    ASSERT_TRUE(Surface_Exists(Surface_GetApplicationSurface()));
    EXPECT_EQ(Surface_GetApplicationWidth(), 320);
    EXPECT_EQ(Surface_GetApplicationHeight(), 200);

    Frame_State().appSurfaceEnabled = false;
    Graphics_DrawFrame();
    EXPECT_EQ(Surface_GetApplicationWidth(), WindowSize().first);
    EXPECT_EQ(Surface_GetApplicationHeight(), WindowSize().second);

    // Back on: made again at the wanted size.
    Frame_State().appSurfaceEnabled = true;
    Graphics_DrawFrame();
    EXPECT_TRUE(Surface_Exists(Surface_GetApplicationSurface()));
    EXPECT_EQ(Surface_GetApplicationWidth(), 320);
    EXPECT_EQ(Surface_GetApplicationHeight(), 200);
}

// A pending resize of the application surface: to its own size the texture
// stays (games ask every frame); to another size it is made again at that size.
bool g_resizePending = false;
int32_t g_resizeW = 0, g_resizeH = 0;
bool TakeResize(int32_t* w, int32_t* h) {
    if (!g_resizePending) return false;
    g_resizePending = false;
    *w = g_resizeW;
    *h = g_resizeH;
    return true;
}

TEST_F(FramePassesTest, AResizeToTheApplicationSurfacesOwnSizeKeepsItsTexture) {
    Drawer();
    Graphics_SetDrawableSize(320, 200);
    const FrameServices saved = Frame_Services();
    FrameServices services = saved;
    services.takeAppSurfaceResize = TakeResize;
    Frame_SetServices(&services);
    Graphics_DrawFrame();
    const int32_t id = Surface_GetApplicationSurface();
    ASSERT_GE(Surface_GetTexture(id), 0);

    struct Case {
        int32_t w, h;
        bool keeps;
    };
    for (const Case c : {Case{320, 200, true}, Case{320, 200, true}, Case{200, 100, false}, Case{200, 100, true}}) {
        device->ClearRecords();
        g_resizePending = true;
        g_resizeW = c.w;
        g_resizeH = c.h;
        Graphics_DrawFrame();
        // The texture id of a freed texture is given out again: the device says whether one was made.
        EXPECT_EQ(device->Count(GPURecordKind::CreateTexture2D) == 0, c.keeps) << c.w << "x" << c.h;
        EXPECT_EQ(Surface_GetWidth(id), c.w);
        EXPECT_EQ(Surface_GetHeight(id), c.h);
    }
    Frame_SetServices(&saved);
}

}  // namespace test_frame_draw_passes
