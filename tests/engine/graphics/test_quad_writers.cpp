// The textured quad writers on the recording device: the vertices each writes
// (positions, texture coordinates, colours, depth), the turning thresholds,
// clipping of page-entry parts, the stand-ins for sizeless slots and entries,
// refusals, and tiling over an area or the view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/ViewBounds.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/StateManagerTestSupport.h"

namespace quad_writers {

constexpr float kPi = 3.14159265358979f;
// A depth other than the 0 that TearDown puts back, so a writer that left out the layer depth
// would show up in the z checks.
constexpr float kDepth = 7.0f;

struct Point {
    float x, y;
};

// Each test starts with one filled texture, one page entry that points at it, and no recorded
// draws. The slot and the entry are fresh for each test, so a test may change their fields freely,
// as the sizeless slot and half-size page tests do.
class QuadWriterTest : public statemanagertest::StateManagerTest {
protected:
    void SetUp() override {
        StateManagerTest::SetUp();
        ASSERT_TRUE(Batch_CreateDefaultShaders());
        // 48 x 20 texels on a 64 x 32 texture: texel size 1/64 by 1/32.
        slot = graphicstest::MakeFilledTexture(48, 20, 0xFF808080u);
        ASSERT_GE(slot, 0);
        // Texels (4, 2) to (24, 12) of the page hold the trimmed image. That image sits at offset
        // (3, 1) inside a full image of 30 x 15 and is drawn 20 x 10 units large. Page position,
        // offset, target size and full size all differ, so mixing up two of them changes an
        // expected number.
        entry = {4, 2, 20, 10, 3, 1, 20, 10, 30, 15, int16_t(slot)};
        Version2Mode = 1;  // layered games draw at the layer depth; the fixture puts the mode back
        GR_3D_SetDepth(kDepth);
        Draw_ResetState();
        // Whatever the setup itself sent to the device is dropped, so the vertices a test takes
        // are its own.
        device->ClearRecords();
    }
    void TearDown() override {
        // Quads still queued are drawn while their texture and the batch resources exist; freeing
        // comes after.
        Batch_Flush();
        Texture_Free(slot);
        Batch_ReleaseResources();
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        // The tiling tests set view bounds, which outlive the fixture object, so they go back to
        // an empty rectangle here.
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        StateManagerTest::TearDown();
    }

    // Every vertex drawn since the last call, in order.
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*device); }

    int32_t slot = -1;
    TexturePageEntry entry{};
};

// Two triangles over the corners (top-left, top-right, bottom-right, bottom-left).
void ExpectQuad(const std::vector<BatchVertex>& v, const Point corners[4], const float uv[4],
                const uint32_t colours[4]) {
    // A failed ASSERT leaves this helper and not the calling test, which is enough to keep the
    // loop below from reading past the end of the vector.
    ASSERT_EQ(v.size(), 6u);
    // The triangles share the diagonal from top-left to bottom-right: vertices 0 and 5 are the
    // top-left corner, 2 and 3 the bottom-right.
    const int order[6] = {0, 1, 2, 2, 3, 0};
    // The uv array is left, top, right, bottom. Top-left and bottom-left take the left edge, the
    // other two corners the right edge.
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int i = 0; i < 6; ++i) {
        const int c = order[i];
        // The tolerance absorbs the rounding of float sine and cosine: a quarter turn with kPi
        // leaves a cosine near zero but not exactly zero.
        EXPECT_NEAR(v[i].x, corners[c].x, 1e-3) << "vertex " << i;
        EXPECT_NEAR(v[i].y, corners[c].y, 1e-3) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].z, kDepth) << "vertex " << i;
        EXPECT_NEAR(v[i].u, us[c], 1e-6) << "vertex " << i;
        EXPECT_NEAR(v[i].v, vs[c], 1e-6) << "vertex " << i;
        EXPECT_EQ(v[i].colour, colours[c]) << std::hex << "vertex " << i;
    }
}

TEST_F(QuadWriterTest, DrawTextureCoversTheWholeImageAboutItsOrigin) {
    // The one radian case is built from these. A positive angle turns the image's rightward axis
    // towards negative y, so width w ends at (c * w, -s * w) and height h at (s * h, c * h).
    const float s = std::sin(1.0f), c = std::cos(1.0f);
    // The origin is scaled before it is taken off the position: in the second case 100 - 24 * 2 =
    // 52 and 100 - 10 * 0.5 = 95, and the far corner is 52 + 48 * 2 = 148 by 95 + 20 * 0.5 = 105.
    // Just below the threshold a turn would move the top-right corner by 48 * 0.00099, about 0.048
    // units, well over the tolerance, so that case does prove the angle is ignored.
    const struct {
        const char* what;
        float xo, yo, x, y, xs, ys, angle;
        Point corners[4];
    } cases[] = {
        {"plain", 0, 0, 10, 20, 1, 1, 0, {{10, 20}, {58, 20}, {58, 40}, {10, 40}}},
        {"origin and scale", 24, 10, 100, 100, 2, 0.5f, 0, {{52, 95}, {148, 95}, {148, 105}, {52, 105}}},
        {"quarter turn", 0, 0, 10, 60, 1, 1, kPi / 2, {{10, 60}, {10, 12}, {30, 12}, {30, 60}}},
        {"below the threshold", 0, 0, 10, 20, 1, 1, 0.00099f, {{10, 20}, {58, 20}, {58, 40}, {10, 40}}},
        {"one radian",
         0,
         0,
         0,
         0,
         1,
         1,
         1.0f,
         {{0, 0}, {c * 48, -s * 48}, {c * 48 + s * 20, -s * 48 + c * 20}, {s * 20, c * 20}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(Graphics_DrawTexture(slot, k.xo, k.yo, k.x, k.y, k.xs, k.ys, k.angle, 0x00FF00, 0.5f));
        // The image fills 48 of 64 texels across and 20 of 32 down, which gives 0.75 and 0.625.
        const float uv[4] = {0, 0, 0.75f, 0.625f};
        // Alpha goes into the top byte and is truncated: 0.5 * 255 = 127.5 becomes 0x7F.
        const uint32_t colours[4] = {0x7F00FF00u, 0x7F00FF00u, 0x7F00FF00u, 0x7F00FF00u};
        ExpectQuad(Drawn(), k.corners, uv, colours);
    }
}

TEST_F(QuadWriterTest, TurningStartsAtOneThousandthOfARadianAndAtOneTenThousandthForTheGeneralWriters) {
    // For the writers that are not general the limit works on the size of the angle, hence the
    // negative case. The float nearest 0.001 lies slightly above the decimal, so that case turns,
    // while the same spelling at 0.0001 falls on the other side.
    const struct {
        float angle;
        bool general;
        bool turned;
    } cases[] = {{0.0009f, false, false}, {0.001f, false, true},   {-0.001f, false, true},
                 {0.0009f, true, true},   {0.00009f, true, false}, {0.00011f, true, true},
                 // The thresholds are the decimals: the float nearest 0.0001 lies below it.
                 {0.0001f, true, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.angle << (k.general ? " general" : ""));
        if (k.general)
            ASSERT_TRUE(Graphics_DrawTextureGeneral(slot, 0, 0, 48, 20, 0, 0, 1000, 1, k.angle, 0, 0, 0, 0, 1));
        else
            ASSERT_TRUE(Graphics_DrawTexturePart(slot, 0, 0, 48, 20, 0, 0, 1000, 1, k.angle, 0, 1));
        // Vertex 1 is the top-right corner. With y at 0 and no turn it stays at exactly 0, while a
        // turn of 0.00011 would already move it by about 5.3 units, so an exact comparison is
        // enough.
        const auto v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        // The top-right corner is 48000 units out: any turn moves it off the axis.
        EXPECT_EQ(v[1].y != 0.0f, k.turned) << v[1].y;
    }
}

TEST_F(QuadWriterTest, DrawTPEPlacesTheTrimmedRectangleWithCornerColours) {
    // With corner ids on, each corner's number from 0 to 3, clockwise from top-left, is written
    // into two bits of its colour: the low one into bit 0 and the high one into bit 16.
    Draw_SetCornerId(true);
    ASSERT_TRUE(Graphics_DrawTPE(&entry, 5, 5, 50, 60, 2, 3, 0, 0x302010, 0.5f));
    // The trimmed offset less the origin is scaled and added to the position: 50 + (3 - 5) * 2 =
    // 46 and 60 + (1 - 5) * 3 = 48. The target size then gives 46 + 20 * 2 = 86 and 48 + 10 * 3 =
    // 78.
    const Point corners[4] = {{46, 48}, {86, 48}, {86, 78}, {46, 78}};
    const float uv[4] = {4.0f / 64, 2.0f / 32, 24.0f / 64, 12.0f / 32};
    const uint32_t colours[4] = {0x7F302010u, 0x7F302011u, 0x7F312010u, 0x7F312011u};
    ExpectQuad(Drawn(), corners, uv, colours);
}

TEST_F(QuadWriterTest, DrawTexturePartTakesTexelsWithItsTopLeftAtThePosition) {
    // Scale stretches the 16 x 8 texels to 32 x 8 units. The alpha of 2.0 is beyond the range and
    // must come out as 0xFF, not wrap round.
    ASSERT_TRUE(Graphics_DrawTexturePart(slot, 8, 4, 16, 8, 10, 10, 2, 1, 0, 0xFFFFFF, 2.0f));
    const Point corners[4] = {{10, 10}, {42, 10}, {42, 18}, {10, 18}};
    const float uv[4] = {8.0f / 64, 4.0f / 32, 24.0f / 64, 12.0f / 32};
    const uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    ExpectQuad(Drawn(), corners, uv, colours);
}

TEST_F(QuadWriterTest, TPEPartsAreClippedToTheTrimmedArea) {
    // The page holds the trimmed 20 x 10 area at half size: texture units are half the part's.
    entry.width = 10;
    // With source and target sizes apart, a writer that uses one for the other gives wrong texture
    // coordinates. One unit of the part now covers half a texel in both directions.
    entry.height = 5;
    // A part is given in the coordinates of the full image, so the offset (3, 1) comes off first:
    // left 5 is 2 units into the trimmed area, or texel 4 + 2 / 2 = 5. What lies before the offset
    // is cut and the position moves by the cut times the scale. In the second case 2 units at
    // scale 2 move x to 4, and the width shrinks from 6 to 4.
    const struct {
        const char* what;
        float left, top, width, height, x, y, xs, ys, angle;
        Point corners[4];
        float uv[4];  // in texels of the page
    } cases[] = {
        {"inside", 5, 3, 4, 2, 0, 0, 1, 1, 0, {{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {5, 3, 7, 4}},
        {"before the offset: cut and moved", 1, 0, 6, 4, 0, 0, 2, 2, 0, {{4, 2}, {12, 2}, {12, 8}, {4, 8}}, {4, 2, 6, 3.5f}},
        {"past the target size", 20, 1, 10, 20, 0, 0, 1, 1, 0, {{0, 0}, {3, 0}, {3, 10}, {0, 10}}, {12.5f, 2, 14, 7}},
        {"a move truncated to whole units", 2, 1, 4, 2, 0, 0, 1.5f, 1, 0, {{1, 0}, {5.5f, 0}, {5.5f, 2}, {1, 2}}, {4, 2, 5.5f, 3}},
        {"a move along the turned axes", 1, 1, 4, 2, 10, 10, 1, 1, kPi / 2,
         {{10, 8}, {10, 6}, {12, 6}, {12, 8}}, {4, 2, 5, 3}},
    };
    // In the third case left 20 is 17 units in, which leaves 3 of the 20 target units. In the
    // fourth, a cut of 1 at scale 1.5 moves x by 1 and not 1.5, yet the remaining 3 units keep
    // their full width of 4.5, so the right edge is 5.5. In the last, the cut of 2 is applied
    // along the turned axis and lifts y from 10 to 8.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(Graphics_DrawTPEPart(&entry, k.left, k.top, k.width, k.height, k.x, k.y, k.xs, k.ys, k.angle,
                                         0xFFFFFF, 1));
        // The table holds texels of the page; the vertices carry fractions of the 64 x 32 texture.
        const float uv[4] = {k.uv[0] / 64, k.uv[1] / 32, k.uv[2] / 64, k.uv[3] / 32};
        const uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        ExpectQuad(Drawn(), k.corners, uv, colours);
    }
}

TEST_F(QuadWriterTest, APartInsideTheTrimmedBorderDrawsNothingAndSucceeds) {
    // These sit exactly on the borders: a part ending at column 3 or row 1 stops where the trimmed
    // area begins, and one starting at column 23 (3 + 20) or row 11 (1 + 10) begins where it ends.
    // The last has no width at all.
    const struct {
        float left, top, width, height;
    } cases[] = {{0, 0, 3, 10}, {0, 0, 30, 1}, {23, 0, 5, 5}, {5, 11, 5, 5}, {5, 5, 0, 5}};
    for (const auto& k : cases) {
        // An empty result is a success; false is kept for slots and entries that cannot be drawn.
        EXPECT_TRUE(Graphics_DrawTPEPart(&entry, k.left, k.top, k.width, k.height, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
        EXPECT_TRUE(Graphics_DrawTPEGeneral(&entry, k.left, k.top, k.width, k.height, 0, 0, 1, 1, 0, 1, 2, 3, 4, 1));
    }
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(QuadWriterTest, GeneralWritersTakeFourColoursAndCornerIdsOnPageEntries) {
    // The four colours are given clockwise from the top-left corner, and each gets the shared
    // alpha.
    ASSERT_TRUE(Graphics_DrawTextureGeneral(slot, 0, 0, 48, 20, 0, 0, 1, 1, 0, 0x000001, 0x000002, 0x000003,
                                            0x000004, 0.5f));
    auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour, 0x7F000001u);
    EXPECT_EQ(v[1].colour, 0x7F000002u);
    EXPECT_EQ(v[2].colour, 0x7F000003u);
    // Vertex 3 repeats the bottom-right corner, so the fourth colour first appears at vertex 4.
    EXPECT_EQ(v[4].colour, 0x7F000004u);

    Draw_SetCornerId(true);
    // This part is exactly the trimmed area, so nothing is cut and the position is used unmoved.
    ASSERT_TRUE(Graphics_DrawTPEGeneral(&entry, 3, 1, 20, 10, 10, 10, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000,
                                        0xFFFFFF, 1.0f));
    const Point corners[4] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
    const float uv[4] = {4.0f / 64, 2.0f / 32, 24.0f / 64, 12.0f / 32};
    // Corner ids replace the two bits, they are not added: top-left loses bit 0 and goes from FF
    // to FE, while bottom-right already has the pattern of id 2 and stays as given.
    const uint32_t colours[4] = {0xFF0000FEu, 0xFF00FF01u, 0xFFFF0000u, 0xFFFFFFFFu};
    ExpectQuad(Drawn(), corners, uv, colours);
}

TEST_F(QuadWriterTest, DrawTPEPosTakesFreeCornersAndTheWholePage) {
    // The corners are used as given, clockwise from the top-left, without the entry's offset. The
    // alpha is 0.25 * 255 = 63.75, truncated to 0x3F.
    ASSERT_TRUE(Graphics_DrawTPEPos(&entry, 1, 2, 30, 3, 40, 50, -5, 45, 0x0000FF, 0.25f));
    const Point corners[4] = {{1, 2}, {30, 3}, {40, 50}, {-5, 45}};
    const float uv[4] = {4.0f / 64, 2.0f / 32, 24.0f / 64, 12.0f / 32};
    const uint32_t colours[4] = {0x3F0000FFu, 0x3F0000FFu, 0x3F0000FFu, 0x3F0000FFu};
    ExpectQuad(Drawn(), corners, uv, colours);
}

TEST_F(QuadWriterTest, SimpleWritersDrawWhiteWithTheDrawAlpha) {
    Draw_SetAlpha(0.5f);
    Draw_SetColour(0x0000FF);  // the colour is not used
    ASSERT_TRUE(Graphics_DrawTextureSimple(slot, 3, 4));
    const uint32_t white[4] = {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu};
    const Point whole[4] = {{3, 4}, {51, 4}, {51, 24}, {3, 24}};
    const float wholeUV[4] = {0, 0, 0.75f, 0.625f};
    ExpectQuad(Drawn(), whole, wholeUV, white);

    ASSERT_TRUE(Graphics_DrawTPESimple(&entry, 3, 4));
    // A page entry is still placed by its trimmed offset: 3 + 3 = 6 and 4 + 1 = 5.
    const Point trimmed[4] = {{6, 5}, {26, 5}, {26, 15}, {6, 15}};
    const float pageUV[4] = {4.0f / 64, 2.0f / 32, 24.0f / 64, 12.0f / 32};
    ExpectQuad(Drawn(), trimmed, pageUV, white);
}

TEST_F(QuadWriterTest, ASizelessSlotDrawsAsEightByEight) {
    TextureSlot* s = Texture_GetSlot(slot);
    ASSERT_NE(s, nullptr);
    // One missing side is enough: the height of 20 is still there, but the writer replaces both
    // sides.
    s->width = 0;
    ASSERT_TRUE(Graphics_DrawTexture(slot, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1));
    const Point corners[4] = {{10, 10}, {18, 10}, {18, 18}, {10, 18}};
    const float uv[4] = {0, 0, 1, 1};
    const uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    ExpectQuad(Drawn(), corners, uv, colours);
    EXPECT_EQ(s->width, 8);
    EXPECT_EQ(s->height, 8);
    EXPECT_FLOAT_EQ(s->texelWidth, 0.125f);
    EXPECT_FLOAT_EQ(s->texelHeight, 0.125f);
}

TEST_F(QuadWriterTest, AnEntryWithoutATargetSizeGetsOne) {
    entry.targetWidth = 0;
    entry.targetHeight = 0;
    ASSERT_TRUE(Graphics_DrawTPE(&entry, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    // The writer changes the caller's entry, so later draws of the same entry find a target size
    // of 1 x 1.
    EXPECT_EQ(entry.targetWidth, 1);
    EXPECT_EQ(entry.targetHeight, 1);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[2].x - v[0].x, 1.0f);
    EXPECT_FLOAT_EQ(v[2].y - v[0].y, 1.0f);
}

TEST_F(QuadWriterTest, UnknownAndUnusedSlotsAndNullEntriesAreRefused) {
    // A slot that was created and freed has an index the table has known but no texture, unlike -1
    // and 100000, which were not handed out here.
    const int32_t freed = Texture_CreateFromPixels(2, 2, std::vector<uint32_t>(4).data(), 16);
    ASSERT_GE(freed, 0);
    Texture_Free(freed);
    for (int32_t bad : {-1, freed, 100000}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Graphics_DrawTexture(bad, 0, 0, 0, 0, 1, 1, 0, 0, 1));
        EXPECT_FALSE(Graphics_DrawTexturePart(bad, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1));
        EXPECT_FALSE(Graphics_DrawTextureGeneral(bad, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
        EXPECT_FALSE(Graphics_DrawTextureSimple(bad, 0, 0));
        EXPECT_FALSE(Graphics_DrawTextureTiled(bad, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 10, 10, 0, 1));
        TexturePageEntry e = entry;
        // The entry holds the index in 16 bits, so 100000 arrives as -31072, which is refused as a
        // negative index.
        e.texture = int16_t(bad);
        EXPECT_FALSE(Graphics_DrawTPE(&e, 0, 0, 0, 0, 1, 1, 0, 0, 1));
        EXPECT_FALSE(Graphics_DrawTPETiled(&e, 0, 0, 0, 0, 1, 1, true, true, 0, 1));
    }
    EXPECT_FALSE(Graphics_DrawTPE(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(Graphics_DrawTPEPart(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(Graphics_DrawTPEGeneral(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(Graphics_DrawTPEPos(nullptr, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1));
    EXPECT_FALSE(Graphics_DrawTPESimple(nullptr, 0, 0));
    EXPECT_FALSE(Graphics_DrawTPETiled(nullptr, 0, 0, 0, 0, 1, 1, true, true, 0, 1));
    // A refused call must not leave part of a quad in the batch either.
    EXPECT_TRUE(Drawn().empty());
}

// The top-left corners of the tiles drawn, one fan each (drawn as two triangles).
std::vector<Point> FanCorners(const std::vector<BatchVertex>& v) {
    std::vector<Point> out;
    // Six vertices make one tile and the first of them is its top-left corner. Comparing i + 6
    // with the size avoids an unsigned underflow on an empty vector.
    for (size_t i = 0; i + 6 <= v.size(); i += 6) out.push_back({v[i].x, v[i].y});
    return out;
}

TEST_F(QuadWriterTest, DrawTextureTiledCoversTheAreaFromTheTileOfX) {
    // Tiles step from the given position by the scaled image size, starting with the one that
    // reaches the area's near edge and stopping before one that would start at or past the far
    // edge. Across, 10 - 48 = -38 is the first and 106 would be past 100. With scale 0.5 by 1.5 a
    // tile is 24 x 30 and the origin moves it to (-1, -1.5). Rows are drawn one after another,
    // each from left to right.
    const struct {
        const char* what;
        float xo, yo, x, y, xs, ys;
        bool tileX, tileY;
        float left, top, width, height;
        std::vector<Point> tiles;
    } cases[] = {
        {"no tiling: one image", 0, 0, 10, 5, 1, 1, false, false, 0, 0, 100, 50, {{10, 5}}},
        {"across", 0, 0, 10, 5, 1, 1, true, false, 0, 0, 100, 50, {{-38, 5}, {10, 5}, {58, 5}}},
        {"down, starting past the area's top", 0, 0, 7, -3, 1, 1, false, true, 0, 30, 20, 30,
         {{7, 17}, {7, 37}, {7, 57}}},
        {"both, with origin and scale", 2, 1, 0, 0, 0.5f, 1.5f, true, true, 0, 0, 40, 31,
         {{-1, -1.5f}, {23, -1.5f}, {-1, 28.5f}, {23, 28.5f}}},
        // The tile ending at the left edge stays: the next one does not start before it.
        {"a left edge far to the right", 0, 0, 0, 0, 1, 1, true, false, 480, 0, 48, 10, {{432, 0}, {480, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(Graphics_DrawTextureTiled(slot, k.xo, k.yo, k.x, k.y, k.xs, k.ys, k.tileX, k.tileY, k.left,
                                              k.top, k.width, k.height, 0xFFFFFF, 1));
        const auto v = Drawn();
        const auto tiles = FanCorners(v);
        ASSERT_EQ(tiles.size(), k.tiles.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_FLOAT_EQ(tiles[i].x, k.tiles[i].x) << "tile " << i;
            EXPECT_FLOAT_EQ(tiles[i].y, k.tiles[i].y) << "tile " << i;
        }
    }
}

TEST_F(QuadWriterTest, DrawTextureTiledDrawsWholeImageFansInTheBlendColour) {
    ASSERT_TRUE(Graphics_DrawTextureTiled(slot, 0, 0, 10, 5, 1, 1, false, false, 0, 0, 100, 50, 0x0000FF, 1));
    Batch_Flush();
    ASSERT_EQ(device->DrawCount(), 1);
    // A fan of four corners arrives as two triangles: top-left, top-right, bottom-right and
    // top-left, bottom-right, bottom-left.
    const auto v = device->DrawVertices<BatchVertex>(0);
    device->ClearRecords();
    ASSERT_EQ(v.size(), 6u);
    // The fan splits into triangles in another vertex order than the two-triangle writers use, so
    // ExpectQuad does not fit here.
    const Point corners[6] = {{10, 5}, {58, 5}, {58, 25}, {10, 5}, {58, 25}, {10, 25}};
    const float us[6] = {0, 0.75f, 0.75f, 0, 0.75f, 0};
    const float vs[6] = {0, 0, 0.625f, 0, 0.625f, 0.625f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, corners[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
        EXPECT_FLOAT_EQ(v[i].z, kDepth) << i;
        EXPECT_EQ(v[i].colour, 0xFF0000FFu) << i;  // red, opaque
    }
    // Tiles smaller than a unit draw nothing.
    EXPECT_TRUE(Graphics_DrawTextureTiled(slot, 0, 0, 0, 0, 0.01f, 1, true, true, 0, 0, 10, 10, 0xFFFFFF, 1));
    // At scale 0.01 a tile is 0.48 units wide. The call still reports success.
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(QuadWriterTest, DrawTPETiledCoversTheViewWithAPitchToSpare) {
    Graphics_SetViewBoundsRect({0, 0, 100, 60});
    ASSERT_TRUE(Graphics_DrawTPETiled(&entry, 0, 0, 10, 4, 1, 1, true, true, 0x00FF00, 1));
    const auto v = Drawn();
    // x: fmod(10, 30) - 30 = -20, (100 + 29) / 30 + 2 = 6 tiles; y: 4 - 15 = -11, (60 + 14) / 15 + 2 = 6.
    ASSERT_EQ(v.size(), 36u * 6);
    // Tiles run along each row before the next one starts. Tile 7 is column 1, row 1 and lands at
    // (-20 + 30 + 3, -11 + 15 + 1) = (13, 5), the requested position plus the trimmed offset. The
    // pitch is the full size of 30 x 15, so the trimmed border stays as a gap between images.
    for (int32_t t = 0; t < 36; ++t) {
        const float l = -20.0f + 30.0f * float(t % 6) + 3.0f, top = -11.0f + 15.0f * float(t / 6) + 1.0f;
        const float r = l + 20.0f, b = top + 10.0f;
        // bottom-left, top-left, top-right, top-right, bottom-right, bottom-left
        const Point expected[6] = {{l, b}, {l, top}, {r, top}, {r, top}, {r, b}, {l, b}};
        for (int i = 0; i < 6; ++i) {
            const BatchVertex& q = v[size_t(t) * 6 + size_t(i)];
            ASSERT_FLOAT_EQ(q.x, expected[i].x) << "tile " << t << " vertex " << i;
            ASSERT_FLOAT_EQ(q.y, expected[i].y) << "tile " << t << " vertex " << i;
            ASSERT_EQ(q.colour, 0xFF00FF00u);
            ASSERT_FLOAT_EQ(q.z, kDepth);
        }
    }
    // In this vertex order 1 is the top-left corner and 4 the bottom-right.
    EXPECT_FLOAT_EQ(v[1].u, 4.0f / 64);
    EXPECT_FLOAT_EQ(v[1].v, 2.0f / 32);
    EXPECT_FLOAT_EQ(v[4].u, 24.0f / 64);
    EXPECT_FLOAT_EQ(v[4].v, 12.0f / 32);
}

TEST_F(QuadWriterTest, DrawTPETiledWithoutTilingOrUnderAPerspectiveCameraDrawsOneImage) {
    Graphics_SetViewBoundsRect({0, 0, 100, 60});
    ASSERT_TRUE(Graphics_DrawTPETiled(&entry, 0, 0, 10, 4, 1, 1, false, false, 0xFFFFFF, 1));
    auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 13.0f);  // the plain draw's order: top-left first
    EXPECT_FLOAT_EQ(v[0].y, 5.0f);

    // One direction: one row of tiles across.
    ASSERT_TRUE(Graphics_DrawTPETiled(&entry, 0, 0, 10, 4, 1, 1, true, false, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn().size(), 6u * 6);

    Camera* camera = CameraManager_CreateCamera();
    ASSERT_NE(camera, nullptr);
    // Under a perspective camera the tiling flags are ignored and the image is drawn once;
    // switching the same camera back to 2D brings back the full 6 x 6 grid.
    camera->is2D = 0;
    CameraManager_SetActive(camera->id);
    Version2Mode = 1;
    EXPECT_TRUE(Graphics_DrawTPETiled(&entry, 0, 0, 10, 4, 1, 1, true, true, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn().size(), 6u);
    camera->is2D = 1;
    EXPECT_TRUE(Graphics_DrawTPETiled(&entry, 0, 0, 10, 4, 1, 1, true, true, 0xFFFFFF, 1));
    EXPECT_EQ(Drawn().size(), 36u * 6);
    // The cameras go before the last draws below and do not reach other tests in the process.
    CameraManager_Clear();

    // Scales below 1e-4 draw nothing.
    EXPECT_TRUE(Graphics_DrawTPETiled(&entry, 0, 0, 10, 4, 0.00009f, 1, true, true, 0xFFFFFF, 1));
    // A negative scale falls under the same limit, and it applies with tiling off as well.
    EXPECT_TRUE(Graphics_DrawTPETiled(&entry, 0, 0, 10, 4, 1, -1, false, false, 0xFFFFFF, 1));
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(QuadWriterTest, DrawTPETiledAsksForRunsWithinTheBatchLimit) {
    // A one-unit image over a wide view: 2,002 x 22 tiles.
    entry.fullWidth = 1;
    // The pitch follows the full size and not the drawn size, so the 20 x 10 images now overlap at
    // every unit and a small view needs a great many quads.
    entry.fullHeight = 1;
    Graphics_SetViewBoundsRect({0, 0, 2000, 20});
    // The counter keeps running, so the test looks at the difference.
    const int32_t before = Batch_Stats().allocations;
    ASSERT_TRUE(Graphics_DrawTPETiled(&entry, 0, 0, 0, 0, 1, 1, true, true, 0xFFFFFF, 1));
    const int64_t quads = 2002 * 22;
    // A run holds whole quads. The number of runs is 44,044 quads divided by this, rounded up.
    const int64_t perRun = Batch_MaxVertices() / 6;
    EXPECT_EQ(Batch_Stats().allocations - before, (quads + perRun - 1) / perRun);
    Batch_Flush();
    int64_t vertices = 0;
    for (int32_t i = 0; i < device->DrawCount(); ++i) {
        const int64_t n = int64_t(device->DrawVertexBytes(i).size() / sizeof(BatchVertex));
        // No quad may be split between two draws, as its triangles would be torn apart.
        EXPECT_EQ(n % 6, 0) << "draw " << i;
        vertices += n;
    }
    EXPECT_EQ(vertices, quads * 6);
    // The last tile: column 2001, row 21, from -1 each way.
    const auto last = device->DrawVertices<BatchVertex>(device->DrawCount() - 1);
    ASSERT_FALSE(last.empty());
    // The fifth vertex from the end is the second of the last quad, its top-left corner. It should
    // be at (2003, 21), with the trimmed offset included.
    EXPECT_FLOAT_EQ(last[last.size() - 5].x, -1.0f + 2001.0f + 3.0f);
    EXPECT_FLOAT_EQ(last[last.size() - 5].y, -1.0f + 21.0f + 1.0f);
    device->ClearRecords();
}

}  // namespace quad_writers
