// The runner's hierarchical per-frame profiler: markers (a push and a pop)
// around built-in calls, code entries and engine sections build a call tree
// with call counts and microsecond times, minus the profiler's own overhead.
// It writes a text summary (-profiledump, periodically and at the end of the
// run) or hands its data to the remote debugger as a binary block. One
// process-wide instance; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/runstate/RunnerCalls.h"

// Marker groups.
inline constexpr int32_t kProfilerGroupBuiltin = 0;  // id: built-in function index
inline constexpr int32_t kProfilerGroupCode = 1;     // id: code entry index
inline constexpr int32_t kProfilerGroupSection = 6;  // id: ProfilerSection

enum ProfilerSection : int32_t {
    kProfHandleCollision = 0,
    kProfCollisionInstance,
    kProfComputeBoundingBox,
    kProfPreciseCollision,
    kProfHandleStep,
    kProfHandleInstanceMovement,
    kProfPhysicsWorldUpdate,
    kProfUpdateActiveLists,
    kProfHandleAlarm,
    kProfHandleMouse,
    kProfHandleOther,
    kProfParticleSystemUpdateAll,
    kProfDrawRoom,
    kProfDrawTheRoom,
    kProfGraphicsFlush,
    kProfSpriteDraw,
    kProfSpriteDrawSimple,
    kProfSoundTick,
    kProfProcessMessages,
    kProfMainloopProcess,
    kProfRoomSpeedSync,
    kProfDoAStep,
    kProfRoundTrip,
    kProfProfileCode,
    kProfTickDebugger,
    kProfStartFrame,
    kProfEndFrame,
    kProfSectionCount,
};
// The section's name as the dump prints it; null outside the table.
const char* Profiler_SectionName(int32_t section);

struct ProfilerNode {
    uint32_t idWord;      // group * 2^28 + id
    uint64_t calls;
    uint64_t time;        // microseconds
    int32_t firstChild;   // -1 none
    int32_t nextSibling;  // -1 none
    uint32_t frameTime;   // microseconds in the current frame
};

// True while the current frame is being recorded: every marker site tests it
// before pushing and again before popping.
inline bool Profiler_Recording = false;

// The platform number the dump names (the same number os_type reports).
inline constexpr int32_t kProfilerPlatform = 0;
// "Win32", "MacOSX", ... for 0 to 18; "?" otherwise.
const char* Profiler_PlatformName(int32_t platform);

class Profiler {
public:
    // Sets everything up; with a dump path the profiler starts active in file
    // mode (a path without a folder is placed in the save area).
    static void Init(const char* dumpPath, int32_t intervalSeconds);
    static void BeginFrame();
    static void BeginStep();
    static void EndStep();
    static void EndFrame();
    static void Push(int32_t group, int32_t id);
    static void Pop();
    static void SetActive(bool active);
    static void SetSuspended(bool suspended);
    // Writes the profile block and, when it held frames, resets the profile.
    static void WriteToBuffer(ProfilerBlockWriter& buffer);
    // Writes the text summary to the dump path. False when the file cannot be opened.
    static bool Dump();
    // Frame count and totals cleared, call tree cut back to its root.
    static void Reset();
    static void Free();

    // State, for the run loop, the debugger and tests.
    static bool Initialised();
    static bool Active();
    static bool Suspended();
    static bool InFrame();
    static bool FileMode();
    static bool HasFrameLog();
    static const char* DumpPath();
    static int32_t FrameCount();
    static uint64_t FrameTimeTotal();
    static uint64_t StepTimeTotal();
    static uint64_t WallTimeTotal();
    static uint64_t Overhead();  // microseconds spent inside the profiler this frame
    static int32_t NodeCount();
    static const ProfilerNode* Node(int32_t index);
    static int32_t StackDepth();
    static int32_t FrameLogCount();
    static const int32_t* FrameLog();
};

// The scope-guard form of the pop: pops only while recording.
inline void Profiler_PopIfActive() {
    if (Profiler_Recording) Profiler::Pop();
}
inline void Profiler_PushIfActive(int32_t group, int32_t id) {
    if (Profiler_Recording) Profiler::Push(group, id);
}

// A row of the dump: one id word with its summed calls and time.
struct ProfileRow {
    uint32_t idWord;
    uint64_t calls;
    uint64_t time;
};
// qsort order over ProfileRow, larger time first: 1 when a's time is smaller,
// -1 when larger, 0 when equal.
int Profile_CompareTimes(const void* a, const void* b);
