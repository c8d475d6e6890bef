// Shared by the value tests: values described by table rows, built into
// storage that releases them, and the fatal-handler texts they raise.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"

namespace valtest {

inline std::vector<std::string> g_errors;
inline void RecordFatal(const char* text) { g_errors.emplace_back(text); }
// Every text raised since the last clear, joined with " | ".
inline std::string Errors() {
    std::string all;
    for (const std::string& e : g_errors) all += (all.empty() ? "" : " | ") + e;
    return all;
}

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline const double kInf = std::numeric_limits<double>::infinity();

// Plain values of one kind (nothing to release).
inline ScriptValue MakeReal(double d) {
    ScriptValue v{};
    v.SetReal(d);
    return v;
}
inline ScriptValue MakeInt32(int32_t i) {
    ScriptValue v{};
    v.SetInt32(i);
    return v;
}
inline ScriptValue MakeInt64(int64_t i) {
    ScriptValue v{};
    v.SetInt64(i);
    return v;
}

// A value described by a table row.
struct ValueRow {
    uint32_t kind;
    double num;
    int64_t i;
    const char* text;
    const char* label;
};
inline ValueRow R(double d) { return {kKindReal, d, 0, nullptr, "real"}; }
inline ValueRow B(double d) { return {kKindBool, d, 0, nullptr, "bool"}; }
inline ValueRow I(int32_t v) { return {kKindInt32, 0, v, nullptr, "int32"}; }
inline ValueRow L(int64_t v) { return {kKindInt64, 0, v, nullptr, "int64"}; }
inline ValueRow S(const char* t) { return {kKindString, 0, 0, t, "string"}; }
inline ValueRow NullText() { return {kKindString, 0, 1, nullptr, "null text"}; }
inline ValueRow NullRecord() { return {kKindString, 0, 0, nullptr, "no record"}; }
inline ValueRow U() { return {kKindUndefined, 0, 0, nullptr, "undefined"}; }
inline ValueRow Unset() { return {kKindUnset, 0, 0, nullptr, "unset"}; }
inline ValueRow P(int64_t address) { return {kKindPtr, 0, address, nullptr, "ptr"}; }
inline ValueRow O(int64_t address) { return {kKindObject, 0, address, nullptr, "object"}; }
inline ValueRow A() { return {kKindArray, 0, 0, nullptr, "array"}; }
inline ValueRow Other(uint32_t kind) { return {kind, 0, 0, nullptr, "other"}; }

// Builds the row's value into storage that holds nothing. A string row with a
// text (or the null-text row) gets a record; the no-record row gets none. An
// array row is a one-element array holding real 1.
inline void Build(ScriptValue& v, const ValueRow& s) {
    v.bits = 0;
    v.flags = 0;
    v.kind = s.kind;
    switch (s.kind) {
        case kKindReal:
        case kKindBool:
            v.real = s.num;
            break;
        case kKindString:
            if (s.text || s.i == 1) {
                v.kind = kKindReal;
                v.SetString(s.text);  // a null text when i == 1
            }
            break;
        case kKindArray:
            v.kind = kKindReal;
            v.ArrayElementForWrite(0)->SetReal(1.0);
            break;
        default:
            v.i64 = s.i;
            break;
    }
}

// A value that releases what it holds.
struct Val {
    ScriptValue v{};
    explicit Val(const ValueRow& s) { Build(v, s); }
    Val() { Build(v, U()); }
    ~Val() { v.Free(); }
    Val(const Val&) = delete;
    Val& operator=(const Val&) = delete;
};

}  // namespace valtest
