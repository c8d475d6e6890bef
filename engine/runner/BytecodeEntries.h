// Bytecode games: the CODE chunk's entries become the code entries' blocks
// (with the debug side file's line tables and source texts), every block is
// checked once the file's link chunks have patched it, and the interpreter is
// installed with the runner's script table, extensions and string table.
#pragma once

#include <cstdint>

class CCode;
class DataReader;

// One CODE entry as the file lays it out (all offsets are file offsets).
struct BytecodeEntryLayout {
    const char* name = nullptr;
    uint64_t codeOffset = 0;  // first byte of the entry's block
    uint32_t length = 0;      // bytes of the block
    uint16_t localsCount = 0;
    uint16_t argField = 0;    // low 13 bits the argument count, top 3 bits flags
    bool shared = false;      // a function inside its parent's block
    bool present = false;     // false for an empty list slot
};

// Reads entry `index` of the CODE list through `file`; false (reported through
// the reader) when the entry or its block lies outside the image.
bool Bytecode_ReadLayout(DataReader& file, int32_t index, BytecodeEntryLayout* out);

// After the chunk walk of a bytecode game: every entry's block must be sound
// (known opcodes, operands inside, branches onto instruction starts); the
// first fault is reported through the reader naming the entry. True when all
// are sound, or when the game's code is compiled in. Code entries made during
// the walk (object events, room code) then take the words the link chunks
// patched after they were made.
bool Bytecode_CheckEntries(DataReader& file);
// The same over the loaded image, reporting into the load's status (start-up
// prints "Failed to load the game" and that line).
bool Bytecode_CheckLoadedEntries();

// The code source's readBytecodeEntry: fills a new code entry from CODE entry
// `index` (name, a copy of the block, counts) and, from the debug side file,
// its line table and source text when present.
void Bytecode_ReadEntry(int32_t index, CCode& code);

// Installs the interpreter for this run: the code entries' runner, the
// services (scripts by index, extension calls, the game's strings), the
// listing's strings and the script trace from -trace / options Trace.
void Runner_InstallInterpreter();
