// The resource table every kind's module keeps its records in (sprites,
// backgrounds, fonts, paths, scripts, time lines, rooms, sounds): records and
// owned names in parallel arrays, indexed by resource index. Here in code, the
// lowest module every table's module stands on that has the name copies.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/cARRAY.h"

// Records and their names, side by side. A record is owned (deleted with
// `delete`); a name is an owned memory-manager copy. `Count` is the number of
// indices in use; the arrays may be longer when the table grows in steps.
template <typename T>
class ResourceTable {
public:
    explicit ResourceTable(const char* kind, int32_t growStep = 0) : m_kind(kind), m_growStep(growStep) {}
    ~ResourceTable() { FreeAll(); }
    ResourceTable(const ResourceTable&) = delete;
    ResourceTable& operator=(const ResourceTable&) = delete;

    int32_t Count() const { return m_count; }
    // Changes with every change of a slot's record or name, so that an index
    // built over the names knows when to be made again.
    uint64_t Version() const { return m_version; }
    int32_t Capacity() const { return m_records.Length(); }
    T* Get(int32_t i) const { return (i >= 0 && i < m_count) ? m_records[i] : nullptr; }
    bool IsValid(int32_t i) const { return Get(i) != nullptr; }
    // The raw name of a slot (null when none).
    const char* NameOf(int32_t i) const { return (i >= 0 && i < m_count) ? m_names[i] : nullptr; }
    const char* GetName(int32_t i) const {
        const char* n = Get(i) ? NameOf(i) : nullptr;
        return n ? n : "<undefined>";
    }
    int32_t CountUsed() const {
        int32_t n = 0;
        for (int32_t i = 0; i < m_count; ++i) n += m_records[i] != nullptr;
        return n;
    }
    // The lowest index whose present record has exactly that name, or -1.
    int32_t FindFirst(const char* name) const {
        if (!name) return -1;
        for (int32_t i = 0; i < m_count; ++i)
            if (m_records[i] && m_names[i] && std::strcmp(m_names[i], name) == 0) return i;
        return -1;
    }
    // The highest such index, or -1.
    int32_t FindLast(const char* name) const {
        if (!name) return -1;
        for (int32_t i = m_count - 1; i >= 0; --i)
            if (m_records[i] && m_names[i] && std::strcmp(m_names[i], name) == 0) return i;
        return -1;
    }

    // Sets the number of indices (the loaded list's count); records and names
    // beyond it are destroyed, new slots are empty.
    bool SetCount(int32_t n) {
        if (n < 0) return false;
        ++m_version;
        if (n < m_count) {
            for (int32_t i = n; i < m_count; ++i) Clear(i);
        }
        if (n > m_records.Length()) {
            m_records.SetLength(n);
            m_names.SetLength(n);
            if (m_records.Length() < n || m_names.Length() < n) return false;
        }
        m_count = n;
        return true;
    }

    // Puts a record and a copy of its name into slot i; whatever the slot held
    // before is destroyed.
    void Set(int32_t i, T* record, const char* name) {
        ++m_version;
        if (i < 0 || i >= m_count) {
            delete record;
            return;
        }
        if (m_records[i] != record) delete m_records[i];
        m_records[i] = record;
        SetName(i, name);
    }
    void SetName(int32_t i, const char* name) {
        if (i < 0 || i >= m_count) return;
        ++m_version;
        char* copy = name ? String_Duplicate(name) : nullptr;
        if (m_names[i]) MM_FREE(m_names[i]);
        m_names[i] = copy;
    }

    // Appends a slot holding the record, named "__new<kind><index>"; returns
    // the index, or -1 (record destroyed) when memory ran out.
    int32_t Append(T* record) {
        const int32_t index = m_count;
        if (index == m_records.Length()) {
            const int32_t grown = m_growStep > 0 ? index + m_growStep : index + 1;
            m_records.SetLength(grown);
            m_names.SetLength(grown);
            if (m_records.Length() <= index || m_names.Length() <= index) {
                delete record;
                return -1;
            }
        }
        m_count = index + 1;
        char name[48];
        std::snprintf(name, sizeof name, "__new%s%d", m_kind, index);
        Set(index, record, name);
        return index;
    }

    // Gives back the last slot (a failed add), destroying what it holds.
    void TakeBackLast() {
        if (m_count == 0) return;
        ++m_version;
        Clear(m_count - 1);
        --m_count;
    }

    // Destroys the record and frees the name of slot i; false when it was empty.
    bool Delete(int32_t i) {
        if (!Get(i)) return false;
        ++m_version;
        Clear(i);
        return true;
    }

    // Takes the record out of slot i without destroying it.
    T* Release(int32_t i) {
        T* r = Get(i);
        if (r) m_records[i] = nullptr;
        ++m_version;
        return r;
    }

    void FreeAll() {
        ++m_version;
        m_records.SetLength(0);
        m_names.Clear();
        m_count = 0;
    }

private:
    void Clear(int32_t i) {
        T* r = m_records[i];
        m_records[i] = nullptr;
        delete r;
        if (m_names[i]) MM_FREE(m_names[i]);
        m_names[i] = nullptr;
    }

    const char* m_kind;
    int32_t m_growStep;
    int32_t m_count = 0;
    uint64_t m_version = 0;
    cARRAY_CLASS<T*> m_records;
    cARRAY_MEMORY<char*> m_names;
};
