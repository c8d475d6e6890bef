// A game on the new runtime (header info bit 15) starts with the object
// runtime set up: the library's global names exist and the global "resource"
// object maps every resource name of the data file to its index. An object
// converted to text calls its "toString".
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/datafile/GameHeader.h"
#include "engine/javascript/FunctionObjects.h"
#include "engine/javascript/ObjectModel.h"

namespace wiring_object_runtime {

std::map<std::string, double> g_seen;  // resource name -> index read in Create
bool g_functionDefined = false;
bool g_resourceEnumerableOnly = false;

// Gives NaN for a property whose value is not a real. Index 0 is a valid result here, so a missing
// name needs an answer that no resource can have.
double ReadNumber(ZNObjectBase* object, const char* name) {
    ScriptValue out;
    out.InitUnset();
    JS_Get(object, out, name);
    const double value = out.Kind() == kKindReal ? out.real : NAN;
    out.Free();
    return value;
}

// Runs inside the game, so it stores what it finds in the globals and the test body checks them
// after Run returns. Without a global object it leaves them at their reset values.
void ReaderCreate(CInstance*, CInstance*) {
    if (!JS_GlobalObject) return;
    ScriptValue resource;
    resource.InitUnset();
    JS_GetOwnProperty(JS_GlobalObject, resource, "resource");
    if (resource.Kind() == kKindObject && resource.obj) {
        // The value read back carries the property's attributes in its flags. Comparing the whole
        // masked part, not just testing one bit, also requires every other attribute in kAttrMask
        // to be clear.
        g_resourceEnumerableOnly = (resource.flags & kAttrMask) == kAttrEnumerable;
        // Objects, sprites, scripts and a room share this one object, though each kind counts its
        // indexes from 0. The last name belongs to no resource.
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
        // Set after the base SetUp and before a test calls Run, with the other header flags kept.
        desc.header.infoFlags |= kInfoNewRuntime;
    }
};

TEST_F(ObjectRuntimeWiring, ResourceObjectNamesEveryResourceOfTheDataFile) {
    // The order of the Add calls fixes the expected indexes: First is script 0 and Second script
    // 1, as o_reader is object 0 and o_wall object 1.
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
    // Indexing the map creates a missing entry as 0, so this NaN can only come from a lookup that
    // really ran.
    EXPECT_TRUE(std::isnan(g_seen["nothing"]));
}

// The routine made the object's "toString": its text from the object it is called on.
void PointText(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue*) {
    ScriptValue label;
    label.InitUnset();
    JS_Get(JS_This(self), label, "label");
    const char* text = label.GetStringText();
    // The argument count becomes part of the text, so the test can see how the conversion called
    // the routine: label A with no arguments gives "point A of 0".
    result.SetString((std::string("point ") + (text ? text : "<no label>") + " of " + std::to_string(argc)).c_str());
    label.Free();
}

BuiltinRefEntry g_stringRefs[] = {{"string", -7}};
std::string g_pointText, g_plainText, g_oddText;

// A new plain object with a text property.
ScriptValue MakeObject(const char* label) {
    // The caller owns the returned value and must free it.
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
    // Copied before the result is freed. The placeholder keeps a result without text apart from an
    // empty string, which is a valid outcome here.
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
    // An own property holding the number 5 hides the inherited toString, so the conversion finds a
    // value it cannot call.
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
    // One expected text is empty, so the strings start with a marker; cleared strings would match
    // even if the conversion never ran.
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

}  // namespace wiring_object_runtime
