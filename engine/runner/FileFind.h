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
void FileFind_Clear(FileFindList* list);
