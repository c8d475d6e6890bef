// Array objects: index names, element stores in both layouts, creation and
// the constructor, the "length" accessor, indexed access, the Array and
// Arguments hooks, isArray and the Array library step.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/code/BuiltinArgs.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace {

using namespace jstest;

class ArraysTest : public ObjectRuntimeTest {
protected:
    // A new Array holding copies of the values (each cell's bits as given).
    ZNObjectBase* MakeArray(std::vector<ScriptValue> values, int64_t capacity = 0) {
        ScriptValue v;
        v.InitUnset();
        JS_ArrayCreate(v, capacity);
        EXPECT_EQ(v.Kind(), kKindObject);
        if (v.Kind() != kKindObject) return nullptr;
        ZNObjectBase* store = JS_ElementStoreOf(v.obj);
        for (size_t i = 0; i < values.size(); ++i) {
            // A value without bits is stored as a literal's element (all three).
            if ((values[i].flags & kAttrMask) == 0) values[i].flags |= kAttrAll;
            EXPECT_TRUE(ElementStore_Set(store, static_cast<uint32_t>(i), values[i]));
            values[i].Free();
        }
        Keep(v.obj);
        return v.obj;
    }
    // Keeps an object reachable from the global object across collections.
    void Keep(ZNObjectBase* object) {
        const std::string name = "kept" + std::to_string(m_kept++);
        m_global->AddObject(name.c_str(), object, 0);
    }
    static ZNObjectBase* Store(ZNObjectBase* array) { return JS_ElementStoreOf(array); }
    static int64_t Length(ZNObjectBase* array) { return ElementStore_Length(Store(array)); }
    static uint32_t EntryKind(ZNObjectBase* array, int64_t i) {
        const ScriptValue* e = ElementStore_Entry(Store(array), i);
        return e ? e->Kind() : 0xdeadu;
    }
    static double EntryNumber(ZNObjectBase* array, int64_t i) {
        const ScriptValue* e = ElementStore_Entry(Store(array), i);
        return e && e->Kind() == kKindReal ? e->real : __builtin_nan("");
    }
    static std::string PendingName() {
        if (JS_PendingException.Kind() != kKindObject) return "<none>";
        return GetText(JS_PendingException.obj, "name");
    }
    static std::string PendingMessage() {
        if (JS_PendingException.Kind() != kKindObject) return "<none>";
        return GetText(JS_PendingException.obj, "message");
    }
    // Runs a built-in routine as a call with `this`; the result in out.
    static void Call(BuiltinRoutine routine, ZNObjectBase* self, Value& out, std::vector<ScriptValue> args) {
        out.Raw().SetUndefined();
        routine(out.v, JS_AsSelf(self), JS_AsSelf(self), static_cast<int>(args.size()), args.data());
        for (ScriptValue& a : args) a.Free();
    }
    int m_kept = 0;
};

TEST(ArrayIndexNames, DigitsOnlyWithTheEmptyNameAndACap) {
    struct Case {
        const char* name;
        bool isIndex;
        uint32_t index;
    } cases[] = {
        {"0", true, 0},          {"007", true, 7},         {"", true, 0},
        {"42", true, 42},        {"2147483647", true, 2147483647u},
        {"2147483648", true, 2147483647u},                 {"99999999999999999999", true, 2147483647u},
        {"-1", false, 0},        {"1.5", false, 0},        {" 1", false, 0},
        {"1a", false, 0},        {"length", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t index = 12345;
        EXPECT_EQ(JS_IsIndexName(c.name, &index), c.isIndex) << c.name;
        if (c.isIndex) {
            EXPECT_EQ(index, c.index) << c.name;
        }
    }
    EXPECT_FALSE(JS_IsIndexName(nullptr, nullptr));
}

TEST_F(ArraysTest, CreatedArrayHasItsClassPrototypeLengthAndStore) {
    Value v;
    JS_ArrayCreate(v.Raw(), 5);
    ASSERT_EQ(v->Kind(), kKindObject);
    ZNObjectBase* array = v->obj;
    Keep(array);
    EXPECT_STREQ(array->className, "Array");
    EXPECT_EQ(array->prototype, JS_ArrayPrototype);
    EXPECT_TRUE(array->IsExtensible());
    ZNObjectBase* store = Store(array);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(ElementStore_Length(store), 0);
    EXPECT_EQ(store->capacity, 5);
    EXPECT_FALSE(ElementStore_UsesMap(store));
    EXPECT_EQ(GetNumber(array, "length"), 0.0);

    // "length" is an accessor with attributes 6.
    Value cell;
    JS_GetOwnProperty(array, cell.Raw(), "length");
    ASSERT_EQ(cell->Kind(), kKindObject);
    EXPECT_EQ(cell->obj->objectKind, kObjectKindAccessor);
    EXPECT_EQ(cell->flags & kAttrMask, static_cast<uint32_t>(kAttrHidden));

    // Slot 0: an object whose "constructor" refers back to the Array.
    const ScriptValue& back = array->reservedSlots[kReservedPrototypeSlot];
    ASSERT_EQ(back.Kind(), kKindObject);
    EXPECT_EQ(back.obj->prototype, JS_ObjectPrototype);
    Value ctor;
    JS_GetOwnProperty(back.obj, ctor.Raw(), "constructor");
    ASSERT_EQ(ctor->Kind(), kKindObject);
    EXPECT_EQ(ctor->obj, array);
    EXPECT_EQ(ctor->flags & kAttrMask, static_cast<uint32_t>(kAttrHidden));
}

TEST_F(ArraysTest, StoreGrowthFollowsTheCapacityRule) {
    ZNObjectBase* array = MakeArray({});
    ZNObjectBase* store = Store(array);
    ScriptValue x = Num(7);
    // Capacity 0: 0 * 3 / 2 is not above 3, so the store takes index + 1.
    ASSERT_TRUE(ElementStore_Set(store, 3, x));
    EXPECT_EQ(Length(array), 4);
    EXPECT_EQ(store->capacity, 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(EntryKind(array, i), kKindUndefined) << i;
    EXPECT_EQ(EntryNumber(array, 3), 7.0);
    ASSERT_TRUE(ElementStore_Set(store, 4, x));
    EXPECT_EQ(store->capacity, 6);
    ASSERT_TRUE(ElementStore_Set(store, 10, x));
    EXPECT_EQ(store->capacity, 11);
    EXPECT_EQ(Length(array), 11);
    EXPECT_EQ(GetNumber(array, "length"), 11.0);
}

TEST_F(ArraysTest, StoringAValueHeldByTheStoreSurvivesGrowth) {
    ZNObjectBase* array = MakeArray({Str("first")}, 1);
    ZNObjectBase* store = Store(array);
    // The source is entry 0 itself; growing moves the entries.
    ASSERT_TRUE(ElementStore_Set(store, 40, *ElementStore_Entry(store, 0)));
    EXPECT_EQ(GetText(array, "40"), "first");
    EXPECT_EQ(GetText(array, "0"), "first");
}

TEST_F(ArraysTest, StoreLimitRefusesWithRangeError) {
    ZNObjectBase* array = MakeArray({Num(1)});
    ZNObjectBase* store = Store(array);
    ScriptValue x = Num(2);
    EXPECT_FALSE(ElementStore_Set(store, static_cast<uint32_t>(kElementStoreMaxLength), x));
    EXPECT_NE(JS_ExceptionPending, 0);
    EXPECT_EQ(PendingName(), "RangeError");
    EXPECT_EQ(PendingMessage(), "NoMessage");
    EXPECT_EQ(Length(array), 1);
    JS_ResetExceptionState();
    EXPECT_FALSE(ElementStore_Set(store, 0xffffffffu, x));
    EXPECT_EQ(PendingMessage(), "NoMessage");
    JS_ResetExceptionState();
    EXPECT_TRUE(ElementStore_Set(store, 1000, x));
    EXPECT_EQ(Length(array), 1001);
    EXPECT_TRUE(ElementStore_SetLength(store, 2));
    EXPECT_FALSE(ElementStore_SetLength(store, kElementStoreMaxLength + 1));
    EXPECT_EQ(PendingMessage(), "NoMessage");
    EXPECT_EQ(Length(array), 2);
}

TEST_F(ArraysTest, ConstructorCases) {
    struct Case {
        const char* label;
        std::vector<ScriptValue> args;
        int64_t length;     // -1: RangeError "NoMessage"
        bool holes;         // elements are holes (a size argument)
    };
    ScriptValue i32;
    i32.InitUnset();
    i32.SetInt32(3);
    ScriptValue i64neg;
    i64neg.InitUnset();
    i64neg.SetInt64(-1);
    ScriptValue i64big;
    i64big.InitUnset();
    i64big.SetInt64(4294967296LL);
    std::vector<Case> cases;
    cases.push_back({"no arguments", {}, 0, false});
    cases.push_back({"3", {Num(3)}, 3, true});
    cases.push_back({"int32 3", {i32}, 3, true});
    cases.push_back({"0", {Num(0)}, 0, true});
    cases.push_back({"3.5", {Num(3.5)}, -1, false});
    cases.push_back({"-1", {Num(-1)}, -1, false});
    cases.push_back({"NaN", {Num(__builtin_nan(""))}, -1, false});
    cases.push_back({"4294967296", {Num(4294967296.0)}, -1, false});
    cases.push_back({"past the store limit", {Num(static_cast<double>(kElementStoreMaxLength + 1))}, -1, false});
    cases.push_back({"int64 -1", {i64neg}, -1, false});
    cases.push_back({"int64 2^32", {i64big}, -1, false});
    for (Case& c : cases) {
        JS_ResetExceptionState();
        Value out;
        Call(JS_ArrayConstructor, nullptr, out, c.args);
        if (c.length < 0) {
            EXPECT_NE(JS_ExceptionPending, 0) << c.label;
            EXPECT_EQ(PendingName(), "RangeError") << c.label;
            EXPECT_EQ(PendingMessage(), "NoMessage") << c.label;
            EXPECT_NE(out->Kind(), kKindObject) << c.label;
            continue;
        }
        EXPECT_EQ(JS_ExceptionPending, 0) << c.label;
        ASSERT_EQ(out->Kind(), kKindObject) << c.label;
        Keep(out->obj);
        EXPECT_EQ(GetNumber(out->obj, "length"), static_cast<double>(c.length)) << c.label;
        for (int64_t i = 0; i < c.length && c.holes; ++i) EXPECT_EQ(EntryKind(out->obj, i), kKindUnset) << c.label;
    }
}

TEST_F(ArraysTest, ConstructorElementsAndTheirAttributes) {
    // Several arguments: elements with attributes 6, skipped by an enumerable listing.
    Value two;
    Call(JS_ArrayConstructor, nullptr, two, {Num(1), Str("b")});
    ASSERT_EQ(two->Kind(), kKindObject);
    ZNObjectBase* array = two->obj;
    Keep(array);
    EXPECT_EQ(Length(array), 2);
    EXPECT_EQ(GetNumber(array, "0"), 1.0);
    EXPECT_EQ(GetText(array, "1"), "b");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ElementStore_Entry(Store(array), i)->flags & kAttrMask, static_cast<uint32_t>(kAttrHidden));
    JS_PropertyIterator it;
    it.Start(array, true);
    Value name;
    while (it.Next(name.Raw())) ADD_FAILURE() << "listed " << (name->GetStringText() ? name->GetStringText() : "?");

    // One argument that is no number: a single element keeping its own
    // enumerable bit, writable and configurable as the constructor's others.
    for (ScriptValue arg : {Cell(Str("a"), kAttrAll), Bool(true), Cell(Str("b"), kAttrEnumerable)}) {
        const uint32_t bits = (arg.flags & kAttrMask) | kAttrWritable | kAttrConfigurable;
        Value one;
        Call(JS_ArrayConstructor, nullptr, one, {arg});
        ASSERT_EQ(one->Kind(), kKindObject);
        EXPECT_EQ(Length(one->obj), 1);
        EXPECT_EQ(ElementStore_Entry(Store(one->obj), 0)->Kind(), arg.Kind());
        EXPECT_EQ(ElementStore_Entry(Store(one->obj), 0)->flags & kAttrMask, bits);
    }
}

TEST_F(ArraysTest, LengthSetterShrinksAndGrows) {
    ZNObjectBase* array = MakeArray({Num(1), Num(2), Num(3)});
    Value out;
    Call(Array_LengthSetter, array, out, {Num(1)});
    EXPECT_EQ(Length(array), 1);
    EXPECT_EQ(Store(array)->capacity, 1);
    EXPECT_EQ(EntryNumber(array, 0), 1.0);

    ZNObjectBase* grown = MakeArray({Num(1)}, 2);
    ASSERT_EQ(Store(grown)->capacity, 2);
    // Through assignment, which runs the accessor's setter.
    ScriptValue five = Num(5);
    JS_PutProperty(grown, five, "length", false);
    EXPECT_EQ(Length(grown), 5);
    EXPECT_EQ(Store(grown)->capacity, 5);
    EXPECT_EQ(EntryNumber(grown, 0), 1.0);
    EXPECT_EQ(EntryKind(grown, 1), kKindUnset);
    for (int i = 2; i < 5; ++i) EXPECT_EQ(EntryKind(grown, i), kKindUndefined) << i;
    EXPECT_EQ(GetNumber(grown, "length"), 5.0);

    // Down to nothing frees the entries.
    Call(Array_LengthSetter, grown, out, {Num(0)});
    EXPECT_EQ(Length(grown), 0);
    EXPECT_EQ(Store(grown)->slots, nullptr);

    // Past the limit: RangeError, no change.
    Call(Array_LengthSetter, array, out, {Num(static_cast<double>(kElementStoreMaxLength) * 2)});
    EXPECT_EQ(PendingMessage(), "NoMessage");
    EXPECT_EQ(Length(array), 1);
}

TEST_F(ArraysTest, LengthAccessorsIgnoreOtherObjects) {
    ZNObjectBase* plain = NewObject();
    Keep(plain);
    Value out;
    Call(Array_LengthGetter, plain, out, {});
    EXPECT_EQ(out->Kind(), kKindReal);
    EXPECT_EQ(out->real, 0.0);
    Call(Array_LengthSetter, plain, out, {Num(3)});
    EXPECT_EQ(JS_ElementStoreOf(plain), nullptr);
    Call(Array_LengthGetter, nullptr, out, {});
    EXPECT_EQ(out->real, 0.0);
    Call(Array_LengthGetter, JS_ArrayPrototype, out, {});
    EXPECT_EQ(out->real, 0.0);
    EXPECT_TRUE(g_fatal.empty());
}

TEST_F(ArraysTest, GetIndexedReadsElementsHolesAndOwnNames) {
    ZNObjectBase* array = MakeArray({Num(10), Num(11), Num(12)});
    ElementStore_Entry(Store(array), 1)->InitUnset();  // a hole
    const ScriptValue arrayValue = Obj(array);
    struct Case {
        ScriptValue key;
        uint32_t kind;
        double number;
    } cases[] = {
        {Num(0), kKindReal, 10},          {Num(2.9), kKindReal, 12},        {Num(1), kKindUnset, 0},
        {Num(5), kKindUndefined, 0},      {Num(-1), kKindUndefined, 0},     {Undef(), kKindUndefined, 0},
    };
    for (Case& c : cases) {
        Value out;
        EXPECT_TRUE(JS_GetIndexed(arrayValue, c.key, out.Raw()));
        EXPECT_EQ(out->Kind(), c.kind);
        if (c.kind == kKindReal) {
            EXPECT_EQ(out->real, c.number);
        }
    }
    Value out;
    EXPECT_FALSE(JS_GetIndexed(Num(3), Num(0), out.Raw()));

    // Any other object: an own property named by the key.
    ZNObjectBase* plain = NewObject();
    Keep(plain);
    plain->AddReal("x", 4, kAttrAll);
    plain->AddReal("3", 9, kAttrAll);
    Value key;
    key.Raw() = Str("x");
    EXPECT_TRUE(JS_GetIndexed(Obj(plain), key, out.Raw()));
    EXPECT_EQ(out->real, 4.0);
    EXPECT_TRUE(JS_GetIndexed(Obj(plain), Num(3), out.Raw()));
    EXPECT_EQ(out->real, 9.0);
    Value missing;
    missing.Raw() = Str("nothing-here");
    EXPECT_FALSE(JS_GetIndexed(Obj(plain), missing, out.Raw()));
    EXPECT_EQ(out->Kind(), kKindUnset);
}

TEST_F(ArraysTest, PutIndexedStoresOrAddsANamedValue) {
    ZNObjectBase* array = MakeArray({});
    ScriptValue v = Num(3);
    EXPECT_TRUE(JS_PutIndexed(Obj(array), Num(2), v));
    EXPECT_EQ(Length(array), 3);
    // Not an integer index: a named property of the Array itself, attributes 0.
    EXPECT_FALSE(JS_PutIndexed(Obj(array), Num(1.5), v));
    EXPECT_FALSE(JS_PutIndexed(Obj(array), Num(-1), v));
    EXPECT_EQ(Length(array), 3);
    Value cell;
    JS_OrdinaryGetOwnProperty(array, cell.Raw(), "1.5");
    EXPECT_EQ(cell->Kind(), kKindReal);
    EXPECT_EQ(cell->flags & kAttrMask, 0u);
    JS_OrdinaryGetOwnProperty(array, cell.Raw(), "-1");
    EXPECT_EQ(cell->Kind(), kKindReal);

    ZNObjectBase* plain = NewObject();
    Keep(plain);
    Value key;
    key.Raw() = Str("k");
    EXPECT_FALSE(JS_PutIndexed(Obj(plain), key, v));
    EXPECT_EQ(GetNumber(plain, "k"), 3.0);
    plain->flags &= ~kObjectFlagExtensible;
    Value other;
    other.Raw() = Str("other");
    EXPECT_FALSE(JS_PutIndexed(Obj(plain), other, v));
    EXPECT_EQ(GetText(plain, "other"), "<unset>");
    EXPECT_FALSE(JS_PutIndexed(Num(1), Num(0), v));
}

TEST_F(ArraysTest, ArrayHooksRouteIndexNames) {
    ZNObjectBase* array = MakeArray({});
    for (int i = 0; i < 8; ++i) ElementStore_Set(Store(array), static_cast<uint32_t>(i), Cell(Num(i), kAttrAll));
    EXPECT_EQ(GetNumber(array, ""), 0.0);
    EXPECT_EQ(GetNumber(array, "007"), 7.0);
    EXPECT_EQ(GetText(array, "9"), "<undefined>");  // past the length: undefined, not absent

    // "-1" is an ordinary property; the store does not change.
    ScriptValue v = Num(42);
    JS_PutProperty(array, v, "-1", false);
    EXPECT_EQ(GetNumber(array, "-1"), 42.0);
    EXPECT_EQ(Length(array), 8);

    // Index names through define and assignment go to the store.
    ScriptValue d = Cell(Num(9), kAttrAll);
    EXPECT_EQ(JS_DefineOwnProperty(array, "12", d, false), 1);
    EXPECT_EQ(Length(array), 13);
    EXPECT_EQ(EntryNumber(array, 12), 9.0);
    EXPECT_EQ(Array_PutByName(array, Num(5), "3"), 1);
    EXPECT_EQ(EntryNumber(array, 3), 5.0);
    JS_PutProperty(array, Num(6), "4", false);
    EXPECT_EQ(EntryNumber(array, 4), 6.0);
    EXPECT_EQ(Array_PutByName(array, Num(1), "named"), 1);
    EXPECT_EQ(GetNumber(array, "named"), 1.0);
}

TEST_F(ArraysTest, IsArrayOnlyForArrays) {
    ZNObjectBase* array = MakeArray({Num(1)});
    ZNObjectBase* plain = NewObject();
    Keep(plain);
    Value arguments;
    ScriptValue args[1] = {Num(1)};
    JS_CreateArguments(arguments.Raw(), nullptr, 1, args);
    ASSERT_EQ(arguments->Kind(), kKindObject);
    Keep(arguments->obj);
    ScriptValue flagged = Obj(array);
    flagged.kind |= 0x01000000u;  // a bit above the kind: not an object word
    struct Case {
        const char* label;
        std::vector<ScriptValue> args;
        bool expected;
    } cases[] = {
        {"Array", {Obj(array)}, true},
        {"Array.prototype", {Obj(JS_ArrayPrototype)}, false},
        {"plain object", {Obj(plain)}, false},
        {"Arguments", {Obj(arguments->obj)}, false},
        {"number", {Num(1)}, false},
        {"no argument", {}, false},
        {"kind word with upper bits", {flagged}, false},
    };
    for (Case& c : cases) {
        Value out;
        Call(Array_isArray, nullptr, out, c.args);
        EXPECT_EQ(out->Kind(), kKindBool) << c.label;
        EXPECT_EQ(out->real != 0.0, c.expected) << c.label;
    }
}

TEST_F(ArraysTest, ArgumentsHooksReadAndWriteTheStore) {
    Value arguments;
    ScriptValue args[2] = {Num(1), Str("two")};
    JS_CreateArguments(arguments.Raw(), nullptr, 2, args);
    args[1].Free();
    ASSERT_EQ(arguments->Kind(), kKindObject);
    ZNObjectBase* object = arguments->obj;
    Keep(object);
    ZNObjectBase* store = JS_ElementStoreOf(object);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(ElementStore_UsesMap(store));
    EXPECT_EQ(GetNumber(object, "0"), 1.0);
    EXPECT_EQ(GetText(object, "1"), "two");
    EXPECT_EQ(GetText(object, "5"), "<unset>");

    const int64_t length = ElementStore_Length(store);
    EXPECT_EQ(Arguments_PutByName(object, Num(8), "0"), 1);
    EXPECT_EQ(GetNumber(object, "0"), 8.0);
    EXPECT_EQ(Arguments_PutByName(object, Num(8), "1"), 1);
    EXPECT_EQ(ElementStore_Length(store), length);
    // Past the length: the store takes the element, one past it becomes its
    // length and the entries between are holes; the hook reads it there.
    EXPECT_EQ(Arguments_PutByName(object, Num(9), "7"), 1);
    EXPECT_EQ(ElementStore_Length(store), 8);
    ASSERT_NE(store->FindSlot(7), nullptr);
    EXPECT_EQ(store->FindSlot(7)->real, 9.0);
    EXPECT_EQ(GetNumber(object, "7"), 9.0);
    EXPECT_EQ(GetText(object, "5"), "<unset>");
    EXPECT_FALSE(object->HasNamedSlot("7"));  // no named copy beside it
    EXPECT_EQ(Arguments_PutByName(object, Num(3), "named"), 1);
    EXPECT_EQ(GetNumber(object, "named"), 3.0);
}

TEST_F(ArraysTest, MapLayoutStoresGrowAndShrink) {
    ZNObjectBase* store = ElementStore_Create(0, true);
    ASSERT_NE(store, nullptr);
    Keep(store);
    EXPECT_TRUE(ElementStore_UsesMap(store));
    Value text;
    text.Raw() = Str("x");
    ASSERT_TRUE(ElementStore_Set(store, 2, text));
    EXPECT_EQ(ElementStore_Length(store), 3);
    EXPECT_EQ(store->slots, nullptr);
    EXPECT_EQ(ElementStore_Entry(store, 0)->Kind(), kKindUndefined);
    Value out;
    ElementStore_Get(store, 2, out.Raw());
    EXPECT_STREQ(out->GetStringText(), "x");
    ASSERT_TRUE(ElementStore_SetLength(store, 1));
    EXPECT_EQ(ElementStore_Length(store), 1);
    EXPECT_EQ(ElementStore_Entry(store, 2), nullptr);
    ElementStore_Get(store, 2, out.Raw());
    EXPECT_EQ(out->Kind(), kKindUnset);
}

TEST_F(ArraysTest, LibraryStepBuildsPrototypeMethodsAndConstructor) {
    ZNObjectBase* proto = JS_ArrayPrototype;
    ASSERT_NE(proto, nullptr);
    EXPECT_STREQ(proto->className, "[[Array]]");
    EXPECT_EQ(proto->prototype, JS_ObjectPrototype);
    struct Method {
        const char* name;
        int length;
    } methods[] = {
        {"toString", 0}, {"toLocaleString", 0}, {"concat", 1},  {"join", 0},      {"pop", 0},
        {"push", 1},     {"reverse", 0},        {"shift", 0},   {"slice", 2},     {"sort", 1},
        {"splice", 2},   {"unshift", 1},        {"indexOf", 1}, {"lastIndexOf", 1}, {"every", 1},
        {"some", 1},     {"forEach", 1},        {"map", 1},     {"filter", 1},    {"reduce", 1},
        {"reduceRight", 1},
    };
    for (const Method& m : methods) {
        Value cell;
        JS_GetOwnProperty(proto, cell.Raw(), m.name);
        ASSERT_EQ(cell->Kind(), kKindObject) << m.name;
        EXPECT_EQ(cell->flags & kAttrMask, static_cast<uint32_t>(kAttrHidden)) << m.name;
        ASSERT_EQ(cell->obj->objectKind, kObjectKindFunction) << m.name;
        EXPECT_STREQ(cell->obj->className, "Function") << m.name;
        EXPECT_EQ(cell->obj->prototype, JS_FunctionPrototype) << m.name;
        EXPECT_EQ(GetNumber(cell->obj, "length"), m.length) << m.name;
    }

    Value ctor;
    JS_GetOwnProperty(m_global, ctor.Raw(), "Array");
    ASSERT_EQ(ctor->Kind(), kKindObject);
    EXPECT_EQ(ctor->flags & kAttrMask, 0u);
    auto* function = static_cast<CScriptRef*>(ctor->obj);
    EXPECT_EQ(function->routine, JS_ArrayConstructor);
    EXPECT_EQ(function->constructHook, JS_ArrayConstructor);
    EXPECT_EQ(GetNumber(function, "length"), 0.0);
    ASSERT_EQ(function->reservedSlots[kReservedPrototypeSlot].Kind(), kKindObject);
    EXPECT_EQ(function->reservedSlots[kReservedPrototypeSlot].obj, proto);
    Value back;
    JS_GetOwnProperty(proto, back.Raw(), "constructor");
    EXPECT_EQ(back->obj, function);
    EXPECT_EQ(back->flags & kAttrMask, 0u);
    Value isArray;
    JS_GetOwnProperty(function, isArray.Raw(), "isArray");
    ASSERT_EQ(isArray->Kind(), kKindObject);
    EXPECT_EQ(isArray->flags & kAttrMask, 0u);
    EXPECT_EQ(static_cast<CScriptRef*>(isArray->obj)->routine, Array_isArray);

    // Calling the constructor as a function object makes Arrays too.
    Value made;
    made.Raw().SetUndefined();
    ScriptValue three = Num(3);
    ASSERT_EQ(JS_CallFunction(nullptr, made.v, function, 1, &three), 0);
    ASSERT_EQ(made->Kind(), kKindObject);
    EXPECT_STREQ(made->obj->className, "Array");
    EXPECT_EQ(GetNumber(made->obj, "length"), 3.0);
}

TEST_F(ArraysTest, ArraysAndTheirValuesSurviveCollections) {
    ZNObjectBase* element = NewObject();
    element->AddReal("tag", 5, kAttrAll);
    ZNObjectBase* array = MakeArray({Obj(element), Str("kept text")});
    ZNObjectBase* lost = MakeArray({Num(1)});
    m_global->AddReal("kept1", 0, 0);  // drop the second Array's only reference
    (void)lost;
    Collect();
    Collect();
    EXPECT_EQ(GetText(array, "1"), "kept text");
    Value out;
    JS_Get(array, out.Raw(), "0");
    ASSERT_EQ(out->Kind(), kKindObject);
    EXPECT_EQ(GetNumber(out->obj, "tag"), 5.0);
    EXPECT_EQ(GetNumber(array, "length"), 2.0);
    // The shared "length" accessor outlives every Array: a new one still has it.
    ZNObjectBase* later = MakeArray({Num(1), Num(2)});
    Collect();
    EXPECT_EQ(GetNumber(later, "length"), 2.0);
}

}  // namespace
