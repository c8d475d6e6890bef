// The R-tree (insertion, quadratic split, deletion with reinsertion, search,
// line search, node pool) and the room's spatial index over it (indexable
// instances, moved and collision-check lists, stale boxes, reset and rebuild).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "tests/engine/room/CollisionTestSupport.h"
#include "engine/room/SpatialIndex.h"

namespace spatial_index {

using colltest::CollisionFixture;
using colltest::kSprite16;
using colltest::kSprite8;
using Tree = InstanceRTree;

// Opaque data values: the tree never looks behind its data pointers.
CInstance* D(uintptr_t n) { return reinterpret_cast<CInstance*>(n * 16); }
uintptr_t N(const CInstance* d) { return reinterpret_cast<uintptr_t>(d) / 16; }

void Insert(Tree& t, uintptr_t n, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t mn[2] = {x0, y0};
    const int32_t mx[2] = {x1, y1};
    ASSERT_TRUE(t.Insert(mn, mx, D(n)));
}
bool Remove(Tree& t, uintptr_t n, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t mn[2] = {x0, y0};
    const int32_t mx[2] = {x1, y1};
    return t.Remove(mn, mx, D(n));
}

std::set<uintptr_t> Found(const Tree& t, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* hitsOut = nullptr) {
    std::set<uintptr_t> out;
    const int32_t mn[2] = {x0, y0};
    const int32_t mx[2] = {x1, y1};
    int32_t hits = 0;
    t.Search(mn, mx, hits, [](CInstance* d, void* c) {
        static_cast<std::set<uintptr_t>*>(c)->insert(N(d));
        return true;
    }, &out);
    if (hitsOut) *hitsOut = hits;
    return out;
}

std::set<uintptr_t> Leaf(const Tree::Node* leaf) {
    std::set<uintptr_t> out;
    for (int i = 0; i < leaf->count; ++i) out.insert(N(leaf->branch[i].data));
    return out;
}

// Structure checks: every node but the root holds 2..6 branches, levels fall
// by one toward the leaves, a branch rectangle is exactly the cover of its
// child, every child knows its parent, and the leaf table (while kept) names
// the leaf of every entry.
void CheckNode(const Tree& t, const Tree::Node* node, bool isRoot, int32_t& entries) {
    if (!isRoot) {
        EXPECT_GE(node->count, Tree::kMinNodes);
    }
    EXPECT_LE(node->count, Tree::kMaxNodes);
    if (node->IsLeaf()) {
        entries += node->count;
        if (t.KeepsLeafTable()) {
            for (int i = 0; i < node->count; ++i) EXPECT_EQ(t.LeafOf(node->branch[i].data), node);
        }
        return;
    }
    for (int i = 0; i < node->count; ++i) {
        const Tree::Node* child = node->branch[i].child;
        EXPECT_EQ(child->level, node->level - 1);
        EXPECT_EQ(child->parent, node);
        Tree::Rect cover = child->branch[0].rect;
        for (int k = 1; k < child->count; ++k) {
            const Tree::Rect& r = child->branch[k].rect;
            cover = {{std::min(cover.min[0], r.min[0]), std::min(cover.min[1], r.min[1])},
                     {std::max(cover.max[0], r.max[0]), std::max(cover.max[1], r.max[1])}};
        }
        const Tree::Rect& outer = node->branch[i].rect;
        EXPECT_TRUE(outer.min[0] == cover.min[0] && outer.min[1] == cover.min[1] && outer.max[0] == cover.max[0] &&
                    outer.max[1] == cover.max[1]);
        CheckNode(t, child, false, entries);
    }
}
int32_t CheckTree(const Tree& t) {
    int32_t entries = 0;
    EXPECT_EQ(t.Root()->parent, nullptr);
    CheckNode(t, t.Root(), true, entries);
    return entries;
}

// The whole layout: levels, counts, rectangles and data in tree order.
std::vector<int64_t> Layout(const Tree& t) {
    std::vector<int64_t> out;
    struct Walk {
        static void Go(const Tree::Node* n, std::vector<int64_t>& out) {
            out.push_back(n->level);
            out.push_back(n->count);
            for (int i = 0; i < n->count; ++i) {
                const Tree::Rect& r = n->branch[i].rect;
                out.insert(out.end(), {r.min[0], r.min[1], r.max[0], r.max[1]});
                if (n->IsLeaf())
                    out.push_back(static_cast<int64_t>(N(n->branch[i].data)));
                else
                    Go(n->branch[i].child, out);
            }
        }
    };
    Walk::Go(t.Root(), out);
    out.push_back(t.FreeNodeCount());
    return out;
}

// ---------------------------------------------------------------------------
// R-tree

TEST(RTree, EmptyTreeIsALeafRootAndFindsNothing) {
    Tree t;
    ASSERT_NE(t.Root(), nullptr);
    EXPECT_EQ(t.Root()->level, 0);
    EXPECT_EQ(t.Root()->count, 0);
    EXPECT_TRUE(Found(t, -100, -100, 100, 100).empty());
    EXPECT_FALSE(Remove(t, 1, 0, 0, 1, 1));
    const Tree::Rect cover = t.RootCover();
    EXPECT_EQ(cover.min[0], 0);
    EXPECT_EQ(cover.max[1], 0);
}

TEST(RTree, SevenBoxesSplitTheRootOnceIntoTwoLeaves) {
    Tree t;
    for (uintptr_t n = 1; n <= 6; ++n) Insert(t, n, int32_t(n) * 10, 0, int32_t(n) * 10 + 5, 5);
    EXPECT_EQ(t.Root()->level, 0);
    EXPECT_EQ(t.Root()->count, 6);
    Insert(t, 7, 70, 0, 75, 5);
    const Tree::Node* root = t.Root();
    EXPECT_EQ(root->level, 1);
    ASSERT_EQ(root->count, 2);
    EXPECT_GE(root->branch[0].child->count, 2);
    EXPECT_GE(root->branch[1].child->count, 2);
    EXPECT_EQ(root->branch[0].child->count + root->branch[1].child->count, 7);
    EXPECT_EQ(CheckTree(t), 7);
}

TEST(RTree, QuadraticSplitSeparatesTwoClusters) {
    // Three boxes far left and four far right: the seeds are the pair that
    // wastes most together (one from each cluster), and each cluster follows
    // its seed.
    Tree t;
    Insert(t, 1, 0, 0, 2, 2);
    Insert(t, 2, 1000, 0, 1002, 2);
    Insert(t, 3, 4, 4, 6, 6);
    Insert(t, 4, 1004, 4, 1006, 6);
    Insert(t, 5, 8, 0, 10, 2);
    Insert(t, 6, 1008, 0, 1010, 2);
    Insert(t, 7, 1012, 4, 1014, 6);
    ASSERT_EQ(t.Root()->level, 1);
    const std::set<uintptr_t> a = Leaf(t.Root()->branch[0].child);
    const std::set<uintptr_t> b = Leaf(t.Root()->branch[1].child);
    const std::set<uintptr_t> left{1, 3, 5};
    const std::set<uintptr_t> right{2, 4, 6, 7};
    EXPECT_TRUE((a == left && b == right) || (a == right && b == left));
    // The root branches cover their leaves exactly.
    const Tree::Rect& r0 = t.Root()->branch[a == left ? 0 : 1].rect;
    EXPECT_EQ(r0.min[0], 0);
    EXPECT_EQ(r0.max[0], 10);
    EXPECT_EQ(r0.max[1], 6);
}

TEST(RTree, SplitFillsAGroupThatNeedsAllTheRest) {
    // Six boxes stacked on one spot and one far away: the lone seed's group
    // must still end with two members.
    Tree t;
    for (uintptr_t n = 1; n <= 6; ++n) Insert(t, n, 0, 0, 1, 1);
    Insert(t, 7, 5000, 5000, 5001, 5001);
    ASSERT_EQ(t.Root()->level, 1);
    EXPECT_GE(t.Root()->branch[0].child->count, 2);
    EXPECT_GE(t.Root()->branch[1].child->count, 2);
    EXPECT_EQ(CheckTree(t), 7);
}

TEST(RTree, UnderfullLeafIsFreedAndItsBranchReinserted) {
    Tree t;
    // Left cluster 1, 3, 5 and right cluster 2, 4, 6, 7 as above.
    Insert(t, 1, 0, 0, 2, 2);
    Insert(t, 2, 1000, 0, 1002, 2);
    Insert(t, 3, 4, 4, 6, 6);
    Insert(t, 4, 1004, 4, 1006, 6);
    Insert(t, 5, 8, 0, 10, 2);
    Insert(t, 6, 1008, 0, 1010, 2);
    Insert(t, 7, 1012, 4, 1014, 6);
    ASSERT_EQ(t.Root()->level, 1);
    const int32_t freeBefore = t.FreeNodeCount();

    EXPECT_TRUE(Remove(t, 1, 0, 0, 2, 2));
    EXPECT_EQ(t.Root()->level, 1);  // the left leaf still holds 2
    EXPECT_TRUE(Remove(t, 3, 4, 4, 6, 6));
    // The left leaf fell to one branch: it was cut, its branch (5) went back
    // into the right leaf, and the root left with one child gave way to it.
    const Tree::Node* root = t.Root();
    EXPECT_EQ(root->level, 0);
    EXPECT_EQ(Leaf(root), (std::set<uintptr_t>{2, 4, 5, 6, 7}));
    EXPECT_EQ(t.FreeNodeCount(), freeBefore + 2);  // the cut leaf and the old root
    EXPECT_EQ(Found(t, 8, 0, 10, 2), std::set<uintptr_t>{5});
}

TEST(RTree, RemoveNeedsTheDataAndAnOverlappingRectangle) {
    Tree t;
    Insert(t, 1, 0, 0, 9, 9);
    Insert(t, 2, 0, 0, 9, 9);
    EXPECT_FALSE(Remove(t, 3, 0, 0, 9, 9)) << "other data on the same box";
    EXPECT_TRUE(Remove(t, 2, 0, 0, 9, 9));
    EXPECT_EQ(Found(t, 0, 0, 9, 9), std::set<uintptr_t>{1});
    EXPECT_FALSE(Remove(t, 2, 0, 0, 9, 9)) << "already gone";
}

TEST(RTree, StaleBoxFallsBackToTheRootCover) {
    Tree t;
    for (uintptr_t n = 1; n <= 40; ++n) Insert(t, n, int32_t(n) * 20, 0, int32_t(n) * 20 + 10, 10);
    // Entry 17 moved since insertion: its new box meets no branch holding it.
    EXPECT_FALSE(Remove(t, 17, 5000, 5000, 5010, 5010));
    const Tree::Rect cover = t.RootCover();
    EXPECT_TRUE(t.Remove(cover.min, cover.max, D(17)));
    EXPECT_TRUE(Found(t, 340, 0, 350, 10).empty());
    EXPECT_EQ(CheckTree(t), 39);
}

TEST(RTree, SearchIsInclusiveCountsHitsAndStopsOnFalse) {
    Tree t;
    Insert(t, 1, 0, 0, 9, 9);
    Insert(t, 2, 10, 0, 19, 9);
    Insert(t, 3, 40, 40, 49, 49);
    int32_t hits = 0;
    // Touching edges overlap.
    EXPECT_EQ(Found(t, 9, 9, 10, 10, &hits), (std::set<uintptr_t>{1, 2}));
    EXPECT_EQ(hits, 2);
    EXPECT_TRUE(Found(t, 20, 10, 39, 39).empty());

    // A callback that refuses ends the search at once.
    int calls = 0;
    const int32_t mn[2] = {0, 0};
    const int32_t mx[2] = {100, 100};
    hits = 0;
    EXPECT_FALSE(t.Search(mn, mx, hits, [](CInstance*, void* c) {
        ++*static_cast<int*>(c);
        return false;
    }, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(hits, 1);
    // Without a callback every overlapping entry is only counted.
    hits = 0;
    EXPECT_TRUE(t.Search(mn, mx, hits, nullptr, nullptr));
    EXPECT_EQ(hits, 3);
}

TEST(RTree, ExtremeCoordinatesStaySound) {
    Tree t;
    Insert(t, 1, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    for (uintptr_t n = 2; n <= 20; ++n) Insert(t, n, int32_t(n), int32_t(n), int32_t(n), int32_t(n));
    Insert(t, 21, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    EXPECT_EQ(CheckTree(t), 21);
    EXPECT_EQ(Found(t, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX), (std::set<uintptr_t>{1, 21}));
    EXPECT_TRUE(Remove(t, 1, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    EXPECT_EQ(Found(t, 5, 5, 5, 5), std::set<uintptr_t>{5});
}

TEST(RTree, RandomInsertRemoveMatchesABruteForceSet) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int32_t> pos(-500, 500);
    std::uniform_int_distribution<int32_t> size(0, 40);
    Tree t;
    struct Entry {
        int32_t x0, y0, x1, y1;
        bool live;
    };
    std::vector<Entry> entries;
    for (int step = 0; step < 3000; ++step) {
        const bool insert = entries.empty() || rng() % 3 != 0;
        if (insert) {
            const int32_t x = pos(rng), y = pos(rng);
            entries.push_back({x, y, x + size(rng), y + size(rng), true});
            Insert(t, entries.size(), x, y, entries.back().x1, entries.back().y1);
        } else {
            const size_t k = rng() % entries.size();
            Entry& e = entries[k];
            EXPECT_EQ(Remove(t, k + 1, e.x0, e.y0, e.x1, e.y1), e.live);
            e.live = false;
        }
        if (step % 250 == 0) {
            const int32_t qx = pos(rng), qy = pos(rng);
            std::set<uintptr_t> expected;
            for (size_t k = 0; k < entries.size(); ++k) {
                const Entry& e = entries[k];
                if (e.live && e.x0 <= qx + 100 && qx <= e.x1 && e.y0 <= qy + 100 && qy <= e.y1) expected.insert(k + 1);
            }
            EXPECT_EQ(Found(t, qx, qy, qx + 100, qy + 100), expected);
        }
    }
    int32_t live = 0;
    for (const Entry& e : entries) live += e.live ? 1 : 0;
    EXPECT_EQ(CheckTree(t), live);
    EXPECT_EQ(t.Count(), live);
}

TEST(RTree, NodesComeFromBlocksAndAreReused) {
    Tree t(16);
    EXPECT_EQ(t.PoolBlockCount(), 1);
    for (uintptr_t n = 1; n <= 200; ++n) Insert(t, n, int32_t(n) * 3, 0, int32_t(n) * 3 + 2, 2);
    const int32_t blocks = t.PoolBlockCount();
    EXPECT_GT(blocks, 1);
    for (uintptr_t n = 1; n <= 200; ++n) EXPECT_TRUE(Remove(t, n, int32_t(n) * 3, 0, int32_t(n) * 3 + 2, 2));
    EXPECT_EQ(t.Count(), 0);
    EXPECT_GT(t.FreeNodeCount(), 0);
    // Filling again takes the returned nodes before any new block.
    for (uintptr_t n = 1; n <= 200; ++n) Insert(t, n, int32_t(n) * 3, 0, int32_t(n) * 3 + 2, 2);
    EXPECT_EQ(t.PoolBlockCount(), blocks);
    EXPECT_EQ(CheckTree(t), 200);
}

TEST(RTree, TinyPoolBlocksStillHoldADeepTree) {
    Tree t(1);
    for (uintptr_t n = 1; n <= 100; ++n) Insert(t, n, int32_t(n) * 5, 0, int32_t(n) * 5 + 3, 3);
    EXPECT_EQ(CheckTree(t), 100);
    EXPECT_GE(t.PoolBlockCount(), 30);
    for (uintptr_t n = 1; n <= 100; n += 3) EXPECT_TRUE(Remove(t, n, int32_t(n) * 5, 0, int32_t(n) * 5 + 3, 3));
    EXPECT_EQ(CheckTree(t), 66);
}

TEST(RTree, SearchHandsEntriesOverInTreeOrder) {
    // Depth first, branch 0 first: the entries a search hands over are those
    // of a walk over the whole tree that overlap, in the walk's order.
    std::mt19937 rng(77);
    std::uniform_int_distribution<int32_t> pos(0, 2000), size(0, 60);
    Tree t;
    for (uintptr_t n = 1; n <= 1500; ++n) {
        const int32_t x = pos(rng), y = pos(rng);
        Insert(t, n, x, y, x + size(rng), y + size(rng));
    }
    struct Entry {
        uintptr_t n;
        Tree::Rect r;
    };
    std::vector<Entry> walk;
    struct Leaves {
        static void Go(const Tree::Node* node, std::vector<Entry>& out) {
            for (int i = 0; i < node->count; ++i) {
                if (node->IsLeaf())
                    out.push_back({N(node->branch[i].data), node->branch[i].rect});
                else
                    Go(node->branch[i].child, out);
            }
        }
    };
    Leaves::Go(t.Root(), walk);
    ASSERT_EQ(walk.size(), 1500u);
    for (int q = 0; q < 200; ++q) {
        const int32_t mn[2] = {pos(rng), pos(rng)};
        const int32_t mx[2] = {mn[0] + size(rng) * (q % 4 == 0 ? 10 : 1), mn[1] + size(rng)};
        std::vector<uintptr_t> expected;
        for (const Entry& e : walk)
            if (mn[0] <= e.r.max[0] && e.r.min[0] <= mx[0] && mn[1] <= e.r.max[1] && e.r.min[1] <= mx[1])
                expected.push_back(e.n);
        std::vector<uintptr_t> got;
        int32_t hits = 0;
        t.Search(mn, mx, hits, [](CInstance* d, void* c) {
            static_cast<std::vector<uintptr_t>*>(c)->push_back(N(d));
            return true;
        }, &got);
        EXPECT_EQ(got, expected) << "query " << q;
        EXPECT_EQ(hits, static_cast<int32_t>(expected.size()));
    }
}

TEST(RTree, SearchAroundAValueHandsOverWhatSearchDoes) {
    // Started from a value's leaf, the walk still gives a whole-tree
    // search's entries in its order: for the value's own box, for boxes
    // reaching past its leaf's ancestors, for boxes far from it, and for a
    // value the tree does not hold.
    std::mt19937 rng(91);
    std::uniform_int_distribution<int32_t> pos(0, 3000), size(0, 40);
    Tree t;
    std::vector<Tree::Rect> boxes(1 + 1200);
    for (uintptr_t n = 1; n <= 1200; ++n) {
        Tree::Rect& r = boxes[n];
        r.min[0] = pos(rng);
        r.min[1] = pos(rng);
        r.max[0] = r.min[0] + size(rng);
        r.max[1] = r.min[1] + size(rng);
        Insert(t, n, r.min[0], r.min[1], r.max[0], r.max[1]);
    }
    ASSERT_GE(t.RootLevel(), 3);
    struct Case {
        const char* what;
        int32_t grow;     // added to every side of the value's box
        int32_t shift;    // moved along x
        uintptr_t value;  // 0: the entry's own value; else this one
    };
    const Case cases[] = {
        {"own box", 0, 0, 0}, {"grown box", 90, 0, 0}, {"huge box", 2000, 0, 0},
        {"shifted away", 0, 1500, 0}, {"value not held", 0, 0, 5000},
    };
    const auto collect = [](CInstance* d, void* c) {
        static_cast<std::vector<uintptr_t>*>(c)->push_back(N(d));
        return true;
    };
    for (const Case& c : cases) {
        for (uintptr_t n = 1; n <= 1200; n += 7) {
            const Tree::Rect& r = boxes[n];
            const int32_t mn[2] = {r.min[0] - c.grow + c.shift, r.min[1] - c.grow};
            const int32_t mx[2] = {r.max[0] + c.grow + c.shift, r.max[1] + c.grow};
            std::vector<uintptr_t> expected, got;
            int32_t hitsExpected = 0, hitsGot = 0;
            t.Search(mn, mx, hitsExpected, collect, &expected);
            t.SearchAround(mn, mx, D(c.value ? c.value : n), hitsGot, collect, &got);
            ASSERT_EQ(got, expected) << c.what << ", value " << n;
            EXPECT_EQ(hitsGot, hitsExpected) << c.what;
            if (c.shift == 0 && c.value == 0) {
                EXPECT_NE(std::find(got.begin(), got.end(), n), got.end()) << c.what;
            }
        }
    }
    // A callback that stops ends the walk there, as it ends a search.
    const Tree::Rect& r = boxes[1];
    const int32_t mn[2] = {r.min[0] - 400, r.min[1] - 400}, mx[2] = {r.max[0] + 400, r.max[1] + 400};
    int32_t hits = 0;
    std::vector<uintptr_t> got;
    EXPECT_FALSE(t.SearchAround(mn, mx, D(1), hits, [](CInstance* d, void* c) {
        auto* v = static_cast<std::vector<uintptr_t>*>(c);
        v->push_back(N(d));
        return v->size() < 3;
    }, &got));
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(hits, 3);
}

// One box per value, in or out of both trees.
struct TwinEntry {
    int32_t mn[2], mx[2];
    bool in = false;
};
// The same random steps on two trees: a value out goes in, one in is
// erased every third step (asked with its box moved by `eraseShift`: 0 is
// its own box, else a stale one) or else moved by a few units. Every 500
// steps and at the end both keep one layout; `checkpoint` sees each step
// it checks and `erased` each value erased.
template <class Checkpoint, class Erased>
void TwinSteps(Tree& a, Tree& b, std::vector<TwinEntry>& entries, uint32_t seed, int32_t span, int steps, int32_t eraseShift,
               Checkpoint checkpoint, Erased erased) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int32_t> pos(0, span), size(0, 30), step(-4, 4);
    for (int op = 0; op < steps; ++op) {
        const size_t k = rng() % entries.size();
        TwinEntry& e = entries[k];
        CInstance* data = D(k + 1);
        if (!e.in) {
            e.mn[0] = pos(rng);
            e.mn[1] = pos(rng);
            e.mx[0] = e.mn[0] + size(rng);
            e.mx[1] = e.mn[1] + size(rng);
            ASSERT_TRUE(a.Insert(e.mn, e.mx, data));
            ASSERT_TRUE(b.Insert(e.mn, e.mx, data));
            e.in = true;
        } else if (op % 3 == 0) {
            const int32_t mn[2] = {e.mn[0] + eraseShift, e.mn[1] + eraseShift},
                          mx[2] = {e.mx[0] + eraseShift, e.mx[1] + eraseShift};
            EXPECT_TRUE(a.Erase(mn, mx, data));
            EXPECT_TRUE(b.Erase(mn, mx, data));
            e.in = false;
            erased(k);
        } else {
            const int32_t dx = step(rng), dy = step(rng);
            const int32_t mn[2] = {e.mn[0] + dx, e.mn[1] + dy}, mx[2] = {e.mx[0] + dx, e.mx[1] + dy};
            EXPECT_TRUE(a.Move(e.mn, e.mx, mn, mx, data));
            EXPECT_TRUE(b.Move(e.mn, e.mx, mn, mx, data));
            e.mn[0] = mn[0];
            e.mn[1] = mn[1];
            e.mx[0] = mx[0];
            e.mx[1] = mx[1];
        }
        if (op % 500 == 0) {
            ASSERT_EQ(Layout(a), Layout(b)) << "after step " << op;
            checkpoint();
        }
    }
    EXPECT_EQ(Layout(a), Layout(b));
}

TEST(RTree, LeafTableRemovalShapesTheTreeAsSearchingRemovalDoes) {
    // Two trees take the same steps; the second lost its leaf table at the
    // start (a value entered twice), so its Erase and Move search by the box
    // and then by the root's cover. Both must end in the same layout after
    // every step: removals by a stale box, ones that cut leaves, splits.
    Tree fast;
    Tree searching;
    Insert(fast, 100000, 0, 0, 1, 1);
    Insert(fast, 100001, 0, 0, 1, 1);
    Insert(searching, 100000, 0, 0, 1, 1);
    Insert(searching, 100000, 0, 0, 1, 1);
    EXPECT_TRUE(fast.KeepsLeafTable());
    EXPECT_FALSE(searching.KeepsLeafTable());
    EXPECT_TRUE(Remove(fast, 100001, 0, 0, 1, 1));
    EXPECT_TRUE(Remove(fast, 100000, 0, 0, 1, 1));
    EXPECT_TRUE(Remove(searching, 100000, 0, 0, 1, 1));
    EXPECT_TRUE(Remove(searching, 100000, 0, 0, 1, 1));

    // Removals by a stale box: asked with the box 500 units away.
    std::vector<TwinEntry> entries(800);
    TwinSteps(fast, searching, entries, 2024, 3000, 12000, 500, [&] { CheckTree(fast); }, [](size_t) {});
    EXPECT_TRUE(fast.KeepsLeafTable());
    int32_t live = 0;
    for (const TwinEntry& e : entries) live += e.in ? 1 : 0;
    EXPECT_EQ(CheckTree(fast), live);
    EXPECT_EQ(CheckTree(searching), live);
}

TEST(RTree, EraseAndMoveFindTheEntryWhereverItIs) {
    Tree t;
    for (uintptr_t n = 1; n <= 40; ++n) Insert(t, n, int32_t(n) * 20, 0, int32_t(n) * 20 + 10, 10);
    ASSERT_TRUE(t.KeepsLeafTable());
    const int32_t far[2] = {5000, 5000};
    const int32_t farMax[2] = {5010, 5010};
    // Entry 17 is asked for under a box it never had.
    EXPECT_FALSE(Remove(t, 17, 5000, 5000, 5010, 5010));
    EXPECT_TRUE(t.Erase(far, farMax, D(17)));
    EXPECT_EQ(t.LeafOf(D(17)), nullptr);
    EXPECT_FALSE(t.Erase(far, farMax, D(17))) << "already gone";
    EXPECT_TRUE(Found(t, 340, 0, 350, 10).empty());
    // Moving an entry the tree does not hold just inserts it.
    const int32_t at[2] = {3000, 3000};
    const int32_t atMax[2] = {3005, 3005};
    EXPECT_TRUE(t.Move(far, farMax, at, atMax, D(17)));
    EXPECT_EQ(Found(t, 3000, 3000, 3001, 3001), std::set<uintptr_t>{17});
    // And a held one leaves its old place for the new one.
    const int32_t old[2] = {60, 0};
    const int32_t oldMax[2] = {70, 10};
    EXPECT_TRUE(t.Move(old, oldMax, at, atMax, D(3)));
    EXPECT_TRUE(Found(t, 60, 0, 70, 10).empty());
    EXPECT_EQ(Found(t, 3000, 3000, 3001, 3001), (std::set<uintptr_t>{3, 17}));
    EXPECT_EQ(CheckTree(t), 40);
}

TEST(RTree, ASecondEntryForAValueTurnsTheLeafTableOff) {
    Tree t;
    for (uintptr_t n = 1; n <= 10; ++n) Insert(t, n, int32_t(n) * 10, 0, int32_t(n) * 10 + 5, 5);
    EXPECT_TRUE(t.KeepsLeafTable());
    EXPECT_NE(t.LeafOf(D(4)), nullptr);
    Insert(t, 4, 500, 500, 505, 505);
    EXPECT_FALSE(t.KeepsLeafTable());
    EXPECT_EQ(t.LeafOf(D(4)), nullptr);
    // Both entries still come out, each by its own box or the whole tree.
    const int32_t mn[2] = {500, 500};
    const int32_t mx[2] = {505, 505};
    EXPECT_TRUE(t.Erase(mn, mx, D(4)));
    EXPECT_TRUE(Found(t, 500, 500, 505, 505).empty());
    EXPECT_TRUE(t.Erase(mn, mx, D(4)));
    EXPECT_TRUE(Found(t, 40, 0, 45, 5).empty());
    EXPECT_FALSE(t.Erase(mn, mx, D(4)));
    EXPECT_EQ(CheckTree(t), 9);
}

// Leaves kept in the values: each opaque value's slot lives in this array.
void* g_leafSlots[1024];
void** LeafSlotOfValue(CInstance* d) { return &g_leafSlots[N(d)]; }

TEST(RTree, LeavesKeptInTheValuesShapeTheTreeAsTheTableDoes) {
    // The same steps on a tree with a leaf table and on one keeping each
    // value's leaf in its slot: the same layout after every step, and every
    // slot names its value's leaf.
    std::fill(std::begin(g_leafSlots), std::end(g_leafSlots), nullptr);
    Tree table;
    Tree kept;
    kept.KeepLeavesIn(LeafSlotOfValue);
    std::vector<TwinEntry> entries(600);
    TwinSteps(table, kept, entries, 77, 2000, 9000, 0, [] {}, [](size_t k) { EXPECT_EQ(g_leafSlots[k + 1], nullptr); });
    ASSERT_TRUE(kept.KeepsLeafTable());
    int32_t live = 0;
    for (size_t k = 0; k < entries.size(); ++k) {
        if (!entries[k].in) continue;
        ++live;
        EXPECT_EQ(g_leafSlots[k + 1], kept.LeafOf(D(k + 1)));
    }
    EXPECT_EQ(CheckTree(kept), live);
}

TEST(RTree, ALeafSlotIsTrustedOnlyWhenItNamesALeafOfThisTreeHoldingTheValue) {
    std::fill(std::begin(g_leafSlots), std::end(g_leafSlots), nullptr);
    Tree first;
    first.KeepLeavesIn(LeafSlotOfValue);
    for (uintptr_t n = 1; n <= 20; ++n) Insert(first, n, int32_t(n) * 10, 0, int32_t(n) * 10 + 5, 5);
    ASSERT_NE(g_leafSlots[3], nullptr);
    // A second tree sees the slots the first one left.
    Tree second;
    second.KeepLeavesIn(LeafSlotOfValue);
    EXPECT_EQ(second.LeafOf(D(3)), nullptr);
    Insert(second, 3, 0, 0, 5, 5);
    EXPECT_TRUE(second.KeepsLeafTable()) << "a slot from another tree is no second entry";
    EXPECT_EQ(second.LeafOf(D(3)), second.Root());
    // A slot naming one of this tree's leaves that does not hold the value.
    Insert(second, 4, 10, 0, 15, 5);
    g_leafSlots[5] = const_cast<Tree::Node*>(second.Root());
    EXPECT_EQ(second.LeafOf(D(5)), nullptr);
    const int32_t mn[2] = {0, 0}, mx[2] = {5, 5};
    EXPECT_FALSE(second.Erase(mn, mx, D(5)));
    EXPECT_EQ(CheckTree(second), 2);
    // A tree that already has entries keeps its table.
    void* before = g_leafSlots[6];
    Tree busy;
    Insert(busy, 7, 0, 0, 1, 1);
    busy.KeepLeavesIn(LeafSlotOfValue);
    Insert(busy, 6, 0, 0, 1, 1);
    EXPECT_EQ(g_leafSlots[6], before);
    EXPECT_EQ(busy.LeafOf(D(6)), busy.Root());
}

TEST(RTree, LineSearchIgnoresTheLineDirection) {
    Tree t;
    uintptr_t n = 0;
    for (int32_t y = 0; y < 200; y += 20)
        for (int32_t x = 0; x < 200; x += 20) Insert(t, ++n, x, y, x + 9, y + 9);
    auto line = [&](float x1, float y1, float x2, float y2) {
        std::set<uintptr_t> out;
        int32_t hits = 0;
        t.SearchLine(x1, y1, x2 - x1, y2 - y1, hits, [](CInstance* d, void* c) {
            static_cast<std::set<uintptr_t>*>(c)->insert(N(d));
            return true;
        }, &out);
        return out;
    };
    const std::set<uintptr_t> forward = line(0.0f, 5.0f, 195.0f, 150.0f);
    EXPECT_FALSE(forward.empty());
    EXPECT_EQ(line(195.0f, 150.0f, 0.0f, 5.0f), forward);
    // A horizontal line through the first row finds exactly that row.
    const std::set<uintptr_t> row = line(-10.0f, 4.0f, 300.0f, 4.0f);
    EXPECT_EQ(row, (std::set<uintptr_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // A line in the gap between rows finds nothing.
    EXPECT_TRUE(line(-10.0f, 14.5f, 300.0f, 14.5f).empty());
}

// ---------------------------------------------------------------------------
// The room's index

class SpatialIndexTest : public CollisionFixture {};

TEST_F(SpatialIndexTest, IndexableInstancesEnterTheTreeWhenAdded) {
    struct Case {
        const char* name;
        uint32_t flags;
        bool solid;
        bool allIndexed;
        bool expected;
    } cases[] = {
        {"collision events", kObjectCollisionsEnabled | kObjectCollisionEvents, false, false, true},
        {"indexed object", kObjectCollisionsEnabled | kObjectIndexed, false, false, true},
        {"solid", kObjectCollisionsEnabled, true, false, true},
        {"after a query on all", kObjectCollisionsEnabled, false, true, true},
        {"plain object", kObjectCollisionsEnabled, false, false, false},
        {"collisions off", kObjectCollisionEvents, true, true, false},
    };
    int32_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectDef& o = objects.Add(index, -1, kSprite16);
        objects.SetCollisionFlags(o, c.flags);
        if (c.solid) o.flags |= kObjectFlagSolid;
        SpatialIndex_AllIndexed = c.allIndexed;
        CInstance* i = Make(index, 10.0f * float(index), 0.0f);
        EXPECT_EQ(InTree(i), c.expected);
        EXPECT_EQ((i->instanceFlags & kInstanceInSpatialIndex) != 0, c.expected);
        ++index;
    }
}

TEST_F(SpatialIndexTest, MovedBoxesAreRefreshedOnlyWhenTheTreeIsUsed) {
    objects.Add(0, -1, kSprite16).flags |= kObjectCollisionEvents;
    objects.Add(1, -1, kSprite16);
    CInstance* a = Make(0, 0.0f, 0.0f);
    CInstance* plain = Make(1, 0.0f, 0.0f);
    EXPECT_TRUE(SpatialIndex_IsMoved(a)) << "a new instance starts out moved";
    SpatialIndex_RefreshMoved();
    EXPECT_FALSE(SpatialIndex_IsMoved(a));

    Move(a, 100.0f, 100.0f);
    Move(plain, 100.0f, 100.0f);
    EXPECT_TRUE(SpatialIndex_IsMoved(a));
    EXPECT_FALSE(SpatialIndex_IsMoved(plain)) << "an unmarked, non-solid object is not tracked";
    // The tree still holds the old box.
    const int32_t oldMin[2] = {0, 0}, oldMax[2] = {15, 15};
    int32_t hits = 0;
    SpatialIndex_Tree()->Search(oldMin, oldMax, hits, nullptr, nullptr);
    EXPECT_EQ(hits, 1);

    SpatialIndex_RefreshMoved();
    EXPECT_FALSE(SpatialIndex_IsMoved(a));
    EXPECT_EQ(SpatialIndex_MovedList().next, &SpatialIndex_MovedList());
    hits = 0;
    SpatialIndex_Tree()->Search(oldMin, oldMax, hits, nullptr, nullptr);
    EXPECT_EQ(hits, 0);
    const int32_t newMin[2] = {100, 100}, newMax[2] = {115, 115};
    SpatialIndex_Tree()->Search(newMin, newMax, hits, nullptr, nullptr);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(a->bbox.left, 100);
    EXPECT_EQ(a->bbox.bottom, 115);
}

TEST_F(SpatialIndexTest, InstanceMovedAndDestroyedInOneFrameLeavesTheTree) {
    objects.Add(0, -1, kSprite16).flags |= kObjectFlagSolid;
    std::vector<CInstance*> many;
    for (int k = 0; k < 30; ++k) many.push_back(Make(0, 20.0f * float(k), 0.0f));
    CInstance* victim = many[12];
    ASSERT_TRUE(InTree(victim));
    // The box is recomputed (stale against the tree) before the purge deletes it.
    Move(victim, 4000.0f, 4000.0f);
    victim->ComputeBoundingBox(false);
    Delete(victim);
    EXPECT_EQ(SpatialIndex_Tree()->Count(), 29);
    struct Seek {
        CInstance* victim;
        bool found;
    } seek{victim, false};
    SpatialIndex_Tree()->ForEach([](CInstance* d, void* c) {
        auto* s = static_cast<Seek*>(c);
        if (d == s->victim) s->found = true;
    }, &seek);
    EXPECT_FALSE(seek.found);
    EXPECT_EQ(SpatialIndex_MovedList().next->instance != victim, true);
}

TEST_F(SpatialIndexTest, ObjectWithCollisionsOffNeverEntersTheTree) {
    ObjectDef& off = objects.Add(0, -1, kSprite16);
    objects.SetCollisionFlags(off, kObjectCollisionEvents);  // collisions disabled
    off.flags |= kObjectFlagSolid;
    CInstance* i = Make(0, 0.0f, 0.0f);
    EXPECT_FALSE(InTree(i));
    Move(i, 50.0f, 50.0f);
    SpatialIndex_RefreshMoved();
    EXPECT_FALSE(InTree(i));
    SpatialIndex_Rebuild(false);
    EXPECT_FALSE(InTree(i));

    // Switching collisions off for an object already in the tree takes its
    // instances out at their next box update.
    ObjectDef& on = objects.Add(1, -1, kSprite16);
    on.flags |= kObjectFlagSolid;
    CInstance* j = Make(1, 0.0f, 0.0f);
    ASSERT_TRUE(InTree(j));
    on.flags &= ~kObjectCollisionsEnabled;
    Move(j, 30.0f, 30.0f);
    SpatialIndex_RefreshMoved();
    EXPECT_FALSE(InTree(j));
    EXPECT_EQ(j->instanceFlags & kInstanceInSpatialIndex, 0u);
}

TEST_F(SpatialIndexTest, CollisionCheckListHoldsOnlyObjectsWithCollisionEvents) {
    objects.Add(0, -1, kSprite16).flags |= kObjectCollisionEvents;
    objects.Add(1, -1, kSprite16).flags |= kObjectFlagSolid;
    CInstance* a = Make(0, 0.0f, 0.0f);
    CInstance* b = Make(1, 0.0f, 0.0f);
    EXPECT_TRUE(SpatialIndex_IsQueued(a));
    EXPECT_FALSE(SpatialIndex_IsQueued(b));
    // Queuing moves to the front.
    CInstance* c = Make(0, 50.0f, 0.0f);
    EXPECT_EQ(SpatialIndex_CollisionCheckList().next->instance, c);
    SpatialIndex_QueueCollisionCheck(a);
    EXPECT_EQ(SpatialIndex_CollisionCheckList().next->instance, a);
    // Deletion unlinks from both lists.
    Move(a, 5.0f, 5.0f);
    Delete(a);
    for (InstanceLink* l = SpatialIndex_CollisionCheckList().next; l != &SpatialIndex_CollisionCheckList(); l = l->next)
        EXPECT_NE(l->instance, a);
    for (InstanceLink* l = SpatialIndex_MovedList().next; l != &SpatialIndex_MovedList(); l = l->next)
        EXPECT_NE(l->instance, a);
}

TEST_F(SpatialIndexTest, IndexOffTouchesNothing) {
    FastCollision = false;
    objects.Add(0, -1, kSprite16).flags |= kObjectFlagSolid;
    CInstance* i = Make(0, 0.0f, 0.0f);
    Move(i, 10.0f, 0.0f);
    EXPECT_FALSE(InTree(i));
    EXPECT_FALSE(SpatialIndex_IsMoved(i));
    EXPECT_FALSE(SpatialIndex_IsIndexable(i));
}

TEST_F(SpatialIndexTest, RebuildReinsertsLiveInstancesAndCanClearObjectMarks) {
    ObjectDef& marked = objects.Add(0, -1, kSprite16);
    marked.flags |= kObjectIndexed;
    ObjectDef& events = objects.Add(1, -1, kSprite8);
    events.flags |= kObjectCollisionEvents;
    CInstance* a = Make(0, 0.0f, 0.0f);
    CInstance* b = Make(1, 40.0f, 0.0f);
    CInstance* gone = Make(1, 80.0f, 0.0f);
    gone->instanceFlags |= kInstanceMarkedForDestruction;
    ASSERT_TRUE(InTree(a) && InTree(b));

    SpatialIndex_Rebuild(false);
    EXPECT_TRUE(InTree(a));
    EXPECT_TRUE(InTree(b));
    EXPECT_FALSE(InTree(gone)) << "a destroyed instance is not put back";
    EXPECT_EQ(gone->instanceFlags & kInstanceInSpatialIndex, 0u);
    EXPECT_TRUE(marked.flags & kObjectIndexed);

    SpatialIndex_Rebuild(true);
    EXPECT_FALSE(marked.flags & kObjectIndexed);
    EXPECT_FALSE(InTree(a)) << "its object lost the mark that made it indexable";
    EXPECT_TRUE(InTree(b)) << "collision events keep it indexable";
    EXPECT_TRUE(events.flags & kObjectCollisionEvents);
}

TEST_F(SpatialIndexTest, BigPurgeDropsTheTreeThenRebuildsFromSurvivors) {
    objects.Add(0, -1, kSprite16).flags |= kObjectFlagSolid;
    std::vector<CInstance*> all;
    for (int k = 0; k < 300; ++k) all.push_back(Make(0, float(k % 20) * 20.0f, float(k / 20) * 20.0f));
    for (int k = 0; k < 300; k += 2) all[size_t(k)]->instanceFlags |= kInstanceMarkedForDestruction;
    SpatialIndex_DeleteTree();
    EXPECT_EQ(SpatialIndex_Tree(), nullptr);
    for (CInstance* i : all) EXPECT_EQ(i->instanceFlags & kInstanceInSpatialIndex, 0u);
    for (int k = 0; k < 300; k += 2) Delete(all[size_t(k)]);
    SpatialIndex_Rebuild(false);
    ASSERT_NE(SpatialIndex_Tree(), nullptr);
    EXPECT_EQ(SpatialIndex_Tree()->Count(), 150);
    EXPECT_TRUE(InTree(all[1]));
}

TEST_F(SpatialIndexTest, ResetEmptiesTreeAndListsAndLetsInstancesBackIn) {
    objects.Add(0, -1, kSprite16).flags |= kObjectCollisionEvents;
    CInstance* a = Make(0, 0.0f, 0.0f);
    Move(a, 10.0f, 10.0f);
    ASSERT_TRUE(SpatialIndex_IsMoved(a));
    SpatialIndex_Reset();
    EXPECT_EQ(SpatialIndex_Tree()->Count(), 0);
    EXPECT_FALSE(SpatialIndex_IsMoved(a));
    EXPECT_FALSE(SpatialIndex_IsQueued(a));
    EXPECT_EQ(a->instanceFlags & kInstanceInSpatialIndex, 0u);
    // The instance re-enters on its next box update even though the box is unchanged.
    a->ComputeBoundingBox(true);
    EXPECT_TRUE(InTree(a));
}

TEST_F(SpatialIndexTest, InstancesKeepTheirOwnLeafThroughMovesAndReset) {
    objects.Add(0, -1, kSprite16).flags |= kObjectCollisionEvents;
    std::vector<CInstance*> all;
    for (int k = 0; k < 120; ++k) all.push_back(Make(0, float(k % 12) * 24.0f, float(k / 12) * 24.0f));
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> step(-9.0f, 9.0f);
    for (int frame = 0; frame < 20; ++frame) {
        for (CInstance* i : all) Move(i, i->x + step(rng), i->y + step(rng));
        SpatialIndex_RefreshMoved();
    }
    const InstanceRTree* tree = SpatialIndex_Tree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->KeepsLeafTable());
    for (CInstance* i : all) {
        ASSERT_NE(i->spatialLeaf, nullptr);
        EXPECT_EQ(i->spatialLeaf, tree->LeafOf(i));
    }
    EXPECT_EQ(CheckTree(*tree), 120);
    SpatialIndex_Reset();
    for (CInstance* i : all) EXPECT_EQ(i->spatialLeaf, nullptr);
}

TEST_F(SpatialIndexTest, SkeletonBoxesComeFromTheSkeletonOnRefresh) {
    colltest::SkeletonSprites skeletons(3);
    skeletons.Add(kSprite16, 16, 16);
    skeletons.shapes[kSprite16].kind = kSpriteShapeSkeleton;
    InstanceSprites* old = Instance_SetSprites(&skeletons);
    objects.Add(0, -1, kSprite16).flags |= kObjectFlagSolid;
    CInstance* i = Make(0, 50.0f, 50.0f);
    Move(i, 200.0f, 100.0f);
    SpatialIndex_RefreshMoved();
    EXPECT_EQ(i->bbox.left, 197);
    EXPECT_EQ(i->bbox.bottom, 103);
    const int32_t mn[2] = {197, 97}, mx[2] = {203, 103};
    int32_t hits = 0;
    SpatialIndex_Tree()->Search(mn, mx, hits, nullptr, nullptr);
    EXPECT_EQ(hits, 1);
    Delete(i);
    Instance_SetSprites(old);
}

}  // namespace spatial_index
