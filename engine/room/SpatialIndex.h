// The collision spatial index: an R-tree of the current room's instance
// bounding boxes, the moved list (boxes refreshed only when the tree is about
// to be used) and the collision-check list (instances whose object has
// collision events). Instances without collision events enter the tree lazily,
// the first time a query needs them.
//
// The instance code reaches the index through the gate of RoomInstances.h
// (SpatialIndex_MarkMoved, _RemoveInstance, _AddInstance, _Update); the room
// code calls SpatialIndex_Reset, SpatialIndex_DeleteTree and
// SpatialIndex_Rebuild. The index is on while FastCollision is set.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/object/RoomInstances.h"

// ---------------------------------------------------------------------------
// The collision code reads the object definitions and their instance lists in
// object (ObjectDef.h, ObjectInstances.h) directly. The definition's flag bits
// it reads and writes:
inline constexpr uint32_t kObjectCollisionEvents = kObjectFlagSpatialA;  // has, or is the target of, a collision event
inline constexpr uint32_t kObjectCollisionsEnabled = kObjectFlagReset;   // cleared by object_set_collisions(false)
inline constexpr uint32_t kObjectIndexed = kObjectFlagSpatialB;          // its instances go into the tree
inline constexpr int32_t kEventCollision = 4;

// ---------------------------------------------------------------------------
// R-tree (quadratic split). Coordinates are inclusive integer corners; areas
// are computed in AreaType. Nodes come from a pool of blocks that is freed
// only with the tree. Every branch rectangle is the exact cover of its child;
// nodes link to their parents, and a table finds each value's leaf, so that
// Erase and Move go straight to an entry instead of searching for it.

template <class DataType, class ElemType, class AreaType, int TMaxNodes, int TMinNodes>
class RTree {
    static_assert(TMinNodes >= 1 && TMaxNodes >= 2 * TMinNodes, "a split must give both halves their minimum");
    static_assert(std::is_trivially_copyable_v<DataType>, "data is stored in a union with child links");

public:
    static constexpr int kMaxNodes = TMaxNodes;
    static constexpr int kMinNodes = TMinNodes;

    struct Rect {
        ElemType min[2];
        ElemType max[2];
    };
    struct Node;
    struct Branch {
        Rect rect;
        union {
            Node* child;    // internal nodes
            DataType data;  // leaves
        };
    };
    struct Node {
        int32_t count;
        int32_t level;  // 0 for a leaf
        Node* parent;   // null for the root
        Branch branch[TMaxNodes];
        bool IsLeaf() const { return level == 0; }
    };

    // Returns false to end the whole search.
    using Callback = bool (*)(DataType data, void* context);

    explicit RTree(int32_t poolBlockSize = 1024);
    ~RTree();
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    // False only when memory ran out (the tree is left unchanged).
    bool Insert(const ElemType min[2], const ElemType max[2], DataType data);
    // False when no leaf overlapping the rectangle holds the data.
    bool Remove(const ElemType min[2], const ElemType max[2], DataType data);
    // Takes the data's entry out wherever it is: as Remove with the
    // rectangle, retried with the root's cover when that finds nothing (the
    // entry's box went stale since insertion). False when the tree does not
    // hold the data.
    bool Erase(const ElemType min[2], const ElemType max[2], DataType data);
    // Erase by the old rectangle, then Insert under the new one (a plain
    // Insert when the tree did not hold the data). False only when memory
    // ran out for the insertion; the data is then out of the tree.
    bool Move(const ElemType oldMin[2], const ElemType oldMax[2], const ElemType min[2], const ElemType max[2],
              DataType data);
    // The leaf holding the data, found without a search (null when the tree
    // does not hold it, or when it keeps no leaf table; see below).
    const Node* LeafOf(DataType data) const;
    // While every data value is in the tree at most once (always so for
    // instances) the tree keeps a table of the leaf holding each one. A
    // second entry for the same value, a null value, or memory running out
    // turns the table off for good; everything still works, by searches.
    bool KeepsLeafTable() const { return m_leafTableOn; }
    // Values that can hold a pointer each may keep their leaf there instead
    // of in the table, which saves a table lookup (and its cache miss) on
    // every erase and move: `slot` gives the value's pointer, which the tree
    // then owns while the value is in it. Only on a tree without entries.
    // A slot may be left stale by another tree; it is trusted only when it
    // names a leaf of this tree that holds the value.
    using LeafSlotFn = void** (*)(DataType data);
    void KeepLeavesIn(LeafSlotFn slot);
    // Cache hints for a caller that is about to touch the entries of many
    // values in turn; they change nothing. PrefetchLeaf asks for the value's
    // leaf and gives it (null when it has none); PrefetchAbove asks for the
    // parent of a node one of them gave, and gives it, so that a caller can
    // climb a level a step as the lines come in.
    const Node* PrefetchLeaf(DataType data) const;
    const Node* PrefetchAbove(const Node* node) const;
    // Every entry whose rectangle overlaps (edges inclusive) adds one to hits
    // and is handed to the callback when there is one. False when the
    // callback ended the search.
    bool Search(const ElemType min[2], const ElemType max[2], int32_t& hits, Callback callback,
                void* context) const;
    // Search, for a query near a value the tree holds (typically its own
    // box): the value's leaf and its ancestors are tested against the
    // rectangle all at once instead of one after another from the root, and
    // the walk reuses those answers. The same entries in the same order.
    bool SearchAround(const ElemType min[2], const ElemType max[2], DataType near, int32_t& hits, Callback callback,
                      void* context) const;
    // SearchAround in two steps, for a caller that overlaps one search's
    // reads with the handling of an earlier one's entries: GatherAround
    // appends the entries to the found list, where they stay until dropped.
    void GatherAround(const ElemType min[2], const ElemType max[2], DataType near) const;
    int32_t FoundCount() const { return m_foundCount; }
    DataType Found(int32_t i) const { return m_found[i]; }
    // Drops the found entries [from, to); those after them move down.
    void DropFound(int32_t from, int32_t to) const;
    // The entries whose rectangle the segment from (x, y) to (x + dx, y + dy)
    // may cross (a superset of the instances the line test accepts).
    bool SearchLine(float x, float y, float dx, float dy, int32_t& hits, Callback callback, void* context) const;
    // Every entry, in tree order.
    void ForEach(void (*visit)(DataType data, void* context), void* context) const;

    const Node* Root() const { return m_root; }
    int32_t RootLevel() const { return m_root ? m_root->level : 0; }
    // The rectangle covering every entry (all zero for an empty tree).
    Rect RootCover() const;
    int32_t Count() const;           // entries
    int32_t PoolBlockCount() const { return m_blockCount; }
    int32_t FreeNodeCount() const;   // nodes on the pool's free list

private:
    // Nodes cut from the tree by a deletion, whose branches go back in. At
    // most one per level, and a tree of int32 boxes is far below 64 levels.
    static constexpr int kMaxDepth = 64;
    struct ReinsertList {
        Node* nodes[kMaxDepth];
        int count;
    };

    Node* AllocNode();
    void FreeNode(Node* node);
    void FreePool();

    // Makes sure the pool can hand out `count` nodes without failing.
    bool ReserveNodes(int32_t count);
    // `near`, when given, is a leaf the descent is likely to end in (the
    // one a moved entry just left): its ancestors' branch choices are made
    // all at once up front and followed while they lead down to it. They
    // are the choices the descent would make, so the tree is the same.
    void InsertEntry(const ElemType min[2], const ElemType max[2], DataType data, const Node* near = nullptr);
    void InsertRect(const Branch& branch, int level, const Node* near = nullptr);
    bool AddBranch(const Branch& branch, Node* node, Node** newNode);
    void DisconnectBranch(Node* node, int index);
    int PickBranch(const Rect& rect, const Node* node) const;
    void SplitNode(Node* node, const Branch& branch, Node** newNode);
    // What a removal below a node did: nothing found, found with the node's
    // cover unchanged (so no rectangle above needs a look), or found with
    // the node changed.
    enum class Removal { kNotFound, kCoverKept, kChanged };
    Removal RemoveRectRec(const Rect& rect, DataType data, Node* node, ReinsertList& reinsert);
    // Erase; with keepSlot the data stays in the leaf table (Move re-points it).
    // With `stayed`, the leaf the entry left when nothing was cut from the
    // tree (so the leaf and its ancestors are still where they were), else null.
    bool EraseEntry(const ElemType min[2], const ElemType max[2], DataType data, bool keepSlot,
                    Node** stayed = nullptr);
    // Puts the cut nodes' branches back and lowers a root left with one child.
    void FinishRemoval(ReinsertList& reinsert);
    static Rect NodeCover(const Node* node);
    // Records where a branch now lives: its leaf, or the child's parent.
    void Adopt(const Branch& branch, Node* node);

    // The leaf table: open addressing, linear probing, null marks a free slot.
    static constexpr bool kLeafTable = std::is_pointer_v<DataType>;
    struct LeafSlot {
        DataType data;
        Node* leaf;
    };
    uint32_t LeafSlotOf(DataType data) const;
    void SetLeaf(DataType data, Node* leaf);
    void EraseLeaf(DataType data);
    void LeafTableOff();
    // The value's leaf as far as a prefetch needs it: with leaves kept in the
    // values, the slot's node unchecked beyond being one of this tree's.
    const Node* LeafGuess(DataType data) const;
    // True when the pointer is the start of a node of this tree's pool.
    bool OwnsNode(const void* pointer) const;
    void SearchRec(const Node* node, const Rect& rect) const;
    // The walk of SearchRec from the root, given the path from a leaf up to
    // the root (path[0] the leaf) and each path node's overlap mask.
    void SearchPath(const Node* const* path, const uint32_t* masks, int depth, const Rect& rect) const;
    void SearchLineRec(const Node* node, float x, float y, float dx, float dy, float margin) const;
    // Hands the gathered entries from `start` on to the callback (adding
    // each one handed over to hits) and drops them.
    bool Deliver(int32_t start, Callback callback, void* context, int32_t& hits) const;
    void Gather(DataType data) const {
        if (m_foundCount == m_foundCapacity) {
            GrowFound();
            if (m_foundCount == m_foundCapacity) return;
        }
        m_found[m_foundCount++] = data;
    }
    void GrowFound() const;
    void ForEachRec(const Node* node, void (*visit)(DataType, void*), void* context) const;
    int32_t CountRec(const Node* node) const;

    Node* m_root = nullptr;
    // Node pool.
    int32_t m_blockSize;
    Node** m_blocks = nullptr;
    int32_t m_blockCount = 0;
    int32_t m_blockCapacity = 0;
    int32_t m_nextInBlock = 0;  // next unused node of the last block
    Node* m_freeList = nullptr;  // linked through branch[0].child
    int32_t m_freeCount = 0;
    // Entries found by a search, handed to the callback only once the walk is
    // over: a callback may refresh a box, which changes the tree. Searches
    // started from a callback gather after the outer one's entries.
    mutable DataType* m_found = nullptr;
    mutable int32_t m_foundCount = 0;
    mutable int32_t m_foundCapacity = 0;
    // Leaf table.
    LeafSlot* m_leafSlots = nullptr;
    uint32_t m_leafMask = 0;  // slot count - 1 (a power of two), 0 before the first entry
    int m_leafShift = 63;     // 64 - log2(slot count)
    int32_t m_leafUsed = 0;
    bool m_leafTableOn = kLeafTable;
    LeafSlotFn m_leafSlotOf = nullptr;  // leaves kept in the values instead of the table
    // Some rectangle was inserted with a min past its max (the branch choice
    // then always takes its 64-bit path).
    bool m_inverted = false;
};

// The tree of instance boxes (explicitly instantiated in SpatialIndex.cpp).
using InstanceRTree = RTree<CInstance*, int32_t, float, 6, 2>;
extern template class RTree<CInstance*, int32_t, float, 6, 2>;

// ---------------------------------------------------------------------------
// The index of the current room

// The program's one tree, or null when none is made yet.
InstanceRTree* SpatialIndex_Tree();
// The tree, made when missing (null only when memory ran out).
InstanceRTree* SpatialIndex_EnsureTree();

// Installs the index behind the RoomInstances gate (the runner does this at
// start-up; Reset and Rebuild install it too). Shutdown deletes the tree,
// empties both lists and removes the gate.
void SpatialIndex_Install();
void SpatialIndex_Shutdown();

// Deletes the tree, makes a new one, and empties the moved and collision-check
// lists. Room end, game end and restart.
void SpatialIndex_Reset();
// Deletes the tree without making a new one (the big purge drops it before
// deleting instances and rebuilds after). Every instance the tree held loses
// its in-tree flag.
void SpatialIndex_DeleteTree();
// Deletes and recreates the tree and inserts the current room's active,
// indexable instances. With clearObjectMarks the indexed mark (0x20) is
// cleared on every object first. Room reset, game load, big purge.
void SpatialIndex_Rebuild(bool clearObjectMarks);

// The instance goes to the front of the collision-check list when its object
// takes part in collision events.
void SpatialIndex_QueueCollisionCheck(CInstance* instance);
// The box changed from `previous` to the instance's current box: the tree
// entry follows when the instance is indexable.
void SpatialIndex_UpdateInstance(CInstance* instance, const InstanceBBox& previous);
// Refreshes the boxes of every moved, live instance; the moved list ends empty.
void SpatialIndex_RefreshMoved();

// The instance may live in the tree (see the rules in SpatialIndex.cpp).
bool SpatialIndex_IsIndexable(const CInstance* instance);
// Inserts a live instance that is not in the tree yet (box recomputed first
// when dirty, without tree update). Used by the query preparation.
void SpatialIndex_InsertDirect(CInstance* instance);

// For a walk over one of the index's lists, one link per step: asks for
// what the next few steps will read (their instances, leaves and the leaves'
// ancestors), each stage from what an earlier one brought in, so that the
// misses overlap instead of coming one after another. It keeps the links
// ahead from step to step, so a step reads one new link instead of walking
// all of them again; a step whose link is not the one it expected starts
// over from that link. A hint only: the walk itself follows the list.
class SpatialListAhead {
public:
    // What the walk reads of each instance: a box refresh (the moved list)
    // or a search (the collision-check list).
    enum class Walk { kRefresh, kSearch };
    explicit SpatialListAhead(Walk walk) : m_walk(walk) {}
    void Step(const InstanceLink& link, const InstanceLink& head);

private:
    static constexpr int kSpan = 9;
    // A ring, so that a step moves its start instead of every entry.
    static constexpr unsigned kRing = 16;
    struct Ahead {
        const InstanceLink* link;
        const InstanceRTree::Node* node;  // the highest node asked for on its path
    };
    Ahead& At(int k) { return m_ahead[(m_first + static_cast<unsigned>(k)) & (kRing - 1)]; }
    Walk m_walk;
    Ahead m_ahead[kRing];  // from m_first: the step's link, then those after it
    unsigned m_first = 0;
    int m_count = 0;
};

// The two lists, for the collision pass and for tests.
InstanceLink& SpatialIndex_MovedList();           // head of the moved list
InstanceLink& SpatialIndex_CollisionCheckList();  // head of the collision-check list
bool SpatialIndex_IsMoved(const CInstance* instance);
bool SpatialIndex_IsQueued(const CInstance* instance);

// Intrusive list helpers over InstanceLink heads (circular, head included).
void InstanceLinkList_Init(InstanceLink& head);
void InstanceLinkList_PushFront(InstanceLink& head, InstanceLink& link);
void InstanceLinkList_PushBack(InstanceLink& head, InstanceLink& link);
void InstanceLinkList_Unlink(InstanceLink& link);
// Unlinks every link of the list (each made to point to itself).
void InstanceLinkList_Clear(InstanceLink& head);
