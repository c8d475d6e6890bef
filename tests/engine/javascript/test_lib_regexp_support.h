// Shared by the RegExp and String pattern tests: a fixture that makes
// regexps and text objects, runs routines, spells results and catches the
// debug console's lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/RegExp.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace regexp_test {

using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

// The text of a value as the tests spell results: Arrays "[a,b]" with
// "u" for undefined, null "null", numbers by %g, strings bare.
inline std::string Spell(const ScriptValue& v) {
    switch (v.Kind()) {
        case kKindUndefined: return "undefined";
        case kKindNull: return "null";
        case kKindUnset: return "<unset>";
        case kKindBool: return v.real != 0 ? "true" : "false";
        case kKindReal: {
            char text[32];
            std::snprintf(text, sizeof text, "%g", v.real);
            return text;
        }
        case kKindString: return v.GetStringText() ? v.GetStringText() : "";
        case kKindObject: {
            if (!JS_HasClass(v.obj, "Array")) return "{}";
            const double length = jstest::GetNumber(v.obj, "length");
            std::string text = "[";
            for (int i = 0; i < static_cast<int>(length); ++i) {
                Value e;
                JS_GetIndexed(v, Num(i), e.Raw());
                if (i) text += ",";
                text += e.v.Kind() == kKindUndefined ? "u" : Spell(e.v);
            }
            return text + "]";
        }
        default: return "?";
    }
}

// toString of the text objects: their "text" property.
inline void TextObjectToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    Value text;
    JS_Get(JS_This(self), text.Raw(), "text");
    result.Assign(text.v);
}

class RegExpTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        ObjectRuntimeTest::SetUp();
        m_oldDebug = Console_SetDebug(&m_debug);
    }
    void TearDown() override {
        Console_SetDebug(m_oldDebug);
        ObjectRuntimeTest::TearDown();
    }

    // Keeps an object reachable from the global object.
    void Keep(ZNObjectBase* object) {
        const std::string name = "kept" + std::to_string(m_kept++);
        jstest::PutCell(m_global, name.c_str(), Obj(object), kAttrAll);
    }

    // new RegExp(pattern, flags) (flags null: left out); null when it threw.
    ZNObjectBase* MakeRegExp(const char* pattern, const char* flags = nullptr) {
        std::vector<ScriptValue> args{Str(pattern)};
        if (flags) args.push_back(Str(flags));
        Value out;
        Call(JS_RegExp_Construct, nullptr, args, out);
        if (out.v.Kind() != kKindObject) return nullptr;
        Keep(out.v.obj);
        return out.v.obj;
    }

    // An object whose text is the given one (String methods take their text from `this`).
    ZNObjectBase* TextObject(const std::string& text) {
        ZNObjectBase* object = jstest::NewObject();
        ScriptValue t = Str(text.c_str());
        jstest::PutCell(object, "text", t, kAttrAll);
        t.Free();
        JS_AddNativeFunction(object, "toString", TextObjectToString, 0, kAttrHidden);
        Keep(object);
        return object;
    }

    // Runs a routine; the arguments are consumed, the result is the caller's.
    static void Call(BuiltinRoutine routine, ZNObjectBase* self, std::vector<ScriptValue> args, Value& out) {
        ScriptValue& result = out.Raw();
        result.SetUndefined();
        routine(result, JS_AsSelf(self), JS_AsSelf(self), static_cast<int>(args.size()), args.data());
        for (ScriptValue& v : args) v.Free();
    }

    // "TypeError: text" for the pending error, "" when none is pending.
    static std::string Pending() {
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "";
        return jstest::GetText(JS_PendingException.obj, "name") + ": " +
               jstest::GetText(JS_PendingException.obj, "message");
    }

    std::string DebugText() const { return m_debug.Text() ? m_debug.Text() : ""; }

    TErrStreamConsole m_debug;
    tagIConsole* m_oldDebug = nullptr;
    int m_kept = 0;
};

}  // namespace regexp_test
