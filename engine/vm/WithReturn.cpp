// with-blocks, return and exit. pushenv leaves a with record on the VM stack
// (words pointer-wide, from the top):
//   3 words: 0, saved other, saved self                 (one pass, or none)
//   4 words: next instance, 0, saved other, saved self  (two instances)
//   5 words: -1, cursor, instance array, saved other, saved self
// and popenv moves to the next instance or drops the record. Instance arrays
// are registered with their frame so that leaving a with-body by ret or exit
// (or the end of an activation) frees them.
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/object/WithIterator.h"
#include "engine/platform/MemoryManager.h"
#include "engine/vm/VMHandlers.h"

namespace {

// The header in front of every instance array of a 5-word record.
struct WithArrayHeader {
    WithArrayHeader* next;
    VMFrame* frame;
    intptr_t distance;  // the record's distance from the end of the stack block
};
WithArrayHeader* g_withArrays = nullptr;

constexpr intptr_t kWord = static_cast<intptr_t>(sizeof(intptr_t));

inline uint8_t* FrameBase(const VMFrame* frame) { return reinterpret_cast<uint8_t*>(frame->frameBase); }

inline bool Usable(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}

inline intptr_t Word(const uint8_t* sp, int index) { return VM_Read<intptr_t>(sp + kWord * index); }

inline CInstance** ArrayOf(WithArrayHeader* header) { return reinterpret_cast<CInstance**>(header + 1); }
inline WithArrayHeader* HeaderOf(CInstance** array) { return reinterpret_cast<WithArrayHeader*>(array) - 1; }

CInstance** NewArray(int32_t n) {
    auto* header = static_cast<WithArrayHeader*>(
        MM_ALLOC(sizeof(WithArrayHeader) + sizeof(CInstance*) * static_cast<size_t>(n), true));
    if (!header) return nullptr;
    header->next = g_withArrays;
    header->frame = nullptr;
    header->distance = 0;
    g_withArrays = header;
    return ArrayOf(header);
}

void FreeArray(CInstance** array) {
    if (!array) return;
    WithArrayHeader* header = HeaderOf(array);
    for (WithArrayHeader** link = &g_withArrays; *link; link = &(*link)->next) {
        if (*link == header) {
            *link = header->next;
            MM_FREE(header);
            return;
        }
    }
    // Not one of ours (a record the code did not make): nothing to free.
}

uint8_t* Push3(uint8_t* sp, VMFrame* frame) {
    sp = VM_Push<intptr_t>(sp, reinterpret_cast<intptr_t>(frame->self));
    sp = VM_Push<intptr_t>(sp, reinterpret_cast<intptr_t>(frame->other));
    return VM_Push<intptr_t>(sp, 0);
}

// A record for a block whose body does not run: straight to the popenv.
uint8_t* Skip(uint8_t* sp, VMFrame* frame, uint32_t word) {
    sp = Push3(sp, frame);
    VM_Jump(frame, static_cast<int32_t>(VM_BranchTarget(word, frame->currentOffset)));
    return sp;
}

// The chosen instances (count of them, walked by next()) become the record:
// one or two run in list order, three or more from the last to the first.
template <class Next>
uint8_t* BeginChosen(uint8_t* sp, VMFrame* frame, uint32_t word, int32_t count, Next next) {
    if (count <= 0) return Skip(sp, frame, word);
    if (count <= 2) {
        CInstance* first = next();
        CInstance* second = count == 2 ? next() : nullptr;
        sp = Push3(sp, frame);
        if (second) sp = VM_Push<intptr_t>(sp, reinterpret_cast<intptr_t>(second));
        frame->other = frame->self;
        frame->self = first;
        return sp;
    }
    CInstance** array = NewArray(count);
    if (!array) {
        VM_Error(frame, "DoPushEnv :: out of memory for %d instances", count);
        return sp;
    }
    array[0] = nullptr;
    for (int32_t k = 1; k < count; ++k) array[k] = next();
    CInstance* last = next();
    sp = VM_Push<intptr_t>(sp, reinterpret_cast<intptr_t>(frame->self));
    sp = VM_Push<intptr_t>(sp, reinterpret_cast<intptr_t>(frame->other));
    sp = VM_Push<intptr_t>(sp, reinterpret_cast<intptr_t>(array));
    sp = VM_Push<intptr_t>(sp, reinterpret_cast<intptr_t>(array + count));
    sp = VM_Push<intptr_t>(sp, -1);
    WithArrayHeader* header = HeaderOf(array);
    header->frame = frame;
    header->distance = frame->BlockEnd() - sp;
    frame->other = frame->self;
    frame->self = last;
    return sp;
}

uint8_t* BeginAll(uint8_t* sp, VMFrame* frame, uint32_t word) {
    const Room* room = CurrentRoom;
    int32_t count = 0;
    if (room)
        for (const CInstance* i = room->activeInstances.first; i; i = i->next) count += Usable(i) ? 1 : 0;
    CInstance* cursor = room ? room->activeInstances.first : nullptr;
    return BeginChosen(sp, frame, word, count, [&cursor]() -> CInstance* {
        while (cursor && !Usable(cursor)) cursor = cursor->next;
        CInstance* chosen = cursor;
        if (cursor) cursor = cursor->next;
        return chosen;
    });
}

uint8_t* BeginObject(uint8_t* sp, VMFrame* frame, uint32_t word, int32_t objectIndex) {
    if (!Object_Get(objectIndex)) return Skip(sp, frame, word);
    // The temporary list keeps each instance once, in the order first met.
    TempInstanceList_Clear();
    for (int32_t k = 0; CInstance* i = ObjectInstances_AllAt(objectIndex, k); ++k)
        if (Usable(i)) TempInstanceList_Append(i);
    for (int32_t k = 0; k < ChangedObjectList.count; ++k) {
        CInstance* i = ChangedObjectList.items[k];
        if (Usable(i) && i->objectIndex == objectIndex) TempInstanceList_Append(i);
    }
    for (int32_t k = 0; k < ActivatedList.count; ++k) {
        CInstance* i = ActivatedList.items[k];
        if (Usable(i) && i->objectIndex == objectIndex) TempInstanceList_Append(i);
    }
    CInstance* cursor = TempInstanceList_First();
    sp = BeginChosen(sp, frame, word, TempInstanceList_Count(), [&cursor]() -> CInstance* {
        CInstance* chosen = cursor;
        if (cursor) cursor = TempInstanceList_Next(cursor);
        return chosen;
    });
    TempInstanceList_Clear();
    return sp;
}

// Drops the record at sp (any form), restoring self and other; gives the
// stack past it.
uint8_t* DropRecord(uint8_t* sp, VMFrame* frame) {
    const intptr_t top = Word(sp, 0);
    int first = 1;  // the saved other
    if (top == -1) {
        FreeArray(reinterpret_cast<CInstance**>(Word(sp, 2)));
        first = 3;
    } else if (top != 0) {
        first = 2;
    }
    frame->other = reinterpret_cast<CInstance*>(Word(sp, first));
    frame->self = reinterpret_cast<CInstance*>(Word(sp, first + 1));
    return sp + kWord * (first + 2);
}

// The record's size in words when the used stack holds it whole, else 0.
int RecordWords(const uint8_t* sp, const VMFrame* frame) {
    const ptrdiff_t used = FrameBase(frame) - sp;
    if (used < 3 * kWord) return 0;
    const intptr_t top = Word(sp, 0);
    const int words = top == -1 ? 5 : top == 0 ? 3 : 4;
    return used >= words * kWord ? words : 0;
}

// The returned value as a whole 16-byte value: raw types widen as the
// conversion to a variable does; ".e" and the types without stack space
// return undefined. The value's reference moves out of the stack.
ScriptValue TakeReturnValue(const uint8_t* sp, uint32_t type) {
    ScriptValue v;
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
    switch (type) {
        case VMDataType_Double: v.real = VM_Read<double>(sp); break;
        case VMDataType_Float: v.real = static_cast<double>(VM_Read<float>(sp)); break;
        case VMDataType_Int32: v.real = static_cast<double>(VM_Read<int32_t>(sp)); break;
        case VMDataType_Int64:
            v.kind = kKindInt64;
            v.i64 = VM_Read<int64_t>(sp);
            break;
        case VMDataType_Bool:
            v.kind = kKindBool;
            v.real = VM_Read<int32_t>(sp) != 0 ? 1.0 : 0.0;
            break;
        case VMDataType_Variable: v = VM_LoadValue(sp); break;
        case VMDataType_String:
            v.kind = kKindString;
            v.str = VM_StringTake(VM_Read<uint32_t>(sp));
            break;
        default: v.kind = kKindUndefined; break;
    }
    return v;
}

}  // namespace

void VM_ReleaseWithBlocks(VMFrame* frame, const uint8_t* below) {
    const intptr_t limit = frame->BlockEnd() - below;
    for (WithArrayHeader** link = &g_withArrays; *link;) {
        WithArrayHeader* header = *link;
        if (header->frame == frame && header->distance > limit) {
            *link = header->next;
            MM_FREE(header);
        } else {
            link = &header->next;
        }
    }
}

int32_t VM_WithBlockCount() {
    int32_t n = 0;
    for (const WithArrayHeader* h = g_withArrays; h; h = h->next) ++n;
    return n;
}

VM_HANDLER(DoPushEnv) {
    (void)operand;
    if (word & (1u << 23)) {
        // The instance is a whole value: an object becomes self for one pass.
        if (FrameBase(frame) - sp < 16) {
            VM_Error(frame, "DoPushEnv :1: no value on the stack");
            return sp;
        }
        const ScriptValue value = VM_LoadValue(sp);
        if (value.Kind() != kKindObject || !value.obj) {
            VM_Error(frame, "FOo");
            return VM_Discard(sp, VMDataType_Variable);
        }
        sp = Push3(sp + 16, frame);
        frame->other = frame->self;
        frame->self = reinterpret_cast<CInstance*>(value.obj);
        return sp;
    }
    if (FrameBase(frame) - sp < 4) {
        VM_Error(frame, "DoPushEnv :1: no instance on the stack");
        return sp;
    }
    const int32_t selector = VM_Read<int32_t>(sp);
    sp += 4;
    if (selector >= kSelectorFirstInstanceId) {
        CInstance* instance = Instance_FindById(selector);
        if (!instance || !Usable(instance)) return Skip(sp, frame, word);
        sp = Push3(sp, frame);
        frame->other = frame->self;
        frame->self = instance;
        return sp;
    }
    if (selector >= 0) return BeginObject(sp, frame, word, selector);
    switch (selector) {
        case -1:
        case -6:
            sp = Push3(sp, frame);
            frame->other = frame->self;
            return sp;
        case -2: {
            sp = Push3(sp, frame);
            CInstance* self = frame->self;
            frame->self = frame->other;
            frame->other = self;
            return sp;
        }
        case -3: return BeginAll(sp, frame, word);
        case -5: VM_Error(frame, "Cannot use global in with statement"); return sp;
        case -7: VM_Error(frame, "Cannot use local in with statement"); return sp;
        default: return Skip(sp, frame, word);
    }
}

VM_HANDLER(DoPopEnv) {
    (void)operand;
    const int words = RecordWords(sp, frame);
    if (words == 0) {
        VM_Error(frame, "DoPopEnv :: no with block on the stack");
        return sp;
    }
    // Break form: leave the block without looping.
    if (((word >> 16) & 0xFF) == 0xF0) return DropRecord(sp, frame);
    const int32_t body = static_cast<int32_t>(VM_BranchTarget(word, frame->currentOffset));
    if (words == 5) {
        auto** cursor = reinterpret_cast<CInstance**>(Word(sp, 1));
        --cursor;
        if (CInstance* next = *cursor) {
            VM_Write<intptr_t>(sp + kWord, reinterpret_cast<intptr_t>(cursor));
            frame->self = next;
            VM_Jump(frame, body);
            return sp;
        }
        return DropRecord(sp, frame);
    }
    if (words == 4) {
        frame->self = reinterpret_cast<CInstance*>(Word(sp, 0));
        VM_Jump(frame, body);
        return sp + kWord;
    }
    return DropRecord(sp, frame);
}

VM_HANDLER(DoRet) {
    (void)operand;
    const uint32_t type = VM_Type1(word);
    const int32_t size = type == VMDataType_Error ? 0 : VM_StackSize(type);
    if (FrameBase(frame) - sp < size) {
        VM_Error(frame, "DoRet :1: no value to return on the stack");
        return sp;
    }
    const ScriptValue value = TakeReturnValue(sp, type);
    sp += size;
    // The with-blocks of the code being left end here.
    VM_ReleaseWithBlocks(frame, FrameBase(frame));
    if (frame->callDepth == 0) {
        // The activation's result is the value left on top.
        frame->pc = frame->codeSize;
        return VM_PushValue(sp, value);
    }
    uint8_t* after = VM_ReturnFromScript(sp, frame);
    return VM_PushValue(after, value);
}

VM_HANDLER(DoExit) {
    (void)word;
    (void)operand;
    VM_ReleaseWithBlocks(frame, FrameBase(frame));
    if (frame->callDepth == 0) {
        // The code entry ends with nothing on its stack, so no stray bytes
        // below are taken for its result.
        frame->pc = frame->codeSize;
        return FrameBase(frame);
    }
    uint8_t* after = VM_ReturnFromScript(sp, frame);
    ScriptValue zero;
    zero.bits = 0;
    zero.flags = 0;
    zero.kind = kKindReal;
    return VM_PushValue(after, zero);
}
