// The back input and the page return: back closes an open popup, then the
// seed editor, and otherwise carries the sign to the page that opened this
// one, with the cursor on the entry that leads back here.
#include "game/ControllerCalls.h"
#include "game/GameMediaRefs.h"
#include "game/MainMenuCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuStateParts.h"

namespace menu_back {

namespace var = game::var;

constexpr int32_t kLogo = game::object::o_logo;
constexpr double kBackSound = game::sound::snd_menu_back;

// Where back leads from each page but the main page: the cursor first goes
// to the page's own back entry, then the sign carries the opener's page in.
struct PageReturn {
    double page;
    const VariableRefEntry* backEntry;
    double opener;
    const VariableRefEntry* openerEntry;
    bool save;  // leaving the options saves them; their sub-pages return without saving
};
const PageReturn kReturns[] = {
    {1, &var::menu_options_back, 0, &var::menu_main_options, true},
    {2, &var::menu_video_audio_back, 1, &var::menu_options_video_audio, false},
    {3, &var::menu_controls_back, 1, &var::menu_options_controls, false},
    {4, &var::menu_tournament_back, 0, &var::menu_main_tournament, false},
    {5, &var::menu_credits_back, 1, &var::menu_options_credits, false},
    {6, &var::menu_game_back, 1, &var::menu_options_game, false},
    {7, &var::menu_story_back, 0, &var::menu_main_story, false},
    {8, &var::menu_other_back, 1, &var::menu_options_other, false},
    {9, &var::menu_challenges_back, 7, &var::menu_story_challenges, false},
};

// The script language's equality, for entry numbers that may be undefined
// (an entry the page does not offer): undefined equals no number.
bool Same(const ScriptValue& a, const ScriptValue& b) {
    const bool an = script::IsNumber(a), bn = script::IsNumber(b);
    if (an && bn) return script::Eq(ScriptValue_ToReal(a), ScriptValue_ToReal(b));
    return !an && !bn && a.Kind() == kKindUndefined && b.Kind() == kKindUndefined;
}

// Whether the cursor stands on the controller's entry `entry`.
bool CursorOn(CInstance* self, const VariableRefEntry& entry) {
    script::Value cursor, at;
    script::ReadGlobal(var::menu_index.slot, *cursor);
    script::Read(self, entry.slot, *at);
    return Same(cursor.Get(), at.Get());
}

// The cursor goes to the controller's entry `entry`, as it is (undefined too).
void CursorTo(CInstance* self, const VariableRefEntry& entry) {
    script::Value at;
    script::Read(self, entry.slot, *at);
    script::WriteGlobal(var::menu_index.slot, at.Get());
}

// A figure's press of back; one that is gone or that its creation has not set
// up has pressed nothing.
bool FigurePressed(CInstance* generator, int32_t i) {
    CInstance* figure = menuscene::MenuPlayer(generator, i);
    if (!figure) return false;
    script::Value flag;
    return script::Read(figure, var::key_back0.slot, *flag) && script::IsNumber(*flag) &&
           script::Eq(flag.Real(), 1);
}

bool Pressed(CInstance* self) {
    if (script::Eq(script::Get(self, var::key_back2), 1)) return true;
    CInstance* generator = menuscene::Generator();
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i)
        if (FigurePressed(generator, i)) return true;
    return false;
}

void Sound(CInstance* self, CInstance* other) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = kBackSound, .priority = 10.0, .loop = 0.0, .pitch = -1.0});
}

}  // namespace menu_back

namespace main_menu_state {

void BackInput(CInstance* self, CInstance* other, StateLocals& s) {
    using namespace script;
    using namespace menu_back;
    // During a page change back may only close a popup; under the title logo it does nothing.
    const bool popup = Ne(Get(self, var::mm_popup_mode), 0);
    if (!(Eq(GetGlobal(var::menu_lock), 0) || Eq(Get(self, var::mm_popup_mode), 1))) return;
    if (Truth(BuiltinReal(self, other, game::builtin::instance_exists, kLogo))) return;
    if (!Pressed(self)) return;

    const bool console = Ne(GetGlobal(var::os_console), 0);
    const double page = GetGlobal(var::menu_content);
    if (popup) {
        // A popup still sliding in or already sliding out takes no back.
        const bool settled = Eq(Get(self, var::mm_popup_disappear), 0) && Eq(Get(self, var::mm_popup_appear), 0);
        if (settled) Sound(self, other);
        // A popup waiting for a key to bind hears back but stays.
        if (Eq(GetGlobal(var::waiting_key), 0) && Eq(Get(self, var::mm_popup_appear), 0))
            Set(self, var::mm_popup_disappear, 1);
        return;
    }
    if (Ne(page, 0) || (!CursorOn(self, var::menu_main_quit) && !console)) Sound(self, other);
    if (Ne(GetGlobal(var::edit_seed), 0)) {
        LeaveSeedEditor(self, other, s);
        return;
    }
    if (Eq(page, 0)) {
        // Back on the main page only points at quitting; it never quits.
        if (!console) CursorTo(self, var::menu_main_quit);
        return;
    }
    for (const PageReturn& to : kReturns) {
        if (!Eq(page, to.page)) continue;
        CursorTo(self, *to.backEntry);
        Value entry, r;
        Read(self, to.openerEntry->slot, *entry);
        main_menu::MenuStoneContentSwitch(self, other, r, {.content = to.opener, .index = entry});
        if (to.save) controller::SaveNow(self, other, r);
        return;
    }
}

}  // namespace main_menu_state
