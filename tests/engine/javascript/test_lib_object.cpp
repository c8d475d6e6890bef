// Object.prototype and the Object constructor: their set-up, Object called
// and constructed, the Object functions and the Object.prototype methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/javascript/Library.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace lib_object_test {

using jstest::Bool;
using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

// Builds a null cell by hand: InitUnset puts the fresh cell into a defined state, then the kind
// alone marks it as null. Object.create is one place where this matters, since it accepts null as
// a prototype but rejects undefined.
ScriptValue Null() {
    ScriptValue v;
    v.InitUnset();
    v.kind = kKindNull;
    return v;
}

// Makes a cell of the int64 kind, which Num does not produce in these tests. The difference is
// visible: Num(5) passed to JS_ObjectFunction is boxed, while Int64(5) ends in the runtime's fatal
// error.
ScriptValue Int64(int64_t i) {
    ScriptValue v;
    v.InitUnset();
    v.i64 = i;
    v.kind = kKindInt64;
    return v;
}

// Makes a 32-bit integer cell. The called and the constructing form of Object treat this kind
// differently: the call hands the wrapper a real, the construct hands it a Boolean.
ScriptValue Int32(int32_t i) {
    ScriptValue v;
    v.InitUnset();
    v.i32 = i;
    v.kind = kKindInt32;
    return v;
}

// A stand-in wrapper: a plain object recording the primitive's kind and number.
int g_wrapCalls = 0;
// Matches the wrapper hook signature, so it can replace any of the three wrappers. Its object
// carries the primitive's kind in "kind", which lets a test see what the runtime passed after its
// own conversions and not only what the test supplied.
int FakeWrapper(ScriptValue& out, const ScriptValue& primitive) {
    ++g_wrapCalls;
    JS_InitOrdinaryObject(out);
    // JS_InitOrdinaryObject reports nothing here, so the cell itself is checked before obj is
    // dereferenced.
    if (out.Kind() != kKindObject || !out.obj) return ConversionStatus_Failed;
    out.obj->className = "Wrapped";
    out.obj->AddInt("kind", primitive.Kind(), 7);
    // Reals and Booleans both keep their number in the real field, so Bool(true) is recorded as 1.
    // A string gets no "n", and a test on one can check only "kind".
    if (primitive.Kind() == kKindReal || primitive.Kind() == kKindBool) out.obj->AddReal("n", primitive.real, 7);
    return ConversionStatus_Done;
}

// A native toString that raises. Its message differs from the library's own texts, so a test can
// tell whether the original error came through or was replaced by another.
void ThrowBoom(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowTypeError("boom"); }

int g_toStringCalls = 0;
ZNObjectBase* g_toStringThis = nullptr;
// A native toString that counts its calls and remembers the object it ran on, so that a test can
// prove toLocaleString dispatches to the object's own method with the right this.
void RecordToString(ScriptValue& out, CInstance* self, CInstance*, int, ScriptValue*) {
    ++g_toStringCalls;
    g_toStringThis = JS_This(self);
    out.SetString("recorded");
}

// Fixture for tests that call the library's native routines directly from C++. A test builds
// objects with the jstest helpers, runs a routine through CallStatic or CallMethod, inspects the
// out cell and then drains the error state with TakeMessage. CaughtMessage takes the other route,
// through a script with a catch block. Tests that replace the wrapper hooks rely on TearDown to
// put the saved ones back.
class LibObjectTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        // The base set-up runs first. The counters are globals shared by the tests in this file,
        // so they are cleared here to keep one test's calls from counting in the next.
        ObjectRuntimeTest::SetUp();
        g_wrapCalls = 0;
        g_toStringCalls = 0;
        g_toStringThis = nullptr;
    }
    void TearDown() override {
        // The slots are number, string, Boolean, in the order both Use functions fill them. The
        // hooks go back before the base class tears the runtime down.
        JS_SetWrapperHook(JS_WrapNumber, m_savedWrappers[0]);
        JS_SetWrapperHook(JS_WrapString, m_savedWrappers[1]);
        JS_SetWrapperHook(JS_WrapBoolean, m_savedWrappers[2]);
        ObjectRuntimeTest::TearDown();
    }

    // Every wrapper makes a recording object (the real ones belong to their own steps).
    void UseFakeWrappers() {
        m_savedWrappers[0] = JS_SetWrapperHook(JS_WrapNumber, FakeWrapper);
        m_savedWrappers[1] = JS_SetWrapperHook(JS_WrapString, FakeWrapper);
        m_savedWrappers[2] = JS_SetWrapperHook(JS_WrapBoolean, FakeWrapper);
        m_faked = true;
    }
    // Without wrappers installed by their steps, every wrap fails.
    void UseFailingWrappers() {
        m_savedWrappers[0] = JS_SetWrapperHook(JS_WrapNumber, FailingWrapper);
        m_savedWrappers[1] = JS_SetWrapperHook(JS_WrapString, FailingWrapper);
        m_savedWrappers[2] = JS_SetWrapperHook(JS_WrapBoolean, FailingWrapper);
    }
    static int FailingWrapper(ScriptValue&, const ScriptValue&) { return ConversionStatus_Failed; }

    // Reads the constructor from its process-wide value, not from the global "Object", so it still
    // works after a test has cleared that global. The pointer is borrowed, and null when the value
    // holds no object.
    static ZNObjectBase* Ctor() {
        return ObjectConstructorValue.Kind() == kKindObject ? ObjectConstructorValue.obj : nullptr;
    }
    // Looks a name up on owner and returns it as a function, or null when the owner, the cell or
    // the function kind is missing. Callers can therefore use a single null check to mean that no
    // such function exists.
    static CScriptRef* Function(ZNObjectBase* owner, const char* name) {
        if (!owner) return nullptr;
        ScriptValue* cell = owner->FindSlotByName(name);
        // The kind check has to come before the cast, because only an object of the function kind
        // may be treated as a CScriptRef.
        if (!cell || !JS_IsObjectOfKind(*cell, kObjectKindFunction)) return nullptr;
        return static_cast<CScriptRef*>(cell->obj);
    }
    // Runs an Object function (this = the constructor) into out; the arguments are released after.
    static void CallStatic(Value& out, const char* name, std::vector<ScriptValue> args) {
        // The result goes through out because ASSERT_NE needs a function returning void. A failed
        // assertion leaves only this helper, so the calling test goes on with whatever out held
        // before.
        CScriptRef* f = Function(Ctor(), name);
        ASSERT_NE(f, nullptr) << name;
        // Resetting out first matters when a test reuses one Value: a routine that raises without
        // writing a result then leaves undefined, not the previous call's answer.
        out.Raw().SetUndefined();
        f->routine(out, JS_AsSelf(Ctor()), nullptr, static_cast<int>(args.size()), args.data());
        // The cells passed in are given up to this call, so a caller needing the same string twice
        // must create it twice, as OwnPropertyTests does with Str(c.name).
        for (ScriptValue& a : args) a.Free();
    }
    // Runs an Object.prototype method with the given this into out; the arguments are released after.
    static void CallMethod(Value& out, const char* name, ZNObjectBase* self, std::vector<ScriptValue> args) {
        // The method is taken from Object.prototype itself, so a property of the same name on self
        // does not change which routine runs. That is how toLocaleString can be tested on an
        // object with its own toString.
        CScriptRef* f = Function(JS_ObjectPrototype, name);
        ASSERT_NE(f, nullptr) << name;
        out.Raw().SetUndefined();
        // self may be null; EveryMethodWithoutThisRaisesTheTypeError uses that to run the methods
        // without a this object.
        f->routine(out, JS_AsSelf(self), nullptr, static_cast<int>(args.size()), args.data());
        for (ScriptValue& a : args) a.Free();
    }
    // The message of the pending error ("" when none), then a clean state.
    static std::string TakeMessage() {
        // The text is copied into a std::string before the reset, so the result does not depend on
        // the error object afterwards. An empty result is also how tests assert that nothing was
        // raised.
        std::string message;
        if (JS_ExceptionPending && JS_PendingException.Kind() == kKindObject && JS_PendingException.obj)
            message = jstest::GetText(JS_PendingException.obj, "message");
        JS_ResetExceptionState();
        // This also empties the fatal list, so a test that wants to examine g_fatal must do so
        // before calling TakeMessage.
        jstest::g_fatal.clear();
        return message;
    }
    // Builds a complete data descriptor: the four fields are present even when false, so no case
    // made here depends on defaults for absent fields. The call takes over value, and a caller
    // passing a fresh cell such as Str("v") must not free it.
    static ZNObjectBase* Descriptor(ScriptValue value, bool writable, bool enumerable, bool configurable) {
        ZNObjectBase* d = jstest::NewObject();
        jstest::PutCell(d, "value", value, 7);
        jstest::PutCell(d, "writable", Bool(writable), 7);
        jstest::PutCell(d, "enumerable", Bool(enumerable), 7);
        jstest::PutCell(d, "configurable", Bool(configurable), 7);
        value.Free();  // the descriptor holds its own reference
        return d;
    }
    // Names as listed (slot-map order, which is not the order of adding).
    static std::vector<std::string> OwnNames(ZNObjectBase* object) {
        // The list includes non-enumerable names and leaves out inherited ones. The exact lists
        // expected of Object.prototype, whose names are hidden, and of a plain object with three
        // definitions depend on both.
        std::vector<std::string> names;
        JS_PropertyIterator it;
        it.Start(object, false);
        Value name;
        while (it.Next(name.Raw())) names.emplace_back(name.v.GetStringText() ? name.v.GetStringText() : "");
        return names;
    }
    // Takes its argument by value, so the caller's list keeps its order. Sorting both sides turns
    // a comparison into one of exact contents, where a missing, extra or repeated name still
    // fails.
    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs an Object.prototype method inside a script with a catch block:
    // the caught error's message ("" when none) and the result's kind.
    static std::string CaughtMessage(const char* name, ZNObjectBase* self, std::vector<ScriptValue> args,
                                     uint32_t* resultKind) {
        // This function returns a string, which rules out ASSERT_NE; the expectation records the
        // failure and the explicit return keeps a null function from being called.
        CScriptRef* f = Function(JS_ObjectPrototype, name);
        EXPECT_NE(f, nullptr) << name;
        if (!f) return "";
        standin::Interpreter vm;
        std::string message;
        // Position 0 installs the hook, 1 calls the method, 2 is the handler the hook names, and 3
        // closes the catch. Inserting a step means adjusting the 2. The steps capture locals by
        // reference, which is sound because vm.Run finishes before this function returns.
        CCode* code = vm.MakeCode({standin::TryHook(2, -1), standin::Do([&](standin::Run&) {
                                       Value out;
                                       out.Raw().SetUndefined();
                                       f->routine(out, JS_AsSelf(self), nullptr, static_cast<int>(args.size()),
                                                  args.data());
                                       *resultKind = out.v.Kind();
                                   }),
                                   standin::Do([&](standin::Run& r) {
                                       // The handler takes the thrown value off the run's stack
                                       // and so has to free it, after the message has been copied
                                       // out.
                                       ScriptValue e = r.Pop();
                                       if (e.Kind() == kKindObject && e.obj) message = jstest::GetText(e.obj, "message");
                                       e.Free();
                                   }),
                                   standin::FinishCatch()});
        Value result;
        result.Raw().SetUndefined();
        vm.Run(code, result);
        return message;
    }
    // The elements of an Array as texts.
    static std::vector<std::string> Elements(const Value& array) {
        // An empty list can mean an array without elements, but also a value that is no object or
        // has no element store. Where that difference matters, check the kind or the "length" as
        // well.
        std::vector<std::string> texts;
        if (array.v.Kind() != kKindObject || !array.v.obj) return texts;
        ZNObjectBase* store = JS_ElementStoreOf(array.v.obj);
        if (!store) return texts;
        for (int64_t i = 0; i < ElementStore_Length(store); ++i) {
            const ScriptValue* e = ElementStore_Entry(store, i);
            texts.emplace_back(e && e->GetStringText() ? e->GetStringText() : "<none>");
        }
        return texts;
    }
    // Returns only the attribute bits of the cell's flags. A missing property gives 0xFF, which
    // keeps it apart from the 0 of a property that is neither writable, enumerable nor
    // configurable.
    static uint32_t Attributes(ZNObjectBase* object, const char* name) {
        ScriptValue* cell = object->FindSlotByName(name);
        return cell ? (cell->flags & kAttrMask) : 0xFF;
    }

    // Previous hooks for number, string and Boolean, in that order, filled by whichever Use
    // function the test calls.
    JS_WrapperHook m_savedWrappers[3] = {nullptr, nullptr, nullptr};
    bool m_faked = false;
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(LibObjectTest, PrototypeIsTheChainRootWithItsMethodsInOrder) {
    ZNObjectBase* proto = JS_ObjectPrototype;
    ASSERT_NE(proto, nullptr);
    EXPECT_EQ(proto->prototype, nullptr);
    EXPECT_TRUE(proto->IsExtensible());
    // The root has the class "[[Object]]", whereas objects made by calling Object have "Object".
    // ToStringNamesTheClass shows the same difference in its text, "[object [[Object]]]".
    EXPECT_TRUE(JS_HasClass(proto, "[[Object]]"));
    ASSERT_NE(JS_FunctionPrototype, nullptr);
    EXPECT_EQ(JS_FunctionPrototype->prototype, proto);

    const std::vector<std::string> expected = {"constructor",    "toString",      "toLocaleString",      "valueOf",
                                               "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable"};
    // OwnNames does not list in the order of adding, so both sides are sorted. The check is exact:
    // a method added to the prototype has to be added to expected too.
    EXPECT_EQ(Sorted(OwnNames(proto)), Sorted(expected));
    for (const std::string& name : expected) {
        EXPECT_EQ(Attributes(proto, name.c_str()), kAttrHidden) << name;
        CScriptRef* f = Function(proto, name.c_str());
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(f->prototype, JS_FunctionPrototype) << name;
        EXPECT_TRUE(JS_HasClass(f, "Function")) << name;
        EXPECT_EQ(f->hasInstanceHook, JS_HasInstance) << name;
        // Only the constructor reports 1. The methods report 0 even where they read an argument,
        // as hasOwnProperty and isPrototypeOf do.
        const double length = name == "constructor" ? 1 : 0;
        EXPECT_EQ(jstest::GetNumber(f, "length"), length) << name;
        EXPECT_EQ(Attributes(f, "length"), 0u) << name;
    }
    // The link back from the prototype must be the very function object held in
    // ObjectConstructorValue, not an equal copy.
    EXPECT_EQ(Function(proto, "constructor"), Ctor());
}

TEST_F(LibObjectTest, ConstructorHoldsItsThirteenFunctionsInOrder) {
    ZNObjectBase* ctor = Ctor();
    ASSERT_NE(ctor, nullptr);
    ASSERT_EQ(ctor->objectKind, kObjectKindFunction);
    auto* f = static_cast<CScriptRef*>(ctor);
    EXPECT_EQ(f->routine, JS_ObjectFunction);
    EXPECT_EQ(f->constructHook, JS_ObjectConstruct);
    EXPECT_EQ(f->prototype, JS_FunctionPrototype);
    // Object's prototype is kept in a reserved slot and not as a named property. That is why
    // "prototype" is absent from the names expected of the constructor below.
    const ScriptValue& slot = f->reservedSlots[kReservedPrototypeSlot];
    EXPECT_TRUE(slot.Kind() == kKindObject && slot.obj == JS_ObjectPrototype);
    EXPECT_EQ(slot.flags & kAttrMask, kAttrHidden);
    EXPECT_EQ(jstest::GetNumber(ctor, "length"), 1);
    EXPECT_EQ(Attributes(ctor, "length"), 0u);

    const struct {
        const char* name;
        double length;
    } kFunctions[] = {{"getPrototypeOf", 1}, {"getOwnPropertyDescriptor", 2}, {"getOwnPropertyNames", 1},
                      {"create", 2},         {"defineProperty", 3},           {"defineProperties", 2},
                      {"seal", 1},           {"freeze", 1},                   {"preventExtensions", 1},
                      {"isSealed", 1},       {"isFrozen", 1},                 {"isExtensible", 1},
                      {"keys", 1}};
    // Starts with "length" and gains one name per table row, 14 in total, so a function missing
    // from the constructor or not in the table makes the comparison fail.
    std::vector<std::string> expected = {"length"};
    for (const auto& c : kFunctions) {
        expected.emplace_back(c.name);
        CScriptRef* fn = Function(ctor, c.name);
        ASSERT_NE(fn, nullptr) << c.name;
        EXPECT_EQ(jstest::GetNumber(fn, "length"), c.length) << c.name;
        EXPECT_EQ(Attributes(ctor, c.name), kAttrHidden) << c.name;
    }
    EXPECT_EQ(Sorted(OwnNames(ctor)), Sorted(expected));

    // The global "Object" is fixed; the methods can be replaced.
    EXPECT_EQ(Attributes(m_global, "Object"), 0u);
    // JS_PutProperty answers 0 when the write is refused and 1 when it is accepted. The read that
    // follows confirms that the refused write really left the constructor in place.
    EXPECT_EQ(JS_PutProperty(m_global, Num(1), "Object", false), 0);
    Value held;
    JS_Get(m_global, held.Raw(), "Object");
    EXPECT_TRUE(held.v.Kind() == kKindObject && held.v.obj == ctor);
    Value deleted;
    JS_OrdinaryDelete(m_global, deleted.Raw(), "Object", false);
    EXPECT_TRUE(deleted.v.Kind() == kKindBool && deleted.v.real == 0.0);
    // From here on "keys" is a number on the constructor, so anything in this test that needs the
    // function has to come earlier.
    EXPECT_EQ(JS_PutProperty(ctor, Num(1), "keys", false), 1);
    EXPECT_EQ(jstest::GetNumber(ctor, "keys"), 1);
}

TEST_F(LibObjectTest, PrototypesSurviveAFullCollection) {
    // The constructor stays alive through its process-wide value alone.
    ScriptValue* global = m_global->FindSlotByName("Object");
    ASSERT_NE(global, nullptr);
    // Writes the cell directly, because the global "Object" has no writable attribute and an
    // ordinary put would be refused.
    global->SetUndefined();
    ScriptValue* back = JS_ObjectPrototype->FindSlotByName("constructor");
    ASSERT_NE(back, nullptr);
    // With the global and the prototype's back link both cleared, the constructor can no longer be
    // reached through those two names when the collection runs.
    back->SetUndefined();
    Collect();
    ASSERT_NE(Ctor(), nullptr);
    EXPECT_NE(Function(JS_ObjectPrototype, "hasOwnProperty"), nullptr);
    EXPECT_NE(Function(Ctor(), "keys"), nullptr);
    Value names;
    CallStatic(names, "getOwnPropertyNames", {Obj(JS_ObjectPrototype)});
    // The count is still 7: the six methods plus "constructor", whose cell exists although its
    // value is now undefined.
    EXPECT_EQ(Elements(names).size(), 7u);
}

// ---------------------------------------------------------------------------
// Object called and constructed

TEST_F(LibObjectTest, ObjectCalledMakesOrKeepsObjects) {
    ZNObjectBase* existing = jstest::NewObject();
    const struct {
        const char* label;
        std::vector<ScriptValue> args;
        bool same;
    } kCases[] = {{"no argument", {}, false},
                  {"undefined", {Undef()}, false},
                  {"null", {Null()}, false},
                  {"an object", {Obj(existing)}, true}};
    for (const auto& c : kCases) {
        Value out;
        out.Raw().SetUndefined();
        // The routine takes a non-const argument pointer, so each case works on its own copy of
        // the table's cells. The first case passes a count of 0.
        std::vector<ScriptValue> args = c.args;
        JS_ObjectFunction(out, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        ASSERT_EQ(out.v.Kind(), kKindObject) << c.label;
        if (c.same) {
            EXPECT_EQ(out.v.obj, existing) << c.label;
        } else {
            // undefined and null are not boxed and raise nothing; like a missing argument they
            // yield a new ordinary object.
            EXPECT_NE(out.v.obj, existing) << c.label;
            EXPECT_EQ(out.v.obj->prototype, JS_ObjectPrototype) << c.label;
            EXPECT_TRUE(JS_HasClass(out.v.obj, "Object")) << c.label;
        }
        EXPECT_EQ(TakeMessage(), "") << c.label;
    }
}

TEST_F(LibObjectTest, ObjectCalledBoxesPrimitivesThroughTheWrappers) {
    UseFakeWrappers();
    // wrappedKind is what the wrapper must receive, not what the test passes in. Int32(-7) enters
    // as an int32 and has to arrive as a real of -7.
    const struct {
        const char* label;
        ScriptValue value;
        uint32_t wrappedKind;
        double number;
    } kCases[] = {{"number", Num(2.5), kKindReal, 2.5},
                  {"int32 as a number", Int32(-7), kKindReal, -7},
                  {"bool", Bool(true), kKindBool, 1}};
    for (const auto& c : kCases) {
        Value out;
        out.Raw().SetUndefined();
        ScriptValue arg = c.value;
        // Cleared for each case, so the expected 1 means exactly one wrapper call for this value.
        g_wrapCalls = 0;
        JS_ObjectFunction(out, nullptr, nullptr, 1, &arg);
        ASSERT_EQ(out.v.Kind(), kKindObject) << c.label;
        EXPECT_EQ(g_wrapCalls, 1) << c.label;
        EXPECT_EQ(jstest::GetNumber(out.v.obj, "kind"), c.wrappedKind) << c.label;
        EXPECT_EQ(jstest::GetNumber(out.v.obj, "n"), c.number) << c.label;
    }
    // The string case stands apart from the table because FakeWrapper records no "n" for it, and
    // because the Value owns the string for the rest of the test.
    Value text;
    text.v = Str("abc");
    Value out;
    out.Raw().SetUndefined();
    JS_ObjectFunction(out, nullptr, nullptr, 1, &text.v);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "kind"), kKindString);
}

// No hooks are replaced here, so the class names come from the installed wrappers. Both number
// kinds must end up as "[object Number]", which shows that an int32 is boxed as a number on this
// path.
TEST_F(LibObjectTest, ObjectCalledAndToStringWithTheLibraryWrappers) {
    const struct {
        const char* label;
        ScriptValue value;
        const char* text;
    } kCases[] = {{"number", Num(5), "[object Number]"},
                  {"int32", Int32(5), "[object Number]"},
                  {"bool", Bool(false), "[object Boolean]"},
                  {"string", Str("ab"), "[object String]"}};
    for (const auto& c : kCases) {
        Value arg;
        // The Value takes over the table's cell, which matters for the string case, where the cell
        // refers to allocated text.
        arg.v = c.value;
        Value boxed;
        boxed.Raw().SetUndefined();
        JS_ObjectFunction(boxed, nullptr, nullptr, 1, &arg.v);
        ASSERT_EQ(boxed.v.Kind(), kKindObject) << c.label;
        Value text;
        CallMethod(text, "toString", boxed.v.obj, {});
        EXPECT_STREQ(text.v.GetStringText(), c.text) << c.label;
        EXPECT_EQ(TakeMessage(), "") << c.label;
    }
}

TEST_F(LibObjectTest, ObjectCalledWithAnUnboxableKindStopsWithTheRuntimeError) {
    ScriptValue arg = Int64(5);
    Value out;
    out.Raw().SetUndefined();
    JS_ObjectFunction(out, nullptr, nullptr, 1, &arg);
    // The fatal list is checked first, since TakeMessage would empty it. The result must still be
    // undefined, so the failed call wrote nothing.
    ASSERT_EQ(jstest::g_fatal.size(), 1u);
    EXPECT_NE(jstest::g_fatal[0].find("Calling ToObject on an unhandled type 10"), std::string::npos);
    EXPECT_EQ(out.v.Kind(), kKindUndefined);

    // A wrapper that cannot be made is the TypeError.
    UseFailingWrappers();
    // Only the first half leaves a fatal entry; clearing it lets the second half start from an
    // empty list. The failing wrapper is then met by a plain number, a kind that can normally be
    // boxed.
    jstest::g_fatal.clear();
    ScriptValue number = Num(1);
    JS_ObjectFunction(out, nullptr, nullptr, 1, &number);
    EXPECT_EQ(TakeMessage(), "NoMessage");
}

TEST_F(LibObjectTest, NewObjectConvertsPrimitivesAndKeepsObjects) {
    UseFakeWrappers();
    // int64 and int32 go through the conversion's own rule (a Boolean wrapper).
    const struct {
        const char* label;
        ScriptValue value;
        uint32_t wrappedKind;
    } kCases[] = {{"number", Num(3), kKindReal},
                  {"int32", Int32(0), kKindBool},
                  {"int64", Int64(5), kKindBool},
                  {"bool", Bool(false), kKindBool}};
    for (const auto& c : kCases) {
        Value out;
        out.Raw().SetUndefined();
        ScriptValue arg = c.value;
        JS_ObjectConstruct(out, JS_AsSelf(Ctor()), nullptr, 1, &arg);
        ASSERT_EQ(out.v.Kind(), kKindObject) << c.label;
        EXPECT_EQ(jstest::GetNumber(out.v.obj, "kind"), c.wrappedKind) << c.label;
        EXPECT_TRUE(jstest::g_fatal.empty()) << c.label;
    }
    ZNObjectBase* existing = jstest::NewObject();
    Value out;
    out.Raw().SetUndefined();
    ScriptValue arg = Obj(existing);
    JS_ObjectConstruct(out, JS_AsSelf(Ctor()), nullptr, 1, &arg);
    EXPECT_EQ(out.v.obj, existing);
    // The loop variable is a copy, which gives the routine an argument it can address and modify.
    // out still holds the earlier result on entry, so comparing with existing proves that it was
    // replaced.
    for (ScriptValue other : {Undef(), Null()}) {
        JS_ObjectConstruct(out, JS_AsSelf(Ctor()), nullptr, 1, &other);
        ASSERT_EQ(out.v.Kind(), kKindObject);
        EXPECT_NE(out.v.obj, existing);
        EXPECT_EQ(out.v.obj->prototype, JS_ObjectPrototype);
    }
    // With a count of 0 the argument pointer is null, so the routine must look at the count before
    // it reads any argument.
    JS_ObjectConstruct(out, JS_AsSelf(Ctor()), nullptr, 0, nullptr);
    EXPECT_EQ(out.v.Kind(), kKindObject);
}

TEST_F(LibObjectTest, NewObjectWithoutAWrapperIsTheConversionTypeError) {
    UseFailingWrappers();
    Value out;
    out.Raw().SetUndefined();
    ScriptValue arg = Num(3);
    JS_ObjectConstruct(out, JS_AsSelf(Ctor()), nullptr, 1, &arg);
    // The constructing form names the failed conversion in its message, whereas the same wrapper
    // failure in a plain call gives "NoMessage".
    EXPECT_EQ(TakeMessage(), "Could not convert argument to new Object");
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
}

// ---------------------------------------------------------------------------
// Object functions

TEST_F(LibObjectTest, CreateSetsThePrototypeAndDefinesProperties) {
    Value out;
    // The properties argument is left out here and that is accepted. Passing undefined explicitly
    // in its place is rejected further down, so the routine has to tell the two apart.
    CallStatic(out, "create", {Null()});
    ASSERT_EQ(out.v.Kind(), kKindObject);
    EXPECT_EQ(out.v.obj->prototype, nullptr);

    ZNObjectBase* p = jstest::NewObject();
    ZNObjectBase* props = jstest::NewObject();
    jstest::PutCell(props, "x", Obj(Descriptor(Num(4), true, true, false)), 7);
    CallStatic(out, "create", {Obj(p), Obj(props)});
    ASSERT_EQ(out.v.Kind(), kKindObject);
    EXPECT_EQ(out.v.obj->prototype, p);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "x"), 4);
    // The descriptor had writable and enumerable true and configurable false, so exactly those two
    // bits must be set. The next check shows that "x" went to the new object and not to its
    // prototype.
    EXPECT_EQ(Attributes(out.v.obj, "x"), kAttrWritable | kAttrEnumerable);
    EXPECT_EQ(jstest::GetText(p, "x"), "<unset>");
    EXPECT_EQ(TakeMessage(), "");

    // An empty properties object defines nothing.
    CallStatic(out, "create", {Obj(p), Obj(jstest::NewObject())});
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_EQ(out.v.Kind(), kKindObject);

    // The property "y" is enumerable but its value is the number 1, not a descriptor object, so
    // create must raise and return nothing.
    ZNObjectBase* bad = jstest::NewObject();
    jstest::PutCell(bad, "y", Num(1), 7);
    const struct {
        const char* label;
        std::vector<ScriptValue> args;
    } kRejected[] = {{"undefined properties", {Obj(p), Undef()}},
                     {"a number prototype", {Num(5)}},
                     {"no argument", {}},
                     {"a property that is no descriptor", {Obj(p), Obj(bad)}}};
    for (const auto& c : kRejected) {
        Value result;
        CallStatic(result, "create", c.args);
        EXPECT_EQ(TakeMessage(), "NoMessage") << c.label;
        EXPECT_EQ(result.v.Kind(), kKindUndefined) << c.label;
    }
}

TEST_F(LibObjectTest, DefinePropertiesChecksEveryDescriptorBeforeDefining) {
    ZNObjectBase* target = jstest::NewObject();
    ZNObjectBase* props = jstest::NewObject();
    jstest::PutCell(props, "a", Obj(Descriptor(Num(1), true, true, true)), 7);
    jstest::PutCell(props, "b", Num(5), 7);  // no descriptor object
    Value out;
    CallStatic(out, "defineProperties", {Obj(target), Obj(props)});
    EXPECT_EQ(TakeMessage(), "NoMessage");
    // "a" has a valid descriptor, yet it must not appear: "b" fails the check, and the checks are
    // complete before the first definition is made.
    EXPECT_EQ(jstest::GetText(target, "a"), "<unset>");

    // A definition refused part-way keeps the earlier ones.
    jstest::PutCell(target, "b", Num(0), 0);
    ZNObjectBase* second = jstest::NewObject();
    jstest::PutCell(second, "a", Obj(Descriptor(Num(1), true, true, true)), 7);
    jstest::PutCell(second, "b", Obj(Descriptor(Num(2), true, true, true)), 7);
    jstest::PutCell(second, "c", Obj(Descriptor(Num(3), true, true, true)), 7);
    // This cell is not enumerable in the properties object, so its descriptor is ignored although
    // it is valid. "hidden" must not turn up on either target.
    jstest::PutCell(second, "hidden", Obj(Descriptor(Num(9), true, true, true)), 0);
    CallStatic(out, "defineProperties", {Obj(target), Obj(second)});
    EXPECT_EQ(TakeMessage(), "NoMessage");
    EXPECT_EQ(jstest::GetNumber(target, "b"), 0);
    // Definitions go in the listing order: those before "b" stay, those after never happen.
    bool beforeRefused = true;
    // The order comes from listing the same object the routine walks, so the test does not assume
    // where "b" falls among "a", "b" and "c". If "b" is listed first, both others must be absent.
    for (const std::string& name : OwnNames(second)) {
        if (name == "hidden") continue;
        if (name == "b") {
            beforeRefused = false;
            continue;
        }
        if (beforeRefused)
            EXPECT_NE(jstest::GetText(target, name.c_str()), "<unset>") << name;
        else
            EXPECT_EQ(jstest::GetText(target, name.c_str()), "<unset>") << name;
    }
    EXPECT_EQ(jstest::GetText(target, "hidden"), "<unset>");

    // The same properties object succeeds on an empty target, which shows that the refusal above
    // came from the fixed "b" on the target and not from the descriptors.
    ZNObjectBase* fresh = jstest::NewObject();
    CallStatic(out, "defineProperties", {Obj(fresh), Obj(second)});
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_TRUE(out.v.Kind() == kKindObject && out.v.obj == fresh);
    EXPECT_EQ(Sorted(OwnNames(fresh)), Sorted({"a", "b", "c"}));

    CallStatic(out, "defineProperties", {Num(1), Obj(second)});
    EXPECT_EQ(TakeMessage(), "NoMessage");
}

TEST_F(LibObjectTest, DefinePropertyDefinesOrRaises) {
    ZNObjectBase* target = jstest::NewObject();
    Value out;
    // The key is the number 7 and is converted to the text "7". With the three flags false the new
    // property ends up with attributes 0, which the first rejected case below relies on.
    CallStatic(out, "defineProperty", {Obj(target), Num(7), Obj(Descriptor(Str("v"), false, false, false))});
    EXPECT_EQ(TakeMessage(), "");
    EXPECT_TRUE(out.v.Kind() == kKindObject && out.v.obj == target);
    EXPECT_EQ(jstest::GetText(target, "7"), "v");
    EXPECT_EQ(Attributes(target, "7"), 0u);

    const struct {
        const char* label;
        std::vector<ScriptValue> args;
    } kRejected[] = {
        {"redefining a fixed property", {Obj(target), Num(7), Obj(Descriptor(Num(1), true, true, true))}},
        {"not an object", {Num(1), Str("x"), Obj(Descriptor(Num(1), true, true, true))}},
        {"no descriptor", {Obj(target), Str("x")}},
        {"a primitive descriptor", {Obj(target), Str("x"), Num(3)}},
    };
    for (const auto& c : kRejected) {
        std::vector<ScriptValue> args = c.args;
        CallStatic(out, "defineProperty", args);
        EXPECT_EQ(TakeMessage(), "NoMessage") << c.label;
    }
    // Two of the rejected calls aimed at "x" on this target; neither may leave a half-made
    // property behind.
    EXPECT_EQ(jstest::GetText(target, "x"), "<unset>");
    jstest::g_fatal.clear();
}

TEST_F(LibObjectTest, FreezeSealAndTheirTests) {
    enum Op { kNone, kFreeze, kSeal, kPreventExtensions };
    // The object starts with two writable, configurable properties. Sealing makes it sealed but
    // not frozen, as its values can still change. Preventing extensions alone gives neither, as
    // the properties can still be reconfigured. Freezing must also clear the writable bit of the
    // non-enumerable "h", or isFrozen would answer false in the last case.
    const struct {
        const char* label;
        Op op;
        bool hiddenWritable;  // a non-enumerable writable property left by defineProperty
        bool frozen, sealed, extensible;
    } kCases[] = {
        {"a new object", kNone, false, false, false, true},
        {"frozen", kFreeze, false, true, true, false},
        {"sealed", kSeal, false, false, true, false},
        {"not extensible", kPreventExtensions, false, false, false, false},
        {"sealed with a writable property", kSeal, true, false, true, false},
        {"frozen with a hidden property", kFreeze, true, true, true, false},
    };
    for (const auto& c : kCases) {
        ZNObjectBase* o = jstest::NewObject();
        jstest::PutCell(o, "a", Num(1), 7);
        Value text;
        text.v = Str("t");
        jstest::PutCell(o, "b", text.v, 7);
        Value out;
        // The hidden property has to be defined before the operation, because an object that is no
        // longer extensible takes no new ones.
        if (c.hiddenWritable) {
            CallStatic(out, "defineProperty", {Obj(o), Str("h"), Obj(Descriptor(Num(2), true, false, false))});
            EXPECT_EQ(TakeMessage(), "") << c.label;
        }
        // Indexed by Op, so the names must stay in the enum's order. Entry 0 belongs to kNone and
        // is skipped by the test below.
        const char* opName[] = {nullptr, "freeze", "seal", "preventExtensions"};
        if (c.op != kNone) {
            CallStatic(out, opName[c.op], {Obj(o)});
            EXPECT_TRUE(out.v.Kind() == kKindObject && out.v.obj == o) << c.label;
        }
        Value frozen, sealed, extensible;
        CallStatic(frozen, "isFrozen", {Obj(o)});
        CallStatic(sealed, "isSealed", {Obj(o)});
        CallStatic(extensible, "isExtensible", {Obj(o)});
        ASSERT_EQ(frozen.v.Kind(), kKindBool) << c.label;
        EXPECT_EQ(frozen.v.real != 0, c.frozen) << c.label;
        EXPECT_EQ(sealed.v.real != 0, c.sealed) << c.label;
        EXPECT_EQ(extensible.v.real != 0, c.extensible) << c.label;
        EXPECT_EQ(TakeMessage(), "") << c.label;
    }

    // Freezing keeps the values and leaves them unwritable.
    ZNObjectBase* o = jstest::NewObject();
    jstest::PutCell(o, "a", Num(1), 7);
    Value out;
    CallStatic(out, "freeze", {Obj(o)});
    // The property started with attributes 7, so freezing removed writable and configurable and
    // kept enumerable.
    EXPECT_EQ(Attributes(o, "a"), kAttrEnumerable);
    EXPECT_EQ(JS_PutProperty(o, Num(2), "a", false), 0);
    EXPECT_EQ(jstest::GetNumber(o, "a"), 1);
    // Adding a name is refused with the same 0 as overwriting one, and the missing "z" confirms
    // that nothing was stored.
    EXPECT_EQ(JS_PutProperty(o, Num(2), "z", false), 0);
    EXPECT_EQ(jstest::GetText(o, "z"), "<unset>");

    // An empty object that cannot grow is frozen.
    ZNObjectBase* empty = jstest::NewObject();
    // isFrozen asks whether any property is still writable or configurable. With no properties
    // there is none to find, so being non-extensible is enough.
    CallStatic(out, "preventExtensions", {Obj(empty)});
    Value frozen;
    CallStatic(frozen, "isFrozen", {Obj(empty)});
    EXPECT_EQ(frozen.v.real, 1.0);

    // These functions do not box primitives: a number raises the TypeError, just as a missing
    // argument does.
    for (const char* name : {"freeze", "seal", "preventExtensions", "isFrozen", "isSealed", "isExtensible"}) {
        CallStatic(out, name, {Num(1)});
        EXPECT_EQ(TakeMessage(), "NoMessage") << name;
        CallStatic(out, name, {});
        EXPECT_EQ(TakeMessage(), "NoMessage") << name;
    }
}

TEST_F(LibObjectTest, KeysAndOwnNamesListOwnNamesOnly) {
    ZNObjectBase* p = jstest::NewObject();
    jstest::PutCell(p, "inherited", Num(0), 7);
    Value made;
    CallStatic(made, "create", {Obj(p)});
    ZNObjectBase* o = made.v.obj;
    jstest::PutCell(o, "one", Num(1), 7);
    // Flags of 6 leave the enumerable bit out, while the 1 used for "two" sets only that bit. keys
    // must therefore list "two" and skip "hidden", and getOwnPropertyNames must list both.
    jstest::PutCell(o, "hidden", Num(2), 6);
    jstest::PutCell(o, "two", Num(3), 1);
    // A name in double brackets is internal. It has attributes 7 like "one", yet neither list may
    // show it.
    o->AddInt("[[PrimitiveValue]]", 4, 7);

    Value keys, names;
    CallStatic(keys, "keys", {Obj(o)});
    CallStatic(names, "getOwnPropertyNames", {Obj(o)});
    EXPECT_EQ(Sorted(Elements(keys)), Sorted({"one", "two"}));
    EXPECT_EQ(Sorted(Elements(names)), Sorted({"one", "hidden", "two"}));
    EXPECT_EQ(jstest::GetNumber(keys.v.obj, "length"), 2);
    EXPECT_EQ(jstest::GetNumber(names.v.obj, "length"), 3);
    const ScriptValue* first = ElementStore_Entry(JS_ElementStoreOf(names.v.obj), 0);
    ASSERT_NE(first, nullptr);
    // The elements of the returned array are ordinary ones with every attribute set, so a script
    // can change or delete them.
    EXPECT_EQ(first->flags & kAttrMask, kAttrAll);

    // The prototype's names are all hidden, so keys gives an empty array where getOwnPropertyNames
    // gives seven names.
    CallStatic(keys, "keys", {Obj(JS_ObjectPrototype)});
    EXPECT_TRUE(Elements(keys).empty());
    CallStatic(names, "getOwnPropertyNames", {Obj(JS_ObjectPrototype)});
    EXPECT_EQ(Sorted(Elements(names)), Sorted({"constructor", "toString", "toLocaleString", "valueOf",
                                               "hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable"}));
    // A string argument is rejected and not treated as a boxed string, even though Object("text")
    // itself would box it.
    for (const char* name : {"keys", "getOwnPropertyNames", "getPrototypeOf", "getOwnPropertyDescriptor"}) {
        CallStatic(keys, name, {Str("text")});
        EXPECT_EQ(TakeMessage(), "NoMessage") << name;
    }
}

TEST_F(LibObjectTest, PrototypeAndDescriptorReads) {
    ZNObjectBase* o = jstest::NewObject();
    jstest::PutCell(o, "a", Num(5), kAttrEnumerable | kAttrWritable);
    Value out;
    CallStatic(out, "getPrototypeOf", {Obj(o)});
    EXPECT_TRUE(out.v.Kind() == kKindObject && out.v.obj == JS_ObjectPrototype);
    CallStatic(out, "getPrototypeOf", {Obj(JS_ObjectPrototype)});
    // The root's missing prototype comes back as a cell of the object kind with a null pointer,
    // not as kKindNull. Code that reads such a result must test obj as well as the kind.
    EXPECT_TRUE(out.v.Kind() == kKindObject && out.v.obj == nullptr);

    CallStatic(out, "getOwnPropertyDescriptor", {Obj(o), Str("a")});
    ASSERT_EQ(out.v.Kind(), kKindObject);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "value"), 5);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "writable"), 1);
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "enumerable"), 1);
    // The property was created without the configurable bit, so the descriptor must contain the
    // field with a false value, which GetNumber reads as 0.
    EXPECT_EQ(jstest::GetNumber(out.v.obj, "configurable"), 0);
    // toString can be reached through the prototype but is not the object's own, so the answer is
    // undefined and not an error.
    CallStatic(out, "getOwnPropertyDescriptor", {Obj(o), Str("toString")});
    EXPECT_EQ(out.v.Kind(), kKindUndefined);

    // A name that cannot convert, and one whose conversion throws.
    ZNObjectBase* bare = jstest::NewObject();
    bare->prototype = nullptr;
    CallStatic(out, "getOwnPropertyDescriptor", {Obj(o), Obj(bare)});
    EXPECT_EQ(TakeMessage(), "Could not convert property name to a string");
    ZNObjectBase* throwing = jstest::NewObject();
    // Here the conversion itself raises, and that error must come out unchanged and not be covered
    // by the message about the property name.
    throwing->AddObject("toString", jstest::NativeFunction(ThrowBoom), 6);
    CallStatic(out, "getOwnPropertyDescriptor", {Obj(o), Obj(throwing)});
    EXPECT_EQ(TakeMessage(), "boom");
}

// ---------------------------------------------------------------------------
// Object.prototype methods

TEST_F(LibObjectTest, ToStringNamesTheClass) {
    Value out;
    CallMethod(out, "toString", jstest::NewObject(), {});
    EXPECT_STREQ(out.v.GetStringText(), "[object Object]");
    CallMethod(out, "toString", JS_ObjectPrototype, {});
    EXPECT_STREQ(out.v.GetStringText(), "[object [[Object]]]");
    Value arguments;
    arguments.Raw();
    JS_CreateArguments(arguments.v, nullptr, 0, nullptr);
    ASSERT_EQ(arguments.v.Kind(), kKindObject);
    CallMethod(out, "toString", arguments.v.obj, {});
    EXPECT_STREQ(out.v.GetStringText(), "[object Arguments]");
    ZNObjectBase* long_name = jstest::NewObject();
    // Static storage keeps the characters behind c_str() valid after the test body ends. With 300
    // characters of name the result is 8 + 300 + 1 = 309 long, so any shorter limit in building
    // the text would show.
    static const std::string kLong(300, 'Q');
    long_name->className = kLong.c_str();
    CallMethod(out, "toString", long_name, {});
    EXPECT_EQ(std::string(out.v.GetStringText()), "[object " + kLong + "]");
}

TEST_F(LibObjectTest, EveryMethodWithoutThisRaisesTheTypeError) {
    for (const char* name : {"toString", "toLocaleString", "valueOf", "hasOwnProperty", "isPrototypeOf",
                             "propertyIsEnumerable"}) {
        Value out;
        // An argument is supplied so that the error can only be due to the missing this.
        CallMethod(out, name, nullptr, {Str("a")});
        EXPECT_EQ(TakeMessage(), "NoMessage") << name;
        EXPECT_EQ(out.v.Kind(), kKindUndefined) << name;
    }
}

TEST_F(LibObjectTest, ValueOfAndToLocaleString) {
    ZNObjectBase* o = jstest::NewObject();
    Value out;
    CallMethod(out, "valueOf", o, {});
    EXPECT_TRUE(out.v.Kind() == kKindObject && out.v.obj == o);

    // The object has no toString of its own yet, so the inherited one answers. That call does not
    // touch the counter, which is why exactly 1 is expected after the next one.
    CallMethod(out, "toLocaleString", o, {});
    EXPECT_STREQ(out.v.GetStringText(), "[object Object]");
    o->AddObject("toString", jstest::NativeFunction(RecordToString), 6);
    CallMethod(out, "toLocaleString", o, {});
    EXPECT_STREQ(out.v.GetStringText(), "recorded");
    EXPECT_EQ(g_toStringCalls, 1);
    EXPECT_EQ(g_toStringThis, o);

    ZNObjectBase* plain = jstest::NewObject();
    // An own toString that is no function hides the inherited one. toLocaleString must raise the
    // TypeError and not fall back to the prototype.
    jstest::PutCell(plain, "toString", Num(1), 7);
    CallMethod(out, "toLocaleString", plain, {});
    EXPECT_EQ(TakeMessage(), "NoMessage");
}

TEST_F(LibObjectTest, OwnPropertyTests) {
    ZNObjectBase* p = jstest::NewObject();
    jstest::PutCell(p, "inherited", Num(0), 7);
    Value made;
    CallStatic(made, "create", {Obj(p)});
    ZNObjectBase* o = made.v.obj;
    jstest::PutCell(o, "shown", Num(1), 7);
    jstest::PutCell(o, "hidden", Num(1), 6);
    // The cell exists but holds undefined, and the two methods disagree about it: hasOwnProperty
    // answers true, propertyIsEnumerable false, even though the attributes are 7. The "nothing"
    // row below pins this down.
    jstest::PutCell(o, "nothing", Undef(), 7);
    const struct {
        const char* name;
        bool own, enumerable;
    } kCases[] = {{"shown", true, true},         {"hidden", true, false},   {"nothing", true, false},
                  {"inherited", false, false},   {"missing", false, false}, {"toString", false, false}};
    for (const auto& c : kCases) {
        Value own, enumerable;
        // Each call gets a string of its own because CallMethod releases its arguments.
        CallMethod(own, "hasOwnProperty", o, {Str(c.name)});
        CallMethod(enumerable, "propertyIsEnumerable", o, {Str(c.name)});
        ASSERT_EQ(own.v.Kind(), kKindBool) << c.name;
        EXPECT_EQ(own.v.real != 0, c.own) << c.name;
        EXPECT_EQ(enumerable.v.real != 0, c.enumerable) << c.name;
    }
    // The name converts: a number names its text.
    jstest::PutCell(o, "3", Num(1), 7);
    Value own;
    CallMethod(own, "hasOwnProperty", o, {Num(3)});
    EXPECT_EQ(own.v.real, 1.0);

    // No hook on the chain: false.
    ZNObjectBase* hookless = ZNObjectBase_Alloc(0, kKindUnset, false);
    hookless->AddInt("x", 1, 7);
    CallMethod(own, "hasOwnProperty", hookless, {Str("x")});
    EXPECT_EQ(own.v.real, 0.0);
    CallMethod(own, "propertyIsEnumerable", hookless, {Str("x")});
    EXPECT_EQ(own.v.real, 0.0);

    // A name that fails to convert is the TypeError; one that throws travels on.
    ZNObjectBase* bare = jstest::NewObject();
    bare->prototype = nullptr;
    ZNObjectBase* throwing = jstest::NewObject();
    throwing->AddObject("toString", jstest::NativeFunction(ThrowBoom), 6);
    // These errors are raised inside a script so that its catch block can receive them. The
    // result's kind is recorded in the same step as the call, and undefined shows that no Boolean
    // was produced before the error.
    for (const char* name : {"hasOwnProperty", "propertyIsEnumerable"}) {
        uint32_t kind = 0;
        EXPECT_EQ(CaughtMessage(name, o, {Obj(bare)}, &kind), "NoMessage") << name;
        EXPECT_EQ(kind, kKindUndefined) << name;
        EXPECT_EQ(CaughtMessage(name, o, {Obj(throwing)}, &kind), "boom") << name;
        EXPECT_EQ(kind, kKindUndefined) << name;
    }
    // The script's handler caught all four errors, so none may have reached the fatal list.
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(LibObjectTest, IsPrototypeOfWalksTheChain) {
    ZNObjectBase* a = jstest::NewObject();
    Value b, c;
    // Builds the chain c, b, a, Object.prototype, so that a is one step from b and two from c.
    CallStatic(b, "create", {Obj(a)});
    CallStatic(c, "create", {Obj(b.v.obj)});
    // The walk starts at the argument's prototype and not at the argument, so an object is not its
    // own prototype. Primitives have no chain to follow and give false without raising.
    const struct {
        const char* label;
        ZNObjectBase* self;
        ScriptValue v;
        bool expected;
    } kCases[] = {{"direct", a, Obj(b.v.obj), true},
                  {"two steps", a, Obj(c.v.obj), true},
                  {"the root", JS_ObjectPrototype, Obj(c.v.obj), true},
                  {"itself", a, Obj(a), false},
                  {"the other way", c.v.obj, Obj(a), false},
                  {"a number", a, Num(5), false},
                  {"undefined", a, Undef(), false}};
    for (const auto& k : kCases) {
        Value out;
        CallMethod(out, "isPrototypeOf", k.self, {k.v});
        ASSERT_EQ(out.v.Kind(), kKindBool) << k.label;
        EXPECT_EQ(out.v.real != 0, k.expected) << k.label;
    }
}

}  // namespace lib_object_test
