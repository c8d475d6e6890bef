// Particle drawing and the shape textures.
#include "engine/particle/ParticleDraw.h"

#include <array>
#include <climits>
#include <cmath>

#include "engine/graphics/Batch.h"
#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureGroups.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"

namespace {

// Draws a system's particles, each as a sprite, an embedded image or a plain textured quad, in
// that order of preference. ParticleSystem_Draw resolves the shape textures once into a
// DrawContext, which DrawParticle then carries from particle to particle along with the current
// blend mode. The depth queries and ParticleSystem_DrawAtDepth let a caller walk the automatic
// systems from the deepest down. The built-in textures live in three parallel arrays that creation
// fills and deletion clears, and ShapeHandle checks all three before a slot is used.
constexpr float kNoDepth = -1e9f;
constexpr float kDepthTolerance = 0.01f;
constexpr double kTurnThresholdDegrees = 0.0001;  // the decimal, compared in double
constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.0f;
constexpr int32_t kTextureCount = kParticleShapeCount + 1;

// The white texture's source: a raw image block ("RAW ", width, height, flag,
// then the texels), kept for as long as the texture points into it.
constexpr int32_t kWhiteSide = 64;
// A 16-byte header and 64 * 64 texels of four bytes, 16400 bytes in all.
constexpr size_t kWhiteBlockSize = 16 + size_t{kWhiteSide} * kWhiteSide * 4;
alignas(4) constexpr std::array<uint8_t, kWhiteBlockSize> kWhiteBlock = [] {
    std::array<uint8_t, kWhiteBlockSize> block{};
    block[0] = 'R';
    block[1] = 'A';
    block[2] = 'W';
    block[3] = ' ';
    // Each header field takes four bytes, low byte first. 64 fits in the low byte, and the flag at
    // offset 12 stays zero.
    block[4] = kWhiteSide;
    block[8] = kWhiteSide;
    for (size_t i = 16; i < kWhiteBlockSize; ++i) block[i] = 0xFF;
    return block;
}();

// The order is the shape number: entry i names the image that replaces shape i.
const char* const kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel",  "pt_shape_disk",      "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring",      "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow",
};

// Every entry needs its own -1, since a missing initialiser would give 0, which counts as a real
// slot.
int32_t g_textures[kTextureCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// What each slot held when made, and the image it was made from: a slot the
// texture table freed (and maybe handed out again) since is not ours to free.
GPUTexture* g_handles[kTextureCount] = {};
// Compared as well as the handle, because a later texture could be allocated at a freed one's
// address.
const uint8_t* g_sources[kTextureCount] = {};
TexturePageEntry* g_embedded[kParticleShapeCount] = {};

// The wiggle phase of a particle: a triangle wave over 16 steps between -1 and 1.
inline float WigglePhase(int32_t age, int32_t seedTerm) {
    // Sums of 0, 4, 8 and 12 give p = 0, 1, 2 and 3, and so phases -1, 0, 1 and 0. The sum is
    // taken in 64 bits so that it can't overflow, and must not be negative, or the phase would
    // drop below -1.
    const float p = float((int64_t{age} + seedTerm) % 16) / 4.0f;
    return (p > 2.0f ? 4.0f - p : p) - 1.0f;
}

inline uint32_t VertexColour(uint32_t colour, float alpha) {
    const float a = alpha * 255.0f;
    // Clamped before the cast, as converting an out-of-range float is undefined. Alpha 0.5 gives
    // 127, and a NaN ends up as 0.
    const uint32_t byte = a >= 255.0f ? 255u : a > 0.0f ? static_cast<uint32_t>(a) : 0u;
    return (colour & 0xFFFFFFu) | byte << 24;
}

// A built-in shape: two triangles round the truncated position.
void WriteShapeQuad(GPUTexture* texture, float x, float y, float hx, float hy, float angleDegrees, uint32_t colour) {
    static constexpr float kWholeTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Truncation goes towards zero, so -3.7 becomes -3 and not -4.
    const float cx = std::trunc(x), cy = std::trunc(y);
    float corners[8];  // top-left, top-right, bottom-right, bottom-left
    if (std::fabs(angleDegrees) >= kTurnThresholdDegrees) {
        const float a = angleDegrees * kDegreesToRadians;
        const float cs = std::cos(a), sn = std::sin(a);
        const float dx[4] = {-hx, hx, hx, -hx};
        const float dy[4] = {-hy, -hy, hy, hy};
        for (int32_t i = 0; i < 4; ++i) {
            // Positive angles turn counter-clockwise on a screen whose y grows downwards: at 90
            // degrees, with hx = hy = 32, the top-right offset (32, -32) moves to (-32, -32).
            corners[2 * i] = cx + dx[i] * cs + dy[i] * sn;
            corners[2 * i + 1] = cy - dx[i] * sn + dy[i] * cs;
        }
    } else {
        corners[0] = corners[6] = cx - hx;
        corners[2] = corners[4] = cx + hx;
        corners[1] = corners[3] = cy - hy;
        corners[5] = corners[7] = cy + hy;
    }
    const uint32_t colours[4] = {colour, colour, colour, colour};
    Graphics_WriteQuad4(texture, corners, kWholeTexture, colours);
}

// The sprite frame a particle shows; a stretched animation over a lifetime
// of 0 or less stays on the frame offset.
inline float SpriteFrame(const ParticleType& t, const Particle& p, int32_t frameCount) {
    int64_t frame = p.frameOffset;
    if (t.animate) {
        if (!t.stretch) {
            frame += p.age;
        } else if (p.lifetime > 0) {
            // Multiplied before dividing, in 64 bits: 8 frames at age 15 of 30 give 8 * 15 / 30 =
            // 4. The other order would give 0 until the lifetime is reached.
            frame += int64_t{frameCount} * p.age / p.lifetime;
        }
    }
    return static_cast<float>(frame);
}

struct DrawContext {
    const ParticleSystem* system;
    GPUTexture* shapes[kParticleShapeCount];
    // Mirrors the blend mode in force. It starts false, so drawing relies on the mode being normal
    // on entry.
    bool additive;
    // The last type and sprite looked up: neighbours mostly share them.
    int32_t typeId;
    const ParticleType* type;
    int32_t spriteIndex;
    CSprite* sprite;
};

void DrawParticle(DrawContext& c, const Particle& p) {
    if (p.type != c.typeId) {
        c.typeId = p.type;
        // A null result is kept too, so a run of particles of a destroyed type costs one lookup.
        c.type = ParticleType_Get(p.type);
    }
    const ParticleType* t = c.type;
    if (!t) return;  // its type was destroyed
    CSprite* sprite = nullptr;
    if (t->sprite >= 0) {
        if (t->sprite != c.spriteIndex) {
            c.spriteIndex = t->sprite;
            c.sprite = Sprite_Get(t->sprite);
        }
        sprite = c.sprite;
    }
    // A sprite index that finds no sprite falls back to the type's shape, but a sprite without
    // frames draws nothing.
    if (sprite) {
        if (sprite->frameCount <= 0) return;
    } else if (t->shape < 0 || t->shape >= kParticleShapeCount) {
        return;
    }

    const float size = p.size + t->sizeWiggle * WigglePhase(p.age, p.wiggleSeed);
    float angle = p.angle;
    if (t->orientationRelative) angle += p.direction;
    // The doubled seed keeps the angle's wiggle from simply following the size's for most seeds.
    angle += t->orientationWiggle * WigglePhase(p.age, 2 * p.wiggleSeed);

    if (t->additive != c.additive) {
        Draw_SetBlendMode(t->additive ? 1 : 0);
        c.additive = t->additive;
    }
    const float x = p.x + c.system->x, y = p.y + c.system->y;
    if (sprite) {
        sprite->DrawExt(SpriteFrame(*t, p, sprite->frameCount), x, y, t->xScale * size, t->yScale * size, angle,
                        p.colour, p.alpha);
    } else if (TexturePageEntry* entry = g_embedded[t->shape]) {
        // Angles are in degrees everywhere here except in this call, which takes radians. The
        // origin 32, 32 is the middle of a 64-pixel image.
        Graphics_DrawTPE(entry, 32.0f, 32.0f, x, y, t->xScale * size, t->yScale * size, angle * kDegreesToRadians,
                         p.colour, p.alpha);
    } else if (GPUTexture* texture = c.shapes[t->shape]) {
        // These are half extents: at size 1 and scale 1 the quad is 64 pixels wide.
        WriteShapeQuad(texture, x, y, 32.0f * t->xScale * size, 32.0f * t->yScale * size, angle,
                       VertexColour(p.colour, p.alpha));
    }
}

// The live texture of a shape slot we made, null when there is none.
GPUTexture* ShapeHandle(int32_t index) {
    const int32_t slot = g_textures[index];
    if (slot < 0) return nullptr;
    GPUTexture* handle = Texture_GetHandle(slot);
    return handle && handle == g_handles[index] && handle->source == g_sources[index] ? handle : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shape textures

void Particle_CreateShapeTextures() {
    // Lets go of an earlier set first, so calling this twice does not leak slots.
    Particle_DeleteShapeTextures();
    for (int32_t i = 0; i < kParticleShapeCount; ++i) g_textures[i] = Texture_CreateFromBuiltinImage(i + 1);
    g_textures[kParticleWhiteTexture] = Texture_CreateFromImageData(kWhiteBlock.data(), kWhiteBlock.size(), false);
    for (int32_t i = 0; i < kTextureCount; ++i) {
        g_handles[i] = g_textures[i] >= 0 ? Texture_GetHandle(g_textures[i]) : nullptr;
        g_sources[i] = g_handles[i] ? g_handles[i]->source : nullptr;
    }
}

void Particle_DeleteShapeTextures() {
    for (int32_t i = 0; i < kTextureCount; ++i) {
        if (ShapeHandle(i)) Texture_Free(g_textures[i]);
        // Cleared even when the slot was not freed, so a second call finds nothing to do.
        g_textures[i] = -1;
        g_handles[i] = nullptr;
        g_sources[i] = nullptr;
    }
}

int32_t Particle_ShapeTexture(int32_t index) {
    // The range test must come first, since ShapeHandle indexes the arrays unchecked.
    if (index < 0 || index >= kTextureCount || !ShapeHandle(index)) return -1;
    return g_textures[index];
}

void Particle_FindEmbeddedShapes() {
    for (int32_t i = 0; i < kParticleShapeCount; ++i) g_embedded[i] = EmbeddedImage_Find(kShapeNames[i], true);
}

void Particle_ForgetEmbeddedShapes() {
    // DrawParticle tests these pointers only for null, so they must be cleared before the images
    // go.
    for (TexturePageEntry*& entry : g_embedded) entry = nullptr;
}

TexturePageEntry* Particle_EmbeddedShape(int32_t shape) {
    return shape >= 0 && shape < kParticleShapeCount ? g_embedded[shape] : nullptr;
}

// ---------------------------------------------------------------------------
// Drawing

void ParticleSystem_Draw(int32_t system) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return;
    DrawContext c{};
    c.system = s;
    for (int32_t i = 0; i < kParticleShapeCount; ++i) c.shapes[i] = ShapeHandle(i);
    // Matches no sprite index that gets looked up and no ordinary type id, so the first particle
    // does a real lookup instead of taking the null pointers for a cached result.
    c.typeId = INT32_MIN;
    c.spriteIndex = INT32_MIN;
    // A sprite's draw may not add particles, but the count is read once anyway.
    const int32_t count = s->particleCount;
    if (s->drawOldToNew) {
        for (int32_t i = 0; i < count; ++i) DrawParticle(c, s->particles[i]);
    } else {
        for (int32_t i = count - 1; i >= 0; --i) DrawParticle(c, s->particles[i]);
    }
    // The last particle may have left additive blending on.
    Draw_SetBlendMode(0);
}

void ParticleSystem_DrawIfAutomatic(int32_t system) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    if (s && s->automaticDraw) ParticleSystem_Draw(system);
}

float ParticleSystem_MaxDepth() {
    float best = kNoDepth;
    bool found = false;
    const int32_t n = ParticleSystem_TableSize();
    for (int32_t i = 0; i < n; ++i) {
        const ParticleSystem* s = ParticleSystem_Get(i);
        if (!s || !s->automaticDraw) continue;
        // The found flag, not the starting value, decides the first hit, so even a depth below
        // -1e9 is reported.
        if (!found || s->depth > best) best = s->depth;
        found = true;
    }
    return best;
}

float ParticleSystem_NextDepthBelow(float depth) {
    float best = kNoDepth;
    bool found = false;
    const int32_t n = ParticleSystem_TableSize();
    for (int32_t i = 0; i < n; ++i) {
        const ParticleSystem* s = ParticleSystem_Get(i);
        // Strictly below, so repeated calls move on: with depths 100, 50, 50 and -10, starting
        // from 100 gives 50, then -10, then -1e9.
        if (!s || !s->automaticDraw || !(s->depth < depth)) continue;
        if (!found || s->depth > best) best = s->depth;
        found = true;
    }
    return best;
}

void ParticleSystem_DrawAtDepth(float depth) {
    // A system drawn may not make or destroy systems, but the size is re-read each time.
    for (int32_t i = 0; i < ParticleSystem_TableSize(); ++i) {
        const ParticleSystem* s = ParticleSystem_Get(i);
        if (s && s->automaticDraw && std::fabs(s->depth - depth) < kDepthTolerance) ParticleSystem_Draw(i);
    }
}
