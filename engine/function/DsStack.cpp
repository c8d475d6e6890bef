// Stacks: storage and growth, push and pop, copies and the stack's text form.
#include "engine/function/DsStack.h"

#include "engine/function/DsList.h"
#include "engine/function/DsTextForm.h"
#include "engine/platform/MemoryManager.h"

namespace {

// The most slots a stack may have: its slot array stays below 2 GiB.
constexpr int32_t kMaxStackSlots = 0x7fffffff / static_cast<int32_t>(sizeof(ScriptValue)) - 16;

inline void SetZero(ScriptValue& v) {
    v.bits = 0;
    v.flags = 0;
    v.kind = kKindReal;
}

}  // namespace

CDS_Stack::~CDS_Stack() { Clear(); }

bool CDS_Stack::Reserve(int32_t n) {
    if (n < m_count) n = m_count;
    if (n <= m_capacity) return true;
    if (n > kMaxStackSlots) return false;
    const uintptr_t oldBase = reinterpret_cast<uintptr_t>(m_values);
    auto* grown = static_cast<ScriptValue*>(MM_REALLOC(m_values, sizeof(ScriptValue) * static_cast<size_t>(n)));
    if (!grown) return false;
    // A block reused in place keeps whatever its slack held: new slots are the number 0.
    for (int32_t i = m_capacity; i < n; ++i) SetZero(grown[i]);
    m_values = grown;
    m_capacity = n;
    if (reinterpret_cast<uintptr_t>(grown) != oldBase) DsValues_RebaseOwners(oldBase, m_values, m_count);
    return true;
}

void CDS_Stack::Push(const ScriptValue& value) {
    if (m_count >= m_capacity) {
        if (m_values && &value >= m_values && &value < m_values + m_capacity) {
            // The value lives in the array about to move.
            ScriptValue copy;
            copy.CopyFrom(value);
            if (Reserve(m_count + 16)) m_values[m_count++] = copy;  // takes over the copy's reference
            else copy.Free();
            return;
        }
        if (!Reserve(m_count + 16)) return;
    }
    m_values[m_count].Assign(value);
    ++m_count;
}

bool CDS_Stack::Pop(ScriptValue& out) {
    if (m_count == 0) return false;
    ScriptValue& top = m_values[--m_count];
    out.Assign(top);
    // The slot gives up its value at once, so slots above the count never
    // hold anything that would need releasing.
    top.Free();
    SetZero(top);
    return true;
}

void CDS_Stack::Clear() {
    for (int32_t i = 0; i < m_capacity; ++i) m_values[i].Free();
    MM_FREE(m_values);
    m_values = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack* source) {
    if (source == this) return;  // the copy would release each entry before reading it
    Clear();
    if (!source || !Reserve(source->m_capacity)) return;
    for (int32_t i = 0; i < source->m_capacity; ++i) m_values[i].CopyFrom(source->m_values[i]);
    m_count = source->m_count;
}

void CDS_Stack::VisitValues(DsValueVisitor visit, void* context) const {
    for (int32_t i = 0; i < m_count; ++i) visit(m_values[i], context);
}

char* CDS_Stack::WriteTo() const {
    ByteStream s(0);
    DsText_BeginWrite(s, kDsTagStack);
    s.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i)
        if (!DsValue_Write(s, m_values[i])) return nullptr;
    return DsText_FinishWrite(s);
}

bool CDS_Stack::ReadFrom(const char* text, bool legacy) {
    ByteStream s(0);
    const int32_t mode = DsText_BeginRead(s, text, kDsTagStack, kDsTagStackOld, legacy);
    if (mode < 0) return false;
    const int32_t n = DsText_ReadCount(s, DsValue_MinBytes(mode));
    Clear();
    if (!Reserve(n)) return true;
    m_count = n;
    for (int32_t i = 0; i < n; ++i) DsValue_Read(m_values[i], s, mode);
    return true;
}

int32_t DsStack_Create() {
    auto* stack = new CDS_Stack();
    if (!stack) return -1;
    return DsTable(kDsTypeStack).Add(stack);
}

DsStructure* const* DsStack_Table(int32_t* outCount) { return DsTable_Slots(kDsTypeStack, outCount); }
