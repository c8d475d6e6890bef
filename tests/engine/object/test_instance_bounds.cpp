// Instance bounding boxes and collision tests: box rounding and mirroring,
// the axis-aligned rejections, oriented boxes, the integer ellipse, the
// per-pixel tests over sprite masks, skeleton delegation and the profiler
// markers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/code/VariableNames.h"
#include "engine/object/GarbageCollector.h"
#include "engine/object/Instance.h"
#include "engine/object/InstanceBounds.h"
#include "engine/object/RoomInstances.h"
#include "engine/object/SpriteMaskInterface.h"
#include "engine/platform/MemoryManager.h"

namespace instance_bounds {

// ---------------------------------------------------------------------------
// Fakes

struct FakeSprite {
    SpriteShape shape;
    std::vector<std::vector<uint8_t>> masks;  // one per stored mask; empty: masks not built
};

// Sprites with masks drawn as text rows ('#' solid), plus a scripted skeleton.
struct FakeMaskSprites final : MaskedSprites {
    // Find returns pointers into this map and Add returns a reference into it. A std::map leaves
    // existing entries where they are on insertion, so those stay valid when a test adds a sprite
    // later, as the frame slot test does with index 20.
    std::map<int32_t, FakeSprite> sprites;

    // Calls the instance code made into the per-pixel layer.
    std::vector<SpritePlacement> pairPlacements;
    // Holds x and y of the placement, then x and y of the point, from the last point test. The
    // mask path and the skeleton path both overwrite it, so a test must read it before the next
    // point test.
    std::vector<float> pointArgs;
    // Only the skeleton queries below append here. An empty list therefore shows that no skeleton
    // was asked to decide a collision; box requests are recorded separately.
    std::vector<std::string> calls;

    // Skeleton behaviour.
    int skeletonToken = 0;
    // While this is false, SkeletonBoundingBox leaves its output alone and returns false, and the
    // instance falls back to the box of its sprite.
    bool skeletonGivesBox = false;
    InstanceBBox skeletonBox;
    bool skeletonAnswer = false;
    std::vector<const CInstance*> boxRequests;

    // Registers a sprite, or replaces the one already at that index, and returns the stored entry
    // so that the caller can go on to set masks or the shape kind. Both have to be set after the
    // call, because it resets the shape and drops the masks. A sprite left without masks makes
    // FrameMask answer false.
    FakeSprite& Add(int32_t index, int32_t w, int32_t h, InstanceBBox box, int32_t xo, int32_t yo, bool precise,
                    bool rotated = false, int32_t frames = 1) {
        FakeSprite& s = sprites[index];
        // Starting from a default shape keeps fields that have no parameter here, such as kind,
        // from surviving when an index is added twice.
        s.shape = SpriteShape{};
        s.shape.frameCount = frames;
        s.shape.width = w;
        s.shape.height = h;
        s.shape.bbox = box;
        s.shape.xOrigin = xo;
        s.shape.yOrigin = yo;
        s.shape.precise = precise;
        s.shape.rotatedRect = rotated;
        s.masks.clear();
        return s;
    }
    // A mask from rows of '#' (solid) and '.' (clear).
    static std::vector<uint8_t> Mask(const std::vector<std::string>& rows) {
        // One byte per pixel, row after row: the rows "#." and ".#" give 1, 0, 0, 1. FrameMask
        // reports the width and height of the shape, not those of the text, so the rows must have
        // exactly the declared size or pixels would be read from the wrong place.
        std::vector<uint8_t> bits;
        for (const std::string& r : rows)
            for (char c : r) bits.push_back(c == '#' ? 1 : 0);
        return bits;
    }

    const SpriteShape* Find(int32_t index) override {
        // An unknown index, including the -1 that stands for no sprite, gives null and adds no map
        // entry, which operator[] would do.
        auto it = sprites.find(index);
        return it == sprites.end() ? nullptr : &it->second.shape;
    }
    bool FrameMask(int32_t index, int32_t frame, SpriteFrameMask& out) override {
        auto it = sprites.find(index);
        // Tests both the entry and its masks before anything is indexed. With an empty list the
        // slot helper still returns 0, which would read past the end of the vector.
        if (it == sprites.end() || it->second.masks.empty()) return false;
        const FakeSprite& s = it->second;
        // The frame wraps around the number of stored masks, not around frameCount, so a sprite
        // with a single mask uses it for each frame.
        const auto& m = s.masks[SpriteMask_FrameSlot(frame, static_cast<int32_t>(s.masks.size()))];
        // The result borrows the pixels of the stored vector. It becomes invalid once the masks of
        // this sprite are reassigned or the sprite is added again.
        out = {m.data(), s.shape.width, s.shape.height};
        return true;
    }
    bool CollideSprite(int32_t s1, const InstanceBBox& b1, const SpritePlacement& a1, int32_t s2,
                       const InstanceBBox& b2, const SpritePlacement& a2) override {
        // Two entries per call, first sprite then second, written before the real test runs. The
        // answer still comes from the base class, so recording does not change any result.
        pairPlacements.push_back(a1);
        pairPlacements.push_back(a2);
        return MaskedSprites::CollideSprite(s1, b1, a1, s2, b2, a2);
    }
    bool CollidePoint(int32_t s, const InstanceBBox& b, const SpritePlacement& at, float px, float py) override {
        pointArgs = {at.x, at.y, px, py};
        return MaskedSprites::CollidePoint(s, b, at, px, py);
    }

    // The handle is just the address of an int and is the same for each skeleton sprite. It serves
    // as a non-null token: the fake methods ignore it, and nothing may dereference it as a real
    // skeleton.
    CSkeletonAnimation* CreateSkeleton(int32_t) override {
        return reinterpret_cast<CSkeletonAnimation*>(&skeletonToken);
    }
    bool SkeletonBoundingBox(CSkeletonAnimation*, CInstance* current, const SpritePlacement&,
                             InstanceBBox& out) override {
        // The request is noted before the answer is chosen, so a refused request is recorded as
        // well.
        boxRequests.push_back(current);
        if (skeletonGivesBox) out = skeletonBox;
        return skeletonGivesBox;
    }
    bool SkeletonCollidePoint(CSkeletonAnimation*, const SpritePlacement& at, float px, float py) override {
        calls.push_back("point");
        pointArgs = {at.x, at.y, px, py};
        return skeletonAnswer;
    }
    bool SkeletonCollideSprite(CSkeletonAnimation*, const SpritePlacement&, int32_t sprite, const InstanceBBox&,
                               const SpritePlacement&) override {
        // Records which sprite the skeleton was tested against, for example "sprite 0" for
        // kBlock16. This lets a test tell that the other instance's sprite was passed and not the
        // skeleton's own.
        calls.push_back("sprite " + std::to_string(sprite));
        return skeletonAnswer;
    }
    bool SkeletonCollideSkeleton(CSkeletonAnimation*, const SpritePlacement&, CSkeletonAnimation*,
                                 const SpritePlacement&) override {
        calls.push_back("skeleton");
        return skeletonAnswer;
    }
};

// Stands in for the spatial index and keeps the previous box from each Update call. Adding and
// removing instances does nothing, so tests see only what the box computation reports.
struct RecordingIndex final : SpatialIndex {
    std::vector<InstanceBBox> updates;  // the previous boxes handed over
    int moved = 0;
    void MarkMoved(CInstance*) override { ++moved; }
    void RemoveInstance(CInstance*) override {}
    void AddInstance(CInstance*) override {}
    void Update(CInstance*, const InstanceBBox& previous) override { updates.push_back(previous); }
};

// The profiler hooks are plain functions without a context argument, so their trace goes to a
// global. SetUp empties it, which keeps entries from one test out of the next.
std::vector<std::string> g_profile;
// A push is logged as group/id, such as "6/1", and a pop as the bare word "pop". The nesting can
// therefore be read from the order of the entries.
void ProfilePush(int32_t group, int32_t id) { g_profile.push_back(std::to_string(group) + "/" + std::to_string(id)); }
void ProfilePop() { g_profile.push_back("pop"); }

// Sprite indices used below.
constexpr int32_t kBlock16 = 0;    // 16 x 16, box 0..15, origin (0, 0)
constexpr int32_t kCentred = 1;    // 16 x 16, origin (8, 8)
constexpr int32_t kWide = 2;       // 16 x 8, box 0..15 x 0..7, origin (0, 0)
constexpr int32_t kNoFrames = 3;   // a sprite without frames
constexpr int32_t kRotated = 4;    // 10 x 10, origin (5, 5), asks for oriented boxes
constexpr int32_t kDot = 5;        // 4 x 4 precise, only pixel (0, 0) solid
constexpr int32_t kDiagonal = 6;   // 4 x 4 precise, solid on the diagonal
constexpr int32_t kAntiDiag = 7;   // 4 x 4 precise, solid on the other diagonal
constexpr int32_t kUnbuilt = 8;    // 4 x 4 precise without built masks
constexpr int32_t kBar = 9;        // 4 x 1 precise, every pixel solid
constexpr int32_t kPixel = 10;     // 1 x 1 precise, solid
constexpr int32_t kSkeleton = 11;  // a skeleton sprite

// Installs the fake sprites and index into the engine's global hooks for the length of one test,
// and owns the instances made by Make. Tests may change the global rounding options freely, since
// both SetUp and TearDown put them back to false.
class InstanceBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        Variable_InitTables(0, 0);
        Object_SetInstanceVariableCount(0);
        // Baseline for the leak check in TearDown. It has to be taken before a test makes its
        // first instance, or that instance would be counted as already there.
        m_liveAtStart = GC_LiveCount();
        FastCollision = false;
        FastCollisionCompatibility = false;
        Instance_SetSprites(&sprites);
        SpatialIndex_Set(&index);
        g_profile.clear();

        sprites.Add(kBlock16, 16, 16, {0, 0, 15, 15}, 0, 0, false);
        sprites.Add(kCentred, 16, 16, {0, 0, 15, 15}, 8, 8, false);
        sprites.Add(kWide, 16, 8, {0, 0, 15, 7}, 0, 0, false);
        // Has a normal 16 x 16 box but a frame count of 0, so a refusal to collide can only come
        // from the missing frames and not from the geometry.
        sprites.Add(kNoFrames, 16, 16, {0, 0, 15, 15}, 0, 0, false, false, 0);
        sprites.Add(kRotated, 10, 10, {0, 0, 9, 9}, 5, 5, false, true);
        sprites.Add(kDot, 4, 4, {0, 0, 3, 3}, 0, 0, true).masks = {
            FakeMaskSprites::Mask({"#...", "....", "....", "...."})};
        sprites.Add(kDiagonal, 4, 4, {0, 0, 3, 3}, 0, 0, true).masks = {
            FakeMaskSprites::Mask({"#...", ".#..", "..#.", "...#"})};
        sprites.Add(kAntiDiag, 4, 4, {0, 0, 3, 3}, 0, 0, true).masks = {
            FakeMaskSprites::Mask({"...#", "..#.", ".#..", "#..."})};
        sprites.Add(kUnbuilt, 4, 4, {0, 0, 3, 3}, 0, 0, true);
        sprites.Add(kBar, 4, 1, {0, 0, 3, 0}, 0, 0, true).masks = {FakeMaskSprites::Mask({"####"})};
        sprites.Add(kPixel, 1, 1, {0, 0, 0, 0}, 0, 0, true).masks = {FakeMaskSprites::Mask({"#"})};
        // Marked precise but given no masks. The kind is set on the returned entry because Add has
        // just reset the shape.
        sprites.Add(kSkeleton, 16, 16, {0, 0, 15, 15}, 0, 0, true).shape.kind = kSpriteShapeSkeleton;
    }

    void TearDown() override {
        // Instances are deleted while the fake sprites and index are still installed. The hooks
        // are cleared afterwards, before the fixture members they point to are destroyed.
        for (CInstance* i : m_made) delete i;
        m_made.clear();
        Instance_SetSprites(nullptr);
        SpatialIndex_Set(nullptr);
        Collision_SetProfilerHooks(nullptr, nullptr);
        FastCollision = false;
        FastCollisionCompatibility = false;
        // Fails the test if it leaves more or fewer live objects than it started with, which
        // catches an instance made outside Make and forgotten.
        EXPECT_EQ(GC_LiveCount(), m_liveAtStart);
    }

    // Creates an instance that the fixture deletes in TearDown. Ids count up from 100000 by the
    // size of m_made, so they start over when a test clears that list. A test that deletes an
    // instance itself must also take it out of m_made, or it would be deleted twice.
    CInstance* Make(float x, float y, int32_t sprite) {
        CInstance* i = new CInstance(x, y, 100000 + static_cast<int32_t>(m_made.size()), -1, false);
        m_made.push_back(i);
        i->SetSprite(sprite);
        // Tests write position, scale and angle straight into the fields, which does not mark the
        // box. Marking it here means the first collision test after those writes computes the box
        // from the final values.
        i->instanceFlags |= kInstanceBBoxDirty;
        return i;
    }

    FakeMaskSprites sprites;
    RecordingIndex index;
    std::vector<CInstance*> m_made;
    int32_t m_liveAtStart = 0;
};

// Turns a box into "left,top,right,bottom", so that a failed comparison prints all four edges at
// once.
std::string BoxText(const InstanceBBox& b) {
    return std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
           std::to_string(b.bottom);
}

// ---------------------------------------------------------------------------
// Rounding helpers

TEST_F(InstanceBoundsTest, RoundingHelpersFollowTheOptions) {
    // Ties go to the even neighbour, which is why 2.5 gives 2 while 3.5 gives 4. Rounding halves
    // up would give 3 for the first.
    EXPECT_EQ(Collision_RoundNearest(2.5f), 2);
    EXPECT_EQ(Collision_RoundNearest(3.5f), 4);
    EXPECT_EQ(Collision_RoundNearest(-2.5f), -2);
    EXPECT_EQ(Collision_Truncate(-2.7f), -2);
    // Values that do not fit an int32 all give INT32_MIN: NaN, the infinities, and 3e10, which is
    // beyond the limit of about 2.147e9. The sign does not matter, so a huge positive coordinate
    // also ends up at the negative extreme.
    EXPECT_EQ(Collision_RoundNearest(NAN), INT32_MIN);
    EXPECT_EQ(Collision_Truncate(3e10f), INT32_MIN);
    EXPECT_EQ(Collision_RoundNearest(-INFINITY), INT32_MIN);

    struct Mode {
        bool fast, compat, nearest;
    };
    // All four combinations of the two options. Truncation applies only with fast collision on and
    // compatibility off; the compatibility option has no effect while fast collision is off.
    for (const Mode m : {Mode{false, false, true}, Mode{true, false, false}, Mode{true, true, true},
                         Mode{false, true, true}}) {
        FastCollision = m.fast;
        FastCollisionCompatibility = m.compat;
        EXPECT_EQ(Collision_RoundsToNearest(), m.nearest) << m.fast << m.compat;
        EXPECT_EQ(Collision_RoundEdge(11.5f), m.nearest ? 12 : 11);
    }
}

// ---------------------------------------------------------------------------
// Bounding boxes

struct BoxCase {
    const char* name;
    int32_t sprite;  // -1: none
    float x, y, xscale, yscale, angle;
    bool fastCollision, compat;
    InstanceBBox expected;
};

TEST_F(InstanceBoundsTest, BoundingBoxTable) {
    // Right and bottom are inclusive pixels, so the expected values work out as the rounded outer
    // edge less one. At x = 11.5 a 16 pixel sprite ends at 27.5, which rounds to 28 and gives 27;
    // truncated it gives 27 and then 26. With xscale -1 at x = 100 the sprite spans 84 to 100,
    // giving 84..99. The eighth turn reaches 7.07 either side of 50: 42.93 rounds to 43, and 57.07
    // to 57, less one is 56.
    const BoxCase cases[] = {
        {"no sprite: one pixel at the truncated position", -1, 11.7f, -3.2f, 1, 1, 0, false, false, {11, -3, 11, -3}},
        {"no sprite truncates whatever the rounding rule", -1, 11.7f, 8.9f, 1, 1, 0, false, true, {11, 8, 11, 8}},
        {"rounding to nearest, ties to even", kBlock16, 11.5f, 20.0f, 1, 1, 0, false, false, {12, 20, 27, 35}},
        {"truncation under fast collision", kBlock16, 11.5f, 20.0f, 1, 1, 0, true, false, {11, 20, 26, 35}},
        {"compatibility brings rounding back", kBlock16, 11.5f, 20.0f, 1, 1, 0, true, true, {12, 20, 27, 35}},
        {"mirrored x keeps left <= right", kBlock16, 100.0f, 0.0f, -1, 1, 0, false, false, {84, 0, 99, 15}},
        {"mirrored about a centred origin", kCentred, 100.0f, 50.0f, -1, 1, 0, false, false, {92, 42, 107, 57}},
        {"mirrored y", kBlock16, 0.0f, 100.0f, 1, -1, 0, false, false, {0, 84, 15, 99}},
        {"doubled about the origin", kCentred, 100.0f, 50.0f, 2, 2, 0, false, false, {84, 34, 115, 65}},
        {"quarter turn lifts the sprite above its origin", kWide, 100.0f, 100.0f, 1, 1, 90, false, false,
         {100, 84, 107, 99}},
        {"half turn", kWide, 100.0f, 100.0f, 1, 1, 180, false, false, {84, 92, 99, 99}},
        {"eighth turn about the centre", kRotated, 50.0f, 50.0f, 1, 1, 45, false, false, {43, 43, 56, 56}},
    };
    for (const BoxCase& c : cases) {
        // Both options are assigned for each row, so a row never inherits the rounding rule of the
        // one before it.
        FastCollision = c.fastCollision;
        FastCollisionCompatibility = c.compat;
        CInstance* i = Make(c.x, c.y, c.sprite);
        i->image_xscale = c.xscale;
        i->image_yscale = c.yscale;
        i->image_angle = c.angle;
        i->ComputeBoundingBox(false);
        EXPECT_EQ(BoxText(i->bbox), BoxText(c.expected)) << c.name;
        EXPECT_FALSE(i->instanceFlags & kInstanceBBoxDirty) << c.name;
    }
}

TEST_F(InstanceBoundsTest, BoxTakesThePreciseFlagOfTheCollisionSprite) {
    CInstance* i = Make(0, 0, kBlock16);
    // Sets the flag to the wrong value first. The computation has to clear it for a sprite that is
    // not precise, not merely set it for one that is.
    i->instanceFlags |= kInstancePrecise;
    i->ComputeBoundingBox(false);
    EXPECT_FALSE(i->instanceFlags & kInstancePrecise);

    // The mask sprite, not the drawn one, decides.
    i->SetMaskIndex(kDot);
    i->ComputeBoundingBox(false);
    EXPECT_TRUE(i->instanceFlags & kInstancePrecise);
    EXPECT_EQ(BoxText(i->bbox), "0,0,3,3");

    // The mask index goes first because it takes precedence over the drawn sprite; with kDot still
    // set as mask, removing the sprite alone would leave a collision sprite in place.
    i->SetMaskIndex(-1);
    i->SetSprite(-1);
    i->instanceFlags |= kInstancePrecise;
    i->ComputeBoundingBox(false);
    EXPECT_FALSE(i->instanceFlags & kInstancePrecise);
}

TEST_F(InstanceBoundsTest, SpatialIndexHearsOfTheBoxItHadBefore) {
    CInstance* i = Make(10, 20, kBlock16);
    i->ComputeBoundingBox(true);
    ASSERT_EQ(index.updates.size(), 1u);
    // A new instance starts with an all-zero box, and that is what the first update hands over.
    // The index needs the old box to find where the instance was filed, so it must be captured
    // before the new one is written.
    EXPECT_EQ(BoxText(index.updates[0]), "0,0,0,0");

    i->x = 30;
    i->ComputeBoundingBox(true);
    ASSERT_EQ(index.updates.size(), 2u);
    EXPECT_EQ(BoxText(index.updates[1]), "10,20,25,35");

    // The argument decides whether the index is told. With false the box is recomputed but no
    // third update appears.
    i->ComputeBoundingBox(false);
    EXPECT_EQ(index.updates.size(), 2u);

    // Without a sprite the index is not told.
    i->SetSprite(-1);
    i->ComputeBoundingBox(true);
    EXPECT_EQ(index.updates.size(), 2u);
}

TEST_F(InstanceBoundsTest, RefreshRecomputesOnlyADirtyBox) {
    CInstance* i = Make(10, 20, kBlock16);
    // Make marked the box dirty, so this call computes it and clears the flag. The next call finds
    // the flag clear and returns with the box unchanged, even though x has moved to 50.
    i->RefreshBoundingBox();
    EXPECT_EQ(BoxText(i->bbox), "10,20,25,35");
    i->x = 50;  // moved without telling: the box stays until marked
    i->RefreshBoundingBox();
    EXPECT_EQ(BoxText(i->bbox), "10,20,25,35");
    i->instanceFlags |= kInstanceBBoxDirty;
    i->RefreshBoundingBox();
    EXPECT_EQ(BoxText(i->bbox), "50,20,65,35");
}

TEST_F(InstanceBoundsTest, SkeletonSuppliesTheBoxWhenItHasOne) {
    CInstance* i = Make(10, 20, kSkeleton);
    ASSERT_NE(i->GetSkeleton(), nullptr);
    sprites.skeletonGivesBox = true;
    sprites.skeletonBox = {1, 2, 3, 4};
    // The skeleton's box is taken as it stands, without adding the instance position (10, 20) to
    // it. The precise flag still comes from the sprite, which is why it is checked next to a box
    // the sprite did not supply.
    i->RefreshBoundingBox();
    EXPECT_EQ(BoxText(i->bbox), "1,2,3,4");
    EXPECT_FALSE(i->instanceFlags & kInstanceBBoxDirty);
    EXPECT_TRUE(i->instanceFlags & kInstancePrecise);
    ASSERT_FALSE(sprites.boxRequests.empty());
    // Looks at the last request only, because the number of times the skeleton is asked is not
    // part of what this test fixes.
    EXPECT_EQ(sprites.boxRequests.back(), i);

    // Without skeleton bounds the sprite box is used.
    sprites.skeletonGivesBox = false;
    i->instanceFlags |= kInstanceBBoxDirty;
    i->RefreshBoundingBox();
    EXPECT_EQ(BoxText(i->bbox), "10,20,25,35");
}

// ---------------------------------------------------------------------------
// Shape tests against the box

struct ShapeCase {
    const char* name;
    // Point tests use only the first pair and leave the second at zero. For rectangles and
    // ellipses the pairs are opposite corners, for lines the two ends.
    float x1, y1, x2, y2;
    bool expected;
};

// The instance below: a 16 x 16 block at (10, 20), box 10..25 x 20..35.

TEST_F(InstanceBoundsTest, PointTable) {
    CInstance* i = Make(10, 20, kBlock16);
    // The box behaves as half open in float coordinates: x from 10 up to but not including 26, y
    // from 20 up to but not including 36. So 25.9 still lies in the last column, while 26 is the
    // first value outside.
    const ShapeCase cases[] = {
        {"top-left pixel", 10, 20, 0, 0, true},
        {"inside the last column", 25.9f, 20, 0, 0, true},
        {"on right + 1 is outside", 26, 20, 0, 0, false},
        {"left of the box", 9.99f, 30, 0, 0, false},
        {"on the bottom row", 10, 35, 0, 0, true},
        {"on bottom + 1 is outside", 10, 36, 0, 0, false},
        {"above the box", 15, 19.5f, 0, 0, false},
        {"NaN meets nothing", NAN, 25, 0, 0, false},
    };
    for (const ShapeCase& c : cases) EXPECT_EQ(i->CollidePoint(c.x1, c.y1, false), c.expected) << c.name;
}

TEST_F(InstanceBoundsTest, RectangleTable) {
    CInstance* i = Make(10, 20, kBlock16);
    // Corners may come in either order, so the second row repeats the first with its ends
    // exchanged. Touching column 10 counts, stopping at 9.9 does not, and column 26 is already
    // past the inclusive right edge of 25.
    const ShapeCase cases[] = {
        {"overlapping", 0, 0, 12, 22, true},
        {"the same, corners given the other way", 12, 22, 0, 0, true},
        {"ends on the left column", 0, 25, 10, 30, true},
        {"ends just before it", 0, 25, 9.9f, 30, false},
        {"starts on right + 1", 26, 25, 40, 30, false},
        {"enclosing the box", -100, -100, 100, 100, true},
        {"inside the box", 12, 22, 13, 23, true},
        {"below", 10, 36, 25, 50, false},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(i->CollideRectangle(c.x1, c.y1, c.x2, c.y2, false), c.expected) << c.name;
}

TEST_F(InstanceBoundsTest, LineTableGivesTheSameAnswerBothWays) {
    CInstance* i = Make(40, 20, kBlock16);  // box 40..55 x 20..35
    // Overlapping extents are not enough; the part of the line above the box's columns has to
    // reach its rows. From (0, 0) to (100, 10) the line has y between 4 and 5.5 over columns 40 to
    // 55, well above row 20. From (0, 100) to (100, 30) it is between 72 and 61.5 there, below row
    // 35, although its far end is at 30.
    const ShapeCase cases[] = {
        {"passes above the box after clipping", 0, 0, 100, 10, false},
        {"crosses the box diagonally", 30, 10, 70, 50, true},
        {"vertical through the middle", 50, 0, 50, 100, true},
        {"horizontal below", 0, 40, 100, 40, false},
        {"horizontal through", 0, 30, 100, 30, true},
        {"ends left of the box", 0, 25, 39, 25, false},
        {"steep line clipped into the columns", 45, -1000, 46, 1000, true},
        {"clipped into the columns, below the box", 0, 100, 100, 30, false},
    };
    for (const ShapeCase& c : cases) {
        EXPECT_EQ(i->CollideLine(c.x1, c.y1, c.x2, c.y2, false), c.expected) << c.name;
        // Exchanging the ends must not change the answer, which guards the clipping against
        // depending on the direction of the line.
        EXPECT_EQ(i->CollideLine(c.x2, c.y2, c.x1, c.y1, false), c.expected) << c.name << " (reversed)";
    }
}

TEST_F(InstanceBoundsTest, EllipseTable) {
    CInstance* i = Make(10, 20, kBlock16);  // box 10..25 x 20..35
    // The box corner nearest the ellipse decides. For 0,0 to 12,22 the centre is (6, 11) with
    // radii 6 and 11, and corner (10, 20) gives 0.44 + 0.67 = 1.11, just outside. For 0,0 to 18,30
    // the same corner gives about 0.12, inside. Edges are rounded first, so 30.2 and 30.4 both
    // become 30, and 24.6 to 26.4 becomes 25 to 26, which takes in corner (25, 35).
    const ShapeCase cases[] = {
        {"centred on the box", 5, 15, 30, 40, true},
        {"beside a corner, missing it", 0, 0, 12, 22, false},
        {"beside a corner, reaching it", 0, 0, 18, 30, true},
        {"beside the box on one axis only", 0, 25, 12, 30, true},
        {"zero width after rounding is a rectangle", 30.2f, 0, 30.4f, 100, false},
        {"zero width inside the columns", 15.2f, 0, 15.4f, 100, true},
        {"two pixels wide beside the corner", 25.6f, 35.6f, 27.4f, 37.4f, false},
        {"two pixels wide on the corner", 24.6f, 34.6f, 26.4f, 36.4f, true},
        {"apart", 40, 40, 60, 60, false},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(i->CollideEllipse(c.x1, c.y1, c.x2, c.y2, false), c.expected) << c.name;
}

struct EllipsePointCase {
    InstanceBBox rect;
    int32_t x, y;
    bool expected;
};

TEST_F(InstanceBoundsTest, EllipseContainsPointTable) {
    // The rim counts as inside: in the 0..10 circle, (5, 0) is exactly 5 from the centre. The last
    // row spans the whole int32 range, where right minus left is 4294967295 and does not fit in 32
    // bits, so the extent has to be worked out in a wider type.
    const EllipsePointCase cases[] = {
        {{0, 0, 10, 10}, 5, 5, true},
        {{0, 0, 10, 10}, 5, 0, true},    // on the rim
        {{0, 0, 10, 10}, 0, 0, false},   // corner of the rectangle
        {{0, 0, 10, 10}, 10, 5, true},
        {{10, 0, 0, 10}, 10, 5, true},   // edges in the other order
        {{0, 0, 10, 10}, 11, 5, false},
        // One or two pixels across: no division by zero, the pixels between the edges count.
        {{10, 10, 11, 20}, 10, 15, true},
        {{10, 10, 11, 20}, 11, 20, true},
        {{10, 10, 11, 20}, 12, 15, false},
        {{10, 10, 11, 20}, 10, 21, false},
        {{5, 5, 5, 5}, 5, 5, true},
        {{5, 5, 5, 5}, 6, 5, false},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, 0, true},
    };
    for (const EllipsePointCase& c : cases)
        EXPECT_EQ(Ellipse_ContainsPoint(c.rect, c.x, c.y), c.expected)
            << BoxText(c.rect) << " @ " << c.x << "," << c.y;
}

TEST_F(InstanceBoundsTest, MarkedInstancesAndMissingSpritesCollideWithNothing) {
    CInstance* noSprite = Make(10, 20, -1);
    EXPECT_FALSE(noSprite->CollidePoint(10, 20, false));
    EXPECT_FALSE(noSprite->CollideRectangle(0, 0, 100, 100, false));
    // The box is still brought up to date when the answer is no. Without a sprite it is the single
    // pixel at the position, no longer the zeros a new instance starts with.
    EXPECT_EQ(BoxText(noSprite->bbox), "10,20,10,20");

    CInstance* empty = Make(10, 20, kNoFrames);
    // The point (12, 22) and the shapes below would all meet the box 10..25 x 20..35, so only the
    // zero frame count explains the refusal.
    EXPECT_FALSE(empty->CollidePoint(12, 22, false));
    EXPECT_FALSE(empty->CollideLine(0, 0, 100, 100, false));
    EXPECT_FALSE(empty->CollideEllipse(0, 0, 100, 100, false));

    CInstance* marked = Make(10, 20, kBlock16);
    marked->instanceFlags |= kInstanceMarkedForDestruction;
    EXPECT_FALSE(marked->CollidePoint(12, 22, false));
    EXPECT_FALSE(marked->CollideRectangle(0, 0, 100, 100, false));
    EXPECT_FALSE(marked->CollideLine(0, 0, 100, 100, false));
    EXPECT_FALSE(marked->CollideEllipse(0, 0, 100, 100, false));
}

// ---------------------------------------------------------------------------
// Instance pairs

struct PairCase {
    const char* name;
    int32_t spriteA;
    float ax, ay, angleA;
    int32_t spriteB;
    float bx, by, angleB;
    // Handed to CollideInstance as its second argument. With false, sprites marked precise are
    // still judged by their boxes alone.
    bool precise;
    bool expected;
};

TEST_F(InstanceBoundsTest, InstancePairTable) {
    // Boxes 0..15 and 15..30 share pixel 15, while a start at 16 shares none. The turned 10 x 10
    // squares lie apart when their centres are more than 10 apart along the diagonal: 12 each way
    // is 16.97, 6 each way is 8.49. In row k the diagonal at 10 covers column 10 + k and the other
    // one at 11 covers 14 - k, so they meet at (12, 12). The same diagonal shifted by one column
    // never meets itself.
    const PairCase cases[] = {
        {"overlapping boxes", kBlock16, 0, 0, 0, kBlock16, 10, 10, 0, false, true},
        {"one pixel of overlap", kBlock16, 0, 0, 0, kBlock16, 15, 15, 0, false, true},
        {"touching edges", kBlock16, 0, 0, 0, kBlock16, 16, 0, 0, false, false},
        {"apart", kBlock16, 0, 0, 0, kBlock16, 100, 0, 0, false, false},
        {"a sprite without frames", kBlock16, 0, 0, 0, kNoFrames, 5, 5, 0, false, false},
        // Two diamonds whose boxes overlap at the corners but whose shapes do not.
        {"rotated boxes apart", kRotated, 50, 50, 45, kRotated, 62, 62, 45, false, false},
        {"rotated boxes meeting", kRotated, 50, 50, 45, kRotated, 56, 56, 45, false, true},
        {"box test alone ignores the rotation", kCentred, 50, 50, 45, kCentred, 64, 64, 45, false, true},
        // Crossing diagonals share no pixel when the masks are shifted by one column.
        {"precise masks apart", kDiagonal, 10, 10, 0, kDiagonal, 11, 10, 0, true, false},
        {"precise masks meeting", kDiagonal, 10, 10, 0, kAntiDiag, 11, 10, 0, true, true},
        {"not precise: the boxes decide", kDiagonal, 10, 10, 0, kDiagonal, 11, 10, 0, false, true},
        {"unbuilt masks against no solid pixel", kUnbuilt, 10, 10, 0, kDot, 8, 8, 0, true, false},
        {"unbuilt masks count every pixel", kUnbuilt, 10, 10, 0, kPixel, 13, 13, 0, true, true},
    };
    for (const PairCase& c : cases) {
        CInstance* a = Make(c.ax, c.ay, c.spriteA);
        CInstance* b = Make(c.bx, c.by, c.spriteB);
        a->image_angle = c.angleA;
        b->image_angle = c.angleB;
        EXPECT_EQ(a->CollideInstance(b, c.precise), c.expected) << c.name;
        EXPECT_EQ(b->CollideInstance(a, c.precise), c.expected) << c.name << " (swapped)";
        // Instances are removed after each row. Clearing m_made keeps TearDown from deleting them
        // a second time.
        delete a;
        delete b;
        m_made.clear();
    }
}

TEST_F(InstanceBoundsTest, InstanceNeverCollidesWithItselfOrMarkedOnes) {
    CInstance* a = Make(0, 0, kBlock16);
    CInstance* b = Make(5, 5, kBlock16);
    EXPECT_FALSE(a->CollideInstance(a, false));
    EXPECT_FALSE(a->CollideInstance(nullptr, false));
    // A mark on either side stops the test, so the pair is checked both with the marked instance
    // as the argument and as the caller.
    b->instanceFlags |= kInstanceMarkedForDestruction;
    EXPECT_FALSE(a->CollideInstance(b, false));
    EXPECT_FALSE(b->CollideInstance(a, false));
}

TEST_F(InstanceBoundsTest, PixelTestsGetPositionsRoundedUnderTheRule) {
    CInstance* a = Make(10.5f, 11.5f, kDot);
    CInstance* b = Make(10, 10, kBlock16);
    // Only one of the two sprites is precise, and that is enough to reach the per-pixel layer. The
    // first recorded placement belongs to the caller, here at (10.5, 11.5).
    a->CollideInstance(b, true);
    ASSERT_EQ(sprites.pairPlacements.size(), 2u);
    EXPECT_EQ(sprites.pairPlacements[0].x, 10.0f);  // ties to even
    EXPECT_EQ(sprites.pairPlacements[0].y, 12.0f);

    sprites.pairPlacements.clear();
    // With truncation in force the placement is passed on unrounded, so the pixel test sees 10.5
    // and not 10. The box is marked dirty afterwards because changing an option does not recompute
    // boxes that already exist.
    FastCollision = true;
    a->instanceFlags |= kInstanceBBoxDirty;
    a->CollideInstance(b, true);
    ASSERT_EQ(sprites.pairPlacements.size(), 2u);
    EXPECT_EQ(sprites.pairPlacements[0].x, 10.5f);
    EXPECT_EQ(sprites.pairPlacements[0].y, 11.5f);

    // The point itself always goes rounded to nearest.
    FastCollision = false;
    a->instanceFlags |= kInstanceBBoxDirty;
    a->CollidePoint(11.5f, 12.4f, true);
    ASSERT_EQ(sprites.pointArgs.size(), 4u);
    EXPECT_EQ(sprites.pointArgs[2], 12.0f);
    EXPECT_EQ(sprites.pointArgs[3], 12.0f);
}

// ---------------------------------------------------------------------------
// Precise shape tests through the masks

TEST_F(InstanceBoundsTest, PreciseShapeTestsReadTheMask) {
    CInstance* dot = Make(10, 20, kDot);  // box 10..13 x 20..23, only (10, 20) solid
    struct Case {
        const char* name;
        bool result;
        bool expected;
    };
    // The collision calls run while the table is being built; the loop below only compares. On the
    // diagonal rows the solid pixel (10, 20) has x - y = -10. The line from (8, 18) keeps that
    // difference and hits it, while the one from (11, 20) has -9 and passes beside it.
    const Case cases[] = {
        {"point on the position maps to pixel (0, 0)", dot->CollidePoint(10, 20, true), true},
        {"point on a clear pixel", dot->CollidePoint(11, 20, true), false},
        {"clear pixel without precise", dot->CollidePoint(11, 20, false), true},
        {"rectangle over clear pixels", dot->CollideRectangle(11, 21, 20, 30, true), false},
        {"rectangle over the solid pixel", dot->CollideRectangle(0, 0, 10, 20, true), true},
        {"horizontal line on the solid row", dot->CollideLine(0, 20, 30, 20, true), true},
        {"horizontal line on a clear row", dot->CollideLine(0, 21, 30, 21, true), false},
        {"diagonal line through the solid pixel", dot->CollideLine(8, 18, 14, 24, true), true},
        {"diagonal line past it", dot->CollideLine(11, 20, 14, 23, true), false},
        {"ellipse around the solid pixel", dot->CollideEllipse(8, 18, 12, 22, true), true},
        {"ellipse over clear pixels", dot->CollideEllipse(11, 21, 15, 25, true), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;

    // Without built masks the box result stands.
    CInstance* unbuilt = Make(10, 20, kUnbuilt);
    // FrameMask answers false for this sprite. Each shape here reaches into the box 10..13 x
    // 20..23, and that alone has to be enough even though precise is requested.
    EXPECT_TRUE(unbuilt->CollidePoint(13, 23, true));
    EXPECT_TRUE(unbuilt->CollideRectangle(13, 23, 20, 30, true));
    EXPECT_TRUE(unbuilt->CollideLine(13, 0, 13, 100, true));
    EXPECT_TRUE(unbuilt->CollideEllipse(11, 21, 15, 25, true));
}

TEST_F(InstanceBoundsTest, MirroredSpriteCoversTheColumnsItIsDrawnOn) {
    // A four-pixel bar with xscale -1 at x = 10 is drawn over columns 6 to 9.
    const SpritePlacement bar{0, 10, 0, -1, 1, 0};
    // Wider than the bar on purpose of the check: columns 5, 10 and 11 pass the box and must be
    // turned down by the mask. Column 4 lies outside the box as well.
    const InstanceBBox barBox{5, 0, 11, 0};
    for (int32_t column = 4; column <= 11; ++column) {
        const SpritePlacement probe{0, static_cast<float>(column), 0, 1, 1, 0};
        const InstanceBBox probeBox{column, 0, column, 0};
        // Mask pixel p lands on column 9 - p, so pixels 0 to 3 cover 9 down to 6. Being off by one
        // in the mirrored mapping would shift this to 7..10 and fail at both ends.
        EXPECT_EQ(sprites.CollideSprite(kBar, barBox, bar, kPixel, probeBox, probe), column >= 6 && column <= 9)
            << "column " << column;
    }
}

TEST_F(InstanceBoundsTest, PixelTestsRefuseZeroScales) {
    // Only xscale is zero. At scale 1 the solid pixel of kDot would sit exactly at (10, 10),
    // inside the box, so the false answers come from the scale and not from a missed position.
    const SpritePlacement flat{0, 10, 10, 0, 1, 0};
    const InstanceBBox box{0, 0, 20, 20};
    EXPECT_FALSE(sprites.CollidePoint(kDot, box, flat, 10, 10));
    EXPECT_FALSE(sprites.CollideRectangle(kDot, box, flat, box));
    EXPECT_FALSE(sprites.CollideEllipse(kDot, box, flat, box));
    EXPECT_FALSE(sprites.CollideLine(kDot, box, flat, 0, 0, 20, 15));
    EXPECT_FALSE(sprites.CollideSprite(kDot, box, flat, kDot, box, SpritePlacement{0, 10, 10, 1, 1, 0}));
}

TEST_F(InstanceBoundsTest, FrameSlotsWrapAroundTheMaskCount) {
    // The slot is always within the stored masks: -1 of 4 gives 3, where a plain remainder would
    // be negative. INT32_MIN leaves a remainder of -2 by 3 and so gives 1. A count of 0 returns 0
    // without dividing.
    EXPECT_EQ(SpriteMask_FrameSlot(5, 4), 1);
    EXPECT_EQ(SpriteMask_FrameSlot(-1, 4), 3);
    EXPECT_EQ(SpriteMask_FrameSlot(3, 1), 0);
    EXPECT_EQ(SpriteMask_FrameSlot(3, 0), 0);
    EXPECT_EQ(SpriteMask_FrameSlot(INT32_MIN, 3), 1);

    // Frame 1 of a two-mask sprite uses its own mask.
    sprites.Add(20, 2, 1, {0, 0, 1, 0}, 0, 0, true, false, 2).masks = {FakeMaskSprites::Mask({"#."}),
                                                                     FakeMaskSprites::Mask({".#"})};
    CInstance* i = Make(0, 0, 20);
    EXPECT_TRUE(i->CollidePoint(0, 0, true));
    EXPECT_FALSE(i->CollidePoint(1, 0, true));
    // The fraction is dropped, so 1.5 selects frame 1. Rounding to nearest would give 2, which
    // wraps to mask 0 and would fail both checks below.
    i->image_index = 1.5f;
    EXPECT_FALSE(i->CollidePoint(0, 0, true));
    EXPECT_TRUE(i->CollidePoint(1, 0, true));
}

// ---------------------------------------------------------------------------
// Oriented boxes

TEST_F(InstanceBoundsTest, OrientedBoxFromInstance) {
    CInstance* i = Make(10, 20, kWide);
    OrientedBox box = OrientedBox_FromInstance(i);
    // Corners lie on the outer edges of the pixels, half a pixel before the position: 16 columns
    // starting at 10 run from 9.5 to 25.5, and 8 rows from 19.5 to 27.5.
    const double flat[4][2] = {{9.5, 19.5}, {25.5, 19.5}, {25.5, 27.5}, {9.5, 27.5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(box.corner[k].x, flat[k][0], 1e-9) << k;
        EXPECT_NEAR(box.corner[k].y, flat[k][1], 1e-9) << k;
    }
    // Nothing is marked dirty here, since the oriented box is built from the instance's fields and
    // not from its stored box. The turn is about corner 0 at (9.5, 19.5), and y grows downwards,
    // so the 16 pixel side now points up to 3.5. The looser tolerance below allows for rounding in
    // the sine and cosine.
    i->image_angle = 90;
    box = OrientedBox_FromInstance(i);
    const double turned[4][2] = {{9.5, 19.5}, {9.5, 3.5}, {17.5, 3.5}, {17.5, 19.5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(box.corner[k].x, turned[k][0], 1e-5) << k;
        EXPECT_NEAR(box.corner[k].y, turned[k][1], 1e-5) << k;
    }
    const OrientedBoxAxes axes = OrientedBox_Axes(box);
    EXPECT_NEAR(std::hypot(axes.axis[0].x, axes.axis[0].y), 1.0, 1e-6);
    EXPECT_NEAR(std::hypot(axes.axis[1].x, axes.axis[1].y), 1.0, 1e-6);
}

// A square turned by 45 degrees, with its corners r from the centre.
OrientedBox Diamond(double cx, double cy, double r) {
    // Corners go round the shape from the top through the right, bottom and left. They must stay
    // in such an order, because neighbouring entries form the edges.
    return OrientedBox{{{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}}};
}

TEST_F(InstanceBoundsTest, OrientedBoxOverlapTable) {
    struct Case {
        const char* name;
        OrientedBox a, b;
        bool expected;
    };
    const OrientedBox unit = OrientedBox_FromRect(0, 0, 10, 10);
    // All corners coincide, so its edges have no length and give no direction to test along. It
    // lies in the middle of the unit box and is still expected to meet nothing.
    const OrientedBox collapsed{{{5, 5}, {5, 5}, {5, 5}, {5, 5}}};
    // Shared edges and corners do not count, unlike the inclusive pixel boxes. The diamond at (14,
    // 14) extends from 9 to 19 and so overlaps the square on both x and y; only its slanted edges
    // separate them. Corner (10, 10) is 4 + 4 = 8 from its centre against a reach of 5, while from
    // (12, 12) it is 4.
    const Case cases[] = {
        {"sharing an edge", unit, OrientedBox_FromRect(10, 0, 20, 10), false},
        {"sharing a corner", unit, OrientedBox_FromRect(10, 10, 20, 20), false},
        {"overlapping by a sliver", unit, OrientedBox_FromRect(9.9, 0, 20, 10), true},
        {"one inside the other", unit, OrientedBox_FromRect(2, 2, 3, 3), true},
        {"diamond off the corner", unit, Diamond(14, 14, 5), false},
        {"diamond over the corner", unit, Diamond(12, 12, 5), true},
        {"a collapsed box meets nothing", unit, collapsed, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrientedBox_Overlap(c.a, c.b), c.expected) << c.name;
        EXPECT_EQ(OrientedBox_Overlap(c.b, c.a), c.expected) << c.name << " (swapped)";
    }
}

TEST_F(InstanceBoundsTest, OrientedBoxPointAndLineTable) {
    const OrientedBox box = Diamond(0, 0, 10);
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        bool point, line;  // the first end as a point; the whole line
    };
    // A point is inside when |x| + |y| is below 10: (5, 5) is exactly on the edge and does not
    // count, (4.9, 4.9) gives 9.8 and does. The line past the corner keeps x + y = 12 along its
    // whole length, so it stays outside. Lines of zero length answer as the point does.
    const Case cases[] = {
        {"centre", 0, 0, 0, 0, true, true},
        {"on an edge", 5, 5, 5, 5, false, false},
        {"just inside an edge", 4.9, 4.9, 4.9, 4.9, true, true},
        {"outside the diamond, inside its box", 8, 8, 8, 8, false, false},
        {"line through from outside", -20, 0, 20, 0, false, true},
        {"line past the corner", 6, 6, 20, -8, false, false},
        {"line touching an edge from outside", 0, 10, 10, 0, false, false},
        {"line ending inside", 20, 20, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrientedBox_ContainsPoint(box, c.x1, c.y1), c.point) << c.name;
        EXPECT_EQ(OrientedBox_CrossesLine(box, c.x1, c.y1, c.x2, c.y2), c.line) << c.name;
        EXPECT_EQ(OrientedBox_CrossesLine(box, c.x2, c.y2, c.x1, c.y1), c.line) << c.name << " (reversed)";
    }
}

TEST_F(InstanceBoundsTest, OrientedBoxEllipseTable) {
    const OrientedBox box = OrientedBox_FromRect(0, 0, 10, 10);
    struct Case {
        const char* name;
        double cx, cy, rx, ry;
        bool expected;
    };
    // The radius has to exceed the distance to the box. From x = 20 the side at 10 is 10 away, so
    // 10.5 reaches it and 9.5 does not. With zero width the ellipse at y = -3 runs from -8 to 2
    // and crosses the top edge, while the one at -6 ends at -1.
    const Case cases[] = {
        {"wide ellipse reaching the box", 20, 5, 10.5, 2, true},
        {"wide ellipse short of it", 20, 5, 9.5, 2, false},
        {"tall ellipse reaching it", 5, -5, 1, 5.5, true},
        {"tall ellipse short of it", 5, -5, 1, 4.5, false},
        {"circle inside", 5, 5, 2, 2, true},
        {"negative radii are sizes", 20, 5, -10.5, -2, true},
        // Collapsed ellipses are segments, tested without dividing by zero.
        {"zero width, crossing the top edge", 5, -3, 0, 5, true},
        {"zero width, above the box", 5, -6, 0, 5, false},
        {"zero height, crossing the side", 12, 5, 4, 0, true},
        {"a point inside", 5, 5, 0, 0, true},
        {"a point outside", 15, 5, 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrientedBox_MeetsEllipse(box, c.cx, c.cy, c.rx, c.ry), c.expected) << c.name;
}

TEST_F(InstanceBoundsTest, RotatedRectangleSpritesUseTheOrientedBox) {
    CInstance* i = Make(50, 50, kRotated);  // a 10 x 10 square about its centre
    i->image_angle = 45;                     // now a diamond of half-diagonal 7.07
    i->RefreshBoundingBox();
    EXPECT_EQ(BoxText(i->bbox), "43,43,56,56");
    // Inside the box but off the diamond.
    EXPECT_FALSE(i->CollidePoint(44, 44, false));
    // These shapes overlap the pixel box, whose corner is at 43, but the slanted edge there runs
    // where x + y is about 91.9. The nearest corner of this rectangle, (45, 45), adds up to 90
    // only.
    EXPECT_FALSE(i->CollideRectangle(43, 43, 45, 45, false));
    EXPECT_FALSE(i->CollideLine(43, 45, 45, 43, false));
    EXPECT_FALSE(i->CollideEllipse(41, 41, 46, 46, false));
    // On the diamond.
    EXPECT_TRUE(i->CollidePoint(49.5f, 49.5f, false));
    // Near the left tip of the diamond, which sits at about x = 42.4 on the middle row 49.5. Here
    // the shape lies inside the turned square as well as the pixel box.
    EXPECT_TRUE(i->CollideRectangle(43, 48, 45, 50, false));
    EXPECT_TRUE(i->CollideLine(43, 49, 56, 49, false));
    EXPECT_TRUE(i->CollideEllipse(40, 45, 48, 53, false));
}

// ---------------------------------------------------------------------------
// Skeletons

TEST_F(InstanceBoundsTest, SkeletonInstancesLetTheSkeletonDecide) {
    CInstance* skel = Make(10, 10, kSkeleton);
    CInstance* block = Make(12, 12, kBlock16);
    sprites.skeletonAnswer = false;

    // Not precise: the boxes decide and the skeleton is not asked.
    EXPECT_TRUE(skel->CollideInstance(block, false));
    EXPECT_TRUE(sprites.calls.empty());

    // The boxes 10..25 and 12..27 overlap, so the request gets as far as the skeleton, and its
    // refusal overrides the boxes. Exactly one call shows it is asked once.
    EXPECT_FALSE(skel->CollideInstance(block, true));
    ASSERT_EQ(sprites.calls.size(), 1u);
    EXPECT_EQ(sprites.calls[0], "sprite " + std::to_string(kBlock16));

    // Asked from the other side, the skeleton still decides.
    sprites.skeletonAnswer = true;
    EXPECT_TRUE(block->CollideInstance(skel, true));
    EXPECT_EQ(sprites.calls.back(), "sprite " + std::to_string(kBlock16));

    // With a skeleton on both sides the skeleton-to-skeleton query is used instead of a sprite
    // index.
    CInstance* other = Make(15, 15, kSkeleton);
    EXPECT_TRUE(skel->CollideInstance(other, true));
    EXPECT_EQ(sprites.calls.back(), "skeleton");

    // Point tests pass the exact position to the skeleton.
    skel->x = 10.5f;
    skel->instanceFlags |= kInstanceBBoxDirty;
    EXPECT_TRUE(skel->CollidePoint(12.25f, 13.5f, true));
    EXPECT_EQ(sprites.calls.back(), "point");
    EXPECT_EQ(sprites.pointArgs, (std::vector<float>{10.5f, 10.0f, 12.25f, 13.5f}));
}

// With a mask the sprites decide a pair, but a dirty box is refreshed as for
// every other test: the skeleton gives it, in the pair test as in the point test.
TEST_F(InstanceBoundsTest, ASkeletonWithAMaskGivesThePairTestTheSkeletonsBox) {
    CInstance* skel = Make(10, 10, kSkeleton);
    skel->SetMaskIndex(kBlock16);  // its mask box: 10..25
    CInstance* block = Make(40, 10, kBlock16);  // 40..55
    sprites.skeletonGivesBox = true;
    // Reaches column 45 and so overlaps the block at 40..55, which the mask box ending at 25 does
    // not. A true result below is therefore possible only with the skeleton's box.
    sprites.skeletonBox = {0, 0, 45, 30};
    for (bool fromSkeleton : {true, false}) {
        SCOPED_TRACE(fromSkeleton);
        // Both boxes are marked again for each direction; otherwise the second pass would reuse
        // the box computed in the first and prove nothing about who refreshes it.
        skel->instanceFlags |= kInstanceBBoxDirty;
        block->instanceFlags |= kInstanceBBoxDirty;
        CInstance* self = fromSkeleton ? skel : block;
        CInstance* other = fromSkeleton ? block : skel;
        EXPECT_TRUE(self->CollideInstance(other, false));
        EXPECT_EQ(BoxText(skel->bbox), "0,0,45,30");
        EXPECT_TRUE(sprites.calls.empty()) << "the skeleton does not decide the pair";
    }
    skel->instanceFlags |= kInstanceBBoxDirty;
    // Column 44 is inside the skeleton's box but beyond the mask box, so the point test shows the
    // same choice of box as the pair test.
    EXPECT_TRUE(skel->CollidePoint(44.0f, 20.0f, false));
}

// ---------------------------------------------------------------------------
// Profiler

TEST_F(InstanceBoundsTest, ProfilerMarksThePairTestAndTheBox) {
    CInstance* a = Make(0, 0, kBlock16);
    CInstance* b = Make(5, 5, kBlock16);
    Collision_SetProfilerHooks(ProfilePush, ProfilePop);
    EXPECT_TRUE(a->CollideInstance(b, false));
    // The pair marker 6/1 encloses one 6/2 marker for each box, since both instances are still
    // dirty from Make. The final pop closes the pair, so pushes and pops balance.
    EXPECT_EQ(g_profile, (std::vector<std::string>{"6/1", "6/2", "pop", "6/2", "pop", "pop"}));

    g_profile.clear();
    Collision_SetProfilerHooks(nullptr, nullptr);
    // Marking one box dirty makes the call recompute it, so both kinds of marker would be due
    // here. The empty trace shows that null hooks switch them off without upsetting the test
    // itself.
    a->instanceFlags |= kInstanceBBoxDirty;
    EXPECT_TRUE(a->CollideInstance(b, false));
    EXPECT_TRUE(g_profile.empty());
}

}  // namespace instance_bounds
