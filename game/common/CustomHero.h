// What the hero look-ups share: where the built-in heroes end (read
// from the controller at each call, so a mod count change takes effect at
// once) and the custom heroes' map entry for a suffix.
#pragma once

#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/common/GameText.h"

namespace custom_hero {

constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kHeroFamily = 4;        // collectibles_count's entry of the heroes
constexpr int32_t kBuiltInHeroes = 10;    // skins 0 to 9 have tables of their own

inline double Arg(int argc, ScriptValue** args, int i) { return i < argc && args[i] ? ScriptValue_ToReal(*args[i]) : 0; }

// The number of built-in heroes.
inline double BuiltInCount() { return script::GetOf(kMainController, game::var::collectibles_count, kHeroFamily); }

// The table row of a built-in hero number, or -1 when it is none of 0 to 9.
inline int32_t Row(double skin) {
    for (int32_t h = 0; h < kBuiltInHeroes; ++h)
        if (script::Eq(skin, h)) return h;
    return -1;
}

// custom_characters[prefix + suffix] into the result, the prefix the custom
// hero's number as text, passed on as the map gives it (undefined for a key
// the mod loader did not fill).
inline void LookupKey(CInstance* self, CInstance* other, ScriptValue* result, const ScriptValue& prefix,
                      const char* suffix) {
    using namespace script;
    Value key, map, found;
    key->CopyFrom(prefix);
    Value tail(suffix);
    ScriptValue_AddAssign(*key, *tail);
    ReadGlobal(game::var::custom_characters.slot, *map);
    Builtin(self, other, found, game::builtin::ds_map_find_value, map, key);
    result->Free();
    result->InitUnset();
    result->CopyFrom(*found);
}

// custom_characters[string(custom number) + suffix].
inline void Lookup(CInstance* self, CInstance* other, ScriptValue* result, double customNumber, const char* suffix) {
    script::Value number;
    script::Builtin(self, other, number, game::builtin::string, customNumber);
    LookupKey(self, other, result, number.Get(), suffix);
}

// The hero's display name by skin, for the run summaries: a built-in hero's
// fixed name, a custom one as "custom " and its name from the mods. A custom
// hero whose name is missing keeps "custom ", as joining a missing value
// would stop the game.
inline void DisplayName(CInstance* self, CInstance* other, double skin, script::Value& out) {
    static constexpr const char* kNames[kBuiltInHeroes] = {"duck",    "platypus", "bluebird", "chicken", "parrot",
                                                           "penguin", "seagull",  "egg",      "enigma",  "slacker"};
    if (const int32_t row = Row(skin); row >= 0) {
        out->SetString(kNames[row]);
        return;
    }
    script::Value name;
    Lookup(self, other, &*name, skin - BuiltInCount(), "_des_name_en");
    out->SetString("custom ");
    if (name->Kind() == kKindString) script::Join(out, name.Get());
}

}  // namespace custom_hero
