// The object runtime's library set up by the loader for a game with the
// collector switch: the global step on the global instance, `tk` holding the
// registered built-ins, and the library's objects kept by a full collection.
#include <gtest/gtest.h>

#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameData.h"
#include "engine/datafile/GameHeader.h"
#include "engine/function/DsTables.h"
#include "engine/javascript/Arrays.h"
#include "engine/javascript/Exceptions.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/runner/ObjectRuntimeSteps.h"
#include "engine/runner/RunnerCode.h"
#include "engine/runstate/GameSpeed.h"
#include "tests/tools/datafile/DataFileTestSupport.h"

namespace lib_global_loader_test {

// Only the list functions go into the built-in table, which gives the library one known built-in,
// ds_list_create, to be found under tk.
void RegisterListBuiltins() { Function_DsList_Register(); }

class GlobalStepThroughLoaderTest : public dftest::LoadTest {
protected:
    // The values saved here are process-wide and a load or the collector set-up can change them,
    // so they are read before a test calls Load. TearDown writes the same values back.
    void SetUp() override {
        dftest::LoadTest::SetUp();
        // The header sets the game's rate and its version switch.
        speed_ = GameSpeed_Get();
        version2_ = Version2Mode;
        workerRequested_ = GC_WorkerRequested();
        GC_SetWorkerRequested(false);
        // Noted before the load registers anything: TearDown frees the function table only if it
        // was empty here, so built-ins registered earlier are not thrown away with the test's own.
        builtinsWereEmpty_ = g_BuiltinTable.count == 0;
        // The empty braces leave each step not assigned below null or zero, so the loader sees
        // just these four.
        GameDataSteps steps{};
        steps.registerBuiltins = RegisterListBuiltins;
        steps.createGlobalInstance = Runner_CreateGlobalInstance;
        steps.globalInstanceExists = Runner_GlobalInstanceExists;
        steps.setupObjectRuntime = Runner_SetupObjectRuntime;
        GameData_SetSteps(&steps);
    }
    // The order matters: the library's objects and the global instance are let go while the
    // collector is still up, and the collector's state and free pool go after them. The saved
    // settings are put back once nothing of the test's runtime is left.
    void TearDown() override {
        JS_ClearLibraryObjects();
        Runner_ReleaseGlobalInstance();
        GC_Shutdown();
        GC_Reset();
        GC_DestroyFreePool();
        GC_SetEnabled(false);
        GC_SetWorkerRequested(workerRequested_);
        if (builtinsWereEmpty_) Function_FreeTable();
        GameSpeed_Get() = speed_;
        Version2Mode = version2_;
        dftest::LoadTest::TearDown();
        GameHeader_Reset();
    }

    // Reads an own property into a local value and gives its object, or null when the property is
    // missing or holds something other than an object. The pointer is taken out before the value
    // is freed and carries no reference, so it is good only while something else keeps the object.
    static ZNObjectBase* ObjectProperty(ZNObjectBase* object, const char* name) {
        ScriptValue v;
        v.InitUnset();
        JS_GetOwnProperty(object, v, name);
        ZNObjectBase* found = v.Kind() == kKindObject ? v.obj : nullptr;
        v.Free();
        return found;
    }

    GameSpeed speed_;
    uint8_t version2_ = 0;
    bool workerRequested_ = true;
    bool builtinsWereEmpty_ = false;
};

TEST_F(GlobalStepThroughLoaderTest, TheCollectorSwitchBuildsTheGlobalStepOnTheGlobalInstance) {
    GameDescription d;
    d.header.infoFlags |= kInfoNewRuntime;
    ASSERT_TRUE(Load(Write(d))) << dftest::g_console;
    ZNObjectBase* global = Runner_GlobalInstance();
    ASSERT_NE(global, nullptr);
    ASSERT_EQ(JS_GlobalObject, global);

    ZNObjectBase* tk = ObjectProperty(global, "tk");
    ASSERT_NE(tk, nullptr);
    // Besides being a property of the global object, tk is also its scope, and both have to lead
    // to the same object.
    EXPECT_EQ(global->scope, tk);
    EXPECT_EQ(ObjectProperty(global, "global"), global);
    ZNObjectBase* create = ObjectProperty(tk, "ds_list_create");
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->objectKind, kObjectKindFunction);
    EXPECT_NE(ObjectProperty(global, "parseInt"), nullptr);

    // A full collection keeps every library object the set-up made.
    std::vector<ZNObjectBase*> kept = {global,
                                       tk,
                                       create,
                                       JS_ObjectPrototype,
                                       JS_FunctionPrototype,
                                       JS_ArrayPrototype,
                                       JS_StringPrototype,
                                       JS_BooleanPrototype,
                                       JS_NumberPrototype,
                                       JS_DatePrototype,
                                       JS_RegExpPrototype,
                                       ErrorPrototype,
                                       EvalErrorPrototype,
                                       RangeErrorPrototype,
                                       ReferenceErrorPrototype,
                                       SyntaxErrorPrototype,
                                       TypeErrorPrototype,
                                       URIErrorPrototype,
                                       ObjectProperty(global, "Math"),
                                       ObjectProperty(global, "JSON")};
    // The class names are noted before the collection, because a raw pointer alone could not show
    // afterwards whether its object is still the one it was.
    std::vector<const char*> classes;
    for (ZNObjectBase* o : kept) {
        ASSERT_NE(o, nullptr);
        classes.push_back(o->className);
    }
    GC_CollectGeneration(3, GC_FrameCounter(), true);
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kept[i]->className, classes[i]);
        EXPECT_NE(kept[i]->getPropertyHook, nullptr);
    }
    // The same pointers must come back by name, so the properties themselves came through the
    // collection and not just the objects.
    EXPECT_EQ(ObjectProperty(tk, "ds_list_create"), create);
    EXPECT_EQ(ObjectProperty(global, "tk"), tk);
}

// The description keeps its default flags here, so the global instance exists but carries no tk.
TEST_F(GlobalStepThroughLoaderTest, WithoutTheSwitchNoLibraryIsBuilt) {
    GameDescription d;
    ASSERT_TRUE(Load(Write(d))) << dftest::g_console;
    ZNObjectBase* global = Runner_GlobalInstance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(ObjectProperty(global, "tk"), nullptr);
    EXPECT_EQ(JS_TkObject, nullptr);
}

}  // namespace lib_global_loader_test
