// The transform set every draw uses (view, projection, world and the two
// products), the drawing depth, and the clear of the bound targets (the light
// table the light constants are read from comes with Lights.h). Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Lights.h"
#include "engine/graphics/Matrix.h"

// Indices of the transform set: matrix_view, matrix_projection, matrix_world,
// then the products, readable inside the engine only.
enum : int32_t {
    kMatrix_View = 0,
    kMatrix_Projection = 1,
    kMatrix_World = 2,
    kMatrix_WorldView = 3,            // world x view
    kMatrix_WorldViewProjection = 4,  // world-view x projection
    kMatrixCount = 5,
};

// Copies matrix index (0..4) of the set into out; other indices leave out as it is.
void GR_3D_GetMatrix(int32_t index, Matrix& out);
// Sets view, projection or world (0..2; others ignored) and recomputes both
// products. Nothing while no device exists. The pending batch is drawn first,
// since its vertices were meant for the old matrices.
void GR_3D_SetMatrix(int32_t index, const Matrix& m);
// Sets the given ones (null: unchanged); world-view is recomputed only when
// world or view was given, world-view-projection always.
void GR_3D_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection);

// The z of every sprite vertex: in version-2 mode or 3D mode the value clamped
// to -16000..16000, otherwise 0.
void GR_3D_SetDepth(float depth);
float GR_3D_GetDepth();

// Clears the bound targets: flags bit 0 the colour (0xAABBGGRR), bit 1 depth
// and stencil. The colour targets of the render-target stack's top level and
// its depth view, or the back buffer when none is bound. Nothing without a
// device or with flags 0.
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);

// The clears' way of covering a whole target: what is pending is drawn, the
// world, view and projection matrices are saved and set to identity, and put
// back when the scope ends.
class IdentityMatrixScope {
public:
    IdentityMatrixScope();
    ~IdentityMatrixScope();
    IdentityMatrixScope(const IdentityMatrixScope&) = delete;
    IdentityMatrixScope& operator=(const IdentityMatrixScope&) = delete;

private:
    Matrix m_saved[3];
};
// Adds one strip over the whole clip space (under identity matrices: the
// whole target) at that depth in one colour word; nothing when the batch
// has no room.
void Graphics_AddClipSpaceQuad(float depth, uint32_t colour);
// The colour of the last colour clear.
uint32_t GR_D3D_LastClearColour();
// Clears since start-up.
int64_t GR_D3D_ClearCount();
