// The spatial index over 10,000 instances:
// (1) one frame of moving instances and the collision-event pass for one
//     pair of objects with collision events, against the same motion and
//     pass over a plain R-tree of the same shape written here (6 branches,
//     at least 2, quadratic split, deletion with reinsertion: the same tree,
//     without the engine's node pool, leaf links and vector scans), and, for
//     scale, against an all-pairs bounding-box test (boxes copied into one
//     flat array first, each pair tested once) that performs the same events,
//     and, for information, against a plain uniform grid rebuilt every frame
//     (what a program that knows its instances are small and evenly spread
//     would write instead of a tree);
// (2) instance_place-style queries, against the engine's own walk over the
//     target's instances and against a flat-array box scan.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/ObjectInstances.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/ScriptObject.h"
#include "engine/platform/MemoryManager.h"
#include "engine/room/CollisionEvents.h"
#include "engine/room/CollisionQueries.h"
#include "engine/room/EventObjectLists.h"
#include "engine/room/RoomEvents.h"
#include "engine/room/SpatialIndex.h"
#include "tests/engine/object/TableObjects.h"

namespace {

constexpr int kInstances = 10000;
constexpr float kRoomSize = 6400.0f;
constexpr int32_t kObjectA = 0;  // has a collision event with B
constexpr int32_t kObjectB = 1;
constexpr int32_t kSprite = 0;   // 16 x 16
constexpr int kQueries = 256;

// --- a minimal object table and sprite set ------------------------------------------

// Objects A and B, real definitions drawn with the 16 x 16 sprite; only A has
// a collision event, with B.
void MakeObjects() {
    TableObjects::Begin(2);
    TableObjects::Add(kObjectA).spriteIndex = kSprite;
    TableObjects::Add(kObjectB).spriteIndex = kSprite;
    TableObjects::AddEvent(*Object_Get(kObjectA), kEventCollision, kObjectB);
}

class BenchSprites final : public InstanceSprites {
public:
    SpriteShape shape;
    BenchSprites() {
        shape.frameCount = 1;
        shape.width = 16;
        shape.height = 16;
        shape.bbox = {0, 0, 15, 15};
    }
    const SpriteShape* Find(int32_t index) override { return index == kSprite ? &shape : nullptr; }
};

class CountingEvents final : public RoomEventDispatcher {
public:
    int64_t performed = 0;
    void Perform(CInstance*, CInstance*, int32_t, int32_t) override { ++performed; }
    bool HasEvent(CInstance*, int32_t, int32_t) override { return true; }
};

// --- the room ---------------------------------------------------------------------------

struct World {
    BenchSprites sprites;
    CountingEvents events;
    Room room;
    std::vector<CInstance*> instances;
    std::vector<float> vx, vy;

    explicit World(bool index) {
        FastCollision = index;
        SpatialIndex_AllIndexed = false;
        MakeObjects();
        Instance_SetSprites(&sprites);
        RoomEvents_SetDispatcher(&events);
        CurrentRoom = &room;
        SpatialIndex_Reset();
        ObjectLists_FeatureFlags = 0;
        ObjectLists_Rebuild();
        std::mt19937 rng(2024);
        std::uniform_real_distribution<float> pos(0.0f, kRoomSize - 16.0f);
        std::uniform_real_distribution<float> speed(-3.0f, 3.0f);
        for (int k = 0; k < kInstances; ++k) {
            auto* i = new CInstance(pos(rng), pos(rng), kFirstInstanceId + k, k % 2 ? kObjectB : kObjectA, true);
            room.activeInstances.InsertByDepth(i);
            InstanceHash::Insert(i->id, i);
            SpatialIndex_AddInstance(i);
            i->ComputeBoundingBox(true);
            instances.push_back(i);
            vx.push_back(speed(rng));
            vy.push_back(speed(rng));
        }
        Collision_HandleEvents();  // settles the lists and the tree
    }
    ~World() {
        for (CInstance* i : instances) {
            room.activeInstances.Remove(i);
            InstanceHash::Remove(i->id);
            delete i;
        }
        SpatialIndex_Shutdown();
        ObjectLists_Free();
        Collision_FreePairList();
        CurrentRoom = nullptr;
        TableObjects::Free();
        Instance_SetSprites(nullptr);
        RoomEvents_SetDispatcher(nullptr);
        FastCollision = false;
    }

    // The frame's motion: every instance moves by its speed and turns at the walls.
    void Move() {
        for (size_t k = 0; k < instances.size(); ++k) {
            CInstance* i = instances[k];
            float nx = i->x + vx[k];
            float ny = i->y + vy[k];
            if (nx < 0.0f || nx > kRoomSize - 16.0f) {
                vx[k] = -vx[k];
                nx = i->x + vx[k];
            }
            if (ny < 0.0f || ny > kRoomSize - 16.0f) {
                vy[k] = -vy[k];
                ny = i->y + vy[k];
            }
            i->xprevious = i->x;
            i->yprevious = i->y;
            i->SetPosition(nx, ny);
        }
    }
};

struct FlatBox {
    int32_t left, top, right, bottom;
};

// The brute-force pass: fresh boxes, then every pair once, and for each
// overlapping pair with a collision event the same precise test and events.
void BruteForcePass(World& w, std::vector<FlatBox>& boxes) {
    const size_t n = w.instances.size();
    for (size_t k = 0; k < n; ++k) {
        CInstance* i = w.instances[k];
        if (i->instanceFlags & kInstanceBBoxDirty) i->ComputeBoundingBox(false);
        boxes[k] = {i->bbox.left, i->bbox.top, i->bbox.right, i->bbox.bottom};
    }
    for (size_t a = 0; a < n; ++a) {
        const FlatBox ba = boxes[a];
        for (size_t b = a + 1; b < n; ++b) {
            const FlatBox& bb = boxes[b];
            if (bb.left > ba.right || ba.left > bb.right || bb.top > ba.bottom || ba.top > bb.bottom) continue;
            CInstance* x = w.instances[a];
            CInstance* y = w.instances[b];
            if (x->objectIndex == y->objectIndex) continue;  // only A-B pairs have events
            Collision_ProcessPair(x, y);
        }
    }
}

// --- the plain tree ------------------------------------------------------------------------

// The tree as a textbook gives it: nodes from new, recursive insertion and
// removal, a removal that goes down to its entry by the box the entry was
// stored with (the branches that cover that box), the quadratic split, and
// underfull nodes cut out and their branches inserted again. Same branch
// counts, same tie rules as the engine's.
class PlainRTree {
public:
    struct Rect {
        int32_t min[2], max[2];
    };
    using Callback = void (*)(CInstance* found, void* context);

    PlainRTree() : m_root(new Node) {}
    ~PlainRTree() { Free(m_root); }
    PlainRTree(const PlainRTree&) = delete;
    PlainRTree& operator=(const PlainRTree&) = delete;

    void Insert(const Rect& rect, CInstance* data) {
        Branch b;
        b.rect = rect;
        b.data = data;
        InsertAt(b, 0);
    }
    // False when no leaf under branches that cover the rectangle holds the data.
    bool Remove(const Rect& rect, CInstance* data) {
        m_cut.clear();
        if (!RemoveFrom(rect, data, m_root)) return false;
        for (Node* node : m_cut) {
            for (int i = 0; i < node->count; ++i) InsertAt(node->branch[i], node->level);
            delete node;
        }
        if (m_root->count == 1 && m_root->level > 0) {
            Node* child = m_root->branch[0].child;
            delete m_root;
            m_root = child;
        }
        return true;
    }
    void Search(const Rect& rect, Callback callback, void* context) const { SearchIn(m_root, rect, callback, context); }

private:
    static constexpr int kMax = 6;
    static constexpr int kMin = 2;
    struct Node;
    struct Branch {
        Rect rect{};
        Node* child = nullptr;
        CInstance* data = nullptr;
    };
    struct Node {
        int count = 0;
        int level = 0;
        Branch branch[kMax];
    };

    static Rect Combine(const Rect& a, const Rect& b) {
        return {{std::min(a.min[0], b.min[0]), std::min(a.min[1], b.min[1])},
                {std::max(a.max[0], b.max[0]), std::max(a.max[1], b.max[1])}};
    }
    static float Area(const Rect& r) {
        return float(int64_t(r.max[0]) - r.min[0]) * float(int64_t(r.max[1]) - r.min[1]);
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.min[0] <= b.max[0] && b.min[0] <= a.max[0] && a.min[1] <= b.max[1] && b.min[1] <= a.max[1];
    }
    // Whether outer covers inner whole: a branch holds an entry only then.
    static bool Covers(const Rect& outer, const Rect& inner) {
        return outer.min[0] <= inner.min[0] && outer.min[1] <= inner.min[1] && inner.max[0] <= outer.max[0] &&
               inner.max[1] <= outer.max[1];
    }
    static Rect NodeCover(const Node* node) {
        Rect r = node->branch[0].rect;
        for (int i = 1; i < node->count; ++i) r = Combine(r, node->branch[i].rect);
        return r;
    }
    static void Free(Node* node) {
        if (node->level > 0)
            for (int i = 0; i < node->count; ++i) Free(node->branch[i].child);
        delete node;
    }

    void InsertAt(const Branch& branch, int level) {
        Node* split = nullptr;
        if (!InsertRec(branch, m_root, &split, level)) return;
        Node* root = new Node;
        root->level = m_root->level + 1;
        Branch half;
        half.rect = NodeCover(m_root);
        half.child = m_root;
        AddBranch(half, root, nullptr);
        half.rect = NodeCover(split);
        half.child = split;
        AddBranch(half, root, nullptr);
        m_root = root;
    }
    // True when the node split (the new node in *split).
    bool InsertRec(const Branch& branch, Node* node, Node** split, int level) {
        if (node->level == level) return AddBranch(branch, node, split);
        const int i = PickBranch(branch.rect, node);
        Node* other = nullptr;
        if (!InsertRec(branch, node->branch[i].child, &other, level)) {
            node->branch[i].rect = Combine(branch.rect, node->branch[i].rect);
            return false;
        }
        node->branch[i].rect = NodeCover(node->branch[i].child);
        Branch added;
        added.rect = NodeCover(other);
        added.child = other;
        return AddBranch(added, node, split);
    }
    bool AddBranch(const Branch& branch, Node* node, Node** split) {
        if (node->count < kMax) {
            node->branch[node->count++] = branch;
            return false;
        }
        Split(node, branch, split);
        return true;
    }
    static int PickBranch(const Rect& rect, const Node* node) {
        int best = 0;
        float bestIncrease = 0, bestArea = 0;
        for (int i = 0; i < node->count; ++i) {
            const float area = Area(node->branch[i].rect);
            const float increase = Area(Combine(rect, node->branch[i].rect)) - area;
            if (i == 0 || increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
                best = i;
                bestIncrease = increase;
                bestArea = area;
            }
        }
        return best;
    }
    void Split(Node* node, const Branch& branch, Node** split) {
        constexpr int kAll = kMax + 1;
        Branch all[kAll];
        for (int i = 0; i < kMax; ++i) all[i] = node->branch[i];
        all[kMax] = branch;
        Rect cover = all[0].rect;
        for (int i = 1; i < kAll; ++i) cover = Combine(cover, all[i].rect);
        int group[kAll];
        std::fill(group, group + kAll, -1);
        int seed0 = 0, seed1 = 1;
        float worst = -Area(cover) - 1;
        for (int i = 0; i < kAll - 1; ++i)
            for (int j = i + 1; j < kAll; ++j) {
                const float waste = Area(Combine(all[i].rect, all[j].rect)) - Area(all[i].rect) - Area(all[j].rect);
                if (waste > worst) {
                    worst = waste;
                    seed0 = i;
                    seed1 = j;
                }
            }
        Rect groupCover[2] = {all[seed0].rect, all[seed1].rect};
        int count[2] = {1, 1};
        group[seed0] = 0;
        group[seed1] = 1;
        while (count[0] + count[1] < kAll && count[0] < kAll - kMin && count[1] < kAll - kMin) {
            float biggest = -1;
            int chosen = -1, to = 0;
            for (int i = 0; i < kAll; ++i) {
                if (group[i] >= 0) continue;
                const float grow0 = Area(Combine(all[i].rect, groupCover[0])) - Area(groupCover[0]);
                const float grow1 = Area(Combine(all[i].rect, groupCover[1])) - Area(groupCover[1]);
                float diff = grow1 - grow0;
                int g = 0;
                if (diff < 0) {
                    g = 1;
                    diff = -diff;
                }
                if (chosen < 0 || diff > biggest || (diff == biggest && count[g] < count[to])) {
                    biggest = diff;
                    chosen = i;
                    to = g;
                }
            }
            group[chosen] = to;
            groupCover[to] = Combine(all[chosen].rect, groupCover[to]);
            ++count[to];
        }
        if (count[0] + count[1] < kAll) {
            const int rest = count[0] >= kAll - kMin ? 1 : 0;
            for (int i = 0; i < kAll; ++i)
                if (group[i] < 0) group[i] = rest;
        }
        Node* other = new Node;
        other->level = node->level;
        node->count = 0;
        for (int i = 0; i < kAll; ++i) {
            Node* into = group[i] == 0 ? node : other;
            into->branch[into->count++] = all[i];
        }
        *split = other;
    }
    // True when found; nodes left underfull are cut into m_cut.
    bool RemoveFrom(const Rect& rect, CInstance* data, Node* node) {
        if (node->level == 0) {
            for (int i = 0; i < node->count; ++i)
                if (node->branch[i].data == data) {
                    node->branch[i] = node->branch[--node->count];
                    return true;
                }
            return false;
        }
        for (int i = 0; i < node->count; ++i) {
            if (!Covers(node->branch[i].rect, rect)) continue;
            Node* child = node->branch[i].child;
            if (!RemoveFrom(rect, data, child)) continue;
            if (child->count >= kMin) {
                node->branch[i].rect = NodeCover(child);
            } else {
                m_cut.push_back(child);
                node->branch[i] = node->branch[--node->count];
            }
            return true;
        }
        return false;
    }
    static void SearchIn(const Node* node, const Rect& rect, Callback callback, void* context) {
        for (int i = 0; i < node->count; ++i) {
            if (!Overlap(rect, node->branch[i].rect)) continue;
            if (node->level > 0)
                SearchIn(node->branch[i].child, rect, callback, context);
            else
                callback(node->branch[i].data, context);
        }
    }

    Node* m_root;
    std::vector<Node*> m_cut;
};

PlainRTree::Rect BoxRect(const InstanceBBox& b) {
    return {{std::min(b.left, b.right), std::min(b.top, b.bottom)}, {std::max(b.left, b.right), std::max(b.top, b.bottom)}};
}

// The frame over the plain tree: every moved instance's box refreshed and
// its entry moved (removed by the box it was stored with, then stored with
// the new one), then the pass as the engine's: each instance searches with
// its box, a pair is kept once (the found one has not searched yet) when one
// of the two objects has a collision event with the other, and the pairs get
// the same precise test and events.
struct PlainTreeFrame {
    PlainRTree tree;
    std::vector<PlainRTree::Rect> stored;
    std::vector<CollisionInstancePair> pairs;
    int32_t stamp = 0;
    CInstance* searching = nullptr;
    int64_t lost = 0;  // removals that did not find their entry: a fault of the tree

    explicit PlainTreeFrame(World& w) {
        for (CInstance* i : w.instances) {
            stored.push_back(BoxRect(i->bbox));
            tree.Insert(stored.back(), i);
        }
    }
    static void Found(CInstance* found, void* context) {
        auto* f = static_cast<PlainTreeFrame*>(context);
        CInstance* self = f->searching;
        if (found == self || found->collisionStamp == f->stamp) return;
        const bool events = (self->objectDef && self->objectDef->HasEvent(kEventCollision, found->objectIndex)) ||
                            (found->objectDef && found->objectDef->HasEvent(kEventCollision, self->objectIndex));
        if (events) f->pairs.push_back({self, found});
    }
    void Pass(World& w) {
        for (size_t k = 0; k < w.instances.size(); ++k) {
            CInstance* i = w.instances[k];
            if (i->instanceFlags & kInstanceBBoxDirty) i->ComputeBoundingBox(false);
            const PlainRTree::Rect now = BoxRect(i->bbox);
            PlainRTree::Rect& was = stored[k];
            if (now.min[0] == was.min[0] && now.min[1] == was.min[1] && now.max[0] == was.max[0] &&
                now.max[1] == was.max[1])
                continue;
            if (!tree.Remove(was, i)) ++lost;
            tree.Insert(now, i);
            was = now;
        }
        pairs.clear();
        for (CInstance* i : w.instances) {
            searching = i;
            tree.Search(BoxRect(i->bbox), Found, this);
            i->collisionStamp = stamp;
        }
        ++stamp;
        for (const CollisionInstancePair& p : pairs) Collision_ProcessPair(p.a, p.b);
    }
};

// --- the plain uniform grid -----------------------------------------------------------------

// Cells of 32 x 32 pixels, twice the sprite, over the room, rebuilt every
// frame: the instances counted per cell their box covers, then placed in one
// array cell by cell. Each instance then looks in the cells its box covers
// for the instances after it in the list (so a pair is seen by one of the two
// only, and once however many cells they share), keeps the pairs whose boxes
// overlap and of which one object has a collision event with the other, and
// the pairs get the same precise test and events.
struct UniformGridFrame {
    static constexpr int32_t kCell = 32;
    static constexpr int32_t kSide = static_cast<int32_t>(kRoomSize) / kCell + 1;
    std::vector<int32_t> start = std::vector<int32_t>(size_t(kSide) * kSide + 1);
    std::vector<int32_t> entries;
    std::vector<int32_t> seenBy;
    std::vector<CollisionInstancePair> pairs;

    static int32_t CellOf(int32_t pixel) { return std::clamp(pixel / kCell, 0, kSide - 1); }
    template <typename Each>
    static void ForCells(const InstanceBBox& b, Each each) {
        for (int32_t cy = CellOf(b.top); cy <= CellOf(b.bottom); ++cy)
            for (int32_t cx = CellOf(b.left); cx <= CellOf(b.right); ++cx) each(size_t(cy) * kSide + size_t(cx));
    }
    void Pass(World& w) {
        const size_t n = w.instances.size();
        std::fill(start.begin(), start.end(), 0);
        for (CInstance* i : w.instances) {
            if (i->instanceFlags & kInstanceBBoxDirty) i->ComputeBoundingBox(false);
            ForCells(i->bbox, [&](size_t cell) { ++start[cell + 1]; });
        }
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        entries.resize(size_t(start.back()));
        std::vector<int32_t>& next = seenBy;  // the fill position of each cell, then reused below
        next.assign(start.begin(), start.end() - 1);
        for (size_t k = 0; k < n; ++k)
            ForCells(w.instances[k]->bbox, [&](size_t cell) { entries[size_t(next[cell]++)] = int32_t(k); });
        seenBy.assign(n, -1);
        pairs.clear();
        for (size_t k = 0; k < n; ++k) {
            CInstance* self = w.instances[k];
            const InstanceBBox a = self->bbox;
            ForCells(a, [&](size_t cell) {
                for (int32_t e = start[cell]; e < start[cell + 1]; ++e) {
                    const auto j = size_t(entries[size_t(e)]);
                    if (j <= k || seenBy[j] == int32_t(k)) continue;
                    seenBy[j] = int32_t(k);
                    CInstance* found = w.instances[j];
                    const InstanceBBox& b = found->bbox;
                    if (b.left > a.right || a.left > b.right || b.top > a.bottom || a.top > b.bottom) continue;
                    const bool events =
                        (self->objectDef && self->objectDef->HasEvent(kEventCollision, found->objectIndex)) ||
                        (found->objectDef && found->objectDef->HasEvent(kEventCollision, self->objectIndex));
                    if (events) pairs.push_back({self, found});
                }
            });
        }
        for (const CollisionInstancePair& p : pairs) Collision_ProcessPair(p.a, p.b);
    }
};

// The events column counts the timed frames' events only: the world's
// settling pass at construction is left out, so both columns compare.
void BM_IndexCollisionFrame(benchmark::State& state) {
    World w(true);
    w.events.performed = 0;
    for (auto _ : state) {
        w.Move();
        Collision_HandleEvents();
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(w.events.performed), benchmark::Counter::kAvgIterations);
}

void BM_BruteCollisionFrame(benchmark::State& state) {
    World w(false);
    w.events.performed = 0;
    std::vector<FlatBox> boxes(w.instances.size());
    for (auto _ : state) {
        w.Move();
        BruteForcePass(w, boxes);
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(w.events.performed), benchmark::Counter::kAvgIterations);
}

void BM_PlainTreeCollisionFrame(benchmark::State& state) {
    World w(false);
    PlainTreeFrame frame(w);
    w.events.performed = 0;
    for (auto _ : state) {
        w.Move();
        frame.Pass(w);
    }
    if (frame.lost) state.SkipWithError("the plain tree lost entries");
    state.counters["events"] = benchmark::Counter(static_cast<double>(w.events.performed), benchmark::Counter::kAvgIterations);
}

void BM_UniformGridCollisionFrame(benchmark::State& state) {
    World w(false);
    UniformGridFrame frame;
    w.events.performed = 0;
    for (auto _ : state) {
        w.Move();
        frame.Pass(w);
    }
    state.counters["events"] = benchmark::Counter(static_cast<double>(w.events.performed), benchmark::Counter::kAvgIterations);
}

// --- queries ------------------------------------------------------------------------------

std::vector<std::pair<float, float>> QueryPoints() {
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> pos(0.0f, kRoomSize - 16.0f);
    std::vector<std::pair<float, float>> points;
    for (int q = 0; q < kQueries; ++q) points.emplace_back(pos(rng), pos(rng));
    return points;
}

void PlaceQueries(benchmark::State& state, bool index) {
    World w(index);
    const auto points = QueryPoints();
    CInstance* self = w.instances[0];
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : points)
            if (Command_InstancePlace(self, x, y, kObjectB, nullptr)) ++found;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_IndexInstancePlace(benchmark::State& state) { PlaceQueries(state, true); }
void BM_WalkInstancePlace(benchmark::State& state) { PlaceQueries(state, false); }

// A flat array of the target's boxes scanned for each query (the boxes do
// not move here), then the precise test on box hits.
void BM_BruteInstancePlace(benchmark::State& state) {
    World w(false);
    const auto points = QueryPoints();
    std::vector<FlatBox> boxes;
    std::vector<CInstance*> owners;
    for (int32_t k = 0; k < ObjectInstances_Count(kObjectB); ++k) {
        CInstance* i = ObjectInstances_At(kObjectB, k);
        boxes.push_back({i->bbox.left, i->bbox.top, i->bbox.right, i->bbox.bottom});
        owners.push_back(i);
    }
    CInstance* self = w.instances[0];
    int64_t found = 0;
    for (auto _ : state) {
        for (const auto& [x, y] : points) {
            const float ox = self->x, oy = self->y;
            const InstanceBBox saved = self->bbox;
            self->x = x;
            self->y = y;
            self->ComputeBoundingBox(false);
            const InstanceBBox q = self->bbox;
            for (size_t k = 0; k < boxes.size(); ++k) {
                const FlatBox& b = boxes[k];
                if (b.left > q.right || q.left > b.right || b.top > q.bottom || q.top > b.bottom) continue;
                if (self->CollideInstance(owners[k], true)) {
                    ++found;
                    break;
                }
            }
            self->x = ox;
            self->y = oy;
            self->bbox = saved;
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * kQueries);
}

BENCHMARK(BM_BruteCollisionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeCollisionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UniformGridCollisionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCollisionFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkInstancePlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BruteInstancePlace)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexInstancePlace)->Unit(benchmark::kMicrosecond);

}  // namespace

// Prints how many times faster the index is than each baseline.
int main(int argc, char** argv) {
    MemoryManager::Init();
    Variable_InitTables(0, 0);
    Object_SetInstanceVariableCount(0);
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        auto speedup = [&](const char* label, const char* index, const char* baseline, double goal) {
            if (!r.Has(index) || !r.Has(baseline)) return;
            const double x = r.Time(baseline) / r.Time(index);
            if (goal > 0)
                std::printf("speed-up %s = %.2fx (goal >= %.1fx%s)\n", label, x, goal, x >= goal ? "" : ", missed");
            else
                std::printf("speed-up %s = %.1fx\n", label, x);
        };
        speedup("collision frame, index vs a plain tree of the same shape", "BM_IndexCollisionFrame",
                "BM_PlainTreeCollisionFrame", 1.3);
        speedup("collision frame, index vs all-pairs boxes", "BM_IndexCollisionFrame", "BM_BruteCollisionFrame", 0);
        speedup("collision frame, index vs a plain uniform grid of 32-pixel cells (for information)",
                "BM_IndexCollisionFrame", "BM_UniformGridCollisionFrame", 0);
        speedup("instance_place, index vs flat box scan", "BM_IndexInstancePlace", "BM_BruteInstancePlace", 20.0);
        speedup("instance_place, index vs walking the instances", "BM_IndexInstancePlace", "BM_WalkInstancePlace", 20.0);
    });
}
