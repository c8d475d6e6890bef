// Calling registered built-ins by name in tests: arguments of numbers or
// texts, the result as a value, a number or a text, the check that a call
// leaves its result undefined, the registered argument count of a name, and
// the check of a run of registered names with their counts in their order.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ScriptValue.h"

namespace builtincall {

// A built-in argument: a number or a text.
struct Arg {
    Arg(double d) : number(d) {}                      // NOLINT(google-explicit-constructor)
    Arg(int d) : number(d) {}                         // NOLINT(google-explicit-constructor)
    Arg(const char* s) : isString(true), text(s) {}   // NOLINT(google-explicit-constructor)
    Arg(std::string s) : isString(true), text(std::move(s)) {}  // NOLINT(google-explicit-constructor)
    bool isString = false;
    double number = 0.0;
    std::string text;

    // A fresh value of the argument (the caller frees it).
    ScriptValue ToValue() const {
        ScriptValue v{};
        v.kind = kKindUndefined;
        if (isString) v.SetString(text.c_str());
        else v.SetReal(number);
        return v;
    }
};

// One registered name with its argument count (-1: any number).
struct Row {
    const char* name;
    int argCount;
};

// The routine registered under a name; nullptr when there is none.
inline BuiltinRoutine RoutineOf(const char* name) {
    int index = -1;
    if (!Function_FindIndex(name, &index)) return nullptr;
    BuiltinRoutine routine = nullptr;
    Function_GetEntry(index, nullptr, &routine, nullptr);
    return routine;
}

// The registered argument count of a name (-2 when it is not registered).
inline int RegisteredCount(const char* name) {
    int index = -1;
    if (!Function_FindIndex(name, &index)) return -2;
    int argCount = -2;
    Function_GetEntry(index, nullptr, nullptr, &argCount);
    return argCount;
}

// Runs a routine on the arguments (made here and freed after the call); the
// result starts undefined and is the caller's to free.
inline ScriptValue CallRoutine(BuiltinRoutine routine, const std::vector<Arg>& args, CInstance* self = nullptr,
                               CInstance* other = nullptr) {
    ScriptValue result{};
    result.SetUndefined();
    std::vector<ScriptValue> values;
    values.reserve(args.size());
    for (const Arg& a : args) values.push_back(a.ToValue());
    routine(result, self, other, static_cast<int>(values.size()), values.empty() ? nullptr : values.data());
    for (ScriptValue& v : values) v.Free();
    return result;
}

// Runs the built-in registered under the name; a failure and an undefined
// result when there is none. The result is the caller's to free.
inline ScriptValue Call(const char* name, const std::vector<Arg>& args, CInstance* self = nullptr,
                        CInstance* other = nullptr) {
    BuiltinRoutine routine = RoutineOf(name);
    if (routine == nullptr) {
        ADD_FAILURE() << "no built-in " << name;
        ScriptValue result{};
        result.SetUndefined();
        return result;
    }
    return CallRoutine(routine, args, self, other);
}

// Takes a result: its number (a failure and NaN when it is not a real).
inline double TakeReal(ScriptValue& r, const char* name) {
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindReal)) << name;
    const double d = r.Kind() == kKindReal ? r.real : std::nan("");
    r.Free();
    return d;
}

// Takes a result: its text (a failure and "<not a string>" when it is not one).
inline std::string TakeText(ScriptValue& r, const char* name) {
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindString)) << name;
    std::string s = r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return s;
}

// The call's result as a real.
inline double Real(const char* name, const std::vector<Arg>& args, CInstance* self = nullptr,
                   CInstance* other = nullptr) {
    ScriptValue r = Call(name, args, self, other);
    return TakeReal(r, name);
}

// The call's result as a text.
inline std::string Text(const char* name, const std::vector<Arg>& args, CInstance* self = nullptr,
                        CInstance* other = nullptr) {
    ScriptValue r = Call(name, args, self, other);
    return TakeText(r, name);
}

// A call that returns nothing: its result stays undefined.
inline void ExpectUndefined(const char* name, const std::vector<Arg>& args, CInstance* self = nullptr,
                            CInstance* other = nullptr) {
    ScriptValue r = Call(name, args, self, other);
    EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined)) << name;
    r.Free();
}

// The table holds these rows in this order from index `from` on: each name
// with its count and a routine.
inline void ExpectRegisteredRows(std::span<const Row> rows, int from = 0) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int argCount = -99;
        Function_GetEntry(from + static_cast<int>(i), &name, &routine, &argCount);
        ASSERT_NE(name, nullptr) << "at " << from + static_cast<int>(i);
        EXPECT_STREQ(name, rows[i].name) << "at " << from + static_cast<int>(i);
        EXPECT_EQ(argCount, rows[i].argCount) << rows[i].name;
        EXPECT_NE(routine, nullptr) << rows[i].name;
    }
}

}  // namespace builtincall
