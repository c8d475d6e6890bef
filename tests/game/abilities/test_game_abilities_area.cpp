// The propeller's gust, the icicle's freeze and the costly nails, through the
// move state's ability key in a running level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/abilities/AbilitySupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace abilities_area {

using abilitytest::F;
using abilitytest::Make;
using abilitytest::LineOf;

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kPropeller = game::object::o_propeller;
constexpr int32_t kIcicleMark = game::object::o_icicle_mark;
constexpr int32_t kNails = game::object::o_ability_nails;
constexpr int32_t kNailsShadow = game::object::o_ability_nails_shadow;
constexpr double kMove = game::row::PlayerMoveState;
constexpr double kPropellerAbility = 2, kIcicleAbility = 3, kNailsAbility = 5;
constexpr double kX = 200, kY = 120;  // where the player stands
constexpr int32_t kEnter = 3;         // the frame the level is entered in

inline void DestroyAll(CInstance* by, int32_t object) {
    script::Value r;
    script::Builtin(by, by, r, builtin::instance_destroy, object);
}
inline void ClearScene(CInstance* by) {
    for (int32_t o : {kEnemy, kEnemyStatic, kBoss, kPropeller, kIcicleMark, kNails, kNailsShadow}) DestroyAll(by, o);
}

// A player at (kX, kY) in the move state, standing, fire let go, the ability
// key down and `ability` ready (cooldown 10 s, every factor 1), three lives,
// outside any tournament.
inline void Ready(CInstance* p, double ability) {
    Set(p, var::x, kX);
    Set(p, var::y, kY);
    Set(p, var::xprevious, kX);
    Set(p, var::yprevious, kY);
    Set(p, var::state, kMove);
    for (const VariableRefEntry* v : {&var::player_freeze, &var::jump_in_door, &var::player_speed_x,
                                      &var::player_speed_y, &var::key_fire, &var::fire_xaxis, &var::fire_yaxis,
                                      &var::holding_trigger, &var::knockoff, &var::knockoff_dir, &var::knockoff_fade,
                                      &var::xaxis, &var::yaxis, &var::invincible})
        Set(p, *v, 0);
    Set(p, var::player_ready_to_fight, 1);
    Set(p, var::player_coop, -1);
    abilitytest::ReadyAbility(p, ability, 10);
    Set(p, var::player_lives, 3);
    Set(p, var::player_lives_max, 3);
    SetGlobal(var::tournament, 0);
}

using abilitytest::MoveStateOnce;

// A walking enemy held where it is made, 10 lives, hittable, with nothing
// running on it.
inline CInstance* Enemy(CInstance* c, double x, double y) {
    CInstance* e = enemytest::Find(enemytest::Make(c, 0, x, y));
    if (!e) return nullptr;
    enemytest::HoldStill(e);
    Set(e, var::enemy_lives, 10);
    Set(e, var::invincible, 0);
    Set(e, var::can_take_damage, 1);
    Set(e, var::hit_on_attack, 0);
    Set(e, var::kickoff_factor, 1);
    for (const VariableRefEntry* v : {&var::knockoff, &var::knockoff_fade, &var::knockoff_dir, &var::freeze_time})
        Set(e, *v, 0);
    return e;
}
inline CInstance* StaticEnemy(CInstance* c, double x, double y) {
    CInstance* e = enemytest::Find(staticenemytest::Make(c, 0, x, y));
    if (!e) return nullptr;
    Set(e, var::enemy_lives, 10);
    Set(e, var::invincible, 0);
    Set(e, var::can_take_damage, 1);
    for (const VariableRefEntry* v : {&var::knockoff_dir, &var::freeze_time}) Set(e, *v, 0);
    return e;
}
inline CInstance* Boss(CInstance* c, double x, double y) {
    CInstance* b = enemytest::Find(Make(c, kBoss, x, y));
    if (!b) return nullptr;
    Set(b, var::boss_lives, 20);
    Set(b, var::hit_on_attack, 0);
    Set(b, var::can_take_damage, 1);
    return b;
}

// A running level with one real player whose step runs at the test's frame
// time. The damage calls and every PlayNewSound call are kept as lines,
// with the move state's line when it made them and the instances the test
// named by their names.
struct AreaRun : runstatetest::LevelRun {
    std::vector<std::string> calls;
    std::map<int32_t, std::string> names;
    std::function<void(CInstance* controller, CInstance* p)> scene;

    explicit AreaRun(double stepDtr = 1) {
        *dtr = stepDtr;
        struct Row {
            int32_t row;
            const char* label;
            std::vector<const char*> args;
        };
        const auto listed = [](const auto& list) { return std::vector<const char*>(std::begin(list), std::end(list)); };
        const Row rows[] = {{game::row::HitEnemy, "HitEnemy", listed(gametest::kHitEnemyArgs)},
                            {game::row::HitStaticEnemy, "HitStaticEnemy", listed(gametest::kHitStaticEnemyArgs)},
                            {game::row::HitBoss, "HitBoss", listed(gametest::kHitBossArgs)},
                            {game::row::HitPlayer, "HitPlayer", listed(gametest::kHitPlayerArgs)},
                            {game::row::PlayNewSound, "PlayNewSound", listed(gametest::kPlayNewSoundArgs)}};
        for (const Row& r : rows) {
            const std::string what = r.label;
            harness.WatchScript(r.row, [this, what, args = r.args](CInstance*, CInstance*, int argc, ScriptValue** a) {
                std::string fields;
                for (int i = 0; i < argc; ++i)
                    gametest::AddField(fields, size_t(i) < args.size() ? args[size_t(i)] : "extra",
                                       Name(a[i] ? ScriptValue_ToReal(*a[i]) : -999));
                std::string call = fields.empty() ? what : what + " " + fields;
                if (const int32_t line = LineOf("tsl_Script_PlayerMoveState"); line >= 0)
                    call += " @" + std::to_string(line);
                calls.push_back(call);
            });
        }
        // The controller's Step takes its own frame time: the player and the
        // enemies step at the test's.
        for (int32_t row : {game::event::o_Player_Step_0, game::event::o_Enemy_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        setUp = [this](int32_t, CInstance* c) {
            CInstance* p = PlayerIn(0);
            if (!p) {
                harness.Report("no player");
                return;
            }
            names[p->id] = "player";
            SetGlobal(var::dtr, *dtr);
            if (scene) scene(c, p);
        };
    }
    std::string Name(double v) const {
        auto it = names.find(int32_t(v));
        return it != names.end() ? it->second : F(v);
    }
    void Line(const std::string& text) { harness.Report(text); }
    // The calls made since the last take, one a line.
    std::string TakeCalls() {
        std::string all;
        for (const std::string& s : calls) all += s + "\n";
        calls.clear();
        return all;
    }
};

// The live instances of an object as "x y depth" each.
inline std::string Made(int32_t object) {
    std::string text;
    for (int32_t id : gameharness::LiveInstances(object)) {
        CInstance* i = InstanceHash::Find(id);
        text += (text.empty() ? "" : ", ") + F(Get(i, var::x)) + " " + F(Get(i, var::y)) + " " + F(Get(i, var::depth));
    }
    return text.empty() ? "none" : text;
}

// What the key left on the player: spent, the cooldown, the state, lives.
inline std::string Spent(CInstance* p) {
    return "available " + F(Get(p, var::ability_available)) + " cooldown " + F(Get(p, var::delta_alarm, 2)) +
           " state " + F(Get(p, var::state)) + " lives " + F(Get(p, var::player_lives));
}

// A target's state as the reports name it.
inline std::string State(double s) {
    if (script::Eq(s, game::row::EnemyStaticIdleState)) return "idle";
    if (script::Eq(s, game::row::EnemyStaticHitState)) return "pop-up hit";
    if (script::Eq(s, game::row::EnemyStaticDieState)) return "pop-up die";
    return enemytest::StateName(s);
}

// What a target holds after the ability.
inline std::string Fields(CInstance* t, int32_t kind) {
    if (kind == 2)
        return "lives " + F(Get(t, var::boss_lives)) + " hit_on_attack " + F(Get(t, var::hit_on_attack)) +
               " freeze " + F(Get(t, var::freeze_time)) + " knockoff " + F(Get(t, var::knockoff));
    return "knockoff " + F(Get(t, var::knockoff)) + " " + F(Get(t, var::knockoff_fade)) + " " +
           F(Get(t, var::knockoff_dir)) + " freeze " + F(Get(t, var::freeze_time)) + " lives " +
           F(Get(t, var::enemy_lives)) + " state " + State(Get(t, var::state));
}

// One target of a table: a walking enemy (0), a pop-up enemy (1) or a boss
// (2) at (x, y), changed by `set` before the ability.
struct Target {
    const char* name;
    int32_t kind;
    double x, y;
    std::function<void(CInstance*)> set;
};

// Makes the targets, uses `ability` once through the move state (`justBefore`
// runs right before it) and reports the calls, what was made, the player and
// each target; the targets made.
inline std::vector<CInstance*> UseOn(AreaRun& run, CInstance* c, CInstance* p, double ability,
                                     const std::vector<Target>& targets, const std::function<void()>& justBefore = {}) {
    ClearScene(c);
    Ready(p, ability);
    std::vector<CInstance*> made;
    for (size_t k = 0; k < targets.size(); ++k) {
        const Target& t = targets[k];
        CInstance* i = t.kind == 0 ? Enemy(c, t.x, t.y) : t.kind == 1 ? StaticEnemy(c, t.x, t.y) : Boss(c, t.x, t.y);
        if (!i) {
            run.Line(std::string("no ") + t.name);
            return {};
        }
        run.names[i->id] = "t" + std::to_string(k);
        if (t.set) t.set(i);
        made.push_back(i);
    }
    run.calls.clear();
    if (justBefore) justBefore();
    MoveStateOnce(p);
    run.Line(run.TakeCalls() + "gust " + Made(kPropeller) + "; mark " + Made(kIcicleMark) + "; nails " +
             Made(kNails) + "; " + Spent(p));
    for (size_t k = 0; k < made.size(); ++k)
        run.Line("t" + std::to_string(k) + " " + targets[k].name + ": " + Fields(made[k], targets[k].kind));
    return made;
}

using P = CInstance*;
inline void Knocked(P e, double k, double fade, double dir) {
    Set(e, var::knockoff, k);
    Set(e, var::knockoff_fade, fade);
    Set(e, var::knockoff_dir, dir);
}

// Two decimals: positions are kept in single precision.
inline std::string F2(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.2f", d);
    return text;
}

// ---------------------------------------------------------------------------
// Through the real start-up

// The key held in the move state of a player entered through the real
// start-up: the player's own step spends the ability (cooldown 10 s, counted
// down by every End Step at the frame time) and runs its case; the enemy 30
// to the right of the player (of the nails' centre), stepping after it, carries it on at the frame time.
// The gust drives it away at 4.5 fading by 0.1 a step, the freeze holds it
// for 180 counted down by the frame time, the nails take 5 of its lives and
// knock it away at 3, and their user 1.
TEST(AreaAbilities, ThroughTheRealStartUpThePlayersStepUsesTheAbilityAndTheEnemyCarriesItOn) {
    constexpr int32_t kFrames = 4;
    for (const double ability : {kPropellerAbility, kIcicleAbility, kNailsAbility}) {
        for (const double dtr : {1.0, 2.0}) {
            AreaRun run(dtr);
            CInstance* enemy = nullptr;
            run.scene = [&](CInstance* c, CInstance* p) {
                ClearScene(c);
                Ready(p, ability);
                // Level with the nails' centre, 4 below the player, for the nails.
                enemy = Enemy(c, kX + 30, ability == kNailsAbility ? kY + 4 : kY);
                if (!enemy) return run.Line("no enemy");
                run.names[enemy->id] = "enemy";
                run.calls.clear();
            };
            run.beforeStep = [&](int32_t frame, CInstance*) {
                CInstance* p = run.PlayerIn(0);
                if (!p || !enemy || frame <= kEnter) return;
                Set(p, var::key_ability, 0);
                const int32_t n = frame - kEnter;
                if (n > kFrames) return;
                std::string calls = run.TakeCalls();
                for (char& ch : calls)
                    if (ch == '\n') ch = ';';
                run.Line(std::to_string(n) + ": " + calls + " enemy x " + F2(Get(enemy, var::x)) + " knockoff " +
                         F2(Get(enemy, var::knockoff)) + " freeze " + F2(Get(enemy, var::freeze_time)) + " lives " +
                         F2(Get(enemy, var::enemy_lives)) + "; user lives " + F2(Get(p, var::player_lives)) +
                         " cooldown " + F2(Get(p, var::delta_alarm, 2)) + " available " +
                         F2(Get(p, var::ability_available)));
            };
            const double knock = ability == kPropellerAbility ? 4.5 : ability == kNailsAbility ? 3 : 0;
            std::string expected;
            double x = kX + 30, k = knock;
            for (int32_t n = 1; n <= kFrames; ++n) {
                // The enemy's step: moved by knockoff x dtr, then the fade.
                if (k > 0) {
                    x += k * dtr;
                    k = std::max(0.0, k - 0.1 * dtr);
                }
                std::string calls;
                if (n == 1) {
                    if (ability == kPropellerAbility) calls = "PlayNewSound sound=156.0000 priority=-14.0000"
                                                              " pitch=-1.0000 @478;";
                    if (ability == kIcicleAbility)
                        calls = "HitEnemy target=enemy damage=0.0000 knockoff=0.0000 fade=0.1000 dir=180.0000"
                                " alarm=0.0000 by=-1.0000 @485;"
                                "PlayNewSound sound=155.0000 priority=-14.0000 pitch=-1.0000 @499;";
                    if (ability == kNailsAbility)
                        calls = "HitPlayer target=player *;HitEnemy target=enemy damage=5.0000 knockoff=3.0000"
                                " fade=0.1000 dir=180.0000 alarm=0.0000 by=player "
                                "@528;PlayNewSound sound=162.0000 priority=-14.0000 pitch=-1.0000 @549;";
                }
                expected += std::to_string(n) + ": " + calls + " enemy x " + F2(x) + " knockoff " + F2(k) +
                            " freeze " + F2(ability == kIcicleAbility ? 180 - dtr * n : 0) + " lives " +
                            F2(ability == kNailsAbility ? 5 : 10) + "; user lives " +
                            F2(ability == kNailsAbility ? 2 : 3) + " cooldown " + F2(600 - dtr * n) +
                            " available 0.00\n";
            }
            std::string report = run.Run(kEnter + kFrames + 1);
            // The user's knock-back direction is a draw of its own.
            const std::string user = "HitPlayer target=player ";
            const size_t at = report.find(user);
            if (at != std::string::npos) {
                const size_t end = report.find(';', at);
                report.replace(at + user.size(), end - at - user.size(), "*");
            }
            EXPECT_EQ(report, expected) << "ability " << ability << " dtr " << dtr;
        }
    }
}

// ---------------------------------------------------------------------------
// The propeller

// Every walking enemy nearer than 60 to the player's origin, whatever its
// lives, invincibility or state, gets knockoff 4.5, fade 0.1 and the
// direction towards the player (a running knock-back replaced); at 60, or
// within the epsilon of it, nothing. Pop-up enemies and bosses are never
// touched, nothing is hit; the gust is made under the player's feet at depth
// 0 and sound 156 plays once. The same at dtr 1 and 2.
TEST(PropellerAbility, TheGustPushesEveryWalkingEnemyNearerThan60AwayFromThePlayer) {
    const std::vector<Target> targets = {
        {"59.9 right", 0, kX + 59.9, kY, {}},
        {"60 right", 0, kX + 60, kY, [](P e) { Set(e, var::knockoff_dir, 45); }},
        {"60 less 0.000005 above", 0, kX, kY - 60 + 0.000005, {}},
        {"50 up-left", 0, kX - 30, kY - 40, {}},
        {"58 below", 0, kX, kY + 58, {}},
        {"on the player", 0, kX, kY, [](P e) { Set(e, var::knockoff_dir, 45); }},
        {"no lives left", 0, kX + 20, kY, [](P e) { Set(e, var::enemy_lives, 0); }},
        {"invincible", 0, kX, kY + 20, [](P e) { Set(e, var::invincible, 1); }},
        {"dying, can take no damage", 0, kX - 20, kY,
         [](P e) {
             Set(e, var::state, game::row::EnemyDieState);
             Set(e, var::can_take_damage, 0);
         }},
        {"knocked already", 0, kX, kY - 20, [](P e) { Knocked(e, 2, 0.5, 10); }},
        {"a 3-4-5 at 60", 0, kX + 36, kY + 48, [](P e) { Knocked(e, 1, 0.2, 30); }},
        {"pop-up beside", 1, kX + 10, kY, [](P e) { Set(e, var::knockoff_dir, 45); }},
        {"boss beside", 2, kX - 10, kY, {}},
    };
    const char* const after[] = {
        "knockoff 4.5000 0.1000 180.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 0.0000 0.0000 45.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 4.5000 0.1000 306.8699 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 4.5000 0.1000 90.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 4.5000 0.1000 0.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 4.5000 0.1000 180.0000 freeze 0.0000 lives 0.0000 state roam",
        "knockoff 4.5000 0.1000 90.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 4.5000 0.1000 0.0000 freeze 0.0000 lives 10.0000 state die",
        "knockoff 4.5000 0.1000 270.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 1.0000 0.2000 30.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 0.0000 0.0000 45.0000 freeze 0.0000 lives 10.0000 state idle",
        "lives 20.0000 hit_on_attack 0.0000 freeze 0.0000 knockoff 0.0000",
    };
    for (const double dtr : {1.0, 2.0}) {
        AreaRun run(dtr);
        run.scene = [&](CInstance* c, CInstance* p) { UseOn(run, c, p, kPropellerAbility, targets); };
        std::string expected = "PlayNewSound sound=156.0000 priority=-14.0000 pitch=-1.0000 @478\n"
                               "gust 200.0000 123.0000 0.0000; mark none; "
                               "nails none; available 0.0000 cooldown 600.0000 state 289.0000 lives 3.0000\n";
        for (size_t k = 0; k < targets.size(); ++k)
            expected += "t" + std::to_string(k) + " " + targets[k].name + ": " + after[k] + "\n";
        EXPECT_EQ(run.Run(kEnter + 1), expected) << "dtr " << dtr;
    }
}

// ---------------------------------------------------------------------------
// The icicle

// The whole room, at any distance: a live, not invincible walking enemy
// freezes for 3 s (180 steps, not added to a freeze running) when it can
// take damage, and is hit for nothing either way, without attacker, the
// direction towards the player; the hit's knock-back of 0 stops a running
// one where the hit may set it. Pop-up enemies freeze without the damage
// test and are hit with their splat. The dead and the invincible, and
// bosses, are left alone. The mark lies under the player's feet at depth 1,
// sound 155 plays once. The same at dtr 1 and 2.
TEST(IcicleAbility, TheFreezeReachesEveryLiveHittableEnemyOfTheRoomAndHitsItForNothing) {
    const std::vector<Target> targets = {
        {"near", 0, kX + 20, kY, {}},
        {"across the room", 0, kX + 320, kY + 240, {}},
        {"can take no damage", 0, kX, kY - 30, [](P e) {
             Set(e, var::can_take_damage, 0);
             Set(e, var::freeze_time, 7);
         }},
        {"no lives left", 0, kX - 20, kY, [](P e) { Set(e, var::enemy_lives, 0); }},
        {"lives within the epsilon of 0", 0, kX - 20, kY + 10, [](P e) { Set(e, var::enemy_lives, 0.000005); }},
        {"invincible", 0, kX, kY + 20, [](P e) { Set(e, var::invincible, 1); }},
        {"frozen for longer", 0, kX + 40, kY, [](P e) { Set(e, var::freeze_time, 500); }},
        {"knocked", 0, kX, kY + 40, [](P e) { Knocked(e, 4, 0.2, 10); }},
        {"knocked, hit on its attack", 0, kX - 40, kY, [](P e) {
             Knocked(e, 4, 0.2, 10);
             Set(e, var::hit_on_attack, 1);
         }},
        {"pop-up", 1, kX, kY + 30, {}},
        {"pop-up that can take no damage", 1, kX + 100, kY, [](P e) { Set(e, var::can_take_damage, 0); }},
        {"pop-up with no lives left", 1, kX - 100, kY, [](P e) { Set(e, var::enemy_lives, 0); }},
        {"pop-up invincible", 1, kX, kY - 100, [](P e) { Set(e, var::invincible, 1); }},
        {"boss beside", 2, kX + 10, kY, {}},
    };
    const char* const after[] = {
        "knockoff 0.0000 0.1000 180.0000 freeze 180.0000 lives 10.0000 state hit",
        "knockoff 0.0000 0.1000 143.1301 freeze 180.0000 lives 10.0000 state hit",
        "knockoff 0.0000 0.1000 270.0000 freeze 7.0000 lives 10.0000 state roam",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 0.0000 state roam",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 0.0000 state roam",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 0.0000 0.1000 180.0000 freeze 180.0000 lives 10.0000 state hit",
        "knockoff 0.0000 0.1000 90.0000 freeze 180.0000 lives 10.0000 state hit",
        "knockoff 4.0000 0.2000 0.0000 freeze 180.0000 lives 10.0000 state hit",
        "knockoff 0.0000 0.0000 90.0000 freeze 180.0000 lives 10.0000 state pop-up hit",
        "knockoff 0.0000 0.0000 180.0000 freeze 180.0000 lives 10.0000 state pop-up hit",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 0.0000 state idle",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state idle",
        "lives 20.0000 hit_on_attack 0.0000 freeze 0.0000 knockoff 0.0000",
    };
    for (const double dtr : {1.0, 2.0}) {
        AreaRun run(dtr);
        run.scene = [&](CInstance* c, CInstance* p) { UseOn(run, c, p, kIcicleAbility, targets); };
        // The walking enemies first, then the pop-ups, each loop in the
        // order `with` visits them (the newest first).
        std::string expected =
            "HitEnemy target=t8 damage=0.0000 knockoff=0.0000 fade=0.1000 dir=0.0000 alarm=0.0000 by=-1.0000 @485\n"
            "HitEnemy target=t7 damage=0.0000 knockoff=0.0000 fade=0.1000 dir=90.0000 alarm=0.0000 by=-1.0000 @485\n"
            "HitEnemy target=t6 damage=0.0000 knockoff=0.0000 fade=0.1000 dir=180.0000 alarm=0.0000 by=-1.0000 @485\n"
            "HitEnemy target=t2 damage=0.0000 knockoff=0.0000 fade=0.1000 dir=270.0000 alarm=0.0000 by=-1.0000 @485\n"
            "HitEnemy target=t1 damage=0.0000 knockoff=0.0000 fade=0.1000 dir=143.1301 alarm=0.0000 by=-1.0000 @485\n"
            "HitEnemy target=t0 damage=0.0000 knockoff=0.0000 fade=0.1000 dir=180.0000 alarm=0.0000 by=-1.0000 @485\n"
            "HitStaticEnemy target=t10 damage=0.0000 splat=1.0000 dir=180.0000 alarm=0.0000 by=-1.0000 @492\n"
            "HitStaticEnemy target=t9 damage=0.0000 splat=1.0000 dir=90.0000 alarm=0.0000 by=-1.0000 @492\n"
            "PlayNewSound sound=155.0000 priority=-14.0000 pitch=-1.0000 @499\n"
            "gust none; mark 200.0000 123.0000 1.0000; nails none; available 0.0000 cooldown 600.0000 state "
            "289.0000 lives 3.0000\n";
        for (size_t k = 0; k < targets.size(); ++k)
            expected += "t" + std::to_string(k) + " " + targets[k].name + ": " + after[k] + "\n";
        EXPECT_EQ(run.Run(kEnter + 1), expected) << "dtr " << dtr;
    }
}

// ---------------------------------------------------------------------------
// The nails

// The draw the nails take for their user's knock-back direction after the
// engine's generator was seeded with `seed`; the generator is seeded again,
// so the nails take the same draw.
inline double SeededDraw(CInstance* c, double seed) {
    script::Value r;
    script::Builtin(c, c, r, builtin::random_set_seed, seed);
    const double draw = script::BuiltinReal(c, c, builtin::irandom, 359);
    script::Builtin(c, c, r, builtin::random_set_seed, seed);
    return draw;
}

// The user takes 1 first (no knock-back, a random whole direction, itself as
// the source); then every live, not invincible walking enemy and pop-up
// nearer than 60 to the nails' centre, 4 below the player, takes 5 with the
// direction towards that centre, credited to the user (the nails may kill),
// and every boss nearer than 70 with lives, not hit on its attack and able
// to take damage takes 5. The nails stand on the centre at depth -1 with
// their shadow, sound 162 plays once. The same at dtr 1 and 2.
TEST(NailsAbility, TheUserPaysAPointAndEveryHittableTargetNearTheNailsCentreTakes5) {
    const double cy = kY + 4;  // the nails' centre
    const std::vector<Target> targets = {
        {"59.9 right of the centre", 0, kX + 59.9, cy, {}},
        {"60 right of the centre", 0, kX + 60, cy, {}},
        {"58 above the player, 62 from the centre", 0, kX, kY - 58, {}},
        {"58 below the player, 54 from the centre", 0, kX, kY + 58, {}},
        {"65 from the centre", 0, kX - 65, cy, {}},
        {"no lives left", 0, kX + 10, cy, [](P e) { Set(e, var::enemy_lives, 0); }},
        {"invincible", 0, kX - 10, cy, [](P e) { Set(e, var::invincible, 1); }},
        {"5 lives left", 0, kX + 30, cy - 40, [](P e) { Set(e, var::enemy_lives, 5); }},
        {"can take no damage", 0, kX, cy + 20, [](P e) { Set(e, var::can_take_damage, 0); }},
        {"pop-up 59.9 above the centre", 1, kX, cy - 59.9, {}},
        {"pop-up 65 from the centre", 1, kX + 65, cy, {}},
        {"pop-up with no lives left", 1, kX + 20, cy, [](P e) { Set(e, var::enemy_lives, 0); }},
        {"pop-up invincible", 1, kX - 20, cy, [](P e) { Set(e, var::invincible, 1); }},
        {"boss 65 from the centre", 2, kX - 65, cy, {}},
        {"boss 70 from the centre", 2, kX, cy + 70, {}},
        {"boss 69.9 from the centre", 2, kX + 69.9, cy, {}},
        {"boss hit on its attack", 2, kX + 10, cy, [](P b) { Set(b, var::hit_on_attack, 1); }},
        {"boss that can take no damage", 2, kX - 10, cy, [](P b) { Set(b, var::can_take_damage, 0); }},
        {"boss with no lives left", 2, kX, cy - 10, [](P b) { Set(b, var::boss_lives, 0); }},
    };
    const char* const after[] = {
        "knockoff 3.0000 0.1000 180.0000 freeze 0.0000 lives 5.0000 state hit",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 3.0000 0.1000 90.0000 freeze 0.0000 lives 5.0000 state hit",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 0.0000 state roam",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 3.0000 0.1000 233.1301 freeze 0.0000 lives 0.0000 state die",
        "knockoff 3.0000 0.1000 90.0000 freeze 0.0000 lives 10.0000 state roam",
        "knockoff 0.0000 0.0000 270.0000 freeze 0.0000 lives 5.0000 state pop-up hit",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state idle",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 0.0000 state idle",
        "knockoff 0.0000 0.0000 0.0000 freeze 0.0000 lives 10.0000 state idle",
        "lives 15.0000 hit_on_attack 1.0000 freeze 0.0000 knockoff 0.0000",
        "lives 20.0000 hit_on_attack 0.0000 freeze 0.0000 knockoff 0.0000",
        "lives 15.0000 hit_on_attack 1.0000 freeze 0.0000 knockoff 0.0000",
        "lives 20.0000 hit_on_attack 1.0000 freeze 0.0000 knockoff 0.0000",
        "lives 20.0000 hit_on_attack 0.0000 freeze 0.0000 knockoff 0.0000",
        "lives 0.0000 hit_on_attack 0.0000 freeze 0.0000 knockoff 0.0000",
    };
    for (const double dtr : {1.0, 2.0}) {
        AreaRun run(dtr);
        run.scene = [&](CInstance* c, CInstance* p) {
            const auto made = UseOn(run, c, p, kNailsAbility, targets,
                                    [&] { run.Line("draw " + F(SeededDraw(c, 88))); });
            if (made.size() != targets.size()) return;
            run.Line("killed by " + run.Name(Get(made[7], var::killed_by)) + "; shadow " + Made(kNailsShadow) +
                     "; user knocked " + F(Get(p, var::knockoff)) + " towards " + F(Get(p, var::knockoff_dir)));
        };
        const std::string report = run.Run(kEnter + 1);
        const size_t end = report.find('\n');
        ASSERT_NE(end, std::string::npos) << report;
        const std::string draw = report.substr(5, end - 5);
        // Each loop in the order `with` visits them (the newest first).
        std::string expected =
            "draw " + draw + "\n" + "HitPlayer target=player damage=1.0000 knockoff=0.0000 fade=0.1000 dir=" + draw +
            " by=player name=-1.0000 sprite=-1.0000 enemy=-1.0000 @522\n"
            "HitEnemy target=t8 damage=5.0000 knockoff=3.0000 fade=0.1000 dir=90.0000 alarm=0.0000 by=player @528\n"
            "HitEnemy target=t7 damage=5.0000 knockoff=3.0000 fade=0.1000 dir=233.1301 alarm=0.0000 by=player @528\n"
            "HitEnemy target=t3 damage=5.0000 knockoff=3.0000 fade=0.1000 dir=90.0000 alarm=0.0000 by=player @528\n"
            "HitEnemy target=t0 damage=5.0000 knockoff=3.0000 fade=0.1000 dir=180.0000 alarm=0.0000 by=player @528\n"
            "HitStaticEnemy target=t9 damage=5.0000 splat=1.0000 dir=270.0000 alarm=0.0000 by=player @535\n"
            "HitBoss target=t15 damage=5.0000 by=player @543\n"
            "HitBoss target=t13 damage=5.0000 by=player @543\n"
            "PlayNewSound sound=162.0000 priority=-14.0000 pitch=-1.0000 @549\n"
            "gust none; mark none; nails 200.0000 124.0000 -1.0000; available 0.0000 cooldown 600.0000 state "
            "291.0000 lives 2.0000\n";
        for (size_t k = 0; k < targets.size(); ++k)
            expected += "t" + std::to_string(k) + " " + targets[k].name + ": " + after[k] + "\n";
        expected += "killed by player; shadow 200.0000 124.0000 0.0000; user knocked 0.0000 towards " + draw + "\n";
        EXPECT_EQ(report, expected) << "dtr " << dtr;
    }
}

// The user's knock-back direction is the engine generator's next whole draw
// from 0 to 359: seeded alike, the nails take it; the seeds give different
// ones. On its last life the user is brought to 0 (no hit state), on its
// second it is hurt; either way the strike follows (the cost, the strike
// and the sound: three calls).
TEST(NailsAbility, TheUsersDirectionIsTheSeededDrawAndTheStrikeFollowsWhateverTheCostDid) {
    struct UserCase {
        double seed, lives;
        const char* after;  // state and lives
    };
    const std::vector<UserCase> cases = {
        {1, 3, "state 291.0000 lives 2.0000"},     {2, 2, "state 291.0000 lives 1.0000"},
        {12345, 1, "state 289.0000 lives 0.0000"}, {99, 1, "state 289.0000 lives 0.0000"},
        {7, 3, "state 291.0000 lives 2.0000"},
    };
    for (const double dtr : {1.0, 2.0}) {
        AreaRun run(dtr);
        std::vector<double> draws;
        run.scene = [&](CInstance* c, CInstance* p) {
            for (const UserCase& u : cases) {
                ClearScene(c);
                Ready(p, kNailsAbility);
                Set(p, var::player_lives, u.lives);
                CInstance* e = Enemy(c, kX, kY - 20);
                if (!e) return run.Line("no enemy");
                const double draw = SeededDraw(c, u.seed);
                draws.push_back(draw);
                run.calls.clear();
                MoveStateOnce(p);
                const double dir = Get(p, var::knockoff_dir);
                run.Line("seed " + F(u.seed) + ": " + (dir == draw ? "the draw" : "not the draw " + F(dir)) +
                         (dir == std::floor(dir) && dir >= 0 && dir <= 359 ? ", whole" : ", " + F(dir)) + ", state " +
                         F(Get(p, var::state)) + " lives " + F(Get(p, var::player_lives)) + ", enemy lives " +
                         F(Get(e, var::enemy_lives)) + ", " + std::to_string(run.calls.size()) + " calls");
            }
            bool differ = false;
            for (const double d : draws) differ = differ || d != draws[0];
            run.Line(differ ? "the seeds differ" : "every seed drew alike");
        };
        std::string expected;
        for (const UserCase& u : cases)
            expected += "seed " + F(u.seed) + ": the draw, whole, " + u.after + ", enemy lives 5.0000, 3 calls\n";
        expected += "the seeds differ\n";
        EXPECT_EQ(run.Run(kEnter + 1), expected) << "dtr " << dtr;
    }
}

}  // namespace abilities_area
