// A game on the new runtime (header info bit 15) through the real start-up,
// headless: a variable of the scope chain (where bytecode finds the names it
// has no other owner for) that holds an accessor is read through its getter
// and written through its setter, with the global object that holds it as
// this; the write leaves the accessor in place.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <vector>

#include "engine/datafile/GameHeader.h"
#include "engine/javascript/EngineBindings.h"
#include "engine/javascript/ObjectModel.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/VariableAccess.h"

namespace wiring_scope_accessors {

struct Seen {
    std::vector<ZNObjectBase*> getterThis, setterThis;
    std::vector<double> setValues;
    double read = -1;
    ZNObjectBase* global = nullptr;
    bool storedAsIs = false;
};
Seen g_seen;

void SpeedGetter(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    g_seen.getterThis.push_back(JS_This(self));
    result.SetReal(42);
}
void SpeedSetter(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    g_seen.setterThis.push_back(JS_This(self));
    g_seen.setValues.push_back(argc > 0 && args[0].Kind() == kKindReal ? args[0].real : -1);
}

// The accessor goes into the global object's slot of "wiring_speed"; then the
// variable is read and written as the interpreter's scope-chain selector does.
void ScopeCreate(CInstance*, CInstance*) {
    ZNObjectBase* global = JS_GlobalObject;
    g_seen.global = global;
    const int32_t slot = global ? Variable_GetSlotIndex(global, "wiring_speed") : -1;
    ZNObjectBase* accessor = slot >= 0 ? JS_MakeRoutineAccessor(SpeedGetter, SpeedSetter) : nullptr;
    if (accessor) {
        global->FindOrAllocSlot(slot)->SetObject(accessor);
        GC_WriteBarrierStore(global, accessor);
        ScriptValue read;
        read.InitUnset();
        Variable_Scope_Get(kVariableIdBase + slot, NoArrayIndex, read);
        g_seen.read = read.Kind() == kKindReal ? read.real : -2;
        read.Free();
        ScriptValue five;
        five.InitUnset();
        five.SetReal(5);
        Variable_Scope_Set(kVariableIdBase + slot, NoArrayIndex, five);
        const ScriptValue* cell = global->FindOrAllocSlot(slot);
        g_seen.storedAsIs = cell && cell->Kind() == kKindObject && cell->obj == accessor;
    }
    rungame::EndGame(0);
}

class ScopeAccessorWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        desc.header.infoFlags |= kInfoNewRuntime;
        rungame::g_linkVariableCount = 8;
    }
};

TEST_F(ScopeAccessorWiring, AScopeVariableHoldingAnAccessorRunsItsGetterAndSetter) {
    AddObject("o_scope", {{kEventCreate, 0, ScopeCreate}});
    Place(AddRoom("r_start"), "o_scope", 10, 10);

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_NE(g_seen.global, nullptr);
    EXPECT_EQ(g_seen.read, 42) << "the getter's answer";
    EXPECT_EQ(g_seen.getterThis, std::vector<ZNObjectBase*>{g_seen.global});
    EXPECT_EQ(g_seen.setterThis, std::vector<ZNObjectBase*>{g_seen.global});
    EXPECT_EQ(g_seen.setValues, std::vector<double>{5});
    EXPECT_TRUE(g_seen.storedAsIs) << "the write went to the setter, not over the accessor";
}

}  // namespace wiring_scope_accessors
