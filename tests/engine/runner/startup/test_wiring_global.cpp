// The global instance as a game sees it: global-initialisation code, the
// game-end code and (with the collector on) room creation code run with it as
// self and other; otherwise room creation code runs on a temporary instance.
#include "tests/engine/runner/startup/RunnerGame.h"

#include "engine/code/BuiltinVariables.h"
#include "engine/datafile/GameHeader.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "engine/runner/RunnerCode.h"

namespace wiring_global {

constexpr int32_t kMarkSlot = 3;  // a variable the code writes through self
constexpr int32_t kMarkId = kVariableIdBase + kMarkSlot;

// What a row saw when it ran.
struct Seen {
    int runs = 0;
    const void* self = nullptr;
    const void* other = nullptr;
    const void* global = nullptr;  // the global instance at that moment
    int32_t selfKind = -1;         // object kind of self
    bool builtinRead = true;       // a per-instance built-in read through self succeeded
};
Seen g_glob, g_tken, g_creation;
double g_markSeenAsGlobal = -1;  // the global of the slot the global-init code wrote through self

void Record(Seen& seen, CInstance* self, CInstance* other) {
    ++seen.runs;
    seen.self = self;
    seen.other = other;
    seen.global = Runner_GlobalInstance();
    seen.selfKind = self ? self->objectKind : -1;
}

void GlobInit(CInstance* self, CInstance* other) {
    Record(g_glob, self, other);
    ScriptValue seven;
    seven.InitUnset();
    seven.SetReal(7);
    Variable_SetValue_Direct(self, kMarkId, NoArrayIndex, seven);
    // The global instance is no game instance: its per-instance built-ins
    // ("x" here) are refused, never read out of some other record.
    ScriptValue x;
    x.InitUnset();
    const int32_t xId = Variable_BuiltIn_Find("x");
    g_glob.builtinRead = xId >= 0 && Variable_GetValue_Direct(self, xId, NoArrayIndex, x);
    x.Free();
}

void GameEndCode(CInstance* self, CInstance* other) { Record(g_tken, self, other); }
void RoomCreationCode(CInstance* self, CInstance* other) { Record(g_creation, self, other); }

void StepAndEnd(CInstance*, CInstance*) {
    ScriptValue mark;
    mark.InitUnset();
    if (Variable_Global_Get(kMarkId, NoArrayIndex, mark) && mark.Kind() == kKindReal) g_markSeenAsGlobal = mark.real;
    mark.Free();
    rungame::EndGame(4);
}

class GlobalInstanceWiring : public rungame::RunnerGameTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_glob = g_tken = g_creation = Seen{};
        g_markSeenAsGlobal = -1;
        rungame::g_linkVariableCount = 8;
        BuildGame(GetParam());
    }
    // A game with global-initialisation code, game-end code and a room with
    // creation code whose one instance ends the game in its first step.
    void BuildGame(bool collectorOn) {
        if (collectorOn) desc.header.infoFlags |= kInfoNewRuntime;
        const std::string glob = Event("tsl_Object_o_glob_Other_0", GlobInit);
        const std::string tken = Event("tsl_Object_o_tken_Other_0", GameEndCode);
        const std::string creation = Event("tsl_Object_o_room_Other_0", RoomCreationCode);
        desc.globalInitCode = std::vector<std::string>{glob};
        desc.gameEndCode = std::vector<std::string>{tken};
        AddObject("o_ender", {{kEventStep, 0, StepAndEnd}});
        RoomDesc& room = AddRoom("r_one");
        room.creationCode = CodeRef(creation);
        Place(room, "o_ender", 10, 10);
    }
};

// Global-initialisation and game-end code run on the global instance whether
// the collector is on or not; they reach its variables through self.
TEST_P(GlobalInstanceWiring, GlobalInitAndGameEndCodeRunWithTheGlobalInstance) {
    // Room creation code only runs to its end in a windowed run.
    EXPECT_EQ(Run({"-noerrors"}, false), 4) << output;

    EXPECT_EQ(g_glob.runs, 1);
    ASSERT_NE(g_glob.global, nullptr);
    EXPECT_EQ(g_glob.self, g_glob.global);
    EXPECT_EQ(g_glob.other, g_glob.global);
    EXPECT_NE(g_glob.selfKind, kObjectKindInstance);
    EXPECT_FALSE(g_glob.builtinRead);
    EXPECT_EQ(g_markSeenAsGlobal, 7.0) << "a store through self lands in the globals";

    EXPECT_EQ(g_tken.runs, 1);
    ASSERT_NE(g_tken.global, nullptr);
    EXPECT_EQ(g_tken.self, g_tken.global);
    EXPECT_EQ(g_tken.other, g_tken.global);
}

// Room creation code: the global instance with the collector on, otherwise a
// temporary instance of its own.
TEST_P(GlobalInstanceWiring, RoomCreationCodeRunsOnTheGlobalInstanceOnlyWithTheCollectorOn) {
    EXPECT_EQ(Run({"-noerrors"}, false), 4) << output;
    ASSERT_EQ(g_creation.runs, 1);
    ASSERT_NE(g_creation.global, nullptr);
    EXPECT_EQ(g_creation.self, g_creation.other);
    if (GetParam()) {
        EXPECT_EQ(g_creation.self, g_creation.global);
    } else {
        EXPECT_NE(g_creation.self, g_creation.global);
        EXPECT_EQ(g_creation.selfKind, kObjectKindInstance);
    }
}

INSTANTIATE_TEST_SUITE_P(Collector, GlobalInstanceWiring, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace wiring_global
