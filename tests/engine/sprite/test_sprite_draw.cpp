// Sprite drawing on the recording device: which frame each draw picks
// (wrapping, floor and truncation), culling against the view rectangle and
// its exceptions, the vertices of every variant, and the draw error line.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/object/Instance.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/StateManagerTestSupport.h"

namespace test_sprite_draw {

// Ordered comparisons with NaN are false, so the cases using it pin which way each test falls:
// culled as a position or scale, frame 0 as a frame position, silent as a stretch width.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The expected frames in the tables are worked out modulo 4 (9 gives 1, -1 gives 3), so a new
// count means new tables. At 10 pixels a frame, the 64 pixel page has room for six.
constexpr int32_t kFrames = 4;
// Has to match the name that SetUp gives the sprite. The comparisons are for the exact text, so a
// second line or a missing newline fails them.
constexpr char kError[] = "Error attempting to draw sprite s_test\n";

// The output hook is a plain function without a context argument, so the captured text has to live
// in static storage. It outlasts each test, which is why SetUp empties it.
std::string& Console() {
    static std::string text;
    return text;
}
// Null is taken as empty text because appending a null pointer to a std::string is undefined.
void Capture(const char* text) { Console() += text ? text : ""; }

struct Point {
    float x, y;
};

// Each test draws with one hand-built sprite of four frames, then takes the recorded vertices and
// the captured console text and compares both. Since taking the vertices also removes them, a
// check sees only what was drawn after the previous one.
class SpriteDrawTest : public statemanagertest::StateManagerTest {
protected:
    // The base class goes first because the later steps need its device. The output hook and the
    // clearing of the records come last, so nothing that the setup itself writes or draws reaches
    // a test.
    void SetUp() override {
        StateManagerTest::SetUp();
        ASSERT_TRUE(Batch_CreateDefaultShaders());
        slot = graphicstest::MakeFilledTexture(64, 32, 0xFFFFFFFFu);
        // The slot is narrowed to int16_t in the entries below, so a failed creation has to stop
        // here.
        ASSERT_GE(slot, 0);
        // Frame i is the 10 x 10 square at (10 i, 0) on the 64 x 32 page.
        for (int16_t i = 0; i < kFrames; ++i) entries[i] = {int16_t(10 * i), 0, 10, 10, 0, 0, 10, 10, 10, 10, int16_t(slot)};
        // The fields are filled in directly instead of through a loader, so every number the tests
        // rely on is visible here.
        sprite = new CSprite();
        sprite->frameCount = kFrames;
        sprite->width = sprite->height = 10;
        // The origin is the centre of the frame: drawn at (50, 50) unscaled, the sprite covers 45
        // to 55 on both axes.
        sprite->xOrigin = sprite->yOrigin = 5;
        // Set by hand and wider than the half diagonal of about 7.07, so a frame can lie wholly
        // outside the view and still be drawn. The culling tables are computed from this 10.
        sprite->cullRadius = 10;
        sprite->name = "s_test";
        // Only the pointer array is allocated; the entries it points to are members of the
        // fixture. It comes from MM_ALLOC because one test releases it with MM_FREE.
        sprite->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*) * kFrames, true));
        for (int32_t i = 0; i < kFrames; ++i) sprite->frameEntries[i] = &entries[i];
        sprite->frameEntryCount = kFrames;
        // A global that one test sets to 1 and leaves so; resetting it here keeps the tests
        // independent of their order.
        Version2Mode = 0;
        GR_3D_SetDepth(0.0f);
        Draw_ResetState();
        Graphics_SetViewBoundsRect({0, 0, 100, 100});
        oldHook = DebugOutput_SetHook(Capture);
        Console().clear();
        device->ClearRecords();
    }
    // The flush comes while the texture and the batch resources still exist. The projection flag,
    // the view and the cameras are globals, so they are reset here even when a test stops early at
    // a failed assertion.
    void TearDown() override {
        Batch_Flush();
        DebugOutput_SetHook(oldHook);
        delete sprite;
        Texture_Free(slot);
        Batch_ReleaseResources();
        Draw_ResetState();
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        Graphics_OrthoProjection = false;
        CameraManager_Clear();
        StateManagerTest::TearDown();
    }

    // Every vertex drawn since the last call, in order.
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*device); }
    // The frame of a single unturned quad, from its top-left texture coordinate; -1 when nothing or more was drawn.
    int32_t DrawnFrame() {
        // Taken once into a local, since a second call would find the records already emptied.
        const auto v = Drawn();
        if (v.size() != 6u) return -1;
        // The left texture coordinate times the page width gives the frame's x, and a tenth of
        // that its index: frame 3 starts at 30, u is 0.46875, and 0.46875 * 64 / 10 is 3. Rounding
        // absorbs float error. It holds only if the draw starts at the frame's left edge.
        return int32_t(std::lround(v[0].u * 64.0f / 10.0f));
    }
    // The fixture keeps the instance and deletes it, so tests must not delete what they get.
    CInstance* MakeInstance(float x, float y) {
        auto* i = new CInstance(x, y, 1, -1, false);
        made.push_back(i);
        return i;
    }

    int32_t slot = -1;
    TexturePageEntry entries[kFrames]{};
    // Null until SetUp gets this far. GoogleTest runs TearDown even after a fatal failure in
    // SetUp, and deleting null does nothing.
    CSprite* sprite = nullptr;
    DebugOutputHook oldHook = nullptr;
    std::vector<CInstance*> made;

public:
    // Runs after TearDown, so the instances outlive the sprite and the base class's teardown.
    ~SpriteDrawTest() override {
        for (CInstance* i : made) delete i;
    }
};

// Two triangles over the corners (top-left, top-right, bottom-right, bottom-left).
void ExpectQuad(const std::vector<BatchVertex>& v, const Point corners[4], const uint32_t colours[4]) {
    // A failed assertion returns from this helper only, not from the calling test; it keeps the
    // loop below from reading past a short vertex list.
    ASSERT_EQ(v.size(), 6u);
    // The triangles share the diagonal from top-left to bottom-right, so corners 0 and 2 appear
    // twice: vertices 2 and 3 are both the bottom-right corner.
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        const int c = order[i];
        // Positions get a small tolerance for the sine and cosine of turned draws; colours are
        // integers and must match exactly.
        EXPECT_NEAR(v[i].x, corners[c].x, 1e-3) << "vertex " << i;
        EXPECT_NEAR(v[i].y, corners[c].y, 1e-3) << "vertex " << i;
        EXPECT_EQ(v[i].colour, colours[c]) << std::hex << "vertex " << i;
    }
}

TEST_F(SpriteDrawTest, WholeFrameIndicesWrapInEveryVariant) {
    // Negative indices wrap upwards: -5 leaves -1 after division by 4, and adding 4 gives 3. The
    // lowest int32 is a multiple of 4 and gives 0; it is written as a subtraction because
    // 2147483648 does not fit an int.
    const struct {
        int32_t frame, expected;
    } cases[] = {{0, 0}, {3, 3}, {4, 0}, {9, 1}, {-1, 3}, {-4, 0}, {-5, 3}, {-2147483647 - 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.frame);
        sprite->Draw(k.frame, 50, 50);
        EXPECT_EQ(DrawnFrame(), k.expected) << "Draw";
        // The part is the whole 10 x 10 cell, so its left edge is the frame's and DrawnFrame can
        // read the index.
        sprite->DrawPart(k.frame, 0, 0, 10, 10, 50, 50, 1, 1, 0xFFFFFF, 1);
        EXPECT_EQ(DrawnFrame(), k.expected) << "DrawPart";
        sprite->DrawGeneral(k.frame, 0, 0, 10, 10, 50, 50, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        EXPECT_EQ(DrawnFrame(), k.expected) << "DrawGeneral";
        sprite->DrawStretched(k.frame, 50, 50, 20, 20, 0xFFFFFF, 1);
        EXPECT_EQ(DrawnFrame(), k.expected) << "DrawStretched";
        sprite->DrawPos(k.frame, 0, 0, 10, 0, 10, 10, 0, 10, 0xFFFFFFFF, 1);
        EXPECT_EQ(DrawnFrame(), k.expected) << "DrawPos";
        // With both repeats off a single tile is drawn, which DrawnFrame needs.
        sprite->DrawTiled(k.frame, 50, 50, 1, 1, false, false, 0, 0, 100, 100, 0xFFFFFF, 1);
        EXPECT_EQ(DrawnFrame(), k.expected) << "DrawTiled";
    }
    EXPECT_EQ(Console(), "");
}

TEST_F(SpriteDrawTest, FramePositionsAreFlooredByDrawExtAndTruncatedByTheInstanceDraws) {
    // The two roundings differ only for negative fractions: -1.5 floors to -2, which wraps to 2,
    // but truncates to -1, which wraps to 3. 1e12 is beyond int32 and NaN has no integer value;
    // both are expected to give frame 0.
    const struct {
        float position;
        int32_t ext, instance;
    } cases[] = {
        {-0.5f, 3, 0}, {0.99f, 0, 0}, {1.5f, 1, 1}, {9.0f, 1, 1}, {-1.5f, 2, 3}, {-4.5f, 3, 0}, {5.7f, 1, 1},
        {1e12f, 0, 0}, {kNaN, 0, 0},
    };
    CInstance* inst = MakeInstance(50, 50);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.position);
        sprite->DrawExt(k.position, 50, 50, 1, 1, 0, 0xFFFFFF, 1);
        EXPECT_EQ(DrawnFrame(), k.ext) << "DrawExt";
        inst->image_index = k.position;
        sprite->DrawInstance(*inst);
        EXPECT_EQ(DrawnFrame(), k.instance) << "DrawInstance";
        sprite->DrawInstanceSimple(*inst);
        EXPECT_EQ(DrawnFrame(), k.instance) << "DrawInstanceSimple";
    }
}

// Touching the edge counts as visible: at x = -10 the reach ends at 0 and is drawn, at -11 it ends
// at -1 and is not. The radius grows with the larger scale by magnitude, so xscale -3 reaches 30,
// and yscale 2 reaches 20 even beside an xscale of 0.5.
TEST_F(SpriteDrawTest, FramesWhollyOutsideTheViewAreSkipped) {
    // View (0, 0, 100, 100), radius 10.
    const struct {
        const char* what;
        float x, y, xs, ys;
        bool drawn;
    } cases[] = {
        {"left, one past", -11, 50, 1, 1, false},  {"left, touching", -10, 50, 1, 1, true},
        {"right, one past", 111, 50, 1, 1, false}, {"right, touching", 110, 50, 1, 1, true},
        {"top, one past", 50, -11, 1, 1, false},   {"top, touching", 50, -10, 1, 1, true},
        {"bottom, one past", 50, 111, 1, 1, false}, {"bottom, touching", 50, 110, 1, 1, true},
        {"NaN x", kNaN, 50, 1, 1, false},          {"NaN y", 50, kNaN, 1, 1, false},
        {"xscale -3, touching", -30, 50, -3, 1, true}, {"xscale -3, one past", -31, 50, -3, 1, false},
        {"yscale 2 wins", 50, 120, 0.5f, 2, true}, {"yscale 2, one past", 50, 121, 0.5f, 2, false},
        {"NaN scale", 50, 50, kNaN, kNaN, false},
    };
    CInstance* inst = MakeInstance(0, 0);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Draw and DrawInstanceSimple apply no scale, so they can be held to the table only in
        // rows where both scales are 1. NaN fails this comparison too.
        const bool unscaled = k.xs == 1 && k.ys == 1;
        sprite->DrawExt(0, k.x, k.y, k.xs, k.ys, 0, 0xFFFFFF, 1);
        EXPECT_EQ(Drawn().size(), k.drawn ? 6u : 0u) << "DrawExt";
        inst->x = k.x;
        inst->y = k.y;
        inst->image_xscale = k.xs;
        inst->image_yscale = k.ys;
        sprite->DrawInstance(*inst);
        EXPECT_EQ(Drawn().size(), k.drawn ? 6u : 0u) << "DrawInstance";
        if (unscaled) {
            sprite->Draw(0, k.x, k.y);
            EXPECT_EQ(Drawn().size(), k.drawn ? 6u : 0u) << "Draw";
            sprite->DrawInstanceSimple(*inst);
            EXPECT_EQ(Drawn().size(), k.drawn ? 6u : 0u) << "DrawInstanceSimple";
        }
    }
    // The unscaled draws ignore the scales: radius 10, so 30 left of the view is out.
    inst->x = -30;
    inst->y = 50;
    inst->image_xscale = -3;
    // DrawInstance does draw at this place with this scale, as the table's xscale -3 row shows.
    sprite->DrawInstanceSimple(*inst);
    EXPECT_EQ(Drawn().size(), 0u);
    // Only what was drawn counts: nothing culled reports an error.
    EXPECT_EQ(Console(), "");
}

TEST_F(SpriteDrawTest, ThreeDModeTheOrthographicFlagAndPerspectiveCamerasStopCulling) {
    // At x = -50 the radius reaches only -40, so the sprite is culled unless something turns
    // culling off.
    CInstance* inst = MakeInstance(-50, 50);
    // Returns the vertex counts in the order Draw, DrawExt, DrawInstance, DrawInstanceSimple,
    // DrawGeneral. Each count is 6 for a quad or 0 when culled, and taking the vertices after each
    // draw keeps the counts from adding up.
    const auto counts = [&] {
        std::vector<size_t> n;
        sprite->Draw(0, -50, 50);
        n.push_back(Drawn().size());
        sprite->DrawExt(0, -50, 50, 1, 1, 0, 0xFFFFFF, 1);
        n.push_back(Drawn().size());
        sprite->DrawInstance(*inst);
        n.push_back(Drawn().size());
        sprite->DrawInstanceSimple(*inst);
        n.push_back(Drawn().size());
        // Here the part's centre is (-45, 55) and its radius about 7.07, so it ends near -38, also
        // outside the view.
        sprite->DrawGeneral(0, 0, 0, 10, 10, -50, 50, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        n.push_back(Drawn().size());
        return n;
    };
    using V = std::vector<size_t>;
    // The baseline: without it, the sixes below would not prove that a switch had any effect.
    EXPECT_EQ(counts(), (V{0, 0, 0, 0, 0}));

    // 3D mode spares the scaled draws only; the general draw does not look at it.
    gpuState.legacy.mode3D = 1;
    EXPECT_EQ(counts(), (V{0, 6, 6, 0, 0}));
    gpuState.legacy.mode3D = 0;

    Graphics_OrthoProjection = true;
    EXPECT_EQ(counts(), (V{6, 6, 6, 6, 6}));
    Graphics_OrthoProjection = false;

    // A perspective camera of a layered game sees past the view rectangle.
    Camera* camera = CameraManager_CreateCamera();
    ASSERT_NE(camera, nullptr);
    camera->is2D = 0;
    // The camera stays active for the remaining checks, so each of them differs from the one
    // before in a single setting.
    CameraManager_SetActive(camera->id);
    EXPECT_EQ(counts(), (V{0, 0, 0, 0, 0})) << "not layered";
    Version2Mode = 1;
    EXPECT_EQ(counts(), (V{6, 6, 6, 6, 6})) << "perspective";
    camera->is2D = 1;
    EXPECT_EQ(counts(), (V{0, 0, 0, 0, 0})) << "orthographic camera";
}

TEST_F(SpriteDrawTest, DrawGeneralCullsAroundTheCentreOfThePart) {
    // A 20 x 10 part: radius sqrt(500) / 2 x m about its centre.
    const float r = std::sqrt(500.0f) / 2.0f;
    const struct {
        const char* what;
        float x, y, xs, ys, angle;
        bool drawn;
    } cases[] = {
        // Unturned, centre (x + 10, y + 5).
        {"left, touching", -10 - r + 0.01f, 50, 1, 1, 0, true},
        {"left, one past", -10 - r - 0.01f, 50, 1, 1, 0, false},
        {"top, touching", 50, -5 - r + 0.01f, 1, 1, 0, true},
        {"top, one past", 50, -5 - r - 0.01f, 1, 1, 0, false},
        // Scale 2: centre (x + 20, y + 10), radius 2r.
        {"scaled, touching", -20 - 2 * r + 0.01f, 50, 2, 1, 0, true},
        {"scaled, one past", -20 - 2 * r - 0.01f, 50, 2, 1, 0, false},
        // A quarter turn: centre (x + 5, y + 10).
        {"turned, touching", 100 + r - 5 - 0.01f, 50, 1, 1, 90, true},
        {"turned, one past", 100 + r - 5 + 0.02f, 50, 1, 1, 90, false},
        // Both scales -1: centre (x - 10, y - 5) and the radius of the size.
        {"mirrored, touching", 110 + r - 0.01f, 50, -1, -1, 0, true},
        {"mirrored, one past", 110 + r + 0.01f, 50, -1, -1, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        sprite->DrawGeneral(0, 0, 0, 20, 10, k.x, k.y, k.xs, k.ys, k.angle, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1);
        // The part is 20 wide but the frame only 10, so the test asks whether anything was drawn
        // and leaves the quad's size alone.
        EXPECT_EQ(Drawn().size() > 0, k.drawn);
    }
}

TEST_F(SpriteDrawTest, EachVariantWritesItsQuad) {
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Colours are passed with red in the lowest byte, and alpha goes into the top byte of the
    // vertex colour. Alpha 0.5 is 127.5 of 255 and is cut to 127, hence 7F and not 80.
    const uint32_t halfRed[4] = {0x7F0000FFu, 0x7F0000FFu, 0x7F0000FFu, 0x7F0000FFu};

    sprite->Draw(1, 50, 50);  // about the origin (5, 5)
    const Point plain[4] = {{45, 45}, {55, 45}, {55, 55}, {45, 55}};
    ExpectQuad(Drawn(), plain, white);

    sprite->DrawExt(1, 50, 50, 2, 3, 0, 0x0000FF, 0.5f);
    // Scaling works about the origin: x runs from 50 - 5 * 2 = 40 to 60, y from 50 - 5 * 3 = 35 to
    // 65.
    const Point scaled[4] = {{40, 35}, {60, 35}, {60, 65}, {40, 65}};
    ExpectQuad(Drawn(), scaled, halfRed);

    // A quarter turn counter-clockwise on screen: (dx, dy) goes to (dy, -dx).
    sprite->DrawExt(1, 50, 50, 1, 1, 90, 0xFFFFFF, 1);
    // The corners stay in the order of the frame, not of the screen: the frame's top-left offset
    // (-5, -5) turns to (-5, 5) and lands at (45, 55).
    const Point turned[4] = {{45, 55}, {45, 45}, {55, 45}, {55, 55}};
    ExpectQuad(Drawn(), turned, white);

    CInstance* inst = MakeInstance(50, 50);
    inst->image_xscale = 2;
    inst->image_yscale = 3;
    inst->image_blend = 0x0000FF;
    inst->image_alpha = 0.5f;
    // The instance carries the same scale, colour and alpha as the DrawExt call above, so the same
    // quad is expected.
    sprite->DrawInstance(*inst);
    ExpectQuad(Drawn(), scaled, halfRed);
    // The simple instance draw ignores every transform and the colour.
    sprite->DrawInstanceSimple(*inst);
    ExpectQuad(Drawn(), plain, white);

    // Stretched from the top-left corner, the origin ignored.
    sprite->DrawStretched(0, 20, 30, 40, 20, 0x0000FF, 0.5f);
    const Point stretched[4] = {{20, 30}, {60, 30}, {60, 50}, {20, 50}};
    ExpectQuad(Drawn(), stretched, halfRed);

    // The part starts at the given position and the origin plays no role: 4 x 5 pixels at scale
    // (2, 1) cover 8 x 5, from (10, 20) to (18, 25).
    sprite->DrawPart(0, 2, 3, 4, 5, 10, 20, 2, 1, 0x0000FF, 0.5f);
    // Kept in a variable because the texture coordinates are checked after the corners.
    auto v = Drawn();
    const Point part[4] = {{10, 20}, {18, 20}, {18, 25}, {10, 25}};
    ExpectQuad(v, part, halfRed);
    EXPECT_NEAR(v[0].u, 2.0f / 64, 1e-6);
    EXPECT_NEAR(v[0].v, 3.0f / 32, 1e-6);
    // Vertex 2 is the bottom-right corner, at 2 + 4 = 6 and 3 + 5 = 8 on the page. The scale must
    // not widen the texture area.
    EXPECT_NEAR(v[2].u, 6.0f / 64, 1e-6);
    EXPECT_NEAR(v[2].v, 8.0f / 32, 1e-6);

    // One colour per corner, clockwise from the top-left and all different, so a swapped pair
    // would show. The alpha argument of 1 supplies the FF byte expected below.
    const uint32_t c[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080};
    sprite->DrawGeneral(0, 0, 0, 10, 10, 30, 40, 1, 2, 0, c[0], c[1], c[2], c[3], 1);
    const Point general[4] = {{30, 40}, {40, 40}, {40, 60}, {30, 60}};
    const uint32_t corners[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF808080u};
    ExpectQuad(Drawn(), general, corners);

    // The four corners are used as given, without origin or scale; the uneven shape would expose a
    // mixed-up order.
    sprite->DrawPos(0, 1, 2, 30, 4, 25, 40, 3, 35, 0xFFFFFFFF, 1);
    const Point pos[4] = {{1, 2}, {30, 4}, {25, 40}, {3, 35}};
    ExpectQuad(Drawn(), pos, white);

    // Tiled across the view (0, 0, 100, 100) from the origin's place: 11 x 11 tiles.
    sprite->DrawTiled(0, 50, 50, 1, 1, true, true, 0, 0, 100, 100, 0xFFFFFF, 1);
    // Only whole quads are required here; the number of tiles is not pinned.
    EXPECT_EQ(Drawn().size() % 6u, 0u);
    sprite->DrawTiled(0, 50, 50, 1, 1, true, false, 0, 0, 100, 100, 0xFFFFFF, 1);
    const size_t row = Drawn().size();
    EXPECT_GT(row, 6u);
    sprite->DrawTiled(0, 50, 50, 1, 1, false, false, 0, 0, 100, 100, 0xFFFFFF, 1);
    const Point single[4] = {{45, 45}, {55, 45}, {55, 55}, {45, 55}};
    ExpectQuad(Drawn(), single, white);
    EXPECT_EQ(Console(), "");
}

TEST_F(SpriteDrawTest, SpritesWithoutEntriesDrawTheirTextures) {
    MM_FREE(sprite->frameEntries);
    // Cleared together with the count, so that deleting the sprite in TearDown does not meet a
    // dangling pointer.
    sprite->frameEntries = nullptr;
    sprite->frameEntryCount = 0;
    sprite->textures = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * 2, true));
    sprite->textures[0] = slot;
    sprite->textures[1] = -1;  // freed
    sprite->textureCount = 2;
    sprite->frameCount = 2;
    // The whole 64 x 32 image about the origin (5, 5).
    sprite->DrawExt(2, 50, 50, 1, 1, 0, 0xFFFFFF, 1);
    // The size comes from the texture and not from the sprite's width of 10: 45 + 64 = 109 and 45
    // + 32 = 77. Frame 2 of two wraps to 0, the live texture.
    const Point whole[4] = {{45, 45}, {109, 45}, {109, 77}, {45, 77}};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    ExpectQuad(Drawn(), whole, white);
    EXPECT_EQ(Console(), "");
    // The freed texture cannot be drawn; a sprite without entries has nothing for DrawPos.
    sprite->Draw(1, 50, 50);
    EXPECT_EQ(Drawn().size(), 0u);
    EXPECT_EQ(Console(), kError);
    Console().clear();
    sprite->DrawPos(0, 0, 0, 10, 0, 10, 10, 0, 10, 0xFFFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 0u);
    EXPECT_EQ(Console(), "");
    MM_FREE(sprite->textures);
    // The test has freed the array itself, so the sprite must not still point to it when TearDown
    // deletes it.
    sprite->textures = nullptr;
    sprite->textureCount = 0;
}

TEST_F(SpriteDrawTest, AFrameThatCannotBeDrawnWritesTheErrorLine) {
    sprite->frameEntries[2] = nullptr;  // a record's offset 0
    CInstance* inst = MakeInstance(50, 50);
    // Wraps to 2, the frame without an entry. The other calls reach it in their own way: -1.5
    // floors to -2, and -2 and 6 both wrap to 2.
    inst->image_index = 6;
    const struct {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so the sprite and the
        // instance are passed as arguments.
        void (*draw)(CSprite&, CInstance&);
    } cases[] = {
        {"Draw", [](CSprite& s, CInstance&) { s.Draw(2, 50, 50); }},
        {"DrawExt", [](CSprite& s, CInstance&) { s.DrawExt(-1.5f, 50, 50, 1, 1, 0, 0xFFFFFF, 1); }},
        {"DrawInstance", [](CSprite& s, CInstance& i) { s.DrawInstance(i); }},
        {"DrawInstanceSimple", [](CSprite& s, CInstance& i) { s.DrawInstanceSimple(i); }},
        {"DrawPart", [](CSprite& s, CInstance&) { s.DrawPart(2, 0, 0, 5, 5, 50, 50, 1, 1, 0xFFFFFF, 1); }},
        {"DrawGeneral",
         [](CSprite& s, CInstance&) { s.DrawGeneral(2, 0, 0, 5, 5, 50, 50, 1, 1, 0, 0xFFFFFF, 0, 0, 0, 1); }},
        {"DrawStretched", [](CSprite& s, CInstance&) { s.DrawStretched(6, 0, 0, 5, 5, 0xFFFFFF, 1); }},
        {"DrawTiled",
         [](CSprite& s, CInstance&) { s.DrawTiled(2, 0, 0, 1, 1, true, true, 0, 0, 100, 100, 0xFFFFFF, 1); }},
        {"DrawPos", [](CSprite& s, CInstance&) { s.DrawPos(-2, 0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFFFF, 1); }},
        // The tile writers draw nothing for scales below 0.0001, negative ones included.
        {"DrawTiled, xscale 0",
         [](CSprite& s, CInstance&) { s.DrawTiled(0, 0, 0, 0, 1, true, true, 0, 0, 100, 100, 0xFFFFFF, 1); }},
        {"DrawTiled, yscale -1",
         [](CSprite& s, CInstance&) { s.DrawTiled(0, 0, 0, 1, -1, false, false, 0, 0, 100, 100, 0xFFFFFF, 1); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Emptied for each case, so the comparison below also shows that a failed draw writes its
        // line exactly once.
        Console().clear();
        k.draw(*sprite, *inst);
        EXPECT_EQ(Drawn().size(), 0u);
        EXPECT_EQ(Console(), kError);
    }
    // A nameless sprite still gets its line.
    sprite->name = nullptr;
    Console().clear();
    sprite->Draw(2, 50, 50);
    EXPECT_EQ(Console(), "Error attempting to draw sprite \n");
}

TEST_F(SpriteDrawTest, DrawsThatHaveNothingToDrawStaySilent) {
    CInstance* inst = MakeInstance(50, 50);
    // Stretch targets of 0 or below, or a sprite without a size.
    sprite->DrawStretched(0, 0, 0, 0, 10, 0xFFFFFF, 1);
    sprite->DrawStretched(0, 0, 0, 10, -1, 0xFFFFFF, 1);
    sprite->DrawStretched(0, 0, 0, kNaN, 10, 0xFFFFFF, 1);
    // The stretch factor is the target size relative to the sprite's own, so a width of 0 leaves
    // nothing to scale from. It is restored before the next group.
    sprite->width = 0;
    sprite->DrawStretched(0, 0, 0, 10, 10, 0xFFFFFF, 1);
    sprite->width = 10;
    // Vector and skeleton sprites have no part or general draw.
    for (int32_t kind : {kSpriteKindVector, kSpriteKindSkeleton}) {
        sprite->kind = kind;
        sprite->DrawPart(0, 0, 0, 5, 5, 50, 50, 1, 1, 0xFFFFFF, 1);
        sprite->DrawGeneral(0, 0, 0, 5, 5, 50, 50, 1, 1, 0, 0xFFFFFF, 0, 0, 0, 1);
    }
    sprite->kind = kSpriteKindBitmap;
    // Nothing was taken since the start of the test, so this one check covers all the calls above.
    EXPECT_EQ(Drawn().size(), 0u);
    // No frames: nothing from any variant.
    sprite->frameCount = 0;
    sprite->Draw(0, 50, 50);
    sprite->DrawExt(0, 50, 50, 1, 1, 0, 0xFFFFFF, 1);
    sprite->DrawInstance(*inst);
    sprite->DrawInstanceSimple(*inst);
    sprite->DrawPart(0, 0, 0, 5, 5, 50, 50, 1, 1, 0xFFFFFF, 1);
    sprite->DrawGeneral(0, 0, 0, 5, 5, 50, 50, 1, 1, 0, 0xFFFFFF, 0, 0, 0, 1);
    sprite->DrawStretched(0, 0, 0, 10, 10, 0xFFFFFF, 1);
    // With frames present a scale of 0 writes the error line; the silence expected here shows that
    // the frame count is tested first.
    sprite->DrawTiled(0, 0, 0, 0, 0, true, true, 0, 0, 100, 100, 0xFFFFFF, 1);
    sprite->DrawPos(0, 0, 0, 1, 0, 1, 1, 0, 1, 0xFFFFFFFF, 1);
    sprite->frameCount = kFrames;
    EXPECT_EQ(Drawn().size(), 0u);
    EXPECT_EQ(Console(), "");
}

// Markers record (kind) on push and ')' on pop: 'x' for the extended draws, 's' for the simple ones.
std::string g_markers;
// The profiler holds the address of this flag, so a test can switch recording on and off without
// registering again.
bool g_recording = false;
void MarkPush(bool simple) { g_markers += simple ? 's' : 'x'; }
void MarkPop() { g_markers += ')'; }

TEST_F(SpriteDrawTest, TheProfilerMarksEachDrawWhileItRecords) {
    const SpriteDrawProfiler profiler{&g_recording, MarkPush, MarkPop};
    // The profiler is a local of this test, so it has to be unregistered before the test returns.
    Sprite_SetDrawProfiler(&profiler);
    CInstance* inst = MakeInstance(50, 50);
    // Far outside the view, so its draws are culled; their markers must still come in pairs.
    CInstance* away = MakeInstance(500, 500);
    const struct {
        const char* name;
        void (*draw)(CSprite&, CInstance&);
        const char* withFrames;
        const char* withoutFrames;
    } cases[] = {
        // The extended draws open their marker after the frame-count test,
        // the simple ones before it; a culled draw still closes its marker.
        {"DrawExt", [](CSprite& s, CInstance& i) { s.DrawExt(0, i.x, i.y, 1, 1, 0, 0xFFFFFF, 1); }, "x)", ""},
        {"DrawInstance", [](CSprite& s, CInstance& i) { s.DrawInstance(i); }, "x)", ""},
        {"Draw", [](CSprite& s, CInstance& i) { s.Draw(0, i.x, i.y); }, "s)", "s)"},
        {"DrawInstanceSimple", [](CSprite& s, CInstance& i) { s.DrawInstanceSimple(i); }, "s)", "s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (CInstance* where : {inst, away}) {
            g_recording = true;
            g_markers.clear();
            c.draw(*sprite, *where);
            EXPECT_EQ(g_markers, c.withFrames);
            g_recording = false;
            // The markers are deliberately not cleared before this second draw: an unchanged
            // string shows that it added none.
            c.draw(*sprite, *where);
            EXPECT_EQ(g_markers, c.withFrames) << "no markers while the profiler does not record";
        }
        g_recording = true;
        g_markers.clear();
        // Zero only for this one call; the count is put back before the next case, which needs its
        // frames.
        sprite->frameCount = 0;
        c.draw(*sprite, *inst);
        sprite->frameCount = kFrames;
        EXPECT_EQ(g_markers, c.withoutFrames);
    }
    Sprite_SetDrawProfiler(nullptr);
    g_markers.clear();
    // The recording flag is still true here, so the silence comes from the unregistering alone.
    sprite->Draw(0, 50, 50);
    EXPECT_EQ(g_markers, "");
    g_recording = false;
}

}  // namespace test_sprite_draw
