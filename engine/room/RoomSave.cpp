// Room records of saved games.
#include "engine/room/RoomSave.h"

#include <cstdarg>
#include <cstdio>
#include <new>

#include "engine/code/IntegerHelpers.h"
#include "engine/object/InstanceSave.h"
#include "engine/object/ObjectInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/LayerLoad.h"
#include "engine/room/Layers.h"
#include "engine/room/Room.h"
#include "engine/room/RoomTiles.h"
#include "engine/room/SpatialIndex.h"

namespace {

// Smallest records, which bound what a count may claim of the bytes left.
constexpr int64_t kTileRecordBytes = 14 * 4;
// A floor of 65 bytes, not the size of a layer record. It must never exceed what the smallest
// record takes, or ReadCount would refuse a good save.
constexpr int64_t kLayerRecordMinBytes = 16 * 4 + 1;
constexpr int64_t kInstanceRecordMinBytes = 4;

bool Fail(char* error, size_t errorSize, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Gives false every time, so a reader can report and leave in one statement. The text is cut to
// errorSize, and a null or zero-sized buffer just means no text.
bool Fail(char* error, size_t errorSize, const char* fmt, ...) {
    if (error && errorSize) {
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(error, errorSize, fmt, args);
        va_end(args);
    }
    return false;
}

// A saved count that the bytes left can hold at `minimumBytes` a record.
bool ReadCount(InstanceSaveBuffer& b, int64_t minimumBytes, int32_t& count) {
    // A negative count is turned away here, because it would pass the comparison below and then
    // quietly read as an empty list.
    if (!b.ReadS32(count) || count < 0) return false;
    // Dividing the bytes left, rather than multiplying the count, keeps a huge count from
    // overflowing. With 1000 bytes left and 56-byte tiles, 1000 / 56 gives 17, so a count of 18
    // fails before anything is allocated for it.
    return int64_t(count) <= b.Remaining() / minimumBytes;
}

// The order of these writes is the format: no field carries a tag, so ReadBackground has to take
// the same fields in the same order and width. Flags go out as full 32-bit 0 or 1.
void WriteBackground(const RoomBackground& g, InstanceSaveBuffer& b) {
    b.WriteS32(g.visible ? 1 : 0);
    b.WriteS32(g.foreground ? 1 : 0);
    b.WriteS32(g.index);
    b.WriteF32(g.x);
    b.WriteF32(g.y);
    b.WriteS32(g.htiled ? 1 : 0);
    b.WriteS32(g.vtiled ? 1 : 0);
    b.WriteF32(g.hspeed);
    b.WriteF32(g.vspeed);
    b.WriteF32(g.xscale);
    b.WriteF32(g.yscale);
    b.WriteS32(g.blend);
    b.WriteF32(g.alpha);
}

bool ReadBackground(RoomBackground& g, InstanceSaveBuffer& b) {
    int32_t visible = 0, foreground = 0, htiled = 0, vtiled = 0;
    // The chain stops at the first failed read, leaving the later fields of the slot as they were.
    // The flags go through locals because the slot doesn't hold them as 32-bit integers.
    const bool ok = b.ReadS32(visible) && b.ReadS32(foreground) && b.ReadS32(g.index) && b.ReadF32(g.x) &&
                    b.ReadF32(g.y) && b.ReadS32(htiled) && b.ReadS32(vtiled) && b.ReadF32(g.hspeed) &&
                    b.ReadF32(g.vspeed) && b.ReadF32(g.xscale) && b.ReadF32(g.yscale) && b.ReadS32(g.blend) &&
                    b.ReadF32(g.alpha);
    g.visible = visible != 0;
    g.foreground = foreground != 0;
    g.htiled = htiled != 0;
    g.vtiled = vtiled != 0;
    return ok;
}

void WriteView(const RoomView& v, InstanceSaveBuffer& b) {
    b.WriteS32(v.visible ? 1 : 0);
    // The view rectangle is held as floats but saved as integers, so a view at a fractional
    // position comes back at a whole one. The angle keeps its fraction.
    b.WriteS32(Real_ToInt32(v.xview));
    b.WriteS32(Real_ToInt32(v.yview));
    b.WriteS32(Real_ToInt32(v.wview));
    b.WriteS32(Real_ToInt32(v.hview));
    b.WriteS32(v.xport);
    b.WriteS32(v.yport);
    b.WriteS32(v.wport);
    b.WriteS32(v.hport);
    b.WriteF32(v.angle);
    b.WriteS32(v.hborder);
    b.WriteS32(v.vborder);
    b.WriteS32(v.hspeed);
    b.WriteS32(v.vspeed);
    b.WriteS32(v.object);
    b.WriteS32(v.surfaceId);
    b.WriteS32(v.camera);
}

bool ReadView(RoomView& v, InstanceSaveBuffer& b) {
    int32_t visible = 0, x = 0, y = 0, w = 0, h = 0;
    // The camera id comes last, so a view that fails anywhere before it still holds the camera it
    // had before the read.
    const bool ok = b.ReadS32(visible) && b.ReadS32(x) && b.ReadS32(y) && b.ReadS32(w) && b.ReadS32(h) &&
                    b.ReadS32(v.xport) && b.ReadS32(v.yport) && b.ReadS32(v.wport) && b.ReadS32(v.hport) &&
                    b.ReadF32(v.angle) && b.ReadS32(v.hborder) && b.ReadS32(v.vborder) && b.ReadS32(v.hspeed) &&
                    b.ReadS32(v.vspeed) && b.ReadS32(v.object) && b.ReadS32(v.surfaceId) && b.ReadS32(v.camera);
    v.visible = visible != 0;
    v.xview = float(x);
    v.yview = float(y);
    v.wview = float(w);
    v.hview = float(h);
    return ok;
}

// Fourteen fields of four bytes make the 56 of kTileRecordBytes. A field added here needs the same
// change in ReadTile and in that constant.
void WriteTile(const RoomTile& t, InstanceSaveBuffer& b) {
    b.WriteF32(t.x);
    b.WriteF32(t.y);
    b.WriteS32(t.background);
    b.WriteS32(t.left);
    b.WriteS32(t.top);
    b.WriteS32(t.width);
    b.WriteS32(t.height);
    b.WriteF32(t.depth);
    b.WriteS32(t.id);
    b.WriteF32(t.xscale);
    b.WriteF32(t.yscale);
    b.WriteS32(t.blend);
    b.WriteF32(t.alpha);
    b.WriteS32(t.visible ? 1 : 0);
}

bool ReadTile(RoomTile& t, InstanceSaveBuffer& b) {
    int32_t visible = 0;
    const bool ok = b.ReadF32(t.x) && b.ReadF32(t.y) && b.ReadS32(t.background) && b.ReadS32(t.left) &&
                    b.ReadS32(t.top) && b.ReadS32(t.width) && b.ReadS32(t.height) && b.ReadF32(t.depth) &&
                    b.ReadS32(t.id) && b.ReadF32(t.xscale) && b.ReadF32(t.yscale) && b.ReadS32(t.blend) &&
                    b.ReadF32(t.alpha) && b.ReadS32(visible);
    t.visible = visible != 0 ? 1 : 0;
    return ok;
}

// The count comes from the list and the records from walking its links. The two must agree, since
// the reader trusts the count to know where the next part of the save begins. Instances marked for
// destruction are written too while they are still linked.
void WriteInstances(const InstanceList& list, InstanceSaveBuffer& b) {
    b.WriteS32(list.count);
    for (CInstance* instance = list.first; instance; instance = instance->next) instance->SaveToBuffer(b);
}

// A saved text as an owned block, null for the empty text.
char* OwnedOrNull(char* text) {
    // Takes over the block: an empty text is freed here, so the caller must use the returned
    // pointer and not the one passed in. As a null caption is saved as "", this turns it back into
    // null.
    if (text && !*text) {
        MM_FREE(text);
        return nullptr;
    }
    return text;
}

// Reads `count` instance records; the active ones by depth, the deactivated
// ones appended in their saved order.
bool ReadInstances(Room* room, InstanceSaveBuffer& b, bool active, char* error, size_t errorSize) {
    const char* which = active ? "active" : "deactivated";
    int32_t count = 0;
    if (!ReadCount(b, kInstanceRecordMinBytes, count))
        return Fail(error, errorSize, "the %s instance count is missing or too large", which);
    for (int32_t i = 0; i < count; ++i) {
        CInstance* instance = new CInstance(0.0f, 0.0f, 0, -1, false);
        if (!instance) return Fail(error, errorSize, "no memory for %s instance %d", which, i);
        // On failure the instance is in no list yet, so it is deleted here. Those read before it
        // stay linked in the room, for RoomSave_Discard to delete.
        if (!instance->LoadFromBuffer(b, false)) {
            delete instance;
            return Fail(error, errorSize, "%s instance %d: %s", which, i, InstanceSave_LastError());
        }
        if (active) {
            room->activeInstances.InsertByDepth(instance);
        } else {
            // Appending ignores depth, so the sort depth is set by hand to match the loaded depth.
            instance->sortDepth = instance->depth;
            room->inactiveInstances.Append(instance);
        }
    }
    return true;
}

}  // namespace

void Room_Serialise(const Room* room, InstanceSaveBuffer& b) {
    b.WriteString(room->caption ? room->caption : "");
    b.WriteS32(room->width);
    b.WriteS32(room->height);
    b.WriteS32(room->speed);
    b.WriteS32(room->persistent ? 1 : 0);
    b.WriteU32(room->colour);
    b.WriteS32(room->showColour ? 1 : 0);
    b.WriteString(room->creationCodeName ? room->creationCodeName : "");
    // No count is written for backgrounds or views: their number is fixed, and changing it would
    // shift everything that follows in older saves.
    for (const RoomBackground& g : room->backgrounds) WriteBackground(g, b);
    b.WriteS32(room->viewsEnabled ? 1 : 0);
    for (const RoomView& v : room->views) WriteView(v, b);
    // A room without a tile table saves a count of 0, whatever tileCount says.
    const int32_t tiles = room->tiles ? room->tileCount : 0;
    b.WriteS32(tiles);
    for (int32_t i = 0; i < tiles; ++i) WriteTile(room->tiles[i], b);
    b.WriteS32(room->layers.count);
    for (const RoomLayer* layer = room->layers.first; layer; layer = layer->next) Room_WriteLayer(layer, b);
    // Active first, then deactivated. Nothing in the list itself says which it is, so the reader
    // depends on this order.
    WriteInstances(room->activeInstances, b);
    WriteInstances(room->inactiveInstances, b);
}

// Fills the room in place and stops at the first error, leaving it partly loaded; such a room is
// fit for RoomSave_Discard. Success isn't the end either: RoomSave_Enter still has to enter the
// instances in the id hash, the object lists and the spatial index.
bool Room_Deserialise(Room* room, InstanceSaveBuffer& b, char* error, size_t errorSize) {
    if (error && errorSize) error[0] = 0;
    if (!room) return Fail(error, errorSize, "no room");
    char* caption = nullptr;
    int32_t persistent = 0, showColour = 0;
    // Read into a local first, so the old caption is freed only once its replacement has arrived.
    if (!b.ReadString(caption)) return Fail(error, errorSize, "the room record ends in its caption");
    if (room->caption) MM_FREE(room->caption);
    room->caption = OwnedOrNull(caption);
    if (!(b.ReadS32(room->width) && b.ReadS32(room->height) && b.ReadS32(room->speed) && b.ReadS32(persistent) &&
          b.ReadU32(room->colour) && b.ReadS32(showColour)))
        return Fail(error, errorSize, "the room record ends in its settings");
    room->persistent = persistent != 0 ? 1 : 0;
    room->showColour = showColour != 0 ? 1 : 0;
    char* codeName = nullptr;
    if (!b.ReadString(codeName)) return Fail(error, errorSize, "the room record ends in its creation code name");
    if (room->creationCodeName) MM_FREE(room->creationCodeName);
    // Unlike the caption, an empty name is kept as an owned "" and not turned into null.
    room->creationCodeName = codeName;
    for (int32_t i = 0; i < kRoomBackgroundSlots; ++i)
        if (!ReadBackground(room->backgrounds[i], b)) return Fail(error, errorSize, "the room record ends in background %d", i);
    int32_t viewsEnabled = 0;
    if (!b.ReadS32(viewsEnabled)) return Fail(error, errorSize, "the room record ends before its views");
    room->viewsEnabled = viewsEnabled != 0 ? 1 : 0;
    for (int32_t i = 0; i < kRoomViews; ++i) {
        if (!ReadView(room->views[i], b)) {
            // A view cut short must not name a loaded camera when the room is discarded.
            room->views[i].camera = -1;
            return Fail(error, errorSize, "the room record ends in view %d", i);
        }
    }

    int32_t count = 0;
    if (!ReadCount(b, kTileRecordBytes, count)) return Fail(error, errorSize, "the tile count is missing or too large");
    if (count > 0 && !TileArray_SetLength(room, count)) return Fail(error, errorSize, "no memory for %d tiles", count);
    for (int32_t i = 0; i < count; ++i) {
        RoomTile tile;
        if (!ReadTile(tile, b)) return Fail(error, errorSize, "the room record ends in tile %d", i);
        // The count moves on after the tile was read whole, so a save cut short adds no half-read
        // tile.
        room->tiles[room->tileCount++] = tile;
    }
    room->tileCache = -1;

    if (!ReadCount(b, kLayerRecordMinBytes, count)) return Fail(error, errorSize, "the layer count is missing or too large");
    for (int32_t i = 0; i < count; ++i)
        if (!Room_ReadLayer(room, b, false)) return Fail(error, errorSize, "layer %d is cut short or corrupt", i);

    if (!ReadInstances(room, b, true, error, errorSize)) return false;
    return ReadInstances(room, b, false, error, errorSize);
}

void RoomSave_Discard(Room* room) {
    if (!room) return;
    // These ids are plain numbers from the save and may match cameras in use. At -1 the teardown
    // finds none to act on.
    for (RoomView& v : room->views) v.camera = -1;
    // Both lists are emptied before Room_Destroy, whose Room_Clear runs Clean Up on live active
    // instances. A discarded room therefore runs no such events.
    Room_DeleteActiveInstances(room);
    Room_DeleteDeactivatedInstances(room);
    Room_Destroy(room);
}

void RoomSave_Enter(Room* room) {
    if (!room) return;
    for (CInstance* instance = room->activeInstances.first; instance; instance = instance->next) {
        // Inserting only when the id doesn't already lead to this instance avoids a second entry
        // for it.
        if (InstanceHash::Find(instance->id) != instance) InstanceHash::Insert(instance->id, instance);
        // Flagged instances can be found by id but join neither their object's list nor the
        // spatial index.
        if (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) continue;
        if (instance->objectDef) ObjectInstances_Join(instance->objectDef, instance);
        SpatialIndex_AddInstance(instance);
    }
    // Deactivated instances get the id hash entry alone, so lookups by id still reach them.
    for (CInstance* instance = room->inactiveInstances.first; instance; instance = instance->next)
        if (InstanceHash::Find(instance->id) != instance) InstanceHash::Insert(instance->id, instance);
    Room_Services().BuildLayers(room);
    // The running room's layer scripts need their instance, which the old
    // room's release took away.
    for (const RoomLayer* layer = room->layers.first; layer; layer = layer->next)
        if (layer->scriptBegin != -1 || layer->scriptEnd != -1) {
            // One call serves all the layers, so the search ends at the first layer with a script.
            Layers_GetScriptInstance();
            break;
        }
    SpatialIndex_Rebuild(false);
}
