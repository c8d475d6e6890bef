// The player object: aim, crosshair, body upkeep, held gun, gun tip, muzzle
// flash and reload meter, through the real start-up: the players of a
// running level, each with its own gun, tip, flash, crosshair, shadow and
// marker, stepped frame by frame with the harness's keys, mouse and pads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/RoomInstances.h"
#include "engine/room/InstanceLifecycle.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace player_aim {

namespace var = game::var;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kMarker = game::object::o_player_marker;
constexpr int32_t kShadow = game::object::o_shadow_player;
constexpr int32_t kCrosshairs[4] = {game::object::o_crosshair_red, game::object::o_crosshair_blue,
                                    game::object::o_crosshair_green,
                                    game::object::o_crosshair_yellow};  // o_crosshair_red, _blue, _green, _yellow
constexpr double kMoveState = game::row::PlayerMoveState;
constexpr int32_t kKeyLeft = 37, kKeyUp = 38, kKeyRight = 39;
constexpr uint16_t kBumperR = 0x200;
constexpr double kX = 200, kY = 120;  // where the tests put their players

// Two decimals, without a negative zero: what the lines compare.
inline std::string F(double d) {
    double r = std::round(d * 100) / 100;
    if (r == 0) r = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", r);
    return text;
}

inline CInstance* Of(CInstance* p, const VariableRefEntry& v) {
    const double id = p ? Get(p, v) : -1;
    return id >= kFirstInstanceId ? InstanceHash::Find(int32_t(id)) : nullptr;
}

inline double Make(CInstance* c, int32_t object, double depth) {
    return script::BuiltinReal(c, c, game::builtin::instance_create_depth, 0, 0, depth, object);
}

// The player's Create reads the first level generator; one is placed for
// it without running the generator's own Create, and taken away (without
// its Destroy) once the players are made.
inline void PlaceGenerator() {
    if (CInstance* g = Room_AddInstanceAtDepth(CurrentRoom, 0, 0, 0, playertest::kLevelGenerator))
        Set(g, var::player_number, 0);
}
inline void RemoveGenerators() {
    for (int32_t id : gameharness::LiveInstances(playertest::kLevelGenerator))
        if (CInstance* g = InstanceHash::Find(id)) Command_DestroyInstance(g, false);
}

// A player ready for the in-level branch at (kX, kY) in the move state,
// carrying companions of its own: a ready, visible gun that shows no tip,
// an invisible tip and flash, its colour's crosshair, a shadow and a marker
// that shows. It has no input device unless the test gives it one.
inline void Equip(CInstance* c, CInstance* p, int32_t slot) {
    Set(p, var::x, kX);
    Set(p, var::y, kY);
    Set(p, var::image_xscale, 1);
    Set(p, var::state, kMoveState);
    for (const VariableRefEntry* v : {&var::jump_in_door, &var::player_freeze, &var::spawn_black_fire, &var::autoaim,
                                      &var::gun_off_dist, &var::gun_off, &var::key_fire})
        Set(p, *v, 0);
    for (const VariableRefEntry* v : {&var::player_ready_to_fight, &var::autoaim_10_active, &var::gun_reload_ini,
                                      &var::gun_reload_time})
        Set(p, *v, 1);
    Set(p, var::player_pad, -1);
    Set(p, var::player_hit_fire, -1);
    Set(p, var::gun_depth, -1);
    for (const VariableRefEntry* v : {&var::fire_dir, &var::fire_new_dir, &var::crosshair_dir}) Set(p, *v, 180);
    Set(p, var::player_gun, Make(c, game::object::o_gun, 0));
    Set(p, var::gun_tip, Make(c, game::object::o_gun_tip, 0));
    Set(p, var::gun_flash, Make(c, game::object::o_gun_flash, 0));
    Set(p, var::crosshair, Make(c, kCrosshairs[slot], -15000));
    Set(p, var::player_shadow, Make(c, kShadow, 0));
    Set(p, var::player_marker, Make(c, kMarker, -1000));
    CInstance* gun = Of(p, var::player_gun);
    Set(gun, var::cooldown_end, 1);
    Set(gun, var::visible, 1);
    for (const VariableRefEntry* v : {&var::tip_object, &var::bullet_multi, &var::bullets}) Set(gun, *v, 0);
    Set(Of(p, var::gun_tip), var::visible, 0);
    Set(Of(p, var::gun_flash), var::visible, 0);
    Set(Of(p, var::player_marker), var::show, 1);
}

// An enemy made as every creator makes one, held where it stands: it does
// not walk, choose a new roam or look for players, no alarm of its creation
// runs, and it roams whatever state its kind would start in, so that only
// the place the test gives it counts.
inline CInstance* MakeStandingEnemy(CInstance* creator) {
    CInstance* e = enemytest::Find(enemytest::Make(creator, 0, 0, 0));
    enemytest::HoldStill(e);
    return e;
}

inline XInputPadState Stick(int16_t rx, int16_t ry = 0, int16_t ly = 0, uint16_t buttons = 0) {
    XInputPadState s{};
    s.buttons = buttons;
    s.thumbLY = ly;
    s.thumbRX = rx;
    s.thumbRY = ry;
    return s;
}

// A running level whose players the test equips; the player's Step runs as
// the object's event; each call of the aim assist is kept ("aim x, aim y,
// from x, from y, mode"). While aimAt is not negative, an enemy stands 30
// pixels from the point the assist aims from, in the direction aimAt, so
// that the assist answers aimAt when the enemy lies in its cone.
struct AimRun : runstatetest::LevelRun {
    std::vector<std::string> autoAimCalls;
    std::function<void(CInstance* controller)> equip;
    double aimAt = -1;
    double targetId = -1;

    AimRun() {
        scriptedInput = false;  // the pads and keys are the harness's
        // The controller's Step takes its own frame time: the players step at the test's.
        auto held = dtr;
        harness.WatchEvent(game::event::o_Player_Step_0,
                           [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        harness.WatchScript(game::row::AutoAim, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            std::string call;
            for (int i = 0; i < argc; ++i) call += (i ? " " : "") + F(ScriptValue_ToReal(*args[i]));
            autoAimCalls.push_back(call);
            if (aimAt < 0 && targetId < 0) return;
            if (targetId < 0)
                if (CInstance* made = MakeStandingEnemy(self)) targetId = made->id;
            CInstance* target = enemytest::Find(targetId);
            if (!target || argc < 4) return;
            const double fx = ScriptValue_ToReal(*args[2]), fy = ScriptValue_ToReal(*args[3]);
            Set(target, var::enemy_lives, aimAt < 0 ? 0 : 1);
            Set(target, var::x, fx + 30 * std::cos(aimAt * M_PI / 180));
            Set(target, var::y, fy - 30 * std::sin(aimAt * M_PI / 180));
        });
        auto enter = before;
        before = [this, enter](int32_t frame) {
            if (frame == enterFrame) PlaceGenerator();
            enter(frame);
        };
        setUp = [this](int32_t, CInstance* c) {
            RemoveGenerators();
            for (size_t slot = 0; slot < playerIds.size(); ++slot)
                if (CInstance* p = PlayerIn(int32_t(slot))) Equip(c, p, int32_t(slot));
            if (equip) equip(c);
        };
    }
    // The calls since call `from`: their count and the first one.
    std::string CallsSince(size_t from) const {
        std::string text = "calls " + std::to_string(autoAimCalls.size() - from);
        if (autoAimCalls.size() > from) text += " (" + autoAimCalls[from] + ")";
        return text;
    }
};

// Splits a report into its lines.
inline std::vector<std::string> Lines(const std::string& report) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(report.substr(start, end - start));
    return lines;
}

// Cases that run one after another on one player, `steps` frames each from
// frame 5: the case's set-up before its first step, the test's per-step
// set-up before each step and a line read after each step; one report line
// per case.
struct Sequence {
    struct Slot {
        size_t index;
        int32_t step;
    };
    std::map<int32_t, Slot> frames;
    int32_t end = 5;
    std::vector<std::string> lines;
    void Add(size_t index, int32_t steps) {
        for (int32_t i = 0; i < steps; ++i) frames[end + i] = {index, i};
        end += steps;
    }
    // Runs `read` for the step just done, then `start`/`each` for the next.
    void At(int32_t frame, const std::function<void(size_t, int32_t)>& read,
            const std::function<void(size_t)>& start, const std::function<void(size_t, int32_t)>& each) {
        auto done = frames.find(frame - 1);
        if (done != frames.end()) read(done->second.index, done->second.step);
        auto next = frames.find(frame);
        if (next == frames.end()) return;
        if (next->second.step == 0 && start) start(next->second.index);
        if (each) each(next->second.index, next->second.step);
    }
};

// ---------------------------------------------------------------------------
// Aiming

struct TurnCase {
    const char* name;
    double dtr;
    double autoaim;
    double active;     // autoaim_10_active
    int32_t held;      // the first `held` steps hold the key
    int32_t key;       // an arrow: its axes aim 0 (right), 90 (up) or 180 (left)
    int32_t steps;
    double from;       // fire_dir before the first step
    double target;     // where the enemy the aim assist aims at stands
    const char* expected;  // fire_dir after each step, then the assist's calls
};

TEST(PlayerAim, KeyAimTurnsTowardsItsTargetFasterTheFurtherItHasToGo) {
    // A keyboard player without a mouse; the arrows give the axes. The
    // enemy stands inside the assist's cone around the key's direction
    // (30 degrees at level 0, 32 at 1, 38 at 4, every direction at 10).
    const std::vector<TurnCase> cases = {
        {"by hand", 1, 0, 1, 5, kKeyRight, 5, 350, 10,
         "356.40 359.36 361.17 362.42 363.34 calls 5 (1.00 0.00 200.00 120.00 1.00)"},
        {"by hand at dtr 2", 2, 0, 1, 4, kKeyRight, 4, 350, 10,
         "362.80 364.46 365.44 366.11 calls 4 (1.00 0.00 200.00 120.00 1.00)"},
        // Let go, the aim stays where the crosshair is: brought into 0 to 360.
        {"let go", 1, 0, 1, 3, kKeyRight, 5, 350, 10,
         "356.40 359.36 361.17 1.17 1.17 calls 3 (1.00 0.00 200.00 120.00 1.00)"},
        {"far: 80 a step", 1, 0, 1, 4, kKeyLeft, 4, 0, 170,
         "80.00 160.00 161.60 162.73 calls 4 (-1.00 0.00 200.00 120.00 1.00)"},
        {"closed in one step", 1, 0, 1, 2, kKeyUp, 2, 0, 70, "70.00 70.00 calls 2 (0.00 -1.00 200.00 120.00 1.00)"},
        {"110 closed in one step at dtr 2", 2, 0, 1, 1, kKeyUp, 1, 350, 100,
         "100.00 calls 1 (0.00 -1.00 200.00 120.00 1.00)"},
        {"31.25 closed in one step at dtr 2", 2, 1, 1, 1, kKeyRight, 1, 0, 31.25,
         "31.25 calls 1 (1.00 0.00 200.00 120.00 1.00)"},
        {"30 eases in at dtr 2", 2, 0, 1, 3, kKeyRight, 3, 0, 30,
         "28.80 28.85 28.89 calls 3 (1.00 0.00 200.00 120.00 1.00)"},
        {"assisted", 1, 4, 1, 2, kKeyRight, 2, 350, 10, "356.40 359.36 calls 2 (1.00 0.00 200.00 120.00 1.00)"},
        // Level 10 aims by itself, keys held or not, and eases in more slowly.
        {"automatic", 1, 10, 1, 0, kKeyRight, 4, 350, 10,
         "354.80 357.57 359.43 360.77 calls 4 (0.00 0.00 200.00 120.00 1.00)"},
        {"automatic at dtr 2", 2, 10, 1, 0, kKeyRight, 3, 350, 10,
         "359.60 362.20 363.66 calls 3 (0.00 0.00 200.00 120.00 1.00)"},
        {"automatic, key held", 1, 10, 1, 1, kKeyRight, 1, 350, 10, "354.80 calls 1 (1.00 0.00 200.00 120.00 1.00)"},
        {"automatic switched off", 1, 10, 0, 3, kKeyRight, 3, 350, 10, "350.00 350.00 350.00 calls 0"},
    };
    AimRun run;
    run.level.slots = {0};
    Sequence seq;
    std::vector<int32_t> held;  // the key held, by frame (0: none)
    for (size_t i = 0; i < cases.size(); ++i) {
        const int32_t first = seq.end;
        seq.Add(i, cases[i].steps);
        held.resize(size_t(seq.end), 0);
        for (int32_t f = first; f < first + cases[i].held; ++f) held[size_t(f)] = cases[i].key;
    }
    // One press for each run of frames in which the same key is held.
    for (int32_t f = 0; f < int32_t(held.size()); ++f) {
        const int32_t key = held[size_t(f)];
        if (key == 0 || (f > 0 && held[size_t(f - 1)] == key)) continue;
        int32_t last = f;
        while (last + 1 < int32_t(held.size()) && held[size_t(last + 1)] == key) ++last;
        run.harness.HoldKey(f, last, key);
    }
    seq.lines.assign(cases.size(), "");
    size_t callsAtStart = 0;
    run.equip = [](CInstance*) {
        SetGlobal(var::with_keyboard, 0);
        SetGlobal(var::with_mouse, -1);
        SetGlobal(var::no_mouse, 1);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        seq.At(
            frame,
            [&](size_t i, int32_t step) {
                std::string& line = seq.lines[i];
                line += (line.empty() ? "" : " ") + F(Get(p, var::fire_dir));
                if (step == cases[i].steps - 1) {
                    line += " " + run.CallsSince(callsAtStart);
                    run.harness.Report(std::string(cases[i].name) + ": " + line);
                }
            },
            [&](size_t i) {
                const TurnCase& c = cases[i];
                *run.dtr = c.dtr;
                run.aimAt = c.target;
                Set(p, var::autoaim, c.autoaim);
                Set(p, var::autoaim_10_active, c.active);
                Set(p, var::fire_dir, c.from);
                Set(p, var::fire_new_dir, c.from);
                Set(p, var::crosshair_dir, c.from);
                callsAtStart = run.autoAimCalls.size();
            },
            nullptr);
    };
    const std::vector<std::string> lines = Lines(run.Run(seq.end + 1));
    ASSERT_EQ(lines.size(), cases.size()) << run.harness.report;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i], std::string(cases[i].name) + ": " + cases[i].expected);
}

// The direction from (ax, ay) to (bx, by) in degrees, 0 right, 90 up.
inline double Direction(double ax, double ay, double bx, double by) {
    double d = std::atan2(-(by - ay), bx - ax) * 180 / M_PI;
    return d < 0 ? d + 360 : d;
}

TEST(PlayerAim, MouseAimFollowsTheMouseAtOnceAndTheCrosshairStaysOnIt) {
    // The keyboard player with its own mouse. Frame by frame: where the mouse
    // is put (window), the assist level, how far from the mouse's direction
    // the enemy it aims at stands, and whether the player is moved right
    // under (90) or right over (270) the mouse.
    struct Case {
        int32_t mx, my;
        double autoaim, offset;  // inside the cone of 3 x autoaim
        int placed;  // 0 stays, 1 below the mouse, -1 above it
    };
    const std::vector<Case> cases = {
        {400, 100, 0, 0, 0}, {40, 230, 0, 0, 0}, {300, 50, 3, 7, 0}, {300, 50, 0, 0, 1}, {300, 50, 0, 0, -1},
    };
    AimRun run;
    run.level.slots = {0};
    for (size_t i = 0; i < cases.size(); ++i) run.harness.MouseMove(5 + int32_t(i), cases[i].mx, cases[i].my);
    run.equip = [](CInstance*) {
        SetGlobal(var::with_keyboard, 0);
        SetGlobal(var::with_mouse, 0);
        SetGlobal(var::no_mouse, 0);
    };
    size_t callsAtStart = 0;
    double x = kX, y = kY, mx = 0, my = 0;  // the step's position and mouse
    double aimed = 0;                       // where the enemy stands
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        const int32_t i = frame - 5;
        if (i >= 1 && i <= int32_t(cases.size())) {
            const Case& c = cases[size_t(i - 1)];
            CInstance* crosshair = Of(p, var::crosshair);
            CInstance* gun = Of(p, var::player_gun);
            run.harness.Report("seen fire " + F(Get(p, var::fire_dir)) + " crosshair " + F(Get(crosshair, var::x) - mx) + " " +
                           F(Get(crosshair, var::y) - my) + " dir " + F(Get(p, var::crosshair_dir)) + " side " +
                           F(Get(p, var::gun_depth)) + " yscale " + F(Get(gun, var::image_yscale)) + " " +
                           run.CallsSince(callsAtStart));
            const double aim = c.autoaim > 0 ? aimed : Direction(x + 3, y + 3, mx, my);
            const double toCrosshair = Direction(x, y, mx, my);
            const double side = c.placed == 1 ? 1 : c.placed == -1 ? -1 : (std::cos(toCrosshair * M_PI / 180) > 0 ? 1 : -1);
            const double yscale = c.placed != 0 ? 7 : -side;
            run.harness.Report("want fire " + F(aim) + " crosshair 0.00 0.00 dir " + F(toCrosshair) + " side " + F(side) +
                             " yscale " + F(yscale) + " calls " +
                             (c.autoaim > 0 ? "1 (" + F(mx) + " " + F(my) + " " + F(x + 3) + " " + F(y + 3) + " 0.00)"
                                            : std::string("0")));
        }
        if (i < 0 || i >= int32_t(cases.size())) return;
        const Case& c = cases[size_t(i)];
        Set(p, var::autoaim, c.autoaim);
        callsAtStart = run.autoAimCalls.size();
        mx = Get(p, var::mouse_x);
        my = Get(p, var::mouse_y);
        if (c.placed != 0) {
            // Right under or over the mouse the aim points straight up or down:
            // the mouse alone decides the side, and the gun is not flipped.
            x = mx;
            y = my + 40 * c.placed;
            Set(Of(p, var::player_gun), var::image_yscale, 7);
        }
        Set(p, var::x, x);
        Set(p, var::y, y);
        aimed = std::fmod(Direction(x + 3, y + 3, mx, my) + c.offset, 360.0);
        run.aimAt = c.autoaim > 0 ? aimed : -1;
    };
    const std::vector<std::string> seen = Lines(run.Run(5 + int32_t(cases.size()) + 1));
    ASSERT_EQ(seen.size(), 2 * cases.size()) << run.harness.report << run.harness.output;
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[2 * i].substr(5), seen[2 * i + 1].substr(5)) << "step " << i;
}

TEST(PlayerAim, AKeyboardPlayerWhoseMouseIsNotItsOwnAimsByTheStickRules) {
    // with_mouse names another player: the crosshair is put on the mouse,
    // then, no stick being pushed, the aim holds and the crosshair goes 50
    // pixels along it in the same step.
    AimRun run;
    run.level.slots = {0};
    run.harness.MouseMove(5, 30, 30);
    run.equip = [](CInstance*) {
        SetGlobal(var::with_keyboard, 0);
        SetGlobal(var::with_mouse, 1);
        SetGlobal(var::no_mouse, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        if (frame == 5) {
            Set(p, var::fire_dir, 123);
            Set(p, var::crosshair_dir, 30);
        }
        if (frame == 6) {
            CInstance* crosshair = Of(p, var::crosshair);
            run.harness.Report("fire " + F(Get(p, var::fire_dir)) + " crosshair " + F(Get(crosshair, var::x)) + " " +
                   F(Get(crosshair, var::y)) + " dir " + F(Get(p, var::crosshair_dir)) + " " + run.CallsSince(0));
        }
    };
    const std::string seen = run.Run(7);
    const double cx = kX + 3 + 50 * std::cos(30 * M_PI / 180), cy = kY + 3 - 50 * std::sin(30 * M_PI / 180);
    EXPECT_EQ(seen, "fire 30.00 crosshair " + F(cx) + " " + F(cy) + " dir 30.00 calls 0\n") << run.harness.output;
}

TEST(PlayerAim, StickAimTurnsOncePushedFarEnough) {
    // A gamepad player; the right stick to the right gives the axes (v, 0).
    // Sticks: 13779 reads 0.39 (released), 14091 reads 0.40.
    struct Case {
        const char* name;
        int16_t rx;
        double autoaim, active, target;  // where the enemy the assist aims at stands
        const char* expected;  // fire_dir, then the assist's calls
    };
    // The enemy stands inside the assist's cone: 15 degrees around the
    // stick at level 3, any direction at 10.
    const std::vector<Case> cases = {
        {"0.39 holds", 13779, 0, 1, -1, "0.39: 90.00 calls 0"},
        {"0.40 turns to the stick", 14091, 0, 1, -1, "0.40: 10.00 calls 0"},
        {"full", 32767, 0, 1, -1, "1.00: 8.40 calls 0"},
        {"assisted", 32767, 3, 1, 12, "1.00: 8.61 calls 1 (1.00 0.00 200.00 120.00 2.00)"},
        {"released, assisted", 0, 3, 1, 12, "0.00: 8.61 calls 0"},
        {"automatic", 0, 10, 1, 310, "0.00: -32.61 calls 1 (0.00 0.00 200.00 120.00 2.00)"},
        {"automatic switched off", 32767, 10, 0, 310, "1.00: -32.61 calls 0"},
    };
    AimRun run;
    run.level.slots = {1};
    run.harness.PlugPad(0, 0, true);
    for (size_t i = 0; i < cases.size(); ++i)
        run.harness.PadState(5 + int32_t(i), 0, Stick(cases[i].rx, 0, i == 0 ? -32767 : 0));
    run.equip = [&run](CInstance*) {
        SetGlobal(var::with_keyboard, 0);
        SetGlobal(var::with_mouse, 0);
        SetGlobal(var::no_mouse, 0);
        Set(run.PlayerIn(1), var::player_pad, 0);
    };
    size_t callsAtStart = 0;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(1);
        if (!p) return;
        const int32_t i = frame - 5;
        if (i == 1) run.harness.Report("yaxis " + F(Get(p, var::yaxis)) + " dir " + F(Get(p, var::dir)));
        if (i >= 1 && i <= int32_t(cases.size()))
            run.harness.Report(F(std::fabs(Get(p, var::fire_xaxis)) + std::fabs(Get(p, var::fire_yaxis))) + ": " +
                           F(Get(p, var::fire_dir)) + " " + run.CallsSince(callsAtStart));
        // The first case's left stick walks the player; the aim is taken
        // from where it stood.
        if (i >= 1) {
            Set(p, var::player_speed_x, 0);
            Set(p, var::player_speed_y, 0);
            Set(p, var::x, kX);
            Set(p, var::y, kY);
        }
        if (i < 0 || i >= int32_t(cases.size())) return;
        const Case& c = cases[size_t(i)];
        if (i == 0) {
            Set(p, var::fire_dir, 90);
            Set(p, var::crosshair_dir, 90);
        }
        run.aimAt = c.target;
        Set(p, var::autoaim, c.autoaim);
        Set(p, var::autoaim_10_active, c.active);
        callsAtStart = run.autoAimCalls.size();
    };
    const std::vector<std::string> seen = Lines(run.Run(5 + int32_t(cases.size()) + 1));
    ASSERT_EQ(seen.size(), cases.size() + 1) << run.harness.output;
    // The left stick pulled down moves down: the movement direction follows it.
    EXPECT_EQ(seen[0], "yaxis 1.00 dir 270.00");
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i + 1], cases[i].expected) << cases[i].name;
}

TEST(PlayerAim, TheCrosshairGoesFiftyPixelsAlongTheAimOfAPlayerWithoutADevice) {
    // A player without a device does not aim: each step's fire_dir is the
    // one the test set, and the crosshair is placed along it from (x+3, y+3).
    struct Case {
        double fireDir;
        const char* expected;  // fire_dir, crosshair x, y, crosshair_dir
    };
    const std::vector<Case> cases = {
        {0, "0.00 253.00 123.00 0.00"},       {90, "90.00 203.00 73.00 90.00"},
        {180, "180.00 153.00 123.00 180.00"}, {270, "270.00 203.00 173.00 270.00"},
        {370, "370.00 252.24 114.32 10.00"},  {-90, "-90.00 203.00 173.00 270.00"},
        {45, "45.00 238.36 87.64 45.00"},
    };
    AimRun run;
    run.level.slots = {2};
    run.equip = [](CInstance*) { SetGlobal(var::with_keyboard, 0); };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(2);
        if (!p) return;
        const int32_t i = frame - 5;
        if (i >= 1 && i <= int32_t(cases.size())) {
            CInstance* crosshair = Of(p, var::crosshair);
            run.harness.Report(F(Get(p, var::fire_dir)) + " " + F(Get(crosshair, var::x)) + " " + F(Get(crosshair, var::y)) +
                           " " + F(Get(p, var::crosshair_dir)));
        }
        if (i >= 0 && i < int32_t(cases.size())) Set(p, var::fire_dir, cases[size_t(i)].fireDir);
    };
    const std::vector<std::string> seen = Lines(run.Run(5 + int32_t(cases.size()) + 1));
    ASSERT_EQ(seen.size(), cases.size()) << run.harness.output;
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].expected) << "fire_dir " << cases[i].fireDir;
}

// ---------------------------------------------------------------------------
// Body upkeep and the held gun

TEST(PlayerBody, DepthFollowsTheHeightAndLivesStayWithinBounds) {
    struct Case {
        double y, lives;
        const char* expected;  // depth, lives, state after the step
    };
    const std::vector<Case> cases = {
        {100, 3, "-106.00 3.00 289.00"},   {50, 0, "-56.00 0.00 292.00"},    {0, -3, "-6.00 0.00 292.00"},
        {120, 120, "-126.00 99.00 289.00"}, {80, 0.5, "-86.00 0.50 292.00"}, {10, 99, "-16.00 99.00 289.00"},
        {-20, 1, "14.00 1.00 289.00"},      {60, 0, "-66.00 0.00 292.00"},
    };
    AimRun run;
    run.level.slots = {2};
    run.equip = [](CInstance*) { SetGlobal(var::with_keyboard, 0); };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(2);
        if (!p) return;
        const int32_t i = frame - 5;
        if (i >= 1 && i <= int32_t(cases.size()))
            run.harness.Report(F(Get(p, var::depth)) + " " + F(Get(p, var::player_lives)) + " " + F(Get(p, var::state)));
        if (i < 0 || i >= int32_t(cases.size())) return;
        // Each step starts in the move state: a player without lives is
        // sent to the die state on every such step.
        Set(p, var::state, kMoveState);
        Set(p, var::y, cases[size_t(i)].y);
        Set(p, var::player_lives, cases[size_t(i)].lives);
    };
    const std::vector<std::string> seen = Lines(run.Run(5 + int32_t(cases.size()) + 1));
    ASSERT_EQ(seen.size(), cases.size()) << run.harness.output;
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].expected) << "case " << i;
}

TEST(PlayerGun, RecoilAndKickReturnStepByStep) {
    // A player without a device aiming at 0 (its crosshair 50 pixels to the
    // right, so the gun faces right: side 1). Each case sets the recoil and
    // the kick before its first step; each step gives the length of the
    // recoil offset, the kick, and the gun's turn away from the aim
    // (image_angle - (a + 180)).
    struct Case {
        const char* name;
        double dtr, recoil, kick, fireDir;
        int32_t steps;
        const char* expected;
    };
    std::string kickBack;  // -120 at dtr 1: 24 steps back to 0
    for (int32_t n = 1; n <= 25; ++n) {
        const double kick = n < 24 ? -120 + 5 * n : 0;
        // The first step still turns by the side the player was made with (-1).
        kickBack += (kickBack.empty() ? "" : " ") + F(n <= 5 ? 6 - n : 0) + "/" + F(kick) + "/" + F(n == 1 ? -kick : kick);
    }
    const std::vector<Case> cases = {
        {"recoil 5, kick -120", 1, 5, -120, 0, 25, nullptr},
        {"at dtr 2", 2, 5, -120, 0, 13,
         "5.00/-110.00/-110.00 3.00/-100.00/-100.00 1.00/-90.00/-90.00 0.00/-80.00/-80.00 0.00/-70.00/-70.00 "
         "0.00/-60.00/-60.00 0.00/-50.00/-50.00 0.00/-40.00/-40.00 0.00/-30.00/-30.00 0.00/-20.00/-20.00 "
         "0.00/-10.00/-10.00 0.00/0.00/0.00 0.00/0.00/0.00"},
        {"kick 3", 1, 0, 3, 0, 2, "0.00/0.00/0.00 0.00/0.00/0.00"},
        // Turning left: the step's angle still takes the old side (1), the
        // next one the new side (-1).
        {"turning left", 1, 0, -60, 180, 2, "0.00/-55.00/-55.00 0.00/-50.00/50.00"},
    };
    AimRun run;
    run.level.slots = {2};
    run.equip = [](CInstance*) { SetGlobal(var::with_keyboard, 0); };
    Sequence seq;
    for (size_t i = 0; i < cases.size(); ++i) seq.Add(i, cases[i].steps);
    seq.lines.assign(cases.size(), "");
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(2);
        if (!p) return;
        seq.At(
            frame,
            [&](size_t i, int32_t step) {
                CInstance* gun = Of(p, var::player_gun);
                CInstance* crosshair = Of(p, var::crosshair);
                const double x = Get(p, var::x), y = Get(p, var::y);
                const double a = Direction(x, y, Get(crosshair, var::x), Get(crosshair, var::y));
                const double ox = Get(p, var::gun_off_x), oy = Get(p, var::gun_off_y);
                double turn = std::fmod(Get(gun, var::image_angle) - (a + 180) + 720 + 180, 360.0) - 180;
                std::string& line = seq.lines[i];
                line += (line.empty() ? "" : " ") + F(std::hypot(ox, oy)) + "/" + F(Get(p, var::gun_off)) + "/" + F(turn);
                // The recoil pushes the gun back from the aim, and the gun sits on it.
                if (std::hypot(ox, oy) > 0.5 && std::fabs(Direction(0, 0, ox, oy) - std::fmod(a + 180, 360.0)) > 0.01)
                    line += " (pushed the wrong way)";
                if (std::fabs(Get(gun, var::x) - (x + 3 + ox)) > 0.01 || std::fabs(Get(gun, var::y) - (y + 3 + oy)) > 0.01)
                    line += " (gun off its place)";
                if (step == cases[i].steps - 1)
                    run.harness.Report(line + " | side " + F(Get(p, var::gun_depth)) + " yscale " +
                                       F(Get(gun, var::image_yscale)) + " depth " +
                                       F(Get(gun, var::depth) - Get(p, var::depth)));
            },
            [&](size_t i) {
                const Case& c = cases[i];
                *run.dtr = c.dtr;
                Set(p, var::gun_off_dist, c.recoil);
                Set(p, var::gun_off, c.kick);
                Set(p, var::fire_dir, c.fireDir);
            },
            nullptr);
    };
    const std::vector<std::string> seen = Lines(run.Run(seq.end + 1));
    ASSERT_EQ(seen.size(), cases.size()) << run.harness.output;
    // Facing right the gun is drawn in front of the player, facing left behind it.
    const std::string right = " | side 1.00 yscale -1.00 depth 2.00", left = " | side -1.00 yscale 1.00 depth -1.00";
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(seen[i], (cases[i].expected ? cases[i].expected : kickBack) + (i == 3 ? left : right)) << cases[i].name;
}

TEST(PlayerGun, TheGunShadowHitFlashAndMarkerFollowThePlayer) {
    // Each step moves the player and sets its facing; the flash and the
    // marker are taken away on the way. Each line: gun, shadow, flash,
    // marker, relative to the player ("gone" when the instance is).
    struct Case {
        double x, y, xscale;
        int change;  // 1: the flash is destroyed, 2: the marker's show ends
        const char* expected;
    };
    const std::vector<Case> cases = {
        {200, 120, 1, 0, "gun 3.00 3.00 shadow 1.00 7.00 flash 2.00 0.00 2.00 marker 0.00 -18.00"},
        {150, 90, -1, 0, "gun 3.00 3.00 shadow -1.00 7.00 flash -2.00 0.00 2.00 marker 0.00 -18.00"},
        {160, 100, -1, 1, "gun 3.00 3.00 shadow -1.00 7.00 flash gone marker 0.00 -18.00"},
        {170, 110, 1, 2, "gun 3.00 3.00 shadow 1.00 7.00 flash gone marker gone"},
        {180, 115, 1, 0, "gun 3.00 3.00 shadow 1.00 7.00 flash gone marker gone"},
    };
    AimRun run;
    run.level.slots = {2};
    double flashId = -1, markerId = -1;
    run.equip = [&](CInstance* c) {
        SetGlobal(var::with_keyboard, 0);
        CInstance* p = run.PlayerIn(2);
        flashId = Make(c, game::object::o_gun_flash, 0);
        Set(p, var::player_hit_fire, flashId);
        markerId = Get(p, var::player_marker);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(2);
        if (!p) return;
        const int32_t i = frame - 5;
        if (i >= 1 && i <= int32_t(cases.size())) {
            const double x = Get(p, var::x), y = Get(p, var::y);
            auto at = [&](CInstance* o) { return o ? F(Get(o, var::x) - x) + " " + F(Get(o, var::y) - y) : std::string("gone"); };
            CInstance* flash = InstanceHash::Find(int32_t(flashId));
            CInstance* marker = InstanceHash::Find(int32_t(markerId));
            if (flash && flash->IsMarked()) flash = nullptr;
            if (marker && marker->IsMarked()) marker = nullptr;
            run.harness.Report("gun " + at(Of(p, var::player_gun)) + " shadow " + at(Of(p, var::player_shadow)) + " flash " +
                           (flash ? at(flash) + " " + F(Get(flash, var::depth) - Get(p, var::depth)) : "gone") +
                           " marker " + at(marker));
        }
        if (i < 0 || i >= int32_t(cases.size())) return;
        const Case& k = cases[size_t(i)];
        Set(p, var::x, k.x);
        Set(p, var::y, k.y);
        Set(p, var::image_xscale, k.xscale);
        // The move state faces the aim: right for -1, left for 1.
        Set(p, var::fire_dir, k.xscale < 0 ? 0 : 180);
        if (k.change == 1) script::BuiltinReal(c, c, game::builtin::instance_destroy, flashId);
        if (k.change == 2) Set(InstanceHash::Find(int32_t(markerId)), var::show, 0);
    };
    const std::vector<std::string> seen = Lines(run.Run(5 + int32_t(cases.size()) + 1));
    ASSERT_EQ(seen.size(), cases.size()) << run.harness.output;
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].expected) << "step " << i;
}

TEST(PlayerGun, InATournamentTheMarkerGoesOnceTheLevelHasStarted) {
    AimRun run;
    run.level.slots = {2};
    run.level.tOn = 1;
    run.equip = [](CInstance*) { SetGlobal(var::with_keyboard, 0); };
    double markerId = -1;
    // level_start before each step: 0, 0, 1, 0.
    const std::vector<double> starts = {0, 0, 1, 0};
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(2);
        if (!p) return;
        if (markerId < 0) markerId = Get(p, var::player_marker);
        const int32_t i = frame - 5;
        if (i >= 1 && i <= int32_t(starts.size())) {
            CInstance* marker = InstanceHash::Find(int32_t(markerId));
            run.harness.Report(marker && !marker->IsMarked() ? F(Get(marker, var::x) - Get(p, var::x)) + " " +
                                                               F(Get(marker, var::y) - Get(p, var::y))
                                                         : "gone");
        }
        if (i < 0 || i >= int32_t(starts.size())) return;
        SetGlobal(var::level_start, starts[size_t(i)]);
        // Its own show does not count in a tournament.
        if (CInstance* marker = InstanceHash::Find(int32_t(markerId))) Set(marker, var::show, 0);
        Set(p, var::x, 100 + 10 * i);
    };
    const std::vector<std::string> seen = Lines(run.Run(5 + int32_t(starts.size()) + 1));
    EXPECT_EQ(seen, (std::vector<std::string>{"0.00 -18.00", "0.00 -18.00", "gone", "gone"})) << run.harness.output;
}

// ---------------------------------------------------------------------------
// Gun tip, muzzle flash and reload meter

TEST(PlayerGunTip, TheTipAndFlashSitAtTheMuzzleAndTheMeterShowsTheCooldown) {
    // A gamepad player at rest, so its aim holds at crosshair_dir. Each case
    // is one step: the aim, the gun's flags, the player's state and fire
    // input, what the tip and flash show before it.
    struct Case {
        const char* name;
        double aim;                    // crosshair_dir (and fire_dir)
        double ready, tipOn, gunVisible, multi, bullets;
        double state;
        bool fire;
        double tipBefore, flashBefore;  // visible before the step (flash angle 33)
        double left, ini;               // the gun's cooldown left, the player's gun_reload_ini
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"ready, with a tip", 0, 1, 1, 1, 0, 0, 289, false, 0, 0, 0, 40,
         "tip 11.00 3.00 depth +0.00 shown 1.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 0.25"},
        {"facing left", 180, 1, 1, 1, 0, 0, 289, false, 0, 0, 0, 40,
         "tip -5.00 3.00 depth -1.00 shown 1.00 | flash -5.00 3.00 depth -1.00 angle follows | meter 0.25"},
        {"no tip for this gun", 0, 1, 0, 1, 0, 0, 289, false, 0, 1, 0, 40,
         "tip 11.00 3.00 depth +0.00 shown 0.00 | flash 11.00 3.00 depth -1.00 angle 33.00 | meter 0.25"},
        {"gun hidden", 0, 1, 1, 0, 0, 0, 289, false, 0, 0, 0, 40,
         "tip 11.00 3.00 depth +0.00 shown 0.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 0.25"},
        {"multi-shot with bullets", 0, 1, 1, 1, 1, 2, 289, false, 1, 0, 0, 40,
         "tip 11.00 3.00 depth +0.00 shown 0.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 0.25"},
        {"multi-shot, no bullets", 0, 1, 1, 1, 1, 0, 289, false, 0, 0, 0, 40,
         "tip 11.00 3.00 depth +0.00 shown 1.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 0.25"},
        {"dying", 0, 1, 1, 1, 0, 0, 292, false, 0, 0, 0, 40,
         "tip 11.00 3.00 depth +0.00 shown 0.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 0.25"},
        {"cooling, 30 of 40 left", 0, 0, 1, 1, 1, 2, 289, false, 1, 0, 30, 40,
         "tip 11.00 3.00 depth +0.00 shown 1.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 1.00"},
        {"cooling, 5 of 40 left", 0, 0, 1, 1, 0, 0, 289, false, 0, 1, 5, 40,
         "tip 11.00 3.00 depth +0.00 shown 0.00 | flash 11.00 3.00 depth -1.00 angle 33.00 | meter 0.50"},
        {"cooling, firing", 0, 0, 1, 1, 0, 0, 289, true, 0, 0, 5, 40,
         "tip 11.00 3.00 depth +0.00 shown 0.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 1.00"},
        {"cooling, done", 0, 0, 1, 1, 0, 0, 289, false, 0, 0, 0, 40,
         "tip 11.00 3.00 depth +0.00 shown 0.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 0.00"},
        {"cooling, dying", 0, 0, 0, 1, 0, 0, 292, false, 1, 0, 20, 40,
         "tip 11.00 3.00 depth +0.00 shown 0.00 | flash 11.00 3.00 depth -1.00 angle follows | meter 1.00"},
    };
    AimRun run;
    run.level.slots = {1};
    run.harness.PlugPad(0, 0, true);
    for (size_t i = 0; i < cases.size(); ++i)
        run.harness.PadState(5 + int32_t(i), 0, Stick(0, 0, 0, cases[i].fire ? kBumperR : 0));
    run.equip = [&run](CInstance*) {
        SetGlobal(var::with_keyboard, 0);
        Set(run.PlayerIn(1), var::player_pad, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(1);
        if (!p) return;
        CInstance* gun = Of(p, var::player_gun);
        CInstance* tip = Of(p, var::gun_tip);
        CInstance* flash = Of(p, var::gun_flash);
        const int32_t i = frame - 5;
        if (i >= 1 && i <= int32_t(cases.size())) {
            const double x = Get(p, var::x), y = Get(p, var::y), gunDepth = Get(gun, var::depth);
            const double tipDepth = Get(tip, var::depth) - gunDepth;
            std::string line = "tip " + F(Get(tip, var::x) - x) + " " + F(Get(tip, var::y) - y) + " depth " +
                               (tipDepth >= 0 ? "+" : "") + F(tipDepth) + " shown " + F(Get(tip, var::visible));
            if (Get(tip, var::image_angle) != Get(gun, var::image_angle) ||
                Get(tip, var::image_yscale) != Get(gun, var::image_yscale))
                line += " (tip not turned with the gun)";
            const double flashAngle = Get(flash, var::image_angle);
            line += " | flash " + F(Get(flash, var::x) - x) + " " + F(Get(flash, var::y) - y) + " depth " +
                    F(Get(flash, var::depth) - gunDepth) + " angle " +
                    (flashAngle == Get(gun, var::image_angle) ? std::string("follows") : F(flashAngle));
            line += " | meter " + F(Get(p, var::gun_reload_time));
            run.harness.Report(line);
        }
        if (i < 0 || i >= int32_t(cases.size())) return;
        const Case& c = cases[size_t(i)];
        Set(p, var::crosshair_dir, c.aim);
        Set(p, var::fire_dir, c.aim);
        Set(p, var::state, c.state);
        Set(p, var::gun_reload_time, 0.25);
        Set(p, var::gun_reload_ini, c.ini);
        Set(gun, var::cooldown_end, c.ready);
        Set(gun, var::tip_object, c.tipOn);
        Set(gun, var::visible, c.gunVisible);
        Set(gun, var::bullet_multi, c.multi);
        Set(gun, var::bullets, c.bullets);
        Set(gun, var::delta_alarm, c.left, 0);
        Set(tip, var::visible, c.tipBefore);
        Set(flash, var::visible, c.flashBefore);
        Set(flash, var::image_angle, 33);
    };
    const std::vector<std::string> seen = Lines(run.Run(5 + int32_t(cases.size()) + 1));
    ASSERT_EQ(seen.size(), cases.size()) << run.harness.output;
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].expected) << cases[i].name;
}


// ---------------------------------------------------------------------------
// Without companions

TEST(PlayerBody, APlayerWhoseCompanionsAreMissingStillKeepsUpItsBody) {
    // The companions are other objects' code: a player whose variables name
    // none (never set, or -1) still steps, aims and keeps its depth and
    // lives, and the run does not stop. Slot 0 aims with the mouse, slot 1
    // with a stick pushed right, without lives: from 180 it turns by 80, 80
    // and 6.4 in the three steps.
    AimRun run;
    run.level.slots = {0, 1};
    run.harness.PlugPad(0, 0, true);
    run.harness.PadState(5, 0, Stick(32767));
    run.harness.MouseMove(5, 100, 100);
    run.equip = [&run](CInstance*) {
        SetGlobal(var::with_keyboard, 0);
        SetGlobal(var::with_mouse, 0);
        SetGlobal(var::no_mouse, 0);
        const VariableRefEntry* companions[] = {&var::player_gun, &var::gun_tip,       &var::gun_flash,
                                                &var::crosshair,  &var::player_shadow, &var::player_marker};
        for (const VariableRefEntry* v : companions) Set(run.PlayerIn(0), *v, 0);
        for (const VariableRefEntry* v : companions) Set(run.PlayerIn(1), *v, -1);
        Set(run.PlayerIn(1), var::player_pad, 0);
        Set(run.PlayerIn(1), var::player_lives, 0);
        Set(run.PlayerIn(1), var::y, 60);
        for (int32_t slot : {0, 1}) {
            Set(run.PlayerIn(slot), var::gun_reload_time, 0.25);
            Set(run.PlayerIn(slot), var::gun_off_dist, 2);
        }
    };
    run.beforeStep = [&run](int32_t frame, CInstance*) {
        if (frame != 8) return;
        for (int32_t slot : {0, 1}) {
            CInstance* p = run.PlayerIn(slot);
            run.harness.Report("depth " + F(Get(p, var::depth)) + " lives " + F(Get(p, var::player_lives)) + " state " +
                               F(Get(p, var::state)) + " recoil " + F(Get(p, var::gun_off_dist)) + " meter " +
                               F(Get(p, var::gun_reload_time)));
        }
        run.harness.Report("slot 1 aims " + F(Get(run.PlayerIn(1), var::fire_dir)));
    };
    EXPECT_EQ(run.Run(9),
              "depth -126.00 lives 1.00 state 289.00 recoil 0.00 meter 0.25\n"
              "depth -66.00 lives 0.00 state 292.00 recoil 0.00 meter 0.25\n"
              "slot 1 aims 13.60\n")
        << run.harness.output;
}

}  // namespace player_aim
