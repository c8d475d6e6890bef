// A player's input read through the generated game's real start-up: an
// o_Player made in the run, its Input row run in each step with keys, mouse
// buttons, virtual pads, the window's focus and the pause set per step.
#include <string>
#include <vector>

#include "game/common/GameScript.h"
#include "tests/game/settings/InputTestSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace player_input {

using namespace inputtest;

constexpr int32_t kPlayerObject = game::object::o_Player;

// In the order of the script's table; the first 14 only the keyboard writes.
const std::vector<Output> kOutputs = {
    {"key_right", &var::key_right},
    {"key_left", &var::key_left},
    {"key_up", &var::key_up},
    {"key_down", &var::key_down},
    {"key_fire_right", &var::key_fire_right},
    {"key_fire_left", &var::key_fire_left},
    {"key_fire_up", &var::key_fire_up},
    {"key_fire_down", &var::key_fire_down},
    {"key_fire_right2", &var::key_fire_right2},
    {"key_fire_left2", &var::key_fire_left2},
    {"key_fire_up2", &var::key_fire_up2},
    {"key_fire_down2", &var::key_fire_down2},
    {"popup_xaxis", &var::popup_xaxis},
    {"popup_yaxis", &var::popup_yaxis},
    {"xaxis", &var::xaxis},
    {"yaxis", &var::yaxis},
    {"key_fire", &var::key_fire},
    {"key_ability", &var::key_ability},
    {"fire_xaxis", &var::fire_xaxis},
    {"fire_yaxis", &var::fire_yaxis},
    {"key_start", &var::key_start},
    {"key_action", &var::key_action},
    {"key_action2", &var::key_action2},
    {"key_back", &var::key_back},
    {"key_dismis", &var::key_dismis},
    {"key_change", &var::key_change},
};
constexpr size_t kKeyboardOnly = 14;

// Movement D A W S, aim L J I K, interact E, keyboard-only fire Space and ability Q.
void BindKeys() {
    script::SetGlobal(var::bind_key_right, kD);
    script::SetGlobal(var::bind_key_left, kA);
    script::SetGlobal(var::bind_key_up, kW);
    script::SetGlobal(var::bind_key_down, kS);
    script::SetGlobal(var::bind_key_aim_right, kL);
    script::SetGlobal(var::bind_key_aim_left, kJ);
    script::SetGlobal(var::bind_key_aim_up, kI);
    script::SetGlobal(var::bind_key_aim_down, kK);
    script::SetGlobal(var::bind_key_action, kE);
    script::SetGlobal(var::bind_key_nmm_fire, kSpace);
    script::SetGlobal(var::bind_key_nmm_ability, kQ);
}

struct Player {
    double number = 0;
    double pad = -1;
    double withKeyboard = 0;
    double noMouse = 0;
};

// A run whose player is made in frame 1 and reads its input in every step.
struct PlayerRun : StepRun {
    int32_t player = -1;
    Player config;
    // The device the player's own Step was kept from, for the test's read.
    void GiveDeviceBack() const {
        script::SetOf(player, var::player_pad, config.pad);
        script::SetGlobal(var::with_keyboard, config.withKeyboard);
    }
    PlayerRun(const Player& p, std::vector<Step> table, std::function<void()> bind = BindKeys)
        : StepRun(std::move(table)), config(p) {
        setup = [this, p, bind](CInstance* self, CInstance* other) {
            playertest::SpawnAsGenerator spawn(int32_t(p.number), true);  // the player's Create reads its number there
            player = int32_t(script::BuiltinReal(self, other, game::builtin::instance_create_depth, 0, 0, 0,
                                                 kPlayerObject));
            script::SetOf(player, var::player_number, p.number);
            script::SetOf(player, var::player_pad, p.pad);
            script::SetGlobal(var::with_keyboard, p.withKeyboard);
            script::SetGlobal(var::no_mouse, p.noMouse);
            bind();
        };
        // The test reads the input once a step, from the controller's End
        // Step: the player's own Step reads it as a player without a device
        // would, not at all.
        harness.WatchEvent(game::event::o_Player_Step_0, [this](CInstance* self, CInstance*) {
            if (!self || self->id != player) return;
            script::Set(self, var::player_pad, -1);
            script::SetGlobal(var::with_keyboard, -1);
        });
        read = [this](CInstance* self, CInstance* other, const Step&) {
            GiveDeviceBack();
            Preset(player, kOutputs);
            RunAs(self, other, player, game::row::Input);
            return Line(player, kOutputs, kKeyboardOnly, "keyboard-only");
        };
    }
};

TEST(GameInput, TheKeyboardPlayerMovesByItsBindingsAndFiresWithTheMouse) {
    PlayerRun run({.number = 0, .withKeyboard = 0, .noMouse = 0},
                  {
                      {.expected = "key_change kept"},
                      {.keys = {kD}, .expected = "key_right=1 xaxis=1 key_change kept"},
                      {.keys = {kD, kA}, .expected = "key_right=1 key_left=1 key_change kept"},
                      {.keys = {kW}, .expected = "key_up=1 yaxis=-1 key_change kept"},
                      {.keys = {kS, kRight, kLeft, kUp},
                       .expected = "key_down=1 key_fire_right=1 key_fire_left=1 key_fire_up=1 popup_yaxis=-1 yaxis=1 "
                                   "key_change kept"},
                      // The arrows steer the popups; with the mouse on they do not aim.
                      {.keys = {kRight, kL},
                       .expected = "key_fire_right=1 key_fire_right2=1 popup_xaxis=1 key_change kept"},
                      {.keys = {kEscape}, .expected = "key_start=1 key_back=1 key_change kept"},
                      {.keys = {kEscape}, .expected = "key_change kept"},
                      {.keys = {kEnter, kE, kX}, .expected = "key_action=1 key_action2=1 key_dismis=1 key_change kept"},
                      {.buttons = {1}, .expected = "key_fire=1 key_change kept"},
                      {.buttons = {1, 2}, .expected = "key_fire=1 key_ability=1 key_change kept"},
                      // With the mouse on, the ability is held, not pressed.
                      {.buttons = {2}, .expected = "key_ability=1 key_change kept"},
                      // The keyboard-only fire and ability keys do nothing with the mouse on.
                      {.keys = {kSpace, kQ}, .expected = "key_change kept"},
                  });
    run.Check();
}

TEST(GameInput, InKeyboardOnlyModeTheArrowsAndAimBindingsAimEachDirectionOnce) {
    PlayerRun run({.number = 0, .withKeyboard = 0, .noMouse = 1},
                  {
                      {.keys = {kRight, kL},
                       .expected = "key_fire_right=1 key_fire_right2=1 popup_xaxis=1 fire_xaxis=1 key_change kept"},
                      {.keys = {kLeft, kL},
                       .expected = "key_fire_left=1 key_fire_right2=1 popup_xaxis=-1 key_change kept"},
                      {.keys = {kK}, .expected = "key_fire_down2=1 fire_yaxis=1 key_change kept"},
                      {.keys = {kUp, kI},
                       .expected = "key_fire_up=1 key_fire_up2=1 popup_yaxis=-1 fire_yaxis=-1 key_change kept"},
                      {.keys = {kJ, kDown},
                       .expected = "key_fire_down=1 key_fire_left2=1 popup_yaxis=1 fire_xaxis=-1 fire_yaxis=1 "
                                   "key_change kept"},
                      // Fire is held, the ability pressed.
                      {.keys = {kSpace, kQ}, .expected = "key_fire=1 key_ability=1 key_change kept"},
                      {.keys = {kSpace, kQ}, .expected = "key_fire=1 key_change kept"},
                      {.keys = {kSpace}, .again = {kQ}, .expected = "key_fire=1 key_ability=1 key_change kept"},
                      // The mouse buttons do nothing here.
                      {.buttons = {1, 2}, .expected = "key_change kept"},
                  });
    run.Check();
}

// A code beyond the 256 key codes reads as never held, not as the key it
// would wrap to, and a huge one does no harm.
TEST(GameInput, ABindingOutsideTheKeyCodesNeverReadsAsHeld) {
    PlayerRun run({.number = 0, .withKeyboard = 0, .noMouse = 1},
                  {
                      {.keys = {kD, kA, kE, kSpace, kQ, kW}, .expected = "key_change kept"},
                      {.keys = {kD, kA, kE, kSpace, kQ, kW}, .again = {kE, kQ}, .expected = "key_change kept"},
                  },
                  [] {
                      BindKeys();
                      script::SetGlobal(var::bind_key_right, kD + 256);
                      script::SetGlobal(var::bind_key_left, kA + 512);
                      script::SetGlobal(var::bind_key_action, kE + 256);
                      script::SetGlobal(var::bind_key_nmm_fire, kSpace + 256);
                      script::SetGlobal(var::bind_key_nmm_ability, kQ + 256);
                      script::SetGlobal(var::bind_key_up, 1e10);
                  });
    run.Check();
}

// The step that loses the focus still moves; from the next one the movement
// keys read as up until pressed again, while the arrows and the other keys
// go on as held.
TEST(GameInput, LosingTheFocusLetsGoOfTheMovementKeysFromTheNextStep) {
    PlayerRun run({.number = 0, .withKeyboard = 0, .noMouse = 1},
                  {
                      {.keys = {kD}, .expected = "key_right=1 xaxis=1 key_change kept"},
                      {.keys = {kD}, .focus = false, .expected = "key_right=1 xaxis=1 key_change kept"},
                      {.keys = {kD}, .expected = "key_change kept"},
                      {.keys = {kD}, .expected = "key_change kept"},
                      {.keys = {kD}, .again = {kD}, .expected = "key_right=1 xaxis=1 key_change kept"},
                      {.keys = {kD, kRight, kSpace}, .focus = false,
                       .expected = "key_right=1 key_fire_right=1 popup_xaxis=1 xaxis=1 key_fire=1 fire_xaxis=1 "
                                   "key_change kept"},
                      {.keys = {kD, kRight, kSpace}, .focus = false,
                       .expected = "key_fire_right=1 popup_xaxis=1 key_fire=1 fire_xaxis=1 key_change kept"},
                      // Without the focus a new press still counts in its own step.
                      {.keys = {kD, kRight, kSpace}, .again = {kD}, .focus = false,
                       .expected = "key_right=1 key_fire_right=1 popup_xaxis=1 xaxis=1 key_fire=1 fire_xaxis=1 "
                                   "key_change kept"},
                      {.keys = {kD, kRight, kSpace},
                       .expected = "key_fire_right=1 popup_xaxis=1 key_fire=1 fire_xaxis=1 key_change kept"},
                  });
    run.Check();
}

// The keyboard player never reads a pad, even its own connected one.
TEST(GameInput, TheKeyboardPlayerIgnoresThePadItNames) {
    const XInputPadState busy = Pad(kFaceA | kFaceY | kStart | kBumperR, -32768, 32767, 32767, 0, 255, 255);
    PlayerRun run({.number = 2, .pad = 0, .withKeyboard = 2, .noMouse = 1},
                  {
                      {.pads = {busy, busy}, .expected = "key_change kept"},
                      {.keys = {kD}, .pads = {busy, busy}, .expected = "key_right=1 xaxis=1 key_change kept"},
                  });
    run.Check();
}

// A gamepad player: the left stick moves past the dead zone of 0.05, the
// D-pad only while paused, triggers and bumpers fire and use the ability,
// the right stick aims, the face buttons and start are pressed values, and
// the keyboard does nothing.
TEST(GameInput, AGamepadPlayerReadsItsPadAtAFineDeadZone) {
    PlayerRun run({.number = 1, .pad = 0, .withKeyboard = 0, .noMouse = 0},
                  {
                      {.expected = "keyboard-only kept"},
                      {.keys = {kD, kEscape, kEnter}, .buttons = {1}, .pads = {Pad(0, 983)},
                       .expected = "keyboard-only kept"},
                      {.pads = {Pad(0, -32768, 32767)}, .expected = "keyboard-only kept xaxis=-1 yaxis=-1"},
                      {.pads = {Pad(0, 1966)}, .expected = "keyboard-only kept xaxis=0.01052"},
                      {.pads = {Pad(0, 16384)}, .expected = "keyboard-only kept xaxis=0.4737"},
                      // During play the D-pad does not move the player; paused it wins where pressed.
                      {.pads = {Pad(kPadRight, -32768)}, .expected = "keyboard-only kept xaxis=-1"},
                      {.pads = {Pad(kPadRight, -32768)}, .paused = 1, .expected = "keyboard-only kept xaxis=1"},
                      {.pads = {Pad(0, -32768)}, .paused = 1, .expected = "keyboard-only kept xaxis=-1"},
                      {.pads = {Pad(kPadUp, 16384, -32768)}, .paused = 1,
                       .expected = "keyboard-only kept xaxis=0.4737 yaxis=-1"},
                      {.pads = {Pad(kPadLeft | kPadRight | kPadDown, 16384, 32767)}, .paused = 1,
                       .expected = "keyboard-only kept xaxis=0.4737 yaxis=1"},
                      {.pads = {Pad(0, 0, 0, 0, 0, 0, 255)}, .expected = "keyboard-only kept key_fire=1"},
                      {.pads = {Pad(kBumperR)}, .expected = "keyboard-only kept key_fire=1"},
                      {.pads = {Pad(0, 0, 0, 0, 0, 255, 0)}, .expected = "keyboard-only kept key_ability=1"},
                      {.pads = {Pad(kBumperL)}, .expected = "keyboard-only kept key_ability=1"},
                      {.pads = {Pad(kBumperL | kBumperR, 0, 0, 0, 0, 255, 255)},
                       .expected = "keyboard-only kept key_fire=1 key_ability=1"},
                      // A trigger short of half way is not held.
                      {.pads = {Pad(0, 0, 0, 0, 0, 100, 100)}, .expected = "keyboard-only kept"},
                      {.pads = {Pad(0, 0, 0, 32767, -16384)},
                       .expected = "keyboard-only kept fire_xaxis=1 fire_yaxis=0.4737"},
                      {.pads = {Pad(kStart | kFaceA | kFaceB | kFaceX | kFaceY)},
                       .expected = "keyboard-only kept key_start=1 key_action=1 key_back=1 key_dismis=1 key_change=1"},
                      {.pads = {Pad(kStart | kFaceA | kFaceB | kFaceX | kFaceY)}, .expected = "keyboard-only kept"},
                  });
    run.Check();
}

// Only the pad in player_pad counts; none at all reads as a lost pad.
TEST(GameInput, AGamepadPlayerReadsOnlyItsOwnPad) {
    const XInputPadState busy = Pad(kFaceA | kFaceX | kBumperR, -32768, 32767, 32767, 0, 255, 255);
    for (const double pad : {1.0, -1.0, 3.0}) {
        SCOPED_TRACE("player_pad " + Num(pad));
        PlayerRun run({.number = 1, .pad = pad, .withKeyboard = 0},
                      {
                          {.pads = {busy, Pad()}, .expected = "keyboard-only kept"},
                          {.pads = {Pad(), Pad(kFaceB)},
                           .expected = pad == 1 ? "keyboard-only kept key_back=1" : "keyboard-only kept"},
                      });
        run.Check();
    }
}

// A lost pad reads as released: every value the pad gives is 0, key_dismis
// too, so no press repeats while it is away; it reads again once back.
TEST(GameInput, ALostPadReadsAsReleased) {
    const XInputPadState busy = Pad(kFaceX | kFaceA | kStart | kBumperL, -32768, 0, 32767, 0, 0, 255);
    PlayerRun run({.number = 1, .pad = 0, .withKeyboard = 0},
                  {
                      {.pads = {busy},
                       .expected = "keyboard-only kept xaxis=-1 key_fire=1 key_ability=1 fire_xaxis=1 key_start=1 "
                                   "key_action=1 key_dismis=1"},
                      {.pads = {busy}, .plugged = {false, true}, .expected = "keyboard-only kept"},
                      {.pads = {busy}, .plugged = {false, true}, .expected = "keyboard-only kept"},
                      {.pads = {Pad(0, 16384)}, .expected = "keyboard-only kept xaxis=0.4737"},
                  });
    run.Check();
}

// The dead zone is the pad's own: the menu reader sets 0.6 on the same pad,
// and each reader sets its own just before reading, in either order.
TEST(GameInput, ThePlayerAndTheMenuReadOnePadEachAtItsOwnDeadZone) {
    for (const bool menuFirst : {true, false}) {
        SCOPED_TRACE(menuFirst ? "the menu reads first" : "the player reads first");
        PlayerRun run({.number = 1, .pad = 0, .withKeyboard = 0},
                      {
                          {.pads = {Pad(0, 16384)}, .expected = "player 0.4737 menu 0"},
                          {.pads = {Pad(0, 21299)}, .expected = "player 0.6316 menu 0.125"},
                      });
        run.read = [&run, menuFirst](CInstance* self, CInstance* other, const Step&) {
            run.GiveDeviceBack();
            script::Set(self, var::pad_num, 0);
            auto menu = [&] {
                script::Value r;
                script::Script(self, other, r, game::row::InputMenu);
            };
            if (menuFirst) menu();
            RunAs(self, other, run.player, game::row::Input);
            if (!menuFirst) menu();
            return "player " + Num(script::GetOf(run.player, var::xaxis)) + " menu " +
                   Num(script::Get(self, var::xaxis));
        };
        run.Check();
    }
}

}  // namespace player_input
