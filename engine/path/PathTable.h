// The path table: path index to PathResource and name, filled by the data
// file's PATH reader and extended at run time.
#pragma once

#include <cstdint>

#include "engine/path/PathResource.h"

// Start of every chunk pass.
void Path_Init();
// Empties the table and makes room for count paths (the chunk's list);
// false when memory ran out.
bool Path_Reset(int32_t count);
// Puts the path into slot index (owned by the table) with a copy of the
// name, replacing whatever the slot held.
void Path_Put(int32_t index, PathResource* path, const char* name);
PathResource* Path_Get(int32_t index);
bool Path_IsValid(int32_t index);
const char* Path_GetName(int32_t index);
int32_t Path_FindIndex(const char* name);  // lowest index with that exact name
int32_t Path_Count();
int32_t Path_CountUsed();
// Appends an empty path named "__newpath" and its index.
int32_t Path_New();
// Appends a copy of a present path; -1 (nothing appended) otherwise.
int32_t Path_Duplicate(int32_t index);
// The destination copies the source. Refuses a path assigned to itself with
// "ERROR: Can not assign a path to itself!".
bool Path_Assign(int32_t destination, int32_t source);
bool Path_Delete(int32_t index);
void Path_FreeAll();
