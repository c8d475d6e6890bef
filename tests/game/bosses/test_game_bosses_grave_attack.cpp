// The graveyard boss's attacks in a running level: the choice between the
// bone throw and the roll, the roll's top speeds, spin-up and puddles, and
// the bones flying out, sinking into a wall, coming back and being eaten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace grave_attack_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kBoss = game::object::o_graveyard_boss;
constexpr int32_t kBone = game::object::o_graveyard_boss_bone;
constexpr int32_t kWall = game::object::o_swamp_wall_00;      // 16 x 16 from its top-left corner
constexpr int32_t kPuddle = game::object::o_acid_puddle;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kSpark = game::object::o_graveyard_boss_bone_spark;
constexpr double kMove = game::row::PlayerMoveState;

inline CInstance* Live(double id) {
    CInstance* i = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && !i->IsMarked() ? i : nullptr;
}
using gametest::Create;
using gametest::Seed;
inline void Attack(CInstance* boss) {
    script::Value r;
    script::Script(boss, boss, r, game::row::GraveyardBossAttackState);
}
// A boss as its creation leaves it for an attack, at full lives.
inline CInstance* MakeBoss(CInstance* c, double x, double y, double level) {
    CInstance* b = Live(Create(c, x, y, -y, kBoss));
    if (!b) return nullptr;
    for (const VariableRefEntry* v :
         {&var::attack_type_selected, &var::attack_roll_count, &var::attack_type, &var::attack_cycle,
          &var::bone_emitted, &var::eat_bone, &var::hit_on_attack, &var::boss_died, &var::roll_to_center})
        Set(b, *v, 0);
    Set(b, var::attack_first_time, 1);
    Set(b, var::attack, 1);
    Set(b, var::bones_count, 3);
    Set(b, var::boss_level, level);
    Set(b, var::boss_lives, 100);
    Set(b, var::boss_lives_full, 100);
    Set(b, var::rolling_sound, -4);
    return b;
}
inline void Away(CInstance* p) {
    if (!p) return;
    Set(p, var::x, 420);
    Set(p, var::y, 40);
    Set(p, var::state, kMove);
    Set(p, var::invincible, 1);
}

// The first attack: level 1 rolls when the draw is at most 24, level 2 at
// most 49, any other level throws; from then on rolls and throws alternate.
TEST(GraveyardBossAttack, TheChoiceOfAttack) {
    enemytest::EnemyRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        Away(run.PlayerIn(0));
        for (double level : {1.0, 2.0, 3.0}) {
            int32_t rolls = 0, wrong = 0, moved = 0, bones = 0;
            for (int32_t s = 1; s <= 60; ++s) {
                CInstance* b = MakeBoss(c, 272, 192, level);
                if (!b) return run.harness.Report("no boss");
                Seed(c, s);
                const double draw = script::BuiltinReal(c, c, builtin::irandom, 99);
                Seed(c, s);
                const double before = script::BuiltinReal(c, c, builtin::instance_number, kBone);
                Attack(b);
                const bool roll = Get(b, var::attack_type) == 1;
                const bool want = (level == 1 && draw <= 24) || (level == 2 && draw <= 49);
                rolls += roll;
                wrong += roll != want || Get(b, var::attack_roll_count) != (roll ? 1 : 0) ||
                         Get(b, var::attack_first_time) != 0 || Get(b, var::attack_type_selected) != 1 ||
                         Get(b, var::sprite_index) != (roll ? 2107 : 2100);
                moved += Get(b, var::x) != 272 || Get(b, var::y) != 192;
                bones += script::BuiltinReal(c, c, builtin::instance_number, kBone) != before;
                // Later choices alternate strictly: a roll never follows a roll,
                // nor a throw a throw, whatever the first attack was.
                std::string seq;
                for (int32_t k = 0; k < 4; ++k) {
                    Set(b, var::attack_type_selected, 0);
                    Attack(b);
                    seq += Get(b, var::attack_type) == 1 ? "r" : "t";
                }
                wrong += seq != (roll ? "trtr" : "rtrt");
                script::Value r;
                script::Builtin(b, b, r, builtin::instance_destroy);
            }
            run.harness.Report(
                "level " + Num(level) + " = rolls " + std::to_string(rolls > 0 && rolls < 60 ? -1 : rolls) + " wrong " +
                std::to_string(wrong) + " moved " + std::to_string(moved) + " bones " + std::to_string(bones));
        }
    };
    const auto lines = controllerstep::Lines(run.Run(4));
    EXPECT_EQ(lines.at("level 1"), "rolls -1 wrong 0 moved 0 bones 0");  // some of the draws, not all
    EXPECT_EQ(lines.at("level 2"), "rolls -1 wrong 0 moved 0 bones 0");
    EXPECT_EQ(lines.at("level 3"), "rolls 0 wrong 0 moved 0 bones 0");
}

// The roll's top speed by lives left, its bounces by level, the spin-up at
// t 1 in the open, and the puddles of a crash by gloves and plants.
TEST(GraveyardBossAttack, RollSpeedsBouncesAndPuddles) {
    enemytest::EnemyRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        Away(run.PlayerIn(0));
        struct Lives {
            double lives, full, max;
        };
        for (const Lives& l : {Lives{100, 100, 3.4}, Lives{61, 100, 3.4}, Lives{60, 100, 3.7}, Lives{31, 100, 3.7},
                               Lives{30, 100, 4}, Lives{1, 100, 4}, Lives{6, 10, 3.7}, Lives{3, 10, 4}}) {
            CInstance* b = MakeBoss(c, 272, 192, 2);
            Set(b, var::attack_first_time, 0);
            Set(b, var::boss_lives, l.lives);
            Set(b, var::boss_lives_full, l.full);
            Attack(b);
            run.harness.Report("max " + Num(l.lives) + "/" + Num(l.full) + " = " + Num(Get(b, var::roll_spd_max)) +
                               " want " + Num(l.max));
        }
        for (double level : {1.0, 2.0, 3.0}) {
            double lo = 99, hi = -99;
            for (int32_t i = 0; i < 40; ++i) {
                CInstance* b = MakeBoss(c, 272, 192, level);
                Set(b, var::attack_first_time, 0);
                Attack(b);
                lo = std::min(lo, Get(b, var::roll_bounce)), hi = std::max(hi, Get(b, var::roll_bounce));
            }
            run.harness.Report("bounces " + Num(level) + " = " + Num(lo) + "-" + Num(hi));
        }
        // Spin-up from 0.2 to 3.4 in the open: ×1.05^t a step until the next
        // step would reach the top, then the top itself.
        for (double t : {1.0, 2.0}) {
            CInstance* b = MakeBoss(c, 272, 192, 3);
            Set(b, var::attack_first_time, 0);
            Attack(b);
            script::SetGlobal(var::dtr, t);
            int32_t steps = 0;
            while (Get(b, var::attack_cycle) == 0 && steps < 200) Attack(b), ++steps;
            run.harness.Report("spin-up " + Num(t) + " = " + std::to_string(steps) + " steps to " +
                               Num(Get(b, var::roll_spd)) + " shake " + Num(script::GetGlobal(var::ss_amp)));
        }
        script::SetGlobal(var::dtr, 1);
        // A wall met while spinning up: turned to the centre, a bounce used,
        // puddles left, and the spin-up's own light shake.
        {
            CInstance* w = MakeBoss(c, 100, 60, 3);
            Create(c, 103, 52, 0, kWall);
            Set(w, var::attack_type_selected, 1), Set(w, var::attack_type, 1), Set(w, var::attack_cycle, 0);
            Set(w, var::roll_spd, 0.2), Set(w, var::roll_spd_max, 3.4), Set(w, var::roll_bounce, 3);
            Set(w, var::dir, 0), Set(w, var::delta_image_speed, 0.1);
            script::SetGlobal(var::inv_rubber_gloves, 0);
            script::SetGlobal(var::artefact_deadly_plant, 0);
            const double before = script::BuiltinReal(c, c, builtin::instance_number, kPuddle);
            Attack(w);
            run.harness.Report("spin-up crash = puddles " +
                               Num(script::BuiltinReal(c, c, builtin::instance_number, kPuddle) - before) + " at " +
                               Num(Get(w, var::x)) + " dir " + Num(std::round(Get(w, var::dir))) + " bounce " +
                               Num(Get(w, var::roll_bounce)) + " to centre " + Num(Get(w, var::roll_to_center)) +
                               " shake " + Num(script::GetGlobal(var::ss_amp)) + " speed " +
                               Num(std::round(Get(w, var::roll_spd) * 1000) / 1000) + " anim " +
                               Num(std::round(Get(w, var::delta_image_speed) * 1000) / 1000));
        }
        // A crash at full speed into a wall right ahead.
        struct Crash {
            double gloves, plant;
        };
        for (const Crash& k : {Crash{0, 0}, Crash{1, 0}, Crash{0, 1}, Crash{1, 2}}) {
            CInstance* w = MakeBoss(c, 100, 120, 3);
            Live(Create(c, 112, 112, 0, kWall));
            Set(w, var::attack_type_selected, 1);
            Set(w, var::attack_type, 1);
            Set(w, var::attack_cycle, 1);
            Set(w, var::roll_spd, 4);
            Set(w, var::roll_spd_max, 4);
            Set(w, var::roll_bounce, 2);
            Set(w, var::dir, 0);
            script::SetGlobal(var::inv_rubber_gloves, k.gloves);
            script::SetGlobal(var::artefact_deadly_plant, k.plant);
            const double before = script::BuiltinReal(c, c, builtin::instance_number, kPuddle);
            Attack(w);
            const double made = script::BuiltinReal(c, c, builtin::instance_number, kPuddle) - before;
            run.harness.Report("puddles " + Num(k.gloves) + " " + Num(k.plant) + " = " + Num(made) + " at " +
                               Num(Get(w, var::x)) + " dir " + Num(std::round(Get(w, var::dir))) + " bounce " +
                               Num(Get(w, var::roll_bounce)) + " shake " + Num(script::GetGlobal(var::ss_amp)));
        }
    };
    const auto lines = controllerstep::Lines(run.Run(4));
    for (const char* k :
         {"max 100/100", "max 61/100", "max 60/100", "max 31/100", "max 30/100", "max 1/100", "max 6/10", "max 3/10"}) {
        const std::string got = lines.count(k) ? lines.at(k) : "missing";
        const size_t w = got.find(" want ");
        EXPECT_TRUE(w != std::string::npos && got.substr(0, w) == got.substr(w + 6)) << k << ": " << got;
    }
    EXPECT_EQ(lines.at("bounces 1"), "2-4");
    EXPECT_EQ(lines.at("bounces 2"), "3-4");
    EXPECT_EQ(lines.at("bounces 3"), "2-3");
    // 0.2 × 1.05^58 is 3.38, just short of 3.4: at t 1 the 59th step clamps,
    // at t 2 the 30th.
    EXPECT_EQ(lines.at("spin-up 1"), "59 steps to 3.4 shake 1");
    EXPECT_EQ(lines.at("spin-up 2"), "30 steps to 3.4 shake 1");
    // From (100,60) towards the centre (272,192): 322.5 degrees, a hair under.
    EXPECT_EQ(lines.at("spin-up crash"), "puddles 6 at 100 dir 322 bounce 2 to centre 1 shake 1 speed 0.21 anim 0.12");
    // Towards the centre (272,192) from (100,120): 337 degrees, one bounce used.
    EXPECT_EQ(lines.at("puddles 0 0"), "6 at 100 dir 337 bounce 1 shake 3");
    const std::string gloves = lines.at("puddles 1 0");
    EXPECT_TRUE(gloves == "3 at 100 dir 337 bounce 1 shake 3" || gloves == "4 at 100 dir 337 bounce 1 shake 3")
        << gloves;
    EXPECT_EQ(lines.at("puddles 0 1"), "8 at 100 dir 337 bounce 1 shake 3");
    const std::string both = lines.at("puddles 1 2");
    EXPECT_TRUE(both == "7 at 100 dir 337 bounce 1 shake 3" || both == "8 at 100 dir 337 bounce 1 shake 3") << both;
}

// A bone throw driven as its animations and alarm drive it: a bone leaves
// once per throwing animation, the first ones at the target give or take 10
// degrees, the last one ahead of a running target (straight at a still one)
// with its sparks on; nothing happens while the boss reacts to a hit; the
// last bone ends the throwing, and a bone back is eaten in that same step.
TEST(GraveyardBossAttack, ABoneThrowAimsAndCounts) {
    enemytest::EnemyRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Away(p);
        Set(p, var::x, 272);
        Set(p, var::y, 100);
        struct Case {
            const char* name;
            double speedX, speedY, facing;
        };
        for (const Case& k : {Case{"still", 0, 0, 0}, Case{"running right", 2, 0, 0}, Case{"running up", 0, 1.5, 90}}) {
            CInstance* b = MakeBoss(c, 272, 192, 3);
            Set(p, var::player_speed_x, k.speedX);
            Set(p, var::player_speed_y, k.speedY);
            Set(p, var::dir, k.facing);
            Attack(b);  // the choice: a throw, as level 3 opens
            const bool setUp =
                Get(b, var::sprite_index) == game::sprite::s_graveyard_boss_set_up && Get(b, var::attack_cycle) == 0;
            Set(b, var::attack_cycle, 1);  // the set-up animation has ended
            std::string dirs, specials, blocked;
            int32_t made = 0;
            for (int32_t throwNo = 0; throwNo < 3; ++throwNo) {
                const double before = script::BuiltinReal(c, c, builtin::instance_number, kBone);
                Attack(b);  // a throw starts
                const bool started =
                    Get(b, var::sprite_index) == game::sprite::s_graveyard_boss_throw && Get(b, var::attack) == 0;
                Set(b, var::image_index, 1.5);
                Set(b, var::hit_on_attack, 1);
                Attack(b);
                blocked += script::BuiltinReal(c, c, builtin::instance_number, kBone) == before ? "" : "!";
                Set(b, var::hit_on_attack, 0);
                if (throwNo == 2) Set(b, var::eat_bone, 1);
                Attack(b), Attack(b);  // twice above frame 1: still one bone
                const double count = script::BuiltinReal(c, c, builtin::instance_number, kBone) - before;
                made += int32_t(count);
                const double bone = script::BuiltinReal(c, c, builtin::instance_find, kBone,
                                                        script::BuiltinReal(c, c, builtin::instance_number, kBone) - 1);
                CInstance* o = Live(bone);
                if (!started || count != 1 || !o) return run.harness.Report(std::string(k.name) + " = throw failed");
                const double d = Get(o, var::dir);
                if (throwNo < 2) {
                    const double off = d - 90;  // the target is straight up
                    dirs += off == std::floor(off) && off >= -10 && off <= 10 ? "spread " : "off " + Num(d) + " ";
                } else {
                    dirs += Num(std::round(d * 10) / 10);
                }
                specials += Num(Get(o, var::special));
                Set(b, var::attack, 1), Set(b, var::bone_emitted, 0);  // alarm 1
            }
            run.harness.Report(std::string(k.name) + " = set-up " + (setUp ? "yes" : "no") + " bones " +
                               std::to_string(made) + " " + dirs + " special " + specials + " blocked" + blocked +
                               " cycle " + Num(Get(b, var::attack_cycle)) + " eating " +
                               Num(Get(b, var::sprite_index)) + " eat_bone " + Num(Get(b, var::eat_bone)) + " shake " +
                               Num(script::GetGlobal(var::ss_amp)) + " " + Num(script::GetGlobal(var::ss_f)));
            // A bone back while the boss reacts to a hit waits for the reaction
            // to end and is eaten then.
            Set(b, var::sprite_index, game::sprite::s_graveyard_boss_hit), Set(b, var::eat_bone, 1),
                Set(b, var::hit_on_attack, 1);
            Attack(b);
            std::string later = Num(Get(b, var::sprite_index)) + "/" + Num(Get(b, var::eat_bone));
            Set(b, var::hit_on_attack, 0);
            Attack(b);
            later += " then " + Num(Get(b, var::sprite_index)) + "/" + Num(Get(b, var::eat_bone));
            run.harness.Report(std::string(k.name) + " back in a hit = " + later);
        }
    };
    const auto lines = controllerstep::Lines(run.Run(4));
    for (const char* k : {"still back in a hit", "running right back in a hit", "running up back in a hit"})
        EXPECT_EQ(lines.count(k) ? lines.at(k) : "missing", "2106/1 then 2102/0") << k;
    const std::string tail = " special 001 blocked cycle 2 eating 2102 eat_bone 0 shake 1 0.2";
    EXPECT_EQ(lines.at("still"), "set-up yes bones 3 spread spread 90" + tail);
    // Aimed from (272,192) at 80 to 160 px right of (272,100): 29.9 to 49.0 degrees.
    const std::string right = lines.at("running right");
    const double led = std::atof(right.substr(right.find("spread spread ") + 14).c_str());
    EXPECT_TRUE(led >= 29.8 && led <= 49.1) << right;
    EXPECT_NE(right.find("bones 3 spread spread "), std::string::npos) << right;
    EXPECT_NE(right.find(tail), std::string::npos) << right;
    // Running up, 60 to 120 px ahead of the target: still straight up.
    EXPECT_EQ(lines.at("running up"), "set-up yes bones 3 spread spread 90" + tail);
}

// Bones flying through four players: only the one moving, hurtable and
// without a shield of their own is hurt, by twice the enemies' damage,
// pushed along the bone's flight, in the boss's name.
TEST(GraveyardBossBone, HurtsOnlyMovingPlayersWithoutAShield) {
    enemytest::EnemyRun run;
    run.level.players = 4;
    run.harness.WatchEvent(game::event::o_graveyard_boss_bone_Step_0,
                           [held = run.dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    struct Hit {
        double player, damage, knock, fade, from, attacker, bossId;
    };
    auto hits = std::make_shared<std::vector<Hit>>();
    auto sounds = std::make_shared<int32_t>(0);
    run.harness.WatchScript(game::row::HitPlayer, [hits](CInstance*, CInstance*, int argc, ScriptValue** a) {
        double v[9] = {};
        for (int i = 0; i < 9 && i < argc; ++i)
            v[i] = a[i] && script::IsNumber(*a[i]) ? ScriptValue_ToReal(*a[i]) : -99;
        hits->push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[8]});
    });
    run.harness.WatchScript(game::row::PlayNewSound, [sounds](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (argc > 0 && a[0] && ScriptValue_ToReal(*a[0]) == 247) ++*sounds;
    });
    auto boss = std::make_shared<double>(-1);
    run.setUp = [&run, boss](int32_t, CInstance* c) {
        CInstance* b = MakeBoss(c, 60, 250, 1);
        if (!b) return run.harness.Report("no boss");
        *boss = double(b->id);
        script::SetGlobal(var::mp_enemies_damage, 1.5);
        script::SetGlobal(var::boss_id, 7);
        for (int32_t slot = 0; slot < 4; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            if (!p) return run.harness.Report("no player " + std::to_string(slot));
            Set(p, var::x, 200), Set(p, var::y, 40 + 50 * slot);
            Set(p, var::state, kMove), Set(p, var::invincible, 0), Set(p, var::player_lives, 5);
            Set(Live(Create(c, 150, 40 + 50 * slot, -100, kBone)), var::dir, 0);
        }
        const double shield = Create(c, 440, 20, 0, kShield);
        Set(Live(shield), var::owner, Get(run.PlayerIn(1), var::id));
    };
    constexpr int32_t kFrames = 3 + 40;
    run.beforeStep = [&run, hits, sounds, boss](int32_t frame, CInstance*) {
        if (frame <= run.enterFrame) return;
        // The others held where they are: one in another state, one invincible.
        if (CInstance* p = run.PlayerIn(2)) Set(p, var::state, game::row::PlayerHitState);
        if (CInstance* p = run.PlayerIn(3)) Set(p, var::invincible, 1);
        if (frame != kFrames - 1) return;
        std::string who;
        for (const Hit& h : *hits) {
            int32_t slot = -1;
            for (int32_t s = 0; s < 4; ++s)
                if (run.PlayerIn(s) && Get(run.PlayerIn(s), var::id) == h.player) slot = s;
            who += std::to_string(slot);
        }
        run.harness.Report("hit slots = " + who);
        if (!hits->empty()) {
            const Hit& h = hits->front();
            run.harness.Report(
                "first hit = damage " + Num(h.damage) + " knock " + Num(h.knock) + " " + Num(h.fade) + " from " +
                (h.from >= 150 && h.from <= 210 && h.from == std::floor(h.from) ? "behind" : Num(h.from)) +
                " attacker " + (h.attacker == *boss ? "boss" : Num(h.attacker)) + " boss_id " + Num(h.bossId));
        }
        run.harness.Report("hit sounds = " + std::to_string(*sounds) + " of " + std::to_string(hits->size()));
    };
    const auto lines = controllerstep::Lines(run.Run(kFrames));
    const std::string slots = lines.count("hit slots") ? lines.at("hit slots") : "missing";
    EXPECT_TRUE(!slots.empty() && slots.find_first_not_of('0') == std::string::npos) << slots;
    EXPECT_EQ(lines.at("first hit"), "damage 3 knock 3 0.1 from behind attacker boss boss_id 7");
    EXPECT_EQ(lines.at("hit sounds"), std::to_string(slots.size()) + " of " + std::to_string(slots.size()));
}

// The slow-down from full speed in the open: the speed falls 0.1 × t a step
// and the roll ends in the step it would reach the animation ceiling,
// back to idle with the loop silent and the next attack 0.3 to 0.5 s away.
TEST(GraveyardBossAttack, TheRollSlowsDownAndEnds) {
    enemytest::EnemyRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        Away(run.PlayerIn(0));
        struct Case {
            double t, max;
        };
        for (const Case& k : {Case{1, 3.4}, Case{2, 3.4}, Case{1, 4}, Case{2, 3.7}}) {
            CInstance* b = MakeBoss(c, 272, 192, 1);
            const double sound =
                script::ScriptReal(c, c, game::row::PlayNewSound, game::sound::snd_graveyard_boss_roll, 1, -1);
            Set(b, var::rolling_sound, sound);
            Set(b, var::attack_type_selected, 1), Set(b, var::attack_type, 1), Set(b, var::attack_cycle, 2);
            Set(b, var::state, game::row::GraveyardBossAttackState);
            Set(b, var::roll_spd, k.max), Set(b, var::roll_spd_max, k.max), Set(b, var::dir, 180);
            script::SetGlobal(var::dtr, k.t);
            int32_t steps = 0;
            double volume = -1;
            while (Get(b, var::state) == game::row::GraveyardBossAttackState && steps < 100) {
                Attack(b), ++steps;
                if (steps == 1 && Live(sound)) volume = Get(Live(sound), var::loop_volume);
            }
            const double left = 272 - Get(b, var::x);
            run.harness.Report(
                "slow " + Num(k.t) + " " + Num(k.max) + " = " + std::to_string(steps) + " steps, left " +
                Num(std::round(left * 100) / 100) + ", first volume " + Num(std::round(volume * 1000) / 1000) +
                ", then " + (Live(sound) ? Num(Get(Live(sound), var::loop_volume)) : std::string("gone")) +
                ", sprite " + Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::delta_image_speed)) + " cycle " +
                Num(Get(b, var::attack_cycle)) + " selected " + Num(Get(b, var::attack_type_selected)) + " alarm " +
                (Get(b, var::delta_alarm, 0) >= 18 && Get(b, var::delta_alarm, 0) <= 30
                     ? "ok"
                     : Num(Get(b, var::delta_alarm, 0))));
        }
        script::SetGlobal(var::dtr, 1);
    };
    const auto lines = controllerstep::Lines(run.Run(4));
    // The speed after k steps is top - 0.1 t k; the roll ends in the first step
    // that would bring it to the ceiling (0.44, 0.5, 0.47) and moves in all the
    // steps before it: at 3.4 and t 1 in step 30 after 29 moves, 55.1 px.
    const std::string tail = ", then 0, sprite 2099 0.12 cycle 0 selected 0 alarm ok";
    EXPECT_EQ(lines.at("slow 1 3.4"), "30 steps, left 55.1, first volume 0.971" + tail);
    EXPECT_EQ(lines.at("slow 2 3.4"), "15 steps, left 53.2, first volume 0.941" + tail);
    EXPECT_EQ(lines.at("slow 1 4"), "35 steps, left 76.5, first volume 0.975" + tail);
    EXPECT_EQ(lines.at("slow 2 3.7"), "17 steps, left 64, first volume 0.946" + tail);
}

// The last bone's sparks: at least 10 px apart while it flies out, none from
// a plain bone; each spark slows by 0.9^t down to 0.2 and then drifts until
// its animation ends. A bone told to go on its first step goes at once.
TEST(GraveyardBossBone, SparksTrailTheLastBoneAndABoneToldToGoGoes) {
    enemytest::EnemyRun run;
    run.harness.WatchEvent(game::event::o_graveyard_boss_bone_Step_0,
                           [held = run.dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    run.harness.WatchEvent(game::event::o_graveyard_boss_bone_spark_Step_0,
                           [held = run.dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [&run, ids](int32_t, CInstance* c) {
        Away(run.PlayerIn(0));
        MakeBoss(c, 40, 250, 1);
        for (double special : {1.0, 0.0}) {
            CInstance* o = Live(Create(c, 100, special ? 60 : 120, -100, kBone));
            Set(o, var::dir, 0), Set(o, var::special, special);
            ids->push_back(double(o->id));
        }
        CInstance* gone = Live(Create(c, 100, 180, -100, kBone));
        Set(gone, var::destroy_now, 1);
        ids->push_back(double(gone->id));
    };
    constexpr int32_t kFrames = 3 + 60;
    auto speeds = std::make_shared<std::vector<double>>();
    auto firstSpark = std::make_shared<double>(-1);
    auto born = std::make_shared<std::map<int32_t, double>>();  // each spark's y where first seen
    run.harness.WatchEvent(game::event::o_graveyard_boss_bone_spark_Step_0, [born](CInstance* self, CInstance*) {
        if (self && !born->count(self->id)) (*born)[self->id] = Get(self, var::y);
    });
    run.beforeStep = [&run, ids, speeds, firstSpark, born](int32_t frame, CInstance*) {
        if (frame <= run.enterFrame) return;
        if (*firstSpark < 0)
            for (const gameharness::InstanceRecord& r : run.harness.created)
                if (r.object == kSpark) *firstSpark = r.id;
        if (CInstance* s = Live(*firstSpark)) speeds->push_back(Get(s, var::spd));
        if (frame != kFrames - 1) return;
        // Sparks by the lane they were made in (they drift at most a few
        // pixels off it): the leading bone's at y 60, the plain one's at 120.
        int32_t lead = 0, plain = 0;
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            if (r.object != kSpark) continue;
            const double y = born->count(r.id) ? born->at(r.id) : -1;
            lead += std::fabs(y - 60) <= 12;
            plain += std::fabs(y - 120) <= 12;
        }
        // 58 steps of 2.4 px out: 139 px, a spark every 10 to 15 px after the first 10 to 15.
        run.harness.Report("sparks = " + std::string(lead >= 8 && lead <= 14 ? "spaced" : std::to_string(lead)) +
                           " plain " + std::to_string(plain));
        std::string decay;
        for (size_t i = 1; i < speeds->size(); ++i) {
            const double a = (*speeds)[i - 1], b = (*speeds)[i];
            decay += a > 0.2 ? (std::fabs(b - a * 0.9) < 1e-4 ? "" : "x") : (b == a ? "" : "y");
        }
        run.harness.Report("spark decay = " + decay + " ends " +
                           (speeds->size() > 20 && speeds->size() < 40 ? "ok" : std::to_string(speeds->size())) +
                           " last " + Num(std::round(speeds->back() * 1000) / 1000));
        int32_t gone = -1;
        for (const gameharness::InstanceRecord& r : run.harness.destroyed)
            if (r.id == (*ids)[2]) gone = r.frame - run.enterFrame;
        run.harness.Report("told to go = step " + std::to_string(gone));
    };
    const auto lines = controllerstep::Lines(run.Run(kFrames));
    EXPECT_EQ(lines.at("sparks"), "spaced plain 0");
    EXPECT_EQ(lines.at("spark decay"), " ends ok last 0.197");  // 2 × 0.9^22, the first at or below 0.2
    EXPECT_EQ(lines.at("told to go"), "step 0");
}

// A bone thrown right at a wall: no move on its first step, 2.4 × dtr a step
// out, one strike, back once 8 px past the strike point, eaten within 7 px
// of the boss; a pause holds it where it is.
class GraveyardBoneAt : public ::testing::TestWithParam<double> {};

TEST_P(GraveyardBoneAt, OutIntoTheWallBackAndEaten) {
    const double dtr = GetParam();
    enemytest::EnemyRun run(dtr);
    run.harness.WatchEvent(game::event::o_graveyard_boss_bone_Step_0,
                           [held = run.dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    auto boss = std::make_shared<double>(-1), bone = std::make_shared<double>(-1);
    auto sounds = std::make_shared<int32_t>(0);
    run.harness.WatchScript(game::row::PlayNewSound, [sounds](CInstance*, CInstance*, int argc, ScriptValue** a) {
        if (argc > 0 && a[0]) {
            const double s = ScriptValue_ToReal(*a[0]);
            if (s >= 248 && s <= 250) ++*sounds;
        }
    });
    struct Seen {
        double lastX = 100, strikeX = -1, turnX = -1, maxStep = 0;
        int32_t firstMove = -1, eaten = -1, pausedMoves = 0;
    };
    auto seen = std::make_shared<Seen>();
    constexpr int32_t kPauseFrom = 8, kPauseTo = 12;
    run.setUp = [&run, boss, bone](int32_t, CInstance* c) {
        Away(run.PlayerIn(0));
        CInstance* b = MakeBoss(c, 100, 150, 1);
        if (!b) return run.harness.Report("no boss");
        *boss = double(b->id);
        Create(c, 152, 142, 0, kWall);
        *bone = Create(c, 100, 150, -151, kBone);
        Set(Live(*bone), var::dir, 0);
    };
    const int32_t frames = 3 + int32_t(std::ceil(90 / dtr)) + (kPauseTo - kPauseFrom);
    run.beforeStep = [&run, boss, bone, seen, frames](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        script::SetGlobal(var::paused, step >= kPauseFrom && step < kPauseTo ? 1 : 0);
        CInstance* o = Live(*bone);
        if (o && step > 0) {
            const double x = Get(o, var::x);
            if (x != seen->lastX && seen->firstMove < 0) seen->firstMove = step;
            if (step > kPauseFrom && step <= kPauseTo && x != seen->lastX) ++seen->pausedMoves;
            seen->maxStep = std::max(seen->maxStep, std::fabs(x - seen->lastX));
            if (Get(o, var::delay_go_back) == 1 && seen->strikeX < 0) seen->strikeX = Get(o, var::wait_dist_x);
            if (Get(o, var::go_back) == 1 && seen->turnX < 0) seen->turnX = x;
            seen->lastX = x;
        } else if (!o && seen->eaten < 0 && step > 0) {
            seen->eaten = step;
        }
        if (frame != frames - 1) return;
        CInstance* b = Live(*boss);
        run.harness.Report("first move = " + std::to_string(seen->firstMove));
        run.harness.Report("step = " + Num(std::round(seen->maxStep * 100) / 100));
        run.harness.Report("strike = " + std::string(seen->strikeX >= 144 && seen->strikeX < 152 + 2.4 * *run.dtr
                                                         ? "at the wall"
                                                         : Num(seen->strikeX)));
        const double sunk = seen->turnX - seen->strikeX;
        run.harness.Report("sunk = " + std::string(sunk >= 8 && sunk < 8 + 2.4 * *run.dtr + 1e-6 ? "8+" : Num(sunk)));
        // Last seen at 7 px or more from the boss, gone within the next step.
        const double left = seen->lastX - 100, next = left - 2.4 * *run.dtr;
        run.harness.Report("eaten = " + std::string(seen->eaten > 0 ? "yes" : "no") + " near " +
                           std::string(left >= 7 && std::fabs(next) < 7 ? "boss" : Num(seen->lastX)));
        run.harness.Report("eat_bone = " + (b ? Num(Get(b, var::eat_bone)) : std::string("no boss")));
        run.harness.Report("paused moves = " + std::to_string(seen->pausedMoves));
    };
    run.beforeStep = [inner = run.beforeStep, sounds, &run, frames](int32_t frame, CInstance* c) {
        inner(frame, c);
        if (frame == frames - 1) run.harness.Report("strike sounds = " + std::to_string(*sounds));
    };
    const auto lines = controllerstep::Lines(run.Run(frames));
    EXPECT_EQ(lines.at("first move"), "2");
    EXPECT_EQ(lines.at("step"), Num(2.4 * dtr));
    EXPECT_EQ(lines.at("strike"), "at the wall");
    EXPECT_EQ(lines.at("sunk"), "8+");
    EXPECT_EQ(lines.at("eaten"), "yes near boss");
    EXPECT_EQ(lines.at("eat_bone"), "1");
    EXPECT_EQ(lines.at("paused moves"), "0");
    EXPECT_EQ(lines.at("strike sounds"), "1");
}

INSTANTIATE_TEST_SUITE_P(FrameFactors, GraveyardBoneAt, ::testing::Values(1.0, 2.0));

}  // namespace grave_attack_test
