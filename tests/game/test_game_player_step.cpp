// The player's step through the real start-up: a running level whose
// players step frame by frame, read right after their Step (before their
// End Step counts the alarms down). Its gates, its timers and bars, and its
// last phases: the hunting spear, the take prompt, blinking, the level's end
// with the tournament's end teleport, and the black-fire trail.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/PlayerSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StandIns.h"

namespace player_step {

namespace var = game::var;
using runstatetest::Level;
using runstatetest::LevelRun;

constexpr int32_t kDelta = 867;  // o_Delta
constexpr int32_t kGun = 630, kGunFlash = 631, kGunTip = 633;
constexpr int32_t kCrosshairRed = 495;
constexpr int32_t kTakeButton = 441, kTakeButtonText = 442;
constexpr int32_t kShadow = 761;
constexpr int32_t kEndTeleport = 593;
constexpr int32_t kEnigmaFire = 443;
constexpr double kHitState = 291;
constexpr double kBeam = 3313;

std::string Fmt(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4g", d + 0.0);
    return text;
}

CInstance* Find(double id) { return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr; }

bool Exists(CInstance* by, double id) {
    return id >= 100000 && script::Truth(script::BuiltinReal(by, by, game::builtin::instance_exists, id));
}

double Make(CInstance* by, double x, double y, double depth, int32_t object) {
    return script::BuiltinReal(by, by, game::builtin::instance_create_depth, x, y, depth, object);
}

std::string Text(CInstance* i, const VariableRefEntry& v) {
    script::Value t;
    script::Read(i, v.slot, *t);
    if (t->GetStringText()) return t->GetStringText();
    return "(" + Fmt(t.Real()) + ")";
}

void SetText(CInstance* i, const VariableRefEntry& v, const char* text) {
    script::Value t(text);
    script::Write(i, v.slot, *t);
}

// An attachment's variable, through the player's field.
double Of(CInstance* p, const VariableRefEntry& field, const VariableRefEntry& v) {
    CInstance* i = Find(script::Get(p, field));
    return i ? script::Get(i, v) : -99999;
}
void SetOn(CInstance* p, const VariableRefEntry& field, const VariableRefEntry& v, double value) {
    if (CInstance* i = Find(script::Get(p, field))) script::Set(i, v, value);
}

// The instances the step moves, shows and hides, made where the player's
// creation has not made them.
void Attach(CInstance* c, CInstance* p) {
    const struct {
        const VariableRefEntry* field;
        int32_t object;
    } parts[] = {{&var::player_gun, kGun},         {&var::gun_tip, kGunTip},
                 {&var::gun_flash, kGunFlash},     {&var::crosshair, kCrosshairRed},
                 {&var::take_button, kTakeButton}, {&var::take_button_text, kTakeButtonText},
                 {&var::player_shadow, kShadow}};
    for (const auto& part : parts) {
        if (Exists(c, script::Get(p, *part.field))) continue;
        script::Set(p, *part.field, Make(c, script::Get(p, var::x), script::Get(p, var::y), 0, part.object));
    }
}

// Where a player stands in its level: its input device and the gates'
// flags.
struct Situation {
    double pad = -1;  // -1: no pad (and never the keyboard player here)
    double freeze = 0;
    double jumpInDoor = 0;
    double ready = 1;
};

// A player in the move state with the timers, bars and trails at rest, at
// (80 + 60 x slot, 120), its alarms counted (9) and off.
void Ready(CInstance* c, CInstance* p, int32_t slot, const Situation& s) {
    using namespace script;
    Set(p, var::x, 80 + 60 * slot);
    Set(p, var::y, 120);
    Set(p, var::delta_alarms, 9);
    Set(p, var::pause_started, 0);
    for (int32_t i = 0; i < 9; ++i) Set(p, var::delta_alarm, 0, i);
    Set(p, var::player_pad, s.pad);
    Set(p, var::player_freeze, s.freeze);
    Set(p, var::jump_in_door, s.jumpInDoor);
    Set(p, var::player_ready_to_fight, s.ready);
    Set(p, var::state, game::row::PlayerMoveState);
    for (const VariableRefEntry* v :
         {&var::spawn_black_fire, &var::spawn_black_fire_count, &var::player_blink, &var::start_ending,
          &var::teleport_appear, &var::ab_ready, &var::passive_super_fire_rate, &var::passive_timer,
          &var::gun_special, &var::holding_trigger, &var::can_not_fire_timer, &var::local_artefact_paranoia_timer,
          &var::key_fire})
        Set(p, *v, 0);
    Set(p, var::spawn_black_fire_count_max, 5);
    Set(p, var::passive_timer_max, 60);
    Set(p, var::player_set_blink, 1);
    Set(p, var::player_alpha, 1);
    Set(p, var::image_alpha, 1);
    Set(p, var::visible, 1);
    Set(p, var::teleport, -4);
    Set(p, var::got_spear, 1);
    Attach(c, p);
}

// An o_LevelGenerator whose Create (a whole level's build) does not run: an
// o_Delta changed into one without events, numbered for slot 0. The
// player's Create reads the first one's player_number.
double PlaceGenerator(CInstance* c) {
    const double id = Make(c, 16, 16, 0, kDelta);
    CInstance* g = Find(id);
    if (!g) return -1;
    controllerstep::Call(g, "instance_change", {double(playertest::kLevelGenerator), 0});
    script::Set(g, var::player_number, 0);
    return id;
}

// A running level entered through the real start-up whose players step in
// every frame. Step k runs in frame enterFrame + k - 1; beforePlayerStep
// sets up step k before its frame, afterPlayerStep reads each player right
// after its Step. The player's Step event and the two alarms these phases
// wait on are stood in for until the player object's own events are bound.
struct StepLevel : LevelRun {
    std::function<void(int32_t step, CInstance* controller)> beforePlayerStep;
    std::function<void(int32_t step, int32_t slot, CInstance* player)> afterPlayerStep;
    std::map<int32_t, int32_t> stateRuns, inputRuns;  // by player id, in the current step

    StepLevel(double frameFactor, const Level& entered) {
        *dtr = frameFactor;
        level = entered;
        harness.SetSeed(71);
        const struct {
            int32_t row;
            const char* name;
        } events[] = {{game::event::o_Player_Step_0, "tsl_Object_o_Player_Step_0"},
                      {game::event::o_Player_Alarm_3, "tsl_Object_o_Player_Alarm_3"},
                      {game::event::o_Player_Alarm_6, "tsl_Object_o_Player_Alarm_6"}};
        for (const auto& e : events)
            if (!gametest::RowHasCode(e.row)) standins::Use(harness, e.name);
        // The players may step before the controller, whose Begin Step has
        // just worked dtr out from the frame's time: each step gets the test's.
        auto held = dtr;
        harness.WatchEvent(game::event::o_Player_Step_0,
                           [held](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        harness.WatchScript(game::row::PlayerMoveState, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self) ++stateRuns[self->id];
        });
        harness.WatchScript(game::row::Input, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (self) ++inputRuns[self->id];
        });
        harness.WatchEvent(game::event::o_Delta_Step_2, [this](CInstance* self, CInstance*) {
            if (!self || self->objectIndex != playertest::kPlayer || !afterPlayerStep) return;
            for (int32_t slot = 0; slot < 4; ++slot)
                if (PlayerIn(slot) == self) afterPlayerStep(StepOf(harness.FramesStarted() - 1), slot, self);
        });
        beforeStep = [this](int32_t frame, CInstance* c) {
            stateRuns.clear();
            inputRuns.clear();
            if (beforePlayerStep) beforePlayerStep(StepOf(frame), c);
        };
        auto entering = before;
        before = [this, entering](int32_t frame) {
            CInstance* c = controllerstep::Controller();
            const double generator = c && frame == enterFrame ? PlaceGenerator(c) : -1;
            entering(frame);
            if (generator >= 0) controllerstep::Call(c, "instance_destroy", {generator, 0});
        };
    }
    // The step a frame runs (1 in the frame the level is entered).
    int32_t StepOf(int32_t frame) const { return frame - enterFrame + 1; }
    std::string RunSteps(int32_t steps) { return Run(enterFrame + steps); }
};

// The report's lines by the key before their ": ".
std::map<std::string, std::string> Lines(const std::string& report) {
    std::map<std::string, std::string> lines;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            lines["?" + std::to_string(lines.size())] = line;
            continue;
        }
        lines[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return lines;
}

std::string Key(const std::string& who, int32_t step) { return who + " step " + std::to_string(step); }

// --- Timers and bars -------------------------------------------------------

// What the timers' run shows for one player in one step.
struct TimerExpect {
    const char* who;
    int32_t step;
    const char* line;
};

struct TimerRun {
    double dtr;
    int32_t steps;
    std::vector<int32_t> fireHeld;  // steps in which the duck holds fire
    std::vector<TimerExpect> expected;
    int32_t pulseSteps;    // steps the icon grows
    int32_t chargedStep;   // the first step the duck's passive is charged
};

// The duck (slot 0) pulses its ready icon, charges its passive while fire is
// let go, refills a kind-2 special bar (held from step 7, let go at 9 after
// the bar was lowered) and counts its can't-fire (3.5) and paranoia (2.2)
// timers to 0. Slot 1, another hero with a kind-1 bar, never charges, never
// touches the special power, and shows the cooldown text of an alarm
// running from 130 units. Slot 2 shows the text of a cooldown set anew in
// each step.
TEST(GamePlayerStep, TimersAndBarsStepByStepAtBothFrameFactors) {
    const double kTexts[] = {144, 60, 57.6, 30, 600, 61, 6, 0, 12, -1};
    const std::vector<TimerRun> runs = {
        {1,
         135,
         {10, 11, 12, 13, 14},
         {
             {"duck", 1, "pulse 1 0.97 1.1 0.09 passive 1 0 bar 0.3 0.6 7 7 7 7 timers 2.5 1.2"},
             {"duck", 2, "pulse 1 0.94 1.19 0.081 passive 2 0 bar 0.3 0.7 7 7 7 7 timers 1.5 0.2"},
             {"duck", 3, "pulse 1 0.91 1.271 0.0729 passive 3 0 bar 0.3 0.8 7 7 7 7 timers 0.5 0"},
             {"duck", 4, "pulse 1 0.88 1.344 0.06561 passive 4 0 bar 0.3 0.9 7 7 7 7 timers 0 0"},
             {"duck", 5, "pulse 1 0.85 1.41 0.05905 passive 5 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 6, "pulse 1 0.82 1.469 0.05314 passive 6 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 7, "pulse 1 0.79 1.522 0.04783 passive 7 0 bar 0.4 0.95 7 7 7 7 timers 0 0"},
             {"duck", 8, "pulse 1 0.76 1.57 0.04305 passive 8 0 bar 0.4 0.95 7 7 7 7 timers 0 0"},
             {"duck", 9, "pulse 1 0.73 1.613 0.03874 passive 9 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 10, "pulse 1 0.7 1.651 0.03487 passive 9 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 14, "pulse 1 0.58 1.771 0.02288 passive 9 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 15, "pulse 1 0.55 1.794 0.02059 passive 10 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 33, "pulse 1 0.01 1.969 0.00309 passive 28 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 34, "pulse 0 0.01 1.969 0.00309 passive 29 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 64, "pulse 0 0.01 1.969 0.00309 passive 59 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 65, "pulse 0 0.01 1.969 0.00309 passive 0 1 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 66, "pulse 0 0.01 1.969 0.00309 passive 0 1 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"other", 1, "text 3 passive 0 0 bar 0.3 0.6 7 7 7 7"},
             {"other", 5, "text 3 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 9, "text 3 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 10, "text 3 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 11, "text 2 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 71, "text 1 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 72, "text .0 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 101, "text .5 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 125, "text .1 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 130, "text .0 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 131, "text .0 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 135, "text .0 passive 0 0 bar 1 1 1 1 1 7"},
         },
         33,
         65},
        {2,
         70,
         {5, 6, 7},
         {
             {"duck", 1, "pulse 1 0.94 1.2 0.081 passive 2 0 bar 0.3 0.7 7 7 7 7 timers 1.5 0.2"},
             {"duck", 2, "pulse 1 0.88 1.362 0.06561 passive 4 0 bar 0.3 0.9 7 7 7 7 timers 0 0"},
             {"duck", 3, "pulse 1 0.82 1.493 0.05314 passive 6 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 4, "pulse 1 0.76 1.6 0.04305 passive 8 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 5, "pulse 1 0.7 1.686 0.03487 passive 8 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 7, "pulse 1 0.58 1.812 0.02288 passive 8 0 bar 0.4 0.95 7 7 7 7 timers 0 0"},
             {"duck", 8, "pulse 1 0.52 1.858 0.01853 passive 10 0 bar 0.4 0.95 7 7 7 7 timers 0 0"},
             {"duck", 9, "pulse 1 0.46 1.895 0.01501 passive 12 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 16, "pulse 1 0.04 2.016 0.003434 passive 26 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 17, "pulse 0 0.04 2.016 0.003434 passive 28 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 32, "pulse 0 0.04 2.016 0.003434 passive 58 0 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 33, "pulse 0 0.04 2.016 0.003434 passive 0 1 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"duck", 34, "pulse 0 0.04 2.016 0.003434 passive 0 1 bar 1 1 1 1 1 1.5 timers 0 0"},
             {"other", 1, "text 3 passive 0 0 bar 0.3 0.7 7 7 7 7"},
             {"other", 3, "text 3 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 5, "text 3 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 6, "text 2 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 36, "text 1 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 37, "text .0 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 51, "text .5 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 63, "text .1 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 65, "text .0 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 66, "text .0 passive 0 0 bar 1 1 1 1 1 7"},
             {"other", 70, "text .0 passive 0 0 bar 1 1 1 1 1 7"},
         },
         16,
         33},
    };
    const char* kTextsShown[] = {"3", "1", ".0", ".5", "10", "2", ".1", ".1", ".2", ".2"};
    for (const TimerRun& t : runs) {
        SCOPED_TRACE("dtr " + Fmt(t.dtr));
        Level level;
        level.players = 3;
        StepLevel run(t.dtr, level);
        run.setUp = [&run](int32_t, CInstance* c) {
            using namespace script;
            SetGlobal(var::with_keyboard, -1);
            for (int32_t slot = 0; slot < 3; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (!p) continue;
                Ready(c, p, slot, {});
                Set(p, var::skin, slot == 0 ? 0 : slot + 1);
                if (slot == 2) continue;
                Set(p, var::gun_special, slot == 0 ? 2 : 1);
                Set(p, var::gun_special_up, 0.1);
                Set(p, var::gun_active_bar_max, 1);
                Set(p, var::gun_active_bar_refill, 0.5);
                Set(p, var::gun_active_bar, 0.3);
                Set(p, var::gun_special_weight_base, 0.5);
                for (const VariableRefEntry* v : {&var::special_cooldown, &var::special_knockoff,
                                                  &var::special_bullet_speed, &var::special_power})
                    Set(p, *v, 7);
            }
            if (CInstance* duck = run.PlayerIn(0)) {
                Set(duck, var::ab_ready, 1);
                Set(duck, var::ab_icon_alpha, 1);
                Set(duck, var::ab_icon_scale, 1);
                Set(duck, var::ab_icon_scale_spd, 0.1);
                Set(duck, var::can_not_fire_timer, 3.5);
                Set(duck, var::local_artefact_paranoia_timer, 2.2);
            }
            if (CInstance* other = run.PlayerIn(1)) {
                Set(other, var::delta_alarm, 130, 2);
                SetText(other, var::ability_time, "none");
            }
        };
        run.beforePlayerStep = [&run, &t, &kTexts](int32_t step, CInstance*) {
            using namespace script;
            if (CInstance* duck = run.PlayerIn(0)) {
                bool held = false;
                for (int32_t k : t.fireHeld) held = held || k == step;
                Set(duck, var::key_fire, held ? 1 : 0);
            }
            for (int32_t slot = 0; slot < 2; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (!p) continue;
                // The firing code lowers the bar and holds the trigger.
                if (step == 7) {
                    Set(p, var::gun_active_bar, 0.4);
                    Set(p, var::gun_active_bar_refill, 0.95);
                    for (const VariableRefEntry* v : {&var::special_cooldown, &var::special_knockoff,
                                                      &var::special_bullet_speed, &var::special_power})
                        Set(p, *v, 7);
                    Set(p, var::holding_trigger, 1);
                }
                if (step == 9) Set(p, var::holding_trigger, 0);
            }
            if (CInstance* third = run.PlayerIn(2); third && step >= 1 && step <= 10)
                Set(third, var::delta_alarm, kTexts[step - 1], 2);
        };
        run.afterPlayerStep = [&run](int32_t step, int32_t slot, CInstance* p) {
            using namespace script;
            const std::string passive =
                "passive " + Fmt(Get(p, var::passive_timer)) + " " + Fmt(Get(p, var::passive_super_fire_rate));
            const std::string bar = "bar " + Fmt(Get(p, var::gun_active_bar)) + " " +
                                    Fmt(Get(p, var::gun_active_bar_refill)) + " " +
                                    Fmt(Get(p, var::special_cooldown)) + " " + Fmt(Get(p, var::special_knockoff)) +
                                    " " + Fmt(Get(p, var::special_bullet_speed)) + " " +
                                    Fmt(Get(p, var::special_power));
            if (slot == 0)
                run.harness.Report(Key("duck", step) + ": pulse " + Fmt(Get(p, var::ab_ready)) + " " +
                                   Fmt(Get(p, var::ab_icon_alpha)) + " " + Fmt(Get(p, var::ab_icon_scale)) + " " +
                                   Fmt(Get(p, var::ab_icon_scale_spd)) + " " + passive + " " + bar + " timers " +
                                   Fmt(Get(p, var::can_not_fire_timer)) + " " +
                                   Fmt(Get(p, var::local_artefact_paranoia_timer)));
            else if (slot == 1)
                run.harness.Report(Key("other", step) + ": text " + Text(p, var::ability_time) + " " + passive + " " +
                                   bar);
            else
                run.harness.Report(Key("third", step) + ": text " + Text(p, var::ability_time));
        };
        const std::map<std::string, std::string> got = Lines(run.RunSteps(t.steps));
        for (const TimerExpect& e : t.expected) {
            const auto it = got.find(Key(e.who, e.step));
            EXPECT_EQ(it != got.end() ? it->second : "(no line)", e.line) << Key(e.who, e.step);
        }
        for (int32_t k = 1; k <= 10; ++k) {
            const auto it = got.find(Key("third", k));
            EXPECT_EQ(it != got.end() ? it->second : "(no line)", std::string("text ") + kTextsShown[k - 1])
                << "a cooldown of " << Fmt(kTexts[k - 1]) << " units";
        }
        // The pulse's length and the passive's charge, counted over every step.
        int32_t growing = 0, charged = 0;
        for (int32_t k = 1; k <= t.steps; ++k) {
            const auto it = got.find(Key("duck", k));
            if (it == got.end()) continue;
            if (it->second.rfind("pulse 1 ", 0) == 0) ++growing;
            if (!charged && it->second.find(" passive 0 1 ") != std::string::npos) charged = k;
        }
        EXPECT_EQ(growing, t.pulseSteps);
        EXPECT_EQ(charged, t.chargedStep);
    }
}

}  // namespace player_step
