// CODE entries into code entries, the load-time block check, and the
// interpreter's installation for a run.
#include "engine/runner/BytecodeEntries.h"

#include <cstring>

#include "engine/code/CodeEntry.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"
#include "engine/datafile/CodeLink.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/GameHeader.h"
#include "engine/debugger/DebugCode.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/CommandLine.h"
#include "engine/system/Extensions.h"
#include "engine/vm/Disassembly.h"
#include "engine/vm/VMState.h"
#include "engine/vm/Validate.h"

namespace {

// A memory-manager copy of `length` bytes: code blocks are kept 4-aligned and
// independent of the image's lifetime.
uint8_t* CopyBlock(const uint8_t* bytes, uint32_t length) {
    auto* copy = static_cast<uint8_t*>(MM_ALLOC(length > 0 ? length : 4, true));
    if (copy && length > 0) std::memcpy(copy, bytes, length);
    return copy;
}

// The u32 at `offset` of the side file, or false when it lies outside.
bool SideWord(uint64_t offset, uint32_t* out) {
    const uint8_t* image = DebugFile_Image();
    const size_t size = DebugFile_Size();
    if (!image || offset > size || size - offset < 4) return false;
    *out = DataReader::LoadU32(image + offset);
    return true;
}

// Entry `index` of a side-file table, or 0 when absent.
uint32_t SideEntry(const DebugTable& table, int32_t index) {
    if (!table.entries || index < 0 || static_cast<uint32_t>(index) >= table.count) return 0;
    return DataReader::LoadU32(table.entries + 4 * size_t(index));
}

// The line table of code index `index`: a u32 word count and the words,
// {code offset, source position} pairs.
VMBuffer* ReadLineTable(int32_t index) {
    const uint32_t at = SideEntry(DebugFile_DBGI(), index);
    uint32_t words = 0;
    if (at == 0 || !SideWord(at, &words)) return nullptr;
    const size_t size = DebugFile_Size();
    const uint64_t bytes = uint64_t(words) * 4;
    if (bytes > size - (uint64_t(at) + 4) || bytes > uint64_t(INT32_MAX)) return nullptr;
    auto* table = new VMBuffer;
    table->size = static_cast<int32_t>(bytes & ~uint64_t(7));  // whole records only
    table->code = static_cast<uint8_t*>(MM_ALLOC(bytes > 0 ? size_t(bytes) : 8, true));
    const uint8_t* from = DebugFile_Image() + at + 4;
    for (uint32_t w = 0; w < words; ++w) {
        const int32_t value = static_cast<int32_t>(DataReader::LoadU32(from + 4 * size_t(w)));
        std::memcpy(table->code + 4 * size_t(w), &value, 4);
    }
    return table;
}

// The source text of code index `index`: the table's word holds the offset of
// a text stored as a u32 byte length, the bytes and a zero byte.
const char* ReadSource(int32_t index) {
    const uint32_t at = SideEntry(DebugFile_SCPT(), index);
    uint32_t textAt = 0, length = 0;
    if (at == 0 || !SideWord(at, &textAt) || textAt < 4 || !SideWord(textAt - 4, &length)) return nullptr;
    const size_t size = DebugFile_Size();
    if (uint64_t(textAt) + length >= size) return nullptr;
    const uint8_t* text = DebugFile_Image() + textAt;
    if (text[length] != 0) return nullptr;
    return reinterpret_cast<const char*>(text);
}

// The code entries' runner: a script run by index (Script_Run) hands over its
// arguments through the script table's current arguments; they belong to
// this run only, so code run from inside it does not see them again.
void RunBytecode(CCode* code, CInstance* self, CInstance* other, ScriptValue* result, int32_t) {
    ScriptArguments& current = Script_CurrentArguments();
    const ScriptArguments taken = current;
    current = ScriptArguments{};
    VM_RunScript(code, self, other, result, nullptr, taken.values ? taken.count : 0, taken.values, nullptr);
    current = taken;
}

bool LookupScript(int32_t scriptIndex, CScript** script, CCode** code, const char** name) {
    CScript* s = Script_Get(scriptIndex);
    if (!s) return false;
    if (script) *script = s;
    if (code) *code = s->GetCode();
    if (name) *name = Script_GetName(scriptIndex);
    return true;
}

bool CallExtension(int32_t number, int argc, ScriptValue* args, ScriptValue& result) {
    return Extension_CallFunction(number, argc, args, result);
}

const char* GameString(int32_t index) {
    return index < 0 ? nullptr : GameData_StringByIndex(static_cast<uint32_t>(index));
}

}  // namespace

bool Bytecode_ReadLayout(DataReader& file, int32_t index, BytecodeEntryLayout* out) {
    *out = BytecodeEntryLayout{};
    const uint32_t entry = CodeLink_CodeEntryOffset(index);
    if (entry == 0) return true;
    out->present = true;
    out->name = file.StringRef(entry, "code entry name");
    out->length = file.U32(uint64_t(entry) + 4, "code entry length");
    if (GameHeader_Get().newBytecodeFormat) {
        out->localsCount = file.U16(uint64_t(entry) + 8, "code entry locals");
        out->argField = file.U16(uint64_t(entry) + 10, "code entry arguments");
        const int32_t relative = file.I32(uint64_t(entry) + 12, "code entry block offset");
        out->shared = file.U32(uint64_t(entry) + 16, "code entry sharing") != 0;
        const int64_t start = int64_t(entry) + 12 + relative;
        if (file.Failed()) return false;
        if (start < 0)
            return file.Fail("code entry %s: its block starts before the file", out->name ? out->name : "?");
        out->codeOffset = uint64_t(start);
    } else {
        out->codeOffset = uint64_t(entry) + 8;
    }
    if (file.Failed()) return false;
    if (out->length > uint32_t(INT32_MAX) || !file.Has(out->codeOffset, out->length))
        return file.Fail("code entry %s: its %u bytes of bytecode lie outside the file", out->name ? out->name : "?",
                         out->length);
    return true;
}

namespace {

// The last child function's block owner, for the file image it was read from.
struct BlockOwnerMemo {
    const uint8_t* image = nullptr;
    int32_t child = -1;
    int32_t owner = -1;
};
BlockOwnerMemo g_blockOwner;

// A function that shares its parent's block starts inside it (the nearest
// entry before it with a block of its own); its block runs to the parent's
// end at most, never into whatever the file holds after it. The clipped
// length is written back into the entry, so every later reading agrees.
bool ClipShared(DataReader& file, int32_t index, const BytecodeEntryLayout& parent) {
    const uint32_t entry = CodeLink_CodeEntryOffset(index);
    if (entry == 0 || !file.Has(uint64_t(entry) + 12, 8)) return true;
    if (DataReader::LoadU32(file.Image() + entry + 16) == 0) return true;
    const uint64_t start = uint64_t(int64_t(entry) + 12 + int32_t(DataReader::LoadU32(file.Image() + entry + 12)));
    const uint64_t end = parent.codeOffset + parent.length;
    if (start < parent.codeOffset || start > end) return true;
    const uint32_t length = DataReader::LoadU32(file.Image() + entry + 4);
    if (uint64_t(length) <= end - start) return true;
    return file.PutU32(uint64_t(entry) + 4, static_cast<uint32_t>(end - start), "code entry length");
}

}  // namespace

bool Bytecode_CheckEntries(DataReader& image) {
    g_blockOwner = BlockOwnerMemo{};  // a new file
    if (CodeLink_HasCompiledCode()) return true;
    DataReader file = image.Renamed("CODE");
    const int32_t count = CodeLink_CodeCount();
    BytecodeEntryLayout parent;
    for (int32_t i = 0; i < count; ++i) {
        if (GameHeader_Get().newBytecodeFormat && parent.present && !ClipShared(file, i, parent)) return false;
        BytecodeEntryLayout entry;
        if (!Bytecode_ReadLayout(file, i, &entry)) return false;
        if (!entry.present) continue;
        if (!entry.shared) parent = entry;
        char message[256];
        if (!VM_ValidateBlock(entry.name ? entry.name : "<unnamed code>", file.Image() + entry.codeOffset,
                              static_cast<int32_t>(entry.length), message, sizeof message))
            return file.Fail("%s", message);
    }
    // Entries made while the chunks were read copied their words before the
    // old-format translation and the FUNC and VARI patches: they read again.
    for (CCode* code = Code_LiveHead(); code; code = code->next) {
        VMBuffer* buffer = code->bytecode;
        if (!buffer || buffer->handlers || code->index < 0 || code->index >= count) continue;
        if (buffer->code) MM_FREE(buffer->code);
        buffer->code = nullptr;
        buffer->size = 0;
        Bytecode_ReadEntry(code->index, *code);
    }
    return true;
}

bool Bytecode_CheckLoadedEntries() {
    if (!GameData_Image()) return true;
    DataReader file(GameData_Image(), GameData_ImageSize(), "CODE", &GameData_LoadStatus());
    return Bytecode_CheckEntries(file);
}

namespace {

// The entry whose block a child function's code lies in: the nearest entry
// before it with a block of its own, as the load check takes it. The last
// answer is kept (g_blockOwner), so children read in order each take a step.
int32_t BlockOwner(DataReader& file, int32_t index) {
    int32_t owner = -1;
    for (int32_t i = index - 1; i >= 0; --i) {
        if (g_blockOwner.image == file.Image() && g_blockOwner.child == i) {
            owner = g_blockOwner.owner;
            break;
        }
        BytecodeEntryLayout entry;
        if (!Bytecode_ReadLayout(file, i, &entry)) break;
        if (entry.present && !entry.shared) {
            owner = i;
            break;
        }
    }
    g_blockOwner = {file.Image(), index, owner};
    return owner;
}

}  // namespace

void Bytecode_ReadEntry(int32_t index, CCode& code) {
    // The load checked every entry; a reader without a status only guards.
    DataReader file(GameData_Image(), GameData_ImageSize(), "CODE", nullptr);
    BytecodeEntryLayout entry;
    if (!GameData_Image() || !Bytecode_ReadLayout(file, index, &entry) || !entry.present || !code.bytecode) return;
    const uint32_t length = entry.length;
    VMBuffer& buffer = *code.bytecode;
    if (buffer.code) MM_FREE(buffer.code);
    code.name = entry.name;
    code.localsCount = entry.localsCount;
    code.argCount = entry.argField & 0x1FFF;
    code.argFlags = entry.argField >> 13;
    code.childFunction = entry.shared;
    code.blockIndex = entry.shared ? BlockOwner(file, index) : index;
    buffer.code = CopyBlock(file.Image() + entry.codeOffset, length);
    buffer.size = buffer.code ? static_cast<int32_t>(length) : 0;
    buffer.localsCount = code.localsCount;
    buffer.argCount = code.argCount;
    if (const char* source = ReadSource(index)) code.sourceText = source;
    if (VMBuffer* lines = ReadLineTable(index)) {
        delete code.lineTable;
        code.lineTable = lines;
    }
}

void Runner_InstallInterpreter() {
    VM_Install();
    Code_SetInterpreter(RunBytecode);
    VMServices services;
    services.lookupScript = LookupScript;
    services.callExtension = CallExtension;
    services.gameString = GameString;
    services.debuggerString = Debug_CodeString;
    VM_SetServices(services);
    VM_SetDisassemblyStrings(GameData_StringByIndex, nullptr);
    g_VMScriptTrace = Runner_Settings().trace;
}
