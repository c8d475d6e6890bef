// The link record, the binding of its tables, the code lists and the bytecode
// link chunks.
#include "engine/datafile/CodeLink.h"

#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/VariableNames.h"
#include "engine/datafile/GameHeader.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Ties the game's code to the runner's variable, function and script tables. Compiled games do it
// through a link record whose tables are bound by name; bytecode games do it by rewriting
// instruction words inside the loaded image. The lookups go through a replaceable set of services,
// and a step whose service is null is skipped. CODE_Register must run before the code lists and
// CODE_Prepare, which depend on its entry count, and VARI_Load before CodeLink_BindVariables,
// which hands out its slot counts.
void DefaultLoadError(const char* text) { Fatal_Report("%s", text); }

void InitTables(int32_t globals, int32_t instances, int32_t locals) { Variable_InitTables(globals, instances, locals); }
void AddGlobalName(const char* name) { Variable_AddGlobalName(name); }
// Turns the found flag and out parameter into the services' convention, where a negative index
// means not found.
int32_t FunctionFind(const char* name) {
    int index = -1;
    return Function_FindIndex(name, &index) ? index : -1;
}
// The names lie anywhere in the file; the table itself ends with the chunk.
void ReadCodeLocals(DataReader& chunk, uint64_t offset, uint64_t length) {
    // Nothing is returned: a failure is left in the reader, where FUNC_Link finds it with
    // Failed().
    const char* error = nullptr;
    if (!chunk.Check(offset, length, "code locals")) return;
    if (!Variable_LoadLocalNames(chunk.Image(), chunk.ImageSize(), static_cast<size_t>(offset),
                                 static_cast<size_t>(length), &error))
        chunk.Fail("code locals: %s", error ? error : "malformed");
}

// variableError is not set and so stays null, which makes LoadError fall back to loadError for
// variable records.
CodeLinkServices DefaultServices() {
    CodeLinkServices s{};
    s.initTables = InitTables;
    s.resolveVariable = VARI_ResolveVariable;
    s.addGlobalName = AddGlobalName;
    s.builtinVariableFind = Variable_BuiltIn_Find;
    s.globalFind = Variable_GlobalFind;
    s.functionFind = FunctionFind;
    s.readCodeLocals = ReadCodeLocals;
    s.loadError = DefaultLoadError;
    return s;
}

CodeLinkServices g_services = DefaultServices();
CodeLinkRecord* g_record = nullptr;
CodeList g_globList;
CodeList g_tkenList;

// Bytecode games: the CODE entries registered by the early pass.
int32_t g_bytecodeCount = 0;
// Points into the file image, so it is valid only while that image stays loaded.
const uint8_t* g_codeEntries = nullptr;  // g_bytecodeCount u32 file offsets in the image

// The slot counts a new-format VARI chunk gives (an instance count of 0
// already read as 2, both capped at its records); -1 until one is read.
int32_t g_variGlobalCount = -1;
int32_t g_variInstanceCount = -1;

// Slot given to "arguments" under the new runtime. Even with 100000 added, the id fits the 28 bits
// an instruction's variable word has for it.
constexpr int32_t kArgumentsVariable = 10000000;

// Entries of a null-terminated table.
template <typename T>
int32_t CountEntries(T** table) {
    int32_t n = 0;
    if (table)
        while (table[n]) ++n;
    return n;
}

// `fmt` must hold exactly one %s. Text beyond 511 characters is cut off, and a null name prints as
// empty.
void LoadError(const char* fmt, const char* name, bool variableRecord = false) {
    char text[512];
    std::snprintf(text, sizeof text, fmt, name ? name : "");
    void (*report)(const char*) = variableRecord && g_services.variableError ? g_services.variableError
                                                                              : g_services.loadError;
    if (report) report(text);
}

// The list is emptied first, so a failed load leaves no entries behind. Indices are checked
// against the code count, which must therefore be known by now; 0xFFFFFFFF becomes -1 in the cast
// and is refused.
bool LoadCodeList(DataChunk& chunk, CodeList* list, const char* what) {
    *list = CodeList{};
    uint32_t count = 0;
    if (!chunk.data.List(chunk.offset, &count, what)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!CodeLink_CheckCodeIndex(chunk.data, static_cast<int32_t>(chunk.data.ListEntry(chunk.offset, i)), what))
            return false;
    list->count = count;
    // Skips the 4-byte count; the indices are not copied and stay in the image.
    list->indices = chunk.data.Image() + chunk.offset + 4;
    return true;
}

// A chain of occurrences can visit at most one instruction word per 4 bytes of
// the file; a larger count can only loop, so it is refused.
bool CheckOccurrenceCount(DataReader& r, uint32_t count, const char* name) {
    // A file of 1000 bytes allows at most 250 occurrences.
    if (uint64_t(count) <= r.ImageSize() / 4) return true;
    return r.Fail("%s: %u occurrences cannot fit in the file", name ? name : "?", count);
}

}  // namespace

// Copies the struct, so the caller's need not outlive the call; null brings the defaults back.
void CodeLink_SetServices(const CodeLinkServices* services) {
    g_services = services ? *services : DefaultServices();
}

const CodeLinkServices& CodeLink_Services() { return g_services; }

// ---------------------------------------------------------------------------
// Record and binding

void CodeLink_Create(CodeLinkFillFn fill) {
    // Releases an earlier record, which would otherwise be lost when g_record is overwritten.
    CodeLink_Free();
    g_record = static_cast<CodeLinkRecord*>(MM_ALLOC(sizeof(CodeLinkRecord), true));
    if (fill) fill(g_record);
}

CodeLinkRecord* CodeLink_Get() { return g_record; }

void CodeLink_Free() {
    MM_FREE(g_record);
    g_record = nullptr;
}

// A record alone is not enough: until its function table is set, the game is treated as a bytecode
// game.
bool CodeLink_HasCompiledCode() { return g_record && g_record->functions; }

// Both counts are in-out: the caller's value stands wherever the game gives no positive count, and
// the global count is also left alone once the global instance exists.
void CodeLink_BindVariables(bool globalInstanceExists, int32_t* globalCount, int32_t* instanceCount) {
    // A bytecode game's variables come from its VARI chunk, which the early
    // pass has read; its counts give the instances and the globals their
    // slots, as the record's do for compiled code (with none, a store into
    // a game variable would have nowhere to go).
    if (!CodeLink_HasCompiledCode()) {
        if (!globalInstanceExists && g_variGlobalCount > 0) *globalCount = g_variGlobalCount;
        if (g_variInstanceCount > 0) *instanceCount = g_variInstanceCount;
        return;
    }
    if (!globalInstanceExists && g_record->globalCount > 0) *globalCount = g_record->globalCount;
    if (g_record->instanceCount > 0) *instanceCount = g_record->instanceCount;
    if (g_services.initTables) g_services.initTables(*globalCount, *instanceCount, 0);

    // The counts come from the game, the table too; a count beyond the table's
    // end would read past it, so the walks stop at its terminator.
    VariableRefEntry** vars = g_record->variables;
    const int32_t entries = CountEntries(vars);
    // The position in the table becomes the instance slot: entry 0 gets slot 0, entry 1 slot 1, up
    // to the smaller of the two counts.
    if (g_services.resolveVariable)
        for (int32_t i = 0; i < *instanceCount && i < entries; ++i) g_services.resolveVariable(vars[i]->name, -1, i);
    if (g_services.addGlobalName)
        for (int32_t i = 0; i < *globalCount && i < entries; ++i) g_services.addGlobalName(vars[i]->name);
    // Fills in only entries still marked -1. CodeLink_BindReferences later overwrites the slots
    // with the ids from globalFind.
    if (g_services.builtinVariableFind)
        for (int32_t i = 0; i < entries; ++i)
            if (vars[i]->slot == -1) vars[i]->slot = g_services.builtinVariableFind(vars[i]->name);
}

// Both tables are walked to their null terminators. With the default services a variable name that
// is new gets an id, while an unknown function gets index -1 and binding goes on.
void CodeLink_BindReferences() {
    if (!CodeLink_HasCompiledCode()) return;
    if (g_services.globalFind)
        for (VariableRefEntry** v = g_record->variables; v && *v; ++v) (*v)->slot = g_services.globalFind((*v)->name);
    if (g_services.functionFind)
        for (BuiltinRefEntry** b = g_record->builtins; b && *b; ++b) (*b)->index = g_services.functionFind((*b)->name);
}

int32_t CodeLink_CodeCount() {
    if (CodeLink_HasCompiledCode()) return g_record->codeCount;
    return g_bytecodeCount;
}

// Null for bytecode games too, since they have no function table.
const ScriptTableEntry* CodeLink_Row(int32_t codeIndex) {
    if (!CodeLink_HasCompiledCode() || codeIndex < 0 || codeIndex >= g_record->codeCount) return nullptr;
    return &g_record->functions[codeIndex];
}

// Takes 64 bits so that a caller's wide value is compared unshortened. With a count of 5, indices
// 0 to 4 pass.
bool CodeLink_CheckCodeIndex(DataReader& reader, int64_t codeIndex, const char* what) {
    const int32_t count = CodeLink_CodeCount();
    if (codeIndex >= 0 && codeIndex < count) return true;
    return reader.Fail("%s: code index %lld is not below the code count %d", what ? what : "code",
                       (long long)codeIndex, count);
}

// ---------------------------------------------------------------------------
// Code lists

const CodeList& CodeLink_GlobalInitList() { return g_globList; }
const CodeList& CodeLink_GameEndList() { return g_tkenList; }
// The script table runs the list when the scripts are prepared.
bool GLOB_Load(DataChunk& chunk) {
    const bool ok = LoadCodeList(chunk, &g_globList, "global initialisation code");
    // Handed over even after a failure: the list is empty then, so the script table does not keep
    // an earlier one.
    Script_SetGlobalInitList(g_globList);
    return ok;
}
bool TKEN_Load(DataChunk& chunk) { return LoadCodeList(chunk, &g_tkenList, "game end code"); }

// Drops what points into the old image, including the script table's copy of the list. The link
// record and the services are kept.
void CodeLink_ResetLoadState() {
    g_globList = CodeList{};
    Script_SetGlobalInitList(g_globList);
    g_tkenList = CodeList{};
    g_bytecodeCount = 0;
    g_codeEntries = nullptr;
    g_variGlobalCount = -1;
    g_variInstanceCount = -1;
}

// 0 stands for no such entry, and CODE_Prepare skips it.
uint32_t CodeLink_CodeEntryOffset(int32_t i) {
    if (i < 0 || i >= g_bytecodeCount) return 0;
    return DataReader::LoadU32(g_codeEntries + 4 * size_t(i));
}

// ---------------------------------------------------------------------------
// Bytecode link chunks

bool CODE_Register(DataChunk& chunk) {
    if (CodeLink_HasCompiledCode()) return true;
    uint32_t count = 0;
    if (!chunk.data.List(chunk.offset, &count, "code entries")) return false;
    // The count is kept as a signed 32-bit number, so a larger one would turn negative.
    if (count > uint32_t(INT32_MAX)) return chunk.data.Fail("code entry count %u is too large", count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.data.ListEntry(chunk.offset, i);
        // Covers just the 8 bytes ahead of the bytecode; the code's own length is checked when it
        // is remapped.
        if (!chunk.file.Check(entry, 8, "code entry")) return false;
    }
    // Set only after the whole list has passed, so a refused chunk leaves the earlier values in
    // place.
    g_bytecodeCount = static_cast<int32_t>(count);
    g_codeEntries = chunk.data.Image() + chunk.offset + 4;
    return true;
}

// Rewrites the instructions in place. It must run once per code entry: a second pass would take
// the new opcodes for old ones and remap them again.
bool Bytecode_RemapOldOpcodes(DataReader& reader, uint64_t offset, uint64_t length) {
    static const uint8_t kRemap[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                       20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
    static const uint8_t kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    if (!reader.Check(offset, length, "bytecode")) return false;
    const uint64_t end = offset + length;
    uint64_t p = offset;
    while (p + 4 <= end) {
        uint32_t w = DataReader::LoadU32(reader.Image() + p);
        const uint32_t op = w >> 24;
        const uint32_t remapped = kRemap[op & 31];
        // Bit 30 says an operand follows, and bits 16 to 19 select its size. Stepping over it
        // keeps data from being rewritten as an instruction: with selector 0 the next instruction
        // is at p + 4 + 8 = p + 12.
        const uint64_t next = p + 4 + ((w & 0x40000000u) ? kOperandSize[(w >> 16) & 15] : 0);
        // Replaces the low five bits of the top byte and keeps the upper three.
        w = (w & ~(31u << 24)) | (remapped << 24);
        // Several old opcodes share the new opcode 21, so bits 8 to 15 record which one it was: a
        // top byte of 19 becomes 21 with 19 - 16 = 3 there.
        if (remapped == 21) w = (w & ~0xFF00u) | (((op - 16) & 0xFFu) << 8);
        DataReader::StoreU32(reader.Image() + p, w);
        p = next;
    }
    return true;
}

bool CODE_Prepare(DataChunk& chunk) {
    // Compiled code and the new format need no remapping.
    if (CodeLink_HasCompiledCode() || GameHeader_Get().newBytecodeFormat) return true;
    for (int32_t i = 0; i < g_bytecodeCount; ++i) {
        const uint32_t entry = CodeLink_CodeEntryOffset(i);
        if (entry == 0) continue;
        const uint32_t length = chunk.file.U32(entry + 4, "code entry length");
        // The bytecode starts right after the entry's 8 bytes.
        if (chunk.file.Failed() || !Bytecode_RemapOldOpcodes(chunk.file, uint64_t(entry) + 8, length)) return false;
    }
    return true;
}

// Replaces the function references in the bytecode with function indices. Records are read through
// the chunk's reader, names and instructions through the whole file's, because they lie outside
// the chunk.
bool FUNC_Link(DataChunk& chunk) {
    DataReader& d = chunk.data;
    DataReader& f = chunk.file;
    const bool newFormat = GameHeader_Get().newBytecodeFormat;
    uint64_t at = chunk.offset;
    uint64_t count;
    if (newFormat) {
        count = d.U32(at, "function count");
        at += 4;
        if (!d.CheckArray(at, count, 12, "functions")) return false;
    } else {
        // The old format stores no count, so the chunk's length gives it: 100 bytes hold 8
        // records, and the last 4 bytes are ignored.
        count = chunk.length / 12;
    }
    for (uint64_t i = 0; i < count; ++i, at += 12) {
        const char* name = f.String(d.U32(at), "function name");
        const uint32_t occurrences = d.U32(at + 4, "function occurrences");
        uint64_t occurrence = d.U32(at + 8, "function occurrence");
        if (d.Failed() || !CheckOccurrenceCount(d, occurrences, name)) return false;
        if (!name) return d.Fail("function %llu has no name", (unsigned long long)i);
        // Without a lookup the records are still checked, but the bytecode stays unpatched.
        if (!g_services.functionFind) continue;
        const int32_t index = g_services.functionFind(name);
        if (index < 0) {
            LoadError("Error on load\nUnable to find function %s\n", name);
            return false;
        }
        for (uint32_t n = 0; n < occurrences; ++n) {
            // The distance has to be read before the index overwrites it, as both use the same
            // word. With an occurrence at 1000 and 24 stored at 1004, the next one is at 1024.
            const uint32_t distance = f.U32(occurrence + 4, "function occurrence");
            if (!f.PutU32(occurrence + 4, static_cast<uint32_t>(index))) return false;
            occurrence = uint64_t(int64_t(occurrence) + int32_t(distance));  // a signed byte distance
        }
    }
    if (newFormat && g_services.readCodeLocals) {
        // After the loop `at` stands just behind the last record; the rest of the chunk is the
        // locals section.
        const uint64_t end = chunk.offset + chunk.length;
        g_services.readCodeLocals(d, at, end - at);
    }
    return !d.Failed();
}

// Gives variable records their ids and patches these into the bytecode. The old format looks names
// up in the variable-id list; the new one has three counts, then records with a kind and a slot.
bool VARI_Load(DataChunk& chunk) {
    DataReader& d = chunk.data;
    DataReader& f = chunk.file;
    // 12 bytes of counts plus one 20-byte record make 32, the least a new-format chunk with a
    // variable needs.
    if (chunk.length < 32) return true;
    const uint64_t end = chunk.offset + chunk.length;
    // Occurrence chains: the word after each occurrence's instruction holds the
    // distance to the next; it is replaced by the variable id (top 4 bits kept).
    auto patchChain = [&](uint64_t occurrence, uint32_t occurrences, int32_t id, uint32_t distanceBits) {
        const uint32_t signBit = 1u << (distanceBits - 1);
        const uint32_t mask = (1u << distanceBits) - 1;
        for (uint32_t n = 0; n < occurrences; ++n) {
            const uint32_t old = f.U32(occurrence + 4, "variable occurrence");
            // `old` was read first because this write destroys the link. Id 100005 (0x186A5) over
            // a word starting with 0xA gives 0xA00186A5.
            if (!f.PutU32(occurrence + 4, (old & 0xF0000000u) | (static_cast<uint32_t>(id) & 0x0FFFFFFFu))) return false;
            const uint32_t raw = old & mask;
            // Sign-extends the distance by hand: with 28 bits, 0x0FFFFFF8 - 0x0FFFFFFF - 1 is -8,
            // a step backwards.
            const int64_t distance = (raw & signBit) ? int64_t(raw) - int64_t(mask) - 1 : int64_t(raw);
            occurrence = uint64_t(int64_t(occurrence) + distance);
        }
        return true;
    };

    if (!GameHeader_Get().newBytecodeFormat) {
        // Records of 12 bytes: name, occurrence count, first occurrence. The slot counts stay at
        // -1 on this path.
        for (uint64_t at = chunk.offset; at + 12 <= end; at += 12) {
            const char* name = f.String(d.U32(at), "variable name");
            const uint32_t occurrences = d.U32(at + 4);
            const uint32_t first = d.U32(at + 8);
            if (d.Failed() || !CheckOccurrenceCount(d, occurrences, name)) return false;
            if (!name) return d.Fail("variable record at %llu has no name", (unsigned long long)at);
            if (!g_services.globalFind) continue;
            const int32_t id = g_services.globalFind(name);
            if (id < 0) {
                LoadError("Error on load\nUnable to find variable %s\n", name);
                return false;
            }
            if (!patchChain(first, occurrences, id, 29)) return false;
        }
        return true;
    }

    const int32_t globals = d.I32(chunk.offset, "global variable count");
    int32_t instances = d.I32(chunk.offset + 4, "instance variable count");
    const int32_t locals = d.I32(chunk.offset + 8, "local variable count");
    if (instances == 0) instances = 2;
    // The counts size the name tables; a count no file of this size could name
    // would only make a huge allocation.
    const int64_t limit = int64_t(d.ImageSize() / 4);
    if (d.Failed()) return false;
    if (globals < 0 || instances < 0 || locals < 0 || globals > limit || instances > limit || locals > limit)
        return d.Fail("variable counts %d, %d, %d are not possible in a file of %zu bytes", globals, instances, locals,
                      d.ImageSize());
    if (g_services.initTables) g_services.initTables(globals, instances, locals);
    // As slot capacities the counts need not exceed the records the chunk
    // holds (slots beyond a capacity still work, kept apart), so a file
    // cannot make every instance allocate far more than it names.
    const int64_t records = int64_t((end - chunk.offset - 12) / 20);
    // A chunk of 212 bytes holds (212 - 12) / 20 = 10 records, so a stated count of 500 is stored
    // as 10.
    g_variGlobalCount = int32_t(globals < records ? globals : records);
    g_variInstanceCount = int32_t(instances < records ? instances : records);
    DebugConsole_Output("got %d global variables\n", globals);
    DebugConsole_Output("got %d instance variables\n", instances);
    DebugConsole_Output("got %d local variables\n", locals);
    const bool newRuntime = GameHeader_Get().newRuntime;
    // Done ahead of the records so that the name exists even if the file never mentions it.
    if (newRuntime && g_services.resolveVariable) g_services.resolveVariable("arguments", -1, kArgumentsVariable);
    for (uint64_t at = chunk.offset + 12; at + 20 <= end; at += 20) {
        const uint32_t nameRef = d.U32(at);
        // A zero name reference ends the table early; whatever follows is ignored.
        if (nameRef == 0) break;
        const char* name = f.String(nameRef, "variable name");
        int32_t kind = d.I32(at + 4);
        int32_t index = d.I32(at + 8);
        const uint32_t occurrences = d.U32(at + 12);
        const uint32_t first = d.U32(at + 16);
        if (d.Failed() || !CheckOccurrenceCount(d, occurrences, name)) return false;
        // An index of -6 overrides the record's kind, so the variable is found by name and not by
        // slot.
        if (index == -6) kind = -6;
        // Forces the kind and slot registered above, whatever the record says, so its occurrences
        // get that same id.
        if (newRuntime && std::strcmp(name, "arguments") == 0) {
            kind = -1;
            index = kArgumentsVariable;
        }
        if (!g_services.resolveVariable) continue;
        const int32_t id = g_services.resolveVariable(name, kind, index);
        // Reported through variableError when that service is set, unlike the old format's lookup
        // failure.
        if (id < 0) {
            LoadError("Error on load\nUnable to find variable %s\n", name, true);
            return false;
        }
        // 28 distance bits and the 4 kept bits fill the 32-bit word exactly.
        if (!patchChain(first, occurrences, id, 28)) return false;
    }
    return true;
}
