// Script records: one CScript per script resource, with its name, the code
// index from the SCPT chunk and what it runs: a row of the compiled function
// table, or a code entry when the game runs bytecode.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

class CCode;
class DataReader;
struct ScriptTableEntry;

class CScript {
public:
    // A record with that name (not copied), no code, code index 0.
    explicit CScript(const char* name);
    // Releases the source text and the code entry.
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Fills the record from the SCPT entry at file offset `entry`: the name
    // points into the image, the code index is stored as it stands (the table
    // loader checks it). Always true unless the entry lies outside the file.
    bool ReadEntry(DataReader& file, uint64_t entry);
    // Binds the script to its code: with compiled code, row `codeIndex` of the
    // compiled function table; with bytecode, a new code entry. False when
    // there is nothing to bind to.
    bool Prepare();
    CCode* GetCode() const { return m_code; }
    // A new memory-manager block holding the script's source text; the empty
    // text for every script of a game with compiled code. The caller frees it.
    char* GetText() const;

    const char* name = nullptr;                   // inside the game data image
    int32_t codeIndex = 0;
    const ScriptTableEntry* compiledRow = nullptr;
    int32_t spare = 0;

    static void* operator new(size_t size) { return MM_ALLOC(size, true); }
    static void operator delete(void* block) { MM_FREE(block); }

private:
    void ReleaseCode();

    char* m_text = nullptr;  // source text; never present with compiled code
    CCode* m_code = nullptr;
};

// Destroys the record when there is one.
void Script_Release(CScript* script);
