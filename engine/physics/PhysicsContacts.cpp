// The contact stack: fixture pairs recorded during the sub-steps, found again
// through a pair index, and turned into collision events after them.
#include <box2d/box2d.h>

#include <cstring>

#include "engine/object/Instance.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/physics/PhysicsServices.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/SpatialIndex.h"

namespace {

// The unordered pair hashes the same both ways round.
uint32_t PairHash(const b2Fixture* a, const b2Fixture* b) {
    // Putting the lower address first makes the result independent of argument order: 0x20 and
    // 0x10 become lo 0x10, hi 0x20. SamePair ignores order too, and Find needs the two to agree.
    uint64_t lo = reinterpret_cast<uintptr_t>(a);
    uint64_t hi = reinterpret_cast<uintptr_t>(b);
    if (lo > hi) {
        const uint64_t t = lo;
        lo = hi;
        hi = t;
    }
    // Callers keep only the low bits, so the shifts fold high bits down into them; aligned
    // addresses differ little in their own lowest bits.
    uint64_t h = lo * 0x9E3779B97F4A7C15ull ^ (hi + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

bool SamePair(const PhysicsContactEntry& e, const b2Fixture* a, const b2Fixture* b) {
    return (e.fixtureA == a && e.fixtureB == b) || (e.fixtureA == b && e.fixtureB == a);
}

// May yield null for a body without an instance, so callers test the result.
CInstance* InstanceOf(b2Body* body) { return reinterpret_cast<CInstance*>(body->GetUserData().pointer); }

}  // namespace

// ---------------------------------------------------------------------------
// Listeners

void CRunnerContactListener::BeginContact(b2Contact* contact) {
    // Sensors are never solved, so their pairs are only seen here.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_world->RecordContact(contact);
}

// Box2D reports a solved contact on each step, so a pair touching through several sub-steps
// gathers several manifolds. The impulse is not kept.
void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    m_world->RecordContact(contact);
}

// Box2D calls these two when a joint or fixture dies along with its body, not when it is destroyed
// directly.
void CRunnerDestructionListener::SayGoodbye(b2Joint* joint) { PhysicsJoint_Forget(joint); }

void CRunnerDestructionListener::SayGoodbye(b2Fixture* fixture) {
    // Recorded entries hold raw fixture pointers that DispatchCollisions dereferences later, so
    // they must be dropped before the fixture goes.
    m_world->ForgetFixture(fixture);
    CInstance* instance = InstanceOf(fixture->GetBody());
    PhysicsObject* object = instance ? instance->physicsObject : nullptr;
    // The object is told only while it still owns this very body.
    if (object && object->Body() == fixture->GetBody()) object->ForgetFixture(fixture);
}

// ---------------------------------------------------------------------------
// The stack

PhysicsContactStack::PhysicsContactStack() = default;

PhysicsContactStack::~PhysicsContactStack() {
    if (m_entries) MM_FREE(m_entries);
    if (m_index) MM_FREE(m_index);
}

// Index slots hold entry index + 1. Slots of entries popped before a clear
// may linger; a slot whose entry is gone counts as free when inserting, and
// a probe that runs the whole table rebuilds it from the live entries.
namespace {

// Linear probing. The size must be a power of two, since the mask replaces a modulo: with size 64,
// hash 130 starts at slot 2. The count must already include the new entry.
bool InsertSlot(int32_t* index, int32_t size, const PhysicsContactEntry* entries, int32_t count, int32_t entry) {
    const uint32_t mask = static_cast<uint32_t>(size - 1);
    uint32_t slot = PairHash(entries[entry].fixtureA, entries[entry].fixtureB) & mask;
    for (int32_t probes = 0; probes < size; ++probes, slot = (slot + 1) & mask) {
        const int32_t value = index[slot];
        // With 3 live entries, a slot holding 5 names popped entry 4 and is reused.
        if (value == 0 || value - 1 >= count) {
            index[slot] = entry + 1;
            return true;
        }
    }
    return false;
}

void Reindex(int32_t* index, int32_t size, const PhysicsContactEntry* entries, int32_t count) {
    std::memset(index, 0, sizeof(int32_t) * static_cast<size_t>(size));
    for (int32_t i = 0; i < count; ++i) InsertSlot(index, size, entries, count, i);
}

}  // namespace

// The result points into m_entries, so a Push that grows the block can invalidate it.
PhysicsContactEntry* PhysicsContactStack::Find(const b2Fixture* a, const b2Fixture* b) {
    if (m_count == 0 || !m_index) return nullptr;
    const uint32_t mask = static_cast<uint32_t>(m_indexSize - 1);
    uint32_t slot = PairHash(a, b) & mask;
    for (int32_t probes = 0; probes < m_indexSize; ++probes, slot = (slot + 1) & mask) {
        const int32_t value = m_index[slot];
        // Slots are never zeroed one by one, so an empty slot proves that the pair was not
        // inserted further along.
        if (value == 0) return nullptr;
        const int32_t entry = value - 1;
        // The range test comes first because a lingering slot may name a popped entry; the probe
        // passes over it.
        if (entry < m_count && SamePair(m_entries[entry], a, b)) return m_entries + entry;
    }
    return nullptr;
}

// Does not look for duplicates; RecordContact calls Find first. When memory runs out it returns
// null with the count unchanged, and the existing entries stay usable.
PhysicsContactEntry* PhysicsContactStack::Push(b2Fixture* a, b2Fixture* b) {
    if (m_count == m_capacity) {
        const int32_t capacity = m_capacity + kPhysicsContactGrowth;
        const size_t bytes = sizeof(PhysicsContactEntry) * static_cast<size_t>(capacity);
        void* block = m_entries ? MM_REALLOC(m_entries, bytes) : MM_ALLOC(bytes, true);
        if (!block) return nullptr;
        m_entries = static_cast<PhysicsContactEntry*>(block);
        m_capacity = capacity;
    }
    // At most a quarter full with live entries, so probes stay short.
    if (m_indexSize < 4 * m_capacity) {
        // Doubling keeps the size a power of two: a capacity of 100 needs 400 slots, so 64 grows
        // to 512.
        int32_t size = m_indexSize ? m_indexSize : 64;
        while (size < 4 * m_capacity) size *= 2;
        void* block = MM_ALLOC(sizeof(int32_t) * static_cast<size_t>(size), true);
        if (!block) return nullptr;
        // The old index is released only once the new block exists. Its slots are not copied,
        // because positions depend on the mask; Reindex places them afresh.
        if (m_index) MM_FREE(m_index);
        m_index = static_cast<int32_t*>(block);
        m_indexSize = size;
        Reindex(m_index, m_indexSize, m_entries, m_count);
    }
    PhysicsContactEntry* entry = m_entries + m_count;
    // Entry memory is reused and the manifold arrays are not cleared, so this count alone marks
    // which elements are valid.
    entry->manifoldCount = 0;
    entry->fixtureA = a;
    entry->fixtureB = b;
    entry->instanceA = nullptr;
    entry->instanceB = nullptr;
    ++m_count;
    if (!InsertSlot(m_index, m_indexSize, m_entries, m_count, m_count - 1))
        Reindex(m_index, m_indexSize, m_entries, m_count);
    return entry;
}

PhysicsContactEntry* PhysicsContactStack::Pop() {
    if (m_count == 0) return nullptr;
    // Newest first. The index slot is left behind as a lingering one, and the returned entry stays
    // readable until a later Push reuses its place.
    PhysicsContactEntry* entry = m_entries + --m_count;
    // Emptied: the index starts clean for the next frame (the entry's bytes stay).
    if (m_count == 0 && m_index) std::memset(m_index, 0, sizeof(int32_t) * static_cast<size_t>(m_indexSize));
    return entry;
}

void PhysicsContactStack::ForgetFixture(const b2Fixture* fixture) {
    if (!fixture) return;
    // Entries are blanked rather than removed, since moving them would break the positions stored
    // in the index. DispatchCollisions skips blanked ones.
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].fixtureA == fixture) m_entries[i].fixtureA = nullptr;
        if (m_entries[i].fixtureB == fixture) m_entries[i].fixtureB = nullptr;
    }
}

void PhysicsContactStack::Clear() {
    // Both blocks are kept, so later frames record without allocating again.
    if (m_index) std::memset(m_index, 0, sizeof(int32_t) * static_cast<size_t>(m_indexSize));
    m_count = 0;
}

// ---------------------------------------------------------------------------
// Recording and dispatch

void PhysicsWorld::RecordContact(b2Contact* contact) {
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    // Sensor contacts carry no points, and the library then leaves the
    // world manifold as it was.
    b2WorldManifold world;
    world.normal.SetZero();
    // Computed now because it depends on the body transforms, which later sub-steps change.
    contact->GetWorldManifold(&world);
    PhysicsContactEntry* entry = m_contacts.Find(a, b);
    if (!entry) {
        entry = m_contacts.Push(a, b);
        if (!entry) return;
    } else if (entry->manifoldCount >= kPhysicsMaxManifolds) {
        // Once the pair is full, further manifolds are dropped and the earlier ones stay.
        DebugConsole_Output("%s", kPhysicsTooManyManifolds);
        return;
    }
    // Both arrays share one index, so a point found in one can be read from the other.
    entry->manifolds[entry->manifoldCount] = *contact->GetManifold();
    entry->worldManifolds[entry->manifoldCount] = world;
    ++entry->manifoldCount;
}

void PhysicsWorld::ForgetFixture(const b2Fixture* fixture) {
    m_contacts.ForgetFixture(fixture);
    // The entry being dispatched has already been popped, so the stack's own loop over live
    // entries does not reach it.
    if (m_currentCollision) {
        if (m_currentCollision->fixtureA == fixture) m_currentCollision->fixtureA = nullptr;
        if (m_currentCollision->fixtureB == fixture) m_currentCollision->fixtureB = nullptr;
    }
}

void PhysicsWorld::DispatchCollisions() {
    PhysicsRunnerServices& runner = PhysicsServices_Runner();
    while (PhysicsContactEntry* entry = m_contacts.Pop()) {
        if (!entry->fixtureA || !entry->fixtureB) continue;
        b2Body* bodyA = entry->fixtureA->GetBody();
        b2Body* bodyB = entry->fixtureB->GetBody();
        if (!bodyA || !bodyB) continue;
        CInstance* a = InstanceOf(bodyA);
        CInstance* b = InstanceOf(bodyB);
        // Stored on the entry so that the getters can match instances even if an event destroys a
        // fixture.
        entry->instanceA = a;
        entry->instanceB = b;
        // The getters answer from this entry, so they find contacts only while the two events
        // below run.
        m_currentCollision = entry;
        // Tested once: B's event runs even when A's event destroyed either.
        if (a && b && !a->IsMarked() && !b->IsMarked()) {
            runner.PerformEvent(a, b, kEventCollision, b->objectIndex);
            runner.PerformEvent(b, a, kEventCollision, a->objectIndex);
        }
        m_currentCollision = nullptr;
    }
    m_contacts.Clear();
}

// ---------------------------------------------------------------------------
// The contact getters

namespace {

// The manifold holding the index-th point of the pair and the point within it.
bool LocatePoint(const PhysicsContactEntry& entry, int32_t index, int32_t& manifold, int32_t& point) {
    // With manifolds of 2, 1 and 2 points, index 3 passes the first two (total 3) and lands on
    // manifold 2, point 0. On failure the outputs are untouched.
    if (index < 0) return false;
    int32_t total = 0;
    for (int32_t m = 0; m < entry.manifoldCount; ++m) {
        const int32_t count = entry.manifolds[m].pointCount;
        if (index < total + count) {
            manifold = m;
            point = index - total;
            return true;
        }
        total += count;
    }
    return false;
}

bool InPair(const PhysicsContactEntry* entry, const CInstance* instance) {
    return entry && instance && (entry->instanceA == instance || entry->instanceB == instance);
}

}  // namespace

// Points are summed over all recorded manifolds, so 2 points seen in three sub-steps count as 6.
int32_t PhysicsWorld::GetContactCount(const CInstance* instance) const {
    if (!InPair(m_currentCollision, instance)) return 0;
    int32_t total = 0;
    for (int32_t m = 0; m < m_currentCollision->manifoldCount; ++m) total += m_currentCollision->manifolds[m].pointCount;
    return total;
}

bool PhysicsWorld::GetContactPoint(const CInstance* instance, int32_t index, float& x, float& y) const {
    int32_t m = 0, p = 0;
    if (!InPair(m_currentCollision, instance) || !LocatePoint(*m_currentCollision, index, m, p)) return false;
    const b2Vec2 point = m_currentCollision->worldManifolds[m].points[p];
    // Dividing turns metres into pixels: at a scale of 0.1, 2.5 becomes 25.
    x = point.x / m_scale;
    y = point.y / m_scale;
    return true;
}

bool PhysicsWorld::GetContactNormal(const CInstance* instance, int32_t index, float& x, float& y) const {
    int32_t m = 0, p = 0;
    if (!InPair(m_currentCollision, instance) || !LocatePoint(*m_currentCollision, index, m, p)) return false;
    // Points of one manifold share its normal. It is a direction, so it is not scaled, and it is
    // not flipped to suit the asking instance.
    x = m_currentCollision->worldManifolds[m].normal.x;
    y = m_currentCollision->worldManifolds[m].normal.y;
    return true;
}
