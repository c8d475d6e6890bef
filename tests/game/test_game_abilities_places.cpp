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
#include "tests/game/GameTestSupport.h"
#include "tests/game/RunStateSupport.h"

namespace abilities_places {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kHatch = 408;      // o_hatch
constexpr int32_t kWormhole = 421;   // o_teleporter_wormhole
constexpr int32_t kLeftover = 423;   // o_teleport_leftover
constexpr int32_t kEgg = 604;        // o_spawner_egg
constexpr int32_t kRing = 607;       // o_explosion_ring
constexpr double kMove = 289;
constexpr double kTeleporter = 4, kEggBomb = 7;
constexpr double kCooldown = 8;  // seconds, the teleporter's and the egg bomb's own

// Four decimals, without a negative zero.
inline std::string F(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", d);
    std::string s = text;
    return s == "-0.0000" ? "0.0000" : s;
}

inline CInstance* Live(double id) {
    CInstance* i = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && (i->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0 ? i : nullptr;
}
inline CInstance* Of(CInstance* p, const VariableRefEntry& v) { return Live(Get(p, v)); }
inline double Make(CInstance* by, int32_t object, double x, double y, double depth = 0) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object);
}
inline void DestroyAll(CInstance* by, int32_t object) {
    script::BuiltinReal(by, by, builtin::instance_destroy, object);
}
inline CInstance* Newest(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return ids.empty() ? nullptr : Live(ids.back());
}
inline int32_t Count(int32_t object) { return int32_t(gameharness::LiveInstances(object).size()); }

// The statement a script is at, when it is the running one.
inline int32_t LineOf(const char* script) {
    const StackTraceRecord* head = StackTrace_Head();
    return head && head->name && std::strcmp(head->name, script) == 0 ? head->line : -1;
}

// A player at (x, y) in the move state, standing, fire let go, with the
// ability key down and `ability` ready: the 8 s cooldown with every factor 1,
// no oblivion stone, facing as `xscale` says: a player without a device
// keeps its aim, the crosshair goes that way, the gun turns to it and the
// move state takes the facing from the gun, -1 aiming right.
inline void Ready(CInstance* p, double ability, double x, double y, double xscale = 1) {
    const int32_t n = int32_t(Get(p, var::player_number));
    runstatetest::AtRestInMoveState(p, x, y);
    for (const VariableRefEntry* v : {&var::knockoff, &var::key_fire}) Set(p, *v, 0);
    Set(p, var::ability, ability);
    Set(p, var::key_ability, 1);
    Set(p, var::ability_available, 1);
    Set(p, var::delta_alarm, 0, 2);
    Set(p, var::ability_cooldown, kCooldown);
    Set(p, var::passive_cooldown_mp, 1);
    SetGlobal(var::mp_ability_cooldown, 1, n);
    SetGlobal(var::artefact_mp_ability_cooldown, 1, n);
    for (int32_t k = 0; k < 4; ++k) SetGlobal(var::artefact_oblivion_stone, 0, k);
    SetGlobal(var::with_keyboard, -1);
    SetGlobal(var::with_mouse, -1);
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
    std::string TakeSounds() {
        std::string all;
        for (const std::string& s : sounds) all += (all.empty() ? "" : ", ") + s;
        sounds.clear();
        return all.empty() ? "silent" : all;
    }
    // The ids made since the level was entered, of one object.
    int32_t Made(int32_t object) const {
        int32_t n = 0;
        for (const gameharness::InstanceRecord& r : harness.created)
            if (r.object == object && r.frame >= enterFrame) ++n;
        return n;
    }
    // Runs the steps 0 .. last.
    std::string Go(int32_t last) { return Run(enterFrame + last + 1); }
};

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// ---------------------------------------------------------------------------
// The teleporter

// The player as the after-image was made, and as the wormhole was.
struct TeleportSeen {
    double x = 0, y = 0, depth = 0, sprite = 0, frame = 0, xscale = 0;  // at the after-image's making
    double holeX = 0, holeY = 0;                                         // at the wormhole's making
    int32_t leftovers = 0, holes = 0;
};

// Watches the after-image's and the wormhole's making for player `p()`.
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
        {"far from the hatch, facing right", 60, 200, 1, 2, {{300, 100}}},
        {"facing left: a mirrored after-image", 60, 200, -1, 1, {{300, 100}}},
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
            DestroyAll(c, kHatch);
            DestroyAll(c, kLeftover);
            DestroyAll(c, kWormhole);
            for (const auto& [hx, hy] : t.hatches) Make(c, kHatch, hx, hy, 9);
            Ready(p, kTeleporter, t.x, t.y, t.xscale);
            Set(p, var::image_index, t.frame);
            *seen = TeleportSeen();
            run.TakeSounds();
        };
        // The use's own report, at its sound.
        run.harness.WatchScript(game::row::PlayNewSound, [&run, seen](CInstance*, CInstance*, int, ScriptValue**) {
            if (LineOf("tsl_Script_PlayerMoveState") != 515) return;
            CInstance* p = run.PlayerIn(0);
            CInstance* left = Newest(kLeftover);
            CInstance* hole = Newest(kWormhole);
            const std::vector<int32_t> hatches = gameharness::LiveInstances(kHatch);
            CInstance* hatch = hatches.empty() ? nullptr : Live(hatches.front());
            if (!p || !left || !hole || !hatch) return run.Line("  something missing at the sound");
            const double hx = Get(hatch, var::x), hy = Get(hatch, var::y);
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
                     std::to_string(seen->holes) + " wormhole; " + Spent(p));
        });
        std::vector<std::string> expected;
        for (const TeleportCase& t : cases) {
            expected.push_back(t.name);
            expected.push_back("  after-image at the player's old place 0.0000 0.0000 depth the player's, the "
                               "player's picture facing " + F(t.xscale) + " (player " + F(t.xscale) + ")");
            expected.push_back("  player at the first hatch + 8.0000 5.0000, state 289.0000");
            expected.push_back("  wormhole at the player + 0.0000 4.0000 depth -1.0000 speed 0.3000, made after the "
                               "jump; made 1 after-image, 1 wormhole; available 0.0000 cooldown 480.0000");
            expected.push_back("  wormhole image speed " + F(0.3 * dtr));
            expected.push_back("  158.0000 -14.0000 -1.0000 @515");
        }
        EXPECT_EQ(run.Go(int32_t(2 * cases.size()) - 1), Joined(expected));
    }
}

}  // namespace abilities_places
