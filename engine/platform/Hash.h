// Key hashes shared by the engine's hash tables, and the chained hash table
// keyed by integers (object, instance and surface tables and the like).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Fibonacci hashing of an integer key: 1 - key * 0x61C8864F in wrapping 32-bit
// arithmetic, bit 31 cleared. For keys 0 to 2^31-1 this is one-to-one.
inline uint32_t Hash_Int(int32_t key) {
    return (1u - static_cast<uint32_t>(key) * 0x61C8864Fu) & 0x7fffffffu;
}
// The same product with bit 31 left in, for a slot index under a mask that
// never reaches that bit (one instruction less on a lookup's hot path).
inline uint32_t Hash_IntUnmasked(int32_t key) { return 1u - static_cast<uint32_t>(key) * 0x61C8864Fu; }

// MurmurHash3, x86 32-bit variant, over raw bytes.
uint32_t Hash_Murmur3(const void* data, size_t length, uint32_t seed);

// Text key hash: Murmur3 (seed 0) of the bytes without the terminator, bit 31
// cleared. A null text hashes like the empty text.
uint32_t Hash_String(const char* text);

// The hash an open-addressing map stores for a key hash: bit 31 cleared, and
// 0 (the empty-slot mark) moved to 1 so that no key is ever invisible. Lookups
// compare keys as well as hashes, so sharing 1 with another key is harmless.
inline int32_t Hash_Stored(uint32_t hash) {
    hash &= 0x7fffffffu;
    return static_cast<int32_t>(hash | static_cast<uint32_t>(hash == 0));
}

// ---------------------------------------------------------------------------
// Chained table: the bucket of a key is key & mask (the key is its own hash).
// Several nodes may share a key; Find and Delete take the first one. Values are
// not owned unless Clear is asked to dispose of them. The bucket array is made
// on the first insertion, so a global table costs nothing before it is used.

struct HashNode {
    HashNode* prev;
    HashNode* next;
    int32_t key;
    void* value;
};

struct HashBucket {
    HashNode* first;
    HashNode* last;
};

class HashBase;

// Walks a table in bucket order. Advance past a node before deleting it.
struct HashIterator {
    int32_t bucket = 0;       // -1 at the end
    HashNode* node = nullptr;
    const HashBase* table = nullptr;
};

// What Hash::Clear does with each value.
enum HashClearMode : int {
    kHashClearKeep = 0,          // leave the values alone
    kHashClearDelete = 1,        // delete (virtual destructor)
    kHashClearFree = 2,          // MemoryManager::Free
    kHashClearDestroyFree = 3,   // run the destructor, then MemoryManager::Free
};

class HashBase {
public:
    // Rounded up to a power of two. Allocates nothing, so a global table is constant-initialised.
    constexpr explicit HashBase(int bucketCount) : m_mask(RoundUp(bucketCount) - 1) {}
    ~HashBase();                         // frees nodes and buckets, never values
    HashBase(const HashBase&) = delete;
    HashBase& operator=(const HashBase&) = delete;

    int Count() const { return m_count; }
    int BucketCount() const { return m_mask + 1; }

    HashNode* FindNode(int32_t key) const {
        if (!m_buckets) return nullptr;
        for (HashNode* n = m_buckets[key & m_mask].first; n; n = n->next)
            if (n->key == key) return n;
        return nullptr;
    }

protected:
    static constexpr int32_t RoundUp(int n) {
        int32_t p = 1;
        while (p < n && p < (1 << 30)) p <<= 1;
        return p;
    }

    bool InsertValue(int32_t key, void* value);  // appends at the end of the bucket
    void* RemoveKey(int32_t key, bool* found);   // unlinks and frees the first node with the key
    void ClearWith(void (*dispose)(void* value, int mode), int mode);
    void FreeBuckets();

    static void* IteratorNextValue(HashIterator* it);
    static void* IteratorStepValue(HashIterator* it);

    HashBucket* m_buckets = nullptr;
    int32_t m_mask;
    int32_t m_count = 0;
};

template <typename T>
class Hash : public HashBase {
    static_assert(!std::is_void_v<T>, "values are typed pointers");

public:
    constexpr explicit Hash(int bucketCount) : HashBase(bucketCount) {}

    // Returns false only when memory for the node could not be had.
    bool Insert(int32_t key, T* value) { return InsertValue(key, value); }

    T* Find(int32_t key) const {
        HashNode* n = FindNode(key);
        return n ? static_cast<T*>(n->value) : nullptr;
    }

    // Unlinks the first node with the key; the value stays the caller's.
    bool Delete(int32_t key) {
        bool found;
        RemoveKey(key, &found);
        return found;
    }

    // Empties the table from the last bucket to the first, disposing of the values by mode.
    void Clear(int mode = kHashClearKeep) { ClearWith(&Dispose, mode); }

    // Clear, and release the bucket array too (shut-down of a global table).
    void Free(int mode = kHashClearKeep) {
        ClearWith(&Dispose, mode);
        FreeBuckets();
    }

    // The value of the first node of the first non-empty bucket at or after the
    // iterator's bucket index; null (bucket -1) at the end.
    static T* IteratorNext(HashIterator* it) { return static_cast<T*>(IteratorNextValue(it)); }

    // Starts a walk at bucket 0 and returns the first value (null when empty).
    T* IteratorFirst(HashIterator* it) const {
        it->bucket = 0;
        it->node = nullptr;
        it->table = this;
        return IteratorNext(it);
    }

    // The next value in bucket order: along the chain, then on to later buckets.
    static T* IteratorStep(HashIterator* it) { return static_cast<T*>(IteratorStepValue(it)); }

private:
    static void Dispose(void* value, int mode);
};

void Hash_FreeValue(void* value);  // MemoryManager::Free without pulling the header in here

template <typename T>
void Hash<T>::Dispose(void* value, int mode) {
    T* v = static_cast<T*>(value);
    switch (mode) {
    case kHashClearDelete:
        delete v;
        break;
    case kHashClearFree:
        Hash_FreeValue(value);
        break;
    case kHashClearDestroyFree:
        v->~T();
        Hash_FreeValue(value);
        break;
    default:
        break;
    }
}
