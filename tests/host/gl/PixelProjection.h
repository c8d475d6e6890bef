// Engine drawing in window pixels for the GL tests: identity world and view,
// and a projection from a w x h pixel area (y down) to clip space.
#pragma once

#include <cstdint>

#include "engine/graphics/Matrix.h"
#include "engine/graphics/Transform.h"

namespace gltest {

inline void SetPixelProjection(int32_t w, int32_t h) {
    Matrix identity, projection;
    Matrix_Identity(identity);
    Matrix_Identity(projection);
    projection.m[0] = 2.0f / static_cast<float>(w);
    projection.m[5] = -2.0f / static_cast<float>(h);
    projection.m[12] = -1.0f;
    projection.m[13] = 1.0f;
    GR_3D_SetMatrices(&identity, &identity, &projection);
}

}  // namespace gltest
