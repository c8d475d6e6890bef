// Enemy attacks: the attack state, the armoured charge and the bullet fan.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_charge {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kLevelObject = 403;  // o_LevelObject, every wall and block
constexpr int32_t kEnemyStatic = 656;  // o_EnemyStatic
constexpr int32_t kWall = 211;         // o_dungeon_wall_00, 16 x 16 about its centre
constexpr int32_t kWood = 209;         // o_dungeon_wood, a breakable
constexpr int32_t kSmoke = 830;        // o_smoke
constexpr int32_t kSmokeSmall = 831;   // o_smoke_small
constexpr int32_t kHitSplat = 594;     // o_enemies_hit_splat
constexpr int32_t kSnailBullet = 498;  // o_crystal_snail_bullet
constexpr int32_t kScarletBullet = 759;

inline double Make(CInstance* c, int32_t object, double x, double y) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, 0, object);
}
inline void Destroy(CInstance* c, double selector) {
    script::Value r;
    script::Builtin(c, c, r, builtin::instance_destroy, selector);
}
// An empty floor: the level's walls and enemies out of the way.
inline void ClearLevel(CInstance* c) {
    for (int32_t o : {kLevelObject, enemytest::kEnemy, kEnemyStatic}) Destroy(c, o);
}
// An enemy of `kind` sent into its attack as a movement state sends it.
inline CInstance* Attacker(CInstance* c, double kind, double x, double y, double target) {
    CInstance* e = enemytest::Find(enemytest::Make(c, kind, x, y));
    enemytest::HoldStill(e);
    if (!e) return nullptr;
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::enemy_dest, target);
    Set(e, var::attack_wait, 1);
    // Its walk starts from the first frame, so no animation end comes before
    // the attack's first step.
    Set(e, var::image_index, 0);
    return e;
}
inline CInstance* PutPlayer(CInstance* p, double x, double y) {
    if (!p) return nullptr;
    Set(p, var::x, x);
    Set(p, var::y, y);
    Set(p, var::xprevious, x);
    Set(p, var::yprevious, y);
    return p;
}
inline std::string Round(double v, double step = 0.01) { return Num(std::round(v / step) * step); }
// Instances of `object` made since `from` in the harness's record.
inline int32_t MadeSince(const gameharness::GameHarness& h, size_t from, int32_t object) {
    int32_t n = 0;
    for (size_t k = from; k < h.created.size(); ++k) n += h.created[k].object == object;
    return n;
}
inline std::string StateName(double s) {
    if (script::Eq(s, game::row::EnemyAttackState)) return "attack";
    if (script::Eq(s, game::row::EnemyHitState)) return "hit";
    if (script::Eq(s, game::row::EnemyRoamState)) return "roam";
    if (script::Eq(s, game::row::EnemyRunawayState)) return "runaway";
    if (script::Eq(s, game::row::EnemyDieState)) return "die";
    return Num(s);
}

// ---------------------------------------------------------------------------
// The attack state

// The type is picked by number equality: a value within 1e-05 of a type runs
// it, one farther off and -1 run nothing; kind 0 put into the attack stays
// there idle. Paused, the state does not run at all.
TEST(EnemyAttackState, PicksTheTypeByNumberAndRestsWhilePaused) {
    struct Case {
        const char* name;
        double kind, type;
    };
    const Case cases[] = {
        {"no attack", 0, -1},        {"fan", 6, 2},         {"fan within 1e-05", 6, 2.000004},
        {"fan off by 1e-04", 6, 2.0001}, {"fan below by 1e-04", 6, 1.9999}, {"nineteen", 6, 19},
    };
    enemytest::EnemyRun run;
    std::vector<double> ids;
    std::vector<double> startX;
    run.setUp = [&](int32_t, CInstance* c) {
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        for (size_t k = 0; k < std::size(cases); ++k) {
            CInstance* e = Attacker(c, cases[k].kind, 40 + 30 * double(k), 60, p ? p->id : -1);
            if (!e) continue;
            Set(e, var::attack_type, cases[k].type);
            ids.push_back(e->id);
            startX.push_back(Get(e, var::x));
        }
    };
    // The level's first frame is paused: no attack runs in it.
    run.beforeStep = [&](int32_t frame, CInstance*) { SetGlobal(var::paused, frame == 3 ? 1 : 0); };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (frame != 3 && frame != 5) return;
        for (size_t k = 0; k < ids.size(); ++k) {
            CInstance* e = enemytest::Find(ids[k]);
            int32_t bullets = 0;
            for (const auto& r : run.harness.created)
                if (r.object == kScarletBullet && enemytest::Find(r.id) &&
                    script::Eq(script::GetOf(r.id, var::owner), ids[k]))
                    ++bullets;
            run.harness.Report(std::string(cases[k].name) + " frame " + std::to_string(frame) + ": " +
                               (e ? StateName(Get(e, var::state)) + ", attack_wait " + Num(Get(e, var::attack_wait)) +
                                        ", bullets " + std::to_string(bullets) + ", x moved " +
                                        Num(Get(e, var::x) - startX[k])
                                  : "gone"));
        }
    };
    std::string expected;
    for (int32_t frame : {3, 5})
        for (const Case& k : cases) {
            const bool fires = frame == 5 && std::fabs(k.type - 2) < 1e-5;
            expected += std::string(k.name) + " frame " + std::to_string(frame) + ": attack, attack_wait " +
                        (fires ? "0, bullets 3" : "1, bullets 0") + ", x moved 0\n";
        }
    EXPECT_EQ(run.Run(6), expected);
}

// ---------------------------------------------------------------------------
// The bullet fan

// Angle from `dir` to `a`, in -180 to 180.
inline double Off(double a, double dir) {
    double d = std::fmod(a - dir, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// All of the fan leaves in the first step: kind 4 a ring of eight 45 degrees
// apart from dir - 180, kind 6 three at -20, -6.67 and +6.67 from dir (the
// spread is the angle over the count), each 3 px out along its own heading
// with the kind's damage and the enemy as owner; a shake and one of the four
// shot sounds. Staying in the state fires nothing more; the animation end
// sends the enemy running for half a second in a random direction.
TEST(BulletFan, FiresTheWholeFanOnceThenRunsAway) {
    struct Case {
        const char* name;
        double kind, dir;
        int32_t bullet;
    };
    const Case cases[] = {
        {"ring at 0", 4, 0, kSnailBullet},
        {"ring at 123", 4, 123, kSnailBullet},
        {"fan at 0", 6, 0, kScarletBullet},
        {"fan at 200", 6, 200, kScarletBullet},
    };
    enemytest::EnemyRun run;
    std::vector<double> ids;
    std::map<double, std::string> sounds;
    std::map<double, std::string> ended;
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || argc != 3 || self->objectIndex != enemytest::kEnemy) return;
        const double s = ScriptValue_ToReal(*args[0]);
        bool variant = false;
        for (const VariableRefEntry* v : {&var::sound_fire, &var::sound_fire2, &var::sound_fire3, &var::sound_fire4})
            variant = variant || script::Eq(Get(self, *v), s);
        sounds[self->id] += std::string(variant ? " a shot sound" : " sound " + Num(s)) + " " +
                            Num(ScriptValue_ToReal(*args[1])) + " " + Num(ScriptValue_ToReal(*args[2])) + " after shake " +
                            Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
        SetGlobal(var::ss_amp, 0);
    });
    run.setUp = [&](int32_t, CInstance* c) {
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        for (size_t k = 0; k < std::size(cases); ++k) {
            CInstance* e = Attacker(c, cases[k].kind, 60 + 60 * double(k), 80, p ? p->id : -1);
            if (!e) continue;
            Set(e, var::dir, cases[k].dir);
            ids.push_back(e->id);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        for (size_t k = 0; k < ids.size(); ++k) {
            CInstance* e = enemytest::Find(ids[k]);
            if (!e || ended.count(ids[k]) || !script::Eq(Get(e, var::state), game::row::EnemyRunawayState)) continue;
            ended[ids[k]] = "runaway " + Num(Get(e, var::runaway)) + ", alarm 5 " +
                            // The end step of the frame counted it once already.
                            (script::Eq(Get(e, var::delta_alarm, 5) + 1, std::round(GetGlobal(var::qf_speed) * 0.5))
                                 ? std::string("half a second")
                                 : Num(Get(e, var::delta_alarm, 5))) +
                            ", dir_set " + Num(Get(e, var::dir_set)) +
                            (script::Eq(Get(e, var::sprite_index), Get(e, var::walk)) ? ", walking" : ", other sprite");
        }
        if (frame == 3) {
            for (size_t k = 0; k < ids.size(); ++k) {
                CInstance* e = enemytest::Find(ids[k]);
                if (!e) continue;
                std::string line = std::string(cases[k].name) + ":";
                std::vector<double> offs;
                std::string rest;
                for (const auto& r : run.harness.created) {
                    if (r.object != kSnailBullet && r.object != kScarletBullet) continue;
                    if (!enemytest::Find(r.id) || !script::Eq(script::GetOf(r.id, var::owner), ids[k])) continue;
                    if (r.object != cases[k].bullet) rest += " other object";
                    const double a = script::GetOf(r.id, var::dir);
                    offs.push_back(Off(a, cases[k].dir));
                    const double dx = script::GetOf(r.id, var::x) - Get(e, var::x);
                    const double dy = script::GetOf(r.id, var::y) - Get(e, var::y);
                    const double rad = a * M_PI / 180;
                    if (std::fabs(dx - 3 * std::cos(rad)) > 1e-4 || std::fabs(dy + 3 * std::sin(rad)) > 1e-4)
                        rest += " off its heading by " + Num(dx - 3 * std::cos(rad)) + "," + Num(dy + 3 * std::sin(rad));
                    if (!script::Eq(script::GetOf(r.id, var::bullet_damage), Get(e, var::enemy_damage)) ||
                        !script::Eq(script::GetOf(r.id, var::bullet_hit_knockoff), Get(e, var::enemy_knockoff)) ||
                        !script::Eq(script::GetOf(r.id, var::bullet_hit_knockoff_fade), Get(e, var::enemy_knockoff_fade)))
                        rest += " other damage";
                }
                for (double o : offs) line += " " + Round(o);
                line += rest + " | damage " + Num(Get(e, var::enemy_damage)) + " " + Num(Get(e, var::enemy_knockoff)) +
                        " " + Num(Get(e, var::enemy_knockoff_fade)) +
                        (script::Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) ? ", attack sprite" : ", other sprite") +
                        " at " + Num(Get(e, var::delta_image_speed)) + "," + sounds[ids[k]];
                run.harness.Report(line);
            }
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame != 79) return;
        int32_t total = 0;
        for (const auto& r : run.harness.created) total += r.object == kSnailBullet || r.object == kScarletBullet;
        run.harness.Report("bullets in all " + std::to_string(total));
        for (size_t k = 0; k < ids.size(); ++k) run.harness.Report(std::string(cases[k].name) + " ends: " + ended[ids[k]]);
    };
    EXPECT_EQ(run.Run(80),
              "ring at 0: 180 -135 -90 -45 0 45 90 135 | damage 3 2.5 0.15, attack sprite at 0.25, a shot sound 12 -1 after shake 2 0.2\n"
              "ring at 123: 180 -135 -90 -45 0 45 90 135 | damage 3 2.5 0.15, attack sprite at 0.25, a shot sound 12 -1 after shake 2 0.2\n"
              "fan at 0: -20 -6.67 6.67 | damage 2 2.5 0.15, attack sprite at 0.25, a shot sound 12 -1 after shake 2 0.2\n"
              "fan at 200: -20 -6.67 6.67 | damage 2 2.5 0.15, attack sprite at 0.25, a shot sound 12 -1 after shake 2 0.2\n"
              "bullets in all 22\n"
              "ring at 0 ends: runaway 1, alarm 5 half a second, dir_set 1, walking\n"
              "ring at 123 ends: runaway 1, alarm 5 half a second, dir_set 1, walking\n"
              "fan at 0 ends: runaway 1, alarm 5 half a second, dir_set 1, walking\n"
              "fan at 200 ends: runaway 1, alarm 5 half a second, dir_set 1, walking\n");
}

}  // namespace enemy_attacks_charge
