// The runner's tileset source: a background of the data file seen by the room
// module's tilemaps, with its tile id table read in place from the loaded file.
#include <gtest/gtest.h>

#include "engine/room/LayerResources.h"
#include "engine/room/Tilemaps.h"
#include "engine/runner/CollisionServices.h"
#include "tests/tools/datafile/ResourceTestSupport.h"

namespace test_tileset_source {

using dftest::g_console;

class TilesetSource : public dftest::ResourceLoadTest {
protected:
    void TearDown() override {
        Runner_InstallCollisionServices(false);
        dftest::ResourceLoadTest::TearDown();
    }
};

TEST_F(TilesetSource, BackgroundTilesetsReachTheTilemaps) {
    ResourceSections s;
    BackgroundDesc tiles;
    tiles.name = "bg_tiles";
    tiles.entryVersion = 2;
    tiles.tileWidth = 16;
    tiles.tileHeight = 8;
    tiles.borderX = 2;
    tiles.borderY = 1;
    tiles.columns = 4;
    tiles.framesPerTile = 2;
    tiles.tileCount = 3;
    tiles.frameTime = 50000;
    tiles.tileIds = {0, 0, 7, 8, 9, -1};
    BackgroundDesc plain;
    plain.name = "bg_plain";
    s.backgrounds = {tiles, plain};
    ASSERT_TRUE(LoadResources(Write(Describe(s)))) << g_console;

    TilesetInfo info;
    EXPECT_FALSE(Tileset_Find(0, info));  // nothing installed yet
    Runner_InstallCollisionServices(true);
    ASSERT_TRUE(Tileset_Find(0, info));
    EXPECT_EQ(info.tileWidth, 16);
    EXPECT_EQ(info.tileHeight, 8);
    EXPECT_EQ(info.borderX, 2);
    EXPECT_EQ(info.borderY, 1);
    EXPECT_EQ(info.columns, 4);
    EXPECT_EQ(info.framesPerTile, 2);
    EXPECT_EQ(info.tileCount, 3);
    EXPECT_EQ(info.frameTime, 50000);
    ASSERT_NE(info.tileIds, nullptr);
    EXPECT_EQ(Tileset_TileIdAt(info, 2), 7);
    EXPECT_EQ(Tileset_TileIdAt(info, 5), -1);
    EXPECT_EQ(Tileset_TileIdAt(info, 6), 0);  // past the table
    EXPECT_EQ(Tileset_DrawnTile(info, 2, 1.0f), -1);  // the table's entry as it stands
    EXPECT_EQ(Tileset_DrawnTile(info, 1, 1.0f), 8);
    // A background without tileset fields neither animates nor draws.
    ASSERT_TRUE(Tileset_Find(1, info));
    EXPECT_FALSE(Tileset_IsUsable(info));
    EXPECT_EQ(info.tileIds, nullptr);
    EXPECT_FALSE(Tileset_Find(2, info));
    Runner_InstallCollisionServices(false);
    EXPECT_FALSE(Tileset_Find(0, info));
}

}  // namespace test_tileset_source
