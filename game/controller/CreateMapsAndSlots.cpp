// Menu hero types, tournament maps and their locks, player skins, pads and
// instance slots, HUD positions, gamepads, vibration and the console's pad
// state.
#include "game/controller/ControllerCreateLate.h"

namespace controller {

void CreateMapsAndSlots(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    late::Lines line(frame, 658, 724);
    const auto four = [&](const VariableRefEntry& v, double value) {
        for (int32_t i = 0; i < 4; ++i) line(), SetGlobal(v, value, i);
    };

    four(var::menu_p_skin, -1);

    // Tournament maps: only map 0 is open from the start.
    line.At(664), SetGlobal(var::maps_count, 6);
    line();
    Value list;
    Builtin(self, other, list, builtin::ds_list_create);
    WriteGlobal(var::maps_list.slot, *list);
    const double locked[] = {0, 1, 1, 1, 1, 1};
    for (int32_t i = 0; i < 6; ++i) line(), SetGlobal(var::map_locked, locked[i], i);
    line.At(673), SetGlobal(var::mm_destroy_obj, 0);

    // Player slots.
    line.At(675);
    four(var::set_player_skin, -1);
    four(var::set_player_pad, -1);
    four(var::old_player_pad, -1);
    line.At(687);
    for (double i = 0; Lt(i, 12); i += 1) Set(self, var::player, -4, int32_t(i));
    line.At(689), Set(self, var::player0_id, -1);
    line(), Set(self, var::player1_id, -1);
    line(), Set(self, var::player2_id, -1);
    line(), Set(self, var::player3_id, -1);
    line.At(694);
    for (double i = 0; Lt(i, 4); i += 1) SetGlobal(var::players_list, -1, int32_t(i));

    // HUD panels.
    line.At(696);
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0) line();
        Set(self, var::ui_p, 0, i);
    }
    for (int32_t i = 0; i < 4; ++i) line(), Set(self, var::ui_pos, 0, i);
    line(), Set(self, var::ui_skull_x, 0);
    line(), Set(self, var::ui_skull_y, 0);
    line.At(708);
    for (double i = 0; Lt(i, 4); i += 1) Set(self, var::story_ui_text, 0, int32_t(i));

    // Gamepads and vibration.
    line.At(710);
    for (int32_t i = 0; i < 4; ++i) {
        if (i > 0) line();
        SetGlobal(var::player_gamepad, -1, i);
    }
    line(), SetGlobal(var::player_gamepad_last_used, 0);
    line(), SetGlobal(var::vibration, 1);

    // The console's controller handling; only the console's code moves these.
    line.At(718), Set(self, var::switch_pad_timer, 0);
    line(), Set(self, var::switch_pad_timer_on, 0);
    line(), Set(self, var::switch_pad_timer2, 0);
    line(), Set(self, var::switch_pad_timer2_on, 0);
    line(), SetGlobal(var::switch_handheld, 0);
    line(), SetGlobal(var::switch_gamepad_full, 0);
    line(), SetGlobal(var::switch_gamepad_half, 0);
}

}  // namespace controller
