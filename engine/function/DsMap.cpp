// Maps: key hashing, the fixed-bucket chained table, ordered walks, clearing
// with owned structures, copies, the map's text form, the map table and the
// builders other subsystems use.
#include "engine/function/DsMap.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <utility>

#include "engine/code/RuntimeError.h"
#include "engine/code/ValueCompare.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsTextForm.h"
#include "engine/platform/MemoryManager.h"

// ---------------------------------------------------------------------------
// Key hash

namespace {

// Slicing tables of the reflected polynomial 0xEDB88320: table 0 is the
// classic byte table; table k advances a byte through k more zero bytes. A
// number key (8 bytes) costs one step of eight independent lookups, a text
// key of up to 16 bytes one step of as many.
struct CrcTables {
    uint32_t t[8][256];
};

constexpr CrcTables MakeCrcTables() {
    CrcTables c{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int k = 0; k < 8; ++k) r = (r & 1u) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        c.t[0][i] = r;
    }
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k) c.t[k][i] = (c.t[k - 1][i] >> 8) ^ c.t[0][c.t[k - 1][i] & 0xffu];
    return c;
}

constexpr CrcTables kCrc = MakeCrcTables();

inline uint32_t CrcStep8(uint32_t crc, uint64_t bytes) {
    const uint32_t lo = static_cast<uint32_t>(bytes) ^ crc;
    const uint32_t hi = static_cast<uint32_t>(bytes >> 32);
    return kCrc.t[7][lo & 0xffu] ^ kCrc.t[6][(lo >> 8) & 0xffu] ^ kCrc.t[5][(lo >> 16) & 0xffu] ^ kCrc.t[4][lo >> 24] ^
           kCrc.t[3][hi & 0xffu] ^ kCrc.t[2][(hi >> 8) & 0xffu] ^ kCrc.t[1][(hi >> 16) & 0xffu] ^ kCrc.t[0][hi >> 24];
}

inline uint32_t HashPayload(uint64_t bits) {
    // The payload's memory order is little-endian on this platform, which is
    // what the slicing step reads.
    return CrcStep8(0xFFFFFFFFu, bits);
}

inline uint32_t HashDouble(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return HashPayload(bits);
}

// The byte length of a string value's text: the record keeps it (bytes before
// the terminator); a record whose count does not end at the terminator is
// measured instead.
inline size_t TextLength(const ScriptValue& v, const char* text) {
    const int32_t n = v.str->length;
    if (n >= 0 && text[n] == '\0') return static_cast<size_t>(n);
    return std::strlen(text);
}

}  // namespace

namespace {

inline __attribute__((always_inline)) uint32_t HashBytesInline(const void* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    if (!bytes) return crc;
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (length >= 8) {
        uint64_t w;
        std::memcpy(&w, p, sizeof w);
        crc = CrcStep8(crc, w);
        p += 8;
        length -= 8;
    }
    if (length >= 4) {
        uint32_t w;
        std::memcpy(&w, p, sizeof w);
        w ^= crc;
        crc = kCrc.t[3][w & 0xffu] ^ kCrc.t[2][(w >> 8) & 0xffu] ^ kCrc.t[1][(w >> 16) & 0xffu] ^ kCrc.t[0][w >> 24];
        p += 4;
        length -= 4;
    }
    switch (length) {
        case 3: {
            const uint32_t w = (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16) ^ crc;
            crc = (crc >> 24) ^ kCrc.t[2][w & 0xffu] ^ kCrc.t[1][(w >> 8) & 0xffu] ^ kCrc.t[0][(w >> 16) & 0xffu];
            break;
        }
        case 2: {
            const uint32_t w = (static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8) ^ crc;
            crc = (crc >> 16) ^ kCrc.t[1][w & 0xffu] ^ kCrc.t[0][(w >> 8) & 0xffu];
            break;
        }
        case 1:
            crc = (crc >> 8) ^ kCrc.t[0][(crc ^ p[0]) & 0xffu];
            break;
        default:
            break;
    }
    return crc;
}

}  // namespace

uint32_t DsMap_HashBytes(const void* bytes, size_t length) { return HashBytesInline(bytes, length); }

uint32_t DsMap_HashValue(const ScriptValue& key) {
    switch (key.Kind()) {
        case kKindReal:
            return HashPayload(key.bits);
        case kKindString: {
            const char* text = key.GetStringText();
            return text ? DsMap_HashBytes(text, TextLength(key, text)) : 0xFFFFFFFFu;
        }
        case kKindArray:
        case kKindPtr:
        case kKindVec3:
        case kKindObject:
        case kKindVec4:
        case kKindVec44:
        case kKindAccessor:
            return HashPayload(key.bits);
        case kKindInt32:
            return HashDouble(static_cast<double>(key.i32));
        case kKindInt64:
            return HashDouble(static_cast<double>(key.i64));
        case kKindBool:
            return HashPayload(key.bits);
        case kKindNull:
        case kKindIterator: {
            // Raises the conversion error; when errors are being caught the key
            // hashes as the number it gave back (0).
            ScriptValue plain = key;
            plain.kind &= kKindMask;
            return HashDouble(ScriptValue_ToRealSlow(plain));
        }
        default:
            return 0;  // undefined, unset
    }
}

// ---------------------------------------------------------------------------
// Table

namespace {

inline bool SameKey(const ScriptValue& stored, const ScriptValue& key, double tolerance) {
    // Two texts: equal when their bytes are (the comparison's own rule), with
    // the shared record as the quickest answer.
    if (stored.kind == kKindString && key.kind == kKindString) {
        if (stored.str == key.str) return true;
        const char* a = stored.str ? stored.str->text : nullptr;
        const char* b = key.str ? key.str->text : nullptr;
        if (a && b) return std::strcmp(a, b) == 0;
    }
    return Value_Compare(stored, key, tolerance, false) == 0;
}

inline int32_t ClampBuckets(int32_t n) {
    if (n < 1) return 1;
    return n > CDS_HashMap::kMaxBuckets ? CDS_HashMap::kMaxBuckets : n;
}

}  // namespace

CDS_HashMap::CDS_HashMap(int32_t bucketCount) {
    static std::atomic<uint64_t> nextSerial{1};
    m_serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
    m_mask = ClampBuckets(bucketCount) - 1;
}

CDS_HashMap::~CDS_HashMap() {
    Clear();
    if (m_buckets) MM_FREE(m_buckets);
    m_buckets = nullptr;
}

namespace {

// The probe side of a text key: its bytes, length and the two words a node keeps.
struct TextProbe {
    const char* text;
    size_t length;
    uint64_t words[2];
};

// The first 8 bytes (zero-padded) and the last 8 bytes (0 for texts of 8 or
// fewer) of a text: for texts up to 16 bytes these decide equality alone.
inline void KeyWords(const char* text, size_t length, uint64_t words[2]) {
    if (length >= 8) {
        std::memcpy(&words[0], text, 8);
        if (length > 8) std::memcpy(&words[1], text + length - 8, 8);
        else words[1] = 0;
        return;
    }
    uint64_t w = 0;
    for (size_t i = 0; i < length; ++i) w |= static_cast<uint64_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    words[0] = w;
    words[1] = 0;
}

inline const char* TextOf(const ScriptValue& v) { return v.kind == kKindString && v.str ? v.str->text : nullptr; }


inline bool NodeHasText(const DsMapNode* n, const TextProbe& p) {
    if (n->keyLength < 0 || static_cast<size_t>(n->keyLength) != p.length) return false;
    if (((n->keyWords[0] ^ p.words[0]) | (n->keyWords[1] ^ p.words[1])) != 0) return false;
    if (p.length <= 16) return true;
    const char* stored = n->entry.key.str->text;
    return stored == p.text || std::memcmp(stored, p.text, p.length) == 0;
}

// Caches a text key's length and words in its node (-1: not a text key).
inline void NoteKeyText(DsMapNode* node) {
    const char* text = TextOf(node->entry.key);
    if (!text) {
        node->keyLength = -1;
        node->keyWords[0] = node->keyWords[1] = 0;
        return;
    }
    const size_t length = TextLength(node->entry.key, text);
    node->keyLength = length > INT32_MAX ? INT32_MAX : static_cast<int32_t>(length);
    KeyWords(text, length, node->keyWords);
}

// Where a lookup of the hash walks: the chain of its bucket (none when the
// bucket's filter has no bit for it), or every node of a listed map.
inline DsMapNode* SearchStart(const DsMapBucket* buckets, DsMapNode* listed, int32_t mask, uint32_t hash) {
    if (!buckets) return listed;
    const DsMapBucket& b = buckets[hash & static_cast<uint32_t>(mask)];
    return (b.filter & DsMap_FilterBit(hash)) ? b.first : nullptr;
}

}  // namespace

inline __attribute__((always_inline)) DsMapNode* CDS_HashMap::Lookup(const ScriptValue& key, uint32_t* outHash,
                                                                       DsMapNode** outPrevious) const {
    DsMapNode* previous = nullptr;
    DsMapNode* found = nullptr;
    uint32_t hash;
    if (m_indexNodes && !outPrevious) {
        // The index finds the same node without the chain; only a deletion
        // needs the node before it.
        const char* text = TextOf(key);
        hash = text ? HashBytesInline(text, TextLength(key, text)) : DsMap_HashValue(key);
        if (outHash) *outHash = hash;
        return IndexLookup(key, hash);
    }
    if (const char* text = TextOf(key)) {
        // A text key: hash and compare bytes without touching string records.
        TextProbe p;
        p.text = text;
        p.length = TextLength(key, text);
        hash = HashBytesInline(text, p.length);
        bool wordsReady = false;
        for (DsMapNode* n = SearchStart(m_buckets, m_listed, m_mask, hash); n; previous = n, n = n->next) {
            if (n->hash != hash) continue;
            if (!wordsReady) {
                KeyWords(text, p.length, p.words);
                wordsReady = true;
            }
            // Another kind of key may still compare equal to the text.
            if (n->keyLength >= 0 ? NodeHasText(n, p) : SameKey(n->entry.key, key, DsPrecision)) {
                found = n;
                break;
            }
        }
    } else {
        hash = DsMap_HashValue(key);
        const double tolerance = DsPrecision;
        for (DsMapNode* n = SearchStart(m_buckets, m_listed, m_mask, hash); n; previous = n, n = n->next) {
            if (n->hash == hash && SameKey(n->entry.key, key, tolerance)) {
                found = n;
                break;
            }
        }
    }
    if (outHash) *outHash = hash;
    if (outPrevious) *outPrevious = found ? previous : nullptr;
    return found;
}

namespace {

// Average chain length at which a map brings in its index.
constexpr int32_t kIndexChain = 8;

inline uint32_t IndexHome(uint32_t hash, uint32_t shift) { return (hash * 0x9E3779B9u) >> shift; }

}  // namespace

DsMapNode* CDS_HashMap::IndexLookup(const ScriptValue& key, uint32_t hash) const {
    const char* text = TextOf(key);
    TextProbe p;
    bool wordsReady = false;
    for (uint32_t i = IndexHome(hash, m_indexShift);; i = (i + 1) & m_indexMask) {
        DsMapNode* n = m_indexNodes[i];
        if (!n) return nullptr;
        if (m_indexHashes[i] != hash) continue;
        if (!text) {
            if (SameKey(n->entry.key, key, DsPrecision)) return n;
            continue;
        }
        if (!wordsReady) {
            p.text = text;
            p.length = TextLength(key, text);
            KeyWords(text, p.length, p.words);
            wordsReady = true;
        }
        // Another kind of key may still compare equal to the text.
        if (n->keyLength >= 0 ? NodeHasText(n, p) : SameKey(n->entry.key, key, DsPrecision)) return n;
    }
}

void CDS_HashMap::IndexInsert(DsMapNode* node) {
    uint32_t i = IndexHome(node->hash, m_indexShift);
    while (m_indexNodes[i]) i = (i + 1) & m_indexMask;
    m_indexNodes[i] = node;
    m_indexHashes[i] = node->hash;
}

void CDS_HashMap::IndexRemove(const DsMapNode* node) {
    uint32_t hole = IndexHome(node->hash, m_indexShift);
    while (m_indexNodes[hole] != node) hole = (hole + 1) & m_indexMask;
    // Backward shift: each later node of the run whose home is not between
    // the hole and itself moves into the hole. Nodes of one home keep their
    // order, so the first match stays the chain's first.
    for (uint32_t j = (hole + 1) & m_indexMask; m_indexNodes[j]; j = (j + 1) & m_indexMask) {
        const uint32_t home = IndexHome(m_indexHashes[j], m_indexShift);
        if (((j - home) & m_indexMask) >= ((j - hole) & m_indexMask)) {
            m_indexNodes[hole] = m_indexNodes[j];
            m_indexHashes[hole] = m_indexHashes[j];
            hole = j;
        }
    }
    m_indexNodes[hole] = nullptr;
}

void CDS_HashMap::IndexRebuild(uint32_t capacity) {
    IndexFree();
    void* block = MM_ALLOC((sizeof(DsMapNode*) + sizeof(uint32_t)) * capacity, true);
    if (!block) return;  // the chains still find everything
    m_indexNodes = static_cast<DsMapNode**>(block);
    m_indexHashes = reinterpret_cast<uint32_t*>(m_indexNodes + capacity);
    m_indexMask = capacity - 1;
    m_indexShift = 32;
    for (uint32_t c = capacity; c > 1; c >>= 1) --m_indexShift;
    // Chain order, so nodes of one hash enter their run in that order.
    for (int32_t b = 0; b <= m_mask; ++b)
        for (DsMapNode* n = m_buckets[b].first; n; n = n->next) IndexInsert(n);
}

void CDS_HashMap::IndexFree() {
    MM_FREE(m_indexNodes);
    m_indexNodes = nullptr;
    m_indexHashes = nullptr;
    m_indexMask = 0;
    m_indexShift = 0;
}

DsMapEntry* CDS_HashMap::Find(const ScriptValue& key) const {
    DsMapNode* n = Lookup(key, nullptr, nullptr);
    return n ? &n->entry : nullptr;
}

DsMapNode* CDS_HashMap::Append(const ScriptValue& key, const ScriptValue& value, uint32_t hash) {
    auto* node = static_cast<DsMapNode*>(MM_ALLOC(sizeof(DsMapNode), false));
    if (!node) return nullptr;
    node->hash = hash;
    node->next = nullptr;
    node->entry.key.CopyFrom(key);
    node->entry.value.CopyFrom(value);
    NoteKeyText(node);
    const uint32_t mask = static_cast<uint32_t>(m_mask);
    if (m_buckets) {
        DsMapBucket& b = m_buckets[hash & mask];
        if (b.last) b.last->next = node;
        else b.first = node;
        b.last = node;
        b.filter |= DsMap_FilterBit(hash);
    } else {
        // After the last listed node of a bucket not above the new one's.
        DsMapNode** link = &m_listed;
        while (*link && ((*link)->hash & mask) <= (hash & mask)) link = &(*link)->next;
        node->next = *link;
        *link = node;
    }
    ++m_count;
    ++m_shape;
    if (!m_buckets) {
        if (m_count <= kListMost) return node;
        MakeBuckets();
        if (!m_buckets) return node;
    }
    // At most half the slots used; the index comes in once chains grow long.
    const uint32_t count = static_cast<uint32_t>(m_count);
    if (m_indexNodes) {
        if (count * 2 > m_indexMask + 1) IndexRebuild((m_indexMask + 1) * 2);
        else IndexInsert(node);
    } else if (m_count > kIndexChain * (m_mask + 1)) {
        uint32_t capacity = 64;
        while (capacity < count * 4) capacity *= 2;
        IndexRebuild(capacity);
    }
    return node;
}

void CDS_HashMap::MakeBuckets() {
    auto* buckets = static_cast<DsMapBucket*>(MM_ALLOC(sizeof(DsMapBucket) * (static_cast<size_t>(m_mask) + 1), true));
    if (!buckets) return;  // the list still finds everything
    for (DsMapNode* n = m_listed; n;) {
        DsMapNode* next = n->next;
        n->next = nullptr;
        DsMapBucket& b = buckets[n->hash & static_cast<uint32_t>(m_mask)];
        if (b.last) b.last->next = n;
        else b.first = n;
        b.last = n;
        b.filter |= DsMap_FilterBit(n->hash);
        n = next;
    }
    m_listed = nullptr;
    m_buckets = buckets;
}

bool CDS_HashMap::Add(const ScriptValue& key, const ScriptValue& value) {
    uint32_t hash;
    if (Lookup(key, &hash, nullptr)) return false;
    return Append(key, value, hash) != nullptr;
}

bool CDS_HashMap::AddUnchecked(const ScriptValue& key, const ScriptValue& value) {
    return Append(key, value, DsMap_HashValue(key)) != nullptr;
}

bool CDS_HashMap::AddKeyValue(const char* key, double real, const char* text) {
    ScriptValue k;
    k.SetNewString(key);
    ScriptValue v;
    if (text) {
        v.SetNewString(text);
    } else {
        v.bits = 0;
        v.flags = 0;
        v.kind = kKindReal;
        v.real = real;
    }
    const bool added = Add(k, v);
    k.Free();
    v.Free();
    return added;
}

void CDS_HashMap::Set(const ScriptValue& key, const ScriptValue& value, ScriptValue* out) {
    uint32_t hash;
    DsMapNode* n = Lookup(key, &hash, nullptr);
    if (!n) {
        if (out) out->Assign(value);
        Append(key, value, hash);
        return;
    }
    if (out) out->Assign(n->entry.value);
    n->entry.key.Assign(key);
    NoteKeyText(n);
    n->entry.value.Assign(value);
}

bool CDS_HashMap::Replace(const ScriptValue& key, const ScriptValue& value) {
    uint32_t hash;
    if (DsMapNode* n = Lookup(key, &hash, nullptr)) {
        n->entry.value.Assign(value);
        return true;
    }
    Append(key, value, hash);
    return false;
}

void CDS_HashMap::Delete(const ScriptValue& key) {
    DsMapNode* previous;
    DsMapNode* node = Lookup(key, nullptr, &previous);
    if (!node) return;
    if (m_buckets) {
        DsMapBucket& b = m_buckets[node->hash & static_cast<uint32_t>(m_mask)];
        if (previous) previous->next = node->next;
        else b.first = node->next;
        if (b.last == node) b.last = previous;
        if (!b.first) b.filter = 0;
    } else {
        (previous ? previous->next : m_listed) = node->next;
    }
    if (m_indexNodes) IndexRemove(node);
    --m_count;
    ++m_shape;
    node->entry.key.Free();
    node->entry.value.Free();
    MM_FREE(node);
}

// ---------------------------------------------------------------------------
// Walks

const DsMapNode* CDS_HashMap::FirstNode() const {
    if (m_count == 0) return nullptr;
    if (!m_buckets) return m_listed;
    for (int32_t b = 0; b <= m_mask; ++b)
        if (m_buckets[b].first) return m_buckets[b].first;
    return nullptr;
}

const DsMapNode* CDS_HashMap::NextNode(const DsMapNode* node) const {
    if (!node) return nullptr;
    if (node->next || !m_buckets) return node->next;
    for (int32_t b = static_cast<int32_t>(node->hash & static_cast<uint32_t>(m_mask)) + 1; b <= m_mask; ++b)
        if (m_buckets[b].first) return m_buckets[b].first;
    return nullptr;
}

DsMapEntry* CDS_HashMap::FindFirst() const {
    const DsMapNode* n = FirstNode();
    return n ? const_cast<DsMapEntry*>(&n->entry) : nullptr;
}

DsMapEntry* CDS_HashMap::FindLast() const {
    if (m_count == 0) return nullptr;
    if (!m_buckets) {
        DsMapNode* n = m_listed;
        while (n->next) n = n->next;
        return &n->entry;
    }
    for (int32_t b = m_mask; b >= 0; --b)
        if (m_buckets[b].last) return &m_buckets[b].last->entry;
    return nullptr;
}

namespace {

inline bool WalkMatches(const ScriptValue& key, const ScriptValue& stored, double tolerance) {
    ScriptValue plain = stored;  // a view for the comparison: no reference taken
    plain.kind &= ~kDsTopByte;
    return Value_Compare(key, plain, tolerance, false) == 0;
}

// A text key that no number, bool, empty or cut text compares equal to:
// only a stored text of the same bytes does, and that lies in the key's own
// bucket, first of its kind in the chain. Walks by such keys (a language's
// texts, a settings map) then cost one lookup instead of a scan.
bool OnlyItsTextEquals(const ScriptValue& key) {
    const char* text = TextOf(key);
    if (!text || !*text || std::strlen(text) != TextLength(key, text)) return false;
    bool failed = false;
    String_ToRealChecked(text, false, failed);
    if (!failed) return false;
    failed = false;
    String_ToInt64Checked(text, false, failed);
    if (!failed) return false;
    failed = false;
    String_ToBoolChecked(text, false, failed);
    return failed;
}

}  // namespace

DsMapEntry* CDS_HashMap::FindNext(const ScriptValue& key) const {
    if (OnlyItsTextEquals(key)) {
        const DsMapNode* n = Lookup(key, nullptr, nullptr);
        const DsMapNode* next = n ? NextNode(n) : nullptr;
        return next ? const_cast<DsMapEntry*>(&next->entry) : nullptr;
    }
    const double tolerance = DsPrecision;
    for (const DsMapNode* n = FirstNode(); n; n = NextNode(n)) {
        if (WalkMatches(key, n->entry.key, tolerance)) {
            const DsMapNode* next = NextNode(n);
            return next ? const_cast<DsMapEntry*>(&next->entry) : nullptr;
        }
    }
    return nullptr;
}

DsMapEntry* CDS_HashMap::FindPrevious(const ScriptValue& key) const {
    if (OnlyItsTextEquals(key)) {
        DsMapNode* previous = nullptr;
        const DsMapNode* n = Lookup(key, nullptr, &previous);
        if (!n) return nullptr;
        if (previous) return &previous->entry;
        if (!m_buckets) return nullptr;  // the first of a listed map
        // First in its chain: the entry before is the last of an earlier bucket.
        for (int32_t b = static_cast<int32_t>(n->hash & static_cast<uint32_t>(m_mask)) - 1; b >= 0; --b)
            if (m_buckets[b].last) return &m_buckets[b].last->entry;
        return nullptr;
    }
    const double tolerance = DsPrecision;
    const DsMapNode* previous = nullptr;
    for (const DsMapNode* n = FirstNode(); n; n = NextNode(n)) {
        if (WalkMatches(key, n->entry.key, tolerance))
            return previous ? const_cast<DsMapEntry*>(&previous->entry) : nullptr;
        previous = n;
    }
    return nullptr;
}

void CDS_HashMap::VisitValues(DsValueVisitor visit, void* context) const {
    for (const DsMapNode* n = FirstNode(); n; n = NextNode(n)) {
        visit(n->entry.key, context);
        visit(n->entry.value, context);
    }
}

// ---------------------------------------------------------------------------
// Clearing and copying

void CDS_HashMap::Empty(bool destroyOwned) {
    // A chain is taken off the map before its nodes go.
    const auto release = [this, destroyOwned](DsMapNode* n) {
        while (n) {
            DsMapNode* next = n->next;
            if (destroyOwned) DsValue_DestroyOwned(n->entry.value);
            n->entry.key.Free();
            n->entry.value.Free();
            MM_FREE(n);
            --m_count;
            n = next;
        }
    };
    release(std::exchange(m_listed, nullptr));
    // Emptied buckets already hold no links and no filter bits, so the walk
    // ends with the last node: a large map holding a few entries (the
    // networking map) is emptied in a few steps.
    for (int32_t b = 0; m_buckets && b <= m_mask && m_count > 0; ++b) {
        DsMapNode* n = m_buckets[b].first;
        m_buckets[b].first = nullptr;
        m_buckets[b].last = nullptr;
        m_buckets[b].filter = 0;
        release(n);
    }
    m_count = 0;
    ++m_shape;
    IndexFree();
}

void CDS_HashMap::Clear() {
    MutexLock lock(DsMutex);
    DsBusyScope busy(*this);
    Empty(true);
}

void CDS_HashMap::CopyFrom(const CDS_HashMap* source) {
    if (!source || source == this) return;  // onto itself: emptying first would lose everything
    Empty(false);
    // Without the values' marks: a structure the source owns is shared, not
    // owned twice (each owner would destroy it, the second time whatever
    // took its handle since).
    for (const DsMapNode* n = source->FirstNode(); n; n = source->NextNode(n))
        if (DsMapNode* copy = Append(n->entry.key, n->entry.value, n->hash)) copy->entry.value.kind &= ~kDsTopByte;
}

// ---------------------------------------------------------------------------
// Text form

char* CDS_HashMap::WriteTo() const {
    ByteStream s(0);
    DsText_BeginWrite(s, kDsTagMap);
    s.WriteInt32(m_count);
    for (const DsMapNode* n = FirstNode(); n; n = NextNode(n))
        if (!DsValue_Write(s, n->entry.key) || !DsValue_Write(s, n->entry.value)) return nullptr;
    return DsText_FinishWrite(s);
}

namespace {

void AddColonEntry(const ScriptValue& key, const ScriptValue& value, void* context) {
    static_cast<CDS_HashMap*>(context)->AddUnchecked(key, value);
}

}  // namespace

bool CDS_HashMap::ReadFrom(const char* text, bool legacy) {
    (void)legacy;  // map texts always carry their kinds
    Clear();
    if (!text || text[0] == '\0' || text[1] == '\0') return false;
    if (text[1] == ':') {
        DsText_ReadColonForm(text, &AddColonEntry, this);
        return true;
    }
    ByteStream s(0);
    if (DsText_BeginRead(s, text, kDsTagMap, kDsTagMapOld, false) < 0) return false;
    // Every pair takes at least two 4-byte kinds.
    const int32_t n = DsText_ReadCount(s, 2 * DsValue_MinBytes(kDsReadCurrent));
    // On raw storage: a Set releases the old kind first, and here there is none.
    ScriptValue key, value;
    key.InitUnset().SetUndefined();
    value.InitUnset().SetUndefined();
    for (int32_t i = 0; i < n; ++i) {
        DsValue_Read(key, s, kDsReadCurrent);
        DsValue_Read(value, s, kDsReadCurrent);
        Add(key, value);
    }
    key.Free();
    value.Free();
    return true;
}

// ---------------------------------------------------------------------------
// The map table

int32_t DsMap_NewSlot() {
    MutexLock lock(DsMutex);
    return DsTable(kDsTypeMap).NewSlot();
}

int32_t DsMap_Create(int32_t bucketCount) {
    MutexLock lock(DsMutex);
    auto* map = new CDS_HashMap(bucketCount);
    if (!map) return -1;
    return DsTable(kDsTypeMap).Add(map);
}

CDS_HashMap* DsMap_Get(int32_t handle) {
    MutexLock lock(DsMutex);
    return DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
}

bool DsMap_Destroy(int32_t handle) {
    MutexLock lock(DsMutex);
    return DsTable_Destroy(kDsTypeMap, handle);
}

// ---------------------------------------------------------------------------
// Builders

int32_t DsMap_CreateFromPairArray(const DsMapPair* pairs, int32_t count) {
    MutexLock lock(DsMutex);
    const int32_t h = DsMap_Create(CDS_HashMap::kDefaultBuckets);
    CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, h);
    if (!map) return h;
    for (int32_t i = 0; i < count; ++i) map->AddKeyValue(pairs[i].key, pairs[i].real, pairs[i].text);
    return h;
}

int32_t DsMap_CreateFromPairs(int32_t count, ...) {
    MutexLock lock(DsMutex);
    const int32_t h = DsMap_Create(CDS_HashMap::kDefaultBuckets);
    CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, h);
    va_list args;
    va_start(args, count);
    for (int32_t i = 0; i < count; ++i) {
        const char* key = va_arg(args, const char*);
        const double real = va_arg(args, double);
        const char* text = va_arg(args, const char*);
        if (map) map->AddKeyValue(key, real, text);
    }
    va_end(args);
    return h;
}

bool DsMap_AddPairs(int32_t handle, const char* key, double real) {
    if (!key) return false;
    MutexLock lock(DsMutex);
    CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
    if (!map) return false;
    map->AddKeyValue(key, real, nullptr);
    return true;
}

bool DsMap_AddString(int32_t handle, const char* key, const char* text) {
    MutexLock lock(DsMutex);
    CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
    // A null text would turn the value into a number; keep it a (empty) string.
    return map && map->AddKeyValue(key, 0.0, text ? text : "");
}

bool DsMap_AddReal(int32_t handle, const char* key, double real) {
    MutexLock lock(DsMutex);
    CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
    return map && map->AddKeyValue(key, real, nullptr);
}

double AsyncMap_Create() {
    MutexLock lock(DsMutex);
    return DsMap_Create(CDS_HashMap::kDefaultBuckets);
}

bool DsMap_SetDirect(int32_t handle, const ScriptValue& key, const ScriptValue& value) {
    MutexLock lock(DsMutex);
    CDS_HashMap* map = DsTable_Get<CDS_HashMap>(kDsTypeMap, handle);
    if (!map) {
        Error_Runtime("Data structure with index %d, does not exist", handle);
        return false;
    }
    // Compiled code's `map[? key] = value` adds the pair: a key already there
    // keeps its value, and the false result says nothing was stored.
    return map->Add(key, value);
}
