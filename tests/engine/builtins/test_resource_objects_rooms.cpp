// The object and room resource built-ins: registration in both header forms,
// readers of missing and present objects and rooms, flag and field changes,
// parent changes with their inherited events, the room templates' instances
// and tiles, views, cameras and the error texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/builtins/ResourceBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/graphics/Camera.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/room/RoomTiles.h"
#include "engine/room/SpatialIndex.h"
#include "engine/runner/CollisionServices.h"
#include "engine/runner/Events.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace test_resource_objects_rooms {

using builtincall::Arg;
using builtincall::RoutineOf;
using builtincall::Row;

// The object family, then the room family, as each header form registers them.
const Row kVersion2[] = {
    {"object_name", 1}, {"object_exists", 1}, {"object_get_name", 1}, {"object_get_sprite", 1},
    {"object_get_solid", 1}, {"object_get_visible", 1}, {"object_get_persistent", 1}, {"object_get_mask", 1},
    {"object_get_parent", 1}, {"object_get_physics", 1}, {"object_is_ancestor", 2}, {"object_set_sprite", 2},
    {"object_set_solid", 2}, {"object_set_visible", 2}, {"object_set_persistent", 2}, {"object_set_mask", 2},
    {"object_set_parent", 2}, {"object_set_collisions", 2}, {"object_add", 0}, {"object_delete", 1},
    {"object_event_clear", 3}, {"object_event_add", 4},
    {"room_name", 1}, {"room_exists", 1}, {"room_get_name", 1}, {"room_set_width", 2}, {"room_set_height", 2},
    {"room_set_caption", 2}, {"room_set_persistent", 2}, {"room_set_code", 2}, {"room_set_background_color", 3},
    {"room_set_background_colour", 3}, {"room_set_background", 12}, {"room_set_viewport", 7},
    {"room_get_viewport", 2}, {"room_set_view_enabled", 2}, {"room_add", 0}, {"room_duplicate", 1},
    {"room_assign", 2}, {"room_instance_add", 4}, {"room_instance_clear", 1}, {"room_tile_add", 9},
    {"room_tile_add_ext", 12}, {"room_tile_clear", 1}, {"room_get_camera", 2}, {"room_set_camera", 3},
};
// Against the rows above: the depth reader and setter come in after object_get_visible,
// room_set_view with 16 arguments stands in for the two viewport rows, and the two camera rows at
// the end are absent. A built-in added to either family needs its row here and above, since the
// registration test compares the table's count with the array's size.
const Row kVersion1[] = {
    {"object_name", 1}, {"object_exists", 1}, {"object_get_name", 1}, {"object_get_sprite", 1},
    {"object_get_solid", 1}, {"object_get_visible", 1}, {"object_get_depth", 1}, {"object_set_depth", 2},
    {"object_get_persistent", 1}, {"object_get_mask", 1}, {"object_get_parent", 1}, {"object_get_physics", 1},
    {"object_is_ancestor", 2}, {"object_set_sprite", 2}, {"object_set_solid", 2}, {"object_set_visible", 2},
    {"object_set_persistent", 2}, {"object_set_mask", 2}, {"object_set_parent", 2}, {"object_set_collisions", 2},
    {"object_add", 0}, {"object_delete", 1}, {"object_event_clear", 3}, {"object_event_add", 4},
    {"room_name", 1}, {"room_exists", 1}, {"room_get_name", 1}, {"room_set_width", 2}, {"room_set_height", 2},
    {"room_set_caption", 2}, {"room_set_persistent", 2}, {"room_set_code", 2}, {"room_set_background_color", 3},
    {"room_set_background_colour", 3}, {"room_set_background", 12}, {"room_set_view", 16},
    {"room_set_view_enabled", 2}, {"room_add", 0}, {"room_duplicate", 1}, {"room_assign", 2},
    {"room_instance_add", 4}, {"room_instance_clear", 1}, {"room_tile_add", 9}, {"room_tile_add_ext", 12},
    {"room_tile_clear", 1},
};

// The result of a call; undefined at the start, as the callers of built-ins make it.
class Result {
public:
    // The value has to be a valid undefined from the start, because the destructor frees it even
    // when nothing was stored in it.
    Result() { value.InitUnset().SetUndefined(); }
    ~Result() { value.Free(); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    // Copying is deleted, so this is how a Result changes hands. The source is set to undefined
    // and not freed: what it held now belongs to this object, and the source's destructor must not
    // release it a second time.
    Result(Result&& other) noexcept {
        value = other.value;
        other.value.InitUnset().SetUndefined();
    }

    bool IsUndefined() const { return value.Kind() == kKindUndefined; }
    // A value that is not a real gives a number no test expects, so a comparison with 0 or -1
    // fails instead of passing by accident.
    double Real() const { return value.Kind() == kKindReal ? value.real : -12345.0; }
    std::string Text() const { return value.GetStringText() ? value.GetStringText() : "<not a string>"; }
    // The numbers of a one-row array; empty when the result is no array.
    std::vector<double> Numbers() const {
        std::vector<double> out;
        // Kind, array pointer and row count are checked in this order because the later tests read
        // through the earlier ones. An empty vector never equals the five zeros that a missing
        // view is expected to give.
        if (value.Kind() != kKindArray || !value.arr || value.arr->rowCount < 1) return out;
        const ScriptArrayRow& row = value.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) out.push_back(row.values[i].real);
        return out;
    }

    ScriptValue value;
};

// Runs a registered built-in by name and hands its value over in a Result, which frees it when the
// caller's copy goes out of scope. In a chained use such as Call(...).Text() the Result lives
// until the end of the full expression, and Text() returns its own string.
Result Call(const char* name, std::vector<Arg> args = {}) {
    Result result;
    result.value = builtincall::Call(name, args);
    return result;
}

// The error text of the last report since the previous check, "" for none.
std::string TakeError() {
    // The text is copied into a std::string before the reset, since the pointer belongs to the
    // error state that is about to be cleared. Taking the error also consumes it: a second call
    // gives "" unless something was reported in between. The exit code is zeroed so that an
    // expected report does not carry over into later checks.
    const char* text = error_last.GetStringText();
    std::string out = text ? text : "";
    Error_ResetState();
    g_ExitCode = 0;
    return out;
}

// Looks for the message anywhere in the report, so text that the report puts around it does not
// matter. An empty report contains none of the messages the tests pass.
bool Reported(const std::string& report, const char* message) { return report.find(message) != std::string::npos; }

// The object, room, background, camera and built-in tables are global, so the fixture empties them
// before and after a test. That is why tests can count on the first object, room or background
// they make having index 0.
class ResourceObjectsRoomsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Function_FreeTable();
        Object_InitTable();
        Room_ClearAll();
        Background_FreeAll();
        CameraManager_Clear();
        Events_Install();
        Runner_InstallCollisionServices(true);
        Error_ResetState();
        // Tests overwrite these three globals, for example InstanceIdCounter with 100500, so their
        // values are kept here and put back in TearDown.
        savedVersion2_ = Version2Mode;
        savedInstanceIds_ = InstanceIdCounter;
        savedTileIds_ = TileIdCounter;
        // The newer header form is the default. A test that calls the depth built-ins or
        // room_set_view has to call RegisterVersion1 first, as those names are not in this form.
        ResourceRegistration reg;
        reg.version2 = true;
        Resource_RegisterObjects(reg);
        Resource_RegisterRooms(reg);
    }
    void TearDown() override {
        Function_FreeTable();
        ObjectLists_Free();
        Object_FreeAll();
        ObjectInstances_Free();
        Room_ClearAll();
        Background_FreeAll();
        CameraManager_Clear();
        Runner_InstallCollisionServices(false);
        Events_Uninstall();
        Error_ResetState();
        g_ExitCode = 0;
        // TearDown also runs after a failed ASSERT has ended a test early, so these globals are
        // restored on that path too.
        Version2Mode = savedVersion2_;
        InstanceIdCounter = savedInstanceIds_;
        TileIdCounter = savedTileIds_;
    }

    // Re-registers the families in the older header form.
    static void RegisterVersion1() {
        // SetUp has already registered the newer form, and its rows must go before the older ones
        // are added. Otherwise names such as room_get_camera would remain callable.
        Function_FreeTable();
        ResourceRegistration reg;
        reg.version2 = false;
        Resource_RegisterObjects(reg);
        Resource_RegisterRooms(reg);
    }

    // A new object with own events (type 3 = step, the subtype as given).
    static int32_t MakeObject(std::vector<int32_t> stepSubtypes = {}) {
        // MakeObject({1, 5}) gives an object that owns steps 1 and 5. The events are on the
        // definition at once, but descendants get them through Object_LinkAll and the per-event
        // lists through ObjectLists_Rebuild, so a caller that needs either must run those
        // afterwards.
        const int32_t index = Object_New();
        for (int32_t s : stepSubtypes) Object_Get(index)->AddEvent(3, s, -1);
        return index;
    }
    // The object whose event answers (step, subtype) for the object; -1 none.
    static int32_t StepOwner(int32_t object, int32_t subtype) {
        // An inherited event carries the index of the ancestor that defined it, an own event the
        // index of the object itself. That lets one number tell the two apart. The object must
        // exist, as its definition is used without a check.
        const ObjectEvent* e = Object_Get(object)->FindEvent(3, subtype);
        return e ? e->definingObject : -1;
    }
    // Tells whether the per-event list for this type and subtype holds the object. FindEvent reads
    // the object's own event map, so the two can disagree until the lists are rebuilt.
    static bool Listed(int32_t object, int32_t type, int32_t subtype) {
        const int32_t* objects = ObjectLists_Objects(type, subtype);
        for (int32_t i = 0; i < ObjectLists_Count(type, subtype); ++i)
            if (objects[i] == object) return true;
        return false;
    }

    uint8_t savedVersion2_ = 0;
    int32_t savedInstanceIds_ = 0;
    int32_t savedTileIds_ = 0;
};

// ===========================================================================
// Registration

TEST_F(ResourceObjectsRoomsTest, RegistersEachFormsNamesInOrderWithTheirCounts) {
    struct Form {
        bool version2;
        const Row* rows;
        int count;
    };
    // The counts come from the arrays themselves, so adding a row above needs no second edit here.
    const Form forms[] = {{true, kVersion2, int(std::size(kVersion2))}, {false, kVersion1, int(std::size(kVersion1))}};
    for (const Form& form : forms) {
        Function_FreeTable();
        ResourceRegistration reg;
        reg.version2 = form.version2;
        for (int32_t version : {800, 700}) {  // no count of these families depends on it
            // Each round starts from an empty table; without this the second round's count would
            // include the rows of the first.
            Function_FreeTable();
            reg.formatVersion = version;
            Resource_RegisterObjects(reg);
            Resource_RegisterRooms(reg);
            // Fatal on purpose: comparing row by row makes little sense once the counts differ.
            // The message names the form and version of the round that failed.
            ASSERT_EQ(g_BuiltinTable.count, form.count) << form.version2 << " " << version;
            builtincall::ExpectRegisteredRows({form.rows, static_cast<size_t>(form.count)});
        }
    }
    // Names sharing one routine, and a pair that must not.
    EXPECT_EQ(RoutineOf("object_name"), RoutineOf("object_get_name"));
    // These checks run against the table of the last round, the older form. The names used here
    // are in both forms, so the order of the rounds does not matter to them.
    EXPECT_EQ(RoutineOf("room_name"), RoutineOf("room_get_name"));
    EXPECT_EQ(RoutineOf("room_set_background_color"), RoutineOf("room_set_background_colour"));
    // Both readers return 0 or 1 from the flags, so a mix-up would be easy to miss by their
    // results alone; comparing the routines shows it directly.
    EXPECT_NE(RoutineOf("object_get_solid"), RoutineOf("object_get_visible"));
    EXPECT_NE(RoutineOf("object_set_solid"), RoutineOf("object_set_collisions"));
}

// ===========================================================================
// Object readers and changes

TEST_F(ResourceObjectsRoomsTest, ObjectReadersGiveTheirValueForAnIndexThatNamesNoObject) {
    // object_get_depth and object_set_depth exist in the older form and not in the default one.
    RegisterVersion1();
    MakeObject();
    MakeObject();
    Call("object_delete", {1});
    // Objects 0 and 1 were made and 1 deleted, so the four indices are: below the range, a deleted
    // slot inside it, one past the last slot, and far beyond it.
    for (double index : {-1.0, 1.0, 2.0, 1e6}) {
        EXPECT_EQ(Call("object_exists", {index}).Real(), 0) << index;
        EXPECT_EQ(Call("object_get_name", {index}).Text(), "<undefined>") << index;
        EXPECT_EQ(Call("object_name", {index}).Text(), "<undefined>") << index;
        for (const char* reader : {"object_get_sprite", "object_get_mask", "object_get_parent", "object_get_depth"})
            EXPECT_EQ(Call(reader, {index}).Real(), -1) << reader << " " << index;
        for (const char* reader : {"object_get_solid", "object_get_visible", "object_get_persistent",
                                   "object_get_physics"})
            EXPECT_EQ(Call(reader, {index}).Real(), 0) << reader << " " << index;
        // Object 0 does exist, so the 0 comes from the missing first argument and not from a
        // missing ancestor.
        EXPECT_EQ(Call("object_is_ancestor", {index, 0}).Real(), 0) << index;
        // Changes of a missing object do nothing, and nothing fails.
        Call("object_set_sprite", {index, 3});
        Call("object_set_solid", {index, 1});
        Call("object_set_depth", {index, 5});
        Call("object_set_parent", {index, 0});
        Call("object_event_clear", {index, 3, 0});
    }
    // Checked once after the loop. The error state is not cleared in between, so a report from an
    // earlier index still shows here.
    EXPECT_EQ(TakeError(), "");
    // The sprite setter was called with 3 for the missing indices. Object 0 still having -1 shows
    // that none of those calls landed on the one object that exists.
    EXPECT_EQ(Object_Get(0)->spriteIndex, -1);
}

TEST_F(ResourceObjectsRoomsTest, ObjectFieldsAndFlagBitsAreReadAndChanged) {
    RegisterVersion1();
    const int32_t o = MakeObject();
    // The definition is kept by pointer so that the checks below see the fields the built-ins
    // change, independent of the readers.
    ObjectDef* d = Object_Get(o);
    d->spriteIndex = 4;
    d->maskIndex = 6;
    d->depth = -20;
    d->usesPhysics = true;
    // The whole word is assigned, so the visible bit is clear whatever a new object starts with.
    // This is what the 0 from object_get_visible below rests on.
    d->flags = kObjectFlagSolid | kObjectFlagPersistent;
    EXPECT_EQ(Call("object_exists", {double(o)}).Real(), 1);
    EXPECT_EQ(Call("object_get_name", {double(o)}).Text(), "__newobject0");
    EXPECT_EQ(Call("object_get_sprite", {double(o)}).Real(), 4);
    EXPECT_EQ(Call("object_get_mask", {double(o)}).Real(), 6);
    EXPECT_EQ(Call("object_get_depth", {double(o)}).Real(), -20);
    EXPECT_EQ(Call("object_get_physics", {double(o)}).Real(), 1);
    EXPECT_EQ(Call("object_get_solid", {double(o)}).Real(), 1);
    EXPECT_EQ(Call("object_get_visible", {double(o)}).Real(), 0);
    EXPECT_EQ(Call("object_get_persistent", {double(o)}).Real(), 1);

    Call("object_set_sprite", {double(o), 9});
    Call("object_set_mask", {double(o), -1});
    // The fraction is dropped: 300.7 is stored as 300, where rounding to the nearest would give
    // 301.
    Call("object_set_depth", {double(o), 300.7});
    EXPECT_EQ(d->spriteIndex, 9);
    EXPECT_EQ(d->maskIndex, -1);
    EXPECT_EQ(d->depth, 300);

    // Each setter sets or clears its own bit and leaves the others.
    struct FlagCase {
        const char* setter;
        uint32_t bit;
    };
    // The bits are written as numbers and not through the kObjectFlag constants, so a changed
    // constant makes the test fail instead of moving the expectation along with it.
    const FlagCase flags[] = {{"object_set_solid", 0x01},
                              {"object_set_visible", 0x02},
                              {"object_set_persistent", 0x04},
                              {"object_set_collisions", 0x10}};
    for (const FlagCase& f : flags) {
        // Two starting words catch both kinds of side effect. Setting solid on 0x40 must give
        // 0x41, so an unrelated bit survives; clearing it in 0xFF must give 0xFE, so the other
        // seven stay set. For collisions the results are 0x50 and 0xEF.
        d->flags = 0x40;
        Call(f.setter, {double(o), 1});
        EXPECT_EQ(d->flags, 0x40u | f.bit) << f.setter;
        d->flags = 0xFFu;
        Call(f.setter, {double(o), 0});
        EXPECT_EQ(d->flags, 0xFFu & ~f.bit) << f.setter;
    }
    EXPECT_EQ(TakeError(), "");
}

TEST_F(ResourceObjectsRoomsTest, ObjectAddAndDeleteNeverReuseAnIndex) {
    EXPECT_EQ(Call("object_add").Real(), 0);
    EXPECT_EQ(Call("object_add").Real(), 1);
    EXPECT_EQ(Call("object_get_name", {1}).Text(), "__newobject1");
    // The slot stays behind empty. That is why the next object_add further down gives 2 and not 1,
    // and why an old index held by a script cannot come to mean a new object.
    EXPECT_EQ(Call("object_delete", {1}).Real(), 1);
    // Deleting an existing object reports nothing. Taking the error here also leaves a clean state
    // for the report expected from the second delete.
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Call("object_exists", {1}).Real(), 0);

    // The second delete reports and gives 0.
    const Result again = Call("object_delete", {1});
    EXPECT_EQ(again.Real(), 0);
    EXPECT_TRUE(Reported(TakeError(), "Trying to delete non-existing object."));
    EXPECT_EQ(Call("object_delete", {-3}).Real(), 0);
    EXPECT_TRUE(Reported(TakeError(), "Trying to delete non-existing object."));

    EXPECT_EQ(Call("object_add").Real(), 2);
    EXPECT_EQ(Call("object_get_name", {2}).Text(), "__newobject2");
    // The generated name is found by a search over the objects as well, so name and index agree in
    // both directions.
    EXPECT_EQ(Object_FindIndex("__newobject2"), 2);
    EXPECT_TRUE(Call("object_add", {}).value.Kind() == kKindReal);
}

TEST_F(ResourceObjectsRoomsTest, ObjectEventAddOnlyPrintsItsLine) {
    // The capture must exist before the call, or the printed line would be gone by the time it is
    // checked.
    runnertest::ConsoleCapture console;
    const int32_t o = MakeObject();
    const Result r = Call("object_event_add", {double(o), 3, 0, 0});
    EXPECT_TRUE(r.IsUndefined());
    EXPECT_NE(console.debug.text.find("object_event_add :: deprecated function\n"), std::string::npos);
    // The event count stays 0: the arguments are accepted, but no event reaches the object.
    EXPECT_EQ(Object_Get(o)->Events().Count(), 0);
}

// ===========================================================================
// Parents

// A chain: 0 <- 1 <- 2 (2's parent is 1, 1's parent is 0), and 3 on its own.
class ParentTest : public ResourceObjectsRoomsTest {
protected:
    // The base SetUp runs first because it empties the object table; the four objects below then
    // get the indices 0 to 3 that the tests use as plain numbers.
    void SetUp() override {
        ResourceObjectsRoomsTest::SetUp();
        MakeObject({0, 1, 2});  // 0
        MakeObject({1, 5});     // 1
        MakeObject({2});        // 2
        MakeObject({7});        // 3
        // The parent indices are written straight into the definitions, as if they had been
        // loaded, so object_set_parent is not involved yet. Object_LinkAll then turns them into
        // parent links and inherited events, and the rebuild must come after it because the lists
        // include inherited events.
        Object_Get(1)->parentIndex = 0;
        Object_Get(2)->parentIndex = 1;
        Object_LinkAll();
        ObjectLists_Rebuild();
    }
};

TEST_F(ParentTest, NearerAncestorsWinAndOwnEventsAreNeverReplaced) {
    // As loaded: 2 owns step 2, takes step 1 and 5 from 1 and step 0 from 0.
    EXPECT_EQ(StepOwner(2, 2), 2);
    // Step 1 is defined by both 0 and 1. The nearer ancestor, 1, supplies it, while step 0 exists
    // in 0 alone and comes from there.
    EXPECT_EQ(StepOwner(2, 1), 1);
    EXPECT_EQ(StepOwner(2, 0), 0);
    EXPECT_EQ(StepOwner(2, 5), 1);
    // Re-parented under 3: the old chain's events go, 3's come.
    Call("object_set_parent", {2, 3});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Call("object_get_parent", {2}).Real(), 3);
    // The index and the pointer are separate fields, and a parent change has to keep them in step.
    EXPECT_EQ(Object_Get(2)->parent, Object_Get(3));
    EXPECT_EQ(StepOwner(2, 2), 2);
    EXPECT_EQ(StepOwner(2, 7), 3);
    EXPECT_EQ(StepOwner(2, 1), -1);
    EXPECT_EQ(StepOwner(2, 0), -1);
    // Two events remain: its own step 2 and step 7 from 3. Before the change there were four, with
    // steps 1 and 5 from 1 and step 0 from 0.
    EXPECT_EQ(Object_Get(2)->Events().Count(), 2);
    // The child maps follow: 1 no longer lists 2, 3 does.
    EXPECT_EQ(Object_Get(1)->Children().Find(2), nullptr);
    EXPECT_NE(Object_Get(3)->Children().Find(2), nullptr);
    // The per-event lists include the event 2 now inherits.
    EXPECT_TRUE(Listed(2, 3, 7));
    // Step 5 came from the old parent, so 2 has to leave that list as well as join the one for
    // step 7.
    EXPECT_FALSE(Listed(2, 3, 5));
    EXPECT_EQ(Call("object_is_ancestor", {2, 3}).Real(), 1);
    EXPECT_EQ(Call("object_is_ancestor", {2, 0}).Real(), 0);
}

TEST_F(ParentTest, ASelfParentChangesNothingAndReportsNothing) {
    Call("object_set_parent", {2, 2});
    // Unlike a longer cycle, an object named as its own parent is ignored without a report, and
    // the existing link to 1 stays.
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Object_Get(2)->parentIndex, 1);
    EXPECT_EQ(StepOwner(2, 1), 1);
    EXPECT_EQ(StepOwner(2, 0), 0);
}

TEST_F(ParentTest, ACycleIsRefusedAndTheOldParentAndEventsStay) {
    // 0 under 2 would close 0 <- 1 <- 2 <- 0: 0 is 2's grandparent.
    Call("object_set_parent", {0, 2});
    EXPECT_TRUE(Reported(TakeError(), "Creating a cycle in the parent relation."));
    EXPECT_EQ(Object_Get(0)->parentIndex, -1);
    // Its three own events are untouched; a refusal after events had been merged would show up as
    // a different count.
    EXPECT_EQ(Object_Get(0)->Events().Count(), 3);
    // 1 under 2, its own child.
    Object_Get(1)->parentIndex = 0;
    Call("object_set_parent", {1, 2});
    EXPECT_TRUE(Reported(TakeError(), "Creating a cycle in the parent relation."));
    EXPECT_EQ(Object_Get(1)->parentIndex, 0);
    EXPECT_EQ(StepOwner(1, 0), 0);
    EXPECT_EQ(StepOwner(1, 2), 0);
    EXPECT_EQ(StepOwner(1, 1), 1);
    // Own steps 1 and 5 plus steps 0 and 2 from object 0. Had the refused change been carried out
    // halfway, step 2 would now come from object 2.
    EXPECT_EQ(Object_Get(1)->Events().Count(), 4);
    // An object is never its own ancestor.
    for (double o : {0.0, 1.0, 2.0, 3.0}) EXPECT_EQ(Call("object_is_ancestor", {o, o}).Real(), 0) << o;
}

TEST_F(ParentTest, AMissingParentIsReportedAndTheOldOneStays) {
    // The fixture has objects 0 to 3, so 4 is one past the last and 99 is far beyond.
    for (double parent : {4.0, 99.0}) {
        Call("object_set_parent", {2, parent});
        EXPECT_TRUE(Reported(TakeError(), "Setting a non-existing parent.")) << parent;
        EXPECT_EQ(Object_Get(2)->parentIndex, 1);
        EXPECT_EQ(StepOwner(2, 0), 0);
        EXPECT_EQ(StepOwner(2, 5), 1);
    }
}

TEST_F(ParentTest, NoParentLeavesOnlyOwnEvents) {
    Call("object_set_parent", {2, -1});
    // -1 means no parent and is accepted without a report, whereas an index such as 99 that names
    // no object is an error.
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Call("object_get_parent", {2}).Real(), -1);
    EXPECT_EQ(Object_Get(2)->parent, nullptr);
    EXPECT_EQ(Object_Get(2)->Events().Count(), 1);
    EXPECT_EQ(StepOwner(2, 2), 2);
    EXPECT_EQ(Object_Get(1)->Children().Find(2), nullptr);
    // Step 0 was inherited from 0, so 2 leaves that list, while it stays on the list of its own
    // step 2.
    EXPECT_FALSE(Listed(2, 3, 0));
    EXPECT_TRUE(Listed(2, 3, 2));
    // The old parent can go without leaving the object a dangling link.
    EXPECT_EQ(Call("object_delete", {1}).Real(), 1);
    EXPECT_EQ(Object_Get(2)->Events().Count(), 1);
}

TEST_F(ParentTest, DescendantsInheritThroughTheNewChain) {
    // 1 moves under 3: 2 (1's child) loses 0's events and gains 3's.
    Call("object_set_parent", {1, 3});
    EXPECT_EQ(StepOwner(1, 7), 3);
    EXPECT_EQ(StepOwner(2, 7), 3);
    EXPECT_EQ(StepOwner(2, 0), -1);
    // The link between 2 and 1 is unchanged, so 1's own step still arrives. What changes is the
    // part of the chain above 1.
    EXPECT_EQ(StepOwner(2, 1), 1);
    EXPECT_EQ(StepOwner(2, 2), 2);
    EXPECT_TRUE(Listed(2, 3, 7));
    EXPECT_FALSE(Listed(2, 3, 0));
    EXPECT_EQ(Call("object_is_ancestor", {2, 3}).Real(), 1);
    EXPECT_EQ(Call("object_is_ancestor", {2, 0}).Real(), 0);
    // A child deleted after the change leaves its new parent's map clean.
    EXPECT_EQ(Call("object_delete", {1}).Real(), 1);
    EXPECT_EQ(Object_Get(3)->Children().Find(1), nullptr);
    // Deleting 1 also clears the parent pointer of its child 2, which would otherwise point at a
    // freed definition.
    EXPECT_EQ(Object_Get(2)->parent, nullptr);
}

// The instances of the object and its descendants that a selector by the
// object chooses, in address order (a parent change may reorder them).
std::vector<CInstance*> AllOf(int32_t object) {
    std::vector<CInstance*> out;
    // The walk ends at the first null, which marks the end of the object's selection, so no count
    // is needed.
    for (int32_t i = 0; CInstance* instance = ObjectInstances_AllAt(object, i); ++i) out.push_back(instance);
    std::sort(out.begin(), out.end());
    return out;
}
// Puts the expected instances in the same address order as AllOf. Two separate allocations have no
// fixed order, so a literal {child, middle} could fail by chance.
std::vector<CInstance*> Sorted(std::vector<CInstance*> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(ParentTest, InstancesMoveToTheListsOfTheNewChain) {
    // Creating an instance puts it on the lists at once: both are found under object 0 right away,
    // since 2 and 1 descend from it. The ids are consecutive so that they stay distinct.
    CInstance* child = new CInstance(0.0f, 0.0f, kFirstInstanceId, 2, true);
    CInstance* middle = new CInstance(0.0f, 0.0f, kFirstInstanceId + 1, 1, true);
    ASSERT_EQ(AllOf(0), Sorted({child, middle}));
    ASSERT_EQ(AllOf(3), (std::vector<CInstance*>{}));
    // 1 (with its child 2) moves from under 0 to under 3.
    Call("object_set_parent", {1, 3});
    EXPECT_EQ(AllOf(0), (std::vector<CInstance*>{}));
    EXPECT_EQ(AllOf(3), Sorted({child, middle}));
    EXPECT_EQ(AllOf(1), Sorted({child, middle}));
    EXPECT_EQ(AllOf(2), (std::vector<CInstance*>{child}));
    // These two calls look at an object's own instances and leave descendants out. Object 2 has
    // one, and the first of object 1 is middle, although AllOf(1) also finds child.
    EXPECT_EQ(ObjectInstances_Count(2), 1);
    EXPECT_EQ(ObjectInstances_At(1, 0), middle);
    // A refused change moves nothing.
    Call("object_set_parent", {3, 2});
    EXPECT_TRUE(Reported(TakeError(), "Creating a cycle in the parent relation."));
    // 3 under 2 would close 3 <- 1 <- 2 <- 3. The instances are checked too, because a change
    // refused too late could already have taken them off the lists.
    EXPECT_EQ(AllOf(3), Sorted({child, middle}));
    // No parent: 1 and 2 leave 3's list.
    Call("object_set_parent", {1, -1});
    EXPECT_EQ(AllOf(3), (std::vector<CInstance*>{}));
    // The link from 2 to 1 is intact, so child still counts among 1's instances after both have
    // left 3.
    EXPECT_EQ(AllOf(1), Sorted({child, middle}));
    // Destroyed instances leave every list they are on.
    delete child;
    delete middle;
    for (int32_t o = 0; o < 4; ++o) EXPECT_EQ(AllOf(o), (std::vector<CInstance*>{})) << o;
}

TEST_F(ParentTest, InstancesOfADeletedObjectForgetItsDefinition) {
    // Two ways of referring to object 1: an instance created from it, and one created from 3 that
    // has switched to 1 but has not yet moved between the lists.
    CInstance* own = new CInstance(0.0f, 0.0f, kFirstInstanceId, 1, true);
    CInstance* changing = new CInstance(0.0f, 0.0f, kFirstInstanceId + 1, 3, true);
    changing->ChangeObject(1);  // still on 3's lists until the step ends
    EXPECT_EQ(Call("object_delete", {1}).Real(), 1);
    EXPECT_EQ(own->objectDef, nullptr);
    EXPECT_EQ(changing->objectDef, nullptr);
    // The pending change still remembers 3, whose lists the instance is on. Clearing this as well
    // would leave no way to take it off them.
    EXPECT_EQ(changing->previousObjectDef, Object_Get(3));
    EXPECT_EQ(ObjectInstances_Count(1), 0);
    EXPECT_EQ(AllOf(0), (std::vector<CInstance*>{}));
    // Completing the change when the new definition is gone must still take the instance off 3's
    // lists; it then belongs to no object here.
    changing->ApplyObjectChange();
    EXPECT_EQ(AllOf(3), (std::vector<CInstance*>{}));
    delete own;
    delete changing;
    // The common TearDown does not free the deferred lists, so the test that defers a change does
    // it itself, after the instances are gone.
    DeferredLists_Free();
}

TEST_F(ParentTest, EventClearRebuildsTheListsOnlyForAnOwnEvent) {
    // An event added behind the lists' back is not listed until a rebuild.
    Object_Get(3)->AddEvent(3, 9, -1);
    ASSERT_FALSE(Listed(3, 3, 9));
    // Step 0 of 2 is inherited from 0: no rebuild.
    Call("object_event_clear", {2, 3, 0});
    EXPECT_FALSE(Listed(3, 3, 9));
    EXPECT_EQ(StepOwner(2, 0), 0);
    // An event the object does not have at all: no rebuild.
    Call("object_event_clear", {3, 3, 100});
    EXPECT_FALSE(Listed(3, 3, 9));
    // Its own event: the lists are rebuilt and the event stays.
    Call("object_event_clear", {3, 3, 7});
    EXPECT_TRUE(Listed(3, 3, 9));
    // Despite the built-in's name, the event is still there and still 3's own; the visible effect
    // of the call is the rebuild.
    EXPECT_EQ(StepOwner(3, 7), 3);
    EXPECT_EQ(TakeError(), "");
}

// The rebuild walks each object's events; the lists and pairs it builds from
// those are the ones that asking every object about every subtype gives.
std::string ListsText() {
    // One line for each list that is not empty, with the objects in list order, for example "3,7:
    // 3" when object 3 alone has step 7. Comparing such texts checks the order within the lists as
    // well as their members.
    std::string text;
    for (int32_t type = 0; type < kObjectEventTypes; ++type)
        for (int32_t subtype = 0; subtype < kObjectEventSubtypes; ++subtype) {
            const int32_t n = ObjectLists_Count(type, subtype);
            // Empty lists are left out, so a list that was never made and one that was made but
            // stayed empty read the same.
            if (!n) continue;
            text += std::to_string(type) + "," + std::to_string(subtype) + ":";
            for (int32_t i = 0; i < n; ++i) text += " " + std::to_string(ObjectLists_Objects(type, subtype)[i]);
            text += "\n";
        }
    return text;
}

std::string ListsAndPairs() {
    // Adds the collision pairs in table order and then the objects whose collision mark is set,
    // using the same wording as LookedUp so that the two texts can be compared as strings.
    std::string text = ListsText();
    for (int32_t i = 0; i < CollisionPairs_Count(); ++i)
        text += "pair " + std::to_string(CollisionPairs_Get()[i].objectA) + " " +
                std::to_string(CollisionPairs_Get()[i].objectB) + "\n";
    for (int32_t i = 0; i < Object_Count(); ++i)
        if (Object_Get(i) && (Object_Get(i)->flags & kObjectCollisionEvents)) text += "marked " + std::to_string(i) + "\n";
    return text;
}

// ListsAndPairs as asking every object about every subtype gives it: each
// type's lists over the subtypes the rebuild keeps (its table in
// EventObjectLists.cpp), every object pair with a collision event as its
// first meeting stores it, and the objects of those pairs marked.
std::string LookedUp() {
    // Pairs of a type and the highest subtype kept, that one included: step keeps 0 to 16. A
    // highest of -1 leaves the type no subtype, and types 11 and 12 have no entry. This is a copy,
    // so a change to the table of the rebuild has to be repeated here.
    const struct {
        int32_t type;
        int32_t highestSubtype;
    } kKept[] = {{0, 0},   {1, 0},  {2, 12},  {3, 16},   {4, -1},   {5, 255}, {6, 128},
                 {7, 128}, {8, 77}, {9, 255}, {10, 255}, {13, 128}, {14, 0}};
    for (const auto& kept : kKept) ObjectLists_BuildForType(kept.type, kept.highestSubtype);
    std::string text = ListsText();
    const int32_t count = Object_Count();
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::vector<bool> marked(size_t(count), false);
    for (int32_t a = 0; a < count; ++a) {
        const ObjectDef* definition = Object_Get(a);
        // The condition on the definition skips deleted slots. As b stops at the object count, a
        // collision with an index past the last object makes no pair and cannot reach outside the
        // marked vector.
        for (int32_t b = 0; definition && b < count; ++b) {
            if (!definition->HasEvent(kEventCollision, b)) continue;
            // minmax makes the comparison ignore order. Once 0 has met 3, the event of 3 with 0
            // counts as the same meeting, so "pair 0 3" appears and "pair 3 0" does not.
            const auto met = [&](const std::pair<int32_t, int32_t>& p) {
                return std::minmax(p.first, p.second) == std::minmax(a, b);
            };
            if (std::any_of(pairs.begin(), pairs.end(), met)) continue;
            pairs.emplace_back(a, b);
            // Both sides are marked, including an object that has no collision event itself and is
            // merely the target of one.
            marked[size_t(a)] = marked[size_t(b)] = true;
        }
    }
    for (const auto& [a, b] : pairs) text += "pair " + std::to_string(a) + " " + std::to_string(b) + "\n";
    for (int32_t i = 0; i < count; ++i)
        if (marked[size_t(i)] && Object_Get(i)) text += "marked " + std::to_string(i) + "\n";
    return text;
}

TEST_F(ParentTest, ListsFromEachObjectsEventsMatchTheLookUpOfEverySubtype) {
    // Beside the chain's steps: keys past the step's range, a negative
    // subtype, collisions with objects (one past the last object), an
    // inherited collision and events of a type the lists leave alone.
    MakeObject();  // 4
    // Step 20 lies above the highest step kept, 16, and -1 below the lowest, so both must be
    // absent from the lists although the object owns the events.
    Object_Get(3)->AddEvent(3, 20, -1);
    Object_Get(3)->AddEvent(3, -1, -1);
    Object_Get(3)->AddEvent(5, 255, -1);
    Object_Get(4)->AddEvent(9, 65, -1);
    Object_Get(4)->AddEvent(11, 3, -1);
    Object_Get(0)->AddEvent(kEventCollision, 3, -1);
    Object_Get(3)->AddEvent(kEventCollision, 0, -1);
    // A collision of an object with its own kind: the pair is stored as 4 4, and the order-free
    // comparison handles it like the others.
    Object_Get(4)->AddEvent(kEventCollision, 4, -1);
    // There are objects 0 to 4, so 9 names none and must give neither a pair nor a mark.
    Object_Get(4)->AddEvent(kEventCollision, 9, -1);
    // Added out of order on purpose of the comparison: the look-up visits targets in rising order,
    // so the pairs of object 4 must come out as 4 0, 4 1, 4 2, 4 3, 4 4 from the rebuild too for
    // the texts to be equal.
    for (int32_t target : {3, 1, 2, 0}) Object_Get(4)->AddEvent(kEventCollision, target, -1);
    Object_Get(3)->AddEvent(3, 16, -1);
    Object_Get(3)->AddEvent(3, 17, -1);
    Object_Get(4)->AddEvent(2, 0, -1);
    Object_Get(4)->AddEvent(2, 13, -1);
    // The fixture linked the objects before these events existed. Linking again passes 0's
    // collision with 3 on to 1 and 2.
    Object_LinkAll();
    const uint64_t savedFeatures = ObjectLists_FeatureFlags;
    // Sets the feature bit for the collision pair table while both texts are made; the old flags
    // are put back before the checks.
    ObjectLists_FeatureFlags |= uint64_t(1) << kFeatureBitCollisionPairTable;
    const auto clearMarks = [] {
        for (int32_t i = 0; i < Object_Count(); ++i)
            if (Object_Get(i)) Object_Get(i)->flags &= ~kObjectCollisionEvents;
    };
    // Marks already on the objects would end up in the text whether or not this rebuild set them,
    // so they are cleared first.
    clearMarks();
    ObjectLists_Rebuild();
    // This text must be taken before LookedUp runs, because that function builds the same global
    // lists anew.
    const std::string walked = ListsAndPairs();
    const std::string looked = LookedUp();
    // Restored together with a rebuild, so that the lists match the usual flags again before a
    // check can fail.
    ObjectLists_FeatureFlags = savedFeatures;
    ObjectLists_Rebuild();
    EXPECT_EQ(walked, looked);
    // The inherited collision reaches 1 and 2; key 255 and step 16 are listed, steps 17, 20 and -1 are not.
    EXPECT_NE(walked.find("pair 1 3"), std::string::npos) << walked;
    // 255 is the highest subtype kept for type 5, so this checks that the upper limit is included,
    // as step 16 does for type 3.
    EXPECT_NE(walked.find("5,255: 3"), std::string::npos) << walked;
    EXPECT_EQ(walked.find("3,20:"), std::string::npos) << walked;
    EXPECT_NE(walked.find("3,16: 3"), std::string::npos) << walked;
    EXPECT_EQ(walked.find("3,17:"), std::string::npos) << walked;
}

// ===========================================================================
// Rooms

TEST_F(ResourceObjectsRoomsTest, RoomReadersAndChangesOfAMissingRoom) {
    // room_set_view is registered in the older form and not in the default one.
    RegisterVersion1();
    Room_New();
    // With one room made, index 0 is the only valid one; these are below it, just past it and far
    // past it.
    for (double index : {-1.0, 1.0, 50.0}) {
        EXPECT_EQ(Call("room_exists", {index}).Real(), 0) << index;
        EXPECT_EQ(Call("room_get_name", {index}).Text(), "<undefined>") << index;
        EXPECT_EQ(Call("room_name", {index}).Text(), "<undefined>") << index;
        EXPECT_EQ(Call("room_duplicate", {index}).Real(), -1) << index;
        EXPECT_EQ(Call("room_instance_add", {index, 1, 2, 0}).Real(), -1) << index;
        Call("room_set_width", {index, 10});
        Call("room_set_caption", {index, "x"});
        Call("room_set_code", {index, "x"});
        Call("room_set_background", {index, 0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1});
        Call("room_set_view", {index, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, -1});
        Call("room_tile_clear", {index});
        Call("room_instance_clear", {index});
    }
    EXPECT_EQ(TakeError(), "");
    // Still one room, so the refused room_duplicate calls did not leave a half-made copy behind.
    EXPECT_EQ(Room_Count(), 1);
    EXPECT_EQ(Call("room_exists", {0}).Real(), 1);
    EXPECT_EQ(Call("room_get_name", {0}).Text(), "__newroom0");
}

TEST_F(ResourceObjectsRoomsTest, RoomSettingsAreStored) {
    const int32_t r = static_cast<int32_t>(Call("room_add").Real());
    ASSERT_EQ(r, 0);
    Room* room = Room_Get(r);
    // Sizes lose their fraction and are not rounded: 1024.9 is stored as 1024.
    Call("room_set_width", {0, 1024.9});
    Call("room_set_height", {0, 77});
    Call("room_set_persistent", {0, 1});
    Call("room_set_caption", {0, "First caption"});
    // Set twice so that replacing an existing caption is covered as well as storing the first.
    Call("room_set_caption", {0, "Second caption"});
    Call("room_set_code", {0, "x = 1;"});
    // The last argument is the show flag, stored apart from the colour: 0 hides the colour but
    // still stores 0x123456.
    Call("room_set_background_colour", {0, 0x123456, 0});
    Call("room_set_view_enabled", {0, 1});
    EXPECT_EQ(room->width, 1024);
    EXPECT_EQ(room->height, 77);
    EXPECT_EQ(room->persistent, 1);
    EXPECT_STREQ(room->caption, "Second caption");
    EXPECT_STREQ(room->creationCodeName, "x = 1;");
    EXPECT_EQ(room->colour, 0x123456u);
    EXPECT_EQ(room->showColour, 0);
    EXPECT_EQ(room->viewsEnabled, 1);
    Call("room_set_background_color", {0, 0xFF, 1});
    Call("room_set_persistent", {0, 0});
    Call("room_set_code", {0, 12});  // a number is stored as its text
    EXPECT_EQ(room->colour, 0xFFu);
    EXPECT_EQ(room->showColour, 1);
    EXPECT_EQ(room->persistent, 0);
    EXPECT_STREQ(room->creationCodeName, "12");
}

TEST_F(ResourceObjectsRoomsTest, RoomSetBackgroundFillsTheSlotAndResetsTheScales) {
    Room_New();
    Room* room = Room_Get(0);
    // Scales and blend get unusual values first. The call has no arguments for them, so the checks
    // can tell a field that is reset, like the scales, from one that is left alone, like the
    // blend.
    RoomBackground& b = room->backgrounds[3];
    b.xscale = 2.5f;
    b.yscale = 0.5f;
    b.blend = 0x00FF00;
    // The arguments after room and slot are visible, foreground, background index, x, y, the two
    // tiling flags, the two speeds and alpha. The fractions are exact in binary, so the float
    // fields can be compared with ==.
    Call("room_set_background", {0, 3, 1, 1, 7, 10.5, -4.25, 0, 1, 1.5, -2, 0.25});
    EXPECT_EQ(b.visible, 1);
    EXPECT_EQ(b.foreground, 1);
    EXPECT_EQ(b.index, 7);
    EXPECT_EQ(b.x, 10.5f);
    EXPECT_EQ(b.y, -4.25f);
    EXPECT_EQ(b.htiled, 0);
    EXPECT_EQ(b.vtiled, 1);
    EXPECT_EQ(b.hspeed, 1.5f);
    EXPECT_EQ(b.vspeed, -2.0f);
    EXPECT_EQ(b.alpha, 0.25f);
    EXPECT_EQ(b.xscale, 1.0f);
    EXPECT_EQ(b.yscale, 1.0f);
    EXPECT_EQ(b.blend, 0x00FF00);
    // Slots outside 0..7 do nothing.
    for (double slot : {-1.0, 8.0}) Call("room_set_background", {0, slot, 1, 1, 9, 1, 1, 1, 1, 1, 1, 1});
    // Index 9 was passed with the bad slots alone, so finding it in a slot would mean an
    // out-of-range number had been wrapped or limited into the range. Slot 3 is skipped, as it was
    // filled above.
    for (const RoomBackground& other : room->backgrounds)
        if (&other != &b) {
            EXPECT_NE(other.index, 9);
        }
}

TEST_F(ResourceObjectsRoomsTest, RoomSetViewFillsTheViewAndKeepsAngleSurfaceAndCamera) {
    RegisterVersion1();
    Room_New();
    // View 7 is the last one, which makes 8 below the first number past the end.
    RoomView& v = Room_Get(0)->views[7];
    v.angle = 30.0f;
    v.surfaceId = 4;
    v.camera = 2;
    // After room and view come visible, the view rectangle, the port rectangle, the two borders,
    // the two speeds and the object to follow. Angle, surface and camera have no argument and so
    // must keep the values set just before.
    Call("room_set_view", {0, 7, 1, 1.5, 2.5, 320, 240, 10, 20, 640, 480, 8, 9, 3, 4, 5});
    EXPECT_EQ(v.visible, 1);
    EXPECT_EQ(v.xview, 1.5f);
    EXPECT_EQ(v.yview, 2.5f);
    EXPECT_EQ(v.wview, 320.0f);
    EXPECT_EQ(v.hview, 240.0f);
    EXPECT_EQ(v.xport, 10);
    EXPECT_EQ(v.yport, 20);
    EXPECT_EQ(v.wport, 640);
    EXPECT_EQ(v.hport, 480);
    EXPECT_EQ(v.hborder, 8);
    EXPECT_EQ(v.vborder, 9);
    EXPECT_EQ(v.hspeed, 3);
    EXPECT_EQ(v.vspeed, 4);
    EXPECT_EQ(v.object, 5);
    EXPECT_EQ(v.angle, 30.0f);
    EXPECT_EQ(v.surfaceId, 4);
    EXPECT_EQ(v.camera, 2);
    // View 8 names no view.
    Call("room_set_view", {0, 8, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 77});
    // Object 77 was passed with view 8 alone, so it marks a write that landed in some other view.
    for (const RoomView& other : Room_Get(0)->views) EXPECT_NE(other.object, 77);
}

TEST_F(ResourceObjectsRoomsTest, ViewportsAndCamerasOfRoomViews) {
    Room_New();
    RoomView& v = Room_Get(0)->views[2];
    v.camera = 6;
    // The width of the view is not the width of the port. It is preset here to show that
    // room_set_viewport changes the port alone.
    v.wview = 111.0f;
    Call("room_set_viewport", {0, 2, 1, 5, 6, 300, 200});
    EXPECT_EQ(v.visible, 1);
    EXPECT_EQ(v.xport, 5);
    EXPECT_EQ(v.yport, 6);
    EXPECT_EQ(v.wport, 300);
    EXPECT_EQ(v.hport, 200);
    EXPECT_EQ(v.wview, 111.0f);
    // The array holds visible, x, y, width and height of the port, in the order in which
    // room_set_viewport takes them.
    EXPECT_EQ(Call("room_get_viewport", {0, 2}).Numbers(), (std::vector<double>{1, 5, 6, 300, 200}));
    EXPECT_EQ(Call("room_get_camera", {0, 2}).Real(), 6);
    Call("room_set_camera", {0, 2, 11});
    EXPECT_EQ(v.camera, 11);
    EXPECT_EQ(Call("room_get_camera", {0, 2}).Real(), 11);

    // Views or rooms that do not exist.
    struct Missing {
        double room, view;
    };
    // A missing view still gives an array of five zeros, not undefined, so a script can index the
    // result without checking it first.
    const std::vector<double> zeros = {0, 0, 0, 0, 0};
    // In turn: one past the last view, a negative view, a room index past the last room, and a
    // negative room. The setters get 42 so that a stray write can be spotted afterwards.
    for (const Missing& m : {Missing{0, 8}, Missing{0, -1}, Missing{1, 0}, Missing{-1, 2}}) {
        EXPECT_EQ(Call("room_get_viewport", {m.room, m.view}).Numbers(), zeros) << m.room << " " << m.view;
        EXPECT_EQ(Call("room_get_camera", {m.room, m.view}).Real(), -1) << m.room << " " << m.view;
        Call("room_set_camera", {m.room, m.view, 42});
        Call("room_set_viewport", {m.room, m.view, 1, 42, 42, 42, 42});
    }
    for (const RoomView& other : Room_Get(0)->views) {
        EXPECT_NE(other.camera, 42);
        EXPECT_NE(other.xport, 42);
    }
}

TEST_F(ResourceObjectsRoomsTest, RoomAddDuplicateAndAssign) {
    EXPECT_EQ(Call("room_add").Real(), 0);
    Call("room_set_width", {0, 900});
    Call("room_set_caption", {0, "Original"});
    Call("room_instance_add", {0, 10, 20, 0});
    EXPECT_EQ(Call("room_duplicate", {0}).Real(), 1);
    EXPECT_EQ(Call("room_get_name", {1}).Text(), "__newroom1");
    EXPECT_EQ(Room_Get(1)->width, 900);
    EXPECT_STREQ(Room_Get(1)->caption, "Original");
    // The placed instances live in the template, so a duplicate that copied just the settings
    // would have none. The pointer is checked first because the next check reads through it.
    ASSERT_NE(Room_Get(1)->roomTemplate, nullptr);
    EXPECT_EQ(Room_Get(1)->roomTemplate->instanceCount, 1);

    // Assigning copies the settings into the destination, which keeps its name.
    EXPECT_EQ(Call("room_add").Real(), 2);
    // The destination is the first argument and the source the second, so room 2 takes over the
    // settings of room 0.
    Call("room_assign", {2, 0});
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Room_Get(2)->width, 900);
    EXPECT_EQ(Call("room_get_name", {2}).Text(), "__newroom2");

    // A missing source, a missing destination and a negative destination. They share one error
    // text and give no result.
    for (const auto& pair : {std::pair<double, double>{2, 9}, {9, 0}, {-1, 0}}) {
        const Result r = Call("room_assign", {pair.first, pair.second});
        EXPECT_TRUE(r.IsUndefined());
        EXPECT_TRUE(Reported(TakeError(), "Error assigning a room.")) << pair.first << " " << pair.second;
    }
}

TEST_F(ResourceObjectsRoomsTest, ADuplicatedRoomKeepsItsCamerasBeyondRoomEnd) {
    // The camera handling checked here is tried in the newer mode; TearDown puts the flag back.
    Version2Mode = 1;
    Room_New();
    Camera* kept = CameraManager_CreateCamera();
    Camera* other = CameraManager_CreateCamera();
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(other, nullptr);
    // Both cameras start as owned by a room, but a view names just one of them. The other shows
    // that duplicating releases the cameras that the copy uses and not every camera there is.
    kept->roomOwned = 1;
    other->roomOwned = 1;
    Room_Get(0)->views[5].camera = kept->id;
    const int32_t copy = static_cast<int32_t>(Call("room_duplicate", {0}).Real());
    ASSERT_EQ(copy, 1);
    EXPECT_EQ(Room_Get(copy)->views[5].camera, kept->id);
    // The camera is looked up again by its id, so the check sees the entry the manager holds now.
    EXPECT_EQ(CameraManager_GetCamera(kept->id)->roomOwned, 0);
    EXPECT_EQ(CameraManager_GetCamera(other->id)->roomOwned, 1);  // no view of the copy names it
}

TEST_F(ResourceObjectsRoomsTest, RoomInstanceAddAppendsToTheTemplateWithNewIds) {
    Room_New();
    // The counter is raised before it is used: from 100500 the first id is 100501 and the next
    // 100502.
    InstanceIdCounter = 100500;
    EXPECT_EQ(Call("room_instance_add", {0, 12.7, -3.2, 4}).Real(), 100501);
    EXPECT_EQ(Call("room_instance_add", {0, 0, 0, 5}).Real(), 100502);
    const RoomTemplate* t = Room_Get(0)->roomTemplate;
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->instanceCount, 2);
    // Positions are cut towards zero, not rounded down: 12.7 becomes 12 and -3.2 becomes -3, where
    // rounding down would give -4.
    EXPECT_EQ(t->instances[0].x, 12);
    EXPECT_EQ(t->instances[0].y, -3);
    EXPECT_EQ(t->instances[0].objectIndex, 4);
    EXPECT_EQ(t->instances[0].id, 100501);
    EXPECT_EQ(t->instances[1].objectIndex, 5);
    // Clearing the placed instances does nothing on this platform.
    EXPECT_TRUE(Call("room_instance_clear", {0}).IsUndefined());
    EXPECT_EQ(t->instanceCount, 2);
}

TEST_F(ResourceObjectsRoomsTest, TileColourWordsFollowTheLimitedAlpha) {
    Room_New();
    Background_New();
    struct Case {
        double alpha;
        uint32_t colour;
    };
    // Alpha is limited to 0..1, multiplied by 255 and cut to a whole number that becomes the top
    // byte above white. So 0.5 gives 127.5 and 0x7F, and 0.25 gives 63.75 and 0x3F, where rounding
    // would give 0x40; 2.0 counts as 1 and -1.0 as 0.
    const Case cases[] = {{2.0, 0xFFFFFFFFu}, {1.0, 0xFFFFFFFFu}, {-1.0, 0x00FFFFFFu},
                          {0.0, 0x00FFFFFFu}, {0.5, 0x7FFFFFFFu}, {0.25, 0x3FFFFFFFu}};
    for (const Case& k : cases) {
        const double id = Call("room_tile_add_ext", {0, 0, 1, 2, 16, 8, 100, 200, -5, 2, 3, k.alpha}).Real();
        // The template and its tile array are read again after each add, so nothing here depends
        // on the array staying where it was while it grows.
        const RoomTemplate* t = Room_Get(0)->roomTemplate;
        ASSERT_GT(t->tileCount, 0);
        // Tiles are appended, so the newest is the last; its id has to be the one the call
        // returned.
        const RoomTemplateTile& tile = t->tiles[t->tileCount - 1];
        EXPECT_EQ(tile.id, id);
        EXPECT_EQ(tile.colour, k.colour) << k.alpha;
        EXPECT_EQ(tile.xscale, 2.0f);
        EXPECT_EQ(tile.yscale, 3.0f);
    }
    // The counter is set so that the returned id is known in advance; like the instance counter it
    // is raised before use.
    TileIdCounter = 10000000;
    EXPECT_EQ(Call("room_tile_add", {0, 0, 1, 2, 16, 8, 100, 200, -5}).Real(), 10000001);
    const RoomTemplate* t = Room_Get(0)->roomTemplate;
    const RoomTemplateTile& plain = t->tiles[t->tileCount - 1];
    // The short form takes no scale or alpha. The tile must come out as if the long form had been
    // called with 1, 1 and 1.
    EXPECT_EQ(plain.colour, 0xFFFFFFFFu);
    EXPECT_EQ(plain.xscale, 1.0f);
    EXPECT_EQ(plain.yscale, 1.0f);
    EXPECT_EQ(plain.background, 0);
    EXPECT_EQ(plain.left, 1);
    EXPECT_EQ(plain.top, 2);
    EXPECT_EQ(plain.width, 16);
    EXPECT_EQ(plain.height, 8);
    EXPECT_EQ(plain.x, 100);
    EXPECT_EQ(plain.y, 200);
    EXPECT_EQ(plain.depth, -5);
    EXPECT_EQ(TakeError(), "");

    Call("room_tile_clear", {0});
    EXPECT_EQ(Room_Get(0)->roomTemplate->tileCount, 0);
}

TEST_F(ResourceObjectsRoomsTest, TilesNeedABackgroundAndARoom) {
    Room_New();
    Background_New();
    Background_New();
    // Backgrounds 0 and 1 were made and 1 deleted. The loop then covers a deleted slot, one past
    // the last and a negative index.
    Background_Delete(1);
    for (double background : {1.0, 2.0, -1.0}) {
        EXPECT_EQ(Call("room_tile_add", {0, background, 0, 0, 1, 1, 0, 0, 0}).Real(), -1) << background;
        EXPECT_TRUE(Reported(TakeError(), "Background does not exist.")) << background;
        EXPECT_EQ(Call("room_tile_add_ext", {0, background, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1}).Real(), -1);
        // TakeError cleared the state after the first call, so this report must come from the
        // extended form itself.
        EXPECT_TRUE(Reported(TakeError(), "Background does not exist.")) << background;
    }
    // A room that does not exist: -1 without a report.
    EXPECT_EQ(Call("room_tile_add", {3, 0, 0, 0, 1, 1, 0, 0, 0}).Real(), -1);
    EXPECT_EQ(Call("room_tile_add_ext", {3, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1}).Real(), -1);
    EXPECT_EQ(TakeError(), "");
    // None of the refused calls, neither those with a missing background nor those with a missing
    // room, left a tile in the one room there is.
    EXPECT_EQ(Room_Get(0)->roomTemplate->tileCount, 0);
}

}  // namespace test_resource_objects_rooms
