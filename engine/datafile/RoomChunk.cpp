// The ROOM chunk's reader: each entry into a room of the room module's table.
#include <new>

#include "engine/code/CodeEntry.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/room/LayerLoad.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"
#include "engine/room/RoomTiles.h"

namespace {

// Each size is the record's field count times four bytes: the last background word is read at +36
// and ends at 40, the last view word at +52 and ends at 56. A new field read below needs the
// matching size raised, since CheckRecordList vouches for no more bytes than this.
constexpr uint64_t kBackgroundBytes = 10 * 4;
constexpr uint64_t kViewBytes = 14 * 4;

// A counted list of fixed-size records: int32 count, then count offsets, each
// to a record of `recordBytes` bytes (0: no record). Returns the count, or -1
// (reported).
int32_t CheckRecordList(DataReader& file, uint32_t at, uint64_t recordBytes, const char* what) {
    // Offset 0 means the entry has no such list, which counts as an empty one and not as an error.
    if (at == 0) return 0;
    uint32_t count = 0;
    if (!file.List(at, &count, what)) return -1;
    // The result is signed and -1 is taken for failure, so a count of 0x80000000 or more would
    // come back negative.
    if (count > uint32_t(INT32_MAX)) {
        file.Fail("%s: count %u is too large", what, count);
        return -1;
    }
    // This covers the whole list, including records the callers later ignore: a ninth background
    // that runs past the file fails the room although only eight are kept.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = file.ListEntry(at, i);
        if (record != 0 && !file.Check(record, recordBytes, what)) return -1;
    }
    return static_cast<int32_t>(count);
}

// Only -1 stands for "no code". Any other value, further negatives included, has to pass the
// code-index check.
bool CheckOptionalCode(DataReader& file, int32_t index, const char* what) {
    return index == -1 || Resource_CheckCodeIndex(file, index, what);
}

// The code table position registered for a code index, -1 for none.
int32_t RegisterCode(int32_t index) { return index < 0 ? -1 : Code_Add(index, false); }

// Fills the slots by list position: an absent record leaves its slot as Room_Reset made it, and
// the next record still goes to its own slot.
bool ReadBackgrounds(Room* room, DataReader& file, uint32_t list) {
    const int32_t count = CheckRecordList(file, list, kBackgroundBytes, "room backgrounds");
    if (count < 0) return false;
    // Records beyond the eight slots have nowhere to go.
    for (int32_t i = 0; i < count && i < kRoomBackgroundSlots; ++i) {
        const uint32_t at = file.ListEntry(list, uint32_t(i));
        if (at == 0) continue;
        RoomBackground& b = room->backgrounds[i];
        b.visible = file.I32(at + 0) != 0;
        b.foreground = file.I32(at + 4) != 0;
        b.index = file.I32(at + 8);
        b.x = static_cast<float>(file.I32(at + 12));
        b.y = static_cast<float>(file.I32(at + 16));
        b.htiled = file.I32(at + 20) != 0;
        b.vtiled = file.I32(at + 24) != 0;
        b.hspeed = static_cast<float>(file.I32(at + 28));
        b.vspeed = static_cast<float>(file.I32(at + 32));
        const bool stretch = file.I32(at + 36) != 0;
        // One test after the group covers all the reads of the record, so nothing below works on
        // values from a failed read.
        if (file.Failed()) return false;
        // Blend and alpha have no place in the file record, so each present background starts
        // white and opaque.
        b.blend = 0xFFFFFF;
        b.alpha = 1.0f;
        // Stretching gets just the room and the slot number, so the slot's image and position must
        // be stored first. The room's width and height are also set by then, because
        // Room_LoadFromChunk assigns them before it calls this reader.
        if (stretch) Room_StretchBackground(room, i);
    }
    return true;
}

// Works like ReadBackgrounds: position in the list picks the view, absent records leave a gap, and
// records past kRoomViews are checked but dropped.
bool ReadViews(Room* room, DataReader& file, uint32_t list) {
    const int32_t count = CheckRecordList(file, list, kViewBytes, "room views");
    if (count < 0) return false;
    for (int32_t i = 0; i < count && i < kRoomViews; ++i) {
        const uint32_t at = file.ListEntry(list, uint32_t(i));
        if (at == 0) continue;
        RoomView& v = room->views[i];
        v.visible = file.I32(at + 0) != 0;
        v.xview = static_cast<float>(file.I32(at + 4));
        v.yview = static_cast<float>(file.I32(at + 8));
        v.wview = static_cast<float>(file.I32(at + 12));
        v.hview = static_cast<float>(file.I32(at + 16));
        v.xport = file.I32(at + 20);
        v.yport = file.I32(at + 24);
        v.wport = file.I32(at + 28);
        v.hport = file.I32(at + 32);
        v.hborder = file.I32(at + 36);
        v.vborder = file.I32(at + 40);
        v.hspeed = file.I32(at + 44);
        v.vspeed = file.I32(at + 48);
        v.object = file.I32(at + 52);
        if (file.Failed()) return false;
        v.angle = 0.0f;
        // The camera is made from the view itself, so this has to follow the field reads and the
        // angle.
        if (Version2Mode) v.camera = Room_Services().CreateViewCamera(v);
    }
    return true;
}

// Unlike backgrounds and views, placed instances are packed: with five offsets of which one is 0,
// four records end up at positions 0 to 3 and instanceCount is 4. The array is still sized for all
// five.
bool ReadInstances(RoomTemplate* t, DataReader& file, uint32_t list) {
    const int32_t count = CheckRecordList(file, list, kRoomTemplateInstanceBytes, "room instances");
    // Splits the two cases without records: a count of 0 succeeds and allocates nothing, -1 is a
    // failure already reported.
    if (count <= 0) return count == 0;
    t->instances = static_cast<RoomTemplateInstance*>(MM_ALLOC(sizeof(RoomTemplateInstance) * size_t(count), true));
    if (!t->instances) return file.Fail("room instances: no memory for %d records", count);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t at = file.ListEntry(list, uint32_t(i));
        if (at == 0) continue;
        // The block is raw memory, so the record is constructed in place before its fields are
        // assigned.
        RoomTemplateInstance& r = *new (&t->instances[t->instanceCount]) RoomTemplateInstance();
        r.x = file.I32(at + 0);
        r.y = file.I32(at + 4);
        r.objectIndex = file.I32(at + 8);
        r.id = file.I32(at + 12);
        r.creationCode = file.I32(at + 16);
        r.xscale = file.F32(at + 20);
        r.yscale = file.F32(at + 24);
        r.imageSpeed = file.F32(at + 28);
        r.imageIndex = file.I32(at + 32);
        r.colour = file.U32(at + 36);
        r.angle = file.F32(at + 40);
        r.preCreateCode = file.I32(at + 44);
        if (file.Failed()) return false;
        // Both indices are checked before either is registered, so a record with one bad index
        // adds nothing to the code table.
        if (!CheckOptionalCode(file, r.creationCode, "room instance creation code") ||
            !CheckOptionalCode(file, r.preCreateCode, "room instance pre-create code"))
            return false;
        // The file's index stays in creationCode and the code table position goes in a field of
        // its own; the two numbers need not be equal. An index of -1 gives position -1.
        r.creationCodeEntry = RegisterCode(r.creationCode);
        r.preCreateCodeEntry = RegisterCode(r.preCreateCode);
        // Counted only once complete, so a record that fails half way stays outside instanceCount.
        ++t->instanceCount;
    }
    return true;
}

// Packs the tiles as ReadInstances packs instances, skipping absent records and counting each one
// after its reads succeed. Tiles carry no code, so there is nothing to register.
bool ReadTiles(RoomTemplate* t, DataReader& file, uint32_t list) {
    const int32_t count = CheckRecordList(file, list, kRoomTemplateTileBytes, "room tiles");
    if (count <= 0) return count == 0;
    t->tiles = static_cast<RoomTemplateTile*>(MM_ALLOC(sizeof(RoomTemplateTile) * size_t(count), true));
    if (!t->tiles) return file.Fail("room tiles: no memory for %d records", count);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t at = file.ListEntry(list, uint32_t(i));
        if (at == 0) continue;
        RoomTemplateTile& r = *new (&t->tiles[t->tileCount]) RoomTemplateTile();
        r.x = file.I32(at + 0);
        r.y = file.I32(at + 4);
        r.background = file.I32(at + 8);
        r.left = file.I32(at + 12);
        r.top = file.I32(at + 16);
        r.width = file.I32(at + 20);
        r.height = file.I32(at + 24);
        r.depth = file.I32(at + 28);
        r.id = file.I32(at + 32);
        r.xscale = file.F32(at + 36);
        r.yscale = file.F32(at + 40);
        r.colour = file.U32(at + 44);
        if (file.Failed()) return false;
        ++t->tileCount;
    }
    return true;
}

}  // namespace

// Reads the fixed fields into locals, checks them, and only then stores them in the room. Physics,
// layer offset, backgrounds, views and the template follow, and a failure there returns false with
// the room partly filled; the caller keeps it in the table.
bool Room_LoadFromChunk(Room* room, DataReader& file, uint64_t entry) {
    // Fields that this entry's format does not supply, such as physics before version 6, keep the
    // values set by this reset.
    Room_Reset(room);
    const char* name = file.StringRef(entry + 0, "room name");
    const char* caption = file.StringRef(entry + 4, "room caption");
    const int32_t width = file.I32(entry + 8, "room entry");
    const int32_t height = file.I32(entry + 12);
    const int32_t speed = file.I32(entry + 16);
    const bool persistent = file.I32(entry + 20) != 0;
    const uint32_t colour = file.U32(entry + 24);
    const bool showColour = file.I32(entry + 28) != 0;
    const int32_t creationCode = file.I32(entry + 32);
    const uint16_t flags = file.U16(entry + 36);
    const int16_t roomFormat = file.I16(entry + 38);
    const uint32_t backgrounds = file.U32(entry + 40);
    const uint32_t views = file.U32(entry + 44);
    const uint32_t placed = file.U32(entry + 48);
    const uint32_t tiles = file.U32(entry + 52);
    if (file.Failed()) return false;
    if (!CheckOptionalCode(file, creationCode, "room creation code")) return false;

    Room_SetName(room, name);
    Room_SetCaption(room, caption);
    room->width = width;
    room->height = height;
    room->speed = speed;
    room->persistent = persistent;
    room->colour = colour;
    room->showColour = showColour;
    Room_SetCreationCode(room, creationCode);
    Room_SetFlags(room, flags);
    room->roomFormat = roomFormat;

    // Older entries lack these words, so reading them there would take bytes that belong to
    // something else.
    if (GameData_FormatVersion() >= 6) {
        room->physics = file.I32(entry + 56, "room physics") != 0;
        // Whole numbers, as the room keeps them: a file gravity of 9.8 is 9.
        room->gravityX = Real_ToInt32(file.F32(entry + 76));
        room->gravityY = Real_ToInt32(file.F32(entry + 80));
        room->pixelsToMetres = file.F32(entry + 84);
        if (file.Failed()) return false;
        if (room->physics) {
            // The layer model steps physics at the game's speed, not the room's.
            const GameHeader& header = GameHeader_Get();
            // A speed no integer can hold (a corrupt header) leaves the room's.
            const float gameSpeed = header.gameSpeed;
            // A NaN fails both comparisons and so counts as unusable too. The range test must come
            // before the cast, which is undefined for values outside int32.
            const bool usable = gameSpeed > -2147483648.0f && gameSpeed < 2147483648.0f;
            // The cast drops the fraction: in Version2Mode a header speed of 59.94 gives 59. In
            // the other cases the room's own speed is used.
            const int32_t fps = Version2Mode && header.hasGameSpeed && usable ? static_cast<int32_t>(gameSpeed) : speed;
            RoomServices& services = Room_Services();
            room->physicsWorld = services.CreatePhysicsWorld(room->pixelsToMetres, fps);
            // Without a world the gravity call is skipped and the room still loads.
            if (room->physicsWorld) services.SetPhysicsGravity(room->physicsWorld, float(room->gravityX), float(room->gravityY));
        }
    }
    if (roomFormat > 1) {
        room->layerListOffset = file.U32(entry + 88, "room layer list");
        if (file.Failed()) return false;
        // Only the first four bytes of the list are checked here; Room_LoadLayers is given the
        // image and its size for the rest.
        if (room->layerListOffset != 0 && !file.Check(room->layerListOffset, 4, "room layer list")) return false;
    }

    if (!ReadBackgrounds(room, file, backgrounds) || !ReadViews(room, file, views)) return false;

    RoomTemplate* t = RoomTemplate_Create();
    if (!t) return file.Fail("room template: no memory");
    // The template is attached before it is filled, so if a read below fails the room already owns
    // the partial template and it is not lost.
    room->roomTemplate = t;
    room->ownsTemplate = true;  // the record's parsed copy of the entry
    t->speed = speed;
    if (!ReadInstances(t, file, placed) || !ReadTiles(t, file, tiles)) return false;
    // Layers come last, after the template holds its instances and tiles.
    if (roomFormat > 1 && room->layerListOffset != 0) {
        char error[200];
        // The layer loader works on the raw image and writes its message to a buffer, so the
        // failure is passed on to the reader here. The "%s" keeps any percent sign in the message
        // from being read as a format.
        if (!Room_LoadLayers(room, file.Image(), file.ImageSize(), room->layerListOffset, error, sizeof error))
            return file.Fail("%s", error);
    }
    return true;
}

// Takes order and id counters from the header when there is one, then lets Resource_ReadList size
// the table and load each present entry at its list index.
bool Room_Load(DataChunk& chunk) {
    // The order comes with the header; a header read before this chunk has
    // it already (the header reader sets it again when it comes later).
    const GameHeader& header = GameHeader_Get();
    if (header.present && header.roomOrder) Room_SetOrder(header.roomOrder, header.roomOrderCount);
    if (header.present) {
        // The counters continue from the last ids the file's header records.
        InstanceIdCounter = static_cast<int32_t>(header.lastInstanceId);
        TileIdCounter = static_cast<int32_t>(header.lastTileId);
        HeaderDebugByte = header.debugByte;
    }
    return Resource_ReadList(chunk, "room list", RoomTable_Reset, [&chunk](int32_t i, uint64_t entry) {
        Room* room = Room_Create();
        // The room enters the table without a name first, so that the table already holds it if
        // loading fails. It is put again below once its name has been read.
        if (!room || !RoomTable_Put(i, room, nullptr)) return chunk.file.Fail("room list: no memory for room %d", i);
        if (!Room_LoadFromChunk(room, chunk.file, entry)) return false;
        RoomTable_Put(i, room, room->name);
        return !chunk.file.Failed();
    });
}

