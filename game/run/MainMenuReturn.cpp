// The loading pass's steps for every destination (the level's tile layers
// go, the pause is over) and the return to the main menu: everything a run,
// a tournament or a daily run left in the game's variables goes back to the
// values the menu works from, the ambience stops, the menu's builder is made,
// the menu track is asked for and the tournament maps are counted.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "game/CombatCalls.h"
#include "game/ItemsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/run/LoadingPass.h"
#include "game/run/LoadingResets.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr int32_t kMusic = game::object::o_music;
constexpr double kMenuRoomHeight = 876;
constexpr double kMenuYView = 437;
constexpr double kHintSpacing = 240;
// The artefact weight bar's share of its level left when the bar is empty.
constexpr double kEmptyBarLeft = 0.1;
constexpr const char* kMapLetters[] = {"A", "B", "C", "D", "E", "F"};

void DropLayer(CInstance* self, CInstance* other, const char* name) {
    using namespace script;
    // A level need not have both layers; a name that does not exist is passed over, so
    // layer_destroy is reached only for a layer that is there.
    if (!Truth(BuiltinReal(self, other, builtin::layer_exists, name))) return;
    Value r;
    Builtin(self, other, r, builtin::layer_destroy, name);
}

// From can_drop through pause_index_depth.
void ResetPlayersAndMenus(CInstance* self) {
    using namespace script;
    SetGlobal(var::can_drop, 0);
    // -1 is the empty slot: PlayerOfNumber then answers -1 for all four numbers until new ids are
    // written.
    for (const VariableRefEntry* v : {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id})
        Set(self, *v, -1);
    Set(self, var::game_room_height, kMenuRoomHeight);
    Set(self, var::game_room_yview, kMenuYView);
    // The old camera position gets the same value as the view, so the two do not differ when the
    // menu starts.
    Set(self, var::cam_old_y, kMenuYView);
    Set(self, var::ui_hints, kHintSpacing);
    // 0 is a number but lies below the first instance id, so SlotShows finds nobody in any of the
    // four slots.
    for (int32_t k = 0; k < 4; ++k) Set(self, var::story_ui_text, 0, k);
    Set(self, var::start_black, 0);
    Set(self, var::black_alpha, 0);
    SetGlobal(var::with_mouse, -1);
    // t_on is among these: with it at 0, a later load of type 1 goes through NewRunOrNextLevel
    // instead of TournamentArea unless a tournament turns it on again.
    for (const VariableRefEntry* v : {&var::menu_content, &var::menu_index, &var::menu_row_index, &var::tournament,
                                      &var::t_on, &var::players_gun, &var::levelend, &var::levelend_start,
                                      &var::hide_ingame_ui, &var::show_scores, &var::show_unlocks,
                                      &var::round_current})
        SetGlobal(*v, 0);
    // Kept out of the list above because its resting value is 1, not 0.
    SetGlobal(var::rounds, 1);
    for (int32_t k = 0; k < 4; ++k) SetGlobal(var::points_p, 0, k);
    // Four arrays on the controller with four entries each, 16 writes in all; points_p above is a
    // global and so has its own loop.
    for (const VariableRefEntry* v :
         {&var::all_old_points, &var::current_points, &var::player_pos, &var::player_pos_show})
        for (int32_t k = 0; k < 4; ++k) Set(self, *v, 0, k);
    Set(self, var::search_for_pos, 1);
    // The stone goes back to its own minimum, which is read from the controller, so
    // popup_stone_y_min must already hold a value here.
    Set(self, var::popup_stone_y_current, Get(self, var::popup_stone_y_min));
    Set(self, var::popup_end, 0);
    SetGlobal(var::leaderboard_popup, 0);
    SetGlobal(var::gs_center_x, 0);
    SetGlobal(var::gs_center_y, 0);
    SetGlobalText(var::level_text_mode, " ");
    Set(self, var::tournament_random, 0);
    // -1 and not 0, since 0 could be taken for a real pad number.
    for (int32_t k = 0; k < 4; ++k) SetGlobal(var::old_player_pad, -1, k);
    for (const VariableRefEntry* v : {&var::destruct_limit, &var::jut_lightning_limit, &var::inv_frog_proj_limit,
                                      &var::acid_zit_die_limit, &var::unfreeze_limit, &var::boulder_hit_limit,
                                      &var::piranha_en_hit_limit})
        SetGlobal(*v, 0);
    // This also resets the pause pages through ResetPausePages. The way into a level shares these
    // values, so a change there affects both destinations.
    ClearLevelEnd(self);
    for (const VariableRefEntry* v : {&var::menu_i_name, &var::menu_i_des, &var::menu_banner_level,
                                      &var::menu_banner_seed, &var::menu_banner_time})
        SetText(self, *v, " ");
    for (int32_t k = 0; k <= 1; ++k)
        for (const VariableRefEntry* v : {&var::pause_weapon_bullets, &var::pause_weapon_damage,
                                          &var::pause_weapon_reload, &var::pause_weapon_distance,
                                          &var::pause_weapon_speed})
            SetText(self, *v, "", k);
    Set(self, var::pause_index_depth, 0);
}

// The artefact weight bars of HUD slots 0 and 1, a fill-up sound still
// registered stopped before its handle goes.
void ResetWeightBars(CInstance* self, CInstance* other) {
    using namespace script;
    for (int32_t k = 0; k <= 1; ++k) {
        Set(self, var::artefacts_weight_change, 0, k);
        Set(self, var::artefact_weight_old, 0, k);
        Set(self, var::artefact_w_level, 0, k);
        // The only value of the bar that does not rest at 0 or -1.
        Set(self, var::artefact_w_left, kEmptyBarLeft, k);
        Set(self, var::artefact_w_wait, 0, k);
        // The handle has to be read before the -1 below replaces it; afterwards nothing here could
        // stop that sound.
        const double fillUp = Get(self, var::artefact_fillup_sound, k);
        // -1 means no sound is registered, so there is nothing to stop. Any other value, 0
        // included, is handed to audio_stop_sound.
        if (Ne(fillUp, -1)) {
            Value r;
            Builtin(self, other, r, builtin::audio_stop_sound, fillUp);
        }
        Set(self, var::artefact_fillup_sound, -1, k);
        for (const VariableRefEntry* v : {&var::aw_diff, &var::aw_left_diff, &var::aw_lerp_time, &var::aw_fill_timer,
                                          &var::aw_filler, &var::add_art_radioctive_donut_show,
                                          &var::add_art_radioctive_donut_frame})
            Set(self, *v, 0, k);
    }
}

// The run's position, doors, enemies, kind, daily texts, clock, death
// records and carried lives.
void ResetRun(CInstance* self) {
    using namespace script;
    SetGlobal(var::artefacts_in_level, 0);
    SetGlobal(var::rng_artefacts, 0);
    for (int32_t k = 0; k < 10; ++k) Set(self, var::world_levels, 0, k);
    SetGlobal(var::pause_after_loading, 0);
    // -1 is what NewRunOrNextLevel takes as the sign of a new run. A leftover 3, say, would count
    // as a further level: the time would be banked and StartRun, with its cleared pools and
    // counters, skipped.
    SetGlobal(var::world_number, -1);
    SetGlobal(var::level_number, -1);
    SetGlobal(var::level_location, 0);
    SetGlobal(var::level_hidden, 0);
    // The requested position is cleared to the same values as the current one, so no level asked
    // for in the old run stays pending.
    SetGlobal(var::world_number_new, -1);
    SetGlobal(var::level_number_new, -1);
    SetGlobal(var::level_location_new, 0);
    for (const VariableRefEntry* v :
         {&var::boss_doors, &var::workshop_doors, &var::secret_doors, &var::hidden_doors, &var::workshop_level,
          &var::all_doors_open, &var::load_next, &var::start_load_next, &var::door_no_entry, &var::free_enemies,
          &var::enemies_count, &var::enemies_dead, &var::enemies_count_level_start, &var::player_enter_next_level,
          &var::swamp_boss_splash_play})
        SetGlobal(*v, 0);
    // Instance ids rest at kNoInstance, not 0; the same goes for the penguin and the seagull
    // below.
    SetGlobal(var::boss_id, kNoInstance);
    SetGlobal(var::level_with_platytpus, 0);
    // The one flag of this group that rests at 1.
    SetGlobal(var::level_with_platytpus_spawn, 1);
    SetGlobal(var::level_with_chicken, 0);
    SetGlobal(var::level_with_penguin, 0);
    SetGlobal(var::level_with_seagull, 0);
    SetGlobal(var::penguin_id, kNoInstance);
    SetGlobal(var::seagull_id, kNoInstance);
    // run goes back to 0 so that a daily run (2) does not mark the next one as daily.
    // CountHeroesAndDifficulty only ever raises dont_unlock to 1, so the 0 written here ends the
    // block a custom hero put on the old run.
    for (const VariableRefEntry* v :
         {&var::enemy_number, &var::gift_number, &var::artefact_seed_num, &var::item_seed_num,
          &var::ability_seed_num, &var::run, &var::dont_unlock, &var::final_hit_scene, &var::final_weapon_fired,
          &var::the_end, &var::dont_mumble})
        SetGlobal(*v, 0);
    // StartRun clears these two again for a new run, so the two places should keep the same
    // values.
    for (int32_t k = 0; k < 4; ++k) {
        SetGlobal(var::weapons_purchased, 0, k);
        SetGlobal(var::revive_coop_count, 0, k);
    }
    // The same two texts SetUpDailyRun begins with. The difference lies in daily_end_active, which
    // is 0 here and 1 once a daily run starts.
    SetText(self, var::daily_time_text, "00:00:00");
    SetText(self, var::daily_score_text, " / 0");
    for (const VariableRefEntry* v : {&var::daily_score, &var::daily_end_active, &var::daily_score_show, &var::daily_win})
        Set(self, *v, 0);
    SetGlobalText(var::game_time, "");
    // Only a resting value: StartRun takes the real start from get_timer, and the handover to a
    // story level takes it once more.
    SetGlobal(var::game_time_start, 0);
    SetGlobal(var::game_time_ongoing, 0);
    for (int32_t k = 0; k <= 1; ++k)
        for (const VariableRefEntry* v : {&var::an_char_name, &var::an_killed_by, &var::an_lvl_location, &var::an_time,
                                          &var::an_loop, &var::an_area, &var::an_level})
            SetText(self, *v, "", k);
    // Player numbers run from 0 to 3, so 0 would name the first player; -1 names nobody.
    SetGlobal(var::player_to_revive, -1);
    for (int32_t k = 0; k < 3; ++k) SetGlobal(var::shop_gun_slot, 0, k);
    // -1 cannot be mistaken for a count of lives, as 0 could.
    for (int32_t k = 0; k < 4; ++k) {
        SetGlobal(var::p_lives, -1, k);
        SetGlobal(var::p_lives_max, -1, k);
    }
}

// The tournament map entries of maps_list: each entry that is one of the
// map letters counts, a letter listed twice twice.
double CountMapEntries(CInstance* self, CInstance* other) {
    using namespace script;
    double count = 0;
    Value list;
    ReadGlobal(var::maps_list.slot, *list);
    // The size is asked again for every entry, as the list is walked.
    for (double i = 0; Lt(i, BuiltinReal(self, other, builtin::ds_list_size, list)); i += 1) {
        // Declared inside the loop so that each entry has its own value, which stays alive while
        // its text is compared.
        Value entry;
        Builtin(self, other, entry, builtin::ds_list_find_value, list, i);
        // An entry that is not a string gives a null text and is skipped before strcmp, which must
        // not be given null.
        const char* text = entry->Kind() == kKindString ? entry->GetStringText() : nullptr;
        if (!text) continue;
        // The whole text must match, case included, and the letters differ from each other, so an
        // entry adds at most 1. A list of "A", "C", "C", "AB" and the number 5 gives 3.
        for (const char* letter : kMapLetters)
            if (std::strcmp(text, letter) == 0) count += 1;
    }
    return count;
}

}  // namespace

// Runs for every destination, before load_type is looked at, so neither the menu nor a level is
// built with the old layers or the pause still in place.
void DropTileLayers(CInstance* self, CInstance* other, LoadingLocals&) {
    DropLayer(self, other, "TileLayer10");
    DropLayer(self, other, "TileLayerMinus2");
    script::SetGlobal(var::paused, 0);
}

void ReturnToMainMenu(CInstance* self, CInstance* other, LoadingLocals&) {
    using namespace script;
    ResetPlayersAndMenus(self);
    ResetWeightBars(self, other);
    ResetRun(self);
    Value r;
    // FillPools starts with the same two calls but then takes items out again for the run; the
    // menu keeps the pools as ItemsAvailable leaves them.
    combat::ResetInventory(self, other, r);
    items::ItemsAvailable(self, other, r);
    // The handle is kept in a local for both the check and the stop, and only then is the global
    // set to -1. Cleared first, the ambience would play on in the menu with no handle left to stop
    // it.
    const double ambient = GetGlobal(var::level_ambient);
    if (Truth(BuiltinReal(self, other, builtin::audio_is_playing, ambient)))
        Builtin(self, other, r, builtin::audio_stop_sound, ambient);
    SetGlobal(var::level_ambient, -1);
    Builtin(self, other, r, builtin::instance_create_depth, 16, 16, 0, kMainMenuGenerator);
    // The track is read from the music object, not from the controller, and copied into the global
    // before change_music asks for the switch.
    Value track;
    ReadOf(kMusic, var::music_menu.slot, *track, 0);
    WriteGlobal(var::music_track.slot, track.Get());
    SetGlobal(var::change_music, 1);
    SetGlobal(var::music_fade_out, 1);
    SetGlobal(var::music_fade_in, 1);
    // The counts must be equal: with a maps_count of 6, five matching entries give 0 and six give
    // 1.
    Set(self, var::all_maps_unlocked, Eq(CountMapEntries(self, other), GetGlobal(var::maps_count)) ? 1 : 0);
}

}  // namespace runstate
