// String objects and String.prototype: the library step's objects, new
// String and its index properties, String called as a function, the boxing
// of string primitives, fromCharCode and the methods that count UTF-16 code
// units, with their errors.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/javascript/Library.h"
#include "engine/javascript/OwnPropertyCells.h"
#include "engine/javascript/StringObjects.h"
#include "engine/javascript/TypeConversions.h"
#include "engine/javascript/Utf16String.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace lib_string_test {

using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

// U+1F600 and its two UTF-16 halves.
constexpr const char* kGrin = "\xF0\x9F\x98\x80";
// The halves follow from UTF-16 arithmetic: 0x1F600 - 0x10000 is 0xF600, its upper ten bits are
// 0x3D and its lower ten are 0x200, so the pair is 0xD800 + 0x3D and 0xDC00 + 0x200. They are
// doubles because the tests pass and compare them as script numbers.
constexpr double kGrinHigh = 0xD83D;
constexpr double kGrinLow = 0xDE00;

// Gives a comparable text for whatever value comes in. A value of another kind becomes "<kind N>",
// so a failed expectation shows what came back, and a null text pointer becomes "", since
// std::string must not be built from null.
std::string TextOf(const ScriptValue& v) {
    if (v.Kind() != kKindString) return "<kind " + std::to_string(v.Kind()) + ">";
    return v.GetStringText() ? v.GetStringText() : "";
}

// A value that cannot become a primitive: an object without a prototype.
ZNObjectBase* BareObject() {
    ZNObjectBase* o = jstest::NewObject();
    // Without a prototype there is no inherited toString or valueOf to find, so converting this
    // object to text or to a number fails. The error tests depend on that.
    o->prototype = nullptr;
    return o;
}

// Calls the native routines directly, without running script. The helpers form layers: Call runs a
// routine, CallText and CallNumber turn its result into something EXPECT_EQ can compare, and the
// Pending helpers read the exception a failing routine leaves behind.
class StringTest : public jstest::ObjectRuntimeTest {
protected:
    // Runs a routine with `this` and owned arguments (released here).
    static void Call(BuiltinRoutine routine, ZNObjectBase* self, Value& out, std::vector<ScriptValue> args) {
        // A known start value lets the error tests check that a failing routine left its result
        // alone: the kind must still be kKindUndefined afterwards.
        out.Raw().SetUndefined();
        routine(out.v, JS_AsSelf(self), JS_AsSelf(self), static_cast<int>(args.size()), args.data());
        // Ownership of the arguments ends here, so a test that needs the same values for two calls
        // has to copy them first.
        for (ScriptValue& a : args) a.Free();
    }
    static std::string CallText(BuiltinRoutine routine, ZNObjectBase* self, std::vector<ScriptValue> args) {
        Value out;
        Call(routine, self, out, std::move(args));
        return TextOf(out.v);
    }
    static double CallNumber(BuiltinRoutine routine, ZNObjectBase* self, std::vector<ScriptValue> args) {
        Value out;
        Call(routine, self, out, std::move(args));
        // NaN compares unequal to everything, itself included, so a result that is not a number
        // fails any EXPECT_EQ made on it.
        return out->Kind() == kKindReal ? out->real : __builtin_nan("");
    }

    // new String(text), kept reachable from the global object.
    ZNObjectBase* NewString(const char* text) {
        Value out;
        Call(JS_String_Construct, nullptr, out, {Str(text)});
        // A conversion that threw leaves no object in the result, so the caller gets null; a test
        // that cannot rule this out should assert before it dereferences.
        if (out->Kind() != kKindObject) return nullptr;
        // The counter gives each object its own global name, "kept0", "kept1" and so on, so a
        // later one does not replace an earlier one. The collection test looks up "kept0" by name,
        // so the numbering has to start at 0.
        m_global->AddObject(("kept" + std::to_string(m_kept++)).c_str(), out->obj, 0);
        return out->obj;
    }

    // An object whose toString returns g_text (long texts without index placeholders).
    ZNObjectBase* TextHolder() {
        ZNObjectBase* o = jstest::NewObject();
        // A lambda without captures can convert to a plain function pointer, which is why the text
        // comes from the static g_text. It is read when toString runs, not when the holder is
        // made, so g_text must be set before the method under test is called.
        CScriptRef* f = jstest::NativeFunction(
            [](ScriptValue& out, CInstance*, CInstance*, int, ScriptValue*) { out.SetString(g_text.c_str()); });
        jstest::PutCell(o, "toString", Obj(f), kAttrHidden);
        m_global->AddObject(("kept" + std::to_string(m_kept++)).c_str(), o, 0);
        return o;
    }

    // Own names, internal ones too, sorted: the listing follows the slot map,
    // so its order says nothing.
    static std::vector<std::string> OwnNames(ZNObjectBase* object, bool enumerableOnly) {
        JS_PropertyIterator it;
        it.Start(object, enumerableOnly);
        // Set after Start and before the first Next, so that names such as [[PrimitiveValue]] take
        // part in the whole walk.
        it.includeInternal = 1;
        std::vector<std::string> names;
        for (Value name; it.Next(name.Raw());) names.emplace_back(TextOf(name.v));
        std::sort(names.begin(), names.end());
        return names;
    }
    static uint32_t Attributes(ZNObjectBase* object, const char* name) {
        Value cell;
        JS_GetOwnProperty(object, cell.Raw(), name);
        // Zero is a real answer here, meaning a property with no attribute bits. A missing
        // property therefore gets the marker 0xdead, which cannot pass a check against 0.
        return cell->Kind() == kKindUnset ? 0xdeadu : (cell->flags & kAttrMask);
    }

    static std::string PendingName() {
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "<none>";
        return jstest::GetText(JS_PendingException.obj, "name");
    }
    static std::string PendingMessage() {
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "<none>";
        return jstest::GetText(JS_PendingException.obj, "message");
    }

    // Static because the captureless toString routine in TextHolder reads it. It outlives a single
    // test, so a test that uses the holder assigns it first.
    static inline std::string g_text;
    // GoogleTest builds a new fixture object for each test, so the numbering starts again at 0
    // every time.
    int m_kept = 0;
};

// ---------------------------------------------------------------------------
// The library step

TEST_F(StringTest, PrototypeHoldsTheMethodsLengthAndPrimitive) {
    ZNObjectBase* proto = JS_StringPrototype;
    ASSERT_NE(proto, nullptr);
    // The prototype carries the class "[[String]]" while instances made by new String carry
    // "String". That difference shows again below, where toString refuses the prototype as its
    // `this`.
    EXPECT_TRUE(JS_HasClass(proto, "[[String]]"));
    EXPECT_EQ(proto->prototype, JS_ObjectPrototype);

    // Each entry pairs a method name with the value expected in the function's own "length"
    // property. The table is used twice, for the full list of names and for the checks on each
    // function.
    struct Method {
        const char* name;
        int length;
    } const methods[] = {
        {"toString", 0},          {"valueOf", 0},     {"charAt", 1},      {"charCodeAt", 1},  {"concat", 1},
        {"indexOf", 1},           {"lastIndexOf", 1}, {"localeCompare", 1}, {"match", 1},     {"replace", 2},
        {"search", 1},            {"slice", 2},       {"split", 2},       {"substring", 2},   {"toLowerCase", 0},
        {"toLocaleLowerCase", 0}, {"toUpperCase", 0}, {"toLocaleUpperCase", 0}, {"trim", 0},
    };
    std::vector<std::string> expected;
    for (const Method& m : methods) expected.emplace_back(m.name);
    // These three own properties are not methods. With them the list is complete, so the
    // comparison fails on an extra property as well as on a missing one.
    expected.insert(expected.end(), {"length", "[[PrimitiveValue]]", "constructor"});
    // OwnNames returns its names sorted, so the expected list needs the same order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(OwnNames(proto, false), expected);

    for (const Method& m : methods) {
        Value f;
        JS_GetOwnProperty(proto, f.Raw(), m.name);
        // An assertion rather than an expectation, because the lines after it dereference f->obj
        // as a function.
        ASSERT_TRUE(JS_IsObjectOfKind(f.v, kObjectKindFunction)) << m.name;
        EXPECT_EQ(f->flags & kAttrMask, static_cast<uint32_t>(kAttrHidden)) << m.name;
        EXPECT_EQ(jstest::GetNumber(f->obj, "length"), m.length) << m.name;
        EXPECT_TRUE(JS_HasClass(f->obj, "Function")) << m.name;
    }
    // valueOf shares toString's routine; the pattern methods are the pattern step's.
    auto routineOf = [&](const char* name) {
        // The cast to CScriptRef is unchecked. It holds because the loop above has already
        // asserted that each of these names is a function object.
        Value f;
        JS_GetOwnProperty(proto, f.Raw(), name);
        return static_cast<CScriptRef*>(f->obj)->routine;
    };
    EXPECT_EQ(routineOf("valueOf"), routineOf("toString"));
    EXPECT_EQ(routineOf("match"), &JS_String_match);
    EXPECT_EQ(routineOf("split"), &JS_String_split);

    EXPECT_EQ(jstest::GetNumber(proto, "length"), 0);
    EXPECT_EQ(jstest::GetText(proto, "[[PrimitiveValue]]"), "");
    // No attribute bits at all means the enumerable bit is clear too, so these three stay out of
    // an enumeration of the prototype.
    for (const char* name : {"length", "[[PrimitiveValue]]", "constructor"}) EXPECT_EQ(Attributes(proto, name), 0u) << name;
}

TEST_F(StringTest, ConstructorIsTheGlobalStringWithFromCharCode) {
    Value ctorValue;
    JS_GetOwnProperty(m_global, ctorValue.Raw(), "String");
    ASSERT_TRUE(JS_IsObjectOfKind(ctorValue.v, kObjectKindFunction));
    EXPECT_EQ(ctorValue->flags & kAttrMask, 0u);
    auto* ctor = static_cast<CScriptRef*>(ctorValue->obj);
    // The function object has separate entry points: the routine serves a plain call String(x),
    // the construct hook serves new String(x), and the last hook answers the instance test used at
    // the end of this test.
    EXPECT_EQ(ctor->routine, &JS_StringFunction);
    EXPECT_EQ(ctor->constructHook, &JS_String_Construct);
    EXPECT_EQ(ctor->hasInstanceHook, &JS_HasInstance);
    EXPECT_EQ(jstest::GetNumber(ctor, "length"), 1);
    const ScriptValue& protoSlot = ctor->reservedSlots[kReservedPrototypeSlot];
    ASSERT_EQ(protoSlot.Kind(), kKindObject);
    EXPECT_EQ(protoSlot.obj, JS_StringPrototype);
    EXPECT_EQ(protoSlot.flags, 0u);

    Value fromCharCode;
    JS_GetOwnProperty(ctor, fromCharCode.Raw(), "fromCharCode");
    ASSERT_TRUE(JS_IsObjectOfKind(fromCharCode.v, kObjectKindFunction));
    EXPECT_EQ(fromCharCode->flags & kAttrMask, 0u);
    EXPECT_EQ(static_cast<CScriptRef*>(fromCharCode->obj)->routine, &JS_String_fromCharCode);
    EXPECT_EQ(jstest::GetNumber(fromCharCode->obj, "length"), 1);

    Value constructor;
    JS_GetOwnProperty(JS_StringPrototype, constructor.Raw(), "constructor");
    ASSERT_EQ(constructor->Kind(), kKindObject);
    // The link runs both ways: the constructor holds the prototype in a reserved slot, and the
    // prototype points back through "constructor".
    EXPECT_EQ(constructor->obj, ctor);

    // A new String is an instance of String.
    ZNObjectBase* s = NewString("ab");
    EXPECT_EQ(JS_HasInstance(ctor, Obj(s)), 1);
}

TEST_F(StringTest, LibraryObjectsSurviveACollection) {
    ZNObjectBase* proto = JS_StringPrototype;
    // The first NewString of the test, so it is stored on the global object as "kept0", the name
    // released further down.
    ZNObjectBase* s = NewString("kept");
    Collect();
    EXPECT_EQ(JS_StringPrototype, proto);
    EXPECT_TRUE(JS_HasClass(proto, "[[String]]"));
    // Upper-casing the text and reading index 2 ("p" in "kept") show that the data behind the
    // string survived the collection, not just the object's address.
    EXPECT_EQ(CallText(JS_String_toUpperCase, s, {}), "KEPT");
    EXPECT_EQ(jstest::GetText(s, "2"), "p");

    // The boxing of string primitives holds String.prototype by reference:
    // it survives with the global "String" and every String object gone.
    for (const char* name : {"String", "kept0"}) {
        // The lookup returns the stored cell itself rather than a copy, so the reference can be
        // dropped in place even though "String" was installed without any attribute bits.
        ScriptValue* cell = JS_FindOwnCellByName(m_global, name);
        ASSERT_NE(cell, nullptr) << name;
        cell->Free();
        // After Free the cell must not keep the old reference, or the collection that follows
        // would meet a value already released.
        cell->SetUndefined();
    }
    Collect();
    Value text;
    text.Raw().SetNewString("x");
    Value boxed;
    ASSERT_EQ(F_JS_ToObject(boxed.Raw(), text.v), ConversionStatus_Done);
    ASSERT_EQ(boxed->Kind(), kKindObject);
    EXPECT_EQ(boxed->obj->prototype, proto);
    EXPECT_TRUE(JS_HasClass(proto, "[[String]]"));
    EXPECT_EQ(jstest::GetNumber(proto, "length"), 0);
    Value trim;
    // Reading trim through the new object's prototype chain shows that the prototype's methods
    // outlived the constructor as well.
    JS_Get(boxed->obj, trim.Raw(), "trim");
    EXPECT_TRUE(JS_IsObjectOfKind(trim.v, kObjectKindFunction));
}

// ---------------------------------------------------------------------------
// new String and the index properties

TEST_F(StringTest, NewStringHasIndexPlaceholdersAndLength) {
    ZNObjectBase* s = NewString("h\xC3\xA9llo");  // e-acute second
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(JS_HasClass(s, "String"));
    EXPECT_EQ(s->prototype, JS_StringPrototype);
    // Length counts UTF-16 units, not bytes: the e-acute takes two bytes in UTF-8 but one unit, so
    // six bytes of text give a length of 5.
    EXPECT_EQ(jstest::GetNumber(s, "length"), 5);
    EXPECT_EQ(Attributes(s, "length"), 0u);
    EXPECT_EQ(jstest::GetText(s, "[[PrimitiveValue]]"), "h\xC3\xA9llo");

    // The expected order is plain byte order: digits, then "[", then lower case letters. "]"
    // (0x5D) sorts before "_" (0x5F), which puts [[PrimitiveValue]] ahead of the UTF-16 entry.
    EXPECT_EQ(OwnNames(s, false), (std::vector<std::string>{"0", "1", "2", "3", "4", "[[PrimitiveValue]]",
                                                            "[[PrimitiveValue_UTF16]]", "length"}));
    // Only the index names are enumerable; length and the two internal entries drop out.
    EXPECT_EQ(OwnNames(s, true), (std::vector<std::string>{"0", "1", "2", "3", "4"}));

    // The UTF-16 copy is owned by the object (attribute bits 0, owning flag).
    const ScriptValue* utf16 = JS_FindOwnCellByName(s, "[[PrimitiveValue_UTF16]]");
    ASSERT_NE(utf16, nullptr);
    ASSERT_EQ(utf16->Kind(), kKindPtr);
    EXPECT_EQ(utf16->flags, static_cast<uint32_t>(kValueFlagOwnsNative));
    EXPECT_EQ(static_cast<C_UTF16String*>(utf16->native)->length, 5);

    // Only the canonical decimal spelling of an index counts. "5" and "99" are canonical but past
    // the end, so they read as undefined with no attributes, while "01", "1.0", "1e0" and "-1" are
    // ordinary names that the object does not have and stay unset.
    struct Case {
        const char* name;
        uint32_t kind;
        const char* text;
        uint32_t attributes;
    } const cases[] = {
        {"0", kKindString, "h", kAttrEnumerable},        {"1", kKindString, "\xC3\xA9", kAttrEnumerable},
        {"4", kKindString, "o", kAttrEnumerable},        {"5", kKindUndefined, nullptr, 0},
        {"99", kKindUndefined, nullptr, 0},              {"01", kKindUnset, nullptr, 0},
        {"-1", kKindUnset, nullptr, 0},                  {"1.0", kKindUnset, nullptr, 0},
        {"x", kKindUnset, nullptr, 0},                   {"", kKindUnset, nullptr, 0},
        {"Infinity", kKindUnset, nullptr, 0},            {"1e0", kKindUnset, nullptr, 0},
    };
    for (const Case& c : cases) {
        Value cell;
        JS_GetOwnProperty(s, cell.Raw(), c.name);
        EXPECT_EQ(cell->Kind(), c.kind) << c.name;
        if (c.text) {
            EXPECT_EQ(TextOf(cell.v), c.text) << c.name;
        }
        // Attributes are compared only when the lookup delivered a cell; an unset result describes
        // no property.
        if (c.kind != kKindUnset) {
            EXPECT_EQ(cell->flags & kAttrMask, c.attributes) << c.name;
        }
    }
    // A read through the chain gives the character too.
    EXPECT_EQ(jstest::GetText(s, "1"), "\xC3\xA9");
}

TEST_F(StringTest, OwnPropertiesOfAStringObjectReadAsStored) {
    ZNObjectBase* s = NewString("ab");
    jstest::PutCell(s, "tag", Num(3), kAttrAll);
    jstest::PutCell(s, "nothing", Undef(), kAttrAll);
    EXPECT_EQ(jstest::GetNumber(s, "tag"), 3);
    // A property holding undefined stays a property.
    Value cell;
    JS_GetOwnProperty(s, cell.Raw(), "nothing");
    EXPECT_EQ(cell->Kind(), kKindUndefined);
    // The attributes tell this property from an index past the end, which also reads as undefined
    // but has no attribute bits.
    EXPECT_EQ(cell->flags & kAttrMask, static_cast<uint32_t>(kAttrAll));
    // Characters are read-only: writing one keeps the text.
    Value x;
    x.Raw().SetNewString("x");
    JS_PutProperty(s, x.v, "0", false);
    EXPECT_EQ(jstest::GetText(s, "0"), "a");
}

TEST_F(StringTest, NewStringWithoutArgumentOrWithOneThatFails) {
    Value empty;
    Call(JS_String_Construct, nullptr, empty, {});
    ASSERT_EQ(empty->Kind(), kKindObject);
    EXPECT_EQ(jstest::GetNumber(empty->obj, "length"), 0);
    EXPECT_EQ(jstest::GetText(empty->obj, "[[PrimitiveValue]]"), "");
    EXPECT_EQ(OwnNames(empty->obj, true), std::vector<std::string>{});

    Value number;
    Call(JS_String_Construct, nullptr, number, {Num(12.5)});
    ASSERT_EQ(number->Kind(), kKindObject);
    EXPECT_EQ(jstest::GetText(number->obj, "[[PrimitiveValue]]"), "12.5");
    // The length is that of the converted text: "12.5" has four units.
    EXPECT_EQ(jstest::GetNumber(number->obj, "length"), 4);

    Value failed;
    Call(JS_String_Construct, nullptr, failed, {Obj(BareObject())});
    EXPECT_EQ(PendingName(), "TypeError");
    EXPECT_EQ(PendingMessage(), "Could not convert argument to a string in new String");
    EXPECT_EQ(failed->Kind(), kKindUndefined);  // untouched
}

TEST_F(StringTest, StringPrimitivesBoxIntoStringObjects) {
    Value text;
    text.Raw().SetNewString("a\xF0\x9F\x98\x80");
    Value boxed;
    ASSERT_EQ(F_JS_ToObject(boxed.Raw(), text.v), ConversionStatus_Done);
    ASSERT_EQ(boxed->Kind(), kKindObject);
    EXPECT_TRUE(JS_HasClass(boxed->obj, "String"));
    EXPECT_EQ(boxed->obj->prototype, JS_StringPrototype);
    // One unit for the letter and two for the character above U+FFFF, so five bytes of UTF-8 give
    // a length of 3.
    EXPECT_EQ(jstest::GetNumber(boxed->obj, "length"), 3);
    EXPECT_EQ(CallText(JS_String_toString, boxed->obj, {}), std::string("a") + kGrin);
}

TEST_F(StringTest, StringCalledAsAFunction) {
    ScriptValue unset;
    unset.InitUnset();
    // An unset argument counts as no argument and gives the empty text, while an explicit
    // undefined converts to the word "undefined".
    struct Case {
        const char* label;
        std::vector<ScriptValue> args;
        const char* text;
    } cases[] = {
        {"no argument", {}, ""},
        {"unset", {unset}, ""},
        {"undefined", {Undef()}, "undefined"},
        {"number", {Num(-0.5)}, "-0.5"},
        {"text", {Str("abc")}, "abc"},
        {"bool", {jstest::Bool(true)}, "true"},
    };
    // Call releases its arguments, so each list is moved out of its case and used once.
    for (Case& c : cases) EXPECT_EQ(CallText(JS_StringFunction, nullptr, std::move(c.args)), c.text) << c.label;

    Value out;
    Call(JS_StringFunction, nullptr, out, {Obj(BareObject())});
    EXPECT_EQ(PendingName(), "TypeError");
    EXPECT_EQ(PendingMessage(), "NoMessage");
}

// ---------------------------------------------------------------------------
// toString and valueOf

TEST_F(StringTest, ToStringAndValueOfNeedAStringObject) {
    ZNObjectBase* s = NewString("abc");
    EXPECT_EQ(CallText(JS_String_toString, s, {}), "abc");

    // All three must be refused, even String.prototype, which has a [[PrimitiveValue]] of its own.
    struct Case {
        const char* label;
        ZNObjectBase* self;
    } const cases[] = {
        {"String.prototype", JS_StringPrototype},
        {"plain object", jstest::NewObject()},
        {"no this", nullptr},
    };
    for (const Case& c : cases) {
        // Clears the error of the previous case; otherwise a case that raised nothing would still
        // pass on the old TypeError.
        JS_ResetExceptionState();
        Value out;
        Call(JS_String_toString, c.self, out, {});
        EXPECT_EQ(PendingName(), "TypeError") << c.label;
        EXPECT_EQ(PendingMessage(), "NoMessage") << c.label;
        EXPECT_EQ(out->Kind(), kKindUndefined) << c.label;
    }

    // Through the installed function object, as a call with `this`.
    Value valueOf;
    JS_Get(JS_StringPrototype, valueOf.Raw(), "valueOf");
    Value out;
    out.Raw().SetUndefined();
    // The loop above ends with a TypeError pending, which must not carry over into this successful
    // call.
    JS_ResetExceptionState();
    ASSERT_EQ(JS_Call(s, out.v, valueOf.v, 0, nullptr), 0);
    EXPECT_EQ(TextOf(out.v), "abc");
}

// ---------------------------------------------------------------------------
// fromCharCode and the code units

TEST_F(StringTest, FromCharCodeJoinsUnitsIntoUtf8) {
    // A number becomes a unit by dropping its fraction and reducing it modulo 65536: 65.9 gives
    // 65, 65602 gives 66 and -1 gives 0xFFFF, which is EF BF BF in UTF-8. NaN and infinity become
    // 0. The expected text ends at a zero unit. A high half followed by something other than a low
    // half vanishes, but one in last place is written as three bytes.
    struct Case {
        const char* label;
        std::vector<double> units;
        std::string text;
    } const cases[] = {
        {"nothing", {}, ""},
        {"ascii", {72, 105}, "Hi"},
        {"7F one byte", {0x7F}, "\x7F"},
        {"80 two bytes", {0x80}, "\xC2\x80"},
        {"E000 three bytes", {0xE000}, "\xEE\x80\x80"},
        {"pair", {kGrinHigh, kGrinLow}, kGrin},
        {"zero ends the text", {65, 0, 66}, "A"},
        {"fraction truncates", {65.9}, "A"},
        {"modulo 2^16", {65536 + 66}, "B"},
        {"negative wraps", {-1}, "\xEF\xBF\xBF"},
        {"NaN is unit 0", {__builtin_nan(""), 65}, ""},
        {"infinity is unit 0", {__builtin_inf()}, ""},
        {"high without low dropped", {0xD800, 65}, "A"},
        {"high last alone", {66, 0xD800}, "B\xED\xA0\x80"},
        {"low alone", {0xDC00, 67}, "\xED\xB0\x80" "C"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double u : c.units) args.push_back(Num(u));
        EXPECT_EQ(CallText(JS_String_fromCharCode, nullptr, std::move(args)), c.text) << c.label;
    }
    // Strings convert by the number rules.
    EXPECT_EQ(CallText(JS_String_fromCharCode, nullptr, {Str("0x41")}), "A");
}

TEST_F(StringTest, CodeUnitAtWalksTheUtf8Text) {
    Value text;
    // Eight bytes hold five units: the letter is unit 0, the e-acute unit 1, the four-byte
    // character units 2 and 3, and "z" unit 4. An index outside 0 to 4 gives 0.
    text.Raw().SetNewString("a\xC3\xA9\xF0\x9F\x98\x80z");
    struct Case {
        int32_t index;
        uint16_t unit;
    } const cases[] = {{-1, 0}, {0, 'a'}, {1, 0xE9}, {2, 0xD83D}, {3, 0xDE00}, {4, 'z'}, {5, 0}, {INT32_MAX, 0}};
    for (const Case& c : cases) EXPECT_EQ(UTF8_CodeUnitAt(text.v, c.index), c.unit) << c.index;
    // A sequence the terminator cuts short ends the text.
    Value cut;
    // E2 opens a three-byte sequence, but only one continuation byte comes before the terminator.
    // The walk must stop there instead of reading past the end, so index 1 gives 0.
    cut.Raw().SetNewString("a\xE2\x82");
    EXPECT_EQ(UTF8_CodeUnitAt(cut.v, 0), 'a');
    EXPECT_EQ(UTF8_CodeUnitAt(cut.v, 1), 0);
    // A value that is not a string has no units and gives 0 as well.
    EXPECT_EQ(UTF8_CodeUnitAt(Num(5), 0), 0);
}

TEST_F(StringTest, CharAtAndCharCodeAt) {
    ZNObjectBase* s = NewString((std::string("ab") + kGrin).c_str());
    EXPECT_EQ(jstest::GetNumber(s, "length"), 4);
    // Each case drives both methods with the same position: charAt must give the unit as text and
    // charCodeAt its number. Half of a pair comes out as its own three-byte sequence, so 0xD83D
    // becomes ED A0 BD. Outside the text the expected results are "" and 0.
    struct Case {
        const char* label;
        std::vector<ScriptValue> args;
        std::string text;
        double code;
    } cases[] = {
        {"first", {Num(0)}, "a", 'a'},
        {"missing is 0", {}, "a", 'a'},
        {"fraction", {Num(1.7)}, "b", 'b'},
        {"high half", {Num(2)}, "\xED\xA0\xBD", kGrinHigh},
        {"low half", {Num(3)}, "\xED\xB8\x80", kGrinLow},
        {"past the end", {Num(99)}, "", 0},
        {"negative", {Num(-1)}, "", 0},
        {"infinity", {Num(__builtin_inf())}, "", 0},
        {"numeric text", {Str("1")}, "b", 'b'},
    };
    for (Case& c : cases) {
        // Call frees what it is given, so the first method gets copies and the second takes the
        // originals.
        std::vector<ScriptValue> copy;
        for (const ScriptValue& a : c.args) {
            ScriptValue v;
            v.InitUnset();
            v.CopyFrom(a);
            copy.push_back(v);
        }
        EXPECT_EQ(CallText(JS_String_charAt, s, std::move(copy)), c.text) << c.label;
        EXPECT_EQ(CallNumber(JS_String_charCodeAt, s, std::move(c.args)), c.code) << c.label;
    }
    // The two halves join back into the character.
    EXPECT_EQ(CallText(JS_String_fromCharCode, nullptr, {Num(kGrinHigh), Num(kGrinLow)}), kGrin);
}

// ---------------------------------------------------------------------------
// Searching and comparing

TEST_F(StringTest, IndexOfAndLastIndexOf) {
    // Positions are counted in units. In the "units, not bytes" case the two letters stand at
    // units 1 and 4, though their byte offsets are 2 and 7. In "from position" the letter b stands
    // at 1 and 4: searching forward from 2 finds 4, searching backward from 2 finds 1.
    struct Case {
        const char* label;
        const char* text;
        std::vector<ScriptValue> args;
        double index;
        double last;
    } cases[] = {
        {"found twice", "abcabc", {Str("ca")}, 2, 2},
        {"absent", "abcabc", {Str("cx")}, -1, -1},
        {"empty search", "abc", {Str("")}, 0, 3},
        {"from position", "abcabc", {Str("b"), Num(2)}, 4, 1},
        {"negative position", "abc", {Str("a"), Num(-1)}, 0, -1},
        {"position past the end", "abc", {Str("c"), Num(10)}, -1, 2},
        {"NaN position: the start, and the end for lastIndexOf", "abab", {Str("a"), Num(__builtin_nan(""))}, 0, 2},
        {"missing search is undefined", "xundefinedx", {}, 1, 1},
        {"units, not bytes", "\xC3\xA9" "a\xF0\x9F\x98\x80" "a", {Str("a")}, 1, 4},
        {"longer than the text", "ab", {Str("abc")}, -1, -1},
    };
    for (Case& c : cases) {
        ZNObjectBase* s = NewString(c.text);
        std::vector<ScriptValue> copy;
        for (const ScriptValue& a : c.args) {
            ScriptValue v;
            v.InitUnset();
            v.CopyFrom(a);
            copy.push_back(v);
        }
        EXPECT_EQ(CallNumber(JS_String_indexOf, s, std::move(copy)), c.index) << c.label;
        EXPECT_EQ(CallNumber(JS_String_lastIndexOf, s, std::move(c.args)), c.last) << c.label;
    }
}

TEST_F(StringTest, LocaleCompareByUnsignedBytesAndConcat) {
    // The e-acute starts with byte 0xC3, which is 195 and sorts after "z" at 122. Compared as
    // signed char it would be negative and the order would flip. A text that is a prefix of the
    // other sorts first.
    struct Case {
        const char* a;
        const char* b;
        double order;
    } const cases[] = {
        {"a", "b", -1}, {"b", "a", 1}, {"abc", "abc", 0}, {"ab", "abc", -1}, {"\xC3\xA9", "z", 1}, {"", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallNumber(JS_String_localeCompare, NewString(c.a), {Str(c.b)}), c.order) << c.a << " " << c.b;

    ZNObjectBase* s = NewString("a");
    EXPECT_EQ(CallText(JS_String_concat, s, {Num(1), Undef(), Str("\xC3\xA9")}), "a1undefined\xC3\xA9");
    // Besides the call without arguments, this shows that the concatenation before it left the
    // object's own text unchanged.
    EXPECT_EQ(CallText(JS_String_concat, s, {}), "a");
}

// ---------------------------------------------------------------------------
// Slices

TEST_F(StringTest, SliceAndSubstring) {
    // slice counts a negative bound from the end and gives "" when the bounds are reversed;
    // substring turns a negative bound into 0 and swaps reversed ones. So (-2) on "abc" gives "bc"
    // and "abc", (2, 0) gives "" and "ab", and (0, -1) on "abcd" gives "abc" and "".
    struct Case {
        const char* label;
        const char* text;
        std::vector<ScriptValue> args;
        std::string slice;
        std::string substring;
    } cases[] = {
        {"negative start", "abc", {Num(-2)}, "bc", "abc"},
        {"reversed bounds", "abc", {Num(2), Num(0)}, "", "ab"},
        {"slice(2, 1)", "abc", {Num(2), Num(1)}, "", "b"},
        {"undefined end", "abc", {Num(1), Undef()}, "bc", "bc"},
        {"negative end", "abcd", {Num(0), Num(-1)}, "abc", ""},
        {"past the end", "abc", {Num(1), Num(99)}, "bc", "bc"},
        {"no arguments", "abc", {}, "abc", "abc"},
        {"whole pair", "x\xF0\x9F\x98\x80y", {Num(1), Num(3)}, kGrin, kGrin},
        {"half a pair", "x\xF0\x9F\x98\x80", {Num(1), Num(2)}, "\xED\xA0\xBD", "\xED\xA0\xBD"},
    };
    for (Case& c : cases) {
        ZNObjectBase* s = NewString(c.text);
        std::vector<ScriptValue> copy;
        for (const ScriptValue& a : c.args) {
            ScriptValue v;
            v.InitUnset();
            v.CopyFrom(a);
            copy.push_back(v);
        }
        EXPECT_EQ(CallText(JS_String_slice, s, std::move(copy)), c.slice) << c.label;
        EXPECT_EQ(CallText(JS_String_substring, s, std::move(c.args)), c.substring) << c.label;
    }
}

TEST_F(StringTest, SubstringToValueClipsToTheText) {
    C_UTF16String units((std::string("ab") + kGrin).c_str());
    // The text has four units. Start 3 with count 5 is cut to the one unit left, the low half of
    // the pair. Start -5 moves to 0 but keeps its count, so it gives "a". A start past the end or
    // a negative count gives "".
    struct Case {
        int32_t start;
        int32_t count;
        std::string text;
    } const cases[] = {{0, 4, std::string("ab") + kGrin}, {1, 1, "b"}, {3, 5, "\xED\xB8\x80"}, {-5, 1, "a"},
                       {9, 2, ""},                         {0, -1, ""}};
    for (const Case& c : cases) {
        Value out;
        out.Raw().SetUndefined();
        units.SubstringToValue(out.v, c.start, c.count);
        EXPECT_EQ(TextOf(out.v), c.text) << c.start << "," << c.count;
    }
}

// ---------------------------------------------------------------------------
// Case and trim

TEST_F(StringTest, CaseMappingIsTheSimpleUnicodeMapping) {
    // Each code point maps to exactly one other, yet the byte length can change either way: the
    // dotless i goes from two bytes to one, and U+023A goes from two bytes to three. A result
    // buffer sized from the input's bytes would therefore be too small.
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    } const cases[] = {
        {"Hello, World 42", "hello, world 42", "HELLO, WORLD 42"},
        {"\xC3\x80\xC3\x89\xC3\x8E abc", "\xC3\xA0\xC3\xA9\xC3\xAE abc", "\xC3\x80\xC3\x89\xC3\x8E ABC"},
        {"\xC4\xB1", "\xC4\xB1", "I"},                                  // dotless i shrinks to one byte
        {"\xC8\xBA", "\xE2\xB1\xA5", "\xC8\xBA"},                        // U+023A lowers to three bytes
        {"\xD0\x96", "\xD0\xB6", "\xD0\x96"},                            // Cyrillic
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},    // Deseret, above U+FFFF
        {"", "", ""},
    };
    for (const Case& c : cases) {
        ZNObjectBase* s = NewString(c.text);
        EXPECT_EQ(CallText(JS_String_toLowerCase, s, {}), c.lower) << c.text;
        EXPECT_EQ(CallText(JS_String_toUpperCase, s, {}), c.upper) << c.text;
    }
}

TEST_F(StringTest, TrimRemovesItsOwnWhiteSpaceOnly) {
    // The set trimmed is space, tab, line feed, carriage return, form feed, U+00A0, U+2028 and
    // U+2029. Some literals are split before the letter a because a hex escape takes every hex
    // digit that follows, so "\x0C" and "a" must not be joined.
    struct Case {
        const char* label;
        const char* text;
        const char* trimmed;
    } const cases[] = {
        {"spaces", "  a b  ", "a b"},
        {"all white", "   ", ""},
        {"empty", "", ""},
        {"tab, newlines, form feed", "\t\n\r\x0C" "a\t\n\r\x0C", "a"},
        {"no-break space and separators", "\xC2\xA0\xE2\x80\xA8" "a\xE2\x80\xA9", "a"},
        {"vertical tab stays", "\x0B" "a\x0B", "\x0B" "a\x0B"},
        {"byte order mark stays", "\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a"},
        {"other space separator stays", "\xE2\x80\x83" "a", "\xE2\x80\x83" "a"},
        {"inner white kept", "a \xC2\xA0 b", "a \xC2\xA0 b"},
    };
    for (const Case& c : cases) EXPECT_EQ(CallText(JS_String_trim, NewString(c.text), {}), c.trimmed) << c.label;
}

TEST_F(StringTest, LongTextsWorkThroughEveryBuildingMethod) {
    const size_t n = size_t{1} << 21;  // far past any stack buffer
    g_text.assign(n, 'a');
    // One space at each end gives trim exactly two units to remove and shows that case mapping
    // leaves white space alone.
    g_text.front() = ' ';
    g_text.back() = ' ';
    ZNObjectBase* holder = TextHolder();
    // The holder is a plain object, not a String, so these calls also show that the methods work
    // on any `this` that converts to text.
    EXPECT_EQ(CallText(JS_String_toUpperCase, holder, {}), " " + std::string(n - 2, 'A') + " ");
    EXPECT_EQ(CallText(JS_String_trim, holder, {}).size(), n - 2);
    EXPECT_EQ(CallText(JS_String_slice, holder, {Num(1)}).size(), n - 1);
    EXPECT_EQ(CallText(JS_String_substring, holder, {Num(0), Num(static_cast<double>(n))}).size(), n);
    // Unit n - 1 is the closing space, so n - 2 is the last letter of the text.
    EXPECT_EQ(CallNumber(JS_String_charCodeAt, holder, {Num(static_cast<double>(n - 2))}), 'a');

    // U+20AC takes three bytes in UTF-8, so 1048576 units must produce 3145728 bytes.
    std::vector<ScriptValue> units(size_t{1} << 20, Num(0x20AC));
    EXPECT_EQ(CallText(JS_String_fromCharCode, nullptr, std::move(units)).size(), (size_t{1} << 20) * 3);
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(StringTest, EveryMethodWithoutThisRaisesTypeError) {
    const BuiltinRoutine routines[] = {
        JS_String_charAt,      JS_String_charCodeAt, JS_String_concat,      JS_String_indexOf,
        JS_String_lastIndexOf, JS_String_localeCompare, JS_String_slice,    JS_String_substring,
        JS_String_toLowerCase, JS_String_toUpperCase, JS_String_trim,       JS_String_toString,
    };
    for (BuiltinRoutine r : routines) {
        JS_ResetExceptionState();
        Value out;
        // The arguments are valid for these routines, which leaves the missing `this` as the cause
        // of the error.
        Call(r, nullptr, out, {Str("a"), Num(1)});
        EXPECT_EQ(PendingName(), "TypeError");
        EXPECT_EQ(PendingMessage(), "NoMessage");
        EXPECT_EQ(out->Kind(), kKindUndefined);
    }
}

TEST_F(StringTest, ThisOrArgumentWithoutTextRaisesTypeError) {
    ZNObjectBase* bare = BareObject();
    ZNObjectBase* s = NewString("abc");
    // The bare object appears in both roles. When argFails is false it is the `this` that cannot
    // become text; otherwise `this` is a good String and the bare object is the argument whose
    // conversion fails, to text or to a number depending on the method.
    struct Case {
        const char* label;
        BuiltinRoutine routine;
        ZNObjectBase* self;
        bool argFails;
    } const cases[] = {
        {"trim on a bare object", JS_String_trim, bare, false},
        {"concat argument", JS_String_concat, s, true},
        {"indexOf search", JS_String_indexOf, s, true},
        {"charAt position", JS_String_charAt, s, true},
        {"slice start", JS_String_slice, s, true},
    };
    for (const Case& c : cases) {
        JS_ResetExceptionState();
        Value out;
        if (c.argFails)
            Call(c.routine, c.self, out, {Obj(bare)});
        else
            Call(c.routine, c.self, out, {});
        EXPECT_EQ(PendingName(), "TypeError") << c.label;
        EXPECT_EQ(PendingMessage(), "NoMessage") << c.label;
        EXPECT_EQ(out->Kind(), kKindUndefined) << c.label;
    }
}

TEST_F(StringTest, LocaleCaseMethodsAreUnimplemented) {
    for (const char* name : {"toLocaleLowerCase", "toLocaleUpperCase"}) {
        JS_ResetExceptionState();
        Value f;
        // Fetched by name and run through JS_Call, so the function tested is the one installed on
        // the prototype.
        JS_Get(JS_StringPrototype, f.Raw(), name);
        Value out;
        out.Raw().SetUndefined();
        // The `this` is a proper String object, so the ReferenceError comes from the method itself
        // and not from a failed conversion, which would raise a TypeError.
        JS_Call(NewString("a"), out.v, f.v, 0, nullptr);
        EXPECT_EQ(PendingName(), "ReferenceError") << name;
        EXPECT_EQ(PendingMessage(), "unimplemented function") << name;
    }
}

}  // namespace lib_string_test
