// The remote debugger's event log through the real start-up with
// -debugserver 0: a tool attached on 127.0.0.1 reads, from its status
// replies, the lines of a surface's creation, resize and freeing (kind 4) and
// show_error's "Show error" (kind 1), and the "Show modal dialog" (kind 1)
// that show_message and show_question each log first, of a game of the layer
// format run for debugging (the header's first byte 0); a game whose header
// byte is set (quiet output) and a game of the older format queue none of
// them, and show_error queues none while no tool is attached.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/debugger/Debugger.h"
#include "tests/engine/runner/startup/DebugClientSupport.h"

namespace wiring_debug_lines {

enum Ref { kCreate, kResize, kFree, kShowError, kShowMessage, kShowQuestion, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"surface_create", -7}, {"surface_resize", -7}, {"surface_free", -7},
                                     {"show_error", -7},     {"show_message", -7},   {"show_question", -7}};

// Turns of the game and the tool: 0 the game shows an error with no tool
// attached, 1 the tool attaches, 2 the game makes its calls, 3 the tool
// reads the log, 4 the game ends.
std::atomic<int32_t> g_stage{0};

using debugclient::LogLine;

// What the debugger has queued for the tool, as the main thread sees it.
std::vector<LogLine> Queued() {
    std::vector<LogLine> lines;
    const DebuggerState& state = Debugger_State();
    for (int32_t i = 0; i < state.logCount; ++i) lines.emplace_back(state.log[i].kind, state.log[i].text);
    return lines;
}

class DebugLinesWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        rungame::ResetFrameScript(20000);
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
    }
    void TearDown() override {
        rungame::g_frameScript = nullptr;
        RunnerGameTest::TearDown();
    }

    // Runs the game with a tool attached once the game has shown an error
    // without one; then the game makes `calls`. `queued`: what the calls
    // queued; `read`: what the tool read of them (layer-format games only: the
    // older status reply has no log).
    void RunWithTool(bool layerFormat, const std::function<void(CInstance*)>& calls) {
        g_stage = 0;
        queuedUnattached = -9;
        queued.clear();
        read.clear();
        rungame::g_frameScript = [this, &calls](CInstance* self, int) {
            const int32_t stage = g_stage.load();
            if (stage == 0) {
                const int32_t before = Debugger_State().logCount;
                rungame::CallBound(g_refs[kShowError], self, {"before any tool", 0}).Free();
                queuedUnattached = Debugger_State().logCount - before;
                g_stage = 1;
            } else if (stage == 2) {
                const int32_t before = Debugger_State().logCount;
                calls(self);
                const std::vector<LogLine> all = Queued();
                queued.assign(all.begin() + before, all.end());
                g_stage = 3;
            }
            return stage == 4;
        };
        // The tool's first reply holds what the start queued (a room switch)
        // and is dropped; its second, every line the calls queued.
        debugclient::TurnToolReplies replies;
        std::thread tool = debugclient::StartTurnTool(g_stage, Debugger_ListeningPort, &replies);
        const int code = Run({"-debugserver", "0"});
        tool.join();
        bool whole = !layerFormat;
        if (replies.attached && layerFormat) whole = debugclient::ReadStatusLog(replies.second, &read);
        EXPECT_NE(code, 9) << output;
        EXPECT_TRUE(replies.attached) << output;
        EXPECT_TRUE(whole);
        EXPECT_EQ(queuedUnattached, 0) << "no tool, no line";
    }

    // A surface made, resized and freed, then an error shown.
    void RunSurfacesAndAnError(bool layerFormat) {
        surface = -9;
        RunWithTool(layerFormat, [this](CInstance* self) {
            surface = static_cast<int32_t>(rungame::CallBoundReal(g_refs[kCreate], self, {8, 4}));
            rungame::CallBoundReal(g_refs[kResize], self, {surface, 16, 2});
            rungame::CallBound(g_refs[kFree], self, {surface}).Free();
            rungame::CallBound(g_refs[kShowError], self, {"look here", 0}).Free();
        });
        ASSERT_GE(surface, 0) << output;
        EXPECT_NE(output.find("look here"), std::string::npos) << "the error itself is reported: " << output;
    }
    // A message shown and a question asked (headless: nothing shows).
    void RunModalDialogs(bool layerFormat) {
        RunWithTool(layerFormat, [](CInstance* self) {
            rungame::CallBound(g_refs[kShowMessage], self, {"saved"}).Free();
            rungame::CallBound(g_refs[kShowQuestion], self, {"quit?"}).Free();
        });
    }

    int32_t surface = -9;
    int32_t queuedUnattached = -9;
    std::vector<LogLine> queued, read;
};

TEST_F(DebugLinesWiring, ToolReadsTheSurfaceLinesAndShowErrorOfAGameRunForDebugging) {
    desc.header.debugByte = 0;
    RunSurfacesAndAnError(true);
    const std::string id = std::to_string(surface);
    const std::vector<LogLine> expected = {{4, "Create 8x4 surface (id " + id + ")"},
                                           {4, "Resize surface to 16x2 (id " + id + ")"},
                                           {4, "Free surface (id " + id + ")"},
                                           {1, "Show error"}};
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(read, expected);
    // The debug console has the surface lines too.
    EXPECT_NE(debugLog.find("Create 8x4 surface (id " + id + ")\n"), std::string::npos) << debugLog;
}

TEST_F(DebugLinesWiring, QuietOutputAndTheOlderFormatSendNone) {
    struct Case {
        const char* what;
        uint8_t debugByte;
        uint32_t majorVersion;
    };
    const Case cases[] = {{"quiet output", 1, 2}, {"the older format", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) StartNewGame();
        desc.header.debugByte = c.debugByte;
        desc.header.majorVersion = c.majorVersion;
        RunSurfacesAndAnError(c.majorVersion > 1);
        EXPECT_TRUE(queued.empty()) << queued.size() << " lines, the first: " << queued[0].second;
        EXPECT_TRUE(read.empty());
        EXPECT_EQ(debugLog.find("surface (id"), std::string::npos) << debugLog;
        StartNewGame();
        desc.header.debugByte = c.debugByte;
        desc.header.majorVersion = c.majorVersion;
        RunModalDialogs(c.majorVersion > 1);
        EXPECT_TRUE(queued.empty()) << queued.size() << " lines, the first: " << queued[0].second;
        EXPECT_TRUE(read.empty());
    }
}

TEST_F(DebugLinesWiring, ToolReadsShowModalDialogBeforeEachMessageAndQuestion) {
    desc.header.debugByte = 0;
    RunModalDialogs(true);
    const std::vector<LogLine> expected = {{1, "Show modal dialog"}, {1, "Show modal dialog"}};
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(read, expected);
}

}  // namespace wiring_debug_lines
