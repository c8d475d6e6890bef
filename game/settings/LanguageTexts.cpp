// The game's texts: which language file a language index opens, and the
// global map lan_map that every shown text is looked up in by its key.
#include "game/common/GameScript.h"

namespace {

namespace builtin = game::builtin;

// By language index; any other index opens the English file.
constexpr const char* kLanguageFiles[] = {"en.txt", "ru.txt",      "de.txt", "tr.txt", "pt-br.txt", "pl.txt",
                                          "zh-hans.txt", "es.txt", "fr.txt", "ko.txt", "jp.txt"};
constexpr const char* kEnglishFile = "en.txt";
constexpr double kBufferString = 11;  // buffer_string
constexpr double kDsTypeMap = 1;      // ds_type_map

bool IsNumber(const ScriptValue& v) {
    const int kind = v.Kind();
    return kind == kKindReal || kind == kKindInt32 || kind == kKindInt64 || kind == kKindBool;
}

const char* LanguageFile(int argc, ScriptValue** args) {
    if (argc < 1 || !args[0] || !IsNumber(*args[0])) return kEnglishFile;
    const double index = ScriptValue_ToReal(*args[0]);
    for (int i = 0; i < static_cast<int>(std::size(kLanguageFiles)); ++i)
        if (script::Eq(index, i)) return kLanguageFiles[i];
    return kEnglishFile;
}

bool FileExists(CInstance* self, CInstance* other, const char* name) {
    return script::Truth(script::BuiltinReal(self, other, builtin::file_exists, name));
}

// A translation that lacks texts would leave their keys undefined, and the
// first text built from one (string + undefined) stops the game: every key
// the language's file lacks, or all of them when it is missing, takes the
// English text instead.
void FillFromEnglish(CInstance* self, CInstance* other, script::Frame& frame, const script::Value& texts) {
    using script::Builtin;
    using script::Value;
    frame.Line(20);
    if (!FileExists(self, other, kEnglishFile)) return;
    Value english;
    script::Script(self, other, english, game::row::LoadJSON, kEnglishFile);
    Value root;
    Builtin(self, other, root, builtin::ds_map_find_value, english, "root");
    frame.Line(21);
    if (IsNumber(*root) && script::Truth(script::BuiltinReal(self, other, builtin::ds_exists, root, kDsTypeMap))) {
        Value key, text, r;
        Builtin(self, other, key, builtin::ds_map_find_first, root);
        while (key->Kind() != kKindUndefined && key->Kind() != kKindUnset) {
            frame.Line(22);
            if (!script::Truth(script::BuiltinReal(self, other, builtin::ds_map_exists, texts, key))) {
                Builtin(self, other, text, builtin::ds_map_find_value, root, key);
                Builtin(self, other, r, builtin::ds_map_set, texts, key, text);
            }
            frame.Line(23);
            Value next;
            Builtin(self, other, next, builtin::ds_map_find_next, root, key);
            key->Free();
            key->InitUnset();
            key->CopyFrom(*next);
        }
    }
    frame.Line(24);
    Value r;
    Builtin(self, other, r, builtin::ds_map_destroy, english);
}

}  // namespace

// (file name): the map json_decode made of the file's text, read up to its
// first NUL byte.
ScriptValue* tsl_Script_LoadJSON(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    using script::Builtin;
    using script::Value;
    script::Frame frame("tsl_Script_LoadJSON");
    result->SetReal(0.0);
    Value name;
    if (argc > 0 && args[0]) name->CopyFrom(*args[0]);
    frame.Line(1);
    Value buffer;
    Builtin(self, other, buffer, builtin::buffer_load, name);
    frame.Line(2);
    Value text;
    Builtin(self, other, text, builtin::buffer_read, buffer, kBufferString);
    frame.Line(3);
    Value r;
    Builtin(self, other, r, builtin::buffer_delete, buffer);
    frame.Line(4);
    Value decoded;
    Builtin(self, other, decoded, builtin::json_decode, text);
    result->Free();
    result->InitUnset();
    result->CopyFrom(*decoded);
    return result;
}

// (language index): lan_map becomes a new map holding the texts of that
// language's file. The map it held before is its caller's to destroy.
ScriptValue* tsl_Script_LoadText(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    using script::Builtin;
    using script::Value;
    script::Frame frame("tsl_Script_LoadText");
    result->SetReal(0.0);
    frame.Line(1);
    Value texts;
    Builtin(self, other, texts, builtin::ds_map_create);
    script::WriteGlobal(game::var::lan_map.slot, *texts);
    frame.Line(2);
    const char* file = LanguageFile(argc, args);
    frame.Line(15);
    if (FileExists(self, other, file)) {
        frame.Line(16);
        Value json;
        script::Script(self, other, json, game::row::LoadJSON, file);
        frame.Line(17);
        Value root;
        Builtin(self, other, root, builtin::ds_map_find_value, json, "root");
        frame.Line(18);
        Value r;
        Builtin(self, other, r, builtin::ds_map_copy, texts, root);
        frame.Line(19);
        Builtin(self, other, r, builtin::ds_map_destroy, json);
    }
    if (file != kEnglishFile) FillFromEnglish(self, other, frame, texts);
    return result;
}
