// The state a GL draw reads, field by field, and the one list of its
// fields (EachField). The pass plan keeps the state as callers asked for it
// and as it was carried out, records and replays it a field at a time and
// hashes it for a pass's repeats; the device applies the fields carried out.
// Each of them walks EachField, so a field added there reaches all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "host/gl/GLObjects.h"

namespace glgpu {

// The parts of the state that one command of the device sets together.
struct GLBlendField {
    GLBlend* state = nullptr;
    float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t sampleMask = 0xFFFFFFFFu;
};
struct GLDepthField {
    GLDepthStencil* state = nullptr;
    uint32_t stencilRef = 0;
};
struct GLVertexField {
    GLBuffer* buffer = nullptr;
    uint32_t stride = 0;
    uint32_t offset = 0;
};

// A field of the state: one value, or one slot of the constant buffers,
// the sampled textures or the samplers.
enum class GLField : uint8_t {
    kBlend,
    kDepth,
    kRaster,
    kViewport,
    kScissor,
    kVertices,
    kLayout,
    kVertexShader,
    kPixelShader,
    kTopology,
    kConstants,  // 2 * kMaxBindings slots: the vertex stage's, then the pixel stage's
    kStage = kConstants + 2 * kMaxBindings,
    kSampler = kStage + kStages,
    kCount = kSampler + kStages,
};

constexpr GLField SlotOf(GLField first, uint32_t slot) { return GLField(uint32_t(first) + slot); }
// The field a slot belongs to (kConstants, kStage or kSampler), or the field itself.
constexpr GLField FirstSlot(GLField f) {
    return f >= GLField::kSampler ? GLField::kSampler
           : f >= GLField::kStage ? GLField::kStage
           : f >= GLField::kConstants ? GLField::kConstants
                                      : f;
}
constexpr uint32_t SlotIndex(GLField f) { return uint32_t(f) - uint32_t(FirstSlot(f)); }

// A set of fields, a bit each.
using GLFields = uint64_t;
static_assert(uint32_t(GLField::kCount) <= 64);
constexpr GLFields FieldBit(GLField f) { return GLFields{1} << uint32_t(f); }
constexpr GLFields FieldSlots(GLField first, uint32_t count) { return ((GLFields{1} << count) - 1) << uint32_t(first); }
constexpr GLFields kAllFields = (GLFields{1} << uint32_t(GLField::kCount)) - 1;

struct GLDrawState {
    GLBlendField blend;
    GLDepthField depth;
    GLRasterizer* raster = nullptr;
    GPUViewport viewport;
    GPURect scissor;
    GLVertexField vertices;
    GLInputLayout* layout = nullptr;
    GLVertexShader* vs = nullptr;
    GLPixelShader* ps = nullptr;
    uint32_t topology = kTopology_PointList;
    GLBuffer* constants[2 * kMaxBindings] = {};
    GLTexture* stage[kStages] = {};
    GLSampler* sampler[kStages] = {};
};

// Every field of the state, in the order of GLField: fn(field, value) with
// the value's place in s.
template <typename State, typename Fn>
constexpr void EachField(State& s, Fn&& fn) {
    fn(GLField::kBlend, s.blend);
    fn(GLField::kDepth, s.depth);
    fn(GLField::kRaster, s.raster);
    fn(GLField::kViewport, s.viewport);
    fn(GLField::kScissor, s.scissor);
    fn(GLField::kVertices, s.vertices);
    fn(GLField::kLayout, s.layout);
    fn(GLField::kVertexShader, s.vs);
    fn(GLField::kPixelShader, s.ps);
    fn(GLField::kTopology, s.topology);
    for (uint32_t i = 0; i < 2 * kMaxBindings; ++i) fn(SlotOf(GLField::kConstants, i), s.constants[i]);
    for (uint32_t i = 0; i < kStages; ++i) fn(SlotOf(GLField::kStage, i), s.stage[i]);
    for (uint32_t i = 0; i < kStages; ++i) fn(SlotOf(GLField::kSampler, i), s.sampler[i]);
}

// fn(value) with the place of one field in s.
template <typename State, typename Fn>
constexpr void OneField(State& s, GLField f, Fn&& fn) {
    EachField(s, [&](GLField g, auto& value) {
        if (g == f) fn(value);
    });
}

namespace detail {
// Stands for any value in an initialisation that is never evaluated.
struct AnyValue {
    template <typename T>
    operator T() const;
};
// Whether State is initialised from as many braced values as I has: one
// member each, since an array or a struct takes a braced value whole.
template <typename State, size_t... I>
constexpr bool InitialisedFrom(std::index_sequence<I...>) {
    return requires { State{{(void(I), AnyValue{})}...}; };
}
// How many members State has, whatever their sizes and the padding between.
template <typename State, size_t N = 0>
constexpr size_t MemberCount() {
    if constexpr (InitialisedFrom<State>(std::make_index_sequence<N + 1>{}))
        return MemberCount<State, N + 1>();
    else
        return N;
}

// The list names each field once, in order, a member of the state each (a
// member with slots once), and holds every byte of the state but its
// padding: a member left out of it, of any size, shows here.
template <typename State>
constexpr bool ListCoversTheState() {
    State s;
    uint32_t next = 0;
    size_t bytes = 0, members = 0;
    bool inOrder = true;
    EachField(s, [&](GLField f, const auto& value) {
        inOrder = inOrder && uint32_t(f) == next++;
        bytes += sizeof value;
        if (FirstSlot(f) == f) ++members;
    });
    return inOrder && next == uint32_t(GLField::kCount) && members == MemberCount<State>() &&
           bytes <= sizeof(State) && sizeof(State) - bytes < alignof(State);
}
}  // namespace detail
static_assert(detail::ListCoversTheState<GLDrawState>());

}  // namespace glgpu
