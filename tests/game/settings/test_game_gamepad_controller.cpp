// Pad slots through the real start-up of the generated game: virtual pads
// pressed and pushed, o_GamepadController instances as the controller makes
// them, and player_gamepad, the menu slots and the smoke call read back.
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace gamepad_controller {

using settingsgame::Num;
using settingsgame::SettingsRun;
namespace var = game::var;

constexpr uint16_t kStart = 0x10;            // the XInput start button
constexpr uint16_t kFaceA = 0x1000;

int32_t Make(CInstance* self, CInstance* other, int32_t object, double depth = 0) {
    return int32_t(script::BuiltinReal(self, other, game::builtin::instance_create_depth, 0, 0, depth, object));
}

void Slots(std::initializer_list<double> pads) {
    int32_t i = 0;
    for (double p : pads) script::SetGlobal(var::player_gamepad, p, i++);
}

std::string SlotText() {
    std::string text = "slots";
    for (int32_t i = 0; i < 4; ++i) text += " " + Num(script::GetGlobal(var::player_gamepad, i));
    return text + " next " + Num(script::GetGlobal(var::player_gamepad_last_used));
}

// The run: four virtual pads plugged, a controller instance per pad listed
// (made in frame 1's End Step as the flow controller makes them), the slots
// and the menu scene set up by `setup`, pad input from frame 3; the slots are
// reported after frame `frames` - 1.
struct PadRun : SettingsRun {
    std::vector<int32_t> instances;
    std::function<void(CInstance*, CInstance*)> setup;
    std::function<void(int32_t, CInstance*, CInstance*)> later;
    PadRun(std::initializer_list<int32_t> pads) {
        for (int32_t pad = 0; pad < 4; ++pad) harness.PlugPad(0, pad, true);
        std::vector<int32_t> list(pads);
        each = [this, list](int32_t frame, CInstance* self, CInstance* other) {
            if (frame == 1) {
                // Each case sets the menu scene up itself: the one the creation
                // made goes, with its figures, which read their pads each step.
                script::Value r;
                script::Builtin(self, other, r, game::builtin::instance_destroy, game::object::o_MainMenuGenerator);
                script::Builtin(self, other, r, game::builtin::instance_destroy, game::object::o_PlayerMenu);
                script::SetGlobal(var::player_gamepad_last_used, 0);
                Slots({-1, -1, -1, -1});
                for (int32_t pad : list) {
                    const int32_t id = Make(self, other, game::object::o_GamepadController, 100);
                    script::SetOf(id, var::pad_num, pad);
                    instances.push_back(id);
                }
                if (setup) setup(self, other);
            }
            if (later) later(frame, self, other);
        };
        harness.beforeFrame = [this](int32_t frame) {
            if (frame == harness.Frames()) harness.Report(SlotText());
        };
    }
};

XInputPadState Buttons(uint16_t buttons) {
    XInputPadState s;
    s.buttons = buttons;
    return s;
}

// A touched pad that drives no slot takes the first free one, paused or not.
TEST(GameGamepadController, ATouchedPadTakesTheFirstFreeSlotEvenWhilePaused) {
    for (const double paused : {0.0, 1.0}) {
        PadRun run({0});
        run.paused = paused;
        run.setup = [](CInstance*, CInstance*) { Slots({5, -1, 6, -1}); };
        run.harness.PadState(3, 0, Buttons(kStart));
        EXPECT_EQ(run.Run(5), "slots 5 0 6 -1 next 0\n") << "paused " << paused;
    }
}

// Any of the buttons counts, and an axis only beyond 0.5 either way.
TEST(GameGamepadController, AButtonOrAnAxisBeyondAHalfIsActivity) {
    struct Case {
        const char* name;
        XInputPadState state;
        bool takes;
    };
    XInputPadState half, beyond, back, rightStick, none;
    half.thumbLX = 16384;  // 0.5
    beyond.thumbLX = 19661;  // 0.6
    back.thumbLY = -19661;
    rightStick.thumbRY = 19661;
    for (const Case& c : {Case{"face button", Buttons(kFaceA), true}, Case{"start", Buttons(kStart), true},
                          Case{"stick at 0.5", half, false}, Case{"stick at 0.6", beyond, true},
                          Case{"stick at -0.6", back, true}, Case{"right stick", rightStick, true},
                          Case{"nothing", none, false}}) {
        PadRun run({2});
        run.harness.PadState(3, 2, c.state);
        EXPECT_EQ(run.Run(5), c.takes ? "slots 2 -1 -1 -1 next 0\n" : "slots -1 -1 -1 -1 next 0\n") << c.name;
    }
}

// All four slots taken: in the menu scene the pad takes over the slot in
// turn, which then moves on (3 wraps to 0); outside it nothing changes; an
// assigned pad never changes the slots.
TEST(GameGamepadController, WithAllSlotsTakenTheMenuSceneHandsOutTheNextSlotInTurn) {
    {
        PadRun run({0, 1});
        run.setup = [](CInstance* self, CInstance* other) {
            Slots({7, 8, 9, 10});
            script::SetGlobal(var::player_gamepad_last_used, 3);
            Make(self, other, game::object::o_MainMenuGenerator);
        };
        run.harness.PadState(3, 0, Buttons(kStart));
        run.harness.PadState(5, 1, Buttons(kFaceA));
        EXPECT_EQ(run.Run(7), "slots 1 8 9 0 next 1\n");
    }
    {
        PadRun run({0});
        run.setup = [](CInstance*, CInstance*) { Slots({7, 8, 9, 10}); };
        run.harness.PadState(3, 0, Buttons(kStart));
        EXPECT_EQ(run.Run(5), "slots 7 8 9 10 next 0\n");
    }
    {
        PadRun run({0});
        run.setup = [](CInstance* self, CInstance* other) {
            Slots({-1, 0, -1, -1});
            Make(self, other, game::object::o_MainMenuGenerator);
        };
        run.harness.PadState(3, 0, Buttons(kStart));
        EXPECT_EQ(run.Run(5), "slots -1 0 -1 -1 next 0\n");
    }
}

// A pad that goes away frees its slot; in the menu scene a joined gamepad
// player's menu slot leaves (inactive, invisible, not ready, with the smoke),
// but the keyboard player's stays.
TEST(GameGamepadController, APadThatGoesAwayFreesItsSlotAndItsJoinedMenuSlot) {
    struct Case {
        const char* name;
        bool menuScene;
        double playerNumber;  // of menu slot 2; with_keyboard is 0
        std::string expected;
    };
    const Case cases[] = {
        {"a gamepad player in the menu", true, 2,
         "slots -1 -1 -1 -1 next 0\nmenu slot 2: active 0 visible 0 ready 0 smoke 2 1\n"},
        {"the keyboard player in the menu", true, 0,
         "slots -1 -1 -1 -1 next 0\nmenu slot 2: active 1 visible 1 ready 1 smoke none\n"},
        {"no menu: the first slot only", false, 2, "slots -1 -1 0 -1 next 0\n"},
    };
    for (const Case& c : cases) {
        PadRun run({0});
        int32_t menuSlot = -1;
        std::string smoke = "none";
        run.harness.WatchScript(game::row::SelectSmoke, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
            smoke = argc == 2 ? Num(ScriptValue_ToReal(*args[0])) + " " + Num(ScriptValue_ToReal(*args[1])) : "?";
        });
        run.setup = [&](CInstance* self, CInstance* other) {
            script::SetGlobal(var::with_keyboard, 0);
            if (!c.menuScene) {
                Slots({-1, 0, 0, -1});
                return;
            }
            Slots({-1, -1, 0, -1});
            const int32_t generator = Make(self, other, game::object::o_MainMenuGenerator);
            for (int32_t i = 0; i < 4; ++i) {
                const int32_t m = Make(self, other, game::object::o_PlayerMenu);
                script::SetOf(generator, var::menu_player, m, i);
                if (i == 2) menuSlot = m;
            }
            // A joined player's figure, shown (its creation leaves it hidden).
            script::SetOf(menuSlot, var::active, 1);
            script::SetOf(menuSlot, var::visible, 1);
            script::SetOf(menuSlot, var::player_number, c.playerNumber);
            script::SetOf(menuSlot, var::player_ready, 1);
            script::SetOf(menuSlot, var::locked, 1);
        };
        run.later = [&](int32_t frame, CInstance* self, CInstance* other) {
            if (frame == 3) {
                CInstance* s = self;
                CInstance* o = other;
                script::With(s, o, run.instances[0], [&] {
                    script::Value r;
                    script::Builtin(s, o, r, game::builtin::instance_destroy);
                });
            }
            if (frame == 4 && c.menuScene)
                run.harness.Report("menu slot 2: active " + Num(script::GetOf(menuSlot, var::active)) + " visible " +
                                   Num(script::GetOf(menuSlot, var::visible)) + " ready " +
                                   Num(script::GetOf(menuSlot, var::player_ready)) + " smoke " + smoke);
        };
        std::string report = run.Run(5);
        // The slots line comes last: put it first as the cases list it.
        if (c.menuScene) {
            const size_t cut = report.find("slots");
            report = report.substr(cut) + report.substr(0, cut);
        }
        EXPECT_EQ(report, c.expected) << c.name;
    }
}

}  // namespace gamepad_controller
