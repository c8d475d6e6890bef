// OpenHashMap: the id maps of a room's layers (layer id, element id and
// instance id to the record). Integer keys, record pointers as values, one
// slot block with Robin Hood probing and backward-shift removal; the block is
// allocated on the first insert and doubles once the count passes 60 % of the
// capacity.
#pragma once

#include <cstdint>
#include <new>

#include "engine/platform/MemoryManager.h"

template <typename V>
class OpenHashMap {
public:
    static constexpr uint32_t kDefaultCapacity = 128;

    explicit OpenHashMap(uint32_t initialCapacity = kDefaultCapacity) { SetCapacity(initialCapacity); }
    ~OpenHashMap() { FreeSlots(); }
    OpenHashMap(const OpenHashMap&) = delete;
    OpenHashMap& operator=(const OpenHashMap&) = delete;

    // (key x 506952113 + 1) in 32-bit arithmetic, top bit cleared. The one key
    // class whose hash comes out 0 is stored as 1, since 0 marks an empty slot.
    static uint32_t HashOf(int32_t key) {
        const uint32_t h = (static_cast<uint32_t>(key) * 506952113u + 1u) & 0x7FFFFFFFu;
        return h ? h : 1u;
    }

    int32_t Count() const { return static_cast<int32_t>(m_count); }
    uint32_t Capacity() const { return m_capacity; }
    bool HasSlots() const { return m_slots != nullptr; }

    V* Find(int32_t key) const {
        if (!m_slots) return nullptr;
        const uint32_t hash = HashOf(key);
        uint32_t slot = hash & m_mask;
        for (uint32_t probe = 0;; ++probe) {
            const Slot& s = m_slots[slot];
            if (s.hash == 0) return nullptr;
            // Keys that differ only in the top bit share a hash: the key decides.
            if (s.hash == hash && s.key == key) return s.value;
            if (probe > Distance(s.hash, slot)) return nullptr;
            slot = (slot + 1) & m_mask;
        }
    }

    // Stores or overwrites the key's value. False only when memory ran out
    // (the map is then unchanged).
    bool Insert(int32_t key, V* value) {
        if (!m_slots) {
            if (!Allocate(m_capacity)) return false;
        } else if (m_count > m_threshold) {
            if (!Grow()) return false;
        }
        Place(key, value, HashOf(key));
        return true;
    }

    // False when the key is absent.
    bool Remove(int32_t key) {
        if (!m_slots) return false;
        const uint32_t hash = HashOf(key);
        uint32_t slot = hash & m_mask;
        for (uint32_t probe = 0;; ++probe) {
            const Slot& s = m_slots[slot];
            if (s.hash == 0) return false;
            if (s.hash == hash && s.key == key) break;
            if (probe > Distance(s.hash, slot)) return false;
            slot = (slot + 1) & m_mask;
        }
        // Backward shift: pull each following displaced entry one slot closer.
        for (;;) {
            const uint32_t next = (slot + 1) & m_mask;
            const Slot& n = m_slots[next];
            if (n.hash == 0 || Distance(n.hash, next) == 0) break;
            m_slots[slot] = n;
            slot = next;
        }
        m_slots[slot] = Slot{};
        --m_count;
        return true;
    }

    // Empties the map and frees the slot block; the capacity is kept, and the
    // next insert allocates again.
    void FreeSlots() {
        if (m_slots) MM_FREE(m_slots);
        m_slots = nullptr;
        m_count = 0;
    }

    // Empties the map, keeping its slot block.
    void Clear() {
        if (!m_slots) return;
        for (uint32_t i = 0; i < m_capacity; ++i) m_slots[i] = Slot{};
        m_count = 0;
    }

    // Calls fn(key, value) for every entry in slot order. The map must not
    // change during the walk.
    template <typename F>
    void ForEach(F&& fn) const {
        if (!m_slots) return;
        for (uint32_t i = 0; i < m_capacity; ++i)
            if (m_slots[i].hash) fn(m_slots[i].key, m_slots[i].value);
    }

private:
    struct Slot {
        V* value = nullptr;
        int32_t key = 0;
        uint32_t hash = 0;  // 0: empty
    };

    void SetCapacity(uint32_t capacity) {
        uint32_t c = 1;
        while (c < capacity && c < (1u << 30)) c <<= 1;
        m_capacity = c;
        m_mask = c - 1;
        m_threshold = static_cast<uint32_t>(static_cast<double>(c) * 0.6);
    }

    uint32_t Distance(uint32_t hash, uint32_t slot) const { return (m_capacity + slot - (hash & m_mask)) & m_mask; }

    bool Allocate(uint32_t capacity) {
        void* block = MM_ALLOC(sizeof(Slot) * capacity, true);
        if (!block) return false;
        m_slots = static_cast<Slot*>(block);
        for (uint32_t i = 0; i < capacity; ++i) new (&m_slots[i]) Slot();
        SetCapacity(capacity);
        m_count = 0;
        return true;
    }

    bool Grow() {
        Slot* old = m_slots;
        const uint32_t oldCapacity = m_capacity;
        if (oldCapacity >= (1u << 30)) return false;
        m_slots = nullptr;
        if (!Allocate(oldCapacity * 2)) {
            m_slots = old;
            return false;
        }
        for (uint32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash) Place(old[i].key, old[i].value, old[i].hash);
        MM_FREE(old);
        return true;
    }

    void Place(int32_t key, V* value, uint32_t hash) {
        Slot entry{value, key, hash};
        uint32_t slot = hash & m_mask;
        uint32_t dist = 0;
        for (;;) {
            Slot& s = m_slots[slot];
            if (s.hash == 0) {
                s = entry;
                ++m_count;
                return;
            }
            if (s.hash == entry.hash && s.key == entry.key) {
                s.value = entry.value;
                return;
            }
            const uint32_t residentDist = Distance(s.hash, slot);
            if (residentDist < dist) {
                Slot displaced = s;
                s = entry;
                entry = displaced;
                dist = residentDist;
            }
            slot = (slot + 1) & m_mask;
            ++dist;
        }
    }

    Slot* m_slots = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_mask = 0;
    uint32_t m_threshold = 0;
    uint32_t m_count = 0;
};
