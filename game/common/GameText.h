// The texts the game's scripts build: a language text by key, a number as
// `string` prints it, and the language's own `+` onto a text (a missing text
// is its runtime error, as in any other join).
#pragma once

#include "engine/code/ValueOperators.h"
#include "game/common/GameScript.h"

namespace script {

// The current language's text under the key (undefined when it has none).
inline void LanguageText(CInstance* self, CInstance* other, const char* key, Value& out) {
    Value texts;
    ReadGlobal(game::var::lan_map.slot, *texts);
    Builtin(self, other, out, game::builtin::ds_map_find_value, texts, key);
}

inline void NumberText(CInstance* self, CInstance* other, double n, Value& out) {
    Builtin(self, other, out, game::builtin::string, n);
}

inline void Join(Value& text, const ScriptValue& chunk) { ScriptValue_AddAssign(*text, chunk); }
inline void Join(Value& text, const char* chunk) {
    Value p(chunk);
    ScriptValue_AddAssign(*text, p.Get());
}

}  // namespace script
