// A persistent queue of achievement and score posts, kept in the save area so
// posts made offline are sent later. This platform has no store to send to:
// the queue stays switched off, and an existing file is loaded and written
// back unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum : int32_t {
    kAchievementCacheScore = 1,        // a score post
    kAchievementCacheAchievement = 2,  // 2 and 3: achievement posts
    kAchievementCacheAchievementAlt = 3,
};
inline constexpr int kAchievementCacheMaxEntries = 2048;  // an add is refused above this
inline constexpr int kAchievementCacheRetryWait = 600;    // steps before the next send

// Loads the cache file from the save area when the list is empty (a missing
// file is no error; a truncated entry ends the load; the file is not rewritten).
void AchievementCache_Load();
// Appends an entry and writes the file; false when the list is full.
bool AchievementCache_Add(int32_t kind, const char* name, int32_t value);
// Writes every entry to the file; an empty list writes nothing.
void AchievementCache_Save();
// Once per frame: sends the first entry when available (never, here).
void AchievementCache_Step();
// The availability flag (cleared at start-up on this platform).
void AchievementCache_SetAvailable(bool available);
bool AchievementCache_IsAvailable();
// Number of entries held.
int AchievementCache_Count();
// Forgets every entry without touching the file (restart, tests).
void AchievementCache_Clear();
// The file's name inside the save area: "player" + "achievementcache.dat".
const char* AchievementCache_FileName();

// The file format, exposed for tests: entries back to back, each kind (4 bytes
// little-endian), name (bytes and a zero), value (4 bytes little-endian).
// Parse adds each whole entry through AchievementCache_Add's rules and returns
// how many were read; it stops at the first truncated entry.
struct AchievementCacheEntry {
    int32_t kind;
    std::vector<char> name;  // zero-terminated
    int32_t value;
};
size_t AchievementCache_Parse(const uint8_t* data, size_t size, std::vector<AchievementCacheEntry>* out);
void AchievementCache_Serialise(const std::vector<AchievementCacheEntry>& entries, std::vector<uint8_t>* out);
