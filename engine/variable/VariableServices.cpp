// The stand-ins behind the built-in variables' subsystem interfaces, and their
// installation.
#include "engine/variable/VariableServices.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/Utf8.h"
#include "engine/object/Instance.h"
#include "engine/platform/WallClock.h"
#include "engine/variable/BuiltinVariableDefs.h"

// ---------------------------------------------------------------------------
// Rooms

RoomSettings* VariableRoomServices::Settings() { return &standInRoom; }

// PendingRoom is not a member of this class: the request lands in state shared with the code that
// changes rooms. The index is stored unchecked, and a second request before the change overwrites
// the first.
void VariableRoomServices::GotoRoom(int32_t index) { PendingRoom = index; }

int32_t VariableRoomServices::FirstRoom() { return firstRoom; }
int32_t VariableRoomServices::LastRoom() { return lastRoom; }

// The two size outputs are left untouched, so a caller must test the result before using them.
bool VariableRoomServices::BackgroundSize(int32_t, int32_t&, int32_t&) { return false; }

bool VariableRoomServices::FindLayer(int32_t, RoomLayerInfo&) { return false; }

void VariableRoomServices::LayerRemoveInstance(CInstance* instance) {
    // The stand-in room has no layers, so the id of a flagged instance names none.
    if (!instance || !(instance->instanceFlags & kInstanceOnLayer)) return;
    // Flag and layer id change together, so an instance without the flag does not keep the id of a
    // layer it has left. The cast makes the complement a 32-bit unsigned mask that clears this one
    // bit and keeps the others.
    instance->instanceFlags &= ~static_cast<uint32_t>(kInstanceOnLayer);
    instance->layerId = -1;
}

// With no layer to join, the instance keeps its flag, layer id and depth as they were.
void VariableRoomServices::LayerAddInstance(int32_t, CInstance*) {}

// ---------------------------------------------------------------------------
// Runner

double VariableRunnerServices::GetFPS() { return fps; }
// Stores the speed as given, with no range check. The measured values (framesLastSecond, fpsReal,
// deltaTime) are separate fields and do not follow it.
void VariableRunnerServices::SetFPS(double framesPerSecond) { fps = framesPerSecond; }
int32_t VariableRunnerServices::FramesLastSecond() { return framesLastSecond; }
float VariableRunnerServices::FpsReal() { return fpsReal; }
int64_t VariableRunnerServices::DeltaTime() { return deltaTime; }

bool VariableRunnerServices::CurrentTm(std::tm& out) { return WallClock_NowInZone(out); }

bool VariableRunnerServices::DebugMode() { return debugMode; }
int32_t VariableRunnerServices::GameId() { return gameId; }
// This and the two getters below return the stored pointer, not a copy, so whoever assigns the
// field must keep the text alive.
const char* VariableRunnerServices::DisplayName() { return displayName; }
const char* VariableRunnerServices::ProjectName() { return projectName; }
const char* VariableRunnerServices::SavePrefix() { return savePrefix; }

// The reporter's index is turned into a number one higher: index 0 reads as action 1, and -1 would
// read as 0.
int32_t VariableRunnerServices::EventActionNumber() { return ErrorReport_Services().ActionIndex() + 1; }
int32_t VariableRunnerServices::AsyncLoadMap() { return asyncLoadMap; }
int32_t VariableRunnerServices::EventDataMap() { return eventDataMap; }
bool VariableRunnerServices::ActionRelative() { return actionRelative; }
void VariableRunnerServices::PerformOnAll(int32_t, int32_t) {}

// ---------------------------------------------------------------------------
// Graphics

int32_t VariableGraphicsServices::ViewCurrent() { return viewCurrent; }
// Only counts the calls, as there are no cached bounds here to recompute.
void VariableGraphicsServices::InvalidateViewBounds() { ++viewBoundsInvalidations; }
int32_t VariableGraphicsServices::ApplicationSurface() { return applicationSurface; }
int32_t VariableGraphicsServices::DisplayAA() { return displayAA; }
double VariableGraphicsServices::MouseRoomX() { return mouseX; }
double VariableGraphicsServices::MouseRoomY() { return mouseY; }

// ---------------------------------------------------------------------------
// Input

namespace {

// The unsigned cast lets one comparison reject both ends: device -1 becomes 4294967295, which is
// not below 10. Each access to the mouse arrays goes through this test.
inline bool IsMouseDevice(int32_t device) { return static_cast<uint32_t>(device) < static_cast<uint32_t>(kMouseDevices); }

}  // namespace

// Writes no terminator and returns the number of bytes written, so a caller can append by
// advancing its pointer. The caller provides room for up to four bytes.
int Variable_EncodeUtf8(uint32_t cp, char* out) {
    // Past the last code point: the replacement character, in its own three bytes.
    if (cp > 0x10FFFF) cp = 0xFFFD;
    // The encoder advances cursor past what it writes, so its distance from out is the length.
    char* cursor = out;
    UTF8_EncodeChar(cursor, cp);
    return static_cast<int>(cursor - out);
}

namespace {

// Reads one code point at p (never past the terminator); a byte that does not
// start a well-formed sequence is taken as it stands.
uint32_t DecodeUtf8(const unsigned char*& p) {
    const unsigned char b = *p;
    int extra = 0;
    uint32_t cp = b;
    // The lead byte gives the number of continuation bytes to follow and the top bits of the code
    // point; the mask strips the length marker.
    if (b >= 0xF0 && b < 0xF8) {
        extra = 3;
        cp = b & 0x07u;
    } else if (b >= 0xE0) {
        // Bytes 0xF8 to 0xFF also reach this branch, since the first test excludes them. They get
        // no continuation bytes and so are returned raw below.
        extra = b < 0xF0 ? 2 : 0;
        cp = b & 0x0Fu;
    } else if (b >= 0xC0) {
        extra = 1;
        cp = b & 0x1Fu;
    }
    // Catches stray continuation bytes (0x80 to 0xBF) and 0xF8 upward. Plain ASCII has extra 0
    // too, but falls through both loops and returns as itself.
    if (extra == 0 && b >= 0x80) {
        ++p;
        return b;
    }
    for (int i = 1; i <= extra; ++i) {
        // All continuation bytes are checked before any is consumed. The terminator fails this
        // test, so a sequence cut short by the end of the text stops there. On failure only the
        // lead byte is taken: C3 41 gives 0xC3, then 0x41 on the next call.
        if ((p[i] & 0xC0u) != 0x80u) {
            ++p;
            return b;
        }
    }
    // Each continuation byte adds six bits. E2 82 AC starts with cp 2, becomes 130 after 82 and
    // 8364 (0x20AC) after AC.
    for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (p[i] & 0x3Fu);
    p += extra + 1;
    return cp;
}

}  // namespace

int32_t VariableInputServices::MouseGetButton(int32_t device) { return IsMouseDevice(device) ? mouseButton[device] : 0; }

void VariableInputServices::MouseSetButton(int32_t button, int32_t device) {
    // Anything else leaves the stored button unchanged, so passing 0 does not clear it.
    if (IsMouseDevice(device) && button >= 1 && button <= 3) mouseButton[device] = button;
}

int32_t VariableInputServices::MouseGetLastButton(int32_t device) {
    return IsMouseDevice(device) ? mouseLastButton[device] : 0;
}

void VariableInputServices::MouseSetLastButton(int32_t button, int32_t device) {
    // Unlike MouseSetButton, this stores any button value; only the device is checked.
    if (IsMouseDevice(device)) mouseLastButton[device] = button;
}

int32_t VariableInputServices::KeyboardGetKey() { return key; }

void VariableInputServices::KeyboardSetKey(uint32_t value) {
    // The parameter is unsigned, so a negative key converted on the way in becomes a huge value
    // and is ignored as well.
    if (value < 256) key = static_cast<int32_t>(value);
}

int32_t VariableInputServices::KeyboardGetLastKey() { return lastKey; }
void VariableInputServices::KeyboardSetLastKey(int32_t value) { lastKey = value; }
uint32_t VariableInputServices::KeyboardGetLastChar() { return lastChar; }
void VariableInputServices::KeyboardSetLastChar(uint8_t character) { lastChar = character; }

// Rebuilds the text from the code points on every call, into the same buffer. At four bytes each,
// 1024 code points and the terminator exactly fill its 4097 bytes.
const char* VariableInputServices::KeyboardGetString() {
    char* out = typedText;
    for (int32_t i = 0; i < typedLength; ++i) out += Variable_EncodeUtf8(typed[i], out);
    *out = '\0';
    return typedText;
}

void VariableInputServices::KeyboardSetString(const char* text) {
    // Cleared before the null test, so null empties the text. Decoding writes to typed, not
    // typedText, so a pointer obtained from KeyboardGetString can be passed in here.
    typedLength = 0;
    if (!text) return;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && typedLength < kKeyboardStringMax) typed[typedLength++] = DecodeUtf8(p);
}

// ---------------------------------------------------------------------------
// Platform

double VariablePlatformServices::OsDevice() { return osDevice; }
double VariablePlatformServices::OsVersion() { return osVersion; }
double VariablePlatformServices::BrowserWidth() { return browserWidth; }
double VariablePlatformServices::BrowserHeight() { return browserHeight; }

const char* VariablePlatformServices::TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    // A variable that is set but empty counts as unset.
    return (dir && *dir) ? dir : "/tmp";
}

const char* VariablePlatformServices::ExecutablePath() {
    // Read once: the program does not move while it runs.
    static char path[PATH_MAX + 1];
    static bool read = false;
    if (!read) {
        // Set before the attempt, so a failure is remembered too and later calls return the empty
        // path without retrying.
        read = true;
        const ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
        // readlink adds no terminator; the buffer's extra byte leaves room for one even at full
        // length. An error returns -1, which selects index 0 and gives an empty string.
        path[n > 0 ? n : 0] = '\0';
    }
    return path;
}

// ---------------------------------------------------------------------------
// Physics: without a physics engine nothing has a body and no collision is handled.

float VariablePhysicsServices::WorldScale(PhysicsWorld*) { return 1.0f; }
// The output state is not written, so it holds no body data after a false result.
bool VariablePhysicsServices::GetBody(PhysicsObject*, PhysicsBodyState&) { return false; }
void VariablePhysicsServices::SetActive(PhysicsObject*, bool) {}
void VariablePhysicsServices::SetFixedRotation(PhysicsObject*, bool) {}
void VariablePhysicsServices::SetBullet(PhysicsObject*, bool) {}
void VariablePhysicsServices::SetRotation(PhysicsObject*, float) {}
void VariablePhysicsServices::SetAngularVelocity(PhysicsObject*, float) {}
void VariablePhysicsServices::SetLinearDamping(PhysicsObject*, float) {}
void VariablePhysicsServices::SetAngularDamping(PhysicsObject*, float) {}
void VariablePhysicsServices::SetLinearVelocity(PhysicsObject*, float, float) {}
void VariablePhysicsServices::SetPosition(PhysicsObject*, float, float) {}
int32_t VariablePhysicsServices::ContactCount(PhysicsWorld*, CInstance*) { return 0; }
bool VariablePhysicsServices::ContactPoint(PhysicsWorld*, CInstance*, int32_t, float&, float&) { return false; }
bool VariablePhysicsServices::ContactNormal(PhysicsWorld*, CInstance*, int32_t, float&, float&) { return false; }

// ---------------------------------------------------------------------------
// Installation

namespace {

// One default object per subsystem, living as long as the program, so the slots below always have
// something to fall back on.
VariableRoomServices g_standInRooms;
VariableRunnerServices g_standInRunner;
VariableGraphicsServices g_standInGraphics;
VariableInputServices g_standInInput;
VariablePlatformServices g_standInPlatform;
VariablePhysicsServices g_standInPhysics;

// The slots start with constant addresses, so they are non-null even while other files' static
// objects are being initialised.
VariableRoomServices* g_rooms = &g_standInRooms;
VariableGraphicsServices* g_graphics = &g_standInGraphics;
VariableInputServices* g_input = &g_standInInput;
VariablePlatformServices* g_platform = &g_standInPlatform;
VariablePhysicsServices* g_physics = &g_standInPhysics;

// Swaps one slot and returns what it held. Null selects the default object, so a slot never
// becomes null and the accessors dereference it unchecked. The returned pointer may be the default
// object itself; passing it back to the same setter restores the earlier state.
template <typename T>
T* Install(T*& current, T* next, T& standIn) {
    T* previous = current;
    current = next ? next : &standIn;
    return previous;
}

}  // namespace

// This slot has external linkage, unlike the others, because the header's inline accessor reads it
// directly.
VariableRunnerServices* variable_services_detail::runner = &g_standInRunner;

VariableRoomServices* VariableServices_SetRooms(VariableRoomServices* s) { return Install(g_rooms, s, g_standInRooms); }
VariableRunnerServices* VariableServices_SetRunner(VariableRunnerServices* s) {
    return Install(variable_services_detail::runner, s, g_standInRunner);
}
VariableGraphicsServices* VariableServices_SetGraphics(VariableGraphicsServices* s) {
    return Install(g_graphics, s, g_standInGraphics);
}
VariableInputServices* VariableServices_SetInput(VariableInputServices* s) { return Install(g_input, s, g_standInInput); }
VariablePlatformServices* VariableServices_SetPlatform(VariablePlatformServices* s) {
    return Install(g_platform, s, g_standInPlatform);
}
VariablePhysicsServices* VariableServices_SetPhysics(VariablePhysicsServices* s) {
    return Install(g_physics, s, g_standInPhysics);
}

// These accessors return whatever is installed at the moment of the call. A reference kept across
// a later install still names the earlier object.
VariableRoomServices& VariableServices_Rooms() { return *g_rooms; }
VariableGraphicsServices& VariableServices_Graphics() { return *g_graphics; }
VariableInputServices& VariableServices_Input() { return *g_input; }
VariablePlatformServices& VariableServices_Platform() { return *g_platform; }
VariablePhysicsServices& VariableServices_Physics() { return *g_physics; }
