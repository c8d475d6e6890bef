// The move state's frame and movement: entry test, trigger and co-op checks, facing, mud, acceleration, sub-steps against walls, walk animation and run dust, through the real start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace player_states_move {

namespace var = game::var;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kWall = game::object::o_swamp_wall_00;            // an o_LevelObject
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr int32_t kMud = game::object::o_mud_puddle;
constexpr int32_t kRunDust = game::object::o_run_dust;
constexpr double kNoOne = -4;
constexpr double kX = 200, kY = 120;    // where a case puts its player
constexpr double kSpeed = 2, kAcc = 0.5, kDeacc = 0.25;  // the cases' hero values
constexpr int32_t kFirstFrame = 5;

// Four decimals, without a negative zero.
inline std::string F(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", d);
    std::string s = text;
    return s == "-0.0000" ? "0.0000" : s;
}

using gametest::Make;
using gametest::Find;
inline double Count(CInstance* by, int32_t object) {
    return script::BuiltinReal(by, by, game::builtin::instance_number, object);
}
using gametest::DestroyAll;

// The movement input a device-less player's step leaves: the axes and their
// direction (the step works the direction out only for a player with a device).
inline void Axes(CInstance* p, double xa, double ya) {
    Set(p, var::xaxis, xa);
    Set(p, var::yaxis, ya);
    Set(p, var::dir, script::BuiltinReal(p, p, game::builtin::point_direction, 0, 0, xa, ya));
}

// A player at rest at (kX, kY) in the move state with the cases' hero values.
inline void Ready(CInstance* p) {
    Set(p, var::x, kX);
    Set(p, var::y, kY);
    Set(p, var::state, game::row::PlayerMoveState);
    for (const VariableRefEntry* v : {&var::player_freeze, &var::jump_in_door, &var::player_speed_x,
                                      &var::player_speed_y, &var::fire_xaxis, &var::fire_yaxis, &var::key_fire,
                                      &var::holding_trigger, &var::can_not_fire_timer,
                                      &var::local_artefact_paranoia_timer, &var::spawn_black_fire})
        Set(p, *v, 0);
    Set(p, var::player_ready_to_fight, 1);
    Set(p, var::player_pad, -1);
    Set(p, var::player_coop, -1);
    Set(p, var::player_speed, kSpeed);
    Set(p, var::player_acc, kAcc);
    Set(p, var::player_deacc, kDeacc);
    Set(p, var::mud_mp, 1);
    Set(p, var::run_dust, 1);
    // The hero's animations, four sprites apart (the per-hero lookup is not
    // there to give them).
    Set(p, var::walk, 100);
    Set(p, var::idle, 101);
    Set(p, var::walk_sk, 102);
    Set(p, var::idle_sk, 103);
    Axes(p, 0, 0);
}

// One step of a case: what it sets before the frame, what it sets on the
// player right before its move state runs (after the player's own step has
// placed its crosshair and turned its gun), and the line it reads right
// after the players' Steps (before their End Steps count the alarms down).
struct Step {
    std::function<void(CInstance* controller, CInstance* p)> before;
    std::function<void(CInstance* p)> atState;
    std::function<std::string(CInstance* p)> after;
};

// A running level with device-less players in the move state, stepped one
// case step a frame from kFirstFrame on; every step's line is reported.
struct MoveRun : runstatetest::LevelRun {
    std::map<int32_t, Step> steps;
    int32_t next = kFirstFrame;
    int32_t reported = -1;
    std::vector<double> worldNumber;  // the level's values a case changed, put back after its step

    explicit MoveRun(int32_t players = 1) {
        for (int32_t k = 0; k < players; ++k) level.slots.push_back(k);
        // The controller's Step takes its own frame time: the players step at the test's.
        auto held = dtr;
        harness.WatchEvent(game::event::o_Player_Step_0,
                           [held](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        harness.WatchScript(game::row::PlayerMoveState, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            auto it = steps.find(harness.FramesStarted() - 1);
            if (it != steps.end() && it->second.atState && self == PlayerIn(0)) it->second.atState(self);
        });
        harness.WatchEvent(game::event::o_Delta_Step_2, [this](CInstance* self, CInstance*) {
            if (!self || self->objectIndex != game::object::o_Player) return;
            const int32_t frame = harness.FramesStarted() - 1;
            if (frame == reported) return;
            reported = frame;
            auto it = steps.find(frame);
            if (it != steps.end() && it->second.after && PlayerIn(0)) harness.Report(it->second.after(PlayerIn(0)));
        });
        setUp = [this](int32_t, CInstance* c) {
            for (size_t slot = 0; slot < playerIds.size(); ++slot)
                if (CInstance* p = PlayerIn(int32_t(slot))) Ready(p);
            (void)c;
        };
        beforeStep = [this](int32_t frame, CInstance* c) {
            // Nobody plays on the keyboard or the mouse unless a case says so.
            SetGlobal(var::with_keyboard, -1);
            SetGlobal(var::with_mouse, -1);
            SetGlobal(var::no_mouse, 0);
            auto it = steps.find(frame);
            if (it != steps.end() && it->second.before && PlayerIn(0)) it->second.before(c, PlayerIn(0));
        };
    }
    void Add(Step s) { steps[next++] = std::move(s); }
    std::string Go() { return Run(next + 1); }
};

inline std::vector<std::string> Lines(const std::string& report) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(report.substr(start, end - start));
    return lines;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// ---------------------------------------------------------------------------
// Acceleration and mud

// The rules of one axis, as the state applies them: the reference the
// tables compare with.
inline double AxisRule(double v, double input, double sum, double cap, double dt) {
    if (input != 0 && sum >= 0.4) {
        const double mp = std::fabs(input) < 0.9 ? 0.33 : 1;
        const double next = v + (input > 0 ? 1 : -1) * kAcc * mp * dt;
        return std::fabs(next) < std::fabs(cap) ? next : cap;
    }
    if (v > 0) v = std::max(v - kDeacc * dt, 0.0);
    if (v < 0) v = std::min(v + kDeacc * dt, 0.0);
    return v;
}
inline std::string Expected(double vx, double vy, double xa, double ya, double dt, double mud) {
    const double sum = std::fabs(xa) + std::fabs(ya);
    const double dir = std::atan2(-ya, xa);  // y grows downwards
    return F(AxisRule(vx, xa, sum, kSpeed * mud * std::cos(dir), dt)) + " " +
           F(AxisRule(vy, ya, sum, -kSpeed * mud * std::sin(dir), dt));
}

struct AccelCase {
    const char* name;
    double dtr;
    double vx, vy;  // the speeds before the step
    double xa, ya;  // the axes of the step
};

TEST(PlayerMoveState, SpeedFollowsTheAxesWithTheirRateCapAndDeadZoneAtDtr1And2) {
    const std::vector<AccelCase> cases = {
        {"stick 0.5: a third of the rate", 1, 0, 0, 0.5, 0},
        {"stick 0.5 at dtr 2", 2, 0, 0, 0.5, 0},
        {"key: the full rate", 1, 0, 0, 1, 0},
        {"key at dtr 2", 2, 0, 0, -1, 0},
        {"keys (1, 1): the full rate on both", 1, 0, 0, 1, 1},
        {"keys (1, 1): each capped at speed x cos 45", 1, 1.2, -1.2, 1, -1},
        {"reversal 3 -> -2 in one step", 1, 3, 0, -1, 0},
        {"slowing", 1, 1, -1, 0, 0},
        {"slowing stops at 0: 0.2 -> 0", 2, 0.2, -0.2, 0, 0},
        {"dead zone: 0.39 is no input", 1, 1, 0.5, 0.39, 0},
        {"dead zone by the sum: 0.3 + 0.1", 1, 0, 0, 0.3, 0.1},
        {"an axis under the dead zone still steers", 1, 0, 0.5, 0.95, 0.05},
        {"the cap follows the direction", 1, 1.9, 0, 0.5, -0.9},
        {"up at dtr 2", 2, 0, -1.5, 0, -1},
    };
    MoveRun run;
    std::vector<std::string> expected;
    for (const AccelCase& c : cases) {
        run.Add({[&run, c](CInstance*, CInstance* p) {
                     *run.dtr = c.dtr;
                     Ready(p);
                     Set(p, var::player_speed_x, c.vx);
                     Set(p, var::player_speed_y, c.vy);
                     Axes(p, c.xa, c.ya);
                 },
                 nullptr,
                 [c](CInstance* p) {
                     return std::string(c.name) + ": " + F(Get(p, var::player_speed_x)) + " " +
                            F(Get(p, var::player_speed_y)) + " moved " + F(Get(p, var::x) - kX) + " " +
                            F(Get(p, var::y) - kY);
                 }});
        // Open ground: the move is the new speed times the frame time.
        const std::string speeds = Expected(c.vx, c.vy, c.xa, c.ya, c.dtr, 1);
        const double sx = std::stod(speeds.substr(0, speeds.find(' ')));
        const double sy = std::stod(speeds.substr(speeds.find(' ') + 1));
        expected.push_back(std::string(c.name) + ": " + speeds + " moved " + F(sx * c.dtr) + " " + F(sy * c.dtr));
    }
    EXPECT_EQ(run.Go(), Joined(expected));
}

// Mud halves the cap of an axis with input (a faster speed snaps down to
// it at once) and leaves the slowing of an axis without input alone; only
// the lower body counts, by the puddle's pixels.
TEST(PlayerMoveState, MudHalvesTheCapWhereTheLowerBodyMeetsThePuddle) {
    enum Place { kNone, kUnderFeet, kAtTheHead, kCornerOutsideTheEllipse, kJustBelowTheMargin };
    struct MudCase {
        const char* name;
        Place place;
        double vx, vy, xa, ya;
        double mud;  // what the case expects
    };
    const std::vector<MudCase> cases = {
        {"no puddle", kNone, 2, 1, 1, 0, 1},
        {"under the feet: the speed snaps to the halved cap", kUnderFeet, 2, 1, 1, 0, 0.5},
        {"under the feet: accelerating below the halved cap", kUnderFeet, 0, 0, 0, 1, 0.5},
        {"under the feet: keys (1, 1)", kUnderFeet, 1.4, 1.4, 1, 1, 0.5},
        {"only at the head", kAtTheHead, 2, 1, 1, 0, 1},
        {"the lower body's first row", kJustBelowTheMargin, 2, 1, 1, 0, 0.5},
        {"the box's corner outside the ellipse", kCornerOutsideTheEllipse, 2, 1, 1, 0, 1},
    };
    MoveRun run;
    std::vector<std::string> expected;
    for (const MudCase& c : cases) {
        run.Add({[c](CInstance* controller, CInstance* p) {
                     DestroyAll(controller, kMud);
                     Ready(p);
                     Set(p, var::player_speed_x, c.vx);
                     Set(p, var::player_speed_y, c.vy);
                     Axes(p, c.xa, c.ya);
                     if (c.place == kNone) return;
                     // A puddle grown to its full size, in its own 32 x 16 picture, not bubbling.
                     CInstance* mud = InstanceHash::Find(int32_t(Make(controller, kMud, -100, -100)));
                     if (!mud) return;
                     const double own =
                         script::BuiltinReal(controller, controller, game::builtin::asset_get_index, "s_mud_puddle");
                     Set(mud, var::sprite_index, own);
                     for (const VariableRefEntry* v : {&var::image_xscale, &var::image_yscale}) Set(mud, *v, 1);
                     for (const VariableRefEntry* v : {&var::scale_up, &var::bubbles}) Set(mud, *v, 0);
                 },
                 [c](CInstance* p) {
                     // The puddle (32 x 16, its origin in its middle) placed by the
                     // player's box as it stands before it moves.
                     const double left = Get(p, var::bbox_left), top = Get(p, var::bbox_top);
                     const double right = Get(p, var::bbox_right), bottom = Get(p, var::bbox_bottom);
                     double mx = 0, my = 0;
                     switch (c.place) {
                         case kNone: return;
                         case kUnderFeet: mx = (left + right) / 2, my = bottom; break;
                         // The puddle's last row one above the lower body's first.
                         case kAtTheHead: mx = (left + right) / 2, my = top + 8 - 1 - 7; break;
                         case kJustBelowTheMargin: mx = (left + right) / 2, my = top + 8 - 7; break;
                         // The puddle's box meets the box's lower right corner, its ellipse does not.
                         case kCornerOutsideTheEllipse: mx = right + 16 - 1, my = bottom + 8 - 1; break;
                     }
                     script::SetOf(kMud, var::x, mx);
                     script::SetOf(kMud, var::y, my);
                 },
                 [c](CInstance* p) {
                     return std::string(c.name) + ": mud " + F(Get(p, var::mud_mp)) + " speeds " +
                            F(Get(p, var::player_speed_x)) + " " + F(Get(p, var::player_speed_y));
                 }});
        expected.push_back(std::string(c.name) + ": mud " + F(c.mud) + " speeds " +
                           Expected(c.vx, c.vy, c.xa, c.ya, 1, c.mud));
    }
    EXPECT_EQ(run.Go(), Joined(expected));
}

// ---------------------------------------------------------------------------
// Sub-steps and walls

// In open ground a step moves by speed x dtr on each axis, whatever the
// number of pieces it takes.
TEST(PlayerMoveState, OpenGroundMovesTheWholeDisplacementInPieces) {
    struct MoveCase {
        double dtr;
        double speed;  // player_speed, the cap of a held key
        double xa, ya;
    };
    // Displacements 0.5 (one piece), 0.6 (two), 1.0 (three, the last 0,
    // 1.2 and 0.3 (three passes, y in the first only), at dtr 2 too.
    const std::vector<MoveCase> cases = {{1, 0.5, 1, 0}, {1, 0.6, -1, 0}, {1, 1.0, 0, 1}, {2, 0.5, 0, -1},
                                         {1, 1.25, 1, 0.25}, {1, 0, 0, 0}};
    MoveRun run;
    std::vector<std::string> expected;
    for (const MoveCase& c : cases) {
        run.Add({[&run, c](CInstance*, CInstance* p) {
                     *run.dtr = c.dtr;
                     Ready(p);
                     Set(p, var::player_speed, c.speed);
                     Axes(p, c.xa, c.ya);
                     // Already at the cap, so the speed holds.
                     const double dir = Get(p, var::dir);
                     Set(p, var::player_speed_x, script::BuiltinReal(p, p, game::builtin::lengthdir_x, c.speed, dir));
                     Set(p, var::player_speed_y, script::BuiltinReal(p, p, game::builtin::lengthdir_y, c.speed, dir));
                 },
                 nullptr,
                 [](CInstance* p) {
                     return "moved " + F(Get(p, var::x) - kX) + " " + F(Get(p, var::y) - kY) + " speeds " +
                            F(Get(p, var::player_speed_x)) + " " + F(Get(p, var::player_speed_y));
                 }});
        const double dir = std::atan2(-c.ya, c.xa);
        const double vx = c.xa == 0 && c.ya == 0 ? 0 : c.speed * std::cos(dir);
        const double vy = c.xa == 0 && c.ya == 0 ? 0 : -c.speed * std::sin(dir);
        expected.push_back("moved " + F(vx * c.dtr) + " " + F(vy * c.dtr) + " speeds " + F(vx) + " " + F(vy));
    }
    EXPECT_EQ(run.Go(), Joined(expected));
}

// Against a wall the blocked axis stops short of it and the free one goes
// on (a diagonal slides); the speed is kept, so the player keeps pushing;
// a gap narrower than a half-pixel piece still takes the shorter last one.
TEST(PlayerMoveState, WallsStopTheFootBoxAndTheFreeAxisSlides) {
    MoveRun run;
    // A column of walls whose left side is at x = kX + 20 (16 x 16, origin
    // at the top-left corner), from above the player to well below it.
    const double wallX = kX + 20;
    const double wallLeft = kX + 20;
    auto footInWall = [](CInstance* p) {
        const double x = Get(p, var::x), y = Get(p, var::y);
        return script::BuiltinReal(p, p, game::builtin::collision_rectangle, x - 6, y - 1, x + 6, y + 6, kLevelObject,
                                   0, 1) != kNoOne;
    };
    auto line = [footInWall, wallLeft](CInstance* p) {
        return "gap " + F(wallLeft - (Get(p, var::x) + 6)) + " y " + F(Get(p, var::y) - kY) + " speeds " +
               F(Get(p, var::player_speed_x)) + " " + F(Get(p, var::player_speed_y)) +
               (footInWall(p) ? " in the wall" : "");
    };
    std::vector<std::string> expected;
    // Slide: keys (1, 1) at speed 2 from 10 pixels off the wall; each axis
    // moves 2 x cos 45 a step until x meets the wall.
    const double v = 2 * std::cos(M_PI / 4);
    run.Add({[wallX](CInstance* c, CInstance* p) {
                 for (int32_t k = -2; k < 6; ++k) Make(c, kWall, wallX, kY + 16 * k);
                 Ready(p);
                 Set(p, var::x, kX + 4);
                 Set(p, var::player_speed_x, 2 * std::cos(M_PI / 4));
                 Set(p, var::player_speed_y, 2 * std::cos(M_PI / 4));
                 Axes(p, 1, 1);
             },
             nullptr, line});
    double gap = wallLeft - (kX + 4 + 6), y = 0;
    auto slideLine = [&](double g) {
        return "gap " + F(g) + " y " + F(y) + " speeds " + F(v) + " " + F(v);
    };
    gap -= v, y += v;
    expected.push_back(slideLine(gap));  // 10 - 1.41
    for (int32_t k = 0; k < 7; ++k) {
        run.Add({nullptr, nullptr, line});
        // Pieces of 0.5, 0.5 and 0.41 while they fit: x stops with less than a piece to go.
        y += v;
        for (double piece : {0.5, 0.5, v - 1.0})
            if (gap - piece > 0) gap -= piece;
        expected.push_back(slideLine(gap));
    }
    // Gap: 0.35 to go and 0.6 a step: the half-pixel piece never fits, the
    // 0.1 one does, while it fits.
    for (int32_t k = 0; k < 4; ++k) {
        run.Add({[k](CInstance*, CInstance* p) {
                     if (k == 0) {
                         Ready(p);
                         Set(p, var::x, kX + 20 - 6 - 0.35);
                         Set(p, var::player_speed, 0.6);
                     }
                     Set(p, var::player_speed_x, 0.6);
                     Axes(p, 1, 0);
                 },
                 nullptr, line});
        const double left = 0.35 - 0.1 * std::min(k + 1, 3);
        expected.push_back("gap " + F(left) + " y " + F(0) + " speeds " + F(0.6) + " " + F(0));
    }
    // Already 0.3 into the wall from its left: the first piece leftwards
    // leaves it and the move goes on; a move down keeps meeting it.
    for (const double down : {0.0, 1.0}) {
        run.Add({[down](CInstance*, CInstance* p) {
                     Ready(p);
                     Set(p, var::x, kX + 20 - 6 + 0.3);
                     Set(p, var::player_speed, 1);
                     Set(p, var::player_speed_x, down ? 0 : -1);
                     Set(p, var::player_speed_y, down);
                     Axes(p, down ? 0 : -1, down);
                 },
                 nullptr, line});
        expected.push_back(down ? "gap " + F(-0.3) + " y " + F(0) + " speeds " + F(0) + " " + F(1) + " in the wall"
                                : "gap " + F(0.7) + " y " + F(0) + " speeds " + F(-1) + " " + F(0));
    }
    EXPECT_EQ(run.Go(), Joined(expected));
}

// ---------------------------------------------------------------------------
// Walk and stand animation, run dust

// Which of the player's four animations a sprite is.
inline std::string SpriteName(CInstance* p) {
    const double sprite = Get(p, var::sprite_index);
    const struct {
        const VariableRefEntry* v;
        const char* name;
    } kinds[] = {{&var::walk, "walk"}, {&var::idle, "idle"}, {&var::walk_sk, "walk_sk"}, {&var::idle_sk, "idle_sk"}};
    for (const auto& k : kinds)
        if (Get(p, *k.v) == sprite) return k.name;
    return "sprite " + F(sprite);
}

// The newest run dust, or null.
inline CInstance* NewestDust() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(kRunDust);
    int32_t newest = -1;
    for (int32_t id : ids) newest = std::max(newest, id);
    return newest >= 0 ? InstanceHash::Find(newest) : nullptr;
}

TEST(PlayerMoveState, WalkingShowsTheWalkAndStandingTheIdleAnimationTheSkullTheirCarriedOnes) {
    struct SpriteCase {
        const char* name;
        double vx, vy, xa, ya;
        double tournament, tOn;
        int32_t skull;  // 0 none, 1 following the player, 2 following someone else
        bool wall;      // a wall right in front of the player
        const char* expected;
    };
    const std::vector<SpriteCase> cases = {
        {"standing", 0, 0, 0, 0, 0, 0, 0, false, "idle 0.1000 moved 0.0000"},
        {"walking by a key", 0, 0, 1, 0, 0, 0, 0, false, "walk 0.3500 moved 0.5000"},
        {"still sliding without input", 0, 1, 0, 0, 0, 0, 0, false, "walk 0.3500 moved 0.0000"},
        {"a speed within the epsilon is standing", 0.000005, -0.000005, 0, 0, 0, 0, 0, false,
         "idle 0.1000 moved 0.0000"},
        {"pushing against a wall walks", 1, 0, 1, 0, 0, 0, 0, true, "walk 0.3500 moved 0.0000"},
        {"carrying the skull, walking", 0, 0, -1, 0, 3, 1, 1, false, "walk_sk 0.3500 moved -0.5000"},
        {"carrying the skull, standing", 0, 0, 0, 0, 3, 1, 1, false, "idle_sk 0.1000 moved 0.0000"},
        {"the skull in another mode", 0, 0, 0, 0, 2, 1, 1, false, "idle 0.1000 moved 0.0000"},
        {"the skull outside a tournament", 0, 0, -1, 0, 3, 0, 1, false, "walk 0.3500 moved -0.5000"},
        {"the skull on someone else", 0, 0, -1, 0, 3, 1, 2, false, "walk 0.3500 moved -0.5000"},
    };
    MoveRun run;
    std::vector<std::string> expected;
    auto saved = std::make_shared<std::pair<double, double>>(0, 0);  // tournament, t_on
    for (const SpriteCase& c : cases) {
        run.Add({[c](CInstance* controller, CInstance* p) {
                     DestroyAll(controller, kWall);
                     DestroyAll(controller, game::object::o_goldenskull);
                     Ready(p);
                     Set(p, var::player_speed_x, c.vx);
                     Set(p, var::player_speed_y, c.vy);
                     Axes(p, c.xa, c.ya);
                     // The wall's left side 6.2 pixels right of the player: the foot box is 0.2 short of it.
                     if (c.wall) Make(controller, kWall, kX + 6.2, kY - 8);
                     if (c.skull) {
                         const double skull = Make(controller, game::object::o_goldenskull, kX, kY - 10);
                         if (CInstance* s = Find(skull))
                             Set(s, var::follow_id, c.skull == 1 ? Get(p, var::id) : 100);
                     }
                 },
                 [c, saved](CInstance*) {
                     // Only while the state runs: the tournament's own rounds do not start.
                     *saved = {GetGlobal(var::tournament), GetGlobal(var::t_on)};
                     SetGlobal(var::tournament, c.tournament);
                     SetGlobal(var::t_on, c.tOn);
                 },
                 [c, saved](CInstance* p) {
                     SetGlobal(var::tournament, saved->first);
                     SetGlobal(var::t_on, saved->second);
                     return std::string(c.name) + ": " + SpriteName(p) + " " + F(Get(p, var::delta_image_speed)) +
                            " moved " + F(Get(p, var::x) - kX);
                 }});
        expected.push_back(std::string(c.name) + ": " + c.expected);
    }
    // The four animations differ, so the lines above tell them apart.
    run.Add({nullptr, nullptr, [](CInstance* p) {
                 const double s[] = {Get(p, var::walk), Get(p, var::idle), Get(p, var::walk_sk), Get(p, var::idle_sk)};
                 const bool differ = s[0] != s[1] && s[0] != s[2] && s[0] != s[3] && s[1] != s[2] && s[1] != s[3] &&
                                     s[2] != s[3];
                 return std::string(differ ? "four animations" : "animations shared");
             }});
    expected.push_back("four animations");
    EXPECT_EQ(run.Go(), Joined(expected));
}

// A walking player leaves a puff behind its feet when its dust is ready,
// then none until its alarm 1 has run down 15 units of frame time; a stop
// makes the dust ready at once.
TEST(PlayerMoveState, WalkingLeavesRunDustEveryFifteenUnitsAndAtOnceAfterAStop) {
    struct Phase {
        double dtr;
        double xa, ya;
        int32_t frames;
    };
    // Right for 32 frames, a stop, down for 3 (the alarm still running), a
    // stop, left for 18 at dtr 2.
    const std::vector<Phase> phases = {{1, 1, 0, 32}, {1, 0, 0, 1}, {1, 0, 1, 3}, {2, 0, 0, 1}, {2, -1, 0, 18}};
    MoveRun run;
    auto lastDust = std::make_shared<int32_t>(-1);
    std::vector<std::string> expected;
    for (size_t k = 0; k < phases.size(); ++k) {
        const Phase ph = phases[k];
        for (int32_t f = 0; f < ph.frames; ++f) {
            run.Add({[&run, ph, k, f](CInstance*, CInstance* p) {
                         *run.dtr = ph.dtr;
                         if (k == 0 && f == 0) {
                             Ready(p);
                             SetGlobal(var::world_number, 0);
                         }
                         Set(p, var::player_speed, 1);
                         if (ph.xa == 0 && ph.ya == 0) {
                             Set(p, var::player_speed_x, 0);
                             Set(p, var::player_speed_y, 0);
                         }
                         Axes(p, ph.xa, ph.ya);
                     },
                     nullptr,
                     [lastDust, k, f](CInstance* p) {
                         CInstance* dust = NewestDust();
                         if (!dust || dust->id == *lastDust) return std::string();
                         *lastDust = dust->id;
                         const double x = Get(p, var::x), y = Get(p, var::y);
                         // Positions are kept in single precision, depths as whole numbers.
                         const bool placed = std::fabs(Get(dust, var::x) - x) < 0.001 &&
                                             std::fabs(Get(dust, var::y) - (y + 7)) < 0.001 &&
                                             std::fabs(Get(dust, var::depth) - (3 - y)) < 1;
                         return "phase " + std::to_string(k) + " frame " + std::to_string(f) + ": dust " +
                                (placed ? "at the feet" : "misplaced") + " speed " +
                                F(Get(dust, var::delta_image_speed)) + " xscale " + F(Get(dust, var::image_xscale)) +
                                " sprite " + F(Get(dust, var::sprite_index)) + " ready " + F(Get(p, var::run_dust)) +
                                " alarm " + F(Get(p, var::delta_alarm, 1));
                     }});
        }
        // A puff at the phase's first walking frame, then one each time the
        // alarm of round(60 x 0.25) has run down at the phase's frame time.
        if (ph.xa == 0 && ph.ya == 0) continue;
        const int32_t every = int32_t(std::ceil(15 / ph.dtr));
        const double xscale = ph.xa > 0 ? -1 : 1;
        for (int32_t f = 0; f < ph.frames; f += every)
            expected.push_back("phase " + std::to_string(k) + " frame " + std::to_string(f) +
                               ": dust at the feet speed 0.2000 xscale " + F(xscale) + " sprite 3285.0000 ready "
                               "0.0000 alarm 15.0000");
    }
    std::string report;
    for (const std::string& l : Lines(run.Go()))
        if (!l.empty()) report += l + "\n";
    EXPECT_EQ(report, Joined(expected));
}

// The puff takes the dust of its area, the shop's in the shop; an area
// outside the six keeps the puff's own sprite.
TEST(PlayerMoveState, RunDustTakesTheSpriteOfItsArea) {
    struct AreaCase {
        double world, location;
        double sprite;  // -1: the puff's own
    };
    const std::vector<AreaCase> cases = {{0, 0, game::sprite::s_move_animation_area_dust_1},
                                         {1, 0, game::sprite::s_move_animation_area_dust_2},
                                         {2, 1, game::sprite::s_move_animation_area_dust_3},
                                         {3, 0, game::sprite::s_move_animation_area_dust_4},
                                         {4, 0, game::sprite::s_move_animation_area_dust_5},
                                         {5, 0, game::sprite::s_move_animation_area_dust_6},
                                         {1, 2, game::sprite::s_move_animation_shop_dust},
                                         {6, 0, -1}};
    MoveRun run;
    auto saved = std::make_shared<std::pair<double, double>>(0, 0);
    std::vector<std::string> expected;
    for (const AreaCase& c : cases) {
        // A stop, then a step walking.
        run.Add({[](CInstance*, CInstance* p) { Ready(p); }, nullptr, nullptr});
        run.Add({[](CInstance*, CInstance* p) { Axes(p, 0, -1); },
                 [c, saved](CInstance*) {
                     *saved = {GetGlobal(var::world_number), GetGlobal(var::level_location)};
                     SetGlobal(var::world_number, c.world);
                     SetGlobal(var::level_location, c.location);
                 },
                 [c, saved](CInstance*) {
                     SetGlobal(var::world_number, saved->first);
                     SetGlobal(var::level_location, saved->second);
                     CInstance* dust = NewestDust();
                     if (!dust) return std::string("no dust");
                     // A new puff starts with its object's sprite, which the area's replaces.
                     const double start = controllerstep::Call(dust, "object_get_sprite", {double(kRunDust)});
                     const double sprite = Get(dust, var::sprite_index);
                     return "world " + F(c.world) + " location " + F(c.location) + ": " +
                            (sprite == start ? std::string("its own") : F(sprite)) + " xscale " +
                            F(Get(dust, var::image_xscale));
                 }});
        expected.push_back("world " + F(c.world) + " location " + F(c.location) + ": " +
                           (c.sprite < 0 ? std::string("its own") : F(c.sprite)) + " xscale " + F(1));
    }
    EXPECT_EQ(run.Go(), Joined(expected));
}

// ---------------------------------------------------------------------------
// Facing

// The keyboard player's own mouse faces it (right of the vertical: -1,
// straight above too, straight below 1); else an aim input off the vertical
// and outside the dead zone faces the crosshair; else the gun's turn does.
// A crosshair straight above or below gives no side: the facing stays.
TEST(PlayerMoveState, FacingFollowsTheMouseTheAimInputOrTheGun) {
    struct FacingCase {
        const char* name;
        double withMouse, withKeyboard, noMouse;
        double dx, dy;        // where the mouse (or the crosshair) stands from the player
        double fx, fy;        // the aim input
        double gun;           // the gun's image_yscale as the state finds it
        double before;        // image_xscale before the step
        double expected;
        bool gone = false;    // the crosshair (aim) or the gun (idle) is not there
    };
    const std::vector<FacingCase> cases = {
        {"mouse to the right", 0, 0, 0, 20, 0, 0, 0, 1, 1, -1},
        {"mouse up and right", 0, 0, 0, 20, -20, 0, 0, 1, 1, -1},
        {"mouse straight above: 90", 0, 0, 0, 0, -20, 0, 0, 1, 1, -1},
        {"mouse a hair left of above", 0, 0, 0, -1, -20, 0, 0, -1, -1, 1},
        {"mouse to the left", 0, 0, 0, -20, 0, 0, 0, -1, -1, 1},
        {"mouse straight below: 270", 0, 0, 0, 0, 20, 0, 0, -1, -1, 1},
        {"mouse a hair right of below", 0, 0, 0, 1, 20, 0, 0, 1, 1, -1},
        {"mouse below the right", 0, 0, 0, 20, 1, 0, 0, 1, 1, -1},
        // Not both owners, or no mouse: the aim input at a crosshair to the
        // right, with the mouse to the left.
        {"the mouse not its own", 0, 1, 0, 30, 0, 0.5, 0, 1, 1, -1},
        {"the keyboard not its own", 1, 0, 0, 30, 0, 0.5, 0, 1, 1, -1},
        {"no mouse", 0, 0, 1, 30, 0, 0.5, 0, 1, 1, -1},
        {"aim right", -1, -1, 0, 30, 5, 0.5, 0, 1, 1, -1},
        {"aim left", -1, -1, 0, -30, 5, -0.5, 0.2, -1, -1, 1},
        {"aim at the dead zone's edge: 0.3 + 0.1", -1, -1, 0, 30, 0, 0.3, 0.1, 1, 1, -1},
        {"crosshair straight above keeps -1", -1, -1, 0, 0, -30, 0.5, 0, 1, -1, -1},
        {"crosshair straight below keeps 1", -1, -1, 0, 0, 30, -0.5, 0, -1, 1, 1},
        // No aim input: the gun.
        {"inside the dead zone: the gun", -1, -1, 0, 30, 0, 0.3, 0.05, 1, -1, 1},
        {"aim straight down: the gun", -1, -1, 0, 0, 30, 0, 1, -1, 1, -1},
        {"idle: the gun turned left", -1, -1, 0, 30, 0, 0, 0, -1, 1, -1},
        {"idle: the gun turned right", -1, -1, 0, -30, 0, 0, 0, 1, -1, 1},
        // A crosshair or gun that is gone turns nobody.
        {"aim right, the crosshair gone", -1, -1, 0, 30, 0, 0.5, 0, 1, 1, 1, true},
        {"idle, the gun gone", -1, -1, 0, 30, 0, 0, 0, 1, -1, -1, true},
    };
    MoveRun run;
    auto kept = std::make_shared<std::pair<double, double>>(-1, -1);  // the crosshair and gun a case took away
    std::vector<std::string> expected;
    for (const FacingCase& c : cases) {
        run.Add({[c](CInstance*, CInstance* p) {
                     Ready(p);
                     SetGlobal(var::with_mouse, c.withMouse);
                     SetGlobal(var::with_keyboard, c.withKeyboard);
                     SetGlobal(var::no_mouse, c.noMouse);
                     Set(p, var::fire_xaxis, c.fx);
                     Set(p, var::fire_yaxis, c.fy);
                 },
                 [c, kept](CInstance* p) {
                     // The mouse stays where it is: the player stands off it.
                     const double mx = Get(p, var::mouse_x), my = Get(p, var::mouse_y);
                     const bool mouse = c.withMouse == 0 && c.withKeyboard == 0 && c.noMouse == 0;
                     if (mouse) {
                         Set(p, var::x, mx - c.dx);
                         Set(p, var::y, my - c.dy);
                     } else {
                         Set(p, var::x, mx + 20);
                         Set(p, var::y, my);
                     }
                     const double x = Get(p, var::x), y = Get(p, var::y);
                     script::SetOf(int32_t(Get(p, var::crosshair)), var::x, x + c.dx);
                     script::SetOf(int32_t(Get(p, var::crosshair)), var::y, y + c.dy);
                     script::SetOf(int32_t(Get(p, var::player_gun)), var::image_yscale, c.gun);
                     Set(p, var::image_xscale, c.before);
                     if (c.gone) {
                         *kept = {Get(p, var::crosshair), Get(p, var::player_gun)};
                         Set(p, c.fx != 0 ? var::crosshair : var::player_gun, -1);
                     }
                 },
                 [c, kept](CInstance* p) {
                     if (c.gone) {
                         Set(p, var::crosshair, kept->first);
                         Set(p, var::player_gun, kept->second);
                     }
                     return std::string(c.name) + ": " + F(Get(p, var::image_xscale));
                 }});
        expected.push_back(std::string(c.name) + ": " + F(c.expected));
    }
    EXPECT_EQ(run.Go(), Joined(expected));
}

// An aim input, a crosshair's place or a movement axis that is no number
// takes the built-in sign's rule, -1 for NaN: an aim across of NaN is off
// the vertical and faces the crosshair, a crosshair of no place turns the
// player to 1, and an axis of NaN accelerates towards the negative side.
TEST(PlayerMoveState, AnAimACrosshairOrAnAxisOfNoNumberTakesTheBuiltInSign) {
    const double nan = std::nan("");
    MoveRun run;
    // The aim across is NaN: the crosshair to the right faces the player left (-1), not the gun's 1.
    run.Add({[](CInstance*, CInstance* p) { Ready(p); },
             [nan](CInstance* p) {
                 script::SetOf(int32_t(Get(p, var::crosshair)), var::x, Get(p, var::x) + 30);
                 script::SetOf(int32_t(Get(p, var::crosshair)), var::y, Get(p, var::y));
                 script::SetOf(int32_t(Get(p, var::player_gun)), var::image_yscale, 1);
                 Set(p, var::image_xscale, 1);
                 Set(p, var::fire_xaxis, nan);
                 Set(p, var::fire_yaxis, 0);
             },
             [](CInstance* p) { return "aim across of no number: " + F(Get(p, var::image_xscale)); }});
    // The crosshair stands at no place: the side is sign(NaN), the facing 1.
    run.Add({[](CInstance*, CInstance* p) { Ready(p); },
             [nan](CInstance* p) {
                 script::SetOf(int32_t(Get(p, var::crosshair)), var::x, nan);
                 script::SetOf(int32_t(Get(p, var::crosshair)), var::y, Get(p, var::y));
                 script::SetOf(int32_t(Get(p, var::player_gun)), var::image_yscale, -1);
                 Set(p, var::image_xscale, -1);
                 Set(p, var::fire_xaxis, 0.5);
                 Set(p, var::fire_yaxis, 0);
             },
             [](CInstance* p) { return "crosshair at no place: " + F(Get(p, var::image_xscale)); }});
    // The axis across is NaN (heading 0): a full step of the rate the negative way.
    run.Add({[nan](CInstance*, CInstance* p) {
                 Ready(p);
                 Set(p, var::xaxis, nan);
                 Set(p, var::yaxis, 0);
                 Set(p, var::dir, 0);
             },
             nullptr,
             [](CInstance* p) {
                 return "axis of no number: " + F(Get(p, var::player_speed_x)) + " " + F(Get(p, var::player_speed_y));
             }});
    EXPECT_EQ(run.Go(),
              "aim across of no number: -1.0000\n"
              "crosshair at no place: 1.0000\n"
              "axis of no number: " + F(-kAcc) + " 0.0000\n");
}

// ---------------------------------------------------------------------------
// The frame: entry test, trigger state, co-op checks

// What a step of the state may change on the player, as one line.
inline std::string Snapshot(CInstance* p) {
    std::string text;
    for (const VariableRefEntry* v :
         {&var::x, &var::y, &var::player_speed_x, &var::player_speed_y, &var::holding_trigger, &var::sprite_index,
          &var::image_xscale, &var::delta_image_speed, &var::run_dust, &var::mud_mp})
        text += F(Get(p, *v)) + " ";
    return text;
}

// A player with everything the state would change set to change: moving,
// steering, holding fire, facing away from its gun, its dust ready.
inline void Busy(CInstance* p) {
    Ready(p);
    Set(p, var::player_speed_x, 1);
    Set(p, var::player_speed_y, 0.5);
    Axes(p, 1, 0);
    Set(p, var::key_fire, 1);
    Set(p, var::holding_trigger, 0);
    Set(p, var::image_xscale, 1);
    Set(p, var::mud_mp, 0.5);
    Set(p, var::delta_image_speed, 0);
    Set(p, var::sprite_index, game::sprite::s_player_states_move_busy);
}

// Frozen, nothing happens in the step: no facing, no move (the speeds
// keep), no animation, the trigger's old value; the same run unfrozen
// changes all of it. The trigger state follows the fire input each step.
TEST(PlayerMoveState, AFrozenPlayerChangesNothingAndTheTriggerFollowsTheFireInput) {
    MoveRun run;
    std::vector<std::string> expected;
    // Through the player's step, frozen.
    auto before = std::make_shared<std::string>();
    run.Add({[before](CInstance*, CInstance* p) {
                 Busy(p);
                 Set(p, var::player_freeze, 1);
                 *before = Snapshot(p);
             },
             nullptr,
             [before](CInstance* p) {
                 return std::string("frozen step: ") + (Snapshot(p) == *before ? "unchanged" : "changed");
             }});
    expected.push_back("frozen step: unchanged");
    // The state itself, called on a frozen and on an unfrozen player.
    run.Add({nullptr, nullptr, [](CInstance* p) {
                 std::string line;
                 for (const double freeze : {1.0, 0.0}) {
                     Busy(p);
                     script::SetOf(int32_t(Get(p, var::player_gun)), var::image_yscale, -1);
                     Set(p, var::player_freeze, freeze);
                     const std::string was = Snapshot(p);
                     script::Value r;
                     script::Script(p, p, r, game::row::PlayerMoveState);
                     const std::string now = Snapshot(p);
                     line += "freeze " + F(freeze) + ": " + (now == was ? "unchanged" : "changed") + "; ";
                 }
                 Set(p, var::player_freeze, 0);
                 Ready(p);
                 return line;
             }});
    expected.push_back("freeze 1.0000: unchanged; freeze 0.0000: changed; ");
    // The trigger state: 1 exactly while key_fire is 1, within the epsilon.
    for (const double key : {1.0, 0.0, 0.999995, 1.00002, 0.5, 1.0}) {
        run.Add({[key](CInstance*, CInstance* p) {
                     Set(p, var::key_fire, key);
                     Set(p, var::holding_trigger, 0.25);
                 },
                 nullptr,
                 [key](CInstance* p) { return "key_fire " + F(key) + ": " + F(Get(p, var::holding_trigger)); }});
        expected.push_back("key_fire " + F(key) + ": " + F(std::fabs(key - 1) <= 0.00001 ? 1 : 0));
    }
    EXPECT_EQ(run.Go(), Joined(expected));
}

// Two partners who both may fire: each step's line says who of them got
// through the firing gate (its aim rewrote fire_off_x).
struct CoopCase {
    const char* name;
    double cage, tangled;
    double lives0, lives1;
    double fire0, fire1;  // key_fire
    bool partners;        // player_coop set; else -1 on both
    bool ready1 = true;   // the second player's gun is ready
    const char* expected;
};

TEST(PlayerMoveState, TheCageAndTangledFingersBlockOnlyPartners) {
    const std::vector<CoopCase> cases = {
        {"no artefact", 0, 0, 1, 1, 1, 1, true, true, "fired fired"},
        {"no partner: neither artefact blocks", 1, 1, 1, 3, 1, 1, false, true, "fired fired"},
        {"cage: fewer lives than the partner", 1, 0, 1, 3, 1, 1, true, true, "blocked fired"},
        {"cage: more lives", 1, 0, 4, 3, 1, 1, true, true, "fired blocked"},
        {"cage: equal lives", 1, 0, 2, 2, 1, 1, true, true, "fired fired"},
        {"tangled: nobody held fire before", 0, 1, 1, 1, 0, 0, true, true, "idle idle"},
        // Both press in the same step: the first to step still sees its
        // partner's value of the step before.
        {"tangled: both press at once", 0, 1, 1, 1, 1, 1, true, true, "fired blocked"},
        {"tangled: both hold", 0, 1, 1, 1, 1, 1, true, true, "blocked blocked"},
        {"tangled: the partner holds with its gun not ready", 0, 1, 1, 1, 1, 1, true, false, "blocked idle"},
        // Letting go shows to the first stepper a step late.
        {"tangled: the partner lets go", 0, 1, 1, 1, 1, 0, true, true, "blocked idle"},
        {"tangled: a step after it let go", 0, 1, 1, 1, 1, 0, true, true, "fired idle"},
    };
    MoveRun run(2);
    auto fired = [](CInstance* p, CInstance* gun) {
        if (Get(p, var::fire_off_x) != -999) return "fired";
        if (!gun) return "no gun";
        const bool wants = Get(p, var::key_fire) == 1 && Get(gun, var::cooldown_end) == 1;
        return wants ? "blocked" : "idle";
    };
    std::vector<std::string> expected;
    for (const CoopCase& c : cases) {
        run.Add({[&run, c](CInstance*, CInstance*) {
                     SetGlobal(var::level_start, 1);
                     SetGlobal(var::levelend, 0);
                     SetGlobal(var::can_use_weapon, 1);
                     SetGlobal(var::tournament, 0);
                     SetGlobal(var::artefact_cage, c.cage);
                     SetGlobal(var::artefact_tangled_fingers, c.tangled);
                     CInstance* ps[2] = {run.PlayerIn(0), run.PlayerIn(1)};
                     if (!ps[0] || !ps[1]) return;
                     for (int32_t k = 0; k < 2; ++k) {
                         CInstance* p = ps[k];
                         SetGlobal(var::artefact_mp_weapon_stuck, 0, k);
                         SetGlobal(var::artefact_crutch, 0, k);
                         Set(p, var::player_coop, c.partners ? Get(ps[1 - k], var::id) : -1);
                         Set(p, var::player_lives, k ? c.lives1 : c.lives0);
                         Set(p, var::player_lives_max, 4);
                         Set(p, var::key_fire, k ? c.fire1 : c.fire0);
                         Set(p, var::fire_off_x, -999);
                         Set(p, var::crosshair_dir, 0);
                         Set(p, var::fire_dir, 0);
                         const int32_t gun = int32_t(Get(p, var::player_gun));
                         script::SetOf(gun, var::cooldown_end, k == 1 && !c.ready1 ? 0 : 1);
                         script::SetOf(gun, var::bullet_multi, 0);
                         script::SetOf(gun, var::bullets, 0);
                         script::SetOf(gun, var::pause_started, 0);
                         script::SetOf(gun, var::fire_point_dist, 8);
                     }
                 },
                 nullptr,
                 [&run, c, fired](CInstance*) {
                     CInstance* p0 = run.PlayerIn(0);
                     CInstance* p1 = run.PlayerIn(1);
                     if (!p0 || !p1) return std::string("no players");
                     // The first to step is the first made.
                     const std::string order = p0->id < p1->id ? "" : " (the second stepped first)";
                     return std::string(c.name) + ": " + fired(p0, Find(Get(p0, var::player_gun))) + " " +
                            fired(p1, Find(Get(p1, var::player_gun))) + order;
                 }});
        expected.push_back(std::string(c.name) + ": " + c.expected);
    }
    EXPECT_EQ(run.Go(), Joined(expected));
}

}  // namespace player_states_move
