// The graphics module's registrar.
#include "engine/runner/GraphicsBuiltins.h"

#include "engine/code/BuiltinTable.h"
#include "engine/runner/WindowBuiltins.h"

using namespace window_builtins;

// Hands the display and window built-ins to the built-in table as three constant tables, each row
// pairing a script name with its handler and an argument count. The handlers come from
// window_builtins; none is called here, only its address is stored. Rows go in from top to bottom
// and table after table, and that sequence is the call numbering, so the order of the rows and of
// the three calls matters as much as their content. Nothing is returned and no guard is kept, so a
// second call would submit the same rows again.
void Function_Graphics_Init() {
    // The number ending a row must agree with what its handler reads: display_get_width has 0,
    // display_set_size has 2 and display_set_all has 4. A new row placed between others moves the
    // rows below it on by one.
    static const BuiltinRow kDisplayRows[] = {
        {"display_get_width", F_DisplayGetWidth, 0},
        {"display_get_height", F_DisplayGetHeight, 0},
        {"display_get_colordepth", F_DisplayGetColourDepth, 0},
        {"display_get_frequency", F_DisplayGetFrequency, 0},
        {"display_get_orientation", F_DisplayGetOrientation, 0},
        {"display_set_size", F_DisplaySetSize, 2},
        {"display_set_colordepth", F_DisplaySetColourDepth, 1},
        {"display_set_frequency", F_DisplaySetFrequency, 1},
        {"display_set_all", F_DisplaySetAll, 4},
        {"display_test_all", F_DisplayTestAll, 4},
        {"display_reset", F_DisplayReset, 2},
        {"display_mouse_get_x", F_DisplayMouseGetX, 0},
        {"display_mouse_get_y", F_DisplayMouseGetY, 0},
        {"display_mouse_set", F_DisplayMouseSet, 2},
    };
    // These 14 rows go in before the pacing rows. Joining the two display tables would close up
    // the place between display_mouse_set and display_get_windows_vertex_buffer_method.
    Function_AddRows(kDisplayRows);
    // draw_enable_drawevent comes here, with the draw-state built-ins.
    static const BuiltinRow kDisplayPacingRows[] = {
        {"display_get_windows_vertex_buffer_method", F_DisplayGetWindowsVertexBufferMethod, 0},
        {"display_get_windows_alternate_sync", F_DisplayGetWindowsAlternateSync, 0},
        {"display_set_windows_vertex_buffer_method", F_DisplaySetWindowsVertexBufferMethod, 1},
        {"display_set_windows_alternate_sync", F_DisplaySetWindowsAlternateSync, 1},
        {"display_set_ui_visibility", F_DisplaySetUiVisibility, 1},
        {"display_set_timing_method", F_DisplaySetTimingMethod, 1},
        {"display_get_timing_method", F_DisplayGetTimingMethod, 0},
        {"display_set_sleep_margin", F_DisplaySetSleepMargin, 1},
        {"display_get_sleep_margin", F_DisplayGetSleepMargin, 0},
    };
    // Nine more rows, so window_set_visible below is the 24th row handed over (14 + 9 + 1).
    Function_AddRows(kDisplayPacingRows);
    // The color and colour spellings are separate rows sharing one handler, so each takes its own
    // place in the order; dropping one would shift the later names. The window_view_ mouse rows
    // have one argument more than their window_views_ counterparts: 1 against 0 to get, 3 against
    // 2 to set.
    static const BuiltinRow kWindowRows[] = {
        {"window_set_visible", F_WindowSetVisible, 1},
        {"window_get_visible", F_WindowGetVisible, 0},
        {"window_set_fullscreen", F_WindowSetFullscreen, 1},
        {"window_get_fullscreen", F_WindowGetFullscreen, 0},
        {"window_set_showborder", F_WindowSetShowBorder, 1},
        {"window_get_showborder", F_WindowGetShowBorder, 0},
        {"window_set_showicons", F_WindowSetShowIcons, 1},
        {"window_get_showicons", F_WindowGetShowIcons, 0},
        {"window_set_stayontop", F_WindowSetStayOnTop, 1},
        {"window_get_stayontop", F_WindowGetStayOnTop, 0},
        {"window_set_sizeable", F_WindowSetSizeable, 1},
        {"window_get_sizeable", F_WindowGetSizeable, 0},
        {"window_set_caption", F_WindowSetCaption, 1},
        {"window_get_caption", F_WindowGetCaption, 0},
        {"window_set_cursor", F_WindowSetCursor, 1},
        {"window_get_cursor", F_WindowGetCursor, 0},
        {"window_set_color", F_WindowSetColour, 1},
        {"window_set_colour", F_WindowSetColour, 1},
        {"window_get_color", F_WindowGetColour, 0},
        {"window_get_colour", F_WindowGetColour, 0},
        {"window_set_min_width", F_WindowSetMinWidth, 1},
        {"window_set_max_width", F_WindowSetMaxWidth, 1},
        {"window_set_min_height", F_WindowSetMinHeight, 1},
        {"window_set_max_height", F_WindowSetMaxHeight, 1},
        {"window_set_position", F_WindowSetPosition, 2},
        {"window_set_size", F_WindowSetSize, 2},
        {"window_set_rectangle", F_WindowSetRectangle, 4},
        {"window_center", F_WindowCenter, 0},
        {"window_default", F_WindowDefault, 0},
        {"window_get_x", F_WindowGetX, 0},
        {"window_get_y", F_WindowGetY, 0},
        {"window_get_width", F_WindowGetWidth, 0},
        {"window_get_height", F_WindowGetHeight, 0},
        {"window_get_visible_rects", F_WindowGetVisibleRects, 4},
        {"window_mouse_get_x", F_WindowMouseGetX, 0},
        {"window_mouse_get_y", F_WindowMouseGetY, 0},
        {"window_mouse_set", F_WindowMouseSet, 2},
        {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1},
        {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1},
        {"window_view_mouse_set", F_WindowViewMouseSet, 3},
        {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0},
        {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0},
        {"window_views_mouse_set", F_WindowViewsMouseSet, 2},
    };
    // Last in the sequence: a row appended at the end of this table leaves the place of every row
    // above it unchanged.
    Function_AddRows(kWindowRows);
}
