// Saved games: writing, queueing and applying a load.
#include "engine/builtins/GameSave.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/graphics/Camera.h"
#include "engine/input/VirtualKeys.h"
#include "engine/io/ByteStream.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/object/InstanceCaches.h"
#include "engine/object/InstanceSave.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/VariableAccess.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/Room.h"
#include "engine/room/RoomSave.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"
#include "engine/room/RoomTiles.h"
#include "engine/room/SpatialIndex.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/RunnerHooks.h"
#include "engine/system/RunnerFiles.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/GameStateVariables.h"
#include "engine/variable/VariableServices.h"

namespace {

SaveGameBufferAccess g_access;

// The queued load: the bytes of a game_load file (owned), or a buffer index
// looked up when the load is applied (-1 none).
uint8_t* g_queuedFile = nullptr;
size_t g_queuedFileSize = 0;
int32_t g_queuedBuffer = -1;

void Warn(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Warn(const char* fmt, ...) {
    char line[1200];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    Console_Debug()->Output("%s", line);
}

// A save buffer writing into a growing block of 128 KB to start with; its
// data ends where the last write ended.
struct StreamWriter {
    ByteStream stream{131072};
    ByteStreamSaveBuffer buffer{stream, 0};
};

void WriteCaption(InstanceSaveBuffer& b, const SharedString* caption) {
    b.WriteString(caption && caption->text ? caption->text : "");
}

void WriteHeader(InstanceSaveBuffer& b) {
    b.WriteS32(kSaveGameTag);
    b.WriteS32(static_cast<int32_t>(GameHeader_Get().gameId));
    b.WriteS32(CurrentRoom ? CurrentRoomIndex : -1);  // the running room, -1 between games
    b.WriteS32(PendingRoom);
    b.WriteS32(g_GameState.transitionKind);
    b.WriteS32(g_GameState.score);
    b.WriteS32(g_GameState.showScore ? 1 : 0);
    b.WriteS32(g_GameState.showScoreSet ? 1 : 0);
    WriteCaption(b, g_GameState.captionScore);
    b.WriteS32(g_GameState.lives);
    b.WriteS32(g_GameState.showLives ? 1 : 0);
    WriteCaption(b, g_GameState.captionLives);
    b.WriteF64(g_GameState.health);
    b.WriteS32(g_GameState.showHealth ? 1 : 0);
    WriteCaption(b, g_GameState.captionHealth);
    b.WriteS32(g_CursorSprite);
    b.WriteS32(Runner_Common().frameCounter);
    b.WriteS32(Runner_Common().automaticDrawing ? 1 : 0);
}

void WriteRooms(InstanceSaveBuffer& b) {
    const int32_t count = RoomWorkingCopies_Count();
    b.WriteS32(count);
    b.WriteS32(InstanceIdCounter);
    b.WriteS32(TileIdCounter);
    for (int32_t i = 0; i < count; ++i) {
        const Room* room = RoomWorkingCopies_Get(i);
        b.WriteS32(room ? 1 : 0);
        if (room) Room_Serialise(room, b);
    }
}

// The virtual-key table, every slot, used or not.
void WriteVirtualKeys(InstanceSaveBuffer& b) { IO_WriteVirtualKeys(b); }

// ---------------------------------------------------------------------------
// Reading

struct SavedHeader {
    int32_t gameId = 0, room = -1, pending = -1, transition = 0, score = 0, showScore = 0, showScoreSet = 0;
    int32_t lives = 0, showLives = 0, showHealth = 0, cursor = -1, frames = 0, drawEvents = 1;
    double health = 0.0;
    char* captions[3] = {nullptr, nullptr, nullptr};
    ~SavedHeader() {
        for (char* c : captions) MM_FREE(c);
    }
};

void SetCaption(SharedString*& caption, const char* text) {
    SharedString* s = SharedString::Create();
    if (s) s->Init(text);
    GameState_SetCaption(caption, s);
    if (s) s->Release();  // the caption holds its own reference
}

bool ReadHeader(InstanceSaveBuffer& b, int32_t& currentRoom) {
    int32_t tag = 0;
    if (!b.ReadS32(tag) || tag != kSaveGameTag) {
        Warn("WARNING: Game load failed, not a saved game (tag %d)\n", tag);
        return false;
    }
    SavedHeader h;
    const bool ok = b.ReadS32(h.gameId) && b.ReadS32(h.room) && b.ReadS32(h.pending) && b.ReadS32(h.transition) &&
                    b.ReadS32(h.score) && b.ReadS32(h.showScore) && b.ReadS32(h.showScoreSet) &&
                    b.ReadString(h.captions[0]) && b.ReadS32(h.lives) && b.ReadS32(h.showLives) &&
                    b.ReadString(h.captions[1]) && b.ReadF64(h.health) && b.ReadS32(h.showHealth) &&
                    b.ReadString(h.captions[2]) && b.ReadS32(h.cursor) && b.ReadS32(h.frames) &&
                    b.ReadS32(h.drawEvents);
    if (!ok) {
        Warn("WARNING: Game load failed, the saved game's header is cut short\n");
        return false;
    }
    currentRoom = h.room;
    PendingRoom = h.pending;
    g_GameState.transitionKind = h.transition;
    g_GameState.score = h.score;
    g_GameState.showScore = h.showScore != 0;
    g_GameState.showScoreSet = h.showScoreSet != 0;
    SetCaption(g_GameState.captionScore, h.captions[0]);
    g_GameState.lives = h.lives;
    g_GameState.showLives = h.showLives != 0;
    SetCaption(g_GameState.captionLives, h.captions[1]);
    g_GameState.health = h.health;
    g_GameState.showHealth = h.showHealth != 0;
    SetCaption(g_GameState.captionHealth, h.captions[2]);
    g_CursorSprite = h.cursor;
    Runner_Common().frameCounter = h.frames;
    Runner_Common().automaticDrawing = h.drawEvents != 0;
    return true;
}

void DiscardRooms(Room** rooms, int32_t count) {
    for (int32_t i = 0; i < count; ++i) RoomSave_Discard(rooms[i]);
    MM_FREE(rooms);
}

// Reads every room into new records; only when all are whole and the current
// room's slot holds one does the running game give up its rooms for them.
bool ReadRooms(InstanceSaveBuffer& b, int32_t currentIndex) {
    int32_t count = 0, idCounter = 0, tileCounter = 0;
    // Every slot takes at least its presence word.
    if (!b.ReadS32(count) || count < 0 || count > b.Remaining() / 4 || !b.ReadS32(idCounter) ||
        !b.ReadS32(tileCounter)) {
        Warn("WARNING: Game load failed, the saved room count is missing or too large\n");
        return false;
    }
    Room** rooms = nullptr;
    if (count > 0) {
        rooms = static_cast<Room**>(MM_ALLOC(sizeof(Room*) * static_cast<size_t>(count), true));
        if (!rooms) {
            Warn("WARNING: Game load failed, no memory for %d rooms\n", count);
            return false;
        }
    }
    char error[300];
    for (int32_t i = 0; i < count; ++i) {
        int32_t present = 0;
        if (!b.ReadS32(present)) {
            Warn("WARNING: Game load failed, the saved game ends in room slot %d\n", i);
            DiscardRooms(rooms, count);
            return false;
        }
        if (present == 0) continue;
        rooms[i] = Room_Create();
        if (!rooms[i] || !Room_Deserialise(rooms[i], b, error, sizeof error)) {
            Warn("WARNING: Game load failed, room %d: %s\n", i, rooms[i] ? error : "no memory");
            DiscardRooms(rooms, count);
            return false;
        }
    }
    if (currentIndex < 0 || currentIndex >= count || !rooms[currentIndex]) {
        Warn("WARNING: Game load failed, the saved game has no room %d to continue in\n", currentIndex);
        DiscardRooms(rooms, count);
        return false;
    }

    // The running game gives way: its current room's instances go without
    // events, and the old rooms leave the cameras just loaded alone.
    RoomServices& services = Room_Services();
    if (Room* old = CurrentRoom) {
        Room_DeleteActiveInstances(old);
        Room_DeleteDeactivatedInstances(old);
        services.ReleaseLayers(old);
    }
    Instances_DeleteAll();
    // Code run while the old rooms are destroyed (Clean Up) must find none of
    // the instances just freed in the cached lists.
    InstanceCaches_Invalidate();
    if (Version2Mode)
        for (int32_t i = 0; i < RoomWorkingCopies_Count(); ++i)
            if (Room* old = RoomWorkingCopies_Get(i))
                for (RoomView& v : old->views) v.camera = -1;
    CurrentRoom = nullptr;
    RoomWorkingCopies_Replace(rooms, count);
    SpatialIndex_Reset();
    ActivatedList.count = 0;
    DepthChangeList.count = 0;
    InstanceIdCounter = idCounter;
    TileIdCounter = tileCounter;

    // The slots are the room table's rooms: they keep its names and format.
    Room* room = RoomWorkingCopies_Get(currentIndex);
    for (int32_t i = 0; i < count; ++i) {
        Room* r = RoomWorkingCopies_Get(i);
        const Room* source = Room_Get(i);
        if (!r || !source) continue;
        Room_SetName(r, source->name);
        r->roomFormat = source->roomFormat;
    }
    CurrentRoomIndex = currentIndex;
    CurrentRoom = room;
    RoomSave_Enter(room);
    Room_ActivationChanged[kActiveSetChanged] = true;
    Room_ActivationChanged[kDeactivatedSetChanged] = true;
    if (Version2Mode) services.RoomStarting(room);
    services.ResizeForRoom(room);
    return true;
}

// The last section: what comes before it stays loaded whatever it holds; a
// refused section leaves the table as it was.
bool ReadVirtualKeys(InstanceSaveBuffer& b) {
    if (IO_ReadVirtualKeys(b)) return true;
    Warn("WARNING: Game load failed, the saved virtual keys are missing or corrupt\n");
    return false;
}

// The five sections in order; false at the first that fails.
bool ReadSections(InstanceSaveBuffer& b) {
    int32_t currentRoom = -1;
    if (!ReadHeader(b, currentRoom)) return false;
    if (!Variable_Global_Deserialise(b)) return false;
    if (!CameraManager_ReadFromBuffer(b)) {
        Warn("WARNING: Game load failed, the saved cameras are cut short or corrupt\n");
        return false;
    }
    if (!ReadRooms(b, currentRoom)) return false;
    return ReadVirtualKeys(b);
}

void FreeQueuedFile() {
    MM_FREE(g_queuedFile);
    g_queuedFile = nullptr;
    g_queuedFileSize = 0;
}

void ApplyHook() { SaveGame_ApplyQueuedLoad(); }

}  // namespace

void SaveGame_SetBufferAccess(const SaveGameBufferAccess* access) {
    g_access = access ? *access : SaveGameBufferAccess();
}

void SaveGame_Write(InstanceSaveBuffer& b) {
    if (CurrentRoom && (CurrentRoom->physics || CurrentRoom->physicsWorld))
        Error_ShowMessage("ERROR: game_save unavailable for rooms using physics", true);
    WriteHeader(b);
    Variable_Global_Serialise(b);
    CameraManager_WriteToBuffer(b);
    WriteRooms(b);
    WriteVirtualKeys(b);
}

bool Command_SaveGame(const char* name) {
    if (!name) return false;
    StreamWriter w;
    SaveGame_Write(w.buffer);
    if (!w.buffer.WritesOk()) return false;
    if (Version2Mode && HeaderDebugByte == 0) Command_DebuggerOutput(2, "Save game");
    return LoadSave_WriteSaveFile(VariableServices_Runner().SavePrefix(), name, w.stream.GetBuffer(),
                                  static_cast<size_t>(w.buffer.End()));
}

bool Command_SaveGameToBuffer(int32_t bufferIndex) {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!g_access.find || !g_access.store || !g_access.find(bufferIndex, &bytes, &size)) return false;
    StreamWriter w;
    SaveGame_Write(w.buffer);
    if (!w.buffer.WritesOk() ||
        !g_access.store(bufferIndex, w.stream.GetBuffer(), static_cast<size_t>(w.buffer.End())))
        return false;
    if (Version2Mode && HeaderDebugByte == 0) Command_DebuggerOutput(2, "Save game");
    return true;
}

bool Command_LoadGame(const char* name) {
    if (!name) {
        Warn("WARNING: Game load failed, null filename passed\n");
        return false;
    }
    // The save area first, then the game's own folder. The file is read
    // before the queue is asked, so a missing file says so even while
    // another load waits.
    char path[4096] = "";
    int64_t size = 0;
    const bool placed = Runner_GameFilePath(name, path, sizeof path);
    uint8_t* bytes = placed && Runner_IsFile(path) ? Runner_ReadWholeFile(path, &size) : nullptr;
    if (!bytes) {
        Warn("WARNING: Game load failed, %s not found\n", path);
        return false;
    }
    if (g_queuedFile) {
        Warn("WARNING: Load game being ignored due to load game already queued\n");
        MM_FREE(bytes);
        return false;
    }
    g_queuedFile = bytes;
    g_queuedFileSize = static_cast<size_t>(size);
    g_queuedBuffer = -1;
    if (Version2Mode && HeaderDebugByte == 0) Command_DebuggerOutput(2, "Load game");
    return true;
}

bool Command_LoadGameFromBuffer(int32_t bufferIndex) {
    if (g_queuedFile) {
        Warn("WARNING: Load game being ignored due to load game already queued\n");
        return false;
    }
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (!g_access.find || !g_access.find(bufferIndex, &bytes, &size)) {
        Warn("WARNING: No buffer available for %d\n", bufferIndex);
        return false;
    }
    g_queuedBuffer = bufferIndex;
    if (Version2Mode && HeaderDebugByte == 0) Command_DebuggerOutput(2, "Load game");
    return true;
}

bool SaveGame_LoadQueued() { return g_queuedFile || g_queuedBuffer >= 0; }

bool SaveGame_ApplyQueuedLoad() {
    if (!SaveGame_LoadQueued()) return false;
    uint8_t* bytes = g_queuedFile;
    size_t size = g_queuedFileSize;
    g_queuedFile = nullptr;
    g_queuedFileSize = 0;
    const int32_t bufferIndex = g_queuedBuffer;
    g_queuedBuffer = -1;
    if (!bytes) {
        // The buffer is found again now: one deleted since the queueing is
        // gone, and the bytes are copied because code run by the load (Clean
        // Up of the rooms given up) may change or delete it.
        const uint8_t* found = nullptr;
        if (!g_access.find || !g_access.find(bufferIndex, &found, &size) || (!found && size > 0)) {
            Warn("WARNING: No buffer available for %d\n", bufferIndex);
            return false;
        }
        bytes = static_cast<uint8_t*>(MM_ALLOC(size + 1, false));
        if (!bytes) {
            Warn("WARNING: Game load failed, no memory for %zu bytes\n", size);
            return false;
        }
        if (size > 0) std::memcpy(bytes, found, size);
    }
    size_t read = 0;
    const bool ok = SaveGame_LoadFromBytes(bytes, size, &read);
    MM_FREE(bytes);
    // A buffer's position moves past what the load read, as its own reads move it.
    if (bufferIndex >= 0 && g_access.advance) g_access.advance(bufferIndex, read);
    return ok;
}

bool SaveGame_LoadFromBytes(const uint8_t* bytes, size_t size, size_t* read) {
    ByteStream stream;
    stream.SetBorrowed(true);
    stream.Init(const_cast<uint8_t*>(bytes), static_cast<int64_t>(bytes ? size : 0));
    ByteStreamSaveBuffer b(stream);
    const bool ok = ReadSections(b);
    if (read) *read = size - static_cast<size_t>(b.Remaining());
    return ok;
}

void SaveGame_ClearQueue() {
    FreeQueuedFile();
    g_queuedBuffer = -1;
}

void SaveGame_Install(bool on) {
    Runner_SetBufferedLoadHook(on ? ApplyHook : nullptr);
    if (!on) SaveGame_ClearQueue();
}
