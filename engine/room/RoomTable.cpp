// The room table and the room order.
#include "engine/room/RoomTable.h"

#include "engine/code/ResourceTable.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/room/RoomSwitch.h"

namespace {

// A table slot: the room record, destroyed with the slot.
struct RoomSlot {
    Room* room = nullptr;
    explicit RoomSlot(Room* r) : room(r) {}
    // The slot owns its room, so deleting a slot destroys the record too. RoomTable_Take sets the
    // pointer to null first when the record has to outlive the slot.
    ~RoomSlot() { Room_Destroy(room); }
    RoomSlot(const RoomSlot&) = delete;
    RoomSlot& operator=(const RoomSlot&) = delete;
    // Because this operator is noexcept, a null from MM_ALLOC makes the new expression yield null
    // without running the constructor. The null checks after each new RoomSlot depend on that.
    static void* operator new(size_t size) noexcept { return MM_ALLOC(size, true); }
    static void operator delete(void* block) noexcept { MM_FREE(block); }
};

ResourceTable<RoomSlot> g_rooms("room");
// Owned copy of the room order, null exactly when g_orderCount is 0. Entries are not checked
// against the table here.
int32_t* g_order = nullptr;
uint32_t g_orderCount = 0;

}  // namespace

// ---------------------------------------------------------------------------
// Order

void Room_SetOrder(const int32_t* rooms, uint32_t count) {
    // The old order is freed before the new one is read, so `rooms` must not point into g_order.
    if (g_order) MM_FREE(g_order);
    g_order = nullptr;
    g_orderCount = 0;
    if (!rooms || count == 0) return;
    g_order = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * size_t(count), false));
    if (!g_order) return;
    for (uint32_t i = 0; i < count; ++i) g_order[i] = rooms[i];
    // Set last, so a failed allocation leaves an empty order, not a count without a block.
    g_orderCount = count;
}

void Room_ResetDefaults() { Room_SetOrder(nullptr, 0); }

uint32_t Room_OrderCount() { return g_orderCount; }
int32_t Room_OrderEntry(uint32_t i) { return i < g_orderCount ? g_order[i] : -1; }
int32_t Room_First() { return g_orderCount ? g_order[0] : -1; }
int32_t Room_Last() { return g_orderCount ? g_order[g_orderCount - 1] : -1; }

int32_t Room_Next(int32_t room) {
    if (g_orderCount < 2) return -1;
    // The search runs backwards from the last entry that has a successor, so a room listed twice
    // continues from its later place: with the order 3, 5, 3, 7, Room_Next(3) gives 7. The signed
    // 64-bit index lets the loop end at -1.
    for (int64_t i = int64_t(g_orderCount) - 2; i >= 0; --i)
        if (g_order[i] == room) return g_order[i + 1];
    return -1;
}

int32_t Room_Previous(int32_t room) {
    if (g_orderCount < 2) return -1;
    // Runs forwards from the first entry that has a predecessor: with the order 3, 5, 3, 7,
    // Room_Previous(3) skips entry 0, matches entry 2 and gives 5.
    for (uint32_t i = 1; i < g_orderCount; ++i)
        if (g_order[i] == room) return g_order[i - 1];
    return -1;
}

// ---------------------------------------------------------------------------
// Table

bool RoomTable_Reset(int32_t count) {
    g_rooms.FreeAll();
    return g_rooms.SetCount(count);
}

// Takes ownership of `room`, which is destroyed if no slot can be allocated, so the caller must
// not use it after a false. A null room stores an empty slot under the name.
bool RoomTable_Put(int32_t index, Room* room, const char* name) {
    RoomSlot* slot = g_rooms.Get(index);
    // Putting back the record the slot already holds only renames it; a second slot around the
    // same room would leave it with two owners.
    if (slot && slot->room == room) {
        g_rooms.SetName(index, name);
        return true;
    }
    slot = room ? new RoomSlot(room) : nullptr;
    if (room && !slot) {
        Room_Destroy(room);
        return false;
    }
    g_rooms.Set(index, slot, name);
    return true;
}

// Hands the record over to the caller, who must destroy it or put it back.
Room* RoomTable_Take(int32_t index) {
    RoomSlot* slot = g_rooms.Release(index);
    if (!slot) return nullptr;
    Room* room = slot->room;
    slot->room = nullptr;
    delete slot;
    return room;
}

Room* Room_Get(int32_t index) {
    RoomSlot* slot = g_rooms.Get(index);
    return slot ? slot->room : nullptr;
}
bool Room_IsValid(int32_t index) { return Room_Get(index) != nullptr; }
const char* Room_GetName(int32_t index) { return g_rooms.GetName(index); }
int32_t Room_FindIndex(const char* name) { return g_rooms.FindFirst(name); }
int32_t Room_Count() { return g_rooms.Count(); }
int32_t Room_CountUsed() { return g_rooms.CountUsed(); }

int32_t Room_New() {
    Room* room = Room_Create();
    if (!room) return -1;
    Room_CreateBlankTemplate(room);
    RoomSlot* slot = new RoomSlot(room);
    // No slot owns the room yet, so it has to be destroyed by hand.
    if (!slot) {
        Room_Destroy(room);
        return -1;
    }
    const int32_t index = g_rooms.Append(slot);
    // The name is read from the table, so the slot has to be appended first.
    if (index >= 0) Room_SetName(room, g_rooms.NameOf(index));
    return index;
}

bool Room_Delete(int32_t index) { return g_rooms.Delete(index); }

namespace {

// A new table room copied from source. Its template is a private copy, so
// later room_instance_add calls on either room leave the other alone. No
// instances are made: a table room is not playing, and live instances there
// would be found by id; the working copy makes them when the room starts.
Room* CopyOfRoom(const Room* source) {
    Room* room = Room_Create();
    if (!room) return nullptr;
    room->ownsTemplate = true;
    Room_CopyFrom(room, source, false, false);
    return room;
}

}  // namespace

int32_t Room_Duplicate(int32_t index) {
    const Room* source = Room_Get(index);
    if (!source) return -1;
    Room* room = CopyOfRoom(source);
    if (!room) return -1;
    RoomSlot* slot = new RoomSlot(room);
    if (!slot) {
        Room_Destroy(room);
        return -1;
    }
    const int32_t added = g_rooms.Append(slot);
    if (added >= 0) Room_SetName(room, g_rooms.NameOf(added));
    return added;
}

// Replaces the destination's record with a copy of the source's. The copy and its slot are made
// before the table is touched, so a failed allocation leaves the destination as it was.
bool Room_Assign(int32_t destination, int32_t source) {
    const Room* from = Room_Get(source);
    // Assigning an existing room to itself succeeds without copying; a missing source or
    // destination gives false.
    if (!from || !Room_Get(destination) || destination == source) return from && destination == source;
    Room* room = CopyOfRoom(from);
    if (!room) return false;
    RoomSlot* slot = new RoomSlot(room);
    if (!slot) {
        Room_Destroy(room);
        return false;
    }
    // The destination keeps its name; only its record is replaced.
    const char* name = Room_GetName(destination);
    // Duplicated so that the name stays readable while Set replaces the slot it was read from.
    char* keep = name ? String_Duplicate(name) : nullptr;
    g_rooms.Set(destination, slot, keep);
    if (keep) MM_FREE(keep);
    Room_SetName(room, Room_GetName(destination));
    return true;
}

void Room_ClearAll() {
    // The playing copies go first: they may share their templates with the records.
    RoomWorkingCopies_Free();
    CurrentRoom = nullptr;
    // RoomWorkingCopies_Free clears the current room pointer but not this index.
    CurrentRoomIndex = -1;
    g_rooms.FreeAll();
    Room_SetOrder(nullptr, 0);
}

