// The state manager: cached values, dirty flags, and the device objects and
// constant buffers rebuilt from them right before a draw.
#include "engine/graphics/StateManager.h"

#include <cfloat>
#include <cstring>

#include "engine/code/RunState.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Transform.h"

namespace {

// Indexes into g_sm.constants, not bind slots. Flush binds transforms, fog and lighting, and
// lights to vertex slots 0, 1 and 2, and the pixel block to pixel slot 0, so renumbering these
// does not move a binding.
constexpr int32_t kCBTransforms = 0;
constexpr int32_t kCBPixel = 1;
constexpr int32_t kCBFogLighting = 2;
constexpr int32_t kCBLights = 3;

// Starting values for the cache. Fields not assigned below, such as alphaTestEnable, are zero from
// the value-initialisation. StateManager_Reset sets a different group of values and does not call
// this.
StateManagerCache DefaultCache() {
    StateManagerCache c{};
    c.srcBlend = kGPURenderStateDefaults[kRSSrcBlend];
    c.destBlend = kGPURenderStateDefaults[kRSDestBlend];
    c.srcBlendAlpha = kGPURenderStateDefaults[kRSSrcBlendAlpha];
    c.destBlendAlpha = kGPURenderStateDefaults[kRSDestBlendAlpha];
    c.colourWriteMask = kGPURenderStateDefaults[kRSColourWriteEnable];
    c.blendEnable = 1;
    c.depthEnable = 0;
    c.depthFunc = kGPURenderStateDefaults[kRSZFunc];
    c.depthWrite = 1;
    c.lighting = 0;
    c.fillMode = kGPURenderStateDefaults[kRSFillMode];
    c.cullMode = 0;
    c.alphaRef = 0;
    c.fogEnable = 0;
    c.fogColour = 0;
    c.fogStart = 0.0f;
    c.fogEnd = 1.0f;
    c.stencilEnable = 0;
    c.stencilRef = 0;
    c.stencilReadMask = 0xFFFFFFFFu;
    c.stencilWriteMask = 0xFFFFFFFFu;
    c.stencilFunc = kGPURenderStateDefaults[kRSStencilFunc];
    c.stencilFail = c.stencilDepthFail = c.stencilPass = 1;
    for (StateManagerStage& stage : c.stages) {
        stage.magFilter = kGPUSamplerStateDefaults[kSSMagFilter];
        stage.minFilter = kGPUSamplerStateDefaults[kSSMinFilter];
        stage.mipFilter = kGPUSamplerStateDefaults[kSSMipFilter];
        stage.addressU = kGPUSamplerStateDefaults[kSSAddressU];
        stage.addressV = kGPUSamplerStateDefaults[kSSAddressV];
        // The defaults table holds uint32_t entries, so the LOD limits and the bias go through the
        // same bits-to-float step that StateManager_SetSamplerState uses.
        stage.minLOD = GPUState_BitsFloat(kGPUSamplerStateDefaults[kSSMinMip]);
        stage.maxLOD = GPUState_BitsFloat(kGPUSamplerStateDefaults[kSSMaxMip]);
        stage.bias = GPUState_BitsFloat(kGPUSamplerStateDefaults[kSSMipBias]);
        stage.anisotropy = kGPUSamplerStateDefaults[kSSMaxAniso];
    }
    return c;
}

// All flags start set so that the first flush builds everything, and saved starts equal to cache
// so that a Restore with no earlier Backup yields the defaults instead of zeros.
StateManagerRecord MakeRecord() {
    StateManagerRecord r{};
    r.dirty = kSMDirty_All;
    r.cache = DefaultCache();
    r.saved = r.cache;
    return r;
}

// The one record that the functions below read and write: cached values, the saved copy, dirty
// flags, and the device objects made from them.
StateManagerRecord g_sm = MakeRecord();

// Adapter that routes state changes from the GPUState layer into the cache. Nothing reaches the
// device here; that waits for StateManager_Flush.
class StateManagerSink final : public GPUStateSink {
public:
    void SetState(int32_t index, uint32_t value) override { StateManager_SetState(index, value); }
    void SetSamplerState(int32_t stage, int32_t index, uint32_t value) override {
        StateManager_SetSamplerState(stage, index, value);
    }
};

StateManagerSink g_sink;
bool g_installed = false;

// Takes the pointer by reference and nulls it, so a second release of the same slot does nothing
// and later code can test the slot for null.
template <class T>
void ReleaseInto(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Makes the constant buffer on first use, fills it and binds it.
void UploadConstants(IGPUDevice* device, int32_t which, uint32_t bytes, const void* data, bool pixelStage,
                     uint32_t slot, int32_t line) {
    // A reference into the record, so CreateBuffer below stores the new buffer there directly and
    // later uploads reuse it.
    DevBuffer*& buffer = g_sm.constants[which];
    if (!buffer) {
        GPUBufferDesc desc;
        desc.byteWidth = bytes;
        desc.usage = kUsage_Default;
        desc.bindFlags = kBind_ConstantBuffer;
        const GPUResult result = device->CreateBuffer(desc, nullptr, &buffer);
        if (GPU_Failed(result) || !buffer) {
            // A call that reports success yet gives no buffer is turned into kGPU_E_FAIL, so the
            // report carries a failure code in both cases.
            D3D_CheckResult(GPU_Failed(result) ? result : kGPU_E_FAIL, "GR_D3D_Device->CreateBuffer", __FILE__, line);
            buffer = nullptr;
            return;
        }
    }
    device->UpdateBuffer(buffer, data);
    if (pixelStage) {
        device->PSSetConstantBuffer(slot, buffer);
    } else {
        device->VSSetConstantBuffer(slot, buffer);
    }
}

// Releases slot's state object and makes a new one from desc; on failure the
// slot stays null and the failed call is reported with the given line.
template <class T, class Desc>
bool RemakeState(IGPUDevice* device, GPUResult (IGPUDevice::*create)(const Desc&, T**), const Desc& desc, T*& slot,
                 const char* call, int32_t line) {
    // The old object must go first: create writes the new pointer into the same slot, which would
    // lose the reference held there.
    ReleaseInto(slot);
    const GPUResult result = (device->*create)(desc, &slot);
    if (GPU_Failed(result)) {
        slot = nullptr;
        D3D_CheckResult(result, call, __FILE__, line);
        return false;
    }
    return true;
}

// One bit per stage: with stageHasTexture at 5 (binary 101), stages 0 and 2 answer true and stage
// 1 false.
bool StageHasTexture(int32_t stage) { return (g_sm.stageHasTexture >> stage) & 1; }

// word counts 4-byte units, so word 3 fills bytes 12 to 15. The copy goes through memcpy because
// the target is a plain byte array with no promised alignment for a float or an int.
void PutFloat(uint8_t* out, int32_t word, float value) { std::memcpy(out + word * 4, &value, 4); }
void PutInt(uint8_t* out, int32_t word, int32_t value) { std::memcpy(out + word * 4, &value, 4); }

}  // namespace

StateManagerRecord& StateManager_Get() { return g_sm; }

// ---------------------------------------------------------------------------
// Cache updates

void StateManager_SetState(int32_t index, uint32_t value) {
    // Stores the value and flags the group built from it. There is no test for an unchanged value,
    // so writing the same blend, depth or rasterizer value again still makes the next flush
    // recreate that state object.
    StateManagerCache& c = g_sm.cache;
    // Switch-like states are stored as 0 or 1 whatever non-zero value comes in; the other cases
    // store the raw value, and the mapping functions further down deal with odd ones at flush
    // time.
    const uint32_t on = value != 0 ? 1 : 0;
    switch (index) {
    case kRSZTestEnable:
        c.depthEnable = on;
        // Data from the older tool ties depth writes to the depth test.
        if (!Version2Mode) c.depthWrite = on;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSFillMode:
        c.fillMode = value;
        g_sm.dirty |= kSMDirty_Rasterizer;
        break;
    case kRSZWriteEnable:
        c.depthWrite = on;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSAlphaTestEnable:
        c.alphaTestEnable = on;
        g_sm.dirty |= kSMDirty_Pixel;
        break;
    case kRSSrcBlend:
        c.srcBlend = value;
        g_sm.dirty |= kSMDirty_Blend;
        break;
    case kRSDestBlend:
        c.destBlend = value;
        g_sm.dirty |= kSMDirty_Blend;
        break;
    case kRSCullMode:
        c.cullMode = value;
        g_sm.dirty |= kSMDirty_Rasterizer;
        break;
    case kRSZFunc:
        c.depthFunc = value;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSAlphaRef:
        c.alphaRef = value;
        g_sm.dirty |= kSMDirty_Pixel;
        break;
    case kRSAlphaBlendEnable:
        c.blendEnable = on;
        g_sm.dirty |= kSMDirty_Blend;
        break;
    case kRSFogEnable:
        c.fogEnable = on;
        // Two flags, because the switch is written into both constant buffers: word 0 of the pixel
        // block and word 1 of the fog and lighting block.
        g_sm.dirty |= kSMDirty_Pixel | kSMDirty_FogLighting;
        break;
    case kRSFogColour:
        c.fogColour = value;
        g_sm.dirty |= kSMDirty_Pixel;
        break;
    case kRSFogStart:
        // Fog distances arrive as a uint32_t carrying float bits; a plain numeric cast would give
        // a wrong distance.
        c.fogStart = GPUState_BitsFloat(value);
        g_sm.dirty |= kSMDirty_FogLighting;
        break;
    case kRSFogEnd:
        c.fogEnd = GPUState_BitsFloat(value);
        g_sm.dirty |= kSMDirty_FogLighting;
        break;
    case kRSLighting:
        c.lighting = on;
        g_sm.dirty |= kSMDirty_FogLighting;
        break;
    case kRSColourWriteEnable:
        c.colourWriteMask = value;
        g_sm.dirty |= kSMDirty_Blend;
        break;
    case kRSStencilEnable:
        c.stencilEnable = on;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSStencilFail:
        c.stencilFail = value;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSStencilZFail:
        c.stencilDepthFail = value;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSStencilPass:
        c.stencilPass = value;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSStencilFunc:
        c.stencilFunc = value;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSStencilRef:
        // The reference value is not part of the depth-stencil description. It is passed when the
        // state is bound, so this flag is what gets a new value to the device.
        c.stencilRef = value;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSStencilMask:
        c.stencilReadMask = value;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSStencilWriteMask:
        c.stencilWriteMask = value;
        g_sm.dirty |= kSMDirty_DepthStencil;
        break;
    case kRSSrcBlendAlpha:
        c.srcBlendAlpha = value;
        g_sm.dirty |= kSMDirty_Blend;
        break;
    case kRSDestBlendAlpha:
        c.destBlendAlpha = value;
        g_sm.dirty |= kSMDirty_Blend;
        break;
    // States the cache does not hold are ignored and set no flag.
    default:
        break;
    }
}

// Caches a sampler value for a stage. The dirty flag is set just for stages that hold a texture;
// for the rest the value waits in the cache until StateManager_MarkSamplerDirty flags the stage.
void StateManager_SetSamplerState(int32_t stage, int32_t index, uint32_t value) {
    // The unsigned cast rejects negative stages with the same test: -1 becomes 4294967295, which
    // is past the limit.
    if (static_cast<uint32_t>(stage) >= static_cast<uint32_t>(kSMStageSlots)) return;
    StateManagerStage& s = g_sm.cache.stages[stage];
    switch (index) {
    case kSSMagFilter:
        s.magFilter = value;
        break;
    case kSSMinFilter:
        s.minFilter = value;
        break;
    case kSSAddressU:
        s.addressU = value;
        break;
    case kSSAddressV:
        s.addressV = value;
        break;
    case kSSMipFilter:
        s.mipFilter = value;
        break;
    case kSSMinMip:
        s.minLOD = GPUState_BitsFloat(value);
        break;
    case kSSMaxMip:
        s.maxLOD = GPUState_BitsFloat(value);
        break;
    case kSSMipBias:
        s.bias = GPUState_BitsFloat(value);
        break;
    case kSSMaxAniso:
        s.anisotropy = value;
        break;
    default:
        // Leaves before the flag is set, as nothing in the cache has changed.
        return;
    }
    // Stage 8 is cached only: it has no sampler (its flag would be the pixel constants').
    if (stage < kSMStages && StageHasTexture(stage)) g_sm.dirty |= kSMDirty_Sampler0 << stage;
}

// Records that the stage has a texture and flags its sampler in one step, so values cached while
// the stage was empty are picked up by the next flush.
void StateManager_MarkSamplerDirty(int32_t stage) {
    if (static_cast<uint32_t>(stage) >= static_cast<uint32_t>(kSMStages)) return;
    g_sm.stageHasTexture |= static_cast<uint8_t>(1u << stage);
    g_sm.dirty |= kSMDirty_Sampler0 << stage;
}

// Changes the texture bit alone. A sampler flag already set stays set, and Flush passes over it
// while the bit is clear; setting the bit does not flag the sampler, unlike
// StateManager_MarkSamplerDirty.
void StateManager_SetStageHasTexture(int32_t stage, bool hasTexture) {
    if (static_cast<uint32_t>(stage) >= static_cast<uint32_t>(kSMStages)) return;
    if (hasTexture) {
        g_sm.stageHasTexture |= static_cast<uint8_t>(1u << stage);
    } else {
        g_sm.stageHasTexture &= static_cast<uint8_t>(~(1u << stage));
    }
}

void StateManager_MarkAllDirty() { g_sm.dirty = kSMDirty_All; }
// The mask drops bits that belong to no group, which would otherwise defeat the dirty == 0 early
// exit in Flush.
void StateManager_MarkDirty(uint32_t flags) { g_sm.dirty |= flags & kSMDirty_All; }

// Sets the listed fields and leaves the others, such as fog, stencil and the sampler stages, as
// they are. Transforms and lights are not flagged because their buffers are filled from the
// matrices and the light table, not from this cache.
void StateManager_Reset() {
    g_sm.dirty |= kSMDirty_AllButTransformsAndLights;
    StateManagerCache& c = g_sm.cache;
    c.lighting = 1;
    c.depthEnable = 1;
    c.blendEnable = 0;
    // StateManager_RasterizerDesc turns 3 into solid fill; 1 and 2 would give wireframe.
    c.fillMode = 3;
    c.srcBlend = kBlend_One;
    c.destBlend = kBlend_Zero;
    c.srcBlendAlpha = kBlend_One;
    c.destBlendAlpha = kBlend_Zero;
    c.cullMode = 0;
}

// There is a single saved copy, so backups do not nest: a second one replaces the first.
void StateManager_Backup() { g_sm.saved = g_sm.cache; }

// Brings back values, not device objects, so the groups built from the cache are flagged for the
// next flush. The saved copy is kept and can be restored again.
void StateManager_Restore() {
    g_sm.cache = g_sm.saved;
    g_sm.dirty |= kSMDirty_AllButTransformsAndLights;
}

// Drops the state objects but sets no dirty flag. A flush rebuilds only flagged groups, so a
// caller that goes on drawing must mark them dirty as well.
void StateManager_ReleaseStates() {
    ReleaseInto(g_sm.blend);
    ReleaseInto(g_sm.depthStencil);
    ReleaseInto(g_sm.rasterizer);
    for (DevSamplerState*& sampler : g_sm.samplers) ReleaseInto(sampler);
}

// Also drops the constant buffers and the extra objects. UploadConstants makes a constant buffer
// again once its group is flagged and flushed.
void StateManager_ReleaseAll() {
    for (DevBuffer*& buffer : g_sm.constants) ReleaseInto(buffer);
    StateManager_ReleaseStates();
    for (GPUObject*& object : g_sm.extra) ReleaseInto(object);
}

// Repeated calls with the same value do nothing, and switching off without an earlier switch on
// leaves the current sink alone. The cache and the device objects are untouched either way.
void StateManager_Install(bool on) {
    if (on && !g_installed) {
        GPUState_SetSink(&g_sink);
        g_installed = true;
    } else if (!on && g_installed) {
        GPUState_SetSink(nullptr);
        g_installed = false;
    }
}

void StateManager_Init() { StateManager_Install(true); }
void StateManager_Shutdown() { StateManager_Install(false); }

// ---------------------------------------------------------------------------
// Descriptions

uint32_t StateManager_MapColourFactor(uint32_t factor) {
    // One to SrcAlphaSat is treated as a continuous range, with the two blend-factor values
    // accepted beside it. Anything else, zero included, becomes kBlend_Zero, so the description
    // holds no unknown factor.
    if ((factor >= kBlend_One && factor <= kBlend_SrcAlphaSat) || factor == kBlend_BlendFactor ||
        factor == kBlend_InvBlendFactor)
        return factor;
    return kBlend_Zero;
}

// Direct3D does not accept colour factors in the alpha half of a blend description, so each is
// replaced by its alpha counterpart: SrcColour becomes SrcAlpha, InvDestColour becomes
// InvDestAlpha.
uint32_t StateManager_MapAlphaFactor(uint32_t factor) {
    switch (factor) {
    case kBlend_One:
        return kBlend_One;
    case kBlend_SrcColour:
    case kBlend_SrcAlpha:
        return kBlend_SrcAlpha;
    case kBlend_InvSrcColour:
    case kBlend_InvSrcAlpha:
        return kBlend_InvSrcAlpha;
    case kBlend_DestAlpha:
    case kBlend_DestColour:
        return kBlend_DestAlpha;
    case kBlend_InvDestAlpha:
    case kBlend_InvDestColour:
        return kBlend_InvDestAlpha;
    case kBlend_SrcAlphaSat:
        return kBlend_SrcAlphaSat;
    case kBlend_BlendFactor:
        return kBlend_BlendFactor;
    case kBlend_InvBlendFactor:
        return kBlend_InvBlendFactor;
    default:
        return kBlend_Zero;
    }
}

// An out-of-range comparison becomes kCompare_Always, so a bad value lets everything pass instead
// of hiding it.
uint32_t StateManager_MapComparison(uint32_t comparison) {
    return comparison >= kCompare_Never && comparison <= kCompare_GreaterEqual ? comparison : kCompare_Always;
}

// An operation outside Zero to Decr becomes Keep, which leaves the stencil buffer as it is.
uint32_t StateManager_MapStencilOp(uint32_t op) {
    return op >= kStencil_Zero && op <= kStencil_Decr ? op : kStencil_Keep;
}

GPUBlendDesc StateManager_BlendDesc(const StateManagerCache& c) {
    GPUBlendDesc desc;
    desc.alphaToCoverage = false;
    desc.independentBlend = false;
    desc.target.blendEnable = c.blendEnable != 0;
    desc.target.srcBlend = StateManager_MapColourFactor(c.srcBlend);
    desc.target.destBlend = StateManager_MapColourFactor(c.destBlend);
    desc.target.blendOp = kBlendOp_Add;
    desc.target.srcBlendAlpha = StateManager_MapAlphaFactor(c.srcBlendAlpha);
    desc.target.destBlendAlpha = StateManager_MapAlphaFactor(c.destBlendAlpha);
    desc.target.blendOpAlpha = kBlendOp_Add;
    // Four channel bits are kept, so a mask of 0xFF becomes 15.
    desc.target.writeMask = static_cast<uint8_t>(c.colourWriteMask & 15);
    return desc;
}

GPUDepthStencilDesc StateManager_DepthStencilDesc(const StateManagerCache& c) {
    GPUDepthStencilDesc desc;
    desc.depthEnable = c.depthEnable != 0;
    desc.depthWriteMask = c.depthWrite ? kDepthWrite_All : kDepthWrite_Zero;
    desc.depthFunc = StateManager_MapComparison(c.depthFunc);
    desc.stencilEnable = c.stencilEnable != 0;
    // The stencil masks are cached as 32 bits but the device takes 8, so the default 0xFFFFFFFF
    // becomes 0xFF.
    desc.stencilReadMask = static_cast<uint8_t>(c.stencilReadMask & 0xFF);
    desc.stencilWriteMask = static_cast<uint8_t>(c.stencilWriteMask & 0xFF);
    GPUStencilOpDesc face;
    face.failOp = StateManager_MapStencilOp(c.stencilFail);
    face.depthFailOp = StateManager_MapStencilOp(c.stencilDepthFail);
    face.passOp = StateManager_MapStencilOp(c.stencilPass);
    face.func = StateManager_MapComparison(c.stencilFunc);
    // The cache has one set of stencil operations, so both faces get the same one.
    desc.frontFace = face;
    desc.backFace = face;
    return desc;
}

GPURasterizerDesc StateManager_RasterizerDesc(const StateManagerCache& c) {
    GPURasterizerDesc desc;
    desc.fillMode = c.fillMode == 1 || c.fillMode == 2 ? kFill_Wireframe : kFill_Solid;
    // 1 culls front faces, 2 culls back faces, and any other value, including the default 0, culls
    // nothing. Front faces are the clockwise ones, as set on the next line.
    desc.cullMode = c.cullMode == 1 ? kCull_Front : c.cullMode == 2 ? kCull_Back : kCull_None;
    desc.frontCounterClockwise = false;
    desc.depthBias = 0;
    desc.depthBiasClamp = 0.0f;
    desc.slopeScaledDepthBias = 0.0f;
    desc.depthClipEnable = true;
    // The scissor test is on in every rasterizer state made here, so drawing is limited to the
    // device's current scissor rectangle.
    desc.scissorEnable = true;
    desc.multisampleEnable = false;
    desc.antialiasedLineEnable = false;
    return desc;
}

GPUSamplerDesc StateManager_SamplerDesc(const StateManagerStage& s, uint32_t featureLevel) {
    GPUSamplerDesc desc;
    // A mip filter of 2 selects anisotropic filtering and overrides the min and mag settings.
    // Otherwise the filter is built from bits, where a missing bit means point: min 1, mag 1, mip
    // 0 gives linear min and mag with point mips.
    if (s.mipFilter == 2) {
        desc.filter = kFilter_Anisotropic;
    } else {
        desc.filter = (s.minFilter == 1 ? kFilter_MinLinear : 0u) | (s.magFilter == 1 ? kFilter_MagLinear : 0u) |
                      (s.mipFilter == 1 ? kFilter_MipLinear : 0u);
    }
    desc.addressU = s.addressU ? kAddress_Clamp : kAddress_Wrap;
    desc.addressV = s.addressV ? kAddress_Clamp : kAddress_Wrap;
    desc.addressW = kAddress_Clamp;
    desc.mipLODBias = s.bias;
    desc.maxAnisotropy = s.anisotropy;
    desc.comparisonFunc = kCompare_Never;
    for (float& c : desc.borderColour) c = 0.0f;
    desc.minLOD = s.minLOD;
    // The 9_x feature levels do not support a limited maximum LOD, so the cached value is ignored
    // there.
    desc.maxLOD = featureLevel <= kFeatureLevel_9_3 ? FLT_MAX : s.maxLOD;
    return desc;
}

// ---------------------------------------------------------------------------
// Constant buffers

void StateManager_FillFogLighting(const StateManagerCache& c, uint8_t out[kSMFogLightingBytes]) {
    PutInt(out, 0, c.lighting ? 1 : 0);
    PutInt(out, 1, c.fogEnable ? 1 : 0);
    PutFloat(out, 2, c.fogStart);
    // The last word is the reciprocal of the fog range: start 100 and end 300 give 1/200 = 0.005.
    // An empty or reversed range gives 1.0, which avoids a division by zero or a negative scale.
    PutFloat(out, 3, c.fogEnd > c.fogStart ? 1.0f / (c.fogEnd - c.fogStart) : 1.0f);
}

void StateManager_FillPixel(const StateManagerCache& c, uint8_t out[kSMPixelBytes]) {
    PutInt(out, 0, c.fogEnable ? 1 : 0);
    // The lowest byte of the colour comes first: 0xFF8000 gives 0.0, then 128/255 = about 0.502,
    // then 1.0.
    PutFloat(out, 1, static_cast<float>(c.fogColour & 0xFF) / 255.0f);
    PutFloat(out, 2, static_cast<float>((c.fogColour >> 8) & 0xFF) / 255.0f);
    PutFloat(out, 3, static_cast<float>((c.fogColour >> 16) & 0xFF) / 255.0f);
    PutInt(out, 4, c.alphaTestEnable ? 1 : 0);
    PutFloat(out, 5, static_cast<float>(c.alphaRef) / 255.0f);
    // The last two words are written as zero because the caller's array is uninitialised and is
    // uploaded whole.
    PutInt(out, 6, 0);
    PutInt(out, 7, 0);
}

// Three 64-byte matrices in a fixed order: world at 0, world-view at 64, world-view-projection at
// 128.
void StateManager_FillTransforms(uint8_t out[kSMTransformBytes]) {
    Matrix m;
    GR_3D_GetMatrix(kMatrix_World, m);
    std::memcpy(out, m.m, 64);
    GR_3D_GetMatrix(kMatrix_WorldView, m);
    std::memcpy(out + 64, m.m, 64);
    GR_3D_GetMatrix(kMatrix_WorldViewProjection, m);
    std::memcpy(out + 128, m.m, 64);
}

// Layout: 16 bytes of ambient colour, then kLightCount directional slots, then kLightCount point
// slots, 32 bytes each. A light keeps its index in either block, so directional light 2 starts at
// 16 + 2 * 32 = 80.
void StateManager_FillLights(uint8_t out[kSMLightBytes]) {
    static constexpr float kUnused[8] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const LightTable& lights = Graphics_Lights();
    std::memcpy(out, lights.ambientColour, 16);
    for (int32_t i = 0; i < kLightCount; ++i) {
        uint8_t* directional = out + 16 + i * 32;
        uint8_t* point = out + 16 + kLightCount * 32 + i * 32;
        // Both slots of a light are first set to the unused pattern, whose last four floats, the
        // colour, are zero. A disabled light stays that way in both blocks, and an enabled one
        // overwrites the slot of its kind.
        std::memcpy(directional, kUnused, 32);
        std::memcpy(point, kUnused, 32);
        if (lights.enable[i] == 0.0f) continue;
        uint8_t* slot = lights.kind[i] == 0 ? directional : point;
        std::memcpy(slot, lights.kind[i] == 0 ? lights.direction[i] : lights.position[i], 16);
        std::memcpy(slot + 16, lights.colour[i], 16);
    }
}

// ---------------------------------------------------------------------------
// Flush

void StateManager_Flush(bool applyConstants) {
    if (g_sm.dirty == 0) return;
    IGPUDevice* device = Graphics_Device();
    // Without a device the flags are left set, so the work is done by a later flush.
    if (!device) return;
    const StateManagerCache& c = g_sm.cache;

    // A flush without constants leaves the constant flags pending, for a later flush that does
    // apply them.
    if (applyConstants) {
        if (g_sm.dirty & kSMDirty_Transforms) {
            uint8_t bytes[kSMTransformBytes];
            StateManager_FillTransforms(bytes);
            // The slot is the argument before the last; the last number is used just for the error
            // report.
            UploadConstants(device, kCBTransforms, kSMTransformBytes, bytes, false, 0, 423);
        }
        if (g_sm.dirty & kSMDirty_FogLighting) {
            uint8_t bytes[kSMFogLightingBytes];
            StateManager_FillFogLighting(c, bytes);
            UploadConstants(device, kCBFogLighting, kSMFogLightingBytes, bytes, false, 1, 669);
        }
        if (g_sm.dirty & kSMDirty_Lights) {
            uint8_t bytes[kSMLightBytes];
            StateManager_FillLights(bytes);
            UploadConstants(device, kCBLights, kSMLightBytes, bytes, false, 2, 706);
        }
        if (g_sm.dirty & kSMDirty_Pixel) {
            uint8_t bytes[kSMPixelBytes];
            StateManager_FillPixel(c, bytes);
            UploadConstants(device, kCBPixel, kSMPixelBytes, bytes, true, 0, 743);
        }
    }

    if ((g_sm.dirty & kSMDirty_Blend) &&
        RemakeState(device, &IGPUDevice::CreateBlendState, StateManager_BlendDesc(c), g_sm.blend,
                    "GR_D3D_Device->CreateBlendState", 467)) {
        static constexpr float kFactor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The constant blend factor is zero, so kBlend_BlendFactor multiplies by 0. The sample
        // mask lets all samples through.
        device->OMSetBlendState(g_sm.blend, kFactor, 0xFFFFFFFFu);
    }
    if ((g_sm.dirty & kSMDirty_DepthStencil) &&
        RemakeState(device, &IGPUDevice::CreateDepthStencilState, StateManager_DepthStencilDesc(c),
                    g_sm.depthStencil, "GR_D3D_Device->CreateDepthStencilState", 505)) {
        // Binding happens only after a successful creation; otherwise the device is not handed the
        // null slot.
        device->OMSetDepthStencilState(g_sm.depthStencil, c.stencilRef);
    }
    if ((g_sm.dirty & kSMDirty_Rasterizer) &&
        RemakeState(device, &IGPUDevice::CreateRasterizerState, StateManager_RasterizerDesc(c), g_sm.rasterizer,
                    "GR_D3D_Device->CreateRasterizerState", 532)) {
        device->RSSetState(g_sm.rasterizer);
    }

    // Samplers of the flagged stages that hold a texture; a stage without one
    // keeps its flag until a texture is bound there. A failed creation keeps
    // the stage's previous binding.
    uint32_t handled = 0;
    if (g_sm.dirty & kSMDirty_Samplers) {
        // Highest stage with a usable sampler. The loop at the end binds from 0 up to it,
        // including stages that were not flagged: with 0 and 2 flagged, stage 1 is bound again
        // too.
        int32_t highest = -1;
        uint32_t failed = 0;
        for (int32_t stage = 0; stage < kSMStages; ++stage) {
            const uint32_t flag = kSMDirty_Sampler0 << stage;
            if (!(g_sm.dirty & flag) || !StageHasTexture(stage)) continue;
            handled |= flag;
            // The sampler is reused when the stage's values are the same bytes it was built from.
            // The pointer is tested first because StateManager_ReleaseStates nulls the samplers
            // but leaves samplerBuiltFrom filled.
            if (g_sm.samplers[stage] &&
                std::memcmp(&g_sm.samplerBuiltFrom[stage], &c.stages[stage], sizeof(StateManagerStage)) == 0) {
                highest = stage;
                continue;
            }
            if (!RemakeState(device, &IGPUDevice::CreateSamplerState,
                             StateManager_SamplerDesc(c.stages[stage], device->FeatureLevel()), g_sm.samplers[stage],
                             "GR_D3D_Device->CreateSamplerState", __LINE__)) {
                failed |= flag;
                continue;
            }
            // Recorded only after success. After a failure the slot is null, so the comparison
            // above cannot mistake the old record for a live sampler.
            g_sm.samplerBuiltFrom[stage] = c.stages[stage];
            highest = stage;
        }
        for (int32_t stage = 0; stage <= highest; ++stage) {
            if (!(failed & (kSMDirty_Sampler0 << stage)))
                device->PSSetSampler(static_cast<uint32_t>(stage), g_sm.samplers[stage]);
        }
    }

    if (applyConstants) {
        // All sampler flags stay set here, handled ones too, so the next flush visits those stages
        // again; unchanged ones are bound again without being rebuilt.
        g_sm.dirty &= kSMDirty_Samplers;
    } else {
        // Constants were not uploaded, so their flags survive along with those of the sampler
        // stages passed over for want of a texture. The flags of handled stages and of the three
        // state objects are cleared.
        g_sm.dirty &= kSMDirty_Constants | (kSMDirty_Samplers & ~handled);
    }
}
