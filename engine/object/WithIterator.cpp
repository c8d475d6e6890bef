// The `with` iterator and the temporary instance list.
#include "engine/object/WithIterator.h"

#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Head of the temporary instance list; an empty list links to itself.
InstanceLink g_tempHead = {&g_tempHead, &g_tempHead, nullptr, nullptr};
// Unlink does not touch this count, so each place that takes links off the list has to correct it.
int32_t g_tempCount = 0;

inline bool Usable(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}

// The link must be on a list. Its neighbours are joined before Reset, while its own pointers can
// still be read.
inline void Unlink(InstanceLink* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->Reset();
}

// An array of n entries, cleared. Null only when memory ran out.
inline CInstance** NewArray(int32_t n) {
    return static_cast<CInstance**>(MM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(n), true));
}

// Self and other stay in the block: one null entry, so the body runs once.
void BeginSingle(WithIterator& it) {
    it.array = NewArray(1);
    // With_Next steps back to entry 0, reads null and stops. If the allocation failed, the null
    // array stops it instead, and the body still runs once because With_Begin returns 1.
    it.cursor = it.array ? it.array + 1 : nullptr;
}

int32_t BeginAll(WithIterator& it, CInstance*& self, CInstance*& other) {
    const Room* room = CurrentRoom;
    if (!room) return 0;
    int32_t count = 0;
    // This pass only sizes the array, so it must use the same test as the filling loop below.
    for (const CInstance* i = room->activeInstances.first; i; i = i->next) count += Usable(i) ? 1 : 0;
    if (count == 0) return 0;
    CInstance** array = NewArray(count);
    if (!array) return 0;
    // Entry k holds the instance before the one visited k-th from the end, so
    // walking back from the last entry meets the list from its end to its start.
    CInstance* previous = nullptr;
    int32_t k = 0;
    for (CInstance* i = room->activeInstances.first; i && k < count; i = i->next) {
        if (!Usable(i)) continue;
        // With usable instances A, B, C in list order the array becomes {null, A, B} and self
        // becomes C. With_Next then gives B, then A, then meets the null and ends, so three visits
        // match the returned 3.
        array[k++] = previous;
        previous = i;
    }
    it.array = array;
    it.cursor = array + k;
    other = it.savedSelf;
    self = previous;
    return k;
}

int32_t BeginObject(WithIterator& it, CInstance*& self, CInstance*& other, int32_t objectIndex) {
    // An index without a definition chooses nothing, even if the changed or activated list holds
    // instances with that index.
    if (!Object_Get(objectIndex)) return 0;

    // The list is shared, so entries left by an earlier user would otherwise be visited too.
    TempInstanceList_Clear();
    for (int32_t k = 0; CInstance* i = ObjectInstances_AllAt(objectIndex, k); ++k)
        if (Usable(i)) TempInstanceList_Append(i);
    for (int32_t k = 0; k < ChangedObjectList.count; ++k) {
        CInstance* i = ChangedObjectList.items[k];
        // Only the exact index matches here, so descendants come in through the first loop alone.
        // An instance already collected moves to the end instead of being visited twice: A, B, C
        // with A also pending becomes B, C, A, and A is visited first.
        if (Usable(i) && i->objectIndex == objectIndex) TempInstanceList_Append(i);
    }
    for (int32_t k = 0; k < ActivatedList.count; ++k) {
        CInstance* i = ActivatedList.items[k];
        if (Usable(i) && i->objectIndex == objectIndex) TempInstanceList_Append(i);
    }

    const int32_t count = g_tempCount;
    CInstance** array = count > 0 ? NewArray(count) : nullptr;
    if (!array) {
        TempInstanceList_Clear();
        return 0;
    }
    CInstance* previous = nullptr;
    int32_t k = 0;
    // Emptying the list into a private array frees it before the body runs, so a nested `with` can
    // collect its own instances.
    while (g_tempHead.next != &g_tempHead) {
        InstanceLink* link = g_tempHead.next;
        CInstance* i = link->instance;
        Unlink(link);
        array[k++] = previous;
        previous = i;
    }
    g_tempCount = 0;
    it.array = array;
    it.cursor = array + k;
    other = it.savedSelf;
    self = previous;
    return k;
}

}  // namespace

// ---------------------------------------------------------------------------
// The iterator

int32_t With_Begin(WithIterator& it, CInstance*& self, CInstance*& other, int32_t selector) {
    // Saved before any selector is examined, because With_End restores these values even when
    // nothing was chosen. A nested `with` needs its own iterator, since this overwrites the old
    // state without freeing its array.
    it.savedSelf = self;
    it.savedOther = other;
    it.array = nullptr;
    it.cursor = nullptr;

    if (selector >= kSelectorFirstInstanceId) {
        CInstance* instance = Instance_FindById(selector);
        // A deactivated instance is refused here, although the variable selectors accept one by
        // id.
        if (!instance || !Usable(instance)) return 0;
        BeginSingle(it);
        other = it.savedSelf;
        self = instance;
        return 1;
    }
    if (selector >= 0) return BeginObject(it, self, other, selector);
    switch (selector) {
        case -1:
        case -6:
            BeginSingle(it);
            other = it.savedSelf;
            return 1;
        case -2:
            BeginSingle(it);
            self = it.savedOther;
            other = it.savedSelf;
            return 1;
        case -3:
            return BeginAll(it, self, other);
        case -4:
        case -5:
        case -7:
            return -1;
        default:
            return 0;
    }
}

bool With_Next(WithIterator& it, CInstance*& self) {
    // The cursor never steps before the array: the first entry ends the visit.
    if (!it.array || it.cursor <= it.array) return false;
    --it.cursor;
    CInstance* next = *it.cursor;
    if (!next) return false;
    self = next;
    return true;
}

void With_End(WithIterator& it, CInstance*& self, CInstance*& other) {
    if (it.array) MM_FREE(it.array);
    it.array = nullptr;
    it.cursor = nullptr;
    self = it.savedSelf;
    other = it.savedOther;
}

// ---------------------------------------------------------------------------
// The temporary instance list

void TempInstanceList_Clear() {
    InstanceLink* link = g_tempHead.next;
    while (link != &g_tempHead) {
        InstanceLink* next = link->next;
        link->Reset();
        link = next;
    }
    g_tempHead.next = &g_tempHead;
    g_tempHead.prev = &g_tempHead;
    g_tempCount = 0;
}

void TempInstanceList_Append(CInstance* instance) {
    if (!instance) return;
    InstanceLink* link = &instance->withLink;
    // The owner field tells whether the instance is already on this list. The decrement balances
    // the increment at the end.
    if (link->owner == &g_tempHead) {
        Unlink(link);
        --g_tempCount;
    }
    link->prev = g_tempHead.prev;
    link->next = &g_tempHead;
    // The old tail must be linked before the head's prev is replaced. On an empty list the old
    // tail is the head itself, so this line also sets the first entry.
    g_tempHead.prev->next = link;
    g_tempHead.prev = link;
    link->owner = &g_tempHead;
    ++g_tempCount;
}

int32_t TempInstanceList_Count() { return g_tempCount; }

CInstance* TempInstanceList_First() {
    return g_tempHead.next != &g_tempHead ? g_tempHead.next->instance : nullptr;
}

CInstance* TempInstanceList_Next(const CInstance* instance) {
    // An instance that is no longer on the list also gives null, so a walk that removes its
    // current instance must fetch the next one first.
    if (!instance || instance->withLink.owner != &g_tempHead) return nullptr;
    const InstanceLink* next = instance->withLink.next;
    return next != &g_tempHead ? next->instance : nullptr;
}
