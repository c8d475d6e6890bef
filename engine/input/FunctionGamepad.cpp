// The gamepad module's registrar: its names in their order (the call
// numbering), then the routines of the legacy joystick names, the frame's
// joystick events. The mapping list is made later in start-up, once the
// game's name has fixed the save area its file may be in.
#include "engine/input/GamepadBuiltins.h"

void Function_Gamepad_Init() {
    using namespace gamepad;
    static const BuiltinRow kRows[] = {
        {"gamepad_is_supported", F_GamepadIsSupported, 0},
        {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0},
        {"gamepad_is_connected", F_GamepadIsConnected, 1},
        {"gamepad_get_description", F_GamepadGetDescription, 1},
        {"gamepad_get_guid", F_GamepadGetGUID, 1},
        {"gamepad_get_mapping", F_GamepadGetMapping, 1},
        {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1},
        {"gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2},
        {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1},
        {"gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2},
        {"gamepad_button_count", F_GamepadButtonCount, 1},
        {"gamepad_axis_count", F_GamepadAxisCount, 1},
        {"gamepad_hat_count", F_GamepadHatCount, 1},
        {"gamepad_button_check", F_GamepadButtonCheck, 2},
        {"gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2},
        {"gamepad_button_check_released", F_GamepadButtonCheckReleased, 2},
        {"gamepad_button_value", F_GamepadButtonValue, 2},
        {"gamepad_axis_value", F_GamepadAxisValue, 2},
        {"gamepad_hat_value", F_GamepadHatValue, 2},
        {"gamepad_set_vibration", F_GamepadSetVibration, 3},
        {"gamepad_set_colour", F_GamepadSetColour, 2},
        {"gamepad_set_color", F_GamepadSetColour, 2},
        {"gamepad_get_option", F_GamepadGetOption, 2},
        {"gamepad_set_option", F_GamepadSetOption, 3},
        {"gamepad_test_mapping", F_GamepadTestMapping, 2},
        {"gamepad_remove_mapping", F_GamepadRemoveMapping, 1},
        {"gamepad_add_hardware_mapping_from_string", F_GamepadAddHardwareMappingFromString, 1},
        {"gamepad_add_hardware_mapping_from_file", F_GamepadAddHardwareMappingFromFile, 1},
        {"gamepad_get_hardware_mappings", F_GamepadGetHardwareMappings, 0},
    };
    static_assert(sizeof kRows / sizeof kRows[0] == 29);
    Function_AddRows(kRows);
    Joystick_ReplaceBuiltins();
    // A new run counts its objects' joystick events afresh on its first frame.
    Joystick_ResetEvents();
    Joystick_InstallEvents(true);
}
