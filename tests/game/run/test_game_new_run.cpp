// Story play's share of the loading pass, through the real start-up and the
// real loading state: a run that begins starts at its first level with empty
// lists, full pools, its heroes counted, its difficulty applied, a daily run
// recorded and its clock started; a further level only banks its time; both
// form the barbed wire's factor.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/run/LoadingPass.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/run/NewRunSupport.h"

namespace new_run {

using newruntest::List;
using newruntest::Num;
using newruntest::PassRun;
namespace var = game::var;
namespace row = game::row;

// Every inventory and pool row's call in the loading state noted in order
// (the start-up fills the pools too).
bool Loading() {
    // False when there is no controller instance, so a pool row called before one exists adds no
    // line to the transcript.
    CInstance* c = runstatetest::Controller();
    return c && script::Eq(script::Get(c, var::state), runstatetest::kLoadingState);
}
// The watchers keep a reference to the run, so it must outlive them; the tests declare it as a
// local of the same loop body that calls Run. The lines land in the transcript as the calls
// happen, ahead of what afterPass reports, so the expected texts begin with them.
void WatchPoolRows(PassRun& run) {
    const std::pair<int32_t, const char*> rows[] = {{row::ResetInventory, "ResetInventory"},
                                                    {row::ItemsAvailable, "ItemsAvailable"},
                                                    {row::ItemsCoopUnavailable, "ItemsCoopUnavailable"},
                                                    {row::ItemsUnavailable, "ItemsUnavailable"}};
    for (const auto& [index, name] : rows) {
        // Built outside the lambda and captured by value: the watcher fires long after this loop
        // has ended, and a structured binding such as name cannot be captured portably before
        // C++20.
        const std::string line = std::string("call ") + name;
        run.harness.WatchScript(index, [&run, line](CInstance*, CInstance*, int, ScriptValue**) {
            if (Loading()) run.harness.Report(line);
        });
    }
    // The save of the played days: what the list holds when it is written.
    run.harness.WatchScript(row::SaveDailyRun, [&run](CInstance* self, CInstance*, int, ScriptValue**) {
        // The list is read during the call, so the line shows the day already added by the time
        // the list is saved. There is no Loading() filter here, unlike the pool rows: a save in
        // another state would show up too and fail the comparison.
        run.harness.Report("call SaveDailyRun with [" + List(self, var::daily_played_list) + "]");
    });
}

// The run's counters by name, the players' entries in slot order.
std::string Counters() {
    using script::GetGlobal;
    // Takes the variables in the order given, which the expected "counters" texts repeat name by
    // name; reordering this list means changing those texts as well.
    std::string line = gametest::VariableFields(
        {&var::unopened_chests, &var::target_trails_completed, &var::first_area_crow, &var::first_loop_crow,
         &var::artefact_seed_num, &var::item_seed_num, &var::ability_seed_num, &var::rng_artefacts},
        [](const VariableRefEntry& v) { return Num(GetGlobal(v)); });
    for (const VariableRefEntry* v : {&var::weapons_purchased, &var::revive_coop_count}) {
        std::string slots;
        // Separators go between the four entries and not before the first, giving for example "[2
        // 2 2 2]".
        for (int32_t k = 0; k < 4; ++k) slots += (k ? " " : "") + Num(GetGlobal(*v, k));
        gametest::AddField(line, v->name, "[" + slots + "]");
    }
    return "counters " + line;
}

// What a run leaves behind that a new one must clear, and the multipliers
// as the inventory reset leaves them.
void LeaveARunBehind(CInstance* c) {
    using namespace script;
    // World -1 is what makes the pass treat the level as a run's beginning. The further-level test
    // writes 2 over it after calling this. The other three position values differ from 0, so
    // "position 0 0 0 0" can come only from the pass having written them.
    SetGlobal(var::world_number, -1);
    SetGlobal(var::level_number, 4);
    SetGlobal(var::world_number_new, -1);
    SetGlobal(var::level_number_new, 3);
    for (int32_t e = 0; e < 10; ++e) Set(c, var::world_levels, 6, e);
    newruntest::FillList(c, var::artefacts_singles_droped, {1003});
    // A different number for each slot, 1001 to 1004, so that a list cleared or swapped in one
    // slot alone is visible in the report.
    for (int32_t k = 0; k < 4; ++k) newruntest::FillList(c, var::artefacts_singles_collected, {1001.0 + k}, k);
    newruntest::FillList(c, var::end_unlocked, {5});
    newruntest::FillList(c, var::unlock_now, {6});
    // 9 is none of the values a new run is expected to leave (0, -1 for first_area_crow, 1 for
    // first_loop_crow), so a counter the pass skipped stands out. The further-level test expects
    // these 9s back unchanged.
    for (const VariableRefEntry* v : {&var::unopened_chests, &var::target_trails_completed, &var::first_area_crow,
                                      &var::first_loop_crow, &var::artefact_seed_num, &var::item_seed_num,
                                      &var::ability_seed_num, &var::rng_artefacts})
        SetGlobal(*v, 9);
    for (int32_t k = 0; k < 4; ++k) {
        SetGlobal(var::weapons_purchased, 2, k);
        SetGlobal(var::revive_coop_count, 3, k);
    }
    // Starting from 1, difficulty 0 is expected to give lives 0.5 and difficulty 2 damage 2, while
    // the other difficulties leave both at 1.
    SetGlobal(var::mp_enemies_lives, 1);
    SetGlobal(var::mp_enemies_damage_main, 1);
    newruntest::SetGlobalText(var::game_time, "01:02:03");
    // The banked time is in microseconds, the unit of get_timer: 9e6 is 9 seconds. A new run must
    // bring it to 0, a further level adds to it.
    SetGlobal(var::game_time_ongoing, 9e6);
    // Marks for the daily panel: a run that is not a daily one must leave "x" and 0 as they are, a
    // daily run turns them into "00:00:00" and 1.
    Value x("x");
    Write(c, var::daily_time_text.slot, *x);
    Set(c, var::daily_end_active, 0);
}

// Must be called from afterPass, while the controller still holds what the pass left. The order of
// the reports is the order of the expected text, so the two have to change together.
void ReportRun(PassRun& run, CInstance* c) {
    using namespace script;
    auto& h = run.harness;
    h.Report("position " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
             Num(GetGlobal(var::world_number_new)) + " " + Num(GetGlobal(var::level_number_new)));
    std::string lists = "lists [" + List(c, var::artefacts_singles_droped) + "]";
    for (int32_t k = 0; k < 4; ++k) lists += " [" + List(c, var::artefacts_singles_collected, k) + "]";
    lists += " [" + List(c, var::end_unlocked) + "] [" + List(c, var::unlock_now) + "]";
    h.Report(lists);
    Value list;
    std::string pools = "pools";
    for (const VariableRefEntry* v : {&var::items_available, &var::abilities_available, &var::artefacts_available}) {
        // The global holds a list handle, not the entries; the size is asked of the handle, and
        // the one Value is overwritten for each of the three pools.
        ReadGlobal(v->slot, *list);
        pools += " " + Num(BuiltinReal(c, c, game::builtin::ds_list_size, list));
    }
    h.Report(pools);
    h.Report(Counters());
    h.Report("enemies lives " + Num(GetGlobal(var::mp_enemies_lives)) + " damage " +
             Num(GetGlobal(var::mp_enemies_damage_main)));
    // The clock is read here and compared with game_time_start. The expected "started 0 ago" holds
    // only while the harness clock does not move between the pass starting the run's clock and
    // this report.
    const double now = BuiltinReal(c, c, game::builtin::get_timer);
    h.Report("clock [" + newruntest::GlobalText(var::game_time) + "] started " +
             Num(now - GetGlobal(var::game_time_start)) + " ago, banked " + Num(GetGlobal(var::game_time_ongoing)));
    h.Report("daily " + newruntest::Text(c, var::daily_time_text) + " " + Num(Get(c, var::daily_end_active)));
}

// One new run and what it must produce. The four texts are pasted into the expected transcript as
// they stand: calls brings its own line ends, the other three get theirs in the comparison.
struct RunCase {
    // Kind of run: 2 is the daily run, which records its day, and 3 is the one whose pools shrink
    // with the challenge. Kinds 0 and 1 expect the same pools.
    double run;
    int32_t players;
    // 0 halves the enemies' lives and 2 doubles their damage; 1 changes nothing, and neither do
    // the out-of-range 7 and -1 used with run 3.
    double difficulty;
    const char* calls;
    // The pools' sizes (items, abilities, artefacts): a run of one player
    // goes without the 8 items and 11 artefacts of co-op, a run of challenge
    // 0 without its 8 items and 3 artefacts besides.
    const char* pools;
    // The two multipliers after the pass, starting from the 1 and 1 that LeaveARunBehind sets.
    const char* enemies;
    const char* daily;
};

TEST(NewRun, ARunBeginsAtItsFirstLevelWithEmptyListsFullPoolsAndItsClockStarted) {
    // One player and several differ by a single call: ItemsCoopUnavailable is made for a lone
    // player only, between filling the items and taking out the unavailable ones.
    const char* kSolo = "call ResetInventory\ncall ItemsAvailable\ncall ItemsCoopUnavailable\ncall ItemsUnavailable\n";
    const char* kCoop = "call ResetInventory\ncall ItemsAvailable\ncall ItemsUnavailable\n";
    const char* kDailySolo =
        "call ResetInventory\ncall ItemsAvailable\ncall ItemsCoopUnavailable\ncall ItemsUnavailable\n"
        "call SaveDailyRun with [2026-12-18,2026-12-19]\n";
    const char* kDailyCoop =
        "call ResetInventory\ncall ItemsAvailable\ncall ItemsUnavailable\ncall SaveDailyRun with [2026-12-18,2026-12-19]\n";
    // From the co-op sizes 77 14 75, a lone player loses 8 items and 11 artefacts: 69 14 64. Run 3
    // at challenge 0 loses 8 items and 3 artefacts more: 61 14 61 alone, 69 14 72 in co-op. A
    // change to the item or artefact tables moves these numbers.
    const char* kSoloPools = "69 14 64";
    const char* kCoopPools = "77 14 75";
    const RunCase cases[] = {
        {0, 1, 0, kSolo, kSoloPools, "lives 0.5 damage 1", "x 0"},
        {0, 2, 1, kCoop, kCoopPools, "lives 1 damage 1", "x 0"},
        {1, 1, 2, kSolo, kSoloPools, "lives 1 damage 2", "x 0"},
        {1, 4, 0, kCoop, kCoopPools, "lives 0.5 damage 1", "x 0"},
        {2, 1, 1, kDailySolo, kSoloPools, "lives 1 damage 1", "00:00:00 1"},
        {2, 3, 2, kDailyCoop, kCoopPools, "lives 1 damage 2", "00:00:00 1"},
        {3, 1, 7, kSolo, "61 14 61", "lives 1 damage 1", "x 0"},
        {3, 2, -1, kCoop, "69 14 72", "lives 1 damage 1", "x 0"},
    };
    for (const RunCase& k : cases) {
        SCOPED_TRACE("run " + Num(k.run) + " players " + std::to_string(k.players) + " difficulty " + Num(k.difficulty));
        PassRun run;
        run.level.run = k.run;
        run.level.players = k.players;
        WatchPoolRows(run);
        // The case is captured by reference, which holds because Run is called within the same
        // pass of the loop. The leftovers are written first, so that the case's own values come
        // last and win.
        run.beforeLoad = [&k](int32_t, CInstance* c) {
            LeaveARunBehind(c);
            script::SetGlobal(var::difficulty, k.difficulty);
            // Set for all the cases, though only run 3 is expected to lose pool entries by it; the
            // others show that the challenge is ignored outside that kind of run.
            script::SetGlobal(var::challenge, 0);
            newruntest::FillList(c, var::daily_played_list, {});
            // An earlier day is put in the list beforehand, so the saved line
            // "[2026-12-18,2026-12-19]" shows that today is appended and the history kept. The
            // days are texts, so they go in through ds_list_add on the list's handle.
            script::Value day("2026-12-18"), today("2026-12-19"), list, r;
            script::ReadGlobal(var::daily_played_list.slot, *list);
            script::Builtin(c, c, r, game::builtin::ds_list_add, list, day);
            script::Write(c, var::server_seed_date.slot, *today);
        };
        run.afterPass = [&run](CInstance* c) { ReportRun(run, c); };
        // Run returns the whole transcript, so an extra, missing or misplaced call fails the case
        // just as a wrong value does. The leading std::string is what makes the chain of + a
        // string concatenation.
        EXPECT_EQ(run.Run(60), std::string(k.calls) +
                                   "position 0 0 0 0\n"
                                   "lists [] [] [] [] [] [] []\n"
                                   "pools " + k.pools + "\n"
                                   "counters unopened_chests=0 target_trails_completed=0 first_area_crow=-1 first_loop_crow=1"
                                   " artefact_seed_num=0 item_seed_num=0 ability_seed_num=0 rng_artefacts=0"
                                   " weapons_purchased=[0 0 0 0] revive_coop_count=[0 0 0 0]\n"
                                   "enemies " + k.enemies + "\n"
                                   "clock [] started 0 ago, banked 0\n"
                                   "daily " + k.daily + "\n");
    }
}

// The log counts the run for each built-in hero playing it; a custom hero
// keeps the run from unlocking; the tutorial's flags go together.
struct HeroCase {
    double builtIn;  // collectibles_count[4]
    // -1 stands for a slot without a player.
    std::vector<double> skins;  // set_player_skin by slot
    // Either one being set is enough: the first case sets the shop alone and the second the level
    // alone, and both expect tutorial and the two flags at 1.
    double tutorialLevel, tutorialShop;
    const char* expected;
};

// The mod values of custom heroes 0 and 1, as the mod loader leaves them
// (texts of numbers): the new run's players are made with them.
void LoadCustomHeroes(CInstance* c) {
    using namespace script;
    Value map, r;
    ReadGlobal(var::custom_characters.slot, *map);
    static const char* const kSuffixes[] = {"_hp", "_hp_max", "_weapon", "_ability", "_mp_coins", "_mp_keys",
                                            "_mp_hearts", "_mp_items", "_mp_artefacts", "_mp_abilities",
                                            "_mp_ability_cooldown", "_mp_shop_price", "_mp_reload", "_mp_range",
                                            "_mp_damage", "_mp_speed", "_add_inv_time"};
    // Keys are the hero's number followed by the suffix, from "0_hp" to "1_add_inv_time": 2
    // numbers by 17 suffixes, 34 entries. ds_map_replace adds a key or overwrites it, so it does
    // not matter what the start-up left in the map.
    for (const char* number : {"0", "1"})
        for (const char* suffix : kSuffixes) {
            Value key((std::string(number) + suffix).c_str()), value("1");
            Builtin(c, c, r, game::builtin::ds_map_replace, map, key, value);
        }
}

TEST(NewRun, TheHeroesAreCountedCustomHeroesStopUnlocksAndTheTutorialFlagsGoTogether) {
    // The log starts at 10 + hero, so a count shows as one more in its place: two players on hero
    // 2 turn 12 into 14, and heroes 1 and 5 turn 11 and 15 into 12 and 16. In the fourth case no
    // hero is built in, and hero 0 is neither counted nor a reason to stop unlocks.
    const HeroCase cases[] = {
        // Two players on hero 2 count it twice; hero 7 is custom.
        {6, {2, 2, -1, 7}, 0, 1, "log 10 11 14 13 14 15 16 17 18 19 dont_unlock 1 tutorial 1 1 1"},
        {6, {1, 5, -1, -1}, 1, 0, "log 10 12 12 13 14 16 16 17 18 19 dont_unlock 0 tutorial 1 1 1"},
        // No more than one built-in hero: any index above 0 is custom.
        {1, {1, -1, -1, -1}, 0, 0, "log 10 11 12 13 14 15 16 17 18 19 dont_unlock 1 tutorial 0 0 0"},
        {0, {0, -1, -1, -1}, 0, 0, "log 10 11 12 13 14 15 16 17 18 19 dont_unlock 0 tutorial 0 0 0"},
        {1, {-1, 0, -1, -1}, 0, 0, "log 11 11 12 13 14 15 16 17 18 19 dont_unlock 0 tutorial 0 0 0"},
    };
    for (const HeroCase& k : cases) {
        SCOPED_TRACE(k.expected);
        PassRun run;
        // The occupied slots are given to the level by number, not as a count, because they need
        // not start at 0: the last case has its one player in slot 1.
        for (int32_t slot = 0; slot < 4; ++slot)
            if (k.skins[size_t(slot)] != -1) run.level.slots.push_back(slot);
        run.beforeLoad = [&k](int32_t, CInstance* c) {
            using namespace script;
            LeaveARunBehind(c);
            Set(c, var::collectibles_count, k.builtIn, 4);
            for (int32_t i = 0; i < 4; ++i) SetGlobal(var::set_player_skin, k.skins[size_t(i)], i);
            LoadCustomHeroes(c);
            for (int32_t h = 0; h < 10; ++h) Set(c, var::col_char, 10 + h, Element(0, h));
            // Cleared so that a 1 in the report can come only from the pass; the same goes for
            // tutorial on the next line.
            SetGlobal(var::dont_unlock, 0);
            SetGlobal(var::tutorial, 0);
            SetGlobal(var::tutorial_level, k.tutorialLevel);
            SetGlobal(var::tutorial_shop, k.tutorialShop);
        };
        run.afterPass = [&run](CInstance* c) {
            using namespace script;
            std::string line = "log";
            for (int32_t h = 0; h < 10; ++h) line += " " + Num(Get(c, var::col_char, Element(0, h)));
            line += " dont_unlock " + Num(GetGlobal(var::dont_unlock)) + " tutorial " + Num(GetGlobal(var::tutorial)) + " " +
                    Num(GetGlobal(var::tutorial_level)) + " " + Num(GetGlobal(var::tutorial_shop));
            run.harness.Report(line);
        };
        EXPECT_EQ(run.Run(60), std::string(k.expected) + "\n");
    }
}

// A daily run empties its results panel and records the day before it is
// played, once, saving the list also when the day was already in it.
TEST(NewRun, ADailyRunEmptiesItsPanelAndRecordsTheDayOnce) {
    // Both rounds are compared with the same text: a day already in the list must not be added
    // twice, yet the list is still saved.
    for (bool alreadyPlayed : {false, true}) {
        SCOPED_TRACE(alreadyPlayed ? "played before" : "first time");
        PassRun run;
        run.level.run = 2;
        WatchPoolRows(run);
        std::string board;
        run.beforeLoad = [alreadyPlayed](int32_t, CInstance* c) {
            using namespace script;
            LeaveARunBehind(c);
            Value today("2026-12-19"), list, r;
            Write(c, var::server_seed_date.slot, *today);
            // Emptied in both rounds, so the one possible entry is today's and a duplicate would
            // show as two equal days.
            newruntest::FillList(c, var::daily_played_list, {});
            ReadGlobal(var::daily_played_list.slot, *list);
            if (alreadyPlayed) Builtin(c, c, r, game::builtin::ds_list_add, list, today);
            Value old("old");
            // "old" and 5 differ from everything the emptied panel is expected to hold, so a field
            // the pass forgot is visible. daily_end_active is not among them: LeaveARunBehind has
            // set it to 0 and the pass must raise it to 1.
            for (const VariableRefEntry* v : {&var::daily_score_text, &var::daily_board_text}) Write(c, v->slot, *old);
            for (const VariableRefEntry* v : {&var::daily_score, &var::daily_score_show, &var::daily_win,
                                              &var::daily_results_ready, &var::daily_board_type, &var::switch_lb_current,
                                              &var::switch_results_error})
                Set(c, *v, 5);
            // Names, points and ranks are kept by board and row, sizes and own positions by board
            // alone.
            for (int32_t b = 0; b < 3; ++b) {
                for (int32_t r2 = 0; r2 < 10; ++r2) {
                    Write(c, var::daily_name.slot, *old, Element(b, r2));
                    Set(c, var::daily_points, 5, Element(b, r2));
                    Set(c, var::daily_rank, 5, Element(b, r2));
                }
                Set(c, var::daily_size, 5, b);
                Set(c, var::daily_my_pos, 5, b);
            }
        };
        run.afterPass = [&run](CInstance* c) {
            using namespace script;
            using newruntest::Text;
            auto& h = run.harness;
            h.Report("panel [" + Text(c, var::daily_time_text) + "] [" + Text(c, var::daily_score_text) + "] " +
                     Num(Get(c, var::daily_score)) + " " + Num(Get(c, var::daily_end_active)) + " " +
                     Num(Get(c, var::daily_score_show)) + " " + Num(Get(c, var::daily_win)) + " " +
                     Num(Get(c, var::daily_results_ready)) + " " + Num(Get(c, var::daily_board_type)) + " " +
                     Num(Get(c, var::switch_lb_current)) + " " + Num(Get(c, var::switch_results_error)));
            std::string boards = "boards";
            for (int32_t b = 0; b < 3; ++b) {
                std::string names, numbers;
                for (int32_t r2 = 0; r2 < 10; ++r2) {
                    names += "[" + Text(c, var::daily_name, Element(b, r2)) + "]";
                    // Points and ranks are joined without a separator: ten rows of 0 and 0 make
                    // the twenty zeros of the expected text, and a leftover 5 shows up within
                    // them.
                    numbers += Num(Get(c, var::daily_points, Element(b, r2))) + Num(Get(c, var::daily_rank, Element(b, r2)));
                }
                boards += " " + names + " " + numbers + " " + Num(Get(c, var::daily_size, b)) + " " +
                          Num(Get(c, var::daily_my_pos, b));
            }
            h.Report(boards);
            // The board's title: the global board's name in the language played.
            Value texts, name;
            ReadGlobal(var::lan_map.slot, *texts);
            Builtin(c, c, name, game::builtin::ds_map_find_value, texts, "global_leaderboard");
            const std::string title = " / " + newruntest::TextOf(*name);
            // The title is compared with the game's own text rather than a fixed one, so the test
            // does not depend on the language. " / " alone is 3 characters long: the size check
            // keeps an empty name from passing, and a mismatch prints the title found.
            h.Report(std::string("title ") + (Text(c, var::daily_board_text) == title && title.size() > 3 ? "the global board's" : "[" + Text(c, var::daily_board_text) + "]"));
            h.Report("played [" + List(c, var::daily_played_list) + "]");
        };
        // One emptied board: ten empty names, ten pairs of zeros, size 0 and own position -1.
        const std::string empties = "[][][][][][][][][][] 00000000000000000000 0 -1";
        EXPECT_EQ(run.Run(60), "call ResetInventory\ncall ItemsAvailable\ncall ItemsCoopUnavailable\ncall ItemsUnavailable\n"
                               "call SaveDailyRun with [2026-12-19]\n"
                               "panel [00:00:00] [ / 0] 0 1 0 0 0 0 0 0\n"
                               "boards " + empties + " " + empties + " " + empties + "\n"
                               "title the global board's\n"
                               "played [2026-12-19]\n");
    }
}

// A further level of the run banks the time since the clock last started
// and keeps everything else; a tournament level runs none of it.
TEST(NewRun, AFurtherLevelOnlyBanksItsTimeAndATournamentLevelRunsNothing) {
    struct Case {
        double tOn;
        const char* expected;
    };
    // The texts start at "position" with no call lines before it, so both cases also prove that no
    // inventory or pool row ran in the loading state and no day was saved. They differ only in the
    // time banked.
    const Case cases[] = {
        {0, "position 2 3 2 3\nlists [] [1001] [1002] [1003] [1004] [5] [6]\n"
            "counters unopened_chests=9 target_trails_completed=9 first_area_crow=9 first_loop_crow=9"
            " artefact_seed_num=9 item_seed_num=9 ability_seed_num=9 rng_artefacts=9"
            " weapons_purchased=[2 2 2 2] revive_coop_count=[3 3 3 3]\nbanked the level's 7.5 s on top of 9 s\n"},
        {1, "position 2 3 2 3\nlists [] [1001] [1002] [1003] [1004] [5] [6]\n"
            "counters unopened_chests=9 target_trails_completed=9 first_area_crow=9 first_loop_crow=9"
            " artefact_seed_num=9 item_seed_num=9 ability_seed_num=9 rng_artefacts=9"
            " weapons_purchased=[2 2 2 2] revive_coop_count=[3 3 3 3]\nbanked 9 s\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("t_on " + Num(k.tOn));
        PassRun run;
        run.level.tOn = k.tOn;
        run.level.players = 2;
        WatchPoolRows(run);
        run.beforeLoad = [&run](int32_t, CInstance* c) {
            using namespace script;
            LeaveARunBehind(c);
            // Written over the -1 from LeaveARunBehind; with -1 left in place the pass would begin
            // a new run and clear everything.
            SetGlobal(var::world_number, 2);
            SetGlobal(var::level_number, 3);
            SetGlobal(var::world_number_new, 2);
            SetGlobal(var::level_number_new, 3);
            // A tournament round's area is the set one.
            SetGlobal(var::settings_area, 2);
            // The clock started 7.5 s before the pass.
            SetGlobal(var::game_time_start, BuiltinReal(c, c, game::builtin::get_timer));
            // Moved on only after the start was read from the same clock: 7,500,000 microseconds
            // are the 7.5 s to be banked.
            run.harness.AdvanceClock(7500000);
        };
        run.afterPass = [&run](CInstance* c) {
            using namespace script;
            auto& h = run.harness;
            h.Report("position " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)) + " " +
                     Num(GetGlobal(var::world_number_new)) + " " + Num(GetGlobal(var::level_number_new)));
            std::string lists = "lists [" + List(c, var::artefacts_singles_droped) + "]";
            for (int32_t k2 = 0; k2 < 4; ++k2) lists += " [" + List(c, var::artefacts_singles_collected, k2) + "]";
            lists += " [" + List(c, var::end_unlocked) + "] [" + List(c, var::unlock_now) + "]";
            h.Report(lists);
            h.Report(Counters());
            // The steps between the start and the pass add their own time.
            const double banked = GetGlobal(var::game_time_ongoing) - 9e6;
            if (Eq(banked, 0))
                h.Report("banked 9 s");
            else if (banked >= 7.5e6 && banked < 8.5e6)
                h.Report("banked the level's 7.5 s on top of 9 s");
            else
                h.Report("banked " + Num(banked));
        };
        // The dropped list is the level reset's to empty; the players' lists stay.
        EXPECT_EQ(run.Run(60), k.expected);
    }
}

// The barbed wire's factor is the product of the four players' entries,
// formed in story play only; a run's beginning asks for the music afresh.
TEST(NewRun, TheBarbedWireFactorMultipliesThePlayersEntries) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    struct Case {
        double tOn, world;
        double wire[4];
    };
    // Null except while a case runs. The start-up also calls ItemsAvailable, and the watcher below
    // must leave the entries alone then.
    const Case* running = nullptr;
    // Reads the case through the pointer, so it may be called only while running is set.
    const auto setWire = [&running] {
        for (int32_t i = 0; i < 4; ++i) script::SetGlobal(var::artefact_barbed_wire, running->wire[i], i);
    };
    // A new run resets the players' artefacts first: the entries go in right
    // after the inventory reset, as a run's own pickups would put them.
    run.harness.WatchScript(row::ItemsAvailable, [&](CInstance*, CInstance*, int, ScriptValue**) {
        if (running) setWire();
    });
    run.setUp = [&](int32_t, CInstance* c) {
        using namespace script;
        // The products: 2 * 1 * 1 * 3 = 6, then 0.5, then 4. The tournament case would give 2 * 2
        // * 2 * 2 = 16 if the factor were formed, and 0 is expected. World -1 gives music 1 in
        // story play, but not in the tournament.
        const Case cases[] = {
            {0, 2, {1, 1, 1, 1}}, {0, 2, {2, 1, 1, 3}}, {0, -1, {1, 0.5, 1, 1}}, {0, -1, {1, 1, 4, 1}}, {1, -1, {2, 2, 2, 2}},
        };
        for (const Case& k : cases) {
            SetGlobal(var::t_on, k.tOn);
            SetGlobal(var::world_number, k.world);
            running = &k;
            // Needed for the further-level cases, where ItemsAvailable is not called and the
            // watcher never gets to set the entries. For a new run the watcher sets them again
            // after the reset has wiped these.
            setWire();
            runstate::LoadingLocals locals;
            // Starts at 0 so that a 1 in the report is the call's own request for the music.
            locals.musicRestart = 0;
            runstate::NewRunOrNextLevel(c, c, locals);
            // Cleared before the next case, and before the local array it points into goes away.
            running = nullptr;
            run.harness.Report("factor " + Num(locals.barbedWireFactor) + " music " + Num(locals.musicRestart));
        }
    };
    EXPECT_EQ(run.Run(4),
              "factor 1 music 0\n"
              "factor 6 music 0\n"
              "factor 0.5 music 1\n"
              "factor 4 music 1\n"
              "factor 0 music 0\n");
}

}  // namespace new_run
