// The names of the built-in variables in registration order, which fixes
// their ids. Kept apart from the registration so that the build-time tools
// can read them without the getters and setters behind them.
#include <cstddef>

#include "engine/variable/BuiltinVariablesRegister.h"

namespace {

// Per-instance block (87 names). The physics block and a few process-wide
// values sit in it too: their ids are fixed by this order.
const char* const kInstanceNames[] = {
    "x", "y", "xprevious", "yprevious", "xstart", "ystart", "hspeed", "vspeed", "direction", "speed",
    "friction", "gravity", "gravity_direction", "in_collision_tree", "object_index", "id", "alarm", "solid",
    "visible", "persistent", "depth", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom", "sprite_index",
    "image_index", "image_single", "image_number", "sprite_width", "sprite_height", "sprite_xoffset",
    "sprite_yoffset", "image_xscale", "image_yscale", "image_angle", "image_alpha", "image_blend", "image_speed",
    "mask_index", "path_index", "path_position", "path_positionprevious", "path_speed", "path_scale",
    "path_orientation", "path_endaction", "timeline_index", "timeline_position", "timeline_speed",
    "timeline_running", "timeline_loop", "async_load", "event_data", "iap_data", "phy_rotation", "phy_position_x",
    "phy_position_y", "phy_angular_velocity", "phy_linear_velocity_x", "phy_linear_velocity_y", "phy_speed_x",
    "phy_speed_y", "phy_angular_damping", "phy_linear_damping", "phy_bullet", "phy_fixed_rotation", "phy_active",
    "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic", "phy_kinematic",
    "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious", "phy_collision_points", "phy_collision_x",
    "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y", "display_aa", "delta_time", "webgl_enabled",
    "layer",
};
// Stops the build when a name is added or removed without changing the constant to match. It
// checks the count only: two swapped names would pass and exchange their ids.
static_assert(sizeof kInstanceNames / sizeof kInstanceNames[0] == kInstanceBuiltinVariableCount);

// The position in the list matters, not just the name: one inserted in the middle shifts the ids
// of those after it. Names with two spellings, such as background_color and background_colour, are
// separate entries, each with its own id.
const char* const kGlobalNames[] = {
    "argument_relative", "argument", "argument0", "argument1", "argument2", "argument3", "argument4",
    "argument5", "argument6", "argument7", "argument8", "argument9", "argument10", "argument11", "argument12",
    "argument13", "argument14", "argument15", "argument_count", "debug_mode", "pointer_invalid", "pointer_null",
    "undefined", "NaN", "infinity", "room", "room_first", "room_last", "transition_kind", "transition_steps",
    "score", "lives", "health", "game_id", "game_guid", "game_display_name", "game_project_name", "game_save_id",
    "working_directory", "temp_directory", "program_directory", "instance_count", "instance_id", "room_width",
    "room_height", "room_caption", "room_speed", "room_persistent", "background_color", "background_showcolor",
    "background_colour", "background_showcolour", "background_visible", "background_foreground",
    "background_index", "background_x", "background_y", "background_width", "background_height",
    "background_htiled", "background_vtiled", "background_xscale", "background_yscale", "background_hspeed",
    "background_vspeed", "background_blend", "background_alpha", "view_enabled", "view_current", "view_visible",
    "view_xview", "view_yview", "view_wview", "view_hview", "view_xport", "view_yport", "view_wport", "view_hport",
    "view_angle", "view_hborder", "view_vborder", "view_hspeed", "view_vspeed", "view_object", "view_surface_id",
    "view_camera", "mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key", "keyboard_lastkey",
    "keyboard_lastchar", "keyboard_string", "cursor_sprite", "show_score", "show_lives", "show_health",
    "caption_score", "caption_lives", "caption_health", "fps", "fps_real", "current_time", "current_year",
    "current_month", "current_day", "current_weekday", "current_hour", "current_minute", "current_second",
    "event_type", "event_number", "event_object", "event_action", "secure_mode", "error_occurred", "error_last",
    "application_surface", "font_texture_page_size",
};

// Held apart from the global names and handed out by its own function. The order within each list
// is set here, while the order in which the lists are registered is up to the caller.
const char* const kPlatformNames[] = {
    "os_type", "os_device", "os_version", "os_browser", "browser_width", "browser_height",
};

// Takes the array by reference, so the compiler deduces its length: 6 for kPlatformNames. Passing
// a plain pointer does not compile, where dividing sizeof values would quietly give a wrong count.
template <size_t N>
constexpr int32_t CountOf(const char* const (&)[N]) {
    // The callers' counts are int32_t, so the size_t is narrowed here once, explicitly.
    return static_cast<int32_t>(N);
}

}  // namespace

// The list has no null at its end, so a caller that walks it needs the count. A null count is
// accepted and skipped. The array and its strings last as long as the program, so the pointers may
// be kept and must not be freed.
const char* const* Variable_BuiltIn_InstanceNames(int32_t* count) {
    if (count) *count = CountOf(kInstanceNames);
    return kInstanceNames;
}
const char* const* Variable_BuiltIn_GlobalNames(int32_t* count) {
    // Computed from the array, so a name added to the list is counted without a number to update
    // here.
    if (count) *count = CountOf(kGlobalNames);
    return kGlobalNames;
}
// Same contract as the two functions above: a static list that the caller does not own, with its
// length written through count when that is not null.
const char* const* Variable_BuiltIn_PlatformNames(int32_t* count) {
    if (count) *count = CountOf(kPlatformNames);
    return kPlatformNames;
}
