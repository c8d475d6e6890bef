// The reset every level change into a level makes: the pause screen's texts
// and the weight bars cleared, the points kept for the results, the flags of
// the level left cleared, the run's level counts drawn when a run or loop
// begins, the HUD panels laid out, the next tournament round set up and the
// dropped single artefacts put back into the pool.
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// The tournament modes named below are values of the global tournament; SetUpTournamentRound
// treats these two as the modes without boxes.
constexpr int32_t kTournamentBoxes = game::object::o_tournament_boxes;
constexpr double kTournamentBoxesDepth = 10;
constexpr double kNoone = -4;
constexpr double kRoomHeight = 336;
constexpr double kRoomYView = 167;
constexpr double kOneGun = 1;
constexpr double kHunting = 4;
constexpr double kSeedLimit = 999999999;

// Per area k, the range its ordinary level count is drawn from.
struct LevelCountRange {
    double low, high;
};
// Row k feeds world_levels[k], and DrawLevelCounts walks all ten rows. Area 4, for example, draws
// between 8 and 12, area 5 between 5 and 6.
constexpr LevelCountRange kLevelCounts[10] = {{5, 8},  {5, 10}, {5, 10}, {5, 10}, {8, 12},
                                              {5, 6},  {5, 10}, {5, 10}, {5, 10}, {5, 10}};

// The HUD panels' positions, left to right, for 1 to 4 players.
constexpr double kPanelPositions[4][4] = {
    {240, 0, 0, 0}, {223, 258, 0, 0}, {205, 240, 275, 0}, {188, 223, 258, 293}};

// Without an element the text goes to the plain variable, with one to that entry of an array.
void WriteText(CInstance* self, const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value value(text);
    script::Write(self, v.slot, *value, element);
}

void ClearPauseTexts(CInstance* self) {
    using namespace script;
    WriteText(self, var::menu_banner_time, " ");
    for (int32_t i = 0; i < 2; ++i)
        for (const VariableRefEntry* v : {&var::pause_weapon_bullets, &var::pause_weapon_damage, &var::pause_weapon_reload,
                                          &var::pause_weapon_distance, &var::pause_weapon_speed})
            WriteText(self, *v, "", i);
    // Depth 0 is the top menu; a 1 left over would make the pause key step back from a player's
    // page first.
    Set(self, var::pause_index_depth, 0);
}

// Only the two bars the HUD shows; slots 2 and 3 keep theirs.
void ClearWeightBars(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    for (int32_t i = 0; i < 2; ++i) {
        Set(self, var::artefacts_weight_change, 0, i);
        Set(self, var::artefact_w_wait, 0, i);
        const double sound = Get(self, var::artefact_fillup_sound, i);
        // The handle is stopped before it is overwritten with -1, the mark for no sound;
        // afterwards nothing here could reach a sound still playing.
        if (Ne(sound, -1)) Builtin(self, other, r, builtin::audio_stop_sound, sound);
        Set(self, var::artefact_fillup_sound, -1, i);
        for (const VariableRefEntry* v : {&var::aw_diff, &var::aw_left_diff, &var::aw_lerp_time, &var::aw_fill_timer,
                                          &var::aw_filler, &var::add_art_radioctive_donut_show,
                                          &var::add_art_radioctive_donut_frame})
            Set(self, *v, 0, i);
    }
}

void KeepPoints(CInstance* self) {
    using namespace script;
    // RoundScoring later subtracts these from the totals, so they must be taken before the new
    // level adds points: 12 kept here and 15 at the end give a gain of 3.
    for (int32_t k = 0; k < 4; ++k) Set(self, var::all_old_points, GetGlobal(var::points_p, k), k);
    // Places count from 1 and RoundScoring sets them for present players only, so 0 stays as the
    // mark of a slot without a place.
    for (int32_t k = 0; k < 4; ++k)
        for (const VariableRefEntry* v : {&var::current_points, &var::player_pos, &var::player_pos_show}) Set(self, *v, 0, k);
    Set(self, var::search_for_pos, 1);
}

// Drawn from the controller's seeded generator, so a run's seed fixes them;
// they are its first draws after a run's seeding.
void DrawLevelCounts(CInstance* self, CInstance* other) {
    using namespace script;
    // Entry 0 tells whether the counts exist: each range starts at 5 or more, so a drawn count is
    // not taken for an undrawn one. Zeroing that entry alone has all ten drawn again. A tournament
    // skips the draw.
    if (Ne(GetGlobal(var::t_on), 0) || Ne(Get(self, var::world_levels, 0), 0)) return;
    // Area order is part of the result: drawing in another order would give the same seed
    // different counts.
    for (int32_t k = 0; k < 10; ++k)
        Set(self, var::world_levels,
            run::irand_range(self, other, {.low = kLevelCounts[k].low, .high = kLevelCounts[k].high}), k);
}

void ClearLevelFlags(CInstance* self, CInstance* other) {
    using namespace script;
    for (const VariableRefEntry* v :
         {&var::workshop_level, &var::all_doors_open, &var::load_next, &var::start_load_next, &var::door_no_entry,
          &var::free_enemies, &var::enemies_dead, &var::player_enter_next_level, &var::swamp_boss_splash_play})
        SetGlobal(*v, 0);
    // An id is cleared to noone, not 0, since 0 can be a valid object index and would select its
    // instances.
    SetGlobal(var::boss_id, kNoone);
    for (const VariableRefEntry* v :
         {&var::level_with_platytpus, &var::level_with_chicken, &var::level_with_penguin, &var::level_with_seagull})
        SetGlobal(*v, 0);
    SetGlobal(var::penguin_id, kNoone);
    SetGlobal(var::seagull_id, kNoone);
    // Unlike the flags around it, this one starts a level at 1.
    SetGlobal(var::level_with_platytpus_spawn, 1);
    for (const VariableRefEntry* v : {&var::enemy_number, &var::gift_number, &var::final_hit_scene,
                                      &var::final_weapon_fired, &var::the_end, &var::dont_mumble})
        SetGlobal(*v, 0);
    // Both ends are included, so there are seven outcomes, 0 to 6. The int64 is written as a value
    // of its own, which keeps it an integer instead of a real.
    Value threshold, whole;
    Builtin(self, other, threshold, builtin::irandom_range, 0, 6);
    Builtin(self, other, whole, builtin::int64, threshold);
    WriteGlobal(var::rng_enm_threshold.slot, *whole);
    for (int32_t k = 0; k < 3; ++k) SetGlobal(var::shop_gun_slot, 0, k);
}

// Two steps: ui_pos takes the row for the player count, then the joined slots take its entries in
// slot order. A count outside 1 to 4 leaves ui_pos as it was.
void LayOutPanels(CInstance* self) {
    using namespace script;
    const double players = GetGlobal(var::players);
    for (int32_t n = 1; n <= 4; ++n) {
        if (!Eq(players, n)) continue;
        for (int32_t e = 0; e < 4; ++e) Set(self, var::ui_pos, kPanelPositions[n - 1][e], e);
    }
    // j advances only for slots with a skin, which closes the gaps: two players in slots 1 and 3
    // get 223 and 258. Slots without a skin keep their old ui_p.
    int32_t j = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (!Gt(GetGlobal(var::set_player_skin, i), -1)) continue;
        Set(self, var::ui_p, Get(self, var::ui_pos, j), i);
        ++j;
    }
}

void SetUpTournamentRound(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    // The mode is settled first, because the create event of the boxes object runs at once and the
    // branches below read the mode too. max_boxes is set only after that event.
    if (Eq(Get(self, var::tournament_random), 1))
        SetGlobal(var::tournament, BuiltinReal(self, other, builtin::choose, 0, 1, 2, 3, 4));
    Builtin(self, other, r, builtin::instance_create_depth, 0, 0, kTournamentBoxesDepth, kTournamentBoxes);
    const double mode = GetGlobal(var::tournament);
    if (Eq(mode, kOneGun) || Eq(mode, kHunting)) {
        SetGlobal(var::max_boxes, 0);
        // The gun numbers have gaps: 7, 12, 15, 18 and 23 cannot be drawn.
        if (Eq(mode, kOneGun))
            SetGlobal(var::players_gun, BuiltinReal(self, other, builtin::choose, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 16,
                                                    17, 19, 20, 21, 22, 24));
    } else {
        const double players = GetGlobal(var::players);
        // One box fewer than players, but at least one: two players get 1, four get 3.
        SetGlobal(var::max_boxes, Gt(players, 2) ? players - 1 : 1);
    }
    // Every round gets a new whole seed from 0 to 999999999, turned into an int64 by way of its
    // digits, as Retry does for a story run.
    Value drawn, text, whole;
    Builtin(self, other, drawn, builtin::irandom, kSeedLimit);
    Builtin(self, other, text, builtin::string, drawn);
    Builtin(self, other, whole, builtin::int64, text);
    WriteGlobal(var::seed.slot, *whole);
}

// Each dropped single goes back once; the size is read again every entry.
void ReturnDroppedSingles(CInstance* self, CInstance* other) {
    using namespace script;
    // These are handles to lists that live on after this call, so the dropped list is emptied and
    // not destroyed.
    Value dropped, pool, id, r;
    ReadGlobal(var::artefacts_singles_droped.slot, *dropped);
    ReadGlobal(var::artefacts_available.slot, *pool);
    for (double i = 0; Lt(i, BuiltinReal(self, other, builtin::ds_list_size, dropped)); ++i) {
        Builtin(self, other, id, builtin::ds_list_find_value, dropped, i);
        // The pool is searched anew for each id, so an id listed twice is found the second time
        // and not added again.
        if (Eq(BuiltinReal(self, other, builtin::ds_list_find_index, pool, id), -1))
            Builtin(self, other, r, builtin::ds_list_add, pool, id);
    }
    Builtin(self, other, r, builtin::ds_list_clear, dropped);
}

}  // namespace

void PerLevelReset(CInstance* self, CInstance* other, LoadingLocals& locals) {
    using namespace script;
    ClearPauseTexts(self);
    ClearWeightBars(self, other);
    SetGlobal(var::artefacts_in_level, 0);
    KeepPoints(self);
    DrawLevelCounts(self, other);
    ClearLevelFlags(self, other);
    // The count drops as a round starts, so ResultScreens sees the rounds still to come: from 3,
    // the first round runs with 2 left, and the last with 0, which leads back to the menu. At 0
    // neither counter moves.
    if (Gt(GetGlobal(var::rounds), 0)) {
        SetGlobal(var::rounds, GetGlobal(var::rounds) - 1);
        SetGlobal(var::round_current, GetGlobal(var::round_current) + 1);
    }
    // SlotPlayer reads -1 as an empty slot, so key checks pass over the slot until a player's id
    // is entered.
    for (const VariableRefEntry* v : {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id})
        Set(self, *v, -1);
    // Works from the player count and the skins, so the ids just cleared don't matter to it.
    LayOutPanels(self);
    Set(self, var::game_room_height, kRoomHeight);
    Set(self, var::game_room_yview, kRoomYView);
    if (Eq(GetGlobal(var::t_on), 1)) SetUpTournamentRound(self, other);
    ReturnDroppedSingles(self, other);
    locals.musicRestart = 0;
}

}  // namespace runstate
