// The GL device's objects (textures and their views, buffers, state
// objects, shaders, input layouts), shared by the device and its pass plan.
// Each object keeps what GL made for it; what the pass plan keeps of an
// object (waiting clears, versions, what the last pass into a texture left,
// a buffer's known contents) is in its `plan` member, which only the plan
// reads or writes.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/graphics/GPUDevice.h"
#include "engine/platform/MemoryManager.h"

namespace glgpu {

class GLDevice;

constexpr int32_t kMaxTargets = 4;
constexpr uint32_t kStages = 8;
constexpr int kMaxBindings = 8;
constexpr int kNameChars = 64;
constexpr int kMaxAttributes = 16;

// Stamps that are never reused, unlike addresses and GL names: object
// identities and texture contents in the hashes of passes.
uint64_t NewStamp();

// The hash of a pass's commands and of everything its draws read.
inline uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v * 0xff51afd7ed558ccdull;
    h = (h << 27 | h >> 37) * 0xc4ceb9fe1a85ec53ull;
    return h + 0x52dce729u;
}
inline uint64_t MixFloat(uint64_t h, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return Mix(h, bits);
}
inline uint64_t MixBytes(uint64_t h, const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        memcpy(&v, p + i, 8);
        h = Mix(h, v);
    }
    uint64_t tail = 0;
    memcpy(&tail, p + i, n - i);
    return Mix(Mix(h, tail), n);
}

// GL objects come from the memory manager like every engine allocation.
struct GLAlloc {
    static void* operator new(size_t size) {
        void* block = MM_ALLOC(size, true);
        if (!block) throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block) { MM_FREE(block); }
};

struct FormatInfo {
    uint32_t format;
    GLenum internal;
    GLenum transfer;
    GLenum type;
    uint32_t bytes;       // per texel; 0 for block-compressed
    uint32_t blockBytes;  // per 4 x 4 block when compressed
};
// The two 8-bit colour orders: four bytes a texel, alpha the last.
inline bool IsEightBitColour(uint32_t format) {
    return format == kFormat_R8G8B8A8_UNORM || format == kFormat_B8G8R8A8_UNORM;
}

// What the pass plan keeps of a texture.
struct GLTexturePlan {
    // A colour clear not carried out yet: the texture holds that colour alone.
    bool clearPending = false;
    float clearColour[4] = {};
    // The version whose pixels the texture still holds under that clear
    // (0: not known).
    uint64_t clearOver = 0;
    // Depth textures: the parts of a depth-stencil clear not carried out yet.
    uint32_t depthClearFlags = 0;
    float clearDepth = 0.0f;
    uint8_t clearStencil = 0;
    uint64_t version = NewStamp();  // new whenever the texels change
    // The version at which every texel's alpha was 1 (see GLPassPlan::Opaque).
    uint64_t opaqueVersion = 0;
    // What the last pass into this texture left: its hash (0: none to compare
    // with), whether it began by clearing every target it had, and the
    // versions it left this texture and its depth texture at.
    uint64_t passHash = 0;
    bool passClearFirst = false;
    uint64_t passVersion = 0;
    uint64_t passDepthUid = 0;
    uint64_t passDepthVersion = 0;
    // A pass drawn over what the target held (no clear first): how many
    // times in a row it came again the same, and whether one run of it was
    // seen to leave every texel as it found them.
    uint32_t passRepeats = 0;
    bool passFixed = false;
    // The last pass was drawn into the window in place of this texture's
    // pixels: a repeat of it is drawn here again.
    bool passInWindow = false;
    // The serial of the back buffer's alpha record that samples this
    // texture (0: none), which keeps its texels before they change.
    uint32_t alphaRecord = 0;
};

struct GLTexture final : DevTexture2D, GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    int32_t refs = 1;
    GPUTextureDesc desc;
    const FormatInfo* info = nullptr;
    GLenum target = GL_TEXTURE_2D;
    GLuint name = 0;
    GLuint fbo = 0;          // this texture alone as an attachment: clears, read-back, copies
    uint8_t* cpu = nullptr;  // staging textures: level 0 in CPU memory, rows top to bottom
    // Kept in the window's byte order (see the device's StoredAsWindow).
    bool windowLayout = false;
    uint64_t uid = NewStamp();
    GLTexturePlan plan;
    bool IsDepth() const { return desc.format == kFormat_D24_UNORM_S8_UINT; }
    void AddRef() { ++refs; }
    void Release() override;
};

struct GLShaderView final : DevShaderView, GLAlloc {
    GLDevice* device = nullptr;
    GLTexture* texture = nullptr;
    void Release() override;
};
struct GLTargetView final : DevTargetView, GLAlloc {
    GLDevice* device = nullptr;
    GLTexture* texture = nullptr;
    void Release() override;
};
struct GLDepthView final : DevDepthView, GLAlloc {
    GLDevice* device = nullptr;
    GLTexture* texture = nullptr;
    void Release() override;
};

// What the pass plan keeps of a buffer.
struct GLBufferPlan {
    // The hash of the whole contents while they come from a whole update;
    // after a mapping, which writes bytes the device does not see, a stamp
    // new with each.
    uint64_t contentHash = NewStamp();
    bool contentKnown = false;
    // The recording whose draws read this buffer, and the one holding an
    // update of it, with where that recording keeps the latest update's bytes.
    uint32_t drawRef = 0;
    uint32_t updateRef = 0;
    uint32_t updateAt = 0;
    // Small constant buffers: their contents as the last update left them
    // (null for any other buffer, or once a mapping wrote bytes the device
    // does not see), so that passes can be carried out out of their order.
    uint8_t* shadow = nullptr;
};

struct GLBuffer final : DevBuffer, GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t id = 0;  // never reused, unlike GL names: keys the layouts' attribute pointers
    GPUBufferDesc desc;
    GLuint name = 0;
    GLBufferPlan plan;
    void Release() override;
};

// The blend, depth-stencil and rasterizer states are their descriptions,
// applied at the next draw; samplers are GL objects.
template <typename Desc>
struct GLStateObject : GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t key = 0;  // the hash of the description's fields
    int32_t refs = 1;  // the creator's and the plan's, while it holds commands naming it
    Desc desc;
    void AddRef() { ++refs; }
};
struct GLBlend final : DevBlendState, GLStateObject<GPUBlendDesc> {
    void Release() override;
};
struct GLDepthStencil final : DevDepthStencilState, GLStateObject<GPUDepthStencilDesc> {
    void Release() override;
};
struct GLRasterizer final : DevRasterizerState, GLStateObject<GPURasterizerDesc> {
    void Release() override;
};
struct GLSampler final : DevSamplerState, GLStateObject<GPUSamplerDesc> {
    GLuint name = 0;
    void Release() override;
};

struct NamedSlot {
    char name[kNameChars];
    int32_t slot;
};

struct GLShaderCommon : GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t uid = NewStamp();
    GLuint name = 0;
    NamedSlot buffers[kMaxBindings];
    int32_t bufferCount = 0;
    NamedSlot samplers[kMaxBindings];
    int32_t samplerCount = 0;
    bool alphaFromColour = false;  // see GPUShaderSource
};

// A vertex input of a vertex shader: its attribute name, the device-wide
// location of that name and whether GL declares it as integers.
struct ShaderInput {
    char name[kNameChars];
    int32_t location;
    bool integer;
};

struct GLVertexShader final : DevVertexShader, GLShaderCommon {
    ShaderInput inputs[kMaxAttributes];
    int32_t inputCount = 0;
    void Release() override;
};
struct GLPixelShader final : DevPixelShader, GLShaderCommon {
    void Release() override;
};

struct LayoutAttribute {
    int32_t location;
    GLint components;
    GLenum type;
    bool normalised;
    bool integer;
    uint32_t offset;
    uint32_t divisor;
};

struct GLInputLayout final : DevInputLayout, GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t uid = NewStamp();
    GLuint vao = 0;
    LayoutAttribute attributes[kMaxAttributes];
    int32_t count = 0;
    // The byte of a vertex that holds the alpha of its COLOR0 input, an
    // 8-bit colour read per vertex (-1: none such).
    int32_t colourAlpha = -1;
    // The buffer, stride and offset the attribute pointers were last set for.
    uint64_t pointedBuffer = 0;
    uint32_t pointedStride = 0;
    uint32_t pointedOffset = 0;
    void Release() override;
};

}  // namespace glgpu
