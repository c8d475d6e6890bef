// The GPU state record, its stack and the state cores of the built-ins.
#include "engine/graphics/GPUState.h"

#include "engine/code/Console.h"

// Keeps the wanted value of each render and sampler state beside the value last applied, so that
// only differences reach the device. Setters store through SetRender or SetSampler, which maintain
// one dirty bit per state. GPUState_Apply then walks those bits, passes the values to the
// installed sink and records them as applied. Push and Pop save and restore the wanted values
// only, and Pop goes back through the same setters so the dirty bits stay right. The legacy
// mirrors sit outside both the stack and the dirty bits.
const GPUStateKey kGPUStateKeys[kGPUStateKeyCount] = {
    {"blendenable", kRSAlphaBlendEnable, false, false},
    {"ztestenable", kRSZTestEnable, false, false},
    {"zfunc", kRSZFunc, false, false},
    {"zwriteenable", kRSZWriteEnable, false, false},
    {"fogenable", kRSFogEnable, false, false},
    {"fogcolor", kRSFogColour, false, false},
    {"fogstart", kRSFogStart, true, false},
    {"fogend", kRSFogEnd, true, false},
    {"cullmode", kRSCullMode, false, false},
    {"srcblend", kRSSrcBlend, false, false},
    {"destblend", kRSDestBlend, false, false},
    {"srcblendalpha", kRSSrcBlendAlpha, false, false},
    {"destblendalpha", kRSDestBlendAlpha, false, false},
    {"sepalphaenable", kRSSeparateAlphaBlendEnable, false, false},
    {"colorwriteenable", kRSColourWriteEnable, false, false},
    {"alphatestenable", kRSAlphaTestEnable, false, false},
    {"alphatestref", kRSAlphaRef, false, false},
    {"alphatestfunc", kRSAlphaFunc, false, false},
    {"magfilter", kSSMagFilter, false, true},
    {"minfilter", kSSMinFilter, false, true},
    {"mipfilter", kSSMipFilter, false, true},
    {"addressu", kSSAddressU, false, true},
    {"addressv", kSSAddressV, false, true},
    {"mipmip", kSSMinMip, true, true},
    {"maxmip", kSSMaxMip, true, true},
    {"mipbias", kSSMipBias, true, true},
    {"maxaniso", kSSMaxAniso, false, true},
    {"mipenable", kSSMipEnable, false, true},
};

namespace {

constexpr uint64_t kAllRenderBits = (uint64_t{1} << kGPURenderStateCount) - 1;
// The 80 sampler bits fill word 0 and spill 80 - 64 = 16 into word 1, giving 0xFFFF here. Bits
// above those must stay clear, because GPUState_Apply turns every set bit into a table index.
constexpr uint64_t kAllSamplerHighBits = (uint64_t{1} << (kGPUSamplerStatesTotal - 64)) - 1;
constexpr uint64_t kStage0SamplerBits = (uint64_t{1} << kGPUSamplerStateCount) - 1;

constexpr GPULegacyMirrors DefaultMirrors() {
    GPULegacyMirrors m{};
    for (int32_t s = 0; s < kGPUSamplerStageCount; ++s) {
        // In step with the sampler defaults: linear filtering, wrap addressing.
        m.interpolation[s] = 1;
        m.repeat[s] = 1;
    }
    m.perspective = 1;
    m.hidden = 1;
    m.mode3D = 0;
    m.fogEnable = 0;
    m.fogColour = 0;
    m.fogStart = 0.0f;
    m.fogEnd = 1.0f;
    return m;
}

constexpr void FillDefaults(GPUState& s) {
    for (int32_t i = 0; i < kGPURenderStateCount; ++i) s.render[i] = kGPURenderStateDefaults[i];
    // The ten defaults repeat for every stage: slot 73 (stage 7, state 3) takes default 73 % 10 =
    // 3.
    for (int32_t i = 0; i < kGPUSamplerStatesTotal; ++i) s.sampler[i] = kGPUSamplerStateDefaults[i % kGPUSamplerStateCount];
    // An unmatched pop restores the bottom entry: let that be the defaults
    // rather than whatever an earlier run of pushes left.
    for (GPUStateEntry& e : s.stack) {
        for (int32_t i = 0; i < kGPURenderStateCount; ++i) e.render[i] = s.render[i];
        for (int32_t i = 0; i < kGPUSamplerStatesTotal; ++i) e.sampler[i] = s.sampler[i];
    }
    s.stackCount = 0;
    // The bits are set directly instead of through SetRender, which returns early for a value that
    // is already current and would leave its bit clear.
    s.renderDirty = kAllRenderBits;
    s.samplerDirty[0] = ~uint64_t{0};
    s.samplerDirty[1] = kAllSamplerHighBits;
    s.anyDirty = s.renderDirty | s.samplerDirty[0] | s.samplerDirty[1];
    s.legacy = DefaultMirrors();
}

// Evaluated at compile time for the constinit record, so static initialisers elsewhere can already
// use it. The applied values match the defaults, yet all dirty bits stay set, so the first apply
// still sends all 36 + 80 states.
constexpr GPUState InitialState() {
    GPUState s{};
    FillDefaults(s);
    for (int32_t i = 0; i < kGPURenderStateCount; ++i) s.appliedRender[i] = s.render[i];
    for (int32_t i = 0; i < kGPUSamplerStatesTotal; ++i) s.appliedSampler[i] = s.sampler[i];
    return s;
}

GPUStateSink g_noSink;
// Never null: the no-op sink stands in when no device is installed, so GPUState_Apply calls it
// without a check.
GPUStateSink* g_sink = &g_noSink;

// Clearing one bit does not show whether others remain, so the summary is rebuilt from all three
// words after each change.
inline void RecomputeAny() {
    gpuState.anyDirty = gpuState.renderDirty | gpuState.samplerDirty[0] | gpuState.samplerDirty[1];
}

// The dirty-bit rule for render state `index` (in range).
inline void SetRender(int32_t index, uint32_t value) {
    // Returning here also leaves the dirty bit alone, so a bit forced on by GPUState_MarkDirty
    // survives setting the same value again.
    if (gpuState.render[index] == value) return;
    const uint64_t bit = uint64_t{1} << index;
    // With 1 applied and current, setting 0 raises the bit and setting 1 again lowers it, so the
    // round trip costs no device call.
    if (value != gpuState.appliedRender[index])
        gpuState.renderDirty |= bit;
    else
        gpuState.renderDirty &= ~bit;
    gpuState.render[index] = value;
    RecomputeAny();
}

// The same for sampler state slot stage * 10 + index (in range).
inline void SetSampler(int32_t slot, uint32_t value) {
    if (gpuState.sampler[slot] == value) return;
    // Slot 73 lands in word 73 >> 6 = 1 at bit 73 & 63 = 9.
    uint64_t& word = gpuState.samplerDirty[slot >> 6];
    const uint64_t bit = uint64_t{1} << (slot & 63);
    if (value != gpuState.appliedSampler[slot])
        word |= bit;
    else
        word &= ~bit;
    gpuState.sampler[slot] = value;
    RecomputeAny();
}

// The unsigned cast covers both ends with one comparison: -1 becomes 4294967295 and fails.
inline bool StageInRange(int32_t stage) { return static_cast<uint32_t>(stage) < kGPUSamplerStageCount; }

}  // namespace

constinit GPUState gpuState = InitialState();

GPUStateSink* GPUState_SetSink(GPUStateSink* sink) {
    // The internal no-op sink is reported as null, so the result can be passed back later to
    // restore the earlier arrangement. Installing a sink marks nothing dirty; it receives only
    // what is dirty at the next apply.
    GPUStateSink* previous = g_sink == &g_noSink ? nullptr : g_sink;
    g_sink = sink ? sink : &g_noSink;
    return previous;
}

bool GPUState_HasDevice() { return g_sink != &g_noSink; }

void GPUState_SetRenderState(int32_t index, uint32_t value) {
    if (static_cast<uint32_t>(index) >= kGPURenderStateCount) return;
    SetRender(index, value);
}

void GPUState_SetSamplerState(int32_t stage, int32_t index, uint32_t value) {
    // A negative stage or index would write before the tables.
    if (!StageInRange(stage) || static_cast<uint32_t>(index) >= kGPUSamplerStateCount) return;
    SetSampler(stage * kGPUSamplerStateCount + index, value);
}

void GPUState_SetDefaults() { FillDefaults(gpuState); }

void GPUState_MarkDirty() {
    gpuState.renderDirty = kAllRenderBits;
    // Needed because GPUState_Apply tests anyDirty first and would skip the new bits if it were
    // still zero.
    RecomputeAny();
}

void GPUState_Push() {
    // Checked before the increment, which keeps the index below within 0..31.
    if (gpuState.stackCount >= kGPUStateStackDepth) {
        Console_Debug()->Output("GPU state stack has run out of space\n");
        return;
    }
    GPUStateEntry& e = gpuState.stack[gpuState.stackCount++];
    for (int32_t i = 0; i < kGPURenderStateCount; ++i) e.render[i] = gpuState.render[i];
    for (int32_t i = 0; i < kGPUSamplerStatesTotal; ++i) e.sampler[i] = gpuState.sampler[i];
}

void GPUState_Pop() {
    if (gpuState.stackCount <= 0)
        Console_Debug()->Output("Attempting to drop below bottom of GPU state stack\n");
    else
        --gpuState.stackCount;
    // After the decrement the count is the index of the newest entry: with 3 saved it drops to 2
    // and entry 2 is restored.
    const GPUStateEntry& e = gpuState.stack[gpuState.stackCount];
    // Going through the setters compares each value with the applied one. If a state was pushed at
    // 6, changed to 2 and popped before an apply, its bit is cleared and nothing is sent.
    for (int32_t i = 0; i < kGPURenderStateCount; ++i) SetRender(i, e.render[i]);
    for (int32_t i = 0; i < kGPUSamplerStatesTotal; ++i) SetSampler(i, e.sampler[i]);
}

void GPUState_Apply() {
    if (!gpuState.anyDirty) return;
    // Each step handles the lowest set bit and then removes it with bits & (bits - 1), so the cost
    // follows the number of dirty states, not the table size.
    for (uint64_t bits = gpuState.renderDirty; bits; bits &= bits - 1) {
        const int32_t i = std::countr_zero(bits);
        g_sink->SetState(i, gpuState.render[i]);
        gpuState.appliedRender[i] = gpuState.render[i];
    }
    for (int32_t w = 0; w < 2; ++w) {
        for (uint64_t bits = gpuState.samplerDirty[w]; bits; bits &= bits - 1) {
            // Reverses the slot packing: word 1, bit 9 gives slot 73, which is sent as stage 7,
            // state 3.
            const int32_t slot = w * 64 + std::countr_zero(bits);
            g_sink->SetSamplerState(slot / kGPUSamplerStateCount, slot % kGPUSamplerStateCount,
                                    gpuState.sampler[slot]);
            gpuState.appliedSampler[slot] = gpuState.sampler[slot];
        }
    }
    // The masks are cleared whole after both loops, so a sink must not call the setters from its
    // callbacks: their dirty bits would be wiped here.
    gpuState.renderDirty = 0;
    gpuState.samplerDirty[0] = 0;
    gpuState.samplerDirty[1] = 0;
    gpuState.anyDirty = 0;
}

void GPUState_ForceApply() {
    gpuState.renderDirty = kAllRenderBits;
    // Or-ed in, so bits already pending for stages 1 to 7 are kept and go out in the same apply.
    gpuState.samplerDirty[0] |= kStage0SamplerBits;
    RecomputeAny();
    GPUState_Apply();
}

void GPUState_ReadRenderStates(const uint32_t words[kGPURenderStateCount - 1]) {
    // State 0 has no word, so words[0] goes to state 1. This bypasses SetRender, so a caller that
    // wants the values sent must mark them, for example with GPUState_MarkDirty.
    for (int32_t i = 1; i < kGPURenderStateCount; ++i) gpuState.render[i] = words[i - 1];
}

// ---------------------------------------------------------------------------
// State cores

void Draw_SetAlphaTest(bool on) {
    // Without a device the call is dropped entirely, so Draw_GetAlphaTest keeps returning the
    // earlier setting.
    if (GPUState_HasDevice()) SetRender(kRSAlphaTestEnable, on ? 1 : 0);
}

void Draw_SetAlphaTestRef(uint32_t ref) { SetRender(kRSAlphaRef, ref); }

bool Draw_GetAlphaTest() { return gpuState.render[kRSAlphaTestEnable] != 0; }

uint32_t Draw_GetAlphaTestRef() { return gpuState.render[kRSAlphaRef]; }

void Draw_SetBlendMode(int32_t mode) {
    uint32_t source = 5, destination = 6;  // normal: source alpha, inverse source alpha
    switch (mode) {
    case 1:  // add
        destination = 2;
        break;
    case 2:  // max
        destination = 4;
        break;
    case 3:  // subtract
        // Factor 1 is zero, so the source colour itself adds nothing in this mode.
        source = 1;
        destination = 4;
        break;
    default:
        break;
    }
    Draw_SetBlendModeExt(source, destination);
}

void Draw_SetBlendModeExt(uint32_t source, uint32_t destination) {
    SetRender(kRSSrcBlend, source);
    SetRender(kRSDestBlend, destination);
    // The alpha pair gets the same factors, so colour and alpha blend alike whether or not
    // kRSSeparateAlphaBlendEnable is on; that switch is not touched.
    SetRender(kRSSrcBlendAlpha, source);
    SetRender(kRSDestBlendAlpha, destination);
}

void Draw_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha) {
    SetRender(kRSColourWriteEnable, (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void D3D_SetCulling(bool on) { SetRender(kRSCullMode, on ? 2 : 0); }

void D3D_SetFog(bool enable, uint32_t colour, int32_t start, int32_t end) {
    GPULegacyMirrors& m = gpuState.legacy;
    m.fogEnable = enable ? 1 : 0;
    // The top byte of the argument is discarded and alpha forced to 255: 0x123456 becomes
    // 0xFF123456.
    m.fogColour = (colour & 0x00FFFFFFu) | 0xFF000000u;
    // The 16-bit cut wraps large distances: 40000 becomes -25536.
    m.fogStart = static_cast<float>(static_cast<int16_t>(start));
    m.fogEnd = static_cast<float>(static_cast<int16_t>(end));
    // Switching fog off still records colour and range in the mirrors, but the matching render
    // states keep their previous values.
    if (!enable) {
        SetRender(kRSFogEnable, 0);
        return;
    }
    SetRender(kRSFogEnable, 1);
    SetRender(kRSFogVertexMode, 3);  // linear
    SetRender(kRSFogColour, m.fogColour);
    // Render states are 32-bit words, so the float's bit pattern is stored: 1.0 goes in as
    // 0x3F800000, not as integer 1.
    SetRender(kRSFogStart, GPUState_FloatBits(m.fogStart));
    SetRender(kRSFogEnd, GPUState_FloatBits(m.fogEnd));
}

void D3D_SetLighting(bool on) { SetRender(kRSLighting, on ? 1 : 0); }

void D3D_SetShading(bool smooth) { SetRender(kRSShadeMode, smooth ? 2 : 1); }

void D3D_SetZWriteEnable(bool on) { SetRender(kRSZWriteEnable, on ? 1 : 0); }

void D3D_SetHidden(bool on) {
    gpuState.legacy.hidden = on ? 1 : 0;
    // The depth test turns on only in 3D mode. Outside it the request is remembered in the mirror
    // and the state is set to 0.
    SetRender(kRSZTestEnable, gpuState.legacy.mode3D && on ? 1 : 0);
}

// Touches only the mirror; no render state changes and nothing becomes dirty.
void D3D_SetPerspective(bool on) { gpuState.legacy.perspective = on ? 1 : 0; }

void Texture_SetInterpolationExt(int32_t stage, bool on) {
    // Must come before the mirror write, which indexes an array of 8 by stage.
    if (!StageInRange(stage)) return;
    gpuState.legacy.interpolation[stage] = on ? 1 : 0;
    const int32_t base = stage * kGPUSamplerStateCount;
    SetSampler(base + kSSMagFilter, on ? 1 : 0);
    SetSampler(base + kSSMinFilter, on ? 1 : 0);
}

void Texture_SetInterpolation(bool on) {
    for (int32_t s = 0; s < kGPUSamplerStageCount; ++s) Texture_SetInterpolationExt(s, on);
}

void Texture_SetRepeatExt(int32_t stage, bool on) {
    if (!StageInRange(stage)) return;
    gpuState.legacy.repeat[stage] = on ? 1 : 0;
    const int32_t base = stage * kGPUSamplerStateCount;
    // The sense is inverted: address value 0 is wrap, so repeat on stores 0 and repeat off stores
    // 1.
    SetSampler(base + kSSAddressU, on ? 0 : 1);
    SetSampler(base + kSSAddressV, on ? 0 : 1);
}

void Texture_SetRepeat(bool on) {
    for (int32_t s = 0; s < kGPUSamplerStageCount; ++s) Texture_SetRepeatExt(s, on);
}

// Reports the last Texture_SetInterpolation choice for stage 0. GPUState_SetSamplerState and
// GPUState_Pop can change the filters without updating this mirror.
bool Texture_GetInterpolation() { return gpuState.legacy.interpolation[0] != 0; }

bool Texture_GetRepeat() { return gpuState.legacy.repeat[0] != 0; }
