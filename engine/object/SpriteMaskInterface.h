// Per-pixel collision over sprite masks. A sprite subsystem that keeps one
// byte per pixel for each frame (1 = solid) derives from MaskedSprites and
// supplies the masks; the point, rectangle, line, ellipse and sprite-pair
// tests that the instance collision code asks for then run here.
#pragma once

#include <cstdint>

#include "engine/object/Instance.h"

// The collision mask of one frame: width x height bytes, row-major, 1 = solid.
struct SpriteFrameMask {
    const uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The mask a frame uses when a sprite has `maskCount` masks: the frame modulo
// the count (a negative remainder plus the count); 0 without masks.
inline int32_t SpriteMask_FrameSlot(int32_t frame, int32_t maskCount) {
    if (maskCount <= 0) return 0;
    const int32_t slot = static_cast<int32_t>(static_cast<int64_t>(frame) % maskCount);
    return slot < 0 ? slot + maskCount : slot;
}

class MaskedSprites : public InstanceSprites {
public:
    // The mask of a frame of a sprite, decoding stored masks on first use.
    // False when the sprite has no masks: the shape tests then answer true
    // (the box result stands) and the pair test counts every pixel of the
    // frame as solid.
    virtual bool FrameMask(int32_t spriteIndex, int32_t frame, SpriteFrameMask& out) = 0;

    // Positions are room coordinates (rounded by the instance code); boxes
    // are the instances' inclusive boxes. A frame maps through its origin,
    // scales and angle (degrees, counter-clockwise). A sprite scaled by 0
    // covers no pixel.
    bool CollideSprite(int32_t sprite1, const InstanceBBox& box1, const SpritePlacement& at1, int32_t sprite2,
                       const InstanceBBox& box2, const SpritePlacement& at2) override;
    bool CollidePoint(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at, float px,
                      float py) override;
    bool CollideRectangle(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at,
                          const InstanceBBox& rect) override;
    // The caller orders the end points so that x1 <= x2.
    bool CollideLine(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at, float x1, float y1,
                     float x2, float y2) override;
    // The ellipse inscribed in rect.
    bool CollideEllipse(int32_t sprite, const InstanceBBox& box, const SpritePlacement& at,
                        const InstanceBBox& rect) override;
};
