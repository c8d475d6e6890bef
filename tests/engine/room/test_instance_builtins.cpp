// The instance built-ins: targets and the results for nothing found, the
// destroy forms, instance_find, the _list forms' order, instance_copy, the
// activation caches (also after instances are freed without a destroy), the
// region tests with their keep and force lists, and the direct entry points.
#include <cmath>
#include <vector>

#include "engine/code/IntegerHelpers.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/function/DsList.h"
#include "engine/function/DsTables.h"
#include "engine/object/InstanceCaches.h"
#include "engine/room/InstanceBuiltins.h"
#include "tests/engine/room/LifecycleTestSupport.h"

namespace test_instance_builtins {

using namespace instance_builtins;

constexpr int32_t kBox = 0;      // object with a 10 x 10 sprite
constexpr int32_t kChild = 1;    // child of kBox
constexpr int32_t kOther = 2;    // an unrelated object
constexpr int32_t kBare = 3;     // no sprite and no mask
constexpr int32_t kSprite = 0;

// A number argument, written as an int or a double in the tables.
struct Num {
    // A float argument also lands here, because float to double is a promotion and wins over float
    // to int. A double holds each int32_t exactly, so instance ids pass through unchanged.
    Num(double v) : d(v) {}  // NOLINT: implicit by design
    Num(int v) : d(v) {}     // NOLINT
    double d;
};

// Fixture with four objects and helpers that call the built-ins as script code would. The caches,
// the change list and the script lists are shared by the whole program, so they are reset around
// each test.
class InstanceBuiltinsTest : public roomtest::RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        // With this size an instance at (x, y) covers x to x + 9 and y to y + 9, both edges
        // included. The region cases below depend on that.
        sprites.Add(kSprite, 10, 10);
        objects.Add(kBox, 0, kObjectDefVisible, kSprite);
        objects.Add(kChild, 0, kObjectDefVisible, kSprite, kBox);
        objects.Add(kOther, 0, kObjectDefVisible, kSprite);
        objects.Add(kBare, 0, kObjectDefVisible, -1);
        // The caches hold plain instance pointers and outlive a room. Entries left by an earlier
        // test would point at freed instances.
        InstanceCaches_Invalidate();
        ActivatedList.count = 0;
    }
    void TearDown() override {
        DataStructures_DestroyAll();
        // Emptied before the base class takes the room down, so the change list keeps no pointer
        // to an instance that goes with it.
        ActivatedList.count = 0;
        RoomTest::TearDown();
    }

    CInstance* Make(int32_t object, float x, float y) { return Room_AddInstance(room, x, y, object); }

    // Runs the routine and gives its result as a number (NaN when not one).
    static double Call(BuiltinRoutine fn, CInstance* self, std::vector<Num> args, CInstance* other = nullptr) {
        std::vector<ScriptValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) values[i].InitUnset().SetReal(args[i].d);
        ScriptValue result;
        // A preset that no test expects: a routine that never writes its result shows up as -99
        // instead of passing for 0 or -4.
        result.InitUnset().SetReal(-99.0);
        fn(result, self, other, static_cast<int>(values.size()), values.data());
        // NaN equals nothing, itself included, so a result of another kind fails any EXPECT_EQ.
        // Tests that expect an object value call the routine directly.
        const double d = result.Kind() == kKindReal ? result.real : std::nan("");
        result.Free();
        for (ScriptValue& v : values) v.Free();
        return d;
    }

    static std::vector<double> ListIds(int32_t handle) {
        std::vector<double> ids;
        // An unknown handle gives an empty vector, the same as an empty list. Tests that care
        // about the difference check the returned count or the console.
        CDS_List* list = DsList_Find(handle);
        for (int32_t i = 0; list && i < list->Size(); ++i) ids.push_back(ScriptValue_ToReal(*list->GetItem(i)));
        return ids;
    }

    // Destroying only marks the instance. It stays linked and readable until Room_PurgeDestroyed,
    // which is why tests can still use its id and next pointer afterwards.
    static void Destroy(CInstance* instance) { Command_DestroyInstance(instance); }
};

// ---------------------------------------------------------------------------
// instance_find

TEST_F(InstanceBuiltinsTest, FindCountsLiveInstancesInIterationOrder) {
    EXPECT_EQ(Call(F_InstanceFind, nullptr, {kBox, 0}), -4);  // none at all
    CInstance* a = Make(kBox, 0, 0);
    CInstance* dead = Make(kBox, 5, 0);
    CInstance* b = Make(kChild, 10, 0);
    CInstance* c = Make(kBox, 20, 0);
    // The marked instance is still on the lists but must not use up a number: n = 1 gives b, not
    // dead.
    Destroy(dead);
    struct Case {
        int32_t target;
        int32_t n;
        double expected;
    };
    // The caller is a and the other instance is b. Target -1 stands for the caller, -2 for other,
    // -3 for all and -4 for none, while 99 matches neither an object nor an instance.
    const Case cases[] = {
        {kBox, 0, double(a->id)},  {kBox, 1, double(b->id)}, {kBox, 2, double(c->id)},  // the child's too
        {kBox, 3, -4},             {kBox, -1, -4},           {kChild, 0, double(b->id)},
        {kChild, 1, -4},           {-3, 0, double(a->id)},   {-3, 2, double(c->id)},
        {-1, 0, double(a->id)},    {-2, 0, double(b->id)},   {a->id, 0, double(a->id)},
        {dead->id, 0, -4},         {kOther, 0, -4},          {99, 0, -4},
        {-4, 0, -4},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Call(F_InstanceFind, a, {k.target, k.n}, b), k.expected) << k.target << " n " << k.n;
}

TEST_F(InstanceBuiltinsTest, FindAlsoMeetsInstancesReactivatedThisStep) {
    CInstance* a = Make(kOther, 0, 0);
    Call(F_InstanceDeactivateObject, nullptr, {kOther});
    Room_ApplyActivation(room);
    // Emptied by hand so that the search below has no change list to fall back on. What the last
    // search finds must come from the new activation.
    ActivatedList.count = 0;
    EXPECT_EQ(Call(F_InstanceFind, nullptr, {kOther, 0}), -4);
    Call(F_InstanceActivateObject, nullptr, {kOther});
    // Not yet back on its object's list, yet found through the change list.
    EXPECT_EQ(Call(F_InstanceFind, nullptr, {kOther, 0}), a->id);
}

// ---------------------------------------------------------------------------
// Destroy forms

TEST_F(InstanceBuiltinsTest, DestroyFormsRunTheirEvents) {
    struct Case {
        const char* name;
        std::vector<int32_t> args;  // target, run destroy event (0 or 1); empty: none
        bool direct;                // through Instance_DestroyFromCode
        std::vector<int32_t> destroyedSlots;
        std::vector<int32_t> destroyEventSlots;
    };
    // Slots: 0 the caller (kBox), 1 another kBox, 2 a kChild, 3 a kOther.
    const Case cases[] = {
        {"no arguments: the caller", {}, false, {0}, {0}},
        {"an id without its Destroy event", {-100, 0}, false, {1}, {}},
        {"an object with its children", {kBox}, false, {0, 1, 2}, {0, 1, 2}},
        {"other", {-2, 1}, false, {3}, {3}},
        {"all without Destroy", {-3, 0}, false, {0, 1, 2, 3}, {}},
        {"direct, no arguments", {}, true, {0}, {0}},
        {"direct, an id without Destroy", {-100, 0}, true, {1}, {}},
        {"direct, the child object", {kChild}, true, {2}, {2}},
    };
    // Each case gets four new instances, because a case may destroy any of them, the caller
    // included.
    for (const Case& k : cases) {
        CInstance* slots[4] = {Make(kBox, 0, 0), Make(kBox, 1, 0), Make(kChild, 2, 0), Make(kOther, 3, 0)};
        events.calls.clear();
        // The counter belongs to the whole program, so the test compares its growth rather than
        // its value.
        const int32_t pendingBefore = PendingDestroyedCount;
        std::vector<Num> args;
        // The id of slot 1 is known only at run time, so the table writes -100 in its place.
        for (int32_t a : k.args) args.push_back(a == -100 ? slots[1]->id : a);
        if (k.direct) {
            std::vector<ScriptValue> values(args.size());
            std::vector<ScriptValue*> pointers;
            // The direct entry point takes an array of pointers instead of the values themselves.
            // The vector has its full size before the loop, so the addresses stay valid while
            // pointers are collected.
            for (size_t i = 0; i < args.size(); ++i) {
                values[i].InitUnset().SetReal(args[i].d);
                pointers.push_back(&values[i]);
            }
            Instance_DestroyFromCode(slots[0], slots[3], static_cast<int>(pointers.size()), pointers.data());
        } else {
            Call(F_InstanceDestroy, slots[0], args, slots[3]);
        }
        // Slot numbers stand in for ids, which change from case to case. The event lists follow
        // the order of the calls, so expecting {0, 1, 2} also requires the events to run in
        // creation order.
        std::vector<int32_t> destroyed, withDestroy, cleanUps;
        for (int32_t s = 0; s < 4; ++s)
            if (slots[s]->IsMarked()) destroyed.push_back(s);
        for (const roomtest::EventCall& c : events.calls)
            for (int32_t s = 0; s < 4; ++s) {
                // Skips events whose self is not the slot being looked at.
                if (c.self != slots[s]->id) continue;
                if (c.type == kEventDestroy) withDestroy.push_back(s);
                if (c.type == kEventCleanUp) cleanUps.push_back(s);
            }
        EXPECT_EQ(destroyed, k.destroyedSlots) << k.name;
        EXPECT_EQ(withDestroy, k.destroyEventSlots) << k.name;
        EXPECT_EQ(cleanUps, k.destroyedSlots) << k.name << ": Clean Up runs for every destroyed instance";
        EXPECT_EQ(PendingDestroyedCount - pendingBefore, int32_t(k.destroyedSlots.size())) << k.name;
        // Destroys whatever the case left alive. Reading i->next after Destroy works because
        // marked instances stay linked until the purge on the next line.
        for (CInstance* i = room->activeInstances.first; i; i = i->next) Destroy(i);
        Room_PurgeDestroyed(room);
        // An assertion that ends the test, since leftovers would be counted in the next case.
        ASSERT_EQ(room->activeInstances.count, 0) << k.name;
    }
}

TEST_F(InstanceBuiltinsTest, ExistenceAndLivenessTests) {
    CInstance* a = Make(kBox, 0, 0);
    CInstance* off = Make(kOther, 0, 0);
    CInstance* dead = Make(kChild, 0, 0);
    // No activation pass follows, so the instance is still on the active list. It must count as
    // missing from the moment it is flagged.
    Call(F_InstanceDeactivateObject, nullptr, {off->id});
    Destroy(dead);
    struct Case {
        int32_t target;
        bool exists;
    };
    // With a as self and the deactivated instance as other, -2 is false. kChild is false because
    // its one instance is destroyed, while kBox is true through a.
    const Case cases[] = {{-1, true},       {-2, false},       {-3, true},      {kBox, true},
                          {kChild, false},  {kOther, false},   {a->id, true},   {off->id, false},
                          {dead->id, false}, {123456, false},  {-4, false},     {77, false}};
    for (const Case& k : cases) {
        // The direct test, the built-in and the liveness test are separate ways to ask the same
        // question and must agree for each target.
        EXPECT_EQ(Instance_Exists(a, off, k.target), k.exists) << k.target;
        EXPECT_EQ(Call(F_InstanceExists, a, {k.target}, off), k.exists ? 1.0 : 0.0) << k.target;
        EXPECT_EQ(Instance_IsLive(a, off, k.target), k.exists) << k.target;
    }
    // self and other tested directly, also when missing or destroyed
    EXPECT_FALSE(Instance_IsLive(nullptr, nullptr, -1));
    EXPECT_FALSE(Instance_IsLive(dead, nullptr, -1));
    EXPECT_EQ(Call(F_InstanceNumber, dead, {-1}), 0);
    EXPECT_EQ(Call(F_InstanceNumber, a, {-1}), 1);
    // kBox takes in its children, but the destroyed kChild instance is left out, so only a is
    // counted.
    EXPECT_EQ(Call(F_InstanceNumber, a, {kBox}), 1);
}

TEST_F(InstanceBuiltinsTest, IdGetCountsEveryEntryOfTheActiveList) {
    CInstance* a = Make(kBox, 0, 0);
    CInstance* b = Make(kBox, 0, 0);
    CInstance* c = Make(kBox, 0, 0);
    Destroy(b);
    // Neither the purge nor the activation pass has run, so b and c are still linked. Unlike
    // instance_find, this lookup counts them: n = 0, 1 and 2 give all three ids, and n = 3 runs
    // past the end.
    Call(F_InstanceDeactivateObject, nullptr, {c->id});
    const double expected[] = {double(a->id), double(b->id), double(c->id), -4};
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(Call(F_InstanceIdGet, nullptr, {n}), expected[n]) << n;
    EXPECT_EQ(Call(F_InstanceIdGet, nullptr, {-1}), -4);
}

// ---------------------------------------------------------------------------
// Creation and copy

TEST_F(InstanceBuiltinsTest, CreationResultsForNothingMade) {
    // No object 55 is defined, which gives -1 with both forms. A missing layer gives -4 instead,
    // so the two failures can be told apart.
    EXPECT_EQ(Call(F_InstanceCreate, nullptr, {0, 0, 55}), -1);
    EXPECT_EQ(Call(F_InstanceCreateDepth, nullptr, {0, 0, 5, 55}), -1);
    EXPECT_EQ(Call(F_InstanceCreateLayer, nullptr, {0, 0, 404, kBox}), -4);  // no such layer id
    const double made = Call(F_InstanceCreateDepth, nullptr, {3, 4, -7, kBox});
    // The result is the new instance's id as a number. Finding it through the hash shows that the
    // instance was registered too.
    CInstance* instance = InstanceHash::Find(int32_t(made));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->depth, -7.0f);
    EXPECT_EQ(instance->x, 3.0f);
    // Just one Create event since the test began: the three failed calls above ran none.
    EXPECT_EQ(events.Selves(kEventCreate), std::vector<int32_t>{instance->id});

    // The layer by name when the argument is a text, else by id.
    services.layers.push_back(roomtest::FakeLayer{6, "Things", 40});
    // Built by hand because the Call helper can pass only numbers, and the layer name has to be a
    // text.
    ScriptValue args[4];
    args[0].InitUnset().SetReal(1);
    args[1].InitUnset().SetReal(2);
    args[2].InitUnset().SetString("Things");
    args[3].InitUnset().SetReal(kOther);
    ScriptValue result;
    result.InitUnset();
    F_InstanceCreateLayer(result, nullptr, nullptr, 4, args);
    CInstance* byName = InstanceHash::Find(Real_ToInt32(result.real));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->layerId, 6);
    EXPECT_EQ(byName->objectIndex, kOther);
    // Now the layer is given by its id. The call must find the same layer 6 but make a second
    // instance.
    args[2].SetReal(6);
    F_InstanceCreateLayer(result, nullptr, nullptr, 4, args);
    CInstance* byId = InstanceHash::Find(Real_ToInt32(result.real));
    ASSERT_NE(byId, nullptr);
    EXPECT_NE(byId, byName);
    EXPECT_EQ(byId->layerId, 6);
    for (ScriptValue& v : args) v.Free();
    result.Free();
}

TEST_F(InstanceBuiltinsTest, WithTheCollectorOnLookupsGiveObjectValues) {
    CInstance* a = Make(kBox, 0, 0);
    GC_SetEnabled(true);
    // Called without the helper, which turns each result that is not a number into NaN and would
    // hide the object value.
    ScriptValue args[2];
    args[0].InitUnset().SetReal(kBox);
    args[1].InitUnset().SetReal(0);
    ScriptValue result;
    result.InitUnset();
    F_InstanceFind(result, nullptr, nullptr, 2, args);
    EXPECT_EQ(result.Kind(), uint32_t(kKindObject));
    EXPECT_EQ(result.obj, a);
    // Only one instance exists, so n = 1 finds nothing. With the collector on that is an object
    // value holding null, not the number -4.
    args[1].SetReal(1);
    F_InstanceFind(result, nullptr, nullptr, 2, args);
    EXPECT_EQ(result.Kind(), uint32_t(kKindObject));
    EXPECT_EQ(result.obj, nullptr);
    // Puts 0 in the result first, so the -4 checked at the end must have been written by the last
    // call.
    result.SetReal(0);
    GC_SetEnabled(false);
    F_InstanceFind(result, nullptr, nullptr, 2, args);
    EXPECT_EQ(result.Kind(), uint32_t(kKindReal));
    EXPECT_EQ(result.real, -4.0);
}

TEST_F(InstanceBuiltinsTest, CopyTakesANewIdAndRunsCreationOnlyWhenAsked) {
    // The two passes differ only in the argument that asks for the creation events. The copied
    // fields must be the same either way.
    for (const bool runEvents : {true, false}) {
        CInstance* source = Make(kBox, 12, 34);
        source->instanceFlags |= kInstanceOnLayer;
        source->layerId = 9;
        source->hspeed = 2.5f;
        // Cleared after the source is made, so that only events caused by the copy are compared.
        events.calls.clear();
        const double id = Call(F_InstanceCopy, source, {runEvents ? 1.0 : 0.0});
        CInstance* copy = InstanceHash::Find(int32_t(id));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        // The copy takes the newest id handed out. The source must still be found under its own
        // id, which the check further down covers.
        EXPECT_EQ(copy->id, InstanceIdCounter);
        EXPECT_EQ(copy->objectIndex, kBox);
        EXPECT_EQ(copy->x, 12.0f);
        EXPECT_EQ(copy->y, 34.0f);
        EXPECT_EQ(copy->hspeed, 2.5f);
        EXPECT_EQ(InstanceHash::Find(source->id), source);
        EXPECT_TRUE(room->activeInstances.Contains(copy));
        // Being in the room is not enough: the copy must also join its object's own list, at the
        // end.
        EXPECT_EQ(objects.Own(kBox).back(), copy);
        // The id appears twice because one entry comes from Pre-Create and one from Create.
        const std::vector<int32_t> created =
            runEvents ? std::vector<int32_t>{copy->id, copy->id} : std::vector<int32_t>{};
        std::vector<int32_t> creation = events.Selves(kEventPreCreate);
        for (int32_t s : events.Selves(kEventCreate)) creation.push_back(s);
        EXPECT_EQ(creation, created);
        EXPECT_EQ((copy->instanceFlags & kInstanceCreated) != 0, runEvents);
        // Both are removed so that the second pass starts with an empty room.
        Destroy(copy);
        Destroy(source);
        Room_PurgeDestroyed(room);
    }
}

// ---------------------------------------------------------------------------
// _list forms

TEST_F(InstanceBuiltinsTest, PositionListAppendsIdsNearestFirstWhenOrdered) {
    // Boxes of 10 x 10 from their positions; the point (5, 5) lies in all.
    CInstance* far = Make(kBox, -4, -4);   // squared distance 162
    CInstance* near = Make(kBox, 4, 4);    // 2
    // A kChild instance, so the search for kBox also shows that children are included.
    CInstance* mid = Make(kChild, 0, 0);   // 50
    Make(kOther, 40, 40);                  // elsewhere
    const int32_t list = DsList_Create();
    CDS_List* l = DsList_Find(list);
    ScriptValue first;
    first.InitUnset().SetReal(7);
    l->Add(first);  // the list is not cleared first
    // The result counts what this call added, 3, and not the list's size, which is 4 with the
    // value already in it.
    EXPECT_EQ(Call(F_InstancePositionList, nullptr, {5, 5, kBox, list, 1}), 3);
    EXPECT_EQ(ListIds(list), (std::vector<double>{7, double(near->id), double(mid->id), double(far->id)}));

    const int32_t unordered = DsList_Create();
    // Target -3 searches all objects, and without ordering the ids come in creation order. The
    // instance at (40, 40) does not cover the point and is left out.
    EXPECT_EQ(Call(F_InstancePositionList, nullptr, {5, 5, -3, unordered, 0}), 3);
    EXPECT_EQ(ListIds(unordered), (std::vector<double>{double(far->id), double(near->id), double(mid->id)}));

    // A missing list: nothing more is done, and nothing counted.
    EXPECT_EQ(Call(F_InstancePositionList, nullptr, {5, 5, kBox, 999, 1}), 0);
    EXPECT_TRUE(console.Contains("Data structure with index does not exist."));
}

TEST_F(InstanceBuiltinsTest, PlaceListOrdersByTheQueryPointAndCountsTies) {
    // Has a 10 x 10 box of its own. Placed at (50, 50) for the test it covers 50 to 59 both ways,
    // which meets all three boxes; at (100, 100) it meets none.
    CInstance* self = Make(kOther, 100, 100);
    CInstance* left = Make(kBox, 45, 50);
    CInstance* right = Make(kBox, 55, 50);  // as far from (50, 50) as left
    CInstance* close = Make(kBox, 50, 51);
    const int32_t list = DsList_Create();
    EXPECT_EQ(Call(F_InstancePlaceList, self, {50, 50, kBox, list, 1}), 3);
    const std::vector<double> ids = ListIds(list);
    ASSERT_EQ(ids.size(), 3u);
    // The squared distances from (50, 50) are 1 for close and 25 for the other two. Measured from
    // the caller's own place at (100, 100), right would come first, so this shows which point is
    // used.
    EXPECT_EQ(ids[0], close->id);
    // Both orders are accepted here, as this test is about the distance. The next one covers the
    // order of ties.
    EXPECT_TRUE((ids[1] == left->id && ids[2] == right->id) || (ids[1] == right->id && ids[2] == left->id));
    EXPECT_EQ(self->x, 100.0f);  // put back after the test
}

// Equal distances keep the order the query found them in, however many: 40
// boxes at two places, made alternately, come nearest first, each place's
// in the unordered list's order.
TEST_F(InstanceBuiltinsTest, OrderedListsKeepTiesInTheQuerysOrder) {
    std::vector<CInstance*> made;
    // From (5, 5) the squared distance is 25 for boxes at (2, 1) and 2 for those at (4, 4). A
    // short list can keep its ties by luck even with an unstable sort, so each place gets twenty.
    for (int32_t i = 0; i < 40; ++i) made.push_back(i % 2 == 0 ? Make(kBox, 2, 1) : Make(kBox, 4, 4));
    const int32_t unordered = DsList_Create();
    EXPECT_EQ(Call(F_InstancePositionList, nullptr, {5, 5, kBox, unordered, 0}), 40);
    // Builds the stable result from the unordered list: first the ids at x = 4, the nearer place,
    // then those at x = 2, each group in the order the query gave.
    std::vector<double> expected;
    for (const float place : {4.0f, 2.0f})
        for (const double id : ListIds(unordered))
            for (CInstance* m : made)
                if (m->id == id && m->x == place) expected.push_back(id);
    const int32_t ordered = DsList_Create();
    EXPECT_EQ(Call(F_InstancePositionList, nullptr, {5, 5, kBox, ordered, 1}), 40);
    EXPECT_EQ(ListIds(ordered), expected);
}

// ---------------------------------------------------------------------------
// Activation and the caches

TEST_F(InstanceBuiltinsTest, DeactivateAllKeepsTheCallerOnTheChangeListTwice) {
    CInstance* caller = Make(kBox, 0, 0);
    CInstance* a = Make(kOther, 0, 0);
    // The argument 1 asks to keep the caller.
    Call(F_InstanceDeactivateAll, caller, {1});
    EXPECT_FALSE(caller->IsDeactivated());
    EXPECT_TRUE(a->IsDeactivated());
    int32_t callerEntries = 0;
    for (int32_t i = 0; i < ActivatedList.count; ++i) callerEntries += ActivatedList.items[i] == caller;
    // Code that walks the change list must therefore cope with meeting the same instance twice.
    EXPECT_EQ(callerEntries, 2);
    EXPECT_TRUE(ActivatedList.Contains(a));
    // Iterators skip the deactivated instance at once.
    EXPECT_EQ(Call(F_InstanceNumber, nullptr, {kOther}), 0);
    Room_ApplyActivation(room);
    ActivatedList.count = 0;
    EXPECT_EQ(InactiveIds(room), std::vector<int32_t>{a->id});
    Call(F_InstanceActivateAll, nullptr, {});
    EXPECT_FALSE(a->IsDeactivated());
    // Counted at once, although no activation pass has yet moved it back to the active list.
    EXPECT_EQ(Call(F_InstanceNumber, nullptr, {kOther}), 1);
}

// A create marks the caches stale like any activation change: "all" then
// takes in the instance made since the cache was last built.
TEST_F(InstanceBuiltinsTest, ACreateMarksTheCachesStaleSoAllTakesTheNewInstance) {
    CInstance* a = Make(kBox, 0, 0);
    // Builds the cache while a is the only instance. Without a stale mark from the creation below,
    // "all" would go on using this list of one.
    EXPECT_EQ(InstanceCaches_Active().count, 1);
    CInstance* b = InstanceHash::Find(static_cast<int32_t>(Call(F_InstanceCreateDepth, nullptr, {0, 0, 0, kBox})));
    ASSERT_NE(b, nullptr);
    // Reads the flag directly, because asking through InstanceCaches_Active would rebuild the
    // cache and clear it.
    EXPECT_TRUE(ActiveInstanceCache.stale);
    Call(F_InstanceDeactivateAll, nullptr, {0});
    EXPECT_TRUE(a->IsDeactivated());
    EXPECT_TRUE(b->IsDeactivated()) << "the new instance was left out of all";
    // With everyone asleep the cache is built again empty; an instance made
    // then is still one of "all".
    EXPECT_EQ(InstanceCaches_Active().count, 0);
    EXPECT_FALSE(ActiveInstanceCache.stale);
    CInstance* late = InstanceHash::Find(static_cast<int32_t>(Call(F_InstanceCreate, nullptr, {0, 0, kBox})));
    ASSERT_NE(late, nullptr);
    Call(F_InstanceDeactivateAll, nullptr, {0});
    EXPECT_TRUE(late->IsDeactivated());
    // A destroy marks them stale as well.
    Call(F_InstanceActivateAll, nullptr, {});
    Room_ApplyActivation(room);
    ActivatedList.count = 0;
    // a, b and late are all awake again, which makes 3.
    EXPECT_EQ(InstanceCaches_Active().count, 3);
    EXPECT_FALSE(ActiveInstanceCache.stale);
    Destroy(a);
    EXPECT_TRUE(ActiveInstanceCache.stale);
    Call(F_InstanceDeactivateAll, nullptr, {0});
    EXPECT_TRUE(b->IsDeactivated());
    EXPECT_TRUE(late->IsDeactivated());
}

TEST_F(InstanceBuiltinsTest, ActivateObjectChoosesByTarget) {
    struct Case {
        int32_t target;  // -100: the id of slot 1
        std::vector<int32_t> activatedSlots;
    };
    // Slots: 0 kBox, 1 kBox, 2 kChild, 3 kOther; all deactivated.
    const Case cases[] = {{kBox, {0, 1, 2}}, {kChild, {2}}, {-3, {0, 1, 2, 3}}, {-100, {1}},
                          {-1, {0}},         {-2, {3}},     {kBare, {}},        {123456, {}}};
    for (const Case& k : cases) {
        CInstance* slots[4] = {Make(kBox, 0, 0), Make(kBox, 0, 0), Make(kChild, 0, 0), Make(kOther, 0, 0)};
        Call(F_InstanceDeactivateAll, nullptr, {0});
        // Moves all four to the inactive list. With the change list emptied as well, the
        // activation must find its targets there.
        Room_ApplyActivation(room);
        ActivatedList.count = 0;
        // Slot 0 is the caller and slot 3 is other, so -1 wakes slot 0 and -2 wakes slot 3. kBare
        // is a defined object without instances and wakes nothing.
        Call(F_InstanceActivateObject, slots[0], {k.target == -100 ? slots[1]->id : k.target}, slots[3]);
        std::vector<int32_t> activated;
        for (int32_t s = 0; s < 4; ++s)
            if (!slots[s]->IsDeactivated()) activated.push_back(s);
        EXPECT_EQ(activated, k.activatedSlots) << k.target;
        for (CInstance* s : slots) Destroy(s);
        // Moves the instances that were woken back to the active list, where the purge can free
        // them. The others are taken off by the loop below.
        Room_ApplyActivation(room);
        ActivatedList.count = 0;
        Room_PurgeDestroyed(room);
        // Destroyed deactivated instances stay on the inactive list: take them off.
        while (CInstance* i = room->inactiveInstances.first) Room_RemoveInstance(room, i);
    }
}

// ---------------------------------------------------------------------------
// Regions

TEST_F(InstanceBuiltinsTest, DeactivateRegionByBoundingBox) {
    struct Case {
        const char* name;
        float left, top, width, height;
        // True deactivates the instances whose box touches the region, false those whose box lies
        // wholly outside it.
        bool inside;
        std::vector<int32_t> deactivatedSlots;
    };
    // Slot boxes: 0 (0,0)-(9,9), 1 (20,0)-(29,9), 2 (40,40)-(49,49).
    const Case cases[] = {
        {"width 0 on the left edge of 1", 20, 0, 0, 0, true, {1}},
        {"width 0 on the right edge of 0", 9, 5, 0, 0, true, {0}},
        {"width 0 between them", 15, 0, 0, 100, true, {}},
        {"inside touching 0 and 1", 5, 5, 20, 1, true, {0, 1}},
        {"outside of a region around 2", 35, 35, 20, 20, false, {0, 1}},
        {"outside of everything", -10, -10, 100, 100, false, {}},
    };
    for (const Case& k : cases) {
        CInstance* slots[3] = {Make(kBox, 0, 0), Make(kBox, 20, 0), Make(kOther, 40, 40)};
        // Both edges count, so a width of 0 still tests one column. In the case that touches 0 and
        // 1, the region runs from x = 5 to 25 and so meets the boxes ending at 9 and starting at
        // 20. The final 0 does not ask to keep the caller.
        Call(F_InstanceDeactivateRegion, nullptr, {k.left, k.top, k.width, k.height, k.inside ? 1.0 : 0.0, 0});
        std::vector<int32_t> off;
        for (int32_t s = 0; s < 3; ++s)
            if (slots[s]->IsDeactivated()) off.push_back(s);
        EXPECT_EQ(off, k.deactivatedSlots) << k.name;
        for (CInstance* s : slots) Destroy(s);
        // Puts the deactivated instances on the inactive list and leaves the rest for the purge,
        // so that both lists are empty before the next case.
        Room_ApplyActivation(room);
        ActivatedList.count = 0;
        Room_PurgeDestroyed(room);
        while (CInstance* i = room->inactiveInstances.first) Room_RemoveInstance(room, i);
    }
}

TEST_F(InstanceBuiltinsTest, DeactivateRegionKeepsTheCallerWhenAsked) {
    CInstance* caller = Make(kBox, 0, 0);
    CInstance* a = Make(kBox, 2, 2);
    // The region meets both boxes, so only the last argument can save the caller.
    Call(F_InstanceDeactivateRegion, caller, {0, 0, 5, 5, 1, 1});
    EXPECT_FALSE(caller->IsDeactivated());
    EXPECT_TRUE(a->IsDeactivated());
    // Wakes a again, so that the second call starts from the same state and differs only in the
    // keep argument.
    Call(F_InstanceActivateAll, nullptr, {});
    Call(F_InstanceDeactivateRegion, caller, {0, 0, 5, 5, 1, 0});
    EXPECT_TRUE(caller->IsDeactivated());
}

TEST_F(InstanceBuiltinsTest, ARegionThatChangedNothingLeavesTheActiveCacheUsable) {
    CInstance* a = Make(kBox, 0, 0);
    Call(F_InstanceDeactivateRegion, nullptr, {500, 500, 1, 1, 1, 0});
    EXPECT_FALSE(a->IsDeactivated());
    // A region call that emptied the cache without marking it stale would leave "all" with nothing
    // to walk, and a would stay awake.
    Call(F_InstanceDeactivateAll, nullptr, {0});
    EXPECT_TRUE(a->IsDeactivated());
}

TEST_F(InstanceBuiltinsTest, ActivateRegionTestsShapelessInstancesByPosition) {
    CInstance* bare = Make(kBare, 100, 100);
    bare->bbox = InstanceBBox{0, 0, 5, 5};  // a box far from its position
    // Clears the flag that asks for the box to be worked out again, so the box set by hand stays
    // in place.
    bare->instanceFlags &= ~kInstanceBBoxDirty;
    CInstance* shaped = Make(kBox, 0, 0);  // box (0,0)-(9,9)
    Call(F_InstanceDeactivateAll, nullptr, {0});
    Room_ApplyActivation(room);
    ActivatedList.count = 0;
    // The region reaches from (0, 0) to (3, 3). It meets the box given to bare but not its
    // position at (100, 100), so only shaped wakes.
    Call(F_InstanceActivateRegion, nullptr, {0, 0, 3, 3, 1});
    EXPECT_TRUE(bare->IsDeactivated()) << "its box is not looked at";
    EXPECT_FALSE(shaped->IsDeactivated());
    // Reaches from (99, 99) to (101, 101), which takes in the position of bare.
    Call(F_InstanceActivateRegion, nullptr, {99, 99, 2, 2, 1});
    EXPECT_FALSE(bare->IsDeactivated());
    // The deactivated cache walked with the callback keeps what it met.
    EXPECT_EQ(DeactivatedInstanceCache.list.count, 1);
}

TEST_F(InstanceBuiltinsTest, RegionSpecialForcesAndKeepsByObjectIdOrParent) {
    CInstance* box = Make(kBox, 0, 0);
    CInstance* child = Make(kChild, 0, 0);
    CInstance* other = Make(kOther, 0, 0);
    CInstance* farAway = Make(kOther, 300, 300);
    CInstance* bare = Make(kBare, 300, 300);
    // keep: kBox (and so its child); force: the far instance by id and kBare.
    ScriptValue args[8];
    const double numbers[6] = {0, 0, 20, 20, 0, 0};  // inside false: what lies outside goes
    for (int i = 0; i < 6; ++i) args[i].InitUnset().SetReal(numbers[i]);
    args[6].InitUnset();
    args[7].InitUnset();
    // The two lists are script arrays filled through packed index pairs. (0, 0) and (0, 1) are
    // neighbouring entries of one array, and an entry may be an object or an instance id.
    args[6].ArrayElementForWrite(ArrayIndex_Pack(0, 0))->SetReal(kBox);
    args[7].ArrayElementForWrite(ArrayIndex_Pack(0, 0))->SetReal(farAway->id);
    args[7].ArrayElementForWrite(ArrayIndex_Pack(0, 1))->SetReal(kBare);
    ScriptValue result;
    result.InitUnset();
    // Region (0,0)-(20,20), inside false: instances wholly outside go, unless kept; forced ones go anyway.
    box->x = child->x = 500;  // outside, but kept
    // Writing x directly does not update the box. Without this flag the old box at (0, 0) would
    // still count as inside, and the instance would stay awake even if the keep list did nothing.
    box->instanceFlags |= kInstanceBBoxDirty;
    child->instanceFlags |= kInstanceBBoxDirty;
    F_InstanceDeactivateRegionSpecial(result, nullptr, nullptr, 8, args);
    EXPECT_FALSE(box->IsDeactivated());
    // Kept through its parent: the list names only kBox.
    EXPECT_FALSE(child->IsDeactivated());
    EXPECT_FALSE(other->IsDeactivated());  // inside the region
    EXPECT_TRUE(farAway->IsDeactivated());
    EXPECT_TRUE(bare->IsDeactivated());
    for (ScriptValue& v : args) v.Free();
    result.Free();
}

// ---------------------------------------------------------------------------
// Freed instances never reach a cache walk (run under AddressSanitizer).

TEST_F(InstanceBuiltinsTest, CachesForgetInstancesFreedWithTheirRoom) {
    Make(kBox, 0, 0);
    Make(kOther, 0, 0);
    CInstance* off = Make(kBox, 5, 5);
    Call(F_InstanceDeactivateObject, nullptr, {off->id});
    Room_ApplyActivation(room);
    ActivatedList.count = 0;
    // These two checks also fill both caches with pointers to instances that are about to be
    // freed.
    ASSERT_EQ(InstanceCaches_Active().count, 2);
    ASSERT_EQ(InstanceCaches_Deactivated().count, 1);
    // The room goes with its instances and no destroy (a room deleted, a game loaded).
    Room_Destroy(room);
    // The fixture's own pointer is replaced as well, since the old room no longer exists.
    room = Room_Create();
    CurrentRoom = room;
    CInstance* fresh = Make(kBox, 0, 0);
    // Walks the active cache. If it still held the old room's instances, this would read freed
    // memory.
    Call(F_InstanceDeactivateAll, nullptr, {0});
    EXPECT_TRUE(fresh->IsDeactivated());
    Call(F_InstanceActivateAll, nullptr, {});
    EXPECT_FALSE(fresh->IsDeactivated());
    // Only the new instance is in the cache. The one deactivated in the old room is gone from it.
    EXPECT_EQ(DeactivatedInstanceCache.list.count, 1);
}

TEST_F(InstanceBuiltinsTest, CachesForgetInstancesThePurgeFrees) {
    CInstance* carried = Make(kBox, 0, 0);
    CInstance* stays = Make(kBox, 0, 0);
    ASSERT_EQ(InstanceCaches_Active().count, 2);
    // Flagged for the purge without a destroy, as a carried persistent instance is.
    carried->instanceFlags |= kInstanceMarkedForDestruction;
    // The flag and the counter go together, as in a real destroy, but nothing here marks the
    // caches stale. The purge itself must do that when it frees the instance.
    ++PendingDestroyedCount;
    Room_PurgeDestroyed(room);
    Call(F_InstanceDeactivateAll, nullptr, {0});
    EXPECT_TRUE(stays->IsDeactivated());
    // Just one instance was reached, so the freed one left no entry behind.
    EXPECT_EQ(ActivatedList.count, 1);
}

TEST_F(InstanceBuiltinsTest, ARoomEndLeavesNoCachedInstanceOfTheParkedRoom) {
    // A persistent room is parked when it ends, not freed, so its instance stays alive and can be
    // checked further down.
    room->persistent = 1;
    CInstance* parked = Make(kBox, 0, 0);
    ASSERT_EQ(InstanceCaches_Active().count, 1);
    Room_EndCurrent(false);
    Room* next = Room_Create();
    CurrentRoom = next;
    CInstance* here = Room_AddInstance(next, 0, 0, kOther);
    // The new room is the current one, so "all" must mean its instances only, even though the
    // cache was last built from the parked room.
    Call(F_InstanceDeactivateAll, nullptr, {0});
    EXPECT_TRUE(here->IsDeactivated());
    EXPECT_FALSE(parked->IsDeactivated()) << "an instance of the parked room was reached";
    Room_Destroy(next);
    // Makes the fixture's room current again, as the one just destroyed must not stay in
    // CurrentRoom.
    CurrentRoom = room;
}

TEST_F(InstanceBuiltinsTest, InvalidateEmptiesBothCaches) {
    Make(kBox, 0, 0);
    // Called only to build the cache, so that there is an entry and a cleared flag for the
    // invalidation to undo.
    InstanceCaches_Active();
    ASSERT_FALSE(ActiveInstanceCache.stale);
    InstanceCaches_Invalidate();
    EXPECT_TRUE(ActiveInstanceCache.stale);
    EXPECT_TRUE(DeactivatedInstanceCache.stale);
    // The stale flag alone would not be enough: the lists must be empty too, so that no old
    // pointer stays in them.
    EXPECT_EQ(ActiveInstanceCache.list.count, 0);
    EXPECT_EQ(DeactivatedInstanceCache.list.count, 0);
}

}  // namespace test_instance_builtins
