// The menu cursor's moves down and up; while the seed editor is open the same
// inputs step the digit under the editor's cursor instead.
#include "game/GameMediaRefs.h"
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuStateParts.h"
#include "game/main_menu/MenuSeedText.h"

namespace main_menu_state {

namespace menu_cursor {

namespace var = game::var;

constexpr double kPlayModePage = 7;

// The vertical inputs of the step, the controller's first, then each
// figure's; the repeat gate lets a held direction act only now and then.
// `sign` is 1 for down, -1 for up.
bool Fires(CInstance* self, double sign) {
    using namespace script;
    if (!Eq(Get(self, var::switch_menu_item), 1)) return false;
    if (Gt(sign * Get(self, var::yaxis), 0) || Gt(sign * Get(self, var::yaxis_key), 0) ||
        Gt(sign * Get(self, var::yaxis_key2), 0))
        return true;
    CInstance* generator = menuscene::Generator();
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i) {
        CInstance* figure = menuscene::MenuPlayer(generator, i);
        if (figure && Gt(sign * Get(figure, var::yaxis), 0)) return true;
    }
    return false;
}

// The digit under the seed editor's cursor one down or up, wrapping 0 ↔ 9.
void StepDigit(CInstance* self, CInstance* other, double sign) {
    using namespace script;
    using namespace menu_seed_text;
    Value symbol, digit;
    ReadGlobal(var::edit_seed_symbol.slot, *symbol);
    double v = BuiltinReal(self, other, game::builtin::real, symbol);
    if (Gt(sign, 0))
        v = Gt(v, 0) ? v - 1 : 9;
    else
        v = Lt(v, 9) ? v + 1 : 0;
    Builtin(self, other, digit, game::builtin::string, v);
    ReplaceUnderCursor(self, other, digit);
    SetPart(self, other);
    SetSymbol(self, other);
    PlayMenuSound(self, other, game::sound::snd_menu_confirm_forms_option);
}

// The number of the page's last entry; none without the menu object.
bool LastEntry(double& count) {
    CInstance* generator = menuscene::Generator();
    if (!generator) return false;
    count = script::Get(generator, var::menu_index_count);
    return true;
}

bool DailySkipped(CInstance* self) {
    using namespace script;
    return Eq(Get(self, var::server_received), 0) || Eq(GetGlobal(var::tutorial), 1);
}

}  // namespace menu_cursor

void CursorDown(CInstance* self, CInstance* other, StateLocals&) {
    using namespace script;
    using namespace menu_cursor;
    if (!Fires(self, 1)) return;
    if (!Eq(GetGlobal(var::edit_seed), 0)) {
        StepDigit(self, other, 1);
        return;
    }
    double count = 0;
    if (!LastEntry(count) || !Gt(count, 0) || !Lt(GetGlobal(var::menu_index), count)) return;
    SetGlobal(var::menu_index, GetGlobal(var::menu_index) + 1);
    if (Eq(GetGlobal(var::menu_content), kPlayModePage)) {
        // Going down the daily entry comes before the challenges entry.
        if (DailySkipped(self) && menu_entry::CursorOn(self, var::menu_story_daily))
            SetGlobal(var::menu_index, GetGlobal(var::menu_index) + 1);
        if (Eq(GetGlobal(var::tutorial), 1) && menu_entry::CursorOn(self, var::menu_story_challenges))
            SetGlobal(var::menu_index, GetGlobal(var::menu_index) + 1);
    }
    menu_seed_text::PlayMenuSound(self, other, game::sound::snd_menu_back);
}

void CursorUp(CInstance* self, CInstance* other, StateLocals&) {
    using namespace script;
    using namespace menu_cursor;
    if (!Fires(self, -1)) return;
    if (!Eq(GetGlobal(var::edit_seed), 0)) {
        StepDigit(self, other, -1);
        return;
    }
    double count = 0;
    if (!LastEntry(count) || !Gt(count, 0) || !Gt(GetGlobal(var::menu_index), 0)) return;
    SetGlobal(var::menu_index, GetGlobal(var::menu_index) - 1);
    if (Eq(GetGlobal(var::menu_content), kPlayModePage)) {
        // Going up the challenges entry comes first.
        if (Eq(GetGlobal(var::tutorial), 1) && menu_entry::CursorOn(self, var::menu_story_challenges))
            SetGlobal(var::menu_index, GetGlobal(var::menu_index) - 1);
        if (DailySkipped(self) && menu_entry::CursorOn(self, var::menu_story_daily))
            SetGlobal(var::menu_index, GetGlobal(var::menu_index) - 1);
    }
    menu_seed_text::PlayMenuSound(self, other, game::sound::snd_menu_back);
}

}  // namespace main_menu_state
