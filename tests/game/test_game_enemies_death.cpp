// The enemy's death: the die state, each kind's death effects, the kill rewards, the loot, the penguin's copy and the seagull's bomb.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/EnemySupport.h"

namespace enemies_death {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

constexpr double kDieState = 621;
constexpr int32_t kInert = 2;  // an object with no events: stands for what an enemy holds
constexpr int32_t kSmoke = 830, kSmokeSmall = 831, kAcidPuddle = 795, kAcidPart = 796, kPuffusPuddle = 707,
                  kPuffusBubble = 703, kSnapperBodyPart = 764, kSnapperDrop = 766, kMudPart = 677,
                  kMudPuddle = 678, kMuckFlyPart = 660, kPinkyBullet = 696, kVomitDropPart = 828,
                  kTurnipBullet = 811, kFakePenguinBullet = 608, kValuableItems = 819, kGiftChest = 792,
                  kTutorialEagle = 814, kDuplicate = 587, kDuplicatePart = 589, kDuplicateGlow = 588,
                  kExplosionBig = 602, kExplosionFire = 603, kExplosionRing = 607, kExplosionMark = 606,
                  kLevelGenerator = 862, kMainController = 861;

// Takes the object before the position, while the built-in wants position, depth and object, so
// the order is swapped here. The instance c acts as both self and other of the call.
inline double Make(CInstance* c, double object, double x, double y, double depth = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
inline CInstance* Find(double id) { return enemytest::Find(id); }
// A destroyed instance may still be found until it is swept, so a marked one counts as gone. The
// clean-up checks rely on this, since they look right after the step that destroyed the thing.
inline bool Exists(double id) { return Find(id) != nullptr && !Find(id)->IsMarked(); }

// What the enemy's creation may have given it that a case does not want:
// a carried pickup, the bomb, a copy's flag, the boss level's removal.
inline void Plain(CInstance* e) {
    using namespace script;
    // Creation may have left a real instance here. It is destroyed before the variable is set to
    // -1, otherwise it would stay in the room with nothing pointing to it.
    const double item = Get(e, var::pl_ability_item);
    if (item >= 0) BuiltinReal(e, e, builtin::instance_destroy, item);
    Set(e, var::pl_ability_item, -1);
    Set(e, var::pl_ability_item_obj, 0);
    Set(e, var::seagull_bomb, 0);
    Set(e, var::first_gen, 1);
    Set(e, var::destroy_self_in_boss_level, 0);
    Set(e, var::self_destroy_in_a_moment, 0);
    // Everything Plain writes is a plain reset, so a case must call it first and set its own
    // values after. FirstStepByKind does so with blingy_timer, which the last line here would
    // otherwise put back to 0.
    Set(e, var::die_sound_limit, 2);
    Set(e, var::die_type, 0);
    Set(e, var::blingy_timer, 0);
}

// What the combat rules leave on a killed enemy.
inline void Kill(CInstance* e, double killer, double dir) {
    // This sets variables and runs no death code; the death happens when the enemy next steps.
    // Called from beforeStep in frame N, its effects carry frame N and can be read from beforeStep
    // of frame N+1. A killer of -1 means no attacker.
    script::Set(e, var::enemy_lives, 0);
    script::Set(e, var::state, kDieState);
    script::Set(e, var::killed_by, killer);
    script::Set(e, var::knockoff_dir, dir);
}

// A run whose calls of the sound, loot and combat rows are noted by caller.
struct DeathRun : enemytest::EnemyRun {
    // "row self" -> the argument lists of each call, in order.
    std::map<std::string, std::vector<std::vector<double>>> calls;
    std::shared_ptr<playertest::SpawnAsGenerator> generator;

    // The watchers capture this and stay with the harness, so a DeathRun has to remain where it
    // was constructed. Their notes pile up over the whole run and are not cleared between frames.
    DeathRun() {
        for (int32_t row : {game::row::PlaySound, game::row::PlayNewSound, game::row::DropLoot, game::row::HitEnemy,
                            game::row::SendToItemsEffect, game::row::irand})
            harness.WatchScript(row, [this, row](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                std::vector<double> a;
                for (int i = 0; i < argc; ++i) a.push_back(ScriptValue_ToReal(*args[i]));
                // The key joins the row and the caller's id, so the calls of enemies that die in
                // the same step stay apart. A call without a self is filed under -4.
                calls[std::to_string(row) + " " + std::to_string(self ? self->id : -4)].push_back(a);
            });
    }
    std::vector<std::vector<double>>& Calls(int32_t row, double self) {
        // The id arrives as a double and is cut to int32_t first, because to_string of a double
        // would add decimals and miss the key the watcher wrote. Asking for a caller with no calls
        // creates an empty list, so the reference is valid and an empty list means no call was
        // seen.
        return calls[std::to_string(row) + " " + std::to_string(int32_t(self))];
    }
    // The collection log's counters as the log's creation leaves them: two
    // rows of 34 entries at 0.
    static void Log(CInstance* controller) {
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t entry = 0; entry < 34; ++entry)
                script::Set(controller, var::col_enm, 0, script::Element(row, entry));
    }
    // How many instances of each object were made in a frame.
    std::map<int32_t, int> MadeIn(int32_t frame) const {
        // Counts creation records, so an instance that has since been destroyed still counts. A
        // record is matched by frame and not by its maker, so a test that wants to know who made
        // what must let one enemy die per frame.
        std::map<int32_t, int> made;
        for (const gameharness::InstanceRecord& r : harness.created)
            if (r.frame == frame) ++made[r.object];
        return made;
    }
};

inline std::string Range(int n, int lo, int hi) {
    // Makes a random count comparable with fixed text: a count inside the bounds prints the
    // bounds, one outside prints itself. Range(5, 4, 6) gives "4..6", Range(7, 4, 6) gives "7" and
    // Range(3, 3, 3) gives "3". Expected text is built by passing lo as the count.
    if (n < lo || n > hi) return std::to_string(n);
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + ".." + std::to_string(hi);
}

// The sound a call played, shown as the set it was to be chosen from.
inline std::string Chosen(const std::vector<std::vector<double>>& plays, const std::vector<double>& set) {
    // The same idea for a random choice. With the set {590, 591}, a play of either prints
    // "590|591", while a play of 600 prints "600" and so fails the comparison. Plays are joined
    // with commas, so a second sound also changes the text. With an empty set, a sound that does
    // play shows as its bare number.
    if (plays.empty()) return "none";
    std::string out;
    for (const std::vector<double>& p : plays) {
        bool in = false;
        for (double s : set) in = in || (!p.empty() && p[0] == s);
        std::string shown;
        if (in)
            for (double s : set) shown += (shown.empty() ? "" : "|") + Num(s);
        else
            shown = p.empty() ? "?" : Num(p[0]);
        // A call with four arguments also shows the last three, which ties the expected text to
        // them and not just to the sound. A call with another argument count shows the sound
        // alone.
        if (p.size() == 4) shown += " " + Num(p[1]) + " " + Num(p[2]) + " " + Num(p[3]);
        out += (out.empty() ? "" : ", ") + shown;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The first step of death, kind by kind.

struct Made {
    int32_t object;
    // Bounds of how many are made in the step of death, both inclusive.
    int lo, hi;
};
struct KindCase {
    double kind;
    std::string sprite;  // "dead" for the kind's corpse sprite, else the number
    double speed;
    std::vector<double> sounds;  // the set one is chosen from; empty: none
    std::vector<Made> made;
    // Value given to blingy_timer before the kill. Kind 27 is listed twice because its sprite,
    // speed and sounds differ between 40 and 0.
    double blingy = 0;
};

// Writes the line that the report in FirstStepByKind should produce, so the two must change
// together. For kind 0 it is "kind 0 sprite dead frame 0 speed 0.15 sound 590|591 12 0 -1 made
// dead+1 cleaned". The 12, 0 and -1 are the arguments expected after the sound.
inline std::string Expected(const KindCase& k) {
    std::string line = "kind " + Num(k.kind) + " sprite " + k.sprite + " frame 0 speed " + Num(k.speed) + " sound " +
                       (k.sounds.empty() ? "none" : Chosen({{k.sounds[0], 12, 0, -1}}, k.sounds)) + " made";
    for (const Made& m : k.made) line += " " + std::to_string(m.object) + ":" + Range(m.lo, m.lo, m.hi);
    return line + " dead+1 cleaned\n";
}

// Each kind dies in a frame of its own, killed without an attacker: its corpse
// sprite and speed (or its own death animation), one death sound of its set,
// the debris its body throws out, the death counted and its bubble, ice and
// freeze gone with it.
TEST(EnemyDeath, FirstStepByKind) {
    // The position in this table, not the kind, decides the frame of death: row i dies in frame
    // kFirst + i. The two differ after the second row of kind 27, so kind 28 is row 29. An empty
    // list of made objects is a claim too, as anything created in that frame is reported.
    const std::vector<KindCase> kinds = {
        {0, "dead", 0.15, {590, 591}, {}},
        {1, "dead", 0.15, {595, 596}, {}},
        {2, "dead", 0.15, {607, 608}, {}},
        {3, "dead", 0.15, {615, 616}, {}},
        {4, "dead", 0.15, {631, 632}, {}},
        {5, "1690", 0.2, {}, {}},
        {6, "dead", 0.15, {654, 655, 656}, {}},
        {7, "dead", 0.15, {668, 669}, {{kSmoke, 3, 4}, {kAcidPuddle, 3, 3}, {kAcidPart, 3, 4}}},
        {8, "dead", 0.15, {670, 671}, {}},
        {9, "dead", 0.15, {683, 684}, {}},
        {10, "dead", 0.15, {726, 727}, {{kSmoke, 4, 6}, {kPuffusPuddle, 2, 3}, {kPuffusBubble, 3, 5}}},
        {11, "dead", 0.15, {728, 729}, {}},
        {12, "dead", 0.15, {739, 740}, {}},
        {13, "dead", 0.15, {748, 749}, {}},
        {14, "dead", 0.15, {762, 763}, {{kSmoke, 5, 7}, {kSnapperBodyPart, 4, 4}, {kSnapperDrop, 7, 7}}},
        {15, "dead", 0.15, {770, 771}, {{kMudPart, 4, 4}, {kMudPuddle, 1, 2}}},
        {16, "dead", 0.15, {780, 781}, {}},
        {17, "dead", 0.15, {788, 789}, {{kSmoke, 3, 4}, {kMudPart, 4, 6}, {kMudPuddle, 2, 2}}},
        {18, "3322", 0.15, {790, 791}, {{kMuckFlyPart, 4, 5}, {kSmokeSmall, 1, 2}}},
        {19, "dead", 0.15, {799, 800}, {}},
        {20, "dead", 0.15, {807, 808}, {}},
        {21, "dead", 0.15, {812, 813}, {}},
        {22, "1922", 0.1, {}, {}},
        {23, "dead", 0.15, {833, 834}, {}},
        {24, "dead", 0.15, {843, 844}, {}},
        {25, "dead", 0.15, {851, 852}, {}},
        {26, "dead", 0.15, {862, 863}, {}},
        {27, "1974", 0.1, {871, 872}, {}, 40},
        {27, "1975", 0.2, {873}, {}, 0},
        {28, "dead", 0.15, {874, 875}, {}},
        {29, "dead", 0.15, {}, {}},
    };
    constexpr int32_t kFirst = 5;
    DeathRun run;
    // Shared pointers let the set-up, the report and the step hook work on the same lists,
    // although each lambda holds its own copy of the pointer.
    auto ids = std::make_shared<std::vector<double>>();
    auto held = std::make_shared<std::vector<double>>();  // bubble, ice per enemy
    auto deadBefore = std::make_shared<double>(0);
    run.setUp = [&kinds, ids, held](int32_t, CInstance* c) {
        DeathRun::Log(c);
        for (size_t i = 0; i < kinds.size(); ++i) {
            const double x = 40 + 40 * double(i % 10), y = 60 + 60 * double(i / 10);
            const double id = enemytest::Make(c, kinds[i].kind, x, y);
            CInstance* e = Find(id);
            ids->push_back(id);
            if (!e) continue;
            Plain(e);
            // Has to follow Plain, which sets this timer to 0.
            script::Set(e, var::blingy_timer, kinds[i].blingy);
            const double bubble = Make(c, kInert, x, y - 20), ice = Make(c, kInert, x, y);
            held->push_back(bubble);
            held->push_back(ice);
            script::Set(e, var::mumble_bubble, bubble);
            script::Set(e, var::ice_base, ice);
        }
    };
    // Reports the death of the frame before.
    auto report = [&run, &kinds, ids, held, deadBefore](int32_t frame) {
        // The enemy killed in frame f is read in frame f + 1, hence the extra 1. In frame 6, k is
        // 0, the enemy killed in frame 5.
        const int32_t k = frame - kFirst - 1;
        if (k < 0 || size_t(k) >= ids->size()) return;
        const KindCase& kc = kinds[size_t(k)];
        const double id = (*ids)[size_t(k)];
        CInstance* e = Find(id);
        if (!e) return run.harness.Report("kind " + Num(kc.kind) + " gone");
        using namespace script;
        const double sprite = Get(e, var::sprite_index);
        std::string line = "kind " + Num(kc.kind) + " sprite " +
                           (Eq(sprite, Get(e, var::dead)) ? std::string("dead") : Num(sprite)) + " frame " +
                           Num(Get(e, var::image_index)) + " speed " + Num(Get(e, var::delta_image_speed)) +
                           " sound " + Chosen(run.Calls(game::row::PlaySound, id), kc.sounds) + " made";
        std::map<int32_t, int> made = run.MadeIn(frame - 1);
        for (const Made& m : kc.made) {
            // Looking up an object that was not made inserts a 0, which prints as a count out of
            // range. The entry is then erased, so what is left in the map was not expected and is
            // listed below as "also".
            line += " " + std::to_string(m.object) + ":" + Range(made[m.object], m.lo, m.hi);
            made.erase(m.object);
        }
        for (const auto& [object, n] : made) line += " also " + std::to_string(object) + ":" + std::to_string(n);
        line += " dead+" + Num(GetGlobal(var::enemies_dead) - *deadBefore);
        const double bubble = (*held)[size_t(2 * k)], ice = (*held)[size_t(2 * k + 1)];
        // The two references are cleared to different values, mumble_bubble to -1 and ice_base to
        // -4, so the checks are not interchangeable. die_frame_first at 0 is part of what the
        // first death step must leave.
        const bool cleaned = !Exists(bubble) && Eq(Get(e, var::mumble_bubble), -1) && !Exists(ice) &&
                             Eq(Get(e, var::ice_base), -4) && Eq(Get(e, var::freeze_time), 0) &&
                             Eq(Get(e, var::die_frame_first), 0);
        run.harness.Report(line + (cleaned ? " cleaned" : " not cleaned"));
    };
    // Each frame reports the last frame's death, then kills the next enemy.
    run.beforeStep = [report, &run, &kinds, ids, deadBefore](int32_t frame, CInstance*) {
        // The report has to come before the kill: it subtracts deadBefore, which is overwritten
        // further down for the next enemy.
        report(frame);
        const int32_t i = frame - kFirst;
        if (i < 0 || size_t(i) >= ids->size()) return;
        CInstance* e = Find((*ids)[size_t(i)]);
        if (!e) return run.harness.Report("no enemy of kind " + Num(kinds[size_t(i)].kind));
        // A non-zero freeze gives the death something to clear; with 0 here the freeze_time check
        // would pass whatever the step did.
        script::Set(e, var::freeze_time, 30);
        *deadBefore = script::GetGlobal(var::enemies_dead);
        Kill(e, -1, 0);
    };
    std::string expected;
    for (const KindCase& k : kinds) expected += Expected(k);
    // The last enemy dies in frame kFirst + size - 1 and is reported one frame later, so the run
    // has to reach that frame.
    EXPECT_EQ(run.Run(kFirst + int32_t(kinds.size()) + 1), expected);
}

// What a kind's attack left running ends with it; a kind with no clean-up of
// its own keeps its attack alarm; a gun is hidden.
TEST(EnemyDeath, KindsCleanUpWhatTheirAttackLeft) {
    DeathRun run;
    struct Case {
        double kind;
        std::string expected;
    };
    // Kinds 12 and 15 appear twice and their variants are told apart by position: the set-up tests
    // for i == 1 and i == 4. A row inserted before these shifts them, and those tests must then
    // move as well.
    const std::vector<Case> cases = {
        {8, "visible 1 shadow 1 1 1"},
        {12, "loop 0 damage 1"},
        {12, "loop -0.5 damage 1"},      // a loop already silent is left alone
        {15, "guide 0 charge gone -4"},
        {15, "guide 0 charge kept"},      // its charge sound had already gone
        {21, "charge gone -4"},
        {23, "tongue gone -4"},
        {25, "alarm -1 laser 1"},
        {26, "alarm -1"},
        {0, "alarm running gun hidden"},
    };
    auto ids = std::make_shared<std::vector<double>>();
    auto held = std::make_shared<std::vector<double>>();
    run.setUp = [&cases, ids, held](int32_t, CInstance* c) {
        using namespace script;
        DeathRun::Log(c);
        for (size_t i = 0; i < cases.size(); ++i) {
            const double x = 40 + 40 * double(i), y = 100;
            const double id = enemytest::Make(c, cases[i].kind, x, y);
            ids->push_back(id);
            CInstance* e = Find(id);
            const double h = Make(c, kInert, x, y);
            held->push_back(h);
            if (!e) continue;
            Plain(e);
            // Alarm 7 is started for each enemy, whatever its kind. Kinds 25 and 26 must bring it
            // to -1, while kind 0 must leave it above 0. The exact time left does not matter
            // there.
            Set(e, var::delta_alarm, 50, 7);
            const double shadow = Get(e, var::enemy_shadow);
            switch (int(cases[i].kind)) {
                case 8:
                    // Enemy and shadow start hidden and the shadow at half size, all different
                    // from the expected "1 shadow 1 1 1", so the line shows that the death
                    // restored them.
                    Set(e, var::visible, 0);
                    SetOf(int32_t(shadow), var::visible, 0);
                    SetOf(int32_t(shadow), var::image_xscale, 0.5);
                    SetOf(int32_t(shadow), var::image_yscale, 0.5);
                    break;
                case 12:
                    // Row 1 gets an audible loop that must drop to 0. Row 2 gets a negative volume
                    // that must stay -0.5, which would show if the death set the volume without
                    // looking at it.
                    SetOf(int32_t(h), var::loop_volume, i == 1 ? 0.7 : -0.5);
                    Set(e, var::creep_attack_sound, h);
                    Set(e, var::can_take_damage, 0);
                    break;
                case 15:
                case 21:
                    Set(e, var::show_guide, 1);
                    Set(e, var::fire_ready_sound, h);
                    // The enemy keeps the id of an instance that is already destroyed. The death
                    // has to notice that and leave fire_ready_sound as it is, which the report
                    // calls "charge kept".
                    if (i == 4) BuiltinReal(c, c, builtin::instance_destroy, h);
                    break;
                case 23: Set(e, var::tongue_id, h); break;
                case 25:
                    Set(e, var::peep_laser, h);
                    SetOf(int32_t(h), var::disappear, 0);
                    break;
                case 0:
                    Set(e, var::have_gun, 1);
                    Set(e, var::enemy_gun, h);
                    SetOf(int32_t(h), var::visible, 1);
                    break;
                default: break;
            }
        }
    };
    run.beforeStep = [&run, &cases, ids, held](int32_t frame, CInstance*) {
        using namespace script;
        for (size_t i = 0; i < ids->size(); ++i) {
            CInstance* e = Find((*ids)[i]);
            if (!e) continue;
            // All the enemies die in the same step and are read in the next one. This works
            // because what is checked is held per enemy and nothing is counted by frame. The
            // reports come in table order, as the expected text does.
            if (frame == 5) Kill(e, -1, 0);
            if (frame != 6) continue;
            const double h = (*held)[i];
            CInstance* hi = Find(h);
            const double shadow = Get(e, var::enemy_shadow);
            std::string line = Num(cases[i].kind) + ":";
            switch (int(cases[i].kind)) {
                case 8:
                    line += " visible " + Num(Get(e, var::visible)) + " shadow " + Num(GetOf(int32_t(shadow), var::visible)) +
                            " " + Num(GetOf(int32_t(shadow), var::image_xscale)) + " " +
                            Num(GetOf(int32_t(shadow), var::image_yscale));
                    break;
                case 12:
                    // -99 stands in for an instance that is no longer found. It matches no
                    // expected value, so a loop that was destroyed instead of silenced fails.
                    line += " loop " + Num(hi ? Get(hi, var::loop_volume) : -99) + " damage " +
                            Num(Get(e, var::can_take_damage));
                    break;
                case 15:
                case 21:
                    if (Eq(cases[i].kind, 15)) line += " guide " + Num(Get(e, var::show_guide));
                    // The variable is compared before the instance is looked for, because the
                    // sound is gone in both rows of kind 15. In row 3 the variable has become -4,
                    // giving "charge gone -4"; in row 4 it still holds the old id, giving "charge
                    // kept".
                    line += Eq(Get(e, var::fire_ready_sound), h) ? " charge kept"
                                                                 : std::string(Exists(h) ? " charge lives " : " charge gone ") +
                                                                       Num(Get(e, var::fire_ready_sound));
                    break;
                case 23:
                    line += std::string(Exists(h) ? " tongue lives " : " tongue gone ") + Num(Get(e, var::tongue_id));
                    break;
                case 25:
                    line += " alarm " + Num(Get(e, var::delta_alarm, 7)) + " laser " + Num(hi ? Get(hi, var::disappear) : -99);
                    break;
                case 26: line += " alarm " + Num(Get(e, var::delta_alarm, 7)); break;
                default:
                    line += std::string(Gt(Get(e, var::delta_alarm, 7), 0) ? " alarm running" : " alarm stopped") +
                            (hi && Eq(Get(hi, var::visible), 0) ? " gun hidden" : " gun shown");
            }
            run.harness.Report(line);
        }
    };
    std::string expected;
    for (const Case& c : cases) expected += Num(c.kind) + ": " + c.expected + "\n";
    EXPECT_EQ(run.Run(7), expected);
}

// However many kind-7 enemies die in one step, two death sounds start, and
// the count holds until the run's upkeep clears it; then two more may. Their acid: 3 puddles within 10 of the
// body, fewer with the rubber gloves, 2 more per deadly plant, spread wider.
TEST(EnemyDeath, AcidSoundsPerStepAndPuddles) {
    DeathRun run;
    struct Puddles {
        double gloves, plants;
        int lo, hi;  // puddles
        double spread;
    };
    // The bounds follow from 3 puddles, or 1 to 2 with gloves, plus 2 per plant: 3 + 2 * 2 = 7 for
    // the third case, and 1 + 2 to 2 + 2 for the last. The spread is 10 plus the number of plants.
    const std::vector<Puddles> puddles = {{0, 0, 3, 3, 10}, {1, 0, 1, 2, 10}, {0, 2, 7, 7, 12}, {1, 1, 3, 4, 11}};
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [ids](int32_t, CInstance* c) {
        DeathRun::Log(c);
        // Entries 0 to 5 of ids are the two groups of three for the sound limit; the four made
        // after them are for the puddle cases. The later code finds them by these positions, so
        // this order must hold.
        for (int i = 0; i < 6; ++i) {
            const double id = enemytest::Make(c, 7, 60 + 60 * (i % 3), 80 + 100 * (i / 3));
            ids->push_back(id);
            if (CInstance* e = Find(id)) Plain(e);
        }
        for (size_t i = 0; i < 4; ++i) {
            const double id = enemytest::Make(c, 7, 60 + 100 * double(i), 230);
            ids->push_back(id);
            if (CInstance* e = Find(id)) Plain(e);
        }
    };
    run.beforeStep = [&run, &puddles, ids](int32_t frame, CInstance*) {
        using namespace script;
        if (frame == 6) {
            // Read before anything dies in frame 6, so it shows what the three deaths of frame 5
            // left. Setting it to 0 takes the place of the run's upkeep and lets the second group
            // start two sounds of its own.
            run.harness.Report("started " + Num(GetGlobal(var::acid_zit_die_limit)));
            SetGlobal(var::acid_zit_die_limit, 0);
        }
        if (frame == 5 || frame == 6)
            for (size_t i = 0; i < 3; ++i)
                if (CInstance* e = Find((*ids)[size_t(frame - 5) * 3 + i])) Kill(e, -1, 0);
        if (frame == 7) {
            for (int32_t f : {5, 6}) {
                int n = 0;
                // Counts the sounds that started, not the calls of the sound row, since the limit
                // concerns what is heard when three enemies die together. 668 and 669 are the set
                // kind 7 chooses from.
                for (const gameharness::SoundStart& s : run.harness.sounds) n += s.frame == f && (s.sound == 668 || s.sound == 669);
                run.harness.Report("frame " + std::to_string(f - 5) + ": " + std::to_string(n) + " acid sounds");
            }
        }
        const int32_t k = frame - 8;  // the puddle cases die one a frame from frame 7
        if (k >= 0 && size_t(k) < puddles.size()) {
            CInstance* e = Find((*ids)[6 + size_t(k)]);
            int n = 0;
            bool within = true;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.frame != frame - 1 || r.object != kAcidPuddle) continue;
                ++n;
                CInstance* p = Find(r.id);
                // The distance is taken on each axis separately, so the allowed area is a square
                // about the body. A puddle that can no longer be found also makes this false.
                within = within && p && e && std::fabs(Get(p, var::x) - Get(e, var::x)) <= puddles[size_t(k)].spread &&
                         std::fabs(Get(p, var::y) - Get(e, var::y)) <= puddles[size_t(k)].spread;
            }
            run.harness.Report("gloves " + Num(puddles[size_t(k)].gloves) + " plants " + Num(puddles[size_t(k)].plants) +
                               ": " + Range(n, puddles[size_t(k)].lo, puddles[size_t(k)].hi) + " puddles" +
                               (within ? "" : " too far"));
        }
        const int32_t d = frame - 7;
        if (d >= 0 && size_t(d) < puddles.size()) {
            // Both globals are set for each case just before its kill, since they keep their
            // values from the case before. The previous case has already been reported by then.
            SetGlobal(var::inv_rubber_gloves, puddles[size_t(d)].gloves);
            SetGlobal(var::artefact_deadly_plant, puddles[size_t(d)].plants);
            if (CInstance* e = Find((*ids)[6 + size_t(d)])) Kill(e, -1, 0);
        }
    };
    std::string expected = "started 2\nframe 0: 2 acid sounds\nframe 1: 2 acid sounds\n";
    for (const Puddles& p : puddles)
        expected += "gloves " + Num(p.gloves) + " plants " + Num(p.plants) + ": " + Range(p.lo, p.lo, p.hi) + " puddles\n";
    // The puddle enemies die in frames 7 to 10 and are reported in frames 8 to 11, which 13
    // covers.
    EXPECT_EQ(run.Run(13), expected);
}

// Kind 10 dies its other way by chance, unless a door stands within 50 of
// it; with no door at all it takes the first way.
TEST(EnemyDeath, PuffusDeathByTheDoor) {
    DeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto door = std::make_shared<double>(-1);
    // The way is drawn by chance, so many enemies are needed for both ways to turn up. A smaller
    // number makes it likelier that one is missing and the test fails without cause.
    constexpr int kFar = 24;
    run.setUp = [ids, door](int32_t, CInstance* c) {
        DeathRun::Log(c);
        // By the door, then many far from it, then one after it has gone.
        for (int i = 0; i < kFar + 2; ++i) {
            // Enemy 0 is about 14 from the door at (110, 110). The others start at x = 200, at
            // least 90 away on that axis alone and so well outside 50. The last one, i = 25, wraps
            // round to (200, 154).
            const double x = i == 0 ? 100 : 200 + 10 * (i % 25), y = i == 0 ? 100 : 150 + 4 * (i / 25);
            const double id = enemytest::Make(c, 10, x, y);
            ids->push_back(id);
            if (CInstance* e = Find(id)) Plain(e);
        }
        *door = playertest::MakeDoor(c, 110, 110);
    };
    run.beforeStep = [&run, ids, door](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame == 5)
            for (int i = 0; i <= kFar; ++i)
                if (CInstance* e = Find((*ids)[size_t(i)])) Kill(e, -1, 0);
        if (frame == 6) {
            // The door goes before the last enemy's step of death, so that enemy finds none in the
            // room. The 25 others died in frame 5 with the door still standing.
            BuiltinReal(c, c, builtin::instance_destroy, *door);
            if (CInstance* e = Find(ids->back())) Kill(e, -1, 0);
        }
        // Deaths of frames 5 and 6 are read together. That works because die_type stays on the
        // enemy and the noted calls are kept for the whole run.
        if (frame != 7) return;
        int ways[2] = {0, 0};
        std::string wrong;
        for (size_t i = 0; i < ids->size(); ++i) {
            CInstance* e = Find((*ids)[i]);
            if (!e) continue;
            const double type = Get(e, var::die_type);
            // Sounds and sprite have to agree with the way taken: 712 or 713 and sprite 1774 for
            // type 0, otherwise 726 or 727 and the corpse sprite. Plain set die_type to 0, so a 1
            // was written by the death itself.
            const std::vector<double> sounds = Eq(type, 0) ? std::vector<double>{712, 713} : std::vector<double>{726, 727};
            const bool sprite = Eq(Get(e, var::sprite_index), Eq(type, 0) ? 1774 : Get(e, var::dead));
            // Both sets have two sounds, so Chosen prints a "|" when a sound from the set was
            // played. Its absence means no sound or one of the other way.
            if (Chosen(run.Calls(game::row::PlaySound, (*ids)[i]), sounds).find('|') == std::string::npos || !sprite)
                wrong += " " + std::to_string(i);
            if (i == 0 || i + 1 == ids->size())
                run.harness.Report((i == 0 ? "by the door: " : "no door: ") + Num(type));
            else if (Eq(type, 0) || Eq(type, 1))
                ++ways[int(type)];
        }
        // The sum must equal kFar, so a missing enemy or a die_type other than 0 or 1 also ends in
        // "one way". This line is reported after the loop, which is why it comes last in the
        // expected text.
        run.harness.Report("far: " + std::string(ways[0] > 0 && ways[1] > 0 && ways[0] + ways[1] == kFar ? "both ways" : "one way") +
                           (wrong.empty() ? "" : ", look or sound wrong for" + wrong));
    };
    EXPECT_EQ(run.Run(8), "by the door: 1\nno door: 1\nfar: both ways\n");
}

}  // namespace enemies_death
