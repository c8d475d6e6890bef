// The interaction module's registrar. The joystick names and those of the
// message, input and high-score dialogs are added without a routine; the
// modules that own those devices and dialogs fill them in (Function_Replace).
#include "engine/input/InteractionBuiltins.h"
#include "engine/datafile/GameHeader.h"
#include "engine/system/Dialogs.h"

void Function_Interaction_Init() {
    using namespace interaction;
    Dialog_SetCaption(kDefaultDisplayName);
    static const BuiltinRow kRows[] = {
        // Splash and show
        {"splash_set_caption", F_SplashSetCaption, 1},
        {"splash_set_fullscreen", F_SplashSetFullscreen, 1},
        {"splash_set_border", F_SplashSetBorder, 1},
        {"splash_set_size", F_SplashSetSize, 2},
        {"splash_set_adapt", F_SplashSetAdapt, 1},
        {"splash_set_top", F_SplashSetTop, 1},
        {"splash_set_color", F_SplashSetColour, 1},
        {"splash_set_main", F_SplashSetMain, 1},
        {"splash_set_scale", F_SplashSetScale, 1},
        {"splash_set_cursor", F_SplashSetCursor, 1},
        {"splash_set_interrupt", F_SplashSetInterrupt, 1},
        {"splash_set_stop_key", F_SplashSetStopKey, 1},
        {"splash_set_stop_mouse", F_SplashSetStopMouse, 1},
        {"splash_show_image", F_SplashShowImage, 2},
        {"splash_show_text", F_SplashShowText, 2},
        {"splash_show_video", F_SplashShowVideo, 2},
        {"show_image", F_ShowImage, 3},
        {"show_video", F_ShowVideo, 3},
        {"show_text", F_ShowText, 4},
        {"show_info", F_ShowInfo, 1},
        {"load_info", F_LoadInfo, 1},
        // Messages and questions
        {"show_message", nullptr, 1},
        {"show_message_ext", F_ShowMessageExt, 4},
        {"show_question", nullptr, 1},
        {"show_error", F_ShowError, 2},
        {"show_message_async", nullptr, 1},
        {"show_question_async", nullptr, 1},
        {"get_integer", nullptr, 2},
        {"get_string", nullptr, 2},
        {"get_integer_async", nullptr, 2},
        {"get_string_async", nullptr, 2},
        {"get_login_async", nullptr, 2},
        // High scores
        {"highscore_add", nullptr, 2},
        {"highscore_add_current", nullptr, 0},
        {"highscore_clear", nullptr, 0},
        {"highscore_name", nullptr, 1},
        {"highscore_value", nullptr, 1},
        {"draw_highscore", nullptr, 4},
        {"highscore_set_background", nullptr, 1},
        {"highscore_set_border", nullptr, 1},
        {"highscore_set_colors", nullptr, 3},
        {"highscore_set_font", nullptr, 3},
        {"highscore_set_strings", nullptr, 3},
        {"highscore_show", nullptr, 1},
        {"highscore_show_ext", nullptr, 7},
        // Message settings
        {"message_alpha", F_MessageAlpha, 1},
        {"message_background", F_MessageBackground, 1},
        {"message_button", F_MessageButton, 1},
        {"message_button_font", F_MessageButtonFont, 4},
        {"message_caption", F_MessageCaption, 2},
        {"message_input_color", F_MessageInputColour, 1},
        {"message_input_font", F_MessageInputFont, 4},
        {"message_mouse_color", F_MessageMouseColour, 1},
        {"message_position", F_MessagePosition, 2},
        {"message_size", F_MessageSize, 2},
        {"message_text_font", F_MessageTextFont, 4},
        // Menus
        {"show_menu", F_ShowMenu, 2},
        {"show_menu_pos", F_ShowMenuPos, 4},
        // get_* dialogs
        {"get_color", F_GetColour, 1},
        {"get_open_filename", F_GetOpenFilename, 2},
        {"get_open_filename_ext", F_GetOpenFilenameExt, 4},
        {"get_save_filename", F_GetSaveFilename, 2},
        {"get_save_filename_ext", F_GetSaveFilenameExt, 4},
        {"get_directory", F_GetDirectory, 1},
        {"get_directory_alt", F_GetDirectoryAlt, 2},
        // Keyboard
        {"keyboard_check", F_KeyboardCheck, 1},
        {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
        {"keyboard_check_released", F_KeyboardCheckReleased, 1},
        {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
        {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
        {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
        {"keyboard_key_press", F_KeyboardKeyPress, 1},
        {"keyboard_key_release", F_KeyboardKeyRelease, 1},
        {"keyboard_get_map", F_KeyboardGetMap, 1},
        {"keyboard_set_map", F_KeyboardSetMap, 2},
        {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
        // Mouse
        {"mouse_check_button", F_MouseCheckButton, 1},
        {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
        {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
        {"mouse_wheel_up", F_MouseWheelUp, 0},
        {"mouse_wheel_down", F_MouseWheelDown, 0},
        {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 1},
        // Virtual keyboard
        {"keyboard_virtual_show", F_KeyboardVirtualShow, 4},
        {"keyboard_virtual_hide", F_KeyboardVirtualHide, 0},
        {"keyboard_virtual_status", F_KeyboardVirtualStatus, 0},
        {"keyboard_virtual_height", F_KeyboardVirtualHeight, 0},
        // Joysticks
        {"joystick_exists", nullptr, 1},
        {"joystick_direction", nullptr, 1},
        {"joystick_name", nullptr, 1},
        {"joystick_axes", nullptr, 1},
        {"joystick_buttons", nullptr, 1},
        {"joystick_has_pov", nullptr, 1},
        {"joystick_check_button", nullptr, 2},
        {"joystick_xpos", nullptr, 1},
        {"joystick_ypos", nullptr, 1},
        {"joystick_zpos", nullptr, 1},
        {"joystick_rpos", nullptr, 1},
        {"joystick_upos", nullptr, 1},
        {"joystick_vpos", nullptr, 1},
        {"joystick_pov", nullptr, 1},
        // Clearing and waiting
        {"keyboard_clear", F_KeyboardClear, 1},
        {"mouse_clear", F_MouseClear, 1},
        {"io_clear", F_IoClear, 0},
        {"io_handle", F_IoHandle, 0},
        {"keyboard_wait", F_KeyboardWait, 0},
        {"mouse_wait", F_MouseWait, 0},
        // Browser and GPIO
        {"browser_input_capture", F_BrowserInputCapture, 1},
        {"gpio_set", F_Nothing, 2},
        {"gpio_clear", F_Nothing, 1},
        {"gpio_get", F_Nothing, 1},
        {"gpio_set_mode", F_Nothing, 2},
        {"F_GPIO_Set_Function", F_Nothing, 2},
    };
    static_assert(sizeof kRows / sizeof kRows[0] == 112);
    Function_AddRows(kRows);
}
