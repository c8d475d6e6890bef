// The red forest's spores, their toxic clouds and its sunlight, on the
// generated game: spores in levels the real generator builds, bursting when
// they are destroyed as the breakers destroy decor; clouds and sunlight stepping in a running level at
// frame-time factors 1 and 2 and through a pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace sporetest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Call;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kSpore = game::object::o_redforest_spore;
constexpr int32_t kSporeShadow = game::object::o_redforest_spore_shadow;
constexpr int32_t kSunlight = game::object::o_redforest_sunlight;
constexpr int32_t kCloud = game::object::o_redforest_spore_smoke;
constexpr double kGameState = game::row::GameState, kLoadingState = game::row::LoadingState;

using gametest::Find;
using gametest::Make;
inline void Destroy(CInstance* by, double id) { script::BuiltinReal(by, by, builtin::instance_destroy, id); }
using gametest::YesNo;
inline double GridCell(CInstance* by, double grid, double column, double row) {
    return Call(by, "mp_grid_get_cell", {grid, column, row});
}
inline std::set<int32_t> LiveSet(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return std::set<int32_t>(ids.begin(), ids.end());
}

// What one burst left: the clouds and puffs it made, checked against the
// spore it came from.
struct Burst {
    int32_t clouds = 0, puffs = 0;
    bool cloudsRight = true, puffsRight = true;
};
inline Burst BreakAndLook(CInstance* c, CInstance* spore) {
    const std::set<int32_t> cloudsBefore = LiveSet(kCloud), puffsBefore = LiveSet(game::object::o_smoke);
    const double sx = Get(spore, var::x), sy = Get(spore, var::y), id = spore->id;
    Destroy(c, id);
    Burst b;
    for (int32_t cloud : gameharness::LiveInstances(kCloud)) {
        if (cloudsBefore.count(cloud)) continue;
        CInstance* k = InstanceHash::Find(cloud);
        ++b.clouds;
        const double dx = Get(k, var::x) - sx, dy = Get(k, var::y) - sy;
        b.cloudsRight = b.cloudsRight && script::Eq(Get(k, var::spore_id), id) && script::Eq(Get(k, var::owner), -1) &&
                        std::fabs(dx) <= 3 && std::fabs(dy) <= 3 && dx == std::trunc(dx) && dy == std::trunc(dy) &&
                        k->depth == -2000;
    }
    for (int32_t puff : gameharness::LiveInstances(game::object::o_smoke)) {
        if (puffsBefore.count(puff)) continue;
        CInstance* p = InstanceHash::Find(puff);
        ++b.puffs;
        const double spd = Get(p, var::smoke_spd);
        b.puffsRight = b.puffsRight && spd >= 0.3 && spd <= 0.6 && Get(p, var::x) == sx && Get(p, var::y) == sy;
    }
    return b;
}

// The spores of built red forest levels stand on the grid over shadows of
// their own look, and the level has one sunlight of three shafts set apart.
// Broken while the level is in play, a spore bursts with its sound, a shake,
// 3-5 clouds naming it and 5-7 puffs, and frees its cell; outside play it
// bursts silently; while a level is being prepared only its shadow goes.
TEST(RedForestSpores, BuiltLevelsPlaceThemAndTheyBurstAsTheControllersStateAllows) {
    gentest::GeneratorRun run;
    run.body = [&run](CInstance* c) {
        int32_t spores = 0, levels = 0, sunlights = 0;
        bool placed = true, shadowed = true, sunlightRight = true, shaftsApart = true;
        bool playBursts = true, quietBursts = true, loadingRight = true, cellsFreed = true;
        int32_t playCount = 0, quietCount = 0, loadingCount = 0, sounds = 0, soundsRight = 0;
        const double stateBefore = Get(c, var::state);
        // Spores grow on few cells: build levels until enough have been seen.
        for (double seed = 1; seed <= 80 && spores < 9; ++seed) {
            CInstance* gen = gentest::Build(c, gentest::Spec(seed, 1, 2, 1 + std::fmod(seed, 4)));
            if (!gen) {
                run.Report("no generator");
                return;
            }
            ++levels;
            const double grid = Get(gen, var::enemy_grid);
            // The sunlight: one controller, its three shafts on its depth.
            const std::vector<CInstance*> lights = gentest::Live(kSunlight);
            sunlights += int32_t(lights.size());
            for (CInstance* l : lights) {
                sunlightRight = sunlightRight && l->depth == -14990 && script::Eq(Get(l, var::sunlight_number), 3);
                for (int32_t i = 0; i < 3; ++i) {
                    CInstance* s = Find(Get(l, var::sunlight_part, i));
                    if (!s) {
                        sunlightRight = false;
                        continue;
                    }
                    const double x = Get(s, var::x), y = Get(s, var::y), look = Get(s, var::sprite_index);
                    const double a = Get(s, var::image_alpha), appear = Get(s, var::appear);
                    sunlightRight = sunlightRight && x >= 70 && x <= 540 && y >= -70 && y <= 0 && y == std::trunc(y) &&
                                    look >= game::sprite::s_redforest_sunlight_part_2 &&
                                        look <= game::sprite::s_redforest_sunlight_part_4 && a >= 0 && a <= 1 &&
                                            (appear == 0 || appear == 1) &&
                                    s->depth == l->depth && x == Get(l, var::sunlight_x_pos, i);
                    for (int32_t j = 0; j < i; ++j)
                        shaftsApart = shaftsApart && std::fabs(x - Get(l, var::sunlight_x_pos, j)) > 100;
                }
            }
            // The spores: on the grid, each over its own shadow.
            std::vector<CInstance*> here = gentest::Live(kSpore);
            for (CInstance* s : here) {
                ++spores;
                const double x = Get(s, var::x), y = Get(s, var::y), look = Get(s, var::sprite_index);
                placed = placed && std::fmod(x - 32, 16) == 0 && std::fmod(y - 32, 16) == 0 &&
                         script::Eq(Get(s, var::destruct_dir), 0) && script::Eq(Get(s, var::destruct_player), -1);
                CInstance* shadow = Find(Get(s, var::spore_shadow_id));
                shadowed = shadowed && shadow && shadow->objectIndex == kSporeShadow && Get(shadow, var::x) == x &&
                           Get(shadow, var::y) == y && shadow->depth == 1 &&
                           ((look == game::sprite::s_redforest_spore &&
                             Get(shadow, var::sprite_index) == game::sprite::s_redforest_spore_shadow_2) ||
                            (look == game::sprite::s_redforest_spore_look_b &&
                             Get(shadow, var::sprite_index) == game::sprite::s_redforest_spore_shadow_b));
            }
            // Break them by turns in play, outside play and while loading.
            for (size_t k = 0; k < here.size(); ++k) {
                CInstance* s = here[k];
                const double x = Get(s, var::x), y = Get(s, var::y), shadow = Get(s, var::spore_shadow_id);
                const double column = std::trunc((x - 32) / 16), row = std::trunc((y - 32) / 16);
                const double cellBefore = GridCell(c, grid, column, row);
                const double mode = k % 3 == 0 ? kGameState : k % 3 == 1 ? 0 : kLoadingState;
                const size_t soundsBefore = run.harness.sounds.size();
                script::SetGlobal(var::ss_amp, 0);
                script::SetGlobal(var::ss_f, 0);
                Set(c, var::state, mode == 0 ? stateBefore : mode);
                const Burst b = BreakAndLook(c, s);
                Set(c, var::state, stateBefore);
                const size_t made = run.harness.sounds.size() - soundsBefore;
                const bool shadowGone = !script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, shadow));
                const double cellAfter = GridCell(c, grid, column, row);
                const bool shook = script::Eq(script::GetGlobal(var::ss_amp), 2.4) &&
                                   script::Eq(script::GetGlobal(var::ss_f), 0.2);
                if (mode == kLoadingState) {
                    ++loadingCount;
                    loadingRight = loadingRight && shadowGone && made == 0 && b.clouds == 0 && b.puffs == 0 &&
                                   !shook && cellAfter == cellBefore;
                    continue;
                }
                cellsFreed = cellsFreed && cellBefore != 0 && cellAfter == 0;
                const bool burst = shadowGone && shook && b.clouds >= 3 && b.clouds <= 5 && b.cloudsRight &&
                                   b.puffs >= 5 && b.puffs <= 7 && b.puffsRight;
                if (mode == kGameState) {
                    ++playCount;
                    playBursts = playBursts && burst && made == 1;
                    for (size_t n = soundsBefore; n < run.harness.sounds.size(); ++n) {
                        const gameharness::SoundStart& st = run.harness.sounds[n];
                        ++sounds;
                        // Either burst, a short one (not a track's length).
                        if ((st.sound == game::sound::snd_redforest_spore_burst_a ||
                             st.sound == game::sound::snd_redforest_spore_burst_b) &&
                            st.priority == 11 && !st.loop && Call(c, "audio_sound_length", {double(st.sound)}) <= 0.5)
                            ++soundsRight;
                    }
                } else {
                    ++quietCount;
                    quietBursts = quietBursts && burst && made == 0;
                }
            }
            if (levels == 1) {
                // Spores where the builder puts the first cells: the cells they free.
                const double at[][2] = {{32, 32}, {48, 80}};
                std::string freed;
                for (const auto& cell : {std::pair{0, 0}, std::pair{1, 3}, std::pair{1, 2}})
                    Call(c, "mp_grid_add_cell", {grid, double(cell.first), double(cell.second)});
                for (const auto& xy : at) {
                    const double id = Make(c, kSpore, xy[0], xy[1], 0);
                    Destroy(c, id);
                    freed += " (" + Num(GridCell(c, grid, 0, 0)) + " " + Num(GridCell(c, grid, 1, 3)) + " " +
                             Num(GridCell(c, grid, 1, 2)) + ")";
                }
                run.Report("cells (0,0) (1,3) (1,2) after spores at 32,32 and 48,80:" + freed);
            }
            gentest::Sweep(c);
        }
        run.Report("one sunlight a level = " + YesNo(levels > 0 && sunlights == levels));
        run.Report("sunlight laid out = " + YesNo(sunlightRight) + ", shafts over 100 apart = " + YesNo(shaftsApart));
        run.Report("spores found = " + YesNo(spores >= 9) + ", on the grid = " + YesNo(placed) +
                   ", shadowed = " + YesNo(shadowed));
        run.Report("state before = " + Num(stateBefore));
        run.Report("in play = " + YesNo(playCount > 0 && playBursts) + ", sounds = " +
                   YesNo(sounds == playCount && soundsRight == sounds));
        run.Report("outside play = " + YesNo(quietCount > 0 && quietBursts));
        run.Report("while loading = " + YesNo(loadingCount > 0 && loadingRight));
        run.Report("cells freed = " + YesNo(cellsFreed));
    };
    EXPECT_EQ(run.Go(),
              "cells (0,0) (1,3) (1,2) after spores at 32,32 and 48,80: (0 -1 -1) (0 0 -1)\n"
              "one sunlight a level = yes\n"
              "sunlight laid out = yes, shafts over 100 apart = yes\n"
              "spores found = yes, on the grid = yes, shadowed = yes\n"
              "state before = 1212\n"
              "in play = yes, sounds = yes\n"
              "outside play = yes\n"
              "while loading = yes\n"
              "cells freed = yes\n");
}

// --- Clouds and sunlight in a running level ----------------------------------

// One look at a cloud or a shaft after a frame's steps.
struct Look {
    bool live = false;
    double x = 0, y = 0, scale = 0, angle = 0, alpha = 0, age = 0, spd = 0, appeared = 0, look = 0, appear = 0;
    double showSprite = 0, life = 0, rotation = 0;
};
inline Look LookAt(double id) {
    Look l;
    CInstance* i = Find(id);
    if (!i || !script::Truth(script::BuiltinReal(i, i, builtin::instance_exists, id))) return l;
    l.live = true;
    l.x = Get(i, var::x);
    l.y = Get(i, var::y);
    l.scale = Get(i, var::image_xscale);
    l.angle = Get(i, var::image_angle);
    l.alpha = Get(i, var::image_alpha);
    l.age = Get(i, var::frame);
    l.spd = Get(i, var::smoke_spd);
    l.appeared = Get(i, var::appeared);
    l.look = Get(i, var::sprite_index);
    l.appear = Get(i, var::appear);
    l.showSprite = Get(i, var::show_sprite);
    l.life = Get(i, var::disappear_frame);
    l.rotation = Get(i, var::smoke_rotation);
    return l;
}
inline bool Same(const Look& a, const Look& b) {
    return a.live == b.live && a.x == b.x && a.y == b.y && a.scale == b.scale && a.angle == b.angle &&
           a.alpha == b.alpha && a.age == b.age && a.spd == b.spd && a.appeared == b.appeared && a.look == b.look &&
           a.appear == b.appear;
}
// Positions and alphas are kept in single precision.
inline bool Near(double a, double b) { return std::fabs(a - b) < 1e-5; }

// A spore's cloud over a player and another made without a spore, with the
// sunlight as the generator makes it, stepped at a frame-time factor, the
// game paused for frames [pauseFrom, pauseTo).
struct Timeline : runstatetest::LevelRun {
    double d = 1;
    int32_t pauseFrom = -1, pauseTo = -1;
    double sporeCloud = -1, otherCloud = -1, light = -1;
    double shafts[3] = {-1, -1, -1};
    Look lastA, lastB, lastShaft[3];
    std::vector<std::string> growth;
    int32_t growingSteps = 0, fullSteps = 0, fadeSteps = 0, goneAfter = -1, otherGoneAfter = -1, steps = 0;
    bool stillWhileGrowing = true, driftRight = true, decayRight = true, pauseHeld = true, shaftsRight = true;
    int32_t moves = 0, clamps = 0;
    double timerAtPause = -1, sporeIcon = -1;

    explicit Timeline(double stepDtr, int32_t from = -1, int32_t to = -1) : d(stepDtr), pauseFrom(from), pauseTo(to) {
        *dtr = stepDtr;
        harness.SetStepTime(uint64_t(1000000 / 60 * stepDtr));
        // The clouds and the sunlight step at the run's exact factor.
        for (int32_t row : {game::event::o_redforest_spore_smoke_Step_0, game::event::o_redforest_sunlight_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        setUp = [this](int32_t, CInstance* c) {
            CInstance* p = PlayerIn(0);
            if (!p) return;
            runstatetest::AtRestInMoveState(p, 150, 150);
            // Counting breaths, never hit; no toxic area to clear the count.
            Set(p, var::toxic_damage_timer, 0);
            Set(p, var::toxic_damage_timer_max, 1e9);
            script::SetGlobal(var::world_number, 0);
            sporeCloud = Make(c, kCloud, 150, 150, -2000);
            Set(Find(sporeCloud), var::spore_id, 123456);
            Set(Find(sporeCloud), var::disappear_frame, 12);
            otherCloud = Make(c, kCloud, 400, 150, -999);
            Set(Find(otherCloud), var::disappear_frame, 40);
            light = Make(c, kSunlight, 0, 0, -14990);
            CInstance* l = Find(light);
            const double start[3][2] = {{0.01, 0}, {0.99, 1}, {0, 1}};
            for (int32_t i = 0; i < 3; ++i) {
                shafts[i] = Get(l, var::sunlight_part, i);
                Set(Find(shafts[i]), var::image_alpha, start[i][0]);
                Set(Find(shafts[i]), var::appear, start[i][1]);
                lastShaft[i] = LookAt(shafts[i]);
            }
            lastA = LookAt(sporeCloud);
            lastB = LookAt(otherCloud);
        };
        beforeStep = [this](int32_t frame, CInstance*) {
            if (frame >= pauseFrom && frame < pauseTo) script::SetGlobal(var::paused, 1);
            if (frame == pauseTo) script::SetGlobal(var::paused, 0);
            if (frame > enterFrame) Observe(frame - 1 >= pauseFrom && frame - 1 < pauseTo);
        };
    }
    double Timer() {
        CInstance* p = PlayerIn(0);
        return p ? Get(p, var::toxic_damage_timer) : -1;
    }
    void Observe(bool paused) {
        const Look a = LookAt(sporeCloud), b = LookAt(otherCloud);
        if (paused) {
            if (timerAtPause < 0) timerAtPause = Timer();
            pauseHeld = pauseHeld && Same(a, lastA) && Same(b, lastB) && Near(Timer(), timerAtPause);
            for (int32_t i = 0; i < 3; ++i) pauseHeld = pauseHeld && Same(LookAt(shafts[i]), lastShaft[i]);
            return;
        }
        ++steps;
        timerAtPause = -1;
        if (lastA.live) {
            if (!a.live) {
                if (goneAfter < 0) goneAfter = steps;
            } else if (lastA.appeared == 0) {
                ++growingSteps;
                growth.push_back(Num(std::round(a.scale * 1e4) / 1e4));  // kept in single precision
                stillWhileGrowing = stillWhileGrowing && a.x == lastA.x && a.y == lastA.y && a.angle == lastA.angle &&
                                    a.alpha == 1 && a.scale == Get(Find(sporeCloud), var::image_yscale);
            } else {
                const bool fading = a.alpha < lastA.alpha;
                if (fading) ++fadeSteps; else ++fullSteps;
                decayRight = decayRight && Near(a.spd, fading ? lastA.spd * std::pow(0.967, d) : lastA.spd) &&
                             Near(a.age, lastA.age + d) && (!fading || Near(lastA.alpha - a.alpha, 0.02 * d));
                driftRight = driftRight && Near(std::hypot(a.x - lastA.x, a.y - lastA.y), a.spd * d) &&
                             Near(a.angle - lastA.angle, a.rotation * d);
            }
        }
        if (lastB.live && !b.live && otherGoneAfter < 0) otherGoneAfter = steps;
        if (b.live) lastB = b;
        lastA = a;
        if (a.live) sporeIcon = a.showSprite;
        CInstance* l = Find(light);
        for (int32_t i = 0; i < 3; ++i) {
            const Look s = LookAt(shafts[i]), was = lastShaft[i];
            lastShaft[i] = s;
            if (!l || !s.live) {
                shaftsRight = false;
                continue;
            }
            const double in = Get(l, var::alpha_spd_a, i) * d, out = Get(l, var::alpha_spd_d, i) * d;
            if (was.appear == 1) {
                const bool clamp = was.alpha + in >= 0.99999;
                clamps += clamp;
                shaftsRight = shaftsRight && s.x == was.x && (clamp ? s.alpha == 1 && s.appear == 0
                                                                    : Near(s.alpha, was.alpha + in) && s.appear == 1);
            } else if (was.alpha - out > 0.00001) {
                shaftsRight = shaftsRight && s.x == was.x && Near(s.alpha, was.alpha - out) && s.appear == 0;
            } else {
                ++moves;
                bool apart = true;
                for (int32_t j = 0; j < 3; ++j)
                    if (j != i) apart = apart && std::fabs(s.x - Get(l, var::sunlight_x_pos, j)) > 90;
                shaftsRight = shaftsRight && s.alpha == 0 && s.appear == 1 && apart && s.x >= 70 && s.x <= 540 &&
                              s.x == Get(l, var::sunlight_x_pos, i) && s.y >= -70 && s.y <= 0 && s.look >= 205 &&
                              s.look <= 207;
            }
        }
    }
    std::string Summary() {
        std::string g;
        for (const std::string& s : growth) g += (g.empty() ? "" : " ") + s;
        return "growth = " + g + "\nstill while growing = " + YesNo(stillWhileGrowing) +
               "\nfull steps = " + std::to_string(fullSteps) + ", fade steps = " + std::to_string(fadeSteps) +
               ", gone after = " + std::to_string(goneAfter) + "\nbreaths = " + Num(Timer()) +
               "\ndrift = " + YesNo(driftRight) + ", decay = " + YesNo(decayRight) +
               "\nspore cloud icon = " + Num(sporeIcon) +
               "\nother cloud icon = " + Num(lastB.showSprite) + ", life = " + Num(lastB.life) +
               ", gone after = " + std::to_string(otherGoneAfter) +
               "\nshafts = " + YesNo(shaftsRight) + ", moves = " + std::to_string(moves) +
               ", clamps = " + std::to_string(clamps) + "\npause held = " + YesNo(pauseHeld) + "\n";
    }
};

// At dtr 1 a cloud grows in four steps, stays its life, fades 0.02 a step
// and hurts through its 34th fade step; a cloud not made by a spore lives
// 0.3 of its life with its own icon. Each shaft fades at its own speeds,
// clamps at 1 and moves away from the others once gone. A pause holds it all.
TEST(ToxicClouds, GrowLiveFadeAndHurtWhileThickAndTheSunlightFadesAndMoves) {
    struct Case {
        double d;
        int32_t pauseFrom, pauseTo, frames;
        const char* expected;
    };
    const Case cases[] = {
        {1, 12, 16, 76,
         "growth = 0.3 0.5 0.7 1\nstill while growing = yes\nfull steps = 12, fade steps = 49, gone after = 66\n"
         "breaths = 46\ndrift = yes, decay = yes\nspore cloud icon = 3359\nother cloud icon = 3377, life = 12, "
         "gone after = 66\nshafts = yes, moves = 1, clamps = 3\npause held = yes\n"},
        {2, -1, -1, 40,
         "growth = 0.5 1\nstill while growing = yes\nfull steps = 6, fade steps = 24, gone after = 33\n"
         "breaths = 23\ndrift = yes, decay = yes\nspore cloud icon = 3359\nother cloud icon = 3377, life = 12, "
         "gone after = 33\nshafts = yes, moves = 1, clamps = 3\npause held = yes\n"},
    };
    for (const Case& k : cases) {
        Timeline run(k.d, k.pauseFrom, k.pauseTo);
        run.beforeStep = [&run, inner = run.beforeStep](int32_t frame, CInstance* c) {
            inner(frame, c);
            if (frame == run.harness.Frames()) run.harness.Report(run.Summary());
        };
        run.Run(k.frames);
        EXPECT_EQ(run.harness.report, std::string(k.expected) + "\n") << "dtr " << k.d;
    }
}

// --- Whom a cloud hurts --------------------------------------------------------

// A target standing in a cloud of its own for a few rounds: before its
// cloud's step in each round, the round's case is put on the target.
struct Target {
    std::string name;
    double id = -1, cloud = -1;
    // round -> case
    std::map<int32_t, std::function<void(CInstance* target, CInstance* cloud)>> cases;
};

inline std::string Argument(const ScriptValue* v, const std::map<double, std::string>& names) {
    if (v->Kind() == kKindString) return std::string("\"") + (v->GetStringText() ? v->GetStringText() : "") + "\"";
    const double d = ScriptValue_ToReal(*v);
    const auto it = names.find(d);
    return it != names.end() ? it->second : Num(std::round(d * 1e4) / 1e4);
}

struct HurtRun : runstatetest::LevelRun {
    std::vector<Target> targets;
    std::map<double, std::string> names;  // ids as the report names them
    std::map<int32_t, std::map<double, double>> breaths;  // round -> player id -> breaths after the clouds
    int32_t firstRound = 8;
    std::function<void(CInstance* controller)> makeTargets;
    std::function<void(int32_t round)> roundStart;
    std::function<void(int32_t round)> roundEnd;  // the round's steps are done

    HurtRun() {
        level.players = 4;
        const auto record = [this](const char* what) {
            return [this, what](CInstance*, CInstance*, int argc, ScriptValue** args) {
                if (harness.FramesStarted() - 1 < firstRound) return;
                std::string line = "round " + std::to_string(harness.FramesStarted() - 1 - firstRound) + ": " + what;
                for (int i = 0; i < argc; ++i) line += (i ? ", " : " ") + Argument(args[i], names);
                harness.Report(line);
            };
        };
        harness.WatchScript(game::row::HitPlayer, record("HitPlayer"));
        harness.WatchScript(game::row::HitEnemy, record("HitEnemy"));
        harness.WatchScript(game::row::HitStaticEnemy, record("HitStaticEnemy"));
        harness.WatchScript(game::row::HitBoss, record("HitBoss"));
        harness.WatchScript(game::row::SendToItemsEffect, record("SendToItemsEffect"));
        harness.WatchEvent(game::event::o_redforest_spore_smoke_Step_0, [this](CInstance* cloud, CInstance*) {
            const int32_t round = harness.FramesStarted() - 1 - firstRound;
            for (const Target& t : targets) {
                if (t.cloud != cloud->id) continue;
                const auto it = t.cases.find(round);
                CInstance* target = Find(t.id);
                if (it != t.cases.end() && target) it->second(target, cloud);
            }
        });
        // The players step after the clouds: what a cloud left on a player is
        // read before the player's own step takes its turn.
        harness.WatchEvent(game::event::o_Player_Step_0, [this](CInstance* p, CInstance*) {
            const int32_t round = harness.FramesStarted() - 1 - firstRound;
            if (round >= 0) breaths[round].emplace(p->id, Get(p, var::toxic_damage_timer));
        });
        setUp = [this](int32_t, CInstance* c) {
            for (int32_t slot = 0; slot < 4; ++slot)
                if (CInstance* p = PlayerIn(slot)) {
                    runstatetest::AtRestInMoveState(p, 100 + 100 * slot, 100);
                    names[p->id] = "p" + std::to_string(slot);
                }
            if (makeTargets) makeTargets(c);
            for (Target& t : targets) {
                CInstance* i = Find(t.id);
                if (!i) continue;
                names[t.id] = t.name;
                // The cloud over the middle of what it is to hurt, still, for good.
                double cx = Get(i, var::x), cy = Get(i, var::y);
                if (i->objectIndex == enemytest::kEnemy || i->objectIndex == staticenemytest::kEnemyStatic) {
                    cx += (Get(i, var::x1) + Get(i, var::x2)) / 2;
                    cy += (Get(i, var::y1) + Get(i, var::y2)) / 2;
                }
                t.cloud = Make(c, kCloud, cx, cy, -2000);
                CInstance* k = Find(t.cloud);
                Set(k, var::spore_id, 1);
                Set(k, var::disappear_frame, 1e6);
                Set(k, var::smoke_spd, 0);
                Set(k, var::smoke_rotation, 0);
                names[t.cloud] = "cloud of " + t.name;
            }
        };
        beforeStep = [this](int32_t frame, CInstance*) {
            const int32_t round = frame - firstRound;
            if (round > 0 && roundEnd) roundEnd(round - 1);
            if (round >= 0 && roundStart) roundStart(round);
        };
    }
    // The last round's end is seen before the game ends.
    std::string Go(int32_t rounds) { return Run(firstRound + rounds); }
};

// A player case: the player as it would be, its breath count, and what it holds.
struct PlayerCase {
    double timer = 11, lives = 50, skin = -1, invincible = 0, state = 0, ability = 0;
    bool gasMask = false, toxic = false;
    double owner = -1;  // the cloud's owner for the round
};
inline void PutPlayerCase(CInstance* p, CInstance* cloud, const PlayerCase& k) {
    const int32_t n = int32_t(Get(p, var::player_number));
    script::SetGlobal(var::inv_gas_mask, k.gasMask ? 1 : 0, n);
    script::SetGlobal(var::artefact_toxic_substance, k.toxic ? 1 : 0, n);
    Set(p, var::skin, k.skin >= 0 ? k.skin : n);
    Set(p, var::player_lives, k.lives);
    Set(p, var::player_lives_max, 50);
    Set(p, var::invincible, k.invincible);
    Set(p, var::state, k.state != 0 ? k.state : game::row::PlayerMoveState);
    Set(p, var::ability, k.ability);
    Set(p, var::toxic_damage_timer, k.timer);
    Set(p, var::story_id, 7 + n);
    // Where the cloud is, whatever the player's own last step did.
    Set(p, var::x, Get(cloud, var::x));
    Set(p, var::y, Get(cloud, var::y));
    Set(cloud, var::owner, k.owner);
}

// One player in a cloud is hit once its breaths pass the limit (1, or 3 with
// the toxic substance, sent to the items list first), named as the cloud's
// owner while that lives, else as the cloud; below the limit it takes a
// breath; a gas mask, the egg, no lives, invincibility or a slide spare it.
// Two players in one cloud: only one of them breathes it.
TEST(ToxicClouds, HurtOnePlayerInACloudOnceItHasBreathedEnoughUnlessSomethingSparesIt) {
    HurtRun run;
    run.firstRound = 8;
    auto gone = std::make_shared<double>(-1);
    run.makeTargets = [&run, gone](CInstance* c) {
        // An owner that has left the level.
        *gone = Make(c, kSporeShadow, 0, 0, 0);
        Destroy(c, *gone);
        run.names[*gone] = "gone";
        for (int32_t slot = 0; slot < 4; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            if (!p) continue;
            Target t;
            t.name = "p" + std::to_string(slot);
            t.id = p->id;
            run.targets.push_back(t);
        }
        const double p0 = run.PlayerIn(0) ? run.PlayerIn(0)->id : -1;
        PlayerCase plain, below, toxic, mask, egg, dead, invincible, slide, otherAbility, fresh, owned, orphan;
        below.timer = 10;
        toxic.toxic = true;
        mask.gasMask = true;
        egg.skin = 7;
        dead.lives = 0;
        invincible.invincible = 1;
        slide.state = 290;
        otherAbility.state = 290;
        otherAbility.ability = 1;
        fresh.timer = 0;
        owned.owner = p0;
        orphan.owner = *gone;
        const PlayerCase rounds[3][4] = {{plain, below, toxic, mask},
                                         {egg, dead, invincible, slide},
                                         {otherAbility, fresh, owned, orphan}};
        for (int32_t r = 0; r < 3; ++r)
            for (size_t slot = 0; slot < run.targets.size(); ++slot)
                run.targets[slot].cases[r] = [k = rounds[r][slot]](CInstance* p, CInstance* cloud) {
                    PutPlayerCase(p, cloud, k);
                };
        // Two players in one cloud, the second's own cloud left empty; the
        // others keep their masks on.
        if (run.targets.size() < 4) return;
        run.targets[0].cases[3] = [&run, fresh](CInstance* p, CInstance* cloud) {
            PutPlayerCase(p, cloud, fresh);
            if (CInstance* q = run.PlayerIn(1)) PutPlayerCase(q, cloud, fresh);
        };
        for (size_t slot : {2, 3})
            run.targets[slot].cases[3] = [mask](CInstance* p, CInstance* cloud) { PutPlayerCase(p, cloud, mask); };
    };
    run.roundEnd = [&run](int32_t round) {
        std::string line = "round " + std::to_string(round) + " breaths:";
        for (int32_t slot = 0; slot < 4; ++slot) {
            CInstance* p = run.PlayerIn(slot);
            const auto it = p ? run.breaths[round].find(p->id) : run.breaths[round].end();
            line += " " + (it != run.breaths[round].end() ? Num(it->second) : std::string("-"));
        }
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Go(4),
              "round 0: HitPlayer p0, 1, -1, 0, 0, cloud of p0, \"Toxic fumes\", 3359, -1\n"
              "round 0: SendToItemsEffect 9, 2782, 0, 240, 0\n"
              "round 0: HitPlayer p2, 3, -1, 0, 0, cloud of p2, \"Toxic fumes\", 3359, -1\n"
              "round 0 breaths: 11 11 11 11\n"
              "round 1 breaths: 11 11 11 11\n"
              "round 2: HitPlayer p0, 1, -1, 0, 0, cloud of p0, \"Toxic fumes\", 3359, -1\n"
              "round 2: HitPlayer p2, 1, -1, 0, 0, p0, \"Toxic fumes\", 3359, -1\n"
              "round 2: HitPlayer p3, 1, -1, 0, 0, cloud of p3, \"Toxic fumes\", 3359, -1\n"
              "round 2 breaths: 11 1 11 11\n"
              "round 3 breaths: 1 0 11 11\n");
}

// A foe case: what the enemy, static enemy or boss is like in the round,
// where its cloud stands (over it, or touching only the corner of its box)
// and who owns the cloud.
struct FoeCase {
    double lives = 5, state = -1, alarm = 0, invincible = 0, canTake = 1, owner = -1;
    bool corner = false;
};
inline void PutFoeCase(CInstance* f, CInstance* cloud, const FoeCase& k) {
    const bool boss = f->objectIndex == game::object::o_Boss;
    Set(f, boss ? var::boss_lives : var::enemy_lives, k.lives);
    Set(f, var::damage_alarm_on, k.alarm);
    Set(f, var::invincible, k.invincible);
    if (boss) Set(f, var::can_take_damage, k.canTake);
    else Set(f, var::state, k.state >= 0 ? k.state : game::row::EnemyRoamState);
    Set(cloud, var::owner, k.owner);
    double cx = Get(f, var::x), cy = Get(f, var::y), hw = 8, hh = 8;
    if (!boss) {
        cx += (Get(f, var::x1) + Get(f, var::x2)) / 2;
        cy += (Get(f, var::y1) + Get(f, var::y2)) / 2;
        hw = (Get(f, var::x2) - Get(f, var::x1)) / 2;
        hh = (Get(f, var::y2) - Get(f, var::y1)) / 2;
    }
    // The cloud's picture is 48 px wide; its disc is far smaller.
    Set(cloud, var::x, k.corner ? cx + hw + 22 : cx);
    Set(cloud, var::y, k.corner ? cy + hh + 22 : cy);
}

// Unless the small spore is held, a thick cloud hurts the walking enemies,
// static enemies and bosses whose box meets its disc, once a cooldown: not
// one in its hit state, cooling down, invincible or without lives, not a
// boss that cannot be hurt; the cloud's living owner is named, else nobody.
// A hit boss is marked as cooling down. Players are hurt all the same.
TEST(ToxicClouds, HurtEnemiesStaticEnemiesAndBossesThatTouchTheirDiscUnlessTheSmallSporeIsHeld) {
    HurtRun run;
    auto gone = std::make_shared<double>(-1);
    run.makeTargets = [&run, gone](CInstance* c) {
        *gone = Make(c, kSporeShadow, 0, 0, 0);
        Destroy(c, *gone);
        run.names[*gone] = "gone";
        const double p0 = run.PlayerIn(0) ? run.PlayerIn(0)->id : -1;
        FoeCase plain, dead, hitState, staticHit, cooling, invincible, cannot, owned, orphan, corner;
        dead.lives = 0;
        hitState.state = 620;
        staticHit.state = 542;
        cooling.alarm = 1;
        invincible.invincible = 1;
        cannot.canTake = 0;
        owned.owner = p0;
        orphan.owner = *gone;
        corner.corner = true;
        struct Foe {
            const char* name;
            int32_t object;
            double x, y;
            FoeCase rounds[3];
        };
        const Foe foes[] = {
            {"e0", enemytest::kEnemy, 100, 170, {plain, dead, plain}},
            {"e1", enemytest::kEnemy, 200, 170, {hitState, owned, plain}},
            {"e2", enemytest::kEnemy, 300, 170, {cooling, corner, plain}},
            {"e3", enemytest::kEnemy, 400, 170, {invincible, orphan, plain}},
            {"s0", staticenemytest::kEnemyStatic, 100, 240, {plain, hitState, plain}},
            {"s1", staticenemytest::kEnemyStatic, 200, 240, {staticHit, cooling, plain}},
            {"b0", game::object::o_Boss, 300, 240, {plain, cooling, plain}},
            {"b1", game::object::o_Boss, 400, 240, {cannot, dead, plain}},
        };
        for (const Foe& f : foes) {
            Target t;
            t.name = f.name;
            if (f.object == game::object::o_Boss) {
                t.id = Make(c, game::object::o_Boss, f.x, f.y, 0);
                if (CInstance* b = Find(t.id)) {
                    Set(b, var::sprite_index, game::sprite::s_swamp_wall_00);  // a 16 px box
                    Set(b, var::boss_fall, 0);
                }
            } else if (f.object == enemytest::kEnemy) {
                t.id = enemytest::Make(c, 0, f.x, f.y);
                enemytest::HoldStill(Find(t.id));
            } else {
                t.id = staticenemytest::Make(c, 0, f.x, f.y);
            }
            for (int32_t r = 0; r < 3; ++r)
                t.cases[r] = [k = f.rounds[r]](CInstance* foe, CInstance* cloud) { PutFoeCase(foe, cloud, k); };
            run.targets.push_back(t);
        }
        // A player in the last round, to be hurt while the foes are spared.
        if (CInstance* p = run.PlayerIn(0)) {
            Target t;
            t.name = "p0";
            t.id = p->id;
            PlayerCase breathing, due;
            breathing.timer = 0;
            t.cases[0] = t.cases[1] = [breathing](CInstance* q, CInstance* cloud) {
                PutPlayerCase(q, cloud, breathing);
            };
            t.cases[2] = [due](CInstance* q, CInstance* cloud) { PutPlayerCase(q, cloud, due); };
            run.targets.push_back(t);
        }
    };
    run.roundStart = [](int32_t round) { script::SetGlobal(var::artefact_small_spore, round == 2 ? 1 : 0); };
    run.roundEnd = [&run](int32_t round) {
        std::string line = "round " + std::to_string(round) + " bosses cooling:";
        for (const Target& t : run.targets)
            if (CInstance* b = Find(t.id); b && b->objectIndex == game::object::o_Boss)
                line += " " + Num(Get(b, var::damage_alarm_on));
        run.harness.Report(line);
    };
    // Enemies' boxes lie below their origin, a static enemy's round it.
    EXPECT_EQ(run.Go(3),
              "round 0: HitEnemy e0, 1, -1, 0, 270, 1, -1\n"
              "round 0: HitStaticEnemy s0, 1, 0, 0, 1, -1\n"
              "round 0: HitBoss b0, 1, -1\n"
              "round 0 bosses cooling: 1 0\n"
              "round 1: HitEnemy e1, 1, -1, 0, 270, 1, p0\n"
              "round 1: HitEnemy e3, 1, -1, 0, 270, 1, -1\n"
              "round 1: HitStaticEnemy s0, 1, 0, 0, 1, -1\n"
              "round 1 bosses cooling: 1 0\n"
              "round 2: HitPlayer p0, 1, -1, 0, 0, cloud of p0, \"Toxic fumes\", 3359, -1\n"
              "round 2 bosses cooling: 0 0\n");
}

}  // namespace sporetest
