// Scripts in the real script table for the tests of modules that run a
// script by index: each of the first kRecordedScripts compiled rows hands its
// own index, self, other and result to one recorder the test gives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <utility>

#include "engine/code/Calls.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptTable.h"

namespace scripttest {

using ScriptRecorder = void (*)(int32_t script, CInstance* self, CInstance* other, ScriptValue* result);
inline ScriptRecorder g_recorder = nullptr;
inline constexpr int32_t kRecordedScripts = 8;

template <int32_t N>
ScriptValue* RecordedScript(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    if (g_recorder) g_recorder(N, self, other, result);
    return result;
}

template <int32_t... N>
constexpr auto RecordedRows(std::integer_sequence<int32_t, N...>) {
    return std::array<ScriptTableEntry, sizeof...(N)>{ScriptTableEntry{"scr", RecordedScript<N>, nullptr}...};
}
inline constexpr auto kRecordedRows = RecordedRows(std::make_integer_sequence<int32_t, kRecordedScripts>{});

// Scripts 0 to kRecordedScripts - 1, each calling `recorder` when run.
inline void PutRecordedScripts(ScriptRecorder recorder) {
    g_recorder = recorder;
    ASSERT_TRUE(Script_BeginLoad(kRecordedScripts));
    for (int32_t i = 0; i < kRecordedScripts; ++i) {
        CScript* script = new CScript("scr");
        script->compiledRow = &kRecordedRows[size_t(i)];
        Script_Put(i, script);
    }
}
inline void FreeRecordedScripts() {
    Script_FreeAll();
    g_recorder = nullptr;
}

}  // namespace scripttest
