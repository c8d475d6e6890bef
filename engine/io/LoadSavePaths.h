// Where the game's files live: every name a file routine gets from the game
// is mapped either into the bundle (the data file's folder and the current
// folder, read-only) or into the save area (one folder per game, the only
// place the game writes). Names outside both are refused unless the sandbox
// is off or an allow list names them.
#pragma once

#include <cstddef>

#include "engine/io/SaveAreaFile.h"
#include "engine/io/StringFilterList.h"

// The folders the mapping needs, fetched on every mapping (they belong to the
// runner, which installs these at start-up). A null getter counts as "".
struct LoadSavePathSources {
    const char* (*gameDirectory)() = nullptr;     // the data file's folder, ending in '/'
    const char* (*workingDirectory)() = nullptr;  // working_directory, ending in '/'; null or "" when unset
    const char* (*saveRoot)() = nullptr;          // the save-area root, ending in '/'; "" when none
    bool (*sandboxOff)() = nullptr;               // names outside both areas pass unchanged
};
// Installs the sources; returns the ones replaced.
LoadSavePathSources LoadSave_SetPathSources(const LoadSavePathSources& sources);
// The save-area root the sources give now; "" when none.
const char* LoadSave_SaveRoot();

// Files and folders outside the areas the game was given leave to read
// (BundleAllowList) or write (SaveAllowList).
extern AllowListEntry* BundleAllowList;
extern AllowListEntry* SaveAllowList;

// The save-area root of the game that started this one, when one did (a
// copy is kept); null or "" clears it.
void LoadSave_SetParentAppWorkingDir(const char* folder);
const char* LoadSave_ParentAppWorkingDir();  // null when unset

// The full path of a name: relative names are taken from the current folder,
// '\' counts as '/', "." and ".." steps and doubled separators are folded (a
// ".." at the root stays there). False (empty destination) for a null or
// empty name, a current folder that cannot be read or a result that does not
// fit `size` bytes with its terminator.
bool LoadSave_FullPath(char* destination, size_t size, const char* name);

// Map a name for reading from the bundle or for writing in the save area.
// The destination is empty when the name is refused (or its result does not
// fit); the save mapping then prints "Error! not allowing file operation with
// filename '%s'.\n" on the debug console. -1 for a null name, else 0.
// A folder counts as containing a path only at a '/' boundary.
int LoadSave_ResolveBundlePath(char* destination, size_t size, const char* name);
int LoadSave_ResolveSavePath(char* destination, size_t size, const char* name);
// Where readers look: the save path when that file exists, else the bundle path.
int LoadSave_ResolveReadPath(char* destination, size_t size, const char* name);

// Whole-file operations on mapped names. Reads give a new memory-manager
// block (free with MM_FREE) holding the file and a terminating zero byte, its
// length in *length when given; null when the file does not open. Folders
// never count as files.
bool LoadSave_BundleFileExists(const char* name);
bool LoadSave_SaveFileExists(const char* name);
char* LoadSave_ReadBundleFile(const char* name, size_t* length);
char* LoadSave_ReadSaveFile(const char* name, size_t* length);
// Writes the whole file at the name's save path, making missing folders;
// replaced atomically (see SaveAreaFile.h). False when refused or not
// written; a write that fails (the old file kept) prints "Unable to save file
// %s\n" with the path on the debug console.
bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t length);
// The same for a file that must never replace another (SaveAreaFile.h's
// LoadSave_WriteNewSaveFile): false with errno EEXIST when something stands at
// the name when the bytes would take it; silent, since callers name the file
// in their own words and try another name.
bool LoadSave_WriteNewSaveFile(const char* name, const void* data, size_t length);
// The same in two steps (SaveAreaFile.h's SaveStagedFile): the bytes written
// whole beside the name's save path, which `staged` then gives the name;
// false with errno when refused or not written. Silent, since the caller
// says what became of what stood at the name in its own words.
bool LoadSave_StageSaveFile(SaveStagedFile& staged, const char* name, const void* data, size_t length);
// The same for bytes that come in blocks (SaveAreaFile.h's source), silent on
// a failed write: callers report it in their own words.
bool LoadSave_StreamSaveFile(const char* name, SaveWriteSource source, void* context);
// Removes the file at the name's save path (a link itself, never what it
// points at; never a folder). True when it was removed.
bool LoadSave_DeleteSaveFile(const char* name);

// The same on full paths, no mapping. Below the save area's root no
// symbolic link is followed, the file's own name included (SaveAreaWalk.h).
char* LoadSave_ReadWholeFile(const char* path, size_t* length);
bool LoadSave_FileExists(const char* path);
