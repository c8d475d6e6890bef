// Static enemies: the idle and attack states of the five pop-up types, on
// enemies made as the room layouts make them in a running level with
// players; each state run once at a chosen frame-time factor, or the
// enemies stepped by their own events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy_kinds/StaticEnemyStates.h"
#include "tests/game/StaticEnemySupport.h"

namespace static_enemies_states {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;
using script::SetGlobal;

constexpr double kIdle = game::row::EnemyStaticIdleState, kAttack = game::row::EnemyStaticAttackState;
constexpr double kHit = game::row::EnemyStaticHitState, kDie = game::row::EnemyStaticDieState;
constexpr int32_t kWall = 5;  // a plain o_LevelObject, 16 by 16 about its centre
constexpr int32_t kWallSprite = 5079;
constexpr int32_t kEnemy = 652, kWormGroundPart = 839, kWormProjectile = 840, kWormProjectilePart = 841;
constexpr int32_t kPinSpike = 694, kLumpSplash = 653;
constexpr double kPlayerMove = game::row::PlayerMoveState, kPlayerAbility = 290;

inline std::string YesNo(bool b) { return b ? "yes" : "no"; }
inline bool Whole(double v, double lo, double hi) { return v == std::floor(v) && v >= lo && v <= hi; }
inline bool Within(double v, double lo, double hi) { return v >= lo - 1e-9 && v <= hi + 1e-9; }

// A pop-up enemy of `type` made as the room layouts make one.
inline CInstance* Pop(CInstance* c, double type, double x, double y) {
    return staticenemytest::Find(staticenemytest::Make(c, type, x, y));
}

// A wall whose top left corner is at (left, top).
inline double Wall(CInstance* c, double left, double top) {
    const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, left + 8, top + 8, 0, kWall);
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
                                   (Get(e, var::state) == kDie ? "die" : Get(e, var::state) == k.state ? "kept" : "?") +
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
            expected += "dtr " + Num(dtr) + " " + k.name + ": state " + (bursts ? "die lives 0" : "kept lives 1") + "\n";
        }
    EXPECT_EQ(run.Run(4), expected);
}

// --- The ground emerger ----------------------------------------------------

// The ground piece's sprite by its role: coming up, going down, or the one
// it rests with.
inline std::string GroundPose(double sprite) { return sprite == static_enemy_states::kGroundEmergingSprite ? "up"
           : sprite == static_enemy_states::kGroundSinkingSprite ? "down"
                                                                 : "resting"; }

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
            heard->name = [](double s) { return s == 688 || s == 690 ? "up" : s == 692 || s == 693 ? "down" : Num(s); };
            const auto ground = int32_t(Get(e, var::addition_ground));
            const std::string at = "dtr " + Num(dtr) + " ";
            std::string line;
            const auto state = [&] {
                return "sprite " + std::string(Get(e, var::sprite_index) == Get(e, var::appear)      ? "up"
                                               : Get(e, var::sprite_index) == Get(e, var::disappear) ? "down"
                                                                                                      : "other") +
                       " frame " + Num(Get(e, var::image_index)) + " speed " +
                       YesNo(Get(e, var::delta_image_speed) ==
                             Get(e, Get(e, var::sprite_index) == Get(e, var::appear) ? var::enemy_img_appear_spd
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
                bitsPlaced = bitsPlaced && Get(b, var::x) == 100 && Get(b, var::y) == y &&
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
                run.harness.Report(at + "going down at " + Num(frame) + ": invincible " +
                                   Num(Get(e, var::invincible)) + " sounds" + heard->Take());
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
        expected += at + "asked up: sprite up frame 0 speed yes ground up invincible 1 sounds new up 14 -1 asked 0 bits yes placed yes\n";
        expected += at + "coming up at 1: invincible 1\n" + at + "coming up at 1.01: invincible 0\n" + at +
                    "coming up at 2: invincible 0\n";
        expected += at + "asked down: sprite down frame 0 speed yes ground down invincible 0 sounds none asked 0 attack 00\n";
        expected += at + "going down at 2: invincible 0 sounds none\n" + at +
                    "going down at 2.01: invincible 1 sounds new down 14 -1\n" + at +
                    "going down at 3: invincible 1 sounds none\n";
        expected += at + "both asked: sprite down frame 0 speed yes ground down invincible 1 sounds new up 14 -1 bits yes\n";
    }
    EXPECT_EQ(run.Run(4), expected);
}

}  // namespace static_enemies_states
