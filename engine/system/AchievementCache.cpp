// The achievement post queue. The file is read as outside input: every field
// is bounds-checked and a truncated entry ends the load. Loading adds entries
// without writing, so a loaded file is only written back as it was read.
#include "engine/system/AchievementCache.h"

#include <cstring>
#include <list>
#include <mutex>
#include <string>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/OSQueries.h"

namespace {

// Holds achievement and score posts in a list behind one re-entrant mutex and mirrors them to a
// save file. AchievementCache_Load fills an empty list through AchievementCache_Parse and
// AddLocked, and AchievementCache_Add appends one entry and rewrites the whole file.
// AchievementCache_Step works on the front entry, using state and wait to space out the attempts.
// The helpers ending in Locked expect the caller to hold the mutex, while Parse and Serialise
// touch only their arguments and need no lock.
struct CacheEntry {
    int32_t kind;
    std::string name;
    int32_t value;
};

// Idle posts the front entry and becomes Sending; Sent drops that entry and returns to Idle;
// Failed moves it to the back and goes through Waiting before Idle.
enum : int { kStepIdle = 0, kStepSending = 1, kStepSent = 2, kStepFailed = 3, kStepWaiting = 4 };

struct Cache {
    std::recursive_mutex mutex;  // "comsachievementcache"
    std::list<CacheEntry> entries;
    bool dirty = false;
    bool available = false;
    int state = kStepIdle;
    int wait = 0;
};
// Built at the first call, so it does not depend on the order in which static objects of different
// files are constructed.
Cache& TheCache() {
    static Cache cache;
    return cache;
}

// The platform's folder text ("player") and the file's own name, joined; null
// when the platform gives no folder (the cache then stays in memory only).
const char* CacheFileName() {
    // Static so that the returned pointer outlives the call; it holds until the next call rebuilds
    // the text.
    static std::string name;
    const char* folder = OS_AchievementCacheFolder();
    if (!folder) return nullptr;
    name = std::string(folder) + "achievementcache.dat";
    return name.c_str();
}

// Bytes 01 02 00 00 give 513. Each byte is widened to unsigned first, because shifting a top byte
// of 0x80 or more by 24 as a signed int would overflow; FF FF FF FF gives -1.
int32_t ReadLE32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void WriteLE32(std::vector<uint8_t>* out, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(u >> (8 * i)));
}

bool AddLocked(Cache& c, int32_t kind, const char* name, int32_t value) {
    if (static_cast<int>(c.entries.size()) > kAchievementCacheMaxEntries) return false;
    // A null name is stored as an empty one, since a std::string must not be built from a null
    // pointer.
    c.entries.push_back(CacheEntry{kind, name ? name : "", value});
    c.dirty = true;
    return true;
}

void SaveLocked(Cache& c) {
    const char* fileName = CacheFileName();
    if (!fileName || c.entries.empty()) return;  // the file keeps its previous content
    std::vector<uint8_t> bytes;
    for (const CacheEntry& e : c.entries) {
        WriteLE32(&bytes, e.kind);
        // The name came from a C string and so holds no zero inside; the single zero added after
        // it is the one Parse takes as its end.
        bytes.insert(bytes.end(), e.name.begin(), e.name.end());
        bytes.push_back(0);
        WriteLE32(&bytes, e.value);
    }
    LoadSave_WriteSaveFile(fileName, bytes.data(), bytes.size());
    c.dirty = false;
}


}  // namespace

size_t AchievementCache_Parse(const uint8_t* data, size_t size, std::vector<AchievementCacheEntry>* out) {
    size_t pos = 0;
    size_t count = 0;
    // pos never passes size, so the unsigned subtraction cannot wrap. Null data gives a count of
    // 0.
    while (data && size - pos >= 4) {
        const int32_t kind = ReadLE32(data + pos);
        const uint8_t* nameStart = data + pos + 4;
        const size_t left = size - pos - 4;
        const void* zero = std::memchr(nameStart, 0, left);
        if (!zero) break;  // the name runs off the end
        const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(zero) - nameStart);
        // The zero lies within the remaining bytes, so nameLength is at most left - 1 and this
        // cannot wrap either.
        if (left - nameLength - 1 < 4) break;  // no room for the value
        AchievementCacheEntry entry;
        entry.kind = kind;
        // The extra 1 copies the zero too, which lets Load pass the name on as a C string.
        entry.name.assign(reinterpret_cast<const char*>(nameStart), reinterpret_cast<const char*>(nameStart) + nameLength + 1);
        entry.value = ReadLE32(nameStart + nameLength + 1);
        if (out) out->push_back(std::move(entry));
        // An entry with the name "abc" takes 4 + 3 + 1 + 4 = 12 bytes.
        pos += 4 + nameLength + 1 + 4;
        ++count;
    }
    return count;
}

// Appends to out without clearing it, so the caller decides what stands before the entries.
void AchievementCache_Serialise(const std::vector<AchievementCacheEntry>& entries, std::vector<uint8_t>* out) {
    for (const AchievementCacheEntry& e : entries) {
        WriteLE32(out, e.kind);
        // Stops at the first zero, so a name with or without its terminator is written with
        // exactly one.
        const size_t n = e.name.empty() ? 0 : strnlen(e.name.data(), e.name.size());
        out->insert(out->end(), e.name.begin(), e.name.begin() + static_cast<std::ptrdiff_t>(n));
        out->push_back(0);
        WriteLE32(out, e.value);
    }
}

void AchievementCache_Load() {
    Cache& c = TheCache();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    // Loading over held entries would queue the file's posts a second time.
    if (!c.entries.empty()) return;
    const char* fileName = CacheFileName();
    if (!fileName || !LoadSave_SaveFileExists(fileName)) return;  // no file is no error
    size_t length = 0;
    char* data = LoadSave_ReadSaveFile(fileName, &length);
    if (!data) return;
    std::vector<AchievementCacheEntry> read;
    AchievementCache_Parse(reinterpret_cast<const uint8_t*>(data), length, &read);
    MM_FREE(data);
    // AchievementCache_Add would rewrite the file after each entry, with only the entries added so
    // far.
    for (const AchievementCacheEntry& e : read)
        if (!AddLocked(c, e.kind, e.name.data(), e.value)) break;
    c.dirty = false;  // what is held is what the file says
}

bool AchievementCache_Add(int32_t kind, const char* name, int32_t value) {
    Cache& c = TheCache();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    if (!AddLocked(c, kind, name, value)) return false;
    SaveLocked(c);
    return true;
}

void AchievementCache_Save() {
    Cache& c = TheCache();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    SaveLocked(c);
    c.dirty = false;
}

void AchievementCache_Step() {
    Cache& c = TheCache();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    // While unavailable nothing moves, not even the countdown of a wait.
    if (!c.available || c.entries.empty()) return;
    switch (c.state) {
        case kStepIdle: {
            // Set before the post, so that a completion arriving during the call would not be
            // overwritten.
            c.state = kStepSending;
            const CacheEntry& e = c.entries.front();
            if (e.kind == kAchievementCacheScore) {
                (void)OS_PostScore(e.name.c_str(), e.value);
            } else if (e.kind == kAchievementCacheAchievement || e.kind == kAchievementCacheAchievementAlt) {
                (void)OS_PostAchievement(e.name.c_str(), e.value);
            } else {
                // An unknown kind can never be posted and would block the entries behind it, so it
                // is dropped.
                c.entries.pop_front();
                c.wait = kAchievementCacheRetryWait;
                c.state = kStepWaiting;
            }
            break;
        }
        case kStepSent:
            c.entries.pop_front();
            SaveLocked(c);
            c.state = kStepIdle;
            break;
        case kStepFailed:
            // Relinks the front node at the back without copying, so one failing post does not
            // hold up the others. With a single entry the list stays as it is.
            c.entries.splice(c.entries.end(), c.entries, c.entries.begin());
            SaveLocked(c);
            c.wait = kAchievementCacheRetryWait;
            c.state = kStepWaiting;
            break;
        case kStepWaiting:
            // A wait of 600 reaches 0 in the 600th waiting step; the next send starts in the step
            // after that.
            if (--c.wait <= 0) {
                c.wait = 0;
                c.state = kStepIdle;
            }
            break;
        default:
            break;  // a send in flight: its completion moves the state on
    }
}

void AchievementCache_SetAvailable(bool available) {
    Cache& c = TheCache();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    // State and wait are kept, so switching back on resumes where the queue stood.
    c.available = available;
}
bool AchievementCache_IsAvailable() {
    Cache& c = TheCache();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    return c.available;
}
int AchievementCache_Count() {
    Cache& c = TheCache();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    return static_cast<int>(c.entries.size());
}
void AchievementCache_Clear() {
    Cache& c = TheCache();
    std::lock_guard<std::recursive_mutex> lock(c.mutex);
    c.entries.clear();
    c.dirty = false;
    c.state = kStepIdle;
    c.wait = 0;
}
const char* AchievementCache_FileName() {
    const char* name = CacheFileName();
    return name ? name : "";
}
