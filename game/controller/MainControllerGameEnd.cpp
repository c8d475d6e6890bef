// The controller's Game End: one last save, then everything the game keeps for
// its whole life is freed - the structures made at start-up, the custom
// characters' added sprites and sound streams, the loading surface and the
// custom map lists.
//
// Only what ds_exists reports is freed: a game closed before its first state
// never made the Workshop and custom character structures, and a handle freed
// once is never freed again.
#include <cstdint>
#include <string>

#include "game/ControllerCalls.h"
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMainController = game::object::o_MainController;
constexpr double kTypeMap = 1;            // ds_type_map
constexpr double kTypeList = 2;           // ds_type_list
constexpr double kTypeGrid = 5;           // ds_type_grid
constexpr double kStream = 1;             // audio_get_type of a stream

struct Held {
    const VariableRefEntry* handle;
    double type;
    int32_t entries;  // 0: the global itself; n: its array entries 0 .. n-1
};

// The freeing order; structures the save reads come after it anyway.
const Held kHeld[] = {
    {&var::artefacts_grid, kTypeGrid, 0},
    {&var::list_items_grid, kTypeGrid, 0},
    {&var::list_items, kTypeGrid, 4},
    {&var::items_available, kTypeList, 0},
    {&var::abilities_available, kTypeList, 0},
    {&var::artefacts_available, kTypeList, 0},
    {&var::maps_list, kTypeList, 0},
    {&var::lan_map, kTypeMap, 0},
    {&var::prob_items, kTypeList, 0},
    {&var::area_items, kTypeList, 0},
    {&var::loop_items, kTypeList, 0},
    {&var::area_artefacts, kTypeList, 0},
    {&var::loop_artefacts, kTypeList, 0},
    {&var::area_abilities, kTypeList, 0},
    {&var::loop_abilities, kTypeList, 0},
    {&var::artefacts_singles_droped, kTypeList, 0},
    {&var::artefacts_singles_collected, kTypeList, 4},
    {&var::log_locked, kTypeGrid, 0},
    {&var::log_unlocked_items, kTypeList, 0},
    {&var::log_unlocked_artefacts, kTypeList, 0},
    {&var::log_unlocked_abilities, kTypeList, 0},
    {&var::log_unlocked_weapons, kTypeList, 0},
    {&var::log_unlocked_characters, kTypeList, 0},
    {&var::daily_played_list, kTypeList, 0},
    {&var::end_unlocked, kTypeList, 0},
    {&var::items_limit, kTypeGrid, 0},
    {&var::ugc_items, kTypeList, 0},
    {&var::key_map, kTypeMap, 0},
    {&var::unlock_now, kTypeList, 0},
    {&var::challenges_completed, kTypeMap, 0},
};

constexpr const char* kSpriteSuffixes[] = {"_idle",   "_walk",    "_dead",    "_hit",  "_slide", "_jump_ingame",
                                           "_idle_sk", "_walk_sk", "_slide_sk", "_jump", "_menu",  "_tournament"};
constexpr const char* kSoundSuffixes[] = {"_snd_hit1",          "_snd_hit2",           "_snd_hit3",
                                          "_snd_die",           "_snd_enter_through_door", "_snd_jumps_out_hatch",
                                          "_snd_landing_hatch", "_snd_menu_switch",    "_snd_menu_ready"};
constexpr int32_t kCustomMaps = 10;

using script::IsNumber;

// The handle a global (or one of its entries) holds, when it holds a number
// that names a live structure of the kind; a global never given a value names none.
bool LiveHandle(CInstance* self, const VariableRefEntry& v, int32_t element, double type, double* handle) {
    script::Value value;
    if (!script::ReadGlobal(v.slot, *value, element) || !IsNumber(value.Get())) return false;
    *handle = value.Real();
    return script::Truth(script::BuiltinReal(self, self, builtin::ds_exists, *handle, type));
}

const BuiltinRefEntry& DestroyFor(double type) {
    if (type == kTypeGrid) return builtin::ds_grid_destroy;
    return type == kTypeMap ? builtin::ds_map_destroy : builtin::ds_list_destroy;
}

void Free(CInstance* self, const VariableRefEntry& v, int32_t element, double type) {
    double handle = -1;
    if (!LiveHandle(self, v, element, type, &handle)) return;
    script::Value r;
    script::Builtin(self, self, r, DestroyFor(type), handle);
}

void FreeHeld(CInstance* self, const Held& held) {
    if (held.entries == 0) {
        Free(self, *held.handle, NoArrayIndex, held.type);
        return;
    }
    for (int32_t k = 0; k < held.entries; ++k) Free(self, *held.handle, k, held.type);
}

// What the mod loader stored under the character's key, looked up afresh.
void Lookup(CInstance* self, double map, const std::string& key, script::Value& out) {
    script::Builtin(self, self, out, builtin::ds_map_find_value, map, key.c_str());
}

// Sprites added at run time are named "__newsprite..."; the game's own
// fallbacks all begin with "s" and stay.
void FreeCharacterSprite(CInstance* self, double map, const std::string& key) {
    using namespace script;
    Value sprite, name, first, r;
    Lookup(self, map, key, sprite);
    if (!IsNumber(sprite.Get())) return;
    Builtin(self, self, name, builtin::sprite_get_name, sprite);
    Builtin(self, self, first, builtin::string_char_at, name, 1);
    const ScriptValue& f = first.Get();
    const bool own = f.Kind() == kKindString && f.str && f.str->text && f.str->length == 1 && f.str->text[0] == 's';
    if (own) return;
    Lookup(self, map, key, sprite);
    Builtin(self, self, r, builtin::sprite_delete, sprite);
}

// Streams made from the mod's files go; the game's own fallback sounds are no streams.
void FreeCharacterSound(CInstance* self, double map, const std::string& key) {
    using namespace script;
    Value sound, r;
    Lookup(self, map, key, sound);
    if (!IsNumber(sound.Get())) return;
    if (!Eq(BuiltinReal(self, self, builtin::audio_get_type, sound), kStream)) return;
    Lookup(self, map, key, sound);
    Builtin(self, self, r, builtin::audio_destroy_stream, sound);
}

void FreeCustomCharacters(CInstance* self) {
    using namespace script;
    double map = -1, list = -1;
    if (!LiveHandle(self, var::custom_characters, NoArrayIndex, kTypeMap, &map) ||
        !LiveHandle(self, var::custom_characters_list, NoArrayIndex, kTypeList, &list))
        return;
    Value text;
    for (int32_t n = 0; Lt(n, BuiltinReal(self, self, builtin::ds_list_size, list)); ++n) {
        Builtin(self, self, text, builtin::string, n);
        const ScriptValue& t = text.Get();
        const std::string number = t.Kind() == kKindString && t.str && t.str->text
                                       ? std::string(t.str->text, size_t(t.str->length))
                                       : std::to_string(n);
        for (const char* suffix : kSpriteSuffixes) FreeCharacterSprite(self, map, number + suffix);
        for (const char* suffix : kSoundSuffixes) FreeCharacterSound(self, map, number + suffix);
    }
}

void FreeLoadingSurface(CInstance* self) {
    using namespace script;
    const double surface = Get(self, var::loading_surf);
    if (!Truth(BuiltinReal(self, self, builtin::surface_exists, surface))) return;
    Value r;
    Builtin(self, self, r, builtin::surface_free, surface);
}

}  // namespace

ScriptValue* tsl_Script_MainControllerGameEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kMainController))) return result;
    frame.Line(2);
    // A start stopped for a damaged game file never read the save nor made
    // what the rest frees.
    if (gamefiles::StartStopped()) return result;
    // The save reads the map list, the log lists and the challenges: before any freeing.
    Value r;
    controller::SaveNow(self, other, r);
    frame.Line(3);
    for (const Held& held : kHeld) FreeHeld(self, held);
    frame.Line(4);
    FreeCustomCharacters(self);
    frame.Line(5);
    Free(self, var::custom_characters, NoArrayIndex, kTypeMap);
    Free(self, var::custom_characters_list, NoArrayIndex, kTypeList);
    frame.Line(6);
    FreeLoadingSurface(self);
    frame.Line(7);
    for (int32_t k = 0; k < kCustomMaps; ++k) Free(self, var::custom_maps, k, kTypeList);
    return result;
}
