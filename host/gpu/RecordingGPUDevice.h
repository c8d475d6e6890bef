// A null device that also logs every call in order, for tests of the graphics
// layer: what was created with which description, what was bound, updated,
// cleared and drawn. A draw record carries the state the draw saw: topology,
// count and start, the bound views, samplers, layout and shaders, the
// descriptions of the bound blend, depth-stencil and rasterizer states, the
// targets, viewport and scissor, the vertex bytes of the draw read from the
// bound vertex buffer and the contents of the bound constant buffers.
//
// The log is plain std::vector storage: this device exists for tests and
// benchmarks only.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/graphics/NullGPUDevice.h"

enum class GPURecordKind : int32_t {
    CreateTexture2D,
    CreateShaderView,
    CreateTargetView,
    CreateDepthView,
    CreateBuffer,
    CreateBlendState,
    CreateDepthStencilState,
    CreateRasterizerState,
    CreateSamplerState,
    CreateVertexShader,
    CreatePixelShader,
    CreateInputLayout,
    UpdateSubresource,
    UpdateBuffer,
    MapBuffer,
    UnmapBuffer,
    MapTexture,
    UnmapTexture,
    CopySubresourceRegion,
    ResolveSubresource,
    SetRenderTargets,
    ClearTarget,
    ClearTargetRects,  // one record a rectangle, in `rect`
    ClearDepthStencil,
    SetBlendState,
    SetDepthStencilState,
    SetRasterizerState,
    SetViewport,
    SetScissorRect,
    SetVertexBuffer,
    SetTopology,
    SetInputLayout,
    SetVertexShader,
    SetPixelShader,
    SetVSConstantBuffer,
    SetPSConstantBuffer,
    SetShaderResource,
    SetSampler,
    Draw,
    Flush,
    CreateSwapChain,
    ResizeBuffers,
    SetFullscreenState,
    ReleaseSwapChain,
    GetBackBuffer,
    Present,
    CopyTexels,
};

constexpr int32_t kRecordStages = 8;     // texture stages captured by a draw
constexpr int32_t kRecordConstants = 4;  // constant-buffer slots captured per shader stage
constexpr int32_t kRecordTargets = 8;

// What a draw saw. Pointers identify objects; they may be released later.
struct GPUDrawCapture {
    uint32_t topology = 0;
    DevShaderView* views[kRecordStages] = {};
    DevTexture2D* textures[kRecordStages] = {};  // the views' textures
    DevSamplerState* samplers[kRecordStages] = {};
    DevInputLayout* inputLayout = nullptr;
    DevVertexShader* vertexShader = nullptr;
    DevPixelShader* pixelShader = nullptr;
    DevBuffer* vertexBuffer = nullptr;
    uint32_t stride = 0;
    uint32_t offset = 0;
    DevTargetView* targets[kRecordTargets] = {};
    int32_t targetCount = 0;
    DevDepthView* depth = nullptr;
    bool hasBlend = false;
    GPUBlendDesc blend;
    bool hasDepthStencil = false;
    GPUDepthStencilDesc depthStencil;
    uint32_t stencilRef = 0;
    bool hasRasterizer = false;
    GPURasterizerDesc rasterizer;
    GPUSamplerDesc samplerDescs[kRecordStages];  // valid where samplers[i] is set
    GPUViewport viewport;
    GPURect scissor;
    std::vector<uint8_t> vsConstants[kRecordConstants];  // bytes of the bound buffers, empty when none
    std::vector<uint8_t> psConstants[kRecordConstants];
};

struct GPURecord {
    GPURecordKind kind = GPURecordKind::Flush;
    GPUResult result = kGPU_OK;  // creation, map, swap-chain and present calls
    const void* object = nullptr;  // the object made, bound, updated, cleared or mapped
    const void* other = nullptr;   // the copy or resolve source; a view's texture
    uint32_t slot = 0;    // stage, constant slot, target count, sync interval, map type, mip level
    uint32_t count = 0;   // draw vertex count, stride, flags, element count, sample mask
    uint32_t start = 0;   // draw start vertex, offset, stencil reference, topology
    int32_t width = 0;    // swap-chain calls
    int32_t height = 0;
    bool flag = false;    // fullscreen; whether a box was given
    float values[4] = {};  // clear colour; depth (values[0]) and stencil (values[1]); blend factor
    GPUBox box;
    GPUTextureDesc texture;
    GPUBufferDesc buffer;
    GPUBlendDesc blend;
    GPUDepthStencilDesc depthStencil;
    GPURasterizerDesc rasterizer;
    GPUSamplerDesc sampler;
    GPUViewport viewport;
    GPURect rect;
    std::vector<const void*> views;  // SetRenderTargets: the target views, then the depth view
    std::vector<uint8_t> bytes;      // update data; a draw's vertex bytes; a shader's text
    std::vector<GPUInputElement> elements;  // CreateInputLayout (names point into `names`)
    std::vector<std::vector<char>> names;
    GPUDrawCapture draw;  // Draw only
};

class RecordingGPUDevice final : public NullGPUDevice {
public:
    RecordingGPUDevice(uint32_t driverType, uint32_t featureLevel);
    ~RecordingGPUDevice() override;

    // ---- The log
    const std::vector<GPURecord>& Records() const { return records_; }
    void ClearRecords() { records_.clear(); }
    // False stops logging (the null device's behaviour goes on).
    void SetRecording(bool on) { recording_ = on; }
    int32_t Count(GPURecordKind kind) const;
    // The last record of a kind, null when there is none.
    const GPURecord* Last(GPURecordKind kind) const;
    // Every record of a kind, in order.
    std::vector<const GPURecord*> All(GPURecordKind kind) const;

    // ---- Draws (index among the draw records, 0 first)
    int32_t DrawCount() const { return Count(GPURecordKind::Draw); }
    const GPURecord& DrawAt(int32_t index) const;
    const std::vector<uint8_t>& DrawVertexBytes(int32_t index) const { return DrawAt(index).bytes; }
    template <class Vertex>
    std::vector<Vertex> DrawVertices(int32_t index) const {
        const std::vector<uint8_t>& bytes = DrawVertexBytes(index);
        std::vector<Vertex> out(bytes.size() / sizeof(Vertex));
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(Vertex));
        return out;
    }
    DevShaderView* DrawView(int32_t index, int32_t stage) const;
    DevTexture2D* DrawTexture(int32_t index, int32_t stage) const;
    // The bytes of a constant buffer bound at a draw (vertex or pixel slot).
    const std::vector<uint8_t>& DrawVSConstants(int32_t index, int32_t slot) const;
    const std::vector<uint8_t>& DrawPSConstants(int32_t index, int32_t slot) const;

    // ---- Descriptions
    // Of the last state object created (null when none was).
    const GPUBlendDesc* LastBlendDesc() const;
    const GPUDepthStencilDesc* LastDepthStencilDesc() const;
    const GPURasterizerDesc* LastRasterizerDesc() const;
    const GPUSamplerDesc* LastSamplerDesc() const;
    // Of the state objects bound now (null when none is).
    const GPUBlendDesc* BoundBlendDesc() const;
    const GPUDepthStencilDesc* BoundDepthStencilDesc() const;
    const GPURasterizerDesc* BoundRasterizerDesc() const;
    const GPUSamplerDesc* BoundSamplerDesc(uint32_t stage) const;

    // ---- IGPUDevice (each logs, then does what the null device does)
    GPUResult CreateTexture2D(const GPUTextureDesc& desc, const GPUSubresourceData* initial,
                              DevTexture2D** out) override;
    GPUResult CreateShaderResourceView(DevTexture2D* texture, DevShaderView** out) override;
    GPUResult CreateRenderTargetView(DevTexture2D* texture, DevTargetView** out) override;
    GPUResult CreateDepthStencilView(DevTexture2D* texture, DevDepthView** out) override;
    GPUResult CreateBuffer(const GPUBufferDesc& desc, const void* initial, DevBuffer** out) override;
    GPUResult CreateBlendState(const GPUBlendDesc& desc, DevBlendState** out) override;
    GPUResult CreateDepthStencilState(const GPUDepthStencilDesc& desc, DevDepthStencilState** out) override;
    GPUResult CreateRasterizerState(const GPURasterizerDesc& desc, DevRasterizerState** out) override;
    GPUResult CreateSamplerState(const GPUSamplerDesc& desc, DevSamplerState** out) override;
    GPUResult CreateVertexShader(const GPUShaderSource& source, DevVertexShader** out) override;
    GPUResult CreatePixelShader(const GPUShaderSource& source, DevPixelShader** out) override;
    GPUResult CreateInputLayout(const GPUInputElement* elements, int32_t count, DevVertexShader* shader,
                                DevInputLayout** out) override;

    void UpdateSubresource(DevTexture2D* texture, uint32_t mipLevel, const GPUBox* box, const void* data,
                           uint32_t rowPitch) override;
    void UpdateBuffer(DevBuffer* buffer, const void* data) override;
    GPUResult MapBuffer(DevBuffer* buffer, uint32_t mapType, GPUMapped* out) override;
    void UnmapBuffer(DevBuffer* buffer) override;
    GPUResult MapTexture(DevTexture2D* texture, uint32_t mapType, GPUMapped* out) override;
    void UnmapTexture(DevTexture2D* texture) override;
    void CopySubresourceRegion(DevTexture2D* dest, uint32_t dstX, uint32_t dstY, DevTexture2D* source,
                               const GPUBox* box) override;
    void ResolveSubresource(DevTexture2D* dest, DevTexture2D* source, uint32_t format) override;
    // Copies texels only once AllowTexelCopies(true) is set (like the null
    // device, by default it has no such copy); the copy is logged and done
    // as CopySubresourceRegion does it, between textures of one format.
    bool CopyTexels(DevTexture2D* dest, DevTexture2D* source) override;
    void AllowTexelCopies(bool on) { texelCopies_ = on; }

    void OMSetRenderTargets(int32_t count, DevTargetView* const* views, DevDepthView* depth) override;
    void ClearRenderTargetView(DevTargetView* view, const float rgba[4]) override;
    void ClearRenderTargetRects(DevTargetView* view, const float rgba[4], const GPURect* rects,
                                int32_t count) override;
    void ClearDepthStencilView(DevDepthView* view, uint32_t flags, float depth, uint8_t stencil) override;
    void OMSetBlendState(DevBlendState* state, const float blendFactor[4], uint32_t sampleMask) override;
    void OMSetDepthStencilState(DevDepthStencilState* state, uint32_t stencilRef) override;
    void RSSetState(DevRasterizerState* state) override;
    void RSSetViewport(const GPUViewport& viewport) override;
    void RSSetScissorRect(const GPURect& rect) override;

    void IASetVertexBuffer(DevBuffer* buffer, uint32_t stride, uint32_t offset) override;
    void IASetPrimitiveTopology(uint32_t topology) override;
    void IASetInputLayout(DevInputLayout* layout) override;
    void VSSetShader(DevVertexShader* shader) override;
    void PSSetShader(DevPixelShader* shader) override;
    void VSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) override;
    void PSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) override;
    void PSSetShaderResource(uint32_t stage, DevShaderView* view) override;
    void PSSetSampler(uint32_t stage, DevSamplerState* sampler) override;
    void Draw(uint32_t vertexCount, uint32_t startVertex) override;
    void Flush() override;

    GPUResult CreateSwapChain(int32_t width, int32_t height, bool fullscreen) override;
    GPUResult ResizeBuffers(int32_t width, int32_t height) override;
    GPUResult SetFullscreenState(bool fullscreen) override;
    void ReleaseSwapChain() override;
    GPUResult GetBackBuffer(DevTexture2D** out) override;
    GPUResult Present(uint32_t syncInterval, uint32_t flags) override;

private:
    GPURecord* Add(GPURecordKind kind);
    // Add for a call that makes an object: its result and the object (null
    // when out is null or the call made none).
    template <typename T>
    GPURecord* AddMade(GPURecordKind kind, GPUResult result, T* const* out);

    std::vector<GPURecord> records_;
    bool recording_ = true;
    bool texelCopies_ = false;
};

// The recording device made last (by the factory or directly), null once it
// is destroyed.
RecordingGPUDevice* RecordingGPUDevice_Last();

// GPUDeviceFactory: a recording device, under the same rules as the null
// device's factory (NullGPUDevice_FactoryRules).
GPUResult RecordingGPUDevice_Factory(uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                                     IGPUDevice** device, uint32_t* levelOut);
