// Shared pieces of the conversion and comparison tests: a recording
// default-value routine and wrapper routines, installed for one test and
// restored afterwards, and a console that keeps what it is given.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace convtest {

// What the default-value routine answers: its status and, when Done, a copy of result.
struct DefaultValueScript {
    int status = ConversionStatus_Failed;
    ScriptValue result{};
    std::vector<int> hints;
    std::vector<ZNObjectBase*> objects;  // in the order they were asked
};
inline DefaultValueScript g_default;

inline int RecordingDefaultValue(ScriptValue& out, const ScriptValue& object, int hint) {
    g_default.hints.push_back(hint);
    g_default.objects.push_back(object.obj);
    if (g_default.status == ConversionStatus_Done) {
        if (g_default.result.Kind() == kKindUnset)
            out.CopyFrom(object);  // no answer set: the object itself
        else
            out.CopyFrom(g_default.result);
    }
    return g_default.status;
}

struct WrapperCall {
    int wrapper;
    ScriptValue primitive;  // plain copy; strings are not kept past the call
    std::string text;
};
inline std::vector<WrapperCall> g_wrapped;
inline ZNObjectBase* g_wrapperObject = nullptr;

template <int Wrapper>
int RecordingWrapper(ScriptValue& out, const ScriptValue& primitive) {
    const char* text = primitive.GetStringText();
    g_wrapped.push_back({Wrapper, primitive, text ? text : ""});
    out.InitUnset();
    out.SetObject(g_wrapperObject);
    return ConversionStatus_Done;
}

// Keeps every text written to it.
class RecordingConsole final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        char buffer[512];
        std::vsnprintf(buffer, sizeof buffer, fmt, args);
        text += buffer;
    }
    std::string text;
};

class ConversionTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        jstest::ObjectRuntimeTest::SetUp();
        g_default = DefaultValueScript{};
        g_default.result.InitUnset();
        g_wrapped.clear();
        m_oldDefault = JS_SetDefaultValueHook(RecordingDefaultValue);
        for (int i = 0; i < 3; ++i) m_oldWrappers[i] = JS_SetWrapperHook(static_cast<JS_WrapperKind>(i), nullptr);
    }
    void TearDown() override {
        g_default.result.Free();
        g_default.result.InitUnset();
        JS_SetDefaultValueHook(m_oldDefault);
        for (int i = 0; i < 3; ++i) JS_SetWrapperHook(static_cast<JS_WrapperKind>(i), m_oldWrappers[i]);
        jstest::ObjectRuntimeTest::TearDown();
    }

    void InstallWrappers(ZNObjectBase* object) {
        g_wrapperObject = object;
        JS_SetWrapperHook(JS_WrapNumber, RecordingWrapper<JS_WrapNumber>);
        JS_SetWrapperHook(JS_WrapString, RecordingWrapper<JS_WrapString>);
        JS_SetWrapperHook(JS_WrapBoolean, RecordingWrapper<JS_WrapBoolean>);
    }

    // The default-value routine answers status, with a copy of result when Done.
    static void DefaultValueGives(int status, const ScriptValue& result) {
        g_default.status = status;
        g_default.result.Free();
        g_default.result.InitUnset();
        g_default.result.CopyFrom(result);
    }

    // A bare object the tests convert (its default value comes from the recording
    // routine). These tests never collect, so nothing needs to root it.
    static ZNObjectBase* NewBareObject() { return ZNObjectBase_Alloc(0, kKindUnset, false); }

    // Whether a runtime error containing the text was reported.
    static bool Reported(const std::string& text) {
        for (const std::string& s : jstest::g_fatal)
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    JS_DefaultValueHook m_oldDefault = nullptr;
    JS_WrapperHook m_oldWrappers[3] = {};
};

inline ScriptValue Kind(uint32_t kind) {
    ScriptValue v;
    v.InitUnset();
    v.kind = kind;
    return v;
}
inline ScriptValue I32(int32_t i) {
    ScriptValue v;
    v.InitUnset();
    v.SetInt32(i);
    return v;
}
inline ScriptValue I64(int64_t i) {
    ScriptValue v;
    v.InitUnset();
    v.SetInt64(i);
    return v;
}
inline ScriptValue Null() { return Kind(kKindNull); }

}  // namespace convtest
