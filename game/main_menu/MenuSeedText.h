// The seed editor's cursor texts: the digit under the cursor and the digits
// left of it, made again from the seed text after every change of it or of
// the cursor, so the sign's drawing always places the cursor right.
#pragma once

#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace menu_seed_text {

inline constexpr double kSeedLength = 9;

// edit_seed_part, the text before the cursor.
inline void SetPart(CInstance* self, CInstance* other) {
    using namespace script;
    const double at = GetGlobal(game::var::edit_seed_num);
    Value text, part;
    ReadGlobal(game::var::seed_text.slot, *text);
    Builtin(self, other, part, game::builtin::string_delete, text, at + 1, kSeedLength - at);
    WriteGlobal(game::var::edit_seed_part.slot, *part);
}

// edit_seed_symbol, the character under the cursor.
inline void SetSymbol(CInstance* self, CInstance* other) {
    using namespace script;
    Value text, symbol;
    ReadGlobal(game::var::seed_text.slot, *text);
    Builtin(self, other, symbol, game::builtin::string_char_at, text, GetGlobal(game::var::edit_seed_num) + 1);
    WriteGlobal(game::var::edit_seed_symbol.slot, *symbol);
}

// The character under the cursor replaced by `piece`, in place: the text keeps its length.
inline void ReplaceUnderCursor(CInstance* self, CInstance* other, const script::Value& piece) {
    using namespace script;
    const double at = GetGlobal(game::var::edit_seed_num) + 1;
    Value text, cut, joined;
    ReadGlobal(game::var::seed_text.slot, *text);
    Builtin(self, other, cut, game::builtin::string_delete, text, at, 1.0);
    WriteGlobal(game::var::seed_text.slot, *cut);
    Builtin(self, other, joined, game::builtin::string_insert, piece, cut, at);
    WriteGlobal(game::var::seed_text.slot, *joined);
}

inline void PlayMenuSound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 10.0, .loop = 0.0, .pitch = -1.0});
}

}  // namespace menu_seed_text

namespace menu_entry {

// Whether the cursor stands on the controller's entry number `entry`; an
// entry the page does not offer (no number) is never under the cursor.
inline bool CursorOn(CInstance* self, const VariableRefEntry& entry) {
    script::Value v;
    return script::Read(self, entry.slot, *v) && script::IsNumber(*v) &&
           script::Eq(script::GetGlobal(game::var::menu_index), v.Real());
}

}  // namespace menu_entry
