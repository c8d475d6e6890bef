// The collision-event pass.
#include "engine/room/CollisionEvents.h"

#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/SpatialIndex.h"

namespace {

constexpr int kCheckLink = 1;
constexpr int32_t kMinimumPairCapacity = 64;

CollisionInstancePair* s_pairs = nullptr;
int32_t s_pairCount = 0;
int32_t s_pairCapacity = 0;

CollisionProfilerPush s_profilerPush = nullptr;
CollisionProfilerPop s_profilerPop = nullptr;

// Instances that have searched during the current pass and whose mask
// animates: queued again for the next frame.
struct ListHead {
    InstanceLink link;
    ListHead() {
        link.Reset();
        link.instance = nullptr;
    }
};
ListHead s_searchedAgain;

// An instance that has searched carries the pass's stamp, which the raise at
// the pass's end makes stale without a walk over the searchers.
bool HasSearched(const CInstance* instance) { return instance->collisionStamp == Collision_PassStamp; }

bool IsLive(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}

bool HasCollisionEvent(const CInstance* instance, int32_t otherObject) {
    return instance->objectDef && instance->objectDef->HasEvent(kEventCollision, otherObject);
}

// The mask follows the image: the pair may start or stop colliding without a move.
bool MaskAnimates(const CInstance* instance) {
    if (!(instance->instanceFlags & kInstancePrecise)) return false;
    const SpriteShape* shape = Instance_FindSprite(instance->CollisionSpriteIndex());
    return shape && shape->frameCount > 1;
}

void GoBack(CInstance* instance) {
    instance->SetPosition(instance->xprevious, instance->yprevious);
    if (InstancePathTimeline* path = instance->pathTimeline) path->path_position = path->path_positionprevious;
}

struct ProfileScope {
    ProfileScope() {
        if (s_profilerPush) s_profilerPush(kProfilerGroupEngine, kProfilerSectionCollisionPass);
    }
    ~ProfileScope() {
        if (s_profilerPush && s_profilerPop) s_profilerPop();
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;
};

// The lines of a found instance that the pair callback reads: its stamp,
// then its object.
void PrefetchFound(const CInstance* found) {
    __builtin_prefetch(&found->collisionStamp);
    __builtin_prefetch(&found->objectIndex);
    __builtin_prefetch(&found->objectDef);
}

// The lines of a pair's instance that the precise test reads first: its
// flags and sprite, its position and box.
void PrefetchPair(const CInstance* instance) {
    __builtin_prefetch(&instance->instanceFlags);
    __builtin_prefetch(&instance->bbox);
}

// Hands an instance's search results to the pair callback, then stamps it
// and takes it off the list (or keeps it for the next frame).
void FinishSearch(const InstanceRTree* tree, CInstance* instance, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
        if (!Collision_PairCallback(tree->Found(i), instance)) break;
    instance->collisionStamp = Collision_PassStamp;
    if (MaskAnimates(instance))
        InstanceLinkList_PushBack(s_searchedAgain.link, instance->spatialLinks[kCheckLink]);
    else
        InstanceLinkList_Unlink(instance->spatialLinks[kCheckLink]);
}

void SearchPairs() {
    InstanceLink& check = SpatialIndex_CollisionCheckList();
    const InstanceRTree* tree = SpatialIndex_EnsureTree();
    // Each instance's tree walk runs two instances before its entries are
    // handed over, so that the found instances' lines the callback reads
    // have two walks' time to come in. Nothing here changes the tree, and
    // the entries are still handed over instance by instance, in list order.
    constexpr int kLag = 2;
    SpatialListAhead ahead(SpatialListAhead::Walk::kSearch);
    CInstance* pending[kLag + 1];
    int32_t pendingEnd[kLag + 1];  // each one's entries end here; the first's start at base
    int pendingCount = 0;
    const int32_t base = tree ? tree->FoundCount() : 0;
    const auto finishFirst = [&] {
        FinishSearch(tree, pending[0], base, pendingEnd[0]);
        const int32_t dropped = pendingEnd[0] - base;
        if (tree) tree->DropFound(base, pendingEnd[0]);
        for (int k = 1; k < pendingCount; ++k) {
            pending[k - 1] = pending[k];
            pendingEnd[k - 1] = pendingEnd[k] - dropped;
        }
        --pendingCount;
    };
    InstanceLink* link = check.next;
    while (link != &check) {
        CInstance* instance = link->instance;
        ahead.Step(*link, check);
        InstanceLink* next = link->next;
        if (!IsLive(instance)) {
            InstanceLinkList_Unlink(*link);
            link = next;
            continue;
        }
        const int32_t from = pendingCount > 0 ? pendingEnd[pendingCount - 1] : base;
        int32_t end = from;
        if (tree) {
            const InstanceBBox& b = instance->bbox;
            const int32_t min[2] = {b.left < b.right ? b.left : b.right, b.top < b.bottom ? b.top : b.bottom};
            const int32_t max[2] = {b.left < b.right ? b.right : b.left, b.top < b.bottom ? b.bottom : b.top};
            tree->GatherAround(min, max, instance);
            end = tree->FoundCount();
            for (int32_t i = from; i < end; ++i)
                if (CInstance* found = tree->Found(i); found != instance) PrefetchFound(found);
        }
        pending[pendingCount] = instance;
        pendingEnd[pendingCount++] = end;
        if (pendingCount > kLag) finishFirst();
        link = next;
    }
    while (pendingCount > 0) finishFirst();
    ++Collision_PassStamp;
    InstanceLink& again = s_searchedAgain.link;
    while (again.next != &again) InstanceLinkList_PushBack(check, *again.next);
}

// Without the index: every enabled pair of the table, each instance of A
// against each instance of B. Instances made by the events of this walk wait
// for the next frame.
void WalkPairTable() {
    const int32_t pairCount = CollisionPairs_Count();
    for (int32_t p = 0; p < pairCount; ++p) {
        // Read afresh: an event may rebuild the table.
        if (p >= CollisionPairs_Count()) break;
        const CollisionPair pair = CollisionPairs_Get()[p];
        if (!pair.enabled || !pair.definitionA || !pair.definitionB) continue;
        const int64_t serial = InstancePassCounter++;
        const int32_t objectA = pair.definitionA->Index(), objectB = pair.definitionB->Index();
        const int32_t countA = ObjectInstances_Count(objectA);
        for (int32_t i = 0; i < countA; ++i) {
            CInstance* a = ObjectInstances_At(objectA, i);
            if (!a || !IsLive(a) || a->creationStamp > serial) continue;
            const int32_t countB = ObjectInstances_Count(objectB);
            // An object colliding with itself meets each pair of its instances
            // once, as the index does, not once from each side.
            const int32_t firstB = pair.definitionA == pair.definitionB ? i + 1 : 0;
            for (int32_t j = firstB; j < countB; ++j) {
                CInstance* b = ObjectInstances_At(objectB, j);
                if (!b || !IsLive(b) || b->creationStamp > serial) continue;
                // The instance may have died in an earlier event of this walk.
                if (!IsLive(a)) break;
                Collision_ProcessPair(a, b);
            }
        }
    }
}

}  // namespace

void CollisionPass_SetProfilerHooks(CollisionProfilerPush push, CollisionProfilerPop pop) {
    s_profilerPush = push;
    s_profilerPop = pop;
}

int32_t Collision_PairCount() { return s_pairCount; }
const CollisionInstancePair* Collision_Pairs() { return s_pairs; }

void Collision_FreePairList() {
    MM_FREE(s_pairs);
    s_pairs = nullptr;
    s_pairCount = 0;
    s_pairCapacity = 0;
}

void Collision_AddPair(CInstance* a, CInstance* b) {
    if (s_pairCount == s_pairCapacity) {
        int32_t capacity = s_pairCapacity * 2;
        if (capacity < kMinimumPairCapacity) capacity = kMinimumPairCapacity;
        auto* grown = static_cast<CollisionInstancePair*>(
            MM_ALLOC(sizeof(CollisionInstancePair) * static_cast<size_t>(capacity), false));
        if (!grown) return;
        for (int32_t i = 0; i < s_pairCount; ++i) grown[i] = s_pairs[i];
        MM_FREE(s_pairs);
        s_pairs = grown;
        s_pairCapacity = capacity;
    }
    s_pairs[s_pairCount++] = {a, b};
}

bool Collision_PairCallback(CInstance* found, void* context) {
    auto* searching = static_cast<CInstance*>(context);
    ++Collision_HitCounter;
    // Seen from the other side already, or the searcher itself.
    if (found == searching || HasSearched(found)) return true;
    if (!HasCollisionEvent(searching, found->objectIndex) && !HasCollisionEvent(found, searching->objectIndex))
        return true;
    Collision_AddPair(searching, found);
    return true;
}

void Collision_ProcessPair(CInstance* a, CInstance* b) {
    if (!a || !b || a->IsDeactivated() || b->IsDeactivated()) return;
    if (!a->CollideInstance(b, true)) return;
    ++Collision_PairCounter;
    SpatialIndex_QueueCollisionCheck(b);
    if (a->IsSolid() || b->IsSolid()) {
        GoBack(a);
        GoBack(b);
    }
    RoomEvents_Perform(a, b, kEventCollision, b->objectIndex);
    RoomEvents_Perform(b, a, kEventCollision, a->objectIndex);
    if (a->IsSolid() || b->IsSolid()) {
        a->StepPath();
        b->StepPath();
        a->SetPosition(a->x + a->hspeed, a->y + a->vspeed);
        b->SetPosition(b->x + b->hspeed, b->y + b->vspeed);
        if (a->CollideInstance(b, true)) {
            GoBack(a);
            GoBack(b);
        }
    }
}

void Collision_HandleEvents() {
    ProfileScope profile;
    s_pairCount = 0;
    Collision_HitCounter = 0;
    Collision_PairCounter = 0;
    if (!FastCollision) {
        WalkPairTable();
        return;
    }
    SpatialIndex_RefreshMoved();
    SearchPairs();
    // Events may add pairs for the next frame only: the count is taken now.
    const int32_t count = s_pairCount;
    for (int32_t i = 0; i < count; ++i) {
        // The pairs' instances lie anywhere in memory: two pairs ahead, the
        // lines the precise test starts from are asked for.
        if (i + 2 < count) {
            PrefetchPair(s_pairs[i + 2].a);
            PrefetchPair(s_pairs[i + 2].b);
        }
        const CollisionInstancePair pair = s_pairs[i];
        Collision_ProcessPair(pair.a, pair.b);
    }
}
