// The operating-system constants both the built-in set and the platform's
// register, os_unknown to os_uwp: one list, so their values cannot part.
// Expanded inside a BuiltinConstantDef table whose conditions A (always) and
// V1 (only without the major-version switch) are in scope.
#pragma once

#define OPERATING_SYSTEM_CONSTANTS \
    {"os_unknown", -1, A},         \
    {"os_win32", 0, A},            \
    {"os_windows", 0, A},          \
    {"os_macosx", 1, A},           \
    {"os_psp", 2, V1},             \
    {"os_ios", 3, A},              \
    {"os_android", 4, A},          \
    {"os_symbian", 5, A},          \
    {"os_linux", 6, A},            \
    {"os_winphone", 7, A},         \
    {"os_tizen", 8, A},            \
    {"os_win8native", 9, A},       \
    {"os_wiiu", 10, A},            \
    {"os_3ds", 11, A},             \
    {"os_psvita", 12, A},          \
    {"os_bb10", 13, A},            \
    {"os_ps4", 14, A},             \
    {"os_xboxone", 15, A},         \
    {"os_ps3", 16, A},             \
    {"os_xbox360", 17, A},         \
    {"os_uwp", 18, A}
