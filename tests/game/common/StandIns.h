// Every stand-in the game's tests bind, in one table: each replaces one row
// of the game's table, by the row's name, until the game's own code for that
// row lands (said beside it); then the tests switch to the real row and the
// stand-in goes. Use() binds one through the harness, which refuses a row
// that already has the game's code, so a stand-in cannot outlive its row.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "engine/code/Calls.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsGrid.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/ScriptSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace standins {

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;

// The mod loading: notes every call (name, folder, from the Workshop) and
// loads each mod it is given as one custom character of that name.
struct ModLoadCall {
    std::string name, folder;
    double workshop;
};
inline std::vector<ModLoadCall> g_modLoads;
inline std::string TextArgument(int argc, ScriptValue** args, int i) {
    if (i >= argc || !args[i] || args[i]->Kind() != kKindString || !args[i]->GetStringText()) return "(not a text)";
    return args[i]->GetStringText();
}
inline ScriptValue* ModLoad(CInstance* self, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    result->SetReal(0);
    g_modLoads.push_back({TextArgument(argc, args, 0), TextArgument(argc, args, 1),
                          argc > 2 && args[2] ? ScriptValue_ToReal(*args[2]) : -1});
    script::Value list, r;
    script::ReadGlobal(game::var::custom_characters_list.slot, *list);
    script::Builtin(self, self, r, game::builtin::ds_list_add, list, g_modLoads.back().name.c_str());
    return result;
}

// The controller's HTTP event, as far as the daily seed goes: a reply to the
// seed request that is no success lowers server_seed, and the first such
// failure asks the second seed server once; a success marks the seed received.
inline void SeedReply(CInstance* self, CInstance*) {
    using namespace script;
    namespace var = game::var;
    Value map, value;
    Read(self, var::async_load.slot, *map);
    const auto number = [&](const char* key) {
        Builtin(self, self, value, game::builtin::ds_map_find_value, map, key);
        return value->Kind() == kKindUnset ? -99999.0 : value.Real();
    };
    if (!Eq(number("id"), Get(self, var::server_seed_map))) return;
    if (Eq(number("status"), 0) && Eq(number("http_status"), 200)) {
        Set(self, var::server_received, 1);
        return;
    }
    Set(self, var::server_seed, Get(self, var::server_seed) - 1);
    if (!Eq(Get(self, var::server_seed), -2)) return;
    Value url;
    ReadGlobal(var::seed_server_second_url.slot, *url);
    Set(self, var::server_seed_map, BuiltinReal(self, self, game::builtin::http_get, url));
}

// The daily run's value of an artefact weight: the weight to one decimal
// place, rounded up to a whole number, at least 1.
inline ScriptValue* SetDailyMP(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    const double x = std::nearbyint((argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : 0) * 10);
    const double whole = std::trunc((x - 1) / 10) + (x >= 1 ? 1 : 0);
    result->SetReal(whole > 1 ? whole : 1);
    return result;
}

// The slot of the player the level generator is making (its player_number),
// or -1 when there is no generator or no slot.
inline int32_t NumberToMake() {
    const std::vector<int32_t> generators = gameharness::LiveInstances(kLevelGenerator);
    CInstance* generator = generators.size() == 1 ? InstanceHash::Find(generators[0]) : nullptr;
    if (!generator) return -1;
    script::Value number;
    script::Read(generator, game::var::player_number.slot, *number);
    if (!script::IsNumber(*number) || number.Real() < 0 || number.Real() > 3) return -1;
    return static_cast<int32_t>(number.Real());
}

// The berserk achievement: counts its calls, so a test sees each check that
// found a maximum high enough.
inline int32_t g_berserkCalls = 0;
inline ScriptValue* AchievementSetBerserk(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    ++g_berserkCalls;
    return result;
}

// The custom characters' texts in the current language: counts its calls,
// so a test sees each language change that asked for them.
inline int32_t g_reloadCustomDesCalls = 0;
inline ScriptValue* ReloadCustomDes(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0);
    ++g_reloadCustomDesCalls;
    return result;
}

// The collection log's entry and general-page states: a number that names
// the call's arguments (1000 + 100 x category + position; 900 + category), so
// a test sees which entry the caller stored.
inline double ArgOr(int argc, ScriptValue** args, int i) {
    return i < argc && args[i] ? ScriptValue_ToReal(*args[i]) : 0.0;
}
inline ScriptValue* PickCollectible(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    result->SetReal(1000 + 100 * ArgOr(argc, args, 0) + ArgOr(argc, args, 1));
    return result;
}
inline ScriptValue* PickCollectiblesGeneral(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    result->SetReal(900 + ArgOr(argc, args, 0));
    return result;
}

// The collection log's entry pictures: a sprite number that names the
// call's arguments (2000 + 100 x category + entry), so a test sees which
// entry each cell drew.
inline ScriptValue* ShowCollectibles(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    result->SetReal(2000 + 100 * ArgOr(argc, args, 0) + ArgOr(argc, args, 1));
    return result;
}

// A collection-log page: its text names the argument it was given, at the
// place a page's text starts.
inline ScriptValue* LogPage(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    result->SetReal(0);
    char text[48];
    std::snprintf(text, sizeof text, "page %g", ArgOr(argc, args, 0));
    script::Value r;
    script::Builtin(self, other, r, game::builtin::draw_text, 4, 1, text);
    return result;
}

struct StandIn {
    const char* row;        // the row it replaces
    ScriptFunction script;  // for a script row
    EventFunction event;    // for an event row
    const char* landsWith;  // what brings the row's own code
};


inline constexpr StandIn kStandIns[] = {
    {"tsl_Script_ModLoad", ModLoad, nullptr, "the mods"},
    {"tsl_Object_o_MainController_Other_62", nullptr, SeedReply, "the online runs"},
    {"tsl_Script_SetDailyMP", SetDailyMP, nullptr, "the online runs"},
    {"tsl_Script_AchievementSetBerserk", AchievementSetBerserk, nullptr, "the achievements (online runs)"},
    {"tsl_Script_ReloadCustomDes", ReloadCustomDes, nullptr, "the custom characters (online runs)"},
    {"tsl_Script_PickCollectible", PickCollectible, nullptr, "the collection log's pages"},
    {"tsl_Script_PickCollectiblesGeneral", PickCollectiblesGeneral, nullptr, "the collection log's pages"},
    {"tsl_Script_ShowCollectibles", ShowCollectibles, nullptr, "the collection log's pages"},
    {"tsl_Script_Col_Items", LogPage, nullptr, "the collection log's pages"},
};

// Binds the table's stand-in for the row so named into the harness's table
// (before the run, or from beforeFirstRoom). A row the table has no stand-in
// for fails the test.
inline void Use(gameharness::GameHarness& harness, const char* row) {
    for (const StandIn& s : kStandIns) {
        if (std::strcmp(s.row, row) != 0) continue;
        const int32_t index = gametest::Row(row);
        if (index < 0) return;
        if (s.script)
            harness.BindScript(index, s.script);
        else
            harness.BindEvent(index, s.event);
        return;
    }
    ADD_FAILURE() << "no stand-in for " << row << " in tests/game/common/StandIns.h";
}

}  // namespace standins
