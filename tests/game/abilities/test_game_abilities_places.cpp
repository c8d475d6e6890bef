// The teleporter's jump to the hatch and the egg bomb, through the move
// state's ability key in a running level.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "tests/game/abilities/AbilitySupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace abilities_places {

using abilitytest::F;
using abilitytest::Make;
using abilitytest::DestroyAll;
using abilitytest::LineOf;
using abilitytest::Joined;

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kWormhole = game::object::o_teleporter_wormhole;
constexpr int32_t kLeftover = game::object::o_teleport_leftover;
constexpr int32_t kEgg = game::object::o_spawner_egg;
constexpr int32_t kRing = game::object::o_explosion_ring;
constexpr double kTeleporter = 4, kEggBomb = 7;
constexpr double kCooldown = 8;  // seconds, the teleporter's and the egg bomb's own

using abilitytest::Live;
inline CInstance* Of(CInstance* p, const VariableRefEntry& v) { return Live(Get(p, v)); }
inline CInstance* Newest(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return ids.empty() ? nullptr : Live(ids.back());
}
using gametest::Count;

// A player at (x, y) in the move state, standing, fire let go, with the
// ability key down and `ability` ready: the 8 s cooldown with every factor 1,
// no oblivion stone, facing as `xscale` says: a player without a device
// keeps its aim, the crosshair goes that way, the gun turns to it and the
// move state takes the facing from the gun, -1 aiming right.
inline void Ready(CInstance* p, double ability, double x, double y, double xscale = 1) {
    runstatetest::AtRestInMoveState(p, x, y);
    for (const VariableRefEntry* v : {&var::knockoff, &var::key_fire}) Set(p, *v, 0);
    abilitytest::ReadyAbility(p, ability, kCooldown);
    Set(p, var::image_xscale, xscale);
    Set(p, var::fire_dir, xscale < 0 ? 0 : 180);
}

// What the ability key left: ready or spent, and the cooldown.
inline std::string Spent(CInstance* p) {
    return "available " + F(Get(p, var::ability_available)) + " cooldown " + F(Get(p, var::delta_alarm, 2));
}

// A running level with one real player that steps at the test's frame
// time; `each` runs before every frame's events from the frame the level
// is entered (step 0) on. Every PlayNewSound call is kept as "sound priority
// pitch", with the move state's line when it made it.
struct PlacesRun : runstatetest::LevelRun {
    std::vector<std::string> sounds;
    std::function<void(int32_t step, CInstance* controller, CInstance* p)> each;
    explicit PlacesRun(double stepDtr = 1) {
        *dtr = stepDtr;
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string call;
            for (int i = 0; i < argc; ++i) call += (i ? " " : "") + F(ScriptValue_ToReal(*args[i]));
            if (const int32_t line = LineOf("tsl_Script_PlayerMoveState"); line >= 0)
                call += " @" + std::to_string(line);
            sounds.push_back(call);
        });
        // The controller's Step takes its own frame time: the player steps at the test's.
        harness.WatchEvent(game::event::o_Player_Step_0,
                           [held = dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
        beforeStep = [this](int32_t frame, CInstance* c) {
            CInstance* p = PlayerIn(0);
            if (!p || !Of(p, var::player_gun)) {
                harness.Report("no player with a gun");
                harness.FinishAfterThisFrame();
                return;
            }
            if (each) each(frame - enterFrame, c, p);
        };
    }
    void Line(const std::string& text) { harness.Report(text); }
    std::string TakeSounds() { return abilitytest::TakeSounds(sounds); }
    // The ids made since the level was entered, of one object.
    int32_t Made(int32_t object) const {
        int32_t n = 0;
        for (const gameharness::InstanceRecord& r : harness.created)
            if (r.object == object && r.frame >= enterFrame) ++n;
        return n;
    }
    // Runs the steps 0 .. last.
    std::string Go(int32_t last) { return Run(enterFrame + last); }
};

// An earlier ability's object on the player: an after-image that was never
// given a picture, which stands still and unseen.
inline void Hold(CInstance* c, CInstance* p) {
    Set(p, var::ability_object, Make(c, kLeftover, Get(p, var::x), Get(p, var::y), Get(p, var::depth) - 2));
    Set(p, var::ability_object_depth, 3);
    Set(p, var::ability_object_offset, 0);
}
inline std::string Held(CInstance* p) {
    CInstance* held = Of(p, var::ability_object);
    return held && held->objectIndex == kLeftover && Get(held, var::sprite_index) < 0 ? "the held object kept"
                                                                                        : "the held object lost";
}

// ---------------------------------------------------------------------------
// The teleporter

// The player as the after-image was made, and as the wormhole was.
struct TeleportSeen {
    double x = 0, y = 0, depth = 0, sprite = 0, frame = 0, xscale = 0;  // at the after-image's making
    double holeX = 0, holeY = 0;                                         // at the wormhole's making
    int32_t leftovers = 0, holes = 0;
    double hatchX = 0, hatchY = 0;  // the first hatch the case made
};

// Watches the making of the after-image and of the wormhole for the run's player.
inline std::shared_ptr<TeleportSeen> WatchTeleport(PlacesRun& run) {
    auto seen = std::make_shared<TeleportSeen>();
    run.harness.WatchEvent(game::event::o_teleport_leftover_Create_0, [&run, seen](CInstance*, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        ++seen->leftovers;
        seen->x = Get(p, var::x);
        seen->y = Get(p, var::y);
        seen->depth = Get(p, var::depth);
        seen->sprite = Get(p, var::sprite_index);
        seen->frame = Get(p, var::image_index);
        seen->xscale = Get(p, var::image_xscale);
    });
    run.harness.WatchEvent(game::event::o_teleporter_wormhole_Create_0, [&run, seen](CInstance*, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        ++seen->holes;
        seen->holeX = Get(p, var::x);
        seen->holeY = Get(p, var::y);
    });
    return seen;
}

// The after-image stays where the player stood, on its depth, with its
// sprite, frame and facing of that moment; the player lands 8 right of and
// 5 below the first hatch's origin, however far and whatever the facing,
// also when it stood there already; the wormhole opens 4 below the landing
// spot on depth -1 at 0.3 (then at 0.3 x the frame time), made after the
// jump; sound 158 at priority -14, the sound's own pitch. The key spends the
// 8 s cooldown; the player stays in the move state.
TEST(Teleporter, LeavesTheAfterImageJumpsBesideTheFirstHatchAndOpensTheWormholeAtDtr1And2) {
    struct TeleportCase {
        const char* name;
        double x, y, xscale, frame;
        std::vector<std::pair<double, double>> hatches;  // the first is the target
    };
    const std::vector<TeleportCase> cases = {
        {"far from the hatch", 60, 200, 1, 2, {{300, 100}}},
        {"mirrored: a mirrored after-image", 60, 200, -1, 1, {{300, 100}}},
        {"on the landing spot already", 308, 105, 1, 0, {{300, 100}}},
        {"two hatches: the first made", 150, 120, -1, 3, {{40, 210}, {300, 60}}},
    };
    for (const double dtr : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + F(dtr));
        PlacesRun run(dtr);
        auto seen = WatchTeleport(run);
        run.each = [&run, &cases, seen](int32_t step, CInstance* c, CInstance* p) {
            const size_t k = size_t(step / 2);
            if (step % 2 == 1) {
                // The frame after the use: the wormhole at its frame-time speed.
                CInstance* hole = Newest(kWormhole);
                run.Line(std::string("  wormhole image speed ") + (hole ? F(Get(hole, var::image_speed)) : "none"));
                run.Line("  " + run.TakeSounds());
                return;
            }
            if (k >= cases.size()) return;
            const TeleportCase& t = cases[k];
            run.Line(t.name);
            DestroyAll(c, game::object::o_hatch);
            DestroyAll(c, kLeftover);
            DestroyAll(c, kWormhole);
            for (const auto& [hx, hy] : t.hatches) Make(c, game::object::o_hatch, hx, hy, 9);
            Ready(p, kTeleporter, t.x, t.y, t.xscale);
            Hold(c, p);
            Set(p, var::image_index, t.frame);
            *seen = TeleportSeen();
            seen->hatchX = t.hatches[0].first;
            seen->hatchY = t.hatches[0].second;
            run.TakeSounds();
        };
        // The use's own report, at its sound.
        run.harness.WatchScript(game::row::PlayNewSound, [&run, seen](CInstance*, CInstance*, int, ScriptValue**) {
            if (LineOf("tsl_Script_PlayerMoveState") != 515) return;
            CInstance* p = run.PlayerIn(0);
            CInstance* left = Newest(kLeftover);
            CInstance* hole = Newest(kWormhole);
            if (!p || !left || !hole) return run.Line("  something missing at the sound");
            const double hx = seen->hatchX, hy = seen->hatchY;
            const bool samePicture = Get(left, var::sprite_index) == seen->sprite &&
                                     Get(left, var::image_index) == seen->frame && seen->sprite >= 0;
            run.Line("  after-image at the player's old place " +
                     F(Get(left, var::x) - seen->x) + " " + F(Get(left, var::y) - seen->y) + " depth " +
                     (Get(left, var::depth) == seen->depth ? "the player's" : F(Get(left, var::depth))) +
                     (samePicture ? ", the player's picture" : ", another picture") + " facing " +
                     F(Get(left, var::image_xscale)) + " (player " + F(seen->xscale) + ")");
            run.Line("  player at the first hatch + " + F(Get(p, var::x) - hx) + " " + F(Get(p, var::y) - hy) +
                     ", state " + F(Get(p, var::state)));
            run.Line("  wormhole at the player + " + F(Get(hole, var::x) - Get(p, var::x)) + " " +
                     F(Get(hole, var::y) - Get(p, var::y)) + " depth " + F(Get(hole, var::depth)) + " speed " +
                     F(Get(hole, var::delta_image_speed)) + ", made " +
                     (seen->holeX == Get(p, var::x) && seen->holeY == Get(p, var::y) ? "after" : "before") +
                     " the jump; made " + std::to_string(seen->leftovers) + " after-image, " +
                     std::to_string(seen->holes) + " wormhole; " + Spent(p) + ", " + Held(p));
        });
        std::vector<std::string> expected;
        for (const TeleportCase& t : cases) {
            expected.push_back(t.name);
            expected.push_back("  after-image at the player's old place 0.0000 0.0000 depth the player's, the "
                               "player's picture facing " + F(t.xscale) + " (player " + F(t.xscale) + ")");
            expected.push_back("  player at the first hatch + 8.0000 5.0000, state 289.0000");
            expected.push_back("  wormhole at the player + 0.0000 4.0000 depth -1.0000 speed 0.3000, made after the "
                               "jump; made 1 after-image, 1 wormhole; available 0.0000 cooldown 480.0000, the held "
                               "object kept");
            expected.push_back("  wormhole image speed " + F(0.3 * dtr));
            expected.push_back("  158.0000 -14.0000 -1.0000 @515");
        }
        EXPECT_EQ(run.Go(int32_t(2 * cases.size()) - 1), Joined(expected));
    }
}

// A tournament's arena has no hatch: the held key is refused every frame as
// if it had not been pressed (the ability ready, its cooldown at rest),
// nothing made, moved or played, the held object kept. The frame a hatch
// stands in the room the same held key jumps at once.
TEST(Teleporter, WithoutAHatchTheKeyIsRefusedUnspentUntilAHatchStands) {
    constexpr int32_t kHatchFrom = 3;  // the step in which the hatch is made
    for (const double dtr : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + F(dtr));
        PlacesRun run(dtr);
        run.level.tOn = 1;
        run.each = [&run](int32_t step, CInstance* c, CInstance* p) {
            if (step == 0) {
                SetGlobal(var::tournament, 1);
                DestroyAll(c, game::object::o_hatch);
                Ready(p, kTeleporter, 120, 140, -1);
                Hold(c, p);
            } else {
                run.Line(std::to_string(step - 1) + ": " + Spent(p) + " at " + F(Get(p, var::x)) + " " +
                         F(Get(p, var::y)) + ", after-images made " + std::to_string(run.Made(kLeftover) - 1) +
                         ", wormholes made " + std::to_string(run.Made(kWormhole)) + ", " + Held(p) + ", " +
                         run.TakeSounds());
            }
            if (step == kHatchFrom) Make(c, game::object::o_hatch, 200, 60, 9);
        };
        const std::string refused = "available 1.0000 cooldown 0.0000 at 120.0000 140.0000, after-images made 0, "
                                    "wormholes made 0, the held object kept, silent";
        // The cooldown set in the jump's step is counted down by that step's End Step.
        EXPECT_EQ(run.Go(kHatchFrom + 1),
                  "0: " + refused + "\n1: " + refused + "\n2: " + refused + "\n3: available 0.0000 cooldown " +
                      F(480 - dtr) + " at 208.0000 65.0000, after-images made 1, wormholes made 1, the held object "
                      "kept, 158.0000 -14.0000 -1.0000 @515\n");
    }
}

// ---------------------------------------------------------------------------
// The egg bomb

// The player as the egg was made, and the egg's depth then (the player's
// own step keeps the player at depth -y - 6).
struct EggSeen {
    double x = 0, y = 0, depth = 0, eggDepth = 0;
    int32_t eggs = 0;
};

// The egg lies 4 below the player, made at depth 0 whatever the player's
// (its Create then sets its own), and belongs to the player: its Create
// made it nobody's, the player claimed it after. Sound 161 at -14, the
// sound's own pitch; the 8 s cooldown spent; the player stays where it is,
// in the move state, its held object kept.
TEST(EggBomb, LaysAnEggBelowThePlayerAtDepthZeroThatThePlayerOwnsAtDtr1And2) {
    struct EggCase {
        const char* name;
        double x, y;
    };
    const std::vector<EggCase> cases = {{"in the open", 100, 150}, {"high up the room", 250, 40}};
    for (const double dtr : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + F(dtr));
        PlacesRun run(dtr);
        auto seen = std::make_shared<EggSeen>();
        run.harness.WatchEvent(game::event::o_spawner_egg_Create_0, [&run, seen](CInstance* self, CInstance*) {
            CInstance* p = run.PlayerIn(0);
            if (!p) return;
            ++seen->eggs;
            seen->x = Get(p, var::x);
            seen->y = Get(p, var::y);
            seen->depth = Get(p, var::depth);
            seen->eggDepth = Get(self, var::depth);
        });
        run.each = [&run, &cases, seen](int32_t step, CInstance* c, CInstance* p) {
            if (step % 2 == 1) {
                CInstance* egg = Newest(kEgg);
                if (!egg) return run.Line("  no egg");
                run.Line("  egg at the player + " + F(Get(egg, var::x) - seen->x) + " " +
                         F(Get(egg, var::y) - seen->y) + ", made at depth " + F(seen->eggDepth) + " under a player " +
                         "at depth " + F(seen->depth) + ", owner " +
                         (Get(egg, var::owner) == double(p->id) ? "the player" : F(Get(egg, var::owner))) + "; " +
                         std::to_string(seen->eggs) + " egg made; player " +
                         (Get(p, var::x) == seen->x && Get(p, var::y) == seen->y ? "unmoved" : "moved") +
                         ", state " + F(Get(p, var::state)) + ", " + Spent(p) + ", " + Held(p) + ", " +
                         run.TakeSounds());
                return;
            }
            const size_t k = size_t(step / 2);
            if (k >= cases.size()) return;
            run.Line(cases[k].name);
            DestroyAll(c, kEgg);
            Ready(p, kEggBomb, cases[k].x, cases[k].y);
            Hold(c, p);
            *seen = EggSeen();
            run.TakeSounds();
        };
        std::vector<std::string> expected;
        for (const EggCase& e : cases) {
            expected.push_back(e.name);
            expected.push_back("  egg at the player + 0.0000 4.0000, made at depth 0.0000 under a player at depth " +
                               F(-e.y - 6) + ", owner the player; 1 egg made; player unmoved, state 289.0000, "
                               "available 0.0000 cooldown " + F(480 - dtr) + ", the held object kept, "
                               "161.0000 -14.0000 -1.0000 @576");
        }
        EXPECT_EQ(run.Go(int32_t(2 * cases.size()) - 1), Joined(expected));
    }
}

// With no cooldown the held key lays an egg every frame: each use one more
// egg where the player then stood, each the player's; the earlier ones lie
// where they were laid.
TEST(EggBomb, EveryUseLaysOneMoreEggAndLeavesTheEarlierOnes) {
    PlacesRun run;
    run.each = [&run](int32_t step, CInstance* c, CInstance* p) {
        if (step == 0) {
            DestroyAll(c, kEgg);
            Ready(p, kEggBomb, 100, 100);
            Set(p, var::ability_cooldown, 0);
        }
        if (step > 0) {
            std::string line = std::to_string(step - 1) + ":";
            for (int32_t id : gameharness::LiveInstances(kEgg)) {
                CInstance* egg = Live(id);
                line += " (" + F(Get(egg, var::x)) + " " + F(Get(egg, var::y)) +
                        (Get(egg, var::owner) == double(p->id) ? " the player's)" : " another's)");
            }
            std::string sounds;
            for (const std::string& sound : run.sounds)
                if (sound.find("@576") != std::string::npos) sounds += " egg";
            run.sounds.clear();
            run.Line(line + sounds);
        }
        // The player walks on between the frames.
        Set(p, var::x, 100 + 30 * step);
    };
    EXPECT_EQ(run.Go(3),
              "0: (100.0000 104.0000 the player's) egg\n"
              "1: (100.0000 104.0000 the player's) (130.0000 104.0000 the player's) egg\n"
              "2: (100.0000 104.0000 the player's) (130.0000 104.0000 the player's) (160.0000 104.0000 the player's) "
              "egg\n");
}

// The egg hatches on its own and bursts for the player that laid it: the
// ring is credited to the player and carries the egg's own blast (2 to
// enemies and players, a push of 3.5 fading by 0.1).
TEST(EggBomb, TheEggBurstsInARingCreditedToThePlayer) {
    PlacesRun run;
    run.each = [&run](int32_t step, CInstance* c, CInstance* p) {
        if (step == 0) {
            DestroyAll(c, kEgg);
            DestroyAll(c, kRing);
            Ready(p, kEggBomb, 100, 100);
            return;
        }
        Set(p, var::key_ability, 0);
        CInstance* ring = Newest(kRing);
        if (!ring) {
            if (step > 600) {
                run.Line("no burst");
                run.harness.FinishAfterThisFrame();
            }
            return;
        }
        run.Line(std::string("burst ") + (step > 120 ? "after the egg's rest" : "too soon") + ", credited to " +
                 (Get(ring, var::attacker_id) == double(p->id) ? "the player" : F(Get(ring, var::attacker_id))) +
                 ", blast " + F(Get(ring, var::bomb_damage)) + " " + F(Get(ring, var::bomb_damage_p)) + " " +
                 F(Get(ring, var::bomb_knockoff)) + " " + F(Get(ring, var::bomb_knockoff_fade)) + ", eggs left " +
                 std::to_string(Count(kEgg)));
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Go(601),
              "burst after the egg's rest, credited to the player, blast 2.0000 2.0000 3.5000 0.1000, eggs left 0\n");
}

}  // namespace abilities_places
