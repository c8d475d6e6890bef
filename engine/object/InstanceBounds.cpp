// Instance bounding boxes and collision tests, from the cheap integer box
// rejection through oriented boxes to the per-pixel tests over sprite masks.
#include "engine/object/InstanceBounds.h"

#include <algorithm>
#include <cmath>

#include "engine/code/CrMath.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/SpriteMaskInterface.h"

namespace {

// Caches an integer bounding box per instance and uses it to decide whether an instance touches
// another instance, a point, a rectangle, a line or an ellipse. A test first brings the box up to
// date, rejects on it, and then narrows the answer with oriented boxes and per-pixel or skeleton
// tests where the sprite asks for them. ComputeBoundingBox and RefreshBoundingBox share the
// kInstanceBBoxDirty flag, so a box may be read only after that flag has been dealt with. Oriented
// boxes are rebuilt from the instance on each use and never stored. The MaskedSprites methods at
// the end map room pixels back into a frame's mask and stop at the first solid one.
CollisionProfilerPush s_profilerPush = nullptr;
CollisionProfilerPop s_profilerPop = nullptr;

// Opens an engine-section marker for the scope when a profiler is installed.
class ProfileScope {
public:
    // Both hooks must be present, so a section is never opened without a hook to close it. The
    // decision is kept in m_on, which the destructor follows.
    explicit ProfileScope(int32_t section) : m_on(s_profilerPush && s_profilerPop) {
        if (m_on) s_profilerPush(kProfilerGroupEngine, section);
    }
    // Closing in the destructor keeps push and pop balanced on the many early returns of the
    // collision tests.
    ~ProfileScope() {
        if (m_on) s_profilerPop();
    }
    // A copy would carry the same m_on and pop the section a second time.
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    bool m_on;
};

// Angles in degrees become radians with pi as a float, as everywhere in the
// instance code, so that results match at the last bit.
constexpr float kPi = 3.1415927f;
// The float pi is widened to double before the product, so only the constant has float precision.
// 90 degrees gives about 1.5708.
double Radians(float degrees) { return static_cast<double>(degrees) * static_cast<double>(kPi) / 180.0; }

// Angles this close to 0 count as unrotated in the per-pixel tests (the
// decimal, in double, so the float nearest 0.0001 counts as unrotated).
constexpr double kAngleEpsilon = 0.0001;

// Takes 64 bits so that callers can form differences of int32 coordinates without overflow before
// converting. Whole numbers beyond 2^24 may lose their lowest bits here.
float ToFloat(int64_t v) { return static_cast<float>(v); }

// May return null, so callers check the result before reading the shape.
const SpriteShape* CollisionShape(const CInstance* instance) {
    return Instance_FindSprite(instance->CollisionSpriteIndex());
}
bool HasFrames(const SpriteShape* shape) { return shape && shape->frameCount > 0; }

// Where a per-pixel test places the instance's frame: positions rounded to
// nearest under the box rounding rule, exact otherwise.
SpritePlacement SpritePlacementOf(const CInstance* instance) {
    SpritePlacement at{instance->image_index, instance->x, instance->y, instance->image_xscale,
                       instance->image_yscale, instance->image_angle};
    // Only the position follows the rounding rule; frame, scales and angle pass through unchanged.
    // An instance at x = 10.6 is placed at 11, in step with a box whose edges were rounded to
    // nearest.
    if (Collision_RoundsToNearest()) {
        at.x = ToFloat(Collision_RoundNearest(at.x));
        at.y = ToFloat(Collision_RoundNearest(at.y));
    }
    return at;
}

// Skeletons always see the exact transform.
SpritePlacement ExactPlacementOf(const CInstance* instance) {
    return {instance->image_index, instance->x, instance->y, instance->image_xscale, instance->image_yscale,
            instance->image_angle};
}

// The integer boxes overlap (b against a, edges inclusive). Widened so that
// boxes at the ends of the int32 range compare soundly.
bool BoxesOverlap(const InstanceBBox& a, const InstanceBBox& b) {
    // With a covering columns 0 to 9, a box starting at column 9 meets it and one starting at 10
    // does not. The + 1 is done in 64 bits because a.right may be INT32_MAX.
    return static_cast<int64_t>(b.left) < static_cast<int64_t>(a.right) + 1 && b.right >= a.left &&
           static_cast<int64_t>(b.top) < static_cast<int64_t>(a.bottom) + 1 && b.bottom >= a.top;
}

// The span [min, max] covered by the instance box [left, right + 1) meets
// [lo, hi]. Written positively so that NaN never passes.
bool SpanMeetsBox(double lo, double hi, int32_t first, int32_t last) {
    // The low edge belongs to the box and the far edge does not. For columns 10 to 19, a point at
    // 10.0 or 19.9 passes and one at 20.0 fails, which is why last is raised by 1.
    return lo < static_cast<double>(last) + 1.0 && hi >= static_cast<double>(first);
}

// The ordinary pair test: boxes, then oriented boxes, then pixels. A dirty
// box is refreshed as for every other test, so a skeleton still gives it
// when a mask sprite makes the sprites decide.
bool SpritePairCollide(CInstance* self, CInstance* other, bool precise) {
    // Both boxes must be current before BoxesOverlap reads them; a clean box is used as it stands.
    if (other->instanceFlags & kInstanceBBoxDirty) other->RefreshBoundingBox();
    if (self->instanceFlags & kInstanceBBoxDirty) self->RefreshBoundingBox();
    if (!BoxesOverlap(self->bbox, other->bbox)) return false;
    const SpriteShape* mine = CollisionShape(self);
    const SpriteShape* theirs = CollisionShape(other);
    // An instance without a sprite still has a one-pixel box, so a box overlap alone is not
    // enough: both sides need a shape with frames.
    if (!HasFrames(mine) || !HasFrames(theirs)) return false;
    // One precise sprite is enough to ask for pixels. The other side is then tested through its
    // own mask as well, or as a solid frame when it has none.
    const bool pixels = precise && (mine->precise || theirs->precise);
    // If neither sprite has rotatedRect and no pixels are wanted, the integer boxes have the last
    // word. Otherwise the oriented boxes must also overlap, and they are stricter: boxes that
    // merely touch are apart.
    if ((mine->rotatedRect || theirs->rotatedRect || pixels) && !self->BoxOverlapsInstance(other)) return false;
    if (!pixels) return true;
    InstanceSprites* sprites = Instance_Sprites();
    // Without a provider of pixel tests the box result stands as a hit. The other tests follow the
    // same rule.
    if (!sprites) return true;
    return sprites->CollideSprite(self->CollisionSpriteIndex(), self->bbox, SpritePlacementOf(self),
                                  other->CollisionSpriteIndex(), other->bbox, SpritePlacementOf(other));
}

// Projection of the four corners on an axis, each rounded to float.
void Project(const OrientedBox& box, const OrientedBoxAxis& axis, float& lo, float& hi) {
    // Both ends start from corner 0, so the span is valid for any axis, including a zero one,
    // where it is 0 to 0. Rounding to float means that gaps finer than float precision count as
    // touching.
    lo = hi = static_cast<float>(box.corner[0].x * axis.x + box.corner[0].y * axis.y);
    for (int i = 1; i < 4; ++i) {
        const float p = static_cast<float>(box.corner[i].x * axis.x + box.corner[i].y * axis.y);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
}

// Rounds to float just as Project does, so a point lying on an edge compares equal to that edge
// instead of differing in the last bits.
float ProjectPoint(double x, double y, const OrientedBoxAxis& axis) {
    return static_cast<float>(x * axis.x + y * axis.y);
}

// Two spans overlap with some width; touching spans are apart. NaN is apart.
bool SpansOverlap(float loA, float hiA, float loB, float hiB) { return hiA > loB && loA < hiB; }

// Turns the edge a quarter and scales it to length 1: (3, 4) has length 5 and gives (-0.8, 0.6).
// Unit length matters to the ellipse test, which compares a radius with distances along this axis.
OrientedBoxAxis UnitNormal(double dx, double dy) {
    const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // Avoids dividing by zero. Everything projects to 0 on the zero axis, so the strict span
    // comparisons report "apart" for a box with a collapsed side.
    if (length == 0.0f) return {0.0, 0.0};
    return {-dy / length, dx / length};
}

// ---------------------------------------------------------------------------
// Pixel mapping for the per-pixel tests

// A room point to a mask pixel as the point test maps it: half-pixel shift,
// then the inverse rotation and scale, then floor.
struct PointMapper {
    float X = 0.0f, Y = 0.0f;  // the position shifted to the pixel centre
    float xscale = 1.0f, yscale = 1.0f;
    float xo = 0.0f, yo = 0.0f;
    bool rotated = false;
    float s = 0.0f, c = 1.0f;

    // Both scales must be non-zero because Map divides by them; the callers return before building
    // a mapper otherwise. alwaysRotated forces the rotation formula even for angles near 0, as the
    // line test wants.
    PointMapper(const SpritePlacement& at, const SpriteShape& shape, bool alwaysRotated) {
        X = at.x - 0.5f;
        Y = at.y - 0.5f;
        xscale = at.xscale;
        yscale = at.yscale;
        xo = static_cast<float>(shape.xOrigin);
        yo = static_cast<float>(shape.yOrigin);
        rotated = alwaysRotated || std::fabs(at.angle) >= kAngleEpsilon;
        if (rotated) {
            // The angle is negated to match OrientedBox_FromInstance; Map then applies the
            // transposed rotation, which undoes the one used for placing the corners.
            const double a = static_cast<double>(at.angle) * -static_cast<double>(kPi) / 180.0;
            s = static_cast<float>(CrMath_Sin(a));
            c = static_cast<float>(CrMath_Cos(a));
        }
    }

    // At position 100 with origin 8 and scale 1, X is 99.5, so room x = 100 gives 0.5 + 8 = 8.5
    // and column 8: the instance's position lands on its origin pixel.
    void Map(float px, float py, int32_t& col, int32_t& row) const {
        const float dx = px - X;
        const float dy = py - Y;
        float u, v;
        if (rotated) {
            // Rotation is undone before scale, the reverse of the order used for placing the
            // sprite. At 90 degrees s is -1 and c is 0, so the offset (0, -5) maps to u = 5, v = 0
            // at scale 1.
            u = (dy * s + dx * c) / xscale;
            v = (dy * c - dx * s) / yscale;
        } else {
            u = dx / xscale;
            v = dy / yscale;
        }
        // The floor has to come first. A value of -0.3 becomes -1, which MaskSolid rejects, while
        // merely dropping the fraction would give 0 and a false hit on the first column.
        col = Collision_Truncate(std::floor(u + xo));
        row = Collision_Truncate(std::floor(v + yo));
    }
};

// Pixels outside the frame are empty, as is a mask without bits, so the mappers may hand over any
// column and row. The index is formed in 64 bits because row times width can exceed int32.
bool MaskSolid(const SpriteFrameMask& mask, int32_t col, int32_t row) {
    if (!mask.bits || col < 0 || row < 0 || col >= mask.width || row >= mask.height) return false;
    return mask.bits[static_cast<int64_t>(row) * mask.width + col] != 0;
}

// image_index may carry a fraction while an animation runs; the conversion to a whole frame number
// happens here, for all the mask tests alike.
int32_t FrameOf(const SpritePlacement& at) { return Collision_Truncate(at.frame); }

// Accepts edges in either order, which lets callers pass rectangles whose corners were given right
// to left or bottom to top.
InstanceBBox Normalised(const InstanceBBox& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom)};
}

// The overlap of two inclusive boxes; false when empty.
bool Intersect(const InstanceBBox& a, const InstanceBBox& b, InstanceBBox& out) {
    // out is written even when the boxes are apart and is then inverted, so callers use it only
    // after a true result. Sharing a single row or column counts as an overlap.
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.left <= out.right && out.top <= out.bottom;
}

// One sprite's frame in the pair test.
struct PairMapper {
    // Both sprites of a pair use the same mode, chosen in CollideSprite. kIntegers ignores the
    // scales and the fraction of the position, so it suits only unscaled, unrotated pairs.
    enum Mode { kIntegers, kScaled, kRotated };
    Mode mode = kIntegers;
    float x = 0.0f, y = 0.0f;
    int32_t ix = 0, iy = 0;
    float xo = 0.0f, yo = 0.0f;
    float invX = 1.0f, invY = 1.0f;
    float s = 0.0f, c = 1.0f;
    int32_t width = 0, height = 0;
    // Set this and mask before Init, which takes width and height from the mask when there is one
    // and from the shape otherwise.
    bool hasMask = false;
    SpriteFrameMask mask;

    void Init(Mode m, const SpritePlacement& at, const SpriteShape& shape) {
        mode = m;
        xo = static_cast<float>(shape.xOrigin);
        yo = static_cast<float>(shape.yOrigin);
        width = hasMask ? mask.width : shape.width;
        height = hasMask ? mask.height : shape.height;
        x = at.x;
        y = at.y;
        ix = Collision_Truncate(at.x);
        iy = Collision_Truncate(at.y);
        // Reciprocals are taken once here so that Solid multiplies instead of dividing for each
        // pixel. CollideSprite has already turned zero scales away.
        invX = 1.0f / at.xscale;
        invY = 1.0f / at.yscale;
        // A mirrored frame covers the columns its drawn image covers.
        if (mode != kIntegers) {
            // With xscale -1, origin 0 and x = 100 the image is drawn over columns 99 and below.
            // Moving x to 99 makes pixel 99 give (99 - 99) * -1 = 0, the first mask column;
            // without the shift it would give column 1.
            if (invX < 0.0f) x -= 1.0f;
            if (invY < 0.0f) y -= 1.0f;
        }
        if (mode == kRotated) {
            const double a = static_cast<double>(at.angle) * -static_cast<double>(kPi) / 180.0;
            s = static_cast<float>(CrMath_Sin(a));
            c = static_cast<float>(CrMath_Cos(a));
        }
    }

    // Says whether the frame covers room pixel (i, j), by mapping the pixel back into the frame.
    // No half-pixel shift is applied here, unlike in PointMapper.
    bool Solid(int64_t i, int64_t j) const {
        int64_t col, row;
        if (mode == kIntegers) {
            // Works in 64 bits, so far-off coordinates cannot wrap round into the frame.
            col = static_cast<int64_t>(xo) + i - ix;
            row = static_cast<int64_t>(yo) + j - iy;
        } else if (mode == kScaled) {
            // With x = 10, scale 2 and origin 0, room column 13 gives (13 - 10) * 0.5 = 1.5 and so
            // mask column 1; columns 12 and 13 share it.
            col = Collision_Truncate((ToFloat(i) - x) * invX + xo);
            row = Collision_Truncate((ToFloat(j) - y) * invY + yo);
        } else {
            const float dx = ToFloat(i) - x;
            const float dy = ToFloat(j) - y;
            const float u = (dx * c + dy * s) * invX + xo;
            const float v = (dy * c - dx * s) * invY + yo;
            // The range is checked on the floats because -0.4 would lose its sign when converted
            // and pass for column 0. The negated form also rejects NaN.
            if (!(u >= 0.0f && u < static_cast<float>(width) && v >= 0.0f && v < static_cast<float>(height)))
                return false;
            col = Collision_Truncate(u);
            row = Collision_Truncate(v);
        }
        if (col < 0 || row < 0 || col >= width || row >= height) return false;
        // A sprite without a mask is solid over its whole frame, not just over its bounding box.
        if (!hasMask) return true;
        return MaskSolid(mask, static_cast<int32_t>(col), static_cast<int32_t>(row));
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Rounding

bool Collision_RoundsToNearest() { return !FastCollision || FastCollisionCompatibility; }

// nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5 gives
// 2 and 3.5 gives 4.
int32_t Collision_RoundNearest(float v) { return Real_ToInt32(std::nearbyint(static_cast<double>(v))); }

int32_t Collision_Truncate(float v) { return Real_ToInt32(static_cast<double>(v)); }

// The rule is read on each call, but boxes already cached keep the rounding they were computed
// with until they are computed again.
int32_t Collision_RoundEdge(float v) {
    return Collision_RoundsToNearest() ? Collision_RoundNearest(v) : Collision_Truncate(v);
}

// Change the hooks only while no ProfileScope is open: a scope decides at its start whether to
// pop, but reads the pop hook at its end. Passing null for either one turns the markers off.
void Collision_SetProfilerHooks(CollisionProfilerPush push, CollisionProfilerPop pop) {
    s_profilerPush = push;
    s_profilerPop = pop;
}

// ---------------------------------------------------------------------------
// Bounding box

void CInstance::ComputeBoundingBox(bool refreshIndex) {
    ProfileScope profile(kProfilerSectionBoundingBox);
    // Taken before anything is written, because the spatial index is given the old box at the end,
    // when bbox already holds the new one.
    const InstanceBBox previous = bbox;
    const SpriteShape* shape = CollisionShape(this);
    if (!shape) {
        // Without a sprite the instance is a single pixel; the index keeps
        // whatever it had.
        instanceFlags &= ~kInstancePrecise;
        bbox.left = bbox.right = Collision_Truncate(x);
        bbox.top = bbox.bottom = Collision_Truncate(y);
        instanceFlags &= ~kInstanceBBoxDirty;
        return;
    }

    const InstanceBBox& box = shape->bbox;
    int32_t left, top, right, bottom;
    // Exactly 0 is required here, without the tolerance of the pixel tests; a tiny angle goes
    // through the rotated form.
    if (image_angle == 0.0f) {
        const float w = ToFloat(static_cast<int64_t>(box.right) - box.left + 1);
        const float h = ToFloat(static_cast<int64_t>(box.bottom) - box.top + 1);
        // The right edge is built from the rounded left edge, so at unit scale the width does not
        // flicker as x moves by fractions. Box 0 to 15, origin 8 and x = 100.3 give left 92 and
        // right 92 + 16 = 108, stored as 92 to 107.
        left = Collision_RoundEdge(ToFloat(static_cast<int64_t>(box.left) - shape->xOrigin) * image_xscale + x);
        right = Collision_RoundEdge(w * image_xscale + ToFloat(left));
        // A negative scale runs the box backwards: columns 0 to 15 at scale -1, origin 0 and x =
        // 100 give 100 and 84, which become 84 and 100 before the far edge is made inclusive.
        if (right < left) std::swap(left, right);
        top = Collision_RoundEdge(ToFloat(static_cast<int64_t>(box.top) - shape->yOrigin) * image_yscale + y);
        bottom = Collision_RoundEdge(h * image_yscale + ToFloat(top));
        if (bottom < top) std::swap(top, bottom);
    } else {
        const int64_t xo = shape->xOrigin;
        const int64_t yo = shape->yOrigin;
        // a to d are the scaled edges relative to the origin, with the far ones one pixel further
        // out. A negative scale may reverse a pair, which the min and max below absorb.
        const float a = ToFloat(std::min<int64_t>(box.left, box.right) - xo) * image_xscale;
        const float b = ToFloat(std::max<int64_t>(box.left, box.right) - xo + 1) * image_xscale;
        const float c = ToFloat(std::min<int64_t>(box.top, box.bottom) - yo) * image_yscale;
        const float d = ToFloat(std::max<int64_t>(box.top, box.bottom) - yo + 1) * image_yscale;
        const double theta = Radians(image_angle);
        const float k = static_cast<float>(CrMath_Cos(theta));
        const float q = static_cast<float>(CrMath_Sin(theta));
        // The horizontal and vertical offsets vary independently, so each extreme is the sum of
        // two separate extremes. At 90 degrees k is about 0 and q is 1: offsets of -8 to 8 across
        // and -2 to 2 down give left x - 2, right x + 2, top y - 8 and bottom y + 8.
        left = Collision_RoundEdge(x + std::min(k * a, k * b) + std::min(q * c, q * d));
        right = Collision_RoundEdge(x + std::max(k * a, k * b) + std::max(q * c, q * d));
        top = Collision_RoundEdge(y + std::min(k * c, k * d) - std::max(q * a, q * b));
        bottom = Collision_RoundEdge(y + std::max(k * c, k * d) - std::min(q * a, q * b));
    }
    bbox.left = left;
    bbox.top = top;
    // Up to here right and bottom lie one past the last pixel; the stored box is inclusive. A
    // scale of 0 leaves the edges equal, so right is then stored as left - 1.
    bbox.right = Int32_Sub(right, 1);
    bbox.bottom = Int32_Sub(bottom, 1);

    // The rectangle, line and ellipse tests read this flag instead of the sprite, so it must be
    // brought up to date together with the box.
    if (shape->precise)
        instanceFlags |= kInstancePrecise;
    else
        instanceFlags &= ~kInstancePrecise;
    instanceFlags &= ~kInstanceBBoxDirty;
    if (refreshIndex) SpatialIndex_Update(this, previous);
}

void CInstance::RefreshBoundingBox() {
    // A skeleton's box is asked for on each call, even when the flag is clean, since the pose can
    // change without the instance moving. If none is given, a clean box stays and a dirty one is
    // computed from the sprite below.
    if (CSkeletonAnimation* state = GetSkeleton()) {
        InstanceSprites* sprites = Instance_Sprites();
        InstanceBBox box;
        if (sprites && sprites->SkeletonBoundingBox(state, this, ExactPlacementOf(this), box)) {
            bbox = box;
            instanceFlags &= ~kInstanceBBoxDirty;
            // Set whatever the sprite says, so the tests that read the flag go on to the skeleton
            // itself.
            instanceFlags |= kInstancePrecise;
        }
    }
    // Must come after the skeleton attempt, which clears the flag on success and so keeps its box
    // from being overwritten.
    if (instanceFlags & kInstanceBBoxDirty) ComputeBoundingBox(true);
}

// ---------------------------------------------------------------------------
// Collision tests

bool CInstance::CollideInstance(CInstance* other, bool precise) {
    ProfileScope profile(kProfilerSectionCollisionInstance);
    if (!other || other == this || IsMarked() || other->IsMarked()) return false;
    // A mask sprite takes precedence over a skeleton, hence the test for a negative mask_index.
    // When only the other side qualifies, the roles are exchanged below, so CollideSkeleton runs
    // on the instance that has the skeleton.
    if (mask_index < 0 && GetSkeleton()) return CollideSkeleton(other, precise);
    if (other->mask_index < 0 && other->GetSkeleton()) return other->CollideSkeleton(this, precise);
    return SpritePairCollide(this, other, precise);
}

bool CInstance::CollideSkeleton(CInstance* other, bool precise) {
    // The checks are repeated because this method can also be called directly, not just through
    // CollideInstance.
    if (!other || other == this || IsMarked() || other->IsMarked()) return false;
    CSkeletonAnimation* state = GetSkeleton();
    if (!state) return SpritePairCollide(this, other, precise);
    // Refreshed without looking at the dirty flag, unlike in SpritePairCollide, so that the box
    // follows the current pose.
    RefreshBoundingBox();
    other->RefreshBoundingBox();
    if (!BoxesOverlap(bbox, other->bbox)) return false;
    const SpriteShape* theirs = CollisionShape(other);
    if (!HasFrames(theirs)) return false;
    if (!precise) return true;
    // Precision on this side comes from the drawn sprite, not from the collision sprite, since the
    // skeleton itself is what gets tested.
    const SpriteShape* mine = Instance_FindSprite(sprite_index);
    if (!(mine && mine->precise) && !theirs->precise) return true;
    InstanceSprites* sprites = Instance_Sprites();
    if (!sprites) return true;
    if (CSkeletonAnimation* otherState = other->GetSkeleton())
        return sprites->SkeletonCollideSkeleton(state, ExactPlacementOf(this), otherState, ExactPlacementOf(other));
    return sprites->SkeletonCollideSprite(state, ExactPlacementOf(this), other->CollisionSpriteIndex(), other->bbox,
                                          ExactPlacementOf(other));
}

bool CInstance::CollidePoint(float px, float py, bool precise) {
    RefreshBoundingBox();
    // The cheap test uses the unrounded point; rounding happens only for the mask lookup at the
    // end.
    if (!SpanMeetsBox(px, px, bbox.left, bbox.right) || !SpanMeetsBox(py, py, bbox.top, bbox.bottom) ||
        IsMarked())
        return false;
    const SpriteShape* shape = CollisionShape(this);
    if (!HasFrames(shape)) return false;
    if (shape->rotatedRect && !BoxContainsPoint(px, py)) return false;
    // Reads the sprite's own setting and not kInstancePrecise. A skeleton whose sprite is not
    // precise is therefore decided by its box here, while the rectangle, line and ellipse tests go
    // on to the skeleton.
    if (!precise || !shape->precise) return true;
    InstanceSprites* sprites = Instance_Sprites();
    if (!sprites) return true;
    if (CSkeletonAnimation* state = GetSkeleton())
        return sprites->SkeletonCollidePoint(state, ExactPlacementOf(this), px, py);
    return sprites->CollidePoint(CollisionSpriteIndex(), bbox, SpritePlacementOf(this),
                                 ToFloat(Collision_RoundNearest(px)), ToFloat(Collision_RoundNearest(py)));
}

bool CInstance::CollideRectangle(float x1, float y1, float x2, float y2, bool precise) {
    RefreshBoundingBox();
    // The corners may come in any order. The sorted values serve the box check, the skeleton and
    // the mask; the oriented test can take the raw corners because projection sorts them.
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (!SpanMeetsBox(minX, maxX, bbox.left, bbox.right) || !SpanMeetsBox(minY, maxY, bbox.top, bbox.bottom) ||
        IsMarked())
        return false;
    const SpriteShape* shape = CollisionShape(this);
    if (!HasFrames(shape)) return false;
    if (shape->rotatedRect && !BoxOverlapsRect(x1, y1, x2, y2)) return false;
    if (!precise || !(instanceFlags & kInstancePrecise)) return true;
    InstanceSprites* sprites = Instance_Sprites();
    if (!sprites) return true;
    if (CSkeletonAnimation* state = GetSkeleton())
        return sprites->SkeletonCollideRectangle(state, ExactPlacementOf(this), minX, minY, maxX, maxY);
    // The mask test walks whole pixels, so the rectangle is rounded to nearest regardless of the
    // rounding rule for boxes.
    const InstanceBBox rect{Collision_RoundNearest(minX), Collision_RoundNearest(minY), Collision_RoundNearest(maxX),
                            Collision_RoundNearest(maxY)};
    return sprites->CollideRectangle(CollisionSpriteIndex(), bbox, SpritePlacementOf(this), rect);
}

bool CInstance::CollideLine(float x1, float y1, float x2, float y2, bool precise) {
    RefreshBoundingBox();
    if (!SpanMeetsBox(std::min(x1, x2), std::max(x1, x2), bbox.left, bbox.right) ||
        !SpanMeetsBox(std::min(y1, y2), std::max(y1, y2), bbox.top, bbox.bottom) || IsMarked())
        return false;
    // Both directions of a line give the same answer.
    if (x1 > x2) {
        // The ends are swapped as pairs. With x1 no greater than x2, the clipping below needs to
        // handle only one case per side.
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Clip to the box's columns. The slope counts pixels inclusively, so its
    // divisor is at least 1.
    const float boxLeft = ToFloat(bbox.left);
    const float boxEnd = ToFloat(static_cast<int64_t>(bbox.right) + 1);
    if (x1 < boxLeft) {
        // For a line from (0, 0) to (9, 9) and a box starting at column 5, the slope is 10 / 10 =
        // 1 and the line now starts at (5, 5). y1 has to be updated before x1, which the formula
        // still needs.
        y1 += (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f) * (boxLeft - x1);
        x1 = boxLeft;
    }
    if (x2 > boxEnd) {
        y2 += (y2 - y1 + 1.0f) / (x2 - x1 + 1.0f) * (boxEnd - x2);
        x2 = boxEnd;
    }
    const float boxTop = ToFloat(bbox.top);
    const float boxBottomEnd = ToFloat(static_cast<int64_t>(bbox.bottom) + 1);
    // Repeated on the clipped ends: a slanting line can pass the first check, which saw only its
    // bounding rectangle, and still run above or below the box.
    if ((y1 < boxTop && y2 < boxTop) || (y1 >= boxBottomEnd && y2 >= boxBottomEnd)) return false;
    const SpriteShape* shape = CollisionShape(this);
    if (!HasFrames(shape)) return false;
    if (shape->rotatedRect && !BoxCrossesLine(x1, y1, x2, y2)) return false;
    if (!precise || !(instanceFlags & kInstancePrecise)) return true;
    InstanceSprites* sprites = Instance_Sprites();
    if (!sprites) return true;
    if (CSkeletonAnimation* state = GetSkeleton())
        return sprites->SkeletonCollideLine(state, ExactPlacementOf(this), x1, y1, x2, y2);
    // The mask test gets the clipped ends rounded to whole pixels, whereas the skeleton gets them
    // unrounded.
    return sprites->CollideLine(CollisionSpriteIndex(), bbox, SpritePlacementOf(this),
                                ToFloat(Collision_RoundNearest(x1)), ToFloat(Collision_RoundNearest(y1)),
                                ToFloat(Collision_RoundNearest(x2)), ToFloat(Collision_RoundNearest(y2)));
}

bool CInstance::CollideEllipse(float x1, float y1, float x2, float y2, bool precise) {
    RefreshBoundingBox();
    if (!SpanMeetsBox(std::min(x1, x2), std::max(x1, x2), bbox.left, bbox.right) ||
        !SpanMeetsBox(std::min(y1, y2), std::max(y1, y2), bbox.top, bbox.bottom) || IsMarked())
        return false;
    // Rounded before the check for a flat ellipse, so edges at 10.2 and 10.4 both become 10 and
    // the rectangle test takes over.
    const int32_t rx1 = Collision_RoundNearest(x1), rx2 = Collision_RoundNearest(x2);
    const int32_t ry1 = Collision_RoundNearest(y1), ry2 = Collision_RoundNearest(y2);
    // An ellipse without width or height is its rectangle.
    if (rx1 == rx2 || ry1 == ry2) return CollideRectangle(x1, y1, x2, y2, precise);
    const InstanceBBox r = Normalised({rx1, ry1, rx2, ry2});
    const float cx = (x1 + x2) / 2.0f;
    const float cy = (y1 + y2) / 2.0f;
    // A centre beside the box on both axes can only reach it at a corner.
    if (!SpanMeetsBox(cx, cx, bbox.left, bbox.right) && !SpanMeetsBox(cy, cy, bbox.top, bbox.bottom)) {
        // If the centre is level with the box on one axis, the earlier rectangle check is enough,
        // because an ellipse reaches the edges of its rectangle on its centre lines. Only the
        // diagonal case needs the corners.
        if (!Ellipse_ContainsPoint(r, bbox.left, bbox.top) && !Ellipse_ContainsPoint(r, bbox.left, bbox.bottom) &&
            !Ellipse_ContainsPoint(r, bbox.right, bbox.top) && !Ellipse_ContainsPoint(r, bbox.right, bbox.bottom))
            return false;
    }
    const SpriteShape* shape = CollisionShape(this);
    if (!HasFrames(shape)) return false;
    // The radii are negative when the corners came in reverse order; OrientedBox_MeetsEllipse
    // works with their absolute values.
    if (shape->rotatedRect && !BoxMeetsEllipse(cx, cy, (x2 - x1) / 2.0f, (y2 - y1) / 2.0f)) return false;
    if (!precise || !(instanceFlags & kInstancePrecise)) return true;
    InstanceSprites* sprites = Instance_Sprites();
    if (!sprites) return true;
    if (CSkeletonAnimation* state = GetSkeleton())
        return sprites->SkeletonCollideEllipse(state, ExactPlacementOf(this), x1, y1, x2, y2);
    return sprites->CollideEllipse(CollisionSpriteIndex(), bbox, SpritePlacementOf(this), r);
}

// ---------------------------------------------------------------------------
// Oriented-box forms

bool CInstance::BoxOverlapsInstance(CInstance* other) {
    return other && OrientedBox_Overlap(OrientedBox_FromInstance(this), OrientedBox_FromInstance(other));
}

bool CInstance::BoxOverlapsRect(float x1, float y1, float x2, float y2) {
    return OrientedBox_Overlap(OrientedBox_FromInstance(this), OrientedBox_FromRect(x1, y1, x2, y2));
}

bool CInstance::BoxMeetsEllipse(float cx, float cy, float rx, float ry) {
    return OrientedBox_MeetsEllipse(OrientedBox_FromInstance(this), cx, cy, rx, ry);
}

bool CInstance::BoxCrossesLine(float x1, float y1, float x2, float y2) {
    return OrientedBox_CrossesLine(OrientedBox_FromInstance(this), x1, y1, x2, y2);
}

bool CInstance::BoxContainsPoint(float px, float py) {
    return OrientedBox_ContainsPoint(OrientedBox_FromInstance(this), px, py);
}

OrientedBox OrientedBox_FromInstance(const CInstance* instance) {
    OrientedBox out{};
    const SpriteShape* shape = instance ? CollisionShape(instance) : nullptr;
    // The zeroed box has no usable axes, so the overlap, point and line tests answer false for it.
    if (!shape) return out;
    const InstanceBBox& box = shape->bbox;
    const double xs = instance->image_xscale;
    const double ys = instance->image_yscale;
    const double x0 = xs * static_cast<double>(std::min<int64_t>(box.left, box.right) - shape->xOrigin);
    const double x1 = xs * static_cast<double>(std::max<int64_t>(box.left, box.right) - shape->xOrigin + 1);
    const double y0 = ys * static_cast<double>(std::min<int64_t>(box.top, box.bottom) - shape->yOrigin);
    const double y1 = ys * static_cast<double>(std::max<int64_t>(box.top, box.bottom) - shape->yOrigin + 1);
    const double theta = -Radians(instance->image_angle);
    const double c = CrMath_Cos(theta);
    const double s = CrMath_Sin(theta);
    // The corners run round the outline. OrientedBox_Axes relies on this, as it takes the edges
    // from corner 0 to 1 and from 1 to 2.
    const double px[4] = {x0, x1, x1, x0};
    const double py[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; ++i) {
        // The half-pixel shift puts pixel centres on whole coordinates. Edges at 92 and 108 become
        // 91.5 and 107.5, so pixels 92 and 107 lie strictly inside and 108 lies outside, in line
        // with the inclusive integer box.
        out.corner[i].x = c * px[i] - s * py[i] + instance->x - 0.5;
        out.corner[i].y = c * py[i] + s * px[i] + instance->y - 0.5;
    }
    return out;
}

OrientedBox OrientedBox_FromRect(double x1, double y1, double x2, double y2) {
    // Keeps the same order round the outline as OrientedBox_FromInstance. A rectangle without
    // width or height yields a zero axis and so overlaps nothing.
    return OrientedBox{{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}};
}

OrientedBoxAxes OrientedBox_Axes(const OrientedBox& box) {
    OrientedBoxAxes axes;
    // Two neighbouring edges are enough, since the opposite ones are parallel and would give the
    // same axes again.
    for (int e = 0; e < 2; ++e) {
        const double dx = box.corner[e + 1].x - box.corner[e].x;
        const double dy = box.corner[e + 1].y - box.corner[e].y;
        axes.axis[e] = UnitNormal(dx, dy);
    }
    return axes;
}

// Separating axis test: two convex boxes are apart exactly when their projections are apart on the
// normal of some edge. One such axis settles it, so the loop leaves early.
bool OrientedBox_Overlap(const OrientedBox& a, const OrientedBox& b) {
    const OrientedBoxAxes axesA = OrientedBox_Axes(a);
    const OrientedBoxAxes axesB = OrientedBox_Axes(b);
    const OrientedBoxAxis* all[4] = {&axesA.axis[0], &axesA.axis[1], &axesB.axis[0], &axesB.axis[1]};
    for (const OrientedBoxAxis* axis : all) {
        float loA, hiA, loB, hiB;
        Project(a, *axis, loA, hiA);
        Project(b, *axis, loB, hiB);
        if (!SpansOverlap(loA, hiA, loB, hiB)) return false;
    }
    return true;
}

bool OrientedBox_ContainsPoint(const OrientedBox& box, double x, double y) {
    const OrientedBoxAxes axes = OrientedBox_Axes(box);
    for (const OrientedBoxAxis& axis : axes.axis) {
        float lo, hi;
        Project(box, axis, lo, hi);
        const float p = ProjectPoint(x, y, axis);
        // Strict on both sides, so a point on the edge is outside. The negated form makes NaN
        // count as outside too.
        if (!(lo < p && p < hi)) return false;
    }
    return true;
}

bool OrientedBox_CrossesLine(const OrientedBox& box, double x1, double y1, double x2, double y2) {
    const OrientedBoxAxes axes = OrientedBox_Axes(box);
    for (const OrientedBoxAxis& axis : axes.axis) {
        float lo, hi;
        Project(box, axis, lo, hi);
        const float p1 = ProjectPoint(x1, y1, axis);
        const float p2 = ProjectPoint(x2, y2, axis);
        // On the box's own axes the line is just the span between its ends. A span of zero width
        // still passes if it lies strictly inside, as 5 does in 0 to 10.
        if (!SpansOverlap(lo, hi, std::min(p1, p2), std::max(p1, p2))) return false;
    }
    // A line of zero length is a point: the box's own axes have decided.
    const OrientedBoxAxis normal = UnitNormal(x2 - x1, y2 - y1);
    if (normal.x == 0.0 && normal.y == 0.0) return true;
    float lo, hi;
    Project(box, normal, lo, hi);
    // Both ends of the line project to the same value on its normal, so one is enough. The line
    // crosses when the box has corners on both sides of that value.
    const float p = ProjectPoint(x1, y1, normal);
    return lo < p && p < hi;
}

// The box is taken by value because its corners are stretched in place.
bool OrientedBox_MeetsEllipse(OrientedBox box, double cx, double cy, double rx, double ry) {
    // A collapsed ellipse is the segment along its remaining radius.
    if (rx == 0.0 || ry == 0.0) return OrientedBox_CrossesLine(box, cx - rx, cy - ry, cx + rx, cy + ry);
    // Stretch x so that the ellipse becomes a circle of radius |ry|.
    const double k = std::fabs(ry / rx);
    // With rx = 20 and ry = 10, k is 0.5 and the ellipse becomes a circle of radius 10. The centre
    // has to be scaled by the same factor as the corners.
    for (OrientedBoxCorner& corner : box.corner) corner.x *= k;
    cx *= k;
    const double radius = std::fabs(ry);
    // Taken after the stretch, which changes the angles of a rotated box; axes from before it
    // would no longer be normal to the edges.
    const OrientedBoxAxes axes = OrientedBox_Axes(box);
    for (const OrientedBoxAxis& axis : axes.axis) {
        float lo, hi;
        Project(box, axis, lo, hi);
        const float c = ProjectPoint(cx, cy, axis);
        // On an axis of unit length a circle covers its centre plus and minus the radius, whatever
        // the direction.
        if (!(c - radius < hi && c + radius > lo)) return false;
    }
    return true;
}

// For a rectangle of 0 to 20 by 0 to 10 the centre is (10, 5) and the half sizes are 10 and 5.
// Point (16, 8) gives 0.36 + 0.36 = 0.72 and is inside; (18, 9) gives 0.64 + 0.64 = 1.28 and is
// outside.
bool Ellipse_ContainsPoint(const InstanceBBox& rect, int32_t x, int32_t y) {
    const InstanceBBox r = Normalised(rect);
    double sum = 0.0;
    const int64_t axes[2][3] = {{r.left, r.right, x}, {r.top, r.bottom, y}};
    for (const auto& a : axes) {
        const int64_t lo = a[0], hi = a[1], p = a[2];
        const int64_t centre = (lo + hi) / 2;
        // Whole-number halving: edges 0 and 9 give centre 4 and half 4, so pixel 9 gives 5 / 4 and
        // lies outside.
        const int64_t half = (hi - lo) / 2;
        if (half == 0) {
            // One or two pixels across: the axis holds only its own pixels.
            if (p < lo || p > hi) return false;
            continue;
        }
        const double t = static_cast<double>(p - centre) / static_cast<double>(half);
        sum += t * t;
    }
    return sum <= 1.0;
}

// ---------------------------------------------------------------------------
// Per-pixel tests over masks

bool MaskedSprites::CollidePoint(int32_t sprite, const InstanceBBox&, const SpritePlacement& at, float px,
                                 float py) {
    const SpriteShape* shape = Find(sprite);
    if (!shape) return false;
    SpriteFrameMask mask;
    // Without a mask there is nothing finer to check, so the caller's box hit stands. This comes
    // before the scale check, so it holds for a scale of 0 as well.
    if (!FrameMask(sprite, FrameOf(at), mask)) return true;
    // A scale of 0 covers no pixels and would make PointMapper divide by zero.
    if (shape->frameCount <= 0 || at.xscale == 0.0f || at.yscale == 0.0f) return false;
    const PointMapper map(at, *shape, false);
    int32_t col, row;
    map.Map(px, py, col, row);
    return MaskSolid(mask, col, row);
}

bool MaskedSprites::CollideRectangle(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at,
                                     const InstanceBBox& rect) {
    const SpriteShape* shape = Find(sprite);
    if (!shape) return false;
    SpriteFrameMask mask;
    if (!FrameMask(sprite, FrameOf(at), mask)) return true;
    if (shape->frameCount <= 0 || at.xscale == 0.0f || at.yscale == 0.0f) return false;
    InstanceBBox area;
    if (!Intersect(Normalised(rect), box, area)) return false;
    // An unscaled, unrotated sprite skips the rotation and the divisions of Map, which would
    // otherwise run for each pixel.
    const bool plain = at.xscale == 1.0f && at.yscale == 1.0f && std::fabs(at.angle) < kAngleEpsilon;
    const PointMapper map(at, *shape, false);
    // The counters are 64-bit so that the loop still ends when the area reaches INT32_MAX.
    for (int64_t j = area.top; j <= area.bottom; ++j) {
        for (int64_t i = area.left; i <= area.right; ++i) {
            int32_t col, row;
            if (plain) {
                col = Collision_Truncate(ToFloat(i) - map.X + map.xo);
                row = Collision_Truncate(ToFloat(j) - map.Y + map.yo);
            } else {
                map.Map(ToFloat(i), ToFloat(j), col, row);
            }
            if (MaskSolid(mask, col, row)) return true;
        }
    }
    return false;
}

bool MaskedSprites::CollideEllipse(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at,
                                   const InstanceBBox& rect) {
    const SpriteShape* shape = Find(sprite);
    if (!shape) return false;
    SpriteFrameMask mask;
    if (!FrameMask(sprite, FrameOf(at), mask)) return true;
    if (shape->frameCount <= 0 || at.xscale == 0.0f || at.yscale == 0.0f) return false;
    const InstanceBBox r = Normalised(rect);
    InstanceBBox area;
    if (!Intersect(r, box, area)) return false;
    // Centre and radii are halved in whole numbers as in Ellipse_ContainsPoint, so both place the
    // ellipse on the same pixels.
    const int64_t cx = (static_cast<int64_t>(r.left) + r.right) / 2;
    const int64_t cy = (static_cast<int64_t>(r.top) + r.bottom) / 2;
    // A radius of 0 (an ellipse one or two pixels across) leaves that axis
    // to the walk, which stays between the ellipse's edges.
    const float rx = ToFloat((static_cast<int64_t>(r.right) - r.left) / 2);
    const float ry = ToFloat((static_cast<int64_t>(r.bottom) - r.top) / 2);
    const bool plain = at.xscale == 1.0f && at.yscale == 1.0f && std::fabs(at.angle) < kAngleEpsilon;
    const PointMapper map(at, *shape, false);
    const int64_t ix = Collision_Truncate(at.x);
    const int64_t iy = Collision_Truncate(at.y);
    for (int64_t j = area.top; j <= area.bottom; ++j) {
        const float ty = ry == 0.0f ? 0.0f : ToFloat(j - cy) / ry;
        for (int64_t i = area.left; i <= area.right; ++i) {
            const float tx = rx == 0.0f ? 0.0f : ToFloat(i - cx) / rx;
            // The ellipse is checked before the pixel is mapped, which spares the mapping for the
            // corners of the rectangle.
            if (tx * tx + ty * ty > 1.0f) continue;
            int32_t col, row;
            if (plain) {
                // Pure integer mapping from the converted position: room column 105 with the
                // sprite at 100 and origin 8 is mask column 13.
                const int64_t c = i - ix + shape->xOrigin;
                const int64_t rr = j - iy + shape->yOrigin;
                // The range has to be checked before narrowing to int32, where a large value could
                // turn into a valid column.
                if (c < 0 || rr < 0 || c > INT32_MAX || rr > INT32_MAX) continue;
                col = static_cast<int32_t>(c);
                row = static_cast<int32_t>(rr);
            } else {
                map.Map(ToFloat(i), ToFloat(j), col, row);
            }
            if (MaskSolid(mask, col, row)) return true;
        }
    }
    return false;
}

bool MaskedSprites::CollideLine(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at, float x1,
                                float y1, float x2, float y2) {
    const SpriteShape* shape = Find(sprite);
    if (!shape) return false;
    // Straight lines become one-pixel-wide rectangles. This also takes out the line of zero
    // length, for which the slope below would divide by zero. Horizontal ends may be in reverse
    // order, since CollideRectangle normalises them.
    if (x1 == x2 || y1 == y2) {
        const InstanceBBox rect{Collision_RoundNearest(x1), Collision_RoundNearest(std::min(y1, y2)),
                                Collision_RoundNearest(x2), Collision_RoundNearest(std::max(y1, y2))};
        return CollideRectangle(sprite, box, at, rect);
    }
    SpriteFrameMask mask;
    if (!FrameMask(sprite, FrameOf(at), mask)) return true;
    if (shape->frameCount <= 0 || at.xscale == 0.0f || at.yscale == 0.0f) return false;
    const PointMapper map(at, *shape, true);
    // One pixel per step along the longer axis.
    const bool steep = std::fabs(x2 - x1) < std::fabs(y2 - y1);
    // The walk only counts upwards, so the ends are put in order along the chosen axis.
    if (steep ? y1 > y2 : x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float from = steep ? y1 : x1;
    const float to = steep ? y2 : x2;
    // Only the walked axis is clipped to the box; pixels beside the box on the other axis are left
    // to MaskSolid.
    const double lo = std::max(static_cast<double>(from), static_cast<double>(steep ? box.top : box.left));
    const double hi = std::min(static_cast<double>(to), static_cast<double>(steep ? box.bottom : box.right));
    // A NaN end fails this comparison and is turned away before the conversions to integers, which
    // then stay within the box's int32 range.
    if (!(lo <= hi)) return false;
    const int64_t first = static_cast<int64_t>(std::ceil(lo));
    const int64_t last = static_cast<int64_t>(std::floor(hi));
    for (int64_t i = first; i <= last; ++i) {
        const float t = ToFloat(i);
        // The divisor is the longer extent and so cannot be 0. For a line from (0, 0) to (10, 5),
        // step 4 gives y = 4 * 5 / 10 = 2.
        const float px = steep ? x1 + (t - y1) * (x2 - x1) / (y2 - y1) : t;
        const float py = steep ? t : y1 + (t - x1) * (y2 - y1) / (x2 - x1);
        int32_t col, row;
        map.Map(px, py, col, row);
        if (MaskSolid(mask, col, row)) return true;
    }
    return false;
}

bool MaskedSprites::CollideSprite(int32_t sprite1, const InstanceBBox& box1, const SpritePlacement& at1,
                                  int32_t sprite2, const InstanceBBox& box2, const SpritePlacement& at2) {
    ProfileScope profile(kProfilerSectionPreciseCollision);
    const SpriteShape* shape1 = Find(sprite1);
    const SpriteShape* shape2 = Find(sprite2);
    if (!shape1 || !shape2 || shape1->frameCount <= 0 || shape2->frameCount <= 0) return false;
    if (at1.xscale == 0.0f || at1.yscale == 0.0f || at2.xscale == 0.0f || at2.yscale == 0.0f) return false;
    InstanceBBox area;
    if (!Intersect(box1, box2, area)) return false;

    PairMapper a, b;
    // Fetched before Init, which needs to know whether to size the frame by its mask. A missing
    // mask is no reason to stop here: that sprite counts as solid.
    a.hasMask = FrameMask(sprite1, FrameOf(at1), a.mask);
    b.hasMask = FrameMask(sprite2, FrameOf(at2), b.mask);
    PairMapper::Mode mode = PairMapper::kRotated;
    // One rotated sprite puts both in kRotated, and one scaled sprite puts both in kScaled, so the
    // pair is always compared under a single mapping. The angle must be exactly 0, without the
    // tolerance used by the other pixel tests.
    if (at1.angle == 0.0f && at2.angle == 0.0f) {
        const bool unit = at1.xscale == 1.0f && at1.yscale == 1.0f && at2.xscale == 1.0f && at2.yscale == 1.0f;
        mode = unit ? PairMapper::kIntegers : PairMapper::kScaled;
    }
    a.Init(mode, at1, *shape1);
    b.Init(mode, at2, *shape2);
    // The area lies within both boxes, so pixels outside either are never looked at. b is asked
    // only where a is solid, and the first shared pixel ends the search.
    for (int64_t j = area.top; j <= area.bottom; ++j)
        for (int64_t i = area.left; i <= area.right; ++i)
            if (a.Solid(i, j) && b.Solid(i, j)) return true;
    return false;
}
