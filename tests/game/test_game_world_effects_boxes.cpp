// The tournament drop boxes and their gun chests, the damage numbers and the
// heal hearts, in a running level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace world_effects_boxes {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kBox = 406, kBoxShadow = 410, kTournamentBoxes = 412, kChest = 490, kChestShadow = 491;
constexpr int32_t kHeart = 596, kBig = 602, kMark = 606, kRing = 607, kSmoke = 830, kNumber = 834;
constexpr int32_t kGenerator = 862;
constexpr double kFalling = 993, kLanded = 992;
constexpr double kThud = 359, kPop = 360;

inline CInstance* Find(double id) { return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr; }
inline double Make(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
inline bool Exists(CInstance* c, double id) {
    return script::Truth(script::BuiltinReal(c, c, builtin::instance_exists, id));
}
inline void Seed(CInstance* c, double seed) {
    script::Value r;
    script::Builtin(c, c, r, builtin::random_set_seed, seed);
}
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
                        Num(s ? Get(s, var::sprite_index) : -1) + " thuds " + std::to_string(Sounds(run.harness, kThud)) +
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
        for (int32_t id : gameharness::LiveInstances(kBig)) line += "blast depth " + Num(Get(Find(id), var::depth)) + "\n";
        for (int32_t id : gameharness::LiveInstances(kMark)) line += "mark depth " + Num(Get(Find(id), var::depth)) + "\n";
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (burstFrame < 0 || frame != burstFrame + 2) return;
        line += "shadow frames " + shadowFrames + " from step " + std::to_string(shadowFrom) + "; hit window from step " +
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
