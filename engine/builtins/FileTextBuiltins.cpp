// The text and binary file built-ins: the numbered text and binary files and
// the one legacy text file.
#include "engine/builtins/FileTextBuiltins.h"

#include <cstdio>
#include <cstring>

#include "engine/buffer/LoadSaveFile.h"
#include "engine/builtins/FileBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Console.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/io/FileSupport.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr size_t kPathSize = 1024;              // resolved names
constexpr size_t kLegacyReadMax = 1024;         // characters a legacy read takes at most
constexpr int32_t kTextReadStart = 1024;        // a text line's first capacity

constexpr const char* kNoFreeId = "Cannot open another file (maximum exceeded).";
constexpr const char* kTextNotReading = "File is not opened for reading.";
constexpr const char* kTextNotWriting = "File not opened for writing.";
constexpr const char* kTextCloseUnopened = "Trying to close text file that has not been opened.";
constexpr const char* kBinNotOpen = "File is not opened.";
constexpr const char* kBinRewriteUnopened = "Trying to rewrite unopened file.";
constexpr const char* kBinCloseUnopened = "Trying to close unopened file.";
constexpr const char* kBinReadByte = "Error reading byte.";
constexpr const char* kLegacyNotReading = "File not opened for reading.";
constexpr const char* kLegacyNotWriting = "File not opened for writing.";
constexpr const char* kFailedToOpen = "ERROR!!! :: Failed to open file: %s\n";

enum TextState : int32_t { kFree = 0, kReading = 1, kWriting = 2 };

// A record keeps the name as the script gave it: the handles map it (reads
// from the save area, else the bundle; writes into the save area), so a path
// already mapped is never mapped a second time.
struct TextRecord {
    char* name;
    LoadSaveFile* handle;
};
struct BinaryRecord {
    char* name;
    int32_t mode;  // 0 read, 1 write, 2 read-write
    LoadSaveFile* handle;
};
struct LegacyFile {
    char* name;
    FILE* stream;
    int32_t state;
};

TextRecord g_text[kFileTableSize];
int32_t g_textState[kFileTableSize];
BinaryRecord g_binary[kFileTableSize];
bool g_binaryOpen[kFileTableSize];
LegacyFile g_legacy;

void ReportError(const char* text) { Error_Report(text, false); }

// ---------------------------------------------------------------------------
// Ids and names

int32_t FreeTextId() {
    for (int32_t id = 1; id < kFileTableSize; ++id)
        if (g_textState[id] == kFree) return id;
    ReportError(kNoFreeId);
    return -1;
}

int32_t FreeBinaryId() {
    for (int32_t id = 1; id < kFileTableSize; ++id) {
        if (g_binaryOpen[id]) continue;
        BinaryRecord& r = g_binary[id];
        LoadSave_FDiscard(r.handle);  // a stale record's leftovers
        MM_FREE(r.name);
        r = BinaryRecord{};
        return id;
    }
    ReportError(kNoFreeId);
    return -1;
}

// Where a name is read from: the save area's copy hides the bundle's. False
// (path empty) when neither has it.
bool ResolveExisting(const char* name, char (&path)[kPathSize]) {
    path[0] = '\0';
    if (LoadSave_SaveFileExists(name)) {
        LoadSave_ResolveSavePath(path, sizeof path, name);
        return true;
    }
    if (LoadSave_BundleFileExists(name)) {
        LoadSave_ResolveBundlePath(path, sizeof path, name);
        return true;
    }
    return false;
}

int32_t ArgId(const ScriptValue* args) { return Arg_GetInt32(args, 0); }

// The text record of a script id in the state, or null after reporting `error`.
TextRecord* TextFile(const ScriptValue* args, int32_t state, const char* error) {
    const int32_t id = ArgId(args);
    if (id < 1 || id >= kFileTableSize || g_textState[id] != state) {
        ReportError(error);
        return nullptr;
    }
    return &g_text[id];
}

BinaryRecord* BinaryFile(const ScriptValue* args, const char* error) {
    const int32_t id = ArgId(args);
    if (id < 1 || id >= kFileTableSize || !g_binaryOpen[id] || !g_binary[id].handle) {
        ReportError(error);
        return nullptr;
    }
    return &g_binary[id];
}

void Take(TextRecord& r, int32_t id, const char* name, LoadSaveFile* handle, int32_t state) {
    r.name = String_Duplicate(name);
    r.handle = handle;
    g_textState[id] = state;
}

// ---------------------------------------------------------------------------
// Text files: opening

void F_FileTextOpenRead(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1);
    const char* name = Arg_GetString(args, 0);
    const int32_t id = FreeTextId();
    if (id < 0) return;
    char path[kPathSize];
    if (!ResolveExisting(name, path)) {
        Console_Debug()->Output(kFailedToOpen, name);
        return;
    }
    LoadSaveFile* handle = LoadSave_FOpen(name, "rt");
    if (!handle) {
        Console_Debug()->Output(kFailedToOpen, path);
        return;
    }
    Take(g_text[id], id, name, handle, kReading);
    result.SetReal(id);
}

namespace {

// Opens a text file whose contents reach the save area at close; refused
// names fail here, since nothing could ever be saved for them.
void OpenTextForSaving(ScriptValue& result, ScriptValue* args, const char* mode) {
    result.SetReal(-1);
    const char* name = Arg_GetString(args, 0);
    const int32_t id = FreeTextId();
    if (id < 0) return;
    char path[kPathSize];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    if (!path[0]) {
        Console_Debug()->Output(kFailedToOpen, name);
        return;
    }
    // Folders that cannot be made (a file or a link in the way) fail the
    // write at close, which says so; the id is the game's either way.
    File_CreatePathDirectories(path);
    LoadSaveFile* handle = LoadSave_FOpen(name, mode);
    if (!handle) {
        Console_Debug()->Output(kFailedToOpen, path);
        return;
    }
    Take(g_text[id], id, name, handle, kWriting);
    result.SetReal(id);
}

}  // namespace

void F_FileTextOpenWrite(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Empty and in memory: the file is made or replaced when it is closed.
    OpenTextForSaving(result, args, "w");
}

void F_FileTextOpenAppend(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The handle holds the save area's copy, else the bundle's: appending to
    // the game folder's file writes it, extended, into the save area at close.
    OpenTextForSaving(result, args, "a+");
}

void F_FileTextOpenFromString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1);
    const char* text = args[0].GetStringText();
    if (args[0].Kind() != kKindString) {
        Console_Debug()->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const int32_t id = FreeTextId();
    if (id < 0) return;
    if (!text) text = "";
    LoadSaveFile* handle = LoadSave_FOpenMemory(text, std::strlen(text));
    if (!handle) return;
    Take(g_text[id], id, "FileFromString", handle, kReading);
    result.SetReal(id);
}

void F_FileTextClose(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const int32_t id = ArgId(args);
    if (id < 1 || id >= kFileTableSize) {
        ReportError(kTextCloseUnopened);
        return;
    }
    TextRecord& r = g_text[id];
    if (g_textState[id] != kFree) {
        MM_FREE(r.name);
        LoadSave_FClose(r.handle);  // a file opened for writing is written now
        r = TextRecord{};
    }
    g_textState[id] = kFree;
}

// ---------------------------------------------------------------------------
// Text files: reading

// A text built byte by byte, growing by half when full.
class LineText {
public:
    explicit LineText(int32_t capacity)
        : capacity_(capacity), text_(static_cast<char*>(MM_ALLOC(static_cast<size_t>(capacity) + 1, false))) {}
    ~LineText() { MM_FREE(text_); }
    LineText(const LineText&) = delete;
    LineText& operator=(const LineText&) = delete;

    void Add(char c) {
        if (length_ == capacity_) {
            capacity_ += capacity_ / 2;
            text_ = static_cast<char*>(MM_REALLOC(text_, static_cast<size_t>(capacity_) + 1));
        }
        text_[length_++] = c;
    }
    const char* Text() {
        text_[length_] = '\0';
        return text_;
    }

private:
    int32_t capacity_;
    int32_t length_ = 0;
    char* text_;
};

void F_FileTextReadString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    TextRecord* r = TextFile(args, kReading, kTextNotReading);
    if (!r) return;
    LineText line(kTextReadStart);
    for (;;) {
        const int c = LoadSave_FGetC(r->handle);
        if (c < 0) break;
        if (c == '\r' || c == '\n') {
            LoadSave_FSeek(r->handle, -1, 1);  // the line break stays for file_text_readln
            break;
        }
        if (c != 0xFF) line.Add(static_cast<char>(c));
    }
    result.SetString(line.Text());
}

void F_FileTextReadln(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    TextRecord* r = TextFile(args, kReading, kTextNotReading);
    if (!r) return;
    LineText line(kTextReadStart);
    for (;;) {
        const int c = LoadSave_FGetC(r->handle);
        if (c < 0) break;
        line.Add(static_cast<char>(c));
        if (c == '\n') break;
    }
    result.SetString(line.Text());
}

void F_FileTextReadReal(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    TextRecord* r = TextFile(args, kReading, kTextNotReading);
    if (!r) return;
    double value = 0.0;
    LoadSave_FReadReal(r->handle, &value);
    result.SetReal(value);
}

void F_FileTextEof(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    TextRecord* r = TextFile(args, kReading, kTextNotReading);
    if (!r) return;
    result.SetReal(LoadSave_FEof(r->handle) ? 1.0 : 0.0);
}

void F_FileTextEoln(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    TextRecord* r = TextFile(args, kReading, kTextNotReading);
    if (!r) return;
    result.SetReal(LoadSave_FEoln(r->handle) ? 1.0 : 0.0);
}

// ---------------------------------------------------------------------------
// Text files: writing

void F_FileTextWriteString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextRecord* r = TextFile(args, kWriting, kTextNotWriting);
    if (!r) return;
    LoadSave_FWriteText(r->handle, Arg_GetString(args, 1));
}

void F_FileTextWriteReal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextRecord* r = TextFile(args, kWriting, kTextNotWriting);
    if (!r) return;
    const double value = Arg_GetReal(args, 1);
    char text[64];
    const NumericLocaleScope cLocale;
    const int n = std::snprintf(text, sizeof text, "%g ", value);
    if (n > 0) LoadSave_FWrite(r->handle, text, 1, n);
}

void F_FileTextWriteln(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    TextRecord* r = TextFile(args, kWriting, kTextNotWriting);
    if (!r) return;
    LoadSave_FWrite(r->handle, "\r\n", 1, 2);
}

// ---------------------------------------------------------------------------
// Binary files

void F_FileBinOpen(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(-1);
    const char* name = Arg_GetString(args, 0);
    const int32_t mode = Arg_GetInt32(args, 1);
    const int32_t id = FreeBinaryId();
    if (id < 0) return;
    char path[kPathSize];
    if (!ResolveExisting(name, path)) LoadSave_ResolveSavePath(path, sizeof path, name);
    if (mode != 0) File_CreatePathDirectories(path);
    LoadSaveFile* handle = path[0] ? LoadSave_FOpen(name, mode == 0 ? "rb" : mode == 1 ? "wb" : "rw") : nullptr;
    if (!handle) {
        Console_Debug()->Output("Error opening binary file %s\n", name);
        return;
    }
    BinaryRecord& r = g_binary[id];
    r.name = String_Duplicate(name);
    r.mode = mode == 0 ? 0 : mode == 1 ? 1 : 2;
    r.handle = handle;
    g_binaryOpen[id] = true;
    result.SetReal(id);
}

void CloseBinary(int32_t id) {
    BinaryRecord& r = g_binary[id];
    LoadSave_FClose(r.handle);
    MM_FREE(r.name);
    r = BinaryRecord{};
    g_binaryOpen[id] = false;
}

void F_FileBinRewrite(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    BinaryRecord* r = BinaryFile(args, kBinRewriteUnopened);
    if (!r) return;
    LoadSave_FClose(r->handle);  // what it held is written first
    r->handle = LoadSave_FOpen(r->name, "wb+");
    if (!r->handle) {
        CloseBinary(static_cast<int32_t>(r - g_binary));
        return;
    }
    LoadSave_FSeek(r->handle, 0, 0);
    r->mode = 1;
}

void F_FileBinClose(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    BinaryRecord* r = BinaryFile(args, kBinCloseUnopened);
    if (!r) return;
    CloseBinary(static_cast<int32_t>(r - g_binary));
}

void F_FileBinPosition(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    BinaryRecord* r = BinaryFile(args, kBinNotOpen);
    if (!r) return;
    result.SetReal(LoadSave_FTell(r->handle));
}

void F_FileBinSize(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    BinaryRecord* r = BinaryFile(args, kBinNotOpen);
    if (!r) return;
    const int32_t position = LoadSave_FTell(r->handle);
    const int32_t size = LoadSave_FSeek(r->handle, 0, 2);
    LoadSave_FSeek(r->handle, position, 0);
    result.SetReal(size);
}

void F_FileBinSeek(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    BinaryRecord* r = BinaryFile(args, kBinNotOpen);
    if (!r) return;
    LoadSave_FSeek(r->handle, Arg_GetInt32(args, 1), 0);
}

void F_FileBinReadByte(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(0);
    BinaryRecord* r = BinaryFile(args, kBinNotOpen);
    if (!r) return;
    uint8_t byte = 0;
    if (r->mode == 1 || LoadSave_FRead(r->handle, &byte, 1, 1) != 1) {
        ReportError(kBinReadByte);
        return;
    }
    result.SetReal(byte);
}

void F_FileBinWriteByte(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    BinaryRecord* r = BinaryFile(args, kBinNotOpen);
    if (!r) return;
    const uint8_t byte = static_cast<uint8_t>(Arg_GetInt32(args, 1) & 0xFF);
    if (r->mode == 0) return;  // read-only: ignored
    LoadSave_FWrite(r->handle, &byte, 1, 1);
}

// ---------------------------------------------------------------------------
// The legacy file: a plain stream on the name as given, read and written the
// way a text stream does it (CR LF on disk, a line break in the program).

void CloseLegacy() {
    if (g_legacy.stream) std::fclose(g_legacy.stream);
    MM_FREE(g_legacy.name);
    g_legacy = LegacyFile{};
}

// The next character with CR LF read as one LF; EOF at the end.
int LegacyGetC() {
    const int c = std::fgetc(g_legacy.stream);
    if (c != '\r') return c;
    const int next = std::fgetc(g_legacy.stream);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, g_legacy.stream);
    return c;
}

void LegacyPut(const char* text) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') std::fputc('\r', g_legacy.stream);
        std::fputc(*p, g_legacy.stream);
    }
}

void OpenLegacyForWriting(const char* name, const char* mode, const char* error) {
    CloseLegacy();
    FILE* stream = SaveArea_FOpen(name, mode);
    if (!stream) {
        ReportError(error);
        return;
    }
    g_legacy.name = String_Duplicate(name);
    g_legacy.stream = stream;
    g_legacy.state = kWriting;
}

bool LegacyIs(int32_t state, const char* error) {
    if (g_legacy.state == state && g_legacy.stream) return true;
    ReportError(error);
    return false;
}

void F_FileOpenRead(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* name = Arg_GetString(args, 0);
    CloseLegacy();
    if (!File_Exists(name)) return;  // nothing open, nothing said
    FILE* stream = SaveArea_FOpen(name, "r");
    if (!stream) return;
    g_legacy.name = String_Duplicate(name);
    g_legacy.stream = stream;
    g_legacy.state = kReading;
}

void F_FileOpenWrite(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    OpenLegacyForWriting(Arg_GetString(args, 0), "w+", "Error opening file for writing.");
}

void F_FileOpenAppend(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    OpenLegacyForWriting(Arg_GetString(args, 0), "a+", "Error opening file for appending.");
}

void F_FileClose(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    if (g_legacy.state != kFree) CloseLegacy();
}

void F_FileReadString(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (!LegacyIs(kReading, kLegacyNotReading)) return;
    char text[kLegacyReadMax + 1];
    size_t n = 0;
    while (n < kLegacyReadMax) {
        const int c = LegacyGetC();
        if (c == EOF || c == '\r' || c == '\n') break;
        text[n++] = static_cast<char>(c);
    }
    text[n] = '\0';
    result.SetString(text);
}

void F_FileReadln(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (!LegacyIs(kReading, kLegacyNotReading)) return;
    char text[kLegacyReadMax + 1];
    size_t n = 0;
    while (n < kLegacyReadMax) {
        const int c = LegacyGetC();
        if (c == EOF) break;
        text[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    text[n] = '\0';
    result.SetString(text);
}

void F_FileReadReal(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (!LegacyIs(kReading, kLegacyNotReading)) return;
    double value = 0.0;
    const NumericLocaleScope cLocale;
    if (std::fscanf(g_legacy.stream, "%lf", &value) != 1) value = 0.0;
    result.SetReal(value);
}

void F_FileEof(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (!LegacyIs(kReading, kTextNotReading)) return;
    result.SetReal(std::feof(g_legacy.stream) ? 1.0 : 0.0);
}

void F_FileWriteString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!LegacyIs(kWriting, kLegacyNotWriting)) return;
    LegacyPut(Arg_GetString(args, 0));
}

void F_FileWriteReal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!LegacyIs(kWriting, kLegacyNotWriting)) return;
    const NumericLocaleScope cLocale;
    std::fprintf(g_legacy.stream, "%10.4f", Arg_GetReal(args, 0));
}

void F_FileWriteln(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    if (!LegacyIs(kWriting, kLegacyNotWriting)) return;
    LegacyPut("\n");
}

}  // namespace

void FileRows_TextBinary() {
    static const BuiltinRow kTextRows[] = {
        {"file_text_open_read", F_FileTextOpenRead, 1},
        {"file_text_open_write", F_FileTextOpenWrite, 1},
        {"file_text_open_append", F_FileTextOpenAppend, 1},
        {"file_text_open_from_string", F_FileTextOpenFromString, 1},
        {"file_text_close", F_FileTextClose, 1},
        {"file_text_read_string", F_FileTextReadString, 1},
        {"file_text_readln", F_FileTextReadln, 1},
        {"file_text_read_real", F_FileTextReadReal, 1},
        {"file_text_eof", F_FileTextEof, 1},
        {"file_text_eoln", F_FileTextEoln, 1},
        {"file_text_write_string", F_FileTextWriteString, 2},
        {"file_text_write_real", F_FileTextWriteReal, 2},
        {"file_text_writeln", F_FileTextWriteln, 1},
    };
    Function_AddRows(kTextRows);
    static const BuiltinRow kBinaryRows[] = {
        {"file_bin_open", F_FileBinOpen, 2},
        {"file_bin_rewrite", F_FileBinRewrite, 1},
        {"file_bin_close", F_FileBinClose, 1},
        {"file_bin_position", F_FileBinPosition, 1},
        {"file_bin_size", F_FileBinSize, 1},
        {"file_bin_seek", F_FileBinSeek, 2},
        {"file_bin_read_byte", F_FileBinReadByte, 1},
        {"file_bin_write_byte", F_FileBinWriteByte, 2},
    };
    Function_AddRows(kBinaryRows);
    static const BuiltinRow kLegacyRows[] = {
        {"file_open_read", F_FileOpenRead, 1},
        {"file_open_write", F_FileOpenWrite, 1},
        {"file_open_append", F_FileOpenAppend, 1},
        {"file_close", F_FileClose, 0},
        {"file_read_string", F_FileReadString, 0},
        {"file_read_real", F_FileReadReal, 0},
        {"file_readln", F_FileReadln, 0},
        {"file_eof", F_FileEof, 0},
        {"file_write_string", F_FileWriteString, 1},
        {"file_write_real", F_FileWriteReal, 1},
        {"file_writeln", F_FileWriteln, 0},
    };
    Function_AddRows(kLegacyRows);
}

void FileTables_Empty() {
    for (int32_t id = 0; id < kFileTableSize; ++id) {
        LoadSave_FDiscard(g_text[id].handle);
        MM_FREE(g_text[id].name);
        g_text[id] = TextRecord{};
        g_textState[id] = kFree;
        LoadSave_FDiscard(g_binary[id].handle);
        MM_FREE(g_binary[id].name);
        g_binary[id] = BinaryRecord{};
        g_binaryOpen[id] = false;
    }
    CloseLegacy();
}

void FileModule_Shutdown() {
    for (int32_t id = 1; id < kFileTableSize; ++id)
        if (g_binaryOpen[id]) CloseBinary(id);
    // Text files still open are dropped unwritten: only close writes them.
    FileTables_Empty();
}

int32_t FileTables_OpenTextCount() {
    int32_t n = 0;
    for (int32_t id = 1; id < kFileTableSize; ++id) n += g_textState[id] != kFree;
    return n;
}

int32_t FileTables_OpenBinaryCount() {
    int32_t n = 0;
    for (int32_t id = 1; id < kFileTableSize; ++id) n += g_binaryOpen[id];
    return n;
}
