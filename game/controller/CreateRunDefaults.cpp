// The first phase of the controller's creation: frame timing and seed, the
// run counters, the daily run and the challenge table, input owners and key
// rebinding, screen shake and pause, the developer switches, tournament and
// level end, the per-player score slots and the language index.
#include <string>

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/controller/ControllerCreate.h"
#include "game/controller/FirstValues.h"

namespace controller {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
// Gives the controller and the globals their first values, mostly from constant tables that
// StoreFirstValues walks row by row. A row holds the frame line, the scope, the variable, a
// number, an optional text and an element index. Values that must be made at run time (the int64
// seed, the daily list, the challenge map) can't be rows, so the tables are split where those come
// in and the line numbers keep rising. CreateRunDefaults at the end sets the order in which tables
// and made values are stored.
constexpr Scope G = Scope::kGlobal;
constexpr Scope C = Scope::kController;

// The qf_speed row also sets how long the title logo waits: SecondPass rounds qf_speed * 1.3, so
// 60 gives 78.
const FirstValue kTiming[] = {
    {4, C, &var::delta_alarms, 7},
    {6, G, &var::dtr, 1},
    {9, G, &var::qf_speed, 60},
};

// The rows for seed_text and game_time carry a text, so they store that text and their number 0 is
// ignored.
const FirstValue kRunCounters[] = {
    {13, G, &var::seed_text, 0, ""},
    {14, G, &var::enemy_number, 0},
    {15, G, &var::gift_number, 0},
    {16, G, &var::artefact_seed_num, 0},
    {17, G, &var::item_seed_num, 0},
    {18, G, &var::ability_seed_num, 0},
    {19, G, &var::can_use_weapon, 1},
    {20, G, &var::final_hit_scene, 0},
    {21, G, &var::final_weapon_fired, 0},
    {22, G, &var::the_end, 0},
    {23, G, &var::dont_mumble, 0},
    {24, G, &var::game_time, 0, ""},
    {25, G, &var::game_time_start, 0},
    {26, G, &var::game_time_ongoing, 0},
};

// Has to be stored before CreateChallengeTable runs, because challenge_max is the upper bound of
// its outer loop.
const FirstValue kDaily[] = {
    {28, C, &var::daily_played, 0},
    {29, G, &var::rng_artefacts, 0},
    {30, G, &var::rng_enm_threshold, 99},
    {31, G, &var::run, 0},
    {32, G, &var::challenge, 0},
    {33, G, &var::challenge_max, 4},
};

const FirstValue kDifficulty[] = {
    {39, C, &var::challenge_check_timer, 0},
    {40, C, &var::difficulty_menu, 1},
    {41, G, &var::difficulty, 1},
};

// level_text_mode is the one row here with a text; it stores a single space, not the number 0
// beside it.
const FirstValue kInputAndPause[] = {
    // Input owners and key rebinding.
    {44, G, &var::dont_unlock, 0},
    {45, G, &var::players, 0},
    {46, G, &var::with_keyboard, -1},
    {47, G, &var::with_mouse, -1},
    {48, G, &var::waiting_key, 0},
    {49, G, &var::rebind_key_number, 0},
    {50, C, &var::rebind_key_sprite, 3628},
    {51, C, &var::rebind_key_frame, 0},
    {52, C, &var::rebind_wrong_key, 0},
    {53, C, &var::enter_letter_marker, 0},
    // Screen shake, loading kind and pause.
    {54, G, &var::ss_amp, 0},
    {55, G, &var::ss_f, 0},
    {56, G, &var::screen_shake, 1},
    {57, G, &var::screen_shake_guns, 1},
    {58, C, &var::screen_shake_x, 0},
    {59, C, &var::screen_shake_y, 0},
    {60, C, &var::ss_frame, 1},
    {61, C, &var::ss_frame_current, 0},
    {62, C, &var::load_type, 0},
    {63, G, &var::can_pause, 0},
    {64, G, &var::paused, 0},
    {65, G, &var::pause_after_loading, 0},
    {66, C, &var::pause_started, 0},
    // Developer switches, tournament and level end.
    {67, G, &var::dev_ui, 0},
    {68, G, &var::dev_gun, -1},
    {69, G, &var::dev_no_enemies, 0},
    {70, G, &var::dev_cooldown, 0},
    {71, G, &var::level_text_mode, 0, " "},
    {72, G, &var::tournament, 0},
    {73, G, &var::t_on, 0},
    {74, C, &var::tournament_random, 0},
    {75, G, &var::players_gun, 0},
    {76, G, &var::levelend, 0},
    {77, G, &var::levelend_start, 0},
    {78, G, &var::hide_ingame_ui, 0},
    {79, G, &var::show_scores, 0},
    {80, G, &var::show_unlocks, 0},
};

// Each written element by element, index 0 first.
const FirstValue kScoreSlots[] = {
    {82, G, &var::points_p, 0, nullptr, 0},
    {83, G, &var::points_p, 0, nullptr, 1},
    {84, G, &var::points_p, 0, nullptr, 2},
    {85, G, &var::points_p, 0, nullptr, 3},
    {86, C, &var::all_old_points, 0, nullptr, 0},
    {87, C, &var::all_old_points, 0, nullptr, 1},
    {88, C, &var::all_old_points, 0, nullptr, 2},
    {89, C, &var::all_old_points, 0, nullptr, 3},
    {90, C, &var::current_points, 0, nullptr, 0},
    {91, C, &var::current_points, 0, nullptr, 1},
    {92, C, &var::current_points, 0, nullptr, 2},
    {93, C, &var::current_points, 0, nullptr, 3},
    {94, C, &var::player_pos, 0, nullptr, 0},
    {95, C, &var::player_pos, 0, nullptr, 1},
    {96, C, &var::player_pos, 0, nullptr, 2},
    {97, C, &var::player_pos, 0, nullptr, 3},
    {98, C, &var::player_pos_show, 0, nullptr, 0},
    {99, C, &var::player_pos_show, 0, nullptr, 1},
    {100, C, &var::player_pos_show, 0, nullptr, 2},
    {101, C, &var::player_pos_show, 0, nullptr, 3},
    {102, C, &var::search_for_pos, 1},
    // Screen centre and language.
    {107, G, &var::gs_center_x, 0},
    {108, G, &var::gs_center_y, 0},
    {109, G, &var::lan_number, 0},
};

// The text of a counter as the string built-in gives it.
std::string CounterText(CInstance* self, CInstance* other, double counter) {
    // The result is copied into a std::string because this value ends with the function.
    script::Value text;
    script::Builtin(self, other, text, builtin::string, counter);
    const ScriptValue& v = text.Get();
    // The kind is checked before the string pointer is followed; a result that is no string, or
    // has no text, gives an empty string instead of a bad read.
    return v.Kind() == kKindString && v.str && v.str->text ? std::string(v.str->text, size_t(v.str->length))
                                                             : std::string();
}

// The challenge map: an entry "<challenge>_<hero>" at 0 for the challenges 0
// to challenge_max and the heroes 0 to 9.
void CreateChallengeTable(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(35);
    script::Value map;
    script::Builtin(self, other, map, builtin::ds_map_create);
    // The handle goes into the global before the map is filled, since the loop below reads it back
    // from there for each entry.
    script::WriteGlobal(var::challenges_completed.slot, map.Get());
    frame.Line(36);
    // The bound is inclusive here and exclusive for the heroes. With challenge_max at 4 that makes
    // 5 * 10 = 50 entries, from "0_0" to "4_9".
    for (double challenge = 0; script::Le(challenge, script::GetGlobal(var::challenge_max)); challenge += 1) {
        frame.Line(37);
        for (double hero = 0; script::Lt(hero, 10); hero += 1) {
            frame.Line(38);
            // GameMaker's string gives a whole number without decimals, so challenge 4 and hero 9
            // make "4_9". Code that looks an entry up has to build its key in the same form.
            const std::string key = CounterText(self, other, challenge) + "_" + CounterText(self, other, hero);
            // The key is a named string, so the pointer from c_str stays valid until the end of
            // this pass, past the map write.
            script::Value keyValue(key.c_str());
            script::Value zero(0.0);
            script::Value handle;
            script::ReadGlobal(var::challenges_completed.slot, *handle);
            // This call takes the map as a plain integer, hence the conversion of the handle; the
            // built-ins elsewhere take the value itself.
            DsMap_SetDirect(ScriptValue_ToInt32(handle.Get()), keyValue.Get(), zero.Get());
        }
    }
}

}  // namespace

// Two orders matter here: kDaily before the challenge table, which reads challenge_max, and the
// calls as a whole, which follow the rising line numbers of the rows.
void CreateRunDefaults(CInstance* self, CInstance* other, script::Frame& frame) {
    StoreFirstValues(self, frame, kTiming);
    // The seed is an int64, made from a text as the seed entry makes it.
    frame.Line(12);
    // A number row would go through StoreNumber as a double, so the seed is made by the built-in
    // and written as a whole value, which keeps its int64 kind.
    script::Value seed;
    script::Builtin(self, other, seed, builtin::int64, "0");
    script::WriteGlobal(var::seed.slot, seed.Get());
    StoreFirstValues(self, frame, kRunCounters);
    frame.Line(27);
    // The list's handle is known only once ds_list_create has run, so it can't stand in a constant
    // table.
    script::Value list;
    script::Builtin(self, other, list, builtin::ds_list_create);
    script::WriteGlobal(var::daily_played_list.slot, list.Get());
    StoreFirstValues(self, frame, kDaily);
    CreateChallengeTable(self, other, frame);
    StoreFirstValues(self, frame, kDifficulty);
    StoreFirstValues(self, frame, kInputAndPause);
    StoreFirstValues(self, frame, kScoreSlots);
}

}  // namespace controller
