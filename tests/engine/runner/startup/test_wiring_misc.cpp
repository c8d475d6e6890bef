// The misc names through the real start-up, headless: a game's step calls
// them by its reference table. event_user performs a user event of the
// running object and event_inherited inside it its parent's, variables by
// name land on the running instance and on the global instance, the game
// speed turns between its units, a long message reaches the output in full,
// extension_get_string reads the options file beside the game; the edge
// cases (alarm 12, a negative speed, the global count, the overlay bit, the
// debug_event reports); and a short call ends the game with the kind error of
// its undefined argument.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/GameSpeed.h"

namespace wiring_misc {

enum Ref {
    kEventUser,
    kEventInherited,
    kVariableInstanceSet,
    kVariableInstanceGet,
    kVariableInstanceExists,
    kVariableInstanceNamesCount,
    kVariableGlobalSet,
    kVariableGlobalGet,
    kVariableGlobalExists,
    kGameSetSpeed,
    kGameGetSpeed,
    kShowDebugMessage,
    kExtensionGetString,
    kAlarmSet,
    kAlarmGet,
    kDebugEvent,
    kShowDebugOverlay,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"event_user", -7},
    {"event_inherited", -7},
    {"variable_instance_set", -7},
    {"variable_instance_get", -7},
    {"variable_instance_exists", -7},
    {"variable_instance_names_count", -7},
    {"variable_global_set", -7},
    {"variable_global_get", -7},
    {"variable_global_exists", -7},
    {"game_set_speed", -7},
    {"game_get_speed", -7},
    {"show_debug_message", -7},
    {"extension_get_string", -7},
    {"alarm_set", -7},
    {"alarm_get", -7},
    {"debug_event", -7},
    {"show_debug_overlay", -7},
};

// A user event as it ran: the defining object, type, subtype and self.
struct UserRun {
    int32_t object;
    int32_t type;
    int32_t subtype;
    CInstance* self;
};

struct Seen {
    int32_t steps = 0;
    CInstance* self = nullptr;
    std::vector<UserRun> userRuns;
    double hpExistedBefore = -1, hpExists = -1, hp = -1, nameCount = -1;
    double treasureExistedBefore = -1, treasureExists = -1, treasure = -1;
    double score = -1;  // a built-in global
    double period = -1, fps = -1;
    double alarm = -1;
    std::string option, missingOption;
    bool wentOnAfterReport = false;
};
Seen g_seen;

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}
std::string Text(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    std::string text = r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return text;
}
double Bool(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    const double d = r.Kind() == kKindBool ? r.real : -99.0;
    r.Free();
    return d;
}
void Do(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    rungame::CallBound(g_refs[ref], self, args).Free();
}

std::string LongMessage() {
    std::string text;
    for (int i = 0; i < 2500; ++i) text += static_cast<char>('A' + i % 26);
    return text;
}

void RecordUser(CInstance* self) {
    g_seen.userRuns.push_back({EventContext.objectIndex, EventContext.type, EventContext.subtype, self});
}
void BaseUser(CInstance* self, CInstance*) { RecordUser(self); }
void ChildUser(CInstance* self, CInstance*) {
    RecordUser(self);
    Do(kEventInherited, self);
}

void MiscStep(CInstance* self, CInstance*) {
    ++g_seen.steps;
    g_seen.self = self;
    Do(kEventUser, self, {5});

    const double id = self->id;
    g_seen.hpExistedBefore = Bool(kVariableInstanceExists, self, {id, "hp"});
    Do(kVariableInstanceSet, self, {id, "hp", 42});
    g_seen.hpExists = Bool(kVariableInstanceExists, self, {id, "hp"});
    g_seen.hp = Call(kVariableInstanceGet, self, {id, "hp"});
    g_seen.nameCount = Call(kVariableInstanceNamesCount, self, {id});

    g_seen.treasureExistedBefore = Bool(kVariableGlobalExists, self, {"treasure"});
    Do(kVariableGlobalSet, self, {"treasure", 1234});
    g_seen.treasureExists = Bool(kVariableGlobalExists, self, {"treasure"});
    g_seen.treasure = Call(kVariableGlobalGet, self, {"treasure"});
    Do(kVariableGlobalSet, self, {"score", 77});
    g_seen.score = Call(kVariableGlobalGet, self, {"score"});

    Do(kGameSetSpeed, self, {60, 0});
    g_seen.period = Call(kGameGetSpeed, self, {1});
    Do(kGameSetSpeed, self, {20000, 1});
    g_seen.fps = Call(kGameGetSpeed, self, {0});

    Do(kAlarmSet, self, {3, 25});
    g_seen.alarm = Call(kAlarmGet, self, {3});

    Do(kShowDebugMessage, self, {LongMessage()});
    Do(kShowDebugMessage, self, {1.5});

    g_seen.option = Text(kExtensionGetString, self, {"MyExtension", "ApiKey"});
    g_seen.missingOption = Text(kExtensionGetString, self, {"MyExtension", "NoSuchKey"});
    Do(kExtensionGetString, self, {"NoSuchExtension", "ApiKey"});
    g_seen.wentOnAfterReport = true;
    rungame::EndGame(0);
}

// The edge cases of the alarms, the game speed and the globals, each a call and the number it gave.
struct EdgeSeen {
    int32_t steps = 0;
    double alarm12 = -9, alarm0AfterSet12 = -9;
    double speedAfterNegative = -9;
    double globalsNone = -9, globalsBefore = -9, globalsAfter = -9;
    bool overlayOn = false, overlayOff = true;
};
EdgeSeen g_edges;

void EdgeStep(CInstance* self, CInstance*) {
    ++g_edges.steps;
    Do(kAlarmSet, self, {0, 9});
    Do(kAlarmSet, self, {12, 5});
    g_edges.alarm12 = Call(kAlarmGet, self, {12});
    g_edges.alarm0AfterSet12 = Call(kAlarmGet, self, {0});

    Do(kGameSetSpeed, self, {30, 0});
    Do(kGameSetSpeed, self, {-1, 0});
    g_edges.speedAfterNegative = Call(kGameGetSpeed, self, {0});

    g_edges.globalsNone = Call(kVariableInstanceNamesCount, self, {-5});
    Do(kVariableGlobalSet, self, {"first_global", 1});
    g_edges.globalsBefore = Call(kVariableInstanceNamesCount, self, {-5});
    Do(kVariableGlobalSet, self, {"second_global", 1});
    g_edges.globalsAfter = Call(kVariableInstanceNamesCount, self, {-5});

    Do(kShowDebugOverlay, self, {1});
    g_edges.overlayOn = (DebugFlags & 2u) != 0;
    Do(kShowDebugOverlay, self, {0});
    g_edges.overlayOff = (DebugFlags & 2u) != 0;

    Do(kDebugEvent, self, {"DumpMe"});
    Do(kDebugEvent, self, {"ResourceCounts"});
    rungame::EndGame(0);
}

// Compiled code passes what it has: alarm_set with one of its two arguments.
void ShortAlarmSet(CInstance* self, CInstance*) {
    Do(kAlarmSet, self, {3});
    rungame::EndGame(0);
}

class MiscWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        g_edges = EdgeSeen{};
        savedFlags_ = DebugFlags;
        rungame::BindBuiltinRefs(g_refs);
        rungame::g_linkVariableCount = 8;
        savedSpeed_ = GameSpeed_Get();
    }
    void TearDown() override {
        GameSpeed_Get() = savedSpeed_;
        DebugFlags = savedFlags_;
        RunnerGameTest::TearDown();
    }
    void BuildGame(EventFunction step) {
        AddObject("o_base", {{kEventOther, 15, BaseUser}});
        ObjectDesc& child = AddObject("o_misc", {{kEventStep, 0, step}, {kEventOther, 15, ChildUser}});
        child.parent = ResourceRef("o_base");
        Place(AddRoom("r_misc"), "o_misc", 0, 0);
        desc.header.lastInstanceId += 1;
    }

private:
    GameSpeed savedSpeed_;
    uint32_t savedFlags_ = 0;
};

TEST_F(MiscWiring, AGameCallsTheMiscNamesThroughItsReferenceTable) {
    BuildGame(MiscStep);
    WriteGameFile("options.ini", "[MyExtension]\nApiKey=abc123\n");
    EXPECT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1) << output;
    for (const BuiltinRefEntry& ref : g_refs) EXPECT_GE(ref.index, 0) << ref.name;

    // User event 5 is other-event 15: the object's own, then its parent's through event_inherited.
    ASSERT_EQ(g_seen.userRuns.size(), 2u);
    const int32_t base = IndexOf(resources.objects, "o_base"), misc = IndexOf(resources.objects, "o_misc");
    EXPECT_EQ(g_seen.userRuns[0].object, misc);
    EXPECT_EQ(g_seen.userRuns[1].object, base);
    for (const UserRun& run : g_seen.userRuns) {
        EXPECT_EQ(run.type, 7);
        EXPECT_EQ(run.subtype, 15);
        EXPECT_EQ(run.self, g_seen.self);
    }

    EXPECT_EQ(g_seen.hpExistedBefore, 0);
    EXPECT_EQ(g_seen.hpExists, 1);
    EXPECT_EQ(g_seen.hp, 42);
    EXPECT_GE(g_seen.nameCount, 1);
    EXPECT_EQ(g_seen.treasureExistedBefore, 0);
    EXPECT_EQ(g_seen.treasureExists, 1);
    EXPECT_EQ(g_seen.treasure, 1234);
    EXPECT_EQ(g_seen.score, 77) << "the built-in global, through its setter and getter";

    EXPECT_NEAR(g_seen.period, 1000000.0 / 60, 1e-6);
    EXPECT_DOUBLE_EQ(g_seen.fps, 50);
    EXPECT_EQ(g_seen.alarm, 25);

    // The message reached the output whole (in three pieces, the last with the line end).
    EXPECT_NE(output.find(LongMessage() + "\n"), std::string::npos);
    EXPECT_NE(output.find("1.50\n"), std::string::npos) << output;

    EXPECT_EQ(g_seen.option, "abc123");
    EXPECT_EQ(g_seen.missingOption, "<none>");
    EXPECT_TRUE(g_seen.wentOnAfterReport);
    EXPECT_NE(output.find("extension_get_string() - Extension not found, extension name not listed with options"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("FATAL"), std::string::npos) << output;
}

TEST_F(MiscWiring, TheEdgeCasesOfTheMiscNames) {
    BuildGame(EdgeStep);
    EXPECT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_edges.steps, 1) << output;
    EXPECT_EQ(g_edges.alarm12, -1);
    EXPECT_EQ(g_edges.alarm0AfterSet12, 9);
    EXPECT_EQ(g_edges.speedAfterNegative, 30);
    EXPECT_NE(output.find("game_set_speed() - game time can't run backwards"), std::string::npos) << output;
    // The global instance's slot map comes with its first global.
    EXPECT_EQ(g_edges.globalsNone, -1);
    EXPECT_GE(g_edges.globalsBefore, 1);
    EXPECT_EQ(g_edges.globalsAfter, g_edges.globalsBefore + 1);
    EXPECT_TRUE(g_edges.overlayOn);
    EXPECT_FALSE(g_edges.overlayOff);
    // Both reports go to the debug console (the -debugoutput file).
    EXPECT_NE(debugLog.find("Total memory used = "), std::string::npos) << debugLog;
    EXPECT_NE(debugLog.find("Resource Counts\nDS Lists: "), std::string::npos) << debugLog;
    EXPECT_NE(debugLog.find("\nInstances: 1\nSprites: 0\n"), std::string::npos) << debugLog;
    EXPECT_NE(debugLog.find("\nRooms: 1\n"), std::string::npos) << debugLog;
}

TEST_F(MiscWiring, AShortCallReadsUndefinedForTheMissingArgumentAndRaisesTheKindError) {
    BuildGame(ShortAlarmSet);
    EXPECT_EQ(RunInChild(), 1) << output;
    EXPECT_NE(output.find("alarm_set argument 2 incorrect type (undefined)"), std::string::npos) << output;
}

}  // namespace wiring_misc
