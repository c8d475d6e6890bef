// Stacks: the last-in, first-out containers of script values behind the
// ds_stack_* built-ins.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsTables.h"

class CDS_Stack final : public DsStructure {
public:
    CDS_Stack() = default;
    ~CDS_Stack() override;  // Clear

    // Stores a copy on top; the slot array grows by 16 slots when full.
    void Push(const ScriptValue& value);
    // Moves the top value into out (its old content released) and removes
    // it; false, out untouched, when the stack is empty.
    bool Pop(ScriptValue& out);
    // The top entry, or null when empty.
    const ScriptValue* Top() const { return m_count > 0 ? &m_values[m_count - 1] : nullptr; }
    const ScriptValue* Entry(int32_t i) const {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(m_count) ? &m_values[i] : nullptr;
    }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t Capacity() const { return m_capacity; }
    // Releases every entry and frees the slot array; count and capacity 0.
    void Clear();
    // The count, capacity and a copy of every slot of the source; a null
    // source clears; a stack copied onto itself stays as it is.
    void Assign(const CDS_Stack* source);

    // The text form: a new memory-manager text (the caller frees it), or null
    // when a value cannot be stored (DsValue_Write) or memory runs out.
    char* WriteTo() const;
    // Reads a stack text (tag 102, or 101); false (stack untouched) for any other.
    bool ReadFrom(const char* text, bool legacy);

    void VisitValues(DsValueVisitor visit, void* context) const override;

private:
    // Capacity to exactly n slots (never below the count); new slots are the number 0.
    bool Reserve(int32_t n);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_values = nullptr;
};

// A new empty stack in the first free stack slot; its handle (-1 when memory runs out).
int32_t DsStack_Create();
// The stack, or null without a message.
inline CDS_Stack* DsStack_Find(int32_t handle) { return DsTable_Get<CDS_Stack>(kDsTypeStack, handle); }
// The slot array and count of the stack table.
DsStructure* const* DsStack_Table(int32_t* outCount);

// Registers the 11 ds_stack_* built-ins in their registration order.
void Function_DsStack_Register();
