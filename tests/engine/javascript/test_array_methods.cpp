// Array.prototype's methods called as the runtime calls them: by-name methods
// over properties (also on plain objects with a length), store methods over
// the element store of Arrays and Arguments objects, callbacks, folds, sort.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/ValueOperators.h"
#include "engine/javascript/TypeConversions.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/StandInInterpreter.h"

namespace array_methods_test {

using jstest::Num;
using jstest::Obj;
using jstest::Str;
using jstest::Undef;
using jstest::Value;

// A hole in an array literal of the tests.
ScriptValue Hole() {
    ScriptValue v;
    // The unset kind is what marks a hole: MakeArray stores such a value without attributes, and
    // Spell writes it as "_".
    v.InitUnset();
    return v;
}
// Clears the payload by hand before setting the kind, so the value holds no leftover bits. Null is
// an element in its own right: join gives it empty text but still its separator, unlike a hole.
ScriptValue Null() {
    ScriptValue v;
    v.InitUnset();
    v.bits = 0;
    v.kind = kKindNull;
    return v;
}

// The text of one value as the tests spell arrays: holes "_", undefined "u",
// null "n", numbers by %g, strings bare, objects "{}".
std::string Spell(const ScriptValue& v) {
    switch (v.Kind()) {
        case kKindUnset: return "_";
        case kKindUndefined: return "u";
        case kKindNull: return "n";
        // A boolean keeps its payload in the same real field as a number; nonzero means true.
        case kKindBool: return v.real != 0 ? "true" : "false";
        case kKindReal: {
            // %g prints six significant digits, so 0.5 reads "0.5" and 10 reads "10" without a
            // trailing fraction. The longest such text is well under 32 characters.
            char text[32];
            std::snprintf(text, sizeof text, "%g", v.real);
            return text;
        }
        // The text pointer is tested because building a std::string from a null pointer is
        // undefined; a string value without text spells as an empty one.
        case kKindString: return v.GetStringText() ? v.GetStringText() : "";
        case kKindObject: return "{}";
        // A kind not listed above becomes "?", so an expected number such as "4" matches only when
        // the method answered with the kKindReal kind.
        default: return "?";
    }
}

// Records what callbacks saw.
struct CallRecord {
    // The element is spelled at the time of the call. The record keeps its own text, so it stays
    // readable after the method has freed or moved the value.
    std::string element;
    // Stays -1 when the callback got no numeric index, which can't be mistaken for a real
    // position.
    double index = -1;
    // Null when the callback ran without an object as this.
    ZNObjectBase* self = nullptr;
    ZNObjectBase* array = nullptr;
    // Filled by Sum alone; the other callbacks leave it empty.
    std::string accumulator;
};
// Shared by the callbacks and the tests. SetUp clears it, and a test that counts calls per case
// must clear it again before each case. ShrinkingComparison also uses its being empty to recognise
// its first call.
std::vector<CallRecord> g_calls;

// Stores a text as a data property (the string made here is released here).
void PutText(ZNObjectBase* object, const char* name, const char* text, uint32_t attributes) {
    ScriptValue v = Str(text);
    jstest::PutCell(object, name, v, attributes);
    v.Free();
}

// The fixture builds arrays, calls the method routines directly and turns the outcome into text
// for comparison. Values move one way: elements given to MakeArray and arguments given to Call are
// freed there, so a value holding a string may be handed over once. Objects are kept alive
// separately, by Keep.
class ArrayMethodsTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        jstest::ObjectRuntimeTest::SetUp();
        // The record is a global and outlives each test, so entries from an earlier test would
        // spoil the call counts.
        g_calls.clear();
    }

    // A new Array holding copies of the values (unset ones stay holes),
    // kept alive by a property of the global object.
    ZNObjectBase* MakeArray(std::vector<ScriptValue> values) {
        ScriptValue a;
        a.InitUnset();
        // The array starts empty and is filled through its element store, so building it doesn't
        // depend on push or any other method under test.
        JS_ArrayCreate(a, 0);
        EXPECT_EQ(a.Kind(), kKindObject);
        ZNObjectBase* store = JS_ElementStoreOf(a.obj);
        EXPECT_NE(store, nullptr);
        for (size_t i = 0; i < values.size(); ++i) {
            ScriptValue cell = values[i];
            // Elements that are present carry the full attribute set; a hole keeps the flags it
            // came with.
            if (cell.Kind() != kKindUnset) cell.flags = kAttrAll;
            // Writing an unset cell still counts towards the length: {1, hole} becomes an array of
            // length 2. The trailing-hole cases of join and reverse depend on this.
            ElementStore_Set(store, static_cast<uint32_t>(i), cell);
            // The store has its own copy by now, so the string made by Str is released here. A
            // case's element vector can therefore be turned into an array once.
            values[i].Free();
        }
        Keep(a.obj);
        return a.obj;
    }

    // Roots an object on the global object, because a full collection may run while the test holds
    // nothing but a raw pointer. The counter makes each name new ("kept0", "kept1"), so keeping
    // another object never replaces, and so unroots, an earlier one.
    void Keep(ZNObjectBase* object) {
        const std::string name = "kept" + std::to_string(m_kept++);
        jstest::PutCell(m_global, name.c_str(), Obj(object), kAttrAll);
    }

    // Runs a method with `this` and arguments; the result is owned by the caller.
    void Call(BuiltinRoutine method, ZNObjectBase* self, std::vector<ScriptValue> args, Value& out) {
        ScriptValue& result = out.Raw();
        // The result starts as undefined. A method that writes nothing reads as "u", which differs
        // from one that answers with an unset value, "_".
        result.SetUndefined();
        // The same object is passed as both instances. When the method raises an error outside the
        // interpreter, control still comes back here and the error stays pending, so tests read it
        // through PendingMessage after Call.
        method(result, JS_AsSelf(self), JS_AsSelf(self), static_cast<int>(args.size()), args.data());
        // The arguments are released before the test looks at the result, so a result that merely
        // pointed into them would no longer be valid.
        for (ScriptValue& v : args) v.Free();
    }

    // Length and elements read back through the indexed read: "1,_,3".
    static std::string Elements(ZNObjectBase* array) {
        // The walk goes by the "length" property rather than the store's own count, so a test sees
        // what a script would see, including holes at the end.
        const double length = jstest::GetNumber(array, "length");
        std::string text;
        for (int i = 0; i < static_cast<int>(length); ++i) {
            Value e;
            JS_GetIndexed(Obj(array), Num(i), e.Raw());
            // The comma depends on the position, not on whether an element is present: {1, hole}
            // gives "1,_" and an empty array gives "".
            if (i) text += ",";
            text += array_methods_test::Spell(e.v);
        }
        return text;
    }
    static std::string SpellResult(const Value& v) {
        // Brackets appear just for the outermost array. Its elements go through Spell, so an array
        // of three arrays reads "[{},{},{}]".
        if (v.v.Kind() == kKindObject && JS_HasClass(v.v.obj, "Array")) return "[" + Elements(v.v.obj) + "]";
        return array_methods_test::Spell(v.v);
    }

    ScriptValue Fn(BuiltinRoutine routine, int32_t length = 0) {
        CScriptRef* f = jstest::NativeFunction(routine, length);
        EXPECT_NE(f, nullptr);
        // The function is rooted as well, so the returned value can be used again after a
        // collection.
        Keep(f);
        return Obj(f);
    }

    // The message of the pending error, or "" when none is pending.
    static std::string PendingMessage() {
        // A thrown value that is not an object, such as a plain string, also gives "", since there
        // is no message property to read.
        if (!JS_ExceptionPending || JS_PendingException.Kind() != kKindObject) return "";
        return jstest::GetText(JS_PendingException.obj, "message");
    }

    int m_kept = 0;
};

// ---------------------------------------------------------------------------
// Callbacks

void Record(CInstance* self, int argc, ScriptValue* args) {
    CallRecord r;
    r.element = argc > 0 ? Spell(args[0]) : "<none>";
    r.index = argc > 1 && args[1].Kind() == kKindReal ? args[1].real : -1;
    r.self = JS_This(self);
    r.array = argc > 2 && args[2].Kind() == kKindObject ? args[2].obj : nullptr;
    g_calls.push_back(r);
}

// Reads args[0] without looking at argc, so it must be called with at least one argument. Anything
// that isn't a number gives -1.
void Double(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Record(self, argc, args);
    result.SetReal(args[0].Kind() == kKindReal ? args[0].real * 2 : -1);
}
// The comparison is strict and by kind: 1 is refused, and so is any string. The expected results
// of filter, every and some are built on this.
void GreaterThanOne(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Record(self, argc, args);
    result.SetBool(args[0].Kind() == kKindReal && args[0].real > 1);
}
void Nothing(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Record(self, argc, args);
    result.SetUndefined();
}
// The fold callback, which takes accumulator, element, index and array in that order. It reads all
// four without checking argc.
void Sum(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    CallRecord r;
    r.accumulator = Spell(args[0]);
    r.element = Spell(args[1]);
    r.index = args[2].real;
    r.self = JS_This(self);
    r.array = args[3].Kind() == kKindObject ? args[3].obj : nullptr;
    g_calls.push_back(r);
    (void)argc;
    // The accumulator is the left operand, so with strings the order of the fold shows in the
    // text: ">" followed by "a" and "c" gives ">ac".
    ScriptValue total = ScriptValue_Add_VV(args[0], args[1]);
    // Assign leaves the result with its own hold on the sum, which is why the temporary can be
    // freed right after.
    result.Assign(total);
    total.Free();
}
void Throws(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    // The call is recorded before the throw, so the number of records shows how far the method
    // got.
    Record(self, argc, args);
    JS_ThrowRangeError("from the callback");
}
// Reads both payloads as numbers without checking their kinds, so it suits arrays of numbers
// alone. A negative answer puts the first argument first: 9 against 10 gives -1.
void Ascending(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(args[0].real - args[1].real);
}
void Descending(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.SetReal(args[1].real - args[0].real);
}

// ---------------------------------------------------------------------------
// join, toString, concat

TEST_F(ArrayMethodsTest, JoinSeparatesElementsAndSkipsHolesWithTheirSeparator) {
    // The expected texts fit a separator that belongs to the element before it: {1, hole} gives
    // "1," while {hole, 2} gives "2". A hole adds neither text nor separator.
    struct Case {
        const char* what;
        std::vector<ScriptValue> elements;
        bool withSeparator;
        ScriptValue separator;
        const char* expected;
    };
    std::vector<Case> cases;
    cases.push_back({"default", {Num(1), Num(2), Num(3)}, false, Undef(), "1,2,3"});
    // An undefined separator that is passed is converted to text like any other value. Leaving the
    // argument out is what selects the comma.
    cases.push_back({"undefined separator", {Num(1), Num(2), Num(3)}, true, Undef(), "1undefined2undefined3"});
    // The null adds empty text but keeps its separator: "1-", then "-", then "3".
    cases.push_back({"null element", {Num(1), Null(), Num(3)}, true, Str("-"), "1--3"});
    cases.push_back({"hole inside", {Num(1), Hole(), Num(3)}, false, Undef(), "1,3"});
    cases.push_back({"leading hole", {Hole(), Num(2)}, false, Undef(), "2"});
    cases.push_back({"trailing hole", {Num(1), Hole()}, false, Undef(), "1,"});
    cases.push_back({"strings", {Str("a"), Str("b")}, true, Str(""), "ab"});
    // The separator 0.5 becomes the text "0.5", so "1", "0.5" and "2" run together as "10.52".
    cases.push_back({"number separator", {Num(1), Num(2)}, true, Num(0.5), "10.52"});
    cases.push_back({"empty", {}, false, Undef(), ""});
    for (Case& c : cases) {
        ZNObjectBase* a = MakeArray(c.elements);
        Value out;
        std::vector<ScriptValue> args;
        // The separator is pushed just for the cases that pass one, since an absent argument and
        // an undefined one give different results.
        if (c.withSeparator) args.push_back(c.separator);
        Call(JS_Array_join, a, args, out);
        ASSERT_EQ(out.v.Kind(), kKindString) << c.what;
        EXPECT_STREQ(out.v.GetStringText(), c.expected) << c.what;
    }
    // None of the conversions above may have reported a runtime error on the way.
    EXPECT_TRUE(jstest::g_fatal.empty());
}

TEST_F(ArrayMethodsTest, JoinAndToStringWorkOnAnyObjectWithALength) {
    ZNObjectBase* o = jstest::NewObject();
    Keep(o);
    // The length says three, but index 1 is never set. The missing property is treated like a
    // hole, so the result is "x+z" with a single separator.
    jstest::PutCell(o, "length", Num(3), kAttrAll);
    PutText(o, "0", "x", kAttrAll);
    PutText(o, "2", "z", kAttrAll);
    Value out;
    Call(JS_Array_join, o, {Str("+")}, out);
    EXPECT_STREQ(out.v.GetStringText(), "x+z");

    // toString runs the object's own join.
    jstest::PutCell(o, "join", Fn(JS_Array_join), kAttrHidden);
    // No separator reaches join this way, so the same object now reads with commas rather than the
    // "+" used above.
    Call(JS_Array_toString, o, {}, out);
    EXPECT_STREQ(out.v.GetStringText(), "x,z");
}

TEST_F(ArrayMethodsTest, ToStringOfAnArrayJoinsAndWithoutJoinGivesTheClassText) {
    ZNObjectBase* a = MakeArray({Num(1), Num(2)});
    Value out;
    Call(JS_Array_toString, a, {}, out);
    EXPECT_STREQ(out.v.GetStringText(), "1,2");

    ZNObjectBase* o = jstest::NewObject();
    Keep(o);
    // A join that is present but can't be called counts as no join, and toString falls back to the
    // class text.
    jstest::PutCell(o, "join", Num(5), kAttrAll);
    Call(JS_Array_toString, o, {}, out);
    EXPECT_STREQ(out.v.GetStringText(), "[object Object]");
}

TEST_F(ArrayMethodsTest, ConcatClosesHolesAndTurnsOtherItemsIntoText) {
    ZNObjectBase* a = MakeArray({Num(1)});
    ZNObjectBase* b = MakeArray({Num(3), Hole(), Num(4)});
    Value out;
    Call(JS_Array_concat, a, {Num(2), Obj(b)}, out);
    EXPECT_EQ(SpellResult(out), "[1,2,3,4]");
    Value second;
    // Spell writes the number 2 and the string "2" alike, so the text check above can't tell them
    // apart. The kind of the second item has to be looked at separately.
    JS_GetIndexed(out.v, Num(1), second.Raw());
    EXPECT_EQ(second.v.Kind(), kKindString);
    EXPECT_EQ(Elements(a), "1");  // the items are left as they were
    EXPECT_EQ(Elements(b), "3,_,4");
}

// ---------------------------------------------------------------------------
// push, pop, shift, reverse

TEST_F(ArrayMethodsTest, PushReturnsTheNewLengthOnBothPaths) {
    ZNObjectBase* a = MakeArray({Num(1)});
    Value out;
    Call(JS_Array_push, a, {Num(2)}, out);
    EXPECT_EQ(Spell(out.v), "2");
    // The length returned is the one after both values are added: 2 + 2 = 4.
    Call(JS_Array_push, a, {Str("x"), Num(4)}, out);
    EXPECT_EQ(Spell(out.v), "4");
    // With nothing to add, push still answers with the current length.
    Call(JS_Array_push, a, {}, out);
    EXPECT_EQ(Spell(out.v), "4");
    EXPECT_EQ(Elements(a), "1,2,x,4");
}

TEST_F(ArrayMethodsTest, PushOnAPlainObjectWritesIndexNamesAndLength) {
    ZNObjectBase* o = jstest::NewObject();
    Keep(o);
    // The starting length alone decides where push writes. With 1, the values land at "1" and "2"
    // and the length becomes 3, although nothing was ever stored at "0".
    jstest::PutCell(o, "length", Num(1), kAttrAll);
    Value out;
    Call(JS_Array_push, o, {Str("a"), Str("b")}, out);
    EXPECT_EQ(Spell(out.v), "3");
    EXPECT_EQ(jstest::GetText(o, "1"), "a");
    EXPECT_EQ(jstest::GetText(o, "2"), "b");
    EXPECT_EQ(jstest::GetNumber(o, "length"), 3);
}

TEST_F(ArrayMethodsTest, PopAndShiftTakeFromEitherEnd) {
    ZNObjectBase* a = MakeArray({Num(1), Num(2), Num(3), Num(4)});
    Value out;
    Call(JS_Array_pop, a, {}, out);
    EXPECT_EQ(Spell(out.v), "4");
    EXPECT_EQ(Elements(a), "1,2,3");
    Call(JS_Array_shift, a, {}, out);
    EXPECT_EQ(Spell(out.v), "1");
    EXPECT_EQ(Elements(a), "2,3");
    // One element is left after this shift, 3, which the following pop takes, bringing the length
    // to 0.
    Call(JS_Array_shift, a, {}, out);
    Call(JS_Array_pop, a, {}, out);
    EXPECT_EQ(Spell(out.v), "3");
    EXPECT_EQ(jstest::GetNumber(a, "length"), 0);
    // Both ends of an empty array answer undefined. Since out still held 3 from the pop before,
    // this also shows that the old result is replaced.
    Call(JS_Array_pop, a, {}, out);
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
    Call(JS_Array_shift, a, {}, out);
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
}

TEST_F(ArrayMethodsTest, ShiftKeepsHolesInPlace) {
    ZNObjectBase* a = MakeArray({Num(0), Num(1), Hole(), Num(3)});
    Value out;
    // Each later cell moves down by one and the hole moves with its neighbours: from index 2 to
    // index 1. It is neither closed up nor filled.
    Call(JS_Array_shift, a, {}, out);
    EXPECT_EQ(Spell(out.v), "0");
    EXPECT_EQ(Elements(a), "1,_,3");
}

// A "length" accessor that counts its writes.
int g_lengthWrites = 0;
// The value behind the accessor: LengthGetter answers it and LengthSetter replaces it.
double g_lengthValue = 0;
void LengthGetter(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_lengthValue); }
void LengthSetter(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Counted before the value is looked at, so a write of any kind is seen, even one that leaves
    // the stored length as it was.
    ++g_lengthWrites;
    if (argc > 0 && args[0].Kind() == kKindReal) g_lengthValue = args[0].real;
    result.SetUndefined();
}

TEST_F(ArrayMethodsTest, EmptyPopLeavesLengthAloneWhileShiftAndPushWriteIt) {
    ZNObjectBase* o = jstest::NewObject();
    Keep(o);
    CScriptRef* getter = jstest::NativeFunction(LengthGetter);
    CScriptRef* setter = jstest::NativeFunction(LengthSetter);
    Keep(getter);
    Keep(setter);
    // Because "length" is an accessor here, a write that stores the same value still runs the
    // setter and can be counted.
    JS_DefineOwnProperty(o, "length", jstest::AccessorPair(getter, setter, kAttrAll), false);
    g_lengthWrites = 0;
    g_lengthValue = 0;
    struct Step {
        BuiltinRoutine method;
        int writes;
    };
    // The write counts are running totals, since the counter isn't reset between steps: pop adds
    // none, shift one, push one, and reverse none. The order of the steps therefore matters.
    const Step steps[] = {{JS_Array_pop, 0}, {JS_Array_shift, 1}, {JS_Array_push, 2}, {JS_Array_reverse, 2}};
    for (const Step& s : steps) {
        Value out;
        Call(s.method, o, {}, out);
        EXPECT_EQ(g_lengthWrites, s.writes);
    }
}

TEST_F(ArrayMethodsTest, ReverseExchangesElementsAndMovesHoles) {
    struct Case {
        std::vector<ScriptValue> elements;
        const char* expected;
    };
    std::vector<Case> cases;
    cases.push_back({{Num(1), Num(2), Num(3)}, "3,2,1"});
    cases.push_back({{Num(1), Num(2), Num(3), Num(4)}, "4,3,2,1"});
    // The hole trades places with the 1 and the length stays 2, so the hole is moved rather than
    // dropped.
    cases.push_back({{Num(1), Hole()}, "_,1"});
    // With an odd length the middle element stays where it is; the ends trade places, which puts
    // the hole last.
    cases.push_back({{Hole(), Num(2), Num(3)}, "3,2,_"});
    cases.push_back({{}, ""});
    for (Case& c : cases) {
        ZNObjectBase* a = MakeArray(c.elements);
        Value out;
        Call(JS_Array_reverse, a, {}, out);
        ASSERT_EQ(out.v.Kind(), kKindObject);
        // Reverse works in place and answers the array it was called on, not a copy.
        EXPECT_EQ(out.v.obj, a);
        EXPECT_EQ(Elements(a), c.expected);
    }
}

// ---------------------------------------------------------------------------
// slice, splice

TEST_F(ArrayMethodsTest, SliceCountsNegativePositionsFromTheEnd) {
    struct Case {
        std::vector<ScriptValue> args;
        const char* expected;
    };
    std::vector<Case> cases;
    // With length 3, a start of -2 becomes 3 - 2 = 1, so elements 1 and 2 are copied.
    cases.push_back({{Num(-2)}, "[2,3]"});
    // The end is exclusive and also counts from the back: -1 becomes 2, leaving just index 1.
    cases.push_back({{Num(1), Num(-1)}, "[2]"});
    cases.push_back({{Num(5)}, "[]"});
    cases.push_back({{}, "[1,2,3]"});
    // A start further back than the array is long is held at 0.
    cases.push_back({{Num(-10), Num(2)}, "[1,2]"});
    // A start behind the end gives an empty array, not a reversed range.
    cases.push_back({{Num(2), Num(1)}, "[]"});
    for (Case& c : cases) {
        ZNObjectBase* a = MakeArray({Num(1), Num(2), Num(3)});
        Value out;
        Call(JS_Array_slice, a, c.args, out);
        EXPECT_EQ(SpellResult(out), c.expected);
        // Slice only reads; the source must come out unchanged in all cases.
        EXPECT_EQ(Elements(a), "1,2,3");
    }
}

TEST_F(ArrayMethodsTest, SliceKeepsHolesAndGivesCopiesEveryAttribute) {
    ZNObjectBase* a = MakeArray({Num(1), Hole(), Num(3), Hole()});
    Value out;
    Call(JS_Array_slice, a, {Num(0)}, out);
    // The hole between elements is kept, while the one at the end doesn't add to the result's
    // length: four positions are read, but the copy ends at 3.
    EXPECT_EQ(SpellResult(out), "[1,_,3]");
    Value first;
    JS_GetIndexed(out.v, Num(0), first.Raw());
    EXPECT_EQ(first.v.flags & kAttrMask, kAttrAll);
}

TEST_F(ArrayMethodsTest, SpliceRemovesAndInsertsElements) {
    struct Case {
        std::vector<ScriptValue> args;
        const char* removed;
        const char* left;
    };
    std::vector<Case> cases;
    // For this array of four, the first argument is the start, the second the number to remove,
    // and the rest are inserted at the start.
    cases.push_back({{Num(1), Num(1)}, "[2]", "1,3,4"});
    cases.push_back({{Num(1), Num(0), Num(9)}, "[]", "1,9,2,3,4"});
    cases.push_back({{}, "[]", "1,2,3,4"});
    // The start -1 becomes 4 - 1 = 3. Only one element follows from there, so the count of 5 is
    // cut to 1.
    cases.push_back({{Num(-1), Num(5)}, "[4]", "1,2,3"});
    // Three go in for two removed, so the tail 3, 4 has to move up by one. Moving it from the
    // front would overwrite the 4 before it was read.
    cases.push_back({{Num(0), Num(2), Str("a"), Str("b"), Str("c")}, "[1,2]", "a,b,c,3,4"});
    // One goes in for three removed, so the length shrinks from 4 to 2.
    cases.push_back({{Num(1), Num(3), Str("x")}, "[2,3,4]", "1,x"});
    // A start without a count removes nothing here; it does not clear the rest of the array.
    cases.push_back({{Num(2)}, "[]", "1,2,3,4"});
    // A start past the end is held at the length, 4, so nothing is left to remove and the 5 is
    // appended.
    cases.push_back({{Num(10), Num(1), Num(5)}, "[]", "1,2,3,4,5"});
    for (Case& c : cases) {
        ZNObjectBase* a = MakeArray({Num(1), Num(2), Num(3), Num(4)});
        Value out;
        Call(JS_Array_splice, a, c.args, out);
        EXPECT_EQ(SpellResult(out), c.removed);
        EXPECT_EQ(Elements(a), c.left) << c.removed;
    }
}

// ---------------------------------------------------------------------------
// unshift, indexOf, lastIndexOf

TEST_F(ArrayMethodsTest, UnshiftMovesEntriesUpAndKeepsTheirStrings) {
    ZNObjectBase* a = MakeArray({Str("one"), Str("two")});
    Value out;
    // The new values keep their argument order at the front, and the two old entries move up by
    // two with their strings intact.
    Call(JS_Array_unshift, a, {Str("zero"), Num(0.5)}, out);
    EXPECT_EQ(Spell(out.v), "4");
    EXPECT_EQ(Elements(a), "zero,0.5,one,two");
    // Without arguments nothing moves and the current length is returned.
    Call(JS_Array_unshift, a, {}, out);
    EXPECT_EQ(Spell(out.v), "4");
    EXPECT_EQ(Elements(a), "zero,0.5,one,two");

    ZNObjectBase* empty = MakeArray({});
    Call(JS_Array_unshift, empty, {Num(7)}, out);
    EXPECT_EQ(Elements(empty), "7");
}

TEST_F(ArrayMethodsTest, IndexSearchesCompareStrictlyFromTheirStart) {
    struct Case {
        BuiltinRoutine method;
        std::vector<ScriptValue> args;
        double expected;
    };
    std::vector<Case> cases;
    cases.push_back({JS_Array_indexOf, {Num(2)}, 1});
    // The search begins at index 1, so it passes over the 1 at index 0 and finds the one at index
    // 2.
    cases.push_back({JS_Array_indexOf, {Num(1), Num(1)}, 2});
    // The start -1 becomes 5 - 1 = 4, where only "s" is left to compare; the 2 at index 1 lies
    // before it.
    cases.push_back({JS_Array_indexOf, {Num(2), Num(-1)}, -1});
    // The string "2" doesn't match the number 2, since no conversion takes place.
    cases.push_back({JS_Array_indexOf, {Str("2")}, -1});
    cases.push_back({JS_Array_indexOf, {Str("s")}, 4});
    // The hole at index 3 is skipped rather than read as undefined, so undefined isn't found.
    // Calling without an argument gives the same answer.
    cases.push_back({JS_Array_indexOf, {Undef()}, -1});
    cases.push_back({JS_Array_indexOf, {}, -1});
    cases.push_back({JS_Array_lastIndexOf, {Num(1)}, 2});
    // A start beyond the last index is held at it, so the whole array is searched backwards.
    cases.push_back({JS_Array_lastIndexOf, {Num(1), Num(10)}, 2});
    // Going backwards from index 1, the 2 there doesn't match and the 1 at index 0 does.
    cases.push_back({JS_Array_lastIndexOf, {Num(1), Num(1)}, 0});
    cases.push_back({JS_Array_lastIndexOf, {Num(1), Num(-1)}, -1});
    cases.push_back({JS_Array_lastIndexOf, {Num(9)}, -1});
    for (Case& c : cases) {
        // [1, 2, 1, hole, "s"]
        ZNObjectBase* a = MakeArray({Num(1), Num(2), Num(1), Hole(), Str("s")});
        Value out;
        Call(c.method, a, c.args, out);
        ASSERT_EQ(out.v.Kind(), kKindReal);
        EXPECT_EQ(out.v.real, c.expected);
    }
    ZNObjectBase* empty = MakeArray({});
    Value out;
    Call(JS_Array_indexOf, empty, {Undef()}, out);
    EXPECT_EQ(out.v.real, -1);
}

// ---------------------------------------------------------------------------
// The callback methods and the folds

TEST_F(ArrayMethodsTest, MapKeepsHolesAndPassesElementIndexAndArray) {
    ZNObjectBase* a = MakeArray({Num(1), Hole(), Num(3)});
    Value out;
    Call(JS_Array_map, a, {Fn(Double, 1)}, out);
    EXPECT_EQ(SpellResult(out), "[2,_,6]");
    // Two calls for three positions: the hole is passed over, yet its place is kept in the result
    // and the last element is still handed index 2.
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[1].element, "3");
    EXPECT_EQ(g_calls[1].index, 2);
    EXPECT_EQ(g_calls[1].array, a);
    // No second argument was given to map, so the callback runs without a this object.
    EXPECT_EQ(g_calls[1].self, nullptr);
}

TEST_F(ArrayMethodsTest, FilterKeepsTheElementsTheCallbackAccepts) {
    ZNObjectBase* a = MakeArray({Num(1), Num(5), Hole(), Num(0), Num(2)});
    Value out;
    Call(JS_Array_filter, a, {Fn(GreaterThanOne, 1)}, out);
    // Accepted elements are packed together: 5 and 2 sat at indices 1 and 4 and end up at 0 and 1.
    EXPECT_EQ(SpellResult(out), "[5,2]");
    // Four of the five positions hold an element; the callback is not asked about the hole.
    EXPECT_EQ(g_calls.size(), 4u);
}

TEST_F(ArrayMethodsTest, EveryAndSomeStopAtTheDecidingElement) {
    struct Case {
        BuiltinRoutine method;
        std::vector<ScriptValue> elements;
        bool expected;
        size_t calls;
    };
    std::vector<Case> cases;
    // With no elements, every holds and some doesn't, and the callback is never run.
    cases.push_back({JS_Array_every, {}, true, 0});
    cases.push_back({JS_Array_some, {}, false, 0});
    cases.push_back({JS_Array_every, {Num(2), Num(3)}, true, 2});
    // The 1 at the second position is refused, which settles the answer, so the 3 is never
    // visited.
    cases.push_back({JS_Array_every, {Num(2), Num(1), Num(3)}, false, 2});
    cases.push_back({JS_Array_some, {Num(0), Num(2), Num(3)}, true, 2});
    // 0 and 1 are both refused and the hole isn't visited, so two calls are made and the answer is
    // false.
    cases.push_back({JS_Array_some, {Num(0), Hole(), Num(1)}, false, 2});
    for (Case& c : cases) {
        g_calls.clear();
        ZNObjectBase* a = MakeArray(c.elements);
        Value out;
        Call(c.method, a, {Fn(GreaterThanOne, 1)}, out);
        ASSERT_EQ(out.v.Kind(), kKindBool);
        EXPECT_EQ(out.v.real != 0, c.expected);
        EXPECT_EQ(g_calls.size(), c.calls);
    }
}

TEST_F(ArrayMethodsTest, ForEachGivesAnObjectArgumentAsThisAndIgnoresOtherValues) {
    ZNObjectBase* a = MakeArray({Num(1), Num(2)});
    ZNObjectBase* thisArg = jstest::NewObject();
    Keep(thisArg);
    Value out;
    Call(JS_Array_forEach, a, {Fn(Nothing, 1), Obj(thisArg)}, out);
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].self, thisArg);
    EXPECT_EQ(g_calls[1].index, 1);
    g_calls.clear();
    // A number as the second argument is not boxed or passed on; the callback sees no this object
    // at all.
    Call(JS_Array_forEach, a, {Fn(Nothing, 1), Num(5)}, out);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].self, nullptr);
}

// Grows the array it walks: the walk still covers the length it began with.
ZNObjectBase* g_walked = nullptr;
void PushWhileWalking(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Record(self, argc, args);
    // Writes 40 cells at indices 100 to 139, which makes the length 140 and should force the store
    // to grow during the walk. Later calls write the same indices, so the length stays 140.
    for (int i = 0; i < 40; ++i) ElementStore_Set(JS_ElementStoreOf(g_walked), 100 + i, args[0]);
    result.SetUndefined();
}
// Shrinks it to nothing: later elements are holes.
void EmptyWhileWalking(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Record(self, argc, args);
    ScriptValue zero = Num(0);
    JS_PutProperty(g_walked, zero, "length", false);
    // Accepting the element makes filter copy it after the call, when it is already gone from the
    // array.
    result.SetBool(true);
}

TEST_F(ArrayMethodsTest, CallbacksThatResizeTheArrayAreSeenOnTheNextElement) {
    // The callbacks reach the array through this global, so it must be set before the method is
    // called.
    g_walked = MakeArray({Num(1), Num(2), Num(3)});
    Value out;
    Call(JS_Array_forEach, g_walked, {Fn(PushWhileWalking, 1)}, out);
    EXPECT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(jstest::GetNumber(g_walked, "length"), 140);

    g_calls.clear();
    g_walked = MakeArray({Num(1), Num(2), Num(3)});
    Call(JS_Array_filter, g_walked, {Fn(EmptyWhileWalking, 1)}, out);
    // The length was 3 when the walk began, but indices 1 and 2 are holes after the first call, so
    // the callback isn't run again.
    EXPECT_EQ(g_calls.size(), 1u);
    // The accepted element is read after the call: gone, so a hole.
    EXPECT_EQ(SpellResult(out), "[_]");
}

TEST_F(ArrayMethodsTest, ReduceFoldsFromEitherEnd) {
    struct Case {
        BuiltinRoutine method;
        std::vector<ScriptValue> elements;
        bool withInitial;
        ScriptValue initial;
        const char* expected;
        size_t calls;
    };
    std::vector<Case> cases;
    // Without an initial value the first element becomes the accumulator, so three elements need
    // two calls: 1 + 2, then 3 + 3.
    cases.push_back({JS_Array_reduce, {Num(1), Num(2), Num(3)}, false, Undef(), "6", 2});
    // With an initial value each element gets a call: 10 + 1 + 2 + 3 = 16.
    cases.push_back({JS_Array_reduce, {Num(1), Num(2), Num(3)}, true, Num(10), "16", 3});
    cases.push_back({JS_Array_reduce, {Str("a"), Hole(), Str("c")}, true, Str(">"), ">ac", 2});
    // The walk begins with "c" as accumulator and appends "b" and then "a".
    cases.push_back({JS_Array_reduceRight, {Str("a"), Str("b"), Str("c")}, false, Undef(), "cba", 2});
    cases.push_back({JS_Array_reduceRight, {Str("a"), Str("b")}, true, Str("<"), "<ba", 2});
    // An empty fold without an initial value answers an unset value and raises no error. An
    // untouched result would have read "u" instead, because Call sets undefined beforehand.
    cases.push_back({JS_Array_reduce, {}, false, Undef(), "_", 0});
    cases.push_back({JS_Array_reduceRight, {}, false, Undef(), "_", 0});
    cases.push_back({JS_Array_reduce, {}, true, Num(4), "4", 0});
    // A single element without an initial value is returned as it is, with no call to the
    // callback.
    cases.push_back({JS_Array_reduceRight, {Num(7)}, false, Undef(), "7", 0});
    for (Case& c : cases) {
        g_calls.clear();
        ZNObjectBase* a = MakeArray(c.elements);
        std::vector<ScriptValue> args{Fn(Sum, 2)};
        if (c.withInitial) args.push_back(c.initial);
        Value out;
        Call(c.method, a, args, out);
        EXPECT_EQ(Spell(out.v), c.expected);
        EXPECT_EQ(g_calls.size(), c.calls) << c.expected;
        for (const CallRecord& r : g_calls) {
            EXPECT_EQ(r.array, a);
            EXPECT_EQ(r.self, nullptr);
        }
    }
}

TEST_F(ArrayMethodsTest, ReduceHandsTheIndicesInWalkingOrder) {
    ZNObjectBase* a = MakeArray({Num(1), Num(2), Num(3)});
    Value out;
    Call(JS_Array_reduceRight, a, {Fn(Sum, 2)}, out);
    ASSERT_EQ(g_calls.size(), 2u);
    // The last element, 3, at index 2, is used up as the starting accumulator, so the first call
    // is for index 1. It gives 3 + 2 = 5, which the call for index 0 receives.
    EXPECT_EQ(g_calls[0].index, 1);
    EXPECT_EQ(g_calls[0].accumulator, "3");
    EXPECT_EQ(g_calls[1].index, 0);
    EXPECT_EQ(g_calls[1].accumulator, "5");
}

// ---------------------------------------------------------------------------
// sort

TEST_F(ArrayMethodsTest, SortOrdersByTextOrByTheComparison) {
    struct Case {
        std::vector<ScriptValue> elements;
        BuiltinRoutine compare;
        const char* expected;
    };
    std::vector<Case> cases;
    // Without a comparison, elements are ordered by their text, so "10" comes before "9".
    // Undefined goes last.
    cases.push_back({{Num(10), Num(9), Num(1), Undef()}, nullptr, "1,10,9,u"});
    cases.push_back({{Str("b"), Undef(), Str("a"), Str("B")}, nullptr, "B,a,b,u"});
    // The numbers of the first case again, with 25 added: now 9 comes before 10 because the
    // comparison works on values.
    cases.push_back({{Num(10), Num(9), Num(1), Num(25)}, Ascending, "1,9,10,25"});
    cases.push_back({{Num(10), Num(9), Num(1), Num(25)}, Descending, "25,10,9,1"});
    cases.push_back({{Num(3)}, Ascending, "3"});
    cases.push_back({{}, nullptr, ""});
    for (Case& c : cases) {
        ZNObjectBase* a = MakeArray(c.elements);
        std::vector<ScriptValue> args;
        if (c.compare) args.push_back(Fn(c.compare, 2));
        Value out;
        Call(JS_Array_sort, a, args, out);
        ASSERT_EQ(out.v.Kind(), kKindObject);
        // Sort works in place and returns the array it was given.
        EXPECT_EQ(out.v.obj, a);
        EXPECT_EQ(Elements(a), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(ArrayMethodsTest, MethodsWithoutACallableArgumentRaiseTheirTypeError) {
    struct Case {
        BuiltinRoutine method;
        const char* name;
    };
    const Case cases[] = {
        {JS_Array_every, "every"},   {JS_Array_some, "some"},     {JS_Array_forEach, "forEach"},
        {JS_Array_map, "map"},       {JS_Array_filter, "filter"}, {JS_Array_reduce, "reduce"},
        {JS_Array_reduceRight, "reduceRight"}, {JS_Array_sort, "sort"},
    };
    for (const Case& c : cases) {
        for (int withArgument = 0; withArgument < 2; ++withArgument) {
            if (c.method == JS_Array_sort && !withArgument) continue;  // sort has a default order
            // An error stays pending after Call returns. Without this reset, a method that raised
            // nothing would pass on the message of the one before it.
            JS_ResetExceptionState();
            g_calls.clear();
            ZNObjectBase* a = MakeArray({Num(1)});
            std::vector<ScriptValue> args;
            // An undefined argument is refused by all eight methods, sort included, although sort
            // accepts having no argument at all.
            if (withArgument) args.push_back(Undef());
            Value out;
            Call(c.method, a, args, out);
            EXPECT_EQ(PendingMessage(), std::string("Could not call comparison function from Array.prototype.") + c.name);
            EXPECT_TRUE(g_calls.empty());
        }
    }
}

TEST_F(ArrayMethodsTest, StoreMethodsOnAnObjectWithoutStoreRaiseATypeError) {
    const BuiltinRoutine methods[] = {JS_Array_unshift, JS_Array_indexOf,     JS_Array_lastIndexOf, JS_Array_every,
                                      JS_Array_some,    JS_Array_forEach,     JS_Array_map,         JS_Array_filter,
                                      JS_Array_reduce,  JS_Array_reduceRight, JS_Array_sort};
    ZNObjectBase* o = jstest::NewObject();
    Keep(o);
    // The object has a length but no element store, which these methods need. The callback passed
    // below is callable, so the error can't come from the callback check.
    jstest::PutCell(o, "length", Num(2), kAttrAll);
    for (BuiltinRoutine method : methods) {
        JS_ResetExceptionState();
        Value out;
        Call(method, o, {Fn(Nothing, 1)}, out);
        EXPECT_EQ(PendingMessage(), "NoMessage");
        EXPECT_TRUE(g_calls.empty());
    }
}

TEST_F(ArrayMethodsTest, ACallbackThatThrowsStopsTheMethodAndReachesTheScriptsCatch) {
    const BuiltinRoutine methods[] = {JS_Array_every,  JS_Array_some,   JS_Array_forEach,     JS_Array_map,
                                      JS_Array_filter, JS_Array_reduce, JS_Array_reduceRight, JS_Array_sort};
    standin::Interpreter vm;
    const ScriptValue callback = Fn(Throws, 2);
    for (BuiltinRoutine method : methods) {
        JS_ResetExceptionState();
        g_calls.clear();
        ZNObjectBase* a = MakeArray({Num(1), Num(2), Num(3)});
        // Tells a catch block that never ran apart from one that received something other than an
        // object.
        std::string caught = "<nothing>";
        CCode* code = vm.MakeCode({
            standin::TryHook(5, -1),            // 0
            standin::PushObject(callback.obj),  // 1
            standin::Builtin(method, 1),        // 2: the method's result is never pushed on
            standin::TryUnhook(),               // 3
            standin::Return(),                  // 4
            standin::Do([&caught](standin::Run& r) {  // 5: the catch block
                ScriptValue thrown = r.Pop();
                caught = thrown.Kind() == kKindObject ? jstest::GetText(thrown.obj, "message") : "<no object>";
                thrown.Free();
            }),
            standin::FinishCatch(),  // 6
            standin::PushString("caught"),
            standin::Return(),
        });
        Value out;
        out.Raw().SetUndefined();
        vm.Run(code, out.v, a);
        EXPECT_EQ(caught, "from the callback");
        // "caught" is pushed after the catch block has run, so this text shows that the plain
        // return behind the method call was not reached.
        EXPECT_EQ(Spell(out.v), "caught");
        // Three elements, or three values to order for sort, but the first call throws and no
        // further one may follow.
        EXPECT_EQ(g_calls.size(), 1u);
        EXPECT_TRUE(jstest::g_fatal.empty());
    }
}

// ---------------------------------------------------------------------------
// Arguments objects hold their elements in the slot-map layout

TEST_F(ArrayMethodsTest, StoreMethodsServeArgumentsObjects) {
    ScriptValue callArgs[3] = {Num(4), Num(5), Num(6)};
    CScriptRef* callee = jstest::NativeFunction(Nothing, 0);
    Keep(callee);
    ScriptValue arguments;
    arguments.InitUnset();
    JS_CreateArguments(arguments, callee, 3, callArgs);
    ASSERT_EQ(arguments.Kind(), kKindObject);
    Keep(arguments.obj);
    ZNObjectBase* o = arguments.obj;

    Value out;
    Call(JS_Array_indexOf, o, {Num(5)}, out);
    EXPECT_EQ(out.v.real, 1);
    // Map on an arguments object answers a real Array, which is why SpellResult puts it in
    // brackets.
    Call(JS_Array_map, o, {Fn(Double, 1)}, out);
    EXPECT_EQ(SpellResult(out), "[8,10,12]");
    // The elements are now 3, 4, 5, 6, so the 6 looked for below has moved from index 2 to index
    // 3.
    Call(JS_Array_unshift, o, {Num(3)}, out);
    EXPECT_EQ(Spell(out.v), "4");
    Call(JS_Array_lastIndexOf, o, {Num(6)}, out);
    EXPECT_EQ(out.v.real, 3);
    // Leaves 6, 5, 4, 3: the next two searches find 6 at index 0 and 3 at index 3.
    Call(JS_Array_sort, o, {Fn(Descending, 2)}, out);
    Call(JS_Array_indexOf, o, {Num(6)}, out);
    EXPECT_EQ(out.v.real, 0);
    Call(JS_Array_indexOf, o, {Num(3)}, out);
    EXPECT_EQ(out.v.real, 3);
    // The by-name methods go by the "length" property, which unshift sets to what it returned.
    Call(JS_Array_join, o, {Str(" ")}, out);
    EXPECT_EQ(Spell(out.v), "6 5 4 3");
}

// ---------------------------------------------------------------------------
// The collector runs inside callbacks

void CollectAndDouble(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // Collects while the array map is building is known to the method alone, so results stored by
    // earlier calls must be reachable through it.
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    // Called for its record; the number it leaves in the result is replaced by the object below.
    Double(result, self, other, argc, args);
    ScriptValue text;
    text.InitUnset();
    text.SetNewString("made in the callback");
    ScriptValue boxed;
    boxed.InitUnset();
    JS_InitOrdinaryObject(boxed);
    if (boxed.Kind() == kKindObject) boxed.obj->AddValue("text", text, kAttrAll);
    // The new property holds its own copy of the text, so this one is released.
    text.Free();
    // The old result is freed before the plain assignment, which hands over boxed without copying.
    // Boxed must not be freed afterwards.
    result.Free();
    result = boxed;
}

TEST_F(ArrayMethodsTest, ResultsSurviveCollectionsInsideCallbacks) {
    ZNObjectBase* a = MakeArray({Str("a"), Str("b"), Str("c"), Str("d")});
    Value out;
    Call(JS_Array_map, a, {Fn(CollectAndDouble, 1)}, out);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    ZNObjectBase* made = out.v.obj;
    // The array is rooted before the next collection, as the pointer in this test doesn't keep it
    // alive.
    Keep(made);
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    EXPECT_EQ(jstest::GetNumber(made, "length"), 4);
    // The object made for the first element has to live through the collections of the three later
    // callbacks and the one just above.
    for (int i = 0; i < 4; ++i) {
        Value e;
        JS_GetIndexed(Obj(made), Num(i), e.Raw());
        ASSERT_EQ(e.v.Kind(), kKindObject);
        EXPECT_EQ(jstest::GetText(e.v.obj, "text"), "made in the callback");
    }
}

}  // namespace array_methods_test

namespace array_methods_test {

// ---------------------------------------------------------------------------
// Conversions that fail or run script code

TEST_F(ArrayMethodsTest, TextConversionsThatFailRaiseTheMethodsTypeError) {
    // A bare object has neither toString nor valueOf: it has no text.
    struct Case {
        BuiltinRoutine method;
        bool objectElement;
        bool objectArgument;
        const char* message;
    };
    const Case cases[] = {
        {JS_Array_join, false, true, "Array.join : toString on seperator caused exception"},
        {JS_Array_join, true, false, "Array.join : toString on element caused exception"},
        {JS_Array_concat, false, true, "Array.concat : toString on element caused exception"},
        {JS_Array_toLocaleString, false, false, "Array.toLocaleString : toString on element caused exception"},
        {JS_Array_sort, true, false, "Could not convert array entry to string in call to Array.prototype.sort."},
    };
    for (const Case& c : cases) {
        JS_ResetExceptionState();
        ZNObjectBase* bare = jstest::NewObject();
        bare->prototype = nullptr;  // not even Object.prototype's methods
        Keep(bare);
        // The bare object stands between two strings, so the methods meet convertible elements on
        // both sides of it.
        ZNObjectBase* a = MakeArray({Str("b"), c.objectElement ? Obj(bare) : Num(1), Str("a")});
        std::vector<ScriptValue> args;
        if (c.objectArgument) args.push_back(Obj(bare));
        // toLocaleString fails only on an element that does not box: the
        // primitive wrappers step aside for it.
        const bool unboxed = c.method == JS_Array_toLocaleString;
        // Setting a hook returns the previous one, which is kept so that it can be put back after
        // the call.
        const JS_WrapperHook numberHook = unboxed ? JS_SetWrapperHook(JS_WrapNumber, nullptr) : nullptr;
        const JS_WrapperHook stringHook = unboxed ? JS_SetWrapperHook(JS_WrapString, nullptr) : nullptr;
        Value out;
        Call(c.method, a, args, out);
        if (unboxed) {
            // The hooks are shared by the whole runtime, so later cases and tests would run
            // without wrappers if they weren't put back.
            JS_SetWrapperHook(JS_WrapNumber, numberHook);
            JS_SetWrapperHook(JS_WrapString, stringHook);
        }
        EXPECT_EQ(PendingMessage(), c.message);
    }
}

void LocaleText(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    ZNObjectBase* object = JS_This(self);
    // The name is read from the this object, so the text shows which element the method was called
    // on.
    result.SetString(("<" + jstest::GetText(object, "name") + ">").c_str());
}

TEST_F(ArrayMethodsTest, ToLocaleStringCallsEachElementsOwnMethod) {
    ZNObjectBase* first = jstest::NewObject();
    ZNObjectBase* second = jstest::NewObject();
    ZNObjectBase* silent = jstest::NewObject();
    for (ZNObjectBase* o : {first, second, silent}) Keep(o);
    const ScriptValue method = Fn(LocaleText);
    PutText(first, "name", "one", kAttrAll);
    jstest::PutCell(first, "toLocaleString", method, kAttrAll);
    PutText(second, "name", "two", kAttrAll);
    jstest::PutCell(second, "toLocaleString", method, kAttrAll);
    // This toLocaleString is a number and can't be called; the element then adds empty text.
    jstest::PutCell(silent, "toLocaleString", Num(3), kAttrAll);
    ZNObjectBase* a = MakeArray({Obj(first), Undef(), Obj(silent), Hole(), Obj(second)});
    Value out;
    Call(JS_Array_toLocaleString, a, {}, out);
    ASSERT_EQ(out.v.Kind(), kKindString);
    // The three commas follow the first object, the undefined and the uncallable element. The hole
    // adds nothing, not even a separator.
    EXPECT_STREQ(out.v.GetStringText(), "<one>,,,<two>");
}

TEST_F(ArrayMethodsTest, DefaultSortPutsUndefinedAndThenHolesLast) {
    ZNObjectBase* a = MakeArray({Hole(), Num(3), Undef(), Str("20"), Num(1), Hole()});
    Value out;
    Call(JS_Array_sort, a, {}, out);
    // The number 3 and the string "20" are compared as texts, so "20" comes first. The holes stay
    // in the array behind the undefined, and the length remains 6.
    EXPECT_EQ(Elements(a), "1,20,3,u,_,_");
}

// Empties the array on its first call, then orders numbers.
void ShrinkingComparison(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    // An empty record marks the first comparison, since each call adds an entry below.
    if (g_calls.empty()) {
        ScriptValue zero = Num(1);
        JS_PutProperty(g_walked, zero, "length", false);
        // Collects right after the cut, while sort is still busy with values that are no longer in
        // the array.
        GC_CollectGeneration(3, GC_FrameCounter(), true);
    }
    g_calls.push_back(CallRecord{});
    result.SetReal(args[0].real - args[1].real);
}

TEST_F(ArrayMethodsTest, AComparisonThatShrinksTheArrayLeavesItConsistent) {
    g_walked = MakeArray({Num(4), Num(3), Num(2), Num(1)});
    Value out;
    Call(JS_Array_sort, g_walked, {Fn(ShrinkingComparison, 2)}, out);
    EXPECT_FALSE(g_calls.empty());
    // The length of 1 set during the sort stands, and the cell that is left holds the smallest
    // value. Had nothing been written back, it would still be the original 4.
    EXPECT_EQ(Elements(g_walked), "1");
}

TEST_F(ArrayMethodsTest, UnshiftPastTheStoreLimitChangesNothing) {
    ScriptValue callArgs[1] = {Num(1)};
    CScriptRef* callee = jstest::NativeFunction(Nothing, 0);
    Keep(callee);
    ScriptValue arguments;
    arguments.InitUnset();
    JS_CreateArguments(arguments, callee, 1, callArgs);
    ASSERT_EQ(arguments.Kind(), kKindObject);
    Keep(arguments.obj);
    ZNObjectBase* store = JS_ElementStoreOf(arguments.obj);
    ASSERT_NE(store, nullptr);
    // A map store holds only the cells it was given, so its length can sit at the limit cheaply.
    store->slotCount = static_cast<int32_t>(kElementStoreMaxLength);
    Value out;
    // One more entry would take the store past its limit, so the method must give up before it
    // moves anything; the checks below look at both the length and the first cell.
    Call(JS_Array_unshift, arguments.obj, {Num(0)}, out);
    EXPECT_EQ(PendingMessage(), "NoMessage");
    EXPECT_EQ(ElementStore_Length(store), kElementStoreMaxLength);
    Value first;
    ElementStore_Get(store, 0, first.Raw());
    EXPECT_EQ(Spell(first.v), "1");
    // Brings the count back in line with the one cell the store really holds.
    store->slotCount = 1;
}

// ---------------------------------------------------------------------------
// Collections inside callbacks, nested methods

// A callback result only the method under way holds: a fresh object.
void FreshObject(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Record(self, argc, args);
    // In a fold, this runs while the object made by the previous call is the accumulator, held by
    // nothing but reduce.
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    ScriptValue made;
    made.InitUnset();
    JS_InitOrdinaryObject(made);
    ScriptValue text;
    text.InitUnset();
    text.SetNewString("fresh");
    if (made.Kind() == kKindObject) made.obj->AddValue("text", text, kAttrAll);
    text.Free();
    result.Free();
    result = made;
}
void AcceptAfterCollecting(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Record(self, argc, args);
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    result.SetBool(true);
}

TEST_F(ArrayMethodsTest, FoldAndFilterResultsSurviveCollectionsInsideCallbacks) {
    ZNObjectBase* a = MakeArray({Str("x"), Str("y"), Str("z")});
    Value folded;
    // Three elements without an initial value make two calls. The object from the first must
    // survive the collection in the second, whose own object becomes the result.
    Call(JS_Array_reduce, a, {Fn(FreshObject, 2)}, folded);
    ASSERT_EQ(folded.v.Kind(), kKindObject);
    Keep(folded.v.obj);
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    EXPECT_EQ(jstest::GetText(folded.v.obj, "text"), "fresh");

    ZNObjectBase* b = MakeArray({Str("x"), Str("y")});
    Value kept;
    Call(JS_Array_filter, b, {Fn(AcceptAfterCollecting, 1)}, kept);
    ASSERT_EQ(kept.v.Kind(), kKindObject);
    Keep(kept.v.obj);
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    EXPECT_EQ(SpellResult(kept), "[x,y]");
}

// Maps a second array from inside the first map's callback.
ZNObjectBase* g_inner = nullptr;
ScriptValue g_innerCallback;
void MapInside(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    Record(self, argc, args);
    // The routine takes a writable argument array, so it gets a local copy rather than the global
    // itself.
    ScriptValue doubler = g_innerCallback;
    // Prepares the result as Call does, releasing what it held and starting from undefined.
    result.Free();
    result.SetUndefined();
    JS_Array_map(result, JS_AsSelf(g_inner), nullptr, 1, &doubler);
}

TEST_F(ArrayMethodsTest, NestedMethodsKeepEachOthersResults) {
    g_inner = MakeArray({Num(1), Num(2)});
    // Fn roots the function, so the value in this global stays usable through the collections its
    // own calls cause.
    g_innerCallback = Fn(FreshObject, 1);
    ZNObjectBase* outer = MakeArray({Num(10), Num(20), Num(30)});
    Value out;
    // Three outer calls with two inner ones each make six collections. The first row must survive
    // the four that come after it, held by the outer map alone.
    Call(JS_Array_map, outer, {Fn(MapInside, 1)}, out);
    ASSERT_EQ(out.v.Kind(), kKindObject);
    Keep(out.v.obj);
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    EXPECT_EQ(SpellResult(out), "[{},{},{}]");
    for (int i = 0; i < 3; ++i) {
        Value row;
        JS_GetIndexed(out.v, Num(i), row.Raw());
        ASSERT_EQ(row.v.Kind(), kKindObject);
        EXPECT_EQ(Elements(row.v.obj), "{},{}");
        Value cell;
        JS_GetIndexed(row.v, Num(1), cell.Raw());
        ASSERT_EQ(cell.v.Kind(), kKindObject);
        EXPECT_EQ(jstest::GetText(cell.v.obj, "text"), "fresh");
    }
    // Nothing is left hanging on the global object once the methods return.
    EXPECT_EQ(m_global->reservedSlots[0].Kind(), kKindUnset);
}

}  // namespace array_methods_test

namespace array_methods_test {

TEST_F(ArrayMethodsTest, ByNameMethodsEditPlainObjectsAndStopWhenADeletionIsRefused) {
    ZNObjectBase* o = jstest::NewObject();
    Keep(o);
    jstest::PutCell(o, "length", Num(4), kAttrAll);
    const char* names[] = {"0", "1", "2", "3"};
    const char* values[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i) PutText(o, names[i], values[i], kAttrAll);
    Value out;
    // Removes "b" and "c", writes "x" at index 1, moves "d" from 3 to 2 and deletes the leftover
    // "3", giving 4 - 2 + 1 = 3.
    Call(JS_Array_splice, o, {Num(1), Num(2), Str("x")}, out);
    EXPECT_EQ(SpellResult(out), "[b,c]");
    EXPECT_EQ(jstest::GetNumber(o, "length"), 3);
    EXPECT_EQ(jstest::GetText(o, "1"), "x");
    EXPECT_EQ(jstest::GetText(o, "2"), "d");
    // "<unset>" is what GetText answers for a missing property, so index 3 was deleted and not
    // just left outside the length.
    EXPECT_EQ(jstest::GetText(o, "3"), "<unset>");

    // The last element cannot be deleted: pop stops before writing "length".
    PutText(o, "2", "fixed", kAttrEnumerable | kAttrWritable);
    standin::Interpreter vm;
    std::string caught = "<nothing>";
    CCode* code = vm.MakeCode({
        standin::TryHook(4, -1),                // 0
        standin::Builtin(JS_Array_pop, 0),      // 1
        standin::TryUnhook(),                   // 2
        standin::Return(),                      // 3: the popped value
        standin::Do([&caught](standin::Run& r) {  // 4: the catch block
            ScriptValue thrown = r.Pop();
            caught = thrown.Kind() == kKindObject ? jstest::GetText(thrown.obj, "message") : "<no object>";
            thrown.Free();
        }),
        standin::FinishCatch(),
        standin::PushString("caught"),
        standin::Return(),
    });
    out.Raw().SetUndefined();
    vm.Run(code, out.v, o);
    EXPECT_EQ(Spell(out.v), "caught");
    EXPECT_EQ(caught, "Trying to delete a non-configurable variable in a strict mode script.");
    // Both the length and the element are as before, so the refused deletion leaves no
    // half-finished pop behind.
    EXPECT_EQ(jstest::GetNumber(o, "length"), 3);
    EXPECT_EQ(jstest::GetText(o, "2"), "fixed");
}

}  // namespace array_methods_test

namespace array_methods_test {

// ---------------------------------------------------------------------------
// Script functions as callbacks

TEST_F(ArrayMethodsTest, ScriptCallbacksRunAndTheirThrowReachesTheCallersCatch) {
    standin::Interpreter vm;
    CCode* tripleCode = vm.MakeCode({
        standin::Do([](standin::Run& r) {
            const ScriptValue& element = r.Arg(0);
            // Answers element * 3, or -1 for anything that isn't a number, so a hole wrongly
            // passed in would show up as -1 in the result.
            r.PushNumber(element.Kind() == kKindReal ? element.real * 3 : -1);
        }),
        standin::Return(),
    }, 3);
    CScriptRef* triple = vm.MakeFunction(tripleCode);
    ZNObjectBase* a = MakeArray({Num(1), Hole(), Num(4)});
    Value out;
    Call(JS_Array_map, a, {Obj(triple)}, out);
    EXPECT_EQ(SpellResult(out), "[3,_,12]");

    // The second element's call throws; forEach stops and the script around it catches.
    int calls = 0;
    CCode* throwingCode = vm.MakeCode({
        standin::Do([&calls](standin::Run& r) {
            ++calls;
            // Throwing on the second call rather than the first shows that forEach gets past a
            // normal call and stops in the middle of the walk.
            if (calls == 2) {
                ScriptValue text;
                text.InitUnset();
                text.SetNewString("second element");
                ScriptValue ignored;
                ignored.InitUnset();
                ignored.SetUndefined();
                // The thrown value is a plain string, not an error object, so the catch block
                // below spells it directly instead of reading a message.
                JS_ThrowRoutine(ignored, r.Self(), r.Self(), 1, &text);
                text.Free();
            }
        }),
        standin::PushUndefined(),
        standin::Return(),
    }, 3);
    CScriptRef* throwing = vm.MakeFunction(throwingCode);
    std::string caught = "<nothing>";
    CCode* outer = vm.MakeCode({
        standin::TryHook(5, -1),            // 0
        standin::PushObject(throwing),      // 1
        standin::Builtin(JS_Array_forEach, 1),  // 2
        standin::TryUnhook(),               // 3
        standin::Return(),                  // 4
        standin::Do([&caught](standin::Run& r) {  // 5: the catch block
            ScriptValue thrown = r.Pop();
            caught = Spell(thrown);
            thrown.Free();
        }),
        standin::FinishCatch(),
        standin::PushString("caught"),
        standin::Return(),
    });
    ZNObjectBase* b = MakeArray({Num(1), Num(2), Num(3)});
    out.Raw().SetUndefined();
    vm.Run(outer, out.v, b);
    EXPECT_EQ(Spell(out.v), "caught");
    EXPECT_EQ(caught, "second element");
    // The third element is never visited.
    EXPECT_EQ(calls, 2);
    // The unwinding state must be cleared once the catch block has taken the value; otherwise code
    // run later would still appear to be in the middle of a throw.
    EXPECT_FALSE(JS_Unwinding);
    EXPECT_TRUE(jstest::g_fatal.empty());
}

}  // namespace array_methods_test
