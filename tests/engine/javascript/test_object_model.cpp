/*
 * Exercises script objects through the runtime's own entry points: property lookup over hooks and
 * prototypes, conversion to primitives, descriptor objects, name listing and JSON export. A test
 * builds small objects with the fixture's helpers, links prototypes or hooks by hand, calls a
 * runtime function and compares the outcome. The native routines that scripts would call report
 * through globals, so a test that reads such a global resets it just before the call it wants to
 * observe.
 */
#include <json-c/json.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/function/JsonConvert.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

using namespace jstest;

namespace object_model_test {

class ObjectModelTest : public ObjectRuntimeTest {
protected:
    // The prototype field is written directly, so the collector has to be told about the new
    // reference by the write barrier that follows. A test that links objects without it could lose
    // the prototype in a collection.
    static void SetPrototype(ZNObjectBase* o, ZNObjectBase* proto) {
        o->prototype = proto;
        GC_WriteBarrier(o, proto);
    }
    // Every name an iterator lists, in order.
    static std::vector<std::string> Names(JS_PropertyIterator& it) {
        std::vector<std::string> names;
        ScriptValue name;
        // Next hands out a name that this loop must free. The text is copied into the vector
        // first, so the listing stays valid after the iterator moves on.
        while (it.Next(name)) {
            // Building a std::string from a null pointer is undefined, so a name without text is
            // listed as a marker instead.
            names.emplace_back(name.GetStringText() ? name.GetStringText() : "<null>");
            name.Free();
        }
        return names;
    }
    // An object of the class with an element store holding cells (unset = hole).
    static ZNObjectBase* WithElements(const char* className, const std::vector<ScriptValue>& cells) {
        ZNObjectBase* a = NewObject();
        a->className = className;
        // The elements live in a second object, one slot per cell, with slots starting as unset.
        // Passing {0, hole, 2, 3} gives four slots where slot 1 stays unset, and the slot number
        // is the element's index.
        ZNObjectBase* store = ZNObjectBase_Alloc(static_cast<int32_t>(cells.size()), kKindUnset, true);
        for (size_t i = 0; i < cells.size(); ++i) store->slots[i] = cells[i];
        // The store is reached through a reserved slot rather than a named property. The slot is
        // assigned directly, hence the barrier on the next line.
        a->reservedSlots[kReservedElementSlot] = Obj(store);
        GC_WriteBarrier(a, store);
        return a;
    }
};

TEST_F(ObjectModelTest, OrdinaryObjectStartsWithObjectPrototypeAndHooks) {
    ZNObjectBase* o = NewObject();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->prototype, JS_ObjectPrototype);
    EXPECT_TRUE(JS_HasClass(o, "Object"));
    EXPECT_FALSE(JS_HasClass(o, "Array"));
    // A null object belongs to no class; the check answers false instead of reading through the
    // pointer.
    EXPECT_FALSE(JS_HasClass(nullptr, "Object"));
    EXPECT_TRUE(o->IsExtensible());
    EXPECT_EQ(o->objectKind, kObjectKindPlain);
    EXPECT_EQ(JS_GetOwnPropertyHookOf(o), &JS_OrdinaryGetOwnProperty);
    EXPECT_EQ(JS_DeleteHookOf(o), &JS_OrdinaryDelete);
    EXPECT_EQ(JS_DefineOwnPropertyHookOf(o), &JS_OrdinaryDefineOwnProperty);
}

// Holds the objects handed to RecordingGetOwn in call order, which makes the path of a lookup
// visible.
std::vector<ZNObjectBase*> g_hookObjects;
// Notes the object and then delegates to the ordinary hook, so lookups still find real values
// while they are being recorded.
void RecordingGetOwn(ZNObjectBase* object, ScriptValue& out, const char* name) {
    g_hookObjects.push_back(object);
    JS_OrdinaryGetOwnProperty(object, out, name);
}

TEST_F(ObjectModelTest, PrototypesHookServesObjectsWithoutOneAndIsCalledWithThem) {
    ZNObjectBase* proto = NewObject();
    JS_SetHooks(proto, RecordingGetOwn, JS_OrdinaryDelete, JS_OrdinaryDefineOwnProperty);
    PutCell(proto, "inherited", Num(2), kAttrAll);
    ZNObjectBase* o = NewObject();
    // With its three hooks cleared, o has nothing of its own to answer a lookup, so the runtime
    // must borrow the hook of its prototype.
    JS_SetHooks(o, nullptr, nullptr, nullptr);
    SetPrototype(o, proto);
    o->AddReal("own", 1, kAttrAll);
    g_hookObjects.clear();
    EXPECT_EQ(GetNumber(o, "own"), 1);
    ASSERT_FALSE(g_hookObjects.empty());
    // The borrowed hook is called with o, the object being read, and not with proto, which owns
    // the hook.
    EXPECT_EQ(g_hookObjects[0], o);
    g_hookObjects.clear();
    EXPECT_EQ(GetNumber(o, "inherited"), 2);
    // The path for "inherited" is o first, where the hook finds nothing, then proto, where it
    // finds 2. A lookup that skipped o or asked it twice would fail here.
    EXPECT_EQ(g_hookObjects, (std::vector<ZNObjectBase*>{o, proto}));
}

TEST_F(ObjectModelTest, UndefinedStopsThePrototypeWalkUnsetContinuesIt) {
    ZNObjectBase* proto = NewObject();
    PutCell(proto, "a", Num(1), kAttrAll);
    PutCell(proto, "b", Num(2), kAttrAll);
    ZNObjectBase* o = NewObject();
    SetPrototype(o, proto);
    // Both objects have "a". The undefined stored on o is a real value and hides the 1 on proto,
    // while "b" is missing on o and so yields proto's 2. "c" is on neither object and comes back
    // unset, which is how a caller tells a missing property from one holding undefined.
    PutCell(o, "a", Undef(), kAttrAll);
    Value out;
    JS_GetProperty(o, out.Raw(), "a");
    EXPECT_EQ(out.v.Kind(), kKindUndefined);
    JS_GetProperty(o, out.Raw(), "b");
    EXPECT_EQ(out.v.Kind(), kKindReal);
    JS_GetProperty(o, out.Raw(), "c");
    EXPECT_EQ(out.v.Kind(), kKindUnset);
    // An object with no hook anywhere on its chain has no properties.
    ZNObjectBase* bare = ZNObjectBase_Alloc(0, kKindUnset, false);
    JS_GetProperty(bare, out.Raw(), "a");
    EXPECT_EQ(out.v.Kind(), kKindUnset);
}

ZNObjectBase* g_getterThis = nullptr;
// Leaves its this object in g_getterThis and returns 42, so a test can see both that the getter
// ran and on which object.
void CountingGetter(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    g_getterThis = JS_This(self);
    result.SetReal(42);
}
void Nothing(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetUndefined(); }

TEST_F(ObjectModelTest, GetRunsGettersWithTheObjectAndSetterOnlyGivesUndefined) {
    CScriptRef* getter = NativeFunction(CountingGetter);
    CScriptRef* setter = NativeFunction(Nothing, 1);
    ZNObjectBase* proto = NewObject();
    PutCell(proto, "g", AccessorPair(getter, nullptr, kAttrConfigurable), kAttrConfigurable);
    PutCell(proto, "s", AccessorPair(nullptr, setter, kAttrConfigurable), kAttrConfigurable);
    ZNObjectBase* o = NewObject();
    SetPrototype(o, proto);
    // Cleared so that a pointer left by an earlier run cannot satisfy the check below.
    g_getterThis = nullptr;
    EXPECT_EQ(GetNumber(o, "g"), 42);
    // The getter is stored on proto, but the read started at o, so this must be o.
    EXPECT_EQ(g_getterThis, o);
    // An accessor without a getter still counts as found: the read gives undefined, not unset.
    EXPECT_EQ(GetText(o, "s"), "<undefined>");
    // JS_GetProperty hands the pair itself.
    Value raw;
    JS_GetProperty(o, raw.Raw(), "g");
    ASSERT_EQ(raw.v.Kind(), kKindObject);
    EXPECT_EQ(raw.v.obj->objectKind, kObjectKindAccessor);
}

// Logs the conversion methods in the order they ran; the tests compare the whole sequence.
std::vector<std::string> g_methodCalls;
void ValueOfNumber(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    g_methodCalls.emplace_back("valueOf");
    result.SetReal(5);
}
void ToStringText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    g_methodCalls.emplace_back("toString");
    result.SetString("text");
}
// Returning this gives an object, which is no primitive. The conversion has to reject it and try
// the other method.
void ValueOfObject(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    g_methodCalls.emplace_back("valueOf");
    result.SetObject(JS_This(self));
}
void ToStringObject(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    g_methodCalls.emplace_back("toString");
    result.SetObject(JS_This(self));
}

// The hint picks which method is tried first: the number kinds start with valueOf, the string kind
// with toString. Without a hint the class decides, so a Date starts with toString and a plain
// Object with valueOf. In the row "valueOf gives an object", valueOf is called and rejected, then
// toString returns "text" and the status is 0. When both give objects the status is 1.
TEST_F(ObjectModelTest, DefaultValueOrderFollowsHintAndClass) {
    const struct {
        const char* label;
        const char* className;
        int hint;
        BuiltinRoutine valueOf;
        BuiltinRoutine toString;
        int status;
        // This is the exact sequence expected, so a needless second call after a primitive result
        // fails the row as well.
        std::vector<std::string> calls;
    } cases[] = {
        {"number hint", "Object", kKindReal, ValueOfNumber, ToStringText, 0, {"valueOf"}},
        {"int64 hint", "Object", kKindInt64, ValueOfNumber, ToStringText, 0, {"valueOf"}},
        {"string hint", "Object", kKindString, ValueOfNumber, ToStringText, 0, {"toString"}},
        {"no hint", "Object", kKindUndefined, ValueOfNumber, ToStringText, 0, {"valueOf"}},
        {"Date, no hint", "Date", kKindUndefined, ValueOfNumber, ToStringText, 0, {"toString"}},
        {"Date, number hint", "Date", kKindReal, ValueOfNumber, ToStringText, 0, {"valueOf"}},
        {"valueOf gives an object", "Object", kKindReal, ValueOfObject, ToStringText, 0, {"valueOf", "toString"}},
        {"both give objects", "Object", kKindReal, ValueOfObject, ToStringObject, 1, {"valueOf", "toString"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ZNObjectBase* o = NewObject();
        o->className = c.className;
        // Stored on the object itself, the two methods hide whatever its prototype would supply
        // under these names.
        PutCell(o, "valueOf", Obj(NativeFunction(c.valueOf)), kAttrHidden);
        PutCell(o, "toString", Obj(NativeFunction(c.toString)), kAttrHidden);
        // The rows share one log; without this, calls from the row before would be counted again.
        g_methodCalls.clear();
        Value out;
        EXPECT_EQ(JS_Object_DefaultValue(o, out.Raw(), c.hint), c.status);
        EXPECT_EQ(g_methodCalls, c.calls);
        // A failed conversion has no result to inspect, so out is looked at only for status 0.
        if (c.status == 0) {
            EXPECT_TRUE(JS_IsPrimitive(out.v));
        }
    }
}

TEST_F(ObjectModelTest, DefaultValueWithoutCallableMethodsFails) {
    ZNObjectBase* o = NewObject();
    o->prototype = nullptr;  // no Object.prototype.toString to fall back on
    PutCell(o, "valueOf", Num(1), kAttrAll);  // not callable: skipped
    Value out;
    // One candidate is a number and the other does not exist, so no method is left to call and the
    // conversion reports 1.
    EXPECT_EQ(JS_Object_DefaultValue(o, out.Raw(), kKindReal), 1);
}

TEST_F(ObjectModelTest, PrimitiveKinds) {
    ScriptValue v;
    v.InitUnset();
    const struct {
        uint32_t kind;
        bool primitive;
    } cases[] = {{kKindReal, true},    {kKindString, true},   {kKindUndefined, true}, {kKindInt32, true},
                 {kKindInt64, true},   {kKindNull, true},     {kKindBool, true},      {kKindObject, false},
                 {kKindArray, false},  {kKindPtr, false},     {kKindIterator, false}, {kKindUnset, false},
                 {kKindAccessor, false}};
    for (const auto& c : cases) {
        // Just the kind is overwritten and the payload stays as it was, so the answer must come
        // from the kind alone. Undefined and null count as primitive, but unset, which marks a
        // missing value, does not.
        v.kind = c.kind;
        EXPECT_EQ(JS_IsPrimitive(v), c.primitive) << "kind " << c.kind;
    }
}

TEST_F(ObjectModelTest, DescriptorObjectsForDataAndAccessorCells) {
    Value d;
    // The cell's attribute bits turn into properties of the new object. Writable and enumerable
    // are set and read as 1; configurable is clear and still appears, as 0.
    JS_FromPropertyDescriptor(d.Raw(), Cell(Num(3), kAttrWritable | kAttrEnumerable));
    ASSERT_EQ(d.v.Kind(), kKindObject);
    ZNObjectBase* data = d.v.obj;
    EXPECT_EQ(GetNumber(data, "value"), 3);
    EXPECT_EQ(GetNumber(data, "writable"), 1);
    EXPECT_EQ(GetNumber(data, "enumerable"), 1);
    EXPECT_EQ(GetNumber(data, "configurable"), 0);
    JS_PropertyIterator it;
    it.Start(data);
    std::vector<std::string> fields = Names(it);  // slot-map order: compare as a set
    std::sort(fields.begin(), fields.end());
    // The full list also proves that a data descriptor carries no "get" or "set" field.
    EXPECT_EQ(fields, (std::vector<std::string>{"configurable", "enumerable", "value", "writable"}));

    CScriptRef* getter = NativeFunction(CountingGetter);
    Value a;
    JS_FromPropertyDescriptor(a.Raw(), AccessorPair(getter, nullptr, kAttrConfigurable));
    ASSERT_EQ(a.v.Kind(), kKindObject);
    Value get;
    JS_Get(a.v.obj, get.Raw(), "get");
    ASSERT_EQ(get.v.Kind(), kKindObject);
    EXPECT_EQ(get.v.obj, getter);
    // The pair has no setter, yet "set" exists and holds undefined. "value" does not belong to an
    // accessor descriptor at all, so it reads as unset below.
    EXPECT_EQ(GetText(a.v.obj, "set"), "<undefined>");
    EXPECT_EQ(GetNumber(a.v.obj, "configurable"), 1);
    EXPECT_EQ(GetText(a.v.obj, "value"), "<unset>");

    Value none;
    // An undefined descriptor means there is no property to describe, and the result is undefined
    // rather than an empty object.
    JS_FromPropertyDescriptor(none.Raw(), Undef());
    EXPECT_EQ(none.v.Kind(), kKindUndefined);
}

TEST_F(ObjectModelTest, ListingSkipsInternalHiddenAndDeletedNames) {
    ZNObjectBase* o = NewObject();
    PutCell(o, "first", Num(1), kAttrAll);
    PutCell(o, "[[PrimitiveValue]]", Num(2), kAttrAll);
    PutCell(o, "[[", Num(2), kAttrAll);  // too short to be internal
    PutCell(o, "hidden", Num(3), kAttrHidden);
    PutCell(o, "gone", Num(4), kAttrAll);
    Value out;
    JS_OrdinaryDelete(o, out.Raw(), "gone", false);
    const std::vector<std::string> expectAll = {"first", "[[PrimitiveValue]]", "[[", "hidden"};

    JS_PropertyIterator it;
    it.Start(o);
    std::vector<std::string> enumerable = Names(it);
    // Of the five names, "gone" was deleted, "hidden" is not enumerable and "[[PrimitiveValue]]"
    // is internal, which leaves "first" and "[[".
    EXPECT_EQ(enumerable.size(), 2u);
    EXPECT_NE(std::find(enumerable.begin(), enumerable.end(), "first"), enumerable.end());
    EXPECT_NE(std::find(enumerable.begin(), enumerable.end(), "[["), enumerable.end());

    // Passing false lifts the enumerable filter, which adds "hidden" and makes three. The internal
    // name has a filter of its own and is still left out.
    it.Start(o, false);
    EXPECT_EQ(Names(it).size(), 3u);

    it.Start(o, false);
    // Set between Start and the first call of Next, so the whole listing runs with it. All four
    // living names now appear; the deleted one does not come back.
    it.includeInternal = 1;
    std::vector<std::string> all = Names(it);
    std::sort(all.begin(), all.end());
    std::vector<std::string> want = expectAll;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(all, want);
}

TEST_F(ObjectModelTest, ElementsFollowNamedPropertiesSkippingHolesAndHiddenOnes) {
    ScriptValue hole;
    hole.InitUnset();
    // Index 0 and 3 are ordinary elements, 1 is a hole and 2 is not enumerable.
    ZNObjectBase* a = WithElements("Array", {Cell(Num(0), kAttrAll), hole, Cell(Num(2), kAttrHidden),
                                             Cell(Num(3), kAttrAll)});
    PutCell(a, "name", Num(9), kAttrAll);
    JS_PropertyIterator it;
    it.Start(a);
    // The list is compared unsorted: with a single named property the order is fixed, and the
    // elements must follow in index order.
    EXPECT_EQ(Names(it), (std::vector<std::string>{"name", "0", "3"}));
    it.Start(a, false);
    // Without the enumerable filter element 2 joins the list. Index 1 stays out, since a hole is
    // not an element under either setting.
    EXPECT_EQ(Names(it), (std::vector<std::string>{"name", "0", "2", "3"}));

    // Only Arrays and Arguments list their store; an element store on another class stays private.
    ZNObjectBase* plain = WithElements("Object", {Cell(Num(0), kAttrAll)});
    it.Start(plain);
    EXPECT_TRUE(Names(it).empty());
    // Without named properties the elements are still listed.
    ZNObjectBase* bare = WithElements("Arguments", {Cell(Num(5), kAttrAll)});
    it.Start(bare);
    EXPECT_EQ(Names(it), (std::vector<std::string>{"0"}));
}

TEST_F(ObjectModelTest, PrototypeWalkListsNamesNotHiddenBelow) {
    ZNObjectBase* proto = NewObject();
    PutCell(proto, "shadowedOther", Num(1), kAttrAll);
    PutCell(proto, "shadowedSame", Num(2), kAttrAll);
    PutCell(proto, "onlyProto", Num(3), kAttrAll);
    ZNObjectBase* o = NewObject();
    SetPrototype(o, proto);
    PutCell(o, "own", Num(0), kAttrAll);
    PutCell(o, "shadowedOther", Num(10), kAttrAll);
    PutCell(o, "shadowedSame", Num(2), kAttrAll);
    JS_PropertyIterator it;
    it.Start(o);
    it.walkPrototypes = 1;
    // Shadowing is judged by what the lookup on o gives for a name. The prototype's
    // "shadowedOther" is 1 while o answers 10, so the prototype's entry is dropped. "shadowedSame"
    // is 2 on both objects, so it passes the comparison and comes out a second time. That makes 1
    // + 1 + 2 + 1 = 5 names.
    std::vector<std::string> names = Names(it);
    auto count = [&](const char* n) { return std::count(names.begin(), names.end(), n); };
    EXPECT_EQ(count("own"), 1);
    EXPECT_EQ(count("shadowedOther"), 1);
    EXPECT_EQ(count("shadowedSame"), 2);  // equal kind and payload: listed again
    EXPECT_EQ(count("onlyProto"), 1);
    EXPECT_EQ(names.size(), 5u);
    ScriptValue extra;
    // A finished iterator keeps answering false; asking again does not restart the walk.
    EXPECT_FALSE(it.Next(extra));
}

TEST_F(ObjectModelTest, GlobalInstanceListsNamesFromTheGlobalTable) {
    // Without the new runtime the global instance keys its variables by global names.
    Variable_SetGlobalInstance(m_global);
    Variable_SetNewRuntime(false);
    ZNObjectBase* o = NewObject();
    PutCell(o, "instanceName", Num(1), kAttrAll);  // takes an instance id that a global id may equal
    PutCell(m_global, "globalName", Num(2), kAttrAll);
    EXPECT_EQ(GetNumber(m_global, "globalName"), 2);
    JS_PropertyIterator it;
    it.Start(m_global);
    EXPECT_EQ(Names(it), (std::vector<std::string>{"globalName"}));
    // The registration would outlast this test and leave later ones with a pointer to this
    // fixture's object.
    Variable_SetGlobalInstance(nullptr);
}

TEST_F(ObjectModelTest, JsonExportHoldsEnumerablePropertiesAndCyclesAsNull) {
    JsonEncode_SetObjectExporter(JS_ObjectToJson);
    ZNObjectBase* o = NewObject();
    ZNObjectBase* inner = NewObject();
    PutCell(o, "n", Num(1.5), kAttrAll);
    {
        // The handle ends with this block, before the export, so the text checked below is the one
        // held by the property of o.
        Value s;
        s.v = Str("x");
        PutCell(o, "s", s.v, kAttrAll);
    }
    PutCell(o, "hidden", Num(2), kAttrHidden);
    PutCell(o, "inner", Obj(inner), kAttrAll);
    PutCell(inner, "back", Obj(o), kAttrAll);
    json_object* json = JS_ObjectToJson(Obj(o));
    ASSERT_NE(json, nullptr);
    // The three members are "n", "s" and "inner"; the hidden property is not exported.
    EXPECT_EQ(json_object_object_length(json), 3);
    json_object* member = nullptr;
    // Members fetched this way are borrowed from the parent. Only the root is released with
    // json_object_put, and member must not be used after that.
    ASSERT_TRUE(json_object_object_get_ex(json, "n", &member));
    EXPECT_EQ(json_object_get_double(member), 1.5);
    ASSERT_TRUE(json_object_object_get_ex(json, "s", &member));
    EXPECT_STREQ(json_object_get_string(member), "x");
    EXPECT_FALSE(json_object_object_get_ex(json, "hidden", &member));
    ASSERT_TRUE(json_object_object_get_ex(json, "inner", &member));
    json_object* back = nullptr;
    // The call returns true for a key that is present with a null value. This separates a closed
    // cycle from a property that was dropped.
    ASSERT_TRUE(json_object_object_get_ex(member, "back", &back));
    EXPECT_EQ(back, nullptr);  // the cycle closes as null
    json_object_put(json);
    // The cycle guard is released after an export: the same object exports again.
    json = JS_ObjectToJson(Obj(inner));
    ASSERT_NE(json, nullptr);
    // Starting at inner, the path reaches o for the first time through "back", so o is written as
    // an object and the cycle closes one level deeper. Plain output has no spaces, which lets the
    // search text match exactly.
    EXPECT_NE(std::string(json_object_to_json_string_ext(json, JSON_C_TO_STRING_PLAIN)).find("\"back\":{"),
              std::string::npos);
    json_object_put(json);
    // A value that is not an object cannot be exported here and gives a null pointer.
    EXPECT_EQ(JS_ObjectToJson(Num(1)), nullptr);
}

}  // namespace object_model_test
