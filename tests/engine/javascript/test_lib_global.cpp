// The global object's library values and functions, and the `tk` namespace
// of engine built-ins.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/BuiltinVariables.h"
#include "engine/code/Constants.h"
#include "engine/function/DsTables.h"
#include "engine/javascript/ExecContext.h"
#include "engine/javascript/GlobalObject.h"
#include "engine/javascript/Library.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace lib_global_test {

using jstest::Num;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

// What a routine reached through `tk` was called with.
struct SeenCall {
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    // Starts at -1 so that "not called" can be told from a call with no arguments.
    int argc = -1;
    int calls = 0;
};
// The built-in's signature has no room for a context pointer, so the record is global. Tests
// assign a fresh SeenCall before the calls they inspect.
SeenCall g_seen;

// Writes a recognisable 42 so that a test can also see the result travel back to the caller.
void RecordingBuiltin(ScriptValue& out, CInstance* self, CInstance* other, int argc, ScriptValue*) {
    g_seen.self = self;
    g_seen.other = other;
    g_seen.argc = argc;
    ++g_seen.calls;
    out.SetReal(42.0);
}

// Backing store shared by the getter and setter below, and by both variables registered with them.
double g_variableValue = 0.0;
bool ReadVariable(CInstance*, int32_t, ScriptValue& result) {
    result.SetReal(g_variableValue);
    return true;
}
bool WriteVariable(CInstance*, int32_t, const ScriptValue& value) {
    // The -1 marks a write that arrived as some other kind than a real, so a wrong conversion on
    // the way shows up in the stored value.
    g_variableValue = value.Kind() == kKindReal ? value.real : -1.0;
    return true;
}

class GlobalLibraryTest : public jstest::ObjectRuntimeTest {
protected:
    // Acts on flags recorded before registration. A table that already had entries is left as it
    // is, because emptying it would also remove entries other tests may rely on.
    void TearDown() override {
        // The registries are process-wide: only tables this test filled are emptied.
        if (m_emptyBuiltins) Function_FreeTable();
        if (m_emptyConstants) Constant_FreeAll();
        if (m_emptyVariables) Variable_BuiltIn_ResetTable();
        jstest::ObjectRuntimeTest::TearDown();
    }

    // Registers engine entries, then runs the global step again so `tk` holds them.
    void RebuildWithEngineTables() {
        // These three checks must come before the additions below, since afterwards no table is
        // empty and the teardown would clear nothing.
        m_emptyBuiltins = g_BuiltinTable.count == 0;
        m_emptyConstants = Constant_Count() == 0;
        m_emptyVariables = g_BuiltinVariableCount == 0;
        Function_Add("test_recording_builtin", RecordingBuiltin, 3);
        // A count of -1 declares a variable number of arguments.
        Function_Add("test_variadic_builtin", RecordingBuiltin, -1);
        // Deliberately has the name of the global object's link to itself, so a test can check
        // that the namespace leaves this constant out.
        Constant_AddReal("global", 99.0);
        Constant_AddReal("test_constant", 7.5);
        Variable_BuiltIn_Add("fps", ReadVariable, WriteVariable);
        Variable_BuiltIn_Add("x", ReadVariable, WriteVariable);  // per instance: not on tk
        JS_InitGlobal();
    }

    // Calls a global function with arguments (copies; the caller keeps its values).
    void CallGlobal(Value& out, const char* name, std::vector<ScriptValue> args) {
        Value function;
        JS_Get(m_global, function.Raw(), name);
        ASSERT_TRUE(JS_IsObjectOfKind(function.v, kObjectKindFunction)) << name;
        out.Raw().SetUndefined();
        // The global object is passed as `this`. Nothing is released here, unlike in the Date
        // tests, so string arguments need an owner in the calling test.
        JS_Call(m_global, out.v, function.v, static_cast<int>(args.size()), args.data());
    }

    static std::string PendingMessage() {
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "";
        return jstest::GetText(JS_PendingException.obj, "message");
    }

    // Looks the namespace up anew on every call, so a test that has rerun the global step gets the
    // object now in place. The pointer is borrowed; the global object keeps it alive.
    ZNObjectBase* Tk() {
        Value tk;
        JS_GetOwnProperty(m_global, tk.Raw(), "tk");
        return tk.v.Kind() == kKindObject ? tk.v.obj : nullptr;
    }

    // False means "leave the table alone", so a test that registers nothing changes nothing at
    // teardown.
    bool m_emptyBuiltins = false;
    bool m_emptyConstants = false;
    bool m_emptyVariables = false;
};

uint32_t Attributes(ZNObjectBase* object, const char* name) {
    Value cell;
    JS_GetOwnProperty(object, cell.Raw(), name);
    // A missing property gives 0xFF, which no test uses as a real attribute value, so absence can
    // be told from a property with no attributes (0).
    return cell.v.Kind() == kKindUnset ? 0xFFu : (cell.v.flags & kAttrMask);
}

TEST_F(GlobalLibraryTest, GlobalPropertiesHaveTheirAttributesAndLengths) {
    struct Row {
        const char* name;
        uint32_t attributes;
        int length;  // -1: not a function
    };
    // Attributes are written as bare numbers, which pins the bit values themselves and not just
    // the names of the constants.
    const Row rows[] = {
        {"undefined", 0, -1},        {"NaN", 0, -1},        {"Infinity", 0, -1},
        {"isNaN", 6, 0},             {"isFinite", 6, 0},    {"parseInt", 6, 0},
        {"parseFloat", 6, 0},        {"decodeURI", 6, 0},   {"decodeURIComponent", 6, 0},
        {"encodeURI", 6, 0},         {"encodeURIComponent", 6, 0},
        {"tk", 1, -1},               {"global", 1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Attributes(m_global, row.name), row.attributes);
        Value f;
        JS_Get(m_global, f.Raw(), row.name);
        // Compares two truth values: a row with a length must be a function, and a row with -1
        // must not be one.
        EXPECT_EQ(JS_IsObjectOfKind(f.v, kObjectKindFunction), row.length >= 0);
        if (row.length >= 0 && f.v.Kind() == kKindObject) {
            EXPECT_EQ(jstest::GetNumber(f.v.obj, "length"), row.length);
        }
    }
}

TEST_F(GlobalLibraryTest, ProcessWideValuesHaveTheirBitPatterns) {
    uint64_t bits;
    ASSERT_EQ(NaNValue.Kind(), kKindReal);
    std::memcpy(&bits, &NaNValue.real, sizeof bits);
    // The sign bit is clear and all the others are set. std::nan("") has a different pattern, and
    // NaN never compares equal, so the bytes have to be compared.
    EXPECT_EQ(bits, 0x7FFFFFFFFFFFFFFFull);
    ASSERT_EQ(InfinityValue.Kind(), kKindReal);
    std::memcpy(&bits, &InfinityValue.real, sizeof bits);
    EXPECT_EQ(bits, 0x7FF0000000000000ull);
    EXPECT_EQ(UndefinedValue.Kind(), kKindUndefined);
    Value nan;
    JS_Get(m_global, nan.Raw(), "NaN");
    ASSERT_EQ(nan.v.Kind(), kKindReal);
    EXPECT_TRUE(std::isnan(nan.v.real));
}

TEST_F(GlobalLibraryTest, GlobalObjectShapeAndNamespaceLinks) {
    ZNObjectBase* tk = Tk();
    ASSERT_NE(tk, nullptr);
    EXPECT_EQ(tk, JS_TkObject);
    // The global object's scope link leads to the namespace, and the chain ends there because the
    // namespace has no scope of its own.
    EXPECT_EQ(m_global->scope, tk);
    EXPECT_EQ(tk->scope, nullptr);
    EXPECT_TRUE(JS_HasClass(m_global, "Object"));
    EXPECT_TRUE(JS_HasClass(tk, "Object"));
    EXPECT_TRUE(m_global->IsExtensible());
    EXPECT_TRUE(tk->IsExtensible());
    Value self;
    JS_Get(m_global, self.Raw(), "global");
    ASSERT_EQ(self.v.Kind(), kKindObject);
    // The global object refers to itself, so the collection below also has to cope with a cycle.
    EXPECT_EQ(self.v.obj, m_global);
    // A full collection keeps the namespace through the global object.
    Collect();
    EXPECT_EQ(Tk(), tk);
    // Reads the object's contents after the collection, since an unchanged pointer alone would not
    // show that it is still alive.
    EXPECT_TRUE(JS_HasClass(tk, "Object"));
}

TEST_F(GlobalLibraryTest, IsNaNAndIsFinite) {
    struct Row {
        const char* function;
        int argc;
        ScriptValue argument;
        bool expected;
    };
    // These own the two strings. The rows hold bare copies that release nothing, so the owners
    // must outlive the loop.
    Value text12, textAbc;
    text12.v = Str("12");
    textAbc.v = Str("abc");
    // Arguments are converted to a number first: undefined and "abc" become NaN, "12" becomes 12.
    // No argument acts like undefined, and rows with argc 0 ignore their argument column.
    const Row rows[] = {
        {"isNaN", 0, Undef(), true},
        {"isNaN", 1, Undef(), true},
        {"isNaN", 1, text12.v, false},
        {"isNaN", 1, textAbc.v, true},
        {"isNaN", 1, Num(std::nan("")), true},
        {"isNaN", 1, Num(INFINITY), false},
        {"isFinite", 0, Undef(), false},
        {"isFinite", 1, Num(INFINITY), false},
        {"isFinite", 1, Num(-INFINITY), false},
        {"isFinite", 1, Num(std::nan("")), false},
        {"isFinite", 1, Num(-3.5), true},
        {"isFinite", 1, text12.v, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.function) + " argc " + std::to_string(row.argc));
        Value out;
        std::vector<ScriptValue> args;
        if (row.argc > 0) args.push_back(row.argument);
        CallGlobal(out, row.function, args);
        ASSERT_EQ(out.v.Kind(), kKindBool);
        // A boolean carries its truth value in the real member, with 0 for false.
        EXPECT_EQ(out.v.real != 0.0, row.expected);
    }
}

// Shared by both parser tables; the parseFloat test does not look at the radix fields.
struct ParseRow {
    const char* text;  // null: no arguments at all
    bool hasRadix;
    double radix;
    double expected;  // NaN: NaN expected
};

TEST_F(GlobalLibraryTest, ParseIntTable) {
    const double nan = std::nan("");
    // Reading stops at the first character that is no digit in the radix: "0x1A" in radix 10 gives
    // 0, "19" in radix 8 gives 1. The radix is cut to an integer, so 16.9 reads "ff" as 15 * 16 +
    // 15 = 255; 0 behaves as if absent, and 1, 37 and -5 give NaN. 4294967297 is 2^32 + 1 and
    // would become 1 in 32 bits.
    const ParseRow rows[] = {
        {nullptr, false, 0, nan},
        {"  42abc", false, 0, 42},
        {"-0x1A", false, 0, -26},
        {"+0x1a", false, 0, 26},
        {"0x1A", true, 16, 26},
        {"0x1A", true, 10, 0},
        {"z", true, 36, 35},
        {"Z", true, 36, 35},
        {"12", true, 1, nan},
        {"12", true, 37, nan},
        {"12", true, -5, nan},
        {"12", true, 0, 12},
        {"", false, 0, nan},
        {"abc", false, 0, nan},
        {"-", false, 0, nan},
        {"0x", false, 0, nan},
        {"\t\n\f\r 7", false, 0, 7},
        {"\v7", false, 0, nan},
        {"4294967297", false, 0, 4294967297.0},
        {"-4294967297", false, 0, -4294967297.0},
        {"1010", true, 2, 10},
        {"19", true, 8, 1},
        {"ff", true, 16.9, 255},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "<no arguments>");
        Value out, text;
        std::vector<ScriptValue> args;
        if (row.text) {
            // The Value owns the string for this round, and the vector only borrows it for the
            // call.
            text.v = Str(row.text);
            args.push_back(text.v);
            if (row.hasRadix) args.push_back(Num(row.radix));
        }
        CallGlobal(out, "parseInt", args);
        ASSERT_EQ(out.v.Kind(), kKindReal);
        if (std::isnan(row.expected)) EXPECT_TRUE(std::isnan(out.v.real)) << out.v.real;
        else EXPECT_EQ(out.v.real, row.expected);
    }
}

TEST_F(GlobalLibraryTest, ParseFloatTable) {
    const double nan = std::nan("");
    // Differs from parseInt in skipping a leading vertical tab. A number too large for a double
    // gives NaN, not infinity; infinity comes only from the word, in either case. One too small
    // gives 0, and hexadecimal is accepted.
    const ParseRow rows[] = {
        {nullptr, false, 0, nan},
        {"3.5e2x", false, 0, 350},
        {".5", false, 0, 0.5},
        {"  -2.25", false, 0, -2.25},
        {"\v1.5", false, 0, 1.5},
        {"1e999", false, 0, nan},
        {"-1e999", false, 0, nan},
        {"1e-999", false, 0, 0},
        {"Infinity", false, 0, INFINITY},
        {"-infinity", false, 0, -INFINITY},
        {"0x10", false, 0, 16},
        {"", false, 0, nan},
        {"x1", false, 0, nan},
    };
    for (const ParseRow& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "<no arguments>");
        Value out, text;
        std::vector<ScriptValue> args;
        if (row.text) {
            text.v = Str(row.text);
            args.push_back(text.v);
        }
        CallGlobal(out, "parseFloat", args);
        ASSERT_EQ(out.v.Kind(), kKindReal);
        if (std::isnan(row.expected)) EXPECT_TRUE(std::isnan(out.v.real)) << out.v.real;
        else EXPECT_EQ(out.v.real, row.expected);
    }
}

TEST_F(GlobalLibraryTest, ParsersConvertNonStringsThroughTheirText) {
    struct Row {
        const char* function;
        ScriptValue argument;
        double expected;
    };
    // 12.75 becomes the text "12.75", where parseInt stops at the point. The -0.0 row compares
    // equal to 0 as well, so the sign of that result is not tested. Neither true nor undefined has
    // a text that starts a number.
    const Row rows[] = {
        {"parseInt", Num(12.75), 12},
        {"parseInt", Num(-0.5), -0.0},
        {"parseFloat", Num(12.75), 12.75},
        {"parseInt", jstest::Bool(true), std::nan("")},
        {"parseFloat", Undef(), std::nan("")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.function);
        Value out;
        CallGlobal(out, row.function, {row.argument});
        ASSERT_EQ(out.v.Kind(), kKindReal);
        if (std::isnan(row.expected)) EXPECT_TRUE(std::isnan(out.v.real));
        else EXPECT_EQ(out.v.real, row.expected);
    }
}

TEST_F(GlobalLibraryTest, UriFunctionsThrowUnimplemented) {
    for (const char* name : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"}) {
        SCOPED_TRACE(name);
        // Clears the previous function's exception, so the pending flag checked below belongs to
        // this call.
        JS_ResetExceptionState();
        Value out, text;
        text.v = Str("x");
        CallGlobal(out, name, {text.v});
        ASSERT_TRUE(JS_ExceptionPending);
        ASSERT_EQ(JS_PendingException.Kind(), kKindObject);
        // Identifies the error type by its prototype object instead of by a name that a script
        // could change.
        EXPECT_EQ(JS_PendingException.obj->prototype, ReferenceErrorPrototype);
        EXPECT_EQ(PendingMessage(), "unimplemented function");
    }
    // Leaves no exception pending for the teardown.
    JS_ResetExceptionState();
}

TEST_F(GlobalLibraryTest, UndefinedIsReplaceableButNaNAndInfinityAreNot) {
    // A define while the global object is extensible: the undefined cell counts as missing.
    jstest::PutCell(m_global, "undefined", Num(3), kAttrAll);
    // The define replaced both the value and the attributes, and with all attributes set the
    // ordinary write of 5 below succeeds too.
    EXPECT_EQ(jstest::GetNumber(m_global, "undefined"), 3);
    EXPECT_EQ(Attributes(m_global, "undefined"), kAttrAll);
    EXPECT_NE(JS_PutProperty(m_global, Num(5), "undefined", false), 0);
    EXPECT_EQ(jstest::GetNumber(m_global, "undefined"), 5);
    // The return value is ignored; what counts is that the write leaves NaN, and Infinity after
    // it, unchanged.
    JS_PutProperty(m_global, Num(5), "NaN", false);
    JS_PutProperty(m_global, Num(5), "Infinity", false);
    EXPECT_TRUE(std::isnan(jstest::GetNumber(m_global, "NaN")));
    EXPECT_EQ(jstest::GetNumber(m_global, "Infinity"), INFINITY);
}

TEST_F(GlobalLibraryTest, NamespaceHoldsBuiltinsConstantsAndGlobalVariables) {
    RebuildWithEngineTables();
    ZNObjectBase* tk = Tk();
    ASSERT_NE(tk, nullptr);
    // Every built-in of the table, with its argument count as "length".
    for (int32_t i = 0; i < g_BuiltinTable.count; ++i) {
        const BuiltinEntry& entry = g_BuiltinTable.entries[i];
        SCOPED_TRACE(entry.name);
        Value f;
        JS_GetOwnProperty(tk, f.Raw(), entry.name);
        ASSERT_TRUE(JS_IsObjectOfKind(f.v, kObjectKindFunction));
        EXPECT_EQ(f.v.flags & kAttrMask, kAttrEnumerable);
        // Includes the variadic entry, whose length is -1 exactly as registered.
        EXPECT_EQ(jstest::GetNumber(f.v.obj, "length"), entry.argCount);
    }
    EXPECT_EQ(jstest::GetNumber(tk, "test_constant"), 7.5);
    EXPECT_EQ(Attributes(tk, "test_constant"), kAttrEnumerable);
    EXPECT_EQ(Attributes(tk, "global"), 0xFFu) << "the constant named global is not copied";
    // A global built-in variable is an accessor running the engine's getter and setter.
    EXPECT_EQ(Attributes(tk, "fps"), kAttrEnumerable);
    // Set after the namespace was built, so reading 30 shows that the getter runs on access; a
    // value copied at set-up would still be 0.
    g_variableValue = 30.0;
    EXPECT_EQ(jstest::GetNumber(tk, "fps"), 30.0);
    JS_PutProperty(tk, Num(12.0), "fps", false);
    // Exactly 12 also shows that the setter received a real, since any other kind would have
    // stored -1.
    EXPECT_EQ(g_variableValue, 12.0);
    EXPECT_EQ(Attributes(tk, "x"), 0xFFu) << "per-instance variables stay off the namespace";
}

TEST_F(GlobalLibraryTest, NamespaceBuiltinsRunWithTheRunningCodesSelfAndOther) {
    RebuildWithEngineTables();
    ZNObjectBase* tk = Tk();
    ASSERT_NE(tk, nullptr);
    Value f;
    JS_Get(tk, f.Raw(), "test_recording_builtin");
    ASSERT_TRUE(JS_IsObjectOfKind(f.v, kObjectKindFunction));

    // No bytecode runs: the global object, never `this`.
    g_seen = SeenCall{};
    Value out;
    out.Raw().SetUndefined();
    // `this` is the namespace here, yet the expectations below want the global object as both self
    // and other.
    EXPECT_EQ(JS_Call(tk, out.v, f.v, 0, nullptr), 0);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.self, JS_AsSelf(m_global));
    EXPECT_EQ(g_seen.other, JS_AsSelf(m_global));
    EXPECT_EQ(out.v.real, 42.0);

    // Inside a run: that run's self and other.
    static ZNObjectBase* s_self;
    static ZNObjectBase* s_other;
    // The pointers are static so that the lambda below can use them without capturing anything.
    s_self = jstest::NewObject();
    s_other = jstest::NewObject();
    VMInterpreterHooks hooks;
    hooks.runningSelfOther = [](CInstance** self, CInstance** other) {
        *self = JS_AsSelf(s_self);
        *other = JS_AsSelf(s_other);
        return true;
    };
    // The hooks are process-wide. The old ones are put back right after the call, because the
    // calls further down expect to run outside any bytecode again.
    const VMInterpreterHooks previous = VM_SetInterpreterHooks(hooks);
    g_seen = SeenCall{};
    JS_Call(tk, out.v, f.v, 0, nullptr);
    VM_SetInterpreterHooks(previous);
    EXPECT_EQ(g_seen.self, JS_AsSelf(s_self));
    EXPECT_EQ(g_seen.other, JS_AsSelf(s_other));

    // A variable count ("length" -1) gets exactly the arguments passed.
    Value variadic;
    JS_Get(tk, variadic.Raw(), "test_variadic_builtin");
    ASSERT_TRUE(JS_IsObjectOfKind(variadic.v, kObjectKindFunction));
    EXPECT_EQ(jstest::GetNumber(variadic.v.obj, "length"), -1);
    ScriptValue two[] = {Num(1), Num(2)};
    g_seen = SeenCall{};
    JS_Call(tk, out.v, variadic.v, 2, two);
    // The count is passed on as it is, neither padded nor cut.
    EXPECT_EQ(g_seen.argc, 2);
    EXPECT_EQ(g_seen.self, JS_AsSelf(m_global));

    // Library functions keep `this` as their self.
    CScriptRef* plain = jstest::NativeFunction(RecordingBuiltin, 0);
    ASSERT_NE(plain, nullptr);
    g_seen = SeenCall{};
    JS_Call(tk, out.v, jstest::Obj(plain), 0, nullptr);
    EXPECT_EQ(g_seen.self, JS_AsSelf(tk));
}

TEST_F(GlobalLibraryTest, DsListClearWithoutArgumentReportsTheArgumentError) {
    // Noted before registering, for the same reason as in RebuildWithEngineTables, and handed to
    // the teardown flag below.
    const bool emptyBefore = g_BuiltinTable.count == 0;
    Function_DsList_Register();
    // Run after the registration, because the namespace is filled from the table as it stands at
    // this moment.
    JS_InitGlobal();
    m_emptyBuiltins = emptyBefore;
    ZNObjectBase* tk = Tk();
    ASSERT_NE(tk, nullptr);
    Value f;
    JS_Get(tk, f.Raw(), "ds_list_clear");
    ASSERT_TRUE(JS_IsObjectOfKind(f.v, kObjectKindFunction));
    EXPECT_EQ(jstest::GetNumber(f.v.obj, "length"), 1);
    // Drops errors collected during set-up, so the first entry below comes from this call.
    jstest::g_fatal.clear();
    Value out;
    out.Raw().SetUndefined();
    // Declares one argument but gets none and a null array. The missing argument must be reported
    // as undefined, not read from memory.
    JS_Call(tk, out.v, f.v, 0, nullptr);
    ASSERT_FALSE(jstest::g_fatal.empty());
    EXPECT_NE(jstest::g_fatal.front().find("argument 1 incorrect type (undefined)"), std::string::npos)
        << jstest::g_fatal.front();
}

}  // namespace lib_global_test
