// The vertex batcher, its ring of dynamic vertex buffers, the default shaders
// and input layouts, and the element helpers of user vertex formats.
#include "engine/graphics/Batch.h"

#include <algorithm>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/OpaqueQuad.h"
#include "engine/graphics/ScreenClear.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/TargetContent.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"

namespace {

// ---------------------------------------------------------------------------
// Default shaders. Matrices are row-major and multiply row vectors, as the
// engine's matrices do. The pixel stage's material block has its own name
// and an instance name because GLSL links same-named blocks and same-named
// block members across stages as one; its members keep the 32-byte packing
// the state manager writes (the fog colour right after fogenable), which
// std140 would not give a vec3.

#define SHADER_HEADER "#version 330 core\n"

// FogFactor returns an unclamped value: with fogstart 10 and rcpfogrange 0.1, a view depth of 15
// gives 0.5 and a depth of 30 gives 2.0. The clamp to 0..1 happens per pixel in Finish, after
// interpolation, so a triangle that crosses the end of the fog range still blends correctly.
#define VS_COMMON                                                                   \
    "layout(std140, row_major) uniform ModelViewProjectionConstantBuffer {\n"       \
    "    mat4 worldmat;\n"                                                          \
    "    mat4 worldviewmat;\n"                                                      \
    "    mat4 worldviewprojmat;\n"                                                  \
    "};\n"                                                                          \
    "layout(std140) uniform MaterialConstantBuffer {\n"                             \
    "    int lightingenable;\n"                                                     \
    "    int fogenable;\n"                                                          \
    "    float fogstart;\n"                                                         \
    "    float rcpfogrange;\n"                                                      \
    "};\n"                                                                          \
    "float FogFactor(vec4 position) {\n"                                            \
    "    if (fogenable == 0) return 0.0;\n"                                         \
    "    return ((position * worldviewmat).z - fogstart) * rcpfogrange;\n"          \
    "}\n"

// The fog colour is three separate floats because they then land at byte offsets 4, 8 and 12,
// while a vec3 would be moved on to 16. Finish discards a pixel whose alpha equals the reference
// too: alpharef 0.5 drops alpha 0.5 and keeps 0.51. Fog changes only the colour, and alpha passes
// through.
#define PS_COMMON                                                                   \
    "layout(std140) uniform MaterialConstantBufferPS {\n"                           \
    "    int fogenable;\n"                                                          \
    "    float fogcolr;\n"                                                          \
    "    float fogcolg;\n"                                                          \
    "    float fogcolb;\n"                                                          \
    "    int alphatestenable;\n"                                                    \
    "    float alpharef;\n"                                                         \
    "    vec2 pad;\n"                                                               \
    "} material;\n"                                                                 \
    "in vec4 v_colour;\n"                                                           \
    "in vec2 v_uv;\n"                                                               \
    "in float v_fog;\n"                                                             \
    "out vec4 fragColour;\n"                                                        \
    "vec4 Finish(vec4 c) {\n"                                                       \
    "    if (material.alphatestenable != 0 && material.alpharef >= c.a) discard;\n" \
    "    vec3 rgb = c.rgb;\n"                                                       \
    "    vec3 fogcol = vec3(material.fogcolr, material.fogcolg, material.fogcolb);\n" \
    "    if (material.fogenable != 0) rgb = mix(c.rgb, fogcol, clamp(v_fog, 0.0, 1.0));\n" \
    "    return vec4(rgb, c.a);\n"                                                  \
    "}\n"

// The unlit textured vertex shaders: position through the full transform,
// fog from the view-space depth, colour and texture coordinates passed on.
#define VS_UNLIT_TEXTURED_MAIN                                                      \
    "out vec4 v_colour;\n"                                                          \
    "out vec2 v_uv;\n"                                                              \
    "out float v_fog;\n"                                                            \
    "void main() {\n"                                                               \
    "    vec4 p = vec4(in_POSITION0, 1.0);\n"                                       \
    "    gl_Position = p * worldviewprojmat;\n"                                     \
    "    v_fog = FogFactor(p);\n"                                                   \
    "    v_colour = in_COLOR0;\n"                                                   \
    "    v_uv = in_TEXCOORD0;\n"                                                    \
    "}\n"

// Declares the same four inputs as kVS1 although the normal takes no part in the result, so one
// 36-byte layout can serve both and lighting can be switched without changing the vertex format.
const char kVS0[] = SHADER_HEADER VS_COMMON
    "in vec3 in_POSITION0;\n"
    "in vec3 in_NORMAL0;\n"
    "in vec4 in_COLOR0;\n"
    "in vec2 in_TEXCOORD0;\n"
    VS_UNLIT_TEXTURED_MAIN;

// Light directions point away from the light, hence the -n: a normal of (0,1,0) under a direction
// of (0,-1,0) gives the full 1.0. Point lights have no falloff, just a hard cut at the range in w,
// and a vertex exactly on the light gets a zero direction instead of a division by zero. The
// ambient term is added after the multiplication by the vertex colour, so it is not tinted by it,
// and the sum is capped at 1.
const char kVS1[] = SHADER_HEADER VS_COMMON
    "struct DirLight { vec4 direction; vec4 colour; };\n"
    "struct PointLight { vec4 positionrange; vec4 colour; };\n"
    "layout(std140) uniform LightingConstantBuffer {\n"
    "    vec4 ambientcol;\n"
    "    DirLight m_dirlights[8];\n"
    "    PointLight m_pointlights[8];\n"
    "};\n"
    "in vec3 in_POSITION0;\n"
    "in vec3 in_NORMAL0;\n"
    "in vec4 in_COLOR0;\n"
    "in vec2 in_TEXCOORD0;\n"
    "out vec4 v_colour;\n"
    "out vec2 v_uv;\n"
    "out float v_fog;\n"
    "void main() {\n"
    "    vec4 p = vec4(in_POSITION0, 1.0);\n"
    "    gl_Position = p * worldviewprojmat;\n"
    "    v_fog = FogFactor(p);\n"
    "    v_uv = in_TEXCOORD0;\n"
    "    v_colour = in_COLOR0;\n"
    "    if (lightingenable != 0) {\n"
    "        vec3 n = normalize((vec4(in_NORMAL0, 0.0) * worldmat).xyz);\n"
    "        vec3 world = (p * worldmat).xyz;\n"
    "        vec3 sum = vec3(0.0);\n"
    "        for (int i = 0; i < 8; ++i)\n"
    "            sum += max(0.0, dot(-n, m_dirlights[i].direction.xyz)) * m_dirlights[i].colour.rgb;\n"
    "        for (int i = 0; i < 8; ++i) {\n"
    "            vec3 d = world - m_pointlights[i].positionrange.xyz;\n"
    "            float dist = length(d);\n"
    "            float inside = dist < m_pointlights[i].positionrange.w ? 1.0 : 0.0;\n"
    "            vec3 dir = dist > 0.0 ? d / dist : vec3(0.0);\n"
    "            sum += inside * max(0.0, dot(-n, dir)) * m_pointlights[i].colour.rgb;\n"
    "        }\n"
    "        v_colour = vec4(min(sum * in_COLOR0.rgb + ambientcol.rgb, vec3(1.0)), in_COLOR0.a);\n"
    "    }\n"
    "}\n";

// For formats without texture coordinates. It still writes v_uv, as PS_COMMON declares that input
// for each full pixel stage and the two stages should agree on what passes between them.
const char kVS2[] = SHADER_HEADER VS_COMMON
    "in vec3 in_POSITION0;\n"
    "in vec4 in_COLOR0;\n"
    "out vec4 v_colour;\n"
    "out vec2 v_uv;\n"
    "out float v_fog;\n"
    "void main() {\n"
    "    vec4 p = vec4(in_POSITION0, 1.0);\n"
    "    gl_Position = p * worldviewprojmat;\n"
    "    v_fog = FogFactor(p);\n"
    "    v_colour = in_COLOR0;\n"
    "    v_uv = vec2(0.0);\n"
    "}\n";

const char kVS3[] = SHADER_HEADER VS_COMMON
    "in vec3 in_POSITION0;\n"
    "in vec4 in_COLOR0;\n"
    "in vec2 in_TEXCOORD0;\n"
    VS_UNLIT_TEXTURED_MAIN;

const char kPSTextured[] = SHADER_HEADER PS_COMMON
    "uniform sampler2D simpleTexture;\n"
    "void main() { fragColour = Finish(texture(simpleTexture, v_uv) * v_colour); }\n";

const char kPSColour[] = SHADER_HEADER PS_COMMON
    "void main() { fragColour = Finish(v_colour); }\n";

// The same two pixel stages without the alpha test and the fog, for draws
// with both off, where Finish gives back its colour unchanged: the same
// pixels, but a rasterizer in software shades a stage without a discard and
// branches several times faster.
const char kPSTexturedPlain[] = SHADER_HEADER
    "in vec4 v_colour;\n"
    "in vec2 v_uv;\n"
    "out vec4 fragColour;\n"
    "uniform sampler2D simpleTexture;\n"
    "void main() { fragColour = texture(simpleTexture, v_uv) * v_colour; }\n";

const char kPSColourPlain[] = SHADER_HEADER
    "in vec4 v_colour;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = v_colour; }\n";

// Block names must match the GLSL text above, and the numbers are the slots the constants are
// bound to. The lighting block has to stay last: Batch_CreateDefaultShaders passes a count of 2 to
// leave it out for the three vertex shaders that do not declare it.
const GPUShaderBinding kVSBuffers[] = {
    {"ModelViewProjectionConstantBuffer", 0}, {"MaterialConstantBuffer", 1}, {"LightingConstantBuffer", 2}};
const GPUShaderBinding kPSBuffers[] = {{"MaterialConstantBufferPS", 0}};
const GPUShaderBinding kPSSamplers[] = {{"simpleTexture", 0}};

// These lists name what each vertex shader reads, so InputLayout_ForFormat can look each input up
// in a user format. They must be kept in step with the "in" declarations of the shaders they are
// paired with in kPairs.
const ShaderInput kLitInputs[] = {{kVertexUsage_Position, 0}, {kVertexUsage_Normal, 0}, {kVertexUsage_Colour, 0},
                                  {kVertexUsage_TexCoord, 0}};
const ShaderInput kColourInputs[] = {{kVertexUsage_Position, 0}, {kVertexUsage_Colour, 0}};
const ShaderInput kTexturedInputs[] = {{kVertexUsage_Position, 0}, {kVertexUsage_Colour, 0}, {kVertexUsage_TexCoord, 0}};

// One default vertex and pixel shader with the inputs they need. The lengths leave out the
// terminating zero, and textured decides whether the pixel stage gets a sampler and which plain
// stage may replace it.
struct DefaultPair {
    const char* vs;
    size_t vsLength;
    const char* ps;
    size_t psLength;
    bool textured;
    const ShaderInput* inputs;
    int32_t inputCount;
};
// The index is the pair number used by g_vs, g_ps, g_caches and DefaultLayout: 0 is unlit with
// normals, 1 is lit, 2 is colour only and 3 is textured without normals. Reordering the rows means
// changing the constants in those places too.
const DefaultPair kPairs[4] = {
    {kVS0, sizeof kVS0 - 1, kPSTextured, sizeof kPSTextured - 1, true, kLitInputs, 4},
    {kVS1, sizeof kVS1 - 1, kPSTextured, sizeof kPSTextured - 1, true, kLitInputs, 4},
    {kVS2, sizeof kVS2 - 1, kPSColour, sizeof kPSColour - 1, false, kColourInputs, 2},
    {kVS3, sizeof kVS3 - 1, kPSTextured, sizeof kPSTextured - 1, true, kTexturedInputs, 3},
};

// Indexed by the usage code, so the order is fixed by the kVertexUsage values. The first entry
// doubles as the answer for codes out of range.
const char* const kUsageNames[15] = {"INVALID",   "POSITION", "COLOR",    "NORMAL",    "TEXCOORD",
                                     "BLENDWEIGHT", "BLENDINDICES", "PSIZE", "TANGENT", "BINORMAL",
                                     "TESSFACTOR", "POSITIONT", "FOG",      "DEPTH",     "SAMPLE"};

// ---------------------------------------------------------------------------
// State

struct Batcher {
    // -1 means nothing is pending, and Batch_Flush then only applies state.
    int32_t type = -1;
    GPUTexture* texture = nullptr;
    int32_t format = 0;
    int32_t stride = 1;
    // Forces the next allocation to start a new batch whatever its arguments. It starts out true
    // so that the first allocation sets the type, format and stride before they are used.
    bool mustBreak = true;
    int32_t count = 0;
    // Vertices are gathered here in ordinary memory and copied into a device buffer only at the
    // flush. The block is kept between batches and only grows.
    uint8_t* staging = nullptr;
    uint64_t capacityBytes = 0;
    // Worked out only when staging grows, with the stride of that moment, so it can be out of date
    // after a format change. It decides when to break a batch; the byte comparison with
    // capacityBytes is what keeps writes inside the memory.
    int64_t capacityVertices = 0;
    // Head of a singly linked list that owns the chunks. FindChunk treats it as a ring by going
    // back to the head after the tail, and current is the chunk written last.
    VertexBufferChunk* first = nullptr;
    VertexBufferChunk* current = nullptr;
    BatchStats stats{0, 0, 0, 0, 0, 0, 0, 1};  // frames count from 1
};
Batcher g_batch;

DevVertexShader* g_vs[4] = {};
DevPixelShader* g_ps[4] = {};
// The plain pixel stages (colour, textured), made when first drawn with;
// a device that fails one keeps the full stage.
DevPixelShader* g_psPlain[2] = {};
// Set on the first attempt, whether or not it worked, so a failed creation is not repeated on each
// draw.
bool g_psPlainTried[2] = {};
// Layouts for the three built-in formats, named by their vertex size in bytes.
DevInputLayout* g_layout16 = nullptr;
DevInputLayout* g_layout24 = nullptr;
DevInputLayout* g_layout36 = nullptr;
// One cache per default pair, because a cache is searched by format alone and a layout belongs to
// the shader it was made for.
InputLayoutCache g_caches[4] = {{-1, 0, 0, nullptr}, {-1, 0, 0, nullptr}, {-1, 0, 0, nullptr}, {-1, 0, 0, nullptr}};

// Stride of a format code; 0 for an unknown user format (after the message).
int32_t ResolveStride(int32_t format) {
    if (format & kVertexFormatUserBit) {
        VertexFormat* f = VertexFormat_Find(format);
        // A size of zero or less counts as unknown too, since callers divide by the stride.
        if (!f || f->byteSize <= 0) {
            Console_Debug()->Output("Invalid vertex format: 0x%x\n", static_cast<uint32_t>(format));
            return 0;
        }
        return f->byteSize;
    }
    // A built-in format code is its own stride: 24 means 24 bytes per vertex.
    return format > 0 ? format : 0;
}

void ReleaseObject(GPUObject*& object) {
    if (object) object->Release();
    object = nullptr;
}

template <typename T>
void ReleaseAs(T*& object) {
    // A T*& cannot bind to a GPUObject*&, so the pointer goes through a base-class copy and the
    // caller's own variable is cleared separately.
    GPUObject* o = object;
    ReleaseObject(o);
    object = nullptr;
}

uint32_t Topology(int32_t type) {
    // The primitive codes in this range are used directly as topology values, and anything outside
    // it is drawn as points. SubmitPending has already turned fans into triangle lists before it
    // gets here.
    return (type >= kPrim_PointList && type <= kPrim_TriangleStrip) ? static_cast<uint32_t>(type) : kTopology_PointList;
}

uint64_t NextPow2(uint64_t v) {
    // Gives the smallest power of two not below v: 0 and 1 give 1, 100 gives 128 and 128 stays
    // 128. v must not exceed 2^63, the largest power that fits.
    uint64_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// A chunk that can take `bytes` more, per the ring rules; null to make a new one.
VertexBufferChunk* FindChunk(uint32_t bytes, int32_t stride) {
    Batcher& b = g_batch;
    if (VertexBufferChunk* c = b.current) {
        const uint32_t s = static_cast<uint32_t>(stride);
        // Rounds the start up to a whole multiple of this batch's stride, as the previous batch
        // may have used another one: 100 bytes used with a stride of 24 gives (100 + 23) / 24 * 24
        // = 120. The arithmetic is 64-bit so that the sum with bytes cannot wrap.
        const uint64_t used = (static_cast<uint64_t>(c->bytesUsed) + s - 1) / s * s;
        if (used + bytes <= c->capacity) {
            c->bytesUsed = static_cast<uint32_t>(used);
            return c;
        }
    }
    if (!b.first) return nullptr;
    // Starts with the chunk after the current one, which tends to be the one written longest ago,
    // and wraps to the head. The loop is bounded by chunkCount, so it looks at each chunk at most
    // once even though the ring has no end.
    VertexBufferChunk* start = b.current && b.current->next ? b.current->next : b.first;
    VertexBufferChunk* c = start;
    int32_t visited = 0;
    VertexBufferChunk* found = nullptr;
    for (int32_t i = 0; i < b.stats.chunkCount; ++i) {
        ++visited;
        // Only a chunk last written in an earlier frame may be restarted: one written in frame 7
        // becomes available in frame 8. Chunks filled during the current frame are left alone, and
        // if all of them are, the caller makes another.
        if (c->capacity >= bytes && c->lastFrame + 1 <= b.stats.frame) {
            found = c;
            break;
        }
        c = c->next ? c->next : b.first;
    }
    b.stats.longestChunkSearch = std::max(b.stats.longestChunkSearch, visited);
    if (found) {
        // An offset of zero is also the signal for SubmitPending to map with discard.
        found->bytesUsed = 0;
        b.current = found;
    }
    return found;
}

VertexBufferChunk* NewChunk(uint32_t bytes, int32_t format, int32_t stride) {
    auto* c = VertexBufferChunk_Init(static_cast<VertexBufferChunk*>(MM_ALLOC(sizeof(VertexBufferChunk), false)));
    // The size is at least the minimum chunk size, cut down to whole vertices: a minimum of 1000
    // bytes at stride 24 gives 41 vertices, or 984 bytes. The batch still fits, because bytes is
    // itself a whole number of vertices.
    const uint32_t vertices = std::max(bytes, Batch_ChunkMinBytes()) / static_cast<uint32_t>(stride);
    // The chunk is linked into the ring only after its buffer exists, so a failure can free it
    // here without touching the list.
    if (!VertexBufferChunk_Create(c, format, static_cast<int32_t>(vertices), kChunkUsage_Dynamic)) {
        VertexBuffer_ReleaseGPU(c);
        MM_FREE(c);
        return nullptr;
    }
    Batcher& b = g_batch;
    if (!b.first) {
        b.first = c;
    } else {
        // Added at the tail, so the ring keeps the order of creation.
        VertexBufferChunk* last = b.first;
        while (last->next) last = last->next;
        last->next = c;
    }
    ++b.stats.chunkCount;
    b.current = c;
    return c;
}

void ResetPending() {
    // Forgets the pending vertices but keeps the staging memory for the next batch. Texture,
    // format and stride stay as they were, and mustBreak makes the next allocation replace them.
    g_batch.type = -1;
    g_batch.mustBreak = true;
    g_batch.count = 0;
}

// Writes the pending vertices into a chunk and draws them.
void SubmitPending() {
    Batcher& b = g_batch;
    // An early return from here on leaves the vertices undrawn. They are not tried again, as
    // Batch_Flush calls ResetPending afterwards either way.
    b.stats.largestPending = std::max(b.stats.largestPending, b.count);
    int32_t drawType = b.type;
    int64_t drawCount = b.count;
    // Fans are drawn as separate triangles, so the vertex count grows: 5 fan vertices make 3
    // triangles, or (5 - 2) * 3 = 9 vertices. Fewer than 3 make none.
    if (b.type == kPrim_TriangleFan) {
        drawType = kPrim_TriangleList;
        drawCount = b.count >= 3 ? static_cast<int64_t>(b.count - 2) * 3 : 0;
    }
    IGPUDevice* dev = Graphics_Device();
    if (drawCount <= 0 || !dev || b.stride <= 0) return;
    // Multiplied in 64 bits so that a batch too large for the 32-bit buffer size is noticed
    // instead of wrapping to a small one.
    const uint64_t bytes64 = static_cast<uint64_t>(drawCount) * static_cast<uint64_t>(b.stride);
    if (bytes64 > UINT32_MAX) return;
    const uint32_t bytes = static_cast<uint32_t>(bytes64);

    VertexBufferChunk* chunk = FindChunk(bytes, b.stride);
    if (!chunk) chunk = NewChunk(bytes, b.format, b.stride);
    if (!chunk || !chunk->buffer) return;

    GPUMapped mapped;
    // At the start of a chunk, discard lets the driver hand over fresh memory while earlier draws
    // still read the old contents. Further in, no-overwrite promises that the bytes before
    // bytesUsed are left untouched, so the driver need not wait for the draws that use them.
    const GPUResult r =
        dev->MapBuffer(chunk->buffer, chunk->bytesUsed == 0 ? kMap_WriteDiscard : kMap_WriteNoOverwrite, &mapped);
    D3D_CheckResult(r, "GR_D3D_Context->Map", __FILE__, __LINE__);
    if (GPU_Failed(r) || !mapped.data) return;
    // Stamped only once the map has worked, which keeps FindChunk from restarting this chunk
    // before the next frame.
    chunk->lastFrame = b.stats.frame;
    uint8_t* out = static_cast<uint8_t*>(mapped.data) + chunk->bytesUsed;
    const size_t stride = static_cast<size_t>(b.stride);
    if (b.type == kPrim_TriangleFan) {
        // Each triangle is the first vertex plus a neighbouring pair, and the pair is copied in
        // one go because it lies together in staging. Four vertices give 0,1,2 and then 0,2,3.
        for (int32_t i = 1; i + 1 < b.count; ++i) {
            std::memcpy(out, b.staging, stride);
            std::memcpy(out + stride, b.staging + static_cast<size_t>(i) * stride, stride * 2);
            out += stride * 3;
        }
    } else {
        std::memcpy(out, b.staging, bytes);
    }
    // The buffer has to be unmapped before the draw that reads it.
    dev->UnmapBuffer(chunk->buffer);

    Texture_SetStage(Shader_BaseTextureStage(), b.texture);
    Batch_DrawBuffer(drawType, static_cast<int32_t>(drawCount), chunk->bytesUsed, b.format, chunk->buffer);
    // Moved on only after the draw, which needs the old value as its offset.
    chunk->bytesUsed += bytes;
    // Counts the vertices sent to the device, so a fan of 5 adds 9.
    b.stats.verticesThisFrame += drawCount;
    ++b.stats.drawCalls;
}

}  // namespace

// ---------------------------------------------------------------------------
// User vertex formats

const char* VertexUsage_Name(int32_t usage) {
    return (usage >= 0 && usage < 15) ? kUsageNames[usage] : kUsageNames[0];
}

// The default covers four-float elements and any unknown code, and VertexType_Format falls back to
// the matching four-float format. The two switches have to agree, or offsets and formats would
// drift apart.
int32_t VertexType_Size(int32_t type) {
    switch (type) {
    case kVertexType_Float1:
    case kVertexType_Colour:
    case kVertexType_UByte4:
        return 4;
    case kVertexType_Float2:
        return 8;
    case kVertexType_Float3:
        return 12;
    default:
        return 16;
    }
}

// Colour bytes reach the shader as 0..1 fractions, while the UByte4 type keeps them as whole
// numbers, as is usual for indices.
uint32_t VertexType_Format(int32_t type) {
    switch (type) {
    case kVertexType_Float1:
        return kFormat_R32_FLOAT;
    case kVertexType_Float2:
        return kFormat_R32G32_FLOAT;
    case kVertexType_Float3:
        return kFormat_R32G32B32_FLOAT;
    case kVertexType_Colour:
        return kFormat_R8G8B8A8_UNORM;
    case kVertexType_UByte4:
        return kFormat_R8G8B8A8_UINT;
    default:
        return kFormat_R32G32B32A32_FLOAT;
    }
}

void VertexFormat_BuildInputElements(VertexFormat* format) {
    if (!format) return;
    // Freed before the checks, so rebuilding does not leak the old array and a format that has
    // lost its elements ends up with none.
    VertexFormat_FreeElements(format);
    if (format->count <= 0 || !format->elements) return;
    format->inputElements =
        static_cast<GPUInputElement*>(MM_ALLOC(sizeof(GPUInputElement) * static_cast<size_t>(format->count), true));
    for (int32_t i = 0; i < format->count; ++i) {
        const VertexElement& e = format->elements[i];
        GPUInputElement& out = format->inputElements[i];
        out = GPUInputElement{};
        // The name points into the static table, so the element array does not own it.
        out.semanticName = VertexUsage_Name(e.usage);
        // Repeated usages are numbered in order of appearance: the second texture coordinate of a
        // format becomes TEXCOORD with index 1.
        for (int32_t j = 0; j < i; ++j)
            if (format->elements[j].usage == e.usage) ++out.semanticIndex;
        out.format = VertexType_Format(e.type);
        out.alignedByteOffset = static_cast<uint32_t>(e.offset);
    }
}

void VertexFormat_FreeElements(VertexFormat* format) {
    // Clearing the pointer below makes a second call do nothing.
    if (!format || !format->inputElements) return;
    MM_FREE(format->inputElements);
    format->inputElements = nullptr;
}

// ---------------------------------------------------------------------------
// Input layouts

DevInputLayout* InputLayout_ForFormat(int32_t format, InputLayoutCache* cache, const ShaderInput* inputs,
                                      int32_t inputCount, DevVertexShader* shader) {
    // The cache is searched by format alone. The caller must therefore keep one cache for each
    // shader and input list, or it would be handed a layout made for a different shader.
    if (!cache) return nullptr;
    // Consecutive draws tend to share a format, so the previous answer is tried before the list is
    // walked. An empty cache has lastHit -1 and fails the range check.
    if (cache->lastHit >= 0 && cache->lastHit < cache->count && cache->entries[cache->lastHit].format == format)
        return cache->entries[cache->lastHit].layout;
    for (int32_t i = 0; i < cache->count; ++i) {
        if (cache->entries[i].format == format) {
            cache->lastHit = i;
            return cache->entries[i].layout;
        }
    }

    constexpr int32_t kMaxInputs = 16;
    GPUInputElement elements[kMaxInputs];
    int32_t found = 0;
    const VertexFormat* user = (format & kVertexFormatUserBit) ? VertexFormat_Find(format) : nullptr;
    for (int32_t i = 0; i < inputCount && found < kMaxInputs; ++i) {
        const ShaderInput& in = inputs[i];
        GPUInputElement e{};
        e.semanticName = VertexUsage_Name(in.usage);
        e.semanticIndex = static_cast<uint32_t>(in.index);
        bool fed = false;
        if (user) {
            int32_t seen = 0;
            for (int32_t k = 0; k < user->count && !fed; ++k) {
                const VertexElement& ve = user->elements[k];
                if (ve.usage != in.usage) continue;
                // Picks the element by its position among those of the same usage. For TEXCOORD
                // index 1 the first match has seen 0 and is passed over, and the second is taken.
                // This is the same numbering VertexFormat_BuildInputElements gives.
                if (seen++ != in.index) continue;
                e.format = VertexType_Format(ve.type);
                e.alignedByteOffset = static_cast<uint32_t>(ve.offset);
                fed = true;
            }
        } else {
            struct Builtin {
                int32_t format, usage;
                uint32_t dxgi, offset;
            };
            // Byte offsets inside the built-in vertices. They repeat the layouts in
            // Batch_CreateDefaultShaders, so a change to a built-in format has to be made in both
            // places. The 24-byte format begins with the texture coordinates, not the position.
            static const Builtin kBuiltins[] = {
                {16, kVertexUsage_Position, kFormat_R32G32B32_FLOAT, 0},
                {16, kVertexUsage_Colour, kFormat_R8G8B8A8_UNORM, 12},
                {24, kVertexUsage_Position, kFormat_R32G32B32_FLOAT, 12},
                {24, kVertexUsage_Colour, kFormat_R8G8B8A8_UNORM, 8},
                {24, kVertexUsage_TexCoord, kFormat_R32G32_FLOAT, 0},
                {36, kVertexUsage_Position, kFormat_R32G32B32_FLOAT, 0},
                {36, kVertexUsage_Normal, kFormat_R32G32B32_FLOAT, 12},
                {36, kVertexUsage_Colour, kFormat_R8G8B8A8_UNORM, 24},
                {36, kVertexUsage_TexCoord, kFormat_R32G32_FLOAT, 28},
            };
            for (const Builtin& bi : kBuiltins) {
                if (bi.format == format && bi.usage == in.usage) {
                    e.format = bi.dxgi;
                    e.alignedByteOffset = bi.offset;
                    fed = true;
                    break;
                }
            }
        }
        // An input the format does not provide is left out of the layout, and whether the shader
        // can live with that is left to the device.
        if (fed) elements[found++] = e;
    }

    DevInputLayout* layout = nullptr;
    IGPUDevice* dev = Graphics_Device();
    if (found > 0 && dev && shader) {
        const GPUResult r = dev->CreateInputLayout(elements, found, shader, &layout);
        if (GPU_Failed(r) || !layout) {
            Console_Debug()->Output(
                "Could not generate input layout (is there a mismatch between your shader and vertex format?)\n");
            layout = nullptr;
        }
    }
    // Remembered even when null, so a failure is not retried on every draw.
    if (cache->count == cache->capacity) {
        // Grows 4, 8, 16 and so on, starting from a null array.
        const int32_t grown = cache->capacity ? cache->capacity * 2 : 4;
        cache->entries = static_cast<InputLayoutCacheEntry*>(
            MM_REALLOC(cache->entries, sizeof(InputLayoutCacheEntry) * static_cast<size_t>(grown)));
        cache->capacity = grown;
    }
    // A remembered null stays until InputLayoutCache_Clear, even if the format is changed or the
    // device returns in the meantime.
    cache->entries[cache->count] = {format, layout};
    cache->lastHit = cache->count++;
    return layout;
}

void InputLayoutCache_Clear(InputLayoutCache* cache) {
    if (!cache) return;
    // The cache owns its layouts. It ends in the same empty state it was declared with and can be
    // filled again.
    for (int32_t i = 0; i < cache->count; ++i)
        if (cache->entries[i].layout) cache->entries[i].layout->Release();
    MM_FREE(cache->entries);
    *cache = {-1, 0, 0, nullptr};
}

// ---------------------------------------------------------------------------
// Vertex buffer chunks

VertexBufferChunk* VertexBufferChunk_Init(VertexBufferChunk* chunk) {
    // Has to run on fresh memory before VertexBufferChunk_Create or VertexBuffer_ReleaseGPU, which
    // rely on the buffer pointer being null when there is no buffer.
    if (chunk) *chunk = VertexBufferChunk{nullptr, nullptr, 0, 0, 0, 0, 0, 0};
    return chunk;
}

bool VertexBufferChunk_Create(VertexBufferChunk* chunk, int32_t format, int32_t count, uint32_t usage) {
    IGPUDevice* dev = Graphics_Device();
    // The chunk must not hold a buffer yet, as the pointer is overwritten without a release. On
    // failure buffer is null and the other fields keep their earlier values.
    if (!chunk || !dev || count <= 0) return false;
    const int32_t stride = ResolveStride(format);
    if (stride <= 0) return false;
    const uint64_t bytes = static_cast<uint64_t>(count) * static_cast<uint64_t>(stride);
    if (bytes > UINT32_MAX) return false;
    GPUBufferDesc desc;
    desc.byteWidth = static_cast<uint32_t>(bytes);
    desc.bindFlags = kBind_VertexBuffer;
    // SubmitPending can map only buffers made this way. Others are filled through
    // VertexBufferChunk_Upload.
    if (usage & kChunkUsage_Dynamic) {
        desc.usage = kUsage_Dynamic;
        desc.cpuAccess = kCpuAccess_Write;
    }
    const GPUResult r = dev->CreateBuffer(desc, nullptr, &chunk->buffer);
    D3D_CheckResult(r, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
    if (GPU_Failed(r) || !chunk->buffer) {
        chunk->buffer = nullptr;
        return false;
    }
    chunk->format = format;
    chunk->stride = stride;
    chunk->usage = usage;
    chunk->bytesUsed = 0;
    chunk->capacity = desc.byteWidth;
    // Frames count from 1, so a new chunk is older than any frame and FindChunk may use it at
    // once.
    chunk->lastFrame = 0;
    return true;
}

void VertexBufferChunk_Upload(VertexBufferChunk* chunk, const void* data, uint32_t bytes) {
    IGPUDevice* dev = Graphics_Device();
    if (!chunk || !chunk->buffer || !dev || !data) return;
    // Data beyond the capacity is cut off. With less data than that, the rest of the buffer
    // becomes zero, so this cannot be used to update just the front of a filled buffer.
    const uint32_t n = std::min(bytes, chunk->capacity);
    if (n == chunk->capacity) {
        dev->UpdateBuffer(chunk->buffer, data);
        return;
    }
    // The device writes whole buffers: pad the rest with zeros.
    auto* whole = static_cast<uint8_t*>(MM_ALLOC(chunk->capacity, true));
    std::memcpy(whole, data, n);
    dev->UpdateBuffer(chunk->buffer, whole);
    MM_FREE(whole);
}

// Releases the device buffer only. The chunk's own memory stays with whoever allocated it.
void VertexBuffer_ReleaseGPU(VertexBufferChunk* chunk) {
    if (chunk && chunk->buffer) {
        chunk->buffer->Release();
        chunk->buffer = nullptr;
    }
}

// ---------------------------------------------------------------------------
// The batch

void* Batch_AllocVertices(int32_t type, GPUTexture* texture, int32_t format, int32_t count) {
    // Returns room for count vertices in staging, for the caller to fill before the next flush.
    // The pointer lasts only until the next allocation, which may move the block when it grows.
    Batcher& b = g_batch;
    ++b.stats.allocations;
    if (count < 0) count = 0;
    // Held in 64 bits so that adding count to it cannot overflow.
    const int64_t old = b.count;
    // Vertices can join the pending batch only if they would be drawn in exactly the same way.
    // Changed state breaks the batch as well: Batch_Flush draws what is pending first and applies
    // the new state after it, so older vertices keep the state they were queued under.
    const bool breaks = texture != b.texture || type != b.type || format != b.format || GPUState_AnyDirty() ||
                        b.mustBreak || old + count > b.capacityVertices;
    int64_t keep = old;
    if (breaks) {
        // An unknown format gets no memory and leaves the pending batch alone.
        const int32_t stride = ResolveStride(format);
        if (stride <= 0) return nullptr;
        Batch_Flush();
        b.type = type;
        b.texture = texture;
        b.format = format;
        b.stride = stride;
        // Strips and fans are never extended, since joining two of them would add stray triangles
        // or lines between the shapes.
        b.mustBreak = type == kPrim_LineStrip || type == kPrim_TriangleStrip || type == kPrim_TriangleFan;
        // After a batch that ran out of room, the old count is kept in the size sum although those
        // vertices are already drawn, so that a similar load fits in one batch next time. With
        // 16384 bytes at stride 24 there is room for 682; if 600 are pending and 100 more come,
        // 700 * 24 = 16800 grows the block to 32768, or 1365 vertices. Past Batch_MaxVertices only
        // the new vertices count.
        keep = (old + count > b.capacityVertices && old + count <= Batch_MaxVertices()) ? old : 0;
        b.count = 0;
    }
    // When the batch continues, keep is the pending count, and the reallocation carries those
    // vertices over.
    const uint64_t need = static_cast<uint64_t>(keep + count) * static_cast<uint64_t>(b.stride);
    if (need > b.capacityBytes || !b.staging) {
        // At least one byte is allocated, so a request for zero vertices still gets a pointer that
        // is not null.
        const uint64_t grown = NextPow2(std::max<uint64_t>(need, 1));
        b.staging = static_cast<uint8_t*>(MM_REALLOC(b.staging, static_cast<size_t>(grown)));
        b.capacityBytes = grown;
        b.capacityVertices = static_cast<int64_t>(grown / static_cast<uint64_t>(b.stride));
    }
    void* out = b.staging + static_cast<size_t>(b.count) * static_cast<size_t>(b.stride);
    b.count += count;
    return out;
}

void Batch_ReturnVertices(int32_t n) {
    // Takes back the last n vertices of the newest allocation, for callers that ask for the most
    // they may need: ask for 100, write 60, return 40. It must come before another allocation or
    // flush, and the count does not go below zero.
    if (n <= 0) return;
    g_batch.count -= std::min(n, g_batch.count);
}

// Draws the pending batch, if there is one, and then applies changed state. That last step runs
// even with nothing pending, so the function also serves to bring the device up to date.
void Batch_Flush() {
    if (g_batch.type != -1) {
        const Batcher& b = g_batch;
        // A surface laid texel for texel over its whole target is copied there.
        if (OpaqueQuad_CopyInstead(b.type, b.texture, b.staging, b.count, b.format)) {
            ResetPending();
            GPUState_Apply();
            return;
        }
        // A clear that is still waiting has to be settled against this batch before its pixels are
        // drawn, and both it and the content note read the staging data, so they come before the
        // reset.
        if (ScreenClear_Pending()) ScreenClear_BeforeBatch(b.type, b.staging, b.count, b.format);
        TargetContent_NoteBatch(b.type, b.staging, b.count, b.format, Shader_CurrentDevice() != nullptr);
        SubmitPending();
        ResetPending();
    }
    GPUState_Apply();
}

namespace {

// The default shader pair and input layout that draw a vertex format.
DevInputLayout* DefaultLayout(int32_t format, int32_t* pairOut) {
    // Pair 2, position and colour only, is the starting choice that branches without a better
    // match keep.
    int32_t pair = 2;
    DevInputLayout* layout = nullptr;
    if (format & kVertexFormatUserBit) {
        const VertexFormat* f = VertexFormat_Find(format);
        const uint32_t mask = f ? f->usageMask : 0;
        // The masks have one bit per usage, numbered as in kUsageNames: position 2 plus colour 4
        // is 6, texture coordinates add 16 for 22, and the normal adds 8 for 30. These are exactly
        // the input sets of the default pairs.
        if (mask == 6 || mask == 22 || mask == 30) {
            pair = mask == 6 ? 2 : mask == 22 ? 3 : (GPUState_GetRenderState(kRSLighting) ? 1 : 0);
            layout = InputLayout_ForFormat(format, &g_caches[pair], kPairs[pair].inputs, kPairs[pair].inputCount,
                                           g_vs[pair]);
        } else {
            layout = g_layout36;
        }
    } else if (format == kVertexFormat_Colour) {
        layout = g_layout16;
    } else if (format == kVertexFormat_Batch) {
        pair = 3;
        layout = g_layout24;
    } else if (format == kVertexFormat_Lit) {
        // Lighting changes the pair but not the layout, because shaders 0 and 1 declare the same
        // inputs.
        pair = GPUState_GetRenderState(kRSLighting) ? 1 : 0;
        layout = g_layout36;
    } else {
        layout = g_layout36;
    }
    *pairOut = pair;
    return layout;
}

}  // namespace

namespace {

// Chooses the plain stage when neither alpha test nor fog is on, and makes it on first need. The
// answer depends on the state at this draw, so it must not be remembered by the caller.
DevPixelShader* DefaultPixelShader(IGPUDevice* dev, int32_t pair) {
    const StateManagerCache& c = StateManager_Get().cache;
    if (c.alphaTestEnable || c.fogEnable) return g_ps[pair];
    const bool textured = kPairs[pair].textured;
    const int32_t k = textured ? 1 : 0;
    if (!g_psPlainTried[k]) {
        g_psPlainTried[k] = true;
        // No constant buffers are listed, as the plain stages declare none.
        GPUShaderSource ps;
        ps.text = textured ? kPSTexturedPlain : kPSColourPlain;
        ps.length = textured ? sizeof kPSTexturedPlain - 1 : sizeof kPSColourPlain - 1;
        ps.alphaFromColour = true;
        if (textured) {
            ps.samplers = kPSSamplers;
            ps.samplerCount = 1;
        }
        if (GPU_Failed(dev->CreatePixelShader(ps, &g_psPlain[k]))) g_psPlain[k] = nullptr;
    }
    return g_psPlain[k] ? g_psPlain[k] : g_ps[pair];
}

}  // namespace

// Draws from a buffer that is already filled, with the texture stage already set by the caller. It
// does not flush the batch or count the draw, so callers do both where needed; SubmitPending is
// itself part of a flush.
void Batch_DrawBuffer(int32_t type, int32_t count, uint32_t offset, int32_t format, DevBuffer* buffer) {
    const int32_t stride = ResolveStride(format);
    IGPUDevice* dev = Graphics_Device();
    if (stride <= 0 || !dev) return;
    // The game's current shader draws with its own stages, constant buffers
    // and layouts; otherwise a default pair chosen by the format.
    DeviceShader* shader = Shader_CurrentDevice();
    DevInputLayout* layout;
    DevVertexShader* vs;
    DevPixelShader* ps;
    if (shader) {
        layout = DeviceShader_GetInputLayout(shader, format);
        vs = shader->vertex;
        ps = shader->pixel;
    } else {
        int32_t pair = 2;
        layout = DefaultLayout(format, &pair);
        vs = g_vs[pair];
        ps = DefaultPixelShader(dev, pair);
    }
    // Without a layout the draw is dropped before anything is bound, so the device state stays as
    // it was.
    if (!layout) {
        Console_Debug()->Output("Draw failed due to invalid input layout\n");
        return;
    }
    // Draws that did not come through the batch have not dealt with a waiting clear yet, so it is
    // checked here again.
    if (ScreenClear_Pending()) ScreenClear_BeforeDraw();
    dev->IASetVertexBuffer(buffer, static_cast<uint32_t>(stride), offset);
    dev->IASetPrimitiveTopology(Topology(type));
    dev->IASetInputLayout(layout);
    dev->VSSetShader(vs);
    dev->PSSetShader(ps);
    if (shader) {
        // The game's shader puts its own constants in place of the default ones, so the state
        // manager is told that its copy is no longer what the device holds.
        DeviceShader_CommitConstantBuffers(shader);
        // The default shaders' constants are refreshed when they next draw.
        StateManager_MarkDirty(kSMDirty_Constants);
    }
    StateManager_Flush(!shader);
    // Starts at vertex 0 because the offset is already part of the buffer binding.
    dev->Draw(static_cast<uint32_t>(count), 0);
}

// Draws a ready-made chunk. Pending vertices are flushed first so that things appear in the order
// they were asked for, and the targets are marked unknown because this path does not describe its
// vertices to TargetContent_NoteBatch. The call is counted, but its vertices are not added to
// verticesThisFrame.
void Batch_DrawVertexBuffer(int32_t type, int32_t count, uint32_t offset, int32_t format, GPUTexture* texture,
                            VertexBufferChunk* chunk) {
    if (!chunk) return;
    Batch_Flush();
    TargetContent_UnknownTargets();
    Texture_SetStage(Shader_BaseTextureStage(), texture);
    Batch_DrawBuffer(type, count, offset, format, chunk->buffer);
    ++g_batch.stats.drawCalls;
}

void Batch_BeginFrame() {}

void Batch_EndFrame() {
    Batcher& b = g_batch;
    // Moving to the next frame is what lets FindChunk reuse the chunks written in this one.
    ++b.stats.frame;
    // Vertices still pending are dropped, not drawn, so the last Batch_Flush has to come before
    // this call.
    ResetPending();
    b.stats.largestFrameVertices = std::max(b.stats.largestFrameVertices, b.stats.verticesThisFrame);
    b.stats.verticesThisFrame = 0;
}

// Starts by releasing everything, so it can be called again for a new device. A failure does not
// stop the loop: the rest is still created and the result is false if any step failed.
bool Batch_CreateDefaultShaders() {
    Batch_ReleaseResources();
    IGPUDevice* dev = Graphics_Device();
    if (!dev) return false;
    bool ok = true;
    for (int32_t i = 0; i < 4; ++i) {
        const DefaultPair& p = kPairs[i];
        GPUShaderSource vs;
        vs.text = p.vs;
        vs.length = p.vsLength;
        vs.buffers = kVSBuffers;
        // Only shader 1 declares the lighting block, the third entry of kVSBuffers.
        vs.bufferCount = i == 1 ? 3 : 2;
        vs.alphaFromColour = true;
        GPUResult r = dev->CreateVertexShader(vs, &g_vs[i]);
        D3D_CheckResult(r, "GR_D3D_Device->CreateVertexShader", __FILE__, __LINE__);
        ok = ok && GPU_Succeeded(r);
        GPUShaderSource ps;
        ps.text = p.ps;
        ps.length = p.psLength;
        ps.buffers = kPSBuffers;
        ps.bufferCount = 1;
        ps.alphaFromColour = true;
        if (p.textured) {
            ps.samplers = kPSSamplers;
            ps.samplerCount = 1;
        }
        r = dev->CreatePixelShader(ps, &g_ps[i]);
        D3D_CheckResult(r, "GR_D3D_Device->CreatePixelShader", __FILE__, __LINE__);
        ok = ok && GPU_Succeeded(r);
    }
    const GPUInputElement layout16[] = {
        {"POSITION", 0, kFormat_R32G32B32_FLOAT, 0, 0, kInput_PerVertex, 0},
        {"COLOR", 0, kFormat_R8G8B8A8_UNORM, 0, 12, kInput_PerVertex, 0},
    };
    const GPUInputElement layout24[] = {
        {"TEXCOORD", 0, kFormat_R32G32_FLOAT, 0, 0, kInput_PerVertex, 0},
        {"COLOR", 0, kFormat_R8G8B8A8_UNORM, 0, 8, kInput_PerVertex, 0},
        {"POSITION", 0, kFormat_R32G32B32_FLOAT, 0, 12, kInput_PerVertex, 0},
    };
    const GPUInputElement layout36[] = {
        {"POSITION", 0, kFormat_R32G32B32_FLOAT, 0, 0, kInput_PerVertex, 0},
        {"NORMAL", 0, kFormat_R32G32B32_FLOAT, 0, 12, kInput_PerVertex, 0},
        {"COLOR", 0, kFormat_R8G8B8A8_UNORM, 0, 24, kInput_PerVertex, 0},
        {"TEXCOORD", 0, kFormat_R32G32_FLOAT, 0, 28, kInput_PerVertex, 0},
    };
    struct LayoutJob {
        const GPUInputElement* elements;
        int32_t count;
        DevVertexShader* shader;
        DevInputLayout** out;
    };
    // Built after the shader loop because it copies the shader pointers, and a layout is checked
    // against the inputs of its shader. The 36-byte layout is made with shader 0 and also used
    // with shader 1, which has the same inputs.
    const LayoutJob jobs[] = {{layout16, 2, g_vs[2], &g_layout16},
                              {layout24, 3, g_vs[3], &g_layout24},
                              {layout36, 4, g_vs[0], &g_layout36}};
    for (const LayoutJob& job : jobs) {
        if (!job.shader) {
            ok = false;
            continue;
        }
        const GPUResult r = dev->CreateInputLayout(job.elements, job.count, job.shader, job.out);
        D3D_CheckResult(r, "GR_D3D_Device->CreateInputLayout", __FILE__, __LINE__);
        ok = ok && GPU_Succeeded(r);
    }
    return ok;
}

void Batch_ReleaseResources() {
    Batcher& b = g_batch;
    for (VertexBufferChunk* c = b.first; c;) {
        // Read before the chunk is freed, as the link lives inside it.
        VertexBufferChunk* next = c->next;
        VertexBuffer_ReleaseGPU(c);
        MM_FREE(c);
        c = next;
    }
    b.first = nullptr;
    b.current = nullptr;
    // Has to follow the list, since FindChunk uses it as the number of chunks to visit.
    b.stats.chunkCount = 0;
    b.stats.longestChunkSearch = 0;
    ReleaseAs(g_layout16);
    ReleaseAs(g_layout24);
    ReleaseAs(g_layout36);
    for (int32_t k = 0; k < 2; ++k) {
        ReleaseAs(g_psPlain[k]);
        // Lets the plain stages be tried again, perhaps on another device that accepts them.
        g_psPlainTried[k] = false;
    }
    for (int32_t i = 0; i < 4; ++i) {
        ReleaseAs(g_vs[i]);
        ReleaseAs(g_ps[i]);
        InputLayoutCache_Clear(&g_caches[i]);
    }
}

void Batch_Shutdown() {
    // Must come before the reset below, which would lose the only pointers to the chunks.
    // Afterwards the batcher is as at startup, with frames counting from 1 again.
    Batch_ReleaseResources();
    MM_FREE(g_batch.staging);
    g_batch = Batcher{};
}

void Batch_ForgetTexture(GPUTexture* texture) {
    // Called when a texture goes away, so a later flush does not bind a dead pointer and a new
    // texture at the same address is not taken for the old one. Vertices still pending are then
    // drawn with a null texture.
    if (texture && g_batch.texture == texture) g_batch.texture = nullptr;
}

// A reference to the live counters, so the values change as drawing goes on.
const BatchStats& Batch_Stats() { return g_batch.stats; }

uint64_t Batch_StagingBytes() { return g_batch.capacityBytes; }

void Batch_ResetFrameStats() {
    // The vertex count is not touched here, as Batch_EndFrame folds it into the largest value and
    // clears it.
    g_batch.stats.allocations = 0;
    g_batch.stats.drawCalls = 0;
}

// ---------------------------------------------------------------------------
// Quads

bool Graphics_WriteQuad4(GPUTexture* texture, const float corners[8], const float uv[4], const uint32_t colours[4]) {
    // A triangle list is used, not a strip, so that quads with the same texture and state gather
    // in one batch.
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(kPrim_TriangleList, texture, kVertexFormat_Batch, 6));
    if (!v) return false;
    const float z = GR_3D_GetDepth();
    // uv holds left, top, right, bottom in the order of the corners: corner 0 takes uv[0] and
    // uv[1], corner 1 uv[2] and uv[1], corner 2 uv[2] and uv[3], corner 3 uv[0] and uv[3]. Corners
    // are thus expected in order around the quad.
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]};
    const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    // Two triangles, 0,1,2 and 2,3,0, that share the diagonal from corner 0 to corner 2 and turn
    // the same way.
    static constexpr int32_t kOrder[6] = {0, 1, 2, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t c = kOrder[i];
        v[i] = BatchVertex{us[c], vs[c], colours[c], corners[2 * c], corners[2 * c + 1], z};
    }
    return true;
}
