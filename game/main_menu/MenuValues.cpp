// The selected option's value going up (right) and down (left); on the play
// mode page the top entry's half or the seed cursor, on the challenges page
// the challenge, on the tournament page the column.
#include <string>

#include "game/GameMediaRefs.h"
#include "game/MainMenuCalls.h"
#include "game/ModsCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/MenuScene.h"
#include "game/main_menu/MainMenuStateParts.h"

namespace menu_values {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kMoveSound = game::sound::snd_menu_back, kValueSound = game::sound::snd_menu_confirm_forms_option;
constexpr double kPlayModePage = 7, kChallengesPage = 9;
constexpr int32_t kChallengeIcons = 10;
constexpr double kNoOption = -1;
constexpr double kLanguageOption = 9;

// How an option's value moves at its ends.
enum class Ends {
    kWrap,    // past an end it comes round to the other
    kStop,    // it stays at its ends
    kToggle,  // 0 and 2 swap, anything else becomes 0
    kLoop,    // at an end (or beyond) it jumps to the other end
    kHold,    // it moves only while inside its ends
};

struct OptionEntry {
    double page;
    const VariableRefEntry* entry;  // the controller's entry number
    const VariableRefEntry* value;  // global
    int32_t element;                // of the value's array, or none
    double top;
    Ends ends;
    double option;  // the option applied afterwards, or none
};
const OptionEntry kOptions[] = {
    {2, &var::menu_video_audio_display, &var::menu_general_index, 0, 5, Ends::kWrap, 0},
    {2, &var::menu_video_audio_fps, &var::menu_general_index, 1, 1, Ends::kWrap, 1},
    {2, &var::menu_video_audio_screenshake, &var::menu_general_index, 2, 2, Ends::kToggle, 2},
    {2, &var::menu_video_audio_sound_vol, &var::menu_general_index, 3, 20, Ends::kStop, 3},
    {2, &var::menu_video_audio_music_vol, &var::menu_general_index, 4, 20, Ends::kStop, 4},
    {3, &var::menu_controls_no_mouse_mode, &var::menu_controls_index, 0, 1, Ends::kWrap, 5},
    {3, &var::menu_controls_vibrate, &var::menu_controls_index, 1, 1, Ends::kWrap, 6},
    {3, &var::menu_controls_crosshair, &var::menu_controls_index, 2, 7, Ends::kWrap, 7},
    {6, &var::menu_game_language, &var::lan_number, NoArrayIndex, 10, Ends::kLoop, kLanguageOption},
    {6, &var::menu_game_p1_aim_assist, &var::autoaim, 0, 10, Ends::kHold, kNoOption},
    {6, &var::menu_game_p2_aim_assist, &var::autoaim, 1, 10, Ends::kHold, kNoOption},
    {6, &var::menu_game_p3_aim_assist, &var::autoaim, 2, 10, Ends::kHold, kNoOption},
    {6, &var::menu_game_p4_aim_assist, &var::autoaim, 3, 10, Ends::kHold, kNoOption},
    {6, &var::menu_game_items_effect, &var::items_effect, NoArrayIndex, 4, Ends::kHold, kNoOption},
};

// The value one step on (way +1 right, -1 left).
double Stepped(double v, double top, Ends ends, double way) {
    using namespace script;
    switch (ends) {
        case Ends::kWrap:
            v += way;
            if (Gt(way, 0) && Gt(v, top)) return 0;
            if (Lt(way, 0) && Lt(v, 0)) return top;
            return v;
        case Ends::kStop:
            v += way;
            if (Gt(v, top)) return top;
            if (Lt(v, 0)) return 0;
            return v;
        case Ends::kToggle:
            return Eq(v, 0) ? 2 : 0;
        case Ends::kLoop:
            if (Gt(way, 0)) return Lt(v, top) ? v + 1 : 0;
            return Gt(v, 0) ? v - 1 : top;
        case Ends::kHold:
            if (Gt(way, 0)) return Lt(v, top) ? v + 1 : v;
            return Gt(v, 0) ? v - 1 : v;
    }
    return v;
}

// A figure's horizontal push; one that is gone or that its creation has not
// set up pushes nothing.
double FigureAxis(CInstance* generator, int32_t i) {
    CInstance* figure = menuscene::MenuPlayer(generator, i);
    if (!figure) return 0;
    script::Value axis;
    return script::Read(figure, var::xaxis.slot, *axis) && script::IsNumber(*axis) ? axis.Real() : 0;
}

// Whether the direction (way +1 right, -1 left) is pushed and the repeat gate is open.
bool Pushed(CInstance* self, double way) {
    using namespace script;
    if (!Eq(Get(self, var::switch_menu_item_x), 1)) return false;
    const auto toward = [way](double axis) { return Gt(way, 0) ? Gt(axis, 0) : Lt(axis, 0); };
    if (toward(Get(self, var::xaxis)) || toward(Get(self, var::xaxis_key)) || toward(Get(self, var::xaxis_key2)))
        return true;
    CInstance* generator = menuscene::Generator();
    for (int32_t i = 0; i < menuscene::kMenuPlayers; ++i)
        if (toward(FigureAxis(generator, i))) return true;
    return false;
}

void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 10.0, .loop = 0.0, .pitch = -1.0});
}

// Whether the cursor stands on the controller's entry `entry`; an entry the
// page does not offer (undefined) is never under it.
bool CursorOn(CInstance* self, const VariableRefEntry& entry) {
    script::Value at;
    script::Read(self, entry.slot, *at);
    return script::IsNumber(*at) && script::Eq(script::GetGlobal(var::menu_index), at.Real());
}

// The tournament page's column; it stops at its ends, silently.
void TournamentColumn(CInstance* self, CInstance* other, double way) {
    using namespace script;
    const double column = GetGlobal(var::menu_row_index) + way;
    SetGlobal(var::menu_row_index, column);
    if (Gt(way, 0) && Gt(column, 2)) {
        SetGlobal(var::menu_row_index, 2);
        return;
    }
    if (Lt(way, 0) && Lt(column, 0)) {
        SetGlobal(var::menu_row_index, 0);
        return;
    }
    Sound(self, other, kMoveSound);
}

// The option under the cursor: the new value is applied, the texts rewritten
// and the sound played even when the value stood at its end.
void Option(CInstance* self, CInstance* other, double way) {
    using namespace script;
    const double page = GetGlobal(var::menu_content);
    for (const OptionEntry& o : kOptions) {
        if (!Eq(page, o.page) || !CursorOn(self, *o.entry)) continue;
        SetGlobal(*o.value, Stepped(GetGlobal(*o.value, o.element), o.top, o.ends, way), o.element);
        Value r;
        if (!Eq(o.option, kNoOption)) settings::SwitchOptionsVars(self, other, r, {.option = o.option});
        if (Eq(o.option, kLanguageOption)) mods::ReloadCustomDes(self, other, r);
        With(self, other, menuscene::kMainMenuGenerator, [&] { main_menu::MainMenuContent(self, other, r); });
        Sound(self, other, kValueSound);
        return;
    }
}

// The seed cursor, which stops at the first and the ninth digit; the texts
// that mark it follow it.
void SeedCursor(CInstance* self, CInstance* other, double way) {
    using namespace script;
    const double at = GetGlobal(var::edit_seed_num);
    if (Gt(way, 0) ? !Lt(at, 8) : !Gt(at, 0)) return;
    SetGlobal(var::edit_seed_num, at + way);
    const double n = GetGlobal(var::edit_seed_num);
    Value text, symbol, part;
    ReadGlobal(var::seed_text.slot, *text);
    Builtin(self, other, symbol, builtin::string_char_at, text, n + 1);
    WriteGlobal(var::edit_seed_symbol.slot, symbol.Get());
    Builtin(self, other, part, builtin::string_delete, text, n + 1, 9 - n);
    WriteGlobal(var::edit_seed_part.slot, part.Get());
    Sound(self, other, kMoveSound);
}

// The play mode page's top entry: the seed cursor while the editor is open,
// otherwise the choice between the difficulty (left) and the seed (right),
// which the sign draws from the choice itself.
void PlayModeTop(CInstance* self, CInstance* other, double way) {
    using namespace script;
    if (!Eq(GetGlobal(var::menu_index), 0)) return;
    if (Ne(GetGlobal(var::edit_seed), 0)) {
        SeedCursor(self, other, way);
        return;
    }
    const double half = Gt(way, 0) ? 1 : 0;
    if (Eq(GetGlobal(var::menu_story_setting), half)) return;
    SetGlobal(var::menu_story_setting, half);
    Sound(self, other, kMoveSound);
}

// The challenge shown, round in a loop, with its ten icons as the record of
// completed challenges holds them.
void Challenge(CInstance* self, CInstance* other, double way) {
    using namespace script;
    if (!Eq(GetGlobal(var::menu_index), 0)) return;
    const double c = GetGlobal(var::challenge), top = GetGlobal(var::challenge_max);
    if (Gt(way, 0))
        SetGlobal(var::challenge, Lt(c, top) ? c + 1 : 0);
    else
        SetGlobal(var::challenge, Gt(c, 0) ? c - 1 : top);
    Value number, map, icon;
    Builtin(self, other, number, builtin::string, GetGlobal(var::challenge));
    const std::string prefix = std::string(number->GetStringText() ? number->GetStringText() : "") + "_";
    ReadGlobal(var::challenges_completed.slot, *map);
    for (int32_t i = 0; i < kChallengeIcons; ++i) {
        const std::string key = prefix + std::to_string(i);
        Builtin(self, other, icon, builtin::ds_map_find_value, map, key.c_str());
        WriteTo(menuscene::kMainMenuGenerator, var::challenge_icon.slot, icon.Get(), i);
    }
    Sound(self, other, kValueSound);
}

void Change(CInstance* self, CInstance* other, double way) {
    using namespace script;
    if (!Pushed(self, way)) return;
    CInstance* generator = menuscene::Generator();
    if (generator && Ne(Get(generator, var::menu_tournament), 0)) {
        TournamentColumn(self, other, way);
        return;
    }
    const double page = GetGlobal(var::menu_content);
    if (Eq(page, 2) || Eq(page, 3) || Eq(page, 6))
        Option(self, other, way);
    else if (Eq(page, kPlayModePage))
        PlayModeTop(self, other, way);
    else if (Eq(page, kChallengesPage))
        Challenge(self, other, way);
}

}  // namespace menu_values

namespace main_menu_state {

void ValueRight(CInstance* self, CInstance* other, StateLocals&) { menu_values::Change(self, other, 1); }

void ValueLeft(CInstance* self, CInstance* other, StateLocals&) { menu_values::Change(self, other, -1); }

}  // namespace main_menu_state
