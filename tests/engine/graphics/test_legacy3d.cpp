// The legacy immediate-mode 3D layer: the buffer restarts of each primitive
// kind, the colour rule with its explicit-colour bit, texture values (slots,
// live page entries, anything else untextured), kinds that submit nothing,
// the 36-byte vertices a batch gets, and the shapes' vertex counts, normals,
// texture repeat and zero-length walls.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Legacy3D.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_legacy3d {

// One buffer as the layer handed it over. The vertices are copied, because the tests read them
// after the layer has gone on to use its buffer again.
struct Submission {
    int32_t kind;
    std::vector<LitVertex> vertices;
    bool repeat;  // texture repeat while it was submitted
};

// Tests draw through the GR_3D calls and then read `submitted`, which keeps the buffers in the
// order they arrived. Tests that want real draws take the capture away and look at the recording
// device instead.
class Legacy3DTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Draw_ResetState();
        GR_3D_SetCapture(Capture, this);
    }
    void TearDown() override {
        // The capture goes first, since its context is this fixture and must not outlive it. The
        // Begin after it drops whatever a test left in the buffer, which PrimitiveEnd alone does
        // not do: a second End submits the same vertices again.
        GR_3D_SetCapture(nullptr, nullptr);
        GR_3D_PrimitiveBegin(kPrim_TriangleList, -1);
        Draw_ResetState();
        DeviceTest::TearDown();
    }
    // A plain function pointer cannot carry the fixture, so it comes back through `context`.
    // Repeat is read at the moment of submission, because the shapes put it back before they
    // return and a later look would see the old value.
    static void Capture(void* context, int32_t kind, int32_t count, const LitVertex* v) {
        static_cast<Legacy3DTest*>(context)->submitted.push_back(
            Submission{kind, std::vector<LitVertex>(v, v + count), Texture_GetRepeat()});
    }
    std::vector<Submission> submitted;
};

// Vertex i at x = i.
void Feed(int32_t n) {
    // The x value serves as the vertex's serial number. Whole numbers this small are exact in a
    // float, so the tests can compare them with ==.
    for (int32_t i = 0; i < n; ++i) GR_3D_Vertex(float(i), 0, 0);
}

std::vector<float> Xs(const Submission& s) {
    std::vector<float> xs;
    for (const LitVertex& v : s.vertices) xs.push_back(v.x);
    return xs;
}

TEST_F(Legacy3DTest, AFullBufferIsSubmittedAndRestartedByKind) {
    // Each case feeds one vertex more than a full buffer takes. The limit is 1000, but a triangle
    // list stops at 999, the last multiple of three, so that no triangle is split. Strips and fans
    // carry over the vertices the next primitive still needs: a line strip its last one, a
    // triangle strip its last two, a fan its hub (0) and its last one (999).
    const struct {
        int32_t kind;
        int32_t fed;
        std::vector<int32_t> counts;   // of each submission, the end's included
        std::vector<float> restartXs;  // what the second submission starts with
    } cases[] = {
        {kPrim_TriangleList, 1000, {999, 1}, {999}},
        {kPrim_PointList, 1001, {1000, 1}, {1000}},
        {kPrim_LineList, 1001, {1000, 1}, {1000}},
        {kPrim_LineStrip, 1001, {1000, 2}, {999, 1000}},
        // An even count restarts with the last two.
        {kPrim_TriangleStrip, 1001, {1000, 3}, {998, 999, 1000}},
        {kPrim_TriangleFan, 1001, {1000, 3}, {0, 999, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        submitted.clear();
        GR_3D_PrimitiveBegin(c.kind, -1);
        Feed(c.fed);
        GR_3D_PrimitiveEnd();
        // This has to be an ASSERT: the lines below index `submitted` by the expected counts, and
        // its second element directly.
        ASSERT_EQ(submitted.size(), c.counts.size());
        for (size_t k = 0; k < c.counts.size(); ++k) {
            EXPECT_EQ(int32_t(submitted[k].vertices.size()), c.counts[k]);
            EXPECT_EQ(submitted[k].kind, c.kind);
        }
        EXPECT_EQ(Xs(submitted[1]), c.restartXs);
    }
}

// The triangles of a strip in their winding: (a, b, c) for even i, (c, b, a) for odd.
std::vector<std::vector<float>> StripTriangles(const std::vector<float>& xs) {
    std::vector<std::vector<float>> out;
    // Writing the bound as i + 2 < size keeps it from wrapping below zero for fewer than three
    // vertices, which give no triangle. The parity of i counts from the start of the buffer, so a
    // buffer that restarted on an odd triangle of the whole strip would come out with its winding
    // flipped.
    for (size_t i = 0; i + 2 < xs.size(); ++i)
        out.push_back(i % 2 == 0 ? std::vector<float>{xs[i], xs[i + 1], xs[i + 2]}
                                 : std::vector<float>{xs[i + 2], xs[i + 1], xs[i]});
    return out;
}

// The 2500 vertices arrive as 0 to 999, 998 to 1997 and 1996 to 2499. That makes 998 + 998 + 502 =
// 2498 triangles, just what the uncut strip has. The second buffer starts at triangle 998, an even
// one, so its winding carries on; a lost, doubled or flipped triangle would make the lists differ.
TEST_F(Legacy3DTest, AStripCutIntoBuffersDrawsTheTrianglesOfTheWholeStrip) {
    GR_3D_PrimitiveBegin(kPrim_TriangleStrip, -1);
    Feed(2500);
    GR_3D_PrimitiveEnd();
    ASSERT_EQ(submitted.size(), 3u);
    std::vector<std::vector<float>> got;
    for (const Submission& s : submitted)
        for (const auto& t : StripTriangles(Xs(s))) got.push_back(t);
    std::vector<float> whole;
    for (int32_t i = 0; i < 2500; ++i) whole.push_back(float(i));
    EXPECT_EQ(got, StripTriangles(whole));
}

// Bit 0 of the colour tells the two sorts of vertex apart. Without a colour of its own, a vertex
// gets 0x336655 with the bit cleared (0x336654) and the draw alpha, 0.5 * 255 cut down to 0x7F.
// With one, 0x112234 becomes 0x112235 under its own alpha of 0xFF. The last colour already has the
// bit set, so only its alpha of 0 shows.
TEST_F(Legacy3DTest, ColourlessVerticesTakeTheDrawColourWithBitZeroClearAndExplicitOnesSetIt) {
    Draw_SetColour(0x00336655u);
    Draw_SetAlpha(0.5f);
    GR_3D_PrimitiveBegin(kPrim_PointList, -1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_VertexNormal(0, 0, 0, 1, 2, 3);
    GR_3D_VertexColour(0, 0, 0, 0x00112234u, 1.0f);
    GR_3D_VertexNormalTextureColour(0, 0, 0, 0, 0, 1, 0.25f, 0.5f, 0x00FFFFFFu, 0.0f);
    GR_3D_PrimitiveEnd();
    ASSERT_EQ(submitted.size(), 1u);
    const auto& v = submitted[0].vertices;
    EXPECT_EQ(v[0].colour, 0x7F336654u);
    EXPECT_EQ(v[1].colour, 0x7F336654u);
    EXPECT_FLOAT_EQ(v[1].ny, 2.0f);
    EXPECT_EQ(v[2].colour, 0xFF112235u);
    EXPECT_EQ(v[3].colour, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(v[3].u, 0.25f);
    EXPECT_FLOAT_EQ(v[3].v, 0.5f);
}

TEST_F(Legacy3DTest, TextureValuesAreSlotsLiveEntriesOrNothing) {
    std::vector<uint32_t> pixels(64 * 32, 0xFFFFFFFFu);
    // The size is given in bytes: 64 * 32 pixels of 4 bytes each.
    const int32_t slot = Texture_CreateFromPixels(64, 32, pixels.data(), pixels.size() * 4);
    ASSERT_GE(slot, 0);
    TexturePageEntry entry{16, 8, 8, 4, 0, 0, 8, 4, 8, 4, int16_t(slot)};
    const int64_t value = TextureValue_Of(&entry);

    GR_3D_PrimitiveBegin(kPrim_PointList, value);
    EXPECT_EQ(GR_3D_PrimitiveState().textureSlot, slot);
    GR_3D_VertexTexture(0, 0, 0, 1, 1);
    GR_3D_Vertex(0, 0, 0);
    GR_3D_PrimitiveEnd();
    ASSERT_EQ(submitted.size(), 1u);
    // (1, 1) lands on the entry's far corner; a vertex without coordinates stays (0, 0).
    EXPECT_FLOAT_EQ(submitted[0].vertices[0].u, 24.0f / 64.0f);
    // The entry starts at (16, 8) and is 8 by 4 pixels, so its far corner is (24, 12) on the 64 by
    // 32 texture. A bare slot has no such rectangle, and below its coordinate of 1 stays 1.
    EXPECT_FLOAT_EQ(submitted[0].vertices[0].v, 12.0f / 32.0f);
    EXPECT_FLOAT_EQ(submitted[0].vertices[1].u, 0.0f);
    EXPECT_FLOAT_EQ(submitted[0].vertices[1].v, 0.0f);

    GR_3D_PrimitiveBegin(kPrim_PointList, slot);
    EXPECT_EQ(GR_3D_PrimitiveState().textureSlot, slot);
    GR_3D_VertexTexture(0, 0, 0, 1, 1);
    GR_3D_PrimitiveEnd();
    EXPECT_FLOAT_EQ(submitted.back().vertices[0].u, 1.0f);

    // None of these may be taken for a texture, not even the neighbour of a live value or the
    // entry's raw address: only the value TextureValue_Of gave out names the entry.
    const int64_t unknown[] = {-1, 5000, value + 1, (int64_t(77) << 32) | 0x10005, INT64_MAX,
                               static_cast<int64_t>(reinterpret_cast<intptr_t>(&entry))};
    for (int64_t t : unknown) {
        SCOPED_TRACE(t);
        GR_3D_PrimitiveBegin(kPrim_PointList, t);
        EXPECT_EQ(GR_3D_PrimitiveState().textureSlot, -1);
    }
    // The same value that worked above must stop working once its entry is forgotten. The entry is
    // a local, so it also has to be forgotten before this function ends.
    TextureValue_Forget(&entry, 1);
    GR_3D_PrimitiveBegin(kPrim_PointList, value);
    EXPECT_EQ(GR_3D_PrimitiveState().textureSlot, -1) << "a forgotten entry is no texture";
    Texture_Free(slot);
}

TEST_F(Legacy3DTest, KindsOutsideOneToSixSubmitNothing) {
    // Without the capture the vertices go on to the batch, so what counts here is real draws. 2500
    // vertices overfill the buffer, which tests the submission on a full buffer as well as the one
    // at the end.
    GR_3D_SetCapture(nullptr, nullptr);
    for (int32_t kind : {0, 7, -1, 1000}) {
        SCOPED_TRACE(kind);
        dev->ClearRecords();
        GR_3D_PrimitiveBegin(kind, -1);
        Feed(2500);
        GR_3D_PrimitiveEnd();
        // Anything submitted could still be queued in the batch, so the count means nothing before
        // the flush.
        Batch_Flush();
        EXPECT_EQ(dev->DrawCount(), 0);
    }
}

TEST_F(Legacy3DTest, TheBatchGetsThirtySixByteVerticesAndASecondEndSubmitsAgain) {
    GR_3D_SetCapture(nullptr, nullptr);
    GR_3D_PrimitiveBegin(kPrim_TriangleList, -1);
    GR_3D_VertexNormalColour(1, 2, 3, 0, 0, 1, 0x0000FF, 1.0f);
    GR_3D_VertexNormalColour(4, 5, 6, 0, 0, 1, 0x0000FF, 1.0f);
    GR_3D_VertexNormalColour(7, 8, 9, 0, 0, 1, 0x0000FF, 1.0f);
    GR_3D_PrimitiveEnd();
    GR_3D_PrimitiveEnd();
    Batch_Flush();
    std::vector<LitVertex> v;
    // The two submissions may reach the device as one draw or as several, so the vertices of all
    // draws are joined before they are checked. v[3] is then the first vertex again and v[5] the
    // third.
    for (int32_t d = 0; d < dev->DrawCount(); ++d) {
        EXPECT_EQ(dev->DrawAt(d).draw.stride, 36u);
        for (const LitVertex& x : dev->DrawVertices<LitVertex>(d)) v.push_back(x);
    }
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[3].x, 1.0f);
    EXPECT_FLOAT_EQ(v[5].z, 9.0f);
    EXPECT_EQ(v[5].colour, 0xFF0000FFu);
}

TEST_F(Legacy3DTest, ShapeVertexCountsFollowTheirStepsClamped) {
    // The counts follow from the steps, which are clamped to 3 at the low end and 128 at the high
    // end. A side is a strip of (steps + 1) * 2 vertices and a cap a fan of steps + 2: with 3
    // steps 8 and 5, with 128 steps 258. The ellipsoid's 24 steps give 12 bands of 50. A block is
    // 6 faces of 6. A wall or floor whose ends meet in plan submits nothing, whatever its height.
    const struct {
        const char* what;
        void (*draw)();
        std::vector<int32_t> counts;
    } cases[] = {
        {"block", [] { GR_3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 1, 1); }, {36}},
        {"cylinder steps 1", [] { GR_3D_DrawCylinder(0, 0, 0, 2, 2, 1, -1, 1, 1, true, 1); }, {5, 8, 5}},
        {"cylinder steps 500", [] { GR_3D_DrawCylinder(0, 0, 0, 2, 2, 1, -1, 1, 1, false, 500); }, {258}},
        {"cone", [] { GR_3D_DrawCone(0, 0, 0, 2, 2, 1, -1, 1, 1, true, 8); }, {18, 10}},
        {"ellipsoid", [] { GR_3D_DrawEllipsoid(0, 0, 0, 2, 2, 2, -1, 1, 1, 24); },
         std::vector<int32_t>(12, 50)},
        {"wall", [] { GR_3D_DrawWall(0, 0, 0, 3, 4, 1, -1, 1, 1); }, {4}},
        {"floor", [] { GR_3D_DrawFloor(0, 0, 0, 3, 1, 4, -1, 1, 1); }, {4}},
        {"zero wall", [] { GR_3D_DrawWall(1, 1, 0, 1, 1, 5, -1, 1, 1); }, {}},
        {"zero floor", [] { GR_3D_DrawFloor(2, 0, 3, 2, 9, 3, -1, 1, 1); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        submitted.clear();
        // Repeat starts off in each case, so a shape has to switch it on itself, and one that
        // submits nothing must still leave it off.
        Texture_SetRepeat(false);
        c.draw();
        std::vector<int32_t> counts;
        for (const Submission& s : submitted) {
            counts.push_back(int32_t(s.vertices.size()));
            EXPECT_TRUE(s.repeat) << "shapes draw with repeat on";
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_FALSE(Texture_GetRepeat()) << "and put it back";
    }
}

TEST_F(Legacy3DTest, ShapeFacesCarryTheirNormalsAndRepeats) {
    GR_3D_DrawBlock(0, 0, 0, 2, 3, 4, -1, 5, 6);
    ASSERT_EQ(submitted.size(), 1u);
    const auto& v = submitted[0].vertices;
    // Face order z1, z2, y2, x2, y1, x1; corner P2 of the z1 face is (x2, y2) with (h, v).
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
    // Each face is two triangles, six vertices in a row, so f * 6 is the first vertex of face f.
    for (int32_t f = 0; f < 6; ++f) {
        EXPECT_FLOAT_EQ(v[f * 6].nx, normals[f][0]);
        EXPECT_FLOAT_EQ(v[f * 6].ny, normals[f][1]);
        EXPECT_FLOAT_EQ(v[f * 6].nz, normals[f][2]);
    }
    EXPECT_FLOAT_EQ(v[2].x, 2);
    EXPECT_FLOAT_EQ(v[2].y, 3);
    EXPECT_FLOAT_EQ(v[2].u, 5);
    EXPECT_FLOAT_EQ(v[2].v, 6);
    // The z2 face runs (0,0), (h,0), (h,v).
    EXPECT_FLOAT_EQ(v[7].u, 5);
    EXPECT_FLOAT_EQ(v[7].v, 0);

    submitted.clear();
    GR_3D_DrawWall(0, 0, 0, 3, 4, 1, -1, 1, 1);
    ASSERT_EQ(submitted.size(), 1u);
    // The wall runs (3, 4) in plan, length 5, and its normal is that direction turned a quarter:
    // (4, -3) / 5.
    EXPECT_FLOAT_EQ(submitted[0].vertices[0].nx, 0.8f);
    EXPECT_FLOAT_EQ(submitted[0].vertices[0].ny, -0.6f);
}

// The shape begins a primitive of its own, which throws away the five points. The script's End
// then finds the wall still in the buffer and submits it once more, so both submissions are the
// wall's fan and no point is ever seen.
TEST_F(Legacy3DTest, AShapeDiscardsWhatTheScriptQueuedBeforeIt) {
    GR_3D_PrimitiveBegin(kPrim_PointList, -1);
    Feed(5);
    GR_3D_DrawWall(0, 0, 0, 1, 0, 1, -1, 1, 1);
    GR_3D_PrimitiveEnd();  // the wall's buffer, again
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[1].kind, kPrim_TriangleFan);
    EXPECT_EQ(submitted[1].vertices.size(), 4u);
}

}  // namespace test_legacy3d
