// The custom characters' default name and description in the current
// language, after a language change: only the texts a mod's settings file
// left out are replaced.
#include "game/mods/ModParts.h"

namespace {

// Walks the mod numbers from 0 and rewrites a name or first description line only where its change
// marker exists. ModLoad sets those markers when config.ini lacks the key, so a mod's own texts
// stay. Has tests the markers, and Replace writes the text under a key with the same number.
bool Has(CInstance* self, CInstance* other, const ScriptValue& map, double n, const char* suffix) {
    script::Value key;
    mods::Key(self, other, n, suffix, key);
    return script::Truth(script::BuiltinReal(self, other, game::builtin::ds_map_exists, map, key));
}

void Replace(CInstance* self, CInstance* other, const ScriptValue& map, double n, const char* suffix,
             const char* textKey) {
    using namespace script;
    Value key, text, r;
    mods::Key(self, other, n, suffix, key);
    LanguageText(self, other, textKey, text);
    Builtin(self, other, r, game::builtin::ds_map_replace, map, key, text);
}

}  // namespace

ScriptValue* tsl_Script_ReloadCustomDes(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value map;
    ReadGlobal(game::var::custom_characters.slot, *map);
    for (double n = 0;;) {
        frame.Line(1);
        if (Has(self, other, map.Get(), n, "_des_name_change")) Replace(self, other, map.Get(), n, "_des_name_en", "custom");
        frame.Line(2);
        if (Has(self, other, map.Get(), n, "_des_change")) Replace(self, other, map.Get(), n, "_des_en_0", "custom_des_0");
        frame.Line(3);
        n += 1;
        // ModLoad stores a name for every mod it numbers, so the first number without one ends the
        // walk. The second test makes 999 the last number handled.
        if (!Has(self, other, map.Get(), n, "_des_name_en") || Gt(n, 999)) break;
    }
    return result;
}
