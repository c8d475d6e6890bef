// The least run loop: the pacer's sleep, the game start with its first rooms,
// the pending room codes after a frame, the headless exit and game_end.
#include "engine/runner/RunLoop.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/RunnerServices.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/GameSpeed.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/variable/VariableServices.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace run_loop {

std::vector<std::string> g_log;
int32_t g_askFor = -1;  // the room the next creation code asks for
EventContextRecord g_contextSeen{};

void RoomCode(CInstance*, CInstance*) {
    g_log.push_back("room " + std::to_string(Runner_CurrentRoomIndex()) + " frame " +
                    std::to_string(Runner_Common().frameCounter));
    g_contextSeen = EventContext;
    if (g_askFor != -1) {
        PendingRoom = g_askFor;
        g_askFor = -1;
    }
}

const ScriptTableEntry kRows[] = {{"room_code", nullptr, RoomCode}};

std::vector<int> g_headlessExits;
void RecordHeadlessExit(int code) { g_headlessExits.push_back(code); }

class FrameGraphics : public IRunnerGraphics {
public:
    void DisplayChangeStep() override { order += 'c'; }
    void StartFrame() override {
        ++starts;
        order += 's';
    }
    void EndFrame(bool present) override {
        presents.push_back(present);
        order += 'e';
    }
    int starts = 0;
    std::vector<bool> presents;
    std::string order;  // c: display-change step, s: frame start, e: frame end
};

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Thread_MarkMainThread();
        runnertest::UseFakeClock(50);
        Code_SetSource({CodeMode::kCompiled, kRows, 1, 1, nullptr});
        Code_SetRuntimeActive(true);
        previousGraphics_ = RunnerHost_SetGraphics(&graphics_);
        previousExit_ = Runner_SetHeadlessExitHook(RecordHeadlessExit);
        Reset();
    }
    // A fresh run: no rooms, no game, nothing logged.
    void Reset() {
        Runner_EndGame();
        Room_ClearAll();
        graphics_ = FrameGraphics{};
        g_log.clear();
        g_headlessExits.clear();
        g_askFor = -1;
        g_Headless = false;
        g_ExitCode = 0;
        Version2Mode = 0;  // a data file an earlier test loaded may have left the layers' speed rule on
        RunState = 0;
        PendingRoom = kPendingRoomNone;
        Game_ResetEnd();
        Runner_Common() = RunCommon{};
    }
    void TearDown() override {
        Runner_EndGame();
        Room_ClearAll();
        Code_FreeTable();  // the rooms' creation codes: no later test should find them live
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Code_SetRuntimeActive(false);
        RunnerHost_SetGraphics(previousGraphics_);
        Runner_SetHeadlessExitHook(previousExit_);
        runnertest::UseSystemClock();
        g_Headless = false;
        g_ExitCode = 0;
        RunState = 0;
        PendingRoom = kPendingRoomNone;
    }

    // Rooms with the given speeds, in order; each runs the room code when `withCode`.
    static void MakeRooms(const std::vector<int>& speeds, bool withCode = true) {
        std::vector<int32_t> order;
        for (int speed : speeds) {
            const int32_t index = Room_New();
            Room* room = Room_Get(index);
            room->speed = speed;
            if (withCode) Room_SetCreationCode(room, 0);
            order.push_back(index);
        }
        Room_SetOrder(order.data(), static_cast<uint32_t>(order.size()));
    }

    FrameGraphics graphics_;
    IRunnerGraphics* previousGraphics_ = nullptr;
    HeadlessExitHook previousExit_ = nullptr;
    runnertest::ConsoleCapture console_;
};

TEST(PacerSleep, SleepsOutTheRestOfTheFrameWithinOneSecond) {
    struct Case {
        int32_t rate;
        int64_t elapsed;
        uint64_t sleep;
    };
    const Case cases[] = {
        {60, 0, 16666}, {60, 6666, 10000}, {60, 20000, 0},  // a late frame does not sleep
        {30, 33333, 0}, {1, 0, 1000000},   {1, -5000000, 1000000},  // never more than a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.elapsed);
        EXPECT_EQ(Pacer_SleepTime(c.rate, c.elapsed), c.sleep);
    }
}

TEST(PacerVBlank, PresentsWaitForBlanksWhenTheRefreshIsAMultipleOfTheRate) {
    struct Case {
        float refresh;
        int32_t rate;
        bool hasTarget;
        bool vsync;
        uint64_t sleepAfter;
        int32_t interval;
    };
    const Case cases[] = {
        {60.0f, 30, true, true, 0, 2},     // two blanks a frame, no sleep
        {60.0f, 50, true, true, 500, 1},   // ratio 1.2: the pacer sleeps
        {60.0f, 60, true, false, 0, 1},    // one blank even with vsync off
        {144.0f, 30, true, true, 500, 1},  // 4.8 rounds to 5: too many blanks
        {120.0f, 30, true, true, 0, 4},
        {60.0f, 60, false, false, 500, 0},  // no target: only the vsync setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refresh << " " << c.rate);
        uint64_t sleep = 500;
        int32_t interval = -1;
        Pacer_VBlankAdjust(c.refresh, c.rate, c.hasTarget, c.vsync, sleep, interval);
        EXPECT_EQ(sleep, c.sleepAfter);
        EXPECT_EQ(interval, c.interval);
    }
}

TEST(PacerSchedule, AFrameCountsFromWhenItWasDueUnlessItStartedEarlyOrAFrameLate) {
    struct Case {
        int64_t due;
        uint64_t now;
        uint64_t frameTime;
        uint64_t start;
    };
    const Case cases[] = {
        {16666, 16666, 16666, 16666},  // on time
        {16666, 19666, 16666, 16666},  // woke 3 ms late: the next wait is 3 ms shorter
        {16666, 33331, 16666, 16666},  // just under a frame late
        {16666, 33332, 16666, 33332},  // a frame late: the schedule starts again
        {16666, 90000, 16666, 90000},
        {16666, 16000, 16666, 16000},  // woke before it was due (the clock went back)
        {-5, 100, 16666, 100},
        {50, 100, 0, 100},             // no frame time, no schedule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.due << " " << c.now << " " << c.frameTime);
        EXPECT_EQ(Pacer_FrameStart(c.due, c.now, c.frameTime), c.start);
    }
}

// A clock whose waits on its counter all end a set time late; nothing else
// moves it but the timer wait.
uint64_t g_napLate = 0;
void LateWait(uint64_t counter) {
    if (counter > runnertest::g_now) runnertest::g_now = counter;
    runnertest::g_now += g_napLate;
}
const TimingClockSource kLateClock{runnertest::ClockFrequency, runnertest::ClockCounter, runnertest::ClockTick,
                                   LateWait};

TEST_F(RunLoopTest, WakingLateDoesNotSlowThePaceAndAStallRestartsIt) {
    runnertest::g_step = 0;
    Timing_SetClockSource(&kLateClock);
    Timing_Init();
    const PacerState saved = Runner_Pacer();
    MakeRooms({60}, false);
    Run_Start();
    const uint64_t begin = Timing_Time();

    // Every wait ends 2.8 ms late (3 ms past the start of the final spin).
    g_napLate = 3000;
    for (int frame = 0; frame < 60; ++frame) TimingWait();
    EXPECT_EQ(Timing_Time() - begin, 60u * 16666u + 2800u);  // 60 frames of 16666 us, not of 19466
    EXPECT_EQ(Runner_Pacer().sleepTime, 16666u - 2800u);
    EXPECT_EQ(Runner_Pacer().lastFrameStart, begin + 60u * 16666u);

    // A wait that ends more than a frame late: the next frame counts from its start.
    g_napLate = 20000;
    TimingWait();
    EXPECT_EQ(Runner_Pacer().lastFrameStart, Timing_Time());
    g_napLate = 3000;
    TimingWait();
    EXPECT_EQ(Runner_Pacer().sleepTime, 16666u);

    // A frame that took 20 ms has no wait; the next one counts from when the
    // slow one was due, so it gets the 3.3 ms back.
    uint64_t start = Runner_Pacer().lastFrameStart;
    runnertest::g_now += 20000;
    TimingWait();
    EXPECT_EQ(Runner_Pacer().sleepTime, 0u);
    EXPECT_EQ(Runner_Pacer().lastFrameStart, start + 16666u);

    // Frames the pacer does not sleep for count from when they start: frames
    // paced by the present's wait for blanks, and frames run back to back.
    PacerState& pacer = Runner_PacerSettings();
    pacer.timingByVBlank = true;
    pacer.refreshRate = 60.0f;
    for (bool blanks : {true, false}) {
        SCOPED_TRACE(blanks ? "blanks" : "back to back");
        pacer.timingByVBlank = blanks;
        pacer.pacingEnabled = blanks;
        start = Runner_Pacer().lastFrameStart;
        runnertest::g_now += 20000;
        TimingWait();
        EXPECT_EQ(Runner_Pacer().sleepTime, 0u);
        EXPECT_EQ(Runner_Pacer().lastFrameStart, Timing_Time());
        EXPECT_NE(Runner_Pacer().lastFrameStart, start + 16666u);
    }
    pacer = saved;
    g_napLate = 0;
}

TEST_F(RunLoopTest, RunStartStartsTheFirstRoomAndFollowsItsRequestAtOnce) {
    MakeRooms({30, 30, 30});
    g_askFor = 1;  // the first room's code asks for the second one
    Run_Start();
    EXPECT_EQ(RunState, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"room 0 frame 0", "room 1 frame 0"}));
    EXPECT_EQ(Runner_CurrentRoomIndex(), 1);
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
    EXPECT_EQ(g_contextSeen.objectIndex, -1);
    EXPECT_EQ(g_contextSeen.type, kEventContextRoomCreation);
    EXPECT_EQ(g_contextSeen.subtype, -1);
    EXPECT_EQ(EventContext.type, 0);  // put back after the creation code
    EXPECT_NE(console_.debug.text.find("Entering main loop.\n"), std::string::npos);
}

TEST_F(RunLoopTest, APendingRoomIsEnteredAfterTheFrame) {
    MakeRooms({30, 30});
    Run_Start();
    g_log.clear();
    PendingRoom = 1;
    TimingWait();
    // The pending change stops the frame before its end: the frame is not counted.
    EXPECT_EQ(g_log, (std::vector<std::string>{"room 1 frame 0"}));
    EXPECT_EQ(Runner_LastFrame().phasesRun, 1);
    EXPECT_FALSE(Runner_LastFrame().drew);
    EXPECT_EQ(graphics_.starts, 1);
    EXPECT_EQ(graphics_.presents, (std::vector<bool>{false}));  // a frame that changes room is not presented
    TimingWait();
    EXPECT_EQ(graphics_.presents, (std::vector<bool>{false, true}));
    EXPECT_EQ(Runner_Common().frameCounter, 1);
    EXPECT_TRUE(Runner_LastFrame().drew);
    EXPECT_EQ(RunState, 1);
}

TEST_F(RunLoopTest, EachFrameTakesThePendingDisplayChangeStepBeforeItStarts) {
    MakeRooms({30});
    Run_Start();
    TimingWait();
    TimingWait();
    EXPECT_EQ(graphics_.order, "csecse");
    // A paused debugger runs no frame and no display change.
    Runner_Common().debuggerPaused = true;
    TimingWait();
    Runner_Common().debuggerPaused = false;
    EXPECT_EQ(graphics_.order, "csecse");
}

TEST_F(RunLoopTest, EndAndCloseCodesStopTheLoopAndRestartStartsTheGameAgain) {
    for (int32_t code : {kPendingRoomEndGame, kPendingRoomCloseRunner}) {
        SCOPED_TRACE(code);
        Reset();
        MakeRooms({30});
        Run_Start();
        PendingRoom = code;
        TimingWait();
        EXPECT_EQ(RunState, 0);
    }
    Reset();
    MakeRooms({30, 30});
    g_askFor = 1;
    Run_Start();
    TimingWait();
    Runner_Common().frameCounter = 5;
    g_log.clear();
    PendingRoom = kPendingRoomRestartGame;
    TimingWait();
    EXPECT_EQ(RunState, 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"room 0 frame 0"}));  // the frame counter starts again
    EXPECT_EQ(Runner_CurrentRoomIndex(), 0);
}

TEST_F(RunLoopTest, ARoomSpeedOfZeroBecomesOne) {
    MakeRooms({0}, false);
    Run_Start();
    TimingWait();
    EXPECT_EQ(Runner_CurrentRoom()->speed, 1);
    EXPECT_EQ(Runner_Pacer().targetRate, 1);
}

TEST_F(RunLoopTest, WithoutRoomsTheLoopRunsAtSixtyFramesPerSecond) {
    Run_Start();
    EXPECT_EQ(Runner_CurrentRoom(), nullptr);
    EXPECT_EQ(TimingWait(), 60);
    EXPECT_EQ(Runner_Pacer().targetRate, 60);
    EXPECT_EQ(RunState, 1);
}

TEST_F(RunLoopTest, AGameSpeedBeyondTheIntegerRangeRunsAtTheLargestRate) {
    const uint8_t savedVersion2 = Version2Mode;
    Version2Mode = 1;
    Run_Start();
    struct Case {
        double fps;
        int32_t rate;
    };
    for (const Case& c : {Case{1e12, INT32_MAX}, Case{2147483647.5, INT32_MAX}, Case{75.9, 75}}) {
        GameSpeed_Get().SetFPS(c.fps);
        EXPECT_EQ(TimingWait(), c.rate) << c.fps;
        EXPECT_EQ(Runner_Pacer().targetRate, c.rate) << c.fps;
    }
    GameSpeed_Get().SetFPS(0);
    Version2Mode = savedVersion2;
}

TEST_F(RunLoopTest, HeadlessEndsAfterTheCreationCodeOfTheFirstRoomThatHasOne) {
    g_Headless = true;
    std::vector<int32_t> order;
    for (bool code : {false, true, true}) {
        const int32_t index = Room_New();
        if (code) Room_SetCreationCode(Room_Get(index), 0);
        order.push_back(index);
    }
    Room_SetOrder(order.data(), 3);
    g_ExitCode = 4;
    Run_Start();
    EXPECT_TRUE(g_headlessExits.empty());  // the first room has no creation code: it keeps running
    PendingRoom = 1;
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"room 1 frame 0"}));
    EXPECT_EQ(g_headlessExits, (std::vector<int>{4}));
}

TEST_F(RunLoopTest, GameEndSetsTheExitCodeAndEndsTheGame) {
    ScriptValue three;
    three.InitUnset();
    three.SetReal(3.7);
    ScriptValue* args[1] = {&three};
    Game_EndWithExitCode(1, args);
    EXPECT_EQ(g_ExitCode, 3);
    EXPECT_EQ(PendingRoom, kPendingRoomEndGame);
    EXPECT_FALSE(Game_Ending());
    PendingRoom = kPendingRoomNone;
    Game_EndWithExitCode(0, nullptr);  // no argument keeps the code
    EXPECT_EQ(g_ExitCode, 3);
    EXPECT_EQ(PendingRoom, kPendingRoomEndGame);
}

TEST_F(RunLoopTest, TheErrorReportAndTheVariablesSeeTheRunnersRooms) {
    Runner_InstallServices(true);
    MakeRooms({30, 30});
    Run_Start();
    EXPECT_STREQ(ErrorReport_Services().RoomName(), Room_GetName(0));
    VariableRoomServices& rooms = VariableServices_Rooms();
    EXPECT_EQ(rooms.FirstRoom(), 0);
    EXPECT_EQ(rooms.LastRoom(), 1);
    rooms.GotoRoom(1);
    EXPECT_EQ(PendingRoom, 1);
    rooms.GotoRoom(7);
    EXPECT_EQ(PendingRoom, kPendingRoomCloseRunner);
    EXPECT_NE(console_.output.text.find("Unexisting room number: 7\n"), std::string::npos);
    PendingRoom = kPendingRoomNone;
    TimingWait();
    EXPECT_EQ(VariableServices_Runner().DeltaTime(), static_cast<int64_t>(Runner_Pacer().deltaTime));
    EXPECT_GT(Runner_Pacer().deltaTime, 0u);
    Runner_InstallServices(false);
    EXPECT_STREQ(ErrorReport_Services().RoomName(), "<undefined>");
}

}  // namespace run_loop
