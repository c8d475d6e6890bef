// Whole frames of a writer-made game run headless: objects written with the
// data-file writer, whose events name rows of the compiled function table by
// code index, placed in writer-made rooms and loaded through the loader. The
// rows record the order in which the events ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptTable.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/TimelineTable.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/Events.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/CommonServices.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/tools/datafile/ResourceTestSupport.h"

namespace frames_datafile {

using dftest::g_console;

std::vector<std::string> g_log;
bool g_leaveFirstRoomInBeginStep = false;

// "what id": the instance's id as the room file placed it.
void Log(const char* what, const CInstance* self) { g_log.push_back(std::string(what) + " " + std::to_string(self->id)); }

void OnCreate(CInstance* self, CInstance*) {
    Log("create", self);
    self->alarms[0] = 1;
}
void OnBegin(CInstance* self, CInstance*) {
    Log("begin", self);
    if (g_leaveFirstRoomInBeginStep && Runner_CurrentRoomIndex() == 0) PendingRoom = 1;
}
void OnStep(CInstance* self, CInstance*) { Log("step", self); }
void OnEnd(CInstance* self, CInstance*) { Log("end", self); }
void OnDraw(CInstance* self, CInstance*) { Log("draw", self); }
void OnAlarm(CInstance* self, CInstance*) { Log("alarm", self); }

// The compiled function table: row n is code index n of the file.
const ScriptTableEntry kRows[] = {
    {"ev_create", nullptr, OnCreate}, {"ev_begin", nullptr, OnBegin}, {"ev_step", nullptr, OnStep},
    {"ev_end", nullptr, OnEnd},       {"ev_draw", nullptr, OnDraw},   {"ev_alarm", nullptr, OnAlarm},
};
constexpr int32_t kRowCount = 6;

class FramesDataFileTest : public dftest::ResourceLoadTest {
protected:
    void SetUp() override {
        dftest::ResourceLoadTest::SetUp();
        MemoryManager::Init();
        Thread_MarkMainThread();
        runnertest::UseFakeClock(50);
        Object_InitTable();
        Room_ClearAll();
        g_log.clear();
        g_leaveFirstRoomInBeginStep = false;
        RunState = 0;
        PendingRoom = kPendingRoomNone;
        Runner_Common() = RunCommon{};
    }
    void TearDown() override {
        Runner_EndGame();
        Room_ClearAll();
        Object_FreeAll();
        ObjectInstances_Free();
        TimeLine_FreeAll();
        Script_FreeAll();
        Events_Uninstall();
        Code_SetRuntimeActive(false);
        runnertest::UseSystemClock();
        RunState = 0;
        PendingRoom = kPendingRoomNone;
        Version2Mode = 0;
        dftest::ResourceLoadTest::TearDown();
    }

    // One object with every recorded event (each naming its row by code
    // name), two rooms in that order: the first with an instance at each
    // listed id, the second with one instance (id 100010).
    static GameDescription Game(const std::vector<int32_t>& firstRoomIds) {
        ObjectDesc actor;
        actor.name = "o_actor";
        actor.events = {{0, 0, "", "ev_create"}, {3, 1, "", "ev_begin"}, {3, 0, "", "ev_step"},
                        {3, 2, "", "ev_end"},    {8, 0, "", "ev_draw"},  {2, 0, "", "ev_alarm"}};
        RoomDesc first;
        first.name = "r_first";
        first.speed = 30;
        int32_t x = 0;
        for (int32_t id : firstRoomIds) {
            RoomInstanceDesc in;
            in.object = "o_actor";
            in.id = id;
            in.x = x;
            x += 10;
            first.instances.push_back(in);
        }
        RoomDesc second;
        second.name = "r_second";
        RoomInstanceDesc other;
        other.object = "o_actor";
        other.id = 100010;
        second.instances = {other};

        ResourceSections s;
        s.objects = {actor};
        s.rooms = {first, second};
        GameDescription d;
        d.header.formatVersion = 17;
        d.header.majorVersion = 1;
        d.header.gameName = "Frames";
        d.header.roomOrder = {"r_first", "r_second"};
        d.header.lastInstanceId = 100010;
        for (const ScriptTableEntry& row : kRows) d.codeNames.emplace_back(row.name);
        AddResourceSections(d, s);
        return d;
    }

    // Loads the game on the function table above, the way start-up does.
    static bool LoadGame(const GameDescription& d) {
        for (int32_t i = 0; i < kRowCount; ++i) dftest::g_rows[i] = kRows[i];
        Code_SetSource({CodeMode::kCompiled, dftest::g_rows, kRowCount, kRowCount, nullptr});
        Resources_RegisterChunks();
        if (!Load(Write(d), kRowCount)) return false;
        Code_SetRuntimeActive(true);
        return true;
    }

    static void Start() {
        Run_Start();
        g_log.clear();
    }

    static std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (CInstance* i = CurrentRoom ? CurrentRoom->activeInstances.first : nullptr; i; i = i->next)
            ids.push_back(i->id);
        return ids;
    }
};

TEST_F(FramesDataFileTest, EventsOfALoadedGameRunInFrameOrder) {
    ASSERT_TRUE(LoadGame(Game({100001, 100002}))) << g_console;
    const ObjectDef* actor = Object_Get(0);
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(Room_Get(1), nullptr);

    Run_Start();
    ASSERT_EQ(Runner_CurrentRoomIndex(), 0);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{100001, 100002}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"create 100001", "create 100002"}));
    g_log.clear();

    // The alarm set to 1 in Create fires in the first frame's alarm pass,
    // after Begin Step and before Step; the draw runs back to front.
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 100001", "begin 100002", "alarm 100001", "alarm 100002",
                                               "step 100001", "step 100002", "end 100001", "end 100002",
                                               "draw 100002", "draw 100001"}));
    EXPECT_TRUE(Runner_LastFrame().drew);
    ASSERT_NE(CurrentRoom, nullptr);
    EXPECT_EQ(CurrentRoom->activeInstances.first->alarms[0], 0);

    // Spent alarms fire no more.
    for (int frame = 2; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        g_log.clear();
        TimingWait();
        EXPECT_EQ(g_log, (std::vector<std::string>{"begin 100001", "begin 100002", "step 100001", "step 100002",
                                                   "end 100001", "end 100002", "draw 100002", "draw 100001"}));
        EXPECT_TRUE(Runner_LastFrame().drew);
    }
    EXPECT_EQ(CurrentRoom->activeInstances.first->alarms[0], -1);
    EXPECT_EQ(Runner_Common().frameCounter, 3);
    EXPECT_EQ(Runner_CurrentRoomIndex(), 0);
}

TEST_F(FramesDataFileTest, ARoomChangeInBeginStepSkipsThatFramesDraw) {
    ASSERT_TRUE(LoadGame(Game({100001, 100002}))) << g_console;
    Start();
    ASSERT_EQ(Runner_CurrentRoomIndex(), 0);

    g_leaveFirstRoomInBeginStep = true;
    TimingWait();
    // Once the change is pending the rest of the frame is skipped: no other
    // Begin Step, no alarms, Step, End Step or Draw; the second room's own
    // instance is created.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 100001", "create 100010"}));
    EXPECT_FALSE(Runner_LastFrame().drew);
    EXPECT_EQ(Runner_CurrentRoomIndex(), 1);
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
    EXPECT_EQ(Ids(), (std::vector<int32_t>{100010}));
    EXPECT_EQ(Runner_Common().frameCounter, 0);

    // The next frame runs whole in the new room, its alarm included.
    g_log.clear();
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 100010", "alarm 100010", "step 100010", "end 100010",
                                               "draw 100010"}));
    EXPECT_TRUE(Runner_LastFrame().drew);
    EXPECT_EQ(Runner_Common().frameCounter, 1);
}

}  // namespace frames_datafile
