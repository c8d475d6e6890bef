// The reserved built-ins inside interpreter runs: a construction error thrown
// by "@@new@@" reaches the try statement's catch block, and the function
// object "@@script_ref@@" makes runs the script's code when called.
#include <gtest/gtest.h>

#include <string>

#include "engine/javascript/Intrinsics.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace intrinsicsinrunstest {

namespace si = standin;
using jstest::Value;

class IntrinsicsInRunsTest : public jstest::ObjectRuntimeTest {
protected:
    si::Interpreter vm;
};

TEST_F(IntrinsicsInRunsTest, AConstructionErrorReachesTheCatchBlock) {
    // TryHook's 4 is the index of the catch block in this list, so an instruction inserted before
    // it means changing that number too.
    CCode* code = vm.MakeCode({
        si::TryHook(4, -1),                     // 0
        si::PushNumber(3),                      // 1: not a constructor
        si::Builtin(JS_Intrinsic_New, 1),       // 2: throws
        si::Return(),                           // 3: skipped
        si::TryUnhook(),                        // 4: the catch block, the error on top
        si::SetLocal("e"),                      // 5
        si::FinishCatch(),                      // 6
        si::PushLocal("e"),                     // 7
        si::Return(),                           // 8
    });
    Value result;
    result.v.SetUndefined();
    vm.Run(code, result, m_global);
    ASSERT_EQ(result.v.Kind(), kKindObject);
    EXPECT_EQ(result.v.obj->prototype, TypeErrorPrototype);
    EXPECT_EQ(jstest::GetText(result.v.obj, "message"), "Trying to construct something which isn't an object");
    EXPECT_EQ(vm.deliveries, 1);
    EXPECT_EQ(JS_ExceptionPending, 0);
    EXPECT_TRUE(jstest::g_fatal.empty());
}

namespace {
CCode* g_scriptCode = nullptr;
bool LookupScript(int32_t index, CScript** script, CCode** code, const char** name) {
    // The code pointer doubles as a switch: while it is null even index 5 fails to resolve.
    if (index != 5 || !g_scriptCode) return false;
    // A static gives an address that stays valid after the return. No CScript lies behind it, so
    // nothing may read through the pointer.
    static int marker = 0;
    *script = reinterpret_cast<CScript*>(&marker);
    *code = g_scriptCode;
    *name = "Five";
    return true;
}
}  // namespace

TEST_F(IntrinsicsInRunsTest, AScriptReferenceCallsTheScriptsCode) {
    g_scriptCode = vm.MakeCode({si::PushNumber(42), si::Return()});
    JSScriptSource source;
    source.lookup = LookupScript;
    JS_SetScriptSource(source);
    Value reference;
    reference.v.SetReal(kCallIndexScriptBase + 5);
    Value function;
    function.v.SetUndefined();
    JS_Intrinsic_ScriptRef(function, nullptr, nullptr, 1, &reference.v);
    // The source is taken away before the first assertion, so a failed ASSERT cannot leave it
    // installed. The call further down then has to work from what the function object already
    // holds.
    JS_SetScriptSource(JSScriptSource{});
    g_scriptCode = nullptr;
    ASSERT_EQ(function.v.Kind(), kKindObject);
    ASSERT_EQ(function.v.obj->objectKind, kObjectKindFunction);

    Value typeName;
    typeName.v.SetUndefined();
    JS_Intrinsic_TypeOf(typeName, nullptr, nullptr, 1, &function.v);
    EXPECT_STREQ(typeName.v.GetStringText(), "function");

    Value out;
    out.v.SetUndefined();
    EXPECT_EQ(JS_CallFunction(m_global, out, static_cast<CScriptRef*>(function.v.obj), 0, nullptr), 0);
    EXPECT_EQ(out.v.Kind(), kKindReal);
    EXPECT_EQ(out.v.real, 42);
}

}  // namespace intrinsicsinrunstest
