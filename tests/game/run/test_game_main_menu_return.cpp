// The way back to the main menu through the real loading state: a running
// level's variables set away from the menu's values, then the loading pass
// of load type 0 seen from inside (when the inventory reset is called, when
// the menu's builder is made) and right after its step - the reset table,
// the weight bars, the ambience stop, the builder at (16, 16), the menu
// track asked for and the tournament map count.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "game/GameMediaRefs.h"
#include "game/run/LoadingPass.h"
#include "tests/game/run/LevelCloseSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace main_menu_return {

namespace var = game::var;
namespace builtin = game::builtin;
using runstatetest::Num;
using script::Element;

constexpr double kAmbient = game::sound::snd_swamp_ambience;  // a level's ambient loop
constexpr double kFillUp = game::sound::snd_menu_ambience;    // a looping sound standing for the bar's fill-up
// The run has to be long enough for the tiles to close, the pass to run, the tiles to open again
// and the state to change, because the last step's state goes into the report. A shorter run would
// report the loading state.
constexpr int32_t kFrames = 92;

// A value as the reports show it: texts in quotes, numbers bare.
std::string Show(const ScriptValue& v) {
    // The quotes keep a text apart from a number that looks the same, and make an empty or
    // one-space text visible: a lone space shows as " " and not as a blank. A string without text
    // shows as an empty one.
    if (v.Kind() == kKindString) return std::string("\"") + (v.GetStringText() ? v.GetStringText() : "") + "\"";
    // The two kinds without a value get words of their own before the conversion to a number, so
    // neither can pass for a real 0 in a report.
    if (v.Kind() == kKindUnset) return "unset";
    if (v.Kind() == kKindUndefined) return "undefined";
    return Num(ScriptValue_ToReal(v));
}

// One variable of the reset: where it lives, the value a run leaves in it
// (a number, or a text when `text` is set) and what the reset must leave.
struct Entry {
    // Points at the game's own variable entry. Name() compares this address, so it must be the
    // address of the entry itself and not of a copy.
    const VariableRefEntry* v;
    bool global;
    // Either kNone for a plain variable, a bare index for a one-row array, or a row and column
    // packed by Element().
    int32_t element;
    // Used only while `text` is null; the entries with a text leave it 0.
    double number;
    const char* text;
    // The wanted value as Show() prints it, so an expected text carries its own quotes: "\" \""
    // stands for a single space, while "0" is the number.
    const char* expect;
};

// Plants the run's value in the global or in the controller `c`, through the same slot and element
// that Read() uses later, so both sides of the check address the same place.
void Write(const Entry& e, CInstance* c) {
    script::Value value;
    if (e.text)
        value->SetString(e.text);
    else
        value->SetReal(e.number);
    if (e.global)
        script::WriteGlobal(e.v->slot, value.Get(), e.element);
    else
        script::Write(c, e.v->slot, value.Get(), e.element);
}

// Gives back the printed form rather than the value, so numbers and texts can be compared with
// `expect` in the same way.
std::string Read(const Entry& e, CInstance* c) {
    script::Value value;
    if (e.global)
        script::ReadGlobal(e.v->slot, *value, e.element);
    else
        script::Read(c, e.v->slot, *value, e.element);
    return Show(value.Get());
}

constexpr int32_t kNone = NoArrayIndex;

// The reset's table with the values a finished run leaves (7, or a text).
std::vector<Entry> Table() {
    // The starting values differ from the expected ones, so a variable the reset skips shows up as
    // a wrong line; the exception is artefact_fillup_sound, whose slot 0 the test fills later. The
    // order matters as well: the seen and the expected text are both built by walking this table.
    // popup_stone_y_current expects 123 because the test sets popup_stone_y_min to 123.
    std::vector<Entry> t = {
        {&var::can_drop, true, kNone, 1, nullptr, "0"},
        {&var::player0_id, false, kNone, 7, nullptr, "-1"},
        {&var::player1_id, false, kNone, 7, nullptr, "-1"},
        {&var::player2_id, false, kNone, 7, nullptr, "-1"},
        {&var::player3_id, false, kNone, 7, nullptr, "-1"},
        {&var::game_room_height, false, kNone, 336, nullptr, "876"},
        {&var::game_room_yview, false, kNone, 167, nullptr, "437"},
        {&var::cam_old_y, false, kNone, 167, nullptr, "437"},
        {&var::ui_hints, false, kNone, 7, nullptr, "240"},
        {&var::start_black, false, kNone, 7, nullptr, "0"},
        {&var::black_alpha, false, kNone, 7, nullptr, "0"},
        {&var::with_mouse, true, kNone, 7, nullptr, "-1"},
        {&var::menu_content, true, kNone, 7, nullptr, "0"},
        {&var::menu_index, true, kNone, 7, nullptr, "0"},
        {&var::menu_row_index, true, kNone, 7, nullptr, "0"},
        {&var::tournament, true, kNone, 3, nullptr, "0"},
        {&var::t_on, true, kNone, 1, nullptr, "0"},
        {&var::players_gun, true, kNone, 7, nullptr, "0"},
        {&var::levelend, true, kNone, 1, nullptr, "0"},
        {&var::levelend_start, true, kNone, 1, nullptr, "0"},
        {&var::hide_ingame_ui, true, kNone, 1, nullptr, "0"},
        {&var::show_scores, true, kNone, 1, nullptr, "0"},
        {&var::show_unlocks, true, kNone, 1, nullptr, "0"},
        {&var::round_current, true, kNone, 7, nullptr, "0"},
        {&var::rounds, true, kNone, 7, nullptr, "1"},
        {&var::search_for_pos, false, kNone, 7, nullptr, "1"},
        {&var::popup_stone_y_current, false, kNone, 7, nullptr, "123"},
        {&var::popup_end, false, kNone, 1, nullptr, "0"},
        {&var::leaderboard_popup, true, kNone, 1, nullptr, "0"},
        {&var::gs_center_x, true, kNone, 7, nullptr, "0"},
        {&var::gs_center_y, true, kNone, 7, nullptr, "0"},
        {&var::level_text_mode, true, kNone, 0, "hunting", "\" \""},
        {&var::tournament_random, false, kNone, 1, nullptr, "0"},
        {&var::acid_sizzling_sound, true, kNone, 7, nullptr, "-1"},
        {&var::story_end_number, false, kNone, 7, nullptr, "0"},
        {&var::story_ui_param, false, kNone, 1, nullptr, "0"},
        {&var::story_end_player_number, false, kNone, 7, nullptr, "0"},
        {&var::menu_i_name, false, kNone, 0, "name", "\" \""},
        {&var::menu_i_des, false, kNone, 0, "des", "\" \""},
        {&var::menu_banner_level, false, kNone, 0, "level", "\" \""},
        {&var::menu_banner_seed, false, kNone, 0, "seed", "\" \""},
        {&var::menu_banner_time, false, kNone, 0, "time", "\" \""},
        {&var::pause_index_depth, false, kNone, 1, nullptr, "0"},
        {&var::artefacts_in_level, true, kNone, 7, nullptr, "0"},
        {&var::rng_artefacts, true, kNone, 7, nullptr, "0"},
        {&var::pause_after_loading, true, kNone, 1, nullptr, "0"},
        {&var::world_number, true, kNone, 3, nullptr, "-1"},
        {&var::level_number, true, kNone, 2, nullptr, "-1"},
        {&var::level_location, true, kNone, 2, nullptr, "0"},
        {&var::level_hidden, true, kNone, 1, nullptr, "0"},
        {&var::world_number_new, true, kNone, 4, nullptr, "-1"},
        {&var::level_number_new, true, kNone, 1, nullptr, "-1"},
        {&var::level_location_new, true, kNone, 1, nullptr, "0"},
        {&var::level_with_platytpus_spawn, true, kNone, 0, nullptr, "1"},
        {&var::boss_id, true, kNone, 7, nullptr, "-4"},
        {&var::penguin_id, true, kNone, 7, nullptr, "-4"},
        {&var::seagull_id, true, kNone, 7, nullptr, "-4"},
        {&var::daily_time_text, false, kNone, 0, "01:02:03", "\"00:00:00\""},
        {&var::daily_score_text, false, kNone, 0, " / 9", "\" / 0\""},
        {&var::game_time, true, kNone, 0, "01:02:03", "\"\""},
        {&var::game_time_start, true, kNone, 7, nullptr, "0"},
        {&var::game_time_ongoing, true, kNone, 7, nullptr, "0"},
        {&var::player_to_revive, true, kNone, 7, nullptr, "-1"},
    };
    // Globals that share one pattern, 7 before and 0 after. A variable with another expected value
    // needs its own line above.
    for (const VariableRefEntry* v :
         {&var::destruct_limit, &var::jut_lightning_limit, &var::inv_frog_proj_limit, &var::acid_zit_die_limit,
          &var::unfreeze_limit, &var::boulder_hit_limit, &var::piranha_en_hit_limit, &var::boss_doors,
          &var::workshop_doors, &var::secret_doors, &var::hidden_doors, &var::workshop_level, &var::all_doors_open,
          &var::load_next, &var::start_load_next, &var::door_no_entry, &var::free_enemies, &var::enemies_count,
          &var::enemies_dead, &var::enemies_count_level_start, &var::player_enter_next_level,
          &var::swamp_boss_splash_play, &var::level_with_platytpus, &var::level_with_chicken,
          &var::level_with_penguin, &var::level_with_seagull, &var::enemy_number, &var::gift_number,
          &var::artefact_seed_num, &var::item_seed_num, &var::ability_seed_num, &var::run, &var::dont_unlock,
          &var::final_hit_scene, &var::final_weapon_fired, &var::the_end, &var::dont_mumble})
        t.push_back({v, true, kNone, 7, nullptr, "0"});
    // The same 7 to 0 pattern for variables held by the controller instance, which is why they
    // cannot join the list of globals.
    for (const VariableRefEntry* v : {&var::daily_score, &var::daily_end_active, &var::daily_score_show, &var::daily_win})
        t.push_back({v, false, kNone, 7, nullptr, "0"});
    // Arrays with four slots. The whole range is checked, so a reset loop that stops one slot
    // early is caught at index 3.
    for (int32_t k = 0; k < 4; ++k) {
        t.push_back({&var::story_ui_text, false, k, 7, nullptr, "0"});
        t.push_back({&var::points_p, true, k, 7, nullptr, "0"});
        for (const VariableRefEntry* v :
             {&var::all_old_points, &var::current_points, &var::player_pos, &var::player_pos_show})
            t.push_back({v, false, k, 7, nullptr, "0"});
        t.push_back({&var::old_player_pad, true, k, 7, nullptr, "-1"});
        t.push_back({&var::weapons_purchased, true, k, 7, nullptr, "0"});
        t.push_back({&var::revive_coop_count, true, k, 7, nullptr, "0"});
        // The lives before the reset are 3 of 5, and "no value" afterwards is -1 for both arrays,
        // not 0 as for the points.
        t.push_back({&var::p_lives, true, k, 3, nullptr, "-1"});
        t.push_back({&var::p_lives_max, true, k, 5, nullptr, "-1"});
    }
    for (int32_t k = 0; k <= 1; ++k) {
        t.push_back({&var::story_end_pos, false, k, 7, nullptr, "0"});
        t.push_back({&var::story_end_player, false, k, 7, nullptr, "-1"});
        for (const VariableRefEntry* v : {&var::pause_weapon_bullets, &var::pause_weapon_damage,
                                          &var::pause_weapon_reload, &var::pause_weapon_distance,
                                          &var::pause_weapon_speed, &var::an_char_name, &var::an_killed_by,
                                          &var::an_lvl_location, &var::an_time, &var::an_loop, &var::an_area,
                                          &var::an_level})
            t.push_back({v, false, k, 0, "x", "\"\""});
        // The weight bars: the share left 0.1, everything else 0.
        for (const VariableRefEntry* v : {&var::artefacts_weight_change, &var::artefact_weight_old,
                                          &var::artefact_w_level, &var::artefact_w_wait, &var::aw_diff,
                                          &var::aw_left_diff, &var::aw_lerp_time, &var::aw_fill_timer, &var::aw_filler,
                                          &var::add_art_radioctive_donut_show, &var::add_art_radioctive_donut_frame})
            t.push_back({v, false, k, 7, nullptr, "0"});
        // The one bar value that does not go to 0. It starts at 0.7, so neither a skipped reset
        // nor a plain zero would pass.
        t.push_back({&var::artefact_w_left, false, k, 0.7, nullptr, "0.1"});
        // Starts at its own expected value, so here slot 1 only shows that the reset leaves -1 in
        // place. Slot 0 is overwritten with a playing sound before the load.
        t.push_back({&var::artefact_fillup_sound, false, k, -1, nullptr, "-1"});
    }
    for (int32_t k = 0; k < 10; ++k) t.push_back({&var::world_levels, false, k, 7, nullptr, "0"});
    for (int32_t k = 0; k < 3; ++k) t.push_back({&var::shop_gun_slot, true, k, 7, nullptr, "0"});
    // Column 0 of all four rows goes to -1, while columns 1 and 2 are checked for rows 0 and 1
    // only and go to 0.
    for (int32_t row = 0; row < 4; ++row) t.push_back({&var::pause_player, false, Element(row, 0), 7, nullptr, "-1"});
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t col = 1; col <= 2; ++col)
            t.push_back({&var::pause_player, false, Element(row, col), 7, nullptr, "0"});
    return t;
}

std::string Name(const Entry& e) {
    std::string n = e.v->name ? e.v->name : "?";
    // Undoes the packing of Element() with the row stride, so Element(1, 2) is printed as
    // pause_player[1,2] instead of one large index. This test comes first because these entries
    // also have an element and would otherwise take the plain form below.
    if (e.v == &var::pause_player)
        n += "[" + std::to_string(e.element / script::kArrayRowStride) + "," +
             std::to_string(e.element % script::kArrayRowStride) + "]";
    else if (e.element != kNone)
        n += "[" + std::to_string(e.element) + "]";
    return n;
}

// A built-in by name with the given arguments (numbers and texts).
double CallWith(CInstance* self, const char* name, std::initializer_list<const script::Value*> args) {
    // The index is looked up by name on each call. -99999 marks a name that was not found, and
    // further down also a result that is not a number.
    int index = -1;
    if (!Function_FindIndex(name, &index)) return -99999;
    // Sized once before any pointer is taken: growing the vector later would move its elements and
    // leave `pointers` dangling.
    std::vector<ScriptValue> values(args.size());
    std::vector<ScriptValue*> pointers;
    size_t i = 0;
    for (const script::Value* a : args) {
        // Each slot is brought into a defined state before the copy goes in. The built-in works on
        // these copies, which are released one by one after the call.
        values[i].InitUnset();
        values[i].CopyFrom(a->Get());
        pointers.push_back(&values[i]);
        ++i;
    }
    script::Value r;
    CallBuiltinByIndex(self, self, *r, int(values.size()), index, pointers.data());
    for (ScriptValue& v : values) v.Free();
    return script::IsNumber(r.Get()) ? r.Real() : -99999;
}

// Refills the list whose id the global maps_list holds, keeping the same list, so the game's own
// reference stays valid. Clearing first makes the outcome independent of earlier contents; an
// empty `entries` leaves an empty list.
void FillMaps(CInstance* c, const std::vector<const char*>& entries) {
    script::Value list;
    script::ReadGlobal(var::maps_list.slot, *list);
    CallWith(c, "ds_list_clear", {&list});
    for (const char* e : entries) {
        script::Value v(e);
        CallWith(c, "ds_list_add", {&list, &v});
    }
}

bool LayerExists(CInstance* c, const char* name) {
    script::Value n(name);
    return script::Truth(CallWith(c, "layer_exists", {&n}));
}

// Must write its lines exactly as the ResetInventory watcher does, name, equals sign, value, since
// the two texts are compared as a whole.
std::string Expected(const std::vector<Entry>& table) {
    std::string text;
    for (const Entry& e : table) text += Name(e) + "=" + e.expect + "\n";
    return text;
}

// The test writes the finished run's values just before the load, then lets watchers add lines to
// one report as the pass goes through its stages. Because that report is compared in full, the
// order of the lines proves the order of the stages, and an extra or missing call fails as surely
// as a wrong value.
TEST(MainMenuReturn, TheRunGoesBackToTheMenusValuesAndTheMenuIsBuilt) {
    loadingtest::LoadingRun run;
    run.loadType = 0;
    run.level.players = 4;
    const std::vector<Entry> table = Table();
    double fillUp = -1;
    bool inPass = false, afterPassSeen = false;
    int32_t inventoryRuns = 0, inventoryRunsBefore = 0;
    int32_t passFrame = -1;
    run.beforeLoad = [&](int32_t, CInstance* c) {
        levelclosetest::ReadyLevelExit();
        // Comes before the sound is stored in artefact_fillup_sound below; the other way round,
        // the table's -1 would wipe the handle and the pass would have no fill-up to stop.
        for (const Entry& e : table) Write(e, c);
        script::Set(c, var::popup_stone_y_min, 123);
        // The level's ambience plays, and slot 0's bar still fills with a sound.
        script::SetGlobal(var::level_ambient, kAmbient);
        script::BuiltinReal(c, c, builtin::audio_play_sound, kAmbient, 20, 1);
        // Playing returns a handle for this one playing sound, and that handle is what the bar
        // stores and what the stop must name. The ambience is tracked by its sound index instead.
        fillUp = script::BuiltinReal(c, c, builtin::audio_play_sound, kFillUp, 20, 1);
        script::Set(c, var::artefact_fillup_sound, fillUp, 0);
        // The music plays a level's track; its controller's table names the menu track.
        script::SetGlobal(var::music_track, 886);
        // Cleared so that the three 1s in the later report can only have been set after this
        // point.
        for (const VariableRefEntry* v : {&var::change_music, &var::music_fade_out, &var::music_fade_in})
            script::SetGlobal(*v, 0);
        // Starts at 0 so that the 1 reported after the pass shows the count was really made.
        script::Set(c, var::all_maps_unlocked, 0);
        // A letter listed twice counts twice: six entries for six maps.
        FillMaps(c, {"A", "A", "B", "C", "D", "E"});
        // Only the lower of the generator's two tile layers is there.
        script::Value depth(0.0), lower("TileLayerMinus2");
        // Created at depth 0 under the second name only. The pass therefore meets one layer to
        // remove and one that is absent, and the report wants neither to exist afterwards.
        CallWith(c, "layer_create", {&depth, &lower});
    };
    // The tiles' closing runs in a paused game: the pass ends the pause.
    run.harness.WatchScript(game::row::LoadingScreenTiles, [](CInstance*, CInstance*, int argc, ScriptValue** args) {
        // Only closing calls, mode 1, set the pause. The opening call that follows the pass has
        // mode 0, so it does not set it again and the reported 0 is the pass's own doing.
        if (argc > 0 && args[0] && script::Eq(ScriptValue_ToReal(*args[0]), 1)) script::SetGlobal(var::paused, 1);
    });
    run.harness.WatchScript(game::row::ResetInventory, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        ++inventoryRuns;
        // FramesStarted() counts frames, so one less is the current frame's number. Calls up to
        // and including the load frame belong to the start-up or the level and are counted but not
        // reported.
        if (run.harness.FramesStarted() - 1 <= run.loadFrame) return;
        inPass = true;
        // Keeps the count from before this call. If this were the third run, 2 is stored and
        // ItemsAvailable reports 3 - 2 = 1, whatever number of resets the start-up made.
        inventoryRunsBefore = inventoryRuns - 1;
        passFrame = run.harness.FramesStarted() - 1;
        std::string text;
        // The table is read at this moment, not after the step, so it shows that the values are
        // already reset when the inventory's turn comes. The ambience is still 9 and no builder
        // exists yet.
        for (const Entry& e : table) text += Name(e) + "=" + Read(e, self) + "\n";
        run.harness.Report(text + "inventory: ambient " + Num(script::GetGlobal(var::level_ambient)) + " builders " +
                           std::to_string(gameharness::LiveInstances(game::object::o_MainMenuGenerator).size()));
    });
    run.harness.WatchScript(game::row::ItemsAvailable, [&](CInstance*, CInstance*, int, ScriptValue**) {
        // Silent until the inventory reset has been seen, so pools filled too early leave the line
        // out and the comparison fails.
        if (inPass) run.harness.Report("pools after inventory " + std::to_string(inventoryRuns - inventoryRunsBefore));
    });
    run.harness.WatchEvent(game::event::o_Delta_Create_0, [&](CInstance* self, CInstance*) {
        // This Create event also runs for other objects, so the object index picks out the menu's
        // builder. At that moment the ambience is already -1 but the track still 886, which places
        // the change of music after the builder.
        if (!inPass || self->objectIndex != game::object::o_MainMenuGenerator) return;
        run.harness.Report("builder at " + Num(script::Get(self, var::x)) + "," + Num(script::Get(self, var::y)) +
                           " depth " + Num(script::Get(self, var::depth)) + " ambient " +
                           Num(script::GetGlobal(var::level_ambient)) + " track " +
                           Num(script::GetGlobal(var::music_track)));
    });
    run.afterStep = [&](int32_t frame, CInstance* c) {
        // inPass is raised during the step and stays up, so the second flag limits this report to
        // the end of the step that held the pass.
        if (inPass && !afterPassSeen) {
            afterPassSeen = true;
            // Read from the music controller so that the report shows the wanted track next to the
            // one asked for.
            const double menuTrack = script::GetOf(game::object::o_music, var::music_menu, 0);
            run.harness.Report(
                "after: track " + Num(script::GetGlobal(var::music_track)) + " of " + Num(menuTrack) + " change " +
                Num(script::GetGlobal(var::change_music)) + " out " + Num(script::GetGlobal(var::music_fade_out)) +
                " in " + Num(script::GetGlobal(var::music_fade_in)) + " maps " +
                Num(script::Get(c, var::all_maps_unlocked)) + " paused " + Num(script::GetGlobal(var::paused)) +
                " layers " + std::to_string(LayerExists(c, "TileLayer10")) +
                std::to_string(LayerExists(c, "TileLayerMinus2")) + " ambient playing " +
                Num(script::BuiltinReal(c, c, builtin::audio_is_playing, kAmbient)));
        }
        if (frame == kFrames - 1) run.harness.Report("state " + Num(script::Get(c, var::state)));
    };
    run.harness.At(kFrames, [&]() {
        std::string text;
        // The frame condition leaves out any builder made by the start-up. The line ends in 1 only
        // if the builder was created in the very frame of the inventory reset.
        for (const gameharness::InstanceRecord& r : run.harness.created)
            if (r.object == game::object::o_MainMenuGenerator && r.frame > run.loadFrame)
                text += "made builder in the pass " + std::to_string(r.frame == passFrame) + "\n";
        // Checks for an argument before reading it. The fill-up's handle is printed as a word
        // because its number depends on the sounds played before; the order of the records shows
        // that it stops ahead of the ambience.
        for (const gameharness::BuiltinCall& s : run.harness.soundChanges)
            if (s.function == "audio_stop_sound" && s.frame == passFrame && !s.numbers.empty())
                text += "stop " + (s.numbers[0] == fillUp ? std::string("fill-up") : Num(s.numbers[0])) + "\n";
        // The pass only asks for the track, and the sound itself begins in a later frame, hence
        // the strict comparison. Leaving at the first match keeps it to one line even if the track
        // starts again.
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.sound == game::sound::snd_music_menu && s.frame > passFrame) {
                text += "menu track started\n";
                break;
            }
        run.harness.Report(text);
    });
    const std::string report = run.Run(kFrames);
    // The empty line at the end is there because the last text already ends in a line break and
    // Report adds its own.
    EXPECT_EQ(report, Expected(table) +
                          "inventory: ambient 9 builders 0\n"
                          "pools after inventory 1\n"
                          "builder at 16,16 depth 0 ambient -1 track 886\n"
                          "after: track 883 of 883 change 1 out 1 in 1 maps 1 paused 0 layers 00 ambient playing 0\n"
                          "state 1212\n"
                          "made builder in the pass 1\n"
                          "stop fill-up\n"
                          "stop 9\n"
                          "menu track started\n\n");
}

// The tournament map count over a table of lists, each through the return to
// the menu in one running game; the menu track is read from the music
// controller's own table.
struct MapsCase {
    std::vector<const char*> entries;
    // Written to maps_count, and compared for equality: seven matching entries for six maps do not
    // unlock.
    double mapsCount;
    // The wanted flag; its opposite is planted before the call, so a 0 has to be written just as a
    // 1 has.
    double unlocked;
};

TEST(MainMenuReturn, AllMapsAreUnlockedWhenTheLetterEntriesMakeTheMapCount) {
    // Only the whole capital letters A to F count. In the sixth list "a", "AB" and the empty text
    // add nothing, which leaves B to F, 5 against 6, so 0. An empty list with a map count of 0
    // matches, 0 against 0, and gives 1.
    const std::vector<MapsCase> cases = {
        {{"A", "B", "C", "D", "E", "F"}, 6, 1},
        {{"A", "B", "C", "D", "E", "F", "G"}, 6, 1},  // another text adds nothing
        {{"A", "A", "B", "C", "D", "E"}, 6, 1},       // a letter twice counts twice
        {{"F", "E", "D", "C", "B"}, 6, 0},
        {{"A", "B", "C", "D", "E", "F", "A"}, 6, 0},  // seven counted for six maps
        {{"a", "AB", "", "B", "C", "D", "E", "F"}, 6, 0},
        {{}, 6, 0},
        {{}, 0, 1},
        {{"C", "D"}, 2, 1},
    };
    loadingtest::LoadingRun run;
    run.loadFrame = 1000;  // no loading: the return runs on its own below
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        // All cases run inside this single step, one after another, so each has to set up
        // everything it depends on.
        if (frame != 4) return;
        std::string text;
        for (size_t i = 0; i < cases.size(); ++i) {
            FillMaps(c, cases[i].entries);
            script::SetGlobal(var::maps_count, cases[i].mapsCount);
            script::Set(c, var::all_maps_unlocked, 1 - cases[i].unlocked);
            // The music controller's menu track, different for each case.
            script::SetOf(game::object::o_music, var::music_menu, 883 + double(i), 0);
            // New for each case, so nothing one return leaves in its locals reaches the next.
            runstate::LoadingLocals locals;
            runstate::ReturnToMainMenu(c, c, locals);
            // Subtracting the case number brings each correct track back to 883: case 3 plants 886
            // and prints 886 - 3. A return that used a fixed 883 would print 882 in case 1.
            text += Num(script::Get(c, var::all_maps_unlocked)) + " track " +
                    Num(script::GetGlobal(var::music_track) - double(i)) + "\n";
            // Each return makes a builder, so it is destroyed here before the next case; given an
            // object index, instance_destroy removes every instance of that object.
            script::BuiltinReal(c, c, builtin::instance_destroy, game::object::o_MainMenuGenerator);
        }
        // Puts the controller's own menu track back for the frames that remain after this step.
        script::SetOf(game::object::o_music, var::music_menu, 883, 0);
        run.harness.Report(text);
    };
    std::string expect;
    for (const MapsCase& k : cases) expect += Num(k.unlocked) + " track 883\n";
    // Six frames are enough to reach frame 4, where the cases run, and stay far below the load
    // frame of 1000.
    EXPECT_EQ(run.Run(6), expect + "\n");
}

}  // namespace main_menu_return
