// Static enemies: the worm's lobbed shot, the puddle it leaves and the lump's
// liquid. Shots are made as the worm makes them (instance_create_depth, then
// the thrower's values on the new shot) in a running level with players,
// and step by their own events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace static_enemies_worm {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr int32_t kShot = game::object::o_worm_projectile;
constexpr int32_t kPuddle = game::object::o_worm_projectile_puddle;
constexpr int32_t kSplash = game::object::o_worm_projectile_puddle_part;
constexpr int32_t kLiquid = game::object::o_lump_liquid;
constexpr int32_t kShield = game::object::o_ability_shield;
constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kBreakable = game::object::o_swamp_roots;      // a breakable
constexpr double kWorm = 1;            // the worm's static enemy type
constexpr double kPlainSprite =
    game::sprite::s_worm_projectile_puddle_look0;  // 16 x 16, a rectangle mask round its centre

using gametest::Alive;
using gametest::Live;

using gametest::Create;

// A worm as its kind table leaves it, for what a throw reads of it.
inline CInstance* MakeWorm(CInstance* c, double x, double y) {
    using namespace script;
    CInstance* w = staticenemytest::Find(staticenemytest::Make(c, kWorm, x, y));
    if (!w) return nullptr;
    // What its creation copies from the level generator.
    Set(w, var::enemy_type, kWorm);
    Set(w, var::enemy_damage, 2);
    Set(w, var::enemy_knockoff, 3);
    Set(w, var::enemy_knockoff_fade, 0.1);
    Set(w, var::enemy_depth, -6);
    Value name("enemy_name_9");
    Write(w, var::show_name.slot, *name);
    Set(w, var::show_sprite, game::sprite::s_spare_effect);
    return w;
}

// The shot, the puddle and the drop step at the run's frame-time factor,
// which the controller takes after they may have stepped.
inline void AtRunDtr(staticenemytest::StaticRun& run) {
    for (int32_t row : {game::event::o_worm_projectile_Step_0, game::event::o_worm_projectile_puddle_Step_0,
                        game::event::o_lump_liquid_Step_0})
        run.harness.WatchEvent(row, [held = run.dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
}

// A throw as the worm's attack makes one: from 20 px above the worm, one
// depth nearer than the worm, with the worm's values, at (destX, destY).
inline double Throw(CInstance* c, CInstance* worm, double destX, double destY) {
    using namespace script;
    const double shot = Create(c, Get(worm, var::x), Get(worm, var::y) - 20, Get(worm, var::enemy_depth) - 1, kShot);
    CInstance* s = Live(shot);
    if (!s) return -1;
    Set(s, var::owner, Get(worm, var::id));
    Set(s, var::bullet_damage, Get(worm, var::enemy_damage));
    Set(s, var::bullet_knockoff, Get(worm, var::enemy_knockoff));
    Set(s, var::bullet_knockoff_fade, Get(worm, var::enemy_knockoff_fade));
    Set(s, var::dest_x, destX);
    Set(s, var::dest_y, destY);
    return shot;
}

// The same throw from any point, credited to `owner`.
inline double ThrowFrom(CInstance* c, double x, double y, double destX, double destY, double owner) {
    using namespace script;
    const double shot = Create(c, x, y, -7, kShot);
    CInstance* s = Live(shot);
    if (!s) return -1;
    Set(s, var::owner, owner);
    Set(s, var::bullet_damage, 2);
    Set(s, var::bullet_knockoff, 3);
    Set(s, var::bullet_knockoff_fade, 0.1);
    Set(s, var::dest_x, destX);
    Set(s, var::dest_y, destY);
    return shot;
}

// A player held where the test wants it, in a state, able to take hits.
inline void Hold(CInstance* p, double x, double y, double state, double invincible) {
    if (!p) return;
    script::Set(p, var::x, x);
    script::Set(p, var::y, y);
    script::Set(p, var::player_lives, 5);
    script::Set(p, var::state, state);
    script::Set(p, var::invincible, invincible);
}

inline std::string Text(const ScriptValue& v) {
    if (v.Kind() == kKindString) return v.GetStringText() ? v.GetStringText() : "";
    if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "undefined";
    return Num(ScriptValue_ToReal(v));
}
using gametest::Arg;

// A knockback direction: the shot's direction turned by a whole 170 to 190 degrees.
inline std::string Back(double knock, double dir) {
    const double turn = knock - dir;
    return turn >= 170 && turn <= 190 && turn == std::floor(turn) ? "back" : "turned " + Num(turn);
}

// A scale as the engine keeps it (single precision), to four places.
inline std::string Scale(double v) { return Num(std::nearbyint(v * 1e4) / 1e4); }

// A point of the throw's arc from (sx, sy) to (dx, dy) with height h at t.
inline double Curve(double s, double d, double control, double t) {
    return (1 - t) * (1 - t) * s + 2 * (1 - t) * t * control + t * t * d;
}

// --- The flight ------------------------------------------------------------------

struct FlightCase {
    const char* what;
    double length;       // to the right of the launch point, on its level
    double spd, height;  // what the flight should take
    bool playerAtLaunch;
};

struct FlightSeen {
    double id = -1, shadow = -1, startX = 0, startY = 0;
    int32_t steps = 0, flight = 0;
    std::string plan, problems;
    double smallest = 9, largest = 0, lastScale = 0;
    double landX = 0, landY = 0, landLoc = 0;
    bool landed = false;
    std::string sound;
};

// One throw per case, all at the run's dtr: what each did, a line apiece.
inline std::string RunFlights(double dtr, const std::vector<FlightCase>& cases) {
    staticenemytest::StaticRun run(dtr);
    AtRunDtr(run);
    run.level.players = 1;
    auto seen = std::make_shared<std::vector<FlightSeen>>(cases.size());
    run.harness.WatchScript(game::row::PlayNewSound, [seen](CInstance* self, CInstance*, int argc, ScriptValue** a) {
        for (FlightSeen& s : *seen) {
            if (!self || self->id != int32_t(s.id)) continue;
            s.landed = true;
            s.landX = script::Get(self, var::x);
            s.landY = script::Get(self, var::y);
            s.landLoc = script::Get(self, var::loc);
            const double sound = Arg(argc, a, 0);
            s.sound = sound >= game::sound::snd_worm_projectile_splash_sound0 &&
                sound <= game::sound::snd_worm_projectile_splash_sound2 ? "a splash" : Num(sound);
        }
    });
    run.beforeStep = [seen, cases](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (size_t i = 0; i < cases.size(); ++i) {
            FlightSeen& s = (*seen)[i];
            s.startX = 40;
            s.startY = 60 + 90 * double(i);
            s.id = ThrowFrom(c, s.startX, s.startY, s.startX + cases[i].length, s.startY, -1);
            if (CInstance* shot = Live(s.id)) s.shadow = script::Get(shot, var::shadow);
        }
    };
    run.afterStep = [&run, seen, cases, dtr](int32_t frame, CInstance*) {
        using namespace script;
        if (CInstance* p = run.PlayerIn(0); p && cases[0].playerAtLaunch)
            Hold(p, (*seen)[0].startX, (*seen)[0].startY, game::row::PlayerMoveState, 0);
        if (frame < 4) return;
        for (size_t i = 0; i < cases.size(); ++i) {
            FlightSeen& s = (*seen)[i];
            if (s.landed && s.steps >= 0) {
                s.steps = -1;
                s.problems += Alive(s.id) ? " shot still there" : "";
                s.problems += Alive(s.shadow) ? " shadow still there" : "";
                continue;
            }
            CInstance* shot = Live(s.id);
            CInstance* shadow = Live(s.shadow);
            if (!shot || !shadow) continue;
            ++s.steps;
            const double x = Get(shot, var::x), y = Get(shot, var::y);
            if (s.steps == 1) {
                s.plan = std::string(x == s.startX && y == s.startY ? "still" : "moved") + " spd " +
                         Num(Get(shot, var::spd)) + " height " + Num(Get(shot, var::max_height)) + " shadow at " +
                         (Get(shadow, var::x) == x && Get(shadow, var::y) == y - 20 ? "launch - 20" : "elsewhere");
                continue;
            }
            ++s.flight;
            const double ground = Get(shot, var::real_y), scale = Get(shadow, var::image_xscale);
            // Depths are kept as whole layers; within one of the ground's.
            if (std::abs(Get(shot, var::depth) - (-ground - 10)) >= 1)
                s.problems += " depth " + Num(Get(shot, var::depth));
            if (Get(shadow, var::x) != x || !Eq(Get(shadow, var::y), ground)) s.problems += " shadow off the ground";
            if (Get(shadow, var::image_yscale) != scale) s.problems += " shadow not round";
            s.smallest = std::min(s.smallest, scale);
            s.largest = std::max(s.largest, scale);
            s.lastScale = scale;
        }
        if (frame != 4 + 1 + int32_t(std::ceil(105 / dtr)) + 4) return;
        std::string text;
        for (size_t i = 0; i < cases.size(); ++i) {
            const FlightSeen& s = (*seen)[i];
            const FlightCase& k = cases[i];
            // Where the arc says the shot is at the flight time it landed with.
            const double t = s.landLoc / k.spd;
            const double controlX = s.startX + std::nearbyint(k.length * 0.5), controlY = s.startY - k.height;
            const double wantX = Curve(s.startX, s.startX + k.length, controlX, t);
            const double wantY = Curve(s.startY, s.startY, controlY, t);
            const bool onArc = std::abs(s.landX - wantX) < 0.01 && std::abs(s.landY - wantY) < 0.01;
            const double past = s.landLoc - k.spd;
            text += std::string(k.what) + ": " + s.plan + "; " + std::to_string(s.flight) + " flight steps; " +
                    (s.landed ? "landed " : "never landed ") +
                    (!onArc        ? "off the arc"
                     : past < 1e-9 ? "on the target"
                                   : "past it by " + Num(past) + " steps") +
                    " with " + s.sound + "; shadow smallest " + Scale(s.smallest) + " largest " + Scale(s.largest) +
                    " last " + Scale(s.lastScale) + s.problems + "\n";
        }
        run.harness.Report(text);
        run.harness.FinishAfterThisFrame();
    };
    return run.Run(300);
}

// The throw's duration and height come from its length; it rises and falls
// along its arc with the shadow under it and lands on the spot it was
// thrown at (past it when the last step oversteps), all at once.
TEST(WormProjectile, FliesItsArcInATimeSetByTheLengthAndLandsOnTheTarget) {
    // The flight steps are the duration over dtr, rounded up.
    EXPECT_EQ(RunFlights(1, {{"200 px, a player at the launch", 200, 80, 200, true}, {"400 px", 400, 100, 320, false}}),
              "200 px, a player at the launch: still spd 80 height 200 shadow at launch - 20; 80 flight steps; "
              "landed on the target with a splash; shadow smallest 0.5 largest 1 last 1\n"
              "400 px: still spd 100 height 320 shadow at launch - 20; 100 flight steps; landed on the target "
              "with a splash; shadow smallest 0.5 largest 1 last 1\n\n");
}

// At double frame time the flight takes half the steps and the shadow
// shrinks twice as fast (stopping short of half size); a duration that is
// no whole number of steps ends past the target, at the arc's point for the
// flight time reached.
TEST(WormProjectile, AtDoubleFrameTimeFliesInHalfTheStepsAndMayLandPastTheTarget) {
    EXPECT_EQ(RunFlights(2, {{"200 px", 200, 80, 200, false}, {"410 px", 410, 102.5, 328, false}}),
              "200 px: still spd 80 height 200 shadow at launch - 20; 40 flight steps; landed on the target with a "
              "splash; shadow smallest 0.52 largest 1 last 1\n"
              "410 px: still spd 102.5 height 328 shadow at launch - 20; 52 flight steps; landed past it by 1.5 "
              "steps with a splash; shadow smallest 0.52 largest 1 last 1\n\n");
}

// --- The landing -------------------------------------------------------------------

enum class Thing {
    kNothing,
    kPlayer,
    kInvinciblePlayer,
    kPlayerInAnotherState,
    kTwoPlayers,
    kEnemy,
    kInvincibleEnemy,
    kThrower,  // the worm throws at its own spot
    kDeadStatic,
    kShieldOverPlayer,
    kBreakables,
    kStatueWithGhost,
    kStatueGhostGone,
    kGoneThrower,
};

struct LandingCase {
    const char* what;
    Thing thing;
    std::string want;
};

inline int32_t PlayersOf(Thing t) {
    switch (t) {
        case Thing::kPlayer:
        case Thing::kInvinciblePlayer:
        case Thing::kPlayerInAnotherState:
        case Thing::kShieldOverPlayer:
        case Thing::kGoneThrower:
            return 1;
        case Thing::kTwoPlayers:
            return 2;
        default:
            return 0;
    }
}

struct LandingSeen {
    double x = 0, y = 0;  // the landing spot
    double shot = -1, shadow = -1;
    std::vector<double> players;
    double enemy = -1, other = -1, other2 = -1;  // what else the case set up
    std::vector<std::string> hits;
    std::string sound, extra;
    int32_t landFrame = -1;
    std::string made;  // the puddle and splashes, seen at the end of the landing's frame
};

// What the landing did to the case's other things, seen as the landing
// plays its sound (so after everything it hits).
inline std::string Extra(Thing thing, const LandingSeen& s) {
    using namespace script;
    CInstance* a = s.other >= 100000 ? InstanceHash::Find(int32_t(s.other)) : nullptr;
    CInstance* b = s.other2 >= 100000 ? InstanceHash::Find(int32_t(s.other2)) : nullptr;
    switch (thing) {
        case Thing::kShieldOverPlayer:
            return a ? std::string("; the shield shakes ") + Num(Get(a, var::vibrate_on)) : "; no shield";
        case Thing::kBreakables:
            if (!a || !b) return "; no breakables";
            return std::string("; the near one ") +
                   (Alive(s.other) ? "stands" : "breaks toward " + Num(Get(a, var::destruct_dir))) +
                   ", the one 24 px away " + (Alive(s.other2) ? "stands" : "breaks");
        case Thing::kStatueWithGhost:
        case Thing::kStatueGhostGone:
            if (!a) return "; no statue";
            return Eq(Get(a, var::release_ghost), 1) ? "; the ghost goes toward " + Num(Get(a, var::first_dir))
                                                     : std::string("; the ghost stays");
        default:
            return "";
    }
}

// Every case's throw lands at its own spot in the same step; what each
// landing did, a line per case.
inline std::string RunLandings(double world, const std::vector<LandingCase>& cases) {
    staticenemytest::StaticRun run;
    AtRunDtr(run);
    run.harness.SetSeed(81);
    run.level.players = 4;
    auto seen = std::make_shared<std::vector<LandingSeen>>(cases.size());
    auto thrower = std::make_shared<double>(-1);
    auto roles = std::make_shared<std::map<double, std::string>>();
    const auto caseOf = [seen](CInstance* shot) -> LandingSeen* {
        for (LandingSeen& s : *seen)
            if (shot && shot->id == int32_t(s.shot)) return &s;
        return nullptr;
    };
    const auto role = [roles](double id) {
        auto it = roles->find(id);
        return it == roles->end() ? "id " + Num(id) : it->second;
    };
    run.harness.WatchScript(game::row::HitPlayer, [caseOf, role](CInstance*, CInstance* other, int argc,
                                                                 ScriptValue** a) {
        LandingSeen* s = caseOf(other);
        if (!s) return;
        s->hits.push_back("player " + role(Arg(argc, a, 0)) + " " + Num(Arg(argc, a, 1)) + " " + Num(Arg(argc, a, 2)) +
                          " " + Num(Arg(argc, a, 3)) + " " + Back(Arg(argc, a, 4), script::Get(other, var::dir)) +
                          " by " + role(Arg(argc, a, 5)) + " named " + (argc > 6 ? Text(*a[6]) : "?") + " " +
                          (argc > 7 ? Text(*a[7]) : "?") + " " + role(Arg(argc, a, 8)));
    });
    run.harness.WatchScript(game::row::HitEnemy, [caseOf, role](CInstance*, CInstance* other, int argc,
                                                                ScriptValue** a) {
        LandingSeen* s = caseOf(other);
        if (!s) return;
        s->hits.push_back("enemy " + role(Arg(argc, a, 0)) + " " + Num(Arg(argc, a, 1)) + " " + Num(Arg(argc, a, 2)) +
                          " " + Num(Arg(argc, a, 3)) + " " + Back(Arg(argc, a, 4), script::Get(other, var::dir)) + " " +
                          Num(Arg(argc, a, 5)) + " " + Num(Arg(argc, a, 6)));
    });
    run.harness.WatchScript(
        game::row::HitStaticEnemy, [caseOf, role](CInstance*, CInstance* other, int argc, ScriptValue** a) {
            LandingSeen* s = caseOf(other);
            if (!s) return;
            s->hits.push_back("static " + role(Arg(argc, a, 0)) + " " + Num(Arg(argc, a, 1)) + " " +
                              Num(Arg(argc, a, 2)) + " " + Back(Arg(argc, a, 3), script::Get(other, var::dir)) + " " +
                              Num(Arg(argc, a, 4)) + " " + Num(Arg(argc, a, 5)));
        });
    run.harness.WatchScript(game::row::PlayNewSound,
                            [caseOf, &run, cases, seen](CInstance* self, CInstance*, int argc, ScriptValue** a) {
                                LandingSeen* s = caseOf(self);
                                if (!s) return;
                                s->extra = Extra(cases[size_t(s - seen->data())].thing, *s);
                                const double sound = Arg(argc, a, 0);
                                s->sound = (sound >= game::sound::snd_worm_projectile_splash_sound0 &&
                                    sound <= game::sound::snd_worm_projectile_splash_sound2 ? std::string("a splash") :
                                        Num(sound)) +
                                           " at " + Num(Arg(argc, a, 1)) + " " + Num(Arg(argc, a, 2));
                                s->landFrame = run.harness.FramesStarted() - 1;
                            });
    // Right before each step of a shot, what its case holds there is put
    // back as the case wants it: the other instances' own steps may have
    // changed it since.
    run.harness.WatchEvent(
        game::event::o_worm_projectile_Step_0, [caseOf, cases, seen, world](CInstance* self, CInstance*) {
            using namespace script;
            SetGlobal(var::world_number, world);
            LandingSeen* s = caseOf(self);
            if (!s) return;
            const Thing thing = cases[size_t(s - seen->data())].thing;
            const double move = game::row::PlayerMoveState;
            for (size_t k = 0; k < s->players.size(); ++k) {
                CInstance* p = Live(s->players[k]);
                const double state = thing == Thing::kPlayerInAnotherState ? double(game::row::PlayerHitState) : move;
                Hold(p, s->x + (k ? 4 : -4) * double(s->players.size() > 1), s->y, state,
                     thing == Thing::kInvinciblePlayer ? 1 : 0);
            }
            if (CInstance* e = Live(s->enemy)) {
                Set(e, var::x, s->x);
                Set(e, var::y, s->y + 6);
                Set(e, var::enemy_lives, thing == Thing::kDeadStatic ? 0 : 5);
                Set(e, var::invincible, thing == Thing::kInvincibleEnemy ? 1 : 0);
                if (e->objectIndex == staticenemytest::kEnemyStatic) {
                    Set(e, var::x1, -8);
                    Set(e, var::y1, -16);
                    Set(e, var::x2, 8);
                    Set(e, var::y2, 0);
                }
            }
        });
    run.setUp = [&run, seen, cases, thrower, roles](int32_t, CInstance* c) {
        using namespace script;
        CInstance* worm = MakeWorm(c, 460, 320);
        if (!worm) return run.harness.Report("no worm");
        *thrower = worm->id;
        (*roles)[worm->id] = "the thrower";
        size_t nextPlayer = 0;
        for (size_t i = 0; i < cases.size(); ++i) {
            LandingSeen& s = (*seen)[i];
            s.x = 50 + 75 * double(i % 6);
            s.y = 90 + 110 * double(i / 6);
            for (int32_t k = 0; k < PlayersOf(cases[i].thing); ++k) {
                CInstance* p = run.PlayerIn(int32_t(nextPlayer++));
                if (!p) return run.harness.Report("too few players");
                s.players.push_back(p->id);
                (*roles)[p->id] = k ? "the second player" : "the player";
            }
            switch (cases[i].thing) {
                case Thing::kEnemy:
                case Thing::kInvincibleEnemy: {
                    CInstance* e = enemytest::Find(enemytest::Make(c, 0, s.x, s.y + 6));
                    enemytest::HoldStill(e);
                    s.enemy = e ? e->id : -1;
                    (*roles)[s.enemy] = "the enemy";
                    break;
                }
                case Thing::kThrower:
                    // The worm itself stands here and throws at its own spot.
                    Set(worm, var::x, s.x);
                    Set(worm, var::y, s.y + 6);
                    s.enemy = worm->id;
                    break;
                case Thing::kDeadStatic: {
                    CInstance* e = MakeWorm(c, s.x, s.y + 6);
                    s.enemy = e ? e->id : -1;
                    (*roles)[s.enemy] = "the dead worm";
                    break;
                }
                case Thing::kShieldOverPlayer: {
                    CInstance* shield = Live(Create(c, s.x, s.y, 0, kShield));
                    if (shield) Set(shield, var::sprite_index, kPlainSprite);
                    s.other = shield ? shield->id : -1;
                    break;
                }
                case Thing::kBreakables:
                    // Centres 23.9 px down-right and 24 px left of the spot.
                    s.other = Create(c, s.x + 16.9 - 8, s.y + 16.9 - 8, 0, kBreakable);
                    s.other2 = Create(c, s.x - 24 - 8, s.y - 8, 0, kBreakable);
                    break;
                case Thing::kStatueWithGhost:
                case Thing::kStatueGhostGone:
                    // Its centre 10 px right of the spot.
                    if (CInstance* statue = Live(Create(c, s.x + 10 - 8, s.y - 8, 0, kStatue))) {
                        s.other = statue->id;
                        Set(statue, var::with_ghost, 1);
                        Set(statue, var::alarm_ended, 0);  // cooling: the request waits to be read
                        Set(statue, var::ghost_away, cases[i].thing == Thing::kStatueGhostGone ? 1 : 0);
                        Set(statue, var::release_ghost, 0);
                    }
                    break;
                case Thing::kGoneThrower:
                    if (CInstance* gone = MakeWorm(c, 460, 200)) {
                        s.other = gone->id;
                        (*roles)[s.other] = "the gone thrower";
                    }
                    break;
                default:
                    break;
            }
        }
    };
    run.beforeStep = [&run, seen, cases, thrower](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame == 5) {
            // A thrower gone after its throw: the worm killed meanwhile.
            for (size_t i = 0; i < cases.size(); ++i)
                if (cases[i].thing == Thing::kGoneThrower)
                    BuiltinReal(c, c, builtin::instance_destroy, (*seen)[i].other);
        }
        if (frame != 4) return;
        CInstance* worm = Live(*thrower);
        if (!worm) return run.harness.Report("no worm to throw");
        for (size_t i = 0; i < cases.size(); ++i) {
            LandingSeen& s = (*seen)[i];
            if (cases[i].thing == Thing::kThrower)
                s.shot = Throw(c, worm, s.x, s.y);
            else
                s.shot = ThrowFrom(c, s.x, s.y - 200, s.x, s.y,
                                   cases[i].thing == Thing::kGoneThrower ? s.other : double(worm->id));
            if (CInstance* shot = Live(s.shot)) s.shadow = Get(shot, var::shadow);
        }
        SetGlobal(var::ss_amp, 0);
    };
    run.afterStep = [&run, seen, cases](int32_t frame, CInstance*) {
        using namespace script;
        // The puddle and splashes made in the landing step near the spot, seen
        // as that frame ends, before the splashes hop away and go.
        for (LandingSeen& s : *seen) {
            if (frame != s.landFrame) continue;
            int32_t puddles = 0, splashes = 0, elsewhere = 0;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.frame != s.landFrame || (r.object != kPuddle && r.object != kSplash)) continue;
                CInstance* made = InstanceHash::Find(r.id);
                if (!made) continue;
                const double dx = Get(made, var::x) - s.x, dy = Get(made, var::y) - s.y - 5;
                if (std::abs(dx) > 10 || std::abs(dy) > 10) continue;
                if (r.object == kPuddle && std::abs(dx) <= 2 && std::abs(dy) <= 2 && dx == std::floor(dx) &&
                    dy == std::floor(dy) && Eq(Get(made, var::depth), 1))
                    ++puddles;
                // A splash is made at the point; it then jitters itself and
                // hops, sorted by its ground line.
                else if (r.object == kSplash && Get(made, var::xstart) == s.x && Get(made, var::ystart) == s.y + 5 &&
                         Eq(Get(made, var::depth), -Get(made, var::current_y)))
                    ++splashes;
                else
                    ++elsewhere;
            }
            s.made = "; puddles " + std::to_string(puddles) +
                     (splashes >= 2 && splashes <= 4 ? ", 2 to 4 splashes" : ", " + std::to_string(splashes) + " splashes") +
                     (elsewhere ? ", " + std::to_string(elsewhere) + " elsewhere" : "");
        }
        if (frame != 90) return;
        std::string text;
        for (size_t i = 0; i < cases.size(); ++i) {
            const LandingSeen& s = (*seen)[i];
            std::string hits;
            std::vector<std::string> sorted = s.hits;
            std::sort(sorted.begin(), sorted.end());
            for (const std::string& h : sorted) hits += (hits.empty() ? "" : "; ") + h;
            text +=
                std::string(cases[i].what) + ": " + (hits.empty() ? "no hit" : hits) + "; sound " +
                (s.sound.empty() ? "none" : s.sound) + s.made + s.extra +
                (Alive(s.shot) || Alive(s.shadow) ? "; shot or shadow left" : "") + "\n";
        }
        run.harness.Report(text);
        run.harness.FinishAfterThisFrame();
    };
    return run.Run(95);
}

constexpr const char* kQuiet = "no hit; sound a splash at 13 -1; puddles 1, 2 to 4 splashes";
constexpr const char* kHitByThrower =
    "player the player 2 3 0.1 back by the thrower named enemy_name_9 1234 the thrower; sound 697 at 13 -1; "
    "puddles 1, 2 to 4 splashes";

// In the graveyard: each kind of thing a landing meets, one spot apiece.
TEST(WormProjectile, LandingHitsWhatCanBeHurtBelowBreaksWhatIsNearAndLeavesAPuddle) {
    const std::vector<LandingCase> cases = {
        {"nothing there", Thing::kNothing, kQuiet},
        {"a player", Thing::kPlayer, kHitByThrower},
        {"an invincible player", Thing::kInvinciblePlayer, kQuiet},
        {"two players", Thing::kTwoPlayers,
         "player the player 2 3 0.1 back by the thrower named enemy_name_9 1234 the thrower; player the second "
         "player 2 3 0.1 back by the thrower named enemy_name_9 1234 the thrower; sound 697 at 13 -1; puddles 1, "
         "2 to 4 splashes"},
        {"a walking enemy", Thing::kEnemy,
         "enemy the enemy 2 3 0.1 back 0 -1; sound a splash at 13 -1; puddles 1, 2 to 4 splashes"},
        {"an invincible walking enemy", Thing::kInvincibleEnemy, kQuiet},
        {"the thrower's own spot", Thing::kThrower,
         "static the thrower 2 1 back 0 -1; sound a splash at 13 -1; puddles 1, 2 to 4 splashes"},
        {"a dead worm", Thing::kDeadStatic, kQuiet},
        {"breakables", Thing::kBreakables,
         "no hit; sound a splash at 13 -1; puddles 1, 2 to 4 splashes; the near one breaks toward 315, the one "
         "24 px away stands"},
        {"a statue holding its ghost", Thing::kStatueWithGhost,
         "no hit; sound a splash at 13 -1; puddles 1, 2 to 4 splashes; the ghost goes toward 180"},
        {"a statue whose ghost has left", Thing::kStatueGhostGone,
         "no hit; sound a splash at 13 -1; puddles 1, 2 to 4 splashes; the ghost stays"},
    };
    std::string want;
    for (const LandingCase& k : cases) want += std::string(k.what) + ": " + k.want + "\n";
    EXPECT_EQ(RunLandings(1, cases), want + "\n");
}

// Outside the graveyard; a player out of the move state; a shield over the
// landing, which shakes and still lets the rest of the landing happen; a
// thrower gone before its shot lands, whose name and picture are then a
// blank and -1 (what the results screen shows as an unknown killer; an
// undefined picture would stop it) and whose id still goes to the hit.
TEST(WormProjectile, LandingUnderAShieldOrFromAGoneThrowerStillHitsAndAStatueWakesOnlyInTheGraveyard) {
    const std::vector<LandingCase> cases = {
        {"a player in the hit state", Thing::kPlayerInAnotherState, kQuiet},
        {"a shield over a player", Thing::kShieldOverPlayer, std::string(kHitByThrower) + "; the shield shakes 1"},
        {"a statue holding its ghost, in the swamp", Thing::kStatueWithGhost,
         "no hit; sound a splash at 13 -1; puddles 1, 2 to 4 splashes; the ghost stays"},
        {"a thrower gone before the landing", Thing::kGoneThrower,
         "player the player 2 3 0.1 back by the gone thrower named   -1 the gone thrower; sound 697 "
         "at 13 -1; puddles 1, 2 to 4 splashes"},
    };
    std::string want;
    for (const LandingCase& k : cases) want += std::string(k.what) + ": " + k.want + "\n";
    EXPECT_EQ(RunLandings(0, cases), want + "\n");
}

// --- A pause -----------------------------------------------------------------------

// A shot in flight holds still through a pause (it is frozen but never
// thawed) and flies on where it stopped; one thrown during the pause plans
// its flight only in the first step after it.
TEST(WormProjectile, APauseHoldsTheShotWhereItIsAndTheFlightGoesOnAfterIt) {
    staticenemytest::StaticRun run;
    AtRunDtr(run);
    constexpr int32_t kPauseFrom = 30, kPauseTo = 40;  // paused in frames 30 to 39
    struct Seen {
        double a = -1, b = -1;
        std::string before;  // a's x, y and loc before the pause
        std::string problems;
        int32_t frozen = 0, thawed = 0;
        int32_t aLands = -1, bLands = -1, bPlans = -1;
    };
    auto seen = std::make_shared<Seen>();
    run.harness.WatchScript(game::row::PauseGame, [seen](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && self->id == int32_t(seen->a)) ++seen->frozen;
    });
    run.harness.WatchScript(game::row::UnpauseGame, [seen](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self && (self->id == int32_t(seen->a) || self->id == int32_t(seen->b))) ++seen->thawed;
    });
    run.harness.WatchScript(game::row::PlayNewSound, [seen, &run](CInstance* self, CInstance*, int, ScriptValue**) {
        if (!self) return;
        if (self->id == int32_t(seen->a)) seen->aLands = run.harness.FramesStarted() - 1;
        if (self->id == int32_t(seen->b)) seen->bLands = run.harness.FramesStarted() - 1;
    });
    run.beforeStep = [seen](int32_t frame, CInstance* c) {
        script::SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
        if (frame == 4) seen->a = ThrowFrom(c, 40, 100, 240, 100, -1);
        if (frame == 32) seen->b = ThrowFrom(c, 40, 200, 240, 200, -1);
    };
    run.afterStep = [&run, seen](int32_t frame, CInstance*) {
        using namespace script;
        const auto where = [](CInstance* i) {
            return Num(Get(i, var::x)) + " " + Num(Get(i, var::y)) + " " + Num(Get(i, var::loc));
        };
        if (CInstance* a = Live(seen->a)) {
            if (frame == kPauseFrom - 1) seen->before = where(a);
            if (frame >= kPauseFrom && frame < kPauseTo && where(a) != seen->before)
                seen->problems += " moved in frame " + std::to_string(frame);
            if (frame >= kPauseFrom && !Eq(Get(a, var::pause_started), 1))
                seen->problems += " not frozen in frame " + std::to_string(frame);
        }
        if (CInstance* b = Live(seen->b); b && seen->bPlans < 0) {
            if (Eq(Get(b, var::first_time), 0)) seen->bPlans = frame;
        }
        if (frame != 130) return;
        run.harness.Report("a held through the pause" + (seen->problems.empty() ? "" : ":" + seen->problems) +
                           ", frozen in " + std::to_string(seen->frozen) + " steps, thawed in " +
                           std::to_string(seen->thawed) + ", lands in frame " + std::to_string(seen->aLands) +
                           "; b plans in frame " + std::to_string(seen->bPlans) + ", lands in frame " +
                           std::to_string(seen->bLands));
        run.harness.FinishAfterThisFrame();
    };
    // Unpaused, a lands in frame 4 + 1 + 80; b plans in the first unpaused
    // step and lands 81 steps later.
    EXPECT_EQ(run.Run(140),
              "a held through the pause, frozen in 10 steps, thawed in 0, lands in frame 95; b plans in "
              "frame 40, lands in frame 121\n");
}

// --- The puddle ---------------------------------------------------------------------

struct PuddleSeen {
    double id = -1;
    std::string grows, problems;
    double sprite = -1, alarm = -1;
    int32_t fullAt = -1, shrinkFrom = -1, goneAt = -1;
    double last = 0.1;
};

// A puddle made as a landing makes one, at the run's dtr (paused or not):
// how it grows, lies and shrinks, in one line; with `extra` more puddles
// made beside it, whose lying times must all lie within 0.7 to 2.5 seconds.
inline std::string RunPuddle(double dtr, bool paused, int32_t extra) {
    staticenemytest::StaticRun run(dtr);
    AtRunDtr(run);
    run.harness.SetSeed(7);
    auto seen = std::make_shared<PuddleSeen>();
    auto others = std::make_shared<std::vector<double>>();
    auto alarms = std::make_shared<std::set<double>>();
    // Each puddle's lying time, read in its End Step before the countdown
    // there takes its first step off.
    run.harness.WatchEvent(game::event::o_Delta_Step_2, [seen, others, alarms](CInstance* self, CInstance*) {
        using namespace script;
        if (!self || self->objectIndex != kPuddle || !Eq(Get(self, var::appear), 0)) return;
        if (self->id == int32_t(seen->id) && seen->alarm < 0) seen->alarm = Get(self, var::delta_alarm, 0);
        for (double& id : *others)
            if (self->id == int32_t(id)) {
                alarms->insert(Get(self, var::delta_alarm, 0));
                id = -1;
            }
    });
    run.beforeStep = [seen, others, paused, extra](int32_t frame, CInstance* c) {
        script::SetGlobal(var::paused, paused && frame >= 4 ? 1 : 0);
        if (frame != 4) return;
        seen->id = Create(c, 200, 150, 1, kPuddle);
        if (CInstance* p = Live(seen->id)) {
            seen->sprite = script::Get(p, var::sprite_index);
            if (script::Get(p, var::image_xscale) != float(0.1) || script::Get(p, var::image_yscale) != float(0.1))
                seen->problems += " not made at a tenth";
        }
        for (int32_t i = 0; i < extra; ++i) others->push_back(Create(c, 20 + 10 * double(i), 300, 1, kPuddle));
    };
    run.afterStep = [&run, seen, others, alarms, dtr](int32_t frame, CInstance*) {
        using namespace script;
        if (frame < 4) return;
        CInstance* p = Live(seen->id);
        if (!p) {
            if (seen->goneAt < 0 && seen->id >= 0) seen->goneAt = frame;
        } else {
            const double scale = Get(p, var::image_xscale);
            if (Get(p, var::image_yscale) != scale) seen->problems += " not round";
            if (seen->fullAt < 0) {
                seen->grows += " " + Scale(scale);
                if (scale == 1) seen->fullAt = frame;
            } else if (scale < 1) {
                if (seen->shrinkFrom < 0) seen->shrinkFrom = frame;
                if (std::abs(seen->last - scale - 0.02 * dtr) > 1e-5)
                    seen->problems += " shrank " + Num(seen->last - scale);
            }
            seen->last = scale;
        }
        if (frame != 4 + 250) return;
        std::string spread;
        if (!alarms->empty())
            // Drawn anew each time: forty puddles give many different times.
            spread = std::string("; ") + (alarms->size() >= 10 ? "many" : std::to_string(alarms->size())) +
                     " different lying times from " +
                     (*alarms->begin() >= 42 && *alarms->rbegin() <= 150
                          ? std::string("42 to 150")
                          : Num(*alarms->begin()) + " to " + Num(*alarms->rbegin()));
        const bool alarmOk = seen->alarm >= 42 && seen->alarm <= 150 && seen->alarm == std::floor(seen->alarm);
        const int32_t lies = seen->shrinkFrom - seen->fullAt;
        const bool liesAlarm = lies == int32_t(std::ceil(seen->alarm / dtr - 1e-9));
        run.harness.Report(std::string("sprite ") +
                           (seen->sprite >= game::sprite::s_worm_projectile_puddle_look0 &&
                               seen->sprite <= game::sprite::s_worm_projectile_puddle_look3 ? "a puddle" :
                                   Num(seen->sprite)) + "; grows" +
                           seen->grows + "; lies " +
                           (liesAlarm ? "its alarm" : std::to_string(lies) + " steps for " + Num(seen->alarm)) + ", " +
                           (alarmOk ? "42 to 150" : Num(seen->alarm)) + " steps at dtr 1; shrinks away in " +
                           std::to_string(seen->goneAt - seen->shrinkFrom + 1) + " steps" + seen->problems + spread);
        run.harness.FinishAfterThisFrame();
    };
    return run.Run(4 + 260);
}

// Grows from a tenth to full size by 0.2 a step, lies for its delta alarm
// (0.7 to 2.5 seconds), then shrinks by 0.02 a step until it is gone; the
// growth and shrinking scale with dtr, and a pause changes nothing.
TEST(WormProjectilePuddle, GrowsLiesAndShrinksAwayByDtrWhateverThePause) {
    EXPECT_EQ(RunPuddle(1, false, 0),
              "sprite a puddle; grows 0.3 0.5 0.7 0.9 1; lies its alarm, 42 to 150 steps at dtr 1; shrinks away in "
              "51 steps\n");
    EXPECT_EQ(RunPuddle(2, false, 0),
              "sprite a puddle; grows 0.5 0.9 1; lies its alarm, 42 to 150 steps at dtr 1; shrinks away in 26 "
              "steps\n");
    EXPECT_EQ(RunPuddle(1, true, 0),
              "sprite a puddle; grows 0.3 0.5 0.7 0.9 1; lies its alarm, 42 to 150 steps at dtr 1; shrinks away in "
              "51 steps\n");
}

// The lying time is drawn anew for every puddle, in whole steps within 0.7
// to 2.5 seconds.
TEST(WormProjectilePuddle, EachPuddleDrawsItsOwnLyingTimeWithinItsRange) {
    const std::string got = RunPuddle(1, false, 40);
    const size_t at = got.find("; many different lying times");
    ASSERT_NE(at, std::string::npos) << got;
    EXPECT_EQ(got.substr(at), "; many different lying times from 42 to 150\n");
}

// --- The lump's liquid ---------------------------------------------------------------

// Seven drops made at one point, as a dying lump makes them: each starts up
// to 2 px off it with a drop's picture and hops with settings of its own;
// while the game is paused none of them moves or shrinks, and afterwards
// they hop on until they are gone.
TEST(LumpLiquid, SevenDropsScatterWithTheirOwnSettingsHoldStillWhilePausedAndEnd) {
    staticenemytest::StaticRun run;
    AtRunDtr(run);
    run.harness.SetSeed(23);
    constexpr double kX = 240, kY = 150;
    constexpr int32_t kPauseFrom = 10, kPauseTo = 15;
    struct Seen {
        std::vector<double> drops;
        std::string made, settings, problems;
        std::set<double> dirs;
        std::map<int32_t, std::string> held;  // drop -> where it was when the pause began
        int32_t hopsWhilePaused = 0, hopsAfter = 0, frozen = 0, thawed = 0;
        int32_t goneBy = -1;
    };
    auto seen = std::make_shared<Seen>();
    const auto isDrop = [seen](CInstance* self) {
        return self && std::find(seen->drops.begin(), seen->drops.end(), double(self->id)) != seen->drops.end();
    };
    run.harness.WatchScript(
        game::row::BounceParticlesCreate, [seen](CInstance*, CInstance*, int argc, ScriptValue** a) {
            const double dir = Arg(argc, a, 0), spd = Arg(argc, a, 1);
            const double rise = Arg(argc, a, 4), fall = Arg(argc, a, 5);
            seen->dirs.insert(dir);
            const bool ok = argc == 8 && dir >= 0 && dir <= 360 && dir == std::floor(dir) && spd >= 0.2 && spd < 0.5 &&
                            Arg(argc, a, 2) == 1 && Arg(argc, a, 3) == 28 && rise >= 0.9 && rise < 0.92 &&
                            fall >= 1.08 && fall < 1.12 && Arg(argc, a, 6) == 1 && Arg(argc, a, 7) == 0.015;
            if (!ok) {
                seen->settings += " off:";
                for (int i = 0; i < argc; ++i) seen->settings += " " + Num(Arg(argc, a, i));
            }
        });
    run.harness.WatchScript(game::row::BounceParticles,
                            [seen, isDrop](CInstance* self, CInstance*, int, ScriptValue**) {
                                if (!isDrop(self)) return;
                                if (script::Paused())
                                    ++seen->hopsWhilePaused;
                                else
                                    ++seen->hopsAfter;
                            });
    run.harness.WatchScript(game::row::PauseGame, [seen, isDrop](CInstance* self, CInstance*, int, ScriptValue**) {
        if (isDrop(self)) ++seen->frozen;
    });
    run.harness.WatchScript(game::row::UnpauseGame, [seen, isDrop](CInstance* self, CInstance*, int, ScriptValue**) {
        if (isDrop(self) && script::Eq(script::Get(self, var::pause_started), 1)) ++seen->thawed;
    });
    run.beforeStep = [seen](int32_t frame, CInstance* c) {
        using namespace script;
        SetGlobal(var::paused, frame >= kPauseFrom && frame < kPauseTo ? 1 : 0);
        if (frame != 4) return;
        int32_t near = 0, looks = 0;
        for (int32_t i = 0; i < 7; ++i) {
            const double id = Create(c, kX, kY, 0, kLiquid);
            seen->drops.push_back(id);
            CInstance* d = Live(id);
            if (!d) continue;
            const double dx = Get(d, var::x) - kX, dy = Get(d, var::y) - kY;
            near += std::abs(dx) <= 2 && std::abs(dy) <= 2 && dx == std::floor(dx) && dy == std::floor(dy);
            const double look = Get(d, var::sprite_index);
            looks += look == game::sprite::s_lump_liquid_look0 || look == game::sprite::s_lump_liquid_look1 ||
                     look == game::sprite::s_lump_liquid_look2;
            if (!Eq(Get(d, var::pause_started), 0)) seen->problems += " made frozen";
        }
        seen->made = std::to_string(seen->drops.size()) + " drops, " + std::to_string(near) + " within 2 px, " +
                     std::to_string(looks) + " with a drop's picture";
    };
    run.afterStep = [&run, seen](int32_t frame, CInstance*) {
        using namespace script;
        int32_t live = 0;
        for (double id : seen->drops) {
            CInstance* d = Live(id);
            if (!d) continue;
            ++live;
            const std::string at =
                Num(Get(d, var::x)) + " " + Num(Get(d, var::y)) + " " + Num(Get(d, var::image_xscale));
            if (frame == kPauseFrom - 1) seen->held[d->id] = at;
            if (frame >= kPauseFrom && frame < kPauseTo && seen->held[d->id] != at)
                seen->problems += " moved in frame " + std::to_string(frame);
        }
        if (frame > 4 && live == 0 && seen->goneBy < 0) seen->goneBy = frame;
        if (frame != 200) return;
        run.harness.Report(seen->made + "; settings " + (seen->settings.empty() ? "in range" : seen->settings) + ", " +
                           (seen->dirs.size() > 1 ? "directions of their own" : "one direction") +
                           "; paused: " + std::to_string(seen->hopsWhilePaused) + " hops, frozen " +
                           std::to_string(seen->frozen) + " times, thawed " + std::to_string(seen->thawed) +
                           (seen->goneBy > kPauseTo ? "; hopping after it until all are gone"
                                                    : "; gone by frame " + std::to_string(seen->goneBy)) +
                           seen->problems);
        run.harness.FinishAfterThisFrame();
    };
    // Frozen once per drop and paused step, thawed once per drop.
    EXPECT_EQ(run.Run(210),
              "7 drops, 7 within 2 px, 7 with a drop's picture; settings in range, directions of their "
              "own; paused: 0 hops, frozen 35 times, thawed 7; hopping after it until all are gone\n");
}

// --- Through the real start-up -----------------------------------------------------

// A worm made as the level makes it, in a running level that the real
// controller runs, throws at the nearest player as its attack does; the
// shot lands on that player: the real hit takes the worm's damage off the
// player's lives and records the worm's name, the screen shakes, and the
// hit's splash sound plays through the game's sound object.
TEST(WormProjectile, AWormsThrowThroughTheRealStartUpHurtsThePlayerItWasAimedAt) {
    staticenemytest::StaticRun run;
    AtRunDtr(run);
    run.level.players = 1;
    struct Seen {
        double worm = -1, shot = -1, player = -1;
        std::string made, hit, shake, lives;
        int32_t landed = -1;
    };
    auto seen = std::make_shared<Seen>();
    run.harness.WatchScript(game::row::HitPlayer, [seen](CInstance*, CInstance* other, int argc, ScriptValue** a) {
        if (!other || other->id != int32_t(seen->shot)) return;
        seen->hit += (seen->hit.empty() ? "" : "; ") +
                     std::string(Arg(argc, a, 0) == seen->player ? "the player" : "another") + " " +
                     Num(Arg(argc, a, 1)) + " " + Num(Arg(argc, a, 2)) + " " + Num(Arg(argc, a, 3)) + " " +
                     Back(Arg(argc, a, 4), script::Get(other, var::dir)) + " by " +
                     (Arg(argc, a, 5) == seen->worm && Arg(argc, a, 8) == seen->worm ? "the worm" : "someone else") +
                     " named " + (argc > 7 ? Text(*a[6]) + " " + Text(*a[7]) : "?");
    });
    run.harness.WatchScript(game::row::PlayNewSound, [seen, &run](CInstance* self, CInstance*, int, ScriptValue**) {
        if (!self || self->id != int32_t(seen->shot)) return;
        seen->landed = run.harness.FramesStarted() - 1;
        seen->shake = "ss_amp " + Num(script::GetGlobal(var::ss_amp)) + " ss_f " + Num(script::GetGlobal(var::ss_f));
        // The lives the hit left, before anything else can touch them.
        CInstance* p = Live(seen->player);
        seen->lives = p ? Num(script::Get(p, var::player_lives)) : "gone";
    });
    // The player stands where it was aimed at, hurtable, until the landing.
    run.harness.WatchEvent(game::event::o_worm_projectile_Step_0, [seen](CInstance* self, CInstance*) {
        if (!self || self->id != int32_t(seen->shot)) return;
        Hold(Live(seen->player), 240, 100, game::row::PlayerMoveState, 0);
    });
    run.beforeStep = [&run, seen](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame != 4) return;
        CInstance* worm = MakeWorm(c, 240, 260);
        CInstance* p = run.PlayerIn(0);
        if (!worm || !p) return run.harness.Report("no worm or no player");
        Hold(p, 240, 100, game::row::PlayerMoveState, 0);
        seen->worm = worm->id;
        seen->player = p->id;
        // The target: the nearest player, at its place now.
        const double target = BuiltinReal(worm, worm, builtin::instance_nearest, Get(worm, var::x), Get(worm, var::y),
                                          runstatetest::kPlayer);
        CInstance* t = Live(target);
        if (!t) return run.harness.Report("no nearest player");
        seen->shot = Throw(c, worm, Get(t, var::x), Get(t, var::y));
        if (CInstance* s = Live(seen->shot))
            seen->made =
                "made at " + Num(Get(s, var::x)) + " " + Num(Get(s, var::y)) + " depth " + Num(Get(s, var::depth));
    };
    run.afterStep = [&run, seen](int32_t frame, CInstance*) {
        using namespace script;
        if (seen->landed < 0 || frame != seen->landed + 2) return;
        bool heard = false;
        for (const gameharness::SoundStart& s : run.harness.sounds)
            heard |= s.sound == game::sound::snd_worm_projectile_hit && s.frame >= seen->landed;
        run.harness.Report(seen->made + "; hit " + seen->hit + "; " + seen->shake + "; lives " + seen->lives +
                           "; the splash " + (heard ? "heard" : "silent") + "; shot and shadow " +
                           (Alive(seen->shot) ? "left" : "gone"));
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(200),
              "made at 240 240 depth -7; hit the player 2 3 0.1 back by the worm named enemy_name_9 "
              "1234; ss_amp 3 ss_f 0.2; lives 3; the splash heard; shot and shadow gone\n");
}

}  // namespace static_enemies_worm
