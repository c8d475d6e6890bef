// Files read and written whole through a memory buffer: opening reads the
// entire file into a grow buffer, every read and write works on that buffer,
// and a handle opened for writing reaches the disk only when it is closed
// (into the save area, replaced atomically). The file built-ins and the
// digests of files work through these handles.
//
// Names are mapped: reads look in the save area first, then in the bundle,
// so a file the game wrote hides the game folder's copy; writes always go to
// the save area. A full path already resolved into either place maps onto
// itself.
//
// The end of the file is the buffer's used size; the buffer's capacity grows
// ahead of the writes (doubling), so writing a file byte by byte stays linear.
#pragma once

#include <cstddef>
#include <cstdint>

class IBuffer;

struct LoadSaveFile {
    IBuffer* buffer;  // the file's bytes; its used size is the file's length
    bool textMode;    // "t": a leading UTF-8 byte-order mark is skipped on reading
    char* fileName;   // where close saves to; null when the handle cannot write
    bool writable;
};

// Opens a file. The mode is searched for characters anywhere in it: "t" text,
// "r" read, "w" write, "a" append (read, write, position at the end), "+"
// write. Reading modes load the whole file (save area, then bundle); writing
// modes that found nothing start empty ("w" always starts empty). Null for a
// read-only open of a missing file, and for a null or empty name.
LoadSaveFile* LoadSave_FOpen(const char* name, const char* mode);
// A handle over a copy of the bytes: read-only, never saved, no mark skipped.
LoadSaveFile* LoadSave_FOpenMemory(const void* bytes, size_t length);
// Saves a writable handle's whole content under its name (a failed save keeps
// the old file and prints the save writer's console line), then releases the
// handle. True unless a save failed. Null does nothing.
bool LoadSave_FClose(LoadSaveFile* file);
// Releases the handle without saving anything.
void LoadSave_FDiscard(LoadSaveFile* file);

// The byte at the position (0 to 255), advancing; at or past the end the
// position still moves on by one and the result is -1.
int LoadSave_FGetC(LoadSaveFile* file);
// Writes the text with every LF not preceded by CR turned into CR LF (an LF
// at the very start included): the bytes written; 0 for an empty text.
int32_t LoadSave_FWriteText(LoadSaveFile* file, const char* text);
// fread / fwrite on the handle: the bytes moved. Reads stop at the end of the
// file; writes extend it (a gap left by a seek past the end reads as zeros).
int32_t LoadSave_FRead(LoadSaveFile* file, void* destination, int64_t itemSize, int64_t count);
int32_t LoadSave_FWrite(LoadSaveFile* file, const void* source, int64_t itemSize, int64_t count);
// Skips white space, then reads the longest decimal number at the position
// (sign, digits with an optional point, an optional exponent), never past the
// end of the file: the characters consumed by the number (0 and *out 0 when
// none stands there; the white space stays skipped).
int32_t LoadSave_FReadReal(LoadSaveFile* file, double* out);
// Origins 0, 1, 2: from the start, the position, the end (an offset from the
// end counts backwards); another origin does not move. The new position.
int32_t LoadSave_FSeek(LoadSaveFile* file, int32_t offset, int32_t origin);
int32_t LoadSave_FTell(LoadSaveFile* file);
// At or past the end.
bool LoadSave_FEof(LoadSaveFile* file);
// At or past the end, or at a CR or LF (nothing consumed).
bool LoadSave_FEoln(LoadSaveFile* file);
