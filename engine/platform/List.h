// Two small pointer containers through the memory manager: List, a growable
// array of pointers, and SLinkedList, a singly linked list of pointers. Neither
// owns what its entries point to. The logic lives once, untyped, in the bases;
// the templates only cast.
#pragma once

#include <cstdint>

class ListBase {
public:
    ListBase() = default;
    ~ListBase() { Clear(); }
    ListBase(const ListBase&) = delete;
    ListBase& operator=(const ListBase&) = delete;

    int Count() const { return m_count; }
    void Clear();  // frees the storage

protected:
    int AddItem(void* item);          // index, or -1 when memory could not be had
    bool RemoveItemAt(int index);     // keeps the order of the rest
    int IndexOfItem(const void* item) const;
    void* ItemAt(int index) const { return (index >= 0 && index < m_count) ? m_items[index] : nullptr; }

    void** m_items = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
};

template <typename T>
class List : public ListBase {
public:
    int Add(T* item) { return AddItem(item); }
    // Null for an index outside the list.
    T* Get(int index) const { return static_cast<T*>(ItemAt(index)); }
    T* operator[](int index) const { return static_cast<T*>(m_items[index]); }
    void Set(int index, T* item) {
        if (index >= 0 && index < m_count) m_items[index] = item;
    }
    int IndexOf(const T* item) const { return IndexOfItem(item); }
    bool RemoveAt(int index) { return RemoveItemAt(index); }
    // Removes the first entry equal to item.
    bool Remove(const T* item) { return RemoveItemAt(IndexOfItem(item)); }

    class Iterator {
    public:
        explicit Iterator(void* const* p) : m_p(p) {}
        T* operator*() const { return static_cast<T*>(*m_p); }
        Iterator& operator++() {
            ++m_p;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_p != o.m_p; }

    private:
        void* const* m_p;
    };
    Iterator begin() const { return Iterator(m_items); }
    Iterator end() const { return Iterator(m_items + m_count); }
};

struct SListNode {
    SListNode* next;
    void* value;
};

class SListBase {
public:
    SListBase() = default;
    ~SListBase() { Clear(); }
    SListBase(const SListBase&) = delete;
    SListBase& operator=(const SListBase&) = delete;

    int Count() const { return m_count; }
    void Clear();  // frees the nodes

protected:
    bool AddItem(void* item);             // appends; false when memory could not be had
    bool RemoveItem(const void* item);    // the first node holding item
    void* ItemAt(int index) const;

    SListNode* m_head = nullptr;
    SListNode* m_tail = nullptr;
    int32_t m_count = 0;
};

template <typename T>
class SLinkedList : public SListBase {
public:
    bool Add(T* item) { return AddItem(item); }
    bool Remove(const T* item) { return RemoveItem(item); }
    // Walks from the head; null for an index outside the list.
    T* Get(int index) const { return static_cast<T*>(ItemAt(index)); }
    T* First() const { return m_head ? static_cast<T*>(m_head->value) : nullptr; }

    class Iterator {
    public:
        explicit Iterator(const SListNode* n) : m_n(n) {}
        T* operator*() const { return static_cast<T*>(m_n->value); }
        Iterator& operator++() {
            m_n = m_n->next;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return m_n != o.m_n; }

    private:
        const SListNode* m_n;
    };
    Iterator begin() const { return Iterator(m_head); }
    Iterator end() const { return Iterator(nullptr); }
};
