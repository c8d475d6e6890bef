// 4 x 4 matrix arithmetic (row vectors, translation in the fourth row).
#include "engine/graphics/Matrix.h"

#include <cmath>
#include <cstring>

#include "engine/code/CrMath.h"

namespace {

// Builds and combines the matrices for cameras and transforms, working on plain float arrays
// without any shared state. Each builder fills all sixteen elements of its output, and inputs that
// would divide by zero give the identity or a zero vector instead of infinities. Angles pass
// through the Sin and Cos helpers or CrMath_Tan, computed in double and rounded to float at the
// end. The rotation builders take degrees, while Matrix_BuildTransform and the field of view take
// radians.
void Cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A zero vector stays zero rather than becoming NaNs.
void Normalise(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Zero(Matrix& out) { std::memset(out.m, 0, sizeof out.m); }

// Degrees to radians in single precision, as every angle built-in converts.
constexpr float kDegreesToRadians = 0.017453292f;

// Sine and cosine taken in double from the float angle, then rounded: the
// engine's own, since scripts read the matrices.
float Sin(float a) { return static_cast<float>(CrMath_Sin(static_cast<double>(a))); }
float Cos(float a) { return static_cast<float>(CrMath_Cos(static_cast<double>(a))); }

}  // namespace

void Matrix_Identity(Matrix& out) {
    Zero(out);
    out.m[0] = out.m[5] = out.m[10] = out.m[15] = 1.0f;
}

void Matrix_Multiply(Matrix& out, const Matrix& a, const Matrix& b) {
    // Each element is row r of a times column c of b. Rows of a are read again after the first
    // element of out is written, which is why out may not alias an input.
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            out.m[4 * r + c] = a.m[4 * r + 0] * b.m[0 + c] + a.m[4 * r + 1] * b.m[4 + c] +
                               a.m[4 * r + 2] * b.m[8 + c] + a.m[4 * r + 3] * b.m[12 + c];
}

void Matrix_BuildLookAt(Matrix& out, const float eye[3], const float target[3], const float up[3]) {
    // The view axes are built in order: z points from the eye to the target, x is perpendicular to
    // up and z, and y is perpendicular to both, so up only has to be roughly upright. If up is
    // parallel to the line of sight, or eye equals target, the cross product is zero and so are x
    // and y; the matrix then has no inverse.
    float z[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise(z);
    float x[3];
    Cross(up, z, x);
    Normalise(x);
    float y[3];
    Cross(z, x, y);
    Normalise(y);
    // The axes go into the columns, so that a row vector times the matrix yields its dot product
    // with each axis.
    out.m[0] = x[0], out.m[1] = y[0], out.m[2] = z[0], out.m[3] = 0.0f;
    out.m[4] = x[1], out.m[5] = y[1], out.m[6] = z[1], out.m[7] = 0.0f;
    out.m[8] = x[2], out.m[9] = y[2], out.m[10] = z[2], out.m[11] = 0.0f;
    // The eye itself must land on the origin, hence the negated dot products: with the axes
    // unrotated and the eye at (0, 0, -10), element 14 is 10 and the eye's z becomes -10 + 10 = 0.
    out.m[12] = -Dot(x, eye), out.m[13] = -Dot(y, eye), out.m[14] = -Dot(z, eye), out.m[15] = 1.0f;
}

void Matrix_BuildOrtho(Matrix& out, float width, float height, float zNear, float zFar) {
    if (width == 0.0f || height == 0.0f || zNear == zFar) {
        Matrix_Identity(out);
        return;
    }
    Zero(out);
    out.m[0] = 2.0f / width;
    out.m[5] = 2.0f / height;
    // Depth runs from 0 at the near plane to 1 at the far one. With near 10 and far 110 the scale
    // is 0.01 and the offset -0.1, so z = 10 gives 0 and z = 110 gives 1.
    out.m[10] = 1.0f / (zFar - zNear);
    out.m[14] = zNear / (zNear - zFar);
    out.m[15] = 1.0f;
}

void Matrix_BuildPerspective(Matrix& out, float width, float height, float zNear, float zFar) {
    if (width == 0.0f || height == 0.0f || zNear == zFar) {
        Matrix_Identity(out);
        return;
    }
    Zero(out);
    // Width and height are measured at the near plane: a point at z = zNear and x = width / 2 gets
    // x = zNear and w = zNear, which is 1 after the division.
    out.m[0] = 2.0f * zNear / width;
    out.m[5] = 2.0f * zNear / height;
    out.m[10] = zFar / (zFar - zNear);
    // Copies view z into w for the perspective division; element 15 has to stay 0 for that. With
    // near 1 and far 101, z = 101 gives 1.01 * 101 - 1.01 = 101 and w = 101, a depth of 1.
    out.m[11] = 1.0f;
    out.m[14] = -zNear * zFar / (zFar - zNear);
}

void Matrix_BuildPerspectiveFov(Matrix& out, float fov, float aspect, float zNear, float zFar) {
    if (fov == 0.0f || aspect == 0.0f || zNear == zFar) {
        Matrix_Identity(out);
        return;
    }
    // The cotangent of half the angle: a field of view of 90 degrees gives a y scale of 1, and an
    // aspect of 2 then gives an x scale of 0.5.
    const float ys = 1.0f / static_cast<float>(CrMath_Tan(static_cast<double>(fov / 2.0f)));
    Zero(out);
    out.m[0] = ys / aspect;
    out.m[5] = ys;
    out.m[10] = zFar / (zFar - zNear);
    out.m[11] = 1.0f;
    out.m[14] = -zNear * zFar / (zFar - zNear);
}

void Matrix_BuildRotationX(Matrix& out, float degrees) {
    const float a = degrees * kDegreesToRadians;
    const float c = Cos(a), s = Sin(a);
    Matrix_Identity(out);
    // A quarter turn takes (0, 1, 0) to about (0, 0, -1).
    out.m[5] = c, out.m[6] = -s;
    out.m[9] = s, out.m[10] = c;
}

void Matrix_BuildRotationY(Matrix& out, float degrees) {
    const float a = degrees * kDegreesToRadians;
    const float c = Cos(a), s = Sin(a);
    Matrix_Identity(out);
    // A quarter turn takes (1, 0, 0) to about (0, 0, 1).
    out.m[0] = c, out.m[2] = s;
    out.m[8] = -s, out.m[10] = c;
}

void Matrix_BuildRotationZ(Matrix& out, float degrees) {
    const float a = degrees * kDegreesToRadians;
    const float c = Cos(a), s = Sin(a);
    Matrix_Identity(out);
    // A quarter turn takes (1, 0, 0) to about (0, -1, 0).
    out.m[0] = c, out.m[1] = -s;
    out.m[4] = s, out.m[5] = c;
}

void Matrix_BuildRotationAxis(Matrix& out, float axis[3], float degrees) {
    // Works on the caller's array, which holds the unit axis afterwards. The formula below is a
    // rotation only for an axis of length 1.
    Normalise(axis);
    if (axis[0] == 0.0f && axis[1] == 0.0f && axis[2] == 0.0f) {
        // No direction to turn about: nothing turns, rather than a scaled matrix.
        Matrix_Identity(out);
        return;
    }
    const float x = axis[0], y = axis[1], z = axis[2];
    const float a = degrees * kDegreesToRadians;
    const float c = Cos(a), s = Sin(a);
    const float t = 1.0f - c;
    out.m[0] = x * x * t + c, out.m[1] = x * y * t + s * z, out.m[2] = x * z * t - s * y, out.m[3] = 0.0f;
    out.m[4] = x * y * t - s * z, out.m[5] = y * y * t + c, out.m[6] = y * z * t + s * x, out.m[7] = 0.0f;
    out.m[8] = x * z * t + s * y, out.m[9] = y * z * t - s * x, out.m[10] = z * z * t + c, out.m[11] = 0.0f;
    out.m[12] = 0.0f, out.m[13] = 0.0f, out.m[14] = 0.0f, out.m[15] = 1.0f;
}

void Matrix_BuildTransform(Matrix& out, float x, float y, float z, float ax, float ay, float az, float scaleX,
                           float scaleY, float scaleZ) {
    // Positive angles here turn the opposite way from Matrix_BuildRotationX, Y and Z: with only ax
    // set, element 6 is +sin, not -sin. The two families cannot be swapped without negating the
    // angles.
    const float sx = Sin(ax), cx = Cos(ax);
    const float sy = Sin(ay), cy = Cos(ay);
    const float sz = Sin(az), cz = Cos(az);
    // Each scale multiplies a whole column, so it acts after the rotation, along the fixed axes
    // and not the object's own. An object turned by 90 degrees about z is stretched by scaleX
    // along what was its y axis.
    out.m[0] = (cz * cy - sz * sx * sy) * scaleX;
    out.m[1] = (sz * cy + cz * sx * sy) * scaleY;
    out.m[2] = -(sy * cx) * scaleZ;
    out.m[3] = 0.0f;
    out.m[4] = -(sz * cx) * scaleX;
    out.m[5] = cz * cx * scaleY;
    out.m[6] = sx * scaleZ;
    out.m[7] = 0.0f;
    out.m[8] = (sz * sx * cy + cz * sy) * scaleX;
    out.m[9] = (sz * sy - cz * sx * cy) * scaleY;
    out.m[10] = cy * cx * scaleZ;
    out.m[11] = 0.0f;
    out.m[12] = x, out.m[13] = y, out.m[14] = z, out.m[15] = 1.0f;
}

bool Matrix_Invert(Matrix& matrix) {
    // Cofactors in double, so that near-singular view products keep their digits.
    double m[16];
    // Working from a copy lets the result be written over the input.
    for (int32_t i = 0; i < 16; ++i) m[i] = matrix.m[i];
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Row 0 of the matrix times the first column of the cofactors, which is why inv[0], inv[4],
    // inv[8] and inv[12] are used.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Tests for exactly 0 only; a tiny determinant still passes and gives very large elements.
    if (det == 0.0) return false;
    const double scale = 1.0 / det;
    for (int32_t i = 0; i < 16; ++i) matrix.m[i] = static_cast<float>(inv[i] * scale);
    return true;
}

void Matrix_TransformPoint(const Matrix& matrix, const float in[4], float out[4]) {
    const float* m = matrix.m;
    // The result is not divided by w; that is left to the caller. out must not be the same array
    // as in, since every component of in is needed for each output.
    for (int32_t c = 0; c < 4; ++c) out[c] = in[0] * m[c] + in[1] * m[4 + c] + in[2] * m[8 + c] + in[3] * m[12 + c];
}
