// Growable arrays through the memory manager, as the resource tables use them:
// cARRAY_MEMORY owns memory-manager blocks, cARRAY_CLASS owns heap objects,
// cARRAY_STRUCTURE holds plain structs by value. Entries past the old length
// always read as null (zero) after growing, and entries dropped by shrinking
// are released, so a later growth never brings stale pointers back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/platform/MemoryManager.h"

// Grows an items block from oldLength to newLength elements of elemSize bytes,
// zeroing the new elements. Returns the block, or null (the old block kept,
// the failure reported) when memory could not be had.
void* cARRAY_GrowBlock(void* items, int oldLength, int newLength, size_t elemSize);
// Reports a negative length handed to SetLength.
void cARRAY_ReportLength(int length);

template <typename T>
class cARRAY_MEMORY {
    static_assert(std::is_pointer_v<T>, "elements are pointers to memory-manager blocks");

public:
    cARRAY_MEMORY() = default;
    ~cARRAY_MEMORY() { Clear(); }
    cARRAY_MEMORY(const cARRAY_MEMORY&) = delete;
    cARRAY_MEMORY& operator=(const cARRAY_MEMORY&) = delete;

    // Frees every element and the items block; length 0.
    void Clear() {
        if (m_items) {
            FreeRange(0, m_length);
            MM_FREE(m_items);
            m_items = nullptr;
        }
        m_length = 0;
    }

    void SetLength(int n) {
        if (n < 0) {
            cARRAY_ReportLength(n);
            return;
        }
        if (n == 0) {
            Clear();
            return;
        }
        if (n < m_length) {
            FreeRange(n, m_length);
        } else if (n > m_length) {
            void* grown = cARRAY_GrowBlock(m_items, m_length, n, sizeof(T));
            if (!grown) return;
            m_items = static_cast<T*>(grown);
        }
        m_length = n;
    }

    int Length() const { return m_length; }
    T& operator[](int i) { return m_items[i]; }
    const T& operator[](int i) const { return m_items[i]; }
    // Null for an index outside the array.
    T Get(int i) const { return (i >= 0 && i < m_length) ? m_items[i] : nullptr; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_length; }

    int32_t m_length = 0;
    T* m_items = nullptr;

private:
    void FreeRange(int from, int to) {
        for (int i = from; i < to; ++i) {
            if (m_items[i]) MM_FREE(m_items[i]);
            m_items[i] = nullptr;
        }
    }
};

template <typename T>
class cARRAY_CLASS {
    static_assert(std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>,
                  "elements are pointers to heap objects");

public:
    cARRAY_CLASS() = default;
    ~cARRAY_CLASS() { SetLength(0); }
    cARRAY_CLASS(const cARRAY_CLASS&) = delete;
    cARRAY_CLASS& operator=(const cARRAY_CLASS&) = delete;

    // n = 0 deletes every element and frees the items block.
    void SetLength(int n) {
        if (n < 0) {
            cARRAY_ReportLength(n);
            return;
        }
        if (n == m_length) return;
        if (n == 0) {
            if (m_items) {
                DeleteRange(0, m_length);
                MM_FREE(m_items);
                m_items = nullptr;
            }
            m_length = 0;
            return;
        }
        if (n < m_length) {
            DeleteRange(n, m_length);
        } else {
            void* grown = cARRAY_GrowBlock(m_items, m_length, n, sizeof(T));
            if (!grown) return;
            m_items = static_cast<T*>(grown);
        }
        m_length = n;
    }

    int Length() const { return m_length; }
    T& operator[](int i) { return m_items[i]; }
    const T& operator[](int i) const { return m_items[i]; }
    T Get(int i) const { return (i >= 0 && i < m_length) ? m_items[i] : nullptr; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_length; }

    int32_t m_length = 0;
    T* m_items = nullptr;

private:
    void DeleteRange(int from, int to) {
        for (int i = from; i < to; ++i) {
            T item = m_items[i];
            m_items[i] = nullptr;  // cleared first: a destructor may look at the table
            delete item;
        }
    }
};

template <typename T>
class cARRAY_STRUCTURE {
    static_assert(std::is_trivially_copyable_v<T>, "elements are plain structs copied bytewise");

public:
    cARRAY_STRUCTURE() = default;
    ~cARRAY_STRUCTURE() { Clear(); }
    cARRAY_STRUCTURE(const cARRAY_STRUCTURE&) = delete;
    cARRAY_STRUCTURE& operator=(const cARRAY_STRUCTURE&) = delete;

    void Clear() {
        if (m_items) MM_FREE(m_items);
        m_items = nullptr;
        m_length = 0;
        m_capacity = 0;
    }

    // New entries are zero-filled; n = 0 frees the storage.
    void SetLength(int n) {
        if (n < 0) {
            cARRAY_ReportLength(n);
            return;
        }
        if (n == 0) {
            Clear();
            return;
        }
        if (n > m_capacity) {
            if (!Reserve(n)) return;
        } else if (n > m_length) {
            std::memset(static_cast<void*>(m_items + m_length), 0, sizeof(T) * static_cast<size_t>(n - m_length));
        }
        m_length = n;
    }

    // Appends a copy; returns its index, or -1 when memory could not be had.
    int Add(const T& value) {
        if (m_length == m_capacity) {
            const T copy = value;  // value may live in the block about to move
            const int64_t next = m_capacity < 4 ? 4 : int64_t{m_capacity} + m_capacity / 2;
            if (!Reserve(next > INT32_MAX ? INT32_MAX : static_cast<int>(next))) return -1;
            m_items[m_length] = copy;
        } else {
            m_items[m_length] = value;
        }
        return m_length++;
    }

    // Removes entry i, keeping the order of the rest.
    bool RemoveAt(int i) {
        if (i < 0 || i >= m_length) return false;
        std::memmove(static_cast<void*>(m_items + i), m_items + i + 1, sizeof(T) * static_cast<size_t>(m_length - i - 1));
        --m_length;
        std::memset(static_cast<void*>(m_items + m_length), 0, sizeof(T));
        return true;
    }

    int Length() const { return m_length; }
    T& operator[](int i) { return m_items[i]; }
    const T& operator[](int i) const { return m_items[i]; }
    T* Get(int i) { return (i >= 0 && i < m_length) ? &m_items[i] : nullptr; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_length; }

    int32_t m_length = 0;
    int32_t m_capacity = 0;
    T* m_items = nullptr;

private:
    bool Reserve(int capacity) {
        if (capacity <= m_capacity) return false;  // already at the largest length an int holds
        void* grown = cARRAY_GrowBlock(m_items, m_length, capacity, sizeof(T));
        if (!grown) return false;
        m_items = static_cast<T*>(grown);
        m_capacity = capacity;
        return true;
    }
};
