// The JSON object as scripts reach it: parse turning json-c's trees into
// objects and Arrays (integers in 64 bits, json-c's depth limit, its error
// texts) and stringify through json_encode's conversion ("%lf" numbers,
// cycles written as null).
#include <cmath>
#include <string>
#include <vector>

#include <algorithm>

#include "engine/javascript/Json.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace lib_json_test {

using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

// Raises a RangeError and leaves the result unwritten. Since parse's own failures are TypeErrors
// or SyntaxErrors, the class of a caught exception tells whether the conversion or parse raised
// it.
void ThrowingToString(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowRangeError("from toString"); }

class LibJsonTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        // The base fixture comes first, because the lookup below reads m_global.
        jstest::ObjectRuntimeTest::SetUp();
        Value v;
        JS_Get(m_global, v.Raw(), "JSON");
        ASSERT_EQ(v.v.Kind(), kKindObject);
        // Only the raw pointer is kept. v ends with SetUp, so the object lives on through the
        // global object's JSON property.
        m_json = v.v.obj;
    }

    // Calls JSON[name] with `this` JSON; the arguments are consumed.
    void Call(const char* name, std::vector<ScriptValue> args, Value& out) {
        Value function;
        JS_Get(m_json, function.Raw(), name);
        // A failed ASSERT leaves only this helper. The calling test goes on with out as it was
        // before the call.
        ASSERT_TRUE(JS_IsCallable(function.v)) << name;
        ScriptValue& result = out.Raw();
        // A Value can be reused across calls. Starting again at undefined keeps a call that throws
        // before writing a result from showing the previous one.
        result.SetUndefined();
        JS_Call(m_json, result, function.v, static_cast<int>(args.size()), args.data());
        // The arguments are released only after the call has read them, so a caller must neither
        // free nor reuse what it passed in.
        for (ScriptValue& v : args) v.Free();
    }
    // The text travels as a C string, so an embedded NUL would cut it short.
    void Parse(const std::string& text, Value& out) { Call("parse", {Str(text.c_str())}, out); }
    std::string Stringify(std::vector<ScriptValue> args) {
        Value out;
        Call("stringify", std::move(args), out);
        EXPECT_EQ(out.v.Kind(), kKindString);
        return out.v.GetStringText() ? out.v.GetStringText() : "<none>";
    }

    // Makes an object reachable from the global object under a fresh name: kept0, then kept1 and
    // so on. The counter matters, since reusing a name would replace the object held before.
    void Keep(ZNObjectBase* object) {
        const std::string name = "kept" + std::to_string(m_kept++);
        jstest::PutCell(m_global, name.c_str(), Obj(object), kAttrAll);
    }

    static std::string PendingName() {
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "<none>";
        return jstest::GetText(JS_PendingException.obj, "name");
    }
    static std::string PendingMessage() {
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "<none>";
        return jstest::GetText(JS_PendingException.obj, "message");
    }

    // Own property names, sorted (listing follows the slot map, not the order of addition).
    static std::vector<std::string> Names(ZNObjectBase* object, bool enumerableOnly) {
        std::vector<std::string> names;
        JS_PropertyIterator it;
        // With enumerableOnly false the hidden properties are listed too, which the check of
        // JSON's own methods depends on.
        it.Start(object, enumerableOnly);
        Value name;
        while (it.Next(name.Raw())) names.emplace_back(name.v.GetStringText() ? name.v.GetStringText() : "");
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs JSON.parse on an object argument inside a script's try block: the
    // name and message of what its catch block received.
    std::string CaughtFromParse(ZNObjectBase* argument) {
        standin::Interpreter vm;
        std::string caught = "<nothing>";
        // The 5 given to TryHook is the index of the catch step, so a step added or removed before
        // it means changing that number. Without a throw, steps 3 and 4 end the run ahead of the
        // catch block and caught keeps "<nothing>".
        CCode* code = vm.MakeCode({
            standin::TryHook(5, -1),             // 0
            standin::PushObject(argument),       // 1
            standin::Builtin(JS_JSON_parse, 1),  // 2
            standin::TryUnhook(),                // 3
            standin::Return(),                   // 4
            standin::Do([&caught](standin::Run& r) {  // 5: the catch block
                ScriptValue thrown = r.Pop();
                caught = thrown.Kind() == kKindObject ? jstest::GetText(thrown.obj, "name") + ": " +
                                                            jstest::GetText(thrown.obj, "message")
                                                      : "<no object>";
                // Released only now, after both texts have been copied into caught.
                thrown.Free();
            }),
            standin::FinishCatch(),  // 6
            standin::Return(),
        });
        Value out;
        out.Raw().SetUndefined();
        // JSON is passed as `this`, as in Call, so both ways of reaching parse see the same
        // receiver.
        vm.Run(code, out.v, m_json);
        return caught;
    }

    // The element i of an Array as read by index.
    static void Element(ZNObjectBase* array, int i, Value& out) { JS_GetIndexed(Obj(array), Num(i), out.Raw()); }

    // Borrowed: the global object's property keeps it alive, and no test releases it.
    ZNObjectBase* m_json = nullptr;
    int m_kept = 0;
};

// ---------------------------------------------------------------------------
// The object

TEST_F(LibJsonTest, JsonHoldsParseAndStringifyAsHiddenMethods) {
    EXPECT_TRUE(JS_HasClass(m_json, "JSON"));
    EXPECT_EQ(m_json->prototype, JS_ObjectPrototype);
    Value cell;
    // The property cell itself is read here, because the attribute flags are what is being
    // checked.
    JS_OrdinaryGetOwnProperty(m_global, cell.Raw(), "JSON");
    EXPECT_EQ(cell.v.flags & kAttrMask, 0u);
    EXPECT_EQ(Names(m_json, false), (std::vector<std::string>{"parse", "stringify"}));
    for (const char* name : {"parse", "stringify"}) {
        JS_OrdinaryGetOwnProperty(m_json, cell.Raw(), name);
        EXPECT_EQ(cell.v.flags & kAttrMask, kAttrHidden) << name;
        ASSERT_EQ(cell.v.Kind(), kKindObject) << name;
        // Both methods report a length of 0, even though parse and stringify read an argument.
        EXPECT_EQ(jstest::GetNumber(cell.v.obj, "length"), 0) << name;
    }
}

// ---------------------------------------------------------------------------
// parse

TEST_F(LibJsonTest, ParseMakesObjectsWithListedMembersAndArraysWithUnlistedElements) {
    Value out;
    Parse(R"({"a":1,"b":[true,null,"x"]})", out);
    ASSERT_FALSE(JS_ExceptionPending);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    ZNObjectBase* object = out.v.obj;
    EXPECT_TRUE(JS_HasClass(object, "Object"));
    EXPECT_EQ(object->prototype, JS_ObjectPrototype);
    EXPECT_EQ(jstest::GetNumber(object, "a"), 1);
    EXPECT_EQ(Names(object, true), (std::vector<std::string>{"a", "b"}));
    Value cell;
    JS_OrdinaryGetOwnProperty(object, cell.Raw(), "a");
    // Members carry the full attribute set while Array elements below are hidden. That difference
    // decides what an enumerable listing shows.
    EXPECT_EQ(cell.v.flags & kAttrMask, kAttrAll);

    Value b;
    JS_Get(object, b.Raw(), "b");
    ASSERT_EQ(b.v.Kind(), kKindObject);
    ZNObjectBase* array = b.v.obj;
    EXPECT_TRUE(JS_HasClass(array, "Array"));
    EXPECT_EQ(jstest::GetNumber(array, "length"), 3);
    Value e;
    Element(array, 0, e);
    EXPECT_EQ(e.v.Kind(), kKindReal);  // a number, not a bool
    // JSON true arrives as the number 1, so its boolean kind is lost at this point.
    EXPECT_EQ(e.v.real, 1);
    EXPECT_EQ(e.v.flags & kAttrMask, kAttrHidden);
    Element(array, 1, e);
    // JSON null becomes undefined, yet the element still counts towards the length of 3.
    EXPECT_EQ(e.v.Kind(), kKindUndefined);
    Element(array, 2, e);
    EXPECT_STREQ(e.v.GetStringText(), "x");
    // The Array has three elements and still lists nothing, since each of them is hidden.
    EXPECT_TRUE(Names(array, true).empty());
}

TEST_F(LibJsonTest, ParseMakesEveryMemberAtEveryLevel) {
    Value out;
    Parse(R"({"z":1,"a":2,"m":{"y":3,"b":4}})", out);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    // The keys stand in the text as z, a, m. The alphabetical order here comes from Names, so this
    // checks that the members exist and says nothing about their order.
    EXPECT_EQ(Names(out.v.obj, true), (std::vector<std::string>{"a", "m", "z"}));
    Value m;
    JS_Get(out.v.obj, m.Raw(), "m");
    ASSERT_EQ(m.v.Kind(), kKindObject);
    EXPECT_EQ(Names(m.v.obj, true), (std::vector<std::string>{"b", "y"}));
    EXPECT_EQ(jstest::GetNumber(m.v.obj, "b"), 4);
}

TEST_F(LibJsonTest, ParseReadsScalarsAndIntegersIn64Bits) {
    // The large integers are picked so that narrowing would show. 4294967297 is 2^32 + 1 and would
    // become 1 in 32 bits, and 1099511627776 is 2^40 and would become 0. 9007199254740993 is 2^53
    // + 1, which no double holds, so it reads as its neighbour ending in 992. 18446744073709551615
    // is above the signed 64-bit maximum and must not be clamped to it; as a double it is 2^64.
    const struct {
        const char* text;
        double number;  // NaN: a string or undefined is expected
        const char* string;
    } cases[] = {
        {"true", 1, nullptr},
        {"false", 0, nullptr},
        {" 7 ", 7, nullptr},
        {"-0", 0, nullptr},
        {"1.5e3", 1500, nullptr},
        {"2147483647", 2147483647.0, nullptr},
        {"2147483648", 2147483648.0, nullptr},
        {"-2147483649", -2147483649.0, nullptr},
        {"4294967297", 4294967297.0, nullptr},
        {"1099511627776", 1099511627776.0, nullptr},
        {"-1099511627776", -1099511627776.0, nullptr},
        {"9007199254740993", 9007199254740992.0, nullptr},
        {"18446744073709551615", 18446744073709551615.0, nullptr},
        {R"("s")", NAN, "s"},
        {R"("a\u00e9b")", NAN, "a\xc3\xa9" "b"},
        {"null", NAN, nullptr},
    };
    for (const auto& c : cases) {
        Value out;
        Parse(c.text, out);
        EXPECT_FALSE(JS_ExceptionPending) << c.text;
        // The string is tested first because string rows also carry NaN as their number. NaN
        // without a string then means undefined, as in the "null" row.
        if (c.string) {
            EXPECT_STREQ(out.v.GetStringText(), c.string) << c.text;
        } else if (std::isnan(c.number)) {
            EXPECT_EQ(out.v.Kind(), kKindUndefined) << c.text;
        } else {
            ASSERT_EQ(out.v.Kind(), kKindReal) << c.text;
            // This comparison treats -0 and 0 as equal, so the "-0" row does not check the sign.
            EXPECT_EQ(out.v.real, c.number) << c.text;
        }
    }
}

TEST_F(LibJsonTest, ParseErrorsAreSyntaxErrorsWithTheTokenersTexts) {
    // The brackets balance, so nesting is the only reason for this text to fail. Offset 32 in the
    // expected message is the 33rd opening bracket, the first one past the limit.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    // Two kinds of failure are told apart. If the parser stops with text left over, the message
    // gives the zero-based offset: in "1 2" the blank at 1 is skipped and the 2 at offset 2 is
    // reported. If the text runs out first, as with "[1,2" or "nul", the message has no position.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"1 2", "JSON.parse - unexpected non-whitespace character at pos 2 of input"},
        {R"({"a":1} x)", "JSON.parse - unexpected non-whitespace character at pos 8 of input"},
        {"[1]x", "JSON.parse - unexpected non-whitespace character at pos 3 of input"},
        {"undefined", "JSON.parse - unexpected non-whitespace character at pos 0 of input"},
        // json-c stops at its depth limit of 32, before the end of the text.
        {deep, "JSON.parse - unexpected non-whitespace character at pos 32 of input"},
        {"[1,2", "JSON.parse - error parsing input data"},
        {"", "JSON.parse - error parsing input data"},
        {"   ", "JSON.parse - error parsing input data"},
        {R"({"a":)", "JSON.parse - error parsing input data"},
        {"nul", "JSON.parse - error parsing input data"},
    };
    for (const auto& c : cases) {
        // An exception stays pending after each case, so it is cleared before the next one to keep
        // a stale error from satisfying the checks.
        JS_ResetExceptionState();
        Value out;
        out.v.SetReal(-5);
        Call("parse", {Str(c.text.c_str())}, out);
        EXPECT_EQ(PendingName(), "SyntaxError") << c.text;
        EXPECT_EQ(PendingMessage(), c.message) << c.text;
    }
}

TEST_F(LibJsonTest, ParseWithoutArgumentParsesTheTextUndefined) {
    Value out;
    // The missing argument gives the same error as the text "undefined" in the table above: its
    // first letter starts no JSON value, hence position 0.
    Call("parse", {}, out);
    EXPECT_EQ(PendingName(), "SyntaxError");
    EXPECT_EQ(PendingMessage(), "JSON.parse - unexpected non-whitespace character at pos 0 of input");
}

TEST_F(LibJsonTest, NestingWithinTheTokenersLimitParses) {
    // 32 levels in all: 31 Arrays and the number.
    const int depth = 31;
    Value out;
    Parse(std::string(depth, '[') + "5" + std::string(depth, ']'), out);
    ASSERT_FALSE(JS_ExceptionPending) << PendingMessage();
    Value level;
    // level walks down the nest while out goes on holding the outermost Array, so the inner ones
    // stay reachable during the walk.
    level.v.CopyFrom(out.v);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(level.v.Kind(), kKindObject) << i;
        ASSERT_EQ(jstest::GetNumber(level.v.obj, "length"), 1) << i;
        Value next;
        Element(level.v.obj, 0, next);
        // next ends with each pass, so its value has to be taken over into level before the loop
        // goes round.
        level.Raw().CopyFrom(next.v);
    }
    // After 31 steps inwards all the Arrays are used up and only the number is left.
    ASSERT_EQ(level.v.Kind(), kKindReal);
    EXPECT_EQ(level.v.real, 5);
}

TEST_F(LibJsonTest, AnArgumentWithoutTextIsATypeErrorAndAThrowPassesThrough) {
    ZNObjectBase* noText = jstest::NewObject();
    Keep(noText);
    // Own properties that are numbers hide the inherited valueOf and toString. Neither can be
    // called, so the conversion to text finds no primitive.
    jstest::PutCell(noText, "valueOf", Num(1), kAttrAll);
    jstest::PutCell(noText, "toString", Num(2), kAttrAll);
    Value out;
    Call("parse", {Obj(noText)}, out);
    EXPECT_EQ(PendingName(), "TypeError");
    EXPECT_EQ(PendingMessage(), "Could not convert JSON.parse argument to string before parsing");

    JS_ResetExceptionState();
    // The same failure is repeated inside a script's try block, to see that the error reaches the
    // catch block with its name and message intact.
    EXPECT_EQ(CaughtFromParse(noText),
              "TypeError: Could not convert JSON.parse argument to string before parsing");

    JS_ResetExceptionState();
    // Cleared here so that the check at the end of the test speaks only for the run with the
    // throwing toString.
    jstest::g_fatal.clear();
    ZNObjectBase* throwing = jstest::NewObject();
    Keep(throwing);
    CScriptRef* f = jstest::NativeFunction(ThrowingToString);
    ASSERT_NE(f, nullptr);
    // A RangeError in the catch block shows that the conversion's exception was passed on and not
    // replaced by parse's TypeError.
    jstest::PutCell(throwing, "toString", Obj(f), kAttrAll);
    // The conversion's own exception, the parse never runs.
    EXPECT_EQ(CaughtFromParse(throwing), "RangeError: from toString");
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(LibJsonTest, AnArgumentIsConvertedToTextFirst) {
    Value out;
    Call("parse", {Num(42)}, out);
    ASSERT_EQ(out.v.Kind(), kKindReal);
    // The number goes in, becomes the text "42" and is parsed back into a number.
    EXPECT_EQ(out.v.real, 42);
}

TEST_F(LibJsonTest, JsonAndHeldParsedTreesSurviveAFullCollection) {
    Value out;
    Parse(R"({"list":[{"k":"v"},[1,2]],"n":3})", out);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    // The root is tied to the global object before the collection. The list, its object and the
    // inner Array are then reachable through it.
    Keep(out.v.obj);
    Collect();
    Value json;
    JS_Get(m_global, json.Raw(), "JSON");
    ASSERT_EQ(json.v.Kind(), kKindObject);
    // Comparing pointers shows that the same object is still in place, not merely one that looks
    // like it.
    EXPECT_EQ(json.v.obj, m_json);
    EXPECT_TRUE(JS_HasClass(m_json, "JSON"));
    Value list;
    JS_Get(out.v.obj, list.Raw(), "list");
    ASSERT_EQ(list.v.Kind(), kKindObject);
    Value first;
    Element(list.v.obj, 0, first);
    ASSERT_EQ(first.v.Kind(), kKindObject);
    EXPECT_EQ(jstest::GetText(first.v.obj, "k"), "v");
    Value second;
    Element(list.v.obj, 1, second);
    ASSERT_EQ(second.v.Kind(), kKindObject);
    EXPECT_EQ(jstest::GetNumber(second.v.obj, "length"), 2);
}

// ---------------------------------------------------------------------------
// stringify

TEST_F(LibJsonTest, StringifyPrintsJsonCsDefaultForm) {
    struct Case {
        std::vector<ScriptValue> args;
        const char* text;
    };
    std::vector<Case> cases;
    // "%lf" prints six decimals, so even a whole number such as 5 comes out as 5.000000.
    cases.push_back({{Num(5)}, "5.000000"});
    cases.push_back({{Num(-0.25)}, "-0.250000"});
    cases.push_back({{Num(2147483648.0)}, "2147483648.000000"});
    cases.push_back({{Str("s")}, "\"s\""});
    cases.push_back({{Str("a\"b")}, "\"a\\\"b\""});
    cases.push_back({{Undef()}, "null"});
    // Leaving the argument out is the same as passing undefined.
    cases.push_back({{}, "null"});
    // A boolean passed directly keeps its kind and prints as true, unlike one that has been
    // through parse and become a number.
    cases.push_back({{jstest::Bool(true)}, "true"});
    // Stringify frees the arguments it is given, so each row can be used just once.
    for (Case& c : cases) EXPECT_EQ(Stringify(std::move(c.args)), c.text);
}

TEST_F(LibJsonTest, StringifyListsEnumerableOwnPropertiesOnly) {
    ZNObjectBase* object = jstest::NewObject();
    Keep(object);
    ScriptValue text = Str("x");
    jstest::PutCell(object, "b", text, kAttrAll);
    // This releases the test's own hold on the string. The cell must have its own, because the
    // text is read again below.
    text.Free();
    jstest::PutCell(object, "hidden", Num(2), kAttrHidden);
    // Writable alone does not make a property enumerable, so this one is left out just like the
    // hidden one.
    jstest::PutCell(object, "alsoHidden", Num(3), kAttrWritable);
    EXPECT_EQ(Stringify({Obj(object)}), R"({ "b": "x" })");
}

TEST_F(LibJsonTest, StringifyOfACycleWritesTheRepeatedObjectAsNull) {
    ZNObjectBase* outer = jstest::NewObject();
    Keep(outer);
    ZNObjectBase* inner = jstest::NewObject();
    jstest::PutCell(outer, "inner", Obj(inner), kAttrAll);
    // This closes the loop: outer.inner.back is outer again. When the conversion comes back to
    // outer while still writing it, null takes its place and the recursion ends.
    jstest::PutCell(inner, "back", Obj(outer), kAttrAll);
    EXPECT_EQ(Stringify({Obj(outer)}), R"({ "inner": { "back": null } })");

    ZNObjectBase* self = jstest::NewObject();
    Keep(self);
    // The shortest cycle, an object that is its own member.
    jstest::PutCell(self, "self", Obj(self), kAttrAll);
    EXPECT_EQ(Stringify({Obj(self)}), R"({ "self": null })");
}

TEST_F(LibJsonTest, StringifyOfAParsedObjectGivesItsMembersBack) {
    Value parsed;
    Parse(R"({"c":{"a":1099511627776}})", parsed);
    ASSERT_EQ(parsed.v.Kind(), kKindObject);
    // The members return but the text differs from the one parsed: the integer 2^40 has become a
    // double and gains six decimals.
    EXPECT_EQ(Stringify({Obj(parsed.v.obj)}), R"({ "c": { "a": 1099511627776.000000 } })");
    Parse(R"({"d":false})", parsed);
    ASSERT_EQ(parsed.v.Kind(), kKindObject);
    // parse turned false into the number 0, so stringify can no longer write it as false.
    EXPECT_EQ(Stringify({Obj(parsed.v.obj)}), R"({ "d": 0.000000 })");
}

}  // namespace lib_json_test
