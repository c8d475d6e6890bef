// Pieces of start-up that stand alone: the registration progress line, the
// splash, the release-mode switch, the early init's registrations and the
// services' message boxes.
#include "engine/runner/StartUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/builtins/PlatformBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/Constants.h"
#include "engine/code/OutOfMemory.h"
#include "engine/code/RunState.h"
#include "engine/function/DsTables.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/runner/RunnerServices.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/GameStateVariables.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace start_up {

// Stands in for the renderer and writes each drawing call down as a short text, so that a test can
// compare the whole sequence, order included. Interpolation() is a plain query and leaves no
// entry.
class SplashGraphics : public IRunnerGraphics {
public:
    void StartFrame() override { calls.push_back("start"); }
    // The two ways to end a frame get different words, so a frame that is finished but not
    // presented would show up in the sequence.
    void EndFrame(bool present) override { calls.push_back(present ? "present" : "end"); }
    void Clear(uint32_t colour) override { calls.push_back("clear " + std::to_string(colour)); }
    void DrawSplashFrame(int32_t frame) override { calls.push_back("splash " + std::to_string(frame)); }
    bool Interpolation() override { return interpolation; }
    // Stores the setting as well as logging it, so code that reads the old value, changes it and
    // puts it back works as with a real renderer.
    void SetInterpolation(bool on) override {
        interpolation = on;
        calls.push_back(on ? "smooth" : "sharp");
    }
    // Starts off, which is why the restoring call after the splash is expected as "sharp".
    bool interpolation = false;
    std::vector<std::string> calls;
};

// Puts the recording renderer in place for each test and resets the global headless flag on both
// sides, since some tests switch it on.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Thread_MarkMainThread();
        previous_ = RunnerHost_SetGraphics(&graphics_);
        g_Headless = false;
    }
    void TearDown() override {
        // graphics_ is a member and ends with the fixture, so the previous renderer must be back
        // before then.
        RunnerHost_SetGraphics(previous_);
        g_Headless = false;
        RunnerPaths_FreeAll();
    }
    SplashGraphics graphics_;
    IRunnerGraphics* previous_ = nullptr;
};

TEST_F(StartUpTest, BuiltinRegistrationPrintsOneProgressLine) {
    // Registration starts from an empty table, so the lookups below cannot be met by entries of an
    // earlier test.
    Function_FreeTable();
    runnertest::ConsoleCapture console;
    InitTSLFunctions();
    // The comparison is exact, so it fixes the order of the groups as well as their names. The two
    // literals around the comment join into one line.
    EXPECT_EQ(console.debug.text,
              "HighScore..Game..Math..Graphic..Action..File..Resource..Interaction..3D..Particle..Misc..DS..Sound.."
              // The push notifications announce themselves within the line, after the shaders.
              "Physics..Gamepad..Buffers..Networking..Shaders..InitPushFunctions...Zarnic..Fini\n");
    int index = -1;
    // A few names stand for the whole table: they show that the groups were really registered and
    // not just announced.
    EXPECT_TRUE(Function_FindIndex("debug_get_callstack", &index));
    EXPECT_TRUE(Function_FindIndex("ds_list_create", &index));
    EXPECT_TRUE(Function_FindIndex("ds_grid_set", &index));
    Function_FreeTable();
}

TEST_F(StartUpTest, TheSplashShowsFiveFramesOnlyWhenAskedAndNeverHeadless) {
    Runner_ShowSplash(0);
    EXPECT_TRUE(graphics_.calls.empty());
    g_Headless = true;
    // Bit 16 is the flag that asks for the splash; headless mode overrides it.
    Runner_ShowSplash(1u << 16);
    EXPECT_TRUE(graphics_.calls.empty());
    g_Headless = false;
    Runner_ShowSplash(1u << 16);
    // In all 23 calls are expected: one to switch smoothing on, four for each of the five frames,
    // one to switch it back and one last draw.
    std::vector<std::string> expected = {"smooth"};
    for (int frame = 0; frame < 5; ++frame) {
        // The clear colour is logged in decimal: 4278190080 is 0xFF000000.
        for (const std::string& c : {std::string("start"), std::string("clear 4278190080"),
                                     "splash " + std::to_string(frame), std::string("present")})
            expected.push_back(c);
    }
    expected.push_back("sharp");  // the interpolation setting comes back
    // This last call comes after the final present and has no start or present of its own.
    expected.push_back("splash -1");
    EXPECT_EQ(graphics_.calls, expected);
}

TEST_F(StartUpTest, ASplashPictureBesideTheGameAsksForTheSplash) {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/runner_splash_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // data.win itself is never created: the path alone tells the runner which directory to look
    // in.
    Runner_SetDataFilePath((dir + "/data.win").c_str());
    EXPECT_FALSE(Runner_SplashWanted(0));
    // The file stays empty, so the answer depends on its being there and not on a readable
    // picture.
    FILE* f = std::fopen((dir + "/splash.png").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_TRUE(Runner_SplashWanted(0));
    Runner_SetDataFilePath(nullptr);
    EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

TEST_F(StartUpTest, ReleaseModeSwapsTheGridAccessors) {
    Function_FreeTable();
    Function_Data_Structures_Init();
    int index = -1;
    ASSERT_TRUE(Function_FindIndex("ds_grid_set", &index));
    // The routine as first registered is the reference. The index stays good throughout because
    // the switch replaces the routine inside the same entry.
    const BuiltinRoutine checked = g_BuiltinTable.entries[index].routine;
    Runner_SetReleaseMode(false);  // release mode on: no checks
    EXPECT_FALSE(Runner_DebugChecks());
    EXPECT_NE(g_BuiltinTable.entries[index].routine, checked);
    // Switching back must restore the very same routine, not merely another checked one.
    Runner_SetReleaseMode(true);
    EXPECT_TRUE(Runner_DebugChecks());
    EXPECT_EQ(g_BuiltinTable.entries[index].routine, checked);
    Function_FreeTable();
    DataStructures_DestroyAll();
}

TEST_F(StartUpTest, EarlyInitRegistersConstantsVariablesAndTheRunDefaults) {
    // Set to something other than 0 first, so that the 0 found afterwards proves that the init
    // reset it.
    RunState = 1;
    EXPECT_TRUE(Runner_EarlyInit());
    EXPECT_EQ(RunState, 0);
    EXPECT_GT(Constant_Count(), 0);
    EXPECT_NE(Constant_Find("ev_game_end"), nullptr);
    EXPECT_GE(Variable_BuiltIn_Find("x"), 0);
    ASSERT_NE(g_GameState.captionScore, nullptr);
    EXPECT_STREQ(g_GameState.captionScore->text, "Score: '");
    // The init filled process-wide tables, which are emptied here for the tests that follow.
    Constant_FreeAll();
    Variable_BuiltIn_FreeTable();
    Common_Shutdown();
}

// What the run's boxes showed, as the platform's window would show them.
class BoxWindow final : public IRunnerWindow {
public:
    bool ShowBox(const char* text, const char* caption) override {
        // A box without a caption is noted as <title>, which keeps it apart from one that brings
        // its own caption.
        boxes.push_back(std::string(caption ? caption : "<title>") + "|" + text);
        return true;
    }
    std::vector<std::string> boxes;
};
// The exit hook below is a lambda without captures, so it can hand its code back only through a
// global.
int g_exitCode = 0;

// The registries' boxes and the allocation failure's go to the window, the
// latter with its own caption and never in a headless run.
TEST_F(StartUpTest, TheRunnersServicesShowTheirBoxesOnTheWindow) {
    BoxWindow window;
    IRunnerWindow* oldWindow = RunnerHost_SetWindow(&window);
    Runner_InstallServices(true);
    // The hook just notes the code and returns, so the test can go on after the report.
    const OutOfMemoryExitHook oldExit = OutOfMemory_SetExitHook([](int code) { g_exitCode = code; });
    Registry_ShowMessageBox("INTERNAL ERROR: Adding too many variables");
    OutOfMemory_Report(64);
    EXPECT_EQ(g_exitCode, -1);
    // Three reports are made but two boxes expected: the second out-of-memory report runs headless
    // and must add none.
    g_Headless = true;
    OutOfMemory_Report(64);
    EXPECT_EQ((std::vector<std::string>{"<title>|INTERNAL ERROR: Adding too many variables",
                                        "Fatal Memory Error|Out of Memory!"}),
              window.boxes);
    OutOfMemory_SetExitHook(oldExit);
    Runner_InstallServices(false);
    // window is a local object, so the host must let go of it before the test returns.
    RunnerHost_SetWindow(oldWindow);
}

}  // namespace start_up
