// Queues: storage and growth, enqueue and dequeue with front compaction,
// copies and the queue's text form.
#include "engine/function/DsQueue.h"

#include "engine/function/DsList.h"
#include "engine/function/DsTextForm.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The most slots a queue may have: its slot array stays below 2 GiB.
constexpr int32_t kMaxQueueSlots = 0x7fffffff / static_cast<int32_t>(sizeof(ScriptValue)) - 16;

inline void SetRaw(ScriptValue& v, uint32_t kind) {
    v.bits = 0;
    v.flags = 0;
    v.kind = kind;
}

}  // namespace

CDS_Queue::~CDS_Queue() {
    Clear();
    MM_FREE(m_values);
    m_values = nullptr;
    m_initialised = 0;
}

bool CDS_Queue::Grow(int32_t n) {
    if (n <= m_capacity) return true;
    if (n > kMaxQueueSlots) return false;
    if (n > m_initialised) {
        const uintptr_t oldBase = reinterpret_cast<uintptr_t>(m_values);
        auto* grown = static_cast<ScriptValue*>(MM_REALLOC(m_values, sizeof(ScriptValue) * static_cast<size_t>(n)));
        if (!grown) return false;
        // Slots first reached by growth are the number 0; those a cleared
        // queue held before keep their undefined values.
        for (int32_t i = m_initialised; i < n; ++i) SetRaw(grown[i], kKindReal);
        m_values = grown;
        if (reinterpret_cast<uintptr_t>(grown) != oldBase) DsValues_RebaseOwners(oldBase, m_values, m_initialised);
        m_initialised = n;
    }
    m_capacity = n;
    return true;
}

void CDS_Queue::Enqueue(const ScriptValue& value) {
    if (m_tail >= m_capacity) {
        if (m_values && &value >= m_values && &value < m_values + m_initialised) {
            // The value lives in the array about to move.
            ScriptValue copy;
            copy.CopyFrom(value);
            if (Grow(m_tail + 16)) m_values[m_tail++].Assign(copy);
            copy.Free();
            return;
        }
        if (!Grow(m_tail + 16)) return;
    }
    m_values[m_tail].Assign(value);
    ++m_tail;
}

const ScriptValue* CDS_Queue::Dequeue() {
    if (m_head == m_tail) return nullptr;
    const int32_t taken = m_head++;
    if (m_head > 16 && m_head > m_tail / 2) {
        // Reclaim the dead front. Every slot written here lies below the one
        // just taken out, which the caller still reads.
        const int32_t n = m_tail - m_head;
        for (int32_t i = 0; i < n; ++i) m_values[i].Assign(m_values[m_head + i]);
        m_tail = n;
        m_head = 0;
    }
    return &m_values[taken];
}

void CDS_Queue::Clear() {
    for (int32_t i = 0; i < m_capacity; ++i) {
        m_values[i].Free();
        SetRaw(m_values[i], kKindUndefined);
    }
    m_head = 0;
    m_tail = 0;
    m_capacity = 0;
}

void CDS_Queue::Assign(const CDS_Queue* source) {
    if (source == this) return;  // the copy would release each slot before reading it
    Clear();
    if (!source || !Grow(source->m_capacity)) return;
    for (int32_t i = 0; i < source->m_capacity; ++i) m_values[i].Assign(source->m_values[i]);
    m_tail = source->m_tail;
    m_head = source->m_head;
}

void CDS_Queue::VisitValues(DsValueVisitor visit, void* context) const {
    for (int32_t i = 0; i < m_capacity; ++i) visit(m_values[i], context);
}

char* CDS_Queue::WriteTo() const {
    ByteStream s(0);
    DsText_BeginWrite(s, kDsTagQueue);
    s.WriteInt32(m_tail);
    s.WriteInt32(m_head);
    s.WriteInt32(m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i)
        if (!DsValue_Write(s, m_values[i])) return nullptr;
    return DsText_FinishWrite(s);
}

bool CDS_Queue::ReadFrom(const char* text, bool legacy) {
    ByteStream s(0);
    const int32_t mode = DsText_BeginRead(s, text, kDsTagQueue, kDsTagQueueOld, legacy);
    if (mode < 0) return false;
    int32_t tail = s.ReadInt32();
    int32_t head = s.ReadInt32();
    const int32_t slots = DsText_ReadCount(s, DsValue_MinBytes(mode));
    Clear();
    if (!Grow(slots)) return true;
    for (int32_t i = 0; i < slots; ++i) DsValue_Read(m_values[i], s, mode);
    // Positions that do not fit the slots read would make the size negative
    // or the entries lie outside the array: keep 0 <= head <= tail <= slots.
    if (tail < 0) tail = 0;
    if (tail > slots) tail = slots;
    if (head < 0) head = 0;
    if (head > tail) head = tail;
    m_tail = tail;
    m_head = head;
    return true;
}

int32_t DsQueue_Create() {
    auto* queue = new CDS_Queue();
    if (!queue) return -1;
    return DsTable(kDsTypeQueue).Add(queue);
}

DsStructure* const* DsQueue_Table(int32_t* outCount) { return DsTable_Slots(kDsTypeQueue, outCount); }
