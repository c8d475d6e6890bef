// What the frame loop hands to the subsystems around it at room and game
// transitions: the queued saved-game loads, the gamepads announced again on a
// restart with the remote debugger's re-check, and the debugger's room-switch
// line.
#include "engine/runner/Transitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/room/RoomEvents.h"
#include "engine/runner/StepPasses.h"
#include "engine/runstate/RunnerHost.h"
#include "tests/engine/runner/FrameGameSupport.h"

namespace transition_hooks {

using frametest::g_log;

int32_t g_request = kPendingRoomNone;  // what the next Begin Step asks for
// Makes the request from inside the frame, as game code would, and uses it up: the next frame's
// Begin Step asks for nothing unless a test sets g_request again.
void OnBeginStep(CInstance*, CInstance*) {
    g_log.push_back("begin step");
    if (g_request != kPendingRoomNone) PendingRoom = g_request;
    g_request = kPendingRoomNone;
}
void OnGameStart(CInstance*, CInstance*) { g_log.push_back("game start"); }
void OnGameEnd(CInstance*, CInstance*) { g_log.push_back("game end"); }
void OnRoomStart(CInstance*, CInstance*) { g_log.push_back("room start " + std::to_string(CurrentRoomIndex)); }

// The values are indices into kRows, so both lists must keep the same order.
enum Row { kBeginStep, kGameStartRow, kGameEndRow, kRoomStartRow };
const ScriptTableEntry kRows[] = {
    {"begin_step", nullptr, OnBeginStep},
    {"game_start", nullptr, OnGameStart},
    {"game_end", nullptr, OnGameEnd},
    {"room_start", nullptr, OnRoomStart},
};

// Keeps the present flag of each closed frame; the number of entries is the number of frames ended
// so far.
class CountingGraphics : public IRunnerGraphics {
public:
    void EndFrame(bool present) override { presents.push_back(present); }
    std::vector<bool> presents;
};
// The hooks are plain functions with no context argument, so they reach the fixture's graphics
// through this pointer.
CountingGraphics* g_graphics = nullptr;

// What each hook saw when it was called.
void QueuedLoad() {
    // Reads the state at the moment of the call, which lets a test prove the order: one ended
    // frame means the load came after the frame was closed, not during it.
    g_log.push_back("load pending " + std::to_string(PendingRoom) + " frames ended " +
                    std::to_string(g_graphics->presents.size()));
}
void BufferedLoad() { g_log.push_back("buffered load"); }
void AnnounceGamepads() { g_log.push_back("announce gamepads"); }
void DebuggerRecheck() { g_log.push_back("debugger recheck"); }
void DebuggerOutput(const char* text) { g_log.push_back(std::string("debugger: ") + text); }

class TransitionHooksTest : public frametest::GameFixture {
protected:
    const ScriptTableEntry* Rows() const override { return kRows; }
    int32_t RowCount() const override { return static_cast<int32_t>(std::size(kRows)); }
    // Starts each test with no transition hooks and no request. The graphics object that was
    // installed before is kept for TearDown.
    void SetUp() override {
        GameFixture::SetUp();
        g_graphics = &graphics_;
        previousGraphics_ = RunnerHost_SetGraphics(&graphics_);
        Runner_SetTransitionHooks(TransitionHooks{});
        g_request = kPendingRoomNone;
    }
    // The buffered-load hook has its own setter and is removed separately from the others. The
    // graphics go back last, after the base fixture has finished, and g_graphics is cleared
    // because the object it points to dies with the fixture.
    void TearDown() override {
        Runner_SetTransitionHooks(TransitionHooks{});
        Runner_SetBufferedLoadHook(nullptr);
        Version2Mode = 0;
        GameFixture::TearDown();
        RunnerHost_SetGraphics(previousGraphics_);
        g_graphics = nullptr;
    }
    // Two rooms; the first holds one instance of an object with the events of the rows.
    void StartTwoRooms() {
        // Each triple is event, sub-event and the row of kRows that handles it.
        const int32_t object = MakeObject({{kEventStep, kStepBegin, kBeginStep},
                                           {kEventOther, kOtherGameStart, kGameStartRow},
                                           {kEventOther, kOtherGameEnd, kGameEndRow},
                                           {kEventOther, kOtherRoomStart, kRoomStartRow}});
        // The second room stays empty, so no handler logs anything once the game is there. The
        // tests compare g_log straight after this function without clearing it, so they depend on
        // Start leaving no entries behind.
        MakeRooms(object, {{10.0f, 10.0f}}, 2);
        Start();
    }
    CountingGraphics graphics_;
    IRunnerGraphics* previousGraphics_ = nullptr;
};

TEST_F(TransitionHooksTest, AQueuedLoadRunsOnceAfterTheFrameThatAskedForIt) {
    StartTwoRooms();
    // The setter returns the hook it replaces, null the first time. It fills the loadQueuedGame
    // slot of the transition hooks, as the next check shows.
    EXPECT_EQ(Runner_SetQueuedLoadHook(QueuedLoad), nullptr);
    EXPECT_EQ(Runner_TransitionHooks().loadQueuedGame, &QueuedLoad);
    g_request = kPendingRoomLoadGame;
    TimingWait();
    // The frame stopped after Begin Step and was closed (a negative code still
    // presents it); then the load ran with the code already cleared.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step", "load pending -1 frames ended 1"}));
    // Only the first phase ran: the request made in Begin Step cut the rest of the frame short.
    EXPECT_EQ(Runner_LastFrame().phasesRun, 1);
    EXPECT_EQ(graphics_.presents, (std::vector<bool>{true}));
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
    // A second frame without a new request must not load again.
    g_log.clear();
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step"}));
    // Without a hook the code is only cleared.
    EXPECT_EQ(Runner_SetQueuedLoadHook(nullptr), &QueuedLoad);
    g_log.clear();
    g_request = kPendingRoomLoadGame;
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step"}));
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
}

// The hook is asked before Begin Step, and in each frame, with no request needed. That differs
// from the queued load, which waits for a pending code.
TEST_F(TransitionHooksTest, ABufferedLoadIsLookedForEarlyInEveryFrame) {
    StartTwoRooms();
    EXPECT_EQ(Runner_SetBufferedLoadHook(BufferedLoad), nullptr);
    TimingWait();
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"buffered load", "begin step", "buffered load", "begin step"}));
    EXPECT_EQ(Runner_SetBufferedLoadHook(nullptr), &BufferedLoad);
    g_log.clear();
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step"}));
}

TEST_F(TransitionHooksTest, ARestartAnnouncesTheGamepadsAndLetsTheDebuggerRecheckBetweenEndAndStart) {
    StartTwoRooms();
    TransitionHooks hooks;
    hooks.announceGamepads = AnnounceGamepads;
    hooks.debuggerRecheck = DebuggerRecheck;
    // The setter returns the whole previous set, which is the empty one from SetUp.
    EXPECT_EQ(Runner_SetTransitionHooks(hooks).announceGamepads, nullptr);
    // The old game must end before the gamepads are announced, and both hooks must be done before
    // the new game's first event, so a Game Start handler already runs after them. The restart
    // comes back to room 0.
    g_request = kPendingRoomRestartGame;
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step", "game end", "announce gamepads", "debugger recheck",
                                               "game start", "room start 0"}));
    // Only a restart announces them.
    g_log.clear();
    // An ordinary change to room 1. Its log holds only the Begin Step that asked for it: neither
    // hook is called, and the empty room has no instance to log a Room Start.
    g_request = 1;
    TimingWait();
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin step"}));
    EXPECT_EQ(CurrentRoomIndex, 1);
}

TEST_F(TransitionHooksTest, TheDebuggerIsToldOfRoomSwitchesInFilesWithLayers) {
    TransitionHooks hooks;
    hooks.debuggerOutput = DebuggerOutput;
    Runner_SetTransitionHooks(hooks);
    StartTwoRooms();
    const std::string from = Room_GetName(0), to = Room_GetName(1);
    // With equal names the expected line could not show which room was left and which was entered.
    ASSERT_NE(from, to);
    struct Case {
        uint8_t version2;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {0, {}},
        {1, {"debugger: Room switch from " + from + " to " + to}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.version2));
        // Goes back to room 0 with the mode off, so each case makes the same switch from 0 to 1.
        // The log is cleared after that, leaving only the switch under test.
        Version2Mode = 0;
        Runner_SwitchRoom(0);
        Version2Mode = c.version2;
        g_log.clear();
        Runner_SwitchRoom(1);
        // Reset before the checks, so the mode does not leak into the next case.
        Version2Mode = 0;
        std::vector<std::string> debuggerLines;
        // Event handlers write to the same log, so only lines that start with the debugger's
        // prefix are compared; rfind with position 0 tests just the start of the line.
        for (const std::string& line : g_log)
            if (line.rfind("debugger: ", 0) == 0) debuggerLines.push_back(line);
        EXPECT_EQ(debuggerLines, c.log);
        // The mode decides only whether the line is sent; the room changes in both cases.
        EXPECT_EQ(CurrentRoomIndex, 1);
    }
}

}  // namespace transition_hooks
