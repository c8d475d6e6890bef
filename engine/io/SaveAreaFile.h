// Whole-file writes into the game's save area: the one safe way for game data
// (unpacked archives, screenshots) to reach the disk.
#pragma once

#include <cstddef>

// Writes `size` bytes as the whole file at `path` below the save area folder
// `saveArea`, making the missing folders (the save area's own included). A
// path that starts with the save area folder is taken as inside it already.
// No step of the path below the save area may be ".." or a symbolic link, and
// an existing file is replaced, never written through (a link to it elsewhere
// keeps its old bytes). With no save area (null or empty) the path is taken
// from the current folder (or the root when absolute) under the same rules.
// False when the file could not be written; a partly written file is removed.
bool LoadSave_WriteSaveFile(const char* saveArea, const char* path, const void* data, size_t size);
