// What the tests of the controller's step share: a run of the generated
// game through the real start-up with the controller's Step and the End
// Steps at the test's own dtr and a look at the controller right after its
// Step, built-ins called by name, and a routine of the test's in place of a
// built-in of the running game.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace controllerstep {

using gameharness::GameHarness;
namespace var = game::var;

constexpr int32_t kController = game::object::o_MainController;

inline std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d + 0.0);
    return text;
}

inline CInstance* Controller() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(kController);
    return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
}
inline bool IsController(const CInstance* self) { return self && self->objectIndex == kController; }

// A built-in by its name, with numbers, into `out`.
inline void CallValue(CInstance* self, const char* name, const std::vector<double>& numbers, script::Value& out) {
    out.Reset();
    int index = -1;
    if (!Function_FindIndex(name, &index)) return;
    std::vector<ScriptValue> args(numbers.size());
    std::vector<ScriptValue*> pointers;
    for (size_t i = 0; i < numbers.size(); ++i) {
        args[i].InitUnset();
        args[i].SetReal(numbers[i]);
        pointers.push_back(&args[i]);
    }
    CallBuiltinByIndex(self, self, *out, int(args.size()), index, pointers.data());
    for (ScriptValue& a : args) a.Free();
}
inline double Call(CInstance* self, const char* name, const std::vector<double>& numbers) {
    script::Value r;
    CallValue(self, name, numbers, r);
    return r->Kind() == kKindUnset || r->Kind() == kKindUndefined ? -99999 : r.Real();
}
inline std::string Matrix(const script::Value& m) {
    if (m.Get().Kind() != kKindArray) return "no array";
    std::string text;
    for (int32_t i = 0; i < 16; ++i) {
        const ScriptValue* e = m.Get().ArrayElementArg(i);
        text += (i ? " " : "") + (e ? Num(ScriptValue_ToReal(*e)) : std::string("missing"));
    }
    return text;
}

// A run of the generated game at the test's dtr in the controller's Step
// and the End Steps, with a look at the controller right after its Step.
struct StepRun {
    GameHarness harness;
    std::shared_ptr<double> dtr = std::make_shared<double>(1.0);
    std::function<void(int32_t frame)> before;
    std::function<void(int32_t frame, CInstance* controller)> afterStep;

    StepRun() {
        gametest::UseGameTable(harness);
        auto held = dtr;
        harness.WatchEvent(game::event::o_MainController_Step_0,
                           [held](CInstance*, CInstance*) { script::SetGlobal(var::dtr, *held); });
        harness.WatchEvent(game::event::o_Delta_Step_2, [this, held](CInstance* self, CInstance*) {
            script::SetGlobal(var::dtr, *held);
            if (IsController(self) && afterStep) afterStep(harness.FramesStarted() - 1, self);
        });
        harness.beforeFrame = [this](int32_t frame) {
            if (before) before(frame);
        };
    }
    std::string Run(int32_t frames) {
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 0) << harness.output;
        return harness.report;
    }
    // A run that is to end with the runtime's error: what it printed, the
    // error's report among it.
    std::string RunToItsError(int32_t frames) {
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 1) << harness.output;
        return harness.output;
    }
};

// A report's "key = value" lines by key; other lines are left out.
inline std::map<std::string, std::string> Lines(const std::string& report) {
    std::map<std::string, std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 3);
    }
    return lines;
}

// Puts a routine of the test's in place of a built-in of the running game.
inline void Replace(const char* name, BuiltinRoutine routine, BuiltinRoutine* original = nullptr) {
    int index = -1;
    ASSERT_TRUE(Function_FindIndex(name, &index) && index >= 0 && index < g_BuiltinTable.count) << name;
    if (original) *original = g_BuiltinTable.entries[index].routine;
    g_BuiltinTable.entries[index].routine = routine;
}

}  // namespace controllerstep
