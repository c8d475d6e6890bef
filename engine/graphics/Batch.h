// The vertex batcher: every 2D draw writes its vertices into one pending batch
// in main memory, which keeps growing while the primitive type, texture,
// vertex format and device state stay the same; any change (or a full
// buffer) submits it as one draw from a ring of dynamic vertex buffers. Also
// the four default shader pairs, the input layouts that bind vertex formats to
// shaders, and the layout of user vertex formats. Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/GPUDevice.h"

struct GPUTexture;

// Primitive types (pr_pointlist .. pr_trianglefan).
enum : int32_t {
    kPrim_PointList = 1,
    kPrim_LineList = 2,
    kPrim_LineStrip = 3,
    kPrim_TriangleList = 4,
    kPrim_TriangleStrip = 5,
    kPrim_TriangleFan = 6,
};

// Built-in vertex format codes are the vertex size; user formats have this bit.
constexpr int32_t kVertexFormatUserBit = 0x1000000;

// Colours: red in the low byte, alpha in the high byte.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
struct BatchVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ColourVertex) == 16 && sizeof(BatchVertex) == 24 && sizeof(LitVertex) == 36);

constexpr int32_t kVertexFormat_Colour = 16;
constexpr int32_t kVertexFormat_Batch = 24;
constexpr int32_t kVertexFormat_Lit = 36;

// ---------------------------------------------------------------------------
// User vertex formats

// Element types 1 float1 .. 4 float4, 5 colour, 6 ubyte4.
enum : int32_t {
    kVertexType_Float1 = 1,
    kVertexType_Float2 = 2,
    kVertexType_Float3 = 3,
    kVertexType_Float4 = 4,
    kVertexType_Colour = 5,
    kVertexType_UByte4 = 6,
};
// Usage codes (also indices into the semantic name table).
enum : int32_t {
    kVertexUsage_Position = 1,
    kVertexUsage_Colour = 2,
    kVertexUsage_Normal = 3,
    kVertexUsage_TexCoord = 4,
};

struct VertexElement {
    int32_t offset;
    int32_t type;
    int32_t usage;
    uint32_t bit;
};

struct VertexFormat {
    int32_t id;
    int32_t count;
    VertexElement* elements;
    GPUInputElement* inputElements;  // filled by VertexFormat_BuildInputElements
    uint32_t bitMask;
    int32_t byteSize;
    uint32_t usageMask;  // 1 << usage of every element
};

// Semantic name of a usage code 0..14 ("INVALID" outside).
const char* VertexUsage_Name(int32_t usage);
// Bytes of an element type (16 for unknown types).
int32_t VertexType_Size(int32_t type);
// Device format of an element type.
uint32_t VertexType_Format(int32_t type);

// The ended format with the id, or null (the table in VertexFormats.h).
VertexFormat* VertexFormat_Find(int32_t id);
void VertexFormat_BuildInputElements(VertexFormat* format);
void VertexFormat_FreeElements(VertexFormat* format);

// ---------------------------------------------------------------------------
// Input layouts

struct InputLayoutCacheEntry {
    int32_t format;
    DevInputLayout* layout;
};
struct InputLayoutCache {
    int32_t lastHit;  // -1 none
    int32_t count;
    int32_t capacity;
    InputLayoutCacheEntry* entries;
};
// One vertex input of a shader.
struct ShaderInput {
    int32_t usage;
    int32_t index;
};
DevInputLayout* InputLayout_ForFormat(int32_t format, InputLayoutCache* cache, const ShaderInput* inputs,
                                      int32_t inputCount, DevVertexShader* shader);
void InputLayoutCache_Clear(InputLayoutCache* cache);

// ---------------------------------------------------------------------------
// Vertex buffer chunks

enum : uint32_t { kChunkUsage_Dynamic = 2 };

struct VertexBufferChunk {
    VertexBufferChunk* next;
    DevBuffer* buffer;
    int32_t format;
    int32_t stride;
    uint32_t usage;
    uint32_t bytesUsed;
    uint32_t capacity;
    uint64_t lastFrame;
};

VertexBufferChunk* VertexBufferChunk_Init(VertexBufferChunk* chunk);
bool VertexBufferChunk_Create(VertexBufferChunk* chunk, int32_t format, int32_t count, uint32_t usage);
void VertexBufferChunk_Upload(VertexBufferChunk* chunk, const void* data, uint32_t bytes);
void VertexBuffer_ReleaseGPU(VertexBufferChunk* chunk);

// ---------------------------------------------------------------------------
// The batch

// Writable memory for count vertices of the pending batch. Null (and nothing
// allocated) for an unknown vertex format: callers check.
void* Batch_AllocVertices(int32_t type, GPUTexture* texture, int32_t format, int32_t count);
// Takes back the last n vertices allocated.
void Batch_ReturnVertices(int32_t n);
// Submits the pending batch, then applies the pending device state.
void Batch_Flush();
void Batch_DrawBuffer(int32_t type, int32_t count, uint32_t offset, int32_t format, DevBuffer* buffer);
void Batch_DrawVertexBuffer(int32_t type, int32_t count, uint32_t offset, int32_t format, GPUTexture* texture,
                            VertexBufferChunk* chunk);
void Batch_BeginFrame();
void Batch_EndFrame();
bool Batch_CreateDefaultShaders();
void Batch_ReleaseResources();
// Graphics shut-down: the resources above, the staging memory and the whole
// batch state back to its start.
void Batch_Shutdown();
// A texture being deleted stops being the pending batch's texture.
void Batch_ForgetTexture(GPUTexture* texture);

inline int32_t Batch_MaxVertices() { return 16384; }
inline bool Batch_IsNativePrimitive(int32_t type) { return type != kPrim_TriangleFan; }
inline bool Batch_SupportsVertexBuffers() { return true; }
inline uint32_t Batch_ChunkMinBytes() { return 0x90000; }
inline bool Batch_FormatHasPositionColour(uint32_t usageMask) { return (usageMask & 6) == 6; }

struct BatchStats {
    int32_t allocations;  // this frame
    int32_t drawCalls;    // this frame
    int32_t largestPending;
    int64_t verticesThisFrame;
    int64_t largestFrameVertices;
    int32_t longestChunkSearch;
    int32_t chunkCount;
    uint64_t frame;
};
const BatchStats& Batch_Stats();
// Bytes of staging memory the batch holds now.
uint64_t Batch_StagingBytes();
// The debug overlay reads the per-frame counts and resets them.
void Batch_ResetFrameStats();

// ---------------------------------------------------------------------------
// Quads

// Two triangles over the corners (top-left, top-right, bottom-right,
// bottom-left) with the texture rectangle (left u, top v, right u, bottom v)
// at the current draw depth.
bool Graphics_WriteQuad4(GPUTexture* texture, const float corners[8], const float uv[4], const uint32_t colours[4]);
