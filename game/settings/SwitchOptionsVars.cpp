// (option id): applies one of the player's options, kept as a small index,
// to what it drives: display mode, frame rate, screen shake, volumes, mouse,
// vibration, crosshair and language. Runs on the controller.
#include "game/SettingsCalls.h"
#include "game/common/DisplayLayout.h"
#include "game/common/GameScript.h"
#include "game/settings/LanguageLayout.h"

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Builtin;
using script::BuiltinReal;
using script::Eq;
using script::Value;

// Turns the display option into a layout from the screen size, the size of view 0's camera and the
// option value, then applies it to the window, the GUI layer and the calling instance. A value
// that ComputeDisplayLayout does not know leaves everything as it was, because the return comes
// before the first write.
void ApplyDisplay(CInstance* self, CInstance* other, script::Frame& frame, double value) {
    frame.Line(10);
    const double dw = BuiltinReal(self, other, builtin::display_get_width);
    const double dh = BuiltinReal(self, other, builtin::display_get_height);
    const double camera = script::Get(self, var::view_camera, 0);
    const double vw = BuiltinReal(self, other, builtin::camera_get_view_width, camera);
    const double vh = BuiltinReal(self, other, builtin::camera_get_view_height, camera);
    const display_layout::DisplayLayout d = display_layout::ComputeDisplayLayout(dw, dh, vw, vh, value);
    if (!d.known) return;
    frame.Line(11);
    script::Set(self, var::wscale, d.wscale);
    Value r;
    frame.Line(12);
    Builtin(self, other, r, builtin::window_set_fullscreen, d.fullscreen ? 1.0 : 0.0);
    frame.Line(13);
    Builtin(self, other, r, builtin::display_set_gui_size, d.guiWidth, d.guiHeight);
    frame.Line(14);
    Builtin(self, other, r, builtin::display_set_gui_maximise, d.guiScaleX, d.guiScaleY, d.guiX, d.guiY);
    // Size and position belong to a windowed layout only, and are set after the call that leaves
    // fullscreen.
    if (!d.fullscreen) {
        frame.Line(15);
        Builtin(self, other, r, builtin::window_set_size, d.windowWidth, d.windowHeight);
        frame.Line(16);
        Builtin(self, other, r, builtin::window_set_position, d.windowX, d.windowY);
    }
    frame.Line(17);
    script::Set(self, var::display_offset_x, d.offsetX);
    script::Set(self, var::display_offset_y, d.offsetY);
}

// A flag from a value of 0 or 1; other values leave it as it is.
void SetFlag(const VariableRefEntry& flag, double value) {
    if (Eq(value, 0))
        script::SetGlobal(flag, 0);
    else if (Eq(value, 1))
        script::SetGlobal(flag, 1);
}

}  // namespace

// The caller passes only the option id, so the new index must already be in the menu globals. Ids
// 0 to 4 read menu_general_index at their own number, 5 to 7 read menu_controls_index at id - 5,
// and 9 reads lan_number instead. Any other id, 8 included, changes nothing.
ScriptValue* tsl_Script_SwitchOptionsVars(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                          ScriptValue** args) {
    const settings::SwitchOptionsVarsParams params(argc, args);
    using script::GetGlobal;
    using script::SetGlobal;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    const double option = params.option();
    frame.Line(1);
    if (Eq(option, 0)) {
        ApplyDisplay(self, other, frame, GetGlobal(var::menu_general_index, 0));
    } else if (Eq(option, 1)) {
        frame.Line(20);
        const double value = GetGlobal(var::menu_general_index, 1);
        Value r;
        // 9999 steps a second is no practical cap; the 0 says steps per second.
        if (Eq(value, 0))
            Builtin(self, other, r, builtin::game_set_speed, 9999.0, 0.0);
        else if (Eq(value, 1))
            Builtin(self, other, r, builtin::game_set_speed, 60.0, 0.0);
    } else if (Eq(option, 2)) {
        frame.Line(30);
        const double value = GetGlobal(var::menu_general_index, 2);
        // Index 0 turns on both shakes, 1 keeps the general shake without the guns, 2 turns both
        // off. Another index keeps the current pair.
        if (Eq(value, 0) || Eq(value, 1) || Eq(value, 2)) {
            SetGlobal(var::screen_shake, Eq(value, 2) ? 0 : 1);
            SetGlobal(var::screen_shake_guns, Eq(value, 0) ? 1 : 0);
        }
    } else if (Eq(option, 3)) {
        frame.Line(40);
        // One index step is 5 percent: 10 gives 0.5 and 20 gives 1. A looping o_sound takes the
        // new volume on its next unpaused step, while a one-shot keeps the gain it started with.
        SetGlobal(var::snd_volume, GetGlobal(var::menu_general_index, 3) * 0.05);
    } else if (Eq(option, 4)) {
        frame.Line(50);
        SetGlobal(var::music_volume, GetGlobal(var::menu_general_index, 4) * 0.05);
        SetGlobal(var::music_volume_changed, 1);
        SetGlobal(var::music_fade_in, 0);
        SetGlobal(var::music_fade_out, 0);
    } else if (Eq(option, 5)) {
        frame.Line(60);
        SetFlag(var::no_mouse, GetGlobal(var::menu_controls_index, 0));
    } else if (Eq(option, 6)) {
        frame.Line(70);
        SetFlag(var::vibration, GetGlobal(var::menu_controls_index, 1));
    } else if (Eq(option, 7)) {
        frame.Line(80);
        const double value = GetGlobal(var::menu_controls_index, 2);
        // Works as a range check: 0 to 7 are stored, and a value such as 8 matches no k and keeps
        // the current style.
        for (int k = 0; k <= 7; ++k)
            if (Eq(value, k)) SetGlobal(var::crosshair_style, k);
    } else if (Eq(option, 9)) {
        frame.Line(90);
        // A ds map lives until it is destroyed explicitly, so the old texts are released before
        // LoadText runs. lan_number must hold the new language by now.
        Value texts, r;
        script::ReadGlobal(var::lan_map.slot, *texts);
        Builtin(self, other, r, builtin::ds_map_destroy, texts);
        frame.Line(91);
        settings::LoadText(self, other, r, {.language = GetGlobal(var::lan_number)});
        frame.Line(92);
        settings::ApplyLanguageLayout(self);
    }
    return result;
}
