// Vector sprites on the recording device: data of every version loads with
// its bounds, origin and frame count; bad data of every kind is refused with
// a line and leaves no vector data; frames draw their triangles (and the
// fringe only with anti-aliasing on) in the tinted colours; clip layers mark
// and unmark the stencil in order and leave every state as it was; gradient
// ramps; draw_shape runs with their 256-clip limit; tiles; the point test;
// bitmap items of the direct and palettised formats.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/VectorSprite.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/engine/sprite/SpriteTestSupport.h"
#include "tools/datafile/VectorPayload.h"

namespace test_vector_sprite {

using Bytes = std::vector<uint8_t>;

// Describes small vector pictures, mostly a square of side 10, encodes them as payload bytes and
// loads them into one sprite. Drawing goes to a recording device, and the tests read back the
// vertices, stencil settings and textures it was given. Draws wait in a batch, so that batch must
// be flushed before the records are read, which Drawn does itself. Draws that share a state may
// also share a record, so tests count squares as six vertices each where that can happen. Render
// state, clip state and anti-aliasing are global and are reset around every test.
class VectorSpriteTest : public texturetest::DeviceTest {
protected:
    // The base class comes first because it sets up the device that the resets and later draws
    // work on.
    void SetUp() override {
        DeviceTest::SetUp();
        Draw_ResetState();
        Vector_ResetState();
        GR_3D_SetDepth(0.0f);
        sprite = new CSprite();
        sprite->name = "s_vector";
    }
    // Reverse order of SetUp. The batch is flushed while the sprite still exists, since queued
    // triangles may use textures that go away with its vector data.
    void TearDown() override {
        Batch_Flush();
        delete sprite;
        Vector_ResetState();
        DeviceTest::TearDown();
    }
    // The sprite becomes a vector sprite only when the data was accepted. Tests call this
    // repeatedly on the same sprite, so each load also has to replace the data of the one before.
    bool Load(const Bytes& bytes, int32_t xo = 0, int32_t yo = 0) {
        const bool ok = sprite->LoadVectorData(bytes.data(), bytes.size(), xo, yo, error, sizeof error);
        if (ok) sprite->kind = kSpriteKindVector;
        return ok;
    }
    // Every vertex the device drew since the last clear.
    std::vector<BatchVertex> Drawn() {
        // Triangles still waiting in the batch are not yet in the device's records.
        Batch_Flush();
        std::vector<BatchVertex> out;
        // Joined in drawing order, so a test can index vertices without knowing how they were
        // split into batches.
        for (int32_t d = 0; d < dev->DrawCount(); ++d)
            for (const BatchVertex& v : dev->DrawVertices<BatchVertex>(d)) out.push_back(v);
        return out;
    }
    CSprite* sprite = nullptr;
    char error[200] = {};
};

TEST_F(VectorSpriteTest, EveryVersionLoadsItsBoundsAndFrames) {
    for (int32_t version = 4; version <= 8; ++version) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(Load(VectorPayload_Encode(VectorPayload_Square(version, 10, 0xFF0000FFu)), 3, 4)) << error;
        EXPECT_EQ(sprite->frameCount, 1);
        EXPECT_EQ(sprite->width, 10);
        EXPECT_EQ(sprite->height, 10);
        EXPECT_EQ(sprite->bbox.left, 0);
        EXPECT_EQ(sprite->bbox.right, 10);
        // The box ends on the shape's edge at 10, not on a last pixel at 9.
        EXPECT_EQ(sprite->bbox.bottom, 10);
        EXPECT_EQ(sprite->xOrigin, 3);
        EXPECT_EQ(sprite->yOrigin, 4);
        EXPECT_FALSE(sprite->precise);
        // The farthest corner (10, 10) from (3, 4): sqrt(49 + 36) = 9.2, truncated.
        EXPECT_EQ(sprite->cullRadius, 9);
        const VectorData* d = sprite->vectorData;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->version, version);
        const VectorSubshape& s = d->items[0].groups[0].subshapes[0];
        EXPECT_EQ(s.triangleCount, 2);
        // Version 4 carries no fringe. From version 5 on, the square has one fringe edge for each
        // side.
        EXPECT_EQ(s.fringeEdgeCount, version >= 5 ? 4 : 0);
    }
}

TEST_F(VectorSpriteTest, BoxesAndFrameBoundsComeFromTheTimeline) {
    VectorDesc d = VectorPayload_Square(8, 10, 0xFFFFFFFFu);
    // There are 20 twips to a pixel, so 40 and 60 become 2 and 3.
    d.left = 40;  // twips: 2 pixels
    d.top = 60;
    d.frames.push_back(d.frames[0]);
    // Frame 1 gets bounds of its own: 100 / 20 = 5 and 80 / 20 = 4, while the sprite's box keeps
    // its right edge at 10.
    d.frames[1].right = 100;
    d.frames[1].bottom = 80;
    ASSERT_TRUE(Load(VectorPayload_Encode(d)));
    // Emptied first, so that the values checked must come from ComputeBoundingBox and not from the
    // load.
    sprite->bbox = InstanceBBox{};
    sprite->ComputeBoundingBox();
    EXPECT_EQ(sprite->bbox.left, 2);
    EXPECT_EQ(sprite->bbox.top, 3);
    EXPECT_EQ(sprite->bbox.right, 10);
    const InstanceBBox f = sprite->GetFrameBounds(1);
    EXPECT_EQ(f.right, 5);
    EXPECT_EQ(f.bottom, 4);
    EXPECT_EQ(sprite->GetFrameBounds(2).right, 0) << "outside the frames";
}

TEST_F(VectorSpriteTest, BadDataIsRefusedWithALine) {
    const Bytes good = VectorPayload_Encode(VectorPayload_Square(8, 10, 0xFFFFFFFFu));
    // Breaks the description before it is encoded, for faults that a well-formed payload can
    // carry, such as an index out of range.
    auto with = [](auto change) {
        VectorDesc d = VectorPayload_Square(8, 10, 0xFFFFFFFFu);
        change(d);
        return VectorPayload_Encode(d);
    };
    // Overwrites one 32-bit word of a good payload, for values that the description does not
    // offer. Word 1 holds the version, word 2 the item count and word 9 the group count.
    auto patched = [&good](size_t word, uint32_t value) {
        Bytes b = good;
        std::memcpy(b.data() + 4 * word, &value, 4);
        return b;
    };
    // Each case differs from good data in a single way. Six bytes end in the middle of the version
    // word, and index 4 is one past the square's four points, numbered 0 to 3.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the header", Bytes(good.begin(), good.begin() + 6)},
        {"cut in the dictionary", Bytes(good.begin(), good.begin() + 40)},
        {"cut in the timeline", Bytes(good.begin(), good.end() - 20)},
        {"version 9", patched(1, 9)},
        {"version 3", patched(1, 3)},
        {"item count past the end", patched(2, 0x10000000)},
        {"negative group count", patched(9, 0xFFFFFFFFu)},
        {"triangle index past the points", with([](VectorDesc& d) { d.items[0].groups[0].subshapes[0].triangles[4] = 4; })},
        {"fringe edge past the points", with([](VectorDesc& d) { d.items[0].groups[0].subshapes[0].fringeEdges[1] = 9; })},
        {"fill index past the fills", with([](VectorDesc& d) { d.items[0].groups[0].subshapes[0].fill = 1; })},
        {"object of no item", with([](VectorDesc& d) { d.frames[0].objects[0].item = 1; })},
        {"frame entry of no frame", with([](VectorDesc& d) {
             // The bad fill is added after the good one and no triangles use it, so fills have to
             // be checked even when nothing is drawn with them.
             VectorFillDesc g;
             g.kind = 2;
             g.entry = 0;
             d.items[0].groups[0].fills.push_back(g);
         })},
        {"masks too large", with([](VectorDesc& d) {
             // 20000 x 20000 is 400 million pixels, set against a mask of a single byte.
             d.width = 20000;
             d.height = 20000;
             d.masks.push_back({0x7F});
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, otherwise the text of the case before would pass the check below.
        error[0] = 0;
        EXPECT_FALSE(Load(c.bytes));
        EXPECT_EQ(sprite->vectorData, nullptr);
        EXPECT_NE(std::string(error), "");
    }
    // The length is not zero, so the null pointer must be noticed for itself.
    EXPECT_FALSE(sprite->LoadVectorData(nullptr, 10, 0, 0, error, sizeof error));
}

TEST_F(VectorSpriteTest, AFrameDrawsItsTrianglesTintedAndMoved) {
    ASSERT_TRUE(Load(VectorPayload_Encode(VectorPayload_Square(8, 10, 0xFF204080u))));
    dev->ClearRecords();
    sprite->DrawVectorFrame(0, 0, 0, 100, 50, 2, 1, 0, 0xFFFFFF, 1.0f);
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u) << "no fringe while anti-aliasing is off";
    EXPECT_FLOAT_EQ(v[0].x, 100);
    EXPECT_FLOAT_EQ(v[0].y, 50);
    // Vertex 2 is the far corner (10, 10): scaled by 2 and 1 and moved by (100, 50), it lands on
    // (120, 60).
    EXPECT_FLOAT_EQ(v[2].x, 120);
    // For example 0x80 x 255 / 256 = 127.5, cut to 0x7F, and 0xFF becomes 0xFE. Even plain white
    // at full alpha therefore darkens each channel slightly.
    EXPECT_FLOAT_EQ(v[2].y, 60);
    // Each channel x 255 / 256: the draw colour's channel over 256.
    EXPECT_EQ(v[0].colour, 0xFE1F3F7Fu);

    dev->ClearRecords();
    sprite->DrawVectorFrame(1, 5, 5, 0, 0, 1, 1, 0, 0x0000FF, 0.5f);  // frame 1 wraps to 0; red at half alpha
    const std::vector<BatchVertex> w = Drawn();
    ASSERT_EQ(w.size(), 6u);
    // The origin given in the call is taken off the position, so the corner at 0 moves to -5.
    EXPECT_FLOAT_EQ(w[0].x, -5);
    EXPECT_EQ(w[0].colour & 0xFFu, 0x7Fu);
    EXPECT_EQ((w[0].colour >> 8) & 0xFFu, 0u);
    // Half alpha is 127 of 255, and 255 x 127 / 256 = 126.5 is cut to 0x7E.
    EXPECT_EQ(w[0].colour >> 24, 0x7Eu);

    // Levels outside 0 to 1 are brought to the nearer end.
    Vector_SetAntiAliasLevel(3);
    EXPECT_FLOAT_EQ(Vector_GetAntiAliasLevel(), 1.0f);
    Vector_SetAntiAliasLevel(-2);
    EXPECT_FLOAT_EQ(Vector_GetAntiAliasLevel(), 0.0f);
    Vector_SetAntiAliasLevel(1);
    // The level and the switch are separate settings, and this case sets both before it expects a
    // fringe.
    Vector_SetAntiAlias(true);
    dev->ClearRecords();
    sprite->DrawVectorFrame(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    const std::vector<BatchVertex> f = Drawn();
    // Four edges add 24 vertices after the 6 of the fill. The fringe therefore starts at vertex 6,
    // which lies on the shape with its full alpha, while vertex 8 is on the outer side.
    ASSERT_EQ(f.size(), 6u + 4 * 6) << "two triangles per fringe edge";
    EXPECT_EQ(f[8].colour >> 24, 0u) << "the outer fringe fades out";
    EXPECT_EQ(f[6].colour >> 24, 0xFEu);
}

// What each draw of the device saw of the stencil.
struct StencilStep {
    bool enabled;
    // The stencil operation and comparison are taken from the front face only.
    uint32_t pass;
    uint32_t func;
    uint32_t ref;
    // True when at least one colour channel may be written.
    bool colourWrites;
};

TEST_F(VectorSpriteTest, NestedClipsMarkAndUnmarkTheStencilAndLeaveTheStatesAlone) {
    VectorDesc d = VectorPayload_Square(8, 10, 0xFFFFFFFFu);
    VectorFrameDesc& frame = d.frames[0];
    frame.objects.clear();
    VectorObjectDesc clipA, clipB, inside;
    // An object with a clip depth is not shown but limits the objects after it, up to that depth.
    // Both clips here reach beyond depth 3, so the third object lies inside the two of them.
    clipA.depth = 1;
    clipA.clipDepth = 10;
    clipB.depth = 2;
    clipB.clipDepth = 9;
    inside.depth = 3;
    frame.objects = {clipA, clipB, inside};  // ends with both clips open
    ASSERT_TRUE(Load(VectorPayload_Encode(d)));
    // Taken before drawing, so the test compares with whatever was set and not with a fixed
    // default.
    const uint32_t ref = GPUState_GetRenderState(kRSStencilRef), writes = GPUState_GetRenderState(kRSColourWriteEnable);
    dev->ClearRecords();
    sprite->DrawVectorFrame(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    Batch_Flush();
    std::vector<StencilStep> steps;
    for (int32_t i = 0; i < dev->DrawCount(); ++i) {
        const GPUDrawCapture& c = dev->DrawAt(i).draw;
        // One step per square (draws of the same state share a batch).
        for (uint32_t k = 0; k < dev->DrawAt(i).count / 6; ++k)
            steps.push_back({c.depthStencil.stencilEnable, c.depthStencil.frontFace.passOp,
                             c.depthStencil.frontFace.func, c.stencilRef, c.blend.target.writeMask != 0});
    }
    // Two marks, one visible square, then two unmarks.
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].pass, uint32_t(kStencil_IncrSat));
    // A mark must change the stencil alone. With colour writes on, the clip shape itself would
    // appear on the screen.
    EXPECT_FALSE(steps[0].colourWrites);
    EXPECT_EQ(steps[1].pass, uint32_t(kStencil_IncrSat));
    EXPECT_EQ(steps[1].func, uint32_t(kCompare_Always));
    EXPECT_TRUE(steps[2].enabled);
    EXPECT_EQ(steps[2].func, uint32_t(kCompare_Equal));
    // Each clip raises the stencil by one, so only pixels covered by both hold 2 and pass the
    // equal test.
    EXPECT_EQ(steps[2].ref, 2u) << "drawn where both clips overlap";
    EXPECT_TRUE(steps[2].colourWrites);
    EXPECT_EQ(steps[3].pass, uint32_t(kStencil_DecrSat));
    EXPECT_EQ(steps[4].pass, uint32_t(kStencil_DecrSat));
    // The test object was the last in the frame, so closing the clips and putting the states back
    // happens at the end of the draw, with no further object to trigger it.
    EXPECT_EQ(GPUState_GetRenderState(kRSStencilEnable), 0u);
    EXPECT_EQ(GPUState_GetRenderState(kRSStencilRef), ref);
    EXPECT_EQ(GPUState_GetRenderState(kRSColourWriteEnable), writes);
    EXPECT_EQ(GPUState_GetRenderState(kRSStencilPass), uint32_t(kStencil_Keep));
}

TEST_F(VectorSpriteTest, AClipClosesWhenAnObjectPassesItsDepth) {
    VectorDesc d = VectorPayload_Square(8, 10, 0xFFFFFFFFu);
    VectorObjectDesc clip, inside, after;
    clip.depth = 1;
    // The clip depth is inclusive: the object at depth 2 is still clipped, and the one at depth 5
    // is the first beyond it.
    clip.clipDepth = 2;
    inside.depth = 2;
    after.depth = 5;
    d.frames[0].objects = {clip, inside, after};
    ASSERT_TRUE(Load(VectorPayload_Encode(d)));
    dev->ClearRecords();
    sprite->DrawVectorFrame(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1.0f);
    Batch_Flush();
    // The mark, the clipped square, the unmark and the free square each need a different state, so
    // none of them can share a batch.
    ASSERT_EQ(dev->DrawCount(), 4);
    EXPECT_EQ(dev->DrawAt(2).draw.depthStencil.frontFace.passOp, uint32_t(kStencil_DecrSat));
    EXPECT_FALSE(dev->DrawAt(3).draw.depthStencil.stencilEnable) << "no clip open: the stencil is off";
}

TEST_F(VectorSpriteTest, GradientRampsBlendBetweenStops) {
    VectorFill f;
    f.kind = kVectorFillGradient;
    // Two stops at 128 make a hard edge: the colour blends up to the first of them and changes to
    // the second just after.
    VectorStop stops[3] = {{64, 0xFF000000u}, {128, 0xFF0000FFu}, {128, 0xFF00FF00u}};
    f.stops = stops;
    f.stopCount = 3;
    const struct {
        int32_t position;
        // Position 96 is halfway between 64 and 128, so the low channel goes from 0 to 0x7F. Alpha
        // comes out as 0xFE because its two halves are cut separately, 127 + 127. At 128 itself
        // the first of the two stops wins, and positions beyond either end take the end stop's
        // colour.
        uint32_t colour;
    } cases[] = {{0, 0xFF000000u}, {-5, 0xFF000000u}, {64, 0xFF000000u}, {96, 0xFE00007Fu},
                 {128, 0xFF0000FFu}, {200, 0xFF00FF00u}, {999, 0xFF00FF00u}};
    for (const auto& c : cases) EXPECT_EQ(Vector_GradientColourAt(f, c.position), c.colour) << c.position;
    f.stopCount = 0;
    // Without stops there is nothing to blend, and the result is fully transparent black.
    EXPECT_EQ(Vector_GradientColourAt(f, 10), 0u);

    VectorDesc d = VectorPayload_Square(7, 10, 0);
    // The four fills share their kind and differ in gradient kind and stops: 0 with stops, 1 with
    // stops, none at all, and 2 with stops. Only the first two get a ramp texture.
    VectorFillDesc linear, radial, none, kind2;
    linear.kind = radial.kind = none.kind = kind2.kind = 2;
    linear.stops = radial.stops = kind2.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    radial.gradientKind = 1;
    kind2.gradientKind = 2;
    d.items[0].groups[0].fills = {linear, radial, none, kind2};
    ASSERT_TRUE(Load(VectorPayload_Encode(d))) << error;
    const VectorFill* fills = sprite->vectorData->items[0].groups[0].fills;
    ASSERT_GE(fills[0].rampSlot, 0);
    EXPECT_EQ(Texture_GetSlot(fills[0].rampSlot)->width, 256);
    EXPECT_EQ(Texture_GetSlot(fills[0].rampSlot)->height, 1);
    ASSERT_GE(fills[1].rampSlot, 0);
    EXPECT_EQ(Texture_GetSlot(fills[1].rampSlot)->width, 64);
    EXPECT_EQ(fills[2].rampSlot, -1) << "no stops: no ramp";
    EXPECT_EQ(fills[3].rampSlot, -1) << "kind 2 and above: no ramp";
    // Copied out first, because the fills belong to the vector data and must not be read once it
    // has been freed.
    const int32_t slot = fills[0].rampSlot;
    sprite->FreeVectorData();
    EXPECT_FALSE(Texture_Exists(slot)) << "ramps go with the data";
}

TEST_F(VectorSpriteTest, DrawShapeRunsKeepAtMost256Clips) {
    ASSERT_TRUE(Load(VectorPayload_Encode(VectorPayload_Square(8, 10, 0xFFFFFFFFu))));
    dev->ClearRecords();
    // Item -1 starts a run and -2 ends it. In between, clips stay open from one call to the next.
    sprite->DrawShape(-1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    // All of them reach to depth 1000, so the shape at depth 2 closes none and the clips pile up
    // to the limit.
    for (int32_t i = 0; i < 257; ++i) sprite->DrawShape(1, 1, 1000, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    sprite->DrawShape(1, 2, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    sprite->DrawShape(77, 2, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);  // no such item: nothing
    sprite->DrawShape(-2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    Batch_Flush();
    // lastRef starts at -1, a value that no draw gives, so it also shows when nothing visible was
    // drawn.
    int32_t marks = 0, unmarks = 0, shown = 0, lastRef = -1;
    for (int32_t i = 0; i < dev->DrawCount(); ++i) {
        const GPUDrawCapture& c = dev->DrawAt(i).draw;
        // Equal marks may be joined into one record, so squares are counted by their vertices and
        // not by the number of draws.
        const int32_t vertices = int32_t(dev->DrawAt(i).count);
        const uint32_t op = c.depthStencil.frontFace.passOp;
        if (c.depthStencil.stencilEnable && op == kStencil_IncrSat) marks += vertices / 6;
        else if (c.depthStencil.stencilEnable && op == kStencil_DecrSat) unmarks += vertices / 6;
        else {
            shown += vertices / 6;
            lastRef = int32_t(c.stencilRef);
        }
    }
    EXPECT_EQ(marks, 256) << "the 257th clip is not drawn into the stencil";
    // The unmarks must match the marks that were really made. Taking back the dropped clip as well
    // would lower the stencil once too often.
    EXPECT_EQ(unmarks, 256);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(lastRef, 256);
    EXPECT_EQ(GPUState_GetRenderState(kRSStencilEnable), 0u);
}

TEST_F(VectorSpriteTest, ADrawShapeClipClosesWhenAShapePassesItsDepth) {
    ASSERT_TRUE(Load(VectorPayload_Encode(VectorPayload_Square(8, 10, 0xFFFFFFFFu))));
    dev->ClearRecords();
    sprite->DrawShape(-1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    sprite->DrawShape(1, 1, 3, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);   // a clip up to depth 3
    sprite->DrawShape(1, 2, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);   // inside it
    sprite->DrawShape(1, 5, 0, 20, 0, 1, 1, 0, 0xFFFFFF, 0, 1);  // past it: the clip is taken back first
    // Counted before the run is ended, to show that the clip was closed by the shape at depth 5
    // and not by the end of the run.
    const int32_t beforeEnd = [this] {
        Batch_Flush();
        return dev->DrawCount();
    }();
    sprite->DrawShape(-2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    Batch_Flush();
    ASSERT_EQ(beforeEnd, 4);
    EXPECT_EQ(dev->DrawAt(0).draw.depthStencil.frontFace.passOp, uint32_t(kStencil_IncrSat));
    EXPECT_EQ(dev->DrawAt(1).draw.depthStencil.frontFace.func, uint32_t(kCompare_Equal));
    EXPECT_EQ(dev->DrawAt(2).draw.depthStencil.frontFace.passOp, uint32_t(kStencil_DecrSat));
    EXPECT_FALSE(dev->DrawAt(3).draw.depthStencil.stencilEnable);
    EXPECT_EQ(dev->DrawCount(), 4) << "nothing left to take back at the end";
}

TEST_F(VectorSpriteTest, AShapeDrawnOutsideARunPutsItsStatesBack) {
    VectorDesc d = VectorPayload_Square(8, 10, 0);
    // A gradient fill is used because it changes the sampler as well as the render states.
    d.items[0].groups[0].fills[0].kind = 2;
    d.items[0].groups[0].fills[0].stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    ASSERT_TRUE(Load(VectorPayload_Encode(d)));
    // Both settings are put at values the draw has to change or could overwrite, so a state that
    // is not put back shows up below.
    GPUState_SetSamplerState(0, kSSAddressU, 0);
    GPUState_SetRenderState(kRSStencilEnable, 1);
    dev->ClearRecords();
    // No -1 comes before this call, so the shape stands alone and has to restore the states by
    // itself.
    sprite->DrawShape(1, 1, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1);
    EXPECT_EQ(Drawn().size(), 6u);
    EXPECT_EQ(dev->DrawAt(0).draw.samplerDescs[0].addressU, uint32_t(kAddress_Clamp)) << "a gradient clamps";
    EXPECT_EQ(GPUState_GetSamplerState(0, kSSAddressU), 0u);
    EXPECT_EQ(GPUState_GetRenderState(kRSStencilEnable), 1u);
    // The test switched the stencil on itself, so it also switches it off again for whatever runs
    // next.
    GPUState_SetRenderState(kRSStencilEnable, 0);
}

TEST_F(VectorSpriteTest, TilesCoverTheAreaAlongTiledAxesOnly) {
    ASSERT_TRUE(Load(VectorPayload_Encode(VectorPayload_Square(8, 10, 0xFFFFFFFFu))));
    const struct {
        bool tileX, tileY;
        size_t draws;
    } cases[] = {{true, false, 11}, {false, true, 6}, {true, true, 66}, {false, false, 1}};
    // Tiles are 10 apart and line up with (3, 7). Across 100 they start at -7, 3 and so on up to
    // 93, which is 11. Down 50 they start at -3, 7 and so on up to 47, which is 6, and both axes
    // together give 66.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tileX << c.tileY);
        dev->ClearRecords();
        sprite->DrawVectorTiled(0, 3, 7, 1, 1, c.tileX, c.tileY, 0, 0, 100, 50, 0xFFFFFF, 1);
        const std::vector<BatchVertex> v = Drawn();
        EXPECT_EQ(v.size(), c.draws * 6);
        if (!c.tileY && !v.empty()) {
            // A square at 7 has its corners at 7 and 17, so any other y would belong to a second
            // row.
            for (const BatchVertex& p : v) EXPECT_TRUE(p.y == 7 || p.y == 17) << "one row at the given y";
            EXPECT_FLOAT_EQ(v[0].x, c.tileX ? -7 : 3);
        }
    }
    dev->ClearRecords();
    // A scale of 0 makes the distance between tiles 0, so covering the area step by step would
    // never come to an end.
    sprite->DrawVectorTiled(0, 3, 7, 0, 1, true, true, 0, 0, 100, 50, 0xFFFFFF, 1);
    EXPECT_TRUE(Drawn().empty()) << "scale 0 draws nothing";
}

TEST_F(VectorSpriteTest, ThePointTestFollowsTheShapesTransform) {
    ASSERT_TRUE(Load(VectorPayload_Encode(VectorPayload_Square(8, 10, 0xFFFFFFFFu))));
    // At scale 2 the square at (100, 100) reaches 120, so 119 is inside and 121 outside. A turn of
    // 90 degrees is counter-clockwise on a screen whose y points down, which takes the square to
    // negative y. A corner counts as inside, and an x scale of -1 mirrors the square to -10 to 0.
    const struct {
        float x, y, angle, xs, ys, px, py;
        bool hit;
    } cases[] = {
        {0, 0, 0, 1, 1, 5, 5, true},       {0, 0, 0, 1, 1, 11, 5, false},  {100, 100, 0, 2, 2, 119, 119, true},
        {100, 100, 0, 2, 2, 121, 101, false}, {0, 0, 90, 1, 1, 5, -5, true},  {0, 0, 90, 1, 1, 5, 5, false},
        {0, 0, 0, 1, 1, 0, 0, true},       {0, 0, 0, -1, 1, -5, 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sprite->ShapeContainsPoint(1, c.x, c.y, c.angle, c.xs, c.ys, c.px, c.py), c.hit)
            << c.angle << " " << c.px << "," << c.py;
    EXPECT_FALSE(sprite->ShapeContainsPoint(2, 0, 0, 0, 1, 1, 5, 5)) << "no such item";
    // A fresh sprite has no vector data, and the test has to answer false without looking for an
    // item.
    CSprite bitmap;
    EXPECT_FALSE(bitmap.ShapeContainsPoint(1, 0, 0, 0, 1, 1, 5, 5)) << "no vector data";
}

TEST_F(VectorSpriteTest, BitmapItemsDecodeTheirFormatsAndBadOnesKeepNoTexture) {
    // Puts the image in front of the square and fills the square with it. The square's item index
    // moves from 0 to 1, so the frame's object is pointed at 1. The argument is a copy, so the
    // callers' descriptions stay unchanged.
    auto withBitmap = [](VectorItemDesc bitmap) {
        VectorDesc d = VectorPayload_Square(7, 10, 0);
        bitmap.kind = 2;
        bitmap.id = 5;
        d.items.insert(d.items.begin(), bitmap);
        d.items[1].groups[0].fills[0].kind = 3;
        // The fill names the image by its id, 5. Loading turns that into the item's index, which
        // the checks below expect to be 0.
        d.items[1].groups[0].fills[0].bitmapId = 5;
        d.frames[0].objects[0].item = 1;
        return VectorPayload_Encode(d);
    };
    VectorItemDesc direct;
    direct.format = 6;
    direct.width = 2;
    direct.height = 1;
    // Four bytes a pixel for two pixels. The first and third byte change places in the texture, so
    // 1, 2, 3, 4 is expected as 3, 2, 1, 4.
    direct.data = {1, 2, 3, 4, 5, 6, 7, 8};
    VectorItemDesc palette;
    palette.format = 5;
    palette.width = 2;
    palette.height = 2;
    // The first row is indices 0 and 1 with two bytes of padding, the second 1 and 0 with the
    // same.
    palette.data = {0, 1, 0, 0, 1, 0, 0, 0};  // rows padded to 4
    // Four bytes an entry, so the table has entries 0 and 1 only, and the index 2 set below is one
    // too many. Entry 0 gets the same swap as a direct pixel.
    palette.table = {10, 20, 30, 40, 50, 60, 70, 80};
    VectorItemDesc badIndex = palette;
    badIndex.data[1] = 2;
    VectorItemDesc shortData = direct;
    // Two pixels need 8 bytes, and 4 are left.
    shortData.data.resize(4);
    VectorItemDesc unknown = direct;
    unknown.format = 10;
    const struct {
        const char* what;
        VectorItemDesc item;
        bool texture;
        std::vector<uint8_t> firstPixel;
    } cases[] = {
        {"direct", direct, true, {3, 2, 1, 4}},
        {"palettised", palette, true, {30, 20, 10, 40}},
        {"colour index past the table", badIndex, false, {}},
        {"data shorter than the pixels", shortData, false, {}},
        {"format 10", unknown, false, {}},
    };
    // JPEG (format 1, and 0 without shared tables), with a zlib alpha channel (format 2).
    const std::vector<uint8_t> grey(4, 200);
    VectorItemDesc jpeg;
    jpeg.format = 1;
    jpeg.width = jpeg.height = 2;
    jpeg.data = spritetest::EncodeGreyJpeg(grey, 2, 2);
    VectorItemDesc jpegNoTables = jpeg;
    jpegNoTables.format = 0;
    VectorItemDesc withAlpha = jpeg;
    withAlpha.format = 2;
    const uint8_t alpha[4] = {7, 8, 9, 10};
    // compressBound gives the largest size the packed data may have. compress2 then writes the
    // real size into packedSize, and the buffer is cut to it so that no unused bytes follow the
    // stream.
    uLongf packedSize = compressBound(4);
    withAlpha.alpha.resize(packedSize);
    ASSERT_EQ(compress2(withAlpha.alpha.data(), &packedSize, alpha, 4, 9), Z_OK);
    withAlpha.alpha.resize(packedSize);
    VectorItemDesc shortAlpha = withAlpha;
    // A zlib stream ends in a checksum of four bytes, so cutting three leaves a stream that never
    // finishes even though its data is whole.
    shortAlpha.alpha.resize(shortAlpha.alpha.size() - 3);
    const struct {
        const char* what;
        VectorItemDesc item;
        bool texture;
        std::vector<uint8_t> firstPixel;
    } more[] = {
        {"JPEG", jpeg, true, {200, 200, 200, 255}},
        {"JPEG without shared tables", jpegNoTables, true, {200, 200, 200, 255}},
        {"JPEG with alpha", withAlpha, true, {200, 200, 200, 7}},
        {"JPEG with its alpha cut short", shortAlpha, false, {}},
    };
    // An ASSERT inside a lambda leaves only the lambda, so one failing picture does not keep the
    // others from being checked.
    auto check = [&](const char* what, const VectorItemDesc& desc, bool texture, const std::vector<uint8_t>& first) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Load(withBitmap(desc))) << error;
        const VectorItem& item = sprite->vectorData->items[0];
        EXPECT_EQ(item.textureSlot >= 0, texture);
        if (!texture) return;
        GPUTexture* t = Texture_GetHandle(item.textureSlot);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->pixels, nullptr);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(t->pixels);
        // JPEG is lossy, so each channel may be off by 2. The direct and palettised pictures below
        // are compared exactly.
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(p[k], first[k], 2) << k;
    };
    for (const auto& c : more) check(c.what, c.item, c.texture, c.firstPixel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A bad image does not fail the load. The item is kept and merely has no texture.
        ASSERT_TRUE(Load(withBitmap(c.item))) << error;
        const VectorItem& item = sprite->vectorData->items[0];
        EXPECT_EQ(item.textureSlot >= 0, c.texture);
        EXPECT_EQ(sprite->vectorData->items[1].groups[0].fills[0].bitmapIndex, 0);
        if (c.texture) {
            GPUTexture* t = Texture_GetHandle(item.textureSlot);
            ASSERT_NE(t, nullptr);
            ASSERT_NE(t->pixels, nullptr);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(t->pixels);
            EXPECT_EQ(std::vector<uint8_t>(p, p + 4), c.firstPixel);
        }
        dev->ClearRecords();
        sprite->DrawVectorFrame(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
        // The square's two triangles are still drawn when its fill has no texture to show.
        EXPECT_EQ(Drawn().size(), 6u) << "drawn, untextured when the image is bad";
    }
}

}  // namespace test_vector_sprite
