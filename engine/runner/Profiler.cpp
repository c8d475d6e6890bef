// The profiler.
#include "engine/runner/Profiler.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/code/BuiltinTable.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/CodeLink.h"
#include "engine/datafile/GameHeader.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"
#include "engine/system/RunnerPaths.h"

namespace {

// One open marker. It refers to its node by index, since the node array can move when it grows
// while markers are still open.
struct StackEntry {
    int32_t group;
    int32_t id;
    int32_t node;
    uint64_t start;  // microseconds, overhead removed
};

// All of the profiler's state. The stack, nodes, dumpPath, codeNames and log blocks are owned and
// released by Free, which then assigns a default-built state so that no pointer or count outlives
// them.
struct ProfilerState {
    bool initialised = false;
    bool active = false;
    bool suspended = false;
    bool inFrame = false;
    bool frameLog = false;
    bool fileMode = false;
    // Microseconds spent in Push since the frame began. Times are taken as Now() minus this, so
    // the cost of recording drops out of each difference.
    uint64_t overhead = 0;
    StackEntry* stack = nullptr;
    int32_t stackCount = 0;
    int32_t stackCapacity = 0;
    ProfilerNode* nodes = nullptr;
    int32_t nodeCount = 0;
    int32_t nodeCapacity = 0;
    // Index of the node that the next Push looks under: the innermost open marker's, or 0, the
    // root, when none is open.
    int32_t current = 0;
    char* dumpPath = nullptr;
    int32_t interval = 0;
    uint64_t lastDump = 0;
    bool dumped = false;  // a periodic dump time has been taken
    int32_t frames = 0;
    uint64_t frameStart = 0;
    // False until a frame has been recorded, and again after BeginFrame finds recording off, so a
    // pause is not counted as wall time between two frames.
    bool frameStartKnown = false;
    uint64_t frameTotal = 0;
    uint64_t stepTotal = 0;
    uint64_t wallTotal = 0;
    uint64_t stepStart = 0;
    uint64_t lastStep = 0;
    // The array is owned but the strings are borrowed from the code entries, so Free releases the
    // array alone.
    const char** codeNames = nullptr;  // by code index, built on the first dump
    int32_t codeNameCount = 0;
    int32_t builtinCount = 0;
    int32_t codeCount = 0;
    int32_t* log = nullptr;
    int32_t logCount = 0;
    int32_t logCapacity = 0;
};

ProfilerState g;

// Indexed by ProfilerSection, so the order must follow the enum. An enumerator added without its
// name here would leave a null slot, which the dump prints as "<?>".
const char* const kSectionNames[kProfSectionCount] = {
    "HandleCollision",  "Collision_Instance", "Compute_BoundingBox", "PreciseCollision",
    "HandleStep",       "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists",
    "HandleAlarm",      "HandleMouse",        "HandleOther",         "ParticleSystem_UpdateAll",
    "DrawRoom",         "DrawTheRoom",        "GraphicsFlush",       "SpriteDraw",
    "SpriteDrawSimple", "SoundTick",          "ProcessMessages",     "Mainloop_Process",
    "RoomSpeedSync",    "DoAStep",            "RoundTrip",           "ProfileCode",
    "TickDebugger",     "Start_Frame",        "End_Frame",
};

const char* const kPlatformNames[] = {
    "Win32",   "MacOSX",       "PSP",            "iOS",  "Android", "Symbian", "Linux",
    "WindowsPhone", "Tizen",   "Windows8Native", "WiiU", "3DS",     "PSVita",  "BB10",
    "PS4",     "XboxOne",      "PS3",            "Xbox360", "Windows UWP",
};

uint64_t Now() { return Timing_Time(); }

// Returns the new node's index. Growing (128, 256, 512 and so on) may move the array, so a
// ProfilerNode pointer or reference held across this call can dangle.
int32_t AddNode(uint32_t idWord) {
    if (g.nodeCount == g.nodeCapacity) {
        const int32_t capacity = g.nodeCapacity ? g.nodeCapacity * 2 : 128;
        g.nodes = static_cast<ProfilerNode*>(MM_REALLOC(g.nodes, sizeof(ProfilerNode) * size_t(capacity)));
        g.nodeCapacity = capacity;
    }
    g.nodes[g.nodeCount] = ProfilerNode{idWord, 0, 0, -1, -1, 0};
    return g.nodeCount++;
}

// The child of the current node with this id word, appended when absent.
int32_t FindOrAddChild(uint32_t idWord) {
    // Remembers the last sibling so that a new child goes at the end of the chain; siblings
    // therefore stay in the order they were first reached.
    int32_t last = -1;
    for (int32_t c = g.nodes[g.current].firstChild; c >= 0; c = g.nodes[c].nextSibling) {
        if (g.nodes[c].idWord == idWord) return c;
        last = c;
    }
    // The node is added before any link is written, and the links are then reached through g.nodes
    // again, because AddNode may have moved the array.
    const int32_t added = AddNode(idWord);
    if (last < 0) {
        g.nodes[g.current].firstChild = added;
    } else {
        g.nodes[last].nextSibling = added;
    }
    return added;
}

void PushEntry(const StackEntry& entry) {
    if (g.stackCount == g.stackCapacity) {
        const int32_t capacity = g.stackCapacity + 10;
        g.stack = static_cast<StackEntry*>(MM_REALLOC(g.stack, sizeof(StackEntry) * size_t(capacity)));
        g.stackCapacity = capacity;
    }
    g.stack[g.stackCount++] = entry;
}

// Leaves just the root, node 0, and keeps the allocated capacity. The root shares id word 0 with
// built-in 0, but it is never pushed, so it gathers no calls or time and the dump starts at node
// 1.
void ResetTree() {
    g.nodeCount = 0;
    AddNode(0);
    g.current = 0;
    g.stackCount = 0;
}

// Appends to the frame log, doubling its capacity until the values fit. The log keeps growing from
// frame to frame until WriteToBuffer empties it.
void LogInts(const int32_t* values, int32_t n) {
    if (g.logCount + n > g.logCapacity) {
        int32_t capacity = g.logCapacity ? g.logCapacity : 32768;
        while (capacity < g.logCount + n) capacity *= 2;
        g.log = static_cast<int32_t*>(MM_REALLOC(g.log, sizeof(int32_t) * size_t(capacity)));
        g.logCapacity = capacity;
    }
    std::memcpy(g.log + g.logCount, values, sizeof(int32_t) * size_t(n));
    g.logCount += n;
}

// Turns the packed id word into the decimal code used in the log and the block: section 21
// (DoAStep) is 0x60000015 as an id word and 600021 here.
int32_t NodeCode(uint32_t idWord) {
    const int32_t group = static_cast<int32_t>(idWord >> 28);
    const int32_t id = static_cast<int32_t>(idWord & 0x0FFFFFFFu);
    return id + group * 100000;
}

// Names of the code entries by code index: the compiled rows' names, or the
// names of the live bytecode entries.
void BuildCodeNames() {
    // Built once and kept until Free. With no code entries nothing is allocated, so the next dump
    // tries again.
    if (g.codeNames) return;
    const int32_t count = CodeLink_CodeCount();
    g.codeNameCount = count > 0 ? count : 0;
    if (g.codeNameCount == 0) return;
    g.codeNames = static_cast<const char**>(MM_ALLOC(sizeof(const char*) * size_t(g.codeNameCount), true));
    for (int32_t i = 0; i < g.codeNameCount; ++i)
        if (const ScriptTableEntry* row = CodeLink_Row(i)) g.codeNames[i] = row->name;
    // Fills only the slots that the compiled rows left null, so a row's name wins over a live
    // entry's.
    for (CCode* c = Code_LiveHead(); c; c = c->next)
        if (c->index >= 0 && c->index < g.codeNameCount && !g.codeNames[c->index] && c->name)
            g.codeNames[c->index] = c->name;
}

// Needs BuildCodeNames to have run, or each code entry prints as "<?>". The same text stands in
// for an unknown group, an id out of range and an empty name; sections appear in brackets, as in
// "[DoAStep]".
void RowName(uint32_t idWord, char* out, size_t size) {
    const int32_t group = static_cast<int32_t>(idWord >> 28);
    const int32_t id = static_cast<int32_t>(idWord & 0x0FFFFFFFu);
    const char* name = nullptr;
    if (group == kProfilerGroupSection) {
        if (const char* section = Profiler_SectionName(id)) {
            std::snprintf(out, size, "[%s]", section);
            return;
        }
    } else if (group == kProfilerGroupCode) {
        if (id < g.codeNameCount) name = g.codeNames[id];
    } else if (group == kProfilerGroupBuiltin) {
        if (id < g.builtinCount && id < g_BuiltinTable.count) name = g_BuiltinTable.entries[id].name;
    }
    std::snprintf(out, size, "%s", name && *name ? name : "<?>");
}

// One line of the dump: the text cut at 1022 characters, then a line feed.
void Print(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void Print(FILE* f, const char* fmt, ...) {
    char line[1023];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    std::fputs(line, f);
    std::fputc('\n', f);
}

// Divisions of the dump, rounded to single precision; a zero divisor gives 0.
float Ratio(double numerator, double denominator, double factor) {
    if (denominator == 0.0) return 0.0f;
    return static_cast<float>(numerator / denominator * factor);
}

// The hooks stay installed from Init to Free. They test Profiler_Recording themselves, so they
// need no change when recording starts or stops.
void InstallCodeHooks(bool on) {
    if (on) {
        Code_SetProfilerHooks(Profiler_PushIfActive, Profiler_PopIfActive);
    } else {
        Code_SetProfilerHooks(nullptr, nullptr);
    }
}

}  // namespace

const char* Profiler_SectionName(int32_t section) {
    return (section >= 0 && section < kProfSectionCount) ? kSectionNames[section] : nullptr;
}

const char* Profiler_PlatformName(int32_t platform) {
    const int32_t n = static_cast<int32_t>(sizeof kPlatformNames / sizeof kPlatformNames[0]);
    return (platform >= 0 && platform < n) ? kPlatformNames[platform] : "?";
}

// Compares instead of subtracting, since a 64-bit difference may not fit the int that qsort
// expects.
int Profile_CompareTimes(const void* a, const void* b) {
    const uint64_t ta = static_cast<const ProfileRow*>(a)->time;
    const uint64_t tb = static_cast<const ProfileRow*>(b)->time;
    if (ta < tb) return 1;
    if (ta > tb) return -1;
    return 0;
}

void Profiler::Init(const char* dumpPath, int32_t intervalSeconds) {
    // Releases the earlier set-up, so Init can be called again; on a first call it returns at
    // once.
    Free();
    g.initialised = true;
    g.fileMode = dumpPath != nullptr && *dumpPath;
    // The per-frame log is kept only when no dump file is used and GameData_MajorAbove1() is
    // false.
    g.frameLog = !g.fileMode && !GameData_MajorAbove1();
    g.interval = intervalSeconds;
    g.builtinCount = g_BuiltinTable.count;
    g.codeCount = CodeLink_CodeCount();
    g.stackCapacity = 10;
    g.stack = static_cast<StackEntry*>(MM_ALLOC(sizeof(StackEntry) * size_t(g.stackCapacity), true));
    g.nodeCapacity = 128;
    g.nodes = static_cast<ProfilerNode*>(MM_ALLOC(sizeof(ProfilerNode) * size_t(g.nodeCapacity), true));
    ResetTree();
    Profiler_Recording = false;
    if (g.frameLog) {
        g.logCapacity = 32768;
        g.log = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * size_t(g.logCapacity), false));
    }
    if (g.fileMode) {
        // Only marks the profiler active; recording itself begins with the next BeginFrame.
        g.active = true;
        // Only a forward slash counts as a folder: "logs/out.txt" is used as given, while
        // "out.txt" is put straight after the save area's text, with no separator added.
        if (std::strchr(dumpPath, '/')) {
            g.dumpPath = String_Duplicate(dumpPath);
        } else {
            const char* area = GetSavePrePend();
            const size_t n = std::strlen(area) + std::strlen(dumpPath) + 1;
            g.dumpPath = static_cast<char*>(MM_ALLOC(n, false));
            std::snprintf(g.dumpPath, n, "%s%s", area, dumpPath);
        }
    }
    InstallCodeHooks(true);
}

// Recording is switched on here and nowhere else, so activating or resuming takes effect at a
// frame boundary. The tree is kept and goes on gathering across frames until Reset.
void Profiler::BeginFrame() {
    if (!g.initialised) return;
    if (!g.active || g.suspended) {
        Profiler_Recording = false;
        g.frameStartKnown = false;
        return;
    }
    Profiler_Recording = true;
    g.inFrame = true;
    g.overhead = 0;
    // Drops markers still open from a frame that was cut short; their calls and time are not
    // counted.
    g.stackCount = 0;
    g.current = 0;
    const uint64_t now = Now();
    // Wall time runs from one frame's start to the next, so it includes what happens between
    // EndFrame and BeginFrame. The first recorded frame adds nothing.
    if (g.frameStartKnown) g.wallTotal += now - g.frameStart;
    g.frameStart = now;
    g.frameStartKnown = true;
}

void Profiler::Push(int32_t group, int32_t id) {
    if (!g.initialised) return;
    const uint64_t t0 = Now();
    // The group takes the top 4 bits and the id the low 28, which makes one comparison enough to
    // match a node.
    const uint32_t idWord = (static_cast<uint32_t>(group) << 28) | (static_cast<uint32_t>(id) & 0x0FFFFFFFu);
    const int32_t node = FindOrAddChild(idWord);
    g.current = node;
    PushEntry(StackEntry{group, id, node, 0});
    const uint64_t t1 = Now();
    g.overhead += t1 - t0;
    // The start is set after the overhead has grown, so this push is not charged to its own
    // marker. With overhead 5, t0 100 and t1 103, overhead becomes 8 and start 95. If nested
    // pushes cost 2 more and Pop reads 150, elapsed is 150 - 10 - 95 = 45: the 47 that passed,
    // less those 2.
    g.stack[g.stackCount - 1].start = t1 - g.overhead;
}

// Closes the innermost marker, so pushes and pops must nest. An empty stack is ignored, which
// covers a pop whose push was dropped by Reset or BeginFrame.
void Profiler::Pop() {
    if (!g.initialised || g.stackCount == 0) return;
    const StackEntry entry = g.stack[--g.stackCount];
    const uint32_t elapsed = static_cast<uint32_t>(Now() - g.overhead - entry.start);
    ProfilerNode& node = g.nodes[entry.node];
    node.calls += 1;
    // The elapsed time includes nested markers, so a parent's time covers its children's.
    node.time += elapsed;
    node.frameTime += elapsed;
    g.current = g.stackCount > 0 ? g.stack[g.stackCount - 1].node : 0;
}

void Profiler::BeginStep() {
    if (!Profiler_Recording) return;
    g.stepStart = Now() - g.overhead;
    g.lastStep = 0;
    Push(kProfilerGroupSection, kProfDoAStep);
}

// Markers opened inside the step must be closed by now, because this pops whatever is on top and
// expects the DoAStep marker.
void Profiler::EndStep() {
    if (!Profiler_Recording) return;
    Pop();
    g.lastStep = Now() - g.overhead - g.stepStart;
    g.stepTotal += g.lastStep;
}

void Profiler::EndFrame() {
    if (!g.initialised) return;
    // Cleared even when recording stopped during the frame, since WriteToBuffer sends only an
    // empty block while it is set. Such a frame is not counted in the totals.
    g.inFrame = false;
    if (!Profiler_Recording) return;
    Profiler_Recording = false;
    ++g.frames;
    const uint64_t frameTime = Now() - g.overhead - g.frameStart;
    g.frameTotal += frameTime;
    if (g.frameLog) {
        // Each logged frame starts with its time, its step time and the node count. Node records
        // follow only when the count is above 1, so a lone root means none.
        const int32_t head[3] = {static_cast<int32_t>(static_cast<uint32_t>(frameTime)),
                                 static_cast<int32_t>(static_cast<uint32_t>(g.lastStep)), g.nodeCount};
        LogInts(head, 3);
        if (g.nodeCount > 1) {
            for (int32_t i = 0; i < g.nodeCount; ++i) {
                ProfilerNode& n = g.nodes[i];
                // First child in the low 16 bits, next sibling in the high 16, with 0xFFFF for
                // none: no child and sibling 5 give 0x0005FFFF.
                const uint32_t links = (static_cast<uint32_t>(n.firstChild) & 0xFFFFu) +
                                       (static_cast<uint32_t>(n.nextSibling) & 0xFFFFu) * 65536u;
                const int32_t record[3] = {NodeCode(n.idWord), static_cast<int32_t>(n.frameTime),
                                           static_cast<int32_t>(links)};
                // Cleared once logged, so the next frame's record starts from zero.
                n.frameTime = 0;
                LogInts(record, 3);
            }
        }
    }
    if (g.fileMode && g.interval > 0) {
        const uint64_t now = Now();
        // The first recorded frame only starts the clock. With an interval of 5, a dump follows at
        // the end of the first frame more than 5,000,000 microseconds later.
        if (!g.dumped) {
            g.lastDump = now;
            g.dumped = true;
        }
        if (now - g.lastDump > static_cast<uint64_t>(g.interval) * 1000000u) {
            Dump();
            g.lastDump = now;
        }
    }
}

void Profiler::SetActive(bool active) {
    g.active = active;
    // Stops at once, even inside a frame. Guarded pops are then skipped, and BeginFrame clears the
    // entries left on the stack.
    if (!active) Profiler_Recording = false;
}

void Profiler::SetSuspended(bool suspended) {
    g.suspended = suspended;
    if (suspended) Profiler_Recording = false;
}

void Profiler::WriteToBuffer(ProfilerBlockWriter& buffer) {
    // Inside a frame the tree and totals are incomplete, so a single zero frame count is the whole
    // block.
    if (g.inFrame || g.frames == 0 || !g.initialised) {
        buffer.WriteS32(0);
        return;
    }
    buffer.WriteS32(g.frames);
    buffer.WriteF32(static_cast<float>(static_cast<double>(g.frameTotal) / 1000.0));
    buffer.WriteF32(static_cast<float>(static_cast<double>(g.stepTotal) / 1000.0));
    buffer.WriteF32(static_cast<float>(static_cast<double>(g.wallTotal) / 1000.0));
    buffer.WriteS32(g.nodeCount);
    if (g.nodeCount > 1) {
        // Nodes go out in index order with the root first, so the child and sibling numbers can be
        // used as positions in this list.
        for (int32_t i = 0; i < g.nodeCount; ++i) {
            const ProfilerNode& n = g.nodes[i];
            buffer.WriteU32(static_cast<uint32_t>(NodeCode(n.idWord)));
            buffer.WriteU32(static_cast<uint32_t>(n.calls));
            buffer.WriteU32(static_cast<uint32_t>(n.time));
            buffer.WriteS32(n.firstChild);
            buffer.WriteS32(n.nextSibling);
        }
    }
    buffer.WriteU32(g.frameLog ? 1u : 0u);
    if (g.frameLog) {
        // The log's integers, little-endian whatever the host order.
        for (int32_t i = 0; i < g.logCount; ++i) {
            const uint32_t v = static_cast<uint32_t>(g.log[i]);
            const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
            buffer.WriteBytes(bytes, 4);
        }
        // Reset leaves the log alone, so it is emptied here once sent.
        g.logCount = 0;
    }
    Reset();
}

// Leaves the tree and totals as they are. Each dump overwrites the file with figures gathered
// since the last Reset, not just since the previous dump.
bool Profiler::Dump() {
    if (!g.initialised || !g.dumpPath) return false;
    FILE* f = std::fopen(g.dumpPath, "w");
    DebugConsole_Output("Dumping profile data to %s\n", g.dumpPath);
    if (!f) {
        DebugConsole_Output("...FAILED to open file\n");
        return false;
    }
    BuildCodeNames();

    // One row per id word, so a function reached from several places is one row.
    ProfileRow* rows = nullptr;
    int32_t rowCount = 0;
    if (g.nodeCount > 1) rows = static_cast<ProfileRow*>(MM_ALLOC(sizeof(ProfileRow) * size_t(g.nodeCount), true));
    for (int32_t i = 1; i < g.nodeCount; ++i) {
        const ProfilerNode& n = g.nodes[i];
        int32_t r = 0;
        while (r < rowCount && rows[r].idWord != n.idWord) ++r;
        if (r == rowCount) rows[rowCount++] = ProfileRow{n.idWord, 0, 0};
        rows[r].calls += n.calls;
        // Adds inclusive times, so a function that calls itself is counted at each depth and the
        // rows can sum to more than the frame total.
        rows[r].time += n.time;
    }
    if (rowCount > 1) std::qsort(rows, size_t(rowCount), sizeof(ProfileRow), Profile_CompareTimes);

    const double frames = static_cast<double>(g.frames);
    // Turns microseconds into milliseconds: 50000 over 20 frames and 100 calls prints 2.500 per
    // frame, 0.500 per call and 5.000 calls per frame.
    const double milli = static_cast<double>(0.001f);
    // The line feed in the format comes on top of the one Print adds, which leaves a blank line
    // under the title.
    Print(f, "%s (%s)\n", Runner_DataFilePath() ? Runner_DataFilePath() : "", Profiler_PlatformName(kProfilerPlatform));
    Print(f, "%-30s %d", "Frame Count:", g.frames);
    Print(f, "%-30s %d", "Frame total ms:", static_cast<int>(g.frameTotal / 1000));
    Print(f, "%-30s %.2f", "Average frame time(ms):",
          static_cast<double>(Ratio(static_cast<double>(g.frameTotal) / 1000.0, frames, 1.0)));
    Print(f, "%-30s %.2f", "Average step time(ms):",
          static_cast<double>(Ratio(static_cast<double>(g.stepTotal) / 1000.0, frames, 1.0)));
    Print(f, "%s", "");
    Print(f, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    for (int32_t r = 0; r < rowCount; ++r) {
        char name[256];
        RowName(rows[r].idWord, name, sizeof name);
        const double time = static_cast<double>(rows[r].time);
        const double calls = static_cast<double>(rows[r].calls);
        Print(f, "%-50s %-12.3f %-12.3f %.3f", name, static_cast<double>(Ratio(time, frames, milli)),
              static_cast<double>(Ratio(time, calls, milli)), static_cast<double>(Ratio(calls, frames, 1.0)));
    }
    if (rows) MM_FREE(rows);
    std::fclose(f);
    return true;
}

void Profiler::Reset() {
    g.frames = 0;
    g.frameTotal = 0;
    g.stepTotal = 0;
    g.wallTotal = 0;
    // Before Init there is no node array to reset. Markers open at this point are dropped and
    // their later pops find the stack empty.
    if (g.nodes) ResetTree();
}

void Profiler::Free() {
    if (!g.initialised) return;
    // The hooks come out first, so code entries no longer call into the profiler while its blocks
    // are released.
    InstallCodeHooks(false);
    if (g.stack) MM_FREE(g.stack);
    if (g.nodes) MM_FREE(g.nodes);
    if (g.dumpPath) MM_FREE(g.dumpPath);
    if (g.codeNames) MM_FREE(g.codeNames);
    if (g.log) MM_FREE(g.log);
    g = ProfilerState{};
    Profiler_Recording = false;
}

bool Profiler::Initialised() { return g.initialised; }
bool Profiler::Active() { return g.active; }
bool Profiler::Suspended() { return g.suspended; }
bool Profiler::InFrame() { return g.inFrame; }
bool Profiler::FileMode() { return g.fileMode; }
bool Profiler::HasFrameLog() { return g.frameLog; }
const char* Profiler::DumpPath() { return g.dumpPath; }
int32_t Profiler::FrameCount() { return g.frames; }
uint64_t Profiler::FrameTimeTotal() { return g.frameTotal; }
uint64_t Profiler::StepTimeTotal() { return g.stepTotal; }
uint64_t Profiler::WallTimeTotal() { return g.wallTotal; }
uint64_t Profiler::Overhead() { return g.overhead; }
int32_t Profiler::NodeCount() { return g.nodeCount; }
// The pointer holds only until a push adds a node, which may move the array.
const ProfilerNode* Profiler::Node(int32_t index) {
    return (index >= 0 && index < g.nodeCount) ? &g.nodes[index] : nullptr;
}
int32_t Profiler::StackDepth() { return g.stackCount; }
int32_t Profiler::FrameLogCount() { return g.logCount; }
// Null when no frame log is kept. Read it together with FrameLogCount, and again after each
// recorded frame, since the block may move as it grows.
const int32_t* Profiler::FrameLog() { return g.log; }
