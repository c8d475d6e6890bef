// Surfaces on the recording device: the table and its ids, render-target
// creation and sizes, the application surface's remembered size, the target
// stack (pushes, same-surface sets, slots 1..3, the two full-stack limits,
// unbalanced resets, what a reset restores), freeing while set, resizing
// while on the stack, drawing a surface, and grabbing its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Matrix.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/Fatal.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_surface {

// What the target stack asked of the view set-up.
struct ViewCall {
    int kind;  // 0 plain view, 1 default camera, 2 camera set-up
    // The order is x, y, width, height, angle, the same as in g_lastView, so a saved view and a
    // recorded call can be compared value by value.
    float values[5];
    // Stays null for kinds 0 and 1; SetupCamera is the one recorder that stores a camera here.
    Camera* camera;
};
std::vector<ViewCall> g_viewCalls;
// What GetView answers. SetView does not write it, so it keeps whatever the test put there, and a
// reset that restores the view must bring back exactly these numbers.
float g_lastView[5] = {};
int32_t g_invalidations = 0;
int32_t g_guiBegins = 0;
bool g_drawingGui = false;
// Handed to the surface code by address, not through a callback, so a set reads it and a reset
// writes it directly.
bool g_cullingOff = false;
std::vector<std::string> g_fatal;

void GetView(float out[5]) {
    for (int i = 0; i < 5; ++i) out[i] = g_lastView[i];
}
void SetView(float x, float y, float w, float h, float a) { g_viewCalls.push_back({0, {x, y, w, h, a}, nullptr}); }
void SetDefaultCamera(float x, float y, float w, float h, float a) {
    g_viewCalls.push_back({1, {x, y, w, h, a}, nullptr});
}
void SetupCamera(float x, float y, float w, float h, float a, Camera* c) {
    g_viewCalls.push_back({2, {x, y, w, h, a}, c});
}
void Invalidate() { ++g_invalidations; }
bool DrawingGui() { return g_drawingGui; }
void GuiBegin() { ++g_guiBegins; }
// Returns instead of ending the program, so the call that reported the error carries on and the
// test can check its return value and the state it left behind.
void RecordFatal(const char* text) { g_fatal.emplace_back(text); }

// Differs from kTargetLevelsFull in the case of its first letter alone. The tests compare whole
// strings, so the two texts tell which limit was hit: this one is for the stack of entries.
constexpr const char* kStackFull =
    "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";
// Reported when a set needs one more render-target level than there is, which can happen while the
// entry stack still has room.
constexpr const char* kTargetLevelsFull =
    "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().";
constexpr const char* kUnbalanced = "Unbalanced surface stack. you are trying to pop a surface that has not been set.";
constexpr const char* kMissingTarget = "Trying to set a surface target that does not exist.";
constexpr const char* kResizeOnStack =
    "Surface in use via surface_set_target(). It can not be resized until it has been removed from the surface "
    "stack.";

class SurfaceTest : public texturetest::DeviceTest {
protected:
    // The base set-up comes first because the surfaces need its device. The globals this fixture
    // changes are saved before they are overwritten, so TearDown can put them back for other
    // tests.
    void SetUp() override {
        DeviceTest::SetUp();
        oldFatal_ = Fatal_SetHandler(RecordFatal);
        oldVersion_ = Version2Mode;
        oldExitCode_ = g_ExitCode;
        // 0 selects the plain view path, where sets and resets are recorded as kind 0. The camera
        // test switches it to 1 after this set-up.
        Version2Mode = 0;
        g_viewCalls.clear();
        g_fatal.clear();
        g_invalidations = 0;
        g_guiBegins = 0;
        g_drawingGui = false;
        g_cullingOff = false;
        for (float& v : g_lastView) v = 0.0f;
        SurfaceServices services;
        services.getView = GetView;
        services.setView = SetView;
        services.setDefaultCamera = SetDefaultCamera;
        services.setupCamera = SetupCamera;
        services.invalidateViewBounds = Invalidate;
        services.drawingGui = DrawingGui;
        services.guiBeginDraw = GuiBegin;
        services.spriteCullingOff = &g_cullingOff;
        Surface_SetServices(&services);
        // A known viewport to come back to: tests that set none of their own expect 0, 0, 64, 48
        // once the stack is empty again.
        Graphics_SetViewport(0, 0, 64, 48);
    }
    // The two expectations stand after the base tear-down on purpose, since they check what that
    // shut-down leaves. Moved before it, they would see the surfaces a test still had.
    void TearDown() override {
        // The texture table's shut-down empties the surface table and stack.
        Surface_SetServices(nullptr);
        CameraManager_Clear();
        Version2Mode = oldVersion_;
        g_ExitCode = oldExitCode_;
        Fatal_SetHandler(oldFatal_);
        DeviceTest::TearDown();
        EXPECT_EQ(Surface_StackCount(), 0);
        EXPECT_EQ(Surface_GetApplicationSurface(), kSurfaceNoApplication);
    }

    // Goes in two steps, from the surface id to its texture slot and from the slot to the handle.
    // The result has to be fetched again after a resize or a freed texture, because the slot may
    // be another one.
    static GPUTexture* TextureOf(int32_t id) { return Texture_GetHandle(Surface_GetTexture(id)); }
    static void ExpectViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
        // No test expects -1, so a value that the call failed to write shows up as a mismatch.
        int32_t vx = -1, vy = -1, vw = -1, vh = -1;
        Graphics_GetViewport(&vx, &vy, &vw, &vh);
        EXPECT_EQ(vx, x);
        EXPECT_EQ(vy, y);
        EXPECT_EQ(vw, w);
        EXPECT_EQ(vh, h);
    }
    // Compares the kind and the five values but not the camera pointer, which the camera test
    // checks by itself.
    static void ExpectViewCall(const ViewCall& call, int kind, float x, float y, float w, float h, float a) {
        EXPECT_EQ(call.kind, kind);
        const float want[5] = {x, y, w, h, a};
        for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(call.values[i], want[i]) << "value " << i;
    }
    // Looks for the text inside each single line, so a message split over two lines would not be
    // found.
    bool Printed(const std::string& text) const {
        for (const std::string& line : output.lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    FatalHandler oldFatal_ = nullptr;
    uint8_t oldVersion_ = 0;
    int32_t oldExitCode_ = 0;
};

// ---------------------------------------------------------------------------
// Table and sizes

TEST_F(SurfaceTest, CreateMakesARenderTargetOfTheSizeWithNewIdsCountingUp) {
    const int32_t a = Surface_Create(32, 16, -1);
    const int32_t b = Surface_Create(8, 4, -1);
    ASSERT_GE(a, 0);
    // Ids come from a counter that goes up by one per surface; other tests rely on this to predict
    // the next id.
    EXPECT_EQ(b, a + 1);
    EXPECT_TRUE(Surface_Exists(a));
    EXPECT_EQ(Surface_GetWidth(a), 32);
    EXPECT_EQ(Surface_GetHeight(a), 16);
    ASSERT_NE(Surface_Get(a), nullptr);
    EXPECT_EQ(Surface_Get(a)->id, a);
    GPUTexture* t = TextureOf(a);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->flags & kTexFlag_RenderTarget);
    EXPECT_TRUE(t->flags & kTexFlag_WantDepth);
    EXPECT_EQ(t->format, kTexFormat_RGBA8);
    EXPECT_EQ(t->width, 32);

    // A freed id is not handed out again by the counter.
    Surface_Free(a, false);
    EXPECT_FALSE(Surface_Exists(a));
    // With a = 5 and b = 6 this must give 7, although 5 is free again.
    EXPECT_EQ(Surface_Create(4, 4, -1), b + 1);

    // Without depth buffers the target has none.
    Texture_SetSurfaceDepth(false);
    const int32_t c = Surface_Create(4, 4, -1);
    EXPECT_FALSE(TextureOf(c)->flags & kTexFlag_WantDepth);

    // Unknown ids.
    EXPECT_FALSE(Surface_Exists(-5));
    EXPECT_EQ(Surface_Get(999), nullptr);
    // An unknown id gives -1 for the slot and both sizes. That differs from a surface that has
    // lost its texture, whose sizes are 0.
    EXPECT_EQ(Surface_GetTexture(999), -1);
    EXPECT_EQ(Surface_GetWidth(999), -1);
    EXPECT_EQ(Surface_GetHeight(999), -1);
    EXPECT_EQ(Surface_Create(4, 4, 999), -1);  // a new target only for an existing surface
    EXPECT_FALSE(Surface_Exists(999));
}

// Kinds 1 and 2 have formats of their own, while 0 and the unlisted 7 fall back to RGBA8. The
// extra depth flag is expected in all four cases, the fall-back ones included.
TEST_F(SurfaceTest, SpecialSurfacesTakeTheirFormatByKindAndTheExtraFlag) {
    const struct {
        int32_t kind;
        int32_t format;
    } cases[] = {{1, kTexFormat_Surface1}, {2, kTexFormat_Surface2}, {0, kTexFormat_RGBA8}, {7, kTexFormat_RGBA8}};
    for (const auto& k : cases) {
        // Adds the kind to any failure message, as all the cases share the same expectations.
        SCOPED_TRACE(k.kind);
        const int32_t id = Surface_CreateSpecial(16, 8, -1, k.kind);
        ASSERT_GE(id, 0);
        GPUTexture* t = TextureOf(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->format, k.format);
        EXPECT_TRUE(t->flags & kTexFlag_WantDepthExtra);
        EXPECT_TRUE(t->flags & kTexFlag_RenderTarget);
    }
}

TEST_F(SurfaceTest, FreeingTheTextureKeepsTheRecordAndItCanBeRecreatedOnTheSameId) {
    const int32_t a = Surface_Create(16, 16, -1);
    // Kept now because the surface answers -1 once its texture is freed, and the slot is needed to
    // check that the texture itself has gone.
    const int32_t slot = Surface_GetTexture(a);
    EXPECT_TRUE(Surface_FreeTexture(a));
    EXPECT_TRUE(Surface_Exists(a));
    EXPECT_EQ(Surface_GetTexture(a), -1);
    EXPECT_EQ(Surface_GetWidth(a), 0);
    EXPECT_EQ(Surface_GetHeight(a), 0);
    EXPECT_FALSE(Texture_Exists(slot));
    EXPECT_FALSE(Surface_FreeTexture(a + 100));

    // The record has no texture at this point, so the resize has to make a new one and cannot
    // merely compare sizes.
    EXPECT_TRUE(Surface_Resize(a, 20, 10));
    EXPECT_EQ(Surface_GetWidth(a), 20);
    EXPECT_EQ(Surface_GetHeight(a), 10);
    EXPECT_TRUE(Texture_Exists(Surface_GetTexture(a)));
    // A resize does not create a record for an unknown id; the next line checks that none
    // appeared.
    EXPECT_FALSE(Surface_Resize(a + 100, 4, 4));
    EXPECT_FALSE(Surface_Exists(a + 100));
}

TEST_F(SurfaceTest, TheApplicationSurfaceSizeIsRememberedThroughCreateResizeAndLostTexture) {
    // Asked before the surface has a record, its id answers the remembered size.
    const int32_t next = Surface_Create(2, 2, -1) + 1;
    // Names a surface that does not exist yet. No size is remembered so far, so both queries
    // answer -1.
    Surface_SetApplicationSurface(next);
    EXPECT_EQ(Surface_GetWidth(next), -1);
    EXPECT_EQ(Surface_GetHeight(next), -1);

    const int32_t app = Surface_Create(40, 30, -1);
    ASSERT_EQ(app, next);
    // Creating a surface under the application surface's id stores its size as the remembered one,
    // with no further call.
    EXPECT_EQ(Surface_GetApplicationWidth(), 40);
    EXPECT_EQ(Surface_GetApplicationHeight(), 30);

    EXPECT_TRUE(Surface_FreeTexture(app));
    // An ordinary surface without a texture answers 0, but the application surface answers 1 for
    // both sides.
    EXPECT_EQ(Surface_GetWidth(app), 1);  // the record says 0 x 0
    EXPECT_EQ(Surface_GetHeight(app), 1);
    EXPECT_EQ(Surface_Get(app)->width, 0);

    EXPECT_TRUE(Surface_Resize(app, 64, 48));
    EXPECT_EQ(Surface_GetWidth(app), 64);
    EXPECT_EQ(Surface_GetHeight(app), 48);

    // Not freed unless forced.
    Surface_Free(app, false);
    EXPECT_TRUE(Surface_Exists(app));
    Surface_Free(app, true);
    EXPECT_FALSE(Surface_Exists(app));
    // With the record gone, the remembered width still answers for this id, where any other
    // unknown id would give -1.
    EXPECT_EQ(Surface_GetWidth(app), 64);
}

TEST_F(SurfaceTest, TheApplicationValuesCanLiveInTheRunnersFields) {
    int32_t id = 0, width = 0, height = 0;
    // From here the three values are read and written through these pointers, so the locals must
    // outlive their use as storage.
    Surface_SetApplicationStorage(&id, &width, &height);
    EXPECT_EQ(id, kSurfaceNoApplication);  // the current values moved along
    EXPECT_EQ(width, -1);
    const int32_t app = Surface_Create(12, 6, -1);
    // The surface already exists, so naming it as the application surface copies its 12 x 6 into
    // the remembered size.
    Surface_SetApplicationSurface(app);
    EXPECT_EQ(id, app);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 6);
    id = 12345;  // the runner writes its field
    EXPECT_EQ(Surface_GetApplicationSurface(), 12345);
    // Put back before the storage is switched, because the current values move along and 12345
    // would otherwise be carried over.
    id = app;
    // Null pointers return the values to the module's own storage. This has to happen before the
    // locals go out of scope, as the tear-down still uses the application surface's id.
    Surface_SetApplicationStorage(nullptr, nullptr, nullptr);
    EXPECT_EQ(Surface_GetApplicationSurface(), app);
    EXPECT_EQ(Surface_GetApplicationWidth(), 12);
    Surface_FreeAll();
    // FreeAll has just cleared the application id. The local keeps its old value, which proves
    // that the storage was detached.
    EXPECT_EQ(id, app);  // no longer written
    EXPECT_EQ(Surface_GetApplicationSurface(), kSurfaceNoApplication);
    Surface_SetApplicationSurface(kSurfaceNoApplication);
}

TEST_F(SurfaceTest, FreeAllPopsTheCurrentTargetFreesEveryTextureAndForgetsTheApplicationSurface) {
    const int32_t a = Surface_Create(16, 16, -1);
    const int32_t b = Surface_Create(8, 8, -1);
    const int32_t slotA = Surface_GetTexture(a), slotB = Surface_GetTexture(b);
    Surface_SetApplicationSurface(b);
    // One entry is on the stack when everything is freed, so FreeAll has to pop it and also bring
    // the render-target level back to 0.
    ASSERT_TRUE(Surface_SetTarget(0, a));
    Surface_FreeAll();
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_EQ(RenderTarget_Level(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_FALSE(Texture_Exists(slotA));
    EXPECT_FALSE(Texture_Exists(slotB));
    EXPECT_EQ(Surface_GetApplicationSurface(), kSurfaceNoApplication);
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_TRUE(texturetest::g_boxes.empty());
}

// ---------------------------------------------------------------------------
// Targets

TEST_F(SurfaceTest, SetTargetBindsTheSurfaceWithItsViewportAndViewAndResetRestoresThem) {
    const int32_t a = Surface_Create(32, 16, -1);
    // Chosen to differ from both the fixture's viewport and the surface's 32 x 16, so the restore
    // cannot pass by accident.
    Graphics_SetViewport(5, 6, 70, 80);
    const float view[5] = {10.0f, 20.0f, 300.0f, 200.0f, 15.0f};
    for (int i = 0; i < 5; ++i) g_lastView[i] = view[i];

    // The other tests call Surface_SetTarget with a slot. This entry point takes no slot and sets
    // slot 0, as the checks below show.
    ASSERT_TRUE(Surface_SetTargetFromCode(a));
    EXPECT_EQ(Surface_StackCount(), 1);
    EXPECT_EQ(Surface_GetTarget(), a);
    EXPECT_EQ(Surface_GetTargetExt(0), a);
    EXPECT_EQ(RenderTarget_Level(), 1);
    EXPECT_EQ(RenderTarget_Get(0), TextureOf(a));
    EXPECT_TRUE(Surface_IsOnStack(a));
    ExpectViewport(0, 0, 32, 16);
    ASSERT_EQ(g_viewCalls.size(), 1u);
    // The view covers the whole surface from its origin with no angle, whatever view was active
    // before.
    ExpectViewCall(g_viewCalls[0], 0, 0, 0, 32, 16, 0);
    EXPECT_EQ(g_invalidations, 1);
    // Checks what reached the device, not just the module's own record of the target.
    const GPURecord* bound = dev->Last(GPURecordKind::SetRenderTargets);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->views[0], Texture_GetTargetView(TextureOf(a)));

    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
    EXPECT_EQ(RenderTarget_Level(), 0);
    EXPECT_FALSE(Surface_IsOnStack(a));
    ExpectViewport(5, 6, 70, 80);
    ASSERT_EQ(g_viewCalls.size(), 2u);
    // The values put into g_lastView before the set, angle included, come back as a plain view
    // call.
    ExpectViewCall(g_viewCalls[1], 0, 10, 20, 300, 200, 15);
    EXPECT_EQ(g_invalidations, 2);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(SurfaceTest, SettingTheSameSurfaceTwiceTakesTwoEntriesButChangesNothingTheSecondTime) {
    const int32_t a = Surface_Create(16, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    // The counts are taken after the first set, so any rise from here on is due to the second one.
    const int32_t bindings = dev->Count(GPURecordKind::SetRenderTargets);
    const int32_t viewports = dev->Count(GPURecordKind::SetViewport);
    const size_t viewCalls = g_viewCalls.size();

    ASSERT_TRUE(Surface_SetTarget(0, a));
    EXPECT_EQ(Surface_StackCount(), 2);
    EXPECT_EQ(RenderTarget_Level(), 1);
    EXPECT_EQ(dev->Count(GPURecordKind::SetRenderTargets), bindings);
    EXPECT_EQ(dev->Count(GPURecordKind::SetViewport), viewports);
    EXPECT_EQ(g_viewCalls.size(), viewCalls);

    // The first reset finds the targets unchanged: neither viewport nor view comes back.
    Graphics_SetViewport(1, 2, 3, 4);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_StackCount(), 1);
    EXPECT_EQ(Surface_GetTarget(), a);
    EXPECT_EQ(RenderTarget_Level(), 1);
    ExpectViewport(1, 2, 3, 4);
    EXPECT_EQ(g_viewCalls.size(), viewCalls);
    // Two sets and one reset have happened, but just the first set changed the targets and
    // invalidated the view.
    EXPECT_EQ(g_invalidations, 1);

    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_EQ(RenderTarget_Level(), 0);
    // The outer entry was saved before the first set, so it brings back the fixture's viewport
    // over the one set by hand.
    ExpectViewport(0, 0, 64, 48);
    EXPECT_EQ(g_invalidations, 2);
}

TEST_F(SurfaceTest, OtherSlotsPushNothingAndAResetRestoresWhatTheLastSlotZeroSetSaved) {
    const int32_t a = Surface_Create(16, 16, -1);
    const int32_t b = Surface_Create(16, 16, -1);
    const int32_t c = Surface_Create(16, 16, -1);
    // Slot 1 is filled while slot 0 is empty. It takes neither an entry nor a level, so no reset
    // belongs to this call.
    ASSERT_TRUE(Surface_SetTarget(1, b));
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_EQ(RenderTarget_Level(), 0);
    EXPECT_EQ(Surface_GetTargetExt(1), b);
    EXPECT_EQ(RenderTarget_Get(1), TextureOf(b));
    // The stack count is 0 here, so the query also looks at the slots in use now and not just at
    // saved entries.
    EXPECT_TRUE(Surface_IsOnStack(b));

    ASSERT_TRUE(Surface_SetTarget(0, a));  // saves {-1, b, -1, -1}
    ASSERT_TRUE(Surface_SetTarget(1, c));
    EXPECT_EQ(Surface_StackCount(), 1);
    EXPECT_EQ(Surface_GetTargetExt(1), c);
    EXPECT_EQ(RenderTarget_Get(1), TextureOf(c));
    EXPECT_TRUE(Surface_SetTarget(1, c));  // already there: nothing to do

    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_GetTarget(), -1);
    // The entry holds all four slots. c was put into slot 1 after it was saved, so the reset drops
    // c and brings b back.
    EXPECT_EQ(Surface_GetTargetExt(1), b);
    EXPECT_EQ(RenderTarget_Get(1), TextureOf(b));
    EXPECT_FALSE(Surface_IsOnStack(c));

    // Slots outside 0..3.
    EXPECT_FALSE(Surface_SetTarget(4, a));
    EXPECT_FALSE(Surface_SetTarget(-1, a));
    EXPECT_EQ(Surface_GetTargetExt(4), -1);
    EXPECT_EQ(Surface_GetTargetExt(-1), -1);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(SurfaceTest, TheEighteenthSetFailsWithTheFullStackErrorForEverySlot) {
    const int32_t a = Surface_Create(8, 8, -1);
    const int32_t b = Surface_Create(8, 8, -1);
    // Setting the same surface each time takes an entry but no new render-target level. That way
    // the 17 entries run out and the lower limit on levels is never met.
    for (int32_t i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(Surface_SetTarget(0, a)) << i;
    EXPECT_EQ(Surface_StackCount(), 17);
    EXPECT_TRUE(g_fatal.empty());

    EXPECT_FALSE(Surface_SetTarget(0, a));
    // Slot 2 would push no entry, yet it is refused as well while the stack is full.
    EXPECT_FALSE(Surface_SetTarget(2, b));
    ASSERT_EQ(g_fatal.size(), 2u);
    EXPECT_EQ(g_fatal[0], kStackFull);
    EXPECT_EQ(g_fatal[1], kStackFull);
    EXPECT_EQ(Surface_StackCount(), 17);
    EXPECT_EQ(Surface_GetTargetExt(2), -1);

    // Neither refused call left an entry, so exactly kSurfaceStackSize resets empty the stack and
    // one more is unbalanced.
    for (int32_t i = 0; i < kSurfaceStackSize; ++i) ASSERT_TRUE(Surface_ResetTarget()) << i;
    EXPECT_EQ(RenderTarget_Level(), 0);
    EXPECT_FALSE(Surface_ResetTarget());
    ASSERT_EQ(g_fatal.size(), 3u);
    EXPECT_EQ(g_fatal[2], kUnbalanced);
}

TEST_F(SurfaceTest, NineNestedChangesOfTargetOverrunTheRenderTargetLevels) {
    const int32_t ids[2] = {Surface_Create(8, 8, -1), Surface_Create(4, 4, -1)};
    // Alternating between two surfaces makes each set a real change, and each change takes a
    // level. Repeating one surface would take entries alone.
    for (int32_t i = 0; i < kRenderTargetLevels - 1; ++i) ASSERT_TRUE(Surface_SetTarget(0, ids[i % 2])) << i;
    EXPECT_EQ(RenderTarget_Level(), kRenderTargetLevels - 1);
    const int32_t current = Surface_GetTarget();
    // Picks whichever surface is not current, because setting the current one again would need no
    // new level and would succeed.
    EXPECT_FALSE(Surface_SetTarget(0, current == ids[0] ? ids[1] : ids[0]));
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], kTargetLevelsFull);
    EXPECT_EQ(Surface_GetTarget(), current);
    // The failed set kept its entry: it takes a reset that changes nothing.
    EXPECT_EQ(Surface_StackCount(), kRenderTargetLevels);
    // One reset more than the sets that succeeded. The first takes off the entry of the failed
    // set, and the others undo the kRenderTargetLevels - 1 real changes.
    for (int32_t i = 0; i < kRenderTargetLevels; ++i) ASSERT_TRUE(Surface_ResetTarget()) << i;
    EXPECT_EQ(RenderTarget_Level(), 0);
    EXPECT_EQ(Surface_GetTarget(), -1);
}

TEST_F(SurfaceTest, RefusedSetsChangeNothing) {
    const int32_t a = Surface_Create(8, 8, -1);
    EXPECT_FALSE(Surface_SetTarget(0, a + 50));
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], kMissingTarget);

    // A surface whose texture was freed.
    ASSERT_TRUE(Surface_FreeTexture(a));
    EXPECT_FALSE(Surface_SetTarget(0, a));
    // Still 1: a surface without a texture is refused without a fatal error, unlike an id that
    // does not exist.
    EXPECT_EQ(g_fatal.size(), 1u);

    // Without a device.
    ASSERT_TRUE(Surface_Resize(a, 8, 8));
    IGPUDevice* device = Graphics_Display().device;
    Graphics_Display().device = nullptr;
    EXPECT_FALSE(Surface_SetTarget(0, a));
    // Put back right after the one call under test, since the rest of the test and the tear-down
    // need the device.
    Graphics_Display().device = device;
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_EQ(RenderTarget_Level(), 0);
    EXPECT_EQ(g_viewCalls.size(), 0u);

    // A reset with nothing set.
    EXPECT_FALSE(Surface_ResetTarget());
    ASSERT_EQ(g_fatal.size(), 2u);
    EXPECT_EQ(g_fatal[1], kUnbalanced);
}

TEST_F(SurfaceTest, TheCullingSwitchIsSavedAndRestored) {
    const int32_t a = Surface_Create(8, 8, -1);
    g_cullingOff = true;
    ASSERT_TRUE(Surface_SetTarget(0, a));
    // Flipped after the set, so the reset has to write the saved true back for the last check to
    // hold.
    g_cullingOff = false;
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_TRUE(g_cullingOff);
}

TEST_F(SurfaceTest, WithCamerasTheDefaultCameraTakesTheSurfaceAndTheActiveCameraGetsItsMatricesBack) {
    // Turns on the camera path: a set asks for the default camera (kind 1) and a reset for the
    // camera set-up (kind 2).
    Version2Mode = 1;
    Camera* camera = CameraManager_CreateCamera();
    ASSERT_NE(camera, nullptr);
    camera->viewX = 3;
    camera->viewY = 4;
    camera->viewWidth = 100;
    camera->viewHeight = 50;
    camera->angle = 30;
    // 53 and 29 are the centre of the view rectangle: 3 + 100 / 2 and 4 + 50 / 2.
    Camera_Build2D(camera, 53, 29);
    CameraManager_SetActive(camera->id);
    // Copies, because the camera's own matrices are overwritten below and then compared with
    // these.
    const Matrix view = camera->view, projection = camera->projection;
    const int32_t a = Surface_Create(32, 16, -1);

    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_EQ(g_viewCalls.size(), 1u);
    ExpectViewCall(g_viewCalls[0], 1, 0, 0, 32, 16, 0);

    // Drawing into the surface changes the camera's matrices.
    Matrix identity;
    Matrix_Identity(identity);
    Camera_SetView(camera, identity);
    Camera_SetProjection(camera, identity);

    ASSERT_TRUE(Surface_ResetTarget());
    ASSERT_EQ(g_viewCalls.size(), 2u);
    // The rectangle and angle are those of the camera that was active at the set. g_lastView is
    // all zeros here, so the values cannot have come from it.
    ExpectViewCall(g_viewCalls[1], 2, 3, 4, 100, 50, 30);
    EXPECT_EQ(g_viewCalls[1].camera, camera);
    // The SetupCamera recorder changes no matrix, so the old values can be back only because the
    // reset restored the saved ones.
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(camera->view.m[i], view.m[i]) << i;
        EXPECT_FLOAT_EQ(camera->projection.m[i], projection.m[i]) << i;
    }

    // With no camera active at the set the saved view is the plain one and
    // the camera active at the reset keeps the view it was just given.
    CameraManager_SetActive(-1);
    const float plain[5] = {7, 8, 90, 60, 0};
    for (int i = 0; i < 5; ++i) g_lastView[i] = plain[i];
    ASSERT_TRUE(Surface_SetTarget(0, a));
    CameraManager_SetActive(camera->id);
    Camera_SetView(camera, identity);
    ASSERT_TRUE(Surface_ResetTarget());
    // Two calls from the first round, one from the second set and one from its reset; the last is
    // the one examined.
    ASSERT_EQ(g_viewCalls.size(), 4u);
    ExpectViewCall(g_viewCalls[3], 2, 7, 8, 90, 60, 0);
    // No camera was active at the set, so no matrices were saved and the reset must leave the
    // identity view in place.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(camera->view.m[i], identity.m[i]) << i;
}

TEST_F(SurfaceTest, EmptyingTheStackWhileTheGuiIsDrawnHandsBackToTheGuiSetUp) {
    const int32_t a = Surface_Create(8, 8, -1);
    g_drawingGui = true;
    ASSERT_TRUE(Surface_SetTarget(0, a));
    // The same surface again, so that the first reset leaves one entry and shows that the GUI
    // set-up waits for an empty stack.
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(g_guiBegins, 0);  // not empty yet
    Graphics_SetViewport(1, 1, 1, 1);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(g_guiBegins, 1);
    ExpectViewport(1, 1, 1, 1);  // the GUI set-up restores it, not the entry
    // Just the first set made a view call. The emptying reset leaves the view to the GUI set-up
    // but still invalidates, which gives the count of 2 below.
    EXPECT_EQ(g_viewCalls.size(), 1u);
    EXPECT_EQ(g_invalidations, 2);
}

TEST_F(SurfaceTest, FreeingTheCurrentTargetPopsTheStackOnce) {
    const int32_t a = Surface_Create(8, 8, -1);
    const int32_t b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    // Freeing b does the work of the missing reset: the entry goes and a is the target again, so
    // the caller must not reset for b as well.
    Surface_Free(b, false);
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_StackCount(), 1);
    EXPECT_EQ(Surface_GetTarget(), a);
    EXPECT_EQ(RenderTarget_Level(), 1);

    // Freeing just the texture pops the stack in the same way, while the record of a stays.
    EXPECT_TRUE(Surface_FreeTexture(a));
    EXPECT_EQ(Surface_StackCount(), 0);
    EXPECT_EQ(RenderTarget_Level(), 0);
    EXPECT_TRUE(Surface_Exists(a));
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_TRUE(texturetest::g_boxes.empty());
}

TEST_F(SurfaceTest, ResizingASurfaceAnywhereOnTheStackFailsAndLeavesItAlone) {
    const int32_t a = Surface_Create(8, 8, -1);
    const int32_t b = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));  // a is now only saved in an entry
    // Compared after the refused resize: an unchanged slot shows that the texture was not freed
    // and made anew.
    const int32_t slot = Surface_GetTexture(a);
    EXPECT_FALSE(Surface_Resize(a, 20, 20));
    ASSERT_EQ(g_fatal.size(), 1u);
    EXPECT_EQ(g_fatal[0], kResizeOnStack);
    EXPECT_EQ(Surface_GetTexture(a), slot);
    EXPECT_EQ(Surface_GetWidth(a), 8);
    EXPECT_FALSE(Surface_Resize(b, 20, 20));
    EXPECT_EQ(Surface_GetWidth(b), 4);
    // Both entries have to go: a stays locked as long as any entry or slot still names it.
    ASSERT_TRUE(Surface_ResetTarget());
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_TRUE(Surface_Resize(a, 20, 12));
    EXPECT_EQ(Surface_GetWidth(a), 20);
    EXPECT_EQ(Surface_GetHeight(a), 12);
}

// ---------------------------------------------------------------------------
// Drawing a surface

struct Corner {
    float x, y;
};

class SurfaceDrawTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        Draw_ResetState();
        id = Surface_Create(32, 16, -1);
        ASSERT_GE(id, 0);
        // Drops what creating the surface recorded, so that the first draw found later belongs to
        // the test.
        dev->ClearRecords();
    }
    void TearDown() override {
        Batch_Flush();
        Draw_ResetState();
        SurfaceTest::TearDown();
    }
    // Quads wait in the batch until it is flushed, so the flush must come before the device's
    // draws are read. The texture is noted before the vertices are taken, and drawnTexture keeps
    // its old value if nothing was drawn.
    std::vector<BatchVertex> Drawn() {
        Batch_Flush();
        if (dev->DrawCount() > 0) drawnTexture = dev->DrawTexture(0, 0);
        return graphicstest::TakeDrawnVertices(*dev);
    }
    // Two triangles over the corners (top-left, top-right, bottom-right, bottom-left).
    static void ExpectCorners(const std::vector<BatchVertex>& v, const Corner (&corners)[4]) {
        ASSERT_EQ(v.size(), 6u);
        // Corners 0 and 2 lie on the shared diagonal and appear in both triangles, which makes six
        // vertices out of four corners.
        const int order[6] = {0, 1, 2, 2, 3, 0};
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(v[i].x, corners[order[i]].x, 1e-3) << "vertex " << i;
            EXPECT_NEAR(v[i].y, corners[order[i]].y, 1e-3) << "vertex " << i;
        }
    }
    int32_t id = -1;
    DevTexture2D* drawnTexture = nullptr;
};

TEST_F(SurfaceDrawTest, EachFormDrawsTheSurfaceTextureWhereItsArgumentsSay) {
    // The surface is 32 x 16, so the plain form at (10, 20) ends at (42, 36). Scaled by 2 and 0.5
    // it is 64 x 8 and ends at (74, 28). The part form takes 8 x 6 texels doubled to 16 x 12, from
    // (1, 1) to (17, 13).
    const struct Case {
        const char* name;
        bool (*draw)(int32_t id);
        Corner corners[4];
    } cases[] = {
        {"plain", [](int32_t s) { return Surface_Draw(s, 10, 20); }, {{10, 20}, {42, 20}, {42, 36}, {10, 36}}},
        {"ext scaled", [](int32_t s) { return Surface_DrawExt(s, 10, 20, 2, 0.5f, 0, 0xFFFFFF, 1); },
         {{10, 20}, {74, 20}, {74, 28}, {10, 28}}},
        // 90 degrees: an offset (dx, dy) lands at (x + dy, y - dx).
        {"ext turned", [](int32_t s) { return Surface_DrawExt(s, 10, 20, 1, 1, 90, 0xFFFFFF, 1); },
         {{10, 20}, {10, -12}, {26, -12}, {26, 20}}},
        {"stretched", [](int32_t s) { return Surface_DrawStretched(s, 5, 6, 64, 64, 0xFFFFFF, 1); },
         {{5, 6}, {69, 6}, {69, 70}, {5, 70}}},
        {"part", [](int32_t s) { return Surface_DrawPart(s, 4, 2, 8, 6, 1, 1, 2, 2, 0xFFFFFF, 1); },
         {{1, 1}, {17, 1}, {17, 13}, {1, 13}}},
        {"general",
         [](int32_t s) {
             // A half turn about (50, 50) negates both offsets, so the 10 x 10 part reaches up and
             // left to (40, 40).
             return Surface_DrawGeneral(s, 0, 0, 10, 10, 50, 50, 1, 1, 180, 0xFF, 0xFF00, 0xFF0000, 0xFFFFFF, 1);
         },
         {{50, 50}, {40, 50}, {40, 40}, {50, 40}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(k.draw(id));
        ExpectCorners(Drawn(), k.corners);
        EXPECT_EQ(drawnTexture, Texture_GetDeviceTexture(TextureOf(id)));
    }
}

// The surface (32 x 16: two tiles of 16 side by side) cleared and drawn into
// at (2, 2) - (4, 4) alone, then drawn at (10, 20) of a target in pixels:
// over its first tile only where its other texels change nothing there
// (cleared transparent, blended by their alpha, nearest texels, whole pixels
// a texel and no pixel centre on a texel edge, its texels known since the
// clear, the most of its tiles untouched); else the whole of it.
TEST_F(SurfaceDrawTest, ASurfaceDrawnIntoInOnePlaceIsDrawnOverThatPlaceWhereTheRestChangesNothing) {
    // Builds a projection in which one unit is one pixel of a w x h target with y running down.
    // For w = 64, x = 0 lands at -1 and x = 64 at 1; y = 0 lands at 1, the top.
    auto pixels = [](int32_t w, int32_t h) {
        Matrix identity, projection;
        Matrix_Identity(identity);
        Matrix_Identity(projection);
        projection.m[0] = 2.0f / float(w);
        projection.m[5] = -2.0f / float(h);
        projection.m[12] = -1.0f;
        projection.m[13] = 1.0f;
        GR_3D_SetMatrices(&identity, &identity, &projection);
    };
    GPUTexture* white = Texture_WhiteTexture();
    auto quad = [&](float x0, float y0, float x1, float y1) {
        const float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1}, uv[4] = {0, 0, 1, 1};
        const uint32_t colours[4] = {0xC0FFFFFFu, 0xC0FFFFFFu, 0xC0FFFFFFu, 0xC0FFFFFFu};
        Graphics_WriteQuad4(white, corners, uv, colours);
    };
    // Each case departs from the first one in a single respect. With kNone the departure, if there
    // is one, lies in the position, scale or angle.
    enum Change { kNone, kNothingDrawn, kOpaque, kBlendOff, kAdded, kFiltered, kWrittenInto, kOverHalf };
    const struct Case {
        const char* what;
        Change change;
        float x, scale, angle;
        int32_t vertices;
        // One 16-texel tile at x = 10 ends at 26 and the whole surface at 42. With two pixels a
        // texel, 42 is the first tile alone, since the whole would reach 74. At one and a half, 58
        // is the whole: 10 + 32 * 1.5. Turned by 180 degrees, it runs from 10 back to -22.
        float left, right;  // of what is drawn
    } cases[] = {
        {"its first tile", kNone, 10, 1, 0, 6, 10, 26},
        {"two pixels a texel", kNone, 10, 2, 0, 6, 10, 42},
        {"added by its alpha", kAdded, 10, 1, 0, 6, 10, 26},
        {"nothing drawn into it", kNothingDrawn, 10, 1, 0, 0, 0, 0},
        {"cleared opaque", kOpaque, 10, 1, 0, 6, 10, 42},
        {"blending off", kBlendOff, 10, 1, 0, 6, 10, 42},
        {"filtered", kFiltered, 10, 1, 0, 6, 10, 42},
        {"a pixel and a half a texel", kNone, 10, 1.5f, 0, 6, 10, 58},
        {"pixel centres on texel edges", kNone, 10.5f, 1, 0, 6, 10.5f, 42.5f},
        {"turned", kNone, 10, 1, 180, 6, -22, 10},
        {"written into after its clear", kWrittenInto, 10, 1, 0, 6, 10, 42},
        {"drawn into over half its tiles", kOverHalf, 10, 1, 0, 6, 10, 42},
    };
    Texture_SetInterpolation(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Surface_SetTarget(0, id));
        // The view services here just record, so the matrices must be set by hand for the surface,
        // and again for the 64 x 48 target after the reset.
        pixels(32, 16);
        Draw_ClearAlpha(0xFFFFFF, c.change == kOpaque ? 1.0f : 0.0f);
        // The tiles meet at x = 16. A quad from 2 to 4 stays in the first one, while one reaching
        // to 20 touches both.
        if (c.change != kNothingDrawn) quad(2, 2, c.change == kOverHalf ? 20.0f : 4.0f, 4);
        // The quad has to reach the surface before its texels are written directly and before the
        // target changes.
        Batch_Flush();
        if (c.change == kWrittenInto) {
            // The texel written at (30, 14) is itself transparent, but it lies in the untouched
            // second tile. Any such write is enough for the whole surface to be drawn.
            const uint32_t texel = 0;
            Texture_WritePixels(&texel, TextureOf(id), 30, 14, 1, 1);
        }
        ASSERT_TRUE(Surface_ResetTarget());
        pixels(64, 48);
        // These three changes come after the surface has been filled, so they affect how it is
        // drawn and not what it holds.
        if (c.change == kBlendOff) GPUState_SetRenderState(12, 0);
        if (c.change == kAdded) Draw_SetBlendMode(1);
        if (c.change == kFiltered) Texture_SetInterpolation(true);
        dev->ClearRecords();
        // Also true for the case that draws nothing: leaving out a draw without effect counts as
        // success.
        EXPECT_TRUE(Surface_DrawExt(id, c.x, 20, c.scale, c.scale, c.angle, 0xFFFFFF, 1));
        // Drawn() flushes, so it must run before the states are put back below; otherwise the
        // waiting quad could be drawn under the restored ones.
        const std::vector<BatchVertex> v = Drawn();
        Draw_SetBlendMode(0);
        GPUState_SetRenderState(12, 1);
        Texture_SetInterpolation(false);
        ASSERT_EQ(int32_t(v.size()), c.vertices);
        // With no vertices there is no v[0] to start the bounds from.
        if (v.empty()) continue;
        float left = v[0].x, right = v[0].x;
        for (const BatchVertex& b : v) left = std::min(left, b.x), right = std::max(right, b.x);
        EXPECT_NEAR(left, c.left, 1e-3);
        EXPECT_NEAR(right, c.right, 1e-3);
    }
}

TEST_F(SurfaceDrawTest, TiledRepeatsOverTheArea) {
    EXPECT_TRUE(Surface_DrawTiled(id, 0, 0, 1, 1, true, true, 0, 0, 64, 32, 0xFFFFFF, 1));
    // The 64 x 32 area holds two tiles across and two down, four quads of six vertices. Without
    // the vertical repeat one row of two is left.
    EXPECT_EQ(Drawn().size(), 6u * 2 * 2);
    EXPECT_TRUE(Surface_DrawTiled(id, 0, 0, 1, 1, true, false, 0, 0, 64, 32, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn().size(), 6u * 2);
}

TEST_F(SurfaceDrawTest, MissingSurfacesAndEmptyStretchesDrawNothing) {
    const int32_t missing = id + 40;
    EXPECT_FALSE(Surface_Draw(missing, 0, 0));
    EXPECT_FALSE(Surface_DrawExt(missing, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(Surface_DrawStretched(missing, 0, 0, 4, 4, 0, 1));
    EXPECT_FALSE(Surface_DrawGeneral(missing, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(Surface_DrawTiled(missing, 0, 0, 1, 1, true, true, 0, 0, 4, 4, 0, 1));
    // Has to be checked before the part form runs, because the printed lines pile up over the
    // whole test.
    EXPECT_FALSE(Printed("Trying to use non-existing surface."));  // only the part form reports
    EXPECT_FALSE(Surface_DrawPart(missing, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1));
    EXPECT_TRUE(Printed("Trying to use non-existing surface."));

    // An empty or negative size on an existing surface counts as success, unlike a missing
    // surface. The check for no vertices at the end covers all the calls above it.
    EXPECT_TRUE(Surface_DrawStretched(id, 0, 0, 0, 4, 0, 1));
    EXPECT_TRUE(Surface_DrawStretched(id, 0, 0, 4, -1, 0, 1));
    ASSERT_TRUE(Surface_FreeTexture(id));
    EXPECT_TRUE(Surface_DrawStretched(id, 0, 0, 4, 4, 0, 1));  // no size
    EXPECT_TRUE(Drawn().empty());
    EXPECT_TRUE(g_fatal.empty());
}

// ---------------------------------------------------------------------------
// Pixels

class SurfaceGrabTest : public SurfaceTest {
protected:
    // Fills the surface row by row with texels that encode their own position, so a grab that is
    // shifted or has its axes swapped cannot match.
    void SetUp() override {
        SurfaceTest::SetUp();
        id = Surface_Create(16, 16, -1);
        ASSERT_GE(id, 0);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x) pixels.push_back(Pixel(x, y));
        Texture_WritePixels(pixels.data(), TextureOf(id), 0, 0, 16, 16);
    }
    // x sits in the low byte and y in the next, with the top byte full: (2, 3) gives 0xFF000302.
    static uint32_t Pixel(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }
    // Asks for row y itself, so the stride is not needed to find the texel. memcpy reads the four
    // bytes without assuming that they are aligned.
    static uint32_t At(TBitmap* b, int32_t x, int32_t y) {
        uint8_t* row = nullptr;
        int32_t stride = 0;
        b->Lock(y, &row, &stride);
        uint32_t v = 0;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    int32_t id = -1;
    std::vector<uint32_t> pixels;
};

TEST_F(SurfaceGrabTest, AnInsideRectangleComesBackAsAThirtyTwoBitBitmap) {
    TBitmap* b = Surface_GrabBitmap(id, 2, 3, 5, 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFormat(), 7);
    EXPECT_EQ(b->GetWidth(), 5);
    EXPECT_EQ(b->GetHeight(), 4);
    // Bitmap texel (0, 0) is surface texel (2, 3), so the grab's origin is added back on both
    // axes.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(At(b, x, y), Pixel(x + 2, y + 3)) << x << "," << y;
    // The bitmap returned belongs to the caller, who has to delete it.
    delete b;
    EXPECT_TRUE(debug.lines.empty());
}

TEST_F(SurfaceGrabTest, TheOutsidePartIsTransparentBlackAndTheGrabIsReported) {
    TBitmap* b = Surface_GrabBitmap(id, -10, -10, 16, 16);
    ASSERT_NE(b, nullptr);
    // The surface starts at bitmap texel (10, 10), so columns and rows 10 to 15 show its texels 0
    // to 5. The other texels must be 0, alpha included.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(At(b, x, y), x < 10 || y < 10 ? 0u : Pixel(x - 10, y - 10)) << x << "," << y;
    delete b;
    EXPECT_TRUE(debug.Has("Trying to grab data from outside surface bounds: x = -10, y = -10, w = 16, h = 16\n"));

    // Wholly outside, and past the end of the integers: all transparent.
    const struct {
        // For the last two, the origin plus the 3 x 2 size does not fit in 32 bits. A bound that
        // wrapped round could seem to lie inside the surface.
        int32_t x, y;
    } outside[] = {{20, 20}, {INT32_MAX - 1, 0}, {0, INT32_MAX}};
    for (const auto& o : outside) {
        b = Surface_GrabBitmap(id, o.x, o.y, 3, 2);
        ASSERT_NE(b, nullptr);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(At(b, x, y), 0u);
        delete b;
    }
}

TEST_F(SurfaceGrabTest, RefusedGrabsGiveNull) {
    // Lowered so that 65 is just over the limit. The limit applies to the size asked for, not to
    // the 16 x 16 of the surface.
    Graphics_Display().maxTextureSize = 64;
    const struct {
        // Covers zero and negative sides, each side over the limit alone, a size whose area would
        // overflow 32 bits, and an id that does not exist.
        int32_t id, w, h;
    } cases[] = {{id, 0, 4}, {id, 4, 0}, {id, -3, 4}, {id, 65, 1}, {id, 1, 65}, {id, INT32_MAX, INT32_MAX},
                 {id + 9, 4, 4}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.id << " " << k.w << "x" << k.h);
        EXPECT_EQ(Surface_GrabBitmap(k.id, 0, 0, k.w, k.h), nullptr);
    }
    // Wider than the surface itself, which is no reason to refuse: the part beyond it counts as
    // outside.
    TBitmap* b = Surface_GrabBitmap(id, 0, 0, 64, 1);  // the largest side is allowed
    EXPECT_NE(b, nullptr);
    delete b;

    IGPUDevice* device = Graphics_Display().device;
    Graphics_Display().device = nullptr;
    EXPECT_EQ(Surface_GrabBitmap(id, 0, 0, 4, 4), nullptr);
    Graphics_Display().device = device;
    // The record still exists but has no texels to read, which gives null just as an unknown id
    // does.
    ASSERT_TRUE(Surface_FreeTexture(id));
    EXPECT_EQ(Surface_GrabBitmap(id, 0, 0, 4, 4), nullptr);
}

}  // namespace test_surface
