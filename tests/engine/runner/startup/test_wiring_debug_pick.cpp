// The remote debugger's pick in a running game, through the real start-up
// with -debugserver 0: while a tool is attached, the left button going down
// over an instance makes the frame's draw pick it, and the tool reads its id
// with the picked-instance request; a press over nothing picks -1.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <atomic>
#include <thread>

#include "engine/debugger/Debugger.h"
#include "engine/input/InputState.h"
#include "tests/engine/runner/startup/DebugClientSupport.h"

namespace wiring_debug_pick {

using debugclient::Client;
using debugclient::Reader;

constexpr uint32_t kCmdPickedInstance = 15;
// The room fills the window, so window and room coordinates agree.
constexpr int32_t kRoomWidth = 320, kRoomHeight = 200;
constexpr int32_t kTargetX = 40, kTargetY = 30;  // a 16 x 16 solid sprite there

// Turns of the game and the tool: 0 the tool attaches and reads, 1 the game
// presses over the target, 2 it releases (the press's frame has drawn), 3 the
// tool reads, 4 the game presses over nothing, 5 it releases, 6 the tool
// reads, 7 the game ends.
std::atomic<int32_t> g_stage{0};

// The press of one frame is released in the next, so the next press is a new one.
void Press(int32_t x, int32_t y) {
    Input_OnMouseMove(x, y);
    Input_OnMouseDown(1, x, y);
}
void Release(int32_t x, int32_t y) { Input_OnMouseUp(1, x, y); }

int32_t g_frames = 0;
void ClickerStep(CInstance*, CInstance*) {
    if (++g_frames > 20000) rungame::EndGame(9);  // the tool never came
    switch (g_stage.load()) {
        case 1:
            Press(kTargetX + 8, kTargetY + 8);
            g_stage = 2;
            break;
        case 2:
            Release(kTargetX + 8, kTargetY + 8);
            g_stage = 3;
            break;
        case 4:
            Press(kRoomWidth - 10, kRoomHeight - 10);
            g_stage = 5;
            break;
        case 5:
            Release(kRoomWidth - 10, kRoomHeight - 10);
            g_stage = 6;
            break;
        case 7:
            rungame::EndGame(0);
            break;
        default:
            break;
    }
}

// The picked-instance request's answer: marker, length, command, id; -9
// when the answer is not that.
int32_t AskPicked(Client& client) {
    const debugclient::Bytes reply = client.Ask(kCmdPickedInstance);
    Reader r(reply);
    if (reply.size() != 16 || r.U32() != debugclient::kMarker || r.U32() != 16 || r.U32() != kCmdPickedInstance)
        return -9;
    return r.S32();
}

class DebugPickWiring : public rungame::RunnerGameTest {};

TEST_F(DebugPickWiring, APressWhileAToolIsAttachedPicksTheInstanceUnderTheMouse) {
    g_stage = 0;
    g_frames = 0;
    desc.header.windowWidth = kRoomWidth;
    desc.header.windowHeight = kRoomHeight;
    AddSprite("s_box", 16, 16);
    ObjectDesc& target = AddObject("o_target");
    target.sprite = ResourceRef("s_box");
    AddObject("o_clicker", {{kEventStep, 0, ClickerStep}});
    RoomDesc& room = AddRoom("r_pick", kRoomWidth, kRoomHeight);
    Place(room, "o_clicker", 0, 0);
    const int32_t targetId = Place(room, "o_target", kTargetX, kTargetY).id;

    int32_t before = 0, onTarget = 0, onNothing = 0;
    bool attached = false;
    std::thread tool([&] {
        int port = -1;
        debugclient::WaitFor([&] {
            port = Debugger_ListeningPort();
            return port >= 0;
        });
        Client client;
        attached = port >= 0 && client.Connect(port) && client.Handshake();
        if (!attached) {
            g_stage = 7;  // lets the game end
            return;
        }
        before = AskPicked(client);
        g_stage = 1;
        debugclient::WaitFor([] { return g_stage.load() >= 3; });
        onTarget = AskPicked(client);
        g_stage = 4;
        debugclient::WaitFor([] { return g_stage.load() >= 6; });
        onNothing = AskPicked(client);
        g_stage = 7;
    });
    const int code = Run({"-debugserver", "0"});
    tool.join();
    ASSERT_EQ(code, 0) << output;
    ASSERT_TRUE(attached) << output;
    EXPECT_EQ(before, -1) << "nothing picked before a press";
    EXPECT_EQ(onTarget, targetId);
    EXPECT_EQ(onNothing, -1);
}

}  // namespace wiring_debug_pick
