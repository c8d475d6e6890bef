// The R-tree of instance boxes and the index of the current room built on it.
#include "engine/room/SpatialIndex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/platform/MemoryManager.h"

// The node scans below have SSE2 forms for x86-64 (where SSE2 is always
// there) and plain forms elsewhere; both give the same answers.
#if defined(__SSE2__) && defined(__x86_64__)
#define RTREE_SSE2 1
#include <emmintrin.h>
#include <xmmintrin.h>
#else
#define RTREE_SSE2 0
#endif

// ---------------------------------------------------------------------------
// R-tree

namespace {

template <class Rect>
[[gnu::always_inline]] inline Rect CombineRects(const Rect& a, const Rect& b) {
    Rect r;
    r.min[0] = std::min(a.min[0], b.min[0]);
    r.min[1] = std::min(a.min[1], b.min[1]);
    r.max[0] = std::max(a.max[0], b.max[0]);
    r.max[1] = std::max(a.max[1], b.max[1]);
    return r;
}

// Widened before the subtraction so that boxes spanning the whole int32 range
// give a finite area instead of an overflow.
template <class AreaType, class Rect>
[[gnu::always_inline]] inline AreaType RectArea(const Rect& r) {
    return static_cast<AreaType>(static_cast<int64_t>(r.max[0]) - r.min[0]) *
           static_cast<AreaType>(static_cast<int64_t>(r.max[1]) - r.min[1]);
}

// The area of the rectangle covering both.
template <class AreaType, class Rect>
[[gnu::always_inline]] inline AreaType CombinedArea(const Rect& a, const Rect& b) {
    const int64_t w = static_cast<int64_t>(std::max(a.max[0], b.max[0])) - std::min(a.min[0], b.min[0]);
    const int64_t h = static_cast<int64_t>(std::max(a.max[1], b.max[1])) - std::min(a.min[1], b.min[1]);
    return static_cast<AreaType>(w) * static_cast<AreaType>(h);
}

// Bit i set when branch i of the node overlaps the rectangle. Evaluated
// without early exits: the answers are too random for branch prediction.
template <class Node, class Rect>
[[gnu::always_inline]] inline uint32_t OverlapMask(const Node* node, const Rect& rect) {
#if RTREE_SSE2
    if constexpr (std::is_same_v<std::remove_cv_t<std::remove_extent_t<decltype(Rect::min)>>, int32_t> &&
                  sizeof(Rect) == 4 * sizeof(int32_t)) {
        // One compare per branch over (min x, min y, max x, max y): a branch
        // misses when its min lies past the query's max, or its max before
        // the query's min. Complementing the max lanes turns the second test
        // around without the overflow a negation would have. Four branches'
        // answers are then narrowed to one lane each (saturating packs keep
        // non-zero non-zero). Every branch slot is read (the pool hands out
        // zeroed memory), so the code has no loop; slots past the count are
        // masked off.
        constexpr int kSlots = static_cast<int>(sizeof(node->branch) / sizeof(node->branch[0]));
        static_assert(kSlots <= 31);
        const __m128i flip = _mm_set_epi32(-1, -1, 0, 0);
        const __m128i query =
            _mm_xor_si128(_mm_set_epi32(rect.min[1], rect.min[0], rect.max[1], rect.max[0]), flip);
        const auto miss = [&](int i) {
            if (i >= kSlots) return _mm_setzero_si128();
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&node->branch[i].rect));
            return _mm_cmpgt_epi32(_mm_xor_si128(r, flip), query);
        };
        uint32_t mask = 0;
#pragma GCC unroll 8
        for (int g = 0; g < kSlots; g += 4) {
            const __m128i pairs01 = _mm_packs_epi32(miss(g), miss(g + 1));
            const __m128i pairs23 = _mm_packs_epi32(miss(g + 2), miss(g + 3));
            const __m128i any = _mm_packs_epi32(pairs01, pairs23);
            const __m128i hit = _mm_cmpeq_epi32(any, _mm_setzero_si128());
            mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(hit))) << g;
        }
        return mask & ((1u << node->count) - 1u);
    }
#endif
    uint32_t mask = 0;
    for (int i = 0; i < node->count; ++i) {
        const Rect& r = node->branch[i].rect;
        const bool overlap = (rect.min[0] <= r.max[0]) & (r.min[0] <= rect.max[0]) & (rect.min[1] <= r.max[1]) &
                             (r.min[1] <= rect.max[1]);
        mask |= static_cast<uint32_t>(overlap) << i;
    }
    return mask;
}

// Grows r to cover add; false when it covered it already.
template <class Rect>
[[gnu::always_inline]] inline bool GrowRect(Rect& r, const Rect& add) {
#if RTREE_SSE2
    if constexpr (std::is_same_v<std::remove_cv_t<std::remove_extent_t<decltype(Rect::min)>>, int32_t> &&
                  sizeof(Rect) == 4 * sizeof(int32_t)) {
        // The lane-wise minimum with the max lanes complemented.
        const __m128i flip = _mm_set_epi32(-1, -1, 0, 0);
        const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&r)), flip);
        const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&add)), flip);
        const __m128i outside = _mm_cmpgt_epi32(a, b);
        if (_mm_movemask_epi8(outside) == 0) return false;
        const __m128i least = _mm_xor_si128(a, _mm_and_si128(_mm_xor_si128(a, b), outside));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&r), _mm_xor_si128(least, flip));
        return true;
    }
#endif
    const Rect grown = CombineRects(r, add);
    if (grown.min[0] == r.min[0] && grown.min[1] == r.min[1] && grown.max[0] == r.max[0] &&
        grown.max[1] == r.max[1])
        return false;
    r = grown;
    return true;
}

// A node is about to be read: all of its lines are asked for at once. The
// pool's blocks start on a line, so a node starts at a multiple of the
// largest power of two (up to a line) dividing its size, which bounds the
// lines it spans; the count is fixed, so the loop unrolls.
template <class Node>
[[gnu::always_inline]] inline void PrefetchNode(const Node* node) {
    constexpr size_t kStep = sizeof(Node) & (0 - sizeof(Node));  // lowest set bit
    constexpr size_t kPlacement = kStep < 64 ? kStep : 64;
    constexpr int kLines = static_cast<int>((64 - kPlacement + sizeof(Node) + 63) / 64);
    const char* start = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(node) & ~uintptr_t(63));
#pragma GCC unroll 8
    for (int i = 0; i < kLines; ++i) __builtin_prefetch(start + 64 * i);
}

// Nodes waiting to be visited by a search: at most five siblings left over
// per level, and far fewer than 64 levels.
constexpr int kSearchStack = 512;

}  // namespace

#define RTREE_TEMPLATE template <class DataType, class ElemType, class AreaType, int TMaxNodes, int TMinNodes>
#define RTREE_QUAL RTree<DataType, ElemType, AreaType, TMaxNodes, TMinNodes>

RTREE_TEMPLATE
RTREE_QUAL::RTree(int32_t poolBlockSize) : m_blockSize(poolBlockSize > 0 ? poolBlockSize : 1024) {
    if (ReserveNodes(1)) {
        m_root = AllocNode();
        m_root->level = 0;
    }
}

RTREE_TEMPLATE
RTREE_QUAL::~RTree() {
    FreePool();
    MM_FREE(m_found);
    MM_FREE(m_leafSlots);
}

RTREE_TEMPLATE
void RTREE_QUAL::FreePool() {
    for (int32_t i = 0; i < m_blockCount; ++i) MM_FREE(m_blocks[i]);
    MM_FREE(m_blocks);
    m_blocks = nullptr;
    m_blockCount = 0;
    m_blockCapacity = 0;
    m_nextInBlock = 0;
    m_freeList = nullptr;
    m_freeCount = 0;
    m_root = nullptr;
}

RTREE_TEMPLATE
bool RTREE_QUAL::ReserveNodes(int32_t count) {
    for (;;) {
        const int32_t inBlock = m_blockCount > 0 ? m_blockSize - m_nextInBlock : 0;
        if (m_freeCount + inBlock >= count) return true;
        // The rest of the last block goes to the free list, then a new block
        // is appended; nodes already handed out stay where they are.
        if (m_blockCount == m_blockCapacity) {
            const int32_t capacity = m_blockCapacity > 0 ? m_blockCapacity * 2 : 8;
            auto** blocks = static_cast<Node**>(MM_ALLOC(sizeof(Node*) * static_cast<size_t>(capacity), true));
            if (!blocks) return false;
            for (int32_t i = 0; i < m_blockCount; ++i) blocks[i] = m_blocks[i];
            MM_FREE(m_blocks);
            m_blocks = blocks;
            m_blockCapacity = capacity;
        }
        // Zeroed: searches read every branch slot of a node, used or not.
        // Aligned to a cache line, so that a node takes no more lines than
        // its size needs (see PrefetchNode).
        auto* block = static_cast<Node*>(
            MemoryManager::AllocAligned(sizeof(Node) * static_cast<size_t>(m_blockSize), 64, __FILE__, __LINE__, true));
        if (!block) return false;
        if (m_blockCount > 0) {
            Node* last = m_blocks[m_blockCount - 1];
            while (m_nextInBlock < m_blockSize) FreeNode(&last[m_nextInBlock++]);
        }
        m_blocks[m_blockCount++] = block;
        m_nextInBlock = 0;
    }
}

RTREE_TEMPLATE
typename RTREE_QUAL::Node* RTREE_QUAL::AllocNode() {
    Node* node;
    if (m_freeList) {
        node = m_freeList;
        m_freeList = node->branch[0].child;
        --m_freeCount;
    } else {
        // ReserveNodes has made room before every operation that takes nodes.
        node = &m_blocks[m_blockCount - 1][m_nextInBlock++];
    }
    node->count = 0;
    node->level = -1;
    node->parent = nullptr;
    return node;
}

RTREE_TEMPLATE
void RTREE_QUAL::FreeNode(Node* node) {
    node->count = 0;
    node->level = -1;
    node->branch[0].child = m_freeList;
    m_freeList = node;
    ++m_freeCount;
}

RTREE_TEMPLATE
int32_t RTREE_QUAL::FreeNodeCount() const { return m_freeCount; }

RTREE_TEMPLATE
typename RTREE_QUAL::Rect RTREE_QUAL::NodeCover(const Node* node) {
#if RTREE_SSE2
    if constexpr (std::is_same_v<ElemType, int32_t>) {
        // The lane-wise minimum with the max lanes complemented.
        const __m128i flip = _mm_set_epi32(-1, -1, 0, 0);
        __m128i least = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&node->branch[0].rect)), flip);
        for (int i = 1; i < node->count; ++i) {
            const __m128i f =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&node->branch[i].rect)), flip);
            least = _mm_xor_si128(least, _mm_and_si128(_mm_xor_si128(least, f), _mm_cmpgt_epi32(least, f)));
        }
        Rect cover;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&cover), _mm_xor_si128(least, flip));
        return cover;
    }
#endif
    Rect cover = node->branch[0].rect;
    for (int i = 1; i < node->count; ++i) cover = CombineRects(cover, node->branch[i].rect);
    return cover;
}

RTREE_TEMPLATE
void RTREE_QUAL::Adopt(const Branch& branch, Node* node) {
    if (!node->IsLeaf())
        branch.child->parent = node;
    else if (m_leafTableOn)
        SetLeaf(branch.data, node);
}

// --- leaf table -----------------------------------------------------------------

RTREE_TEMPLATE
uint32_t RTREE_QUAL::LeafSlotOf(DataType data) const {
    if constexpr (kLeafTable) {
        // Fibonacci hashing of the address: the product's top bits.
        const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
        return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> m_leafShift);
    } else {
        return 0;
    }
}

RTREE_TEMPLATE
void RTREE_QUAL::KeepLeavesIn(LeafSlotFn slot) {
    if (!m_leafTableOn || m_leafUsed != 0 || (m_root && m_root->count != 0)) return;
    m_leafSlotOf = slot;
}

RTREE_TEMPLATE
bool RTREE_QUAL::OwnsNode(const void* pointer) const {
    // Every block is looked at, with no early exit: which block holds a
    // node is random, and a loop of fixed length is predicted. An address
    // below a block wraps round to an offset past its end.
    const uintptr_t at = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t blockBytes = sizeof(Node) * static_cast<uintptr_t>(m_blockSize);
    uintptr_t match = ~uintptr_t(0);
    for (int32_t b = 0; b < m_blockCount; ++b) {
        const uintptr_t offset = at - reinterpret_cast<uintptr_t>(m_blocks[b]);
        match = offset < blockBytes ? offset : match;
    }
    return match != ~uintptr_t(0) && match % sizeof(Node) == 0;
}

RTREE_TEMPLATE
const typename RTREE_QUAL::Node* RTREE_QUAL::LeafOf(DataType data) const {
    if (!m_leafTableOn || !data) return nullptr;
    if (m_leafSlotOf) {
        const Node* leaf = static_cast<const Node*>(*m_leafSlotOf(data));
        if (!leaf || !OwnsNode(leaf) || leaf->level != 0) return nullptr;
        for (int k = 0; k < leaf->count; ++k)
            if (leaf->branch[k].data == data) return leaf;
        return nullptr;
    }
    if (!m_leafSlots) return nullptr;
    for (uint32_t i = LeafSlotOf(data);; i = (i + 1) & m_leafMask) {
        const LeafSlot& slot = m_leafSlots[i];
        if (slot.data == data) return slot.leaf;
        if (!slot.data) return nullptr;
    }
}

RTREE_TEMPLATE
void RTREE_QUAL::SetLeaf(DataType data, Node* leaf) {
    if (!data) {
        LeafTableOff();
        return;
    }
    if (m_leafSlotOf) {
        *m_leafSlotOf(data) = leaf;
        return;
    }
    // At most three quarters full, so that probes stay short and end.
    if (static_cast<uint64_t>(m_leafUsed + 1) * 4 > static_cast<uint64_t>(m_leafMask + 1) * 3 || !m_leafSlots) {
        const uint32_t count = m_leafSlots ? (m_leafMask + 1) * 2 : 1024;
        if (count == 0) {
            LeafTableOff();
            return;
        }
        auto* slots = static_cast<LeafSlot*>(MM_ALLOC(sizeof(LeafSlot) * count, true));
        if (!slots) {
            LeafTableOff();
            return;
        }
        LeafSlot* old = m_leafSlots;
        const uint32_t oldCount = old ? m_leafMask + 1 : 0;
        m_leafSlots = slots;
        m_leafMask = count - 1;
        m_leafShift = 64 - __builtin_ctz(count);
        for (uint32_t k = 0; k < oldCount; ++k) {
            if (!old[k].data) continue;
            uint32_t i = LeafSlotOf(old[k].data);
            while (m_leafSlots[i].data) i = (i + 1) & m_leafMask;
            m_leafSlots[i] = old[k];
        }
        MM_FREE(old);
    }
    uint32_t i = LeafSlotOf(data);
    while (m_leafSlots[i].data && m_leafSlots[i].data != data) i = (i + 1) & m_leafMask;
    if (!m_leafSlots[i].data) {
        m_leafSlots[i].data = data;
        ++m_leafUsed;
    }
    m_leafSlots[i].leaf = leaf;
}

RTREE_TEMPLATE
void RTREE_QUAL::EraseLeaf(DataType data) {
    if (m_leafSlotOf) {
        if (data) *m_leafSlotOf(data) = nullptr;
        return;
    }
    if (!m_leafSlots || !data) return;
    uint32_t i = LeafSlotOf(data);
    while (m_leafSlots[i].data != data) {
        if (!m_leafSlots[i].data) return;
        i = (i + 1) & m_leafMask;
    }
    // Backward shift: later slots of the run move up unless they already sit
    // at or after their home slot, so no probe ever meets a false gap.
    for (uint32_t j = (i + 1) & m_leafMask; m_leafSlots[j].data; j = (j + 1) & m_leafMask) {
        const uint32_t home = LeafSlotOf(m_leafSlots[j].data);
        if (((j - home) & m_leafMask) >= ((j - i) & m_leafMask)) {
            m_leafSlots[i] = m_leafSlots[j];
            i = j;
        }
    }
    m_leafSlots[i].data = DataType{};
    m_leafSlots[i].leaf = nullptr;
    --m_leafUsed;
}

RTREE_TEMPLATE
void RTREE_QUAL::LeafTableOff() {
    MM_FREE(m_leafSlots);
    m_leafSlots = nullptr;
    m_leafMask = 0;
    m_leafShift = 63;
    m_leafUsed = 0;
    m_leafTableOn = false;
}

RTREE_TEMPLATE
const typename RTREE_QUAL::Node* RTREE_QUAL::LeafGuess(DataType data) const {
    if (!m_leafTableOn || !data) return nullptr;
    if (m_leafSlotOf) {
        const Node* leaf = static_cast<const Node*>(*m_leafSlotOf(data));
        return leaf && OwnsNode(leaf) ? leaf : nullptr;
    }
    return LeafOf(data);
}

RTREE_TEMPLATE
const typename RTREE_QUAL::Node* RTREE_QUAL::PrefetchLeaf(DataType data) const {
    const Node* leaf = LeafGuess(data);
    if (leaf) PrefetchNode(leaf);
    return leaf;
}

RTREE_TEMPLATE
const typename RTREE_QUAL::Node* RTREE_QUAL::PrefetchAbove(const Node* node) const {
    // Nodes stay in the pool while the tree lives, so even one freed since
    // it was handed out can be read.
    const Node* parent = node ? node->parent : nullptr;
    if (parent) PrefetchNode(parent);
    return parent;
}


RTREE_TEMPLATE
typename RTREE_QUAL::Rect RTREE_QUAL::RootCover() const {
    Rect cover{};
    if (!m_root || m_root->count == 0) return cover;
    cover = m_root->branch[0].rect;
    for (int i = 1; i < m_root->count; ++i) cover = CombineRects(cover, m_root->branch[i].rect);
    return cover;
}

RTREE_TEMPLATE
int32_t RTREE_QUAL::CountRec(const Node* node) const {
    if (node->IsLeaf()) return node->count;
    int32_t n = 0;
    for (int i = 0; i < node->count; ++i) n += CountRec(node->branch[i].child);
    return n;
}

RTREE_TEMPLATE
int32_t RTREE_QUAL::Count() const { return m_root ? CountRec(m_root) : 0; }

// --- insertion --------------------------------------------------------------

RTREE_TEMPLATE
bool RTREE_QUAL::Insert(const ElemType min[2], const ElemType max[2], DataType data) {
    if (!m_root) {
        if (!ReserveNodes(1)) return false;
        m_root = AllocNode();
        m_root->level = 0;
    }
    // A split per level plus a new root at most.
    if (!ReserveNodes(m_root->level + 2)) return false;
    if (m_leafTableOn && (!data || LeafOf(data))) LeafTableOff();  // a second entry for the value
    InsertEntry(min, max, data);
    return true;
}

// Places one data entry at leaf level (room for the splits is reserved).
RTREE_TEMPLATE
void RTREE_QUAL::InsertEntry(const ElemType min[2], const ElemType max[2], DataType data, const Node* near) {
    if (min[0] > max[0] || min[1] > max[1]) m_inverted = true;
    Branch branch;
    branch.rect.min[0] = min[0];
    branch.rect.min[1] = min[1];
    branch.rect.max[0] = max[0];
    branch.rect.max[1] = max[1];
    branch.data = data;
    InsertRect(branch, 0, near);
}

RTREE_TEMPLATE
void RTREE_QUAL::InsertRect(const Branch& branch, int level, const Node* near) {
    // Down: the least-enlargement branch at each level above the target.
    Node* path[kMaxDepth];
    int index[kMaxDepth];
    int depth = 0;
    Node* node = m_root;
    if (near && level == 0 && near->level == 0) {
        // The choices along the near leaf's ancestors do not depend on one
        // another, so they are made together instead of each waiting for
        // the node the one above it chose.
        Node* up[kMaxDepth];
        int count = 0;
        for (Node* a = const_cast<Node*>(near); a && count < kMaxDepth; a = a->parent) up[count++] = a;
        if (count > 1 && up[count - 1] == m_root) {
            int pick[kMaxDepth];
            for (int k = 1; k < count; ++k) pick[k] = PickBranch(branch.rect, up[k]);
            for (int k = count - 1; k >= 1; --k) {
                path[depth] = up[k];
                index[depth++] = pick[k];
                node = up[k]->branch[pick[k]].child;
                if (node != up[k - 1]) break;
            }
        }
    }
    while (node->level > level && depth < kMaxDepth) {
        const int i = PickBranch(branch.rect, node);
        path[depth] = node;
        index[depth++] = i;
        node = node->branch[i].child;
    }
    Node* split = nullptr;
    if (!AddBranch(branch, node, &split)) {
        // Up without a split: each branch on the way grows to take the new
        // rectangle. One that holds it already has ancestors that do too.
        while (depth > 0) {
            --depth;
            Rect& r = path[depth]->branch[index[depth]].rect;
            if (!GrowRect(r, branch.rect)) break;
        }
        return;
    }
    // Up with a split: the branch to the split child takes its new cover and
    // the new node joins the parent, which may split in turn.
    while (depth > 0) {
        --depth;
        Node* parent = path[depth];
        Rect& r = parent->branch[index[depth]].rect;
        if (!split) {
            r = CombineRects(branch.rect, r);
            continue;
        }
        r = NodeCover(parent->branch[index[depth]].child);
        Branch added;
        added.rect = NodeCover(split);
        added.child = split;
        split = nullptr;
        AddBranch(added, parent, &split);
    }
    if (!split) return;
    // The root split: a new root one level up holds both halves.
    Node* newRoot = AllocNode();
    newRoot->level = m_root->level + 1;
    Branch half;
    half.rect = NodeCover(m_root);
    half.child = m_root;
    AddBranch(half, newRoot, nullptr);
    half.rect = NodeCover(split);
    half.child = split;
    AddBranch(half, newRoot, nullptr);
    m_root = newRoot;
}

RTREE_TEMPLATE
bool RTREE_QUAL::AddBranch(const Branch& branch, Node* node, Node** newNode) {
    if (node->count < TMaxNodes) {
        node->branch[node->count++] = branch;
        Adopt(branch, node);
        return false;
    }
    SplitNode(node, branch, newNode);
    return true;
}

RTREE_TEMPLATE
void RTREE_QUAL::DisconnectBranch(Node* node, int index) {
    node->branch[index] = node->branch[node->count - 1];
    --node->count;
}

RTREE_TEMPLATE
int RTREE_QUAL::PickBranch(const Rect& rect, const Node* node) const {
    // The least enlargement wins, then the smaller area, then the earlier
    // branch. Areas and enlargements are never negative, so the pair orders
    // like one integer of their two bit patterns; that keeps the choice out
    // of a chain of float compares.
    if constexpr (std::is_same_v<AreaType, float>) {
        uint64_t bestKey = ~uint64_t(0);
        int best = 0;
#if RTREE_SSE2
        if constexpr (std::is_same_v<ElemType, int32_t>) {
            if (!m_inverted) {
                // All four sizes of a branch at once: its width and height and
                // those of its cover with the new rectangle, subtracted in int32
                // lanes. With no rectangle in the tree inverted, no true size is
                // negative, so a negative lane means an overflow and the node is
                // redone below with 64-bit sizes. Otherwise the floats are those
                // of the 64-bit sizes, and the products and the difference are
                // the same float operations.
                const __m128i flip = _mm_set_epi32(-1, -1, 0, 0);
                const __m128i query = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&rect)), flip);
                int negative = 0;
                for (int i = 0; i < node->count; ++i) {
                    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&node->branch[i].rect));
                    // The cover, as the lane-wise minimum with the max lanes complemented.
                    const __m128i f = _mm_xor_si128(r, flip);
                    const __m128i greater = _mm_cmpgt_epi32(f, query);
                    const __m128i least = _mm_xor_si128(f, _mm_and_si128(_mm_xor_si128(f, query), greater));
                    const __m128i cover = _mm_xor_si128(least, flip);
                    const __m128i sizes = _mm_sub_epi32(_mm_unpackhi_epi64(r, cover), _mm_unpacklo_epi64(r, cover));
                    negative |= _mm_movemask_ps(_mm_castsi128_ps(sizes));
                    const __m128 s = _mm_cvtepi32_ps(sizes);  // w, h, cover w, cover h
                    const __m128 products = _mm_mul_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1)));
                    const __m128 increase = _mm_sub_ss(_mm_movehl_ps(products, products), products);
                    // The key: the increase's bits above the area's.
                    const uint64_t key =
                        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_castps_si128(_mm_unpacklo_ps(products, increase))));
                    best = key < bestKey ? i : best;
                    bestKey = key < bestKey ? key : bestKey;
                }
                if (!negative) return best;
                bestKey = ~uint64_t(0);
                best = 0;
            }
        }
#endif
        for (int i = 0; i < node->count; ++i) {
            const Rect& current = node->branch[i].rect;
            const float area = RectArea<float>(current);
            const float increase = CombinedArea<float>(rect, current) - area;
            uint32_t increaseBits, areaBits;
            std::memcpy(&increaseBits, &increase, sizeof increaseBits);
            std::memcpy(&areaBits, &area, sizeof areaBits);
            const uint64_t key = (static_cast<uint64_t>(increaseBits) << 32) | areaBits;
            best = key < bestKey ? i : best;
            bestKey = key < bestKey ? key : bestKey;
        }
        return best;
    } else {
        int best = 0;
        AreaType bestArea = RectArea<AreaType>(node->branch[0].rect);
        AreaType bestIncrease = CombinedArea<AreaType>(rect, node->branch[0].rect) - bestArea;
        for (int i = 1; i < node->count; ++i) {
            const Rect& current = node->branch[i].rect;
            const AreaType area = RectArea<AreaType>(current);
            const AreaType increase = CombinedArea<AreaType>(rect, current) - area;
            if (increase < bestIncrease || (increase == bestIncrease && area < bestArea)) {
                best = i;
                bestArea = area;
                bestIncrease = increase;
            }
        }
        return best;
    }
}

RTREE_TEMPLATE
void RTREE_QUAL::SplitNode(Node* node, const Branch& branch, Node** newNode) {
    constexpr int kTotal = TMaxNodes + 1;
    Branch buf[kTotal];
    for (int i = 0; i < TMaxNodes; ++i) buf[i] = node->branch[i];
    buf[TMaxNodes] = branch;
    Rect cover = buf[0].rect;
    for (int i = 1; i < kTotal; ++i) cover = CombineRects(cover, buf[i].rect);
    const AreaType coverArea = RectArea<AreaType>(cover);

    int partition[kTotal];
    bool taken[kTotal];
    AreaType area[kTotal];
    int groupCount[2] = {0, 0};
    Rect groupCover[2]{};
    AreaType groupArea[2] = {0, 0};
    for (int i = 0; i < kTotal; ++i) {
        partition[i] = -1;
        taken[i] = false;
        area[i] = RectArea<AreaType>(buf[i].rect);
    }
    auto classify = [&](int index, int group) {
        partition[index] = group;
        taken[index] = true;
        groupCover[group] = groupCount[group] == 0 ? buf[index].rect : CombineRects(buf[index].rect, groupCover[group]);
        groupArea[group] = RectArea<AreaType>(groupCover[group]);
        ++groupCount[group];
    };

    // Seeds: the pair that would waste the most area together.
    int seed0 = 0, seed1 = 1;
    AreaType worst = -coverArea - 1;
    for (int i = 0; i < kTotal - 1; ++i) {
        for (int j = i + 1; j < kTotal; ++j) {
            const AreaType waste = CombinedArea<AreaType>(buf[i].rect, buf[j].rect) - area[i] - area[j];
            if (waste > worst) {
                worst = waste;
                seed0 = i;
                seed1 = j;
            }
        }
    }
    classify(seed0, 0);
    classify(seed1, 1);

    while (groupCount[0] + groupCount[1] < kTotal && groupCount[0] < kTotal - TMinNodes &&
           groupCount[1] < kTotal - TMinNodes) {
        AreaType biggestDiff = -1;
        int chosen = -1;
        int betterGroup = 0;
        for (int i = 0; i < kTotal; ++i) {
            if (taken[i]) continue;
            const AreaType growth0 = CombinedArea<AreaType>(buf[i].rect, groupCover[0]) - groupArea[0];
            const AreaType growth1 = CombinedArea<AreaType>(buf[i].rect, groupCover[1]) - groupArea[1];
            AreaType diff = growth1 - growth0;
            int group = 0;
            if (diff < 0) {
                group = 1;
                diff = -diff;
            }
            if (chosen < 0 || diff > biggestDiff) {
                biggestDiff = diff;
                chosen = i;
                betterGroup = group;
            } else if (diff == biggestDiff && groupCount[group] < groupCount[betterGroup]) {
                chosen = i;
                betterGroup = group;
            }
        }
        classify(chosen, betterGroup);
    }
    // One group needs all the rest to reach its minimum.
    if (groupCount[0] + groupCount[1] < kTotal) {
        const int group = groupCount[0] >= kTotal - TMinNodes ? 1 : 0;
        for (int i = 0; i < kTotal; ++i)
            if (!taken[i]) classify(i, group);
    }

    Node* other = AllocNode();
    other->level = node->level;
    node->count = 0;
    for (int i = 0; i < kTotal; ++i) {
        Node* into = partition[i] == 0 ? node : other;
        into->branch[into->count++] = buf[i];
        // Those staying in the old node are recorded there already.
        if (into == other || i == TMaxNodes) Adopt(buf[i], into);
    }
    *newNode = other;
}

// --- deletion -----------------------------------------------------------------

RTREE_TEMPLATE
bool RTREE_QUAL::Remove(const ElemType min[2], const ElemType max[2], DataType data) {
    if (!m_root) return false;
    Rect rect;
    rect.min[0] = min[0];
    rect.min[1] = min[1];
    rect.max[0] = max[0];
    rect.max[1] = max[1];
    ReinsertList reinsert;
    reinsert.count = 0;
    if (RemoveRectRec(rect, data, m_root, reinsert) == Removal::kNotFound) return false;
    FinishRemoval(reinsert);
    return true;
}

RTREE_TEMPLATE
bool RTREE_QUAL::Erase(const ElemType min[2], const ElemType max[2], DataType data) {
    return EraseEntry(min, max, data, false);
}

RTREE_TEMPLATE
bool RTREE_QUAL::Move(const ElemType oldMin[2], const ElemType oldMax[2], const ElemType min[2],
                      const ElemType max[2], DataType data) {
    Node* left = nullptr;
    if (!EraseEntry(oldMin, oldMax, data, true, &left)) return Insert(min, max, data);
    // The data's table slot is kept for the insertion to point at the new leaf.
    if (!ReserveNodes(m_root->level + 2)) {
        if (m_leafTableOn) EraseLeaf(data);
        return false;
    }
    InsertEntry(min, max, data, left);
    return true;
}

RTREE_TEMPLATE
bool RTREE_QUAL::EraseEntry(const ElemType min[2], const ElemType max[2], DataType data, bool keepSlot,
                            Node** stayed) {
    if (stayed) *stayed = nullptr;
    if (!m_root) return false;
    if (!m_leafTableOn) {
        if (Remove(min, max, data)) return true;
        const Rect cover = RootCover();
        return Remove(cover.min, cover.max, data);
    }
    Node* leaf = const_cast<Node*>(LeafOf(data));
    if (!leaf) return false;
    uint32_t match = 0;
#pragma GCC unroll 8
    for (int k = 0; k < TMaxNodes; ++k) match |= static_cast<uint32_t>(leaf->branch[k].data == data) << k;
    match &= (1u << leaf->count) - 1u;
    if (!match) {
        // The table lost track (it never should): searching still works.
        LeafTableOff();
        return EraseEntry(min, max, data, keepSlot, stayed);
    }
    const int index = __builtin_ctz(match);
    if (!keepSlot) EraseLeaf(data);
    DisconnectBranch(leaf, index);
    // Upward as the recursive removal unwinds: a node left short is cut and
    // its branches go back in, otherwise its parent branch shrinks to its
    // cover; an unchanged cover leaves everything above as it is.
    ReinsertList reinsert;
    reinsert.count = 0;
    Node* node = leaf;
    while (Node* parent = node->parent) {
        uint32_t slot = 0;
#pragma GCC unroll 8
        for (int k = 0; k < TMaxNodes; ++k) slot |= static_cast<uint32_t>(parent->branch[k].child == node) << k;
        const int i = __builtin_ctz(slot & ((1u << parent->count) - 1u));
        if (node->count >= TMinNodes) {
            const Rect cover = NodeCover(node);
            Rect& mine = parent->branch[i].rect;
            if (cover.min[0] == mine.min[0] && cover.min[1] == mine.min[1] && cover.max[0] == mine.max[0] &&
                cover.max[1] == mine.max[1])
                break;
            mine = cover;
        } else {
            if (reinsert.count < static_cast<int>(sizeof(reinsert.nodes) / sizeof(reinsert.nodes[0])))
                reinsert.nodes[reinsert.count++] = node;
            DisconnectBranch(parent, i);
        }
        node = parent;
    }
    if (stayed && reinsert.count == 0) *stayed = leaf;
    FinishRemoval(reinsert);
    return true;
}

RTREE_TEMPLATE
void RTREE_QUAL::FinishRemoval(ReinsertList& reinsert) {
    // The cut nodes' branches are set aside and the nodes returned first, so
    // that putting the branches back can reuse them.
    constexpr int kMaxKept = static_cast<int>(sizeof(reinsert.nodes) / sizeof(reinsert.nodes[0])) * TMinNodes;
    Branch kept[kMaxKept];
    int keptLevel[kMaxKept];
    int keptCount = 0;
    for (int n = 0; n < reinsert.count; ++n) {
        Node* cut = reinsert.nodes[n];
        for (int i = 0; i < cut->count && keptCount < kMaxKept; ++i) {
            kept[keptCount] = cut->branch[i];
            keptLevel[keptCount++] = cut->level;
        }
        FreeNode(cut);
    }
    for (int k = 0; k < keptCount; ++k) {
        // Only when memory has run out is a branch lost here (and with it
        // the table's truth about the entries below it).
        if (ReserveNodes(m_root->level + 2))
            InsertRect(kept[k], keptLevel[k]);
        else if (m_leafTableOn)
            LeafTableOff();
    }
    if (m_root->count == 1 && !m_root->IsLeaf()) {
        Node* only = m_root->branch[0].child;
        FreeNode(m_root);
        m_root = only;
        m_root->parent = nullptr;
    }
}

RTREE_TEMPLATE
typename RTREE_QUAL::Removal RTREE_QUAL::RemoveRectRec(const Rect& rect, DataType data, Node* node,
                                                       ReinsertList& reinsert) {
    if (node->IsLeaf()) {
        for (int i = 0; i < node->count; ++i) {
            if (node->branch[i].data == data) {
                if (m_leafTableOn) EraseLeaf(data);
                DisconnectBranch(node, i);
                return Removal::kChanged;
            }
        }
        return Removal::kNotFound;
    }
    const uint32_t overlapping = OverlapMask(node, rect);
    // Usually one child overlaps, and it is read right away.
    if (overlapping & (overlapping - 1))
        for (uint32_t mask = overlapping; mask != 0; mask &= mask - 1)
            PrefetchNode(node->branch[__builtin_ctz(mask)].child);
    for (uint32_t mask = overlapping; mask != 0; mask &= mask - 1) {
        const int i = __builtin_ctz(mask);
        Node* child = node->branch[i].child;
        const Removal below = RemoveRectRec(rect, data, child, reinsert);
        if (below == Removal::kNotFound) continue;
        // Every branch rectangle is the exact cover of its child, so a child
        // whose cover stayed leaves every rectangle above as it is.
        if (below == Removal::kCoverKept) return below;
        if (child->count >= TMinNodes) {
            const Rect cover = NodeCover(child);
            Rect& mine = node->branch[i].rect;
            if (cover.min[0] == mine.min[0] && cover.min[1] == mine.min[1] && cover.max[0] == mine.max[0] &&
                cover.max[1] == mine.max[1])
                return Removal::kCoverKept;
            mine = cover;
        } else {
            if (reinsert.count < static_cast<int>(sizeof(reinsert.nodes) / sizeof(reinsert.nodes[0])))
                reinsert.nodes[reinsert.count++] = child;
            DisconnectBranch(node, i);
        }
        return Removal::kChanged;
    }
    return Removal::kNotFound;
}

// --- search -------------------------------------------------------------------

RTREE_TEMPLATE
void RTREE_QUAL::GrowFound() const {
    const int32_t capacity = m_foundCapacity > 0 ? m_foundCapacity * 2 : 256;
    auto* grown = static_cast<DataType*>(MM_ALLOC(sizeof(DataType) * static_cast<size_t>(capacity), false));
    if (!grown) return;  // the entry is dropped: memory has run out
    for (int32_t i = 0; i < m_foundCount; ++i) grown[i] = m_found[i];
    MM_FREE(m_found);
    m_found = grown;
    m_foundCapacity = capacity;
}

RTREE_TEMPLATE
bool RTREE_QUAL::Deliver(int32_t start, Callback callback, void* context, int32_t& hits) const {
    if (!callback) {
        hits += m_foundCount - start;
        m_foundCount = start;
        return true;
    }
    bool completed = true;
    int32_t calls = 0;
    // The buffer may grow (and move) under a nested search, so it is read
    // afresh for every entry. Each entry handed over counts, up to the one
    // that ends the search.
    for (int32_t i = start; i < m_foundCount; ++i) {
        ++calls;
        if (!callback(m_found[i], context)) {
            completed = false;
            break;
        }
    }
    m_foundCount = start;
    hits += calls;
    return completed;
}

RTREE_TEMPLATE
void RTREE_QUAL::SearchRec(const Node* node, const Rect& rect) const {
    // Depth first with branch 0 first, as a recursive walk would go: the
    // first overlapping child is entered at once and its later siblings wait
    // on an explicit stack, pushed last to first.
    const Node* stack[kSearchStack];
    int top = 0;
    const Node* n = node;
    for (;;) {
        uint32_t mask = OverlapMask(n, rect);
        if (n->IsLeaf()) {
            for (; mask != 0; mask &= mask - 1) Gather(n->branch[__builtin_ctz(mask)].data);
        } else if (mask != 0) {
            for (uint32_t rest = mask & (mask - 1); rest != 0 && top < kSearchStack;
                 rest &= ~(1u << (31 - __builtin_clz(rest)))) {
                const Node* child = n->branch[31 - __builtin_clz(rest)].child;
                PrefetchNode(child);
                stack[top++] = child;
            }
            n = n->branch[__builtin_ctz(mask)].child;
            continue;
        }
        if (top == 0) return;
        n = stack[--top];
    }
}

RTREE_TEMPLATE
bool RTREE_QUAL::Search(const ElemType min[2], const ElemType max[2], int32_t& hits, Callback callback,
                        void* context) const {
    if (!m_root) return true;
    Rect rect;
    rect.min[0] = min[0];
    rect.min[1] = min[1];
    rect.max[0] = max[0];
    rect.max[1] = max[1];
    const int32_t start = m_foundCount;
    SearchRec(m_root, rect);
    return Deliver(start, callback, context, hits);
}

RTREE_TEMPLATE
void RTREE_QUAL::SearchPath(const Node* const* path, const uint32_t* masks, int depth, const Rect& rect) const {
    // Depth first from the root, as SearchRec goes: in each path node the
    // overlapping branches before the path's are walked first, then the path
    // goes down, and the branches after it wait for the way back up.
    uint32_t after[kMaxDepth];
    int k = depth - 1;
    for (; k > 0; --k) {
        const Node* n = path[k];
        const Node* next = path[k - 1];
        uint32_t slot = 0;
#pragma GCC unroll 8
        for (int b = 0; b < TMaxNodes; ++b) slot |= static_cast<uint32_t>(n->branch[b].child == next) << b;
        slot &= masks[k];
        if (!slot) {
            // The path is not entered here: this node's overlaps are walked whole.
            for (uint32_t m = masks[k]; m != 0; m &= m - 1) SearchRec(n->branch[__builtin_ctz(m)].child, rect);
            after[k] = 0;
            break;
        }
        const uint32_t bit = slot & (0u - slot);
        for (uint32_t m = masks[k] & (bit - 1); m != 0; m &= m - 1) SearchRec(n->branch[__builtin_ctz(m)].child, rect);
        after[k] = masks[k] & ~(bit | (bit - 1));
    }
    if (k == 0)
        for (uint32_t m = masks[0]; m != 0; m &= m - 1) Gather(path[0]->branch[__builtin_ctz(m)].data);
    for (int j = k + 1; j < depth; ++j)
        for (uint32_t m = after[j]; m != 0; m &= m - 1) SearchRec(path[j]->branch[__builtin_ctz(m)].child, rect);
}

RTREE_TEMPLATE
bool RTREE_QUAL::SearchAround(const ElemType min[2], const ElemType max[2], DataType near, int32_t& hits,
                              Callback callback, void* context) const {
    if (!m_root) return true;
    const int32_t start = m_foundCount;
    GatherAround(min, max, near);
    return Deliver(start, callback, context, hits);
}

RTREE_TEMPLATE
void RTREE_QUAL::DropFound(int32_t from, int32_t to) const {
    const int32_t rest = m_foundCount - to;
    for (int32_t i = 0; i < rest; ++i) m_found[from + i] = m_found[to + i];
    m_foundCount = from + rest;
}

RTREE_TEMPLATE
void RTREE_QUAL::GatherAround(const ElemType min[2], const ElemType max[2], DataType near) const {
    if (!m_root) return;
    Rect rect;
    rect.min[0] = min[0];
    rect.min[1] = min[1];
    rect.max[0] = max[0];
    rect.max[1] = max[1];
    const Node* path[kMaxDepth];
    int depth = 0;
    for (const Node* n = LeafOf(near); n && depth < kMaxDepth; n = n->parent) path[depth++] = n;
    if (depth > 0 && path[depth - 1] == m_root) {
        // Independent of one another, so the node reads and tests overlap.
        uint32_t masks[kMaxDepth];
        for (int k = 0; k < depth; ++k) masks[k] = OverlapMask(path[k], rect);
        SearchPath(path, masks, depth, rect);
    } else {
        SearchRec(m_root, rect);
    }
}

RTREE_TEMPLATE
void RTREE_QUAL::SearchLineRec(const Node* node, float x, float y, float dx, float dy, float margin) const {
    const float endX = x + dx;
    const float endY = y + dy;
    const float loY = std::min(y, endY);
    const float hiY = std::max(y, endY);
    for (int i = 0; i < node->count; ++i) {
        const Rect& r = node->branch[i].rect;
        // Pixel columns and rows [min, max + 1) of the rectangle.
        const float minX = static_cast<float>(r.min[0]);
        const float maxX1 = static_cast<float>(static_cast<double>(r.max[0]) + 1.0);
        const float minY = static_cast<float>(r.min[1]);
        const float maxY1 = static_cast<float>(static_cast<double>(r.max[1]) + 1.0);
        if (!(x < maxX1 && minX <= endX && loY < maxY1 && minY <= hiY)) continue;
        // The line clipped to the rectangle's columns still has to reach its
        // rows, within the leeway the instance line test allows itself.
        if (dx > 0.0f) {
            const float x0 = std::max(x, minX);
            const float x1 = std::min(endX, maxX1);
            const float slope = dy / dx;
            const float y0 = y + slope * (x0 - x);
            const float y1 = y + slope * (x1 - x);
            if (!(std::min(y0, y1) - margin < maxY1 && minY <= std::max(y0, y1) + margin)) continue;
        }
        if (node->IsLeaf())
            Gather(node->branch[i].data);
        else
            SearchLineRec(node->branch[i].child, x, y, dx, dy, margin);
    }
}

RTREE_TEMPLATE
bool RTREE_QUAL::SearchLine(float x, float y, float dx, float dy, int32_t& hits, Callback callback,
                            void* context) const {
    if (!m_root) return true;
    if (dx < 0.0f) {
        x += dx;
        y += dy;
        dx = -dx;
        dy = -dy;
    }
    // The instance line test clips with a slope of (dy + 1) / (dx + 1), and
    // re-derives it after clipping the start; its clipped points stray from
    // the true line by at most this much.
    float margin = 2.0f;
    if (dx > 0.0f) margin += std::fabs(dy / dx) + 2.0f * std::fabs(dx - dy) / (dx + 1.0f);
    if (!std::isfinite(margin)) margin = INFINITY;
    const int32_t start = m_foundCount;
    SearchLineRec(m_root, x, y, dx, dy, margin);
    return Deliver(start, callback, context, hits);
}

RTREE_TEMPLATE
void RTREE_QUAL::ForEachRec(const Node* node, void (*visit)(DataType, void*), void* context) const {
    for (int i = 0; i < node->count; ++i) {
        if (node->IsLeaf())
            visit(node->branch[i].data, context);
        else
            ForEachRec(node->branch[i].child, visit, context);
    }
}

RTREE_TEMPLATE
void RTREE_QUAL::ForEach(void (*visit)(DataType data, void* context), void* context) const {
    if (m_root) ForEachRec(m_root, visit, context);
}

template class RTree<CInstance*, int32_t, float, 6, 2>;

#undef RTREE_TEMPLATE
#undef RTREE_QUAL

// ---------------------------------------------------------------------------
// The index of the current room

namespace {

InstanceRTree* s_tree = nullptr;

constexpr int kMovedLink = 0;
constexpr int kCheckLink = 1;

struct ListHead {
    InstanceLink link;
    ListHead() {
        link.Reset();
        link.instance = nullptr;
    }
};
ListHead s_movedHead;
ListHead s_checkHead;

uint32_t ObjectFlagsOf(const CInstance* instance) {
    return instance->objectDef ? instance->objectDef->flags : 0;
}

bool IsLive(const CInstance* instance) {
    return (instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0;
}

struct NormalBox {
    int32_t min[2];
    int32_t max[2];
};

NormalBox Normalise(const InstanceBBox& b) {
    return {{std::min(b.left, b.right), std::min(b.top, b.bottom)}, {std::max(b.left, b.right), std::max(b.top, b.bottom)}};
}

// Takes the instance's entry out by the given box; a box that went stale
// since insertion falls back to the whole tree.
void RemoveEntry(CInstance* instance, const NormalBox& box) {
    if (s_tree) s_tree->Erase(box.min, box.max, instance);
}

void MarkMovedImpl(CInstance* instance) {
    if (!FastCollision || !instance) return;
    const uint32_t flags = ObjectFlagsOf(instance);
    if ((flags & (kObjectCollisionEvents | kObjectIndexed)) || instance->IsSolid())
        InstanceLinkList_PushFront(s_movedHead.link, instance->spatialLinks[kMovedLink]);
    // SpatialIndex_QueueCollisionCheck, with the flags already at hand.
    if (flags & kObjectCollisionEvents) InstanceLinkList_PushFront(s_checkHead.link, instance->spatialLinks[kCheckLink]);
}

void RemoveInstanceImpl(CInstance* instance) {
    if (!instance) return;
    // Done whether or not the index is on: a link or entry left behind would
    // outlive the instance.
    if (s_tree && (instance->instanceFlags & kInstanceInSpatialIndex)) RemoveEntry(instance, Normalise(instance->bbox));
    instance->instanceFlags &= ~kInstanceInSpatialIndex;
    InstanceLinkList_Unlink(instance->spatialLinks[kMovedLink]);
    InstanceLinkList_Unlink(instance->spatialLinks[kCheckLink]);
}

void AddInstanceImpl(CInstance* instance) {
    if (!FastCollision || !instance) return;
    SpatialIndex_EnsureTree();
    instance->ComputeBoundingBox(true);
    SpatialIndex_QueueCollisionCheck(instance);
}

class RoomSpatialIndex final : public SpatialIndex {
public:
    void MarkMoved(CInstance* instance) override { MarkMovedImpl(instance); }
    void RemoveInstance(CInstance* instance) override { RemoveInstanceImpl(instance); }
    void AddInstance(CInstance* instance) override { AddInstanceImpl(instance); }
    void Update(CInstance* instance, const InstanceBBox& previous) override {
        SpatialIndex_UpdateInstance(instance, previous);
    }
};
RoomSpatialIndex s_gate;

void ClearInTreeFlag(CInstance* instance, void*) {
    instance->instanceFlags &= ~kInstanceInSpatialIndex;
    instance->spatialLeaf = nullptr;
}

void** LeafSlotOfInstance(CInstance* instance) { return &instance->spatialLeaf; }

// The lines of an instance that a box refresh reads (object and mask;
// flags and position; sprite and image; box, leaf and moved link) and the
// fewer a search reads (flags; box, leaf and stamp; check link).
void PrefetchInstance(const CInstance* instance, SpatialListAhead::Walk walk) {
    __builtin_prefetch(&instance->instanceFlags);
    __builtin_prefetch(&instance->bbox);
    if (walk == SpatialListAhead::Walk::kRefresh) {
        __builtin_prefetch(&instance->objectDef);
        __builtin_prefetch(&instance->sprite_index);
    } else {
        __builtin_prefetch(&instance->spatialLinks[1]);
    }
}

}  // namespace

// --- lists ----------------------------------------------------------------------

void InstanceLinkList_Init(InstanceLink& head) {
    head.Reset();
    head.instance = nullptr;
}

void InstanceLinkList_Unlink(InstanceLink& link) {
    if (!link.IsLinked()) return;
    link.prev->next = link.next;
    link.next->prev = link.prev;
    link.Reset();
}

void InstanceLinkList_PushFront(InstanceLink& head, InstanceLink& link) {
    InstanceLinkList_Unlink(link);
    link.next = head.next;
    link.prev = &head;
    head.next->prev = &link;
    head.next = &link;
    link.owner = &head;
}

void InstanceLinkList_PushBack(InstanceLink& head, InstanceLink& link) {
    InstanceLinkList_Unlink(link);
    link.prev = head.prev;
    link.next = &head;
    head.prev->next = &link;
    head.prev = &link;
    link.owner = &head;
}

void InstanceLinkList_Clear(InstanceLink& head) {
    InstanceLink* link = head.next;
    while (link != &head) {
        InstanceLink* next = link->next;
        link->Reset();
        link = next;
    }
    head.next = &head;
    head.prev = &head;
}

InstanceLink& SpatialIndex_MovedList() { return s_movedHead.link; }
InstanceLink& SpatialIndex_CollisionCheckList() { return s_checkHead.link; }
bool SpatialIndex_IsMoved(const CInstance* instance) {
    return instance->spatialLinks[kMovedLink].owner == &s_movedHead.link;
}
bool SpatialIndex_IsQueued(const CInstance* instance) {
    return instance->spatialLinks[kCheckLink].owner == &s_checkHead.link;
}

// --- tree life cycle --------------------------------------------------------------

InstanceRTree* SpatialIndex_Tree() { return s_tree; }

InstanceRTree* SpatialIndex_EnsureTree() {
    if (!s_tree) {
        void* block = MM_ALLOC(sizeof(InstanceRTree), false);
        if (!block) return nullptr;
        s_tree = new (block) InstanceRTree(1024);
        s_tree->KeepLeavesIn(LeafSlotOfInstance);
    }
    return s_tree;
}

void SpatialIndex_DeleteTree() {
    if (!s_tree) return;
    // Whatever the tree held is out of it now; a flag left set would stop
    // the instance from ever being inserted into the next tree.
    s_tree->ForEach(ClearInTreeFlag, nullptr);
    s_tree->~InstanceRTree();
    MM_FREE(s_tree);
    s_tree = nullptr;
}

void SpatialIndex_Install() { SpatialIndex_Set(&s_gate); }

void SpatialIndex_Shutdown() {
    SpatialIndex_DeleteTree();
    InstanceLinkList_Clear(s_movedHead.link);
    InstanceLinkList_Clear(s_checkHead.link);
    if (SpatialIndex_Get() == &s_gate) SpatialIndex_Set(nullptr);
}

void SpatialIndex_Reset() {
    SpatialIndex_Install();
    SpatialIndex_DeleteTree();
    SpatialIndex_EnsureTree();
    InstanceLinkList_Clear(s_movedHead.link);
    InstanceLinkList_Clear(s_checkHead.link);
}

void SpatialIndex_Rebuild(bool clearObjectMarks) {
    SpatialIndex_Install();
    SpatialIndex_DeleteTree();
    SpatialIndex_EnsureTree();
    if (!CurrentRoom) return;
    if (clearObjectMarks) {
        const int32_t count = Object_Count();
        for (int32_t i = 0; i < count; ++i)
            if (ObjectDef* def = Object_Get(i)) def->flags &= ~kObjectIndexed;
    }
    for (CInstance* instance = CurrentRoom->activeInstances.first; instance; instance = instance->next) {
        instance->instanceFlags = (instance->instanceFlags & ~kInstanceInSpatialIndex) | kInstanceBBoxDirty;
        MarkMovedImpl(instance);
        if (IsLive(instance) && (ObjectFlagsOf(instance) & kObjectCollisionsEnabled)) instance->ComputeBoundingBox(true);
    }
    for (CInstance* instance = CurrentRoom->inactiveInstances.first; instance; instance = instance->next)
        instance->instanceFlags &= ~kInstanceInSpatialIndex;
}

// --- per instance -------------------------------------------------------------------

bool SpatialIndex_IsIndexable(const CInstance* instance) {
    if (!FastCollision || !instance) return false;
    if (!(instance->instanceFlags & kInstanceInSpatialIndex) && !IsLive(instance)) return false;
    const uint32_t flags = ObjectFlagsOf(instance);
    if (!(flags & kObjectCollisionsEnabled)) return false;
    return SpatialIndex_AllIndexed || (flags & (kObjectCollisionEvents | kObjectIndexed)) || instance->IsSolid();
}

void SpatialIndex_QueueCollisionCheck(CInstance* instance) {
    if (!FastCollision || !instance) return;
    if (ObjectFlagsOf(instance) & kObjectCollisionEvents)
        InstanceLinkList_PushFront(s_checkHead.link, instance->spatialLinks[kCheckLink]);
}

void SpatialIndex_UpdateInstance(CInstance* instance, const InstanceBBox& previous) {
    if (!instance) return;
    const bool inTree = (instance->instanceFlags & kInstanceInSpatialIndex) != 0;
    if (!SpatialIndex_IsIndexable(instance)) {
        // An instance whose object stopped colliding leaves the tree rather
        // than staying there under a box that no longer moves with it.
        if (inTree && FastCollision && s_tree) {
            RemoveEntry(instance, Normalise(previous));
            instance->instanceFlags &= ~kInstanceInSpatialIndex;
        }
        return;
    }
    if (!SpatialIndex_EnsureTree()) return;
    const NormalBox current = Normalise(instance->bbox);
    const NormalBox before = Normalise(previous);
    bool inserted;
    if (inTree) {
        if (current.min[0] == before.min[0] && current.min[1] == before.min[1] && current.max[0] == before.max[0] &&
            current.max[1] == before.max[1])
            return;
        // Taken out by the previous box (the whole tree when that went
        // stale), then put in under the current one.
        inserted = s_tree->Move(before.min, before.max, current.min, current.max, instance);
    } else {
        inserted = s_tree->Insert(current.min, current.max, instance);
    }
    if (inserted)
        instance->instanceFlags |= kInstanceInSpatialIndex;
    else
        instance->instanceFlags &= ~kInstanceInSpatialIndex;
}

void SpatialIndex_InsertDirect(CInstance* instance) {
    if (!instance || (instance->instanceFlags & kInstanceInSpatialIndex)) return;
    if (!SpatialIndex_EnsureTree()) return;
    if (instance->instanceFlags & kInstanceBBoxDirty) instance->ComputeBoundingBox(false);
    const NormalBox box = Normalise(instance->bbox);
    if (s_tree->Insert(box.min, box.max, instance)) instance->instanceFlags |= kInstanceInSpatialIndex;
}

void SpatialListAhead::Step(const InstanceLink& link, const InstanceLink& head) {
    // The expected step is the link after the last one's: the kept links
    // move up by one. Any other link starts over from itself.
    if (m_count < 2 || At(1).link != &link) {
        m_first = 0;
        m_count = 0;
        for (const InstanceLink* l = &link; l != &head && m_count < kSpan; l = l->next) At(m_count++) = {l, nullptr};
    } else {
        m_first = (m_first + 1) & (kRing - 1);
        --m_count;
        // The newest link's line was asked for a step ago.
        if (m_count == kSpan - 1 && At(kSpan - 2).link->next != &head) {
            At(m_count) = {At(kSpan - 2).link->next, nullptr};
            ++m_count;
        }
    }
    // Eight on: the link's line. Six on: the instance (its link has had two
    // steps to come in). Four on: its leaf, named by the instance. Then a
    // level up each step: three on the parent, two on the grandparent, one
    // on the great-grandparent, each read from the node asked for a step
    // before.
    if (m_count > 8) __builtin_prefetch(At(8).link);
    if (m_count > 6) PrefetchInstance(At(6).link->instance, m_walk);
    const InstanceRTree* tree = s_tree;
    if (!tree) return;
    if (m_count > 4) At(4).node = tree->PrefetchLeaf(At(4).link->instance);
    for (int k = 3; k >= 1; --k)
        if (m_count > k && At(k).node) At(k).node = tree->PrefetchAbove(At(k).node);
}

void SpatialIndex_RefreshMoved() {
    // The list is taken over whole first: an instance marked moved again while
    // its box is refreshed waits for the next refresh instead of looping here.
    InstanceLink& moved = s_movedHead.link;
    if (moved.next == &moved) return;
    InstanceLink head;
    head.instance = nullptr;
    head.owner = nullptr;
    head.next = moved.next;
    head.prev = moved.prev;
    head.next->prev = &head;
    head.prev->next = &head;
    moved.next = &moved;
    moved.prev = &moved;
    SpatialListAhead ahead(SpatialListAhead::Walk::kRefresh);
    while (head.next != &head) {
        InstanceLink* link = head.next;
        CInstance* instance = link->instance;
        ahead.Step(*link, head);
        InstanceLinkList_Unlink(*link);
        if (!IsLive(instance)) continue;
        if (CSkeletonAnimation* state = instance->GetSkeleton()) {
            const InstanceBBox previous = instance->bbox;
            InstanceSprites* sprites = Instance_Sprites();
            const SpritePlacement at{instance->image_index, instance->x,           instance->y,
                                     instance->image_xscale, instance->image_yscale, instance->image_angle};
            InstanceBBox box;
            if (sprites && sprites->SkeletonBoundingBox(state, instance, at, box)) {
                instance->bbox = box;
                instance->instanceFlags = (instance->instanceFlags & ~kInstanceBBoxDirty) | kInstancePrecise;
            }
            SpatialIndex_UpdateInstance(instance, previous);
        } else {
            instance->ComputeBoundingBox(true);
        }
    }
}
