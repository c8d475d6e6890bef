// The room record's life cycle, templates and per-frame upkeep.
#include "engine/room/Room.h"

#include <cstring>
#include <new>

#include "engine/code/CodeEntry.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/object/ObjectInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/RoomSwitch.h"
#include "engine/room/RoomTable.h"
#include "engine/room/RoomTiles.h"
#include "engine/room/SpatialIndex.h"

namespace {

// Builds, fills, copies and tears down rooms. Placed instances and tiles are described by a
// template, either shared or owned, and ownsTemplate decides whether the room frees it.
// Room_CopyFrom turns template records into live instances, which sit in the active or the
// inactive list and in the id hash, and Room_ApplyActivation later moves them between the lists.
// Layers, physics worlds and cameras are reached through g_services. Room_Reset both prepares a
// new room and does most of the work of Room_Clear, which must run before a room's memory is
// released.
RoomServices g_standInServices;
RoomServices* g_services = &g_standInServices;

// Takes the pointer by reference and nulls it, so freeing twice is harmless; Room_Clear relies on
// this when Room_Reset frees the caption again.
void FreeText(char*& text) {
    if (text) MM_FREE(text);
    text = nullptr;
}

char* CopyText(const char* text) { return text ? String_Duplicate(text) : nullptr; }

// A copy of `count` records in a new block; null for none (or no memory).
template <typename T>
T* CopyRecords(const T* records, int32_t count) {
    if (!records || count <= 0) return nullptr;
    T* copy = static_cast<T*>(MM_ALLOC(sizeof(T) * static_cast<size_t>(count), false));
    if (!copy) return nullptr;
    std::memcpy(static_cast<void*>(copy), records, sizeof(T) * static_cast<size_t>(count));
    return copy;
}

// The table one record larger (old records copied), the old table freed.
// Null when memory ran out (the old table is then kept).
template <typename T>
T* GrowByOne(T*& records, int32_t& count) {
    // The whole table moves to a new block on each call, so pointers to its records, including one
    // returned earlier, are stale after the next growth.
    T* grown = static_cast<T*>(MM_ALLOC(sizeof(T) * static_cast<size_t>(count + 1), false));
    if (!grown) return nullptr;
    if (count > 0) std::memcpy(static_cast<void*>(grown), records, sizeof(T) * static_cast<size_t>(count));
    if (records) MM_FREE(records);
    records = grown;
    // The new slot is raw memory; constructing the record in place gives it its member defaults
    // before the caller fills it in.
    T* added = new (&grown[count]) T();
    ++count;
    return added;
}

// Removes the instance's entry from the id hash, never another instance's
// entry under the same id.
void ForgetId(CInstance* instance) {
    if (InstanceHash::Find(instance->id) == instance) InstanceHash::Remove(instance->id);
}

bool AddCreatedId(Room* room, int32_t id) {
    if (room->createdCount >= room->createdCapacity) {
        // Capacity goes 16, 32, 64 and so on. If CreateTemplateInstances reserved exactly 20, the
        // 21st id grows the block to 40.
        const int32_t grown = room->createdCapacity > 0 ? room->createdCapacity * 2 : 16;
        void* block = MM_REALLOC(room->createdIds, sizeof(int32_t) * static_cast<size_t>(grown));
        // The room's pointer and capacity change only on success, so a failed growth loses the new
        // id but keeps the ones already recorded.
        if (!block) return false;
        room->createdIds = static_cast<int32_t*>(block);
        room->createdCapacity = grown;
    }
    room->createdIds[room->createdCount++] = id;
    return true;
}

void ResetBackground(RoomBackground& b) {
    b = RoomBackground();
    b.htiled = 1;
    b.vtiled = 1;
}

void ResetView(RoomView& v) {
    const int32_t camera = v.camera;
    v = RoomView();
    // The camera belongs to the layer model; the older model leaves it alone.
    if (!Version2Mode) v.camera = camera;
}

// Makes the template's placed instances in the room (step 5 of the copy).
void CreateTemplateInstances(Room* room, const RoomTemplate* source) {
    RoomServices& services = Room_Services();
    // Only the count goes back to zero; the block is kept for reuse and the instances behind the
    // old ids are not touched.
    room->createdCount = 0;
    // Reserves room for all the ids at once. If that fails, the loop still runs, because
    // AddCreatedId grows the block by itself.
    if (source->instanceCount > room->createdCapacity) {
        void* block = MM_REALLOC(room->createdIds, sizeof(int32_t) * static_cast<size_t>(source->instanceCount));
        if (block) {
            room->createdIds = static_cast<int32_t*>(block);
            room->createdCapacity = source->instanceCount;
        }
    }
    for (int32_t i = 0; i < source->instanceCount; ++i) {
        const RoomTemplateInstance& r = source->instances[i];
        // A record without an object makes nothing and records no id, so createdCount can end up
        // below the template's instanceCount.
        if (r.objectIndex < 0) continue;
        CInstance* instance =
            new CInstance(static_cast<float>(r.x), static_cast<float>(r.y), r.id, r.objectIndex, true);
        if (!instance) continue;
        Instance_SetCreationCode(instance, Code_GetByIndex(r.creationCodeEntry));
        Instance_SetPreCreateCode(instance, Code_GetByIndex(r.preCreateCodeEntry));
        instance->image_xscale = r.xscale;
        instance->image_yscale = r.yscale;
        instance->image_speed = r.imageSpeed;
        instance->image_index = static_cast<float>(r.imageIndex);
        instance->image_angle = r.angle;
        // The colour packs alpha in its top byte and the blend colour in the lower three:
        // 0x80FFFFFF gives a blend of 0xFFFFFF and an alpha of 128 / 255, about 0.5.
        instance->image_blend = r.colour & 0xFFFFFFu;
        instance->image_alpha = static_cast<float>(r.colour >> 24) / 255.0f;
        instance->UpdateIdentityTransform();
        // Scale, image and angle were set after construction, so a bounding box worked out before
        // that would no longer fit.
        instance->instanceFlags |= kInstanceBBoxDirty;
        instance->CreatePhysicsFixture(room);
        const int32_t layerId = services.FindInstanceLayerId(room, instance->id);
        if (layerId >= 0) services.AddInstanceToLayer(room, instance, layerId);
        room->activeInstances.InsertByDepth(instance);
        InstanceHash::Insert(instance->id, instance);
        SpatialIndex_AddInstance(instance);
        AddCreatedId(room, instance->id);
    }
}

void CreateTemplateTiles(Room* room, const RoomTemplate* source) {
    // The old tiles go first, so a template without tiles, or a failed allocation, leaves the room
    // with none rather than with stale ones.
    TileArray_SetLength(room, 0);
    if (source->tileCount <= 0 || !TileArray_SetLength(room, source->tileCount)) return;
    for (int32_t i = 0; i < source->tileCount; ++i) {
        Tile_FromTemplate(source->tiles[i], room->tiles[i]);
    }
    room->tileCount = source->tileCount;
}

// A copy of every instance of the list, all state included.
void CopyInstances(Room* room, const InstanceList& list, bool active) {
    for (const CInstance* from = list.first; from; from = from->next) {
        CInstance* copy = new CInstance(0.0f, 0.0f, 0, -1, false);
        if (!copy) continue;
        // The constructor's id 0 and object -1 are placeholders, so the copy enters the hash only
        // after this call. When a copy carries the id of its source, both compete for one hash
        // key, which is where ForgetId's pointer comparison matters.
        copy->CopyFrom(from, active);
        if (active)
            room->activeInstances.InsertByDepth(copy);
        else
            room->inactiveInstances.Append(copy);
        InstanceHash::Insert(copy->id, copy);
    }
}

// The template the room edits with room_instance_add and room_tile_add; made
// (owned) when the room has none.
RoomTemplate* EditableTemplate(Room* room) {
    // An existing template is returned as it is, shared or owned. Records added to a shared one
    // therefore appear for every room that points to it.
    if (!room->roomTemplate && !Room_CreateBlankTemplate(room)) return nullptr;
    return room->roomTemplate;
}

}  // namespace

// ---------------------------------------------------------------------------
// Services

RoomServices* Room_SetServices(RoomServices* services) {
    RoomServices* old = g_services == &g_standInServices ? nullptr : g_services;
    g_services = services ? services : &g_standInServices;
    return old;
}
RoomServices& Room_Services() { return *g_services; }

// ---------------------------------------------------------------------------
// Templates

RoomTemplate* RoomTemplate_Create() {
    void* block = MM_ALLOC(sizeof(RoomTemplate), true);
    return block ? new (block) RoomTemplate() : nullptr;
}

RoomTemplate* RoomTemplate_Copy(const RoomTemplate* source) {
    RoomTemplate* copy = RoomTemplate_Create();
    // A null source gives a blank template, while a null result means memory ran out.
    if (!copy || !source) return copy;
    copy->speed = source->speed;
    // The caller gets a complete copy or null: if either table fails, the half-filled copy is
    // freed along with whatever it already holds.
    if (!RoomTemplate_SetInstances(copy, source->instances, source->instanceCount) ||
        !RoomTemplate_SetTiles(copy, source->tiles, source->tileCount)) {
        RoomTemplate_Free(copy);
        return nullptr;
    }
    return copy;
}

void RoomTemplate_Free(RoomTemplate* roomTemplate) {
    if (!roomTemplate) return;
    if (roomTemplate->instances) MM_FREE(roomTemplate->instances);
    if (roomTemplate->tiles) MM_FREE(roomTemplate->tiles);
    // The template was built with placement new in a memory-manager block, so it needs an explicit
    // destructor call and MM_FREE, not delete.
    roomTemplate->~RoomTemplate();
    MM_FREE(roomTemplate);
}

// Copies before freeing, so a failure keeps the old table and the template's own records may be
// passed in. A count of 0 or less empties the table; a positive count with null records returns
// false.
bool RoomTemplate_SetInstances(RoomTemplate* roomTemplate, const RoomTemplateInstance* records, int32_t count) {
    RoomTemplateInstance* copy = CopyRecords(records, count);
    if (count > 0 && !copy) return false;
    if (roomTemplate->instances) MM_FREE(roomTemplate->instances);
    roomTemplate->instances = copy;
    roomTemplate->instanceCount = copy ? count : 0;
    return true;
}

bool RoomTemplate_SetTiles(RoomTemplate* roomTemplate, const RoomTemplateTile* records, int32_t count) {
    RoomTemplateTile* copy = CopyRecords(records, count);
    if (count > 0 && !copy) return false;
    if (roomTemplate->tiles) MM_FREE(roomTemplate->tiles);
    roomTemplate->tiles = copy;
    roomTemplate->tileCount = copy ? count : 0;
    return true;
}

// ---------------------------------------------------------------------------
// Life cycle

Room* Room_Create() {
    void* block = MM_ALLOC(sizeof(Room), true);
    if (!block) return nullptr;
    Room* room = new (block) Room();
    Room_Construct(room);
    return room;
}

void Room_Destroy(Room* room) {
    if (!room) return;
    Room_Clear(room);
    // Room_Clear puts CurrentRoom back to its earlier value, which can be this very room, so the
    // pointer is dropped before the memory goes.
    if (CurrentRoom == room) CurrentRoom = nullptr;
    room->~Room();
    MM_FREE(room);
}

void Room_Construct(Room* room) {
    // Room_Reset walks both lists and deletes what it finds, so they must be valid empty lists
    // before it runs.
    room->activeInstances = InstanceList();
    room->inactiveInstances = InstanceList();
    room->inactiveOwnsInstances = true;
    for (RoomView& v : room->views) {
        v.surfaceId = -1;
        // This must come before the reset, because ResetView carries the camera over when
        // Version2Mode is off and would otherwise keep a meaningless id.
        v.camera = -1;
    }
    Room_Reset(room);
}

void Room_Reset(Room* room) {
    FreeText(room->caption);
    FreeText(room->creationCodeName);
    room->creationCode = -1;
    room->creationCodeEntry = nullptr;
    // A shared template belongs to the room table; an owned one would be lost.
    if (room->ownsTemplate && room->roomTemplate) RoomTemplate_Free(room->roomTemplate);
    // ownsTemplate stays as it was. A room that owned its template therefore gets a private copy
    // again in Room_CopyFrom, not a shared pointer.
    room->roomTemplate = nullptr;
    room->width = kRoomDefaultWidth;
    room->height = kRoomDefaultHeight;
    room->speed = kRoomDefaultSpeed;
    room->persistent = 0;
    room->colour = kRoomDefaultColour;
    room->showColour = 1;
    room->physics = false;
    for (RoomBackground& b : room->backgrounds) ResetBackground(b);
    for (RoomView& v : room->views) ResetView(v);
    room->viewsEnabled = 0;
    room->clearDisplayBuffer = false;
    room->clearViewBackground = false;

    // Instances go before the layers are cleared, since deleting each one asks the services to
    // take it out of the room.
    Room_DeleteActiveInstances(room);
    Room_DeleteDeactivatedInstances(room);
    if (room->createdIds) MM_FREE(room->createdIds);
    room->createdIds = nullptr;
    room->createdCount = 0;
    room->createdCapacity = 0;
    TileArray_SetLength(room, 0);
    room->tileCache = -1;
    Room_Services().ClearLayers(room);
    // Without the index (no fast collision) there is no tree to rebuild.
    if (FastCollision) SpatialIndex_Rebuild(true);
    SpatialIndex_AllIndexed = false;
}

void Room_CopyFrom(Room* room, const Room* source, bool resetFirst, bool createInstances) {
    // Copying a room onto itself must stop here, because the reset would wipe the source before
    // anything was read from it.
    if (!room || !source || room == source) return;
    if (resetFirst) Room_Reset(room);
    RoomServices& services = Room_Services();

    Room_SetCaption(room, source->caption);
    room->width = source->width;
    room->height = source->height;
    room->speed = source->speed;
    room->persistent = source->persistent;
    room->colour = source->colour;
    room->showColour = source->showColour;
    FreeText(room->creationCodeName);
    room->creationCodeName = CopyText(source->creationCodeName);
    room->creationCode = source->creationCode;
    room->creationCodeEntry = source->creationCodeEntry;
    room->physics = source->physics;
    room->gravityX = source->gravityX;
    room->gravityY = source->gravityY;
    room->pixelsToMetres = source->pixelsToMetres;
    for (int32_t i = 0; i < kRoomBackgroundSlots; ++i) room->backgrounds[i] = source->backgrounds[i];
    room->viewsEnabled = source->viewsEnabled;
    room->clearDisplayBuffer = source->clearDisplayBuffer;
    room->clearViewBackground = source->clearViewBackground;
    for (int32_t i = 0; i < kRoomViews; ++i) {
        // The surface stays with the receiving room's view. The camera does too in the older
        // model; in the layer model the source's id is taken over if that camera exists, else -1.
        const int32_t surface = room->views[i].surfaceId;
        const int32_t camera = room->views[i].camera;
        room->views[i] = source->views[i];
        room->views[i].surfaceId = surface;
        room->views[i].camera = Version2Mode ? Room_CopyCameraId(source->views[i].camera) : camera;
    }
    room->roomFormat = source->roomFormat;
    room->layerListOffset = source->layerListOffset;

    // A source without a world changes nothing here, so the receiving room keeps any world it
    // already has.
    if (source->physicsWorld) {
        if (room->physicsWorld) services.DestroyPhysicsWorld(room->physicsWorld);
        room->physicsWorld = services.CopyPhysicsWorld(source->physicsWorld);
    }
    // Layers must be in place before the instances are made, because CreateTemplateInstances looks
    // up each instance's layer by its id.
    services.CopyLayers(room, source);

    if (!room->ownsTemplate) {
        // Only the pointer is taken, so the template has to outlive this room's use of it.
        room->roomTemplate = source->roomTemplate;
    } else {
        // A private template: a blank one that takes the source's speed, with
        // copies of the source's instance and tile tables.
        RoomTemplate* own = RoomTemplate_Create();
        if (own) {
            const RoomTemplate* from = source->roomTemplate;
            own->speed = from ? from->speed : kRoomDefaultSpeed;
            if (from && (!RoomTemplate_SetInstances(own, from->instances, from->instanceCount) ||
                         !RoomTemplate_SetTiles(own, from->tiles, from->tileCount))) {
                RoomTemplate_Free(own);
                own = nullptr;
            }
        }
        // If the private copy failed, the room keeps the template it had. The comparison with the
        // source's pointer prevents freeing a table the source still uses.
        if (own) {
            if (room->roomTemplate && room->roomTemplate != source->roomTemplate) RoomTemplate_Free(room->roomTemplate);
            room->roomTemplate = own;
        }
    }

    // Tiles come from the template when instances are to be made. Otherwise a room that shares its
    // template takes the source's live tiles, and one that owns its template keeps its tiles as
    // they are.
    if (createInstances && room->roomTemplate) {
        CreateTemplateInstances(room, room->roomTemplate);
        CreateTemplateTiles(room, room->roomTemplate);
    } else if (!room->ownsTemplate) {
        TileArray_SetLength(room, 0);
        if (source->tileCount > 0 && TileArray_SetLength(room, source->tileCount)) {
            std::memcpy(static_cast<void*>(room->tiles), source->tiles,
                        sizeof(RoomTile) * static_cast<size_t>(source->tileCount));
            room->tileCount = source->tileCount;
        }
    }

    // This happens whatever createInstances says: live instances of the source are added to those
    // just made from the template. Empty source lists add nothing.
    CopyInstances(room, source->activeInstances, true);
    CopyInstances(room, source->inactiveInstances, false);
}

void Room_Clear(Room* room) {
    if (!room) return;
    Room* previous = CurrentRoom;
    // Clean Up code may read the room variables, which go through CurrentRoom, so the room being
    // cleared has to be current while those events run.
    CurrentRoom = room;
    if (Version2Mode) {
        for (CInstance* instance = room->activeInstances.first; instance;) {
            CInstance* next = instance->next;
            // Persistent instances are left out here; Room_RunPersistentCleanUp performs the event
            // for them. Those marked for destruction or deactivated are skipped as well.
            if ((instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated | kInstancePersistent)) ==
                0)
                RoomEvents_Perform(instance, instance, kEventCleanUp, 0);
            instance = next;
        }
    }
    // The reset rebuilds the spatial index from the current room, which must
    // be the one that keeps playing, not the one going away.
    CurrentRoom = previous;
    if (room->ownsTemplate && room->roomTemplate) RoomTemplate_Free(room->roomTemplate);
    room->roomTemplate = nullptr;
    // Room_Reset leaves this flag alone, so it is cleared here and the room counts as sharing from
    // now on.
    room->ownsTemplate = false;
    FreeText(room->caption);
    FreeText(room->creationCodeName);
    Room_Reset(room);
    // The name outlives a plain reset, so it is freed only when the room is cleared.
    FreeText(room->name);
    // The world goes last, after the reset has deleted the instances whose fixtures were made for
    // this room.
    if (room->physicsWorld) Room_Services().DestroyPhysicsWorld(room->physicsWorld);
    room->physicsWorld = nullptr;
}

void Room_SetName(Room* room, const char* name) {
    // Copied before the old name is freed, so passing the room's own name works.
    char* copy = CopyText(name);
    FreeText(room->name);
    room->name = copy;
}

void Room_SetCaption(Room* room, const char* caption) {
    // Passing the room's own caption, or null when it has none, changes nothing.
    if (caption == room->caption) return;
    char* copy = CopyText(caption);
    FreeText(room->caption);
    room->caption = copy;
}

void Room_SetCreationCode(Room* room, int32_t codeIndex) {
    FreeText(room->creationCodeName);
    room->creationCodeName = String_Duplicate("");
    // Any negative index is stored as -1 with no entry. Otherwise creationCode keeps the given
    // index, while the entry is looked up at the position Code_Add returns.
    room->creationCode = codeIndex < 0 ? -1 : codeIndex;
    room->creationCodeEntry = codeIndex < 0 ? nullptr : Code_GetByIndex(Code_Add(codeIndex, false));
}

void Room_SetFlags(Room* room, uint16_t flags) {
    room->viewsEnabled = (flags & kRoomFlagViewsEnabled) ? 1 : 0;
    room->clearDisplayBuffer = (flags & kRoomFlagClearDisplayBuffer) != 0;
    // This bit is inverted, since it asks to keep the background: flags of 0 turn views and the
    // display clear off but the view background clear on.
    room->clearViewBackground = (flags & kRoomFlagKeepViewBackground) == 0;
}

void Room_StretchBackground(Room* room, int32_t slot) {
    if (slot < 0 || slot >= kRoomBackgroundSlots) return;
    RoomBackground& b = room->backgrounds[slot];
    int32_t width = 0;
    int32_t height = 0;
    // Without a known size the scales stay as they are, and a zero width or height leaves just
    // that axis alone.
    if (!Room_Services().BackgroundSize(b.index, width, height)) return;
    // A room 1024 wide with an image 256 wide gets an xscale of 4.
    if (width > 0) b.xscale = static_cast<float>(room->width) / static_cast<float>(width);
    if (height > 0) b.yscale = static_cast<float>(room->height) / static_cast<float>(height);
}

// ---------------------------------------------------------------------------
// Templates of rooms

bool Room_CreateBlankTemplate(Room* room) {
    // The blank is made first, so a failure leaves the room's template and ownership untouched. A
    // shared template is merely let go, not freed.
    RoomTemplate* blank = RoomTemplate_Create();
    if (!blank) return false;
    if (room->ownsTemplate && room->roomTemplate) RoomTemplate_Free(room->roomTemplate);
    room->roomTemplate = blank;
    room->ownsTemplate = true;
    return true;
}

// Changes the template, not the live room: the instance appears when a copy is made from this
// template with createInstances set. The id returned is the one that instance will carry.
int32_t Room_TemplateAddInstance(Room* room, float x, float y, int32_t objectIndex) {
    RoomTemplate* t = EditableTemplate(room);
    if (!t) return -1;
    RoomTemplateInstance* r = GrowByOne(t->instances, t->instanceCount);
    if (!r) return -1;
    r->x = Real_ToInt32(x);
    r->y = Real_ToInt32(y);
    r->objectIndex = objectIndex;
    r->id = Instance_NextId();
    // No code: a code position of 0 would name the first entry of the code table.
    r->creationCode = -1;
    r->preCreateCode = -1;
    r->creationCodeEntry = -1;
    r->preCreateCodeEntry = -1;
    r->xscale = 1.0f;
    r->yscale = 1.0f;
    r->imageSpeed = 1.0f;
    r->imageIndex = 0;
    // Read back by CreateTemplateInstances, this is a white blend with an alpha of 255 / 255, that
    // is 1.
    r->colour = 0xFFFFFFFFu;
    r->angle = 0.0f;
    return r->id;
}

// Adds a template record only; CreateTemplateTiles turns it into a live tile later. The returned
// id is taken from the tile counter, not the instance one, and -1 means memory ran out.
int32_t Room_AddLegacyTile(Room* room, int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                           int32_t x, int32_t y, int32_t depth, float xscale, float yscale, uint32_t colour) {
    RoomTemplate* t = EditableTemplate(room);
    if (!t) return -1;
    RoomTemplateTile* r = GrowByOne(t->tiles, t->tileCount);
    if (!r) return -1;
    r->x = x;
    r->y = y;
    r->background = background;
    r->left = left;
    r->top = top;
    r->width = width;
    r->height = height;
    r->depth = depth;
    r->id = Tile_NextId();
    r->xscale = xscale;
    r->yscale = yscale;
    r->colour = colour;
    return r->id;
}

void Room_TemplateClearTiles(Room* room) {
    // The template itself stays, and so do the tiles already live in the room.
    if (room->roomTemplate) RoomTemplate_SetTiles(room->roomTemplate, nullptr, 0);
}

// ---------------------------------------------------------------------------
// Instances of the room

void Room_DeleteActiveInstances(Room* room) {
    RoomServices& services = Room_Services();
    // Takes the head each time, so the loop ends only because Remove unlinks it. The layer, hash,
    // room list and deferred lists must all let go before the delete, or they would keep a
    // dangling pointer.
    while (CInstance* instance = room->activeInstances.first) {
        services.RemoveInstance(room, instance);
        ForgetId(instance);
        room->activeInstances.Remove(instance);
        DeferredLists_ForgetInstance(instance);
        delete instance;
    }
    room->activeInstances = InstanceList();
}

void Room_DeleteDeactivatedInstances(Room* room) {
    RoomServices& services = Room_Services();
    while (CInstance* instance = room->inactiveInstances.first) {
        services.RemoveInstance(room, instance);
        ForgetId(instance);
        room->inactiveInstances.Remove(instance);
        // When the room does not own its inactive instances they are only unlinked, and their
        // owner has to delete them.
        if (room->inactiveOwnsInstances) delete instance;
    }
    room->inactiveInstances = InstanceList();
}

void Room_RunPersistentCleanUp(Room* room) {
    for (CInstance* instance = room->activeInstances.first; instance;) {
        // Read before the event runs, so the walk does not depend on the instance's links
        // afterwards.
        CInstance* next = instance->next;
        // An instance whose destruction has begun had its Clean Up already.
        if ((instance->instanceFlags & kInstancePersistent) && !(instance->instanceFlags & kInstanceDestroying))
            RoomEvents_Perform(instance, instance, kEventCleanUp, 0);
        instance = next;
    }
}

// ---------------------------------------------------------------------------
// Per frame

void Room_ScrollBackgrounds(Room* room) {
    for (RoomBackground& b : room->backgrounds) {
        // Moves every slot, shown or not, by its speed per call: an hspeed of 2 shifts x by 120
        // over 60 frames. The position is not wrapped here.
        b.x += b.hspeed;
        b.y += b.vspeed;
    }
}

void Room_UpdateLayers(Room* room) {
    if (Version2Mode) Room_Services().UpdateLayers(room);
}

// Brings the lists in line with each instance's deactivated state, which can change without the
// instance changing lists. Anything the first pass activates is met again by the second, which
// leaves it where it is.
void Room_ApplyActivation(Room* room) {
    RoomServices& services = Room_Services();
    for (CInstance* instance = room->inactiveInstances.first; instance;) {
        // Saved before the move, because joining the other list rewrites the instance's links and
        // the walk would continue there.
        CInstance* next = instance->next;
        if (!instance->IsDeactivated()) {
            room->inactiveInstances.Remove(instance);
            // The active list is kept in depth order, so a returning instance is placed by depth;
            // the inactive list has no order and is simply appended to.
            room->activeInstances.InsertByDepth(instance);
            if (instance->objectDef) ObjectInstances_Join(instance->objectDef, instance);
            services.UpdateInstanceActivation(room, instance, true);
        }
        instance = next;
    }
    for (CInstance* instance = room->activeInstances.first; instance;) {
        CInstance* next = instance->next;
        if (instance->IsDeactivated()) {
            room->activeInstances.Remove(instance);
            room->inactiveInstances.Append(instance);
            // The object's own instance list holds active instances, so one that is switched off
            // leaves it and rejoins in the first pass when switched on.
            if (instance->objectDef) ObjectInstances_Leave(instance->objectDef, instance);
            services.UpdateInstanceActivation(room, instance, false);
        }
        instance = next;
    }
}

// Despite the name no camera is duplicated: the same id is returned while that camera exists, else
// -1, so both rooms' views refer to one camera.
int32_t Room_CopyCameraId(int32_t sourceCameraId) {
    return sourceCameraId >= 0 && Room_Services().CameraExists(sourceCameraId) ? sourceCameraId : -1;
}

// ---------------------------------------------------------------------------
// The room variables' view of the current room

namespace {

// Looks up CurrentRoom on each call instead of storing a room, so it needs no update when the room
// changes.
class CurrentRoomVariables final : public VariableRoomServices {
public:
    // Null while no room is current, so the caller has to check before using the settings.
    RoomSettings* Settings() override { return CurrentRoom; }
    void GotoRoom(int32_t index) override { Command_GotoRoom(index); }
    int32_t FirstRoom() override { return Room_First(); }
    int32_t LastRoom() override { return Room_Last(); }
    bool BackgroundSize(int32_t background, int32_t& width, int32_t& height) override {
        return Room_Services().BackgroundSize(background, width, height);
    }
    bool FindLayer(int32_t layerId, RoomLayerInfo& out) override {
        // Without a current room this answers false and leaves out unwritten.
        return CurrentRoom && Room_Services().FindLayerById(CurrentRoom, layerId, out);
    }
    void LayerRemoveInstance(CInstance* instance) override {
        if (CurrentRoom) Room_Services().RemoveInstance(CurrentRoom, instance);
    }
    void LayerAddInstance(int32_t layerId, CInstance* instance) override {
        if (CurrentRoom) Room_Services().AddInstanceToLayer(CurrentRoom, instance, layerId);
    }
};

CurrentRoomVariables g_roomVariables;

}  // namespace

void Room_InstallVariableServices() { VariableServices_SetRooms(&g_roomVariables); }

void Room_RemoveVariableServices() {
    // Setting null is the way to learn which services were installed. If they were not this file's
    // own, the next line puts them back, so another provider survives the call.
    VariableRoomServices* old = VariableServices_SetRooms(nullptr);
    if (old != &g_roomVariables) VariableServices_SetRooms(old);
}
