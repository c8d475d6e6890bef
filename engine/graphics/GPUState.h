// The GPU state record: the 36 numbered render states and the 10 sampler
// states of each of 8 texture stages that drawing code sets, a dirty bit per
// state against the values last handed to the device, the 32-deep state stack,
// the legacy mirrors kept beside them, and the state cores of the drawing and
// legacy 3D built-ins.
//
// Values keep the device's own numbering (comparison 1 never .. 8 always,
// blend factors 1 zero .. 15 inverse blend factor, stencil operations 1 keep ..
// 8 decrement); float states hold the float's bit pattern. The device turns
// dirty values into its state objects through the GPUStateSink it installs;
// without one, applying only clears the dirty bits.
//
// Setters run per draw: they allocate nothing and touch one mask word.
#pragma once

#include <bit>
#include <cstdint>

constexpr int32_t kGPURenderStateCount = 36;
constexpr int32_t kGPUSamplerStageCount = 8;
constexpr int32_t kGPUSamplerStateCount = 10;
constexpr int32_t kGPUSamplerStatesTotal = kGPUSamplerStageCount * kGPUSamplerStateCount;  // 80
constexpr int32_t kGPUStateStackDepth = 32;

// Render state numbers.
enum GPURenderState : int32_t {
    kRSZTestEnable = 1,
    kRSFillMode = 2,
    kRSShadeMode = 3,
    kRSZWriteEnable = 4,
    kRSAlphaTestEnable = 5,
    kRSSrcBlend = 6,
    kRSDestBlend = 7,
    kRSCullMode = 8,
    kRSZFunc = 9,
    kRSAlphaRef = 10,
    kRSAlphaFunc = 11,
    kRSAlphaBlendEnable = 12,
    kRSFogEnable = 13,
    kRSFogColour = 15,
    kRSFogVertexMode = 16,
    kRSFogStart = 17,
    kRSFogEnd = 18,
    kRSLighting = 21,
    kRSFogTableMode = 23,
    kRSColourWriteEnable = 24,
    kRSStencilEnable = 25,
    kRSStencilFail = 26,
    kRSStencilZFail = 27,
    kRSStencilPass = 28,
    kRSStencilFunc = 29,
    kRSStencilRef = 30,
    kRSStencilMask = 31,
    kRSStencilWriteMask = 32,
    kRSSeparateAlphaBlendEnable = 33,
    kRSSrcBlendAlpha = 34,
    kRSDestBlendAlpha = 35,
};

// Sampler state numbers, per stage.
enum GPUSamplerState : int32_t {
    kSSMagFilter = 0,
    kSSMinFilter = 1,
    kSSAddressU = 2,
    kSSAddressV = 3,
    kSSMipFilter = 4,
    kSSMinMip = 5,
    kSSMaxMip = 6,
    kSSMipBias = 7,
    kSSMaxAniso = 8,
    kSSMipEnable = 9,  // read by texture binding, never sent to a sampler
};

inline uint32_t GPUState_FloatBits(float value) { return std::bit_cast<uint32_t>(value); }
inline float GPUState_BitsFloat(uint32_t bits) { return std::bit_cast<float>(bits); }

// One saved entry of the stack: every render state, then every sampler state.
struct GPUStateEntry {
    uint32_t render[kGPURenderStateCount];
    uint32_t sampler[kGPUSamplerStatesTotal];
};
static_assert(sizeof(GPUStateEntry) == 116 * 4);

// Settings of the legacy built-ins kept beside the states.
struct GPULegacyMirrors {
    uint8_t interpolation[kGPUSamplerStageCount];  // 1: linear filtering on that stage
    uint8_t repeat[kGPUSamplerStageCount];         // 1: wrap addressing on that stage
    uint8_t perspective;                           // d3d_set_perspective
    uint8_t hidden;                                // d3d_set_hidden
    uint8_t mode3D;                                // set and cleared by d3d_start / d3d_end
    uint8_t fogEnable;                             // the d3d_set_fog settings
    uint32_t fogColour;                            // with alpha 255
    float fogStart;
    float fogEnd;
};

struct GPUState {
    uint64_t renderDirty;      // bit i: render state i differs from its applied value
    uint64_t samplerDirty[2];  // bit stage * 10 + state, over two words (80 bits)
    uint64_t anyDirty;         // nonzero while any state is dirty
    uint32_t appliedRender[kGPURenderStateCount];
    uint32_t appliedSampler[kGPUSamplerStatesTotal];
    uint32_t render[kGPURenderStateCount];
    uint32_t sampler[kGPUSamplerStatesTotal];
    GPUStateEntry stack[kGPUStateStackDepth];
    int32_t stackCount;  // 0..32
    GPULegacyMirrors legacy;
};

// The one record, live for the whole run. It starts as GPUState_SetDefaults
// leaves it, so it is sound before start-up runs.
extern GPUState gpuState;

// The defaults, in state order.
inline constexpr uint32_t kGPURenderStateDefaults[kGPURenderStateCount] = {
    0,           // 0 not used
    0,           // 1 depth test
    3,           // 2 fill mode: solid
    2,           // 3 shading: smooth
    1,           // 4 depth write
    0,           // 5 alpha test
    5,           // 6 source blend: source alpha
    6,           // 7 destination blend: inverse source alpha
    0,           // 8 cull mode: none
    4,           // 9 depth comparison: less or equal
    0,           // 10 alpha reference
    5,           // 11 alpha comparison: greater
    1,           // 12 blending
    0,           // 13 fog
    0,           // 14 not used
    0,           // 15 fog colour
    1,           // 16 vertex fog mode
    0x00000000,  // 17 fog start 0.0
    0x3F800000,  // 18 fog end 1.0
    0,           // 19 not used
    0,           // 20 not used
    0,           // 21 lighting
    0,           // 22 not used
    3,           // 23 table fog mode
    15,          // 24 colour write mask: all four
    0,           // 25 stencil test
    1,           // 26 stencil fail: keep
    1,           // 27 stencil depth-fail: keep
    1,           // 28 stencil pass: keep
    8,           // 29 stencil comparison: always
    0,           // 30 stencil reference
    0xFFFFFFFF,  // 31 stencil read mask
    0xFFFFFFFF,  // 32 stencil write mask
    0,           // 33 separate alpha blending
    5,           // 34 source alpha blend: source alpha
    6,           // 35 destination alpha blend: inverse source alpha
};

inline constexpr uint32_t kGPUSamplerStateDefaults[kGPUSamplerStateCount] = {
    1,           // 0 magnification: linear
    1,           // 1 minification: linear
    0,           // 2 address u: wrap
    0,           // 3 address v: wrap
    1,           // 4 mip filter: linear
    0x00000000,  // 5 minimum level 0.0
    0x41800000,  // 6 maximum level 16.0
    0x00000000,  // 7 bias 0.0
    16,          // 8 maximum anisotropy
    2,           // 9 mipmaps only for textures marked for them
};


// A row of the key table that gpu_get_state and gpu_set_state translate a map through.
struct GPUStateKey {
    const char* name;
    int32_t index;
    bool isFloat;
    bool isSampler;  // the last 10 rows
};
constexpr int32_t kGPUStateKeyCount = 28;
extern const GPUStateKey kGPUStateKeys[kGPUStateKeyCount];

// ---------------------------------------------------------------------------
// The device seam

// Receives the dirty states at each apply, in the values above. The default
// sink (installed whenever none is) does nothing.
class GPUStateSink {
public:
    virtual ~GPUStateSink() = default;
    virtual void SetState(int32_t index, uint32_t value) {}
    virtual void SetSamplerState(int32_t stage, int32_t index, uint32_t value) {}
};
// Installs the device's sink (kept alive by the caller); null puts the
// no-op sink back. Returns the previous one (null for the no-op sink).
GPUStateSink* GPUState_SetSink(GPUStateSink* sink);
// True while a device's sink is installed.
bool GPUState_HasDevice();

// ---------------------------------------------------------------------------
// States

// Current values; 0 outside 0..35, stages 0..7 and states 0..9.
inline uint32_t GPUState_GetRenderState(int32_t index) {
    return static_cast<uint32_t>(index) < kGPURenderStateCount ? gpuState.render[index] : 0;
}
inline uint32_t GPUState_GetSamplerState(int32_t stage, int32_t index) {
    if (static_cast<uint32_t>(stage) >= kGPUSamplerStageCount || static_cast<uint32_t>(index) >= kGPUSamplerStateCount)
        return 0;
    return gpuState.sampler[stage * kGPUSamplerStateCount + index];
}
inline uint32_t GPUState_GetAppliedSamplerState(int32_t stage, int32_t index) {
    if (static_cast<uint32_t>(stage) >= kGPUSamplerStageCount || static_cast<uint32_t>(index) >= kGPUSamplerStateCount)
        return 0;
    return gpuState.appliedSampler[stage * kGPUSamplerStateCount + index];
}

// Setting the value a state already has does nothing; otherwise the value is
// stored and its dirty bit is set when it differs from the applied value and
// cleared when it equals it. Indices and stages outside the tables are ignored.
void GPUState_SetRenderState(int32_t index, uint32_t value);
void GPUState_SetSamplerState(int32_t stage, int32_t index, uint32_t value);

// True while any state waits to be applied (the batcher breaks its batch then).
inline bool GPUState_AnyDirty() { return gpuState.anyDirty != 0; }

// Every state to its default, every dirty bit set, the stack emptied (its
// entries hold the defaults), the legacy mirrors to their defaults. The
// applied values stay as they were.
void GPUState_SetDefaults();
// Marks every render state dirty.
void GPUState_MarkDirty();
// Saves the current states; at 32 saved, prints "GPU state stack has run out
// of space\n" and saves nothing.
void GPUState_Push();
// Restores the top saved states through the dirty-bit rule; at 0 saved,
// prints "Attempting to drop below bottom of GPU state stack\n" and restores
// the bottom entry without lowering the count.
void GPUState_Pop();
// Hands every dirty state to the sink, makes applied = current for them and
// clears the dirty masks.
void GPUState_Apply();
// Marks every render state and stage 0's sampler states dirty, then applies.
void GPUState_ForceApply();
// Render states 1..35 from 35 words, leaving the dirty bits as they are.
void GPUState_ReadRenderStates(const uint32_t words[kGPURenderStateCount - 1]);

// ---------------------------------------------------------------------------
// State cores of the drawing and legacy 3D built-ins

void Draw_SetAlphaTest(bool on);  // only with a device
void Draw_SetAlphaTestRef(uint32_t ref);
bool Draw_GetAlphaTest();
uint32_t Draw_GetAlphaTestRef();
// 0 normal, 1 add, 2 max, 3 subtract; anything else normal. Colour and alpha factors alike.
void Draw_SetBlendMode(int32_t mode);
void Draw_SetBlendModeExt(uint32_t source, uint32_t destination);
void Draw_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void D3D_SetCulling(bool on);
// Colour is 0xBBGGRR; start and end are cut to 16-bit signed integers.
void D3D_SetFog(bool enable, uint32_t colour, int32_t start, int32_t end);
void D3D_SetLighting(bool on);
void D3D_SetShading(bool smooth);
void D3D_SetZWriteEnable(bool on);
void D3D_SetHidden(bool on);
void D3D_SetPerspective(bool on);
// All 8 stages, or one stage (stages outside 0..7 ignored).
void Texture_SetInterpolation(bool on);
void Texture_SetInterpolationExt(int32_t stage, bool on);
void Texture_SetRepeat(bool on);
void Texture_SetRepeatExt(int32_t stage, bool on);
// Stage 0's mirrors.
bool Texture_GetInterpolation();
bool Texture_GetRepeat();
