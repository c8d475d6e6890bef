// Engine bindings: which built-in variables are global, accessor pairs of
// variables and of routines, the plain-object construct hook, the resource
// object and the instance accessors installed with the runtime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/javascript/EngineBindings.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"

namespace engine_bindings_test {

using jstest::Obj;
using jstest::Value;

// The accessor tests build a pair object, check its two slots (getter in slot 0, setter in slot 1)
// and then call through the pair with JS_CallCppBuiltin. The resource test feeds name lists in
// g_tables through three function templates, and reads the object built from them back by name and
// by enumeration. The fixture adds nothing to the runtime set-up it inherits; the name table test
// needs no objects and runs without it. Where a test forces a collection, the object under test is
// reachable from the global object first.
class EngineBindingsTest : public jstest::ObjectRuntimeTest {};

// Near misses matter as much as hits here: the capital in "Room_speed", the trailing space in
// "room_speed " and the empty name must all fail, so a lookup that folds case, trims or matches by
// prefix breaks the test.
TEST(EngineBindingsNames, GlobalBuiltinVariableTable) {
    const struct {
        const char* name;
        bool global;
    } cases[] = {{"room_speed", true}, {"x", false},          {"Room_speed", false}, {"application_surface", true},
                 {"view_yview", true}, {"tessic_version", true}, {"view_camera", true}, {"image_index", false},
                 {"", false},          {"room_speed ", false}};
    for (const auto& c : cases) EXPECT_EQ(JS_IsGlobalBuiltinVariable(c.name), c.global) << '"' << c.name << '"';
    // A null name has to give false instead of being read.
    EXPECT_FALSE(JS_IsGlobalBuiltinVariable(nullptr));
}

bool ReadNothing(CInstance*, int32_t, ScriptValue&) { return false; }
bool WriteNothing(CInstance*, int32_t, const ScriptValue&) { return false; }
// Writes 1 so that a call which reaches this routine can be told by its result.
void Routine(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(1); }

TEST_F(EngineBindingsTest, VariableAccessorWithAGetterOnly) {
    ZNObjectBase* pair = JS_MakeVariableAccessor(ReadNothing, nullptr);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->objectKind, kObjectKindAccessor);
    ASSERT_NE(pair->slots, nullptr);
    // A missing setter leaves its slot unset; no function object is made for it.
    EXPECT_EQ(pair->slots[1].Kind(), kKindUnset);
    ASSERT_EQ(pair->slots[0].Kind(), kKindAccessor);
    ZNObjectBase* getter = pair->slots[0].obj;
    ASSERT_NE(getter, nullptr);
    ASSERT_EQ(getter->objectKind, kObjectKindFunction);
    auto* f = static_cast<CScriptRef*>(getter);
    EXPECT_TRUE(JS_HasClass(f, "Function"));
    // Functions of a variable pair have no prototype and keep their callback in accessorRoutine
    // with routine null. Those of a routine pair, tested below, have JS_FunctionPrototype and use
    // routine.
    EXPECT_EQ(f->prototype, nullptr);
    EXPECT_EQ(f->routine, nullptr);
    EXPECT_EQ(f->accessorRoutine, JS_VariableGetterWord(ReadNothing));
    EXPECT_EQ(f->hasInstanceHook, JS_HasInstance);
    EXPECT_EQ(f->constructHook, JS_ConstructPlainObject);
    EXPECT_EQ(jstest::GetNumber(f, "length"), 0);
}

TEST_F(EngineBindingsTest, VariableAccessorSetterHasLengthOne) {
    ZNObjectBase* pair = JS_MakeVariableAccessor(ReadNothing, WriteNothing);
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->slots[1].Kind(), kKindAccessor);
    EXPECT_EQ(jstest::GetNumber(pair->slots[1].obj, "length"), 1);
    EXPECT_EQ(static_cast<CScriptRef*>(pair->slots[1].obj)->accessorRoutine, JS_VariableSetterWord(WriteNothing));
    // A getter that writes nothing leaves the read's result as it was.
    Value out;
    out.Raw().SetReal(3);
    // ReadNothing returns false, yet the call still counts as a success with status 0.
    EXPECT_EQ(JS_CallCppBuiltin(nullptr, out, Obj(pair)), 0);
    EXPECT_EQ(out.v.real, 3);
    // The pair's functions survive a collection while the pair is held.
    JS_GlobalObject->AddObject("held", pair, 0);
    // The slots read after this are valid only if the collector follows the global object to the
    // pair and then both of its slots.
    Collect();
    EXPECT_EQ(pair->slots[0].obj->objectKind, kObjectKindFunction);
    EXPECT_EQ(pair->slots[1].obj->objectKind, kObjectKindFunction);
}

TEST_F(EngineBindingsTest, RoutineAccessorHoldsTwoLibraryFunctions) {
    ZNObjectBase* pair = JS_MakeRoutineAccessor(Routine, JS_ThrowTypeErrorFunction);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->objectKind, kObjectKindAccessor);
    const BuiltinRoutine expected[2] = {Routine, JS_ThrowTypeErrorFunction};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(pair->slots[i].Kind(), kKindAccessor) << i;
        auto* f = static_cast<CScriptRef*>(pair->slots[i].obj);
        ASSERT_EQ(f->objectKind, kObjectKindFunction);
        EXPECT_EQ(f->routine, expected[i]);
        EXPECT_EQ(f->prototype, JS_FunctionPrototype);
        EXPECT_TRUE(JS_HasClass(f, "Function"));
        EXPECT_EQ(jstest::GetNumber(f, "length"), 0);
    }
    Value out;
    // Starting from undefined, the 1 checked below can only come from Routine, which shows that
    // the call went to slot 0.
    out.Raw().SetUndefined();
    JS_CallCppBuiltin(nullptr, out, Obj(pair));
    EXPECT_EQ(out.v.real, 1);
}

TEST_F(EngineBindingsTest, ConstructPlainObjectMakesAnOrdinaryObject) {
    Value result;
    // The old real value 5 must be replaced in kind as well as in value.
    result.Raw().SetReal(5);
    JS_ConstructPlainObject(result, nullptr, nullptr, 0, nullptr);
    ASSERT_EQ(result.v.Kind(), kKindObject);
    EXPECT_TRUE(JS_HasClass(result.v.obj, "Object"));
    EXPECT_EQ(result.v.obj->prototype, JS_ObjectPrototype);
}

// Resource tables for the resource object: a name list per kind, "" for an invalid index.
std::vector<std::vector<const char*>> g_tables;
// The table number is a template argument, so each instance is a separate function that knows its
// table and can be stored in a JSResourceKind.
template <int K>
int32_t Count() {
    return static_cast<int32_t>(g_tables[K].size());
}
// There is no range check: the index must lie between 0 and Count<K>() - 1.
template <int K>
bool Valid(int32_t i) {
    return *g_tables[K][static_cast<size_t>(i)] != '\0';
}
template <int K>
const char* Name(int32_t i) {
    return g_tables[K][static_cast<size_t>(i)];
}

TEST_F(EngineBindingsTest, ResourceObjectMapsNamesToIndices) {
    // The five entries give three properties: o_player is 0, the empty name is dropped, o_wall is
    // first 2 and then 1 from the second list, and s_player is 0.
    g_tables = {{"o_player", "", "o_wall"}, {"s_player", "o_wall"}, {}};
    const JSResourceKind kinds[] = {{Count<0>, Valid<0>, Name<0>}, {Count<1>, Valid<1>, Name<1>},
                                    {Count<2>, Valid<2>, Name<2>}, {}};
    // The count of 4 takes in the empty last entry, so the builder has to pass over a kind without
    // functions as well as the third kind, whose list is empty.
    JS_MakeResourceObject(kinds, 4);
    Value cell;
    JS_GetOwnProperty(JS_GlobalObject, cell.Raw(), "resource");
    ASSERT_EQ(cell.v.Kind(), kKindObject);
    // Comparing all masked bits shows that enumerable is the only attribute set.
    EXPECT_EQ(cell.v.flags & kAttrMask, kAttrEnumerable);
    ZNObjectBase* resources = cell.v.obj;
    Collect();
    EXPECT_EQ(jstest::GetNumber(resources, "o_player"), 0);
    EXPECT_EQ(jstest::GetNumber(resources, "s_player"), 0);
    EXPECT_EQ(jstest::GetNumber(resources, "o_wall"), 1);  // the later kind wins
    EXPECT_EQ(jstest::GetText(resources, ""), "<unset>");  // the invalid slot adds nothing
    Value entry;
    JS_GetOwnProperty(resources, entry.Raw(), "o_player");
    EXPECT_EQ(entry.v.flags & kAttrMask, kAttrEnumerable);
    // Every property is listed by an enumeration.
    JS_PropertyIterator it;
    it.Start(resources);
    std::vector<std::string> names;
    for (Value name; it.Next(name.Raw());) names.emplace_back(name.v.GetStringText());
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(EngineBindingsTest, InstalledRuntimeAnswersTheLowerLayers) {
    CScriptRef* f = jstest::NativeFunction(Routine, 0);
    EXPECT_TRUE(JS_IsFunctionObject(f));
    // The plain object guards against an answer that is true for every object.
    EXPECT_FALSE(JS_IsFunctionObject(jstest::NewObject()));
}

}  // namespace engine_bindings_test
