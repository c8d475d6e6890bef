// Remote debugger replies: the writers that lay script state (single values,
// data-structure pages, variables of objects and instances) into a reply
// buffer field by field, little-endian, for the debugger client to read back
// in the same order. Also the registry of array addresses a reply has named,
// so an address the client sends back is checked before it is trusted.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"

class IBuffer;
class CInstance;
class ZNObjectBase;
struct VMFrame;

// Field types (the buffer data-type codes the reply fields are written as).
enum DebugValueType : int32_t {
    kDebugU32 = 5,
    kDebugS32 = 6,
    kDebugF32 = 8,
    kDebugF64 = 9,
    kDebugU64 = 12,
};

// The most entries one page of a list, map, stack, queue or priority queue holds.
inline constexpr int32_t kDebugPageSize = 50;
// A grid asked for from its first page is sent whole up to this many cells.
inline constexpr int64_t kDebugGridWholeCells = 400;
// The section of a handle that names no structure.
inline constexpr uint32_t kDebugBadHandle = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// Fields (appended at the buffer's position, which must be a grow buffer of
// alignment 1 for the layout to be exact)

void DebugBuffer_WriteU32(IBuffer* buffer, uint32_t value);
void DebugBuffer_WriteS32(IBuffer* buffer, int32_t value);
void DebugBuffer_WriteF32(IBuffer* buffer, float value);
void DebugBuffer_WriteF64(IBuffer* buffer, double value);
void DebugBuffer_WriteU64(IBuffer* buffer, uint64_t value);
// u32 (bytes + 1), the bytes and a 0 byte; a null text goes as "<null>".
void DebugBuffer_WriteString(IBuffer* buffer, const char* text);

// Counted lists: Begin writes a u32 0 and returns where it lies; End seeks
// back, writes the count there and returns to the end.
int32_t DebugBuffer_BeginCount(IBuffer* buffer);
void DebugBuffer_EndCount(IBuffer* buffer, int32_t countAt, uint32_t count);

// ---------------------------------------------------------------------------
// Values

// u32 the whole kind word, then the payload its low 28 bits choose: f64 for
// numbers and bools, a string field for strings, u64 addresses for arrays,
// pointers and objects, s32 for int32, u64 for int64, nothing otherwise.
// An array written here is named (see below).
void Debug_WriteValue(IBuffer* buffer, const ScriptValue& value);

// u32 size, u32 n; start < 0 becomes 0 and n = size when size <= 50, else 0;
// start >= 0 gives n = min(size - start, 50), negative past the end (sent as
// its two's complement; no entry follows). Returns n; start is updated.
int32_t Debug_WritePagingHeader(IBuffer* buffer, int32_t size, int32_t& start);

// ---------------------------------------------------------------------------
// Data-structure sections (handle, start index). A handle that names no
// structure of the kind gives u32 0xFFFFFFFF alone.

void Debug_WriteList(IBuffer* buffer, int32_t handle, int32_t start);
// Under DsMutex; key then value per entry, in the map's iteration order.
void Debug_WriteMap(IBuffer* buffer, int32_t handle, int32_t start);
// From the top down.
void Debug_WriteStack(IBuffer* buffer, int32_t handle, int32_t start);
// From the head.
void Debug_WriteQueue(IBuffer* buffer, int32_t handle, int32_t start);
// Value, then its priority as f64.
void Debug_WritePriority(IBuffer* buffer, int32_t handle, int32_t start);
// u32 width, u32 height, u32 column count, then the columns' cells column by
// column. A start column at or past the width sends a column count of 0 and
// no cells. Returns the next column to ask for (start for a bad handle).
int32_t Debug_WriteGrid(IBuffer* buffer, int32_t handle, int32_t start);

// Six u32: the slot counts of the list, stack, map, queue, priority and grid tables.
void Debug_WriteStructureCounts(IBuffer* buffer);

// ---------------------------------------------------------------------------
// Variable sections (counted lists; when not asked, the u32 0 alone)

// Every slot-map entry of the object, set or not: s32 slot, then the value
// (an unset one is its kind word alone). A null object gives an empty list.
void Debug_WriteObjectSlots(IBuffer* buffer, ZNObjectBase* object, bool asked);
// Every property name the object runtime lists for the object (its own,
// then its prototypes', internal ones included): the name as a string field,
// then the value the property lookup finds (undefined when none).
void Debug_WriteObjectProperties(IBuffer* buffer, ZNObjectBase* object, bool asked);
// Every set slot-map entry of the instance: s32 (base + slot), then the value.
void Debug_WriteInstanceVariables(IBuffer* buffer, ZNObjectBase* instance, bool asked, int32_t base);

// Every instance of the current room's active list, in list order: u32 id,
// u32 object index. Empty without a room.
void Debug_WriteInstanceList(IBuffer* buffer, bool asked);
// Every set slot of the global instance: s32 slot; in layered games then the
// slot's name (a string field) the first time it is new to the client, else
// u32 0; then the value.
void Debug_WriteGlobals(IBuffer* buffer, bool asked);
// Globals (flag bit 3), structure counts, instance list (bit 0).
void Debug_WriteCommonSections(IBuffer* buffer, uint32_t flags);

// Whether a global slot's name is new to the client since the last
// game-structure packet (and is now taken as sent). The game-structure
// writer installs it; without one every name is sent.
using DebugNewGlobalQuery = bool (*)(int32_t slot);
DebugNewGlobalQuery Debug_SetNewGlobalQuery(DebugNewGlobalQuery query);  // returns the previous one

// The instance's built-in variables as their getters give them, in the
// record's fixed order (u32, s32 and f32 fields), then its variables
// (base 100000). Fields of getters not registered are 0.
void Debug_WriteInstanceBuiltins(IBuffer* buffer, CInstance* instance);

// Flag status bit 1: u32 38, the render states 1 to 35, the draw colour with
// its alpha byte, the draw alpha as 0..255 and the corner-id switch. Not
// asked: u32 0.
void Debug_WriteRenderState(IBuffer* buffer, bool asked);

// Status flag bits.
inline constexpr uint32_t kDebugStatusInstances = 1u << 0;
inline constexpr uint32_t kDebugStatusRenderState = 1u << 1;
inline constexpr uint32_t kDebugStatusSurfaces = 1u << 2;
inline constexpr uint32_t kDebugStatusGlobals = 1u << 3;
inline constexpr uint32_t kDebugStatusLocals = 1u << 4;
inline constexpr uint32_t kDebugStatusSelf = 1u << 5;
inline constexpr uint32_t kDebugStatusCallStack = 1u << 6;

// Not asked: u32 0xFFFFFFFF. Else u32 the running script's argument count and
// its arguments, then a counted list of calls from the frame outwards: each
// outer activation (not the given one) and every script call saved inside
// each activation (at most 100 per activation): u64 code address, u32 pc,
// u32 self id, u32 other id (0 for none or a plain object), u32 argument
// count, the arguments, the locals (Debug_WriteObjectSlots, asked).
void Debug_WriteCallStack(IBuffer* buffer, VMFrame* frame, bool asked);

// The sections of the status block that belong to the debugger connection.
// Each member writes its section; a null member writes it empty: an empty
// string field, or for surfaces u32 0 when not asked and s32 0 when asked.
struct DebugStatusServices {
    // The debug output gathered since the last status, then emptied.
    void (*writeOutput)(IBuffer* buffer) = nullptr;
    // s32 surface count; when at least 1, s32 application surface id and a
    // counted list of surface ids. Not asked: u32 0.
    void (*writeSurfaces)(IBuffer* buffer, bool asked) = nullptr;
    // The last error handed to the debugger, then cleared.
    void (*writeLastError)(IBuffer* buffer) = nullptr;
};
// Installs the services (copied); returns the previous ones.
DebugStatusServices Debug_SetStatusServices(const DebugStatusServices& services);

// The status block for the flags: the current bytecode frame (or u64 all
// ones when none runs), globals, debug output, structure counts, instances,
// render state, surfaces, last error. Forgets the arrays named before it.
void Debug_WriteStatus(IBuffer* buffer, uint32_t flags);

// ---------------------------------------------------------------------------
// Peer references. Addresses the client sends back are never dereferenced
// unless one of these proves them live.

// Arrays named by Debug_WriteValue since the last forget: each holds a
// reference, so a named array outlives its last script value until then.
bool Debug_IsNamedArray(uint64_t address);
// The named array, or null when the address was not named.
ScriptArray* Debug_FindNamedArray(uint64_t address);
// Drops every name and its reference (the status block does this first).
void Debug_ForgetNamedArrays();
int32_t Debug_NamedArrayCount();

// The object at the address when it is live in the collector's table, else null.
ZNObjectBase* Debug_FindLiveObject(uint64_t address);
