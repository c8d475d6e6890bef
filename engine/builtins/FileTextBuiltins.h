// Text and binary files for scripts: numbered text files (file_text_*, ids 1
// to 31), numbered binary files (file_bin_*, ids 1 to 31, counted apart) and
// the one legacy text file (file_open_*, file_read_*, file_write_*, ...).
//
// Text and binary files live in memory (LoadSaveFile): opening reads the whole
// file, and a file opened for writing reaches the save area only when it is
// closed. The legacy file is a plain stream on the name as given.
#pragma once

#include <cstdint>

inline constexpr int32_t kFileTableSize = 32;  // record 0 unused (binary) or the legacy file (text)

// Drops every open file without saving anything (start-up: the tables begin
// empty; a file a previous run left open is forgotten).
void FileTables_Empty();

// The runner's shut-down: every open binary file is closed and written, as
// file_bin_close does; text files opened for writing and never closed are
// dropped unwritten; the legacy file's stream is closed.
void FileModule_Shutdown();

// Open-file counts (tests, statistics).
int32_t FileTables_OpenTextCount();
int32_t FileTables_OpenBinaryCount();
