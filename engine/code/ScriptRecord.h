// Script records: one CScript per script resource, with its name, the code
// index from the SCPT chunk and what it runs: a row of the compiled function
// table, or a code entry when the game runs bytecode.
#pragma once

#include <cstdint>

#include "engine/platform/MemoryManager.h"

class CCode;
struct ScriptTableEntry;

class CScript {
public:
    // A record with that name (not copied), no code, code index 0.
    explicit CScript(const char* name);
    // Releases the source text and the code entry.
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // The fields of a SCPT entry (the data file's reader checks them): the
    // name (not copied, it points into the image) and the code index; the
    // bound code is let go.
    void SetEntry(const char* entryName, int32_t entryCodeIndex);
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
