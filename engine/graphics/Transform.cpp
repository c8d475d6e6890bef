// The transform set and the drawing depth.
#include "engine/graphics/Transform.h"

#include <algorithm>
#include <cstring>

#include "engine/code/RunState.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/ViewBounds.h"

namespace {

struct TransformSet {
    Matrix m[kMatrixCount];
};
static_assert(sizeof(TransformSet) == kMatrixCount * sizeof(float[16]), "the set is uploaded as one float block");

TransformSet MakeIdentitySet() {
    TransformSet set;
    for (Matrix& m : set.m) Matrix_Identity(m);
    return set;
}

TransformSet g_set = MakeIdentitySet();
float g_depth = 0.0f;

// The products after a change: world-view when asked, world-view-projection always.
void Recompute(bool worldView) {
    if (worldView) Matrix_Multiply(g_set.m[kMatrix_WorldView], g_set.m[kMatrix_World], g_set.m[kMatrix_View]);
    Matrix_Multiply(g_set.m[kMatrix_WorldViewProjection], g_set.m[kMatrix_WorldView], g_set.m[kMatrix_Projection]);
    // A game shader reads the whole set, in index order, from its tk_Matrices.
    if (ShaderDef* shader = Shader_Current()) Shader_SetUniformMatrix(shader->uMatrices, kMatrixCount, &g_set.m[0].m[0]);
    StateManager_MarkDirty(kSMDirty_Transforms);
    Graphics_InvalidateViewBounds();  // the culling box is taken through the world matrix
}

}  // namespace

void GR_3D_GetMatrix(int32_t index, Matrix& out) {
    if (index < 0 || index >= kMatrixCount) return;
    out = g_set.m[index];
}

void GR_3D_SetMatrix(int32_t index, const Matrix& m) {
    if (!Graphics_Device()) return;
    if (index < kMatrix_View || index > kMatrix_World) return;
    Batch_Flush();  // the pending vertices were meant for the old matrices
    g_set.m[index] = m;
    Recompute(true);
}

void GR_3D_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection) {
    if (!Graphics_Device()) return;
    Batch_Flush();
    if (world) g_set.m[kMatrix_World] = *world;
    if (view) g_set.m[kMatrix_View] = *view;
    if (projection) g_set.m[kMatrix_Projection] = *projection;
    Recompute(world != nullptr || view != nullptr);
}

void GR_3D_SetDepth(float depth) {
    if (Version2Mode || gpuState.legacy.mode3D) {
        g_depth = std::clamp(depth, -16000.0f, 16000.0f);
    } else {
        g_depth = 0.0f;
    }
}

float GR_3D_GetDepth() { return g_depth; }
