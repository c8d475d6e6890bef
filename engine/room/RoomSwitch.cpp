// Room switching, the room and game commands, and the room working copies.
#include "engine/room/RoomSwitch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/object/InstanceCaches.h"
#include "engine/object/ObjectInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/Room.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/RoomTable.h"
#include "engine/room/SpatialIndex.h"
#include "engine/variable/GameStateVariables.h"
#include "engine/variable/VariableServices.h"

namespace {

DebuggerOutputHook g_debuggerOutput = nullptr;
RoomStartHooks g_startHooks;

// Working copies, one slot per room index.
Room** g_copies = nullptr;
int32_t g_copyCount = 0;

// Persistent instances between a room end and the next room start: copies
// with the names of their layers (owned, or null).
struct CarriedInstance {
    CInstance* copy;
    char* layerName;
};
CarriedInstance* g_carried = nullptr;
int32_t g_carriedCount = 0;
int32_t g_carriedCapacity = 0;

bool IsLive(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}

bool GrowCopies(int32_t count) {
    if (count <= g_copyCount) return true;
    void* block = MM_REALLOC(g_copies, sizeof(Room*) * static_cast<size_t>(count));
    if (!block) return false;
    g_copies = static_cast<Room**>(block);
    for (int32_t i = g_copyCount; i < count; ++i) g_copies[i] = nullptr;
    g_copyCount = count;
    return true;
}

bool Carry(CInstance* copy, const char* layerName) {
    if (g_carriedCount >= g_carriedCapacity) {
        const int32_t grown = g_carriedCapacity == 0 ? 10 : g_carriedCount + 5;
        void* block = MM_REALLOC(g_carried, sizeof(CarriedInstance) * static_cast<size_t>(grown));
        if (!block) return false;
        g_carried = static_cast<CarriedInstance*>(block);
        g_carriedCapacity = grown;
    }
    g_carried[g_carriedCount++] = CarriedInstance{copy, layerName ? String_Duplicate(layerName) : nullptr};
    return true;
}

void ForgetId(CInstance* instance) {
    if (InstanceHash::Find(instance->id) == instance) InstanceHash::Remove(instance->id);
}

void ReportRoomError(const char* text) {
    Error_Report(text, true);
    PendingRoom = kPendingRoomCloseRunner;
}

void CheckPendingRoom() {
    if (!Room_IsValid(PendingRoom)) {
        const int32_t room = PendingRoom;
        ReportRoomError(Command_FormatError("Unexisting room number: ", room));
    }
}

// Puts the carried instances into the room; returns how many were placed and
// fills `placed` (the instances that took the carried state; may hold nulls).
int32_t PlaceCarried(Room* room, CInstance** placed) {
    RoomServices& services = Room_Services();
    int32_t n = 0;
    for (int32_t i = 0; i < g_carriedCount; ++i) {
        CarriedInstance& c = g_carried[i];
        CInstance* target = InstanceHash::Find(c.copy->id);
        if (target) {
            target->CopyFrom(c.copy, !target->IsDeactivated());
        } else {
            target = new CInstance(c.copy->x, c.copy->y, c.copy->id, -1, false);
            if (target) {
                target->CopyFrom(c.copy, true);
                room->activeInstances.InsertByDepth(target);
                InstanceHash::Insert(target->id, target);
                SpatialIndex_AddInstance(target);
            }
        }
        if (target) services.PlaceCarriedInstance(room, target, c.layerName);
        placed[n++] = target;
        delete c.copy;
        if (c.layerName) MM_FREE(c.layerName);
    }
    g_carriedCount = 0;
    return n;
}

bool WasCarried(const CInstance* instance, CInstance* const* placed, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (placed[i] == instance) return true;
    return false;
}

void RunCode(CInstance* self, CCode* code) {
    if (!code) return;
    ScriptValue result;
    result.InitUnset();
    Code_ExecuteWithReport(self, self, code, &result, 0);
    result.Free();
}

// Pre-Create, pre-create code, Create and creation code of the instances the
// new room made from its template, in creation order. Instances that took a
// carried persistent instance's state are left alone: they were created in
// an earlier room.
void RunPlacedInstanceCreation(Room* room, CInstance* const* placed, int32_t placedCount) {
    // The room's instances are all made before the first Create runs.
    if (InstanceLifecycle_Observer) {
        for (int32_t i = 0; i < room->createdCount; ++i) {
            const CInstance* instance = InstanceHash::Find(room->createdIds[i]);
            if (instance && !WasCarried(instance, placed, placedCount))
                Instance_NoteChange(instance, InstanceChange::kCreated);
        }
    }
    for (int32_t i = 0; i < room->createdCount; ++i) {
        CInstance* instance = InstanceHash::Find(room->createdIds[i]);
        if (!instance || WasCarried(instance, placed, placedCount)) continue;
        if (instance->instanceFlags & kInstanceMarkedForDestruction) continue;
        RoomEvents_Perform(instance, instance, kEventPreCreate, 0);
        RunCode(instance, Instance_PreCreateCode(instance));
        RoomEvents_Perform(instance, instance, kEventCreate, 0);
        RunCode(instance, Instance_CreationCode(instance));
        instance->instanceFlags |= kInstanceCreated;
    }
    if (room->createdIds) MM_FREE(room->createdIds);
    room->createdIds = nullptr;
    room->createdCount = 0;
    room->createdCapacity = 0;
}

void RunRoomCreationCode(Room* room) {
    if (!room->creationCodeEntry) return;
    const EventContextRecord saved = EventContext;
    EventContext = EventContextRecord{-1, kEventContextRoomCreation, -1};
    CInstance* self = g_startHooks.creationCodeSelf ? g_startHooks.creationCodeSelf() : nullptr;
    CInstance* temporary = nullptr;
    if (!self) self = temporary = new CInstance(0.0f, 0.0f, 0, -1, false);
    RunCode(self, room->creationCodeEntry);
    delete temporary;
    if (g_startHooks.afterCreationCode) g_startHooks.afterCreationCode();
    EventContext = saved;
}

// ---------------------------------------------------------------------------
// Unpacking

constexpr size_t kUnzipPathMax = 1023;

// An entry name that would leave the target folder: absolute (also in the
// drive-letter and backslash forms), or with a ".." step between separators.
bool EscapesFolder(const char* name) {
    if (name[0] == '/' || name[0] == '\\') return true;
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return true;
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return true;
            if (*p == '\0') return false;
            part = p + 1;
        }
    }
}

bool IsSymbolicLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

void UnzipFailed() { Console_Debug()->Output("UNZIP: Failed to write compressed file entry :o\n"); }

// An open entry read in blocks, never as a whole of its declared size (which
// the archive may lie about): a source for the streamed save writer.
struct EntryReader {
    zip_file_t* file;
    zip_uint64_t declared;
    zip_uint64_t got = 0;
};

long long ReadEntryBlock(void* context, void* data, size_t size) {
    EntryReader* entry = static_cast<EntryReader*>(context);
    const zip_uint64_t left = entry->declared - entry->got;
    if (left == 0) return 0;
    const zip_int64_t n = zip_fread(entry->file, data, left < size ? left : size);
    if (n < 0) return -1;  // damaged data: nothing of it is written
    if (n == 0) {
        // The entry ended before its declared size: a cut file is not written.
        std::printf("read underflow detected\n");
        return -1;
    }
    entry->got += static_cast<zip_uint64_t>(n);
    return n;
}

// Streams the open entry to `path` and closes it.
void UnpackEntry(zip_file_t* file, zip_uint64_t size, const char* path) {
    EntryReader entry{file, size};
    const bool written =
        LoadSave_WriteSaveFileStream(VariableServices_Runner().SavePrefix(), path, ReadEntryBlock, &entry);
    zip_fclose(file);
    if (!written) UnzipFailed();
}

}  // namespace

void RoomSwitch_SetStartHooks(const RoomStartHooks& hooks) { g_startHooks = hooks; }

// ---------------------------------------------------------------------------
// Commands

const char* Command_FormatError(const char* text, int32_t number) {
    static char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%s%d", text ? text : "", number);
    return buffer;
}

void Command_GotoRoom(int32_t roomIndex) {
    PendingRoom = roomIndex;
    g_GameState.transitionKind = 0;
    CheckPendingRoom();
}

void Command_RestartRoom() { Command_GotoRoom(CurrentRoomIndex); }

void Command_GotoNextRoom() {
    if (CurrentRoomIndex == Room_Last()) {
        ReportRoomError("Moving to next room after the last room.");
        return;
    }
    PendingRoom = Room_Next(CurrentRoomIndex);
    g_GameState.transitionKind = 0;
    CheckPendingRoom();
}

void Command_GotoPreviousRoom() {
    if (CurrentRoomIndex == Room_First()) {
        ReportRoomError("Moving to previous room before the first room.");
        return;
    }
    PendingRoom = Room_Previous(CurrentRoomIndex);
    g_GameState.transitionKind = 0;
    CheckPendingRoom();
}

void Command_RestartGame() {
    PendingRoom = kPendingRoomRestartGame;
    if (Version2Mode && HeaderDebugByte == 0 && g_debuggerOutput) g_debuggerOutput(2, "Game restarted");
}

void Command_SetDebuggerOutput(DebuggerOutputHook hook) { g_debuggerOutput = hook; }

void Command_DebuggerOutput(int32_t level, const char* text) {
    if (g_debuggerOutput) g_debuggerOutput(level, text);
}

int64_t Command_Unzip(const char* archivePath, const char* targetFolder, int32_t maxNames, char* names,
                      int32_t slotSize) {
    if (!archivePath) archivePath = "";
    if (!targetFolder) targetFolder = "";
    int error = 0;
    // Opened as the other readers open the save area's files: never through a link there.
    zip_t* archive = nullptr;
    if (*archivePath) {
        const int fd = SaveArea_Open(archivePath, O_RDONLY);
        if (fd >= 0 && !(archive = zip_fdopen(fd, 0, &error))) ::close(fd);
    }
    if (!archive) {
        Console_Debug()->Output("Unable to open %s for decompression\n", archivePath);
        return 0;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_uint64_t index = static_cast<zip_uint64_t>(i);
        const char* name = zip_get_name(archive, index, 0);
        if (!name) name = "";
        if (names && slotSize > 0 && i < maxNames)
            std::snprintf(names + static_cast<size_t>(i) * static_cast<size_t>(slotSize), static_cast<size_t>(slotSize),
                          "%s/%s", targetFolder, name);
        zip_stat_t st;
        zip_stat_init(&st);
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        if (!file || zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            if (file) zip_fclose(file);
            UnzipFailed();
            continue;
        }
        if (st.size == 0 || !*name || EscapesFolder(name) || IsSymbolicLinkEntry(archive, index)) {
            zip_fclose(file);
            continue;
        }
        // The file's path; one that does not fit is not cut to another name.
        char path[kUnzipPathMax + 1];
        const int length = *targetFolder ? std::snprintf(path, sizeof path, "%s/%s", targetFolder, name)
                                         : std::snprintf(path, sizeof path, "%s", name);
        if (length < 0 || static_cast<size_t>(length) > kUnzipPathMax) {
            zip_fclose(file);
            UnzipFailed();
            continue;
        }
        UnpackEntry(file, st.size, path);
    }
    zip_discard(archive);
    return count > 0 ? count : 0;
}

// ---------------------------------------------------------------------------
// Working copies

Room* RoomWorkingCopies_Get(int32_t roomIndex) {
    return roomIndex >= 0 && roomIndex < g_copyCount ? g_copies[roomIndex] : nullptr;
}

int32_t RoomWorkingCopies_Count() { return g_copyCount; }

void RoomWorkingCopies_Free() {
    for (int32_t i = 0; i < g_copyCount; ++i) {
        Room* room = g_copies[i];
        g_copies[i] = nullptr;
        if (!room) continue;
        // A parked persistent room's instances are out of the id hash and
        // their objects' lists; deleting them with the room is all that is left.
        Room_Destroy(room);
    }
    if (g_copies) MM_FREE(g_copies);
    g_copies = nullptr;
    g_copyCount = 0;
    CurrentRoom = nullptr;
}

void RoomWorkingCopies_Replace(Room** table, int32_t count) {
    RoomWorkingCopies_Free();
    g_copies = count > 0 ? table : nullptr;
    g_copyCount = count > 0 ? count : 0;
    if (count <= 0 && table) MM_FREE(table);
    // The loaded rooms' instances are in no cached instance list yet.
    InstanceCaches_Invalidate();
}

// ---------------------------------------------------------------------------
// Room end and start

void Room_EndCurrent(bool gameEnding) {
    Room* room = CurrentRoom;
    if (!room) return;
    RoomServices& services = Room_Services();
    const bool persistent = room->persistent != 0;

    services.RoomEnding(room, persistent);
    Room_PurgeDestroyed(room);
    // Every instance must see Room End and Game End, so no room change may be
    // pending while they run.
    const int32_t pending = PendingRoom;
    PendingRoom = kPendingRoomNone;
    RoomEvents_PerformOnAll(kEventOther, kOtherRoomEnd);
    Room_PurgeDestroyed(room);
    if (gameEnding) {
        Room_RunPersistentCleanUp(room);
        RoomEvents_PerformOnAll(kEventOther, kOtherGameEnd);
        Room_PurgeDestroyed(room);
    }
    PendingRoom = pending;
    services.RoomEnded(room);

    // Persistent instances travel as copies; the instances left behind go
    // with the purge (no events).
    for (CInstance* instance = room->activeInstances.first; instance; instance = instance->next) {
        if (!IsLive(instance) || !(instance->instanceFlags & kInstancePersistent)) continue;
        CInstance* copy = new CInstance(instance->x, instance->y, instance->id, -1, false);
        if (!copy) continue;
        copy->CopyFrom(instance, false);
        if (!Carry(copy, services.InstanceLayerName(room, instance))) {
            delete copy;
            continue;
        }
        instance->instanceFlags |= kInstanceMarkedForDestruction;
        ++PendingDestroyedCount;
    }
    Room_PurgeDestroyed(room);
    Room_ActivationChanged[kActiveSetChanged] = true;
    Room_ActivationChanged[kDeactivatedSetChanged] = true;

    if (!persistent) {
        services.ReleaseLayers(room);
        for (int32_t i = 0; i < g_copyCount; ++i)
            if (g_copies[i] == room) g_copies[i] = nullptr;
        Room_Destroy(room);
    } else {
        // The room is parked: its instances stay in it, outside the object
        // lists, their layers and the id hash, until it is entered again.
        for (CInstance* instance = room->activeInstances.first; instance; instance = instance->next) {
            if (!IsLive(instance)) continue;
            if (instance->objectDef) ObjectInstances_Leave(instance->objectDef, instance);
            const int32_t layerId = instance->layerId;
            services.RemoveInstance(room, instance);
            instance->layerId = layerId;
            ForgetId(instance);
        }
        services.ReleaseLayers(room);
        SpatialIndex_Reset();
    }
    ActivatedList.count = 0;
    // Depth changes are applied to the current room's list; none may reach
    // the next room's.
    DepthChangeList.count = 0;
    // The cached instance lists belong to the room that ended.
    InstanceCaches_Invalidate();
    CurrentRoom = nullptr;
}

bool Room_StartRoom(int32_t roomIndex, bool firstRoom) {
    Room* source = Room_Get(roomIndex);
    if (!source) return false;
    RoomServices& services = Room_Services();
    PendingRoom = kPendingRoomNone;
    if (!GrowCopies(roomIndex + 1)) return false;

    Room* room = g_copies[roomIndex];
    const bool fresh = room == nullptr;
    CurrentRoomIndex = roomIndex;
    if (!fresh) {
        CurrentRoom = room;
        for (CInstance* instance = room->activeInstances.first; instance; instance = instance->next) {
            if (!IsLive(instance)) continue;
            if (instance->objectDef) ObjectInstances_Join(instance->objectDef, instance);
            InstanceHash::Insert(instance->id, instance);
            SpatialIndex_AddInstance(instance);
        }
        SpatialIndex_Rebuild(false);
    } else {
        room = Room_Create();
        if (!room) return false;
        g_copies[roomIndex] = room;
        Room_CopyFrom(room, source, false, true);
        CurrentRoom = room;
    }
    if (FastCollision) SpatialIndex_EnsureTree();
    if (Version2Mode) services.RoomStarting(room);
    services.BuildLayers(room);
    services.LayersBuilt(room);
    services.ResizeForRoom(room);

    // Room for the carried instances on the stack for the usual few, else a block.
    CInstance* local[16];
    CInstance** placed = g_carriedCount <= 16
                             ? local
                             : static_cast<CInstance**>(
                                   MM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(g_carriedCount), false));
    int32_t placedCount = 0;
    if (placed) {
        placedCount = PlaceCarried(room, placed);
    } else {
        RoomSwitch_FreeCarried();
    }

    if (fresh) RunPlacedInstanceCreation(room, placed, placedCount);
    if (placed && placed != local) MM_FREE(placed);

    Room_PurgeDestroyed(room);
    if (firstRoom) {
        RoomEvents_PerformOnAll(kEventOther, kOtherGameStart);
        Room_PurgeDestroyed(room);
    }
    if (fresh) RunRoomCreationCode(room);
    RoomEvents_PerformOnAll(kEventOther, kOtherRoomStart);
    Room_PurgeDestroyed(room);
    return true;
}

void Room_SwitchToPending() {
    const int32_t target = PendingRoom;
    Room_EndCurrent(false);
    Room_StartRoom(target, false);
}

int32_t RoomSwitch_CarriedCount() { return g_carriedCount; }

void RoomSwitch_FreeCarried() {
    for (int32_t i = 0; i < g_carriedCount; ++i) {
        delete g_carried[i].copy;
        if (g_carried[i].layerName) MM_FREE(g_carried[i].layerName);
    }
    if (g_carried) MM_FREE(g_carried);
    g_carried = nullptr;
    g_carriedCount = 0;
    g_carriedCapacity = 0;
}
