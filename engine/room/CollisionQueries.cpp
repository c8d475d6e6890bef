// Collision and instance queries over the current room.
#include "engine/room/CollisionQueries.h"

#include <cmath>

#include "engine/code/Console.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/room/SpatialIndex.h"

namespace {

// A starting value for the nearest search, which replaces it when it meets a smaller squared
// distance.
constexpr float kLargestFloat = 3.4028235e38f;
// Either flag means the tree preparation has no instances left to insert for the object.
// SpatialIndex_PrepareQuery sets kObjectIndexed itself and tests for both.
constexpr uint32_t kObjectMarked = kObjectCollisionEvents | kObjectIndexed;

// Both bits must be clear: an instance marked for destruction can still be met in a list or in the
// tree, and queries must pass it over.
bool IsLive(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}

// The tree entry belongs to the target. An object target matches its own
// instances and those of its descendants.
bool TargetMatches(const CInstance* instance, int32_t target, const char* negativeTargetMessage) {
    // Instance ids and object indices share one integer, so the order matters: values from
    // kFirstInstanceId up are settled by id alone, and what remains is compared as an object
    // index. The message, where given, is only a diagnostic; the comparison still runs after it.
    if (target == kQueryTargetAll) return true;
    if (target >= kFirstInstanceId) return instance->id == target;
    if (target < 0 && negativeTargetMessage) Console_Debug()->Output("%s\n", negativeTargetMessage);
    if (instance->objectIndex == target) return true;
    return instance->objectDef && instance->objectDef->IsA(target);
}

// A query rectangle in tree coordinates: each edge floored, which keeps the
// tree's inclusive overlap identical to the instance tests' span test for
// negative and fractional edges alike. False when no box can meet it (NaN).
bool TreeRect(float x1, float y1, float x2, float y2, int32_t min[2], int32_t max[2]) {
    const float coords[4] = {x1, y1, x2, y2};
    int32_t out[4];
    for (int i = 0; i < 4; ++i) {
        // A plain cast would round towards zero and turn -0.5 into 0, while floor gives -1; 2.7
        // becomes 2 either way.
        const double v = std::floor(static_cast<double>(coords[i]));
        if (std::isnan(v)) return false;
        // Clamped before the cast, because converting a double outside the int32_t range is
        // undefined. An infinite edge ends up at the limit on its side.
        out[i] = v <= INT32_MIN ? INT32_MIN : (v >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
    }
    // The caller may give the corners in either order: x1 = 10 and x2 = 3 give min 3 and max 10.
    min[0] = out[0] < out[2] ? out[0] : out[2];
    max[0] = out[0] < out[2] ? out[2] : out[0];
    min[1] = out[1] < out[3] ? out[1] : out[3];
    max[1] = out[1] < out[3] ? out[3] : out[1];
    return true;
}

// Puts the box's edges in order for the tree search, since left may exceed right and top may
// exceed bottom: left 12 and right 4 become min 4 and max 12.
void BoxCorners(const InstanceBBox& b, int32_t min[2], int32_t max[2]) {
    min[0] = b.left < b.right ? b.left : b.right;
    max[0] = b.left < b.right ? b.right : b.left;
    min[1] = b.top < b.bottom ? b.top : b.bottom;
    max[1] = b.top < b.bottom ? b.bottom : b.top;
}

// Hands each candidate of the target, in list order, to `consider`, which
// returns true to stop.
template <class Consider>
void ForEachCandidate(int32_t target, Consider consider) {
    if (target >= kFirstInstanceId) {
        // The result of `consider` can be ignored here, as an id names at most one candidate.
        if (CInstance* instance = InstanceHash::Find(target)) consider(instance);
        return;
    }
    if (target == kQueryTargetAll) {
        if (!CurrentRoom) return;
        for (CInstance* instance = CurrentRoom->activeInstances.first; instance;) {
            // Read before the call, so the walk does not depend on the instance's link after
            // `consider` has run.
            CInstance* next = instance->next;
            if (consider(instance)) return;
            instance = next;
        }
        return;
    }
    if (target < 0) return;
    if (!Object_Get(target)) return;
    const int32_t count = ObjectInstances_AllCount(target);
    for (int32_t i = 0; i < count; ++i)
        if (CInstance* instance = ObjectInstances_AllAt(target, i); instance && consider(instance)) return;
}

// The candidates of the target that pass the test: the first one, or every
// one appended to the list.
template <class Test>
CInstance* WalkCandidates(int32_t target, CInstance* self, bool notMe, CInstanceArray* list, Test test) {
    // Stays null when a list is given, even if instances were appended, so callers passing a list
    // must look at the list and not at the returned pointer.
    CInstance* found = nullptr;
    ForEachCandidate(target, [&](CInstance* instance) {
        // The cheap rejections come first; the geometric test runs last, on live instances that
        // are not excluded.
        if (!IsLive(instance) || (notMe && instance == self) || !test(instance)) return false;
        if (list) {
            list->Add(instance);
            return false;
        }
        found = instance;
        return true;
    });
    return found;
}

enum class Shape { Rectangle, Line };

// The arguments and the result of one shape query, passed through the tree search's untyped
// context pointer. The callback writes `found` and appends to `list`; the rest stays as
// ShapeCommand set it.
struct ShapeQuery {
    CInstance* self;
    int32_t target;
    CInstanceArray* list;
    CInstance* found;
    bool precise;
    bool notMe;
    Shape shape;
    float x1, y1, x2, y2;
};

// Returning true goes on with the search and false ends it. An entry the tree reports is only a
// candidate: liveness, target and exclusion are checked first, then the instance's own shape test
// decides.
bool ShapeCallback(CInstance* instance, void* context) {
    auto* q = static_cast<ShapeQuery*>(context);
    if (!Instance_IsGame(instance) || !IsLive(instance)) return true;
    if (!TargetMatches(instance, q->target, "not sure if this should happen")) return true;
    if (q->notMe && instance == q->self) return true;
    const bool hit = q->shape == Shape::Rectangle ? instance->CollideRectangle(q->x1, q->y1, q->x2, q->y2, q->precise)
                                                   : instance->CollideLine(q->x1, q->y1, q->x2, q->y2, q->precise);
    if (!hit) return true;
    if (q->list) {
        q->list->Add(instance);
        return true;
    }
    q->found = instance;
    return false;
}

// Runs a rectangle or line query through the tree or by walking the target's instances, as
// SpatialIndex_PrepareQuery decides. Both ways apply the same instance test. Null means no hit, or
// that the hits went to the list.
CInstance* ShapeCommand(Shape shape, CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                        bool precise, bool notMe, CInstanceArray* list) {
    ObjectDef* definition = nullptr;
    const int32_t how = SpatialIndex_PrepareQuery(target, &definition);
    if (how == kQueryNothing) return nullptr;
    // The one instance the id could name is the one to be left out, so there is nothing to look
    // for.
    if (notMe && Instance_IsGame(self) && target == self->id) return nullptr;
    if (how == kQueryUseTree) {
        // The tree must reflect moved instances before it is searched, or an instance could be
        // missed at its new place.
        SpatialIndex_RefreshMoved();
        const InstanceRTree* tree = SpatialIndex_EnsureTree();
        if (!tree) return nullptr;
        ShapeQuery q{self, target, list, nullptr, precise, notMe, shape, x1, y1, x2, y2};
        int32_t hits = 0;
        if (shape == Shape::Rectangle) {
            int32_t min[2], max[2];
            if (!TreeRect(x1, y1, x2, y2, min, max)) return nullptr;
            tree->Search(min, max, hits, ShapeCallback, &q);
        } else {
            // The tree takes a start point and an extent, not two end points: a line from (2, 3)
            // to (10, 7) is passed as (2, 3) and (8, 4).
            tree->SearchLine(x1, y1, x2 - x1, y2 - y1, hits, ShapeCallback, &q);
        }
        return q.found;
    }
    return WalkCandidates(target, self, notMe, list, [&](CInstance* instance) {
        return shape == Shape::Rectangle ? instance->CollideRectangle(x1, y1, x2, y2, precise)
                                         : instance->CollideLine(x1, y1, x2, y2, precise);
    });
}

// --- placement tests ---------------------------------------------------------------

enum class Placement { Place, Empty, Free };

// Context of one placement search. While it runs, `self` stands at the tested position, not at its
// real one.
struct PlaceQuery {
    CInstance* self;
    int32_t target;
    CInstanceArray* list;
    CInstance* found;
    Placement mode;
};

bool PlaceCallback(CInstance* instance, void* context) {
    auto* q = static_cast<PlaceQuery*>(context);
    // Self's tree entry still lies at its real position and may overlap the tested box, so self is
    // dropped in each mode.
    if (!Instance_IsGame(instance) || !IsLive(instance) || instance == q->self) return true;
    switch (q->mode) {
    case Placement::Place:
        if (!TargetMatches(instance, q->target, "Not sure if this should happen")) return true;
        break;
    case Placement::Empty:
        if (instance->id == q->self->id || !TargetMatches(instance, q->target, nullptr)) return true;
        break;
    case Placement::Free:
        // The free test has no target: what matters is whether the other instance is solid.
        if (!instance->IsSolid()) return true;
        break;
    }
    // Run from self, whose position and box PlacementCore has already changed, so this tests the
    // place asked about.
    if (!q->self->CollideInstance(instance, true)) return true;
    if (q->list) {
        q->list->Add(instance);
        return true;
    }
    q->found = instance;
    return false;
}

// What a placement test changes on self, put back exactly afterwards.
struct SavedPlacement {
    float x, y;
    InstanceBBox bbox;
    uint32_t flags;

    // Only the two flags that the temporary move may disturb are kept, not the whole flag word.
    explicit SavedPlacement(const CInstance* self)
        : x(self->x), y(self->y), bbox(self->bbox), flags(self->instanceFlags & (kInstanceBBoxDirty | kInstancePrecise)) {}
    void Restore(CInstance* self) const {
        self->x = x;
        self->y = y;
        self->bbox = bbox;
        // Clears the two bits and puts the saved ones back, leaving the other flags as they are at
        // this moment. Writing back a whole saved word would undo changes made to those in the
        // meantime.
        self->instanceFlags = (self->instanceFlags & ~(kInstanceBBoxDirty | kInstancePrecise)) | flags;
    }
};

// Self's box at (x, y) without touching its tree entry; the search leaves
// self out, so the entry may stay where self really is.
CInstance* PlacementCore(CInstance* self, float x, float y, int32_t target, CInstanceArray* list, Placement mode) {
    // Without a game instance as self the result is null, which Command_PlaceMeeting reports as
    // false and the empty and free tests as true.
    if (!Instance_IsGame(self)) return nullptr;
    int32_t how;
    if (mode == Placement::Free) {
        // With no target to prepare, the global setting alone chooses between tree and walk.
        how = FastCollision ? kQueryUseTree : kQueryWalk;
    } else {
        ObjectDef* definition = nullptr;
        how = SpatialIndex_PrepareQuery(target, &definition);
        if (how == kQueryNothing) return nullptr;
    }
    if (how == kQueryUseTree) {
        SpatialIndex_RefreshMoved();
        // Done while self is still at its real position and before the state is saved, so that the
        // box restored later is the up-to-date one.
        if (self->instanceFlags & kInstanceBBoxDirty) self->ComputeBoundingBox(true);
    }
    const SavedPlacement saved(self);
    self->x = x;
    self->y = y;
    // The box still describes the old position; it is marked dirty so that the next line works it
    // out for (x, y).
    self->instanceFlags |= kInstanceBBoxDirty;
    self->ComputeBoundingBox(false);

    CInstance* found = nullptr;
    if (how == kQueryUseTree) {
        if (const InstanceRTree* tree = SpatialIndex_EnsureTree()) {
            PlaceQuery q{self, target, list, nullptr, mode};
            int32_t min[2], max[2];
            BoxCorners(self->bbox, min, max);
            int32_t hits = 0;
            tree->Search(min, max, hits, PlaceCallback, &q);
            found = q.found;
        }
    } else if (mode == Placement::Free) {
        found = WalkCandidates(kQueryTargetAll, self, true, list,
                               [&](CInstance* instance) { return instance->IsSolid() && self->CollideInstance(instance, true); });
    } else {
        found = WalkCandidates(target, self, mode == Placement::Empty, list,
                               [&](CInstance* instance) { return self->CollideInstance(instance, true); });
    }
    // Each path after the save must come through here. An early return in between would leave self
    // at the tested position.
    saved.Restore(self);
    return found;
}

// Compares squared distances, which order instances as real distances do without a square root:
// offsets of 3 and 4 give 25. Instance ids, and negative targets other than kQueryTargetAll, give
// null.
template <bool Nearest>
CInstance* ByDistance(float x, float y, int32_t target) {
    if (target >= kFirstInstanceId || (target < 0 && target != kQueryTargetAll)) return nullptr;
    CInstance* best = nullptr;
    // The furthest search starts below zero so that an instance exactly at the point, with
    // distance 0, can still be chosen.
    float bestDistance = Nearest ? kLargestFloat : -1.0f;
    ForEachCandidate(target, [&](CInstance* instance) {
        if (!IsLive(instance)) return false;
        const float dx = instance->x - x;
        const float dy = instance->y - y;
        const float d = dx * dx + dy * dy;
        // Strict comparisons: among equal distances the candidate met first stays.
        if (Nearest ? d < bestDistance : d > bestDistance) {
            bestDistance = d;
            best = instance;
        }
        return false;
    });
    return best;
}

// Matches the object index exactly, so instances of descendant objects are not counted.
int32_t CountLiveOfObject(const CInstanceArray& list, int32_t objectIndex) {
    int32_t n = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] && list.items[i]->objectIndex == objectIndex && IsLive(list.items[i])) ++n;
    return n;
}

}  // namespace

// Chooses how a query finds its candidates: kQueryNothing when there can be none, kQueryWalk for a
// plain list walk, kQueryUseTree once the target's instances have been put into the tree. It can
// therefore change object flags and the tree, and must run before the search.
int32_t SpatialIndex_PrepareQuery(int32_t target, ObjectDef** definition) {
    if (definition) *definition = nullptr;
    if (target >= kFirstInstanceId || !FastCollision) return kQueryWalk;
    if (target == kQueryTargetAll) {
        SpatialIndex_EnsureTree();
        if (SpatialIndex_AllIndexed) return kQueryUseTree;
        // The first query on everything puts every instance with a shape into
        // the tree for the rest of the room.
        SpatialIndex_AllIndexed = true;
        const int32_t count = Object_Count();
        for (int32_t i = 0; i < count; ++i) {
            ObjectDef* def = Object_Get(i);
            if (!def) continue;
            const uint32_t flags = def->flags;
            if (flags & kObjectMarked) continue;
            // Set before the collision check below, so an object with collisions off is marked as
            // well and later calls skip it.
            def->flags = flags | kObjectIndexed;
            // An object with collisions off stays out of the tree.
            if (!(flags & kObjectCollisionsEnabled)) continue;
            const int32_t instances = ObjectInstances_Count(i);
            for (int32_t j = 0; j < instances; ++j) {
                CInstance* instance = ObjectInstances_At(i, j);
                // The in-index flag prevents a second entry for the same instance.
                if (!instance || (instance->instanceFlags & kInstanceInSpatialIndex) || !IsLive(instance)) continue;
                if (!Instance_FindSprite(instance->CollisionSpriteIndex())) continue;
                SpatialIndex_InsertDirect(instance);
            }
        }
        return kQueryUseTree;
    }

    ObjectDef* def = Object_Get(target);
    if (definition) *definition = def;
    if (!def) return kQueryNothing;
    const int32_t count = ObjectInstances_AllCount(target);
    if (count <= 0) return kQueryNothing;
    const InstanceRTree* tree = SpatialIndex_Tree();
    // With fewer instances than the tree's root level, walking them is preferred: 2 instances
    // under a root at level 3 are walked, 3 are searched through the tree.
    if (tree && count < tree->RootLevel()) return kQueryWalk;
    SpatialIndex_EnsureTree();
    if ((def->flags & kObjectMarked) || SpatialIndex_AllIndexed) return kQueryUseTree;
    const int32_t objectCount = Object_Count();
    for (int32_t i = 0; i < objectCount; ++i) {
        ObjectDef* d = Object_Get(i);
        // The insertion below also covers instances of descendant objects, so those objects are
        // marked along with the target.
        if (d && d->IsA(target) && !(d->flags & kObjectMarked)) d->flags |= kObjectIndexed;
    }
    for (int32_t j = 0; j < count; ++j) {
        CInstance* instance = ObjectInstances_AllAt(target, j);
        if (!instance || (instance->instanceFlags & kInstanceInSpatialIndex) || !IsLive(instance)) continue;
        if (!instance->objectDef || !(instance->objectDef->flags & kObjectCollisionsEnabled)) continue;
        SpatialIndex_InsertDirect(instance);
    }
    return kQueryUseTree;
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe, CInstanceArray* list) {
    return ShapeCommand(Shape::Rectangle, self, x1, y1, x2, y2, target, precise, notMe, list);
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe, CInstanceArray* list) {
    return ShapeCommand(Shape::Line, self, x1, y1, x2, y2, target, precise, notMe, list);
}

// Goes straight to the candidate walk without preparing or searching the tree, so its cost grows
// with the number of the target's instances.
CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe,
                                  CInstanceArray* list) {
    if (notMe && Instance_IsGame(self) && target == self->id) return nullptr;
    return WalkCandidates(target, self, notMe, list,
                          [&](CInstance* instance) { return instance->CollidePoint(x, y, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe, CInstanceArray* list) {
    if (notMe && Instance_IsGame(self) && target == self->id) return nullptr;
    return WalkCandidates(target, self, notMe, list,
                          [&](CInstance* instance) { return instance->CollideEllipse(x1, y1, x2, y2, precise); });
}

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, CInstanceArray* list) {
    return PlacementCore(self, x, y, target, list, Placement::Place);
}

// There is no self here, so nothing is excluded, and the point test is always the precise one.
CInstance* Command_InstancePosition(float x, float y, int32_t target, CInstanceArray* list) {
    return WalkCandidates(target, nullptr, false, list,
                          [&](CInstance* instance) { return instance->CollidePoint(x, y, true); });
}

bool Command_PlaceMeeting(CInstance* self, float x, float y, int32_t target) {
    return Command_InstancePlace(self, x, y, target, nullptr) != nullptr;
}

bool Command_PositionOccupied(float x, float y, int32_t target) {
    return Command_InstancePosition(x, y, target, nullptr) != nullptr;
}

// True when nothing is hit, which includes a target object that does not exist or has no
// instances.
bool Command_PlaceEmpty(CInstance* self, float x, float y, int32_t target) {
    return PlacementCore(self, x, y, target, nullptr, Placement::Empty) == nullptr;
}

bool Command_PlaceFree(CInstance* self, float x, float y) {
    return PlacementCore(self, x, y, kQueryTargetAll, nullptr, Placement::Free) == nullptr;
}

CInstance* Command_InstanceNearest(float x, float y, int32_t target) { return ByDistance<true>(x, y, target); }

CInstance* Command_InstanceFurthest(float x, float y, int32_t target) { return ByDistance<false>(x, y, target); }

int32_t Command_InstanceNumber(int32_t target) {
    if (target >= kFirstInstanceId) {
        const CInstance* instance = InstanceHash::Find(target);
        return instance && IsLive(instance) ? 1 : 0;
    }
    if (target != kQueryTargetAll && target < 0) return 0;
    int32_t n = 0;
    ForEachCandidate(target, [&](CInstance* instance) {
        if (IsLive(instance)) ++n;
        return false;
    });
    // Adds live instances from these two lists to those found by the walk. For kQueryTargetAll,
    // which is negative, they are left out.
    if (target >= 0) n += CountLiveOfObject(ChangedObjectList, target) + CountLiveOfObject(ActivatedList, target);
    return n;
}
