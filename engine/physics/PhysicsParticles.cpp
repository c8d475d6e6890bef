// Physics particles: our own soft-particle system stepped beside Box2D, and
// the world's script-facing particle operations and drawing.
#include "engine/physics/PhysicsParticles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include <box2d/b2_distance.h>

#include "engine/buffer/Buffer.h"
#include "engine/code/CrMath.h"
#include "engine/code/ValueOperators.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/Sprite.h"

namespace {

// Pair-term strengths, per step, in units of one diameter per step.
constexpr float kPressureStrength = 0.02f;
constexpr float kPowderStrength = 0.5f;
// Overlap weight is 1 - distance / diameter, so powder starts to repel below three quarters of a
// diameter.
constexpr float kPowderThreshold = 0.25f;
// Share of the pair's relative velocity removed per step at full overlap.
constexpr float kViscousStrength = 0.25f;
// Multiplied by w x (1 - w), which peaks at w = 0.5, so the strongest pull is 0.0025 diameters per
// step.
constexpr float kTensileStrength = 0.01f;
// Fraction of the gap to its goal position that a solid group's particle closes per step at
// strength 1.
constexpr float kSolidStiffness = 0.25f;
constexpr float kFrictionGain = 4.0f;
constexpr double kMaxGroupCells = 4194304.0;
// Leaves room below the int32 limit of about 2.1e9, so the neighbour search can add or subtract 1
// without overflow.
constexpr float kCellLimit = 1.0e9f;  // keeps cell coordinates inside int32

// Old contents are kept and the new tail is left unset, so callers fill entries before reading
// them. Elements move as raw bytes, which limits T to trivially copyable types.
template <class T>
void Grow(T*& array, int32_t capacity) {
    array = static_cast<T*>(MM_REALLOC(array, static_cast<size_t>(capacity) * sizeof(T)));
}

template <class T>
void Release(T*& array) {
    if (array) MM_FREE(array);
    array = nullptr;
}

// Rounds down instead of towards zero: with a cell of 0.5, a value of -0.1 falls in cell -1.
// Truncation would make cell 0 twice as wide. The clamp comes before the cast because converting
// NaN or an out-of-range float to int32 is undefined.
int32_t CellOf(float v, float cell) {
    float c = std::floor(v / cell);
    if (!(c > -kCellLimit)) c = -kCellLimit;  // also NaN
    if (c > kCellLimit) c = kCellLimit;
    return static_cast<int32_t>(c);
}

// Works in unsigned arithmetic, where wrapping is defined, also for negative cells. Different
// cells may share a hash, so BuildPairs compares the coordinates as well.
uint32_t CellHash(int32_t cx, int32_t cy) {
    return static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
}

// A wall counts as live, since it still takes part in pairs and group sums. Fixed covers walls and
// zombies together, so the loops that move particles skip both with one test.
bool Live(uint32_t flags) { return (flags & kParticleZombie) == 0; }
bool Fixed(uint32_t flags) { return (flags & (kParticleWall | kParticleZombie)) != 0; }

// Convex hull (counter-clockwise in a y-up sense) of at most 8 points in
// place; the number of hull points.
int32_t Hull(float* x, float* y, int32_t n) {
    // Monotone chain: the points are sorted, a lower chain is built left to right and an upper
    // chain right to left, and both drop points that do not turn left.
    int32_t idx[8];
    for (int32_t i = 0; i < n; ++i) idx[i] = i;
    // Insertion sort by x then y: at most 8 points.
    for (int32_t i = 1; i < n; ++i) {
        const int32_t v = idx[i];
        int32_t j = i;
        for (; j > 0 && (x[idx[j - 1]] > x[v] || (x[idx[j - 1]] == x[v] && y[idx[j - 1]] > y[v])); --j) idx[j] = idx[j - 1];
        idx[j] = v;
    }
    // Positive when o, a, b turn left, 0 when they lie on one line. The chains pop on 0 too, which
    // removes duplicates and points along an edge.
    auto cross = [&](int32_t o, int32_t a, int32_t b) {
        return (x[a] - x[o]) * (y[b] - y[o]) - (y[a] - y[o]) * (x[b] - x[o]);
    };
    int32_t h[17];
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], idx[i]) <= 0.0f) --k;
        h[k++] = idx[i];
    }
    // The bound stops the upper chain from popping points that belong to the finished lower one.
    for (int32_t i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(h[k - 2], h[k - 1], idx[i]) <= 0.0f) --k;
        h[k++] = idx[i];
    }
    // The walk ends on its starting point, which is not counted twice. A square with a fifth point
    // inside gives 4; points all on one line give 2, which callers refuse as a shape.
    const int32_t count = std::max(0, k - 1);
    // Goes through temporaries, since x and y are both source and destination and a direct write
    // could overwrite a point still to be read.
    float hx[16], hy[16];
    for (int32_t i = 0; i < count; ++i) {
        hx[i] = x[h[i]];
        hy[i] = y[h[i]];
    }
    for (int32_t i = 0; i < count; ++i) {
        x[i] = hx[i];
        y[i] = hy[i];
    }
    return count;
}

// The point must not lie to the right of an edge, so points on the border count as inside. Relies
// on the order Hull produces and on n being at least 3, as callers check.
bool InsideHull(const float* x, const float* y, int32_t n, float px, float py) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = (i + 1) % n;
        if ((x[j] - x[i]) * (py - y[i]) - (y[j] - y[i]) * (px - x[i]) < 0.0f) return false;
    }
    return true;
}

// Truncates, so 0.5 gives 127. The negated test also sends NaN to 0, and anything from 1 upwards
// gives 255.
uint8_t AlphaByte(float alpha) {
    const float a = alpha * 255.0f;
    if (!(a > 0.0f)) return 0;
    return a >= 255.0f ? 255 : static_cast<uint8_t>(a);
}

// Takes the colour from its low byte upwards: 0x00FF8000 gives 0x00, 0x80, 0xFF, followed by the
// alpha byte.
PhysicsParticleColour ColourBytes(uint32_t colour, float alpha) {
    return {static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
            static_cast<uint8_t>((colour >> 16) & 0xFF), AlphaByte(alpha)};
}

}  // namespace

PhysicsParticleSystem::PhysicsParticleSystem() = default;

PhysicsParticleSystem::~PhysicsParticleSystem() {
    // Must come before the arrays are released: the group records are reached through m_slots.
    Clear();
    Release(m_flags);
    Release(m_x);
    Release(m_y);
    Release(m_vx);
    Release(m_vy);
    Release(m_colour);
    Release(m_category);
    Release(m_group);
    Release(m_restX);
    Release(m_restY);
    Release(m_weight);
    Release(m_cellX);
    Release(m_cellY);
    Release(m_order);
    Release(m_scratch);
    Release(m_bucketStart);
    Release(m_pairA);
    Release(m_pairB);
    Release(m_pairW);
    Release(m_pairNx);
    Release(m_pairNy);
    Release(m_slots);
}

// A value that is not finite or not above 0 is ignored and the old radius stays. Particles already
// placed do not move; the next step simply uses the new diameter.
void PhysicsParticleSystem::SetRadius(float metres) {
    if (std::isfinite(metres) && metres > 0.0f) m_radius = metres;
}
void PhysicsParticleSystem::SetDensity(float density) {
    if (std::isfinite(density) && density > 0.0f) m_density = density;
}
void PhysicsParticleSystem::SetDamping(float damping) {
    if (std::isfinite(damping)) m_damping = std::max(0.0f, damping);
}
void PhysicsParticleSystem::SetGravityScale(float scale) {
    if (std::isfinite(scale)) m_gravityScale = scale;
}
// Negative counts become 0, which Create reads as no limit. Lowering the limit below the present
// count destroys nothing and only blocks new particles.
void PhysicsParticleSystem::SetMaxCount(int32_t count) { m_maxCount = std::max(0, count); }

// Every per-particle array shares one capacity, so an index valid in one is valid in all. A new
// array has to be added here and in the destructor, and in Permute if its values must follow the
// particles. Growth may move the blocks, so pointers into them do not survive a Create.
void PhysicsParticleSystem::Reserve(int32_t capacity) {
    if (capacity <= m_capacity) return;
    // At least doubles, which keeps creation one by one cheap: 64, 128, 256 and so on, or straight
    // to a larger request.
    const int32_t n = std::max({capacity, m_capacity * 2, 64});
    Grow(m_flags, n);
    Grow(m_x, n);
    Grow(m_y, n);
    Grow(m_vx, n);
    Grow(m_vy, n);
    Grow(m_colour, n);
    Grow(m_category, n);
    Grow(m_group, n);
    Grow(m_restX, n);
    Grow(m_restY, n);
    Grow(m_weight, n);
    Grow(m_cellX, n);
    Grow(m_cellY, n);
    Grow(m_order, n);
    Grow(m_scratch, n);
    m_capacity = n;
}

void PhysicsParticleSystem::EnsurePairs(int32_t capacity) {
    if (capacity <= m_pairCapacity) return;
    const int32_t n = std::max({capacity, m_pairCapacity * 2, 256});
    Grow(m_pairA, n);
    Grow(m_pairB, n);
    Grow(m_pairW, n);
    Grow(m_pairNx, n);
    Grow(m_pairNy, n);
    m_pairCapacity = n;
}

// Appends at the end, a fact EndGroup relies on for contiguous groups. The index returned holds
// until a Compact or a JoinGroups reorders the arrays; -1 means the limit is reached.
int32_t PhysicsParticleSystem::Create(uint32_t flags, float x, float y, float vx, float vy,
                                      PhysicsParticleColour colour, int32_t category) {
    if (m_maxCount > 0 && m_count >= m_maxCount) return -1;
    Reserve(m_count + 1);
    const int32_t i = m_count++;
    m_flags[i] = flags;
    m_x[i] = x;
    m_y[i] = y;
    m_vx[i] = vx;
    m_vy[i] = vy;
    m_colour[i] = colour;
    m_category[i] = category;
    m_group[i] = -1;
    m_restX[i] = m_restY[i] = 0.0f;
    // A particle may be created already marked as a zombie; without the flag Compact would return
    // early and leave it in place.
    if (!Live(flags)) m_hasZombies = true;
    return i;
}

// Marks the particle and leaves the arrays alone, so indices stay valid while callers loop over
// them. Compact removes the marked ones later.
void PhysicsParticleSystem::Destroy(int32_t index) {
    if (index < 0 || index >= m_count) return;
    m_flags[index] |= kParticleZombie;
    m_hasZombies = true;
}

// Tests particle centres, not their radius, with the border included. The sign of the half sizes
// does not matter.
void PhysicsParticleSystem::DestroyInBox(float x, float y, float halfWidth, float halfHeight) {
    const float hw = std::fabs(halfWidth), hh = std::fabs(halfHeight);
    for (int32_t i = 0; i < m_count; ++i)
        if (std::fabs(m_x[i] - x) <= hw && std::fabs(m_y[i] - y) <= hh) Destroy(i);
}

void PhysicsParticleSystem::DestroyInCircle(float x, float y, float radius) {
    const float r2 = radius * radius;
    for (int32_t i = 0; i < m_count; ++i) {
        const float dx = m_x[i] - x, dy = m_y[i] - y;
        if (dx * dx + dy * dy <= r2) Destroy(i);
    }
}

void PhysicsParticleSystem::DestroyInPolygon(const float* xy, int32_t count) {
    if (!xy || count < 3) return;
    count = std::min(count, 8);
    float px[8], py[8];
    for (int32_t i = 0; i < count; ++i) {
        px[i] = xy[i * 2];
        py[i] = xy[i * 2 + 1];
    }
    // The hull lets the points come in any order; a concave outline is filled out to its convex
    // shape. Points after the eighth are ignored, and fewer than 3 hull points destroy nothing.
    const int32_t n = Hull(px, py, count);
    if (n < 3) return;
    for (int32_t i = 0; i < m_count; ++i)
        if (InsideHull(px, py, n, m_x[i], m_y[i])) Destroy(i);
}

// Replaces the whole set of flags instead of adding to it, so callers pass the bits they want to
// keep as well.
void PhysicsParticleSystem::SetFlags(int32_t index, uint32_t flags) {
    if (index < 0 || index >= m_count) return;
    m_flags[index] = flags;
    if (!Live(flags)) m_hasZombies = true;
}

// Category 0 stands for every particle, not just for those created with category 0.
void PhysicsParticleSystem::SetCategoryFlags(int32_t category, uint32_t flags) {
    for (int32_t i = 0; i < m_count; ++i)
        if (category == 0 || m_category[i] == category) SetFlags(i, flags);
}

// --- groups ---------------------------------------------------------------------

int32_t PhysicsParticleSystem::FreeSlot() {
    // The lowest free slot is taken first, so the number of a destroyed group can come back for a
    // new one.
    for (int32_t s = 0; s < m_slotCount; ++s)
        if (!m_slots[s]) return s;
    // Slot counts grow 0, 1, 3, 6, 10. The + 3 makes growth work from 0, and the new entries are
    // nulled because Grow leaves them unset.
    const int32_t grown = (m_slotCount * 3 + 3) / 2;
    Grow(m_slots, grown);
    for (int32_t s = m_slotCount; s < grown; ++s) m_slots[s] = nullptr;
    const int32_t first = m_slotCount;
    m_slotCount = grown;
    return first;
}

// Fills the shape described in m_groupDef with a square grid of particles one diameter apart, then
// registers them as a group. Returns its slot, or -1 when the shape is unusable or no particle
// could be created. The definition is left as it was.
int32_t PhysicsParticleSystem::EndGroup() {
    const PhysicsParticleGroupDef& d = m_groupDef;
    float hullX[8], hullY[8];
    int32_t hullCount = 0;
    float minX, minY, maxX, maxY;
    switch (d.shape) {
    case PhysicsParticleShape::Circle:
        minX = minY = -d.radius;
        maxX = maxY = d.radius;
        break;
    case PhysicsParticleShape::Box:
        // Negative half sizes are folded to positive ones, otherwise the minimum would exceed the
        // maximum and the grid would be empty.
        minX = -std::fabs(d.halfWidth);
        maxX = -minX;
        minY = -std::fabs(d.halfHeight);
        maxY = -minY;
        break;
    case PhysicsParticleShape::Polygon:
        if (d.pointCount < 3) return -1;
        hullCount = std::min(d.pointCount, 8);
        std::copy(d.pointX, d.pointX + hullCount, hullX);
        std::copy(d.pointY, d.pointY + hullCount, hullY);
        hullCount = Hull(hullX, hullY, hullCount);
        if (hullCount < 3) return -1;
        minX = *std::min_element(hullX, hullX + hullCount);
        maxX = *std::max_element(hullX, hullX + hullCount);
        minY = *std::min_element(hullY, hullY + hullCount);
        maxY = *std::max_element(hullY, hullY + hullCount);
        break;
    default:
        return -1;
    }
    // An infinite bound would keep the grid loops below from ending, so it is refused before they
    // start.
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return -1;
    const float stride = 2.0f * m_radius;
    // A shape of many millions of grid points is refused rather than filled.
    const double cells = (double(maxX - minX) / stride + 1.0) * (double(maxY - minY) / stride + 1.0);
    // With a radius of 0.125 and half sizes of 1, the stride is 0.25 and each side holds 2 / 0.25
    // + 1 = 9 points, 81 in all. The negated comparison also refuses NaN.
    if (!(cells <= double(kMaxGroupCells))) return -1;

    const float c = CrMath_CosF(d.angle), s = CrMath_SinF(d.angle);
    const int32_t first = m_count;
    const float r2 = d.radius * d.radius;
    // Grid lines sit on multiples of the stride around the shape's own origin, not at its edge. A
    // half size of 0.3 with a stride of 0.25 starts at -0.25 and gives the lines -0.25, 0 and
    // 0.25.
    for (float ly = std::ceil(minY / stride) * stride; ly <= maxY; ly += stride) {
        for (float lx = std::ceil(minX / stride) * stride; lx <= maxX; lx += stride) {
            if (d.shape == PhysicsParticleShape::Circle && lx * lx + ly * ly > r2) continue;
            if (d.shape == PhysicsParticleShape::Polygon && !InsideHull(hullX, hullY, hullCount, lx, ly)) continue;
            // The inside tests above work in the shape's unrotated frame; only accepted points are
            // turned. The same turned offset gives the spin's share of the velocity, (-w x ry, w x
            // rx).
            const float rx = c * lx - s * ly, ry = s * lx + c * ly;
            const int32_t i = Create(d.flags, d.x + rx, d.y + ry, d.vx - d.angularVelocity * ry,
                                     d.vy + d.angularVelocity * rx, d.colour, d.category);
            // The particle limit is reached. Those already made stay and form a smaller group;
            // each later row fails on its first point.
            if (i < 0) break;
            // Rest positions are stored before rotation and relative to the group's origin, the
            // frame MatchGroup rotates from.
            m_restX[i] = lx;
            m_restY[i] = ly;
        }
    }
    if (m_count == first) return -1;  // nothing fitted: no group to address

    // Taken only after the particles exist, so a refused shape uses up no slot.
    const int32_t slot = FreeSlot();
    void* block = MM_ALLOC(sizeof(PhysicsParticleGroup), true);
    // Built in a memory manager block and later released with MM_FREE without a destructor call,
    // so the record must not come to own anything that needs one.
    auto* g = new (block) PhysicsParticleGroup();
    g->first = first;
    g->count = m_count - first;
    g->groupFlags = d.groupFlags;
    g->strength = d.strength;
    g->category = d.category;
    g->x = d.x;
    g->y = d.y;
    g->angle = d.angle;
    for (int32_t i = first; i < m_count; ++i) m_group[i] = slot;
    m_slots[slot] = g;
    // Gives mass, centre and velocity valid values at once, without waiting for the first step.
    UpdateGroupStats(*g);
    return slot;
}

const PhysicsParticleGroup* PhysicsParticleSystem::Group(int32_t slot) const {
    return slot >= 0 && slot < m_slotCount ? m_slots[slot] : nullptr;
}

// Undoes the group's rotation and position, the inverse of what EndGroup applied. At 90 degrees a
// particle one metre along +y from the origin gets the rest position (1, 0).
void PhysicsParticleSystem::SetRestFromPositions(const PhysicsParticleGroup& g) {
    const float c = CrMath_CosF(g.angle), s = CrMath_SinF(g.angle);
    for (int32_t i = g.first; i < g.first + g.count; ++i) {
        const float dx = m_x[i] - g.x, dy = m_y[i] - g.y;
        m_restX[i] = c * dx + s * dy;
        m_restY[i] = -s * dx + c * dy;
    }
}

void PhysicsParticleSystem::SetGroupFlags(int32_t slot, uint32_t flags) {
    PhysicsParticleGroup* g = const_cast<PhysicsParticleGroup*>(Group(slot));
    if (!g) return;
    const uint32_t shaped = kParticleGroupSolid | kParticleGroupRigid;
    // A group that starts keeping its shape keeps the one it has now.
    if ((flags & shaped) && !(g->groupFlags & shaped)) SetRestFromPositions(*g);
    g->groupFlags = flags;
}

// Merges b into a and frees slot b. The particles of b move to directly behind a's last one,
// because a group is stored as a first index and a count.
void PhysicsParticleSystem::JoinGroups(int32_t slotA, int32_t slotB) {
    if (slotA == slotB) return;
    PhysicsParticleGroup* a = const_cast<PhysicsParticleGroup*>(Group(slotA));
    PhysicsParticleGroup* b = const_cast<PhysicsParticleGroup*>(Group(slotB));
    if (!a || !b) return;
    const int32_t aEnd = a->first + a->count - 1;
    int32_t n = 0;
    // With a at 0 and 1 and b at 4 and 5 of six particles, the order becomes 0, 1, 4, 5, 2, 3.
    // Every particle appears once, so n equals the count.
    for (int32_t i = 0; i < m_count; ++i) {
        if (i >= b->first && i < b->first + b->count) continue;
        m_order[n++] = i;
        if (i == aEnd)
            for (int32_t j = b->first; j < b->first + b->count; ++j) m_order[n++] = j;
    }
    // Relabelled before Permute, which carries the group numbers along and recounts the ranges
    // from them. The slot of b is emptied first too, so the recount does not touch the freed
    // record.
    for (int32_t i = b->first; i < b->first + b->count; ++i) m_group[i] = slotA;
    MM_FREE(b);
    m_slots[slotB] = nullptr;
    Permute(m_order, n);
    // The rest positions from b were relative to b's own origin and angle. They are taken again in
    // a's frame, after Permute has set a's new range.
    SetRestFromPositions(*a);
    UpdateGroupStats(*a);
}

void PhysicsParticleSystem::DestroyGroup(int32_t slot) {
    PhysicsParticleGroup* g = const_cast<PhysicsParticleGroup*>(Group(slot));
    if (!g) return;
    for (int32_t i = g->first; i < g->first + g->count; ++i) {
        m_flags[i] |= kParticleZombie;
        // Cuts the particles loose at once: the slot is free from here on, and a new group in it
        // must not inherit these zombies when the ranges are rebuilt.
        m_group[i] = -1;
    }
    m_hasZombies = m_hasZombies || g->count > 0;
    MM_FREE(g);
    m_slots[slot] = nullptr;
}

// Entry i receives the particle order[i]; an n below the present count drops the rest. Weights,
// cells and order are not carried, since each step computes them anew.
void PhysicsParticleSystem::Permute(const int32_t* order, int32_t n) {
    auto apply = [&](auto* array) {
        using T = std::remove_pointer_t<decltype(array)>;
        // One scratch array of 32-bit words serves all element types, which works only while each
        // is exactly four bytes.
        static_assert(sizeof(T) == sizeof(uint32_t));
        for (int32_t i = 0; i < n; ++i) std::memcpy(&m_scratch[i], &array[order[i]], sizeof(T));
        std::memcpy(array, m_scratch, static_cast<size_t>(n) * sizeof(T));
    };
    apply(m_flags);
    apply(m_x);
    apply(m_y);
    apply(m_vx);
    apply(m_vy);
    apply(m_colour);
    apply(m_category);
    apply(m_group);
    apply(m_restX);
    apply(m_restY);
    m_count = n;
    // Particle indices have changed, so the first and count of each group are stale until this has
    // run.
    RebuildGroupRanges();
}

// Finds each group again from the particles' labels. The first match sets the start and the rest
// are counted, which is right only because a group's particles stay next to each other.
void PhysicsParticleSystem::RebuildGroupRanges() {
    for (int32_t s = 0; s < m_slotCount; ++s)
        if (m_slots[s]) {
            m_slots[s]->first = 0;
            m_slots[s]->count = 0;
        }
    for (int32_t i = 0; i < m_count; ++i) {
        const int32_t s = m_group[i];
        // Skips particles without a group, and labels whose slot is empty.
        if (s < 0 || s >= m_slotCount || !m_slots[s]) continue;
        PhysicsParticleGroup* g = m_slots[s];
        if (g->count == 0) g->first = i;
        ++g->count;
    }
}

// Removes the zombies while keeping the order of the others, which keeps groups contiguous. Later
// particles move down: when index 2 goes, the former 3 becomes 2, so indices held elsewhere must
// be read again.
void PhysicsParticleSystem::Compact() {
    if (!m_hasZombies) return;
    int32_t n = 0;
    for (int32_t i = 0; i < m_count; ++i)
        if (Live(m_flags[i])) m_order[n++] = i;
    Permute(m_order, n);
    m_hasZombies = false;
    for (int32_t s = 0; s < m_slotCount; ++s) {
        // A group that lost its last particle is freed and its slot opened. The remaining ones get
        // new figures, since mass and centre depend on the particles left.
        if (m_slots[s] && m_slots[s]->count == 0) {
            MM_FREE(m_slots[s]);
            m_slots[s] = nullptr;
        } else if (m_slots[s]) {
            UpdateGroupStats(*m_slots[s]);
        }
    }
}

void PhysicsParticleSystem::Clear() {
    for (int32_t s = 0; s < m_slotCount; ++s) {
        if (m_slots[s]) MM_FREE(m_slots[s]);
        m_slots[s] = nullptr;
    }
    // Arrays and slot table keep their capacity, so filling the system again needs no new
    // allocation up to the former size.
    m_count = 0;
    m_hasZombies = false;
}

// --- simulation -------------------------------------------------------------------

void PhysicsParticleSystem::BuildPairs(float diameter) {
    m_pairCount = 0;
    // A power of two, so the mask can stand in for a modulo, and at least twice the particle count
    // to keep buckets short. 100 particles get 256 buckets.
    int32_t buckets = 16;
    while (buckets < m_count * 2) buckets *= 2;
    // One entry more than there are buckets, so the end of bucket b can be read as the start of b
    // + 1 for the last one too.
    if (buckets + 1 > m_bucketCapacity) {
        Grow(m_bucketStart, buckets + 1);
        m_bucketCapacity = buckets + 1;
    }
    const uint32_t mask = static_cast<uint32_t>(buckets - 1);
    std::fill(m_bucketStart, m_bucketStart + buckets + 1, 0);
    for (int32_t i = 0; i < m_count; ++i) {
        m_cellX[i] = CellOf(m_x[i], diameter);
        m_cellY[i] = CellOf(m_y[i], diameter);
        // Counted one place higher, so that the running sum below turns the counts directly into
        // start positions.
        if (Live(m_flags[i])) ++m_bucketStart[(CellHash(m_cellX[i], m_cellY[i]) & mask) + 1];
    }
    for (int32_t b = 0; b < buckets; ++b) m_bucketStart[b + 1] += m_bucketStart[b];
    // Counting sort: the bucket starts move forward while filling, then back.
    for (int32_t i = 0; i < m_count; ++i)
        if (Live(m_flags[i])) m_order[m_bucketStart[CellHash(m_cellX[i], m_cellY[i]) & mask]++] = i;
    // Counts of 2, 0 and 3 give the starts 0, 2, 2, 5. Filling moves them to 2, 2, 5, 5, and
    // shifting up by one place brings back 0, 2, 2, 5.
    for (int32_t b = buckets; b > 0; --b) m_bucketStart[b] = m_bucketStart[b - 1];
    m_bucketStart[0] = 0;

    const float d2 = diameter * diameter;
    for (int32_t i = 0; i < m_count; ++i) {
        if (!Live(m_flags[i])) continue;
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t cx = m_cellX[i] + dx, cy = m_cellY[i] + dy;
                const uint32_t b = CellHash(cx, cy) & mask;
                for (int32_t k = m_bucketStart[b]; k < m_bucketStart[b + 1]; ++k) {
                    const int32_t j = m_order[k];
                    // Taking only j above i lists each pair once. The cell comparison drops
                    // strangers with the same hash, and keeps a pair from being found twice when
                    // two neighbouring cells share a bucket.
                    if (j <= i || m_cellX[j] != cx || m_cellY[j] != cy) continue;
                    // Neither of the two can move, so the pair would have no effect.
                    if (Fixed(m_flags[i]) && Fixed(m_flags[j])) continue;
                    const float ex = m_x[j] - m_x[i], ey = m_y[j] - m_y[i];
                    const float e2 = ex * ex + ey * ey;
                    if (e2 >= d2) continue;
                    const float e = std::sqrt(e2);
                    if (m_pairCount == m_pairCapacity) EnsurePairs(m_pairCount + 1);
                    const int32_t p = m_pairCount++;
                    m_pairA[p] = i;
                    m_pairB[p] = j;
                    // Runs from 0 at one diameter apart to 1 at the same spot; a quarter of a
                    // diameter apart gives 0.75. The normal stored next to it points from A to B.
                    m_pairW[p] = 1.0f - e / diameter;
                    // Coincident particles part along y.
                    m_pairNx[p] = e > 0.0f ? ex / e : 0.0f;
                    m_pairNy[p] = e > 0.0f ? ey / e : 1.0f;
                }
            }
        }
    }
}

// Changes velocities only; Step moves the particles afterwards. The weights need a full pass
// first, because pressure uses the crowding of both particles over all of their pairs. The second
// pass writes velocities at once, so later pairs see the effect of earlier ones.
void PhysicsParticleSystem::ApplyPairTerms(float diameter, float dt) {
    std::fill(m_weight, m_weight + m_count, 0.0f);
    for (int32_t p = 0; p < m_pairCount; ++p) {
        m_weight[m_pairA[p]] += m_pairW[p];
        m_weight[m_pairB[p]] += m_pairW[p];
    }
    // The speed that covers one diameter in one step. It turns the strengths, given in diameters
    // per step, into metres per second.
    const float speed = diameter / dt;
    for (int32_t p = 0; p < m_pairCount; ++p) {
        const int32_t a = m_pairA[p], b = m_pairB[p];
        const float w = m_pairW[p], nx = m_pairNx[p], ny = m_pairNy[p];
        const uint32_t fa = m_flags[a], fb = m_flags[b];
        const uint32_t both = fa | fb;
        // Shares of the change: a wall takes none, so the other takes all.
        const float sa = Fixed(fa) ? 0.0f : (Fixed(fb) ? 1.0f : 0.5f);
        // Between two free particles each takes half, so equal masses keep their total momentum.
        // Against a wall the free one takes the full change.
        const float sb = Fixed(fb) ? 0.0f : (Fixed(fa) ? 1.0f : 0.5f);
        // Pressure and powder repulsion along the pair's normal.
        float push = kPressureStrength * (m_weight[a] + m_weight[b]) * w * speed;
        // One powder particle in the pair is enough. At w = 0.75 this adds 0.5 x 0.5 = 0.25
        // diameters per step.
        if ((both & kParticlePowder) && w > kPowderThreshold) push += kPowderStrength * (w - kPowderThreshold) * speed;
        // Subtracted, so it draws the pair together. The factor w x (1 - w) fades to 0 both at
        // first touch and at full overlap.
        if (both & kParticleTensile) push -= kTensileStrength * w * (1.0f - w) * speed;
        // Damping of the approach.
        const float rvx = m_vx[b] - m_vx[a], rvy = m_vy[b] - m_vy[a];
        const float vn = rvx * nx + rvy * ny;
        // A negative vn means the two approach. With vn = -2 and a damping product of 0.5, push
        // grows by 1 and the approach drops to -1. The cap at 1 keeps damping from turning an
        // approach into a rebound.
        if (vn < 0.0f) push -= std::min(1.0f, m_damping * w) * vn;
        float tx = push * nx, ty = push * ny;
        // Acts on the whole relative velocity, sideways motion included, while the terms above act
        // along the normal alone.
        if (both & kParticleViscous) {
            tx -= kViscousStrength * w * rvx;
            ty -= kViscousStrength * w * rvy;
        }
        m_vx[a] -= sa * tx;
        m_vy[a] -= sa * ty;
        m_vx[b] += sb * tx;
        m_vy[b] += sb * ty;
    }
}

namespace {

// Pushes one particle out of every fixture its box touches, and the bodies
// back with the opposite impulse.
class ParticlePushOut final : public b2QueryCallback {
public:
    // These point into the system's arrays and are set anew for each particle, so every push is
    // written in place and the next fixture in the query sees the moved position.
    float* x = nullptr;
    float* y = nullptr;
    float* vx = nullptr;
    float* vy = nullptr;
    float radius = 0.0f;
    float mass = 0.0f;

    bool ReportFixture(b2Fixture* fixture) override {
        // Returning true carries on with the next fixture. Sensors detect overlap without solid
        // contact, so they push nothing.
        if (fixture->IsSensor()) return true;
        const b2Shape* shape = fixture->GetShape();
        b2Body* body = fixture->GetBody();
        const b2Transform& xf = body->GetTransform();
        const int32_t children = shape->GetChildCount();
        // A chain shape has one child per edge. The box is worked out again for each, because
        // Box2D's tree stores enlarged boxes and because an earlier push may already have moved
        // the particle away.
        for (int32_t child = 0; child < children; ++child) {
            b2AABB box;
            shape->ComputeAABB(&box, xf, child);
            if (box.lowerBound.x > *x + radius || box.upperBound.x < *x - radius ||
                box.lowerBound.y > *y + radius || box.upperBound.y < *y - radius)
                continue;
            PushOutOf(shape, child, body, xf, fixture->GetFriction());
        }
        return true;
    }

private:
    void PushOutOf(const b2Shape* shape, int32_t child, b2Body* body, const b2Transform& xf, float friction) {
        // Measures from the shape's core to the particle's centre, given as a single point of
        // radius 0. Radii are left out of the query and added in reach instead.
        b2DistanceInput input;
        input.proxyA.Set(shape, child);
        input.proxyB.m_buffer[0].SetZero();
        input.proxyB.m_vertices = input.proxyB.m_buffer;
        input.proxyB.m_count = 1;
        input.proxyB.m_radius = 0.0f;
        input.transformA = xf;
        // Unrotated, set as such: the library's Set(position, angle) takes
        // the angle's sine and cosine from the C library.
        input.transformB.p.Set(*x, *y);
        input.transformB.q.SetIdentity();
        input.useRadii = false;
        b2SimplexCache cache;
        // Has to be 0 before the call: b2Distance reads the cache as a starting simplex.
        cache.count = 0;
        b2DistanceOutput out;
        b2Distance(&out, &cache, &input);
        // For a circle of radius 0.5 and a particle of 0.1 the reach is 0.6; with the centres 0.55
        // apart, the particle is moved out by 0.05.
        const float reach = input.proxyA.m_radius + radius;
        if (out.distance >= reach) return;
        // Fallback for a point with no usable direction, such as a particle exactly on a circle's
        // centre: it leaves along -y by nearly the full reach.
        b2Vec2 n(0.0f, -1.0f);
        float depth = reach - out.distance;
        // Below this distance the direction would come from rounding noise, or from a division by
        // 0.
        if (out.distance > b2_linearSlop * 0.01f) {
            n = (out.pointB - out.pointA);
            n *= 1.0f / out.distance;
        } else if (shape->GetType() == b2Shape::e_polygon) {
            // Inside the polygon's core: out through the nearest face.
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            const b2Vec2 local = b2MulT(xf, b2Vec2(*x, *y));
            // All separations are 0 or less inside the polygon, so the largest marks the nearest
            // face. In a box of half size 0.5, a particle at (0.4, 0) has -0.1 to the right face
            // and -0.5 to the top one, and leaves to the right.
            float best = -b2_maxFloat;
            int32_t face = 0;
            for (int32_t i = 0; i < poly->m_count; ++i) {
                const float sep = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
                if (sep > best) {
                    best = sep;
                    face = i;
                }
            }
            n = b2Mul(xf.q, poly->m_normals[face]);
            // Here best is negative or about 0, so subtracting it adds the way from the particle
            // to the face to the reach.
            depth = reach - best;
        }
        *x += n.x * depth;
        *y += n.y * depth;
        const b2Vec2 point(*x, *y);
        // Velocity of the body at the contact point, its spin included, so a turning platform
        // carries or throws particles.
        const b2Vec2 bodyVelocity = body->GetLinearVelocityFromWorldPoint(point);
        const float vn = (*vx - bodyVelocity.x) * n.x + (*vy - bodyVelocity.y) * n.y;
        // Already moving apart: the position is corrected, but the velocity stays as it is.
        if (vn >= 0.0f) return;
        *vx -= vn * n.x;
        *vy -= vn * n.y;
        // Friction takes tangential speed in proportion to the stopped approach.
        const float tx = *vx - bodyVelocity.x, ty = *vy - bodyVelocity.y;
        const float vt = std::sqrt(tx * tx + ty * ty);
        if (vt > 0.0f) {
            // With friction 0.2, an approach of 1 and a sliding speed of 2, k is 0.2 x 1 x 4 / 2 =
            // 0.4, so 40 percent of the sliding goes. The cap at 1 stops the sliding at most and
            // does not reverse it.
            const float k = std::min(1.0f, friction * -vn * kFrictionGain / vt);
            *vx -= tx * k;
            *vy -= ty * k;
        }
        // vn is negative here, so the impulse points against the normal, into the body. It carries
        // the approach speed taken from the particle, times its mass.
        if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(b2Vec2(mass * vn * n.x, mass * vn * n.y), point, true);
    }
};

}  // namespace

void PhysicsParticleSystem::PushOutOfFixtures(b2World* world) {
    if (!world || world->GetBodyCount() == 0) return;
    ParticlePushOut push;
    push.radius = m_radius;
    // Mass of a square one diameter wide: density 100 and radius 0.1 give 100 x 4 x 0.01 = 4.
    // UpdateGroupStats uses the same formula, and the two must stay alike.
    push.mass = m_density * 4.0f * m_radius * m_radius;
    for (int32_t i = 0; i < m_count; ++i) {
        if (Fixed(m_flags[i])) continue;
        push.x = &m_x[i];
        push.y = &m_y[i];
        push.vx = &m_vx[i];
        push.vy = &m_vy[i];
        b2AABB box;
        box.lowerBound.Set(m_x[i] - m_radius, m_y[i] - m_radius);
        box.upperBound.Set(m_x[i] + m_radius, m_y[i] + m_radius);
        // Keeps NaN or infinite positions out of Box2D's tree query, which asserts on an invalid
        // box.
        if (!box.IsValid()) continue;
        world->QueryAABB(&push, box);
    }
}

// Shape matching: finds the position and rotation that fit the rest shape best to the present
// particles, then sets them onto that shape (rigid) or pulls them part of the way (solid). Walls
// count in the averages but are not moved.
void PhysicsParticleSystem::MatchGroup(PhysicsParticleGroup& g, bool rigid, float stiffness, float dt) {
    int32_t n = 0;
    float cx = 0, cy = 0, vx = 0, vy = 0, rcx = 0, rcy = 0;
    const int32_t end = g.first + g.count;
    for (int32_t i = g.first; i < end; ++i) {
        if (!Live(m_flags[i])) continue;
        ++n;
        cx += m_x[i];
        cy += m_y[i];
        vx += m_vx[i];
        vy += m_vy[i];
        rcx += m_restX[i];
        rcy += m_restY[i];
    }
    if (n == 0) return;
    const float inv = 1.0f / float(n);
    cx *= inv, cy *= inv, vx *= inv, vy *= inv, rcx *= inv, rcy *= inv;
    float crossSum = 0, dotSum = 0, angular = 0, spread = 0;
    for (int32_t i = g.first; i < end; ++i) {
        if (!Live(m_flags[i])) continue;
        const float rx = m_restX[i] - rcx, ry = m_restY[i] - rcy;
        const float qx = m_x[i] - cx, qy = m_y[i] - cy;
        // These sums hold the sine and cosine parts of the best rotation. A rest offset of (1, 0)
        // now found at (0, 1) gives cross 1 and dot 0, which is 90 degrees.
        crossSum += rx * qy - ry * qx;
        dotSum += rx * qx + ry * qy;
        angular += qx * (m_vy[i] - vy) - qy * (m_vx[i] - vx);
        spread += qx * qx + qy * qy;
    }
    // Both sums are 0 for a single particle, or when all sit on one spot. No angle can be read
    // from that, so the former one is kept.
    const float angle =
        (crossSum == 0.0f && dotSum == 0.0f) ? g.angle : CrMath_Atan2F(crossSum, dotSum);
    // Angular momentum over inertia; the particle mass is the same in both and cancels out.
    const float omega = spread > 0.0f ? angular / spread : 0.0f;
    const float c = CrMath_CosF(angle), s = CrMath_SinF(angle);
    for (int32_t i = g.first; i < end; ++i) {
        if (Fixed(m_flags[i])) continue;
        const float rx = m_restX[i] - rcx, ry = m_restY[i] - rcy;
        const float gx = cx + c * rx - s * ry, gy = cy + s * rx + c * ry;
        if (rigid) {
            m_x[i] = gx;
            m_y[i] = gy;
            // Velocity is replaced by the group's mean plus its spin, so what one particle met in
            // a collision is spread over the whole group.
            m_vx[i] = vx - omega * (gy - cy);
            m_vy[i] = vy + omega * (gx - cx);
        } else {
            // With stiffness 0.25 and a gap of 0.4, the particle moves 0.1. At 60 steps a second
            // it also gains 0.1 x 60 = 6 metres per second, so the pull carries on into the next
            // step.
            const float dx = (gx - m_x[i]) * stiffness, dy = (gy - m_y[i]) * stiffness;
            m_x[i] += dx;
            m_y[i] += dy;
            m_vx[i] += dx / dt;
            m_vy[i] += dy / dt;
        }
    }
    g.angle = angle;
    // Stores the place of the group's origin, not of its centre, since rest positions are relative
    // to that origin. The averaged rest centre need not be (0, 0).
    g.x = cx - (c * rcx - s * rcy);
    g.y = cy - (s * rcx + c * rcy);
}

// Recomputes the reported figures from the live particles. It leaves x, y and angle alone; those
// are the shape's frame and belong to MatchGroup.
void PhysicsParticleSystem::UpdateGroupStats(PhysicsParticleGroup& g) {
    const float m = m_density * 4.0f * m_radius * m_radius;
    int32_t n = 0;
    float cx = 0, cy = 0, vx = 0, vy = 0;
    const int32_t end = g.first + g.count;
    for (int32_t i = g.first; i < end; ++i) {
        if (!Live(m_flags[i])) continue;
        ++n;
        cx += m_x[i];
        cy += m_y[i];
        vx += m_vx[i];
        vy += m_vy[i];
    }
    g.mass = m * float(n);
    // Avoids a division by 0. The centre keeps its last value, while mass, inertia and velocities
    // become 0.
    if (n == 0) {
        g.inertia = g.angularVelocity = g.vx = g.vy = 0.0f;
        return;
    }
    const float inv = 1.0f / float(n);
    cx *= inv, cy *= inv, vx *= inv, vy *= inv;
    float angular = 0, spread = 0;
    for (int32_t i = g.first; i < end; ++i) {
        if (!Live(m_flags[i])) continue;
        const float qx = m_x[i] - cx, qy = m_y[i] - cy;
        angular += qx * (m_vy[i] - vy) - qy * (m_vx[i] - vx);
        spread += qx * qx + qy * qy;
    }
    g.centreX = cx;
    g.centreY = cy;
    g.vx = vx;
    g.vy = vy;
    // Inertia about the centre, with each particle as a point: two of mass m one metre apart give
    // m x (0.25 + 0.25) = 0.5 m.
    g.inertia = m * spread;
    g.angularVelocity = spread > 0.0f ? angular / spread : 0.0f;
}

// One step runs in a fixed order: gravity, pair search, velocity changes from pairs, movement,
// push out of fixtures, then group shapes and figures. Pairs are taken from positions before the
// move. The guard also stops a dt of 0 or NaN, as dt is divided by further down.
void PhysicsParticleSystem::Step(b2World* world, float dt, float gravityX, float gravityY) {
    if (m_count == 0 || !(dt > 0.0f)) return;
    const float diameter = 2.0f * m_radius;
    const float gx = gravityX * m_gravityScale * dt, gy = gravityY * m_gravityScale * dt;
    for (int32_t i = 0; i < m_count; ++i) {
        if (Fixed(m_flags[i])) {
            // Walls are held still, so the pair terms measure an approach against a resting
            // particle whatever velocity it was created with.
            m_vx[i] = m_vy[i] = 0.0f;
            continue;
        }
        m_vx[i] += gx;
        m_vy[i] += gy;
    }
    BuildPairs(diameter);
    ApplyPairTerms(diameter, dt);
    // A particle moves at most one diameter a step, so it cannot jump a neighbour.
    const float limit = diameter / dt, limit2 = limit * limit;
    for (int32_t i = 0; i < m_count; ++i) {
        if (Fixed(m_flags[i])) continue;
        // Compared as squares, so the root is taken only for particles that are too fast. Radius
        // 0.1 at 60 steps a second gives a limit of 12 metres per second; scaling both parts keeps
        // the direction.
        const float v2 = m_vx[i] * m_vx[i] + m_vy[i] * m_vy[i];
        if (v2 > limit2) {
            const float k = limit / std::sqrt(v2);
            m_vx[i] *= k;
            m_vy[i] *= k;
        }
        m_x[i] += m_vx[i] * dt;
        m_y[i] += m_vy[i] * dt;
    }
    PushOutOfFixtures(world);
    for (int32_t s = 0; s < m_slotCount; ++s) {
        PhysicsParticleGroup* g = m_slots[s];
        if (!g) continue;
        // Rigid wins when both flags are set. A solid group's strength is clamped to 0 to 1, so it
        // closes at most a quarter of the gap per step.
        if (g->groupFlags & kParticleGroupRigid)
            MatchGroup(*g, true, 1.0f, dt);
        else if (g->groupFlags & kParticleGroupSolid)
            MatchGroup(*g, false, kSolidStiffness * std::clamp(g->strength, 0.0f, 1.0f), dt);
        UpdateGroupStats(*g);
    }
}

void PhysicsParticleSystem::WriteData(IBuffer* buffer, uint32_t flags, int32_t first, int32_t end,
                                      float scale) const {
    // The range runs from first up to but not including end. A range outside the particles writes
    // nothing at all, instead of being cut to fit.
    if (!buffer || first < 0 || first >= m_count || end < first || end > m_count) return;
    const int32_t start = buffer->position;
    // Turns metres back into pixels. A scale of 0 gives zeros instead of infinities.
    const double inv = scale != 0.0f ? 1.0 / double(scale) : 0.0;
    for (int32_t i = first; i < end; ++i) {
        // The field order is fixed as flags, position, velocity, colour, category, whatever bits
        // ask for them. A reader must step by the chosen fields: all five make seven 4-byte values
        // per particle.
        if (flags & kParticleDataFlags) buffer->Write(kBufferU32, ScriptValue_MakeReal(double(m_flags[i])));
        if (flags & kParticleDataPosition) {
            buffer->Write(kBufferF32, ScriptValue_MakeReal(double(m_x[i]) * inv));
            buffer->Write(kBufferF32, ScriptValue_MakeReal(double(m_y[i]) * inv));
        }
        if (flags & kParticleDataVelocity) {
            buffer->Write(kBufferF32, ScriptValue_MakeReal(double(m_vx[i]) * inv));
            buffer->Write(kBufferF32, ScriptValue_MakeReal(double(m_vy[i]) * inv));
        }
        if (flags & kParticleDataColour) {
            const PhysicsParticleColour& c = m_colour[i];
            // Alpha, red, green, blue from the high byte down, which differs from the vertex
            // colour in DrawParticles, where blue and red change places.
            const uint32_t word = uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
            buffer->Write(kBufferU32, ScriptValue_MakeReal(double(word)));
        }
        if (flags & kParticleDataCategory) buffer->Write(kBufferS32, ScriptValue_MakeReal(double(m_category[i])));
    }
    // Goes back to where writing began, so that a read straight after this call starts at the
    // first particle.
    buffer->Seek(kBufferSeekStart, start);
}

// --- the world's script-facing operations (pixels and degrees in) -------------------

int32_t PhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour,
                                     float alpha, int32_t category) {
    // The scale is metres per pixel: at 0.1, an x of 50 pixels becomes 5 metres. Velocities are
    // scaled in the same way.
    return m_particles.Create(flags, x * m_scale, y * m_scale, vx * m_scale, vy * m_scale, ColourBytes(colour, alpha),
                              category);
}
void PhysicsWorld::DestroyParticle(int32_t index) { m_particles.Destroy(index); }
void PhysicsWorld::DestroyParticlesInBox(float x, float y, float halfWidth, float halfHeight) {
    m_particles.DestroyInBox(x * m_scale, y * m_scale, halfWidth * m_scale, halfHeight * m_scale);
}
void PhysicsWorld::DestroyParticlesInCircle(float x, float y, float radius) {
    m_particles.DestroyInCircle(x * m_scale, y * m_scale, radius * m_scale);
}
void PhysicsWorld::DestroyParticlesInPolygon(const float* xy, int32_t count) {
    if (!xy || count < 3) return;
    // Cut before the copy, because scaled holds exactly eight points.
    count = std::min(count, 8);
    float scaled[16];
    for (int32_t i = 0; i < count * 2; ++i) scaled[i] = xy[i] * m_scale;
    m_particles.DestroyInPolygon(scaled, count);
}
void PhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags) { m_particles.SetFlags(index, flags); }
void PhysicsWorld::SetCategoryFlags(int32_t category, uint32_t flags) { m_particles.SetCategoryFlags(category, flags); }

int32_t PhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                         float vy, float angularVelocity, uint32_t colour, float alpha,
                                         float strength, int32_t category) {
    // Writes into the one definition the system keeps. The order of calls is this one, a shape
    // call, any polygon points, then EndParticleGroup. Nothing is reset here, so without a shape
    // call the previous group's shape is used again.
    PhysicsParticleGroupDef& d = m_particles.GroupDef();
    d.flags = flags;
    d.groupFlags = groupFlags;
    d.x = x * m_scale;
    d.y = y * m_scale;
    // The sign is flipped here, so 90 degrees becomes -pi / 2. The angular velocity below keeps
    // its sign.
    d.angle = angle * -kPhysicsPi / 180.0f;
    d.vx = vx * m_scale;
    d.vy = vy * m_scale;
    d.angularVelocity = angularVelocity * kPhysicsPi / 180.0f;
    d.colour = ColourBytes(colour, alpha);
    d.strength = strength;
    d.category = category;
    return category;
}
void PhysicsWorld::SetGroupCircle(float radius) {
    PhysicsParticleGroupDef& d = m_particles.GroupDef();
    d.shape = PhysicsParticleShape::Circle;
    d.radius = std::fabs(radius * m_scale);
}
void PhysicsWorld::SetGroupBox(float halfWidth, float halfHeight) {
    PhysicsParticleGroupDef& d = m_particles.GroupDef();
    d.shape = PhysicsParticleShape::Box;
    // A half size of 0 is taken as one pixel.
    d.halfWidth = (halfWidth == 0.0f ? 1.0f : halfWidth) * m_scale;
    d.halfHeight = (halfHeight == 0.0f ? 1.0f : halfHeight) * m_scale;
}
void PhysicsWorld::SetGroupPolygon() {
    PhysicsParticleGroupDef& d = m_particles.GroupDef();
    d.shape = PhysicsParticleShape::Polygon;
    // Drops the points of an earlier polygon; otherwise AddGroupPoint would go on behind them.
    d.pointCount = 0;
}
void PhysicsWorld::AddGroupPoint(float x, float y) {
    PhysicsParticleGroupDef& d = m_particles.GroupDef();
    // A point is ignored when the current shape is not a polygon, and so is the ninth and any
    // later one.
    if (d.shape != PhysicsParticleShape::Polygon || d.pointCount >= 8) return;
    d.pointX[d.pointCount] = x * m_scale;
    d.pointY[d.pointCount] = y * m_scale;
    ++d.pointCount;
}
int32_t PhysicsWorld::EndParticleGroup() { return m_particles.EndGroup(); }
void PhysicsWorld::JoinParticleGroups(int32_t slotA, int32_t slotB) { m_particles.JoinGroups(slotA, slotB); }
void PhysicsWorld::DestroyParticleGroup(int32_t slot) { m_particles.DestroyGroup(slot); }
void PhysicsWorld::SetGroupFlags(int32_t slot, uint32_t flags) { m_particles.SetGroupFlags(slot, flags); }
void PhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t flags, int32_t first, int32_t end) {
    m_particles.WriteData(buffer, flags, first, end, m_scale);
}

// --- drawing ----------------------------------------------------------------------

namespace {

// The frame a particle quad shows: its texture, corner offsets around the
// particle and texture rectangle.
struct ParticleFrame {
    GPUTexture* texture = nullptr;
    float left = 0, top = 0, right = 0, bottom = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

bool ResolveFrame(const CSprite* sprite, int32_t frame, ParticleFrame& out) {
    if (!sprite || sprite->frameCount <= 0) return false;
    // The remainder keeps the sign of frame, so a negative one needs the next line: frame -1 of 4
    // gives -1, then 3.
    int32_t f = frame % sprite->frameCount;
    if (f < 0) f += sprite->frameCount;
    if (sprite->frameEntries) {
        const TexturePageEntry* entry = sprite->GetFrameEntry(f);
        if (!entry) return false;
        TexturePageEntry e;
        std::memcpy(&e, entry, sizeof e);  // entries may sit unaligned in the data file
        const TextureSlot* slot = Texture_GetSlot(e.texture);
        if (!slot || !slot->inUse || !slot->texture) return false;
        // A zero-sized frame draws one pixel; the page entry itself is left alone.
        const int32_t w = e.targetWidth == 0 ? 1 : e.targetWidth;
        const int32_t h = e.targetHeight == 0 ? 1 : e.targetHeight;
        out.texture = slot->texture;
        // The page entry's offset places its image within the full frame, and the sprite's origin
        // then becomes the point that sits on the particle.
        out.left = float(e.xOffset - sprite->xOrigin);
        out.top = float(e.yOffset - sprite->yOrigin);
        out.right = out.left + float(w);
        out.bottom = out.top + float(h);
        // Texel sizes turn page pixels into texture coordinates: x = 64 with a texel width of
        // 1/256 gives 0.25.
        out.u0 = float(e.x) * slot->texelWidth;
        out.v0 = float(e.y) * slot->texelHeight;
        out.u1 = float(e.x + e.width) * slot->texelWidth;
        out.v1 = float(e.y + e.height) * slot->texelHeight;
        return true;
    }
    const TextureSlot* slot = Texture_GetSlot(sprite->GetTexture(f));
    if (!slot || !slot->inUse || !slot->texture) return false;
    out.texture = slot->texture;
    out.left = float(-sprite->xOrigin);
    out.top = float(-sprite->yOrigin);
    out.right = out.left + float(std::max(1, sprite->width));
    out.bottom = out.top + float(std::max(1, sprite->height));
    out.u0 = out.v0 = 0.0f;
    out.u1 = float(sprite->width) * slot->texelWidth;
    out.v1 = float(sprite->height) * slot->texelHeight;
    return true;
}

// A particle without flags passes whatever the mask is; others need one bit in common with it.
// Category 0 lets every category through.
bool Passes(const PhysicsParticleSystem& p, int32_t i, uint32_t typeMask, int32_t category) {
    const uint32_t f = p.Flags(i);
    if (f & kParticleZombie) return false;
    return (f == 0 || (f & typeMask) != 0) && (category == 0 || p.Category(i) == category);
}

// Six vertices: top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
void WriteQuad(BatchVertex* v, float px, float py, const float cx[4], const float cy[4], const ParticleFrame& f,
               uint32_t colour, float z) {
    const int32_t corner[6] = {0, 1, 2, 2, 3, 0};
    // Listed in corner order top-left, top-right, bottom-right, bottom-left, which the cx and cy
    // arrays of the callers must follow.
    const float u[4] = {f.u0, f.u1, f.u1, f.u0};
    const float t[4] = {f.v0, f.v0, f.v1, f.v1};
    for (int32_t k = 0; k < 6; ++k) {
        const int32_t c = corner[k];
        v[k] = BatchVertex{u[c], t[c], colour, px + cx[c], py + cy[c], z};
    }
}

}  // namespace

void PhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame) {
    ParticleFrame f;
    if (!ResolveFrame(sprite, frame, f)) return;
    const int32_t count = m_particles.Count();
    int32_t passing = 0;
    // Counted first because each batch request states its vertex number up front, and every vertex
    // asked for has to be filled.
    for (int32_t i = 0; i < count; ++i) passing += Passes(m_particles, i, typeMask, category) ? 1 : 0;
    if (passing == 0) return;
    const float cx[4] = {f.left, f.right, f.right, f.left};
    const float cy[4] = {f.top, f.top, f.bottom, f.bottom};
    const float inv = 1.0f / m_scale;
    const float z = GR_3D_GetDepth();
    const int32_t runQuads = Batch_MaxVertices() / kParticleVerticesPerQuad;
    int32_t next = 0;
    while (passing > 0) {
        // Split into runs the batch can hold: 2500 particles with room for 1000 quads go out as
        // 1000, 1000 and 500.
        const int32_t quads = std::min(passing, runQuads);
        auto* v = static_cast<BatchVertex*>(
            Batch_AllocVertices(kPrim_TriangleList, f.texture, kVertexFormat_Batch, quads * kParticleVerticesPerQuad));
        if (!v) return;
        // The particle index carries on from run to run, while q counts the quads of this run. No
        // bound on next is needed, since the same test counted the passing particles above.
        for (int32_t q = 0; q < quads; ++next) {
            if (!Passes(m_particles, next, typeMask, category)) continue;
            const PhysicsParticleColour c = m_particles.Colour(next);
            const uint32_t word = uint32_t(c.a) << 24 | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | uint32_t(c.r);
            WriteQuad(v + q * kParticleVerticesPerQuad, m_particles.X(next) * inv, m_particles.Y(next) * inv, cx, cy, f,
                      word, z);
            ++q;
        }
        passing -= quads;
    }
}

void PhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, CSprite* sprite, int32_t frame, float xscale,
                                    float yscale, float angle, uint32_t colour, float alpha) {
    ParticleFrame f;
    if (!ResolveFrame(sprite, frame, f)) return;
    const int32_t count = m_particles.Count();
    int32_t passing = 0;
    for (int32_t i = 0; i < count; ++i) passing += Passes(m_particles, i, typeMask, category) ? 1 : 0;
    if (passing == 0) return;
    // Scale and angle are shared by all particles, so the four corners are worked out once and
    // each quad adds only its own position.
    const float l = f.left * xscale, r = f.right * xscale, t = f.top * yscale, b = f.bottom * yscale;
    float cx[4] = {l, r, r, l};
    float cy[4] = {t, t, b, b};
    // Skips the sine and cosine when the turn is too small to matter.
    if (std::fabs(angle) >= 0.001f) {
        const float c = CrMath_CosF(angle), s = CrMath_SinF(angle);
        for (int32_t k = 0; k < 4; ++k) {
            const float dx = cx[k], dy = cy[k];
            // Reads from copies of the corner, because cx[k] is overwritten before cy[k] is
            // computed. A quarter turn takes (1, 0) to (0, -1).
            cx[k] = c * dx + s * dy;
            cy[k] = -s * dx + c * dy;
        }
    }
    // One colour for all quads: the particles' own colours are not used here. The top byte of the
    // argument is masked off so that alpha alone fills it.
    const uint32_t word = (colour & 0xFFFFFFu) | uint32_t(AlphaByte(alpha)) << 24;
    auto* v = static_cast<BatchVertex*>(
        Batch_AllocVertices(kPrim_TriangleList, f.texture, kVertexFormat_Batch, passing * kParticleVerticesPerQuad));
    if (!v) return;
    const float inv = 1.0f / m_scale;
    const float z = GR_3D_GetDepth();
    for (int32_t i = 0, q = 0; i < count; ++i) {
        if (!Passes(m_particles, i, typeMask, category)) continue;
        WriteQuad(v + q * kParticleVerticesPerQuad, m_particles.X(i) * inv, m_particles.Y(i) * inv, cx, cy, f, word, z);
        ++q;
    }
}
