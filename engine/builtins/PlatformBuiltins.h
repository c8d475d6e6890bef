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
void Zarnic_Functions_Register();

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
void Zarnic_OrientationLockFlags(bool fromDisplay, OrientationFlags* out);

namespace zarnic {
#define ZARNIC_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
ZARNIC_BUILTIN(F_ApplicationSurfaceEnable);
ZARNIC_BUILTIN(F_ApplicationSurfaceIsEnabled);
ZARNIC_BUILTIN(F_ApplicationSurfaceDrawEnable);
ZARNIC_BUILTIN(F_OSLockOrientation);
ZARNIC_BUILTIN(F_DisplayGetGuiWidth);
ZARNIC_BUILTIN(F_DisplayGetGuiHeight);
ZARNIC_BUILTIN(F_DisplaySetGuiSize);
ZARNIC_BUILTIN(F_DisplaySetGuiMaximise);
ZARNIC_BUILTIN(F_DeviceMouseXToGui);
ZARNIC_BUILTIN(F_DeviceMouseYToGui);
ZARNIC_BUILTIN(F_DeviceMouseRawX);
ZARNIC_BUILTIN(F_DeviceMouseRawY);
ZARNIC_BUILTIN(F_WindowHasFocus);
ZARNIC_BUILTIN(F_VirtualKeyAdd);
ZARNIC_BUILTIN(F_VirtualKeyDelete);
ZARNIC_BUILTIN(F_VirtualKeyShow);
ZARNIC_BUILTIN(F_VirtualKeyHide);
ZARNIC_BUILTIN(F_Base64Encode);
ZARNIC_BUILTIN(F_Base64Decode);
ZARNIC_BUILTIN(F_MD5StringUTF8);
ZARNIC_BUILTIN(F_MD5StringUnicode);
ZARNIC_BUILTIN(F_SHA1StringUTF8);
ZARNIC_BUILTIN(F_SHA1StringUnicode);
ZARNIC_BUILTIN(F_OSIsPaused);
ZARNIC_BUILTIN(F_GetTimer);
ZARNIC_BUILTIN(F_UrlGetDomain);
ZARNIC_BUILTIN(F_ReturnOne);
ZARNIC_BUILTIN(F_ReturnZero);
ZARNIC_BUILTIN(F_ReturnMinusOne);
ZARNIC_BUILTIN(F_ReturnEmptyString);
#undef ZARNIC_BUILTIN
}  // namespace zarnic

// tsl_release_mode: the checked grid and vertex routines while the flag is
// set, the unchecked ones while it is clear.
void Runner_SetReleaseMode(bool debugChecks);
bool Runner_DebugChecks();
