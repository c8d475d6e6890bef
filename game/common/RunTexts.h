// Texts the run's end screens build: a value as the engine's string() writes
// it, and a localised text by its key.
#pragma once

#include <string>

#include "game/common/GameScript.h"

namespace runtexts {

// A text as it stands; anything else as string() writes it.
inline std::string TextOf(CInstance* self, CInstance* other, const ScriptValue& value) {
    script::Value text;
    if (value.Kind() == kKindString)
        text->CopyFrom(value);
    else
        script::Builtin(self, other, text, game::builtin::string, value);
    const char* chars = text->GetStringText();
    return chars ? std::string(chars, size_t(text->str->length)) : std::string();
}

// lan_map's text for `key`; a language without the key shows the lookup's
// value as text rather than stopping the game.
inline std::string LanText(CInstance* self, CInstance* other, const char* key) {
    script::Value texts, found;
    script::ReadGlobal(game::var::lan_map.slot, *texts);
    script::Builtin(self, other, found, game::builtin::ds_map_find_value, texts, key);
    return TextOf(self, other, found.Get());
}

}  // namespace runtexts
