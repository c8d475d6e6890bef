// Tilemap elements through their built-ins: start values, cells and masks,
// pixel-to-cell at the map's edges and under a layer offset, resizing, the
// range check of a set, the not-found, corrupted and tileset texts, animation,
// the tile-word built-ins and the limits on sizes, indices and tilesets.
#include "tests/engine/room/ElementTestSupport.h"

namespace test_tilemaps {

using namespace elementtest;

// Records what draw_tilemap and draw_tile hand to the graphics module.
class RecordingDrawer final : public TilemapDrawer {
public:
    // A recorded request keeps copies of the values at the time of the call. For a whole map the
    // word stays 0, because only a single tile has one.
    struct Call {
        int32_t tileset;
        uint32_t word;
        float frame, x, y, depth;
    };
    void DrawTilemap(const TilemapElement* element, float x, float y, float depth) override {
        // Tileset and frame are read from the element here, so later changes to the element do not
        // alter the record.
        maps.push_back({element->tileset, 0, element->frame, x, y, depth});
    }
    void DrawTile(int32_t tileset, uint32_t word, float frame, float x, float y, float depth) override {
        tiles.push_back({tileset, word, frame, x, y, depth});
    }
    // Whole-map and single-tile requests go into separate lists, so a test can check that one kind
    // arrived, or that nothing did, by the size of its list.
    std::vector<Call> maps, tiles;
};

// The fixture gives the tests tileset 2, the layer "ground" and a recording drawer in place of the
// current one, so the draw built-ins can be checked without real graphics.
class TilemapsTest : public ElementsTest {
protected:
    // The base set-up runs first, since the tilesets and the layer made below rest on what it
    // prepares. The drawer is swapped last and the previous one is remembered.
    void SetUp() override {
        ElementsTest::SetUp();
        // Tileset 2: 16 x 8 tiles, 4 tile indices of 2 frames.
        tilesets.Add(2, 16, 8, 4, 2, {0, 0, 1, 2, 3, 4, 5, 6});
        layer = NewLayer(0, "ground");
        m_oldDrawer = Tilemaps_SetDrawer(&drawer);
    }
    void TearDown() override {
        // The recording drawer is a member of this fixture, so a pointer to it left in the tilemap
        // module would dangle once the test object is gone.
        Tilemaps_SetDrawer(m_oldDrawer);
        ElementsTest::TearDown();
    }
    // A width x height map on "ground" at (x, y) with tileset 2.
    int32_t Make(int32_t width, int32_t height, float x = 0.0f, float y = 0.0f, int32_t tileset = 2) {
        // The argument order differs from the built-in's: the script call takes position and
        // tileset before the size. A refused create comes back as -1.
        return int32_t(Call("layer_tilemap_create", {"ground", x, y, tileset, width, height}));
    }
    TilemapElement* Map(int32_t id) { return Element<TilemapElement>(id); }

    RoomLayer* layer = nullptr;
    RecordingDrawer drawer;

private:
    TilemapDrawer* m_oldDrawer = nullptr;
};

TEST_F(TilemapsTest, NewTilemapStartsEmpty) {
    const int32_t id = Make(3, 2, 5, 6);
    // Stops the test on a refused create, because the element pointer fetched next is dereferenced
    // without a check.
    ASSERT_GE(id, 0);
    const TilemapElement* e = Map(id);
    // A created map allocates its own cells and must free them, unlike a map whose cells lie in
    // loaded data. It also has no name, which layer_tilemap_get_id depends on.
    EXPECT_TRUE(e->cellsOwned);
    EXPECT_EQ(e->name, nullptr);
    struct Case {
        const char* name;
        double value;
    };
    // The start mask 2147483647 is 0x7FFFFFFF, all bits except bit 31. The tile size comes from
    // the tileset, not from the element.
    const Case cases[] = {
        {"tilemap_get_tileset", 2}, {"tilemap_get_width", 3},      {"tilemap_get_height", 2},
        {"tilemap_get_x", 5},       {"tilemap_get_y", 6},          {"tilemap_get_frame", 0},
        {"tilemap_get_mask", 2147483647.0}, {"tilemap_get_tile_width", 16}, {"tilemap_get_tile_height", 8},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, {id}), c.value) << c.name;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(Call("tilemap_get", {id, x, y}), 0);
    // Column 3 is the first one past a width of 3, and row 2 the first past a height of 2. A read
    // outside gives -1, which tells it apart from an empty cell's 0.
    EXPECT_EQ(Call("tilemap_get", {id, 3, 0}), -1.0);
    EXPECT_EQ(Call("tilemap_get", {id, 0, -1}), -1.0);
    EXPECT_EQ(Call("tilemap_get", {id, 0, 2}), -1.0);
    EXPECT_EQ(Call("layer_tilemap_exists", {"ground", id}), 1);
    // The layer may be given by name or by id. An unknown element id gives 0 here without any
    // message, as the empty console text below confirms.
    EXPECT_EQ(Call("layer_tilemap_exists", {layer->id, id + 99}), 0);
    EXPECT_EQ(DebugText(), "");
}

TEST_F(TilemapsTest, SetStoresTheWholeWordAndChecksTheMaskedIndex) {
    const int32_t id = Make(3, 2);
    // Bit 31 is kept; the default masks clear it before the check.
    EXPECT_EQ(Call("tilemap_set", {id, int32_t(0x80000003u), 1, 1}), 1.0);
    // The read returns the word as unsigned: 0x80000003 is 2^31 + 3 = 2147483651. A signed reading
    // would be negative and could be mistaken for an error result.
    EXPECT_EQ(Call("tilemap_get", {id, 1, 1}), 2147483651.0);
    // An index equal to the tile count fails with the console line.
    EXPECT_EQ(Call("tilemap_set", {id, 4, 0, 0}), 0.0);
    EXPECT_EQ(DebugText(), "tilemap_set() - tile index outside tile set size\n");
    // The refused set leaves the cell as it was.
    EXPECT_EQ(Call("tilemap_get", {id, 0, 0}), 0);
    // Outside the map: false, silently.
    ClearMessages();
    EXPECT_EQ(Call("tilemap_set", {id, 1, 3, 0}), 0.0);
    EXPECT_EQ(Call("tilemap_set", {id, 1, -1, 0}), 0.0);
    EXPECT_EQ(DebugText(), "");
    // With the global mask 0 every index passes.
    Tilemap_GlobalMask = 0;
    // The mask affects the comparison and not the stored value: 0x7FFFF & 0 = 0 is below 4, yet
    // the whole 0x7FFFF is written.
    EXPECT_EQ(Call("tilemap_set", {id, 0x7FFFF, 2, 1}), 1.0);
    EXPECT_EQ(Call("tilemap_get", {id, 2, 1}), double(0x7FFFF));
    // The global mask is shared by all tilemaps, so it goes back to its default before the
    // element's own mask is tested alone.
    Tilemap_GlobalMask = kTileDefaultMask;
    // The tilemap's own mask counts too.
    EXPECT_EQ(Call("tilemap_set_mask", {id, 0x3}), -1.0);
    EXPECT_EQ(Call("tilemap_get_mask", {id}), 3);
    EXPECT_EQ(Call("tilemap_set", {id, 7, 0, 1}), 1.0);  // 7 & 3 = 3 < 4
    // A missing tileset skips the check.
    Call("tilemap_tileset", {id, 99});
    // Index 500 is far past the 4 indices of tileset 2, but with tileset 99 unknown there is no
    // count to compare with.
    EXPECT_EQ(Call("tilemap_set", {id, 500, 0, 0}), 1.0);
    EXPECT_EQ(Call("tilemap_get", {id, 0, 0}), 500);
    // The result of a set is a bool.
    ScriptValue r = CallValue("tilemap_set", {id, 1, 0, 0});
    // Call yields a plain number, in which true and 1 look alike, so the kind of the raw script
    // value is checked instead.
    EXPECT_EQ(r.Kind(), uint32_t(kKindBool));
}

TEST_F(TilemapsTest, PixelToCellAtEdgesAndUnderTheLayerOffset) {
    const int32_t id = Make(3, 2, 100, 50);  // spans x 100..148, y 50..66
    // The layer's offset is added to the element's position: 100 + 10 = 110 and 50 - 20 = 30. The
    // pixel look-ups must use the sum.
    layer->x = 10;
    layer->y = -20;  // origin (110, 30)
    // Fills row by row with i % 4, so the values stay below the tile count of 4. The top row
    // becomes 0, 1, 2 and the bottom row 3, 0, 1.
    for (int i = 0; i < 6; ++i) Call("tilemap_set", {id, i % 4, i % 3, i / 3});
    struct Case {
        double x, y;
        double cell, column, row;
    };
    // With 16 x 8 tiles the map covers x from 110 up to but not including 158, and y from 30 up to
    // 46. Pixel 142 gives (142 - 110) / 16 = column 2. Pixel 109.99 lies -0.01 from the origin;
    // plain truncation would turn that into column 0, so negative offsets have to be rejected.
    const Case cases[] = {
        {110, 30, 0, 0, 0},            // the origin is cell 0
        {125.99, 37.99, 0, 0, 0},
        {126, 38, 0, 1, 1},            // cell (1, 1) holds 4 % 4 = 0
        {157.9, 45.9, 1, 2, 1},        // cell (2, 1) holds 5 % 4 = 1
        {158, 30, -1, -1, -1},         // exactly on the right edge: outside
        {110, 46, -1, -1, -1},         // exactly on the bottom edge: outside
        {109.99, 30, -1, -1, -1},      // left of the origin
        {110, 29.5, -1, -1, -1},
        {-5, -5, -1, -1, -1},          // negative room pixels
        {142, 30, 2, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("tilemap_get_at_pixel", {id, c.x, c.y}), c.cell) << c.x << "," << c.y;
        // Column and row are both -1 when either coordinate is outside. At (158, 30) the row alone
        // would be a valid 0, but it is still reported as -1.
        EXPECT_EQ(Call("tilemap_get_cell_x_at_pixel", {id, c.x, c.y}), c.column) << c.x << "," << c.y;
        EXPECT_EQ(Call("tilemap_get_cell_y_at_pixel", {id, c.x, c.y}), c.row) << c.x << "," << c.y;
    }
    // Setting at a pixel: inside, outside, an index past the count.
    EXPECT_EQ(Call("tilemap_set_at_pixel", {id, 3, 111, 31}), 1.0);
    EXPECT_EQ(Call("tilemap_get", {id, 0, 0}), 3);
    // Pixel 158 is on the right edge and so outside. The set returns false and prints nothing, as
    // tilemap_set does for a cell outside the map.
    EXPECT_EQ(Call("tilemap_set_at_pixel", {id, 3, 158, 31}), 0.0);
    EXPECT_EQ(DebugText(), "");
    EXPECT_EQ(Call("tilemap_set_at_pixel", {id, 4, 111, 31}), 0.0);
    // The wording ends in "count" here, while tilemap_set says "size", so the two built-ins cannot
    // share one message text.
    EXPECT_EQ(DebugText(), "tilemap_set_at_pixel() - tile index outside tile set count\n");
    EXPECT_EQ(Call("tilemap_get", {id, 0, 0}), 3);
}

TEST_F(TilemapsTest, ResizeKeepsTheTopLeftCells) {
    const int32_t id = Make(3, 2);
    // The values run from 1 to 3: never 0, so kept cells differ from newly added ones, and below
    // 4, so the index check lets them through.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) Call("tilemap_set", {id, 1 + (x + y) % 3, x, y});
    const TilemapElement* e = Map(id);
    // A new width changes the row stride, so the cells must be copied row by row. Cell (0, 1)
    // moves from array position 3 to position 5; a straight block copy would shift it.
    Call("tilemap_set_width", {id, 5});
    Call("tilemap_set_height", {id, 4});
    // The element pointer fetched before the resize is still used: the cell array is replaced
    // while the element stays where it is.
    EXPECT_EQ(e->width, 5);
    EXPECT_EQ(e->height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Call("tilemap_get", {id, x, y}), x < 3 && y < 2 ? 1 + (x + y) % 3 : 0) << x << "," << y;
    // Width 0 then height 0: a 1 x 1 map holding the old top-left cell.
    Call("tilemap_set_width", {id, 0});
    // Both sizes are raised from 0 to 1, so the map goes from 5 x 4 to 1 x 4 and then 1 x 1. A map
    // keeps at least one cell.
    Call("tilemap_set_height", {id, 0});
    EXPECT_EQ(Call("tilemap_get_width", {id}), 1);
    EXPECT_EQ(Call("tilemap_get_height", {id}), 1);
    EXPECT_EQ(Call("tilemap_get", {id, 0, 0}), 1);
    // Cells that lie in the loaded data are not freed but replaced.
    TilemapElement* loaded = TilemapElement_Alloc();
    // This array stands in for cells inside loaded data. It was not allocated by the element, so a
    // resize that freed it would damage memory.
    static TilemapCell dataCells[4] = {1, 2, 3, 0x80000001u};
    loaded->cells = dataCells;
    loaded->width = 2;
    loaded->height = 2;
    loaded->tileset = 2;
    const int32_t loadedId = Layer_AddElement(room, layer, loaded, true);
    Call("tilemap_set_width", {loadedId, 3});
    // The element moves to a new array that it owns from now on, so its later release is its own
    // duty.
    EXPECT_NE(loaded->cells, dataCells);
    EXPECT_TRUE(loaded->cellsOwned);
    // The last cell moves from position 3 in a 2-wide map to position 4 in a 3-wide one, with bit
    // 31 intact.
    EXPECT_EQ(Call("tilemap_get", {loadedId, 1, 1}), double(0x80000001u));
    EXPECT_EQ(Call("tilemap_get", {loadedId, 2, 1}), 0);
    // The source array must stay unchanged, since the resize copies out of it.
    EXPECT_EQ(dataCells[3], 0x80000001u);
}

TEST_F(TilemapsTest, NotFoundCorruptedAndTilesetTexts) {
    const int32_t id = Make(2, 2);
    // An existing element of another type. Its id is valid, but the tilemap built-ins must report
    // it as not found rather than treat it as a map.
    const double sprite = Call("layer_sprite_create", {"ground", 0, 0, 1});
    // A tilemap without cells counts as corrupted.
    TilemapElement* broken = TilemapElement_Alloc();
    // The tileset is a known one, so the missing cells are what trips the checks below. The size
    // stays 0 by 0.
    broken->tileset = 2;
    const int32_t brokenId = Layer_AddElement(room, layer, broken, true);
    // Messages go to two places: the console text and the error box. Both are compared in each
    // case, so a message in the wrong place fails too.
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* console;
        const char* box;
    };
    // The texts are compared exactly, including whether a line break ends them, which varies
    // between built-ins. On the map without cells tilemap_set reports its 0 by 0 size on the
    // console, where tilemap_get raises the corrupted error. The tile_get_* texts carry a
    // "tilemap_" prefix that their registered names lack.
    const Case cases[] = {
        {"tilemap_get", {sprite, 0, 0}, "tilemap_get() - couldn't find specified tilemap\n", ""},
        {"tilemap_get_at_pixel", {999, 0, 0}, "tilemap_get_at_pixel() - couldn't find specified tilemap\n", ""},
        {"tilemap_get_cell_x_at_pixel", {999, 0, 0}, "tilemap_get_cell_x_at_pixel() - couldn't find specified tilemap\n", ""},
        {"tilemap_get_cell_y_at_pixel", {999, 0, 0}, "tilemap_get_cell_y_at_pixel() - couldn't find specified tilemap\n", ""},
        {"tilemap_set", {999, 1, 0, 0}, "tilemap_set() - couldn't find specified tilemap\n", ""},
        {"tilemap_set_at_pixel", {999, 1, 0, 0}, "tilemap_set_at_pixel() - couldn't find specified tilemap\n", ""},
        {"tilemap_set_mask", {999, 1}, "tilemap_set_mask() - couldn't find specified tilemap\n", ""},
        {"tilemap_get_mask", {999}, "tilemap_get_mask() - couldn't find specified tilemap\n", ""},
        {"tilemap_get_frame", {999}, "tilemap_get_frame() - couldn't find specified tilemap\n", ""},
        {"draw_tilemap", {999, 0, 0}, "draw_tilemap() - couldn't find specified tilemap\n", ""},
        {"draw_tile", {77, 1, 0, 0, 0}, "draw_tile() - couldn't find specified tilemap\n", ""},
        // Silent ones.
        {"tilemap_get_width", {999}, "", ""},
        {"tilemap_x", {999, 5}, "", ""},
        {"tilemap_clear", {999, 5}, "", ""},
        {"tilemap_get_tile_width", {999}, "", ""},
        {"layer_tilemap_destroy", {999}, "", ""},
        // Layers.
        {"layer_tilemap_create", {"nowhere", 0, 0, 2, 1, 1},
         "layer_tilemap_create() - could not find specified layer in current room\n", ""},
        {"layer_tilemap_exists", {"nowhere", id}, "layer_tilemap_exists() - specified tilemap not found\n", ""},
        {"layer_tilemap_get_id", {"nowhere"}, "layer_tilemap_get_id() - specified tilemap not found\n", ""},
        // Corrupted.
        {"tilemap_get", {brokenId, 0, 0}, "", "tilemap_get() - tilemap element corrupted"},
        {"tilemap_get_at_pixel", {brokenId, 0, 0}, "", "tilemap_get_at_pixel() - tilemap element corrupted"},
        {"tilemap_get_cell_x_at_pixel", {brokenId, 0, 0}, "", "tilemap_get_cell_x_at_pixel() - tilemap element corrupted"},
        {"tilemap_clear", {brokenId, 1}, "", "tilemap_clear() - tilemap element corrupted"},
        {"draw_tilemap", {brokenId, 0, 0}, "", "draw_tilemap() - tilemap element corrupted"},
        {"tilemap_set_at_pixel", {brokenId, 1, 0, 0}, "", "tilemap_set_at_pixel() - tilemap element corrupted\n"},
        {"tilemap_set", {brokenId, 1, 0, 0}, "tilemap_set() - tilemap is 0 by 0, not setting anything\n", ""},
        // Wrong counts.
        {"tilemap_set", {id, 1, 0}, "", "tilemap_set() - wrong number of arguments\n"},
        {"tilemap_get", {id, 1}, "", "tilemap_get() - wrong number of arguments"},
        {"layer_tilemap_create", {"ground"}, "", "layer_tilemap_create() - wrong number of arguments"},
        {"tile_get_empty", {}, "", "tilemap_tile_get_empty() - wrong number of arguments"},
        {"tile_get_index", {1, 2}, "", "tilemap_tile_get_index() - wrong number of arguments"},
        {"tile_get_flip", {}, "", "tilemap_tile_get_flip() - wrong number of arguments"},
        {"tile_get_mirror", {}, "", "tilemap_tile_get_mirror() - wrong number of arguments"},
        {"tile_get_rotate", {}, "", "tilemap_tile_get_rotate() - wrong number of arguments"},
        {"tile_set_index", {1}, "", "tile_set_index() - wrong number of arguments"},
    };
    for (const Case& c : cases) {
        // Without clearing first, text from the previous case would still be there and a silent
        // case would fail.
        ClearMessages();
        Call(c.name, c.args);
        EXPECT_EQ(DebugText(), c.console) << c.name;
        EXPECT_EQ(LastError(), c.box) << c.name;
    }
    // A missing tileset.
    Call("tilemap_tileset", {id, 55});
    struct TilesetCase {
        const char* name;
        std::vector<Arg> args;
        const char* box;
    };
    // These built-ins need the tile size, so an unknown tileset is an error for them. tilemap_set
    // needs just the tile count and skips its check instead.
    const TilesetCase tilesetCases[] = {
        {"tilemap_get_at_pixel", {id, 0, 0}, "tilemap_get_at_pixel() - could not find tileset for this map"},
        {"tilemap_get_cell_x_at_pixel", {id, 0, 0}, "tilemap_get_cell_x_at_pixel() - could not find tileset for this map"},
        {"tilemap_get_cell_y_at_pixel", {id, 0, 0}, "tilemap_get_cell_y_at_pixel() - could not find tileset for this map"},
        {"tilemap_get_tile_width", {id}, "tilemap_get_tile_width() - could not find tileset for this map"},
        {"tilemap_get_tile_height", {id}, "tilemap_get_tile_height() - could not find tileset for this map"},
        {"tilemap_set_at_pixel", {id, 1, 0, 0}, "tilemap_set_at_pixel() - could not find tileset for this map\n"},
    };
    for (const TilesetCase& c : tilesetCases) {
        ClearMessages();
        // tilemap_set_at_pixel answers false, which reads as 0, while the others return -1.
        EXPECT_EQ(Call(c.name, c.args), std::strcmp(c.name, "tilemap_set_at_pixel") == 0 ? 0.0 : -1.0) << c.name;
        EXPECT_EQ(LastError(), c.box) << c.name;
    }
    EXPECT_EQ(Call("tilemap_get_tileset", {id}), 55);  // not checked when set
}

TEST_F(TilemapsTest, ClearWritesEveryCellUnchecked) {
    const int32_t id = Make(4, 3);
    // The word has bits 30 and 31 and all 19 index bits set. As a signed argument it is negative,
    // yet it reads back as the unsigned 0xC007FFFF.
    EXPECT_EQ(Call("tilemap_clear", {id, int32_t(0xC007FFFFu)}), -1.0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(Call("tilemap_get", {id, x, y}), double(0xC007FFFFu));
    EXPECT_EQ(DebugText(), "");
}

TEST_F(TilemapsTest, GetIdFindsOnlyTheTilemapNamedLikeItsLayer) {
    Make(2, 2);
    // The map is on "ground" but was created without a name, so the search by name passes over it.
    EXPECT_EQ(Call("layer_tilemap_get_id", {"ground"}), -1.0);
    RoomLayer* tiles = NewLayer(100, "Tiles_1");
    TilemapElement* loaded = TilemapElement_Alloc();
    // Giving the element its layer's name is what makes it findable. The layer is called "Tiles_1"
    // and looked up as "tiles_1", so the search for a layer ignores case.
    loaded->name = tiles->name;
    ASSERT_TRUE(Tilemap_AllocateCells(loaded, 2, 2));
    const int32_t id = Layer_AddElement(room, tiles, loaded, true);
    EXPECT_EQ(Call("layer_tilemap_get_id", {"tiles_1"}), id);
    EXPECT_EQ(Call("layer_tilemap_get_id", {tiles->id}), id);
}

TEST_F(TilemapsTest, DestroyRemovesTheTilemapAndItsCells) {
    const int32_t id = Make(8, 8);
    EXPECT_EQ(Call("layer_tilemap_destroy", {id}), -1.0);
    EXPECT_EQ(Room_FindElementById(room, id), nullptr);
    // The old id now behaves like an unknown one, giving -1. The layer itself must survive the
    // loss of its element.
    EXPECT_EQ(Call("tilemap_get_width", {id}), -1.0);
    EXPECT_EQ(Room_FindLayerById(room, layer->id), layer);
}

TEST_F(TilemapsTest, MasksAndTheGlobalMask) {
    EXPECT_EQ(Call("tilemap_get_global_mask", {1, 2, 3}), 2147483647.0);  // no count check
    // 4294967295 is 2^32 - 1, so the argument has to be converted as unsigned; it does not fit a
    // signed 32-bit integer.
    EXPECT_EQ(Call("tilemap_set_global_mask", {4294967295.0}), -1.0);
    EXPECT_EQ(Call("tilemap_get_global_mask", {}), 4294967295.0);
    // The built-in writes the same global that the C++ side reads, not a separate script copy.
    EXPECT_EQ(Tilemap_GlobalMask, 0xFFFFFFFFu);
}

TEST_F(TilemapsTest, TileWordBuiltins) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        double result;
    };
    // The first table entry starts from the result of a real call, so it also shows that setting
    // an index keeps the mirror bit: 0x10000000 with index 5 gives 0x10000005.
    const double mirrored = Call("tile_set_mirror", {0, 1});
    // The low 19 bits hold the index; bit 28 is mirror, 29 flip and 30 rotate. A flag is set when
    // its argument is greater than 0.5. Clearing rotate in -1 turns 0xFFFFFFFF into 0xBFFFFFFF,
    // returned as a negative number, unlike tilemap_get's unsigned words. A tile counts as empty
    // when its index bits are 0, whatever the other bits hold.
    const Case cases[] = {
        {"tile_set_index", {mirrored, 5}, double(0x10000005)},
        {"tile_set_mirror", {int32_t(0x10000000), 0.5}, 0},  // 0.5 is not greater than 0.5
        {"tile_set_flip", {0, 0.51}, double(0x20000000)},
        {"tile_set_rotate", {0, 1}, double(0x40000000)},
        {"tile_set_rotate", {-1, 0}, double(int32_t(0xBFFFFFFFu))},  // signed result
        {"tile_set_empty", {int32_t(0x8007FFFFu)}, double(int32_t(0x80000000u))},
        {"tile_set_index", {0, 0x80000}, double(0x80000)},  // an index past 19 bits reaches bit 19
        {"tile_get_empty", {0x7FFFF}, 0},
        {"tile_get_empty", {int32_t(0xFFF80000u)}, 1},
        {"tile_get_index", {-1}, double(0x7FFFF)},
        {"tile_get_mirror", {0x10000000}, 1},
        {"tile_get_flip", {0x10000000}, 0},
        {"tile_get_rotate", {int32_t(0x80000000u)}, 0},  // bit 31 alone: bit 30 is clear
        {"tile_get_rotate", {int32_t(0xC0000000u)}, 1},
    };
    EXPECT_EQ(mirrored, double(0x10000000));
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, c.args), c.result) << c.name;
    EXPECT_EQ(Call("tile_get_index", {}), -1.0);  // wrong count keeps -1
}

TEST_F(TilemapsTest, AnimationAdvancesTheFrameThroughTheLayerUpdate) {
    // One step lasts 1 / 10 second = 100000 microseconds, as long as one tile frame, so each
    // update moves the frame by exactly 1.
    VariableServices_Runner().fps = 10.0;  // 10 frames a second, 100000 microseconds a tile frame
    const int32_t id = Make(2, 2);
    Room_MoveLayers(room);
    EXPECT_FLOAT_EQ(Call("tilemap_get_frame", {id}), 1.0f);
    Room_MoveLayers(room);
    EXPECT_FLOAT_EQ(Call("tilemap_get_frame", {id}), 0.0f);  // wrapped by 2 frames per tile
    // Without a tileset nothing moves.
    Call("tilemap_tileset", {id, 60});
    Room_MoveLayers(room);
    EXPECT_EQ(Call("tilemap_get_frame", {id}), 0);
}

TEST_F(TilemapsTest, DrawnTileFollowsFrameAndMasks) {
    const int32_t id = Make(3, 1);
    TilemapElement* e = Map(id);
    Call("tilemap_set", {id, 1, 0, 0});
    // Bit 28 is the mirror flag. The table look-up must leave it out and use index 2 alone.
    Call("tilemap_set", {id, int32_t(0x10000002u), 1, 0});
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 0, 0), 1);
    // The table is read at index * frames per tile + frame. Index 2 at frame 0 reads entry 2 * 2 +
    // 0 = 4, which holds 3.
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 1, 0), 3);
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 2, 0), 0);  // empty
    // The fraction is dropped, so 1.5 counts as frame 1. Index 1 then reads entry 3, holding 2,
    // and index 2 reads entry 5, holding 4.
    e->frame = 1.5f;
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 0, 0), 2);
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 1, 0), 4);
    // The element's mask and the global mask apply before the look-up.
    e->mask = 0x7FFFE;
    // The mask 0x7FFFE clears bit 0, so index 1 becomes 0, the empty tile.
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 0, 0), 0);
    e->mask = kTileDefaultMask;
    Tilemap_GlobalMask = 0;
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 1, 0), 0);
    Tilemap_GlobalMask = kTileDefaultMask;
    // Outside the map.
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 3, 0), 0);
    EXPECT_EQ(Tilemap_DrawnTileAt(e, -1, 0), 0);
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 0, 1), 0);
}

TEST_F(TilemapsTest, DrawBuiltinsHandTheirArgumentsToTheDrawer) {
    const int32_t id = Make(2, 2);
    CInstance caller(0.0f, 0.0f, 0, -1, false);
    // The built-ins pass on the depth of the calling instance, so a value other than 0 shows that
    // it was really taken from there.
    caller.depth = -30.0f;
    self = &caller;
    EXPECT_EQ(Call("draw_tilemap", {id, 40, 50}), -1.0);
    // An assertion rather than an expectation, because the next lines index the first entry and
    // would read past an empty list.
    ASSERT_EQ(drawer.maps.size(), 1u);
    EXPECT_EQ(drawer.maps[0].x, 40.0f);
    EXPECT_EQ(drawer.maps[0].y, 50.0f);
    EXPECT_EQ(drawer.maps[0].depth, -30.0f);
    // draw_tile: the frame reduced by frames per tile; the range check on the
    // unmasked word.
    EXPECT_EQ(Call("draw_tile", {2, 3, 5, 1, 2}), -1.0);
    ASSERT_EQ(drawer.tiles.size(), 1u);
    // Frame 5 with 2 frames per tile leaves 5 % 2 = 1.
    EXPECT_EQ(drawer.tiles[0].frame, 1.0f);
    EXPECT_EQ(drawer.tiles[0].word, 3u);
    EXPECT_EQ(drawer.tiles[0].depth, -30.0f);
    EXPECT_EQ(Call("draw_tile", {2, 4, 0, 0, 0}), -1.0);
    EXPECT_EQ(DebugText(), "draw_tile() - tile index outside tile set count\n");
    // The refused index 4 must not reach the drawer, so the list still holds the one earlier call.
    EXPECT_EQ(drawer.tiles.size(), 1u);
    // The instance is a local variable, so the pointer to it must not outlast the test body.
    self = nullptr;
}

// ---------------------------------------------------------------------------
// Limits on sizes, indices and tilesets

TEST_F(TilemapsTest, CreateSizesAreAtLeastOneAndCapped) {
    struct Case {
        double width, height;
        int32_t madeWidth, madeHeight;  // 0: refused
    };
    // Sizes below 1, down to the lowest 32-bit integer, are raised to 1. Too large a product is
    // refused, and it has to be computed in more than 32 bits: 65536 x 65536 would wrap to 0 and
    // pass as small.
    const Case cases[] = {
        {0, 0, 1, 1},
        {-5, 3, 1, 3},
        {3, -2147483648.0, 3, 1},
        {65536, 65536, 0, 0},  // 2^32 cells: wraps to 0 in 32 bits
        {2147483647.0, 2147483647.0, 0, 0},
        {double(kTilemapMaxCells) + 1, 1, 0, 0},
        {8192, 8193, 0, 0},  // one row past the cap
    };
    for (const Case& c : cases) {
        // The element count shows that a refused create leaves no half-made element on the layer.
        const int32_t before = layer->elements.count;
        const double id = Call("layer_tilemap_create", {"ground", 0, 0, 2, c.width, c.height});
        if (c.madeWidth == 0) {
            EXPECT_EQ(id, -1.0) << c.width << " x " << c.height;
            EXPECT_EQ(layer->elements.count, before);
            continue;
        }
        ASSERT_GE(id, 0.0) << c.width << " x " << c.height;
        EXPECT_EQ(Call("tilemap_get_width", {id}), c.madeWidth);
        EXPECT_EQ(Call("tilemap_get_height", {id}), c.madeHeight);
        // Reading the last cell shows that the map reaches its full size and starts out empty
        // there.
        EXPECT_EQ(Call("tilemap_get", {id, c.madeWidth - 1, c.madeHeight - 1}), 0);
    }
}

TEST_F(TilemapsTest, ResizeBeyondTheCapChangesNothing) {
    const int32_t id = Make(3, 2);
    // Cell (2, 1) is the last one of the 3 x 2 map, so it would be lost first if a failed resize
    // cut anything off.
    Call("tilemap_set", {id, 2, 2, 1});
    // Comparing the array's address afterwards shows that a refused resize did not even replace
    // the cells with an equal copy.
    const TilemapCell* cells = Map(id)->cells;
    Call("tilemap_set_width", {id, double(kTilemapMaxCells)});  // x 2 rows: past the cap
    Call("tilemap_set_height", {id, 2147483647.0});
    Call("tilemap_set_width", {id, 2147483647.0});
    EXPECT_EQ(Call("tilemap_get_width", {id}), 3);
    EXPECT_EQ(Call("tilemap_get_height", {id}), 2);
    EXPECT_EQ(Map(id)->cells, cells);
    EXPECT_EQ(Call("tilemap_get", {id, 2, 1}), 2);
    // The cap itself is allowed as a product, one row of it.
    EXPECT_TRUE(Tilemap_SizeAllowed(kTilemapMaxCells / 4, 4));
    // One more column adds 4 cells and goes over the cap.
    EXPECT_FALSE(Tilemap_SizeAllowed(kTilemapMaxCells / 4 + 1, 4));
}

TEST_F(TilemapsTest, UncheckedIndicesAndFramesDrawNothing) {
    const int32_t id = Make(2, 1);
    TilemapElement* e = Map(id);
    // tilemap_clear and the file's cells are not checked: an index past the
    // table stays in the cell but draws nothing.
    Call("tilemap_clear", {id, 0x7FFFF});
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 0, 0), 0);
    // Index 4 at frame 0 would read entry 8, the first one past the table's 8 entries.
    Call("tilemap_clear", {id, 4});
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 1, 0), 0);
    Call("tilemap_clear", {id, 3});
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 1, 0), 5);
    // Changing to a tileset of one frame per tile leaves frame 1 behind.
    e->frame = 1.0f;
    // Index 3 at frame 1 reads entry 3 * 2 + 1 = 7, the last one in the table.
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 1, 0), 6);
    // With one frame per tile the table has just 4 entries. Index 3 with the leftover frame 1
    // would reach entry 4, past the end, so nothing is drawn; at frame 0 it reads entry 3, holding
    // 9.
    tilesets.Add(3, 16, 8, 4, 1, {0, 7, 8, 9});
    Call("tilemap_tileset", {id, 3});
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 1, 0), 0);
    e->frame = 0.0f;
    EXPECT_EQ(Tilemap_DrawnTileAt(e, 1, 0), 9);
}

TEST_F(TilemapsTest, UnusableTilesetsNeitherAnimateNorDraw) {
    VariableServices_Runner().fps = 10.0;
    struct Case {
        int32_t framesPerTile;
        int64_t frameTime;
        int32_t columns;
    };
    // Each case spoils one field and keeps the other two usable. Zero frames per tile or zero
    // frame time would otherwise end up as a divisor.
    const Case cases[] = {{0, 100000, 8}, {-3, 100000, 8}, {2, 0, 8}, {2, -100000, 8}, {2, 100000, 0}, {2, 100000, -1}};
    int32_t index = 10;
    for (const Case& c : cases) {
        TilesetInfo& info = tilesets.Add(index, 16, 8, 4, 2, {0, 0, 1, 2, 3, 4, 5, 6});
        // Add returns a reference to the registered record, so these changes reach the tileset
        // that the map looks up.
        info.framesPerTile = c.framesPerTile;
        info.frameTime = c.frameTime;
        info.columns = c.columns;
        const int32_t id = Make(1, 1, 0, 0, index);
        TilemapElement* e = Map(id);
        // Word 1 would draw tile 1 with a usable tileset, so the 0 expected below comes from the
        // tileset being refused.
        Call("tilemap_clear", {id, 1});
        // At 10 steps a second and 100000 microseconds a frame, a usable tileset would move the
        // frame to 1 here.
        Room_MoveLayers(room);
        EXPECT_EQ(e->frame, 0.0f) << c.framesPerTile << " " << c.frameTime << " " << c.columns;
        EXPECT_EQ(Tilemap_DrawnTileAt(e, 0, 0), 0) << c.framesPerTile << " " << c.frameTime << " " << c.columns;
        // draw_tile with such a tileset draws nothing.
        Call("draw_tile", {index, 1, 0, 0, 0});
        ++index;
    }
    // Checked once after the loop: a single draw_tile call that got through in any of the cases
    // would leave an entry.
    EXPECT_TRUE(drawer.tiles.empty());
}

TEST_F(TilemapsTest, RegisteredNamesAndCounts) {
    struct Case {
        const char* name;
        int count;
    };
    const Case cases[] = {
        {"layer_tilemap_create", 6},   {"layer_tilemap_destroy", 1}, {"layer_tilemap_exists", 2},
        {"layer_tilemap_get_id", 1},   {"tilemap_tileset", 2},       {"tilemap_x", 2},
        {"tilemap_y", 2},              {"tilemap_set_width", 2},     {"tilemap_set_height", 2},
        {"tilemap_get_tileset", 1},    {"tilemap_get_width", 1},     {"tilemap_get_height", 1},
        {"tilemap_get_x", 1},          {"tilemap_get_y", 1},         {"tilemap_get_tile_width", 1},
        {"tilemap_get_tile_height", 1}, {"tilemap_get_frame", 1},    {"tilemap_get_mask", 1},
        {"tilemap_set_mask", 2},       {"tilemap_get_global_mask", 0}, {"tilemap_set_global_mask", 1},
        {"tilemap_get", 3},            {"tilemap_set", 4},           {"tilemap_get_at_pixel", 3},
        {"tilemap_set_at_pixel", 4},   {"tilemap_get_cell_x_at_pixel", 3}, {"tilemap_get_cell_y_at_pixel", 3},
        {"tilemap_clear", 2},          {"draw_tilemap", 3},          {"draw_tile", 5},
        {"tile_set_empty", 1},         {"tile_set_index", 2},        {"tile_set_mirror", 2},
        {"tile_set_flip", 2},          {"tile_set_rotate", 2},       {"tile_get_empty", 1},
        {"tile_get_index", 1},         {"tile_get_mirror", 1},       {"tile_get_flip", 1},
        {"tile_get_rotate", 1},
    };
    // Guards the table itself, so that a row dropped by accident does not go unnoticed.
    EXPECT_EQ(sizeof cases / sizeof cases[0], 40u);
    // These are the argument counts given at registration. They do not replace the checks inside
    // the built-ins: tilemap_get_global_mask is registered with 0 and still answers when called
    // with three.
    for (const Case& c : cases) EXPECT_EQ(RegisteredCount(c.name), c.count) << c.name;
}

}  // namespace test_tilemaps
