// Boolean and Number: set-up (property order, "length"s, attributes), the
// constructors called and constructed, the prototype methods with their
// texts and errors, and the wrappers the conversions box primitives in.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/javascript/BooleanNumber.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/NumberText.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/code/CommaLocale.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace lib_boolean_number_test {

using jstest::Bool;
using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

// Checks the Boolean and Number built-ins by calling their native routines directly and by reading
// the objects that set-up leaves on the global. The helpers turn each outcome into plain data: a
// property map, a bare object pointer, or one string that holds either the result or the error.
// That lets most tests be tables of arguments and expected texts. The pending exception is state
// shared by the routines, and reading it through Thrown also clears it, so a test that expects an
// error has to collect it before its next call.
class BooleanNumberTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        ObjectRuntimeTest::SetUp();
        // Cleared after the base set-up, so a fatal text recorded while the runtime was being
        // built is not taken for one from the test.
        jstest::g_fatal.clear();
    }

    // Own properties by name, "[[...]]" names included, with their attribute
    // bits (the listing follows the slot map, so its order says nothing).
    static std::map<std::string, uint32_t> OwnProperties(ZNObjectBase* object) {
        std::map<std::string, uint32_t> list;
        JS_PropertyIterator it;
        it.Start(object, false);
        // Set before the first Next, because the expected maps count on "[[PrimitiveValue]]" being
        // listed.
        it.includeInternal = 1;
        ScriptValue name;
        while (it.Next(name)) {
            // The text is copied out before name is freed, as the property is still looked up by
            // it afterwards. A name without text becomes an empty string instead of a null
            // pointer.
            const std::string text = name.GetStringText() ? name.GetStringText() : "";
            name.Free();
            Value cell;
            JS_GetOwnProperty(object, cell.Raw(), text.c_str());
            // The cell brings the slot's flags along with its value. The mask drops the other
            // bits, so a 0 in an expected map means that no attribute is set.
            list[text] = cell->flags & kAttrMask;
        }
        return list;
    }

    static ZNObjectBase* GlobalConstructor(const char* name) {
        Value v;
        JS_GetOwnProperty(JS_GlobalObject, v.Raw(), name);
        // The result is a bare pointer with no hold of its own, good for as long as the global or
        // something else keeps the constructor.
        return v->Kind() == kKindObject ? v->obj : nullptr;
    }

    // Calls a routine with `this` and arguments; out starts undefined. The
    // arguments are owned by the call and released afterwards.
    static void Call(BuiltinRoutine routine, ZNObjectBase* self, Value& out, std::vector<ScriptValue> args) {
        // A routine that writes nothing therefore leaves kKindUndefined, even when the caller
        // passes a Value that still holds an earlier result.
        out.Raw().SetUndefined();
        // For an empty list the count is 0 and data() may be null, so a routine has to test the
        // count before it reads an argument.
        routine(out, JS_AsSelf(self), nullptr, static_cast<int>(args.size()), args.data());
        // This runs after a script error too, since errors are reported through
        // JS_ExceptionPending and do not unwind the C++ stack.
        for (ScriptValue& a : args) a.Free();
    }
    // The text a routine gives, or "throws <message>" when it threw.
    std::string TextOf(BuiltinRoutine routine, ZNObjectBase* self, std::vector<ScriptValue> args) {
        Value out;
        Call(routine, self, out, std::move(args));
        // Tested before the kind, so an error is reported as such whatever the routine left in
        // out. Thrown also resets the state, which lets the next row of a table start without a
        // pending error.
        if (JS_ExceptionPending) return "throws " + Thrown();
        // A result of another kind becomes a marker text, so the failed comparison shows which
        // kind came back.
        if (out->Kind() != kKindString) return "<kind " + std::to_string(out->Kind()) + ">";
        return out->GetStringText();
    }
    // The message of the pending exception, prefixed with the error type; clears the state.
    static std::string Thrown() {
        // Stays in place when no error object is pending, so a check that expects a message fails
        // if nothing was thrown.
        std::string text = "<nothing>";
        if (JS_PendingException.Kind() == kKindObject && JS_PendingException.obj) {
            ZNObjectBase* e = JS_PendingException.obj;
            // The type is told by the identity of the prototype, not by a name property; an error
            // with any other prototype is reported as "Error".
            const char* type = e->prototype == TypeErrorPrototype    ? "TypeError"
                               : e->prototype == RangeErrorPrototype ? "RangeError"
                                                                     : "Error";
            text = std::string(type) + ": " + jstest::GetText(e, "message");
        }
        // Done last, because the message is read from the pending object itself.
        JS_ResetExceptionState();
        jstest::g_fatal.clear();
        return text;
    }

    // A new Number object through the constructor.
    static ZNObjectBase* NewNumber(double x) {
        Value out;
        Call(JS_Number_construct, nullptr, out, {Num(x)});
        // Null means that the constructor gave no object. If it threw, the exception is still
        // pending, as nothing here clears it.
        return out->Kind() == kKindObject ? out->obj : nullptr;
    }
    // Takes a list and not one value, so that {} can stand for a construction with no arguments at
    // all.
    static ZNObjectBase* NewBoolean(std::vector<ScriptValue> args) {
        Value out;
        Call(JS_Boolean_construct, nullptr, out, std::move(args));
        return out->Kind() == kKindObject ? out->obj : nullptr;
    }
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(BooleanNumberTest, BooleanPrototypeHoldsItsValueMethodsAndConstructor) {
    ZNObjectBase* proto = JS_BooleanPrototype;
    ASSERT_NE(proto, nullptr);
    EXPECT_TRUE(JS_HasClass(proto, "Boolean"));
    EXPECT_EQ(proto->prototype, JS_ObjectPrototype);
    EXPECT_TRUE(proto->IsExtensible());
    // Comparing whole maps also catches a property too many. The methods carry no attributes here,
    // unlike those of Number.prototype, which are hidden.
    const std::map<std::string, uint32_t> expected = {
        {"[[PrimitiveValue]]", 0}, {"toString", 0}, {"valueOf", 0}, {"constructor", 0}};
    EXPECT_EQ(OwnProperties(proto), expected);
    Value value;
    JS_GetOwnProperty(proto, value.Raw(), "[[PrimitiveValue]]");
    // A bool keeps its payload in the real field, 0.0 for false and 1.0 for true, which is why the
    // tests read real after checking the kind.
    ASSERT_EQ(value->Kind(), kKindBool);
    EXPECT_EQ(value->real, 0.0);
    Value method;
    JS_Get(proto, method.Raw(), "valueOf");
    ASSERT_EQ(method->Kind(), kKindObject);
    EXPECT_EQ(jstest::GetNumber(method->obj, "length"), 0.0);

    ZNObjectBase* ctor = GlobalConstructor("Boolean");
    ASSERT_NE(ctor, nullptr);
    ASSERT_EQ(ctor->objectKind, kObjectKindFunction);
    // One function object serves both uses: routine answers Boolean(x) and constructHook answers
    // new Boolean(x).
    EXPECT_EQ(static_cast<CScriptRef*>(ctor)->routine, JS_Boolean_call);
    EXPECT_EQ(static_cast<CScriptRef*>(ctor)->constructHook, JS_Boolean_construct);
    EXPECT_EQ(jstest::GetNumber(ctor, "length"), 0.0);
    EXPECT_EQ(ctor->prototype, JS_FunctionPrototype);
    const ScriptValue& slot = ctor->reservedSlots[kReservedPrototypeSlot];
    ASSERT_EQ(slot.Kind(), kKindObject);
    EXPECT_EQ(slot.obj, proto);
    EXPECT_EQ(slot.flags & kAttrMask, kAttrHidden);
    Value back;
    JS_GetOwnProperty(proto, back.Raw(), "constructor");
    ASSERT_EQ(back->Kind(), kKindObject);
    // The link has to close the circle: the prototype's "constructor" is the very object the
    // global holds, not a second function.
    EXPECT_EQ(back->obj, ctor);
    Value global;
    JS_GetOwnProperty(JS_GlobalObject, global.Raw(), "Boolean");
    EXPECT_EQ(global->flags & kAttrMask, 0u);
}

TEST_F(BooleanNumberTest, NumberPrototypeHoldsItsMethodsValueAndConstructor) {
    ZNObjectBase* proto = JS_NumberPrototype;
    ASSERT_NE(proto, nullptr);
    EXPECT_TRUE(JS_HasClass(proto, "Number"));
    EXPECT_EQ(proto->prototype, JS_ObjectPrototype);
    const struct {
        const char* name;
        BuiltinRoutine routine;
        int length;
    } methods[] = {
        {"toString", JS_Number_toString, 0},   {"toLocaleString", JS_Number_toLocaleString, 0},
        {"valueOf", JS_Number_valueOf, 0},     {"toFixed", JS_Number_toFixed, 1},
        {"toExponential", JS_Number_toExponential, 1}, {"toPrecision", JS_Number_toPrecision, 1},
    };
    std::map<std::string, uint32_t> expected = {{"[[PrimitiveValue]]", 0}, {"constructor", 0}};
    // Adds the six methods as hidden to the two unhidden entries above, so the prototype must own
    // exactly eight properties.
    for (const auto& m : methods) expected[m.name] = kAttrHidden;
    EXPECT_EQ(OwnProperties(proto), expected);
    // The bound is the row count of the methods table and has to grow with it.
    for (size_t i = 0; i < 6; ++i) {
        Value f;
        JS_Get(proto, f.Raw(), methods[i].name);
        ASSERT_EQ(f->Kind(), kKindObject) << methods[i].name;
        ASSERT_EQ(f->obj->objectKind, kObjectKindFunction);
        EXPECT_EQ(static_cast<CScriptRef*>(f->obj)->routine, methods[i].routine) << methods[i].name;
        EXPECT_EQ(jstest::GetNumber(f->obj, "length"), methods[i].length) << methods[i].name;
    }
    Value value;
    JS_GetOwnProperty(proto, value.Raw(), "[[PrimitiveValue]]");
    ASSERT_EQ(value->Kind(), kKindReal);
    EXPECT_EQ(value->real, 0.0);
}

TEST_F(BooleanNumberTest, NumberConstructorHoldsTheExactLimitValuesAndInheritsFromObjectPrototype) {
    ZNObjectBase* ctor = GlobalConstructor("Number");
    ASSERT_NE(ctor, nullptr);
    ASSERT_EQ(ctor->objectKind, kObjectKindFunction);
    EXPECT_EQ(static_cast<CScriptRef*>(ctor)->routine, JS_Number_call);
    EXPECT_EQ(static_cast<CScriptRef*>(ctor)->constructHook, JS_Number_construct);
    const struct {
        const char* name;
        // The limits are compared as bit patterns because NaN is unequal to itself and a double
        // comparison would not pin its payload. An exponent of all ones with a zero fraction is
        // infinity, and the top bit makes it negative: 0x7FF0... becomes 0xFFF0....
        uint64_t bits;
    } values[] = {
        {"MAX_VALUE", 0x7FEFFFFFFFFFFFFFull},         {"MIN_VALUE", 0x0000000000000001ull},
        {"NaN", 0x7FFFFFFFFFFFFFFFull},               {"NEGATIVE_INFINITY", 0xFFF0000000000000ull},
        {"POSITIVE_INFINITY", 0x7FF0000000000000ull},
    };
    // There is no "prototype" entry: that link sits in a reserved slot, which the listing does not
    // show, and is checked separately below.
    std::map<std::string, uint32_t> expected = {{"length", 0}};
    for (const auto& v : values) expected[v.name] = 0;
    EXPECT_EQ(OwnProperties(ctor), expected);
    for (size_t i = 0; i < 5; ++i) {
        Value v;
        JS_GetOwnProperty(ctor, v.Raw(), values[i].name);
        ASSERT_EQ(v->Kind(), kKindReal) << values[i].name;
        EXPECT_EQ(v->bits, values[i].bits) << values[i].name;
    }
    // The pattern with just the lowest bit set is the smallest denormal, 2^-1074, which reads as
    // 5e-324.
    EXPECT_EQ(jstest::GetNumber(ctor, "MIN_VALUE"), 5e-324);
    EXPECT_EQ(jstest::GetNumber(ctor, "MAX_VALUE"), 1.7976931348623157e308);

    // Object.prototype, not Function.prototype: no call, apply or bind.
    EXPECT_EQ(ctor->prototype, JS_ObjectPrototype);
    EXPECT_EQ(jstest::GetText(ctor, "call"), "<unset>");
    const ScriptValue& slot = ctor->reservedSlots[kReservedPrototypeSlot];
    ASSERT_EQ(slot.Kind(), kKindObject);
    EXPECT_EQ(slot.obj, JS_NumberPrototype);
    EXPECT_EQ(slot.flags & kAttrMask, kAttrHidden);
    Value global;
    JS_GetOwnProperty(JS_GlobalObject, global.Raw(), "Number");
    EXPECT_EQ(global->flags & kAttrMask, 0u);
}

// ---------------------------------------------------------------------------
// Boolean

TEST_F(BooleanNumberTest, BooleanCalledGivesTheTruthOfItsFirstArgument) {
    ZNObjectBase* plain = jstest::NewObject();
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        bool expected;
    };
    std::vector<Case> cases;
    cases.push_back({"()", {}, false});
    cases.push_back({"(0)", {Num(0)}, false});
    cases.push_back({"('')", {Str("")}, false});
    cases.push_back({"(NaN)", {Num(NAN)}, false});
    cases.push_back({"(undefined)", {Undef()}, false});
    // A string is judged by its length and not by its numeric value, so '0' is true although the
    // number 0 is false.
    cases.push_back({"('0')", {Str("0")}, true});
    cases.push_back({"({})", {Obj(plain)}, true});
    // The second argument would give false, so a true result shows that the first one decides.
    cases.push_back({"(-1, false)", {Num(-1), Bool(false)}, true});
    // The loop variable is not const because each row's arguments are moved into Call, which frees
    // them. A row can therefore be run once.
    for (Case& c : cases) {
        Value out;
        Call(JS_Boolean_call, nullptr, out, std::move(c.args));
        ASSERT_EQ(out->Kind(), kKindBool) << c.what;
        EXPECT_EQ(out->real != 0.0, c.expected) << c.what;
    }
}

TEST_F(BooleanNumberTest, BooleanConstructedIsABooleanObjectWithItsOwnConstructorLink) {
    ZNObjectBase* object = NewBoolean({Bool(false)});
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(JS_HasClass(object, "Boolean"));
    EXPECT_EQ(object->prototype, JS_BooleanPrototype);
    Value cell;
    JS_GetOwnProperty(object, cell.Raw(), "[[PrimitiveValue]]");
    ASSERT_EQ(cell->Kind(), kKindBool);
    EXPECT_EQ(cell->real, 0.0);
    EXPECT_EQ(cell->flags & kAttrMask, 0u);

    // This slot is not the object's own prototype, which is the shared JS_BooleanPrototype. It
    // holds a separate object, made like a function's prototype, whose hidden "constructor" points
    // back at this very instance.
    const ScriptValue& slot = object->reservedSlots[kReservedPrototypeSlot];
    ASSERT_EQ(slot.Kind(), kKindObject);
    EXPECT_EQ(slot.flags & kAttrMask, kAttrHidden);
    ZNObjectBase* back = slot.obj;
    EXPECT_EQ(back->prototype, JS_ObjectPrototype);
    ScriptValue* link = back->FindSlotByName("constructor");
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(link->Kind(), kKindObject);
    EXPECT_EQ(link->obj, object);
    EXPECT_EQ(link->flags & kAttrMask, kAttrHidden);

    Value v;
    Call(JS_Boolean_valueOf, object, v, {});
    ASSERT_EQ(v->Kind(), kKindBool);
    EXPECT_EQ(v->real, 0.0);
    EXPECT_EQ(TextOf(JS_Boolean_toString, object, {}), "false");

    // Constructing with no arguments gives a false object, matching what the plain call gives for
    // "()".
    ZNObjectBase* none = NewBoolean({});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(TextOf(JS_Boolean_toString, none, {}), "false");
    ZNObjectBase* yes = NewBoolean({Str("x")});
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(TextOf(JS_Boolean_toString, yes, {}), "true");
}

TEST_F(BooleanNumberTest, BooleanMethodsReadTheirPrimitiveAndRejectOtherObjects) {
    // The prototype is itself a Boolean object holding false, so the methods accept it as this.
    EXPECT_EQ(TextOf(JS_Boolean_toString, JS_BooleanPrototype, {}), "false");
    Value v;
    Call(JS_Boolean_valueOf, JS_BooleanPrototype, v, {});
    ASSERT_EQ(v->Kind(), kKindBool);
    EXPECT_EQ(v->real, 0.0);

    // A NaN payload reads as true in both.
    ZNObjectBase* odd = NewBoolean({});
    ASSERT_NE(odd, nullptr);
    // Puts a real in the place of the bool under the same name. NaN differs from 0, so it counts
    // as true, and valueOf gives a proper 1.0 instead of passing the NaN on.
    odd->AddReal("[[PrimitiveValue]]", NAN, 0);
    EXPECT_EQ(TextOf(JS_Boolean_toString, odd, {}), "true");
    Call(JS_Boolean_valueOf, odd, v, {});
    EXPECT_EQ(v->real, 1.0);

    // A Boolean-class object without the value: toString's own text, valueOf writes nothing.
    ZNObjectBase* bare = jstest::NewObject();
    // The class name alone gets an object past the type check; the value is looked up as a second
    // step, and here that step finds nothing.
    bare->className = "Boolean";
    EXPECT_EQ(TextOf(JS_Boolean_toString, bare, {}), "unknown-bool");
    Call(JS_Boolean_valueOf, bare, v, {});
    EXPECT_FALSE(JS_ExceptionPending);
    // v held a bool from the call before, so undefined here is what Call put in and shows that
    // valueOf left it alone.
    EXPECT_EQ(v->Kind(), kKindUndefined);

    ZNObjectBase* number = NewNumber(1);
    const struct {
        ZNObjectBase* self;
    } others[] = {{number}, {jstest::NewObject()}, {nullptr}};
    for (const auto& o : others) {
        EXPECT_EQ(TextOf(JS_Boolean_toString, o.self, {}),
                  "throws TypeError: Boolean.toString : object is not a Boolean");
        Call(JS_Boolean_valueOf, o.self, v, {});
        // Thrown is needed here for more than the comparison: without its reset the next TextOf
        // would report this error again.
        EXPECT_EQ(Thrown(), "TypeError: Boolean.valueOf : object is not a Boolean");
    }
}

// ---------------------------------------------------------------------------
// Number: calls, construction, valueOf and toLocaleString

TEST_F(BooleanNumberTest, NumberCalledConvertsItsFirstArgument) {
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        double expected;
    };
    std::vector<Case> cases;
    cases.push_back({"()", {}, 0.0});
    cases.push_back({"('12')", {Str("12")}, 12.0});
    cases.push_back({"(true)", {Bool(true)}, 1.0});
    // The blanks around the digits are skipped, and the 9 in second place has no effect.
    cases.push_back({"(' -3.5 ', 9)", {Str(" -3.5 "), Num(9)}, -3.5});
    // An explicit undefined is converted and gives NaN, while the empty list above gives 0, so the
    // argument count matters and not just the value.
    cases.push_back({"(undefined)", {Undef()}, NAN});
    // A wrapper object is first reduced to the primitive it holds, here 7.
    cases.push_back({"(new Number(7))", {Obj(NewNumber(7))}, 7.0});
    for (Case& c : cases) {
        Value out;
        Call(JS_Number_call, nullptr, out, std::move(c.args));
        ASSERT_EQ(out->Kind(), kKindReal) << c.what;
        // NaN compares unequal to itself, so an EXPECT_EQ on this row would fail even with the
        // right result.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(out->real)) << c.what;
        else
            EXPECT_EQ(out->real, c.expected) << c.what;
    }

    // An object with no primitive at all cannot become a number.
    ZNObjectBase* orphan = jstest::NewObject();
    // Without a prototype the object finds neither valueOf nor toString, so the conversion has
    // nothing to call and throws.
    orphan->prototype = nullptr;
    Value out;
    Call(JS_Number_call, nullptr, out, {Obj(orphan)});
    EXPECT_EQ(Thrown(), "TypeError: Could not convert to a number");
}

TEST_F(BooleanNumberTest, NumberConstructedHoldsItsValueAndValueOfReadsIt) {
    // The values are compared exactly: the constructor has to store the double as it is, whether
    // negative, zero or very large.
    const double values[] = {7.0, -0.25, 0.0, 1e300};
    for (double x : values) {
        ZNObjectBase* object = NewNumber(x);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(JS_HasClass(object, "Number"));
        EXPECT_EQ(object->prototype, JS_NumberPrototype);
        Value cell;
        JS_GetOwnProperty(object, cell.Raw(), "[[PrimitiveValue]]");
        EXPECT_EQ(cell->flags & kAttrMask, 0u);
        Value v;
        Call(JS_Number_valueOf, object, v, {});
        ASSERT_EQ(v->Kind(), kKindReal);
        EXPECT_EQ(v->real, x);
    }
    Value out;
    Call(JS_Number_construct, nullptr, out, {});
    ASSERT_EQ(out->Kind(), kKindObject);
    Value v;
    Call(JS_Number_valueOf, out->obj, v, {});
    // With no argument the object holds 0, not the NaN that converting undefined would give.
    EXPECT_EQ(v->real, 0.0);

    // Number.prototype is a Number object too, with the value 0, so its methods can be called on
    // it directly.
    Call(JS_Number_valueOf, JS_NumberPrototype, v, {});
    ASSERT_EQ(v->Kind(), kKindReal);
    EXPECT_EQ(v->real, 0.0);
    EXPECT_EQ(TextOf(JS_Number_toLocaleString, NewNumber(-1.5), {}), "-1.5");
    EXPECT_EQ(TextOf(JS_Number_toLocaleString, JS_NumberPrototype, {}), "0");
}

TEST_F(BooleanNumberTest, NumberMethodsGivenNoNumberThrowTheirTypeErrors) {
    ZNObjectBase* boolean = NewBoolean({Bool(true)});
    ZNObjectBase* plain = jstest::NewObject();
    // A "[[PrimitiveValue]]" that is no number is not read as one.
    ZNObjectBase* texty = jstest::NewObject();
    // The text would convert to 12, which makes it a good probe: a method that converted the
    // payload would print a number here instead of throwing.
    texty->AddString("[[PrimitiveValue]]", "12", 0);
    const struct {
        const char* what;
        ZNObjectBase* self;
    } selves[] = {{"Boolean", boolean}, {"plain", plain}, {"text value", texty}, {"no this", nullptr}};
    const char* kToString = "throws TypeError: Cannot use Number.prototype.toString on an object which is not of type Number.";
    for (const auto& s : selves) {
        EXPECT_EQ(TextOf(JS_Number_toString, s.self, {}), kToString) << s.what;
        // "NoMessage" is the literal text the error carries. toString is the one method in this
        // loop with a sentence of its own.
        EXPECT_EQ(TextOf(JS_Number_toLocaleString, s.self, {}), "throws TypeError: NoMessage") << s.what;
        Value v;
        Call(JS_Number_valueOf, s.self, v, {});
        EXPECT_EQ(Thrown(), "TypeError: NoMessage") << s.what;
        // These three test no class, only the value.
        if (s.self == boolean) continue;
        EXPECT_EQ(TextOf(JS_Number_toFixed, s.self, {Num(1)}), "throws TypeError: NoMessage") << s.what;
        EXPECT_EQ(TextOf(JS_Number_toExponential, s.self, {}), "throws TypeError: NoMessage") << s.what;
        EXPECT_EQ(TextOf(JS_Number_toPrecision, s.self, {Num(2)}), "throws TypeError: NoMessage") << s.what;
    }
    // A Boolean object has a number payload: the formatters print it.
    EXPECT_EQ(TextOf(JS_Number_toFixed, boolean, {Num(1)}), "1.0");
}

// ---------------------------------------------------------------------------
// Number texts

struct TextCase {
    const char* what;
    double x;
    std::vector<ScriptValue> args;
    const char* expected;
};

TEST_F(BooleanNumberTest, ToStringWritesRadixDigits) {
    std::vector<TextCase> cases;
    cases.push_back({"(255).toString(16)", 255, {Num(16)}, "ff"});
    cases.push_back({"(255).toString(2)", 255, {Num(2)}, "11111111"});
    cases.push_back({"(-255).toString(16)", -255, {Num(16)}, "-ff"});
    cases.push_back({"(0.5).toString(2)", 0.5, {Num(2)}, "0.1"});
    cases.push_back({"(-0.5).toString(2)", -0.5, {Num(2)}, "-0.1"});
    cases.push_back({"(255).toString(10)", 255, {Num(10)}, "255"});
    cases.push_back({"(255).toString()", 255, {}, "255"});
    // An explicit undefined counts as no radix and gives decimal, whereas a NaN radix further down
    // is a range error.
    cases.push_back({"(255).toString(undefined)", 255, {Undef()}, "255"});
    // With a second argument present the radix is not applied, so the text is decimal although the
    // first argument asks for 16.
    cases.push_back({"(255).toString(16, 1)", 255, {Num(16), Num(1)}, "255"});
    cases.push_back({"(255).toString('16')", 255, {Str("16")}, "ff"});
    // The radix is cut to a whole number before the range check: 36.7 becomes 36, the largest
    // allowed, in which 35 is the single digit z.
    cases.push_back({"(35.9).toString(36.7)", 35, {Num(36.7)}, "z"});
    cases.push_back({"(0).toString(2)", 0, {Num(2)}, "0"});
    // The integer and fraction parts are written separately: 10 is 1010 and 0.25 is one quarter,
    // .01.
    cases.push_back({"(10.25).toString(2)", 10.25, {Num(2)}, "1010.01"});
    // 2^53 is 2 times 16^13, hence a 2 followed by thirteen zeros. The value is beyond 32 bits, so
    // the digits cannot come from a 32-bit integer.
    cases.push_back({"(2^53).toString(16)", 9007199254740992.0, {Num(16)}, "20000000000000"});
    // Values that are not finite have no digits, so they give their names in any valid radix.
    cases.push_back({"(NaN).toString(2)", NAN, {Num(2)}, "NaN"});
    cases.push_back({"(Infinity).toString(2)", INFINITY, {Num(2)}, "Infinity"});
    cases.push_back({"(-Infinity).toString(36)", -INFINITY, {Num(36)}, "-Infinity"});
    cases.push_back({"(1e21).toString()", 1e21, {}, "1e+21"});
    const char* kRadix = "throws RangeError: Number.prototype.toString radix must be between 2 and 36 inclusive.";
    cases.push_back({"(255).toString(1)", 255, {Num(1)}, kRadix});
    cases.push_back({"(255).toString(37)", 255, {Num(37)}, kRadix});
    cases.push_back({"(255).toString(0)", 255, {Num(0)}, kRadix});
    cases.push_back({"(255).toString(NaN)", 255, {Num(NAN)}, kRadix});
    cases.push_back({"(255).toString(Infinity)", 255, {Num(INFINITY)}, kRadix});
    // Cut to 32 bits this radix would wrap round to a valid 16. The error shows that the range is
    // tested on the full value.
    cases.push_back({"(255).toString(2^32 + 16)", 255, {Num(4294967312.0)}, kRadix});
    for (TextCase& c : cases)
        EXPECT_EQ(TextOf(JS_Number_toString, NewNumber(c.x), std::move(c.args)), c.expected) << c.what;
}

TEST_F(BooleanNumberTest, ToStringOfTheSmallestDenormalInRadixTwoKeepsEveryDigit) {
    const std::string text = TextOf(JS_Number_toString, NewNumber(5e-324), {Num(2)});
    // The value is 2^-1074, so after "0." come 1073 zeros and a single 1. A digit limit below 1074
    // would lose the value altogether.
    ASSERT_EQ(text.size(), 2u + 1074u);
    EXPECT_EQ(text.substr(0, 2), "0.");
    EXPECT_EQ(text.back(), '1');
    // The first 1 found is also the last character, so there is no other 1 in the text.
    EXPECT_EQ(text.find('1'), text.size() - 1);
    // The largest value in radix 2: 1024 digits, no point.
    const std::string big = TextOf(JS_Number_toString, NewNumber(1.7976931348623157e308), {Num(2)});
    // The largest double lies just below 2^1024, so its integer part takes exactly 1024 binary
    // digits.
    EXPECT_EQ(big.size(), 1024u);
    EXPECT_EQ(big.find('.'), std::string::npos);
    // A non-terminating fraction with an integer part stays bounded.
    const std::string third = TextOf(JS_Number_toString, NewNumber(-123456.1), {Num(3)});
    // A search limited to position 0 is a test for the prefix. 123456 in radix 3 is 20021100110,
    // eleven digits.
    EXPECT_EQ(third.rfind("-20021100110.", 0), 0u) << third;
    // The parts are the sign, the eleven integer digits, the point and at most the limit's count
    // of fraction digits. One tenth never ends in radix 3, so without a limit the loop would have
    // no natural stop.
    EXPECT_LE(third.size(), 1u + 11u + 1u + static_cast<size_t>(JS_FractionRadixDigitLimit));
}

// Under a thread's comma locale the texts keep their point.
TEST_F(BooleanNumberTest, NumberTextsKeepTheirPointUnderACommaLocale) {
    // The scope has to live through all the checks below. Without a comma locale the test is
    // skipped, since a point in the text would then prove nothing.
    const commalocale::Scope comma;
    if (!comma.Installed()) GTEST_SKIP() << "no comma locale installed";
    EXPECT_EQ(TextOf(JS_Number_toFixed, NewNumber(1.5), {Num(2)}), "1.50");
    EXPECT_EQ(TextOf(JS_Number_toExponential, NewNumber(-0.00015), {Num(1)}), "-1.5e-4");
    // 2.25 is exact in binary and so a true tie; it goes up to 2.3, where rounding to even would
    // give 2.2.
    EXPECT_EQ(TextOf(JS_Number_toPrecision, NewNumber(2.25), {Num(2)}), "2.3");
    EXPECT_EQ(TextOf(JS_Number_toPrecision, NewNumber(5), {Num(3)}), "5.00");
}

TEST_F(BooleanNumberTest, ToFixedPrintsFixedDigits) {
    std::vector<TextCase> cases;
    // The double nearest to 1.005 is slightly below it, so rounding its exact value gives 1.00 and
    // not 1.01.
    cases.push_back({"(1.005).toFixed(2)", 1.005, {Num(2)}, "1.00"});
    // From 1e21 on the digit count is ignored and the ordinary number text is given. The 9.99e20
    // row stays just below that limit and is still written out in full.
    cases.push_back({"(1e21).toFixed(2)", 1e21, {Num(2)}, "1e+21"});
    cases.push_back({"(-1e21).toFixed(2)", -1e21, {Num(2)}, "-1e+21"});
    cases.push_back({"(Infinity).toFixed(2)", INFINITY, {Num(2)}, "Infinity"});
    // No argument means no fraction digits, and the value is rounded, not cut: 1.6 gives 2.
    cases.push_back({"(1.6).toFixed()", 1.6, {}, "2"});
    cases.push_back({"(1.6).toFixed(undefined)", 1.6, {Undef()}, "2"});
    cases.push_back({"(1).toFixed(0)", 1, {Num(0)}, "1"});
    cases.push_back({"(1).toFixed(20)", 1, {Num(20)}, "1.00000000000000000000"});
    // The digit count is cut and not rounded: 1.9 becomes 1, so 123.456 gives 123.5 and not
    // 123.46.
    cases.push_back({"(123.456).toFixed(1.9)", 123.456, {Num(1.9)}, "123.5"});
    cases.push_back({"(-0.5).toFixed('3')", -0.5, {Str("3")}, "-0.500"});
    cases.push_back({"(9.99e20).toFixed(1)", 9.99e20, {Num(1)}, "999000000000000000000.0"});
    cases.push_back({"(NaN).toFixed(2)", NAN, {Num(2)}, "NaN"});
    // A NaN digit count is taken as 0 here; toPrecision refuses it.
    cases.push_back({"(1).toFixed(NaN)", 1, {Num(NAN)}, "1"});
    const char* kRange = "throws RangeError: Number.prototype.toFixed fraction digits should be >= 1 and <= 20";
    cases.push_back({"(1).toFixed(21)", 1, {Num(21)}, kRange});
    cases.push_back({"(1).toFixed(-1)", 1, {Num(-1)}, kRange});
    // The digit count is checked before the value is looked at, so a NaN with a bad count throws
    // instead of giving "NaN".
    cases.push_back({"(NaN).toFixed(Infinity)", NAN, {Num(INFINITY)}, kRange});
    for (TextCase& c : cases)
        EXPECT_EQ(TextOf(JS_Number_toFixed, NewNumber(c.x), std::move(c.args)), c.expected) << c.what;
}

TEST_F(BooleanNumberTest, ToExponentialPrintsAnExponentForm) {
    std::vector<TextCase> cases;
    // Without a count the text has as many digits as the number needs; with a count of 2 the same
    // value is rounded to 1.23e+2.
    cases.push_back({"(123.456).toExponential()", 123.456, {}, "1.23456e+2"});
    cases.push_back({"(123.456).toExponential(undefined)", 123.456, {Undef()}, "1.23456e+2"});
    cases.push_back({"(123.456).toExponential(2)", 123.456, {Num(2)}, "1.23e+2"});
    cases.push_back({"(0).toExponential(0)", 0, {Num(0)}, "0e+0"});
    // The exponent is written with its sign and no padding: e-4, not the e-04 that printf would
    // give.
    cases.push_back({"(-0.00015).toExponential(1)", -0.00015, {Num(1)}, "-1.5e-4"});
    // Twenty digits go beyond what 1e300 was typed with and show the stored double, which is
    // slightly larger than 1e300. Filling up with zeros would be wrong here.
    cases.push_back({"(1e300).toExponential(20)", 1e300, {Num(20)}, "1.00000000000000005250e+300"});
    cases.push_back({"(Infinity).toExponential(1)", INFINITY, {Num(1)}, "Infinity"});
    cases.push_back({"(-Infinity).toExponential()", -INFINITY, {}, "-Infinity"});
    cases.push_back({"(NaN).toExponential(2)", NAN, {Num(2)}, "NaN"});
    const char* kRange = "throws RangeError: Number.prototype.toExponential fraction digits should be >= 1 and <= 20";
    cases.push_back({"(1).toExponential(21)", 1, {Num(21)}, kRange});
    cases.push_back({"(1).toExponential(-1)", 1, {Num(-1)}, kRange});
    for (TextCase& c : cases)
        EXPECT_EQ(TextOf(JS_Number_toExponential, NewNumber(c.x), std::move(c.args)), c.expected) << c.what;
}

TEST_F(BooleanNumberTest, ToPrecisionGivesExactlyTheDigitsAskedFor) {
    std::vector<TextCase> cases;
    cases.push_back({"(5).toPrecision(3)", 5, {Num(3)}, "5.00"});
    // The sign is not counted as a digit: -5 with three digits still gets two after the point.
    cases.push_back({"(-5).toPrecision(3)", -5, {Num(3)}, "-5.00"});
    cases.push_back({"(-12).toPrecision(4)", -12, {Num(4)}, "-12.00"});
    cases.push_back({"(5).toPrecision()", 5, {}, "5"});
    cases.push_back({"(5).toPrecision(undefined)", 5, {Undef()}, "5"});
    // The value's exponent is 2, so two digits cannot reach the units place and the exponent form
    // is used. With four digits, below, the fixed form 123.5 fits.
    cases.push_back({"(123.456).toPrecision(2)", 123.456, {Num(2)}, "1.2e+2"});
    // The zero before the point does not count towards the precision, so three digits follow it.
    cases.push_back({"(0.5).toPrecision(3)", 0.5, {Num(3)}, "0.500"});
    cases.push_back({"(123.456).toPrecision(4)", 123.456, {Num(4)}, "123.5"});
    cases.push_back({"(5).toPrecision(1)", 5, {Num(1)}, "5"});
    cases.push_back({"(-5).toPrecision(1)", -5, {Num(1)}, "-5"});
    // Very small values take the exponent form as well, and the mantissa is filled with a zero to
    // reach two digits.
    cases.push_back({"(1e-7).toPrecision(2)", 1e-7, {Num(2)}, "1.0e-7"});
    cases.push_back({"(NaN).toPrecision(3)", NAN, {Num(3)}, "NaN"});
    const char* kRange = "throws RangeError: Number.prototype.toPrecision fraction digits should be > 1 and <= 20";
    cases.push_back({"(5).toPrecision(0)", 5, {Num(0)}, kRange});
    cases.push_back({"(5).toPrecision(21)", 5, {Num(21)}, kRange});
    cases.push_back({"(5).toPrecision(NaN)", 5, {Num(NAN)}, kRange});
    for (TextCase& c : cases)
        EXPECT_EQ(TextOf(JS_Number_toPrecision, NewNumber(c.x), std::move(c.args)), c.expected) << c.what;
}

// ---------------------------------------------------------------------------
// Wrappers and the collector

TEST_F(BooleanNumberTest, ConversionsBoxNumbersAndBoolsInTheirWrappers) {
    const struct {
        const char* what;
        ScriptValue primitive;
        const char* className;
        // The address of the global is kept, not its value, so the check compares with the
        // prototype that is current after the conversion.
        ZNObjectBase** prototype;
        double value;
    } cases[] = {
        {"number", Num(2.5), "Number", &JS_NumberPrototype, 2.5},
        {"bool", Bool(true), "Boolean", &JS_BooleanPrototype, 1.0},
        {"int32 0", [] {
             ScriptValue v;
             v.InitUnset();
             // An int32 cell is boxed as a Boolean and not as a Number, so this row expects the
             // Boolean class with the value 0.
             v.SetInt32(0);
             return v;
         }(),
         "Boolean", &JS_BooleanPrototype, 0.0},
    };
    for (const auto& c : cases) {
        Value boxed;
        ASSERT_EQ(F_JS_ToObject(boxed.Raw(), c.primitive), ConversionStatus_Done) << c.what;
        ASSERT_EQ(boxed->Kind(), kKindObject) << c.what;
        EXPECT_TRUE(JS_HasClass(boxed->obj, c.className)) << c.what;
        EXPECT_EQ(boxed->obj->prototype, *c.prototype) << c.what;
        // Read as a number for each class, which works because a bool's payload is a real too:
        // true gives 1.0.
        EXPECT_EQ(jstest::GetNumber(boxed->obj, "[[PrimitiveValue]]"), c.value) << c.what;
    }
    Value boxed;
    F_JS_ToObject(boxed.Raw(), Num(255));
    // The box is a full Number object that the prototype methods accept, not just a holder with
    // the right class name.
    EXPECT_EQ(TextOf(JS_Number_toString, boxed->obj, {Num(16)}), "ff");
}

TEST_F(BooleanNumberTest, NumberPrototypeOutlivesItsConstructorAcrossACollection) {
    // The engine may overwrite the global's cell directly; the prototype the
    // wrappers use must stay alive all the same.
    ZNObjectBase* proto = JS_NumberPrototype;
    ASSERT_NE(proto, nullptr);
    Value undefined;
    undefined.Raw().SetUndefined();
    // Overwriting the cell drops the global's link to the constructor, and with it the path from
    // there to the prototype.
    JS_GlobalObject->AddValue("Number", undefined, 0);
    Collect();
    // An unchanged pointer alone would not show that the object survived, so its class and one of
    // its methods are read as well.
    ASSERT_EQ(JS_NumberPrototype, proto);
    EXPECT_TRUE(JS_HasClass(proto, "Number"));
    Value method;
    JS_Get(proto, method.Raw(), "toFixed");
    ASSERT_EQ(method->Kind(), kKindObject);
    Value boxed;
    ASSERT_EQ(F_JS_ToObject(boxed.Raw(), Num(1.25)), ConversionStatus_Done);
    // A box made after the collection still works from end to end; 1.25 is an exact tie and goes
    // up to 1.3.
    EXPECT_EQ(TextOf(JS_Number_toFixed, boxed->obj, {Num(1)}), "1.3");
}

}  // namespace lib_boolean_number_test
