// The red forest's spores, their toxic clouds and its sunlight, on the
// generated game: spores in levels the real generator builds, bursting as a
// bullet leaves them; clouds and sunlight stepping in a running level at
// frame-time factors 1 and 2 and through a pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/ControllerStepSupport.h"
#include "tests/game/EnemySupport.h"
#include "tests/game/GameHarness.h"
#include "tests/game/GeneratorSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/StaticEnemySupport.h"

namespace sporetest {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Call;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kSpore = 136;        // o_redforest_spore
constexpr int32_t kSporeShadow = 137;  // o_redforest_spore_shadow
constexpr int32_t kSunlight = 151;     // o_redforest_sunlight
constexpr int32_t kShaft = 152;        // o_redforest_sunlight_part
constexpr int32_t kCloud = 153;        // o_redforest_spore_smoke
constexpr int32_t kSmoke = 830;        // o_smoke
constexpr int32_t kBoss = 770;         // o_Boss
// Values written to `var::state` to choose how a spore reacts to being destroyed. The body starts
// out in neither of them: the state it reads first is expected to be 1212.
constexpr double kGameState = 1210, kLoadingState = 1211;

// Ids below `kFirstInstanceId`, such as the -1 used here for "no instance", give null without a
// lookup, so callers need only test the pointer.
inline CInstance* Find(double id) { return id >= kFirstInstanceId ? InstanceHash::Find(int32_t(id)) : nullptr; }
inline double Make(CInstance* by, int32_t object, double x, double y, double depth) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object);
}
inline void Destroy(CInstance* by, double id) { script::BuiltinReal(by, by, builtin::instance_destroy, id); }
inline std::string YesNo(bool b) { return b ? "yes" : "no"; }
inline double GridCell(CInstance* by, double grid, double column, double row) {
    return Call(by, "mp_grid_get_cell", {grid, column, row});
}
// Taken before an action and compared with the live list after it, this separates what the action
// made from instances that were already there.
inline std::set<int32_t> LiveSet(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return std::set<int32_t>(ids.begin(), ids.end());
}

// What one burst left: the clouds and puffs it made, checked against the
// spore it came from.
struct Burst {
    // The flags start true and hold when nothing was made, so a caller has to check the counts as
    // well; zero clouds would leave `cloudsRight` true.
    int32_t clouds = 0, puffs = 0;
    bool cloudsRight = true, puffsRight = true;
};
// Destroys one spore and examines only the clouds and puffs that appear between the two looks.
// Leftovers of earlier bursts in the same level are skipped by id, so several spores can be broken
// one after another without a sweep between them.
inline Burst BreakAndLook(CInstance* c, CInstance* spore) {
    const std::set<int32_t> cloudsBefore = LiveSet(kCloud), puffsBefore = LiveSet(kSmoke);
    // Read before the destroy, because the checks below compare the new instances with the spore's
    // place and id once it is gone.
    const double sx = Get(spore, var::x), sy = Get(spore, var::y), id = spore->id;
    Destroy(c, id);
    Burst b;
    for (int32_t cloud : gameharness::LiveInstances(kCloud)) {
        if (cloudsBefore.count(cloud)) continue;
        CInstance* k = InstanceHash::Find(cloud);
        ++b.clouds;
        const double dx = Get(k, var::x) - sx, dy = Get(k, var::y) - sy;
        // A cloud must name the spore, have no owner and lie a whole number of pixels off it, at
        // most 3 each way: from a spore at 112, x may be 109 to 115, but not 110.5.
        b.cloudsRight = b.cloudsRight && script::Eq(Get(k, var::spore_id), id) && script::Eq(Get(k, var::owner), -1) &&
                        std::fabs(dx) <= 3 && std::fabs(dy) <= 3 && dx == std::trunc(dx) && dy == std::trunc(dy) &&
                        k->depth == -2000;
    }
    for (int32_t puff : gameharness::LiveInstances(kSmoke)) {
        if (puffsBefore.count(puff)) continue;
        CInstance* p = InstanceHash::Find(puff);
        ++b.puffs;
        const double spd = Get(p, var::smoke_spd);
        // Unlike the clouds, puffs must start exactly on the spore's position; only their speed
        // varies, from 0.3 to 0.6.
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
        // Each flag is and-ed with every check, so a single miss in any level turns it off for
        // good. The three burst flags are also reported together with a count above zero, so a run
        // that reached no spore in that mode fails.
        bool placed = true, shadowed = true, sunlightRight = true, shaftsApart = true;
        bool playBursts = true, quietBursts = true, loadingRight = true, cellsFreed = true;
        int32_t playCount = 0, quietCount = 0, loadingCount = 0, sounds = 0, soundsRight = 0;
        // Kept for two uses: it is put back after each burst, and it serves as the state that is
        // neither in play nor loading.
        const double stateBefore = Get(c, var::state);
        // Spores grow on few cells: build levels until enough have been seen.
        for (double seed = 1; seed <= 80 && spores < 9; ++seed) {
            // The last argument cycles with the seed: seeds 1, 2, 3 and 4 give 2, 3, 4 and 1. The
            // limit of nine spores is tested only between levels, so the level that reaches it is
            // still checked and broken in full.
            CInstance* gen = gentest::Build(c, gentest::Spec(seed, 1, 2, 1 + std::fmod(seed, 4)));
            if (!gen) {
                run.Report("no generator");
                return;
            }
            ++levels;
            const double grid = Get(gen, var::enemy_grid);
            // The sunlight: one controller, its three shafts on its depth.
            const std::vector<CInstance*> lights = gentest::Live(kSunlight);
            // Summed over the levels and compared with their number at the end. A sunlight
            // surviving from an earlier level would be counted again here and push the sum too
            // high.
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
                    // The shaft's own x must also equal the controller's entry for it, since the
                    // spacing check below reads the controller's array for the other shafts.
                    sunlightRight = sunlightRight && x >= 70 && x <= 540 && y >= -70 && y <= 0 && y == std::trunc(y) &&
                                    look >= 205 && look <= 207 && a >= 0 && a <= 1 && (appear == 0 || appear == 1) &&
                                    s->depth == l->depth && x == Get(l, var::sunlight_x_pos, i);
                    // Looking only at earlier shafts covers each pair once: shaft 1 against 0,
                    // then shaft 2 against 0 and 1.
                    for (int32_t j = 0; j < i; ++j)
                        shaftsApart = shaftsApart && std::fabs(x - Get(l, var::sunlight_x_pos, j)) > 100;
                }
            }
            // The spores: on the grid, each over its own shadow.
            std::vector<CInstance*> here = gentest::Live(kSpore);
            for (CInstance* s : here) {
                ++spores;
                const double x = Get(s, var::x), y = Get(s, var::y), look = Get(s, var::sprite_index);
                // Cells are 16 pixels wide and start at 32, so x = 112 passes (80 is five cells)
                // and x = 120 does not.
                placed = placed && std::fmod(x - 32, 16) == 0 && std::fmod(y - 32, 16) == 0 &&
                         script::Eq(Get(s, var::destruct_dir), 0) && script::Eq(Get(s, var::destruct_player), -1);
                CInstance* shadow = Find(Get(s, var::spore_shadow_id));
                shadowed = shadowed && shadow && shadow->objectIndex == kSporeShadow && Get(shadow, var::x) == x &&
                           Get(shadow, var::y) == y && shadow->depth == 1 &&
                           ((look == 208 && Get(shadow, var::sprite_index) == 209) ||
                            (look == 210 && Get(shadow, var::sprite_index) == 211));
            }
            // Break them by turns in play, outside play and while loading.
            for (size_t k = 0; k < here.size(); ++k) {
                // The pointers were gathered before any spore was broken. Each turn destroys just
                // its own spore, and everything needed afterwards is copied out first.
                CInstance* s = here[k];
                const double x = Get(s, var::x), y = Get(s, var::y), shadow = Get(s, var::spore_shadow_id);
                // Turns the position back into a cell: x = 112 gives column (112 - 32) / 16 = 5.
                const double column = std::trunc((x - 32) / 16), row = std::trunc((y - 32) / 16);
                const double cellBefore = GridCell(c, grid, column, row);
                // The turn restarts in each level: the first spore breaks in play, the second
                // outside play, the third while loading. A loading case therefore needs a level
                // with at least three spores. Here 0 is only a marker for `stateBefore`.
                const double mode = k % 3 == 0 ? kGameState : k % 3 == 1 ? 0 : kLoadingState;
                const size_t soundsBefore = run.harness.sounds.size();
                // Both shake values are cleared so that the 2.4 and 0.2 looked for below can only
                // come from this burst and not from the previous one.
                script::SetGlobal(var::ss_amp, 0);
                script::SetGlobal(var::ss_f, 0);
                Set(c, var::state, mode == 0 ? stateBefore : mode);
                const Burst b = BreakAndLook(c, s);
                // Restored straight after the burst, so the state under test covers the destroy
                // alone and not the later queries, the sweep or the next build.
                Set(c, var::state, stateBefore);
                const size_t made = run.harness.sounds.size() - soundsBefore;
                const bool shadowGone = !script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, shadow));
                const double cellAfter = GridCell(c, grid, column, row);
                const bool shook = script::Eq(script::GetGlobal(var::ss_amp), 2.4) &&
                                   script::Eq(script::GetGlobal(var::ss_f), 0.2);
                // Loading is judged apart from the other two modes: the shadow goes, but there is
                // no sound, cloud, puff or shake, and the grid cell keeps its value. The
                // `continue` keeps these spores out of the freed-cell check.
                if (mode == kLoadingState) {
                    ++loadingCount;
                    loadingRight = loadingRight && shadowGone && made == 0 && b.clouds == 0 && b.puffs == 0 &&
                                   !shook && cellAfter == cellBefore;
                    continue;
                }
                // The cell must have been taken beforehand; without that, a cell that was empty
                // all along would pass as freed.
                cellsFreed = cellsFreed && cellBefore != 0 && cellAfter == 0;
                const bool burst = shadowGone && shook && b.clouds >= 3 && b.clouds <= 5 && b.cloudsRight &&
                                   b.puffs >= 5 && b.puffs <= 7 && b.puffsRight;
                if (mode == kGameState) {
                    ++playCount;
                    playBursts = playBursts && burst && made == 1;
                    // Only entries added by this burst are examined. With one sound per burst,
                    // `sounds` must end equal to `playCount`, and every one of them must have
                    // passed the id, priority and loop check.
                    for (size_t n = soundsBefore; n < run.harness.sounds.size(); ++n) {
                        const gameharness::SoundStart& st = run.harness.sounds[n];
                        ++sounds;
                        if ((st.sound == 19 || st.sound == 20) && st.priority == 11 && !st.loop) ++soundsRight;
                    }
                } else {
                    ++quietCount;
                    quietBursts = quietBursts && burst && made == 0;
                }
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
    // A default look, with `live` false and zeros elsewhere, stands for an instance that is gone.
    bool live = false;
    double x = 0, y = 0, scale = 0, angle = 0, alpha = 0, age = 0, spd = 0, appeared = 0, look = 0, appear = 0;
    double showSprite = 0, life = 0, rotation = 0;
};
// Copies the values out, so a look can be compared with later frames after the instance has
// changed or been destroyed. Both the lookup and `instance_exists` must find the id before
// anything is read.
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
// Compares exactly, without the tolerance of `Near`, because a paused object should not be
// recalculated at all. `showSprite`, `life` and `rotation` take no part.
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
    // The factor by which every per-step change in `Observe` is scaled.
    double d = 1;
    int32_t pauseFrom = -1, pauseTo = -1;
    double sporeCloud = -1, otherCloud = -1, light = -1;
    double shafts[3] = {-1, -1, -1};
    Look lastA, lastB, lastShaft[3];
    std::vector<std::string> growth;
    // Counted in unpaused steps, so a pause shifts none of the expected numbers. The two
    // `goneAfter` values stay -1 until their cloud is first found missing.
    int32_t growingSteps = 0, fullSteps = 0, fadeSteps = 0, goneAfter = -1, otherGoneAfter = -1, steps = 0;
    bool stillWhileGrowing = true, driftRight = true, decayRight = true, pauseHeld = true, shaftsRight = true;
    int32_t moves = 0, clamps = 0;
    double timerAtPause = -1, sporeIcon = -1;

    // Installs hooks that capture `this`, so the object has to stay where it was constructed until
    // the run is over. The default bounds of -1 make an empty range, meaning no pause.
    explicit Timeline(double stepDtr, int32_t from = -1, int32_t to = -1) : d(stepDtr), pauseFrom(from), pauseTo(to) {
        *dtr = stepDtr;
        // 1000000 / 60 is an integer division giving 16666, so factor 2 sets 33332. Since 16666 *
        // 60 is 999960, a factor derived from this time would be slightly under 1, which is why
        // the events below are given the exact one.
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
            // A maximum this high is out of reach in a run of a few dozen frames, so the timer
            // simply adds up and can be read at the end as a count of breaths.
            Set(p, var::toxic_damage_timer_max, 1e9);
            script::SetGlobal(var::world_number, 0);
            sporeCloud = Make(c, kCloud, 150, 150, -2000);
            // Any id other than -1 will do to mark the cloud as coming from a spore; no spore with
            // this id is created.
            Set(Find(sporeCloud), var::spore_id, 123456);
            Set(Find(sporeCloud), var::disappear_frame, 12);
            otherCloud = Make(c, kCloud, 400, 150, -999);
            // The two lives are chosen to match: 0.3 * 40 = 12, the life set on the spore's cloud.
            // Both clouds are therefore expected to vanish on the same step. This one lies 250
            // pixels from the player.
            Set(Find(otherCloud), var::disappear_frame, 40);
            light = Make(c, kSunlight, 0, 0, -14990);
            CInstance* l = Find(light);
            // Start alpha and `appear` of each shaft: one almost faded out, one almost full and
            // one rising from nothing. A short run thus reaches both the move and the clamp.
            const double start[3][2] = {{0.01, 0}, {0.99, 1}, {0, 1}};
            for (int32_t i = 0; i < 3; ++i) {
                shafts[i] = Get(l, var::sunlight_part, i);
                Set(Find(shafts[i]), var::image_alpha, start[i][0]);
                Set(Find(shafts[i]), var::appear, start[i][1]);
                // Taken after the overrides, so the first observed step is measured from the
                // forced values and not from those the controller picked.
                lastShaft[i] = LookAt(shafts[i]);
            }
            lastA = LookAt(sporeCloud);
            lastB = LookAt(otherCloud);
        };
        // Runs ahead of a frame's step and so sees what the previous frame left. With a pause of
        // [12, 16), the looks at frames 13 to 16 are the paused ones, hence the test on `frame -
        // 1`.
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
    // Compares the present looks with the last stored ones and checks that the difference is
    // exactly one step's worth. The stored looks must be replaced at the end of each unpaused step
    // and at no other time.
    void Observe(bool paused) {
        const Look a = LookAt(sporeCloud), b = LookAt(otherCloud);
        if (paused) {
            // The first paused look records the timer and the later ones must match it. The next
            // unpaused step resets it to -1.
            if (timerAtPause < 0) timerAtPause = Timer();
            pauseHeld = pauseHeld && Same(a, lastA) && Same(b, lastB) && Near(Timer(), timerAtPause);
            for (int32_t i = 0; i < 3; ++i) pauseHeld = pauseHeld && Same(LookAt(shafts[i]), lastShaft[i]);
            // Leaves before the stored looks and `steps` are touched, so the first step after the
            // pause is compared with the last one before it; any jump made up on resuming would
            // show.
            return;
        }
        ++steps;
        timerAtPause = -1;
        // The phase is taken from the look before the step. The step that completes the growth
        // still counts as growing, which is why the growth list ends in 1.
        if (lastA.live) {
            if (!a.live) {
                if (goneAfter < 0) goneAfter = steps;
            } else if (lastA.appeared == 0) {
                ++growingSteps;
                growth.push_back(Num(std::round(a.scale * 1e4) / 1e4));  // kept in single precision
                stillWhileGrowing = stillWhileGrowing && a.x == lastA.x && a.y == lastA.y && a.angle == lastA.angle &&
                                    a.alpha == 1 && a.scale == Get(Find(sporeCloud), var::image_yscale);
            } else {
                // A fall in alpha is what tells fading from the full phase; the number of steps in
                // each is checked through the summary.
                const bool fading = a.alpha < lastA.alpha;
                if (fading) ++fadeSteps; else ++fullSteps;
                // Speed is constant until fading starts, then shrinks by 0.967 per unit of time:
                // at factor 2 it is multiplied by about 0.935 a step while alpha drops by 0.04.
                decayRight = decayRight && Near(a.spd, fading ? lastA.spd * std::pow(0.967, d) : lastA.spd) &&
                             Near(a.age, lastA.age + d) && (!fading || Near(lastA.alpha - a.alpha, 0.02 * d));
                // The distance is measured with the speed after this step's decay, so the order
                // matters: slow down first, then move. A speed of 0.5 at factor 2 moves the cloud
                // 1 pixel.
                driftRight = driftRight && Near(std::hypot(a.x - lastA.x, a.y - lastA.y), a.spd * d) &&
                             Near(a.angle - lastA.angle, a.rotation * d);
            }
        }
        // `lastB` keeps its last live look so that the summary can still print the icon and life.
        // Its `live` therefore stays true, and the test on `otherGoneAfter` is what records the
        // step just once.
        if (lastB.live && !b.live && otherGoneAfter < 0) otherGoneAfter = steps;
        if (b.live) lastB = b;
        lastA = a;
        // `lastA` is overwritten even by a dead look, so the icon is saved separately while the
        // cloud exists.
        if (a.live) sporeIcon = a.showSprite;
        CInstance* l = Find(light);
        for (int32_t i = 0; i < 3; ++i) {
            const Look s = LookAt(shafts[i]), was = lastShaft[i];
            lastShaft[i] = s;
            if (!l || !s.live) {
                shaftsRight = false;
                continue;
            }
            // Each shaft has its own speeds for appearing and disappearing, read from the
            // controller and scaled by the factor.
            const double in = Get(l, var::alpha_spd_a, i) * d, out = Get(l, var::alpha_spd_d, i) * d;
            if (was.appear == 1) {
                // The small margin allows for alpha in single precision. On reaching the top the
                // shaft must hold exactly 1 and turn to fading in the same step.
                const bool clamp = was.alpha + in >= 0.99999;
                clamps += clamp;
                shaftsRight = shaftsRight && s.x == was.x && (clamp ? s.alpha == 1 && s.appear == 0
                                                                    : Near(s.alpha, was.alpha + in) && s.appear == 1);
            } else if (was.alpha - out > 0.00001) {
                shaftsRight = shaftsRight && s.x == was.x && Near(s.alpha, was.alpha - out) && s.appear == 0;
            } else {
                // The fade would reach zero on this step, so the shaft must restart: alpha 0,
                // rising, at a new place more than 90 pixels from the other two, recorded in the
                // controller's array.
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
    // Reads the breath timer at the moment of the call, so it belongs after the last `Observe`.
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
    // At factor 1 the cloud is seen for 4 + 12 + 49 = 65 steps and is gone at the 66th; at factor
    // 2 for 2 + 6 + 24 = 32, gone at the 33rd. The breaths are the full steps plus the thick part
    // of the fade: 12 + 34 = 46, and 6 + 17 = 23.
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
        // Wraps the hook set by the constructor, holding a copy of it as `inner`. The inner hook
        // must run first, so that the last step is observed before the summary is written.
        run.beforeStep = [&run, inner = run.beforeStep](int32_t frame, CInstance* c) {
            inner(frame, c);
            if (frame == run.harness.Frames()) run.harness.Report(run.Summary());
        };
        run.Run(k.frames);
        // The summary already ends in a newline and the report adds one of its own, hence the
        // extra one here.
        EXPECT_EQ(run.harness.report, std::string(k.expected) + "\n") << "dtr " << k.d;
    }
}

}  // namespace sporetest
