// The path record's draw: the path as it would be followed, as one line strip.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/runner/PathTable.h"

namespace {

constexpr float kPixelsPerPoint = 4.0f;
// Lines take the primitive offset; the path is drawn as they are.
constexpr float kPrimitiveOffset = 1.0f;

}  // namespace

void PathResource::Draw(float x, float y, bool absolute) const {
    if (pointCount <= 0) return;
    const float length = GetLength();
    // Open paths end at their last point; closed ones come back to the start.
    // Held to a million points so that no length converts out of range.
    const float pieces = std::floor(length / kPixelsPerPoint);
    const int32_t points = pieces >= 1.0f ? (pieces < 1.0e6f ? static_cast<int32_t>(pieces) : 1000000) : 0;
    const int32_t steps = std::max(1, closed ? points : points - 1);
    const int32_t count = steps + 1;
    float dx = 0.0f;
    float dy = 0.0f;
    if (!absolute) {
        const PathSample start = GetPosition(0.0f);
        dx = x - start.x;
        dy = y - start.y;
    }
    auto* v = static_cast<ColourVertex*>(
        Batch_AllocVertices(kPrim_LineStrip, Texture_WhiteTexture(), kVertexFormat_Colour, count));
    if (!v) return;
    const uint32_t colour = Draw_GetColour();
    const float depth = GR_3D_GetDepth();
    for (int32_t i = 0; i < count; ++i) {
        const PathSample p = GetPosition(static_cast<float>(i) / static_cast<float>(steps));
        v[i] = ColourVertex{p.x + dx + kPrimitiveOffset, p.y + dy + kPrimitiveOffset, depth, colour};
    }
}
