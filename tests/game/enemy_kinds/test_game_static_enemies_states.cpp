// Static enemies: the idle and attack states of the five pop-up types, on
// enemies made as the room layouts make them in a running level with
// players; each state run once at a chosen frame-time factor, or the
// enemies stepped by their own events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/room/InstanceBuiltins.h"
#include "game/GameMediaRefs.h"
#include "game/enemy_kinds/StaticEnemyStates.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace static_enemies_states {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;
using script::SetGlobal;

constexpr double kIdle = game::row::EnemyStaticIdleState, kAttack = game::row::EnemyStaticAttackState;
constexpr double kHit = game::row::EnemyStaticHitState, kDie = game::row::EnemyStaticDieState;
constexpr int32_t kWall = game::object::o_swamp_wall_00;  // a plain o_LevelObject, 16 by 16 from its top-left corner
constexpr int32_t kWallSprite = game::sprite::s_swamp_wall_00;
constexpr int32_t kEnemy = game::object::o_Enemy, kWormGroundPart = game::object::o_worm_ground_part,
                  kWormProjectile = game::object::o_worm_projectile,
                  kWormProjectilePart = game::object::o_worm_projectile_part;
constexpr int32_t kPinSpike = game::object::o_pin_spike, kLumpSplash = game::object::o_lump_splash;
constexpr double kPlayerMove = game::row::PlayerMoveState, kPlayerAbility = game::row::PlayerAbilityState;

using gametest::YesNo;
using gametest::Whole;
inline bool Within(double v, double lo, double hi) { return v >= lo - 1e-9 && v <= hi + 1e-9; }

// A pop-up enemy of `type` made as the room layouts make one.
inline CInstance* Pop(CInstance* c, double type, double x, double y) {
    return staticenemytest::Find(staticenemytest::Make(c, type, x, y));
}

// A wall whose top left corner is at (left, top).
inline double Wall(CInstance* c, double left, double top) {
    const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, left, top, 0, kWall);
    if (CInstance* w = staticenemytest::Find(id)) Set(w, var::sprite_index, kWallSprite);
    return id;
}

inline void Place(CInstance* p, double x, double y) {
    Set(p, var::x, x);
    Set(p, var::y, y);
}

// A player ready to be hurt: alive, moving, not invincible.
inline void Ready(CInstance* p, double x, double y, double lives = 3) {
    Place(p, x, y);
    Set(p, var::player_lives, lives);
    Set(p, var::state, kPlayerMove);
    Set(p, var::invincible, 0);
}

// Runs one of the two states once on the enemy at the frame-time factor.
inline void Once(CInstance* e, double row, double dtr) {
    SetGlobal(var::dtr, dtr);
    script::Value r;
    script::Script(e, e, r, int32_t(row));
}

// The instances of an object made since `before` was taken.
inline std::vector<CInstance*> MadeSince(int32_t object, const std::vector<int32_t>& before) {
    std::vector<CInstance*> made;
    for (int32_t id : gameharness::LiveInstances(object))
        if (std::find(before.begin(), before.end(), id) == before.end())
            if (CInstance* i = InstanceHash::Find(id)) made.push_back(i);
    return made;
}

// The sounds started meanwhile, as "new <sound> <priority> <pitch>" and
// "play <sound> <priority> <loop> <pitch>", the sound named by `name`.
struct Heard {
    std::string lines;
    std::function<std::string(double)> name = [](double s) { return Num(s); };
    void Listen(gameharness::GameHarness& h) {
        h.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 3) return;
            lines += " new " + name(ScriptValue_ToReal(*args[0])) + " " + Num(ScriptValue_ToReal(*args[1])) + " " +
                     Num(ScriptValue_ToReal(*args[2]));
        });
        h.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 4) return;
            lines += " play " + name(ScriptValue_ToReal(*args[0])) + " " + Num(ScriptValue_ToReal(*args[1])) + " " +
                     Num(ScriptValue_ToReal(*args[2])) + " " + Num(ScriptValue_ToReal(*args[3]));
        });
    }
    std::string Take() {
        std::string t = lines.empty() ? " none" : lines;
        lines.clear();
        return t;
    }
};

// The engine's random(1) in the child: the test's number while it has one
// (0 or more), else the engine's own draw.
inline double g_fedRandom = -1;
inline BuiltinRoutine g_random = nullptr;
inline void FedRandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_fedRandom < 0) return g_random(result, self, other, argc, args);
    result.Free();
    result.InitUnset();
    result.SetReal(g_fedRandom);
}
inline void FeedRandom() { controllerstep::Replace("random", FedRandom, &g_random); }

// A run of one player or more with the enemies let loose.
struct PopRun : staticenemytest::StaticRun {
    explicit PopRun(int32_t players) {
        level.players = players;
        harness.WatchEvent(game::event::o_EnemyStatic_Step_0,
                           [held = dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    }
};

// --- The burster -----------------------------------------------------------

// It looks with chance 1 - 0.98^dtr a step, at the nearest player whatever
// its lives, and bursts when that one is nearer than 50 px; a look drawn at
// the bound is no look.
TEST(StaticEnemyBurster, BurstsWhenALookFindsTheNearestPlayerCloserThanFifty) {
    struct Case {
        const char* name;
        double dist, lives;
        bool look;
        double free = 1;
        double state = kIdle;
    };
    const Case cases[] = {
        {"49 px, a look", 49, 1, true},
        {"exactly 50 px, a look", 50, 1, true},
        {"30 px from a dead player, a look", 30, 0, true},
        {"20 px, no look", 20, 1, false},
        {"20 px, a look, enemies not let loose", 20, 1, true, 0},
        {"20 px, a look, in the hit state", 20, 1, true, 1, kHit},
    };
    PopRun run(1);
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        FeedRandom();
        double y = 30;
        for (double dtr : {1.0, 2.0}) {
            const double bound = std::pow(0.98, dtr);
            for (const Case& k : cases) {
                CInstance* e = Pop(c, 0, 100, y);
                if (!e) return run.harness.Report("no enemy");
                Ready(p, 100 + k.dist, y, k.lives);
                SetGlobal(var::free_enemies, k.free);
                g_fedRandom = k.look ? bound + 1e-4 : bound;
                Set(e, var::state, k.state);
                Once(e, kIdle, dtr);
                g_fedRandom = -1;
                run.harness.Report("dtr " + Num(dtr) + " " + k.name + ": state " +
                                   (Get(e, var::state) == kDie      ? "die"
                                    : Get(e, var::state) == k.state ? "kept"
                                                                    : "?") +
                                   " lives " + Num(Get(e, var::enemy_lives)));
                SetGlobal(var::free_enemies, 1);
                y += 20;
            }
        }
    };
    std::string expected;
    for (double dtr : {1.0, 2.0})
        for (const Case& k : cases) {
            const bool bursts = k.look && k.dist < 50 && k.free == 1 && k.state == kIdle;
            expected +=
                "dtr " + Num(dtr) + " " + k.name + ": state " + (bursts ? "die lives 0" : "kept lives 1") + "\n";
        }
    EXPECT_EQ(run.Run(4), expected);
}

// --- The ground emerger ----------------------------------------------------

// The ground piece's sprite by its role: coming up, going down, or the one
// it rests with.
inline std::string GroundPose(double sprite) {
    return sprite == static_enemy_states::kGroundEmergingSprite  ? "up"
           : sprite == static_enemy_states::kGroundSinkingSprite ? "down"
                                                                 : "resting";
}

// Asked up, it shows its coming-up animation from frame 0 with its ground
// piece, throws up 5 to 8 bits of ground and plays one of two sounds; asked
// down, it shows its going-down animation and its attack is cleared. It can
// be hurt once coming up passes frame 1 and is safe once going down passes
// frame 2, with one sound then.
TEST(StaticEnemyEmerger, ComesUpAndGoesDownWhenAskedSafeOnlyUnderground) {
    PopRun run(1);
    auto heard = std::make_shared<Heard>();
    heard->Listen(run.harness);
    run.setUp = [&run, heard](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Ready(p, 400, 250);
        SetGlobal(var::free_enemies, 1);
        double y = 40;
        for (double dtr : {1.0, 2.0}) {
            CInstance* e = Pop(c, 1, 100, y);
            if (!e) return run.harness.Report("no enemy");
            heard->name = [](double s) {
                using namespace static_enemy_states;
                if (s == kEmergerAppearSounds[0] || s == kEmergerAppearSounds[1]) return std::string("up");
                if (s == kEmergerSinkSounds[0] || s == kEmergerSinkSounds[1]) return std::string("down");
                return Num(s);
            };
            const auto ground = int32_t(Get(e, var::addition_ground));
            const std::string at = "dtr " + Num(dtr) + " ";
            std::string line;
            const auto state = [&] {
                return "sprite " +
                       std::string(Get(e, var::sprite_index) == Get(e, var::appear)      ? "up"
                                   : Get(e, var::sprite_index) == Get(e, var::disappear) ? "down"
                                                                                         : "other") +
                       " frame " + Num(Get(e, var::image_index)) + " speed " +
                       YesNo(Get(e, var::delta_image_speed) == Get(e, Get(e, var::sprite_index) == Get(e, var::appear)
                                                                          ? var::enemy_img_appear_spd
                                                                          : var::enemy_img_disappear_spd)) +
                       " ground " + GroundPose(script::GetOf(ground, var::sprite_index)) + " invincible " +
                       Num(Get(e, var::invincible)) + " sounds" + heard->Take();
            };
            heard->Take();
            Once(e, kIdle, dtr);
            run.harness.Report(at + "resting: " + state());
            // Up.
            Set(e, var::image_index, 3);
            Set(e, var::make_appear, 1);
            const std::vector<int32_t> before = gameharness::LiveInstances(kWormGroundPart);
            Once(e, kIdle, dtr);
            const std::vector<CInstance*> bits = MadeSince(kWormGroundPart, before);
            bool bitsPlaced = true;
            for (CInstance* b : bits)
                bitsPlaced = bitsPlaced && Get(b, var::xstart) == 100 && Get(b, var::ystart) == y &&
                             Get(b, var::depth) == Get(e, var::depth) - 15;
            line = state() + " asked " + Num(Get(e, var::make_appear)) + " bits " +
                   YesNo(bits.size() >= 5 && bits.size() <= 8) + " placed " + YesNo(bitsPlaced);
            run.harness.Report(at + "asked up: " + line);
            for (double frame : {1.0, 1.01, 2.0}) {
                Set(e, var::image_index, frame);
                Once(e, kIdle, dtr);
                run.harness.Report(at + "coming up at " + Num(frame) + ": invincible " + Num(Get(e, var::invincible)));
            }
            // Down, its attack cleared.
            Set(e, var::make_disappear, 1);
            Set(e, var::attack_now, 1);
            Set(e, var::attack_end, 1);
            Once(e, kIdle, dtr);
            run.harness.Report(at + "asked down: " + state() + " asked " + Num(Get(e, var::make_disappear)) +
                               " attack " + Num(Get(e, var::attack_now)) + Num(Get(e, var::attack_end)));
            for (double frame : {2.0, 2.01, 3.0}) {
                Set(e, var::image_index, frame);
                Once(e, kIdle, dtr);
                run.harness.Report(at + "going down at " + Num(frame) + ": invincible " + Num(Get(e, var::invincible)) +
                                   " sounds" + heard->Take());
            }
            // Both asked in one step: up, and at once down again.
            Set(e, var::make_appear, 1);
            Set(e, var::make_disappear, 1);
            const std::vector<int32_t> before2 = gameharness::LiveInstances(kWormGroundPart);
            Once(e, kIdle, dtr);
            run.harness.Report(at + "both asked: " + state() + " bits " +
                               YesNo(!MadeSince(kWormGroundPart, before2).empty()));
            y += 100;
        }
    };
    std::string expected;
    for (double dtr : {1.0, 2.0}) {
        const std::string at = "dtr " + Num(dtr) + " ";
        expected += at + "resting: sprite other frame 0 speed no ground resting invincible 1 sounds none\n";
        expected += at +
                    "asked up: sprite up frame 0 speed yes ground up invincible 1 sounds new up 14 -1 asked 0 bits yes "
                    "placed yes\n";
        expected += at + "coming up at 1: invincible 1\n" + at + "coming up at 1.01: invincible 0\n" + at +
                    "coming up at 2: invincible 0\n";
        expected +=
            at + "asked down: sprite down frame 0 speed yes ground down invincible 0 sounds none asked 0 attack 00\n";
        expected += at + "going down at 2: invincible 0 sounds none\n" + at +
                    "going down at 2.01: invincible 1 sounds new down 14 -1\n" + at +
                    "going down at 3: invincible 1 sounds none\n";
        expected +=
            at + "both asked: sprite down frame 0 speed yes ground down invincible 1 sounds new up 14 -1 bits yes\n";
    }
    EXPECT_EQ(run.Run(4), expected);
}

// --- The lightning caster ---------------------------------------------------

// The strike's start sounds by their place among the three.
inline std::string CasterSound(double s) {
    for (int32_t n = 0; n < 3; ++n)
        if (s == static_enemy_states::kCasterStartSounds[n]) return "start";
    return s == static_enemy_states::kLightningHitSound ? "crack" : Num(s);
}

// Allowed to, it takes the first player in instance order that is nearer
// than 170 px and alive, and opens its strike on it when no wall is in
// between: the attack animation, the strike point within 4 px of the
// player, one of three start sounds; otherwise it keeps its permit.
TEST(StaticEnemyCaster, OpensItsStrikeOnTheFirstLivingPlayerInRangeAndInSight) {
    struct Case {
        const char* name;
        double x0, lives0, x1, lives1;  // the two players' distances to the right, and lives
        bool wall = false;              // a wall between the caster and the first player
        double permit = 1, free = 1;
    };
    const Case cases[] = {
        {"first in order though farther", 150, 1, 60, 1},
        {"first dead, second in range", 50, 0, 100, 1},
        {"first at exactly 170, second at 169", 170, 1, 169, 1},
        {"the only one in range behind a wall", 100, 1, 300, 1, true},
        {"none in range", 200, 1, 250, 1},
        {"no permit", 50, 1, 60, 1, false, 0},
        {"enemies not let loose", 50, 1, 60, 1, false, 1, 0},
    };
    PopRun run(2);
    auto heard = std::make_shared<Heard>();
    heard->name = CasterSound;
    heard->Listen(run.harness);
    run.setUp = [&run, &cases, heard](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        if (!p0 || !p1) return run.harness.Report("no players");
        double y = 20;
        for (double dtr : {1.0, 2.0}) {
            for (const Case& k : cases) {
                CInstance* e = Pop(c, 2, 40, y);
                if (!e) return run.harness.Report("no enemy");
                Ready(p0, 40 + k.x0, y, k.lives0);
                Ready(p1, 40 + k.x1, y + 1, k.lives1);
                const double wall = k.wall ? Wall(c, 80, y - 8) : -1;
                Set(e, var::can_attack, k.permit);
                Set(e, var::enemy_dest, -1);
                SetGlobal(var::free_enemies, k.free);
                heard->Take();
                Once(e, kIdle, dtr);
                std::string line = "dtr " + Num(dtr) + " " + k.name + ": ";
                const double dest = Get(e, var::enemy_dest);
                if (Get(e, var::state) == kAttack) {
                    CInstance* t = staticenemytest::Find(dest);
                    line += std::string("strikes ") +
                            (t == p0   ? "first"
                             : t == p1 ? "second"
                                       : "?") +
                            " animation " +
                            YesNo(Get(e, var::sprite_index) == Get(e, var::attack) && Get(e, var::image_index) == 0 &&
                                  Get(e, var::delta_image_speed) == Get(e, var::enemy_img_attack_spd)) +
                            " point " +
                            YesNo(t && Whole(Get(e, var::attack_x) - Get(t, var::x), -4, 4) &&
                                  Whole(Get(e, var::attack_y) - Get(t, var::y), -4, 4));
                } else {
                    line += std::string("rests, target ") + Num(dest);
                }
                line += " permit " + Num(Get(e, var::can_attack)) + " sounds" + heard->Take();
                run.harness.Report(line);
                Set(e, var::state, kIdle);
                Set(e, var::can_attack, 0);
                if (wall >= 0) script::BuiltinReal(c, c, builtin::instance_destroy, wall);
                SetGlobal(var::free_enemies, 1);
                y += 18;
            }
        }
    };
    const char* outcomes[] = {
        "strikes first animation yes point yes permit 0 sounds play start 15 0 -1",
        "strikes second animation yes point yes permit 0 sounds play start 15 0 -1",
        "strikes second animation yes point yes permit 0 sounds play start 15 0 -1",
        "rests, target -1 permit 1 sounds none",
        "rests, target -1 permit 1 sounds none",
        "rests, target -1 permit 0 sounds none",
        "rests, target -1 permit 1 sounds none",
    };
    std::string expected;
    for (double dtr : {1.0, 2.0})
        for (size_t k = 0; k < std::size(cases); ++k)
            expected += "dtr " + Num(dtr) + " " + cases[k].name + ": " + outcomes[k] + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// A hit on a player carries the caster's display name and picture.
inline bool Named(CInstance* caster, const ScriptValue& name, const ScriptValue& sprite) {
    script::Value own;
    script::Read(caster, var::show_name.slot, *own);
    return name.Kind() == kKindString && own->Kind() == kKindString &&
           std::string(name.GetStringText()) == own->GetStringText() &&
           ScriptValue_ToReal(sprite) == Get(caster, var::show_sprite);
}

// The hits of one step, whatever order the engine visits the players in.
inline std::string InOrder(const std::string& hits) {
    std::vector<std::string> each;
    for (size_t at = 0; at < hits.size();) {
        const size_t next = hits.find(") ", at);
        const size_t end = next == std::string::npos ? hits.size() : next + 1;
        each.push_back(hits.substr(at, end - at));
        at = end;
    }
    std::sort(each.begin(), each.end());
    std::string joined;
    for (const std::string& h : each) joined += h;
    return joined;
}

// One step of an open strike, as the report tells it.
struct StrikeCase {
    const char* name;
    double pointX;        // where the point stands after its creep, right of the caster (the target is 100 px right)
    double secondX = -1;  // the second player's place right of the caster, -1 far away
    double secondState = kPlayerMove;
    bool walker = false;  // a walking enemy whose hit box lies 4 px beyond the point
    double walkerLives = 1, walkerInvincible = 0;
    bool popUp = false;  // another pop-up enemy the same way
    bool wallBetween = false, targetDead = false, targetGone = false, timedOut = false;
    double lightningShown = 0;  // the lightning's light_appeard
};

// The strike point creeps 0.8 px a step at dtr 1 toward the target, the
// lightning reaching to it. Players in their move state nearer than 8 px to
// it are struck, each with a crack; walking and pop-up enemies whose hit box
// meets a 5 px circle round it are hurt, all but the caster itself. Any of
// these, a target lost from sight or of lives, a vanished target or the
// time-out ends the strike: the caster rests with its idle animation, may
// strike again after 1 to 2 s, and its lightning goes out.
TEST(StaticEnemyCaster, CreepsItsStrikeToTheTargetAndEndsItOnAnyHitOrLoss) {
    const StrikeCase cases[] = {
        {.name = "creeps", .pointX = 50},
        {.name = "the target within 8 px", .pointX = 93.5},
        {.name = "the target at exactly 8 px", .pointX = 92},
        {.name = "a second player within 8 px too", .pointX = 93.5, .secondX = 96},
        {.name = "a player within 8 px using an ability", .pointX = 40, .secondX = 41, .secondState = kPlayerAbility},
        {.name = "a walking enemy in the circle", .pointX = 40, .walker = true},
        {.name = "a dead walking enemy in the circle", .pointX = 40, .walker = true, .walkerLives = 0},
        {.name = "an invincible walking enemy in the circle", .pointX = 40, .walker = true, .walkerInvincible = 1},
        {.name = "another pop-up enemy in the circle", .pointX = 40, .popUp = true},
        {.name = "the caster's own hit box", .pointX = 2},
        {.name = "a wall between caster and target", .pointX = 50, .wallBetween = true},
        {.name = "a dead target", .pointX = 50, .targetDead = true},
        {.name = "a vanished target", .pointX = 50, .targetGone = true},
        {.name = "timed out", .pointX = 50, .timedOut = true},
        {.name = "timed out, the lightning shown", .pointX = 50, .timedOut = true, .lightningShown = 1},
    };
    PopRun run(2);
    auto heard = std::make_shared<Heard>();
    heard->name = CasterSound;
    heard->Listen(run.harness);
    auto hits = std::make_shared<std::string>();
    run.harness.WatchScript(game::row::HitPlayer, [hits](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc < 9) return;
        CInstance* p = staticenemytest::Find(ScriptValue_ToReal(*args[0]));
        CInstance* by = staticenemytest::Find(ScriptValue_ToReal(*args[5]));
        if (!p || !by) return;
        const double dir = ScriptValue_ToReal(*args[4]);
        *hits += " player" + Num(Get(p, var::player_number)) + " (" + Num(ScriptValue_ToReal(*args[1])) + " " +
                 Num(ScriptValue_ToReal(*args[2])) + " " + Num(ScriptValue_ToReal(*args[3])) + " knocked back " +
                 YesNo(Whole(dir, 170, 190)) + " by the caster " +
                 YesNo(ScriptValue_ToReal(*args[8]) == by->id && by->objectIndex == staticenemytest::kEnemyStatic) +
                 " named " + YesNo(Named(by, *args[6], *args[7])) + ")";
    });
    run.harness.WatchScript(game::row::HitEnemy, [hits](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc < 7) return;
        *hits += " walker (" + Num(ScriptValue_ToReal(*args[1])) + " " + Num(ScriptValue_ToReal(*args[2])) + " " +
                 Num(ScriptValue_ToReal(*args[3])) + " knocked back " +
                 YesNo(Whole(ScriptValue_ToReal(*args[4]), 170, 190)) + " " + Num(ScriptValue_ToReal(*args[5])) + " " +
                 Num(ScriptValue_ToReal(*args[6])) + ")";
    });
    run.harness.WatchScript(game::row::HitStaticEnemy, [hits](CInstance*, CInstance*, int argc, ScriptValue** args) {
        if (argc < 6) return;
        *hits += " pop-up (" + Num(ScriptValue_ToReal(*args[1])) + " " + Num(ScriptValue_ToReal(*args[2])) +
                 " knocked back " + YesNo(Whole(ScriptValue_ToReal(*args[3]), 170, 190)) + " " +
                 Num(ScriptValue_ToReal(*args[4])) + " " + Num(ScriptValue_ToReal(*args[5])) + ")";
    });
    run.setUp = [&run, &cases, heard, hits](int32_t, CInstance* c) {
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        if (!p0 || !p1) return run.harness.Report("no players");
        double y = 16;
        for (double dtr : {1.0, 2.0}) {
            for (const StrikeCase& k : cases) {
                const double x = 30;
                CInstance* e = Pop(c, 2, x, y);
                if (!e) return run.harness.Report("no enemy");
                Ready(p0, x + 100, y);
                Ready(p1, k.secondX >= 0 ? x + k.secondX : 470, k.secondX >= 0 ? y : 330);
                Set(p1, var::state, k.secondState);
                double target = p0->id;
                if (k.targetDead) Set(p0, var::player_lives, 0);
                if (k.targetGone) {
                    target = Wall(c, 460, 320);
                    script::BuiltinReal(c, c, builtin::instance_destroy, target);
                }
                const double wall = k.wallBetween ? Wall(c, x + 70, y - 8) : -1;
                const double px = x + k.pointX;
                CInstance* walker = nullptr;
                if (k.walker) {
                    walker = staticenemytest::Find(enemytest::Make(c, 0, px + 8, y));
                    enemytest::HoldStill(walker);
                    if (walker) {
                        for (auto [v, d] :
                             {std::pair{&var::x1, -4.0}, {&var::y1, -4.0}, {&var::x2, 4.0}, {&var::y2, 4.0}})
                            Set(walker, *v, d);
                        Set(walker, var::enemy_lives, k.walkerLives);
                        Set(walker, var::invincible, k.walkerInvincible);
                    }
                }
                // A burster's hit box reaches 10 px each way.
                CInstance* other = k.popUp ? Pop(c, 0, px + 14, y) : nullptr;
                Set(e, var::state, kAttack);
                Set(e, var::attack_now, 1);
                Set(e, var::attack_end, k.timedOut ? 1 : 0);
                Set(e, var::enemy_dest, target);
                Set(e, var::attack_x, px - 0.8 * dtr);
                Set(e, var::attack_y, y);
                // A time-out is alarm 1 run out.
                Set(e, var::delta_alarm, k.timedOut ? 0 : 100, 1);
                const auto lightning = int32_t(Get(e, var::lightning));
                script::SetOf(lightning, var::light_appeard, k.lightningShown);
                script::SetOf(lightning, var::still_appear, 0);
                script::SetOf(lightning, var::on, 0);
                heard->Take();
                hits->clear();
                SetGlobal(var::ss_amp, 0);
                SetGlobal(var::ss_f, 0);
                Once(e, kAttack, dtr);
                std::string line = "dtr " + Num(dtr) + " " + k.name + ":";
                if (Get(e, var::state) == kAttack) {
                    line += " creeping, point at " + Num(std::round((Get(e, var::attack_x) - x) * 1e4) / 1e4) +
                            " lightning on " + Num(script::GetOf(lightning, var::on)) + " there " +
                            YesNo(script::GetOf(lightning, var::attack_x) == Get(e, var::attack_x) &&
                                  script::GetOf(lightning, var::attack_y) == Get(e, var::attack_y)) +
                            " time-out " + Num(Get(e, var::delta_alarm, 1));
                } else {
                    const double wait = Get(e, var::delta_alarm, 0);
                    line += std::string(" ended, resting ") +
                            YesNo(Get(e, var::state) == kIdle && Get(e, var::sprite_index) == Get(e, var::idle) &&
                                  Get(e, var::delta_image_speed) == Get(e, var::enemy_img_idle_spd) &&
                                  Whole(Get(e, var::image_index), 0, 3)) +
                            " again in 1-2 s " + YesNo(Whole(wait, 60, 120)) + " time-out " +
                            Num(Get(e, var::delta_alarm, 1)) + " flags " + Num(Get(e, var::attack_now)) +
                            Num(Get(e, var::attack_end)) + " lightning on " + Num(script::GetOf(lightning, var::on)) +
                            " still " + Num(script::GetOf(lightning, var::still_appear));
                }
                if (Get(e, var::state) != kAttack || !hits->empty())
                    line += " shake " + Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f));
                line += " hits" + (hits->empty() ? std::string(" none") : InOrder(*hits)) + " sounds" + heard->Take();
                run.harness.Report(line);
                Set(e, var::state, kIdle);
                Set(e, var::can_attack, 0);
                Set(e, var::x, 470);
                if (walker) script::BuiltinReal(c, c, builtin::instance_destroy, double(walker->id));
                if (other) Set(other, var::x, 470), Set(other, var::y, 10);
                if (wall >= 0) script::BuiltinReal(c, c, builtin::instance_destroy, wall);
                y += 10;
            }
        }
    };
    std::string expected;
    for (double dtr : {1.0, 2.0}) {
        const std::string at = "dtr " + Num(dtr) + " ";
        const std::string ended = " ended, resting yes again in 1-2 s yes time-out -1 flags 00 lightning on 0 still 1";
        const std::string hitP0 = " player0 (2 1.6 0.1 knocked back yes by the caster yes named yes)";
        expected += at + "creeps: creeping, point at 50 lightning on 1 there yes time-out 100 hits none sounds none\n";
        expected += at + "the target within 8 px:" + ended + " shake 3 0.2 hits" + hitP0 + " sounds new crack 13 -1\n";
        expected += at +
                    "the target at exactly 8 px: creeping, point at 92 lightning on 1 there yes time-out 100 hits none "
                    "sounds none\n";
        expected += at + "a second player within 8 px too:" + ended + " shake 3 0.2 hits" + hitP0 +
                    " player1 (2 1.6 0.1 knocked back yes by the caster yes named yes) sounds new crack 13 -1 new "
                    "crack 13 -1\n";
        expected += at +
                    "a player within 8 px using an ability: creeping, point at 40 lightning on 1 there yes time-out "
                    "100 hits none sounds none\n";
        expected += at + "a walking enemy in the circle:" + ended +
                    " shake 0 0 hits walker (2 1.6 0.1 knocked back yes 0 -1) sounds none\n";
        expected += at +
                    "a dead walking enemy in the circle: creeping, point at 40 lightning on 1 there yes time-out 100 "
                    "hits none sounds none\n";
        expected += at +
                    "an invincible walking enemy in the circle: creeping, point at 40 lightning on 1 there yes "
                    "time-out 100 hits none sounds none\n";
        expected += at + "another pop-up enemy in the circle:" + ended +
                    " shake 0 0 hits pop-up (2 1 knocked back yes 0 -1) sounds none\n";
        expected += at + "the caster's own hit box:" + ended + " shake 0 0 hits none sounds none\n";
        for (const char* lost : {"a wall between caster and target", "a dead target", "a vanished target"})
            expected += at + lost + ":" + ended + " shake 0 0 hits none sounds none\n";
        const std::string timedOut = " ended, resting yes again in 1-2 s yes time-out 0 flags 00 lightning on 0";
        expected += at + "timed out:" + timedOut + " still 1 shake 0 0 hits none sounds none\n";
        expected += at + "timed out, the lightning shown:" + timedOut + " still 0 shake 0 0 hits none sounds none\n";
    }
    EXPECT_EQ(run.Run(4), expected);
}

// --- The spike caster -------------------------------------------------------

// Its pose, by the sprite of its own it shows.
inline std::string SpikerPose(CInstance* e) {
    const double sprite = Get(e, var::sprite_index), speed = Get(e, var::delta_image_speed);
    if (sprite == Get(e, var::appear)) return speed == 0 ? "hidden" : "rising";
    if (sprite == Get(e, var::disappear)) return "sinking";
    if (sprite == Get(e, var::idle)) return "up";
    if (sprite == Get(e, var::attack)) return "attacking";
    return "?";
}

// Hidden, it rises with chance 1 - 0.95^dtr a step while the nearest player
// is nearer than 120 px, living or not, and sinks, safe, once all are that
// far; up and rested, it aims at a random living player in range and in
// sight. It rests only while up and with no line of its still out.
TEST(StaticEnemySpiker, RisesForNearPlayersSinksForFarOnesAndAimsWhenRested) {
    struct Case {
        const char* name;
        double pose;  // 0 hidden, 1 rising, 2 up, 3 sinking
        double dist, lives = 1;
        bool draw = false;  // the rising chance's draw comes out above its bound
        double wait = 0, inProgress = 0;
        bool wall = false;
        const char* expected = "";
    };
    const Case cases[] = {
        {"hidden, a player at 119, drawn", 0, 119, 1, true, 0, 0, false,
         "rising asked 0 rested 30 depth yes invincible 1 sounds new rise 14 -1"},
        {"hidden, a player at 119, not drawn", 0, 119, 1, false, 0, 0, false,
         "hidden asked 0 rested 0 depth no invincible 1 sounds none"},
        {"hidden, a dead player at 60, drawn", 0, 60, 0, true, 0, 0, false,
         "rising asked 0 rested 30 depth yes invincible 1 sounds new rise 14 -1"},
        {"hidden, a player at exactly 120, drawn", 0, 120, 1, true, 5, 0, false,
         "hidden asked 0 rested 5 depth no invincible 1 sounds none"},
        {"up, the player at 120", 2, 120, 1, false, 5, 0, false,
         "sinking asked 0 rested 5-dtr depth no invincible 1 sounds new sink 14 -1"},
        {"rising, the player far", 1, 200, 1, false, 5, 0, false,
         "rising asked 0 rested 5 depth no invincible 0 sounds none"},
        {"sinking, the player far", 3, 200, 1, false, 5, 0, false,
         "sinking asked 0 rested 5 depth no invincible 1 sounds none"},
        {"up, resting", 2, 100, 1, false, 5, 0, false, "up asked 0 rested 5-dtr depth no invincible 0 sounds none"},
        {"rising, not resting", 1, 100, 1, false, 5, 0, false,
         "rising asked 0 rested 5 depth no invincible 0 sounds none"},
        {"up, its line still out", 2, 100, 1, false, 5, 1, false,
         "up asked 0 rested 5 depth no invincible 0 sounds none"},
        {"up, rested, a living player in sight", 2, 100, 1, false, 0, 0, false,
         "attacking aimed yes flags 00 line 1 invincible 0 sounds none"},
        {"up, rested, the player behind a wall", 2, 100, 1, false, 0, 0, true,
         "up asked 0 rested 0 depth no invincible 0 sounds none"},
        {"up, rested, a dead player near", 2, 100, 0, false, -1, 0, false,
         "up asked 0 rested -1 depth no invincible 0 sounds none"},
    };
    PopRun run(1);
    auto heard = std::make_shared<Heard>();
    heard->name = [](double s) {
        return s == static_enemy_states::kSpikerAppearSound ? "rise"
               : s == static_enemy_states::kSpikerSinkSound ? "sink"
                                                            : Num(s);
    };
    heard->Listen(run.harness);
    run.setUp = [&run, &cases, heard](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        FeedRandom();
        SetGlobal(var::free_enemies, 1);
        double y = 20;
        for (double dtr : {1.0, 2.0}) {
            for (const Case& k : cases) {
                CInstance* e = Pop(c, 3, 30, y);
                if (!e) return run.harness.Report("no enemy");
                Ready(p, 30 + k.dist, y, k.lives);
                const double wall = k.wall ? Wall(c, 60, y - 8) : -1;
                const double poses[4][2] = {{Get(e, var::appear), 0},
                                            {Get(e, var::appear), Get(e, var::enemy_img_appear_spd)},
                                            {Get(e, var::idle), Get(e, var::enemy_img_idle_spd)},
                                            {Get(e, var::disappear), Get(e, var::enemy_img_disappear_spd)}};
                Set(e, var::sprite_index, poses[int(k.pose)][0]);
                Set(e, var::delta_image_speed, poses[int(k.pose)][1]);
                Set(e, var::invincible, k.pose == 0 || k.pose == 3 ? 1 : 0);
                Set(e, var::attack_wait, k.wait);
                Set(e, var::attack_in_progress, k.inProgress);
                const double hiddenDepth = Get(e, var::depth);
                g_fedRandom = k.draw ? std::pow(0.95, dtr) + 1e-4 : std::pow(0.95, dtr) - 1e-4;
                heard->Take();
                Once(e, kIdle, dtr);
                g_fedRandom = -1;
                std::string line = "dtr " + Num(dtr) + " " + k.name + ": " + SpikerPose(e);
                if (Get(e, var::state) == kAttack)
                    line += " aimed " +
                            YesNo(Get(e, var::a_dest_x) == Get(p, var::x) && Get(e, var::a_dest_y) == Get(p, var::y) &&
                                  Get(e, var::image_index) == 0 &&
                                  Get(e, var::delta_image_speed) == Get(e, var::enemy_img_attack_spd)) +
                            " flags " + Num(Get(e, var::attack_now)) + Num(Get(e, var::attack_end)) + " line " +
                            Num(Get(e, var::attack_in_progress));
                else
                    line += " asked " + Num(Get(e, var::make_appear) + Get(e, var::make_disappear)) + " rested " +
                            (Get(e, var::attack_wait) == k.wait - dtr && k.wait > 0 ? "5-dtr"
                                                                                    : Num(Get(e, var::attack_wait))) +
                            " depth " +
                            YesNo(Get(e, var::depth) == Get(e, var::enemy_depth) && hiddenDepth != Get(e, var::depth));
                line += " invincible " + Num(Get(e, var::invincible)) + " sounds" + heard->Take();
                run.harness.Report(line);
                Set(e, var::state, kIdle);
                Set(e, var::x, 470);
                if (wall >= 0) script::BuiltinReal(c, c, builtin::instance_destroy, wall);
                y += 10;
            }
        }
    };
    std::string expected;
    for (double dtr : {1.0, 2.0})
        for (const Case& k : cases) expected += "dtr " + Num(dtr) + " " + k.name + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// A spike line as the report tells it: each spike's distance along the line,
// and whether all stand as a line's spikes must.
struct Line {
    std::string along;
    bool owned = true, firstOnlyFirst = true, sideways = true, depths = true;
};

inline Line LineOf(CInstance* e, const std::vector<CInstance*>& spikes, double dir) {
    Line l;
    const double x = Get(e, var::x), y = Get(e, var::y);
    const double c = std::cos(dir * M_PI / 180), s = -std::sin(dir * M_PI / 180);
    for (size_t n = 0; n < spikes.size(); ++n) {
        CInstance* k = spikes[n];
        const double dx = Get(k, var::x) - x, dy = Get(k, var::y) - y;
        const double along = dx * c + dy * s, across = -dx * s + dy * c;
        const double point = 15 + 10.0 * double(n);  // its point on the line
        l.along += (n ? " " : "") + Num(std::round(along));
        l.owned = l.owned && Get(k, var::owner) == e->id;
        l.firstOnlyFirst = l.firstOnlyFirst && Get(k, var::first) == (n == 0 ? 1 : 0);
        l.sideways =
            l.sideways && std::fabs(along - point) < 1e-3 && Whole(std::fabs(std::round(across * 1e6) / 1e6), 0, 2);
        // Its point on the line gives its depth.
        l.depths = l.depths && std::fabs(Get(k, var::depth) + (y + point * s)) < 1e-3;
    }
    return l;
}

// Once its attack animation leaves frame 0, the whole line is laid in one
// step: a spike every 10 px from 15 px out toward the aim point, each
// strayed up to 2 px, the last past the first wall or at 495 px; only the
// first marks the line, and one of its two sounds plays at a random pitch.
TEST(StaticEnemySpiker, LaysOneLineOfSpikesToTheFirstWallOrFiveHundredPixels) {
    struct Case {
        const char* name;
        double aimX, aimY;  // the aim point from the caster
        double wallAt;      // a wall's near edge this far along, -1 none
        double frame;
        const char* along;
    };
    const std::string open = [] {
        std::string a;
        for (int d = 15; d <= 495; d += 10) a += (a.empty() ? "" : " ") + std::to_string(d);
        return a;
    }();
    const Case cases[] = {
        {"open line", 200, 0, -1, 0.5, open.c_str()},
        {"open line from an aim point 5 px away", 5, 0, -1, 0.5, open.c_str()},
        {"a wall 40 px away", 200, 0, 40, 0.5, "15 25 35 45"},
        {"a wall nearer than the first spike", 200, 0, 10, 0.5, "15"},
        {"still on frame 0", 200, 0, -1, 0, ""},
    };
    PopRun run(1);
    auto heard = std::make_shared<Heard>();
    heard->Listen(run.harness);
    run.setUp = [&run, &cases, heard](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Ready(p, 470, 330);
        double y = 20;
        for (double dtr : {1.0, 2.0})
            for (const Case& k : cases) {
                CInstance* e = Pop(c, 3, 20, y);
                if (!e) return run.harness.Report("no enemy");
                heard->name = [e](double s) {
                    return s == Get(e, var::sound_attack, 0) || s == Get(e, var::sound_attack, 1) ? "attack" : Num(s);
                };
                const double wall = k.wallAt >= 0 ? Wall(c, 20 + k.wallAt, y - 8) : -1;
                Set(e, var::state, kAttack);
                Set(e, var::sprite_index, Get(e, var::attack));
                Set(e, var::image_index, k.frame);
                Set(e, var::a_dest_x, 20 + k.aimX);
                Set(e, var::a_dest_y, y + k.aimY);
                Set(e, var::attack_now, 0);
                Set(e, var::attack_end, 0);
                heard->Take();
                const std::vector<int32_t> before = gameharness::LiveInstances(kPinSpike);
                Once(e, kAttack, dtr);
                std::vector<CInstance*> spikes = MadeSince(kPinSpike, before);
                std::sort(spikes.begin(), spikes.end(), [](CInstance* a, CInstance* b) { return a->id < b->id; });
                const Line l = LineOf(e, spikes, 0);
                std::string line = "dtr " + Num(dtr) + " " + k.name + ": spikes " + l.along + " | owned " +
                                   YesNo(l.owned) + " first " + YesNo(l.firstOnlyFirst) + " strayed " +
                                   YesNo(l.sideways) + " depths " + YesNo(l.depths) + " flags " +
                                   Num(Get(e, var::attack_now)) + Num(Get(e, var::attack_end)) + " sounds" +
                                   heard->Take();
                // It lays one line an attack, however long the animation runs.
                Set(e, var::image_index, 2);
                const std::vector<int32_t> before2 = gameharness::LiveInstances(kPinSpike);
                Once(e, kAttack, dtr);
                line += " | again " + std::to_string(MadeSince(kPinSpike, before2).size());
                run.harness.Report(line);
                Set(e, var::state, kIdle);
                if (wall >= 0) script::BuiltinReal(c, c, builtin::instance_destroy, wall);
                y += 30;
            }
    };
    std::string expected;
    for (double dtr : {1.0, 2.0})
        for (const Case& k : cases) {
            const bool laid = k.frame > 0;
            expected += "dtr " + Num(dtr) + " " + k.name + ": spikes " + k.along +
                        " | owned yes first yes strayed yes depths yes flags " +
                        (laid ? "01 sounds new attack 15 0 | again 0" : "00 sounds none | again 49") + "\n";
        }
    EXPECT_EQ(run.Run(4), expected);
}

// --- The ground emerger's throw -----------------------------------------------

// Once its attack animation passes frame 1 it throws one worm from 20 px up
// at the nearest player, or, when others play, at the farthest when the
// nearest is dead; the worm carries the emerger's damage and knock-back,
// 2 to 4 bits fly with it, one of its two sounds plays and the screen shakes.
// One throw an attack; with nobody to aim at the worm lands on the thrower.
TEST(StaticEnemyEmerger, ThrowsOneWormAtTheNearestPlayerOrTheFarthestWhenItIsDead) {
    struct Case {
        const char* name;
        int32_t players;
        double frame;
        double lives0, lives1;  // the near player's and the far one's
        bool noPlayers = false;
        const char* expected;
    };
    const Case cases[] = {
        {"alone, alive", 1, 1.5, 1, 1, false, "at the near player"},
        {"alone, on frame 1", 1, 1, 1, 1, false, "no throw"},
        {"alone, dead", 1, 1.5, 0, 1, false, "at the near player"},
        {"two, the near one dead", 2, 1.5, 0, 1, false, "at the far player"},
        {"two, both dead", 2, 1.5, 0, 0, false, "at the far player"},
        {"two, the near one alive", 2, 1.5, 1, 0, false, "at the near player"},
        {"nobody left", 1, 1.5, 1, 1, true, "at the thrower"},
    };
    for (int32_t players : {1, 2}) {
        PopRun run(players);
        auto heard = std::make_shared<Heard>();
        heard->Listen(run.harness);
        run.setUp = [&run, &cases, heard, players](int32_t, CInstance* c) {
            CInstance* p0 = run.PlayerIn(0);
            CInstance* p1 = run.PlayerIn(1);
            if (!p0 || (players > 1 && !p1)) return run.harness.Report("no players");
            double y = 30;
            for (double dtr : {1.0, 2.0})
                for (const Case& k : cases) {
                    if (k.players != players) continue;
                    CInstance* e = Pop(c, 1, 100, y);
                    if (!e) return run.harness.Report("no enemy");
                    heard->name = [e](double s) {
                        return s == Get(e, var::sound_attack, 0) || s == Get(e, var::sound_attack, 1) ? "attack"
                                                                                                      : Num(s);
                    };
                    Ready(p0, 130, y + 10, k.lives0);
                    if (p1) Ready(p1, 300, y + 20, k.lives1);
                    // No player in the room: both put out of play for the throw.
                    if (k.noPlayers)
                        for (CInstance* p : {p0, p1})
                            if (p) Instance_Deactivate(p);
                    Set(e, var::state, kAttack);
                    Set(e, var::sprite_index, Get(e, var::attack));
                    Set(e, var::image_index, k.frame);
                    Set(e, var::attack_now, 0);
                    Set(e, var::attack_end, 0);
                    SetGlobal(var::ss_amp, 0);
                    SetGlobal(var::ss_f, 0);
                    heard->Take();
                    const std::vector<int32_t> shots0 = gameharness::LiveInstances(kWormProjectile);
                    const std::vector<int32_t> bits0 = gameharness::LiveInstances(kWormProjectilePart);
                    Once(e, kAttack, dtr);
                    const std::vector<CInstance*> shots = MadeSince(kWormProjectile, shots0);
                    const std::vector<CInstance*> bits = MadeSince(kWormProjectilePart, bits0);
                    std::string line = "dtr " + Num(dtr) + " " + k.name + ": ";
                    const double depth = Get(e, var::enemy_depth);
                    if (shots.size() != 1) {
                        line += shots.empty() ? "no throw" : "throws " + std::to_string(shots.size());
                    } else {
                        CInstance* w = shots[0];
                        const double dx = Get(w, var::dest_x), dy = Get(w, var::dest_y);
                        line += dx == 130 && dy == y + 10   ? "at the near player"
                                : dx == 300 && dy == y + 20 ? "at the far player"
                                : dx == 100 && dy == y      ? "at the thrower"
                                                            : "at " + Num(dx) + "," + Num(dy);
                        bool bitsPlaced = bits.size() >= 2 && bits.size() <= 4;
                        for (CInstance* b : bits)
                            bitsPlaced = bitsPlaced && Get(b, var::xstart) == 100 && Get(b, var::ystart) == y - 20 &&
                                         (Get(b, var::depth) == depth - 1 || Get(b, var::depth) == depth - 2);
                        line += " | from the mouth " +
                                YesNo(Get(w, var::x) == 100 && Get(w, var::y) == y - 20 &&
                                      Get(w, var::depth) == depth - 1) +
                                " owner " + YesNo(Get(w, var::owner) == e->id) + " carries " +
                                Num(Get(w, var::bullet_damage)) + " " + Num(Get(w, var::bullet_knockoff)) + " " +
                                Num(Get(w, var::bullet_knockoff_fade)) + " bits " + YesNo(bitsPlaced) + " shake " +
                                Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f)) +
                                " flags " + Num(Get(e, var::attack_now)) + Num(Get(e, var::attack_end)) + " sounds" +
                                heard->Take();
                        // The animation runs on; no second throw.
                        Set(e, var::image_index, 2.5);
                        const std::vector<int32_t> again = gameharness::LiveInstances(kWormProjectile);
                        Once(e, kAttack, dtr);
                        line += " | again " + std::to_string(MadeSince(kWormProjectile, again).size());
                    }
                    if (k.noPlayers)
                        for (CInstance* p : {p0, p1})
                            if (p) Instance_Activate(p);
                    run.harness.Report(line);
                    Set(e, var::state, kIdle);
                    Set(e, var::x, 460);
                    y += 28;
                }
        };
        std::string expected;
        const std::string thrown =
            " | from the mouth yes owner yes carries 2 1.6 0.1 bits yes shake 1 0.2 flags 01 sounds new attack 15 -1 | "
            "again 0";
        for (double dtr : {1.0, 2.0})
            for (const Case& k : cases)
                if (k.players == players)
                    expected += "dtr " + Num(dtr) + " " + k.name + ": " + k.expected +
                                (std::string(k.expected) == "no throw" ? "" : thrown) + "\n";
        EXPECT_EQ(run.Run(4), expected) << players << " players";
    }
}

// --- The spawner -------------------------------------------------------------

// Each time it may, it releases one walking enemy, kind 7 when its one-in-
// three draw comes out so, else kind 0, pushed out 2.5 px a step (fading by
// 0.1) in a random direction from within 3 px of it, counts it among the
// level's enemies, splashes three times and plays one of two sounds; the
// next release is 3, 3.5, 4 ... 8 seconds on, times 0.8 to 1.2, and 8 from
// then on.
TEST(StaticEnemySpawner, ReleasesWalkersAtGrowingIntervalsUpToEightSeconds) {
    PopRun run(1);
    auto heard = std::make_shared<Heard>();
    heard->name = [](double s) {
        return s == static_enemy_states::kSpawnerSounds[0] || s == static_enemy_states::kSpawnerSounds[1] ? "release"
                                                                                                          : Num(s);
    };
    heard->Listen(run.harness);
    run.setUp = [&run, heard](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Ready(p, 400, 300);
        // The level's generator stands in the room, as in every level.
        playertest::SpawnAsGenerator generator;
        SetGlobal(var::free_enemies, 1);
        CInstance* e = Pop(c, 4, 200, 120);
        if (!e) return run.harness.Report("no enemy");
        const double x = 200, y = 120, depth = Get(e, var::depth);
        std::string waits;
        for (int32_t release = 0; release < 13; ++release) {
            const double dtr = release % 2 ? 2 : 1;
            SetGlobal(var::enemies_count, 10);
            Set(e, var::can_attack, 1);
            Set(e, var::sprite_index, Get(e, var::idle));
            const double before = Get(e, var::spawn_time);
            const std::vector<int32_t> walkers0 = gameharness::LiveInstances(kEnemy);
            const std::vector<int32_t> splashes0 = gameharness::LiveInstances(kLumpSplash);
            heard->Take();
            Once(e, kIdle, dtr);
            const std::vector<CInstance*> walkers = MadeSince(kEnemy, walkers0);
            const std::vector<CInstance*> splashes = MadeSince(kLumpSplash, splashes0);
            const double factor = Get(e, var::delta_alarm, 0) / (script::QfSpeed() * before);
            waits += Num(before) + (Within(factor, 0.8, 1.2) ? "" : "(factor " + Num(factor) + ")") + " ";
            std::string line = "release " + std::to_string(release) + ": walkers " + std::to_string(walkers.size());
            if (walkers.size() == 1) {
                CInstance* w = walkers[0];
                const double kind = Get(w, var::enemy_type);
                line += " kind " + std::string(kind == 7 || kind == 0 ? "7 or 0" : Num(kind)) + " handed over " +
                        YesNo(script::GetOf(862, var::enemy_type) == kind) + " near " +
                        YesNo(Whole(Get(w, var::x) - x, -3, 3) && Whole(Get(w, var::y) - y, -3, 3)) + " pushed " +
                        YesNo(Whole(Get(w, var::knockoff_dir), 0, 359) && Get(w, var::knockoff) == 2.5 &&
                              Get(w, var::knockoff_fade) == 0.1);
            }
            line += " counted " + Num(script::GetGlobal(var::enemies_count) - 10) + " splashes";
            const double places[3][4] = {{3, 5, -1, -1}, {9, -8, 1, 115}, {-9, -8, 1, 235}};
            for (const auto& at : places) {
                bool found = false;
                for (CInstance* sp : splashes)
                    if (Get(sp, var::x) == x + at[0] && Get(sp, var::y) == y + at[1] &&
                        Get(sp, var::depth) == depth + at[2] && Within(Get(sp, var::delta_image_speed), 0.17, 0.23) &&
                        (at[3] < 0 || Whole(Get(sp, var::image_angle), at[3], at[3] + 10)))
                        found = true;
                line += found ? " yes" : " no";
            }
            line += " of " + std::to_string(splashes.size()) + " animation " +
                    YesNo(Get(e, var::sprite_index) == Get(e, var::attack) && Get(e, var::image_index) == 0 &&
                          Get(e, var::delta_image_speed) == Get(e, var::enemy_img_attack_spd)) +
                    " permit " + Num(Get(e, var::can_attack)) + " sounds" + heard->Take();
            if (release < 2) run.harness.Report(line);
            for (CInstance* w : walkers) script::BuiltinReal(c, c, builtin::instance_destroy, double(w->id));
        }
        run.harness.Report("waits " + waits);
        // Without a permit, or before the release, nothing.
        for (double free : {1.0, 0.0}) {
            SetGlobal(var::free_enemies, free);
            Set(e, var::can_attack, free == 0 ? 1 : 0);
            const std::vector<int32_t> walkers0 = gameharness::LiveInstances(kEnemy);
            Once(e, kIdle, 1);
            run.harness.Report(std::string(free == 0 ? "not let loose" : "no permit") + ": walkers " +
                               std::to_string(MadeSince(kEnemy, walkers0).size()) + " permit " +
                               Num(Get(e, var::can_attack)) + " spawn time " + Num(Get(e, var::spawn_time)));
        }
    };
    const std::string released =
        ": walkers 1 kind 7 or 0 handed over yes near yes pushed yes counted 1 splashes yes yes yes of 3 animation yes "
        "permit 0 sounds new release 13 -1\n";
    EXPECT_EQ(run.Run(4), "release 0" + released + "release 1" + released +
                              "waits 3 3.5 4 4.5 5 5.5 6 6.5 7 7.5 8 8 8 \n"
                              "no permit: walkers 0 permit 0 spawn time 8\n"
                              "not let loose: walkers 0 permit 1 spawn time 8\n");
}

// The kind released is 7 exactly when the spawner's draw of 0 to 2 comes
// out 2.
inline double g_kindDraw = -1;
inline BuiltinRoutine g_irandom = nullptr;
inline void SeenIrandom(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_irandom(result, self, other, argc, args);
    if (self && self->objectIndex == staticenemytest::kEnemyStatic && argc == 1 && ScriptValue_ToReal(args[0]) == 2)
        g_kindDraw = ScriptValue_ToReal(result);
}

TEST(StaticEnemySpawner, ReleasesKindSevenOnlyWhenItsOneInThreeDrawSaysSo) {
    PopRun run(1);
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Ready(p, 400, 300);
        playertest::SpawnAsGenerator generator;
        controllerstep::Replace("irandom", SeenIrandom, &g_irandom);
        SetGlobal(var::free_enemies, 1);
        CInstance* e = Pop(c, 4, 200, 120);
        if (!e) return run.harness.Report("no enemy");
        int32_t sevens = 0, zeros = 0, wrong = 0;
        for (int32_t release = 0; release < 60; ++release) {
            Set(e, var::can_attack, 1);
            g_kindDraw = -1;
            const std::vector<int32_t> walkers0 = gameharness::LiveInstances(kEnemy);
            Once(e, kIdle, 1);
            for (CInstance* w : MadeSince(kEnemy, walkers0)) {
                const double kind = Get(w, var::enemy_type);
                if (kind != (g_kindDraw == 2 ? 7 : 0)) ++wrong;
                (kind == 7 ? sevens : zeros) += 1;
                script::BuiltinReal(c, c, builtin::instance_destroy, double(w->id));
            }
        }
        controllerstep::Replace("irandom", g_irandom);
        run.harness.Report("wrong kinds " + std::to_string(wrong) + ", both kinds seen " +
                           YesNo(sevens > 0 && zeros > 0) + ", releases " + std::to_string(sevens + zeros));
    };
    EXPECT_EQ(run.Run(4), "wrong kinds 0, both kinds seen yes, releases 60\n");
}

// --- No player in the room ------------------------------------------------------

// With no player in the room nobody is found: the burster does not burst,
// the caster keeps its permit, and the spike caster, finding nobody near,
// sinks without laying a line.
TEST(StaticEnemyIdleState, WithNoPlayerInTheRoomNobodyIsFound) {
    PopRun run(1);
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Ready(p, 210, 100);
        FeedRandom();
        SetGlobal(var::free_enemies, 1);
        CInstance* burster = Pop(c, 0, 200, 100);
        CInstance* caster = Pop(c, 2, 200, 150);
        CInstance* spiker = Pop(c, 3, 200, 200);
        if (!burster || !caster || !spiker) return run.harness.Report("no enemies");
        Set(caster, var::can_attack, 1);
        Set(spiker, var::sprite_index, Get(spiker, var::idle));
        Set(spiker, var::attack_wait, 0);
        Instance_Deactivate(p);
        g_fedRandom = 0.999;
        for (CInstance* e : {burster, caster, spiker}) Once(e, kIdle, 1);
        g_fedRandom = -1;
        Instance_Activate(p);
        run.harness.Report("burster state " + std::string(Get(burster, var::state) == kIdle ? "idle" : "?") +
                           ", caster state " + (Get(caster, var::state) == kIdle ? "idle" : "?") + " permit " +
                           Num(Get(caster, var::can_attack)) + ", spike caster state " +
                           (Get(spiker, var::state) == kIdle ? "idle" : "?") + " " + SpikerPose(spiker) + " line " +
                           Num(Get(spiker, var::attack_in_progress)));
    };
    EXPECT_EQ(run.Run(4), "burster state idle, caster state idle permit 1, spike caster state idle sinking line 0\n");
}

// --- Types without an attack ---------------------------------------------------

// The burster and the spawner never attack: put in the attack state, they
// neither burst nor release, whatever their chances and permits say.
TEST(StaticEnemyAttackState, TheBursterAndTheSpawnerDoNothingThere) {
    PopRun run(1);
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        playertest::SpawnAsGenerator generator;
        FeedRandom();
        SetGlobal(var::free_enemies, 1);
        for (double type : {0.0, 4.0}) {
            CInstance* e = Pop(c, type, 200, 100);
            if (!e) return run.harness.Report("no enemy");
            Ready(p, 210, 100);
            Set(e, var::state, kAttack);
            Set(e, var::can_attack, 1);
            const std::vector<int32_t> walkers0 = gameharness::LiveInstances(kEnemy);
            g_fedRandom = 0.999;
            Once(e, kAttack, 1);
            g_fedRandom = -1;
            run.harness.Report("type " + Num(type) + ": state " + (Get(e, var::state) == kAttack ? "attack" : "?") +
                               " lives " + Num(Get(e, var::enemy_lives)) + " walkers " +
                               std::to_string(MadeSince(kEnemy, walkers0).size()) + " permit " +
                               Num(Get(e, var::can_attack)));
            Set(e, var::state, kIdle);
            Set(e, var::can_attack, 0);
            Set(e, var::x, 460);
        }
    };
    EXPECT_EQ(run.Run(4),
              "type 0: state attack lives 1 walkers 0 permit 1\ntype 4: state attack lives 13 walkers 0 permit 1\n");
}

// --- In a level ---------------------------------------------------------------

// In a running level, stepped by their own events and alarms: a burster
// with a player 30 px off bursts within seconds and one with nobody near
// never does; the ground emerger comes up 3 to 6 s after it was made and
// can be hurt from the step in which its rising animation passes frame 1; the
// spawner releases its first walker 3 to 6 s after it was made and the next
// ones 3, 3.5, 4 ... s apart, each times 0.8 to 1.2.
TEST(StaticEnemiesInALevel, ActOnTheirOwnTimers) {
    for (double dtr : {1.0, 2.0}) {
        PopRun run(1);
        *run.dtr = dtr;
        struct Seen {
            double near = -1, far = -1, emerger = -1, spawner = -1;
            int32_t made = -1;
            int32_t burst = -1, farBurst = -1, up = -1, hurtable = -1;
            double frameBefore = -1, frameAtHurt = -1;  // seen before the frame's animation moves on
            std::vector<int32_t> releases;
            std::set<int32_t> known;  // walkers seen so far
        };
        auto seen = std::make_shared<Seen>();
        run.setUp = [&run, seen](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.harness.Report("no player");
            Ready(p, 100, 100, 99);
            playertest::SpawnAsGenerator generator;
            generator.placed = false;  // it stays for the level, as a level's generator does
            SetGlobal(var::free_enemies, 1);
            seen->near = staticenemytest::Make(c, 0, 130, 100);
            seen->far = staticenemytest::Make(c, 0, 420, 280);
            seen->emerger = staticenemytest::Make(c, 1, 100, 220);
            seen->spawner = staticenemytest::Make(c, 4, 300, 40);
            seen->made = frame;
        };
        const int32_t frames = int32_t(24 * 60 / dtr);
        run.beforeStep = [&run, seen](int32_t frame, CInstance*) {
            if (seen->made < 0 || frame == seen->made) return;
            const int32_t step = frame - seen->made;  // steps run since they were made
            if (CInstance* p = run.PlayerIn(0)) Ready(p, 100, 100, 99);
            CInstance* near = staticenemytest::Find(seen->near);
            CInstance* far = staticenemytest::Find(seen->far);
            if (near && seen->burst < 0 && Get(near, var::state) == kDie) seen->burst = step;
            if (far && seen->farBurst < 0 && Get(far, var::state) == kDie) seen->farBurst = step;
            if (CInstance* e = staticenemytest::Find(seen->emerger)) {
                const bool rising = Get(e, var::sprite_index) == Get(e, var::appear);
                if (rising && seen->up < 0) seen->up = step;
                if (rising && seen->hurtable < 0) {
                    if (Get(e, var::invincible) == 0) {
                        seen->hurtable = step;
                        seen->frameAtHurt = Get(e, var::image_index);
                    } else {
                        seen->frameBefore = Get(e, var::image_index);
                    }
                }
            }
            // Only the spawner's walkers count: the near burster's brood hatches too.
            bool released = false;
            for (int32_t id : gameharness::LiveInstances(kEnemy)) {
                if (!seen->known.insert(id).second) continue;
                CInstance* w = InstanceHash::Find(id);
                released = released || (w && std::hypot(Get(w, var::x) - 300, Get(w, var::y) - 40) < 30);
            }
            if (released) seen->releases.push_back(step);
        };
        const int32_t last = frames - 1;
        run.afterStep = [&run, seen, last, dtr](int32_t frame, CInstance*) {
            if (frame != last) return;
            const auto secs = [dtr](int32_t steps) { return steps * dtr / 60; };
            const double step = dtr / 60;  // one step, in seconds
            std::string line = "near burster bursts " + YesNo(seen->burst > 0 && secs(seen->burst) < 20) +
                               ", far one " + YesNo(seen->farBurst >= 0);
            line += ", emerger up after 3-6 s " + YesNo(seen->up > 0 && Within(secs(seen->up), 3, 6 + step)) +
                    ", hurtable in the step its rising passes frame 1 " +
                    YesNo(seen->hurtable > 0 && seen->frameBefore <= 1 && seen->frameAtHurt > 1);
            line += ", spawner first after 3-6 s " +
                    YesNo(!seen->releases.empty() && Within(secs(seen->releases[0]), 3, 6 + step));
            double spawnTime = 3;
            std::string gaps;
            for (size_t n = 1; n < seen->releases.size(); ++n) {
                const double gap = secs(seen->releases[n] - seen->releases[n - 1]);
                gaps += Within(gap, 0.8 * spawnTime - step, 1.2 * spawnTime + step) ? " ok" : " " + Num(gap);
                spawnTime = std::min(8.0, spawnTime + 0.5);
            }
            line += ", then" + gaps;
            run.harness.Report(line);
        };
        const std::string report = run.Run(frames);
        // The first release 3 to 6 s in, then gaps of 3 .. 4.2 s at most: at
        // least three further releases fit in 24 s.
        EXPECT_EQ(report.substr(0, report.find(", then")),
                  "near burster bursts yes, far one no, emerger up after 3-6 s yes, hurtable in the step its rising "
                  "passes frame 1 yes, spawner first after 3-6 s yes")
            << "dtr " << dtr << "\n"
            << report;
        const std::string gaps = report.substr(report.find(", then") + 6);
        EXPECT_GE(gaps.size(), std::string(" ok ok ok\n").size()) << "dtr " << dtr << "\n" << report;
        EXPECT_EQ(gaps.find_first_not_of(" ok\n"), std::string::npos) << "dtr " << dtr << "\n" << report;
    }
}

}  // namespace static_enemies_states

namespace static_enemies_states {

// The pose of a pop-up enemy by the sprite it shows; one that lies in the
// ground shows its rising at rest.
inline std::string Pose(CInstance* e) {
    const double s = Get(e, var::sprite_index);
    if (s == Get(e, var::appear)) return Get(e, var::delta_image_speed) == 0 ? "hidden" : "up";
    if (s == Get(e, var::disappear)) return "down";
    if (s == Get(e, var::attack) && s != Get(e, var::idle)) return "attack";
    if (s == Get(e, var::idle)) return "idle";
    if (s == Get(e, var::hit)) return "hit";
    return Num(s);
}

// How often `word` stands in a line of words.
inline int32_t Count(const std::string& words, const std::string& word) {
    int32_t n = 0;
    for (size_t at = words.find(word); at != std::string::npos; at = words.find(word, at + word.size())) ++n;
    return n;
}

// Left to their own events and alarms beside a player, the ground emerger
// and the spike caster run their whole cycle: the emerger comes up 3 to 6 s
// after it was made, throws one worm at the player, goes down and comes up
// again 1.5 to 4 s after it went down; the spike caster rises while the
// player is within 120 px, lays its lines of spikes, and goes down into
// hiding once the player has gone far, laying no line after.
TEST(StaticEnemiesInALevel, TheEmergerAndTheSpikeCasterRunTheirWholeCycle) {
    for (double dtr : {1.0, 2.0}) {
        PopRun run(1);
        *run.dtr = dtr;
        struct Track {
            double id = -1;
            std::string poses, last;
            std::vector<int32_t> at;  // the step each pose began
            void See(CInstance* e, int32_t step) {
                if (!e) return;
                const std::string p = Pose(e);
                if (p == last) return;
                last = p;
                poses += (poses.empty() ? "" : " ") + p;
                at.push_back(step);
            }
        };
        struct Seen {
            Track emerger, spiker;
            int32_t made = -1, worms = 0, lateSpikes = 0;
            std::set<int32_t> known;
        };
        auto seen = std::make_shared<Seen>();
        run.setUp = [&run, seen](int32_t frame, CInstance* c) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return run.harness.Report("no player");
            Ready(p, 100, 100, 99);
            playertest::SpawnAsGenerator generator;
            generator.placed = false;  // it stays for the level, as a level's generator does
            SetGlobal(var::free_enemies, 1);
            seen->emerger.id = staticenemytest::Make(c, 1, 100, 200);
            seen->spiker.id = staticenemytest::Make(c, 3, 180, 100);
            seen->made = frame;
        };
        const int32_t frames = int32_t(20 * 60 / dtr), away = int32_t(12 * 60 / dtr);
        run.beforeStep = [&run, seen, away](int32_t frame, CInstance*) {
            if (seen->made < 0 || frame == seen->made) return;
            const int32_t step = frame - seen->made;
            // The player can always be hurt, and goes far from the spike
            // caster after 12 s (243 px), still 130 px from the emerger.
            if (CInstance* p = run.PlayerIn(0)) Ready(p, 100, step < away ? 100 : 330, 99);
            seen->emerger.See(staticenemytest::Find(seen->emerger.id), step);
            seen->spiker.See(staticenemytest::Find(seen->spiker.id), step);
            for (int32_t object : {kWormProjectile, kPinSpike})
                for (int32_t id : gameharness::LiveInstances(object)) {
                    if (!seen->known.insert(id).second) continue;
                    if (object == kWormProjectile) ++seen->worms;
                    // Spikes of a line laid once the player had gone (a line
                    // under way may still be laid out in the step after).
                    else if (step > away + 1) ++seen->lateSpikes;
                }
        };
        run.afterStep = [&run, seen, frames, dtr](int32_t frame, CInstance*) {
            if (frame != frames - 1) return;
            const auto secs = [dtr](int32_t steps) { return steps * dtr / 60; };
            const double step = dtr / 60;
            const Track& e = seen->emerger;
            // idle up attack down idle up ...: poses 1 and 5 are the rises,
            // pose 4 the end of the first sinking.
            const bool cycle = e.poses.rfind("idle up attack down idle up", 0) == 0 && e.at.size() > 5;
            run.harness.Report(
                "emerger cycles " + YesNo(cycle) + ", first up after 3-6 s " +
                YesNo(cycle && Within(secs(e.at[1] - 1), 3 - step, 6 + step)) + ", up again 1.5-4 s after down " +
                YesNo(cycle && Within(secs(e.at[5] - e.at[4]), 1.5 - step, 4 + step)) + ", one worm each attack " +
                YesNo(seen->worms == Count(e.poses, "attack")));
            const std::string& k = seen->spiker.poses;
            const size_t lastAttack = k.rfind("attack");
            run.harness.Report("spiker " + YesNo(k.rfind("hidden up idle attack", 0) == 0) + ", ends down in hiding " +
                               YesNo(k.size() > 11 && k.compare(k.size() - 11, 11, "down hidden") == 0) +
                               ", no attack after its sinking " +
                               YesNo(lastAttack != std::string::npos && k.find("down") > lastAttack) +
                               ", no line laid once the player was far " + YesNo(seen->lateSpikes == 0));
        };
        EXPECT_EQ(run.Run(frames),
                  "emerger cycles yes, first up after 3-6 s yes, up again 1.5-4 s after down yes, one worm each "
                  "attack yes\nspiker yes, ends down in hiding yes, no attack after its sinking yes, no line laid "
                  "once the player was far yes\n")
            << "dtr " << dtr;
    }
}

}  // namespace static_enemies_states
