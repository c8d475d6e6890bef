// The main menu's upkeep in the controller's step through the real start-up,
// with the menu's scene generator and its four menu players made between
// frames: the ambience follows the volume, a camera pan lands in one second,
// the countdown to the next daily run, the button hints' spacing and the
// repeat of held menu directions.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace controller_menu {

using gameharness::GameHarness;
namespace var = game::var;
namespace builtin = game::builtin;
constexpr int32_t kGenerator = game::object::o_MainMenuGenerator;
constexpr int32_t kMenuStart = 3;        // the frame the menu is made before

std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d + 0.0);
    return text;
}

using gametest::First;
CInstance* Controller() { return First(game::object::o_MainController); }
bool IsController(const CInstance* self) { return self && self->objectIndex == game::object::o_MainController; }

// The menu: the generator (the creation's own, once it makes one) and four
// menu players, numbered 0 to 3, not joined, without pads.
struct Menu {
    CInstance* generator = nullptr;
    CInstance* players[4] = {};
};
Menu MakeMenu() {
    using namespace script;
    Menu menu;
    CInstance* c = Controller();
    if (!c) return menu;
    Value r;
    if (!First(kGenerator)) Builtin(c, c, r, builtin::instance_create_depth, 0, 0, 0, kGenerator);
    menu.generator = First(kGenerator);
    for (int32_t i = 0; i < 4; ++i) {
        Builtin(c, c, r, builtin::instance_create_depth, 0, 0, 0, game::object::o_PlayerMenu);
        menu.players[i] = InstanceHash::Find(static_cast<int32_t>(r.Real()));
        if (!menu.generator || !menu.players[i]) continue;
        Set(menu.generator, var::menu_player, menu.players[i]->id, i);
        Set(menu.players[i], var::player_number, i);
        Set(menu.players[i], var::active, 0);
        Set(menu.players[i], var::xaxis, 0);
        Set(menu.players[i], var::yaxis, 0);
        // The figure's own step names its unready button; the menu draws it.
        Set(menu.players[i], var::btn_unready, 0);
        SetGlobal(var::player_gamepad, -1, i);
    }
    return menu;
}

// A run of the generated game with the rows of this issue that may not have
// landed yet stood in, the menu made before kMenuStart, the controller's
// Step and the End Steps at the test's dtr, and a look at the controller
// right after its Step (its End Step, before the alarms count).
struct MenuRun {
    GameHarness harness;
    Menu menu;
    std::shared_ptr<double> dtr = std::make_shared<double>(1.0);
    std::function<void(int32_t frame, Menu&)> before;
    std::function<void(int32_t frame, CInstance* controller, Menu&)> afterStep;

    MenuRun() {
        gametest::UseGameTable(harness);
        auto held = dtr;
        harness.WatchEvent(game::event::o_MainController_Step_0,
                           [held](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        harness.WatchEvent(game::event::o_Delta_Step_2, [this, held](CInstance* self, CInstance*) {
            script::SetGlobal(var::dtr, *held);
            const int32_t frame = harness.FramesStarted() - 1;
            if (IsController(self) && frame >= kMenuStart && afterStep) afterStep(frame, self, menu);
        });
        harness.beforeFrame = [this](int32_t frame) {
            if (frame == kMenuStart) menu = MakeMenu();
            if (frame >= kMenuStart && before) before(frame, menu);
        };
    }
    std::string Run(int32_t frames) {
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 0) << harness.output;
        return harness.report;
    }
};

// ---------------------------------------------------------------------------
// Camera pan

double Smootherstep(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

struct PanCase {
    double dtr;
    int32_t moving;  // steps that interpolate before the one that lands
};

// A pan interpolates on the smootherstep curve of the time before each
// step's share, locks menu input while it runs and lands on cam_pos in the
// step whose share would reach one second.
TEST(GameControllerMenu, ACameraPanLandsInTheStepThatReachesOneSecond) {
    const PanCase cases[] = {{1, 59}, {2, 29}, {3, 19}, {2.5, 23}};
    for (const PanCase& c : cases) {
        SCOPED_TRACE("dtr " + Num(c.dtr));
        MenuRun run;
        *run.dtr = c.dtr;
        run.before = [](int32_t frame, Menu&) {
            if (frame != kMenuStart) return;
            CInstance* self = Controller();
            script::Set(self, var::cam_old_y, 167);
            script::Set(self, var::game_room_yview, 167);
            script::Set(self, var::cam_pos, 437);
            script::Set(self, var::cam_time, 0);
            script::Set(self, var::cam_stops, 0);
            script::SetGlobal(var::menu_lock, 0);
        };
        run.afterStep = [&run](int32_t frame, CInstance* self, Menu&) {
            if (frame > kMenuStart + 70) return;
            run.harness.Report(std::to_string(frame - kMenuStart) + " " + Num(script::Get(self, var::game_room_yview)) +
                               " lock " + Num(script::GetGlobal(var::menu_lock)) + " stops " +
                               Num(script::Get(self, var::cam_stops)) + " time " + Num(script::Get(self, var::cam_time)));
        };
        const std::string report = run.Run(kMenuStart + 72);
        std::string expected;
        double t = 0;
        const double d = 1.0 / (60.0 / c.dtr);
        for (int32_t k = 0; k <= 70; ++k) {
            if (k < c.moving) {
                expected += std::to_string(k) + " " + Num(167 + (437 - 167) * Smootherstep(t)) + " lock 1 stops 0 time " +
                            Num(t + d) + "\n";
                t += d;
            } else {
                expected += std::to_string(k) + " 437 lock 0 stops 1 time 0\n";
            }
        }
        EXPECT_EQ(report, expected);
    }
}

// With no time passing the pan holds where it is, menu input locked.
TEST(GameControllerMenu, APanWithoutFrameTimeStaysLocked) {
    MenuRun run;
    *run.dtr = 0;
    run.before = [](int32_t frame, Menu&) {
        if (frame != kMenuStart) return;
        script::Set(Controller(), var::cam_pos, 437);
        script::Set(Controller(), var::cam_stops, 0);
    };
    run.afterStep = [&run](int32_t frame, CInstance* self, Menu&) {
        if (frame == kMenuStart + 30)
            run.harness.Report(Num(script::Get(self, var::game_room_yview)) + " lock " +
                               Num(script::GetGlobal(var::menu_lock)) + " stops " + Num(script::Get(self, var::cam_stops)));
    };
    EXPECT_EQ(run.Run(kMenuStart + 32), "167 lock 1 stops 0\n");
}

// Without the generator no pan moves: the upkeep does not run.
TEST(GameControllerMenu, WithoutTheGeneratorThePanDoesNotMove) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    harness.beforeFrame = [](int32_t frame) {
        CInstance* c = Controller();
        if (!c) return;
        // The creation makes the generator: it goes before the pan is asked for.
        if (frame == 2) {
            script::Value r;
            script::Builtin(c, c, r, game::builtin::instance_destroy, kGenerator);
        }
        if (frame != 3 || First(kGenerator)) return;
        script::Set(c, var::cam_pos, 437);
        script::Set(c, var::cam_stops, 0);
    };
    harness.WatchEvent(game::event::o_MainController_Draw_77, [&harness](CInstance* self, CInstance*) {
        if (harness.FramesStarted() - 1 == 10)
            harness.Report(First(kGenerator) ? "a generator exists"
                                             : Num(script::Get(self, var::game_room_yview)) + " stops " +
                                                   Num(script::Get(self, var::cam_stops)));
    });
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 12), 0) << harness.output;
    EXPECT_EQ(harness.report, "167 stops 0\n");
}

// ---------------------------------------------------------------------------
// Daily countdown

struct CountdownCase {
    double menuContent, dailyPlayed;
    double secondsLeft;    // reported at the frame before, as microseconds
    const char* expected;  // the daily entry's text after the step
};

TEST(GameControllerMenu, TheDailyCountdownShowsHoursMinutesAndSeconds) {
    const CountdownCase cases[] = {
        {7, 1, 100000.5, "27:46:40"}, {7, 1, 3725.5, "1:02:05"},   {7, 1, 5 * 3600 + 7 * 60 + 9.5, "5:07:09"},
        {7, 1, 36000.5, "10:00:00"},  {7, 1, 59.9, "0:00:59"},     {7, 1, 0, "0:00:00"},
        {7, 1, -5, "0:00:00"},        {7, 1, 1e6 * 3600 + 0.5, "1000000:00:00"},
        {6, 1, 3725.5, "untouched"},  {7, 0, 3725.5, "untouched"}, {0, 1, 3725.5, "untouched"},
    };
    MenuRun run;
    const int32_t first = kMenuStart + 1;
    run.before = [&](int32_t frame, Menu& menu) {
        const int32_t n = frame - first;
        if (n < 0 || n >= int32_t(std::size(cases)) || !menu.generator) return;
        CInstance* self = Controller();
        script::Value untouched("untouched");
        script::Write(menu.generator, var::menu.slot, *untouched, 2);
        script::Set(self, var::menu_story_daily, 2);
        script::SetGlobal(var::menu_content, cases[n].menuContent);
        script::Set(self, var::daily_played, cases[n].dailyPlayed);
        script::Set(self, var::current_time_now, script::BuiltinReal(self, self, builtin::get_timer));
        script::Set(self, var::server_new_daily_in, cases[n].secondsLeft * 1e6);
    };
    run.afterStep = [&](int32_t frame, CInstance*, Menu& menu) {
        const int32_t n = frame - first;
        if (n < 0 || n >= int32_t(std::size(cases))) return;
        script::Value text;
        script::Read(menu.generator, var::menu.slot, *text, 2);
        run.harness.Report(Num(cases[n].secondsLeft) + " s: " +
                           (text->GetStringText() ? text->GetStringText() : "not a text"));
    };
    const std::string report = run.Run(first + int32_t(std::size(cases)) + 1);
    std::string expected;
    for (const CountdownCase& c : cases) expected += Num(c.secondsLeft) + " s: " + c.expected + "\n";
    EXPECT_EQ(report, expected);
}

// ---------------------------------------------------------------------------
// Gamepad flags and button hints

struct HintCase {
    const char* name;
    double state, popupMode, menuContent, popupContent, popupIndex;
    double withKeyboard, keyboardFree;
    double pads[4];    // player_gamepad
    double active[4];  // the menu players' joined flags
    double hints;      // ui_hints after the step (77: kept)
    double useGamepad;
};

TEST(GameControllerMenu, TheHintsSpacingFollowsTheMenuPopupAndDevices) {
    const HintCase cases[] = {
        {"menu, first page", 1212, 0, 0, 0, 0, -1, 1, {-1, -1, -1, -1}, {0, 0, 0, 0}, 240, 0},
        {"menu, another page", 1212, 0, 3, 0, 0, -1, 1, {-1, -1, -1, -1}, {0, 0, 0, 0}, 160, 0},
        {"menu, popup 3 line 2", 1212, 1, 0, 3, 2, -1, 1, {-1, -1, -1, -1}, {0, 0, 0, 0}, 240, 0},
        {"menu, popup 3 line 3", 1212, 1, 0, 3, 3, -1, 1, {-1, -1, -1, -1}, {0, 0, 0, 0}, 160, 0},
        {"menu, popup 2 line 0", 1212, 1, 0, 2, 0, -1, 1, {-1, -1, -1, -1}, {0, 0, 0, 0}, 160, 0},
        {"select, nobody on keys", 1224, 0, 0, 0, 0, -1, 0, {-1, -1, -1, -1}, {0, 0, 0, 0}, 120, 0},
        {"select, keyboard player without pad", 1224, 0, 0, 0, 0, 1, 0, {-1, -1, -1, -1}, {0, 1, 0, 0}, 160, 0},
        {"select, keyboard player with a pad", 1224, 0, 0, 0, 0, 1, 0, {-1, 2, -1, -1}, {0, 1, 0, 0}, 120, 0},
        {"select, keyboard free, no pads", 1224, 0, 0, 0, 0, -1, 1, {-1, -1, -1, -1}, {0, 0, 0, 0}, 240, 0},
        {"select, keyboard free, a pad player", 1224, 0, 0, 0, 0, -1, 1, {-1, -1, 0, -1}, {0, 0, 1, 0}, 120, 1},
        {"select, pad not joined", 1224, 0, 0, 0, 0, -1, 1, {-1, -1, 0, -1}, {0, 0, 0, 0}, 240, 0},
        {"select, only the keyboard player's pad", 1224, 0, 0, 0, 0, 0, 1, {1, -1, -1, -1}, {1, 0, 0, 0}, 240, 0},
        {"select, a later pad player", 1224, 0, 0, 0, 0, 0, 1, {1, -1, -1, 3}, {1, 0, 0, 1}, 120, 1},
        {"select, popup 3 line 1", 1224, 1, 0, 3, 1, -1, 0, {-1, -1, -1, -1}, {0, 0, 0, 0}, 240, 0},
        {"select, popup 1", 1224, 1, 0, 1, 0, -1, 0, {-1, -1, -1, -1}, {0, 0, 0, 0}, 160, 0},
        {"running level keeps it", 1210, 0, 0, 0, 0, -1, 1, {-1, -1, -1, -1}, {0, 0, 0, 0}, 77, 0},
        {"loading keeps it", 1211, 1, 0, 3, 0, 1, 0, {-1, -1, -1, -1}, {0, 1, 0, 0}, 77, 0},
    };
    MenuRun run;
    const int32_t first = kMenuStart + 1;
    run.before = [&](int32_t frame, Menu& menu) {
        const int32_t n = frame - first;
        if (n < 0 || n >= int32_t(std::size(cases))) return;
        const HintCase& c = cases[n];
        CInstance* self = Controller();
        script::Set(self, var::state, c.state);
        script::Set(self, var::mm_popup_mode, c.popupMode);
        script::Set(self, var::ui_hints, 77);
        script::Set(self, var::player_use_gamepad, 9);
        script::SetGlobal(var::menu_content, c.menuContent);
        script::SetGlobal(var::popup_content, c.popupContent);
        script::SetGlobal(var::popup_index, c.popupIndex);
        script::SetGlobal(var::with_keyboard, c.withKeyboard);
        script::SetGlobal(var::menu_keyboard_free, c.keyboardFree);
        for (int32_t i = 0; i < 4; ++i) {
            script::SetGlobal(var::player_gamepad, c.pads[i], i);
            if (!menu.players[i]) continue;
            script::Set(menu.players[i], var::active, c.active[i]);
            // As the controller hands each figure its slot's pad: a joined
            // figure that is not the keyboard's and has none leaves its slot.
            script::Set(menu.players[i], var::pad_num, c.pads[i]);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance* self, Menu& menu) {
        const int32_t n = frame - first;
        if (n < 0 || n >= int32_t(std::size(cases))) return;
        std::string pads;
        for (CInstance* player : menu.players) pads += " " + Num(player ? script::Get(player, var::pad_num) : -99);
        run.harness.Report(std::string(cases[n].name) + ": hints " + Num(script::Get(self, var::ui_hints)) +
                           ", gamepad " + Num(script::Get(self, var::player_use_gamepad)) + ", any pad " +
                           Num(script::GetGlobal(var::menu_gamepad)) + ", pads" + pads);
    };
    const std::string report = run.Run(first + int32_t(std::size(cases)) + 1);
    std::string expected;
    for (const HintCase& c : cases) {
        std::string pads;
        bool any = false;
        for (double pad : c.pads) {
            pads += " " + Num(pad);
            any = any || pad != -1;
        }
        expected += std::string(c.name) + ": hints " + Num(c.hints) + ", gamepad " + Num(c.useGamepad) + ", any pad " +
                    (any ? "1" : "0") + ", pads" + pads + "\n";
    }
    EXPECT_EQ(report, expected);
}

// ---------------------------------------------------------------------------
// Menu move repeat

struct RepeatCase {
    const char* name;
    int32_t key;              // an arrow key held, or 0
    int32_t player;           // a menu player whose axis is pushed, or -1
    bool horizontal;          // the menu player's axis: xaxis, else yaxis
    std::vector<int32_t> on;  // frames (from the menu's first) with the direction pushed
    std::vector<int32_t> verticalMoves, horizontalMoves;
};

std::vector<int32_t> Span(int32_t first, int32_t last) {
    std::vector<int32_t> frames;
    for (int32_t f = first; f <= last; ++f) frames.push_back(f);
    return frames;
}
std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A held direction moves at once and then each time its alarm opens the
// next move (21 steps up and down, 36 sideways); letting go opens it at once.
TEST(GameControllerMenu, AHeldDirectionRepeatsAndATapMovesAtOnce) {
    const RepeatCase cases[] = {
        {"down arrow held", 40, -1, false, Span(2, 60), {2, 23, 44}, {}},
        {"up arrow held", 38, -1, false, Span(2, 60), {2, 23, 44}, {}},
        {"right arrow held", 39, -1, false, Span(2, 90), {}, {2, 38, 74}},
        {"left arrow held", 37, -1, false, Span(2, 90), {}, {2, 38, 74}},
        {"player 2 pushes up", 0, 2, false, Span(2, 60), {2, 23, 44}, {}},
        {"player 0 pushes sideways", 0, 0, true, Span(2, 90), {}, {2, 38, 74}},
        {"player 3 pushes sideways", 0, 3, true, Span(2, 40), {}, {2, 38}},
        {"down arrow tapped", 40, -1, false, Join(Join(Span(2, 3), Span(6, 7)), Span(10, 11)), {2, 6, 10}, {}},
        {"right arrow tapped", 39, -1, false, Join(Span(2, 2), Span(4, 4)), {}, {2, 4}},
        {"released and pushed again", 40, -1, false, Join(Span(2, 30), Span(32, 40)), {2, 23, 32}, {}},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        const auto pushed = [&c](int32_t n) {
            for (int32_t f : c.on)
                if (f == n) return true;
            return false;
        };
        for (int32_t n = 0; n < 100; ++n) {
            if (!c.key) break;
            if (pushed(n) && !pushed(n - 1)) run.harness.KeyDown(kMenuStart + n, c.key);
            if (!pushed(n) && pushed(n - 1)) run.harness.KeyUp(kMenuStart + n, c.key);
        }
        // The figures read their own input in their step, before the
        // controller's: the push goes in between, as the figure's pad read it.
        run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance*, CInstance*) {
            const int32_t frame = run.harness.FramesStarted() - 1;
            if (c.player < 0 || frame < kMenuStart || !run.menu.players[c.player]) return;
            const double value = pushed(frame - kMenuStart) ? (c.horizontal ? 0.7 : -1) : 0;
            script::Set(run.menu.players[c.player], c.horizontal ? var::xaxis : var::yaxis, value);
        });
        std::vector<int32_t> vertical, horizontal;
        run.afterStep = [&](int32_t frame, CInstance* self, Menu&) {
            const int32_t n = frame - kMenuStart;
            // A move taken in this step: the flag closed and its alarm just armed.
            if (script::Eq(script::Get(self, var::switch_menu_item), 0) && script::Eq(script::Get(self, var::delta_alarm, 2), 21))
                run.harness.Report("v " + std::to_string(n));
            if (script::Eq(script::Get(self, var::switch_menu_item_x), 0) &&
                script::Eq(script::Get(self, var::delta_alarm, 3), 36))
                run.harness.Report("h " + std::to_string(n));
        };
        const std::string report = run.Run(kMenuStart + 100);
        std::string expected;
        // In the order the report is written: each step's vertical move before its horizontal one.
        for (int32_t n = 0; n < 100; ++n) {
            for (int32_t f : c.verticalMoves)
                if (f == n) expected += "v " + std::to_string(n) + "\n";
            for (int32_t f : c.horizontalMoves)
                if (f == n) expected += "h " + std::to_string(n) + "\n";
        }
        EXPECT_EQ(report, expected);
    }
}

// ---------------------------------------------------------------------------
// Menu ambience

// A playing ambience takes the sound volume at once, and again when the
// volume changes; an unchanged volume, or an ambience that has stopped,
// leaves it alone.
TEST(GameControllerMenu, TheMenuAmbienceFollowsTheSoundVolume) {
    MenuRun run;
    double voice = -1;
    run.before = [&](int32_t frame, Menu&) {
        CInstance* self = Controller();
        script::Value r;
        if (frame == kMenuStart) {
            // The menu object's own loop goes first: the test's voice is the only one playing.
            script::Builtin(self, self, r, builtin::audio_stop_sound, game::sound::snd_menu_ambience);
            script::Builtin(self, self, r, builtin::audio_play_sound, game::sound::snd_menu_ambience, 20, 1);
            voice = r.Real();
            script::SetGlobal(var::menu_ambient, voice);
            script::SetGlobal(var::snd_volume, 0.4);
        }
        if (frame == kMenuStart + 5) script::SetGlobal(var::snd_volume, 0.75);
        if (frame == kMenuStart + 10) script::Builtin(self, self, r, builtin::audio_stop_sound, voice);
        if (frame == kMenuStart + 12) script::SetGlobal(var::snd_volume, 0.2);
        if (frame != kMenuStart + 15) return;
        // The gain changes of the ambience's voice, in the run's own records.
        for (const gameharness::BuiltinCall& call : run.harness.soundChanges)
            if (call.function == "audio_sound_gain" && call.numbers.size() == 3 && call.numbers[0] == voice)
                run.harness.Report(std::to_string(call.frame - kMenuStart) + ": " + Num(call.numbers[1]) + " over " +
                                   Num(call.numbers[2]));
    };
    EXPECT_EQ(run.Run(kMenuStart + 16), "0: 0.4 over 0\n5: 0.75 over 0\n");
}

}  // namespace controller_menu
