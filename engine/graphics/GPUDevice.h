// The GPU device as the graphics layer sees it: one interface in the terms of
// a Direct3D 11 device, its immediate context and the window's swap chain,
// with Direct3D's numbers for formats, flags and results, so the device code
// above it (and its error texts) reads the same on every back-end. The
// back-ends: OpenGL 3.3 core (host/gl), the null device of headless runs
// (NullGPUDevice.h, beside this interface) and a recording device for tests
// (host/gpu).
//
// Objects are created through the device and owned by whoever created them;
// Release() destroys one. Creation calls return a GPUResult (negative =
// failure) and leave *out null on failure.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Results (HRESULT values)
using GPUResult = int32_t;

inline constexpr GPUResult kGPU_OK = 0;
inline constexpr GPUResult kGPU_S_FALSE = 1;
inline constexpr GPUResult kGPU_E_NOTIMPL = static_cast<int32_t>(0x80004001u);
inline constexpr GPUResult kGPU_E_FAIL = static_cast<int32_t>(0x80004005u);
inline constexpr GPUResult kGPU_E_OUTOFMEMORY = static_cast<int32_t>(0x8007000Eu);
inline constexpr GPUResult kGPU_E_INVALIDARG = static_cast<int32_t>(0x80070057u);
inline constexpr GPUResult kDXGI_ERROR_INVALID_CALL = static_cast<int32_t>(0x887A0001u);
inline constexpr GPUResult kDXGI_ERROR_DEVICE_REMOVED = static_cast<int32_t>(0x887A0005u);
inline constexpr GPUResult kDXGI_ERROR_DEVICE_HUNG = static_cast<int32_t>(0x887A0006u);
inline constexpr GPUResult kDXGI_ERROR_DEVICE_RESET = static_cast<int32_t>(0x887A0007u);
inline constexpr GPUResult kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE = static_cast<int32_t>(0x887A0022u);
inline constexpr GPUResult kDXGI_STATUS_OCCLUDED = static_cast<int32_t>(0x087A0001u);

inline bool GPU_Failed(GPUResult result) { return result < 0; }
inline bool GPU_Succeeded(GPUResult result) { return result >= 0; }

// ---------------------------------------------------------------------------
// Formats (DXGI numbering)
enum GPUFormat : uint32_t {
    kFormat_UNKNOWN = 0,
    kFormat_R32G32B32A32_FLOAT = 2,
    kFormat_R32G32B32_FLOAT = 6,
    kFormat_R32G32_FLOAT = 16,
    kFormat_R8G8B8A8_UNORM = 28,
    kFormat_R8G8B8A8_UINT = 30,
    kFormat_R32_FLOAT = 41,
    kFormat_D24_UNORM_S8_UINT = 45,
    kFormat_R16_FLOAT = 54,
    kFormat_BC1_UNORM = 71,
    kFormat_BC2_UNORM = 74,
    kFormat_BC3_UNORM = 77,
    kFormat_B5G6R5_UNORM = 85,
    kFormat_B8G8R8A8_UNORM = 87,
};

// Bytes per texel of an uncompressed format; 0 for block-compressed or unknown ones.
uint32_t GPUFormat_BytesPerTexel(uint32_t format);

// Feature levels
enum GPUFeatureLevel : uint32_t {
    kFeatureLevel_9_1 = 0x9100,
    kFeatureLevel_9_2 = 0x9200,
    kFeatureLevel_9_3 = 0x9300,
    kFeatureLevel_10_0 = 0xa000,
    kFeatureLevel_10_1 = 0xa100,
    kFeatureLevel_11_0 = 0xb000,
    kFeatureLevel_11_1 = 0xb100,
};

// Whether level is one of the feature levels above.
inline constexpr bool GPUFeatureLevel_Known(uint32_t level) {
    switch (level) {
    case kFeatureLevel_9_1:
    case kFeatureLevel_9_2:
    case kFeatureLevel_9_3:
    case kFeatureLevel_10_0:
    case kFeatureLevel_10_1:
    case kFeatureLevel_11_0:
    case kFeatureLevel_11_1:
        return true;
    default:
        return false;
    }
}

// The levels a device factory tries, highest first, when it is given none.
inline constexpr uint32_t kGPUDefaultLevels[] = {kFeatureLevel_11_0, kFeatureLevel_10_1, kFeatureLevel_10_0,
                                                 kFeatureLevel_9_3,  kFeatureLevel_9_2,  kFeatureLevel_9_1};
inline constexpr int32_t kGPUDefaultLevelCount = static_cast<int32_t>(sizeof kGPUDefaultLevels / sizeof kGPUDefaultLevels[0]);

// Driver types tried by device creation, in this order.
enum GPUDriverType : uint32_t {
    kDriver_Hardware = 1,
    kDriver_Warp = 5,
};

// Usage, bind, CPU-access and map values
enum GPUUsage : uint32_t { kUsage_Default = 0, kUsage_Immutable = 1, kUsage_Dynamic = 2, kUsage_Staging = 3 };
enum GPUBindFlag : uint32_t {
    kBind_VertexBuffer = 0x1,
    kBind_IndexBuffer = 0x2,
    kBind_ConstantBuffer = 0x4,
    kBind_ShaderResource = 0x8,
    kBind_RenderTarget = 0x20,
    kBind_DepthStencil = 0x40,
};
enum GPUCpuAccess : uint32_t { kCpuAccess_Write = 0x10000, kCpuAccess_Read = 0x20000 };
enum GPUMapType : uint32_t {
    kMap_Read = 1,
    kMap_Write = 2,
    kMap_ReadWrite = 3,
    kMap_WriteDiscard = 4,
    kMap_WriteNoOverwrite = 5,
};

// Primitive topologies (the engine's primitive codes 1..5 are the same numbers)
enum GPUTopology : uint32_t {
    kTopology_PointList = 1,
    kTopology_LineList = 2,
    kTopology_LineStrip = 3,
    kTopology_TriangleList = 4,
    kTopology_TriangleStrip = 5,
};

// Blend factors and operations
enum GPUBlend : uint32_t {
    kBlend_Zero = 1,
    kBlend_One = 2,
    kBlend_SrcColour = 3,
    kBlend_InvSrcColour = 4,
    kBlend_SrcAlpha = 5,
    kBlend_InvSrcAlpha = 6,
    kBlend_DestAlpha = 7,
    kBlend_InvDestAlpha = 8,
    kBlend_DestColour = 9,
    kBlend_InvDestColour = 10,
    kBlend_SrcAlphaSat = 11,
    kBlend_BlendFactor = 14,
    kBlend_InvBlendFactor = 15,
};
enum GPUBlendOp : uint32_t { kBlendOp_Add = 1, kBlendOp_Subtract = 2, kBlendOp_RevSubtract = 3, kBlendOp_Min = 4, kBlendOp_Max = 5 };

// Comparisons and stencil operations
enum GPUComparison : uint32_t {
    kCompare_Never = 1,
    kCompare_Less = 2,
    kCompare_Equal = 3,
    kCompare_LessEqual = 4,
    kCompare_Greater = 5,
    kCompare_NotEqual = 6,
    kCompare_GreaterEqual = 7,
    kCompare_Always = 8,
};
enum GPUStencilOp : uint32_t {
    kStencil_Keep = 1,
    kStencil_Zero = 2,
    kStencil_Replace = 3,
    kStencil_IncrSat = 4,
    kStencil_DecrSat = 5,
    kStencil_Invert = 6,
    kStencil_Incr = 7,
    kStencil_Decr = 8,
};
enum GPUDepthWriteMask : uint32_t { kDepthWrite_Zero = 0, kDepthWrite_All = 1 };

// Rasterizer
enum GPUFillMode : uint32_t { kFill_Wireframe = 2, kFill_Solid = 3 };
enum GPUCullMode : uint32_t { kCull_None = 1, kCull_Front = 2, kCull_Back = 3 };

// Samplers: the filter is a bit set (mip linear 0x1, mag linear 0x4, min
// linear 0x10) or anisotropic.
enum GPUFilter : uint32_t {
    kFilter_MinMagMipPoint = 0,
    kFilter_MipLinear = 0x1,
    kFilter_MagLinear = 0x4,
    kFilter_MinLinear = 0x10,
    kFilter_MinMagMipLinear = 0x15,
    kFilter_Anisotropic = 0x55,
};
enum GPUAddress : uint32_t { kAddress_Wrap = 1, kAddress_Mirror = 2, kAddress_Clamp = 3, kAddress_Border = 4 };

// Clear flags of ClearDepthStencilView
enum GPUClearFlag : uint32_t { kClear_Depth = 0x1, kClear_Stencil = 0x2 };

// Input-element classification
enum GPUInputClass : uint32_t { kInput_PerVertex = 0, kInput_PerInstance = 1 };

// ---------------------------------------------------------------------------
// Descriptions
struct GPUTextureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;
    uint32_t arraySize = 1;
    uint32_t format = kFormat_UNKNOWN;
    uint32_t sampleCount = 1;
    uint32_t sampleQuality = 0;
    uint32_t usage = kUsage_Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccess = 0;
    uint32_t miscFlags = 0;
};

// The back buffer of a width x height swap chain.
inline GPUTextureDesc GPUTextureDesc_BackBuffer(int32_t width, int32_t height) {
    GPUTextureDesc desc;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    desc.format = kFormat_B8G8R8A8_UNORM;
    desc.bindFlags = kBind_RenderTarget | kBind_ShaderResource;
    return desc;
}

// Initial contents of one mip level (rowPitch in bytes).
struct GPUSubresourceData {
    const void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
};

// A texel rectangle: left and top included, right and bottom excluded.
struct GPUBox {
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t front = 0;
    uint32_t right = 0;
    uint32_t bottom = 0;
    uint32_t back = 1;
};

struct GPUBufferDesc {
    uint32_t byteWidth = 0;
    uint32_t usage = kUsage_Default;
    uint32_t bindFlags = 0;
    uint32_t cpuAccess = 0;
    uint32_t miscFlags = 0;
    uint32_t structureStride = 0;
};

struct GPUTargetBlendDesc {
    bool blendEnable = false;
    uint32_t srcBlend = kBlend_One;
    uint32_t destBlend = kBlend_Zero;
    uint32_t blendOp = kBlendOp_Add;
    uint32_t srcBlendAlpha = kBlend_One;
    uint32_t destBlendAlpha = kBlend_Zero;
    uint32_t blendOpAlpha = kBlendOp_Add;
    uint8_t writeMask = 15;  // bit 0 red, 1 green, 2 blue, 3 alpha
};

// Every target blends alike (no independent blending is ever asked for).
struct GPUBlendDesc {
    bool alphaToCoverage = false;
    bool independentBlend = false;
    GPUTargetBlendDesc target;
};

struct GPUStencilOpDesc {
    uint32_t failOp = kStencil_Keep;
    uint32_t depthFailOp = kStencil_Keep;
    uint32_t passOp = kStencil_Keep;
    uint32_t func = kCompare_Always;
};

struct GPUDepthStencilDesc {
    bool depthEnable = true;
    uint32_t depthWriteMask = kDepthWrite_All;
    uint32_t depthFunc = kCompare_Less;
    bool stencilEnable = false;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    GPUStencilOpDesc frontFace;
    GPUStencilOpDesc backFace;
};

struct GPURasterizerDesc {
    uint32_t fillMode = kFill_Solid;
    uint32_t cullMode = kCull_Back;
    bool frontCounterClockwise = false;
    int32_t depthBias = 0;
    float depthBiasClamp = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClipEnable = true;
    bool scissorEnable = false;
    bool multisampleEnable = false;
    bool antialiasedLineEnable = false;
};

struct GPUSamplerDesc {
    uint32_t filter = kFilter_MinMagMipLinear;
    uint32_t addressU = kAddress_Clamp;
    uint32_t addressV = kAddress_Clamp;
    uint32_t addressW = kAddress_Clamp;
    float mipLODBias = 0.0f;
    uint32_t maxAnisotropy = 1;
    uint32_t comparisonFunc = kCompare_Never;
    float borderColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float minLOD = 0.0f;
    float maxLOD = 3.402823466e+38f;
};

// One vertex input: semantic name ("POSITION", "COLOR", "TEXCOORD", "NORMAL",
// ...) and index, format and byte offset inside the vertex.
struct GPUInputElement {
    const char* semanticName = nullptr;
    uint32_t semanticIndex = 0;
    uint32_t format = kFormat_UNKNOWN;
    uint32_t inputSlot = 0;
    uint32_t alignedByteOffset = 0;
    uint32_t inputSlotClass = kInput_PerVertex;
    uint32_t instanceDataStepRate = 0;
};

struct GPUViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minDepth = 0.0f;
    float maxDepth = 1.0f;
};

struct GPURect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct GPUMapped {
    void* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t depthPitch = 0;
};

// A named resource of a shader and the slot it binds to: constant buffers by
// block name to their constant-buffer slot of that shader stage, textures by
// sampler name to their stage 0..7.
struct GPUShaderBinding {
    const char* name = nullptr;
    int32_t slot = 0;
};

// Shader source: GLSL 3.30 text. Vertex inputs are named in_<SEMANTIC><index>
// (in_POSITION0, in_COLOR0, in_TEXCOORD0, in_NORMAL0, ...) so an input layout
// can feed them by semantic; the bindings name the shader's uniform blocks
// and samplers.
struct GPUShaderSource {
    const char* text = nullptr;
    size_t length = 0;
    const GPUShaderBinding* buffers = nullptr;
    int32_t bufferCount = 0;
    const GPUShaderBinding* samplers = nullptr;
    int32_t samplerCount = 0;
    // The engine's own shaders: a vertex shader hands its COLOR input's alpha
    // on unchanged, a pixel shader's alpha is that colour's alpha times a
    // factor from 0 to 1 (a texel's alpha, or 1). A device may then leave out
    // a draw whose vertices all have alpha 0 under a blend that keeps the
    // target where the source alpha is 0.
    bool alphaFromColour = false;
};

// The desktop mode of the window's display.
struct GPUDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t refreshHz = 0;
};

// ---------------------------------------------------------------------------
// Objects
class GPUObject {
public:
    virtual void Release() = 0;

protected:
    virtual ~GPUObject() = default;
};

class DevTexture2D : public GPUObject {};
class DevShaderView : public GPUObject {};   // shader resource view
class DevTargetView : public GPUObject {};   // render-target view
class DevDepthView : public GPUObject {};    // depth-stencil view
class DevBuffer : public GPUObject {};
class DevBlendState : public GPUObject {};
class DevDepthStencilState : public GPUObject {};
class DevRasterizerState : public GPUObject {};
class DevSamplerState : public GPUObject {};
class DevVertexShader : public GPUObject {};
class DevPixelShader : public GPUObject {};
class DevInputLayout : public GPUObject {};

// ---------------------------------------------------------------------------
// The device, its immediate context and the swap chain in one interface.
class IGPUDevice {
public:
    virtual ~IGPUDevice() = default;

    virtual uint32_t FeatureLevel() = 0;
    virtual uint32_t DriverType() = 0;
    // The reason after kDXGI_ERROR_DEVICE_REMOVED; kGPU_OK while the device is fine.
    virtual GPUResult GetDeviceRemovedReason() = 0;
    // False for a device whose drawing nobody sees (a headless run): a
    // texture's texels then matter only when they are read back, so the
    // graphics layer unpacks a texture's image on its first read, not on its
    // first bind.
    virtual bool ShowsPixels() { return true; }

    // Creation
    virtual GPUResult CreateTexture2D(const GPUTextureDesc& desc, const GPUSubresourceData* initial,
                                      DevTexture2D** out) = 0;
    virtual GPUResult CreateShaderResourceView(DevTexture2D* texture, DevShaderView** out) = 0;
    virtual GPUResult CreateRenderTargetView(DevTexture2D* texture, DevTargetView** out) = 0;
    virtual GPUResult CreateDepthStencilView(DevTexture2D* texture, DevDepthView** out) = 0;
    virtual GPUResult CreateBuffer(const GPUBufferDesc& desc, const void* initial, DevBuffer** out) = 0;
    virtual GPUResult CreateBlendState(const GPUBlendDesc& desc, DevBlendState** out) = 0;
    virtual GPUResult CreateDepthStencilState(const GPUDepthStencilDesc& desc, DevDepthStencilState** out) = 0;
    virtual GPUResult CreateRasterizerState(const GPURasterizerDesc& desc, DevRasterizerState** out) = 0;
    virtual GPUResult CreateSamplerState(const GPUSamplerDesc& desc, DevSamplerState** out) = 0;
    virtual GPUResult CreateVertexShader(const GPUShaderSource& source, DevVertexShader** out) = 0;
    virtual GPUResult CreatePixelShader(const GPUShaderSource& source, DevPixelShader** out) = 0;
    // Whether a vertex and a pixel shader work together (their outputs and
    // inputs match); a back-end that joins the two stages only at draw time
    // checks here, so the failure shows where the shader is made.
    virtual GPUResult LinkShaders(DevVertexShader* vertex, DevPixelShader* pixel) { return kGPU_OK; }
    // Fails (kGPU_E_INVALIDARG) when the shader has an input that no element feeds.
    virtual GPUResult CreateInputLayout(const GPUInputElement* elements, int32_t count, DevVertexShader* shader,
                                        DevInputLayout** out) = 0;
    // *levels = number of quality levels for that sample count (0 = unsupported).
    virtual GPUResult CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) = 0;

    // Resource contents
    virtual void UpdateSubresource(DevTexture2D* texture, uint32_t mipLevel, const GPUBox* box, const void* data,
                                   uint32_t rowPitch) = 0;
    virtual void UpdateBuffer(DevBuffer* buffer, const void* data) = 0;  // the whole buffer
    virtual GPUResult MapBuffer(DevBuffer* buffer, uint32_t mapType, GPUMapped* out) = 0;
    virtual void UnmapBuffer(DevBuffer* buffer) = 0;
    // Staging textures only (CPU read access).
    virtual GPUResult MapTexture(DevTexture2D* texture, uint32_t mapType, GPUMapped* out) = 0;
    virtual void UnmapTexture(DevTexture2D* texture) = 0;
    // Copies box of level 0 of source to (dstX, dstY) of level 0 of dest (null box: all of it).
    virtual void CopySubresourceRegion(DevTexture2D* dest, uint32_t dstX, uint32_t dstY, DevTexture2D* source,
                                       const GPUBox* box) = 0;
    // The same copy where the caller reads the colours alone (a picture of
    // the screen, made opaque): the copied alpha may then be any, which lets
    // a device that keeps the back buffer's alpha apart read the window.
    virtual void CopySubresourceColours(DevTexture2D* dest, uint32_t dstX, uint32_t dstY, DevTexture2D* source,
                                        const GPUBox* box) {
        CopySubresourceRegion(dest, dstX, dstY, source, box);
    }
    virtual void ResolveSubresource(DevTexture2D* dest, DevTexture2D* source, uint32_t format) = 0;
    // Copies every texel of a single-sampled colour texture onto one of the
    // same size, converting between their formats: what an unblended draw of
    // the one over the other gives, without a draw. False, with nothing done,
    // where the device has no such copy.
    virtual bool CopyTexels(DevTexture2D* dest, DevTexture2D* source) { return false; }

    // Output merger and rasterizer
    virtual void OMSetRenderTargets(int32_t count, DevTargetView* const* views, DevDepthView* depth) = 0;
    virtual void ClearRenderTargetView(DevTargetView* view, const float rgba[4]) = 0;
    // Clears rectangles of a colour target (left and top included, right and
    // bottom excluded, clipped to the target); the texels outside them keep
    // theirs. Like ClearRenderTargetView it ignores the scissor and the write mask.
    virtual void ClearRenderTargetRects(DevTargetView* view, const float rgba[4], const GPURect* rects,
                                        int32_t count) = 0;
    virtual void ClearDepthStencilView(DevDepthView* view, uint32_t flags, float depth, uint8_t stencil) = 0;
    virtual void OMSetBlendState(DevBlendState* state, const float blendFactor[4], uint32_t sampleMask) = 0;
    virtual void OMSetDepthStencilState(DevDepthStencilState* state, uint32_t stencilRef) = 0;
    virtual void RSSetState(DevRasterizerState* state) = 0;
    virtual void RSSetViewport(const GPUViewport& viewport) = 0;
    virtual void RSSetScissorRect(const GPURect& rect) = 0;

    // Input assembler, shaders and draws
    virtual void IASetVertexBuffer(DevBuffer* buffer, uint32_t stride, uint32_t offset) = 0;
    virtual void IASetPrimitiveTopology(uint32_t topology) = 0;
    virtual void IASetInputLayout(DevInputLayout* layout) = 0;
    virtual void VSSetShader(DevVertexShader* shader) = 0;
    virtual void PSSetShader(DevPixelShader* shader) = 0;
    virtual void VSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) = 0;
    virtual void PSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) = 0;
    virtual void PSSetShaderResource(uint32_t stage, DevShaderView* view) = 0;
    virtual void PSSetSampler(uint32_t stage, DevSamplerState* sampler) = 0;
    virtual void Draw(uint32_t vertexCount, uint32_t startVertex) = 0;
    virtual void Flush() = 0;

    // Swap chain of the window the device was made for. Creating it again
    // replaces the old one.
    virtual GPUResult CreateSwapChain(int32_t width, int32_t height, bool fullscreen) = 0;
    virtual GPUResult ResizeBuffers(int32_t width, int32_t height) = 0;
    virtual GPUResult SetFullscreenState(bool fullscreen) = 0;
    virtual void ReleaseSwapChain() = 0;
    // Buffer 0 of the swap chain; the caller releases the reference it gets.
    virtual GPUResult GetBackBuffer(DevTexture2D** out) = 0;
    virtual GPUResult Present(uint32_t syncInterval, uint32_t flags) = 0;

    // The display the window is on: false when its mode cannot be read.
    virtual bool GetDisplayMode(GPUDisplayMode* out) = 0;
};

// Makes a device of a driver type with the first feature level of the list it
// supports. kGPU_E_INVALIDARG when the list holds a level the runtime does not
// know; *device null on failure.
using GPUDeviceFactory = GPUResult (*)(uint32_t driverType, const uint32_t* levels, int32_t levelCount,
                                       IGPUDevice** device, uint32_t* levelOut);

// The factory the graphics start-up creates its device with (installed by the
// runner: the null device headless, the window's device otherwise). Null
// removes it; returns the previous one.
GPUDeviceFactory GPUDevice_SetFactory(GPUDeviceFactory factory);
GPUDeviceFactory GPUDevice_Factory();

// What the system under a factory said when the factory could make no device
// (the window system's words on a GL context it refused), set by the
// factory; "" when it said nothing. Device creation clears it first and, when
// no device comes, shows it after the failed call's report, so a player
// learns what to mend. Null clears it; a longer text is cut.
void GPUDevice_NoteFailure(const char* text);
const char* GPUDevice_FailureNote();
