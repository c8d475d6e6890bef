// The run seed's editor on the play mode page.
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "game/main_menu/MenuSeedText.h"

namespace main_menu_state {

namespace var = game::var;

void ConfirmSeedRow(CInstance* self, CInstance* other, StateLocals&) {
    using namespace script;
    using namespace menu_seed_text;
    Value r;
    if (Eq(GetGlobal(var::menu_story_setting), 0)) {
        // The difficulty half cycles 0, 1, 2, 0 ...
        Set(self, var::difficulty_menu, Lt(Get(self, var::difficulty_menu), 2) ? Get(self, var::difficulty_menu) + 1 : 0);
        PlayMenuSound(self, other, game::sound::snd_menu_confirm_forms_option);
    } else if (Eq(GetGlobal(var::edit_seed), 0)) {
        SetGlobal(var::edit_seed, 1);
        SetPart(self, other);
        SetSymbol(self, other);
        PlayMenuSound(self, other, game::sound::snd_menu_seed_editor_confirm_row);
    } else {
        SetGlobal(var::edit_seed, 0);
        run::ConvertTextToSeed(self, other, r);
        PlayMenuSound(self, other, game::sound::snd_menu_seed_editor_confirm_row);
    }
}

// A keypad digit overwrites the digit under the cursor, once a press. The
// digit comes from the key's code, not from the typed character: with Num
// Lock off the key types nothing, and an old letter or "" would break the
// seed text's conversion to a number.
void SeedKeypad(CInstance* self, CInstance* other, StateLocals&) {
    using namespace script;
    using namespace menu_seed_text;
    if (!Eq(GetGlobal(var::os_console), 0) || !Eq(GetGlobal(var::edit_seed), 1)) return;
    const double key = Get(self, var::keyboard_key);
    if (!(Ge(key, 96) && Le(key, 105) && key == static_cast<int32_t>(key))) return;
    if (!Truth(BuiltinReal(self, other, game::builtin::keyboard_check_pressed, key))) return;
    Value digit;
    Builtin(self, other, digit, game::builtin::string, key - 96);
    ReplaceUnderCursor(self, other, digit);
    SetPart(self, other);
    SetSymbol(self, other);
    PlayMenuSound(self, other, game::sound::snd_menu_confirm_forms_option);
}

// Closing by the back input: the text as edited becomes the seed. The back
// input has played its sound already.
void LeaveSeedEditor(CInstance* self, CInstance* other, StateLocals&) {
    using namespace script;
    if (Eq(GetGlobal(var::edit_seed), 0)) return;
    SetGlobal(var::edit_seed, 0);
    Value r;
    run::ConvertTextToSeed(self, other, r);
}

}  // namespace main_menu_state
