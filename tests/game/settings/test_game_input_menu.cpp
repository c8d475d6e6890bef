// The menus' input read through the generated game's real start-up: the
// InputMenu row run as the controller (as the main menu's upkeep runs it)
// and as o_PlayerMenu instances (as the join menu does), in each step, with
// keys, mouse buttons and virtual pads set per step.
#include <string>
#include <vector>

#include "game/common/GameScript.h"
#include "tests/game/settings/InputTestSupport.h"

namespace menu_input {

using namespace inputtest;

constexpr int32_t kPlayerMenu = game::object::o_PlayerMenu;

// The pad group first, then the keyboard and mouse group.
const std::vector<Output> kOutputs = {
    {"xaxis", &var::xaxis},
    {"yaxis", &var::yaxis},
    {"key_action0", &var::key_action0},
    {"key_back0", &var::key_back0},
    {"key_dismis0", &var::key_dismis0},
    {"key_change0", &var::key_change0},
    {"key_page_right0", &var::key_page_right0},
    {"key_page_left0", &var::key_page_left0},
    {"key_start0", &var::key_start0},
    {"key_right", &var::key_right},
    {"key_left", &var::key_left},
    {"key_up", &var::key_up},
    {"key_down", &var::key_down},
    {"key_right2", &var::key_right2},
    {"key_left2", &var::key_left2},
    {"key_up2", &var::key_up2},
    {"key_down2", &var::key_down2},
    {"xaxis_key", &var::xaxis_key},
    {"yaxis_key", &var::yaxis_key},
    {"xaxis_key2", &var::xaxis_key2},
    {"yaxis_key2", &var::yaxis_key2},
    {"key_action", &var::key_action},
    {"key_action1", &var::key_action1},
    {"key_action2", &var::key_action2},
    {"key_back2", &var::key_back2},
    {"key_dismis2", &var::key_dismis2},
    {"key_change2", &var::key_change2},
    {"key_page_right", &var::key_page_right},
    {"key_page_left", &var::key_page_left},
    {"key_start", &var::key_start},
};

// Movement D A W S, interact E.
void BindKeys() {
    script::SetGlobal(var::bind_key_right, kD);
    script::SetGlobal(var::bind_key_left, kA);
    script::SetGlobal(var::bind_key_up, kW);
    script::SetGlobal(var::bind_key_down, kS);
    script::SetGlobal(var::bind_key_action, kE);
}

// The controller reads with the pad_num given (-1: its own from the creation).
struct MenuRun : StepRun {
    MenuRun(double padNum, std::vector<Step> table) : StepRun(std::move(table)) {
        setup = [padNum](CInstance* self, CInstance*) {
            BindKeys();
            script::Set(self, var::pad_num, padNum);
        };
        read = [](CInstance* self, CInstance* other, const Step&) {
            const int32_t controller = self->id;
            Preset(controller, kOutputs);
            script::Value r;
            script::Script(self, other, r, game::row::InputMenu);
            return Line(controller, kOutputs);
        };
    }
};

// Past the dead zone of 0.6 the stick reads, the D-pad always wins, the face
// buttons and start are pressed values and the triggers page while held.
TEST(GameInputMenu, TheMenuReadsItsPadAtACoarseDeadZoneWithTheDpadWinning) {
    MenuRun run(0, {
                       {.expected = "-"},
                       {.pads = {Pad(0, 16384, -16384)}, .expected = "-"},
                       {.pads = {Pad(0, -32768, -32768)}, .expected = "xaxis=-1 yaxis=1"},
                       {.pads = {Pad(0, 26214)}, .expected = "xaxis=0.5"},
                       {.pads = {Pad(kPadRight, -32768)}, .expected = "xaxis=1"},
                       {.pads = {Pad(kPadRight, -32768)}, .paused = 1, .expected = "xaxis=1"},
                       {.pads = {Pad(kPadDown | kPadLeft, 0, 32767)}, .expected = "xaxis=-1 yaxis=1"},
                       {.pads = {Pad(kPadUp | kPadDown, 26214, -32768)}, .expected = "xaxis=0.5 yaxis=1"},
                       {.pads = {Pad(kFaceA | kFaceB | kFaceX | kFaceY | kStart)},
                        .expected = "key_action0=1 key_back0=1 key_dismis0=1 key_change0=1 key_start0=1"},
                       {.pads = {Pad(kFaceA | kFaceB | kFaceX | kFaceY | kStart)}, .expected = "-"},
                       {.pads = {Pad(0, 0, 0, 0, 0, 0, 255)}, .expected = "key_page_right0=1"},
                       {.pads = {Pad(0, 0, 0, 0, 0, 255, 255)}, .expected = "key_page_right0=1 key_page_left0=1"},
                       // The bumpers do not page.
                       {.pads = {Pad(kBumperL | kBumperR)}, .expected = "-"},
                   });
    run.Check();
}

// A lost pad reads as released: the pad group is 0 while it is away, so
// neither a held stick nor a press repeats; it reads again once back.
TEST(GameInputMenu, ALostPadZeroesThePadGroup) {
    const XInputPadState busy = Pad(kFaceA | kFaceY, -32768, -32768, 0, 0, 255, 255);
    MenuRun run(0, {
                       {.pads = {busy},
                        .expected = "xaxis=-1 yaxis=1 key_action0=1 key_change0=1 key_page_right0=1 "
                                    "key_page_left0=1"},
                       {.pads = {busy}, .plugged = {false, true}, .expected = "-"},
                       {.keys = {kEnter}, .pads = {busy}, .plugged = {false, true}, .expected = "key_action2=1"},
                       {.pads = {Pad(0, 32767)}, .expected = "xaxis=0.9999"},
                   });
    run.Check();
}

// With no pad the pad group is 0 whatever the pads do; the keyboard still works.
TEST(GameInputMenu, WithNoPadOnlyTheKeyboardCounts) {
    const XInputPadState busy = Pad(kFaceA | kStart | kPadRight, -32768, 32767, 0, 0, 255, 255);
    MenuRun run(-1, {
                        {.pads = {busy, busy}, .expected = "-"},
                        {.keys = {kD, kEnter}, .pads = {busy, busy},
                         .expected = "key_right=1 xaxis_key=1 key_action2=1"},
                    });
    run.Check();
}

// The keyboard group: the movement bindings and the arrows with their axes,
// then the pressed keys and the left click, each in its own variable.
TEST(GameInputMenu, TheKeyboardAndMouseFillTheirOwnGroup) {
    MenuRun run(0, {
                       {.keys = {kD, kRight}, .expected = "key_right=1 key_right2=1 xaxis_key=1 xaxis_key2=1"},
                       {.keys = {kA, kD, kS, kUp},
                        .expected = "key_right=1 key_left=1 key_down=1 key_up2=1 yaxis_key=1 yaxis_key2=-1"},
                       {.keys = {kW, kLeft, kDown},
                        .expected = "key_up=1 key_left2=1 key_down2=1 yaxis_key=-1 xaxis_key2=-1 yaxis_key2=1"},
                       // Escape goes back but does not start; I starts.
                       {.keys = {kEscape}, .expected = "key_back2=1"},
                       {.keys = {kI}, .expected = "key_start=1"},
                       {.keys = {kEnter, kE}, .buttons = {1}, .expected = "key_action=1 key_action1=1 key_action2=1"},
                       {.keys = {kEnter, kE}, .buttons = {1}, .expected = "-"},
                       {.buttons = {2}, .expected = "-"},
                       // A click that goes down and up between two frames confirms too.
                       {.clicks = {1}, .expected = "key_action1=1"},
                       {.expected = "-"},
                       {.keys = {kX, kK, kB, kV},
                        .expected = "key_dismis2=1 key_change2=1 key_page_right=1 key_page_left=1"},
                       {.keys = {kX, kK, kB, kV}, .expected = "-"},
                       // Both groups in one step: a menu can take either.
                       {.keys = {kEnter}, .pads = {Pad(kFaceA, -32768)},
                        .expected = "xaxis=-1 key_action0=1 key_action2=1"},
                   });
    run.Check();
}

// In the join menu each o_PlayerMenu reads the pad its pad_num names.
TEST(GameInputMenu, EachJoinMenuSlotReadsItsOwnPad) {
    std::vector<int32_t> slots;
    StepRun run({
        {.pads = {Pad(kFaceA), Pad(kFaceB, -32768)}, .expected = "0: key_action0=1 | 1: xaxis=-1 key_back0=1 | -1: -"},
        {.pads = {Pad(0, 0, 0, 0, 0, 0, 255), Pad(kPadUp)},
         .expected = "0: key_page_right0=1 | 1: yaxis=-1 | -1: -"},
    });
    run.setup = [&slots](CInstance* self, CInstance* other) {
        BindKeys();
        for (const double pad : {0.0, 1.0, -1.0}) {
            const int32_t id = int32_t(
                script::BuiltinReal(self, other, game::builtin::instance_create_depth, 0, 0, 0, kPlayerMenu));
            script::SetOf(id, var::pad_num, pad);
            slots.push_back(id);
        }
    };
    run.read = [&slots](CInstance* self, CInstance* other, const Step&) {
        std::string line;
        for (const int32_t id : slots) {
            Preset(id, kOutputs);
            RunAs(self, other, id, game::row::InputMenu);
            line += (line.empty() ? "" : " | ") + Num(script::GetOf(id, var::pad_num)) + ": " + Line(id, kOutputs);
        }
        return line;
    };
    run.Check();
}

}  // namespace menu_input
