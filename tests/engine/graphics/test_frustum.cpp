// The frustum plane store: the planes built from a matrix (as a table of
// matrices with their expected planes), the store before any build, and the
// sphere test with a sphere that just touches a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/graphics/Frustum.h"
#include "engine/graphics/Matrix.h"

namespace test_frustum {

// Puts the plane store back after each test.
class FrustumTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = FrustumPlanes; }
    void TearDown() override { FrustumPlanes = saved_; }

private:
    FrustumPlaneStore saved_{};
};

Matrix Rows(const float (&rows)[16]) {
    Matrix m;
    std::memcpy(m.m, rows, sizeof m.m);
    return m;
}

void ExpectPlanes(const float (&expected)[kFrustumPlaneCount][4], float tolerance) {
    for (int32_t p = 0; p < kFrustumPlaneCount; ++p)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(FrustumPlanes.plane[p][k], expected[p][k], tolerance) << "plane " << p << " value " << k;
}

TEST(FrustumStore, EveryPlaneStartsFarOutside) {
    // Every test that builds planes puts the store back, so this sees it as made.
    const float start[4] = {-99999.0f, -99999.0f, -99999.0f, 0.0f};
    for (int32_t p = 0; p < kFrustumPlaneCount; ++p)
        EXPECT_EQ(std::memcmp(FrustumPlanes.plane[p], start, sizeof start), 0) << "plane " << p;
}

TEST_F(FrustumTest, PlanesOfKnownMatrices) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Width 640, height 480, near 1, far 100.
    const float ortho[16] = {2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, 1.0f / 99, 0, 0, 0, -1.0f / 99, 1};
    const struct {
        const char* what;
        const float (&rows)[16];
        float planes[kFrustumPlaneCount][4];
        float tolerance;
    } cases[] = {
        {"identity: the box -1..1, -1..1, 0..1",
         identity,
         {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1}},
         0.0f},
        {"orthographic 640 x 480, near 1, far 100",
         ortho,
         {{1, 0, 0, 320}, {-1, 0, 0, 320}, {0, -1, 0, 240}, {0, 1, 0, 240}, {0, 0, 1, -1}, {0, 0, -1, 100}},
         1e-3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Frustum_BuildPlanes(Rows(c.rows));
        ExpectPlanes(c.planes, c.tolerance);
    }
    // After the orthographic build the planes measure distances in input units.
    const float* left = FrustumPlanes.plane[0];
    EXPECT_NEAR(left[0] * 0 + left[1] * 0 + left[2] * 50 + left[3], 320.0f, 1e-3f);
}

TEST_F(FrustumTest, PlanesAreNormalisedAndBoundAPerspectiveView) {
    // A perspective view (fov 90 degrees, aspect 1, near 1, far 100) looking along +z.
    Matrix projection;
    Matrix_BuildPerspective(projection, 2.0f, 2.0f, 1.0f, 100.0f);
    Frustum_BuildPlanes(projection);
    for (const auto& plane : FrustumPlanes.plane)
        EXPECT_NEAR(std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]), 1.0f, 1e-6f);
    const struct {
        float x, y, z, radius;
        bool inside;
    } spheres[] = {
        {0, 0, 50, 1, true},       // straight ahead
        {0, 0, 0.5f, 0.1f, false}, // in front of the near plane
        {0, 0, 150, 10, false},    // beyond the far plane
        {0, 0, 105, 10, true},     // reaching back over the far plane
        {60, 0, 50, 1, false},     // off to the right: x > z
        {-60, 0, 50, 1, false},
        {0, 60, 50, 1, false},
        {0, -60, 50, 1, false},
        {52, 0, 50, 2, true},      // just overlapping the right plane
    };
    for (const auto& s : spheres)
        EXPECT_EQ(Frustum_TestSphere(s.x, s.y, s.z, s.radius), s.inside) << s.x << "," << s.y << "," << s.z;
}

TEST_F(FrustumTest, ASphereTouchingAPlaneFromOutsideIsInside) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Frustum_BuildPlanes(Rows(identity));
    // Plane 0 is x >= -1: a sphere of radius 1 at x = -2 touches it exactly.
    EXPECT_TRUE(Frustum_TestSphere(-2.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_FALSE(Frustum_TestSphere(-2.0f, 0.0f, 0.5f, 0.99f));
    // The far plane z <= 1 from beyond, exactly touching, and just apart.
    EXPECT_TRUE(Frustum_TestSphere(0.0f, 0.0f, 3.0f, 2.0f));
    EXPECT_FALSE(Frustum_TestSphere(0.0f, 0.0f, 3.0f, 1.5f));
}

}  // namespace test_frustum
