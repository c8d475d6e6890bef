// 4 x 4 matrix arithmetic shared by cameras and the transform state: the
// product, the view, projection, rotation and transform builders and the
// inverse.
//
// A matrix is 16 float32 stored row by row (element k = 4r + c is row r,
// column c) and used with row vectors: (x, y, z, 1) x M, so the translation
// sits in elements 12, 13, 14. In A x B, A is applied first.
#pragma once

#include <cstdint>

struct Matrix {
    float m[16];

    float& At(int32_t row, int32_t column) { return m[4 * row + column]; }
    float At(int32_t row, int32_t column) const { return m[4 * row + column]; }
};

// The identity.
void Matrix_Identity(Matrix& out);
// out = a x b. out must be neither a nor b (it is written as it is computed).
void Matrix_Multiply(Matrix& out, const Matrix& a, const Matrix& b);
// View matrix from eye towards target with the given up vector (3 floats each).
void Matrix_BuildLookAt(Matrix& out, const float eye[3], const float target[3], const float up[3]);
// Orthographic projection; identity when width or height is 0 or near = far.
void Matrix_BuildOrtho(Matrix& out, float width, float height, float zNear, float zFar);
// Perspective projection; identity when width or height is 0 or near = far.
void Matrix_BuildPerspective(Matrix& out, float width, float height, float zNear, float zFar);
// Perspective projection from a vertical field of view in radians; identity
// when fov or aspect is 0 or near = far.
void Matrix_BuildPerspectiveFov(Matrix& out, float fov, float aspect, float zNear, float zFar);
// Rotations by an angle in degrees about one axis.
void Matrix_BuildRotationX(Matrix& out, float degrees);
void Matrix_BuildRotationY(Matrix& out, float degrees);
void Matrix_BuildRotationZ(Matrix& out, float degrees);
// Rotation about an axis, which is normalised in place; a positive angle
// turns the other way from Matrix_BuildRotationX about (1, 0, 0). A zero axis
// gives the identity.
void Matrix_BuildRotationAxis(Matrix& out, float axis[3], float degrees);
// Rotation about y, then x, then z (angles in radians), then the scale along
// the axes, then the move to (x, y, z).
void Matrix_BuildTransform(Matrix& out, float x, float y, float z, float ax, float ay, float az, float scaleX,
                           float scaleY, float scaleZ);
// In-place inverse by cofactors. False, and the matrix unchanged, when its
// determinant is exactly 0.
bool Matrix_Invert(Matrix& matrix);
// (x, y, z, w) x matrix into out[4].
void Matrix_TransformPoint(const Matrix& matrix, const float in[4], float out[4]);
