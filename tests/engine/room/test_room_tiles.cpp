// Legacy room tiles: ids, the array's growth and release, the id cache,
// point containment, the per-depth operations and the depth sort.
#include "tests/engine/room/LifecycleTestSupport.h"

namespace room_tiles {

using namespace roomtest;

// Exercises the tile array of a single room. Tests fill it through Add, act on it by index, id,
// depth or point, and then compare what is left through Ids and Depths. Indices shift when tiles
// are deleted or sorted, so a test takes the ids beforehand to tell afterwards which tiles remain
// and in what order.
class RoomTilesTest : public RoomTest {
protected:
    // Returns what Room_TileAdd gives, the new tile's index and not its id. With the default size
    // and scale a tile at 0, 0 covers 0 up to but not including 16 on both axes.
    int32_t Add(float x, float y, float depth, int32_t width = 16, int32_t height = 16, float xscale = 1.0f,
                float yscale = 1.0f) {
        RoomTile t;
        t.x = x;
        t.y = y;
        t.depth = depth;
        t.width = width;
        t.height = height;
        t.xscale = xscale;
        t.yscale = yscale;
        return Room_TileAdd(room, t);
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < room->tileCount; ++i) ids.push_back(room->tiles[i].id);
        return ids;
    }
    std::vector<float> Depths() const {
        std::vector<float> d;
        for (int32_t i = 0; i < room->tileCount; ++i) d.push_back(room->tiles[i].depth);
        return d;
    }
};

TEST_F(RoomTilesTest, TilesTakeConsecutiveIdsAndTheCacheTakesTheNewIndex) {
    // The counter is global and holds the last id handed out. It is raised before use, so 10000100
    // makes the first id 10000101.
    TileIdCounter = 10000100;
    EXPECT_EQ(Add(0, 0, 0), 0);
    EXPECT_EQ(room->tileCache, 0);
    EXPECT_EQ(Add(0, 0, 0), 1);
    EXPECT_EQ(room->tileCache, 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{10000101, 10000102}));
    EXPECT_EQ(TileIdCounter, 10000102);
    EXPECT_EQ(room->tileCapacity, 10);
}

TEST_F(RoomTilesTest, AFullArrayGrowsByTenAndTheLastDeletionFreesIt) {
    for (int i = 0; i < 10; ++i) Add(0, 0, 0);
    EXPECT_EQ(room->tileCapacity, 10);
    Add(0, 0, 0);
    EXPECT_EQ(room->tileCapacity, 20);
    while (room->tileCount > 1) Room_TileDelete(room, 0);
    // One remaining tile still keeps the array allocated; only the count reaching zero releases
    // it.
    EXPECT_NE(room->tiles, nullptr);
    Room_TileDelete(room, 0);
    EXPECT_EQ(room->tiles, nullptr);
    EXPECT_EQ(room->tileCapacity, 0);
    // Adding after the release has to allocate afresh, again with room for ten.
    Add(0, 0, 0);
    EXPECT_EQ(room->tileCapacity, 10);
}

TEST_F(RoomTilesTest, DeleteMovesTheFollowingTilesDownAndIgnoresBadIndices) {
    Add(0, 0, 1);
    Add(0, 0, 2);
    Add(0, 0, 3);
    const std::vector<int32_t> ids = Ids();
    Room_TileDelete(room, -1);
    // With three tiles, 3 is the first index past the end.
    Room_TileDelete(room, 3);
    EXPECT_EQ(Ids(), ids);
    Room_TileDelete(room, 1);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{ids[0], ids[2]}));
}

TEST_F(RoomTilesTest, FindingByIdUsesTheCacheAndCachesWhatItFinds) {
    Add(0, 0, 0);
    Add(0, 0, 0);
    Add(0, 0, 0);
    const int32_t id = room->tiles[2].id;
    // Points the cache at a tile with another id, so the look-up has to notice the mismatch,
    // search, and store index 2.
    room->tileCache = 0;
    EXPECT_EQ(TileArray_FindById(room, id), 2);
    EXPECT_EQ(room->tileCache, 2);
    // A tile earlier in the array with the same id is not reached: the
    // second look-up reads the cache.
    room->tiles[0].id = id;
    EXPECT_EQ(TileArray_FindById(room, id), 2);
    EXPECT_EQ(TileArray_FindById(room, 424242), -1);
    room->tileCache = 99;  // out of range: searched from the start
    // The search from the start meets tile 0 first, which was given the same id above, so the
    // answer changes from 2 to 0.
    EXPECT_EQ(TileArray_FindById(room, id), 0);
}

TEST_F(RoomTilesTest, PointContainment) {
    struct Case {
        float x, y;
        float xscale, yscale;
        float px, py;
        bool inside;
    };
    // A tile includes its lower edge and excludes its upper one, also when mirrored. At x 10 and
    // width 16, scale 1 covers 10 to 26, scale 2 covers 10 to 42, and scale -1 covers -6 to 10
    // with -6 inside and 10 outside.
    const Case cases[] = {
        {10, 10, 1, 1, 10, 10, true},     // left and top edges are inside
        {10, 10, 1, 1, 26, 15, false},    // right edge outside
        {10, 10, 1, 1, 15, 26, false},    // bottom edge outside
        {10, 10, 1, 1, 25.9f, 25.9f, true},
        {10, 10, -1, 1, -6, 12, true},    // xscale -1 covers x - width to x
        {10, 10, -1, 1, 10, 12, false},
        {10, 10, -1, 1, 9.5f, 12, true},
        {10, 10, 1, -2, 12, -22, true},   // yscale -2 covers y - 32 to y
        {10, 10, 1, -2, 12, 10, false},
        {10, 10, 2, 1, 41, 12, true},
        {10, 10, 2, 1, 42, 12, false},
    };
    for (const Case& c : cases) {
        RoomTile t;
        t.x = c.x;
        t.y = c.y;
        t.width = 16;
        t.height = 16;
        t.xscale = c.xscale;
        t.yscale = c.yscale;
        EXPECT_EQ(RoomTile_Contains(t, c.px, c.py), c.inside)
            << "scale " << c.xscale << "," << c.yscale << " point " << c.px << "," << c.py;
    }
}

TEST_F(RoomTilesTest, LayerDeleteKeepsTheOrderOfTheRest) {
    Add(0, 0, 5);
    Add(0, 0, 7);
    Add(0, 0, 5);
    Add(0, 0, 9);
    const std::vector<int32_t> ids = Ids();
    Room_TileLayerDelete(room, 5);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{ids[1], ids[3]}));
    Room_TileLayerDelete(room, 7);
    Room_TileLayerDelete(room, 9);
    // Emptying the array by depth releases it just as deleting the last tile by index does.
    EXPECT_EQ(room->tiles, nullptr);
}

TEST_F(RoomTilesTest, LayerDeleteAtRemovesOnlyTilesOfThatDepthUnderThePoint) {
    Add(0, 0, 5);
    Add(100, 0, 5);
    Add(0, 0, 6);
    Add(8, 8, 5);
    const std::vector<int32_t> ids = Ids();
    // Tile 0 covers 0 to 16 and tile 3 covers 8 to 24, so both lie under 10, 10 and go. Tile 1
    // starts at x 100, and tile 2 is under the point but at depth 6.
    Room_TileLayerDeleteAt(room, 5, 10, 10);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{ids[1], ids[2]}));
}

TEST_F(RoomTilesTest, LayerFindTakesTheNearestCentreAndTheFirstOfEqualDistances) {
    Add(0, 0, 5);      // centre 8, 8
    Add(4, 4, 5);      // centre 12, 12
    Add(0, 0, 6);      // other depth
    Add(0, 0, 5);      // same as the first
    // The point is inside tiles 0, 1 and 3. It is 1 away from the centre of tile 1 on each axis
    // and 3 away from the others.
    EXPECT_EQ(Room_TileLayerFind(room, 5, 11, 11), 1);
    EXPECT_EQ(Room_TileLayerFind(room, 5, 7, 7), 0);   // tiles 0 and 3 tie: the first wins
    EXPECT_EQ(Room_TileLayerFind(room, 6, 1, 1), 2);
    // Being nearest is not enough: no tile contains 40, 40, so none is found.
    EXPECT_EQ(Room_TileLayerFind(room, 5, 40, 40), -1);
    EXPECT_EQ(Room_TileLayerFind(room, 8, 1, 1), -1);
}

TEST_F(RoomTilesTest, HideShowShiftAndDepthActOnOneDepth) {
    Add(0, 0, 5);
    Add(10, 20, 6);
    Room_TileLayerHide(room, 5);
    EXPECT_EQ(room->tiles[0].visible, 0);
    EXPECT_EQ(room->tiles[1].visible, 1);
    Room_TileLayerShow(room, 5);
    EXPECT_EQ(room->tiles[0].visible, 1);
    // The shift is relative: 10 + 3 gives 13 and 20 - 4 gives 16, while the tile at depth 5 stays
    // put.
    Room_TileLayerShift(room, 6, 3, -4);
    EXPECT_EQ(room->tiles[1].x, 13.0f);
    EXPECT_EQ(room->tiles[1].y, 16.0f);
    EXPECT_EQ(room->tiles[0].x, 0.0f);
    // Moves the tile at depth 6 to depth 5, where it joins the other one.
    Room_TileLayerDepth(room, 6, 5);
    EXPECT_EQ(Depths(), (std::vector<float>{5, 5}));
    // Depths compare exactly as floats.
    Room_TileLayerHide(room, 5.0001f);
    // 5.0001f is a different float from 5, so the hide matched no tile.
    EXPECT_EQ(room->tiles[0].visible, 1);
}

TEST_F(RoomTilesTest, SortingIsStableAndPutsDeeperTilesFirst) {
    Add(0, 0, 10);
    Add(0, 0, 20);
    Add(0, 0, 10);
    const std::vector<int32_t> ids = Ids();
    Room_SortTilesByDepth(room);
    EXPECT_EQ(Depths(), (std::vector<float>{20, 10, 10}));
    // The two tiles at depth 10 keep the order they were added in, ids[0] before ids[2].
    EXPECT_EQ(Ids(), (std::vector<int32_t>{ids[1], ids[0], ids[2]}));
    // Already in order: nothing moves.
    Room_SortTilesByDepth(room);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{ids[1], ids[0], ids[2]}));
    // New tiles go to the end whatever their depth, so the array is out of order until the next
    // sort brings 30 to the front.
    Add(0, 0, 30);
    Add(0, 0, -1);
    Room_SortTilesByDepth(room);
    EXPECT_EQ(Depths(), (std::vector<float>{30, 20, 10, 10, -1}));
}

}  // namespace room_tiles
