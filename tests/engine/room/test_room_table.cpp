// The room table: the room order, new rooms' defaults, duplicates and
// assignments with templates of their own, and the shut-down of the table.
#include <gtest/gtest.h>

#include "engine/code/RunState.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"

namespace room_table {

// Rooms, their order and the current room are global state, so the fixture empties them both
// before and after each test. Tests rely on that: the first Room_New gives index 0, the next 1,
// and counts start from nothing.
class RoomTableTest : public ::testing::Test {
protected:
    void SetUp() override { Room_ClearAll(); }
    void TearDown() override { Room_ClearAll(); }
};

TEST_F(RoomTableTest, RoomOrderNextAndPrevious) {
    const int32_t order[] = {4, 2, 7};
    Room_SetOrder(order, 3);
    struct Case {
        int32_t room, next, previous;
    };
    // -1 stands for no neighbour: 4 opens the order, 7 closes it, and 5 is not in it at all, so it
    // has neither.
    const Case cases[] = {{4, 2, -1}, {2, 7, 4}, {7, -1, 2}, {5, -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Room_Next(c.room), c.next) << c.room;
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.room;
    }
    EXPECT_EQ(Room_First(), 4);
    EXPECT_EQ(Room_Last(), 7);
    // Setting an order replaces the old one. With a count of 1 only the 4 is taken from the array,
    // which makes it first and last at once.
    Room_SetOrder(order, 1);
    EXPECT_EQ(Room_Next(4), -1);
    EXPECT_EQ(Room_Previous(4), -1);
    Room_ResetDefaults();
    EXPECT_EQ(Room_OrderCount(), 0u);
    EXPECT_EQ(Room_First(), -1);
}

TEST_F(RoomTableTest, ClearAllEndsTheCurrentRoomAndItsPlayingCopy) {
    const int32_t index = Room_New();
    // These are assertions because the checks after the clear would prove nothing if no room had
    // been running.
    ASSERT_TRUE(Room_StartRoom(index, false));
    ASSERT_NE(CurrentRoom, nullptr);
    ASSERT_EQ(CurrentRoomIndex, index);
    ASSERT_EQ(RoomWorkingCopies_Get(index), CurrentRoom);
    Room_ClearAll();
    EXPECT_EQ(CurrentRoom, nullptr);
    EXPECT_EQ(CurrentRoomIndex, -1);
    EXPECT_EQ(RoomWorkingCopies_Count(), 0);
    EXPECT_EQ(Room_Count(), 0);
    EXPECT_EQ(Room_OrderCount(), 0u);
}

TEST_F(RoomTableTest, NewRoomHasTheDefaults) {
    Room_New();
    const Room* r = Room_Get(0);
    EXPECT_EQ(r->width, 640);
    EXPECT_EQ(r->height, 480);
    EXPECT_EQ(r->speed, 30);
    EXPECT_EQ(r->colour, 0xC0C0C0u);
    EXPECT_TRUE(r->showColour);
    EXPECT_EQ(r->creationCode, -1);
}

TEST_F(RoomTableTest, RoomDuplicateAndAssignCopyWithTemplatesOfTheirOwn) {
    const int32_t a = Room_New();
    const int32_t b = Room_New();
    Room* source = Room_Get(a);
    source->width = 800;
    source->speed = 45;
    RoomTemplateInstance placed;
    placed.x = 16;
    placed.objectIndex = 3;
    placed.id = 100007;
    ASSERT_TRUE(RoomTemplate_SetInstances(source->roomTemplate, &placed, 1));

    const int32_t copy = Room_Duplicate(a);
    // Rooms a and b hold 0 and 1, so the copy is appended at 2 and named after its own index.
    ASSERT_EQ(copy, 2);
    EXPECT_STREQ(Room_GetName(copy), "__newroom2");
    Room* dup = Room_Get(copy);
    EXPECT_EQ(dup->width, 800);
    EXPECT_EQ(dup->speed, 45);
    // With a shared template the instance checks below would pass without anything having been
    // copied.
    ASSERT_NE(dup->roomTemplate, source->roomTemplate) << "a template of its own";
    ASSERT_EQ(dup->roomTemplate->instanceCount, 1);
    EXPECT_EQ(dup->roomTemplate->instances[0].id, 100007);
    EXPECT_EQ(dup->activeInstances.count, 0) << "a table room makes no live instances";

    // The destination comes first: b takes over the contents of a.
    ASSERT_TRUE(Room_Assign(b, a));
    EXPECT_EQ(Room_Get(b)->width, 800);
    EXPECT_STREQ(Room_GetName(b), "__newroom1") << "the destination keeps its name";
    EXPECT_NE(Room_Get(b)->roomTemplate, source->roomTemplate);

    // Absent rooms: nothing added, nothing replaced.
    ASSERT_TRUE(Room_Delete(b));
    EXPECT_EQ(Room_Duplicate(b), -1);
    EXPECT_FALSE(Room_Assign(b, a));
    EXPECT_FALSE(Room_Assign(a, b));
    EXPECT_EQ(Room_Duplicate(99), -1);
    // The three are a, the deleted b and the copy. Deleting keeps the slot, so the indices of
    // other rooms stay valid, and the failed calls appended nothing.
    EXPECT_EQ(Room_Count(), 3);
}

}  // namespace room_table
