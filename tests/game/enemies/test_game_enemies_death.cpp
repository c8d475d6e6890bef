// The enemy's death: the die state, each kind's death effects, the kill rewards, the loot, the penguin's copy and the seagull's bomb.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemies_death {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;

// Kill stores this number in the enemy's state variable, and that alone starts a death. It is a
// double because the script variables are written as reals.
constexpr double kDieState = game::row::EnemyDieState;
constexpr int32_t kInert = game::object::o_swamp_roots_shadow;  // an object with no events: stands for what an enemy holds
// The tests find what a death threw out by comparing these ids with the object field of the
// harness's creation records, so an effect is counted even if it has already gone by the time of
// the report.
constexpr int32_t kSmoke = game::object::o_smoke, kSmokeSmall = game::object::o_smoke_small,
                  kAcidPuddle = game::object::o_acid_puddle, kAcidPart = game::object::o_acid_part,
                  kPuffusPuddle = game::object::o_puffus_puddle, kPuffusBubble = game::object::o_puffus_bubble,
                  kSnapperBodyPart = game::object::o_snapper_body_part, kSnapperDrop = game::object::o_snapper_drop,
                  kMudPart = game::object::o_mud_part, kMudPuddle = game::object::o_mud_puddle,
                  kMuckFlyPart = game::object::o_muck_fly_part, kPinkyBullet = game::object::o_pinky_bullet,
                  kVomitDropPart = game::object::o_vomit_drop_part, kTurnipBullet = game::object::o_turnip_bullet,
                  kFakePenguinBullet = game::object::o_fake_penguin_bullet,
                  kValuableItems = game::object::o_valuable_items, kGiftChest = game::object::o_gift_chest,
                  kTutorialEagle = game::object::o_tutorial_eagle, kDuplicate = game::object::o_duplicate_enemy,
                  kDuplicatePart = game::object::o_duplicate_enemy_part,
                  kDuplicateGlow = game::object::o_duplicate_enemy_glow, kExplosionBig = game::object::o_explosion_big,
                  kExplosionFire = game::object::o_explosion_fire, kExplosionRing = game::object::o_explosion_ring,
                  kExplosionMark = game::object::o_explosion_mark;

// The builtin takes the object last, after the depth, while this helper takes it first so that the
// depth can be left at 0. The same instance is passed as self and other, and the new instance's id
// comes back as a real for Find to look up.
inline double Make(CInstance* c, double object, double x, double y, double depth = 0) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
using gametest::Find;
// An instance that has been destroyed can still be found while it is merely marked, so both tests
// are needed. Without the mark check, something destroyed in the step just run could still be
// shown as living.
inline bool Exists(double id) { return Find(id) != nullptr && !Find(id)->IsMarked(); }

// What the enemy's creation may have given it that a case does not want:
// a carried pickup, the bomb, a copy's flag, the boss level's removal.
inline void Plain(CInstance* e) {
    using namespace script;
    // The id is read before the fields are reset below: once pl_ability_item is -1 nothing would
    // lead to the pickup any more, and it would stay in the room beside the enemy that no longer
    // holds it.
    const double item = Get(e, var::pl_ability_item);
    if (item >= 0) BuiltinReal(e, e, builtin::instance_destroy, item);
    Set(e, var::pl_ability_item, -1);
    Set(e, var::pl_ability_item_obj, 0);
    Set(e, var::seagull_bomb, 0);
    // A copy (first_gen 0) drops three times the loot and is not copied again, so the plain enemy
    // counts as first generation. A case that wants a copy must set its own value after Plain has
    // run, because Plain overwrites it; the same holds for the bomb and the boss level flags.
    Set(e, var::first_gen, 1);
    Set(e, var::destroy_self_in_boss_level, 0);
    Set(e, var::self_destroy_in_a_moment, 0);
    Set(e, var::die_sound_limit, 2);
    Set(e, var::die_type, 0);
    // Kind 27 would die of its own lifetime: it lives on until a case kills it.
    Set(e, var::blingy_timer, 1000);
    // It stands where it was made until a case kills it.
    enemytest::HoldStill(e);
}

// What the combat rules leave on a killed enemy.
inline void Kill(CInstance* e, double killer, double dir) {
    // Kill writes fields and runs nothing itself. Called from beforeStep, it lets the die state
    // run in that same frame's step, so a test can read the result from the next frame's
    // beforeStep on. A killer of -1 means no attacker. The direction is in degrees and may lie
    // outside 0 to 359: the cases also use -90 and 400.
    script::Set(e, var::enemy_lives, 0);
    script::Set(e, var::state, kDieState);
    script::Set(e, var::killed_by, killer);
    script::Set(e, var::knockoff_dir, dir);
}

// A run whose calls of the sound, loot and combat rows are noted by caller.
struct DeathRun : enemytest::EnemyRun {
    // "row self" -> the argument lists of each call, in order, each followed
    // by ss_amp and ss_f at the call.
    std::map<std::string, std::vector<std::vector<double>>> calls;
    // Set only by the test of the penguin's copy, whose run needs a level generator standing. The
    // test lets go of it again before its last frame is over.
    std::shared_ptr<playertest::SpawnAsGenerator> generator;

    // The watchers are installed here, before Run is called, so calls made while the room is being
    // set up are noted too. A test that wants the death's calls alone has to clear the list, as
    // the copy test does for its draws.
    DeathRun() {
        for (int32_t row : {game::row::PlaySound, game::row::PlayNewSound, game::row::DropLoot, game::row::HitEnemy,
                            game::row::SendToItemsEffect, game::row::irand})
            harness.WatchScript(row, [this, row](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                // The loot drop's own draws are the loot's, not the death's.
                if (row == game::row::irand && InLootDrop()) return;
                // Each noted call is a flat list: the call's own arguments as reals, then the two
                // shake values. A sound call with four arguments therefore has six entries, and
                // code that prints just the arguments stops two short of the end.
                std::vector<double> a;
                for (int i = 0; i < argc; ++i) a.push_back(ScriptValue_ToReal(*args[i]));
                // The screen shake as it stood when the call was made.
                a.push_back(script::GetGlobal(var::ss_amp));
                a.push_back(script::GetGlobal(var::ss_f));
                // Calls are kept by row and caller, so several enemies dying in one step do not
                // mix their sounds or loot. A call without a self is filed under -4.
                calls[std::to_string(row) + " " + std::to_string(self ? self->id : -4)].push_back(a);
            });
    }
    // Tells whether a loot drop is running by walking the script stack from the innermost record
    // outwards. Any depth counts, so a draw made by a script that the loot drop calls is left out
    // as well.
    static bool InLootDrop() {
        for (const StackTraceRecord* r = StackTrace_Head(); r; r = r->previous)
            if (r->name && std::string(r->name) == "tsl_Script_DropLoot") return true;
        return false;
    }
    // Looks a list up by the same text key the watcher writes, and for that the id is cut to an
    // integer: row 7 and self 100012.0 give "7 100012". A key without calls gets an empty list, so
    // callers need no check, and the returned reference lets a test clear the list.
    std::vector<std::vector<double>>& Calls(int32_t row, double self) {
        return calls[std::to_string(row) + " " + std::to_string(int32_t(self))];
    }
    // What the run's start leaves that a player's kill reads: the collection
    // log's counters (two rows of 34 entries at 0) and no surprise artefacts.
    static void Prepare(CInstance* controller) {
        // The counters are created for both rows although the tests look at row 1 alone. A later
        // difference or sum over the 34 entries then starts from numbers that exist.
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t entry = 0; entry < 34; ++entry)
                script::Set(controller, var::col_enm, 0, script::Element(row, entry));
        for (int32_t n = 0; n < 4; ++n) script::SetGlobal(var::artefact_surprise, 0, n);
    }
    // How many instances of each object were made in a frame.
    std::map<int32_t, int> MadeIn(int32_t frame) const {
        // Counts from the creation records, so instances already destroyed again are included. An
        // object that was not made has no entry, and reading it with the index operator gives 0.
        std::map<int32_t, int> made;
        for (const gameharness::InstanceRecord& r : harness.created)
            if (r.frame == frame) ++made[r.object];
        return made;
    }
};

// Turns a random count into fixed text. A count within the limits prints the limits and not
// itself, so Range(3, 3, 4) and Range(4, 3, 4) both give "3..4", while Range(5, 3, 4) gives "5"
// and makes the comparison show the real number. Equal limits print as one number.
inline std::string Range(int n, int lo, int hi) {
    if (n < lo || n > hi) return std::to_string(n);
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + ".." + std::to_string(hi);
}

// The sound a call played, shown as the set it was to be chosen from.
inline std::string Chosen(const std::vector<std::vector<double>>& plays, const std::vector<double>& set) {
    // With the set {590, 591}, a call of 591 with 12, 0 and -1 prints "590|591 12 0 -1", whichever
    // of the two was drawn. A sound outside the set prints its own number, and two plays are
    // joined by a comma, so a second death sound also breaks the match.
    if (plays.empty()) return "none";
    std::string out;
    for (const std::vector<double>& p : plays) {
        bool in = false;
        // The first argument is compared with each member of the set. An empty set matches
        // nothing, so a kind that should be silent but plays a sound shows that sound's number.
        for (double s : set) in = in || (!p.empty() && p[0] == s);
        std::string shown;
        if (in)
            for (double s : set) shown += (shown.empty() ? "" : "|") + Num(s);
        else
            shown = p.empty() ? "?" : Num(p[0]);
        // Entries 1 to 3 are the arguments after the sound. Both a watched call, which carries the
        // two shake values at its end, and the bare list of four that Expected builds are long
        // enough for this.
        if (p.size() >= 4) shown += " " + Num(p[1]) + " " + Num(p[2]) + " " + Num(p[3]);
        out += (out.empty() ? "" : ", ") + shown;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The first step of death, kind by kind.

struct Made {
    int32_t object;
    // Both limits are allowed counts; equal limits ask for an exact number.
    int lo, hi;
};
struct KindCase {
    // A row of the table of first steps. The same kind may appear in more than one row, as kind 27
    // does, when its death depends on the state it is killed in.
    double kind;
    std::string sprite;  // "dead" for the kind's corpse sprite, else the number
    double speed;
    std::vector<double> sounds;  // the set one is chosen from; empty: none
    std::vector<Made> made;
    // Written to blingy_timer just before the kill. It matters to kind 27, whose two rows expect
    // different sprites, speeds and sounds: 40 is a kill while time is left, 0 one after it has
    // run out.
    double blingy = 0;
};

// Builds the line that the report must equal, through the same Chosen and Range helpers, so both
// sides agree on the form by construction. Any sound of the set would do as the sample call; the
// first one is used, with the fixed arguments 12, 0 and -1.
inline std::string Expected(const KindCase& k) {
    std::string line = "kind " + Num(k.kind) + " sprite " + k.sprite + " frame 0 speed " + Num(k.speed) + " sound " +
                       (k.sounds.empty() ? "none" : Chosen({{k.sounds[0], 12, 0, -1}}, k.sounds)) + " made";
    // The lower limit is passed as the count since it is certain to lie within the limits, which
    // makes Range print the text a passing count prints.
    for (const Made& m : k.made) line += " " + std::to_string(m.object) + ":" + Range(m.lo, m.lo, m.hi);
    return line + " dead+1 cleaned\n";
}

// Each kind dies in a frame of its own, killed without an attacker: its corpse
// sprite and speed (or its own death animation), one death sound of its set,
// the debris its body throws out, the death counted and its bubble, ice and
// freeze gone with it.
TEST(EnemyDeath, FirstStepByKind) {
    // The row's place in the table decides its frame: row i is killed in frame 5 + i and reported
    // in frame 6 + i. Rows can be added freely, as the run's length and the expected text both
    // follow from the table. Kinds 5, 22 and 29 start no sound in this step.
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
    // The frames before this one let the room and its enemies settle, and the kills count from
    // here. The other tests use the same first frame, written out as 5.
    constexpr int32_t kFirst = 5;
    DeathRun run;
    // The lists live in shared pointers because the setup fills them long after this function has
    // handed the callbacks over, and the frame callback reads the same lists. The table itself is
    // captured by reference and was declared before the run, so it outlives it.
    auto ids = std::make_shared<std::vector<double>>();
    auto held = std::make_shared<std::vector<double>>();  // bubble, ice per enemy
    auto deadBefore = std::make_shared<double>(0);
    run.setUp = [&kinds, ids, held](int32_t, CInstance* c) {
        DeathRun::Prepare(c);
        for (size_t i = 0; i < kinds.size(); ++i) {
            // Ten enemies to a row, 40 apart, with 60 between the rows: row 12 of the table stands
            // at x 120, y 120.
            const double x = 40 + 40 * double(i % 10), y = 60 + 60 * double(i / 10);
            const double id = enemytest::Make(c, kinds[i].kind, x, y);
            CInstance* e = Find(id);
            // The id is stored before the check below, so that place i in the list stays table row
            // i even when an enemy could not be found.
            ids->push_back(id);
            if (!e) continue;
            Plain(e);
            const double bubble = Make(c, kInert, x, y - 20), ice = Make(c, kInert, x, y);
            held->push_back(bubble);
            held->push_back(ice);
            // A bubble the step keeps over the enemy until it is marked to go.
            if (CInstance* b = Find(bubble)) script::Set(b, var::destroy, 0);
            // The inert instances stand in for a real bubble and real ice. They have no events of
            // their own, so if one has gone at the report, something outside it removed it.
            script::Set(e, var::mumble_bubble, bubble);
            script::Set(e, var::ice_base, ice);
        }
    };
    // Reports the death of the frame before.
    auto report = [&run, &kinds, ids, held, deadBefore](int32_t frame) {
        // In frame 6 this is 0, the row killed in frame 5. The step has to lie between kill and
        // report, as nothing of the death exists until the enemy's own step has run.
        const int32_t k = frame - kFirst - 1;
        if (k < 0 || size_t(k) >= ids->size()) return;
        const KindCase& kc = kinds[size_t(k)];
        const double id = (*ids)[size_t(k)];
        CInstance* e = Find(id);
        if (!e) return run.harness.Report("kind " + Num(kc.kind) + " gone");
        using namespace script;
        // The sprite is compared with the enemy's own dead variable, so the table needs no corpse
        // number for each kind. Any other sprite prints as a number, which is how the kinds with
        // an animation of their own are written in the table.
        const double sprite = Get(e, var::sprite_index);
        std::string line = "kind " + Num(kc.kind) + " sprite " +
                           (Eq(sprite, Get(e, var::dead)) ? std::string("dead") : Num(sprite)) + " frame " +
                           Num(Get(e, var::image_index)) + " speed " + Num(Get(e, var::delta_image_speed)) +
                           " sound " + Chosen(run.Calls(game::row::PlaySound, id), kc.sounds) + " made";
        // The death ran in the previous frame, and what it made is recorded under that frame's
        // number.
        std::map<int32_t, int> made = run.MadeIn(frame - 1);
        for (const Made& m : kc.made) {
            line += " " + std::to_string(m.object) + ":" + Range(made[m.object], m.lo, m.hi);
            // Listed objects are taken out once shown, so what remains in the map is what the row
            // did not ask for.
            made.erase(m.object);
        }
        // Debris of another kind's death would be this death's too (nothing
        // else makes it); what living enemies make meanwhile is not counted.
        for (const auto& [object, n] : made) {
            bool debris = false;
            for (const KindCase& other : kinds)
                for (const Made& m : other.made) debris = debris || m.object == object;
            // An extra entry lengthens the line and fails the match. Smoke from a kind whose row
            // lists none would show up here, for example, because other rows name smoke as debris.
            if (debris) line += " also " + std::to_string(object) + ":" + std::to_string(n);
        }
        // The total is compared with its value just before the kill, so the deaths of earlier rows
        // do not count. With one kill in a frame, the difference must be exactly 1.
        line += " dead+" + Num(GetGlobal(var::enemies_dead) - *deadBefore);
        // Bubble and ice were stored in pairs: row 3 has its bubble at place 6 and its ice at
        // place 7.
        const double bubble = (*held)[size_t(2 * k)], ice = (*held)[size_t(2 * k + 1)];
        // Both the held instances and the fields that named them must be cleared. The two fields
        // end on different values, -1 for the bubble and -4 for the ice, so one check cannot serve
        // for both. freeze_time was 30 at the kill, so 0 shows that the death ended it.
        const bool cleaned = !Exists(bubble) && Eq(Get(e, var::mumble_bubble), -1) && !Exists(ice) &&
                             Eq(Get(e, var::ice_base), -4) && Eq(Get(e, var::freeze_time), 0) &&
                             Eq(Get(e, var::die_frame_first), 0);
        run.harness.Report(line + (cleaned ? " cleaned" : " not cleaned"));
        // The reported corpse holds its frame: its death animation's end (kind
        // 5's burst, say) would throw debris into a later kind's frame.
        Set(e, var::delta_image_speed, 0);
    };
    // Each frame reports the last frame's death, then kills the next enemy.
    run.beforeStep = [report, &run, &kinds, ids, deadBefore](int32_t frame, CInstance*) {
        // The report has to come first: it reads the death count stored before the last kill, and
        // the lines below overwrite that with the count for the next one.
        report(frame);
        const int32_t i = frame - kFirst;
        if (i < 0 || size_t(i) >= ids->size()) return;
        CInstance* e = Find((*ids)[size_t(i)]);
        if (!e) return run.harness.Report("no enemy of kind " + Num(kinds[size_t(i)].kind));
        script::Set(e, var::freeze_time, 30);
        // Replaces the 1000 that Plain gave to keep kind 27 alive. For rows without a value this
        // writes 0.
        script::Set(e, var::blingy_timer, kinds[size_t(i)].blingy);
        *deadBefore = script::GetGlobal(var::enemies_dead);
        // No attacker is named, so no reward, log entry or player effect mixes with the debris
        // being counted.
        Kill(e, -1, 0);
    };
    std::string expected;
    for (const KindCase& k : kinds) expected += Expected(k);
    // The last row dies in frame 5 + n - 1 and is reported in frame 5 + n, so for n rows the run
    // needs 5 + n + 1 frames.
    EXPECT_EQ(run.Run(kFirst + int32_t(kinds.size()) + 1), expected);
}

// What a kind's attack left running ends with it; a kind with no clean-up of
// its own keeps its attack alarm; a carried gun is hidden.
TEST(EnemyDeath, KindsCleanUpWhatTheirAttackLeft) {
    DeathRun run;
    struct Case {
        double kind;
        std::string expected;
    };
    // The order matters here: the setup tells the two rows of kind 12 and the two of kind 15 apart
    // by their place (1 and 4), so a row added above them would need those numbers changed. Each
    // expected text lists the values the fields must have after the first step of death.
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
        {18, "shadow 3322 goes soon 1"},
        {0, "alarm running"},
        {2, "gun hidden"},  // a kind that carries a gun
    };
    auto ids = std::make_shared<std::vector<double>>();
    auto held = std::make_shared<std::vector<double>>();
    run.setUp = [&cases, ids, held](int32_t, CInstance* c) {
        using namespace script;
        DeathRun::Prepare(c);
        for (size_t i = 0; i < cases.size(); ++i) {
            const double x = 40 + 40 * double(i), y = 100;
            const double id = enemytest::Make(c, cases[i].kind, x, y);
            ids->push_back(id);
            CInstance* e = Find(id);
            const double h = Make(c, kInert, x, y);
            held->push_back(h);
            if (!e) continue;
            Plain(e);
            // Alarm 7 is started on each enemy, well above what could run out before the report.
            // Kinds 25 and 26 must stop it (-1), while kind 0 must leave it running, which shows
            // that the clean-up belongs to the kind.
            Set(e, var::delta_alarm, 50, 7);
            const double shadow = Get(e, var::enemy_shadow);
            switch (int(cases[i].kind)) {
                case 8:
                    // The enemy and its shadow are hidden and the shadow is halved, so that
                    // visible 1 and a scale of 1 in the report can come from nothing but a change
                    // made after this setup.
                    Set(e, var::visible, 0);
                    SetOf(int32_t(shadow), var::visible, 0);
                    SetOf(int32_t(shadow), var::image_xscale, 0.5);
                    SetOf(int32_t(shadow), var::image_yscale, 0.5);
                    break;
                case 12:
                    // Row 1 gets a loop that can be heard and must end at volume 0. The other row
                    // starts below 0 and must still read -0.5, which tells a loop that was
                    // silenced from one that was not touched.
                    SetOf(int32_t(h), var::loop_volume, i == 1 ? 0.7 : -0.5);
                    Set(e, var::creep_attack_sound, h);
                    Set(e, var::can_take_damage, 0);
                    break;
                case 15:
                case 21:
                    // Kinds 15 and 21 both hold a charge sound and share this setup. The guide is
                    // set for both, but reported for kind 15 alone.
                    Set(e, var::show_guide, 1);
                    Set(e, var::fire_ready_sound, h);
                    // Row 4 loses its charge sound before the death while the field still holds
                    // the old id. The expected "charge kept" means that this stale id is left in
                    // the field and not replaced by -4.
                    if (i == 4) BuiltinReal(c, c, builtin::instance_destroy, h);
                    break;
                case 23: Set(e, var::tongue_id, h); break;
                case 25:
                    Set(e, var::peep_laser, h);
                    // The laser is not expected to be destroyed at once: death sets its disappear
                    // flag, which starts at 0 here so that the change can be seen.
                    SetOf(int32_t(h), var::disappear, 0);
                    break;
                // The gun is made visible first, or a gun that was hidden from the start would
                // pass for one hidden by the death.
                case 2: SetOf(int32_t(Get(e, var::enemy_gun)), var::visible, 1); break;
                default: break;
            }
        }
    };
    run.beforeStep = [&run, &cases, ids, held](int32_t frame, CInstance*) {
        using namespace script;
        for (size_t i = 0; i < ids->size(); ++i) {
            CInstance* e = Find((*ids)[i]);
            if (!e) continue;
            // All the cases die together in frame 5 and are read in frame 6. That works because
            // each enemy holds things of its own, and the reports follow the table's order.
            if (frame == 5) Kill(e, -1, 0);
            if (frame != 6) continue;
            const double h = (*held)[i];
            // Null once the held instance has gone. The fields read through it then print -99, a
            // number none of the cases expects.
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
                    line += " loop " + Num(hi ? Get(hi, var::loop_volume) : -99) + " damage " +
                            Num(Get(e, var::can_take_damage));
                    break;
                case 15:
                case 21:
                    if (Eq(cases[i].kind, 15)) line += " guide " + Num(Get(e, var::show_guide));
                    // There are three outcomes. A field that still holds the old id prints "kept";
                    // otherwise the text says whether the sound instance still lives and which
                    // value the field has now, so "gone -4" needs both the destruction and the
                    // reset.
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
                case 18:
                    // Plain set self_destroy_in_a_moment to 0, so the 1 expected here was set by
                    // the death. The shadow must have taken sprite 3322, the one kind 18 itself
                    // shows in its first step.
                    line += " shadow " + Num(GetOf(int32_t(shadow), var::sprite_index)) + " goes soon " +
                            Num(Get(e, var::self_destroy_in_a_moment));
                    break;
                case 2: {
                    // The gun is looked up only if the enemy says that it has one, so a kind 2
                    // without a gun is reported as such and not taken for a hidden gun.
                    CInstance* gun = Eq(Get(e, var::have_gun), 1) ? Find(Get(e, var::enemy_gun)) : nullptr;
                    line += !gun ? " no gun" : Eq(Get(gun, var::visible), 0) ? " gun hidden" : " gun shown";
                    break;
                }
                default:
                    line += std::string(Gt(Get(e, var::delta_alarm, 7), 0) ? " alarm running" : " alarm stopped");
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
    // The rows are gloves, plants, the least and the most puddles, and the spread. Without gloves
    // two plants give 3 + 2 * 2 = 7 puddles. With gloves the 1 to 2 puddles become 3 to 4 for one
    // plant. The spread grows by 1 for each plant: 10, 11, 12.
    const std::vector<Puddles> puddles = {{0, 0, 3, 3, 10}, {1, 0, 1, 2, 10}, {0, 2, 7, 7, 12}, {1, 1, 3, 4, 11}};
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [ids](int32_t, CInstance* c) {
        DeathRun::Prepare(c);
        // The first six enemies are two groups of three for the sound count, at places 0 to 2 and
        // 3 to 5. The four made after them, from place 6 on, are for the puddle cases.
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
            // Read in the frame after three deaths: the counter stands at 2 and not 3, and still
            // holds its value. It is then set to 0 by hand, so the second group can start two
            // sounds of its own in this frame.
            run.harness.Report("started " + Num(GetGlobal(var::acid_zit_die_limit)));
            SetGlobal(var::acid_zit_die_limit, 0);
        }
        // Frame 5 kills places 0 to 2 and frame 6 places 3 to 5. In frame 6 the reset above has
        // already happened, which the second count of 2 depends on.
        if (frame == 5 || frame == 6)
            for (size_t i = 0; i < 3; ++i)
                if (CInstance* e = Find((*ids)[size_t(frame - 5) * 3 + i])) Kill(e, -1, 0);
        if (frame == 7) {
            for (int32_t f : {5, 6}) {
                int n = 0;
                // The sounds are counted from what was really started, not from the script calls,
                // and either of the two death sounds counts. Frames 5 and 6 are shown as 0 and 1.
                for (const gameharness::SoundStart& s : run.harness.sounds)
                    n += s.frame == f && (s.sound == game::sound::snd_twin_walker_death_1 ||
                                          s.sound == game::sound::snd_twin_walker_death_2);
                run.harness.Report("frame " + std::to_string(f - 5) + ": " + std::to_string(n) + " acid sounds");
            }
        }
        // Frame 8 reports the first puddle case, which was killed in frame 7. This block stands
        // above the next kill, so the report of one case and the kill of the next share a frame.
        const int32_t k = frame - 8;  // the puddle cases die one a frame from frame 7
        if (k >= 0 && size_t(k) < puddles.size()) {
            CInstance* e = Find((*ids)[6 + size_t(k)]);
            int n = 0;
            bool within = true;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.frame != frame - 1 || r.object != kAcidPuddle) continue;
                ++n;
                CInstance* p = Find(r.id);
                // The distance is checked on each axis by itself, so the allowed area is a square
                // around the body. With a spread of 10, a puddle at 9 and 9 passes. A puddle or
                // body that cannot be found counts as too far.
                within = within && p && e && std::fabs(Get(p, var::x) - Get(e, var::x)) <= puddles[size_t(k)].spread &&
                         std::fabs(Get(p, var::y) - Get(e, var::y)) <= puddles[size_t(k)].spread;
            }
            run.harness.Report("gloves " + Num(puddles[size_t(k)].gloves) + " plants " + Num(puddles[size_t(k)].plants) +
                               ": " + Range(n, puddles[size_t(k)].lo, puddles[size_t(k)].hi) + " puddles" +
                               (within ? "" : " too far"));
        }
        const int32_t d = frame - 7;
        if (d >= 0 && size_t(d) < puddles.size()) {
            // Gloves and plants are global, so they are set right before the kill of the one case
            // they belong to. Four cases can follow each other this way in one run.
            SetGlobal(var::inv_rubber_gloves, puddles[size_t(d)].gloves);
            SetGlobal(var::artefact_deadly_plant, puddles[size_t(d)].plants);
            if (CInstance* e = Find((*ids)[6 + size_t(d)])) Kill(e, -1, 0);
        }
    };
    std::string expected = "started 2\nframe 0: 2 acid sounds\nframe 1: 2 acid sounds\n";
    for (const Puddles& p : puddles)
        expected += "gloves " + Num(p.gloves) + " plants " + Num(p.plants) + ": " + Range(p.lo, p.lo, p.hi) + " puddles\n";
    EXPECT_EQ(run.Run(13), expected);
}

// Kind 10 dies its other way by chance, unless a door stands within 50 of
// it; with no door at all it takes the first way.
TEST(EnemyDeath, PuffusDeathByTheDoor) {
    DeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto door = std::make_shared<double>(-1);
    // The number of enemies left to chance. There have to be enough for both ways of dying to turn
    // up in one run, as the test fails if all 24 die alike.
    constexpr int kFar = 24;
    run.setUp = [ids, door](int32_t, CInstance* c) {
        DeathRun::Prepare(c);
        // By the door, then many far from it, then one after it has gone.
        for (int i = 0; i < kFar + 2; ++i) {
            // Place 0 stands about 14 from the door made at 110, 110. The far ones start at 210,
            // 150, more than 100 away and so well beyond the limit of 50. The last place stands
            // alone in the row below and is kept for the case without a door.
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
            // The door has to go before the last enemy is killed, since that death must find no
            // door in the room at all.
            BuiltinReal(c, c, builtin::instance_destroy, *door);
            if (CInstance* e = Find(ids->back())) Kill(e, -1, 0);
        }
        if (frame != 7) return;
        int ways[2] = {0, 0};
        std::string wrong;
        for (size_t i = 0; i < ids->size(); ++i) {
            CInstance* e = Find((*ids)[i]);
            if (!e) continue;
            const double type = Get(e, var::die_type);
            // The way of dying decides both look and sound. With die_type 0 the body shows the
            // contact burst and one of 712 and 713 plays; with 1 it shows the corpse and one of
            // 726 and 727. Plain set the field to 0, so a 1 was chosen by the death itself.
            const std::vector<double> sounds = Eq(type, 0) ? std::vector<double>{712, 713} : std::vector<double>{726, 727};
            const bool sprite =
                Eq(Get(e, var::sprite_index), Eq(type, 0) ? game::sprite::s_enemy_contact_burst : Get(e, var::dead));
            // Chosen prints a bar only when the played sound belongs to the set. No sound, or one
            // from the other set, has no bar, and the enemy's place is then listed as wrong.
            if (Chosen(run.Calls(game::row::PlaySound, (*ids)[i]), sounds).find('|') == std::string::npos || !sprite)
                wrong += " " + std::to_string(i);
            if (i == 0 || i + 1 == ids->size())
                run.harness.Report((i == 0 ? "by the door: " : "no door: ") + Num(type));
            else if (Eq(type, 0) || Eq(type, 1))
                ++ways[int(type)];
        }
        // "both ways" needs each way at least once and a sum of 24, so an enemy that has vanished
        // or has some other die_type fails the test too.
        run.harness.Report("far: " + std::string(ways[0] > 0 && ways[1] > 0 && ways[0] + ways[1] == kFar ? "both ways" : "one way") +
                           (wrong.empty() ? "" : ", look or sound wrong for" + wrong));
    };
    EXPECT_EQ(run.Run(8), "by the door: 1\nno door: 1\nfar: both ways\n");
}

// A player's kill pays the player: the daily run's score, the surprise
// bullets thrown from 3 along the blow with the effect shown in the killer's
// list, a kill of the kind in the collection log. A kill without an attacker
// or by anything but a player pays nothing.
TEST(EnemyDeath, KillRewardsGoToThePlayer) {
    struct Case {
        double kind;
        std::string killer;  // "player", "none", "enemy"
        double daily, surprise, dir;
        std::string expected;
    };
    // The cases with daily 1 expect 9 points * 1.5 = 13.5 for a player's kill. Rows three and four
    // turn both rewards on but name no player as the killer, so they must pay nothing. The log
    // number is the entry that went up by one: kind 1 counts in entry 6, kind 21 in entry 26.
    const std::vector<Case> cases = {
        {0, "player", 1, 0, 0, "score +13.5 log 0 bullets 0 effect none"},
        {1, "player", 0, 0, 0, "score +0 log 6 bullets 0 effect none"},
        {29, "player", 1, 0, 0, "score +13.5 log none bullets 0 effect none"},
        {3, "none", 1, 2, 0, "score +0 log none bullets 0 effect none"},
        {4, "enemy", 1, 2, 0, "score +0 log none bullets 0 effect none"},
        {2, "player", 0, 2, -90, "score +0 log 7 bullets 2 from 0,3 dir -110..-70 damage 3 knock 3 0.1 owner player"
                                 " effect 5 2998 0 240 0"},
        {21, "player", 0, 1, 400, "score +0 log 26 bullets 1 from 3*cos40,-3*sin40 dir 20..60 damage 3 knock 3 0.1 owner player"
                                  " effect 5 2998 0 240 0"},
    };
    DeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto other = std::make_shared<double>(-1);
    auto score = std::make_shared<double>(0);
    auto log = std::make_shared<std::vector<double>>();
    run.setUp = [&cases, ids, other](int32_t, CInstance* c) {
        DeathRun::Prepare(c);
        script::Set(c, var::daily_mp, 1.5, 0);
        script::SetGlobal(var::mp_enemies_damage, 1.6);
        for (size_t i = 0; i < cases.size(); ++i) {
            const double id = enemytest::Make(c, cases[i].kind, 60 + 50 * double(i), 120);
            ids->push_back(id);
            if (CInstance* e = Find(id)) {
                Plain(e);
                // With the multiplier of 1.5 set above this makes 13.5, a result that neither
                // number gives alone, so the test sees that both are used.
                script::Set(e, var::enemy_points, 9);
            }
        }
        *other = enemytest::Make(c, 0, 400, 240);
    };
    run.beforeStep = [&run, &cases, ids, other, score, log](int32_t frame, CInstance* c) {
        using namespace script;
        CInstance* player = run.PlayerIn(0);
        const int32_t k = frame - 6;
        if (k >= 0 && size_t(k) < cases.size()) {
            CInstance* e = Find((*ids)[size_t(k)]);
            // The score is set to 100 before each kill and compared with that, so no case depends
            // on what the one before it earned.
            std::string line = "score +" + Num(Get(c, var::daily_score) - *score) + " log ";
            std::string entries;
            for (int32_t j = 0; j < 34; ++j) {
                // Entries are compared with the copy taken before the kill. A rise of exactly 1
                // prints the bare entry, any other change adds its size, so a double count in
                // entry 6 would read "6+2".
                const double v = Get(c, var::col_enm, Element(1, j)) - (*log)[size_t(j)];
                if (v != 0) entries += (entries.empty() ? "" : ",") + std::to_string(j) + (v == 1 ? "" : "+" + Num(v));
            }
            line += entries.empty() ? "none" : entries;
            int n = 0;
            std::string bullet;
            for (const gameharness::InstanceRecord& r : run.harness.created) {
                if (r.frame != frame - 1 || r.object != kPinkyBullet) continue;
                ++n;
                CInstance* b = Find(r.id);
                if (!b || !e) continue;
                // The remainder brings 400 down to 40 and leaves -90 as it is. Position and
                // direction are both checked against this reduced angle.
                const double d = std::fmod(cases[size_t(k)].dir, 360.0), dir = Get(b, var::dir);
                const double dx = Get(b, var::x) - Get(e, var::x), dy = Get(b, var::y) - Get(e, var::y);
                // The screen's y grows downwards, so the sine is subtracted: a blow at -90 throws
                // from 3 below the body, printed as 0,3. The small tolerance covers the rounding
                // of the stored positions.
                const bool along = std::fabs(dx - 3 * std::cos(d * M_PI / 180)) < 1e-3 &&
                                   std::fabs(dy + 3 * std::sin(d * M_PI / 180)) < 1e-3;
                // Two directions have a written form, -90 and 40; any other angle that fits would
                // be printed in the form for 40, so a case with a new direction needs its own text
                // here. A bullet in the wrong place prints its real offset.
                bullet = std::string(" from ") + (along ? (d == -90 ? "0,3" : "3*cos40,-3*sin40") : Num(dx) + "," + Num(dy)) +
                         " dir " + (dir >= d - 20 && dir <= d + 20 && dir == std::floor(dir - d) + d
                                        ? Num(d - 20) + ".." + Num(d + 20)
                                        : Num(dir)) +
                         " damage " + Num(Get(b, var::bullet_damage)) + " knock " + Num(Get(b, var::bullet_hit_knockoff)) +
                         " " + Num(Get(b, var::bullet_hit_knockoff_fade)) + " owner " +
                         (player && Eq(Get(b, var::owner), player->id) ? "player" : Num(Get(b, var::owner)));
            }
            line += " bullets " + std::to_string(n) + bullet + " effect ";
            const auto& effects = run.Calls(game::row::SendToItemsEffect, (*ids)[size_t(k)]);
            std::string shown;
            for (const auto& a : effects)
                for (size_t v = 0; v + 2 < a.size(); ++v) shown += (shown.empty() ? "" : " ") + Num(a[v]);
            run.harness.Report(line + (shown.empty() ? "none" : shown));
        }
        const int32_t i = frame - 5;
        if (i < 0 || size_t(i) >= cases.size() || !player) return;
        const Case& kc = cases[size_t(i)];
        // Run mode 2 stands for the daily run in these cases and 0 for one without a daily score.
        // It is global and so set anew before each kill.
        SetGlobal(var::run, kc.daily ? 2 : 0);
        SetGlobal(var::artefact_surprise, kc.surprise, 0);
        Set(player, var::story_id, 5);
        Set(c, var::daily_score, 100);
        *score = 100;
        log->clear();
        for (int32_t j = 0; j < 34; ++j) log->push_back(Get(c, var::col_enm, Element(1, j)));
        // The three words of the table become ids at the time of the kill. The enemy killer is a
        // living one that stands apart and takes no part otherwise, so it is a valid attacker that
        // is not a player.
        const double killer = kc.killer == "player" ? double(player->id) : kc.killer == "enemy" ? *other : -1;
        if (CInstance* e = Find((*ids)[size_t(i)])) Kill(e, killer, kc.dir);
    };
    std::string expected;
    for (const Case& c : cases) expected += c.expected + "\n";
    EXPECT_EQ(run.Run(7 + int32_t(cases.size())), expected);
}

// Every kind a player kills counts once in its own collection-log entry, all
// dying in one step; the entries of the static enemies and kind 29 count none.
TEST(EnemyDeath, EachKindsKillCountsInItsLogEntry) {
    DeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    run.setUp = [ids](int32_t, CInstance* c) {
        DeathRun::Prepare(c);
        for (int32_t kind = 0; kind <= 29; ++kind) {
            const double id = enemytest::Make(c, kind, 30 + 40 * (kind % 11), 60 + 80 * (kind / 11));
            ids->push_back(id);
            if (CInstance* e = Find(id)) Plain(e);
        }
    };
    run.beforeStep = [&run, ids](int32_t frame, CInstance* c) {
        CInstance* player = run.PlayerIn(0);
        // All thirty die in one step by the same player. A counter that was written once for the
        // step, and not once for each death, would show up as a missing or too small entry.
        if (frame == 5 && player)
            for (double id : *ids)
                if (CInstance* e = Find(id)) Kill(e, player->id, 0);
        if (frame != 6) return;
        std::string row;
        for (int32_t entry = 0; entry < 34; ++entry) {
            const double v = script::Get(c, var::col_enm, script::Element(1, entry));
            if (v != 0) row += (row.empty() ? "" : " ") + std::to_string(entry) + ":" + Num(v);
        }
        run.harness.Report(row);
    };
    std::map<int32_t, int> counts;
    // Kinds may share an entry, so the expected counts are added up from the kind-to-entry table.
    // The map is sorted by entry, which matches the rising order in which the report walks the 34
    // entries.
    for (int32_t entry : enemytest::kKindEntry) ++counts[entry];
    std::string expected;
    for (const auto& [entry, n] : counts) expected += (expected.empty() ? "" : " ") + std::to_string(entry) + ":" + std::to_string(n);
    EXPECT_EQ(run.Run(7), expected + "\n");
}

// ---------------------------------------------------------------------------
// Loot: the loot drop's calls, by kind and by where the run is.

struct LootCase {
    std::string name;
    double kind;
    std::string expected;  // the drop calls: six chances, then how it is thrown
    // The place the run is in at the kill, with location 1 for a boss level. The defaults are an
    // ordinary level of world 1 in the first loop, so a case names just what differs from that.
    double location = 0, world = 1, loop = 1, level = 1;
    // The boost raises the artefact chance for the first two kills that qualify and counts them
    // here, so the default of 2 means that it is used up and out of the way. With -1 a case goes
    // on from what the one before left, which ties it to its place in the list.
    double adjusted = 2;  // artefact_drop_adjusted before the kill; -1 leaves it
    double firstGen = 1, rng = 0, sand = 0, tutorial = 0, blingy = 0;
    std::string killer = "none";  // or "player"
    double skin = 0, pickup = -1;  // the killer's skin; the carried pickup's kind (-1: none)
    // Such kinds drop nothing in their first step, so the test itself signals the end of the
    // animation in the following frame.
    bool late = false;  // the loot waits for the death animation's end
};

// One call, its chances as they stand and its throw by name: "common" back
// toward the blow from within 1 of the body, "any" any whole direction from
// the body itself, else the direction and the offset from the body.
// A throw that fits both (a whole direction that happens to lie within 10 of
// the way back, from the body itself) is named as the case expects.
inline std::string LootCall(const std::vector<double>& a, CInstance* e, double player, bool expectAny = false) {
    // A loot call has eleven arguments: six chances, the direction, the speed, the x and y it
    // starts from, and the killer. With the two shake values the list is thirteen long.
    if (a.size() != 13 || !e) return "bad call";
    const std::string line = gametest::Fields(gametest::kLootChances, a.data(), Num);
    using script::Get;
    const double x = Get(e, var::x), y = Get(e, var::y), back = Get(e, var::knockoff_dir) + 180;
    // How far the throw is from straight back. The cases are struck at 30, so back is 210 and a
    // common throw lies between 200 and 220 in whole degrees, from a whole position within 1 of
    // the body on each axis.
    const double off = a[6] - back;
    const bool common = off >= -10 && off <= 10 && off == std::floor(off) && std::fabs(a[8] - x) <= 1 &&
                        std::fabs(a[9] - y) <= 1 && a[8] == std::floor(a[8]) && a[9] == std::floor(a[9]);
    const bool any = a[6] >= 0 && a[6] <= 359 && a[6] == std::floor(a[6]) && a[8] == x && a[9] == y;
    std::string how;
    // A direction of 205 from exactly the body fits both forms. It reads as common unless the case
    // expects any, so the same draw cannot fail one kind of case by chance.
    if (common && !(expectAny && any))
        how = "throw=common";
    else if (any)
        how = "throw=any";
    else
        how = gametest::Fields({{"dir", Num(a[6])},
                                {"dx", (a[8] - x >= 0 ? "+" : "") + Num(a[8] - x)},
                                {"dy", (a[9] - y >= 0 ? "+" : "") + Num(a[9] - y)}});
    const std::string killer = a[10] == player ? "player" : Num(a[10]);
    return line + " " + how + " " + gametest::Fields({{"speed", Num(a[7])}, {"killer", killer}});
}

TEST(EnemyDeath, LootByKindAndPlace) {
    const std::string k1 = "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 throw=common speed=3.5 killer=-1";
    std::vector<LootCase> cases;
    // The case is passed by value, so one variable can be filled again and again. Each assignment
    // from braces builds a new case and puts the fields it does not name back to their defaults,
    // which is why the special settings follow it.
    auto add = [&cases](LootCase c) { cases.push_back(std::move(c)); };
    {
        LootCase c{"first boost", 1, "coins=7 keys=0.9 hearts=4 items=0 artefacts=45 abilities=0 throw=common"
                                     " speed=3.5 killer=-1 / boosts 1"};
        c.adjusted = 0;
        add(c);
        // The artefact chance is 45 again and the counter goes from 1 to 2, because -1 keeps what
        // the first case left. These three cases have to stay next to each other in this order.
        c = {"second boost", 1, "coins=7 keys=0.9 hearts=4 items=0 artefacts=45 abilities=0 throw=common speed=3.5"
                                " killer=-1 / boosts 2"};
        c.adjusted = -1;
        add(c);
        c = {"boosts spent", 1, k1 + " / boosts 2"};
        c.adjusted = -1;
        add(c);
        c = {"level 0 no boost", 1, k1 + " / boosts 0"};
        c.adjusted = 0;
        c.level = 0;
        add(c);
        c = {"kind 0 no boost", 0, "coins=4.9 keys=0 hearts=2.5 items=0 artefacts=0 abilities=0 throw=common speed=3.5"
                                   " killer=-1 / boosts 0"};
        c.adjusted = 0;
        add(c);
        c = {"kind 7 no boost", 7, "coins=4.9 keys=0 hearts=2.5 items=0 artefacts=0 abilities=0 throw=common speed=3.5"
                                   " killer=-1 / boosts 0"};
        c.adjusted = 0;
        add(c);
        // A copy's chances are three times the plain ones: 7 * 3 = 21 coins, 0.9 * 3 = 2.7 keys, 4
        // * 3 = 12 hearts. The boost is tripled as well, 45 * 3 = 135, as the next case shows.
        c = {"copy", 1, "coins=21 keys=2.7 hearts=12 items=0 artefacts=21 abilities=0 throw=common speed=3.5 killer=-1"};
        c.firstGen = 0;
        add(c);
        c = {"copy boosted", 1, "coins=21 keys=2.7 hearts=12 items=0 artefacts=135 abilities=0 throw=common speed=3.5"
                                " killer=-1 / boosts 1"};
        c.firstGen = 0;
        c.adjusted = 0;
        add(c);
        add({"kind 3 level 1", 3, "coins=16 keys=0.9 hearts=5 items=0 artefacts=7 abilities=0 throw=common speed=3.5"
                                  " killer=-1"});
        c = {"kind 8 level 3", 8, "coins=13 keys=0.9 hearts=5 items=0 artefacts=7 abilities=0 throw=common speed=3.5"
                                  " killer=-1"};
        c.level = 3;
        add(c);
        c = {"kind 9 loop 2", 9, "coins=13 keys=0.9 hearts=5 items=0 artefacts=7 abilities=0 throw=common speed=3.5"
                                 " killer=-1"};
        c.loop = 2;
        add(c);
        // The extras for kind and level are added before the tripling: 57 coins are 3 * 19,
        // against 16 for the same kind on level 1, and 15 hearts are 3 * 5.
        c = {"kind 3 copy level 2", 3, "coins=57 keys=2.7 hearts=15 items=0 artefacts=21 abilities=0 throw=common"
                                       " speed=3.5 killer=-1"};
        c.level = 2;
        c.firstGen = 0;
        add(c);
        c = {"boss kind 2", 2, "coins=0 keys=0 hearts=1 items=0 artefacts=0 abilities=0 throw=common speed=3.5"
                               " killer=-1"};
        c.location = 1;
        add(c);
        c = {"boss kind 8", 8, "coins=0 keys=0 hearts=1 items=0 artefacts=0 abilities=0 throw=common speed=3.5"
                               " killer=-1"};
        c.location = 1;
        add(c);
        // Hearts are generous (15) for kinds 0 and 7 at the boss of world 0 in the first loop. The
        // cases after this one show that a later world or a second loop brings the plain 2.5 back,
        // and that a copy gets 45.
        c = {"first boss kind 0", 0, "coins=0 keys=0 hearts=15 items=0 artefacts=0 abilities=0 throw=common speed=3.5"
                                     " killer=-1"};
        c.location = 1;
        c.world = 0;
        add(c);
        c = {"first boss kind 7 copy", 7, "coins=0 keys=0 hearts=45 items=0 artefacts=0 abilities=0 throw=common"
                                          " speed=3.5 killer=-1"};
        c.location = 1;
        c.world = 0;
        c.firstGen = 0;
        add(c);
        c = {"later boss kind 0", 0, "coins=0 keys=0 hearts=2.5 items=0 artefacts=0 abilities=0 throw=common speed=3.5"
                                     " killer=-1"};
        c.location = 1;
        c.world = 2;
        add(c);
        c = {"first boss loop 2 kind 7", 7, "coins=0 keys=0 hearts=2.5 items=0 artefacts=0 abilities=0 throw=common"
                                            " speed=3.5 killer=-1"};
        c.location = 1;
        c.world = 0;
        c.loop = 2;
        add(c);
        // The artefact chance becomes 100 even for kind 0, whose own chance is 0, so it is set and
        // not multiplied. The other chances stay as they are.
        c = {"certain artefact kind 0", 0, "coins=4.9 keys=0 hearts=2.5 items=0 artefacts=100 abilities=0 throw=common"
                                           " speed=3.5 killer=-1"};
        c.rng = 3;
        add(c);
        c = {"certain artefact kind 1", 1, "coins=7 keys=0.9 hearts=4 items=0 artefacts=100 abilities=0 throw=common"
                                           " speed=3.5 killer=-1"};
        c.rng = 3;
        add(c);
        // The drop is still called, with each chance at 0, and the killer is passed on. "none"
        // would mean that no call was made at all, as in the sand case.
        c = {"kind 18", 18, "coins=0 keys=0 hearts=0 items=0 artefacts=0 abilities=0 throw=any speed=3.5 killer=player"};
        c.killer = "player";
        add(c);
        c = {"kind 18 boss", 18, "coins=0 keys=0 hearts=0 items=0 artefacts=0 abilities=0 throw=any speed=3.5 killer=-1"};
        c.location = 1;
        add(c);
        c = {"kind 27 in time", 27, "coins=600 keys=0 hearts=0 items=0 artefacts=0 abilities=0 throw=any speed=3.5"
                                    " killer=-1"};
        c.killer = "player";
        c.blingy = 40;
        c.late = true;
        add(c);
        add({"kind 27 timed out", 27, "coins=0 keys=0 hearts=0 items=0 artefacts=0 abilities=0 throw=any speed=3.5"
                                      " killer=-1"});
        c = {"kind 5 late", 5, k1};
        c.late = true;
        add(c);
        c = {"kind 22 late", 22, k1};
        c.late = true;
        add(c);
        c = {"sand", 1, "none / pickup gone"};
        c.sand = 1;
        c.killer = "player";
        c.skin = 1;
        c.pickup = 0;
        add(c);
        // The death wakes the eagle (1); its own Step has opened its bubble (2) by the report.
        c = {"tutorial kind 3", 3, "coins=0 keys=0 hearts=0 items=0 artefacts=100 abilities=0 dir=180 dx=-1 dy=+0"
                                   " speed=3.5 killer=-1 / eagle 2"};
        c.tutorial = 1;
        add(c);
        c = {"tutorial kind 4", 4, "none / eagle 0"};
        c.tutorial = 1;
        add(c);
        // Two calls from one death: the usual loot with the player as killer, then a certain drop
        // of what the enemy carried, with no killer named. Pickup 0 gives a key and 1 a coin. With
        // another pickup or another skin the second call is missing, yet the pickup goes all the
        // same.
        c = {"platypus key", 4, "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 throw=common speed=3.5"
                                " killer=player, coins=0 keys=100 hearts=0 items=0 artefacts=0 abilities=0"
                                " throw=common speed=3.5 killer=-1"
                                " / pickup gone"};
        c.killer = "player";
        c.skin = 1;
        c.pickup = 0;
        add(c);
        c = {"platypus coin", 4, "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 throw=common speed=3.5"
                                 " killer=player, coins=100 keys=0 hearts=0 items=0 artefacts=0 abilities=0"
                                 " throw=common speed=3.5 killer=-1"
                                 " / pickup gone"};
        c.killer = "player";
        c.skin = 1;
        c.pickup = 1;
        add(c);
        c = {"platypus other pickup", 4, "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 throw=common"
                                         " speed=3.5 killer=player / pickup gone"};
        c.killer = "player";
        c.skin = 1;
        c.pickup = 2;
        add(c);
        c = {"other hero", 4, "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 throw=common speed=3.5"
                              " killer=player / pickup gone"};
        c.killer = "player";
        c.skin = 2;
        c.pickup = 0;
        add(c);
        c = {"platypus no pickup", 4, "coins=7 keys=0.9 hearts=4 items=0 artefacts=7 abilities=0 throw=common"
                                      " speed=3.5 killer=player"};
        c.killer = "player";
        c.skin = 1;
        add(c);
    }
    DeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto pickups = std::make_shared<std::vector<double>>();
    auto eagle = std::make_shared<double>(-1);
    run.setUp = [&cases, ids, pickups, eagle](int32_t, CInstance* c) {
        DeathRun::Prepare(c);
        for (size_t i = 0; i < cases.size(); ++i) {
            const double x = 30 + 40 * double(i % 11), y = 60 + 70 * double(i / 11);
            const double id = enemytest::Make(c, cases[i].kind, x, y);
            ids->push_back(id);
            pickups->push_back(-1);
            CInstance* e = Find(id);
            if (!e) continue;
            Plain(e);
            script::Set(e, var::first_gen, cases[i].firstGen);
            // The carried item is an inert instance; its kind lies in a second field. Plain
            // cleared both, so this has to come after it.
            if (cases[i].pickup >= 0) {
                pickups->back() = Make(c, kInert, x, y - 10);
                script::Set(e, var::pl_ability_item, pickups->back());
                script::Set(e, var::pl_ability_item_obj, cases[i].pickup);
            }
        }
        *eagle = Make(c, kTutorialEagle, 460, 20);
        if (CInstance* t = Find(*eagle)) script::Set(t, var::tutorial_phase, 0);
    };
    // Each case dies in a frame of its own, its loot may come a frame later,
    // and the frame after that reports it.
    run.beforeStep = [&run, &cases, ids, pickups, eagle](int32_t frame, CInstance*) {
        using namespace script;
        CInstance* player = run.PlayerIn(0);
        const double pid = player ? double(player->id) : -1;
        // The settings are global and shared by all the cases, so each case brings the whole set.
        // It is applied in both of a case's frames, because late loot drops in the second one and
        // must still find its own place and level.
        const auto apply = [&](const LootCase& kc) {
            SetGlobal(var::level_location, kc.location);
            SetGlobal(var::world_number, kc.world);
            SetGlobal(var::loop_number, kc.loop);
            SetGlobal(var::level_number, kc.level);
            SetGlobal(var::rng_artefacts, kc.rng);
            SetGlobal(var::rng_enm_threshold, 0);
            SetGlobal(var::artefact_sand, kc.sand);
            SetGlobal(var::tutorial, kc.tutorial);
            if (player) Set(player, var::skin, kc.skin);
        };
        // Case i dies in frame 5 + 2i, may drop late loot in 6 + 2i and is reported in 7 + 2i.
        // That last frame is also the kill of the next case, so this block must stand before the
        // new settings are applied.
        const int32_t r = (frame - 7) / 2;
        if (frame >= 7 && (frame - 7) % 2 == 0 && size_t(r) < cases.size()) {
            const LootCase& kc = cases[size_t(r)];
            CInstance* e = Find((*ids)[size_t(r)]);
            std::string line = kc.name + ": ";
            std::string shown;
            for (const auto& a : run.Calls(game::row::DropLoot, (*ids)[size_t(r)]))
                shown += (shown.empty() ? "" : ", ") +
                         LootCall(a, e, pid, kc.expected.find(" throw=any ") != std::string::npos);
            line += shown.empty() ? "none" : shown;
            // The counter is shown just for the cases that are about it. The others leave it out,
            // so their expected texts need not mention the 2 they all start from.
            if (kc.adjusted != 2 || kc.name.find("boost") != std::string::npos)
                line += " / boosts " + Num(GetGlobal(var::artefact_drop_adjusted));
            if (kc.tutorial) line += " / eagle " + Num(GetOf(int32_t(*eagle), var::tutorial_phase));
            if (kc.pickup >= 0)
                line += std::string(" / pickup ") +
                        (!Exists((*pickups)[size_t(r)]) && e && Eq(Get(e, var::pl_ability_item), -1) ? "gone" : "kept");
            run.harness.Report(line);
        }
        const int32_t i = (frame - 5) / 2;
        if (frame < 5 || size_t(i) >= cases.size()) return;
        const LootCase& kc = cases[size_t(i)];
        apply(kc);
        CInstance* e = Find((*ids)[size_t(i)]);
        if (!e) return;
        if ((frame - 5) % 2 == 0) {
            // A negative value skips the write, and the counter carries over from the last kill.
            if (kc.adjusted >= 0) SetGlobal(var::artefact_drop_adjusted, kc.adjusted);
            // The eagle is one instance for the whole run, so it is put back to 0 before each
            // kill; otherwise an earlier case's waking would be read as this one's.
            SetOf(int32_t(*eagle), var::tutorial_phase, 0);
            Set(e, var::blingy_timer, kc.blingy);
            Kill(e, kc.killer == "player" ? pid : -1, 30);
        } else if (kc.late) {
            // The death animation's end lets the loot drop.
            Set(e, var::now_drop_loot, 1);
        }
    };
    std::string expected;
    for (const LootCase& c : cases) expected += c.name + ": " + c.expected + "\n";
    EXPECT_EQ(run.Run(8 + 2 * int32_t(cases.size())), expected);
}

// ---------------------------------------------------------------------------
// The penguin's copy and the seagull's bomb.

struct HeroCase {
    std::string name;
    std::string expected;
    double start = 20, loop = 1, location = 0, penguin = 1, doorsOpen = 0, leaving = 0, firstGen = 1, tutorial = 0;
    double range = 200;  // the roll's range the case is set up for
    // The upper limit is outside the range while a roll may equal the drawn number itself, so the
    // cases for a range of 200 use 201 to take in a roll of 200.
    double rollLo = -1, rollHi = -1;  // the seeded roll the case wants: lo <= roll < hi (-1: none wanted)
    std::string killer = "player";
    double bomb = 0;
    bool fires = false;  // ten fires burn already
};

// The first draw of `range` that a stream seeded with `seed` makes after the
// loot drop's six draws of 99, drawn on a stand-in instance with the same
// generator.
inline double FirstDraw(CInstance* twin, double seed, double range) {
    // Replays a death's draws ahead of time: the loot drop comes first and takes six numbers from
    // the enemy's stream, so the copy's roll is the seventh. If the loot drop drew a different
    // number of times, the seeds found here would no longer give the wanted rolls.
    script::ScriptReal(twin, twin, game::row::InitiateGenerator, seed);
    for (int32_t i = 0; i < 6; ++i) script::ScriptReal(twin, twin, game::row::irand, 99);
    return script::ScriptReal(twin, twin, game::row::irand, range);
}

TEST(EnemyDeath, PenguinCopyAndSeagullBomb) {
    // The full text of a successful copy, shared by the cases that expect one. The three
    // characters at place 6 are the range of the roll, which the later loop's case cuts out and
    // replaces with 140.
    const std::string copied = "draws 200 copy of kind 4 first_gen 0 hit 0 3 0.1 30 1 -1 count +1 look 1 at depth-3 speed 0.3"
                               " parts 8..12 at depth-3 glow 1 at -14000 sound 420 13 -1";
    std::vector<HeroCase> cases;
    {
        HeroCase c{"copied", copied};
        // A roll under 20 copies. In a boss level the limit is 7, and the two boss cases ask for
        // rolls on either side of it: 7 to 19 must miss there although it would copy elsewhere.
        c.rollLo = 0, c.rollHi = 20;
        cases.push_back(c);
        c = {"roll missed", "draws 200 no copy"};
        c.rollLo = 20, c.rollHi = 201;
        cases.push_back(c);
        c = {"boss level missed", "draws 200 no copy"};
        c.location = 1, c.rollLo = 7, c.rollHi = 20;
        cases.push_back(c);
        c = {"boss level copied", copied};
        c.location = 1, c.rollLo = 0, c.rollHi = 7;
        cases.push_back(c);
        c = {"later loop", "draws 140 no copy"};
        c.loop = 2, c.range = 140, c.rollLo = 20, c.rollHi = 141;
        cases.push_back(c);
        c = {"later loop copied", copied.substr(0, 6) + "140" + copied.substr(9)};
        c.loop = 2, c.range = 140, c.rollLo = 0, c.rollHi = 20;
        cases.push_back(c);
        // The range depends on how many enemies the level began with: 2 give 50, the usual 20 give
        // 200. The roll is still taken in the case that follows, but a good one does not help when
        // the killer is not the penguin.
        c = {"few enemies", "draws 50 no copy"};
        c.start = 2, c.range = 50, c.rollLo = 20, c.rollHi = 51;
        cases.push_back(c);
        c = {"another's kill", "draws 200 no copy"};
        c.killer = "none", c.rollLo = 0, c.rollHi = 20;
        cases.push_back(c);
        // Here the range is not even drawn, which shows that these conditions are tested before
        // the roll. The same goes for the four cases after this one.
        c = {"doors open", "no draw no copy"};
        c.doorsOpen = 1;
        cases.push_back(c);
        c = {"leaving", "no draw no copy"};
        c.leaving = 1;
        cases.push_back(c);
        c = {"copy of a copy", "no draw no copy"};
        c.firstGen = 0;
        cases.push_back(c);
        c = {"no penguin", "no draw no copy"};
        c.penguin = 0;
        cases.push_back(c);
        c = {"tutorial", "no draw no copy"};
        c.tutorial = 1;
        cases.push_back(c);
        const std::string bomb = "bomb smoke 5..7 big 1 at -y-4 fire 1..2 ring 40 by it 0 mark 1 at 3 shake 4 0.2 sound 417|418|419"
                                 " 12 0 -1 pickup gone";
        c = {"bomb", "no draw no copy " + bomb};
        c.penguin = 0, c.bomb = 1;
        cases.push_back(c);
        c = {"bomb in the tutorial", "no draw no copy " + bomb};
        c.penguin = 0, c.bomb = 1, c.tutorial = 1;
        cases.push_back(c);
        // Ten fires already burning keep the bomb from adding more. The nine characters of "fire
        // 1..2" are swapped for "fire 0" and the rest of the explosion stays as it was.
        c = {"bomb by ten fires", "no draw no copy " + std::string(bomb).replace(bomb.find("fire 1..2"), 9, "fire 0")};
        c.penguin = 0, c.bomb = 1, c.fires = true;
        cases.push_back(c);
        c = {"bomb, another's kill", "no draw no copy no bomb pickup gone"};
        c.penguin = 0, c.bomb = 1, c.killer = "none";
        cases.push_back(c);
    }
    DeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto pickups = std::make_shared<std::vector<double>>();
    auto counts = std::make_shared<double>(0);
    run.setUp = [&run, &cases, ids, pickups](int32_t, CInstance* c) {
        using namespace script;
        DeathRun::Prepare(c);
        // A level's generator stands, which the copies' creation reads.
        run.generator = std::make_shared<playertest::SpawnAsGenerator>();
        CInstance* twin = Find(Make(c, kInert, 0, 0));
        for (size_t i = 0; i < cases.size(); ++i) {
            const double x = 40 + 50 * double(i % 9), y = 70 + 110 * double(i / 9);
            const double id = enemytest::Make(c, 4, x, y);
            ids->push_back(id);
            pickups->push_back(-1);
            CInstance* e = Find(id);
            if (!e || !twin) continue;
            Plain(e);
            Set(e, var::first_gen, cases[i].firstGen);
            Set(e, var::seagull_bomb, cases[i].bomb);
            if (cases[i].bomb) {
                pickups->back() = Make(c, kInert, x, y - 10);
                Set(e, var::pl_ability_item, pickups->back());
            }
            double seed = 1;
            // Tries seeds from 1 upwards until the seventh draw lands within the wanted limits. A
            // case that asks for no roll keeps seed 1.
            if (cases[i].rollLo >= 0)
                while (seed < 100000) {
                    const double roll = FirstDraw(twin, seed, cases[i].range);
                    if (roll >= cases[i].rollLo && roll < cases[i].rollHi) break;
                    ++seed;
                }
            // The enemy's own stream now starts from the chosen seed. The wanted roll comes out
            // only if nothing draws from this stream before the death does.
            ScriptReal(e, e, game::row::InitiateGenerator, seed);
            // What the creation drew from its stream is no draw of the death.
            run.Calls(game::row::irand, id).clear();
        }
    };
    run.beforeStep = [&run, &cases, ids, pickups, counts](int32_t frame, CInstance* c) {
        using namespace script;
        CInstance* player = run.PlayerIn(0);
        const double pid = player ? double(player->id) : -1;
        // Each case takes two frames: it is killed in 5 + 2i and reported in 6 + 2i, and the frame
        // of the report also prepares the next case where that is needed.
        const int32_t r = (frame - 6) / 2;
        if (frame >= 6 && (frame - 6) % 2 == 0 && size_t(r) < cases.size()) {
            const HeroCase& kc = cases[size_t(r)];
            const double id = (*ids)[size_t(r)];
            CInstance* e = Find(id);
            std::string line = kc.name + ":";
            const auto& draws = run.Calls(game::row::irand, id);
            if (draws.empty()) line += " no draw";
            for (const auto& d : draws) line += " draws " + (d.empty() ? "?" : Num(d[0]));
            std::map<int32_t, std::vector<double>> made;
            // The flames made after the mark are the mark's own, not the bomb's.
            bool marked = false;
            for (const gameharness::InstanceRecord& m : run.harness.created) {
                if (m.frame != frame - 1) continue;
                // Creation order tells the flames apart. Fires recorded before the mark belong to
                // the bomb, those after it are skipped, so the count of 1 to 2 holds.
                if (m.object == kExplosionFire && marked) continue;
                marked = marked || m.object == kExplosionMark;
                made[m.object].push_back(m.id);
            }
            const double depth = e ? Get(e, var::depth) : 0;
            const auto depths = [&made, depth](int32_t object) {
                std::string shown;
                for (double m : made[object]) {
                    const double d = Find(m) ? Get(Find(m), var::depth) : -99999;
                    // Depths are shown relative to the body where they fit, since each body stands
                    // at its own depth. A depth already in the text is not added again, so eight
                    // parts at one depth print it once.
                    const std::string one = Eq(d, depth - 3) ? "depth-3" : Num(d);
                    if (shown.find(one) == std::string::npos) shown += (shown.empty() ? "" : ",") + one;
                }
                return shown;
            };
            if (made[enemytest::kEnemy].empty()) {
                line += " no copy";
            } else {
                for (double copy : made[enemytest::kEnemy]) {
                    CInstance* k = Find(copy);
                    line += " copy of kind " + (k ? Num(Get(k, var::enemy_type)) : "?") + " first_gen " +
                            (k ? Num(Get(k, var::first_gen)) : "?") + " hit";
                    // The first argument is the copy's id, which changes from run to run, so it is
                    // left empty. The two spaces this leaves after "hit" are made one again below.
                    for (const auto& h : run.Calls(game::row::HitEnemy, id))
                        for (size_t a = 0; a + 2 < h.size(); ++a) line += " " + (a == 0 && h[a] == copy ? "" : Num(h[a]));
                }
                line.erase(line.find("hit") + 3, 1);  // the copy's own id is shown as nothing
                line += " count +" + Num(GetGlobal(var::enemies_count) - *counts);
                const double look = made[kDuplicate].empty() ? -1 : made[kDuplicate][0];
                line += " look " + std::to_string(made[kDuplicate].size()) + " at " + depths(kDuplicate) + " speed " +
                        Num(look >= 0 && Find(look) ? Get(Find(look), var::delta_image_speed) : -1);
                line += " parts " + Range(int(made[kDuplicatePart].size()), 8, 12) + " at " + depths(kDuplicatePart);
                line += " glow " + std::to_string(made[kDuplicateGlow].size()) + " at " + depths(kDuplicateGlow);
                for (const auto& snd : run.Calls(game::row::PlayNewSound, id)) {
                    line += " sound";
                    for (size_t v = 0; v + 2 < snd.size(); ++v) line += " " + Num(snd[v]);
                }
            }
            if (kc.bomb) {
                if (made[kExplosionBig].empty()) {
                    line += " no bomb";
                } else {
                    CInstance* big = Find(made[kExplosionBig][0]);
                    CInstance* ring = made[kExplosionRing].empty() ? nullptr : Find(made[kExplosionRing][0]);
                    CInstance* mark = made[kExplosionMark].empty() ? nullptr : Find(made[kExplosionMark][0]);
                    line += " bomb smoke " + Range(int(made[kSmoke].size()), 5, 7) + " big " +
                            std::to_string(made[kExplosionBig].size()) + " at " +
                            (big && e && Eq(Get(big, var::depth), -Get(e, var::y) - 4) ? "-y-4" : "?") + " fire " +
                            (made[kExplosionFire].empty() ? "0" : Range(int(made[kExplosionFire].size()), 1, 2)) +
                            " ring " + (ring ? Num(Get(ring, var::circle_size_start)) : "none") + " by " +
                            (ring && Eq(Get(ring, var::attacker_id), id) ? "it" : "?") + " " +
                            (ring ? Num(Get(ring, var::no_attacker)) : "?") + " mark " +
                            std::to_string(made[kExplosionMark].size()) + " at " +
                            (mark ? Num(Get(mark, var::depth)) : "?");
                    // The bomb's sound comes last, after its shake.
                    const auto& plays = run.Calls(game::row::PlaySound, id);
                    // Of the six entries the last two are the shake at the moment of the call.
                    // Both were set to 0 before the kill, so 4 and 0.2 here prove that the shake
                    // was set before the sound was played.
                    if (!plays.empty() && plays.back().size() == 6)
                        line += " shake " + Num(plays.back()[4]) + " " + Num(plays.back()[5]) + " sound " +
                                Chosen({plays.back()}, {417, 418, 419});
                }
                line += std::string(" pickup ") +
                        (!Exists((*pickups)[size_t(r)]) && e && Eq(Get(e, var::pl_ability_item), -1) ? "gone" : "kept");
            }
            run.harness.Report(line);
        }
        const int32_t i = (frame - 5) / 2;
        if (frame < 5 || size_t(i) >= cases.size()) {
            // One frame after the last report the generator is let go, while the run still has a
            // frame left, so its removal happens inside the run.
            if (frame == 6 + 2 * int32_t(cases.size())) run.generator.reset();
            return;
        }
        const HeroCase& kc = cases[size_t(i)];
        if ((frame - 5) % 2 == 1) {
            // Ten fires burn before the next case's kill.
            if (size_t(i + 1) < cases.size() && cases[size_t(i + 1)].fires)
                for (int f = 0; f < 10; ++f) Make(c, kExplosionFire, 470, 260);
            return;
        }
        SetGlobal(var::enemies_count_level_start, kc.start);
        SetGlobal(var::loop_number, kc.loop);
        SetGlobal(var::level_location, kc.location);
        SetGlobal(var::level_with_penguin, kc.penguin);
        SetGlobal(var::all_doors_open, kc.doorsOpen);
        SetGlobal(var::player_enter_next_level, kc.leaving);
        SetGlobal(var::tutorial, kc.tutorial);
        // The one player is both penguin and seagull here. Whether the copy or the bomb follows is
        // decided by the case's other settings and by who is named as the killer.
        SetGlobal(var::penguin_id, pid);
        SetGlobal(var::seagull_id, pid);
        // The shake would otherwise still hold what an earlier bomb left, and the values noted
        // with this case's sound would prove nothing.
        SetGlobal(var::ss_amp, 0);
        SetGlobal(var::ss_f, 0);
        *counts = GetGlobal(var::enemies_count);
        if (CInstance* e = Find((*ids)[size_t(i)])) Kill(e, kc.killer == "player" ? pid : -1, 30);
    };
    std::string expected;
    for (const HeroCase& c : cases) expected += c.name + ": " + c.expected + "\n";
    EXPECT_EQ(run.Run(8 + 2 * int32_t(cases.size())), expected);
}

// ---------------------------------------------------------------------------
// The corpse.

// An alpha as it is stored, a single-precision number, to three places.
inline std::string Alpha(double a) {
    // A single-precision 0.4 read back as a double is about 0.400000006, which would not print as
    // 0.4 in full. Three significant digits give "0.4", and a full alpha gives "1".
    char text[16];
    std::snprintf(text, sizeof text, "%.3g", a);
    return text;
}

// A stopped corpse turns see-through over valuables or a chest (when it keeps
// its sorted depth), over acid whatever its depth, and by a shown door; it is
// opaque again once what it covered has gone.
TEST(EnemyDeath, CorpseSeeThroughOverWhatItHides) {
    struct Case {
        std::string name;
        int32_t object;   // what lies by it (-1: nothing; game::object::o_door for a door)
        double dx, dy;    // its offset from the body
        double sorted;    // depth_after_death
        double hidden;    // a door's
        std::string expected;
    };
    constexpr double kAlphaY = 6;
    // The offsets try both sides of each limit, measured from the point alpha_y below the body.
    // Valuables 10 away are covered and at 16 are not; acid 8 away is covered and at 13 is not.
    // Rows with sorted 0 show that acid alone works at any depth.
    const std::vector<Case> cases = {
        {"nothing", -1, 0, 0, 1, 0, "1"},
        {"valuables", kValuableItems, 0, kAlphaY + 10, 1, 0, "0.4"},
        {"valuables unsorted", kValuableItems, 0, kAlphaY + 10, 0, 0, "1"},
        {"valuables at 16", kValuableItems, 16, kAlphaY, 1, 0, "1"},
        {"chest", kGiftChest, 10, 0, 1, 0, "0.4"},
        {"chest unsorted", kGiftChest, 10, 0, 0, 0, "1"},
        {"acid unsorted", kAcidPuddle, 0, kAlphaY + 8, 0, 0, "0.4"},
        {"acid at 13", kAcidPuddle, 13, kAlphaY, 1, 0, "1"},
        {"door", game::object::o_door, -10, -12, 1, 0, "0.4"},
        {"hidden door", game::object::o_door, -10, -12, 1, 1, "1"},
        {"door unsorted", game::object::o_door, -10, -12, 0, 0, "1"},
        {"chest taken away", kGiftChest, 0, 0, 1, 0, "0.4 then 1"},
    };
    DeathRun run;
    auto ids = std::make_shared<std::vector<double>>();
    auto things = std::make_shared<std::vector<double>>();
    run.setUp = [&cases, ids](int32_t, CInstance* c) {
        using namespace script;
        DeathRun::Prepare(c);
        for (size_t i = 0; i < cases.size(); ++i) {
            const double id = enemytest::Make(c, 0, 50 + 70 * double(i % 6), 70 + 120 * double(i / 6));
            ids->push_back(id);
            if (CInstance* e = Find(id)) {
                Plain(e);
                Set(e, var::alpha_y, kAlphaY);
                Set(e, var::depth_after_death, cases[i].sorted);
            }
        }
    };
    run.beforeStep = [&run, &cases, ids, things](int32_t frame, CInstance* c) {
        using namespace script;
        for (size_t i = 0; i < ids->size(); ++i) {
            CInstance* e = Find((*ids)[i]);
            if (!e) continue;
            if (frame == 5) {
                // What it will lie by, placed where it fell.
                const Case& k = cases[i];
                // The place is read at the kill and not taken from the setup, so the thing lies at
                // the right offset even if the enemy has moved a little since it was made.
                const double x = Get(e, var::x), y = Get(e, var::y);
                double thing = -1;
                if (k.object == game::object::o_door) {
                    thing = playertest::MakeDoor(c, x + k.dx, y + k.dy);
                    if (CInstance* d = Find(thing)) Set(d, var::hidden, k.hidden);
                } else if (k.object >= 0) {
                    thing = Make(c, k.object, x + k.dx, y + k.dy);
                }
                things->push_back(thing);
                Kill(e, -1, 0);
            }
            // The death animation's end holds its last frame.
            if (frame == 6) Set(e, var::delta_image_speed, 0);
            if (frame == 7) {
                std::string line = cases[i].name + ": " + Alpha(Get(e, var::image_alpha));
                if (cases[i].name == "chest taken away") {
                    // The chest goes in frame 7, after the corpse has had a step with it lying
                    // there. The corpse's next step finds nothing to hide, and frame 8 reads the
                    // result.
                    BuiltinReal(c, c, builtin::instance_destroy, (*things)[i]);
                    continue;  // reported with the next frame's look
                }
                run.harness.Report(line);
            }
            // This line is reported a frame after all the others, so its case has to be the last
            // one in the table for the order of the lines to match.
            if (frame == 8 && cases[i].name == "chest taken away")
                run.harness.Report(cases[i].name + ": 0.4 then " + Alpha(Get(e, var::image_alpha)));
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += k.name + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(9), expected);
}

// In the rift's boss level a corpse vanishes in smoke once its loot has
// dropped and its timer has run out at the frame-time factor; a corpse whose
// own bullets still fly waits about a second more; kind 18's corpse goes when
// its timer runs out; other corpses stay.
TEST(EnemyDeath, CorpsesThatRemoveThemselves) {
    struct Case {
        std::string name;
        double kind, bossLevel, inAMoment, timer;
        int32_t bullet;     // a bullet flying (-1: none)
        bool ownBullet;     // the bullet is the corpse's own
        bool lootLater;     // its loot has not dropped yet
    };
    // Each row changes one condition. Kind 3 with its own turnip bullet waits; a bullet with
    // another owner does not hold kind 2 back; kind 0 does not wait even for a bullet of its own;
    // and without the boss level flag or with the loot still to come the corpse stays.
    const std::vector<Case> cases = {
        {"boss level", 0, 1, 0, 10, -1, false, false},
        {"turnip thrower waits", 3, 1, 0, 3, kTurnipBullet, true, false},
        {"another's bullet", 2, 1, 0, 3, kFakePenguinBullet, false, false},
        {"bullets of no concern", 0, 1, 0, 3, kTurnipBullet, true, false},
        {"not the boss level", 3, 0, 0, 3, kTurnipBullet, true, false},
        {"loot not yet dropped", 5, 1, 0, 3, -1, false, true},
        {"short-lived", 18, 0, 1, 5, -1, false, false},
    };
    // The whole run is repeated at two frame-time factors, so a timer that counted steps and not
    // time would fail at the factor of 2.
    for (double dtr : {1.0, 2.0}) {
        // The number of steps a timer lasts, rounded up because a part of a step still takes a
        // step: 3 at a factor of 2 is 1.5 and gives 2, while 10 gives exactly 5. The small
        // subtraction keeps an exact quotient from being rounded up by a tiny error.
        const auto steps = [dtr](double timer) { return int(std::ceil(timer / dtr - 1e-9)); };
        DeathRun run;
        *run.dtr = dtr;
        run.EnemiesAtRunDtr();
        auto ids = std::make_shared<std::vector<double>>();
        auto shadows = std::make_shared<std::vector<double>>();
        auto bullets = std::make_shared<std::vector<double>>();
        run.setUp = [&cases, ids, shadows, bullets](int32_t, CInstance* c) {
            using namespace script;
            DeathRun::Prepare(c);
            for (size_t i = 0; i < cases.size(); ++i) {
                const double x = 60 + 60 * double(i), y = 120;
                const double id = enemytest::Make(c, cases[i].kind, x, y);
                ids->push_back(id);
                CInstance* e = Find(id);
                // The shadow's id is noted now, because the corpse it could be asked from may be
                // gone by the time of the report.
                shadows->push_back(e ? Get(e, var::enemy_shadow) : -1);
                double b = -1;
                if (cases[i].bullet >= 0) {
                    b = Make(c, cases[i].bullet, x, 250);
                    // The bullet belongs either to this enemy or to the id 100, which stands for
                    // somebody else. It is placed well below the row of enemies.
                    if (CInstance* bi = Find(b)) Set(bi, var::owner, cases[i].ownBullet ? id : 100);
                }
                bullets->push_back(b);
                if (!e) continue;
                Plain(e);
                Set(e, var::destroy_self_in_boss_level, cases[i].bossLevel);
                Set(e, var::self_destroy_in_a_moment, cases[i].inAMoment);
                Set(e, var::destroy_self_timer, cases[i].timer);
            }
        };
        // The first case dies alone, the others together once it has gone.
        run.beforeStep = [&run, &cases, ids, shadows, bullets, steps](int32_t frame, CInstance*) {
            using namespace script;
            // The first corpse needs steps(10) steps, so the others die in frame 16 at a factor of
            // 1 and in frame 11 at 2, after it has gone. Its smoke and drops can then be counted
            // without any from another corpse.
            const int32_t second = 5 + steps(10) + 1;
            for (size_t i = 0; i < ids->size(); ++i) {
                CInstance* e = Find((*ids)[i]);
                if (frame == (i == 0 ? 5 : second) && e) Kill(e, -1, 0);
                // The turnip thrower has waited: its bullet lands, and a short wait is left.
                if (i == 1 && e && frame == second + steps(3)) {
                    const double t = Get(e, var::destroy_self_timer);
                    run.harness.Report(cases[i].name + ": waits " + (t >= 48 && t <= 72 ? "48..72" : Num(t)));
                    BuiltinReal(e, e, builtin::instance_destroy, (*bullets)[i]);
                    Set(e, var::destroy_self_timer, 3);
                }
            }
            // One report for all cases, made after the longest wait, the turnip thrower's 2 *
            // steps(3) steps, with two frames to spare. The line about its waiting was reported
            // earlier and so comes first in the expected text.
            if (frame != second + 2 * steps(3) + 2) return;
            for (size_t i = 0; i < ids->size(); ++i) {
                const double id = (*ids)[i];
                int32_t gone = -1;
                for (const gameharness::InstanceRecord& r : run.harness.destroyed)
                    if (r.id == id) gone = r.frame;
                const int32_t died = i == 0 ? 5 : second;
                std::string line = cases[i].name + ": ";
                if (gone < 0) {
                    line += "stays";
                } else {
                    // The step of the kill counts as the first: killed in frame 5 and destroyed in
                    // frame 14 is 14 - 5 + 1 = 10 steps, the full timer at a factor of 1.
                    line += "gone after " + std::to_string(gone - died + 1) + " steps, shadow " +
                            (Exists((*shadows)[i]) ? "kept" : "gone");
                    if (i == 0) {
                        int smoke = 0, vomit = 0;
                        bool look = true;
                        for (const gameharness::InstanceRecord& r : run.harness.created) {
                            // The smoke and the drops must appear in the very frame in which the
                            // corpse is destroyed, which also keeps out whatever the first step of
                            // death threw out.
                            if (r.frame != gone) continue;
                            vomit += r.object == kVomitDropPart;
                            if (r.object != kSmoke) continue;
                            ++smoke;
                            CInstance* sm = Find(r.id);
                            const double sprite = sm ? Get(sm, var::sprite_index) : -1, spd = sm ? Get(sm, var::smoke_spd) : -1;
                            look = look &&
                                   (sprite == game::sprite::s_enemy_die_state_boss_level_removal_1 ||
                                    sprite == game::sprite::s_enemy_die_state_boss_level_removal_2) &&
                                   spd >= 0.2 && spd <= 0.3;
                        }
                        // The corpse has played its death sound before, so the last call in its
                        // list is taken as the sound of its vanishing.
                        const auto& plays = run.Calls(game::row::PlaySound, id);
                        line += ", smoke " + std::to_string(smoke) + (look ? "" : " wrong") + ", drops " +
                                std::to_string(vomit) + ", sound " +
                                (plays.empty() ? "none" : Chosen({plays.back()}, {356, 357, 358}));
                    }
                }
                run.harness.Report(line);
            }
        };
        const std::string dt = std::to_string(steps(3));
        const std::string expected =
            "turnip thrower waits: waits 48..72\n"
            "boss level: gone after " + std::to_string(steps(10)) +
            " steps, shadow gone, smoke 4, drops 5, sound 356|357|358 10 0 -1\n"
            "turnip thrower waits: gone after " + std::to_string(2 * steps(3)) + " steps, shadow gone\n"
            "another's bullet: gone after " + dt + " steps, shadow gone\n"
            "bullets of no concern: gone after " + dt + " steps, shadow gone\n"
            "not the boss level: stays\n"
            "loot not yet dropped: stays\n"
            "short-lived: gone after " + std::to_string(steps(5)) + " steps, shadow gone\n";
        // The report falls on the last frame of the run. The factor is added to the message, since
        // the same comparison is made twice and the text alone would not say which run failed.
        EXPECT_EQ(run.Run(5 + steps(10) + 1 + 2 * steps(3) + 3), expected) << "dtr " << dtr;
    }
}

}  // namespace enemies_death
