// Run defaults, timing markers and the debug overlay's statistics, switches
// and tap sequences.
#include "engine/runstate/CommonServices.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/code/RunState.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/StartUp.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/GameStateVariables.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace common_services {

// Counts the per-frame counter resets the markers ask the graphics layer for.
class CountingGraphics : public IRunnerGraphics {
public:
    void ResetFrameCounters() override { ++resets; }
    int resets = 0;
};

// Each test starts from known globals. The fake clock moves only when a test writes
// runnertest::g_now, and the counting graphics stand in for the installed ones. The overlay, its
// flags and its statistics live outside the fixture, so both SetUp and TearDown clear them;
// otherwise one test's frames or switches would show up in the next.
class CommonServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        runnertest::UseFakeClock();
        previous_ = RunnerHost_SetGraphics(&graphics_);
        DebugFlags = 0;
        DebugOverlay_EndFrame();  // closes any marker set an earlier run left open
        // Comes after the frame is ended, because ending a frame can itself add to the statistics.
        DebugOverlay_ResetStats();
        // The calls above may already have asked for a reset, so the count starts from 0 only
        // here.
        graphics_.resets = 0;
    }
    void TearDown() override {
        // graphics_ is a member and dies with the fixture, so the host must have its earlier
        // pointer back before then.
        RunnerHost_SetGraphics(previous_);
        runnertest::UseSystemClock();
        DebugFlags = 0;
        DebugOverlay_ResetStats();
    }
    CountingGraphics graphics_;
    IRunnerGraphics* previous_ = nullptr;
};

// Building a std::string from a null pointer is undefined, so a missing string or text becomes a
// visible "<null>" and the check fails with a readable message.
std::string CaptionText(const SharedString* s) { return s && s->text ? s->text : "<null>"; }

TEST_F(CommonServicesTest, CommonInitSetsTheRunDefaultsAndShutdownClearsThem) {
    // Values that differ from the defaults go in first, so the checks below pass only if
    // Common_Init really writes each of them.
    RunState = 1;
    g_GameState.score = 50;
    g_CursorSprite = 3;
    Runner_Common().frameCounter = 9;
    Runner_Common().automaticDrawing = false;
    Common_Init();
    EXPECT_EQ(RunState, 0);
    EXPECT_EQ(CaptionText(g_GameState.captionScore), "Score: '");
    // The length leaves out the terminating null: "Score: '" has 8 characters, counting the space
    // and the quote.
    EXPECT_EQ(g_GameState.captionScore->length, 8);
    EXPECT_EQ(g_GameState.captionScore->refCount, 1);
    EXPECT_EQ(CaptionText(g_GameState.captionLives), "Lives: ");
    EXPECT_EQ(g_GameState.captionLives->length, 7);
    EXPECT_EQ(CaptionText(g_GameState.captionHealth), "Health: ");
    EXPECT_EQ(g_GameState.captionHealth->length, 8);
    EXPECT_EQ(g_GameState.score, 0);
    EXPECT_EQ(g_GameState.lives, -1);
    EXPECT_EQ(g_GameState.health, 100.0);
    EXPECT_EQ(g_GameState.showScore, 1);
    EXPECT_EQ(g_CursorSprite, -1);
    const RunCommon& c = Runner_Common();
    EXPECT_EQ(c.frameCounter, 0);
    EXPECT_TRUE(c.automaticDrawing);
    // The field is a signed 32-bit integer, so the constant is cast to compare like with like:
    // 0xfeeedead reads as -17899859.
    EXPECT_EQ(c.applicationSurface, static_cast<int32_t>(0xfeeedeadu));
    EXPECT_EQ(c.applicationSurfaceWidth, -1);

    Runner_SetDataFilePath("/games/data.win");
    EXPECT_STREQ(GetGameDirectory(), "/games/");
    // One whole frame is counted here, so that the zero found after Common_Shutdown proves a reset
    // rather than an untouched counter.
    DebugOverlay_ResetTimings();
    DebugOverlay_EndFrame();
    ASSERT_EQ(DebugOverlay_Stats().frames, 1);
    Common_Shutdown();
    // The overlay's statistics start again with the next game.
    EXPECT_EQ(DebugOverlay_Stats().frames, 0);
    EXPECT_EQ(DebugOverlay_PreviousFrameStart(), 0u);
    EXPECT_EQ(g_GameState.captionScore, nullptr);
    EXPECT_EQ(Runner_DataFilePath(), nullptr);
    EXPECT_STREQ(GetGameDirectory(), "");
}

TEST_F(CommonServicesTest, MarkersNestAndTheFirstOneOpensTheFrame) {
    runnertest::g_now = 1000;
    TimingMarker_Begin(0xff00ff00u, "Outer");  // no marker set yet: "Total" first
    EXPECT_EQ(graphics_.resets, 1);
    EXPECT_EQ(DebugOverlay_FrameStart(), 1000u);
    runnertest::g_now = 1100;
    TimingMarker_Begin(0xff0000ffu, "Inner");
    runnertest::g_now = 1300;
    // An end closes the marker opened last, here "Inner", which runs from 1100 to 1300. The next
    // end then closes "Outer" at 1700.
    TimingMarker_End();
    runnertest::g_now = 1700;
    TimingMarker_End();
    ASSERT_EQ(TimingMarker_Count(), 3);
    EXPECT_STREQ(TimingMarker_Get(0)->name, "Total");
    EXPECT_EQ(TimingMarker_Get(0)->colour, 0xff000080u);
    EXPECT_STREQ(TimingMarker_Get(1)->name, "Outer");
    EXPECT_EQ(TimingMarker_Get(1)->start, 1000u);
    EXPECT_EQ(TimingMarker_Get(1)->end, 1700u);
    EXPECT_EQ(TimingMarker_Get(2)->start, 1100u);
    EXPECT_EQ(TimingMarker_Get(2)->end, 1300u);
    EXPECT_EQ(TimingMarker_OpenCount(), 1);  // "Total" stays open until the frame ends
    EXPECT_EQ(TimingMarker_Get(3), nullptr);
}

TEST_F(CommonServicesTest, The1025thMarkerIsNotRecordedAndAnUnmatchedEndDoesNothing) {
    DebugOverlay_ResetTimings();
    // Five more begins than the table holds: the count stops at the limit. The loop below sends
    // ten more ends than the limit, enough to close whatever is open, and the open count must stop
    // at 0 rather than go negative.
    for (int i = 0; i < kTimingMarkerMax + 5; ++i) TimingMarker_Begin(0, "m");
    EXPECT_EQ(TimingMarker_Count(), kTimingMarkerMax);
    for (int i = 0; i < kTimingMarkerMax + 10; ++i) TimingMarker_End();
    EXPECT_EQ(TimingMarker_OpenCount(), 0);
    TimingMarker_End();
    EXPECT_EQ(TimingMarker_OpenCount(), 0);
}

TEST_F(CommonServicesTest, FrameStatisticsStartAfterTheFirstHundredFrames) {
    // Frame times of 10 ms (100 fps) for 100 frames, then 20 ms, 5 ms and 10 ms.
    auto frame = [](uint64_t micros) {
        // The order makes the frame time: the start is read from the clock, the clock moves by
        // micros, and the end reads it again. The rate is 1000000 / micros, so 10000 gives 100
        // fps.
        DebugOverlay_ResetTimings();
        runnertest::g_now += micros;
        DebugOverlay_EndFrame();
    };
    for (int i = 0; i < 100; ++i) frame(10000);
    EXPECT_EQ(DebugOverlay_Stats().fps, 100);
    EXPECT_EQ(DebugOverlay_Stats().minFps, 0);  // not yet
    // The 101st frame is the first to enter the minimum and maximum. Both become 50, with no trace
    // of the hundred frames at 100 fps before it.
    frame(20000);
    EXPECT_EQ(DebugOverlay_Stats().fps, 50);
    EXPECT_EQ(DebugOverlay_Stats().previousFps, 100);  // what the FPS line shows
    EXPECT_EQ(DebugOverlay_Stats().minFps, 50);
    EXPECT_EQ(DebugOverlay_Stats().maxFps, 50);
    frame(5000);
    EXPECT_EQ(DebugOverlay_Stats().minFps, 50);
    EXPECT_EQ(DebugOverlay_Stats().maxFps, 200);
    // The average is a running one: each new rate is averaged with the average so far. After 50, a
    // rate of 200 gives 125, and the next rate of 100 gives 112.5, not the plain mean of the
    // three, which is about 116.7.
    EXPECT_DOUBLE_EQ(DebugOverlay_Stats().averageFps, (200 + 50) / 2.0);
    frame(10000);
    EXPECT_DOUBLE_EQ(DebugOverlay_Stats().averageFps, (100 + 125) / 2.0);
    // The frame count does include the first hundred, which the minimum and maximum leave out.
    EXPECT_EQ(DebugOverlay_Stats().frames, 103);
}

// The drawer runs inside the frame's end: "Total" closed, the statistics
// updated, the marker set not yet let go; after it the frame is the previous one.
struct DrawerSaw {
    int calls = 0;
    // Starts at -1 because 0 is the expected answer; a drawer that never ran can't pass for one
    // that saw no open markers.
    int32_t openMarkers = -1;
    bool frameOpen = false;
    int32_t frames = -1;
};
DrawerSaw g_drawerSaw;
void RecordingDrawer() {
    // The values are copied during the call, since the frame is no longer open once
    // DebugOverlay_EndFrame returns.
    ++g_drawerSaw.calls;
    g_drawerSaw.openMarkers = TimingMarker_OpenCount();
    g_drawerSaw.frameOpen = DebugOverlay_FrameOpen();
    g_drawerSaw.frames = DebugOverlay_Stats().frames;
}

TEST_F(CommonServicesTest, TheDrawerRunsAtTheFramesEndWithTotalClosed) {
    g_drawerSaw = DrawerSaw{};
    DebugOverlay_SetDrawer(RecordingDrawer);
    DebugOverlay_ResetTimings();
    // Read while the frame is open, to compare with the previous frame's start once it has ended.
    const uint64_t start = DebugOverlay_FrameStart();
    TimingMarker_Begin(0xff0000ffu, "Inner");
    TimingMarker_End();
    DebugOverlay_EndFrame();
    DebugOverlay_SetDrawer(nullptr);
    EXPECT_EQ(g_drawerSaw.calls, 1);
    EXPECT_EQ(g_drawerSaw.openMarkers, 0);
    EXPECT_TRUE(g_drawerSaw.frameOpen);
    EXPECT_EQ(g_drawerSaw.frames, 1);
    EXPECT_FALSE(DebugOverlay_FrameOpen());
    EXPECT_EQ(DebugOverlay_PreviousFrameStart(), start);
    DebugOverlay_EndFrame();  // without a drawer only the bookkeeping
    EXPECT_EQ(g_drawerSaw.calls, 1);
}

// Taps the centre of a cell of the 10 × 10 grid over a 640 × 480 overlay.
void Tap(int column, int row) { DebugOverlay_Click(column * 64.0f + 32.0f, row * 48.0f + 24.0f, 640.0f, 480.0f); }

TEST_F(CommonServicesTest, TheTapSequencesOpenTheMenuAndThenItsSwitches) {
    for (const DebugOverlayTap& t : kDebugOverlayShowSequence) {
        // Checked before each tap, so the menu flag may appear only after the last step of the
        // sequence.
        EXPECT_EQ(DebugFlags & kDebugFlagMenu, 0u);
        Tap(t.column, t.row);
    }
    EXPECT_EQ(DebugFlags, kDebugFlagMenu);
    for (const DebugOverlayTap& t : kDebugOverlaySwitchSequence) Tap(t.column, t.row);
    EXPECT_EQ(DebugFlags, kDebugFlagMenu | kDebugFlagSwitches);

    // The switches: FPS at (11..73, 11..25), audio inside (10, 30, 64, 16).
    DebugOverlay_Click(40, 20, 640, 480);
    // The point (40, 20) lies in the FPS switch. The next one, (40, 38), lies in the audio switch,
    // which covers x 10 to 74 and y 30 to 46.
    EXPECT_TRUE(DebugFlags & kDebugFlagTimings);
    DebugOverlay_Click(40, 38, 640, 480);
    EXPECT_TRUE(DebugFlags & kDebugFlagAudio);
    // The same point again turns the switch off, and the audio flag is left as it was.
    DebugOverlay_Click(40, 20, 640, 480);
    EXPECT_FALSE(DebugFlags & kDebugFlagTimings);
    DebugOverlay_Click(300, 300, 640, 480);  // nothing else is looked at
    EXPECT_EQ(DebugFlags, kDebugFlagMenu | kDebugFlagSwitches | kDebugFlagAudio);

    // CLOSE: x between width - 80 and width - 16, y 81 to 95.
    DebugOverlay_Click(600, 88, 640, 480);
    // At width 640 the button spans x 560 to 624, so (600, 88) hits it. Closing drops the menu and
    // switches flags together but keeps the audio choice.
    EXPECT_EQ(DebugFlags, kDebugFlagAudio);
}

TEST_F(CommonServicesTest, AMissedTapRestartsTheSequence) {
    const DebugOverlayTap* s = kDebugOverlayShowSequence;
    for (int i = 0; i < kDebugOverlayShowSteps - 1; ++i) Tap(s[i].column, s[i].row);
    Tap(5, 9);  // a miss just before the end
    // This would have completed the sequence without the miss; after it, the last step alone opens
    // nothing.
    Tap(s[kDebugOverlayShowSteps - 1].column, s[kDebugOverlayShowSteps - 1].row);
    EXPECT_EQ(DebugFlags, 0u);
    for (int i = 0; i < kDebugOverlayShowSteps - 1; ++i) Tap(s[i].column, s[i].row);
    DebugOverlay_Click(-5, -5, 640, 480);  // outside the grid
    Tap(s[kDebugOverlayShowSteps - 1].column, s[kDebugOverlayShowSteps - 1].row);
    EXPECT_EQ(DebugFlags, 0u);
    // Within the tolerance of each step.
    for (int i = 0; i < kDebugOverlayShowSteps; ++i) Tap(s[i].column + (s[i].column > 0 ? -1 : 1), s[i].row);
    // Each tap above was one column off: to the left, or to the right for column 0, whose left
    // neighbour would be outside the grid.
    EXPECT_EQ(DebugFlags, kDebugFlagMenu);
}

TEST_F(CommonServicesTest, PointInRectIsStrict) {
    EXPECT_TRUE(DebugOverlay_PointInRect(5, 5, 0, 0, 10, 10));
    // A point on an edge is outside: x = 0 and x = 10 both fail, as does y = 10, while 5 lies
    // between the bounds.
    EXPECT_FALSE(DebugOverlay_PointInRect(0, 5, 0, 0, 10, 10));
    EXPECT_FALSE(DebugOverlay_PointInRect(10, 5, 0, 0, 10, 10));
    EXPECT_FALSE(DebugOverlay_PointInRect(5, 10, 0, 0, 10, 10));
}

}  // namespace common_services
