// The keys of gamedata.sav that its writers (the save, the daily run's
// record) and the start-up reader share: the number keys with their
// variables, defaults and the values a reader accepts, the list and text
// keys, and the eleven key bindings with their default names and codes. Each
// key names the section that holds it, here and nowhere else, so every side
// puts it in the same place.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/NumberGrammar.h"
#include "game/GameCodeRefs.h"
#include "game/common/EngineParts.h"
#include "game/common/ScriptSupport.h"

namespace save_keys {

inline constexpr const char* kFileName = "gamedata.sav";
// The largest file a start takes for a save: hundreds of times what the game
// writes (a save with every counter and years of daily runs is far below
// it). A save never writes a larger one.
inline constexpr long long kMostSaveBytes = 4LL * 1024 * 1024;
inline constexpr int32_t kMainController = game::object::o_MainController;

// The sections of the save the game writes besides the collection log's.
inline constexpr const char* kOptionsSection = "options";
inline constexpr const char* kGameSection = "game";
inline constexpr const char* kKeysSection = "keys";

// A number key of `section`: global `variable` (element `element`, or none;
// null for a key whose own steps of the reader and the writer say where it
// goes), read with `fallback` when missing; a read value outside low..high
// takes the fallback.
struct NumberKey {
    const char* section;
    const char* key;
    const VariableRefEntry* variable;
    int32_t element;
    double fallback;
    double low;
    double high;
};

inline constexpr double kNoHigh = 1e300;

// Whether a text reads whole as a finite number in the decimal form the game
// writes, the blanks (spaces and tabs) around it aside: an optional sign,
// digits with an optional point, an optional exponent; `number` gets it.
// "5", "5.000000", "-2" and "1e3" are numbers; "", " ", "abc", "5x", "0x10",
// "inf", "nan" and "1e999" are not (the number reader alone would take a
// hexadecimal text, the words and the number a text starts with).
inline bool IsNumberText(const char* text, double& number) {
    if (!text) return false;
    while (*text == ' ' || *text == '\t') ++text;
    const char* end = String_DecimalPrefixEnd(text);
    if (end == text) return false;
    for (const char* rest = end; *rest; ++rest)
        if (*rest != ' ' && *rest != '\t') return false;
    char* read = nullptr;
    const double v = String_ToDouble(text, &read);
    if (read != end || !std::isfinite(v)) return false;
    number = v;
    return true;
}

// Section options, in the order they are read and written.
inline const NumberKey kOptions[] = {
    {kOptionsSection, "display", &game::var::menu_general_index, 0, 0, 0, 5},
    {kOptionsSection, "fixed_fps", &game::var::menu_general_index, 1, 1, 0, 1},
    {kOptionsSection, "screenshake", &game::var::menu_general_index, 2, 0, 0, 2},
    {kOptionsSection, "sound", &game::var::menu_general_index, 3, 20, 0, 20},
    {kOptionsSection, "music", &game::var::menu_general_index, 4, 12, 0, 20},
    {kOptionsSection, "nomouse", &game::var::menu_controls_index, 0, 0, 0, 1},
    {kOptionsSection, "vibrate", &game::var::menu_controls_index, 1, 1, 0, 1},
    {kOptionsSection, "crosshair", &game::var::menu_controls_index, 2, 3, 0, 7},
    {kOptionsSection, "language", &game::var::lan_number, NoArrayIndex, 0, 0, 10},
    {kOptionsSection, "p1_aim_assist", &game::var::autoaim, 0, 0, 0, 10},
    {kOptionsSection, "p2_aim_assist", &game::var::autoaim, 1, 0, 0, 10},
    {kOptionsSection, "p3_aim_assist", &game::var::autoaim, 2, 0, 0, 10},
    {kOptionsSection, "p4_aim_assist", &game::var::autoaim, 3, 0, 0, 10},
    {kOptionsSection, "items_effect", &game::var::items_effect, NoArrayIndex, 2, 0, 4},
};

// The first number keys of section game: the local tournament's settings and
// each player's hero.
inline const NumberKey kTournament[] = {
    {kGameSection, "hearts", &game::var::settings_hearts, NoArrayIndex, 3, 0, 6},
    {kGameSection, "rounds", &game::var::settings_rounds, NoArrayIndex, 0, 0, 4},
    {kGameSection, "area", &game::var::settings_area, NoArrayIndex, 0, 0, 6},
    {kGameSection, "player1_type", &game::var::menu_p_skin, 0, -1, -1, kNoHigh},
    {kGameSection, "player2_type", &game::var::menu_p_skin, 1, -1, -1, kNoHigh},
    {kGameSection, "player3_type", &game::var::menu_p_skin, 2, -1, -1, kNoHigh},
    {kGameSection, "player4_type", &game::var::menu_p_skin, 3, -1, -1, kNoHigh},
};

// The list keys of section game and their global lists, with the column of
// log_locked each collection-log list unlocks (-1 for none).
struct ListKey {
    const char* section;
    const char* key;
    const VariableRefEntry* list;
    int32_t logColumn;
};
inline const ListKey kMapsListKey = {kGameSection, "tournament_maps", &game::var::maps_list, -1};
inline const ListKey kLogLists[] = {
    {kGameSection, "unlocked_0", &game::var::log_unlocked_items, 0},
    {kGameSection, "unlocked_1", &game::var::log_unlocked_artefacts, 1},
    {kGameSection, "unlocked_2", &game::var::log_unlocked_abilities, 2},
    {kGameSection, "unlocked_3", &game::var::log_unlocked_weapons, 3},
    {kGameSection, "unlocked_4", &game::var::log_unlocked_characters, 4},
};
inline const ListKey kDailyListKey = {kGameSection, "list", &game::var::daily_played_list, -1};

// Whether a list key's decoded text reads whole as a list's text form: its
// tag, a count the text holds and every entry inside it. ds_list_read takes
// a text as soon as its tag is a list's and reads what it can of the rest, so
// a text that breaks after the tag loads some entries or none; any other
// text leaves the list as it was.
inline bool IsListText(const ScriptValue& decoded) {
    const char* text = decoded.Kind() == kKindString ? decoded.GetStringText() : nullptr;
    return text && CDS_List::IsWholeText(text);
}

inline constexpr int32_t kLogRows = 300;  // collection-log entry ids 0 to 299
inline constexpr double kSeedHigh = 999999999;

// The other number keys of section game a save writes, after the list keys.
// The run seed is a whole number in its range, its fallback a fresh draw.
inline const NumberKey kTutorialKey = {kGameSection, "artefact_t", nullptr, NoArrayIndex, 1, 0, 1};
inline const NumberKey kCustomModKey = {kGameSection, "create_custom_mod", nullptr, NoArrayIndex, 1, 0, 1};
inline const NumberKey kSeedKey = {kGameSection, "seed", nullptr, NoArrayIndex, 0, 0, kSeedHigh};
inline const NumberKey kDifficultyKey = {kGameSection, "difficulty", nullptr, NoArrayIndex, 1, 0, 2};
inline const NumberKey kChallengeKey = {kGameSection, "challenge", nullptr, NoArrayIndex, 0, 0, 4};

// The text keys of section game, with the text read when one is missing.
struct TextKey {
    const char* section;
    const char* key;
    const char* fallback;
};
inline const TextKey kChallengesKey = {kGameSection, "challenges", ""};
inline const TextKey kUserNameKey = {kGameSection, "username", "Anonymous"};
inline const TextKey kUserIdKey = {kGameSection, "iddf", "0"};

// The key bindings: the section and key, the key_map entry and binding
// variable, the name read when the key is missing and the code set without
// a save file.
struct BindingKey {
    const char* section;
    const char* key;
    const char* mapKey;
    const VariableRefEntry* binding;
    const char* defaultName;
    double defaultCode;
};
inline const BindingKey kBindings[] = {
    {kKeysSection, "up", "bind_key_up", &game::var::bind_key_up, "W", 87},
    {kKeysSection, "down", "bind_key_down", &game::var::bind_key_down, "S", 83},
    {kKeysSection, "left", "bind_key_left", &game::var::bind_key_left, "A", 65},
    {kKeysSection, "right", "bind_key_right", &game::var::bind_key_right, "D", 68},
    {kKeysSection, "action", "bind_key_action", &game::var::bind_key_action, "E", 69},
    {kKeysSection, "aim_up", "bind_key_aim_up", &game::var::bind_key_aim_up, "I", 73},
    {kKeysSection, "aim_down", "bind_key_aim_down", &game::var::bind_key_aim_down, "K", 75},
    {kKeysSection, "aim_left", "bind_key_aim_left", &game::var::bind_key_aim_left, "J", 74},
    {kKeysSection, "aim_right", "bind_key_aim_right", &game::var::bind_key_aim_right, "L", 76},
    {kKeysSection, "nmm_fire", "bind_key_nmm_fire", &game::var::bind_key_nmm_fire, "SPACE", 32},
    {kKeysSection, "nmm_ability", "bind_key_nmm_ability", &game::var::bind_key_nmm_ability, "SHIFT", 16},
};

// Visits the row of each key of these tables that a save writes (all but
// the daily runs' list), in the order the save writes them; every row has
// its `section` and `key`.
template <typename Visit>
void EachKey(Visit&& visit) {
    for (const NumberKey& k : kOptions) visit(k);
    for (const NumberKey& k : kTournament) visit(k);
    visit(kMapsListKey);
    for (const ListKey& k : kLogLists) visit(k);
    for (const NumberKey* k : {&kTutorialKey, &kCustomModKey, &kSeedKey, &kDifficultyKey, &kChallengeKey}) visit(*k);
    for (const TextKey* k : {&kChallengesKey, &kUserNameKey, &kUserIdKey}) visit(*k);
    for (const BindingKey& b : kBindings) visit(b);
}

}  // namespace save_keys
