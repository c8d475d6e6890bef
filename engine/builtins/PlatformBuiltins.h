// The platform-facing built-ins: application surface and GUI size, device to
// GUI conversion, virtual keys, Base64 and digests, the timer, the pause event
// and the fixed answers of this platform. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"

class CInstance;

// Registers the module's names (called once while the built-ins are set up).
// Names whose routines the OS layer and the services provide are added without
// a routine; those modules fill them in with Function_Replace.
void PlatformBuiltins_Register();

// Each code point of the UTF-8 text as one 16-bit unit; a code point above
// U+FFFF gives its low 16 bits and then the bits above. A zero unit ends it.
void UTF8_ToUTF16(const char* text, std::vector<uint16_t>& out);

// Base64 (standard alphabet, "=" padding, no line breaks).
std::string Base64_Encode(const uint8_t* bytes, size_t length);
// Stops at the first "=" or at the first character outside the alphabet.
std::vector<uint8_t> Base64_Decode(const char* text);

// Lower-case hexadecimal digests.
std::string Digest_MD5Hex(const void* bytes, size_t length);
std::string Digest_SHA1Hex(const void* bytes, size_t length);
// Over the UTF-16 units of the text, 2 bytes per unit little-endian, no terminator.
std::string Digest_MD5UnicodeHex(const char* text);
std::string Digest_SHA1UnicodeHex(const char* text);

// url_open's core: a bare file name (no ":" or a drive letter's) is opened as
// "file:/" and its save-area or bundle path; "file:/" addresses are refused;
// anything else goes to the desktop opener. 0 on success, 1 on failure.
int32_t Url_Open(const char* text);

// The four flags os_lock_orientation hands to the platform: those of the
// display's current orientation, or those of options.ini.
struct OrientationFlags;
void Platform_OrientationLockFlags(bool fromDisplay, OrientationFlags* out);

namespace platform_builtins {
#define PLATFORM_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
PLATFORM_BUILTIN(F_ApplicationSurfaceEnable);
PLATFORM_BUILTIN(F_ApplicationSurfaceIsEnabled);
PLATFORM_BUILTIN(F_ApplicationSurfaceDrawEnable);
PLATFORM_BUILTIN(F_OSLockOrientation);
PLATFORM_BUILTIN(F_DisplayGetGuiWidth);
PLATFORM_BUILTIN(F_DisplayGetGuiHeight);
PLATFORM_BUILTIN(F_DisplaySetGuiSize);
PLATFORM_BUILTIN(F_DisplaySetGuiMaximise);
PLATFORM_BUILTIN(F_DeviceMouseXToGui);
PLATFORM_BUILTIN(F_DeviceMouseYToGui);
PLATFORM_BUILTIN(F_DeviceMouseRawX);
PLATFORM_BUILTIN(F_DeviceMouseRawY);
PLATFORM_BUILTIN(F_WindowHasFocus);
PLATFORM_BUILTIN(F_VirtualKeyAdd);
PLATFORM_BUILTIN(F_VirtualKeyDelete);
PLATFORM_BUILTIN(F_VirtualKeyShow);
PLATFORM_BUILTIN(F_VirtualKeyHide);
PLATFORM_BUILTIN(F_Base64Encode);
PLATFORM_BUILTIN(F_Base64Decode);
PLATFORM_BUILTIN(F_MD5StringUTF8);
PLATFORM_BUILTIN(F_MD5StringUnicode);
PLATFORM_BUILTIN(F_SHA1StringUTF8);
PLATFORM_BUILTIN(F_SHA1StringUnicode);
PLATFORM_BUILTIN(F_OSIsPaused);
PLATFORM_BUILTIN(F_GetTimer);
PLATFORM_BUILTIN(F_UrlGetDomain);
PLATFORM_BUILTIN(F_ReturnOne);
PLATFORM_BUILTIN(F_ReturnZero);
PLATFORM_BUILTIN(F_ReturnMinusOne);
PLATFORM_BUILTIN(F_ReturnEmptyString);
#undef PLATFORM_BUILTIN
}  // namespace platform_builtins

// tsl_release_mode: the checked grid and vertex routines while the flag is
// set, the unchecked ones while it is clear.
void Runner_SetReleaseMode(bool debugChecks);
bool Runner_DebugChecks();
