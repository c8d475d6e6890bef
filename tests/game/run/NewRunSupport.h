// What the tests of the per-level reset and the new run share: a loading run
// with a look at the controller right after the step its pass ran in, the
// players the level's spawning makes, and readers for the texts, lists and
// 64-bit values the pass leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace newruntest {

namespace var = game::var;
using controllerstep::Num;

// A loading run whose afterPass sees the controller once, right after the
// step in which the tiles closed and the pass ran.
struct PassRun : loadingtest::LoadingRun {
    std::function<void(CInstance* controller)> afterPass;

    // Sees the controller as the level generator's Create finds it: the
    // reset done, the level not built yet.
    std::function<void(CInstance* controller)> atGenerator;

    PassRun() {
        BuildLevelInGenerator();
        harness.WatchEvent(game::event::o_LevelGenerator_Create_0, [this](CInstance*, CInstance*) {
            CInstance* c = runstatetest::Controller();
            if (c && atGenerator) atGenerator(c);
        });
        // What the players' inventory reset leaves (its row is stood in for
        // by one that sets nothing): nothing held that the closing's unlock
        // rules count or that acts at the level's start, no barbed wire.
        auto inner = before;
        before = [this, inner](int32_t frame) {
            using script::SetGlobal;
            if (frame == loadFrame) {
                loadingtest::NothingHeld(runstatetest::Controller());
                SetGlobal(var::artefact_splinter_found, -1);
            }
            if (inner) inner(frame);
        };
        // The pass makes the level generator, whose Create completes the
        // reset: the step it ran in is the first that ends with it complete.
        afterStep = [this](int32_t, CInstance* c) {
            using namespace script;
            if (passed_ || !Eq(Get(c, var::state), runstatetest::kLoadingState)) return;
            if (!Eq(Get(c, var::start_loading), 0) || !Eq(Get(c, var::reset_complete), 1)) return;
            passed_ = true;
            if (afterPass) afterPass(c);
        };
    }

private:
    bool passed_ = false;
};

inline std::string TextOf(const ScriptValue& v) {
    if (v.Kind() == kKindString) return v.GetStringText() ? v.GetStringText() : "";
    if (v.Kind() == kKindInt64) return "i" + std::to_string(ScriptValue_ToInt64(v));
    if (v.Kind() == kKindUnset || v.Kind() == kKindUndefined) return "unset";
    return Num(ScriptValue_ToReal(v));
}
inline std::string GlobalText(const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::ReadGlobal(v.slot, *value, element);
    return TextOf(*value);
}
inline std::string Text(CInstance* self, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    // A slot past the array reads as nothing here, as a test looks at it.
    Variable_GetValue_Direct(self, v.slot, element, *value);
    return TextOf(*value);
}
inline void SetGlobalText(const VariableRefEntry& v, const char* text) {
    script::Value value(text);
    script::WriteGlobal(v.slot, *value);
}
inline void SetGlobalInt64(const VariableRefEntry& v, int64_t n) {
    script::Value value;
    value->SetInt64(n);
    script::WriteGlobal(v.slot, *value);
}

// A global list's entries, "a,b,c".
inline std::string List(CInstance* self, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    using namespace script;
    Value list, entry;
    ReadGlobal(v.slot, *list, element);
    const double size = BuiltinReal(self, self, game::builtin::ds_list_size, list);
    std::string text;
    for (double i = 0; i < size; ++i) {
        Builtin(self, self, entry, game::builtin::ds_list_find_value, list, i);
        text += (i > 0 ? "," : "") + TextOf(*entry);
    }
    return text;
}
inline void FillList(CInstance* self, const VariableRefEntry& v, std::initializer_list<double> entries,
                     int32_t element = NoArrayIndex) {
    using namespace script;
    Value list, r;
    ReadGlobal(v.slot, *list, element);
    Builtin(self, self, r, game::builtin::ds_list_clear, list);
    for (double e : entries) Builtin(self, self, r, game::builtin::ds_list_add, list, e);
}

// Sets the run seed and seeds the controller's stream 0 as a run's entry does.
inline void SeedRun(CInstance* c, int64_t seed) {
    SetGlobalInt64(var::seed, seed);
    script::Value r;
    script::Script(c, c, r, game::row::InitiateGenerator, 0);
}

}  // namespace newruntest
