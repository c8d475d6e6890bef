// Shared by the frame-pass tests: a small game built in memory (objects whose
// events are rows of a compiled function table, rooms from the room table)
// started the way the runner starts it, and an event log the rows write to.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/CodeEntry.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptTable.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/TimelineTable.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTable.h"
#include "engine/runner/Events.h"
#include "engine/runner/RunLoop.h"
#include "engine/runstate/CommonServices.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace frametest {

inline std::vector<std::string> g_log;

// "what n": n counts instances from the first id of the game.
inline void Log(const std::string& what, const CInstance* self) {
    g_log.push_back(what + " " + std::to_string(self->id - kFirstInstanceId));
}

class GameFixture : public ::testing::Test {
protected:
    // Rows of the compiled function table that the objects' events name.
    virtual const ScriptTableEntry* Rows() const = 0;
    virtual int32_t RowCount() const = 0;

    void SetUp() override {
        MemoryManager::Init();
        Thread_MarkMainThread();
        runnertest::UseFakeClock(50);
        Code_SetSource({CodeMode::kCompiled, Rows(), RowCount(), RowCount(), nullptr});
        Code_SetRuntimeActive(true);
        Object_InitTable();
        Room_ClearAll();
        g_log.clear();
        RunState = 0;
        PendingRoom = kPendingRoomNone;
        Runner_Common() = RunCommon{};
    }
    void TearDown() override {
        Runner_EndGame();
        Runner_FreeCarryList();  // the carried copies point at objects freed below
        Room_ClearAll();
        Object_FreeAll();
        ObjectInstances_Free();
        TimeLine_FreeAll();
        Script_FreeAll();
        Events_Uninstall();
        Code_SetSource({CodeMode::kNone, nullptr, 0, 0, nullptr});
        Code_SetRuntimeActive(false);
        runnertest::UseSystemClock();
        RunState = 0;
        PendingRoom = kPendingRoomNone;
    }

    // An object whose events (type, subtype) run the given rows.
    struct EventRow {
        int32_t type, subtype, row;
    };
    static int32_t MakeObject(const std::vector<EventRow>& events, bool persistent = false) {
        const int32_t object = Object_New();
        ObjectDef* d = Object_Get(object);
        for (const EventRow& e : events) d->AddEvent(e.type, e.subtype, e.row);
        if (persistent) d->flags |= kObjectFlagPersistent;
        return object;
    }
    // Rooms of the given sizes in that order; the first gets one instance of
    // `object` per position.
    static void MakeRooms(int32_t object, const std::vector<std::pair<float, float>>& positions, int32_t rooms = 1,
                          int32_t width = 100, int32_t height = 100) {
        std::vector<int32_t> order;
        for (int32_t r = 0; r < rooms; ++r) {
            order.push_back(Room_New());
            Room* room = Room_Get(order.back());
            room->width = width;
            room->height = height;
            if (r == 0)
                for (const auto& [x, y] : positions) Room_TemplateAddInstance(room, x, y, object);
        }
        Room_SetOrder(order.data(), static_cast<uint32_t>(order.size()));
        InstanceIdCounter = kFirstInstanceId - 1;
    }
    // Starts the game and forgets what its start logged.
    static void Start() {
        Run_Start();
        g_log.clear();
    }
    // The n-th instance of the running room's active list.
    static CInstance* Nth(int32_t n) {
        CInstance* instance = CurrentRoom ? CurrentRoom->activeInstances.first : nullptr;
        while (instance && n-- > 0) instance = instance->next;
        return instance;
    }
};

}  // namespace frametest
