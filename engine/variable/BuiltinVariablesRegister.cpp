// Registration of the built-in variables in their fixed order (their ids),
// the working directory, and the directory form of folder values.
#include "engine/variable/BuiltinVariablesRegister.h"

#include <cstring>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/variable/BuiltinVariableDefs.h"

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
static_assert(sizeof kInstanceNames / sizeof kInstanceNames[0] == kInstanceBuiltinVariableCount);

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

const char* const kPlatformNames[] = {
    "os_type", "os_device", "os_version", "os_browser", "browser_width", "browser_height",
};

template <size_t N>
constexpr int32_t CountOf(const char* const (&)[N]) {
    return static_cast<int32_t>(N);
}

void AddAll(const char* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const BuiltinVariableDef* def = BuiltinVariable_FindDef(names[i]);
        // Every name has a definition (the tests check it); a missing one
        // would still take its id, reading as nothing and refusing writes.
        Variable_BuiltIn_Add(names[i], def ? def->getter : nullptr, def ? def->setter : nullptr);
    }
}

// The working directory, a memory-manager text; null when none is set.
char* g_workingDirectory = nullptr;

}  // namespace

const BuiltinVariableDef* BuiltinVariable_FindDef(const char* name) {
    if (!name) return nullptr;
    const BuiltinVariableDefTable tables[] = {InstanceVariables_Defs(), PhysicsVariables_Defs(),
                                              ProcessVariables_Defs(), RoomVariables_Defs()};
    for (const BuiltinVariableDefTable& t : tables) {
        for (int32_t i = 0; i < t.count; ++i)
            if (std::strcmp(t.defs[i].name, name) == 0) return &t.defs[i];
    }
    return nullptr;
}

void Variable_BuiltIn_Init() {
    Variable_BuiltIn_ResetTable();
    Variable_BuiltIn_AddInstanceVariables();
    Variable_BuiltIn_AddGlobalVariables();
}

void Variable_BuiltIn_AddInstanceVariables() { AddAll(kInstanceNames, CountOf(kInstanceNames)); }

void Variable_BuiltIn_AddGlobalVariables() {
    Variable_BuiltIn_FirstGlobal = g_BuiltinVariableCount;
    AddAll(kGlobalNames, CountOf(kGlobalNames));
    Variable_BuiltIn_AddPlatformVariables();
}

void Variable_BuiltIn_AddPlatformVariables() { AddAll(kPlatformNames, CountOf(kPlatformNames)); }

const char* const* Variable_BuiltIn_InstanceNames(int32_t* count) {
    if (count) *count = CountOf(kInstanceNames);
    return kInstanceNames;
}
const char* const* Variable_BuiltIn_GlobalNames(int32_t* count) {
    if (count) *count = CountOf(kGlobalNames);
    return kGlobalNames;
}
const char* const* Variable_BuiltIn_PlatformNames(int32_t* count) {
    if (count) *count = CountOf(kPlatformNames);
    return kPlatformNames;
}

bool Variable_BuiltIn_GlobalGet(CInstance* global, int32_t id, int32_t arrayIndex, ScriptValue& result) {
    if (id < Variable_BuiltIn_FirstGlobal || id >= g_BuiltinVariableCount) {
        result.SetUndefined();
        return true;
    }
    result.Free();
    result.InitUnset();
    return g_BuiltinVariables[id].getter(global, arrayIndex, result);
}

bool Variable_BuiltIn_GlobalSet(CInstance* global, int32_t id, int32_t arrayIndex, const ScriptValue& value) {
    if (id < Variable_BuiltIn_FirstGlobal || id >= g_BuiltinVariableCount) return false;
    const BuiltinVariableEntry& e = g_BuiltinVariables[id];
    if (!e.settable || !e.setter) return false;
    return e.setter(global, arrayIndex, value);
}

// ---------------------------------------------------------------------------
// Working directory

void Variable_SetWorkingDirectory(const char* path) {
    if (g_workingDirectory || !path) return;
    const char* sep = std::strrchr(path, '/');
    if (!sep) sep = std::strrchr(path, '\\');
    // Up to and including the separator. A path whose only separator is its
    // first character lies in the root folder, so that gives "/" (not empty).
    const size_t keep = sep ? static_cast<size_t>(sep - path) + 1 : 0;
    auto* dir = static_cast<char*>(MM_ALLOC(keep + 1, false));
    if (!dir) return;
    std::memcpy(dir, path, keep);
    dir[keep] = '\0';
    g_workingDirectory = dir;
    if (keep == 0) return;
    static const char kRule[] = "#########################################################################";
    static_assert(sizeof kRule == 74, "73 characters");
    DebugConsole_Output("%s\n", kRule);
    DebugConsole_Output("####!!!!$$$$$$ pwd - %s\n", dir);
    DebugConsole_Output("%s\n", kRule);
}

const char* Variable_GetWorkingDirectory() { return g_workingDirectory; }

void Variable_FreeWorkingDirectory() {
    MM_FREE(g_workingDirectory);
    g_workingDirectory = nullptr;
}

void ScriptValue_SetDirectoryPart(ScriptValue& value, const char* text, size_t length) {
    if (!text) length = 0;
    const bool addSeparator = length > 0 && text[length - 1] != '/' && text[length - 1] != '\\';
    const size_t total = length + (addSeparator ? 1 : 0);
    SharedString* s = SharedString::Create();
    if (s) {
        s->InitWithLength(total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total));
        if (s->text && static_cast<size_t>(s->length) == total) {
            if (length) std::memcpy(s->text, text, length);
            if (addSeparator) s->text[length] = '/';
        }
    }
    value.Free();
    value.flags = 0;
    value.kind = kKindString;
    value.str = s;
}

void ScriptValue_SetDirectory(ScriptValue& value, const char* text) {
    ScriptValue_SetDirectoryPart(value, text, text ? std::strlen(text) : 0);
}
