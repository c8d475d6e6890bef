// The JSON reader of the bytecode section.
#include "tools/datafile/DescriptionJsonBytecode.h"

#include <json-c/json.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tools/datafile/BytecodeAssembler.h"
#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonFields.h"

namespace {

using descjson::CheckObject;
using descjson::Fail;

// Returns null both for a missing key and for a JSON null, since json-c holds a null value as no
// object. So "locals": null counts as left out, and "name": null is reported as required. The
// pointer is borrowed from obj and must not be released here.
json_object* Field(json_object* obj, const char* key) {
    json_object* v = nullptr;
    return json_object_object_get_ex(obj, key, &v) ? v : nullptr;
}

// The type is checked first because json_object_get_string would turn a number or an object into
// its JSON text instead of failing.
bool ReadText(json_object* v, const std::string& path, std::string* out, std::string* error) {
    if (!json_object_is_type(v, json_type_string)) return Fail(error, path, "must be a string");
    *out = json_object_get_string(v);
    return true;
}

// A text, or an array of lines joined with line feeds.
bool ReadLines(json_object* v, const std::string& path, std::string* out, std::string* error) {
    // A plain string is taken unchanged, while an array gets a line feed after the last line too:
    // ["push.i.e 1", "popz.i"] becomes "push.i.e 1\npopz.i\n".
    if (!json_object_is_type(v, json_type_array)) return ReadText(v, path, out, error);
    out->clear();
    for (size_t i = 0; i < json_object_array_length(v); ++i) {
        std::string line;
        if (!ReadText(json_object_array_get_idx(v, i), descjson::Item(path, i), &line, error)) return false;
        *out += line;
        *out += '\n';
    }
    return true;
}

bool ReadEntry(json_object* v, const std::string& path, bool oldFormat, BytecodeLinkDesc* link,
               std::string* error) {
    if (!CheckObject(v, path, {"name", "locals", "args", "asm", "source", "parent"}, error)) return false;
    std::string name, text, parent;
    json_object* f = Field(v, "name");
    if (!f) return Fail(error, path + ".name", "is required");
    if (!ReadText(f, path + ".name", &name, error)) return false;
    f = Field(v, "asm");
    if (!f) return Fail(error, path + ".asm", "is required");
    if (!ReadLines(f, path + ".asm", &text, error)) return false;
    // The 16-bit type sets the range, so 65535 passes and 65536 or -1 is refused. Left out, both
    // are 0.
    uint16_t locals = 0, args = 0;
    if ((f = Field(v, "locals")) && !descjson::ToInt(f, path + ".locals", &locals, error)) return false;
    if ((f = Field(v, "args")) && !descjson::ToInt(f, path + ".args", &args, error)) return false;
    std::optional<std::string> source;
    // The optional keeps "no source" apart from an empty one: "source": "" still hands the
    // assembler a set, empty text.
    if ((f = Field(v, "source"))) {
        source.emplace();
        if (!ReadLines(f, path + ".source", &*source, error)) return false;
    }
    if ((f = Field(v, "parent")) && !ReadText(f, path + ".parent", &parent, error)) return false;
    // Names must be unique within the link. Checking before the assembler runs puts the error at
    // the name and not at the code.
    for (const BytecodeDesc& e : link->entries)
        if (e.name == name) return Fail(error, path + ".name", "\"" + name + "\" is used twice");
    std::string asmError;
    // On success the new entry is the last of link->entries, which the steps below rely on when
    // they use back(). A failure after this point leaves the entry in link, but the caller then
    // drops the whole link.
    if (!Bytecode_AssembleEntry(link, name, text, &asmError, locals, args, source))
        return Fail(error, path + ".asm", asmError);
    // Older-format files number the operations the older way; the loader translates back.
    if (oldFormat && !Bytecode_ToOldNumbering(&link->entries.back().code, &asmError))
        return Fail(error, path + ".asm", asmError);
    link->entries.back().parent = parent;
    return true;
}

// Reads into a local link and moves it into desc at the end, so a failed section leaves
// desc->bytecode as it was.
bool ParseBytecode(json_object* value, const std::string& baseDir, GameDescription* desc, std::string* error) {
    const std::string path = "bytecode";
    if (!CheckObject(value, path, {"globalCount", "instanceCount", "localCount", "entries"}, error)) return false;
    BytecodeLinkDesc link;
    json_object* f = nullptr;
    // The counts are read before the entries because the entries are assembled into this same
    // link.
    if ((f = Field(value, "globalCount")) && !descjson::ToInt(f, path + ".globalCount", &link.globalCount, error))
        return false;
    if ((f = Field(value, "instanceCount")) &&
        !descjson::ToInt(f, path + ".instanceCount", &link.instanceCount, error))
        return false;
    if ((f = Field(value, "localCount")) && !descjson::ToInt(f, path + ".localCount", &link.localCount, error))
        return false;
    if ((f = Field(value, "entries"))) {
        if (!json_object_is_type(f, json_type_array)) return Fail(error, path + ".entries", "must be an array");
        // The entries are assembled in array order into one link. The format test needs the header
        // to have been read already: 14 selects the older numbering, 15 does not.
        for (size_t i = 0; i < json_object_array_length(f); ++i)
            if (!ReadEntry(json_object_array_get_idx(f, i), descjson::Item(path + ".entries", i),
                           desc->header.formatVersion <= 14, &link, error))
                return false;
    }
    desc->bytecode = std::move(link);
    return true;
}

}  // namespace

void DescriptionJsonBytecode_Register() { DescriptionJson_RegisterSection("bytecode", ParseBytecode); }
void DescriptionJsonBytecode_Unregister() { DescriptionJson_UnregisterSection("bytecode"); }
