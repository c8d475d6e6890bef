// The OBJT chunk's reader: every entry into a definition of the object
// module's table, then the parents linked and the events merged; and the
// reader of an event's action list, which time-line moments share.
#include "engine/datafile/DataReader.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/object/ObjectDef.h"
#include "engine/platform/MemoryManager.h"

// Turns the object list into definitions in two stages: each entry is read into its own ObjectDef
// and put in the table, and the parents are linked only after the last entry, since a parent may
// come later in the list than its child. An entry ends in a list of event lists, whose outer
// position is the event type; each event holds a subtype and an action list. This function reduces
// that action list to one code index, taken from its first record, or -1 when there is none. A
// corrupt part ends the load before linking.
bool Object_ReadEventActions(ObjectEvent& event, DataReader& file, uint64_t actions) {
    event.codeIndex = -1;
    const uint32_t count = file.U32(actions, "event action count");
    if (file.Failed()) return false;
    if (count > 0) {
        if (!file.CheckArray(actions + 4, count, 4, "event action list")) return false;
        const uint32_t first = file.U32(actions + 4);
        if (first != 0) {
            const int32_t index = file.I32(uint64_t(first) + 32, "event action record");
            if (file.Failed()) return false;
            if (!Resource_CheckCodeIndex(file, index, "event action")) return false;
            event.codeIndex = index;
        }
    }
    event.BindCode();
    return true;
}

namespace {

// Reads an OBJT entry at file offset `entry` (format version from the header).
// False for a corrupt entry, reported through the reader.
bool ReadObjectEntry(ObjectDef& o, DataReader& file, uint64_t entry) {
    o.Reset();
    const uint8_t version = GameData_FormatVersion();

    uint32_t sprite = file.U32(entry + 4, "object sprite");
    // The top bit counts as a mark only when bits 28 to 30 are clear. 0x80000005 is noted and
    // becomes sprite 5, while 0xffffffff has those bits set and stays -1, no sprite.
    if ((sprite & 0x70000000u) == 0 && (sprite & 0x80000000u) != 0) {
        Object_NoteSpriteMark();
        sprite &= 0x7fffffffu;
    }
    o.spriteIndex = static_cast<int32_t>(sprite);
    o.flags = kObjectFlagReset;
    if (file.Bool32(entry + 8)) o.flags |= kObjectFlagVisible;
    if (file.Bool32(entry + 12)) o.flags |= kObjectFlagSolid;
    o.depth = file.I32(entry + 16);
    if (file.Bool32(entry + 20)) o.flags |= kObjectFlagPersistent;
    o.parentIndex = file.I32(entry + 24);
    o.maskIndex = file.I32(entry + 28);
    if (file.Failed()) return false;

    // Below version 6 the event table follows the common fields directly; the physics block of
    // later versions moves it.
    uint64_t events = entry + 32;
    if (version >= 6) {
        o.usesPhysics = file.Bool32(entry + 32);
        o.isSensor = file.Bool32(entry + 36);
        o.shapeKind = file.I32(entry + 40);
        o.density = file.F32(entry + 44);
        o.restitution = file.F32(entry + 48);
        o.collisionGroup = file.I32(entry + 52);
        o.linearDamping = file.F32(entry + 56);
        o.angularDamping = file.F32(entry + 60);
        const int32_t points = file.I32(entry + 64, "object shape point count");
        uint64_t pointsAt = entry + 68;
        if (version >= 9) {
            o.friction = file.F32(entry + 68);
            o.awake = file.Bool32(entry + 72);
            o.kinematic = file.Bool32(entry + 76);
            pointsAt = entry + 80;
        } else {
            // Versions 6 to 8 have no such fields, so their points start at entry + 68 instead of
            // entry + 80.
            o.friction = 0.2f;
            o.awake = true;
            o.kinematic = false;
        }
        if (file.Failed()) return false;
        // The count must be rejected while still signed; the casts below would turn -1 into
        // 4294967295 points.
        if (points < 0) return file.Fail("object %d: shape point count %d is negative", o.Index(), points);
        if (!file.CheckArray(pointsAt, uint32_t(points), 8, "object shape points")) return false;
        if (points > 0) {
            o.shapePoints = static_cast<ObjectPhysicsPoint*>(MM_ALLOC(sizeof(ObjectPhysicsPoint) * size_t(points), true));
            for (int32_t p = 0; p < points; ++p) {
                o.shapePoints[p].x = file.F32(pointsAt + 8 * uint64_t(p));
                o.shapePoints[p].y = file.F32(pointsAt + 8 * uint64_t(p) + 4);
            }
            o.shapePointCount = points;
        }
        // With 4 points the event table is at entry + 112 from version 9 on, and at entry + 100
        // for versions 6 to 8.
        events = pointsAt + 8 * uint64_t(uint32_t(points));
    }

    uint32_t typeCount = 0;
    if (!file.List(events, &typeCount, "object event table")) return false;
    for (uint32_t t = 0; t < typeCount; ++t) {
        const uint32_t list = file.ListEntry(events, t);
        // An empty type still takes up its position, so a list in position 3 belongs to event type
        // 3 even when the ones before it are zero.
        if (list == 0) continue;
        uint32_t eventCount = 0;
        if (!file.List(list, &eventCount, "object event list")) return false;
        for (uint32_t k = 0; k < eventCount; ++k) {
            const uint32_t eventEntry = file.ListEntry(list, k);
            if (eventEntry == 0) continue;
            const int32_t subtype = file.I32(eventEntry, "object event entry");
            // Tested before the event is made, so a subtype that could not be read creates
            // nothing.
            if (file.Failed()) return false;
            ObjectEvent* e = o.NewOwnEvent();  // owned from here on, even when the load fails
            if (!Object_ReadEventActions(*e, file, uint64_t(eventEntry) + 4)) return false;
            // The event enters the map only once its actions have been read and its code bound.
            o.Events().Insert(static_cast<int32_t>(t), subtype, e);
        }
    }
    return !file.Failed();
}

}  // namespace

bool Object_Load(DataChunk& chunk) {
    DataReader& file = chunk.file;
    uint32_t count = 0;
    // The list is read through the chunk's own reader, but its entries are file offsets and are
    // followed with the whole-file reader.
    if (!chunk.data.List(chunk.offset, &count, "object list")) return false;
    Object_BeginLoad(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.data.ListEntry(chunk.offset, i);
        // A zero entry leaves its index without a definition, and later objects keep their
        // numbers.
        if (entry == 0) continue;
        ObjectDef* o = new ObjectDef(static_cast<int32_t>(i));
        // Put in the table before it is read, so a corrupt entry's definition still has a holder
        // when the load returns early.
        Object_Put(static_cast<int32_t>(i), o);
        if (!ReadObjectEntry(*o, file, entry)) return false;
        // The name reference is the entry's first word, which ReadObjectEntry skips by starting at
        // entry + 4.
        o->SetName(file.StringRef(entry, "object name"));
        if (file.Failed()) return false;
    }
    Object_LinkAll();
    return true;
}
