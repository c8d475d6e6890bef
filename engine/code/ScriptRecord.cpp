// Script records.
#include "engine/code/ScriptRecord.h"

#include <cstring>

#include "engine/code/CodeEntry.h"

// A script record gets its runnable code in Prepare, either borrowing a row of the compiled table
// or owning a new code entry; SetEntry drops that binding, so Prepare must follow it.
CScript::CScript(const char* scriptName) : name(scriptName) {}

CScript::~CScript() { ReleaseCode(); }

void CScript::ReleaseCode() {
    if (m_text) MM_FREE(m_text);
    m_text = nullptr;
    delete m_code;
    m_code = nullptr;
    // The row belongs to the source's table, so it is forgotten here, not freed.
    compiledRow = nullptr;
}

void CScript::SetEntry(const char* entryName, int32_t entryCodeIndex) {
    name = entryName;
    ReleaseCode();
    spare = 0;
    codeIndex = entryCodeIndex;
}

bool CScript::Prepare() {
    const CodeSource& source = Code_GetSource();
    switch (source.mode) {
    case CodeMode::kCompiled:
        if (!source.rows || codeIndex < 0 || codeIndex >= source.rowCount) return false;
        compiledRow = &source.rows[codeIndex];
        return true;
    case CodeMode::kBytecode:
        if (source.codeListCount <= 0) return false;
        // Preparing again replaces the entry, so a pointer taken earlier from GetCode no longer
        // holds.
        delete m_code;
        m_code = new CCode(codeIndex, false);
        return true;
    case CodeMode::kNone:
        break;
    }
    return false;
}

char* CScript::GetText() const {
    const size_t n = m_text ? std::strlen(m_text) : 0;
    // Only n bytes are copied below, so the terminator relies on the block arriving zeroed;
    // without text the block is one byte.
    char* copy = static_cast<char*>(MM_ALLOC(n + 1, true));
    if (copy && n) std::memcpy(copy, m_text, n);
    return copy;
}

void Script_Release(CScript* script) { delete script; }
