// Remote debugger replies: value, data-structure and variable writers.
#include "engine/debugger/DebugWriters.h"

#include <cstring>
#include <iterator>
#include <unordered_set>

#include "engine/buffer/Buffer.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptArguments.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/VariableNames.h"
#include "engine/function/DsGrid.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/function/DsPriority.h"
#include "engine/function/DsQueue.h"
#include "engine/function/DsStack.h"
#include "engine/function/DsTables.h"
#include "engine/graphics/Colour.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/object/SlotMap.h"
#include "engine/platform/Fatal.h"
#include "engine/vm/VMState.h"

namespace {

// Explicit little-endian bytes: an address or a 64-bit integer would lose
// bits on its way through a number value.
void WriteLE(IBuffer* buffer, uint64_t value, int32_t bytes) {
    // The buffer must hold 1 to 8 bytes' worth of value: bytes is at most 8, the size of out. The
    // lowest byte goes first on any host, so 0x1234 written with bytes = 4 becomes 34 12 00 00.
    uint8_t out[8];
    for (int32_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
    buffer->WriteBytes(kBufferU8, out, bytes);
}

// Kind codes chosen by the low 28 bits of the kind word: data-structure marks
// live above them.
constexpr uint32_t kPayloadKindMask = 0x0fffffffu;

// The set owns one reference to each array in it. NameArray takes that reference and
// Debug_ForgetNamedArrays gives it back, so nothing else should insert or erase entries.
std::unordered_set<ScriptArray*>& NamedArrays() {
    static std::unordered_set<ScriptArray*> named;
    return named;
}

// Counts a reference only when the insert is new. An array that appears ten times in one status is
// therefore held once, which matches the single release in Debug_ForgetNamedArrays. Holding it
// keeps the address sent to the client valid until the names are dropped.
void NameArray(ScriptArray* array) {
    if (!array) return;
    if (NamedArrays().insert(array).second) RefCount_Increment(array->refCount);
}

// Null means no filter is installed, and Debug_WriteGlobals then sends every name it reaches.
DebugNewGlobalQuery g_newGlobalQuery = nullptr;
DebugStatusServices g_statusServices;

// A call's self or other as the client knows it: the id of a game
// instance, 0 for none or for a plain object.
uint32_t IdOf(const CInstance* instance) {
    // The kind is tested before id is read, because a self or other pointer may refer to a plain
    // object that has no instance id.
    if (!instance || instance->objectKind != kObjectKindInstance) return 0;
    return static_cast<uint32_t>(instance->id);
}

// True when count values from first lie inside the activation's stack block.
bool ValuesInBlock(const VMFrame* frame, const void* first, int64_t count) {
    // An empty range passes whatever its pointer is, since nothing will be read from it.
    if (count <= 0) return true;
    const auto* begin = static_cast<const uint8_t*>(first);
    // Dividing the space left, rather than multiplying count by the value size, keeps a huge count
    // from overflowing. If a value took 16 bytes and 40 bytes were left, two values would pass and
    // three would not.
    return begin >= frame->stackBlock && begin <= frame->BlockEnd() &&
           count <= (frame->BlockEnd() - begin) / static_cast<int64_t>(sizeof(ScriptValue));
}

void WriteCallEntry(IBuffer* buffer, const uint8_t* code, int64_t pc, const CInstance* self,
                    const CInstance* other, int32_t argCount, const ScriptValue* args, ZNObjectBase* locals,
                    bool asked) {
    DebugBuffer_WriteU64(buffer, reinterpret_cast<uintptr_t>(code));
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(pc));
    DebugBuffer_WriteU32(buffer, IdOf(self));
    DebugBuffer_WriteU32(buffer, IdOf(other));
    // A missing argument block turns into a count of 0, so the count written always agrees with
    // the values that follow it.
    if (argCount < 0 || !args) argCount = 0;
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(argCount));
    for (int32_t i = 0; i < argCount; ++i) Debug_WriteValue(buffer, args[i]);
    // When locals were not asked for, this still writes a count of 0, so an entry keeps the same
    // layout either way.
    Debug_WriteObjectSlots(buffer, locals, asked);
}

// The saved calls of one activation, innermost first; returns how many.
uint32_t WriteSavedCalls(IBuffer* buffer, const VMFrame* frame, bool asked) {
    constexpr int32_t kMostSavedCalls = 100;
    // The walk ends at the recorded depth or at 100 calls, whichever is smaller, so a deep
    // recursion cannot flood the reply and a chain that loops back on itself still ends.
    const int32_t limit = frame->callDepth < kMostSavedCalls ? frame->callDepth : kMostSavedCalls;
    uint8_t* const blockEnd = frame->BlockEnd();
    // Records are linked by distances measured back from the end of the stack block, not by
    // pointers. With the block end at 1000 and a distance of 200, the next record starts at 800.
    const VMSavedState* record = frame->frameBase;
    uint32_t count = 0;
    for (int32_t k = 0; k < limit && record; ++k) {
        // A record that starts outside the block or carries no code ends the list. The calls
        // already written stay valid because only they are counted.
        if (!ValuesInBlock(frame, record, 1) || !record->codeBuffer) break;
        const int32_t argCount = static_cast<int32_t>(record->argCount);
        const auto* args = reinterpret_cast<const ScriptValue*>(blockEnd - record->argPtrDistance);
        // Arguments that do not fit in the block are dropped, but the call itself is still listed,
        // with an argument count of 0.
        const bool argsInside = record->argPtrDistance >= 0 && ValuesInBlock(frame, args, argCount);
        WriteCallEntry(buffer, record->codeBuffer->code, record->pc, record->self, record->other,
                       argsInside ? argCount : 0, argsInside ? args : nullptr, record->locals, asked);
        ++count;
        // A negative distance marks the outermost saved call.
        record = record->frameBaseDistance < 0
                     ? nullptr
                     : reinterpret_cast<const VMSavedState*>(blockEnd - record->frameBaseDistance);
    }
    return count;
}

// The fields of the instance built-ins record, in order.
enum class Field : uint8_t { U32, S32, F32 };
// The name is only used to look up the getter. It never goes into the packet, so the client has to
// recognise a field by its position.
struct BuiltinField {
    const char* name;
    Field type;
    int32_t index;  // array index (alarm), else 0
};

// The order and the types here are the wire layout. Inserting, removing or moving a row shifts
// every later field for the client. The twelve alarm rows share one name and differ only in the
// index handed to the getter.
constexpr BuiltinField kLeadingFields[] = {
    {"id", Field::U32, 0},
    {"object_index", Field::U32, 0},
    {"x", Field::F32, 0},
    {"y", Field::F32, 0},
    {"direction", Field::F32, 0},
    {"friction", Field::F32, 0},
    {"gravity", Field::F32, 0},
    {"gravity_direction", Field::F32, 0},
    {"hspeed", Field::F32, 0},
    {"vspeed", Field::F32, 0},
    {"speed", Field::F32, 0},
    {"xprevious", Field::F32, 0},
    {"yprevious", Field::F32, 0},
    {"sprite_index", Field::U32, 0},
    {"image_alpha", Field::F32, 0},
    {"image_angle", Field::F32, 0},
    {"image_blend", Field::U32, 0},
    {"image_index", Field::F32, 0},
    {"image_number", Field::U32, 0},
    {"image_speed", Field::F32, 0},
    {"image_xscale", Field::F32, 0},
    {"image_yscale", Field::F32, 0},
    {"alarm", Field::U32, 0},
    {"alarm", Field::U32, 1},
    {"alarm", Field::U32, 2},
    {"alarm", Field::U32, 3},
    {"alarm", Field::U32, 4},
    {"alarm", Field::U32, 5},
    {"alarm", Field::U32, 6},
    {"alarm", Field::U32, 7},
    {"alarm", Field::U32, 8},
    {"alarm", Field::U32, 9},
    {"alarm", Field::U32, 10},
    {"alarm", Field::U32, 11},
    {"path_index", Field::U32, 0},
    {"path_position", Field::F32, 0},
    {"path_positionprevious", Field::F32, 0},
    {"path_endaction", Field::U32, 0},
    {"path_scale", Field::F32, 0},
    {"path_speed", Field::F32, 0},
    {"path_orientation", Field::F32, 0},
    {"xstart", Field::F32, 0},
    {"ystart", Field::F32, 0},
    {"persistent", Field::U32, 0},
    {"depth", Field::F32, 0},
    {"visible", Field::U32, 0},
    {"mask_index", Field::S32, 0},
    {"solid", Field::U32, 0},
    {"bbox_top", Field::S32, 0},
    {"bbox_bottom", Field::S32, 0},
    {"bbox_left", Field::S32, 0},
    {"bbox_right", Field::S32, 0},
    {"sprite_width", Field::F32, 0},
    {"sprite_height", Field::F32, 0},
    {"sprite_xoffset", Field::F32, 0},
    {"sprite_yoffset", Field::F32, 0},
};

// Written as zeros when the instance has no physics object.
constexpr BuiltinField kPhysicsFields[] = {
    {"phy_active", Field::U32, 0},
    {"phy_fixed_rotation", Field::U32, 0},
    {"phy_angular_velocity", Field::F32, 0},
    {"phy_linear_velocity_x", Field::F32, 0},
    {"phy_linear_velocity_y", Field::F32, 0},
    {"phy_speed_x", Field::F32, 0},
    {"phy_speed_y", Field::F32, 0},
    {"phy_position_x", Field::F32, 0},
    {"phy_position_y", Field::F32, 0},
    {"phy_rotation", Field::F32, 0},
    {"phy_bullet", Field::U32, 0},
    {"phy_com_x", Field::F32, 0},
    {"phy_com_y", Field::F32, 0},
    {"phy_dynamic", Field::U32, 0},
    {"phy_kinematic", Field::U32, 0},
    {"phy_inertia", Field::F32, 0},
    {"phy_mass", Field::F32, 0},
    {"phy_sleeping", Field::U32, 0},
};

// Kept apart from the leading fields because the physics block is written between the two.
constexpr BuiltinField kTimelineFields[] = {
    {"timeline_index", Field::U32, 0},
    {"timeline_running", Field::U32, 0},
    {"timeline_speed", Field::F32, 0},
    {"timeline_position", Field::F32, 0},
    {"timeline_loop", Field::U32, 0},
};

// The number a getter gives; 0 when it gives none (no getter, a failed
// read, a value that is not a number).
double GetterNumber(CInstance* instance, const BuiltinField& field) {
    // A null instance, like an unknown name, reads as 0, so the record keeps its full length.
    if (!instance) return 0.0;
    const int32_t i = Variable_BuiltIn_Find(field.name);
    if (i < 0 || i >= g_BuiltinVariableCount || !g_BuiltinVariables[i].getter) return 0.0;
    ScriptValue result;
    // Starts unset so that the Free below has a defined value to work on even when the getter
    // fails without storing a result.
    result.InitUnset();
    const bool ok = g_BuiltinVariables[i].getter(instance, field.index, result);
    // The number is taken out before result is freed, as the value may own what it is converted
    // from.
    const double d = ok ? ScriptValue_NumberOrZero(result) : 0.0;
    result.Free();
    return d;
}

// Declared ahead because WriteFields calls it, while its body stands below with the field writers.
void WriteField(IBuffer* buffer, Field type, double d);

// Each field takes four bytes whatever its type, so a table's size in the packet is its row count
// times four.
void WriteFields(IBuffer* buffer, CInstance* instance, const BuiltinField* fields, size_t count) {
    for (size_t i = 0; i < count; ++i) WriteField(buffer, fields[i].type, GetterNumber(instance, fields[i]));
}

}  // namespace

// ---------------------------------------------------------------------------
// Fields

void DebugBuffer_WriteU32(IBuffer* buffer, uint32_t value) { WriteLE(buffer, value, 4); }
// The cast to uint32_t keeps the bit pattern, so -1 goes out as FF FF FF FF.
void DebugBuffer_WriteS32(IBuffer* buffer, int32_t value) { WriteLE(buffer, static_cast<uint32_t>(value), 4); }
// Copies the bits instead of converting the number: 1.0f is 0x3F800000 and goes out as 00 00 80
// 3F.
void DebugBuffer_WriteF32(IBuffer* buffer, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLE(buffer, bits, 4);
}
// Keeps all 64 bits, including those of NaN and negative zero, which a numeric conversion could
// lose.
void DebugBuffer_WriteF64(IBuffer* buffer, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLE(buffer, bits, 8);
}
void DebugBuffer_WriteU64(IBuffer* buffer, uint64_t value) { WriteLE(buffer, value, 8); }

namespace {
// Both integer types share one path, since signed and unsigned differ only in how the client reads
// the word. F32 fields lose precision on the way: 16777217 arrives as 16777216.
void WriteField(IBuffer* buffer, Field type, double d) {
    switch (type) {
        case Field::U32:
        case Field::S32:
            // Integers go as their low 32 bits: -1 is 0xFFFFFFFF, a full colour stays whole.
            DebugBuffer_WriteS32(buffer, Real_ToInt64Low32(d));
            break;
        case Field::F32:
            DebugBuffer_WriteF32(buffer, static_cast<float>(d));
            break;
    }
}
}  // namespace

// The length counts the terminator, so "abc" is a 4 followed by four bytes, and an empty text is a
// 1 followed by a zero byte. No string written here ever has length 0, which lets
// Debug_WriteGlobals use a bare 0 to mean that no name follows.
void DebugBuffer_WriteString(IBuffer* buffer, const char* text) {
    if (!text) text = "<null>";
    const size_t length = std::strlen(text);
    // A reply field holds at most a 32-bit length; longer texts are cut.
    const uint32_t n = length >= 0x7ffffffeu ? 0x7ffffffeu : static_cast<uint32_t>(length);
    // With the cut at 0x7ffffffe, n + 1 is at most 0x7fffffff, so it still fits a signed 32-bit
    // length.
    DebugBuffer_WriteU32(buffer, n + 1);
    buffer->WriteBytes(kBufferU8, text, static_cast<int32_t>(n));
    const uint8_t zero = 0;
    buffer->WriteBytes(kBufferU8, &zero, 1);
}

// Reserves the count and returns where it lies. The 0 written here is already a correct answer for
// an empty list, so writers that have nothing to send can return without calling
// DebugBuffer_EndCount.
int32_t DebugBuffer_BeginCount(IBuffer* buffer) {
    const int32_t at = buffer->position;
    DebugBuffer_WriteU32(buffer, 0);
    return at;
}

// Goes back to fill in the count, then restores the position. With the count at 20 and the list
// ending at 60, writing would otherwise go on at 24 and overwrite the first entry.
void DebugBuffer_EndCount(IBuffer* buffer, int32_t countAt, uint32_t count) {
    const int32_t end = buffer->position;
    buffer->Seek(kBufferSeekStart, countAt);
    DebugBuffer_WriteU32(buffer, count);
    buffer->Seek(kBufferSeekStart, end);
}

// ---------------------------------------------------------------------------
// Values

void Debug_WriteValue(IBuffer* buffer, const ScriptValue& value) {
    // The whole kind word is sent, marks included, while the payload is chosen from its low 28
    // bits. A marked value thus has the same payload as an unmarked one.
    DebugBuffer_WriteU32(buffer, value.kind);
    switch (value.kind & kPayloadKindMask) {
        case kKindReal:
        case kKindBool:
            DebugBuffer_WriteF64(buffer, value.real);
            break;
        case kKindString:
            DebugBuffer_WriteString(buffer, value.str ? value.str->text : nullptr);
            break;
        case kKindArray:
            // Recorded before the address goes out, because Debug_FindNamedArray later accepts
            // only addresses found in this set.
            NameArray(value.arr);
            DebugBuffer_WriteU64(buffer, reinterpret_cast<uintptr_t>(value.arr));
            break;
        case kKindPtr:
            DebugBuffer_WriteU64(buffer, reinterpret_cast<uintptr_t>(value.ptr));
            break;
        case kKindObject:
            // No reference is taken for an object, unlike for an array. An address that comes back
            // has to pass Debug_FindLiveObject first.
            DebugBuffer_WriteU64(buffer, reinterpret_cast<uintptr_t>(value.obj));
            break;
        case kKindInt32:
            DebugBuffer_WriteS32(buffer, value.i32);
            break;
        case kKindInt64:
            DebugBuffer_WriteU64(buffer, static_cast<uint64_t>(value.i64));
            break;
        // Any other kind goes as its kind word alone, so the client must know which kinds carry no
        // payload.
        default:
            break;
    }
}

// Writes the total size and the number of entries in this page, and turns a negative start into 0
// for the caller's loop. If a page held 100 entries and the structure 250, a start of -1 would
// announce 0 entries and let the client ask by page, and a start of 200 would announce the last
// 50.
int32_t Debug_WritePagingHeader(IBuffer* buffer, int32_t size, int32_t& start) {
    int32_t n;
    if (start < 0) {
        start = 0;
        n = size <= kDebugPageSize ? size : 0;
    } else {
        const int64_t left = static_cast<int64_t>(size) - start;
        n = static_cast<int32_t>(left < kDebugPageSize ? left : kDebugPageSize);
    }
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(size));
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(n));
    return n;
}

// ---------------------------------------------------------------------------
// Data structures

void Debug_WriteList(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_List* list = DsList_Find(handle);
    if (!list) {
        // A bad handle is answered by this single word in place of the size, with no page count
        // after it.
        DebugBuffer_WriteU32(buffer, kDebugBadHandle);
        return;
    }
    // start may change here from -1 to 0, so the header has to be written before start is used as
    // an index.
    const int32_t n = Debug_WritePagingHeader(buffer, list->Size(), start);
    for (int32_t i = 0; i < n; ++i) {
        if (const ScriptValue* v = list->GetItem(start + i)) Debug_WriteValue(buffer, *v);
    }
}

void Debug_WriteMap(IBuffer* buffer, int32_t handle, int32_t start) {
    // Held through both the lookup and the walk, so that code taking the same lock cannot change
    // the map while its nodes are being followed.
    MutexLock lock(DsMutex);
    const CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
    if (!map) {
        DebugBuffer_WriteU32(buffer, kDebugBadHandle);
        return;
    }
    // The header call below overwrites a negative start; this copy keeps what the client asked
    // for, for the console message.
    const int32_t askedStart = start;
    const int32_t n = Debug_WritePagingHeader(buffer, map->Size(), start);
    const DsMapNode* node = map->FirstNode();
    // Nodes can only be reached one after another, so a page costs a walk over all the entries
    // before it. Consecutive pages fit together only while the map keeps its order between
    // requests.
    for (int32_t skipped = 0; node && skipped < start; ++skipped) node = map->NextNode(node);
    for (int32_t i = 0; i < n; ++i) {
        if (!node) {
            DebugConsole_Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", map->Size(), askedStart, n);
            continue;
        }
        Debug_WriteValue(buffer, node->entry.key);
        Debug_WriteValue(buffer, node->entry.value);
        node = map->NextNode(node);
    }
}

void Debug_WriteStack(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_Stack* stack = DsStack_Find(handle);
    if (!stack) {
        DebugBuffer_WriteU32(buffer, kDebugBadHandle);
        return;
    }
    const int32_t size = stack->Size();
    const int32_t n = Debug_WritePagingHeader(buffer, size, start);
    for (int32_t i = 0; i < n; ++i) {
        // Entries are read from the highest index down. With size 5, a start of 0 begins at entry
        // 4, and a start of 2 sends entries 2, 1 and 0.
        if (const ScriptValue* v = stack->Entry(size - 1 - start - i)) Debug_WriteValue(buffer, *v);
    }
}

void Debug_WriteQueue(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_Queue* queue = DsQueue_Find(handle);
    if (!queue) {
        DebugBuffer_WriteU32(buffer, kDebugBadHandle);
        return;
    }
    const int32_t n = Debug_WritePagingHeader(buffer, queue->Size(), start);
    for (int32_t i = 0; i < n; ++i) {
        // Positions count from the head, not from slot 0. With the head at 3 and a start of 2, the
        // first slot read is 5.
        if (const ScriptValue* v = queue->Slot(queue->HeadIndex() + start + i)) Debug_WriteValue(buffer, *v);
    }
}

void Debug_WritePriority(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_Priority* priority = DsPriority_Find(handle);
    if (!priority) {
        DebugBuffer_WriteU32(buffer, kDebugBadHandle);
        return;
    }
    const int32_t n = Debug_WritePagingHeader(buffer, priority->Size(), start);
    for (int32_t i = 0; i < n; ++i) {
        const ScriptValue* v = priority->ValueAt(start + i);
        const ScriptValue* p = priority->PriorityAt(start + i);
        if (!v || !p) continue;
        Debug_WriteValue(buffer, *v);
        // The priority goes as a bare double with no kind word, unlike the value before it. One
        // that is not a number is sent as 0.
        DebugBuffer_WriteF64(buffer, ScriptValue_NumberOrZero(*p));
    }
}

int32_t Debug_WriteGrid(IBuffer* buffer, int32_t handle, int32_t start) {
    const CDS_Grid2D* grid = DsGrid_Find(handle);
    if (!grid) {
        DebugBuffer_WriteU32(buffer, kDebugBadHandle);
        return start;
    }
    // A grid is paged by column: a negative start asks for the whole grid, any other start for
    // that one column.
    const int32_t width = grid->Width();
    const int32_t height = grid->Height();
    int32_t columns;
    if (start < 0) {
        start = 0;
        // Multiplied in 64 bits: a grid of 70000 by 70000 has 4900000000 cells, more than an
        // int32_t holds. A grid that is too large announces 0 columns and sends only its size.
        columns = static_cast<int64_t>(width) * height <= kDebugGridWholeCells ? width : 0;
    } else {
        // A column that does not exist is announced as none rather than read.
        columns = start < width ? 1 : 0;
    }
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(width));
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(height));
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(columns));
    // Cells go column by column, with y running fastest, and the client has to rebuild the grid in
    // that order.
    for (int32_t x = start; x < start + columns; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            if (const ScriptValue* cell = grid->Cell(x, y)) Debug_WriteValue(buffer, *cell);
        }
    }
    // The result is the start for the next request. A grid too large to send whole gives 0, so
    // paging begins at the first column; after column 4 it gives 5; past the last column it stays
    // where it was.
    return start + columns;
}

void Debug_WriteStructureCounts(IBuffer* buffer) {
    // The counts carry no labels, so this order is part of the format.
    static constexpr int32_t kOrder[6] = {kDsTypeList,  kDsTypeStack,    kDsTypeMap,
                                          kDsTypeQueue, kDsTypePriority, kDsTypeGrid};
    for (int32_t kind : kOrder) {
        int32_t count = 0;
        DsTable_Slots(kind, &count);
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(count));
    }
}

// ---------------------------------------------------------------------------
// Variables

void Debug_WriteObjectSlots(IBuffer* buffer, ZNObjectBase* object, bool asked) {
    const int32_t at = DebugBuffer_BeginCount(buffer);
    // Leaves the 0 written by DebugBuffer_BeginCount as the complete answer.
    if (!asked || !object || !object->slotMap) return;
    uint32_t count = 0;
    int cursor = 0;
    int32_t id = 0;
    // NextCell moves cursor along by itself. Unset cells are sent here too, whereas
    // Debug_WriteInstanceVariables skips them.
    while (const ScriptValue* cell = object->slotMap->NextCell(cursor, &id)) {
        DebugBuffer_WriteS32(buffer, id);
        Debug_WriteValue(buffer, *cell);
        ++count;
    }
    DebugBuffer_EndCount(buffer, at, count);
}

void Debug_WriteObjectProperties(IBuffer* buffer, ZNObjectBase* object, bool asked) {
    const int32_t at = DebugBuffer_BeginCount(buffer);
    if (!asked || !object) return;
    uint32_t count = 0;
    JS_PropertyIterator names;
    names.Start(object, false);
    // Set after Start and before the first Next, so inherited and internal properties are listed
    // as well.
    names.walkPrototypes = 1;
    names.includeInternal = 1;
    ScriptValue name;
    while (names.Next(name)) {
        const char* text = name.GetStringText();
        DebugBuffer_WriteString(buffer, text ? text : "");
        ScriptValue value;
        value.InitUnset();
        if (text) JS_GetProperty(object, value, text);
        // A property that gave no value is sent as undefined, so every name is followed by a
        // proper value.
        if (value.Kind() == kKindUnset) value.SetUndefined();
        Debug_WriteValue(buffer, value);
        value.Free();
        // Freed only after the last use of text, which was obtained from name.
        name.Free();
        ++count;
    }
    DebugBuffer_EndCount(buffer, at, count);
}

// Adds base to each slot id so that the client can tell kinds of variable apart: with a base of
// 100000, slot 12 goes out as 100012. Unset cells are neither written nor counted.
void Debug_WriteInstanceVariables(IBuffer* buffer, ZNObjectBase* instance, bool asked, int32_t base) {
    const int32_t at = DebugBuffer_BeginCount(buffer);
    if (!asked || !instance || !instance->slotMap) return;
    uint32_t count = 0;
    int cursor = 0;
    int32_t id = 0;
    while (const ScriptValue* cell = instance->slotMap->NextCell(cursor, &id)) {
        if (cell->Kind() == kKindUnset) continue;
        // Added as unsigned, where an overflow wraps instead of being undefined.
        DebugBuffer_WriteS32(buffer, static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(id)));
        Debug_WriteValue(buffer, *cell);
        ++count;
    }
    DebugBuffer_EndCount(buffer, at, count);
}

void Debug_WriteInstanceList(IBuffer* buffer, bool asked) {
    const int32_t at = DebugBuffer_BeginCount(buffer);
    if (!asked || !CurrentRoom) return;
    uint32_t count = 0;
    // Only the room's active list is walked. Each instance takes eight bytes, its id and then its
    // object index.
    for (CInstance* instance = CurrentRoom->activeInstances.first; instance; instance = instance->next) {
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(instance->id));
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(instance->objectIndex));
        ++count;
    }
    DebugBuffer_EndCount(buffer, at, count);
}

// Returns the previous query so that a caller can put it back. Passing null makes every name go
// out again.
DebugNewGlobalQuery Debug_SetNewGlobalQuery(DebugNewGlobalQuery query) {
    const DebugNewGlobalQuery previous = g_newGlobalQuery;
    g_newGlobalQuery = query;
    return previous;
}

void Debug_WriteGlobals(IBuffer* buffer, bool asked) {
    const int32_t at = DebugBuffer_BeginCount(buffer);
    const ZNObjectBase* global = Variable_GlobalInstance();
    if (!asked || !global || !global->slotMap) return;
    uint32_t count = 0;
    int cursor = 0;
    int32_t slot = 0;
    while (const ScriptValue* cell = global->slotMap->NextCell(cursor, &slot)) {
        // Skipped before the query is asked, so the name of an unset global is not marked as sent
        // while nothing goes out for it.
        if (cell->Kind() == kKindUnset) continue;
        DebugBuffer_WriteS32(buffer, slot);
        if (Version2Mode) {
            // The query may have a side effect: Debug_IsNewGlobal marks the slot as sent when it
            // answers. It must be asked once per slot, and a true answer must be followed by the
            // name, or the client never learns it.
            if (!g_newGlobalQuery || g_newGlobalQuery(slot)) {
                const char* name = Variable_GlobalName(slot);
                if (!name) name = "<null>";
                DebugBuffer_WriteString(buffer, name);
                DebugConsole_Output("Sending global name: varind:%d name:%s\n", slot, name);
            } else {
                // A length of 0 cannot be a real name, as even an empty string has length 1.
                // Outside Version2Mode the name field is absent altogether.
                DebugBuffer_WriteU32(buffer, 0);
            }
        }
        Debug_WriteValue(buffer, *cell);
        ++count;
    }
    DebugBuffer_EndCount(buffer, at, count);
}

void Debug_WriteCommonSections(IBuffer* buffer, uint32_t flags) {
    // Bit 3 asks for globals and bit 0 for instances, so flags of 9 ask for both. The structure
    // counts between them are sent regardless.
    Debug_WriteGlobals(buffer, (flags & (1u << 3)) != 0);
    Debug_WriteStructureCounts(buffer);
    Debug_WriteInstanceList(buffer, (flags & 1u) != 0);
}

void Debug_WriteInstanceBuiltins(IBuffer* buffer, CInstance* instance) {
    WriteFields(buffer, instance, kLeadingFields, std::size(kLeadingFields));
    // Without a physics object the getters are not called, and 18 zero words, 72 bytes, take their
    // place. The timeline fields thus start at the same offset either way.
    if (instance && instance->physicsObject) {
        WriteFields(buffer, instance, kPhysicsFields, std::size(kPhysicsFields));
    } else {
        for (size_t i = 0; i < std::size(kPhysicsFields); ++i) DebugBuffer_WriteU32(buffer, 0);
    }
    WriteFields(buffer, instance, kTimelineFields, std::size(kTimelineFields));
    // The layer field exists only in this mode, so the client must know the mode to find where the
    // variables start.
    if (Version2Mode) {
        static constexpr BuiltinField kLayer = {"layer", Field::F32, 0};
        WriteField(buffer, kLayer.type, GetterNumber(instance, kLayer));
    }
    // The same base as kDebugInstanceVariableBase, so these ids match those the FUNC section gives
    // out.
    Debug_WriteInstanceVariables(buffer, instance, true, 100000);
}

void Debug_WriteRenderState(IBuffer* buffer, bool asked) {
    if (!asked) {
        DebugBuffer_WriteU32(buffer, 0);
        return;
    }
    DebugBuffer_WriteU32(buffer, 38);
    // Starts at 1, so state 0 is not sent.
    for (int32_t i = 1; i < kGPURenderStateCount; ++i) DebugBuffer_WriteU32(buffer, GPUState_GetRenderState(i));
    DebugBuffer_WriteU32(buffer, Draw_GetColour());
    DebugBuffer_WriteU32(buffer, Alpha_ToByte(Draw_GetAlpha()));
    // The corner id is reduced to a flag, as only zero or non-zero is reported.
    DebugBuffer_WriteU32(buffer, Draw_GetCornerId() ? 1u : 0u);
}

void Debug_WriteCallStack(IBuffer* buffer, VMFrame* frame, bool asked) {
    if (!asked) {
        // A 0 here would read as a call without arguments, so a stack that was not asked for needs
        // a marker of its own.
        DebugBuffer_WriteU32(buffer, kDebugBadHandle);
        return;
    }
    // These are the arguments of the running script. Its code address and position are not
    // repeated here, because Debug_WriteStatus has already sent them.
    const int32_t argCount = g_ScriptArguments.count > 0 ? g_ScriptArguments.count : 0;
    DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(argCount));
    for (int32_t i = 0; i < argCount; ++i) Debug_WriteValue(buffer, *g_ScriptArguments.At(i));

    const int32_t at = DebugBuffer_BeginCount(buffer);
    uint32_t count = 0;
    for (VMFrame* f = frame; f; f = f->outer()) {
        // The innermost activation's own call is left out for that reason, while each outer one
        // adds its live call before its saved calls. If the current activation has two saved calls
        // and the outer one has one, the count is 2 + 1 + 1 = 4.
        if (f != frame) {
            WriteCallEntry(buffer, f->codeBytes, f->pc, f->self, f->other, f->argCount, f->argPtr, f->locals, asked);
            ++count;
        }
        count += WriteSavedCalls(buffer, f, asked);
    }
    DebugBuffer_EndCount(buffer, at, count);
}

// Swaps the whole set of callbacks and returns the old one for restoring. Each callback may be
// null, and Debug_WriteStatus then writes an empty field in its place.
DebugStatusServices Debug_SetStatusServices(const DebugStatusServices& services) {
    const DebugStatusServices previous = g_statusServices;
    g_statusServices = services;
    return previous;
}

void Debug_WriteStatus(IBuffer* buffer, uint32_t flags) {
    // Arrays the client saw before this status may not be asked for any more.
    Debug_ForgetNamedArrays();
    // Read only after the old names are dropped. That has to come before any value is written,
    // since writing this status names its arrays anew.
    VMFrame* const frame = g_VMCurrentFrame;
    if (frame) {
        DebugBuffer_WriteU64(buffer, reinterpret_cast<uintptr_t>(frame->codeBytes));
        DebugBuffer_WriteU32(buffer, static_cast<uint32_t>(frame->pc));
        // The new runtime sends self and other as a kind word and an address, 12 bytes each in the
        // form Debug_WriteValue uses for objects, so a plain object can be identified too. The
        // older form is a 4-byte id, which is 0 for a plain object.
        if (Variable_NewRuntime()) {
            for (CInstance* who : {frame->self, frame->other}) {
                DebugBuffer_WriteU32(buffer, kKindObject);
                DebugBuffer_WriteU64(buffer, reinterpret_cast<uintptr_t>(who));
            }
        } else {
            DebugBuffer_WriteU32(buffer, IdOf(frame->self));
            DebugBuffer_WriteU32(buffer, IdOf(frame->other));
        }
        Debug_WriteObjectSlots(buffer, frame->locals, (flags & kDebugStatusLocals) != 0);
        // A 1 or 0 tells the client whether the built-ins record follows. A plain object gets 0,
        // because the getters expect a game instance.
        if ((flags & kDebugStatusSelf) && frame->self && frame->self->objectKind == kObjectKindInstance) {
            DebugBuffer_WriteU32(buffer, 1);
            Debug_WriteInstanceBuiltins(buffer, frame->self);
        } else {
            DebugBuffer_WriteU32(buffer, 0);
        }
        Debug_WriteCallStack(buffer, frame, (flags & kDebugStatusCallStack) != 0);
    } else {
        // All bits set stands in for the code address when nothing is running. The position, self,
        // other, locals and call stack are then absent, and the globals follow directly.
        DebugBuffer_WriteU64(buffer, ~uint64_t{0});
    }
    Debug_WriteGlobals(buffer, (flags & kDebugStatusGlobals) != 0);
    // An absent service still has its field filled, here with an empty string of five bytes, so
    // the sections after it stay where the client expects them.
    if (g_statusServices.writeOutput)
        g_statusServices.writeOutput(buffer);
    else
        DebugBuffer_WriteString(buffer, "");
    Debug_WriteStructureCounts(buffer);
    Debug_WriteInstanceList(buffer, (flags & kDebugStatusInstances) != 0);
    Debug_WriteRenderState(buffer, (flags & kDebugStatusRenderState) != 0);
    const bool surfaces = (flags & kDebugStatusSurfaces) != 0;
    if (g_statusServices.writeSurfaces)
        g_statusServices.writeSurfaces(buffer, surfaces);
    else
        DebugBuffer_WriteU32(buffer, 0);  // no surfaces, asked or not: the same four bytes
    if (g_statusServices.writeLastError)
        g_statusServices.writeLastError(buffer);
    else
        DebugBuffer_WriteString(buffer, "");
}

// ---------------------------------------------------------------------------
// Peer references

bool Debug_IsNamedArray(uint64_t address) { return Debug_FindNamedArray(address) != nullptr; }

ScriptArray* Debug_FindNamedArray(uint64_t address) {
    // The address comes from the client as 64 bits. Where pointers are narrower, a larger value is
    // refused, because cutting it down could make it match a different array.
    if (address == 0 || address > UINTPTR_MAX) return nullptr;
    // Compared as a key only: the pointer is not followed unless it is found.
    ScriptArray* key = reinterpret_cast<ScriptArray*>(static_cast<uintptr_t>(address));
    auto& named = NamedArrays();
    return named.find(key) != named.end() ? key : nullptr;
}

void Debug_ForgetNamedArrays() {
    auto& named = NamedArrays();
    // Takes the first element afresh on each pass and erases it before its reference is released,
    // so the set never holds a pointer to a freed array.
    while (!named.empty()) {
        ScriptArray* array = *named.begin();
        named.erase(named.begin());
        // Dropped through a value of its own, so the last reference frees it.
        ScriptValue holder;
        // The fields are set by hand, which takes over the reference counted in NameArray instead
        // of adding another. Free then gives back exactly that one.
        holder.arr = array;
        holder.flags = 0;
        holder.kind = kKindArray;
        holder.Free();
    }
}

// Counts distinct arrays, however often each was written.
int32_t Debug_NamedArrayCount() { return static_cast<int32_t>(NamedArrays().size()); }

ZNObjectBase* Debug_FindLiveObject(uint64_t address) {
    if (address == 0 || address > UINTPTR_MAX) return nullptr;
    const void* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
    // The collector is asked about the address before it is treated as an object. Nothing here
    // keeps the object alive afterwards, so the result is for immediate use.
    if (!GC_IsTrackedObject(pointer)) return nullptr;
    return static_cast<ZNObjectBase*>(const_cast<void*>(pointer));
}
