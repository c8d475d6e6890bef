// Variable access on what code runs on besides plain reads: stores into an
// instance's variables name the instance as the container of the write
// barrier, on every road the variable access offers, so an object kept only
// by an instance older than it survives the young collections; and a script
// object that is no game instance (the global instance code may run on) has
// no per-instance built-ins.
#include <gtest/gtest.h>

#include "engine/code/BuiltinVariables.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "tests/engine/object/ObjectTestSupport.h"

namespace variable_access_objects {

constexpr int32_t kVariables = 8;
constexpr int32_t kSlot = 2;
constexpr int32_t kId = kVariableIdBase + kSlot;

struct StoreRoad {
    const char* name;
    void (*store)(CInstance* instance, const ScriptValue& value);
};

const StoreRoad kRoads[] = {
    {"whole value into a slot that exists",
     [](CInstance* i, const ScriptValue& v) {
         i->VarSlot(kSlot)->SetReal(0);
         Variable_SetValue_Direct(i, kId, NoArrayIndex, v);
     }},
    {"whole value into a new slot", [](CInstance* i, const ScriptValue& v) {
         Variable_SetValue_Direct(i, kId, NoArrayIndex, v);
     }},
    {"array element", [](CInstance* i, const ScriptValue& v) {
         Variable_SetValue_Direct(i, kId, ArrayIndex_Pack(0, 3), v);
     }},
    {"by the instance's id", [](CInstance* i, const ScriptValue& v) {
         Variable_SetValue(i->id, kId, NoArrayIndex, v);
     }},
    {"slot by the instance's id", [](CInstance* i, const ScriptValue& v) {
         Variable_SetSlotValue(i->id, kSlot, NoArrayIndex, v);
     }},
};

class InstanceStoreOwnerTest : public objtest::CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        Variable_InitTables(0, kVariables);
        Object_SetInstanceVariableCount(kVariables);
    }
    void TearDown() override {
        InstanceHash::Table().Clear(kHashClearKeep);
        Object_SetInstanceVariableCount(0);
        CollectorTest::TearDown();
    }
};

TEST_F(InstanceStoreOwnerTest, EveryStoreRoadNamesTheInstanceToTheBarrier) {
    for (const StoreRoad& road : kRoads) {
        SCOPED_TRACE(road.name);
        CInstance* instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
        ASSERT_NE(instance, nullptr);
        InstanceHash::Insert(instance->id, instance);
        instance->generation = 1;  // it has survived an old collection
        ZNObjectBase* held = NewObject();
        held->AddReal("hp", 3, 0);
        ScriptValue value;
        value.InitUnset();
        value.SetObject(held);

        road.store(instance, value);
        EXPECT_EQ(GC_Owner(), nullptr) << "the owner is popped again";
        EXPECT_TRUE(GC_Generation(0)->rememberedSet.Contains(held));

        // No room roots: only the barrier's record keeps the object alive.
        GC_CollectGeneration(0, 0, false);
        EXPECT_TRUE(objtest::Tracked(held, held->gcIndex));
        EXPECT_TRUE(held->HasNamedSlot("hp"));

        InstanceHash::Remove(instance->id);
        delete instance;
        GC_FreeObject(held, false);
    }
}

// With the collector off there is no owner stack to fill and nothing to record.
TEST_F(InstanceStoreOwnerTest, WithTheCollectorOffNothingIsRecorded) {
    GC_SetEnabled(false);
    CInstance* instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
    ASSERT_NE(instance, nullptr);
    InstanceHash::Insert(instance->id, instance);
    instance->generation = 1;
    ZNObjectBase* held = NewObject();
    ScriptValue value;
    value.InitUnset();
    value.SetObject(held);
    for (const StoreRoad& road : kRoads) {
        SCOPED_TRACE(road.name);
        road.store(instance, value);
        EXPECT_EQ(GC_Owner(), nullptr);
        EXPECT_FALSE(GC_Generation(0)->rememberedSet.Contains(held));
    }
    InstanceHash::Remove(instance->id);
    delete instance;
    GC_FreeObject(held, false);
}

// ---------------------------------------------------------------------------
// Built-ins of an object that is no game instance

const CInstance* g_getterSelf = nullptr;
const CInstance* g_setterSelf = nullptr;
int g_calls = 0;
bool RecordGet(CInstance* self, int32_t, ScriptValue& result) {
    ++g_calls;
    g_getterSelf = self;
    if (!self) return false;
    result.SetReal(1);
    return true;
}
bool RecordSet(CInstance* self, int32_t, const ScriptValue&) {
    ++g_calls;
    g_setterSelf = self;
    return self != nullptr;
}

class NonInstanceBuiltinTest : public objtest::CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        Variable_BuiltIn_ResetTable();
        Variable_BuiltIn_Add("probe", RecordGet, RecordSet);
        g_getterSelf = g_setterSelf = nullptr;
        g_calls = 0;
    }
    void TearDown() override {
        Variable_BuiltIn_FreeTable();
        CollectorTest::TearDown();
    }
};

// The getters and setters see no instance, as for code run with none, rather
// than read an instance's fields out of a smaller record.
TEST_F(NonInstanceBuiltinTest, APlainObjectStandsForNoInstance) {
    ZNObjectBase* plain = NewObject();
    CInstance* asSelf = reinterpret_cast<CInstance*>(plain);  // as the runner hands the global instance to code
    const int32_t id = Variable_BuiltIn_Find("probe");
    ASSERT_GE(id, 0);
    ScriptValue value;
    value.InitUnset();
    EXPECT_FALSE(Variable_GetValue_Direct(asSelf, id, NoArrayIndex, value));
    value.SetReal(2);
    EXPECT_FALSE(Variable_SetValue_Direct(asSelf, id, NoArrayIndex, value));
    EXPECT_EQ(g_calls, 2);
    EXPECT_EQ(g_getterSelf, nullptr);
    EXPECT_EQ(g_setterSelf, nullptr);

    // A game instance is handed over as it is.
    CInstance* instance = new CInstance(0.0f, 0.0f, 100001, -1, false);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(Variable_GetValue_Direct(instance, id, NoArrayIndex, value));
    EXPECT_TRUE(Variable_SetValue_Direct(instance, id, NoArrayIndex, value));
    EXPECT_EQ(g_getterSelf, instance);
    EXPECT_EQ(g_setterSelf, instance);
    delete instance;
}

}  // namespace variable_access_objects
