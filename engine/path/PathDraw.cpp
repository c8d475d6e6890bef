// The path's draw: the path as it would be followed, as one line strip.
#include <cmath>
#include <cstdint>

#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/path/PathResource.h"

namespace {

constexpr float kPixelsPerVertex = 4.0f;
// Held so that no length converts out of range.
constexpr float kMaxSteps = 1.0e6f;

}  // namespace

void PathResource::Draw(float x, float y, bool absolute) const {
    // Halves round to even: a path of length 2 draws nothing.
    const float steps = std::nearbyint(m_length / kPixelsPerVertex);
    if (!(steps >= 1.0f)) return;
    const int32_t s = steps < kMaxSteps ? static_cast<int32_t>(steps) : static_cast<int32_t>(kMaxSteps);
    // The strip runs from the start to the end (a closed path's end is its
    // start, hence one vertex more). An open path of one step is a strip of
    // one vertex, which draws nothing.
    const int32_t count = m_closed ? s + 1 : s;
    if (count < 2) return;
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
    const float last = static_cast<float>(count - 1);
    for (int32_t i = 0; i < count; ++i) {
        const PathSample p = GetPosition(static_cast<float>(i) / last);
        // On the path itself: a path takes none of the lines' primitive offset.
        v[i] = ColourVertex{p.x + dx, p.y + dy, depth, colour};
    }
}
