// The state manager: the device's view of the numbered GPU states. It caches
// the values GPUState_Apply hands it, keeps a dirty flag per device object
// (blend, depth-stencil and rasterizer states, the sampler of each stage, four
// constant buffers) and, right before a draw, rebuilds and binds only what
// changed. Main thread only; every call does nothing while no device exists,
// except the cache updates.
#pragma once

#include <cstdint>

#include "engine/graphics/GPUDevice.h"

// Dirty flags.
enum : uint32_t {
    kSMDirty_Transforms = 0x1,     // vertex constant buffer 0
    kSMDirty_Blend = 0x2,
    kSMDirty_DepthStencil = 0x4,
    kSMDirty_Rasterizer = 0x8,
    kSMDirty_Sampler0 = 0x10,      // 0x10 << stage, stages 0..7
    kSMDirty_Samplers = 0xFF0,
    kSMDirty_Pixel = 0x1000,       // pixel constant buffer 0
    kSMDirty_FogLighting = 0x2000, // vertex constant buffer 1
    kSMDirty_Lights = 0x4000,      // vertex constant buffer 2
    kSMDirty_Constants = kSMDirty_Transforms | kSMDirty_Pixel | kSMDirty_FogLighting | kSMDirty_Lights,
    kSMDirty_AllButTransformsAndLights = 0x3FFE,
    kSMDirty_All = 0x7FFF,
};

constexpr int32_t kSMStages = 8;        // stages with a sampler
constexpr int32_t kSMStageSlots = 9;    // cached stages (0..8)
constexpr int32_t kSMExtraObjects = 16;

// Sizes of the constant buffers.
constexpr uint32_t kSMTransformBytes = 192;
constexpr uint32_t kSMFogLightingBytes = 16;
constexpr uint32_t kSMLightBytes = 528;
constexpr uint32_t kSMPixelBytes = 32;

struct StateManagerStage {
    uint32_t magFilter;  // 0 point, 1 linear
    uint32_t minFilter;
    uint32_t mipFilter;  // 0 point, 1 linear, 2 anisotropic
    uint32_t addressU;   // 0 wrap, else clamp
    uint32_t addressV;
    float minLOD;
    float maxLOD;
    float bias;
    uint32_t anisotropy;
};

// The cached values, in the GPU state's vocabulary.
struct StateManagerCache {
    uint32_t srcBlend;
    uint32_t destBlend;
    uint32_t srcBlendAlpha;
    uint32_t destBlendAlpha;
    uint32_t colourWriteMask;
    uint32_t blendEnable;
    uint32_t depthEnable;
    uint32_t depthFunc;
    uint32_t depthWrite;
    uint32_t lighting;
    uint32_t fillMode;
    uint32_t cullMode;  // 0 none, 1 clockwise, 2 counter-clockwise
    uint32_t alphaTestEnable;
    uint32_t alphaRef;  // 0..255
    uint32_t fogEnable;
    uint32_t fogColour;  // 0xAABBGGRR
    float fogStart;
    float fogEnd;
    uint32_t stencilEnable;
    uint32_t stencilRef;
    uint32_t stencilReadMask;
    uint32_t stencilWriteMask;
    uint32_t stencilFunc;
    uint32_t stencilFail;
    uint32_t stencilDepthFail;
    uint32_t stencilPass;
    StateManagerStage stages[kSMStageSlots];
};

struct StateManagerRecord {
    uint32_t dirty;
    DevBlendState* blend;
    DevRasterizerState* rasterizer;
    DevDepthStencilState* depthStencil;
    DevSamplerState* samplers[kSMStages];
    // The stage values each sampler was built from: a flagged stage whose
    // values are unchanged keeps its sampler instead of making a new one.
    StateManagerStage samplerBuiltFrom[kSMStages];
    DevBuffer* constants[4];  // transforms, pixel, fog and lighting, lights
    GPUObject* extra[kSMExtraObjects];  // filled by other code; released with the rest
    uint8_t stageHasTexture;  // bit per stage: a texture is bound there
    StateManagerCache cache;
    StateManagerCache saved;
};

// The one record (read by tests and the debug overlay).
StateManagerRecord& StateManager_Get();

// Cache updates: see the table of each index. Boolean states take value != 0.
void StateManager_SetState(int32_t index, uint32_t value);
// Stages 0..8, indices 0..8; the stage's sampler flag is set only while a
// texture is bound there.
void StateManager_SetSamplerState(int32_t stage, int32_t index, uint32_t value);
// A texture got bound where none was: the stage counts as textured and its
// sampler is rebuilt at the next flush.
void StateManager_MarkSamplerDirty(int32_t stage);
// The texture binding tells whether a stage holds a texture (unbinding clears
// it, so sampler changes there wait for the next texture).
void StateManager_SetStageHasTexture(int32_t stage, bool hasTexture);
// Builds and binds what is dirty; the constant buffers only when asked (a
// default shader is drawing).
void StateManager_Flush(bool applyConstants);
// Every object and the fog, lighting and pixel constants dirty; the cache to
// lighting on, depth on, blending off, solid fill, factors one and zero, no culling.
void StateManager_Reset();
void StateManager_Backup();
// The saved cache back, every state object and constant buffer but the
// transforms and lights dirty.
void StateManager_Restore();
void StateManager_ReleaseStates();
void StateManager_ReleaseAll();
void StateManager_MarkAllDirty();
// Sets dirty flags (the transform set and the light table use it).
void StateManager_MarkDirty(uint32_t flags);

// While on, the GPU state hands its dirty states to the state manager
// (GPUState_SetSink). Init installs it, Shutdown removes it.
void StateManager_Install(bool on);
void StateManager_Init();
void StateManager_Shutdown();

// ---------------------------------------------------------------------------
// The descriptions the flush builds from the cache (also read by tests).

uint32_t StateManager_MapColourFactor(uint32_t factor);
uint32_t StateManager_MapAlphaFactor(uint32_t factor);
uint32_t StateManager_MapComparison(uint32_t comparison);
uint32_t StateManager_MapStencilOp(uint32_t op);
GPUBlendDesc StateManager_BlendDesc(const StateManagerCache& cache);
GPUDepthStencilDesc StateManager_DepthStencilDesc(const StateManagerCache& cache);
GPURasterizerDesc StateManager_RasterizerDesc(const StateManagerCache& cache);
GPUSamplerDesc StateManager_SamplerDesc(const StateManagerStage& stage, uint32_t featureLevel);

// The constant buffers' contents.
void StateManager_FillFogLighting(const StateManagerCache& cache, uint8_t out[kSMFogLightingBytes]);
void StateManager_FillPixel(const StateManagerCache& cache, uint8_t out[kSMPixelBytes]);
void StateManager_FillTransforms(uint8_t out[kSMTransformBytes]);
void StateManager_FillLights(uint8_t out[kSMLightBytes]);
