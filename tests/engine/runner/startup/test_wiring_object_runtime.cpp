// A game on the new runtime (header info bit 15) starts with the object
// runtime set up: the library's global names exist and the global "resource"
// object maps every resource name of the data file to its index. An object
// converted to text calls its "toString". A scope-chain variable holding an
// accessor runs its getter and setter.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/datafile/GameHeader.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/javascript/EngineBindings.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/VariableAccess.h"

namespace wiring_object_runtime {

std::map<std::string, double> g_seen;  // resource name -> index read in Create
bool g_functionDefined = false;
bool g_resourceEnumerableOnly = false;

double ReadNumber(ZNObjectBase* object, const char* name) {
    ScriptValue out;
    out.InitUnset();
    JS_Get(object, out, name);
    const double value = out.Kind() == kKindReal ? out.real : NAN;
    out.Free();
    return value;
}

void ReaderCreate(CInstance*, CInstance*) {
    if (!JS_GlobalObject) return;
    ScriptValue resource;
    resource.InitUnset();
    JS_GetOwnProperty(JS_GlobalObject, resource, "resource");
    if (resource.Kind() == kKindObject && resource.obj) {
        g_resourceEnumerableOnly = (resource.flags & kAttrMask) == kAttrEnumerable;
        for (const char* name : {"o_reader", "o_wall", "s_ball", "First", "Second", "r_start", "nothing"})
            g_seen[name] = ReadNumber(resource.obj, name);
    }
    resource.Free();
    ScriptValue function;
    function.InitUnset();
    JS_GetOwnProperty(JS_GlobalObject, function, "Function");
    g_functionDefined = function.Kind() == kKindObject && function.obj && function.obj->objectKind == kObjectKindFunction;
    function.Free();
    rungame::EndGame(0);
}

ScriptValue* Nothing(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) { return result; }

class ObjectRuntimeWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen.clear();
        g_functionDefined = false;
        g_resourceEnumerableOnly = false;
        desc.header.infoFlags |= kInfoNewRuntime;
    }
};

TEST_F(ObjectRuntimeWiring, ResourceObjectNamesEveryResourceOfTheDataFile) {
    Script("First", Nothing);
    Script("Second", Nothing);
    AddSprite("s_ball", 4, 4);
    AddObject("o_reader", {{kEventCreate, 0, ReaderCreate}});
    AddObject("o_wall");
    Place(AddRoom("r_start"), "o_reader", 10, 10);

    EXPECT_EQ(Run(), 0) << output;
    EXPECT_TRUE(g_functionDefined) << "the standard library was set up";
    EXPECT_TRUE(g_resourceEnumerableOnly);
    EXPECT_EQ(g_seen["o_reader"], 0);
    EXPECT_EQ(g_seen["o_wall"], 1);
    EXPECT_EQ(g_seen["s_ball"], 0);
    EXPECT_EQ(g_seen["First"], 0);
    EXPECT_EQ(g_seen["Second"], 1);
    EXPECT_EQ(g_seen["r_start"], 0);
    EXPECT_TRUE(std::isnan(g_seen["nothing"]));
}

// The routine made the object's "toString": its text from the object it is called on.
void PointText(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue*) {
    ScriptValue label;
    label.InitUnset();
    JS_Get(JS_This(self), label, "label");
    const char* text = label.GetStringText();
    result.SetString((std::string("point ") + (text ? text : "<no label>") + " of " + std::to_string(argc)).c_str());
    label.Free();
}

BuiltinRefEntry g_stringRefs[] = {{"string", -7}};
std::string g_pointText, g_plainText, g_oddText;

// A new plain object with a text property.
ScriptValue MakeObject(const char* label) {
    ScriptValue object;
    object.InitUnset();
    JS_InitOrdinaryObject(object);
    ScriptValue text;
    text.InitUnset();
    text.SetString(label);
    JS_PutProperty(object.obj, text, "label", false);
    text.Free();
    return object;
}

// string() of a value, as the game calls it.
std::string Text(CInstance* self, const ScriptValue& value) {
    std::vector<ScriptValue> args(1);
    args[0].InitUnset();
    args[0] = value;
    ScriptValue r = rungame::CallBoundValues(g_stringRefs[0], self, std::move(args));
    std::string text = r.GetStringText() ? r.GetStringText() : "<not a string>";
    r.Free();
    return text;
}

void TextCreate(CInstance* self, CInstance*) {
    ScriptValue point = MakeObject("A");
    ScriptValue method;
    method.InitUnset();
    JS_MakeNativeFunction(method, PointText, 0);
    JS_PutProperty(point.obj, method, "toString", false);
    method.Free();
    ScriptValue plain = MakeObject("B");
    ScriptValue odd = MakeObject("C");
    ScriptValue number;
    number.InitUnset();
    number.SetReal(5);
    JS_PutProperty(odd.obj, number, "toString", false);

    g_pointText = Text(self, point);
    g_plainText = Text(self, plain);
    g_oddText = Text(self, odd);
    odd.Free();
    point.Free();
    plain.Free();
    rungame::EndGame(0);
}

TEST_F(ObjectRuntimeWiring, AnObjectConvertedToTextCallsItsToString) {
    g_pointText = g_plainText = g_oddText = "<not converted>";
    rungame::BindBuiltinRefs(g_stringRefs);
    AddObject("o_text", {{kEventCreate, 0, TextCreate}});
    Place(AddRoom("r_start"), "o_text", 10, 10);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_GE(g_stringRefs[0].index, 0);
    EXPECT_EQ(g_pointText, "point A of 0") << "the object's own toString, called on the object with no arguments";
    EXPECT_EQ(g_plainText, "[object Object]") << "the one its prototype gives";
    EXPECT_EQ(g_oddText, "") << "a toString that cannot be called gives nothing";
}

// A variable of the scope chain (where bytecode finds names it has no other
// owner for) that holds an accessor is read through its getter and written
// through its setter, with the global object that holds it as this.
struct ScopeAccessorSeen {
    std::vector<ZNObjectBase*> getterThis, setterThis;
    std::vector<double> setValues;
    double read = -1;
    ZNObjectBase* global = nullptr;
    bool storedAsIs = false;
};
ScopeAccessorSeen g_scope;

void SpeedGetter(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    g_scope.getterThis.push_back(JS_This(self));
    result.SetReal(42);
}
void SpeedSetter(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    g_scope.setterThis.push_back(JS_This(self));
    g_scope.setValues.push_back(argc > 0 && args[0].Kind() == kKindReal ? args[0].real : -1);
}

void ScopeCreate(CInstance*, CInstance*) {
    ZNObjectBase* global = JS_GlobalObject;
    g_scope.global = global;
    const int32_t slot = global ? Variable_GetSlotIndex(global, "wiring_speed") : -1;
    ZNObjectBase* accessor = slot >= 0 ? JS_MakeRoutineAccessor(SpeedGetter, SpeedSetter) : nullptr;
    if (accessor) {
        global->FindOrAllocSlot(slot)->SetObject(accessor);
        GC_WriteBarrierStore(global, accessor);
        ScriptValue read;
        read.InitUnset();
        Variable_Scope_Get(kVariableIdBase + slot, NoArrayIndex, read);
        g_scope.read = read.Kind() == kKindReal ? read.real : -2;
        read.Free();
        ScriptValue five;
        five.InitUnset();
        five.SetReal(5);
        Variable_Scope_Set(kVariableIdBase + slot, NoArrayIndex, five);
        const ScriptValue* cell = global->FindOrAllocSlot(slot);
        g_scope.storedAsIs = cell && cell->Kind() == kKindObject && cell->obj == accessor;
    }
    rungame::EndGame(0);
}

TEST_F(ObjectRuntimeWiring, AScopeVariableHoldingAnAccessorRunsItsGetterAndSetter) {
    g_scope = ScopeAccessorSeen{};
    rungame::g_linkVariableCount = 8;
    AddObject("o_scope", {{kEventCreate, 0, ScopeCreate}});
    Place(AddRoom("r_start"), "o_scope", 10, 10);

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_NE(g_scope.global, nullptr);
    EXPECT_EQ(g_scope.read, 42) << "the getter's answer";
    EXPECT_EQ(g_scope.getterThis, std::vector<ZNObjectBase*>{g_scope.global});
    EXPECT_EQ(g_scope.setterThis, std::vector<ZNObjectBase*>{g_scope.global});
    EXPECT_EQ(g_scope.setValues, std::vector<double>{5});
    EXPECT_TRUE(g_scope.storedAsIs) << "the write went to the setter, not over the accessor";
}

}  // namespace wiring_object_runtime
