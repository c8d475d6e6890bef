// The enemy's hit state, the tutorial's walking target and the enemy's draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemies_hit {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kIceBlock = game::object::o_ice_melting;
constexpr int32_t kTongue = game::object::o_hoax_tongue;
constexpr double kNoone = -4;
constexpr double kDominator = 36;

// The hit state's step run on the enemy by its row, as the enemy's step runs it.
inline void RunHitState(CInstance* e) {
    script::Value r;
    script::Script(e, e, r, game::row::EnemyHitState);
}

inline bool Alive(CInstance* c, double id) {
    return id >= 0 && script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, id));
}

// An instance of a plain object, for the kinds' companions.
inline double MakeOf(CInstance* c, int32_t object, double x = 0, double y = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, 0, object);
}

// A sound instance as the game makes them.
inline double MakeSound(CInstance* c, double sound) {
    script::Value r;
    script::Script(c, c, r, game::row::PlayNewSound, sound, 14, -1);
    return r.Real();
}

// A hit as the damage rules leave it: the state, the first-step flag, the
// attacker and the knock-back direction; the animation and the attack as a
// walking, attacking enemy has them.
inline void Hit(CInstance* e, double hitBy, double knockDir) {
    using namespace script;
    Set(e, var::state, game::row::EnemyHitState);
    Set(e, var::hit_frame_first, 1);
    Set(e, var::hit_by, hitBy);
    Set(e, var::knockoff_dir, knockDir);
    Set(e, var::sprite_index, Get(e, var::walk));
    Set(e, var::image_index, 2);
    Set(e, var::delta_image_speed, 0.5);
    Set(e, var::attack_now, 1);
    Set(e, var::attack_wait, 0);
    Set(e, var::knockoff, 0);
    Set(e, var::dir, 0);
    Set(e, var::walking, 0);
    for (int32_t i = 0; i < 12; ++i) Set(e, var::delta_alarm, 0, i);
}

// --- The direction after the hit and the slowing skin ------------------------

// Who hit the enemy: a player (with the case's gun and skin, standing at the
// case's direction from it), nobody, another enemy carrying the same values,
// or an instance that is gone.
enum class Attacker { kPlayer, kNobody, kEnemy, kGone };

// One hit per case, each on an enemy of its own. A dominator hit turns the
// way after the hit a quarter turn toward the side the player stands on
// (none when the player lies exactly along the knock-back, a clockwise turn
// when exactly opposite), unwrapped; only the fourth skin slows, for two
// seconds at half speed; only a player counts as the attacker.
TEST(EnemyHitState, AfterADominatorHitTheEnemyTurnsTowardThePlayerAndTheFourthSkinSlowsIt) {
    struct Case {
        const char* what;
        Attacker attacker;
        double gun, skin, knockDir, playerDir;
        double turn;  // expected: knockoff_dir_old - knockoff_dir
        bool slowed;  // expected
    };
    const std::vector<Case> cases = {
        {"along", Attacker::kPlayer, kDominator, 0, 0, 0, 0, false},
        {"counter-clockwise", Attacker::kPlayer, kDominator, 0, 40, 50, 90, false},
        {"clockwise", Attacker::kPlayer, kDominator, 0, 40, 30, -90, false},
        {"opposite", Attacker::kPlayer, kDominator, 0, 0, 180, -90, false},
        {"past a whole turn", Attacker::kPlayer, kDominator, 0, 300, 320, 90, false},
        {"across zero", Attacker::kPlayer, kDominator, 0, 10, 350, -90, false},
        {"other gun, fourth skin", Attacker::kPlayer, 1, 4, 40, 50, 0, true},
        {"dominator, fourth skin", Attacker::kPlayer, kDominator, 4, 40, 50, 90, true},
        {"dominator, third skin", Attacker::kPlayer, kDominator, 3, 200, 250, 90, false},
        {"nobody", Attacker::kNobody, kDominator, 4, 40, 50, 0, false},
        {"an enemy", Attacker::kEnemy, kDominator, 4, 40, 50, 0, false},
        {"gone", Attacker::kGone, kDominator, 4, 40, 50, 0, false},
    };
    enemytest::EnemyRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        CInstance* player = run.PlayerIn(0);
        if (!player) return run.harness.Report("no player");
        const double shooter = enemytest::Make(c, 0, 400, 40);
        const double gone = enemytest::Make(c, 0, 420, 40);
        Value r;
        Builtin(c, c, r, builtin::instance_destroy, gone);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& k = cases[i];
            const double ex = 100 + 20 * double(i), ey = 150;
            CInstance* e = enemytest::Find(enemytest::Make(c, 0, ex, ey));
            if (!e) return run.harness.Report("no enemy");
            double by = -1;
            if (k.attacker == Attacker::kPlayer) {
                by = player->id;
                Set(player, var::x, ex + 60 * std::cos(k.playerDir * M_PI / 180));
                Set(player, var::y, ey - 60 * std::sin(k.playerDir * M_PI / 180));
                Set(player, var::gun, k.gun);
                Set(player, var::skin, k.skin);
            } else if (k.attacker == Attacker::kEnemy) {
                by = shooter;
                CInstance* s = enemytest::Find(shooter);
                if (!s) return run.harness.Report("no shooter");
                Set(s, var::gun, k.gun);
                Set(s, var::skin, k.skin);
            } else if (k.attacker == Attacker::kGone) {
                by = gone;
            }
            Hit(e, by, k.knockDir);
            Set(e, var::slow_down_time, 0);
            Set(e, var::slow_down_mp, 1);
            RunHitState(e);
            run.harness.Report(std::string(k.what) + ": turn " + Num(Get(e, var::knockoff_dir_old) - k.knockDir) +
                               " slowed " + Num(Get(e, var::slow_down_time) / QfSpeed()) + " s at " +
                               Num(Get(e, var::slow_down_mp)) + " hit_by " + Num(Get(e, var::hit_by)) +
                               " knockoff_dir " + Num(Get(e, var::knockoff_dir) - k.knockDir));
        }
    };
    std::string want;
    for (const Case& k : cases)
        want += std::string(k.what) + ": turn " + Num(k.turn) + " slowed " + (k.slowed ? "2 s at 0.5" : "0 s at 1") +
                " hit_by -1 knockoff_dir 0\n";
    EXPECT_EQ(run.Run(4), want);
}

// --- The first step's common work and each kind's clean-ups -------------------

// What a case puts beside its enemy before the hit, and what it expects of
// the kind's clean-up; a value a case does not name stays as it was set.
struct KindCase {
    std::string what;
    double kind;
    double lives = 1, part = 0, delayTime = 0, freeze = 0;
    bool fireSound = false, tongue = false, laser = false, creep = false;
    // expected
    double alarm7 = 5, alarm8 = 0, showGuide = 1, shotDelay = 0, creepVolume = 0.8, laserGone = 0;
    bool fireSoundStops = false, tongueGoes = false;
    int stack = 0;  // 0: the kind's own look kept, 2 or 1: the parts left
};

// The values the case reads back after the hit, as one line.
inline std::string KindLine(CInstance* c, CInstance* e, const KindCase& k, double sound, double tongue, double laser,
                            double creep, const double* before) {
    using namespace script;
    const bool common = Eq(Get(e, var::hit_frame_first), 0) && Eq(Get(e, var::sprite_index), Get(e, var::hit)) &&
                        Eq(Get(e, var::image_index), 0) && Eq(Get(e, var::delta_image_speed), 0.15) &&
                        Eq(Get(e, var::attack_now), 0) && Eq(Get(e, var::attack_wait), 1);
    std::string gun = "none";
    if (Eq(Get(e, var::have_gun), 1)) gun = Num(GetOf(int32_t(Get(e, var::enemy_gun)), var::visible));
    std::string line = k.what + ": common " + (common ? "done" : "NOT done") + " gun " + gun +
                       " alarm7 " + Num(Get(e, var::delta_alarm, 7)) + " alarm8 " + Num(Get(e, var::delta_alarm, 8)) +
                       " guide " + Num(Get(e, var::show_guide)) + " shot_delay " + Num(Get(e, var::shot_delay));
    if (k.fireSound)
        line += " charge sound " + std::string(Alive(c, sound) ? "plays" : "gone") + " held " +
                Num(Get(e, var::fire_ready_sound) == sound ? 1 : Get(e, var::fire_ready_sound));
    if (k.tongue)
        line += " tongue " + std::string(Alive(c, tongue) ? "out" : "gone") + " held " +
                Num(Get(e, var::tongue_id) == tongue ? 1 : Get(e, var::tongue_id));
    if (k.laser) line += " laser disappear " + Num(GetOf(int32_t(laser), var::disappear));
    if (k.creep) line += " creep volume " + Num(Alive(c, creep) ? GetOf(int32_t(creep), var::loop_volume) : -99);
    const VariableRefEntry* look[] = {&var::enemy_damage, &var::enemy_knockoff, &var::idle, &var::walk,
                                      &var::hit, &var::attack_go, &var::attack_nr, &var::y1, &var::mumble_dist};
    bool same = true;
    std::string values;
    for (size_t i = 0; i < std::size(look); ++i) {
        same = same && Get(e, *look[i]) == before[i];
        values += " " + Num(Get(e, *look[i]));
    }
    if (Eq(k.kind, 24) && same)
        line += " stack kept sprite " + std::string(Eq(Get(e, var::sprite_index), before[4]) ? "hit" : "other");
    else if (Eq(k.kind, 24))
        line += " stack" + values + " sprite " + Num(Get(e, var::sprite_index));
    else if (!same) line += " look changed" + values;
    return line;
}

inline std::string KindWant(const KindCase& k, bool hasGun) {
    std::string line = k.what + ": common done gun " + (hasGun ? "0" : "none") + " alarm7 " +
                       Num(k.alarm7) + " alarm8 " + Num(k.alarm8) + " guide " + Num(k.showGuide) + " shot_delay " +
                       Num(k.shotDelay);
    if (k.fireSound) line += k.fireSoundStops ? " charge sound gone held -4" : " charge sound plays held 1";
    if (k.tongue) line += k.tongueGoes ? " tongue gone held -4" : " tongue out held 1";
    if (k.laser) line += " laser disappear " + Num(k.laserGone);
    if (k.creep) line += " creep volume " + Num(k.creepVolume);
    // The stack's rows: damage, knock-back, idle, walk, hit, the attacks, the hit box top, the bubble height.
    if (script::Eq(k.kind, 24) && k.stack == 0) line += " stack kept sprite hit";
    if (k.stack == 2) line += " stack 2 2.5 1940 1941 1942 1943 1943 -12 18 sprite 1942";
    if (k.stack == 1) line += " stack 1 2 1944 1945 1946 1947 1947 -7 13 sprite 1946";
    return line;
}

// One hit per case. Every hit restarts the hit animation at 0.15, drops the
// attack and hides a gun; then the kinds clean up: the aiming kind hides its
// aim line, blocks its next shot for half its shot delay (at least one step,
// halves rounding to even) and stops its charge sound, the charging kind
// stops its sound, the tongue goes only when the hit found the enemy frozen,
// the creep's looping sound is silenced, the laser kind and the moss kind
// cancel their pending attack alarm, and the stack loses a part at two
// thirds and at one third of its lives.
TEST(EnemyHitState, TheFirstStepRestartsTheHitAnimationDropsTheAttackAndCleansUpByKind) {
    const std::vector<KindCase> cases = [] {
        std::vector<KindCase> v;
        auto add = [&v](KindCase k) { v.push_back(k); };
        add({"plain", 0});
        add({"gun", 2});
        KindCase aim{"aim delay 1", 15};
        aim.delayTime = 1, aim.fireSound = true, aim.showGuide = 0, aim.shotDelay = 1, aim.alarm8 = 1;
        aim.fireSoundStops = true;
        add(aim);
        aim.what = "aim delay 30", aim.delayTime = 30, aim.alarm8 = 15;
        add(aim);
        aim.what = "aim delay 3", aim.delayTime = 3, aim.alarm8 = 2;
        add(aim);
        aim.what = "aim delay 5", aim.delayTime = 5, aim.alarm8 = 2;
        add(aim);
        aim.what = "aim without sound", aim.fireSound = false;
        add(aim);
        KindCase charge{"charge", 21};
        charge.fireSound = true, charge.fireSoundStops = true;
        add(charge);
        KindCase other{"other kind keeps its sound", 0};
        other.fireSound = true;
        add(other);
        KindCase tongue{"tongue unfrozen", 23};
        tongue.tongue = true;
        add(tongue);
        tongue.what = "tongue frozen", tongue.freeze = 100, tongue.tongueGoes = true;
        add(tongue);
        KindCase laser{"laser", 25};
        laser.laser = true, laser.alarm7 = -1, laser.laserGone = 1;
        add(laser);
        KindCase laserless{"laser none", 25};
        laserless.alarm7 = -1;
        add(laserless);
        KindCase moss{"moss", 26};
        moss.alarm7 = -1;
        add(moss);
        KindCase creep{"creep", 12};
        creep.creep = true, creep.creepVolume = 0;
        add(creep);
        KindCase creepless{"creep without sound", 12};
        add(creepless);
        for (const auto& [lives, parts] : std::vector<std::pair<double, int>>{
                 {7, 0}, {6.000005, 2}, {6, 2}, {4, 2}, {3.000005, 1}, {3, 1}, {1, 1}}) {
            KindCase s{"stack at " + Num(lives), 24};
            s.lives = lives, s.part = 3, s.stack = parts;
            add(s);
        }
        return v;
    }();
    enemytest::EnemyRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        for (size_t i = 0; i < cases.size(); ++i) {
            const KindCase& k = cases[i];
            CInstance* e = enemytest::Find(enemytest::Make(c, k.kind, 40 + 12 * double(i), 200));
            if (!e) return run.harness.Report("no enemy");
            Hit(e, -1, 0);
            if (Eq(Get(e, var::have_gun), 1)) SetOf(int32_t(Get(e, var::enemy_gun)), var::visible, 1);
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::stack_part_lives, k.part);
            Set(e, var::shot_delay_time, k.delayTime);
            Set(e, var::freeze_time, k.freeze);
            Set(e, var::ice_base, kNoone);
            Set(e, var::show_guide, 1);
            Set(e, var::shot_delay, 0);
            Set(e, var::delta_alarm, 5, 7);
            const double sound = k.fireSound ? MakeSound(c, game::sound::snd_enemy_create_kind_set_up_1) : kNoone;
            Set(e, var::fire_ready_sound, sound);
            const double tongue = k.tongue ? MakeOf(c, kTongue) : kNoone;
            Set(e, var::tongue_id, tongue);
            const double laser = k.laser ? MakeOf(c, game::object::o_peep_laser) : kNoone;
            if (k.laser) SetOf(int32_t(laser), var::disappear, 0);
            Set(e, var::peep_laser, laser);
            const double creep = k.creep ? MakeSound(c, game::sound::snd_enemy_create_kind_set_up_2) : kNoone;
            if (k.creep) SetOf(int32_t(creep), var::loop_volume, 0.8);
            Set(e, var::creep_attack_sound, creep);
            const VariableRefEntry* look[] = {&var::enemy_damage, &var::enemy_knockoff, &var::idle,
                                              &var::walk, &var::hit, &var::attack_go,
                                              &var::attack_nr, &var::y1, &var::mumble_dist};
            double before[std::size(look)];
            for (size_t n = 0; n < std::size(look); ++n) before[n] = Get(e, *look[n]);
            RunHitState(e);
            run.harness.Report(KindLine(c, e, k, sound, tongue, laser, creep, before));
        }
    };
    const std::string seen = run.Run(4);
    // Which kinds carry a gun is the kinds' table's: the cases of kinds 2 and 15 must.
    std::string want;
    for (const KindCase& k : cases) want += KindWant(k, script::Eq(k.kind, 2) || script::Eq(k.kind, 15)) + "\n";
    EXPECT_EQ(seen, want);
}

// --- The ice block --------------------------------------------------------------

// A frozen, visible enemy gets one ice block of its kind's ice sprite, held
// still, at its ice offset just in front of it; an invisible or thawed one
// gets none, and a block already there stays the only one.
TEST(EnemyHitState, AFrozenVisibleEnemyIsEncasedInOneIceBlock) {
    struct Case {
        const char* what;
        double kind, freeze, visible;
        bool hasBlock;
        // expected
        bool newBlock;
    };
    const std::vector<Case> cases = {
        {"frozen", 0, 100, 1, false, true},         {"frozen flyer", 1, 100, 1, false, true},
        {"frozen invisible", 0, 100, 0, false, false}, {"frozen with a block", 0, 100, 1, true, false},
        {"thawed", 0, 0, 1, false, false},          {"a hair above thawed", 0, 0.000005, 1, false, false},
    };
    enemytest::EnemyRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& k = cases[i];
            const double x = 60 + 40 * double(i), y = 120 + 3 * double(i);
            CInstance* e = enemytest::Find(enemytest::Make(c, k.kind, x, y));
            if (!e) return run.harness.Report("no enemy");
            Hit(e, -1, 0);
            Set(e, var::freeze_time, k.freeze);
            Set(e, var::visible, k.visible);
            Set(e, var::depth, 77 - double(i));
            const double old = k.hasBlock ? MakeOf(c, kIceBlock, x, y) : kNoone;
            Set(e, var::ice_base, old);
            const size_t blocks = gameharness::LiveInstances(kIceBlock).size();
            RunHitState(e);
            const double ice = Get(e, var::ice_base);
            std::string line = std::string(k.what) + ": blocks +" +
                               std::to_string(gameharness::LiveInstances(kIceBlock).size() - blocks);
            if (k.hasBlock) line += std::string(" kept ") + (ice == old && Alive(c, old) ? "yes" : "no");
            CInstance* b = enemytest::Find(ice);
            if (!k.hasBlock && b) {
                const bool placed = b->objectIndex == kIceBlock && Eq(Get(b, var::x), x) &&
                                    Eq(Get(b, var::y), y + Get(e, var::ice_offest_y)) &&
                                    Eq(Get(b, var::depth), Get(e, var::depth) - 1) &&
                                    Eq(Get(b, var::sprite_index), Get(e, var::ice_sprite)) &&
                                    Eq(Get(b, var::image_speed), 0);
                line += std::string(" placed ") + (placed ? "yes" : "no") + " sprite " +
                        Num(Get(b, var::sprite_index));
            } else if (!k.hasBlock) {
                line += " ice_base " + Num(ice);
            }
            run.harness.Report(line);
        }
    };
    const std::string seen = run.Run(4);
    // The ice sprites are the kinds' table's: kind 0 has the one, kind 1 the other.
    const std::vector<std::string> lines = [&seen] {
        std::vector<std::string> v;
        size_t at = 0;
        for (size_t nl; (nl = seen.find('\n', at)) != std::string::npos; at = nl + 1)
            v.push_back(seen.substr(at, nl - at));
        return v;
    }();
    ASSERT_EQ(lines.size(), cases.size()) << seen;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& k = cases[i];
        std::string want = std::string(k.what) + ": blocks +" + (k.newBlock ? "1" : "0");
        if (k.hasBlock) want += " kept yes";
        else if (!k.newBlock) want += " ice_base -4";
        if (k.newBlock) want += " placed yes sprite ";
        EXPECT_EQ(lines[i].substr(0, want.size()), want) << lines[i];
    }
    // Two kinds, two ice sprites: each block wears its own kind's.
    EXPECT_NE(lines[0].substr(lines[0].rfind(' ')), lines[1].substr(lines[1].rfind(' ')));
}

// --- Steps after the first -----------------------------------------------------

// In the enemy's own steps the first step's work is done once: the hit
// animation then plays on at 0.15 a nominal step (at dtr 1 and 2) and the
// state leaves the enemy's values alone, until a second hit restarts the
// animation from its first frame, again without a second ice block. The
// laser and moss kinds' pending attack alarm never fires; another kind's does.
// (The frames stay before the hit animation's end, which ends the state.)
TEST(EnemyHitState, LaterStepsPlayTheAnimationAndASecondHitRestartsIt) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run(dtr);
        auto ids = std::make_shared<std::vector<double>>();  // hit, frozen, laser, moss, control
        auto alarms = std::make_shared<std::vector<int>>(5, 0);
        run.harness.WatchEvent(game::event::o_Enemy_Alarm_7, [ids, alarms](CInstance* self, CInstance*) {
            for (size_t i = 0; i < ids->size(); ++i)
                if (self && self->id == int32_t((*ids)[i])) ++(*alarms)[i];
        });
        run.setUp = [&run, ids](int32_t, CInstance* c) {
            using namespace script;
            for (double kind : {0.0, 0.0, 25.0, 26.0, 0.0}) {
                const double id = enemytest::Make(c, kind, 60 + 60 * double(ids->size()), 140);
                CInstance* e = enemytest::Find(id);
                if (!e) return run.harness.Report("no enemy");
                ids->push_back(id);
                Hit(e, -1, 0);
                Set(e, var::freeze_time, 0);
                Set(e, var::ice_base, kNoone);
            }
            // The frozen one stays frozen for the whole run.
            Set(enemytest::Find((*ids)[1]), var::freeze_time, 100000);
            for (size_t i = 2; i < 5; ++i) Set(enemytest::Find((*ids)[i]), var::delta_alarm, 3, 7);
        };
        auto last = std::make_shared<double>(-1);
        run.beforeStep = [&run, ids, alarms, last](int32_t frame, CInstance* c) {
            using namespace script;
            if (ids->size() < 5) return;
            CInstance* e = enemytest::Find((*ids)[0]);
            CInstance* frozen = enemytest::Find((*ids)[1]);
            if (!e || !frozen) return run.harness.Report("enemy gone");
            if (frame == 4) {
                // Values the first step wrote, changed: the later steps keep them.
                Set(e, var::attack_now, 1);
                Set(e, var::attack_wait, 0);
                Set(e, var::hit_by, 123);
            }
            if (frame >= 4 && frame <= 14) {
                const double image = Get(e, var::image_index);
                std::string line = "frame " + std::to_string(frame) + " sprite " +
                                   (Eq(Get(e, var::sprite_index), Get(e, var::hit)) ? "hit" : "other") + " first " +
                                   Num(Get(e, var::hit_frame_first));
                line += frame == 4 || frame == 10 ? " from " + Num(image)
                                                 : " by " + Num(std::round((image - *last) * 1e6) / 1e6);
                run.harness.Report(line);
                *last = image;
            }
            if (frame == 9) {
                run.harness.Report("kept " + Num(Get(e, var::attack_now)) + " " + Num(Get(e, var::attack_wait)) + " " +
                                   Num(Get(e, var::hit_by)));
                Set(e, var::hit_frame_first, 1);
                Set(frozen, var::hit_frame_first, 1);
            }
            if (frame == 15) {
                run.harness.Report("ice blocks " +
                                   std::to_string(gameharness::LiveInstances(kIceBlock).size()) + " frozen's " +
                                   (Alive(c, Get(frozen, var::ice_base)) ? "held" : "lost"));
                run.harness.Report("alarm 7 fired: laser " + std::to_string((*alarms)[2]) + " moss " +
                                   std::to_string((*alarms)[3]) + " other " + std::to_string((*alarms)[4]));
            }
        };
        std::string want;
        for (int32_t frame = 4; frame <= 14; ++frame) {
            want += "frame " + std::to_string(frame) + " sprite hit first 0";
            // The frame the first step ran in already had its advance: the next one starts at 0.
            want += frame == 4 || frame == 10 ? " from 0" : " by " + Num(0.15 * dtr);
            want += "\n";
            if (frame == 9) want += "kept 1 0 123\n";
        }
        want += "ice blocks 1 frozen's held\nalarm 7 fired: laser 0 moss 0 other 1\n";
        EXPECT_EQ(run.Run(16), want) << "dtr " << dtr;
    }
}

// --- The tutorial's walking target -------------------------------------------

// Tutorial targets walk the band between the lines 156 and 220 at their
// roaming speed times dtr, turning only once they are past the line ahead:
// one starting below the band walks up into it, one knocked above it while
// walking down keeps walking down, and one standing exactly on a line walks
// on over it before it turns. The turn and the first
// step of the new way come in the same step; x never changes.
TEST(EnemyTutorialState, TargetsWalkTheBandAndTurnOnlyPastTheLineAhead) {
    struct Case {
        const char* what;
        double y, up;
    };
    const std::vector<Case> cases = {
        {"below the band", 230, 1},       {"in the band going up", 170, 1},  {"above the band going down", 140, 0},
        {"on the upper line", 156, 1},    {"on the lower line", 220, 0},
    };
    constexpr double kSpeed = 4;
    constexpr int32_t kFrames = 70;
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run(dtr);
        auto ids = std::make_shared<std::vector<double>>();
        run.setUp = [&run, &cases, ids](int32_t, CInstance* c) {
            using namespace script;
            for (size_t i = 0; i < cases.size(); ++i) {
                // Far apart, so that they never crowd each other.
                const double id = enemytest::Make(c, 3, 30 + 60 * double(i), cases[i].y);
                CInstance* e = enemytest::Find(id);
                if (!e) return run.harness.Report("no enemy");
                ids->push_back(id);
                Set(e, var::y, cases[i].y);
                Set(e, var::state, game::row::EnemyTutorialState);
                Set(e, var::tutorial_mode, 1);
                Set(e, var::tutorial_up, cases[i].up);
                Set(e, var::dir, Eq(cases[i].up, 1) ? 90 : 270);
                Set(e, var::enemy_roam_spd, kSpeed);
                Set(e, var::knockoff, 0);
                for (int32_t a = 0; a < 12; ++a) Set(e, var::delta_alarm, 0, a);
            }
        };
        // Each frame before the steps: every target's x, y, sense and direction.
        run.beforeStep = [&run, ids](int32_t frame, CInstance*) {
            using namespace script;
            if (frame < 3 || frame > 3 + kFrames) return;
            std::string line;
            for (double id : *ids) {
                CInstance* e = enemytest::Find(id);
                if (!e) return run.harness.Report("enemy gone");
                char text[96];
                std::snprintf(text, sizeof text, "%.9f %.9f %g %g|", Get(e, var::x), Get(e, var::y),
                              Get(e, var::tutorial_up), Get(e, var::dir));
                line += text;
            }
            run.harness.Report(line);
        };
        const std::string seen = run.Run(kFrames + 5);
        // The traces, by case: x, y, tutorial_up, dir before each step.
        struct Point {
            double x, y, up, dir;
        };
        std::vector<std::vector<Point>> traces(cases.size());
        size_t at = 0, rows = 0;
        for (size_t nl; (nl = seen.find('\n', at)) != std::string::npos; at = nl + 1, ++rows) {
            const std::string row = seen.substr(at, nl - at);
            size_t from = 0;
            for (size_t k = 0; k < cases.size(); ++k) {
                const size_t bar = row.find('|', from);
                ASSERT_NE(bar, std::string::npos) << row;
                Point p{};
                ASSERT_EQ(std::sscanf(row.c_str() + from, "%lf %lf %lf %lf", &p.x, &p.y, &p.up, &p.dir), 4) << row;
                traces[k].push_back(p);
                from = bar + 1;
            }
        }
        ASSERT_EQ(rows, size_t(kFrames + 1)) << seen;
        const double stride = kSpeed * dtr;
        for (size_t k = 0; k < cases.size(); ++k) {
            const std::vector<Point>& t = traces[k];
            EXPECT_EQ(t[0].y, cases[k].y) << cases[k].what;
            int32_t turns = 0;
            for (size_t f = 0; f + 1 < t.size(); ++f) {
                const Point &a = t[f], &b = t[f + 1];
                // The rule: the line ahead is passed by more than the tolerance.
                const bool upward = a.up == 1;
                const bool turn = upward ? a.y < 156 - 0.00001 : a.y > 220 + 0.00001;
                const bool nowUp = turn ? !upward : upward;
                turns += turn;
                const std::string where =
                    std::string(cases[k].what) + " dtr " + Num(dtr) + " step " + std::to_string(f);
                EXPECT_EQ(b.up, nowUp ? 1 : 0) << where;
                EXPECT_EQ(b.dir, nowUp ? 90 : 270) << where;
                EXPECT_NEAR(b.y - a.y, nowUp ? -stride : stride, 1e-9) << where;
                EXPECT_EQ(b.x, a.x) << where;
                // Never outside the band by more than one stride past a line.
                EXPECT_GT(b.y, std::min(cases[k].y, 156.0) - stride - 1e-6) << where;
                EXPECT_LT(b.y, std::max(cases[k].y, 220.0) + stride + 1e-6) << where;
            }
            // Long enough for a turn at each line.
            EXPECT_GE(turns, 2) << cases[k].what << " dtr " << dtr;
        }
        // The cases on a line walk over it first.
        for (size_t k : {size_t(3), size_t(4)})
            EXPECT_EQ(traces[k][1].up, cases[k].up) << cases[k].what << " dtr " << dtr;
    }
}

// --- The draw -------------------------------------------------------------------

// The enemy's own sprite is drawn through shader 0 while it is frozen, except
// while it dies and on the first frame of its hit animation; otherwise plain.
// The aiming kind, while its aim line shows, draws one line from its muzzle
// flash to the aimed point in its guide width, pale yellow below 0.7 opacity
// and red from 0.7 on (within the tolerance), at that opacity, and leaves
// the opacity at 1. Another kind draws no line, nor the aiming kind with the
// line hidden. An enemy showing no sprite draws no body (its line still shows).
TEST(EnemyDraw, FrozenEnemiesDrawThroughTheFreezeShaderAndTheAimingKindDrawsItsLine) {
    enum class Colour { kNone, kYellow, kRed };
    struct Case {
        const char* what;
        double kind, freeze, state, image, guide, alpha;
        bool icy;       // expected
        Colour colour;  // expected
        bool sprite = true;
    };
    constexpr double kRoam = game::row::EnemyRoamState, kHit = game::row::EnemyHitState,
                     kDie = game::row::EnemyDieState;
    const std::vector<Case> cases = {
        {"not frozen", 0, 0, kRoam, 0, 0, 0, false, Colour::kNone},
        {"frozen", 0, 50, kRoam, 0, 0, 0, true, Colour::kNone},
        {"frozen, hit frame 0", 0, 50, kHit, 0, 0, 0, false, Colour::kNone},
        {"frozen, hit frame 0.5", 0, 50, kHit, 0.5, 0, 0, false, Colour::kNone},
        {"frozen, hit frame 1", 0, 50, kHit, 1, 0, 0, true, Colour::kNone},
        {"frozen, hit frame 2.4", 0, 50, kHit, 2.4, 0, 0, true, Colour::kNone},
        {"frozen, dying", 0, 50, kDie, 2, 0, 0, false, Colour::kNone},
        {"not frozen, hit frame 2", 0, 0, kHit, 2, 0, 0, false, Colour::kNone},
        {"a hair above thawed", 0, 0.000005, kRoam, 0, 0, 0, false, Colour::kNone},
        {"another kind's guide", 0, 0, kRoam, 0, 1, 0.9, false, Colour::kNone},
        {"aim at 0.69", 15, 0, kRoam, 0, 1, 0.69, false, Colour::kYellow},
        {"aim at 0.699995", 15, 0, kRoam, 0, 1, 0.699995, false, Colour::kRed},
        {"aim at 0.7", 15, 0, kRoam, 0, 1, 0.7, false, Colour::kRed},
        {"aim at 0.2, frozen", 15, 50, kRoam, 0, 1, 0.2, true, Colour::kYellow},
        {"aim hidden", 15, 0, kRoam, 0, 0, 0.9, false, Colour::kNone},
        {"frozen, no sprite", 0, 50, kRoam, 1, 0, 0, false, Colour::kNone, false},
        {"aim at 0.8, no sprite", 15, 0, kRoam, 0, 1, 0.8, false, Colour::kRed, false},
    };
    constexpr int32_t kFrame = 5;
    enemytest::EnemyRun run;
    auto ids = std::make_shared<std::vector<double>>();
    // Where each enemy's muzzle flash stood as it drew: its own step moves the
    // flash with the gun in the frames after.
    auto flashAt = std::make_shared<std::vector<std::pair<double, double>>>(cases.size(), std::make_pair(-1.0, -1.0));
    run.setUp = [&run, &cases, ids](int32_t, CInstance* c) {
        using namespace script;
        for (size_t i = 0; i < cases.size(); ++i) {
            // The aiming ones stand further back, so that something is drawn after each line.
            const double id = enemytest::Make(c, cases[i].kind, 30 + 28 * double(i), cases[i].kind == 15 ? 40 : 200);
            if (!enemytest::Find(id)) return run.harness.Report("no enemy");
            ids->push_back(id);
            // No state runs in their steps: the draw is given its values just before it.
            Set(enemytest::Find(id), var::state, -1);
        }
    };
    // Just before each enemy's Draw in the frame: the case's values.
    run.harness.WatchEvent(game::event::o_Enemy_Draw_0, [&run, &cases, ids, flashAt](CInstance* self, CInstance*) {
        using namespace script;
        if (!self || run.harness.FramesStarted() - 1 != kFrame) return;
        for (size_t i = 0; i < ids->size(); ++i) {
            if (self->id != int32_t((*ids)[i])) continue;
            const Case& k = cases[i];
            Set(self, var::freeze_time, k.freeze);
            Set(self, var::state, k.state);
            Set(self, var::image_index, k.image);
            Set(self, var::show_guide, k.guide);
            Set(self, var::guide_a, k.alpha);
            Set(self, var::guide_w, 2 + double(i));
            Set(self, var::a_end_x, 300 + double(i));
            Set(self, var::a_end_y, 250 - double(i));
            if (!k.sprite) Set(self, var::sprite_index, -1);
            const double flash = Get(self, var::enemy_gun_flash);
            if (Eq(k.kind, 15)) {
                SetOf(int32_t(flash), var::x, Get(self, var::x) - 5);
                SetOf(int32_t(flash), var::y, Get(self, var::y) - 7);
            }
            if (enemytest::Find(flash)) (*flashAt)[i] = {GetOf(int32_t(flash), var::x), GetOf(int32_t(flash), var::y)};
        }
    });
    run.beforeStep = [&run, &cases, ids, flashAt](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame != kFrame + 2) return;
        const double yellow = BuiltinReal(c, c, builtin::make_colour_rgb, 243, 227, 148);
        const double red = BuiltinReal(c, c, builtin::make_colour_rgb, 232, 29, 77);
        const std::vector<gameharness::DrawCall>& draws = run.harness.draws;
        for (size_t i = 0; i < ids->size(); ++i) {
            const int32_t id = int32_t((*ids)[i]);
            CInstance* e = enemytest::Find(id);
            if (!e) return run.harness.Report("enemy gone");
            std::string line = std::string(cases[i].what) + ":";
            int32_t sets = 0, resets = 0;
            for (const gameharness::BuiltinCall& s : run.harness.shaderCalls) {
                if (s.frame != kFrame || s.instance != id) continue;
                sets += s.function == "shader_set" && s.numbers == std::vector<double>{0};
                resets += s.function == "shader_reset";
            }
            for (size_t d = 0; d < draws.size(); ++d) {
                const gameharness::DrawCall& call = draws[d];
                if (call.frame != kFrame || call.instance != id) continue;
                if (call.function == "draw_self") {
                    line += std::string(" body ") + (call.shader == 0 ? "icy" : call.shader < 0 ? "plain" : "?");
                    continue;
                }
                if (call.function != "draw_line_width_color") {
                    line += " " + call.function;
                    continue;
                }
                const std::vector<double> at = {(*flashAt)[i].first, (*flashAt)[i].second, 300 + double(i),
                                                250 - double(i), 2 + double(i)};
                const bool placed = call.numbers.size() == 7 && std::equal(at.begin(), at.end(), call.numbers.begin());
                const double colour = call.numbers.size() == 7 ? call.numbers[5] : -1;
                const bool oneColour = call.numbers.size() == 7 && call.numbers[6] == colour;
                // The draw state holds its alpha in a byte: within one step of it.
                const double alpha = Get(e, var::guide_a);
                line += std::string(" line ") + (placed ? "placed" : "misplaced") + " " +
                        (colour == yellow ? "yellow" : colour == red ? "red" : Num(colour)) +
                        (oneColour ? "" : " two colours") + " alpha " +
                        (std::fabs(call.alpha - alpha) <= 1.0 / 255 ? "guide_a" : Num(call.alpha)) + " shader " +
                        (call.shader < 0 ? "none" : Num(call.shader));
                const bool next = d + 1 < draws.size() && draws[d + 1].frame == kFrame;
                line += " then alpha " + (next ? Num(draws[d + 1].alpha) : std::string("nothing drawn"));
            }
            line += " shader set " + std::to_string(sets) + " reset " + std::to_string(resets);
            run.harness.Report(line);
        }
    };
    std::string want;
    for (const Case& k : cases) {
        want += std::string(k.what) + ":" + (k.sprite ? std::string(" body ") + (k.icy ? "icy" : "plain") : "");
        if (k.colour != Colour::kNone)
            want += std::string(" line placed ") + (k.colour == Colour::kYellow ? "yellow" : "red") +
                    " alpha guide_a shader none then alpha 1";
        want += k.icy ? " shader set 1 reset 1\n" : " shader set 0 reset 0\n";
    }
    EXPECT_EQ(run.Run(kFrame + 3), want);
}

// A frozen enemy that takes a hit, seen in its own steps and draws: its hit
// animation's first frame shows the plain body, the frames from 1 on the
// freeze shader's; the ice block the hit made draws itself in the kind's ice
// sprite from the first draw on.
TEST(EnemyDraw, AFrozenEnemysHitShowsItsFirstFramePlainThenIcyBesideItsIceBlock) {
    enemytest::EnemyRun run;
    auto enemy = std::make_shared<double>(-1);
    auto images = std::make_shared<std::vector<std::pair<int32_t, double>>>();  // frame, image_index at the draw
    run.setUp = [&run, enemy](int32_t, CInstance* c) {
        using namespace script;
        *enemy = enemytest::Make(c, 0, 200, 150);
        CInstance* e = enemytest::Find(*enemy);
        if (!e) return run.harness.Report("no enemy");
        Hit(e, -1, 0);
        Set(e, var::freeze_time, 100000);
        Set(e, var::ice_base, kNoone);
    };
    run.harness.WatchEvent(game::event::o_Enemy_Draw_0, [&run, enemy, images](CInstance* self, CInstance*) {
        if (self && self->id == int32_t(*enemy))
            images->emplace_back(run.harness.FramesStarted() - 1, script::Get(self, var::image_index));
    });
    constexpr int32_t kLast = 14;
    run.beforeStep = [&run, enemy, images](int32_t frame, CInstance*) {
        using namespace script;
        if (frame != kLast + 1) return;
        CInstance* e = enemytest::Find(*enemy);
        if (!e) return run.harness.Report("no enemy");
        const double ice = Get(e, var::ice_base);
        int32_t plain = 0, icy = 0, wrong = 0, blocks = 0, firstBlock = -1;
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.instance == int32_t(ice) && d.byEngine && !d.numbers.empty() &&
                d.numbers[0] == Get(e, var::ice_sprite)) {
                ++blocks;
                if (firstBlock < 0) firstBlock = d.frame;
            }
            if (d.instance != int32_t(*enemy) || d.function != "draw_self") continue;
            double image = -1;
            for (const auto& [f, i] : *images)
                if (f == d.frame) image = i;
            const bool wantIcy = image >= 1 - 0.00001;
            const bool isIcy = d.shader == 0;
            (isIcy ? icy : plain) += 1;
            wrong += wantIcy != isIcy;
        }
        const int32_t firstDraw = images->empty() ? -1 : images->front().first;
        run.harness.Report("draws plain " + std::to_string(plain) + " icy " + std::to_string(icy) +
                           " against the rule " + std::to_string(wrong));
        run.harness.Report("block drawn " + std::string(blocks == int32_t(images->size()) ? "each frame" : "not") +
                           " from the first draw " + (firstBlock == firstDraw ? "yes" : "no"));
    };
    // Frames 3 to 14 draw it: 0.15 a step from 0 reaches 1 in the eighth draw.
    EXPECT_EQ(run.Run(kLast + 2),
              "draws plain 7 icy 5 against the rule 0\nblock drawn each frame from the first draw yes\n");
}

}  // namespace enemies_hit
