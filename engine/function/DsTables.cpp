// Data-structure handle tables, the shared lock and precision, whole-module
// destruction and the collector's walk over stored values.
#include "engine/function/DsTables.h"

#include <cstring>

#include "engine/code/ErrorReport.h"
#include "engine/code/ValueConvert.h"
#include "engine/platform/MemoryManager.h"

Mutex DsMutex{"DsMutex"};
double DsPrecision = 1e-8;

namespace {

DsHandleTable g_tables[kDsKindLast + 1];
DsDestroyAllHook g_destroyAllHook = nullptr;

inline bool KindIsKnown(int32_t kind) { return kind >= kDsKindFirst && kind <= kDsKindLast; }

}  // namespace

// ---------------------------------------------------------------------------
// Structures

DsStructure::~DsStructure() = default;

void* DsStructure::operator new(size_t size) noexcept { return MM_ALLOC(size, true); }
void DsStructure::operator delete(void* block) { MM_FREE(block); }

// ---------------------------------------------------------------------------
// Tables

int32_t DsHandleTable::NewSlot() {
    // Slots below firstFree are taken; the slot found stays null until Store,
    // so it is where the next search starts too.
    while (firstFree < count && slots[firstFree]) ++firstFree;
    if (firstFree < count) return firstFree;
    if (count >= capacity) {
        const int32_t grown = count + 16;
        // The block is taken half as large again as asked whenever it must
        // move, so the next steps of 16 fit in it: a table that grows to n
        // slots copies its array O(log n) times, not n / 16.
        size_t bytes = sizeof(DsStructure*) * static_cast<size_t>(grown);
        if (MemoryManager::Capacity(slots) < bytes) bytes += bytes / 2;
        auto* bigger = static_cast<DsStructure**>(MM_REALLOC(slots, bytes));
        if (!bigger) return -1;
        // The memory manager zero-fills the enlarged part; do not rely on it
        // for the slots' meaning.
        for (int32_t i = capacity; i < grown; ++i) bigger[i] = nullptr;
        slots = bigger;
        capacity = grown;
    }
    return count++;
}

int32_t DsHandleTable::Add(DsStructure* s) {
    const int32_t h = NewSlot();
    if (h < 0) {
        delete s;
        return -1;
    }
    slots[h] = s;
    return h;
}

int32_t DsHandleTable::CountLive() const {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (slots[i]) ++n;
    return n;
}

DsHandleTable& DsTable(int32_t kind) { return g_tables[KindIsKnown(kind) ? kind : 0]; }

bool DsTable_Destroy(int32_t kind, int32_t h) {
    DsHandleTable& t = DsTable(kind);
    DsStructure* s = t.Get(h);
    if (!s) return false;
    // A structure reached again through an ownership cycle is already being
    // torn down further up; deleting it here would pull it from under that walk.
    if (s->IsBusy()) return true;
    t.Free(h);
    delete s;
    return true;
}

bool DsValue_HandleOf(const ScriptValue& value, int32_t* outHandle) {
    ScriptValue plain = value;
    plain.kind &= ~kDsTopByte;
    switch (plain.Kind()) {
        case kKindReal:
        case kKindInt32:
        case kKindInt64:
        case kKindBool:
            *outHandle = ScriptValue_ToInt32(plain);
            return true;
        case kKindString: {
            // A marked text that holds a number still names its structure; any
            // other text names none (and is no reason to stop the game).
            int32_t v;
            if (!String_ParseInt32(plain.GetStringText(), v)) return false;
            *outHandle = v;
            return true;
        }
        default:
            return false;
    }
}

void DsValue_DestroyOwned(const ScriptValue& value) {
    const uint32_t marks = value.kind & (kDsMarkList | kDsMarkMap);
    if (!marks) return;
    int32_t h;
    if (!DsValue_HandleOf(value, &h)) return;
    DsTable_Destroy((marks & kDsMarkMap) ? kDsTypeMap : kDsTypeList, h);
}

void Ds_ReportBadHandle() { Error_Report("Data structure with index does not exist.", false); }
void Ds_Report(const char* text) { Error_Report(text, false); }

bool Ds_Exists(int32_t h, int32_t kind) {
    if (!KindIsKnown(kind)) return false;
    MutexLock lock(DsMutex);
    return g_tables[kind].IsValid(h);
}

DsStructure* const* DsTable_Slots(int32_t kind, int32_t* outCount) {
    const DsHandleTable& t = DsTable(kind);
    if (outCount) *outCount = t.count;
    return t.slots;
}

int32_t DsList_CountLive() { return g_tables[kDsTypeList].CountLive(); }
int32_t DsMap_CountLive() { return g_tables[kDsTypeMap].CountLive(); }
int32_t DsGrid_CountLive() { return g_tables[kDsTypeGrid].CountLive(); }
int32_t DsStack_CountLive() { return g_tables[kDsTypeStack].CountLive(); }
int32_t DsQueue_CountLive() { return g_tables[kDsTypeQueue].CountLive(); }
int32_t DsPriority_CountLive() { return g_tables[kDsTypePriority].CountLive(); }

// ---------------------------------------------------------------------------
// Whole module

DsDestroyAllHook DataStructures_SetDestroyAllHook(DsDestroyAllHook hook) {
    DsDestroyAllHook previous = g_destroyAllHook;
    g_destroyAllHook = hook;
    return previous;
}

void DataStructures_DestroyAll() {
    MutexLock lock(DsMutex);
    // Maps first, then lists: destroying them destroys what they own, so the
    // later passes find those slots empty.
    static constexpr int32_t kOrder[] = {kDsTypeMap, kDsTypeList, kDsTypeStack, kDsTypeQueue, kDsTypeGrid, kDsTypePriority};
    for (int32_t kind : kOrder) {
        DsHandleTable& t = g_tables[kind];
        for (int32_t h = 0; h < t.count; ++h) DsTable_Destroy(kind, h);
    }
    if (g_destroyAllHook) g_destroyAllHook();
}

void DataStructures_VisitValues(DsValueVisitor visit, void* context) {
    MutexLock lock(DsMutex);
    for (int32_t kind = kDsKindFirst; kind <= kDsKindLast; ++kind) {
        const DsHandleTable& t = g_tables[kind];
        for (int32_t h = 0; h < t.count; ++h)
            if (const DsStructure* s = t.slots[h]) s->VisitValues(visit, context);
    }
}

namespace {

struct ObjectVisit {
    void (*visit)(ZNObjectBase*, void*);
    void* context;
};

void VisitObjectOfValue(const ScriptValue& v, void* context) {
    const uint32_t k = v.Kind();
    if ((k == kKindObject || k == kKindAccessor) && v.ptr) {
        auto* ov = static_cast<ObjectVisit*>(context);
        ov->visit(static_cast<ZNObjectBase*>(v.ptr), ov->context);
    }
}

}  // namespace

void DataStructures_VisitObjects(void (*visit)(ZNObjectBase* object, void* context), void* context) {
    ObjectVisit ov{visit, context};
    DataStructures_VisitValues(&VisitObjectOfValue, &ov);
}
