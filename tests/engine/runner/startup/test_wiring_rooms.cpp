// The room table through the real start-up: the room order holds whatever the
// order of the header and room chunks in the file, and the game walks it.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/object/RoomInstances.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"

namespace wiring_rooms {

std::vector<int32_t> g_orderAtStart;
std::vector<int32_t> g_visited;

// Global-initialisation code runs once every chunk is loaded, before the
// first room: it notes the order the table holds. A game without an order
// would never start a room, so it is given one to end normally with.
void NoteOrder(CInstance*, CInstance*) {
    g_orderAtStart.clear();
    for (uint32_t i = 0; i < Room_OrderCount(); ++i) g_orderAtStart.push_back(Room_OrderEntry(i));
    if (Room_OrderCount() == 0) {
        const int32_t fallback[] = {0};
        Room_SetOrder(fallback, 1);
    }
}

// Each room notes itself and moves on along the order; the last one ends the game.
void VisitAndMoveOn(CInstance*, CInstance*) {
    g_visited.push_back(CurrentRoomIndex);
    if (Room_Next(CurrentRoomIndex) >= 0) {
        Command_GotoNextRoom();
    } else {
        rungame::EndGame(0);
    }
}

class RoomWiring : public rungame::RunnerGameTest {
protected:
    // Three rooms played in the order c, a, b.
    void MakeGame() {
        g_orderAtStart.clear();
        g_visited.clear();
        const std::string global = Event("tsl_GlobalInit_order", NoteOrder);
        desc.globalInitCode = std::vector<std::string>{global};
        AddObject("o_walker", {{kEventStep, 0, VisitAndMoveOn}});
        for (const char* name : {"r_a", "r_b", "r_c"}) Place(AddRoom(name), "o_walker", 0, 0);
        desc.header.roomOrder = {"r_c", "r_a", "r_b"};
    }
};

TEST_F(RoomWiring, TheRoomOrderHoldsWhereverTheRoomChunkStands) {
    MakeGame();
    const std::vector<std::vector<std::string>> layouts = {
        {},                        // the usual order: header first
        {"ROOM"},                  // rooms before the header
        {"OBJT", "ROOM"},          // objects and rooms before the header
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.empty() ? std::string("header first") : layout.front());
        desc.leadingChunks = layout;
        g_visited.clear();
        ASSERT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_orderAtStart, (std::vector<int32_t>{2, 0, 1}));
        EXPECT_EQ(g_visited, (std::vector<int32_t>{2, 0, 1}));
    }
}

TEST_F(RoomWiring, AHeaderOfTheOldLayoutGivesItsOrderToRoomsReadBeforeIt) {
    MakeGame();
    desc.header.formatVersion = 7;  // the order sits at offset 36 and no game speed follows it
    desc.leadingChunks = {"ROOM"};
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_orderAtStart, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(g_visited, (std::vector<int32_t>{2, 0, 1}));
}

}  // namespace wiring_rooms
