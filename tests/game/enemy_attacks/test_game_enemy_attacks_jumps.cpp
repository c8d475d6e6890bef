// Enemy attacks: the arc jump and the creeping lunge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemy_attacks_jumps {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kMarker = game::object::o_foofoo_target;        // an inert instance to aim at
constexpr int32_t kWall = game::object::o_swamp_solid_rock_00;            // a solid rock, an o_LevelObject
constexpr int32_t kLevelObject = game::object::o_LevelObject;
constexpr double kLungeKind = 12;
constexpr double kRestingSprite = game::sprite::s_creeping_lunger_idle;
constexpr double kHitSound = game::sound::snd_creeping_lunge_hit;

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
        enemytest::EnemyRun run(dtr);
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
                        if (r.object != game::object::o_smoke_small || !Alive(c, r.id)) continue;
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
                // The end sets the alarm to a whole number of steps, and the
                // end of that step has already counted it down once by dtr.
                const double alarm = Get(w.e, var::delta_alarm, 6);
                const double set = alarm + dtr;
                const double qf = GetGlobal(var::qf_speed);
                run.harness.Report(
                    "dtr " + Num(dtr) + " case " + Num(double(i)) + ": steps " + Num(w.ended) + " " + w.during +
                    " then sprite " + Num(Get(w.e, var::sprite_index)) + " wait " + Num(Get(w.e, var::attack_wait)) + " now " +
                    Num(Get(w.e, var::attack_now)) + " count " + Num(Get(w.e, var::attack_count)) + " held " +
                    Num(Get(w.e, var::dont_go_to_player)) + " alarm6 " +
                    (Eq(set, std::round(set)) && set >= std::round(qf) - 0.01 && set <= std::round(2 * qf) + 0.01
                         ? "1-2 s"
                         : Num(alarm)) +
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
        enemytest::EnemyRun run(dtr);
        std::vector<CInstance*> es(cases.size(), nullptr);
        std::vector<bool> done(cases.size(), false);
        run.setUp = [&](int32_t, CInstance* c) {
            for (size_t i = 0; i < cases.size(); ++i) {
                const double x = 200, y = 200 + 120 * double(i);
                MakeOf(c, kWall, x + cases[i].wallAt - 8, y - 8);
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

// --- Players touched ----------------------------------------------------------

// The first overlap with a player ends the lunge: each live, vulnerable
// player overlapping it is hit once, in the lunge's name, knocked back
// against the heading, with the kind's hit sound and a shake; an invincible
// or dead player takes nothing but stops the lunge all the same. No re-aim follows, and the attack ends
// on the fifth step after the contact.
TEST(EnemyCreepingLunge, TouchingAPlayerHitsOncePausesFourStepsAndEnds) {
    struct Case {
        const char* what;
        bool dead, invincible;
        double dir;
    };
    const std::vector<Case> cases = {{"alive", false, false, 0},
                                     {"dead", true, false, 90},
                                     {"invincible", false, true, 200}};
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        run.level.players = 3;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        struct Watch {
            CInstance* e = nullptr;
            double player = -1;
            int32_t contact = -1, ended = -1;
            std::string hits;
        };
        std::vector<Watch> watches(cases.size());
        run.setUp = [&](int32_t, CInstance* c) {
            using namespace script;
            for (size_t i = 0; i < cases.size(); ++i) {
                const Case& k = cases[i];
                CInstance* p = run.PlayerIn(int32_t(i));
                if (!p) return run.harness.Report("no player");
                const double x = 200 + 200 * double(i), y = 300;
                Set(p, var::x, std::round(x + 40 * std::cos(k.dir * M_PI / 180)));
                Set(p, var::y, std::round(y - 40 * std::sin(k.dir * M_PI / 180)));
                Set(p, var::invincible, k.invincible ? 1 : 0);
                Set(p, var::player_lives, k.dead ? 0 : 5);
                watches[i].player = p->id;
                CInstance* e = Lunger(c, x, y, p->id, 2);
                if (!e) return run.harness.Report("no enemy");
                Set(e, var::enemy_attack_spd, 2);
                Set(e, var::slow_down_mp, 1);
                Set(e, var::mud_mp, 1);
                watches[i].e = e;
            }
        };
        run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 9) return;
            for (Watch& w : watches) {
                if (!w.e || ScriptValue_ToReal(*args[5]) != double(w.e->id)) continue;
                w.hits += " hit " + std::string(ScriptValue_ToReal(*args[0]) == w.player ? "target" : "other") +
                          " damage " + Num(ScriptValue_ToReal(*args[1])) + " knock " +
                          Num(ScriptValue_ToReal(*args[2])) + " " + Num(ScriptValue_ToReal(*args[3])) + " against " +
                          Num(ScriptValue_ToReal(*args[4]) - script::Get(w.e, var::dir)) + " by self " +
                          Num(ScriptValue_ToReal(*args[8]) == double(w.e->id));
            }
        });
        run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance*, CInstance* other, int argc, ScriptValue** args) {
            if (argc < 3 || ScriptValue_ToReal(*args[0]) != kHitSound) return;
            for (Watch& w : watches)
                if (other == w.e)
                    w.hits += " sound " + Num(ScriptValue_ToReal(*args[1])) + " " + Num(ScriptValue_ToReal(*args[2]));
        });
        constexpr int32_t kFrames = 50;
        run.beforeStep = [&](int32_t frame, CInstance*) {
            using namespace script;
            if (frame == kFrames - 1)
                for (size_t i = 0; i < watches.size(); ++i)
                    run.harness.Report(std::string(cases[i].what) + ":" + watches[i].hits + " ends after " +
                                       Num(watches[i].ended - watches[i].contact));
            for (Watch& w : watches) {
                if (!w.e || frame <= 3) continue;
                if (w.contact < 0 && Eq(Get(w.e, var::dont_attack_player), 1)) {
                    w.contact = frame;
                    w.hits += " count " + Num(Get(w.e, var::attack_count)) + " stopped " +
                              Num(Get(w.e, var::stop_moving));
                }
                if (w.contact >= 0 && w.ended < 0 && Eq(Get(w.e, var::state), game::row::EnemyRoamState))
                    w.ended = frame;
            }
        };
        const std::string got = run.Run(kFrames);
        std::string want;
        for (const Case& k : cases) {
            const std::string hit = k.invincible || k.dead
                                        ? ""
                                        : " hit target damage 2 knock 3 0.15 against 180 by self 1 sound 15 -1";
            want += std::string(k.what) + ":" + hit + " count 0 stopped 1 ends after 5\n";
        }
        EXPECT_EQ(got, want) << "dtr " << dtr;
    }
}

// --- Without a target, or with one that vanished --------------------------------

// With nobody to aim at (sent in by its run-away state) the enemy lunges once, a whole number of degrees
// and 100 to 200 whole pixels, and ends at its first stop. A target gone by
// the time the lunge is aimed (at the start or at a re-aim) ends the attack
// as a hit would and the enemy roams with nobody to go for, its creep loop
// silent and no longer hurtable; its next attack runs in full.
TEST(EnemyCreepingLunge, WithoutATargetItLungesOnceAtRandomAndAVanishedTargetEndsTheAttack) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run(dtr);
        CInstance* none = nullptr;
        CInstance* goneAtStart = nullptr;
        CInstance* goneLater = nullptr;
        double later = -1;
        std::string noneLine, startLine, laterLine, againLine;
        int32_t noneEnd = -1, laterEnd = -1, againFrame = -1;
        run.setUp = [&](int32_t, CInstance* c) {
            using namespace script;
            // Its run-away state sends it into the attack with nobody to aim at.
            none = Lunger(c, 600, 400, -1, 2);
            if (none) Set(none, var::state, game::row::EnemyRunawayState);
            if (none) Set(none, var::enemy_dest, double(run.PlayerIn(0) ? run.PlayerIn(0)->id : -1));
            const double marker = MakeOf(c, kMarker, 300, 150);
            goneAtStart = Lunger(c, 300, 100, marker, 2);
            Value r;
            Builtin(c, c, r, builtin::instance_destroy, marker);
            later = MakeOf(c, kMarker, 340, 250);
            goneLater = Lunger(c, 300, 250, later, 2);
            if (!none || !goneAtStart || !goneLater) run.harness.Report("no enemy");
        };
        auto ended = [](CInstance* c, CInstance* e) {
            using namespace script;
            return "state roam " + Num(Eq(Get(e, var::state), game::row::EnemyRoamState)) + " dest " +
                   Num(Get(e, var::enemy_dest)) + " wait " + Num(Get(e, var::attack_wait)) + " now " +
                   Num(Get(e, var::attack_now)) + " hurtable " + Num(Get(e, var::can_take_damage)) + " creep " +
                   Creep(c, e) + " sprite " + Num(Get(e, var::sprite_index));
        };
        constexpr int32_t kFrames = 150;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            using namespace script;
            if (!none || frame <= 3) return;
            if (frame == kFrames - 1)
                for (const std::string* line : {&noneLine, &startLine, &laterLine, &againLine})
                    run.harness.Report(*line);
            if (frame == 5) {
                const double dir = Get(none, var::dir), dist = Get(none, var::a_dist);
                noneLine = "dir whole " + Num(Eq(dir, std::round(dir)) && dir >= 0 && dir <= 360) + " dist whole " +
                           Num(Eq(dist, std::round(dist)) && dist >= 100 && dist <= 200);
            }
            if (frame == 4) {
                startLine = ended(c, goneAtStart);
                // Gone in the middle of the first lunge.
                Value r;
                Builtin(c, c, r, builtin::instance_destroy, later);
            }
            if (noneEnd < 0 && Eq(Get(none, var::state), game::row::EnemyRoamState)) {
                noneEnd = frame;
                // It ends at its first stop, less than one step past its length.
                const double gone = BuiltinReal(c, c, builtin::point_distance, 600, 400, Get(none, var::x),
                                                Get(none, var::y));
                const double over = gone - Get(none, var::a_dist);
                noneLine += " stops within a step past its length " +
                            (over > -1e-5 && over < 2 * dtr ? std::string("1") : Num(over)) + " count " +
                            Num(Get(none, var::attack_count));
            }
            if (laterEnd < 0 && Eq(Get(goneLater, var::state), game::row::EnemyRoamState)) {
                laterEnd = frame - 3;
                laterLine = ended(c, goneLater) + " steps " + Num(laterEnd) + " moved " +
                            Num(Get(goneLater, var::x) - 300);
                // The next attack, at a live target.
                Set(goneLater, var::enemy_dest, MakeOf(c, kMarker, 300, 250));
                Set(goneLater, var::state, game::row::EnemyAttackState);
                againFrame = frame;
            }
            if (againFrame >= 0 && frame == againFrame + 2)
                againLine = "again now " + Num(Get(goneLater, var::attack_now)) + " hurtable " +
                            Num(Get(goneLater, var::can_take_damage)) + " creep " + Creep(c, goneLater) +
                            " heading " + Num(Get(goneLater, var::dir)) + " moved back " +
                            Num(Get(goneLater, var::x) < 340 + 20 * dtr);
        };
        const std::string got = run.Run(kFrames);
        const double moves = std::ceil(40 / (2 * dtr) - 1e-9);
        const std::string roams = "state roam 1 dest -1 wait 1 now 0 hurtable 0 creep 0 sprite " + Num(kRestingSprite);
        EXPECT_EQ(got, "dir whole 1 dist whole 1 stops within a step past its length 1 count 3\n" + roams + "\n" + roams + " steps " +
                           Num(moves + 1) + " moved 40\nagain now 1 hurtable 1 creep 1 heading 180 moved back 1\n")
            << dtr;
    }
}

// --- Pause ----------------------------------------------------------------------

// While the game is paused the lunge and the leap stand still, their alarms
// and animation parked; unpaused they go on from where they stood.
TEST(EnemyCreepingLunge, APauseHoldsTheLungeAndTheLeapWhereTheyAre) {
    enemytest::EnemyRun run;
    run.EnemiesAtRunDtr();
    CInstance* e = nullptr;
    CInstance* leaper = nullptr;
    std::vector<double> xs, locs;
    run.setUp = [&](int32_t, CInstance* c) {
        using namespace script;
        e = Lunger(c, 200, 300, MakeOf(c, kMarker, 300, 300), 2);
        leaper = enemytest::Find(enemytest::Make(c, 11, 600, 300));
        enemytest::HoldStill(leaper);
        if (!leaper) return;
        SetOf(int32_t(Get(leaper, var::target)), var::x, 600);
        SetOf(int32_t(Get(leaper, var::target)), var::y, 450);
        Set(leaper, var::enemy_dest, -1);
        Set(leaper, var::state, game::row::EnemyAttackState);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (!e || !leaper) return;
        // The leap is in the air from its sixth step on.
        if (frame == 12) script::SetGlobal(var::paused, 1);
        if (frame == 18) script::SetGlobal(var::paused, 0);
        xs.push_back(script::Get(e, var::x));
        locs.push_back(script::Get(leaper, var::jump_loc));
        if (frame == 21) {
            std::string line, leap;
            for (size_t i = 7; i < xs.size(); ++i) line += Num(xs[i] - xs[i - 1]) + " ";
            for (size_t i = 7; i < locs.size(); ++i) leap += Num(locs[i] - locs[i - 1]) + " ";
            run.harness.Report(line);
            run.harness.Report(leap);
        }
    };
    // Frames 9 to 11 move them; the pause holds them from frame 12 to 17.
    EXPECT_EQ(run.Run(22), "2 2 2 0 0 0 0 0 0 2 2 2 \n1 1 1 0 0 0 0 0 0 1 1 1 \n");
}

// --- The arc jump ----------------------------------------------------------------

// The leaper crouches, takes off toward its marker (invincible), flies
// max(70, 0.23 d) steps on an arc of height max(200, d / 2), lands exactly
// on the marker in the step after its flight is over, crushes the live
// players within 17 px of the spot (knocked back against the heading) and
// roams once the landing animation is over, its jump reset. Its shadow
// shrinks to half and grows back to whole by 0.02 a step.
TEST(EnemyArcJump, LeapsToItsMarkerOnAnArcAndCrushesThePlayersNearTheSpot) {
    struct Case {
        double dist, dir;
        bool crush;  // a player stands 10 px from the spot, another 30 px
    };
    const std::vector<Case> cases = {{100, 0, true}, {400, 180, false}, {600, 90, false}};
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        run.level.players = 2;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        struct Watch {
            CInstance* e = nullptr;
            double mx = 0, my = 0, minShadow = 9;
            int32_t takeOff = -1, landed = -1, roams = -1;
            std::string line;
        };
        std::vector<Watch> watches(cases.size());
        run.setUp = [&](int32_t, CInstance* c) {
            using namespace script;
            for (size_t i = 0; i < cases.size(); ++i) {
                const Case& k = cases[i];
                const double x = 700, y = 300 + 700 * double(i);
                CInstance* e = enemytest::Find(enemytest::Make(c, 11, x, y));
                if (!e) return run.harness.Report("no enemy");
                enemytest::HoldStill(e);
                Watch& w = watches[i];
                w.e = e;
                w.mx = std::round(x + k.dist * std::cos(k.dir * M_PI / 180));
                w.my = std::round(y - k.dist * std::sin(k.dir * M_PI / 180));
                const auto marker = int32_t(Get(e, var::target));
                SetOf(marker, var::x, w.mx);
                SetOf(marker, var::y, w.my);
                // Heading for no one, the marker walks to its own goal: where it stands.
                SetOf(marker, var::new_x, w.mx);
                SetOf(marker, var::new_y, w.my);
                Set(e, var::enemy_dest, -1);
                Set(e, var::attack_wait, 1);
                Set(e, var::state, game::row::EnemyAttackState);
            }
        };
        // The players stand still, vulnerable, beside the first landing spot.
        const auto placePlayers = [&] {
            using namespace script;
            CInstance* near = run.PlayerIn(0);
            CInstance* far = run.PlayerIn(1);
            if (!near || !far) return;
            Set(near, var::x, watches[0].mx + 10);
            Set(near, var::y, watches[0].my);
            Set(far, var::x, watches[0].mx);
            Set(far, var::y, watches[0].my + 30);
            for (CInstance* p : {near, far}) {
                Set(p, var::invincible, 0);
                Set(p, var::player_lives, 5);
            }
        };
        run.harness.WatchScript(game::row::HitPlayer, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (argc < 9) return;
            for (Watch& w : watches)
                if (w.e && ScriptValue_ToReal(*args[5]) == double(w.e->id))
                    w.line += " hit " + std::string(ScriptValue_ToReal(*args[0]) == double(run.PlayerIn(0)->id) ? "near" : "far") +
                              " " + Num(ScriptValue_ToReal(*args[1])) + " " + Num(ScriptValue_ToReal(*args[2])) + " " +
                              Num(ScriptValue_ToReal(*args[3])) + " against " +
                              Num(std::fmod(ScriptValue_ToReal(*args[4]) - script::Get(w.e, var::dir) + 360, 360));
        });
        run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance*, CInstance* other, int argc, ScriptValue** args) {
            if (argc < 3) return;
            const double sound = ScriptValue_ToReal(*args[0]);
            for (Watch& w : watches) {
                if (other != w.e && !(w.e && other && other->id == w.e->id)) continue;
                std::string what =
                    sound == game::sound::snd_arc_jump_take_off_1 || sound == game::sound::snd_arc_jump_take_off_2
                        ? "take-off"
                    : sound == game::sound::snd_arc_jump_crush ? "crush"
                    : sound >= game::sound::snd_arc_jump_land_1 &&
                        sound <= game::sound::snd_arc_jump_land_3             ? "land"
                                                               : "other " + Num(sound);
                w.line += " sound " + what + " " + Num(ScriptValue_ToReal(*args[1]));
            }
        });
        constexpr int32_t kFrames = 190;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            using namespace script;
            if (frame <= 3) return;
            if (watches[0].landed < 0) placePlayers();
            for (size_t i = 0; i < watches.size(); ++i) {
                Watch& w = watches[i];
                if (!w.e) continue;
                const double scale = GetOf(int32_t(Get(w.e, var::enemy_shadow)), var::image_xscale);
                if (w.takeOff >= 0 && w.landed < 0) w.minShadow = std::min(w.minShadow, scale);
                if (w.takeOff < 0 && Eq(Get(w.e, var::attack_now), 1)) {
                    w.takeOff = frame;
                    w.line += " invincible " + Num(Get(w.e, var::invincible)) + " spd " + Num(Get(w.e, var::jump_spd)) +
                              " height " + Num(Get(w.e, var::jump_height)) + " frame " + Num(Get(w.e, var::image_index));
                }
                if (w.takeOff >= 0 && w.landed < 0 &&
                    Eq(Get(w.e, var::sprite_index), game::sprite::s_arc_jump_landing)) {
                    w.landed = frame;
                    w.line += " flight " + Num(w.landed - w.takeOff) + " on marker " +
                              Num(std::fabs(Get(w.e, var::x) - w.mx) < 0.01 && std::fabs(Get(w.e, var::y) - w.my) < 0.01) +
                              " invincible " + Num(Get(w.e, var::invincible)) + " shadow " + Num(std::round(w.minShadow * 1000) / 1000) +
                              " to " + Num(scale);
                }
                if (w.landed >= 0 && w.roams < 0 && Eq(Get(w.e, var::state), game::row::EnemyRoamState)) {
                    w.roams = frame;
                    w.line += " roams wait " + Num(Get(w.e, var::attack_wait)) + " switch " +
                              Num(Get(w.e, var::switch_attack_frame)) + " loc " + Num(Get(w.e, var::jump_loc)) +
                              " down " + Num(Get(w.e, var::jump_down_on));
                }
            }
            if (frame == kFrames - 1)
                for (size_t i = 0; i < watches.size(); ++i) run.harness.Report("case " + Num(double(i)) + ":" + watches[i].line);
        };
        const std::string got = run.Run(kFrames);
        std::string want;
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& k = cases[i];
            const double spd = std::max(70.0, k.dist * 0.23), height = std::max(200.0, k.dist * 0.5);
            // The take-off step moves too; the landing comes in the step after the last.
            const double flight = spd / dtr;
            // The smallest shadow: shrunk while at least half would be left.
            const double smallest = 1 - std::floor(0.5 / (0.02 * dtr) + 1e-9) * 0.02 * dtr;
            want += "case " + Num(double(i)) + ": sound take-off 14 invincible 1 spd " + Num(spd) + " height " +
                    Num(height) + " frame 1" + (k.crush ? " hit near 3 3.5 0.15 against 180 sound crush 15"
                                                         : " sound land 15") +
                    " flight " + Num(flight) + " on marker 1 invincible 0 shadow " + Num(smallest) + " to 1 roams wait 1 switch 1 loc 0 down 0\n";
        }
        EXPECT_EQ(got, want) << "dtr " << dtr;
    }
}

// --- Hits ---------------------------------------------------------------------

// The creeping enemy can be hurt only while it attacks: a hit in its lunge
// drops the attack and silences its loop, one while it rests takes no life.
// The leaper hit in its crouch drops its attack too. Each, sent in again,
// runs its next attack from the start.
TEST(EnemyJumpAttackHits, AHitDropsTheAttackAndTheNextOneStartsAfresh) {
    for (double dtr : {1.0, 2.0}) {
        enemytest::EnemyRun run(dtr);
        CInstance* lunger = nullptr;
        CInstance* resting = nullptr;
        CInstance* leaper = nullptr;
        std::string line;
        auto hit = [](CInstance* c, CInstance* e) {
            script::Value r;
            script::Script(c, c, r, game::row::HitEnemy, double(e->id), 1, 0, 0.1, 0, 0, -1);
        };
        auto look = [](CInstance* c, CInstance* e) {
            using namespace script;
            const double state = Get(e, var::state);
            return std::string(Eq(state, game::row::EnemyHitState) ? "hit" : Eq(state, game::row::EnemyAttackState) ? "attack"
                               : Eq(state, game::row::EnemyRoamState) ? "roam" : Num(state)) +
                   " lives " + Num(Get(e, var::enemy_lives)) + " now " + Num(Get(e, var::attack_now)) + " wait " +
                   Num(Get(e, var::attack_wait)) + (Eq(Get(e, var::enemy_type), 12) ? " creep " + Creep(c, e) : "");
        };
        run.setUp = [&](int32_t, CInstance* c) {
            using namespace script;
            lunger = Lunger(c, 200, 300, MakeOf(c, kMarker, 300, 300), 1);
            resting = enemytest::Find(enemytest::Make(c, kLungeKind, 200, 500));
            enemytest::HoldStill(resting);
            leaper = enemytest::Find(enemytest::Make(c, 11, 600, 300));
            enemytest::HoldStill(leaper);
            if (!lunger || !resting || !leaper) return run.harness.Report("no enemy");
            SetOf(int32_t(Get(leaper, var::target)), var::x, 600);
            SetOf(int32_t(Get(leaper, var::target)), var::y, 450);
            Set(leaper, var::enemy_dest, -1);
            Set(leaper, var::state, game::row::EnemyAttackState);
        };
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            using namespace script;
            if (!lunger) return;
            if (frame == 5) {
                line += "before: lunger " + look(c, lunger) + ", resting " + look(c, resting) + ", leaper " +
                        look(c, leaper) + "\n";
                hit(c, lunger);
                hit(c, resting);
                hit(c, leaper);
            }
            if (frame == 7)
                line += "hit: lunger " + look(c, lunger) + ", resting " + look(c, resting) + ", leaper " +
                        look(c, leaper) + "\n";
            if (frame == 60) {
                line += "after: lunger " + look(c, lunger) + ", leaper " + look(c, leaper) + "\n";
                for (CInstance* e : {lunger, leaper}) {
                    Set(e, var::enemy_dest, -1);
                    Set(e, var::state, game::row::EnemyAttackState);
                }
                Set(leaper, var::image_index, 0);
            }
            if (frame == 62)
                line += "again: lunger " + look(c, lunger) + " hurtable " + Num(Get(lunger, var::can_take_damage)) +
                        ", leaper " + look(c, leaper) + " sprite " +
                        Num(Eq(Get(leaper, var::sprite_index), Get(leaper, var::attack_go))) + "\n";
            if (frame == 69) run.harness.Report(line);
        };
        const std::string got = run.Run(70);
        EXPECT_EQ(got,
                  "before: lunger attack lives 5 now 1 wait 0 creep 1, resting roam lives 5 now 0 wait 1 creep 0, "
                  "leaper attack lives 4 now 0 wait 0\n"
                  "hit: lunger hit lives 4 now 0 wait 1 creep 0, resting roam lives 5 now 0 wait 1 creep 0, "
                  "leaper hit lives 3 now 0 wait 1\n"
                  "after: lunger roam lives 4 now 0 wait 1 creep 0, leaper roam lives 3 now 0 wait 1\n"
                  "again: lunger attack lives 4 now 1 wait 0 creep 1 hurtable 1, leaper attack lives 3 now 0 wait 0 "
                  "sprite 1\n\n")
            << "dtr " << dtr;
    }
}

}  // namespace enemy_attacks_jumps
