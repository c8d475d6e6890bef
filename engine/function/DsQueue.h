// Queues: the first-in, first-out containers of script values behind the
// ds_queue_* built-ins, and the direct routines engine code drains them with.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsTables.h"

// Entries are slots head .. tail - 1, oldest first. Slots outside that range
// keep what they held (values taken out, copies left by a compaction) until
// overwritten or cleared; the text form writes every slot.
class CDS_Queue final : public DsStructure {
public:
    CDS_Queue() = default;
    ~CDS_Queue() override;  // Clear, then frees the slot array

    // Stores a copy at the tail; the slot array grows by 16 slots when full.
    void Enqueue(const ScriptValue& value);
    // Takes out the oldest entry and returns its slot (which keeps the value
    // and stays valid until the next change); null when empty. When the head
    // passes 16 and half the tail, the remaining entries move to the front.
    const ScriptValue* Dequeue();
    const ScriptValue* Head() const { return m_head < m_tail ? &m_values[m_head] : nullptr; }
    const ScriptValue* Tail() const { return m_head < m_tail ? &m_values[m_tail - 1] : nullptr; }
    int32_t Size() const { return m_tail - m_head; }
    bool Empty() const { return m_head == m_tail; }
    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t Capacity() const { return m_capacity; }
    // Slot i of the whole array [0, capacity), or null.
    const ScriptValue* Slot(int32_t i) const {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_capacity) ? &m_values[i] : nullptr;
    }
    // Head and tail 0; every slot released to undefined; capacity 0. The
    // slot array stays and the next growth reuses it.
    void Clear();
    // Tail, head, capacity and a copy of every slot of the source; a null
    // source clears; a queue copied onto itself stays as it is.
    void Assign(const CDS_Queue* source);

    // The text form: a new memory-manager text (the caller frees it), or null
    // when a value cannot be stored (DsValue_Write) or memory runs out.
    char* WriteTo() const;
    // Reads a queue text (tag 202, or 201); false (queue untouched) for any other.
    bool ReadFrom(const char* text, bool legacy);

    void VisitValues(DsValueVisitor visit, void* context) const override;

private:
    // Capacity to n slots. Slots the block has never held read as the number
    // 0; slots it held before keep their content.
    bool Grow(int32_t n);

    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    int32_t m_initialised = 0;  // slots of the block ever given a value
    ScriptValue* m_values = nullptr;
};

// A new empty queue in the first free queue slot; its handle (-1 when memory runs out).
int32_t DsQueue_Create();
// The queue, or null without a message.
inline CDS_Queue* DsQueue_Find(int32_t handle) { return DsTable_Get<CDS_Queue>(kDsTypeQueue, handle); }
// The slot array and count of the queue table.
DsStructure* const* DsQueue_Table(int32_t* outCount);

// For engine code: a negative handle does nothing; otherwise runs
// ds_queue_dequeue on the handle with the destination as its result.
void DsQueue_DequeueDirect(int32_t handle, ScriptValue& destination);
// 0 for a negative handle (or a bad one, after its report); otherwise the
// queue's size.
int32_t DsQueue_SizeDirect(int32_t handle);

// Registers the 12 ds_queue_* built-ins in their registration order.
void Function_DsQueue_Register();
