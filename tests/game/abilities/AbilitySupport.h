// What the ability tests share: numbers as four decimals, making and
// destroying instances, the statement a script is at, and a report's lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"

namespace abilitytest {

// Four decimals, without a negative zero.
inline std::string F(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", d);
    std::string s = text;
    return s == "-0.0000" ? "0.0000" : s;
}
using gametest::Make;
inline void DestroyAll(CInstance* by, int32_t object) {
    script::BuiltinReal(by, by, game::builtin::instance_destroy, object);
}
// The statement a script is at, when it is the running one.
inline int32_t LineOf(const char* script) {
    const StackTraceRecord* head = StackTrace_Head();
    return head && head->name && std::strcmp(head->name, script) == 0 ? head->line : -1;
}
inline std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

}  // namespace abilitytest
