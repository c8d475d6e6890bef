// Lists: the growable array of script values behind the ds_list_* built-ins.
// Entries may own other lists and maps through the marks of their kind words.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsTables.h"

class CDS_List final : public DsStructure {
public:
    CDS_List() = default;
    ~CDS_List() override;  // Clear (destroying owned structures), then frees the items

    // Appends a copy (kind word and marks included).
    void Add(const ScriptValue& value) {
        if (m_count < m_capacity && ScriptValue_CopiesPlain(value.kind)) {
            m_items[m_count] = value;
            ++m_count;
            return;
        }
        AddSlow(value);
    }
    // Nothing when index < 0 or index > count.
    void Insert(int32_t index, const ScriptValue& value);
    // Nothing when index < 0 or index >= count; an owned structure is not destroyed.
    void Delete(int32_t index);
    // Nothing when index < 0 or index >= count; an owned structure is not destroyed.
    void Replace(int32_t index, const ScriptValue& value);
    // Stores at index, extending the list when index >= count; out (when
    // given) receives the old entry with its kind word as stored. A negative
    // index raises "DS_LIST index is negative (%d)\n".
    void Set(int32_t index, const ScriptValue& value, ScriptValue* out);

    ScriptValue* GetItem(int32_t index) {
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(m_count) ? &m_items[index] : nullptr;
    }
    const ScriptValue* GetItem(int32_t index) const {
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(m_count) ? &m_items[index] : nullptr;
    }
    int32_t Size() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }

    // First index whose entry compares equal within DsPrecision; -1 when none.
    int32_t FindIndex(const ScriptValue& value) const;
    // Straight insertion sort with DsPrecision (ascending is stable).
    void Sort(bool ascending);
    // count x 8 swaps of two random entries from the engine generator.
    void Shuffle();
    // Shallow copy of the source's slots without their marks: nested
    // structures are shared by handle and owned by the source alone. A null
    // source clears. Copying a list onto itself leaves it unchanged.
    void CopyFrom(const CDS_List* source);
    // Under DsMutex: destroys owned structures, every entry becomes
    // undefined, count 0; the item array stays.
    void Clear();

    // The text form: a new memory-manager text (the caller frees it), or null
    // when a value cannot be stored (DsValue_Write) or memory runs out.
    char* WriteTo() const;
    // Reads a list text (tag 302, or 301); false (list untouched) for any other.
    bool ReadFrom(const char* text, bool legacy);
    // Whether a text reads whole as a list's text form (as WriteTo makes
    // one): hex pairs to its end, a list's tag, a count the text holds and
    // every entry inside it (DsText_CountedValuesWhole). ReadFrom takes a
    // text as soon as its tag is one, and reads what it can of the rest.
    static bool IsWholeText(const char* text);

    void VisitValues(DsValueVisitor visit, void* context) const override;

    // Text-form support: empties the list and makes room for exactly n
    // entries (capacity n), each the number 0; count n. False when memory runs out.
    bool ResetTo(int32_t n);

private:
    // Capacity to newCapacity (never below the count); new slots are the number 0.
    bool Reserve(int32_t newCapacity);
    void AddSlow(const ScriptValue& value);
    // Destroys owned structures and releases entries [0, count); count 0.
    void ReleaseEntries(bool leaveUndefined);
    // Array owners point at list slots only once an array was stored; until
    // then moving the slots needs no owner fix-up.
    void NoteStored(const ScriptValue& v) {
        if (v.Kind() == kKindArray) m_mayHoldArrays = true;
    }

    int32_t m_count = 0;
    int32_t m_capacity = 0;   // the list's capacity, by its own growth steps
    int32_t m_allocated = 0;  // slots in the block (at least the capacity; the rest hold the number 0)
    ScriptValue* m_items = nullptr;
    bool m_mayHoldArrays = false;
};

// ---------------------------------------------------------------------------
// The list table

// A free list handle (see DsHandleTable::NewSlot).
int32_t DsList_NewSlot();
// A new empty list in a new slot; its handle (-1 when memory runs out).
int32_t DsList_Create();
// The list, or null after the report "Data structure with index does not exist.".
CDS_List* DsList_Get(int32_t handle);
// The list, or null without a message.
inline CDS_List* DsList_Find(int32_t handle) { return DsTable_Get<CDS_List>(kDsTypeList, handle); }
// Destroys a list as ds_list_destroy does (clears it, destroying what it owns).
bool DsList_Destroy(int32_t handle);

// Entries other subsystems call.
int32_t DsList_CreateDirect();
void DsList_AddInt64Direct(int32_t handle, int64_t value);
// Appends the map handle and marks it, so the list owns the map.
void DsList_AddMapDirect(int32_t handle, int32_t mapHandle);
void DsList_ClearDirect(int32_t handle);

// Moves array owners that pointed at values[0 .. count) of a block that lay at
// oldBase to the values' new addresses (after a realloc or a slide).
void DsValues_RebaseOwners(uintptr_t oldBase, ScriptValue* values, int32_t count);
// Swaps two stored values, owners of arrays following them.
void DsValues_Swap(ScriptValue& a, ScriptValue& b);
