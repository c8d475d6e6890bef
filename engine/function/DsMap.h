// Maps: the chained hash table of script values behind the ds_map_* built-ins,
// with a fixed bucket count (so iteration follows bucket order: buckets 0 to
// the last, each chain in insertion order), the builders other subsystems
// fill their event maps with, and the accessor entry of compiled code. A map
// of a few entries keeps them in one list in that order and makes its bucket
// table only when it grows past them.
#pragma once

#include <cstdint>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsTables.h"

struct DsMapEntry {
    ScriptValue key;
    ScriptValue value;
};

// One entry and its place in the chain of its bucket. The entry lives in the
// node, and a text key's length and first and last 8 bytes are kept beside
// it, so a lookup reads one block per node and no string record. Chains are
// singly linked (a deletion finds the previous node on its way to the entry);
// the node stays 64 bytes.
struct DsMapNode {
    DsMapNode* next;
    uint32_t hash;         // the key's hash when inserted
    int32_t keyLength;     // bytes of a text key; -1 for other keys
    uint64_t keyWords[2];  // a text key's first 8 bytes (zero-padded) and last 8 (0 up to 8 bytes)
    DsMapEntry entry;
};
static_assert(sizeof(DsMapNode) == 64, "a map node fills one 64-byte block");

struct DsMapBucket {
    DsMapNode* first;
    DsMapNode* last;
    // One bit per hash in the chain, chosen by hash bits 8 to 13 (all nodes
    // of a bucket share the low bits): a lookup whose bit is clear misses
    // without visiting a node. Deletions leave bits set; an emptied bucket
    // starts again from 0.
    uint64_t filter;
};

inline uint64_t DsMap_FilterBit(uint32_t hash) { return uint64_t{1} << ((hash >> 8) & 63u); }

// The key hash: the CRC-32 register (reflected polynomial 0xEDB88320, started
// at 0xFFFFFFFF, not inverted) over the double of a number (int32, int64 and
// bool first converted to a double), the text of a string, or the 8 payload
// bytes of arrays, pointers, objects and vectors; undefined and unset hash to
// 0. Null and iterator keys raise the conversion error and hash as 0.0.
uint32_t DsMap_HashValue(const ScriptValue& key);
// The same register over raw bytes (exposed for tests and the colon form).
uint32_t DsMap_HashBytes(const void* bytes, size_t length);

class CDS_HashMap final : public DsStructure {
public:
    static constexpr int32_t kDefaultBuckets = 256;
    // The most buckets a map may have; larger requests get this many.
    static constexpr int32_t kMaxBuckets = 1 << 20;

    // A bucket count below 1 gives 1 bucket (a mask of 0), so no key can fall
    // outside the table.
    explicit CDS_HashMap(int32_t bucketCount = kDefaultBuckets);
    ~CDS_HashMap() override;  // Clear, then frees the table

    int32_t Size() const { return m_count; }
    // A number no other map of this process has had: a handle whose map was
    // destroyed and whose slot and memory went to a new map shows a new one.
    uint64_t Serial() const { return m_serial; }
    // Moves on whenever an entry is added or removed (values changed in place
    // leave it): a filler that finds it where it left it knows the map still
    // holds exactly its keys, in its order.
    uint64_t Shape() const { return m_shape; }
    int32_t BucketCount() const { return m_mask + 1; }
    int32_t Mask() const { return m_mask; }
    // Entries a map keeps in its one list before it makes its bucket table.
    static constexpr int32_t kListMost = 8;

    // The entry whose stored hash equals the key's and whose key compares
    // equal within DsPrecision; null when none.
    DsMapEntry* Find(const ScriptValue& key) const;
    bool Exists(const ScriptValue& key) const { return Find(key) != nullptr; }

    // False (nothing changes) when the key is present; else appends copies.
    bool Add(const ScriptValue& key, const ScriptValue& value);
    // Appends without looking for the key (the old colon text form).
    bool AddUnchecked(const ScriptValue& key, const ScriptValue& value);
    // Add of key (string) -> the text as a string when not null, else the real.
    bool AddKeyValue(const char* key, double real, const char* text);
    // Stores the pair, replacing key and value of an existing entry; out
    // (when given) receives the old value as stored (marks included), or a
    // copy of the new value when the key was new.
    void Set(const ScriptValue& key, const ScriptValue& value, ScriptValue* out);
    // Replaces the value of an existing key (true), else adds the pair (false).
    bool Replace(const ScriptValue& key, const ScriptValue& value);
    // Removes the entry whose key equals the given one; an owned structure is
    // not destroyed.
    void Delete(const ScriptValue& key);

    // Iteration order: buckets 0 .. mask, each chain first to last.
    DsMapEntry* FindFirst() const;
    DsMapEntry* FindLast() const;
    // The entry after (before) the first entry whose key compares equal to
    // the given one (no hash test); null when there is none or it is last (first).
    DsMapEntry* FindNext(const ScriptValue& key) const;
    DsMapEntry* FindPrevious(const ScriptValue& key) const;
    const DsMapNode* FirstNode() const;
    const DsMapNode* NextNode(const DsMapNode* node) const;

    // Under DsMutex: destroys owned structures, releases every key and value;
    // the bucket count stays.
    void Clear();
    // Shallow copy of the source's entries in its iteration order into this
    // map's own buckets, without their marks: nested structures are shared
    // by handle and owned by the source alone. Owned structures of this map
    // are not destroyed. Copying a map onto itself leaves it unchanged.
    void CopyFrom(const CDS_HashMap* source);

    // The text form: a new memory-manager text (the caller frees it), or null
    // when a value cannot be stored (DsValue_Write) or memory runs out.
    char* WriteTo() const;
    // Clears the map, then reads a map text (tag 402 or 401, or the old colon
    // form); false for a missing, too short or foreign text (the map stays empty).
    bool ReadFrom(const char* text, bool legacy);

    void VisitValues(DsValueVisitor visit, void* context) const override;

private:
    // The node of the key (null when absent), the key's hash, and the node
    // before the found one in its chain (null when it is first).
    DsMapNode* Lookup(const ScriptValue& key, uint32_t* outHash, DsMapNode** outPrevious) const;
    DsMapNode* Append(const ScriptValue& key, const ScriptValue& value, uint32_t hash);
    // Makes the bucket table and moves the listed nodes into their chains;
    // a map that cannot have the table stays listed.
    void MakeBuckets();
    // Releases every entry and frees the nodes; with destroyOwned, owned
    // structures are destroyed first.
    void Empty(bool destroyOwned);

    // The lookup index of a crowded map: an open-addressed table of every
    // node by its hash, kept beside the buckets once the chains grow long, so
    // a lookup visits a node or two instead of a chain. Nodes of one hash lie
    // along their probe run in chain order, so the first match is the
    // chain's first. The buckets stay the map's order.
    DsMapNode* IndexLookup(const ScriptValue& key, uint32_t hash) const;
    void IndexInsert(DsMapNode* node);
    void IndexRemove(const DsMapNode* node);
    // Builds (or rebuilds at twice the size) the index from the buckets.
    void IndexRebuild(uint32_t capacity);
    void IndexFree();

    DsMapNode** m_indexNodes = nullptr;   // null: no index
    uint32_t* m_indexHashes = nullptr;    // the hash of each slot's node
    uint32_t m_indexMask = 0;
    uint32_t m_indexShift = 0;            // 32 - log2 of the slot count

    // Null while the map is listed: its nodes then form one chain from
    // m_listed in iteration order (bucket by bucket, each in insertion order).
    DsMapBucket* m_buckets = nullptr;
    DsMapNode* m_listed = nullptr;
    int32_t m_mask = 0;
    int32_t m_count = 0;
    uint64_t m_serial = 0;
    uint64_t m_shape = 0;
};

// ---------------------------------------------------------------------------
// The map table (slots are allocated and read under DsMutex)

int32_t DsMap_NewSlot();
// A new map with the given bucket count in a new slot; its handle (-1 when
// memory runs out).
int32_t DsMap_Create(int32_t bucketCount = CDS_HashMap::kDefaultBuckets);
// The map, or null (no message); reads the slot under DsMutex.
CDS_HashMap* DsMap_Get(int32_t handle);
// Destroys a map as ds_map_destroy does (clears it, destroying what it owns).
bool DsMap_Destroy(int32_t handle);

// ---------------------------------------------------------------------------
// Builders of asynchronous-event maps (other subsystems)

struct DsMapPair {
    const char* key;
    double real;       // the value when text is null
    const char* text;  // the value when not null
};
// A new 256-bucket map holding the pairs (a key given twice keeps its first
// value); its handle.
int32_t DsMap_CreateFromPairArray(const DsMapPair* pairs, int32_t count);
// The same from count triples (const char* key, double real, const char* text).
int32_t DsMap_CreateFromPairs(int32_t count, ...);
// Adds key -> real without overwriting; false for a null key or a bad handle.
bool DsMap_AddPairs(int32_t handle, const char* key, double real);
// Under DsMutex, add one pair (no overwrite). The handle is not checked
// beyond what keeps this safe: an invalid one adds nothing and gives false.
bool DsMap_AddString(int32_t handle, const char* key, const char* text);
bool DsMap_AddReal(int32_t handle, const char* key, double real);

// Under DsMutex: a new 256-bucket map; its handle as a real.
double AsyncMap_Create();
// Each runs ds_map_add (or ds_map_add_list, ds_map_clear) as a script would,
// so a bad handle is reported the same way.
void AsyncMap_AddReal(int32_t handle, const char* key, double value);
void AsyncMap_AddInt(int32_t handle, const char* key, int32_t value);
void AsyncMap_AddInt64(int32_t handle, const char* key, int64_t value);
void AsyncMap_AddString(int32_t handle, const char* key, const char* text);
void AsyncMap_AddList(int32_t handle, const char* key, int32_t listHandle);
void AsyncMap_Clear(int32_t handle);
// Runs ds_map_destroy on the handle.
void DsMap_DestroyDirect(int32_t handle);

// The compiled form of `map[? key] = value`: adds the pair (true); a key
// already there keeps its value (false). A bad handle raises "Data structure
// with index %d, does not exist" and gives false.
bool DsMap_SetDirect(int32_t handle, const ScriptValue& key, const ScriptValue& value);

// ---------------------------------------------------------------------------
// Secure map form: 80 characters of device digest, then the base64 of the
// map's JSON text and its terminating zero byte.

// What the secure form needs from the modules that own JSON, files, buffers
// and the machine identity. Unset members make the built-ins behave as if the
// service found nothing (no text, no file, no buffer).
struct DsMapSecureServices {
    // The JSON text of a map (nested marked structures as nested JSON), a new
    // memory-manager text, or null for an invalid handle. Takes DsMutex itself.
    char* (*encodeMap)(int32_t handle) = nullptr;
    // A new map decoded from JSON: its handle, or -1 when the text does not parse.
    int32_t (*decodeToMap)(const char* text) = nullptr;
    // Writes a whole file into the save area; false when it cannot.
    bool (*writeSaveFile)(const char* name, const void* bytes, int64_t length) = nullptr;
    // A whole file of the save area as a new memory-manager block, or null.
    uint8_t* (*readSaveFile)(const char* name, int64_t* length) = nullptr;
    // Writes the text into the buffer as one buffer_text value; result is
    // what that buffer write returns.
    void (*bufferWriteText)(int32_t buffer, const char* text, ScriptValue& result) = nullptr;
    // The bytes of the buffer from its position to its end; false when there is no such buffer.
    bool (*bufferBytesFromPosition)(int32_t buffer, const uint8_t** bytes, int64_t* length) = nullptr;
    // A text that names this machine (stable across runs); null when unknown.
    const char* (*machineId)() = nullptr;
};
// Installs the services (copied); null restores the empty set.
void DsMap_SetSecureServices(const DsMapSecureServices* services);

inline constexpr int kSecureMapDigestLength = 80;
// The 80 lower-case hex digits that bind a secure file to this machine.
void SecureMap_DeviceDigest(char out[kSecureMapDigestLength + 1]);
// True when the first 80 characters equal a freshly built digest.
bool SecureMap_DigestMatches(const char* stored);
// The whole secure form of a map (digest and base64 of its JSON or of "{ }"),
// a new memory-manager text.
char* SecureMap_Build(int32_t handle);
// A new map from a secure form of the given length; -1 when the digest does
// not match or the JSON does not parse.
int32_t SecureMap_Load(const char* bytes, int64_t length);
