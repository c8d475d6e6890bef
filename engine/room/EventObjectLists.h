// Which objects define each event: one list of object indices per (event
// type, subtype), inherited events included, so the event dispatch visits
// only objects that have the event. The same rebuild marks the objects that
// take part in collision events and, when the spatial index cannot be used,
// builds the table of object pairs the collision pass walks instead.
#pragma once

#include <cstdint>

class ObjectDef;

inline constexpr int32_t kObjectEventTypes = 15;     // event types 0 to 14
inline constexpr int32_t kObjectEventSubtypes = 256;

// The list of one (type, subtype). Counts live apart, in one table indexed by
// type * 256 + subtype.
struct ObjectEventList {
    int32_t* objects = nullptr;  // memory-manager block
    int32_t capacity = 0;
};
inline int32_t ObjectEventCounts[kObjectEventTypes * kObjectEventSubtypes] = {};
inline ObjectEventList ObjectEventLists[kObjectEventTypes * kObjectEventSubtypes] = {};

// The number of objects with the event and their indices (ascending); 0 and
// null outside the table.
int32_t ObjectLists_Count(int32_t type, int32_t subtype);
const int32_t* ObjectLists_Objects(int32_t type, int32_t subtype);

// The game's 64-bit feature mask from the data file header (every bit set
// when the header has none); bit 57 keeps the pair table even with the index.
inline uint64_t ObjectLists_FeatureFlags = ~uint64_t(0);
inline constexpr int32_t kFeatureBitCollisionPairTable = 57;

// An entry of the collision pair table.
struct CollisionPair {
    int32_t objectA;
    int32_t objectB;
    ObjectDef* definitionA;
    ObjectDef* definitionB;  // null when no object has index B
    uint8_t enabled;
};
int32_t CollisionPairs_Count();
const CollisionPair* CollisionPairs_Get();

// Every list (the subtypes of the table in EventObjectLists.cpp), then the
// collision marks and pairs. Types 11 and 12 are left as they are.
void ObjectLists_Rebuild();
// The type's 256 counts become 0; then each subtype up to the highest gets,
// in ascending order, every object index whose object has the event.
void ObjectLists_BuildForType(int32_t type, int32_t highestSubtype);
// Marks (0x8) both objects of every collision event; builds the pair table
// unless the index is on, no object uses physics and feature bit 57 is clear.
void ObjectLists_BuildCollisionPairs();
// Frees every list and the pair table (shut-down).
void ObjectLists_Free();
