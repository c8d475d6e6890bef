// Tilemap cell words, the pixel-to-cell rule, the size cap, tile animation and
// the look-up of the tile a cell draws; none of these needs a room.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/room/LayerElements.h"
#include "engine/room/Tilemaps.h"

namespace test_tilemaps_cells {

// A tileset with a little-endian id table: tile index i at frame f draws
// tile ids[i * framesPerTile + f].
struct FakeTileset {
    std::vector<uint8_t> bytes;
    TilesetInfo info;
    FakeTileset(int32_t tileCount, int32_t framesPerTile, const std::vector<int32_t>& ids) {
        for (int32_t id : ids)
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(id) >> (8 * b)));
        info.tileWidth = 16;
        info.tileHeight = 8;
        info.columns = 4;
        info.framesPerTile = framesPerTile;
        info.tileCount = tileCount;
        info.frameTime = 100000;
        info.tileIds = bytes.data();
    }
};

TEST(TileWords, BitHelpersFollowTheCellLayout) {
    EXPECT_EQ(TilemapCell_Index(0xFFFFFFFFu), 0x7FFFFu);
    EXPECT_TRUE(TileWord_IsEmpty(0xFFF80000u));
    EXPECT_FALSE(TileWord_IsEmpty(1));
    // tile_set_mirror (0, 1) then tile_set_index (5): bit 28 and index 5.
    const uint32_t mirrored = TileWord_SetBit(0, kTileMirrorBit, true);
    EXPECT_EQ(TileWord_SetIndex(mirrored, 5), 0x10000005u);
    // The index is not masked: 0x80000 reaches bit 19.
    EXPECT_EQ(TileWord_SetIndex(0, 0x80000u), 0x80000u);
    EXPECT_EQ(TileWord_SetIndex(0xFFFFFFFFu, 3), 0xFFF80003u);
    EXPECT_EQ(TileWord_SetBit(0xFFFFFFFFu, kTileFlipBit, false), 0xDFFFFFFFu);
    // Bit 31 set: rotate still reads bit 30 only.
    EXPECT_FALSE(TilemapCell_Rotate(0x80000000u));
    EXPECT_TRUE(TilemapCell_Rotate(0xC0000000u));
}

struct PixelCase {
    float px, py;
    bool inside;
    int32_t column, row;
};

TEST(TilemapPixels, EdgesAndInterior) {
    // A 3 x 2 map of 16 x 8 tiles spans 0 <= px < 48, 0 <= py < 16.
    const PixelCase cases[] = {
        {0.0f, 0.0f, true, 0, 0},       {15.999f, 7.999f, true, 0, 0}, {16.0f, 8.0f, true, 1, 1},
        {47.5f, 15.5f, true, 2, 1},     {48.0f, 0.0f, false, 0, 0},    {0.0f, 16.0f, false, 0, 0},
        {-0.001f, 0.0f, false, 0, 0},   {0.0f, -0.5f, false, 0, 0},    {-16.0f, -8.0f, false, 0, 0},
        {32.0f, 0.0f, true, 2, 0},
    };
    for (const PixelCase& c : cases) {
        int32_t column = -99, row = -99;
        const bool inside = Tilemap_PixelToCell(c.px, c.py, 3, 2, 16, 8, column, row);
        EXPECT_EQ(inside, c.inside) << c.px << "," << c.py;
        if (inside && c.inside) {
            EXPECT_EQ(column, c.column) << c.px;
            EXPECT_EQ(row, c.row) << c.py;
        }
    }
}

TEST(TilemapPixels, ReciprocalRoundingCanReachTheWidth) {
    // 1/3 as a float is slightly above a third: a point just inside the right
    // edge can give column == width, which get and set clamp.
    int32_t column = 0, row = 0;
    const float px = std::nextafter(3.0f * 3.0f, 0.0f);
    ASSERT_TRUE(Tilemap_PixelToCell(px, 0.0f, 3, 1, 3, 3, column, row));
    EXPECT_GE(column, 2);
    EXPECT_LE(column, 3);
}

TEST(TilemapPixels, DegenerateTileSizesPutEveryPointOutside) {
    int32_t column = 0, row = 0;
    EXPECT_FALSE(Tilemap_PixelToCell(0.0f, 0.0f, 3, 2, 0, 8, column, row));
    EXPECT_FALSE(Tilemap_PixelToCell(5.0f, 5.0f, 3, 2, -16, 8, column, row));
    EXPECT_FALSE(Tilemap_PixelToCell(5.0f, 5.0f, 0, 0, 16, 8, column, row));
}

TEST(TilemapPixels, HugeMapsDoNotOverflowTheExtent) {
    int32_t column = 0, row = 0;
    // 2^20 x 2^20-pixel tiles: the product is beyond 32 bits.
    ASSERT_TRUE(Tilemap_PixelToCell(3.0e9f, 0.0f, 1 << 20, 1, 1 << 20, 1, column, row));
    EXPECT_EQ(column, 2861);
}

TEST(TilemapSizes, CapIsCheckedIn64Bits) {
    EXPECT_TRUE(Tilemap_SizeAllowed(1, 1));
    EXPECT_TRUE(Tilemap_SizeAllowed(kTilemapMaxCells, 1));
    EXPECT_FALSE(Tilemap_SizeAllowed(kTilemapMaxCells + 1, 1));
    EXPECT_FALSE(Tilemap_SizeAllowed(0, 5));
    EXPECT_FALSE(Tilemap_SizeAllowed(5, -1));
    // 65536 x 65536 wraps to 0 in 32 bits.
    EXPECT_FALSE(Tilemap_SizeAllowed(65536, 65536));
    EXPECT_FALSE(Tilemap_SizeAllowed(INT32_MAX, INT32_MAX));
}

TEST(TilemapAnimation, FrameAdvancesByFrameTimeAndWraps) {
    FakeTileset t(2, 4, {0, 0, 0, 0, 1, 2, 3, 4});
    // 100000 microseconds a frame = 10 frames a second; at 60 fps 1/6 a step.
    float frame = 0.0f;
    for (int i = 0; i < 6; ++i) frame = Tilemap_AdvanceFrame(frame, t.info, 60.0);
    EXPECT_NEAR(frame, 1.0f, 1e-5f);
    frame = 3.9f;
    frame = Tilemap_AdvanceFrame(frame, t.info, 10.0);  // + 1 -> 4.9 -> 0.9
    EXPECT_NEAR(frame, 0.9f, 1e-5f);
    EXPECT_GE(frame, 0.0f);
    EXPECT_LT(frame, 4.0f);
}

TEST(TilemapAnimation, UnusableTilesetsAndZeroSpeedLeaveTheFrame) {
    struct Case {
        int32_t framesPerTile;
        int64_t frameTime;
        int32_t columns;
        double fps;
    };
    const Case cases[] = {{0, 100000, 4, 60.0}, {-1, 100000, 4, 60.0}, {4, 0, 4, 60.0},
                          {4, -5, 4, 60.0},     {4, 100000, 0, 60.0},  {4, 100000, 4, 0.0}};
    for (const Case& c : cases) {
        FakeTileset t(2, 4, {0, 0, 0, 0, 1, 2, 3, 4});
        t.info.framesPerTile = c.framesPerTile;
        t.info.frameTime = c.frameTime;
        t.info.columns = c.columns;
        const float frame = Tilemap_AdvanceFrame(1.5f, t.info, c.fps);
        EXPECT_EQ(frame, 1.5f) << c.framesPerTile << " " << c.frameTime << " " << c.columns << " " << c.fps;
        EXPECT_FALSE(std::isnan(frame));
    }
}

TEST(TilesetLookup, DrawnTileFollowsIndexAndFrame) {
    // Three tile indices of two frames: index 0 empty, 1 -> (7, 8), 2 -> (9, 0).
    FakeTileset t(3, 2, {0, 0, 7, 8, 9, 0});
    struct Case {
        uint32_t word;
        float frame;
        int32_t tile;
    };
    const Case cases[] = {
        {0, 0.0f, 0},            // empty index
        {1, 0.0f, 7},   {1, 1.0f, 8},  {1, 1.99f, 8},
        {2, 0.0f, 9},            // frame 1 of index 2 is a 0 entry: nothing
        {2, 1.0f, 0},
        {3, 0.0f, 0},            // index equal to the tile count
        {0x7FFFF, 0.0f, 0},      // far beyond the table
        {1, 2.0f, 0},            // frame equal to the frames per tile
        {1, 1e9f, 0},
        {2, -1.0f, 8},           // a negative frame reads the previous index's frames
        {1, -3.0f, 0},           // before the table
        {1, std::numeric_limits<float>::quiet_NaN(), 0},
        {kTileMirrorBit | 1u, 0.0f, 7},  // flags do not change the tile
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tileset_DrawnTile(t.info, c.word, c.frame), c.tile) << std::hex << c.word << " " << c.frame;
}

TEST(TilesetLookup, UnusableTilesetsDrawNothing) {
    FakeTileset t(3, 2, {0, 0, 7, 8, 9, 0});
    TilesetInfo noFrames = t.info;
    noFrames.framesPerTile = 0;
    TilesetInfo noTime = t.info;
    noTime.frameTime = 0;
    TilesetInfo noColumns = t.info;
    noColumns.columns = 0;
    TilesetInfo noTable = t.info;
    noTable.tileIds = nullptr;
    for (const TilesetInfo* info : {&noFrames, &noTime, &noColumns, &noTable})
        EXPECT_EQ(Tileset_DrawnTile(*info, 1, 0.0f), 0);
    TileTexels texels;
    EXPECT_FALSE(Tileset_TileTexels(noColumns, 5, texels));
}

TEST(TilesetLookup, TexelRectangleSkipsBorders) {
    FakeTileset t(1, 1, {0});
    t.info.borderX = 2;
    t.info.borderY = 1;
    TileTexels texels;
    ASSERT_TRUE(Tileset_TileTexels(t.info, 6, texels));  // column 2, row 1 of 4 columns
    EXPECT_EQ(texels.left, 2 * (16 + 4) + 2);
    EXPECT_EQ(texels.top, 1 * (8 + 2) + 1);
    EXPECT_EQ(texels.width, 16);
    EXPECT_EQ(texels.height, 8);
    // A negative tile id is taken unsigned.
    ASSERT_TRUE(Tileset_TileTexels(t.info, -1, texels));
    EXPECT_EQ(texels.left, int64_t(0xFFFFFFFFu % 4) * 20 + 2);
    EXPECT_EQ(texels.top, int64_t(0xFFFFFFFFu / 4) * 10 + 1);
}

struct StepCase {
    float index, speed;
    int32_t speedType;
    double fps;
    int32_t frames;
    float expected;
};

TEST(ElementImageAnimation, StepsAndWrapsOnce) {
    const StepCase cases[] = {
        {3.0f, 30.0f, 0, 60.0, 4, 3.5f},   // frames per second: + 30 / 60
        {3.5f, 30.0f, 0, 60.0, 4, 0.0f},   // 4.0 wraps to 0
        {0.0f, -0.25f, 1, 60.0, 4, 3.75f},  // per game frame, below 0 gains one count
        {0.0f, 10.0f, 1, 60.0, 4, 6.0f},   // more than n a step: only one n off
        {2.0f, 5.0f, 0, 0.0, 4, 2.0f},     // game speed 0: no step
        {7.0f, 1.0f, 1, 60.0, 0, 8.0f},    // no sprite: never wrapped
        {-3.0f, -1.0f, 1, 60.0, 0, -4.0f},
        {0.5f, 1.0f, 1, 60.0, 1, 0.5f},    // skeleton sprites count one frame
    };
    for (const StepCase& c : cases)
        EXPECT_FLOAT_EQ(LayerImage_Advance(c.index, c.speed, c.speedType, c.fps, c.frames), c.expected)
            << c.index << " " << c.speed << " " << c.speedType;
}

}  // namespace test_tilemaps_cells
