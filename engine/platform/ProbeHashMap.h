// Open-addressing hash maps with robin-hood probing, one contiguous slot block
// each: ProbeHashMap (integer keys: object slot maps, child tables) and
// StringHash (text keys: name tables). The load stays at or below 60 percent.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/platform/Hash.h"
#include "engine/platform/MemoryManager.h"

// How a key kind is hashed and compared. Lookups compare the stored hash first
// and the key only on a hash match, so the integer path stays a pair of compares.
template <typename K>
struct ProbeKey;

template <>
struct ProbeKey<int32_t> {
    static uint32_t HashOf(int32_t key) { return Hash_Int(key); }
    static bool Same(int32_t a, int32_t b) { return a == b; }
    static bool Valid(int32_t) { return true; }
};

// Text keys are held by pointer (the map never copies or frees them); two
// pointers to equal texts are the same key.
template <>
struct ProbeKey<const char*> {
    static uint32_t HashOf(const char* key) { return Hash_String(key); }
    static bool Same(const char* a, const char* b) { return a == b || std::strcmp(a, b) == 0; }
    static bool Valid(const char* key) { return key != nullptr; }
};

// Slot: value, key, stored hash. Hash 0 marks an empty slot; used slots hold
// Hash_Stored of the key hash, which is never 0.
template <typename K, typename V>
struct ProbeSlot {
    V value;
    K key;
    int32_t hash;
};

// Reports a table that cannot get the slots it needs (too large, or no memory).
void ProbeMap_ReportNoRoom(int capacity);

template <typename K, typename V>
class ProbeMap {
    static_assert(std::is_trivially_copyable_v<V>, "values are moved between slots bytewise");

public:
    using Slot = ProbeSlot<K, V>;
    using Key = ProbeKey<K>;
    static constexpr int kDefaultCapacity = 8;
    static constexpr int kMaxCapacity = 1 << 30;

    constexpr ProbeMap() = default;
    // Presets the capacity; the slots are made by Init or by the first insertion,
    // so a global map is constant-initialised.
    constexpr explicit ProbeMap(int capacity) : m_capacity(capacity) {}
    ~ProbeMap() { Free(); }
    ProbeMap(const ProbeMap&) = delete;
    ProbeMap& operator=(const ProbeMap&) = delete;

    // Makes empty, cleared slots for the preset capacity (dropping any old ones).
    // A capacity below 1 becomes the default; others round up to a power of two.
    bool Init() { return Init(m_capacity); }
    bool Init(int capacity);

    // Releases the slots; the map is empty and Init-able again.
    void Free() {
        if (m_slots) MM_FREE(m_slots);
        m_slots = nullptr;
        m_count = 0;
    }

    // Empties every slot but keeps them.
    void Clear() {
        if (m_slots) std::memset(static_cast<void*>(m_slots), 0, sizeof(Slot) * static_cast<size_t>(m_capacity));
        m_count = 0;
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }

    // Stores value under key; an existing equal key gets the new value (and key).
    void Insert(K key, V value);

    // Slot index of the key, or -1.
    int FindSlot(K key) const {
        if (!m_slots || !Key::Valid(key)) return -1;
        const int32_t h = Hash_Stored(Key::HashOf(key));
        const int32_t mask = m_mask;
        int32_t i = h & mask;
        for (int32_t probe = 0;; ++probe) {
            const Slot& s = m_slots[i];
            if (s.hash == 0) return -1;
            if (s.hash == h && Key::Same(s.key, key)) return i;
            // Robin hood order: a resident nearer its home than we have walked means absent.
            if (probe > ((m_capacity + i - (s.hash & mask)) & mask)) return -1;
            i = (i + 1) & mask;
        }
    }

    Slot* Find(K key) const {
        const int i = FindSlot(key);
        return i < 0 ? nullptr : &m_slots[i];
    }

    // Removes the key, shifting the following run back by one. False when absent.
    bool Remove(K key) {
        const int i = FindSlot(key);
        if (i < 0) return false;
        RemoveAt(i);
        return true;
    }
    void RemoveAt(int index);

    // Doubles the capacity and re-inserts every used slot in slot order.
    bool Grow();

    // The next used slot at or after the cursor (advanced past it), or null.
    Slot* Next(int& cursor, K* outKey) const {
        if (!m_slots || cursor < 0) return nullptr;
        while (cursor < m_capacity) {
            Slot* s = &m_slots[cursor++];
            if (s->hash > 0) {
                if (outKey) *outKey = s->key;
                return s;
            }
        }
        return nullptr;
    }

    // The n-th used slot (from 0) in slot order, or null.
    Slot* NthEntry(int n, K* outKey) const {
        if (n < 0 || n >= m_count || !m_slots) return nullptr;
        for (int i = 0; i < m_capacity; ++i) {
            Slot* s = &m_slots[i];
            if (s->hash > 0 && n-- == 0) {
                if (outKey) *outKey = s->key;
                return s;
            }
        }
        return nullptr;
    }

    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_mask = 0;
    int32_t m_growThreshold = 0;
    Slot* m_slots = nullptr;

private:
    static int32_t ThresholdFor(int32_t capacity) {
        return static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
    }
    // Robin-hood placement of an entry known to be absent, walking on from slot i
    // at probe distance dist.
    void PlaceNew(Slot carried, int32_t i, int32_t dist);
};

template <typename K, typename V>
bool ProbeMap<K, V>::Init(int capacity) {
    if (capacity < 1) capacity = kDefaultCapacity;
    if (capacity > kMaxCapacity) {
        ProbeMap_ReportNoRoom(capacity);
        return false;
    }
    int32_t c = 1;
    while (c < capacity) c <<= 1;
    Free();
    m_capacity = c;
    m_slots = static_cast<Slot*>(MM_ALLOC(sizeof(Slot) * static_cast<size_t>(c), true));
    if (!m_slots) {
        ProbeMap_ReportNoRoom(c);
        return false;
    }
    m_mask = c - 1;
    m_count = 0;
    m_growThreshold = ThresholdFor(c);
    return true;
}

template <typename K, typename V>
void ProbeMap<K, V>::PlaceNew(Slot carried, int32_t i, int32_t dist) {
    const int32_t mask = m_mask;
    for (;; i = (i + 1) & mask, ++dist) {
        Slot& s = m_slots[i];
        if (s.hash == 0) {
            s = carried;
            return;
        }
        const int32_t resident = (m_capacity + i - (s.hash & mask)) & mask;
        if (resident < dist) {
            std::swap(carried, s);
            dist = resident;
        }
    }
}

template <typename K, typename V>
bool ProbeMap<K, V>::Grow() {
    if (!m_slots) return Init();
    if (m_capacity >= kMaxCapacity) {
        ProbeMap_ReportNoRoom(m_capacity);
        return false;
    }
    const int32_t c = m_capacity * 2;
    Slot* fresh = static_cast<Slot*>(MM_ALLOC(sizeof(Slot) * static_cast<size_t>(c), true));
    if (!fresh) {
        ProbeMap_ReportNoRoom(c);
        return false;
    }
    Slot* old = m_slots;
    const int32_t oldCapacity = m_capacity;
    m_slots = fresh;
    m_capacity = c;
    m_mask = c - 1;
    m_growThreshold = ThresholdFor(c);
    for (int32_t i = 0; i < oldCapacity; ++i)
        if (old[i].hash > 0) PlaceNew(old[i], old[i].hash & m_mask, 0);
    MM_FREE(old);
    return true;
}

template <typename K, typename V>
void ProbeMap<K, V>::Insert(K key, V value) {
    if (!Key::Valid(key)) return;
    if (!m_slots && !Init()) return;
    // A failed growth still leaves room as long as one slot is free.
    if (m_growThreshold < m_count && !Grow() && m_count >= m_capacity) return;
    ++m_count;
    Slot carried{value, key, Hash_Stored(Key::HashOf(key))};
    const int32_t mask = m_mask;
    int32_t i = carried.hash & mask;
    for (int32_t dist = 0;; i = (i + 1) & mask, ++dist) {
        Slot& s = m_slots[i];
        if (s.hash == 0) {
            s = carried;
            return;
        }
        const int32_t resident = (m_capacity + i - (s.hash & mask)) & mask;
        if (resident < dist) {
            // The key is absent from here on: what remains is a plain placement.
            std::swap(carried, s);
            PlaceNew(carried, (i + 1) & mask, resident + 1);
            return;
        }
        if (resident == dist && s.hash == carried.hash && Key::Same(s.key, key)) {
            s.value = carried.value;
            s.key = carried.key;
            --m_count;
            return;
        }
    }
}

template <typename K, typename V>
void ProbeMap<K, V>::RemoveAt(int index) {
    if (!m_slots || index < 0 || index >= m_capacity || m_slots[index].hash == 0) return;
    const int32_t mask = m_mask;
    int32_t i = index;
    for (;;) {
        const int32_t j = (i + 1) & mask;
        const Slot& next = m_slots[j];
        if (next.hash == 0 || ((m_capacity + j - (next.hash & mask)) & mask) == 0) break;
        m_slots[i] = next;
        i = j;
    }
    std::memset(static_cast<void*>(&m_slots[i]), 0, sizeof(Slot));
    --m_count;
}

template <typename V>
using ProbeHashMap = ProbeMap<int32_t, V>;
template <typename V>
using StringHash = ProbeMap<const char*, V>;

// Free-function forms used by the name tables.
template <typename V>
bool StringHash_Init(StringHash<V>* map) {
    return map->Init();
}
template <typename V>
void StringHash_Insert(StringHash<V>* map, const char* key, std::type_identity_t<V> value) {
    map->Insert(key, value);
}
template <typename V>
int StringHash_Find(const StringHash<V>* map, const char* key) {
    return map->FindSlot(key);
}
template <typename V>
void StringHash_Grow(StringHash<V>* map) {
    map->Grow();
}
template <typename V>
void IntHash_Insert(ProbeHashMap<V>* map, int32_t key, std::type_identity_t<V> value) {
    map->Insert(key, value);
}
template <typename K, typename V>
ProbeSlot<K, V>* IntHash_Next(const ProbeMap<K, V>* map, int& cursor, K* outKey) {
    return map->Next(cursor, outKey);
}
