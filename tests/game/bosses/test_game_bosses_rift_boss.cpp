// The rift boss in a running level: its creation by tier, the timers of its
// opening (the rise, the bar, the crows, the fight's start) at full and half
// frame rate and paused, its choice of attacks from seeded draws, the run and
// the jump as timelines, and its step's flash, fall, final defeat and touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace bosses_rift_boss {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using gametest::Arg;
using gametest::Find;
using gametest::Number;
using gametest::Text;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

// These object indexes serve both to create an instance and to find, count or destroy the live
// ones. The sprites, sounds and pictures in the expected texts below are written out as plain
// numbers instead, so a change in the media numbering shows up there as a failed text.
constexpr int32_t kBoss = game::object::o_evil_teal;
constexpr int32_t kCrow = game::object::o_rift_crow;
constexpr int32_t kPile = game::object::o_rift_pile;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kShot = game::object::o_rift_boss_projectile;
constexpr int32_t kHitFront = game::object::o_rift_boss_ground_hit_front;
constexpr int32_t kHitBack = game::object::o_rift_boss_ground_hit_back;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kExplosion = game::object::o_black_explosion;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
// Because a wall's origin is its top-left corner, a wall created at x 440 has its left face at
// exactly 440. The run's test relies on that when it measures the gap the boss leaves.
constexpr int32_t kWall = game::object::o_swamp_wall_00;  // 16 x 16 from its top-left corner
// A state is the index of the script that runs it, so the same constant is stored in the boss's
// state variable here and passed to script::Script in Attack. They are doubles because they are
// compared with what Get returns.
constexpr double kAttack = game::row::EvilTealAttackState;
constexpr double kFirst = game::row::EvilTealFirstState;

inline int32_t Count(int32_t object) { return gametest::Count(object); }
// The instance c stands as both self and other of the call. The result is the new instance's id as
// a number: callers pass it to Find for a pointer, or keep it to compare with an id the game has
// stored, as the pile's test does with pile_hit.
inline double Create(CInstance* c, double x, double y, double depth, int32_t object) {
    return script::BuiltinReal(c, c, builtin::instance_create_depth, x, y, depth, object);
}
inline void Destroy(CInstance* c, double selector) { gametest::Destroy(c, selector); }
// Runs one pass of the attack state by itself, outside the boss's Step event. The choice and the
// first step of the chosen attack both happen within this one call, so a test can set the fields,
// call it and read the result without a frame going by. It uses whatever frame time the global
// holds at that moment.
inline void Attack(CInstance* boss) {
    script::Value r;
    script::Script(boss, boss, r, game::row::EvilTealAttackState);
}
// Runs the boss's step script once, with no frame around it: no alarm counts down and nothing is
// drawn between two calls. Tests that loop over it must put back the fields that one call changes
// before they make the next.
inline void StepBoss(CInstance* boss) {
    script::Value r;
    script::Script(boss, boss, r, game::row::EvilTeal);
}
// An argument that was not passed, a null one and one that holds no text come back as the same
// words, so a wrong call shows in the compared line and does not stop the test.
inline std::string TextArg(int argc, ScriptValue** args, int i) {
    const char* t = i < argc && args[i] ? args[i]->GetStringText() : nullptr;
    return t ? t : "not a text";
}
// The text is copied into the returned string while the value that holds it is still alive; the
// pointer from GetStringText must not outlive this function.
inline std::string TextOf(CInstance* i, const VariableRefEntry& v) {
    script::Value value;
    script::Read(i, v.slot, *value);
    const char* text = value->GetStringText();
    return text ? std::string(text) : "not a text";
}
inline double Round3(double v) { return std::round(v * 1000) / 1000 + 0.0; }

// A level with a generator to name the kinds enemies take, the boss's room
// tier and strength, and the player out of the way unless a test brings it.
struct RiftRun : runstatetest::LevelRun {
    // A stepDtr of 2 stands for half the frame rate: the harness's step time becomes 1000000 / 30
    // = 33333, and each step counts for two. Any other value changes only the frame time and
    // leaves the harness's step time as it was, so 1 and 2 are the values that keep the two in
    // agreement.
    explicit RiftRun(double stepDtr = 1) {
        leaveMenuScene = true;
        if (stepDtr == 2) harness.SetStepTime(1000000 / 30);
        *dtr = stepDtr;
        // The boss steps at the test's frame time whatever came before it.
        harness.WatchEvent(game::event::o_evil_teal_Step_0,
                           [held = dtr](CInstance*, CInstance*) { SetGlobal(var::dtr, *held); });
    }
    // Puts the run on neutral ground: every factor is 1, so a test can expect the plain numbers
    // (220 lives at tier 0, 3 of damage from the run). Fighter sets artefacts_collected again, so
    // Ready has to come first. The player comes back for the test to place; it may be null, which
    // the longer runs check before they use it.
    CInstance* Ready(CInstance* c) {
        SetGlobal(var::world_number, 5);
        SetGlobal(var::artefacts_collected, 0);
        SetGlobal(var::mp_enemies_lives, 1);
        SetGlobal(var::artefact_mp_enemies_lives, 1);
        SetGlobal(var::mp_enemies_damage, 1);
        SetGlobal(var::final_hit_scene, 0);
        SetGlobal(var::dtr, *dtr);
        // The generator is added only while none is live, so calling this again does not give the
        // level a second one.
        if (gameharness::LiveInstances(kLevelGenerator).empty())
            if (CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, kLevelGenerator))
                Set(g, var::map_number, 132);
        // The player rests in the top right corner, far from the places where the bosses below are
        // put. A test that wants it hit, aimed at or touched moves it afterwards.
        CInstance* p = PlayerIn(0);
        if (p) {
            runstatetest::AtRestInMoveState(p, 520, 30);
            Set(p, var::player_lives, 10);
            Set(p, var::player_lives_max, 10);
        }
        return p;
    }
};

// A revealed boss as the fight has it: visible, in the attack state with no
// attack going (held until the test lets it choose).
inline CInstance* Fighter(CInstance* c, double x, double y, double level = 0) {
    SetGlobal(var::artefacts_collected, level * 12);
    CInstance* b = Find(Create(c, x, y, -y, kBoss));
    if (!b) return nullptr;
    Set(b, var::visible, 1);
    Set(b, var::state, kAttack);
    // These two fields together hold the boss still. With attack_type_selected at 1 the attack
    // state makes no new choice, and -1 matches none of the attacks, which are 0 for the run, 1
    // for the jump, 2 for the vomit and 3 for the throw. A test lets the boss go by setting
    // attack_type_selected to 0.
    Set(b, var::attack_type_selected, 1);
    Set(b, var::attack_type, -1);
    Set(b, var::can_take_damage, 1);
    return b;
}

// ---------------------------------------------------------------------------
// Creation

// The tier by artefacts (each 12 one more, at most 2), the lives by tier and
// the run's factors, the points, the names by language, the shadow, the
// first state, the appear sound and the quiet enemies.
TEST(RiftBoss, ItsCreationSetsItsTierLivesNamesAndShadow) {
    RiftRun run;
    // The watch sees each PlaySound call in the level, so it keeps only those made by a boss as
    // self. Its object is compared rather than one instance, since the sound is played while the
    // boss is still being created and Find has not yet returned it.
    run.harness.WatchScript(game::row::PlaySound, [&run](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self && self->objectIndex == kBoss)
            run.harness.Report("sound = " + Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " +
                               Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)));
    });
    run.setUp = [&run](int32_t, CInstance* c) {
        run.Ready(c);
        struct Case {
            double artefacts, lives, artefactLives;
        };
        // The artefact counts sit on both sides of each tier's edge: 11 and 11.9 stay at 0, 12 and
        // 23 give 1, 24 gives 2, 99 is cut to 2 and -13 is raised to 0. Lives are 220, 280 or 330
        // by tier times both factors, so 23 with 1.5 gives 280 x 1.5 = 420. The points are three
        // times the lives: 1260 there.
        for (const Case& k : {Case{0, 1, 1}, Case{11, 1, 1}, Case{12, 1, 1}, Case{23, 1.5, 1}, Case{24, 1, 2},
                              Case{99, 1, 1}, Case{11.9, 1, 1}, Case{-13, 1, 1}, Case{0, 0.002, 1}}) {
            SetGlobal(var::artefacts_collected, k.artefacts);
            SetGlobal(var::mp_enemies_lives, k.lives);
            SetGlobal(var::artefact_mp_enemies_lives, k.artefactLives);
            // Neither value is one the creation would leave, so the reported "global" and "mumble"
            // can come only from the boss just made and not from the case before it.
            SetGlobal(var::current_boss_level, -7);
            SetGlobal(var::dont_mumble, 0);
            CInstance* b = Find(Create(c, 272, 143, -143, kBoss));
            if (!b) return run.harness.Report("no boss");
            run.harness.Report("tier " + Num(k.artefacts) + " " + Num(k.lives) + " " + Num(k.artefactLives) + " = " +
                               Num(Get(b, var::boss_level)) + " global " + Num(GetGlobal(var::current_boss_level)) +
                               " lives " + Num(Get(b, var::boss_lives)) + "/" + Num(Get(b, var::boss_lives_full)) +
                               " points " + Num(Get(b, var::enemy_points)) + " bar " +
                               Num(Get(b, var::boss_life_bar)));
            // The shadow is an instance of its own, reached by the id the boss keeps. It is read
            // through Find so that a missing one is reported as "none".
            CInstance* shadow = Find(Get(b, var::shadow));
            // The length of the first attack series is a random draw from 6 to 10. No seed is set
            // here, so the test checks the range and that it is a whole number, and prints the
            // value only when either fails.
            const double times = Get(b, var::attack_times_max);
            run.harness.Report(
                "made = state " + std::string(Get(b, var::state) == kFirst ? "first" : Num(Get(b, var::state))) +
                " visible " + Num(Get(b, var::visible)) + " alarms " + Num(Get(b, var::delta_alarms)) + " boss_id " +
                (GetGlobal(var::boss_id) == b->id ? "self" : "other") + " shadow " +
                (shadow ? Num(Get(shadow, var::x)) + "," + Num(Get(shadow, var::y)) + " depth " +
                              Num(Get(shadow, var::depth)) + " visible " + Num(Get(shadow, var::visible))
                        : "none") +
                " mumble " + Num(GetGlobal(var::dont_mumble)) + " series " +
                (times >= 6 && times <= 10 && times == std::round(times) ? "ok" : Num(times)) + " bar " +
                Num(Get(b, var::life_bar_y)) + " " + Num(Get(b, var::life_bar_invisible)) + " " +
                Num(Get(b, var::life_bar_appeared)) + " killed_by " + Num(Get(b, var::killed_by)) + " target " +
                Num(Get(b, var::target)) + " damage " + Num(Get(b, var::can_take_damage)) + " crystal " +
                Num(Get(b, var::can_crystal_hit)) + " picture " + Num(Get(b, var::show_sprite)) + " vomit wait " +
                Num(Get(b, var::vomit_spawn_wait)) + " " + Num(Get(b, var::vomit_end_wait)));
            // The shadow's id is stored on the boss, so the shadow goes while the boss can still
            // be asked for it. Clearing both keeps one case's instances out of the next.
            Destroy(c, Get(b, var::shadow));
            Destroy(c, b->id);
        }
        // The names are looked up when the boss is created, so the language is switched first and
        // a new boss is made for each. Language 1 takes the long name from its own key,
        // boss_name_5b, while the second name comes from boss_name_5 in both languages.
        for (double language : {0.0, 1.0}) {
            gametest::UseLanguage(c, language);
            SetGlobal(var::lan_number, language);
            CInstance* b = Find(Create(c, 272, 143, -143, kBoss));
            if (!b) return;
            script::Value key;
            script::Builtin(c, c, key, builtin::ds_map_find_value, GetGlobal(var::lan_map),
                            language == 1 ? "boss_name_5b" : "boss_name_5");
            script::Value hud;
            script::Builtin(c, c, hud, builtin::ds_map_find_value, GetGlobal(var::lan_map), "boss_name_5");
            // A lookup that returns no text leaves a null pointer here. It is tested before the
            // comparison, and the boss's real name is then reported in place of "key".
            const char* k = key->GetStringText();
            const char* h = hud->GetStringText();
            run.harness.Report("names " + Num(language) + " = " +
                               (k && TextOf(b, var::show_name) == k ? "key" : TextOf(b, var::show_name)) + " " +
                               (h && TextOf(b, var::show_name2) == h ? "hud key" : TextOf(b, var::show_name2)));
        }
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "tier 0 1 1"), "0 global 0 lives 220/220 points 660 bar 1");
    EXPECT_EQ(Text(lines, "tier 11 1 1"), "0 global 0 lives 220/220 points 660 bar 1");
    EXPECT_EQ(Text(lines, "tier 12 1 1"), "1 global 1 lives 280/280 points 840 bar 1");
    EXPECT_EQ(Text(lines, "tier 23 1.5 1"), "1 global 1 lives 420/420 points 1260 bar 1");
    EXPECT_EQ(Text(lines, "tier 24 1 2"), "2 global 2 lives 660/660 points 1980 bar 1");
    EXPECT_EQ(Text(lines, "tier 99 1 1"), "2 global 2 lives 330/330 points 990 bar 1");
    EXPECT_EQ(Text(lines, "tier 11.9 1 1"), "0 global 0 lives 220/220 points 660 bar 1");
    EXPECT_EQ(Text(lines, "tier -13 1 1"), "0 global 0 lives 220/220 points 660 bar 1");
    // 220 x 0.002 rounds to 0: no full health to measure, the fewest points.
    EXPECT_EQ(Text(lines, "tier 0 0.002 1"), "0 global 0 lives 0/0 points 3 bar 0");
    EXPECT_EQ(Text(lines, "made"),
              "state first visible 0 alarms 6 boss_id self shadow 272,143 depth 0 visible 0 mumble 1 series ok bar "
              "20 1 1 killed_by -1 target -4 damage 0 crystal 1 picture 3397 vomit wait 6 48");
    EXPECT_EQ(Text(lines, "sound"), "349 13 0 -1");
    EXPECT_EQ(Text(lines, "names 0"), "key hud key");
    EXPECT_EQ(Text(lines, "names 1"), "key hud key");
}

// ---------------------------------------------------------------------------
// The opening: the appear animation's end arms Alarm 0 (0.6 s), which starts
// the rise and freezes the crows; the rise's end shows the bar, which slides
// in one unit a step, and arms Alarm 1 (0.5 s), which starts the fight and
// sends the crows off; the next step chooses the first attack.

inline std::map<std::string, std::string> OpeningRun(double d, int32_t pauseFrom, int32_t pauseFor) {
    // Plays the opening from the end of the appear animation and returns the reported lines. The
    // argument d is the frame time; pauseFrom and pauseFor give a stretch of held frames counted
    // from the set-up frame, and 0, 0 means no pause. The watchers note the frame of each event
    // and beforeStep samples the boss between frames, so ExpectOpening can check the distances
    // between events.
    RiftRun run(d);
    CInstance* boss = nullptr;
    int32_t made = -1;
    std::map<std::string, int32_t> at;
    std::string atAlarm0, atAlarm1, paused;
    // Frames are counted from the one the boss was made in, which is 0. Inside a frame this gives
    // that frame's number. In setUp and beforeStep the coming frame has not been counted as
    // started yet, so there it names the frame before: the one whose results are being read.
    auto now = [&run, &made] { return run.harness.FramesStarted() - 1 - made; };
    // Keeps the first time only. The conditions that call it from beforeStep stay true for many
    // frames, and a later call must not move the mark.
    auto mark = [&](const std::string& what) {
        if (!at.count(what)) at[what] = now();
    };
    run.harness.WatchScript(game::row::EvilTealAlarm0, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self == boss) mark("alarm 0");
    });
    run.harness.WatchScript(game::row::EvilTealAlarm1, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self == boss) mark("alarm 1");
    });
    run.harness.WatchScript(game::row::EvilTealEnd, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        // The animation end is watched for every sprite, so only the boss's rise counts, and only
        // once. A second pass would arm Alarm 1 again and put off the start of the fight.
        if (self != boss || Get(self, var::sprite_index) != game::sprite::s_evil_teal_rise || at.count("end 2345"))
            return;
        mark("end 2345");
        // What the end of the rise does for the opening: the pose held, the
        // bar shown, the fight half a second away.
        Set(self, var::delta_image_speed, 0);
        Set(self, var::image_index, 9);
        Set(self, var::life_bar_appeared, 0);
        Set(self, var::life_bar_invisible, 0);
        Set(self, var::delta_alarm, 0.5 * 60, 1);
    });
    // Both crows exist before the boss does, one on each side of it. Only the first one found is
    // described in detail; the second is there to show that the count is still two after Alarm 0.
    run.setUp = [&](int32_t frame, CInstance* c) {
        run.Ready(c);
        Create(c, 212, 134, -134, kCrow);
        Create(c, 330, 120, -120, kCrow);
        boss = Find(Create(c, 272, 143, -143, kBoss));
        made = frame;
        if (!boss) return;
        // Revealed, and its appear animation over: it holds frame 1 until Alarm 0.
        Set(boss, var::visible, 1);
        Set(boss, var::image_index, 1);
        Set(boss, var::delta_image_speed, 0);
        // Alarm 0 is set to 0.6 x 60 = 36 steps. The test arms it itself, so the timeline starts
        // at a known frame and does not depend on the length of the appear animation.
        Set(boss, var::delta_alarm, 0.6 * 60, 0);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (!boss || frame <= made) return;
        // The flag is written before each frame's step, so the whole of that frame is held or
        // free. With 10 and 15 the held frames are 10 to 24, and the sample below is taken before
        // frame 24, while the pause is still on. By then the running alarm reads -1 and what was
        // left of it is in pause_alarm0.
        const bool hold = frame - made >= pauseFrom && frame - made < pauseFrom + pauseFor;
        SetGlobal(var::paused, hold ? 1 : 0);
        if (hold && frame - made == pauseFrom + pauseFor - 1)
            paused = "alarm " + Num(Get(boss, var::delta_alarm, 0)) + " saved " +
                     std::string(Get(boss, var::pause_alarm0) > 0 ? "yes" : "no") + " speed " +
                     Num(Get(boss, var::delta_image_speed)) + " started " + Num(Get(boss, var::pause_started));
        CInstance* crow = gametest::First(kCrow);
        const std::string crows =
            crow ? Num(Get(crow, var::sprite_index)) + " " + Num(Get(crow, var::image_index)) + " " +
                       Num(Get(crow, var::delta_image_speed)) + " " + Num(Get(crow, var::image_xscale)) + " " +
                       Num(Get(crow, var::stage))
                 : "none";
        // Filled at the first look after the alarm has run, so it shows what the alarm itself left
        // behind: the rise has been set at frame 0 with its speed given, but it has not moved on
        // yet. The empty string serves as the mark for "not sampled".
        if (at.count("alarm 0") && atAlarm0.empty())
            atAlarm0 = Num(Get(boss, var::sprite_index)) + " " + Num(Get(boss, var::image_index)) + " " +
                       Num(Get(boss, var::delta_image_speed)) + " crows " + crows +
                       " crows both " + (Count(kCrow) == 2 ? "yes" : "no");
        if (at.count("alarm 1") && atAlarm1.empty()) {
            CInstance* shadow = Find(Get(boss, var::shadow));
            atAlarm1 = std::string(Get(boss, var::state) == kAttack ? "attack" : Num(Get(boss, var::state))) +
                       " shadow " + (shadow ? Num(Get(shadow, var::sprite_index)) : "none") + " crows " + crows;
        }
        if (Get(boss, var::life_bar_appeared) == 1 && at.count("end 2345")) mark("bar in");
        if (Get(boss, var::state) == kAttack && Get(boss, var::attack_type_selected) == 1) mark("chosen");
        // Frame 220 lies well past the last event at either rate. At full rate the first attack is
        // chosen in frame 117, or 132 with the pause, so the run can report and stop before the
        // 260 frames allowed to it are used up.
        if (frame - made < 220) return;
        run.harness.Report("alarm 0 effects = " + atAlarm0);
        run.harness.Report("alarm 1 effects = " + atAlarm1);
        run.harness.Report("paused = " + paused);
        run.harness.Report("bar = " + Num(Get(boss, var::life_bar_y)) + " " + Num(Get(boss, var::life_bar_invisible)));
        for (const auto& [what, f] : at) run.harness.Report("at " + what + " = " + Num(f));
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(260));
}

// The pause lies entirely before Alarm 0, so shift is added to that event alone. The later checks
// are distances between two events, and they must come out the same whether the opening was paused
// or not.
inline void ExpectOpening(const std::map<std::string, std::string>& lines, double d, int32_t shift) {
    SCOPED_TRACE("dtr " + Num(d) + " pause " + Num(shift));
    auto at = [&lines](const std::string& what) { return Number(lines, "at " + what); };
    // An alarm of n steps fires in the End Step of the ceil(n / d)-th frame.
    EXPECT_EQ(at("alarm 0"), std::ceil(36 / d) - 1 + shift);
    EXPECT_EQ(Text(lines, "alarm 0 effects"), "2345 0 0.2 crows 2334 0 0 1 0 crows both yes");
    // Ten frames at 0.2 a step: the speed takes hold at the next End Step,
    // and the end is seen as the frame after the last one is passed.
    EXPECT_EQ(at("end 2345") - at("alarm 0"), std::ceil(10 / (0.2 * d)) + 2);
    // The whole timeline at full rate: Alarm 0 in frame 35, the end of the rise 52 frames later in
    // 87, Alarm 1 in 116 and the choice in 117. At half rate the same events fall in frames 17,
    // 44, 58 and 59. Alarm 1 is armed from inside a frame and that frame's End Step already
    // counts, hence the 1 taken off.
    EXPECT_EQ(at("alarm 1") - at("end 2345"), std::ceil(30 / d) - 1);
    // The crow that stood at frame 0 with no speed after Alarm 0 now has another sprite, a speed,
    // its scale turned to -1 and its stage at 1. The two texts together show that Alarm 1 lets go
    // of what Alarm 0 froze.
    EXPECT_EQ(Text(lines, "alarm 1 effects"), "attack shadow 2362 crows 2335 0 0.15 -1 1");
    // The fight's first choice on the step after Alarm 1.
    EXPECT_EQ(at("chosen"), at("alarm 1") + 1);
    // The bar slides in by one a step, 20 in all.
    EXPECT_NEAR(at("bar in") - at("end 2345"), std::ceil(20 / d), 1);
    EXPECT_EQ(Text(lines, "bar"), "0 0");
}

TEST(RiftBoss, TheOpeningRisesShowsTheBarAndStartsTheFight) { ExpectOpening(OpeningRun(1, 0, 0), 1, 0); }

TEST(RiftBoss, TheOpeningRunsByTheFrameTime) { ExpectOpening(OpeningRun(2, 0, 0), 2, 0); }

TEST(RiftBoss, APausedBossHoldsItsOpening) {
    // Fifteen frames are held from frame 10, while Alarm 0 is still counting toward frame 35. It
    // therefore fires in frame 50, and everything after it keeps its distance.
    const auto lines = OpeningRun(1, 10, 15);
    ExpectOpening(lines, 1, 15);
    EXPECT_EQ(Text(lines, "paused"), "alarm -1 saved yes speed 0 started 1");
}

// ---------------------------------------------------------------------------
// The choice of attack, from seeded draws: the owed jump first, a fresh choice
// (jump with maybe one more owed, throw or run), a follow-up that never
// repeats the last one, the vomit forced after the series, idle once the
// level is over.

TEST(RiftBoss, ItChoosesItsAttacksByTheRules) {
    RiftRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        run.Ready(c);
        CInstance* b = Fighter(c, 272, 190);
        if (!b) return run.harness.Report("no boss");
        // Held in place: only the choice is looked at here.
        auto choose = [&](double last, double firstTime, double owed, double times, double max) {
            Set(b, var::x, 272), Set(b, var::y, 190);
            Set(b, var::attack_type_selected, 0);
            Set(b, var::attack_type, last);
            Set(b, var::attack_first_time, firstTime);
            Set(b, var::jump_times, owed);
            Set(b, var::attack_times, times);
            Set(b, var::attack_times_max, max);
            Set(b, var::mask_index, -1);
            Attack(b);
        };
        struct Row {
            const char* name;
            double last, firstTime, owed, times;
        };
        // The attacks made so far stay at 4 against a series length of 99, so the forced vomit
        // cannot come into these rows. "Owed" also has its first-time flag set, which shows that a
        // jump due comes before a fresh choice and leaves the flag alone.
        const std::vector<Row> rows = {{"owed", 3, 1, 2, 4}, {"fresh", 0, 1, 0, 4},   {"after run", 0, 0, 0, 4},
                                       {"after jump", 1, 0, 0, 4}, {"after throw", 3, 0, 0, 4},
                                       {"after vomit", 2, 0, 0, 4}};
        for (const Row& row : rows) {
            std::map<std::string, int32_t> seen;
            int32_t wrong = 0;
            for (int32_t s = 1; s <= 80; ++s) {
                // The draws the rules make, in order, from the same seed.
                gametest::Seed(c, s);
                // A fresh choice picks among three attacks and so draws 0 to 2; a follow-up picks
                // between the two that would not repeat the last one and draws 0 or 1.
                const double pick = script::BuiltinReal(c, c, builtin::irandom, row.firstTime == 1 ? 2 : 1);
                const double more = script::BuiltinReal(c, c, builtin::irandom_range, 0, 1);
                // The expected attack starts out as the last one. No branch below covers a
                // follow-up after the vomit, so 2 is expected to stay 2 there.
                double want = row.last, owed = 0;
                if (row.owed > 0) {
                    want = 1, owed = row.owed - 1;
                } else if (row.firstTime == 1) {
                    // In a fresh choice 0 means the jump, 1 the throw and 2 the run. The second
                    // draw counts only when the jump is picked: it says whether one more jump is
                    // owed after it.
                    want = pick == 0 ? 1 : pick == 1 ? 3 : 0;
                    owed = pick == 0 ? more : 0;
                } else if (row.last == 0) {
                    want = pick == 0 ? 1 : 3, owed = pick == 0 ? more : 0;
                } else if (row.last == 1) {
                    // After a jump the choice lies between the run and the throw, so no further
                    // jump can be owed and the second draw has no part in the result.
                    want = pick == 0 ? 0 : 3;
                } else if (row.last == 3) {
                    want = pick == 0 ? 1 : 0, owed = pick == 0 ? more : 0;
                }
                // The draws above have moved the generator on. The same seed puts it back, so that
                // the boss starts from the very draws the expectation was built on.
                gametest::Seed(c, s);
                choose(row.last, row.firstTime, row.owed, row.times, 99);
                const double got = Get(b, var::attack_type);
                // The kinds are kept in a sorted map, with a plus for a jump that leaves another
                // one owed. Over 80 seeds this shows that each allowed outcome really comes up,
                // for instance "0 1 1+ 3" for a fresh choice.
                ++seen[Num(got) + (Get(b, var::jump_times) > 0 ? "+" : "")];
                // Only a follow-up adds to the series, taking 4 to 5. An owed jump and a fresh
                // choice leave the count where it was.
                const double times = row.owed > 0 || row.firstTime == 1 ? row.times : row.times + 1;
                wrong += got != want || Get(b, var::jump_times) != owed || Get(b, var::attack_times) != times ||
                         Get(b, var::attack_first_time) != (row.owed > 0 ? 1 : 0) ||
                         Get(b, var::attack_type_selected) != 1;
                // The first step of a chosen attack can leave instances behind. They are removed
                // after each seed so that they do not gather over the 480 choices.
                Destroy(c, kShot), Destroy(c, kSmoke), Destroy(c, kSmokeSmall);
            }
            std::string kinds;
            for (const auto& [k, n] : seen) kinds += k + " ";
            run.harness.Report(std::string(row.name) + " = " + kinds + "wrong " + Num(wrong));
        }
        // The series' last follow-up forces the vomit and a new series; a jump
        // owed by that same choice still comes next, then a fresh choice.
        {
            // Searches for a seed whose first two draws pick the jump and owe one more. The two
            // draws have two outcomes each, so a match is soon found and the loop needs no upper
            // limit.
            int32_t s = 1;
            for (;; ++s) {
                gametest::Seed(c, s);
                const double pick = script::BuiltinReal(c, c, builtin::irandom, 1);
                if (pick == 0 && script::BuiltinReal(c, c, builtin::irandom_range, 0, 1) == 1) break;
            }
            // Replays the two draws just to reach the third one, which should become the length of
            // the new series. The seed is then set once more for the boss itself.
            gametest::Seed(c, s);
            script::BuiltinReal(c, c, builtin::irandom, 1);
            script::BuiltinReal(c, c, builtin::irandom_range, 0, 1);
            const double nextMax = script::BuiltinReal(c, c, builtin::irandom_range, 6, 10);
            gametest::Seed(c, s);
            // Seven attacks made out of eight: this follow-up brings the count to 8, so the vomit
            // takes the place of the jump that was drawn. The count goes back to 0 and the next
            // choice is a fresh one, but the extra jump from the same draws stays owed and is made
            // first.
            choose(0, 0, 0, 7, 8);
            std::string line = Num(Get(b, var::attack_type)) + " owed " + Num(Get(b, var::jump_times)) + " times " +
                               Num(Get(b, var::attack_times)) + " fresh " + Num(Get(b, var::attack_first_time)) +
                               " series " + (Get(b, var::attack_times_max) == nextMax ? "drawn" : "other");
            Set(b, var::attack_type_selected, 0);
            Attack(b);
            line += ", then " + Num(Get(b, var::attack_type)) + " owed " + Num(Get(b, var::jump_times)) + " fresh " +
                    Num(Get(b, var::attack_first_time));
            Set(b, var::attack_type_selected, 0);
            Set(b, var::x, 272), Set(b, var::y, 190);
            Attack(b);
            line += ", then fresh " + Num(Get(b, var::attack_first_time)) + " times " + Num(Get(b, var::attack_times));
            run.harness.Report("forced vomit = " + line);
        }
        // The level over: idle at the next choice, after the running attack's
        // own step once more (the throw's here, which keeps its type).
        {
            // A jump is owed here as well. It is still owed afterwards, which shows that the end
            // of the level is looked at before any attack is chosen.
            SetGlobal(var::levelend, 1);
            Set(b, var::attack_type_selected, 0);
            Set(b, var::attack_type, 3);
            Set(b, var::jump_times, 1);
            Attack(b);
            run.harness.Report("level over = " + Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::image_index)) +
                               " " + Num(Get(b, var::delta_image_speed)) + " damage " +
                               Num(Get(b, var::can_take_damage)) + " idle " +
                               (Get(b, var::state) == game::row::EvilTealIdleState ? "yes" : "no") + " type " +
                               Num(Get(b, var::attack_type)) + " owed " + Num(Get(b, var::jump_times)));
            SetGlobal(var::levelend, 0);
        }
        run.harness.FinishAfterThisFrame();
    };
    // The work is done in the set-up call, so a handful of frames is enough for the harness to
    // finish.
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "owed"), "1+ wrong 0");
    EXPECT_EQ(Text(lines, "fresh"), "0 1 1+ 3 wrong 0");
    EXPECT_EQ(Text(lines, "after run"), "1 1+ 3 wrong 0");
    EXPECT_EQ(Text(lines, "after jump"), "0 3 wrong 0");
    EXPECT_EQ(Text(lines, "after throw"), "0 1 1+ wrong 0");
    EXPECT_EQ(Text(lines, "after vomit"), "2 wrong 0");
    EXPECT_EQ(Text(lines, "forced vomit"), "2 owed 1 times 0 fresh 1 series drawn, then 1 owed 0 fresh 1, then fresh 0 times 0");
    EXPECT_EQ(Text(lines, "level over"), "2360 0 0.07 damage 0 idle yes type 3 owed 1");
}

// ---------------------------------------------------------------------------
// The run: at the player's feet, from speed 2 up by 0.1 a step to 4, until
// the wall ahead stops it; the player in the way is hit through the real
// damage rule; dust behind; a wall right ahead makes it a jump.

inline std::map<std::string, std::string> RunRun(double d, int32_t pauseFrom, int32_t pauseFor) {
    // Plays one whole run, from its choice to the wall and on to the attack after it. The test
    // keeps its own sums of place and speed next to the boss's and compares them after each frame.
    // The first difference is kept in track, since a later one may only follow from it.
    RiftRun run(d);
    CInstance* boss = nullptr;
    int32_t made = -1;
    std::map<std::string, int32_t> at;
    std::string hit, startSound, stop;
    double lastX = 0, expectSpd = 2;
    std::string track = "ok";
    int32_t hits = 0;
    auto now = [&run, &made] { return run.harness.FramesStarted() - 1 - made; };
    int32_t dust = 0;
    // Dust is counted as it is created. Counting live instances at the end would leave out those
    // that have gone by then.
    run.harness.WatchEvent(game::event::o_smoke_small_Create_0, [&dust](CInstance*, CInstance*) { ++dust; });
    // Only hits whose sixth argument names the boss count, and only the first is written down,
    // since the boss may touch the player for several frames. The expected direction is the
    // bearing from the player to a point 8 above the boss's origin, worked out at the moment of
    // the call.
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!boss || Arg(argc, args, 5) != boss->id) return;
        if (++hits > 1) return;
        CInstance* p = Find(Arg(argc, args, 0));
        const double want = script::BuiltinReal(boss, boss, builtin::point_direction, Get(p, var::x), Get(p, var::y),
                                                Get(boss, var::x), Get(boss, var::y) - 8);
        hit = Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) + " dir " +
              (std::fabs(Arg(argc, args, 4) - want) < 1e-9 ? "to the boss" : Num(Arg(argc, args, 4))) + " " +
              TextArg(argc, args, 6) + " " + Num(Arg(argc, args, 7)) + " " +
              (Arg(argc, args, 8) == boss->id ? "boss" : "other") + " at " + Num(now()) + " self " +
              (self == p ? "player" : "other");
    });
    // Sound 325 belongs to the start of the run, which happens inside the set-up call. There now()
    // is still below 0, and so the text says "start". Sound 341 is noted by frame, to be matched
    // with the frame of the first hit.
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self == boss && Arg(argc, args, 0) == 325 && startSound.empty())
            startSound = Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " at " +
                         (now() < 0 ? std::string("start") : Num(now()));
        if (Arg(argc, args, 0) == 341 && !at.count("sound 341")) at["sound 341"] = now();
    });
    run.setUp = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.Ready(c);
        // Six walls from y 150 to 246 close the way at x 440, above and below the line on which
        // the boss runs.
        for (double y = 150; y <= 230; y += 16) Create(c, 440, y, 0, kWall);
        boss = Fighter(c, 150, 190);
        made = frame;
        if (!boss || !p) return;
        // The player's origin is 4 above the boss's line. The run aims at the feet, 4 below that
        // origin, so (150, 190) to (330, 190) gives a direction of exactly 0 and the movement is
        // along x alone.
        runstatetest::AtRestInMoveState(p, 330, 186);
        gametest::SetText(boss, var::show_name, "the rift boss");
        // A follow-up after a jump whose draw makes it a run.
        int32_t s = 1;
        // After a jump a draw of 0 means the run and 1 the throw, so the search stops at the first
        // seed that gives 0. The seed is set again just before the choice.
        for (;; ++s) {
            gametest::Seed(c, s);
            if (script::BuiltinReal(c, c, builtin::irandom, 1) == 0) break;
        }
        Set(boss, var::attack_type, 1);
        Set(boss, var::attack_first_time, 0);
        Set(boss, var::attack_type_selected, 0);
        gametest::Seed(c, s);
        // The start and its first step, before the boss's own steps.
        Attack(boss);
        // The reference place and speed are taken after the first step, which the call above has
        // already made: the speed is then 2 + 0.1 x d. From here on the sums follow the boss's own
        // frames.
        lastX = Get(boss, var::x);
        expectSpd = Get(boss, var::spd_run);
        run.harness.Report("start = type " + Num(Get(boss, var::attack_type)) + " sprite " +
                           Num(Get(boss, var::sprite_index)) + " speed " + Num(Get(boss, var::spd_run)) + " dir " +
                           Num(Round3(Get(boss, var::dir))) + " want " +
                           Num(Round3(script::BuiltinReal(c, c, builtin::point_direction, 150, 190, 330, 190))) +
                           " anim " + Num(Round3(Get(boss, var::delta_image_speed))));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (!boss || frame <= made) return;
        const int32_t f = frame - made;
        const bool hold = f >= pauseFrom && f < pauseFrom + pauseFor;
        SetGlobal(var::paused, hold ? 1 : 0);
        // What the boss did in the frame before, against the rule's own sums.
        const double x = Get(boss, var::x), spd = Get(boss, var::spd_run);
        // The values just read are the outcome of the frame before, so they are judged by whether
        // that frame was paused, not by the flag that was set a moment ago for the coming one.
        const bool pausedBefore = f - 1 >= pauseFrom && f - 1 < pauseFrom + pauseFor;
        if (!at.count("stopped")) {
            if (!pausedBefore && Get(boss, var::attack_type) == 0) {
                const double dir = Get(boss, var::dir);
                // The step is taken at the speed held before it grows, so the expected distance
                // uses expectSpd first and the sum further down raises it afterwards. Swapping the
                // two would put each comparison of x off by 0.1 x d x d.
                const double step = script::BuiltinReal(boss, boss, builtin::lengthdir_x, expectSpd * d, dir);
                if (Get(boss, var::attack_type_selected) == 0) {
                    at["stopped"] = f - 1;
                    stop = "gap " + std::string(440 - (Get(boss, var::bbox_right) + 4) <= step + 1e-9 &&
                                                        440 - (Get(boss, var::bbox_right) + 4) > 0
                                                    ? "under a step"
                                                    : Num(440 - Get(boss, var::bbox_right))) +
                           " moved " + (x == lastX ? "no" : "yes") + " depth " +
                           (Get(boss, var::depth) == -Get(boss, var::y) ? "-y" : "other");
                } else {
                    // Positions are held in single precision.
                    if (std::fabs(x - lastX - step) > 1e-3 && track == "ok")
                        track = "x off at " + Num(f - 1) + " by " + Num(x - lastX - step);
                }
                // Twenty additions of 0.1 need not reach exactly 4, so a sum within a billionth of
                // it counts as arrived and is set to 4. Without that margin the top speed could be
                // noted a frame late.
                if (expectSpd + 0.1 * d < 4 - 1e-9)
                    expectSpd += 0.1 * d;
                else
                    expectSpd = 4;
                if (std::fabs(spd - expectSpd) > 1e-9 && track == "ok") track = "speed off at " + Num(f - 1);
                // At full rate the speed is 2.1 when the set-up ends, 2.2 after frame 0 and 4
                // after frame 18. At half rate it is 2.2, then 2.4, and 4 after frame 8. emplace
                // keeps the first frame at which 4 is seen.
                if (spd == 4) at.emplace("top speed", f - 1);
            } else if (pausedBefore && (x != lastX || Get(boss, var::image_speed) != 0) && track == "ok") {
                track = "moved while paused at " + Num(f - 1);
            }
        }
        lastX = x;
        // The first choice after the stop. It follows a run, so it must be the jump or the throw;
        // which of the two is left open because no seed is set for it. The run was the first
        // follow-up of the series and this is the second, hence the count of 2.
        if (at.count("stopped") && Get(boss, var::attack_type_selected) == 1 && !at.count("next")) {
            at["next"] = f - 1;
            const double type = Get(boss, var::attack_type);
            run.harness.Report("next = " + std::string(type == 1 || type == 3 ? "jump or throw" : Num(type)) +
                               " times " + Num(Get(boss, var::attack_times)));
        }
        if (f < 200) return;
        run.harness.Report("track = " + track);
        run.harness.Report("hit = " + hit);
        run.harness.Report("hits = " + std::string(hits >= 1 ? "some" : "none"));
        run.harness.Report("start sound = " + startSound);
        run.harness.Report("stop = " + stop);
        run.harness.Report("dust = " + std::string(dust > 5 ? "some" : Num(dust)));
        for (const auto& [what, fr] : at) run.harness.Report("at " + what + " = " + Num(fr));
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(240));
}

// The pause covers frames 6 to 17, before the top speed is reached, so its twelve frames move that
// event from 18 to 30. The stop and the next choice are compared only with each other, and need no
// shift.
inline void ExpectRun(const std::map<std::string, std::string>& lines, double d, int32_t shift) {
    SCOPED_TRACE("dtr " + Num(d) + " pause " + Num(shift));
    auto at = [&lines](const std::string& what) { return Number(lines, "at " + what); };
    // At the player's feet (4 below its origin), one step of 2 taken at once.
    EXPECT_EQ(Text(lines, "start"), "type 0 sprite 2343 speed " + Num(2 + 0.1 * d) + " dir 0 want 0 anim 0.1");
    EXPECT_EQ(Text(lines, "start sound"), "15 -1 at start");
    EXPECT_EQ(Text(lines, "track"), "ok");
    // 2 to 4 by 0.1 a step of d: 20 / d steps, the first two before frame 0
    // (the pause adds its frames).
    EXPECT_EQ(at("top speed"), std::round(20 / d) - 2 + shift);
    EXPECT_EQ(Text(lines, "stop"), "gap under a step moved no depth -y");
    EXPECT_EQ(Text(lines, "next"), "jump or throw times 2");
    EXPECT_EQ(at("next"), at("stopped") + 1);
    // The player in its way: 3 x the damage factor, knocked 4 fading 0.1.
    const std::string hit = Text(lines, "hit");
    // The frame of the hit stands in the middle of the text and is not fixed in advance. The parts
    // before and after it are compared as they are, and the number itself is then read out and
    // compared with the frame of sound 341.
    EXPECT_EQ(hit.substr(0, hit.find(" at ")), "3 4 0.1 dir to the boss the rift boss 3397 boss");
    EXPECT_EQ(hit.substr(hit.find(" self ")), " self player");
    EXPECT_EQ(at("sound 341"), std::stod(hit.substr(hit.find(" at ") + 4)));
    EXPECT_EQ(Text(lines, "dust"), "some");
}

TEST(RiftBoss, TheRunSpeedsUpHitsThePlayerAndEndsAtTheWall) { ExpectRun(RunRun(1, 0, 0), 1, 0); }

TEST(RiftBoss, TheRunRunsByTheFrameTime) { ExpectRun(RunRun(2, 0, 0), 2, 0); }

TEST(RiftBoss, APausedRunHoldsStill) { ExpectRun(RunRun(1, 6, 12), 1, 12); }

// The run's side effects, one step at a time: a wall right ahead makes it a
// jump at once; enemies ahead are thrown aside, the others straight away; a
// pile bursts once per visit, with two of kind 18 while fewer than ten are
// about, and again after a second away from it.
TEST(RiftBoss, TheRunThrowsEnemiesAndBurstsPiles) {
    RiftRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        run.Ready(c);
        {
            CInstance* b = Fighter(c, 200, 190);
            // A wall just beyond the boss's side: the first step of 2 would meet it.
            Set(b, var::sprite_index, game::sprite::s_evil_teal_run);
            // The run's sprite is set before this, so the box measured is the one the boss has
            // while running. The wall starts 3 beyond its right side, and the walls are stacked
            // every 16 until they pass its lower edge, leaving no opening at the height of the
            // boss.
            const double wx = Get(b, var::bbox_right) + 3;
            for (double wy = Get(b, var::bbox_top); wy <= Get(b, var::bbox_bottom) + 4; wy += 16)
                Create(c, wx, wy, 0, kWall);
            Set(b, var::attack_type_selected, 0);
            Set(b, var::jump_times, 0);
            Set(b, var::attack_first_time, 0);
            Set(b, var::attack_type, 1);
            Set(b, var::dir, 0);
            // The player straight ahead, beyond the wall.
            runstatetest::AtRestInMoveState(run.PlayerIn(0), 300, 186);
            // The draw still picks the run, as after any jump with a 0. That the boss ends up in a
            // jump with none owed is therefore the work of the wall and not of the choice.
            int32_t s = 1;
            for (;; ++s) {
                gametest::Seed(c, s);
                if (script::BuiltinReal(c, c, builtin::irandom, 1) == 0) break;
            }
            gametest::Seed(c, s);
            Attack(b);
            run.harness.Report("blocked = type " + Num(Get(b, var::attack_type)) + " sprite " +
                               Num(Get(b, var::sprite_index)) + " owed " + Num(Get(b, var::jump_times)) + " depth " +
                               (Get(b, var::depth) == -Get(b, var::real_y) ? "-real_y" : "other") + " crystal " +
                               Num(Get(b, var::can_crystal_hit)));
            // The walls, the first boss and its shadow go, and the player returns to its corner.
            // The second boss then runs its steps with nothing but the enemies and the pile near
            // it.
            Destroy(c, game::object::o_swamp_wall_00);
            Destroy(c, Get(b, var::shadow));
            Destroy(c, b->id);
            runstatetest::AtRestInMoveState(run.PlayerIn(0), 520, 30);
        }
        CInstance* b = Fighter(c, 200, 190);
        // A step of a run with its speed at 0: the boss stays at (200, 190) while the side effects
        // of running still happen. The speed has to be set again each time because the step itself
        // adds to it.
        auto runStep = [&](double dir) {
            Set(b, var::attack_type_selected, 1);
            Set(b, var::attack_type, 0);
            Set(b, var::dir, dir);
            Set(b, var::spd_run, 0);
            Set(b, var::x, 200), Set(b, var::y, 190);
            Attack(b);
        };
        // Enemies 10 px ahead, behind and to the side, and one with a knock going.
        struct Foe {
            const char* name;
            double dx, dy, knock;
        };
        // The boss heads in direction 0, so "ahead" is to its right. Ten px is within its reach
        // and sixteen is not. The last enemy already has a knock of 1, which the run must leave as
        // it is.
        for (const Foe& e : {Foe{"ahead", 10, 0, 0}, Foe{"behind", -10, 0, 0}, Foe{"aside", 0, -10, 0},
                             Foe{"far", 16, 0, 0}, Foe{"knocked", 10, 0, 1}}) {
            std::string dirs;
            bool wrong = false;
            // The throw to the side may go either way, so each place is tried twelve times. The
            // kind of result must be the same each time, or the line ends with "mixed".
            for (int32_t k = 0; k < 12; ++k) {
                playertest::SpawnAsGenerator spawn;
                script::Set(spawn.generator, var::enemy_type, 0);
                CInstance* en = Find(Create(c, 200 + e.dx, 190 + e.dy, 0, kEnemy));
                Set(en, var::knockoff, e.knock);
                // A direction the throw would not give, so an enemy that was not touched can be
                // told by it.
                Set(en, var::knockoff_dir, 7);
                runStep(0);
                const double toBoss =
                    script::BuiltinReal(c, c, builtin::point_direction, 200 + e.dx, 190 + e.dy, 200, 190);
                // The difference from the bearing to the boss is brought into 0 to 360 and then to
                // a signed angle. Enemy ahead: the bearing to the boss is 180, and a knock
                // direction of 90 gives 630, then 270, then -90, which is "aside". A knock
                // direction equal to that bearing counts as "away".
                const double off = std::fmod(Get(en, var::knockoff_dir) - toBoss + 720, 360);
                const double side = off > 180 ? off - 360 : off;
                std::string d = std::fabs(side) < 1e-9                            ? "away"
                                : std::fabs(side) >= 60 && std::fabs(side) <= 120 ? "aside"
                                : Get(en, var::knockoff_dir) == 7                  ? "left"
                                                                                   : Num(side);
                // The first try also writes down the strength and the fade. Later tries compare
                // only their word with the beginning of that text, so the numbers after it do not
                // matter.
                if (k == 0) dirs = d + " knock " + Num(Get(en, var::knockoff)) + " " + Num(Get(en, var::knockoff_fade));
                wrong |= d != dirs.substr(0, d.size());
                Destroy(c, en->id);
            }
            run.harness.Report("enemy " + std::string(e.name) + " = " + dirs + (wrong ? " mixed" : ""));
        }
        Destroy(c, kEnemy);
        // A pile under the boss: bursts once, not again while touched, then
        // again once the boss has been a second away.
        const double pile = Create(c, 200, 185, -185, kPile);
        // The level's own count of enemies is reported as growth from here. It is kept apart from
        // the live enemies of kind 18, as the two part ways once enemies are destroyed by the
        // test.
        const double countBefore = GetGlobal(var::enemies_count);
        auto report = [&](const std::string& what) {
            int32_t kind18 = 0;
            for (int32_t id : gameharness::LiveInstances(kEnemy)) kind18 += Get(Find(id), var::enemy_type) == 18;
            run.harness.Report("pile " + what + " = enemies " + Num(kind18) + " count +" +
                               Num(GetGlobal(var::enemies_count) - countBefore) + " smoke " +
                               Num(Count(kSmoke)) + " hit " + (Get(b, var::pile_hit) == pile ? "pile" : Num(Get(b, var::pile_hit))) +
                               " timer " + Num(Get(b, var::pile_timer)) + " shake " + Num(GetGlobal(var::ss_amp)) +
                               " " + Num(GetGlobal(var::ss_f)));
        };
        // The shake is cleared before the steps, so a 3 in the report was set by the burst just
        // made. The second number is left alone, which is why "again" shows a shake of 0 with 0.1
        // still beside it.
        SetGlobal(var::ss_amp, 0);
        runStep(0);
        // The amount of smoke is drawn, so the first burst's count is kept for a range check at
        // the end and cut out of the texts that are compared exactly.
        const int32_t smoke = Count(kSmoke);
        report("first");
        Destroy(c, kSmoke);
        SetGlobal(var::ss_amp, 0);
        runStep(0);
        report("again");
        // Away from it: the second counts down by dtr, then the pile is forgotten.
        Set(b, var::y, 300);
        std::string away;
        // While the pile was touched its timer stood at 60. The first step away leaves 59, the
        // 59th leaves 1 and the 60th leaves 0 with the pile still remembered; only the step after
        // that forgets it. The letters p and n mark whether pile_hit still holds the pile.
        for (int32_t k = 0; k < 62; ++k) {
            Set(b, var::attack_type_selected, 1), Set(b, var::attack_type, 0), Set(b, var::spd_run, 0);
            Set(b, var::x, 200), Set(b, var::y, 300);
            Attack(b);
            if (k == 0 || k == 58 || k == 59 || k == 60)
                away += Num(Get(b, var::pile_timer)) + (Get(b, var::pile_hit) == pile ? "p " : "n ");
        }
        run.harness.Report("pile away = " + away);
        // The first two enemies are destroyed by the test, which does not lower the level's count.
        // The second burst therefore reports two live ones but a growth of 4.
        Destroy(c, kEnemy);
        runStep(0);
        report("back");
        Destroy(c, kSmoke);
        Destroy(c, kEnemy);
        // Ten of its kind about: smoke and sound, no more of them.
        for (int32_t k = 0; k < 10; ++k) {
            playertest::SpawnAsGenerator spawn;
            script::Set(spawn.generator, var::enemy_type, 18);
            Create(c, 400, 60 + k, 0, kEnemy);
        }
        // Forgets the pile at once instead of waiting a second, so a new burst is due. With ten of
        // the kind about, it still smokes and shakes but adds no enemy: the live count stays at 10
        // and the growth at 4.
        Set(b, var::pile_hit, -4);
        runStep(0);
        report("crowded");
        run.harness.Report("pile smoke = " + std::string(smoke >= 4 && smoke <= 6 ? "4 to 6" : Num(smoke)));
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "blocked"), "type 1 sprite 2346 owed 0 depth -real_y crystal 0");
    EXPECT_EQ(Text(lines, "enemy ahead"), "aside knock 4 0.1");
    EXPECT_EQ(Text(lines, "enemy behind"), "away knock 4 0.1");
    EXPECT_EQ(Text(lines, "enemy aside"), "away knock 4 0.1");
    EXPECT_EQ(Text(lines, "enemy far"), "left knock 0 0");
    EXPECT_EQ(Text(lines, "enemy knocked"), "left knock 1 0");
    const std::string first = Text(lines, "pile first");
    EXPECT_EQ(first.substr(0, first.find(" smoke")), "enemies 2 count +2");
    EXPECT_EQ(first.substr(first.find(" hit")), " hit pile timer 60 shake 3 0.1");
    EXPECT_EQ(Text(lines, "pile smoke"), "4 to 6");
    EXPECT_EQ(Text(lines, "pile again"), "enemies 2 count +2 smoke 0 hit pile timer 60 shake 0 0.1");
    EXPECT_EQ(Text(lines, "pile away"), "59p 1p 0p 0n ");
    const std::string back = Text(lines, "pile back");
    EXPECT_EQ(back.substr(0, back.find(" smoke")), "enemies 2 count +4");
    const std::string crowded = Text(lines, "pile crowded");
    EXPECT_EQ(crowded.substr(0, crowded.find(" smoke")), "enemies 10 count +4");
    EXPECT_EQ(crowded.substr(crowded.find(" hit")), " hit pile timer 60 shake 3 0.1");
}

// ---------------------------------------------------------------------------
// The jump: the crouch takes off at frame 1 (20 steps of 0.05), flies
// max(50, d / 4) steps on its arc to the player's place kept in the arena,
// lands with its ring of shots, ground hits, shake and sound, and waits
// 0.3 s (tier 0) before the next choice.

inline std::map<std::string, std::string> JumpRun(double d, int32_t pauseFrom, int32_t pauseFor) {
    // Plays one jump from the crouch to the choice after it. The watchers catch the sounds and the
    // landing at the moment they happen, and beforeStep follows the flight from frame to frame.
    RiftRun run(d);
    CInstance* boss = nullptr;
    int32_t made = -1;
    std::map<std::string, int32_t> at;
    std::string ring, aloft = "ok", sounds;
    double minScale = 9, lastLoc = 0;
    auto now = [&run, &made] { return run.harness.FramesStarted() - 1 - made; };
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self == boss && sounds.empty()) sounds += Num(Arg(argc, args, 0)) + " at " + Num(now()) + " ";
    });
    // Sound 330 is played at the landing, when the shots have been made but have not yet moved on.
    // The ring is read at that moment, and a text that is already filled keeps a second call from
    // replacing it.
    run.harness.WatchScript(game::row::PlayNewSound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self != boss || Arg(argc, args, 0) != 330 || !ring.empty()) return;
        sounds += "330 at " + Num(now()) + " ";
        // The ring as the landing leaves it, from the bearing of the target.
        const double pdir = script::BuiltinReal(self, self, builtin::point_direction, Get(self, var::x),
                                                Get(self, var::y), 420, 300);
        std::vector<double> offs;
        for (int32_t id : gameharness::LiveInstances(kShot)) {
            CInstance* s = Find(id);
            // Directions are turned into offsets from the target's bearing, so the expected ring
            // is the same wherever the boss lands. Adding 720 keeps the sum positive before fmod.
            // An offset a hair below a full turn rounds to 360 and is printed as 0.
            offs.push_back(std::round(std::fmod(Get(s, var::dir) - pdir + 720, 360) * 1000) / 1000);
        }
        std::sort(offs.begin(), offs.end());
        for (double o : offs) ring += Num(o == 360 ? 0 : o) + " ";
        // The two counts are printed side by side, so "11" means one front and one back ground
        // hit. The wait of 18 steps is 0.3 s at tier 0.
        ring += "at " + Num(Get(self, var::x)) + "," + Num(Get(self, var::y)) + " hits " + Num(Count(kHitFront)) +
                Num(Count(kHitBack)) + " wait " + Num(Get(self, var::delta_alarm, 3));
    });
    run.harness.WatchScript(game::row::EvilTealAlarm3, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self == boss) at.emplace("alarm 3", now());
    });
    run.setUp = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.Ready(c);
        boss = Fighter(c, 150, 190);
        made = frame;
        if (!boss || !p) return;
        // Below the arena: the landing keeps to its bottom edge.
        runstatetest::AtRestInMoveState(p, 420, 300);
        Set(p, var::invincible, 1);
        Set(boss, var::attack_type_selected, 0);
        // A jump that is owed comes before any draw, so this test needs no seed to be sure of its
        // attack. Using it up leaves no second one to follow.
        Set(boss, var::jump_times, 1);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (!boss || frame <= made) return;
        const int32_t f = frame - made;
        SetGlobal(var::paused, f >= pauseFrom && f < pauseFrom + pauseFor ? 1 : 0);
        const double loc = Get(boss, var::loc);
        if (Get(boss, var::jump_now) == 1) {
            // The flag goes up at the take-off, after the crouch. While it is up the boss must
            // wear its mask for the air and be out of the crystal's reach; one frame without that
            // spoils the report.
            at.emplace("take-off", f - 1);
            if (Get(boss, var::mask_index) != game::sprite::s_evil_teal_aloft_mask ||
                Get(boss, var::can_crystal_hit) != 0)
                aloft = "not aloft";
            CInstance* shadow = Find(Get(boss, var::shadow));
            if (shadow) {
                // The shadow shrinks as the boss rises, so the smallest scale seen belongs to the
                // top of the arc. The start value of 9 is only larger than any scale expected
                // here.
                minScale = std::fmin(minScale, Get(shadow, var::image_xscale));
                // In the air the boss's y includes the height of the arc, while real_y stays on
                // the ground. The shadow must share the boss's x and lie on real_y, and the depth
                // must go by real_y too.
                if (std::fabs(Get(shadow, var::y) - Get(boss, var::real_y)) > 1e-3 ||
                    Get(shadow, var::x) != Get(boss, var::x))
                    aloft = "shadow off " + Num(Get(shadow, var::x)) + "," + Num(Get(shadow, var::y)) + " " +
                            Num(Get(boss, var::x)) + "," + Num(Get(boss, var::real_y)) + " at " + Num(f);
                // Depths are whole numbers.
                if (std::fabs(Get(boss, var::depth) + Get(boss, var::real_y)) >= 1) aloft = "depth off";
            }
            if (f - 1 >= pauseFrom && f - 1 < pauseFrom + pauseFor && loc != lastLoc) aloft = "flew while paused";
        }
        lastLoc = loc;
        if (Get(boss, var::sprite_index) == game::sprite::s_evil_teal_attack_jump) at.emplace("falling", f - 1);
        // The flag falling back after a take-off has been seen is the landing. The crouch has the
        // flag at 0 as well, so the first condition is needed.
        if (at.count("take-off") && Get(boss, var::jump_now) == 0 && !at.count("landed")) {
            at["landed"] = f - 1;
            run.harness.Report("landed = " + Num(Get(boss, var::x)) + "," + Num(Get(boss, var::y)) + " mask " +
                               Num(Get(boss, var::mask_index)) + " crystal " + Num(Get(boss, var::can_crystal_hit)) +
 " anim " + Num(Get(boss, var::delta_image_speed)) + " flight " + Num(Round3(Get(boss, var::spd_jump))) +
                               " height " + Num(Round3(Get(boss, var::max_height))));
        }
        // The choice on the step after Alarm 3.
        if (at.count("alarm 3") && f - 1 == at["alarm 3"] + 1)
            run.harness.Report("next = " + Num(Get(boss, var::attack_type_selected)));
        if (f < 170) return;
        run.harness.Report("ring = " + ring);
        run.harness.Report("aloft = " + aloft + " shadow smallest " + Num(Round3(minScale)));
        run.harness.Report("sounds = " + sounds);
        for (const auto& [what, fr] : at) run.harness.Report("at " + what + " = " + Num(fr));
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(200));
}

inline void ExpectJump(const std::map<std::string, std::string>& lines, double d, int32_t shift) {
    SCOPED_TRACE("dtr " + Num(d) + " pause aloft " + Num(shift));
    auto at = [&lines](const std::string& what) { return Number(lines, "at " + what); };
    // The player stands at y 300, but the landing is kept to 253, the lower edge of the arena. The
    // distance is thus the one to (420, 253): the root of 270 x 270 + 63 x 63, about 277.3.
    const double dist = std::hypot(420 - 150, 253 - 190);
    // A quarter of 277.3 is about 69.3, more than the least flight of 50. At full rate the jump
    // takes off in frame 20, turns to falling in 55, lands in 91 and ends its wait in 108; at half
    // rate the frames are 10, 28, 46 and 54.
    const double flight = std::fmax(50, dist * 0.25);
    // Frame 1 of the crouch after 20 steps of 0.05 x d.
    EXPECT_EQ(at("take-off"), std::round(20 / d));
    // loc grows by d to the flight's length; the step after it lands.
    EXPECT_EQ(at("landed") - at("take-off"), std::ceil(flight / d) + 1 + shift);
    // The fall begins on the first step that takes loc past half the flight, about 34.7. The pause
    // of the third test, frames 40 to 54, lies before that point, so it shifts the fall and the
    // landing alike.
    EXPECT_EQ(at("falling") - at("take-off"), std::floor(flight * 0.5 / d) + 1 + shift);
    EXPECT_EQ(Text(lines, "landed"), "420,253 mask -1 crystal 1 anim 0.2 flight " + Num(Round3(flight)) +
                                         " height " + Num(Round3(std::fmax(200, dist * 0.8))));
    EXPECT_EQ(Text(lines, "ring"), "0 36 72 108 144 180 216 252 288 324 at 420,253 hits 11 wait 18");
    EXPECT_EQ(Text(lines, "aloft"), "ok shadow smallest 0.5");
    EXPECT_EQ(Text(lines, "sounds"), "329 at 0 330 at " + Num(at("landed")) + " ");
    // 0.3 s of waiting, then the next choice.
    EXPECT_EQ(at("alarm 3") - at("landed"), std::ceil(18 / d) - 1);
    EXPECT_EQ(Text(lines, "next"), "1");
}

TEST(RiftBoss, TheJumpTakesOffFliesAndLandsWithItsRing) { ExpectJump(JumpRun(1, 0, 0), 1, 0); }

TEST(RiftBoss, TheJumpRunsByTheFrameTime) { ExpectJump(JumpRun(2, 0, 0), 2, 0); }

TEST(RiftBoss, APausedJumpHangsInTheAir) { ExpectJump(JumpRun(1, 40, 15), 1, 15); }

// The landing by tier: 10, 8 or 6 shots from the target's bearing, the wait,
// the ground hits' depths and speeds, the enemies knocked within 40 px.
TEST(RiftBoss, TheLandingRingAndWaitGoByTier) {
    // Each tier gets a boss placed at the very end of its flight, so one call of the attack state
    // makes the landing and no frames have to pass.
    RiftRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.Ready(c);
        runstatetest::AtRestInMoveState(p, 300, 100);
        for (double level : {0.0, 1.0, 2.0}) {
            CInstance* b = Fighter(c, 200, 200, level);
            if (!b) return;
            Set(b, var::attack_type, 1);
            Set(b, var::jump_now, 1);
            Set(b, var::target, p->id);
            // The start and the goal are the same point, so the boss comes down at (200, 200).
            // With loc already equal to spd_jump the next step is the one that lands.
            for (const VariableRefEntry* v : {&var::jump_start_x, &var::jump_dest_x}) Set(b, *v, 200);
            for (const VariableRefEntry* v : {&var::jump_start_y, &var::jump_dest_y}) Set(b, *v, 200);
            Set(b, var::spd_jump, 50), Set(b, var::loc, 50), Set(b, var::dist_jump, 0), Set(b, var::dir, 0);
            playertest::SpawnAsGenerator spawn;
            script::Set(spawn.generator, var::enemy_type, 0);
            // The two enemies stand 30 and 41 px to the right, one on each side of the limit of
            // 40. Their kind is set on the generator before they are created.
            CInstance* near = Find(Create(c, 230, 200, 0, kEnemy));
            CInstance* far = Find(Create(c, 241, 200, 0, kEnemy));
            Attack(b);
            // The bearing from (200, 200) to (300, 100) is 45. The shots are spread evenly from
            // there: 360 / 10 = 36 degrees apart at tier 0, 45 with eight shots and 60 with six.
            const double pdir = script::BuiltinReal(c, c, builtin::point_direction, 200, 200, 300, 100);
            std::vector<double> offs;
            for (int32_t id : gameharness::LiveInstances(kShot))
                offs.push_back(std::round(std::fmod(Get(Find(id), var::dir) - pdir + 720, 360) * 1000) / 1000);
            std::sort(offs.begin(), offs.end());
            std::string ring;
            for (double o : offs) ring += Num(o == 360 ? 0 : o) + " ";
            CInstance* front = gametest::First(kHitFront);
            CInstance* back = gametest::First(kHitBack);
            // The bearing from the near enemy to the boss is 180, so this is how far its knock
            // strays from the straight line away. Up to 30 degrees to either side is accepted, as
            // the direction is not fixed.
            const double knock = Get(near, var::knockoff_dir) - 180;
            run.harness.Report(
                "tier " + Num(level) + " = " + ring + "wait " + Num(Get(b, var::delta_alarm, 3)) + " front " +
                (front ? Num(Get(front, var::depth) - Get(b, var::depth)) + " " + Num(Get(front, var::delta_image_speed))
                       : "none") +
                " back " + (back ? Num(Get(back, var::depth)) + " " + Num(Get(back, var::delta_image_speed)) : "none") +
                " near " + Num(Get(near, var::knockoff)) + " " + (std::fabs(knock) <= 30 ? "away" : Num(knock)) +
                " far " + Num(Get(far, var::knockoff)));
            // The next tier counts shots and looks up the first ground hits anew, so nothing of
            // this landing may be left over.
            Destroy(c, kShot), Destroy(c, kHitFront), Destroy(c, kHitBack), Destroy(c, kEnemy);
            Destroy(c, Get(b, var::shadow));
            Destroy(c, b->id);
        }
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "tier 0"), "0 36 72 108 144 180 216 252 288 324 wait 18 front -1 0.2 back -10 0.2 near 4 away far 0");
    EXPECT_EQ(Text(lines, "tier 1"), "0 45 90 135 180 225 270 315 wait 30 front -1 0.2 back -10 0.2 near 4 away far 0");
    EXPECT_EQ(Text(lines, "tier 2"), "0 60 120 180 240 300 wait 30 front -1 0.2 back -10 0.2 near 4 away far 0");
}

// With no player left to aim at, the boss aims at its own place: the jump
// comes down where it stands (its shortest flight), the run heads down the
// screen, and the ring starts at direction 0.
TEST(RiftBoss, WithNoPlayerItAimsAtItsOwnPlace) {
    RiftRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        run.Ready(c);
        // Removes the player altogether, so the boss finds no target and keeps -4 in its target
        // variable.
        Destroy(c, game::object::o_Player);
        CInstance* b = Fighter(c, 300, 200);
        if (!b) return run.harness.Report("no boss");
        Set(b, var::attack_type_selected, 0);
        Set(b, var::jump_times, 1);
        Attack(b);
        run.harness.Report("jump = to " + Num(Get(b, var::jump_dest_x)) + "," + Num(Get(b, var::jump_dest_y)) +
                           " flight " + Num(Get(b, var::spd_jump)) + " height " + Num(Get(b, var::max_height)) +
                           " dir " + Num(Get(b, var::dir)) + " target " + Num(Get(b, var::target)));
        // Skips the crouch and the flight: the boss is put in the air with the shortest flight of
        // 50 already used up, so the next call lands it.
        Set(b, var::jump_now, 1), Set(b, var::loc, 50);
        Attack(b);
        std::vector<double> dirs;
        for (int32_t id : gameharness::LiveInstances(kShot)) dirs.push_back(Get(Find(id), var::dir));
        std::sort(dirs.begin(), dirs.end());
        run.harness.Report("ring = " + Num(dirs.size()) + " from " + (dirs.empty() ? "-" : Num(dirs.front())));
        int32_t s = 1;
        for (;; ++s) {
            gametest::Seed(c, s);
            if (script::BuiltinReal(c, c, builtin::irandom, 1) == 0) break;
        }
        // A follow-up after a jump with a draw of 0 gives the run. It aims 4 below its target's
        // origin, as it does for the feet of a player, so aiming at its own place gives straight
        // down: 270.
        Set(b, var::attack_type_selected, 0), Set(b, var::attack_first_time, 0), Set(b, var::attack_type, 1);
        gametest::Seed(c, s);
        Attack(b);
        run.harness.Report("run = type " + Num(Get(b, var::attack_type)) + " dir " + Num(Get(b, var::dir)));
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "jump"), "to 300,200 flight 50 height 200 dir 0 target -4");
    EXPECT_EQ(Text(lines, "ring"), "10 from 0");
    EXPECT_EQ(Text(lines, "run"), "type 0 dir 270");
}

// ---------------------------------------------------------------------------
// The step's hit reaction: a hit flashes the boss (drawn through shader 1)
// for 0.1 s, a hit during the flash starts nothing; the first lethal hit
// makes it fall (the bar slides out one a step); the hit after the fall ends
// the fight with the explosion, the kill counted and the guns put away.

inline std::map<std::string, std::string> HitRun(double d) {
    // Hits the boss four times through the game's own hit script: at the set-up, before frame 2,
    // before frame 20 and before frame 70. The frames of the hits are the same at both rates, and
    // only the timers between them depend on d.
    RiftRun run(d);
    CInstance* boss = nullptr;
    int32_t made = -1;
    std::map<std::string, int32_t> at;
    std::string fall, defeat, sounds;
    int32_t aces = 0;
    auto now = [&run, &made] { return run.harness.FramesStarted() - 1 - made; };
    run.harness.WatchScript(game::row::PlaySound, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self == boss && Arg(argc, args, 0) == 332)
            sounds += "332 " + Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " +
                      Num(Arg(argc, args, 3)) + " at " + Num(now()) + " ";
    });
    run.harness.WatchScript(game::row::AchievementSetAce, [&](CInstance*, CInstance*, int, ScriptValue**) { ++aces; });
    run.harness.WatchScript(game::row::EvilTealAlarm5, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self == boss) at.emplace("alarm 5", now());
    });
    // The player is both the caller of the script and the hitter named in its last argument.
    auto hit = [&](double damage) {
        CInstance* p = run.PlayerIn(0);
        script::Value r;
        script::Script(p, p, r, game::row::HitBoss, double(boss->id), damage, double(p->id));
    };
    run.setUp = [&](int32_t frame, CInstance* c) {
        CInstance* p = run.Ready(c);
        boss = Fighter(c, 272, 190);
        made = frame;
        if (!boss || !p) return;
        // With 12 lives the first two hits of 2 leave 8, and the hit of 50 is lethal. Alarm 4 is
        // given 50 steps to run so that the fall can be seen to stop it: it reads -1 afterwards.
        Set(boss, var::boss_lives, 12);
        Set(boss, var::boss_lives_full, 20);
        Set(boss, var::enemy_points, 60);
        Set(boss, var::life_bar_y, 0);
        Set(boss, var::life_bar_invisible, 0);
        Set(boss, var::delta_alarm, 50, 4);
        Set(p, var::no_damage_with_boss, 1);
        // The log is a table of 2 rows by 6 columns, filled with 0 except for a 2 in row 1, column
        // 5. A 3 found there at the end shows that the kill added one to that cell.
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 0; column < 6; ++column) Set(c, var::col_boss, 0, script::Element(row, column));
        Set(c, var::col_boss, 2, script::Element(1, 5));
        // The reward in this kind of run is the boss's points times the factor in daily_mp: 60 x 3
        // = 180 on top of the 100 already there.
        SetGlobal(var::run, 2);
        Set(c, var::daily_score, 100);
        Set(c, var::daily_mp, 3, 0);
        SetGlobal(var::can_use_weapon, 1);
        SetGlobal(var::hide_ingame_ui, 0);
        hit(2);
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (!boss || frame <= made) return;
        const int32_t f = frame - made;
        if (Get(boss, var::start_hit) == 1) at.emplace("flash", f - 1);
        // The flash ends in frame 5 at full rate and in frame 2 at half rate. The second hit, made
        // before the step of frame 2, therefore falls within it at both rates.
        if (at.count("flash") && Get(boss, var::start_hit) == 0) at.emplace("flash off", f - 1);
        // A second hit while the flash is on.
        if (f == 2) hit(2);
        // The draws of the last frame: through the flash shader or not.
        for (const gameharness::DrawCall& call : run.harness.draws)
            if (call.instance == boss->id && call.function == "draw_self" && call.frame == frame - 1)
                at.emplace(call.shader == 1 ? "drawn flashing" : "drawn plain", f - 1);
        // More damage than the lives left. The boss is not finished by it: it falls and is kept at
        // 0.01 lives for the hit that ends the fight.
        if (f == 20) hit(50);
        if (Get(boss, var::state) == game::row::EvilTealDieState && fall.empty()) {
            at["fell"] = f - 1;
            fall = Num(Get(boss, var::sprite_index)) + " " + Num(Get(boss, var::delta_image_speed)) + " lives " +
                   Num(Get(boss, var::boss_lives)) + " alarm 4 " + Num(Get(boss, var::delta_alarm, 4)) + " crystal " +
                   Num(Get(boss, var::can_crystal_hit)) + " damage " + Num(Get(boss, var::can_take_damage)) +
                   " killed_by " + Num(Get(boss, var::killed_by));
        }
        if (at.count("fell") && Get(boss, var::life_bar_invisible) == 1) at.emplace("bar out", f - 1);
        // By now the fall has been going for 50 frames and the bar is out at either rate, so even
        // a hit of 1 goes to the fallen boss and ends the fight.
        if (f == 70) hit(1);
        if (Get(boss, var::boss_died_hit) == 1 && defeat.empty()) {
            at["defeat"] = f - 1;
            CInstance* e = gametest::First(kExplosion);
            // The places and depths are given relative to the boss. Its own depth plus y is 20
            // while the explosion's is 0, and a larger depth is drawn first, so the explosion
            // appears in front of it.
            defeat = "explosion " +
                     (e ? Num(Get(e, var::x) - Get(boss, var::x)) + "," + Num(Get(e, var::y) - Get(boss, var::y)) +
                              " depth " + Num(Get(e, var::depth) + Get(boss, var::y))
                        : std::string("none")) +
                     " boss depth " + Num(Get(boss, var::depth) + Get(boss, var::y)) + " anim " +
                     Num(Get(boss, var::delta_image_speed)) + " damage " + Num(Get(boss, var::can_take_damage)) +
                     " guns " + Num(GetGlobal(var::can_use_weapon)) + " hud " + Num(GetGlobal(var::hide_ingame_ui)) +
                     " log " + Num(script::GetOf(game::object::o_MainController, var::col_boss, script::Element(1, 5))) +
                     " daily +" + Num(Get(c, var::daily_score) - 100) + " points " + Num(Get(boss, var::enemy_points)) +
                     " aces " + Num(aces);
        }
        if (f < 120) return;
        run.harness.Report("fall = " + fall);
        run.harness.Report("defeat = " + defeat);
        run.harness.Report("sounds = " + sounds);
        for (const auto& [what, fr] : at) run.harness.Report("at " + what + " = " + Num(fr));
        run.harness.FinishAfterThisFrame();
    };
    return controllerstep::Lines(run.Run(140));
}

// The frames of the flash, the fall and the defeat come from the test's own hits and are the same
// for both rates. The lengths of the flash and of the bar's way out are divided by d.
inline void ExpectHits(const std::map<std::string, std::string>& lines, double d) {
    SCOPED_TRACE("dtr " + Num(d));
    auto at = [&lines](const std::string& what) { return Number(lines, "at " + what); };
    EXPECT_EQ(at("flash"), 0);
    EXPECT_EQ(at("drawn flashing"), 0);
    // 0.1 s of flash; the second hit during it starts nothing more.
    EXPECT_EQ(at("alarm 5"), std::ceil(6 / d) - 1);
    EXPECT_EQ(at("flash off"), at("alarm 5"));
    // Alarm 5 runs in the End Step, before that frame's Draw.
    EXPECT_EQ(at("drawn plain"), at("alarm 5"));
    // The hit at frame 20 takes the last of the lives: the fall.
    EXPECT_EQ(at("fell"), 20);
    EXPECT_EQ(Text(lines, "fall"), "2353 0.12 lives 0.01 alarm 4 -1 crystal 0 damage 0 killed_by -1");
    EXPECT_EQ(Text(lines, "sounds"), "332 15 0 -1 at 20 ");
    // The bar goes out by one a step from where it stood (0).
    EXPECT_EQ(at("bar out") - at("fell"), std::ceil(20 / d));
    // The hit at frame 70 ends the fight.
    EXPECT_EQ(at("defeat"), 70);
    EXPECT_EQ(Text(lines, "defeat"),
              "explosion 3,0 depth 0 boss depth 20 anim 0 damage 0 guns 0 hud 1 log 3 daily +180 points 60 aces 1");
}

TEST(RiftBoss, ItsStepFlashesFallsAndEndsTheFight) { ExpectHits(HitRun(1), 1); }

TEST(RiftBoss, ItsHitReactionRunsByTheFrameTime) { ExpectHits(HitRun(2), 2); }

// The fall's direction: toward the arena's middle beside a side wall, else
// away from a recorded killer, else (no killer, or one that has gone) as it
// was. The final defeat's reward by the players' and the run's kinds.
TEST(RiftBoss, ItFallsAwayAndRewardsTheKill) {
    RiftRun run;
    int32_t aces = 0;
    run.harness.WatchScript(game::row::AchievementSetAce, [&aces](CInstance*, CInstance*, int, ScriptValue**) { ++aces; });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.Ready(c);
        // The only wall this test adds covers x 60 to 76, beside the boss that stands at 80.
        Create(c, 60, 180, 0, kWall);
        struct Fall {
            const char* name;
            double x, killerX;  // killer: -1 none, -2 one that has gone
        };
        // The first case has a killer too, which shows that the wall decides before the killer
        // does. The others have no added wall near, so only a killer that still exists can turn
        // the boss.
        for (const Fall& k : {Fall{"by the wall", 80, 300}, Fall{"far from walls", 200, 300},
                              Fall{"by the wall, right side", 460, -1}, Fall{"no killer", 200, -1},
                              Fall{"killer gone", 200, -2}}) {
            CInstance* b = Fighter(c, k.x, 190);
            // A starting direction that neither rule would give. If it is still there after the
            // step, the fall has left the direction alone.
            Set(b, var::dir, 123);
            // The state a lethal hit leaves behind, written by hand so that a single step does the
            // falling.
            Set(b, var::boss_fall, 1), Set(b, var::boss_fall_hit, 1), Set(b, var::boss_lives, 0.01);
            double killer = -1;
            if (k.killerX >= 0) {
                runstatetest::AtRestInMoveState(p, k.killerX, 190);
                killer = p->id;
            } else if (k.killerX == -2) {
                // An id that was real a moment ago is a different case from -1: the boss holds a
                // killer, but there is no instance behind it any more.
                killer = Create(c, 300, 190, 0, kSmoke);
                Destroy(c, killer);
            }
            Set(b, var::killed_by, killer);
            StepBoss(b);
            // The bearing from the killer to the boss, so a killer at 300 and a boss at 200 give
            // 180. It means nothing for the cases without a killer, where the direction is
            // expected to stay at 123.
            const double away = script::BuiltinReal(c, c, builtin::point_direction, k.killerX, 190, k.x, 190);
            const double middle = script::BuiltinReal(c, c, builtin::point_direction, k.x, 190, 272, 167);
            const double dir = Get(b, var::dir);
            run.harness.Report("fall " + std::string(k.name) + " = " +
                               (dir == middle ? "to the middle" : dir == away ? "away" : Num(dir)));
            Destroy(c, Get(b, var::shadow));
            Destroy(c, b->id);
        }
        runstatetest::AtRestInMoveState(p, 520, 30);
        struct Kill {
            const char* name;
            double run, unhurt, killer;  // killer 1: the player, 0: none
        };
        // The cases vary one thing at a time. The log grows in each of them, the daily score (30 x
        // 2 = 60) needs both a daily run and a recorded killer, and the ace goes only to a player
        // who was not hurt by the boss.
        for (const Kill& k : {Kill{"normal run", 0, 1, 1}, Kill{"daily", 2, 1, 1}, Kill{"daily, hurt", 2, 0, 1},
                              Kill{"daily, no killer", 2, 1, 0}}) {
            CInstance* b = Fighter(c, 200, 190);
            Set(b, var::boss_lives_full, 10);
            Set(b, var::enemy_points, 30);
            Set(b, var::boss_died, 1);
            Set(b, var::killed_by, k.killer == 1 ? p->id : -1);
            Set(p, var::no_damage_with_boss, k.unhurt);
            SetGlobal(var::run, k.run);
            // The log, the score and the counter of aces start from 0 for each kill, so each line
            // shows what its own kill added.
            Set(c, var::col_boss, 0, script::Element(1, 5));
            Set(c, var::daily_score, 0);
            Set(c, var::daily_mp, 2, 0);
            // With the final-hit scene on, the flash is started but its timer is not armed, so it
            // stays lit. The flag is put back to 0 after the loop.
            SetGlobal(var::final_hit_scene, 1);
            aces = 0;
            StepBoss(b);
            run.harness.Report("kill " + std::string(k.name) + " = log " +
                               Num(script::GetOf(game::object::o_MainController, var::col_boss, script::Element(1, 5))) +
                               " daily " + Num(Get(c, var::daily_score)) + " aces " + Num(aces) + " flash " +
                               Num(Get(b, var::start_hit)) + " alarm 5 " + Num(Get(b, var::delta_alarm, 5)) +
                               " explosions " + Num(Count(kExplosion)));
            Destroy(c, kExplosion);
            Destroy(c, Get(b, var::shadow));
            Destroy(c, b->id);
        }
        SetGlobal(var::final_hit_scene, 0);
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "fall by the wall"), "to the middle");
    EXPECT_EQ(Text(lines, "fall far from walls"), "away");
    EXPECT_EQ(Text(lines, "fall by the wall, right side"), "123");
    EXPECT_EQ(Text(lines, "fall no killer"), "123");
    EXPECT_EQ(Text(lines, "fall killer gone"), "123");
    // In the final-hit scene the flash stays on: no Alarm 5.
    EXPECT_EQ(Text(lines, "kill normal run"), "log 1 daily 0 aces 1 flash 1 alarm 5 0 explosions 1");
    EXPECT_EQ(Text(lines, "kill daily"), "log 1 daily 60 aces 1 flash 1 alarm 5 0 explosions 1");
    EXPECT_EQ(Text(lines, "kill daily, hurt"), "log 1 daily 60 aces 0 flash 1 alarm 5 0 explosions 1");
    EXPECT_EQ(Text(lines, "kill daily, no killer"), "log 1 daily 0 aces 1 flash 1 alarm 5 0 explosions 1");
}

// Touching the standing boss: killed only with the death artefact or
// insta-death, in the move state and not invincible, never while the boss is
// aloft or finished; the needle stings once per cooldown of 1.4 s.
TEST(RiftBoss, ATouchKillsOnlyTheDoomedAndTheNeedleStings) {
    RiftRun run;
    std::string hits;
    // Calls add to the text without a separator, so a second hit in the same step would change the
    // line and fail the comparison.
    run.harness.WatchScript(game::row::HitPlayer, [&hits](CInstance*, CInstance*, int argc, ScriptValue** args) {
        hits += Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) + " " +
                Num(std::round(Arg(argc, args, 4))) + " " + TextArg(argc, args, 6) + " " + Num(Arg(argc, args, 7));
    });
    run.setUp = [&](int32_t, CInstance* c) {
        CInstance* p = run.Ready(c);
        CInstance* b = Fighter(c, 272, 190);
        gametest::SetText(b, var::show_name, "teal");
        struct Touch {
            const char* name;
            double artefact, insta, state, invincible, mask, died;
        };
        const double move = game::row::PlayerMoveState;
        // The first two cases each have one of the two ways to be doomed and the third has
        // neither. The last four have both and one thing that protects: an invincible player, a
        // state other than moving, the boss in its mask for the air, or a boss already finished.
        for (const Touch& k :
             {Touch{"death artefact", 1, 0, move, 0, -1, 0}, Touch{"insta-death", 0, 1, move, 0, -1, 0},
              Touch{"neither", 0, 0, move, 0, -1, 0}, Touch{"invincible", 1, 1, move, 1, -1, 0},
              Touch{"not moving", 1, 1, 0, 0, -1, 0}, Touch{"boss aloft", 1, 1, move, 0, 2363, 0},
              Touch{"boss finished", 1, 1, move, 0, -1, 1}}) {
            // The player is put back on the boss before each case, since a hit may have changed
            // its place, state or lives. The fields of the case are written after that, because
            // AtRestInMoveState sets the state itself.
            runstatetest::AtRestInMoveState(p, 282, 186);
            Set(p, var::player_lives, 10);
            Set(p, var::state, k.state);
            Set(p, var::invincible, k.invincible);
            Set(p, var::insta_death, k.insta);
            SetGlobal(var::artefact_death, k.artefact, 0);
            Set(b, var::mask_index, k.mask);
            Set(b, var::boss_died, k.died);
            Set(b, var::boss_died_hit, k.died);
            SetGlobal(var::ss_amp, 0);
            hits.clear();
            StepBoss(b);
            run.harness.Report("touch " + std::string(k.name) + " = " + (hits.empty() ? "none" : hits) + " shake " +
                               Num(GetGlobal(var::ss_amp)));
        }
        // The last case left the boss finished, and touching a finished boss does nothing. It has
        // to be made whole again, and the player freed of its doom, before the needle is tried.
        Set(b, var::mask_index, -1), Set(b, var::boss_died, 0), Set(b, var::boss_died_hit, 0);
        Set(p, var::insta_death, 0);
        SetGlobal(var::artefact_death, 0, 0);
        for (double d : {1.0, 2.0}) {
            SetGlobal(var::dtr, d);
            SetGlobal(var::inv_needle, 2, 0);
            // Enough lives for the few stings of 2 to stay far from lethal. The cooldown's fields
            // are cleared as well, so that the first sting at each rate comes at once, in step 0.
            Set(b, var::boss_lives, 1000);
            Set(b, var::damage_alarm_on, 0), Set(b, var::damage_alarm_start, 0), Set(b, var::damage_alarm_timer, 0);
            std::string stings;
            // The player is held against the boss for 200 steps and each loss of lives is written
            // down with its step. The cooldown is 1.4 x 60 = 84 steps and begins on the step after
            // the sting, so the stings lie 84 / d + 1 apart: 85 at full rate, 43 at half.
            for (int32_t k = 0; k < 200; ++k) {
                const double before = Get(b, var::boss_lives);
                runstatetest::AtRestInMoveState(p, 282, 186);
                Set(p, var::player_lives, 10);
                StepBoss(b);
                if (Get(b, var::boss_lives) != before) stings += Num(k) + "(" + Num(before - Get(b, var::boss_lives)) + ") ";
            }
            run.harness.Report("needle " + Num(d) + " = " + stings);
        }
        SetGlobal(var::dtr, 1);
        SetGlobal(var::inv_needle, 0, 0);
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    // Knocked along the player's bearing to the boss: (282, 186) to (272, 190) is 201.8.
    EXPECT_EQ(Text(lines, "touch death artefact"), "999 2 0.1 202 teal 3397 shake 3");
    EXPECT_EQ(Text(lines, "touch insta-death"), "999 2 0.1 202 teal 3397 shake 3");
    for (const char* k : {"neither", "invincible", "not moving", "boss aloft", "boss finished"})
        EXPECT_EQ(Text(lines, std::string("touch ") + k), "none shake 0") << k;
    // A sting, then the cooldown's 84 steps (from the step after) at d a step.
    EXPECT_EQ(Text(lines, "needle 1"), "0(2) 85(2) 170(2) ");
    EXPECT_EQ(Text(lines, "needle 2"), "0(2) 43(2) 86(2) 129(2) 172(2) ");
}

// The step's facing and shadow, the first and idle states, the bar kept out
// while a level loads, and the timers' effects one by one.
TEST(RiftBoss, ItsStepFacesAndItsTimersHandOver) {
    RiftRun run;
    run.setUp = [&](int32_t, CInstance* c) {
        run.Ready(c);
        CInstance* b = Fighter(c, 272, 190);
        CInstance* shadow = Find(Get(b, var::shadow));
        std::string faces;
        // The angles stand on both sides of the two edges. From 90 up to but not including 270 the
        // scale is 1; the rest give -1.
        for (double dir : {0.0, 89.9, 90.0, 269.9, 270.0, 359.0}) {
            Set(b, var::dir, dir);
            StepBoss(b);
            faces += Num(Get(b, var::image_xscale)) + " ";
        }
        // In the first state the boss does not turn, so the odd scale of 5 must survive the step.
        Set(b, var::state, kFirst);
        Set(b, var::image_xscale, 5);
        Set(b, var::image_index, 3);
        StepBoss(b);
        faces += "first " + Num(Get(b, var::image_xscale)) + " shadow frame " + Num(Get(shadow, var::image_index));
        // The shadow copies the boss's frame only while the boss is visible. Hidden, the boss is
        // at frame 4 and the shadow still shows 3.
        Set(b, var::visible, 0);
        Set(b, var::image_index, 4);
        StepBoss(b);
        faces += " hidden " + Num(Get(shadow, var::image_index));
        run.harness.Report("faces = " + faces);
        // Where the shadow stays behind.
        struct Follow {
            const char* name;
            double state, attack, stage;
        };
        std::string follows;
        // The shadow is first moved to (5, 5), so "follows" means that this step brought it to the
        // boss's y of 190. In the jump it goes to real_y instead, which is set to 300 to tell the
        // two apart. In the dying state it follows at stage 2 and is left behind at stage 3.
        for (const Follow& k : {Follow{"run", kAttack, 0, 0}, Follow{"jump", kAttack, 1, 0},
                                Follow{"dying", game::row::EvilTealDieState, 1, 2},
                                Follow{"escaping", game::row::EvilTealDieState, 0, 3}}) {
            Set(b, var::state, k.state), Set(b, var::attack_type, k.attack), Set(b, var::dead_stage, k.stage);
            Set(b, var::attack_type_selected, 1);
            // The jump's own step keeps its shadow on the ground line (real_y).
            Set(b, var::real_y, 300);
            Set(shadow, var::x, 5), Set(shadow, var::y, 5);
            StepBoss(b);
            follows += std::string(k.name) + (Get(shadow, var::y) == Get(b, var::y) ? " follows " : " stays ");
        }
        run.harness.Report("shadow = " + follows);
        // The bar waits while a level loads.
        Set(b, var::state, game::row::EvilTealIdleState);
        // The bar is 20 away and due to slide in. The step made while loading leaves it at 20, and
        // the next one brings it to 19, so the wait lasts only as long as the loading.
        Set(b, var::life_bar_appeared, 0), Set(b, var::life_bar_y, 20), Set(b, var::life_bar_invisible, 0);
        Set(c, var::loading, 1);
        StepBoss(b);
        const double loadingY = Get(b, var::life_bar_y);
        Set(c, var::loading, 0);
        StepBoss(b);
        run.harness.Report("bar = loading " + Num(loadingY) + " then " + Num(Get(b, var::life_bar_y)));
        // The timers.
        auto alarm = [&](int32_t row) {
            // Calls a timer's script directly, so its effect can be read without counting the
            // alarm down.
            script::Value r;
            script::Script(b, b, r, row);
        };
        Set(b, var::state, kAttack);
        Set(b, var::sprite_index, game::sprite::s_evil_teal_run);
        // Alarm 0 comes here while the boss is already in its attack state. The run's sprite is
        // kept, which shows that the rise starts only from the opening.
        alarm(game::row::EvilTealAlarm0);
        const std::string late = Num(Get(b, var::sprite_index));
        alarm(game::row::EvilTealAlarm2);
        const std::string breath = Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::image_index)) + " " +
                                   Num(Get(b, var::delta_image_speed));
        Set(b, var::attack_type_selected, 1);
        // Ends the wait after a landing by clearing attack_type_selected, and that is what lets
        // the attack state make its next choice.
        alarm(game::row::EvilTealAlarm3);
        const std::string jumpEnd = Num(Get(b, var::attack_type_selected));
        std::string eat;
        // Alarm 4 moves the meal on by its stage. At 0 it changes nothing. At 1 it goes to stage
        // 2, shows the last frame of the rise, closes the boss to damage and arms itself for 54
        // steps. At 2 it returns to the attack state, ready to choose. The fields are written
        // again for each stage, so the results do not build on one another.
        for (double stage : {0.0, 1.0, 2.0}) {
            Set(b, var::state, game::row::EvilTealEatState);
            Set(b, var::eating_stage, stage);
            Set(b, var::attack_type_selected, 1);
            Set(b, var::can_take_damage, 1);
            Set(b, var::delta_alarm, 0, 4);
            Set(b, var::sprite_index, game::sprite::s_evil_teal_eat);
            alarm(game::row::EvilTealAlarm4);
            eat += Num(stage) + ": " + Num(Get(b, var::eating_stage)) + " alarm " + Num(Get(b, var::delta_alarm, 4)) +
                   " " + Num(Get(b, var::sprite_index)) + " " + Num(Get(b, var::image_index)) + " damage " +
                   Num(Get(b, var::can_take_damage)) + " " +
                   (Get(b, var::state) == kAttack ? "attack" : "eating") + " " +
                   Num(Get(b, var::attack_type_selected)) + "; ";
        }
        // Both flags are raised first, so the "00" in the report shows that Alarm 5 clears the two
        // of them.
        Set(b, var::start_hit, 1), Set(b, var::hit_on_attack, 1);
        alarm(game::row::EvilTealAlarm5);
        run.harness.Report("timers = late rise " + late + ", breath " + breath + ", jump end " + jumpEnd +
                           ", flash " + Num(Get(b, var::start_hit)) + Num(Get(b, var::hit_on_attack)));
        run.harness.Report("eat = " + eat);
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "faces"), "-1 -1 1 1 -1 -1 first 5 shadow frame 3 hidden 3");
    EXPECT_EQ(Text(lines, "shadow"), "run follows jump stays dying follows escaping stays ");
    EXPECT_EQ(Text(lines, "bar"), "loading 20 then 19");
    EXPECT_EQ(Text(lines, "timers"), "late rise 2343, breath 2355 0 0.1, jump end 0, flash 00");
    EXPECT_EQ(Text(lines, "eat"),
              "0: 0 alarm 0 2350 0 damage 1 eating 1; 1: 2 alarm 54 2345 9 damage 0 eating 1; "
              "2: 2 alarm 0 2350 0 damage 1 attack 0; ");
}

// ---------------------------------------------------------------------------
// No number where the game takes a minimum

inline std::string NumberOrNaN(double d) { return std::isnan(d) ? "NaN" : Num(d); }

// The life bar is min(1 / full lives x lives, 1) and the flight's progress
// min(loc + dtr, spd_jump), each with the variable first: a fraction of no
// number gives no number (the built-in keeps its first argument), not 1; a
// step of no time of no number leaves the flight at no progress, not landed.
TEST(RiftBoss, ALifeBarOrAFlightOfNoNumberTakesTheBuiltInsMinimum) {
    const double nan = std::nan("");
    RiftRun run;
    run.setUp = [&run, nan](int32_t, CInstance* c) {
        run.Ready(c);
        CInstance* b = Fighter(c, 272, 190);
        if (!b) return run.harness.Report("no boss");
        Set(b, var::boss_lives, 5);
        // One divided by no number is no number, and so is its product with the lives. The smaller
        // of that and 1 then depends on which argument the minimum keeps, and std::fmin in its
        // place would give 1.
        Set(b, var::boss_lives_full, nan);
        StepBoss(b);
        run.harness.Report("bar = " + NumberOrNaN(Get(b, var::boss_life_bar)));
        // The full lives get a real number again, so that the flight below is tested with only the
        // frame time out of order.
        Set(b, var::boss_lives_full, 10);
        Set(b, var::attack_type, 1);
        Set(b, var::jump_now, 1);
        for (const VariableRefEntry* v : {&var::jump_start_x, &var::jump_dest_x}) Set(b, *v, 272);
        for (const VariableRefEntry* v : {&var::jump_start_y, &var::jump_dest_y}) Set(b, *v, 190);
        Set(b, var::spd_jump, 50), Set(b, var::loc, 10), Set(b, var::dist_jump, 0), Set(b, var::dir, 0);
        // The frame time is no number for this one call and is put back right after it, since the
        // rest of the level reads the same global. The flight's progress, 10 plus no number,
        // cannot be found to have reached 50, so the boss stays in the air.
        SetGlobal(var::dtr, nan);
        Attack(b);
        SetGlobal(var::dtr, 1);
        run.harness.Report("flight = " + NumberOrNaN(Get(b, var::loc)) + " in the air " +
                           Num(Get(b, var::jump_now)));
        // A boss at no place is no boss for the rest of the frame.
        Destroy(c, Get(b, var::shadow));
        Destroy(c, b->id);
        run.harness.FinishAfterThisFrame();
    };
    const auto lines = controllerstep::Lines(run.Run(5));
    EXPECT_EQ(Text(lines, "bar"), "NaN");
    EXPECT_EQ(Text(lines, "flight"), "NaN in the air 1");
}

}  // namespace bosses_rift_boss
