// The restart check: a pending game change and a -exit return target become
// the next pass's command line; paths that cannot be quoted are refused.
#include "engine/runner/Restart.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/code/RunState.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "engine/system/RunnerPaths.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace restart {

// Sets up a pending game change or a parsed exit target, runs Runner_RestartCheck and reads back
// what it left: the command line, RestartRequested, g_LaunchedGame and the save folder. The two
// cases form a round trip, as the -exit path written for a launched game is the target a later
// check returns to. All of this is global state, so SetUp clears it before a test and TearDown
// clears it again for whatever runs next.
class RestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Restart_FreeAll();
        Runner_ResetSettings();
        RestartRequested = 0;
        g_LaunchedGame = false;
        Runner_SetSavePrePend(nullptr);
        Runner_SetGameName(nullptr);
    }
    void TearDown() override { SetUp(); }
    runnertest::ConsoleCapture console_;
};

TEST_F(RestartTest, APendingGameChangeLaunchesTheGameWithItsReturnTarget) {
    Runner_SetPendingGameChange("/games/b/data.win", "/games/a/data.win", "/saves/b/");
    EXPECT_TRUE(Runner_PendingGameChangeExists());
    // Captures around the check alone, because the printed text is compared as a whole.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(Runner_RestartCheck());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(Runner_CommandLine(), "-game \"/games/b/data.win\" -exit \"/games/a/data.win\"");
    EXPECT_EQ(printed, std::string(Runner_CommandLine()) + "\n");
    EXPECT_EQ(RestartRequested, 1);
    EXPECT_TRUE(g_LaunchedGame);
    // The change is used up, so a second check would not launch the same game again.
    EXPECT_FALSE(Runner_PendingGameChangeExists());
    EXPECT_STREQ(GetSavePrePend(), "/saves/b/");
    EXPECT_STREQ(Runner_LaunchSaveFolder(), "/saves/b/");

    // The new command line parses back into the two paths.
    Runner_ParseCommandLine(Runner_CommandLine());
    EXPECT_STREQ(Runner_DataFilePath(), "/games/b/data.win");
    EXPECT_STREQ(Runner_Settings().exitTarget, "/games/a/data.win");
    // Parsing stored the data file path, and the fixture makes no direct call to clear it.
    Runner_SetDataFilePath(nullptr);
}

TEST_F(RestartTest, WithoutAReturnTargetOnlyTheGameIsNamed) {
    // A null target leaves out -exit altogether instead of writing an empty pair of quotes.
    Runner_SetPendingGameChange("/games/b/data.win", nullptr, "");
    EXPECT_TRUE(Runner_RestartCheck());
    EXPECT_STREQ(Runner_CommandLine(), "-game \"/games/b/data.win\"");
}

TEST_F(RestartTest, TheReturnTargetRestartsTheLauncherWithAFreshSaveArea) {
    Runner_ParseCommandLine("-game \"/games/b/data.win\" -exit \"/games/a/data.win\"");
    g_LaunchedGame = true;
    Runner_SetSavePrePend("/saves/b/");
    Runner_SetGameName("launched");
    EXPECT_TRUE(Runner_RestartCheck());
    EXPECT_STREQ(Runner_CommandLine(), "-game \"/games/a/data.win\"");
    EXPECT_EQ(RestartRequested, 1);
    EXPECT_FALSE(g_LaunchedGame);
    // The target is cleared once used. Otherwise the next check would restart the launcher again
    // and the runner could not end.
    EXPECT_EQ(Runner_Settings().exitTarget, nullptr);
    EXPECT_STREQ(GetSavePrePend(), "");  // no game name: no folder either
    EXPECT_STREQ(Runner_GameName(), "");
    Runner_SetDataFilePath(nullptr);

    // Nothing pending and no target: the runner ends after this pass.
    RestartRequested = 0;
    EXPECT_FALSE(Runner_RestartCheck());
    EXPECT_EQ(RestartRequested, 0);
}

TEST_F(RestartTest, APathHoldingAQuoteIsRefused) {
    // Quoted, it would close the quotes early and the rest would read as options.
    Runner_SetPendingGameChange("/games/x\" -debugoutput \"/etc/owned", "/games/a/data.win", "");
    EXPECT_FALSE(Runner_RestartCheck());
    EXPECT_EQ(RestartRequested, 0);
    EXPECT_FALSE(g_LaunchedGame);
    // A refused change is dropped as well, so the next check does not meet the same path again.
    EXPECT_FALSE(Runner_PendingGameChangeExists());
    EXPECT_STREQ(Runner_CommandLine(), "");
    EXPECT_NE(console_.output.text.find("double quote"), std::string::npos);

    // A quote in the return target alone refuses the whole change. The game is not launched
    // without its way back.
    Runner_SetPendingGameChange("/games/b.win", "/games/a\".win", "");
    EXPECT_FALSE(Runner_RestartCheck());
    EXPECT_EQ(RestartRequested, 0);
}

TEST_F(RestartTest, ACommandLineThatWouldBeCutIsRefused) {
    // With its leading slash the path is one character longer than kRestartCommandLineSize, so it
    // cannot fit even before -game and the quotes are added.
    const std::string longPath = "/" + std::string(kRestartCommandLineSize, 'p');
    Runner_SetPendingGameChange(longPath.c_str(), nullptr, "");
    EXPECT_FALSE(Runner_RestartCheck());
    EXPECT_EQ(RestartRequested, 0);
    // The line stays empty; no shortened path is left behind in it.
    EXPECT_STREQ(Runner_CommandLine(), "");
}

}  // namespace restart
