// The graphics module's registrar.
#include "engine/builtins/GraphicsBuiltins.h"

#include "engine/builtins/DrawBuiltins.h"
#include "engine/builtins/WindowBuiltins.h"
#include "engine/code/BuiltinTable.h"

using namespace draw_builtins;
using namespace window_builtins;

void Function_Graphics_Init() {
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
    Function_AddRows(kDisplayRows);
    static const BuiltinRow kDrawEventRows[] = {
        {"draw_enable_drawevent", F_DrawEnableDrawEvent, 1},
    };
    Function_AddRows(kDrawEventRows);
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
    Function_AddRows(kDisplayPacingRows);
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
    Function_AddRows(kWindowRows);
    static const BuiltinRow kDrawStateRows[] = {
        {"screen_save", F_ScreenSave, 1},
        {"screen_save_part", F_ScreenSavePart, 5},
        {"draw_getpixel", F_DrawGetPixel, 2},
        {"draw_getpixel_ext", F_DrawGetPixelExt, 2},
        {"draw_set_color", F_DrawSetColour, 1},
        {"draw_set_colour", F_DrawSetColour, 1},
        {"draw_set_alpha", F_DrawSetAlpha, 1},
        {"draw_get_color", F_DrawGetColour, 0},
        {"draw_get_colour", F_DrawGetColour, 0},
        {"draw_get_alpha", F_DrawGetAlpha, 0},
        {"make_color", F_MakeColour, 3},
        {"make_colour", F_MakeColour, 3},
        {"make_color_rgb", F_MakeColour, 3},
        {"make_colour_rgb", F_MakeColour, 3},
        {"make_color_hsv", F_MakeColourHSV, 3},
        {"make_colour_hsv", F_MakeColourHSV, 3},
        {"color_get_red", F_ColourGetRed, 1},
        {"colour_get_red", F_ColourGetRed, 1},
        {"color_get_green", F_ColourGetGreen, 1},
        {"colour_get_green", F_ColourGetGreen, 1},
        {"color_get_blue", F_ColourGetBlue, 1},
        {"colour_get_blue", F_ColourGetBlue, 1},
        {"color_get_hue", F_ColourGetHue, 1},
        {"colour_get_hue", F_ColourGetHue, 1},
        {"color_get_saturation", F_ColourGetSaturation, 1},
        {"colour_get_saturation", F_ColourGetSaturation, 1},
        {"color_get_value", F_ColourGetValue, 1},
        {"colour_get_value", F_ColourGetValue, 1},
        {"merge_color", F_MergeColour, 3},
        {"merge_colour", F_MergeColour, 3},
        {"draw_set_blend_mode", F_DrawSetBlendMode, 1},
        {"draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2},
        {"draw_set_color_write_enable", F_DrawSetColourWriteEnable, 4},
        {"draw_set_colour_write_enable", F_DrawSetColourWriteEnable, 4},
        {"draw_set_alpha_test", F_DrawSetAlphaTest, 1},
        {"draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRefValue, 1},
        {"draw_get_alpha_test", F_DrawGetAlphaTest, 0},
        {"draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRefValue, 0},
        {"draw_clear", F_DrawClear, 1},
        {"draw_clear_alpha", F_DrawClearAlpha, 2},
    };
    Function_AddRows(kDrawStateRows);
    static const BuiltinRow kShapeRows[] = {
        {"draw_point", F_DrawPoint, 2},
        {"draw_line", F_DrawLine, 4},
        {"draw_line_width", F_DrawLineWidth, 5},
        {"draw_rectangle", F_DrawRectangle, 5},
        {"draw_roundrect", F_DrawRoundRect, 5},
        {"draw_roundrect_ext", F_DrawRoundRectExt, 7},
        {"draw_triangle", F_DrawTriangle, 7},
        {"draw_circle", F_DrawCircle, 4},
        {"draw_ellipse", F_DrawEllipse, 5},
        {"draw_arrow", F_DrawArrow, 5},
        {"draw_button", F_DrawButton, 5},
        {"draw_healthbar", F_DrawHealthbar, 11},
        {"draw_path", F_DrawPath, 4},
        {"draw_point_color", F_DrawPointColour, 3},
        {"draw_point_colour", F_DrawPointColour, 3},
        {"draw_line_color", F_DrawLineColour, 6},
        {"draw_line_colour", F_DrawLineColour, 6},
        {"draw_line_width_color", F_DrawLineWidthColour, 7},
        {"draw_line_width_colour", F_DrawLineWidthColour, 7},
        {"draw_rectangle_color", F_DrawRectangleColour, 9},
        {"draw_rectangle_colour", F_DrawRectangleColour, 9},
        {"draw_roundrect_color", F_DrawRoundRectColour, 7},
        {"draw_roundrect_colour", F_DrawRoundRectColour, 7},
        {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 9},
        {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 9},
        {"draw_triangle_color", F_DrawTriangleColour, 10},
        {"draw_triangle_colour", F_DrawTriangleColour, 10},
        {"draw_circle_color", F_DrawCircleColour, 6},
        {"draw_circle_colour", F_DrawCircleColour, 6},
        {"draw_ellipse_color", F_DrawEllipseColour, 7},
        {"draw_ellipse_colour", F_DrawEllipseColour, 7},
    };
    Function_AddRows(kShapeRows);
    static const BuiltinRow kCirclePrecisionRows[] = {
        {"draw_get_circle_precision", F_DrawGetCirclePrecision, 0},
        {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1},
    };
    Function_AddRows(kCirclePrecisionRows);
    static const BuiltinRow kPrimitiveRows[] = {
        {"draw_primitive_begin", F_DrawPrimitiveBegin, 1},
        {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2},
        {"draw_primitive_end", F_DrawPrimitiveEnd, 0},
        {"draw_vertex", F_DrawVertex, 2},
        {"draw_vertex_color", F_DrawVertexColour, 4},
        {"draw_vertex_colour", F_DrawVertexColour, 4},
        {"draw_vertex_texture", F_DrawVertexTexture, 4},
        {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6},
        {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6},
    };
    Function_AddRows(kPrimitiveRows);
    GraphicsRows_TextureCoordinates();
    static const BuiltinRow kTextRows[] = {
        {"draw_get_font", F_DrawGetFont, 0},
        {"draw_set_font", F_DrawSetFont, 1},
        {"draw_get_halign", F_DrawGetHAlign, 0},
        {"draw_set_halign", F_DrawSetHAlign, 1},
        {"draw_get_valign", F_DrawGetVAlign, 0},
        {"draw_set_valign", F_DrawSetVAlign, 1},
        {"string_width", F_StringWidth, 1},
        {"string_height", F_StringHeight, 1},
        {"string_width_ext", F_StringWidthExt, 3},
        {"string_height_ext", F_StringHeightExt, 3},
        {"draw_text", F_DrawText, 3},
        {"draw_text_ext", F_DrawTextExt, 5},
        {"draw_text_transformed", F_DrawTextTransformed, 6},
        {"draw_text_ext_transformed", F_DrawTextExtTransformed, 8},
        {"draw_text_color", F_DrawTextColour, 8},
        {"draw_text_colour", F_DrawTextColour, 8},
        {"draw_text_ext_color", F_DrawTextExtColour, 10},
        {"draw_text_ext_colour", F_DrawTextExtColour, 10},
        {"draw_text_transformed_color", F_DrawTextTransformedColour, 11},
        {"draw_text_transformed_colour", F_DrawTextTransformedColour, 11},
        {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour, 13},
        {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour, 13},
    };
    Function_AddRows(kTextRows);
    static const BuiltinRow kCollisionShapeRows[] = {
        {"collision_shape", F_CollisionShape, 9},
    };
    Function_AddRows(kCollisionShapeRows);
    GraphicsRows_DrawSelfSprite();
    static const BuiltinRow kVectorShapeRows[] = {
        {"draw_shape", F_DrawShape, 12},
        {"draw_shape_string", F_DrawShapeString, 11},
    };
    Function_AddRows(kVectorShapeRows);
    GraphicsRows_SpriteBackgroundDraws();
    static const BuiltinRow kCornerIdRows[] = {
        {"shader_enable_corner_id", F_ShaderEnableCornerId, 1},
    };
    Function_AddRows(kCornerIdRows);
    GraphicsRows_LegacyTiles();
    GraphicsRows_Surfaces();
    // The two skeleton blend-mode switches sit among the skeleton names.
    GraphicsRows_SkeletonsBeforeBlend();
    static const BuiltinRow kSkeletonBlendRows[] = {
        {"draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendModes, 1},
        {"draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendModes, 0},
    };
    Function_AddRows(kSkeletonBlendRows);
    GraphicsRows_SkeletonsAfterBlend();
    static const BuiltinRow kSwfRows[] = {
        {"draw_enable_swf_aa", F_DrawEnableSwfAA, 1},
        {"draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1},
        {"draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0},
    };
    Function_AddRows(kSwfRows);
}
