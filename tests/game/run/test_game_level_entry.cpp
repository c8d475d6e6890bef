// The way into a level: the requested level made current, the controller's
// seeded generator started afresh where a run begins outside a tournament,
// the countdown and weapon use of the level, and the per-level clear - case
// by case in one running game, and once through the real loading state.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/run/LoadingPass.h"
#include "tests/game/run/LevelCloseSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace level_entry {

namespace var = game::var;
namespace builtin = game::builtin;
using runstatetest::Num;
using script::Element;

// One row of the first test: the fields up to loop are written into the game before the entry, the
// last three are what must come out. Rows are filled by position, so a new field has to be added
// to each row in the same order.
struct EntryCase {
    const char* name;
    double tOn;
    double world, level, location;  // the request
    // Matters only for a request of 0/0: loop 1 counts as the start of a run and seeds, loop 2
    // does not. A world of -1 seeds in any loop tried here, as the retry in loop 3 shows.
    double loop;
    bool seeded;
    double countdown;
    double canUseWeapon;
};

// Strings come back in quotes, so a banner holding a single space stays visible and cannot be
// taken for a number. The default element reads a plain variable; arrays need an index.
std::string Text(CInstance* self, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::Read(self, v.slot, *value, element);
    if (value->Kind() == kKindString) return std::string("\"") + value->GetStringText() + "\"";
    return script::IsNumber(value.Get()) ? Num(value.Real()) : "not a number";
}

using gametest::SetText;

// What the level before left: an ended level, its pause pages and banners,
// and values of the entry's own that the entry must overwrite.
void LeaveLevelBehind(CInstance* c) {
    using namespace script;
    // Each value differs from the one the entry must leave, so a setting it skips shows up in the
    // report: boxes 2 must become 0, can_drop 0 must become 1, and 7 is neither of the weapon
    // results 0 and 1.
    SetGlobal(var::boxes, 2);
    SetGlobal(var::can_drop, 0);
    SetGlobal(var::level_start, 1);
    SetGlobal(var::countdown_time, 0);
    SetGlobal(var::can_use_weapon, 7);
    Set(c, var::countdown_change, 1);
    Set(c, var::countdown_current, 0);
    // An unusual number, so that the report can tell where the current position came from: it
    // starts at 0 below and must read 321 after the entry, the minimum set here.
    Set(c, var::popup_stone_y_min, 321);
    Set(c, var::popup_stone_y_current, 0);
    Set(c, var::popup_end, 1);
    SetGlobal(var::leaderboard_popup, 1);
    Set(c, var::start_black, 1);
    Set(c, var::black_alpha, 1);
    // The same twelve globals, in the same order, are read back by Cleared. A flag added here
    // needs adding there and one more 0 in kClearedText.
    for (const VariableRefEntry* v : {&var::levelend, &var::levelend_start, &var::hide_ingame_ui, &var::show_scores,
                                      &var::show_unlocks, &var::destruct_limit, &var::jut_lightning_limit,
                                      &var::inv_frog_proj_limit, &var::acid_zit_die_limit, &var::unfreeze_limit,
                                      &var::boulder_hit_limit, &var::piranha_en_hit_limit})
        SetGlobal(*v, 3);
    // This one is cleared to -1, not to 0 like the flags above.
    SetGlobal(var::acid_sizzling_sound, 5);
    for (int32_t k = 0; k <= 1; ++k) {
        Set(c, var::story_end_pos, 9, k);
        Set(c, var::story_end_player, 9, k);
    }
    Set(c, var::story_end_number, 2);
    Set(c, var::story_ui_param, 1);
    Set(c, var::story_end_player_number, 2);
    // Fills the whole four by three table with 9 because the clear is uneven: column 0 goes to -1
    // in all four rows, but columns 1 and 2 go to 0 only in rows 0 and 1. The 9s left in rows 2
    // and 3 are expected.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t col = 0; col <= 2; ++col) Set(c, var::pause_player, 9, Element(row, col));
    for (const VariableRefEntry* v :
         {&var::menu_i_name, &var::menu_i_des, &var::menu_banner_level, &var::menu_banner_seed})
        SetText(c, *v, "left");
    // Not the entry's: the time banner of the pause stays.
    SetText(c, var::menu_banner_time, "01:02:03");
}

// The entry's settings as one line.
std::string Entered(CInstance* c) {
    using namespace script;
    // Shows the current position and the request side by side, since the entry must copy the
    // request and also leave it standing. The loading test cuts this line at " countdown", so that
    // label and its place after the positions matter.
    return "at " + Num(GetGlobal(var::world_number)) + "/" + Num(GetGlobal(var::level_number)) + "/" +
           Num(GetGlobal(var::level_location)) + " asked " + Num(GetGlobal(var::world_number_new)) + "/" +
           Num(GetGlobal(var::level_number_new)) + "/" + Num(GetGlobal(var::level_location_new)) + " countdown " +
           Num(GetGlobal(var::countdown_time)) + " shown " + Num(Get(c, var::countdown_current)) + " change " +
           Num(Get(c, var::countdown_change)) + " weapons " + Num(GetGlobal(var::can_use_weapon)) + " boxes " +
           Num(GetGlobal(var::boxes)) + " drop " + Num(GetGlobal(var::can_drop)) + " start " +
           Num(GetGlobal(var::level_start)) + " stone " + Num(Get(c, var::popup_stone_y_current)) + " end " +
           Num(Get(c, var::popup_end)) + " board " + Num(GetGlobal(var::leaderboard_popup));
}

// The per-level clear as one line.
std::string Cleared(CInstance* c) {
    using namespace script;
    // Some neighbours are joined without a space, so two zeros read as "00" here and three as
    // "000" further on. kClearedText relies on exactly this spacing.
    std::string text = "black " + Num(Get(c, var::start_black)) + Num(Get(c, var::black_alpha)) + " flags";
    for (const VariableRefEntry* v : {&var::levelend, &var::levelend_start, &var::hide_ingame_ui, &var::show_scores,
                                      &var::show_unlocks, &var::destruct_limit, &var::jut_lightning_limit,
                                      &var::inv_frog_proj_limit, &var::acid_zit_die_limit, &var::unfreeze_limit,
                                      &var::boulder_hit_limit, &var::piranha_en_hit_limit})
        text += " " + Num(GetGlobal(*v));
    text += " sizzle " + Num(GetGlobal(var::acid_sizzling_sound)) + " end " + Text(c, var::story_end_pos, 0) +
            Text(c, var::story_end_pos, 1) + " " + Text(c, var::story_end_player, 0) + " " +
            Text(c, var::story_end_player, 1) + " " + Text(c, var::story_end_number) + Text(c, var::story_ui_param) +
            Text(c, var::story_end_player_number) + " pages";
    // Row by row, so each group of three numbers in the expected text is one row of the table.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t col = 0; col <= 2; ++col) text += " " + Text(c, var::pause_player, Element(row, col));
    for (const VariableRefEntry* v : {&var::menu_i_name, &var::menu_i_des, &var::menu_banner_level,
                                      &var::menu_banner_seed, &var::menu_banner_time})
        text += " " + Text(c, *v);
    return text;
}

// What Cleared must return after any entry, whatever was requested. The four quoted single spaces
// are the cleared names and banners; the time banner keeps the text LeaveLevelBehind gave it.
constexpr const char* kClearedText =
    "black 00 flags 0 0 0 0 0 0 0 0 0 0 0 0 sizzle -1 end 00 -1 -1 000 pages -1 0 0 -1 0 0 -1 9 9 -1 9 9"
    " \" \" \" \" \" \" \" \" \"01:02:03\"";

TEST(LevelEntry, TheRequestBecomesTheLevelWithItsCountdownWeaponsAndSeeding) {
    // The rows pin three rules. Seeding needs t_on at 0 and either world -1 or 0/0 in loop 1. The
    // countdown is 6 with t_on at 1, otherwise 2 for world 5 at location 1, otherwise 4. Weapons
    // are off only at location 2, with t_on at 0 or 1 alike. Near misses such as world 5 at
    // location 0 and world 4 at location 1 guard the edges.
    const std::vector<EntryCase> cases = {
        {"new run", 0, -1, -1, 0, 1, true, 4, 1},
        {"retry", 0, -1, 0, 0, 3, true, 4, 1},
        {"first level of the first loop", 0, 0, 0, 0, 1, true, 4, 1},
        {"first level of a later loop", 0, 0, 0, 0, 2, false, 4, 1},
        {"next level", 0, 0, 1, 0, 1, false, 4, 1},
        {"another area's first level", 0, 1, 0, 0, 1, false, 4, 1},
        {"area 5 boss", 0, 5, 3, 1, 1, false, 2, 1},
        {"area 5 level", 0, 5, 3, 0, 1, false, 4, 1},
        {"area 4 boss", 0, 4, 3, 1, 1, false, 4, 1},
        {"shop", 0, 2, 2, 2, 1, false, 4, 0},
        {"special level", 0, 3, 1, 3, 1, false, 4, 1},
        {"tournament round", 1, -1, -1, 0, 1, false, 6, 1},
        {"tournament first level", 1, 0, 0, 0, 1, false, 6, 1},
        {"tournament area 5 boss", 1, 5, 0, 1, 1, false, 6, 1},
        {"tournament shop", 1, 2, 0, 2, 1, false, 6, 0},
    };
    loadingtest::LoadingRun run;
    run.loadFrame = 1000;  // no loading: the entry runs on its own below
    int32_t seedings = 0;
    std::string streams;
    // Counts only calls made by the main controller; other objects may run the same script without
    // disturbing the result.
    run.harness.WatchScript(game::row::InitiateGenerator, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (self->objectIndex != game::object::o_MainController) return;
        ++seedings;
        // Appended rather than assigned, so a second seeding in one case would read "stream 00" as
        // well as raise the count. A missing argument is reported as "none" instead of being read.
        streams += argc > 0 && args[0] ? Num(ScriptValue_ToReal(*args[0])) : std::string("none");
    });
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        // All cases run inside this single step, one after another in the same game.
        if (frame != 4) return;
        std::string text;
        for (const EntryCase& k : cases) {
            // Repeated for each case, because the case before has just left the settings as they
            // should be and would hide an entry that does nothing.
            LeaveLevelBehind(c);
            script::SetGlobal(var::t_on, k.tOn);
            script::SetGlobal(var::world_number_new, k.world);
            script::SetGlobal(var::level_number_new, k.level);
            script::SetGlobal(var::level_location_new, k.location);
            script::SetGlobal(var::loop_number, k.loop);
            // Reset after the setup and right before the entry, so that only seedings made by this
            // entry count.
            seedings = 0;
            streams.clear();
            runstate::LoadingLocals locals;
            runstate::EnterRequestedLevel(c, c, locals);
            text += std::string(k.name) + ": " + Entered(c) + (seedings ? " seeded " + std::to_string(seedings) + " stream " + streams : std::string(" not seeded")) + "\n" +
                    Cleared(c) + "\n";
        }
        // The level goes on as an ordinary one of a story run.
        for (const VariableRefEntry* v : {&var::t_on, &var::world_number, &var::level_number, &var::level_location})
            script::SetGlobal(*v, 0);
        // One report for all cases; it adds its own line break after the one that ends the last
        // case.
        run.harness.Report(text);
    };
    std::string expect;
    for (const EntryCase& k : cases) {
        const std::string asked = Num(k.world) + "/" + Num(k.level) + "/" + Num(k.location);
        // The countdown is expected twice, as the global and as the controller's shown value. For
        // "area 5 boss" the line begins "at 5/3/1 asked 5/3/1 countdown 2 shown 2 change 0 weapons
        // 1" and ends "not seeded".
        expect += std::string(k.name) + ": at " + asked + " asked " + asked + " countdown " + Num(k.countdown) +
                  " shown " + Num(k.countdown) + " change 0 weapons " + Num(k.canUseWeapon) +
                  " boxes 0 drop 1 start 0 stone 321 end 0 board 0" + (k.seeded ? " seeded 1 stream 0" : " not seeded") + "\n" +
                  kClearedText + "\n";
    }
    // Six frames reach the step at frame 4 and stay far below the load frame of 1000. The extra
    // line break is the one the report adds.
    EXPECT_EQ(run.Run(6), expect + "\n");
}

// Draws from the controller's seeded generator, 0 to 999999 each.
std::string Draws(CInstance* c, int32_t n) {
    // Drawing moves the generator on, so two calls give the same text only if it was seeded afresh
    // in between.
    std::string text;
    for (int32_t i = 0; i < n; ++i) text += (i ? " " : "") + Num(script::ScriptReal(c, c, game::row::irand, 999999));
    return text;
}

// Fixes t_on at 0, loop 1 and location 0, so world and level alone decide about seeding: -1/-1
// seeds, 0/1 does not.
void Enter(CInstance* c, double world, double level, double seed) {
    script::SetGlobal(var::t_on, 0);
    script::SetGlobal(var::loop_number, 1);
    script::SetGlobal(var::world_number_new, world);
    script::SetGlobal(var::level_number_new, level);
    script::SetGlobal(var::level_location_new, 0);
    script::Value s;
    // The seed is stored as a 64-bit integer and has to be in place before the entry, which may
    // seed from it at once. The cast would drop a fraction; the callers pass whole numbers.
    s->SetInt64(int64_t(seed));
    script::WriteGlobal(var::seed.slot, s.Get());
    runstate::LoadingLocals locals;
    runstate::EnterRequestedLevel(c, c, locals);
}

// A new run's draws follow from the seed alone: entering again with the same
// seed repeats them, as the controller's own stream 0 gives them; a further
// level draws on from where the run was.
TEST(LevelEntry, ANewRunSeedsTheControllersStreamZeroFromTheSeed) {
    loadingtest::LoadingRun run;
    run.loadFrame = 1000;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        std::vector<std::string> lines;
        // Zero is tried as well, to show that it works as a seed like any other and does not mean
        // "no seed".
        for (double seed : {42.0, 0.0}) {
            Enter(c, -1, -1, seed);
            const std::string first = Draws(c, 4);
            Enter(c, 0, 1, seed);  // the next level: no new seeding
            const std::string further = Draws(c, 4);
            Enter(c, -1, -1, seed);
            const std::string again = Draws(c, 4);
            // Last entry of the round, so the stored seed stays at seed + 1 (43 in the first
            // round) for the direct calls below. That is why those are compared with otherSeed and
            // not with first.
            Enter(c, -1, -1, seed + 1);
            const std::string otherSeed = Draws(c, 4);
            script::Value r;
            script::Script(c, c, r, game::row::InitiateGenerator, 0);
            const std::string streamZero = Draws(c, 4);
            // The counter-check: with the same seed, stream 1 must give other draws, or the match
            // with stream 0 would prove nothing.
            script::Script(c, c, r, game::row::InitiateGenerator, 1);
            const std::string streamOne = Draws(c, 4);
            run.harness.Report("seed " + Num(seed) + ": again " + std::to_string(again == first) + " stream 0 " +
                               std::to_string(streamZero == otherSeed) + " stream 1 " +
                               std::to_string(streamOne == otherSeed) + " further " +
                               std::to_string(further == first) + " other seed " +
                               std::to_string(otherSeed == first));
        }
    };
    EXPECT_EQ(run.Run(6),
              "seed 42: again 1 stream 0 1 stream 1 0 further 0 other seed 0\n"
              "seed 0: again 1 stream 0 1 stream 1 0 further 0 other seed 0\n");
}

// Through the real loading state: a retry from a finished level (request -1,
// 0, 0) seeds the controller in the pass, with the request already current,
// and the step of the pass leaves the countdown, weapons and clear it set.
TEST(LevelEntry, TheLoadingPassEntersTheRequestedLevel) {
    loadingtest::LoadingRun run;
    run.loadType = 1;
    run.BuildLevelInGenerator();
    bool loading = false;
    run.beforeLoad = [&](int32_t, CInstance* c) {
        // Opens the watcher below; seedings by the controller before this point are not reported.
        loading = true;
        levelclosetest::ReadyLevelExit();
        LeaveLevelBehind(c);
        script::SetGlobal(var::world_number_new, -1);
        script::SetGlobal(var::level_number_new, 0);
        script::SetGlobal(var::level_location_new, 0);
        // Loop 2 would not seed for a request of 0/0, so the seeding seen here comes from the -1
        // of the retry.
        script::SetGlobal(var::loop_number, 2);
        script::Value s;
        s->SetInt64(77);
        script::WriteGlobal(var::seed.slot, s.Get());
    };
    run.harness.WatchScript(game::row::InitiateGenerator, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!loading || self->objectIndex != game::object::o_MainController) return;
        // Written at the moment of the call, so the text proves the order: "at -1/0" shows the
        // request already made current, and "loading 01" is start_loading at 0 with
        // loading_screen_complete at 1. A second seeding would add a line and fail the test.
        run.harness.Report("seeding stream " + (argc > 0 && args[0] ? Num(ScriptValue_ToReal(*args[0])) : "none") +
                           " at " + Num(script::GetGlobal(var::world_number)) + "/" +
                           Num(script::GetGlobal(var::level_number)) + " loading " +
                           Num(script::Get(self, var::start_loading)) +
                           Num(script::Get(self, var::loading_screen_complete)));
    });
    bool passSeen = false;
    run.afterStep = [&](int32_t frame, CInstance* c) {
        // Takes the first step after the load frame in which start_loading is back at 0, and
        // passSeen keeps later steps from reporting again.
        if (!loading || passSeen || frame <= run.loadFrame || !script::Eq(script::Get(c, var::start_loading), 0)) return;
        passSeen = true;
        const std::string entered = Entered(c);
        // The position is the new run's to set next; the rest is the entry's.
        run.harness.Report("pass: " + entered.substr(entered.find(" countdown") + 1) + "\n" + Cleared(c));
    };
    // The per-level reset that follows the entry in the pass clears the
    // pause's time banner the entry leaves alone.
    std::string cleared = kClearedText;
    const std::string banner = "\"01:02:03\"";
    // Searched from the end because the time banner is the last item of the text. If kClearedText
    // stopped containing it, the replace would throw instead of passing unnoticed.
    cleared.replace(cleared.rfind(banner), banner.size(), "\" \"");
    EXPECT_EQ(run.Run(50),
              "seeding stream 0 at -1/0 loading 01\n"
              "pass: countdown 4 shown 4 change 0 weapons 1 boxes 0 drop 1 start 0 stone 321 end 0 board 0\n" +
                  cleared + "\n");
}

}  // namespace level_entry
