// Breaks a text into lines no wider than a width in pixels, between any two
// characters, for the languages written without spaces; "#" forces a break
// and is dropped. Widths are those of the font the caller has set.
#include <string>

#include "game/CollectionLogCalls.h"
#include "game/common/GameScript.h"

namespace wrap_text {

std::string TextOf(const script::Value& v) {
    const ScriptValue& s = v.Get();
    return s.Kind() == kKindString && s.GetStringText() ? std::string(s.GetStringText()) : std::string();
}

}  // namespace wrap_text

ScriptValue* tsl_Script_WrapText(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                 ScriptValue** args) {
    const collection_log::WrapTextParams params(argc, args);
    using namespace script;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value text, empty("");
    if (params.text()) text->CopyFrom(*params.text());
    const double width = params.width();
    frame.Line(1);
    const double len = BuiltinReal(self, other, builtin::string_length, params.text() ? text : empty);
    std::string out, line;
    frame.Line(2);
    if (Gt(len, 0)) {
        const long long times = static_cast<long long>(len);
        for (long long i = 1; i <= times; ++i) {
            Value ch;
            Builtin(self, other, ch, builtin::string_char_at, text, static_cast<double>(i));
            const std::string c = wrap_text::TextOf(ch);
            // The whole line is measured again each time; the test adds the two widths.
            const double chWidth = BuiltinReal(self, other, builtin::string_width, ch);
            const double lineWidth = BuiltinReal(self, other, builtin::string_width, line.c_str());
            const bool hash = c == "#";
            if (Le(lineWidth + chWidth, width) && !hash) {
                line += c;
                out += c;
                continue;
            }
            line.clear();
            if (hash) {
                out += '\n';
            } else {
                line += c;
                out += '\n';
                out += c;
            }
        }
    }
    frame.Line(3);
    result->SetString(out.c_str());
    return result;
}
