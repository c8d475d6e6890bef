// The tournament drop boxes and their gun chests, the damage numbers and the
// heal hearts, in a running level.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace world_effects_boxes {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBox = game::object::o_box, kTournamentBoxes = game::object::o_tournament_boxes,
                  kChest = game::object::o_chest;
constexpr int32_t kHeart = game::object::o_enemy_hp_heart, kBig = game::object::o_explosion_big,
                  kMark = game::object::o_explosion_mark, kRing = game::object::o_explosion_ring,
                  kSmoke = game::object::o_smoke, kNumber = game::object::o_hitpoints;
constexpr int32_t kGenerator = game::object::o_LevelGenerator;
constexpr double kThud = game::sound::snd_box_thud, kPop = game::sound::snd_chest_pop;

using gametest::Find;
using gametest::Make;
using gametest::Exists;
using gametest::Seed;
inline double Arg(int argc, ScriptValue** args, int i) { return i < argc ? ScriptValue_ToReal(*args[i]) : -999; }
inline int32_t Made(const gameharness::GameHarness& h, int32_t object, int32_t frame) {
    int32_t n = 0;
    for (const gameharness::InstanceRecord& r : h.created)
        if (r.object == object && r.frame == frame) ++n;
    return n;
}
inline int32_t Sounds(const gameharness::GameHarness& h, int32_t sound) {
    int32_t n = 0;
    for (const gameharness::SoundStart& s : h.sounds)
        if (s.sound == sound) ++n;
    return n;
}

// A running level whose boxes, chests, numbers and hearts step at the run's
// frame-time factor; its players stand still with lives to spare.
struct EffectRun : runstatetest::LevelRun {
    explicit EffectRun(double stepDtr = 1, int32_t players = 1) {
        *dtr = stepDtr;
        level.players = players;
        for (int32_t row : {game::event::o_box_Step_0, game::event::o_chest_Step_0, game::event::o_hitpoints_Step_0,
                            game::event::o_enemy_hp_heart_Step_0})
            harness.WatchEvent(row, [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
    }
    // Slot `slot`'s player at rest at (x, y), with ten lives.
    void Stand(int32_t slot, double x, double y) {
        CInstance* p = PlayerIn(slot);
        if (!p) return;
        runstatetest::AtRestInMoveState(p, x, y);
        Set(p, var::player_lives, 10);
        Set(p, var::player_lives_max, 10);
    }
};

// ---------------------------------------------------------------------------
// The box's fall, landing and burst

// A box dropped to land at (200, 150) from 300 px above, with players at the
// given distances straight below its landing spot (the rest stand far off).
struct FallCase {
    const char* name;
    double dtr;
    std::vector<double> under;  // distances of the players below the landing spot (negative: above)
    const char* expected;
    int32_t invincibleUntil = 0;  // the first player is invincible before this box step
};

inline std::string FallTimeline(const FallCase& tc) {
    EffectRun run(tc.dtr, 3);
    constexpr double kX = 200, kLandY = 150;
    double box = -1, shadow = -1;
    int32_t steps = 0;  // box steps so far
    std::string line;
    struct Hit {
        double player;
        int32_t step;
        std::string args;
    };
    std::vector<Hit> hits;
    std::vector<double> players;
    run.harness.WatchEvent(game::event::o_box_Step_0, [&](CInstance*, CInstance*) {
        ++steps;
        CInstance* p = players.empty() ? nullptr : Find(players[0]);
        if (p && steps <= tc.invincibleUntil) Set(p, var::invincible, steps < tc.invincibleUntil ? 1 : 0);
    });
    // The box is made in the controller's step, as the drop makes it.
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance* c, CInstance*) {
        if (run.harness.FramesStarted() - 1 != run.enterFrame || box >= 0) return;
        SetGlobal(var::start_drop_point, 300);
        box = Make(c, kBox, kX, kLandY - 300);
        if (CInstance* b = Find(box)) shadow = Get(b, var::box_shadow);
        CInstance* s = Find(shadow);
        if (!s) return run.harness.Report("no shadow");
        line += "made: shadow at " + Num(Get(s, var::x)) + "," + Num(Get(s, var::y)) + " sprite " +
                Num(Get(s, var::sprite_index)) + " depth " + Num(Get(s, var::depth)) + "; box depth " +
                Num(Get(Find(box), var::depth)) + " frame " + Num(Get(Find(box), var::image_index)) + "\n";
    });
    // The shake as the burst sets it, before the controller's step eases it.
    std::string shake;
    run.harness.WatchScript(game::row::SmokeCreate, [&](CInstance*, CInstance*, int, ScriptValue**) {
        if (shake.empty()) shake = Num(GetGlobal(var::ss_amp)) + "/" + Num(GetGlobal(var::ss_f));
    });
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance* self, CInstance* other, int argc, ScriptValue** a) {
        if (!other || other->objectIndex != kBox || !self) return;
        hits.push_back({Arg(argc, a, 0), steps,
                        Num(Arg(argc, a, 1)) + " " + Num(Arg(argc, a, 2)) + " " + Num(Arg(argc, a, 3)) + " dir " +
                            Num(std::round(Arg(argc, a, 4) * 1000) / 1000) + " " + Num(Arg(argc, a, 5)) + " " +
                            Num(Arg(argc, a, 6)) + " " + Num(Arg(argc, a, 7)) + " " + Num(Arg(argc, a, 8))});
    });
    int32_t landStep = -1, shadowFrom = -1, windowFrom = -1, burstFrame = -1;
    std::string shadowFrames, notes;
    double lastShadowFrame = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        for (int32_t k = 0; k < 3; ++k) {
            const bool below = size_t(k) < tc.under.size();
            run.Stand(k, below ? kX : 60 + 40 * k, below ? kLandY + tc.under[size_t(k)] : 40);
            if (CInstance* p = run.PlayerIn(k)) players.push_back(p->id);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.enterFrame || box < 0) return;
        CInstance* b = Find(box);
        CInstance* s = Find(shadow);
        if (b && !b->IsMarked()) {
            const double y = Get(b, var::y);
            const double left = kLandY - y;
            if (Get(b, var::dropped) == 0 && std::fabs(left - (300 - 2 * tc.dtr * steps)) > 1e-6)
                notes += " y " + Num(y) + " after " + std::to_string(steps);
            if (landStep < 0 && Get(b, var::dropped) == 1) {
                landStep = steps;
                line += "landed on step " + std::to_string(steps) + " at y " + Num(y) + " speed " +
                        Num(Get(b, var::delta_image_speed)) + " shadow sprite " +
                        Num(s ? Get(s, var::sprite_index) : -1) + " thuds " +
                        std::to_string(Sounds(run.harness, kThud)) +
                        "\n";
            }
            if (s) {
                const double f = Get(s, var::image_index);
                if (Get(b, var::dropped) == 0 && f != lastShadowFrame) {
                    if (shadowFrom < 0 && f > 0) shadowFrom = steps;
                    shadowFrames += Num(f);
                    lastShadowFrame = f;
                }
                if (Get(b, var::dropped) == 1 && f != Get(b, var::image_index)) notes += " shadow frame off";
            }
            if (windowFrom < 0 && y > kLandY - 15) windowFrom = steps;
            return;
        }
        if (burstFrame >= 0) return;
        burstFrame = frame - 1;
        line += "burst on step " + std::to_string(steps) + " (" + std::to_string(steps - landStep) +
                " after landing); shadow " + (Exists(c, shadow) ? "left" : "gone") + "\n";
        // What the burst left, made in its step.
        const std::vector<int32_t> chests = gameharness::LiveInstances(kChest);
        if (chests.size() != 1) return run.harness.Report("chests " + std::to_string(chests.size()));
        CInstance* chest = Find(chests[0]);
        line += "chest at " + Num(Get(chest, var::x)) + "," + Num(Get(chest, var::y)) + " tile " +
                Num(Get(chest, var::chest_tile)) + " depth " + Num(Get(chest, var::depth)) + " shadow " +
                (Exists(c, Get(chest, var::shadow)) ? "yes" : "no") + "\n";
        line += "blasts " + std::to_string(Made(run.harness, kBig, burstFrame)) + " marks " +
                std::to_string(Made(run.harness, kMark, burstFrame)) + " rings " +
                std::to_string(Made(run.harness, kRing, burstFrame));
        const int32_t smokes = Made(run.harness, kSmoke, burstFrame);
        line += std::string(" smokes ") + (smokes >= 7 && smokes <= 10 ? "7-10" : std::to_string(smokes)) +
                " shake " + shake + "\n";
        for (int32_t id : gameharness::LiveInstances(kRing)) {
            CInstance* r = Find(id);
            line += "ring at " + Num(Get(r, var::x)) + "," + Num(Get(r, var::y)) + " damage " +
                    Num(Get(r, var::simple_damage)) + " push " + Num(Get(r, var::simple_knockoff)) + " " +
                    Num(Get(r, var::simple_knockoff_fade)) + "\n";
        }
        for (int32_t id : gameharness::LiveInstances(kBig))
            line += "blast depth " + Num(Get(Find(id), var::depth)) + "\n";
        for (int32_t id : gameharness::LiveInstances(kMark))
            line += "mark depth " + Num(Get(Find(id), var::depth)) + "\n";
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (burstFrame < 0 || frame != burstFrame + 2) return;
        line += "shadow frames " + shadowFrames + " from step " + std::to_string(shadowFrom) +
                "; hit window from step " +
                std::to_string(windowFrom) + notes + "\n";
        for (const Hit& h : hits) {
            size_t slot = 0;
            while (slot < players.size() && players[slot] != h.player) ++slot;
            line += "hit player " + std::to_string(slot) + " on step " + std::to_string(h.step) + ": " + h.args + "\n";
        }
        run.harness.Report(line);
        run.harness.FinishAfterThisFrame();
    };
    run.Run(run.enterFrame + int32_t(400 / tc.dtr));
    return run.harness.report;
}

TEST(DropBox, FallsLandsAndBurstsHurtingThoseBelowOnce) {
    // At dtr 1: 150 steps of 2 px, the shadow grows over the last 75 (a frame
    // each 17 px), the landing the step after, the burst once the landing
    // animation (0.3 a step from frame 1) reaches frame 9. The hurt comes in
    // the last 15 px, once per player, pushed away from a point 50 px above.
    const std::string made = "made: shadow at 200,150 sprite 993 depth 0; box depth -155 frame 0\n";
    const std::string burst =
        "chest at 200,150 tile 0 depth -152 shadow yes\n"
        "blasts 1 marks 1 rings 1 smokes 7-10 shake 5/0.2\n"
        "ring at 200,150 damage 2 push 3 0.1\n"
        "blast depth -154\n"
        "mark depth 3\n";
    const std::string landed1 =
        "landed on step 151 at y 150 speed 0.3 shadow sprite 992 thuds 1\n"
        "burst on step 178 (27 after landing); shadow gone\n";
    const std::string grown1 = "shadow frames 012345678 from step 84; hit window from step 143\n";
    const FallCase cases[] = {
        {"nobody below", 1, {}, ""},
        // Right below: hit once 10 px before the landing; 10 px further down
        // on the landing itself; 11 px further down never.
        {"one below", 1, {0}, "hit player 0 on step 145: 1 2 0.1 dir 450 -1 -1 -1 -1\n"},
        {"two below, at 0 and 10 px; 11 px is spared", 1, {0, 10, 11},
         "hit player 0 on step 145: 1 2 0.1 dir 450 -1 -1 -1 -1\n"
         "hit player 1 on step 150: 1 2 0.1 dir 450 -1 -1 -1 -1\n"},
        // 12 px above the landing spot the box passes within 10 px from 22 px
        // up, but hurts only in its last 15; still below the point 50 px
        // above the box, the player is pushed down.
        {"one above, in the window only", 1, {-12}, "hit player 0 on step 143: 1 2 0.1 dir 450 -1 -1 -1 -1\n"},
        // An invincible player is not marked: the hurt comes once it ends.
        {"invincible until step 147", 1, {0}, "hit player 0 on step 147: 1 2 0.1 dir 450 -1 -1 -1 -1\n", 147},
    };
    for (const FallCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        const std::string got = FallTimeline(tc);
        EXPECT_EQ(got, made + landed1 + burst + grown1 + tc.expected + "\n");
    }
}

// At dtr 2 the box falls 4 px a step: 75 steps, the landing on the next, the
// animation 0.6 a step; the hurt and the shadow keep to the same heights.
TEST(DropBox, AtDtr2FallsInHalfTheSteps) {
    const std::string got = FallTimeline({"dtr 2", 2, {0, 10}, ""});
    EXPECT_EQ(got,
              "made: shadow at 200,150 sprite 993 depth 0; box depth -155 frame 0\n"
              "landed on step 76 at y 150 speed 0.3 shadow sprite 992 thuds 1\n"
              "burst on step 90 (14 after landing); shadow gone\n"
              "chest at 200,150 tile 0 depth -152 shadow yes\n"
              "blasts 1 marks 1 rings 1 smokes 7-10 shake 5/0.2\n"
              "ring at 200,150 damage 2 push 3 0.1\n"
              "blast depth -154\n"
              "mark depth 3\n"
              "shadow frames 012345678 from step 42; hit window from step 72\n"
              "hit player 0 on step 73: 1 2 0.1 dir 450 -1 -1 -1 -1\n"
              "hit player 1 on step 75: 1 2 0.1 dir 450 -1 -1 -1 -1\n\n");
}

}  // namespace world_effects_boxes

namespace world_effects_boxes {

// ---------------------------------------------------------------------------
// Damage numbers and heal hearts

// One number (3 lives, drift 3: a knock-off of 9 to the right) or one heart
// (drift 0, as a static enemy leaves it) made in the controller's step, and
// what its steps left, until it is gone; told by the run as lines.
inline std::string List(const std::vector<double>& v, size_t from, size_t to) {
    std::string s;
    for (size_t k = from; k < to && k < v.size(); ++k) s += (s.empty() ? "" : " ") + Num(std::round(v[k] * 1e6) / 1e6);
    return s;
}

struct PopUpCase {
    int32_t object;
    double dtr;
    int32_t pauseFrom = -1, pauseTo = -1;  // paused before these steps of the run
    size_t sizesShown = 18;                // how many scales the report lists
    size_t fadeFrom = 0;                   // the first opacity it lists
};

inline std::string TracePopUp(const PopUpCase& tc) {
    EffectRun run(tc.dtr);
    const bool number = tc.object == kNumber;
    double id = -1;
    bool gone = false;
    std::vector<double> sizes, drawnY, xs, alphas, ys;
    int32_t steps = 0;
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance* c, CInstance*) {
        if (run.harness.FramesStarted() - 1 != run.enterFrame || id >= 0) return;
        id = Make(c, tc.object, 200, 100, -1000);
        if (number) {
            Set(Find(id), var::hitpoints, 3);
            Set(Find(id), var::hitpoint_x, 3);
        }
    });
    run.harness.WatchEvent(number ? game::event::o_hitpoints_Step_0 : game::event::o_enemy_hp_heart_Step_0,
                           [&](CInstance* self, CInstance*) {
                               if (self->id == int32_t(id)) ++steps;
                           });
    std::string notes;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        SetGlobal(var::paused, step >= tc.pauseFrom && step <= tc.pauseTo ? 1 : 0);
        if (id < 0 || gone || steps < 1) return;
        CInstance* p = Find(id);
        if (!p || p->IsMarked()) {
            gone = true;
            return;
        }
        sizes.push_back(Get(p, number ? var::hitpoint_size : var::image_xscale));
        alphas.push_back(Get(p, number ? var::hitpoint_alpha : var::image_alpha));
        if (number) drawnY.push_back(Get(p, var::hitpoint_y));
        if (!number && Get(p, var::image_yscale) != Get(p, var::image_xscale)) notes += " scales differ";
        xs.push_back(Get(p, var::x));
        ys.push_back(Get(p, var::y));
    };
    run.afterStep = [&](int32_t, CInstance*) {
        if (!gone) return;
        gone = false;
        std::string line = "steps " + std::to_string(steps) + "\nsizes " + List(sizes, 0, tc.sizesShown) + "\n";
        bool settled = true;
        for (size_t k = tc.sizesShown; k < sizes.size(); ++k) settled = settled && sizes[k] == 1;
        line += std::string("then ") + (settled ? "1" : "not 1") + "\nalphas " +
                List(alphas, tc.fadeFrom, alphas.size()) +
                "\n";
        // Heights and sideways moves per step, as distinct values.
        std::vector<double> rise, moves;
        const std::vector<double>& risen = number ? drawnY : ys;
        for (size_t k = 1; k < risen.size(); ++k) rise.push_back(std::round((risen[k - 1] - risen[k]) * 1e4) / 1e4);
        for (size_t k = 1; k < xs.size(); ++k) moves.push_back(xs[k - 1] - xs[k]);
        std::set<double> rises(rise.begin(), rise.end());
        line += "rises";
        for (double r : rises) line += " " + Num(r);
        line += "; own y " + (number ? Num(*std::min_element(ys.begin(), ys.end())) + "-" +
                                           Num(*std::max_element(ys.begin(), ys.end()))
                                     : std::string("moves"));
        line += "\nfirst move " + (moves.empty() ? std::string("-") : Num(std::round(moves[0] * 1e4) / 1e4));
        bool decays = true;
        for (size_t k = 1; k < moves.size(); ++k)
            if (moves[k - 1] != 0 && std::fabs(moves[k] / moves[k - 1] - std::pow(0.96, tc.dtr)) > 1e-3 &&
                moves[k] != 0)
                decays = false;
        line += std::string(decays ? "" : ", not decaying") + "\n";
        // The drawing of every frame it lived.
        int32_t texts = 0, selves = 0;
        const gameharness::DrawCall* shadow = nullptr;
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.instance != int32_t(id)) continue;
            if (d.function == "draw_self") ++selves;
            if (d.function != "draw_text_transformed") continue;
            ++texts;
            const bool black = texts % 2 == 1;
            const bool ok = d.font == 4 && d.halign == 1 && d.valign == 1 && d.numbers.size() == 6 &&
                            d.numbers[2] == 3 && d.numbers[3] == d.numbers[4] && d.numbers[5] == 0 &&
                            d.colour == (black ? 0 : 16777215) &&
                            (black || (shadow && shadow->numbers[0] == d.numbers[0] &&
                                       shadow->numbers[1] == d.numbers[1] - 1 && shadow->alpha == d.alpha));
            if (!ok && notes.size() < 200) notes += " odd text at frame " + std::to_string(d.frame);
            shadow = black ? &d : nullptr;
        }
        line += "texts " + std::to_string(texts) + " selves " + std::to_string(selves) + notes;
        run.harness.Report(line);
        run.harness.FinishAfterThisFrame();
    };
    run.Run(run.enterFrame + 120);
    return run.harness.report;
}

// At dtr 1: a step of rest, then 1.5, 2, 2.5, 3, down by 0.15 to 1.35, then
// 1; it rises 0.3 a step (only the drawn text), drifts left by a drift that
// decays 4 % a step, fades after age 50 and is gone at 61, 62 steps after
// its creation. Each frame draws the black copy, then the white text.
TEST(DamageNumber, PopsRisesDriftsFadesAndGoesAtDtr1) {
    EXPECT_EQ(TracePopUp({kNumber, 1, -1, -1, 18, 48}),
              "steps 62\n"
              "sizes 1 1.5 2 2.5 3 2.85 2.7 2.55 2.4 2.25 2.1 1.95 1.8 1.65 1.5 1.35 1 1\n"
              "then 1\n"
              "alphas 1 1 1 0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1 0\n"
              "rises 0.3; own y 100-100\n"
              "first move 2.88\n"
              "texts 124 selves 0\n");
}

// At dtr 2 it grows by 1 a step and reaches 3 after two steps; it ages 2 a
// step and is gone after age 60.
TEST(DamageNumber, AtDtr2GrowsByOneAStep) {
    EXPECT_EQ(TracePopUp({kNumber, 2, -1, -1, 11, 25}),
              "steps 32\n"
              "sizes 1 2 3 2.7 2.4 2.1 1.8 1.5 1.2 1 1\n"
              "then 1\n"
              "alphas 1 0.8 0.6 0.4 0.2 0\n"
              "rises 0.6; own y 100-100\n"
              "first move 5.5296\n"
              "texts 64 selves 0\n");
}

// While the game is paused the number neither moves, ages nor fades; it goes
// on where it stopped and ends as many steps later.
TEST(DamageNumber, PausedStandsStill) {
    EXPECT_EQ(TracePopUp({kNumber, 1, 5, 14, 18, 58}),
              "steps 72\n"
              "sizes 1 1.5 2 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 2.5 3 2.85 2.7 2.55\n"
              "then not 1\n"
              "alphas 1 1 1 0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1 0\n"
              "rises 0 0.3; own y 100-100\n"
              "first move 2.88\n"
              "texts 144 selves 0\n");
}

// The heart: the same pop and rise, its own y rising; no drift from a static
// enemy; the fade ends it at age 60; drawn by its sprite at its scale.
TEST(HealHeart, PopsRisesAndFadesOut) {
    EXPECT_EQ(TracePopUp({kHeart, 1, -1, -1, 18, 48}),
              "steps 61\n"
              "sizes 1 1.5 2 2.5 3 2.85 2.7 2.55 2.4 2.25 2.1 1.95 1.8 1.65 1.5 1.35 1 1\n"
              "then 1\n"
              "alphas 1 1 1 0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1\n"
              "rises 0.3; own y moves\n"
              "first move 0\n"
              "texts 0 selves 61\n");
    EXPECT_EQ(TracePopUp({kHeart, 2, -1, -1, 11, 25}),
              "steps 31\n"
              "sizes 1 2 3 2.7 2.4 2.1 1.8 1.5 1.2 1 1\n"
              "then 1\n"
              "alphas 1 0.8 0.6 0.4 0.2\n"
              "rises 0.6; own y moves\n"
              "first move 0\n"
              "texts 0 selves 31\n");
    EXPECT_EQ(TracePopUp({kHeart, 1, 20, 29, 18, 58}),
              "steps 71\n"
              "sizes 1 1.5 2 2.5 3 2.85 2.7 2.55 2.4 2.25 2.1 1.95 1.8 1.65 1.5 1.35 1 1\n"
              "then 1\n"
              "alphas 1 1 1 0.9 0.8 0.7 0.6 0.5 0.4 0.3 0.2 0.1\n"
              "rises 0 0.3; own y moves\n"
              "first move 0\n"
              "texts 0 selves 71\n");
}

}  // namespace world_effects_boxes

namespace world_effects_boxes {

// ---------------------------------------------------------------------------
// Dropping boxes onto free cells

// The cells a test puts on a generated level's generator: column, row, flag.
struct Cell {
    double column, row, taken;
};
inline void PutCells(CInstance* g, const std::vector<Cell>& cells) {
    for (size_t k = 0; k < cells.size(); ++k) {
        Set(g, var::array_box, cells[k].column, script::Element(int32_t(k), 0));
        Set(g, var::array_box, cells[k].row, script::Element(int32_t(k), 1));
        Set(g, var::array_box, cells[k].taken, script::Element(int32_t(k), 2));
    }
    SetGlobal(var::array_box_count, double(cells.size()) - 1);
}

struct GridCase {
    const char* name;
    bool generator;
    std::vector<Cell> cells;
    const char* expected;
};

// A drop from the controller onto the cells given: where the box goes, what
// the cells hold after it, and whether the random draws were touched.
TEST(BoxDrop, DropsOnlyOntoAFreeCellAndNothingWhenNoneIsFree) {
    const GridCase cases[] = {
        // The decision: with no free row nothing drops, and nothing is drawn.
        {"every cell taken", true, {{5, 6, 1}, {7, 8, 1}, {9, 4, 1}}, "no box; flags 111; draws untouched"},
        {"no cells at all", true, {}, "no box; flags ; draws untouched"},
        {"no level generator", false, {}, "no box; draws untouched"},
        // Draws go on until they meet the one free cell, whatever the seed.
        {"one free cell of four", true, {{5, 6, 1}, {7, 8, 1}, {9, 4, 0}, {3, 3, 1}},
         "box at 183,-197 row 2 depth -108, caller's cell 9,4; flags 1111; draws made"},
    };
    for (const GridCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        for (double seed : {1.0, 85.0, 4000.0}) {
            EffectRun run;
            run.setUp = [&](int32_t, CInstance* c) {
                CInstance* g = nullptr;
                if (tc.generator) g = Find(Make(c, kGenerator, 0, 0));
                if (tc.generator && !g) return run.harness.Report("no generator");
                if (g) PutCells(g, tc.cells);
                SetGlobal(var::start_drop_point, 0);
                Seed(c, seed);
                script::Value r;
                script::Script(c, c, r, game::row::BoxDrop);
                const double next = script::BuiltinReal(c, c, builtin::irandom, 1000000);
                Seed(c, seed);
                const bool untouched = next == script::BuiltinReal(c, c, builtin::irandom, 1000000);
                std::string line;
                const std::vector<int32_t> boxes = gameharness::LiveInstances(kBox);
                if (boxes.empty()) line = "no box";
                for (int32_t id : boxes) {
                    CInstance* b = Find(id);
                    line += "box at " + Num(Get(b, var::x)) + "," + Num(Get(b, var::y)) + " row " +
                            Num(Get(b, var::box_tile)) + " depth " + Num(Get(b, var::depth)) + ", caller's cell " +
                            Num(Get(c, var::chest_x)) + "," + Num(Get(c, var::chest_y));
                }
                if (g) {
                    line += "; flags ";
                    for (size_t k = 0; k < tc.cells.size(); ++k)
                        line += Num(Get(g, var::array_box, script::Element(int32_t(k), 2)));
                }
                line += std::string("; draws ") + (untouched ? "untouched" : "made") + " fall " +
                        Num(GetGlobal(var::start_drop_point));
                run.harness.Report(line);
                run.harness.FinishAfterThisFrame();
            };
            EXPECT_EQ(run.Run(run.enterFrame + 2), std::string(tc.expected) + " fall 300\n") << seed;
        }
    }
}

// Through the running tournament: the run state drops two boxes a cooldown
// apart onto the generated level's cells, each onto its own free cell; each
// bursts into a chest on its cell, which stays taken; a player who walks onto
// a chest opens it, which frees the cell, pops and takes the chest's shadow.
TEST(BoxDrop, TournamentBoxesFallOntoGeneratedCellsAndLeaveChests) {
    EffectRun run(1, 3);
    run.level.tOn = 1;
    run.level.countdown = 6;
    CInstance* gen = nullptr;
    std::vector<double> boxes, chests, rows;
    std::string line;
    int32_t openedAt = -1;
    double opened = -1, openedShadow = -1, openedRow = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        Seed(c, 85);
        gen = Find(Make(c, kGenerator, 0, 0));
        Make(c, kTournamentBoxes, 0, 0);
        SetGlobal(var::max_boxes, 2);
        SetGlobal(var::boxes, 0);
        SetGlobal(var::can_drop, 1);
        SetGlobal(var::box_cooldown, 0.5);
        for (int32_t k = 0; k < 3; ++k) run.Stand(k, 20 + 10 * k, 20);
        // The first player has a device, so its step takes what it touches.
        SetGlobal(var::with_keyboard, 0);
        if (!gen) run.harness.Report("no generator");
    };
    auto taken = [&]() {
        int32_t n = 0;
        for (int32_t r = 0; r <= int32_t(GetGlobal(var::array_box_count)); ++r)
            if (Get(gen, var::array_box, script::Element(r, 2)) == 1) ++n;
        return n;
    };
    auto cellOf = [&](double row) {
        return Num(Get(gen, var::array_box, script::Element(int32_t(row), 0)) * 16 + 39) + "," +
               Num(Get(gen, var::array_box, script::Element(int32_t(row), 1)) * 16 + 39);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame <= run.enterFrame || !gen) return;
        SetGlobal(var::level_start, 1);
        SetGlobal(var::levelend, 0);
        for (int32_t id : gameharness::LiveInstances(kBox)) {
            if (std::find(boxes.begin(), boxes.end(), double(id)) != boxes.end()) continue;
            CInstance* b = Find(id);
            boxes.push_back(id);
            rows.push_back(Get(b, var::box_tile));
            const std::string cell = cellOf(Get(b, var::box_tile));
            const std::string at = Num(Get(b, var::x)) + "," + Num(Get(b, var::start_drop_y) + 300);
            line += "box " + std::to_string(boxes.size()) + " on step " + std::to_string(frame - run.enterFrame) +
                    (cell == at ? " falls onto its cell" : " falls to " + at + " not " + cell) + ", caller's cell " +
                    (Num(Get(c, var::chest_x) * 16 + 39) + "," + Num(Get(c, var::chest_y) * 16 + 39) == cell
                         ? "same"
                         : "other") +
                    ", taken " + std::to_string(taken()) + "\n";
        }
        for (int32_t id : gameharness::LiveInstances(kChest)) {
            if (std::find(chests.begin(), chests.end(), double(id)) != chests.end()) continue;
            CInstance* ch = Find(id);
            chests.push_back(id);
            const double row = Get(ch, var::chest_tile);
            const std::string at = Num(Get(ch, var::x)) + "," + Num(Get(ch, var::y));
            const size_t which = size_t(std::find(rows.begin(), rows.end(), row) - rows.begin());
            line += "chest on step " + std::to_string(frame - run.enterFrame) + " of box " +
                    std::to_string(which + 1) + (at == cellOf(row) ? " on its cell" : " off its cell") +
                    ", taken " + std::to_string(taken()) + "\n";
        }
        // Once both stand, the first player walks onto the first chest.
        if (chests.size() == 2 && opened < 0) {
            CInstance* first = Find(chests[0]);
            opened = chests[0];
            openedShadow = Get(first, var::shadow);
            openedRow = Get(first, var::chest_tile);
            openedAt = frame;
            run.Stand(0, Get(first, var::x), Get(first, var::y));
        }
    };
    run.afterStep = [&](int32_t frame, CInstance* c) {
        if (openedAt < 0 || frame != openedAt + 2) return;
        line += std::string("opened: chest ") + (Exists(c, opened) ? "left" : "gone") + ", shadow " +
                (Exists(c, openedShadow) ? "left" : "gone") + ", its cell " +
                Num(Get(gen, var::array_box, script::Element(int32_t(openedRow), 2))) + ", taken " +
                std::to_string(taken()) + ", pops " + std::to_string(Sounds(run.harness, kPop)) + ", thuds " +
                std::to_string(Sounds(run.harness, kThud));
        run.harness.Report(line);
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(run.enterFrame + 400),
              "box 1 on step 2 falls onto its cell, caller's cell same, taken 1\n"
              "box 2 on step 32 falls onto its cell, caller's cell same, taken 2\n"
              "chest on step 180 of box 1 on its cell, taken 2\n"
              "chest on step 210 of box 2 on its cell, taken 2\n"
              "opened: chest gone, shadow gone, its cell 0, taken 1, pops 1, thuds 2\n");
}

}  // namespace world_effects_boxes

namespace world_effects_boxes {

// ---------------------------------------------------------------------------
// The gun chest

// A chest made in the controller's step: its idle animation plays, it rests
// on its first frame for 20 to 100 units, and plays again; told per cycle.
inline std::string ChestCycles(double stepDtr, int32_t pauseFrom = -1, int32_t pauseTo = -1) {
    EffectRun run(stepDtr);
    run.leaveMenuScene = true;  // the rests come from the chest's own seed, drawn by nothing else
    double id = -1;
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance* c, CInstance*) {
        if (run.harness.FramesStarted() - 1 != run.enterFrame || id >= 0) return;
        Seed(c, 85);
        id = Make(c, kChest, 200, 120);
    });
    std::string line;
    int32_t playing = 0, resting = 0, cycles = 0, paused = 0;
    double alarm = -1, restFrames = 0;
    bool still = true;
    run.beforeStep = [&](int32_t frame, CInstance*) {
        const int32_t step = frame - run.enterFrame;
        SetGlobal(var::paused, step >= pauseFrom && step <= pauseTo ? 1 : 0);
        CInstance* ch = Find(id);
        if (!ch || step < 1) return;
        if (Get(ch, var::delta_image_speed) != 0) {
            if (resting > 0) {
                // The end of the animation set the rest and the same frame's
                // end step counted it once: that frame rests too.
                const double units = alarm + stepDtr;
                line += "rest " + Num(units) + " units" + (units < 20 || units > 100 ? " out of range" : "") + ": " +
                        std::to_string(resting + 1) + " steps" +
                        (paused ? " (" + std::to_string(paused) + " paused)" : "") + (still ? "" : ", moving") +
                        ", frame " + Num(restFrames) + "\n";
                resting = paused = 0;
                still = true;
                if (++cycles == 3) {
                    run.harness.Report(line);
                    run.harness.FinishAfterThisFrame();
                }
            }
            ++playing;
            return;
        }
        if (playing > 0) {
            line += "play " + std::to_string(playing) + " steps; ";
            playing = 0;
            alarm = Get(ch, var::delta_alarm, 0);
            restFrames = Get(ch, var::image_index);
        }
        if (resting > 0 && Get(ch, var::image_index) != restFrames) still = false;
        if (GetGlobal(var::paused) != 0) ++paused;
        ++resting;
    };
    run.Run(run.enterFrame + 600);
    return run.harness.report;
}

TEST(GunChest, PlaysThenRestsOnItsFirstFrame) {
    // Four frames at 0.4 a step play in 10 steps (the later plays start on
    // the step the alarm rings); the rests come from the seeded draws, the
    // same at either dtr, each lasting its units of time.
    EXPECT_EQ(ChestCycles(1),
              "play 10 steps; rest 82 units: 82 steps, frame 0\n"
              "play 11 steps; rest 81 units: 81 steps, frame 0\n"
              "play 11 steps; rest 71 units: 71 steps, frame 0\n\n");
    EXPECT_EQ(ChestCycles(2),
              "play 5 steps; rest 82 units: 41 steps, frame 0\n"
              "play 6 steps; rest 81 units: 41 steps, frame 0\n"
              "play 6 steps; rest 71 units: 36 steps, frame 0\n\n");
    // Paused in its first rest, it keeps its frame and what is left of it.
    EXPECT_EQ(ChestCycles(1, 15, 24),
              "play 10 steps; rest 82 units: 92 steps (10 paused), frame 0\n"
              "play 11 steps; rest 81 units: 81 steps, frame 0\n"
              "play 11 steps; rest 71 units: 71 steps, frame 0\n\n");
}

struct DestroyCase {
    const char* name;
    double state;
    bool shadowGoneFirst;
    const char* expected;
};

// A chest opened in play pops; one removed in any other state goes quietly;
// both take their shadow along, and one whose shadow went already is fine.
TEST(GunChest, DestroyPopsOnlyInPlayAndTakesItsShadow) {
    const DestroyCase cases[] = {
        {"in play", 1210, false, "pops 1, shadow gone"},
        {"while loading", 1211, false, "pops 0, shadow gone"},
        {"shadow gone already", 1210, true, "pops 1, shadow gone"},
    };
    for (const DestroyCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        EffectRun run;
        run.setUp = [&](int32_t, CInstance* c) {
            CInstance* ch = Find(Make(c, kChest, 200, 120));
            if (!ch) return run.harness.Report("no chest");
            const double shadow = Get(ch, var::shadow);
            CInstance* s = Find(shadow);
            std::string made = "shadow at " + Num(s ? Get(s, var::x) : -1) + "," + Num(s ? Get(s, var::y) : -1) +
                               " depth " + Num(s ? Get(s, var::depth) : -1) + "; chest depth " +
                               Num(Get(ch, var::depth)) + " speed " + Num(Get(ch, var::delta_image_speed)) + "; ";
            script::Value r;
            if (tc.shadowGoneFirst) script::Builtin(c, c, r, builtin::instance_destroy, shadow);
            const double state = Get(c, var::state);
            Set(c, var::state, tc.state);
            script::Builtin(c, c, r, builtin::instance_destroy, double(ch->id));
            Set(c, var::state, state);
            run.harness.Report(made + "pops " + std::to_string(Sounds(run.harness, kPop)) + ", shadow " +
                               (Exists(c, shadow) ? "left" : "gone"));
            run.harness.FinishAfterThisFrame();
        };
        EXPECT_EQ(run.Run(run.enterFrame + 2),
                  std::string("shadow at 200,120 depth 0; chest depth -122 speed 0.4; ") + tc.expected + "\n");
    }
}

}  // namespace world_effects_boxes

namespace world_effects_boxes {

// A box made in the controller's step at (200, -150), to land at y 150, with
// the run's dtr set per box step by `dtrAt` and the game paused by `pausedAt`;
// its y, dropped flag, shadow frame and picture after the steps `shown`, and
// the steps it landed and burst on.
inline std::string BoxSteps(const std::function<double(int32_t)>& dtrAt, const std::function<bool(int32_t)>& pausedAt,
                            const std::set<int32_t>& shown) {
    EffectRun run;
    double box = -1, shadow = -1;
    int32_t steps = 0, landed = -1;
    std::string line;
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance* c, CInstance*) {
        if (run.harness.FramesStarted() - 1 != run.enterFrame || box >= 0) return;
        SetGlobal(var::start_drop_point, 300);
        box = Make(c, kBox, 200, -150);
        if (CInstance* b = Find(box)) shadow = Get(b, var::box_shadow);
    });
    run.harness.WatchEvent(game::event::o_box_Step_0, [&](CInstance* self, CInstance*) {
        if (self->id != int32_t(box)) return;
        ++steps;
        *run.dtr = dtrAt(steps);
        SetGlobal(var::dtr, *run.dtr);
        SetGlobal(var::paused, pausedAt(steps) ? 1 : 0);
    });
    run.beforeStep = [&](int32_t, CInstance*) {
        if (box < 0 || steps < 1) return;
        CInstance* b = Find(box);
        if (!b || b->IsMarked()) {
            line += "burst on step " + std::to_string(steps);
            run.harness.Report(line);
            run.harness.FinishAfterThisFrame();
            box = -2;
            return;
        }
        if (landed < 0 && Get(b, var::dropped) == 1) {
            landed = steps;
            line += "landed on step " + std::to_string(steps) + "\n";
        }
        if (!shown.count(steps)) return;
        CInstance* s = Find(shadow);
        line += std::to_string(steps) + ": y " + Num(Get(b, var::y)) + " dropped " + Num(Get(b, var::dropped)) +
                " frame " + Num(std::round(Get(b, var::image_index) * 1000) / 1000) + " shadow " +
                Num(s ? Get(s, var::sprite_index) : -1) + "/" +
                Num(s ? std::round(Get(s, var::image_index) * 1000) / 1000 : -1) + "\n";
    };
    run.Run(run.enterFrame + 500);
    return run.harness.report;
}

// A long step may carry the box past its landing row: there it shows the
// last growing shadow frame, and the next step snaps it onto the row.
TEST(DropBox, ALongStepPassesBelowAndTheNextSnaps) {
    EXPECT_EQ(BoxSteps([](int32_t step) { return step == 150 ? 3.0 : 1.0; }, [](int32_t) { return false; },
                       {149, 150, 151}),
              "149: y 148 dropped 0 frame 0 shadow 993/8\n"
              "150: y 154 dropped 0 frame 0 shadow 993/8\n"
              "landed on step 151\n"
              "151: y 150 dropped 1 frame 1 shadow 992/1\n"
              "burst on step 178\n");
}

// While the game is paused the box neither falls nor animates (the frame
// the pause begins in still takes the step of animation set before it); it
// lands and bursts as many steps later as it stood.
TEST(DropBox, PausedHoldsTheFallAndTheLanding) {
    const auto paused = [](int32_t step) { return (step >= 100 && step < 110) || (step >= 170 && step < 180); };
    EXPECT_EQ(BoxSteps([](int32_t) { return 1.0; }, paused, {99, 109, 169, 179}),
              "99: y 48 dropped 0 frame 0 shadow 993/2\n"
              "109: y 48 dropped 0 frame 0 shadow 993/2\n"
              "landed on step 161\n"
              "169: y 150 dropped 1 frame 3.4 shadow 992/3.4\n"
              "179: y 150 dropped 1 frame 3.7 shadow 992/3.4\n"
              "burst on step 198\n");
}

}  // namespace world_effects_boxes

namespace world_effects_boxes {

// The whole road of a hit: a box comes down on a player, the player's hit
// state shows a damage number 20 px over it with the one life the box took,
// pushed straight down, so the number rises without drifting; it ends as
// every number does.
TEST(DamageNumber, ABoxHitShowsTheLifeItTookOverThePlayer) {
    EffectRun run;
    double box = -1, number = -1;
    int32_t steps = 0;
    std::string line;
    run.setUp = [&](int32_t, CInstance*) { run.Stand(0, 200, 150); };
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance* c, CInstance*) {
        if (run.harness.FramesStarted() - 1 != run.enterFrame || box >= 0) return;
        SetGlobal(var::start_drop_point, 300);
        box = Make(c, kBox, 200, -150);
    });
    run.harness.WatchScript(game::row::HitpointsCreate, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        CInstance* p = run.PlayerIn(0);
        if (!self || !p || number >= 0) return;
        number = self->id;
        line += "made " + Num(Get(p, var::y) - Get(self, var::y)) + " px over the player, at its x " +
                (Get(p, var::x) == Get(self, var::x) ? "yes" : "no") + ", depth " + Num(Get(self, var::depth)) +
                ", in its " +
                (script::Eq(Get(p, var::state), game::row::PlayerHitState) ? "hit state" : "other state") + "\n";
    });
    run.harness.WatchEvent(game::event::o_hitpoints_Step_0, [&](CInstance* self, CInstance*) {
        if (self->id != int32_t(number)) return;
        if (++steps == 2)
            line += "shows " + Num(Get(self, var::hitpoints)) + ", drift " +
                    Num(std::round(Get(self, var::hitpoint_x) * 1e6) / 1e6) + "\n";
    });
    run.beforeStep = [&](int32_t, CInstance* c) {
        if (number < 0 || Exists(c, number)) return;
        int32_t ones = 0;
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.instance == int32_t(number) && d.function == "draw_text_transformed" && d.numbers.size() == 6 &&
                d.numbers[2] == 1)
                ++ones;
        line += "gone after " + std::to_string(steps) + " steps, drawn " + std::to_string(ones / 2) + " times";
        run.harness.Report(line);
        run.harness.FinishAfterThisFrame();
        number = -2;
    };
    EXPECT_EQ(run.Run(run.enterFrame + 300),
              "made 20 px over the player, at its x yes, depth -1000, in its hit state\n"
              "shows 1, drift 0\n"
              "gone after 62 steps, drawn 62 times\n");
}

}  // namespace world_effects_boxes
