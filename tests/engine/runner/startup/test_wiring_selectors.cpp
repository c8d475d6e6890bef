// Selectors by object through the real start-up: `with (obj)` visits the
// instances of the object and its descendants, `obj.x` reads the first of
// them and writes all of them, and selectors name their objects.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <vector>

#include "engine/code/BuiltinVariables.h"
#include "engine/code/ValueConvert.h"
#include "engine/object/Instance.h"
#include "engine/object/VariableAccess.h"
#include "engine/object/WithIterator.h"
#include "engine/room/InstanceLifecycle.h"

namespace wiring_selectors {

// Object indices follow the order the objects are added.
enum : int32_t { kParent = 0, kChild = 1, kOther = 2, kEmpty = 3, kProbe = 4 };

// The placed instances' ids, in placement order.
struct Ids {
    int32_t parentA = 0, child = 0, parentB = 0, other = 0, probe = 0;
} g_ids;

struct Seen {
    std::vector<int32_t> withParent, withChild, withOther, withEmpty, withParentAfterCreate;
    int32_t emptyCount = -2;
    bool selfRestored = true;  // after every with
    double parentX = -1, childX = -1;
    float otherXAfterWrite = -1;
    std::vector<float> parentFamilyY;
    std::string childName, otherName, unknownName;
    int32_t createdId = 0;
} g_seen;

// The ids `with (selector)` visits, in visit order; count is With_Begin's answer.
std::vector<int32_t> Visit(CInstance* self, CInstance* other, int32_t selector, int32_t* count = nullptr) {
    std::vector<int32_t> ids;
    WithIterator it;
    CInstance* s = self;
    CInstance* o = other;
    const int32_t n = With_Begin(it, s, o, selector);
    if (count) *count = n;
    if (n > 0) {
        do {
            ids.push_back(s->id);
        } while (With_Next(it, s));
    }
    With_End(it, s, o);
    g_seen.selfRestored = g_seen.selfRestored && s == self && o == other;
    return ids;
}

double ReadX(int32_t selector) {
    ScriptValue v;
    v.InitUnset();
    if (!Variable_GetValue_OrError(selector, Variable_BuiltIn_Find("x"), NoArrayIndex, v)) return -1;
    const double x = ScriptValue_ToReal(v);
    v.Free();
    return x;
}

void Probe(CInstance* self, CInstance* other) {
    g_seen.withParent = Visit(self, other, kParent);
    g_seen.withChild = Visit(self, other, kChild);
    g_seen.withOther = Visit(self, other, kOther);
    g_seen.withEmpty = Visit(self, other, kEmpty, &g_seen.emptyCount);

    g_seen.parentX = ReadX(kParent);
    g_seen.childX = ReadX(kChild);
    ScriptValue value;
    value.InitUnset();
    value.SetReal(99);
    Variable_SetValue(kOther, Variable_BuiltIn_Find("x"), NoArrayIndex, value);
    g_seen.otherXAfterWrite = Instance_FindById(g_ids.other)->x;
    value.SetReal(5);
    Variable_SetValue(kParent, Variable_BuiltIn_Find("y"), NoArrayIndex, value);
    for (int32_t id : {g_ids.parentA, g_ids.child, g_ids.parentB, g_ids.other})
        g_seen.parentFamilyY.push_back(Instance_FindById(id)->y);

    g_seen.childName = Selector_GetObjectName(kChild);
    g_seen.otherName = Selector_GetObjectName(g_ids.other);
    g_seen.unknownName = Selector_GetObjectName(77);

    // An instance made now joins its object's lists at once.
    CInstance* created = Command_CreateInstance(kChild, 70, 70);
    g_seen.createdId = created ? created->id : 0;
    g_seen.withParentAfterCreate = Visit(self, other, kParent);
    rungame::EndGame(0);
}

class SelectorWiring : public rungame::RunnerGameTest {
protected:
    // o_parent, o_child (child of o_parent), o_other, o_empty, o_probe; the
    // child is placed between the two parents.
    void MakeGame(EventFunction probeStep) {
        AddObject("o_parent");
        AddObject("o_child").parent = ResourceRef("o_parent");
        AddObject("o_other");
        AddObject("o_empty");
        AddObject("o_probe", {{kEventStep, 0, probeStep}});
        RoomDesc& room = AddRoom("r_select");
        g_ids.parentA = Place(room, "o_parent", 10, 10).id;
        g_ids.child = Place(room, "o_child", 30, 30).id;
        g_ids.parentB = Place(room, "o_parent", 20, 20).id;
        g_ids.other = Place(room, "o_other", 40, 40).id;
        g_ids.probe = Place(room, "o_probe", 0, 0).id;
    }
};

TEST_F(SelectorWiring, WithAndObjectVariablesReachTheObjectsInstances) {
    g_seen = Seen{};
    MakeGame(Probe);
    ASSERT_EQ(Run(), 0) << output;

    // Collected in the order the instances joined, visited from the last.
    EXPECT_EQ(g_seen.withParent, (std::vector<int32_t>{g_ids.parentB, g_ids.child, g_ids.parentA}));
    EXPECT_EQ(g_seen.withChild, (std::vector<int32_t>{g_ids.child}));
    EXPECT_EQ(g_seen.withOther, (std::vector<int32_t>{g_ids.other}));
    EXPECT_TRUE(g_seen.withEmpty.empty());
    EXPECT_EQ(g_seen.emptyCount, 0);
    EXPECT_TRUE(g_seen.selfRestored);

    EXPECT_EQ(g_seen.parentX, 10.0);  // the first instance of the family
    EXPECT_EQ(g_seen.childX, 30.0);
    EXPECT_EQ(g_seen.otherXAfterWrite, 99.0f);
    // A write reaches every instance of the family and nothing else.
    EXPECT_EQ(g_seen.parentFamilyY, (std::vector<float>{5, 5, 5, 40}));

    EXPECT_EQ(g_seen.childName, "o_child");
    EXPECT_EQ(g_seen.otherName, "o_other");
    EXPECT_EQ(g_seen.unknownName, "<undefined>");

    ASSERT_NE(g_seen.createdId, 0);
    EXPECT_EQ(g_seen.withParentAfterCreate,
              (std::vector<int32_t>{g_seen.createdId, g_ids.parentB, g_ids.child, g_ids.parentA}));
}

void ReadEmptyObject(CInstance*, CInstance*) {
    ReadX(kEmpty);
    rungame::EndGame(0);
}

TEST_F(SelectorWiring, ReadingAnObjectWithoutInstancesIsAFatalErrorNamingTheObject) {
    MakeGame(ReadEmptyObject);
    EXPECT_EQ(RunInChild(), 1) << output;
    EXPECT_TRUE(e2e::InOrder(output, {"ERROR!!! :: ", "Unable to find any instance for object index '3' name 'o_empty'",
                                      "at tsl_Object_o_probe_Step_0"}))
        << output;
}

}  // namespace wiring_selectors
