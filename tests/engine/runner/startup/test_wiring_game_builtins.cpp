// The game module's built-ins through the real start-up: the names compiled
// code binds by (instance_create only in games without layers), instances
// made, found and destroyed through the bound indices, game_end called
// again from the game-end code and after it, and a room speed below 1 that
// rounds to 1 taken as 1 in games without layers.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/Room.h"

namespace wiring_game_builtins {

enum Ref { kCreate, kCreateDepth, kNumber, kFind, kDestroy, kGameEnd, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"instance_create", -7}, {"instance_create_depth", -7}, {"instance_number", -7},
    {"instance_find", -7},   {"instance_destroy", -7},      {"game_end", -7},
};

int32_t g_itemObject = -1;

// Calls a bound built-in as compiled code does; the result as a number.
double CallBound(Ref ref, CInstance* self, std::vector<double> args) {
    return rungame::CallBoundReal(g_refs[ref], self, std::vector<builtincall::Arg>(args.begin(), args.end()));
}

struct Seen {
    bool createFoundByName = true;
    bool createDepthFoundByName = false;
    int32_t created = 0;       // id made by the creation built-in
    double numberAfter = -1;   // instances of the item object after the creation
    double found = 0;          // instance_find(item, 0)
    double foundSecond = 0;    // instance_find(item, 1)
    double numberAfterDestroy = -1;
    int endCodeRuns = 0;
    std::string boundName;  // of the creation reference used
    int boundArgCount = -99;
};
Seen g_seen;

void MakeFindAndDestroy(CInstance* self, bool create) {
    int index = -1;
    g_seen.createFoundByName = Function_FindIndex("instance_create", &index);
    g_seen.createDepthFoundByName = Function_FindIndex("instance_create_depth", &index);
    const char* name = nullptr;
    Function_GetEntry(g_refs[create ? kCreate : kCreateDepth].index, &name, nullptr, &g_seen.boundArgCount);
    g_seen.boundName = name ? name : "";
    g_seen.created = static_cast<int32_t>(create ? CallBound(kCreate, self, {40, 50, double(g_itemObject)})
                                                 : CallBound(kCreateDepth, self, {40, 50, -10, double(g_itemObject)}));
    g_seen.numberAfter = CallBound(kNumber, self, {double(g_itemObject)});
    g_seen.found = CallBound(kFind, self, {double(g_itemObject), 0});
    g_seen.foundSecond = CallBound(kFind, self, {double(g_itemObject), 1});
    CallBound(kDestroy, self, {g_seen.found});
    g_seen.numberAfterDestroy = CallBound(kNumber, self, {double(g_itemObject)});
    CallBound(kGameEnd, self, {3});
}

void StepWithLayers(CInstance* self, CInstance*) { MakeFindAndDestroy(self, false); }
void StepWithoutLayers(CInstance* self, CInstance*) { MakeFindAndDestroy(self, true); }

class GameBuiltinWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
    void BuildGame(EventFunction step) {
        AddObject("o_maker", {{kEventStep, 0, step}});
        AddObject("o_item");
        g_itemObject = IndexOf(resources.objects, "o_item");
        Place(AddRoom("r_one"), "o_maker", 0, 0);
        // The header's last id covers the placed instance, as a written game's does.
        desc.header.lastInstanceId += 1;
    }
    void ExpectMadeFoundAndDestroyed() {
        EXPECT_GE(g_seen.created, kFirstInstanceId);
        EXPECT_EQ(g_seen.numberAfter, 1);
        EXPECT_EQ(g_seen.found, g_seen.created);
        EXPECT_EQ(g_seen.foundSecond, -4);
        EXPECT_EQ(g_seen.numberAfterDestroy, 0);
    }
};

TEST_F(GameBuiltinWiring, AGameWithLayersHasNoInstanceCreate) {
    ASSERT_GE(desc.header.majorVersion, 2u);
    BuildGame(StepWithLayers);
    ASSERT_EQ(Run(), 3) << output;
    EXPECT_EQ(g_refs[kCreate].index, -1);
    EXPECT_FALSE(g_seen.createFoundByName);
    EXPECT_TRUE(g_seen.createDepthFoundByName);
    EXPECT_EQ(g_seen.boundName, "instance_create_depth");
    EXPECT_EQ(g_seen.boundArgCount, 4);
    ExpectMadeFoundAndDestroyed();
}

TEST_F(GameBuiltinWiring, AGameWithoutLayersHasInstanceCreate) {
    desc.header.majorVersion = 1;
    BuildGame(StepWithoutLayers);
    ASSERT_EQ(Run(), 3) << output;
    EXPECT_TRUE(g_seen.createFoundByName);
    EXPECT_TRUE(g_seen.createDepthFoundByName);
    EXPECT_EQ(g_seen.boundName, "instance_create");
    EXPECT_EQ(g_seen.boundArgCount, 3);
    // It comes right before instance_create_depth in the table.
    EXPECT_EQ(g_refs[kCreateDepth].index, g_refs[kCreate].index + 1);
    ExpectMadeFoundAndDestroyed();
}

// game_end from the game-end code changes only the exit code; a later
// game_end does not run that code again.
void EndTwiceInStep(CInstance* self, CInstance*) {
    CallBound(kGameEnd, self, {5});
    CallBound(kGameEnd, self, {});
}
void GameEndCode(CInstance* self, CInstance*) {
    ++g_seen.endCodeRuns;
    CallBound(kGameEnd, self, {7});
}

TEST_F(GameBuiltinWiring, GameEndCalledAgainRunsTheEndOnce) {
    desc.gameEndCode = std::vector<std::string>{Event("tsl_Object_o_end_Other_0", GameEndCode)};
    AddObject("o_ender", {{kEventStep, 0, EndTwiceInStep}});
    Place(AddRoom("r_one"), "o_ender", 0, 0);
    EXPECT_EQ(Run(), 7) << output;
    EXPECT_EQ(g_seen.endCodeRuns, 1);
}


// room_speed = 0.6 rounds to 1, so the check takes it; the room then runs at
// that 1, not at the truncation 0. Below a half it is still refused.
struct SpeedSeen {
    int32_t frames = 0;
    double afterSmall = -9, roomField = -9, afterTiny = -9;
};
SpeedSeen g_speed;

void SlowDown(CInstance* self, CInstance*) {
    if (++g_speed.frames == 1) {
        rungame::WriteBuiltIn(self, "room_speed", 0.6);
        g_speed.afterSmall = rungame::ReadBuiltIn(self, "room_speed");
        g_speed.roomField = CurrentRoom ? CurrentRoom->speed : -1;
        ScriptValue tiny;
        tiny.InitUnset();
        tiny.SetReal(0.4);
        Variable_SetValue_Direct(self, Variable_BuiltIn_Find("room_speed"), NoArrayIndex, tiny);
        g_speed.afterTiny = rungame::ReadBuiltIn(self, "room_speed");
        // Back to the test's pace.
        rungame::WriteBuiltIn(self, "room_speed", 1000);
    } else {
        CallBound(kGameEnd, self, {0});
    }
}

TEST_F(GameBuiltinWiring, AGameWithoutLayersTakesARoomSpeedThatRoundsToOneAsOne) {
    g_speed = SpeedSeen{};
    desc.header.majorVersion = 1;
    BuildGame(SlowDown);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_speed.afterSmall, 1);
    EXPECT_EQ(g_speed.roomField, 1);
    EXPECT_EQ(g_speed.afterTiny, 1) << "0.4 is refused, the speed stays";
    EXPECT_NE(output.find("Trying to set the room speed to a value <= 0."), std::string::npos) << output;
    EXPECT_EQ(g_speed.frames, 2);
}

}  // namespace wiring_game_builtins
