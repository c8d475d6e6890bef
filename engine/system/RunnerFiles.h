// Where the running game's file names are read from (ByteStream::LoadFile,
// which the image, sound and other file loaders use): the save area first,
// then the game's own folder.
#pragma once

#include <cstddef>
#include <cstdint>

// Installs the source (on) or takes it away again (off).
void Runner_InstallFileSource(bool on);

// True for a regular file at that path.
bool Runner_IsFile(const char* path);
// The whole file in a memory-manager block (*length set, 0 on failure); null
// when it cannot be read.
uint8_t* Runner_ReadWholeFile(const char* path, int64_t* length);
// The same for a file whose size is outside input (maxBytes at 0 or above):
// a file larger than maxBytes is not read, and the block is made in the form
// that may fail. Null with *length the file's size when it is too large or
// its block cannot be had, -1 when it cannot be opened or read. Below 0 any
// size is read, as Runner_ReadWholeFile does. Both read in steps of 1 MiB,
// asking before each whether the load they read for gives up
// (ByteStream_ReadGivesUp): then null, the block freed.
uint8_t* Runner_ReadFileWithin(const char* path, int64_t maxBytes, int64_t* length);
// Test seams: the bytes read from files by the two above since the start;
// a hook called before each of their steps (null: none).
int64_t Runner_FileBytesRead();
void Runner_SetFileReadStepHook(void (*hook)());
// Where a game file name is read from: its place in the save area (as given
// when already inside it or absolute outside the game's folder; a name in
// the game's folder maps to its place in the save area) when a file is there, else in the
// game's folder when one is there, else the save-area place. False when the
// path does not fit.
bool Runner_GameFilePath(const char* name, char* out, size_t size);
// True for a regular file at that path reached through no symbolic link
// below the area it lies in (the save area, the game's folder, else the root
// folder): each folder on the way is opened without following a link, the
// way the start-up unflattening walks, and the file itself must not be one.
bool Runner_IsFileWithoutLinks(const char* path);
// The whole file at that path, reached and opened the same way (no link at
// any step, the file itself included), in a memory-manager block with a
// terminating zero byte (*length without it); null, *length 0, when it is
// not such a file or cannot be read.
uint8_t* Runner_ReadFileWithoutLinks(const char* path, int64_t* length);
