// A GPU device that draws nothing: the back-end of headless runs and the base
// of the recording device the graphics tests use. It lives beside the device
// interface rather than among the host's back-ends because it stands in for no
// platform: a headless run is the engine's own mode, chosen by the runner
// itself, so the engine never reaches a host folder for it.
//
// Every call succeeds unless a test asks for a failure. Resources keep their
// contents on the CPU, so what the graphics layer uploads, copies, resolves,
// clears and reads back behaves as on a real device: a texture holds its
// texels (per mip level), a buffer its bytes, a staging texture maps to its
// texels. Draws change no texels.
//
// Objects are reference counted as the device interface's objects are: the
// creator holds one reference, a view holds one on its texture and every
// binding holds one on what is bound, so releasing a bound object never
// leaves the device with a dangling pointer.
//
// Multisampling: 2, 4 and 8 samples are supported (one quality level each),
// 16 samples are not; a multisampled texture keeps one texel per pixel, so a
// resolve is a copy. Vertex shaders are read for their in_<SEMANTIC><index>
// inputs so that an input layout leaving one unfed fails as the interface
// says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/GPUDevice.h"

// Creation calls a test can make fail (NullGPUDevice::SetCreateResult).
enum NullGPUCall : int32_t {
    kNullCall_Texture2D,
    kNullCall_ShaderView,
    kNullCall_TargetView,
    kNullCall_DepthView,
    kNullCall_Buffer,
    kNullCall_BlendState,
    kNullCall_DepthStencilState,
    kNullCall_RasterizerState,
    kNullCall_SamplerState,
    kNullCall_VertexShader,
    kNullCall_PixelShader,
    kNullCall_InputLayout,
    kNullCall_SwapChain,
    kNullCall_ResizeBuffers,
    kNullCall_BackBuffer,
    kNullCallCount
};

// What the factories do, process-wide, so a test can set it up before the
// code under test makes its device. NullGPUDevice_ResetFactoryRules puts the
// defaults back.
struct NullGPUFactoryRules {
    bool hardwareUnavailable = false;  // hardware driver: kGPU_E_FAIL
    bool warpUnavailable = false;      // WARP driver: kGPU_E_FAIL
    bool refuseLevel11_1 = false;      // a level list holding 11_1: kGPU_E_INVALIDARG
    uint32_t highestLevel = kFeatureLevel_11_1;  // levels above it are skipped
    GPUDisplayMode displayMode = {1920, 1080, 32, 60};  // what GetDisplayMode reports
    bool displayModeReadable = true;   // false: GetDisplayMode fails
};
NullGPUFactoryRules& NullGPUDevice_FactoryRules();
void NullGPUDevice_ResetFactoryRules();
// Calls of either factory since the last reset of the rules, with the driver
// type of the last call.
int32_t NullGPUDevice_FactoryCalls();
uint32_t NullGPUDevice_LastFactoryDriver();

// Objects of the null and recording devices alive now (textures, views,
// buffers, states, shaders, layouts), for leak checks in tests.
int32_t NullGPUDevice_LiveObjects();

class NullGPUDevice : public IGPUDevice {
public:
    NullGPUDevice(uint32_t driverType, uint32_t featureLevel);
    ~NullGPUDevice() override;
    NullGPUDevice(const NullGPUDevice&) = delete;
    NullGPUDevice& operator=(const NullGPUDevice&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* block);

    // ---- IGPUDevice
    uint32_t FeatureLevel() override { return featureLevel_; }
    uint32_t DriverType() override { return driverType_; }
    GPUResult GetDeviceRemovedReason() override { return removedReason_; }
    bool ShowsPixels() override { return showsPixels_; }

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
    GPUResult CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) override;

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

    bool GetDisplayMode(GPUDisplayMode* out) override;

    // ---- Test controls
    // The result the creation call gives from now on (kGPU_OK: succeeds again).
    void SetCreateResult(NullGPUCall call, GPUResult result);
    // Present's result; SetFullscreenState's result when asked for fullscreen.
    void SetPresentResult(GPUResult result) { presentResult_ = result; }
    void SetFullscreenResult(GPUResult result) { fullscreenResult_ = result; }
    void SetDeviceRemovedReason(GPUResult reason) { removedReason_ = reason; }
    // What ShowsPixels answers (true unless set): a device standing in for a
    // screen nobody sees says false, and the graphics layer then puts texels
    // in only when something reads them.
    void SetShowsPixels(bool on) { showsPixels_ = on; }
    // Sample counts reported with one quality level: bit n for 2^n samples.
    // format kFormat_D24_UNORM_S8_UINT sets the depth formats' set, any other
    // the colour formats' one. Default: 1, 2, 4 and 8 samples for both.
    void SetSampleCounts(uint32_t format, uint32_t countBits);
    void SetDisplayMode(const GPUDisplayMode& mode, bool readable = true) {
        displayMode_ = mode;
        displayModeReadable_ = readable;
    }

    // ---- What a test can read
    int32_t PresentCount() const { return presentCount_; }
    int32_t DrawCalls() const { return drawCalls_; }
    bool HasSwapChain() const { return backBuffer_ != nullptr; }
    bool Fullscreen() const { return fullscreen_; }
    int32_t SwapWidth() const { return swapWidth_; }
    int32_t SwapHeight() const { return swapHeight_; }
    int32_t TargetCount() const { return targetCount_; }
    DevTargetView* BoundTarget(int32_t index) const;
    DevDepthView* BoundDepth() const { return depthView_; }
    DevShaderView* BoundView(uint32_t stage) const;
    DevSamplerState* BoundSampler(uint32_t stage) const;
    DevBuffer* BoundVSConstants(uint32_t slot) const;
    DevBuffer* BoundPSConstants(uint32_t slot) const;
    DevBlendState* BoundBlend() const { return blend_; }
    const float* BlendFactor() const { return blendFactor_; }
    uint32_t SampleMask() const { return sampleMask_; }
    DevDepthStencilState* BoundDepthStencil() const { return depthStencil_; }
    uint32_t StencilRef() const { return stencilRef_; }
    DevRasterizerState* BoundRasterizer() const { return rasterizer_; }
    const GPUViewport& Viewport() const { return viewport_; }
    const GPURect& ScissorRect() const { return scissor_; }
    DevBuffer* BoundVertexBuffer() const { return vertexBuffer_; }
    uint32_t VertexStride() const { return vertexStride_; }
    uint32_t VertexOffset() const { return vertexOffset_; }
    uint32_t Topology() const { return topology_; }
    DevInputLayout* BoundInputLayout() const { return inputLayout_; }
    DevVertexShader* BoundVertexShader() const { return vertexShader_; }
    DevPixelShader* BoundPixelShader() const { return pixelShader_; }

    // Inspectors of objects made by a null or recording device (null or 0 for
    // an object of any other device would be a programming error: only pass
    // objects of these devices).
    static const GPUTextureDesc& TextureDesc(const DevTexture2D* texture);
    // Texels of one mip level (array slice 0); *rowPitch gets the bytes per row
    // (of 4x4 blocks for block-compressed formats). Null for a level it has not.
    static uint8_t* TextureTexels(DevTexture2D* texture, uint32_t mipLevel, uint32_t* rowPitch);
    // One texel of level 0 as its 4 bytes (formats of 4 bytes per texel).
    static uint32_t TexelAt(DevTexture2D* texture, uint32_t x, uint32_t y);
    static DevTexture2D* ViewTexture(const DevShaderView* view);
    static DevTexture2D* TargetTexture(const DevTargetView* view);
    static DevTexture2D* DepthTexture(const DevDepthView* view);
    static const GPUBufferDesc& BufferDesc(const DevBuffer* buffer);
    static const uint8_t* BufferBytes(const DevBuffer* buffer);
    static const GPUBlendDesc& BlendDesc(const DevBlendState* state);
    static const GPUDepthStencilDesc& DepthStencilDesc(const DevDepthStencilState* state);
    static const GPURasterizerDesc& RasterizerDesc(const DevRasterizerState* state);
    static const GPUSamplerDesc& SamplerDesc(const DevSamplerState* state);
    static const char* VertexShaderText(const DevVertexShader* shader);
    static const char* PixelShaderText(const DevPixelShader* shader);
    static int32_t LayoutElementCount(const DevInputLayout* layout);
    static const GPUInputElement& LayoutElement(const DevInputLayout* layout, int32_t index);
    // References held on the object (the creator's, views', bindings').
    static int32_t References(const GPUObject* object);

protected:
    GPUResult CreateResultFor(NullGPUCall call) const { return createResults_[call]; }

private:
    uint32_t driverType_;
    uint32_t featureLevel_;
    GPUResult removedReason_ = kGPU_OK;
    bool showsPixels_ = true;
    GPUResult createResults_[kNullCallCount] = {};
    GPUResult presentResult_ = kGPU_OK;
    GPUResult fullscreenResult_ = kGPU_OK;
    uint32_t colourSampleBits_ = 0x0F;  // 1, 2, 4, 8 samples
    uint32_t depthSampleBits_ = 0x0F;
    GPUDisplayMode displayMode_;
    bool displayModeReadable_ = true;

    // Swap chain
    DevTexture2D* backBuffer_ = nullptr;
    int32_t swapWidth_ = 0;
    int32_t swapHeight_ = 0;
    bool fullscreen_ = false;
    int32_t presentCount_ = 0;
    int32_t drawCalls_ = 0;

    // Bound state (each binding holds a reference)
    static constexpr int32_t kTargets = 8;
    static constexpr uint32_t kStages = 16;
    static constexpr uint32_t kConstantSlots = 14;
    DevTargetView* targets_[kTargets] = {};
    int32_t targetCount_ = 0;
    DevDepthView* depthView_ = nullptr;
    DevBlendState* blend_ = nullptr;
    float blendFactor_[4] = {};
    uint32_t sampleMask_ = 0xFFFFFFFFu;
    DevDepthStencilState* depthStencil_ = nullptr;
    uint32_t stencilRef_ = 0;
    DevRasterizerState* rasterizer_ = nullptr;
    GPUViewport viewport_;
    GPURect scissor_;
    DevBuffer* vertexBuffer_ = nullptr;
    uint32_t vertexStride_ = 0;
    uint32_t vertexOffset_ = 0;
    uint32_t topology_ = 0;
    DevInputLayout* inputLayout_ = nullptr;
    DevVertexShader* vertexShader_ = nullptr;
    DevPixelShader* pixelShader_ = nullptr;
    DevBuffer* vsConstants_[kConstantSlots] = {};
    DevBuffer* psConstants_[kConstantSlots] = {};
    DevShaderView* views_[kStages] = {};
    DevSamplerState* samplers_[kStages] = {};

    void UnbindAll();
};

// The device most recently made by NullGPUDevice_Factory (or a recording
// device's), null once it is destroyed.
NullGPUDevice* NullGPUDevice_Last();

// GPUDeviceFactory: a null device of the driver type with the first level of
// the list the rules allow (an empty list means 11_0 down to 9_1).
GPUResult NullGPUDevice_Factory(uint32_t driverType, const uint32_t* levels, int32_t levelCount, IGPUDevice** device,
                                uint32_t* levelOut);

// The same, for a headless run: its devices show nothing (ShowsPixels false).
GPUResult NullGPUDevice_HeadlessFactory(uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                                        IGPUDevice** device, uint32_t* levelOut);

// Shared by the null and recording factories: the level the rules give (or
// the failure), then the device make returns for the driver type and level,
// handed out or deleted when device is null.
using NullGPUDeviceMaker = NullGPUDevice* (*)(uint32_t driverType, uint32_t level);
GPUResult NullGPUDevice_Make(NullGPUDeviceMaker make, uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                             IGPUDevice** device, uint32_t* levelOut);
