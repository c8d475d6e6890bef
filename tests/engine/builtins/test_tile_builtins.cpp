// The legacy tile built-ins on the current room's tile array: adding with a
// checked background, every field getter and setter by id, the reports for a
// missing tile, the id lists (whole and by depth), the depth-wide operations
// and the nearest-centre find, arguments missing from a call, and no tiles at
// all without a current room.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTiles.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"

namespace test_tile_builtins {

using builtincall::Arg;
using builtincall::Real;

std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

// The numbers of a one-row array result (freed here); a failure when the
// result is not an array.
std::vector<double> TakeRow(ScriptValue& r, const char* name) {
    std::vector<double> out;
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindArray)) << name;
    if (r.Kind() == kKindArray && r.arr) {
        EXPECT_EQ(r.arr->rowCount, 1) << name;
        const ScriptArrayRow& row = r.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) out.push_back(row.values[i].real);
    }
    r.Free();
    return out;
}

std::vector<double> Row(const char* name, const std::vector<Arg>& args) {
    ScriptValue r = builtincall::Call(name, args);
    return TakeRow(r, name);
}

class TileBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        MemoryManager::Init();
        Function_FreeTable();
        Function_Graphics_Init();
        savedRoom_ = CurrentRoom;
        savedCounter_ = TileIdCounter;
        room_ = Room_Create();
        ASSERT_NE(room_, nullptr);
        CurrentRoom = room_;
        background_ = Background_New();
    }
    void TearDown() override {
        CurrentRoom = savedRoom_;
        Room_Destroy(room_);
        TileIdCounter = savedCounter_;
        Background_FreeAll();
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }

    // tile_add of a tile of the test's background.
    double Add(double left, double top, double width, double height, double x, double y, double depth) {
        return Real("tile_add", {background_, left, top, width, height, x, y, depth});
    }
    void Expect(const char* name, const std::vector<Arg>& args, double want) {
        EXPECT_EQ(Real(name, args), want) << name;
    }

    Room* room_ = nullptr;
    int32_t background_ = -1;

private:
    Room* savedRoom_ = nullptr;
    int32_t savedCounter_ = 0;
};

TEST_F(TileBuiltinsTest, AddBuildsTheTileWithDefaultsAndFreshIds) {
    const double id = Add(3, 4, 16, 8, 10.5, -20.25, 1000);
    const double second = Add(0, 0, 1, 1, 0, 0, 0);
    EXPECT_GT(id, 0);
    EXPECT_NE(second, id);
    ASSERT_EQ(room_->tileCount, 2);
    EXPECT_EQ(room_->tiles[0].id, id);
    const struct {
        const char* getter;
        double want;
    } cases[] = {
        {"tile_get_x", 10.5},   {"tile_get_y", -20.25},       {"tile_get_left", 3},
        {"tile_get_top", 4},    {"tile_get_width", 16},       {"tile_get_height", 8},
        {"tile_get_depth", 1000}, {"tile_get_xscale", 1},     {"tile_get_yscale", 1},
        {"tile_get_blend", 0xFFFFFF}, {"tile_get_alpha", 1},  {"tile_get_visible", 1},
        {"tile_get_background", static_cast<double>(background_)},
    };
    for (const auto& c : cases) Expect(c.getter, {id}, c.want);
    EXPECT_EQ(LastError(), "");
    Expect("tile_exists", {id}, 1);
    Expect("tile_exists", {second}, 1);
}

TEST_F(TileBuiltinsTest, AddWithAMissingBackgroundReportsAndAddsNothing) {
    for (double background : {-1.0, static_cast<double>(background_ + 1)}) {
        Error_ResetState();
        EXPECT_EQ(Real("tile_add", {background, 0, 0, 8, 8, 0, 0, 0}), -1) << background;
        EXPECT_NE(LastError().find("Background does not exist."), std::string::npos) << background;
    }
    EXPECT_EQ(room_->tileCount, 0);
}

TEST_F(TileBuiltinsTest, EachSetterWritesItsFieldsInPlace) {
    const double id = Add(0, 0, 16, 16, 0, 0, 50);
    const double other = Add(0, 0, 16, 16, 0, 0, 50);
    const struct {
        const char* setter;
        std::vector<Arg> values;  // after the id
        std::vector<std::pair<const char*, double>> reads;
    } cases[] = {
        {"tile_set_visible", {0}, {{"tile_get_visible", 0}}},
        {"tile_set_visible", {0.7}, {{"tile_get_visible", 1}}},
        // Not checked: a background that does not exist is kept.
        {"tile_set_background", {background_ + 40}, {{"tile_get_background", background_ + 40}}},
        {"tile_set_region", {1, 2, 3, 4},
         {{"tile_get_left", 1}, {"tile_get_top", 2}, {"tile_get_width", 3}, {"tile_get_height", 4}}},
        {"tile_set_position", {-5.5, 7.25}, {{"tile_get_x", -5.5}, {"tile_get_y", 7.25}}},
        {"tile_set_depth", {-300}, {{"tile_get_depth", -300}}},
        {"tile_set_scale", {2, -0.5}, {{"tile_get_xscale", 2}, {"tile_get_yscale", -0.5}}},
        {"tile_set_blend", {0x123456}, {{"tile_get_blend", 0x123456}}},
        // Not clamped.
        {"tile_set_alpha", {3.5}, {{"tile_get_alpha", 3.5}}},
    };
    for (const auto& c : cases) {
        std::vector<Arg> args{id};
        args.insert(args.end(), c.values.begin(), c.values.end());
        builtincall::ExpectUndefined(c.setter, args);
        for (const auto& [getter, want] : c.reads) EXPECT_EQ(Real(getter, {id}), want) << c.setter << " " << getter;
    }
    EXPECT_EQ(LastError(), "");
    // The other tile kept its record.
    EXPECT_EQ(room_->tiles[1].id, other);
    EXPECT_EQ(room_->tiles[1].depth, 50.0f);
    EXPECT_EQ(room_->tiles[1].alpha, 1.0f);
    EXPECT_EQ(room_->tiles[1].visible, 1);
}

TEST_F(TileBuiltinsTest, AMissingTileIsReportedAndGettersAnswerZero) {
    const double id = Add(0, 0, 16, 16, 9, 9, 50);
    const double missing = id + 1000;
    const char* getters[] = {"tile_get_x",      "tile_get_y",      "tile_get_left",  "tile_get_top",
                             "tile_get_width",  "tile_get_height", "tile_get_depth", "tile_get_xscale",
                             "tile_get_yscale", "tile_get_blend",  "tile_get_alpha", "tile_get_visible",
                             "tile_get_background"};
    for (const char* getter : getters) {
        Error_ResetState();
        EXPECT_EQ(Real(getter, {missing}), 0) << getter;
        EXPECT_NE(LastError().find("Tile does not exist."), std::string::npos) << getter;
    }
    const struct {
        const char* setter;
        std::vector<Arg> args;
    } setters[] = {
        {"tile_set_visible", {missing, 0}},         {"tile_set_background", {missing, 2}},
        {"tile_set_region", {missing, 1, 2, 3, 4}}, {"tile_set_position", {missing, 1, 2}},
        {"tile_set_depth", {missing, 7}},           {"tile_set_scale", {missing, 2, 2}},
        {"tile_set_blend", {missing, 0}},           {"tile_set_alpha", {missing, 0}},
    };
    for (const auto& s : setters) {
        Error_ResetState();
        builtincall::ExpectUndefined(s.setter, s.args);
        EXPECT_NE(LastError().find("Tile does not exist."), std::string::npos) << s.setter;
    }
    // The room is unchanged.
    ASSERT_EQ(room_->tileCount, 1);
    const RoomTile& t = room_->tiles[0];
    EXPECT_EQ(t.x, 9.0f);
    EXPECT_EQ(t.depth, 50.0f);
    EXPECT_EQ(t.width, 16);
    EXPECT_EQ(t.visible, 1);
    EXPECT_EQ(t.blend, 0xFFFFFF);
    Expect("tile_exists", {missing}, 0);
}

TEST_F(TileBuiltinsTest, DeleteMovesTheLaterTilesDownAndKeepsTheirIds) {
    const double a = Add(0, 0, 8, 8, 0, 0, 0);
    const double b = Add(0, 0, 8, 8, 1, 0, 0);
    const double c = Add(0, 0, 8, 8, 2, 0, 0);
    Expect("tile_get_count", {}, 3);
    const struct {
        int index;
        double want;
    } ids[] = {{-1, -1}, {0, a}, {1, b}, {2, c}, {3, -1}};
    for (const auto& i : ids) EXPECT_EQ(Real("tile_get_id", {i.index}), i.want) << i.index;

    builtincall::ExpectUndefined("tile_delete", {b});
    Expect("tile_get_count", {}, 2);
    Expect("tile_get_id", {0}, a);
    Expect("tile_get_id", {1}, c);
    Expect("tile_get_id", {2}, -1);
    Expect("tile_get_x", {c}, 2);
    Expect("tile_exists", {b}, 0);
    EXPECT_EQ(LastError(), "");
    Expect("tile_get_x", {b}, 0);
    EXPECT_NE(LastError().find("Tile does not exist."), std::string::npos);

    // Deleting a missing id changes nothing.
    builtincall::ExpectUndefined("tile_delete", {b});
    Expect("tile_get_count", {}, 2);
    // A new tile takes a fresh id, never a deleted one.
    const double d = Add(0, 0, 8, 8, 3, 0, 0);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
}

TEST_F(TileBuiltinsTest, IdListsWholeAndByDepth) {
    // A room without tiles leaves both results unset.
    builtincall::ExpectUndefined("tile_get_ids", {});
    builtincall::ExpectUndefined("tile_get_ids_at_depth", {1000});

    const double a = Add(0, 0, 8, 8, 0, 0, 1000);
    const double b = Add(0, 0, 8, 8, 0, 0, 500);
    const double c = Add(0, 0, 8, 8, 0, 0, 1000);
    EXPECT_EQ(Row("tile_get_ids", {}), (std::vector<double>{a, b, c}));
    const struct {
        double depth;
        std::vector<double> want;
    } cases[] = {
        {1000, {a, c}},
        {500, {b}},
        {200, {0}},  // no tile there: the single 0
        {1000.0001, {0}},
    };
    for (const auto& k : cases) EXPECT_EQ(Row("tile_get_ids_at_depth", {k.depth}), k.want) << k.depth;

    // Any argument is refused.
    builtincall::ExpectUndefined("tile_get_ids", {1});
    EXPECT_NE(LastError().find("Incorrect argument count"), std::string::npos);

    builtincall::ExpectUndefined("tile_layer_depth", {1000, 500});
    EXPECT_EQ(Row("tile_get_ids_at_depth", {1000}), (std::vector<double>{0}));
    EXPECT_EQ(Row("tile_get_ids_at_depth", {500}), (std::vector<double>{a, b, c}));
}

TEST_F(TileBuiltinsTest, DepthWideOperationsTouchOnlyThatDepth) {
    const double a = Add(0, 0, 10, 10, 0, 0, 100);
    const double b = Add(0, 0, 10, 10, 50, 50, 200);
    const double c = Add(0, 0, 10, 10, 20, 0, 100);

    builtincall::ExpectUndefined("tile_layer_hide", {100});
    EXPECT_EQ(std::vector<double>({Real("tile_get_visible", {a}), Real("tile_get_visible", {b}),
                                   Real("tile_get_visible", {c})}),
              (std::vector<double>{0, 1, 0}));
    builtincall::ExpectUndefined("tile_set_visible", {b, 0});
    builtincall::ExpectUndefined("tile_layer_show", {100});
    EXPECT_EQ(std::vector<double>({Real("tile_get_visible", {a}), Real("tile_get_visible", {b}),
                                   Real("tile_get_visible", {c})}),
              (std::vector<double>{1, 0, 1}));

    builtincall::ExpectUndefined("tile_layer_shift", {100, 5, -2.5});
    Expect("tile_get_x", {a}, 5);
    Expect("tile_get_y", {a}, -2.5);
    Expect("tile_get_x", {c}, 25);
    Expect("tile_get_x", {b}, 50);
    Expect("tile_get_y", {b}, 50);

    // Only the tiles containing the point go, in order for the rest.
    builtincall::ExpectUndefined("tile_layer_delete_at", {100, 26, 0});
    EXPECT_EQ(Row("tile_get_ids", {}), (std::vector<double>{a, b}));
    builtincall::ExpectUndefined("tile_layer_delete_at", {200, 0, 0});  // outside b
    EXPECT_EQ(Row("tile_get_ids", {}), (std::vector<double>{a, b}));

    builtincall::ExpectUndefined("tile_layer_delete", {100});
    EXPECT_EQ(Row("tile_get_ids", {}), (std::vector<double>{b}));
    EXPECT_EQ(LastError(), "");
}

TEST_F(TileBuiltinsTest, LayerFindPicksTheNearestCentreOfTheDepth) {
    const double wide = Add(0, 0, 100, 100, 0, 0, 10);    // centre 50,50
    const double small = Add(0, 0, 20, 20, 10, 10, 10);   // centre 20,20
    const double other = Add(0, 0, 4, 4, 14, 14, 20);     // another depth, centre 16,16
    const double flipped = Add(0, 0, 10, 10, 300, 0, 10);
    builtincall::ExpectUndefined("tile_set_scale", {flipped, -1, 1});  // covers 290..300
    const double twin = Add(0, 0, 20, 20, 10, 10, 10);    // same centre as small, later
    const struct {
        double depth, x, y, want;
    } cases[] = {
        {10, 15, 15, small},  // nearer to small's centre than to wide's; the earlier of the equal pair
        {10, 80, 80, wide},
        {10, 10, 10, small},  // left and top edges inside
        {10, 30, 30, wide},   // small's right and bottom edges outside
        {20, 15, 15, other},
        {10, 295, 5, flipped},
        {10, 300, 5, -1},     // the flipped tile's far edge is its x
        {10, 305, 5, -1},
        {10, -1, 50, -1},
        {30, 50, 50, -1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(Real("tile_layer_find", {k.depth, k.x, k.y}), k.want) << k.depth << " " << k.x << "," << k.y;
    EXPECT_NE(twin, small);
}

TEST_F(TileBuiltinsTest, ArgumentsMissingFromACallReadAsZero) {
    const double id = Add(1, 2, 3, 4, 5, 6, 7);
    // A call with fewer arguments than registered: the rest are 0.
    ScriptValue r = builtincall::CallRoutine(builtincall::RoutineOf("tile_set_position"), {id});
    r.Free();
    Expect("tile_get_x", {id}, 0);
    Expect("tile_get_y", {id}, 0);
    r = builtincall::CallRoutine(builtincall::RoutineOf("tile_set_region"), {id, 9});
    r.Free();
    Expect("tile_get_left", {id}, 9);
    Expect("tile_get_top", {id}, 0);
    Expect("tile_get_height", {id}, 0);
    r = builtincall::CallRoutine(builtincall::RoutineOf("tile_get_id"), {});
    EXPECT_EQ(builtincall::TakeReal(r, "tile_get_id"), id);
    // tile_add without its depth builds a tile at depth 0.
    r = builtincall::CallRoutine(builtincall::RoutineOf("tile_add"), {background_, 0, 0, 8, 8, 1, 1});
    const double added = builtincall::TakeReal(r, "tile_add");
    Expect("tile_get_depth", {added}, 0);
    EXPECT_EQ(LastError(), "");
}

TEST_F(TileBuiltinsTest, WithoutACurrentRoomThereAreNoTiles) {
    const double id = Add(0, 0, 8, 8, 0, 0, 0);
    CurrentRoom = nullptr;
    Expect("tile_get_count", {}, 0);
    Expect("tile_get_id", {0}, -1);
    Expect("tile_exists", {id}, 0);
    Expect("tile_layer_find", {0, 1, 1}, -1);
    builtincall::ExpectUndefined("tile_get_ids", {});
    builtincall::ExpectUndefined("tile_get_ids_at_depth", {0});
    EXPECT_EQ(LastError(), "");
    Expect("tile_get_x", {id}, 0);
    EXPECT_NE(LastError().find("Tile does not exist."), std::string::npos);
    Error_ResetState();
    builtincall::ExpectUndefined("tile_set_depth", {id, 5});
    EXPECT_NE(LastError().find("Tile does not exist."), std::string::npos);
    EXPECT_EQ(Real("tile_add", {background_, 0, 0, 8, 8, 0, 0, 0}), -1);
    for (const char* name : {"tile_delete", "tile_layer_hide", "tile_layer_delete"})
        builtincall::ExpectUndefined(name, {0});
    builtincall::ExpectUndefined("tile_layer_shift", {0, 1, 1});
    builtincall::ExpectUndefined("tile_layer_depth", {0, 1});
    builtincall::ExpectUndefined("tile_layer_delete_at", {0, 1, 1});
    CurrentRoom = room_;
    // The room itself was not touched.
    ASSERT_EQ(room_->tileCount, 1);
    EXPECT_EQ(room_->tiles[0].depth, 0.0f);
    EXPECT_EQ(room_->tiles[0].visible, 1);
}

}  // namespace test_tile_builtins
