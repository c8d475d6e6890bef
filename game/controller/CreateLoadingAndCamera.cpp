// The loading screen and fade, view 0's camera, the menu camera, the boxes,
// the run's inventory grids, the frame-rate readout, the report fields, the
// room and view values, and then the first state, the GUI size, the hidden
// cursor and the empty key map.
#include "game/CombatCalls.h"
#include "game/controller/ControllerCreateLate.h"

namespace controller {

void CreateLoadingAndCamera(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    namespace row = game::row;
    late::Lines line(frame, 839, 925);
    Value r;

    // Loading screen and black fade.
    line(), Set(self, var::start_loading, 0);
    line(), Set(self, var::loading_first_time, 1);
    line(), Set(self, var::loading, 0);
    line(), Set(self, var::flip_speed, 0.08);
    line(), Set(self, var::loading_screen_complete, 0);
    line(), Set(self, var::loaded, 0);
    line(), Set(self, var::reset_complete, 0);
    line(), Set(self, var::play_loading_sound, 0);
    line(), Set(self, var::loading_surf, -1);
    line(), Set(self, var::start_black, 1);
    line(), Set(self, var::black_alpha, 1);

    // View 0's camera: the look-at before the projection, the view set first.
    line.At(853);
    Value view;
    Builtin(self, other, view, builtin::matrix_build_lookat, 272, 167, -10, 272, 167, 0, 0, 1, 0);
    line();
    Value projection;
    Builtin(self, other, projection, builtin::matrix_build_projection_ortho, 480, 270, -16000, 16000);
    line.At(856);
    Builtin(self, other, r, builtin::camera_set_view_mat, Get(self, var::view_camera, 0), view);
    line();
    Builtin(self, other, r, builtin::camera_set_proj_mat, Get(self, var::view_camera, 0), projection);

    // The menu camera at rest.
    line.At(860), Set(self, var::cam_pos, 437);
    line(), Set(self, var::cam_stops, 1);
    line(), Set(self, var::cam_dir, 1);

    // Boxes of the tournament mode.
    line.At(865), SetGlobal(var::boxes, 0);
    line(), SetGlobal(var::max_boxes, 2);
    line(), SetGlobal(var::box_cooldown, 7);
    line(), SetGlobal(var::can_drop, 1);
    line(), SetGlobal(var::array_box_count, 0);

    // The run's inventory grids; the item grid's region names rows past its
    // end, which the region fill clips.
    const auto newGrid = [&](double w, double h) {
        Value grid;
        Builtin(self, other, grid, builtin::ds_grid_create, w, h);
        return grid.Real();
    };
    line.At(872), SetGlobal(var::artefacts_grid, newGrid(4, 9000));
    line(), Builtin(self, other, r, builtin::ds_grid_set_region, GetGlobal(var::artefacts_grid), 0, 0, 3, 8999, 0);
    line.At(876), SetGlobal(var::list_items_grid, newGrid(4, 900));
    line(), Builtin(self, other, r, builtin::ds_grid_set_region, GetGlobal(var::list_items_grid), 0, 0, 3, 8999, -1);
    line.At(879);
    for (double i = 0; Lt(i, 4); i += 1) {
        frame.Line(880);
        SetGlobal(var::list_items, newGrid(9, 4), int32_t(i));
        frame.Line(881);
        Builtin(self, other, r, builtin::ds_grid_set_region, GetGlobal(var::list_items, int32_t(i)), 0, 0, 8, 3, -1);
        frame.Line(879);
    }
    line.At(885);
    combat::ResetInventory(self, other, r);

    // Frame-rate readout and the run-statistics report.
    line.At(888), Set(self, var::show_fps, 1);
    line(), Set(self, var::text_fps, 0);
    line.At(892), SetGlobal(var::analytics, 1);
    line();
    for (double i = 0; Le(i, 1); i += 1) {
        int32_t at = 894;
        for (const VariableRefEntry* v : {&var::an_char_name, &var::an_killed_by, &var::an_lvl_location, &var::an_time,
                                          &var::an_loop, &var::an_area, &var::an_level}) {
            frame.Line(at++);
            late::SetText(self, *v, "", int32_t(i));
        }
        frame.Line(893);
    }

    // Room, view and display offsets.
    line.At(904), Set(self, var::game_room_height, 876);
    line(), Set(self, var::game_room_yview, 167);
    line(), Set(self, var::cam_old_y, Get(self, var::game_room_yview));
    line(), Set(self, var::cam_time, 0);
    line(), Set(self, var::display_offset_x, 0);
    line(), Set(self, var::display_offset_y, 0);

    // The main-menu stone up.
    line.At(912), Set(self, var::stone_go, 0);
    line(), SetGlobal(var::stone_down, 105);
    line(), Set(self, var::stone_move_up, 1);

    // From the next Step the controller runs the first-load state.
    line.At(916), Set(self, var::state, game::row::FirstLoadState);
    line.At(918);
    {
        Value w;
        Builtin(self, other, w, builtin::camera_get_view_width, Get(self, var::view_camera, 0));
        Value h;
        Builtin(self, other, h, builtin::camera_get_view_height, Get(self, var::view_camera, 0));
        Builtin(self, other, r, builtin::display_set_gui_size, w, h);
    }
    line.At(920), Builtin(self, other, r, builtin::window_set_cursor, -1);
    line.At(923);
    Builtin(self, other, r, builtin::ds_map_create);
    WriteGlobal(var::key_map.slot, *r);
    line.At(925), Set(self, var::switch_acc, -4);
}

}  // namespace controller
