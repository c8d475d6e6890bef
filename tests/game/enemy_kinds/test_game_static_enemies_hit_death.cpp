// Static enemies: the flinch after a hit, the death with its debris, brood,
// loot and credit, the remains, and the animation end that moves the states
// on; pop-up enemies made as the room-layout interpreter makes them, hit and
// killed through the combat rules in a running level.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"

namespace static_enemies_hit_death {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;
using script::SetOf;

// The enemy's state variable holds the script row of the state it runs, so these constants are
// compared with it directly. The expected transcripts print the same numbers: 540 is idle, 541
// attack, 542 hit and 543 die. If the rows move, those literal strings have to move with them.
constexpr double kIdle = game::row::EnemyStaticIdleState, kAttack = game::row::EnemyStaticAttackState,
                 kHit = game::row::EnemyStaticHitState, kDie = game::row::EnemyStaticDieState;
// Object indexes as doubles of the generated table. The death test prints them raw in front of its
// counts, so "868:5" in an expected line is five instances of o_zit_egg_part and "830:5..7" is
// smoke. A renumbered object changes those strings too.
constexpr int32_t kEnemy = game::object::o_Enemy, kSmoke = game::object::o_smoke,
                  kIceBlock = game::object::o_ice_melting, kZitEggPart = game::object::o_zit_egg_part,
                  kWormExplosionPart = game::object::o_worm_explosion_part,
                  kJutExplosionPart = game::object::o_jut_explosion_part, kJutExplosion = game::object::o_jut_explosion,
                  kPinPart = game::object::o_pin_part, kLumpLiquid = game::object::o_lump_liquid,
                  kPinkyBullet = game::object::o_pinky_bullet, kValuableItems = game::object::o_valuable_items,
                  kAcidPuddle = game::object::o_acid_puddle, kCritical = game::object::o_ability_critical,
                  kWall = game::object::o_swamp_wall_00, kCoin = game::object::o_coin, kKey = game::object::o_key,
                  kHearth = game::object::o_hearth, kItem = game::object::o_item;
constexpr int32_t kInert = game::object::o_swamp_roots_shadow;  // an object with no events: stands for a companion or a non-player

using gametest::Find;
// Stricter than Find: an instance that can still be looked up but is already marked counts as
// gone. Checks that say "stays" or "gone" use this, while code that only needs to read variables
// uses Find.
inline bool Exists(double id) { return Find(id) != nullptr && !Find(id)->IsMarked(); }
// Returns the new instance's id as the script sees it, a double. Callers pass it to Find for the
// pointer, or store it in a variable that expects an id. The controller serves as both self and
// other of the creation.
inline double Make(CInstance* c, double object, double x, double y, double depth = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
// Turns a rolled value into fixed text, so a transcript with random numbers in it can be compared
// as one string. Both ends are inclusive, with 1e-9 of slack for rounding: In(48, 48, 84) gives
// "in", In(90, 48, 84) gives "out (90)", which leaves the stray value visible in the failure.
inline std::string In(double v, double lo, double hi) {
    return v >= lo - 1e-9 && v <= hi + 1e-9 ? "in" : "out (" + Num(v) + ")";
}

// A hit through the combat rules, as a bullet or a needle deals one.
inline void Hit(CInstance* c, double enemy, double damage, double dir, double attacker) {
    // The result is dropped; the tests look at what the hit leaves on the enemy. The attacker is
    // an instance id, or -1 where there is none, and dir is the push direction in degrees that
    // loot and surprise bullets later follow. With beforeStep as the caller, the hit lands ahead
    // of the enemy's own step of the same frame.
    script::Value r;
    script::Script(c, c, r, game::row::HitStaticEnemy, enemy, damage, 0, dir, 0, attacker);
}

// A running level in which static enemies step at the run's frame-time
// factor, with the calls of the sound, loot and items-effect rows noted by
// the instance that made them.
struct HitDeathRun : staticenemytest::StaticRun {
    // "row self" -> the argument lists of each call, each followed by
    // ss_amp and ss_f at the call.
    std::map<std::string, std::vector<std::vector<double>>> calls;
    // The base run gets the frame factor, and the constructor adds the watchers that the tests
    // share. They are in place before any test sets its own setUp or beforeStep, so calls made
    // while the enemies are being created are noted as well.
    explicit HitDeathRun(double stepDtr = 1) : staticenemytest::StaticRun(stepDtr) {
        // Writes the factor into the global at the enemy's step, so the step runs at the test's
        // value whatever the global held before. The closure copies the pointer and reads through
        // it at the time of the event, not the value at construction.
        harness.WatchEvent(game::event::o_EnemyStatic_Step_0,
                           [held = dtr](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        // One watcher per row. The row is captured by value because it becomes part of the key
        // under which the call is filed, and the loop variable is gone by the time a call arrives.
        for (int32_t row :
             {game::row::PlaySound, game::row::PlayNewSound, game::row::DropLoot, game::row::SendToItemsEffect})
            harness.WatchScript(row, [this, row](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                // The record is the plain argument list with two extra numbers behind it. For a
                // sound call with four arguments, entries 0 to 3 are the arguments, entry 4 is
                // ss_amp and entry 5 is ss_f. Taking the shake here fixes it as it stood when the
                // sound was asked for, not a frame later.
                std::vector<double> a;
                for (int i = 0; i < argc; ++i) a.push_back(ScriptValue_ToReal(*args[i]));
                a.push_back(GetGlobal(var::ss_amp));
                a.push_back(GetGlobal(var::ss_f));
                // Filing by row and caller lets a test ask what one enemy did while others act in
                // the same frame. A call without a self goes under -4. The lists are not cleared
                // between frames, so they cover the whole run so far.
                calls[std::to_string(row) + " " + std::to_string(self ? self->id : -4)].push_back(a);
            });
    }
    // The id comes in as a double and is cut to an integer first, since std::to_string on a double
    // would append decimals and miss the key that the watcher wrote. Asking for a pair that has no
    // calls creates an empty list, so callers can take size() without a check.
    std::vector<std::vector<double>>& Calls(int32_t row, double self) {
        return calls[std::to_string(row) + " " + std::to_string(int32_t(self))];
    }
    // Owned by the run so that the generator stands until the run ends. The test of a death
    // without a level generator resets this pointer after its burster has been made.
    std::shared_ptr<playertest::SpawnAsGenerator> generator;
    // What a kill reads that the run's start would have left: the level's
    // generator standing (a brood's creation reads it), the collection log
    // at 0, no surprise artefacts, no artefact bonus left to grant and no
    // sure artefact.
    void Prepare(CInstance* controller) {
        // Each setUp calls this before it makes its enemies, so they are created in a level that
        // already has its generator and settled counters. A test that needs other values, such as
        // a different artefact count, writes them afterwards.
        generator = std::make_shared<playertest::SpawnAsGenerator>();
        // Fills a table of 2 rows by 34 entries with zeros, so that a kill has a number to add to.
        // The credit test reads entry (1, 19) before and after a kill and reports the difference.
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t entry = 0; entry < 34; ++entry) Set(controller, var::col_enm, 0, script::Element(row, entry));
        // Clears the surprise artefacts of all four player slots. Left over ones would make a
        // player's kill throw bullets, as the credit cases with a count of 1 or 2 show for slot 0.
        for (int32_t n = 0; n < 4; ++n) SetGlobal(var::artefact_surprise, 0, n);
        // At 2 the artefact bonus is used up: the loot cases show 0 going to 1 and 1 going to 2,
        // each with a raised chance, and 2 staying where it is with the plain chance. Starting
        // there keeps the bonus out of tests that are not about it.
        SetGlobal(var::artefact_drop_adjusted, 2);
        // The loot cases give a sure artefact at 3 once enough enemies have died, and none at 2
        // even well past that count, so 0 keeps luck out of the other tests.
        SetGlobal(var::rng_artefacts, 0);
        SetGlobal(var::artefact_sand, 0);
        SetGlobal(var::tutorial, 0);
        SetGlobal(var::level_number, 1);
    }
    // How many instances of an object were made in a frame, and their ids.
    std::vector<double> MadeIn(int32_t frame, int32_t object) const {
        // The harness keeps a record per creation with its frame, so the list also holds instances
        // that have since been destroyed; callers run the ids through Find before reading them. A
        // hit dealt in beforeStep of frame 5 makes its debris in frame 5, which is why the checks
        // on frame 6 ask for frame - 1.
        std::vector<double> ids;
        for (const gameharness::InstanceRecord& r : harness.created)
            if (r.frame == frame && r.object == object) ids.push_back(r.id);
        return ids;
    }
    // Takes no frame: it searches the records of the run so far and answers whether the id was
    // destroyed at some point in it. The companion test pairs it with Exists to tell a destroyed
    // block from an id that merely cannot be found.
    bool DestroyedIn(double id) const {
        for (const gameharness::InstanceRecord& r : harness.destroyed)
            if (r.id == int32_t(id)) return true;
        return false;
    }
    void Say(const std::string& line) { harness.Report(line); }
};

// The steps a flinch or death animation of `frames` frames lasts at 0.15
// frames a step scaled by the frame factor.
inline int32_t AnimationSteps(double frames, double dtr) { return int32_t(std::ceil(frames / (0.15 * dtr) - 1e-9)); }

// ---------------------------------------------------------------------------
// The flinch

// Each type survives a hit through the combat rules, flinches from the start
// of its hit animation at 0.15 (its attack dropped: the caster's lightning
// off, the spiker's next line put off half a second to a second) and returns
// to idle on the step its animation runs out, at either frame factor.
class StaticEnemyHit : public ::testing::TestWithParam<double> {};

// Five enemies, one per type, are hit together on frame 5. The next frame's beforeStep reports the
// flinch, and a watcher on the step event reports the return to idle. Both write into one
// transcript, so the expected text first has five "state 542" lines and then five "back" lines,
// the same for both frame factors.
TEST_P(StaticEnemyHit, EachTypeFlinchesAndReturnsToIdle) {
    const double dtr = GetParam();
    HitDeathRun run(dtr);
    constexpr int32_t kHitFrame = 5;
    // The closures run later, inside the run, and each copies this pointer, so what setUp stores
    // is what the later frames read. The other shared lists in these tests work the same way. The
    // index in the list equals the enemy type here.
    auto ids = std::make_shared<std::vector<double>>();
    // Enemy id to the frame on which it was first seen idle again. The entry doubles as a
    // "reported" flag, which keeps the watcher from writing a line on every idle step that
    // follows.
    auto back = std::make_shared<std::map<double, int32_t>>();
    run.setUp = [&run, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        // The enemies stand 80 px apart, at x = 60, 140, 220, 300 and 380, and the push order
        // fixes the order of the transcript lines.
        for (int type = 0; type < 5; ++type) {
            const double id = staticenemytest::Make(c, type, 60 + 80 * type, 200);
            ids->push_back(id);
            // The burster has a single life: give it some to survive on.
            if (CInstance* e = Find(id); e && type == 0) Set(e, var::enemy_lives, 5);
        }
    };
    // Right after the animation end, before the state runs again.
    run.harness.WatchEvent(game::event::o_EnemyStatic_Step_0, [&run, back, dtr](CInstance* e, CInstance*) {
        // Turns the count of started frames into the number of the current one, on the same scale
        // as the frame that beforeStep receives, so it can be compared with kHitFrame.
        const int32_t frame = run.harness.FramesStarted() - 1;
        // An enemy is idle before the hit as well, so frames up to the hit are skipped; after that
        // the first idle step counts and later ones are dropped through the map.
        if (frame <= kHitFrame || back->count(e->id) || !script::Eq(Get(e, var::state), kIdle)) return;
        (*back)[e->id] = frame;
        const double type = Get(e, var::enemy_type);
        // The expected duration comes from the enemy's own hit sprite, not from a constant, so
        // types with flinches of different lengths share one check.
        const double frames = script::BuiltinReal(e, e, builtin::sprite_get_number, Get(e, var::hit));
        // The hit comes before the step of frame 5 and this watcher runs ahead of the state's
        // step, so the difference is the number of steps the flinch had. A 4-frame sprite at
        // factor 1 needs ceil(4 / 0.15) = 27 steps and is seen idle on frame 32; at factor 2 it
        // needs 14 and is seen on frame 19.
        const int32_t steps = frame - kHitFrame;
        std::string line =
            "type " + Num(type) + " back " +
            (steps == AnimationSteps(frames, dtr) ? std::string("on time") : "after " + std::to_string(steps)) +
            " first " + Num(Get(e, var::hit_frame_first));
        // The worm does not come back in its idle pose. It returns to the idle state with
        // make_disappear set, so that flag is reported in place of sprite and speed.
        if (script::Eq(type, 1)) {
            line += " sink " + Num(Get(e, var::make_disappear));
        } else {
            line += std::string(" sprite ") +
                    (script::Eq(Get(e, var::sprite_index), Get(e, var::idle)) ? "idle" : "?") + " speed " +
                    Num(Get(e, var::delta_image_speed));
        }
        // The caster restarts its whole idle cycle: a rolled start frame, a fresh alarm 0 of 48 to
        // 84, alarm 1 off at -1 and its lightning off. attack_end is back at 0 here although the
        // flinch had set it to 1, so the two transcript lines of type 2 differ on purpose.
        if (script::Eq(type, 2)) {
            line += " frame " + In(Get(e, var::image_index), 0, 3) + " alarm0 " +
                    In(Get(e, var::delta_alarm, 0), 48, 84) + " alarm1 " + Num(Get(e, var::delta_alarm, 1)) + " on " +
                    Num(GetOf(int32_t(Get(e, var::lightning)), var::on)) + " can " + Num(Get(e, var::can_attack)) +
                    " now " + Num(Get(e, var::attack_now)) + " end " + Num(Get(e, var::attack_end));
        }
        run.Say(line);
    });
    run.beforeStep = [&run, ids](int32_t frame, CInstance* c) {
        if (frame == kHitFrame) {
            for (double id : *ids) {
                if (CInstance* e = Find(id)) {
                    // Puts the enemy in the middle of an attack just before the hit. Without this,
                    // "now 0 end 1" on the next frame could be the values it already had, and the
                    // test would not show that the hit dropped the attack.
                    Set(e, var::attack_now, 1);
                    Set(e, var::attack_end, 0);
                    // The lightning is a separate instance whose id the caster holds, hence SetOf
                    // on the id. The type check comes first because the other types are not asked
                    // for one anywhere in this test.
                    if (script::Eq(Get(e, var::enemy_type), 2)) SetOf(int32_t(Get(e, var::lightning)), var::on, 1);
                }
                Hit(c, id, 1, 90, -1);
            }
        }
        // The state is read one frame after the hit, when the enemy has run one step in its hit
        // state; by then the first-frame flag reads 0, and the sprite and its 0.15 speed are set.
        if (frame != kHitFrame + 1) return;
        for (double id : *ids) {
            CInstance* e = Find(id);
            if (!e) return run.Say("no enemy");
            const double type = Get(e, var::enemy_type);
            // Lives are part of the line to show that the hit took exactly its damage: the burster
            // was given 5 and shows 4. The other numbers are what one point of damage leaves of
            // each type's own lives.
            std::string line = "type " + Num(type) + " state " + Num(Get(e, var::state)) + " sprite " +
                               (script::Eq(Get(e, var::sprite_index), Get(e, var::hit)) ? "hit" : "?") + " speed " +
                               Num(Get(e, var::delta_image_speed)) + " now " + Num(Get(e, var::attack_now)) + " end " +
                               Num(Get(e, var::attack_end)) + " first " + Num(Get(e, var::hit_frame_first)) +
                               " lives " + Num(Get(e, var::enemy_lives));
            if (script::Eq(type, 2)) line += " on " + Num(GetOf(int32_t(Get(e, var::lightning)), var::on));
            if (script::Eq(type, 3)) line += " wait " + In(Get(e, var::attack_wait), 30, 60);
            run.Say(line);
        }
    };
    // The run must outlast the longest flinch it expects, taken as 4 frames: 5 + 27 + 4 = 36
    // frames at factor 1 and 5 + 14 + 4 = 23 at factor 2. A hit sprite with more frames would need
    // a longer run, or its "back" line would be missing from the transcript.
    EXPECT_EQ(run.Run(kHitFrame + AnimationSteps(4, dtr) + 4),
              "type 0 state 542 sprite hit speed 0.15 now 0 end 1 first 0 lives 4\n"
              "type 1 state 542 sprite hit speed 0.15 now 0 end 1 first 0 lives 2\n"
              "type 2 state 542 sprite hit speed 0.15 now 0 end 1 first 0 lives 5 on 0\n"
              "type 3 state 542 sprite hit speed 0.15 now 0 end 1 first 0 lives 4 wait in\n"
              "type 4 state 542 sprite hit speed 0.15 now 0 end 1 first 0 lives 12\n"
              "type 0 back on time first 1 sprite idle speed 0\n"
              "type 1 back on time first 1 sink 1\n"
              "type 2 back on time first 1 sprite idle speed 0.12 frame in alarm0 in alarm1 -1 on 0 can 0 now 0 end 0\n"
              "type 3 back on time first 1 sprite idle speed 0.1\n"
              "type 4 back on time first 1 sprite idle speed 0\n");
}

// Factor 2 halves the number of steps, which catches a duration counted in steps without the
// factor. The generator cuts the factor to an integer for the test name, giving dtr1 and dtr2;
// googletest wants unique names, so a value such as 1.5 next to 1.0 would clash.
INSTANTIATE_TEST_SUITE_P(FrameFactors, StaticEnemyHit, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "dtr" + std::to_string(int(info.param));
                         });

// A frozen enemy's hit sets one ice block in front of it, however often it is
// hit; an unseen one gets none. Its flinch holds on frame 1 for as long as
// the freeze lasts and ends in idle once the thaw has restarted it.
TEST(StaticEnemyHit, FrozenFlinchHoldsUntilTheThaw) {
    HitDeathRun run;
    // The gap between hit and thaw is what proves the hold. An unfrozen flinch of 4 frames would
    // end after 27 steps, on frame 32, so a state still at 542 on frame 40 comes from the freeze.
    constexpr int32_t kHitFrame = 5, kSecondHit = 8, kThaw = 40;
    auto ids = std::make_shared<std::vector<double>>();
    // The block each enemy held after its first hit, by enemy id, for comparison after the second
    // hit.
    auto firstIce = std::make_shared<std::map<double, double>>();
    run.setUp = [&run, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        for (int i = 0; i < 3; ++i) {
            const double id = staticenemytest::Make(c, 4, 80 + 100 * i, 200);
            ids->push_back(id);
            CInstance* e = Find(id);
            if (!e) continue;
            // Far more than the 81 frames of the run, so the freeze ends where the test clears it
            // and not by running out.
            Set(e, var::freeze_time, 1000);
            // The third enemy is the unseen one. It takes the same hits, and its missing block is
            // the difference under test.
            if (i == 2) Set(e, var::visible, 0);
        }
    };
    run.beforeStep = [&run, ids, firstIce](int32_t frame, CInstance* c) {
        for (size_t i = 0; i < ids->size(); ++i) {
            const double id = (*ids)[i];
            CInstance* e = Find(id);
            if (!e) return run.Say("no enemy");
            const std::string who = "enemy " + std::to_string(i);
            // Two hits of 1 damage leave a spawner alive, since a single one leaves it 12 lives in
            // the flinch test. The hit comes before the checks further down, which look at frames
            // after it.
            if (frame == kHitFrame || frame == kSecondHit) Hit(c, id, 1, 0, -1);
            if (frame == kHitFrame + 1) {
                const double ice = Get(e, var::ice_base);
                (*firstIce)[id] = ice;
                // This counts the blocks of all three enemies in the hit frame, not those of the
                // one being reported. That is why each line says 2: two visible enemies got one
                // each, and the unseen one, whose line ends in "none -4", added nothing.
                const std::vector<double> made = run.MadeIn(kHitFrame, kIceBlock);
                CInstance* block = Find(ice);
                std::string line = who + " blocks made " + std::to_string(made.size());
                // Position and depth are given relative to the enemy, with its own offset taken
                // away, so 0 means the block sits exactly where the enemy wants it. Depth -1 is
                // one nearer to the viewer, as lower depths are drawn in front.
                if (block)
                    line +=
                        " sprite " +
                        std::string(script::Eq(Get(block, var::sprite_index), Get(e, var::ice_sprite)) ? "ice" : "?") +
                        " speed " + Num(Get(block, var::image_speed)) + " at " +
                        Num(Get(block, var::y) - Get(e, var::y) - Get(e, var::ice_offest_y)) + " depth " +
                        Num(Get(block, var::depth) - Get(e, var::depth));
                else
                    line += " none " + Num(ice);
                run.Say(line);
            }
            // Two things have to hold: the enemy keeps the id it had, and no block was created in
            // the second hit's frame. For the unseen enemy "same block" therefore means that it
            // still holds -4.
            if (frame == kSecondHit + 1)
                run.Say(who + " second hit " +
                        (script::Eq(Get(e, var::ice_base), (*firstIce)[id]) && run.MadeIn(kSecondHit, kIceBlock).empty()
                             ? "same block"
                             : "new block"));
            // The frozen pose is reported before the freeze is cleared in the same pass. Reversing
            // the two would still show the pose, but would no longer read it while the freeze is
            // in force.
            if (frame == kThaw) {
                run.Say(who + " frozen: state " + Num(Get(e, var::state)) + " frame " + Num(Get(e, var::image_index)) +
                        " speed " + Num(Get(e, var::delta_image_speed)));
                Set(e, var::freeze_time, 0);
            }
            // Forty frames leave the restarted animation time to run out at 0.15 a step. The
            // block's id being -4 again shows that the thaw released it.
            if (frame == kThaw + 40)
                run.Say(who + " thawed: state " + Num(Get(e, var::state)) + " ice " + Num(Get(e, var::ice_base)));
        }
    };
    EXPECT_EQ(run.Run(kThaw + 41),
              "enemy 0 blocks made 2 sprite ice speed 0 at 0 depth -1\n"
              "enemy 1 blocks made 2 sprite ice speed 0 at 0 depth -1\n"
              "enemy 2 blocks made 2 none -4\n"
              "enemy 0 second hit same block\n"
              "enemy 1 second hit same block\n"
              "enemy 2 second hit same block\n"
              "enemy 0 frozen: state 542 frame 1 speed 0\n"
              "enemy 1 frozen: state 542 frame 1 speed 0\n"
              "enemy 2 frozen: state 542 frame 1 speed 0\n"
              "enemy 0 thawed: state 540 ice -4\n"
              "enemy 1 thawed: state 540 ice -4\n"
              "enemy 2 thawed: state 540 ice -4\n");
}

// ---------------------------------------------------------------------------
// The death

struct Debris {
    // An object and the inclusive range of how many of it one death may create. Equal ends mean a
    // fixed count, as with the burster's five egg parts.
    int32_t object;
    int lo, hi;
};
// What one type's death should show. One of the sounds must play, the smoke's smoke_spd must lie
// between smokeLo and smokeHi, and shake is the ss_amp expected at the moment of the sound call.
struct DeathCase {
    double type;
    std::vector<double> sounds;
    std::vector<Debris> made;  // debris and smoke
    double smokeLo, smokeHi;
    double shake;
};

// Prints the allowed range when the count is within it and the bare count when it is not, so
// random amounts give a stable transcript. Range(6, 5, 7) is "5..7", Range(5, 5, 5) is "5" and
// Range(8, 5, 7) is "8".
inline std::string Range(size_t n, int lo, int hi) {
    if (int(n) < lo || int(n) > hi) return std::to_string(n);
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + ".." + std::to_string(hi);
}
// The same idea for a value picked from a set: OneOf(694, {691, 694, 709}) prints "691|694|709",
// while a value outside the set prints as itself. The order of the set is the order in the
// expected text.
inline std::string OneOf(double v, const std::vector<double>& set) {
    std::string shown;
    bool in = false;
    for (double s : set) {
        in = in || script::Eq(v, s);
        shown += (shown.empty() ? "" : "|") + Num(s);
    }
    return in ? shown : Num(v);
}

// Each type killed through the combat rules in a frame of its own, with no
// attacker: the death sprite at 0.15, the attack dropped, its debris and
// smoke, the shake, one of its death sounds at priority 15, the death
// counted, and its own first action (the worm's emergence cancelled, the
// caster's lightning off and its blast, the burster's brood).
TEST(StaticEnemyDeath, EachTypeDiesWithItsEffects) {
    const std::vector<DeathCase> cases = {
        {0, {691, 694, 709}, {{kZitEggPart, 5, 5}, {kSmoke, 5, 7}}, 0.3, 0.6, 4},
        {1, {681, 682}, {{kWormExplosionPart, 5, 8}, {kSmoke, 5, 7}}, 0.3, 0.6, 3},
        {2, {628, 629}, {{kJutExplosionPart, 3, 5}, {kJutExplosion, 1, 1}, {kSmoke, 3, 5}}, 0.3, 0.6, 3},
        {3, {695, 879}, {{kPinPart, 5, 7}, {kSmoke, 3, 5}}, 0.45, 0.6, 3},
        {4, {880, 881}, {{kLumpLiquid, 7, 7}, {kSmoke, 3, 3}}, 0.3, 0.6, 2},
    };
    // Case i is killed on frame 5 + i and examined on frame 6 + i. One death per frame is what
    // lets the creation counts of a frame be credited to a single enemy.
    constexpr int32_t kFirst = 5;
    HitDeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    // Holds the values of the latest kill only. It is safe to overwrite because beforeStep first
    // examines the previous death and then prepares the next one; swapping the two halves would
    // compare a death with its successor's values.
    auto before = std::make_shared<std::vector<double>>();  // depth, enemies_dead, enemies_count
    run.setUp = [&run, &cases, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        for (size_t i = 0; i < cases.size(); ++i)
            ids->push_back(staticenemytest::Make(c, cases[i].type, 60 + 80 * double(i), 200));
    };
    run.beforeStep = [&run, &cases, ids, before](int32_t frame, CInstance* c) {
        // The case whose death happened in the frame before. It is negative until the first kill,
        // so the sign is tested before the cast to size_t, where a negative number would turn into
        // a huge one.
        const int32_t k = frame - kFirst - 1;
        if (k >= 0 && size_t(k) < cases.size()) {
            const DeathCase& dc = cases[size_t(k)];
            const double id = (*ids)[size_t(k)];
            CInstance* e = Find(id);
            if (!e) return run.Say("type " + Num(dc.type) + " gone");
            std::string line = "type " + Num(dc.type) + " state " + Num(Get(e, var::state)) + " sprite " +
                               (script::Eq(Get(e, var::sprite_index), Get(e, var::dead)) ? "dead" : "?") + " speed " +
                               Num(Get(e, var::delta_image_speed)) + " now " + Num(Get(e, var::attack_now)) + " end " +
                               Num(Get(e, var::attack_end)) + " made";
            // Counts come from the creation records, so debris that is already gone by this frame
            // is still counted.
            for (const Debris& d : dc.made)
                line +=
                    " " + std::to_string(d.object) + ":" + Range(run.MadeIn(frame - 1, d.object).size(), d.lo, d.hi);
            // Smoke that can no longer be found is passed over; the rest must lie within the
            // type's speed range. The spiker's range starts at 0.45 and not 0.3, so its smoke has
            // to be quicker.
            bool speeds = true;
            for (double s : run.MadeIn(frame - 1, kSmoke))
                if (CInstance* p = Find(s))
                    speeds = speeds && In(Get(p, var::smoke_spd), dc.smokeLo, dc.smokeHi) == "in";
            line += speeds ? " smoke speeds in" : " smoke speeds out";
            const auto& plays = run.Calls(game::row::PlaySound, id);
            // Exactly one sound is expected from the dying enemy. Other counts are printed as a
            // number in place of the details, which also avoids reading an entry that does not
            // exist.
            if (plays.size() != 1) {
                line += " sounds " + std::to_string(plays.size());
            } else {
                // Entries 0 to 3 are the call's arguments (the sound, priority 15, 0 and -1) and 4
                // and 5 are the shake's ss_amp and ss_f that the watcher appended, for example 4
                // and 0.2 for the burster.
                const std::vector<double>& p = plays[0];
                line += " sound " + OneOf(p[0], dc.sounds) + " " + Num(p[1]) + " " + Num(p[2]) + " " + Num(p[3]) +
                        " shake " + Num(p[4]) + " " + Num(p[5]);
            }
            // Compared with the depth taken just before the hit. The burster and the spawner end
            // at depth -1, while the other three types keep theirs.
            const double depth = (*before)[0];
            line += " depth " + (script::Eq(Get(e, var::depth), depth) ? std::string("kept") : Num(Get(e, var::depth)));
            line += " dead+" + Num(GetGlobal(var::enemies_dead) - (*before)[1]);
            // The burster's death also makes walkers. They are the enemies created in the frame of
            // the hit; since the pop-up enemies were made in setUp, nothing else of this object
            // falls into that frame's count.
            if (script::Eq(dc.type, 0)) {
                const std::vector<double> brood = run.MadeIn(frame - 1, kEnemy);
                bool kinds = true, near = true;
                for (double w : brood) {
                    CInstance* walker = Find(w);
                    if (!walker) continue;
                    const double kind = Get(walker, var::enemy_type);
                    kinds = kinds && (script::Eq(kind, 0) || script::Eq(kind, 7));
                    // Uses the creation point and not the current position, because a walker may
                    // have moved by the time it is examined. Three pixels on each axis are allowed
                    // around the burster.
                    near = near && std::fabs(Get(walker, var::xstart) - Get(e, var::x)) <= 3 &&
                           std::fabs(Get(walker, var::ystart) - Get(e, var::y)) <= 3;
                }
                // The enemy counter must rise by the number actually hatched, so a brood of 3 has
                // to add 3. This ties the counter to the roll without knowing the roll.
                line += " brood " + Range(brood.size(), 2, 4) + (kinds ? " kinds 0|7" : " other kinds") +
                        (near ? " near" : " far") + " counted " +
                        (script::Eq(GetGlobal(var::enemies_count) - (*before)[2], double(brood.size())) ? "yes" : "no");
            }
            if (script::Eq(dc.type, 1)) line += " alarm0 " + Num(Get(e, var::delta_alarm, 0));
            // The blast is looked up in the frame's records; if it cannot be found, its part of
            // the line is left out and the comparison fails. Its depth is measured against the
            // caster's depth before the hit, and "0,-10" places it 10 px above the caster's
            // origin.
            if (script::Eq(dc.type, 2)) {
                CInstance* blast = nullptr;
                for (double b : run.MadeIn(frame - 1, kJutExplosion)) blast = Find(b);
                line += " on " + Num(GetOf(int32_t(Get(e, var::lightning)), var::on));
                if (blast)
                    line += " blast " + Num(Get(blast, var::delta_image_speed)) + " at " +
                            Num(Get(blast, var::xstart) - Get(e, var::x)) + "," +
                            Num(Get(blast, var::ystart) - Get(e, var::y)) + " depth " +
                            Num(Get(blast, var::depth) - depth);
            }
            run.Say(line);
        }
        const int32_t i = frame - kFirst;
        if (i < 0 || size_t(i) >= cases.size()) return;
        CInstance* e = Find((*ids)[size_t(i)]);
        if (!e) return;
        // Fakes an attack in progress, as in the flinch test, so that "now 0 end 1" proves the
        // death dropped it.
        Set(e, var::attack_now, 1);
        Set(e, var::attack_end, 0);
        *before = {Get(e, var::depth), GetGlobal(var::enemies_dead), GetGlobal(var::enemies_count)};
        // 99 damage is more than the lives of any of the five types here, so a single hit kills.
        // With 5 cases the last kill is on frame 9 and its check on frame 10, which is the last
        // frame of an 11-frame run.
        Hit(c, (*ids)[size_t(i)], 99, 0, -1);
    };
    EXPECT_EQ(
        run.Run(kFirst + int32_t(cases.size()) + 1),
        "type 0 state 543 sprite dead speed 0.15 now 0 end 1 made 868:5 830:5..7 smoke speeds in sound 691|694|709 "
        "15 0 -1 shake 4 0.2 depth -1 dead+1 brood 2..4 kinds 0|7 near counted yes\n"
        "type 1 state 543 sprite dead speed 0.15 now 0 end 1 made 837:5..8 830:5..7 smoke speeds in sound 681|682 "
        "15 0 -1 shake 3 0.2 depth kept dead+1 alarm0 -1\n"
        "type 2 state 543 sprite dead speed 0.15 now 0 end 1 made 647:3..5 646:1 830:3..5 smoke speeds in sound "
        "628|629 15 0 -1 shake 3 0.2 depth kept dead+1 on 0 blast 0.3 at 0,-10 depth -1\n"
        "type 3 state 543 sprite dead speed 0.15 now 0 end 1 made 693:5..7 830:3..5 smoke speeds in sound 695|879 "
        "15 0 -1 shake 3 0.2 depth kept dead+1\n"
        "type 4 state 543 sprite dead speed 0.15 now 0 end 1 made 651:7 830:3 smoke speeds in sound 880|881 15 0 "
        "-1 shake 2 0.2 depth -1 dead+1\n");
}

// In the tutorial a burster hatches exactly two walkers of the first kind
// and drops nothing; a second entry into the die state repeats nothing.
TEST(StaticEnemyDeath, TutorialBroodAndNoSecondDeath) {
    HitDeathRun run;
    // One burster is enough here. The flow is kill on frame 5 with the tutorial on, look and hit
    // the corpse on frame 6, look again on frame 7.
    auto id = std::make_shared<double>(-1);
    auto dead = std::make_shared<double>(0);
    run.setUp = [&run, id](int32_t, CInstance* c) {
        run.Prepare(c);
        *id = staticenemytest::Make(c, 0, 240, 200);
    };
    run.beforeStep = [&run, id, dead](int32_t frame, CInstance* c) {
        CInstance* e = Find(*id);
        if (!e) return;
        if (frame == 5) {
            // Switched on just for the kill, after the burster has been made outside the tutorial.
            // The count of dead enemies is taken before the hit so that both deaths would show up
            // in the final difference.
            SetGlobal(var::tutorial, 1);
            *dead = GetGlobal(var::enemies_dead);
            Hit(c, *id, 1, 0, -1);
        }
        if (frame == 6) {
            std::string kinds;
            for (double w : run.MadeIn(5, kEnemy))
                if (CInstance* walker = Find(w)) kinds += " " + Num(Get(walker, var::enemy_type));
            run.Say("tutorial brood" + kinds + " loot calls " +
                    std::to_string(run.Calls(game::row::DropLoot, *id).size()));
            // The tutorial goes off before the second hit. If the start of the death ran again, it
            // would now hatch and drop as in a normal level, so the zeros on the next frame are
            // not the tutorial's doing.
            SetGlobal(var::tutorial, 0);
            // A corpse hit again goes back into the die state.
            Hit(c, *id, 1, 0, -1);
        }
        if (frame == 7)
            run.Say("again: state " + Num(Get(e, var::state)) + " walkers " +
                    std::to_string(run.MadeIn(6, kEnemy).size()) + " smoke " +
                    std::to_string(run.MadeIn(6, kSmoke).size()) + " sounds " +
                    std::to_string(run.Calls(game::row::PlaySound, *id).size()) + " dead+" +
                    Num(GetGlobal(var::enemies_dead) - *dead));
    };
    EXPECT_EQ(run.Run(8), "tutorial brood 0 0 loot calls 0\nagain: state 543 walkers 0 smoke 0 sounds 1 dead+1\n");
}

// The burster's brood and loot come from its own seeded generator: two
// bursters made under the same enemy number hatch the same walkers and drop
// the same pickups, while the broods of different numbers are not all alike.
TEST(StaticEnemyDeath, SeededBroodAndLootRepeat) {
    HitDeathRun run;
    // Numbers come in neighbouring pairs, and the later comparison relies on that: entries 0 and 1
    // must match, 2 and 3 must match, and so on. Six different numbers give the variety check
    // something to differ on.
    const std::vector<double> numbers = {11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16};
    constexpr int32_t kFirst = 5;
    auto ids = std::make_shared<std::vector<double>>();
    auto seen = std::make_shared<std::vector<std::string>>();
    run.setUp = [&run, &numbers, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        // Loot that shows: an early loop far back multiplies the chances, so
        // the seeded draws give coins, keys and hearts.
        SetGlobal(var::loop_number, -9);
        // The number is set right before each creation because the enemy's generator is seeded
        // from it when the enemy is made. Writing it later, or once for the whole loop, would not
        // give each pair its own seed.
        for (size_t i = 0; i < numbers.size(); ++i) {
            SetGlobal(var::enemy_number, numbers[i]);
            ids->push_back(staticenemytest::Make(c, 0, 40 + 35 * double(i), 200));
        }
    };
    run.beforeStep = [&run, &numbers, ids, seen](int32_t frame, CInstance* c) {
        const int32_t k = frame - kFirst - 1;
        if (k >= 0 && size_t(k) < ids->size()) {
            // Builds a fingerprint of the death: walker kinds in creation order with no spaces,
            // then the pickup counts. Kinds 0, 7, 0 with two coins and a heart would read "070
            // loot 2 0 1 0", the counts being coins, keys, hearts and items.
            std::string line;
            for (double w : run.MadeIn(frame - 1, kEnemy))
                if (CInstance* walker = Find(w)) line += Num(Get(walker, var::enemy_type));
            line += " loot";
            for (int32_t object : {kCoin, kKey, kHearth, kItem})
                line += " " + std::to_string(run.MadeIn(frame - 1, object).size());
            seen->push_back(line);
        }
        const int32_t i = frame - kFirst;
        if (i >= 0 && size_t(i) < ids->size()) Hit(c, (*ids)[size_t(i)], 1, 0, -1);
        // Goes on once, on the frame that has just examined the last burster. With 12 of them k is
        // 11 on frame 17. Before the first kill k + 1 is zero or negative, and neither equals the
        // size after the cast.
        if (size_t(k + 1) != ids->size()) return;
        std::set<std::string> broods, loots;
        for (size_t n = 0; n + 1 < seen->size(); n += 2) {
            run.Say("number " + Num(numbers[n]) +
                    ((*seen)[n] == (*seen)[n + 1] ? " repeats" : " differs: " + (*seen)[n] + " / " + (*seen)[n + 1]));
            // The first space divides the walker kinds from the pickup counts, so the two can be
            // judged separately: a seed that changed the loot but not the broods would still be
            // caught. Only the first of each pair goes into the sets, as the second has been
            // compared with it.
            const size_t split = (*seen)[n].find(' ');
            broods.insert((*seen)[n].substr(0, split));
            loots.insert((*seen)[n].substr(split));
        }
        // Asks for at least two different results among the six numbers, not for six different
        // ones, since short broods of two kinds may well coincide.
        run.Say(broods.size() > 1 ? "broods vary" : "one brood for all");
        run.Say(loots.size() > 1 ? "loots vary" : "one loot for all");
    };
    EXPECT_EQ(run.Run(kFirst + int32_t(numbers.size()) + 2),
              "number 11 repeats\nnumber 12 repeats\nnumber 13 repeats\nnumber 14 repeats\nnumber 15 repeats\n"
              "number 16 repeats\nbroods vary\nloots vary\n");
}

// A death where the level has no generator standing and the collection log
// has made no table yet hatches nothing and counts in no log, and the run
// goes on; the rest of the death is as ever.
TEST(StaticEnemyDeath, NoLevelGeneratorNoLogTable) {
    HitDeathRun run;
    auto id = std::make_shared<double>(-1);
    run.setUp = [&run, id](int32_t, CInstance* c) {
        run.Prepare(c);
        *id = staticenemytest::Make(c, 0, 240, 200);
        // The generator is removed after the burster has been made, so the creation itself has
        // what it reads and just the death finds none. Replacing the table with a plain 0 likewise
        // undoes what Prepare filled in.
        run.generator.reset();
        Set(c, var::col_enm, 0);
    };
    run.beforeStep = [&run, id](int32_t frame, CInstance* c) {
        CInstance* e = Find(*id);
        CInstance* player = run.PlayerIn(0);
        if (!e || !player) return;
        // The player is named as the killer on purpose. A kill without a killer earns no entry in
        // the collection log, so the missing table would not be reached at all.
        if (frame == 5) Hit(c, *id, 1, 0, player->id);
        if (frame != 7) return;
        // Smoke is reduced to present or absent because its amount is rolled. The log printing as
        // 0 shows that the variable is still the plain number and was not turned into a table.
        run.Say("state " + Num(Get(e, var::state)) + " walkers " + std::to_string(run.MadeIn(5, kEnemy).size()) +
                " smoke " + std::to_string(run.MadeIn(5, kSmoke).size() > 0) + " sounds " +
                std::to_string(run.Calls(game::row::PlaySound, *id).size()) + " log " + Num(Get(c, var::col_enm)));
        // The counters back as the start-up makes them, for the game end's save.
        script::Value r;
        script::Script(c, c, r, game::row::CreateCollectibles);
    };
    EXPECT_EQ(run.Run(8), "state 543 walkers 0 smoke 1 sounds 1 log 0\n");
}

// ---------------------------------------------------------------------------
// Loot

struct LootCase {
    // One kill and the globals it is made under. The defaults describe an ordinary worm kill on
    // level 1 with no artefact found, no luck and a bonus still to grant; a case spells out the
    // fields up to the ones it changes.
    std::string name;
    double type = 1;
    double found = 0;  // artefacts found by player slot 3
    bool itemLying = false;
    double adjusted = 0;  // artefact_drop_adjusted before
    double level = 1;
    double rng = 0;                 // rng_artefacts
    // Relative to a threshold that the test fixes at 50. The default -5 sets enemies_dead to 45
    // before the kill. With rng at 3, a value of 0 makes the artefact sure and -1 does not yet.
    double deadOverThreshold = -5;  // enemies_dead before this death, less rng_enm_threshold
    double sand = 0, tutorial = 0;
    std::string expected;
};

// The artefact chance: the type's base, raised by 38 for the first two kills
// past the first level while no artefact has been found or lies about, and
// 100 once the run's luck says so; worked out (and the bonus counted) even
// where sand or the tutorial let nothing drop. The other chances are the
// type's, thrown back along the last push at 3.5 from the body.
TEST(StaticEnemyLoot, ArtefactOddsAndTheDrop) {
    // The expected chances follow from the type's base. A worm has 7, so the bonus gives 7 + 38 =
    // 45; a burster has 4 and gets 42. "sure over bonus" shows 100 and yet adjusted=1: the bonus
    // is counted even when luck overrides it. The sand and tutorial cases count it too, although
    // nothing drops.
    const std::vector<LootCase> cases = {
        {"bonus", 1, 0, false, 0, 1, 0, -5, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=45 abilities=0 adjusted=1"},
        {"second bonus", 1, 0, false, 1, 1, 0, -5, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=45 abilities=0 adjusted=2"},
        {"bonuses spent", 1, 0, false, 2, 1, 0, -5, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 adjusted=2"},
        {"first level", 1, 0, false, 0, 0, 0, -5, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 adjusted=0"},
        {"artefact found", 1, 1, false, 0, 1, 0, -5, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 adjusted=0"},
        {"artefact lying", 1, 0, true, 0, 1, 0, -5, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 adjusted=0"},
        {"burster bonus", 0, 0, false, 0, 1, 0, -5, 0, 0,
         "coins=8.4 keys=0.55 hearts=3 items=0 artefacts=42 abilities=0 adjusted=1"},
        {"burster", 0, 0, false, 2, 1, 0, -5, 0, 0,
         "coins=8.4 keys=0.55 hearts=3 items=0 artefacts=4 abilities=0 adjusted=2"},
        {"spawner", 4, 0, false, 2, 1, 0, -5, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 adjusted=2"},
        {"sure", 2, 0, false, 2, 1, 3, 0, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=100 abilities=0 adjusted=2"},
        {"sure over bonus", 3, 0, false, 0, 1, 3, 0, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=100 abilities=0 adjusted=1"},
        {"luck not yet due", 2, 0, false, 2, 1, 3, -1, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 adjusted=2"},
        {"luck too low", 2, 0, false, 2, 1, 2, 10, 0, 0,
         "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 adjusted=2"},
        {"sand", 1, 0, false, 0, 1, 0, -5, 1, 0, "none adjusted=1"},
        {"tutorial", 1, 0, false, 0, 1, 0, -5, 0, 1, "none adjusted=1"},
    };
    constexpr int32_t kFirst = 5;
    HitDeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto lying = std::make_shared<double>(-1);
    run.setUp = [&run, &cases, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        for (size_t i = 0; i < cases.size(); ++i)
            ids->push_back(staticenemytest::Make(c, cases[i].type, 30 + 28 * double(i), 200));
    };
    run.beforeStep = [&run, &cases, ids, lying](int32_t frame, CInstance* c) {
        const int32_t k = frame - kFirst - 1;
        if (k >= 0 && size_t(k) < cases.size()) {
            const LootCase& lc = cases[size_t(k)];
            const double id = (*ids)[size_t(k)];
            CInstance* e = Find(id);
            // The call is examined by its arguments and not by what dropped, since the pickups
            // themselves are rolled and the chances are not.
            const auto& drops = run.Calls(game::row::DropLoot, id);
            std::string line = lc.name + ": ";
            if (drops.empty()) {
                line += "none";
            } else if (e && drops.size() == 1 && drops[0].size() >= 11) {
                const std::vector<double>& d = drops[0];
                // The push was 20 degrees, and the opposite direction is 20 + 180 = 200, so
                // subtracting 200 leaves the scatter alone. Directions from 190 to 210 are
                // accepted.
                const double back = d[6] - 200;  // back along the last push, which was 20
                // The leading arguments are the chances, named by the shared field list; after
                // them come direction, speed, position and killer at 6 to 10. The position may be
                // a pixel off the body on each axis.
                line += gametest::Fields(gametest::kLootChances, d.data(), Num) + " " +
                        gametest::Fields({{"dir", In(back, -10, 10)},
                                          {"speed", Num(d[7])},
                                          {"at", In(d[8] - Get(e, var::x), -1, 1) + "," + In(d[9] - Get(e, var::y), -1, 1)},
                                          {"killer", Num(d[10])}});
            } else {
                line += "calls " + std::to_string(drops.size());
            }
            // Printed for cases without a drop as well, which is how the sand and tutorial cases
            // show that the bonus was still counted.
            run.Say(line + " adjusted=" + Num(GetGlobal(var::artefact_drop_adjusted)));
            // What lay about or dropped goes before the next case counts it.
            script::BuiltinReal(c, c, builtin::instance_destroy, kItem);
            *lying = -1;
            // Part of the cleanup between cases. It must run before the next case is set up
            // further down in the same pass, or that case's own count would be wiped.
            SetGlobal(var::artefacts_found, 0, 3);
        }
        const int32_t i = frame - kFirst;
        if (i < 0 || size_t(i) >= cases.size()) return;
        const LootCase& lc = cases[size_t(i)];
        // The globals that a case varies are written again before its kill, because the earlier
        // kill has changed some of them, such as the number of dead and the bonuses granted.
        SetGlobal(var::artefacts_found, lc.found, 3);
        // Placed far up and to the side, at (400, 40), while the enemies stand at y = 200. An item
        // lying about anywhere in the room is enough to withhold the bonus.
        if (lc.itemLying) *lying = Make(c, kItem, 400, 40);
        SetGlobal(var::artefact_drop_adjusted, lc.adjusted);
        SetGlobal(var::level_number, lc.level);
        SetGlobal(var::rng_artefacts, lc.rng);
        SetGlobal(var::rng_enm_threshold, 50);
        SetGlobal(var::enemies_dead, 50 + lc.deadOverThreshold);
        SetGlobal(var::artefact_sand, lc.sand);
        SetGlobal(var::tutorial, lc.tutorial);
        Hit(c, (*ids)[size_t(i)], 99, 20, -1);
    };
    // Splits each case's text at "adjusted=" and puts the fields that are the same for every drop
    // in between, so the table need not repeat them. A case whose first part is "none " gets no
    // drop fields: "sand: none adjusted=1".
    std::string expected;
    for (const LootCase& lc : cases) {
        const size_t adjusted = lc.expected.find("adjusted=");
        const std::string chances = lc.expected.substr(0, adjusted);
        expected += lc.name + ": " + chances + (chances == "none " ? "" : "dir=in speed=3.5 at=in,in killer=-1 ") +
                    lc.expected.substr(adjusted) + "\n";
    }
    EXPECT_EQ(run.Run(kFirst + int32_t(cases.size()) + 1), expected);
}

// ---------------------------------------------------------------------------
// The killer's credit

struct CreditCase {
    // One kill of a spiker: who gets the credit, whether the run is a daily one (run 2) or a
    // normal one (run 0), how many surprise artefacts the first player holds, and the direction of
    // the push.
    std::string name;
    std::string killer;  // "player", "none", "gone", "enemy"
    double run = 2, surprise = 0, push = 30;
    std::string expected;
};

// A player's kill earns the daily score, one surprise bullet per surprise
// artefact thrown along the push (the push taken mod 360, keeping its sign)
// with one items-effect entry, and the type's kill in the collection log; a
// kill without a killer, by one gone meanwhile or by a non-player earns none.
TEST(StaticEnemyCredit, KillerGetsScoreBulletsAndLog) {
    // The pushes of 390 and -30 pin down how the angle is wrapped. 390 becomes 30, but -30 stays
    // -30 and does not become 330. The last three cases carry the daily run and two artefacts, so
    // their zeros come from the killer and not from a lack of anything to earn.
    const std::vector<CreditCase> cases = {
        {"daily kill", "player", 2, 0, 30, "score +points x2 bullets 0 effects 0 log +1"},
        {"normal run", "player", 0, 0, 30, "score +0 bullets 0 effects 0 log +1"},
        {"surprise", "player", 0, 2, 30,
         "score +0 bullets 2 (d 30 damage 3 knock 3 0.1 owner player at ok) effects 1 (2998 0 240 0) log +1"},
        {"surprise, push beyond a turn", "player", 0, 1, 390,
         "score +0 bullets 1 (d 30 damage 3 knock 3 0.1 owner player at ok) effects 1 (2998 0 240 0) log +1"},
        {"surprise, push backwards", "player", 0, 1, -30,
         "score +0 bullets 1 (d -30 damage 3 knock 3 0.1 owner player at ok) effects 1 (2998 0 240 0) log +1"},
        {"no killer", "none", 2, 2, 30, "score +0 bullets 0 effects 0 log +0"},
        {"killer gone", "gone", 2, 2, 30, "score +0 bullets 0 effects 0 log +0"},
        {"killer no player", "enemy", 2, 2, 30, "score +0 bullets 0 effects 0 log +0"},
    };
    constexpr int32_t kFirst = 5;
    HitDeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto before = std::make_shared<std::vector<double>>();  // score, log
    run.setUp = [&run, &cases, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        SetGlobal(var::mp_enemies_damage, 1.3);
        // The daily run doubles the first player's points.
        Set(c, var::daily_mp, 2, 0);
        for (size_t i = 0; i < cases.size(); ++i) ids->push_back(staticenemytest::Make(c, 3, 40 + 50 * double(i), 200));
    };
    run.beforeStep = [&run, &cases, ids, before](int32_t frame, CInstance* c) {
        CInstance* player = run.PlayerIn(0);
        if (!player) return run.Say("no player");
        const double pid = player->id;
        const int32_t k = frame - kFirst - 1;
        if (k >= 0 && size_t(k) < cases.size()) {
            const CreditCase& cc = cases[size_t(k)];
            const double id = (*ids)[size_t(k)];
            CInstance* e = Find(id);
            if (!e) return run.Say(cc.name + ": gone");
            const double score = Get(c, var::daily_score) - (*before)[0];
            // The player's points are doubled by the daily multiplier set in setUp, hence the
            // factor 2. The test for a score other than 0 keeps an enemy worth no points from
            // passing as a credited kill.
            std::string line =
                cc.name + ": score " +
                (score != 0 && script::Eq(score, 2 * Get(e, var::enemy_points)) ? "+points x2" : "+" + Num(score));
            const std::vector<double> bullets = run.MadeIn(frame - 1, kPinkyBullet);
            line += " bullets " + std::to_string(bullets.size());
            if (!bullets.empty()) {
                // One line for all of them: each must say the same.
                std::set<std::string> looks;
                // A set folds identical descriptions into one. Two bullets that agree leave a
                // single bracket in the line; if they differ, two appear and the comparison fails.
                for (double b : bullets) {
                    CInstance* bi = Find(b);
                    if (!bi) continue;
                    const double d = Get(bi, var::dir);
                    // The bullets scatter around the push. Within 20 degrees the wrapped push is
                    // printed, outside it the bullet's own direction: with a push of 390, a bullet
                    // at 41 prints 30, one at 55 prints 55, and one left at 390 prints 390 because
                    // it was not wrapped.
                    const double base = std::fabs(d - std::fmod(cc.push, 360.0)) <= 20 ? std::fmod(cc.push, 360.0) : d;
                    // The start point lies 3 px from the enemy along the wrapped push, not along
                    // the scattered direction, so bullets of one kill share it. The creation point
                    // is compared because the bullets have been flying for a step.
                    const double ax = Get(e, var::x) + script::BuiltinReal(c, c, builtin::lengthdir_x, 3, base);
                    const double ay = Get(e, var::y) + script::BuiltinReal(c, c, builtin::lengthdir_y, 3, base);
                    const bool at =
                        std::fabs(Get(bi, var::xstart) - ax) < 1e-3 && std::fabs(Get(bi, var::ystart) - ay) < 1e-3;
                    looks.insert("d " + Num(base) + " damage " + Num(Get(bi, var::bullet_damage)) + " knock " +
                                 Num(Get(bi, var::bullet_hit_knockoff)) + " " +
                                 Num(Get(bi, var::bullet_hit_knockoff_fade)) + " owner " +
                                 (script::Eq(Get(bi, var::owner), pid) ? "player" : Num(Get(bi, var::owner))) +
                                 (at ? " at ok" : " at off"));
                }
                for (const std::string& l : looks) line += " (" + l + ")";
            }
            const auto& effects = run.Calls(game::row::SendToItemsEffect, id);
            line += " effects " + std::to_string(effects.size());
            // The first argument has to be the story id of the player who made the kill; otherwise
            // "side? " appears in the line. The other four are printed as they are.
            for (const std::vector<double>& f : effects)
                line += std::string(" (") + (script::Eq(f[0], Get(player, var::story_id)) ? "" : "side? ") + Num(f[1]) +
                        " " + Num(f[2]) + " " + Num(f[3]) + " " + Num(f[4]) + ")";
            // The log is read as a difference from the value before the kill, because the spikers
            // killed in earlier cases have already raised the same entry.
            line += " log +" + Num(Get(c, var::col_enm, script::Element(1, 19)) - (*before)[1]);
            run.Say(line);
        }
        const int32_t i = frame - kFirst;
        if (i < 0 || size_t(i) >= cases.size()) return;
        const CreditCase& cc = cases[size_t(i)];
        SetGlobal(var::run, cc.run);
        SetGlobal(var::artefact_surprise, cc.surprise, 0);
        *before = {Get(c, var::daily_score), Get(c, var::col_enm, script::Element(1, 19))};
        const double id = (*ids)[size_t(i)];
        // A player's kill passes the id through the hit itself. The other killers are written onto
        // the enemy afterwards, still ahead of its step in this frame, so the hit runs as one
        // without an attacker.
        if (cc.killer == "player") {
            Hit(c, id, 99, cc.push, pid);
        } else {
            Hit(c, id, 99, cc.push, -1);
            if (CInstance* e = Find(id)) {
                if (cc.killer == "gone") {
                    // Made and destroyed at once, which leaves an id that was valid and now names
                    // nothing.
                    const double gone = Make(c, kInert, 0, 0);
                    script::BuiltinReal(c, c, builtin::instance_destroy, gone);
                    Set(e, var::killed_by, gone);
                } else if (cc.killer == "enemy") {
                    // Borrows the next case's enemy as a killer that is no player, wrapping at the
                    // end. This case is the last of eight, so (7 + 1) % 8 picks the first enemy,
                    // whose remains still lie in the level.
                    Set(e, var::killed_by, (*ids)[size_t(i + 1) % ids->size()]);
                }
            }
        }
    };
    std::string expected;
    for (const CreditCase& cc : cases) expected += cc.name + ": " + cc.expected + "\n";
    EXPECT_EQ(run.Run(kFirst + int32_t(cases.size()) + 1), expected);
}

// ---------------------------------------------------------------------------
// What goes with the body, and the remains

// A frozen enemy's death ends its freeze and breaks its block, and the
// critical mark goes (one already gone only clears the holder); the
// caster's lightning is switched off but stays, and so do the shadow and the
// worm's ground piece. The death animation ends on the step it runs out,
// at either frame factor, on frame 1 at speed 0, and the remains stay in the
// die state.
class StaticEnemyDeathAt : public ::testing::TestWithParam<double> {};

// The enemies are frozen and hit on frame 5, killed on frame 6, checked for their companions on
// frame 7 and for their remains on frame 46. A watcher on the step event notes in between when
// each death animation stopped.
TEST_P(StaticEnemyDeathAt, CompanionsAndRemains) {
    const double dtr = GetParam();
    HitDeathRun run(dtr);
    auto ids = std::make_shared<std::vector<double>>();
    // Two entries per enemy: at 2 * i the ice block, at 2 * i + 1 the critical mark. Both ids are
    // taken just before the kill, since the death resets the enemy's own variables to -4 and -1.
    auto held = std::make_shared<std::vector<double>>();  // ice, mark per enemy
    auto stopped = std::make_shared<std::map<double, std::string>>();
    constexpr int32_t kKill = 6;
    // Right after the animation end, before the state runs again.
    run.harness.WatchEvent(game::event::o_EnemyStatic_Step_0, [&run, stopped, dtr](CInstance* e, CInstance*) {
        const int32_t frame = run.harness.FramesStarted() - 1;
        // Stopped remains are recognised by the die state together with speed 0. Speed alone would
        // not do, because a frozen flinch stands still too.
        if (frame <= kKill || stopped->count(e->id) || !script::Eq(Get(e, var::state), kDie) ||
            !script::Eq(Get(e, var::delta_image_speed), 0))
            return;
        const double frames = script::BuiltinReal(e, e, builtin::sprite_get_number, Get(e, var::dead));
        // Counted as for the flinch, from the kill to the first step event that finds the
        // animation stopped. The freeze must not delay it: "on time" allows no extra steps,
        // although the enemy was frozen when it died.
        const int32_t steps = frame - kKill;
        (*stopped)[e->id] = steps == AnimationSteps(frames, dtr) ? "on time" : "after " + std::to_string(steps);
    });
    run.setUp = [&run, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        for (int type = 0; type < 5; ++type) {
            const double id = staticenemytest::Make(c, type, 60 + 80 * type, 200);
            ids->push_back(id);
            // Fifty lives let each type survive the 1 damage that makes the ice block, the burster
            // included, and still die of the 99 that follows.
            if (CInstance* e = Find(id)) Set(e, var::enemy_lives, 50);
        }
    };
    run.beforeStep = [&run, ids, held, stopped](int32_t frame, CInstance* c) {
        for (size_t i = 0; i < ids->size(); ++i) {
            const double id = (*ids)[i];
            CInstance* e = Find(id);
            if (!e) return run.Say("gone");
            if (frame == 5) {
                // A frozen hit makes the block; the mark as its roll makes one.
                Set(e, var::freeze_time, 500);
                Hit(c, id, 1, 0, -1);
                const double mark = Make(c, kCritical, Get(e, var::x), Get(e, var::y) - 20);
                // The mark and the enemy point at each other, the mark through owner and the enemy
                // through pl_ability_item. Both links are set here by hand so that the death finds
                // a complete pair without waiting for a roll.
                SetOf(int32_t(mark), var::owner, id);
                Set(e, var::pl_ability_item, mark);
                // For the last type the mark is destroyed while the enemy still holds its id. The
                // death then has to cope with an id that names nothing and just clear it to -1.
                if (i == 4) script::BuiltinReal(c, c, builtin::instance_destroy, mark);
            }
            if (frame == kKill) {
                held->push_back(Get(e, var::ice_base));
                held->push_back(Get(e, var::pl_ability_item));
                Hit(c, id, 99, 0, -1);
            }
            if (frame == kKill + 1) {
                const double ice = (*held)[2 * i], mark = (*held)[2 * i + 1];
                // "broken" asks for a real id, a destruction on record and an instance that no
                // longer exists. The test on the sign keeps an enemy that never had a block from
                // being reported as having lost one.
                std::string line = "type " + Num(Get(e, var::enemy_type)) + " freeze " + Num(Get(e, var::freeze_time)) +
                                   " ice " + (ice >= 0 && run.DestroyedIn(ice) && !Exists(ice) ? "broken " : "kept ") +
                                   Num(Get(e, var::ice_base)) + " mark " +
                                   (i == 4                                   ? std::string("was gone ")
                                    : run.DestroyedIn(mark) && !Exists(mark) ? "gone "
                                                                             : "kept ") +
                                   Num(Get(e, var::pl_ability_item)) + " shadow " +
                                   (Exists(Get(e, var::enemy_shadow)) ? "stays" : "gone");
                if (i == 1) line += std::string(" ground ") + (Exists(Get(e, var::addition_ground)) ? "stays" : "gone");
                if (i == 2)
                    line += std::string(" lightning ") + (Exists(Get(e, var::lightning)) ? "stays" : "gone") + " on " +
                            Num(GetOf(int32_t(Get(e, var::lightning)), var::on));
                run.Say(line);
            }
            // Long after the animation has ended, so this shows that the remains keep their state,
            // sprite and frame and are not moved on by later steps. An enemy the watcher never
            // caught prints "never stopped".
            if (frame == kKill + 40)
                run.Say("type " + Num(Get(e, var::enemy_type)) + " remains " +
                        (stopped->count(e->id) ? (*stopped)[e->id] : std::string("never stopped")) + ": state " +
                        Num(Get(e, var::state)) + " sprite " +
                        (script::Eq(Get(e, var::sprite_index), Get(e, var::dead)) ? "dead" : "?") + " frame " +
                        Num(Get(e, var::image_index)) + " speed " + Num(Get(e, var::delta_image_speed)));
        }
    };
    EXPECT_EQ(run.Run(kKill + 41),
              "type 0 freeze 0 ice broken -4 mark gone -1 shadow stays\n"
              "type 1 freeze 0 ice broken -4 mark gone -1 shadow stays ground stays\n"
              "type 2 freeze 0 ice broken -4 mark gone -1 shadow stays lightning stays on 0\n"
              "type 3 freeze 0 ice broken -4 mark gone -1 shadow stays\n"
              "type 4 freeze 0 ice broken -4 mark was gone -1 shadow stays\n"
              "type 0 remains on time: state 543 sprite dead frame 1 speed 0\n"
              "type 1 remains on time: state 543 sprite dead frame 1 speed 0\n"
              "type 2 remains on time: state 543 sprite dead frame 1 speed 0\n"
              "type 3 remains on time: state 543 sprite dead frame 1 speed 0\n"
              "type 4 remains on time: state 543 sprite dead frame 1 speed 0\n");
}

// Runs the same check at both factors, since the stop of the death animation is measured in steps
// and has to scale with the frame time.
INSTANTIATE_TEST_SUITE_P(FrameFactors, StaticEnemyDeathAt, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "dtr" + std::to_string(int(info.param));
                         });

// The engine keeps alpha in single precision.
inline std::string Alpha(double a) { return Num(std::round(a * 1000) / 1000); }

// A death with one object placed beside the test point of the remains, which is the enemy's x and
// its y plus alpha_y. The expected text gives the alpha during the animation and after it.
struct LookCase {
    std::string name;
    double type;
    int32_t object;   // what lies under the remains (-1: nothing)
    double distance;  // from the test point, straight to the right
    std::string expected;
};

// Stopped remains go see-through (0.4) over valuables or acid closer than
// 15 px to their test point; a burster's only over acid; while the death
// animation still runs they keep their look.
TEST(StaticEnemyDeath, RemainsShowWhatLiesUnder) {
    // 14 px is close enough and 15 is not, so the limit is exclusive. The burster with a valuable
    // at 5 px stays opaque while acid at 10 px makes it see-through, which separates the rule
    // about kind from the rule about distance.
    const std::vector<LookCase> cases = {
        {"valuable near", 1, kValuableItems, 14, "running 0.7 stopped 0.4"},
        {"valuable at 15", 1, kValuableItems, 15, "running 0.7 stopped 1"},
        {"valuable under a burster", 0, kValuableItems, 5, "running 0.7 stopped 1"},
        {"acid under a burster", 0, kAcidPuddle, 10, "running 0.7 stopped 0.4"},
        {"acid under the caster's point", 2, kAcidPuddle, 14.5, "running 0.7 stopped 0.4"},
        {"acid far", 4, kAcidPuddle, 20, "running 0.7 stopped 1"},
        {"nothing", 3, -1, 0, "running 0.7 stopped 1"},
    };
    HitDeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto under = std::make_shared<std::vector<double>>();
    auto running = std::make_shared<std::vector<double>>();
    run.setUp = [&run, &cases, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        // Sixty pixels between the enemies keep an object placed up to 20 px to the right out of
        // reach of the neighbour's test point.
        for (size_t i = 0; i < cases.size(); ++i)
            ids->push_back(staticenemytest::Make(c, cases[i].type, 40 + 60 * double(i), 220));
    };
    run.beforeStep = [&run, &cases, ids, under, running](int32_t frame, CInstance* c) {
        for (size_t i = 0; i < cases.size(); ++i) {
            CInstance* e = Find((*ids)[i]);
            if (!e) return run.Say("gone");
            if (frame == 5) {
                Hit(c, (*ids)[i], 99, 0, -1);
                // 0.7 is neither of the two values that stopped remains take, so finding it on
                // frame 8 shows that the running animation left the alpha alone, and finding 1 or
                // 0.4 later shows that it was written.
                Set(e, var::image_alpha, 0.7);
                const LookCase& lc = cases[i];
                // A case with nothing under it still pushes -1, which keeps the list in step with
                // the case index and tells the final check that there is no object to look for.
                under->push_back(lc.object < 0 ? -1
                                               : Make(c, lc.object, Get(e, var::x) + lc.distance,
                                                      Get(e, var::y) + Get(e, var::alpha_y), 0));
            }
            if (frame == 8) running->push_back(Get(e, var::image_alpha));
            // By frame 50 the death animation has ended. The line also says if the object
            // underneath has disappeared, because an alpha of 1 would then have a different cause.
            if (frame == 50)
                run.Say(cases[i].name + ": running " + Alpha((*running)[i]) + " stopped " +
                        Alpha(Get(e, var::image_alpha)) +
                        ((*under)[i] < 0 || Exists((*under)[i]) ? "" : " (what lay under went)"));
        }
    };
    std::string expected;
    for (const LookCase& lc : cases) expected += lc.name + ": " + lc.expected + "\n";
    EXPECT_EQ(run.Run(51), expected);
}

// ---------------------------------------------------------------------------
// The animation end

// One pop-up enemy set up in a state and pose, then its animation end run
// once as its Other 7 event runs it.
struct EndCase {
    // The pose is applied after a common reset, so it sets just what differs from frame 0, speed 0
    // and cleared alarms; it may be null. The seen function runs straight after the animation end
    // and may also put back a global that the pose changed.
    std::string name;
    double type;
    double state;
    std::function<void(CInstance* e, CInstance* c)> pose;
    std::function<std::string(CInstance* e, HitDeathRun& run)> seen;
    std::string expected;
};

// Names the current sprite by which of the enemy's own variables holds it, so expected lines do
// not depend on the type's sprite numbers. The first match in the list wins. A sprite held by none
// of them prints as a number, as the caster's strike does with 1766.
inline std::string Sprite(CInstance* e) {
    const double s = Get(e, var::sprite_index);
    for (const auto& [name, v] : {std::pair<const char*, const VariableRefEntry*>{"idle", &var::idle},
                                  {"attack", &var::attack},
                                  {"hit", &var::hit},
                                  {"dead", &var::dead},
                                  {"appear", &var::appear},
                                  {"disappear", &var::disappear}})
        if (script::Eq(s, Get(e, *v))) return name;
    return Num(s);
}
inline std::string Look(CInstance* e) {
    return "state " + Num(Get(e, var::state)) + " " + Sprite(e) + " frame " + Num(Get(e, var::image_index)) +
           " speed " + Num(Get(e, var::delta_image_speed));
}

// What the test has seen, it takes out of play: the enemy lies as stopped
// remains, so that no state of its own acts on the pose it was given.
inline void Park(CInstance* e) {
    // With the first-frame flag at 0 the die state is taken as already begun, so no debris, sound
    // or loot follows; speed 0 marks the animation as finished. Setting the state alone would
    // start a real death on the next step.
    Set(e, var::state, kDie);
    Set(e, var::die_frame_first, 0);
    Set(e, var::delta_image_speed, 0);
}

TEST(StaticEnemyEnd, EachStateAndTypeMovesOn) {
    // A player in the open for the caster to strike at, and a wall to hide behind.
    constexpr double kPx = 300, kPy = 60;
    // Brings a caster to the point where its wind-up ends: attack sprite, no strike yet, a target
    // and a strike point. The point is 20 px above the caster, inside the 40 px within which it is
    // not moved back, so these cases are free of that effect.
    const auto strikeReady = [](CInstance* e, CInstance*, double dest) {
        Set(e, var::sprite_index, Get(e, var::attack));
        Set(e, var::attack_now, 0);
        Set(e, var::enemy_dest, dest);
        Set(e, var::attack_x, Get(e, var::x));
        Set(e, var::attack_y, Get(e, var::y) - 20);
    };
    // Reports the opening of a strike together with its sound permit: can_play_sound on the
    // caster's lightning, and the global count of permits held. The three strike cases differ just
    // in how those two start.
    const auto strikeSeen = [](CInstance* e, HitDeathRun& run) {
        const auto& sounds = run.Calls(game::row::PlayNewSound, e->id);
        std::string s = Look(e) + " now " + Num(Get(e, var::attack_now)) + " alarm1 " +
                        Num(Get(e, var::delta_alarm, 1)) + " can " + Num(Get(e, var::can_attack)) + " sounds";
        for (const std::vector<double>& p : sounds)
            s += " " + OneOf(p[0], {630, 882}) + " " + Num(p[1]) + " " + Num(p[2]);
        return s + " permit " + Num(GetOf(int32_t(Get(e, var::lightning)), var::can_play_sound)) + " held " +
               Num(GetGlobal(var::jut_lightning_limit));
    };
    // The cases run one after another within a single frame and share the globals. A case that
    // depends on one, such as the permits held, sets it in its own pose, and the one that raises
    // the difficulty lowers it again.
    const std::vector<EndCase> cases = {
        {"hit, frozen", 4, kHit,
         [](CInstance* e, CInstance*) {
             // While the freeze lasts, the end of the flinch does not lead to idle. It holds frame
             // 1 at speed 0 and leaves hit_frame_first at 0, unlike a finished flinch, which sets
             // that flag to 1.
             Set(e, var::sprite_index, Get(e, var::hit));
             Set(e, var::freeze_time, 100);
             Set(e, var::hit_frame_first, 0);
         },
         [](CInstance* e, HitDeathRun&) { return Look(e) + " first " + Num(Get(e, var::hit_frame_first)); },
         "state 542 hit frame 1 speed 0 first 0"},
        {"death ends", 2, kDie, [](CInstance* e, CInstance*) { Set(e, var::sprite_index, Get(e, var::dead)); },
         [](CInstance* e, HitDeathRun&) { return Look(e); }, "state 543 dead frame 1 speed 0"},
        {"worm up", 1, kIdle,
         [](CInstance* e, CInstance*) {
             Set(e, var::sprite_index, Get(e, var::appear));
             // A fractional frame shows that the change from emerging to attacking carries the
             // frame over: the expected line still has 3.5. The ground piece changes its sprite
             // along with the worm.
             Set(e, var::image_index, 3.5);
         },
         [](CInstance* e, HitDeathRun&) {
             return Look(e) + " ground " + Num(GetOf(int32_t(Get(e, var::addition_ground)), var::sprite_index));
         },
         "state 541 attack frame 3.5 speed 0.1 ground 1767"},
        {"worm down", 1, kIdle, [](CInstance* e, CInstance*) { Set(e, var::sprite_index, Get(e, var::disappear)); },
         [](CInstance* e, HitDeathRun&) {
             return Look(e) + " ground " + Num(GetOf(int32_t(Get(e, var::addition_ground)), var::sprite_index)) +
                    " next " + In(Get(e, var::delta_alarm, 0), 90, 240);
         },
         "state 540 idle frame 0 speed 0 ground 1744 next in"},
        {"worm down, hard", 1, kIdle,
         [](CInstance* e, CInstance*) {
             Set(e, var::sprite_index, Get(e, var::disappear));
             SetGlobal(var::difficulty, 2);
         },
         [](CInstance* e, HitDeathRun&) {
             // Puts the global back at once, because the cases after this one run in the same
             // frame. On difficulty 2 the wait is 60 to 150 steps where it is otherwise 90 to 240.
             SetGlobal(var::difficulty, 0);
             return "next " + In(Get(e, var::delta_alarm, 0), 60, 150);
         },
         "next in"},
        {"worm struck", 1, kAttack,
         [](CInstance* e, CInstance*) {
             // A finished attack sends the worm to the idle state with the attack sprite still on
             // and make_disappear at 1, so the sinking is left to the idle state and is not
             // started here.
             Set(e, var::sprite_index, Get(e, var::attack));
             Set(e, var::delta_image_speed, Get(e, var::enemy_img_attack_spd));
         },
         [](CInstance* e, HitDeathRun&) { return Look(e) + " sink " + Num(Get(e, var::make_disappear)); },
         "state 540 attack frame 0 speed 0.1 sink 1"},
        {"spiker up", 3, kIdle,
         [](CInstance* e, CInstance*) {
             Set(e, var::sprite_index, Get(e, var::appear));
             Set(e, var::image_index, 3);
         },
         [](CInstance* e, HitDeathRun&) { return Look(e) + " invincible " + Num(Get(e, var::invincible)); },
         "state 540 idle frame 0 speed 0.1 invincible 0"},
        {"spiker down", 3, kIdle,
         [](CInstance* e, CInstance*) {
             // Once it has sunk, the spiker is already given its emerging sprite, stopped on frame
             // 0, and depth -2, so the next emergence has just to set it moving.
             Set(e, var::sprite_index, Get(e, var::disappear));
             Set(e, var::image_index, 3);
         },
         [](CInstance* e, HitDeathRun&) { return Look(e) + " depth " + Num(Get(e, var::depth)); },
         "state 540 appear frame 0 speed 0 depth -2"},
        {"spiker rests", 3, kAttack, [](CInstance* e, CInstance*) { Set(e, var::make_disappear, 0); },
         [](CInstance* e, HitDeathRun& run) {
             return "state " + Num(Get(e, var::state)) + " " + Sprite(e) + " frame " +
                    In(Get(e, var::image_index), 0, 3) + " wait " + In(Get(e, var::attack_wait), 30, 120) + " sounds " +
                    std::to_string(run.Calls(game::row::PlayNewSound, e->id).size());
         },
         "state 540 idle frame in wait in sounds 0"},
        {"spiker sinks", 3, kAttack, [](CInstance* e, CInstance*) { Set(e, var::make_disappear, 1); },
         [](CInstance* e, HitDeathRun& run) {
             // The flag that asked for the sinking is used up here (1 becomes 0), the spiker turns
             // invincible and one sound plays. With the flag at 0, as in the case before, it goes
             // back to idle with a new wait and no sound.
             std::string s = Look(e) + " sink " + Num(Get(e, var::make_disappear)) + " invincible " +
                             Num(Get(e, var::invincible)) + " sounds";
             for (const std::vector<double>& p : run.Calls(game::row::PlayNewSound, e->id))
                 s += " " + Num(p[0]) + " " + Num(p[1]) + " " + Num(p[2]);
             return s;
         },
         "state 540 disappear frame 0 speed 0.15 sink 0 invincible 1 sounds 702 14 -1"},
        {"spawner released", 4, kIdle,
         [](CInstance* e, CInstance*) {
             Set(e, var::sprite_index, Get(e, var::attack));
             Set(e, var::image_index, 2);
         },
         [](CInstance* e, HitDeathRun&) { return Look(e); }, "state 540 idle frame 0 speed 0"},
        {"spawner idle", 4, kIdle,
         [](CInstance* e, CInstance*) {
             // Frame 2 and speed 0.5 are values that the other endings do not produce, so finding
             // them unchanged shows that the end of an idle loop does nothing to a spawner.
             Set(e, var::image_index, 2);
             Set(e, var::delta_image_speed, 0.5);
         },
         [](CInstance* e, HitDeathRun&) { return Look(e); }, "state 540 idle frame 2 speed 0.5"},
        {"spawner attacking", 4, kAttack,
         [](CInstance* e, CInstance*) { Set(e, var::sprite_index, Get(e, var::attack)); },
         [](CInstance* e, HitDeathRun&) { return Look(e); }, "state 541 attack frame 0 speed 0"},
        {"burster", 0, kIdle, nullptr, [](CInstance* e, HitDeathRun&) { return Look(e); },
         "state 540 idle frame 0 speed 0"},
        {"burster attacking", 0, kAttack, nullptr, [](CInstance* e, HitDeathRun&) { return Look(e); },
         "state 541 idle frame 0 speed 0"},
        {"caster strikes", 2, kAttack,
         [strikeReady](CInstance* e, CInstance* c) {
             SetGlobal(var::jut_lightning_limit, 0);
             strikeReady(e, c, Get(c, var::player0_id));
         },
         strikeSeen, "state 541 1766 frame 0 speed 0.15 now 1 alarm1 180 can 1 sounds 630|882 14 -1 permit 1 held 1"},
        {"caster strikes, its fading lightning still holding a permit", 2, kAttack,
         [strikeReady](CInstance* e, CInstance* c) {
             // The caster's lightning already has a permit and the count stands at 1. The new
             // strike reuses it: the count stays 1 and does not go to 2, so one caster cannot use
             // up permits by striking repeatedly.
             SetGlobal(var::jut_lightning_limit, 1);
             SetOf(int32_t(Get(e, var::lightning)), var::can_play_sound, 1);
             strikeReady(e, c, Get(c, var::player0_id));
         },
         strikeSeen, "state 541 1766 frame 0 speed 0.15 now 1 alarm1 180 can 1 sounds 630|882 14 -1 permit 1 held 1"},
        {"caster strikes, permits out", 2, kAttack,
         [strikeReady](CInstance* e, CInstance* c) {
             // With three permits out the lightning gets none and the count stays at 3. The strike
             // itself and the caster's own sound go ahead as usual; just the permit is refused.
             SetGlobal(var::jut_lightning_limit, 3);
             SetOf(int32_t(Get(e, var::lightning)), var::can_play_sound, 0);
             strikeReady(e, c, Get(c, var::player0_id));
         },
         strikeSeen, "state 541 1766 frame 0 speed 0.15 now 1 alarm1 180 can 1 sounds 630|882 14 -1 permit 0 held 3"},
        {"caster behind a wall", 2, kAttack,
         [strikeReady](CInstance* e, CInstance* c) {
             strikeReady(e, c, Get(c, var::player0_id));
             // Starts at 0 because the expected value is 1: giving up the strike must write the
             // flag so that the caster can try again.
             Set(e, var::can_attack, 0);
             // A wall across the middle of the line of sight.
             CInstance* wall = Find(Make(c, kWall, 0, 0));
             if (!wall) return;
             Set(wall, var::image_xscale, 3);
             Set(wall, var::image_yscale, 3);
             // Puts the wall's box, not its origin, on the middle of the line from caster to
             // player. The wall was made at (0, 0), so the centre of its box there is the offset
             // to subtract. The scale has to be set first, since it changes the box.
             const double mx = (Get(e, var::x) + kPx) / 2, my = (Get(e, var::y) + kPy) / 2;
             Set(wall, var::x, mx - (Get(wall, var::bbox_left) + Get(wall, var::bbox_right)) / 2);
             Set(wall, var::y, my - (Get(wall, var::bbox_top) + Get(wall, var::bbox_bottom)) / 2);
         },
         [](CInstance* e, HitDeathRun& run) {
             return "state " + Num(Get(e, var::state)) + " " + Sprite(e) + " frame " +
                    In(Get(e, var::image_index), 0, 3) + " now " + Num(Get(e, var::attack_now)) + " can " +
                    Num(Get(e, var::can_attack)) + " sounds " +
                    std::to_string(run.Calls(game::row::PlayNewSound, e->id).size());
         },
         "state 540 idle frame in now 0 can 1 sounds 0"},
        {"caster without a target", 2, kAttack,
         [strikeReady](CInstance* e, CInstance* c) {
             strikeReady(e, c, -1);
             Set(e, var::can_attack, 0);
         },
         [](CInstance* e, HitDeathRun& run) {
             return "state " + Num(Get(e, var::state)) + " can " + Num(Get(e, var::can_attack)) + " sounds " +
                    std::to_string(run.Calls(game::row::PlayNewSound, e->id).size());
         },
         "state 540 can 1 sounds 0"},
        {"caster's target gone", 2, kAttack,
         [strikeReady](CInstance* e, CInstance* c) {
             // An id that named an instance and no longer does, in contrast to the -1 of the case
             // before. Both must end the attack in the same way.
             const double gone = Make(c, kInert, 0, 0);
             script::BuiltinReal(c, c, builtin::instance_destroy, gone);
             strikeReady(e, c, gone);
             Set(e, var::can_attack, 0);
         },
         [](CInstance* e, HitDeathRun& run) {
             return "state " + Num(Get(e, var::state)) + " can " + Num(Get(e, var::can_attack)) + " sounds " +
                    std::to_string(run.Calls(game::row::PlayNewSound, e->id).size());
         },
         "state 540 can 1 sounds 0"},
        {"caster's strike loops", 2, kAttack,
         [](CInstance* e, CInstance*) {
             // The strike sprite plays in a loop while the strike lasts. With attack_now already
             // 1, reaching its end keeps frame and speed and plays no second sound.
             Set(e, var::attack_now, 1);
             Set(e, var::sprite_index, game::sprite::s_static_enemy_end_caster_strike);
             Set(e, var::delta_image_speed, 0.15);
             Set(e, var::image_index, 2);
         },
         [](CInstance* e, HitDeathRun& run) {
             return Look(e) + " sounds " + std::to_string(run.Calls(game::row::PlayNewSound, e->id).size());
         },
         "state 541 1766 frame 2 speed 0.15 sounds 0"},
        {"caster hit mid-strike", 2, kHit,
         [](CInstance* e, CInstance*) {
             // Sets up a strike in full swing, alarm 1 included, so that the reset can be seen:
             // lightning off, alarm 1 at -1, can_attack and attack_now at 0, and alarm 0 newly
             // rolled. The same values appear in the flinch test, there reached through a real
             // hit.
             Set(e, var::attack_now, 1);
             Set(e, var::can_attack, 1);
             Set(e, var::delta_alarm, 100, 1);
             SetOf(int32_t(Get(e, var::lightning)), var::on, 1);
         },
         [](CInstance* e, HitDeathRun&) {
             return "state " + Num(Get(e, var::state)) + " " + Sprite(e) + " speed " +
                    Num(Get(e, var::delta_image_speed)) + " frame " + In(Get(e, var::image_index), 0, 3) + " alarm0 " +
                    In(Get(e, var::delta_alarm, 0), 48, 84) + " alarm1 " + Num(Get(e, var::delta_alarm, 1)) + " on " +
                    Num(GetOf(int32_t(Get(e, var::lightning)), var::on)) + " can " + Num(Get(e, var::can_attack)) +
                    " now " + Num(Get(e, var::attack_now)) + " first " + Num(Get(e, var::hit_frame_first));
         },
         "state 540 idle speed 0.12 frame in alarm0 in alarm1 -1 on 0 can 0 now 0 first 1"},
    };
    HitDeathRun run;
    constexpr int32_t kEnd = 6;
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [&run, &cases, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        // The first player stands where the casters can see it.
        if (CInstance* p = Find(Get(c, var::player0_id))) {
            // The player goes to the point that the wall case uses for its middle, so both have to
            // use the same constants. From there the casters have an open line, except in the case
            // that blocks it.
            Set(p, var::x, kPx);
            Set(p, var::y, kPy);
        }
        for (size_t i = 0; i < cases.size(); ++i)
            ids->push_back(staticenemytest::Make(c, cases[i].type, 20 + 20 * double(i), 220));
    };
    run.beforeStep = [&run, &cases, ids](int32_t frame, CInstance* c) {
        for (size_t i = 0; i < cases.size(); ++i) {
            CInstance* e = Find((*ids)[i]);
            if (!e) return run.Say("gone");
            const EndCase& ec = cases[i];
            if (frame == kEnd) {
                // Hold the enemy still so that only the end moves it on.
                Set(e, var::state, ec.state);
                // Clears what the enemy's own first steps have left, so an expected value of 0 or
                // of a new roll can be told from an old one. It comes before the pose, which may
                // set these again.
                Set(e, var::image_index, 0);
                Set(e, var::delta_image_speed, 0);
                for (int n = 0; n < 3; ++n) Set(e, var::delta_alarm, 0, n);
                if (ec.pose) ec.pose(e, c);
                script::Value r;
                // The end script is called directly with the enemy as self and other, with no step
                // in between. What is reported is therefore the work of this one call.
                script::Script(e, e, r, game::row::EnemyStaticEnd);
                run.Say(ec.name + ": " + ec.seen(e, run));
                // Must follow the report, because it overwrites the state and the speed. It also
                // keeps the posed enemy from acting in the step that follows in this frame.
                Park(e);
            }
        }
    };
    std::string expected;
    for (const EndCase& ec : cases) expected += ec.name + ": " + ec.expected + "\n";
    EXPECT_EQ(run.Run(kEnd + 1), expected);
}

// The caster's lightning point moves back toward it when the strike opens:
// not at all when within 40 px, one 15-px step when that clears the nearest
// player by more than 20 px, at most three steps when the player stays close.
TEST(StaticEnemyEnd, LightningPointCreepsOffThePlayer) {
    // Point and player are given as offsets from the caster, with negative y upward, so the cases
    // do not depend on where each caster stands.
    struct PointCase {
        std::string name;
        double ax, ay;  // the point, from the caster
        double px, py;  // the nearest player, from the caster
        std::string expected;
    };
    // With the player at -110, the point goes from -100 to -85, now 25 px off: one step. At -95 it
    // needs -85 (10 px) and -70 (25 px): two steps. At -75 it passes -85, -70 and -55, which is
    // just 20 px off and so not clear, and stops at the limit of three. That last case starts 25
    // px off and still takes the first step.
    const std::vector<PointCase> cases = {
        {"near the caster", 0, -40, 0, -40, "moved 0 steps"},
        {"clear after one", 0, -100, 0, -110, "moved 1 steps"},
        {"close for two", 0, -100, 0, -95, "moved 2 steps"},
        {"never clear", 0, -100, 0, -75, "moved 3 steps"},
    };
    HitDeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [&run, &cases, ids](int32_t, CInstance* c) {
        run.Prepare(c);
        for (size_t i = 0; i < cases.size(); ++i)
            ids->push_back(staticenemytest::Make(c, 2, 60 + 100 * double(i), 250));
    };
    run.beforeStep = [&run, &cases, ids](int32_t frame, CInstance* c) {
        if (frame < 6 || size_t(frame - 6) >= cases.size()) return;
        const PointCase& pc = cases[size_t(frame - 6)];
        CInstance* e = Find((*ids)[size_t(frame - 6)]);
        CInstance* p = Find(Get(c, var::player0_id));
        if (!e || !p) return run.Say("gone");
        const double x = Get(e, var::x), y = Get(e, var::y);
        // There is a single player, moved beside a different caster each time. That is why this
        // test handles one case per frame, from frame 6 to frame 9.
        Set(p, var::x, x + pc.px);
        Set(p, var::y, y + pc.py);
        Set(e, var::state, kAttack);
        Set(e, var::attack_now, 0);
        Set(e, var::enemy_dest, p->id);
        Set(e, var::attack_x, x + pc.ax);
        Set(e, var::attack_y, y + pc.ay);
        script::Value r;
        script::Script(e, e, r, game::row::EnemyStaticEnd);
        // The point moves straight toward the caster, in whole steps.
        const double moved = std::hypot(Get(e, var::attack_x) - x - pc.ax, Get(e, var::attack_y) - y - pc.ay) / 15;
        // The points lie straight above their casters, so a move toward the caster must leave x
        // equal to the caster's. A sideways shift is reported as "off line" even when its length
        // fits.
        const bool straight = std::fabs(Get(e, var::attack_x) - x) < 1e-3;
        run.Say(pc.name + ": moved " + Num(std::round(moved * 1000) / 1000) + " steps" + (straight ? "" : " off line"));
        Park(e);
    };
    std::string expected;
    for (const PointCase& pc : cases) expected += pc.name + ": " + pc.expected + "\n";
    EXPECT_EQ(run.Run(6 + int32_t(cases.size())), expected);
}

// At each end of an idle loop the caster picks its next pose: mostly the
// plain idle, sometimes one of its two other poses; only the sprite changes.
TEST(StaticEnemyEnd, CasterIdleVariants) {
    HitDeathRun run;
    auto id = std::make_shared<double>(-1);
    run.setUp = [&run, id](int32_t, CInstance* c) {
        run.Prepare(c);
        *id = staticenemytest::Make(c, 2, 240, 220);
    };
    run.beforeStep = [&run, id](int32_t frame, CInstance*) {
        CInstance* e = Find(*id);
        if (frame != 6 || !e) return;
        std::map<std::string, int> seen;
        bool onlySprite = true;
        // Four hundred ends in one frame give a sample of the choice. State, frame and speed are
        // written again before each, so a change made by one call cannot hide in the next.
        for (int n = 0; n < 400; ++n) {
            Set(e, var::state, kIdle);
            Set(e, var::image_index, 2);
            Set(e, var::delta_image_speed, 0.12);
            script::Value r;
            script::Script(e, e, r, game::row::EnemyStaticEnd);
            ++seen[Sprite(e)];
            onlySprite = onlySprite && script::Eq(Get(e, var::image_index), 2) &&
                         script::Eq(Get(e, var::delta_image_speed), 0.12) && script::Eq(Get(e, var::state), kIdle);
        }
        std::string line = "poses";
        // A pose counts as regular from 40 of 400, a tenth; below that its count is printed and
        // the line no longer matches. The map sorts by name, so the two numbered sprites come
        // before "idle" whatever the counts are.
        for (const auto& [name, n] : seen) line += " " + name + (n >= 40 ? "" : " (rare: " + std::to_string(n) + ")");
        run.Say(line + (onlySprite ? ", only the sprite changes" : ", more changes"));
    };
    EXPECT_EQ(run.Run(7), "poses 1764 1765 idle, only the sprite changes\n");
}

}  // namespace static_enemies_hit_death
