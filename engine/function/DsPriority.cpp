// Priority queues: the two parallel arrays, least/greatest searches,
// removal by moving the last entry, copies and the text form.
#include "engine/function/DsPriority.h"

#include "engine/code/ValueCompare.h"
#include "engine/function/DsList.h"
#include "engine/function/DsTextForm.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The most entries a priority queue may have: each array stays below 2 GiB.
constexpr int32_t kMaxPrioritySlots = 0x7fffffff / static_cast<int32_t>(sizeof(ScriptValue)) - 16;

inline void SetZero(ScriptValue& v) {
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
}

// Grows one array from `have` to n slots; new slots are the number 0.
bool GrowArray(ScriptValue*& values, int32_t have, int32_t n, int32_t live) {
    const uintptr_t oldBase = reinterpret_cast<uintptr_t>(values);
    auto* grown = static_cast<ScriptValue*>(MM_REALLOC(values, sizeof(ScriptValue) * static_cast<size_t>(n)));
    if (!grown) return false;
    for (int32_t i = have; i < n; ++i) SetZero(grown[i]);
    values = grown;
    if (reinterpret_cast<uintptr_t>(grown) != oldBase) DsValues_RebaseOwners(oldBase, values, live);
    return true;
}

// Moves a value bytewise to another slot; an array it owns follows it.
inline void MoveValue(ScriptValue& to, ScriptValue& from) {
    to = from;
    if (to.Kind() == kKindArray && to.arr && to.arr->owner == &from) to.arr->owner = &to;
    SetZero(from);
}

inline bool PointsInto(const ScriptValue* p, const ScriptValue* block, int32_t n) {
    return block && p >= block && p < block + n;
}

}  // namespace

CDS_Priority::~CDS_Priority() { Clear(); }

bool CDS_Priority::Reserve(int32_t n) {
    if (n <= m_valueCapacity) return true;
    if (n > kMaxPrioritySlots) return false;
    if (!GrowArray(m_values, m_valueCapacity, n, m_count)) return false;
    m_valueCapacity = n;
    if (!GrowArray(m_priorities, m_priorityCapacity, n, m_count)) return false;
    m_priorityCapacity = n;
    return true;
}

void CDS_Priority::Add(const ScriptValue& value, const ScriptValue& priority) {
    if (m_count >= m_valueCapacity || m_count >= m_priorityCapacity) {
        if (PointsInto(&value, m_values, m_valueCapacity) || PointsInto(&priority, m_priorities, m_priorityCapacity) ||
            PointsInto(&value, m_priorities, m_priorityCapacity) || PointsInto(&priority, m_values, m_valueCapacity)) {
            // The arguments live in the arrays about to move.
            ScriptValue v, p;
            v.CopyFrom(value);
            p.CopyFrom(priority);
            Add(v, p);
            v.Free();
            p.Free();
            return;
        }
        if (!Reserve(m_count + 16)) return;
    }
    m_values[m_count].Assign(value);
    m_priorities[m_count].Assign(priority);
    ++m_count;
}

int32_t CDS_Priority::FindValue(const ScriptValue& value) const {
    const double tolerance = DsPrecision;
    for (int32_t i = 0; i < m_count; ++i)
        if (Value_Compare(m_values[i], value, tolerance, false) == 0) return i;
    return -1;
}

int32_t CDS_Priority::Best(bool wantMax) const {
    if (m_count == 0) return -1;
    const double tolerance = DsPrecision;
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        const int c = Value_Compare(m_priorities[i], m_priorities[best], tolerance, false);
        if (wantMax ? c > 0 : c < 0) best = i;
    }
    return best;
}

void CDS_Priority::Remove(int32_t i) {
    m_values[i].Free();
    m_priorities[i].Free();
    SetZero(m_values[i]);
    SetZero(m_priorities[i]);
    const int32_t last = m_count - 1;
    if (i != last) {
        MoveValue(m_values[i], m_values[last]);
        MoveValue(m_priorities[i], m_priorities[last]);
    }
    --m_count;
}

void CDS_Priority::ChangePriority(const ScriptValue& value, const ScriptValue& priority) {
    const int32_t i = FindValue(value);
    if (i >= 0) m_priorities[i].Assign(priority);
}

void CDS_Priority::DeleteValue(const ScriptValue& value) {
    const int32_t i = FindValue(value);
    if (i >= 0) Remove(i);
}

void CDS_Priority::DeleteMax(ScriptValue& result) {
    result.SetReal(0.0);
    const int32_t i = Best(true);
    if (i < 0) return;
    result.Assign(m_values[i]);
    Remove(i);
}

void CDS_Priority::DeleteMin(ScriptValue& result) {
    result.SetReal(0.0);
    const int32_t i = Best(false);
    if (i < 0) return;
    result.Assign(m_values[i]);
    Remove(i);
}

const ScriptValue* CDS_Priority::FindMax() const {
    const int32_t i = Best(true);
    return i < 0 ? nullptr : &m_values[i];
}

const ScriptValue* CDS_Priority::FindMin() const {
    const int32_t i = Best(false);
    return i < 0 ? nullptr : &m_values[i];
}

const ScriptValue* CDS_Priority::FindPriority(const ScriptValue& value) const {
    const int32_t i = FindValue(value);
    return i < 0 ? nullptr : &m_priorities[i];
}

void CDS_Priority::Clear() {
    for (int32_t i = 0; i < m_valueCapacity; ++i) m_values[i].Free();
    for (int32_t i = 0; i < m_priorityCapacity; ++i) m_priorities[i].Free();
    MM_FREE(m_values);
    MM_FREE(m_priorities);
    m_values = nullptr;
    m_priorities = nullptr;
    m_valueCapacity = 0;
    m_priorityCapacity = 0;
    m_count = 0;
}

void CDS_Priority::Assign(const CDS_Priority* source) {
    if (source == this) return;  // the copy would release each slot before reading it
    Clear();
    if (!source || !Reserve(source->m_valueCapacity)) return;
    for (int32_t i = 0; i < source->m_valueCapacity; ++i) m_values[i].CopyFrom(source->m_values[i]);
    for (int32_t i = 0; i < source->m_priorityCapacity && i < m_priorityCapacity; ++i)
        m_priorities[i].CopyFrom(source->m_priorities[i]);
    m_count = source->m_count;
}

void CDS_Priority::VisitValues(DsValueVisitor visit, void* context) const {
    for (int32_t i = 0; i < m_valueCapacity; ++i) visit(m_values[i], context);
    for (int32_t i = 0; i < m_priorityCapacity; ++i) visit(m_priorities[i], context);
}

char* CDS_Priority::WriteTo() const {
    ByteStream s(0);
    DsText_BeginWrite(s, kDsTagPriority);
    s.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        if (!DsValue_Write(s, m_priorities[i])) return nullptr;
    for (int32_t i = 0; i < m_count; ++i)
        if (!DsValue_Write(s, m_values[i])) return nullptr;
    return DsText_FinishWrite(s);
}

bool CDS_Priority::ReadFrom(const char* text, bool legacy) {
    ByteStream s(0);
    const int32_t mode = DsText_BeginRead(s, text, kDsTagPriority, kDsTagPriorityOld, legacy);
    if (mode < 0) return false;
    // Each entry takes two values: its priority and its value.
    const int32_t n = DsText_ReadCount(s, 2 * DsValue_MinBytes(mode));
    Clear();
    if (!Reserve(n)) {
        Clear();
        return true;
    }
    m_count = n;
    for (int32_t i = 0; i < n; ++i) DsValue_Read(m_priorities[i], s, mode);
    for (int32_t i = 0; i < n; ++i) DsValue_Read(m_values[i], s, mode);
    return true;
}

int32_t DsPriority_Create() {
    auto* queue = new CDS_Priority();
    if (!queue) return -1;
    return DsTable(kDsTypePriority).Add(queue);
}

DsStructure* const* DsPriority_Table(int32_t* outCount) { return DsTable_Slots(kDsTypePriority, outCount); }
