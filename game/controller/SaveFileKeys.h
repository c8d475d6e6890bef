// The keys of gamedata.sav that the save writer and the start-up reader
// share: the number keys with their variables, defaults and the values a
// reader accepts, and the eleven key bindings with their default names and
// codes. One table each, so both sides name the same keys.
#pragma once

#include <cstdint>

#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"

namespace controller::savefile {

inline constexpr const char* kFileName = "gamedata.sav";
inline constexpr int32_t kMainController = game::object::o_MainController;

// A number key: global `variable` (element `element`, or none), read with
// `fallback` when missing; a read value outside low..high takes the fallback.
struct NumberKey {
    const char* key;
    const VariableRefEntry* variable;
    int32_t element;
    double fallback;
    double low;
    double high;
};

inline constexpr double kNoHigh = 1e300;

// Section options, in the order they are read and written.
inline const NumberKey kOptions[] = {
    {"display", &game::var::menu_general_index, 0, 0, 0, 5},
    {"fixed_fps", &game::var::menu_general_index, 1, 1, 0, 1},
    {"screenshake", &game::var::menu_general_index, 2, 0, 0, 2},
    {"sound", &game::var::menu_general_index, 3, 20, 0, 20},
    {"music", &game::var::menu_general_index, 4, 12, 0, 20},
    {"nomouse", &game::var::menu_controls_index, 0, 0, 0, 1},
    {"vibrate", &game::var::menu_controls_index, 1, 1, 0, 1},
    {"crosshair", &game::var::menu_controls_index, 2, 3, 0, 7},
    {"language", &game::var::lan_number, NoArrayIndex, 0, 0, 10},
    {"p1_aim_assist", &game::var::autoaim, 0, 0, 0, 10},
    {"p2_aim_assist", &game::var::autoaim, 1, 0, 0, 10},
    {"p3_aim_assist", &game::var::autoaim, 2, 0, 0, 10},
    {"p4_aim_assist", &game::var::autoaim, 3, 0, 0, 10},
    {"items_effect", &game::var::items_effect, NoArrayIndex, 2, 0, 4},
};

// The first number keys of section game: the local tournament's settings and
// each player's hero.
inline const NumberKey kTournament[] = {
    {"hearts", &game::var::settings_hearts, NoArrayIndex, 3, 0, 6},
    {"rounds", &game::var::settings_rounds, NoArrayIndex, 0, 0, 4},
    {"area", &game::var::settings_area, NoArrayIndex, 0, 0, 6},
    {"player1_type", &game::var::menu_p_skin, 0, -1, -1, kNoHigh},
    {"player2_type", &game::var::menu_p_skin, 1, -1, -1, kNoHigh},
    {"player3_type", &game::var::menu_p_skin, 2, -1, -1, kNoHigh},
    {"player4_type", &game::var::menu_p_skin, 3, -1, -1, kNoHigh},
};

// The list keys of section game and their global lists, with the column of
// log_locked each collection-log list unlocks (-1 for none).
struct ListKey {
    const char* key;
    const VariableRefEntry* list;
    int32_t logColumn;
};
inline const ListKey kMapsListKey = {"tournament_maps", &game::var::maps_list, -1};
inline const ListKey kLogLists[] = {
    {"unlocked_0", &game::var::log_unlocked_items, 0},      {"unlocked_1", &game::var::log_unlocked_artefacts, 1},
    {"unlocked_2", &game::var::log_unlocked_abilities, 2},  {"unlocked_3", &game::var::log_unlocked_weapons, 3},
    {"unlocked_4", &game::var::log_unlocked_characters, 4},
};
inline const ListKey kDailyListKey = {"list", &game::var::daily_played_list, -1};

// The other keys of section game a save writes, after the number and list keys.
inline constexpr const char* kGameKeys[] = {"artefact_t", "create_custom_mod", "seed",     "difficulty",
                                            "challenge",  "challenges",        "username", "iddf"};

inline constexpr int32_t kLogRows = 300;  // collection-log entry ids 0 to 299
inline constexpr double kSeedHigh = 999999999;

// Section keys: the key, the key_map entry and binding variable, the name
// read when the key is missing and the code set without a save file.
struct BindingKey {
    const char* key;
    const char* mapKey;
    const VariableRefEntry* binding;
    const char* defaultName;
    double defaultCode;
};
inline const BindingKey kBindings[] = {
    {"up", "bind_key_up", &game::var::bind_key_up, "W", 87},
    {"down", "bind_key_down", &game::var::bind_key_down, "S", 83},
    {"left", "bind_key_left", &game::var::bind_key_left, "A", 65},
    {"right", "bind_key_right", &game::var::bind_key_right, "D", 68},
    {"action", "bind_key_action", &game::var::bind_key_action, "E", 69},
    {"aim_up", "bind_key_aim_up", &game::var::bind_key_aim_up, "I", 73},
    {"aim_down", "bind_key_aim_down", &game::var::bind_key_aim_down, "K", 75},
    {"aim_left", "bind_key_aim_left", &game::var::bind_key_aim_left, "J", 74},
    {"aim_right", "bind_key_aim_right", &game::var::bind_key_aim_right, "L", 76},
    {"nmm_fire", "bind_key_nmm_fire", &game::var::bind_key_nmm_fire, "SPACE", 32},
    {"nmm_ability", "bind_key_nmm_ability", &game::var::bind_key_nmm_ability, "SHIFT", 16},
};

}  // namespace controller::savefile
