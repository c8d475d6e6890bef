// The draw operations of CSprite: pick the frame, cull against the view and
// hand the frame's entry (or its texture when the sprite has no entries) to a
// textured quad writer. Vector frames go to the vector draw (VectorDraw.cpp),
// skeleton frames to the skeleton draw (SkeletonSprite.h).
#include <cmath>

#include "engine/code/RunState.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/platform/Fatal.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SkeletonSprite.h"

namespace {

SpriteDrawProfiler g_profiler;

// Opens a section marker while the profiler records and closes it on every
// exit path.
class DrawMarker {
public:
    explicit DrawMarker(bool simple) : m_open(g_profiler.recording && *g_profiler.recording) {
        if (m_open) g_profiler.push(simple);
    }
    ~DrawMarker() {
        if (m_open && *g_profiler.recording) g_profiler.pop();
    }
    DrawMarker(const DrawMarker&) = delete;
    DrawMarker& operator=(const DrawMarker&) = delete;

private:
    bool m_open;
};

// Degrees to radians in 32-bit floats, as every writer expects.
inline float Radians(float degrees) { return degrees * 3.1415927f / 180.0f; }

// A whole-number frame position (already floored or truncated) modulo the
// frame count. A position that is not finite or far outside the int range
// still lands on a frame instead of overflowing the conversion.
int32_t WrapWhole(double position, int32_t count) {
    // Most instances sit on a frame inside the range: no division for them.
    if (position >= 0.0 && position < double(count)) return static_cast<int32_t>(position);
    if (!std::isfinite(position)) position = 0.0;
    double m = std::fmod(position, double(count));
    if (m < 0.0) m += double(count);
    const int32_t f = static_cast<int32_t>(m);
    return f < count ? f : 0;
}

// True when a frame at (x, y) with radius r lies wholly outside the culling
// box (the view rectangle in the world matrix's units); a NaN position or radius fails every test and so is outside.
bool OffView(float x, float y, float r) {
    const ViewBounds& b = Graphics_UpdateViewBounds();
    const bool inside = float(b.top) - y <= r && y - float(b.bottom) <= r && float(b.left) - x <= r &&
                        x - float(b.right) <= r;
    return !inside;
}

// A perspective camera of a layered game sees beyond the view rectangle, so
// off-view frames are still drawn under it.
bool PerspectiveCamera() {
    if (!Version2Mode) return false;
    const Camera* camera = CameraManager_GetActive();
    return camera && !Camera_IsOrthographic(camera);
}

// The culling of Draw, DrawExt and the instance draws; `radius` already scaled.
bool Culled(int32_t kind, bool threeDExempt, float x, float y, float radius) {
    if (kind == kSpriteKindSkeleton || Graphics_OrthoProjection) return false;
    if (threeDExempt && gpuState.legacy.mode3D) return false;
    return OffView(x, y, radius) && !PerspectiveCamera();
}

float ScaledRadius(int32_t radius, float xScale, float yScale) {
    const float r = float(radius);
    return std::fmax(std::fabs(r * xScale), std::fabs(r * yScale));
}

}  // namespace

int32_t CSprite::DrawFrameIndex(int32_t frame) const {
    const int32_t f = frame % frameCount;
    return f < 0 ? f + frameCount : f;
}

TexturePageEntry* CSprite::DrawEntry(int32_t frame) const {
    return frame < frameEntryCount ? frameEntries[frame] : nullptr;
}

int32_t CSprite::DrawSlot(int32_t frame) const {
    return textures && frame < textureCount ? textures[frame] : -1;
}

void CSprite::ReportDrawError() const { DebugConsole_Output("Error attempting to draw sprite %s\n", name ? name : ""); }

void CSprite::DrawFrameExt(int32_t frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                           float alpha) {
    const float a = Radians(angle);
    const bool ok = frameEntries ? Graphics_DrawTPE(DrawEntry(frame), float(xOrigin), float(yOrigin), x, y, xScale,
                                                    yScale, a, colour, alpha)
                                 : Graphics_DrawTexture(DrawSlot(frame), float(xOrigin), float(yOrigin), x, y, xScale,
                                                        yScale, a, colour, alpha);
    if (!ok) ReportDrawError();
}

void CSprite::DrawFrameSimple(int32_t frame, float x, float y) {
    const float left = x - float(xOrigin), top = y - float(yOrigin);
    const bool ok = frameEntries ? Graphics_DrawTPESimple(DrawEntry(frame), left, top)
                                 : Graphics_DrawTextureSimple(DrawSlot(frame), left, top);
    if (!ok) ReportDrawError();
}

void CSprite::Draw(int32_t frame, float x, float y) {
    const DrawMarker marker(true);
    if (frameCount <= 0) return;
    const int32_t f = DrawFrameIndex(frame);
    if (Culled(kind, false, x, y, float(cullRadius))) return;
    if (kind == kSpriteKindBitmap) DrawFrameSimple(f, x, y);
    if (kind == kSpriteKindVector)
        DrawVectorFrame(f, float(xOrigin), float(yOrigin), x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
    if (kind == kSpriteKindSkeleton && skeleton) skeleton->DrawFrame(float(f), x, y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
}

void CSprite::DrawExt(float frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                      float alpha) {
    if (frameCount <= 0) return;
    const DrawMarker marker(false);
    const int32_t f = WrapWhole(std::floor(double(frame)), frameCount);
    if (Culled(kind, true, x, y, ScaledRadius(cullRadius, xScale, yScale))) return;
    if (kind == kSpriteKindBitmap) DrawFrameExt(f, x, y, xScale, yScale, angle, colour, alpha);
    if (kind == kSpriteKindVector)
        DrawVectorFrame(f, float(xOrigin), float(yOrigin), x, y, xScale, yScale, angle, colour, alpha);
    if (kind == kSpriteKindSkeleton && skeleton) DrawSkeletonExt(frame, x, y, xScale, yScale, angle, colour, alpha);
}

void CSprite::DrawInstance(CInstance& instance) {
    if (frameCount <= 0) return;
    const DrawMarker marker(false);
    const int32_t f = WrapWhole(std::trunc(double(instance.GetImageIndex())), frameCount);
    if (Culled(kind, true, instance.x, instance.y,
               ScaledRadius(cullRadius, instance.image_xscale, instance.image_yscale)))
        return;
    if (kind == kSpriteKindBitmap)
        DrawFrameExt(f, instance.x, instance.y, instance.image_xscale, instance.image_yscale, instance.image_angle,
                     instance.image_blend, instance.image_alpha);
    if (kind == kSpriteKindVector)
        DrawVectorFrame(f, float(xOrigin), float(yOrigin), instance.x, instance.y, instance.image_xscale,
                        instance.image_yscale, instance.image_angle, instance.image_blend, instance.image_alpha);
    if (kind == kSpriteKindSkeleton && skeleton)
        DrawSkeletonInstance(instance, instance.image_xscale, instance.image_yscale, instance.image_angle,
                             instance.image_blend, instance.image_alpha);
}

void CSprite::DrawInstanceSimple(CInstance& instance) {
    const DrawMarker marker(true);
    if (frameCount <= 0) return;
    const int32_t f = WrapWhole(std::trunc(double(instance.GetImageIndex())), frameCount);
    if (Culled(kind, false, instance.x, instance.y, float(cullRadius))) return;
    if (kind == kSpriteKindBitmap) DrawFrameSimple(f, instance.x, instance.y);
    if (kind == kSpriteKindVector)
        DrawVectorFrame(f, float(xOrigin), float(yOrigin), instance.x, instance.y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
    if (kind == kSpriteKindSkeleton && skeleton) DrawSkeletonInstance(instance, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f);
}

void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y,
                       float xScale, float yScale, uint32_t colour, float alpha) {
    if (frameCount <= 0 || kind != kSpriteKindBitmap) return;
    const int32_t f = DrawFrameIndex(frame);
    const bool ok = frameEntries ? Graphics_DrawTPEPart(DrawEntry(f), left, top, width, height, x, y, xScale, yScale,
                                                        0.0f, colour, alpha)
                                 : Graphics_DrawTexturePart(DrawSlot(f), left, top, width, height, x, y, xScale,
                                                            yScale, 0.0f, colour, alpha);
    if (!ok) ReportDrawError();
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha) {
    if (frameCount <= 0 || kind != kSpriteKindBitmap) return;
    const int32_t f = DrawFrameIndex(frame);
    const float a = Radians(angle);
    if (!Graphics_OrthoProjection) {
        const float c = std::cos(a), s = std::sin(a);
        const float m = std::fmax(xScale, yScale);
        const float cx = x + (c * width / 2.0f + s * height / 2.0f) * m;
        const float cy = y - (s * width / 2.0f - c * height / 2.0f) * m;
        // With both scales negative the part still has a size: its radius is
        // taken from the magnitude so the comparisons see a real distance.
        const float r = std::sqrt(width * width + height * height) * std::fabs(m) / 2.0f;
        if (OffView(cx, cy, r) && !PerspectiveCamera()) return;
    }
    const bool ok = frameEntries ? Graphics_DrawTPEGeneral(DrawEntry(f), left, top, width, height, x, y, xScale,
                                                           yScale, a, c1, c2, c3, c4, alpha)
                                 : Graphics_DrawTextureGeneral(DrawSlot(f), left, top, width, height, x, y, xScale,
                                                               yScale, a, c1, c2, c3, c4, alpha);
    if (!ok) ReportDrawError();
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float width, float height, uint32_t colour, float alpha) {
    if (frameCount < 1 || !(width > 0.0f) || !(height > 0.0f) || this->width <= 0 || this->height <= 0) return;
    if (kind == kSpriteKindSkeleton) return;
    const int32_t f = DrawFrameIndex(frame);
    const float xs = width / float(this->width), ys = height / float(this->height);
    if (kind == kSpriteKindVector) {
        DrawVectorFrame(f, 0.0f, 0.0f, x, y, xs, ys, 0.0f, colour, alpha);
        return;
    }
    const bool ok = frameEntries ? Graphics_DrawTPE(DrawEntry(f), 0.0f, 0.0f, x, y, xs, ys, 0.0f, colour, alpha)
                                 : Graphics_DrawTexture(DrawSlot(f), 0.0f, 0.0f, x, y, xs, ys, 0.0f, colour, alpha);
    if (!ok) ReportDrawError();
}

void CSprite::DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileX, bool tileY,
                        float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                        float alpha) {
    if (frameCount <= 0 || kind == kSpriteKindSkeleton) return;
    const int32_t f = DrawFrameIndex(frame);
    if (kind == kSpriteKindVector) {
        DrawVectorTiled(f, x, y, xScale, yScale, tileX, tileY, areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
        return;
    }
    // The tile writers quietly draw nothing for a scale this small (or any
    // negative one); for a sprite that is a failed draw.
    if (!(xScale >= 0.0001) || !(yScale >= 0.0001)) {
        ReportDrawError();
        return;
    }
    const bool ok = frameEntries ? Graphics_DrawTPETiled(DrawEntry(f), float(xOrigin), float(yOrigin), x, y, xScale,
                                                         yScale, tileX, tileY, colour, alpha)
                                 : Graphics_DrawTextureTiled(DrawSlot(f), float(xOrigin), float(yOrigin), x, y,
                                                             xScale, yScale, tileX, tileY, areaLeft, areaTop,
                                                             areaWidth, areaHeight, colour, alpha);
    if (!ok) ReportDrawError();
}

void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      uint32_t colour, float alpha) {
    if (frameCount <= 0 || !frameEntries) return;
    const int32_t f = DrawFrameIndex(frame);
    if (!Graphics_DrawTPEPos(DrawEntry(f), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha)) ReportDrawError();
}

void Sprite_SetDrawProfiler(const SpriteDrawProfiler* profiler) {
    g_profiler = (profiler && profiler->recording && profiler->push && profiler->pop) ? *profiler : SpriteDrawProfiler{};
}

// ---------------------------------------------------------------------------
// Skeleton frames: a float position on the animation instead of a frame.

void CSprite::DrawSkeletonExt(float position, float x, float y, float xScale, float yScale, float angle,
                              uint32_t colour, float alpha) {
    CSkeletonAnimation* state = CurrentDrawInstance ? CurrentDrawInstance->GetSkeleton() : nullptr;
    const float length = state ? state->GetAnimationFrames(this, 0) : float(frameCount);
    skeleton->DrawFrame(Sprite_WrapFrame(position, length), x, y, xScale, yScale, angle, colour, alpha);
}

void CSprite::DrawSkeletonInstance(CInstance& instance, float xScale, float yScale, float angle, uint32_t colour,
                                   float alpha) {
    CurrentDrawInstance = &instance;
    CSkeletonAnimation* state = instance.GetSkeleton();
    const float length = state ? state->GetAnimationFrames(this, 0) : 0.0f;
    skeleton->DrawFrame(Sprite_WrapFrame(instance.GetImageIndex(), length), instance.x, instance.y, xScale, yScale,
                        angle, colour, alpha);
    CurrentDrawInstance = nullptr;
}
