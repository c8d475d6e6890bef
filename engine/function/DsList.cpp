// Lists: storage, growth, ordering, clearing with owned structures, copies
// and the list's text form.
#include "engine/function/DsList.h"

#include <cmath>
#include <cstring>

#include "engine/code/RuntimeError.h"
#include "engine/code/ValueCompare.h"
#include "engine/function/DsTextForm.h"
#include "engine/function/RandomSeed.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The largest entry count a list may reach: its item array stays below 2 GiB.
constexpr int32_t kMaxListCapacity = 0x7fffffff / static_cast<int32_t>(sizeof(ScriptValue)) - 16;

inline void SetZero(ScriptValue& v) {
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
}

inline void ReleaseTo(ScriptValue& v, uint32_t kind) {
    v.Free();
    v.bits = 0;
    v.flags = 0;
    v.kind = kind;
}

inline bool PointsInto(const ScriptValue* p, const ScriptValue* block, int32_t n) {
    return block && p >= block && p < block + n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Owners of arrays held by moved values

void DsValues_RebaseOwners(uintptr_t oldBase, ScriptValue* values, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        ScriptValue& e = values[k];
        if (e.Kind() == kKindArray && e.arr &&
            reinterpret_cast<uintptr_t>(e.arr->owner) == oldBase + static_cast<uintptr_t>(k) * sizeof(ScriptValue)) {
            e.arr->owner = &e;
        }
    }
}

void DsValues_Swap(ScriptValue& a, ScriptValue& b) {
    const ScriptValue t = a;
    a = b;
    b = t;
    // An owner pointer names the slot that may write the array in place; it
    // must follow the value, not stay with the slot.
    ScriptArray* const aa = a.Kind() == kKindArray ? a.arr : nullptr;
    ScriptArray* const ba = b.Kind() == kKindArray ? b.arr : nullptr;
    // (When both hold the same array, either slot may keep owning it.)
    if (aa && aa->owner == &b) aa->owner = &a;
    if (ba && ba != aa && ba->owner == &a) ba->owner = &b;
}

// ---------------------------------------------------------------------------
// Storage

CDS_List::~CDS_List() {
    ReleaseEntries(false);
    MM_FREE(m_items);
    m_items = nullptr;
    m_capacity = 0;
    m_allocated = 0;
}

bool CDS_List::Reserve(int32_t newCapacity) {
    if (newCapacity <= m_allocated) {
        // Slots past the capacity hold plain values (the number 0 or
        // undefined), so the capacity can move within the block freely.
        m_capacity = newCapacity < m_count ? m_count : newCapacity;
        return true;
    }
    if (newCapacity > kMaxListCapacity) return false;
    // The block at least doubles, so appending stays cheap while the capacity
    // itself follows the list's own growth steps.
    int64_t blockSlots = static_cast<int64_t>(m_allocated) * 2;
    if (blockSlots < newCapacity) blockSlots = newCapacity;
    if (blockSlots > kMaxListCapacity) blockSlots = kMaxListCapacity;
    const uintptr_t oldBase = reinterpret_cast<uintptr_t>(m_items);
    // The memory manager hands back the enlarged part as zero bytes: the number 0 in every new slot.
    auto* grown = static_cast<ScriptValue*>(MM_REALLOC(m_items, sizeof(ScriptValue) * static_cast<size_t>(blockSlots)));
    if (!grown) return false;
    m_items = grown;
    m_allocated = static_cast<int32_t>(blockSlots);
    m_capacity = newCapacity;
    if (m_mayHoldArrays && reinterpret_cast<uintptr_t>(grown) != oldBase) DsValues_RebaseOwners(oldBase, m_items, m_count);
    return true;
}

void CDS_List::AddSlow(const ScriptValue& value) {
    NoteStored(value);
    if (m_count >= m_capacity) {
        const int32_t step = m_capacity / 8 > 16 ? m_capacity / 8 : 16;
        if (PointsInto(&value, m_items, m_allocated)) {
            // The value lives in the array about to move.
            ScriptValue copy;
            copy.CopyFrom(value);
            const bool ok = Reserve(m_count + step);
            if (ok) m_items[m_count++] = copy;  // takes over the copy's reference
            else copy.Free();
            return;
        }
        if (!Reserve(m_count + step)) return;
    }
    m_items[m_count].CopyFrom(value);
    ++m_count;
}

void CDS_List::Insert(int32_t index, const ScriptValue& value) {
    if (index < 0 || index > m_count) return;
    NoteStored(value);
    ScriptValue copy;
    copy.CopyFrom(value);  // before anything moves: the value may be one of the entries
    if (m_count >= m_capacity && !Reserve(m_count + 16)) {
        copy.Free();
        return;
    }
    const int32_t tail = m_count - index;
    if (tail > 0) {
        const uintptr_t oldBase = reinterpret_cast<uintptr_t>(&m_items[index]);
        std::memmove(static_cast<void*>(&m_items[index + 1]), &m_items[index], sizeof(ScriptValue) * static_cast<size_t>(tail));
        if (m_mayHoldArrays) DsValues_RebaseOwners(oldBase, &m_items[index + 1], tail);
    }
    m_items[index] = copy;
    if (copy.Kind() == kKindArray && copy.arr && copy.arr->owner == &copy) copy.arr->owner = &m_items[index];
    ++m_count;
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= m_count) return;
    m_items[index].Free();
    const int32_t tail = m_count - index - 1;
    if (tail > 0) {
        const uintptr_t oldBase = reinterpret_cast<uintptr_t>(&m_items[index + 1]);
        std::memmove(static_cast<void*>(&m_items[index]), &m_items[index + 1], sizeof(ScriptValue) * static_cast<size_t>(tail));
        if (m_mayHoldArrays) DsValues_RebaseOwners(oldBase, &m_items[index], tail);
    }
    --m_count;
    SetZero(m_items[m_count]);
}

void CDS_List::Replace(int32_t index, const ScriptValue& value) {
    if (index < 0 || index >= m_count) return;
    NoteStored(value);
    m_items[index].Assign(value);
}

void CDS_List::Set(int32_t index, const ScriptValue& value, ScriptValue* out) {
    if (index < 0) {
        Error_Runtime("DS_LIST index is negative (%d)\n", index);
        return;
    }
    NoteStored(value);
    if (index >= m_count) {
        if (index >= kMaxListCapacity) return;  // no memory could hold it
        ScriptValue copy;
        copy.CopyFrom(value);
        const int32_t newCount = index + 1;
        if (newCount >= m_capacity && !Reserve(newCount + 16)) {
            copy.Free();
            return;
        }
        m_count = newCount;
        ScriptValue& e = m_items[index];
        if (out) out->Assign(e);
        e.Free();
        e = copy;
        if (copy.Kind() == kKindArray && copy.arr && copy.arr->owner == &copy) copy.arr->owner = &e;
        return;
    }
    if (m_count >= m_capacity && !Reserve(m_count + 16)) return;
    ScriptValue& e = m_items[index];
    if (out) out->Assign(e);
    e.Assign(value);
}

// ---------------------------------------------------------------------------
// Searching and ordering

int32_t CDS_List::FindIndex(const ScriptValue& value) const {
    const double tolerance = DsPrecision;
    int32_t i = 0;
    if (value.kind == kKindReal && std::isfinite(value.real)) {
        // A finite number against plain numbers: equal exactly when within the
        // tolerance (no infinity or NaN can match it), four entries a step.
        // Any other kind in the four goes through the comparison rule.
        const double v = value.real;
        for (; i + 4 <= m_count; i += 4) {
            const ScriptValue* e = &m_items[i];
            if ((e[0].kind | e[1].kind | e[2].kind | e[3].kind) != kKindReal) break;
            const bool any = (std::fabs(e[0].real - v) <= tolerance) | (std::fabs(e[1].real - v) <= tolerance) |
                             (std::fabs(e[2].real - v) <= tolerance) | (std::fabs(e[3].real - v) <= tolerance);
            if (any) break;
        }
    }
    for (; i < m_count; ++i)
        if (Value_Compare(m_items[i], value, tolerance, false) == 0) return i;
    return -1;
}

void CDS_List::Sort(bool ascending) {
    const double tolerance = DsPrecision;
    for (int32_t i = 1; i < m_count; ++i) {
        for (int32_t j = i; j >= 1; --j) {
            const int d = Value_Compare(m_items[j - 1], m_items[j], tolerance, false);
            if (ascending ? d <= 0 : d > 0) break;
            DsValues_Swap(m_items[j - 1], m_items[j]);
        }
    }
}

void CDS_List::Shuffle() {
    const int64_t rounds = static_cast<int64_t>(m_count) * 8;
    for (int64_t r = 0; r < rounds; ++r) {
        const int32_t a = Random_Below(m_count);
        const int32_t b = Random_Below(m_count);
        if (a != b) DsValues_Swap(m_items[a], m_items[b]);
    }
}

// ---------------------------------------------------------------------------
// Clearing and copying

void CDS_List::ReleaseEntries(bool leaveUndefined) {
    MutexLock lock(DsMutex);
    DsBusyScope busy(*this);
    for (int32_t i = 0; i < m_count; ++i) {
        ScriptValue& e = m_items[i];
        if (e.kind & (kDsMarkList | kDsMarkMap)) {
            DsValue_DestroyOwned(e);
            e.kind &= ~kDsTopByte;
        }
        e.Free();
        if (leaveUndefined) {
            e.bits = 0;
            e.flags = 0;
            e.kind = kKindUndefined;
        }
    }
    m_count = 0;
}

void CDS_List::Clear() { ReleaseEntries(true); }

void CDS_List::CopyFrom(const CDS_List* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;  // copying onto itself would release each entry before reading it
    // Every slot this list holds is released (owned structures survive: the
    // destination's marks are not destructive here), then the source's slots
    // are copied whole but for their marks: nested lists and maps are shared
    // by handle and stay the source's alone. Two owners of one structure
    // would each destroy it, the second time whatever took its handle since.
    for (int32_t i = 0; i < m_allocated; ++i) ReleaseTo(m_items[i], kKindReal);
    m_count = 0;
    if (!Reserve(source->m_capacity)) return;
    m_mayHoldArrays = m_mayHoldArrays || source->m_mayHoldArrays;
    for (int32_t i = 0; i < source->m_capacity; ++i) {
        m_items[i].CopyFrom(source->m_items[i]);
        m_items[i].kind &= ~kDsTopByte;
    }
    m_capacity = source->m_capacity;
    m_count = source->m_count;
}

bool CDS_List::ResetTo(int32_t n) {
    Clear();
    if (n < 0) n = 0;
    for (int32_t i = 0; i < m_allocated; ++i) SetZero(m_items[i]);
    if (!Reserve(n)) return false;
    m_capacity = n;
    m_count = n;
    return true;
}

void CDS_List::VisitValues(DsValueVisitor visit, void* context) const {
    for (int32_t i = 0; i < m_count; ++i) visit(m_items[i], context);
}

// ---------------------------------------------------------------------------
// Text form

char* CDS_List::WriteTo() const {
    ByteStream s(0);
    DsText_BeginWrite(s, kDsTagList);
    s.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        if (!DsValue_Write(s, m_items[i])) return nullptr;
    return DsText_FinishWrite(s);
}

bool CDS_List::ReadFrom(const char* text, bool legacy) {
    ByteStream s(0);
    const int32_t mode = DsText_BeginRead(s, text, kDsTagList, kDsTagListOld, legacy);
    if (mode < 0) return false;
    const int32_t n = DsText_ReadCount(s, DsValue_MinBytes(mode));
    if (!ResetTo(n)) return true;
    m_mayHoldArrays = true;  // the text may hold arrays
    for (int32_t i = 0; i < n; ++i) DsValue_Read(m_items[i], s, mode);
    return true;
}

bool CDS_List::IsWholeText(const char* text) {
    ByteStream s(0);
    const int32_t mode = DsText_BeginRead(s, text, kDsTagList, kDsTagListOld, false);
    return mode >= 0 && s.GetSize() * 2 == static_cast<int64_t>(std::strlen(text)) &&
           DsText_CountedValuesWhole(s, mode);
}

// ---------------------------------------------------------------------------
// The list table

int32_t DsList_NewSlot() { return DsTable(kDsTypeList).NewSlot(); }

int32_t DsList_Create() {
    auto* list = new CDS_List();
    if (!list) return -1;
    return DsTable(kDsTypeList).Add(list);
}

CDS_List* DsList_Get(int32_t handle) {
    CDS_List* list = DsList_Find(handle);
    if (!list) Ds_ReportBadHandle();
    return list;
}

bool DsList_Destroy(int32_t handle) {
    MutexLock lock(DsMutex);
    return DsTable_Destroy(kDsTypeList, handle);
}

int32_t DsList_CreateDirect() { return DsList_Create(); }

void DsList_AddInt64Direct(int32_t handle, int64_t value) {
    if (CDS_List* list = DsList_Get(handle)) {
        ScriptValue v;
        v.bits = 0;
        v.flags = 0;
        v.kind = kKindInt64;
        v.i64 = value;
        list->Add(v);
    }
}

void DsList_AddMapDirect(int32_t handle, int32_t mapHandle) {
    if (CDS_List* list = DsList_Get(handle)) {
        ScriptValue v;
        v.flags = 0;
        v.kind = kKindReal;
        v.real = mapHandle;
        list->Add(v);
        if (ScriptValue* last = list->GetItem(list->Size() - 1)) last->kind |= kDsMarkMap;
    }
}

void DsList_ClearDirect(int32_t handle) {
    if (CDS_List* list = DsList_Get(handle)) list->Clear();
}
