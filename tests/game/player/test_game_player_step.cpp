// The player's step through the real start-up: a running level whose
// players step frame by frame, read right after their Step (before their
// End Step counts the alarms down). Its gates, its timers and bars, and its
// last phases: the hunting spear, the take prompt, blinking, the level's end
// with the tournament's end teleport, and the black-fire trail.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/player/PlayerSupport.h"

namespace player_step {

namespace var = game::var;
using runstatetest::Level;
using runstatetest::LevelRun;

constexpr int32_t kGun = game::object::o_gun, kGunFlash = game::object::o_gun_flash, kGunTip = game::object::o_gun_tip;
constexpr int32_t kTakeButton = game::object::o_ingame_button, kTakeButtonText = game::object::o_ingame_button_text;
constexpr int32_t kShadow = game::object::o_shadow_player;
constexpr int32_t kEndTeleport = game::object::o_end_teleport;
// Another state than the move state whose row runs no code, so that only the
// player's step touches the gun and the prompt.
constexpr double kOtherState = game::row::Unused1236;
constexpr double kBeam = game::sprite::s_end_teleport_beaming;

std::string Fmt(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4g", d + 0.0);
    return text;
}

using gametest::Find;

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
                 {&var::gun_flash, kGunFlash},     {&var::crosshair, game::object::o_crosshair_red},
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
    // The door that caught a jumping player is there while it jumps.
    if (s.jumpInDoor == 1) Set(p, var::door_number, playertest::MakeDoor(c, 80 + 60 * slot, 60));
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
    const double id = Make(c, 16, 16, 0, game::object::o_Delta);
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
        scriptedInput = false;  // the keys and pads are the harness's
        *dtr = frameFactor;
        level = entered;
        harness.SetSeed(71);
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

// --- The step's gates ---------------------------------------------------------

struct GateCase {
    const char* name;
    Situation s;
    bool input, state, interaction;  // the gated phases that take effect unpaused
};

struct GateRun {
    double tOn;
    std::vector<GateCase> cases;
};

// Which phases each situation runs, five steps with the fourth paused: the
// input (the watched Input row and the pad's stick in xaxis), the state
// script (watched row 289), the timers (the can't-fire timer and the
// cooldown text), the interaction phase (the take prompt placed above the
// player) and the black-fire count. A paused step reads the input and
// nothing else; the first step after it has its alarms back before the
// cooldown text reads them.
TEST(GamePlayerStep, EachSituationRunsThePhasesItsGatesOpen) {
    const std::vector<GateRun> runs = {
        {0,
         {{"in the level", {.pad = 0}, true, true, true},
          {"no device", {}, false, true, false},
          {"frozen", {.pad = 0, .freeze = 1}, true, false, false},
          {"door exit jump", {.pad = 0, .jumpInDoor = 1}, true, false, false}}},
        {0,
         {{"hatch entry", {.pad = 0, .ready = 0}, true, false, false},
          {"no device, frozen", {.freeze = 1}, false, false, false}}},
        {1,
         {{"tournament, in the door jump", {.pad = 0, .jumpInDoor = 1, .ready = 0}, true, true, true},
          {"tournament, frozen", {.pad = 0, .freeze = 1}, true, false, true},
          {"tournament, no device", {}, false, true, false},
          {"tournament, frozen, no device", {.freeze = 1}, false, false, false}}},
    };
    constexpr int32_t kSteps = 5, kPausedStep = 4;
    for (const GateRun& g : runs) {
        Level level;
        level.players = int32_t(g.cases.size());
        level.tOn = g.tOn;
        StepLevel run(1, level);
        XInputPadState right, left;
        right.thumbLX = 32767;
        left.thumbLX = -32768;
        run.harness.PlugPad(0, 0, true);
        for (int32_t k = 1; k <= kSteps; ++k)
            run.harness.PadState(run.enterFrame + k - 1, 0, k == kPausedStep ? left : right);
        run.setUp = [&run, &g](int32_t, CInstance* c) {
            script::SetGlobal(var::with_keyboard, -1);
            for (size_t i = 0; i < g.cases.size(); ++i) {
                CInstance* p = run.PlayerIn(int32_t(i));
                if (!p) continue;
                Ready(c, p, int32_t(i), g.cases[i].s);
                script::Set(p, var::xaxis, 0.25);
                script::Set(p, var::spawn_black_fire, 1);
                script::Set(p, var::spawn_black_fire_count_max, 1e6);
                script::Set(p, var::delta_alarm, 200, 2);
            }
        };
        run.beforePlayerStep = [&run, &g](int32_t step, CInstance*) {
            script::SetGlobal(var::paused, step == kPausedStep ? 1 : 0);
            for (size_t i = 0; i < g.cases.size(); ++i) {
                CInstance* p = run.PlayerIn(int32_t(i));
                if (!p) continue;
                script::Set(p, var::can_not_fire_timer, 100);
                script::Set(p, var::spawn_black_fire_count, 0);
                SetText(p, var::ability_time, "none");
                SetOn(p, var::take_button, var::y, -1000);
            }
        };
        run.afterPlayerStep = [&run, &g](int32_t step, int32_t slot, CInstance* p) {
            const auto yes = [](bool b) { return b ? "1" : "0"; };
            const bool placed = Of(p, var::take_button, var::y) == script::Get(p, var::y) - 17;
            run.harness.Report(Key(g.cases[size_t(slot)].name, step) + ": input " + yes(run.inputRuns[p->id] > 0) +
                               " state " + yes(run.stateRuns[p->id] > 0) + " timers " +
                               yes(script::Get(p, var::can_not_fire_timer) < 100) + " interaction " + yes(placed) +
                               " fire " + Fmt(script::Get(p, var::spawn_black_fire_count)) + " xaxis " +
                               Fmt(script::Get(p, var::xaxis)) + " text " + Text(p, var::ability_time));
        };
        const std::map<std::string, std::string> got = Lines(run.RunSteps(kSteps));
        for (const GateCase& c : g.cases) {
            for (int32_t k = 1; k <= kSteps; ++k) {
                const bool paused = k == kPausedStep;
                const auto yes = [](bool b) { return b ? "1" : "0"; };
                const bool device = c.s.pad != -1;
                const std::string expected =
                    std::string("input ") + yes(c.input) + " state " + yes(c.state && !paused) + " timers " +
                    yes(!paused) + " interaction " + yes(c.interaction && !paused) + " fire " + (paused ? "0" : "1") +
                    " xaxis " + (device ? (paused ? "-1" : "1") : "0.25") + " text " + (paused ? "none" : "4");
                const auto it = got.find(Key(c.name, k));
                EXPECT_EQ(it != got.end() ? it->second : "(no line)", expected) << Key(c.name, k);
            }
        }
    }
}

// A player's look at one moment: what its step's phases can change.
std::map<std::string, std::string> Look(CInstance* p) {
    using namespace script;
    std::map<std::string, std::string> look;
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, const VariableRefEntry*>>{
             {"xaxis", &var::xaxis},
             {"yaxis", &var::yaxis},
             {"key_fire", &var::key_fire},
             {"fire_xaxis", &var::fire_xaxis},
             {"fire_yaxis", &var::fire_yaxis},
             {"ab_ready", &var::ab_ready},
             {"ab_icon_alpha", &var::ab_icon_alpha},
             {"ab_icon_scale", &var::ab_icon_scale},
             {"passive_timer", &var::passive_timer},
             {"passive_super_fire_rate", &var::passive_super_fire_rate},
             {"gun_active_bar_refill", &var::gun_active_bar_refill},
             {"can_not_fire_timer", &var::can_not_fire_timer},
             {"local_artefact_paranoia_timer", &var::local_artefact_paranoia_timer},
             {"spawn_black_fire_count", &var::spawn_black_fire_count},
             {"player_alpha", &var::player_alpha},
             {"image_alpha", &var::image_alpha},
             {"player_set_blink", &var::player_set_blink},
             {"x", &var::x},
             {"y", &var::y},
             {"depth", &var::depth},
             {"image_xscale", &var::image_xscale},
             {"visible", &var::visible},
             {"state", &var::state},
             {"crosshair_dir", &var::crosshair_dir},
             {"fire_dir", &var::fire_dir},
             {"gun_off", &var::gun_off},
             {"gun_off_dist", &var::gun_off_dist},
             {"player_lives", &var::player_lives},
             {"delta_image_speed", &var::delta_image_speed},
             {"pause_started", &var::pause_started}})
        look[name] = Fmt(Get(p, *v));
    for (int32_t i = 0; i < 9; ++i) look["delta_alarm[" + std::to_string(i) + "]"] = Fmt(Get(p, var::delta_alarm, i));
    look["ability_time"] = Text(p, var::ability_time);
    for (const auto& [name, field] : std::initializer_list<std::pair<const char*, const VariableRefEntry*>>{
             {"gun", &var::player_gun},
             {"tip", &var::gun_tip},
             {"crosshair", &var::crosshair},
             {"button", &var::take_button},
             {"shadow", &var::player_shadow}})
        for (const auto& [part, v] : std::initializer_list<std::pair<const char*, const VariableRefEntry*>>{
                 {"x", &var::x},
                 {"y", &var::y},
                 {"depth", &var::depth},
                 {"image_angle", &var::image_angle},
                 {"image_alpha", &var::image_alpha},
                 {"visible", &var::visible}})
            look[std::string(name) + "." + part] = Fmt(Of(p, *field, *v));
    look["fires"] = std::to_string(gameharness::LiveInstances(game::object::o_enigma_fire).size());
    return look;
}

// A paused step of a player whose every phase has work to do (the ready
// pulse, the cooldown text, the duck's charge, a refilling bar, running
// timers, blinking, the trail) reads its pad and parks its alarms and
// animation, and changes nothing else.
TEST(GamePlayerStep, APausedStepChangesOnlyTheInput) {
    Level level;
    StepLevel run(1, level);
    constexpr int32_t kPausedStep = 4;
    XInputPadState right, left;
    right.thumbLX = 32767;
    left.thumbLX = -32768;
    run.harness.PlugPad(0, 0, true);
    for (int32_t k = 1; k <= kPausedStep + 1; ++k)
        run.harness.PadState(run.enterFrame + k - 1, 0, k == kPausedStep ? left : right);
    std::map<std::string, std::string> before;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        SetGlobal(var::with_keyboard, -1);
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        Ready(c, p, 0, {.pad = 0});
        Set(p, var::skin, 0);
        Set(p, var::ab_ready, 1);
        Set(p, var::ab_icon_alpha, 1);
        Set(p, var::ab_icon_scale, 1);
        Set(p, var::ab_icon_scale_spd, 0.1);
        Set(p, var::delta_alarm, 200, 2);
        Set(p, var::gun_special, 2);
        Set(p, var::gun_special_up, 0.01);
        Set(p, var::gun_active_bar_max, 1);
        Set(p, var::gun_active_bar_refill, 0.2);
        Set(p, var::can_not_fire_timer, 50);
        Set(p, var::local_artefact_paranoia_timer, 50);
        Set(p, var::player_blink, 1);
        Set(p, var::spawn_black_fire, 1);
        Set(p, var::delta_image_speed, 0.5);
    };
    run.beforePlayerStep = [&](int32_t step, CInstance*) {
        script::SetGlobal(var::paused, step == kPausedStep ? 1 : 0);
        CInstance* p = run.PlayerIn(0);
        if (p && step == kPausedStep) before = Look(p);
    };
    run.afterPlayerStep = [&](int32_t step, int32_t, CInstance* p) {
        if (step != kPausedStep) return;
        std::string changed;
        for (const auto& [name, now] : Look(p)) {
            const auto it = before.find(name);
            if (it == before.end() || it->second != now)
                changed += (changed.empty() ? "" : ", ") + name + " " + (it == before.end() ? "?" : it->second) +
                           " -> " + now;
        }
        run.harness.Report("paused: " + changed);
    };
    const std::map<std::string, std::string> got = Lines(run.RunSteps(kPausedStep + 1));
    const auto it = got.find("paused");
    ASSERT_NE(it, got.end());
    // The alarms stand at -1 while paused; blinking had alarm 6 running, and
    // the walk its run-dust alarm (15 at the first step, three steps down)
    // and its animation speed.
    EXPECT_EQ(it->second,
              "delta_alarm[0] 0 -> -1, delta_alarm[1] 12 -> -1, delta_alarm[2] 197 -> -1, delta_alarm[3] 0 -> -1, "
              "delta_alarm[4] 0 -> -1, delta_alarm[5] 0 -> -1, delta_alarm[6] 3 -> -1, delta_alarm[7] 0 -> -1, "
              "delta_alarm[8] 0 -> -1, delta_image_speed 0.35 -> 0, pause_started 0 -> 1, xaxis 1 -> -1");
}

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
    int32_t fullTouch;     // the modifiers change before this step while the bar is full
};

// The duck (slot 0) pulses its ready icon, charges its passive while fire is
// let go, refills a kind-2 special bar (whose modifiers, once full, are reset
// only the step it fills: held from step 7, let go at 9 after the bar was
// lowered) and counts its can't-fire (3.5) and paranoia (2.2)
// timers to 0. Slot 1, another hero with a kind-1 bar, never charges, never
// touches the special power, and shows the cooldown text of an alarm
// running from 130 units. Slot 2 shows the text of a cooldown set anew in
// each step. The duck's shot (its first held step after a full bar) ends
// its magazine and turns the full bar into its kind-2 factors: power 1.5,
// knock-back and speed 0.2 + 1.5 / 1.5.
TEST(GamePlayerStep, TimersAndBarsStepByStepAtBothFrameFactors) {
    const double kTexts[] = {144, 60, 57.6, 30, 600, 61, 6, 0, 12, -1};
    const std::vector<TimerRun> runs = {
        {1,
         135,
         {10, 11, 12, 13, 14},
         {
             {"duck", 1,
              "pulse ready=1 alpha=0.97 scale=1.1 scale_spd=0.09 passive timer=1 super_fire_rate=0"
              " bar active=0.3 refill=0.6 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=2.5 paranoia=1.2"},
             {"duck", 2,
              "pulse ready=1 alpha=0.94 scale=1.19 scale_spd=0.081 passive timer=2 super_fire_rate=0"
              " bar active=0.3 refill=0.7 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=1.5 paranoia=0.2"},
             {"duck", 3,
              "pulse ready=1 alpha=0.91 scale=1.271 scale_spd=0.0729 passive timer=3 super_fire_rate=0"
              " bar active=0.3 refill=0.8 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=0.5 paranoia=0"},
             {"duck", 4,
              "pulse ready=1 alpha=0.88 scale=1.344 scale_spd=0.06561 passive timer=4 super_fire_rate=0"
              " bar active=0.3 refill=0.9 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 5,
              "pulse ready=1 alpha=0.85 scale=1.41 scale_spd=0.05905 passive timer=5 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 6,
              "pulse ready=1 alpha=0.82 scale=1.469 scale_spd=0.05314 passive timer=6 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=5 knockoff=5 bullet_speed=5 power=5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 7,
              "pulse ready=1 alpha=0.79 scale=1.522 scale_spd=0.04783 passive timer=7 super_fire_rate=0"
              " bar active=0.4 refill=0.95 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 8,
              "pulse ready=1 alpha=0.76 scale=1.57 scale_spd=0.04305 passive timer=8 super_fire_rate=0"
              " bar active=0.4 refill=0.95 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 9,
              "pulse ready=1 alpha=0.73 scale=1.613 scale_spd=0.03874 passive timer=9 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 10,
              "pulse ready=1 alpha=0.7 scale=1.651 scale_spd=0.03487 passive timer=9 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 14,
              "pulse ready=1 alpha=0.58 scale=1.771 scale_spd=0.02288 passive timer=9 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 15,
              "pulse ready=1 alpha=0.55 scale=1.794 scale_spd=0.02059 passive timer=10 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 33,
              "pulse ready=1 alpha=0.01 scale=1.969 scale_spd=0.00309 passive timer=28 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 34,
              "pulse ready=0 alpha=0.01 scale=1.969 scale_spd=0.00309 passive timer=29 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 64,
              "pulse ready=0 alpha=0.01 scale=1.969 scale_spd=0.00309 passive timer=59 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 65,
              "pulse ready=0 alpha=0.01 scale=1.969 scale_spd=0.00309 passive timer=0 super_fire_rate=1"
              " bar active=1 refill=1 cooldown=1 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 66,
              "pulse ready=0 alpha=0.01 scale=1.969 scale_spd=0.00309 passive timer=0 super_fire_rate=1"
              " bar active=1 refill=1 cooldown=1 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"other", 1,
              "text 3 passive timer=0 super_fire_rate=0"
              " bar active=0.3 refill=0.6 cooldown=7 knockoff=7 bullet_speed=7 power=7"},
             {"other", 5,
              "text 3 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 6,
              "text 3 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=5 knockoff=5 bullet_speed=5 power=5"},
             {"other", 9,
              "text 3 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 10,
              "text 3 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 11,
              "text 2 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 71,
              "text 1 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 72,
              "text .0 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 101,
              "text .5 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 125,
              "text .1 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 130,
              "text .0 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 131,
              "text .0 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 135,
              "text .0 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
         },
         33,
         65,
         6},
        {2,
         70,
         {5, 6, 7},
         {
             {"duck", 1,
              "pulse ready=1 alpha=0.94 scale=1.2 scale_spd=0.081 passive timer=2 super_fire_rate=0"
              " bar active=0.3 refill=0.7 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=1.5 paranoia=0.2"},
             {"duck", 2,
              "pulse ready=1 alpha=0.88 scale=1.362 scale_spd=0.06561 passive timer=4 super_fire_rate=0"
              " bar active=0.3 refill=0.9 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 3,
              "pulse ready=1 alpha=0.82 scale=1.493 scale_spd=0.05314 passive timer=6 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 4,
              "pulse ready=1 alpha=0.76 scale=1.6 scale_spd=0.04305 passive timer=8 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=5 knockoff=5 bullet_speed=5 power=5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 5,
              "pulse ready=1 alpha=0.7 scale=1.686 scale_spd=0.03487 passive timer=8 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=5 knockoff=1.2 bullet_speed=1.2 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 7,
              "pulse ready=1 alpha=0.58 scale=1.812 scale_spd=0.02288 passive timer=8 super_fire_rate=0"
              " bar active=0.4 refill=0.95 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 8,
              "pulse ready=1 alpha=0.52 scale=1.858 scale_spd=0.01853 passive timer=10 super_fire_rate=0"
              " bar active=0.4 refill=0.95 cooldown=7 knockoff=7 bullet_speed=7 power=7"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 9,
              "pulse ready=1 alpha=0.46 scale=1.895 scale_spd=0.01501 passive timer=12 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 16,
              "pulse ready=1 alpha=0.04 scale=2.016 scale_spd=0.003434 passive timer=26 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 17,
              "pulse ready=0 alpha=0.04 scale=2.016 scale_spd=0.003434 passive timer=28 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 32,
              "pulse ready=0 alpha=0.04 scale=2.016 scale_spd=0.003434 passive timer=58 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 33,
              "pulse ready=0 alpha=0.04 scale=2.016 scale_spd=0.003434 passive timer=0 super_fire_rate=1"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"duck", 34,
              "pulse ready=0 alpha=0.04 scale=2.016 scale_spd=0.003434 passive timer=0 super_fire_rate=1"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=1.5"
              " timers can_not_fire=0 paranoia=0"},
             {"other", 1,
              "text 3 passive timer=0 super_fire_rate=0"
              " bar active=0.3 refill=0.7 cooldown=7 knockoff=7 bullet_speed=7 power=7"},
             {"other", 3,
              "text 3 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 5,
              "text 3 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=5 knockoff=5 bullet_speed=5 power=5"},
             {"other", 6,
              "text 2 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=5 knockoff=5 bullet_speed=5 power=5"},
             {"other", 36,
              "text 1 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 37,
              "text .0 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 51,
              "text .5 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 63,
              "text .1 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 65,
              "text .0 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 66,
              "text .0 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
             {"other", 70,
              "text .0 passive timer=0 super_fire_rate=0"
              " bar active=1 refill=1 cooldown=1 knockoff=1 bullet_speed=1 power=7"},
         },
         16,
         33,
         4},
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
                // The firing code lowers the bar and holds the trigger; the
                // move state sets the trigger from the fire key after the
                // timers read it, so it is held again for the next step.
                if (step == 7) {
                    Set(p, var::gun_active_bar, 0.4);
                    Set(p, var::gun_active_bar_refill, 0.95);
                    for (const VariableRefEntry* v : {&var::special_cooldown, &var::special_knockoff,
                                                      &var::special_bullet_speed, &var::special_power})
                        Set(p, *v, 7);
                }
                if (step == 7 || step == 8) Set(p, var::holding_trigger, 1);
                if (step == 9) Set(p, var::holding_trigger, 0);
                // The shots change the modifiers of a full bar, which stays full.
                if (step == t.fullTouch)
                    for (const VariableRefEntry* v : {&var::special_cooldown, &var::special_knockoff,
                                                      &var::special_bullet_speed, &var::special_power})
                        Set(p, *v, 5);
            }
            if (CInstance* third = run.PlayerIn(2); third && step >= 1 && step <= 10)
                Set(third, var::delta_alarm, kTexts[step - 1], 2);
        };
        run.afterPlayerStep = [&run](int32_t step, int32_t slot, CInstance* p) {
            using namespace script;
            // Each group's variables under their names less the group's own word.
            const auto value = [p](const VariableRefEntry& v) { return Fmt(Get(p, v)); };
            using gametest::Fields;
            const std::string passive =
                "passive " + Fields({{"timer", value(var::passive_timer)},
                                     {"super_fire_rate", value(var::passive_super_fire_rate)}});
            const std::string bar =
                "bar " + Fields({{"active", value(var::gun_active_bar)},
                                 {"refill", value(var::gun_active_bar_refill)},
                                 {"cooldown", value(var::special_cooldown)},
                                 {"knockoff", value(var::special_knockoff)},
                                 {"bullet_speed", value(var::special_bullet_speed)},
                                 {"power", value(var::special_power)}});
            if (slot == 0)
                run.harness.Report(Key("duck", step) + ": pulse " +
                                   Fields({{"ready", value(var::ab_ready)},
                                           {"alpha", value(var::ab_icon_alpha)},
                                           {"scale", value(var::ab_icon_scale)},
                                           {"scale_spd", value(var::ab_icon_scale_spd)}}) +
                                   " " + passive + " " + bar + " timers " +
                                   Fields({{"can_not_fire", value(var::can_not_fire_timer)},
                                           {"paranoia", value(var::local_artefact_paranoia_timer)}}));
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
            if (it->second.rfind("pulse ready=1 ", 0) == 0) ++growing;
            if (!charged && it->second.find(" passive timer=0 super_fire_rate=1 ") != std::string::npos) charged = k;
        }
        EXPECT_EQ(growing, t.pulseSteps);
        EXPECT_EQ(charged, t.chargedStep);
    }
}

// --- Blinking ------------------------------------------------------------------

struct BlinkRun {
    double dtr;
    int32_t stopBefore;   // player_blink goes back to 0 before this step
    int32_t touchBefore;  // the player's image_alpha is set to 0.5 before this step
    std::vector<std::pair<int32_t, const char*>> expected;
};

// A blinking player toggles its alpha between 0.3 and 1 each time alarm 6
// (a tenth of a second, 6 units) has raised player_set_blink, with its gun
// and gun tip; once the blinking stops, the alpha is set back to 1 once and
// then left alone. Read right after each step: alpha, the three image
// alphas, player_set_blink and alarm 6.
TEST(GamePlayerStep, ABlinkingPlayerTogglesEverySixUnitsAndEndsOpaque) {
    const std::vector<BlinkRun> runs = {
        {1,
         14,
         16,
         {{1, "0.3 0.3 0.3 0.3 set 0 alarm 6"},
          {2, "0.3 0.3 0.3 0.3 set 0 alarm 5"},
          {6, "0.3 0.3 0.3 0.3 set 0 alarm 1"},
          {7, "1 1 1 1 set 0 alarm 6"},
          {12, "1 1 1 1 set 0 alarm 1"},
          {13, "0.3 0.3 0.3 0.3 set 0 alarm 6"},
          {14, "1 1 1 1 set 0 alarm 5"},
          {15, "1 1 1 1 set 0 alarm 4"},
          {16, "1 0.5 1 1 set 0 alarm 3"},
          {19, "1 0.5 1 1 set 1 alarm 0"},
          {20, "1 0.5 1 1 set 1 alarm 0"}}},
        {2,
         8,
         10,
         {{1, "0.3 0.3 0.3 0.3 set 0 alarm 6"},
          {2, "0.3 0.3 0.3 0.3 set 0 alarm 4"},
          {3, "0.3 0.3 0.3 0.3 set 0 alarm 2"},
          {4, "1 1 1 1 set 0 alarm 6"},
          {7, "0.3 0.3 0.3 0.3 set 0 alarm 6"},
          {8, "1 1 1 1 set 0 alarm 4"},
          {9, "1 1 1 1 set 0 alarm 2"},
          {10, "1 0.5 1 1 set 1 alarm 0"},
          {11, "1 0.5 1 1 set 1 alarm 0"}}},
    };
    for (const BlinkRun& b : runs) {
        SCOPED_TRACE("dtr " + Fmt(b.dtr));
        Level level;
        StepLevel run(b.dtr, level);
        run.setUp = [&run](int32_t, CInstance* c) {
            script::SetGlobal(var::with_keyboard, -1);
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            Ready(c, p, 0, {.pad = 0});
            script::Set(p, var::player_blink, 1);
            SetOn(p, var::player_gun, var::image_alpha, 1);
            SetOn(p, var::gun_tip, var::image_alpha, 1);
        };
        run.beforePlayerStep = [&run, &b](int32_t step, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (p && step == b.stopBefore) script::Set(p, var::player_blink, 0);
            if (p && step == b.touchBefore) script::Set(p, var::image_alpha, 0.5);
        };
        run.afterPlayerStep = [&run](int32_t step, int32_t, CInstance* p) {
            using namespace script;
            run.harness.Report(Key("blink", step) + ": " + Fmt(Get(p, var::player_alpha)) + " " +
                               Fmt(Get(p, var::image_alpha)) + " " + Fmt(Of(p, var::player_gun, var::image_alpha)) +
                               " " + Fmt(Of(p, var::gun_tip, var::image_alpha)) + " set " +
                               Fmt(Get(p, var::player_set_blink)) + " alarm " + Fmt(Get(p, var::delta_alarm, 6)));
        };
        const std::map<std::string, std::string> got = Lines(run.RunSteps(b.expected.back().first));
        for (const auto& [step, line] : b.expected) {
            const auto it = got.find(Key("blink", step));
            EXPECT_EQ(it != got.end() ? it->second : "(no line)", line) << Key("blink", step);
        }
    }
}

// --- The hunting spear and the take prompt -------------------------------------

struct SpearCase {
    double state, gotSpear;
    const char* shown[2];  // gun and crosshair visible after the step: hunting, another mode
};

// In the hunting tournament a player in its move state shows its gun and
// crosshair only while it holds the spear; another state, or another mode,
// leaves them as they are. Every player's take prompt rides 17 pixels above
// it, 200 in front, its text on it one behind; while the doors take no one
// (door_no_entry 1) the prompt is hidden in every step that shows it.
TEST(GamePlayerStep, TheHuntingSpearShowsTheGunAndThePromptRidesAboveThePlayer) {
    const SpearCase cases[] = {
        {289, 0, {"0 0", "1 1"}},
        {289, 1, {"1 1", "0 0"}},
        {kOtherState, 0, {"1 1", "1 1"}},
        {kOtherState, 1, {"0 0", "0 0"}},
    };
    const struct {
        double tournament, doorNoEntry;
        int32_t column;
    } modes[] = {{4, 0, 0}, {3, 1, 1}};
    for (const auto& mode : modes) {
        SCOPED_TRACE("tournament " + Fmt(mode.tournament));
        Level level;
        level.players = 4;
        level.tOn = 1;
        StepLevel run(1, level);
        run.setUp = [&run, &mode, &cases](int32_t, CInstance* c) {
            script::SetGlobal(var::with_keyboard, -1);
            script::SetGlobal(var::tournament, mode.tournament);
            script::SetGlobal(var::door_no_entry, mode.doorNoEntry);
            for (int32_t slot = 0; slot < 4; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (!p) continue;
                Ready(c, p, slot, {.pad = double(slot)});
                script::Set(p, var::got_spear, cases[slot].gotSpear);
                script::Set(p, var::depth, 30 + slot);
            }
        };
        run.beforePlayerStep = [&run, &cases](int32_t, CInstance*) {
            for (int32_t slot = 0; slot < 4; ++slot) {
                CInstance* p = run.PlayerIn(slot);
                if (!p) continue;
                // Unless the hunting mode shows them, the gun and crosshair keep the opposite of the spear.
                const double before = cases[slot].gotSpear != 0 ? 0 : 1;
                script::Set(p, var::state, cases[slot].state);
                SetOn(p, var::player_gun, var::visible, before);
                SetOn(p, var::crosshair, var::visible, before);
                SetOn(p, var::take_button, var::visible, 1);
                SetOn(p, var::take_button, var::x, 0);
                SetOn(p, var::take_button, var::y, 0);
                SetOn(p, var::take_button_text, var::x, 0);
                SetOn(p, var::take_button_text, var::y, 0);
            }
        };
        run.afterPlayerStep = [&run](int32_t step, int32_t slot, CInstance* p) {
            using namespace script;
            const double bx = Of(p, var::take_button, var::x), by = Of(p, var::take_button, var::y);
            const double bd = Of(p, var::take_button, var::depth);
            run.harness.Report(
                Key("player " + std::to_string(slot), step) + ": shown " + Fmt(Of(p, var::player_gun, var::visible)) +
                " " + Fmt(Of(p, var::crosshair, var::visible)) + " button " + Fmt(bx - Get(p, var::x)) + " " +
                Fmt(by - Get(p, var::y)) + " " + Fmt(bd - Get(p, var::depth)) + " text " +
                Fmt(Of(p, var::take_button_text, var::x) - Get(p, var::x)) + " " +
                Fmt(Of(p, var::take_button_text, var::y) - by) + " " +
                Fmt(Of(p, var::take_button_text, var::depth) - bd) + " visible " +
                Fmt(Of(p, var::take_button, var::visible)));
        };
        const std::map<std::string, std::string> got = Lines(run.RunSteps(3));
        for (int32_t slot = 0; slot < 4; ++slot)
            for (int32_t k = 1; k <= 3; ++k) {
                const std::string expected = std::string("shown ") + cases[slot].shown[mode.column] +
                                             " button 0 -17 -200 text 0 0 1 visible " +
                                             (mode.doorNoEntry == 1 ? "0" : "1");
                const auto it = got.find(Key("player " + std::to_string(slot), k));
                EXPECT_EQ(it != got.end() ? it->second : "(no line)", expected) << "player " << slot << " step " << k;
            }
    }
}

// --- The level's end -------------------------------------------------------------

// An ordinary level ends when its last player has no lives (the running
// state's own count): a player with an input device then only hides the
// in-run interface; no teleport is made and the player stays visible. A
// player without a device leaves the interface alone.
TEST(GamePlayerStep, AnOrdinaryLevelsEndOnlyHidesTheInterface) {
    const struct {
        double pad;
        const char* hidden;
    } cases[] = {{0, "1"}, {-1, "0"}};
    for (const auto& one : cases) {
        SCOPED_TRACE("pad " + Fmt(one.pad));
        Level level;
        StepLevel run(1, level);
        run.setUp = [&run, &one](int32_t, CInstance* c) {
            script::SetGlobal(var::with_keyboard, -1);
            if (CInstance* p = run.PlayerIn(0)) Ready(c, p, 0, {.pad = one.pad});
        };
        run.beforePlayerStep = [&run](int32_t step, CInstance*) {
            if (CInstance* p = run.PlayerIn(0); p && step == 3) script::Set(p, var::player_lives, 0);
        };
        run.afterPlayerStep = [&run](int32_t step, int32_t, CInstance* p) {
            using namespace script;
            run.harness.Report(Key("end", step) + ": levelend " + Fmt(GetGlobal(var::levelend)) + " hidden " +
                               Fmt(GetGlobal(var::hide_ingame_ui)) + " teleports " +
                               std::to_string(gameharness::LiveInstances(kEndTeleport).size()) + " visible " +
                               Fmt(Get(p, var::visible)) + " start_ending " + Fmt(Get(p, var::start_ending)));
        };
        const std::map<std::string, std::string> got = Lines(run.RunSteps(6));
        for (int32_t k = 1; k <= 6; ++k) {
            const bool ended = k >= 4;
            const std::string expected = std::string("levelend ") + (k >= 3 ? "1" : "0") + " hidden " +
                                         (ended ? one.hidden : "0") + " teleports 0 visible 1 start_ending 0";
            const auto it = got.find(Key("end", k));
            EXPECT_EQ(it != got.end() ? it->second : "(no line)", expected) << Key("end", k);
        }
    }
}

// What one player of a finished tournament level went through, as the run
// saw it.
struct EndSeen {
    int32_t armed = 0;        // the step start_ending became 1
    double delay = -1;        // alarm 3 right after that step
    bool rearmed = false;     // a later step drew the delay again
    int32_t appeared = 0;     // the step the teleport was first there
    std::string atAppearing;  // the teleport as made
    std::string followed;     // the step after, the player moved on
    std::string beforeBeam;   // the player while the teleport has not beamed
    int32_t beamed = 0;       // the step the beam took the player
    std::string atBeam;       // the player and what it carries, in that step
    std::string after;        // once the teleport is gone
};

// A tournament level whose players are down to one alive ends (the running
// state's own count). Each player arms its end delay once, a whole number of
// units from 60 to 108, and when alarm 3 has run out makes its end teleport
// at its feet (depth -y - 8, animated at 0.25), which follows it. While the
// teleport beams (sprite 3313, set here where its own animation would) the
// player, its gun, gun tip, shadow and crosshair are hidden, it stands
// frozen in its idle sprite facing right, the interface is hidden, and the
// enigma hero's trail stops; the round ends once every player stands frozen.
// When the teleport is gone the player stays hidden and frozen.
TEST(GamePlayerStep, AFinishedTournamentLevelBeamsEveryPlayerOut) {
    Level level;
    level.players = 3;
    level.tOn = 1;
    StepLevel run(1, level);
    constexpr int32_t kKill = 3, kSteps = 135;
    constexpr double kIdle = 77;
    std::vector<EndSeen> seen(3);
    int32_t allFrozen = 0, roundEnded = 0;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        SetGlobal(var::with_keyboard, -1);
        SetGlobal(var::tournament, 0);
        for (int32_t slot = 0; slot < 3; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            if (!p) continue;
            Ready(c, p, slot, {.pad = double(slot)});
            Set(p, var::skin, slot == 2 ? 8 : slot);
            Set(p, var::idle, kIdle);
            Set(p, var::image_xscale, -1);
            Set(p, var::delta_image_speed, 0.5);
            Set(p, var::spawn_black_fire, slot == 0 ? 0 : 1);
            for (const VariableRefEntry* v : {&var::player_gun, &var::gun_tip, &var::player_shadow, &var::crosshair})
                SetOn(p, *v, var::visible, 1);
        }
    };
    run.beforePlayerStep = [&run, &seen](int32_t step, CInstance* c) {
        using namespace script;
        for (int32_t slot = 0; slot < 3; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            if (!p) continue;
            if (step == kKill && slot < 2) Set(p, var::player_lives, 0);
            const EndSeen& e = seen[size_t(slot)];
            if (e.appeared && step == e.appeared + 1) Set(p, var::x, Get(p, var::x) + 10);
            CInstance* teleport = Find(Get(p, var::teleport));
            if (teleport && e.appeared && step == e.appeared + 2) Set(teleport, var::sprite_index, kBeam);
            if (teleport && e.beamed && step == e.beamed + 3)
                controllerstep::Call(c, "instance_destroy", {double(teleport->id), 0});
        }
    };
    run.afterPlayerStep = [&](int32_t step, int32_t slot, CInstance* p) {
        using namespace script;
        EndSeen& e = seen[size_t(slot)];
        const double alarm = Get(p, var::delta_alarm, 3);
        if (!e.armed && Eq(Get(p, var::start_ending), 1)) {
            e.armed = step;
            e.delay = alarm;
        } else if (e.armed && !e.appeared && step > e.armed && !Eq(alarm, e.delay - (step - e.armed)) &&
                   !Eq(alarm, 0)) {
            e.rearmed = true;
        }
        CInstance* teleport = Find(Get(p, var::teleport));
        const bool there = teleport && Exists(p, Get(p, var::teleport));
        const auto at = [&] {
            return std::string(Eq(Get(teleport, var::x), Get(p, var::x)) && Eq(Get(teleport, var::y), Get(p, var::y))
                                   ? "at the player"
                                   : "elsewhere");
        };
        const auto carried = [&] {
            std::string t = "visible " + Fmt(Get(p, var::visible));
            for (const VariableRefEntry* v : {&var::player_gun, &var::gun_tip, &var::player_shadow, &var::crosshair})
                t += " " + Fmt(Of(p, *v, var::visible));
            return t + " freeze " + Fmt(Get(p, var::player_freeze));
        };
        if (there && !e.appeared) {
            e.appeared = step;
            e.atAppearing = "depth " + Fmt(Get(teleport, var::depth) + Get(p, var::y)) + " image speed " +
                            Fmt(Get(teleport, var::delta_image_speed)) + " " + at();
        } else if (there && step == e.appeared + 1) {
            // (A dying player's own code may hide its gun tip meanwhile.)
            e.followed = at();
            e.beforeBeam = "visible " + Fmt(Get(p, var::visible)) + " freeze " + Fmt(Get(p, var::player_freeze));
        }
        if (there && !e.beamed && Eq(Get(teleport, var::sprite_index), kBeam)) {
            e.beamed = step;
            e.atBeam = carried() + " interface " + Fmt(GetGlobal(var::hide_ingame_ui)) + " image speed " +
                       Fmt(Get(p, var::delta_image_speed)) + " sprite " + Fmt(Get(p, var::sprite_index)) +
                       " xscale " + Fmt(Get(p, var::image_xscale)) + " fire " + Fmt(Get(p, var::spawn_black_fire));
        }
        if (e.beamed && !there && e.after.empty()) e.after = carried();
        if (slot != 2) return;
        bool frozen = true;
        for (int32_t k = 0; k < 3; ++k)
            if (CInstance* q = run.PlayerIn(k); !q || !Eq(Get(q, var::player_freeze), 1)) frozen = false;
        if (frozen && !allFrozen) allFrozen = step;
        if (!roundEnded && Eq(GetGlobal(var::levelend_start), 1)) roundEnded = step;
        if (step != kSteps) return;
        for (int32_t k = 0; k < 3; ++k) {
            const EndSeen& x = seen[size_t(k)];
            const std::string who = "player " + std::to_string(k);
            const bool whole = Eq(x.delay, double(int32_t(x.delay + 0.5)));
            run.harness.Report(who + " armed: " + (x.armed ? "yes" : "no") + " delay " +
                               (whole && x.delay >= 60 && x.delay <= 108 ? "whole, 60 to 108" : Fmt(x.delay)) +
                               (x.rearmed ? " rearmed" : " once"));
            run.harness.Report(who + " appeared: " +
                               (x.appeared == x.armed + int32_t(x.delay) ? std::string("when the delay ran out")
                                                                          : "at step " + std::to_string(x.appeared)) +
                               " " + x.atAppearing);
            run.harness.Report(who + " next step: " + x.followed + " " + x.beforeBeam);
            run.harness.Report(who + " beamed: " + x.atBeam);
            run.harness.Report(who + " after: " + x.after);
        }
        const bool soon = roundEnded >= allFrozen && roundEnded <= allFrozen + 1;
        run.harness.Report("round: " + std::string(allFrozen ? "all frozen" : "not all frozen") + ", ended " +
                           (!roundEnded ? "never"
                            : soon      ? "with the last freeze"
                                        : "at step " + std::to_string(roundEnded)));
    };
    const std::map<std::string, std::string> got = Lines(run.RunSteps(kSteps));
    for (int32_t k = 0; k < 3; ++k) {
        const std::string who = "player " + std::to_string(k);
        const std::string fire = k == 0 ? "0" : k == 1 ? "1" : "0";
        const std::pair<std::string, std::string> expected[] = {
            {who + " armed", "yes delay whole, 60 to 108 once"},
            {who + " appeared", "when the delay ran out depth -8 image speed 0.25 at the player"},
            {who + " next step", "at the player visible 1 freeze 0"},
            {who + " beamed", "visible 0 0 0 0 0 freeze 1 interface 1 image speed 0.1 sprite 77 xscale 1 fire " + fire},
            {who + " after", "visible 0 0 0 0 0 freeze 1"},
        };
        for (const auto& [key, line] : expected) {
            const auto it = got.find(key);
            EXPECT_EQ(it != got.end() ? it->second : "(no line)", line) << key;
        }
    }
    const auto it = got.find("round");
    EXPECT_EQ(it != got.end() ? it->second : "(no line)", "all frozen, ended with the last freeze");
}

// The end delay drawn again and again (start_ending cleared before every
// step of an ended tournament level): always a whole number of units from
// 60 to 108, spread over that range.
TEST(GamePlayerStep, TheEndDelayIsAWholeNumberOfUnitsFrom60To108) {
    Level level;
    level.players = 4;
    level.tOn = 1;
    StepLevel run(1, level);
    constexpr int32_t kSteps = 60;
    std::set<double> delays;
    int32_t draws = 0, odd = 0;
    run.setUp = [&run](int32_t, CInstance* c) {
        script::SetGlobal(var::with_keyboard, -1);
        for (int32_t slot = 0; slot < 4; ++slot)
            if (CInstance* p = run.PlayerIn(slot)) Ready(c, p, slot, {.pad = double(slot)});
    };
    run.beforePlayerStep = [&run](int32_t, CInstance*) {
        script::SetGlobal(var::levelend, 1);
        for (int32_t slot = 0; slot < 4; ++slot)
            if (CInstance* p = run.PlayerIn(slot)) script::Set(p, var::start_ending, 0);
    };
    run.afterPlayerStep = [&](int32_t step, int32_t slot, CInstance* p) {
        const double d = script::Get(p, var::delta_alarm, 3);
        ++draws;
        delays.insert(d);
        if (d != double(int32_t(d)) || d < 60 || d > 108) ++odd;
        if (step != kSteps || slot != 3) return;
        run.harness.Report("delays: " + std::to_string(draws) + " drawn, " + std::to_string(odd) +
                           " not whole or outside 60 to 108, lowest " + Fmt(*delays.begin()) + " highest " +
                           Fmt(*delays.rbegin()) + " distinct " + std::to_string(delays.size()));
    };
    const std::map<std::string, std::string> got = Lines(run.RunSteps(kSteps));
    const auto it = got.find("delays");
    ASSERT_NE(it, got.end());
    int32_t drawn = 0, outside = -1, distinct = 0;
    double lowest = 0, highest = 0;
    ASSERT_EQ(std::sscanf(it->second.c_str(),
                          "%d drawn, %d not whole or outside 60 to 108, lowest %lf highest %lf distinct %d", &drawn,
                          &outside, &lowest, &highest, &distinct),
              5)
        << it->second;
    EXPECT_EQ(drawn, 4 * kSteps);
    EXPECT_EQ(outside, 0) << it->second;
    EXPECT_LE(lowest, 63) << it->second;
    EXPECT_GE(highest, 105) << it->second;
    EXPECT_GE(distinct, 35) << it->second;
}

// --- The black-fire trail --------------------------------------------------------

// An enigma's trail counts the step's time and drops one o_enigma_fire each
// time the count would reach 5 (dtr 1: steps 5, 10; dtr 2: steps 3, 6),
// whole pixels off its feet (-5 to 5 across, -2 to 2 down), one behind it.
// A player without an input device trails too.
TEST(GamePlayerStep, TheBlackFireTrailDropsAFireEveryFiveUnits) {
    const struct {
        double dtr;
        const char* counts;  // steps 1 to 10: the count after each, "*" where a fire dropped
        int32_t fires;       // over 100 steps
    } runs[] = {{1, "1 2 3 4 0* 1 2 3 4 0*", 20}, {2, "2 4 0* 2 4 0* 2 4 0* 2", 33}};
    for (const auto& r : runs) {
        SCOPED_TRACE("dtr " + Fmt(r.dtr));
        Level level;
        StepLevel run(r.dtr, level);
        std::set<int32_t> known;
        std::set<double> across, down;
        int32_t fires = 0;
        bool placed = true;
        std::string counts;
        run.setUp = [&run](int32_t, CInstance* c) {
            script::SetGlobal(var::with_keyboard, -1);
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            Ready(c, p, 0, {});
            script::Set(p, var::skin, 8);
            script::Set(p, var::spawn_black_fire, 1);
            script::Set(p, var::depth, 40);
        };
        run.afterPlayerStep = [&](int32_t step, int32_t, CInstance* p) {
            using namespace script;
            bool dropped = false;
            for (int32_t id : gameharness::LiveInstances(game::object::o_enigma_fire)) {
                if (!known.insert(id).second) continue;
                CInstance* f = Find(id);
                if (!f) continue;
                dropped = true;
                ++fires;
                const double dx = Get(f, var::x) - Get(p, var::x), dy = Get(f, var::y) - Get(p, var::y);
                across.insert(dx);
                down.insert(dy);
                placed = placed && dx == double(int32_t(dx)) && dy == double(int32_t(dy)) && dx >= -5 && dx <= 5 &&
                         dy >= -2 && dy <= 2 && Eq(Get(f, var::depth), Get(p, var::depth) + 1);
            }
            if (step <= 10)
                counts += (counts.empty() ? "" : " ") + Fmt(Get(p, var::spawn_black_fire_count)) + (dropped ? "*" : "");
            if (step == 100)
                run.harness.Report("trail: " + counts + " fires " + std::to_string(fires) +
                                   (placed ? " placed" : " misplaced") + " across " + std::to_string(across.size()) +
                                   " down " + std::to_string(down.size()));
        };
        const std::map<std::string, std::string> got = Lines(run.RunSteps(100));
        const auto it = got.find("trail");
        ASSERT_NE(it, got.end()) << "no trail line";
        std::istringstream line(it->second);
        EXPECT_EQ(it->second.substr(0, std::string(r.counts).size()), r.counts);
        EXPECT_NE(it->second.find(" fires " + std::to_string(r.fires) + " placed"), std::string::npos) << it->second;
        // The offsets are drawn: a trail of 20 or more fires shows several of each.
        int32_t a = 0, d = 0;
        const size_t at = it->second.find(" across ");
        ASSERT_NE(at, std::string::npos);
        std::sscanf(it->second.c_str() + at, " across %d down %d", &a, &d);
        EXPECT_GE(a, 4);
        EXPECT_GE(d, 3);
    }
}

}  // namespace player_step
