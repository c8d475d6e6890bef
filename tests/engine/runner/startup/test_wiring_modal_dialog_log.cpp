// The modal dialogs' line in the remote debugger's event log through the
// real start-up with -debugserver 0, headless: with a tool attached,
// show_message and show_question each log "Show modal dialog" (kind 1) first
// in a game of the layer format run for debugging (the header's first byte
// 0), and none in a game whose header byte asks for quiet output or in a
// game of the older format.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/debugger/Debugger.h"
#include "tests/engine/runner/startup/DebugClientSupport.h"

namespace wiring_modal_dialog_log {

using debugclient::Client;
using debugclient::Fields;
using debugclient::LogLine;

constexpr uint32_t kCmdStatus = 1;

enum Ref { kMessage, kQuestion, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"show_message", -7}, {"show_question", -7}};

// Turns of the game and the tool: 0 the game waits, 1 the tool is attached,
// 2 the game has asked, 3 the tool has read the log.
std::atomic<int32_t> g_stage{0};

class ModalDialogLogWiring : public rungame::RunnerGameTest {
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

    // Runs the game with a tool attached: the game shows a message and asks
    // a question. `queued`: the lines the two calls queued; `read`: what the
    // tool read of them (layer-format games only: the older status reply has
    // no log).
    void RunWithTool(bool layerFormat) {
        g_stage = 0;
        queued.clear();
        read.clear();
        rungame::g_frameScript = [this](CInstance* self, int) {
            if (g_stage.load() != 1) return g_stage.load() == 3;
            const int32_t before = Debugger_State().logCount;
            rungame::CallBound(g_refs[kMessage], self, {"saved"}).Free();
            rungame::CallBound(g_refs[kQuestion], self, {"quit?"}).Free();
            const DebuggerState& state = Debugger_State();
            for (int32_t i = before; i < state.logCount; ++i) queued.emplace_back(state.log[i].kind, state.log[i].text);
            g_stage = 2;
            return false;
        };
        bool attached = false, whole = !layerFormat;
        std::thread tool([&] {
            int port = -1;
            debugclient::WaitFor([&] { return (port = Debugger_ListeningPort()) >= 0; });
            Client client;
            attached = port >= 0 && client.Connect(port) && client.Handshake();
            if (attached) {
                // What the start queued (a room switch) is read and dropped first.
                client.Ask(kCmdStatus, Fields().U32(1).S32(0).bytes);
                g_stage = 1;
                debugclient::WaitFor([] { return g_stage.load() >= 2; });
                const debugclient::Bytes reply = client.Ask(kCmdStatus, Fields().U32(2).S32(0).bytes);
                if (layerFormat) whole = debugclient::ReadStatusLog(reply, &read);
            }
            g_stage = 3;
        });
        const int code = Run({"-debugserver", "0"});
        tool.join();
        EXPECT_EQ(code, 0) << output;
        EXPECT_TRUE(attached) << output;
        EXPECT_TRUE(whole);
    }

    std::vector<LogLine> queued, read;
};

TEST_F(ModalDialogLogWiring, AGameRunForDebuggingLogsEachModalDialog) {
    desc.header.debugByte = 0;
    RunWithTool(true);
    const std::vector<LogLine> expected = {{1, "Show modal dialog"}, {1, "Show modal dialog"}};
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(read, expected);
}

TEST_F(ModalDialogLogWiring, QuietOutputAndTheOlderFormatLogNone) {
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
        RunWithTool(c.majorVersion > 1);
        EXPECT_TRUE(queued.empty()) << queued.size() << " lines, the first: " << queued[0].second;
        EXPECT_TRUE(read.empty());
    }
}

}  // namespace wiring_modal_dialog_log
