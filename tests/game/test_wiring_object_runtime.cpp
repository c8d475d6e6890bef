// A game on the new runtime (header info bit 15) starts with the object
// runtime set up: the library's global names exist and the global "resource"
// object maps every resource name of the data file to its index.
#include "tests/game/RunnerGame.h"

#include <cmath>
#include <map>
#include <string>

#include "engine/datafile/GameHeader.h"
#include "engine/javascript/ObjectModel.h"

namespace wiring_object_runtime {

// A Create handler runs inside the game, reads the global objects while they exist and leaves what
// it saw in the g_ variables; the test body compares them once Run has returned. The fixture
// resets those variables and sets the new-runtime bit in the header before the game starts.
// Indices count separately for each kind of resource, in the order the test adds them, so
// o_reader, s_ball and scr_first all expect 0.
std::map<std::string, double> g_seen;  // resource name -> index read in Create
bool g_functionDefined = false;
bool g_resourceEnumerableOnly = false;

// Gives NAN for anything but a real, so a missing name cannot pass for index 0. The number is
// taken out before Free.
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
        // The last name belongs to no resource: its NAN shows that the object does not answer
        // every name with a number.
        for (const char* name : {"o_reader", "o_wall", "s_ball", "scr_first", "scr_second", "rm_start", "nothing"})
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
    Script("scr_first", Nothing);
    Script("scr_second", Nothing);
    AddSprite("s_ball", 4, 4);
    AddObject("o_reader", {{kEventCreate, 0, ReaderCreate}});
    AddObject("o_wall");
    Place(AddRoom("rm_start"), "o_reader", 10, 10);

    EXPECT_EQ(Run(), 0) << output;
    EXPECT_TRUE(g_functionDefined) << "the standard library was set up";
    EXPECT_TRUE(g_resourceEnumerableOnly);
    // operator[] would add 0 for a name the handler did not store, so this zero alone proves
    // little; the 1 expected of o_wall needs a real read.
    EXPECT_EQ(g_seen["o_reader"], 0);
    EXPECT_EQ(g_seen["o_wall"], 1);
    EXPECT_EQ(g_seen["s_ball"], 0);
    EXPECT_EQ(g_seen["scr_first"], 0);
    EXPECT_EQ(g_seen["scr_second"], 1);
    EXPECT_EQ(g_seen["rm_start"], 0);
    EXPECT_TRUE(std::isnan(g_seen["nothing"]));
}

}  // namespace wiring_object_runtime
