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
// Where a game file name is read from: its place in the save area (as given
// when absolute or already inside it) when a file is there, else in the
// game's folder when one is there, else the save-area place. False when the
// path does not fit.
bool Runner_GameFilePath(const char* name, char* out, size_t size);
