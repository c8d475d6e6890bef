// The platform-facing built-ins of PlatformBuiltins.h.
#include "engine/builtins/PlatformBuiltins.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/builtins/GraphicsArrays.h"
#include "engine/builtins/ServiceStubs.h"
#include "engine/graphics/VertexBufferBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/Utf8.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/GameHeader.h"
#include "engine/draw/FrameDraw.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsMap.h"
#include "engine/graphics/Surface.h"
#include "engine/input/InputState.h"
#include "engine/input/VirtualKeys.h"
#include "engine/io/Checksums.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerCalls.h"
#include "engine/runstate/RunnerSettings.h"
#include "engine/system/AchievementCache.h"
#include "engine/system/OSQueries.h"
#include "engine/system/PauseEvent.h"
#include "engine/system/ScriptCallbackQueue.h"
#include "engine/system/WindowState.h"

namespace {

// A character's position is its 6-bit value. Base64_Encode indexes this string and Base64Value
// works the same mapping backwards, so the two must change together.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Device numbers 0 to 9 are accepted by the GUI position built-ins.
constexpr int32_t kRawDevices = 10;
// Written through Runner_SetReleaseMode, which also switches the grid accessors and vertex
// writers. Assigning it directly would leave those out of step.
bool g_debugChecks = true;

// Gives the 6-bit value of one character: 'A' is 0, 'a' is 26, '0' is 52. The answer -1 tells
// Base64_Decode to stop.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string Hex(const uint8_t* bytes, size_t n) {
    std::string out(n * 2, '\0');
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        // The high half of the byte comes first, and both digits are always written, so byte 10
        // gives "0a" and the text is exactly twice as long as the input.
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}

// Lays the 16-bit units out low byte first whatever the host's byte order, so the digests agree
// across machines. "A" becomes the bytes 0x41 0x00, and a null text gives no bytes.
std::vector<uint8_t> UnicodeBytes(const char* text) {
    std::vector<uint16_t> units;
    UTF8_ToUTF16(text, units);
    // The test for empty keeps the subtraction from wrapping to a huge size_t.
    const size_t count = units.empty() ? 0 : units.size() - 1;  // no terminator
    std::vector<uint8_t> bytes(count * 2);
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    return bytes;
}

bool GuiDisplayUp() {
    // The projection needs a window to measure; before one exists the
    // settings are only stored and the first GUI draw builds it.
    return Window_GetWidth() > 0 && Window_GetHeight() > 0;
}

// A virtual-key handle (slot + 1) as a slot, or -1 after the error.
int32_t VirtualKeySlot(const ScriptValue* args) {
    const int32_t handle = Arg_GetInt32(args, 0);
    // The range is checked before VirtualKey_Get sees the index, so handle 0 never becomes slot
    // -1. Handle 3 means slot 2.
    if (handle < 1 || handle > VirtualKey_Count() || !VirtualKey_Get(handle - 1)) {
        Error_Report("Illegal virtual key handle", false);
        return -1;
    }
    return handle - 1;
}

}  // namespace

// Replaces whatever out held. The result always ends with one zero unit, so a null or empty text
// gives a vector of size 1, which UnicodeBytes counts on.
void UTF8_ToUTF16(const char* text, std::vector<uint16_t>& out) {
    out.clear();
    if (text) {
        const char* cursor = text;
        while (*cursor) {
            // The decoder must move cursor forward itself, as nothing else in the loop does.
            const uint32_t cp = UTF8_DecodeChar(cursor);
            out.push_back(static_cast<uint16_t>(cp & 0xFFFF));
            if (cp > 0xFFFF) out.push_back(static_cast<uint16_t>(cp >> 16));
        }
    }
    out.push_back(0);
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indices, highest first. "Man" is
// 0x4D616E, which splits into 19, 22, 5 and 46 and gives "TWFu".
std::string Base64_Encode(const uint8_t* bytes, size_t length) {
    std::string out;
    // Enough for any length: 4 bytes reserve 8 characters and use all of them, 3 bytes reserve 8
    // and use 4.
    out.reserve(length / 3 * 4 + 4);
    size_t i = 0;
    // Written as a sum because length - 3 would wrap for inputs shorter than three bytes.
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    // One or two bytes remain here, or none. A single byte gives two characters and "==", two
    // bytes give three and "=": "M" becomes "TQ==" and "Ma" becomes "TWE=". The second byte is
    // read only when rest is 2.
    const size_t rest = length - i;
    if (rest > 0) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0u);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Collects 6 bits per character and emits a byte whenever 8 are ready. For "TWE=" the bit count
// runs 6, 12, 10: the second and third characters each release a byte, and the 2 bits left at "="
// are dropped. Null text gives an empty vector.
std::vector<uint8_t> Base64_Decode(const char* text) {
    std::vector<uint8_t> out;
    if (!text) return out;
    uint32_t acc = 0;
    int bits = 0;
    for (const char* p = text; *p; ++p) {
        const int v = Base64Value(*p);
        if (v < 0) break;  // "=" or anything outside the alphabet ends the data
        // acc is never cleared. Used bits move up and fall off the top, which is well defined for
        // an unsigned type, and the mask below picks out just the 8 wanted.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

std::string Digest_MD5Hex(const void* bytes, size_t length) {
    MD5Context context;
    MD5Init(&context);
    // With length 0 the update is skipped, so bytes may be null, as an empty vector's data() can
    // be. The result is then the digest of empty input, not an empty string.
    if (length) MD5Update(&context, bytes, length);
    MD5Final(&context);
    return Hex(context.digest, sizeof context.digest);
}

std::string Digest_SHA1Hex(const void* bytes, size_t length) {
    SHA1Context context;
    Sha1_Reset(&context);
    if (length) Sha1_AddBytes(&context, bytes, length);
    Sha1_Finish(&context);
    char text[41];
    // Each word prints as 8 digits and a terminator, and the next word overwrites that terminator.
    // The last one lands at index 40, hence the 41-byte buffer. Printing words as numbers puts the
    // high byte first on any host.
    for (int i = 0; i < 5; ++i) std::snprintf(text + 8 * i, 9, "%08x", context.intermediateHash[i]);
    return std::string(text, 40);
}

// Hashes the 16-bit form of the text, so the result differs from Digest_MD5Hex over the same
// non-empty string's UTF-8 bytes.
std::string Digest_MD5UnicodeHex(const char* text) {
    const std::vector<uint8_t> bytes = UnicodeBytes(text);
    return Digest_MD5Hex(bytes.data(), bytes.size());
}

std::string Digest_SHA1UnicodeHex(const char* text) {
    const std::vector<uint8_t> bytes = UnicodeBytes(text);
    return Digest_SHA1Hex(bytes.data(), bytes.size());
}

// A file's digest: the save area first, then the bundle; "" when it is in neither.
std::string FileDigest(const char* name, bool sha1) {
    // Stays 0 until one of the readers fills it in.
    size_t length = 0;
    char* data = nullptr;
    if (LoadSave_SaveFileExists(name)) {
        data = LoadSave_ReadSaveFile(name, &length);
    } else if (LoadSave_BundleFileExists(name)) {
        data = LoadSave_ReadBundleFile(name, &length);
    }
    // A file that cannot be read gives "" just like a missing one. A file that reads as a buffer
    // of length 0 still gets a real digest.
    if (!data) return std::string();
    std::string digest = sha1 ? Digest_SHA1Hex(data, length) : Digest_MD5Hex(data, length);
    // The reader's buffer belongs to this function and is released once the digest text has been
    // built.
    MM_FREE(data);
    return digest;
}

// Tells file names from addresses by the first colon. "notes.txt" has none and "c:/notes.txt" has
// it at index 1, so both are looked up as files; "mailto:" has it at index 6 and goes to the
// opener. Returns 1 when the text is refused here, otherwise whatever OpenURL returns.
int32_t Url_Open(const char* text) {
    if (!text) text = "";
    const char* colon = std::strchr(text, ':');
    if (!colon || colon == text + 1) {
        // A file name (a drive letter's colon included): the save area first, then the bundle.
        char path[1024] = {};
        // The tests must run in this order for a saved file to win over a bundled one of the same
        // name.
        if (LoadSave_SaveFileExists(text)) {
            LoadSave_ResolveSavePath(path, sizeof path, text);
        } else if (LoadSave_BundleFileExists(text)) {
            LoadSave_ResolveBundlePath(path, sizeof path, text);
        } else {
            Error_Report(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
                "included file.",
                false);
            return 1;
        }
        // The buffer starts zero-filled, so a path that was not resolved leaves it empty and
        // control falls through to opening the text as given.
        if (path[0]) {
            // An absolute path keeps its leading slash: "file:///home/..." names no host.
            std::string address = path[0] == '/' ? "file://" : "file:/";
            address += path;
            return OpenURL(address.c_str());
        }
    }
    // Refuses file addresses passed in by the script, in any letter case. Those built above have
    // already returned and never meet this test.
    if (strncasecmp(text, "file:/", 6) == 0) {
        Error_Report("file URI protocol not support.", false);
        return 1;
    }
    return OpenURL(text);
}

// The application surface's size when it was last switched off (-1: none).
namespace {
// Recorded and used by F_ApplicationSurfaceEnable. Both must be above 0 before they are applied.
int32_t g_surfaceRestoreWidth = -1;
int32_t g_surfaceRestoreHeight = -1;
}  // namespace

// Without fromDisplay the flags are copied whole from the game data and may combine several
// orientations. With it at most one is set: a display value of 2 sets only landscapeFlipped.
void Platform_OrientationLockFlags(bool fromDisplay, OrientationFlags* out) {
    if (!fromDisplay) {
        *out = GameData_Orientation();
        return;
    }
    // The display's orientation as one of display_landscape (0),
    // display_portrait (1), display_landscape_flipped (2) and
    // display_portrait_flipped (3); any other value locks nothing.
    const int32_t o = OS_GetDisplayOrientation();
    *out = OrientationFlags{};
    // The flags were cleared on the line before, so a value outside 0 to 3 leaves all four unset.
    out->landscape = o == 0;
    out->portrait = o == 1;
    out->landscapeFlipped = o == 2;
    out->portraitFlipped = o == 3;
}

namespace platform_builtins {

// Gives every routine below the one signature that the registration table needs. self and other
// stay unnamed because none of the routines use them; an unused argc, args or result is cast to
// void.
#define PLATFORM_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* /*self*/, CInstance* /*other*/, int argc, ScriptValue* args)

PLATFORM_BUILTIN(F_ApplicationSurfaceEnable) {
    (void)argc;
    (void)result;
    FrameState& frame = Frame_State();
    // Taken before the flag is overwritten, since both halves of the routine depend on the earlier
    // state.
    const bool wasEnabled = frame.appSurfaceEnabled;
    // The size is read while the surface is still enabled. Enabling it again when it is already on
    // also refreshes the stored size.
    if (wasEnabled) {
        g_surfaceRestoreWidth = Surface_GetApplicationWidth();
        g_surfaceRestoreHeight = Surface_GetApplicationHeight();
    }
    frame.appSurfaceEnabled = Arg_GetReal(args, 0) > 0.5;
    // Switched back on: the surface the frame makes again gets the size it
    // had, unless the game has asked for a size of its own meanwhile.
    RunCommon& common = Runner_Common();
    // The old size is restored only on a change from off to on, with a recorded size, no resize
    // already pending and no application surface in existence.
    if (!wasEnabled && frame.appSurfaceEnabled && g_surfaceRestoreWidth > 0 && g_surfaceRestoreHeight > 0 &&
        !common.applicationSurfaceResizePending && !Surface_Exists(Surface_GetApplicationSurface())) {
        // Only a resize request is left here; the surface itself is not created by this call.
        common.applicationSurfaceResizeWidth = g_surfaceRestoreWidth;
        common.applicationSurfaceResizeHeight = g_surfaceRestoreHeight;
        common.applicationSurfaceResizePending = true;
    }
}

PLATFORM_BUILTIN(F_ApplicationSurfaceDrawEnable) {
    (void)argc;
    (void)result;
    // As with the enable switch, exactly 0.5 counts as off.
    Runner_Common().applicationSurfaceAutoDraw = Arg_GetReal(args, 0) > 0.5;
}

PLATFORM_BUILTIN(F_ApplicationSurfaceIsEnabled) {
    (void)argc;
    (void)args;
    result.SetReal(Frame_State().appSurfaceEnabled ? 1.0 : 0.0);
}

PLATFORM_BUILTIN(F_DisplayGetGuiWidth) {
    (void)argc;
    (void)args;
    const float w = Frame_State().guiWidth;
    // A negative size means none was set, and the window's own width answers instead. Zero counts
    // as a set size and is returned as it is.
    result.SetReal(w >= 0.0f ? double(w) : OS_GetWindowWidth());
}

PLATFORM_BUILTIN(F_DisplayGetGuiHeight) {
    (void)argc;
    (void)args;
    const float h = Frame_State().guiHeight;
    result.SetReal(h >= 0.0f ? double(h) : OS_GetWindowHeight());
}

PLATFORM_BUILTIN(F_DisplaySetGuiSize) {
    (void)argc;
    // A fixed size and maximising exclude each other, so this call also clears the maximise flag,
    // the scales and the offsets that F_DisplaySetGuiMaximise may have left.
    FrameState& state = Frame_State();
    state.guiWidth = float(Arg_GetInt32(args, 0));
    state.guiHeight = float(Arg_GetInt32(args, 1));
    state.guiMaximise = false;
    state.guiMaxScaleX = state.guiMaxScaleY = 1.0f;
    state.guiOffsetX = state.guiOffsetY = kGuiOffsetUnset;
    // The projection is rebuilt at once when there is a window, after all the fields are in place.
    if (GuiDisplayUp()) GUI_SetupProjection();
    result.SetReal(0.0);
}

PLATFORM_BUILTIN(F_DisplaySetGuiMaximise) {
    (void)result;
    FrameState& state = Frame_State();
    state.guiMaximise = true;
    // Negative sizes mark the fixed size as unset, so the GUI size getters fall back to the
    // window.
    state.guiWidth = state.guiHeight = -1.0f;
    // Every argument is optional and read only if argc covers it. Scales default to 1 and offsets
    // to unset, so a call with two arguments sets just the scales.
    state.guiMaxScaleX = argc > 0 ? Arg_GetFloat(args, 0) : 1.0f;
    state.guiMaxScaleY = argc > 1 ? Arg_GetFloat(args, 1) : 1.0f;
    state.guiOffsetX = argc > 2 ? Arg_GetFloat(args, 2) : kGuiOffsetUnset;
    state.guiOffsetY = argc > 3 ? Arg_GetFloat(args, 3) : kGuiOffsetUnset;
    if (GuiDisplayUp()) GUI_SetupProjection();
}

PLATFORM_BUILTIN(F_DeviceMouseXToGui) {
    (void)argc;
    const int32_t device = Arg_GetInt32(args, 0);
    // A device outside the range leaves the result untouched.
    if (device < 0 || device >= kRawDevices) return;
    float gx, gy;
    // The transform takes a whole point, so both raw coordinates go in even though only x is
    // returned.
    GUI_TransformPoint(float(Device_GetRawX(device)), float(Device_GetRawY(device)), &gx, &gy);
    // floor rounds towards minus infinity: -0.5 gives -1, where a cast to integer would give 0.
    result.SetReal(std::floor(double(gx)));
}

PLATFORM_BUILTIN(F_DeviceMouseYToGui) {
    (void)argc;
    const int32_t device = Arg_GetInt32(args, 0);
    if (device < 0 || device >= kRawDevices) return;
    float gx, gy;
    GUI_TransformPoint(float(Device_GetRawX(device)), float(Device_GetRawY(device)), &gx, &gy);
    result.SetReal(std::floor(double(gy)));
}

PLATFORM_BUILTIN(F_DeviceMouseRawX) {
    (void)argc;
    result.SetReal(double(Device_GetRawX(Arg_GetInt32(args, 0))));
}

PLATFORM_BUILTIN(F_DeviceMouseRawY) {
    (void)argc;
    result.SetReal(double(Device_GetRawY(Arg_GetInt32(args, 0))));
}

PLATFORM_BUILTIN(F_WindowHasFocus) {
    (void)argc;
    (void)args;
    result.SetReal(Runner_Calls().WindowHasFocus() ? 1.0 : 0.0);
}

PLATFORM_BUILTIN(F_VirtualKeyAdd) {
    (void)argc;
    const int32_t x = Arg_GetInt32(args, 0), y = Arg_GetInt32(args, 1);
    const int32_t w = Arg_GetInt32(args, 2), h = Arg_GetInt32(args, 3);
    const int32_t key = Arg_GetInt32(args, 4);
    // The table has to exist before a free slot is looked for in it.
    VirtualKey_CreateTable();
    const int32_t slot = VirtualKey_FindFreeSlot();
    VirtualKey* vk = slot >= 0 ? VirtualKey_Get(slot) : nullptr;
    // Covers both a full table and a slot that cannot be fetched. The script gets -1, which
    // VirtualKeySlot would refuse as a handle.
    if (!vk) {
        result.SetReal(-1.0);
        return;
    }
    vk->x = x;
    vk->y = y;
    vk->w = w;
    vk->h = h;
    // The far edges are stored next to the size, so code that changes x, y, w or h must update
    // them as well. x 10 with w 64 gives right 74.
    vk->right = x + w;
    vk->bottom = y + h;
    vk->key = key;
    vk->button = 0;
    // Assigned rather than or-ed in, so a reused slot loses its old flags and the key stays
    // unshown until F_VirtualKeyShow.
    vk->flags = kVirtualKeyInUse;
    // Handles are one above the slot, so the first slot is handle 1 and 0 is never a valid handle.
    result.SetReal(double(slot + 1));
}

PLATFORM_BUILTIN(F_VirtualKeyDelete) {
    (void)argc;
    (void)result;
    const int32_t slot = VirtualKeySlot(args);
    // A slot of -1 means the error has already been reported, so there is nothing more to do. Show
    // and hide follow the same pattern.
    if (slot >= 0) VirtualKey_Delete(slot);
}

PLATFORM_BUILTIN(F_VirtualKeyShow) {
    (void)argc;
    (void)result;
    const int32_t slot = VirtualKeySlot(args);
    if (slot >= 0) VirtualKey_Get(slot)->flags |= kVirtualKeyVisible;
}

PLATFORM_BUILTIN(F_VirtualKeyHide) {
    (void)argc;
    (void)result;
    const int32_t slot = VirtualKeySlot(args);
    // ~ yields an int, and the cast brings the mask to 16 bits before it is applied. Other flags,
    // such as the in-use one, are kept.
    if (slot >= 0) VirtualKey_Get(slot)->flags &= uint16_t(~kVirtualKeyVisible);
}

PLATFORM_BUILTIN(F_Base64Encode) {
    (void)argc;
    const char* text = Arg_GetString(args, 0);
    // The length comes from strlen, so encoding stops at the first zero byte of the text.
    result.SetString(Base64_Encode(reinterpret_cast<const uint8_t*>(text), std::strlen(text)).c_str());
}

PLATFORM_BUILTIN(F_Base64Decode) {
    (void)argc;
    std::vector<uint8_t> bytes = Base64_Decode(Arg_GetString(args, 0));
    // The added zero also gives an empty decode a valid, empty string to return.
    bytes.push_back(0);  // the text ends at the first zero byte
    result.SetString(reinterpret_cast<const char*>(bytes.data()));
}

PLATFORM_BUILTIN(F_MD5StringUTF8) {
    (void)argc;
    const char* text = Arg_GetString(args, 0);
    result.SetString(Digest_MD5Hex(text, std::strlen(text)).c_str());
}

PLATFORM_BUILTIN(F_MD5StringUnicode) {
    (void)argc;
    result.SetString(Digest_MD5UnicodeHex(Arg_GetString(args, 0)).c_str());
}

PLATFORM_BUILTIN(F_SHA1StringUTF8) {
    (void)argc;
    const char* text = Arg_GetString(args, 0);
    result.SetString(Digest_SHA1Hex(text, std::strlen(text)).c_str());
}

PLATFORM_BUILTIN(F_SHA1StringUnicode) {
    (void)argc;
    result.SetString(Digest_SHA1UnicodeHex(Arg_GetString(args, 0)).c_str());
}

PLATFORM_BUILTIN(F_OSIsPaused) {
    (void)argc;
    (void)args;
    result.SetReal(PauseEvent_IsPaused() ? 1.0 : 0.0);
}

PLATFORM_BUILTIN(F_GetTimer) {
    (void)argc;
    (void)args;
    result.SetReal(double(Timing_Time()));
}

PLATFORM_BUILTIN(F_UrlGetDomain) {
    (void)argc;
    (void)args;
    result.SetString("localhost");
}

// This and the next three are constant answers shared by many table rows; a change here changes
// every script name bound to the routine.
PLATFORM_BUILTIN(F_ReturnOne) {
    (void)argc;
    (void)args;
    result.SetReal(1.0);
}

PLATFORM_BUILTIN(F_ReturnZero) {
    (void)argc;
    (void)args;
    result.SetReal(0.0);
}

PLATFORM_BUILTIN(F_ReturnMinusOne) {
    (void)argc;
    (void)args;
    result.SetReal(-1.0);
}

PLATFORM_BUILTIN(F_ReturnEmptyString) {
    (void)argc;
    (void)args;
    result.SetString("");
}

PLATFORM_BUILTIN(F_DisplayGetDpiX) {
    (void)argc;
    (void)args;
    result.SetReal(OS_GetDpiX());
}

PLATFORM_BUILTIN(F_DisplayGetDpiY) {
    (void)argc;
    (void)args;
    result.SetReal(OS_GetDpiY());
}

PLATFORM_BUILTIN(F_OSGetLanguage) {
    (void)argc;
    (void)args;
    result.SetString(OS_GetLanguage());
}

PLATFORM_BUILTIN(F_OSGetRegion) {
    (void)argc;
    (void)args;
    char* region = OS_GetRegion();
    // The region may be null, which scripts see as "". The buffer is released only after the
    // result has been set from it.
    result.SetString(region ? region : "");
    if (region) MM_FREE(region);
}

// Returns the handle of the map from OS_GetInfoMap, with "udid" added when the machine identifier
// is present and supported. The map is not destroyed here.
PLATFORM_BUILTIN(F_OSGetInfo) {
    (void)argc;
    (void)args;
    const int32_t map = OS_GetInfoMap();
    const char* id = OS_GetMachineId();
    if (id && std::strcmp(id, kOSMachineIdUnsupported) != 0) {
        char udid[2048];
        // The precision limits how much of id is read as well as written: at most 2047 bytes plus
        // the terminator.
        std::snprintf(udid, sizeof udid, "%.*s", int(sizeof udid - 1), id);
        DsMap_AddString(map, "udid", udid);
    }
    result.SetReal(double(map));
}

PLATFORM_BUILTIN(F_OSIsNetworkConnected) {
    (void)argc;
    (void)args;
    result.SetReal(OS_IsNetworkConnected() ? 1.0 : 0.0);
}

PLATFORM_BUILTIN(F_UrlOpen) {
    // Set first, so a call refused for its argument count or type returns 0. After that the result
    // is Url_Open's, where 1 marks a refused address.
    result.SetReal(0.0);
    if (argc != 1) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (args[0].Kind() != kKindString) {
        Error_Report("Illegal argument type", false);
        return;
    }
    result.SetReal(double(Url_Open(args[0].GetStringText())));
}

PLATFORM_BUILTIN(F_UrlOpenExt) {
    // The target and the options have no meaning for the desktop opener.
    F_UrlOpen(result, nullptr, nullptr, argc > 0 ? 1 : 0, args);
}

PLATFORM_BUILTIN(F_OSLockOrientation) {
    (void)argc;
    OrientationFlags flags;
    // An argument above 0 locks to the display's present orientation; 0 or less applies the
    // orientations from the game data.
    Platform_OrientationLockFlags(Arg_GetReal(args, 0) > 0.0, &flags);
    // The call takes each orientation followed by its flipped form, so the flags must be passed in
    // this order.
    OS_LockOrientation(flags.landscape != 0, flags.landscapeFlipped != 0, flags.portrait != 0,
                       flags.portraitFlipped != 0);
    result.SetReal(0.0);
}

PLATFORM_BUILTIN(F_OSPowerSaveEnable) {
    (void)argc;
    (void)result;
    OS_PowerSaveEnable(Arg_GetBool(args, 0));
}

PLATFORM_BUILTIN(F_OSGetConfig) {
    (void)argc;
    (void)args;
    const char* name = GameHeader_Get().configName;
    result.SetString(name ? name : "");
}

PLATFORM_BUILTIN(F_TslReleaseMode) {
    (void)argc;
    (void)result;
    // The sense is inverted: release mode 1 gives false, turning the debug checks off, and 0 gives
    // true.
    Runner_SetReleaseMode(Arg_GetReal(args, 0) < 0.5);
}

PLATFORM_BUILTIN(F_DadPlayerLaunchArgs) {
    (void)argc;
    (void)args;
    const char* text = Runner_LaunchArguments();
    result.SetString(text ? text : "");
}

PLATFORM_BUILTIN(F_DadPlayerRestarted) {
    (void)argc;
    (void)args;
    // FirstPass at 0 is what counts as restarted.
    result.SetReal(FirstPass == 0 ? 1.0 : 0.0);
}

PLATFORM_BUILTIN(F_DadPlayerRun) {
    (void)argc;
    (void)result;
    const char* game = Arg_GetString(args, 0);
    const char* folder = Arg_GetString(args, 1);
    char gamePath[1024] = {};
    // The bundle path is used only for a file that exists in the bundle and not in the save area.
    // A name found in neither resolves to a save path.
    if (LoadSave_SaveFileExists(game) || !LoadSave_BundleFileExists(game)) {
        LoadSave_ResolveSavePath(gamePath, sizeof gamePath, game);
    } else {
        LoadSave_ResolveBundlePath(gamePath, sizeof gamePath, game);
    }
    char folderPath[1024] = {};
    LoadSave_ResolveSavePath(folderPath, sizeof folderPath, folder);
    // The launched game may reach this game's save area by its full paths.
    char parent[1024] = {};
    LoadSave_ResolveSavePath(parent, sizeof parent, LoadSave_SaveRoot());
    LoadSave_SetParentAppWorkingDir(parent);
    const char* current = GameData_Path();
    // Hands over a request for the change of game. An empty current path is passed as null, so the
    // receiver has one form of "no path" to handle.
    Runner_Calls().SetPendingGameChange(gamePath, current && current[0] ? current : nullptr, folderPath);
    DebugConsole_Output("Launching game from dad_player_run..\n");
}

// Differs from F_SHA1File only in the flag given to FileDigest. Scripts get "" for a file that is
// not found.
PLATFORM_BUILTIN(F_MD5File) {
    (void)argc;
    result.SetString(FileDigest(Arg_GetString(args, 0), false).c_str());
}

PLATFORM_BUILTIN(F_SHA1File) {
    (void)argc;
    result.SetString(FileDigest(Arg_GetString(args, 0), true).c_str());
}

PLATFORM_BUILTIN(F_ApplicationGetPosition) {
    (void)argc;
    (void)args;
    const WindowDrawRect rect = Window_GetDrawRect();
    // Asks for a result row of four elements; without one the routine returns before writing
    // anything.
    ScriptValue* row = Graphics_ResultRow(result, 4);
    if (!row) return;
    // The order is left, top, right, bottom. The last two are edges, not a width and height, so
    // scripts subtract to get the size.
    row[0].SetReal(double(rect.left));
    row[1].SetReal(double(rect.top));
    row[2].SetReal(double(rect.right));
    row[3].SetReal(double(rect.bottom));
}

#undef PLATFORM_BUILTIN
}  // namespace platform_builtins

void PlatformBuiltins_Register() {
    using namespace platform_builtins;
    // Names without a routine are served by the OS layer, the services, the
    // file look-up and the restart modules, which fill them in.
    static const BuiltinRow kRows[] = {
        {"application_surface_enable", F_ApplicationSurfaceEnable, 1},
        {"application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0},
        {"application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1},
        {"application_get_position", F_ApplicationGetPosition, 0},
        {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
        {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
        {"display_set_gui_size", F_DisplaySetGuiSize, 2},
        {"display_set_gui_maximise", F_DisplaySetGuiMaximise, 2},
        {"display_set_gui_maximize", F_DisplaySetGuiMaximise, 2},
        {"display_get_dpi_x", F_DisplayGetDpiX, 0},
        {"display_get_dpi_y", F_DisplayGetDpiY, 0},
        {"device_mouse_x_to_gui", F_DeviceMouseXToGui, 1},
        {"device_mouse_y_to_gui", F_DeviceMouseYToGui, 1},
        {"device_mouse_raw_x", F_DeviceMouseRawX, 1},
        {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
        {"Zarnic_MouseXRaw", F_DeviceMouseRawX, 1},
        {"Zarnic_MouseYRaw", F_DeviceMouseRawY, 1},
        {"window_has_focus", F_WindowHasFocus, 0},
        {"virtual_key_add", F_VirtualKeyAdd, 5},
        {"Zarnic_AddVirtualKey", F_VirtualKeyAdd, 5},
        {"virtual_key_delete", F_VirtualKeyDelete, 1},
        {"Zarnic_DeleteVirtualKey", F_VirtualKeyDelete, 1},
        {"virtual_key_show", F_VirtualKeyShow, 1},
        {"Zarnic_ShowVirtualKey", F_VirtualKeyShow, 1},
        {"virtual_key_hide", F_VirtualKeyHide, 1},
        {"Zarnic_HideVirtualKey", F_VirtualKeyHide, 1},
        {"base64_encode", F_Base64Encode, 1},
        {"base64_decode", F_Base64Decode, 1},
        {"md5_string_utf8", F_MD5StringUTF8, 1},
        {"md5_string_unicode", F_MD5StringUnicode, 1},
        {"md5_file", F_MD5File, 1},
        {"sha1_string_utf8", F_SHA1StringUTF8, 1},
        {"sha1_string_unicode", F_SHA1StringUnicode, 1},
        {"sha1_file", F_SHA1File, 1},
        {"os_get_config", F_OSGetConfig, 0},
        {"Zarnic_GetConfig", F_OSGetConfig, 0},
        {"os_get_language", F_OSGetLanguage, 0},
        {"os_get_region", F_OSGetRegion, 0},
        {"os_get_info", F_OSGetInfo, 0},
        {"os_is_network_connected", F_OSIsNetworkConnected, 0},
        {"os_is_paused", F_OSIsPaused, 0},
        {"Zarnic_OSPauseEvent", F_OSIsPaused, 0},
        {"get_timer", F_GetTimer, 0},
        {"Zarnic_GetTimer", F_GetTimer, 0},
        {"url_open", F_UrlOpen, 1},
        {"Zarnic_OpenURL", F_UrlOpen, 1},
        {"url_open_ext", F_UrlOpenExt, 2},
        {"Zarnic_OpenURL_ext", F_UrlOpenExt, 2},
        {"url_open_full", F_UrlOpenExt, 3},
        {"Zarnic_OpenURL_full", F_UrlOpenExt, 3},
        {"url_get_domain", F_UrlGetDomain, 1},
        {"code_is_compiled", F_ReturnOne, 0},
        {"extension_stubfunc_real", F_ReturnZero, 0},
        {"extension_stubfunc_string", F_ReturnEmptyString, 0},
        {"tsl_release_mode", F_TslReleaseMode, 1},
        {"dad_player_launch_args", F_DadPlayerLaunchArgs, 0},
        {"dad_player_restarted", F_DadPlayerRestarted, 0},
        {"dad_player_run", F_DadPlayerRun, 4},
        // Fixed answers on this platform
        {"Zarnic_GetPlatform", F_ReturnZero, 0},
        {"Zarnic_GetSessionKey", F_ReturnZero, 0},
        {"Zarnic_GetCPUDetails", F_ReturnZero, 0},
        {"Zarnic_GetDevice", F_ReturnMinusOne, 0},
        {"device_get_tilt_x", F_ReturnZero, 0},
        {"device_get_tilt_y", F_ReturnZero, 0},
        {"device_get_tilt_z", F_ReturnZero, 0},
        {"Zarnic_GetTiltX", F_ReturnZero, 0},
        {"Zarnic_GetTiltY", F_ReturnZero, 0},
        {"Zarnic_GetTiltZ", F_ReturnZero, 0},
        {"device_is_keypad_open", F_ReturnZero, 0},
        {"Zarnic_IsKeypadOpen", F_ReturnZero, 0},
        {"os_check_permission", F_ReturnZero, 1},
        {"os_request_permission", F_ReturnZero, 1},
        {"os_lock_orientation", F_OSLockOrientation, 1},
        {"os_powersave_enable", F_OSPowerSaveEnable, 1},
    };
    ScriptCallbackQueue_Init();
    // Forgets a size recorded before this registration, so the first switch back on cannot restore
    // an old one.
    g_surfaceRestoreWidth = g_surfaceRestoreHeight = -1;
    AchievementCache_Load();
    IAP_RegisterFunctions();
    OS_InitAchievements();
    // Several names may share a routine, including both spellings of maximise, so a new alias
    // needs only a row. The table is static and stays valid after this function returns.
    Function_AddRows(kRows);
    ServiceStubs_Register();
}

// Keeps three things in step: the flag that Runner_DebugChecks reports, the grid accessors and the
// vertex buffer writers. Note that the parameter is true for debug checks, the opposite of what
// the function's name suggests.
void Runner_SetReleaseMode(bool debugChecks) {
    g_debugChecks = debugChecks;
    DsGrid_SelectAccessors(debugChecks);
    VertexBuffer_SelectWriters(debugChecks);
}

bool Runner_DebugChecks() { return g_debugChecks; }
