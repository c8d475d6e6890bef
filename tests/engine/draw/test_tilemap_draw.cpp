// Tilemap and tile drawing on the recording device: the corner texture
// coordinates of mirrored, flipped and turned cells, the batch chunks of the
// fast path, culling to the view, the per-tile path drawing the same quads,
// masks and the cell and tileset checks, and the drawer the built-ins use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/draw/TilemapDraw.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/room/LayerResources.h"
#include "engine/room/Layers.h"
#include "engine/room/Tilemaps.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/StateManagerTestSupport.h"

namespace tilemap_draw {

// Draws small tilemaps and single tiles into the batch, then takes the vertices back from the
// recording device and compares their positions, depths and texture coordinates. The tileset and
// its image come from the globals g_info, g_image and g_haveImage, which Source and ImageOf hand
// to the drawing code through installed hooks. SetUp refills these globals before each test, so a
// test may change them freely. A test usually builds a map with MakeMap, draws it and then calls
// Drawn or Quads, which take what was drawn so that the next draw starts from nothing.
constexpr int32_t kTile = 8;  // 8 x 8 tiles, a border of 1: tile t at (t % 4 x 10 + 1, t / 4 x 10 + 1)
// Texture coordinates divide by the size of the 64 x 32 texture, not of the 48 x 20 image on it:
// the left edge of tile 1, texel 11, is 11 / 64 = 0.171875.
constexpr float kTexelU = 1.0f / 64.0f, kTexelV = 1.0f / 32.0f;

// Tile ids for (index, frame): index 1 -> 1 then 5, index 2 -> 2 then 6, index 3 -> nothing then 3.
const int32_t kTileIds[] = {0, 0, 1, 5, 2, 6, 0, 3};

TilesetInfo g_info;
TilesetImage g_image;
// Cleared to make the image lookup fail while the tileset itself is still found.
bool g_haveImage = true;

class Source final : public TilesetSource {
public:
    // Background 0 is the one tileset there is; for another index the output stays untouched.
    bool Find(int32_t background, TilesetInfo& out) override {
        if (background != 0) return false;
        out = g_info;
        return true;
    }
};
Source g_source;

// Reads the globals at each call, so a test can swap the page entry between two draws without
// installing the hook again.
bool ImageOf(int32_t background, TilesetImage& out) {
    if (background != 0 || !g_haveImage) return false;
    out = g_image;
    return true;
}

// One vertex without its colour. Quads rounds x and y to hundredths, but keeps z, u and v exact.
struct Corner {
    float x, y, z, u, v;
};
// One drawn quad: its four distinct corners sorted by position.
using Quad = std::array<Corner, 4>;

// Fixture that installs the tileset hooks and owns the texture and the map cells. The hooks, the
// global mask and the view bounds are process-wide, so TearDown has to undo them for the tests
// that follow.
class TilemapDrawTest : public statemanagertest::StateManagerTest {
protected:
    void SetUp() override {
        StateManagerTest::SetUp();
        ASSERT_TRUE(Batch_CreateDefaultShaders());
        // 48 x 20 texels on a 64 x 32 texture.
        slot = graphicstest::MakeFilledTexture(48, 20, 0xFF808080u);
        ASSERT_GE(slot, 0);
        // Four indices with two frames each match the eight entries of kTileIds. Index 1 at frame
        // 1 reads entry 1 * 2 + 1 = 3, which is tile 5.
        g_info = TilesetInfo{kTile, kTile, 1, 1, 4, 2, 4, 100000, reinterpret_cast<const uint8_t*>(kTileIds)};
        g_image = TilesetImage{};
        g_image.slot = slot;
        g_haveImage = true;
        // Both setters return the hook they replace, which TearDown needs to put it back.
        previousSource = Tilesets_SetSource(&g_source);
        previousImages = TilemapDraw_SetImageSource(ImageOf);
        previousMask = Tilemap_GlobalMask;
        Version2Mode = 1;  // layered games draw at the layer depth; the fixture puts the mode back
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        device->ClearRecords();
    }
    void TearDown() override {
        // Pending quads still refer to the texture slot, so they go out before the slot is freed.
        Batch_Flush();
        Texture_Free(slot);
        Batch_ReleaseResources();
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        Tilesets_SetSource(previousSource);
        TilemapDraw_SetImageSource(previousImages);
        Tilemap_GlobalMask = previousMask;
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        StateManagerTest::TearDown();
    }

    // A width x height map of the word at every cell.
    void MakeMap(int32_t width, int32_t height, uint32_t word) {
        cells.assign(size_t(width) * size_t(height), word);
        map.tileset = 0;
        map.width = width;
        map.height = height;
        // The vector keeps ownership and the map only borrows its storage. The pointer is renewed
        // here because assign may reallocate; resizing cells anywhere else would leave it
        // dangling. The map's x, frame and mask are not touched, so they carry over from one
        // MakeMap to the next within a test.
        map.cells = cells.data();
        map.cellsOwned = false;
    }

    // Vertex counts of the draws since the last call.
    std::vector<size_t> DrawSizes() {
        Batch_Flush();
        std::vector<size_t> sizes;
        for (int32_t i = 0; i < device->DrawCount(); ++i) sizes.push_back(device->DrawVertices<BatchVertex>(i).size());
        device->ClearRecords();
        return sizes;
    }
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*device); }
    // Every six vertices as a quad of its four corners, in a canonical order.
    std::vector<Quad> Quads() {
        // Turns the vertices into a form that depends neither on the drawing order nor on which
        // diagonal splits a quad, so that two drawing paths can be compared one to one.
        const std::vector<BatchVertex> v = Drawn();
        std::vector<Quad> quads;
        for (size_t i = 0; i + 6 <= v.size(); i += 6) {
            std::vector<Corner> corners;
            for (size_t k = i; k < i + 6; ++k) {
                // Rounding lets corners that differ only by float noise count as the same point in
                // the exact comparison below.
                const Corner c{std::round(v[k].x * 100.0f) / 100.0f, std::round(v[k].y * 100.0f) / 100.0f, v[k].z,
                               v[k].u, v[k].v};
                // The two triangles share a diagonal, so two of the six vertices repeat a position
                // and four distinct ones remain.
                const bool seen = std::any_of(corners.begin(), corners.end(),
                                              [&](const Corner& o) { return o.x == c.x && o.y == c.y; });
                if (!seen) corners.push_back(c);
            }
            EXPECT_EQ(corners.size(), 4u);
            if (corners.size() != 4) continue;
            // By y, then x: an upright rectangle comes out as top-left, top-right, bottom-left,
            // bottom-right.
            std::sort(corners.begin(), corners.end(),
                      [](const Corner& a, const Corner& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
            quads.push_back({corners[0], corners[1], corners[2], corners[3]});
        }
        // Ordered by the top-left corner, row by row, so the same index means the same cell in two
        // separate draws.
        std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) {
            return a[0].y != b[0].y ? a[0].y < b[0].y : a[0].x < b[0].x;
        });
        return quads;
    }

    int32_t slot = -1;
    TilemapElement map;
    std::vector<TilemapCell> cells;
    TilesetSource* previousSource = nullptr;
    TilesetImageFn previousImages = nullptr;
    uint32_t previousMask = kTileDefaultMask;
};

// Far larger than the maps drawn here, so culling removes nothing.
const ViewBounds kBigView = {-100000, -100000, 100000, 100000};

TEST_F(TilemapDrawTest, CornersTakeMirroredFlippedAndTurnedTextureCoordinates) {
    // Tile 1 lies at texels (11, 1) - (19, 9).
    const float l = 11 * kTexelU, r = 19 * kTexelU, t = 1 * kTexelV, b = 9 * kTexelV;
    // The turn comes after mirror and flip, and the order matters. Turning clockwise moves the
    // bottom-left corner to the top-left, so a mirrored tile, whose bottom-left has u = r, then
    // starts with r. Mirroring after the turn would give l there instead.
    const struct {
        const char* what;
        uint32_t bits;
        // Texture coordinates at top-left, top-right, bottom-left, bottom-right.
        float u[4], v[4];
    } cases[] = {
        {"plain", 0, {l, r, l, r}, {t, t, b, b}},
        {"mirror", kTileMirrorBit, {r, l, r, l}, {t, t, b, b}},
        {"flip", kTileFlipBit, {l, r, l, r}, {b, b, t, t}},
        {"mirror and flip", kTileMirrorBit | kTileFlipBit, {r, l, r, l}, {b, b, t, t}},
        // A quarter turn clockwise: the image's top-left ends at the top-right.
        {"rotate", kTileRotateBit, {l, l, r, r}, {b, t, b, t}},
        {"mirror and rotate", kTileMirrorBit | kTileRotateBit, {r, r, l, l}, {b, t, b, t}},
        {"flip and rotate", kTileFlipBit | kTileRotateBit, {l, l, r, r}, {t, b, t, b}},
        {"all three", kTileMirrorBit | kTileFlipBit | kTileRotateBit, {r, r, l, l}, {t, b, t, b}},
        {"bit 31 is ignored", 0x80000000u, {l, r, l, r}, {t, t, b, b}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Tile_Draw(kBigView, 0, 1u | k.bits, 0.0f, 100.0f, 50.0f, 3.0f);
        const std::vector<BatchVertex> v = Drawn();
        ASSERT_EQ(v.size(), 6u);
        // (top-left, top-right, bottom-left), (bottom-left, top-right, bottom-right).
        const int corner[6] = {0, 1, 2, 2, 1, 3};
        const float xs[4] = {100, 108, 100, 108}, ys[4] = {50, 50, 58, 58};
        for (int i = 0; i < 6; ++i) {
            const int c = corner[i];
            EXPECT_FLOAT_EQ(v[i].x, xs[c]) << "vertex " << i;
            EXPECT_FLOAT_EQ(v[i].y, ys[c]) << "vertex " << i;
            EXPECT_FLOAT_EQ(v[i].z, 3.0f) << "vertex " << i;
            EXPECT_FLOAT_EQ(v[i].u, k.u[c]) << "vertex " << i;
            EXPECT_FLOAT_EQ(v[i].v, k.v[c]) << "vertex " << i;
            EXPECT_EQ(v[i].colour, 0xFFFFFFFFu) << "vertex " << i;
        }
    }
}

// Counts the batch allocations of one Tilemap_Draw call. A full chunk holds 2730 * 6 = 16380
// vertices, so quad 2731 needs a second one.
TEST_F(TilemapDrawTest, TheFastPathTakesVertexMemoryInChunksOfAtMost2730Quads) {
    const struct {
        int32_t width, height;
        int32_t emptyEvery;  // every n-th cell empty, 0 none
        int32_t chunks;      // batch allocations
        size_t quads;        // drawn
    } cases[] = {
        {1, 1, 0, 1, 1},
        {2730, 1, 0, 1, 2730},
        {2731, 1, 0, 2, 2731},
        {100, 100, 0, 4, 10000},  // 2730, 2730, 2730, 1810
        // Half the cells empty: a chunk lasts for 5460 cells, the next one is
        // sized by the 539 cells left to visit and its unused part given back.
        {100, 60, 2, 2, 3000},
        {10, 10, 1, 0, 0},  // all empty: no chunk at all
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << " empty every " << k.emptyEvery);
        MakeMap(k.width, k.height, 1u);
        // With every second cell empty the filled ones have odd indices: the 2730th is cell 5459
        // and the next is 5461, which leaves 6000 - 5461 = 539 cells, that one included.
        if (k.emptyEvery > 0)
            for (size_t i = 0; i < cells.size(); i += size_t(k.emptyEvery)) cells[i] = 0;
        Batch_Flush();
        // The counter runs on from case to case, so only its difference says anything about this
        // draw.
        const int32_t before = Batch_Stats().allocations;
        Tilemap_Draw(kBigView, nullptr, &map, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(Batch_Stats().allocations - before, k.chunks);
        const std::vector<BatchVertex> v = Drawn();
        // The exact size also shows that the unused end of the last chunk was not drawn.
        ASSERT_EQ(v.size(), k.quads * 6);
        // The last vertex written is the last cell's bottom-right corner.
        if (!v.empty() && k.emptyEvery == 0) {
            EXPECT_FLOAT_EQ(v.back().x, float(k.width * kTile));
            EXPECT_FLOAT_EQ(v.back().y, float(k.height * kTile));
        }
    }
}

// The first column is rounded down and the end column, which is exclusive, gets one tile width
// added so that a partly visible last tile stays in. At view right 300, column 37 covers 296 to
// 304 and must be drawn; (300 + 8) / 8 gives the end 38.
TEST_F(TilemapDrawTest, TheFastPathVisitsOnlyTheCellsTouchingTheView) {
    RoomLayer layer;
    // The layer's x, the element's x and the x passed in add up to one origin, so 10 + 5 and a
    // plain 15 must give the same result. For the map at x 200 the end column comes out negative,
    // and for the view at 500 the first column is 62 of 50; both leave nothing to draw.
    const struct {
        const char* what;
        ViewBounds view;
        bool onLayer;
        float layerX, elementX, x;
        size_t quads;
        float minX, maxX, minY, maxY;
    } cases[] = {
        // Columns 100 / 8 = 12 to (300 + 8) / 8 = 38, rows 5 to 26.
        {"inside", {100, 40, 300, 200}, false, 0, 0, 0, 26 * 21, 96, 304, 40, 208},
        {"whole map", kBigView, false, 0, 0, 0, 50 * 50, 0, 400, 0, 400},
        // Origin 15: columns (100 - 15) / 8 = 10 to (300 - 15 + 8) / 8 = 36.
        {"layer offset", {100, 40, 300, 200}, true, 10, 5, 0, 26 * 21, 95, 303, 40, 208},
        {"drawn at x", {100, 40, 300, 200}, false, 0, 0, 15, 26 * 21, 95, 303, 40, 208},
        {"map right of the view", {0, 0, 100, 100}, false, 0, 0, 200, 0, 0, 0, 0, 0},
        {"map left of the view", {500, 0, 600, 100}, false, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    MakeMap(50, 50, 1u);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        layer.x = k.layerX;
        map.x = k.elementX;
        Tilemap_Draw(k.view, k.onLayer ? &layer : nullptr, &map, k.x, 0.0f, 0.0f);
        const std::vector<BatchVertex> v = Drawn();
        ASSERT_EQ(v.size(), k.quads * 6);
        // Without vertices the extents below would keep their starting values.
        if (v.empty()) continue;
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const BatchVertex& p : v) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        // Whole tiles are drawn, so the extent passes the view: 96 is left of 100 and 304 is right
        // of 300.
        EXPECT_FLOAT_EQ(minX, k.minX);
        EXPECT_FLOAT_EQ(maxX, k.maxX);
        EXPECT_FLOAT_EQ(minY, k.minY);
        EXPECT_FLOAT_EQ(maxY, k.maxY);
    }
    map.x = 0;
}

TEST_F(TilemapDrawTest, TheLayerDrawUsesTheCurrentDepthAndDrawTilemapTheGivenOne) {
    MakeMap(2, 1, 1u);
    RoomLayer layer;
    GR_3D_SetDepth(42.0f);
    // With a layer the depth argument 7 gives way to the current depth 42; without one the
    // argument counts.
    Tilemap_Draw(kBigView, &layer, &map, 0.0f, 0.0f, 7.0f);
    for (const BatchVertex& v : Drawn()) EXPECT_FLOAT_EQ(v.z, 42.0f);
    Tilemap_Draw(kBigView, nullptr, &map, 0.0f, 0.0f, 7.0f);
    for (const BatchVertex& v : Drawn()) EXPECT_FLOAT_EQ(v.z, 7.0f);
}

TEST_F(TilemapDrawTest, TrimmedPageEntriesDrawTheSameQuadsOneTileAtATime) {
    // A page entry at (4, 2); one is whole (fast path), the other trimmed by a
    // column the tiles never reach (per-tile path).
    const TexturePageEntry whole = {4, 2, 40, 20, 0, 0, 40, 20, 40, 20, int16_t(slot)};
    TexturePageEntry trimmed = whole;
    // One more column in the full size than the entry holds is enough for TilesetImage_IsWhole to
    // say no, which selects the other path.
    trimmed.fullWidth = 41;
    MakeMap(4, 3, 0u);
    // Twelve words for the 4 x 3 map, with combinations of the flag bits. The 0 and the 9 draw
    // nothing, which leaves ten.
    const uint32_t words[] = {1u, 2u | kTileMirrorBit, 0u, 1u | kTileFlipBit, 2u | kTileRotateBit,
                              1u | kTileMirrorBit | kTileRotateBit, 2u | kTileFlipBit | kTileRotateBit,
                              1u | kTileMirrorBit | kTileFlipBit | kTileRotateBit, 3u, 2u, 1u, 9u};
    std::copy(std::begin(words), std::end(words), cells.begin());
    map.frame = 1.0f;
    g_image.onPage = true;
    g_image.entry = whole;
    ASSERT_TRUE(TilesetImage_IsWhole(g_image));
    Tilemap_Draw(kBigView, nullptr, &map, 20.0f, 30.0f, 5.0f);
    const std::vector<Quad> fast = Quads();
    g_image.entry = trimmed;
    ASSERT_FALSE(TilesetImage_IsWhole(g_image));
    Tilemap_Draw(kBigView, nullptr, &map, 20.0f, 30.0f, 5.0f);
    const std::vector<Quad> perTile = Quads();
    // Cells: 10 non-empty words, one of index 9 (beyond the 4 tiles) and
    // index 3 at frame 1 draws tile 3: 10 quads.
    ASSERT_EQ(fast.size(), 10u);
    ASSERT_EQ(perTile.size(), fast.size());
    // Positions and texture coordinates are compared with a tolerance, since the two paths may
    // round differently; the depth has to match exactly.
    for (size_t q = 0; q < fast.size(); ++q)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(testing::Message() << "quad " << q << " corner " << c);
            EXPECT_NEAR(perTile[q][c].x, fast[q][c].x, 1e-3);
            EXPECT_NEAR(perTile[q][c].y, fast[q][c].y, 1e-3);
            EXPECT_FLOAT_EQ(perTile[q][c].z, 5.0f);
            EXPECT_FLOAT_EQ(fast[q][c].z, 5.0f);
            EXPECT_NEAR(perTile[q][c].u, fast[q][c].u, 1e-6);
            EXPECT_NEAR(perTile[q][c].v, fast[q][c].v, 1e-6);
        }
    // Frame 1 of index 1 is tile 5 (texels (11, 11) on the page at (4, 2)).
    EXPECT_FLOAT_EQ(fast[0][0].x, 20.0f);
    // Page offset plus tile position: 4 + 11 = 15 across and 2 + 11 = 13 down.
    EXPECT_FLOAT_EQ(fast[0][0].u, 15 * kTexelU);
    EXPECT_FLOAT_EQ(fast[0][0].v, 13 * kTexelV);
    // The general writer's depth is put back.
    EXPECT_FLOAT_EQ(GR_3D_GetDepth(), 0.0f);
}

TEST_F(TilemapDrawTest, ThePerTilePathDoesNotCull) {
    g_image.onPage = true;
    // Only 40 of the 48 columns are kept on the page, so the image is not whole. Tile 1 ends at
    // texel 19 and still lies fully inside the kept part.
    g_image.entry = {0, 0, 40, 18, 0, 0, 40, 18, 48, 18, int16_t(slot)};
    MakeMap(20, 20, 1u);
    // The fast path would draw 2 x 2 cells for this view, (10 + 8) / 8 = 2 each way; here all 400
    // come out.
    Tilemap_Draw({0, 0, 10, 10}, nullptr, &map, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Drawn().size(), 400u * 6);
}

TEST_F(TilemapDrawTest, MasksAndChecksDecideWhatDraws) {
    struct Case {
        const char* what;
        uint32_t word;
        uint32_t elementMask, globalMask;
        int32_t tileWidth, tileHeight;
        bool image;
        size_t vertices;
    };
    // Each case changes one thing from the plain one. The mask 0xFFFFFFF0 turns word 1 into the
    // empty cell 0, index 4 is one past the last valid index 3, and index 3 has tile id 0 at frame
    // 0.
    const Case cases[] = {
        {"plain", 1u, kTileDefaultMask, kTileDefaultMask, kTile, kTile, true, 6},
        {"global mask 0", 1u, kTileDefaultMask, 0u, kTile, kTile, true, 0},
        {"element mask clears the index", 1u, 0xFFFFFFF0u, kTileDefaultMask, kTile, kTile, true, 0},
        {"index at the tile count", 4u, kTileDefaultMask, kTileDefaultMask, kTile, kTile, true, 0},
        {"tile id 0", 3u, kTileDefaultMask, kTileDefaultMask, kTile, kTile, true, 0},
        {"tile width 0", 1u, kTileDefaultMask, kTileDefaultMask, 0, kTile, true, 0},
        {"tile height -1", 1u, kTileDefaultMask, kTileDefaultMask, kTile, -1, true, 0},
        {"no image", 1u, kTileDefaultMask, kTileDefaultMask, kTile, kTile, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        MakeMap(1, 1, k.word);
        map.mask = k.elementMask;
        Tilemap_GlobalMask = k.globalMask;
        // The globals keep their values from case to case, so each case sets all of them.
        g_info.tileWidth = k.tileWidth;
        g_info.tileHeight = k.tileHeight;
        g_haveImage = k.image;
        Tilemap_Draw(kBigView, nullptr, &map, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(Drawn().size(), k.vertices) << "tilemap";
        // Tile_Draw gets a bare word and no element, so the element mask is applied here by hand.
        // The global mask is not, yet a global mask of 0 must stop this call too.
        Tile_Draw(kBigView, 0, k.word & k.elementMask, 0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(Drawn().size(), k.vertices) << "tile";
    }
    map.mask = kTileDefaultMask;
}

TEST_F(TilemapDrawTest, AnElementMaskWithoutFlagBitsDrawsTheTileUntransformed) {
    MakeMap(1, 1, 1u | kTileMirrorBit | kTileFlipBit | kTileRotateBit);
    // Keeps only the index bits, so the flags must be gone before the corners are chosen.
    map.mask = kTileIndexMask;
    Tilemap_Draw(kBigView, nullptr, &map, 0.0f, 0.0f, 0.0f);
    const std::vector<BatchVertex> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    // With all three flags kept, u would be 19 texels here, as in the corner table of the first
    // test.
    EXPECT_FLOAT_EQ(v[0].u, 11 * kTexelU);  // top-left keeps the tile's top-left
    EXPECT_FLOAT_EQ(v[0].v, 1 * kTexelV);
    map.mask = kTileDefaultMask;
}

// DrawTilemap and DrawTile take no view, so the drawer has to use the bounds set through
// Graphics_SetViewBoundsRect.
TEST_F(TilemapDrawTest, TheInstalledDrawerCullsAgainstTheCurrentViewBounds) {
    // Kept because installing with false leaves no drawer at all; the last line puts this one
    // back.
    TilemapDrawer* previous = Tilemaps_Drawer();
    TilemapDraw_InstallDrawer(true);
    ASSERT_NE(Tilemaps_Drawer(), nullptr);
    Graphics_SetViewBoundsRect({0, 0, 15, 15});
    MakeMap(10, 10, 2u);
    Tilemaps_Drawer()->DrawTilemap(&map, 0.0f, 0.0f, 9.0f);
    const std::vector<BatchVertex> v = Drawn();
    // The end 2 is exclusive, which leaves 2 x 2 cells.
    ASSERT_EQ(v.size(), 4u * 6);  // columns and rows 0 to (15 + 8) / 8 = 2
    EXPECT_FLOAT_EQ(v[0].z, 9.0f);
    Tilemaps_Drawer()->DrawTile(0, 2u, 1.0f, 4.0f, 6.0f, 2.0f);
    const std::vector<BatchVertex> t = Drawn();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_FLOAT_EQ(t[0].x, 4.0f);
    // Index 2 at frame 1 reads entry 2 * 2 + 1 = 5 of kTileIds, tile 6.
    EXPECT_FLOAT_EQ(t[0].u, 21 * kTexelU);  // tile 6: texels (21, 11)
    EXPECT_FLOAT_EQ(t[0].v, 11 * kTexelV);
    TilemapDraw_InstallDrawer(false);
    EXPECT_EQ(Tilemaps_Drawer(), nullptr);
    Tilemaps_SetDrawer(previous);
}

}  // namespace tilemap_draw
