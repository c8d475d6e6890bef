// The rotation, field-of-view and transform builders: worked points, their
// agreement with one another, and the identity for input they cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "engine/graphics/Matrix.h"

namespace test_matrix_builders {

// Checks the rotation, projection and transform builders in three ways: single points worked by
// hand, products of simpler matrices, and exact identities for unusable input. Points are row
// vectors, so the left factor of a product acts first. The transform and field-of-view builders
// take radians, while the one-axis and free-axis builders take degrees. A positive angle turns the
// opposite way in the one-axis builders from the way it turns in the other two rotation builders,
// which is why several comparisons negate it.
constexpr float kHalfPi = 1.5707963f;

// Used with 9 to fill a matrix before a builder runs, so that an element the builder fails to
// write shows up in the comparison.
Matrix Filled(float value) {
    Matrix m;
    for (float& e : m.m) e = value;
    return m;
}

Matrix Identity() {
    Matrix m;
    Matrix_Identity(m);
    return m;
}

// A point goes through a first and then through b. Swapping the arguments changes the result for
// most rotations.
Matrix Product(const Matrix& a, const Matrix& b) {
    Matrix out;
    Matrix_Multiply(out, a, b);
    return out;
}

void ExpectNear(const Matrix& actual, const Matrix& expected, float tolerance = 1e-6f) {
    for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// (x, y, z, 1) x m, the first three components.
void Map(const Matrix& m, float x, float y, float z, float out[3]) {
    const float in[4] = {x, y, z, 1.0f};
    float p[4];
    Matrix_TransformPoint(m, in, p);
    // w is dropped without dividing, so this suits only matrices whose last column is 0, 0, 0, 1.
    // The field-of-view test transforms its points itself and divides by w.
    for (int32_t i = 0; i < 3; ++i) out[i] = p[i];
}

void ExpectMaps(const Matrix& m, std::initializer_list<float> from, std::initializer_list<float> to,
                float tolerance = 1e-5f) {
    // Both lists are read through bare pointers, so each must hold at least three values.
    const float* f = from.begin();
    const float* t = to.begin();
    float p[3];
    Map(m, f[0], f[1], f[2], p);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(p[i], t[i], tolerance) << "(" << f[0] << ", " << f[1] << ", " << f[2] << ") component " << i;
}

// The rotation block of the transform builder written as its three factors:
// Ry(ay) x Rx(ax) x Rz(az) x diag(X, Y, Z), each factor in its own handedness.
Matrix FactorProduct(float ax, float ay, float az, float X, float Y, float Z) {
    const float cx = std::cos(ax), sx = std::sin(ax);
    const float cy = std::cos(ay), sy = std::sin(ay);
    const float cz = std::cos(az), sz = std::sin(az);
    Matrix rx = Identity(), ry = Identity(), rz = Identity(), scale = Identity();
    // For a quarter turn, rx takes y to z, ry takes x to -z and rz takes x to y.
    rx.m[5] = cx, rx.m[6] = sx, rx.m[9] = -sx, rx.m[10] = cx;
    ry.m[0] = cy, ry.m[2] = -sy, ry.m[8] = sy, ry.m[10] = cy;
    rz.m[0] = cz, rz.m[1] = sz, rz.m[4] = -sz, rz.m[5] = cz;
    scale.m[0] = X, scale.m[5] = Y, scale.m[10] = Z;
    // The scale comes last and so multiplies whole columns: it stretches along the axes as they
    // are after the turn, not along the model's own.
    return Product(Product(Product(ry, rx), rz), scale);
}

TEST(MatrixBuilders, TransformOfNothingIsTheIdentityAndItsLastColumnIsExact) {
    Matrix m = Filled(9);
    Matrix_BuildTransform(m, 0, 0, 0, 0, 0, 0, 1, 1, 1);
    ExpectNear(m, Identity(), 0.0f);

    // The rows hold position, angles and scale. They include a negative and a zero scale, neither
    // of which may disturb the last column.
    const float cases[][9] = {
        {10, 20, 30, 0.3f, -1.2f, 2.5f, 2, 3, 4},
        {-5, 0, 1e4f, 3.0f, 3.0f, 3.0f, -1, 0.5f, 0},
        {0, 0, 0, -0.7f, 0.1f, 6.0f, 1, 1, 1},
    };
    for (const auto& c : cases) {
        m = Filled(9);
        Matrix_BuildTransform(m, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[7], 0.0f);
        EXPECT_EQ(m.m[11], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
        // Position must come through exactly, untouched by turn or scale: the first case scales x
        // by 2 and still has 10 in element 12.
        EXPECT_EQ(m.m[12], c[0]);
        EXPECT_EQ(m.m[13], c[1]);
        EXPECT_EQ(m.m[14], c[2]);
    }
}

TEST(MatrixBuilders, TransformTurnsThenScalesThenMoves) {
    Matrix m;
    Matrix_BuildTransform(m, 10, 20, 30, 0, 0, kHalfPi, 1, 1, 1);
    // The quarter turn takes (1, 0, 0) to (0, 1, 0), and adding (10, 20, 30) gives (10, 21, 30).
    ExpectMaps(m, {1, 0, 0}, {10, 21, 30});
    // The scale multiplies after the turn: x's scale lands on what was y.
    Matrix_BuildTransform(m, 0, 0, 0, 0, 0, kHalfPi, 2, 1, 1);
    // (0, 1, 0) turns to (-1, 0, 0) and is then doubled in x. The next point turns onto y, where
    // the scale is 1, and keeps its length.
    ExpectMaps(m, {0, 1, 0}, {-2, 0, 0});
    ExpectMaps(m, {1, 0, 0}, {0, 1, 0});
}

TEST(MatrixBuilders, TransformEqualsItsFactorsInTheirOrder) {
    // The first three rows turn about one axis each, so a wrong sign shows up alone. The others
    // mix angles, where a wrong order of factors shows too.
    const float cases[][6] = {
        {0.4f, 0, 0, 1, 1, 1},        {0, 0.4f, 0, 1, 1, 1},         {0, 0, 0.4f, 1, 1, 1},
        {0.3f, -1.1f, 2.2f, 1, 1, 1}, {-2.9f, 0.8f, 1.7f, 2, -3, 0.5f}, {3.1f, 3.1f, -3.1f, 0, 1, 7},
    };
    for (const auto& c : cases) {
        Matrix m;
        Matrix_BuildTransform(m, 0, 0, 0, c[0], c[1], c[2], c[3], c[4], c[5]);
        ExpectNear(m, FactorProduct(c[0], c[1], c[2], c[3], c[4], c[5]), 1e-5f);
    }
}

TEST(MatrixBuilders, OneAxisRotationsTurnAQuarterAsTheirSignsSay) {
    struct Case {
        void (*build)(Matrix&, float);
        float from[3];
        float to[3];
    };
    const Case cases[] = {
        {Matrix_BuildRotationX, {0, 1, 0}, {0, 0, -1}}, {Matrix_BuildRotationX, {0, 0, 1}, {0, 1, 0}},
        {Matrix_BuildRotationY, {1, 0, 0}, {0, 0, 1}},  {Matrix_BuildRotationY, {0, 0, 1}, {-1, 0, 0}},
        {Matrix_BuildRotationZ, {1, 0, 0}, {0, -1, 0}}, {Matrix_BuildRotationZ, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        Matrix m = Filled(9);
        c.build(m, 90.0f);
        // The cosine of a rounded quarter turn is not exactly 0, so the mapped points need a
        // tolerance, unlike the corner and translation elements below.
        ExpectMaps(m, {c.from[0], c.from[1], c.from[2]}, {c.to[0], c.to[1], c.to[2]});
        EXPECT_EQ(m.m[15], 1.0f);
        EXPECT_EQ(m.m[12], 0.0f);
        c.build(m, 0.0f);
        ExpectNear(m, Identity(), 0.0f);
    }
}

TEST(MatrixBuilders, TransformOfNegatedRadiansIsTheDegreeRotationsFromYThroughXToZ) {
    // What matrix_build hands the transform builder, against the one-axis builders.
    const float cases[][3] = {{30, 0, 0}, {0, 45, 0}, {0, 0, 90}, {10, -70, 135}, {-200, 15, 300}};
    for (const auto& c : cases) {
        Matrix built;
        // The factor is pi/180, so 90 degrees is passed as about -1.5707963. Without the minus the
        // two sides would turn in opposite directions.
        Matrix_BuildTransform(built, 0, 0, 0, -(c[0] * 0.017453292f), -(c[1] * 0.017453292f), -(c[2] * 0.017453292f),
                              1, 1, 1);
        Matrix rx, ry, rz;
        Matrix_BuildRotationX(rx, c[0]);
        Matrix_BuildRotationY(ry, c[1]);
        Matrix_BuildRotationZ(rz, c[2]);
        ExpectNear(built, Product(Product(ry, rx), rz), 1e-5f);
    }
}

TEST(MatrixBuilders, AxisRotationNormalisesItsAxisAndMatchesTheOneAxisBuildersWithTheAngleNegated) {
    struct Case {
        float axis[3];
        void (*build)(Matrix&, float);
    };
    const Case cases[] = {
        {{3, 0, 0}, Matrix_BuildRotationX},
        {{0, 0.5f, 0}, Matrix_BuildRotationY},
        {{0, 0, 7}, Matrix_BuildRotationZ},
    };
    for (const Case& c : cases) {
        for (float angle : {90.0f, -33.0f, 200.0f}) {
            // The builder writes the normalised axis back into its argument, so it gets a fresh
            // copy for each angle; (3, 0, 0) comes back as (1, 0, 0).
            float axis[3] = {c.axis[0], c.axis[1], c.axis[2]};
            Matrix m = Filled(9);
            Matrix_BuildRotationAxis(m, axis, -angle);
            Matrix expected;
            c.build(expected, angle);
            ExpectNear(m, expected, 1e-6f);
            EXPECT_NEAR(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2], 1.0f, 1e-6f);
        }
    }
    // A slanted axis stays put under its own rotation, and the axis comes back normalised.
    float axis[3] = {1, 1, 1};
    Matrix m;
    Matrix_BuildRotationAxis(m, axis, 77.0f);
    const float unit = 1.0f / std::sqrt(3.0f);
    for (float a : axis) EXPECT_NEAR(a, unit, 1e-6f);
    // (2, 2, 2) lies on the axis, so no angle may move it.
    ExpectMaps(m, {2, 2, 2}, {2, 2, 2});
}

TEST(MatrixBuilders, DegenerateInputGivesTheIdentity) {
    struct Case {
        const char* what;
        void (*build)(Matrix&);
    };
    const Case cases[] = {
        {"fov 0", [](Matrix& m) { Matrix_BuildPerspectiveFov(m, 0.0f, 1.5f, 1, 100); }},
        {"aspect 0", [](Matrix& m) { Matrix_BuildPerspectiveFov(m, 1.0f, 0.0f, 1, 100); }},
        {"fov near = far", [](Matrix& m) { Matrix_BuildPerspectiveFov(m, 1.0f, 1.5f, 8, 8); }},
        {"ortho width 0", [](Matrix& m) { Matrix_BuildOrtho(m, 0, 10, 1, 100); }},
        {"ortho near = far", [](Matrix& m) { Matrix_BuildOrtho(m, 10, 10, 3, 3); }},
        {"perspective height 0", [](Matrix& m) { Matrix_BuildPerspective(m, 10, 0, 1, 100); }},
        {"perspective near = far", [](Matrix& m) { Matrix_BuildPerspective(m, 10, 10, 2, 2); }},
        {"zero axis", [](Matrix& m) {
             float axis[3] = {0, 0, 0};
             Matrix_BuildRotationAxis(m, axis, 45.0f);
             // Dividing a zero axis by its length would give NaN, which compares unequal to 0 and
             // would fail here.
             EXPECT_EQ(axis[0] + axis[1] + axis[2], 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix m = Filled(9);
        c.build(m);
        ExpectNear(m, Identity(), 0.0f);
    }
}

TEST(MatrixBuilders, FieldOfViewProjection) {
    Matrix m = Filled(9);
    Matrix_BuildPerspectiveFov(m, kHalfPi, 2.0f, 1.0f, 101.0f);  // 90 degrees: ys = 1
    Matrix expected{};
    // With an aspect of 2, x is scaled by half of ys. Element 11 is 1 and element 15 is 0, so w
    // becomes the point's z.
    expected.m[0] = 0.5f;
    expected.m[5] = 1.0f;
    expected.m[10] = 101.0f / 100.0f;
    expected.m[11] = 1.0f;
    expected.m[14] = -101.0f / 100.0f;
    ExpectNear(m, expected, 1e-6f);
    // The near plane maps to depth 0 and the far one to 1; the corner of the
    // view at distance z lands on x = 1 once divided by w.
    const float nearPoint[4] = {0, 0, 1, 1}, farPoint[4] = {0, 0, 101, 1}, corner[4] = {20, 10, 10, 1};
    float p[4];
    Matrix_TransformPoint(m, nearPoint, p);
    EXPECT_NEAR(p[2] / p[3], 0.0f, 1e-6f);
    Matrix_TransformPoint(m, farPoint, p);
    EXPECT_NEAR(p[2] / p[3], 1.0f, 1e-6f);
    // At z 10 the view reaches 10 up and 20 sideways: 20*0.5/10 = 1 and 10*1/10 = 1.
    Matrix_TransformPoint(m, corner, p);
    EXPECT_NEAR(p[0] / p[3], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1] / p[3], 1.0f, 1e-6f);

    // A narrower view magnifies: 60 degrees gives ys = 1 / tan(30 degrees).
    Matrix_BuildPerspectiveFov(m, 60.0f * 0.017453292f, 1.0f, 1.0f, 10.0f);
    EXPECT_NEAR(m.m[5], 1.7320508f, 1e-5f);
    EXPECT_NEAR(m.m[0], 1.7320508f, 1e-5f);
    // Also tells the projection from the identity given for unusable input, which has 1 here.
    EXPECT_EQ(m.m[15], 0.0f);
}

}  // namespace test_matrix_builders
