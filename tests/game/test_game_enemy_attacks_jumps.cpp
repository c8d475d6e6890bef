// Enemy attacks: the arc jump and the creeping lunge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/EnemySupport.h"

namespace enemy_attacks_jumps {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kMarker = 611;        // o_foofoo_target: an inert instance to aim at
constexpr int32_t kWall = 0;            // a solid rock, an o_LevelObject
constexpr int32_t kLevelObject = 403;   // o_LevelObject
constexpr int32_t kSmokeSmall = 831;    // o_smoke_small
constexpr double kLungeKind = 12;
constexpr double kRestingSprite = 1812;
constexpr double kHitSound = 747;

inline double MakeOf(CInstance* c, int32_t object, double x, double y) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, 0, object);
}

inline bool Alive(CInstance* c, double id) {
    return id >= 0 && script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, id));
}

// A kind-12 enemy held where it stands, then sent into its attack at
// `dest` as its movement states send it, lunging at `spd`.
inline CInstance* Lunger(CInstance* c, double x, double y, double dest, double spd) {
    using namespace script;
    CInstance* e = enemytest::Find(enemytest::Make(c, kLungeKind, x, y));
    if (!e) return nullptr;
    enemytest::HoldStill(e);
    Set(e, var::enemy_attack_spd, spd);
    Set(e, var::slow_down_mp, 1);
    Set(e, var::mud_mp, 1);
    Set(e, var::enemy_dest, dest);
    Set(e, var::attack_wait, 1);
    Set(e, var::state, game::row::EnemyAttackState);
    return e;
}

inline std::string Creep(CInstance* c, CInstance* e) {
    const double sound = script::Get(e, var::creep_attack_sound);
    return Alive(c, sound) ? Num(script::GetOf(int32_t(sound), var::loop_volume)) : "none";
}

// --- Lunges, re-aims and the end ---------------------------------------------

// A lunge at a target D pixels away moves D / (spd x dtr) steps, stops on
// the next, re-aims three times (each at the target it already stands on,
// which stops it at once) and ends on the step after the third re-aim: the
// resting sprite, roaming, kept from players for one to two
// seconds, no longer hurtable, its creep loop silent. While it lunges it
// can be hurt and its loop is heard; it starts with two to four puffs of
// dust along its heading.
TEST(EnemyCreepingLunge, LungesAtItsTargetReAimsThreeTimesAndEndsRoaming) {
    struct Case {
        double dist, spd, dir;
    };
    const std::vector<Case> cases = {{40, 2, 0}, {24, 2, 90}, {36, 1.5, 180}, {64, 4, 270}, {0, 2, 0}};
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        struct Watch {
            CInstance* e = nullptr;
            double dir = 0;
            int32_t ended = -1;
            std::string during;
        };
        std::vector<Watch> watches(cases.size());
        size_t smokes0 = 0;
        run.setUp = [&](int32_t, CInstance* c) {
            smokes0 = run.harness.created.size();
            for (size_t i = 0; i < cases.size(); ++i) {
                const Case& k = cases[i];
                const double x = 200 + 150 * double(i), y = 300;
                const double tx = x + k.dist * std::cos(k.dir * M_PI / 180);
                const double ty = y - k.dist * std::sin(k.dir * M_PI / 180);
                watches[i].e = Lunger(c, x, y, MakeOf(c, kMarker, std::round(tx), std::round(ty)), k.spd);
                if (!watches[i].e) return run.harness.Report("no enemy");
            }
        };
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            using namespace script;
            if (frame == 4) {
                // After the first step: the dust of each enemy's start.
                for (Watch& w : watches) {
                    int32_t n = 0;
                    bool fits = true;
                    for (size_t j = smokes0; j < run.harness.created.size(); ++j) {
                        const gameharness::InstanceRecord& r = run.harness.created[j];
                        if (r.object != kSmokeSmall || !Alive(c, r.id)) continue;
                        if (std::fabs(GetOf(r.id, var::x) - Get(w.e, var::a_start_x)) > 0.5) continue;
                        ++n;
                        const double spd = GetOf(r.id, var::smoke_spd);
                        const double off = GetOf(r.id, var::smoke_dir) - Get(w.e, var::dir);
                        fits = fits && spd >= 0.5 && spd <= 1.5 && std::fabs(off) <= 15 && Eq(off, std::round(off));
                    }
                    w.during = "dust " + std::string(n >= 2 && n <= 4 && fits ? "2-4 fitting" : "wrong " + Num(n)) +
                               " hurtable " + Num(Get(w.e, var::can_take_damage)) + " creep " + Creep(c, w.e);
                }
            }
        };
        // What the attack's end left, seen as the roam state takes over.
        run.harness.WatchScript(game::row::EnemyRoamState, [&](CInstance* self, CInstance*, int, ScriptValue**) {
            using namespace script;
            CInstance* c = controllerstep::Controller();
            for (size_t i = 0; i < watches.size(); ++i) {
                Watch& w = watches[i];
                if (w.e != self || w.ended >= 0 || !c) continue;
                w.ended = run.harness.FramesStarted() - 1 - 3;
                const double alarm = Get(w.e, var::delta_alarm, 6);
                const double qf = GetGlobal(var::qf_speed);
                run.harness.Report(
                    "dtr " + Num(dtr) + " case " + Num(double(i)) + ": steps " + Num(w.ended) + " " + w.during +
                    " then sprite " + Num(Get(w.e, var::sprite_index)) + " wait " + Num(Get(w.e, var::attack_wait)) + " now " +
                    Num(Get(w.e, var::attack_now)) + " count " + Num(Get(w.e, var::attack_count)) + " held " +
                    Num(Get(w.e, var::dont_go_to_player)) + " alarm6 " +
                    (alarm >= std::round(qf) - 0.01 && alarm <= std::round(2 * qf) + 0.01 ? "1-2 s" : Num(alarm)) +
                    " hurtable " + Num(Get(w.e, var::can_take_damage)) + " creep " + Creep(c, w.e));
            }
        });
        const std::string got = run.Run(60);
        std::string want;
        for (size_t i = 0; i < cases.size(); ++i) {
            const double moves = std::ceil(cases[i].dist / (cases[i].spd * dtr) - 1e-9);
            want += "dtr " + Num(dtr) + " case " + Num(double(i)) + ": steps " + Num(moves + 4) +
                    " dust 2-4 fitting hurtable 1 creep 1 then sprite " + Num(kRestingSprite) +
                    " wait 1 now 0 count 3 held 1 alarm6 1-2 s hurtable 0 creep 0\n";
        }
        // Results come in the order the attacks end.
        std::vector<std::string> gotLines, wantLines;
        for (std::string* text : {const_cast<std::string*>(&got), &want}) {
            std::vector<std::string>& lines = text == &want ? wantLines : gotLines;
            size_t p = 0;
            while (p < text->size()) {
                const size_t q = text->find('\n', p);
                lines.push_back(text->substr(p, q - p));
                p = q == std::string::npos ? text->size() : q + 1;
            }
        }
        std::sort(gotLines.begin(), gotLines.end());
        std::sort(wantLines.begin(), wantLines.end());
        EXPECT_EQ(gotLines, wantLines) << got;
    }
}

// --- Walls -------------------------------------------------------------------

// A wall met within the first quarter of the lunge only turns the enemy (it
// stays where it stood, the lunge still running); met later, the enemy
// creeps up to the wall pixel by pixel and stops flush against it.
TEST(EnemyCreepingLunge, AWallEarlyTurnsTheLungeAndALateOneStopsItFlush) {
    struct Case {
        double wallAt;  // the wall's centre, pixels ahead of the enemy
        bool turns;
    };
    // The target lies 80 px ahead: a quarter is 20 px.
    const std::vector<Case> cases = {{14, true}, {60, false}, {45, false}};
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        std::vector<CInstance*> es(cases.size(), nullptr);
        std::vector<bool> done(cases.size(), false);
        run.setUp = [&](int32_t, CInstance* c) {
            for (size_t i = 0; i < cases.size(); ++i) {
                const double x = 200, y = 200 + 120 * double(i);
                MakeOf(c, kWall, x + cases[i].wallAt, y);
                es[i] = Lunger(c, x, y, MakeOf(c, kMarker, x + 80, y), 3);
                if (!es[i]) return run.harness.Report("no enemy");
            }
        };
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            using namespace script;
            for (size_t i = 0; i < cases.size(); ++i) {
                CInstance* e = es[i];
                if (done[i] || frame < 4) continue;
                const double x = Get(e, var::x), y = Get(e, var::y);
                if (cases[i].turns) {
                    done[i] = true;
                    run.harness.Report("case " + Num(double(i)) + ": moved " + Num(x - 200) + " stop " +
                                       Num(Get(e, var::stop_moving)) + " now " + Num(Get(e, var::attack_now)) +
                                       " heading whole " + Num(Eq(Get(e, var::dir), std::round(Get(e, var::dir)))));
                    continue;
                }
                // The step that stopped at the wall re-aimed from there.
                if (!Eq(Get(e, var::attack_count), 2)) continue;
                done[i] = true;
                const bool flush = !Truth(BuiltinReal(e, c, builtin::place_meeting, x, y, kLevelObject)) &&
                                   Truth(BuiltinReal(e, c, builtin::place_meeting, x + 1, y, kLevelObject));
                run.harness.Report("case " + Num(double(i)) + ": flush " + Num(flush) + " past quarter " + Num(x - 200 >= 20) + " on line " + Num(Eq(y, 200 + 120 * double(i))));
            }
        };
        const std::string got = run.Run(60);
        std::string want;
        for (size_t i = 0; i < cases.size(); ++i)
            if (cases[i].turns) want += "case " + Num(double(i)) + ": moved 0 stop 0 now 1 heading whole 1\n";
        // The others report as they reach their walls, the nearest first.
        std::vector<size_t> order;
        for (size_t i = 0; i < cases.size(); ++i)
            if (!cases[i].turns) order.push_back(i);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return cases[a].wallAt < cases[b].wallAt; });
        for (size_t i : order) want += "case " + Num(double(i)) + ": flush 1 past quarter 1 on line 1\n";
        EXPECT_EQ(got, want) << "dtr " << dtr;
    }
}

}  // namespace enemy_attacks_jumps
