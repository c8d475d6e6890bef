// The OpenGL 3.3 core device: see GLGPUDevice.h for the conventions it keeps.
// It carries every command out in plain GL; which commands are carried out
// now, held, left out or drawn into the window instead is its pass plan's
// to say (GLPassPlan.h).
#include "host/gl/GLGPUDevice.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "host/gl/GLDrawState.h"
#include "host/gl/GLObjects.h"
#include "host/gl/GLPassPlan.h"
#include "host/gl/SDLWindowPlacement.h"
#include "host/gl/SDLWindowServer.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#endif

namespace glgpu {

namespace {

// The window that the next device draws into, set by GLGPUDevice_SetWindow. While it is null,
// GLGPUDevice_Factory makes a hidden 64 x 64 window instead, and the device then owns that one and
// destroys it.
SDL_Window* g_window = nullptr;
char g_windowRefused[384] = "";  // what the server refused as g_window was made
// Read once per device, in the constructor's initialiser list, together with the driver type.
// Changing it later has no effect on the device that exists, because m_software keeps the answer.
bool g_softwarePaths = true;
bool g_knowWindowBuffer = true;
// The context version asked for: the device's shaders are written for 3.3 core.
int g_contextMajor = 3;
// Both numbers go into SDL's attributes in GLGPUDevice_AskWindowFormat and into the failure text
// of the factory, so a refused context is reported with the version that was really asked for.
int g_contextMinor = 3;
// The serial of the device that owns the context now; objects of an older
// device free their memory only.
uint32_t g_liveSerial = 0;
// Serials begin at 1 because 0 has a meaning of its own: in g_liveSerial it says that no device
// exists, and Live refuses an object whose serial is 0.
uint32_t g_nextSerial = 1;
uint64_t g_nextStamp = 1;

}  // namespace

// Stamps rise by one for each call and begin at 1, so two calls give different values, a later
// call gives the larger one, and 0 is free to mean that no stamp was taken.
uint64_t NewStamp() { return g_nextStamp++; }

// A linked shader pair.
struct ProgramEntry {
    // The two pointers are the key of a cached program and hold no reference on the shaders.
    // ForgetShader must remove the entry before a shader's memory is freed, or a new shader at the
    // same address would find the program of the old one.
    GLVertexShader* vs;
    GLPixelShader* ps;
    GLuint program;
};

namespace {

// Each row gives the engine format, GL's internal format, the transfer format and type, the bytes
// of a texel and the bytes of a 4 x 4 block. Plain formats have 0 block bytes, compressed ones 0
// texel bytes, and the code tells the two kinds apart by blockBytes. The two 8-bit colour orders
// share GL_RGBA8 and differ in the transfer format, so GL swaps red and blue at upload and
// read-back.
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
    // Null marks a format this device cannot store. CreateTexture2D and
    // CheckMultisampleQualityLevels answer it with an invalid argument, so code that holds a
    // texture can rely on its info being set.
    return nullptr;
}

// Whether every texel of w x h 8-bit colour texels, rows `pitch` bytes
// apart (0: packed), has alpha 1.
bool AllOpaque(const void* data, uint32_t w, uint32_t h, uint32_t pitch) {
    // Alpha is the last of the four bytes in RGBA as well as in BGRA order, so starting at byte 3
    // and stepping by 4 serves both. The padding between w * 4 and the pitch is not looked at. For
    // 2 texels the bytes tested in a row are 3 and 7.
    const uint8_t* row = static_cast<const uint8_t*>(data);
    if (pitch == 0) pitch = w * 4;
    for (uint32_t y = 0; y < h; ++y, row += pitch)
        for (uint32_t x = 3; x < w * 4; x += 4)
            if (row[x] != 0xFF) return false;
    return true;
}

uint32_t LevelBytes(const FormatInfo& f, uint32_t w, uint32_t h) {
    // Sizes are rounded up to whole blocks. A 10 x 6 level in 8-byte blocks is 3 blocks by 2, so
    // 48 bytes, and a 1 x 1 level still takes one full block. Rounding down would give 0 bytes for
    // the small end of a mip chain.
    if (f.blockBytes) return ((w + 3) / 4) * ((h + 3) / 4) * f.blockBytes;
    return w * h * f.bytes;
}


// Vertices of one draw of a list (a multiple of 1, 2 and 3, so runs end on
// whole points, lines and triangles).
constexpr uint32_t kListRun = 768;

// Fields of the carried state that the next draw applies together.
constexpr GLFields kProgramFields = FieldBit(GLField::kVertexShader) | FieldBit(GLField::kPixelShader);
// Layout and vertex buffer belong together because GL's attribute pointers combine them: buffer,
// stride and base offset come from the vertex field, the offset within a vertex from the layout. A
// change of either one needs the pointers looked at again.
constexpr GLFields kLayoutFields = FieldBit(GLField::kLayout) | FieldBit(GLField::kVertices);

// The smallest fragment shader that makes a linkable program. It reads no varyings, so CheckLinks
// tests the vertex shader alone.
const char kProbeFragment[] = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(0.0); }\n";
// Appended to every vertex shader: the Direct3D clip space the source wrote,
// turned into GL's (row 0 at the top, depth 0..w to -w..w).
const char kVertexPrologue[] = "#define main engine_vertex_main\n#line 2\n";
// The source's main is renamed by the prologue's define and called from a new main. With w = 1 a
// depth of 0 becomes -1, 0.5 becomes 0 and 1 stays 1. Negating y puts the image's top at row 0 of
// the target, which is why textures need no flip elsewhere, while the window, whose rows run the
// other way, does.
const char kVertexEpilogue[] =
    "\n#undef main\n"
    "void main() {\n"
    "    engine_vertex_main();\n"
    "    gl_Position.y = -gl_Position.y;\n"
    "    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
    "}\n";

bool IsSoftwareRenderer(const char* renderer) {
    // Matched by substring, since the renderer string may carry further words around the name. A
    // null string, which glGetString gives on an error, counts as hardware.
    return renderer && (strstr(renderer, "llvmpipe") || strstr(renderer, "softpipe") ||
                        strstr(renderer, "Software Rasterizer") || strstr(renderer, "swrast"));
}

// The highest level the maximum texture size carries (Direct3D's minimums).
uint32_t LevelForMaxTexture(GLint size) {
    // The thresholds are tested from the largest down, so the first that fits is the highest. A
    // limit of 8192 gives level 10_1, and 5000 falls to 9_3. A size under 4096 still answers 9_2
    // rather than failing.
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
        // A value outside the list, such as the 0 of a description that was never filled in,
        // passes every test rather than hiding the geometry.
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
        // Unknown operations leave the stencil value alone. The Sat operations above stop at the
        // ends of the range (GL_INCR, GL_DECR), while the plain ones wrap round.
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
        // The explicit zero factor and any unknown value share this answer.
        default: return GL_ZERO;
    }
}

// Alpha factors: colour factors stand for their alpha counterparts.
GLenum BlendFactorAlpha(uint32_t b) {
    // GL takes separate factors for alpha, and a colour factor there would mean its alpha
    // component anyway. Factors without a colour form, such as one, source alpha or the saturated
    // one, go on to BlendFactor, so a factor added there is picked up here too.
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

GLenum TopologyOf(uint32_t t) {
    switch (t) {
        case kTopology_LineList: return GL_LINES;
        case kTopology_LineStrip: return GL_LINE_STRIP;
        case kTopology_TriangleList: return GL_TRIANGLES;
        case kTopology_TriangleStrip: return GL_TRIANGLE_STRIP;
        // The point list and any unknown topology end here. DrawVertices relies on lists and
        // strips staying distinct, because it splits lists alone.
        default: return GL_POINTS;
    }
}

bool AttributeFormat(uint32_t format, LayoutAttribute* a) {
    // Both flags are cleared first, so the cases below set just the one that applies. On a false
    // return the attribute is partly written and must not be used.
    a->normalised = false;
    a->integer = false;
    switch (format) {
        case kFormat_R32_FLOAT: a->components = 1; a->type = GL_FLOAT; return true;
        case kFormat_R32G32_FLOAT: a->components = 2; a->type = GL_FLOAT; return true;
        case kFormat_R32G32B32_FLOAT: a->components = 3; a->type = GL_FLOAT; return true;
        case kFormat_R32G32B32A32_FLOAT: a->components = 4; a->type = GL_FLOAT; return true;
        case kFormat_R8G8B8A8_UNORM: a->components = 4; a->type = GL_UNSIGNED_BYTE; a->normalised = true; return true;
        case kFormat_B8G8R8A8_UNORM:
            // GL_BGRA in the place of the component count makes GL read blue first. GL accepts it
            // with unsigned bytes and normalised values, which the next two assignments provide.
            a->components = GL_BGRA;
            a->type = GL_UNSIGNED_BYTE;
            a->normalised = true;
            return true;
        case kFormat_R8G8B8A8_UINT: a->components = 4; a->type = GL_UNSIGNED_BYTE; a->integer = true; return true;
        default: return false;
    }
}

// The keys of state descriptions, field by field (their padding holds nothing).
uint64_t StateKey(const GPUBlendDesc& d) {
    // The key is built from the named fields in a fixed order, starting from a seed that differs
    // for each kind of state (1 here, 2 for depth, 3 for the rasterizer, 6 for samplers). A field
    // added to a description must be added here as well, or two states that differ in it alone
    // would share a key.
    const GPUTargetBlendDesc& t = d.target;
    const uint64_t fields[] = {d.alphaToCoverage, d.independentBlend, t.blendEnable, t.srcBlend, t.destBlend,
                               t.blendOp,         t.srcBlendAlpha,    t.destBlendAlpha, t.blendOpAlpha, t.writeMask};
    uint64_t h = 1;
    for (uint64_t f : fields) h = Mix(h, f);
    return h;
}
uint64_t StateKey(const GPUDepthStencilDesc& d) {
    const GPUStencilOpDesc* faces[2] = {&d.frontFace, &d.backFace};
    uint64_t h = Mix(Mix(Mix(Mix(2, d.depthEnable), d.depthWriteMask), d.depthFunc), d.stencilEnable);
    h = Mix(Mix(h, d.stencilReadMask), d.stencilWriteMask);
    for (const GPUStencilOpDesc* f : faces) h = Mix(Mix(Mix(Mix(h, f->failOp), f->depthFailOp), f->passOp), f->func);
    return h;
}
uint64_t StateKey(const GPUSamplerDesc& d) {
    uint64_t h = Mix(Mix(Mix(Mix(6, d.filter), d.addressU), d.addressV), d.addressW);
    h = Mix(MixFloat(h, d.mipLODBias), d.maxAnisotropy);
    h = Mix(h, d.comparisonFunc);
    for (float f : d.borderColour) h = MixFloat(h, f);
    return MixFloat(MixFloat(h, d.minLOD), d.maxLOD);
}
uint64_t StateKey(const GPURasterizerDesc& d) {
    // The signed depth bias goes through uint32_t, so a negative bias mixes its 32 bits and is not
    // widened with its sign to 64.
    uint64_t h = Mix(Mix(Mix(Mix(3, d.fillMode), d.cullMode), d.frontCounterClockwise), uint32_t(d.depthBias));
    h = MixFloat(MixFloat(h, d.depthBiasClamp), d.slopeScaledDepthBias);
    return Mix(Mix(Mix(Mix(h, d.depthClipEnable), d.scissorEnable), d.multisampleEnable), d.antialiasedLineEnable);
}

void CopyName(char* dst, const char* src) {
    // Names longer than kNameChars - 1 are cut, and the result is always terminated. Names that
    // must match GL's exactly, the shader inputs, have their length checked before they come here.
    size_t n = strnlen(src, kNameChars - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
class GLDevice final : public IGPUDevice, public GLAlloc, private GLPassGL {
public:
    // Copied into the objects made by this device that have a serial. Live compares it with
    // g_liveSerial, so an object that outlives its device makes no GL call and does not touch its
    // device pointer on release.
    uint32_t serial = 0;

    GLDevice(SDL_Window* window, bool ownsWindow, SDL_GLContext context, uint32_t level, uint32_t driver)
        : m_window(window),
          m_ownsWindow(ownsWindow),
          m_context(context),
          m_level(level),
          m_driver(driver),
          m_software(driver == kDriver_Warp && g_softwarePaths),
          m_caps(ReadCaps()),
          m_plan(*this, PlanStart()) {
        // The new serial becomes the live one as soon as the device exists. From then on the
        // factory refuses a second device until the destructor sets g_liveSerial back to 0.
        serial = g_nextSerial++;
        g_liveSerial = serial;
        // One framebuffer serves all drawing into textures, with attachments exchanged as the
        // targets change. Both framebuffer bindings rest on it, and the helpers below that bind
        // another for reading put this one back.
        glGenFramebuffers(1, &m_drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_drawFbo);
        // GL assumes rows aligned to 4 bytes unless told otherwise. Rows here are tight: three
        // texels of a 2-byte format take 6 bytes, where the default would step 8 and skew the
        // image.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glEnable(GL_MULTISAMPLE);
        // Matches the initial m_swapInterval of 0, so SwapToWindow asks SDL for a change when the
        // first synchronised present comes and not before.
        SDL_GL_SetSwapInterval(0);
        // GLX is asked about the current drawable and context, so this has to follow the context's
        // creation. Without the software paths the struct stays empty, and then CopyPresent and
        // WindowKeepsShownFrame answer false.
        if (m_software && g_knowWindowBuffer) ReadWindowBuffer();
        ReadWindowGeometry();
    }

    ~GLDevice() override {
        // What is held goes with the device.
        m_plan.DropHeld();
        // The back buffer is released while the serial is still live, so that its GL names are
        // deleted with it. After g_liveSerial is cleared a release would free memory alone.
        ReleaseSwapChain();
        for (int32_t i = 0; i < m_programCount; ++i) glDeleteProgram(m_programs[i].program);
        if (m_programs) MM_FREE(m_programs);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &m_drawFbo);
        // From here on the objects that callers still hold count as orphans: their later Release
        // frees their memory and skips GL and this device.
        if (g_liveSerial == serial) g_liveSerial = 0;
        // With the display's connection lost the server has let go of the
        // context and the window already, and a request on the connection
        // would wait for ever: they are left for the process's end.
        const bool lost = SDLServer_ConnectionLost();
        // The context is made not current before it is deleted, and the window goes after the
        // context, since the context was made for it.
        if (!lost) {
            SDL_GL_MakeCurrent(m_window, nullptr);
            SDL_GL_DeleteContext(m_context);
        }
        if (m_geometry.library) SDL_UnloadObject(m_geometry.library);
        if (lost) return;
        if (m_ownsWindow) SDL_DestroyWindow(m_window);
        SDLServer_EndVideo();
    }

    const char* Renderer() const { return m_caps.renderer; }
    // What is held is carried out first, so that it is counted.
    const GLDeviceCounts& Counts() {
        // Carrying out what is held can raise the counters, so this comes before the two plan
        // counts are read. The reference returned is to the device's own struct and changes with
        // later work.
        m_plan.Interrupt();
        m_counts.passesLeftOut = m_plan.PassesLeftOut();
        m_counts.drawsLeftOut = m_plan.DrawsLeftOut();
        return m_counts;
    }
    bool BackBufferInWindow() const { return m_plan.BackBufferInWindow(); }
    // The fragments drawn while the count is on (an occlusion query over every draw).
    bool CountFragments(bool on) {
        // Held draws are issued before the query starts or stops, so that each falls on the side
        // where the caller asked for it. Asking for the state that already holds gives false and
        // changes nothing.
        m_plan.Interrupt();
        if (on == (m_fragmentQuery != 0)) return false;
        if (on) {
            glGenQueries(1, &m_fragmentQuery);
            glBeginQuery(GL_SAMPLES_PASSED, m_fragmentQuery);
            return true;
        }
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 samples = 0;
        // Asking for the result itself, and not for its availability, makes GL wait until the
        // counted draws are finished. The sum is added to earlier counting spans rather than
        // replacing them.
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
        // Refused before any object exists, so nothing needs undoing. One array layer is the most
        // supported, and a sample count of 0 is an error rather than a way to say 1.
        if (!info || d.width == 0 || d.height == 0 || d.arraySize != 1 || d.sampleCount == 0) return kGPU_E_INVALIDARG;
        if (d.width > static_cast<uint32_t>(m_caps.maxTexture) || d.height > static_cast<uint32_t>(m_caps.maxTexture))
            return kGPU_E_INVALIDARG;
        if (info->blockBytes && !m_caps.s3tc) return kGPU_E_INVALIDARG;
        GPUTextureDesc desc = d;
        uint32_t fullChain = 1;
        // Counts the halvings of the longer side down to 1. For 256 x 64 that is eight halvings
        // and so nine levels. A request of 0 levels means the full chain, and more levels than the
        // chain has are refused.
        for (uint32_t side = desc.width > desc.height ? desc.width : desc.height; side > 1; side >>= 1) ++fullChain;
        if (desc.mipLevels == 0) desc.mipLevels = fullChain;
        if (desc.mipLevels > fullChain) return kGPU_E_INVALIDARG;
        if (desc.sampleCount > 1) {
            // Colour and depth textures have limits of their own in GL. Multisampled textures have
            // a single level and cannot be compressed, so those combinations fail here instead of
            // raising a GL error later.
            GLint limit = info->format == kFormat_D24_UNORM_S8_UINT ? m_caps.maxDepthSamples : m_caps.maxColourSamples;
            if (desc.mipLevels != 1 || static_cast<GLint>(desc.sampleCount) > limit || info->blockBytes)
                return kGPU_E_INVALIDARG;
        }

        GLTexture* t = new GLTexture();
        t->device = this;
        t->serial = serial;
        t->desc = desc;
        t->info = info;
        if (desc.usage == kUsage_Staging) {
            // A staging texture is plain memory addressed by texel, which block formats and the
            // packed depth format do not fit here.
            if (info->blockBytes || info->format == kFormat_D24_UNORM_S8_UINT) {
                delete t;
                return kGPU_E_INVALIDARG;
            }
            // Widened before the multiplication, so the size of a large texture is not computed in
            // 32 bits. Rows are tight, and MapTexture and Copy count on a pitch of width times
            // texel bytes.
            size_t bytes = static_cast<size_t>(desc.width) * desc.height * info->bytes;
            t->cpu = static_cast<uint8_t*>(MM_ALLOC(bytes, true));
            if (!t->cpu) {
                delete t;
                return kGPU_E_OUTOFMEMORY;
            }
            if (initial && initial[0].data) {
                uint32_t row = desc.width * info->bytes;
                uint32_t pitch = initial[0].rowPitch ? initial[0].rowPitch : row;
                // The caller's rows may be padded, the stored ones are not. With 3 texels of 4
                // bytes and a pitch of 16, row 2 is read from byte 32 and written at byte 24.
                for (uint32_t y = 0; y < desc.height; ++y)
                    memcpy(t->cpu + static_cast<size_t>(y) * row,
                           static_cast<const uint8_t*>(initial[0].data) + static_cast<size_t>(y) * pitch, row);
            }
            *out = t;
            return kGPU_OK;
        }

        // From here the texture has a GL name. Staging textures returned above without one, and
        // the views and the resolve refuse a texture whose name is 0.
        glGenTextures(1, &t->name);
        if (desc.sampleCount > 1) {
            t->target = GL_TEXTURE_2D_MULTISAMPLE;
            glBindTexture(t->target, t->name);
            glTexImage2DMultisample(t->target, static_cast<GLsizei>(desc.sampleCount), info->internal,
                                    static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height), GL_TRUE);
        } else {
            t->target = GL_TEXTURE_2D;
            // Remembered on the texture because ResizeBackBuffer gives it new storage later and
            // must choose the same layout again.
            t->windowLayout = !info->blockBytes && StoredAsWindow(*info, desc.bindFlags);
            glBindTexture(GL_TEXTURE_2D, t->name);
            for (uint32_t level = 0; level < desc.mipLevels; ++level) {
                // Each level halves the side and stops at 1. A 256 x 64 texture has 64 >> 7 = 0 at
                // level 7, which becomes a height of 1.
                uint32_t w = desc.width >> level ? desc.width >> level : 1;
                uint32_t h = desc.height >> level ? desc.height >> level : 1;
                const void* data = initial ? initial[level].data : nullptr;
                if (info->blockBytes) {
                    glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), info->internal,
                                           static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                                           static_cast<GLsizei>(LevelBytes(*info, w, h)), data);
                } else if (StoredAsWindow(*info, desc.bindFlags)) {
                    // The storage is allocated first with no data, in the window's byte order, and
                    // filled by a separate upload. That way the layout stays the same whatever
                    // transfer format the initial texels have.
                    AllocateAsWindow(static_cast<GLint>(level), static_cast<GLsizei>(w), static_cast<GLsizei>(h));
                    if (data) {
                        SetUnpackPitch(initial[level].rowPitch, info->bytes);
                        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                                        static_cast<GLsizei>(h), info->transfer, info->type, data);
                    }
                } else {
                    // The row length applies to reads from memory. With no data it is set to 0, so
                    // that a pitch from the level before does not linger.
                    SetUnpackPitch(data ? initial[level].rowPitch : 0, info->bytes);
                    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(info->internal),
                                 static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, info->transfer, info->type, data);
                }
            }
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            // Sampling may use only the levels that exist, and samples as
            // Direct3D's default sampler does when none is bound.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
            // GL treats a texture as incomplete when levels up to its maximum are missing. A
            // texture of one level with GL's default maximum of 1000 could not be sampled with the
            // mipmapped filter set below.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc.mipLevels - 1));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        // Making the texture replaced what unit 0 had bound. m_boundStage[0] still names the old
        // texture, so without this the next draw would take the unit as set and sample the wrong
        // one.
        RebindStageTexture(t->target);
        // One check covers the calls above. Release runs the normal path, which deletes the GL
        // name and tells the plan that the texture goes.
        if (glGetError() != GL_NO_ERROR) {
            t->Release();
            return kGPU_E_OUTOFMEMORY;
        }
        // The software paths follow which textures are opaque (see GLPassPlan::KeepsOpaque).
        if (m_software && initial && t->target == GL_TEXTURE_2D && IsEightBitColour(info->format)) {
            bool opaque = true;
            for (uint32_t level = 0; level < desc.mipLevels && opaque; ++level) {
                const uint32_t w = desc.width >> level ? desc.width >> level : 1;
                const uint32_t h = desc.height >> level ? desc.height >> level : 1;
                // A level without data has unknown alpha and counts as not opaque. The loop ends
                // at the first level that fails, since one is enough to decide.
                opaque = initial[level].data && AllOpaque(initial[level].data, w, h, initial[level].rowPitch);
            }
            m_plan.TextureMade(t, opaque);
        }
        *out = t;
        return kGPU_OK;
    }

    GPUResult CreateShaderResourceView(DevTexture2D* texture, DevShaderView** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLTexture* t = static_cast<GLTexture*>(texture);
        // Texture memory without a GL name cannot be sampled, and depth textures are not offered
        // to shaders by this device.
        if (!t || !t->name || t->IsDepth()) return kGPU_E_INVALIDARG;
        GLShaderView* v = new GLShaderView();
        v->device = this;
        v->texture = t;
        // The view holds a reference of its own, which its Release gives back. A caller may let go
        // of the texture first and go on using the view.
        t->AddRef();
        *out = v;
        return kGPU_OK;
    }

    GPUResult CreateRenderTargetView(DevTexture2D* texture, DevTargetView** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLTexture* t = static_cast<GLTexture*>(texture);
        // Compressed textures are refused here, besides those a shader view refuses, because GL
        // cannot draw into them.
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
        // The mirror of the target view's test: a depth view needs a depth texture, so
        // BindTextures can attach it to the depth and stencil point without another check.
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
        // Immutable contents cannot be written later, so a buffer of that kind without data would
        // stay undefined.
        if (d.usage == kUsage_Immutable && !initial) return kGPU_E_INVALIDARG;
        GLBuffer* b = new GLBuffer();
        b->device = this;
        b->serial = serial;
        b->desc = d;
        // The id counts up from 1 and is not reused, unlike GL names and heap addresses.
        // ApplyLayout compares it to know whether a layout's pointers still refer to this buffer.
        b->id = ++m_nextBufferId;
        m_plan.BufferMade(b, initial);
        glGenBuffers(1, &b->name);
        // The copy target is used for creating and filling buffers because no draw reads from it.
        // Binding to the vertex or uniform targets would disturb state the device believes is set.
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

    // The four state objects are made alike: the description and its key;
    // a sampler is a GL object besides.
    GPUResult CreateBlendState(const GPUBlendDesc& d, DevBlendState** out) override {
        return CreateState<GLBlend>(d, out);
    }
    GPUResult CreateDepthStencilState(const GPUDepthStencilDesc& d, DevDepthStencilState** out) override {
        return CreateState<GLDepthStencil>(d, out);
    }
    GPUResult CreateRasterizerState(const GPURasterizerDesc& d, DevRasterizerState** out) override {
        return CreateState<GLRasterizer>(d, out);
    }
    GPUResult CreateSamplerState(const GPUSamplerDesc& d, DevSamplerState** out) override {
        return CreateState<GLSampler>(d, out);
    }

    GPUResult CreateVertexShader(const GPUShaderSource& source, DevVertexShader** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLVertexShader* s = new GLVertexShader();
        s->device = this;
        s->serial = serial;
        // The three steps build on each other: a compiled object, then the list of inputs read
        // from its text, then a trial link that compares the active inputs with that list. The
        // first failure skips the rest.
        GPUResult r = CompileShader(source, GL_VERTEX_SHADER, s);
        if (GPU_Succeeded(r)) r = ReadInputs(s, source);
        if (GPU_Succeeded(r)) r = CheckLinks(s);
        // Release also handles a shader that stopped half way, since it deletes the GL object only
        // when one was made.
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
        // ProgramFor makes a new program current to set its samplers, without telling
        // m_appliedProgram. The two assignments below forget what was applied, so ApplyState binds
        // the right program again.
        const GLuint program = ProgramFor(static_cast<GLVertexShader*>(vertex), static_cast<GLPixelShader*>(pixel));
        m_appliedProgram = 0;
        m_dirty |= kProgramFields;
        return program ? kGPU_OK : kGPU_E_FAIL;
    }

    GPUResult CreateInputLayout(const GPUInputElement* elements, int32_t count, DevVertexShader* shader,
                                DevInputLayout** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLVertexShader* vs = static_cast<GLVertexShader*>(shader);
        if (!vs || count < 0 || count > kMaxAttributes || (count > 0 && !elements)) return kGPU_E_INVALIDARG;
        // Filled on the stack and copied when every element has passed, so the refusals in the
        // loop have nothing to free.
        LayoutAttribute attributes[kMaxAttributes];
        int32_t n = 0;
        int32_t colourAlpha = -1;
        for (int32_t i = 0; i < count; ++i) {
            const GPUInputElement& e = elements[i];
            char name[kNameChars];
            // The name joins semantic and index, as in in_TEXCOORD1 for TEXCOORD with index 1, and
            // has to be the name the shader declares. snprintf returns the full length it wanted,
            // so a name that would be cut is refused.
            if (!e.semanticName || e.inputSlot != 0 ||
                snprintf(name, sizeof name, "in_%s%u", e.semanticName, e.semanticIndex) >= kNameChars)
                return kGPU_E_INVALIDARG;
            LayoutAttribute a{};
            if (!AttributeFormat(e.format, &a)) return kGPU_E_INVALIDARG;
            // The location belongs to the name across the whole device and not to one shader. A
            // name not seen before takes a new one, and the creation fails when all kMaxAttributes
            // are in use.
            a.location = LocationOf(name);
            if (a.location < 0) return kGPU_E_INVALIDARG;
            a.offset = e.alignedByteOffset;
            // A divisor of 0 advances the attribute with each vertex. Per-instance data with a
            // step rate of 1 advances it once for each instance.
            a.divisor = e.inputSlotClass == kInput_PerInstance ? e.instanceDataStepRate : 0;
            // Notes where a vertex keeps the alpha of its first colour: the fourth byte of an
            // 8-bit colour. With the colour at offset 12 that is byte 15. A layout without such a
            // colour keeps -1.
            if (!strcmp(e.semanticName, "COLOR") && e.semanticIndex == 0 && a.divisor == 0 &&
                IsEightBitColour(e.format))
                colourAlpha = static_cast<int32_t>(e.alignedByteOffset) + 3;
            // The shader's declaration decides between integer and float fetch, over what the
            // format suggested. GL gives undefined values when an integer input is fed through the
            // float pointer call, and the reverse.
            for (int32_t k = 0; k < vs->inputCount; ++k)
                if (vs->inputs[k].location == a.location) a.integer = vs->inputs[k].integer;
            attributes[n++] = a;
        }
        // Every input of the shader must be fed.
        for (int32_t k = 0; k < vs->inputCount; ++k) {
            // The test goes by location, which stands for the name. Elements the shader does not
            // read are allowed, inputs without an element are not.
            bool fed = false;
            for (int32_t i = 0; i < n; ++i) fed = fed || attributes[i].location == vs->inputs[k].location;
            if (!fed) return kGPU_E_INVALIDARG;
        }
        GLInputLayout* layout = new GLInputLayout();
        layout->device = this;
        layout->serial = serial;
        memcpy(layout->attributes, attributes, sizeof(LayoutAttribute) * static_cast<size_t>(n));
        layout->count = n;
        layout->colourAlpha = colourAlpha;
        glGenVertexArrays(1, &layout->vao);
        glBindVertexArray(layout->vao);
        for (int32_t i = 0; i < n; ++i) {
            // Enabling and divisors are kept in the vertex array object, so they are set once
            // here. The pointers depend on the vertex buffer and wait for ApplyLayout.
            glEnableVertexAttribArray(static_cast<GLuint>(attributes[i].location));
            glVertexAttribDivisor(static_cast<GLuint>(attributes[i].location), attributes[i].divisor);
        }
        glBindVertexArray(0);
        // The vertex array bound before is no longer bound, so the record of it is dropped and the
        // next draw binds its layout again.
        m_appliedLayout = nullptr;
        m_dirty |= kLayoutFields;
        *out = layout;
        return kGPU_OK;
    }

    GPUResult CheckMultisampleQualityLevels(uint32_t format, uint32_t sampleCount, uint32_t* levels) override {
        if (!levels) return kGPU_E_INVALIDARG;
        *levels = 0;
        const FormatInfo* info = FindFormat(format);
        if (!info || info->blockBytes || sampleCount == 0) return kGPU_E_INVALIDARG;
        // The same limits as in CreateTexture2D, so a count answered with one level here is within
        // the limit there. A count above the limit is no error: it succeeds with 0 levels.
        GLint limit = format == kFormat_D24_UNORM_S8_UINT ? m_caps.maxDepthSamples : m_caps.maxColourSamples;
        if (sampleCount == 1 || static_cast<GLint>(sampleCount) <= limit) *levels = 1;
        return kGPU_OK;
    }

    // --- contents --------------------------------------------------------
    void UpdateSubresource(DevTexture2D* texture, uint32_t mipLevel, const GPUBox* box, const void* data,
                           uint32_t rowPitch) override {
        GLTexture* t = static_cast<GLTexture*>(texture);
        if (!t || !data || mipLevel >= t->desc.mipLevels || t->IsDepth()) return;
        uint32_t w = t->desc.width >> mipLevel ? t->desc.width >> mipLevel : 1;
        uint32_t h = t->desc.height >> mipLevel ? t->desc.height >> mipLevel : 1;
        uint32_t left = 0, top = 0, right = w, bottom = h;
        if (box) {
            left = box->left;
            top = box->top;
            // The far edges are cut to the level, but the data pointer keeps its meaning: it is
            // the texel at left, top of the box, and the pitch still steps the caller's rows.
            right = box->right < w ? box->right : w;
            bottom = box->bottom < h ? box->bottom : h;
        }
        if (left >= right || top >= bottom) return;
        const FormatInfo& f = *t->info;
        // The software paths follow which textures are opaque (see GLPassPlan::KeepsOpaque).
        const bool followed = m_software && !t->cpu && IsEightBitColour(f.format);
        // Only the rectangle being written is examined. Whether the texture as a whole stays
        // opaque also depends on what lies outside it, which is why the plan is told separately if
        // the upload covers everything.
        const bool opaque = followed && AllOpaque(data, right - left, bottom - top, rowPitch);
        const bool whole = t->desc.mipLevels == 1 && left == 0 && top == 0 && right == w && bottom == h;
        // The plan hears of the upload before any texel changes. Work it holds that reads the old
        // contents would otherwise see the new ones.
        m_plan.BeforeUpload(t, opaque, whole);
        if (t->cpu) {
            // CPU memory takes the rows directly. Writing at left 2, top 3 of a texture 8 wide
            // with 4-byte texels begins at byte (3 * 8 + 2) * 4 = 104.
            uint32_t row = (right - left) * f.bytes;
            uint32_t pitch = rowPitch ? rowPitch : row;
            for (uint32_t y = top; y < bottom; ++y)
                memcpy(t->cpu + (static_cast<size_t>(y) * t->desc.width + left) * f.bytes,
                       static_cast<const uint8_t*>(data) + static_cast<size_t>(y - top) * pitch, row);
            return;
        }
        if (t->target != GL_TEXTURE_2D) return;
        glBindTexture(GL_TEXTURE_2D, t->name);
        if (f.blockBytes) {
            glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(mipLevel), static_cast<GLint>(left),
                                      static_cast<GLint>(top), static_cast<GLsizei>(right - left),
                                      static_cast<GLsizei>(bottom - top), f.internal,
                                      static_cast<GLsizei>(LevelBytes(f, right - left, bottom - top)), data);
        } else {
            // The row length is a pixel store setting shared by later uploads, so it is put back
            // to 0 once the texels are in.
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
        // The data must hold the buffer's full byteWidth, since no length is passed. The plan
        // decides when the write reaches GL; Update further down is the call that carries it out.
        if (b && data) m_plan.Update(b, data);
    }

    GPUResult MapBuffer(DevBuffer* buffer, uint32_t mapType, GPUMapped* out) override {
        GLBuffer* b = static_cast<GLBuffer*>(buffer);
        // GL refuses to map a buffer twice, so the buffer that is mapped already is turned away
        // before the plan or GL hears of it.
        if (!b || !out || m_mapped == b) return kGPU_E_INVALIDARG;
        *out = GPUMapped{};
        m_plan.BeforeMap(b, mapType);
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
        // The mapping belongs to the buffer and not to the binding point, so the target can be
        // freed while the caller writes through the pointer.
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        if (!p) return kGPU_E_FAIL;
        ++m_counts.maps;
        m_mapped = b;
        out->data = p;
        // A buffer has no rows, so both pitches report its whole size.
        out->rowPitch = b->desc.byteWidth;
        out->depthPitch = b->desc.byteWidth;
        return kGPU_OK;
    }

    void UnmapBuffer(DevBuffer* buffer) override {
        GLBuffer* b = static_cast<GLBuffer*>(buffer);
        // Unmapping a buffer that is not the one mapped does nothing, so a stray or repeated call
        // raises no GL error.
        if (!b || m_mapped != b) return;
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        m_mapped = nullptr;
    }

    GPUResult MapTexture(DevTexture2D* texture, uint32_t mapType, GPUMapped* out) override {
        GLTexture* t = static_cast<GLTexture*>(texture);
        // Staging textures alone have memory to hand out. The pointer goes straight to it, so
        // there is nothing to write back and UnmapTexture is empty.
        if (!t || !out || !t->cpu) return kGPU_E_INVALIDARG;
        out->data = t->cpu;
        out->rowPitch = t->desc.width * t->info->bytes;
        out->depthPitch = out->rowPitch * t->desc.height;
        return kGPU_OK;
    }
    void UnmapTexture(DevTexture2D*) override {}

    void CopySubresourceRegion(DevTexture2D* dest, uint32_t dstX, uint32_t dstY, DevTexture2D* source,
                               const GPUBox* box) override {
        Copy(dest, dstX, dstY, source, box, true);
    }
    void CopySubresourceColours(DevTexture2D* dest, uint32_t dstX, uint32_t dstY, DevTexture2D* source,
                                const GPUBox* box) override {
        Copy(dest, dstX, dstY, source, box, false);
    }
    // `alpha`: the caller reads the copied alpha too.
    void Copy(DevTexture2D* dest, uint32_t dstX, uint32_t dstY, DevTexture2D* source, const GPUBox* box, bool alpha) {
        GLTexture* d = static_cast<GLTexture*>(dest);
        GLTexture* s = static_cast<GLTexture*>(source);
        // A texture cannot be copied onto itself here, and compressed formats are left out because
        // the paths below work by texel.
        if (!d || !s || d == s || d->info->blockBytes || s->info->blockBytes) return;
        if (s->desc.sampleCount > 1 || d->desc.sampleCount > 1) return;
        uint32_t left = box ? box->left : 0, top = box ? box->top : 0;
        uint32_t right = box ? box->right : s->desc.width, bottom = box ? box->bottom : s->desc.height;
        if (right > s->desc.width) right = s->desc.width;
        if (bottom > s->desc.height) bottom = s->desc.height;
        if (left >= right || top >= bottom || dstX >= d->desc.width || dstY >= d->desc.height) return;
        uint32_t w = right - left, h = bottom - top;
        // Cut to the destination as well as to the source. Copying 100 texels to x = 40 of a
        // texture 64 wide moves 24. The test above made sure that dstX is below the width, so the
        // subtraction cannot wrap.
        if (w > d->desc.width - dstX) w = d->desc.width - dstX;
        if (h > d->desc.height - dstY) h = d->desc.height - dstY;
        // Copies between a CPU texture and a depth texture, or of depth into colour, are none.
        if (s->cpu && d->cpu ? s->info->bytes != d->info->bytes
                             : (d->cpu ? s->IsDepth() : s->cpu ? d->IsDepth() : s->IsDepth() != d->IsDepth()))
            return;
        // Told after the refusals and the cutting, so the plan is not interrupted for copies that
        // do nothing. It must come before the four paths, which read and write the textures
        // directly.
        m_plan.BeforeCopy(d, s, alpha);
        if (s->cpu && d->cpu) {
            const uint32_t bpp = s->info->bytes;
            for (uint32_t y = 0; y < h; ++y)
                memcpy(d->cpu + (static_cast<size_t>(dstY + y) * d->desc.width + dstX) * bpp,
                       s->cpu + (static_cast<size_t>(top + y) * s->desc.width + left) * bpp,
                       static_cast<size_t>(w) * bpp);
        } else if (d->cpu) {
            // A software rasterizer may still be drawing into a texture no
            // longer bound for drawing, and the read need not wait for it.
            glFinish();
            // For the back buffer this may be framebuffer 0, the window itself. FboOf hides the
            // difference, but the order of the rows does not go away, hence the two ways of
            // reading.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, FboOf(s));
            uint8_t* to = d->cpu + (static_cast<size_t>(dstY) * d->desc.width + dstX) * d->info->bytes;
            if (IsWindow(s)) {
                // The window's rows run bottom to top: each row into its place.
                const size_t pitch = static_cast<size_t>(d->desc.width) * d->info->bytes;
                for (uint32_t row = 0; row < h; ++row)
                    glReadPixels(static_cast<GLint>(left), WindowRow(top + row) - 1, static_cast<GLsizei>(w), 1,
                                 d->info->transfer, d->info->type, to + row * pitch);
            } else {
                // With the row length set to the destination's width, one call writes rows of w
                // texels and leaves the rest of each destination row alone.
                glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(d->desc.width));
                glReadPixels(static_cast<GLint>(left), static_cast<GLint>(top), static_cast<GLsizei>(w),
                             static_cast<GLsizei>(h), d->info->transfer, d->info->type, to);
                glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            }
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        } else if (s->cpu) {
            glBindTexture(GL_TEXTURE_2D, d->name);
            // The source rectangle lies inside a wider image, so GL steps by the source's full
            // width between rows. The pointer below already starts at the rectangle's first texel.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(s->desc.width));
            glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(dstX), static_cast<GLint>(dstY),
                            static_cast<GLsizei>(w), static_cast<GLsizei>(h), s->info->transfer, s->info->type,
                            s->cpu + (static_cast<size_t>(top) * s->desc.width + left) * s->info->bytes);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            RebindStageTexture(GL_TEXTURE_2D);
        } else {
            // The box is built from the cut size and not from the caller's box, so the blit stays
            // unscaled: source and destination have the same width and height.
            GPUBox from;
            from.left = left;
            from.top = top;
            from.right = left + w;
            from.bottom = top + h;
            Blit(s, from, d, dstX, dstY,
                 s->IsDepth() ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
        }
    }

    void ResolveSubresource(DevTexture2D* dest, DevTexture2D* source, uint32_t) override {
        GLTexture* d = static_cast<GLTexture*>(dest);
        GLTexture* s = static_cast<GLTexture*>(source);
        if (!d || !s || !d->name || !s->name || d->desc.sampleCount != 1) return;
        if (d->desc.width != s->desc.width || d->desc.height != s->desc.height || s->IsDepth() || d->IsDepth()) return;
        // A blit from a multisampled framebuffer to a single-sampled one is what averages the
        // samples. GL wants equal rectangles for that, which the size test above provides.
        m_plan.BeforeCopy(d, s);
        GPUBox from;
        from.right = s->desc.width;
        from.bottom = s->desc.height;
        Blit(s, from, d, 0, 0, GL_COLOR_BUFFER_BIT);
    }

    // A framebuffer blit converts between the formats and, unscaled and
    // unflipped, is a plain copy for the driver.
    bool CopyTexels(DevTexture2D* dest, DevTexture2D* source) override {
        GLTexture* d = static_cast<GLTexture*>(dest);
        GLTexture* s = static_cast<GLTexture*>(source);
        // False leaves both textures untouched and tells the caller to copy some other way. Equal
        // sizes and a single sample are required so that the copy needs no scaling and no resolve.
        if (!d || !s || d == s || !d->name || !s->name || d->target != GL_TEXTURE_2D || s->target != GL_TEXTURE_2D)
            return false;
        if (d->desc.sampleCount > 1 || s->desc.sampleCount > 1 || d->IsDepth() || s->IsDepth()) return false;
        if (d->info->blockBytes || s->info->blockBytes) return false;
        if (d->desc.width != s->desc.width || d->desc.height != s->desc.height) return false;
        m_plan.CopyWhole(d, s);
        return true;
    }

    // --- output merger and rasterizer -----------------------------------
    void OMSetRenderTargets(int32_t count, DevTargetView* const* views, DevDepthView* depth) override {
        // The count is brought into range and every slot beyond it is filled with null, so targets
        // from an earlier call do not stay bound. A null view list counts as no targets.
        if (count < 0) count = 0;
        if (count > kMaxTargets) count = kMaxTargets;
        GLTexture* colour[kMaxTargets];
        for (int32_t i = 0; i < kMaxTargets; ++i) {
            GLTargetView* v = i < count && views ? static_cast<GLTargetView*>(views[i]) : nullptr;
            colour[i] = v ? v->texture : nullptr;
        }
        m_plan.Targets(colour, depth ? static_cast<GLDepthView*>(depth)->texture : nullptr);
    }

    void ClearRenderTargetView(DevTargetView* view, const float rgba[4]) override {
        GLTargetView* v = static_cast<GLTargetView*>(view);
        if (v && rgba) m_plan.Clear(v->texture, rgba);
    }

    void ClearRenderTargetRects(DevTargetView* view, const float rgba[4], const GPURect* rects,
                                int32_t count) override {
        GLTargetView* v = static_cast<GLTargetView*>(view);
        if (!v || !rgba || !rects || count <= 0 || v->texture->info->blockBytes) return;
        m_plan.ClearRects(v->texture, rgba, rects, count);
    }

    void ClearDepthStencilView(DevDepthView* view, uint32_t flags, float depth, uint8_t stencil) override {
        GLDepthView* v = static_cast<GLDepthView*>(view);
        // Unknown flag bits are dropped first, and a call with no known bit left does nothing.
        // ClearDepthStencil relies on at least one of the two being set.
        flags &= kClear_Depth | kClear_Stencil;
        if (v && flags) m_plan.ClearDepth(v->texture, flags, depth, stencil);
    }

    // The state a draw reads: each call sets one field of it (GLDrawState).
    void OMSetBlendState(DevBlendState* state, const float blendFactor[4], uint32_t sampleMask) override {
        GLBlendField v;
        v.state = static_cast<GLBlend*>(state);
        // Without a factor from the caller the field keeps its default of four ones.
        if (blendFactor) std::copy(blendFactor, blendFactor + 4, v.factor);
        v.sampleMask = sampleMask;
        m_plan.Set(&GLDrawState::blend, v);
    }
    void OMSetDepthStencilState(DevDepthStencilState* state, uint32_t stencilRef) override {
        m_plan.Set(&GLDrawState::depth, GLDepthField{static_cast<GLDepthStencil*>(state), stencilRef});
    }
    void RSSetState(DevRasterizerState* state) override {
        m_plan.Set(&GLDrawState::raster, static_cast<GLRasterizer*>(state));
    }
    void RSSetViewport(const GPUViewport& v) override { m_plan.Set(&GLDrawState::viewport, v); }
    void RSSetScissorRect(const GPURect& r) override { m_plan.Set(&GLDrawState::scissor, r); }

    // --- input assembler, shaders, draws ---------------------------------
    void IASetVertexBuffer(DevBuffer* buffer, uint32_t stride, uint32_t offset) override {
        m_plan.Set(&GLDrawState::vertices, GLVertexField{static_cast<GLBuffer*>(buffer), stride, offset});
    }
    void IASetPrimitiveTopology(uint32_t topology) override { m_plan.Set(&GLDrawState::topology, topology); }
    void IASetInputLayout(DevInputLayout* layout) override {
        m_plan.Set(&GLDrawState::layout, static_cast<GLInputLayout*>(layout));
    }
    void VSSetShader(DevVertexShader* shader) override {
        m_plan.Set(&GLDrawState::vs, static_cast<GLVertexShader*>(shader));
    }
    void PSSetShader(DevPixelShader* shader) override {
        m_plan.Set(&GLDrawState::ps, static_cast<GLPixelShader*>(shader));
    }
    // Bindings 0-7 are the vertex stage's slots, 8-15 the pixel stage's.
    void VSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) override {
        // Slots out of range are ignored. Letting them through would write into the pixel stage's
        // half of the array, which begins at kMaxBindings.
        if (slot < kMaxBindings) m_plan.Set(&GLDrawState::constants, slot, static_cast<GLBuffer*>(buffer));
    }
    void PSSetConstantBuffer(uint32_t slot, DevBuffer* buffer) override {
        if (slot < kMaxBindings)
            m_plan.Set(&GLDrawState::constants, kMaxBindings + slot, static_cast<GLBuffer*>(buffer));
    }
    void PSSetShaderResource(uint32_t stage, DevShaderView* view) override {
        GLShaderView* v = static_cast<GLShaderView*>(view);
        if (stage < kStages) m_plan.Set(&GLDrawState::stage, stage, v ? v->texture : nullptr);
    }
    void PSSetSampler(uint32_t stage, DevSamplerState* sampler) override {
        if (stage < kStages) m_plan.Set(&GLDrawState::sampler, stage, static_cast<GLSampler*>(sampler));
    }

    void Draw(uint32_t vertexCount, uint32_t startVertex) override { m_plan.Draw(vertexCount, startVertex); }

    void Flush() override {
        // Held work has to become GL commands first, since glFlush can only send off what GL has
        // been given.
        m_plan.Interrupt();
        glFlush();
    }

    // --- swap chain -------------------------------------------------------
    GPUResult CreateSwapChain(int32_t width, int32_t height, bool fullscreen) override {
        // The old back buffer goes before the new one is made, so the two need not exist side by
        // side and the plan never has two.
        ReleaseSwapChain();
        OrWindowSize(&width, &height);
        DevTexture2D* t = nullptr;
        GPUResult r = CreateTexture2D(GPUTextureDesc_BackBuffer(width, height), nullptr, &t);
        if (GPU_Failed(r)) return r;
        // The reference from creation becomes the swap chain's own and is given back by
        // ReleaseSwapChain. GetBackBuffer adds another for each caller.
        m_plan.BackBufferMade(static_cast<GLTexture*>(t));
        // The back buffer stays in place when the switch fails, so an error from here still leaves
        // a usable windowed swap chain.
        if (fullscreen) return SetFullscreenState(true);
        return kGPU_OK;
    }

    GPUResult ResizeBuffers(int32_t width, int32_t height) override {
        if (!m_plan.Back()) return kDXGI_ERROR_INVALID_CALL;
        OrWindowSize(&width, &height);
        // OrWindowSize has replaced sizes of 0 or less by now, so the upper limit is what remains
        // to test. The texture object survives the resize, and so do the references callers hold
        // to it.
        if (width > m_caps.maxTexture || height > m_caps.maxTexture) return kGPU_E_INVALIDARG;
        m_plan.ResizeBackBuffer(width, height);
        return kGPU_OK;
    }

    GPUResult SetFullscreenState(bool fullscreen) override {
        if (!m_plan.Back()) return kDXGI_ERROR_INVALID_CALL;
        // Work held for the old window size is carried out before the window changes.
        m_plan.Interrupt();
        if (SDLServer_ConnectionLost()) return kGPU_OK;  // a lost display shows nothing either way
        if (!SDLWindow_SetFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0))
            return kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
        return kGPU_OK;
    }

    // The swap chain's reference to the back buffer goes with it.
    void ReleaseSwapChain() override {
        // The pointer is fetched before the plan forgets it. The plan lets go first, then the
        // reference is dropped. With no swap chain both steps have nothing to do, so the call may
        // be repeated.
        GLTexture* back = m_plan.Back();
        m_plan.BackBufferGoes();
        if (back) back->Release();
    }

    GPUResult GetBackBuffer(DevTexture2D** out) override {
        if (!out) return kGPU_E_INVALIDARG;
        *out = nullptr;
        GLTexture* back = m_plan.Back();
        if (!back) return kDXGI_ERROR_INVALID_CALL;
        back->AddRef();
        *out = back;
        return kGPU_OK;
    }

    GPUResult Present(uint32_t syncInterval, uint32_t flags) override {
        if (!m_plan.Back()) return kDXGI_ERROR_INVALID_CALL;
        if (flags & 1) return kGPU_OK;  // DXGI_PRESENT_TEST: nothing is shown
        // The interval is reduced to waiting or not waiting: any value above 0 waits for one
        // vertical blank.
        m_plan.Present(syncInterval != 0);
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
        int32_t w = 0, h = 0;
        // The rectangle is checked against the window's size as GL draws it, and one that sticks
        // out is refused rather than cut. The buffer needs width * height * 4 bytes and receives
        // RGBA rows, top row first.
        WindowSize(&w, &h);
        if (!out || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > w || y + height > h) return false;
        m_plan.Interrupt();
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
        // Called from the texture's last Release, before its names are deleted. Each record that
        // holds the pointer is cleared, since a later texture at the same address would otherwise
        // be taken for one already bound.
        m_plan.TextureGoes(t);
        if (m_lastPass == t) m_lastPass = nullptr;
        // The attachments are the drawing framebuffer's, also while the window is drawn into.
        if (m_toWindow) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        for (int32_t i = 0; i < kMaxTargets; ++i)
            if (m_colour[i] == t) {
                // GL detaches a deleted texture by itself only from the framebuffer bound at that
                // moment. Detaching here covers m_drawFbo in either case.
                glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
                                       GL_TEXTURE_2D, 0, 0);
                m_colour[i] = nullptr;
            }
        if (m_depth == t) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
            m_depth = nullptr;
        }
        if (m_toWindow) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // GL unbinds a texture that goes from every unit.
        for (GLTexture*& bound : m_boundStage)
            if (bound == t) bound = nullptr;
    }
    void ForgetSampler(GLSampler* s) { m_plan.StateGoes(s); }
    void ForgetBuffer(GLBuffer* b) {
        // The plan goes first, because it may hold updates or draws that still name the buffer.
        m_plan.BufferGoes(b);
        if (m_mapped == b) m_mapped = nullptr;
    }
    void ForgetState(const void* s) { m_plan.StateGoes(s); }
    void ForgetLayout(GLInputLayout* l) {
        m_plan.ShaderGoes(l);
        if (m_appliedLayout == l) m_appliedLayout = nullptr;
        // The vertex array goes with the layout and GL falls back to none, so the next draw must
        // bind one again even when its other fields are unchanged.
        m_dirty |= kLayoutFields;
    }
    void ForgetShader(const void* shader) {
        m_plan.ShaderGoes(shader);
        // No step forward after a removal: the last entry has moved into this place and must be
        // looked at as well. One shader can be in many pairs, so the walk goes on after a match.
        for (int32_t i = 0; i < m_programCount;) {
            if (m_programs[i].vs == shader || m_programs[i].ps == shader) {
                if (m_appliedProgram == m_programs[i].program) m_appliedProgram = 0;
                glDeleteProgram(m_programs[i].program);
                // The order of the entries carries no meaning, so the last one fills the gap and
                // nothing else moves.
                m_programs[i] = m_programs[--m_programCount];
            } else {
                ++i;
            }
        }
        m_dirty |= kProgramFields;
    }

private:
    // What the context offers, read once as the device is made.
    struct Caps {
        char renderer[kNameChars] = {};
        GLint maxTexture = 0;
        GLint maxColourSamples = 1;
        GLint maxDepthSamples = 1;
        bool s3tc = false;
        bool anisotropic = false;
        bool clipControl = false;
        // The window's colour buffer has 8 bits a channel, as the colour targets do.
        bool window8 = false;
        // The context's first viewport and scissor box (the window's), as
        // rectangles to place again whenever the framebuffer turns over.
        GPURect scissor;
        GPUViewport viewport;
    };
    // Must run while the context is fresh and framebuffer 0 is bound, because the viewport, the
    // scissor box and the channel sizes below are those of the window. The constructor's
    // initialiser list does this before its body binds m_drawFbo.
    static Caps ReadCaps() {
        Caps c;
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        CopyName(c.renderer, renderer ? renderer : "");
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &c.maxTexture);
        glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &c.maxColourSamples);
        glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &c.maxDepthSamples);
        GLint extensions = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
        for (GLint i = 0; i < extensions; ++i) {
            // A core context has no single extension string, so the names are fetched one by one
            // and compared whole.
            const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (!e) continue;
            if (!strcmp(e, "GL_EXT_texture_compression_s3tc")) c.s3tc = true;
            if (!strcmp(e, "GL_EXT_texture_filter_anisotropic") || !strcmp(e, "GL_ARB_texture_filter_anisotropic"))
                c.anisotropic = true;
            if (!strcmp(e, "GL_ARB_clip_control")) c.clipControl = true;
        }
        GLint box[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        // GL reports origin and size, the engine's rectangle holds edges. A box of 0, 0, 800, 600
        // becomes left 0, top 0, right 800, bottom 600.
        c.scissor = GPURect{box[0], box[1], box[0] + box[2], box[1] + box[3]};
        glGetIntegerv(GL_VIEWPORT, box);
        c.viewport.x = float(box[0]);
        c.viewport.y = float(box[1]);
        c.viewport.width = float(box[2]);
        c.viewport.height = float(box[3]);
        const GLenum sizes[3] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                 GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE};
        GLint bits[3] = {};
        for (int i = 0; i < 3; ++i)
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_BACK_LEFT, sizes[i], &bits[i]);
        // If the query fails the zeros in bits remain, and the window counts as not having 8 bits
        // a channel.
        c.window8 = bits[0] == 8 && bits[1] == 8 && bits[2] == 8;
        (void)glGetError();  // a window without a back buffer answers with an error
        return c;
    }

    // What the plan starts from: the paths, the window's kind and size, and
    // the context's own viewport and scissor.
    GLPassPlan::Start PlanStart() {
        GLPassPlan::Start start;
        start.software = m_software;
        start.clipControl = m_caps.clipControl;
        start.window8 = m_caps.window8;
        start.viewport = m_caps.viewport;
        start.scissor = m_caps.scissor;
        // SDL's: the device's members that ask the window system come after the plan.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        start.windowWidth = w;
        start.windowHeight = h;
        return start;
    }

    template <typename T, typename Desc, typename Out>
    GPUResult CreateState(const Desc& d, Out** out) {
        if (!out) return kGPU_E_INVALIDARG;
        T* s = new T();
        s->device = this;
        s->serial = serial;
        // The description is kept whole and applied when a draw needs it. Blend, depth and
        // rasterizer states have an empty Realise, since GL has no objects for them.
        s->desc = d;
        s->key = StateKey(d);
        Realise(s);
        *out = s;
        return kGPU_OK;
    }
    static void Realise(GLBlend*) {}
    static void Realise(GLDepthStencil*) {}
    static void Realise(GLRasterizer*) {}
    void Realise(GLSampler* s) {
        const GPUSamplerDesc& d = s->desc;
        glGenSamplers(1, &s->name);
        GLuint n = s->name;
        // Anisotropic filtering is a filter value of its own and implies linear in all three
        // places. For the others each bit is tested by itself: min and mag linear without mip
        // gives GL_LINEAR_MIPMAP_NEAREST.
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
        // Direct3D's usual maximum is a huge float that means no limit. GL's own default of 1000
        // says the same and lies beyond any real mip chain.
        glSamplerParameterf(n, GL_TEXTURE_MAX_LOD, d.maxLOD > 1000.0f ? 1000.0f : d.maxLOD);
        // Where the extension is missing the sampler stays trilinear. Values under 1 are raised to
        // 1, because GL rejects smaller ones.
        if (anisotropic && m_caps.anisotropic) {
            float aniso = static_cast<float>(d.maxAnisotropy < 1 ? 1 : d.maxAnisotropy);
            glSamplerParameterf(n, GL_TEXTURE_MAX_ANISOTROPY, aniso);
        }
    }

    // --- what the plan has carried out (GLPassGL) --------------------------
    void BindWindow() override {
        // Binding the window twice would count a change of target that did not happen and mark
        // fields dirty for nothing.
        if (m_toWindow) return;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        m_toWindow = true;
        ++m_counts.targetChanges;
        ApplyOrientation();
    }
    void UnbindWindow() override {
        if (!m_toWindow) return;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
        m_toWindow = false;
        // Called after m_toWindow has changed, since the orientation and the fields it marks are
        // worked out from that flag. BindWindow keeps the same order.
        ApplyOrientation();
    }
    void BindTextures(GLTexture* const* colour, GLTexture* dt) override {
        GLenum buffers[kMaxTargets];
        // Compared before UnbindWindow, which clears m_toWindow. Coming back from the window
        // counts as one change of target even when the attachments are the same as before.
        bool changed = dt != m_depth || m_toWindow;
        for (int32_t i = 0; i < kMaxTargets; ++i) changed = changed || colour[i] != m_colour[i];
        if (changed) ++m_counts.targetChanges;
        UnbindWindow();
        for (int32_t i = 0; i < kMaxTargets; ++i) {
            GLTexture* t = colour[i];
            // An attachment that is already right is left alone. A texture's own target is passed,
            // so multisampled ones attach the same way.
            if (t != m_colour[i]) {
                glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
                                       t ? t->target : GL_TEXTURE_2D, t ? t->name : 0, 0);
                m_colour[i] = t;
            }
            buffers[i] = t ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_NONE;
        }
        // Draw buffer i always stands for attachment i, with GL_NONE for empty slots. BeginClear
        // depends on that when it uses the index of a target as the buffer to clear.
        glDrawBuffers(kMaxTargets, buffers);
        if (dt != m_depth) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, dt ? dt->target : GL_TEXTURE_2D,
                                   dt ? dt->name : 0, 0);
            m_depth = dt;
        }
    }
    bool WindowBound() const override { return m_toWindow; }
    // The textures drawn into now.
    GLTexture* DrawColour(int32_t i) const override {
        // While the window is bound the back buffer stands as the single target, though m_colour
        // still records the attachments of m_drawFbo. Callers can therefore compare textures
        // without asking where the pixels go.
        return m_toWindow ? (i == 0 ? m_plan.Back() : nullptr) : m_colour[i];
    }
    GLTexture* DrawDepth() const override { return m_toWindow ? nullptr : m_depth; }
    void Update(GLBuffer* b, const void* data) override {
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        glBufferSubData(GL_COPY_WRITE_BUFFER, 0, b->desc.byteWidth, data);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    bool DrawVertices(uint32_t vertexCount, uint32_t startVertex) override {
        // State is applied before anything is counted, so a draw whose shaders do not link leaves
        // the counters alone and the plan learns that it was not drawn.
        if (!ApplyState()) return false;
        m_counts.vertices += vertexCount;
        // Vertices of a pass that another texture should have received, drawn into the window in
        // its place, are not the back buffer's own and stay out of this count.
        if (DrawColour(0) == m_plan.Back() && !m_inPlaceOf) m_counts.backBufferVertices += vertexCount;
        const GLenum topology = TopologyOf(m_plan.Carried().topology);
        NotePass(DrawColour(0) ? DrawColour(0) : DrawDepth());
        // A software rasterizer shades a draw's vertices in segments and, each
        // time its small output buffer fills, walks every vertex of the segment
        // again: on long lists that walk costs more than the shading. Lists are
        // drawn as runs short enough to keep it cheap, on every renderer (a run
        // is 128 quads, a size hardware takes as well as one long draw); each
        // triangle, line or point is still drawn once and in order, so the
        // pixels are the same.
        if (vertexCount > kListRun && (topology == GL_TRIANGLES || topology == GL_LINES || topology == GL_POINTS)) {
            // A triangle list of 2000 vertices becomes runs of 768, 768 and 464. As 768 divides by
            // 1, 2 and 3, no primitive is cut in two. Strips share vertices across such a border
            // and are drawn whole.
            for (uint32_t done = 0; done < vertexCount; done += kListRun) {
                const uint32_t n = std::min(kListRun, vertexCount - done);
                glDrawArrays(topology, static_cast<GLint>(startVertex + done), static_cast<GLsizei>(n));
                ++m_counts.draws;
            }
            return true;
        }
        glDrawArrays(topology, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
        ++m_counts.draws;
        return true;
    }
    void DrawInPlaceOf(const GLTexture* t) override { m_inPlaceOf = t; }
    void ClearColour(GLTexture* t, const float rgba[4]) override {
        // The three calls form a bracket: BeginClear picks framebuffer and buffer and opens the
        // masks, EndClear binds the drawing framebuffer again and marks what was disturbed.
        const GLint buffer = BeginClear(t, false);
        glClearBufferfv(GL_COLOR, buffer, rgba);
        CountClear(t, t->desc.width, t->desc.height);
        EndClear(t);
    }
    void ClearColourRects(GLTexture* t, const float rgba[4], const GPURect* rects, int32_t count) override {
        const GLint buffer = BeginClear(t, true);
        ClearEachRect(t, buffer, rgba, rects, count);
        EndClear(t);
    }
    // Each rectangle, cut to the texture, cleared through the scissor.
    void ClearEachRect(const GLTexture* t, GLint buffer, const float rgba[4], const GPURect* rects, int32_t count) {
        const int32_t tw = static_cast<int32_t>(t->desc.width), th = static_cast<int32_t>(t->desc.height);
        for (int32_t i = 0; i < count; ++i) {
            // Cut to the texture because the scissor takes any rectangle while the counters should
            // see the pixels really cleared. An empty or inverted rectangle is skipped; a negative
            // size would be a GL error.
            const int32_t left = std::max(rects[i].left, 0), top = std::max(rects[i].top, 0);
            const int32_t right = std::min(rects[i].right, tw), bottom = std::min(rects[i].bottom, th);
            if (left >= right || top >= bottom) continue;
            // The scissor's corner is its lowest row. In a texture that is top; in the window it
            // is the row of the bottom edge: with 720 rows, a rectangle from 100 to 200 starts at
            // 720 - 200 = 520.
            glScissor(left, IsWindow(t) ? WindowRow(bottom) : top, right - left, bottom - top);
            glClearBufferfv(GL_COLOR, buffer, rgba);
            CountClear(t, static_cast<uint32_t>(right - left), static_cast<uint32_t>(bottom - top));
        }
        m_dirty |= FieldBit(GLField::kScissor);
    }
    void ClearDepthStencil(GLTexture* t, uint32_t flags, float depth, uint8_t stencilValue) override {
        // Through the draw framebuffer when the texture is its depth: a
        // software rasterizer ends its batch of work at every change of
        // framebuffer, and wakes all its threads for each batch.
        const bool attached = t == DrawDepth();
        // A temporary framebuffer is bound just when the texture is not attached already. While
        // the window is bound DrawDepth is null, so a depth clear then takes this way.
        if (!attached) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FboOf(t));
            ++m_counts.targetChanges;
        }
        CountClear(t, t->desc.width, t->desc.height);
        glDisable(GL_SCISSOR_TEST);
        // GL's clears obey the write masks, so both are opened first. A mask left closed by the
        // last draw's depth state would make the clear do nothing.
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        const GLint stencil = stencilValue;
        if (flags == (kClear_Depth | kClear_Stencil))
            glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencil);
        else if (flags & kClear_Depth)
            glClearBufferfv(GL_DEPTH, 0, &depth);
        else
            glClearBufferiv(GL_STENCIL, 0, &stencil);
        if (!attached) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        // The depth mask and the scissor test no longer match the carried state. Marking these two
        // fields makes the next draw set them again.
        m_dirty |= FieldBit(GLField::kDepth) | FieldBit(GLField::kRaster);
    }
    void Blit(GLTexture* s, const GPUBox& from, GLTexture* d, uint32_t x, uint32_t y, GLbitfield mask) override {
        // Both framebuffers first: making one binds the read framebuffer.
        const GLuint readFbo = FboOf(s), drawFbo = FboOf(d);
        ++m_counts.targetChanges;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
        // The scissor cuts blits as well as draws, so a rectangle left from the last draw would
        // clip the copy. The raster field marked at the end turns the test on again where it is
        // wanted.
        glDisable(GL_SCISSOR_TEST);
        // The window's rows count from its bottom: its rectangle is turned
        // over, which the blit carries out as a plain copy.
        auto row = [this](const GLTexture* t, uint32_t r) {
            return IsWindow(t) ? WindowRow(static_cast<GLint>(r)) : static_cast<GLint>(r);
        };
        // With a window of 720 rows, copying 50 rows to y = 100 gives the window rows 620 down to
        // 570. The reversed pair turns the image over without scaling it.
        const uint32_t w = from.right - from.left, h = from.bottom - from.top;
        glBlitFramebuffer(static_cast<GLint>(from.left), row(s, from.top), static_cast<GLint>(from.right),
                          row(s, from.bottom), static_cast<GLint>(x), row(d, y), static_cast<GLint>(x + w),
                          row(d, y + h), mask, GL_NEAREST);
        m_counts.copyPixels += int64_t(w) * int64_t(h);
        NotePass(d);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        m_dirty |= FieldBit(GLField::kRaster);
    }
    void CopyWindowIntoBackBuffer() override {
        GLTexture* b = m_plan.Back();
        // The window's row 0 is the bottom; the back buffer's is the top.
        GLint bw = static_cast<GLint>(b->desc.width), bh = static_cast<GLint>(b->desc.height);
        // FboOf answers 0 while the plan says that the back buffer lives in the window, and the
        // copy would then have the window at both ends. The plan has to have moved the back buffer
        // out before it calls this.
        const GLuint backFbo = FboOf(b);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, backFbo);
        glDisable(GL_SCISSOR_TEST);
        // The source rectangle runs from bh down to 0, so the window's top row lands in row 0 of
        // the texture. Sizes are equal, and the nearest filter makes it an exact copy.
        glBlitFramebuffer(0, bh, bw, 0, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        m_counts.copyPixels += int64_t(bw) * bh;
        NotePass(b);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        m_dirty |= FieldBit(GLField::kRaster);
    }
    void ClearWindow(const float rgba[4]) override {
        int32_t w = 0, h = 0;
        m_plan.WindowSize(&w, &h);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearBufferfv(GL_COLOR, 0, rgba);
        CountClear(m_plan.Back(), uint32_t(w), uint32_t(h));
        // The opened colour mask is the blend field's to restore. Framebuffer 0 stays bound with
        // the scissor test off, which suits CopyIntoWindow; ShowWindow binds the drawing
        // framebuffer again and marks the raster field.
        m_dirty |= FieldBit(GLField::kBlend);
    }
    void CopyIntoWindow(GLTexture* from) override {
        int32_t w = 0, h = 0;
        m_plan.WindowSize(&w, &h);
        const GLTexture* back = m_plan.Back();
        const GLint bw = static_cast<GLint>(back->desc.width), bh = static_cast<GLint>(back->desc.height);
        // The back buffer's row 0 is the top; the window's is the bottom.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FboOf(from));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        // The destination runs from h to 0 to turn the rows over. The whole window is covered, so
        // a back buffer of another size is stretched to it, with linear filtering in that case
        // alone.
        glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, bw == w && bh == h ? GL_NEAREST : GL_LINEAR);
        m_counts.copyPixels += int64_t(w) * h;
        m_counts.presentPixels += int64_t(w) * h;
        NotePass(back);
    }
    void ShowWindow(bool sync) override {
        ++m_counts.targetChanges;
        // The server is told before the swap, and the connection is looked at after that, so a
        // display found lost at this moment is not swapped to.
        SDLServer_AtMoment(SDLServerMoment::kPresent, m_window);
        // A lost display shows nothing: the frame's pump then ends the game.
        if (!SDLServer_ConnectionLost()) SwapToWindow(sync);
        m_lastPass = nullptr;  // the next frame's first work starts a pass
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        // The copies into the window switched the scissor test off without marking it, so the mark
        // is made here, once for the whole present.
        m_dirty |= FieldBit(GLField::kRaster);
    }
    void SwapToWindow(bool sync) {
        const int32_t interval = sync ? 1 : 0;
        // The interval is recorded only when SDL accepts it. After a refusal the old value stays
        // and the next present tries again. It must be settled before CopyPresent is asked, which
        // reads m_swapInterval.
        if (interval != m_swapInterval && SDL_GL_SetSwapInterval(interval) == 0) m_swapInterval = interval;
        if (CopyPresent()) {
            int32_t w = 0, h = 0;
            m_plan.WindowSize(&w, &h);
            // Copies the back buffer to the window and leaves the back buffer as it was, which is
            // what lets WindowKeepsShownFrame answer true at once on this path.
            m_windowBuffer.copySubBuffer(m_windowBuffer.display, m_windowBuffer.drawable, 0, 0, w, h);
        } else {
            SDL_GL_SwapWindow(m_window);
        }
    }
    void ResizeBackBuffer(int32_t width, int32_t height) override {
        GLTexture* back = m_plan.Back();
        // New storage is given to the same GL name, so framebuffers with this texture attached and
        // the units that bind it stay valid. The old pixels are gone.
        glBindTexture(GL_TEXTURE_2D, back->name);
        if (back->windowLayout)
            AllocateAsWindow(0, width, height);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        RebindStageTexture(GL_TEXTURE_2D);
        // The recorded size follows the storage. WindowRow, the clears and the copies read it from
        // here.
        back->desc.width = static_cast<uint32_t>(width);
        back->desc.height = static_cast<uint32_t>(height);
    }
    void ReadTexels(GLTexture* t, uint8_t* out) override {
        // The rasterizer may still be drawing into it (see CopySubresourceRegion).
        glFinish();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, FboOf(t));
        // The whole first level as tight BGRA rows, top row first, so out needs width * height * 4
        // bytes.
        glReadPixels(0, 0, static_cast<GLsizei>(t->desc.width), static_cast<GLsizei>(t->desc.height), GL_BGRA,
                     GL_UNSIGNED_BYTE, out);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
    }
    void ClearAlpha(GLTexture* t, float alpha, const GPURect* rects, int32_t count) override {
        const GLint buffer = BeginClear(t, count > 0);
        // Narrows what BeginClear has just opened, so it has to come after it. Red, green and blue
        // keep their values, whatever zeros the clear colour holds for them.
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
        const float rgba[4] = {0.0f, 0.0f, 0.0f, alpha};
        // No rectangles means the whole texture, cleared without the scissor. The call below then
        // loops over nothing, so the two cases do not overlap.
        if (count == 0) {
            glClearBufferfv(GL_COLOR, buffer, rgba);
            CountClear(t, t->desc.width, t->desc.height);
        }
        ClearEachRect(t, buffer, rgba, rects, count);
        EndClear(t);
    }
    void WriteAlphaOnly(bool on) override {
        if (on == m_alphaOnly) return;
        m_alphaOnly = on;
        // The mask is not touched here. ApplyBlend reads the flag, and marking the blend field
        // makes sure that it runs before the next draw in either direction.
        m_dirty |= FieldBit(GLField::kBlend);
    }
    GLTexture* MakeTwin(const GLTexture* t) override {
        // Made from the full description of t, so the twin has the same format, size and layout,
        // which SwapStorage needs. Null tells the plan that there was no memory for it.
        DevTexture2D* made = nullptr;
        if (GPU_Failed(CreateTexture2D(t->desc, nullptr, &made))) return nullptr;
        return static_cast<GLTexture*>(made);
    }
    // The GL names trade places; the framebuffer attachments and the units
    // that bind either texture take their new names.
    void SwapStorage(GLTexture* a, GLTexture* b) override {
        std::swap(a->name, b->name);
        // A texture's own framebuffer has the GL name attached and not the object, so the two must
        // move together. Otherwise a read of a would reach the texels of b.
        std::swap(a->fbo, b->fbo);
        bool attached = false;
        for (const GLTexture* c : m_colour) attached = attached || c == a || c == b;
        // m_colour and m_boundStage hold object pointers, which did not change, so the usual
        // comparison would find nothing to do. The new names are therefore attached and bound by
        // hand.
        if (attached) {
            if (m_toWindow) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFbo);
            for (int32_t i = 0; i < kMaxTargets; ++i)
                if (m_colour[i] == a || m_colour[i] == b)
                    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
                                           m_colour[i]->target, m_colour[i]->name, 0);
            if (m_toWindow) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        }
        for (uint32_t unit = 0; unit < kStages; ++unit) {
            const GLTexture* t = m_boundStage[unit];
            if (t != a && t != b) continue;
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(t->target, t->name);
            glActiveTexture(GL_TEXTURE0);
        }
    }
    GLBuffer* MakeBuffer(uint32_t bytes, bool constants) override {
        // Goes through CreateBuffer, so the buffer gets a serial, an id and a plan like one a
        // caller made. The contents are undefined until the first write.
        GPUBufferDesc d;
        d.byteWidth = bytes;
        d.bindFlags = constants ? kBind_ConstantBuffer : kBind_VertexBuffer;
        d.usage = kUsage_Dynamic;
        d.cpuAccess = kCpuAccess_Write;
        DevBuffer* made = nullptr;
        if (GPU_Failed(CreateBuffer(d, nullptr, &made))) return nullptr;
        return static_cast<GLBuffer*>(made);
    }
    void UpdateRange(GLBuffer* b, uint32_t begin, uint32_t bytes, const void* data) override {
        glBindBuffer(GL_COPY_WRITE_BUFFER, b->name);
        // Begin and bytes must lie inside the buffer. Bytes outside the range keep their values,
        // unlike with Update, which replaces the whole contents.
        glBufferSubData(GL_COPY_WRITE_BUFFER, begin, bytes, data);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    bool ReadBuffer(GLBuffer* b, uint64_t begin, uint64_t bytes, uint8_t* out) override {
        // GL cannot read a buffer back while it is mapped. False says that out was not written.
        if (m_mapped == b) return false;
        glBindBuffer(GL_COPY_READ_BUFFER, b->name);
        glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(begin), static_cast<GLsizeiptr>(bytes), out);
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        return true;
    }
    // The window's size as GL draws into it: the one place it is asked for.
    // SDL learns of a size the window took from outside (a window manager's)
    // only from the window's events, which may come a frame later: the
    // window system is asked (once a present, and when SDL's size changes).
    void WindowSize(int32_t* width, int32_t* height) override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(m_window, &w, &h);
        // SDL's size is compared with SDL's last answer and not with the size given out. The two
        // may differ for a while when the window system knows a newer one, and that must not cause
        // a new question each call.
        if (w != m_sdlW || h != m_sdlH) {
            m_sdlW = w;
            m_sdlH = h;
            m_askSize = true;
        }
        if (m_askSize) {
            m_askSize = false;
            // SDL's size goes in first as the fallback. AskWindowSystem overwrites it when it gets
            // an answer, and otherwise leaves both values as they are.
            m_sizeW = w;
            m_sizeH = h;
            AskWindowSystem(&m_sizeW, &m_sizeH);
        }
        *width = m_sizeW;
        *height = m_sizeH;
    }
    void AskWindowSize() override { m_askSize = true; }
    // A swap gives the window's buffer the window's size (and shows again
    // what the window showed, or what its buffer held).
    void ResizeWindowBuffer() override {
        if (!SDLServer_ConnectionLost()) SDL_GL_SwapWindow(m_window);
    }

    // --- the window's own size ----------------------------------------------
    // The X window's size from the X server, through the library SDL's own
    // X11 driver loaded (asked by name, so that no window system's headers
    // are needed here); where there is none, SDL's size stands.
    struct WindowGeometry {
        void* library = nullptr;
        void* display = nullptr;
        unsigned long window = 0;
        int (*get)(void*, unsigned long, unsigned long*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                   unsigned int*) = nullptr;
    };
    void ReadWindowGeometry() {
        const char* driver = SDL_GetCurrentVideoDriver();
        // The functions below exist under X11 alone. With another video driver m_geometry stays
        // empty and SDL's size is used.
        if (!driver || strcmp(driver, "x11") != 0) return;
        using CurrentDisplay = void* (*)();
        using CurrentDrawable = unsigned long (*)();
        auto display = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
        auto drawable = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
        if (!display || !drawable) return;
        WindowGeometry g;
        g.display = display();
        g.window = drawable();
        // Both are the context's current display and drawable, so the context must be current
        // here, as it is in the constructor. Without them there is nothing to ask about.
        if (!g.display || !g.window) return;
        g.library = SDL_LoadObject("libX11.so.6");
        if (!g.library) return;
        // On success the library stays loaded for as long as the function pointer is used, and the
        // destructor unloads it. When the function is missing it is unloaded at once.
        g.get = reinterpret_cast<decltype(g.get)>(SDL_LoadFunction(g.library, "XGetGeometry"));
        if (!g.get) {
            SDL_UnloadObject(g.library);
            return;
        }
        // Stored as the last step, so a struct with get set is complete: display, window and
        // library are valid too.
        m_geometry = g;
    }
    // Nothing is asked of a lost display: SDL's size stands.
    void AskWindowSystem(int32_t* width, int32_t* height) const {
        if (!m_geometry.get || SDLServer_ConnectionLost()) return;
        unsigned long root = 0;
        int x = 0, y = 0;
        unsigned int w = 0, h = 0, border = 0, depth = 0;
        // XGetGeometry returns 0 when it fails. The caller's values are written after the checks
        // alone, so a failure keeps SDL's size.
        if (!m_geometry.get(m_geometry.display, m_geometry.window, &root, &x, &y, &w, &h, &border, &depth)) return;
        if (w == 0 || h == 0) return;
        *width = static_cast<int32_t>(w);
        *height = static_cast<int32_t>(h);
    }
    // A lost display is asked nothing: it keeps nothing to be known.
    bool WindowKeepsShownFrame() override {
        if (SDLServer_ConnectionLost()) return false;
        if (CopyPresent()) return true;
        if (!m_windowBuffer.queryDrawable) return false;
        unsigned int age = 0;
        m_windowBuffer.queryDrawable(m_windowBuffer.display, m_windowBuffer.drawable, kBackBufferAge, &age);
        // The buffer age counts the presents since the buffer was drawn. 1 means that it holds the
        // frame shown last, 2 the one before that, and 0 that the contents are undefined.
        return age == 1;
    }

    // --- the window's buffer ------------------------------------------------
    // Whether the window's buffer holds what was presented last: its buffer
    // age tells where the window system gives it, and a present that copies
    // the frame into the window (rather than swapping buffers) leaves it
    // there by definition. Elsewhere it is not known, and nothing is taken
    // from it. Both are asked of GLX by name, so that no window system's
    // headers are needed here.
    static constexpr int kBackBufferAge = 0x20F4;  // GLX_BACK_BUFFER_AGE_EXT
    static constexpr int kScreen = 0x800C;         // GLX_SCREEN
    struct WindowBuffer {
        void* display = nullptr;
        unsigned long drawable = 0;
        void (*copySubBuffer)(void*, unsigned long, int, int, int, int) = nullptr;
        void (*queryDrawable)(void*, unsigned long, int, unsigned int*) = nullptr;
    };
    void ReadWindowBuffer() {
        using CurrentDisplay = void* (*)();
        using CurrentDrawable = unsigned long (*)();
        using CurrentContext = void* (*)();
        using QueryContext = int (*)(void*, void*, int, int*);
        using QueryExtensions = const char* (*)(void*, int);
        auto display = reinterpret_cast<CurrentDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
        auto drawable = reinterpret_cast<CurrentDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
        auto context = reinterpret_cast<CurrentContext>(SDL_GL_GetProcAddress("glXGetCurrentContext"));
        auto queryContext = reinterpret_cast<QueryContext>(SDL_GL_GetProcAddress("glXQueryContext"));
        auto extensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
        // If any of the five is missing, as on window systems without GLX, the struct stays empty
        // and frames are shown by swapping.
        if (!display || !drawable || !context || !queryContext || !extensions) return;
        WindowBuffer b;
        b.display = display();
        b.drawable = drawable();
        void* current = context();
        if (!b.display || !b.drawable || !current) return;
        int screen = 0;
        // The extension list belongs to a screen, so the screen of the current context is looked
        // up first. It stays 0 if the query does not fill it in.
        queryContext(b.display, current, kScreen, &screen);
        const char* names = extensions(b.display, screen);
        auto offers = [names](const char* name) {
            const size_t n = strlen(name);
            // The list is one string of names with blanks between, and a name can be the beginning
            // of a longer one. A match counts when a blank or an end stands on both sides;
            // otherwise the search goes on one character further.
            for (const char* at = names ? strstr(names, name) : nullptr; at; at = strstr(at + 1, name))
                if ((at == names || at[-1] == ' ') && (at[n] == ' ' || at[n] == 0)) return true;
            return false;
        };
        // The pointer is taken only when the extension is listed, because a lookup by name may
        // give a non-null address for a function the server does not support.
        if (offers("GLX_EXT_buffer_age"))
            b.queryDrawable = reinterpret_cast<decltype(b.queryDrawable)>(SDL_GL_GetProcAddress("glXQueryDrawable"));
        if (offers("GLX_MESA_copy_sub_buffer"))
            b.copySubBuffer =
                reinterpret_cast<decltype(b.copySubBuffer)>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
        m_windowBuffer = b;
    }
    // The present copies the frame into the window where the window system
    // can, while no swap interval is in effect (a copy waits for no
    // vertical blank).
    bool CopyPresent() const { return m_windowBuffer.copySubBuffer && m_swapInterval == 0; }

    // --- GL helpers -----------------------------------------------------------
    // Drawing into the window: Direct3D's rows are turned over by the clip
    // control rather than by the draws, so that a triangle covers the same
    // pixels in the window as in a texture (the rasterizer's rule for edges
    // through pixel centres follows the clip origin). The viewport and the
    // scissor are placed again in the window's rows, and the window's own
    // depth buffer is not used (the back buffer has none).
    void ApplyOrientation() {
        if (m_caps.clipControl) glClipControl(m_toWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        // These three are worked out differently for the window: viewport and scissor through
        // WindowRow, and depth and stencil tests are switched off there. The values in the carried
        // state are the same, so the plan would not report them as changed.
        m_dirty |= FieldBit(GLField::kViewport) | FieldBit(GLField::kScissor) | FieldBit(GLField::kDepth);
    }
    // The window's row of a texture row's top edge.
    GLint WindowRow(GLint y) const {
        const GLTexture* back = m_plan.Back();
        // Counted from the bottom: with 720 rows, row 0 gives 720 and row 720 gives 0. It is an
        // edge and not a pixel row, so a reader of single rows takes one less. Without a back
        // buffer the height counts as 0.
        return (back ? static_cast<GLint>(back->desc.height) : 0) - y;
    }
    bool IsWindow(const GLTexture* t) const { return t && t == m_plan.Back() && m_plan.BackBufferInWindow(); }
    GLuint CurrentDrawFbo() const { return m_toWindow ? 0 : m_drawFbo; }

    // The draw buffer a colour clear of t goes to, all channels written and
    // the scissor test as asked. A texture that is one of the draw
    // framebuffer's targets is cleared there: no change of framebuffer (see
    // ClearDepthNow); any other through a framebuffer of its own, bound until
    // EndClear.
    GLint BeginClear(GLTexture* t, bool scissored) {
        GLint buffer = -1;
        // Goes by DrawColour, so a back buffer that lives in the window is found as buffer 0 while
        // the window is bound.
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
        // Clears obey the colour mask as they do the scissor. ClearAlpha narrows the mask again
        // after this call.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // A framebuffer of the texture's own has it as attachment 0, so the buffer is 0 there as
        // well.
        return buffer < 0 ? 0 : buffer;
    }
    void EndClear(const GLTexture* t) {
        bool attached = false;
        for (int32_t i = 0; i < kMaxTargets; ++i) attached = attached || DrawColour(i) == t;
        // Repeats the search of BeginClear instead of keeping its result. The targets do not
        // change between the two, so both come to the same answer.
        if (!attached) glBindFramebuffer(GL_DRAW_FRAMEBUFFER, CurrentDrawFbo());
        m_dirty |= FieldBit(GLField::kBlend) | FieldBit(GLField::kRaster);
    }

    static GLenum Usage(uint32_t usage) {
        // A hint for the driver about how often the contents change. It does not limit what the
        // buffer may be used for.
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
        return m_software && (bindFlags & kBind_RenderTarget) && IsEightBitColour(f.format);
    }
    static void AllocateAsWindow(GLint level, GLsizei width, GLsizei height) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    }

    static void SetUnpackPitch(uint32_t rowPitch, uint32_t bytes) {
        // GL wants the row length in texels: a pitch of 1040 bytes with 4-byte texels is 260. A
        // pitch of 0 gives 0, which GL takes as rows as wide as the upload.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch && bytes ? static_cast<GLint>(rowPitch / bytes) : 0);
    }

    // A size of 0 or less is the window's.
    void OrWindowSize(int32_t* width, int32_t* height) {
        // Each side is replaced on its own, so a width of 0 with a height of 480 takes the
        // window's width and keeps 480. A window without a size gives 1, since a texture needs at
        // least one texel.
        if (*width > 0 && *height > 0) return;
        int32_t w = 0, h = 0;
        WindowSize(&w, &h);
        if (*width <= 0) *width = w > 0 ? w : 1;
        if (*height <= 0) *height = h > 0 ? h : 1;
    }

    // Creating or updating a texture binds it on unit 0; stage 0 gets its own back.
    void RebindStageTexture(GLenum target) {
        GLTexture* t = m_boundStage[0];
        // A stage texture of the other target is not rebound, because it sits on a binding of its
        // own that was not disturbed. Unit 0 is the active one whenever this runs: BindStage and
        // SwapStorage both return to it.
        glBindTexture(target, t && t->target == target ? t->name : 0);
    }

    GLuint FboOf(GLTexture* t) {
        if (IsWindow(t)) return 0;
        // Made on first use and kept until the texture goes. The read binding is used to build it,
        // so a caller that needs two framebuffers fetches both before it binds either.
        if (!t->fbo) {
            glGenFramebuffers(1, &t->fbo);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, t->fbo);
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, t->IsDepth() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0,
                                   t->target, t->name, 0);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_drawFbo);
        }
        return t->fbo;
    }

    // The device-wide attribute location of an input name; -1 when all are taken.
    int32_t LocationOf(const char* name) {
        // Names are added in the order they are first seen and are not removed while the device
        // lives. That fixed table is what lets one layout serve several shaders, and the number of
        // different names is limited to kMaxAttributes.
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
        // Names and slots are copied, so the caller's arrays need not outlive the call. ProgramFor
        // uses the copies to bind blocks and samplers after linking.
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
        s->alphaFromColour = source.alphaFromColour;

        size_t length = source.length ? source.length : strlen(source.text);
        const char* text = source.text;
        const char* lineEnd = static_cast<const char*>(memchr(text, '\n', length));
        if (length < 8 || strncmp(text, "#version", 8) != 0 || !lineEnd) return kGPU_E_INVALIDARG;
        // GLSL wants #version before anything else, so the first line is split off and sent alone,
        // and the prologue follows it. The line break belongs to the first part.
        size_t firstLine = static_cast<size_t>(lineEnd - text) + 1;
        const GLchar* parts[4];
        GLint lengths[4];
        int count = 0;
        parts[count] = text;
        lengths[count++] = static_cast<GLint>(firstLine);
        if (kind == GL_VERTEX_SHADER) {
            parts[count] = kVertexPrologue;
            // The array's closing zero is left out of the length. The parts are joined by length,
            // and a zero byte inside the source would be an error.
            lengths[count++] = static_cast<GLint>(sizeof kVertexPrologue - 1);
        }
        // The prologue's #line directive makes the numbering go on at 2 here, so the compiler's
        // messages name the lines of the shader as it was written.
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
        // The shader object is not deleted here. Its name is already in s, and the Release that
        // the creating method calls on failure deletes it.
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
                // Anything but blanks between the words ends the search with length 0. In "x =
                // in_COLOR0" the sign before the name stops it, so a use of an input is not taken
                // for its declaration.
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
            // The test of the character before keeps names such as main_x from matching in their
            // middle.
            if (strncmp(text + i, "in_", 3) != 0 || (i > 0 && identChar(text[i - 1]))) continue;
            size_t end = i;
            while (end < length && identChar(text[end])) ++end;
            size_t typeStart = 0, inStart = 0;
            size_t typeLen = previousWord(i, &typeStart);
            size_t inLen = typeLen ? previousWord(typeStart, &inStart) : 0;
            // For "in vec4 in_COLOR0" the first word back is vec4 and the second is in. Qualifiers
            // further to the left, such as a layout, do not matter. Any other second word means an
            // ordinary use, and the scan goes on behind the name.
            if (inLen != 2 || strncmp(text + inStart, "in", 2) != 0) {
                i = end;
                continue;
            }
            char name[kNameChars];
            // The length is refused rather than cut, because a shortened name would not match the
            // one GL reports or the one an input layout builds.
            if (end - i >= kNameChars || vs->inputCount == kMaxAttributes) return kGPU_E_INVALIDARG;
            memcpy(name, text + i, end - i);
            name[end - i] = 0;
            int32_t location = LocationOf(name);
            if (location < 0) return kGPU_E_INVALIDARG;
            bool known = false;
            // The same input can be declared twice in the text, for example in two branches of the
            // preprocessor. It is listed once, as the first declaration gives it.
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
        // Shader and program are temporary, and both are deleted on the way out whatever the
        // result. The program kept for drawing is made later by ProgramFor.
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
            // GL lists the inputs that are really used. Each must have been found by ReadInputs,
            // since an input that is not known there would get a location chosen by GL and no data
            // from the layout.
            for (GLint i = 0; i < count; ++i) {
                char name[kNameChars];
                GLint size = 0;
                GLenum type = 0;
                glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
                // Built-in inputs such as gl_VertexID are listed too but take no data from a
                // vertex buffer.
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
        // A pair is linked once and found here afterwards, by comparing pointers. A failed link is
        // not stored, so the next draw with the same pair tries and reports it again.
        for (int32_t i = 0; i < m_programCount; ++i)
            if (m_programs[i].vs == vs && m_programs[i].ps == ps) return m_programs[i].program;
        GLuint program = glCreateProgram();
        glAttachShader(program, vs->name);
        glAttachShader(program, ps->name);
        // Locations take effect at the link, so they are set before it. They are the device-wide
        // ones, which the vertex arrays were set up with.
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
        // glUniform1i writes to the current program, so the new one has to be made current before
        // its samplers are set.
        glUseProgram(program);
        const GLShaderCommon* stages[2] = {vs, ps};
        for (int stage = 0; stage < 2; ++stage) {
            const GLShaderCommon* s = stages[stage];
            for (int32_t i = 0; i < s->bufferCount; ++i) {
                // Blocks and samplers that the linker dropped as unused have no index or location,
                // and are passed over without an error.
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
            // The table starts at 16 entries and doubles. If memory runs out the old table is
            // still valid, so just the new program is given up.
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

    // Before a draw: the fields of the plan's carried state that GL does not
    // hold yet, those the plan carried out since the last draw and those
    // the device's own work disturbed (clears and copies set masks and
    // tests of their own). False when the shaders do not link.
    bool ApplyState() {
        // Two sources are joined: what the plan changed and what clears and copies marked here.
        // Bits that are left from a draw that failed are still in m_dirty as well.
        m_dirty |= m_plan.TakeCarried();
        const GLDrawState& s = m_plan.Carried();
        if (m_dirty & kProgramFields) {
            GLuint program = ProgramFor(s.vs, s.ps);
            // Leaves before m_dirty is cleared, so nothing is lost: the next draw applies the same
            // fields again.
            if (!program) return false;
            if (program != m_appliedProgram) glUseProgram(program);
            m_appliedProgram = program;
        }
        // Layout and vertex buffer are done once here, although both may be marked. The loop below
        // has empty cases for them.
        if (m_dirty & kLayoutFields) ApplyLayout(s.layout, s.vertices);
        // Takes the lowest set bit and clears it on each turn. For the bits 2 and 5, 36 in all,
        // the first turn handles field 2 and 36 & 35 leaves 32, the second handles field 5 and
        // leaves 0.
        for (GLFields dirty = m_dirty; dirty; dirty &= dirty - 1) {
            const GLField f = GLField(std::countr_zero(dirty));
            const uint32_t slot = SlotIndex(f);
            switch (FirstSlot(f)) {
                case GLField::kBlend: ApplyBlend(s.blend); break;
                case GLField::kDepth: ApplyDepth(s.depth); break;
                case GLField::kRaster: ApplyRaster(s.raster); break;
                case GLField::kViewport: ApplyViewport(s.viewport); break;
                case GLField::kScissor: ApplyScissor(s.scissor); break;
                case GLField::kConstants:
                    // The slot is already the GL binding point: the pixel stage's slots lie
                    // kMaxBindings higher in the array, and ProgramFor bound its blocks with the
                    // same shift.
                    glBindBufferBase(GL_UNIFORM_BUFFER, slot, s.constants[slot] ? s.constants[slot]->name : 0);
                    break;
                case GLField::kStage: BindStage(slot, s.stage[slot]); break;
                case GLField::kSampler: glBindSampler(slot, s.sampler[slot] ? s.sampler[slot]->name : 0); break;
                // Applied above, or read by the draw itself.
                case GLField::kVertices:
                case GLField::kLayout:
                case GLField::kVertexShader:
                case GLField::kPixelShader:
                case GLField::kTopology:
                case GLField::kCount: break;
            }
        }
        m_dirty = 0;
        return true;
    }
    void ApplyLayout(GLInputLayout* l, const GLVertexField& v) {
        // Binding the vertex array also brings back the pointers it was last given, so the
        // comparison that follows is about this layout's own record.
        if (l != m_appliedLayout) glBindVertexArray(l->vao);
        m_appliedLayout = l;
        // Goes by the buffer's id, which is not reused. A freed buffer whose GL name or address
        // returned in a new one would otherwise look unchanged, and the array would point at the
        // wrong storage.
        if (l->pointedBuffer == v.buffer->id && l->pointedStride == v.stride && l->pointedOffset == v.offset) return;
        glBindBuffer(GL_ARRAY_BUFFER, v.buffer->name);
        for (int32_t i = 0; i < l->count; ++i) {
            const LayoutAttribute& a = l->attributes[i];
            const void* at = reinterpret_cast<const void*>(static_cast<uintptr_t>(v.offset + a.offset));
            // The integer call passes the values on as they are; the other converts them to float,
            // and normalised bytes become 0 to 1, so 255 gives 1.
            if (a.integer)
                glVertexAttribIPointer(static_cast<GLuint>(a.location), a.components, a.type,
                                       static_cast<GLsizei>(v.stride), at);
            else
                glVertexAttribPointer(static_cast<GLuint>(a.location), a.components, a.type,
                                      a.normalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(v.stride), at);
        }
        l->pointedBuffer = v.buffer->id;
        l->pointedStride = v.stride;
        l->pointedOffset = v.offset;
    }
    void ApplyBlend(const GLBlendField& v) const {
        // Works on a copy, so the narrowed write mask below does not reach the state object. A
        // null state stands for the default description.
        GPUBlendDesc d = v.state ? v.state->desc : GPUBlendDesc{};
        // The back buffer's alpha drawn again (see WriteAlphaOnly).
        if (m_alphaOnly) d.target.writeMask &= 8;
        const GPUTargetBlendDesc& t = d.target;
        if (t.blendEnable) {
            glEnable(GL_BLEND);
            // Factors and equations are set only while blending is on. Turning it off leaves the
            // old ones in GL, where they have no effect until they are set again.
            glBlendFuncSeparate(BlendFactor(t.srcBlend), BlendFactor(t.destBlend), BlendFactorAlpha(t.srcBlendAlpha),
                                BlendFactorAlpha(t.destBlendAlpha));
            glBlendEquationSeparate(BlendOp(t.blendOp), BlendOp(t.blendOpAlpha));
        } else {
            glDisable(GL_BLEND);
        }
        glBlendColor(v.factor[0], v.factor[1], v.factor[2], v.factor[3]);
        // The bits of the mask are red 1, green 2, blue 4 and alpha 8, so 15 writes the whole
        // pixel and 8 alpha alone.
        glColorMask((t.writeMask & 1) != 0, (t.writeMask & 2) != 0, (t.writeMask & 4) != 0, (t.writeMask & 8) != 0);
        if (d.alphaToCoverage)
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        else
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glSampleMaski(0, v.sampleMask);
    }
    void ApplyDepth(const GLDepthField& v) {
        GPUDepthStencilDesc d = v.state ? v.state->desc : GPUDepthStencilDesc{};
        // The window's own depth and stencil buffers stand for nothing:
        // drawn into without a depth texture, every test passes.
        if (m_toWindow) d.depthEnable = d.stencilEnable = false;
        if (d.depthEnable) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CompareFunc(d.depthFunc));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // The mask is closed as well when the depth test is off, so the depth buffer is written
        // only with both the test and the write mask asked for.
        glDepthMask(d.depthEnable && d.depthWriteMask == kDepthWrite_All ? GL_TRUE : GL_FALSE);
        if (d.stencilEnable) {
            glEnable(GL_STENCIL_TEST);
            glStencilMask(d.stencilWriteMask);
            // GL's front is the face Direct3D calls front (the winding is inverted with the y flip).
            const GPUStencilOpDesc* faces[2] = {&d.frontFace, &d.backFace};
            const GLenum glFaces[2] = {GL_FRONT, GL_BACK};
            for (int f = 0; f < 2; ++f) {
                // GL keeps the reference value with the compare function, so a change of the
                // reference alone brings the whole depth field through here.
                glStencilFuncSeparate(glFaces[f], CompareFunc(faces[f]->func), static_cast<GLint>(v.stencilRef),
                                      d.stencilReadMask);
                glStencilOpSeparate(glFaces[f], StencilOp(faces[f]->failOp), StencilOp(faces[f]->depthFailOp),
                                    StencilOp(faces[f]->passOp));
            }
        } else {
            glDisable(GL_STENCIL_TEST);
        }
    }
    static void ApplyRaster(const GLRasterizer* r) {
        GPURasterizerDesc d = r ? r->desc : GPURasterizerDesc{};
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
            // The slope factor comes first and the constant bias second. With both at 0 the offset
            // is switched off instead of being set to nothing.
            glPolygonOffset(d.slopeScaledDepthBias, static_cast<float>(d.depthBias));
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        // The senses are opposite: GL clamps depth instead of clipping when GL_DEPTH_CLAMP is on,
        // so it is enabled when the engine does not want clipping.
        if (d.depthClipEnable)
            glDisable(GL_DEPTH_CLAMP);
        else
            glEnable(GL_DEPTH_CLAMP);
        if (d.scissorEnable)
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
    // Row 0 is the top of every texture, so the top-left rectangles apply as
    // they are; the window's rows count from its bottom.
    void ApplyViewport(const GPUViewport& v) {
        const GLint w = static_cast<GLint>(v.width), h = static_cast<GLint>(v.height);
        const GLint y = static_cast<GLint>(v.y);
        // GL places a viewport by its lowest row. In a window of 720 rows, y = 20 with a height of
        // 100 gives 720 - 20 - 100 = 600.
        glViewport(static_cast<GLint>(v.x), m_toWindow ? WindowRow(y) - h : y, w, h);
        glDepthRange(v.minDepth, v.maxDepth);
    }
    void ApplyScissor(const GPURect& r) {
        GLsizei w = r.right > r.left ? r.right - r.left : 0;
        GLsizei h = r.bottom > r.top ? r.bottom - r.top : 0;
        // An inverted rectangle has become one of size 0 above, which lets no pixel through. GL
        // would refuse a negative size and keep the old rectangle.
        glScissor(r.left, m_toWindow ? WindowRow(r.top) - h : r.top, w, h);
    }
    void BindStage(uint32_t unit, GLTexture* t) {
        GLTexture*& bound = m_boundStage[unit];
        if (bound == t) return;
        glActiveTexture(GL_TEXTURE0 + unit);
        // A unit has one binding for each target. When the kind of texture changes, the old target
        // is emptied, so the record of a single texture for each unit stays true.
        if (bound && (!t || t->target != bound->target)) glBindTexture(bound->target, 0);
        if (t) glBindTexture(t->target, t->name);
        // Unit 0 is left active, because the uploads and RebindStageTexture bind without choosing
        // a unit.
        glActiveTexture(GL_TEXTURE0);
        bound = t;
    }

    void CountClear(const GLTexture* t, uint32_t w, uint32_t h) {
        ++m_counts.clears;
        m_counts.clearPixels += int64_t(w) * h;
        NotePass(t);
    }
    // A pass: what is drawn, cleared or copied goes into another target than
    // the last such work did (or is the frame's first after a present).
    void NotePass(const GLTexture* t) {
        // Several draws, clears and copies in a row into one target are one pass. Going from A to
        // B and back to A counts three.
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
    // The order of these members matters, since C++ initialises them as they are declared:
    // m_software needs m_driver, and PlanStart, which feeds m_plan, reads m_window, m_software and
    // m_caps.
    Caps m_caps;
    GLPassPlan m_plan;
    WindowBuffer m_windowBuffer;
    WindowGeometry m_geometry;
    // The window's size: SDL's as last read, and the one given (see WindowSize).
    int32_t m_sdlW = -1, m_sdlH = -1, m_sizeW = 0, m_sizeH = 0;
    bool m_askSize = true;
    GLuint m_drawFbo = 0;
    GLuint m_fragmentQuery = 0;

    // The framebuffer drawn into: the window's, or m_drawFbo with these
    // attached; and the texture bound on each unit. The back buffer and
    // where it lives are the plan's (m_plan.Back(), BackBufferInWindow()).
    GLTexture* m_colour[kMaxTargets] = {};
    GLTexture* m_depth = nullptr;
    bool m_toWindow = false;
    // These pointers hold no references. ForgetTexture clears them before a texture's memory goes.
    GLTexture* m_boundStage[kStages] = {};
    const GLTexture* m_lastPass = nullptr;  // the target of the last work (NotePass)
    // The texture whose pass is being drawn into the window in its place.
    const GLTexture* m_inPlaceOf = nullptr;
    GLBuffer* m_mapped = nullptr;

    // What GL holds of the carried state's layout and shaders, and the
    // fields of that state the device's own work disturbed since the last
    // draw (see ApplyState).
    GLInputLayout* m_appliedLayout = nullptr;
    GLuint m_appliedProgram = 0;
    // Starts with all fields set, so the first draw writes the whole state and nothing depends on
    // what the context came with.
    GLFields m_dirty = kAllFields;
    int32_t m_swapInterval = 0;
    bool m_alphaOnly = false;
    uint64_t m_nextBufferId = 0;
    GLDeviceCounts m_counts;

    // The index of a name in this table is its attribute location.
    char m_locations[kMaxAttributes][kNameChars] = {};
    int32_t m_locationCount = 0;
    ProgramEntry* m_programs = nullptr;
    int32_t m_programCount = 0;
    int32_t m_programCapacity = 0;
};

namespace {
// An object with an old serial may have a device pointer that leads to freed memory, so this test
// comes before each use of the pointer in the Release methods below.
bool Live(uint32_t serial) { return serial != 0 && serial == g_liveSerial; }
}  // namespace

void GLTexture::Release() {
    // The device is told first, while the object is still whole, then the GL names go, then the
    // memory. Views hold references too, so this may be reached from a view's Release.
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
    // Gives back the reference taken when the view was made. The view has no count here: one
    // Release ends it, and the texture lives on if others hold it.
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
    // One Release ends a buffer, and the views, shaders and layouts alike. Textures and the four
    // kinds of state objects count their references instead.
    if (Live(serial)) {
        device->ForgetBuffer(this);
        glDeleteBuffers(1, &name);
    }
    // Freed with or without a live device, because it is plain memory and needs no GL call.
    GLPassPlan::FreeBufferPlan(plan);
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
        // Programs linked from this shader are deleted by this call, before the shader itself. A
        // shader attached to a program would otherwise live on in GL until the program goes.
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
        // The device drops its record of the bound vertex array before the array is deleted.
        device->ForgetLayout(this);
        glDeleteVertexArrays(1, &vao);
    }
    delete this;
}

}  // namespace glgpu

using namespace glgpu;

void GLGPUDevice_SetWindow(SDL_Window* window, const char* refused) {
    // The window stays the caller's: a device made for it does not destroy it. The refusal text is
    // kept only together with a window, and it is cut to the size of the array.
    glgpu::g_window = window;
    std::snprintf(glgpu::g_windowRefused, sizeof glgpu::g_windowRefused, "%s", window && refused ? refused : "");
}
void GLGPUDevice_UseSoftwarePaths(bool on) { glgpu::g_softwarePaths = on; }
void GLGPUDevice_KnowWindowBuffer(bool on) { glgpu::g_knowWindowBuffer = on; }
SDL_Window* GLGPUDevice_Window() { return glgpu::g_window; }

// A GL 3.3 core context, double-buffered, and a window of no depth or
// stencil buffer: every depth texture the device draws with is a texture of
// its own, and a software rasterizer draws into a framebuffer that has one
// on its general paths alone (several times the cost a pixel of its
// simple 2D fast path).
void GLGPUDevice_AskWindowFormat() {
    // SDL reads these attributes when it makes a window and again when it makes the context, so
    // they have to be set before both. The factory does so on each call; a caller that makes its
    // own window needs to call this first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, glgpu::g_contextMajor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, glgpu::g_contextMinor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

void GLGPUDevice_AskContextVersion(int major, int minor) {
    glgpu::g_contextMajor = major;
    glgpu::g_contextMinor = minor;
}

namespace {

// What SDL said of the step that failed (or what the server refused as the
// window was made, which SDL's words then only follow from), for the report
// of the failed device creation.
void NoteFailure(const char* step, const char* refused = nullptr) {
    // The server's words come before SDL's. With neither, the text is the step alone, without a
    // colon.
    const char* said = refused && *refused ? refused : SDL_GetError();
    char text[512];
    std::snprintf(text, sizeof text, "%s%s%s", step, said && *said ? ": " : "", said ? said : "");
    GPUDevice_NoteFailure(text);
}

}  // namespace

GPUResult GLGPUDevice_Factory(uint32_t driverType, const uint32_t* levels, int32_t levelCount, IGPUDevice** device,
                              uint32_t* levelOut) {
    if (!device) return kGPU_E_INVALIDARG;
    *device = nullptr;
    // Without a list the engine's default levels are tried. Their order is the order of
    // preference, as it is for a caller's list.
    if (!levels || levelCount <= 0) {
        levels = kGPUDefaultLevels;
        levelCount = kGPUDefaultLevelCount;
    }
    // One unknown level makes the whole request invalid, even if another in the list would do.
    for (int32_t i = 0; i < levelCount; ++i)
        if (!GPUFeatureLevel_Known(levels[i])) return kGPU_E_INVALIDARG;
    if (driverType != kDriver_Hardware && driverType != kDriver_Warp) return kGPU_E_INVALIDARG;
    if (g_liveSerial) return kDXGI_ERROR_NOT_CURRENTLY_AVAILABLE;  // one device owns the context at a time

    SDL_ClearError();  // so that what a failure notes is its own
    // Each failure after this point calls SDLServer_EndVideo before it returns, and on success the
    // device's destructor does.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        NoteFailure("SDL's video could not start");
        return kGPU_E_FAIL;
    }
    GLGPUDevice_AskWindowFormat();
    SDL_Window* window = g_window;
    bool owns = false;
    char refused[sizeof g_windowRefused];
    // A copy, because SDLServer_EndCreation may write its own text into it below. The stored one
    // stays as it was for the next attempt with the same window.
    std::memcpy(refused, g_windowRefused, sizeof refused);
    if (!window) {
        // SDL's GL library tries a context on the server here: its refusal
        // is this failure's cause, not the process's end.
        SDLServer_GuardCreation();
        window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDLServer_EndCreation(window, refused, sizeof refused);
        owns = true;
        if (!window) {
            NoteFailure("No window could be made for an OpenGL context", refused);
            SDLServer_EndVideo();
            return kGPU_E_FAIL;
        }
    }
    SDL_ClearError();
    SDLServer_AtMoment(SDLServerMoment::kContextAsked, window);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context) SDLServer_AtMoment(SDLServerMoment::kContextMade, window);
    if (!context) {
        char step[96];
        std::snprintf(step, sizeof step, "The window system made no OpenGL %d.%d core context", glgpu::g_contextMajor,
                      glgpu::g_contextMinor);
        NoteFailure(step, refused);
        // A window handed in by GLGPUDevice_SetWindow is left alone; one made here is destroyed
        // before the video part ends.
        if (owns) SDL_DestroyWindow(window);
        SDLServer_EndVideo();
        return kGPU_E_FAIL;
    }
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    uint32_t driver = IsSoftwareRenderer(renderer) ? kDriver_Warp : kDriver_Hardware;
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    uint32_t top = LevelForMaxTexture(maxTexture);
    uint32_t level = 0;
    // Takes the first level in the caller's order that the texture limit allows. With a top of
    // 10_1 and the list 11_0, 10_1, 9_3 it is 10_1. If none fits, level stays 0 and the creation
    // fails.
    for (int32_t i = 0; i < levelCount && !level; ++i)
        if (levels[i] <= top) level = levels[i];
    // The renderer is known only once a context exists, so a request for hardware that met a
    // software rasterizer, or the reverse, is undone here in the reverse order of its making.
    if (driver != driverType || !level) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        if (owns) SDL_DestroyWindow(window);
        SDLServer_EndVideo();
        return kGPU_E_FAIL;
    }
    // Takes over the current context, and the window too if it was made here. The constructor
    // makes GL calls straight away, so the context must be current.
    GLDevice* made = new GLDevice(window, owns, context, level, driver);
    SDLServer_AtMoment(SDLServerMoment::kDeviceMade, window);
    *device = made;
    if (levelOut) *levelOut = level;
    return kGPU_OK;
}

bool GLGPUDevice_ReadWindow(IGPUDevice* device, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* out) {
    // The cast gives null for a null device and for a device of another back-end, and the answer
    // is then false. The other functions below test the same way.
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
    // Reading the counts is not free of effects: Counts carries out the held work first, which may
    // end a pass early.
    if (!d || !out) return false;
    *out = d->Counts();
    return true;
}

const char* GLGPUDevice_Renderer(IGPUDevice* device) {
    GLDevice* d = dynamic_cast<GLDevice*>(device);
    // The string belongs to the device and is valid for as long as it lives. A device of another
    // kind gives an empty string and not null.
    return d ? d->Renderer() : "";
}
