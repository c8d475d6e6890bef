// The recording device: every call logged with what a test needs to check it,
// then handed to the null device.
#include "host/gpu/RecordingGPUDevice.h"

#include <algorithm>

namespace {

// The most recently constructed recorder still alive, or null. It owns nothing: the constructor
// sets it, the destructor clears it, and creating a second recorder simply takes the place of the
// first.
RecordingGPUDevice* g_lastRecording = nullptr;

// Static storage, because DrawVSConstants and DrawPSConstants return references and need something
// that outlives the call when the slot is out of range.
const std::vector<uint8_t> kNoBytes;

// Snapshots the whole buffer, byteWidth bytes, as it stands now. The clear comes before the null
// test so that an unbound slot ends up empty rather than keeping what `out` held before.
void CopyBufferBytes(std::vector<uint8_t>& out, DevBuffer* buffer) {
    out.clear();
    if (!buffer) return;
    const uint8_t* bytes = NullGPUDevice::BufferBytes(buffer);
    out.assign(bytes, bytes + NullGPUDevice::BufferDesc(buffer).byteWidth);
}

void CopyShaderText(std::vector<uint8_t>& out, const GPUShaderSource& source) {
    if (!source.text) return;
    // A length of 0 means the text is NUL-terminated and has to be measured; the terminator is not
    // copied. With a null text the function returns earlier and leaves `out` as it was, which for
    // a fresh record is empty.
    const size_t length = source.length ? source.length : std::strlen(source.text);
    out.assign(source.text, source.text + length);
}

}  // namespace

RecordingGPUDevice* RecordingGPUDevice_Last() { return g_lastRecording; }

// Leaves the driver type, level list and level output to NullGPUDevice_Make and changes just which
// class gets constructed, so a recorder is created by the same path as a plain null device.
GPUResult RecordingGPUDevice_Factory(uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                                     IGPUDevice** device, uint32_t* levelOut) {
    return NullGPUDevice_Make(
        [](uint32_t type, uint32_t level) -> NullGPUDevice* { return new RecordingGPUDevice(type, level); },
        driverType, levels, levelCount, device, levelOut);
}

RecordingGPUDevice::RecordingGPUDevice(uint32_t driverType, uint32_t featureLevel)
    : NullGPUDevice(driverType, featureLevel) {
    g_lastRecording = this;
}

RecordingGPUDevice::~RecordingGPUDevice() {
    // The comparison matters when recorders overlap: with A made first and B second, destroying A
    // must leave B as the last one. Destroying B gives null, with no return to A.
    if (g_lastRecording == this) g_lastRecording = nullptr;
}

// Every log entry starts here. Null means recording is off, so callers test the result before
// filling in details, yet still forward the call; that keeps the null device's bound state right
// while nothing is logged. The pointer refers into records_, so finish with it before adding
// another record.
GPURecord* RecordingGPUDevice::Add(GPURecordKind kind) {
    if (!recording_) return nullptr;
    records_.emplace_back();
    records_.back().kind = kind;
    return &records_.back();
}

// Add for calls that hand back an object. It must run after the null device's call, since it reads
// the new object through `out`; a null `out` records a null object. The result is stored for
// failures too. No reference is taken on the object, so the pointer serves to identify it and does
// not keep it alive.
template <typename T>
GPURecord* RecordingGPUDevice::AddMade(GPURecordKind kind, GPUResult result, T* const* out) {
    GPURecord* r = Add(kind);
    if (r) {
        r->result = result;
        r->object = out ? *out : nullptr;
    }
    return r;
}

// Walks the whole log on each call. Failed calls count as well, because result is not looked at.
int32_t RecordingGPUDevice::Count(GPURecordKind kind) const {
    return static_cast<int32_t>(
        std::count_if(records_.begin(), records_.end(), [kind](const GPURecord& r) { return r.kind == kind; }));
}

// Searches from the newest record back and returns a pointer into the log, or null when no such
// call was recorded. The pointer is good for as long as that record stays in place.
const GPURecord* RecordingGPUDevice::Last(GPURecordKind kind) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (it->kind == kind) return &*it;
    }
    return nullptr;
}

// Gives the matches in call order, oldest first. The pointers refer to the log's own records, not
// to copies, so collect them once the calls under test are done.
std::vector<const GPURecord*> RecordingGPUDevice::All(GPURecordKind kind) const {
    std::vector<const GPURecord*> out;
    for (const GPURecord& record : records_) {
        if (record.kind == kind) out.push_back(&record);
    }
    return out;
}

// The index counts draws from 0 and skips other kinds. For a log of SetTopology, Draw, Flush,
// Draw, index 1 gives the fourth record: the first Draw compares 0 with 1 and moves on, the second
// compares 1 with 1.
const GPURecord& RecordingGPUDevice::DrawAt(int32_t index) const {
    int32_t seen = 0;
    for (const GPURecord& record : records_) {
        if (record.kind != GPURecordKind::Draw) continue;
        if (seen++ == index) return record;
    }
    // A negative index, or one past the last draw, ends here. Callers get a default-constructed
    // record shared by all such misses, so a reference can always be returned; its kind and
    // contents say nothing about a real draw.
    static const GPURecord kNone;
    return kNone;
}

DevShaderView* RecordingGPUDevice::DrawView(int32_t index, int32_t stage) const {
    // The stage is checked here because it indexes a fixed array; a bad draw index needs no check,
    // as DrawAt answers it with its empty record.
    if (stage < 0 || stage >= kRecordStages) return nullptr;
    return DrawAt(index).draw.views[stage];
}

DevTexture2D* RecordingGPUDevice::DrawTexture(int32_t index, int32_t stage) const {
    if (stage < 0 || stage >= kRecordStages) return nullptr;
    return DrawAt(index).draw.textures[stage];
}

// The bytes are those the constant buffer held at the moment of the draw, so later updates to the
// buffer do not show. Empty for a slot with nothing bound or a slot out of range. The reference
// points into the draw's record.
const std::vector<uint8_t>& RecordingGPUDevice::DrawVSConstants(int32_t index, int32_t slot) const {
    if (slot < 0 || slot >= kRecordConstants) return kNoBytes;
    return DrawAt(index).draw.vsConstants[slot];
}

const std::vector<uint8_t>& RecordingGPUDevice::DrawPSConstants(int32_t index, int32_t slot) const {
    if (slot < 0 || slot >= kRecordConstants) return kNoBytes;
    return DrawAt(index).draw.psConstants[slot];
}

// The four Last...Desc methods read the newest creation record, whether or not that state was ever
// bound and whatever result its creation had. They see nothing that was created while recording
// was off.
const GPUBlendDesc* RecordingGPUDevice::LastBlendDesc() const {
    const GPURecord* r = Last(GPURecordKind::CreateBlendState);
    return r ? &r->blend : nullptr;
}
const GPUDepthStencilDesc* RecordingGPUDevice::LastDepthStencilDesc() const {
    const GPURecord* r = Last(GPURecordKind::CreateDepthStencilState);
    return r ? &r->depthStencil : nullptr;
}
const GPURasterizerDesc* RecordingGPUDevice::LastRasterizerDesc() const {
    const GPURecord* r = Last(GPURecordKind::CreateRasterizerState);
    return r ? &r->rasterizer : nullptr;
}
const GPUSamplerDesc* RecordingGPUDevice::LastSamplerDesc() const {
    const GPURecord* r = Last(GPURecordKind::CreateSamplerState);
    return r ? &r->sampler : nullptr;
}
// The Bound...Desc methods ask the null device for its current state instead of the log. They
// therefore work with recording off, and give null when nothing is bound.
const GPUBlendDesc* RecordingGPUDevice::BoundBlendDesc() const {
    return BoundBlend() ? &BlendDesc(BoundBlend()) : nullptr;
}
const GPUDepthStencilDesc* RecordingGPUDevice::BoundDepthStencilDesc() const {
    return BoundDepthStencil() ? &DepthStencilDesc(BoundDepthStencil()) : nullptr;
}
const GPURasterizerDesc* RecordingGPUDevice::BoundRasterizerDesc() const {
    return BoundRasterizer() ? &RasterizerDesc(BoundRasterizer()) : nullptr;
}
const GPUSamplerDesc* RecordingGPUDevice::BoundSamplerDesc(uint32_t stage) const {
    DevSamplerState* sampler = BoundSampler(stage);
    return sampler ? &SamplerDesc(sampler) : nullptr;
}

// ---------------------------------------------------------------------------
// Creation

GPUResult RecordingGPUDevice::CreateTexture2D(const GPUTextureDesc& desc, const GPUSubresourceData* initial,
                                              DevTexture2D** out) {
    // The creation methods share one order: the null device first, then the record, because the
    // result and the new object exist only after the call.
    const GPUResult result = NullGPUDevice::CreateTexture2D(desc, initial, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateTexture2D, result, out)) {
        r->texture = desc;
        // Keeps just whether initial texels were given, not the texels themselves. CreateBuffer,
        // by contrast, keeps its initial bytes.
        r->flag = initial != nullptr;
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateShaderResourceView(DevTexture2D* texture, DevShaderView** out) {
    const GPUResult result = NullGPUDevice::CreateShaderResourceView(texture, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateShaderView, result, out)) {
        // `other` holds the texture the view was made from, so a view in the log can be traced
        // back to its texture. The target and depth views do the same.
        r->other = texture;
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateRenderTargetView(DevTexture2D* texture, DevTargetView** out) {
    const GPUResult result = NullGPUDevice::CreateRenderTargetView(texture, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateTargetView, result, out)) {
        r->other = texture;
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateDepthStencilView(DevTexture2D* texture, DevDepthView** out) {
    const GPUResult result = NullGPUDevice::CreateDepthStencilView(texture, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateDepthView, result, out)) {
        r->other = texture;
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateBuffer(const GPUBufferDesc& desc, const void* initial, DevBuffer** out) {
    const GPUResult result = NullGPUDevice::CreateBuffer(desc, initial, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateBuffer, result, out)) {
        r->buffer = desc;
        r->flag = initial != nullptr;
        if (initial) {
            const uint8_t* bytes = static_cast<const uint8_t*>(initial);
            // Reads byteWidth bytes from `initial`, so the caller's data must be at least that
            // long. The copy lets the caller free or reuse its memory right after the call.
            r->bytes.assign(bytes, bytes + desc.byteWidth);
        }
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateBlendState(const GPUBlendDesc& desc, DevBlendState** out) {
    const GPUResult result = NullGPUDevice::CreateBlendState(desc, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateBlendState, result, out)) {
        // A copy, so the description can be inspected after the state object is gone or the caller
        // has changed its own struct.
        r->blend = desc;
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateDepthStencilState(const GPUDepthStencilDesc& desc, DevDepthStencilState** out) {
    const GPUResult result = NullGPUDevice::CreateDepthStencilState(desc, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateDepthStencilState, result, out)) {
        r->depthStencil = desc;
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateRasterizerState(const GPURasterizerDesc& desc, DevRasterizerState** out) {
    const GPUResult result = NullGPUDevice::CreateRasterizerState(desc, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateRasterizerState, result, out)) {
        r->rasterizer = desc;
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateSamplerState(const GPUSamplerDesc& desc, DevSamplerState** out) {
    const GPUResult result = NullGPUDevice::CreateSamplerState(desc, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateSamplerState, result, out)) {
        r->sampler = desc;
    }
    return result;
}

GPUResult RecordingGPUDevice::CreateVertexShader(const GPUShaderSource& source, DevVertexShader** out) {
    const GPUResult result = NullGPUDevice::CreateVertexShader(source, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateVertexShader, result, out)) {
        // The source text is kept in `bytes` even when creation failed, which lets a test see what
        // was submitted. It carries no terminating NUL, so use the size of `bytes`.
        CopyShaderText(r->bytes, source);
    }
    return result;
}

GPUResult RecordingGPUDevice::CreatePixelShader(const GPUShaderSource& source, DevPixelShader** out) {
    const GPUResult result = NullGPUDevice::CreatePixelShader(source, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreatePixelShader, result, out)) {
        CopyShaderText(r->bytes, source);
    }
    return result;
}

// Besides the elements themselves, the record takes its own copy of the semantic names. The
// elements hold bare pointers to the caller's strings, which may not last as long as the log.
GPUResult RecordingGPUDevice::CreateInputLayout(const GPUInputElement* elements, int32_t count,
                                                DevVertexShader* shader, DevInputLayout** out) {
    const GPUResult result = NullGPUDevice::CreateInputLayout(elements, count, shader, out);
    if (GPURecord* r = AddMade(GPURecordKind::CreateInputLayout, result, out)) {
        r->other = shader;
        // A negative count is stored as 0; a plain conversion would turn -1 into 4294967295.
        r->count = count > 0 ? static_cast<uint32_t>(count) : 0;
        if (elements && count > 0) {
            // Sized once before the loop, so that no growth of `names` can move the entries while
            // pointers to them are being stored in the elements.
            r->names.resize(static_cast<size_t>(count));
            r->elements.assign(elements, elements + count);
            for (int32_t i = 0; i < count; ++i) {
                // strlen must not see a null pointer, so a missing name becomes an empty one.
                const char* name = elements[i].semanticName ? elements[i].semanticName : "";
                // The extra 1 copies the terminating NUL, since the elements are read through a
                // plain char pointer: "POSITION" takes 9 bytes.
                r->names[i].assign(name, name + std::strlen(name) + 1);
                // Points the copied element at the record's own name. These pointers are valid
                // only as long as the record that holds `names`.
                r->elements[i].semanticName = r->names[i].data();
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Contents

void RecordingGPUDevice::UpdateSubresource(DevTexture2D* texture, uint32_t mipLevel, const GPUBox* box,
                                           const void* data, uint32_t rowPitch) {
    // Calls that return nothing are logged before they are forwarded. The record reuses general
    // fields: slot is the mip level and count the row pitch. The texel data is not kept.
    if (GPURecord* r = Add(GPURecordKind::UpdateSubresource)) {
        r->object = texture;
        r->slot = mipLevel;
        r->count = rowPitch;
        // The flag tells a whole-level update from one with a box; without it `box` keeps its
        // default value and must not be read as a region.
        r->flag = box != nullptr;
        if (box) r->box = *box;
    }
    NullGPUDevice::UpdateSubresource(texture, mipLevel, box, data, rowPitch);
}

void RecordingGPUDevice::UpdateBuffer(DevBuffer* buffer, const void* data) {
    if (GPURecord* r = Add(GPURecordKind::UpdateBuffer)) {
        r->object = buffer;
        if (buffer && data) {
            const uint8_t* bytes = static_cast<const uint8_t*>(data);
            // The length comes from the buffer, not the caller, so `data` must cover the full
            // byteWidth. With a null buffer or null data the call is still logged, with empty
            // bytes.
            r->bytes.assign(bytes, bytes + BufferDesc(buffer).byteWidth);
        }
    }
    NullGPUDevice::UpdateBuffer(buffer, data);
}

// Logged after the call to have its result; slot is the map type. What the caller then writes
// through the mapping is in neither the map nor the unmap record. It becomes visible in the bytes
// a later Draw captures from the bound buffers.
GPUResult RecordingGPUDevice::MapBuffer(DevBuffer* buffer, uint32_t mapType, GPUMapped* out) {
    const GPUResult result = NullGPUDevice::MapBuffer(buffer, mapType, out);
    if (GPURecord* r = Add(GPURecordKind::MapBuffer)) {
        r->result = result;
        r->object = buffer;
        r->slot = mapType;
    }
    return result;
}

void RecordingGPUDevice::UnmapBuffer(DevBuffer* buffer) {
    if (GPURecord* r = Add(GPURecordKind::UnmapBuffer)) r->object = buffer;
    NullGPUDevice::UnmapBuffer(buffer);
}

GPUResult RecordingGPUDevice::MapTexture(DevTexture2D* texture, uint32_t mapType, GPUMapped* out) {
    const GPUResult result = NullGPUDevice::MapTexture(texture, mapType, out);
    if (GPURecord* r = Add(GPURecordKind::MapTexture)) {
        r->result = result;
        r->object = texture;
        r->slot = mapType;
    }
    return result;
}

void RecordingGPUDevice::UnmapTexture(DevTexture2D* texture) {
    if (GPURecord* r = Add(GPURecordKind::UnmapTexture)) r->object = texture;
    NullGPUDevice::UnmapTexture(texture);
}

void RecordingGPUDevice::CopySubresourceRegion(DevTexture2D* dest, uint32_t dstX, uint32_t dstY,
                                               DevTexture2D* source, const GPUBox* box) {
    if (GPURecord* r = Add(GPURecordKind::CopySubresourceRegion)) {
        r->object = dest;
        r->other = source;
        // For this kind, width and height hold the destination x and y, not a size. The size, if
        // limited, is in `box`, which counts only when flag is set.
        r->width = static_cast<int32_t>(dstX);
        r->height = static_cast<int32_t>(dstY);
        r->flag = box != nullptr;
        if (box) r->box = *box;
    }
    NullGPUDevice::CopySubresourceRegion(dest, dstX, dstY, source, box);
}

bool RecordingGPUDevice::CopyTexels(DevTexture2D* dest, DevTexture2D* source) {
    // Refusals leave no record: the switch is off, a texture is missing, or the two are the same.
    // False tells the caller that nothing was copied, so a test can turn texelCopies_ off to
    // exercise the caller's other path.
    if (!texelCopies_ || !dest || !source || dest == source) return false;
    if (GPURecord* r = Add(GPURecordKind::CopyTexels)) {
        r->object = dest;
        r->other = source;
    }
    // The qualified call goes straight to the base version, so the copy is logged once, as
    // CopyTexels, and this class's CopySubresourceRegion adds no second record.
    NullGPUDevice::CopySubresourceRegion(dest, 0, 0, source, nullptr);
    return true;
}

void RecordingGPUDevice::ResolveSubresource(DevTexture2D* dest, DevTexture2D* source, uint32_t format) {
    if (GPURecord* r = Add(GPURecordKind::ResolveSubresource)) {
        r->object = dest;
        r->other = source;
        r->slot = format;
    }
    NullGPUDevice::ResolveSubresource(dest, source, format);
}

// ---------------------------------------------------------------------------
// Output merger and rasterizer

void RecordingGPUDevice::OMSetRenderTargets(int32_t count, DevTargetView* const* views, DevDepthView* depth) {
    if (GPURecord* r = Add(GPURecordKind::SetRenderTargets)) {
        // The requested count, with negatives taken as 0. It can differ from views.size(): a count
        // of 2 with a null array gives slot 2 and an empty list.
        r->slot = static_cast<uint32_t>(std::max(count, 0));
        for (int32_t i = 0; i < count && views; ++i) r->views.push_back(views[i]);
        r->other = depth;
    }
    NullGPUDevice::OMSetRenderTargets(count, views, depth);
}

void RecordingGPUDevice::ClearRenderTargetView(DevTargetView* view, const float rgba[4]) {
    if (GPURecord* r = Add(GPURecordKind::ClearTarget)) {
        r->object = view;
        // The texture is looked up now and stored beside the view, so the cleared surface can be
        // identified without asking the view later.
        r->other = TargetTexture(view);
        // The copy length is that of the record's field, so `values` must not grow past the four
        // floats that `rgba` supplies. With a null colour it keeps its defaults.
        if (rgba) std::memcpy(r->values, rgba, sizeof r->values);
    }
    NullGPUDevice::ClearRenderTargetView(view, rgba);
}

void RecordingGPUDevice::ClearRenderTargetRects(DevTargetView* view, const float rgba[4], const GPURect* rects,
                                                int32_t count) {
    // One record per rectangle, each with the full view and colour: three rectangles give three
    // ClearTargetRects records but a single call to the null device. With null `rects` or a count
    // of 0 nothing is logged, though the call is still forwarded.
    for (int32_t i = 0; rects && i < count; ++i) {
        if (GPURecord* r = Add(GPURecordKind::ClearTargetRects)) {
            r->object = view;
            r->other = TargetTexture(view);
            if (rgba) std::memcpy(r->values, rgba, sizeof r->values);
            r->rect = rects[i];
        }
    }
    NullGPUDevice::ClearRenderTargetRects(view, rgba, rects, count);
}

void RecordingGPUDevice::ClearDepthStencilView(DevDepthView* view, uint32_t flags, float depth, uint8_t stencil) {
    if (GPURecord* r = Add(GPURecordKind::ClearDepthStencil)) {
        r->object = view;
        r->other = DepthTexture(view);
        r->count = flags;
        r->values[0] = depth;
        // The stencil value is stored beside the depth as a number; a byte's 0 to 255 converts
        // exactly.
        r->values[1] = stencil;
    }
    NullGPUDevice::ClearDepthStencilView(view, flags, depth, stencil);
}

void RecordingGPUDevice::OMSetBlendState(DevBlendState* state, const float blendFactor[4], uint32_t sampleMask) {
    if (GPURecord* r = Add(GPURecordKind::SetBlendState)) {
        r->object = state;
        // The description is copied at bind time, so the log can be checked without the state
        // object. For a null state the default stays, and a null object is what tells the two
        // cases apart.
        if (state) r->blend = BlendDesc(state);
        if (blendFactor) std::memcpy(r->values, blendFactor, sizeof r->values);
        r->count = sampleMask;
    }
    NullGPUDevice::OMSetBlendState(state, blendFactor, sampleMask);
}

void RecordingGPUDevice::OMSetDepthStencilState(DevDepthStencilState* state, uint32_t stencilRef) {
    if (GPURecord* r = Add(GPURecordKind::SetDepthStencilState)) {
        r->object = state;
        if (state) r->depthStencil = DepthStencilDesc(state);
        // The stencil reference goes into start, whereas the blend call keeps its sample mask in
        // count.
        r->start = stencilRef;
    }
    NullGPUDevice::OMSetDepthStencilState(state, stencilRef);
}

void RecordingGPUDevice::RSSetState(DevRasterizerState* state) {
    if (GPURecord* r = Add(GPURecordKind::SetRasterizerState)) {
        r->object = state;
        if (state) r->rasterizer = RasterizerDesc(state);
    }
    NullGPUDevice::RSSetState(state);
}

void RecordingGPUDevice::RSSetViewport(const GPUViewport& viewport) {
    if (GPURecord* r = Add(GPURecordKind::SetViewport)) r->viewport = viewport;
    NullGPUDevice::RSSetViewport(viewport);
}

void RecordingGPUDevice::RSSetScissorRect(const GPURect& rect) {
    if (GPURecord* r = Add(GPURecordKind::SetScissorRect)) r->rect = rect;
    NullGPUDevice::RSSetScissorRect(rect);
}

// ---------------------------------------------------------------------------
// Input assembler, shaders, draws

void RecordingGPUDevice::IASetVertexBuffer(DevBuffer* buffer, uint32_t stride, uint32_t offset) {
    // For this kind, count is the stride and start the byte offset; in a Draw record the same
    // fields are the vertex count and the first vertex.
    if (GPURecord* r = Add(GPURecordKind::SetVertexBuffer)) {
        r->object = buffer;
        r->count = stride;
        r->start = offset;
    }
    NullGPUDevice::IASetVertexBuffer(buffer, stride, offset);
}

void RecordingGPUDevice::IASetPrimitiveTopology(uint32_t topology) {
    if (GPURecord* r = Add(GPURecordKind::SetTopology)) r->start = topology;
    NullGPUDevice::IASetPrimitiveTopology(topology);
}

void RecordingGPUDevice::IASetInputLayout(DevInputLayout* layout) {
    if (GPURecord* r = Add(GPURecordKind::SetInputLayout)) r->object = layout;
    NullGPUDevice::IASetInputLayout(layout);
}

void RecordingGPUDevice::VSSetShader(DevVertexShader* shader) {
    if (GPURecord* r = Add(GPURecordKind::SetVertexShader)) r->object = shader;
    NullGPUDevice::VSSetShader(shader);
}

void RecordingGPUDevice::PSSetShader(DevPixelShader* shader) {
    if (GPURecord* r = Add(GPURecordKind::SetPixelShader)) r->object = shader;
    NullGPUDevice::PSSetShader(shader);
}

void RecordingGPUDevice::VSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) {
    if (GPURecord* r = Add(GPURecordKind::SetVSConstantBuffer)) {
        r->object = buffer;
        r->slot = slot;
    }
    NullGPUDevice::VSSetConstantBuffer(slot, buffer);
}

void RecordingGPUDevice::PSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) {
    if (GPURecord* r = Add(GPURecordKind::SetPSConstantBuffer)) {
        r->object = buffer;
        r->slot = slot;
    }
    NullGPUDevice::PSSetConstantBuffer(slot, buffer);
}

void RecordingGPUDevice::PSSetShaderResource(uint32_t stage, DevShaderView* view) {
    if (GPURecord* r = Add(GPURecordKind::SetShaderResource)) {
        r->object = view;
        // Stores the texture behind the view as well, so a test can ask which texture was bound
        // without knowing which view the code under test made for it.
        r->other = ViewTexture(view);
        r->slot = stage;
    }
    NullGPUDevice::PSSetShaderResource(stage, view);
}

void RecordingGPUDevice::PSSetSampler(uint32_t stage, DevSamplerState* sampler) {
    if (GPURecord* r = Add(GPURecordKind::SetSampler)) {
        r->object = sampler;
        r->slot = stage;
        if (sampler) r->sampler = SamplerDesc(sampler);
    }
    NullGPUDevice::PSSetSampler(stage, sampler);
}

// Takes a snapshot of the whole pipeline, so a test can judge one draw without replaying the
// earlier Set calls. The state is read from the null device, which receives those calls even with
// recording off, so the capture also includes what was bound before recording began. With
// recording off nothing is copied and the draw is simply forwarded.
void RecordingGPUDevice::Draw(uint32_t vertexCount, uint32_t startVertex) {
    if (GPURecord* r = Add(GPURecordKind::Draw)) {
        r->count = vertexCount;
        r->start = startVertex;
        GPUDrawCapture& d = r->draw;
        d.topology = Topology();
        // The topology is repeated in slot, where it can be read without going into the draw
        // capture.
        r->slot = d.topology;
        for (int32_t i = 0; i < kRecordStages; ++i) {
            d.views[i] = BoundView(static_cast<uint32_t>(i));
            // Runs for stages with nothing bound too, so ViewTexture has to accept a null view.
            d.textures[i] = ViewTexture(d.views[i]);
            d.samplers[i] = BoundSampler(static_cast<uint32_t>(i));
            // Filled just for bound samplers; check samplers[i] before relying on samplerDescs[i].
            if (d.samplers[i]) d.samplerDescs[i] = SamplerDesc(d.samplers[i]);
        }
        d.inputLayout = BoundInputLayout();
        d.vertexShader = BoundVertexShader();
        d.pixelShader = BoundPixelShader();
        d.vertexBuffer = BoundVertexBuffer();
        d.stride = VertexStride();
        d.offset = VertexOffset();
        d.targetCount = TargetCount();
        // Copies all kRecordTargets entries whatever targetCount says; targetCount tells how many
        // are in use.
        for (int32_t i = 0; i < kRecordTargets; ++i) d.targets[i] = BoundTarget(i);
        d.depth = BoundDepth();
        // The inner expression stores the result of the null comparison in hasBlend and then tests
        // it; the doubled parentheses mark the assignment as intended. The description is read
        // only when a state is bound, so with hasBlend false `blend` holds defaults. The
        // depth-stencil and rasterizer lines work alike.
        if ((d.hasBlend = BoundBlend() != nullptr)) d.blend = BlendDesc(BoundBlend());
        if ((d.hasDepthStencil = BoundDepthStencil() != nullptr)) d.depthStencil = DepthStencilDesc(BoundDepthStencil());
        d.stencilRef = StencilRef();
        if ((d.hasRasterizer = BoundRasterizer() != nullptr)) d.rasterizer = RasterizerDesc(BoundRasterizer());
        d.viewport = Viewport();
        d.scissor = ScissorRect();
        for (int32_t i = 0; i < kRecordConstants; ++i) {
            // Contents are copied rather than buffer pointers, because one buffer is often
            // rewritten between draws and each draw must keep the values it saw. This copies every
            // bound constant buffer in full on each draw.
            CopyBufferBytes(d.vsConstants[i], BoundVSConstants(static_cast<uint32_t>(i)));
            CopyBufferBytes(d.psConstants[i], BoundPSConstants(static_cast<uint32_t>(i)));
        }
        // The vertices the draw reads, clipped to the buffer.
        if (d.vertexBuffer && d.stride) {
            const uint64_t size = BufferDesc(d.vertexBuffer).byteWidth;
            // Widened to 64 bits before multiplying, so a large start vertex cannot wrap around
            // and point back into the buffer.
            const uint64_t first = d.offset + static_cast<uint64_t>(startVertex) * d.stride;
            // With offset 40, stride 20, start vertex 3 and 6 vertices, first is 40 + 60 = 100 and
            // the end would be 220. A buffer of 200 bytes cuts that to 200, leaving 100 bytes, or
            // 5 vertices.
            const uint64_t last = std::min<uint64_t>(first + static_cast<uint64_t>(vertexCount) * d.stride, size);
            // False when the draw has no vertices or starts at or beyond the buffer's end; bytes
            // then stays empty. This test also keeps the assign below from getting a reversed
            // range.
            if (first < last) {
                const uint8_t* bytes = BufferBytes(d.vertexBuffer);
                // Byte 0 of the capture is the first vertex drawn, not the start of the buffer, so
                // a test indexes it from 0 in steps of draw.stride.
                r->bytes.assign(bytes + first, bytes + last);
            }
        }
    }
    NullGPUDevice::Draw(vertexCount, startVertex);
}

void RecordingGPUDevice::Flush() {
    // The returned pointer can be ignored, as there are no details to fill in beyond the kind.
    Add(GPURecordKind::Flush);
    NullGPUDevice::Flush();
}

// ---------------------------------------------------------------------------
// Swap chain

GPUResult RecordingGPUDevice::CreateSwapChain(int32_t width, int32_t height, bool fullscreen) {
    const GPUResult result = NullGPUDevice::CreateSwapChain(width, height, fullscreen);
    // Plain Add rather than AddMade, since no object is handed back. The size and mode are those
    // requested, kept even when the call fails; result tells which it was.
    if (GPURecord* r = Add(GPURecordKind::CreateSwapChain)) {
        r->result = result;
        r->width = width;
        r->height = height;
        r->flag = fullscreen;
    }
    return result;
}

GPUResult RecordingGPUDevice::ResizeBuffers(int32_t width, int32_t height) {
    const GPUResult result = NullGPUDevice::ResizeBuffers(width, height);
    if (GPURecord* r = Add(GPURecordKind::ResizeBuffers)) {
        r->result = result;
        r->width = width;
        r->height = height;
    }
    return result;
}

GPUResult RecordingGPUDevice::SetFullscreenState(bool fullscreen) {
    const GPUResult result = NullGPUDevice::SetFullscreenState(fullscreen);
    if (GPURecord* r = Add(GPURecordKind::SetFullscreenState)) {
        r->result = result;
        r->flag = fullscreen;
    }
    return result;
}

void RecordingGPUDevice::ReleaseSwapChain() {
    Add(GPURecordKind::ReleaseSwapChain);
    NullGPUDevice::ReleaseSwapChain();
}

GPUResult RecordingGPUDevice::GetBackBuffer(DevTexture2D** out) {
    const GPUResult result = NullGPUDevice::GetBackBuffer(out);
    // Makes nothing itself, but AddMade fits because a texture comes back through `out`. Its
    // pointer lets a test recognise the back buffer among the targets of later records.
    AddMade(GPURecordKind::GetBackBuffer, result, out);
    return result;
}

GPUResult RecordingGPUDevice::Present(uint32_t syncInterval, uint32_t flags) {
    const GPUResult result = NullGPUDevice::Present(syncInterval, flags);
    if (GPURecord* r = Add(GPURecordKind::Present)) {
        r->result = result;
        // slot is the sync interval and count the flags. Logged after the null device has
        // answered, so result is what the caller saw.
        r->slot = syncInterval;
        r->count = flags;
    }
    return result;
}
