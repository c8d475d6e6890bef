// The untyped parts of the container templates: key hashes, the chained table,
// array block growth and the two pointer lists.
#include <cstring>

#include "engine/platform/Fatal.h"
#include "engine/platform/Hash.h"
#include "engine/platform/List.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ProbeHashMap.h"
#include "engine/platform/cARRAY.h"

// ---------------------------------------------------------------------------
// Key hashes

namespace {

// r must stay between 1 and 31, because a shift by 32 is undefined; the callers here pass 13 and
// 15.
inline uint32_t Rotl32(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

// Assembles the word byte by byte, so p needs no alignment and the hash is the same on any byte
// order: 01 02 03 04 loads as 0x04030201.
inline uint32_t LoadLE32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

// Mixes whole 4-byte blocks into h, then the 1 to 3 bytes left over, then the length. Changing any
// constant, rotation or step order changes every hash.
uint32_t Hash_Murmur3(const void* data, size_t length, uint32_t seed) {
    constexpr uint32_t c1 = 0xcc9e2d51u;
    constexpr uint32_t c2 = 0x1b873593u;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const size_t blocks = length / 4;
    uint32_t h = seed;

    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k = LoadLE32(bytes + i * 4);
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
        h = Rotl32(h, 13);
        h = h * 5 + 0xe6546b64u;
    }

    const unsigned char* tail = bytes + blocks * 4;
    uint32_t k = 0;
    // The cases fall through from the highest leftover byte down, so 7 bytes give one block and
    // enter at case 3. A length divisible by 4 leaves h as it is.
    switch (length & 3) {
    case 3:
        k ^= uint32_t{tail[2]} << 16;
        [[fallthrough]];
    case 2:
        k ^= uint32_t{tail[1]} << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = Rotl32(k, 15);
        k *= c2;
        h ^= k;
        break;
    default:
        break;
    }

    // Only the low 32 bits of the length take part.
    h ^= static_cast<uint32_t>(length);
    // Final mixing: the shifts carry high bits down, so the low bits also depend on the whole
    // input.
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint32_t Hash_String(const char* text) {
    if (!text) return 0;
    // Clearing the top bit keeps the result non-negative when it is stored as an int32_t key.
    return Hash_Murmur3(text, std::strlen(text), 0) & 0x7fffffffu;
}

void ProbeMap_ReportNoRoom(int capacity) {
    Fatal_Report("Hash table cannot hold %d slots\n", capacity);
}

// ---------------------------------------------------------------------------
// Chained table

HashBase::~HashBase() {
    // With no dispose function only the nodes go and the values stay with their owner. This must
    // run before FreeBuckets, since the chains are reached through the bucket array.
    ClearWith(nullptr, kHashClearKeep);
    FreeBuckets();
}

void HashBase::FreeBuckets() {
    if (m_buckets) MM_FREE(m_buckets);
    m_buckets = nullptr;
}

void Hash_FreeValue(void* value) { MM_FREE(value); }

// Appends without looking for the key, so a repeated key gets a second node. False means out of
// memory, with the value not stored and the count unchanged.
bool HashBase::InsertValue(int32_t key, void* value) {
    if (!m_buckets) {
        // Made on the first insert. The array has to start zeroed, because b.last is read below
        // before anything writes it.
        m_buckets = static_cast<HashBucket*>(MM_ALLOC(sizeof(HashBucket) * (static_cast<size_t>(m_mask) + 1), true));
        if (!m_buckets) return false;
    }
    auto* node = static_cast<HashNode*>(MM_ALLOC(sizeof(HashNode), false));
    if (!node) return false;
    // Masking also works for negative keys: with m_mask 7, key 13 goes to bucket 5 and key -1 to
    // bucket 7.
    HashBucket& b = m_buckets[key & m_mask];
    node->prev = b.last;
    node->next = nullptr;
    node->key = key;
    node->value = value;
    if (b.last)
        b.last->next = node;
    else
        b.first = node;
    b.last = node;
    ++m_count;
    return true;
}

// Unlinks one node and hands its value back undisposed. found tells a stored null from a missing
// key and must not be null itself.
void* HashBase::RemoveKey(int32_t key, bool* found) {
    HashNode* node = FindNode(key);
    *found = node != nullptr;
    if (!node) return nullptr;
    HashBucket& b = m_buckets[key & m_mask];
    if (node->prev)
        node->prev->next = node->next;
    else
        b.first = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        b.last = node->prev;
    void* value = node->value;
    MM_FREE(node);
    --m_count;
    return value;
}

void HashBase::ClearWith(void (*dispose)(void* value, int mode), int mode) {
    if (!m_buckets) return;
    for (int32_t i = m_mask; i >= 0; --i) {
        HashNode* node = m_buckets[i].first;
        // Detached first, so a destructor that consults the table finds no stale chain.
        m_buckets[i].first = nullptr;
        m_buckets[i].last = nullptr;
        while (node) {
            // Read before the node is freed below.
            HashNode* next = node->next;
            if (dispose && mode != kHashClearKeep) dispose(node->value, mode);
            MM_FREE(node);
            --m_count;
            node = next;
        }
    }
    // The bucket array is kept: a cleared table is usually refilled.
}

// Searches from it->bucket inclusive and leaves bucket at -1 once nothing is left. A stored null
// value also returns null; it->node tells the two apart.
void* HashBase::IteratorNextValue(HashIterator* it) {
    const HashBase* t = it->table;
    if (t && t->m_buckets && it->bucket >= 0) {
        for (int32_t i = it->bucket; i <= t->m_mask; ++i) {
            HashNode* first = t->m_buckets[i].first;
            if (first) {
                it->bucket = i;
                it->node = first;
                return first->value;
            }
        }
    }
    it->bucket = -1;
    it->node = nullptr;
    return nullptr;
}

// Finishes the current chain before moving to the next bucket. It reads the current node, so that
// node must not be removed before the step.
void* HashBase::IteratorStepValue(HashIterator* it) {
    if (it->bucket < 0) return nullptr;
    if (it->node && it->node->next) {
        it->node = it->node->next;
        return it->node->value;
    }
    ++it->bucket;
    return IteratorNextValue(it);
}

// ---------------------------------------------------------------------------
// Arrays

void* cARRAY_GrowBlock(void* items, int oldLength, int newLength, size_t elemSize) {
    // Checked before the casts to size_t, where -1 would become a huge size.
    if (newLength < 0 || oldLength < 0) {
        cARRAY_ReportLength(newLength < 0 ? newLength : oldLength);
        return nullptr;
    }
    // The block may move, so the caller must store the returned pointer. Growing 3 pointers of 8
    // bytes to 8 clears 40 bytes from offset 24.
    void* grown = MM_REALLOC(items, elemSize * static_cast<size_t>(newLength));
    if (!grown) {
        Fatal_Report("Out of memory growing an array to %d entries\n", newLength);
        return nullptr;
    }
    // The memory manager hands back the same block while it is big enough, so
    // the tail may hold whatever an earlier, longer length left there.
    if (newLength > oldLength)
        std::memset(static_cast<char*>(grown) + elemSize * static_cast<size_t>(oldLength), 0,
                    elemSize * static_cast<size_t>(newLength - oldLength));
    return grown;
}

void cARRAY_ReportLength(int length) { Fatal_Report("Array length %d is negative\n", length); }

// ---------------------------------------------------------------------------
// Pointer lists

void ListBase::Clear() {
    // Frees the pointer array only, not the items it points to.
    if (m_items) MM_FREE(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

int ListBase::AddItem(void* item) {
    if (m_count == m_capacity) {
        // Capacity runs 8, 16, 32 and so on, computed in 64 bits so that doubling cannot overflow.
        const int64_t next = m_capacity < 8 ? 8 : int64_t{m_capacity} * 2;
        // Keeps the byte size within INT32_MAX. With 8-byte pointers the limit is 268435455
        // entries, so a list of 134217728 cannot double again.
        if (next > INT32_MAX / static_cast<int64_t>(sizeof(void*))) {
            Fatal_Report("Out of memory growing a list to %lld entries\n", static_cast<long long>(next));
            return -1;
        }
        void* grown = cARRAY_GrowBlock(m_items, m_count, static_cast<int>(next), sizeof(void*));
        // Members are updated only after success, so a failed growth leaves count and capacity as
        // they were.
        if (!grown) return -1;
        m_items = static_cast<void**>(grown);
        m_capacity = static_cast<int32_t>(next);
    }
    m_items[m_count] = item;
    return m_count++;
}

bool ListBase::RemoveItemAt(int index) {
    if (index < 0 || index >= m_count) return false;
    // Keeps the order, so later items move down one index. Removing index 1 of 5 moves 3 pointers;
    // removing the last moves none.
    std::memmove(m_items + index, m_items + index + 1, sizeof(void*) * static_cast<size_t>(m_count - index - 1));
    m_items[--m_count] = nullptr;
    return true;
}

// Compares addresses, not contents, and returns the first of any duplicates.
int ListBase::IndexOfItem(const void* item) const {
    for (int i = 0; i < m_count; ++i)
        if (m_items[i] == item) return i;
    return -1;
}

void SListBase::Clear() {
    SListNode* n = m_head;
    while (n) {
        SListNode* next = n->next;
        MM_FREE(n);
        n = next;
    }
    m_head = nullptr;
    m_tail = nullptr;
    m_count = 0;
}

// The tail pointer makes appending constant time. If the node cannot be allocated, the list is
// unchanged.
bool SListBase::AddItem(void* item) {
    auto* node = static_cast<SListNode*>(MM_ALLOC(sizeof(SListNode), false));
    if (!node) return false;
    node->next = nullptr;
    node->value = item;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    return true;
}

// Removes the first match only and frees the node, not the item.
bool SListBase::RemoveItem(const void* item) {
    SListNode* prev = nullptr;
    for (SListNode* n = m_head; n; prev = n, n = n->next) {
        if (n->value != item) continue;
        if (prev)
            prev->next = n->next;
        else
            m_head = n->next;
        // Without this the next AddItem would write through a freed node. Removing the only node
        // sets the tail to null, as prev is still null.
        if (m_tail == n) m_tail = prev;
        MM_FREE(n);
        --m_count;
        return true;
    }
    return false;
}

void* SListBase::ItemAt(int index) const {
    // The range check also guarantees that the walk from the head never runs off the end.
    if (index < 0 || index >= m_count) return nullptr;
    const SListNode* n = m_head;
    while (index-- > 0) n = n->next;
    return n->value;
}
