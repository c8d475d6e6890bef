// What the page handlers of the menu's confirm share: an entry test that no
// missing entry passes, the page change, the page refresh, a popup's opening,
// the menu's sound and the start of a run. Self is the controller.
#pragma once

#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/MainMenuCalls.h"
#include "game/PlayerSelectCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace menu_confirm {

namespace var = game::var;
namespace row = game::row;

inline constexpr double kCursorSound = game::sound::snd_menu_back,
                        kConfirmSound = game::sound::snd_menu_seed_editor_confirm_row,
                        kOptionSound = game::sound::snd_menu_confirm_forms_option;
inline constexpr double kRunCamera = 707;
inline constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;

// True when `index` names the entry: a position the page does not offer
// (undefined, or anything but a number) matches no cursor.
inline bool OnEntry(CInstance* self, const VariableRefEntry& entry, double index) {
    script::Value position;
    script::Read(self, entry.slot, *position);
    return script::IsNumber(*position) && script::Eq(index, position.Real());
}

// The cursor; one that is not a number is on no entry (NaN equals nothing).
inline double Cursor() {
    script::Value index;
    script::ReadGlobal(var::menu_index.slot, *index);
    return script::IsNumber(*index) ? index.Real() : std::nan("");
}

inline void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 10.0, .loop = 0.0, .pitch = -1.0});
}

inline void PageChange(CInstance* self, CInstance* other, double page, double cursor) {
    script::Value r;
    main_menu::MenuStoneContentSwitch(self, other, r, {.content = page, .index = cursor});
}

// The texts are the menu object's, so they are rewritten as it.
inline void Refresh(CInstance* self, CInstance* other) {
    script::Value r;
    script::With(self, other, kMainMenuGenerator, [&] { main_menu::MainMenuContent(self, other, r); });
}

// The popup flags and cursor; the caller sets what else its popup reads, then
// fills it with OpenPopupTexts.
inline void OpenPopup(CInstance* self, double content, double index) {
    script::Set(self, var::mm_popup_appear, 1);
    script::Set(self, var::mm_popup_mode, 1);
    script::SetGlobal(var::popup_content, content);
    script::SetGlobal(var::popup_index, index);
}

inline void OpenPopupTexts(CInstance* self, CInstance* other) {
    script::Value r;
    player_select::PopupContent(self, other, r);
}

// Hands the controller to the player selection with the run's kind, seed and
// difficulty; the camera moves down to it.
inline void StartRun(CInstance* self, double run, const ScriptValue& seed, double difficulty) {
    script::Set(self, var::state, row::SelectPlayersState);
    script::Set(self, var::cam_stops, 0);
    script::Set(self, var::cam_pos, kRunCamera);
    script::Set(self, var::cam_dir, 1);
    script::SetGlobal(var::t_on, 0);
    script::WriteGlobal(var::seed.slot, seed);
    script::SetGlobal(var::run, run);
    script::SetGlobal(var::difficulty, difficulty);
}

// int64(string(v)): a seed as a 64-bit integer, whatever kind it came as.
inline void SeedOf(CInstance* self, CInstance* other, const ScriptValue& v, script::Value& out) {
    script::Value text;
    script::Builtin(self, other, text, game::builtin::string, v);
    script::Builtin(self, other, out, game::builtin::int64, text);
}

}  // namespace menu_confirm
