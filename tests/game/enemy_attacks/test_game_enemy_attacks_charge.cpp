// Enemy attacks: the attack state, the armoured charge and the bullet fan.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace enemy_attacks_charge {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kLevelObject = game::object::o_LevelObject;  // every wall and block
// The wall is placed by its top-left corner, so a lane that runs along y makes its wall at y - 8.
// The block then spans y - 8 to y + 8 and stands squarely across the charger's path.
constexpr int32_t kWall = game::object::o_dungeon_wall_00;         // 16 x 16 from its top-left corner
constexpr int32_t kWood = game::object::o_dungeon_wood;         // a breakable
constexpr int32_t kHitSplat = game::object::o_enemies_hit_splat;
// Kind 4 fires this bullet and kind 6 the next one. The tests find bullets by searching the
// harness's record of created instances for these two indices.
constexpr int32_t kSnailBullet = game::object::o_crystal_snail_bullet;
constexpr int32_t kScarletBullet = game::object::o_scarlet_bullet;

using gametest::Make;
using gametest::Destroy;
// An empty floor: the level's walls and enemies out of the way.
inline void ClearLevel(CInstance* c) {
    // Each setUp calls this before it makes anything of its own. Called later, it would also take
    // away the walls and enemies the test has just placed.
    for (int32_t o : {kLevelObject, enemytest::kEnemy, game::object::o_EnemyStatic}) Destroy(c, o);
}
// An enemy of `kind` sent into its attack as a movement state sends it.
inline CInstance* Attacker(CInstance* c, double kind, double x, double y, double target) {
    // Make's result goes through Find to get the instance itself. A null result is passed on, and
    // the callers skip that case.
    CInstance* e = enemytest::Find(enemytest::Make(c, kind, x, y));
    enemytest::HoldStill(e);
    if (!e) return nullptr;
    // The state is written directly instead of waiting for the enemy to choose to attack, so the
    // attack's first step falls in a known frame and the tests can read results at fixed frame
    // numbers.
    Set(e, var::state, game::row::EnemyAttackState);
    Set(e, var::enemy_dest, target);
    // 1 stands for an attack still to be started. The reports show it drop to 0 once a fan has
    // fired or a dash is under way, and return to 1 after a hit has broken the attack off.
    Set(e, var::attack_wait, 1);
    // Its walk starts from the first frame, so no animation end comes before
    // the attack's first step.
    Set(e, var::image_index, 0);
    return e;
}
// The previous position is set along with the current one, so the jump does not look like movement
// made during a step. A null player is passed through, which lets callers wrap PlayerIn directly.
inline CInstance* PutPlayer(CInstance* p, double x, double y) {
    if (!p) return nullptr;
    Set(p, var::x, x);
    Set(p, var::y, y);
    Set(p, var::xprevious, x);
    Set(p, var::yprevious, y);
    return p;
}
// Rounds to the nearest multiple of `step` before printing, so float noise stays out of the
// expected strings. With the default 0.01, -6.6667 becomes -667 steps and prints as -6.67. A step
// of 1 gives whole pixels.
inline std::string Round(double v, double step = 0.01) { return Num(std::round(v / step) * step); }
// Instances of `object` made since `from` in the harness's record.
inline int32_t MadeSince(const gameharness::GameHarness& h, size_t from, int32_t object) {
    int32_t n = 0;
    for (size_t k = from; k < h.created.size(); ++k) n += h.created[k].object == object;
    return n;
}
using enemytest::StateName;

// ---------------------------------------------------------------------------
// The attack state

// The type is picked by number equality: a value within 1e-05 of a type runs
// it, one farther off and -1 run nothing; kind 0 put into the attack stays
// there idle. Paused, the state does not run at all.
TEST(EnemyAttackState, PicksTheTypeByNumberAndRestsWhilePaused) {
    // `kind` decides which enemy is made, and `type` then overwrites the attack number it came
    // with, so the choice of attack depends on `type` alone.
    struct Case {
        const char* name;
        double kind, type;
    };
    // The near misses lie on both sides of the tolerance: 2.000004 is 0.000004 from 2 and still
    // counts as 2, while 2.0001 and 1.9999 are 0.0001 away and do not.
    const Case cases[] = {
        {"no attack", 0, -1},        {"fan", 6, 2},         {"fan within 1e-05", 6, 2.000004},
        {"fan off by 1e-04", 6, 2.0001}, {"fan below by 1e-04", 6, 1.9999}, {"nineteen", 6, 19},
    };
    enemytest::EnemyRun run;
    // ids, startX and cases are matched by index, so the reports name the right case as long as
    // every attacker is made.
    std::vector<double> ids;
    std::vector<double> startX;
    run.setUp = [&](int32_t, CInstance* c) {
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        for (size_t k = 0; k < std::size(cases); ++k) {
            // The attackers stand 30 px apart, at x 40, 70, 100 and so on, all aimed at player 0.
            CInstance* e = Attacker(c, cases[k].kind, 40 + 30 * double(k), 60, p ? p->id : -1);
            if (!e) continue;
            // This has to come after Attacker, because making the enemy gives it its kind's own
            // attack type.
            Set(e, var::attack_type, cases[k].type);
            ids.push_back(e->id);
            startX.push_back(Get(e, var::x));
        }
    };
    // The level's first frame is paused: no attack runs in it.
    run.beforeStep = [&](int32_t frame, CInstance*) { SetGlobal(var::paused, frame == 3 ? 1 : 0); };
    run.afterStep = [&](int32_t frame, CInstance*) {
        // Frame 3 is the paused one and shows the attack untouched. By frame 5 the state has had
        // unpaused steps to run in, so a matching type has fired.
        if (frame != 3 && frame != 5) return;
        for (size_t k = 0; k < ids.size(); ++k) {
            CInstance* e = enemytest::Find(ids[k]);
            int32_t bullets = 0;
            // A bullet counts for this enemy if it is still alive and names the enemy as its
            // owner. Without the owner test, the two firing cases would each be credited with the
            // other's three bullets.
            for (const auto& r : run.harness.created)
                if (r.object == kScarletBullet && enemytest::Find(r.id) &&
                    script::Eq(script::GetOf(r.id, var::owner), ids[k]))
                    ++bullets;
            // The x offset is reported too, to show that an enemy whose type matches nothing stays
            // where it was placed and does not drift off in some other behaviour.
            run.harness.Report(std::string(cases[k].name) + " frame " + std::to_string(frame) + ": " +
                               (e ? StateName(Get(e, var::state)) + ", attack_wait " + Num(Get(e, var::attack_wait)) +
                                        ", bullets " + std::to_string(bullets) + ", x moved " +
                                        Num(Get(e, var::x) - startX[k])
                                  : "gone"));
        }
    };
    // The expected text is built from the same table in the order the reports arrive, frames
    // outside and cases inside. A new row needs no new string unless its type runs something other
    // than the fan.
    std::string expected;
    for (int32_t frame : {3, 5})
        for (const Case& k : cases) {
            // Repeats the rule under test: 2 and 2.000004 give true in frame 5, the other four
            // types give false, and in paused frame 3 nothing fires.
            const bool fires = frame == 5 && std::fabs(k.type - 2) < 1e-5;
            expected += std::string(k.name) + " frame " + std::to_string(frame) + ": attack, attack_wait " +
                        (fires ? "0, bullets 3" : "1, bullets 0") + ", x moved 0\n";
        }
    // Frames count from 0, so a run of 6 ends with frame 5, the last one sampled.
    EXPECT_EQ(run.Run(6), expected);
}

// ---------------------------------------------------------------------------
// The bullet fan

// Angle from `dir` to `a`, in -180 to 180.
inline double Off(double a, double dir) {
    // fmod keeps the sign of its first argument, so d lies strictly between -360 and 360 and one
    // correction is enough. Exactly -180 turns into 180: for the ring at 123, a bullet at -57 or
    // at 303 gives 180 either way, which is why the ring's list starts with 180 and goes on with
    // -135.
    double d = std::fmod(a - dir, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// All of the fan leaves in the first step: kind 4 a ring of eight 45 degrees
// apart from dir - 180, kind 6 three at -20, -6.67 and +6.67 from dir (the
// spread is the angle over the count), each 3 px out along its own heading
// with the kind's damage and the enemy as owner; a shake and one of the four
// shot sounds. Staying in the state fires nothing more; the animation end
// sends the enemy running for half a second in a random direction.
TEST(BulletFan, FiresTheWholeFanOnceThenRunsAway) {
    // `dir` is the heading the enemy is given before it fires, and the reported angles are
    // relative to it. A ring at 123 must therefore read the same as a ring at 0.
    struct Case {
        const char* name;
        double kind, dir;
        int32_t bullet;
    };
    const Case cases[] = {
        {"ring at 0", 4, 0, kSnailBullet},
        {"ring at 123", 4, 123, kSnailBullet},
        {"fan at 0", 6, 0, kScarletBullet},
        {"fan at 200", 6, 200, kScarletBullet},
    };
    enemytest::EnemyRun run;
    std::vector<double> ids;
    // Both maps are keyed by instance id. `sounds` is filled by the script watcher during the
    // step, `ended` by afterStep in the first frame an enemy is seen running away.
    std::map<double, std::string> sounds;
    std::map<double, std::string> ended;
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        // Other instances play sounds through the same script, so calls that do not come from an
        // enemy are ignored.
        if (!self || argc != 3 || self->objectIndex != enemytest::kEnemy) return;
        const double s = ScriptValue_ToReal(*args[0]);
        // Which of the four sounds is played varies, so a match with any of the enemy's own four
        // is reduced to one phrase. Any other sound prints its number and fails the comparison.
        bool variant = false;
        for (const VariableRefEntry* v : {&var::sound_fire, &var::sound_fire2, &var::sound_fire3, &var::sound_fire4})
            variant = variant || script::Eq(Get(self, *v), s);
        // Text is appended, not assigned, so a second sound before the report would show up in the
        // line. The shake is read at the moment of the sound, which shows that it was set
        // beforehand.
        sounds[self->id] += std::string(variant ? " a shot sound" : " sound " + Num(s)) + " " +
                            Num(ScriptValue_ToReal(*args[1])) + " " + Num(ScriptValue_ToReal(*args[2])) + " after shake " +
                            Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
        // All four enemies fire in the same frame and share this global. Clearing it after each
        // sound means the next enemy has to set its own shake to report 2; otherwise it would show
        // the one left by its neighbour.
        SetGlobal(var::ss_amp, 0);
    });
    run.setUp = [&](int32_t, CInstance* c) {
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        for (size_t k = 0; k < std::size(cases); ++k) {
            CInstance* e = Attacker(c, cases[k].kind, 60 + 60 * double(k), 80, p ? p->id : -1);
            if (!e) continue;
            // Set after Attacker, so the fan is centred on the case's heading and not on the
            // direction to the player.
            Set(e, var::dir, cases[k].dir);
            ids.push_back(e->id);
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        for (size_t k = 0; k < ids.size(); ++k) {
            CInstance* e = enemytest::Find(ids[k]);
            // The count test keeps the first frame of the run-away state. The alarm has been
            // counted down once at that point, and later frames would read lower values.
            if (!e || ended.count(ids[k]) || !script::Eq(Get(e, var::state), game::row::EnemyRunawayState)) continue;
            // The alarm is compared with half of qf_speed, not with a fixed number of frames. At a
            // qf_speed of 60 it would be set to 30 and read here as 29, and 29 + 1 matches.
            ended[ids[k]] = "runaway " + Num(Get(e, var::runaway)) + ", alarm 5 " +
                            // The end step of the frame counted it once already.
                            (script::Eq(Get(e, var::delta_alarm, 5) + 1, std::round(GetGlobal(var::qf_speed) * 0.5))
                                 ? std::string("half a second")
                                 : Num(Get(e, var::delta_alarm, 5))) +
                            ", dir_set " + Num(Get(e, var::dir_set)) +
                            (script::Eq(Get(e, var::sprite_index), Get(e, var::walk)) ? ", walking" : ", other sprite");
        }
        // By frame 3 the attack has had its first step and the bullets are still at the spot where
        // they were made, which the 3 px check below depends on.
        if (frame == 3) {
            for (size_t k = 0; k < ids.size(); ++k) {
                CInstance* e = enemytest::Find(ids[k]);
                if (!e) continue;
                std::string line = std::string(cases[k].name) + ":";
                std::vector<double> offs;
                std::string rest;
                // The record is in order of creation, so the angles are listed in firing order and
                // the expected strings fix that order as well.
                for (const auto& r : run.harness.created) {
                    if (r.object != kSnailBullet && r.object != kScarletBullet) continue;
                    if (!enemytest::Find(r.id) || !script::Eq(script::GetOf(r.id, var::owner), ids[k])) continue;
                    // Deviations are collected in `rest`, which stays empty when all is well, so
                    // the expected lines hold no trace of these checks.
                    if (r.object != cases[k].bullet) rest += " other object";
                    const double a = script::GetOf(r.id, var::dir);
                    offs.push_back(Off(a, cases[k].dir));
                    // The offset from the enemy is measured against the bullet's own heading.
                    // Screen y grows downwards, so the expected dy is minus 3 times the sine: a
                    // bullet heading 90 sits at dx 0, dy -3.
                    const double dx = script::GetOf(r.id, var::x) - Get(e, var::x);
                    const double dy = script::GetOf(r.id, var::y) - Get(e, var::y);
                    const double rad = a * M_PI / 180;
                    if (std::fabs(dx - 3 * std::cos(rad)) > 1e-4 || std::fabs(dy + 3 * std::sin(rad)) > 1e-4)
                        rest += " off its heading by " + Num(dx - 3 * std::cos(rad)) + "," + Num(dy + 3 * std::sin(rad));
                    // The three values are compared with the enemy's own fields, so the check
                    // holds for both kinds although their damage differs, 3 for the ring and 2 for
                    // the fan.
                    if (!script::Eq(script::GetOf(r.id, var::bullet_damage), Get(e, var::enemy_damage)) ||
                        !script::Eq(script::GetOf(r.id, var::bullet_hit_knockoff), Get(e, var::enemy_knockoff)) ||
                        !script::Eq(script::GetOf(r.id, var::bullet_hit_knockoff_fade), Get(e, var::enemy_knockoff_fade)))
                        rest += " other damage";
                }
                for (double o : offs) line += " " + Round(o);
                // The enemy's own damage figures are printed as well. The comparison above would
                // also pass if bullet and enemy shared the same wrong number.
                line += rest + " | damage " + Num(Get(e, var::enemy_damage)) + " " + Num(Get(e, var::enemy_knockoff)) +
                        " " + Num(Get(e, var::enemy_knockoff_fade)) +
                        (script::Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) ? ", attack sprite" : ", other sprite") +
                        " at " + Num(Get(e, var::delta_image_speed)) + "," + sounds[ids[k]];
                run.harness.Report(line);
            }
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        // Reports in the last frame of the run, when every enemy has had time to finish its
        // animation and leave the attack.
        if (frame != 79) return;
        int32_t total = 0;
        // Counts every bullet ever made, whether or not it is still alive. Two rings of 8 and two
        // fans of 3 make 22, so one extra shot by any enemy at any time would change the sum.
        for (const auto& r : run.harness.created) total += r.object == kSnailBullet || r.object == kScarletBullet;
        run.harness.Report("bullets in all " + std::to_string(total));
        // An enemy that has not been seen running away has no entry, and the lookup gives an empty
        // text that fails the comparison.
        for (size_t k = 0; k < ids.size(); ++k) run.harness.Report(std::string(cases[k].name) + " ends: " + ended[ids[k]]);
    };
    // The three fan bullets are 13.33 degrees apart starting from -20, so the last one stops at
    // 6.67 and the fan is not symmetrical about the heading.
    EXPECT_EQ(run.Run(80),
              "ring at 0: 180 -135 -90 -45 0 45 90 135 | damage 3 2.5 0.15, attack sprite at 0.25, a shot sound 12 -1 after shake 2 0.2\n"
              "ring at 123: 180 -135 -90 -45 0 45 90 135 | damage 3 2.5 0.15, attack sprite at 0.25, a shot sound 12 -1 after shake 2 0.2\n"
              "fan at 0: -20 -6.67 6.67 | damage 2 2.5 0.15, attack sprite at 0.25, a shot sound 12 -1 after shake 2 0.2\n"
              "fan at 200: -20 -6.67 6.67 | damage 2 2.5 0.15, attack sprite at 0.25, a shot sound 12 -1 after shake 2 0.2\n"
              "bullets in all 22\n"
              "ring at 0 ends: runaway 1, alarm 5 half a second, dir_set 1, walking\n"
              "ring at 123 ends: runaway 1, alarm 5 half a second, dir_set 1, walking\n"
              "fan at 0 ends: runaway 1, alarm 5 half a second, dir_set 1, walking\n"
              "fan at 200 ends: runaway 1, alarm 5 half a second, dir_set 1, walking\n");
}

// A hit while the fan's animation plays sends the enemy to the hit state,
// which readies the next attack: back in the attack, it fires a whole new
// fan, and only that one.
TEST(BulletFan, AHitInTheAnimationReadiesTheNextFan) {
    enemytest::EnemyRun run;
    run.EnemiesAtRunDtr();
    double id = -1;
    // Latches the first frame outside the hit state, so that moment is reported once.
    bool again = false;
    // Counts living bullets of this one enemy. The expected 6 after the second fan therefore also
    // needs the first three to be still in flight.
    const auto bullets = [&run, &id] {
        int32_t n = 0;
        for (const auto& r : run.harness.created) {
            CInstance* b = r.object == kScarletBullet ? enemytest::Find(r.id) : nullptr;
            n += b && script::Eq(Get(b, var::owner), id);
        }
        return n;
    };
    run.setUp = [&](int32_t, CInstance* c) {
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        CInstance* e = Attacker(c, 6, 100, 100, p ? p->id : -1);
        if (!e) return;
        // Enough lives to survive the hit, since a dead enemy could not fire the second fan.
        Set(e, var::enemy_lives, 20);
        id = e->id;
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        CInstance* e = enemytest::Find(id);
        // The hit comes before the step of frame 5. The fan went off earlier, as frame 4's report
        // shows, and the enemy is still in the attack state with its animation playing.
        if (!e || frame != 5) return;
        script::Value r;
        script::Script(c, c, r, game::row::HitEnemy, id, 1, 2, 0.1, 90, 0, -1);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* e = enemytest::Find(id);
        if (!e) return;
        // The pair of reports brackets the hit. attack_wait goes from 0 to 1 while the bullet
        // count stays at 3, so the hit readies an attack without firing one.
        if (frame == 4 || frame == 5)
            run.harness.Report("frame " + std::to_string(frame) + ": " + StateName(Get(e, var::state)) +
                               " attack_wait " + Num(Get(e, var::attack_wait)) + ", bullets " +
                               std::to_string(bullets()));
        // Waits for the state to change and does not assume a length for the hit state. The enemy
        // is back in the attack when first seen, and its second fan has already left in that same
        // step, hence 6 bullets.
        if (!again && frame > 5 && !script::Eq(Get(e, var::state), game::row::EnemyHitState)) {
            again = true;
            run.harness.Report("out of the hit state to " + StateName(Get(e, var::state)) + ", bullets " +
                               std::to_string(bullets()));
        } else if (again && frame == 100) {
            // A late second count shows that the renewed attack fired once and did not go on
            // firing.
            run.harness.Report("after the next attack: bullets " + std::to_string(bullets()));
        }
    };
    EXPECT_EQ(run.Run(101),
              "frame 4: attack attack_wait 0, bullets 3\n"
              "frame 5: hit attack_wait 1, bullets 3\n"
              "out of the hit state to attack, bullets 6\n"
              "after the next attack: bullets 6\n");
}

// ---------------------------------------------------------------------------
// The armoured charge

// One lane of a charge: a charger of kind 1 at its west end, a wall at its
// east end, and what the lane puts in the way.
struct Lane {
    const char* name;
    // The line the lane runs along. Lanes need enough distance between them that one charger does
    // not meet another lane's wall, player or victim.
    double y;
    // In force just while the lane's charger is being made, see setUp.
    double difficulty = 0;
    // Multiplies the dash speed: 0.5 turns a step of 2 into a step of 1.
    double slow = 1;
    int32_t player = -1;  // the slot of a player standing in the lane
    double invincible = 0;
    bool enemy = false;   // a walking enemy stands in the lane
    bool wood = false;    // a breakable stands in the lane
};

// What a run of the lanes at `dtr` reports: the set-up, the wind-up's length,
// the dash's step, the hits on the way and the crash into the wall.
inline std::string ChargeLanes(double dtr, const std::vector<Lane>& lanes) {
    // One record per lane, at the same index as the lane. The script watchers append to `line` as
    // events happen, and afterStep adds the set-up in front and the summary at the end. An id of
    // -1 means the lane has no such instance.
    struct Seen {
        double id = -1, victim = -1, wood = -1;
        int32_t windUp = 0, dashSteps = 0;
        double lastX = 0;
        // The distinct step lengths of the dash, as rounded text. A steady dash leaves a single
        // entry, so "dash 2 a step" also states that the speed did not vary.
        std::set<std::string> steps;
        bool crashed = false;
        int32_t playerHits = 0;
        bool quiet = false;  // the hit sound of a repeated player hit is not listed
        std::string line;
    };
    enemytest::EnemyRun run;
    // The second player is the invincible one, who needs a lane of his own while player 0 stands
    // in the first as everyone's target.
    run.level.players = 2;
    run.EnemiesAtRunDtr();
    *run.dtr = dtr;
    // Shared by the watchers and the frame callbacks, and sized up front so that the records can
    // be indexed by lane from the start.
    auto seen = std::make_shared<std::vector<Seen>>(lanes.size());
    // Finds the lane whose charger is running the script. The watchers see calls from every
    // instance and drop those for which this gives -1, a null caller included.
    const auto laneOf = [seen](CInstance* e) -> int {
        for (size_t k = 0; k < seen->size(); ++k)
            if (e && e->id == int32_t((*seen)[k].id)) return int(k);
        return -1;
    };
    run.harness.WatchScript(game::row::PlayNewSound, [&, laneOf](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        const int k = laneOf(self);
        if (k < 0 || argc != 3) return;
        const double s = ScriptValue_ToReal(*args[0]);
        std::string what = "sound " + Num(s);
        // Sounds are recognised by comparing with the charger's own variables. The three wind-up
        // and the three crash variants each share one name, so the variant picked does not affect
        // the text; an unknown sound keeps its number.
        for (auto [v, name] : {std::pair{&var::sound_before_attack, "wind-up"}, {&var::sound_before_attack2, "wind-up"},
                               {&var::sound_before_attack3, "wind-up"}, {&var::sound_hit_wall, "crash"},
                               {&var::sound_hit_wall2, "crash"}, {&var::sound_hit_wall3, "crash"},
                               {&var::sound_hit, "hit"}})
            if (script::Eq(Get(self, *v), s)) what = std::string(name) + " sound";
        Seen& seenHere = (*seen)[size_t(k)];
        // The HitPlayer watcher raises `quiet` for each repeated hit, and the hit sound that
        // follows lowers it again. This relies on the charge calling HitPlayer before it plays the
        // sound.
        if (what == "hit sound" && seenHere.quiet) {
            seenHere.quiet = false;
            return;
        }
        seenHere.line += ", " + what + " " + Num(ScriptValue_ToReal(*args[1])) + " " +
                         Num(ScriptValue_ToReal(*args[2])) + " shake " + Num(GetGlobal(var::ss_amp)) + " " +
                         Num(GetGlobal(var::ss_f));
        if (what == "crash sound") {
            // The smokes of this crash stand where the charger would have gone.
            const double px = Get(self, var::x) + Get(self, var::move_check_x);
            const double py = Get(self, var::y) + Get(self, var::move_check_y);
            int32_t smokes = 0;
            for (const auto& r : run.harness.created) {
                CInstance* i = r.object == game::object::o_smoke ? enemytest::Find(r.id) : nullptr;
                // The tight tolerance keeps out smoke that belongs to another place or an earlier
                // event.
                smokes += i && std::fabs(Get(i, var::x) - px) < 1e-3 && std::fabs(Get(i, var::y) - py) < 1e-3;
            }
            // State and knock-back are read while the crash sound plays, so both must be set
            // before it. The knock-back is given relative to the heading: dir + 180 is straight
            // back from the wall. The number of smokes varies, so 4 to 6 counts as one answer.
            seenHere.line += " (" + StateName(Get(self, var::state)) + " at x " + Round(Get(self, var::x), 1) +
                             ", knock " + Num(Get(self, var::knockoff)) + " " + Num(Get(self, var::knockoff_fade)) +
                             " from dir + " + Num(Get(self, var::knockoff_dir) - Get(self, var::dir)) + ", " +
                             (smokes >= 4 && smokes <= 6 ? "4-6 smokes" : std::to_string(smokes) + " smokes") + ")";
        }
        // The victim should carry the charger's id by the time the hit sounds. That mark is what
        // keeps the charger from striking it again in each step they overlap.
        if (what == "hit sound")
            if (CInstance* v = enemytest::Find(seenHere.victim))
                seenHere.line += script::Eq(Get(v, var::hit_by_enemy), self->id) ? " (victim marked)" : " (victim unmarked)";
    });
    run.harness.WatchScript(game::row::HitPlayer, [&, laneOf](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        const int k = laneOf(self);
        // The charger must appear as both argument 5 and argument 8 for the hit to be reported "as
        // itself".
        if (k < 0 || argc != 9) return;
        std::string a;
        for (int i : {1, 2, 3}) a += " " + Num(ScriptValue_ToReal(*args[i]));
        CInstance* hurt = enemytest::Find(ScriptValue_ToReal(*args[0]));
        a = (hurt ? " player" + Num(Get(hurt, var::player_number)) : std::string(" nobody")) + a;
        const bool own = script::Eq(ScriptValue_ToReal(*args[5]), self->id) &&
                         script::Eq(ScriptValue_ToReal(*args[8]), self->id);
        Seen& seenHere = (*seen)[size_t(k)];
        // The charger strikes the player in each step of the overlap. The first hit is written out
        // in full, and later ones are just counted and their sound muted, so the line stays short
        // and ends with a number of steps.
        if (++seenHere.playerHits > 1) {
            seenHere.quiet = true;
            return;
        }
        seenHere.line += ", hits the player" + a + (own ? " as itself" : " as another");
    });
    run.harness.WatchScript(game::row::HitEnemy, [&, laneOf](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        const int k = laneOf(self);
        if (k < 0 || argc != 7) return;
        // The lane's own victim gets a fixed name. Any other enemy is described by kind and place,
        // which tells from a failed comparison whom the charger ran into.
        const bool victim = script::Eq(ScriptValue_ToReal(*args[0]), (*seen)[size_t(k)].victim);
        std::string a;
        for (int i : {1, 2, 3, 5, 6}) a += " " + Num(ScriptValue_ToReal(*args[i]));
        CInstance* hurt = enemytest::Find(ScriptValue_ToReal(*args[0]));
        const std::string who = hurt ? "kind " + Num(Get(hurt, var::enemy_type)) + " at " + Round(Get(hurt, var::x), 1) +
                                           "," + Round(Get(hurt, var::y), 1)
                                     : "nobody";
        // A charger hits an enemy again only once something else has cleared
        // the mark of its last hit (the victim's own hit ending).
        const bool marked = hurt && script::Eq(Get(hurt, var::hit_by_enemy), self->id);
        (*seen)[size_t(k)].line += std::string(", hits ") + (victim ? "the enemy" : who) + a +
                                   (marked ? " (already marked)" : "");
    });
    run.setUp = [&, seen](int32_t, CInstance* c) {
        ClearLevel(c);
        CInstance* p = run.PlayerIn(0);
        for (size_t k = 0; k < lanes.size(); ++k) {
            const Lane& l = lanes[k];
            Seen& s = (*seen)[k];
            Make(c, kWall, 212, l.y - 8);
            // A player is moved into the lane if it names a slot. Slot 0 is also the target of all
            // chargers, so its place in the first lane sets the heading the others take at first.
            if (CInstance* in = l.player >= 0 ? PutPlayer(run.PlayerIn(l.player), 130, l.y) : nullptr) {
                Set(in, var::state, game::row::PlayerMoveState);
                Set(in, var::invincible, l.invincible);
            }
            if (l.wood) s.wood = Make(c, kWood, 130, l.y);
            if (l.enemy) {
                CInstance* v = enemytest::Find(enemytest::Make(c, 0, 130, l.y));
                enemytest::HoldStill(v);
                if (v) {
                    // Ten lives outlast the two hits of 3 that the lane expects, so the victim is
                    // still there to be met a second time.
                    Set(v, var::enemy_lives, 10);
                    s.victim = v->id;
                }
            }
            // Difficulty is a global, but each lane wants its own. It is raised while this charger
            // is made and put back to 0 right after, and the dash of 2.3 shows that the charger
            // keeps what it was made with.
            SetGlobal(var::difficulty, l.difficulty);
            CInstance* e = Attacker(c, 1, 40, l.y, p ? p->id : -1);
            SetGlobal(var::difficulty, 0);
            if (!e) continue;
            Set(e, var::slow_down_mp, l.slow);
            // The slow-down needs time left to take effect. 1000 is far more than the 240 frames
            // of the run, so it does not wear off during the dash.
            Set(e, var::slow_down_time, l.slow < 1 ? 1000 : 0);
            s.id = e->id;
            s.lastX = Get(e, var::x);
        }
    };
    run.afterStep = [&, seen](int32_t frame, CInstance*) {
        CInstance* p = run.PlayerIn(0);
        for (size_t k = 0; k < seen->size(); ++k) {
            Seen& s = (*seen)[k];
            CInstance* e = enemytest::Find(s.id);
            // The push turns a victim aside by a random angle; held on the
            // lane's line it stays in the charger's way, so the charger meets
            // it again once its hit has ended.
            if (CInstance* v = s.victim >= 0 ? enemytest::Find(s.victim) : nullptr) {
                Set(v, var::y, lanes[k].y);
                Set(v, var::yprevious, lanes[k].y);
            }
            // A finished lane is left alone, so its summary is written once.
            if (!e || s.crashed) continue;
            if (frame == 3) {
                const double qf = GetGlobal(var::qf_speed);
                // The heading is worked out again from where charger and player stand after the
                // step. It matches because the charger stands still in the wind-up.
                const bool aimed = p && script::Eq(Get(e, var::dir),
                                                   script::BuiltinReal(e, e, builtin::point_direction, Get(e, var::x),
                                                                       Get(e, var::y), Get(p, var::x), Get(p, var::y)));
                // The wind-up sound has already been written to the line during this step, so the
                // set-up text is put in front of it. The alarm has been counted down once by dtr,
                // which is added back before the comparison with 0.4 s.
                s.line = std::string(lanes[k].name) + ":" + (aimed ? " aimed" : " not aimed") + ", alarm 7 " +
                         (script::Eq(Get(e, var::delta_alarm, 7) + dtr, qf * 0.4) ? "0.4 s" : Num(Get(e, var::delta_alarm, 7))) +
                         (script::Eq(Get(e, var::sprite_index), Get(e, var::attack_nr)) ? ", wind-up sprite" : ", other sprite") +
                         (script::Eq(Get(e, var::delta_image_speed), Get(e, var::enemy_img_attack_nr_spd))
                              ? " at its wind-up speed"
                              : " at " + Num(Get(e, var::delta_image_speed))) +
                         s.line;
                // The lanes run east: the target stood in the first only.
                Set(e, var::dir, 0);
                // Nothing is measured in this frame, which still belongs to the wind-up.
                continue;
            }
            const double x = Get(e, var::x);
            if (script::Eq(Get(e, var::attack_now), 0) && script::Eq(Get(e, var::state), game::row::EnemyAttackState))
                ++s.windUp;
            else if (script::Eq(Get(e, var::state), game::row::EnemyAttackState)) {
                ++s.dashSteps;
                const double step = x - s.lastX;
                // Steps without movement are left out, so a frame in which the charger stands
                // still does not add a 0 to the list of speeds.
                if (std::fabs(step) > 1e-3) s.steps.insert(Round(step, 0.001));
            }
            // Kept up to date in the wind-up too, so the first step of the dash is measured from
            // the place it starts at.
            s.lastX = x;
            // Leaving the attack state in whatever way ends the lane. That it was the wall is
            // shown by the crash sound, which the watcher has noted by then.
            if (!script::Eq(Get(e, var::state), game::row::EnemyAttackState)) {
                s.crashed = true;
                std::string steps;
                // Several speeds would be joined with slashes, as in 1.5/2, and so fail against a
                // single number.
                for (const std::string& t : s.steps) steps += (steps.empty() ? "" : "/") + t;
                s.line += ", dash " + steps + " a step";
                if (s.playerHits > 0) s.line += ", the player hit in " + std::to_string(s.playerHits) + " steps";
                if (s.wood >= 0) s.line += enemytest::Find(s.wood) ? ", wood stands" : ", wood broken";
                // Out of the other lanes' way from here on.
                Destroy(e, s.id);
                if (s.victim >= 0 && enemytest::Find(s.victim)) Destroy(e, s.victim);
            }
        }
    };
    run.beforeStep = [&, seen](int32_t frame, CInstance*) {
        // The lanes crash at different times. Reporting them together in the last frame keeps the
        // output in the order of the table.
        if (frame != 239) return;
        for (const Seen& s : *seen) run.harness.Report(s.line + (s.crashed ? "" : ", no crash"));
    };
    // The slowed lane at dtr 1 takes longest: from x 40 to 206 at 1 px a step is 166 steps after
    // the wind-up, which the 240 frames leave room for.
    return run.Run(240);
}

// Wind-up 0.4 s on the heading to the target, then a dash on it at 2 (2.3 at
// difficulty 2) times the slow-down and dtr through a breakable and into the
// player and an enemy in its way, each hit once a meeting (the enemy again
// only after its own hit has ended), until the wall: stunned, knocked back
// 3 / 0.2 from the wall, smoke, a shake and a crash sound.
TEST(ArmouredCharge, DashesOnItsHeadingUntilAWallStunsIt) {
    // The lanes are 50 px apart. -1 as the fifth value leaves a lane without a player, and the
    // last two values add the enemy or the wood.
    const std::vector<Lane> lanes = {
        {"at the player", 30, 0, 1, 0},
        {"difficulty 2, past an invincible player", 80, 2, 1, 1, 1},
        {"slowed", 130, 0, 0.5},
        {"through wood", 180, 0, 1, -1, 0, false, true},
        {"through an enemy", 230, 0, 1, -1, 0, true},
    };
    // At 2 px a step the player is hit in 11 steps, about 22 px of overlap. The invincible one is
    // passed with no HitPlayer call at all, so his lane goes straight from the wind-up sound to
    // the crash.
    EXPECT_EQ(ChargeLanes(1, lanes),
              "at the player: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, hits the player player0 3 4 0.15 as itself, hit sound 12 -1 shake 4 0.2, crash sound 12 -1 shake 3 0.2 (hit at x 206, knock 3 0.2 from dir + 180, 4-6 smokes), dash 2 a step, the player hit in 11 steps\n"
              "difficulty 2, past an invincible player: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, crash sound 12 -1 shake 3 0.2 (hit at x 206, knock 3 0.2 from dir + 180, 4-6 smokes), dash 2.3 a step\n"
              "slowed: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, crash sound 12 -1 shake 3 0.2 (hit at x 206, knock 3 0.2 from dir + 180, 4-6 smokes), dash 1 a step\n"
              "through wood: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, crash sound 12 -1 shake 3 0.2 (hit at x 206, knock 3 0.2 from dir + 180, 4-6 smokes), dash 2 a step, wood broken\n"
              "through an enemy: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, hits the enemy 3 4 0.15 0 -1, hit sound 12 -1 shake 2 0.2 (victim marked), hits the enemy 3 4 0.15 0 -1, hit sound 12 -1 shake 2 0.2 (victim marked), crash sound 12 -1 shake 3 0.2 (hit at x 206, knock 3 0.2 from dir + 180, 4-6 smokes), dash 2 a step\n");
    // With dtr 2 the steps double, and the resting place follows from the last step that fits. At
    // 4 px the charger stops at 40 + 41 * 4 = 204, as 208 is blocked. At 4.6 px it gets to 40 + 36
    // * 4.6 = 205.6, printed as 206, the same as with 72 steps of 2.3.
    EXPECT_EQ(ChargeLanes(2, lanes),
              "at the player: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, hits the player player0 3 4 0.15 as itself, hit sound 12 -1 shake 4 0.2, crash sound 12 -1 shake 3 0.2 (hit at x 204, knock 3 0.2 from dir + 180, 4-6 smokes), dash 4 a step, the player hit in 6 steps\n"
              "difficulty 2, past an invincible player: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, crash sound 12 -1 shake 3 0.2 (hit at x 206, knock 3 0.2 from dir + 180, 4-6 smokes), dash 4.6 a step\n"
              "slowed: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, crash sound 12 -1 shake 3 0.2 (hit at x 206, knock 3 0.2 from dir + 180, 4-6 smokes), dash 2 a step\n"
              "through wood: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, crash sound 12 -1 shake 3 0.2 (hit at x 204, knock 3 0.2 from dir + 180, 4-6 smokes), dash 4 a step, wood broken\n"
              "through an enemy: aimed, alarm 7 0.4 s, wind-up sprite at 0.15, wind-up sound 12 -1 shake 0 0, hits the enemy 3 4 0.15 0 -1, hit sound 12 -1 shake 2 0.2 (victim marked), hits the enemy 3 4 0.15 0 -1, hit sound 12 -1 shake 2 0.2 (victim marked), crash sound 12 -1 shake 3 0.2 (hit at x 204, knock 3 0.2 from dir + 180, 4-6 smokes), dash 4 a step\n");
}

// A hit in the wind-up stuns the charger as any enemy; one in the dash only
// makes it flinch (splats, the hit sprite for 0.1 s) and, from a player of
// the slowing skin, halves its speed for 2 s, while an attacker gone by then
// counts as none. A target gone before the heading is taken ends the attack
// as a hit does and the charger roams with no target. After the hit state
// the next attack starts with a new wind-up.
TEST(ArmouredCharge, HitsAndAVanishedTarget) {
    // Says which disturbance a case gets. The callbacks branch on it, and the rest of the
    // bookkeeping is common to all cases.
    enum class Hit { kWindUp, kDashBySkin4, kDashByGone, kVanishedTarget };
    struct Case {
        const char* name;
        double y;
        Hit hit;
    };
    const Case cases[] = {
        {"hit in the wind-up", 30, Hit::kWindUp},
        {"hit in the dash by a slowing player", 80, Hit::kDashBySkin4},
        {"hit in the dash by one gone", 130, Hit::kDashByGone},
        {"target gone", 180, Hit::kVanishedTarget},
    };
    struct Seen {
        double id = -1;
        // dashFrame is the first frame with attack_now at 1, and -1 before that. The wind-up case
        // also uses it as a progress mark: -2 once the enemy has been sent into its next attack,
        // -3 once the new wind-up has been recorded. hitFrame stays at -1 until the hit is made.
        int32_t dashFrame = -1, hitFrame = -1;
        // Where the harness's record ended when the hit was made, so that splats are looked for
        // among later instances.
        double splatsFrom = 0;
        std::string line;
    };
    enemytest::EnemyRun run;
    run.level.players = 2;
    run.EnemiesAtRunDtr();
    std::vector<Seen> seen(std::size(cases));
    double gone = -1;
    run.setUp = [&](int32_t, CInstance* c) {
        ClearLevel(c);
        // An instance id that names nothing any more.
        gone = Make(c, kWood, 400, 250);
        Destroy(c, gone);
        // The target stands 260 px or more from the chargers. At 2 px a step that is at least 130
        // steps, more than the 120 frames of the run, so no meeting with the player mixes into the
        // results.
        CInstance* p = PutPlayer(run.PlayerIn(0), 300, 30);
        // The second player is the attacker with the slowing skin and stands well away from the
        // chargers.
        PutPlayer(run.PlayerIn(1), 300, 250);
        for (size_t k = 0; k < std::size(cases); ++k) {
            Make(c, kWall, 452, cases[k].y - 8);
            CInstance* e = Attacker(c, 1, 40, cases[k].y, cases[k].hit == Hit::kVanishedTarget ? gone : (p ? p->id : -1));
            if (!e) continue;
            Set(e, var::enemy_lives, 20);
            seen[k].id = e->id;
        }
    };
    // Strikes the enemy with the same figures in every case, so the results differ just by the
    // attacker, which goes in as the last argument.
    const auto hitNow = [&](CInstance* c, CInstance* e, double attacker) {
        script::Value r;
        script::Script(c, c, r, game::row::HitEnemy, double(e->id), 1, 2, 0.1, 90, 0, attacker);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        for (size_t k = 0; k < seen.size(); ++k) {
            Seen& s = seen[k];
            CInstance* e = enemytest::Find(s.id);
            if (!e) continue;
            // The wind-up has been running since about frame 3 and lasts 0.4 s, so frame 6 is
            // still well inside it.
            if (cases[k].hit == Hit::kWindUp && frame == 6) {
                hitNow(c, e, -1);
                s.hitFrame = frame;
            }
            // Three frames after the dash was first seen it is fully under way. The test for
            // dashFrame >= 0 also shuts out the progress marks -2 and -3, and hitFrame < 0 limits
            // this to one hit.
            if (s.dashFrame >= 0 && frame == s.dashFrame + 3 && s.hitFrame < 0) {
                if (cases[k].hit == Hit::kDashBySkin4) {
                    CInstance* p = run.PlayerIn(1);
                    // The skin is set just before the hit, since it is the attacker's skin that
                    // makes the difference between this case and the next.
                    if (p) Set(p, var::skin, 4);
                    hitNow(c, e, p ? p->id : -1);
                } else if (cases[k].hit == Hit::kDashByGone) {
                    hitNow(c, e, -1);
                    // The stale id is written after the hit, so the charger's next step finds an
                    // attacker that no longer exists. It is expected to clear hit_by to -1 and
                    // leave the speed at 1.
                    Set(e, var::hit_by, gone);
                }
                s.hitFrame = frame;
                s.splatsFrom = double(run.harness.created.size());
                // Read before the enemy's own step: the hit itself raises hit_on_attack and leaves
                // the state at attack. Splats, sprite and slow-down follow in the step after it.
                s.line += ", after the hit: " + StateName(Get(e, var::state)) + " hit_on_attack " +
                          Num(Get(e, var::hit_on_attack));
            }
        }
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        const double qf = GetGlobal(var::qf_speed);
        for (size_t k = 0; k < seen.size(); ++k) {
            Seen& s = seen[k];
            CInstance* e = enemytest::Find(s.id);
            if (!e) continue;
            // The marks -2 and -3 are negative too, so the wind-up case gets a real frame number
            // again if its second dash begins. This does no harm, as its hitFrame is already set.
            if (s.dashFrame < 0 && script::Eq(Get(e, var::attack_now), 1)) s.dashFrame = frame;
            if (frame == 3 && cases[k].hit == Hit::kVanishedTarget)
                s.line += ", " + StateName(Get(e, var::state)) + " attack_now " + Num(Get(e, var::attack_now)) +
                          " attack_wait " + Num(Get(e, var::attack_wait)) + " enemy_dest " +
                          Num(Get(e, var::enemy_dest)) +
                          (script::Eq(Get(e, var::sprite_index), Get(e, var::idle)) ? ", idle sprite" : ", other sprite") +
                          ", alarm 7 " + Num(Get(e, var::delta_alarm, 7));
            if (s.hitFrame < 0) continue;
            // The hit was made before this frame's step, so this is the state after the first step
            // that could react to it.
            if (frame == s.hitFrame) {
                s.line += ", next step: " + StateName(Get(e, var::state)) + " attack_now " + Num(Get(e, var::attack_now)) +
                          " attack_wait " + Num(Get(e, var::attack_wait));
                if (cases[k].hit != Hit::kWindUp) {
                    int32_t splats = 0;
                    for (size_t r = size_t(s.splatsFrom); r < run.harness.created.size(); ++r) {
                        CInstance* i = run.harness.created[r].object == kHitSplat
                                           ? enemytest::Find(run.harness.created[r].id)
                                           : nullptr;
                        // Two chargers may be hit in the same frame. Their lanes are 50 px apart,
                        // so a splat within 10 px in height belongs to this one.
                        splats += i && std::fabs(Get(i, var::y) - Get(e, var::y)) < 10;
                    }
                    // Flash and slow-down timers have each been counted down once in this step,
                    // hence the + 1 on both. The flash is rounded up to whole frames: at a
                    // qf_speed of 60, 0.1 s is 6 frames and the timer reads 5.
                    s.line += std::string(script::Eq(Get(e, var::sprite_index), Get(e, var::attack_hit)) ? ", hit sprite"
                                                                                                          : ", other sprite") +
                              ", " + (splats >= 2 && splats <= 4 ? "2-4 splats" : std::to_string(splats) + " splats") +
                              ", flash " + (script::Eq(Get(e, var::hit_on_attack_timer) + 1, std::ceil(qf * 0.1))
                                                ? std::string("0.1 s")
                                                : Num(Get(e, var::hit_on_attack_timer))) +
                              ", slow " + Num(Get(e, var::slow_down_mp)) +
                              (script::Eq(Get(e, var::slow_down_time) + 1, 2 * qf) ? std::string(" for 2 s")
                                                                                   : " for " + Num(Get(e, var::slow_down_time))) +
                              ", hit_by " + Num(Get(e, var::hit_by));
                }
            }
            // One frame after the flash has run out, when the dash sprite should be back. At a
            // qf_speed of 60 this is frame hitFrame + 7.
            if (cases[k].hit != Hit::kWindUp && frame == s.hitFrame + int32_t(std::ceil(qf * 0.1)) + 1)
                s.line += std::string(", later ") +
                          (script::Eq(Get(e, var::sprite_index), Get(e, var::attack_go)) ? "the dash sprite" : "another sprite");
            // Out of the hit state, it is sent into its next attack.
            if (cases[k].hit == Hit::kWindUp && frame > s.hitFrame &&
                !script::Eq(Get(e, var::state), game::row::EnemyHitState) &&
                !script::Eq(Get(e, var::state), game::row::EnemyAttackState) && s.line.find("again") == std::string::npos) {
                // The word "again" in the line doubles as the latch for this branch, so rewording
                // the report means changing the search above as well.
                s.line += ", again from " + StateName(Get(e, var::state)) + " with attack_wait " + Num(Get(e, var::attack_wait));
                // State and target are set by hand, but attack_wait is left as found. The new
                // wind-up then shows that the hit itself had readied it.
                Set(e, var::state, game::row::EnemyAttackState);
                CInstance* p = run.PlayerIn(0);
                Set(e, var::enemy_dest, p ? p->id : -1);
                s.dashFrame = -2;
            } else if (cases[k].hit == Hit::kWindUp && s.dashFrame == -2) {
                // One frame later the new wind-up's alarm has been set and counted down once, so 1
                // is added before comparing it with 0.4 s.
                s.dashFrame = -3;
                s.line += std::string(", new wind-up ") +
                          (script::Eq(Get(e, var::delta_alarm, 7) + 1, qf * 0.4) ? "0.4 s" : Num(Get(e, var::delta_alarm, 7)));
            }
        }
        if (frame == 119)
            for (size_t k = 0; k < seen.size(); ++k) run.harness.Report(std::string(cases[k].name) + seen[k].line);
    };
    EXPECT_EQ(run.Run(120),
              "hit in the wind-up, next step: hit attack_now 0 attack_wait 1, again from roam with attack_wait 1, "
              "new wind-up 0.4 s\n"
              "hit in the dash by a slowing player, after the hit: attack hit_on_attack 1, next step: attack attack_now 1 "
              "attack_wait 0, hit sprite, 2-4 splats, flash 0.1 s, slow 0.5 for 2 s, hit_by -1, later the dash sprite\n"
              "hit in the dash by one gone, after the hit: attack hit_on_attack 1, next step: attack attack_now 1 "
              "attack_wait 0, hit sprite, 2-4 splats, flash 0.1 s, slow 1 for 0, hit_by -1, later the dash sprite\n"
              "target gone, roam attack_now 0 attack_wait 1 enemy_dest -1, idle sprite, alarm 7 0\n");
}

// A player marked for instant death takes 999 from the charge; paused
// frames hold the dash, which then goes on to its wall.
TEST(ArmouredCharge, InstantDeathAndPause) {
    enemytest::EnemyRun run;
    run.EnemiesAtRunDtr();
    run.leaveMenuScene = true;  // the menu's figures would draw in the level's steps too
    run.entrySeed = 4;  // the knock-back's heading is drawn: the level starts from a seed of its own
    double id = -1;
    // -1 until the dash is first seen. The pause and the checks are all placed relative to this
    // frame, so they do not depend on the length of the wind-up.
    int32_t dashFrame = -1;
    double heldX = 0;
    std::string line;
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        // The word "damage" in the line marks the first hit as recorded, and the hits of the
        // following steps of the overlap are passed over.
        if (!self || self->id != int32_t(id) || argc < 2 || line.find("damage") != std::string::npos) return;
        line += ", damage " + Num(ScriptValue_ToReal(*args[1]));
    });
    run.setUp = [&](int32_t, CInstance* c) {
        ClearLevel(c);
        CInstance* p = PutPlayer(run.PlayerIn(0), 130, 100);
        if (p) {
            Set(p, var::state, game::row::PlayerMoveState);
            Set(p, var::invincible, 0);
            // This flag raises the charge's damage from the usual 3 to 999. The player must also
            // be vulnerable, because an invincible one is not hit at all.
            Set(p, var::insta_death, 1);
        }
        Make(c, kWall, 212, 92);
        CInstance* e = Attacker(c, 1, 40, 100, p ? p->id : -1);
        if (e) id = e->id;
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        // Written in every frame, so the pause ends by itself after two. It falls early in the
        // dash: the player is 90 px away, 45 steps at 2 px, so "paused held" comes before the
        // damage in the report.
        SetGlobal(var::paused, dashFrame >= 0 && (frame == dashFrame + 3 || frame == dashFrame + 4) ? 1 : 0);
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        CInstance* e = enemytest::Find(id);
        if (!e) return;
        if (dashFrame < 0 && script::Eq(Get(e, var::attack_now), 1)) dashFrame = frame;
        // The position after the last step before the pause, against which the paused and the
        // resumed frames are compared.
        if (dashFrame >= 0 && frame == dashFrame + 2) heldX = Get(e, var::x);
        // The word "leaves" keeps this to the first frame outside the attack, which is the crash
        // into the wall at x 206.
        if (dashFrame >= 0 && line.find("leaves") == std::string::npos &&
            !script::Eq(Get(e, var::state), game::row::EnemyAttackState))
            line += ", leaves the attack for " + StateName(Get(e, var::state)) + " at x " + Round(Get(e, var::x), 1);
        // By now both paused frames have passed. The comparison is exact, as a held charger should
        // not shift at all.
        if (dashFrame >= 0 && frame == dashFrame + 4)
            line += std::string(", paused ") + (script::Eq(Get(e, var::x), heldX) ? "held" : "moved");
        // The first frame after the pause must already bring the charger further east, so the dash
        // resumes without a new wind-up.
        if (dashFrame >= 0 && frame == dashFrame + 5)
            line += std::string(", then ") + (Get(e, var::x) > heldX ? "on" : "still");
        if (frame == 199) {
            // Read long after the crash, when the knock-back has played out and the enemy is back
            // to roaming.
            line += ", at the end " + StateName(Get(e, var::state)) + " at x " + Round(Get(e, var::x), 1);
            run.harness.Report("charge" + line);
        }
    };
    // The knock-back points into the wall, so the enemy step turns it to a
    // random heading before it plays out: with the level's seed that heading
    // carries it about 21 px back from the wall.
    EXPECT_EQ(run.Run(200),
              "charge, paused held, then on, damage 999, leaves the attack for hit at x 206, at the end roam at "
              "x 185\n");
}

}  // namespace enemy_attacks_charge
