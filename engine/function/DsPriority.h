// Priority queues: unsorted pairs of (value, priority) behind the
// ds_priority_* built-ins, from which the value of least or greatest
// priority is found or taken out.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsTables.h"

// Entry i is (values[i], priorities[i]), in the order added, except that a
// removal moves the then last entry into the freed place. Values are found
// and priorities ordered with Value_Compare and DsPrecision; among equal
// priorities the lowest index wins.
class CDS_Priority final : public DsStructure {
public:
    CDS_Priority() = default;
    ~CDS_Priority() override;  // Clear

    // Stores copies at the end; both arrays grow together by 16 slots.
    void Add(const ScriptValue& value, const ScriptValue& priority);
    // The first entry holding the value gets a copy of the priority.
    void ChangePriority(const ScriptValue& value, const ScriptValue& priority);
    // Removes the first entry holding the value.
    void DeleteValue(const ScriptValue& value);
    // The result becomes the number 0, then (when not empty) a copy of the
    // value of greatest (least) priority, whose entry is removed.
    void DeleteMax(ScriptValue& result);
    void DeleteMin(ScriptValue& result);
    // The value of greatest (least) priority, or null when empty.
    const ScriptValue* FindMax() const;
    const ScriptValue* FindMin() const;
    // The priority of the first entry holding the value, or null.
    const ScriptValue* FindPriority(const ScriptValue& value) const;

    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t Capacity() const { return m_valueCapacity; }
    const ScriptValue* ValueAt(int32_t i) const {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_count) ? &m_values[i] : nullptr;
    }
    const ScriptValue* PriorityAt(int32_t i) const {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_count) ? &m_priorities[i] : nullptr;
    }
    // Count 0; every slot of both arrays released; both arrays freed.
    void Clear();
    // The count, capacities and a copy of every slot of the source; a null
    // source clears; a queue copied onto itself stays as it is.
    void Assign(const CDS_Priority* source);

    // The text form: a new memory-manager text (the caller frees it), or null
    // when a value cannot be stored (DsValue_Write) or memory runs out.
    char* WriteTo() const;
    // Reads a priority-queue text (tag 502, or 501); false (queue untouched) for any other.
    bool ReadFrom(const char* text, bool legacy);

    void VisitValues(DsValueVisitor visit, void* context) const override;

private:
    // Both capacities to exactly n slots; new slots are the number 0.
    bool Reserve(int32_t n);
    int32_t FindValue(const ScriptValue& value) const;
    int32_t Best(bool wantMax) const;
    void Remove(int32_t i);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    ScriptValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    ScriptValue* m_priorities = nullptr;
};

// A new empty priority queue in the first free slot; its handle (-1 when memory runs out).
int32_t DsPriority_Create();
// The priority queue, or null without a message.
inline CDS_Priority* DsPriority_Find(int32_t handle) { return DsTable_Get<CDS_Priority>(kDsTypePriority, handle); }
// The slot array and count of the priority-queue table.
DsStructure* const* DsPriority_Table(int32_t* outCount);

// Registers the 16 ds_priority_* built-ins in their registration order.
void Function_DsPriority_Register();
