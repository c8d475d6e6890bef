// The state a GL draw reads, field by field, and the one list of its
// fields (EachField). The pass plan keeps the state as callers asked for it
// and as it was carried out, records and replays it a field at a time and
// hashes it for a pass's repeats; the device applies the fields carried out.
// Each of them walks EachField, so a field added there reaches all of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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
// The list names each field once, in order, and holds every byte of the
// state but its padding: a member left out of it would show here.
constexpr bool ListCoversTheState() {
    GLDrawState s;
    uint32_t next = 0;
    size_t bytes = 0;
    bool inOrder = true;
    EachField(s, [&](GLField f, const auto& value) {
        inOrder = inOrder && uint32_t(f) == next++;
        bytes += sizeof value;
    });
    return inOrder && next == uint32_t(GLField::kCount) && bytes <= sizeof(GLDrawState) &&
           sizeof(GLDrawState) - bytes < alignof(GLDrawState);
}
}  // namespace detail
static_assert(detail::ListCoversTheState());

}  // namespace glgpu
