// The game's texts: lan_map, the global map every shown text is looked up in
// by its key, filled from the language file a language index opens.
#include <string>

#include "game/SettingsCalls.h"
#include "game/common/GameFiles.h"
#include "game/common/GameScript.h"

namespace {

namespace builtin = game::builtin;
using script::Builtin;
using script::Value;

// By language index; any other index opens the English file.
constexpr const char* kEnglishFile = "en.txt";
constexpr const char* kLanguageFiles[] = {kEnglishFile, "ru.txt",      "de.txt", "tr.txt", "pt-br.txt", "pl.txt",
                                          "zh-hans.txt", "es.txt", "fr.txt", "ko.txt", "jp.txt"};
constexpr double kDsTypeMap = 1;  // ds_type_map

using script::IsNumber;

const char* LanguageFile(const settings::LoadTextParams& params) {
    if (!params.language() || !IsNumber(*params.language())) return kEnglishFile;
    const double index = params.language_real();
    for (int i = 0; i < static_cast<int>(std::size(kLanguageFiles)); ++i)
        if (script::Eq(index, i)) return kLanguageFiles[i];
    return kEnglishFile;
}

// What was wrong with a language file; null when its texts were read.
using Fault = const char*;
constexpr Fault kMissing = "is missing";
constexpr Fault kUnreadable = "could not be read";

bool IsMap(CInstance* self, CInstance* other, const Value& handle) {
    return IsNumber(handle.Get()) && script::Truth(script::BuiltinReal(self, other, builtin::ds_exists, handle, kDsTypeMap));
}

// Every text of the file's "root" into the map, over what it holds. A
// missing file, or one whose "root" is no map (no member, an empty file,
// text that json_decode wraps or cannot decode at all, as a cut or garbled
// file), adds nothing: what English gave stays.
Fault Overlay(CInstance* self, CInstance* other, script::Frame& frame, int32_t line, const Value& texts,
              const char* file) {
    frame.Line(line);
    if (!script::Truth(script::BuiltinReal(self, other, builtin::file_exists, file))) return kMissing;
    Fault fault = kUnreadable;
    frame.Line(line + 1);
    Value json;
    settings::LoadJSON(self, other, json, {.file_name = file});
    // Text that decodes to no map at all leaves no map to read or free.
    if (!IsMap(self, other, json)) return kUnreadable;
    frame.Line(line + 2);
    Value root;
    Builtin(self, other, root, builtin::ds_map_find_value, json, "root");
    frame.Line(line + 3);
    if (IsMap(self, other, root)) {
        fault = nullptr;
        Value key, text, next, r;
        Builtin(self, other, key, builtin::ds_map_find_first, root);
        while (key->Kind() != kKindUndefined && key->Kind() != kKindUnset) {
            frame.Line(line + 4);
            Builtin(self, other, text, builtin::ds_map_find_value, root, key);
            Builtin(self, other, r, builtin::ds_map_set, texts, key, text);
            Builtin(self, other, next, builtin::ds_map_find_next, root, key);
            key->Free();
            key->InitUnset();
            key->CopyFrom(*next);
        }
    }
    frame.Line(line + 5);
    Value r;
    Builtin(self, other, r, builtin::ds_map_destroy, json);
    return fault;
}

// The file's place as the player finds it: beside the data file.
std::string Where(CInstance* self, const char* file) {
    Value folder;
    script::Read(self, game::var::working_directory.slot, *folder);
    const char* text = folder->GetStringText();
    return std::string(text ? text : "") + file;
}

}  // namespace

// (language index): lan_map becomes a new map holding the English texts with
// the chosen language's over them, so a text the translation lacks (or a
// missing or unreadable translation, which the console names) reads as
// English rather than undefined, which would end the game at the first text
// built from it. Without the English texts the game cannot run: the start
// stops with the message box of a damaged game file that names the file.
// The map lan_map held before is its caller's to destroy.
ScriptValue* tsl_Script_LoadText(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    const settings::LoadTextParams params(argc, args);
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Value texts;
    Builtin(self, other, texts, builtin::ds_map_create);
    script::WriteGlobal(game::var::lan_map.slot, *texts);
    frame.Line(2);
    const char* file = LanguageFile(params);
    if (const Fault fault = Overlay(self, other, frame, 3, texts, kEnglishFile)) {
        gamefiles::StopForDamagedGameFile(self, other,
                                          "The language file " + Where(self, kEnglishFile) + " " + fault);
        return result;
    }
    if (file == kEnglishFile) return result;
    if (const Fault fault = Overlay(self, other, frame, 9, texts, file)) {
        Value r;
        const std::string line =
            "The language file " + Where(self, file) + " " + fault + ": its texts show in English";
        Builtin(self, other, r, builtin::show_debug_message, line.c_str());
    }
    return result;
}
