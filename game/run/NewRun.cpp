// Story play after the per-level reset: a run that begins is put at its first
// level with empty inventories, full pools, cleared lists and counters, its
// heroes counted, its difficulty applied, a daily run recorded and the clock
// started; a further level only banks the time of the level just finished.
// Both then form the barbed wire's factor for the level creation.
#include <string>

#include "game/CombatCalls.h"
#include "game/ItemsCalls.h"
#include "game/OnlineCalls.h"
#include "game/common/GameScript.h"
#include "game/common/RunTexts.h"
#include "game/run/LoadingPass.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
namespace row = game::row;

constexpr int32_t kBoards = 3;
constexpr int32_t kBoardRows = 10;
constexpr int32_t kBuiltInHeroes = 4;  // collectibles_count's entry for the heroes
constexpr double kDailyRun = 2;

void WriteText(CInstance* self, const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value value(text);
    script::Write(self, v.slot, *value, element);
}

void ClearList(CInstance* self, CInstance* other, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value list, r;
    script::ReadGlobal(v.slot, *list, element);
    script::Builtin(self, other, r, builtin::ds_list_clear, list);
}

void FillPools(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    combat::ResetInventory(self, other, r);
    items::ItemsAvailable(self, other, r);
    ClearList(self, other, var::artefacts_singles_droped);
    for (int32_t k = 0; k < 4; ++k) ClearList(self, other, var::artefacts_singles_collected, k);
    if (Lt(GetGlobal(var::players), 2)) items::ItemsCoopUnavailable(self, other, r);
    items::ItemsUnavailable(self, other, r);
    ClearList(self, other, var::end_unlocked);
    ClearList(self, other, var::unlock_now);
}

void ClearRunCounters() {
    using namespace script;
    SetGlobal(var::unopened_chests, 0);
    SetGlobal(var::target_trails_completed, 0);
    SetGlobal(var::first_area_crow, -1);
    SetGlobal(var::first_loop_crow, 1);
    SetGlobal(var::artefact_seed_num, 0);
    SetGlobal(var::item_seed_num, 0);
    SetGlobal(var::ability_seed_num, 0);
}

// The log counts the run for every built-in hero that plays it; a custom
// hero (an index past the built-in ones) keeps the run from unlocking.
void CountHeroesAndDifficulty(CInstance* self) {
    using namespace script;
    const double builtIn = Get(self, var::collectibles_count, kBuiltInHeroes);
    for (int32_t i = 0; i < 4; ++i) {
        const double skin = GetGlobal(var::set_player_skin, i);
        if (Lt(skin, 0) || !Lt(skin, builtIn)) continue;
        const int32_t cell = Element(0, static_cast<int32_t>(skin));
        Set(self, var::col_char, Get(self, var::col_char, cell) + 1, cell);
    }
    const double difficulty = GetGlobal(var::difficulty);
    if (Eq(difficulty, 0))
        SetGlobal(var::mp_enemies_lives, 0.5);
    else if (Eq(difficulty, 2))
        SetGlobal(var::mp_enemies_damage_main, 2);
    const double lastBuiltIn = builtIn - 1 > 0 ? builtIn - 1 : 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (!Gt(GetGlobal(var::set_player_skin, i), lastBuiltIn)) continue;
        SetGlobal(var::dont_unlock, 1);
        break;
    }
}

// The results panel emptied and the day recorded as played as soon as the
// run begins, so leaving or losing it still counts.
void SetUpDailyRun(CInstance* self, CInstance* other) {
    using namespace script;
    WriteText(self, var::daily_time_text, "00:00:00");
    WriteText(self, var::daily_score_text, " / 0");
    Set(self, var::daily_score, 0);
    Set(self, var::daily_end_active, 1);
    Set(self, var::daily_score_show, 0);
    Set(self, var::daily_win, 0);
    for (int32_t b = 0; b < kBoards; ++b) {
        for (int32_t r = 0; r < kBoardRows; ++r) {
            WriteText(self, var::daily_name, "", Element(b, r));
            Set(self, var::daily_points, 0, Element(b, r));
            Set(self, var::daily_rank, 0, Element(b, r));
        }
        Set(self, var::daily_size, 0, b);
        Set(self, var::daily_my_pos, -1, b);
    }
    Set(self, var::daily_results_ready, 0);
    Set(self, var::daily_board_type, 0);
    const std::string board = " / " + runtexts::LanText(self, other, "global_leaderboard");
    WriteText(self, var::daily_board_text, board.c_str());
    Set(self, var::switch_lb_current, 0);
    Set(self, var::switch_results_error, 0);
    Value played, date, r;
    ReadGlobal(var::daily_played_list.slot, *played);
    Read(self, var::server_seed_date.slot, *date);
    if (Eq(BuiltinReal(self, other, builtin::ds_list_find_index, played, date), -1))
        Builtin(self, other, r, builtin::ds_list_add, played, date);
    online::SaveDailyRun(self, other, r);
}

void StartRun(CInstance* self, CInstance* other, LoadingLocals& locals) {
    using namespace script;
    SetGlobal(var::world_number, 0);
    SetGlobal(var::level_number, 0);
    SetGlobal(var::world_number_new, GetGlobal(var::world_number));
    SetGlobal(var::level_number_new, GetGlobal(var::level_number));
    FillPools(self, other);
    ClearRunCounters();
    locals.musicRestart = 1;
    if (Eq(GetGlobal(var::tutorial_level), 1) || Eq(GetGlobal(var::tutorial_shop), 1))
        for (const VariableRefEntry* v : {&var::tutorial, &var::tutorial_level, &var::tutorial_shop}) SetGlobal(*v, 1);
    CountHeroesAndDifficulty(self);
    if (Eq(GetGlobal(var::run), kDailyRun)) SetUpDailyRun(self, other);
    Value empty("");
    WriteGlobal(var::game_time.slot, *empty);
    SetGlobal(var::game_time_start, BuiltinReal(self, other, builtin::get_timer));
    SetGlobal(var::game_time_ongoing, 0);
    SetGlobal(var::rng_artefacts, 0);
    for (int32_t k = 0; k < 4; ++k) {
        SetGlobal(var::weapons_purchased, 0, k);
        SetGlobal(var::revive_coop_count, 0, k);
    }
}

}  // namespace

void NewRunOrNextLevel(CInstance* self, CInstance* other, LoadingLocals& locals) {
    using namespace script;
    if (Ne(GetGlobal(var::t_on), 0)) return;
    if (Eq(GetGlobal(var::world_number), -1)) {
        StartRun(self, other, locals);
    } else {
        const double now = BuiltinReal(self, other, builtin::get_timer);
        SetGlobal(var::game_time_ongoing, GetGlobal(var::game_time_ongoing) + now - GetGlobal(var::game_time_start));
    }
    locals.barbedWireFactor = 1;
    for (int32_t k = 0; k < 4; ++k) locals.barbedWireFactor *= GetGlobal(var::artefact_barbed_wire, k);
}

}  // namespace runstate
