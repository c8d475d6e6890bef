// Rooms read from writer-made data files: the whole ROOM entry (settings,
// background and view slots, placed instances with their registered code,
// tiles) and its faults, and a game of two rooms whose persistent instance is
// carried from the first room into the second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/RunState.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/Room.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTiles.h"
#include "engine/room/SpatialIndex.h"
#include "tests/tools/datafile/ResourceTestSupport.h"

namespace room_datafile {

using dftest::ChunkData;
using dftest::g_console;
using dftest::Get32;
using dftest::Put32;
using Bytes = std::vector<uint8_t>;

// Adds nothing to the base fixture except a suite name of its own. The tests in it build a
// description, write it to bytes, load those bytes and then look at the room store or at the text
// in g_console.
class RoomDataFileTest : public dftest::ResourceLoadTest {};

// Gives nearly every setting a value of its own, so a field read from the wrong offset shows up as
// a wrong number. It names o_player, so it has to be passed through WithPlayer, which defines that
// object. TheWholeRoomEntryIsRead repeats these numbers and must change with them.
RoomDesc FullRoom() {
    RoomDesc r;
    r.name = "r_full";
    r.caption = "Full";
    r.width = 800;
    r.height = 600;
    r.speed = 50;
    r.colour = 0x336699;
    r.creationCode = "code3";
    // Two bits are set, yet the load test expects three booleans to be true, so not each of them
    // stands for a set bit of its own.
    r.flags = 0b011;
    RoomBackgroundDesc b0;
    b0.visible = true;
    b0.foreground = true;
    b0.background = ResourceRef::Index(4);
    b0.x = -8;
    b0.y = 16;
    // Only htiled is turned off; vtiled keeps its default, which the load test expects to be true.
    // The two can then not be swapped unnoticed.
    b0.htiled = false;
    b0.hspeed = 2;
    b0.vspeed = -3;
    RoomBackgroundDesc b1;
    // An index of -1 is a slot without a background and has to come back as -1.
    b1.background = ResourceRef::Index(-1);
    r.backgrounds = {b0, b1};
    RoomViewDesc v0;
    v0.visible = true;
    v0.x = 10;
    v0.y = 20;
    v0.width = 320;
    v0.height = 240;
    v0.portX = 1;
    v0.portY = 2;
    v0.portWidth = 640;
    v0.portHeight = 480;
    v0.hborder = 64;
    v0.vborder = 48;
    v0.hspeed = 4;
    v0.vspeed = 5;
    v0.object = "o_player";
    // The second view is left at its defaults and must load with object -1, where the first
    // resolves its object name to 0.
    r.views = {v0, RoomViewDesc{}};
    RoomInstanceDesc in;
    in.x = 5;
    in.y = 6;
    in.object = "o_player";
    in.id = 100007;
    in.creationCode = "code1";
    in.preCreateCode = "code2";
    // An instance without code of either kind; its creationCodeEntry has to load as -1.
    RoomInstanceDesc bare;
    bare.object = "o_player";
    bare.id = 100008;
    r.instances = {in, bare};
    RoomTileDesc t;
    t.x = 32;
    t.y = 48;
    t.background = ResourceRef::Index(4);
    t.left = 16;
    t.top = 0;
    t.width = 16;
    t.height = 8;
    t.depth = 1000000;
    t.id = 10000042;
    // Only xscale is set, so the loaded yscale of 1.0 has to come from the default.
    t.xscale = 2.0f;
    t.colour = 0x7F00FF00;
    r.tiles = {t};
    return r;
}

// The order of the objects matters: o_player gets index 0 and o_wall index 1, and the tests use
// the 0 directly. The depths -5 and 10 also decide the order in which the two-room test expects
// the active instances.
ResourceSections WithPlayer(std::vector<RoomDesc> rooms) {
    ResourceSections s;
    ObjectDesc player;
    player.name = "o_player";
    player.persistent = true;
    player.depth = -5;
    ObjectDesc wall;
    wall.name = "o_wall";
    wall.depth = 10;
    s.objects = {player, wall};
    s.rooms = std::move(rooms);
    return s;
}

TEST_F(RoomDataFileTest, TheWholeRoomEntryIsRead) {
    GameDescription d = Describe(WithPlayer({FullRoom()}));
    // Both header values lie above the highest ids placed in the room (100008 and 10000042), so
    // the counters checked below can only match if they are taken from the header.
    d.header.lastInstanceId = 100010;
    d.header.lastTileId = 10000050;
    ASSERT_TRUE(LoadResources(Write(d))) << g_console;
    const Room* r = Room_Get(0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "r_full");
    EXPECT_STREQ(Room_GetName(0), "r_full");
    EXPECT_STREQ(r->caption, "Full");
    EXPECT_EQ(r->width, 800);
    EXPECT_EQ(r->speed, 50);
    EXPECT_EQ(r->colour, 0x336699u);
    EXPECT_TRUE(r->viewsEnabled);
    EXPECT_TRUE(r->clearDisplayBuffer);
    EXPECT_TRUE(r->clearViewBackground);
    ASSERT_NE(r->creationCodeEntry, nullptr);
    EXPECT_EQ(r->creationCodeEntry->index, 3);
    EXPECT_EQ(InstanceIdCounter, 100010);
    EXPECT_EQ(TileIdCounter, 10000050);

    const RoomBackground& b = r->backgrounds[0];
    EXPECT_TRUE(b.visible);
    EXPECT_TRUE(b.foreground);
    EXPECT_EQ(b.index, 4);
    EXPECT_EQ(b.x, -8.0f);
    EXPECT_EQ(b.y, 16.0f);
    EXPECT_FALSE(b.htiled);
    EXPECT_TRUE(b.vtiled);
    EXPECT_EQ(b.hspeed, 2.0f);
    EXPECT_EQ(b.vspeed, -3.0f);
    // FullRoom sets neither blend nor alpha, so this line and the next check the defaults.
    EXPECT_EQ(b.blend, 0xFFFFFF);
    EXPECT_EQ(b.alpha, 1.0f);
    EXPECT_EQ(r->backgrounds[1].index, -1);

    const RoomView& v = r->views[0];
    EXPECT_TRUE(v.visible);
    EXPECT_EQ(v.xview, 10.0f);
    EXPECT_EQ(v.yview, 20.0f);
    EXPECT_EQ(v.wview, 320.0f);
    EXPECT_EQ(v.hview, 240.0f);
    EXPECT_EQ(v.xport, 1);
    EXPECT_EQ(v.yport, 2);
    EXPECT_EQ(v.wport, 640);
    EXPECT_EQ(v.hborder, 64);
    EXPECT_EQ(v.vborder, 48);
    EXPECT_EQ(v.hspeed, 4);
    EXPECT_EQ(v.vspeed, 5);
    // The description gives the name o_player; the file carries the index it resolves to, 0.
    EXPECT_EQ(v.object, 0);
    EXPECT_EQ(v.angle, 0.0f);
    EXPECT_EQ(r->views[1].object, -1);

    ASSERT_NE(r->roomTemplate, nullptr);
    EXPECT_EQ(r->roomTemplate->speed, 50);
    ASSERT_EQ(r->roomTemplate->instanceCount, 2);
    const RoomTemplateInstance& in = r->roomTemplate->instances[0];
    EXPECT_EQ(in.id, 100007);
    // creationCode keeps the code index from the file, while creationCodeEntry is itself an index
    // that Code_GetByIndex turns into the entry. For "code1" the path through the entry has to
    // lead back to 1.
    EXPECT_EQ(in.creationCode, 1);
    EXPECT_EQ(in.preCreateCode, 2);
    ASSERT_NE(Code_GetByIndex(in.creationCodeEntry), nullptr);
    EXPECT_EQ(Code_GetByIndex(in.creationCodeEntry)->index, 1);
    EXPECT_EQ(Code_GetByIndex(in.preCreateCodeEntry)->index, 2);
    EXPECT_EQ(r->roomTemplate->instances[1].creationCodeEntry, -1);

    ASSERT_EQ(r->roomTemplate->tileCount, 1);
    const RoomTemplateTile& t = r->roomTemplate->tiles[0];
    EXPECT_EQ(t.x, 32);
    EXPECT_EQ(t.y, 48);
    EXPECT_EQ(t.background, 4);
    EXPECT_EQ(t.left, 16);
    EXPECT_EQ(t.width, 16);
    EXPECT_EQ(t.height, 8);
    EXPECT_EQ(t.depth, 1000000);
    EXPECT_EQ(t.id, 10000042);
    EXPECT_EQ(t.xscale, 2.0f);
    EXPECT_EQ(t.yscale, 1.0f);
    EXPECT_EQ(t.colour, 0x7F00FF00u);
}

// Each of the ten records carries its own position as its value. Slot 7, the last one, must
// therefore hold 7; an 8 or 9 there would mean that a surplus record had overwritten it.
TEST_F(RoomDataFileTest, MoreThanEightBackgroundOrViewRecordsAreIgnoredBeyondTheSlots) {
    RoomDesc r;
    r.name = "r_many";
    for (int i = 0; i < 10; ++i) {
        RoomBackgroundDesc b;
        b.background = ResourceRef::Index(i);
        r.backgrounds.push_back(b);
        RoomViewDesc v;
        v.x = i;
        r.views.push_back(v);
    }
    ASSERT_TRUE(LoadResources(Write(Describe(WithPlayer({r}))))) << g_console;
    const Room* room = Room_Get(0);
    EXPECT_EQ(room->backgrounds[7].index, 7);
    EXPECT_EQ(room->views[7].xview, 7.0f);
}

// Faults of the entry's lists: each fails the load with a line naming the
// list, and nothing is read outside the file.
TEST_F(RoomDataFileTest, ACorruptListFailsTheLoadNamingIt) {
    struct Case {
        const char* name;
        uint32_t listField;  // offset of the list's field in the entry
        bool patchRecord;    // patch the first record's offset, else the count
        const char* expected;
    };
    const Case cases[] = {
        {"background count beyond the file", 40, false, "room backgrounds"},
        {"background record outside the file", 40, true, "room backgrounds"},
        {"view count beyond the file", 44, false, "room views"},
        {"view record outside the file", 44, true, "room views"},
        {"tile count beyond the file", 52, false, "room tiles"},
        {"tile record outside the file", 52, true, "room tiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the previous case left behind. Without clearing the console, an earlier
        // message with the same list name could satisfy the search below.
        FreeTables();
        g_console.clear();
        Bytes bytes = Write(Describe(WithPlayer({FullRoom()})));
        // Follows the offsets down to the list: the chunk data starts with the room count, the
        // word at +4 is the file offset of the first entry, and the entry's field holds the file
        // offset of the list. The list is a count followed by record offsets.
        const size_t data = ChunkData(bytes, "ROOM");
        const size_t entry = Get32(bytes, data + 4);
        const size_t list = Get32(bytes, entry + c.listField);
        // The record offset is set to the last four bytes of the file, so the record starts inside
        // the file but runs past its end. The count 0x20000000 would need 2 GiB for its offsets
        // alone.
        if (c.patchRecord)
            Put32(bytes, list + 4, uint32_t(bytes.size()) - 4);
        else
            Put32(bytes, list, 0x20000000u);
        EXPECT_FALSE(LoadResources(bytes));
        EXPECT_NE(g_console.find(c.expected), std::string::npos) << g_console;
    }
}

TEST_F(RoomDataFileTest, ABadPreCreateCodeIndexFailsTheLoad) {
    RoomDesc r = FullRoom();
    // Index gives a plain number instead of a name to look up, so the value reaches the file and
    // it is the loader that has to refuse it.
    r.instances[0].preCreateCode = ResourceRef::Index(60);
    EXPECT_FALSE(LoadResources(Write(Describe(WithPlayer({r})))));
    EXPECT_NE(g_console.find("room instance pre-create code: code index 60"), std::string::npos) << g_console;
}

// ---------------------------------------------------------------------------
// Two rooms and a persistent instance

class EventLog final : public RoomEventDispatcher {
public:
    // One entry per event, in the order of dispatch, so that a single comparison checks both the
    // events and their sequence.
    std::vector<std::string> lines;
    // Writes type.subtype@id, for example "7.5@100001". The second instance is ignored.
    void Perform(CInstance* self, CInstance*, int32_t type, int32_t subtype) override {
        lines.push_back(std::to_string(type) + "." + std::to_string(subtype) + "@" + std::to_string(self->id));
    }
    // Answers yes for every event, so a caller that asks first is not turned away and the log
    // stays complete.
    bool HasEvent(CInstance*, int32_t, int32_t) override { return true; }
};

TEST_F(RoomDataFileTest, TwoWriterMadeRoomsSwitchAndCarryAPersistentInstanceAcross) {
    RoomDesc first;
    first.name = "r_first";
    RoomInstanceDesc player;
    player.object = "o_player";
    player.id = 100001;
    player.x = 16;
    RoomInstanceDesc wall;
    wall.object = "o_wall";
    wall.id = 100002;
    first.instances = {player, wall};
    RoomDesc second;
    second.name = "r_second";
    RoomInstanceDesc wall2;
    wall2.object = "o_wall";
    wall2.id = 100003;
    second.instances = {wall2};
    GameDescription d = Describe(WithPlayer({first, second}), 17, 1);
    // The order is given by name and decides both Room_First and the target of
    // Command_GotoNextRoom.
    d.header.roomOrder = {"r_first", "r_second"};
    d.header.lastInstanceId = 100003;
    ASSERT_TRUE(LoadResources(Write(d))) << g_console;

    EventLog events;
    // The dispatcher is a local object, so the old one has to be put back before this function
    // returns.
    RoomEventDispatcher* oldEvents = RoomEvents_SetDispatcher(&events);
    const int32_t firstRoom = Room_First();
    ASSERT_EQ(firstRoom, 0);
    ASSERT_TRUE(Room_StartRoom(firstRoom, true));
    ASSERT_EQ(CurrentRoomIndex, 0);
    CInstance* traveller = InstanceHash::Find(100001);
    ASSERT_NE(traveller, nullptr);
    EXPECT_TRUE(traveller->IsPersistent());
    EXPECT_EQ(traveller->depth, -5.0f);
    // Moves the instance away from its placed x of 16. Finding 123 after the switch shows that the
    // live instance was carried over and not built again from the room's data.
    traveller->x = 123.0f;

    // This only records the target in PendingRoom; the change itself happens in
    // Room_SwitchToPending.
    Command_GotoNextRoom();
    ASSERT_EQ(PendingRoom, 1);
    // Drops the events of starting the first room, so the list below holds those of the switch
    // alone.
    events.lines.clear();
    Room_SwitchToPending();

    EXPECT_EQ(CurrentRoomIndex, 1);
    EXPECT_EQ(PendingRoom, kPendingRoomNone);
    std::vector<int32_t> ids;
    for (CInstance* i = CurrentRoom->activeInstances.first; i; i = i->next) ids.push_back(i->id);
    EXPECT_EQ(ids, (std::vector<int32_t>{100001, 100003}));  // by depth: -5, then 10
    CInstance* arrived = InstanceHash::Find(100001);
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->x, 123.0f);
    // The wall of the first room is not persistent and has to be gone from the id table.
    EXPECT_EQ(InstanceHash::Find(100002), nullptr);
    // Exactly one o_player, and the same one that the id table finds: the carried instance is
    // neither lost from its object's list nor entered twice.
    EXPECT_EQ(ObjectInstances_Count(0), 1);
    EXPECT_EQ(ObjectInstances_At(0, 0), arrived);
    // Room End in the first room, Create only for the second room's own instance.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"7.5@100001", "7.5@100002", "14.0@100003", "0.0@100003",
                                                      "7.4@100001", "7.4@100003"}));

    // Starting and switching rooms fills process-wide state: working copies, carried instances,
    // the id table, object lists and the spatial index. It is emptied here so that later tests in
    // the same process do not meet these instances.
    RoomWorkingCopies_Free();
    RoomSwitch_FreeCarried();
    InstanceHash::Table().Clear(kHashClearKeep);
    DeferredLists_Free();
    SpatialIndex_Shutdown();
    ObjectInstances_Free();
    RoomEvents_SetDispatcher(oldEvents);
    PendingRoom = kPendingRoomNone;
    CurrentRoomIndex = -1;
}

}  // namespace room_datafile
