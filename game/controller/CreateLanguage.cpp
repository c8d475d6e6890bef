// The second phase of the controller's creation: the game's first language
// from the system's, on the desktop platform only. The texts loaded later
// in the same creation follow lan_number; a saved language replaces it.
#include <cstring>

#include "game/common/GameScript.h"
#include "game/controller/ControllerCreate.h"

namespace controller {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

struct LanguageCode {
    const char* code;  // as os_get_language gives it
    double index;      // lan_number
};
// In the order they are tried. Turkish (3) has texts but is never detected.
const LanguageCode kCodes[] = {
    {"ru", 1}, {"de", 2}, {"pt", 4}, {"pl", 5}, {"zh", 6}, {"es", 7}, {"fr", 8}, {"ko", 9}, {"ja", 10},
};

bool TextEquals(const ScriptValue& value, const char* text) {
    if (value.Kind() != kKindString || !value.str || !value.str->text) return false;
    const size_t n = std::strlen(text);
    return size_t(value.str->length) == n && std::memcmp(value.str->text, text, n) == 0;
}

}  // namespace

double LanguageIndexFor(double osType, const ScriptValue& code) {
    if (!script::Eq(osType, 0)) return 0;
    for (const LanguageCode& c : kCodes)
        if (TextEquals(code, c.code)) return c.index;
    return 0;
}

void CreateLanguage(CInstance* self, CInstance* other, script::Frame& frame) {
    frame.Line(110);
    const double osType = script::Get(self, var::os_type);
    if (!script::Eq(osType, 0)) return;
    frame.Line(111);
    script::Value code;
    script::Builtin(self, other, code, builtin::os_get_language);
    // One test and one store per code, as the lines run.
    int32_t line = 112;
    for (const LanguageCode& c : kCodes) {
        frame.Line(line);
        if (TextEquals(code.Get(), c.code)) {
            frame.Line(line + 1);
            script::SetGlobal(var::lan_number, c.index);
            return;
        }
        line += 2;
    }
}

}  // namespace controller
