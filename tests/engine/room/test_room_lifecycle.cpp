// The room record: defaults, the working copy made from a room and its
// template, private template copies, stretched backgrounds and the entry's
// flag word, destruction with its Clean Up pass, templates grown at run time,
// activation moves and the room variables' view of the current room.
#include "tests/engine/room/LifecycleTestSupport.h"

#include <cstring>

namespace room_lifecycle {

using namespace roomtest;

// Adds source rooms to the base fixture, whose own room serves as the working copy. A room copied
// without ownsTemplate points at its source's template, so the sources have to live until the test
// body is over.
class RoomLifecycleTest : public RoomTest {
protected:
    // A source room with an owned template holding these placed instances.
    Room* MakeSource(const std::vector<RoomTemplateInstance>& placed, const std::vector<RoomTemplateTile>& tiles = {}) {
        Room* source = Room_Create();
        // EXPECT is used because the ASSERT macros return without a value and can't stand in a
        // function that returns a Room pointer.
        EXPECT_TRUE(Room_CreateBlankTemplate(source));
        EXPECT_TRUE(RoomTemplate_SetInstances(source->roomTemplate, placed.data(), int32_t(placed.size())));
        // Most callers pass no tiles, so setting an empty list with a count of 0 has to succeed
        // too.
        EXPECT_TRUE(RoomTemplate_SetTiles(source->roomTemplate, tiles.data(), int32_t(tiles.size())));
        m_sources.push_back(source);
        return source;
    }
    // Fields not given here keep the record's own defaults; a test that needs scale, colour or
    // code sets them on the result.
    static RoomTemplateInstance Placed(int32_t id, int32_t object, int32_t x = 0, int32_t y = 0) {
        RoomTemplateInstance r;
        r.id = id;
        r.objectIndex = object;
        r.x = x;
        r.y = y;
        return r;
    }
    void TearDown() override {
        // The sources go before the base class takes down what it set up.
        for (Room* r : m_sources) Room_Destroy(r);
        m_sources.clear();
        RoomTest::TearDown();
    }
    std::vector<Room*> m_sources;
};

// ---------------------------------------------------------------------------
// Defaults

TEST_F(RoomLifecycleTest, ANewRoomHasTheDefaults) {
    EXPECT_EQ(room->width, 640);
    EXPECT_EQ(room->height, 480);
    EXPECT_EQ(room->speed, 30);
    EXPECT_EQ(room->colour, 0xC0C0C0u);
    EXPECT_EQ(room->showColour, 1);
    EXPECT_EQ(room->persistent, 0);
    EXPECT_EQ(room->caption, nullptr);
    EXPECT_EQ(room->creationCodeEntry, nullptr);
    EXPECT_EQ(room->roomTemplate, nullptr);
    EXPECT_EQ(room->tileCache, -1);
    EXPECT_FALSE(room->viewsEnabled);
    EXPECT_FALSE(room->clearDisplayBuffer);
    EXPECT_FALSE(room->clearViewBackground);
    EXPECT_TRUE(room->inactiveOwnsInstances);
    // View and port are both 640 x 480, the size of the default room, so an untouched view shows
    // the room at a scale of one to one.
    for (const RoomView& v : room->views) {
        EXPECT_EQ(v.wview, 640.0f);
        EXPECT_EQ(v.hview, 480.0f);
        EXPECT_EQ(v.xport, 0);
        EXPECT_EQ(v.yport, 0);
        EXPECT_EQ(v.wport, 640);
        EXPECT_EQ(v.hport, 480);
        EXPECT_EQ(v.hborder, 32);
        EXPECT_EQ(v.vborder, 32);
        EXPECT_EQ(v.hspeed, -1);
        EXPECT_EQ(v.vspeed, -1);
        EXPECT_EQ(v.object, -1);
        EXPECT_EQ(v.surfaceId, -1);
        EXPECT_EQ(v.camera, -1);
    }
    for (const RoomBackground& b : room->backgrounds) {
        EXPECT_FALSE(b.visible);
        EXPECT_EQ(b.index, -1);
        EXPECT_TRUE(b.htiled && b.vtiled);
        EXPECT_EQ(b.xscale, 1.0f);
        EXPECT_EQ(b.blend, 0xFFFFFF);
        EXPECT_EQ(b.alpha, 1.0f);
    }
}

TEST_F(RoomLifecycleTest, ResetReturnsEverySettingAndDeletesTheInstances) {
    objects.Add(0);
    room->width = 100;
    room->speed = 5;
    // One plain number, one string, one view and one background are changed, so a reset that
    // misses a whole group of settings shows up here.
    Room_SetCaption(room, "Level");
    room->views[2].wport = 9;
    room->backgrounds[1].x = 30.0f;
    room->viewsEnabled = 1;
    CInstance* a = Room_AddInstance(room, 0, 0, 0);
    // The reset deletes the instance, so its id has to be read first; reading it through the
    // pointer afterwards would touch freed memory.
    const int32_t id = a->id;
    Room_Reset(room);
    EXPECT_EQ(room->width, 640);
    EXPECT_EQ(room->speed, 30);
    EXPECT_EQ(room->caption, nullptr);
    EXPECT_EQ(room->views[2].wport, 640);
    EXPECT_EQ(room->backgrounds[1].x, 0.0f);
    EXPECT_FALSE(room->viewsEnabled);
    EXPECT_EQ(room->activeInstances.count, 0);
    // An instance is reachable from the room's list, the id hash and its object's list. Deleting
    // it has to clear all three, or a later lookup would return a dangling pointer.
    EXPECT_EQ(InstanceHash::Find(id), nullptr);
    EXPECT_EQ(ObjectInstances_Count(0), 0);
}

// ---------------------------------------------------------------------------
// The working copy

TEST_F(RoomLifecycleTest, TheCopyMakesThePlacedInstancesAndSkipsNegativeObjects) {
    objects.Add(0, 10);
    // The second object has the lower depth, so the active list comes out in the opposite order to
    // the placed records.
    objects.Add(1, -5);
    RoomTemplateInstance first = Placed(100010, 0, 32, 48);
    // The record holds the index that Code_Add returns, and the checks below look the code up by
    // that index.
    first.creationCodeEntry = Code_Add(2, false);
    first.preCreateCodeEntry = Code_Add(3, false);
    // The record with object -1 sits in the middle on purpose: it must be skipped without ending
    // the loop, so 100012 is still made and createdCount is 2.
    Room* source = MakeSource({first, Placed(100011, -1), Placed(100012, 1, 1, 2)});
    source->speed = 60;
    Room_SetCaption(source, "Caves");

    // The last argument asks for the placed instances to be made; with false only the settings,
    // tiles and template come across.
    Room_CopyFrom(room, source, false, true);

    EXPECT_EQ(room->speed, 60);
    ASSERT_NE(room->caption, nullptr);
    EXPECT_STREQ(room->caption, "Caves");
    EXPECT_NE(room->caption, source->caption);  // a copy
    EXPECT_EQ(room->roomTemplate, source->roomTemplate);  // shared
    ASSERT_EQ(room->createdCount, 2);
    // createdIds keeps the order of the template, while the active list below is sorted by depth.
    EXPECT_EQ(room->createdIds[0], 100010);
    EXPECT_EQ(room->createdIds[1], 100012);
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{100012, 100010}));  // by depth
    CInstance* a = InstanceHash::Find(100010);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 32.0f);
    EXPECT_EQ(a->y, 48.0f);
    EXPECT_EQ(a->depth, 10.0f);
    EXPECT_EQ(Instance_CreationCode(a), Code_GetByIndex(first.creationCodeEntry));
    EXPECT_EQ(Instance_PreCreateCode(a), Code_GetByIndex(first.preCreateCodeEntry));
    EXPECT_NE(Instance_CreationCode(a), nullptr);
    EXPECT_EQ(Instance_CreationCode(InstanceHash::Find(100012)), nullptr);
    EXPECT_EQ(InstanceHash::Find(100011), nullptr);
    EXPECT_EQ(objects.Own(0), std::vector<CInstance*>{a});
    // No event runs in the copy: the Create events belong to the room start.
    EXPECT_TRUE(events.calls.empty());
}

TEST_F(RoomLifecycleTest, PlacedImageFieldsAndTheIdentityFlag) {
    objects.Add(0);
    // Only a scale of 1, 1 with angle 0 and colour 0xFFFFFFFF counts as identity. Each further
    // case departs from that in one field, so every part of the condition is tried by itself.
    struct Case {
        float xscale, yscale, angle;
        uint32_t colour;
        bool identity;
    };
    const Case cases[] = {
        {1, 1, 0, 0xFFFFFFFFu, true},   {2, 1, 0, 0xFFFFFFFFu, false}, {1, -1, 0, 0xFFFFFFFFu, false},
        {1, 1, 90, 0xFFFFFFFFu, false}, {1, 1, 0, 0x80FFFFFFu, false}, {1, 1, 0, 0xFF00FFFFu, false},
    };
    std::vector<RoomTemplateInstance> placed;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The id carries the case number, so the second loop can find each instance whatever its
        // place in the room's list.
        RoomTemplateInstance r = Placed(100100 + int32_t(i), 0);
        r.xscale = cases[i].xscale;
        r.yscale = cases[i].yscale;
        r.angle = cases[i].angle;
        r.colour = cases[i].colour;
        r.imageSpeed = 0.25f;
        r.imageIndex = 3;
        placed.push_back(r);
    }
    Room_CopyFrom(room, MakeSource(placed), false, true);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CInstance* inst = InstanceHash::Find(100100 + int32_t(i));
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ(inst->image_xscale, cases[i].xscale);
        EXPECT_EQ(inst->image_yscale, cases[i].yscale);
        EXPECT_EQ(inst->image_angle, cases[i].angle);
        // The placed colour packs alpha in the top 8 bits above a 24-bit blend: 0x80FFFFFF gives
        // blend 0xFFFFFF and alpha 128 / 255, about 0.5.
        EXPECT_EQ(inst->image_blend, cases[i].colour & 0xFFFFFFu);
        EXPECT_FLOAT_EQ(inst->image_alpha, float(cases[i].colour >> 24) / 255.0f);
        EXPECT_EQ(inst->image_speed, 0.25f);
        EXPECT_EQ(inst->image_index, 3.0f);
        EXPECT_EQ((inst->instanceFlags & kInstanceIdentityTransform) != 0, cases[i].identity);
    }
}

TEST_F(RoomLifecycleTest, TemplateTilesBecomeRunTimeTiles) {
    RoomTemplateTile t;
    t.x = 5;
    t.y = 6;
    t.background = 2;
    t.left = 16;
    t.top = 32;
    t.width = 8;
    t.height = 4;
    t.depth = 1000;
    t.id = 10000005;
    t.xscale = 2.0f;
    t.yscale = -1.0f;
    // The top byte 0x40 becomes alpha 64 / 255 and the remaining 0x123456 the blend. Nearly every
    // field has a value of its own, so two fields swapped in the conversion would be noticed.
    t.colour = 0x40123456u;
    Room_CopyFrom(room, MakeSource({}, {t}), false, true);
    ASSERT_EQ(room->tileCount, 1);
    const RoomTile& r = room->tiles[0];
    EXPECT_EQ(r.x, 5.0f);
    EXPECT_EQ(r.y, 6.0f);
    EXPECT_EQ(r.background, 2);
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.top, 32);
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.height, 4);
    EXPECT_EQ(r.depth, 1000.0f);
    EXPECT_EQ(r.id, 10000005);
    EXPECT_EQ(r.xscale, 2.0f);
    EXPECT_EQ(r.yscale, -1.0f);
    EXPECT_EQ(r.blend, 0x123456);
    EXPECT_FLOAT_EQ(r.alpha, 64.0f / 255.0f);
    EXPECT_EQ(r.visible, 1);
}

TEST_F(RoomLifecycleTest, ARoomThatOwnsItsTemplateGetsAPrivateCopy) {
    objects.Add(0);
    Room* source = MakeSource({Placed(100001, 0)});
    // The speed is set on the template and not on the room, to show that the template's own
    // settings are duplicated along with its lists.
    source->roomTemplate->speed = 45;
    // This has to be set before the copy, which reads it to choose between duplicating the
    // template and sharing the source's pointer.
    room->ownsTemplate = true;
    Room_CopyFrom(room, source, false, false);
    ASSERT_NE(room->roomTemplate, nullptr);
    EXPECT_NE(room->roomTemplate, source->roomTemplate);
    EXPECT_EQ(room->roomTemplate->speed, 45);
    ASSERT_EQ(room->roomTemplate->instanceCount, 1);
    EXPECT_EQ(room->roomTemplate->instances[0].id, 100001);
    // A new template with the old instance array would not be enough: growing or freeing the array
    // through one room would then damage the other.
    EXPECT_NE(room->roomTemplate->instances, source->roomTemplate->instances);
    // Adding to the copy leaves the source alone.
    Room_TemplateAddInstance(room, 1, 1, 0);
    EXPECT_EQ(room->roomTemplate->instanceCount, 2);
    EXPECT_EQ(source->roomTemplate->instanceCount, 1);
    EXPECT_EQ(room->activeInstances.count, 0);  // no instances without the flag
}

TEST_F(RoomLifecycleTest, WithoutCreatingInstancesTheTilesAreCopiedAsTheyAre) {
    Room* source = MakeSource({});
    RoomTile tile;
    tile.depth = 7.0f;
    tile.visible = 0;
    // This tile goes into the source's run-time list, not its template. Without the instance flag
    // the copy takes that list, so the id and the hidden state survive, whereas tiles built from a
    // template come out visible.
    Room_TileAdd(source, tile);
    Room_CopyFrom(room, source, false, false);
    ASSERT_EQ(room->tileCount, 1);
    EXPECT_EQ(room->tiles[0].id, source->tiles[0].id);
    EXPECT_EQ(room->tiles[0].visible, 0);
    EXPECT_NE(room->tiles, source->tiles);
}

TEST_F(RoomLifecycleTest, TheCopyTakesCopiesOfTheSourcesInstances) {
    objects.Add(0, 3);
    Room* source = MakeSource({});
    CInstance* active = Room_AddInstance(source, 4, 5, 0);
    CInstance* asleep = Room_AddInstance(source, 6, 7, 0);
    // True asks for deactivation. It only marks the instance; Room_ApplyActivation then moves it
    // to the inactive list, so the source has one instance in each list.
    asleep->SetActivationFlag(true);
    Room_ApplyActivation(source);
    // Changed after creation, so the copy can only have this angle if it was taken from the
    // instance and not made afresh from the object.
    active->image_angle = 45.0f;
    // Taken while just the originals are entered. The copies keep the same ids, so the hash has to
    // hold two instances under one id and grow by 2, not replace the first.
    const int32_t hashed = InstanceHash::Count();

    Room_CopyFrom(room, source, false, true);
    EXPECT_EQ(ActiveIds(room), std::vector<int32_t>{active->id});
    EXPECT_EQ(InactiveIds(room), std::vector<int32_t>{asleep->id});
    const CInstance* copy = room->activeInstances.first;
    EXPECT_NE(copy, active);
    EXPECT_EQ(copy->x, 4.0f);
    EXPECT_EQ(copy->depth, 3.0f);
    EXPECT_EQ(copy->image_angle, 45.0f);
    EXPECT_NE(room->inactiveInstances.first, asleep);
    EXPECT_EQ(InstanceHash::Count(), hashed + 2);  // both copies entered
}

TEST_F(RoomLifecycleTest, CopiedViewsKeepTheirSurfaceAndFindTheirCamera) {
    Version2Mode = 1;
    Room* source = MakeSource({});
    // Camera 7 is the only one that exists. View 1 asks for 8, which can't be found, so its copy
    // gets -1 and not a stale id.
    services.existingCameras = {7};
    source->views[0].camera = 7;
    source->views[1].camera = 8;  // gone
    source->views[0].surfaceId = 3;
    source->views[0].wview = 320.0f;
    // The surface belongs to the room copied into: its 11 has to survive, and the source's 3 must
    // not replace it, although the rest of the view, such as wview, is taken over.
    room->views[0].surfaceId = 11;
    Room_CopyFrom(room, source, false, false);
    EXPECT_EQ(room->views[0].camera, 7);
    EXPECT_EQ(room->views[1].camera, -1);
    EXPECT_EQ(room->views[0].surfaceId, 11);
    EXPECT_EQ(room->views[0].wview, 320.0f);
}

// ---------------------------------------------------------------------------
// Settings from the data file entry

TEST_F(RoomLifecycleTest, TheFlagWordSetsViewsAndClearing) {
    struct Case {
        uint16_t flags;
        bool views, clearDisplay, clearViewBackground;
    };
    // Bit 0 turns views on and bit 1 clears the display. Bit 2 works the other way round: when set
    // it turns clearing the view background off, so 0b000 leaves that on and 0b111 switches it
    // off.
    const Case cases[] = {
        {0b000, false, false, true},
        {0b100, false, false, false},
        {0b001, true, false, true},
        {0b011, true, true, true},
        {0b111, true, true, false},
    };
    // The same room is used throughout, so a flag word has to switch settings back as well as on:
    // after 0b100 the word 0b001 must restore clearViewBackground.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Room_SetFlags(room, c.flags);
        EXPECT_EQ(room->viewsEnabled != 0, c.views);
        EXPECT_EQ(room->clearDisplayBuffer, c.clearDisplay);
        EXPECT_EQ(room->clearViewBackground, c.clearViewBackground);
    }
}

TEST_F(RoomLifecycleTest, AStretchedBackgroundFillsTheRoom) {
    // The scale is room size over background size on each axis: 640 / 320 = 2 and 480 / 60 = 8.
    // Background 5 has width 0, which can't be divided by, so only its y scale changes.
    services.backgroundSizes[4] = {320, 240};
    services.backgroundSizes[5] = {0, 60};
    struct Case {
        int32_t background;
        float xscale, yscale;
    };
    const Case cases[] = {
        {4, 2.0f, 2.0f},   // 320 x 240 in 640 x 480
        {5, 1.0f, 8.0f},   // a width of 0 leaves the x scale
        {9, 1.0f, 1.0f},   // no such background: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        // The slot is made new for each case, or the unknown background 9 would show the scale
        // left by the case before.
        room->backgrounds[3] = RoomBackground();
        room->backgrounds[3].index = c.background;
        Room_StretchBackground(room, 3);
        EXPECT_EQ(room->backgrounds[3].xscale, c.xscale);
        EXPECT_EQ(room->backgrounds[3].yscale, c.yscale);
    }
    Room_StretchBackground(room, 8);  // no slot 8: nothing, no read outside the slots
}

TEST_F(RoomLifecycleTest, TheCreationCodeIsRegisteredAndItsNameIsEmpty) {
    Room_SetCreationCode(room, 4);
    EXPECT_EQ(room->creationCode, 4);
    ASSERT_NE(room->creationCodeEntry, nullptr);
    EXPECT_EQ(room->creationCodeEntry->index, 4);
    ASSERT_NE(room->creationCodeName, nullptr);
    EXPECT_STREQ(room->creationCodeName, "");
    // A negative code means none, so the entry from the first call has to be dropped, not left
    // pointing at code 4.
    Room_SetCreationCode(room, -1);
    EXPECT_EQ(room->creationCode, -1);
    EXPECT_EQ(room->creationCodeEntry, nullptr);
}

// ---------------------------------------------------------------------------
// Destruction

TEST_F(RoomLifecycleTest, DestroyingARoomRunsCleanUpOnItsLiveNonPersistentInstancesWithTheRoomCurrent) {
    // The Clean Up pass on destruction runs only in this mode; the next test leaves it off and
    // expects no events.
    Version2Mode = 1;
    objects.Add(0);
    objects.Add(1, 0, kObjectDefVisible | kObjectDefPersistent);
    Room* doomed = Room_Create();
    CInstance* plain = Room_AddInstance(doomed, 0, 0, 0);
    Room_AddInstance(doomed, 0, 0, 1);  // persistent
    CInstance* destroyed = Room_AddInstance(doomed, 0, 0, 0);
    // The mark alone excludes this instance: it is still in the room's list when the room is
    // destroyed.
    destroyed->instanceFlags |= kInstanceMarkedForDestruction;
    CInstance* asleep = Room_AddInstance(doomed, 0, 0, 0);
    // The flag is set directly and the instance isn't moved to the inactive list, so the pass has
    // to test the flag and can't rely on which list it walks.
    asleep->instanceFlags |= kInstanceDeactivated;
    // Kept because the instance no longer exists once its room is destroyed.
    const int32_t plainId = plain->id;
    std::vector<Room*> currentDuringEvents;
    // Code in a Clean Up event may read the room variables, so CurrentRoom has to be the doomed
    // room while it runs and go back to the earlier one afterwards.
    events.onEvent = [&](CInstance*, int32_t, int32_t) { currentDuringEvents.push_back(CurrentRoom); };

    Room_Destroy(doomed);
    EXPECT_EQ(events.Selves(kEventCleanUp), std::vector<int32_t>{plainId});
    EXPECT_EQ(currentDuringEvents, std::vector<Room*>{doomed});
    EXPECT_EQ(CurrentRoom, room);  // restored
    // Skipping the event doesn't spare an instance: the persistent, marked and deactivated ones
    // are deleted with the room as well.
    EXPECT_EQ(InstanceHash::Count(), 0);
}

TEST_F(RoomLifecycleTest, OutsideTheLayerModelDestructionRunsNoCleanUp) {
    objects.Add(0);
    Room* doomed = Room_Create();
    Room_AddInstance(doomed, 0, 0, 0);
    Room_Destroy(doomed);
    EXPECT_TRUE(events.calls.empty());
}

TEST_F(RoomLifecycleTest, PersistentCleanUpRunsOnPersistentInstancesOnly) {
    objects.Add(0);
    objects.Add(1, 0, kObjectDefVisible | kObjectDefPersistent);
    Room_AddInstance(room, 0, 0, 0);
    CInstance* keeper = Room_AddInstance(room, 0, 0, 1);
    CInstance* leaving = Room_AddInstance(room, 0, 0, 1);
    Command_DestroyInstance(leaving);  // its Clean Up ran already
    // Destroying the instance already recorded its Clean Up. With the record emptied, a second run
    // for it would show up beside the keeper's.
    events.calls.clear();
    Room_RunPersistentCleanUp(room);
    EXPECT_EQ(events.Selves(kEventCleanUp), std::vector<int32_t>{keeper->id});
}

// ---------------------------------------------------------------------------
// Templates grown at run time

TEST_F(RoomLifecycleTest, InstanceAddOnARoomWithoutInstancesGivesOneRecord) {
    // The counter holds the last id given out, so the next one is 100041 + 1 and the counter ends
    // on it.
    InstanceIdCounter = 100041;
    // The room has no template yet, so the call makes one that the room owns. Positions are cut
    // toward zero: 12.9 gives 12 and -3.7 gives -3, where rounding down would give -4.
    const int32_t id = Room_TemplateAddInstance(room, 12.9f, -3.7f, 2);
    EXPECT_EQ(id, 100042);
    EXPECT_EQ(InstanceIdCounter, 100042);
    ASSERT_NE(room->roomTemplate, nullptr);
    EXPECT_TRUE(room->ownsTemplate);
    ASSERT_EQ(room->roomTemplate->instanceCount, 1);
    const RoomTemplateInstance& r = room->roomTemplate->instances[0];
    EXPECT_EQ(r.x, 12);
    EXPECT_EQ(r.y, -3);
    EXPECT_EQ(r.objectIndex, 2);
    EXPECT_EQ(r.id, 100042);
    EXPECT_EQ(r.xscale, 1.0f);
    EXPECT_EQ(r.yscale, 1.0f);
    EXPECT_EQ(r.imageSpeed, 1.0f);
    EXPECT_EQ(r.imageIndex, 0);
    EXPECT_EQ(r.colour, 0xFFFFFFFFu);
    EXPECT_EQ(r.angle, 0.0f);
    // No code: the first entry of the code table must not run for it.
    EXPECT_EQ(r.creationCodeEntry, -1);
    EXPECT_EQ(r.preCreateCodeEntry, -1);

    // Adding grows the array, so the first record has to be carried over and the new one put after
    // it.
    const int32_t second = Room_TemplateAddInstance(room, 0, 0, 3);
    EXPECT_EQ(second, 100043);
    ASSERT_EQ(room->roomTemplate->instanceCount, 2);
    EXPECT_EQ(room->roomTemplate->instances[0].id, 100042);  // kept
    EXPECT_EQ(room->roomTemplate->instances[1].objectIndex, 3);
}

TEST_F(RoomLifecycleTest, AnAddedPlacedInstanceStartsWithoutCode) {
    objects.Add(0);
    // With real code at position 0, a record whose code fields were left at 0 instead of -1 would
    // pick it up, and the null checks below would fail.
    Code_Add(0, false);  // code table position 0 exists
    Room* source = Room_Create();
    // This room isn't built by MakeSource, so it is listed by hand for TearDown to destroy.
    m_sources.push_back(source);
    const int32_t id = Room_TemplateAddInstance(source, 0, 0, 0);
    Room_CopyFrom(room, source, false, true);
    CInstance* inst = InstanceHash::Find(id);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(Instance_CreationCode(inst), nullptr);
    EXPECT_EQ(Instance_PreCreateCode(inst), nullptr);
}

TEST_F(RoomLifecycleTest, TemplateTilesTakeConsecutiveIdsAndCanBeCleared) {
    TileIdCounter = 10000020;
    // The part of the background (left, top, width, height) comes before the place in the room. In
    // the second call left is 16 and x is 26, so mixing up the two would be seen.
    EXPECT_EQ(Room_AddLegacyTile(room, 1, 0, 0, 16, 16, 10, 20, 100, 1.0f, 1.0f, 0xFFFFFFFFu), 10000021);
    EXPECT_EQ(Room_AddLegacyTile(room, 2, 16, 0, 16, 16, 26, 20, 100, 2.0f, 1.0f, 0x80FF0000u), 10000022);
    ASSERT_EQ(room->roomTemplate->tileCount, 2);
    EXPECT_EQ(room->roomTemplate->tiles[1].background, 2);
    EXPECT_EQ(room->roomTemplate->tiles[1].x, 26);
    EXPECT_EQ(room->roomTemplate->tiles[1].colour, 0x80FF0000u);
    // Clearing also drops the array pointer, so nothing is left that a later add or the template's
    // destruction could use after it was freed.
    Room_TemplateClearTiles(room);
    EXPECT_EQ(room->roomTemplate->tileCount, 0);
    EXPECT_EQ(room->roomTemplate->tiles, nullptr);
}

// ---------------------------------------------------------------------------
// Per frame

TEST_F(RoomLifecycleTest, BackgroundsScrollByTheirSpeeds) {
    // Slots 0 and 7 are the first and last, so a loop that misses either end fails. Neither is
    // visible, so hidden backgrounds scroll as well. After two calls the positions are 2 x 1.5 = 3
    // and 2 x -2 = -4.
    room->backgrounds[0].hspeed = 1.5f;
    room->backgrounds[7].vspeed = -2.0f;
    Room_ScrollBackgrounds(room);
    Room_ScrollBackgrounds(room);
    EXPECT_EQ(room->backgrounds[0].x, 3.0f);
    EXPECT_EQ(room->backgrounds[7].y, -4.0f);
    EXPECT_EQ(room->backgrounds[3].x, 0.0f);
}

TEST_F(RoomLifecycleTest, ActivationMovesInstancesBetweenTheListsAndTheObjectLists) {
    objects.Add(0);
    CInstance* a = Room_AddInstance(room, 0, 0, 0);
    CInstance* b = Room_AddInstance(room, 0, 0, 0);
    CInstance* c = Room_AddInstance(room, 0, 0, 0);
    // c is marked before a, yet a comes first in the inactive list: the move follows the order of
    // the active list, not the order of marking.
    c->SetActivationFlag(true);
    a->SetActivationFlag(true);
    Room_ApplyActivation(room);
    EXPECT_EQ(ActiveIds(room), std::vector<int32_t>{b->id});
    EXPECT_EQ(InactiveIds(room), (std::vector<int32_t>{a->id, c->id}));  // list order
    EXPECT_EQ(objects.Own(0), std::vector<CInstance*>{b});
    EXPECT_EQ(room->inactiveInstances.count, 2);

    // Coming back puts c after b in both the room's list and the object's list, and a, still
    // marked, has to stay where it is.
    c->SetActivationFlag(false);
    Room_ApplyActivation(room);
    EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id, c->id}));
    EXPECT_EQ(InactiveIds(room), std::vector<int32_t>{a->id});
    EXPECT_EQ(objects.Own(0), (std::vector<CInstance*>{b, c}));
}

TEST_F(RoomLifecycleTest, TheRoomVariablesChangeTheCurrentRoomInPlace) {
    Room_InstallVariableServices();
    RoomSettings* s = VariableServices_Rooms().Settings();
    // The service returns the room's own settings and not a copy, so the writes through s below
    // change the room directly.
    EXPECT_EQ(s, static_cast<RoomSettings*>(room));
    s->width = 1024;
    s->views[3].xport = 12;
    EXPECT_EQ(room->width, 1024);
    EXPECT_EQ(room->views[3].xport, 12);
    // The current room is looked up on each call, so without one the answer is null and not the
    // room seen last.
    CurrentRoom = nullptr;
    EXPECT_EQ(VariableServices_Rooms().Settings(), nullptr);
    // Set again before the removal, because with no current room the last check would pass even if
    // the service were still installed.
    CurrentRoom = room;
    Room_RemoveVariableServices();
    EXPECT_NE(VariableServices_Rooms().Settings(), static_cast<RoomSettings*>(room));
}

}  // namespace room_lifecycle
