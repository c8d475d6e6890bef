// Enemy projectiles: the peep's beam, the hoax's tongue and the ravel's
// scraps. They are made as their creators make them (instance_create_depth,
// then the creator's values on the new instance), or by the creators
// themselves, in a running level with players, and step and draw by their
// own events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/enemies/EnemySupport.h"

namespace enemy_projectiles_laser {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kBeam = game::object::o_peep_laser;
constexpr int32_t kTongue = game::object::o_hoax_tongue;
constexpr int32_t kRavel = game::object::o_ravel_part;
constexpr int32_t kLevelObject = game::object::o_LevelObject;  // every wall and block
constexpr int32_t kWall = game::object::o_dungeon_wall_00;         // 16 x 16 from its top-left corner
constexpr int32_t kBreakable = game::object::o_swamp_roots;      // 16 x 16 from its corner
constexpr double kPeep = 25, kHoax = 23, kRavelKind = 28;
constexpr double kTongueColour = 48 + 256 * 37 + 65536 * 72;

using gametest::Alive;
using gametest::Live;
using gametest::Create;
using gametest::Destroy;
// An empty floor: the level's walls and enemies out of the way.
inline void ClearLevel(CInstance* c) {
    for (int32_t o : {kLevelObject, enemytest::kEnemy, game::object::o_EnemyStatic}) Destroy(c, o);
}
using gametest::Arg;
inline std::string Text(const ScriptValue& v) {
    if (v.Kind() == kKindString) return std::string("'") + (v.GetStringText() ? v.GetStringText() : "") + "'";
    if (v.Kind() == kKindUndefined || v.Kind() == kKindUnset) return "undefined";
    return Num(ScriptValue_ToReal(v));
}
inline std::string R3(double v) { return Num(std::nearbyint(v * 1000) / 1000); }

// A player held where the test wants it, in a state, with lives, able or not to take hits.
inline void Hold(CInstance* p, double x, double y, double state, double invincible, double lives = 5) {
    if (!p) return;
    Set(p, var::x, x);
    Set(p, var::y, y);
    Set(p, var::xprevious, x);
    Set(p, var::yprevious, y);
    Set(p, var::player_lives, lives);
    Set(p, var::state, state);
    Set(p, var::invincible, invincible);
}

// The beam as the peep's attack makes it: at the point given (the attack
// uses 9 px above the enemy), depth -500, then its owner and direction.
inline double Fire(CInstance* c, double owner, double x, double y, double dir) {
    const double beam = Create(c, x, y, -500, kBeam);
    if (CInstance* b = Live(beam)) {
        Set(b, var::owner, owner);
        Set(b, var::dir, dir);
    }
    return beam;
}

// A peep made by its own creation and held still (no attack of its own),
// with its looping hum.
inline CInstance* Peep(CInstance* c, double x, double y) {
    CInstance* e = enemytest::Find(enemytest::Make(c, kPeep, x, y));
    enemytest::HoldStill(e);
    return e;
}
inline double Hum(CInstance* owner) {
    if (!owner) return -99;
    CInstance* s = Live(Get(owner, var::laser_sound));
    return s ? Get(s, var::loop_volume) : -99;
}

// The beams, scraps and tongues step at the run's frame-time factor, which
// the controller takes after they may have stepped.
inline void AtRunDtr(enemytest::EnemyRun& run) {
    for (int32_t row : {game::event::o_peep_laser_Step_0, game::event::o_ravel_part_Step_0,
                        game::event::o_hoax_tongue_Step_0})
        run.harness.WatchEvent(row, [held = run.dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
}

// Counts each instance's unpaused steps of one Step event (before the step runs).
struct StepCounter {
    std::shared_ptr<std::map<int32_t, int32_t>> steps = std::make_shared<std::map<int32_t, int32_t>>();
    void Watch(gameharness::GameHarness& h, int32_t row) {
        h.WatchEvent(row, [s = steps](CInstance* self, CInstance*) {
            if (self && script::Eq(script::GetGlobal(var::paused), 0)) ++(*s)[self->id];
        });
    }
    int32_t Of(double id) const {
        auto it = steps->find(int32_t(id));
        return it == steps->end() ? 0 : it->second;
    }
};

// ---------------------------------------------------------------------------
// The beam

// What a beam's hits did: per victim the beam steps it was hit in and the
// first hit's arguments, and whether each hit was followed by the burn sound.
struct Burns {
    std::map<int32_t, std::vector<int32_t>> hitSteps;  // player id -> beam steps
    std::map<int32_t, std::string> first;              // player id -> the first hit
    int32_t soundsAfterHits = 0, badSounds = 0;
    bool hitPending = false;
};

// Watches the damage rule and the sound player for hits of beams: the
// player, damage, knock-back, fade, direction, causer, name, picture, attacker.
inline void WatchBurns(gameharness::GameHarness& h, const StepCounter& counter, std::shared_ptr<Burns> burns,
                       std::function<std::string(double)> role) {
    h.WatchScript(game::row::HitPlayer, [burns, counter, role](CInstance*, CInstance* beam, int argc, ScriptValue** a) {
        if (!beam || beam->objectIndex != kBeam) return;
        const int32_t victim = int32_t(Arg(argc, a, 0));
        burns->hitSteps[victim].push_back(counter.Of(beam->id));
        burns->hitPending = true;
        if (burns->first.count(victim)) return;
        burns->first[victim] = Num(Arg(argc, a, 1)) + " " + Num(Arg(argc, a, 2)) + " " + Num(Arg(argc, a, 3)) +
                               " dir " + Num(Arg(argc, a, 4)) + " by " + role(Arg(argc, a, 5)) + " named " +
                               (argc > 6 ? Text(*a[6]) : "?") + " " + (argc > 7 ? Text(*a[7]) : "?") + " " +
                               role(Arg(argc, a, 8));
    });
    h.WatchScript(game::row::PlayNewSound, [burns](CInstance*, CInstance* beam, int argc, ScriptValue** a) {
        if (!beam || beam->objectIndex != kBeam) return;
        const bool burn = Arg(argc, a, 0) == 855 && Arg(argc, a, 1) == 11 && Arg(argc, a, 2) == -1 && argc == 3;
        if (burn && burns->hitPending)
            ++burns->soundsAfterHits;
        else
            ++burns->badSounds;
        burns->hitPending = false;
    });
}

// The burns of each victim as a line: how many hits from which beam step to
// which, the first hit's arguments, and whether a burn sound followed each.
inline std::string BurnText(const Burns& burns, double victim) {
    const auto steps = burns.hitSteps.find(int32_t(victim));
    if (steps == burns.hitSteps.end() || steps->second.empty()) return "no hits";
    std::string text = std::to_string(steps->second.size()) + " hits, steps " + std::to_string(steps->second.front()) +
                       " to " + std::to_string(steps->second.back());
    bool each = true;
    for (size_t k = 1; k < steps->second.size(); ++k) each = each && steps->second[k] == steps->second[k - 1] + 1;
    return text + (each ? " every step" : " with gaps") + ": " + burns.first.at(int32_t(victim));
}
inline std::string SoundText(const Burns& burns) {
    return "sounds after hits " + std::to_string(burns.soundsAfterHits) + ", others " + std::to_string(burns.badSounds);
}
// The draws made for an instance in a frame, positions from (ox, oy).
inline std::string DrawText(const gameharness::GameHarness& h, double id, int32_t frame, double ox, double oy) {
    std::string text;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != int32_t(id)) continue;
        text += " | " + d.function;
        const std::vector<double>& n = d.numbers;
        if (d.function == "draw_sprite_ext" && n.size() == 9)
            text += " " + Num(n[0]) + " " + Num(n[1]) + " at (" + R3(n[2] - ox) + "," + R3(n[3] - oy) + ") " +
                    R3(n[4]) + " " + R3(n[5]) + " " + R3(n[6]) + " " + Num(n[7]) + " " + R3(n[8]);
        else
            for (double v : n) text += " " + R3(v);
    }
    return text;
}

// A hit line with the live owner's name and picture put as "its name its
// picture", so that lines read the same whatever the language.
inline std::string OwnName(std::string line, CInstance* owner) {
    if (!owner) return line;
    script::Value name;
    script::Read(owner, var::show_name.slot, *name);
    const std::string shown = Text(*name) + " " + Num(Get(owner, var::show_sprite));
    for (size_t at = line.find(shown); at != std::string::npos; at = line.find(shown))
        line.replace(at, shown.size(), "its name its picture");
    return line;
}

// One beam of a peep 60 px to the right of the player, aimed left through
// him; the player stands in it in the move state, alive and not invincible,
// before every beam step. Each listed step's result: length and stretch,
// thickness, stage, ready, the owner's hum, the end cap's frame, hits so far.
TEST(PeepLaser, GoldenRunMeasuresWarnsOpensAndBurnsFromItsFortyFirstStep) {
    enemytest::EnemyRun run;
    AtRunDtr(run);
    StepCounter counter;
    counter.Watch(run.harness, game::event::o_peep_laser_Step_0);
    auto burns = std::make_shared<Burns>();
    auto beam = std::make_shared<double>(-1);
    auto peep = std::make_shared<double>(-1);
    WatchBurns(run.harness, counter, burns,
               [peep](double id) { return id == *peep ? std::string("the peep") : "id " + Num(id); });
    run.harness.WatchEvent(game::event::o_peep_laser_Step_0, [&run, beam](CInstance* self, CInstance*) {
        if (self && self->id == int32_t(*beam))
            Hold(run.PlayerIn(0), Get(self, var::x) - 30, Get(self, var::y), game::row::PlayerMoveState, 0);
    });
    auto eye = std::make_shared<std::pair<double, double>>();
    run.beforeStep = [&run, beam, peep, eye](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        CInstance* e = Peep(c, Get(p, var::x) + 60, Get(p, var::y) + 9);
        if (!e) return run.harness.Report("no peep");
        *peep = e->id;
        *eye = {Get(e, var::x), Get(e, var::y) - 9};
        *beam = Fire(c, e->id, eye->first, eye->second, 180);
    };
    auto text = std::make_shared<std::string>();
    auto previous = std::make_shared<int32_t>(0);
    run.afterStep = [&run, counter, burns, beam, peep, eye, text, previous](int32_t frame, CInstance*) {
        if (frame < 4) return;
        const int32_t step = counter.Of(*beam);
        // The last frame's draws, made after the step counted then.
        if (*previous == 1 || *previous == 7)
            *text += "draws after step " + std::to_string(*previous) +
                     DrawText(run.harness, *beam, frame - 1, eye->first, eye->second) + "\n";
        *previous = step;
        static const std::set<int32_t> kShown = {1, 2, 20, 21, 34, 35, 36, 37, 39, 40, 41, 45};
        CInstance* b = Live(*beam);
        CInstance* p = run.PlayerIn(0);
        if (b && p && kShown.count(step))
            *text += std::to_string(step) + ": len " + Num(Get(b, var::distance)) + " x " +
                     R3(Get(b, var::image_xscale)) + " thick " + R3(Get(b, var::image_yscale)) + " stage " +
                     Num(Get(b, var::stage)) + " ready " + Num(Get(b, var::ready)) + " hum " + R3(Hum(Live(*peep))) +
                     " cap " + R3(Get(b, var::end_frame)) + " hits " +
                     std::to_string(burns->hitSteps[p->id].size()) + "\n";
        if (step == 45 && p) {
            run.harness.Report(*text + OwnName(BurnText(*burns, p->id), Live(*peep)) + "\n" + SoundText(*burns));
            run.harness.FinishAfterThisFrame();
        }
    };
    // The length is the first multiple of 4 past the reach of 230 and the
    // body is 8 px wide; the hum reads 0 (as the peep's creation left it)
    // until the first opening step; the knock-back is the beam's direction
    // turned round, unwrapped.
    EXPECT_EQ(run.Run(80),
              "1: len 232 x 29 thick 0.1 stage 0 ready 0 hum 0 cap 0 hits 0\n"
              "draws after step 1 | draw_self | draw_sprite_ext 1959 0 at (0,0) 1 0.1 180 16777215 1 | "
              "draw_sprite_ext 1960 0 at (-232,0) 1 0.1 180 16777215 1\n"
              "2: len 232 x 29 thick 0.106 stage 0 ready 0 hum 0.5 cap 0.2 hits 0\n"
              "draws after step 7 | draw_self | draw_sprite_ext 1959 0 at (0,0) 1 0.136 180 16777215 1 | "
              "draw_sprite_ext 1960 1 at (-232,0) 1 0.136 180 16777215 1\n"
              "20: len 232 x 29 thick 0.214 stage 0 ready 0 hum 0.5 cap 3.8 hits 0\n"
              "21: len 232 x 29 thick 0.22 stage 0 ready 0 hum 0.5 cap 0 hits 0\n"
              "34: len 232 x 29 thick 0.298 stage 0 ready 0 hum 0.5 cap 2.6 hits 0\n"
              "35: len 232 x 29 thick 0.298 stage 1 ready 0 hum 0.5 cap 2.8 hits 0\n"
              "36: len 232 x 29 thick 0.448 stage 1 ready 0 hum 0.5 cap 3 hits 0\n"
              "37: len 232 x 29 thick 0.598 stage 1 ready 0 hum 0.598 cap 3.2 hits 0\n"
              "39: len 232 x 29 thick 0.898 stage 1 ready 0 hum 0.898 cap 3.6 hits 0\n"
              "40: len 232 x 29 thick 1 stage 1 ready 1 hum 1 cap 3.8 hits 0\n"
              "41: len 232 x 29 thick 1 stage 1 ready 1 hum 1 cap 0 hits 1\n"
              "45: len 232 x 29 thick 1 stage 1 ready 1 hum 1 cap 0.8 hits 5\n"
              "5 hits, steps 41 to 45 every step: 2 3 0.1 dir 360 by the peep named its name its picture the peep\n"
              "sounds after hits 5, others 0\n");
}

// At other frame factors the warning and the opening take the steps their
// growth per step gives; once open the beam burns in every step.
TEST(PeepLaser, TheWarningAndOpeningScaleByTheFrameFactor) {
    struct Case {
        double dtr;
        const char* want;
    };
    const Case cases[] = {
        {0.5, "stage 1 at 68, ready at 78; 5 hits, steps 79 to 83 every step"},
        {2, "stage 1 at 18, ready at 21; 5 hits, steps 22 to 26 every step"},
        {3, "stage 1 at 13, ready at 15; 5 hits, steps 16 to 20 every step"},
    };
    for (const Case& k : cases) {
        enemytest::EnemyRun run(k.dtr);
        AtRunDtr(run);
        StepCounter counter;
        counter.Watch(run.harness, game::event::o_peep_laser_Step_0);
        auto burns = std::make_shared<Burns>();
        auto beam = std::make_shared<double>(-1);
        WatchBurns(run.harness, counter, burns, [](double id) { return Num(id); });
        run.harness.WatchEvent(game::event::o_peep_laser_Step_0, [&run, beam](CInstance* self, CInstance*) {
            if (self && self->id == int32_t(*beam))
                Hold(run.PlayerIn(0), Get(self, var::x) + 50, Get(self, var::y), game::row::PlayerMoveState, 0);
        });
        auto stage = std::make_shared<int32_t>(-1), ready = std::make_shared<int32_t>(-1);
        run.beforeStep = [beam](int32_t frame, CInstance* c) {
            if (frame != 4) return;
            ClearLevel(c);
            *beam = Fire(c, -4, 60, 120, 0);
        };
        run.afterStep = [&run, counter, burns, beam, stage, ready](int32_t, CInstance*) {
            CInstance* b = Live(*beam);
            CInstance* p = run.PlayerIn(0);
            if (!b || !p) return;
            const int32_t step = counter.Of(*beam);
            if (*stage < 0 && script::Eq(Get(b, var::stage), 1)) *stage = step;
            if (*ready < 0 && script::Eq(Get(b, var::ready), 1)) *ready = step;
            if (*ready > 0 && step == *ready + 5) {
                const std::string hits = BurnText(*burns, p->id);
                run.harness.Report("stage 1 at " + std::to_string(*stage) + ", ready at " + std::to_string(*ready) +
                                   "; " + hits.substr(0, hits.find(':')) + "; " + SoundText(*burns));
                run.harness.FinishAfterThisFrame();
            }
        };
        EXPECT_EQ(run.Run(120), std::string(k.want) + "; sounds after hits 5, others 0\n") << "dtr " << k.dtr;
    }
}

// The length: 4 px steps out from the eye until a level object or the
// reach (230; 500 on difficulty 2), laid once whatever comes later.
TEST(PeepLaser, MeasuresItsLengthOnceAgainstTheFirstWall) {
    struct Beam {
        const char* what;
        double x, y, dir;
        double wallX, wallY;  // a wall's top-left corner, or none (-1)
        bool wallLater;       // put up after the measuring step
        int32_t object = kWall;
    };
    // Walls and the breakable cover their corner +0 to +15 on each axis.
    const std::vector<Beam> beams = {
        {"open floor", 40, 40, 0, -1, -1, false},
        {"a wall at the eye", 40, 80, 0, 36, 72, false},
        {"a wall from 101 px", 40, 120, 0, 40 + 101, 120 - 8, false},
        {"upward, a wall from 54 px", 440, 240, 90, 440 - 8, 240 - 69, false},
        {"a wall put up after", 40, 160, 0, 62, 152, true},
        {"a breakable from 101 px", 40, 200, 0, 40 + 101, 200 - 8, false, kBreakable},
    };
    for (double difficulty : {1.0, 2.0}) {
        enemytest::EnemyRun run;
        auto ids = std::make_shared<std::vector<double>>();
        run.beforeStep = [&run, ids, beams, difficulty](int32_t frame, CInstance* c) {
            if (frame == 4) {
                ClearLevel(c);
                script::SetGlobal(var::difficulty, difficulty);
                if (CInstance* p = run.PlayerIn(0)) Hold(p, 300, 20, game::row::PlayerMoveState, 1);
                for (const Beam& b : beams) {
                    if (b.wallX >= 0 && !b.wallLater) Create(c, b.wallX, b.wallY, 0, b.object);
                    ids->push_back(Fire(c, -4, b.x, b.y, b.dir));
                }
            }
            if (frame == 6)
                for (const Beam& b : beams)
                    if (b.wallLater) Create(c, b.wallX, b.wallY, 0, kWall);
            if (frame != 12) return;
            std::string text;
            for (size_t i = 0; i < beams.size(); ++i) {
                CInstance* b = Live((*ids)[i]);
                text += std::string(beams[i].what) + ": ";
                text += b ? Num(Get(b, var::distance)) + " px, stretch " + R3(Get(b, var::image_xscale)) +
                                ", angle " + Num(Get(b, var::image_angle)) + ", end (" +
                                R3(Get(b, var::end_x) - beams[i].x) + "," + R3(Get(b, var::end_y) - beams[i].y) + ")\n"
                          : "gone\n";
            }
            run.harness.Report(text);
            run.harness.FinishAfterThisFrame();
        };
        const std::string reach = difficulty == 2 ? "500" : "232";
        const std::string stretch = difficulty == 2 ? "62.5" : "29";
        EXPECT_EQ(run.Run(40), "open floor: " + reach + " px, stretch " + stretch + ", angle 0, end (" + reach +
                                   ",0)\n"
                                   "a wall at the eye: 4 px, stretch 0.5, angle 0, end (4,0)\n"
                                   "a wall from 101 px: 104 px, stretch 13, angle 0, end (104,0)\n"
                                   "upward, a wall from 54 px: 56 px, stretch 7, angle 90, end (0,-56)\n"
                                   "a wall put up after: " +
                                   reach + " px, stretch " + stretch + ", angle 0, end (" + reach + ",0)\n"
                                   "a breakable from 101 px: 104 px, stretch 13, angle 0, end (104,0)\n\n")
            << "difficulty " << difficulty;
    }
}

// The table's earlier step of the beam, which no event runs: driven here on
// an instance of an object without events, made as the beam's Create makes
// a beam. Its first step lays the beam along its direction unmeasured; it
// counts its own `frame` to 10 before it measures, then measures in every
// step, so a wall put up later shortens it; it thickens as the beam does.
TEST(PeepLaser, TheEarlierStepMeasuresFromItsTenthCountAndInEveryStepAfter) {
    constexpr int32_t kInert = 2;  // an object with no events
    enemytest::EnemyRun run;
    auto beam = std::make_shared<double>(-1);
    auto steps = std::make_shared<int32_t>(0);
    auto text = std::make_shared<std::string>();
    const auto call = [](int32_t row, CInstance* self, CInstance* other) {
        ScriptValue r;
        r.InitUnset();
        g_GameCodeTable[row].script(self, other, &r, 0, nullptr);
        r.Free();
    };
    run.beforeStep = [&run, beam, steps, text, call](int32_t frame, CInstance* c) {
        if (frame == 4) {
            ClearLevel(c);
            if (CInstance* p = run.PlayerIn(0)) Hold(p, 300, 20, game::row::PlayerMoveState, 1);
            const double model = Fire(c, -4, 0, 0, 0);
            *beam = Create(c, 40, 160, -500, kInert);
            CInstance* b = Live(*beam);
            CInstance* m = Live(model);
            if (!b || !m) return run.harness.Report("no beam");
            Set(b, var::sprite_index, Get(m, var::sprite_index));
            Destroy(c, kBeam);
            call(game::row::PeepLaserCreate, b, c);
            Set(b, var::image_angle, 45);
        }
        CInstance* b = Live(*beam);
        if (frame < 5 || !b) return;
        if (*steps == 15) Create(c, 62, 152, 0, kWall);
        call(game::row::PeepLaser_old, b, c);
        const int32_t step = ++*steps;
        static const std::set<int32_t> kShown = {1, 2, 11, 12, 15, 16, 35};
        if (!kShown.count(step)) return;
        *text += std::to_string(step) + ": len " + Num(Get(b, var::distance)) + " x " + R3(Get(b, var::image_xscale)) +
                 " angle " + Num(Get(b, var::image_angle)) + " count " + R3(Get(b, var::frame)) + " thick " +
                 R3(Get(b, var::image_yscale)) + " stage " + Num(Get(b, var::stage)) + " shown " +
                 Num(Get(b, var::visible)) + "\n";
        if (step == 35) {
            run.harness.Report(*text);
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(80),
              "1: len 0 x 1 angle 0 count 0 thick 0.1 stage 0 shown 1\n"
              "2: len 0 x 1 angle 0 count 1 thick 0.106 stage 0 shown 1\n"
              "11: len 0 x 1 angle 0 count 10 thick 0.16 stage 0 shown 1\n"
              "12: len 232 x 29 angle 0 count 10 thick 0.166 stage 0 shown 1\n"
              "15: len 232 x 29 angle 0 count 10 thick 0.184 stage 0 shown 1\n"
              "16: len 24 x 3 angle 0 count 10 thick 0.19 stage 0 shown 1\n"
              "35: len 24 x 3 angle 0 count 10 thick 0.298 stage 1 shown 1\n\n");
}

// Who the open beam burns: every player it touches who is alive and not
// invincible, whatever his state; two in one beam both. The owner's name
// and picture go with each hit while the owner lives; a gone owner gives a
// blank name and no picture and its id as it was; a beam its creator set
// nothing on burns as its own, along direction 0.
TEST(PeepLaser, BurnsEveryLiveVulnerablePlayerItTouches) {
    struct Victim {
        const char* what;
        int32_t row;  // the beam he stands in (-1: just above the first)
        double state, invincible, lives;
    };
    const double move = game::row::PlayerMoveState, ability = game::row::PlayerAbilityState;
    // Beam 0: a peep's, firing left; 1: a peep's whose peep is removed at
    // the beam's 10th step; 2: one its creator set nothing on (right, no owner).
    const std::vector<std::vector<Victim>> setups = {
        {{"in the move state", 0, move, 0, 5},
         {"beside him", 0, move, 0, 5},
         {"in his ability", 1, ability, 0, 5},
         {"invincible", 2, move, 1, 5}},
        {{"without lives", 0, move, 0, 0}, {"above the beam", -1, move, 0, 5}, {"alone", 2, move, 0, 5}},
    };
    const std::string wants[] = {
        "in the move state: 10 hits, steps 41 to 50 every step: 2 3 0.1 dir 360 by peep named its name its "
        "picture peep\n"
        "beside him: 10 hits, steps 41 to 50 every step: 2 3 0.1 dir 360 by peep named its name its picture peep\n"
        "in his ability: 10 hits, steps 41 to 50 every step: 2 3 0.1 dir 360 by gone peep named ' ' -1 gone peep\n"
        "invincible: no hits\n"
        "sounds after hits 30, others 0\n",
        "without lives: no hits\n"
        "above the beam: no hits\n"
        "alone: 10 hits, steps 41 to 50 every step: 2 3 0.1 dir 180 by -4 named ' ' -1 -4\n"
        "sounds after hits 10, others 0\n",
    };
    for (size_t n = 0; n < setups.size(); ++n) {
        const std::vector<Victim> victims = setups[n];
        enemytest::EnemyRun run;
        run.level.players = int32_t(victims.size());
        AtRunDtr(run);
        StepCounter counter;
        counter.Watch(run.harness, game::event::o_peep_laser_Step_0);
        auto burns = std::make_shared<Burns>();
        auto beams = std::make_shared<std::vector<double>>();
        auto peeps = std::make_shared<std::vector<double>>();
        auto names = std::make_shared<std::vector<std::string>>();
        WatchBurns(run.harness, counter, burns, [peeps](double id) {
            if (peeps->size() > 0 && id == (*peeps)[0]) return std::string("peep");
            if (peeps->size() > 1 && id == (*peeps)[1]) return std::string("gone peep");
            return Num(id);
        });
        // Rows of beams 40 px apart; the players 50 px along them.
        const auto rowY = [](int32_t row) { return 60.0 + 40 * row; };
        run.harness.WatchEvent(game::event::o_peep_laser_Step_0, [&run, beams, victims, rowY](CInstance* self,
                                                                                              CInstance*) {
            if (!self || beams->empty() || self->id != int32_t((*beams)[0])) return;
            for (size_t k = 0; k < victims.size(); ++k) {
                const Victim& v = victims[k];
                const double y = v.row < 0 ? rowY(0) - 16 : rowY(v.row) + (k == 1 && v.row == 0 ? 3 : 0);
                Hold(run.PlayerIn(int32_t(k)), 150 + (k == 1 ? 4 : 0), y, v.state, v.invincible, v.lives);
            }
        });
        run.beforeStep = [&run, beams, peeps, names, rowY](int32_t frame, CInstance* c) {
            if (frame != 4) return;
            ClearLevel(c);
            for (int32_t row = 0; row < 2; ++row) {
                CInstance* e = Peep(c, 200, rowY(row) + 9);
                if (!e) return run.harness.Report("no peep");
                peeps->push_back(e->id);
                script::Value name;
                script::Read(e, var::show_name.slot, *name);
                names->push_back(Text(*name) + " " + Num(Get(e, var::show_sprite)));
                beams->push_back(Fire(c, e->id, 200, rowY(row), 180));
            }
            // The set-nothing beam: made and left as it is.
            beams->push_back(Create(c, 100, rowY(2), -500, kBeam));
        };
        run.afterStep = [&run, counter, burns, beams, peeps, names, victims](int32_t, CInstance* c) {
            if (beams->empty()) return;
            const int32_t step = counter.Of((*beams)[0]);
            if (step == 10 && Alive((*peeps)[1])) Destroy(c, (*peeps)[1]);
            if (step != 50) return;
            std::string text;
            for (size_t k = 0; k < victims.size(); ++k) {
                CInstance* p = run.PlayerIn(int32_t(k));
                std::string line = p ? BurnText(*burns, p->id) : "no player";
                // The live peep's name and picture, as it shows them.
                for (size_t at = line.find((*names)[0]); at != std::string::npos; at = line.find((*names)[0]))
                    line.replace(at, (*names)[0].size(), "its name its picture");
                text += std::string(victims[k].what) + ": " + line + "\n";
            }
            run.harness.Report(text + SoundText(*burns));
            run.harness.FinishAfterThisFrame();
        };
        EXPECT_EQ(run.Run(90), wants[n]) << "setup " << n;
    }
}

// The beam ends in the step after its owner sets disappear, silencing the
// owner's hum; set before its first step, it still measures first; an
// owner or a hum gone by then is no trouble.
TEST(PeepLaser, EndsInTheStepAfterDisappearSilencingTheHum) {
    struct Case {
        const char* what;
        int32_t disappearAt;  // after the beam's step so numbered (0: right after it was made)
        bool ownerGone, humGone;
    };
    static const Case cases[] = {
        {"while warning", 20, false, false},
        {"while open", 45, false, false},
        {"before its first step", 0, false, false},
        {"owner gone", 20, true, false},
        {"hum gone", 20, false, true},
    };
    enemytest::EnemyRun run;
    AtRunDtr(run);
    StepCounter counter;
    counter.Watch(run.harness, game::event::o_peep_laser_Step_0);
    struct Seen {
        double beam = -1, peep = -1, sound = -1, length = -1;
        int32_t goneAfter = -1;
        std::string hum = "?";
    };
    auto seen = std::make_shared<std::vector<Seen>>(std::size(cases));
    run.beforeStep = [&run, seen](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        ClearLevel(c);
        if (CInstance* p = run.PlayerIn(0)) Hold(p, 300, 10, game::row::PlayerMoveState, 1);
        for (size_t i = 0; i < std::size(cases); ++i) {
            Seen& s = (*seen)[i];
            CInstance* e = Peep(c, 200, 40 + 40 * double(i));
            if (!e) return run.harness.Report("no peep");
            s.peep = e->id;
            s.sound = Get(e, var::laser_sound);
            s.beam = Fire(c, e->id, 200, Get(e, var::y) - 9, 180);
            if (cases[i].disappearAt == 0) Set(Live(s.beam), var::disappear, 1);
        }
    };
    run.afterStep = [&run, seen, counter](int32_t frame, CInstance* c) {
        if (frame < 4) return;
        bool done = true;
        for (size_t i = 0; i < std::size(cases); ++i) {
            Seen& s = (*seen)[i];
            CInstance* b = Live(s.beam);
            if (!b) {
                if (s.goneAfter < 0) {
                    s.goneAfter = counter.Of(s.beam);
                    CInstance* hum = Live(s.sound);
                    s.hum = hum ? Num(Get(hum, var::loop_volume)) : "none";
                }
                continue;
            }
            done = false;
            s.length = Get(b, var::distance);
            if (cases[i].disappearAt > 0 && counter.Of(s.beam) == cases[i].disappearAt) {
                if (cases[i].ownerGone) Destroy(c, s.peep);
                if (cases[i].humGone) Destroy(c, s.sound);
                Set(b, var::disappear, 1);
            }
        }
        if (!done) return;
        std::string text;
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Seen& s = (*seen)[i];
            text += std::string(cases[i].what) + ": gone after step " + std::to_string(s.goneAfter) + ", length " +
                    Num(s.length) + ", hum " + s.hum + "\n";
        }
        run.harness.Report(text);
        run.harness.FinishAfterThisFrame();
    };
    // The owner's hum goes on with a gone owner (nothing tells it to stop).
    EXPECT_EQ(run.Run(80),
              "while warning: gone after step 21, length 232, hum 0\n"
              "while open: gone after step 46, length 232, hum 0\n"
              "before its first step: gone after step 2, length 232, hum 0\n"
              "owner gone: gone after step 21, length 232, hum 0.5\n"
              "hum gone: gone after step 21, length 232, hum none\n\n");
}

// The peep's own attack fires the beam from 9 px above it along its aim;
// the beam hums up as it opens, burns the player in it from its 41st step
// in the peep's name, and goes in the step after the attack lets it go,
// leaving the hum silent.
TEST(PeepLaser, ThroughThePeepsAttack) {
    enemytest::EnemyRun run;
    AtRunDtr(run);
    StepCounter counter;
    counter.Watch(run.harness, game::event::o_peep_laser_Step_0);
    auto burns = std::make_shared<Burns>();
    auto peep = std::make_shared<double>(-1);
    auto beam = std::make_shared<double>(-1);
    auto log = std::make_shared<std::string>();
    WatchBurns(run.harness, counter, burns,
               [peep](double id) { return id == *peep ? std::string("the peep") : "id " + Num(id); });
    auto spot = std::make_shared<std::pair<double, double>>();
    run.harness.WatchEvent(game::event::o_peep_laser_Step_0, [&run, spot](CInstance*, CInstance*) {
        // The player stands where he was aimed at, able to take every hit.
        Hold(run.PlayerIn(0), spot->first, spot->second, game::row::PlayerMoveState, 0);
    });
    run.beforeStep = [&run, peep, spot](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        *spot = {Get(p, var::x), Get(p, var::y)};
        CInstance* e = Peep(c, Get(p, var::x) + 100, Get(p, var::y) + 9);
        if (!e) return run.harness.Report("no peep");
        *peep = e->id;
        Set(e, var::enemy_dest, p->id);
        Set(e, var::state, game::row::EnemyAttackState);
        Set(e, var::attack_wait, 1);
    };
    run.afterStep = [&run, counter, burns, peep, beam, log](int32_t frame, CInstance*) {
        CInstance* e = Live(*peep);
        CInstance* p = run.PlayerIn(0);
        if (!e || !p) return;
        if (*beam < 0) {
            for (const gameharness::InstanceRecord& r : run.harness.created)
                if (r.object == kBeam && r.frame == frame) *beam = r.id;
            if (CInstance* b = Live(*beam))
                *log += "made at (" + Num(Get(b, var::x) - Get(e, var::x)) + "," + Num(Get(b, var::y) - Get(e, var::y)) +
                        ") dir " + R3(Get(b, var::dir)) + " depth " + Num(Get(b, var::depth)) + ", after step " +
                        std::to_string(counter.Of(*beam)) + ": len " + Num(Get(b, var::distance)) + " hum " +
                        R3(Hum(e)) + "\n";
            return;
        }
        const int32_t step = counter.Of(*beam);
        CInstance* b = Live(*beam);
        if (b && (step == 2 || step == 40))
            *log += "step " + std::to_string(step) + ": hum " + R3(Hum(e)) + "\n";
        if (b) return;
        *log += "gone after step " + std::to_string(step) + ", hum " + R3(Hum(e)) + ", peep " +
                enemytest::StateName(Get(e, var::state)) + "\n" + OwnName(BurnText(*burns, p->id), e) + "\n" +
                SoundText(*burns);
        run.harness.Report(*log);
        run.harness.FinishAfterThisFrame();
    };
    // Made in the peep's step, the beam first steps in the next frame. The
    // attack holds it 1.1 s (66 of its own steps) and lets it go in the
    // frame of the beam's 66th step, before the beam steps, so the beam goes
    // in that step. The peep's attack turned the hum up as it fired.
    EXPECT_EQ(run.Run(150),
              "made at (0,-9) dir 180 depth -500, after step 0: len 0 hum 1\n"
              "step 2: hum 0.5\n"
              "step 40: hum 1\n"
              "gone after step 66, hum 0, peep runaway\n"
              "25 hits, steps 41 to 65 every step: 2 3 0.1 dir 360 by the peep named its name its picture the peep\n"
              "sounds after hits 25, others 0\n");
}

// ---------------------------------------------------------------------------
// The tongue

// One frame's draws of one instance: lines as "(x1,y1)-(x2,y2) w" and
// whether both ends are the tongue's colour, the sprite as "self".
inline std::string TongueDraws(const gameharness::GameHarness& h, double id, int32_t frame) {
    std::string out;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != int32_t(id)) continue;
        out += out.empty() ? "" : " | ";
        const std::vector<double>& n = d.numbers;
        if (d.function == "draw_line_width_colour" && n.size() == 7)
            out += "(" + Num(n[0]) + "," + Num(n[1]) + ")-(" + Num(n[2]) + "," + Num(n[3]) + ") " + Num(n[4]) +
                   (n[5] == kTongueColour && n[6] == kTongueColour ? "" : " other colour");
        else
            out += d.function == "draw_self" ? "self" : d.function;
    }
    return out;
}

// A tongue is drawn as a line of width 3 from the mouth to each corner in
// turn up to corner `parts`, one on to the tip, then its sprite; rows past
// `parts` are not drawn. Paused, it draws the same and holds its own
// timers.
TEST(HoaxTongue, DrawsMouthCornersAndTipThenItsSprite) {
    struct Tongue {
        const char* what;
        bool set;
        double startX, startY, tipX, tipY, parts;
        std::vector<std::pair<double, double>> corners;
    };
    const std::vector<Tongue> tongues = {
        {"set nothing", false, 0, 0, 100, 100, 0, {}},
        {"no bends", true, 10, 20, 50, 60, 0, {{30, 40}}},
        {"three bends", true, 200, 20, 300, 90, 3, {{210, 30}, {220, 50}, {240, 60}, {260, 80}, {400, 400}}},
    };
    enemytest::EnemyRun run;
    AtRunDtr(run);
    auto ids = std::make_shared<std::vector<double>>();
    run.beforeStep = [&run, ids, tongues](int32_t frame, CInstance* c) {
        script::SetGlobal(var::paused, frame >= 8 && frame < 11 ? 1 : 0);
        if (frame == 4) {
            for (const Tongue& t : tongues) {
                const double id = Create(c, t.tipX, t.tipY, -10, kTongue);
                ids->push_back(id);
                CInstance* i = Live(id);
                if (!i || !t.set) continue;
                Set(i, var::image_angle, 30);
                Set(i, var::start_x, t.startX);
                Set(i, var::start_y, t.startY);
                Set(i, var::parts, t.parts);
                for (size_t k = 0; k < t.corners.size(); ++k) {
                    Set(i, var::part, t.corners[k].first, script::Element(int32_t(k), 0));
                    Set(i, var::part, t.corners[k].second, script::Element(int32_t(k), 1));
                }
            }
            return;
        }
        if (frame != 11) return;
        std::string text;
        for (size_t i = 0; i < ids->size(); ++i)
            text += std::string(tongues[i].what) + ": " + TongueDraws(run.harness, (*ids)[i], 5) + "\n" +
                    (TongueDraws(run.harness, (*ids)[i], 9) == TongueDraws(run.harness, (*ids)[i], 5)
                         ? "the same paused\n"
                         : "paused: " + TongueDraws(run.harness, (*ids)[i], 9) + "\n");
        CInstance* t = Live((*ids)[2]);
        run.harness.Report(text + "held " + (t ? Num(Get(t, var::pause_started)) : std::string("gone")) +
                           ", sprite " + (t ? Num(Get(t, var::sprite_index)) : std::string("gone")));
        run.harness.FinishAfterThisFrame();
    };
    const std::string got = run.Run(14);
    EXPECT_NE(got.find("set nothing: (0,0)-(0,0) 3 | (0,0)-(100,100) 3 | self\nthe same paused\n"
                       "no bends: (10,20)-(30,40) 3 | (30,40)-(50,60) 3 | self\nthe same paused\n"
                       "three bends: (200,20)-(210,30) 3 | (210,30)-(220,50) 3 | (220,50)-(240,60) 3 | "
                       "(240,60)-(260,80) 3 | (260,80)-(300,90) 3 | self\nthe same paused\nheld 1, sprite "),
              std::string::npos)
        << got;
    // Its sprite is a picture of its own, not none.
    EXPECT_EQ(got.find("sprite -1"), std::string::npos) << got;
}

// The hoax's own alarm launches the tongue from its mouth and its attack
// bends it after the player: every frame the tongue is drawn from the mouth
// through each recorded bend to the tip (one line more than its corners),
// with its sprite last.
TEST(HoaxTongue, ThroughTheHoaxsAttackFollowsItsBends) {
    enemytest::EnemyRun run;
    AtRunDtr(run);
    auto hoax = std::make_shared<double>(-1);
    auto tongue = std::make_shared<double>(-1);
    struct Seen {
        int32_t frames = 0, bad = 0, mostBends = 0;
        std::string firstBad;
        std::vector<std::string> want;  // the last frame's lines as the tongue held them
    };
    auto seen = std::make_shared<Seen>();
    run.beforeStep = [&run, hoax, tongue, seen](int32_t frame, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (frame == 4) {
            ClearLevel(c);
            if (!p) return run.harness.Report("no player");
            CInstance* e = enemytest::Find(enemytest::Make(c, kHoax, Get(p, var::x) + 90, Get(p, var::y) + 20));
            enemytest::HoldStill(e);
            if (!e) return run.harness.Report("no hoax");
            *hoax = e->id;
            Set(e, var::state, game::row::EnemyAttackState);
            Set(e, var::enemy_dest, p->id);
            Set(e, var::attack_wait, 1);
            return;
        }
        if (p) Set(p, var::invincible, 1);
        CInstance* e = Live(*hoax);
        if (frame == 159) {
            run.harness.Report("frames " + std::to_string(seen->frames > 20) + ", bad " + std::to_string(seen->bad) +
                               " " + seen->firstBad + ", bends " + std::to_string(seen->mostBends >= 1));
            return run.harness.FinishAfterThisFrame();
        }
        if (!e) return;
        if (*tongue < 0) {
            const double t = Get(e, var::tongue_id);
            // Launched off its aim, so that the attack has to steer and bend it.
            if (t >= 100000) {
                *tongue = t;
                Set(e, var::tongue_dir, Get(e, var::tongue_dir) + 40);
            }
        } else if (!seen->want.empty()) {
            // The last frame's draws against what the tongue held when drawn.
            const std::string got = TongueDraws(run.harness, *tongue, frame - 1);
            std::string want;
            for (const std::string& line : seen->want) want += line + " | ";
            want += "self";
            ++seen->frames;
            if (got != want && seen->bad++ == 0) seen->firstBad = "want " + want + " got " + got;
        }
        seen->want.clear();
    };
    // The tongue's shape is read right before it is drawn.
    run.harness.WatchEvent(game::event::o_hoax_tongue_Draw_0, [tongue, seen](CInstance* self, CInstance*) {
        if (!self || self->id != int32_t(*tongue)) return;
        seen->want.clear();
        const int32_t parts = int32_t(Get(self, var::parts));
        seen->mostBends = std::max(seen->mostBends, parts);
        double fx = Get(self, var::start_x), fy = Get(self, var::start_y);
        for (int32_t i = 0; i <= parts; ++i) {
            const double cx = Get(self, var::part, script::Element(i, 0));
            const double cy = Get(self, var::part, script::Element(i, 1));
            seen->want.push_back("(" + Num(fx) + "," + Num(fy) + ")-(" + Num(cx) + "," + Num(cy) + ") 3");
            fx = cx;
            fy = cy;
        }
        seen->want.push_back("(" + Num(fx) + "," + Num(fy) + ")-(" + Num(Get(self, var::x)) + "," +
                             Num(Get(self, var::y)) + ") 3");
    });
    EXPECT_EQ(run.Run(160), "frames 1, bad 0 , bends 1\n");
}

// ---------------------------------------------------------------------------
// The scraps

// A scrap's start: a whole angle and direction below 360, a size from 0.7
// to 1 kept round, a speed from 0.5 to 1.5, slowing by 0.95 to 0.97 and
// shrinking by 0.93 to 0.97, each drawn afresh.
TEST(RavelPart, StartsAtARandomAngleSizeAndPace) {
    enemytest::EnemyRun run;
    run.harness.SetSeed(82);
    run.beforeStep = [&run](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        std::set<double> angles, dirs, sizes;
        int32_t bad = 0;
        std::string firstBad;
        for (int32_t k = 0; k < 80; ++k) {
            CInstance* r = Live(Create(c, 100, 100, -3, kRavel));
            if (!r) return run.harness.Report("no scrap");
            const double angle = Get(r, var::image_angle), dir = Get(r, var::dir), size = Get(r, var::image_xscale);
            const double spd = Get(r, var::spd), slow = Get(r, var::slow_down_spd);
            const double shrink = Get(r, var::scale_down_spd);
            const bool ok = angle == std::floor(angle) && angle >= 0 && angle <= 359 && dir == std::floor(dir) &&
                            dir >= 0 && dir <= 359 && size >= 0.7 - 1e-6 && size <= 1 + 1e-6 &&
                            Get(r, var::image_yscale) == size && spd >= 0.5 && spd <= 1.5 && slow >= 0.95 &&
                            slow <= 0.97 && shrink >= 0.93 && shrink <= 0.97 && Get(r, var::pause_started) == 0;
            if (!ok && bad++ == 0)
                firstBad = " " + Num(angle) + " " + Num(dir) + " " + Num(size) + " " + Num(spd) + " " + Num(slow) +
                           " " + Num(shrink);
            angles.insert(angle);
            dirs.insert(dir);
            sizes.insert(size);
        }
        run.harness.Report("bad " + std::to_string(bad) + firstBad + "; spread " +
                           std::to_string(angles.size() > 40 && dirs.size() > 40 && sizes.size() > 40));
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(8), "bad 0; spread 1\n");
}

// A scrap is gone in the step its size first falls to a tenth; the decay
// per step is the factor to the power of the frame factor, so at dtr 2 it
// lasts about half the steps. It glides straight along its direction,
// never spins, and goes less than speed / (1 - slowing) in all.
TEST(RavelPart, ShrinksToATenthAndGlidesStraightByTheFrameFactor) {
    struct Case {
        double size, shrink;
    };
    const Case sizes[] = {{0.7, 0.93}, {1, 0.97}};
    // The first n with size x shrink^(n x dtr) <= 0.1, for each size.
    const std::map<double, std::string> wants = {
        {1, "27 76"}, {2, "14 38"}, {0.5, "54 152"}, {3, "9 26"}};
    for (const auto& entry : wants) {
        const double dtr = entry.first;
        const std::string& want = entry.second;
        enemytest::EnemyRun run(dtr);
        AtRunDtr(run);
        StepCounter counter;
        counter.Watch(run.harness, game::event::o_ravel_part_Step_0);
        struct Seen {
            double id = -1, startX = 0, startY = 0, dir = 0, angle = 0;
            double firstMove = -1, travelled = 0, worstSide = 0;
            int32_t life = -1, spins = 0;
        };
        auto seen = std::make_shared<std::vector<Seen>>(std::size(sizes));
        run.beforeStep = [seen, sizes](int32_t frame, CInstance* c) {
            if (frame != 4) return;
            for (size_t i = 0; i < std::size(sizes); ++i) {
                Seen& s = (*seen)[i];
                s.id = Create(c, 100, 60 + 80 * double(i), -3, kRavel);
                CInstance* r = Live(s.id);
                if (!r) continue;
                Set(r, var::image_xscale, sizes[i].size);
                Set(r, var::image_yscale, sizes[i].size);
                Set(r, var::scale_down_spd, sizes[i].shrink);
                Set(r, var::spd, 1.5);
                Set(r, var::slow_down_spd, 0.97);
                Set(r, var::dir, 30 + 100 * double(i));
                s.startX = Get(r, var::x);
                s.startY = Get(r, var::y);
                s.dir = Get(r, var::dir);
                s.angle = Get(r, var::image_angle);
            }
        };
        run.afterStep = [&run, seen, counter, dtr](int32_t frame, CInstance*) {
            if (frame < 4) return;
            bool all = true;
            for (Seen& s : *seen) {
                CInstance* r = Live(s.id);
                if (!r) {
                    if (s.life < 0) s.life = counter.Of(s.id);
                    continue;
                }
                all = false;
                const double dx = Get(r, var::x) - s.startX, dy = Get(r, var::y) - s.startY;
                s.travelled = std::hypot(dx, dy);
                if (counter.Of(s.id) == 1) s.firstMove = s.travelled;
                const double rad = s.dir * M_PI / 180;
                s.worstSide = std::max(s.worstSide, std::fabs(dx * std::sin(rad) + dy * std::cos(rad)));
                s.spins += Get(r, var::image_angle) != s.angle;
            }
            if (!all) return;
            std::string lives, rest;
            for (const Seen& s : *seen) {
                lives += (lives.empty() ? "" : " ") + std::to_string(s.life);
                rest += "; first move " + R3(s.firstMove / dtr) + " x dtr, off its line " +
                        std::to_string(s.worstSide < 0.01 ? 0 : 1) + ", spins " + std::to_string(s.spins) +
                        (dtr == 1 ? ", within 50 px " + std::to_string(s.travelled < 1.5 / 0.03) : "");
            }
            run.harness.Report(lives + rest);
            run.harness.FinishAfterThisFrame();
        };
        std::string tail;
        for (size_t i = 0; i < std::size(sizes); ++i)
            tail += "; first move 1.5 x dtr, off its line 0, spins 0" + std::string(dtr == 1 ? ", within 50 px 1" : "");
        EXPECT_EQ(run.Run(200), want + tail + "\n") << "dtr " << dtr;
    }
}

// The ravel's charge throws four scraps from just in front of it as it sets
// off, in a fan of 60 degrees about its heading, and four more every which
// way when a wall stops it; every one is gone within 76 steps.
TEST(RavelPart, ThroughTheRavelsCharge) {
    enemytest::EnemyRun run;
    run.harness.SetSeed(7);
    AtRunDtr(run);
    auto ravel = std::make_shared<double>(-1);
    struct Seen {
        int32_t atStart = 0, atStop = 0, offFan = 0, misplaced = 0, stillThere = 0;
        int32_t startFrame = -1, stopFrame = -1;
        std::set<double> stopDirs;
        std::vector<double> ids;
    };
    auto seen = std::make_shared<Seen>();
    // Each scrap is made where the ravel stands, just in front of it.
    run.harness.WatchEvent(game::event::o_ravel_part_Create_0, [seen, ravel](CInstance* self, CInstance*) {
        CInstance* e = Live(*ravel);
        if (!self || !e || Get(self, var::x) != Get(e, var::x) || Get(self, var::y) != Get(e, var::y) ||
            Get(self, var::depth) != Get(e, var::depth) - 1)
            ++seen->misplaced;
    });
    run.beforeStep = [&run, ravel](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Hold(p, 60, 200, game::row::PlayerMoveState, 1);
        CInstance* e = enemytest::Find(enemytest::Make(c, kRavelKind, 200, 200));
        enemytest::HoldStill(e);
        if (!e) return run.harness.Report("no ravel");
        *ravel = e->id;
        // A wall across its way, 60 px on.
        for (double y = 168; y <= 232; y += 16) Create(c, 130, y, 0, kWall);
        Set(e, var::state, game::row::EnemyAttackState);
        Set(e, var::enemy_dest, p->id);
        Set(e, var::attack_wait, 1);
    };
    run.afterStep = [&run, ravel, seen](int32_t frame, CInstance*) {
        CInstance* e = Live(*ravel);
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            if (r.object != kRavel || r.frame != frame) continue;
            CInstance* part = Live(r.id);
            if (!part || !e) continue;
            seen->ids.push_back(r.id);
            if (script::Eq(Get(e, var::attack_now), 1)) {
                ++seen->atStart;
                seen->startFrame = frame;
                const double off =
                    script::BuiltinReal(e, e, builtin::angle_difference, Get(part, var::dir), Get(e, var::dir));
                if (std::fabs(off) > 30 + 1e-9 || std::fabs(off - std::round(off)) > 1e-6) ++seen->offFan;
            } else {
                ++seen->atStop;
                seen->stopFrame = frame;
                seen->stopDirs.insert(Get(part, var::dir));
            }
        }
        // Made in the frame's steps, the last may step first in the next frame.
        if (seen->stopFrame < 0 || frame != seen->stopFrame + 77) return;
        for (double id : seen->ids) seen->stillThere += Alive(id);
        run.harness.Report("at the start " + std::to_string(seen->atStart) + " off the fan " +
                           std::to_string(seen->offFan) + ", at the stop " + std::to_string(seen->atStop) +
                           " several ways " + std::to_string(seen->stopDirs.size() >= 2) + ", misplaced " +
                           std::to_string(seen->misplaced) + ", still there " + std::to_string(seen->stillThere));
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(300),
              "at the start 4 off the fan 0, at the stop 4 several ways 1, misplaced 0, still there 0\n");
}

// ---------------------------------------------------------------------------
// The pause

// While the game is paused a beam neither measures nor opens, its end cap
// stands still, and one made meanwhile stays unmeasured and unseen; a
// scrap neither moves, slows nor shrinks. Both go on where they stood.
TEST(PauseFreezes, TheBeamAndTheScraps) {
    enemytest::EnemyRun run;
    AtRunDtr(run);
    StepCounter counter;
    counter.Watch(run.harness, game::event::o_peep_laser_Step_0);
    struct Seen {
        double open = -1, late = -1, scrap = -1;
        std::string text;
        std::string beamAtPause, scrapAtPause;
    };
    auto seen = std::make_shared<Seen>();
    const auto beamText = [](CInstance* b) {
        return b ? "first " + Num(Get(b, var::first_time)) + " visible " + Num(Get(b, var::visible)) + " len " +
                       Num(Get(b, var::distance)) + " thick " + R3(Get(b, var::image_yscale)) + " stage " +
                       Num(Get(b, var::stage)) + " cap " + R3(Get(b, var::end_frame))
                 : std::string("gone");
    };
    const auto scrapText = [](CInstance* r) {
        return r ? "at " + R3(Get(r, var::x)) + "," + R3(Get(r, var::y)) + " spd " + R3(Get(r, var::spd)) + " size " +
                       R3(Get(r, var::image_xscale))
                 : std::string("gone");
    };
    // Paused for the steps of frames 10 to 29.
    run.beforeStep = [&run, seen](int32_t frame, CInstance* c) {
        script::SetGlobal(var::paused, frame >= 10 && frame < 30 ? 1 : 0);
        if (frame == 4) {
            ClearLevel(c);
            if (CInstance* p = run.PlayerIn(0)) Hold(p, 300, 10, game::row::PlayerMoveState, 1);
            seen->open = Fire(c, -4, 40, 60, 0);
            seen->scrap = Create(c, 200, 200, -3, kRavel);
        }
        if (frame == 15) seen->late = Fire(c, -4, 40, 120, 0);
    };
    run.afterStep = [&run, seen, beamText, scrapText, counter](int32_t frame, CInstance*) {
        CInstance* b = Live(seen->open);
        CInstance* r = Live(seen->scrap);
        if (frame == 10) {
            seen->beamAtPause = beamText(b);
            seen->scrapAtPause = scrapText(r);
            seen->text += "at the pause: " + seen->beamAtPause + "\n";
        }
        if (frame == 29) {
            int32_t lateDraws = 0;
            for (const gameharness::DrawCall& d : run.harness.draws) lateDraws += d.instance == int32_t(seen->late);
            seen->text += std::string("beam ") + (beamText(b) == seen->beamAtPause ? "held" : "moved: " + beamText(b)) +
                          ", scrap " + (scrapText(r) == seen->scrapAtPause ? "held" : "moved: " + scrapText(r)) +
                          ", steps " + std::to_string(counter.Of(seen->open)) + "\nmade paused: " +
                          beamText(Live(seen->late)) + ", draws " + std::to_string(lateDraws) + "\n";
        }
        if (frame == 30) {
            run.harness.Report(seen->text + "after: " + beamText(Live(seen->late)) + ", scrap " +
                               (scrapText(r) == seen->scrapAtPause ? "held" : "moves"));
            run.harness.FinishAfterThisFrame();
        }
    };
    // Six unpaused steps first (frames 4 to 9): measured, then five of warning.
    EXPECT_EQ(run.Run(40),
              "at the pause: first 0 visible 1 len 232 thick 0.13 stage 0 cap 1\n"
              "beam held, scrap held, steps 6\n"
              "made paused: first 1 visible 0 len 0 thick 0.1 stage 0 cap 0, draws 0\n"
              "after: first 0 visible 1 len 232 thick 0.1 stage 0 cap 0, scrap moves\n");
}

}  // namespace enemy_projectiles_laser
