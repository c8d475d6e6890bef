// A JSON file read whole, up to its first NUL byte, and decoded into a map
// (one that does not parse, or an empty one, gives json_decode's map of it).
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace {
constexpr double kBufferString = 11;  // buffer_string
}  // namespace

// (file name): the map json_decode made of the file's text.
ScriptValue* tsl_Script_LoadJSON(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    const settings::LoadJSONParams params(argc, args);
    using script::Builtin;
    using script::Value;
    namespace builtin = game::builtin;
    script::Frame frame(__func__);
    result->SetReal(0.0);
    Value name;
    if (params.file_name()) name->CopyFrom(*params.file_name());
    frame.Line(1);
    Value buffer;
    Builtin(self, other, buffer, builtin::buffer_load, name);
    frame.Line(2);
    // An empty file reads as no text: the buffer's read would run past its end.
    Value text("");
    if (script::BuiltinReal(self, other, builtin::buffer_get_size, buffer) > 0)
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
