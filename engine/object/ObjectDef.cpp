// Object definitions, their event maps and the object table.
#include "engine/object/ObjectDef.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/code/CodeEntry.h"
#include "engine/code/Console.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Timing.h"

// ---------------------------------------------------------------------------
// ObjectEvent

ObjectEvent::~ObjectEvent() { delete code; }

// The event owns its code object, so binding again replaces it. The pointer is cleared first
// because a negative codeIndex creates nothing and must leave null.
void ObjectEvent::BindCode() {
    delete code;
    code = nullptr;
    if (codeIndex >= 0) code = new CCode(codeIndex, false);
}

// ---------------------------------------------------------------------------
// EventMap

namespace {

// The load limit is 60 percent, rounded down: 4 for a capacity of 8. Insert compares with "greater
// than", so that table grows when it holds 5 entries and a sixth arrives.
int32_t GrowThreshold(int32_t capacity) { return static_cast<int32_t>(static_cast<double>(capacity) * 0.6); }

}  // namespace

// The capacity is rounded up to a power of two, since probing wraps with capacity - 1 as a mask: 5
// becomes 8, and 0 or less becomes 1. No slots are allocated until the first Insert.
EventMap::EventMap(int capacity) {
    int32_t c = 1;
    while (c < capacity && c < (1 << 30)) c <<= 1;
    m_capacity = c;
}

// For each quick (type, subtype) pair, the number of maps that store an event for it. All maps
// share the table, so a map must take back its own counts when it is emptied or destroyed.
int32_t EventMap::s_storing[EventMap::kQuickTypes][EventMap::kQuickSubtypes] = {};

// Clear runs first because it also takes this map's entries out of the shared s_storing counts;
// freeing the slots alone would leave them too high.
EventMap::~EventMap() {
    Clear();
    if (m_slots) MM_FREE(m_slots);
}

// The result lies between 1 and 0x7fffffff, never negative, so it can be masked straight to a home
// slot. Key 0 gives product 0 and hash 1.
int32_t EventMap::HashOf(uint64_t key) {
    const uint64_t product = key * 0x9E3779B97F4A7C55ull;
    const uint32_t h = (uint32_t(product >> 32) + 1u) & 0x7fffffffu;
    // 0 marks an empty slot; the one key hashing there moves to 1.
    return static_cast<int32_t>(h == 0 ? 1u : h);
}

// Empties the map but keeps its slots and capacity for reuse. The events are not deleted, because
// the map only points at them.
void EventMap::Clear() {
    if (m_slots) std::memset(static_cast<void*>(m_slots), 0, sizeof(Slot) * size_t(m_capacity));
    m_count = 0;
    Forget();
    for (int32_t type = 0; type < kQuickTypes; ++type) {
        for (int32_t w = 0; w < kQuickSubtypes / 64; ++w) {
            // Visits the set bits only, as bits &= bits - 1 drops the lowest one each time. Bit 3
            // of word 1 stands for subtype 1 * 64 + 3 = 67.
            for (uint64_t bits = m_quick[type][w]; bits; bits &= bits - 1)
                --s_storing[type][w * 64 + __builtin_ctzll(bits)];
            m_quick[type][w] = 0;
        }
    }
}

// Keeps this map's bit and the shared count in step. Subtype 70 is bit 6 of word 1. Pairs outside
// the quick range are tracked in neither place.
void EventMap::SetQuickBit(uint32_t type, uint32_t subtype, bool stored) {
    if (!InQuickRange(int32_t(type), int32_t(subtype))) return;
    const uint64_t bit = uint64_t(1) << (subtype & 63);
    uint64_t& word = m_quick[type][subtype >> 6];
    // A bit already in the wanted state changes nothing, so replacing a stored event does not
    // count this map twice.
    if (((word & bit) != 0) == stored) return;
    word ^= bit;
    s_storing[type][subtype] += stored ? 1 : -1;
}

// Probes linearly from the key's home slot and returns the slot index, or -1. Place keeps entries
// ordered by distance from home, which allows the search to stop before an empty slot is reached.
int EventMap::FindSlot(uint64_t key, int32_t hash) const {
    if (!m_slots) return -1;
    const int32_t mask = m_capacity - 1;
    const uint32_t low = uint32_t(key), high = uint32_t(key >> 32);
    int32_t i = hash & mask;
    for (int32_t walked = 0;; ++walked, i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.hash == 0) return -1;
        // How far the resident sits from its home, across the wrap: with capacity 8, home 6 and
        // slot 1, (8 + 1 - 6) & 7 = 3. A resident nearer home than the steps walked means the key
        // is absent, since Place would have put it here. This also ends the search in a full
        // table, as no distance reaches the capacity.
        const int32_t distance = (m_capacity + i - (s.hash & mask)) & mask;
        if (distance < walked) return -1;
        if (s.hash == hash && s.keyLow == low && s.keyHigh == high) return i;
    }
}

ObjectEvent* EventMap::FindStored(int32_t type, int32_t subtype) const {
    const uint64_t key = Key(type, subtype);
    const int i = FindSlot(key, HashOf(key));
    return i < 0 ? nullptr : m_slots[i].value;
}

// A miss is remembered too, as a null event. Any change to the map can make the remembered answer
// wrong, so Insert, EraseAt and Clear all call Forget.
ObjectEvent* EventMap::FindAndRemember(int32_t type, int32_t subtype) const {
    ObjectEvent* event = FindStored(type, subtype);
    m_lastKey = Key(type, subtype);
    m_lastEvent = event;
    return event;
}

// Stores an entry by Robin Hood probing. The caller has already counted it in m_count and made
// sure that a slot is free, because the loop ends only at an empty slot or at the same key.
void EventMap::Place(Slot carried) {
    const int32_t mask = m_capacity - 1;
    int32_t i = carried.hash & mask;
    for (int32_t dist = 0;; i = (i + 1) & mask, ++dist) {
        Slot& s = m_slots[i];
        if (s.hash == 0) {
            s = carried;
            return;
        }
        const int32_t resident = (m_capacity + i - (s.hash & mask)) & mask;
        if (resident == dist && s.hash == carried.hash && s.keyLow == carried.keyLow &&
            s.keyHigh == carried.keyHigh) {
            s.value = carried.value;
            --m_count;  // replaced, not added
            return;
        }
        // The entry further from home takes the slot and the resident is carried on from its own
        // distance. With B at its home slot 3, an entry C of home 2 that finds slot 2 taken
        // reaches slot 3 at distance 1, beats B's 0 and stays; B moves on to slot 4.
        if (resident < dist) {
            const Slot displaced = s;
            s = carried;
            carried = displaced;
            dist = resident;
        }
    }
}

// The first call allocates the slots at the capacity chosen by the constructor; later calls double
// it. When allocation fails the old table stays in use, unchanged.
bool EventMap::Grow() {
    const int32_t oldCapacity = m_slots ? m_capacity : 0;
    const int32_t c = m_slots ? m_capacity * 2 : m_capacity;
    Slot* fresh = static_cast<Slot*>(MM_ALLOC(sizeof(Slot) * size_t(c), true));
    if (!fresh) return false;
    Slot* old = m_slots;
    m_slots = fresh;
    m_capacity = c;
    const int32_t count = m_count;
    m_count = 0;
    // Home slots depend on the mask, so each entry is placed anew instead of copied across. The
    // hash is stored in the slot and need not be computed again.
    for (int32_t i = 0; i < oldCapacity; ++i) {
        if (old[i].hash != 0) {
            ++m_count;
            Place(old[i]);
        }
    }
    m_count = count;
    if (old) MM_FREE(old);
    return true;
}

// Stores the event, replacing any held under the same key without deleting it. If the first
// allocation fails nothing is stored, and no error is returned; InsertIfMissing looks the key up
// again for that reason.
void EventMap::Insert(int32_t type, int32_t subtype, ObjectEvent* event) {
    if (!m_slots) {
        if (!Grow()) return;
    } else if (m_count > GrowThreshold(m_capacity)) {
        // A failed growth is tolerated here: entries still go into the old table until every slot
        // is taken.
        Grow();
    }
    if (m_count >= m_capacity) return;  // no room and no memory to grow
    const uint64_t key = Key(type, subtype);
    // Counted before Place, which takes the count back if it only replaced a value.
    ++m_count;
    Place(Slot{event, uint32_t(key), uint32_t(key >> 32), HashOf(key)});
    SetQuickBit(uint32_t(type), uint32_t(subtype), true);
    Forget();
}

// True only when this very event is now stored. False means either that the key already had an
// event, which is kept, or that there was no room.
bool EventMap::InsertIfMissing(int32_t type, int32_t subtype, ObjectEvent* event) {
    if (Find(type, subtype)) return false;
    Insert(type, subtype, event);
    return Find(type, subtype) == event;
}

// Removes an entry by shifting its followers back, leaving no deletion marks. FindSlot's early
// stop relies on this, as a hole inside a run would hide the entries behind it.
void EventMap::EraseAt(int index) {
    // The key is read from the slot, so this must come before the shift overwrites it.
    SetQuickBit(m_slots[index].keyHigh, m_slots[index].keyLow, false);
    Forget();
    const int32_t mask = m_capacity - 1;
    int32_t i = index;
    for (;;) {
        const int32_t j = (i + 1) & mask;
        const Slot& next = m_slots[j];
        // The run ends at an empty slot or at an entry in its home slot, which must not move in
        // front of it. With three entries of home 2 in slots 2, 3 and 4, erasing slot 2 moves the
        // other two to 2 and 3, and slot 4 is cleared.
        if (next.hash == 0 || ((m_capacity + j - (next.hash & mask)) & mask) == 0) break;
        m_slots[i] = next;
        i = j;
    }
    std::memset(static_cast<void*>(&m_slots[i]), 0, sizeof(Slot));
    --m_count;
}

bool EventMap::Erase(int32_t type, int32_t subtype) {
    const uint64_t key = Key(type, subtype);
    const int i = FindSlot(key, HashOf(key));
    if (i < 0) return false;
    EraseAt(i);
    return true;
}

// Start with cursor 0; it holds the next slot to look at, so entries come in slot order. An insert
// or erase during the walk can move entries past or behind the cursor. Any output pointer may be
// null.
bool EventMap::Next(int& cursor, int32_t* type, int32_t* subtype, ObjectEvent** event) const {
    if (!m_slots || cursor < 0) return false;
    while (cursor < m_capacity) {
        const Slot& s = m_slots[cursor++];
        if (s.hash != 0) {
            if (type) *type = static_cast<int32_t>(s.keyHigh);
            if (subtype) *subtype = static_cast<int32_t>(s.keyLow);
            if (event) *event = s.value;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Object table

namespace {

constexpr int kObjectBuckets = 512;
Hash<ObjectDef> g_objects(kObjectBuckets);
// The next index to hand out, not the number of records: Object_Delete does not lower it, and
// Object_BeginLoad sets it before any record is put in the table.
int32_t g_objectCount = 0;
bool g_spriteMarkSeen = false;

// A growable scratch array of pointers or pairs, from the memory manager.
template <typename T>
struct Scratch {
    T* items = nullptr;
    int32_t count = 0;
    int32_t room = 0;
    explicit Scratch(int32_t initial) : room(initial) {}
    ~Scratch() {
        if (items) MM_FREE(items);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    // The memory is allocated by the first push and doubles when full. On failure the items
    // gathered so far stay valid and false is returned. Items move as raw bytes, so T must be a
    // plain value.
    bool Push(const T& v) {
        if (!items || count == room) {
            const int32_t next = items ? room * 2 : room;
            void* grown = MM_REALLOC(items, sizeof(T) * size_t(next));
            if (!grown) return false;
            items = static_cast<T*>(grown);
            room = next;
        }
        items[count++] = v;
        return true;
    }
    // The caller checks that count is above 0 first.
    T Pop() { return items[--count]; }
};

// A collision handler to spread, and the object whose descendants it is to cover.
struct CollisionMatch {
    ObjectDef* target;
    ObjectEvent* event;
};

// The longest parent chain possible without a repeat: the number of objects.
int32_t ChainLimit() { return g_objects.Count() + 1; }

// The table's changes, in the hash and in the index view alike.
bool TableInsert(int32_t index, ObjectDef* o) {
    ObjectIndexView& view = ObjectIndex_View;
    // The view grows by doubling from 64, so index 200 in an empty view gives 256. It grows before
    // the hash insert, so once the hash has accepted the record nothing can fail and the two
    // agree.
    if (index >= view.size) {
        int32_t size = view.size > 0 ? view.size : 64;
        while (size <= index) size *= 2;
        // ReAlloc zero-fills what it adds: new entries hold no record.
        void* grown = MM_REALLOC(view.records, sizeof(ObjectDef*) * size_t(size));
        if (!grown) return false;
        view.records = static_cast<ObjectDef**>(grown);
        view.size = size;
    }
    if (!g_objects.Insert(index, o)) return false;
    view.records[index] = o;
    return true;
}

void TableDelete(int32_t index) {
    g_objects.Delete(index);
    // The entry is read back from the hash, so the view shows whatever the hash now answers for
    // this index. The unsigned comparison also rejects negative indices.
    if (uint32_t(index) < uint32_t(ObjectIndex_View.size)) ObjectIndex_View.records[index] = g_objects.Find(index);
}

void TableFree() {
    g_objects.Free(kHashClearDelete);
    if (ObjectIndex_View.records) MM_FREE(ObjectIndex_View.records);
    ObjectIndex_View = ObjectIndexView{};
}

}  // namespace

Hash<ObjectDef>& Object_Table() { return g_objects; }

// ---------------------------------------------------------------------------
// ObjectDef

ObjectDef::ObjectDef(int32_t index) : m_index(index) {}

ObjectDef::~ObjectDef() { FreeOwned(); }

// Empties the map before deleting the events it points at. Only events in m_ownEvents are deleted;
// inherited ones in the map belong to the ancestor that defined them. Pointers are nulled so that
// Reset and the destructor can both run this.
void ObjectDef::FreeOwned() {
    m_events.Clear();
    for (ObjectEvent* e : m_ownEvents) delete e;
    m_ownEvents.Clear();
    if (m_name) MM_FREE(m_name);
    m_name = nullptr;
    if (shapePoints) MM_FREE(shapePoints);
    shapePoints = nullptr;
    shapePointCount = 0;
}

// Returns the record to its defaults under the same index. The child table is left as it is.
void ObjectDef::Reset() {
    FreeOwned();
    spriteIndex = -1;
    flags = kObjectFlagVisible | kObjectFlagReset;
    depth = 0;
    parentIndex = -1;
    parent = nullptr;
    maskIndex = -1;
    usesPhysics = false;
    isSensor = false;
    awake = true;
    kinematic = false;
    shapeKind = 0;
    collisionGroup = 0;
    density = restitution = linearDamping = angularDamping = 0.0f;
    friction = 0.2f;
}

// The old name is freed before the new one is copied, so the argument must not point into the
// current name.
void ObjectDef::SetName(const char* name) {
    if (m_name) MM_FREE(m_name);
    m_name = name ? String_Duplicate(name) : nullptr;
}

// The record owns the event through m_ownEvents, while the map only points at it. Adding the same
// type and subtype again replaces the map entry; the earlier event lives on until FreeOwned.
ObjectEvent* ObjectDef::AddEvent(int32_t type, int32_t subtype, int32_t codeIndex) {
    ObjectEvent* e = new ObjectEvent();
    e->definingObject = m_index;
    e->codeIndex = codeIndex;
    e->BindCode();
    m_ownEvents.Add(e);
    m_events.Insert(type, subtype, e);
    return e;
}

// The event is owned from here on but is not yet in the map, and has no code bound.
ObjectEvent* ObjectDef::NewOwnEvent() {
    ObjectEvent* e = new ObjectEvent();
    e->definingObject = m_index;
    m_ownEvents.Add(e);
    return e;
}

// The map mixes own and inherited events; definingObject tells them apart.
ObjectEvent* ObjectDef::FindOwnEvent(int32_t type, int32_t subtype) const {
    ObjectEvent* e = m_events.Find(type, subtype);
    return (e && e->definingObject == m_index) ? e : nullptr;
}

// Only the map entries go; the events stay alive with their owners. Copies of this object's own
// collision events, made for descendants of their targets, carry its index and stay.
void ObjectDef::RemoveInheritedEvents() {
    // Backward-shift deletion moves later entries into the erased slot, so
    // the walk restarts at the same slot after each erase.
    int cursor = 0;
    for (;;) {
        const int at = cursor;
        int32_t type, subtype;
        ObjectEvent* e;
        if (!m_events.Next(cursor, &type, &subtype, &e)) break;
        if (e->definingObject != m_index) {
            m_events.Erase(type, subtype);
            cursor = at;
        }
    }
}

// Follows parentIndex through the table, not the parent pointers. The object itself does not count
// as its own ancestor, and the step limit ends a chain that loops.
bool ObjectDef::InheritsFrom(int32_t objectIndex) const {
    const ObjectDef* p = Object_Get(parentIndex);
    for (int32_t steps = ChainLimit(); p && steps > 0; --steps) {
        if (p->m_index == objectIndex) return true;
        p = Object_Get(p->parentIndex);
    }
    return false;
}

void ObjectDef::MarkWithDescendants() {
    // Either flag stops the descent, so everything below a marked object is taken as marked
    // already. Setting the flag before the push means each object is pushed at most once, even in
    // a looping graph.
    if (flags & (kObjectFlagSpatialA | kObjectFlagSpatialB)) return;
    Scratch<ObjectDef*> stack(64);
    flags |= kObjectFlagSpatialB;
    stack.Push(this);
    while (stack.count > 0) {
        ObjectDef* o = stack.Pop();
        int cursor = 0;
        int32_t key;
        while (auto* slot = o->m_children.Next(cursor, &key)) {
            ObjectDef* c = slot->value;
            if (c->flags & (kObjectFlagSpatialA | kObjectFlagSpatialB)) continue;
            c->flags |= kObjectFlagSpatialB;
            stack.Push(c);
        }
    }
}

// Walks from the nearest ancestor up and adds only missing keys, so the nearest handler wins. The
// entries point at the ancestor's own events, which must outlive them.
void ObjectDef::MergeParentEvents() {
    const ObjectDef* a = parent;
    for (int32_t steps = ChainLimit(); a && a != this && steps > 0; --steps) {
        int cursor = 0;
        int32_t type, subtype;
        ObjectEvent* e;
        while (a->m_events.Next(cursor, &type, &subtype, &e)) m_events.InsertIfMissing(type, subtype, e);
        a = a->parent;
    }
}

// Changes only the links; inherited events are not touched here. An index with no object, or out
// of range, is still kept in parentIndex while parent is null. Leaving the old parent first keeps
// the object in a single child table.
void ObjectDef::SetParent(int32_t index) {
    if (parent) parent->Children().Remove(m_index);
    parentIndex = index;
    parent = (index >= 0 && index <= kMaxRuntimeParentIndex) ? Object_Get(index) : nullptr;
    if (parent) parent->Children().Insert(m_index, this);
}

void ObjectDef::PrepareCollisionEvents() {
    if (flags & kObjectFlagMerged) return;
    // Unprepared ancestors first, from the top of the chain down. No recursion,
    // so a long chain cannot exhaust the stack; the bound keeps a chain that
    // loops (made at run time) from running on.
    Scratch<ObjectDef*> chain(16);
    for (ObjectDef* p = parent; p && p != this && !(p->flags & kObjectFlagMerged) && chain.count < ChainLimit();
         p = p->parent)
        chain.Push(p);
    // The chain was gathered from the nearest ancestor up, so walking it backwards prepares the
    // topmost first. Each object can then copy from a finished parent.
    for (int32_t i = chain.count - 1; i >= 0; --i) chain.items[i]->MergeCollisionsOnce();
    MergeCollisionsOnce();
}

void ObjectDef::MergeCollisionsOnce() {
    if (flags & kObjectFlagMerged) return;
    flags |= kObjectFlagMerged;

    // A collision event with an object also fires for its descendants, unless
    // a nearer explicit collision event covers them. The matches are gathered
    // before any insertion, so inserted entries are not scanned again.
    Scratch<CollisionMatch> matches(256);
    int cursor = 0;
    int32_t type, subtype;
    ObjectEvent* e;
    while (m_events.Next(cursor, &type, &subtype, &e)) {
        if (type != kEventTypeCollision) continue;
        ObjectDef* target = Object_Get(subtype);
        // A target without children has nothing to spread to.
        if (target && target->m_children.Count() > 0) matches.Push(CollisionMatch{target, e});
    }
    Scratch<ObjectDef*> stack(64);
    for (int32_t m = 0; m < matches.count; ++m) {
        // Drops whatever the visit bound left over from the previous match.
        stack.count = 0;
        stack.Push(matches.items[m].target);
        // Each object is entered at most once per match, which also bounds a
        // children graph that loops.
        for (int32_t visits = ChainLimit(); stack.count > 0 && visits > 0; --visits) {
            ObjectDef* o = stack.Pop();
            int childCursor = 0;
            int32_t childIndex;
            while (auto* slot = o->m_children.Next(childCursor, &childIndex)) {
                // The walk goes below a child only if the event was added for it. Given object 5,
                // its child 6 and grandchild 7, an event with 5 normally reaches both. If 6 has an
                // explicit event, the walk for 5 stops there and the match for 6 covers 7.
                if (m_events.InsertIfMissing(kEventTypeCollision, childIndex, matches.items[m].event))
                    stack.Push(slot->value);
            }
        }
    }

    // The parent has been expanded by now, so this also brings in the entries it gained for
    // descendants of its targets. It comes last, so this object's own entries take precedence.
    if (parent) {
        int pc = 0;
        while (parent->m_events.Next(pc, &type, &subtype, &e)) {
            if (type == kEventTypeCollision && Object_Get(subtype))
                m_events.InsertIfMissing(kEventTypeCollision, subtype, e);
        }
    }
}

// ---------------------------------------------------------------------------
// Table operations

void Object_InitTable() {
    TableFree();
    g_objectCount = 0;
    g_spriteMarkSeen = false;
}

// Unlike Object_InitTable, this leaves the sprite mark as it was.
void Object_FreeAll() {
    TableFree();
    g_objectCount = 0;
}

bool Object_IsValid(int32_t index) { return Object_Get(index) != nullptr; }
int32_t Object_Count() { return g_objectCount; }
bool Object_SpriteMarkSeen() { return g_spriteMarkSeen; }

// Never returns null: a missing object gives "<undefined>" and an unnamed one the empty text.
const char* Object_GetName(int32_t index) {
    const ObjectDef* o = g_objects.Find(index);
    if (!o) return "<undefined>";
    return o->Name() ? o->Name() : "";
}

// The match is exact, case included. If several objects share a name, the first in the table's
// iteration order is returned; -1 means none, or a null name.
int32_t Object_FindIndex(const char* name) {
    if (!name) return -1;
    HashIterator it;
    for (ObjectDef* o = g_objects.IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it))
        if (o->Name() && std::strcmp(o->Name(), name) == 0) return o->Index();
    return -1;
}

// With a count of 12 the new object gets index 12 and the name "__newobject12". The indices of
// deleted objects are not reused.
int32_t Object_New() {
    const int32_t index = g_objectCount;
    ObjectDef* o = new ObjectDef(index);
    char name[32];
    std::snprintf(name, sizeof name, "__newobject%d", index);
    o->SetName(name);
    TableInsert(index, o);
    ++g_objectCount;
    return index;
}

void Object_Delete(int32_t index) {
    ObjectDef* gone = g_objects.Find(index);
    if (!gone) return;
    if (gone->parent) gone->parent->Children().Remove(index);
    // No record may keep a pointer to the one that goes: its children lose
    // their parent, and every merged copy of its events is erased.
    HashIterator it;
    // Every record is searched, not just the children, because the parent merge puts event
    // pointers into the maps of all descendants.
    for (ObjectDef* o = g_objects.IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it)) {
        if (o == gone) continue;
        if (o->parent == gone) {
            o->parent = nullptr;
            o->parentIndex = -1;
        }
        int cursor = 0;
        for (;;) {
            const int at = cursor;
            int32_t type, subtype;
            ObjectEvent* e;
            if (!o->Events().Next(cursor, &type, &subtype, &e)) break;
            if (e->definingObject == index) {
                o->Events().Erase(type, subtype);
                cursor = at;
            }
        }
    }
    // Taken out of the table before the record is destroyed, so no lookup can return a dead
    // pointer.
    TableDelete(index);
    delete gone;
}

// Rebuilds the inherited events of everything below the object; its own map is not changed. Old
// entries are removed before merging, as InsertIfMissing would otherwise keep outdated ones.
void Object_RefreshDescendantEvents(ObjectDef* object) {
    if (!object) return;
    // Parents before children, so each merge walks a chain that is already up
    // to date; the visit bound keeps a children graph that loops from running on.
    Scratch<ObjectDef*> stack(16);
    stack.Push(object);
    for (int32_t visits = ChainLimit(); stack.count > 0 && visits > 0; --visits) {
        ObjectDef* o = stack.Pop();
        int cursor = 0;
        int32_t key;
        while (auto* slot = o->Children().Next(cursor, &key)) {
            ObjectDef* child = slot->value;
            // Reached only when the links loop back to the starting object.
            if (child == object) continue;
            child->RemoveInheritedEvents();
            child->MergeParentEvents();
            stack.Push(child);
        }
    }
}

bool Object_Prepare() {
    DebugConsole_Output("Preparing %d objects:\n", g_objectCount);
    return true;
}

namespace {

// Cuts every loop in the parent links: walking up from each object in index
// order, the link that leads back into the walk's own path is removed and
// reported. Afterwards every parent chain ends.
void CutParentLoops() {
    HashIterator it;
    // walkMark is 0 for unvisited, 1 for on the current path and 2 for finished.
    for (ObjectDef* o = g_objects.IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it)) o->walkMark = 0;
    for (int32_t i = 0; i < g_objectCount; ++i) {
        ObjectDef* start = g_objects.Find(i);
        if (!start || start->walkMark != 0) continue;
        ObjectDef* cur = start;
        Scratch<ObjectDef*> path(16);
        while (cur && cur->walkMark == 0) {
            cur->walkMark = 1;
            path.Push(cur);
            ObjectDef* next = cur->parent;
            // The mark is set before this test, so an object that is its own parent is caught too.
            // For the loop 3 to 4 to 5 to 3, the walk starts at 3 and cuts the link from 5; 3 and
            // 4 keep their parents.
            if (next && next->walkMark == 1) {
                DebugConsole_Output("Object %s: its parent %s leads back to it; parent link removed\n",
                                    Object_GetName(cur->Index()), Object_GetName(next->Index()));
                next->Children().Remove(cur->Index());
                cur->parent = nullptr;
                cur->parentIndex = -1;
                next = nullptr;
            }
            cur = next;
        }
        // Finished paths get their own mark, so a later walk that joins one ends there and does
        // not mistake it for a loop.
        for (int32_t k = 0; k < path.count; ++k) path.items[k]->walkMark = 2;
    }
}

}  // namespace

// Rebuilds the parent and child links from parentIndex, then merges events. The order matters:
// loops are cut before any merge, and collision events are spread only once all links and
// inherited handlers are in place.
void Object_LinkAll() {
    HashIterator it;
    for (ObjectDef* o = g_objects.IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it)) {
        o->parent = nullptr;
        o->Children().Clear();
    }
    // A separate pass, because clearing child tables while linking would wipe children already
    // entered.
    for (ObjectDef* o = g_objects.IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it)) {
        ObjectDef* p = (o->parentIndex >= 0 && o->parentIndex <= kMaxObjectIndex) ? g_objects.Find(o->parentIndex)
                                                                                   : nullptr;
        if (!p) continue;
        o->parent = p;
        p->Children().Insert(o->Index(), o);
    }
    CutParentLoops();

    const uint64_t start = Timing_Time();
    // Parent merge, parents before their children: a parent's map then holds
    // its whole chain's handlers nearest first, so each child needs only its
    // parent's map, and a deep hierarchy costs no more than a flat one.
    for (ObjectDef* o = g_objects.IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it)) o->walkMark = 0;
    Scratch<ObjectDef*> chain(16);
    for (ObjectDef* o = g_objects.IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it)) {
        chain.count = 0;
        // Stops at the first ancestor already merged, so each object is merged once.
        for (ObjectDef* p = o; p && p->walkMark == 0; p = p->parent) chain.Push(p);
        for (int32_t i = chain.count - 1; i >= 0; --i) {
            ObjectDef* c = chain.items[i];
            c->walkMark = 1;
            if (!c->parent) continue;
            int cursor = 0;
            int32_t type, subtype;
            ObjectEvent* e;
            while (c->parent->Events().Next(cursor, &type, &subtype, &e)) c->Events().InsertIfMissing(type, subtype, e);
        }
    }
    for (ObjectDef* o = g_objects.IteratorFirst(&it); o; o = Hash<ObjectDef>::IteratorStep(&it))
        o->PrepareCollisionEvents();
    const uint64_t end = Timing_Time();
    // The time covers the parent merge as well as the collision events.
    Console_Output()->Output("Collision Event time(microsecs)=%ld\n", static_cast<long>(end - start));
}

// Empties the table and sets the count up front; the records then arrive through Object_Put.
void Object_BeginLoad(int32_t count) {
    TableFree();
    g_objectCount = count;
}

bool Object_Put(int32_t index, ObjectDef* object) { return TableInsert(index, object); }

// Stays set until Object_InitTable; freeing the objects or starting a load does not clear it.
void Object_NoteSpriteMark() { g_spriteMarkSeen = true; }
