// Path resources: the new path, straight and smooth nodes, length, time and
// positions, point edits, transforms about the box centre, the PATH entry
// reader on good and corrupt bytes, and the drawn line strip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Transform.h"
#include "engine/path/PathResource.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_path_resource {

// Entry copies this struct byte for byte as a 12-byte point, so it must stay three floats in this
// order with nothing added.
struct P {
    float x, y, speed;
};

// Precision is not set, so a new path keeps its default of 4. Kind 0 is straight and 1 is smooth.
void Fill(PathResource& path, std::initializer_list<P> points, bool closed, int32_t kind = 0) {
    path.SetClosed(closed);
    path.SetKind(kind);
    for (const P& p : points) path.AddPoint(p.x, p.y, p.speed);
}

// The argument `t` is a fraction of the path's length, from 0 at the start to 1 at the end, and
// not a point index or a time.
void ExpectAt(const PathResource& path, float t, float x, float y, float speed) {
    const PathSample s = path.GetPosition(t);
    EXPECT_NEAR(s.x, x, 1e-3) << "t=" << t;
    EXPECT_NEAR(s.y, y, 1e-3) << "t=" << t;
    EXPECT_NEAR(s.speed, speed, 1e-3) << "t=" << t;
}

// This reads the points as they were given. The nodes computed from them are a separate list,
// reached through GetNode, and on a smooth path the two differ.
void ExpectPoint(const PathResource& path, int32_t n, float x, float y, float speed) {
    const PathPoint& p = path.GetPoint(n);
    EXPECT_NEAR(p.x, x, 1e-3) << "point " << n;
    EXPECT_NEAR(p.y, y, 1e-3) << "point " << n;
    EXPECT_NEAR(p.speed, speed, 1e-3) << "point " << n;
}

TEST(PathResource, ANewPathIsClosedStraightPrecisionFourAndEmpty) {
    PathResource path;
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetKind(), 0);
    EXPECT_EQ(path.GetPrecision(), 4);
    EXPECT_EQ(path.GetNumber(), 0);
    EXPECT_EQ(path.GetNodeCount(), 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
    EXPECT_EQ(path.GetTime(), 0.0f);
    // Without nodes, every `t` gives the origin at speed 100, inside the range or not, so a
    // follower still gets a usable speed.
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) ExpectAt(path, t, 0, 0, 100);
    // Path following sees the same through the geometry interface.
    const PathGeometry& geometry = path;
    EXPECT_EQ(geometry.Length(), 0.0f);
    EXPECT_EQ(geometry.Position(0.5f).speed, 100.0f);
}

TEST(PathResource, AClosedStraightSquareHasFiveNodesAndGoesRoundIt) {
    PathResource path;
    Fill(path, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, true);
    // A closed path repeats its first node at the end, so four points give five nodes and the way
    // back to the start counts towards the length.
    EXPECT_EQ(path.GetNodeCount(), 5);
    EXPECT_FLOAT_EQ(path.GetLength(), 400.0f);
    EXPECT_FLOAT_EQ(path.GetTime(), 400.0f);
    // The fraction is multiplied by the length of 400: 0.125 is 50 pixels, halfway along the first
    // side, and 0.875 is 350 pixels, halfway up the last side at (0, 50). Values below 0 and above
    // 1 are held to the ends, which on a closed path are the same place.
    struct Case {
        float t, x, y;
    } const cases[] = {{0.0f, 0, 0}, {0.125f, 50, 0}, {0.25f, 100, 0}, {0.5f, 100, 100},
                       {0.875f, 0, 50}, {1.0f, 0, 0}, {-3.0f, 0, 0}, {7.0f, 0, 0}};
    for (const Case& c : cases) ExpectAt(path, c.t, c.x, c.y, 100);
    for (int32_t i = 0; i < path.GetNodeCount(); ++i)
        EXPECT_FLOAT_EQ(path.GetNode(i)->distance, 100.0f * static_cast<float>(i)) << i;
    EXPECT_EQ(path.GetNode(5), nullptr);
    EXPECT_EQ(path.GetNode(-1), nullptr);
}

TEST(PathResource, AnOpenLineTakesTimeByItsMeanSpeed) {
    PathResource path;
    Fill(path, {{0, 0, 100}, {100, 0, 50}}, false);
    EXPECT_EQ(path.GetNodeCount(), 2);
    EXPECT_FLOAT_EQ(path.GetLength(), 100.0f);
    // Speed is a percentage, and a leg takes its length divided by its mean speed: 100 / 0.75 =
    // 133.33. On the square above, speed 100 makes time and length equal.
    EXPECT_NEAR(path.GetTime(), 133.33f, 0.01f);
    EXPECT_FLOAT_EQ(path.GetSpeed(0.5f), 75.0f);
    EXPECT_FLOAT_EQ(path.GetX(0.25f), 25.0f);
    EXPECT_FLOAT_EQ(path.GetY(0.25f), 0.0f);
}

TEST(PathResource, SettingsAreHeldToTheirRanges) {
    // Only 1 selects the smooth kind; any other number becomes straight and is not clamped to the
    // nearest kind, so 5 gives 0.
    struct Case {
        int32_t asked, kind;
    } const kinds[] = {{0, 0}, {1, 1}, {5, 0}, {-1, 0}, {2, 0}};
    for (const Case& c : kinds) {
        PathResource path;
        path.SetKind(c.asked);
        EXPECT_EQ(path.GetKind(), c.kind) << c.asked;
    }
    // Precision is clamped to 0..8. It controls how often a smooth corner is subdivided, so the
    // upper limit also bounds the number of nodes.
    struct Precision {
        int32_t asked, stored;
    } const precisions[] = {{12, 8}, {8, 8}, {0, 0}, {-5, 0}, {3, 3}, {std::numeric_limits<int32_t>::max(), 8}};
    for (const Precision& c : precisions) {
        PathResource path;
        path.SetPrecision(c.asked);
        EXPECT_EQ(path.GetPrecision(), c.stored) << c.asked;
    }
}

TEST(PathResource, PointsOutsideTheListReadAsTheConstantPoint) {
    PathResource path;
    path.AddPoint(5, 6, 70);
    // An index outside the list reads as (0, 0) with speed 1, unlike a position on an empty path,
    // which has speed 100. Index 1 is the first one past the single point.
    for (int32_t n : {-1, 1, 100, std::numeric_limits<int32_t>::min()}) ExpectPoint(path, n, 0, 0, 1);
    ExpectPoint(path, 0, 5, 6, 70);
}

TEST(PathResource, AnOpenSmoothPathOfTwoPointsIsTheStraightLine) {
    // With only two points there is no corner to round, so precision must make no difference, not
    // even 0 or the maximum.
    for (int32_t precision : {0, 4, 8}) {
        PathResource smooth, straight;
        Fill(smooth, {{10, 20, 100}, {110, 20, 50}}, false, 1);
        smooth.SetPrecision(precision);
        Fill(straight, {{10, 20, 100}, {110, 20, 50}}, false, 0);
        EXPECT_EQ(smooth.GetNodeCount(), 2) << precision;
        EXPECT_FLOAT_EQ(smooth.GetLength(), straight.GetLength());
        EXPECT_FLOAT_EQ(smooth.GetTime(), straight.GetTime());
        for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
            const PathSample a = smooth.GetPosition(t), b = straight.GetPosition(t);
            EXPECT_FLOAT_EQ(a.x, b.x);
            EXPECT_FLOAT_EQ(a.y, b.y);
            EXPECT_FLOAT_EQ(a.speed, b.speed);
        }
    }
}

TEST(PathResource, SmoothCornersAreRoundedShorterThanTheStraightOnes) {
    PathResource straight, smooth;
    Fill(straight, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, false, 0);
    Fill(smooth, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, false, 1);
    EXPECT_GT(smooth.GetNodeCount(), 3);
    EXPECT_LT(smooth.GetLength(), straight.GetLength());
    // The first and last nodes are the open path's ends; the corner's middle is
    // the quadratic's midpoint (S + 2Q + E) / 4 of (50,0), (100,0), (100,50).
    ExpectAt(smooth, 0.0f, 0, 0, 100);
    ExpectAt(smooth, 1.0f, 100, 100, 100);
    // Which node holds the midpoint depends on the order of subdivision, so all the nodes are
    // searched instead of fixing an index.
    bool midpoint = false;
    for (int32_t i = 0; i < smooth.GetNodeCount(); ++i) {
        const PathNode* n = smooth.GetNode(i);
        midpoint = midpoint || (std::fabs(n->x - 87.5f) < 1e-4f && std::fabs(n->y - 12.5f) < 1e-4f);
        // A node's distance is the length walked up to it, so it may stay equal from one node to
        // the next but never fall.
        if (i > 0) {
            EXPECT_GE(n->distance, smooth.GetNode(i - 1)->distance);
        }
    }
    EXPECT_TRUE(midpoint);
    // Precision 0 leaves an open smooth path the line from its first to last point.
    smooth.SetPrecision(0);
    // With no subdivision the corner adds nothing and only the two end nodes remain, joined by the
    // diagonal of a 100-pixel square.
    EXPECT_EQ(smooth.GetNodeCount(), 2);
    EXPECT_NEAR(smooth.GetLength(), std::sqrt(2.0f) * 100.0f, 1e-3);
}

TEST(PathResource, AClosedSmoothPathWithoutNodesAddsNoClosingCopy) {
    PathResource path;
    Fill(path, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, true, 1);
    EXPECT_GT(path.GetNodeCount(), 3);
    const PathNode first = *path.GetNode(0);
    const PathNode last = *path.GetNode(path.GetNodeCount() - 1);
    // These are exact comparisons: the closing node is a copy of the first one, not a point
    // computed again that might differ by rounding.
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    path.SetPrecision(0);
    // The three points are still there, but a closed smooth path has no end nodes of its own, so
    // without subdivision no node is left. It then has length 0 and reads like an empty path.
    EXPECT_EQ(path.GetNodeCount(), 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
    ExpectAt(path, 0.5f, 0, 0, 100);
}

TEST(PathResource, PointEditsRecomputeAndIgnoreBadIndices) {
    PathResource path;
    path.SetClosed(false);
    EXPECT_EQ(path.AddPoint(0, 0, 100), 0);
    EXPECT_EQ(path.AddPoint(100, 0, 100), 1);
    EXPECT_FLOAT_EQ(path.GetLength(), 100.0f);
    path.InsertPoint(1, 50, 50, 100);  // between the two
    ASSERT_EQ(path.GetNumber(), 3);
    ExpectPoint(path, 1, 50, 50, 100);
    // The inserted point makes two legs of sqrt(50 * 50 + 50 * 50), about 70.7 each. The length is
    // right at once, with no separate call to recompute it.
    EXPECT_NEAR(path.GetLength(), 2.0f * std::sqrt(5000.0f), 1e-3);
    path.ChangePoint(1, 50, 0, 40);
    ExpectPoint(path, 1, 50, 0, 40);
    EXPECT_FLOAT_EQ(path.GetLength(), 100.0f);
    path.DeletePoint(0);
    ASSERT_EQ(path.GetNumber(), 2);
    ExpectPoint(path, 0, 50, 0, 40);
    // Deleting point 0 moves the others down, so the changed point becomes the first and 50 pixels
    // remain up to x = 100.
    EXPECT_FLOAT_EQ(path.GetLength(), 50.0f);

    // Out of range: nothing changes.
    path.InsertPoint(-1, 9, 9, 9);
    // The path has two points here, so 3 is past even the end position. For ChangePoint and
    // DeletePoint below, 2 is the first bad index.
    path.InsertPoint(3, 9, 9, 9);
    path.ChangePoint(2, 9, 9, 9);
    path.ChangePoint(-1, 9, 9, 9);
    path.DeletePoint(2);
    path.DeletePoint(-1);
    EXPECT_EQ(path.GetNumber(), 2);
    EXPECT_FLOAT_EQ(path.GetLength(), 50.0f);

    // Many points: the capacity grows as it goes.
    for (int32_t i = 0; i < 40; ++i) path.AddPoint(100.0f + static_cast<float>(i), 0, 100);
    EXPECT_EQ(path.GetNumber(), 42);
    // The first leg runs from 50 to 100, the first new point falls on the old end and adds 0, and
    // the other 39 add one pixel each: 50 + 39 = 89.
    EXPECT_FLOAT_EQ(path.GetLength(), 89.0f);

    path.Clear();
    EXPECT_EQ(path.GetNumber(), 0);
    EXPECT_EQ(path.GetNodeCount(), 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
}

TEST(PathResource, AssignAppendAndReverse) {
    PathResource a, b;
    Fill(a, {{0, 0, 100}, {10, 0, 100}}, false, 1);
    a.SetPrecision(2);
    b.Assign(a);
    // Assign takes over the settings along with the points. `b` started closed, straight and with
    // precision 4, and each of these changes.
    EXPECT_EQ(b.GetNumber(), 2);
    EXPECT_FALSE(b.GetClosed());
    EXPECT_EQ(b.GetKind(), 1);
    EXPECT_EQ(b.GetPrecision(), 2);
    EXPECT_FLOAT_EQ(b.GetLength(), 10.0f);

    b.Append(&a);
    EXPECT_EQ(b.GetNumber(), 4);
    // The number of points to copy has to be fixed before the first is added, or the loop would
    // chase its own growing end. The source must also stay readable if the list moves to larger
    // storage on the way.
    b.Append(&b);  // itself: its own points twice
    ASSERT_EQ(b.GetNumber(), 8);
    // Index 5 is the second point of the second half, so it matches index 1 of the original.
    ExpectPoint(b, 5, 10, 0, 100);
    b.Append(nullptr);
    PathResource empty;
    b.Append(&empty);
    EXPECT_EQ(b.GetNumber(), 8);

    PathResource r;
    Fill(r, {{1, 0, 10}, {2, 0, 20}, {3, 0, 30}}, false);
    r.Reverse();
    // A point moves together with its speed, and the nodes are rebuilt, so position 0 reads the
    // former last point.
    ExpectPoint(r, 0, 3, 0, 30);
    ExpectPoint(r, 2, 1, 0, 10);
    ExpectAt(r, 0.0f, 3, 0, 30);
}

TEST(PathResource, TransformsActAboutTheBoundingBoxCentre) {
    // Box (0,0)..(100,50): centre (50,25).
    struct Case {
        const char* name;
        // A lambda that captures nothing converts to a plain function pointer, which keeps the
        // table a simple array.
        void (*apply)(PathResource&);
        // Rotating by 90 turns counter-clockwise on a screen whose y grows downwards: (0, 0) is
        // (-50, -25) from the centre, which becomes (-25, 50), and so (25, 75). Rescaling works on
        // the same offsets: x gives 50 - 100 = -50 and y gives 25 - 12.5 = 12.5. Speeds stay with
        // their points.
        P expected[3];
    } const cases[] = {
        {"shift", [](PathResource& p) { p.Shift(5, -5); }, {{5, -5, 100}, {105, -5, 80}, {105, 45, 60}}},
        {"rotate 90", [](PathResource& p) { p.Rotate(90); }, {{25, 75, 100}, {25, -25, 80}, {75, -25, 60}}},
        {"rescale", [](PathResource& p) { p.Rescale(2, 0.5f); }, {{-50, 12.5f, 100}, {150, 12.5f, 80}, {150, 37.5f, 60}}},
        {"mirror", [](PathResource& p) { p.Mirror(); }, {{100, 0, 100}, {0, 0, 80}, {0, 50, 60}}},
        {"flip", [](PathResource& p) { p.Flip(); }, {{0, 50, 100}, {100, 50, 80}, {100, 0, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathResource path;
        Fill(path, {{0, 0, 100}, {100, 0, 80}, {100, 50, 60}}, false);
        c.apply(path);
        for (int32_t i = 0; i < 3; ++i) ExpectPoint(path, i, c.expected[i].x, c.expected[i].y, c.expected[i].speed);
        // The nodes follow the moved points.
        ExpectAt(path, 0.0f, c.expected[0].x, c.expected[0].y, 100);
    }
    // An empty path has no box and no centre, so the transforms must leave it as it is.
    PathResource none;
    none.Rotate(45);
    none.Mirror();
    EXPECT_EQ(none.GetNumber(), 0);
}

// The path made from `count` points (none when count <= 0) with the settings.
void Build(PathResource& path, const PathPoint* points, int32_t count, int32_t kind, bool closed, int32_t precision) {
    // Clearing and setting every option makes the result independent of what the path held before,
    // so one object can be built several times.
    path.Clear();
    path.SetKind(kind);
    path.SetClosed(closed);
    path.SetPrecision(precision);
    for (int32_t i = 0; i < count; ++i) path.AddPoint(points[i].x, points[i].y, points[i].speed);
}

TEST(PathResource, GeometryLengthsAndPositions) {
    PathResource empty;
    EXPECT_EQ(empty.Length(), 0.0f);
    const PathSample none = empty.Position(0.5f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.speed, 100.0f);

    const PathPoint square[] = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}};
    PathResource closed;
    Build(closed, square, 4, PathResource::kKindStraight, true, 4);
    EXPECT_EQ(closed.GetNodeCount(), 5);
    EXPECT_FLOAT_EQ(closed.Length(), 400);
    EXPECT_FLOAT_EQ(closed.Position(0.5f).x, 100);
    EXPECT_FLOAT_EQ(closed.Position(0.5f).y, 100);
    // This is 250 pixels along, so 50 into the third side, which runs from (100, 100) back to (0,
    // 100).
    EXPECT_FLOAT_EQ(closed.Position(0.625f).x, 50);
    EXPECT_FLOAT_EQ(closed.Position(1.0f).x, 0);
    EXPECT_FLOAT_EQ(closed.Position(2.0f).y, 0);   // clamped to the end
    EXPECT_FLOAT_EQ(closed.Position(-1.0f).x, 0);  // and to the start
    // Comparisons with NaN are false, so a plain pair of range checks would let it through. It
    // must still yield a defined position, here the start.
    EXPECT_FLOAT_EQ(closed.Position(NAN).x, 0);

    const PathPoint line[] = {{0, 0, 100}, {100, 0, 50}};
    PathResource open;
    Build(open, line, 2, PathResource::kKindStraight, false, 4);
    EXPECT_FLOAT_EQ(open.Length(), 100);
    EXPECT_NEAR(open.GetTime(), 133.333f, 0.001f);
    EXPECT_FLOAT_EQ(open.Position(0.5f).speed, 75);

    // A smooth open path of two points is their straight line.
    PathResource smoothLine;
    Build(smoothLine, line, 2, PathResource::kKindSmooth, false, 4);
    EXPECT_EQ(smoothLine.GetNodeCount(), 2);
    EXPECT_FLOAT_EQ(smoothLine.Length(), 100);
}

TEST(PathResource, SmoothGeometryRoundsCorners) {
    const PathPoint corner[] = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}};
    PathResource smooth;
    Build(smooth, corner, 3, PathResource::kKindSmooth, false, 4);
    ASSERT_GT(smooth.GetNodeCount(), 3);
    EXPECT_LT(smooth.Length(), 200.0f);  // the corner is cut
    // The rounded part runs from (50, 0) to (100, 50), at least the chord of 70.7, plus two
    // straight halves of 50. The length is thus above 170.7 and below the 200 of the sharp corner.
    EXPECT_GT(smooth.Length(), 150.0f);
    // The curve runs inside the corner and ends on the last point.
    for (int32_t n = 1; n + 1 < smooth.GetNodeCount(); ++n) {
        // The bound is strict, so the point (100, 50), where the curve joins the last leg, is not
        // a node itself. The nodes between the two ends lie on the curve.
        EXPECT_LT(smooth.GetNode(n)->x, 100.0f);
        EXPECT_GT(smooth.GetNode(n)->y, -0.001f);
    }
    EXPECT_EQ(smooth.GetNode(smooth.GetNodeCount() - 1)->y, 100.0f);
    EXPECT_EQ(smooth.GetNode(-1), nullptr);

    // Precision above 8 builds as 8.
    PathResource deep, deepest;
    Build(deep, corner, 3, PathResource::kKindSmooth, false, 8);
    Build(deepest, corner, 3, PathResource::kKindSmooth, false, 1000);
    EXPECT_EQ(deep.GetNodeCount(), deepest.GetNodeCount());

    // A closed smooth path without subdivision has no node to repeat.
    PathResource bare;
    Build(bare, corner, 3, PathResource::kKindSmooth, true, 0);
    EXPECT_EQ(bare.GetNodeCount(), 0);
    EXPECT_EQ(bare.Length(), 0.0f);
    Build(bare, corner, -4, PathResource::kKindStraight, true, 4);
    EXPECT_EQ(bare.GetNodeCount(), 0);
}

// ---------------------------------------------------------------------------
// PATH entries

std::vector<uint8_t> Entry(int32_t kind, int32_t closed, int32_t precision, int32_t count,
                           const std::vector<P>& points) {
    // An entry is a header of five 32-bit words, 20 bytes, followed by 12 bytes for each point.
    // `count` is passed apart from `points` so that a test can write a count that disagrees with
    // the bytes present.
    std::vector<uint8_t> bytes(20 + 12 * points.size());
    const int32_t words[5] = {1234, kind, closed, precision, count};
    std::memcpy(bytes.data(), words, sizeof words);
    for (size_t i = 0; i < points.size(); ++i) std::memcpy(bytes.data() + 20 + 12 * i, &points[i], 12);
    return bytes;
}

TEST(PathResource, LoadsAnEntryAndClampsItsPrecision) {
    // Any non-zero closed word counts as true, hence the 7, and precision 12 is stored as 8, just
    // as SetPrecision would hold it.
    const std::vector<uint8_t> bytes = Entry(1, 7, 12, 3, {{0, 0, 100}, {100, 0, 50}, {100, 100, 25}});
    PathResource path;
    path.AddPoint(9, 9, 9);  // replaced
    ASSERT_TRUE(path.LoadFromData(bytes.data(), bytes.size()));
    EXPECT_EQ(path.GetKind(), 1);
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetPrecision(), 8);
    ASSERT_EQ(path.GetNumber(), 3);
    ExpectPoint(path, 2, 100, 100, 25);
    EXPECT_GT(path.GetNodeCount(), 4);

    const std::vector<uint8_t> open = Entry(0, 0, -4, 2, {{0, 0, 100}, {0, 30, 100}});
    // Loading into the same object shows that the earlier kind, closed flag, precision and points
    // are all replaced.
    ASSERT_TRUE(path.LoadFromData(open.data(), open.size()));
    EXPECT_FALSE(path.GetClosed());
    EXPECT_EQ(path.GetPrecision(), 0);
    EXPECT_FLOAT_EQ(path.GetLength(), 30.0f);

    const std::vector<uint8_t> none = Entry(0, 1, 4, 0, {});
    // A count of zero is a valid entry: the load succeeds and leaves no points, unlike the corrupt
    // ones below, which return false.
    ASSERT_TRUE(path.LoadFromData(none.data(), none.size()));
    EXPECT_EQ(path.GetNumber(), 0);
}

TEST(PathResource, ACorruptEntryLeavesAnEmptyPath) {
    const std::vector<uint8_t> good = Entry(0, 0, 4, 2, {{0, 0, 100}, {10, 0, 100}});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // The size is given apart from the bytes so that a full buffer can be presented as
        // shorter. The good entry has 20 + 2 * 12 = 44 bytes; a count of 3 would need 56. For the
        // huge count, 12 * (2^31 - 1) wraps to -12 in 32 bits and would seem to fit, so the check
        // needs wider arithmetic or a division.
        size_t size;
    } const cases[] = {
        {"header cut short", good, 19},
        {"points cut short", good, good.size() - 1},
        {"negative count", Entry(0, 0, 4, -1, {}), 20},
        {"count past the bytes", Entry(0, 0, 4, 3, {{0, 0, 100}, {10, 0, 100}}), good.size()},
        {"huge count", Entry(0, 0, 4, std::numeric_limits<int32_t>::max(), {}), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathResource path;
        // The path holds a point beforehand, so the test can tell that a failed load empties it
        // and does not keep the old contents.
        path.AddPoint(1, 2, 3);
        EXPECT_FALSE(path.LoadFromData(c.bytes.data(), c.size));
        EXPECT_EQ(path.GetNumber(), 0);
        EXPECT_EQ(path.GetLength(), 0.0f);
    }
    PathResource path;
    EXPECT_FALSE(path.LoadFromData(nullptr, 100));
}

TEST(PathResource, NonFiniteAndFarPointsStayBounded) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each odd value has its own purpose: infinity and NaN make distances that are not finite, and
    // 3.0e38 is itself finite but overflows a float once squared.
    const std::vector<uint8_t> bytes =
        Entry(1, 1, 1000, 4, {{0, 0, 100}, {inf, 0, 100}, {nan, nan, 0}, {-3.0e38f, 3.0e38f, 100}});
    PathResource path;
    ASSERT_TRUE(path.LoadFromData(bytes.data(), bytes.size()));
    // The node limit depends on this clamp: with precision held to 8, four corners give at most 4
    // * 256 nodes, plus one closing copy. The positions afterwards are not compared with anything;
    // the calls only have to return.
    EXPECT_EQ(path.GetPrecision(), 8);
    // Each of the four corners adds at most 2^8 nodes.
    EXPECT_LE(path.GetNodeCount(), 4 * 256 + 1);
    (void)path.GetPosition(0.5f);
    (void)path.GetPosition(nan);
}

// ---------------------------------------------------------------------------
// Drawing

class PathDrawTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        // The records are cleared last, so anything sent to the device during set-up is not
        // counted as the path's drawing.
        dev->ClearRecords();
    }
    void TearDown() override {
        Batch_Flush();
        GR_3D_SetDepth(0.0f);
        Draw_ResetState();
        DeviceTest::TearDown();
    }
    // Every draw's topology and the vertices drawn since the last call.
    std::vector<ColourVertex> Strip(int32_t* draws, uint32_t* topology) {
        // Vertices gather in the batch until it is flushed, so without this call the device would
        // report no draw. The topology is read only if there was one, since DrawAt(0) needs a
        // first record.
        Batch_Flush();
        *draws = dev->DrawCount();
        *topology = *draws > 0 ? dev->DrawAt(0).draw.topology : 0;
        return graphicstest::TakeDrawnVertices<ColourVertex>(*dev);
    }
};

TEST_F(PathDrawTest, StripsRunFromStartToEndWithAVertexAboutEveryFourPixels) {
    struct Case {
        const char* name;
        std::initializer_list<P> points;
        bool closed;
        // The number of steps is the length divided by 4, rounded, with halves going to the even
        // number: 42 / 4 = 10.5 gives 10 and 46 / 4 = 11.5 gives 12. An open path has one vertex
        // per step, a closed one an extra vertex to return to its start, so the square of length
        // 40 has 11.
        size_t vertices;  // 0: nothing drawn
    } const cases[] = {
        {"length 2", {{0, 0, 100}, {2, 0, 100}}, false, 0},
        // One step (over 2, under 6; 6 / 4 rounds to even): a strip of one
        // vertex, nothing drawn.
        {"length 2.1, one step", {{0, 0, 100}, {2.1f, 0, 100}}, false, 0},
        {"length 5, one step", {{0, 0, 100}, {5, 0, 100}}, false, 0},
        {"length 5.9, one step", {{0, 0, 100}, {5.9f, 0, 100}}, false, 0},
        {"length 6, two steps", {{0, 0, 100}, {6, 0, 100}}, false, 2},
        {"closed, one step", {{0, 0, 100}, {2.5f, 0, 100}}, true, 2},
        {"length 40 open", {{10, 20, 100}, {50, 20, 100}}, false, 10},
        {"length 42 open rounds down", {{10, 20, 100}, {52, 20, 100}}, false, 10},
        {"length 46 open rounds up", {{10, 20, 100}, {56, 20, 100}}, false, 12},
        {"closed square", {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}}, true, 11},
        {"no points", {}, true, 0},
    };
    Draw_SetColour(0x00FF00);
    // The layer depth only holds in 3D mode; the state is restored after the test.
    gpuState.legacy.mode3D = true;
    GR_3D_SetDepth(0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathResource path;
        Fill(path, c.points, c.closed);
        path.Draw(0, 0, true);
        int32_t draws = 0;
        uint32_t topology = 0;
        const std::vector<ColourVertex> v = Strip(&draws, &topology);
        ASSERT_EQ(v.size(), c.vertices);
        // Here it matters that nothing was sent at all, not even an empty draw, and there is no
        // strip to measure below.
        if (c.vertices == 0) {
            EXPECT_EQ(draws, 0);
            continue;
        }
        EXPECT_EQ(draws, 1);
        EXPECT_EQ(topology, static_cast<uint32_t>(kTopology_LineStrip));
        // Vertices are spread evenly from `t` = 0 to 1 whatever their number, so n vertices leave
        // n - 1 gaps. The open 40-pixel path has 10 vertices 40 / 9, about 4.4 pixels, apart,
        // which puts the last one exactly on the end.
        const float last = static_cast<float>(v.size() - 1);
        for (size_t i = 0; i < v.size(); ++i) {
            // On the path itself: lines take a primitive offset of one pixel, a path none.
            const PathSample at = path.GetPosition(static_cast<float>(i) / last);
            EXPECT_NEAR(v[i].x, at.x, 1e-3) << i;
            EXPECT_NEAR(v[i].y, at.y, 1e-3) << i;
            EXPECT_FLOAT_EQ(v[i].z, 0.25f);
            EXPECT_EQ(v[i].colour, 0xFF00FF00u);
        }
        const PathSample end = path.GetPosition(1.0f);
        EXPECT_NEAR(v.back().x, end.x, 1e-3);
        EXPECT_NEAR(v.back().y, end.y, 1e-3);
    }
}

TEST_F(PathDrawTest, ARelativeDrawMovesThePathToBeginAtThePoint) {
    PathResource path;
    Fill(path, {{10, 20, 100}, {50, 20, 100}}, false);
    // The whole path is shifted by the difference between the given point and its start, (100 -
    // 10, 200 - 20) = (90, 180), so its end at (50, 20) is drawn at (140, 200). With `true`, as in
    // the test above, the point is not used and the path stays where it is.
    path.Draw(100, 200, false);
    int32_t draws = 0;
    uint32_t topology = 0;
    const std::vector<ColourVertex> v = Strip(&draws, &topology);
    ASSERT_EQ(v.size(), 10u);
    EXPECT_NEAR(v.front().x, 100.0f, 1e-3);
    EXPECT_NEAR(v.front().y, 200.0f, 1e-3);
    EXPECT_NEAR(v.back().x, 140.0f, 1e-3);
    EXPECT_NEAR(v.back().y, 200.0f, 1e-3);
}

}  // namespace test_path_resource
