// The runner's command line: tokens, every option, the launch URL, the
// joining of main's arguments and the Windows section of options.ini.
#include "engine/runner/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/io/IniFile.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/runner/RunnerConsoles.h"
#include "engine/runstate/CommonServices.h"
#include "engine/system/RunnerPaths.h"

namespace command_line {

// Feeds whole command lines to the parser and reads the outcome back from the settings object, the
// kept argument list and a few globals such as DebugFlags and the sleep margin. All of that state
// outlives a parse, so the fixture resets it before and after a test, and table tests call SetUp
// again between rows where one row could affect the next. The later tests close the loop around
// the parser: main's arguments are joined into a line that must split back into the same tokens,
// and options.ini may fill in only what the line left open.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Runner_ResetSettings();
        Runner_SetDataFilePath(nullptr);
        DebugFlags = 0;
        g_ErrorsShown = true;
        g_Headless = false;
        Timing_SetSleepMargin(kTimingDefaultSleepMargin);
    }
    void TearDown() override {
        Runner_ResetSettings();
        RunnerConsoles_Restore();
        Runner_SetDataFilePath(nullptr);
        DebugFlags = 0;
        g_ErrorsShown = true;
        g_Headless = false;
        Timing_SetSleepMargin(kTimingDefaultSleepMargin);
    }

    static std::vector<std::string> Arguments() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < Runner_ArgumentCount(); ++i) out.emplace_back(Runner_Argument(i));
        return out;
    }
    // Building a std::string from a null pointer is undefined, so null becomes a visible word.
    // This also keeps a setting that was never set apart from one set to an empty string.
    static std::string Text(const char* text) { return text ? text : "<null>"; }
};

TEST_F(CommandLineTest, TokensSplitAtBlanksAndQuotesKeepThem) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"runner -game data.win", {"runner", "-game", "data.win"}},
        {"  \t-a\r\n-b  ", {"-a", "-b"}},
        {"-game \"/games/my game/data.win\" -debug", {"-game", "/games/my game/data.win", "-debug"}},
        {"ab\"c d\"ef", {"abc def"}},  // a quote toggles inside a token and is dropped
        {"\"\" x", {"", "x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The tokenizer appends to the kept list, so without this the list would still hold the
        // tokens of the rows before.
        Runner_ClearArguments();
        std::vector<std::string> tokens;
        for (const char* p = c.line; *p;) {
            p = Runner_NextCommandLineToken(p);
            // An empty token at the very end of the line means that only blanks were left, as
            // after -b in the second row. An empty token with text still to come is a real one: in
            // the row that starts with a quoted pair, x is still unread, so the empty string is
            // recorded.
            if (!*Runner_CurrentToken() && !*p) break;
            tokens.emplace_back(Runner_CurrentToken());
        }
        EXPECT_EQ(tokens, c.tokens);
        EXPECT_EQ(Arguments(), c.tokens);  // every token is also kept in ArgumentList
    }
}

TEST_F(CommandLineTest, ATokenLongerThanTheBufferIsRefusedWhole) {
    // One character over the limit and exactly at the limit, so the pair pins the boundary itself.
    // The refused token must not stop the parse either: -exit comes after it and still takes its
    // value.
    const std::string huge(kCommandLineTokenMax + 1, 'x');
    const std::string fits(kCommandLineTokenMax, 'y');
    Runner_ParseCommandLine(("-game " + huge + " -exit " + fits).c_str());
    EXPECT_STREQ(Runner_DataFilePath(), "");  // not a cut path that names another file
    EXPECT_EQ(Text(Runner_Settings().exitTarget), fits);
}

TEST_F(CommandLineTest, OptionsSetTheirSettings) {
    using Check = std::function<bool()>;
    // The checks run after later resets and parses but read through this one reference, so they
    // rely on the settings staying in the same object.
    const RunnerSettings& s = Runner_Settings();
    struct Case {
        const char* line;
        Check check;
    };
    const Case cases[] = {
        {"-trace", [&] { return s.trace; }},
        {"-vmtrace", [&] { return s.vmTrace; }},
        {"-ext", [&] { return s.externalCallsOff; }},
        {"-noerrors", [&] { return !g_ErrorsShown; }},
        {"-oldexec", [&] { return !s.codeExecution; }},
        {"-noaudio", [&] { return s.noAudio; }},
        {"-inawindow", [&] { return s.inAWindow; }},
        {"-game a.win", [&] { return Text(Runner_DataFilePath()) == "a.win"; }},
        {"-exit back.win", [&] { return Text(s.exitTarget) == "back.win"; }},
        {"-dir d -zndebugpath z", [&] { return Text(s.dir) == "d" && Text(s.zndebugPath) == "z"; }},
        {"-record in.rec", [&] { return s.recordInput && Text(s.recordFile) == "in.rec"; }},
        {"-playback in.rec", [&] { return s.playbackInput && Text(s.playbackFile) == "in.rec"; }},
        {"-steam", [&] { return s.sandboxMode; }},
        {"-software", [&] { return s.software; }},
        {"-intel", [&] { return s.intelFlag1 && s.intelFlag2; }},
        {"-audiodebug", [&] { return DebugFlags == kDebugFlagAudio; }},
        {"-networkdebug", [&] { return s.networkDebug; }},
        {"-vanillaGFX", [&] { return s.vanillaGFX; }},
        {"-headless", [&] { return g_Headless; }},
        {"-profiledump prof.txt 5", [&] { return Text(s.profileDumpFile) == "prof.txt" && s.profileDumpInterval == 5; }},
        {"-sleepmargin -3",
         [&] { return Timing_GetSleepMargin() == -3 && s.sleepMarginSetByCommandLine; }},  // no lower bound here
        {"-multivb", [&] { return s.vertexBufferMethod == kVertexBufferMulti && s.vertexBufferSetByCommandLine; }},
        {"-novb", [&] { return s.vertexBufferMethod == kVertexBufferNone && s.vertexBufferSetByCommandLine; }},
        {"-compresstextures", [&] { return s.compressTextures; }},
        {"-manualvsync", [&] { return s.manualVsync; }},
        {"-nodirectinput", [&] { return s.noDirectInput; }},
        {"-debug", [&] { return s.debugMode && DebugFlags == kDebugFlagTimings; }},
        {"-Debug -GAME x", [&] { return !s.debugMode && Runner_DataFilePath() == nullptr; }},  // exact case
        {"-game first.win -game second.win", [&] { return Text(Runner_DataFilePath()) == "second.win"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The -debug row needs a null data path, and the -game row further up sets one, so the
        // rows can't share state.
        SetUp();
        Runner_ParseCommandLine(c.line);
        EXPECT_TRUE(c.check());
    }
}

TEST_F(CommandLineTest, DebugCountsOnlyWithoutADataFile) {
    // The option is judged when it is reached: the path from -game is already set by then, so
    // neither the mode nor its timing flag is turned on.
    Runner_ParseCommandLine("-game x.win -debug");
    EXPECT_FALSE(Runner_Settings().debugMode);
    EXPECT_EQ(DebugFlags, 0u);

    SetUp();
    Runner_SetDataFilePath("/opt/game/data.win");  // data.win beside the executable
    Runner_ParseCommandLine("-debug");
    EXPECT_FALSE(Runner_Settings().debugMode);

    SetUp();
    // Both options add their own bit to DebugFlags, so the second must not overwrite the first.
    Runner_ParseCommandLine("-debug -audiodebug");
    EXPECT_TRUE(Runner_Settings().debugMode);
    EXPECT_EQ(DebugFlags, kDebugFlagTimings | kDebugFlagAudio);
}

TEST_F(CommandLineTest, EveryParseClearsThePerParseFlagsAndKeepsTheRest) {
    // Turns on settings of both kinds, so that the second, nearly empty parse shows which ones
    // fall back. codeExecution works the other way round: -oldexec clears it and the next parse
    // sets it again.
    Runner_ParseCommandLine("-debug -ext -noaudio -inawindow -oldexec -record r -trace -steam");
    Runner_ParseCommandLine("-game next.win");
    const RunnerSettings& s = Runner_Settings();
    EXPECT_FALSE(s.debugMode);
    EXPECT_FALSE(s.externalCallsOff);
    EXPECT_FALSE(s.noAudio);
    EXPECT_FALSE(s.inAWindow);
    EXPECT_FALSE(s.recordInput);
    EXPECT_TRUE(s.codeExecution);
    EXPECT_EQ(DebugFlags, 0u);
    EXPECT_TRUE(s.trace);
    EXPECT_TRUE(s.sandboxMode);
    // The file name stays although recordInput was cleared, so a name alone does not mean that
    // recording is on.
    EXPECT_EQ(Text(s.recordFile), "r");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"-game", "next.win"}));

    Runner_ParseCommandLine(nullptr);  // resets, reads nothing
    // A null line leaves even the kept arguments alone, whereas a real line replaces them.
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"-game", "next.win"}));
}

TEST_F(CommandLineTest, UnknownTokensAreIgnoredButKept) {
    // The program's own path is the first token and gets no special treatment: it matches no
    // option, so it is skipped like any other unknown word.
    Runner_ParseCommandLine("/usr/bin/runner --frobnicate -game g.win extra");
    EXPECT_EQ(Text(Runner_DataFilePath()), "g.win");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"/usr/bin/runner", "--frobnicate", "-game", "g.win", "extra"}));
}

TEST_F(CommandLineTest, TheLaunchUrlLosesItsPrefixAndOneTrailingSlash) {
    struct Case {
        const char* line;
        const char* arguments;
    };
    const Case cases[] = {
        {"tkplayer://level=3&seed=42/", "level=3&seed=42"},
        {"tkplayer:level=3/", "level=3"},
        {"tkplayer:level=3", "level=3"},
        {"tkplayer://a//", "a/"},
        {"tkplayer://", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // There is no reset between rows on purpose: the last row must give an empty string
        // although the row before it left a/ behind.
        Runner_ParseCommandLine(c.line);
        EXPECT_STREQ(Runner_LaunchArguments(), c.arguments);
    }
    Runner_ResetSettings();
    EXPECT_STREQ(Runner_LaunchArguments(), "");
}

TEST_F(CommandLineTest, MainsArgumentsAreJoinedSoTheTokenizerGivesThemBack) {
    const char* args[] = {"/bin/runner", "-game", "/games/with blank/data.win", "", "tab\there"};
    char* line = nullptr;
    const char* bad = nullptr;
    ASSERT_TRUE(Runner_JoinArguments(5, const_cast<char**>(args), &line, &bad));
    // An argument is quoted when it is empty or holds a blank or a tab, since the tokenizer would
    // otherwise lose or split it. The others stay bare.
    EXPECT_STREQ(line, "/bin/runner -game \"/games/with blank/data.win\" \"\" \"tab\there\"");
    Runner_ParseCommandLine(line);
    EXPECT_EQ(Arguments(),
              (std::vector<std::string>{"/bin/runner", "-game", "/games/with blank/data.win", "", "tab\there"}));
    // The joined line belongs to the caller and comes from the engine's allocator, so it is
    // released through that one.
    MM_FREE(line);

    // The tokenizer drops every quote it meets, so no joined line could give this argument back.
    // The join fails as a whole and reports the offending argument.
    const char* quoted[] = {"/bin/runner", "-game", "a\"b.win"};
    EXPECT_FALSE(Runner_JoinArguments(3, const_cast<char**>(quoted), &line, &bad));
    // The variable still held the freed line from above, so null here proves that a failed join
    // writes its output and leaves nothing to free.
    EXPECT_EQ(line, nullptr);
    EXPECT_STREQ(bad, "a\"b.win");
}

TEST_F(CommandLineTest, WindowsSectionFillsWhatTheCommandLineLeftOpen) {
    struct Case {
        const char* commandLine;
        const char* ini;
        int32_t vertexBuffer;
        bool manualVsync;
        int32_t sleepMargin;
    };
    // In the row with -sleepmargin -2 the file asks for 8 and method 2, yet -2 and 1 stay: the
    // command line wins, and its negative margin is not raised to 0 as the file's would be.
    const Case cases[] = {
        {"", "[Windows]\nVertexBufferMethod=2\nAlternateSyncMethod=1\nSleepMargin=4\n", 2, true, 4},
        {"", "[Windows]\nSleepMargin=-5\n", 0, false, 0},  // negative becomes 0
        {"", "[Windows]\nVertexBufferMethod=7\n", 0, false, kTimingDefaultSleepMargin},  // unknown method: no change
        {"-sleepmargin -2 -multivb", "[Windows]\nSleepMargin=8\nVertexBufferMethod=2\n", 1, false, -2},
        {"-manualvsync", "[Windows]\nAlternateSyncMethod=0\n", 0, true, kTimingDefaultSleepMargin},
        {"", "[Other]\nSleepMargin=3\n", 0, false, kTimingDefaultSleepMargin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        SetUp();
        // The parse has to come before the file is read, because it records which settings the
        // command line has already decided.
        Runner_ParseCommandLine(c.commandLine);
        IniFile ini;
        ini.OpenFromString(c.ini);
        Options_ReadWindowsSection(&ini);
        EXPECT_EQ(Runner_Settings().vertexBufferMethod, c.vertexBuffer);
        EXPECT_EQ(Runner_Settings().manualVsync, c.manualVsync);
        EXPECT_EQ(Timing_GetSleepMargin(), c.sleepMargin);
    }
    // The last row left the default margin in place, so the same value afterwards shows that the
    // null file changed nothing.
    Options_ReadWindowsSection(nullptr);  // no file: nothing
    EXPECT_EQ(Timing_GetSleepMargin(), kTimingDefaultSleepMargin);
}

}  // namespace command_line
