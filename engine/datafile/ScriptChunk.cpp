// The SCPT chunk's reader: every entry becomes a record of the code module's
// script table; code indices are checked.
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/ResourceTables.h"

bool Script_Load(DataChunk& chunk) {
    return Resource_ReadList(chunk, "script list", Script_BeginLoad, [&chunk](int32_t i, uint64_t entry) {
        CScript* s = new CScript(nullptr);
        Script_Put(i, s);
        const char* name = chunk.file.StringRef(entry, "script name");
        const uint32_t codeIndex = chunk.file.U32(entry + 4, "script code index");
        if (chunk.file.Failed()) return false;
        s->SetEntry(name, static_cast<int32_t>(codeIndex));
        Script_Put(i, s);
        return Resource_CheckCodeIndex(chunk.file, s->codeIndex, "script code");
    });
}
