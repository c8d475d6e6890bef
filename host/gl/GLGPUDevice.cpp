// The OpenGL 3.3 core device: see GLGPUDevice.h for the conventions it keeps.
#include "host/gl/GLGPUDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "host/gl/SDLWindowPlacement.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif

namespace {

SDL_Window* g_window = nullptr;
bool g_softwarePaths = true;
// The serial of the device that owns the context now; objects of an older
// device free their memory only.
uint32_t g_liveSerial = 0;
uint32_t g_nextSerial = 1;
// Stamps that are never reused, unlike addresses and GL names: object
// identities and texture contents in the hashes of passes.
uint64_t g_nextStamp = 1;
uint64_t NewStamp() { return g_nextStamp++; }

// The hash of a pass's commands and of everything its draws read.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v * 0xff51afd7ed558ccdull;
    h = (h << 27 | h >> 37) * 0xc4ceb9fe1a85ec53ull;
    return h + 0x52dce729u;
}
uint64_t MixFloat(uint64_t h, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return Mix(h, bits);
}
uint64_t MixBytes(uint64_t h, const void* data, size_t n) {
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

class GLDevice;

// GL objects come from the memory manager like every engine allocation.
struct GLAlloc {
    static void* operator new(size_t size) {
        void* block = MM_ALLOC(size, true);
        if (!block) throw std::bad_alloc();
        return block;
    }
    static void operator delete(void* block) { MM_FREE(block); }
};

// ---------------------------------------------------------------------------
// Formats
struct FormatInfo {
    uint32_t format;
    GLenum internal;
    GLenum transfer;
    GLenum type;
    uint32_t bytes;       // per texel; 0 for block-compressed
    uint32_t blockBytes;  // per 4 x 4 block when compressed
};

constexpr FormatInfo kFormats[] = {
    {kFormat_R8G8B8A8_UNORM, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 0},
    {kFormat_B8G8R8A8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 0},
    {kFormat_R8G8B8A8_UINT, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, 0},
    {kFormat_R16_FLOAT, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, 0},
    {kFormat_R32_FLOAT, GL_R32F, GL_RED, GL_FLOAT, 4, 0},
    {kFormat_R32G32_FLOAT, GL_RG32F, GL_RG, GL_FLOAT, 8, 0},
    {kFormat_R32G32B32_FLOAT, GL_RGB32F, GL_RGB, GL_FLOAT, 12, 0},
    {kFormat_R32G32B32A32_FLOAT, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, 0},
    {kFormat_B5G6R5_UNORM, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 0},
    {kFormat_D24_UNORM_S8_UINT, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, 0},
    {kFormat_BC1_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 8},
    {kFormat_BC2_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, 16},
    {kFormat_BC3_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 16},
};

const FormatInfo* FindFormat(uint32_t format) {
    for (const FormatInfo& f : kFormats)
        if (f.format == format) return &f;
    return nullptr;
}

uint32_t LevelBytes(const FormatInfo& f, uint32_t w, uint32_t h) {
    if (f.blockBytes) return ((w + 3) / 4) * ((h + 3) / 4) * f.blockBytes;
    return w * h * f.bytes;
}

// ---------------------------------------------------------------------------
// Objects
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
    uint64_t uid = NewStamp();
    uint64_t version = NewStamp();  // new whenever the texels change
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
    // seen to leave every texel as it found them (see EndPass).
    uint32_t passRepeats = 0;
    bool passFixed = false;
    // The last pass was drawn into the window in place of this texture's
    // pixels (see TakeIntoWindow): a repeat of it is drawn here again.
    bool passInWindow = false;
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

struct GLBuffer final : DevBuffer, GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t id = 0;  // never reused, unlike GL names: keys the layouts' attribute pointers
    GPUBufferDesc desc;
    GLuint name = 0;
    // The hash of the whole contents while they come from a whole update;
    // after a mapping, which writes bytes the device does not see, a stamp
    // new with each.
    uint64_t contentHash = NewStamp();
    bool contentKnown = false;
    // The recording whose draws read this buffer, and the one holding an update of it.
    uint32_t drawRef = 0;
    uint32_t updateRef = 0;
    // Small constant buffers: their contents as the last update left them
    // (null for any other buffer, or once a mapping wrote bytes the device
    // does not see), so that passes can be carried out out of their order.
    uint8_t* shadow = nullptr;
    void Release() override;
};

struct GLBlend final : DevBlendState, GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t key = 0;  // the hash of the description's fields
    int32_t refs = 1;  // the creator's and a recording's
    GPUBlendDesc desc;
    void AddRef() { ++refs; }
    void Release() override;
};
struct GLDepthStencil final : DevDepthStencilState, GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t key = 0;
    int32_t refs = 1;
    GPUDepthStencilDesc desc;
    void AddRef() { ++refs; }
    void Release() override;
};
struct GLRasterizer final : DevRasterizerState, GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t key = 0;
    int32_t refs = 1;
    GPURasterizerDesc desc;
    void AddRef() { ++refs; }
    void Release() override;
};
struct GLSampler final : DevSamplerState, GLAlloc {
    GLDevice* device = nullptr;
    uint32_t serial = 0;
    uint64_t key = 0;  // the hash of the description's fields
    int32_t refs = 1;
    GLuint name = 0;
    void AddRef() { ++refs; }
    void Release() override;
};

constexpr int kMaxBindings = 8;
constexpr int kNameChars = 64;
constexpr int kMaxAttributes = 16;
// Vertices of one draw of a list (a multiple of 1, 2 and 3, so runs end on
// whole points, lines and triangles).
constexpr uint32_t kListRun = 768;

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
    // The buffer, stride and offset the attribute pointers were last set for.
    uint64_t pointedBuffer = 0;
    uint32_t pointedStride = 0;
    uint32_t pointedOffset = 0;
    void Release() override;
};

struct ProgramEntry {
    GLVertexShader* vs;
    GLPixelShader* ps;
    GLuint program;
};

// Dirty bits of the state applied at the next draw.
enum : uint32_t {
    kDirtyBlend = 0x1,
    kDirtyDepth = 0x2,
    kDirtyRaster = 0x4,
    kDirtyProgram = 0x8,
    kDirtyLayout = 0x10,
    kDirtyAll = 0x1F,
};

const char kProbeFragment[] = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(0.0); }\n";
// Appended to every vertex shader: the Direct3D clip space the source wrote,
// turned into GL's (row 0 at the top, depth 0..w to -w..w).
const char kVertexPrologue[] = "#define main engine_vertex_main\n#line 2\n";
const char kVertexEpilogue[] =
    "\n#undef main\n"
    "void main() {\n"
    "    engine_vertex_main();\n"
    "    gl_Position.y = -gl_Position.y;\n"
    "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

bool IsSoftwareRenderer(const char* renderer) {
    return renderer && (strstr(renderer, "llvmpipe") || strstr(renderer, "softpipe") ||
                        strstr(renderer, "Software Rasterizer") || strstr(renderer, "swrast"));
}

// The highest level the maximum texture size carries (Direct3D's minimums).
uint32_t LevelForMaxTexture(GLint size) {
    if (size >= 16384) return kFeatureLevel_11_0;
    if (size >= 8192) return kFeatureLevel_10_1;
    if (size >= 4096) return kFeatureLevel_9_3;
    return kFeatureLevel_9_2;
}

GLenum CompareFunc(uint32_t c) {
    switch (c) {
        case kCompare_Never: return GL_NEVER;
        case kCompare_Less: return GL_LESS;
        case kCompare_Equal: return GL_EQUAL;
        case kCompare_LessEqual: return GL_LEQUAL;
        case kCompare_Greater: return GL_GREATER;
        case kCompare_NotEqual: return GL_NOTEQUAL;
        case kCompare_GreaterEqual: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum StencilOp(uint32_t op) {
    switch (op) {
        case kStencil_Zero: return GL_ZERO;
        case kStencil_Replace: return GL_REPLACE;
        case kStencil_IncrSat: return GL_INCR;
        case kStencil_DecrSat: return GL_DECR;
        case kStencil_Invert: return GL_INVERT;
        case kStencil_Incr: return GL_INCR_WRAP;
        case kStencil_Decr: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum BlendFactor(uint32_t b) {
    switch (b) {
        case kBlend_One: return GL_ONE;
        case kBlend_SrcColour: return GL_SRC_COLOR;
        case kBlend_InvSrcColour: return GL_ONE_MINUS_SRC_COLOR;
        case kBlend_SrcAlpha: return GL_SRC_ALPHA;
        case kBlend_InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlend_DestAlpha: return GL_DST_ALPHA;
        case kBlend_InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case kBlend_DestColour: return GL_DST_COLOR;
        case kBlend_InvDestColour: return GL_ONE_MINUS_DST_COLOR;
        case kBlend_SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        case kBlend_BlendFactor: return GL_CONSTANT_COLOR;
        case kBlend_InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return GL_ZERO;
    }
}

// Alpha factors: colour factors stand for their alpha counterparts.
GLenum BlendFactorAlpha(uint32_t b) {
    switch (b) {
        case kBlend_BlendFactor: return GL_CONSTANT_ALPHA;
        case kBlend_InvBlendFactor: return GL_ONE_MINUS_CONSTANT_ALPHA;
        case kBlend_SrcColour: return GL_SRC_ALPHA;
        case kBlend_InvSrcColour: return GL_ONE_MINUS_SRC_ALPHA;
        case kBlend_DestColour: return GL_DST_ALPHA;
        case kBlend_InvDestColour: return GL_ONE_MINUS_DST_ALPHA;
        default: return BlendFactor(b);
    }
}

GLenum BlendOp(uint32_t op) {
    switch (op) {
        case kBlendOp_Subtract: return GL_FUNC_SUBTRACT;
        case kBlendOp_RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case kBlendOp_Min: return GL_MIN;
        case kBlendOp_Max: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLenum AddressMode(uint32_t a) {
    switch (a) {
        case kAddress_Wrap: return GL_REPEAT;
        case kAddress_Mirror: return GL_MIRRORED_REPEAT;
        case kAddress_Border: return GL_CLAMP_TO_BORDER;
        default: return GL_CLAMP_TO_EDGE;
    }
}

GLenum Topology(uint32_t t) {
    switch (t) {
        case kTopology_LineList: return GL_LINES;
        case kTopology_LineStrip: return GL_LINE_STRIP;
        case kTopology_TriangleList: return GL_TRIANGLES;
        case kTopology_TriangleStrip: return GL_TRIANGLE_STRIP;
        default: return GL_POINTS;
    }
}

bool AttributeFormat(uint32_t format, LayoutAttribute* a) {
    a->normalised = false;
    a->integer = false;
    switch (format) {
        case kFormat_R32_FLOAT: a->components = 1; a->type = GL_FLOAT; return true;
        case kFormat_R32G32_FLOAT: a->components = 2; a->type = GL_FLOAT; return true;
        case kFormat_R32G32B32_FLOAT: a->components = 3; a->type = GL_FLOAT; return true;
        case kFormat_R32G32B32A32_FLOAT: a->components = 4; a->type = GL_FLOAT; return true;
        case kFormat_R8G8B8A8_UNORM: a->components = 4; a->type = GL_UNSIGNED_BYTE; a->normalised = true; return true;
        case kFormat_B8G8R8A8_UNORM:
            a->components = GL_BGRA;
            a->type = GL_UNSIGNED_BYTE;
            a->normalised = true;
            return true;
        case kFormat_R8G8B8A8_UINT: a->components = 4; a->type = GL_UNSIGNED_BYTE; a->integer = true; return true;
        default: return false;
    }
}

// The keys of state descriptions, field by field (their padding holds nothing).
uint64_t BlendKey(const GPUBlendDesc& d) {
    const GPUTargetBlendDesc& t = d.target;
    const uint64_t fields[] = {d.alphaToCoverage, d.independentBlend, t.blendEnable, t.srcBlend, t.destBlend,
                               t.blendOp,         t.srcBlendAlpha,    t.destBlendAlpha, t.blendOpAlpha, t.writeMask};
    uint64_t h = 1;
    for (uint64_t f : fields) h = Mix(h, f);
    return h;
}
uint64_t DepthStencilKey(const GPUDepthStencilDesc& d) {
    const GPUStencilOpDesc* faces[2] = {&d.frontFace, &d.backFace};
    uint64_t h = Mix(Mix(Mix(Mix(2, d.depthEnable), d.depthWriteMask), d.depthFunc), d.stencilEnable);
    h = Mix(Mix(h, d.stencilReadMask), d.stencilWriteMask);
    for (const GPUStencilOpDesc* f : faces) h = Mix(Mix(Mix(Mix(h, f->failOp), f->depthFailOp), f->passOp), f->func);
    return h;
}
uint64_t SamplerKey(const GPUSamplerDesc& d) {
    uint64_t h = Mix(Mix(Mix(Mix(6, d.filter), d.addressU), d.addressV), d.addressW);
    h = Mix(MixFloat(h, d.mipLODBias), d.maxAnisotropy);
    h = Mix(h, d.comparisonFunc);
    for (float f : d.borderColour) h = MixFloat(h, f);
    return MixFloat(MixFloat(h, d.minLOD), d.maxLOD);
}
uint64_t RasterizerKey(const GPURasterizerDesc& d) {
    uint64_t h = Mix(Mix(Mix(Mix(3, d.fillMode), d.cullMode), d.frontCounterClockwise), uint32_t(d.depthBias));
    h = MixFloat(MixFloat(h, d.depthBiasClamp), d.slopeScaledDepthBias);
    return Mix(Mix(Mix(Mix(h, d.depthClipEnable), d.scissorEnable), d.multisampleEnable), d.antialiasedLineEnable);
}

void CopyName(char* dst, const char* src) {
    size_t n = strnlen(src, kNameChars - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

// ---------------------------------------------------------------------------
class GLDevice final : public IGPUDevice, public GLAlloc {
public:
    uint32_t serial = 0;

    GLDevice(SDL_Window* window, bool ownsWindow, SDL_GLContext context, uint32_t level, uint32_t driver)
        : m_window(window),
          m_ownsWindow(ownsWindow),
          m_context(context),
          m_level(level),
          m_driver(driver),
          m_software(driver == kDriver_Warp && g_softwarePaths) {
        serial = g_nextSerial++;
        g_liveSerial = serial;
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        CopyName(m_renderer, renderer ? renderer : "");
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTexture);
        glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &m_maxColourSamples);
        glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &m_maxDepthSamples);
        GLint extensions = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
        for (GLint i = 0; i < extensions; ++i) {
            const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (!e) continue;
            if (!strcmp(e, "GL_EXT_texture_compression_s3tc")) m_s3tc = true;
            if (!strcmp(e, "GL_EXT_texture_filter_anisotropic") || !strcmp(e, "GL_ARB_texture_filter_anisotropic"))
                m_anisotropic = true;
            if (!strcmp(e, "GL_ARB_clip_control")) m_clipControl = true;
        }
        // The context's first viewport and scissor box (the window's), as
        // rectangles to place again whenever the framebuffer turns over.
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        m_scissor = GPURect{box[0], box[1], box[0] + box[2], box[1] + box[3]};
        glGetIntegerv(GL_VIEWPORT, box);
        m_viewport.x = float(box[0]);
        m_viewport.y = float(box[1]);
        m_viewport.width = float(box[2]);
        m_viewport.height = float(box[3]);
        const GLenum sizes[3] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                 GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE};
        GLint bits[3] = {};
        for (int i = 0; i < 3; ++i)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, sizes[i], &bits[i]);
        m_window8 = bits[0] == 8 && bits[1] == 8 && bits[2] == 8;
        (void)glGetError();  // a window without a back buffer answers with an error
        glGenFramebuffers(1, &m_drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_drawFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glEnable(GL_MULTISAMPLE);
        SDL_GL_SetSwapInterval(0);
    }

    ~GLDevice() override {
        // What is recorded goes with the device.
        DropOwed();
        if (m_waiting.active) {
            SwapWaiting();
            DropRecording();
            SwapWaiting();
            m_waiting.active = false;
        }
        DropRecording();
        if (m_waiting.commands) MM_FREE(m_waiting.commands);
        if (m_waiting.updates) MM_FREE(m_waiting.updates);
        if (m_owed.commands) MM_FREE(m_owed.commands);
        if (m_owed.updates) MM_FREE(m_owed.updates);
        ReleaseSwapChain();
        if (m_commands) MM_FREE(m_commands);
        if (m_updates) MM_FREE(m_updates);
        if (m_scratch) MM_FREE(m_scratch);
        if (m_checked) MM_FREE(m_checked);
        for (int32_t i = 0; i < m_programCount; ++i) glDeleteProgram(m_programs[i].program);
        if (m_programs) MM_FREE(m_programs);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_drawFbo);
        if (g_liveSerial == serial) g_liveSerial = 0;
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
        if (m_ownsWindow) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* Renderer() const { return m_renderer; }
    // What is recorded is carried out first, so that it is counted.
    const GLDeviceCounts& Counts() {
        Interrupt();
        return m_counts;
    }
    bool BackBufferInWindow() const { return m_backWindow; }
    // The fragments drawn while the count is on (an occlusion query over every draw).
    bool CountFragments(bool on) {
        Interrupt();
        if (on == (m_fragmentQuery != 0)) return false;
        if (on) {
            glGenQueries(1, &m_fragmentQuery);
            glBeginQuery(GL_SAMPLES_PASSED, m_fragmentQuery);
            return true;
        }
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 samples = 0;
        glGetQueryObjectui64v(m_fragmentQuery, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &m_fragmentQuery);
        m_fragmentQuery = 0;
        m_counts.fragments += static_cast<int64_t>(samples);
        return true;
    }

    uint32_t FeatureLevel() override { return m_level; }
    uint32_t DriverType() override { return m_driver; }
    GPUResult GetDeviceRemovedReason() override { return kGPU_OK; }

    // --- creation --------------------------------------------------------
    GPUResult CreateTexture2D(const GPUTextureDesc& d, const GPUSubresourceData* initial, DevTexture2D** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        const FormatInfo* info = FindFormat(d.format);
        if (!info || d.width == 0 || d.height == 0 || d.arraySize != 1 || d.sampleCount == 0) return kGPU_E_INVALIDARG;
        if (d.width > static_cast<uint32_t>(m_maxTexture) || d.height > static_cast<uint32_t>(m_maxTexture))
            return kGPU_E_INVALIDARG;
        if (info->blockBytes && !m_s3tc) return kGPU_E_INVALIDARG;
        GPUTextureDesc desc = d;
        uint32_t fullChain = 1;
        for (uint32_t side = desc.width > desc.height ? desc.width : desc.height; side > 1; side >>= 1) ++fullChain;
        if (desc.mipLevels == 0) desc.mipLevels = fullChain;
        if (desc.mipLevels > fullChain) return kGPU_E_INVALIDARG;
        if (desc.sampleCount > 1) {
            GLint limit = info->format == kFormat_D24_UNORM_S8_UINT ? m_maxDepthSamples : m_maxColourSamples;
            if (desc.mipLevels != 1 || static_cast<GLint>(desc.sampleCount) > limit || info->blockBytes)
                return kGPU_E_INVALIDARG;
        }

        GLTexture* t = new GLTexture();
        t->device = this;
        t->serial = serial;
        t->desc = desc;
        t->info = info;
        if (desc.usage == kUsage_Staging) {
            if (info->blockBytes || info->format == kFormat_D24_UNORM_S8_UINT) {
                delete t;
                return kGPU_E_INVALIDARG;
            }
            size_t bytes = static_cast<size_t>(desc.width) * desc.height * info->bytes;
            t->cpu = static_cast<uint8_t*>(MM_ALLOC(bytes, true));
            if (!t->cpu) {
                delete t;
                return kGPU_E_OUTOFMEMORY;
            }
            if (initial && initial[0].data) {
                uint32_t row = desc.width * info->bytes;
                uint32_t pitch = initial[0].rowPitch ? initial[0].rowPitch : row;
                for (uint32_t y = 0; y < desc.height; ++y)
                    memcpy(t->cpu + static_cast<size_t>(y) * row,
                           static_cast<const uint8_t*>(initial[0].data) + static_cast<size_t>(y) * pitch, row);
            }
            *out = t;
            return kGPU_OK;
        }

        glGenTextures(1, &t->name);
        if (desc.sampleCount > 1) {
            t->target = GL_TEXTURE_2D_MULTISAMPLE;
            glBindTexture(t->target, t->name);
            glTexImage2DMultisample(t->target, static_cast<GLsizei>(desc.sampleCount), info->internal,
                                    static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height), GL_TRUE);
        } else {
            t->target = GL_TEXTURE_2D;
            glBindTexture(GL_TEXTURE_2D, t->name);
            for (uint32_t level = 0; level < desc.mipLevels; ++level) {
                uint32_t w = desc.width >> level ? desc.width >> level : 1;
                uint32_t h = desc.height >> level ? desc.height >> level : 1;
                const void* data = initial ? initial[level].data : nullptr;
                if (info->blockBytes) {
                    glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), info->internal,
                                           static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                                           static_cast<GLsizei>(LevelBytes(*info, w, h)), data);
                } else if (StoredAsWindow(*info, desc.bindFlags)) {
                    AllocateAsWindow(static_cast<GLint>(level), static_cast<GLsizei>(w), static_cast<GLsizei>(h));
                    if (data) {
                        SetUnpackPitch(initial[level].rowPitch, info->bytes);
                        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                                        static_cast<GLsizei>(h), info->transfer, info->type, data);
                    }
                } else {
                    SetUnpackPitch(data ? initial[level].rowPitch : 0, info->bytes);
                    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(info->internal),
                                 static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, info->transfer, info->type, data);
                }
            }
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            // Sampling may use only the levels that exist, and samples as
            // Direct3D's default sampler does when none is bound.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc.mipLevels - 1));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        RebindStageTexture(t->target);
        if (glGetError() != GL_NO_ERROR) {
            t->Release();
            return kGPU_E_OUTOFMEMORY;
        }
        *out = t;
        return kGPU_OK;
    }

    GPUResult CreateShaderResourceView(DevTexture2D* texture, DevShaderView** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLTexture* t = static_cast<GLTexture*>(texture);
        if (!t || !t->name || t->IsDepth()) return kGPU_E_INVALIDARG;
        GLShaderView* v = new GLShaderView();
        v->device = this;
        v->texture = t;
        t->AddRef();
        *out = v;
        return kGPU_OK;
    }

    GPUResult CreateRenderTargetView(DevTexture2D* texture, DevTargetView** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLTexture* t = static_cast<GLTexture*>(texture);
        if (!t || !t->name || t->IsDepth() || t->info->blockBytes) return kGPU_E_INVALIDARG;
        GLTargetView* v = new GLTargetView();
        v->device = this;
        v->texture = t;
        t->AddRef();
        *out = v;
        return kGPU_OK;
    }

    GPUResult CreateDepthStencilView(DevTexture2D* texture, DevDepthView** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLTexture* t = static_cast<GLTexture*>(texture);
        if (!t || !t->name || !t->IsDepth()) return kGPU_E_INVALIDARG;
        GLDepthView* v = new GLDepthView();
        v->device = this;
        v->texture = t;
        t->AddRef();
        *out = v;
        return kGPU_OK;
    }

    GPUResult CreateBuffer(const GPUBufferDesc& d, const void* initial, DevBuffer** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        if (d.byteWidth == 0) return kGPU_E_INVALIDARG;
        if (d.usage == kUsage_Immutable && !initial) return kGPU_E_INVALIDARG;
        GLBuffer* b = new GLBuffer();
        b->device = this;
        b->serial = serial;
        b->desc = d;
        b->id = ++m_nextBufferId;
        if (initial) {
            b->contentHash = MixBytes(4, initial, d.byteWidth);
            b->contentKnown = true;
        }
        if (m_software && (d.bindFlags & kBind_ConstantBuffer) && d.byteWidth <= kMostShadowBytes) {
            b->shadow = static_cast<uint8_t*>(MM_ALLOC(d.byteWidth, true));
            if (b->shadow && initial) memcpy(b->shadow, initial, d.byteWidth);
        }
        glGenBuffers(1, &b->name);
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        glBufferData(GL_COPY_WRITE_BUFFER, d.byteWidth, initial, Usage(d.usage));
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        if (glGetError() != GL_NO_ERROR) {
            b->Release();
            return kGPU_E_OUTOFMEMORY;
        }
        *out = b;
        return kGPU_OK;
    }

    GPUResult CreateBlendState(const GPUBlendDesc& d, DevBlendState** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        GLBlend* s = new GLBlend();
        s->device = this;
        s->serial = serial;
        s->desc = d;
        s->key = BlendKey(d);
        *out = s;
        return kGPU_OK;
    }
    GPUResult CreateDepthStencilState(const GPUDepthStencilDesc& d, DevDepthStencilState** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        GLDepthStencil* s = new GLDepthStencil();
        s->device = this;
        s->serial = serial;
        s->desc = d;
        s->key = DepthStencilKey(d);
        *out = s;
        return kGPU_OK;
    }
    GPUResult CreateRasterizerState(const GPURasterizerDesc& d, DevRasterizerState** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        GLRasterizer* s = new GLRasterizer();
        s->device = this;
        s->serial = serial;
        s->desc = d;
        s->key = RasterizerKey(d);
        *out = s;
        return kGPU_OK;
    }

    GPUResult CreateSamplerState(const GPUSamplerDesc& d, DevSamplerState** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        GLSampler* s = new GLSampler();
        s->device = this;
        s->serial = serial;
        s->key = SamplerKey(d);
        glGenSamplers(1, &s->name);
        GLuint n = s->name;
        bool anisotropic = d.filter == kFilter_Anisotropic;
        bool minLinear = anisotropic || (d.filter & kFilter_MinLinear);
        bool magLinear = anisotropic || (d.filter & kFilter_MagLinear);
        bool mipLinear = anisotropic || (d.filter & kFilter_MipLinear);
        GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                     : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        glSamplerParameteri(n, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        glSamplerParameteri(n, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(n, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(d.addressU)));
        glSamplerParameteri(n, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(d.addressV)));
        glSamplerParameteri(n, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(d.addressW)));
        glSamplerParameterfv(n, GL_TEXTURE_BORDER_COLOR, d.borderColour);
        glSamplerParameterf(n, GL_TEXTURE_LOD_BIAS, d.mipLODBias);
        glSamplerParameterf(n, GL_TEXTURE_MIN_LOD, d.minLOD);
        glSamplerParameterf(n, GL_TEXTURE_MAX_LOD, d.maxLOD > 1000.0f ? 1000.0f : d.maxLOD);
        if (anisotropic && m_anisotropic) {
            float aniso = static_cast<float>(d.maxAnisotropy < 1 ? 1 : d.maxAnisotropy);
            glSamplerParameterf(n, GL_TEXTURE_MAX_ANISOTROPY, aniso);
        }
        *out = s;
        return kGPU_OK;
    }

    GPUResult CreateVertexShader(const GPUShaderSource& source, DevVertexShader** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLVertexShader* s = new GLVertexShader();
        s->device = this;
        s->serial = serial;
        GPUResult r = CompileShader(source, GL_VERTEX_SHADER, s);
        if (GPU_Succeeded(r)) r = ReadInputs(s, source);
        if (GPU_Succeeded(r)) r = CheckLinks(s);
        if (GPU_Failed(r)) {
            s->Release();
            return r;
        }
        *out = s;
        return kGPU_OK;
    }

    GPUResult CreatePixelShader(const GPUShaderSource& source, DevPixelShader** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLPixelShader* s = new GLPixelShader();
        s->device = this;
        s->serial = serial;
        GPUResult r = CompileShader(source, GL_FRAGMENT_SHADER, s);
        if (GPU_Failed(r)) {
            s->Release();
            return r;
        }
        *out = s;
        return kGPU_OK;
    }

    // Links the pair now (the program is kept for the draws); the program
    // binding that linking disturbs is set again at the next draw.
    GPUResult LinkShaders(DevVertexShader* vertex, DevPixelShader* pixel) override {
        if (!vertex || !pixel) return kGPU_E_INVALIDARG;
        const GLuint program = ProgramFor(static_cast<GLVertexShader*>(vertex), static_cast<GLPixelShader*>(pixel));
        m_appliedProgram = 0;
        m_dirty |= kDirtyProgram;
        return program ? kGPU_OK : kGPU_E_FAIL;
    }

    GPUResult CreateInputLayout(const GPUInputElement* elements, int32_t count, DevVertexShader* shader,
                                DevInputLayout** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLVertexShader* vs = static_cast<GLVertexShader*>(shader);
        if (!vs || count < 0 || count > kMaxAttributes || (count > 0 && !elements)) return kGPU_E_INVALIDARG;
        LayoutAttribute attributes[kMaxAttributes];
        int32_t n = 0;
        for (int32_t i = 0; i < count; ++i) {
            const GPUInputElement& e = elements[i];
            char name[kNameChars];
            if (!e.semanticName || e.inputSlot != 0 ||
                snprintf(name, sizeof name, "in_%s%u", e.semanticName, e.semanticIndex) >= kNameChars)
                return kGPU_E_INVALIDARG;
            LayoutAttribute a{};
            if (!AttributeFormat(e.format, &a)) return kGPU_E_INVALIDARG;
            a.location = LocationOf(name);
            if (a.location < 0) return kGPU_E_INVALIDARG;
            a.offset = e.alignedByteOffset;
            a.divisor = e.inputSlotClass == kInput_PerInstance ? e.instanceDataStepRate : 0;
            for (int32_t k = 0; k < vs->inputCount; ++k)
                if (vs->inputs[k].location == a.location) a.integer = vs->inputs[k].integer;
            attributes[n++] = a;
        }
        // Every input of the shader must be fed.
        for (int32_t k = 0; k < vs->inputCount; ++k) {
            bool fed = false;
            for (int32_t i = 0; i < n; ++i) fed = fed || attributes[i].location == vs->inputs[k].location;
            if (!fed) return kGPU_E_INVALIDARG;
        }
        GLInputLayout* layout = new GLInputLayout();
        layout->device = this;
        layout->serial = serial;
        memcpy(layout->attributes, attributes, sizeof(LayoutAttribute) * static_cast<size_t>(n));
        layout->count = n;
        glGenVertexArrays(1, &layout->vao);
        glBindVertexArray(layout->vao);
        for (int32_t i = 0; i < n; ++i) {
            glEnableVertexAttribArray(static_cast<GLuint>(attributes[i].location));
            glVertexAttribDivisor(static_cast<GLuint>(attributes[i].location), attributes[i].divisor);
        }
        glBindVertexArray(0);
        m_appliedLayout = nullptr;
        m_dirty |= kDirtyLayout;
        *out = layout;
        return kGPU_OK;
    }

    GPUResult CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) override {
        if (!levels) return kGPU_E_INVALIDARG;
        *levels = 0;
        const FormatInfo* info = FindFormat(format);
        if (!info || info->blockBytes || sampleCount == 0) return kGPU_E_INVALIDARG;
        GLint limit = format == kFormat_D24_UNORM_S8_UINT ? m_maxDepthSamples : m_maxColourSamples;
        if (sampleCount == 1 || static_cast<GLint>(sampleCount) <= limit) *levels = 1;
        return kGPU_OK;
    }

    // --- contents --------------------------------------------------------
    void UpdateSubresource(DevTexture2D* texture, uint32_t mipLevel, const GPUBox* box, const void* data,
                           uint32_t rowPitch) override {
        GLTexture* t = static_cast<GLTexture*>(texture);
        if (!t || !data || mipLevel >= t->desc.mipLevels || t->IsDepth()) return;
        BeforeWrite(t, false);
        Interrupt();
        t->version = NewStamp();
        uint32_t w = t->desc.width >> mipLevel ? t->desc.width >> mipLevel : 1;
        uint32_t h = t->desc.height >> mipLevel ? t->desc.height >> mipLevel : 1;
        uint32_t left = 0, top = 0, right = w, bottom = h;
        if (box) {
            left = box->left;
            top = box->top;
            right = box->right < w ? box->right : w;
            bottom = box->bottom < h ? box->bottom : h;
        }
        if (left >= right || top >= bottom) return;
        const FormatInfo& f = *t->info;
        if (t->cpu) {
            uint32_t row = (right - left) * f.bytes;
            uint32_t pitch = rowPitch ? rowPitch : row;
            for (uint32_t y = top; y < bottom; ++y)
                memcpy(t->cpu + (static_cast<size_t>(y) * t->desc.width + left) * f.bytes,
                       static_cast<const uint8_t*>(data) + static_cast<size_t>(y - top) * pitch, row);
            return;
        }
        if (t->target != GL_TEXTURE_2D) return;
        // The window takes no upload: the back buffer goes back to its texture first.
        if (t == m_backBuffer) LeaveWindow();
        Settle(t);
        glBindTexture(GL_TEXTURE_2D, t->name);
        if (f.blockBytes) {
            glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(mipLevel), static_cast<GLint>(left),
                                      static_cast<GLint>(top), static_cast<GLsizei>(right - left),
                                      static_cast<GLsizei>(bottom - top), f.internal,
                                      static_cast<GLsizei>(LevelBytes(f, right - left, bottom - top)), data);
        } else {
            SetUnpackPitch(rowPitch, f.bytes);
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(mipLevel), static_cast<GLint>(left),
                            static_cast<GLint>(top), static_cast<GLsizei>(right - left),
                            static_cast<GLsizei>(bottom - top), f.transfer, f.type, data);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
        RebindStageTexture(GL_TEXTURE_2D);
    }

    void UpdateBuffer(DevBuffer* buffer, const void* data) override {
        GLBuffer* b = static_cast<GLBuffer*>(buffer);
        if (!b || !data) return;
        BeforeBufferChange(b, true, false);
        if (m_pass.recording && m_updateBytes + b->desc.byteWidth > kMostUpdateBytes) StopRecording();
        if (m_software) {
            b->contentHash = MixBytes(4, data, b->desc.byteWidth);
            b->contentKnown = true;
        }
        if (Recording()) NoteWritten(b);
        if (b->shadow) memcpy(b->shadow, data, b->desc.byteWidth);
        if (Recording()) {
            const size_t bytes = b->desc.byteWidth;
            memcpy(m_updates + m_updateBytes, data, bytes);
            Command& c = Record(kOpUpdate);
            c.buffer = b;
            c.a = static_cast<uint32_t>(m_updateBytes);
            m_updateBytes += bytes;
            b->updateRef = m_recordSerial;
            return;
        }
        ExecUpdate(b, data);
    }

    GPUResult MapBuffer(DevBuffer* buffer, uint32_t mapType, GPUMapped* out) override {
        GLBuffer* b = static_cast<GLBuffer*>(buffer);
        if (!b || !out || m_mapped == b) return kGPU_E_INVALIDARG;
        *out = GPUMapped{};
        // Recorded draws read the buffer later: a mapping may only add to it,
        // and must come after any recorded update.
        const bool replaces = mapType != kMap_WriteNoOverwrite && mapType != kMap_Read;
        if (mapType != kMap_Read) BeforeBufferChange(b, false, !replaces);
        if ((m_pass.recording && (b->updateRef == m_recordSerial || (replaces && b->drawRef == m_recordSerial))) ||
            (m_waiting.active && (b->updateRef == m_waiting.serial || (replaces && b->drawRef == m_waiting.serial))))
            StopRecording();
        if (mapType != kMap_Read) {
            b->contentHash = NewStamp();
            b->contentKnown = false;
            if (b->shadow) {
                MM_FREE(b->shadow);
                b->shadow = nullptr;
            }
        }
        GLbitfield access = 0;
        switch (mapType) {
            case kMap_Read: access = GL_MAP_READ_BIT; break;
            case kMap_Write: access = GL_MAP_WRITE_BIT; break;
            case kMap_ReadWrite: access = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT; break;
            case kMap_WriteDiscard: access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT; break;
            case kMap_WriteNoOverwrite: access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT; break;
            default: return kGPU_E_INVALIDARG;
        }
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        // Discard invalidates the old contents: draws still reading them keep
        // theirs, and storage no draw still reads is kept rather than made anew.
        void* p = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, b->desc.byteWidth, access);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        if (!p) return kGPU_E_FAIL;
        ++m_counts.maps;
        m_mapped = b;
        out->data = p;
        out->rowPitch = b->desc.byteWidth;
        out->depthPitch = b->desc.byteWidth;
        return kGPU_OK;
    }

    void UnmapBuffer(DevBuffer* buffer) override {
        GLBuffer* b = static_cast<GLBuffer*>(buffer);
        if (!b || m_mapped != b) return;
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        m_mapped = nullptr;
    }

    GPUResult MapTexture(DevTexture2D* texture, uint32_t mapType, GPUMapped* out) override {
        GLTexture* t = static_cast<GLTexture*>(texture);
        if (!t || !out || !t->cpu) return kGPU_E_INVALIDARG;
        out->data = t->cpu;
        out->rowPitch = t->desc.width * t->info->bytes;
        out->depthPitch = out->rowPitch * t->desc.height;
        return kGPU_OK;
    }
    void UnmapTexture(DevTexture2D*) override {}

    void CopySubresourceRegion(DevTexture2D* dest, uint32_t dstX, uint32_t dstY, DevTexture2D* source,
                               const GPUBox* box) override {
        GLTexture* d = static_cast<GLTexture*>(dest);
        GLTexture* s = static_cast<GLTexture*>(source);
        if (!d || !s || d == s || d->info->blockBytes || s->info->blockBytes) return;
        if (s->desc.sampleCount > 1 || d->desc.sampleCount > 1) return;
        uint32_t left = box ? box->left : 0, top = box ? box->top : 0;
        uint32_t right = box ? box->right : s->desc.width, bottom = box ? box->bottom : s->desc.height;
        if (right > s->desc.width) right = s->desc.width;
        if (bottom > s->desc.height) bottom = s->desc.height;
        if (left >= right || top >= bottom || dstX >= d->desc.width || dstY >= d->desc.height) return;
        uint32_t w = right - left, h = bottom - top;
        if (s == m_backBuffer || d == m_backBuffer) FollowWindowSize();
        if (w > d->desc.width - dstX) w = d->desc.width - dstX;
        if (h > d->desc.height - dstY) h = d->desc.height - dstY;
        BeforeRead(s);
        BeforeWrite(d, false);
        Interrupt();
        d->version = NewStamp();

        if (s->cpu && d->cpu) {
            uint32_t bpp = s->info->bytes;
            if (bpp != d->info->bytes) return;
            for (uint32_t y = 0; y < h; ++y)
                memcpy(d->cpu + (static_cast<size_t>(dstY + y) * d->desc.width + dstX) * bpp,
                       s->cpu + (static_cast<size_t>(top + y) * s->desc.width + left) * bpp,
                       static_cast<size_t>(w) * bpp);
        } else if (d->cpu) {
            if (s->IsDepth()) return;
            Settle(s);
            // A software rasterizer may still be drawing into a texture no
            // longer bound for drawing, and the read need not wait for it.
            glFinish();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, FboOf(s));
            uint8_t* to = d->cpu + (static_cast<size_t>(dstY) * d->desc.width + dstX) * d->info->bytes;
            if (IsWindow(s)) {
                // The window's rows run bottom to top: each row into its place.
                const size_t pitch = static_cast<size_t>(d->desc.width) * d->info->bytes;
                for (uint32_t row = 0; row < h; ++row)
                    glReadPixels(static_cast<GLint>(left), WindowRow(top + row) - 1, static_cast<GLsizei>(w), 1,
                                 d->info->transfer, d->info->type, to + row * pitch);
            } else {
                glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(d->desc.width));
                glReadPixels(static_cast<GLint>(left), static_cast<GLint>(top), static_cast<GLsizei>(w),
                             static_cast<GLsizei>(h), d->info->transfer, d->info->type, to);
                glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        } else if (s->cpu) {
            if (d->IsDepth()) return;
            if (d == m_backBuffer) LeaveWindow();
            Settle(d);
            glBindTexture(GL_TEXTURE_2D, d->name);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(s->desc.width));
            glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(dstX), static_cast<GLint>(dstY),
                            static_cast<GLsizei>(w), static_cast<GLsizei>(h), s->info->transfer, s->info->type,
                            s->cpu + (static_cast<size_t>(top) * s->desc.width + left) * s->info->bytes);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            RebindStageTexture(GL_TEXTURE_2D);
        } else {
            if (s->IsDepth() != d->IsDepth()) return;
            GLbitfield mask = s->IsDepth() ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
            Blit(s, left, top, left + w, top + h, d, dstX, dstY, dstX + w, dstY + h, mask);
        }
    }

    void ResolveSubresource(DevTexture2D* dest, DevTexture2D* source, uint32_t) override {
        GLTexture* d = static_cast<GLTexture*>(dest);
        GLTexture* s = static_cast<GLTexture*>(source);
        if (!d || !s || !d->name || !s->name || d->desc.sampleCount != 1) return;
        if (d->desc.width != s->desc.width || d->desc.height != s->desc.height || s->IsDepth() || d->IsDepth()) return;
        BeforeRead(s);
        BeforeWrite(d, false);
        Interrupt();
        d->version = NewStamp();
        Blit(s, 0, 0, s->desc.width, s->desc.height, d, 0, 0, d->desc.width, d->desc.height, GL_COLOR_BUFFER_BIT);
    }

    // A framebuffer blit converts between the formats and, unscaled and
    // unflipped, is a plain copy for the driver.
    bool CopyTexels(DevTexture2D* dest, DevTexture2D* source) override {
        GLTexture* d = static_cast<GLTexture*>(dest);
        GLTexture* s = static_cast<GLTexture*>(source);
        if (!d || !s || d == s || !d->name || !s->name || d->target != GL_TEXTURE_2D || s->target != GL_TEXTURE_2D)
            return false;
        if (d->desc.sampleCount > 1 || s->desc.sampleCount > 1 || d->IsDepth() || s->IsDepth()) return false;
        if (d->info->blockBytes || s->info->blockBytes) return false;
        if (d->desc.width != s->desc.width || d->desc.height != s->desc.height) return false;
        if (d == m_backBuffer) FollowWindowSize();
        if (d == m_backBuffer && m_waiting.active && m_waiting.window && s == m_waiting.pass.target && TakeIntoWindow())
            return true;
        BeforeRead(s);
        BeforeWrite(d, true);
        Interrupt();
        const uint64_t over = d->clearPending ? d->clearOver : d->version;
        d->version = NewStamp();
        DropClear(d);  // every texel is replaced
        if (s->clearPending && SameClearValues(*d->info, *s->info)) {
            // A copy of a texture that holds a clear alone is that clear.
            ReplaceWhole(d);
            SetClear(d, s->clearColour);
            d->clearOver = over;
            return true;
        }
        if (d == m_backBuffer && m_software && !m_backWindow) {
            // The whole back buffer is replaced: what it stood for before goes.
            if (s != m_backFrom) Settle(s);
            m_backFrom = s;
            m_backInWindow = false;
            return true;
        }
        Blit(s, 0, 0, s->desc.width, s->desc.height, d, 0, 0, d->desc.width, d->desc.height, GL_COLOR_BUFFER_BIT);
        return true;
    }

    // --- output merger and rasterizer -----------------------------------
    // Every call below keeps the state as callers set it (m_set) and is
    // either carried out at once or, while a pass is recorded, kept to be
    // carried out (or left out) when the pass ends.
    void OMSetRenderTargets(int32_t count, DevTargetView* const* views, DevDepthView* depth) override {
        if (count < 0) count = 0;
        if (count > kMaxTargets) count = kMaxTargets;
        GLTexture* colour[kMaxTargets];
        bool same = true;
        for (int32_t i = 0; i < kMaxTargets; ++i) {
            GLTargetView* v = i < count && views ? static_cast<GLTargetView*>(views[i]) : nullptr;
            colour[i] = v ? v->texture : nullptr;
            same = same && colour[i] == m_set.colour[i];
        }
        GLTexture* dt = depth ? static_cast<GLDepthView*>(depth)->texture : nullptr;
        if (same && dt == m_set.depth) {
            if (!m_pass.recording) ExecTargets(colour, dt);
            return;
        }
        EndPass(colour, dt);
        for (int32_t i = 0; i < kMaxTargets; ++i) m_set.colour[i] = colour[i];
        m_set.depth = dt;
        BeginPass();
        if (!m_pass.recording) ExecTargets(colour, dt);
    }

    void ClearRenderTargetView(DevTargetView* view, const float rgba[4]) override {
        GLTargetView* v = static_cast<GLTargetView*>(view);
        if (!v || !rgba) return;
        GLTexture* t = v->texture;
        BeforeWrite(t, true);
        if (t == m_pass.target && !m_pass.drawn) m_pass.colourCleared = true;
        if (m_pass.recording && t != m_pass.target) StopRecording();
        if (Recording()) {
            Command& c = Record(kOpClear);
            c.texture = t;
            uint64_t h = Mix(m_pass.hash, kOpClear);
            for (int i = 0; i < 4; ++i) {
                c.f[i] = rgba[i];
                h = MixFloat(h, rgba[i]);
            }
            m_pass.hash = h;
            return;
        }
        ExecClear(t, rgba);
    }

    // Carried out at once: only a clear of the whole texture can wait.
    void ClearRenderTargetRects(DevTargetView* view, const float rgba[4], const GPURect* rects,
                                int32_t count) override {
        GLTargetView* v = static_cast<GLTargetView*>(view);
        if (!v || !rgba || !rects || count <= 0) return;
        GLTexture* t = v->texture;
        if (t->info->blockBytes) return;
        if (t == m_backBuffer) FollowWindowSize();
        BeforeWrite(t, false);
        Interrupt();
        t->version = NewStamp();
        Settle(t);
        const GLint buffer = BeginClear(t, true);
        const int32_t tw = static_cast<int32_t>(t->desc.width), th = static_cast<int32_t>(t->desc.height);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t left = std::max(rects[i].left, 0), top = std::max(rects[i].top, 0);
            const int32_t right = std::min(rects[i].right, tw), bottom = std::min(rects[i].bottom, th);
            if (left >= right || top >= bottom) continue;
            glScissor(left, IsWindow(t) ? WindowRow(bottom) : top, right - left, bottom - top);
            glClearBufferfv(GL_COLOR, buffer, rgba);
            CountClear(t, static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top));
        }
        ExecScissor(m_scissor);
        EndClear(t);
    }

    void ClearDepthStencilView(DevDepthView* view, uint32_t flags, float depth, uint8_t stencil) override {
        GLDepthView* v = static_cast<GLDepthView*>(view);
        flags &= kClear_Depth | kClear_Stencil;
        if (!v || !flags) return;
        GLTexture* t = v->texture;
        if (t == m_pass.depth && !m_pass.drawn && flags == (kClear_Depth | kClear_Stencil)) m_pass.depthCleared = true;
        if (m_pass.recording && t != m_pass.depth) StopRecording();
        if (Recording()) {
            Command& c = Record(kOpClearDepth);
            c.texture = t;
            c.a = flags;
            c.f[0] = depth;
            c.b = stencil;
            m_pass.hash = Mix(MixFloat(Mix(Mix(m_pass.hash, kOpClearDepth), flags), depth), stencil);
            return;
        }
        ExecClearDepth(t, flags, depth, stencil);
    }

    void OMSetBlendState(DevBlendState* state, const float blendFactor[4], uint32_t sampleMask) override {
        m_set.blend = static_cast<GLBlend*>(state);
        for (int i = 0; i < 4; ++i) m_set.blendFactor[i] = blendFactor ? blendFactor[i] : 1.0f;
        m_set.sampleMask = sampleMask;
        if (Recording()) {
            Command& c = Record(kOpBlend);
            c.blend = m_set.blend;
            if (c.blend) c.blend->AddRef();
            for (int i = 0; i < 4; ++i) c.f[i] = m_set.blendFactor[i];
            c.a = sampleMask;
            return;
        }
        ExecBlend(m_set.blend, m_set.blendFactor, sampleMask);
    }
    void OMSetDepthStencilState(DevDepthStencilState* state, uint32_t stencilRef) override {
        m_set.depthState = static_cast<GLDepthStencil*>(state);
        m_set.stencilRef = stencilRef;
        if (Recording()) {
            Command& c = Record(kOpDepthState);
            c.depthState = m_set.depthState;
            if (c.depthState) c.depthState->AddRef();
            c.a = stencilRef;
            return;
        }
        ExecDepthState(m_set.depthState, stencilRef);
    }
    void RSSetState(DevRasterizerState* state) override {
        m_set.raster = static_cast<GLRasterizer*>(state);
        if (Recording()) {
            Record(kOpRaster).raster = m_set.raster;
            if (m_set.raster) m_set.raster->AddRef();
            return;
        }
        ExecRaster(m_set.raster);
    }
    void RSSetViewport(const GPUViewport& v) override {
        m_set.viewport = v;
        if (Recording()) {
            Command& c = Record(kOpViewport);
            c.f[0] = v.x, c.f[1] = v.y, c.f[2] = v.width, c.f[3] = v.height, c.f[4] = v.minDepth, c.f[5] = v.maxDepth;
            return;
        }
        ExecViewport(v);
    }
    void RSSetScissorRect(const GPURect& r) override {
        m_set.scissor = r;
        if (Recording()) {
            Command& c = Record(kOpScissor);
            c.rect = r;
            return;
        }
        ExecScissor(r);
    }

    // --- input assembler, shaders, draws ---------------------------------
    void IASetVertexBuffer(DevBuffer* buffer, uint32_t stride, uint32_t offset) override {
        m_set.vertexBuffer = static_cast<GLBuffer*>(buffer);
        m_set.stride = stride;
        m_set.offset = offset;
        if (Recording()) {
            Command& c = Record(kOpVertexBuffer);
            c.buffer = m_set.vertexBuffer;
            c.a = stride;
            c.b = offset;
            return;
        }
        ExecVertexBuffer(m_set.vertexBuffer, stride, offset);
    }
    void IASetPrimitiveTopology(uint32_t topology) override {
        m_set.topology = topology;
        if (Recording()) {
            Record(kOpTopology).a = topology;
            return;
        }
        m_topology = Topology(topology);
    }
    void IASetInputLayout(DevInputLayout* layout) override {
        m_set.layout = static_cast<GLInputLayout*>(layout);
        if (Recording()) {
            Record(kOpLayout).layout = m_set.layout;
            return;
        }
        ExecLayout(m_set.layout);
    }
    void VSSetShader(DevVertexShader* shader) override {
        m_set.vs = static_cast<GLVertexShader*>(shader);
        if (Recording()) {
            Record(kOpVertexShader).vs = m_set.vs;
            return;
        }
        ExecVertexShader(m_set.vs);
    }
    void PSSetShader(DevPixelShader* shader) override {
        m_set.ps = static_cast<GLPixelShader*>(shader);
        if (Recording()) {
            Record(kOpPixelShader).ps = m_set.ps;
            return;
        }
        ExecPixelShader(m_set.ps);
    }
    void VSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) override {
        if (slot < kMaxBindings) SetConstantBuffer(slot, static_cast<GLBuffer*>(buffer));
    }
    void PSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) override {
        if (slot < kMaxBindings) SetConstantBuffer(kMaxBindings + slot, static_cast<GLBuffer*>(buffer));
    }
    void PSSetShaderResource(uint32_t stage, DevShaderView* view) override {
        if (stage >= kStages) return;
        GLShaderView* v = static_cast<GLShaderView*>(view);
        GLTexture* t = v ? v->texture : nullptr;
        // The window's buffer cannot be sampled: the back buffer goes back to its texture.
        if (IsWindow(t)) {
            Interrupt();
            LeaveWindow();
        }
        m_set.stage[stage] = t;
        if (Recording()) {
            Command& c = Record(kOpStage);
            c.a = stage;
            c.texture = t;
            return;
        }
        ExecStage(stage, t);
    }
    void PSSetSampler(uint32_t stage, DevSamplerState* sampler) override {
        if (stage >= kStages) return;
        GLSampler* s = static_cast<GLSampler*>(sampler);
        m_set.sampler[stage] = s;
        if (Recording()) {
            Command& c = Record(kOpSampler);
            c.a = stage;
            c.sampler = s;
            if (s) s->AddRef();
            return;
        }
        glBindSampler(stage, s ? s->name : 0);
    }

    void Draw(uint32_t vertexCount, uint32_t startVertex) override {
        if (!m_set.vs || !m_set.ps || !m_set.layout || !m_set.vertexBuffer || vertexCount == 0) return;
        if (m_owed.active) {
            for (GLTexture* t : m_set.colour)
                if (t) BeforeWrite(t, false);
            for (const GLTexture* t : m_set.stage)
                if (t) BeforeRead(t);
        }
        // The window's own draws are carried out as they come.
        if (m_pass.recording && m_pass.target == m_backBuffer) StopRecording();
        // A draw that samples what the waiting pass draws comes after that pass.
        if (m_waiting.active)
            for (const GLTexture* k : m_set.stage)
                if (k && (k == m_waiting.pass.target || k == m_waiting.pass.depth)) FlushWaiting();
        if (m_pass.target && !m_pass.drawn) {
            m_pass.drawn = true;
            m_pass.clearFirst = m_pass.colourCleared && (!m_pass.depth || m_pass.depthCleared);
            // A pass drawn over what its target had can be left out only
            // once a run of it is seen to change no texel (see EndPass): that
            // is checked on small colour targets alone.
            if (!m_pass.clearFirst && !Checkable(m_pass.target)) m_pass.hashed = false;
        }
        // The check compares colours: a pass over what it had that writes
        // depth or stencil is drawn every time.
        if (m_pass.hashed && !m_pass.clearFirst && m_pass.depth && WritesDepthOrStencil()) m_pass.hashed = false;
        if (m_pass.recording && m_pass.hashed && !HashDraw(vertexCount, startVertex)) m_pass.hashed = false;
        if (m_pass.recording && m_pass.windowSafe && !SameInWindow()) m_pass.windowSafe = false;
        if (Recording()) {
            Command& c = Record(kOpDraw);
            c.a = vertexCount;
            c.b = startVertex;
            m_set.vertexBuffer->drawRef = m_recordSerial;
            return;
        }
        ExecDraw(vertexCount, startVertex);
    }

    void Flush() override {
        Interrupt();
        glFlush();
    }

    // --- swap chain -------------------------------------------------------
    GPUResult CreateSwapChain(int32_t width, int32_t height, bool fullscreen) override {
        Interrupt();
        ReleaseSwapChain();
        WindowSize(&width, &height);
        DevTexture2D* t = nullptr;
        GPUResult r = CreateTexture2D(GPUTextureDesc_BackBuffer(width, height), nullptr, &t);
        if (GPU_Failed(r)) return r;
        m_backBuffer = static_cast<GLTexture*>(t);
        ChooseBackBufferHome();
        if (fullscreen) return SetFullscreenState(true);
        return kGPU_OK;
    }

    GPUResult ResizeBuffers(int32_t width, int32_t height) override {
        if (!m_backBuffer) return kDXGI_ERROR_INVALID_CALL;
        WindowSize(&width, &height);
        if (width > m_maxTexture || height > m_maxTexture) return kGPU_E_INVALIDARG;
        Interrupt();
        m_backBuffer->version = NewStamp();
        m_backFrom = nullptr;  // new storage: the old pixels are not kept
        m_backInWindow = false;
        DropClear(m_backBuffer);
        // The storage is replaced in place, so views of the back buffer stay valid.
        glBindTexture(GL_TEXTURE_2D, m_backBuffer->name);
        if (StoredAsWindow(*m_backBuffer->info, m_backBuffer->desc.bindFlags))
            AllocateAsWindow(0, width, height);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        RebindStageTexture(GL_TEXTURE_2D);
        m_backBuffer->desc.width = static_cast<uint32_t>(width);
        m_backBuffer->desc.height = static_cast<uint32_t>(height);
        ChooseBackBufferHome();
        return kGPU_OK;
    }

    GPUResult SetFullscreenState(bool fullscreen) override {
        if (!m_backBuffer) return kDXGI_ERROR_INVALID_CALL;
        Interrupt();
        if (!SDLWindow_SetFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0))
            return kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
        return kGPU_OK;
    }

    void ReleaseSwapChain() override {
        Interrupt();
        m_backFrom = nullptr;
        m_backInWindow = false;
        if (m_toWindow) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
            m_toWindow = false;
            ApplyOrientation();
        }
        m_backWindow = false;
        if (m_backBuffer) m_backBuffer->Release();
        m_backBuffer = nullptr;
    }

    GPUResult GetBackBuffer(DevTexture2D** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        if (!m_backBuffer) return kDXGI_ERROR_INVALID_CALL;
        m_backBuffer->AddRef();
        *out = m_backBuffer;
        return kGPU_OK;
    }

    GPUResult Present(uint32_t syncInterval, uint32_t flags) override {
        if (!m_backBuffer) return kDXGI_ERROR_INVALID_CALL;
        if (flags & 1) return kGPU_OK;  // DXGI_PRESENT_TEST: nothing is shown
        Interrupt();
        ++m_counts.targetChanges;
        int32_t interval = syncInterval ? 1 : 0;
        if (interval != m_swapInterval && SDL_GL_SetSwapInterval(interval) == 0) m_swapInterval = interval;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        GLint bw = static_cast<GLint>(m_backBuffer->desc.width), bh = static_cast<GLint>(m_backBuffer->desc.height);
        GLTexture* from = nullptr;
        uint64_t shownClear = 0;
        if (m_backWindow) {
            // The frame was drawn into the window itself: only a clear that
            // is all it holds is still to be carried out, unless the window
            // shows that clear already (the last frame was the same clear
            // alone, and nothing was written into the window since).
            GLTexture* b = m_backBuffer;
            if (b->clearPending) {
                if (m_shownClear != 0 && b->clearOver == m_shownClear && bw == w && bh == h &&
                    std::equal(b->clearColour, b->clearColour + 4, m_shownClearColour))
                    DropClear(b);
                else
                    ClearNow(b);
                shownClear = b->version;
                std::copy(b->clearColour, b->clearColour + 4, m_shownClearColour);
            }
        } else if (m_backBuffer->clearPending && bw == w && bh == h) {
            // A back buffer that holds a clear alone: the window is cleared
            // and the back buffer's clear waits as before.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearBufferfv(GL_COLOR, 0, m_backBuffer->clearColour);
            CountClear(m_backBuffer, w, h);
            m_dirty |= kDirtyBlend;
        } else {
            // A frame waiting to be copied into the back buffer goes to the
            // window from where it is, when the window takes it pixel for pixel.
            from = m_backFrom && bw == w && bh == h ? m_backFrom : nullptr;
            if (from) {
                if (from->clearPending) ClearNow(from);
            } else {
                SettleBackBuffer();
            }
            m_backFrom = nullptr;
            // The back buffer's row 0 is the top; the window's is the bottom.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, FboOf(from ? from : m_backBuffer));
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT,
                              bw == w && bh == h ? GL_NEAREST : GL_LINEAR);
            m_counts.copyPixels += int64_t(w) * h;
            NotePass(m_backBuffer);
        }
        SDL_GL_SwapWindow(m_window);
        m_shownClear = shownClear;
        m_lastPass = nullptr;  // the next frame's first work starts a pass
        if (!m_backWindow) m_backInWindow = from != nullptr;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        m_dirty |= kDirtyRaster;
        // The window may have taken another size meanwhile: the next frame
        // goes where the window shows it.
        ChooseBackBufferHome();
        return kGPU_OK;
    }

    bool GetDisplayMode(GPUDisplayMode* out) override {
        if (!out) return false;
        int display = SDL_GetWindowDisplayIndex(m_window);
        SDL_DisplayMode mode;
        if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return false;
        out->width = mode.w;
        out->height = mode.h;
        // Bytes, not bits: a 24-bit visual keeps 4 bytes a pixel and counts as 32.
        out->bitsPerPixel = static_cast<int32_t>(SDL_BYTESPERPIXEL(mode.format)) * 8;
        out->refreshHz = mode.refresh_rate;
        return true;
    }

    bool ReadWindow(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        if (!out || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > w || y + height > h) return false;
        Interrupt();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        // The window's rows run bottom to top: read each row into its place.
        for (int32_t row = 0; row < height; ++row)
            glReadPixels(x, h - 1 - (y + row), width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         out + static_cast<size_t>(row) * static_cast<size_t>(width) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        return glGetError() == GL_NO_ERROR;
    }

    // --- object bookkeeping ---------------------------------------------
    void ForgetTexture(GLTexture* t) {
        BeforeWrite(t, true);
        if (m_owed.active && m_owed.pass.depth == t) m_owed.pass.depth = nullptr;
        StopRecording();
        if (m_pass.target == t || m_pass.depth == t) m_pass = Pass{};
        for (GLTexture*& c : m_set.colour)
            if (c == t) c = nullptr;
        if (m_set.depth == t) m_set.depth = nullptr;
        for (GLTexture*& s : m_set.stage)
            if (s == t) s = nullptr;
        DropClear(t);
        if (t->depthClearFlags) {
            t->depthClearFlags = 0;
            --m_pendingClears;
        }
        ReplaceWhole(t);
        if (m_lastPass == t) m_lastPass = nullptr;
        for (GLTexture*& c : m_target)
            if (c == t) c = nullptr;
        if (m_targetDepth == t) m_targetDepth = nullptr;
        // The attachments are the drawing framebuffer's, also while the window is drawn into.
        if (m_toWindow) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        for (int32_t i = 0; i < kMaxTargets; ++i)
            if (m_colour[i] == t) {
                glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
                                       GL_TEXTURE_2D, 0, 0);
                m_colour[i] = nullptr;
            }
        if (m_depth == t) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            m_depth = nullptr;
        }
        if (m_backBuffer == t && m_toWindow) {
            m_toWindow = false;
            ApplyOrientation();
        }
        if (m_toWindow) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        for (uint32_t s = 0; s < kStages; ++s)
            if (m_stageTexture[s] == t) m_stageTexture[s] = nullptr;
        if (m_backBuffer == t) {
            m_backBuffer = nullptr;
            m_backWindow = false;
        }
    }
    // State objects and samplers a recording names are kept until it is
    // carried out, so they go only when nothing recorded names them.
    void ForgetSampler(GLSampler* s) {
        for (GLSampler*& k : m_set.sampler)
            if (k == s) k = nullptr;
    }
    void ForgetBuffer(GLBuffer* b) {
        BeforeBufferChange(b, false, false);
        StopRecording();
        if (m_set.vertexBuffer == b) m_set.vertexBuffer = nullptr;
        for (GLBuffer*& c : m_set.constants)
            if (c == b) c = nullptr;
        if (m_vertexBuffer == b) m_vertexBuffer = nullptr;
        if (m_mapped == b) m_mapped = nullptr;
    }
    void ForgetState(const void* s) {
        if (m_set.blend == s) m_set.blend = nullptr;
        if (m_set.depthState == s) m_set.depthState = nullptr;
        if (m_set.raster == s) m_set.raster = nullptr;
        if (m_blend == s) m_blend = nullptr, m_dirty |= kDirtyBlend;
        if (m_depthState == s) m_depthState = nullptr, m_dirty |= kDirtyDepth;
        if (m_raster == s) m_raster = nullptr, m_dirty |= kDirtyRaster;
    }
    void ForgetLayout(GLInputLayout* l) {
        PayOwed();
        StopRecording();
        if (m_set.layout == l) m_set.layout = nullptr;
        if (m_layout == l) m_layout = nullptr;
        if (m_appliedLayout == l) m_appliedLayout = nullptr;
        m_dirty |= kDirtyLayout;
    }
    void ForgetShader(const void* shader) {
        PayOwed();
        StopRecording();
        if (m_set.vs == shader) m_set.vs = nullptr;
        if (m_set.ps == shader) m_set.ps = nullptr;
        for (int32_t i = 0; i < m_programCount;) {
            if (m_programs[i].vs == shader || m_programs[i].ps == shader) {
                if (m_appliedProgram == m_programs[i].program) m_appliedProgram = 0;
                glDeleteProgram(m_programs[i].program);
                m_programs[i] = m_programs[--m_programCount];
            } else {
                ++i;
            }
        }
        if (m_vs == shader) m_vs = nullptr;
        if (m_ps == shader) m_ps = nullptr;
        m_dirty |= kDirtyProgram;
    }

private:
    static constexpr int32_t kMaxTargets = 4;
    static constexpr uint32_t kStages = 8;

    // The state as callers last set it, whether carried out yet or recorded.
    struct Set {
        GLTexture* colour[kMaxTargets] = {};
        GLTexture* depth = nullptr;
        GLBlend* blend = nullptr;
        float blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        uint32_t sampleMask = 0xFFFFFFFFu;
        GLDepthStencil* depthState = nullptr;
        uint32_t stencilRef = 0;
        GLRasterizer* raster = nullptr;
        GPUViewport viewport;
        GPURect scissor;
        GLBuffer* vertexBuffer = nullptr;
        uint32_t stride = 0;
        uint32_t offset = 0;
        uint32_t topology = kTopology_PointList;
        GLInputLayout* layout = nullptr;
        GLVertexShader* vs = nullptr;
        GLPixelShader* ps = nullptr;
        GLBuffer* constants[2 * kMaxBindings] = {};
        GLTexture* stage[kStages] = {};
        GLSampler* sampler[kStages] = {};
    };

    // --- what the calls do -------------------------------------------------
    void ExecTargets(GLTexture* const* colour, GLTexture* dt) {
        for (int32_t i = 0; i < kMaxTargets; ++i) m_target[i] = colour[i];
        m_targetDepth = dt;
        if (colour[0] && colour[0] == m_backBuffer) FollowWindowSize();
        if (colour[0] && colour[0] == m_backBuffer && m_backWindow) {
            // The window's framebuffer has no room for more targets or a
            // depth texture beside it: with them the back buffer goes back
            // to its texture for the rest of the frame.
            bool alone = !dt;
            for (int32_t i = 1; i < kMaxTargets; ++i) alone = alone && !colour[i];
            if (alone) {
                if (!m_toWindow) {
                    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                    m_toWindow = true;
                    ++m_counts.targetChanges;
                    ApplyOrientation();
                }
                return;
            }
            LeaveWindow();
        }
        GLenum buffers[kMaxTargets];
        bool changed = dt != m_depth || m_toWindow;
        for (int32_t i = 0; i < kMaxTargets; ++i) changed = changed || colour[i] != m_colour[i];
        if (changed) ++m_counts.targetChanges;
        if (m_toWindow) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
            m_toWindow = false;
            ApplyOrientation();
        }
        for (int32_t i = 0; i < kMaxTargets; ++i) {
            GLTexture* t = colour[i];
            if (t != m_colour[i]) {
                glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
                                       t ? t->target : GL_TEXTURE_2D, t ? t->name : 0, 0);
                m_colour[i] = t;
            }
            buffers[i] = t ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_NONE;
        }
        glDrawBuffers(kMaxTargets, buffers);
        if (dt != m_depth) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, dt ? dt->target : GL_TEXTURE_2D,
                                   dt ? dt->name : 0, 0);
            m_depth = dt;
        }
    }
    void ExecClear(GLTexture* t, const float rgba[4]) {
        const uint64_t over = t->clearPending ? t->clearOver : t->version;
        t->version = NewStamp();
        ReplaceWhole(t);
        // Clears ignore the scissor rectangle and the write masks.
        SetClear(t, rgba);
        t->clearOver = over;
    }
    void ExecClearDepth(GLTexture* t, uint32_t flags, float depth, uint8_t stencil) {
        t->version = NewStamp();
        // Carried out when the texture is next read or tested against.
        if (!t->depthClearFlags) ++m_pendingClears;
        t->depthClearFlags |= flags;
        if (flags & kClear_Depth) t->clearDepth = depth;
        if (flags & kClear_Stencil) t->clearStencil = stencil;
    }
    void ExecBlend(GLBlend* state, const float blendFactor[4], uint32_t sampleMask) {
        m_blend = state;
        for (int i = 0; i < 4; ++i) m_blendFactor[i] = blendFactor[i];
        m_sampleMask = sampleMask;
        m_dirty |= kDirtyBlend;
    }
    void ExecDepthState(GLDepthStencil* state, uint32_t stencilRef) {
        m_depthState = state;
        m_stencilRef = stencilRef;
        m_dirty |= kDirtyDepth;
    }
    void ExecRaster(GLRasterizer* state) {
        m_raster = state;
        m_dirty |= kDirtyRaster;
    }
    void ExecViewport(const GPUViewport& v) {
        m_viewport = v;
        // Row 0 is the top of every texture, so the top-left rectangle applies
        // as it is; the window's rows count from its bottom.
        const GLint w = static_cast<GLint>(v.width), h = static_cast<GLint>(v.height);
        const GLint y = static_cast<GLint>(v.y);
        glViewport(static_cast<GLint>(v.x), m_toWindow ? WindowRow(y) - h : y, w, h);
        glDepthRange(v.minDepth, v.maxDepth);
    }
    void ExecScissor(const GPURect& r) {
        m_scissor = r;
        GLsizei w = r.right > r.left ? r.right - r.left : 0;
        GLsizei h = r.bottom > r.top ? r.bottom - r.top : 0;
        glScissor(r.left, m_toWindow ? WindowRow(r.top) - h : r.top, w, h);
    }
    // Drawing into the window: Direct3D's rows are turned over by the clip
    // control rather than by the draws, so that a triangle covers the same
    // pixels in the window as in a texture (the rasterizer's rule for edges
    // through pixel centres follows the clip origin). The viewport and the
    // scissor are placed again in the window's rows, and the window's own
    // depth buffer is not used (the back buffer has none).
    void ApplyOrientation() {
        if (m_clipControl) glClipControl(m_toWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        ExecViewport(m_viewport);
        ExecScissor(m_scissor);
        m_dirty |= kDirtyDepth;
    }
    // The window's row of a texture row's top edge.
    GLint WindowRow(GLint y) const {
        return (m_backBuffer ? static_cast<GLint>(m_backBuffer->desc.height) : 0) - y;
    }
    bool IsWindow(const GLTexture* t) const { return t && t == m_backBuffer && m_backWindow; }
    GLuint CurrentDrawFbo() const { return m_toWindow ? 0 : m_drawFbo; }
    // The textures drawn into now.
    GLTexture* DrawColour(int32_t i) const { return m_toWindow ? (i == 0 ? m_backBuffer : nullptr) : m_colour[i]; }
    GLTexture* DrawDepth() const { return m_toWindow ? nullptr : m_depth; }

    // On software rasterizers the back buffer is the window's own buffer
    // whenever the window has its size: the frame is drawn there and the
    // present only swaps. Otherwise (another size, a renderer without the
    // clip control) it is a texture that the present copies into the window.
    void ChooseBackBufferHome() {
        if (!m_backBuffer) return;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        const bool fits = m_software && m_clipControl && static_cast<uint32_t>(w) == m_backBuffer->desc.width &&
                          static_cast<uint32_t>(h) == m_backBuffer->desc.height;
        if (fits == m_backWindow) return;
        m_shownClear = 0;
        if (!fits) {
            LeaveWindow();
            return;
        }
        // The storage is new, or the present has just put the frame in the
        // window: the window holds what the back buffer stands for (a clear
        // that is all it holds stays waiting).
        m_backFrom = nullptr;
        m_backInWindow = false;
        m_backWindow = true;
        if (m_target[0] == m_backBuffer) ExecTargets(m_target, m_targetDepth);
    }
    // The window takes a new size at once (a script's window_set_size)
    // while the back buffer keeps its own until the display is reset: from
    // then on the back buffer is a texture that the present stretches over
    // the window, as on every other renderer.
    void FollowWindowSize() {
        if (!m_backWindow) return;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        if (static_cast<uint32_t>(w) != m_backBuffer->desc.width ||
            static_cast<uint32_t>(h) != m_backBuffer->desc.height)
            LeaveWindow();
    }
    // The back buffer becomes its texture again: what the window holds is
    // copied into it when it is next used, unless a clear is all it holds.
    void LeaveWindow() {
        if (!m_backWindow) return;
        m_backWindow = false;
        m_shownClear = 0;
        m_backFrom = nullptr;
        m_backInWindow = !m_backBuffer->clearPending;
        if (m_toWindow) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
            m_toWindow = false;
            ApplyOrientation();
            ExecTargets(m_target, m_targetDepth);
        }
    }
    void ExecVertexBuffer(GLBuffer* buffer, uint32_t stride, uint32_t offset) {
        m_vertexBuffer = buffer;
        m_stride = stride;
        m_offset = offset;
        m_dirty |= kDirtyLayout;
    }
    void ExecLayout(GLInputLayout* layout) {
        m_layout = layout;
        m_dirty |= kDirtyLayout;
    }
    void ExecVertexShader(GLVertexShader* shader) {
        if (m_vs != shader) m_dirty |= kDirtyProgram;
        m_vs = shader;
    }
    void ExecPixelShader(GLPixelShader* shader) {
        if (m_ps != shader) m_dirty |= kDirtyProgram;
        m_ps = shader;
    }
    // Slots 0-7 are the vertex stage's, 8-15 the pixel stage's.
    void SetConstantBuffer(uint32_t binding, GLBuffer* b) {
        m_set.constants[binding] = b;
        if (Recording()) {
            Command& c = Record(kOpConstants);
            c.a = binding;
            c.buffer = b;
            return;
        }
        glBindBufferBase(GL_UNIFORM_BUFFER, binding, b ? b->name : 0);
    }
    void ExecStage(uint32_t stage, GLTexture* t) {
        glActiveTexture(GL_TEXTURE0 + stage);
        if (m_stageTexture[stage] && (!t || t->target != m_stageTexture[stage]->target))
            glBindTexture(m_stageTexture[stage]->target, 0);
        if (t) glBindTexture(t->target, t->name);
        glActiveTexture(GL_TEXTURE0);
        m_stageTexture[stage] = t;
    }
    static void ExecUpdate(GLBuffer* b, const void* data) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, b->desc.byteWidth, data);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    void ExecDraw(uint32_t vertexCount, uint32_t startVertex) {
        if (!m_vs || !m_ps || !m_layout || !m_vertexBuffer || vertexCount == 0) return;
        if (m_backFrom || m_backInWindow || m_pendingClears) SettleForDraw();
        if (!ApplyState()) return;
        for (int32_t i = 0; i < kMaxTargets; ++i)
            if (GLTexture* t = DrawColour(i)) t->version = NewStamp();
        if (GLTexture* t = DrawDepth()) t->version = NewStamp();
        m_counts.vertices += vertexCount;
        if (DrawColour(0) == m_backBuffer && !m_inPlaceOf) m_counts.backBufferVertices += vertexCount;
        NotePass(DrawColour(0) ? DrawColour(0) : DrawDepth());
        // A software rasterizer shades a draw's vertices in segments and, each
        // time its small output buffer fills, walks every vertex of the segment
        // again: on long lists that walk costs more than the shading. Lists are
        // drawn as runs short enough to keep it cheap, on every renderer (a run
        // is 128 quads, a size hardware takes as well as one long draw); each
        // triangle, line or point is still drawn once and in order, so the
        // pixels are the same.
        if (vertexCount > kListRun &&
            (m_topology == GL_TRIANGLES || m_topology == GL_LINES || m_topology == GL_POINTS)) {
            for (uint32_t done = 0; done < vertexCount; done += kListRun) {
                const uint32_t n = std::min(kListRun, vertexCount - done);
                glDrawArrays(m_topology, static_cast<GLint>(startVertex + done), static_cast<GLsizei>(n));
                ++m_counts.draws;
            }
            return;
        }
        glDrawArrays(m_topology, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
        ++m_counts.draws;
    }

    // --- passes ---------------------------------------------------------------
    // On a software rasterizer every change of framebuffer ends the batch of
    // work it has gathered and wakes all its threads for it. A game that draws
    // a panel into a surface of its own each frame, the same each frame, pays
    // two such rounds a panel for nothing: so a pass into one colour target
    // (and its depth texture) that clears them first, whose commands and
    // everything its draws read (vertices, constants, textures and their
    // contents, states, viewport) hash as the last pass into that target did,
    // with the target not written since, is left out: the target already
    // holds what it would draw. Such a pass is recorded rather than carried
    // out, and at its end either carried out in full, or its state changes
    // alone. Anything else that touches textures or buffers during a
    // recording carries it out first, and the pass can no longer be left out.
    enum Op : uint8_t {
        kOpBlend = 1,
        kOpDepthState,
        kOpRaster,
        kOpViewport,
        kOpScissor,
        kOpVertexBuffer,
        kOpTopology,
        kOpLayout,
        kOpVertexShader,
        kOpPixelShader,
        kOpConstants,
        kOpStage,
        kOpSampler,
        kOpUpdate,
        kOpClear,
        kOpClearDepth,
        kOpDraw,
        kOpSetState,  // a kept state (its bytes at a in the update bytes)
    };
    struct Command {
        Op op;
        uint32_t a, b;
        union {
            GLTexture* texture;
            GLBuffer* buffer;
            GLBlend* blend;
            GLDepthStencil* depthState;
            GLRasterizer* raster;
            GLInputLayout* layout;
            GLVertexShader* vs;
            GLPixelShader* ps;
            GLSampler* sampler;
        };
        union {
            float f[6];
            GPURect rect;
        };
    };
    // Beyond these a pass is carried out as it comes.
    static constexpr int32_t kMostCommands = 4096;
    static constexpr size_t kMostUpdateBytes = 256 * 1024;
    static constexpr size_t kMostHashedBytes = 1024 * 1024;
    static constexpr uint64_t kMostCheckedTexels = 256 * 256;
    static constexpr uint32_t kFirstCheckedRepeat = 4;
    static constexpr uint32_t kMostShadowBytes = 4096;

    // A buffer that a recorded pass's commands write, and where its contents
    // as they were when the pass began are kept (in the pass's update bytes).
    struct Written {
        GLBuffer* buffer;
        size_t begin;
    };
    static constexpr int32_t kMostWritten = 16;

    struct Pass {
        GLTexture* target = nullptr;  // the one colour target (null: no pass is followed)
        GLTexture* depth = nullptr;
        bool recording = false;
        // Its hash tells whether it repeats the last pass into the target
        // (false: it is recorded only so that it can wait, see EndPass).
        bool hashed = true;
        bool broken = false;  // something else came between its commands
        bool colourCleared = false, depthCleared = false;
        bool drawn = false;
        bool clearFirst = false;  // valid once drawn
        // A pass was carried out ahead of part of it: it begins again from
        // its own first state and contents when carried out.
        bool merged = false;
        // It wrote a buffer whose contents the device does not keep, or
        // more buffers than it follows: nothing is carried out ahead of it.
        bool unfollowed = false;
        // Every draw so far gives the window's pixels what it gives the
        // target's colour (see SameInWindow).
        bool windowSafe = true;
        uint64_t hash = 0;
        size_t hashedBytes = 0;
        Set begin;  // the state its commands start from
        bool beginHeld = false;  // its state objects referenced (while recorded)
        Written written[kMostWritten];
        int32_t writtenCount = 0;
    };

    // A recorded pass whose commands wait while the next pass is recorded:
    // when the pass after that returns to its target, and the two passes read
    // nothing the other draws, the next pass is carried out first and the
    // waiting one goes on, so that its work before and after goes to the
    // rasterizer as one pass (the menu's dust layer, drawn into a surface of
    // its own between the scene's draws into the application surface).
    struct WaitingPass {
        bool active = false;
        Pass pass;
        Command* commands = nullptr;
        int32_t count = 0;
        uint8_t* updates = nullptr;
        size_t updateBytes = 0;
        uint32_t serial = 0;
        // It waits for the window's pass, which may copy the whole of its
        // target into the window next (see TakeIntoWindow).
        bool window = false;
    };

    // Whether draws into these targets are recorded: one colour texture of
    // the software paths, not the back buffer.
    bool Recordable(GLTexture* const* colour) const {
        const GLTexture* t = colour[0];
        if (!m_software || !t || t == m_backBuffer || t->target != GL_TEXTURE_2D) return false;
        for (int32_t i = 1; i < kMaxTargets; ++i)
            if (colour[i]) return false;
        return true;
    }

    void BeginPass() {
        if (m_resume) {
            // The waiting pass goes on; the pass carried out ahead of it left
            // the state and contents its next commands start from.
            m_resume = false;
            SwapWaiting();
            m_waiting.active = false;
            RecordJunction();
            return;
        }
        m_pass = Pass{};
        // The window's pass after a surface's pass that waits for it is
        // recorded too, until it copies that surface or does anything else.
        const bool window = WindowAfterWaiting();
        if (!window && !Recordable(m_set.colour)) {
            FlushWaiting();
            return;
        }
        GLTexture* t = m_set.colour[0];
        GLTexture* d = m_set.depth;
        // A pass into what the waiting pass draws comes after it: what it
        // finds there is what that pass leaves.
        const Pass& w = m_waiting.pass;
        if (m_waiting.active && (t == w.depth || (d && (d == w.depth || d == w.target)))) FlushWaiting();
        m_pass.target = t;
        m_pass.depth = d;
        if (!Reserve()) {
            FlushWaiting();
            return;
        }
        // Hashed when the last pass into the target left what the target
        // holds now, and began with its clears or is one whose repeats are
        // checked.
        m_pass.hashed = !window && (t->passClearFirst || Checkable(t)) && t->passVersion == t->version &&
                        t->passDepthUid == (d ? d->uid : 0) && t->passDepthVersion == (d ? d->version : 0);
        m_pass.recording = true;
        m_pass.hash = Mix(Mix(5, t->uid), d ? d->uid : 0);
        m_pass.begin = m_set;
        HoldSet(m_pass.begin);
        m_pass.beginHeld = true;
        m_recordSerial = ++m_serials;
        m_commandCount = 0;
        m_updateBytes = 0;
    }

    // The pass ends; the next one goes into the targets given.
    void EndPass(GLTexture* const* next, const GLTexture* nextDepth) {
        GLTexture* t = m_pass.target;
        if (!t) return;
        const bool whole = Whole(m_pass);
        if (m_pass.recording) {
            // Still recorded at its end: nothing came between its commands.
            const bool ahead = m_waiting.active && t != m_backBuffer && next[0] == m_waiting.pass.target &&
                               nextDepth == m_waiting.pass.depth && Recordable(next) && CanGoAhead();
            if (!ahead) FlushWaiting();
            const bool hashed = m_pass.hashed && !m_pass.merged;
            const bool same = hashed && t->passHash != 0 && t->passHash == m_pass.hash;
            // A repeat of a pass that went into the window is drawn into the
            // target, which then holds its pixels for the repeats after it.
            bool leave = whole && same && !t->passInWindow;
            bool check = false;
            if (!whole) {
                // Drawn over what the target had: the same commands over the
                // same texels give the same texels, so once a run of the pass
                // is seen to leave every texel as it was, each repeat onto
                // what that run left is left out. The check waits for the
                // rasterizer twice, so it is made at the 4th, 8th, 16th, ...
                // repeat in a row only.
                t->passRepeats = same ? t->passRepeats + 1 : 0;
                if (!same) t->passFixed = false;
                leave = same && t->passFixed;
                check = same && !t->passFixed && t->passRepeats >= kFirstCheckedRepeat &&
                        (t->passRepeats & (t->passRepeats - 1)) == 0;
            }
            if (!ahead && !leave && !check && t != m_backBuffer && Recordable(next) && next[0] != t) {
                // It waits: the next pass may be carried out ahead of it.
                Wait();
                return;
            }
            if (!ahead && whole && !same && m_pass.windowSafe && !m_pass.unfollowed &&
                WindowComesNext(t, next, nextDepth)) {
                // It waits for the window's pass, which may copy its target
                // into the window whole (see TakeIntoWindow).
                Wait();
                m_waiting.window = true;
                return;
            }
            if (ahead) KeepFirstContents();
            if (ahead && leave) {
                // Nothing of it is carried out: the waiting pass goes on from
                // the state and contents the pass left, as its junction sets them.
                DropRecording();
            } else if (check) {
                if (ahead) StartAhead();
                t->passFixed = ReplayChecked(t);
            } else {
                if (ahead) StartAhead();
                Replay(!leave);
            }
            if (leave) ++m_counts.passesLeftOut;
            Remember(m_pass, whole, hashed);
            if (ahead) {
                m_waiting.pass.merged = true;
                m_waiting.pass.hashed = false;
                m_resume = true;
            }
        } else {
            t->passRepeats = 0;
            t->passFixed = false;
            Remember(m_pass, whole, false);
        }
        m_pass = Pass{};
    }
    // On software rasterizers the application surface of a game whose window
    // has the surface's size is drawn, then copied whole into the window,
    // and then not read again before the next frame clears it: a pass into
    // the surface and a copy over the window each frame, where one pass into
    // the window shows the same picture. So a whole pass into a colour
    // texture of the window's size whose draws give the window's pixels what
    // they give the texture's colour, followed by the window's pass, waits;
    // the window's pass is recorded too. When the window's pass, with no draw
    // or clear of its own yet, copies that texture whole into the window, the
    // texture's pass is carried out into the window instead and kept: the
    // texture owes its pixels, which that pass draws into it when anything
    // reads it or writes it in part, or changes what the pass reads, before a
    // whole clear or copy replaces them (see PayOwed). Anything else carries
    // the waiting pass out into its texture as it came.
    bool WindowAfterWaiting() const {
        if (!m_waiting.active || !m_waiting.window || !m_backWindow || m_set.colour[0] != m_backBuffer || m_set.depth)
            return false;
        for (int32_t i = 1; i < kMaxTargets; ++i)
            if (m_set.colour[i]) return false;
        return true;
    }
    // Whether the window's pass comes after the pass into t, and the window
    // would take t's pixels texel for texel and channel for channel.
    bool WindowComesNext(const GLTexture* t, GLTexture* const* next, const GLTexture* nextDepth) const {
        if (!m_backWindow || !m_window8 || m_owed.active || next[0] != m_backBuffer || nextDepth) return false;
        for (int32_t i = 1; i < kMaxTargets; ++i)
            if (next[i]) return false;
        return t->target == GL_TEXTURE_2D && t->desc.sampleCount == 1 && t->desc.width == m_backBuffer->desc.width &&
               t->desc.height == m_backBuffer->desc.height && StoredAsWindow(*t->info, t->desc.bindFlags);
    }
    // Whether the next draw gives the window's pixels what it gives the
    // colour of a texture it draws into instead: it tests no depth or
    // stencil (the window has none of the texture's), no blend factor reads
    // the target's alpha (the window keeps none), and it fills triangles
    // without culling (which the window's turned rows keep alike).
    bool SameInWindow() const {
        const GPUDepthStencilDesc ds = m_set.depthState ? m_set.depthState->desc : GPUDepthStencilDesc{};
        if (m_set.depth && (ds.depthEnable || ds.stencilEnable)) return false;
        const GPUBlendDesc bd = m_set.blend ? m_set.blend->desc : GPUBlendDesc{};
        auto readsAlpha = [](uint32_t f) {
            return f == kBlend_DestAlpha || f == kBlend_InvDestAlpha || f == kBlend_SrcAlphaSat;
        };
        const GPUTargetBlendDesc& b = bd.target;
        if (bd.alphaToCoverage || (b.blendEnable && (readsAlpha(b.srcBlend) || readsAlpha(b.destBlend)))) return false;
        const GPURasterizerDesc rd = m_set.raster ? m_set.raster->desc : GPURasterizerDesc{};
        return rd.fillMode == kFill_Solid && rd.cullMode == kCull_None &&
               (m_set.topology == kTopology_TriangleList || m_set.topology == kTopology_TriangleStrip);
    }

    // Whether the pass began by clearing every target it has, with nothing
    // else between its commands.
    static bool Whole(const Pass& p) {
        const bool clearFirst = p.drawn ? p.clearFirst : p.colourCleared && (!p.depth || p.depthCleared);
        return clearFirst && !p.broken;
    }
    // What the pass that ended left in its target, for the next pass into it.
    static void Remember(const Pass& p, bool whole, bool hashed) {
        GLTexture* t = p.target;
        GLTexture* d = p.depth;
        t->passHash = hashed ? p.hash : 0;
        t->passClearFirst = whole;
        t->passInWindow = false;
        t->passVersion = t->version;
        t->passDepthUid = d ? d->uid : 0;
        t->passDepthVersion = d ? d->version : 0;
    }

    // The recording pass and the waiting one trade places.
    void SwapWaiting() { SwapRoom(m_waiting); }
    // The recording pass and the one kept in the room trade places.
    void SwapRoom(WaitingPass& room) {
        std::swap(m_pass, room.pass);
        std::swap(m_commands, room.commands);
        std::swap(m_commandCount, room.count);
        std::swap(m_updates, room.updates);
        std::swap(m_updateBytes, room.updateBytes);
        std::swap(m_recordSerial, room.serial);
    }
    // The recording pass waits; the next one is recorded in the other room.
    void Wait() {
        m_waiting.active = true;
        SwapWaiting();
        m_pass = Pass{};
        m_commandCount = 0;
        m_updateBytes = 0;
    }
    // The waiting pass is carried out now, before anything after it.
    void FlushWaiting() {
        if (!m_waiting.active) return;
        m_waiting.active = false;
        m_waiting.window = false;
        m_resume = false;
        SwapWaiting();
        Replay(true);
        Remember(m_pass, Whole(m_pass), m_pass.hashed && !m_pass.merged);
        SwapWaiting();
    }

    // The waiting pass, whose target the window's pass copies whole into the
    // window, is carried out into the window instead (see WindowAfterWaiting)
    // and kept as what its target owes; the window's pass goes on from the
    // state it left. False, with nothing done, when the window's pass did
    // more than set state, or what the pass reads cannot be kept.
    bool TakeIntoWindow() {
        if (!m_pass.recording || m_pass.target != m_backBuffer || m_owed.active || !Reserve()) return false;
        for (int32_t i = 0; i < m_commandCount; ++i) {
            const Op op = m_commands[i].op;
            if (op == kOpClear || op == kOpClearDepth || op == kOpDraw) return false;
        }
        SwapWaiting();
        if (!KeepInputs()) {
            SwapWaiting();
            return false;
        }
        GLTexture* t = m_pass.target;
        const bool hashed = m_pass.hashed && !m_pass.merged;
        // The pass's clear of its target, before its first draw, replaces the
        // window whole (and is all the window holds when nothing is drawn);
        // its kept inputs make the pass start from its own state and
        // contents whenever it is carried out.
        m_pass.merged = true;
        m_inPlaceOf = t;
        Replay(true, m_backBuffer, true);
        m_inPlaceOf = nullptr;
        DropClear(t);
        ReplaceWhole(t);
        t->version = NewStamp();
        Remember(m_pass, true, hashed);
        t->passInWindow = true;
        SwapRoom(m_owed);
        m_owed.active = true;
        SwapWaiting();
        m_waiting.active = false;
        m_waiting.window = false;
        Replay(true);
        m_pass.broken = true;
        return true;
    }
    // Before the recording pass is kept as what its target owes: the
    // textures it samples and the buffers it reads, and the contents as it
    // began of every constant buffer it reads and did not write (from the
    // waiting room's first contents where the window's pass wrote them).
    // False when there are more than are followed, or one is not kept.
    bool KeepInputs() {
        m_owedTextureCount = 0;
        m_owedBufferCount = 0;
        bool fits = true;
        auto texture = [&](GLTexture* t) {
            if (!t) return;
            for (int32_t i = 0; i < m_owedTextureCount; ++i)
                if (m_owedTextures[i] == t) return;
            if (m_owedTextureCount == kMostOwed) fits = false;
            else m_owedTextures[m_owedTextureCount++] = t;
        };
        auto buffer = [&](GLBuffer* b, bool constants) {
            if (!b) return;
            for (int32_t i = 0; i < m_owedBufferCount; ++i) {
                OwedBuffer& o = m_owedBuffers[i];
                if (o.buffer != b) continue;
                (constants ? o.constants : o.vertices) = true;
                return;
            }
            if (m_owedBufferCount == kMostOwed) fits = false;
            else m_owedBuffers[m_owedBufferCount++] = OwedBuffer{b, constants, !constants};
        };
        const Set& begin = m_pass.begin;
        for (GLTexture* t : begin.stage) texture(t);
        for (GLBuffer* b : begin.constants) buffer(b, true);
        buffer(begin.vertexBuffer, false);
        for (int32_t i = 0; i < m_commandCount; ++i) {
            const Command& c = m_commands[i];
            if (c.op == kOpStage) texture(c.texture);
            if (c.op == kOpConstants || c.op == kOpUpdate) buffer(c.buffer, true);
            if (c.op == kOpVertexBuffer) buffer(c.buffer, false);
            if (c.op == kOpSetState) {
                Set kept;
                memcpy(&kept, m_updates + c.a, sizeof kept);
                for (GLTexture* t : kept.stage) texture(t);
                for (GLBuffer* b : kept.constants) buffer(b, true);
                buffer(kept.vertexBuffer, false);
            }
        }
        if (!fits) return false;
        for (int32_t i = 0; i < m_owedBufferCount; ++i) {
            GLBuffer* b = m_owedBuffers[i].buffer;
            if (!m_owedBuffers[i].constants || FindWritten(m_pass, b) >= 0) continue;
            const int32_t w = FindWritten(m_waiting.pass, b);
            const uint8_t* first = w >= 0 ? m_waiting.updates + m_waiting.pass.written[w].begin : b->shadow;
            const size_t bytes = b->desc.byteWidth;
            if (!b->shadow || m_pass.writtenCount == kMostWritten || m_updateBytes + bytes > kMostUpdateBytes)
                return false;
            m_pass.written[m_pass.writtenCount++] = Written{b, m_updateBytes};
            memcpy(m_updates + m_updateBytes, first, bytes);
            m_updateBytes += bytes;
        }
        return true;
    }
    // The owed pass draws into its target (without its depth texture, whose
    // clears were carried out with it), and the context goes back to the
    // state callers set and the buffers to their contents.
    void PayOwed() {
        if (!m_owed.active) return;
        Interrupt();
        GLTexture* targets[kMaxTargets];
        std::copy(m_target, m_target + kMaxTargets, targets);
        GLTexture* depth = m_targetDepth;
        m_owed.active = false;
        SwapRoom(m_owed);
        GLTexture* t = m_pass.target;
        Replay(true, t, false);
        t->passInWindow = false;
        const int32_t written = m_pass.writtenCount;
        SwapRoom(m_owed);
        ExecSet(m_set);
        for (int32_t i = 0; i < written; ++i) {
            GLBuffer* b = m_owed.pass.written[i].buffer;
            if (b->shadow) ExecUpdate(b, b->shadow);
        }
        ExecTargets(targets, depth);
    }
    // What the target owes is replaced whole, or goes with it.
    void DropOwed() {
        if (!m_owed.active) return;
        m_owed.active = false;
        SwapRoom(m_owed);
        DropRecording();
        SwapRoom(m_owed);
    }
    // Before t's texels change: a whole change replaces what t owes; a change
    // in part, or of a texture the owed pass samples, has that pass drawn first.
    void BeforeWrite(const GLTexture* t, bool whole) {
        if (!m_owed.active) return;
        if (t == m_owed.pass.target) {
            if (whole)
                DropOwed();
            else
                PayOwed();
            return;
        }
        for (int32_t i = 0; i < m_owedTextureCount; ++i)
            if (m_owedTextures[i] == t) return PayOwed();
    }
    void BeforeRead(const GLTexture* t) {
        if (m_owed.active && t == m_owed.pass.target) PayOwed();
    }
    // Before b's contents change (an update of them all, a mapping that only
    // adds to them, or any other): the owed pass keeps the constants it read,
    // but not across a mapping (the device keeps no copy of constants after
    // one), and draws from the vertices it found, which only an added range
    // leaves as they are.
    void BeforeBufferChange(const GLBuffer* b, bool update, bool adds) {
        if (!m_owed.active) return;
        for (int32_t i = 0; i < m_owedBufferCount; ++i) {
            const OwedBuffer& o = m_owedBuffers[i];
            if (o.buffer == b && ((o.constants && !update) || (o.vertices && !adds))) return PayOwed();
        }
    }

    // Where a recorded pass's first contents of a buffer it wrote are kept,
    // in the recording room now in use; -1 when it did not write it.
    static int32_t FindWritten(const Pass& p, const GLBuffer* b) {
        for (int32_t i = 0; i < p.writtenCount; ++i)
            if (p.written[i].buffer == b) return i;
        return -1;
    }
    // Before the recording pass's first update of b: what b holds then.
    void NoteWritten(GLBuffer* b) {
        if (FindWritten(m_pass, b) >= 0) return;
        const size_t bytes = b->desc.byteWidth;
        if (!b->shadow || m_pass.writtenCount == kMostWritten || m_updateBytes + 2 * bytes > kMostUpdateBytes) {
            m_pass.unfollowed = true;
            return;
        }
        m_pass.written[m_pass.writtenCount++] = Written{b, m_updateBytes};
        memcpy(m_updates + m_updateBytes, b->shadow, bytes);
        m_updateBytes += bytes;
    }
    // Whether the recording pass can be carried out ahead of the waiting
    // one: neither samples what the other draws, their depth textures are
    // their own, every buffer either writes is followed, and the waiting
    // pass has room for what it must keep.
    bool CanGoAhead() const {
        const Pass& w = m_waiting.pass;
        const Pass& p = m_pass;
        if (w.unfollowed || p.unfollowed) return false;
        if (p.target == w.depth || (p.depth && (p.depth == w.depth || p.depth == w.target))) return false;
        for (const GLTexture* s : w.begin.stage)
            if (s && (s == p.target || s == p.depth)) return false;
        for (int32_t i = 0; i < m_waiting.count; ++i) {
            const Command& c = m_waiting.commands[i];
            if (c.op == kOpStage && c.texture && (c.texture == p.target || c.texture == p.depth)) return false;
        }
        int32_t n = w.writtenCount;
        size_t bytes = 0;
        for (int32_t i = 0; i < w.writtenCount; ++i) {
            if (!w.written[i].buffer->shadow) return false;
            bytes += w.written[i].buffer->desc.byteWidth;
        }
        for (int32_t i = 0; i < p.writtenCount; ++i) {
            const GLBuffer* b = p.written[i].buffer;
            if (!b->shadow) return false;
            if (FindWritten(w, b) < 0) {
                ++n;
                bytes += 2 * b->desc.byteWidth;
            }
        }
        return n <= kMostWritten && m_waiting.updateBytes + sizeof(Set) + bytes <= kMostUpdateBytes &&
               m_waiting.count + n + 1 <= kMostCommands;
    }
    // Before the recording pass is carried out ahead of the waiting one: the
    // state and contents its commands start from (the waiting pass's
    // commands, which came first, are not carried out yet).
    void StartAhead() {
        ExecSet(m_pass.begin);
        const Pass& w = m_waiting.pass;
        for (int32_t i = 0; i < w.writtenCount; ++i) {
            GLBuffer* b = w.written[i].buffer;
            const int32_t k = FindWritten(m_pass, b);
            ExecUpdate(b, k >= 0 ? m_updates + m_pass.written[k].begin : b->shadow);
        }
    }
    // The first contents of the buffers the recording pass writes, which
    // the waiting pass did not, are kept for the waiting pass: it begins
    // from them again, and its junction gives them their later contents.
    void KeepFirstContents() {
        Pass& w = m_waiting.pass;
        for (int32_t i = 0; i < m_pass.writtenCount; ++i) {
            GLBuffer* b = m_pass.written[i].buffer;
            if (FindWritten(w, b) >= 0) continue;
            w.written[w.writtenCount++] = Written{b, m_waiting.updateBytes};
            memcpy(m_waiting.updates + m_waiting.updateBytes, m_updates + m_pass.written[i].begin, b->desc.byteWidth);
            m_waiting.updateBytes += b->desc.byteWidth;
        }
    }
    // Where the waiting pass goes on: from here its commands start from the
    // state and the buffer contents as they are now.
    void RecordJunction() {
        Command& c = Record(kOpSetState);
        c.a = static_cast<uint32_t>(m_updateBytes);
        memcpy(m_updates + m_updateBytes, &m_set, sizeof(Set));
        m_updateBytes += sizeof(Set);
        HoldSet(m_set);
        for (int32_t i = 0; i < m_pass.writtenCount; ++i) {
            GLBuffer* b = m_pass.written[i].buffer;
            Command& u = Record(kOpUpdate);
            u.buffer = b;
            u.a = static_cast<uint32_t>(m_updateBytes);
            memcpy(m_updates + m_updateBytes, b->shadow, b->desc.byteWidth);
            m_updateBytes += b->desc.byteWidth;
            b->updateRef = m_recordSerial;
        }
    }

    // The state objects a kept state names stay while it is kept.
    template <typename Fn>
    static void EachStateObject(const Set& s, Fn fn) {
        if (s.blend) fn(s.blend);
        if (s.depthState) fn(s.depthState);
        if (s.raster) fn(s.raster);
        for (GLSampler* k : s.sampler)
            if (k) fn(k);
    }
    static void HoldSet(const Set& s) {
        EachStateObject(s, [](auto* o) { o->AddRef(); });
    }
    static void ReleaseSet(const Set& s) {
        EachStateObject(s, [](auto* o) { o->Release(); });
    }
    // Carries out a kept state (all but the targets).
    void ExecSet(const Set& s) {
        ExecBlend(s.blend, s.blendFactor, s.sampleMask);
        ExecDepthState(s.depthState, s.stencilRef);
        ExecRaster(s.raster);
        ExecViewport(s.viewport);
        ExecScissor(s.scissor);
        ExecVertexBuffer(s.vertexBuffer, s.stride, s.offset);
        m_topology = Topology(s.topology);
        ExecLayout(s.layout);
        ExecVertexShader(s.vs);
        ExecPixelShader(s.ps);
        for (uint32_t i = 0; i < 2 * kMaxBindings; ++i)
            glBindBufferBase(GL_UNIFORM_BUFFER, i, s.constants[i] ? s.constants[i]->name : 0);
        for (uint32_t i = 0; i < kStages; ++i) {
            ExecStage(i, s.stage[i]);
            glBindSampler(i, s.sampler[i] ? s.sampler[i]->name : 0);
        }
    }

    // The targets whose passes over what they held are checked for
    // changing nothing: single-sampled 8-bit colour textures small enough
    // that reading them back twice costs little.
    bool Checkable(const GLTexture* t) const {
        return t && t->target == GL_TEXTURE_2D && t != m_backBuffer &&
               (t->info->format == kFormat_R8G8B8A8_UNORM || t->info->format == kFormat_B8G8R8A8_UNORM) &&
               uint64_t(t->desc.width) * t->desc.height <= kMostCheckedTexels;
    }
    // Whether the next draw may write the depth texture or the stencil.
    bool WritesDepthOrStencil() const {
        const GPUDepthStencilDesc d = m_set.depthState ? m_set.depthState->desc : GPUDepthStencilDesc{};
        return (d.depthEnable && d.depthWriteMask == kDepthWrite_All) || d.stencilEnable;
    }
    // Carries out the recorded pass into t in full, and tells whether it
    // left every texel of t as it found it.
    bool ReplayChecked(GLTexture* t) {
        const size_t bytes = size_t(t->desc.width) * t->desc.height * 4;
        if (2 * bytes > m_checkedBytes) {
            void* grown = MM_REALLOC(m_checked, 2 * bytes);
            if (!grown) {
                Replay(true);
                return false;
            }
            m_checked = static_cast<uint8_t*>(grown);
            m_checkedBytes = 2 * bytes;
        }
        ReadTexels(t, m_checked);
        Replay(true);
        ReadTexels(t, m_checked + bytes);
        return memcmp(m_checked, m_checked + bytes, bytes) == 0;
    }
    // The texels of an 8-bit colour texture as they are stored.
    void ReadTexels(GLTexture* t, uint8_t* out) {
        Settle(t);
        // The rasterizer may still be drawing into it (see CopySubresourceRegion).
        glFinish();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FboOf(t));
        glReadPixels(0, 0, static_cast<GLsizei>(t->desc.width), static_cast<GLsizei>(t->desc.height), GL_BGRA,
                     GL_UNSIGNED_BYTE, out);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
    }

    // Carries out what is recorded (what waits first); the rest of the pass
    // is carried out as it comes.
    void StopRecording() {
        FlushWaiting();
        if (!m_pass.recording) return;
        Replay(true);
        m_pass.broken = true;
    }
    // A call outside a pass's commands.
    void Interrupt() {
        if (!m_pass.target) {
            FlushWaiting();
            return;
        }
        StopRecording();
        m_pass.broken = true;
    }

    // Whether the call at hand is recorded: a pass grown too long is carried out as it comes.
    bool Recording() {
        if (m_pass.recording && m_commandCount >= kMostCommands) StopRecording();
        return m_pass.recording;
    }
    // Room for the longest recordings (the recording pass's, the waiting
    // one's and the one a target owes), made once.
    bool Reserve() {
        for (Command** c : {&m_commands, &m_waiting.commands, &m_owed.commands})
            if (!*c) *c = static_cast<Command*>(MM_ALLOC(sizeof(Command) * kMostCommands, false));
        for (uint8_t** u : {&m_updates, &m_waiting.updates, &m_owed.updates})
            if (!*u) *u = static_cast<uint8_t*>(MM_ALLOC(kMostUpdateBytes, false));
        return m_commands && m_updates && m_waiting.commands && m_waiting.updates && m_owed.commands &&
               m_owed.updates;
    }
    Command& Record(Op op) {
        Command& c = m_commands[m_commandCount++];
        c = Command{};
        c.op = op;
        return c;
    }

    // Carries out the recorded commands: all of them into the pass's target,
    // or (whole false) those that change no texels. A merged pass first goes
    // back to the state and contents it began with. With into, the draws and
    // the clears of the pass's colour target go there instead, with no depth
    // texture bound (the draws test none), and the clears of the depth
    // texture are carried out unless into is the colour target itself (the
    // pass drawn again for the pixels its target owes, its depth cleared
    // already); keep leaves the recording as it is.
    void Replay(bool whole, GLTexture* into = nullptr, bool keep = false) {
        m_pass.recording = false;
        if (whole) {
            GLTexture* colour[kMaxTargets] = {into ? into : m_pass.target};
            ExecTargets(colour, into ? nullptr : m_pass.depth);
        }
        if (m_pass.merged) {
            ExecSet(m_pass.begin);
            for (int32_t i = 0; i < m_pass.writtenCount; ++i)
                ExecUpdate(m_pass.written[i].buffer, m_updates + m_pass.written[i].begin);
        }
        for (int32_t i = 0; i < m_commandCount; ++i) {
            const Command& c = m_commands[i];
            switch (c.op) {
                case kOpBlend: ExecBlend(c.blend, c.f, c.a); break;
                case kOpDepthState: ExecDepthState(c.depthState, c.a); break;
                case kOpRaster: ExecRaster(c.raster); break;
                case kOpViewport: ExecViewport(GPUViewport{c.f[0], c.f[1], c.f[2], c.f[3], c.f[4], c.f[5]}); break;
                case kOpScissor: ExecScissor(c.rect); break;
                case kOpVertexBuffer: ExecVertexBuffer(c.buffer, c.a, c.b); break;
                case kOpTopology: m_topology = Topology(c.a); break;
                case kOpLayout: ExecLayout(c.layout); break;
                case kOpVertexShader: ExecVertexShader(c.vs); break;
                case kOpPixelShader: ExecPixelShader(c.ps); break;
                case kOpConstants: glBindBufferBase(GL_UNIFORM_BUFFER, c.a, c.buffer ? c.buffer->name : 0); break;
                case kOpStage: ExecStage(c.a, c.texture); break;
                case kOpSampler: glBindSampler(c.a, c.sampler ? c.sampler->name : 0); break;
                case kOpUpdate: ExecUpdate(c.buffer, m_updates + c.a); break;
                case kOpSetState: {
                    Set kept;
                    memcpy(&kept, m_updates + c.a, sizeof kept);
                    ExecSet(kept);
                    break;
                }
                case kOpClear:
                    if (whole) ExecClear(into && c.texture == m_pass.target ? into : c.texture, c.f);
                    break;
                case kOpClearDepth:
                    if (whole && (!into || into != m_pass.target))
                        ExecClearDepth(c.texture, c.a, c.f[0], static_cast<uint8_t>(c.b));
                    break;
                case kOpDraw:
                    if (whole) ExecDraw(c.a, c.b);
                    break;
            }
        }
        if (!keep) DropRecording();
    }
    // The recording's references go last: what they free is no longer set.
    void DropRecording() {
        const int32_t count = m_commandCount;
        m_commandCount = 0;
        m_updateBytes = 0;
        m_pass.recording = false;
        ReleaseHeld(count);
        if (m_pass.beginHeld) {
            m_pass.beginHeld = false;
            ReleaseSet(m_pass.begin);
        }
    }
    void ReleaseHeld(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            const Command& c = m_commands[i];
            if (c.op == kOpSetState) {
                Set kept;
                memcpy(&kept, m_updates + c.a, sizeof kept);
                ReleaseSet(kept);
                continue;
            }
            GPUObject* held = c.op == kOpBlend        ? static_cast<GPUObject*>(c.blend)
                              : c.op == kOpDepthState ? static_cast<GPUObject*>(c.depthState)
                              : c.op == kOpRaster     ? static_cast<GPUObject*>(c.raster)
                              : c.op == kOpSampler    ? static_cast<GPUObject*>(c.sampler)
                                                      : nullptr;
            if (held) held->Release();
        }
    }

    // Adds a draw and everything it reads to the pass's hash; false when
    // that cannot be known (the pass is then carried out as it comes).
    bool HashDraw(uint32_t count, uint32_t start) {
        if (m_commandCount >= kMostCommands) return false;
        const Set& s = m_set;
        uint64_t h = Mix(Mix(Mix(m_pass.hash, kOpDraw), count), start);
        h = Mix(Mix(Mix(Mix(h, s.topology), s.vs->uid), s.ps->uid), s.layout->uid);
        h = Mix(h, s.stride);
        GLBuffer* vb = s.vertexBuffer;
        if (vb->contentKnown) {
            h = Mix(Mix(h, vb->contentHash), s.offset);
        } else {
            // The bytes the draw reads, as the mapping left them, wherever they are.
            if (m_mapped == vb) return false;
            const uint64_t begin = s.offset + static_cast<uint64_t>(start) * s.stride;
            uint64_t bytes = static_cast<uint64_t>(count) * s.stride;
            if (begin >= vb->desc.byteWidth) return false;
            bytes = std::min<uint64_t>(bytes, vb->desc.byteWidth - begin);
            m_pass.hashedBytes += bytes;
            if (m_pass.hashedBytes > kMostHashedBytes) return false;
            if (bytes > m_scratchBytes) {
                void* grown = MM_REALLOC(m_scratch, bytes);
                if (!grown) return false;
                m_scratch = static_cast<uint8_t*>(grown);
                m_scratchBytes = bytes;
            }
            glBindBuffer(GL_COPY_READ_BUFFER, vb->name);
            glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(begin), static_cast<GLsizeiptr>(bytes),
                               m_scratch);
            glBindBuffer(GL_COPY_READ_BUFFER, 0);
            h = MixBytes(h, m_scratch, bytes);
        }
        h = Mix(h, s.blend ? s.blend->key : 0);
        for (int i = 0; i < 4; ++i) h = MixFloat(h, s.blendFactor[i]);
        h = Mix(Mix(Mix(h, s.sampleMask), s.depthState ? s.depthState->key : 0), s.stencilRef);
        h = Mix(h, s.raster ? s.raster->key : 0);
        const GPUViewport& v = s.viewport;
        const float port[6] = {v.x, v.y, v.width, v.height, v.minDepth, v.maxDepth};
        for (float f : port) h = MixFloat(h, f);
        h = Mix(Mix(Mix(Mix(h, uint32_t(s.scissor.left)), uint32_t(s.scissor.top)), uint32_t(s.scissor.right)),
                uint32_t(s.scissor.bottom));
        for (GLBuffer* b : s.constants) h = Mix(h, b ? b->contentHash : 0);
        for (uint32_t i = 0; i < kStages; ++i) {
            const GLTexture* t = s.stage[i];
            h = Mix(Mix(h, t ? t->uid : 0), t ? t->version : 0);
            h = Mix(h, s.sampler[i] ? s.sampler[i]->key : 0);
        }
        m_pass.hash = h;
        return true;
    }


    static GLenum Usage(uint32_t usage) {
        return usage == kUsage_Dynamic ? GL_STREAM_DRAW : usage == kUsage_Staging ? GL_STREAM_READ : GL_STATIC_DRAW;
    }

    // On software rasterizers the window's pixels are blue, green, red and
    // a fourth byte, and only a blit between textures of one layout is a
    // plain copy: any other is a textured pass over every pixel, several
    // times the cost. The 8-bit colour targets are kept in the window's
    // layout there, so the copies of a frame into the back buffer and into
    // the window are copies. The unsized format lets the driver take the
    // layout of the pixels it is given; uploads and read-backs convert as
    // for any other layout. Textures that are only sampled keep their own
    // layout: a software rasterizer's general sampling path (a game shader's
    // sample with an implicit level) reads that layout wrongly, giving
    // swapped red and blue and lost alpha over parts of a quad.
    bool StoredAsWindow(const FormatInfo& f, uint32_t bindFlags) const {
        return m_software && (bindFlags & kBind_RenderTarget) &&
               (f.format == kFormat_R8G8B8A8_UNORM || f.format == kFormat_B8G8R8A8_UNORM);
    }
    static void AllocateAsWindow(GLint level, GLsizei width, GLsizei height) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }

    static void SetUnpackPitch(uint32_t rowPitch, uint32_t bytes) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch && bytes ? static_cast<GLint>(rowPitch / bytes) : 0);
    }

    void WindowSize(int32_t* width, int32_t* height) {
        if (*width > 0 && *height > 0) return;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        if (*width <= 0) *width = w > 0 ? w : 1;
        if (*height <= 0) *height = h > 0 ? h : 1;
    }

    // Creating or updating a texture binds it on unit 0; stage 0 gets its own back.
    void RebindStageTexture(GLenum target) {
        GLTexture* t = m_stageTexture[0];
        glBindTexture(target, t && t->target == target ? t->name : 0);
    }

    GLuint FboOf(GLTexture* t) {
        if (IsWindow(t)) return 0;
        if (!t->fbo) {
            glGenFramebuffers(1, &t->fbo);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, t->IsDepth() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0,
                                   t->target, t->name, 0);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        }
        return t->fbo;
    }

    // Before every pixel of t is replaced (or t goes): the back buffer
    // forgets what it stood for, and a texture its pixels still wait in
    // hands them over first.
    void ReplaceWhole(GLTexture* t) {
        if (t == m_backBuffer) {
            m_backFrom = nullptr;
            m_backInWindow = false;
        } else if (t && t == m_backFrom) {
            SettleBackBuffer();
        }
    }
    // Gives the back buffer the pixels it stands for before t, the back
    // buffer or the texture its pixels wait in, is read or written.
    void Settle(GLTexture* t) {
        if (!t) return;
        if (t->clearPending) ClearNow(t);
        if (t->depthClearFlags) ClearDepthNow(t);
        if ((m_backFrom || m_backInWindow) && (t == m_backBuffer || t == m_backFrom)) SettleBackBuffer();
    }
    void ClearDepthNow(GLTexture* t) {
        const uint32_t flags = t->depthClearFlags;
        t->depthClearFlags = 0;
        --m_pendingClears;
        // Through the draw framebuffer when the texture is its depth: a
        // software rasterizer ends its batch of work at every change of
        // framebuffer, and wakes all its threads for each batch.
        const bool attached = t == DrawDepth();
        if (!attached) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FboOf(t));
            ++m_counts.targetChanges;
        }
        CountClear(t, t->desc.width, t->desc.height);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        const GLint stencil = t->clearStencil;
        if (flags == (kClear_Depth | kClear_Stencil))
            glClearBufferfi(GL_DEPTH_STENCIL, 0, t->clearDepth, stencil);
        else if (flags & kClear_Depth)
            glClearBufferfv(GL_DEPTH, 0, &t->clearDepth);
        else
            glClearBufferiv(GL_STENCIL, 0, &stencil);
        if (!attached) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        m_dirty |= kDirtyDepth | kDirtyRaster;
    }
    void SetClear(GLTexture* t, const float rgba[4]) {
        if (!t->clearPending) ++m_pendingClears;
        t->clearPending = true;
        t->clearOver = 0;
        for (int i = 0; i < 4; ++i) t->clearColour[i] = rgba[i];
    }
    void DropClear(GLTexture* t) {
        if (!t->clearPending) return;
        t->clearPending = false;
        --m_pendingClears;
    }
    void ClearNow(GLTexture* t) {
        DropClear(t);
        const GLint buffer = BeginClear(t, false);
        glClearBufferfv(GL_COLOR, buffer, t->clearColour);
        CountClear(t, t->desc.width, t->desc.height);
        EndClear(t);
    }
    // The draw buffer a colour clear of t goes to, all channels written and
    // the scissor test as asked. A texture that is one of the draw
    // framebuffer's targets is cleared there: no change of framebuffer (see
    // ClearDepthNow); any other through a framebuffer of its own, bound until
    // EndClear.
    GLint BeginClear(GLTexture* t, bool scissored) {
        GLint buffer = -1;
        for (int32_t i = 0; i < kMaxTargets && buffer < 0; ++i)
            if (DrawColour(i) == t) buffer = i;
        if (buffer < 0) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FboOf(t));
            ++m_counts.targetChanges;
        }
        if (scissored)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return buffer < 0 ? 0 : buffer;
    }
    void EndClear(const GLTexture* t) {
        bool attached = false;
        for (int32_t i = 0; i < kMaxTargets; ++i) attached = attached || DrawColour(i) == t;
        if (!attached) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        m_dirty |= kDirtyBlend | kDirtyRaster;
    }
    // Whether a clear of one format stores what a copy of it into the other
    // would: the same format, or the two 8-bit colour orders.
    static bool SameClearValues(const FormatInfo& a, const FormatInfo& b) {
        auto eightBit = [](const FormatInfo& f) {
            return f.format == kFormat_R8G8B8A8_UNORM || f.format == kFormat_B8G8R8A8_UNORM;
        };
        return &a == &b || (eightBit(a) && eightBit(b));
    }
    void SettleBackBuffer() {
        GLTexture* b = m_backBuffer;
        if (b && b->clearPending) ClearNow(b);
        if (GLTexture* s = m_backFrom) {
            if (s->clearPending) ClearNow(s);
            m_backFrom = nullptr;
            if (b) BlitNow(s, 0, 0, s->desc.width, s->desc.height, b, 0, 0, b->desc.width, b->desc.height,
                           GL_COLOR_BUFFER_BIT);
        }
        if (m_backInWindow) {
            m_backInWindow = false;
            if (!b) return;
            // The window's row 0 is the bottom; the back buffer's is the top.
            GLint bw = static_cast<GLint>(b->desc.width), bh = static_cast<GLint>(b->desc.height);
            const GLuint backFbo = FboOf(b);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backFbo);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(0, bh, bw, 0, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            m_counts.copyPixels += int64_t(bw) * bh;
            NotePass(b);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
            m_dirty |= kDirtyRaster;
        }
    }
    // Before a draw: its targets and the textures it samples.
    void SettleForDraw() {
        for (int32_t i = 0; i < kMaxTargets; ++i) Settle(DrawColour(i));
        for (uint32_t i = 0; i < kStages; ++i) Settle(m_stageTexture[i]);
        // A depth texture no test reads is left as it is.
        GLTexture* depth = DrawDepth();
        if (depth && depth->depthClearFlags) {
            const GPUDepthStencilDesc* d = m_depthState ? &m_depthState->desc : nullptr;
            if (!d || d->depthEnable || d->stencilEnable) ClearDepthNow(depth);
        }
    }

    void Blit(GLTexture* s, uint32_t sx0, uint32_t sy0, uint32_t sx1, uint32_t sy1, GLTexture* d, uint32_t dx0,
              uint32_t dy0, uint32_t dx1, uint32_t dy1, GLbitfield mask) {
        Settle(s);
        Settle(d);
        BlitNow(s, sx0, sy0, sx1, sy1, d, dx0, dy0, dx1, dy1, mask);
    }
    void BlitNow(GLTexture* s, uint32_t sx0, uint32_t sy0, uint32_t sx1, uint32_t sy1, GLTexture* d, uint32_t dx0,
                 uint32_t dy0, uint32_t dx1, uint32_t dy1, GLbitfield mask) {
        // Both framebuffers first: making one binds the read framebuffer.
        const GLuint readFbo = FboOf(s), drawFbo = FboOf(d);
        ++m_counts.targetChanges;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
        glDisable(GL_SCISSOR_TEST);
        // The window's rows count from its bottom: its rectangle is turned
        // over, which the blit carries out as a plain copy.
        auto row = [this](const GLTexture* t, uint32_t y) {
            return IsWindow(t) ? WindowRow(static_cast<GLint>(y)) : static_cast<GLint>(y);
        };
        glBlitFramebuffer(static_cast<GLint>(sx0), row(s, sy0), static_cast<GLint>(sx1), row(s, sy1),
                          static_cast<GLint>(dx0), row(d, dy0), static_cast<GLint>(dx1), row(d, dy1), mask,
                          GL_NEAREST);
        m_counts.copyPixels += int64_t(dx1 - dx0) * int64_t(dy1 - dy0);
        NotePass(d);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        m_dirty |= kDirtyRaster;
    }

    // The device-wide attribute location of an input name; -1 when all are taken.
    int32_t LocationOf(const char* name) {
        for (int32_t i = 0; i < m_locationCount; ++i)
            if (!strcmp(m_locations[i], name)) return i;
        if (m_locationCount == kMaxAttributes) return -1;
        CopyName(m_locations[m_locationCount], name);
        return m_locationCount++;
    }

    GPUResult CompileShader(const GPUShaderSource& source, GLenum kind, GLShaderCommon* s) {
        if (!source.text || source.bufferCount < 0 || source.bufferCount > kMaxBindings || source.samplerCount < 0 ||
            source.samplerCount > kMaxBindings)
            return kGPU_E_INVALIDARG;
        for (int32_t i = 0; i < source.bufferCount; ++i) {
            if (!source.buffers[i].name || source.buffers[i].slot < 0 || source.buffers[i].slot >= kMaxBindings)
                return kGPU_E_INVALIDARG;
            CopyName(s->buffers[i].name, source.buffers[i].name);
            s->buffers[i].slot = source.buffers[i].slot;
        }
        s->bufferCount = source.bufferCount;
        for (int32_t i = 0; i < source.samplerCount; ++i) {
            if (!source.samplers[i].name || source.samplers[i].slot < 0 ||
                source.samplers[i].slot >= static_cast<int32_t>(kStages))
                return kGPU_E_INVALIDARG;
            CopyName(s->samplers[i].name, source.samplers[i].name);
            s->samplers[i].slot = source.samplers[i].slot;
        }
        s->samplerCount = source.samplerCount;

        size_t length = source.length ? source.length : strlen(source.text);
        const char* text = source.text;
        const char* lineEnd = static_cast<const char*>(memchr(text, '\n', length));
        if (length < 8 || strncmp(text, "#version", 8) != 0 || !lineEnd) return kGPU_E_INVALIDARG;
        size_t firstLine = static_cast<size_t>(lineEnd - text) + 1;
        const GLchar* parts[4];
        GLint lengths[4];
        int count = 0;
        parts[count] = text;
        lengths[count++] = static_cast<GLint>(firstLine);
        if (kind == GL_VERTEX_SHADER) {
            parts[count] = kVertexPrologue;
            lengths[count++] = static_cast<GLint>(sizeof kVertexPrologue - 1);
        }
        parts[count] = text + firstLine;
        lengths[count++] = static_cast<GLint>(length - firstLine);
        if (kind == GL_VERTEX_SHADER) {
            parts[count] = kVertexEpilogue;
            lengths[count++] = static_cast<GLint>(sizeof kVertexEpilogue - 1);
        }
        s->name = glCreateShader(kind);
        glShaderSource(s->name, count, parts, lengths);
        glCompileShader(s->name);
        GLint ok = 0;
        glGetShaderiv(s->name, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024];
            glGetShaderInfoLog(s->name, sizeof log, nullptr, log);
            DebugConsole_Output("%s shader compilation failed:\n%s\n", kind == GL_VERTEX_SHADER ? "Vertex" : "Pixel",
                                log);
            return kGPU_E_FAIL;
        }
        return kGPU_OK;
    }

    // The vertex shader's inputs, read from its declarations "in <type>
    // in_<SEMANTIC><index>". The source, not the linked program: GL drops
    // inputs that feed nothing the pixel shader reads, and those must still
    // get their own locations.
    GPUResult ReadInputs(GLVertexShader* vs, const GPUShaderSource& source) {
        size_t length = source.length ? source.length : strlen(source.text);
        const char* text = source.text;
        auto identChar = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        };
        // The two words before position i, skipping blanks.
        auto previousWord = [&](size_t end, size_t* startOut) -> size_t {
            while (end > 0 && !identChar(text[end - 1])) {
                if (text[end - 1] != ' ' && text[end - 1] != '\t' && text[end - 1] != '\n' && text[end - 1] != '\r')
                    return 0;
                --end;
            }
            size_t start = end;
            while (start > 0 && identChar(text[start - 1])) --start;
            *startOut = start;
            return end - start;
        };
        for (size_t i = 0; i + 3 < length; ++i) {
            if (strncmp(text + i, "in_", 3) != 0 || (i > 0 && identChar(text[i - 1]))) continue;
            size_t end = i;
            while (end < length && identChar(text[end])) ++end;
            size_t typeStart = 0, inStart = 0;
            size_t typeLen = previousWord(i, &typeStart);
            size_t inLen = typeLen ? previousWord(typeStart, &inStart) : 0;
            if (inLen != 2 || strncmp(text + inStart, "in", 2) != 0) {
                i = end;
                continue;
            }
            char name[kNameChars];
            if (end - i >= kNameChars || vs->inputCount == kMaxAttributes) return kGPU_E_INVALIDARG;
            memcpy(name, text + i, end - i);
            name[end - i] = 0;
            int32_t location = LocationOf(name);
            if (location < 0) return kGPU_E_INVALIDARG;
            bool known = false;
            for (int32_t k = 0; k < vs->inputCount; ++k) known = known || vs->inputs[k].location == location;
            if (!known) {
                ShaderInput& in = vs->inputs[vs->inputCount++];
                CopyName(in.name, name);
                in.location = location;
                in.integer = text[typeStart] == 'i' || text[typeStart] == 'u';  // int, uint, ivecN, uvecN
            }
            i = end;
        }
        return kGPU_OK;
    }

    // A vertex shader links with a bare pixel shader, so errors of its own
    // show at creation; its inputs must all be named in_<SEMANTIC><index>.
    GPUResult CheckLinks(GLVertexShader* vs) {
        GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
        const GLchar* text = kProbeFragment;
        glShaderSource(fs, 1, &text, nullptr);
        glCompileShader(fs);
        GLuint program = glCreateProgram();
        glAttachShader(program, vs->name);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0, count = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        GPUResult result = kGPU_OK;
        if (!ok) {
            char log[1024];
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            DebugConsole_Output("Vertex shader link failed:\n%s\n", log);
            result = kGPU_E_FAIL;
        } else {
            glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
            for (GLint i = 0; i < count; ++i) {
                char name[kNameChars];
                GLint size = 0;
                GLenum type = 0;
                glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
                if (!strncmp(name, "gl_", 3)) continue;
                bool declared = false;
                for (int32_t k = 0; k < vs->inputCount; ++k) declared = declared || !strcmp(vs->inputs[k].name, name);
                if (!declared) {
                    DebugConsole_Output("Vertex shader input %s is not named in_<SEMANTIC><index>\n", name);
                    result = kGPU_E_INVALIDARG;
                    break;
                }
            }
        }
        glDeleteProgram(program);
        glDeleteShader(fs);
        return result;
    }

    GLuint ProgramFor(GLVertexShader* vs, GLPixelShader* ps) {
        for (int32_t i = 0; i < m_programCount; ++i)
            if (m_programs[i].vs == vs && m_programs[i].ps == ps) return m_programs[i].program;
        GLuint program = glCreateProgram();
        glAttachShader(program, vs->name);
        glAttachShader(program, ps->name);
        for (int32_t i = 0; i < vs->inputCount; ++i)
            glBindAttribLocation(program, static_cast<GLuint>(vs->inputs[i].location), vs->inputs[i].name);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024];
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            DebugConsole_Output("Shader link failed:\n%s\n", log);
            glDeleteProgram(program);
            return 0;
        }
        glUseProgram(program);
        const GLShaderCommon* stages[2] = {vs, ps};
        for (int stage = 0; stage < 2; ++stage) {
            const GLShaderCommon* s = stages[stage];
            for (int32_t i = 0; i < s->bufferCount; ++i) {
                GLuint block = glGetUniformBlockIndex(program, s->buffers[i].name);
                if (block != GL_INVALID_INDEX)
                    glUniformBlockBinding(program, block,
                                          static_cast<GLuint>(s->buffers[i].slot + (stage ? kMaxBindings : 0)));
            }
            for (int32_t i = 0; i < s->samplerCount; ++i) {
                GLint location = glGetUniformLocation(program, s->samplers[i].name);
                if (location >= 0) glUniform1i(location, s->samplers[i].slot);
            }
        }
        if (m_programCount == m_programCapacity) {
            int32_t capacity = m_programCapacity ? m_programCapacity * 2 : 16;
            void* grown = MM_REALLOC(m_programs, sizeof(ProgramEntry) * static_cast<size_t>(capacity));
            if (!grown) {
                glDeleteProgram(program);
                return 0;
            }
            m_programs = static_cast<ProgramEntry*>(grown);
            m_programCapacity = capacity;
        }
        m_programs[m_programCount++] = ProgramEntry{vs, ps, program};
        return program;
    }

    bool ApplyState() {
        if (m_dirty & kDirtyProgram) {
            GLuint program = ProgramFor(m_vs, m_ps);
            if (!program) return false;
            if (program != m_appliedProgram) glUseProgram(program);
            m_appliedProgram = program;
            m_dirty &= ~kDirtyProgram;
        }
        if (m_dirty & kDirtyLayout) {
            GLInputLayout* l = m_layout;
            if (l != m_appliedLayout) glBindVertexArray(l->vao);
            m_appliedLayout = l;
            if (l->pointedBuffer != m_vertexBuffer->id || l->pointedStride != m_stride ||
                l->pointedOffset != m_offset) {
                glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer->name);
                for (int32_t i = 0; i < l->count; ++i) {
                    const LayoutAttribute& a = l->attributes[i];
                    const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(m_offset + a.offset));
                    if (a.integer)
                        glVertexAttribIPointer(static_cast<GLuint>(a.location), a.components, a.type,
                                               static_cast<GLsizei>(m_stride), at);
                    else
                        glVertexAttribPointer(static_cast<GLuint>(a.location), a.components, a.type,
                                              a.normalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(m_stride), at);
                }
                l->pointedBuffer = m_vertexBuffer->id;
                l->pointedStride = m_stride;
                l->pointedOffset = m_offset;
            }
            m_dirty &= ~kDirtyLayout;
        }
        if (m_dirty & kDirtyBlend) {
            GPUBlendDesc d = m_blend ? m_blend->desc : GPUBlendDesc{};
            const GPUTargetBlendDesc& t = d.target;
            if (t.blendEnable) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(BlendFactor(t.srcBlend), BlendFactor(t.destBlend), BlendFactorAlpha(t.srcBlendAlpha),
                                    BlendFactorAlpha(t.destBlendAlpha));
                glBlendEquationSeparate(BlendOp(t.blendOp), BlendOp(t.blendOpAlpha));
            } else {
                glDisable(GL_BLEND);
            }
            glBlendColor(m_blendFactor[0], m_blendFactor[1], m_blendFactor[2], m_blendFactor[3]);
            glColorMask((t.writeMask & 1) != 0, (t.writeMask & 2) != 0, (t.writeMask & 4) != 0, (t.writeMask & 8) != 0);
            if (d.alphaToCoverage)
                glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            else
                glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            glSampleMaski(0, m_sampleMask);
            m_dirty &= ~kDirtyBlend;
        }
        if (m_dirty & kDirtyDepth) {
            GPUDepthStencilDesc d = m_depthState ? m_depthState->desc : GPUDepthStencilDesc{};
            // The window's own depth and stencil buffers stand for nothing:
            // drawn into without a depth texture, every test passes.
            if (m_toWindow) d.depthEnable = d.stencilEnable = false;
            if (d.depthEnable) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(CompareFunc(d.depthFunc));
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            glDepthMask(d.depthEnable && d.depthWriteMask == kDepthWrite_All ? GL_TRUE : GL_FALSE);
            if (d.stencilEnable) {
                glEnable(GL_STENCIL_TEST);
                glStencilMask(d.stencilWriteMask);
                // GL's front is the face Direct3D calls front (the winding is inverted with the y flip).
                const GPUStencilOpDesc* faces[2] = {&d.frontFace, &d.backFace};
                const GLenum glFaces[2] = {GL_FRONT, GL_BACK};
                for (int f = 0; f < 2; ++f) {
                    glStencilFuncSeparate(glFaces[f], CompareFunc(faces[f]->func), static_cast<GLint>(m_stencilRef),
                                          d.stencilReadMask);
                    glStencilOpSeparate(glFaces[f], StencilOp(faces[f]->failOp), StencilOp(faces[f]->depthFailOp),
                                        StencilOp(faces[f]->passOp));
                }
            } else {
                glDisable(GL_STENCIL_TEST);
            }
            m_dirty &= ~kDirtyDepth;
        }
        if (m_dirty & kDirtyRaster) {
            GPURasterizerDesc d = m_raster ? m_raster->desc : GPURasterizerDesc{};
            glPolygonMode(GL_FRONT_AND_BACK, d.fillMode == kFill_Wireframe ? GL_LINE : GL_FILL);
            if (d.cullMode == kCull_None) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(d.cullMode == kCull_Front ? GL_FRONT : GL_BACK);
            }
            // Negating y mirrors the winding: Direct3D's clockwise front is GL's counter-clockwise.
            glFrontFace(d.frontCounterClockwise ? GL_CW : GL_CCW);
            if (d.depthBias != 0 || d.slopeScaledDepthBias != 0.0f) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(d.slopeScaledDepthBias, static_cast<float>(d.depthBias));
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
            if (d.depthClipEnable)
                glDisable(GL_DEPTH_CLAMP);
            else
                glEnable(GL_DEPTH_CLAMP);
            if (d.scissorEnable)
                glEnable(GL_SCISSOR_TEST);
            else
                glDisable(GL_SCISSOR_TEST);
            m_dirty &= ~kDirtyRaster;
        }
        return true;
    }

    void CountClear(const GLTexture* t, uint32_t w, uint32_t h) {
        ++m_counts.clears;
        m_counts.clearPixels += int64_t(w) * h;
        NotePass(t);
    }
    // A pass: what is drawn, cleared or copied goes into another target than
    // the last such work did (or is the frame's first after a present).
    void NotePass(const GLTexture* t) {
        if (t == m_lastPass) return;
        m_lastPass = t;
        ++m_counts.passes;
    }

    SDL_Window* m_window;
    bool m_ownsWindow;
    SDL_GLContext m_context;
    uint32_t m_level;
    uint32_t m_driver;
    // The software rasterizer's own paths are taken (see GLGPUDevice_UseSoftwarePaths).
    bool m_software;
    char m_renderer[kNameChars] = {};
    GLint m_maxTexture = 0;
    GLint m_maxColourSamples = 1;
    GLint m_maxDepthSamples = 1;
    bool m_s3tc = false;
    bool m_anisotropic = false;
    bool m_clipControl = false;
    GLuint m_drawFbo = 0;
    GLuint m_fragmentQuery = 0;

    GLTexture* m_colour[kMaxTargets] = {};
    GLTexture* m_depth = nullptr;
    GLTexture* m_stageTexture[kStages] = {};
    GLTexture* m_backBuffer = nullptr;
    // A copy of a whole texture into the back buffer waits for the present,
    // which takes the pixels from that texture straight to the window: the
    // back buffer holds them only if something else touches it first. After
    // such a present the back buffer's pixels are the window's (software
    // rasterizers keep the presented frame in the window's back buffer).
    GLTexture* m_backFrom = nullptr;
    bool m_backInWindow = false;
    // The back buffer is the window's own buffer now (see ChooseBackBufferHome),
    // and the draws go into the window's framebuffer rather than m_drawFbo.
    bool m_backWindow = false;
    bool m_toWindow = false;
    // On software rasterizers the window's buffer keeps the presented frame:
    // after a present of a frame that was a clear alone into the window, the
    // back buffer's version then and the clear's colour (0: the window shows
    // no such clear), so that the next frame's same clear alone is left out.
    uint64_t m_shownClear = 0;
    float m_shownClearColour[4] = {};
    // The targets as last carried out, and the viewport and scissor in
    // Direct3D's rows (placed again when the framebuffer turns over).
    GLTexture* m_target[kMaxTargets] = {};
    GLTexture* m_targetDepth = nullptr;
    GPUViewport m_viewport;
    GPURect m_scissor;
    const GLTexture* m_lastPass = nullptr;  // the target of the last work (NotePass)
    // Colour clears wait until their textures are next used, so that a copy
    // over the whole texture makes one unneeded; a whole copy of a texture
    // that holds a clear alone passes the clear on. Depth-stencil clears wait
    // until a draw tests against the texture or it is copied. The count of
    // clears waiting.
    int32_t m_pendingClears = 0;
    GLBuffer* m_mapped = nullptr;

    GLBlend* m_blend = nullptr;
    float m_blendFactor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_sampleMask = 0xFFFFFFFFu;
    GLDepthStencil* m_depthState = nullptr;
    uint32_t m_stencilRef = 0;
    GLRasterizer* m_raster = nullptr;

    GLBuffer* m_vertexBuffer = nullptr;
    uint32_t m_stride = 0;
    uint32_t m_offset = 0;
    GLenum m_topology = GL_POINTS;
    GLInputLayout* m_layout = nullptr;
    GLInputLayout* m_appliedLayout = nullptr;
    GLVertexShader* m_vs = nullptr;
    GLPixelShader* m_ps = nullptr;
    GLuint m_appliedProgram = 0;
    uint32_t m_dirty = kDirtyAll;
    int32_t m_swapInterval = 0;
    uint64_t m_nextBufferId = 0;

    Set m_set;
    Pass m_pass;
    WaitingPass m_waiting;
    // The pass whose draws went into the window in place of its target's
    // pixels, which its target owes until they are drawn there or replaced
    // (see TakeIntoWindow), and what it reads: the textures it samples and
    // the buffers it draws from or reads constants from.
    WaitingPass m_owed;
    struct OwedBuffer {
        GLBuffer* buffer;
        bool constants;  // read as constants: its contents as the pass began are kept beside it
        bool vertices;   // drawn from
    };
    static constexpr int32_t kMostOwed = 16;
    GLTexture* m_owedTextures[kMostOwed] = {};
    int32_t m_owedTextureCount = 0;
    OwedBuffer m_owedBuffers[kMostOwed] = {};
    int32_t m_owedBufferCount = 0;
    // The window's colour buffer has 8 bits a channel, as the colour targets do.
    bool m_window8 = false;
    // The texture whose pass is being drawn into the window in its place.
    const GLTexture* m_inPlaceOf = nullptr;
    bool m_resume = false;  // the next pass is the waiting one going on
    uint32_t m_serials = 0;
    Command* m_commands = nullptr;
    int32_t m_commandCount = 0;
    uint8_t* m_updates = nullptr;  // the data of the recorded buffer updates
    size_t m_updateBytes = 0;
    uint8_t* m_scratch = nullptr;  // vertices read back for a hash
    size_t m_scratchBytes = 0;
    uint8_t* m_checked = nullptr;  // a target's texels before and after a checked pass
    size_t m_checkedBytes = 0;
    uint32_t m_recordSerial = 0;
    GLDeviceCounts m_counts;

    char m_locations[kMaxAttributes][kNameChars] = {};
    int32_t m_locationCount = 0;
    ProgramEntry* m_programs = nullptr;
    int32_t m_programCount = 0;
    int32_t m_programCapacity = 0;
};

bool Live(uint32_t serial) { return serial != 0 && serial == g_liveSerial; }

void GLTexture::Release() {
    if (--refs > 0) return;
    if (Live(serial)) {
        device->ForgetTexture(this);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (name) glDeleteTextures(1, &name);
    }
    if (cpu) MM_FREE(cpu);
    delete this;
}

void GLShaderView::Release() {
    texture->Release();
    delete this;
}
void GLTargetView::Release() {
    texture->Release();
    delete this;
}
void GLDepthView::Release() {
    texture->Release();
    delete this;
}

void GLBuffer::Release() {
    if (Live(serial)) {
        device->ForgetBuffer(this);
        glDeleteBuffers(1, &name);
    }
    if (shadow) MM_FREE(shadow);
    delete this;
}

// State objects hold no GL names; only a live device can still point at one.
void GLBlend::Release() {
    if (--refs > 0) return;
    if (Live(serial)) device->ForgetState(this);
    delete this;
}
void GLDepthStencil::Release() {
    if (--refs > 0) return;
    if (Live(serial)) device->ForgetState(this);
    delete this;
}
void GLRasterizer::Release() {
    if (--refs > 0) return;
    if (Live(serial)) device->ForgetState(this);
    delete this;
}

void GLSampler::Release() {
    if (--refs > 0) return;
    if (Live(serial)) {
        device->ForgetSampler(this);
        glDeleteSamplers(1, &name);
    }
    delete this;
}

void GLVertexShader::Release() {
    if (Live(serial)) {
        device->ForgetShader(this);
        if (name) glDeleteShader(name);
    }
    delete this;
}
void GLPixelShader::Release() {
    if (Live(serial)) {
        device->ForgetShader(this);
        if (name) glDeleteShader(name);
    }
    delete this;
}

void GLInputLayout::Release() {
    if (Live(serial)) {
        device->ForgetLayout(this);
        glDeleteVertexArrays(1, &vao);
    }
    delete this;
}

}  // namespace

void GLGPUDevice_SetWindow(SDL_Window* window) { g_window = window; }
void GLGPUDevice_UseSoftwarePaths(bool on) { g_softwarePaths = on; }
SDL_Window* GLGPUDevice_Window() { return g_window; }

GPUResult GLGPUDevice_Factory(uint32_t driverType, const uint32_t* levels, int32_t levelCount, IGPUDevice** device,
                              uint32_t* levelOut) {
    if (!device) return kGPU_E_INVALIDARG;
    *device = nullptr;
    if (!levels || levelCount <= 0) {
        levels = kGPUDefaultLevels;
        levelCount = kGPUDefaultLevelCount;
    }
    for (int32_t i = 0; i < levelCount; ++i)
        if (!GPUFeatureLevel_Known(levels[i])) return kGPU_E_INVALIDARG;
    if (driverType != kDriver_Hardware && driverType != kDriver_Warp) return kGPU_E_INVALIDARG;
    if (g_liveSerial) return kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE;  // one device owns the context at a time

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return kGPU_E_FAIL;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = g_window;
    bool owns = false;
    if (!window) {
        window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        owns = true;
    }
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        if (owns && window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return kGPU_E_FAIL;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    uint32_t driver = IsSoftwareRenderer(renderer) ? kDriver_Warp : kDriver_Hardware;
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    uint32_t top = LevelForMaxTexture(maxTexture);
    uint32_t level = 0;
    for (int32_t i = 0; i < levelCount && !level; ++i)
        if (levels[i] <= top) level = levels[i];
    if (driver != driverType || !level) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        if (owns) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return kGPU_E_FAIL;
    }
    GLDevice* made = new GLDevice(window, owns, context, level, driver);
    *device = made;
    if (levelOut) *levelOut = level;
    return kGPU_OK;
}

bool GLGPUDevice_ReadWindow(IGPUDevice* device, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out) {
    GLDevice* d = dynamic_cast<GLDevice*>(device);
    return d && d->ReadWindow(x, y, width, height, out);
}

bool GLGPUDevice_CountFragments(IGPUDevice* device, bool on) {
    GLDevice* d = dynamic_cast<GLDevice*>(device);
    return d && d->CountFragments(on);
}

bool GLGPUDevice_BackBufferInWindow(IGPUDevice* device) {
    GLDevice* d = dynamic_cast<GLDevice*>(device);
    return d && d->BackBufferInWindow();
}

bool GLGPUDevice_ReadCounts(IGPUDevice* device, GLDeviceCounts* out) {
    GLDevice* d = dynamic_cast<GLDevice*>(device);
    if (!d || !out) return false;
    *out = d->Counts();
    return true;
}

const char* GLGPUDevice_Renderer(IGPUDevice* device) {
    GLDevice* d = dynamic_cast<GLDevice*>(device);
    return d ? d->Renderer() : "";
}
