// Whole frames of a small game run headless: objects whose events are rows of
// the compiled function table record the order in which they ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/Events.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace frames_headless {

std::vector<std::string> g_log;
bool g_changeRoomInBeginStep = false;

void Log(const char* what, CInstance* self) {
    g_log.push_back(std::string(what) + " " + std::to_string(self->id - kFirstInstanceId));
}
void OnCreate(CInstance* self, CInstance*) {
    Log("create", self);
    self->alarms[0] = 2;
}
void OnBegin(CInstance* self, CInstance*) {
    Log("begin", self);
    if (g_changeRoomInBeginStep) PendingRoom = 1;
}
void OnStep(CInstance* self, CInstance*) { Log("step", self); }
void OnEnd(CInstance* self, CInstance*) { Log("end", self); }
void OnDraw(CInstance* self, CInstance*) { Log("draw", self); }
void OnAlarm(CInstance* self, CInstance*) { Log("alarm", self); }
void OnGui(CInstance* self, CInstance*) { Log("gui", self); }

const ScriptTableEntry kRows[] = {
    {"create", nullptr, OnCreate}, {"begin", nullptr, OnBegin}, {"step", nullptr, OnStep},
    {"end", nullptr, OnEnd},       {"draw", nullptr, OnDraw},   {"alarm", nullptr, OnAlarm},
    {"gui", nullptr, OnGui},
};
constexpr int32_t kRowCount = 7;

class FramesHeadless : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Thread_MarkMainThread();
        runnertest::UseFakeClock(50);
        Code_SetSource({CodeMode::kCompiled, kRows, kRowCount, kRowCount, nullptr});
        Code_SetRuntimeActive(true);
        Object_InitTable();
        Room_ClearAll();
        g_log.clear();
        g_changeRoomInBeginStep = false;
        RunState = 0;
        PendingRoom = kPendingRoomNone;
        Runner_Common() = RunCommon{};
    }
    void TearDown() override {
        Runner_EndGame();
        Room_ClearAll();
        Object_FreeAll();
        ObjectInstances_Free();
        Events_Uninstall();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Code_SetRuntimeActive(false);
        runnertest::UseSystemClock();
        RunState = 0;
        PendingRoom = kPendingRoomNone;
    }
    // One object with every recorded event; `depths` gives one instance per
    // entry in room 0 (placed in that order); room 1 is empty.
    void MakeGame(int32_t instances) {
        const int32_t object = Object_New();
        ObjectDef* d = Object_Get(object);
        d->AddEvent(0, 0, 0);
        d->AddEvent(3, 1, 1);
        d->AddEvent(3, 0, 2);
        d->AddEvent(3, 2, 3);
        d->AddEvent(8, 0, 4);
        d->AddEvent(2, 0, 5);
        int32_t order[2];
        for (int32_t r = 0; r < 2; ++r) {
            order[r] = Room_New();
            Room* room = Room_Get(order[r]);
            if (r == 0)
                for (int32_t i = 0; i < instances; ++i) Room_TemplateAddInstance(room, 10.0f * i, 10.0f, object);
        }
        Room_SetOrder(order, 2);
        InstanceIdCounter = kFirstInstanceId - 1;
    }
};

TEST_F(FramesHeadless, EventsRunInFrameOrderAndAlarmsCountDown) {
    MakeGame(2);
    Run_Start();
    EXPECT_EQ(g_log, (std::vector<std::string>{"create 0", "create 1"}));
    g_log.clear();
    TimingWait();
    // Instances in creation order inside each pass; the draw runs back to front.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0", "begin 1", "step 0", "step 1", "end 0", "end 1", "draw 1",
                                               "draw 0"}));
    g_log.clear();
    TimingWait();  // the alarm set to 2 fires in the second alarm pass
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0", "begin 1", "alarm 0", "alarm 1", "step 0", "step 1",
                                               "end 0", "end 1", "draw 1", "draw 0"}));
    EXPECT_EQ(CurrentRoom->activeInstances.first->alarms[0], 0);
    g_log.clear();
    TimingWait();  // an alarm at 0 goes to -1 without firing
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("alarm 0")), 0);
    EXPECT_EQ(CurrentRoom->activeInstances.first->alarms[0], -1);
    EXPECT_EQ(Runner_Common().frameCounter, 3);
}

TEST_F(FramesHeadless, ADrawEventGivenWhileTheGameRunsRunsFromTheNextFrame) {
    MakeGame(2);
    Run_Start();
    TimingWait();
    TimingWait();  // past the alarm
    g_log.clear();
    // Given straight to the object's events, with no rebuild of the per-event lists.
    Object_Get(0)->AddEvent(8, 64, 6);
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0", "begin 1", "step 0", "step 1", "end 0", "end 1", "draw 1",
                                               "draw 0", "gui 1", "gui 0"}));
    g_log.clear();
    Object_Get(0)->Events().Erase(8, 64);
    TimingWait();
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), std::string("gui 0")), 0);
    EXPECT_EQ(g_log.size(), 8u);
}

TEST_F(FramesHeadless, ARoomChangeInBeginStepSkipsTheRestOfTheFrameAndItsDraw) {
    MakeGame(2);
    Run_Start();
    g_log.clear();
    g_changeRoomInBeginStep = true;
    TimingWait();
    // Once the change is pending, the second instance of this non-persistent room gets no Begin Step.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0"}));
    EXPECT_FALSE(Runner_LastFrame().drew);
    EXPECT_EQ(Runner_CurrentRoomIndex(), 1);
    EXPECT_EQ(Runner_Common().frameCounter, 0);
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
    g_log.clear();
    TimingWait();
    EXPECT_TRUE(g_log.empty());  // the new room has no instances
    EXPECT_TRUE(Runner_LastFrame().drew);
}

}  // namespace frames_headless
