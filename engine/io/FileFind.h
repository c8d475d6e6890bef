// The names a file search found, for file_find_first and file_find_next: each
// name once, in the order it was first found, so a file present in more than
// one searched folder is listed once. The array and every name are blocks of
// the process heap (malloc and free), not of the memory manager, and belong to
// the list. Main thread only.
#pragma once

#include <cstdint>

struct FileFindList {
    int32_t position = 0;     // index of the name returned last
    int32_t count = 0;        // names in the array
    char** names = nullptr;   // count zero-terminated UTF-8 names, or null
};

// Adds a copy of the name unless it is "." or ".." or already listed (byte for
// byte, case matters). The array grows by exactly one entry; the position is
// not touched. Returns the list's copy, or null when the name was not added
// (also when memory for the array or the copy cannot be had: the list is then
// as it was).
const char* FileFind_AddName(FileFindList* list, const char* name);

// Frees every name and the array; position and count become 0.
void FileFind_ListClear(FileFindList* list);

// Attribute bits of a found entry: read-only (no write permission at all),
// hidden (a name with a leading dot), system (never on this platform),
// directory, archive (a plain file); kFileAttrMask keeps only these.
inline constexpr int32_t kFileAttrReadOnly = 1;
inline constexpr int32_t kFileAttrHidden = 2;
inline constexpr int32_t kFileAttrSystem = 4;
inline constexpr int32_t kFileAttrDirectory = 16;
inline constexpr int32_t kFileAttrArchive = 32;
inline constexpr int32_t kFileAttrMask = 0x37;

// Whether the name matches the wildcard mask by the rules games expect of a
// file search: '*' stands for any run of characters, '?' for one, and a mask
// ending in ".*" also matches the name without that part, so "*.*" matches
// every name, dotted or not. Letter case matters, as it does to the file
// system here.
bool FileFind_MatchWildcard(const char* mask, const char* name);

// Whether an entry with these bits passes the request of a search: a folder
// only when the request holds the directory bit; any other entry when the
// request holds no other bit, else only when it shares a bit with it.
bool FileFind_PassesFilter(int32_t entryBits, int32_t request);

// The wildcard search of each pattern (a folder path whose last part is the
// mask; null or empty patterns are skipped): the save-area pattern first,
// then the bundle's, adding every matching entry that passes the filter, so a
// name found in both places is listed once. In the save area no link is gone
// through to the folder and none is listed (SaveAreaWalk.h). Returns the
// number of names added.
int32_t FileFind_Collect(FileFindList* list, const char* savePattern, const char* bundlePattern, int32_t attributes);

// The bits of the first entry a wildcard search of the path finds (masked
// with kFileAttrMask), 0 when it finds none. A link counts as what it points
// at, but in the save area it is not found.
int32_t File_GetAttributes(const char* path);
