// Matrix product, builders and inverse against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/Matrix.h"

namespace test_matrix {

// Checks the matrix functions against results small enough to work out by hand. The matrices hold
// four rows of four floats, a point is a row vector on the left, and a translation sits in
// elements 12 to 14. Small helpers build inputs and expected matrices, which are compared element
// by element or through single points divided by w. Every test builds its own matrices, so the
// tests share no state and may run in any order.
Matrix Make(std::initializer_list<float> values) {
    Matrix m{};
    int32_t i = 0;
    // Elements not listed keep the zero they got from m{}. The list may hold at most sixteen
    // values, since the index is not checked.
    for (float v : values) m.m[i++] = v;
    return m;
}

Matrix Translation(float x, float y, float z) {
    Matrix m;
    Matrix_Identity(m);
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

Matrix Scaling(float x, float y, float z) {
    Matrix m;
    Matrix_Identity(m);
    m.m[0] = x, m.m[5] = y, m.m[10] = z;
    return m;
}

// A tolerance of 0 demands equal elements. The expectation does not stop the loop, so one run
// reports every element that differs.
void ExpectNear(const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f) {
    for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
}

// (x, y, z, 1) x m, divided by w.
void Transform(const Matrix& m, float x, float y, float z, float out[3]) {
    const float in[4] = {x, y, z, 1.0f};
    float p[4];
    Matrix_TransformPoint(m, in, p);
    // Needs a w other than 0. It is 1 for translations, scalings and views, but equals z under the
    // perspective matrix.
    for (int32_t i = 0; i < 3; ++i) out[i] = p[i] / p[3];
}

TEST(Matrix, TheProductAppliesTheLeftMatrixFirst) {
    // Translate by (1, 2, 3), then scale by 2: the translation is scaled too.
    Matrix out;
    Matrix_Multiply(out, Translation(1, 2, 3), Scaling(2, 2, 2));
    Matrix expected = Scaling(2, 2, 2);
    expected.m[12] = 2, expected.m[13] = 4, expected.m[14] = 6;
    ExpectNear(out, expected);

    // The other order keeps the translation as it is.
    Matrix_Multiply(out, Scaling(2, 2, 2), Translation(1, 2, 3));
    expected.m[12] = 1, expected.m[13] = 2, expected.m[14] = 3;
    ExpectNear(out, expected);
}

TEST(Matrix, TheProductOfTwoGeneralMatricesMatchesTheHandSum) {
    const Matrix a = Make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const Matrix b = Make({17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32});
    Matrix out;
    Matrix_Multiply(out, a, b);
    // Row 0: 1*17+2*21+3*25+4*29 = 250, ... row 3: 13*20+14*24+15*28+16*32 = 1528.
    ExpectNear(out, Make({250, 260, 270, 280, 618, 644, 670, 696, 986, 1028, 1070, 1112, 1354, 1412, 1470, 1528}));
}

TEST(Matrix, AnInverseTimesTheMatrixIsTheIdentity) {
    Matrix identity;
    Matrix_Identity(identity);
    const Matrix cases[] = {
        Translation(5, -7, 11),
        Scaling(2, 4, 0.5f),
        Make({2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 3, -2, 5, 1}),
        Make({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1}),  // a turn with a translation
    };
    // The inverse is made in place, so a copy is inverted and m stays usable for both products.
    // The third matrix has determinant 25; the fourth has zeros at elements 0 and 5, so
    // elimination that never exchanges rows would divide by zero there.
    for (const Matrix& m : cases) {
        Matrix inverse = m;
        ASSERT_TRUE(Matrix_Invert(inverse));
        Matrix product;
        Matrix_Multiply(product, inverse, m);
        ExpectNear(product, identity, 1e-4f);
        Matrix_Multiply(product, m, inverse);
        ExpectNear(product, identity, 1e-4f);
    }
    // A hand-worked inverse: translation by (5, -7, 11) undoes to (-5, 7, -11).
    Matrix t = Translation(5, -7, 11);
    ASSERT_TRUE(Matrix_Invert(t));
    ExpectNear(t, Translation(-5, 7, -11));
}

TEST(Matrix, ASingularMatrixIsLeftUnchanged) {
    const Matrix singular[] = {
        Make({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}),  // two proportional rows
        Matrix{},                                                 // all zero
        Scaling(1, 0, 1),
    };
    for (const Matrix& m : singular) {
        Matrix copy = m;
        // The comparison has no tolerance, so a failed inversion may not leave half-worked rows
        // behind.
        EXPECT_FALSE(Matrix_Invert(copy));
        ExpectNear(copy, m, 0.0f);
    }
}

TEST(Matrix, TheOrthographicBuilderMapsTheViewVolumeOntoClipSpace) {
    Matrix m;
    Matrix_BuildOrtho(m, 200, 100, 0, 32000);
    // 2/200 = 0.01, 2/100 = 0.02 and 1/(32000 - 0) on the diagonal. A near plane at 0 leaves
    // element 14 at 0.
    ExpectNear(m, Make({0.01f, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 1.0f / 32000, 0, 0, 0, 0, 1}));
    float p[3];
    Transform(m, 100, -50, 32000, p);
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1], -1.0f, 1e-6f);
    EXPECT_NEAR(p[2], 1.0f, 1e-6f);

    // Near 10, far 20: z 10 maps to 0 and z 20 to 1.
    Matrix_BuildOrtho(m, 2, 2, 10, 20);
    // Depth is scaled by 1/(20 - 10) and shifted by -10/10, so z 10 gives 1 - 1 = 0 and z 20 gives
    // 2 - 1 = 1.
    Transform(m, 0, 0, 10, p);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    Transform(m, 0, 0, 20, p);
    EXPECT_NEAR(p[2], 1.0f, 1e-6f);
}

TEST(Matrix, ThePerspectiveBuilderDividesByDepth) {
    Matrix m;
    Matrix_BuildPerspective(m, 2, 1, 1, 100);
    // m0 = 2n/w = 1, m5 = 2n/h = 2, m10 = f/(f-n), m11 = 1, m14 = -nf/(f-n), m15 = 0.
    ExpectNear(m, Make({1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 100.0f / 99, 1, 0, 0, -100.0f / 99, 0}));
    float p[3];
    Transform(m, 1, 0.5f, 1, p);  // the corner of the near plane
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1], 1.0f, 1e-6f);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    // Here w is 10, so x is 10*1/10 and y is 5*2/10, both 1.
    Transform(m, 10, 5, 10, p);  // twice as far, twice as large: the same corner
    EXPECT_NEAR(p[0], 1.0f, 1e-5f);
    EXPECT_NEAR(p[1], 1.0f, 1e-5f);
    // z becomes 100*100/99 - 100/99 = 100, and dividing by w = 100 gives 1.
    Transform(m, 0, 0, 100, p);
    EXPECT_NEAR(p[2], 1.0f, 1e-5f);
}

TEST(Matrix, DegenerateProjectionsAreTheIdentity) {
    Matrix identity;
    Matrix_Identity(identity);
    struct Case {
        float w, h, n, f;
    };
    // Zero width, zero height and near equal to far would each put a zero in a divisor. The nines
    // are filled in again before the second builder, so it cannot pass on the identity left by the
    // first.
    for (const Case& c : {Case{0, 1, 0, 1}, Case{1, 0, 0, 1}, Case{1, 1, 5, 5}}) {
        Matrix m = Make({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        Matrix_BuildOrtho(m, c.w, c.h, c.n, c.f);
        ExpectNear(m, identity, 0.0f);
        m = Make({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        Matrix_BuildPerspective(m, c.w, c.h, c.n, c.f);
        ExpectNear(m, identity, 0.0f);
    }
}

TEST(Matrix, LookAtMovesTheEyeToTheOriginFacingPlusZ) {
    Matrix m;
    const float eye[3] = {100, 50, -16000};
    const float target[3] = {100, 50, 0};
    const float up[3] = {0, 1, 0};
    Matrix_BuildLookAt(m, eye, target, up);
    ExpectNear(m, Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -100, -50, 16000, 1}));
    float p[3];
    Transform(m, 110, 45, 0, p);
    // The eye is subtracted: 110 - 100, 45 - 50 and 0 + 16000. Neighbouring floats near 16000 are
    // about 0.001 apart, hence the wider tolerance.
    EXPECT_NEAR(p[0], 10.0f, 1e-3f);
    EXPECT_NEAR(p[1], -5.0f, 1e-3f);
    EXPECT_NEAR(p[2], 16000.0f, 1e-3f);
}

TEST(Matrix, LookAtWithATurnedUpVectorTurnsTheView) {
    // Up along -x (a view turned by 90 degrees): room +x points down the view.
    Matrix m;
    const float eye[3] = {0, 0, -10};
    const float target[3] = {0, 0, 0};
    const float up[3] = {-1, 0, 0};
    Matrix_BuildLookAt(m, eye, target, up);
    float p[3];
    // With up along -x and the view along +z, the view's right is room +y. So room x 1 becomes
    // view y -1, and room y 1 becomes view x 1.
    Transform(m, 1, 0, 0, p);
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], -1.0f, 1e-6f);
    Transform(m, 0, 1, 0, p);
    EXPECT_NEAR(p[0], 1.0f, 1e-6f);
    EXPECT_NEAR(p[1], 0.0f, 1e-6f);
    EXPECT_NEAR(p[2], 10.0f, 1e-6f);
}

}  // namespace test_matrix
