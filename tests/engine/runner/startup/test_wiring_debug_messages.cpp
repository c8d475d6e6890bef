// show_debug_message and debug_event through the real start-up with
// -debugserver 0: in a debug-mode run (-debug, or Debug in options.ini) they
// queue their texts in the remote debugger's log, and a tool that attaches on
// 127.0.0.1 later reads them in its first status reply; in any run they reach
// a tool while it is attached. A run in neither mode queues nothing before a
// tool attaches.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/debugger/Debugger.h"
#include "engine/runstate/CommonServices.h"
#include "tests/engine/runner/startup/DebugClientSupport.h"

namespace wiring_debug_messages {

using debugclient::LogLine;

enum Ref { kShowDebugMessage, kDebugEvent, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"show_debug_message", -7}, {"debug_event", -7}};

// Turns of the game and the tool: 0 the game's messages with no tool
// attached, 1 the tool attaches and reads, 2 a message with the tool
// attached, 3 the tool reads again, 4 the game ends.
std::atomic<int32_t> g_turn{0};

// The texts of the reply's debug-message lines (kind 1).
std::vector<std::string> MessageTexts(const debugclient::Bytes& reply) {
    std::vector<LogLine> lines;
    EXPECT_TRUE(debugclient::ReadStatusLog(reply, &lines));
    std::vector<std::string> texts;
    for (const LogLine& l : lines)
        if (l.first == kDebugLogKindDebugEvent) texts.push_back(l.second);
    return texts;
}

class DebugMessagesWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        savedFlags_ = DebugFlags;  // debug mode shows the overlay
        rungame::ResetFrameScript(20000);
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_probe", {{kEventStep, 0, rungame::FrameScriptStep}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
    }
    void TearDown() override {
        rungame::g_frameScript = nullptr;
        DebugFlags = savedFlags_;
        RunnerGameTest::TearDown();
    }

    // `queuedEarly`: the log lines the messages before the tool queued;
    // `early` and `late`: the messages the tool read in its two replies.
    void RunWithLateTool() {
        g_turn = 0;
        queuedEarly = -9;
        rungame::g_frameScript = [this](CInstance* self, int) {
            const int32_t turn = g_turn.load();
            if (turn == 0) {
                const int32_t before = Debugger_State().logCount;
                rungame::CallBound(g_refs[kShowDebugMessage], self, {"before the tool"}).Free();
                rungame::CallBound(g_refs[kDebugEvent], self, {"EarlyEvent"}).Free();
                queuedEarly = Debugger_State().logCount - before;
                g_turn = 1;
            } else if (turn == 2) {
                rungame::CallBound(g_refs[kShowDebugMessage], self, {"with the tool"}).Free();
                g_turn = 3;
            }
            return turn == 4;
        };
        debugclient::TurnToolReplies replies;
        std::thread tool = debugclient::StartTurnTool(g_turn, Debugger_ListeningPort, &replies);
        const int code = Run({"-debugserver", "0"});
        tool.join();
        EXPECT_NE(code, 9) << output;
        EXPECT_TRUE(replies.attached) << output;
        early = MessageTexts(replies.first);
        late = MessageTexts(replies.second);
    }

    int32_t queuedEarly = -9;
    std::vector<std::string> early, late;

private:
    uint32_t savedFlags_ = 0;
};

TEST_F(DebugMessagesWiring, ADebugModeRunKeepsTheMessagesForAToolThatAttachesLater) {
    struct Case {
        const char* what;
        std::vector<std::string> leading;  // before -game: -debug counts only there
        const char* options;               // options.ini beside the game, or none
        bool debugMode;
    };
    const Case cases[] = {
        {"a plain run", {}, nullptr, false},
        {"-debug", {"-debug"}, nullptr, true},
        {"Debug in options.ini", {}, "[DEFAULT]\nDebug=1\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) StartNewGame();
        leadingArgs = c.leading;
        if (c.options) WriteGameFile("options.ini", c.options);
        RunWithLateTool();
        const std::vector<std::string> queued =
            c.debugMode ? std::vector<std::string>{"before the tool", "EarlyEvent"} : std::vector<std::string>{};
        EXPECT_EQ(queuedEarly, int32_t(queued.size()));
        EXPECT_EQ(early, queued);
        EXPECT_EQ(late, std::vector<std::string>{"with the tool"});
        // The console has every message either way.
        EXPECT_NE(output.find("before the tool\n"), std::string::npos) << output;
    }
}

}  // namespace wiring_debug_messages
