// The runner's start-up as a game sees it: a writer-made game run through the
// real entry, its rows checking the engine from the inside.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/room/RoomEvents.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/Splash.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/RunnerSettings.h"

namespace wiring_startup {

int g_frames = 0;

void CountAndEnd(CInstance*, CInstance*) {
    if (++g_frames == 5) rungame::EndGame(3);
}

class StartUpWiring : public rungame::RunnerGameTest {};

TEST_F(StartUpWiring, AGameRunsFramesUntilItEndsWithItsExitCode) {
    g_frames = 0;
    AddObject("o_ticker", {{kEventStep, 0, CountAndEnd}});
    Place(AddRoom("r_one"), "o_ticker", 10, 10);
    EXPECT_EQ(Run(), 3) << output;
    EXPECT_EQ(g_frames, 5);
    EXPECT_TRUE(e2e::InOrder(debugLog, {"Run_Start", "Entering main loop."})) << debugLog;
}

// What options.ini beside the game switched on, as its game's Step saw it.
struct DebugSeen {
    bool debugMode = false;
    uint32_t flags = 0;
};
DebugSeen g_debugSeen;
void SeeDebugAndEnd(CInstance*, CInstance*) {
    g_debugSeen = {Runner_Settings().debugMode, DebugFlags};
    rungame::EndGame(0);
}

// Debug in options.ini acts as -debug, overlay included; a later game in the
// same process without the file reads none: the options end with their run.
TEST_F(StartUpWiring, DebugInOptionsIniActsAsDebugAndEndsWithItsRun) {
    const struct {
        const char* name;
        const char* options;  // null: no options.ini
        bool debug;
    } cases[] = {
        {"Debug=1", "[DEFAULT]\nDebug=1\n", true},
        {"then a game without options.ini", nullptr, false},
        {"Debug=0", "[DEFAULT]\nDebug=0\n", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        StartNewGame();
        if (k.options) WriteGameFile("options.ini", k.options);
        g_debugSeen = DebugSeen{};
        AddObject("o_probe", {{kEventStep, 0, SeeDebugAndEnd}});
        Place(AddRoom("r_one"), "o_probe", 10, 10);
        ASSERT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_debugSeen.debugMode, k.debug);
        EXPECT_EQ(g_debugSeen.flags, k.debug ? kDebugFlagTimings : 0u);
    }
}

// A window the display refuses a number of times before it is made, as a
// display server that is resetting does.
class RefusingWindow final : public IRunnerWindow {
public:
    bool Create(int32_t, int32_t) override {
        ++tries;
        return tries > refusals;
    }
    const char* CreateFailure() override { return "the display is resetting"; }
    int32_t refusals = 0;
    int32_t tries = 0;
};

class WindowStartUpWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_frames = 0;
        RunnerDisplayPlatform platform;
        platform.window = &window_;
        Runner_SetDisplayPlatform(&platform);
        AddObject("o_ticker", {{kEventStep, 0, CountAndEnd}});
        Place(AddRoom("r_one"), "o_ticker", 10, 10);
    }
    void TearDown() override {
        Runner_SetDisplayPlatform(nullptr);
        RunnerGameTest::TearDown();
    }
    RefusingWindow window_;
};

TEST_F(WindowStartUpWiring, AWindowRefusedAFewTimesIsTriedAgainAndTheGameRuns) {
    window_.refusals = kWindowCreateAttempts - 1;
    EXPECT_EQ(Run({}, false), 3) << output;
    EXPECT_EQ(window_.tries, kWindowCreateAttempts);
    EXPECT_EQ(g_frames, 5);
    EXPECT_EQ(output.find("Failed to create mainwindow"), std::string::npos) << output;
}

TEST_F(WindowStartUpWiring, WithoutAWindowTheGameStopsWithExitCodeOne) {
    window_.refusals = 1000;
    EXPECT_EQ(Run({}, false), 1) << output;
    EXPECT_EQ(window_.tries, kWindowCreateAttempts);
    EXPECT_EQ(g_frames, 0);  // not a frame runs unseen
    const std::string stop = "Failed to create mainwindow\nThe game stops: its window could not be opened after " +
                             std::to_string(kWindowCreateAttempts) + " tries (the display is resetting).\n";
    EXPECT_NE(output.find(stop), std::string::npos) << output;
    EXPECT_EQ(output.find("Entering main loop."), std::string::npos) << output;
}

TEST_F(WindowStartUpWiring, AHeadlessRunAsksForNoWindow) {
    window_.refusals = 1000;
    EXPECT_EQ(Run(), 3) << output;
    EXPECT_EQ(window_.tries, 0);
    EXPECT_EQ(g_frames, 5);
}

// The splash a game with a window asks for (header flag 0x10000) shows the
// engine's image 16 for display kinds 1 and 4 (info flags 0x200, 0x800), and
// for the other kinds or none the engine's image 17 as before.
std::vector<int32_t> g_splashImages;
int32_t RecordSplashImage(int32_t image) {
    g_splashImages.push_back(image);
    return -1;  // no texture: nothing more of the splash is drawn
}

TEST_F(WindowStartUpWiring, TheDisplayKindChoosesTheSplashImage) {
    struct Case {
        uint32_t kindFlags;
        int32_t image;
    };
    const Case cases[] = {{0, 17}, {0x200, 16}, {0x400, 17}, {0x600, 17}, {0x800, 16}, {0xE00, 16}};
    SplashTextures textures;
    textures.fromBuiltin = RecordSplashImage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kindFlags);
        Splash_Reset();
        Splash_SetTextures(textures);
        g_splashImages.clear();
        g_frames = 0;
        desc.header.infoFlags = kInfoSplash | c.kindFlags;
        EXPECT_EQ(Run({}, false), 3) << output;
        EXPECT_EQ(g_splashImages, std::vector<int32_t>(5, c.image));  // one ask for each of the five frames
    }
    Splash_SetTextures(SplashTextures{});
    Splash_Reset();
}

// A game that would run for ever unless told to quit: each step prints its
// frame, and the step of frame 3 gets the process a quit signal.
void QuitAtFrameThree(CInstance*, CInstance*) {
    std::printf("frame %d\n", ++g_frames);
    if (g_frames == 3) ::raise(SIGTERM);
    if (g_frames == 500) rungame::EndGame(7);  // the signal was lost
}
void SayRoomEnd(CInstance*, CInstance*) { std::printf("room ended\n"); }
void QuitOnCreate(CInstance*, CInstance*) { ::raise(SIGINT); }
void CountToFiveAndEnd(CInstance*, CInstance*) {
    std::printf("frame %d\n", ++g_frames);
    if (g_frames == 5) rungame::EndGame(7);
}
// Game code that never gives the run loop back.
void QuitAndHang(CInstance*, CInstance*) {
    ::raise(SIGTERM);
    for (;;) ::pause();
}
void QuitTwiceAndHang(CInstance*, CInstance*) {
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    std::printf("still running\n");
    std::fflush(stdout);  // the grace time's end flushes nothing
    for (;;) ::pause();
}

class QuitSignalWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_frames = 0;
    }
    void TearDown() override {
        RunnerHost_SetQuitGraceSeconds(kQuitGraceSeconds);
        RunnerHost_SetQuitBurstMilliseconds(kQuitBurstMilliseconds);
        RunnerGameTest::TearDown();
    }
    void Build(std::initializer_list<Handler> events) {
        AddObject("o_quitter", events);
        Place(AddRoom("r_quit"), "o_quitter", 10, 10);
    }
};

TEST_F(QuitSignalWiring, AQuitSignalEndsAHeadlessRunAtTheNextFrameWithTheSignalsExitCode) {
    Build({{kEventStep, 0, QuitAtFrameThree}, {kEventOther, kOtherRoomEnd, SayRoomEnd}});
    EXPECT_EQ(RunInChild(), 128 + SIGTERM) << output;
    // The run ended in order: the game's room ended as the game did.
    EXPECT_TRUE(e2e::InOrder(output, {"frame 3\n", "room ended\n"})) << output;
    EXPECT_EQ(output.find("frame 4\n"), std::string::npos) << output;
}

TEST_F(QuitSignalWiring, AQuitSignalDuringStartUpRunsNoFrame) {
    Build({{kEventCreate, 0, QuitOnCreate}, {kEventStep, 0, CountToFiveAndEnd}});
    EXPECT_EQ(RunInChild(), 128 + SIGINT) << output;
    EXPECT_EQ(output.find("frame 1\n"), std::string::npos) << output;
}

TEST_F(QuitSignalWiring, GameCodeThatNeverReturnsEndsWhenTheGraceTimeIsOver) {
    RunnerHost_SetQuitGraceSeconds(1);  // the child inherits it
    Build({{kEventStep, 0, QuitAndHang}});
    EXPECT_EQ(RunInChild(), 128 + SIGTERM) << output;
}

// Game code that never gives the run loop back gets a quit signal twice.
// With no burst window the second ends the process at once; within the
// window (far beyond any machine's need here) it is the first's copy: the
// game code goes on until the grace time ends it. Either way the code is
// the first's.
TEST_F(QuitSignalWiring, ASecondQuitSignalWithinTheBurstAsksNothingNewAndPastItEndsTheProcessAtOnce) {
    struct Case {
        const char* name;
        unsigned burstMilliseconds;
        unsigned graceSeconds;
        bool goesOn;
    };
    const Case cases[] = {
        {"no burst window", 0, 0, false},  // only the second signal can end it
        {"within the burst", 3600000, 1, true},  // only the grace time can end it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartNewGame();
        g_frames = 0;
        RunnerHost_SetQuitBurstMilliseconds(c.burstMilliseconds);
        RunnerHost_SetQuitGraceSeconds(c.graceSeconds);  // the child inherits both
        Build({{kEventStep, 0, QuitTwiceAndHang}});
        EXPECT_EQ(RunInChild(), 128 + SIGTERM) << output;
        EXPECT_EQ(output.find("still running") != std::string::npos, c.goesOn) << output;
    }
    RunnerHost_SetQuitBurstMilliseconds(kQuitBurstMilliseconds);
}

// A burst during start-up (the first room's creation) is one request: no
// frame runs, and the game ends in order with the first signal's code.
void QuitTwiceOnCreate(CInstance*, CInstance*) {
    ::raise(SIGINT);
    ::raise(SIGTERM);
}

TEST_F(QuitSignalWiring, ABurstDuringStartUpIsOneRequest) {
    RunnerHost_SetQuitBurstMilliseconds(3600000);
    Build({{kEventCreate, 0, QuitTwiceOnCreate}, {kEventStep, 0, CountToFiveAndEnd},
           {kEventOther, kOtherRoomEnd, SayRoomEnd}});
    EXPECT_EQ(RunInChild(), 128 + SIGINT) << output;
    EXPECT_EQ(output.find("frame 1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("room ended\n"), std::string::npos) << "the game did not end in order\n" << output;
    RunnerHost_SetQuitBurstMilliseconds(kQuitBurstMilliseconds);
}

}  // namespace wiring_startup
