// The generational collector: object table, remembered sets, marking with an
// explicit stack, sweep, promotion and compaction, scheduling, "dispose", and
// the worker thread that releases dead objects' contents.
#include "engine/object/GarbageCollector.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/code/GCHooks.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/platform/Timing.h"

namespace {

constexpr int32_t kGenerations = 4;
constexpr int32_t kAllGenerations = 4;  // the generation being marked outside a collection
constexpr int32_t kInitialTableCapacity = 128;
constexpr int64_t kWorkerMaxPaceMicroseconds = 40000;

// A growable array of plain entries through the memory manager; capacity doubles from 1.
template <typename T>
struct GrowArray {
    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    bool Push(const T& value) {
        if (count == capacity && !Grow()) return false;
        items[count++] = value;
        return true;
    }
    bool Grow() {
        const int64_t next = capacity ? int64_t{capacity} * 2 : 1;
        if (next > INT32_MAX / static_cast<int64_t>(sizeof(T))) return false;
        void* grown = MM_REALLOC(items, sizeof(T) * static_cast<size_t>(next));
        if (!grown) return false;
        items = static_cast<T*>(grown);
        capacity = static_cast<int32_t>(next);
        return true;
    }
    void Release() {
        MM_FREE(items);
        items = nullptr;
        count = capacity = 0;
    }
};

// A dead object found by the sweep scan, decided on after the scan.
struct DeadEntry {
    ZNObjectBase* object;
    int32_t index;
    bool instance;  // never freed here: it becomes a root instead
    bool dispose;   // had a callable "dispose" when found
};

struct ObjectTable {
    ZNObjectBase** entries = nullptr;
    int32_t capacity = kInitialTableCapacity;
    int32_t live = 0;
    int32_t hint = 0;
};

struct CollectorState {
    bool on = false;
    bool hooksInstalled = false;
    uint32_t epoch = 1;
    ObjectTable table;
    uint32_t* bits = nullptr;
    int32_t wordCount = 0;
    GCGeneration generations[kGenerations];
    int32_t markingGeneration = kAllGenerations;
    int32_t markedCount = 0;
    GrowArray<ZNObjectBase*> owners;
    GrowArray<ZNObjectBase*> tempRoots;  // objects only native frames hold (may be null)
    GrowArray<ZNObjectBase*> markStack;
    GrowArray<ZNObjectBase*> workerList;
    GrowArray<ZNObjectBase*> storedDuringDispose;
    GrowArray<DeadEntry> dead;
    int32_t nextGeneration = 0;
    int32_t frame = 0;
    bool workerRequested = true;
    bool workerActive = true;
    bool disposeOnFree = true;
    bool collecting = false;
    bool recordStores = false;  // while "dispose" runs inside a collection
    ZNObjectBase* globalObject = nullptr;
    GCRoomRoots room;
    GCDataStructureRoots dataStructures;
    GCObjectRuntime runtime;
};

// Never destroyed: objects may still be deleted while the process exits, and
// the memory manager that the tables live in may already be gone by then.
union CollectorStorage {
    CollectorState state;
    constexpr CollectorStorage() : state() {}
    ~CollectorStorage() {}
};
constinit CollectorStorage g_storage;
constinit CollectorState& g = g_storage.state;

// The worker's side of the hand-over. Built once in static storage and never
// destroyed, so a worker still running at process exit finds it intact.
struct WorkerState {
    std::mutex mutex;
    std::condition_variable workReady;  // the worker waits here for a batch (or a stop)
    std::condition_variable batchDone;  // the main thread waits here for the batch to finish
    int32_t published = 0;
    int32_t processed = 0;
    bool stop = false;
    bool mainWaiting = false;
    bool running = false;
    Thread thread;
    // The worker's private chains, read by the main thread only after the wait.
    ZNObjectBase* objectHead = nullptr;
    ZNObjectBase* objectTail = nullptr;
    int64_t objectCount = 0;
    ScriptValue* cellHead = nullptr;
    ScriptValue* cellTail = nullptr;
    int64_t cellCount = 0;
};

WorkerState& Worker() {
    alignas(WorkerState) static unsigned char storage[sizeof(WorkerState)];
    static WorkerState* state = new (storage) WorkerState();
    return *state;
}

inline bool IsObjectValue(const ScriptValue& v) {
    const uint32_t k = v.Kind();
    return (k == kKindObject || k == kKindAccessor) && v.obj != nullptr;
}

inline int32_t ClampGeneration(int32_t generation) {
    return generation < 0 ? 0 : (generation > kGenerations - 1 ? kGenerations - 1 : generation);
}

// ---------------------------------------------------------------------------
// Table

bool EnsureTable() {
    if (g.table.entries) return true;
    if (g.table.capacity < 1) g.table.capacity = kInitialTableCapacity;
    g.table.entries = static_cast<ZNObjectBase**>(
        MM_ALLOC(sizeof(ZNObjectBase*) * static_cast<size_t>(g.table.capacity), true));
    return g.table.entries != nullptr;
}

bool GrowTable() {
    int64_t next = int64_t{g.table.capacity} * 3 / 2;
    if (next <= g.table.capacity) next = g.table.capacity + 1;
    if (next > INT32_MAX / static_cast<int64_t>(sizeof(ZNObjectBase*))) return false;
    // ReAlloc clears what it adds.
    void* grown = MM_REALLOC(g.table.entries, sizeof(ZNObjectBase*) * static_cast<size_t>(next));
    if (!grown) return false;
    g.table.entries = static_cast<ZNObjectBase**>(grown);
    g.table.capacity = static_cast<int32_t>(next);
    return true;
}

void RemoveEntry(ZNObjectBase* object) {
    const int32_t i = object->gcIndex;
    if (i >= 0 && i < g.table.capacity && g.table.entries && g.table.entries[i] == object) {
        g.table.entries[i] = nullptr;
        --g.table.live;
        if (i < g.table.hint) g.table.hint = i;
    }
    object->gcIndex = -1;
}

// ---------------------------------------------------------------------------
// Mark bits

bool PrepareBits() {
    const int32_t words = (g.table.capacity + 31) / 32;
    if (words != g.wordCount) {
        void* grown = MM_REALLOC(g.bits, sizeof(uint32_t) * static_cast<size_t>(words));
        if (!grown) return false;
        g.bits = static_cast<uint32_t*>(grown);
        g.wordCount = words;
    }
    std::memset(g.bits, 0, sizeof(uint32_t) * static_cast<size_t>(g.wordCount));
    return true;
}

inline bool BitSet(int32_t index) {
    if (index < 0 || index >= g.wordCount * 32) return false;
    return (g.bits[index >> 5] >> (index & 31)) & 1u;
}

// ---------------------------------------------------------------------------
// Marking, with an explicit stack so that no chain of objects is too deep.
// Reaching an object's variables is a chain of dependent loads (object, map,
// map slots, cells), so a marked object passes through a short pipeline that
// prefetches one level per stage before its children are pushed. The set of
// objects marked is the one a depth-first recursion would mark.

// Marks the object when it is due; false when it is skipped or already marked.
inline bool MarkIfDue(ZNObjectBase* object, bool force) {
    if (!force && object->generation > g.markingGeneration) return false;
    if (object->markEpoch == g.epoch) return false;
    object->markEpoch = g.epoch;
    ++g.markedCount;
    object->flags &= ~kObjectFlagDisposed;
    const int32_t i = object->gcIndex;
    if (i >= 0 && i < g.wordCount * 32) g.bits[i >> 5] |= 1u << (i & 31);
    return true;
}

inline void PushChild(ZNObjectBase* object) {
    __builtin_prefetch(object);
    g.markStack.Push(object);
}

inline void PushChildOf(const ScriptValue& v) {
    if (IsObjectValue(v)) PushChild(v.obj);
}

// Pushes the objects one object refers to.
inline void PushChildren(ZNObjectBase* object) {
    if (object->objectKind == kObjectKindFunction) {
        const CScriptRef* ref = static_cast<const CScriptRef*>(object);
        PushChildOf(ref->capturedScope);
        PushChildOf(ref->boundSelf);
    }
    if (object->prototype) PushChild(object->prototype);
    // A call's locals reach the enclosing call's locals, which closures made
    // one level down still read.
    if (object->scope) PushChild(object->scope);
    PushChildOf(object->reservedSlots[0]);
    PushChildOf(object->reservedSlots[1]);
    if (const SlotMap* map = object->slotMap) {
        if (const auto* slot = map->m_slots) {
            const int32_t n = map->m_capacity;
            constexpr int32_t kAhead = 8;
            for (int32_t i = 0; i < n; ++i) {
                if (i + kAhead < n && slot[i + kAhead].hash > 0) __builtin_prefetch(slot[i + kAhead].value);
                if (slot[i].hash > 0) PushChildOf(*slot[i].value);
            }
        }
    }
    if (const ScriptValue* slots = object->slots) {
        for (int32_t i = 0, n = object->ArrayLength(); i < n; ++i) PushChildOf(slots[i]);
    }
}

// Stage work: each prefetches what the next stage reads.
inline void PrefetchMap(const ZNObjectBase* object) {
    if (object->slotMap) __builtin_prefetch(object->slotMap);
    if (object->slots) __builtin_prefetch(object->slots);
}
inline void PrefetchMapSlots(const ZNObjectBase* object) {
    if (const SlotMap* map = object->slotMap)
        if (map->m_slots) __builtin_prefetch(map->m_slots);
}
inline void PrefetchCells(const ZNObjectBase* object) {
    if (const SlotMap* map = object->slotMap) {
        if (const auto* slot = map->m_slots) {
            const int32_t n = map->m_capacity < 8 ? map->m_capacity : 8;
            for (int32_t i = 0; i < n; ++i)
                if (slot[i].hash > 0) __builtin_prefetch(slot[i].value);
        }
    }
}

// A fixed ring between two stages.
struct MarkStage {
    static constexpr int kDepth = 4;
    ZNObjectBase* items[kDepth] = {};
    int head = 0;
    int count = 0;
    // Adds an object; returns the oldest one when the ring was full, else null.
    ZNObjectBase* Pass(ZNObjectBase* object) {
        if (count < kDepth) {
            items[(head + count++) % kDepth] = object;
            return nullptr;
        }
        ZNObjectBase* oldest = items[head];
        items[head] = object;
        head = (head + 1) % kDepth;
        return oldest;
    }
    ZNObjectBase* Take() {
        if (count == 0) return nullptr;
        ZNObjectBase* oldest = items[head];
        head = (head + 1) % kDepth;
        --count;
        return oldest;
    }
};

// Feeds a freshly marked object through the stages; what leaves the last
// stage has its children pushed.
inline void Advance(MarkStage (&stages)[3], ZNObjectBase* object) {
    PrefetchMap(object);
    if (!(object = stages[0].Pass(object))) return;
    PrefetchMapSlots(object);
    if (!(object = stages[1].Pass(object))) return;
    PrefetchCells(object);
    if (!(object = stages[2].Pass(object))) return;
    PushChildren(object);
}

// Marks everything reachable from the objects on the mark stack (and from
// `first`, already marked, when given).
void Drain(ZNObjectBase* first = nullptr) {
    MarkStage stages[3];
    if (first) Advance(stages, first);
    for (;;) {
        while (g.markStack.count > 0) {
            ZNObjectBase* object = g.markStack.items[--g.markStack.count];
            if (MarkIfDue(object, false)) Advance(stages, object);
        }
        // The stack is empty: push the children of whatever is still in the
        // pipeline, oldest first, and go on while that finds more.
        for (MarkStage& stage : stages)
            while (ZNObjectBase* object = stage.Take()) PushChildren(object);
        if (g.markStack.count == 0) return;
    }
}

void MarkRoot(ZNObjectBase* object) {
    if (!object || !MarkIfDue(object, true)) return;
    Drain(object);
}

// ---------------------------------------------------------------------------
// Roots

bool RoomExists() { return !g.room.roomExists || g.room.roomExists(); }

void PushRootVisitor(ZNObjectBase* object, void* context) {
    if (object) static_cast<GCGeneration*>(context)->PushRoot(object, true);
}

void MarkRootVisitor(ZNObjectBase* object, void*) { MarkRoot(object); }

void MarkTempRoots() {
    for (int32_t k = 0; k < g.tempRoots.count; ++k) MarkRoot(g.tempRoots.items[k]);
    // The object runtime's own roots: its library objects and a thrown value
    // on its way to a handler.
    if (g.runtime.roots) g.runtime.roots(MarkRootVisitor, nullptr);
}

// Calls visit for every gathered root: room instances, the two script holders
// and, with "DsMutex" held, the objects in data structures.
void VisitGatheredRoots(GCObjectVisitor visit, void* context) {
    if (!RoomExists()) return;
    if (g.room.instances) g.room.instances(visit, context);
    if (g.room.layerScriptHolder)
        if (ZNObjectBase* holder = g.room.layerScriptHolder()) visit(holder, context);
    if (g.room.cameraScriptHolder)
        if (ZNObjectBase* holder = g.room.cameraScriptHolder()) visit(holder, context);
    if (g.dataStructures.objects) {
        if (g.dataStructures.lock) g.dataStructures.lock();
        g.dataStructures.objects(visit, context);
        if (g.dataStructures.unlock) g.dataStructures.unlock();
    }
}

// ---------------------------------------------------------------------------
// Freeing

void CallDispose(ZNObjectBase* object, const ScriptValue& method) {
    if (!g.runtime.call) return;
    ScriptValue result;
    result.InitUnset();
    g.runtime.call(object, object, method, 0, nullptr, &result);
    result.Free();
}

// Frees one object that has left the remembered sets.
void FreeNow(ZNObjectBase* object, bool keepMap, bool allowDispose) {
    if (object->objectKind == kObjectKindFunction || object->objectKind == kObjectKindInstance) {
        // Never pooled: a function object is deleted at once, and an instance
        // (only when freed by name) can only go through its own destructor.
        RemoveEntry(object);
        delete object;
        return;
    }
    RemoveEntry(object);
    object->generation = 0;
    if (allowDispose && g.disposeOnFree) {
        ScriptValue method = GC_GetDisposeMethod(object);
        if (method.Kind() == kKindObject) {
            object->flags |= kObjectFlagDisposed;
            CallDispose(object, method);
        }
        method.Free();
    }
    object->className = nullptr;
    object->prototype = nullptr;
    object->ReleaseContents(keepMap);
    ObjectPool_Push(object);
}

void ForgetUpTo(ZNObjectBase* object, int32_t highest) {
    highest = ClampGeneration(highest);
    for (int32_t h = 0; h <= highest; ++h) g.generations[h].Forget(object);
}

// The sweep scan over [low, high]: every unmarked object of generation <= g
// goes onto the dead list. Stops once it has seen `liveAtStart` objects.
void ScanDead(int32_t low, int32_t high, int32_t g_, int32_t liveAtStart) {
    g.dead.count = 0;
    if (low > high || !g.table.entries) return;
    if (high >= g.table.capacity) high = g.table.capacity - 1;
    int32_t visited = 0;
    const int32_t lastWord = high >> 5;
    for (int32_t w = low >> 5; w <= lastWord && visited < liveAtStart; ++w) {
        const uint32_t word = w < g.wordCount ? g.bits[w] : 0u;
        if (word == 0xffffffffu) {
            visited += 32;
            continue;
        }
        for (int32_t b = 0; b < 32; ++b) {
            const int32_t i = (w << 5) + b;
            if (i > high) break;
            if ((word >> b) & 1u) {
                ++visited;
            } else if (ZNObjectBase* object = g.table.entries[i]) {
                ++visited;
                if (object->generation <= g_) {
                    if (object->gcIndex != i) {
                        // Freeing it would clear another entry: report and leave it.
                        DebugConsole_Output("Entry in wrong slot - entry = %d, actual = %d\n", object->gcIndex, i);
                    } else {
                        DeadEntry e{object, i, object->objectKind == kObjectKindInstance, false};
                        if (!e.instance) e.dispose = GC_GetDisposeMethod(object).Kind() == kKindObject;
                        g.dead.Push(e);
                    }
                }
            }
            if (visited >= liveAtStart) break;
        }
    }
}

// Decides on the dead list. Instances are roots, never freed. Objects with a
// callable "dispose" have it called while nothing has been freed yet, so it
// sees every object it refers to intact; whatever it stores anywhere is then
// marked (it may have made dead objects reachable again). With keepDisposed
// (a generation collection) a disposed object also survives this collection
// together with what it refers to, and is freed by a later one.
void SettleDead(bool keepDisposed) {
    for (int32_t k = 0; k < g.dead.count; ++k)
        if (g.dead.items[k].instance) MarkRoot(g.dead.items[k].object);
    bool disposed = false;
    for (int32_t k = 0; k < g.dead.count; ++k) {
        DeadEntry& e = g.dead.items[k];
        if (!e.dispose) continue;
        if (e.index >= g.table.capacity || g.table.entries[e.index] != e.object || BitSet(e.index)) continue;
        ScriptValue method = GC_GetDisposeMethod(e.object);
        if (method.Kind() != kKindObject) {
            method.Free();
            continue;
        }
        g.recordStores = true;
        disposed = true;
        CallDispose(e.object, method);
        method.Free();
        if (g.table.entries[e.index] != e.object) continue;  // freed by the code it ran
        if (keepDisposed) MarkRoot(e.object);
        e.object->flags |= kObjectFlagDisposed;
    }
    g.recordStores = false;
    if (disposed) {
        for (int32_t k = 0; k < g.storedDuringDispose.count; ++k)
            if (ZNObjectBase* object = g.storedDuringDispose.items[k]) MarkRoot(object);
        g.storedDuringDispose.count = 0;
    }
}

// Frees what is still dead on the dead list; returns how many.
int32_t FreeDead(int32_t forgetUpTo, bool toWorker) {
    int32_t freed = 0;
    for (int32_t k = 0; k < g.dead.count; ++k) {
        const DeadEntry& e = g.dead.items[k];
        if (e.instance) continue;
        // Re-checked: "dispose" code may have freed, reused or revived it.
        if (e.index >= g.table.capacity || g.table.entries[e.index] != e.object) continue;
        ZNObjectBase* object = e.object;
        if (BitSet(e.index) || object->allocEpoch == g.epoch || object->objectKind == kObjectKindInstance) continue;
        ForgetUpTo(object, forgetUpTo);
        if (object->objectKind == kObjectKindFunction || !toWorker) {
            FreeNow(object, false, false);
        } else {
            RemoveEntry(object);
            object->generation = 0;
            if (!g.workerList.Push(object)) {
                FreeNow(object, false, false);  // no room in the hand-over list: free it here
            }
        }
        ++freed;
    }
    g.dead.count = 0;
    return freed;
}

// ---------------------------------------------------------------------------
// Worker

void WaitForBatch() {
    WorkerState& w = Worker();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (w.processed >= w.published) return;
    w.mainWaiting = true;
    w.workReady.notify_all();  // cuts a pacing sleep short
    w.batchDone.wait(lock, [&] { return w.processed >= w.published; });
    w.mainWaiting = false;
}

void TakeWorkerResults() {
    WorkerState& w = Worker();
    ZNObjectBase *objectHead, *objectTail;
    ScriptValue *cellHead, *cellTail;
    int64_t objectCount, cellCount;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        objectHead = w.objectHead;
        objectTail = w.objectTail;
        objectCount = w.objectCount;
        cellHead = w.cellHead;
        cellTail = w.cellTail;
        cellCount = w.cellCount;
        w.objectHead = w.objectTail = nullptr;
        w.cellHead = w.cellTail = nullptr;
        w.objectCount = w.cellCount = 0;
    }
    ObjectPool_PushChain(objectHead, objectTail, objectCount);
    ValueCellPool::GiveChain(cellHead, cellTail, cellCount);
    g.workerList.count = 0;
}

void Publish() {
    WorkerState& w = Worker();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        ++w.published;
    }
    w.workReady.notify_all();
}

uint32_t WorkerMain(Thread*) {
    WorkerState& w = Worker();
    bool haveStart = false;
    uint64_t batchStart = 0;
    int64_t previousSleep = -1;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(w.mutex);
            w.workReady.wait(lock, [&] { return w.stop || w.processed < w.published; });
            if (w.processed >= w.published) break;  // stopped with nothing in hand
        }
        const uint64_t t = Timing_Time();
        bool paced = false;
        uint64_t deadline = 0;
        if (haveStart) {
            const uint64_t since = t - batchStart;
            deadline = t + (since < static_cast<uint64_t>(kWorkerMaxPaceMicroseconds) ? since : kWorkerMaxPaceMicroseconds);
            paced = true;
        }
        haveStart = true;
        batchStart = t;

        // The list and the objects on it are the worker's until processed is raised.
        ZNObjectBase* head = nullptr;
        ZNObjectBase* tail = nullptr;
        ScriptValue* cellHead = nullptr;
        ScriptValue* cellTail = nullptr;
        int64_t cells = 0;
        const int32_t n = g.workerList.count;
        ZNObjectBase** items = g.workerList.items;
        for (int32_t k = 0; k < n; ++k) {
            ZNObjectBase* object = items[k];
            object->className = nullptr;
            object->ReleaseContents(false, &cellHead, &cellTail, &cells);
            object->scope = nullptr;
            object->poolNext = head;
            head = object;
            if (!tail) tail = object;
        }
        {
            std::lock_guard<std::mutex> lock(w.mutex);
            if (head) {
                tail->poolNext = w.objectHead;
                if (!w.objectHead) w.objectTail = tail;
                w.objectHead = head;
                w.objectCount += n;
            }
            if (cellHead) {
                cellTail->ptr = w.cellHead;
                if (!w.cellHead) w.cellTail = cellTail;
                w.cellHead = cellHead;
                w.cellCount += cells;
            }
            ++w.processed;
        }
        w.batchDone.notify_all();

        if (paced) {
            // Sleep towards the rhythm of the batches rather than compete with the main thread.
            const int64_t remaining = static_cast<int64_t>(deadline) - static_cast<int64_t>(Timing_Time());
            int64_t sleep = 0;
            if (previousSleep >= 0) {
                const double limit = static_cast<double>(remaining) * 0.9;
                if (static_cast<double>(previousSleep) > limit)
                    sleep = static_cast<int64_t>(limit);
                else
                    sleep = previousSleep + static_cast<int64_t>(static_cast<double>(remaining - previousSleep) * 0.02);
                if (sleep < 0) sleep = 0;
            }
            previousSleep = sleep;
            if (sleep > 0) {
                std::unique_lock<std::mutex> lock(w.mutex);
                w.workReady.wait_for(lock, std::chrono::microseconds(sleep), [&] { return w.stop || w.mainWaiting; });
            }
        }
    }
    return 0;
}

// Waits for a batch in hand (if any) and takes the results back.
void WaitAndRelease() {
    WaitForBatch();
    TakeWorkerResults();
}

// ---------------------------------------------------------------------------
// Hooks for the value runtime

void BarrierHook(ZNObjectBase* container, ZNObjectBase* stored) { GC_WriteBarrierStore(container, stored); }
ZNObjectBase* OwnerHook() { return GC_Owner(); }
bool IsFunctionObjectHook(const ZNObjectBase* object) {
    return object && object->objectKind == kObjectKindFunction;
}

void RecomputeRanges() {
    for (GCGeneration& r : g.generations) {
        r.lowIndex = 0x7fffffff;
        r.highIndex = -1;
    }
    if (!g.table.entries) return;
    for (int32_t i = 0; i < g.table.capacity; ++i)
        if (ZNObjectBase* object = g.table.entries[i]) g.generations[ClampGeneration(object->generation)].Widen(i);
}

}  // namespace

// ---------------------------------------------------------------------------
// GCGeneration

GCGeneration::~GCGeneration() {
    MM_FREE(roots);
    roots = nullptr;
}

void GCGeneration::PushRoot(ZNObjectBase* object, bool force) {
    if (!object || (!force && object->generation != number)) return;
    if (rootCount == rootCapacity) {
        const int64_t next = rootCapacity ? int64_t{rootCapacity} * 2 : 1;
        if (next > INT32_MAX / static_cast<int64_t>(sizeof(ZNObjectBase*))) return;
        void* grown = MM_REALLOC(roots, sizeof(ZNObjectBase*) * static_cast<size_t>(next));
        if (!grown) return;
        roots = static_cast<ZNObjectBase**>(grown);
        rootCapacity = static_cast<int32_t>(next);
    }
    roots[rootCount++] = object;
}

void GCGeneration::Reset() {
    rootCount = 0;
    rememberedSet.Clear();
    lowIndex = 0x7fffffff;
    highIndex = -1;
    lastFrame = -1;
    baseline = 0;
    lastMarked = 0;
    lastFreed = 0;
    referenceFreedRatio = 4096.0f;
    previousMaxAge = 0;
    maxAge = 0;
    highestGeneration = 0;
}

// ---------------------------------------------------------------------------
// Switch and start-up

void GC_InstallHooks() {
    GCHooks_SetWriteBarrier(BarrierHook);
    GCHooks_SetCurrentOwner(OwnerHook);
    GCHooks_SetIsFunctionObject(IsFunctionObjectHook);
    g.hooksInstalled = true;
}

void GC_SetEnabled(bool on) {
    if (!on && g.on) GC_StopThread();  // its batch is taken back first
    if (on && !g.hooksInstalled) GC_InstallHooks();
    if (on && !g.on) {
        for (int32_t h = 0; h < kGenerations; ++h) g.generations[h].number = h;
        RecomputeRanges();
    }
    g.on = on;
}

bool GC_IsEnabled() { return g.on; }

void GC_Startup(ZNObjectBase* globalObject) {
    GC_InstallHooks();
    if (!g.on) return;
    for (int32_t h = 0; h < kGenerations; ++h) g.generations[h].number = h;
    GC_SetGlobalObject(globalObject);
    GC_StartThread();
}

void GC_SetGlobalObject(ZNObjectBase* globalObject) {
    g.globalObject = globalObject;
    if (!globalObject || !g.on) return;
    ForgetUpTo(globalObject, globalObject->generation);
    globalObject->generation = kGenerations - 1;
    g.generations[kGenerations - 1].rememberedSet.Add(globalObject);
    if (globalObject->gcIndex >= 0) g.generations[kGenerations - 1].Widen(globalObject->gcIndex);
}

ZNObjectBase* GC_GlobalObject() { return g.globalObject; }

void GC_SetRoomRoots(const GCRoomRoots& roots) { g.room = roots; }
void GC_SetDataStructureRoots(const GCDataStructureRoots& roots) { g.dataStructures = roots; }
void GC_SetObjectRuntime(const GCObjectRuntime& runtime) { g.runtime = runtime; }

void GC_VisitValueObject(const ScriptValue& value, GCObjectVisitor visit, void* context) {
    if (IsObjectValue(value)) visit(value.obj, context);
}

// ---------------------------------------------------------------------------
// Table

void GC_TrackObject(ZNObjectBase* object) {
    if (!object || object->gcIndex >= 0) return;
    if (!EnsureTable()) return;
    if (g.table.live >= g.table.capacity && !GrowTable()) return;
    int32_t i = g.table.hint < 0 ? 0 : g.table.hint;
    // Every entry below the hint is in use, so a free one lies at or above it.
    while (i < g.table.capacity && g.table.entries[i]) ++i;
    if (i >= g.table.capacity) {
        for (i = 0; i < g.table.capacity && g.table.entries[i]; ++i) {}
        if (i >= g.table.capacity) return;
    }
    g.table.entries[i] = object;
    object->gcIndex = i;
    ++g.table.live;
    g.table.hint = i + 1;
    object->generation = 0;
    object->allocEpoch = g.epoch;
    if (g.on) g.generations[0].Widen(i);
}

void GC_UntrackObject(ZNObjectBase* object) {
    if (object) RemoveEntry(object);
}

void GC_ObjectDestroyed(ZNObjectBase* object) {
    RemoveEntry(object);
    // Nothing may keep a pointer to a deleted object: remembered sets are
    // marked from, the owner stack is a barrier's container.
    for (GCGeneration& r : g.generations) r.Forget(object);
    for (int32_t k = 0; k < g.owners.count; ++k)
        if (g.owners.items[k] == object) g.owners.items[k] = nullptr;
    for (int32_t k = 0; k < g.tempRoots.count; ++k)
        if (g.tempRoots.items[k] == object) g.tempRoots.items[k] = nullptr;
    for (int32_t k = 0; k < g.storedDuringDispose.count; ++k)
        if (g.storedDuringDispose.items[k] == object) g.storedDuringDispose.items[k] = nullptr;
    if (g.globalObject == object) g.globalObject = nullptr;
}

int32_t GC_LiveCount() { return g.table.live; }
int32_t GC_TableCapacity() { return g.table.capacity; }
ZNObjectBase* GC_TableEntry(int32_t index) {
    if (!g.table.entries || index < 0 || index >= g.table.capacity) return nullptr;
    return g.table.entries[index];
}

bool GC_IsTrackedObject(const void* pointer) {
    if (!pointer) return false;
    const int32_t capacity = GC_TableCapacity();
    for (int32_t i = 0; i < capacity; ++i)
        if (GC_TableEntry(i) == pointer) return true;
    return false;
}

uint32_t GC_CurrentEpoch() { return g.epoch; }

// ---------------------------------------------------------------------------
// Collection

void GC_FrameUpdate() {
    if (!g.on) return;
    const int32_t collected = g.nextGeneration;
    GC_CollectGeneration(collected, g.frame, true);
    g.nextGeneration = GC_ChooseNextGeneration(collected);
    ++g.frame;
}

void GC_CollectGeneration(int32_t gen, int32_t frame, bool gatherRoots) {
    if (!g.on || gen < 0 || gen >= kGenerations || g.collecting) return;
    g.collecting = true;
    ++g.epoch;
    if (g.workerActive) WaitAndRelease();
    g.workerActive = g.workerRequested && Worker().running;

    const uint64_t start = Timing_Time();
    const int32_t liveAtStart = g.table.live;
    if (!PrepareBits()) {
        g.collecting = false;
        return;
    }
    GCGeneration& record = g.generations[gen];
    record.rootCount = 0;
    if (gatherRoots) VisitGatheredRoots(PushRootVisitor, &record);

    g.markingGeneration = gen;
    g.markedCount = 0;
    uint32_t maxAge = 0;
    {
        const RememberedSet& set = record.rememberedSet;
        for (int32_t i = 0; set.m_slots && i < set.m_capacity; ++i) {
            if (set.m_slots[i].hash <= 0) continue;
            ZNObjectBase* object = set.m_slots[i].value;
            if (object->generation == gen) {
                const uint32_t age = g.epoch - object->allocEpoch;
                if (age > maxAge) maxAge = age;
            }
            MarkRoot(object);
        }
    }
    for (int32_t i = 0; i < record.rootCount; ++i) MarkRoot(record.roots[i]);
    MarkTempRoots();

    // Sweep generations 0..gen over the index range they occupy.
    int32_t low = 0x7fffffff;
    int32_t high = -1;
    for (int32_t h = 0; h <= gen; ++h) {
        if (g.generations[h].lowIndex < low) low = g.generations[h].lowIndex;
        if (g.generations[h].highIndex > high) high = g.generations[h].highIndex;
    }
    ScanDead(low, high, gen, liveAtStart);
    SettleDead(true);
    g.markingGeneration = kAllGenerations;
    record.lastFreed = FreeDead(gen, g.workerActive);
    const int32_t freed = record.lastFreed;

    if (g.workerActive && g.workerList.count > 0) Publish();

    if (gen >= 2) {
        // Older remembered sets take over the younger ones whose objects are promoted.
        for (int32_t h = gen - 2; h >= 0; --h) {
            RememberedSet& from = g.generations[h].rememberedSet;
            for (int32_t i = 0; from.m_slots && i < from.m_capacity; ++i)
                if (from.m_slots[i].hash > 0) g.generations[h + 1].rememberedSet.Add(from.m_slots[i].value);
            from.Clear();
        }
        // Promote and compact: the table keeps its order without holes.
        for (GCGeneration& r : g.generations) {
            r.lowIndex = 0x7fffffff;
            r.highIndex = -1;
        }
        int32_t to = 0;
        for (int32_t i = 0; i < g.table.capacity; ++i) {
            ZNObjectBase* object = g.table.entries[i];
            if (!object) continue;
            if (object->generation < gen - 1) ++object->generation;
            if (to != i) {
                g.table.entries[to] = object;
                g.table.entries[i] = nullptr;
                object->gcIndex = to;
            }
            g.generations[ClampGeneration(object->generation)].Widen(to);
            ++to;
        }
        g.table.hint = to;
    }

    // Statistics for the scheduler.
    const int32_t marked = g.markedCount;
    if (record.lastFrame == -1) {
        record.baseline = marked;
        record.highestGeneration = gen;
    } else if (record.lastFrame + 1 < frame) {
        record.highestGeneration = gen;
        for (int32_t o = gen + 1; o < kGenerations; ++o) {
            if (g.generations[o].lastFrame > record.lastFrame) {
                record.baseline = marked;
                record.referenceFreedRatio =
                    marked < 1 ? 4096.0f : static_cast<float>(freed) / static_cast<float>(marked);
                record.previousMaxAge = record.maxAge;
                record.highestGeneration = o;
            }
        }
    }
    record.maxAge = static_cast<int32_t>(maxAge);
    record.lastFrame = frame;
    record.lastMarked = marked;
    record.duration = static_cast<int64_t>(Timing_Time() - start);
    g.collecting = false;
}

int32_t GC_ChooseNextGeneration(int32_t a) {
    if (a < 0 || a >= kGenerations) return 0;
    GCGeneration& r = g.generations[a];
    const int32_t baseline = r.baseline;
    const int32_t marked = r.lastMarked;
    if (baseline == 0 || marked <= GCPolicy::kMinMarkedForPromotion) return 0;
    int32_t step = 0;
    if (static_cast<float>(marked) / static_cast<float>(baseline) > GCPolicy::kMarkedGrowthLimit) {
        step = 1;
    } else if (marked > 0 && r.referenceFreedRatio > 0.0f) {
        const float freedPerMarked = static_cast<float>(r.lastFreed) / static_cast<float>(marked);
        if (freedPerMarked < GCPolicy::kFreedPerMarkedCeiling &&
            freedPerMarked / r.referenceFreedRatio < GCPolicy::kReferenceRatioFraction)
            step = 1;
        r.referenceFreedRatio *= GCPolicy::kReferenceRatioGrowth;
    }
    if (step == 0 && a == 1) {
        const int64_t d0 = g.generations[0].duration;
        if (d0 > 0 && static_cast<float>(g.generations[1].duration) / static_cast<float>(d0) > GCPolicy::kDurationRatio)
            step = 1;
    }
    if (a < 2 && r.maxAge > GCPolicy::kAgeLimit) {
        step = 1;
        if (r.highestGeneration > a && r.maxAge >= r.previousMaxAge) step = r.highestGeneration - a + 1;
        if (step > 2) step = 2;
    }
    if (step <= 0) return 0;
    if (a + step < kGenerations) return a + step;
    g.generations[kGenerations - 1].baseline = g.generations[kGenerations - 1].lastMarked;
    return 0;
}

int32_t GC_ScheduledGeneration() { return g.nextGeneration; }
int32_t GC_FrameCounter() { return g.frame; }
GCGeneration* GC_Generation(int32_t generation) {
    return generation >= 0 && generation < kGenerations ? &g.generations[generation] : nullptr;
}
int32_t GC_MarkedCount() { return g.markedCount; }

bool GC_MarkFromRoots(ZNObjectBase* object) {
    if (!g.on || g.collecting) return false;
    g.collecting = true;
    if (g.workerActive) WaitAndRelease();
    ++g.epoch;
    if (!PrepareBits()) {
        g.collecting = false;
        return false;
    }
    g.markedCount = 0;
    MarkRoot(g.globalObject);
    VisitGatheredRoots(MarkRootVisitor, nullptr);
    MarkTempRoots();
    if (object) {
        const bool unreachable = !BitSet(object->gcIndex);
        g.collecting = false;
        return unreachable;
    }
    ScanDead(0, g.table.capacity - 1, kGenerations - 1, INT32_MAX);
    SettleDead(false);
    FreeDead(kGenerations - 1, false);
    g.collecting = false;
    return false;
}

// ---------------------------------------------------------------------------
// Barrier and owner stack

void GC_WriteBarrierStore(ZNObjectBase* container, ZNObjectBase* stored) {
    if (!g.on) return;
    if (__builtin_expect(g.recordStores, false) && stored) g.storedDuringDispose.Push(stored);
    if (!container || !stored) return;
    int32_t cg = container->generation;
    int32_t sg = stored->generation;
    if (cg <= sg) return;
    cg = ClampGeneration(cg);
    sg = ClampGeneration(sg);
    g.generations[sg].rememberedSet.Add(stored);
    for (int32_t h = sg + 1; h < cg; ++h) g.generations[h].rememberedSet.Add(container);
}

ZNObjectBase* GC_PushOwner(ZNObjectBase* object) {
    if (g.on) g.owners.Push(object);
    return object;
}

int32_t GC_PopOwner() {
    if (g.owners.count > 0) --g.owners.count;
    return g.owners.count;
}

int32_t GC_PushTempRoot(ZNObjectBase* object) {
    const int32_t slot = g.tempRoots.count;
    g.tempRoots.Push(object);
    return g.tempRoots.count > slot ? slot : -1;
}

void GC_SetTempRoot(int32_t slot, ZNObjectBase* object) {
    if (slot >= 0 && slot < g.tempRoots.count) g.tempRoots.items[slot] = object;
}

void GC_PopTempRoots(int32_t slot) {
    if (slot >= 0 && slot < g.tempRoots.count) g.tempRoots.count = slot;
}

int32_t GC_TempRootCount() { return g.tempRoots.count; }

ZNObjectBase* GC_Owner() { return g.owners.count > 0 ? g.owners.items[g.owners.count - 1] : nullptr; }

// ---------------------------------------------------------------------------
// Freeing

void GC_ForgetObject(ZNObjectBase* object) {
    if (object) ForgetUpTo(object, object->generation);
}

void GC_FreeObject(ZNObjectBase* object, bool keepMap) {
    if (!object) return;
    ForgetUpTo(object, object->generation);
    FreeNow(object, keepMap, true);
}

ScriptValue GC_GetDisposeMethod(ZNObjectBase* object) {
    ScriptValue method;
    method.InitUnset();
    if (!object || object->objectKind != kObjectKindPlain || object->slots || (object->flags & kObjectFlagDisposed))
        return method;
    if (!g.runtime.getProperty || !g.runtime.isCallable) return method;
    g.runtime.getProperty(object, &method, "dispose");
    // Only an object can be callable; other kinds are not asked about.
    if (method.Kind() != kKindObject || !method.obj || !g.runtime.isCallable(method)) {
        method.Free();
        method.InitUnset();
    }
    return method;
}

void GC_CollectValueObject(const ScriptValue& value, GCGeneration* record) {
    if (record && IsObjectValue(value)) record->PushRoot(value.obj, true);
}

void GC_MarkValue(const ScriptValue& value) {
    if (IsObjectValue(value)) MarkRoot(value.obj);
}

// ---------------------------------------------------------------------------
// Worker, end of game, shut-down

void GC_StartThread() {
    WorkerState& w = Worker();
    if (w.running) return;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.stop = false;
        w.published = w.processed = 0;
    }
    // From now on the worker releases values while this thread copies them.
    // The switch stays on: counts stay atomic even after the worker stops.
    g_ValueRefCountsShared = true;
    w.running = w.thread.Start(WorkerMain, nullptr, "GC Thread", kThreadPriorityNormal);
}

void GC_StopThread() {
    WorkerState& w = Worker();
    if (!w.running) return;
    WaitAndRelease();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.stop = true;
    }
    w.workReady.notify_all();
    w.thread.Join();
    w.running = false;
    g.workerActive = false;
}

bool GC_WorkerRunning() { return Worker().running; }

void GC_SetWorkerRequested(bool requested) { g.workerRequested = requested; }
bool GC_WorkerRequested() { return g.workerRequested; }
bool GC_WorkerActive() { return g.workerActive && Worker().running; }

bool GC_DebugEvent(const char* text) {
    if (!text) return false;
    if (std::strcmp(text, "MultithreadGCOn") == 0) {
        GC_SetWorkerRequested(true);
        return true;
    }
    if (std::strcmp(text, "MultithreadGCOff") == 0) {
        GC_SetWorkerRequested(false);
        return true;
    }
    return false;
}

void GC_WaitForWorker() { WaitAndRelease(); }

void GC_ReleaseFreedObjects() {
    // The list and chains are the worker's while a batch is in hand.
    WaitAndRelease();
}

void GC_Reset() {
    if (!g.on) return;
    WaitAndRelease();
    g.nextGeneration = 0;
    g.frame = 0;
    for (GCGeneration& r : g.generations) r.Reset();
}

void GC_Shutdown() {
    if (!g.on) return;
    GC_StopThread();
    WaitAndRelease();
    g.disposeOnFree = false;
    // Each pass frees every entry it finds; objects never appear while dispose
    // is off. Instances are left to the room code, which owns and deletes
    // them (a room's, a carried copy): deleting them here too would free
    // them twice.
    for (int pass = 0; pass < 4 && g.table.live > 0 && g.table.entries; ++pass) {
        for (int32_t i = 0; i < g.table.capacity; ++i) {
            ZNObjectBase* object = g.table.entries[i];
            if (object && object->objectKind != kObjectKindInstance) GC_FreeObject(object, false);
        }
    }
    g.globalObject = nullptr;
    if (g.runtime.clearCachedObjects) g.runtime.clearCachedObjects();
    g.disposeOnFree = true;
}

void GC_DestroyFreePool() {
    ZNObjectBase* object = ObjectPool_TakeAll();
    while (object) {
        ZNObjectBase* next = object->poolNext;
        delete object;
        object = next;
    }
}
