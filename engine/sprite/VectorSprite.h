// Vector sprites: frames of pre-tessellated shapes (triangle lists with an
// optional anti-aliasing fringe) placed by a timeline of display lists with
// nested clip layers. The data comes from a sprite record or a ".zns" file;
// every count, length and index in it is checked when it is read, so drawing
// never has to. Geometry is in twips (20 per pixel). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/code/IntegerHelpers.h"

// An affine map (x, y) -> (a x + b y + tx, c x + d y + ty).
struct VectorAffine {
    float a = 1, b = 0, tx = 0, c = 0, d = 1, ty = 0;
};

struct VectorStop {
    int32_t ratio;  // 0..255
    uint32_t colour;
};

enum : int32_t {
    kVectorFillNone = 0,
    kVectorFillSolid = 1,
    kVectorFillGradient = 2,
    kVectorFillBitmap = 3,
};

struct VectorFill {
    int32_t kind = kVectorFillNone;
    uint32_t colour = 0;       // solid
    int32_t gradientKind = 0;  // 0 linear, 1 radial
    int32_t entry = -1;        // the sprite's frame entry the fill samples, -1 none
    VectorAffine matrix;       // gradient: shape to gradient units; bitmap: shape to bitmap pixels
    int32_t stopCount = 0;
    VectorStop* stops = nullptr;
    int32_t rampSlot = -1;  // gradient ramp texture
    int32_t repeat = 0;     // bitmap: 0 and 2 wrap, else clamp
    int32_t bitmapId = 0;
    int32_t bitmapIndex = -1;  // dictionary index of the bitmap item, -1 none
};

struct VectorSubshape {
    int32_t fill = -1;  // index into the group's fills, -1 none
    int32_t pointCount = 0;
    const float* points = nullptr;  // x, y pairs
    int32_t triangleCount = 0;
    const uint16_t* triangles = nullptr;  // 3 per triangle, each below pointCount
    int32_t fringeEdgeCount = 0;
    const uint16_t* fringeEdges = nullptr;  // 2 per edge, each below pointCount and fringePointCount
    int32_t fringePointCount = 0;
    const float* fringePoints = nullptr;  // offset x, y per vertex
};

struct VectorGroup {
    int32_t fillCount = 0;
    VectorFill* fills = nullptr;
    int32_t subshapeCount = 0;
    VectorSubshape* subshapes = nullptr;
};

enum : int32_t {
    kVectorItemShape = 1,
    kVectorItemBitmap = 2,
};

struct VectorItem {
    int32_t kind = 0;
    int32_t id = 0;
    int32_t groupCount = 0;  // shape
    VectorGroup* groups = nullptr;
    int32_t textureSlot = -1;  // bitmap; -1 when it has none
    int32_t width = 0, height = 0;
    int32_t entry = -1;  // bitmap drawn from the sprite's frame entry
};

struct VectorObject {
    bool present = false;
    int32_t item = 0;  // dictionary index
    int32_t depth = 0;
    int32_t clipDepth = 0;
    int32_t mul[4] = {};  // r, g, b, a
    int32_t add[4] = {};
    VectorAffine matrix;
};

struct VectorFrame {
    float left = 0, right = 0, top = 0, bottom = 0;  // pixels
    int32_t objectCount = 0;
    VectorObject* objects = nullptr;
};

struct VectorData {
    int32_t version = 4;
    int32_t itemCount = 0;
    VectorItem* items = nullptr;
    int32_t frameCount = 0;
    VectorFrame* frames = nullptr;
    float left = 0, right = 0, top = 0, bottom = 0;  // pixels
    int32_t maskCount = 0;
    int32_t width = 0, height = 0;
    struct VectorBlock* blocks = nullptr;  // every array above lives in these
};

// The anti-aliasing switch (off at start) and level (clamped to 0..1, 1 at start).
void Vector_SetAntiAlias(bool on);
bool Vector_GetAntiAlias();
void Vector_SetAntiAliasLevel(float level);
float Vector_GetAntiAliasLevel();
// Back to the start state, with no draw_shape run open.
void Vector_ResetState();
// Drops the pending draw_shape clips of a sprite whose data is freed.
void Vector_ForgetSprite(const class CSprite* sprite);

// The colour of a gradient at a position 0..255 (clamped) between its stops;
// 0 without stops.
uint32_t Vector_GradientColourAt(const VectorFill& gradient, int32_t position);

// Bounds in pixels to whole pixels: truncated, and a value past the int range
// or NaN (the data is untrusted) to the most negative int.
inline int32_t Vector_Truncate(float f) { return Real_ToInt32(double(f)); }

// Sizes the loader refuses: a bitmap or mask side above this, or more pixels
// than kVectorMaxPixels.
inline constexpr int32_t kVectorMaxSide = 16384;
inline constexpr int64_t kVectorMaxPixels = int64_t(1) << 26;
// Points a subshape may have: the draw's transformed-point tables hold this many.
inline constexpr int32_t kVectorMaxPoints = 65536;
// Pending clip shapes of one draw_shape run.
inline constexpr int32_t kVectorMaxPendingClips = 256;
