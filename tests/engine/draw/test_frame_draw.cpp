// The frame draw on the recording device: the order of the draw events, the
// application surface made and freed, the unbalanced surface stack that loses
// the GUI, the letterboxed application surface, the window's clear left to
// its bars, a near-empty GUI surface drawn over its box only, the drawable
// size at room start and the camera cache.
#include "tests/engine/draw/DrawTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewPorts.h"

namespace test_frame_draw {

using namespace drawtest;

class FrameDrawTest : public FrameTest {
protected:
    // The draw events logged, as "type,subtype", in order.
    static std::vector<std::string> Events() {
        std::vector<std::string> out;
        for (const std::string& line : Log())
            if (line.rfind("event ", 0) == 0) out.push_back(line.substr(6, line.find(" of") - 6));
        return out;
    }
};

TEST_F(FrameDrawTest, AFrameRunsTheDrawEventsInOrderIntoTheApplicationSurface) {
    Drawer();
    Graphics_DrawFrame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"8,76", "8,72", "8,0", "8,73", "8,77", "8,74", "8,64", "8,75"}));
    const int32_t app = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(app));
    EXPECT_EQ(Surface_GetWidth(app), 640);
    EXPECT_EQ(Surface_GetHeight(app), 480);
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_TRUE(Frame_State().appSurfaceInUse);

    // Disabled: the surface goes and the room is drawn straight to the screen.
    Frame_State().appSurfaceEnabled = false;
    Log().clear();
    Graphics_DrawFrame();
    EXPECT_FALSE(Surface_Exists(app));
    EXPECT_EQ(Surface_GetApplicationSurface(), kSurfaceNoApplication);
    EXPECT_FALSE(Frame_State().appSurfaceInUse);
    EXPECT_EQ(Events().size(), 8u);
}

TEST_F(FrameDrawTest, ASurfaceLeftSetInDrawShowsTheMessageAndLosesTheGui) {
    Drawer();
    const int32_t surface = Surface_Create(32, 32, -1);
    ASSERT_GE(surface, 0);
    drawEvents.onEvent = [surface](CInstance*, int32_t type, int32_t subtype) {
        if (type == 8 && subtype == 0) Surface_SetTarget(0, surface);
    };
    Graphics_DrawFrame();
    EXPECT_EQ(Events(), (std::vector<std::string>{"8,76", "8,72", "8,0", "8,73", "8,77"}));
    EXPECT_TRUE(console.Contains(std::string("ERROR!!! :: ") + kUnbalancedSurfaceStackText));

    // Balanced again, the next frame has its GUI.
    while (Surface_StackCount() > 0) Surface_ResetTarget();
    drawEvents.onEvent = nullptr;
    Log().clear();
    console.lines.clear();
    Graphics_DrawFrame();
    EXPECT_EQ(Events().size(), 8u);
    EXPECT_FALSE(console.Contains("Unbalanced"));
}

// On a device that copies texels, the frame's application surface, of the
// window's size and drawn plainly over the whole window, is copied onto the
// frame instead of drawn; on one that cannot, it is drawn as before.
TEST_F(FrameDrawTest, TheApplicationSurfaceIsCopiedOntoTheFrameWhereTheDeviceCopiesTexels) {
    const bool made = Texture_ScreenTexture() == nullptr;
    if (made) Texture_CreateBuiltins();
    GPUTexture* frame = Texture_ScreenTexture();
    ASSERT_NE(frame, nullptr);
    RenderTarget_Set(0, frame);
    Graphics_DrawFrame();
    const int32_t app = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(app));
    ASSERT_EQ(Surface_GetWidth(app), frame->width);
    ASSERT_EQ(Surface_GetHeight(app), frame->height);
    DevTexture2D* appTexture = Texture_GetHandle(Surface_Get(app)->texture)->d3d->texture;
    for (const bool copies : {false, true, false}) {
        SCOPED_TRACE(copies);
        device->AllowTexelCopies(copies);
        device->ClearRecords();
        RenderTarget_Set(0, frame);
        Graphics_DrawFrame();
        Batch_Flush();
        const GPURecord* copy = device->Last(GPURecordKind::CopyTexels);
        ASSERT_EQ(copy != nullptr, copies);
        int32_t drawsOfApp = 0;
        for (int32_t i = 0; i < device->DrawCount(); ++i)
            if (device->DrawTexture(i, 0) == appTexture) ++drawsOfApp;
        EXPECT_EQ(drawsOfApp, copies ? 0 : 1);
        if (copy) {
            EXPECT_EQ(copy->object, frame->d3d->texture);
            EXPECT_EQ(copy->other, appTexture);
        }
    }
    device->AllowTexelCopies(false);
    if (made) Texture_DeleteBuiltins();
}

TEST_F(FrameDrawTest, TheApplicationSurfaceKeepsItsAspectInsideTheWindow) {
    const int32_t surface = Surface_Create(100, 50, -1);
    ASSERT_GE(surface, 0);
    const struct {
        bool keep;
        int32_t width, height;
        float left, top, right, bottom;
    } cases[] = {
        {true, 200, 200, 0, 50, 200, 150},   // bars above and below
        {true, 400, 100, 100, 0, 300, 100},  // bars at the sides
        {false, 200, 200, 0, 0, 200, 200},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.width * 1000 + k.height);
        Drawn();
        AppSurface_DrawToWindow(surface, 0, 0, k.width, k.height, k.keep, false, true);
        const auto items = Drawn();
        ASSERT_EQ(items.size(), 1u);
        EXPECT_FLOAT_EQ(std::min(items[0].x, items[0].x2), k.left);
        EXPECT_FLOAT_EQ(std::min(items[0].y, items[0].y2), k.top);
        EXPECT_FLOAT_EQ(std::max(items[0].x, items[0].x2), k.right);
        EXPECT_FLOAT_EQ(std::max(items[0].y, items[0].y2), k.bottom);
    }
    AppSurface_DrawToWindow(surface + 100, 0, 0, 200, 200, true, false, true);
    EXPECT_TRUE(Drawn().empty());
}

// The window's clear before Post-Draw waits for what comes next: the
// application surface drawn over the whole window needs none, a letterboxed
// one only its bars; anything else drawn first, or a read of the screen,
// carries the whole clear out.
TEST_F(FrameDrawTest, TheWindowIsClearedOnlyWhereTheApplicationSurfaceLeavesIt) {
    const bool made = Texture_ScreenTexture() == nullptr;
    if (made) Texture_CreateBuiltins();
    GPUTexture* screen = Texture_ScreenTexture();
    ASSERT_NE(screen, nullptr);
    const int32_t w = Graphics_Display().windowWidth, h = Graphics_Display().windowHeight;
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    room->clearDisplayBuffer = true;
    Graphics_Display().sceneDepth = 1;  // the frame is open
    Drawer();
    SetDrawObjects(76, {});  // no Pre-Draw: the window is cleared just before Post-Draw
    RenderTarget_Set(0, screen);
    Graphics_DrawFrame();
    const int32_t app = Surface_GetApplicationSurface();
    ASSERT_TRUE(Surface_Exists(app));
    GPUTexture* white = Texture_WhiteTexture();
    struct Case {
        const char* what;
        int32_t appW, appH;
        bool keepAspect;
        bool drawFirst;  // Post-Draw draws a blended quad before the application surface
        std::vector<GPURect> bars;
        bool whole;
    };
    const Case cases[] = {
        {"the window's size", 640, 480, false, false, {}, false},
        {"stretched", 320, 200, false, false, {}, false},
        {"bars above and below", 640, 240, true, false, {{0, 0, 640, 120}, {0, 360, 640, 480}}, false},
        {"bars at the sides", 320, 480, true, false, {{0, 0, 160, 480}, {480, 0, 640, 480}}, false},
        {"something drawn first", 640, 480, false, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Surface_Resize(app, c.appW, c.appH));
        Graphics_Display().keepAspect = c.keepAspect;
        drawEvents.onEvent = [&](CInstance*, int32_t type, int32_t subtype) {
            if (type != 8 || subtype != 77 || !c.drawFirst) return;
            const float corners[8] = {0, 0, 8, 0, 8, 8, 0, 8}, uv[4] = {0, 0, 1, 1};
            const uint32_t colours[4] = {0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu};
            Graphics_WriteQuad4(white, corners, uv, colours);
        };
        device->ClearRecords();
        RenderTarget_Set(0, screen);
        Graphics_DrawFrame();
        Batch_Flush();
        int32_t wholeClears = 0;
        std::vector<GPURect> rects;
        for (const GPURecord& r : device->Records()) {
            if (r.other != screen->d3d->texture) continue;
            if (r.kind == GPURecordKind::ClearTarget) ++wholeClears;
            if (r.kind == GPURecordKind::ClearTargetRects) rects.push_back(r.rect);
        }
        EXPECT_EQ(wholeClears, c.whole ? 1 : 0);
        ASSERT_EQ(rects.size(), c.bars.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].left, c.bars[i].left) << i;
            EXPECT_EQ(rects[i].top, c.bars[i].top) << i;
            EXPECT_EQ(rects[i].right, c.bars[i].right) << i;
            EXPECT_EQ(rects[i].bottom, c.bars[i].bottom) << i;
        }
    }
    drawEvents.onEvent = nullptr;

    // Drawn straight into the screen, a room that draws nothing leaves its
    // clear waiting: a read of the screen carries it out.
    Frame_State().appSurfaceEnabled = false;
    device->ClearRecords();
    RenderTarget_Set(0, screen);
    Graphics_DrawFrame();
    Batch_Flush();
    EXPECT_EQ(device->Count(GPURecordKind::ClearTarget), 0);
    uint8_t* pixel = Texture_ReadPixels(screen, 0, 0, 1, 1);
    ASSERT_NE(pixel, nullptr);
    MM_FREE(pixel);
    const GPURecord* clear = device->Last(GPURecordKind::ClearTarget);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->other, screen->d3d->texture);
    EXPECT_EQ(clear->values[3], 1.0f);  // the room's colour, opaque
    Graphics_Display().keepAspect = false;
    if (made) Texture_DeleteBuiltins();
}

// A surface cleared transparent with one sprite drawn into it, drawn in the
// GUI with nearest texels: only the tiles the sprite touched are drawn (the
// rest would change nothing). Cleared to an opaque colour, or filtered (the
// touched texels then reach a little into their neighbours), it is drawn whole.
TEST_F(FrameDrawTest, AGuiLayerWithOneSpriteIsDrawnOverTheSpritesBoxOnly) {
    const int32_t surface = Surface_Create(128, 96, -1);
    ASSERT_GE(surface, 0);
    GPUTexture* white = Texture_WhiteTexture();
    uint32_t clearColour = 0x00FFFFFFu;
    drawEvents.onEvent = [&](CInstance*, int32_t type, int32_t subtype) {
        if (type != 8 || subtype != 64) return;
        Surface_SetTarget(0, surface);
        Draw_ClearAlpha(clearColour & 0xFFFFFFu, float(clearColour >> 24) / 255.0f);
        const float corners[8] = {40, 20, 50, 20, 50, 30, 40, 30}, uv[4] = {0, 0, 1, 1};
        const uint32_t colours[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
        Graphics_WriteQuad4(white, corners, uv, colours);
        Surface_ResetTarget();
        Surface_Draw(surface, 200, 100);
    };
    Drawer();
    const bool interpolation = Texture_GetInterpolation();
    struct Case {
        bool transparent, filtered;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.transparent ? "transparent" : "opaque") + (c.filtered ? ", filtered" : ""));
        const bool parts = c.transparent && !c.filtered;
        clearColour = c.transparent ? 0x00FFFFFFu : 0xFFFFFFFFu;
        Texture_SetInterpolation(c.filtered);
        device->ClearRecords();
        Graphics_DrawFrame();
        Batch_Flush();
        const GPUTexture* surfaceTexture = Texture_GetHandle(Surface_Get(surface)->texture);
        ASSERT_TRUE(surfaceTexture && surfaceTexture->d3d);
        std::vector<BatchVertex> drawn;
        for (int32_t i = 0; i < device->DrawCount(); ++i)
            if (device->DrawTexture(i, 0) == surfaceTexture->d3d->texture) {
                const auto v = device->DrawVertices<BatchVertex>(i);
                drawn.insert(drawn.end(), v.begin(), v.end());
            }
        ASSERT_EQ(drawn.size(), 6u);
        float left = drawn[0].x, right = drawn[0].x, top = drawn[0].y, bottom = drawn[0].y;
        for (const BatchVertex& v : drawn) {
            left = std::min(left, v.x), right = std::max(right, v.x);
            top = std::min(top, v.y), bottom = std::max(bottom, v.y);
        }
        // The sprite's tiles (16 x 16 texels: columns 32..63, row 16..31) or the whole surface.
        EXPECT_FLOAT_EQ(left, parts ? 232.0f : 200.0f);
        EXPECT_FLOAT_EQ(right, parts ? 264.0f : 328.0f);
        EXPECT_FLOAT_EQ(top, parts ? 116.0f : 100.0f);
        EXPECT_FLOAT_EQ(bottom, parts ? 132.0f : 196.0f);
    }
    Texture_SetInterpolation(interpolation);
    drawEvents.onEvent = nullptr;
}

TEST_F(FrameDrawTest, TheDrawableAreaFollowsTheViewPortsOrTheRoomCappedByTheWindow) {
    const struct {
        const char* what;
        bool views;
        int32_t roomW, roomH, portW, portH;
        int32_t width, height;
    } cases[] = {
        {"ports inside 8 x 8", true, 640, 480, 4, 6, 8, 8},
        {"ports", true, 640, 480, 300, 200, 300, 200},
        {"no views: the room", false, 320, 240, 0, 0, 320, 240},
        {"no views: capped", false, 2000, 100, 0, 0, 640, 100},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        room->viewsEnabled = k.views;
        room->width = k.roomW;
        room->height = k.roomH;
        room->views[0].visible = 1;
        room->views[0].wport = k.portW;
        room->views[0].hport = k.portH;
        Graphics_ResizeForRoom();
        int32_t w = 0, h = 0;
        Graphics_GetDrawableSize(&w, &h);
        EXPECT_EQ(w, k.width);
        EXPECT_EQ(h, k.height);
    }
}

TEST_F(FrameDrawTest, ViewsDrawWithTheirCamerasAndAViewSurfaceTakesItsOwnViewport) {
    Drawer();
    room->viewsEnabled = 1;
    const int32_t surface = Surface_Create(64, 32, -1);
    ASSERT_GE(surface, 0);
    RoomView& v0 = room->views[0];
    v0.visible = 1;
    v0.xport = 0;
    v0.yport = 0;
    v0.wport = 320;
    v0.hport = 480;
    RoomView& v1 = room->views[1];
    v1 = v0;
    v1.xport = 320;
    v1.surfaceId = surface;
    std::vector<std::string> viewports;
    drawEvents.onEvent = [&viewports](CInstance*, int32_t type, int32_t subtype) {
        if (type != 8 || subtype != 0) return;
        int32_t x, y, w, h;
        Graphics_GetViewport(&x, &y, &w, &h);
        viewports.push_back(std::to_string(Frame_State().currentView) + ":" + std::to_string(x) + "," +
                            std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) + " target " +
                            std::to_string(Surface_GetTarget()));
    };
    Graphics_DrawFrame();
    const std::string app = std::to_string(Surface_GetApplicationSurface());
    EXPECT_EQ(viewports, (std::vector<std::string>{"0:0,0,320,480 target " + app,
                                                    "1:0,0,64,32 target " + std::to_string(surface)}));
    EXPECT_EQ(Frame_State().currentView, 0);
    EXPECT_EQ(Surface_StackCount(), 0);
}

TEST_F(FrameDrawTest, EqualViewRectanglesShareOneCachedCamera) {
    Camera* a = CameraManager_CreateCamera();
    Camera* b = CameraManager_CreateCamera();
    ASSERT_TRUE(a && b);
    View_SetupCamera(10, 20, 300, 200, 0, a);
    // A cached camera is copied as it was stored, even after its source changes.
    a->viewProjection.m[0] = 123.0f;
    View_SetupCamera(10, 20, 300, 200, 0, b);
    EXPECT_NE(b->viewProjection.m[0], 123.0f);
    EXPECT_FLOAT_EQ(b->viewX, 10.0f);
    EXPECT_FLOAT_EQ(b->viewWidth, 300.0f);
    View_SetupCamera(10, 20, 300, 201, 0, b);
    EXPECT_FLOAT_EQ(b->viewHeight, 201.0f);
}

}  // namespace test_frame_draw
