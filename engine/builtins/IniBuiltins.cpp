// The ini built-ins: the current ini file and the routines that read, change
// and close it.
#include "engine/builtins/IniBuiltins.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <new>

#include "engine/builtins/FileBuiltins.h"
#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/Utf8.h"
#include "engine/io/IniFile.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"

// Sign, every integer digit of the largest double, the point, six decimals
// and the terminator.
static_assert(kIniRealTextSize >= 1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 6 + 1);

namespace {

// Three texts split the errors by intent: this one serves the reads and the existence tests, the
// next one the writes, the last one the two deletions. Closing with no file open reports nothing.
constexpr const char* kReadError = "Trying to read from undefined INI file";
constexpr const char* kWriteError = "Trying to write to undefined INI file";
constexpr const char* kChangeError = "Trying to change undefined INI file";

// One file at a time: it lives in this storage, so opening and closing
// allocate nothing beyond what the file itself holds.
alignas(IniFile) unsigned char g_storage[sizeof(IniFile)];
// Null means no file is open. Otherwise it points into g_storage, so the object is ended by an
// explicit destructor call and never by delete, and the pointer is cleared right after.
IniFile* g_current = nullptr;

// Runs a direct entry point under a built-in's name, so argument errors name it.
class BuiltinName {
public:
    // The previous name is put back when the guard leaves scope, so nested guards unwind in order.
    // Only the pointer is kept, so the name must outlive the guard; the callers pass literals.
    explicit BuiltinName(const char* name) : saved_(g_CurrentBuiltinName) { g_CurrentBuiltinName = name; }
    ~BuiltinName() { g_CurrentBuiltinName = saved_; }
    BuiltinName(const BuiltinName&) = delete;
    BuiltinName& operator=(const BuiltinName&) = delete;

private:
    const char* saved_;
};

// The index is checked before args is touched, so a call with argc 0 gives false without reading
// anything. An argument passed as undefined or unset counts as missing too.
bool Given(int argc, const ScriptValue* args, int n) {
    if (n >= argc || !args) return false;
    const uint32_t kind = args[n].Kind();
    return kind != kKindUndefined && kind != kKindUnset;
}

// Writes the file when it has unsaved changes and a name, then destroys it.
// Returns the whole text (a new memory-manager block) when asked for.
char* CloseCurrent(bool wantText) {
    if (!g_current) return nullptr;
    // Write needs the live object, so it runs before the destructor. The text outlives the object:
    // it goes to the caller, who must free it, or is freed below.
    char* text = g_current->Write();
    g_current->~IniFile();
    g_current = nullptr;
    if (wantText) return text;
    MM_FREE(text);
    return nullptr;
}

// The name is tested before anything is closed. Past that test the old file is closed first,
// because both objects use the same storage.
void OpenNamed(const char* name) {
    if (!name || !*name) return;  // the current file stays open
    CloseCurrent(false);
    g_current = new (g_storage) IniFile(name, true);
}

// Unlike OpenNamed, a missing or empty text still closes the current file and leaves an empty one
// open. That file has no name, so its changes can be had only as the text ini_close returns.
void OpenText(const char* text) {
    CloseCurrent(false);
    g_current = new (g_storage) IniFile();
    g_current->OpenFromString(text ? text : "");
}

// atof in the "C" locale: leading white space, then the longest number; 0
// when none.
double TextToReal(const char* text) { return String_ToDouble(text, nullptr); }

// The default stands in for a missing key only. With a default of 5, a missing key gives 5, while
// a key holding "abc" gives 0, since no number is found in its text.
double ReadReal(const char* section, const char* key, double defaultValue) {
    if (!g_current) {
        Error_Report(kReadError, false);
        return defaultValue;
    }
    const IniKey* k = g_current->FindKey(section, key);
    return k ? TextToReal(k->value) : defaultValue;
}

// Six decimals are all that survive: 0.1234567 is stored as "0.123457", and a later read returns
// that rounded number.
void WriteReal(const char* section, const char* key, double value) {
    if (!g_current) {
        Error_Report(kWriteError, false);
        return;
    }
    char text[kIniRealTextSize];
    Ini_FormatReal(value, text);
    g_current->SetValue(section, key, text);
}

// Takes over the text: it is freed once the result has been set, so the caller must not use it
// again. Null gives an empty string.
void SetText(ScriptValue& result, char* text) {
    result.SetString(text ? text : "");
    MM_FREE(text);
}

void F_IniOpen(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!Given(argc, args, 0)) return;
    OpenNamed(Arg_GetString(args, 0));
}

void F_IniOpenFromString(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    OpenText(Given(argc, args, 0) ? Arg_GetString(args, 0) : "");
}

// The script receives the whole text of the closed file, or "" when none was open.
void F_IniClose(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { SetText(result, CloseCurrent(true)); }

void F_IniReadString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With no file open the result is left untouched and the script's default is not used;
    // F_IniReadReal does return its default in that case.
    if (!g_current) {
        Error_Report(kReadError, false);
        return;
    }
    const IniKey* k = g_current->FindKey(Arg_GetString(args, 0), Arg_GetString(args, 1));
    if (k) {
        result.SetString(k->value);
        return;
    }
    // The default can be left out here, and a missing key then reads as "".
    if (argc < 3 || !args) {
        SetText(result, nullptr);
        return;
    }
    // The default as values render as text: a number comes back as a string.
    const ScriptValue& fallback = args[2];
    if (fallback.Kind() == kKindString) {
        result.SetString(ScriptValue_StringOrEmpty(fallback));
        return;
    }
    // The rendered text is a new block, so it goes through SetText, which frees it.
    SetText(result, ScriptValue_ToNewText(fallback, 32));
}

void F_IniReadReal(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // The default is converted before the open check because it is also the answer when no file is
    // open.
    const double fallback = Arg_GetReal(args, 2);
    if (!g_current) {
        Error_Report(kReadError, false);
        result.SetReal(fallback);
        return;
    }
    result.SetReal(ReadReal(Arg_GetString(args, 0), Arg_GetString(args, 1), fallback));
}

void F_IniWriteString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!g_current) {
        Error_Report(kWriteError, false);
        return;
    }
    g_current->SetValue(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetString(args, 2));
}

void F_IniWriteReal(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!g_current) {
        Error_Report(kWriteError, false);
        return;
    }
    WriteReal(Arg_GetString(args, 0), Arg_GetString(args, 1), Arg_GetReal(args, 2));
}

void F_IniKeyExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!g_current) {
        Error_Report(kReadError, false);
        return;
    }
    // The pointer is tested, not the value, so a key counts as present whatever text it holds.
    result.SetReal(g_current->FindKey(Arg_GetString(args, 0), Arg_GetString(args, 1)) ? 1.0 : 0.0);
}

void F_IniSectionExists(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // Without a file the result stays as the caller set it; no 0 is stored.
    if (!g_current) {
        Error_Report(kReadError, false);
        return;
    }
    result.SetReal(g_current->FindSection(Arg_GetString(args, 0)) ? 1.0 : 0.0);
}

void F_IniKeyDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!g_current) {
        Error_Report(kChangeError, false);
        return;
    }
    g_current->DeleteKey(Arg_GetString(args, 0), Arg_GetString(args, 1));
}

void F_IniSectionDelete(ScriptValue&, CInstance*, CInstance*, int, ScriptValue* args) {
    if (!g_current) {
        Error_Report(kChangeError, false);
        return;
    }
    g_current->DeleteSection(Arg_GetString(args, 0));
}

}  // namespace

// For 1.5 this writes "1.500000" and returns 8. The longest text, the negative largest double,
// takes 1 + 309 + 1 + 6 = 317 characters, within the 319 offered to to_chars; the last byte is
// held back because to_chars writes no terminator.
size_t Ini_FormatReal(double value, char* out) {
    // to_chars with a precision prints as "%f" does in the "C" locale, and the
    // buffer holds the longest such text, so it never fails.
    const std::to_chars_result r =
        std::to_chars(out, out + kIniRealTextSize - 1, value, std::chars_format::fixed, 6);
    const size_t length = r.ec == std::errc() ? static_cast<size_t>(r.ptr - out) : 0;
    out[length] = '\0';
    return length;
}

void Ini_Open(const ScriptValue& name) {
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this line,
    // before the argument is read.
    const BuiltinName running("ini_open");
    if (!Given(1, &name, 0)) return;
    OpenNamed(Arg_GetString(&name, 0));
}

void Ini_OpenFromString(const ScriptValue& text) {
    const BuiltinName running("ini_open_from_string");
    OpenText(Given(1, &text, 0) ? Arg_GetString(&text, 0) : "");
}

double Ini_ReadReal(const ScriptValue& section, const ScriptValue& key, const ScriptValue& defaultValue) {
    const BuiltinName running("ini_read_real");
    // Each value arrives by itself, so its address serves as an argument array of length one, read
    // at index 0.
    const double fallback = Arg_GetReal(&defaultValue, 0);
    if (!g_current) {
        Error_Report(kReadError, false);
        return fallback;
    }
    return ReadReal(Arg_GetString(&section, 0), Arg_GetString(&key, 0), fallback);
}

void Ini_WriteReal(const ScriptValue& section, const ScriptValue& key, const ScriptValue& value) {
    const BuiltinName running("ini_write_real");
    if (!g_current) {
        Error_Report(kWriteError, false);
        return;
    }
    WriteReal(Arg_GetString(&section, 0), Arg_GetString(&key, 0), Arg_GetReal(&value, 0));
}

bool Ini_IsOpen() { return g_current != nullptr; }

// Write is not called, so pending changes are lost. A second call finds null and does nothing.
void Ini_DropUnsaved() {
    if (!g_current) return;
    g_current->~IniFile();
    g_current = nullptr;
}

char* Ini_ReadMappedText(const char* name, size_t* length) {
    // A null from the save area, whatever its cause, leads to the game's folder.
    char* text = LoadSave_ReadSaveFile(name, length);
    return text ? text : LoadSave_ReadBundleFile(name, length);
}

void FileRows_Ini() {
    // The number in each row matches the count of arguments its routine reads. The rows are
    // static, so they stay valid after this call returns.
    static const BuiltinRow kIniRows[] = {
        {"ini_open", F_IniOpen, 1},
        {"ini_open_from_string", F_IniOpenFromString, 1},
        {"ini_close", F_IniClose, 0},
        {"ini_read_string", F_IniReadString, 3},
        {"ini_read_real", F_IniReadReal, 3},
        {"ini_write_string", F_IniWriteString, 3},
        {"ini_write_real", F_IniWriteReal, 3},
        {"ini_key_exists", F_IniKeyExists, 2},
        {"ini_section_exists", F_IniSectionExists, 1},
        {"ini_key_delete", F_IniKeyDelete, 2},
        {"ini_section_delete", F_IniSectionDelete, 1},
    };
    Function_AddRows(kIniRows);
}
