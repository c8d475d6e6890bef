// Object definitions: the game's objects as the OBJT chunk describes them
// (the data file's reader fills the table), each with its event map keyed by
// (event type, subtype). Parent events and collision events are merged into
// every child at load, so one lookup finds inherited handlers as well. In
// object, beside the instances, so every module that dispatches events or
// asks an object's parent stands on it.
#pragma once

#include <cstdint>

#include "engine/platform/Hash.h"
#include "engine/platform/List.h"
#include "engine/platform/ProbeHashMap.h"

class CCode;

// Event types the loader itself needs.
inline constexpr int32_t kEventTypeCollision = 4;

// Object indices that may name a parent.
inline constexpr int32_t kMaxObjectIndex = 99999;
// The largest parent index whose record a run-time parent change keeps.
inline constexpr int32_t kMaxRuntimeParentIndex = 999999;

// One event handler: the code it runs and the object whose OBJT entry holds it.
// The defining object owns the record; merged copies in its descendants point
// to the same record, so event_inherited can tell where the handler came from.
struct ObjectEvent {
    CCode* code = nullptr;       // null for an event without actions
    int32_t codeIndex = -1;      // row of the compiled function table, -1 none
    int32_t definingObject = -1;

    ObjectEvent() = default;
    ~ObjectEvent();
    ObjectEvent(const ObjectEvent&) = delete;
    ObjectEvent& operator=(const ObjectEvent&) = delete;

    // Binds `codeIndex` to its code entry (nothing for -1).
    void BindCode();
};

// The event map: open addressing with robin-hood probing and backward-shift
// deletion. A slot's hash of 0 marks it empty. Beside the slots, one bit per
// key of the event types and subtypes the frame asks about most (types 0-15,
// subtypes 0-127) says whether the key is stored: the dispatch asks every
// instance about events its object mostly lacks, and the bit answers that
// without probing. A count per such key of the maps that store it tells a
// walk over every instance that no object has the event at all.
class EventMap {
public:
    struct Slot {
        ObjectEvent* value;
        uint32_t keyLow;   // the subtype
        uint32_t keyHigh;  // the type
        int32_t hash;
    };

    explicit EventMap(int capacity = 8);
    ~EventMap();
    EventMap(const EventMap&) = delete;
    EventMap& operator=(const EventMap&) = delete;

    // The key keeps type and subtype apart: a negative subtype does not spill
    // into the type's word, so events of different types never share a key.
    static uint64_t Key(int32_t type, int32_t subtype) {
        return (uint64_t(uint32_t(type)) << 32) | uint32_t(subtype);
    }
    static int32_t HashOf(uint64_t key);

    // Stores the event; an entry with the same key is replaced in place.
    void Insert(int32_t type, int32_t subtype, ObjectEvent* event);
    // Stores the event only when the key is absent; true when it was stored.
    bool InsertIfMissing(int32_t type, int32_t subtype, ObjectEvent* event);
    ObjectEvent* Find(int32_t type, int32_t subtype) const {
        if (!InQuickRange(type, subtype)) return FindStored(type, subtype);
        if (!QuickBit(type, subtype)) return nullptr;
        // A pass asks the same object for the same event instance after instance.
        if (Key(type, subtype) == m_lastKey) return m_lastEvent;
        return FindAndRemember(type, subtype);
    }
    bool Erase(int32_t type, int32_t subtype);
    void Clear();
    // False only when no map at all stores the key (true outside the range
    // the maps count), so a null Find is then certain for every object.
    static bool AnyMapStores(int32_t type, int32_t subtype) {
        return !InQuickRange(type, subtype) || s_storing[type][subtype] > 0;
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    // Slots in index order, skipping empty ones: the next entry at or after the
    // cursor (advanced past it), or false at the end.
    bool Next(int& cursor, int32_t* type, int32_t* subtype, ObjectEvent** event) const;

private:
    static constexpr int32_t kQuickTypes = 16;
    static constexpr int32_t kQuickSubtypes = 128;
    static bool InQuickRange(int32_t type, int32_t subtype) {
        return uint32_t(type) < uint32_t(kQuickTypes) && uint32_t(subtype) < uint32_t(kQuickSubtypes);
    }
    bool QuickBit(int32_t type, int32_t subtype) const {
        return (m_quick[type][subtype >> 6] >> (subtype & 63)) & 1u;
    }
    void SetQuickBit(uint32_t type, uint32_t subtype, bool stored);

    ObjectEvent* FindStored(int32_t type, int32_t subtype) const;
    ObjectEvent* FindAndRemember(int32_t type, int32_t subtype) const;
    void Forget() const { m_lastKey = kNoKey; }
    int FindSlot(uint64_t key, int32_t hash) const;
    void EraseAt(int index);
    bool Grow();
    void Place(Slot carried);

    Slot* m_slots = nullptr;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    uint64_t m_quick[kQuickTypes][kQuickSubtypes / 64] = {};
    // The last stored key of the counted range found, and its event; no key
    // of that range has all bits set.
    static constexpr uint64_t kNoKey = ~uint64_t(0);
    mutable uint64_t m_lastKey = kNoKey;
    mutable ObjectEvent* m_lastEvent = nullptr;
    static int32_t s_storing[kQuickTypes][kQuickSubtypes];  // maps storing each key
};

struct ObjectPhysicsPoint {
    float x;
    float y;
};

// Flag bits of an object definition.
inline constexpr uint32_t kObjectFlagSolid = 1u << 0;
inline constexpr uint32_t kObjectFlagVisible = 1u << 1;
inline constexpr uint32_t kObjectFlagPersistent = 1u << 2;
inline constexpr uint32_t kObjectFlagSpatialA = 1u << 3;   // spatial index of the room
inline constexpr uint32_t kObjectFlagReset = 1u << 4;      // set by every reset
inline constexpr uint32_t kObjectFlagSpatialB = 1u << 5;   // spatial index of the room
inline constexpr uint32_t kObjectFlagMerged = 1u << 6;     // collision events merged

class ObjectDef {
public:
    explicit ObjectDef(int32_t index);
    ~ObjectDef();
    ObjectDef(const ObjectDef&) = delete;
    ObjectDef& operator=(const ObjectDef&) = delete;

    // Back to the reset values; frees the name, the events and the shape points.
    void Reset();
    // A new event defined by this object, owned by it from here on; the
    // caller puts it into the event map.
    ObjectEvent* NewOwnEvent();
    void SetName(const char* name);  // an owned copy (null: no name)

    // The event for (type, subtype), inherited ones included; null when none.
    ObjectEvent* FindEvent(int32_t type, int32_t subtype) const { return m_events.Find(type, subtype); }
    // The event only when this object defines it.
    ObjectEvent* FindOwnEvent(int32_t type, int32_t subtype) const;
    bool HasEvent(int32_t type, int32_t subtype) const { return FindEvent(type, subtype) != nullptr; }
    // Makes a new event of this object under (type, subtype), replacing any
    // entry of that key. The object owns it.
    ObjectEvent* AddEvent(int32_t type, int32_t subtype, int32_t codeIndex);
    // Erases every entry whose defining object is not this object.
    void RemoveInheritedEvents();
    // True when the index is among the ancestors (not the object itself). The
    // walk stops at an index without a record and never runs round a loop.
    bool InheritsFrom(int32_t objectIndex) const;
    // The object itself or one of its descendants of the index.
    bool IsA(int32_t objectIndex) const { return m_index == objectIndex || InheritsFrom(objectIndex); }
    // Sets flag bit 5 here and on every descendant, skipping objects that
    // already carry bit 3 or bit 5.
    void MarkWithDescendants();

    // Parent merge: every ancestor's entries under keys this map lacks, the
    // nearest ancestor first.
    void MergeParentEvents();
    // Links the object under another at run time (-1: no parent). The record
    // is kept only for indices up to kMaxRuntimeParentIndex; the old and new
    // parents' child maps follow the link. Events are left as they are.
    void SetParent(int32_t index);
    // Collision merge (skipped once flag bit 6 is set).
    void PrepareCollisionEvents();

    const char* Name() const { return m_name; }
    int32_t Index() const { return m_index; }
    EventMap& Events() { return m_events; }
    const EventMap& Events() const { return m_events; }
    ProbeHashMap<ObjectDef*>& Children() { return m_children; }
    const ProbeHashMap<ObjectDef*>& Children() const { return m_children; }

    // Fields read from the data file.
    ObjectDef* parent = nullptr;
    int32_t spriteIndex = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t maskIndex = -1;
    uint32_t flags = kObjectFlagVisible | kObjectFlagReset;

    bool usesPhysics = false;
    bool isSensor = false;
    bool awake = true;
    bool kinematic = false;
    int32_t shapeKind = 0;
    int32_t collisionGroup = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float friction = 0.2f;
    ObjectPhysicsPoint* shapePoints = nullptr;  // owned
    int32_t shapePointCount = 0;

    uint8_t walkMark = 0;  // scratch of the table's walks over parent links

private:
    void FreeOwned();
    void MergeCollisionsOnce();

    int32_t m_index;
    char* m_name = nullptr;
    EventMap m_events{8};
    ProbeHashMap<ObjectDef*> m_children{4};
    List<ObjectEvent> m_ownEvents;  // the records this object defines
};

// ---------------------------------------------------------------------------
// Object table: a hash from object index to definition, and the object count.

void Object_InitTable();
// The start of the OBJT chunk's list: empties the table, which counts count objects.
void Object_BeginLoad(int32_t count);
// Puts a record into the table under its index; false when memory ran out.
bool Object_Put(int32_t index, ObjectDef* object);
// An object's sprite field carried the mark bit (Object_SpriteMarkSeen).
void Object_NoteSpriteMark();
// Parent links, parent merge and collision merge over the whole table. A parent
// chain that loops is reported on the console and cut where it closes.
void Object_LinkAll();
// Appends an object named "__newobject" and its index; returns the index.
int32_t Object_New();
bool Object_IsValid(int32_t index);
// The table's records by index as well, for the lookups of every event
// dispatch; kept by the table operations below, which alone add and remove
// records.
struct ObjectIndexView {
    ObjectDef** records = nullptr;  // null where no record has the index
    int32_t size = 0;
};
inline ObjectIndexView ObjectIndex_View;
inline ObjectDef* Object_Get(int32_t index) {
    return uint32_t(index) < uint32_t(ObjectIndex_View.size) ? ObjectIndex_View.records[index] : nullptr;
}
int32_t Object_FindIndex(const char* name);
const char* Object_GetName(int32_t index);
int32_t Object_Count();
// Removes and destroys the record, unlinking it from its parent and children.
void Object_Delete(int32_t index);
// After the object's own inherited events changed: every descendant drops its
// inherited events and merges its ancestors' again.
void Object_RefreshDescendantEvents(ObjectDef* object);
void Object_FreeAll();
bool Object_Prepare();
// Set when an object's sprite field carried the mark bit (debug overlay "*").
bool Object_SpriteMarkSeen();

// The table itself, for walks in bucket order.
Hash<ObjectDef>& Object_Table();
