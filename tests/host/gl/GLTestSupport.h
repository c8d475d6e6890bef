// Shared helpers of the GL device tests: a device on a shown window (skipped
// without a display unless ENGINE_REQUIRE_GL is set, as scripts/test.sh does),
// render targets, read-back through a staging texture and a small textured
// shader pair with an alpha test.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/graphics/GPUDevice.h"
#include "host/gl/GLGPUDevice.h"
#include "tests/host/DisplayTestSupport.h"

namespace gltest {

using displaytest::RequireGL;

// Takes a reference to the video subsystem (sdl: held); without a display it
// fails the test when RequireGL(), else skips it.
inline void HoldVideo(bool& sdl) {
    // One reference to the video subsystem stays for the whole program:
    // closing the display unloads the GL driver, and the sanitizer could
    // then no longer name the driver's own leftovers for its suppressions.
    static const bool kept = displaytest::InitWindowSystem();
    (void)kept;
    if (!displaytest::InitWindowSystem()) {
        if (RequireGL()) FAIL() << "no display: " << SDL_GetError();
        GTEST_SKIP() << "no display to open a GL window on (" << SDL_GetError() << ")";
    }
    sdl = true;
}

// HoldVideo, then a shown w x h window for a GL 3.3 core context as the GL
// device's window; without one it fails the test when RequireGL(), else
// skips it.
inline void OpenGLWindow(const char* title, int w, int h, bool& sdl, SDL_Window*& window) {
    HoldVideo(sdl);
    if (!sdl) return;
    // The format the runner's window asks for.
    GLGPUDevice_AskWindowFormat();
    window = SDL_CreateWindow(title, 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
        if (RequireGL()) FAIL() << "no GL window: " << SDL_GetError();
        GTEST_SKIP() << "no GL window (" << SDL_GetError() << ")";
    }
    GLGPUDevice_SetWindow(window);
}

// The vertex the test shaders read (the batcher's textured layout).
struct Vertex {
    float u, v;
    uint32_t colour;  // red in the low byte
    float x, y, z;
};

inline uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16 |
           static_cast<uint32_t>(a) << 24;
}

constexpr char kVertexSource[] =
    "#version 330 core\n"
    "layout(std140, row_major) uniform TestTransform { mat4 worldviewprojmat; };\n"
    "in vec3 in_POSITION0;\n"
    "in vec4 in_COLOR0;\n"
    "in vec2 in_TEXCOORD0;\n"
    "out vec4 v_colour;\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "    gl_Position = vec4(in_POSITION0, 1.0) * worldviewprojmat;\n"
    "    v_colour = in_COLOR0;\n"
    "    v_uv = in_TEXCOORD0;\n"
    "}\n";

constexpr char kPixelSource[] =
    "#version 330 core\n"
    "layout(std140) uniform TestPixel { int alphatestenable; float alpharef; float pad0; float pad1; };\n"
    "uniform sampler2D simpleTexture;\n"
    "in vec4 v_colour;\n"
    "in vec2 v_uv;\n"
    "out vec4 fragColour;\n"
    "void main() {\n"
    "    vec4 c = texture(simpleTexture, v_uv) * v_colour;\n"
    "    if (alphatestenable != 0 && alpharef >= c.a) discard;\n"
    "    fragColour = c;\n"
    "}\n";

struct PixelConstants {
    int32_t alphaTestEnable = 0;
    float alphaRef = 0.0f;
    float pad[2] = {};
};

// A device on its own shown window, with the test shader pair, a dynamic
// vertex buffer, the constant buffers, a white 1 x 1 texture and a point
// sampler bound.
class GLDeviceTest : public ::testing::Test {
protected:
    static constexpr int kWindowW = 64;
    static constexpr int kWindowH = 48;

    void SetUp() override {
        OpenGLWindow("gl test", kWindowW, kWindowH, m_sdl, m_window);
        if (HasFatalFailure() || IsSkipped()) return;
        uint32_t level = 0;
        if (GPU_Failed(GLGPUDevice_Factory(kDriver_Hardware, nullptr, 0, &dev, &level)) &&
            GPU_Failed(GLGPUDevice_Factory(kDriver_Warp, nullptr, 0, &dev, &level))) {
            if (RequireGL()) FAIL() << "no GL 3.3 core device";
            GTEST_SKIP() << "no GL 3.3 core context";
        }
        MakePipeline();
    }

    void TearDown() override {
        ReleaseKeptObjects();
        delete dev;
        dev = nullptr;
        GLGPUDevice_SetWindow(nullptr);
        if (m_window) SDL_DestroyWindow(m_window);
        if (m_sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void ReleaseKeptObjects() {
        for (GPUObject* o : m_objects) o->Release();
        m_objects.clear();
    }

    template <typename T>
    T* Keep(T* object) {
        if (object) m_objects.push_back(object);
        return object;
    }

    // A swap chain of the window's size and a view of its back buffer (*back).
    DevTargetView* SwapChainView(DevTexture2D** back) {
        DevTargetView* view = nullptr;
        EXPECT_EQ(kGPU_OK, dev->CreateSwapChain(kWindowW, kWindowH, false));
        EXPECT_EQ(kGPU_OK, dev->GetBackBuffer(back));
        if (!*back) return nullptr;
        Keep(*back);
        EXPECT_EQ(kGPU_OK, dev->CreateRenderTargetView(*back, &view));
        return view ? Keep(view) : nullptr;
    }

    // The test shaders (marked as the engine's own, alphaFromColour, or not)
    // and the layout of Vertex for a vertex shader, kept for the test.
    DevVertexShader* MakeVertexShader(bool alphaFromColour = false) {
        GPUShaderBinding buffers[] = {{"TestTransform", 0}};
        GPUShaderSource source{kVertexSource, sizeof kVertexSource - 1, buffers, 1, nullptr, 0};
        source.alphaFromColour = alphaFromColour;
        return Made(source, &IGPUDevice::CreateVertexShader);
    }
    DevPixelShader* MakePixelShader(bool alphaFromColour = false) {
        GPUShaderBinding buffers[] = {{"TestPixel", 0}};
        GPUShaderBinding samplers[] = {{"simpleTexture", 0}};
        GPUShaderSource source{kPixelSource, sizeof kPixelSource - 1, buffers, 1, samplers, 1};
        source.alphaFromColour = alphaFromColour;
        return Made(source, &IGPUDevice::CreatePixelShader);
    }
    // Draws from now on with the test shaders marked as the engine's own:
    // the device then knows that an opaque quad over an opaque texture
    // leaves alpha 1 (which keeps the back buffer in the window).
    void UseEngineShaders() {
        vshader = MakeVertexShader(true);
        pshader = MakePixelShader(true);
        layout = MakeLayout(vshader);
        dev->IASetInputLayout(layout);
        dev->VSSetShader(vshader);
        dev->PSSetShader(pshader);
    }
    DevInputLayout* MakeLayout(DevVertexShader* shader) {
        GPUInputElement elements[] = {
            {"TEXCOORD", 0, kFormat_R32G32_FLOAT, 0, 0, kInput_PerVertex, 0},
            {"COLOR", 0, kFormat_R8G8B8A8_UNORM, 0, 8, kInput_PerVertex, 0},
            {"POSITION", 0, kFormat_R32G32B32_FLOAT, 0, 12, kInput_PerVertex, 0},
        };
        DevInputLayout* l = nullptr;
        EXPECT_EQ(kGPU_OK, dev->CreateInputLayout(elements, 3, shader, &l));
        return Keep(l);
    }
    // A state object of a description, and a buffer of default usage (with
    // its first contents, or none), kept for the test.
    DevBlendState* MakeState(const GPUBlendDesc& d) { return Made(d, &IGPUDevice::CreateBlendState); }
    DevDepthStencilState* MakeState(const GPUDepthStencilDesc& d) {
        return Made(d, &IGPUDevice::CreateDepthStencilState);
    }
    DevRasterizerState* MakeState(const GPURasterizerDesc& d) { return Made(d, &IGPUDevice::CreateRasterizerState); }
    DevSamplerState* MakeState(const GPUSamplerDesc& d) { return Made(d, &IGPUDevice::CreateSamplerState); }
    DevBuffer* MakeBuffer(uint32_t bytes, uint32_t bindFlags, const void* initial) {
        GPUBufferDesc d;
        d.byteWidth = bytes;
        d.bindFlags = bindFlags;
        DevBuffer* b = nullptr;
        EXPECT_EQ(kGPU_OK, dev->CreateBuffer(d, initial, &b));
        return Keep(b);
    }
    template <typename Desc, typename State>
    State* Made(const Desc& d, GPUResult (IGPUDevice::*create)(const Desc&, State**)) {
        State* s = nullptr;
        EXPECT_EQ(kGPU_OK, (dev->*create)(d, &s));
        return Keep(s);
    }

    void MakePipeline() {
        vshader = MakeVertexShader();
        pshader = MakePixelShader();
        layout = MakeLayout(vshader);
        ASSERT_TRUE(vshader && pshader && layout);

        GPUBufferDesc vb;
        vb.byteWidth = sizeof(Vertex) * 600;
        vb.usage = kUsage_Dynamic;
        vb.bindFlags = kBind_VertexBuffer;
        vb.cpuAccess = kCpuAccess_Write;
        ASSERT_EQ(kGPU_OK, dev->CreateBuffer(vb, nullptr, &vertices));
        Keep(vertices);
        GPUBufferDesc cb;
        cb.byteWidth = 64;
        cb.bindFlags = kBind_ConstantBuffer;
        ASSERT_EQ(kGPU_OK, dev->CreateBuffer(cb, nullptr, &transform));
        Keep(transform);
        cb.byteWidth = sizeof(PixelConstants);
        PixelConstants none;
        ASSERT_EQ(kGPU_OK, dev->CreateBuffer(cb, &none, &pixel));
        Keep(pixel);

        uint32_t white = 0xFFFFFFFFu;
        whiteView = MakeTextureView(1, 1, &white);
        SetSampler(kFilter_MinMagMipPoint, kAddress_Clamp);

        dev->IASetInputLayout(layout);
        dev->IASetPrimitiveTopology(kTopology_TriangleList);
        dev->VSSetShader(vshader);
        dev->PSSetShader(pshader);
        dev->VSSetConstantBuffer(0, transform);
        dev->PSSetConstantBuffer(0, pixel);
        dev->PSSetShaderResource(0, whiteView);
        GPURasterizerDesc rd;
        rd.cullMode = kCull_None;
        rd.scissorEnable = false;
        DevRasterizerState* rs = nullptr;
        ASSERT_EQ(kGPU_OK, dev->CreateRasterizerState(rd, &rs));
        dev->RSSetState(Keep(rs));
        GPUDepthStencilDesc dd;
        dd.depthEnable = false;
        DevDepthStencilState* ds = nullptr;
        ASSERT_EQ(kGPU_OK, dev->CreateDepthStencilState(dd, &ds));
        dev->OMSetDepthStencilState(Keep(ds), 0);
    }

    void SetSampler(uint32_t filter, uint32_t address) {
        GPUSamplerDesc sd;
        sd.filter = filter;
        sd.addressU = sd.addressV = address;
        DevSamplerState* s = nullptr;
        ASSERT_EQ(kGPU_OK, dev->CreateSamplerState(sd, &s));
        dev->PSSetSampler(0, Keep(s));
    }

    // A blend state of the factors, kept for the test; SetBlend makes one and sets it.
    DevBlendState* MakeBlend(bool enable, uint32_t src, uint32_t dst, uint32_t srcAlpha, uint32_t dstAlpha) {
        GPUBlendDesc bd;
        bd.target.blendEnable = enable;
        bd.target.srcBlend = src;
        bd.target.destBlend = dst;
        bd.target.srcBlendAlpha = srcAlpha;
        bd.target.destBlendAlpha = dstAlpha;
        return MakeState(bd);
    }
    void SetBlend(bool enable, uint32_t src, uint32_t dst, uint32_t srcAlpha, uint32_t dstAlpha) {
        DevBlendState* b = MakeBlend(enable, src, dst, srcAlpha, dstAlpha);
        ASSERT_NE(b, nullptr);
        const float factor[4] = {0, 0, 0, 0};
        dev->OMSetBlendState(b, factor, 0xFFFFFFFFu);
    }

    void SetAlphaTest(bool enable, float ref) {
        PixelConstants c;
        c.alphaTestEnable = enable ? 1 : 0;
        c.alphaRef = ref;
        dev->UpdateBuffer(pixel, &c);
    }

    DevShaderView* MakeTextureView(uint32_t w, uint32_t h, const uint32_t* texels) {
        const GPUTextureDesc d = TextureDesc(w, h, kBind_ShaderResource);
        GPUSubresourceData init{texels, w * 4, 0};
        DevTexture2D* t = nullptr;
        EXPECT_EQ(kGPU_OK, dev->CreateTexture2D(d, texels ? &init : nullptr, &t));
        if (!t) return nullptr;
        DevShaderView* v = nullptr;
        EXPECT_EQ(kGPU_OK, dev->CreateShaderResourceView(t, &v));
        t->Release();  // the view keeps it
        return Keep(v);
    }

    // A texture description of one level and one sample.
    static GPUTextureDesc TextureDesc(uint32_t w, uint32_t h, uint32_t bindFlags,
                                      uint32_t format = kFormat_R8G8B8A8_UNORM) {
        GPUTextureDesc d;
        d.width = w;
        d.height = h;
        d.format = format;
        d.bindFlags = bindFlags;
        return d;
    }

    // A w x h colour target bound as the only target, with the viewport and a
    // pixel-to-clip transform of its size.
    DevTexture2D* MakeTarget(uint32_t w, uint32_t h, uint32_t format = kFormat_R8G8B8A8_UNORM) {
        const GPUTextureDesc d = TextureDesc(w, h, kBind_RenderTarget | kBind_ShaderResource, format);
        DevTexture2D* t = nullptr;
        EXPECT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &t));
        if (!t) return nullptr;
        Keep(t);
        EXPECT_EQ(kGPU_OK, dev->CreateRenderTargetView(t, &target));
        Keep(target);
        Bind(target, nullptr, w, h);
        return t;
    }

    void Bind(DevTargetView* view, DevDepthView* depth, uint32_t w, uint32_t h) {
        dev->OMSetRenderTargets(view ? 1 : 0, &view, depth);
        GPUViewport vp;
        vp.width = static_cast<float>(w);
        vp.height = static_cast<float>(h);
        dev->RSSetViewport(vp);
        // Pixels to Direct3D clip space, row vectors: x' = 2x/w - 1, y' = 1 - 2y/h.
        const float m[16] = {2.0f / static_cast<float>(w), 0, 0, 0, 0, -2.0f / static_cast<float>(h), 0, 0,
                             0, 0, 1, 0, -1, 1, 0, 1};
        dev->UpdateBuffer(transform, m);
    }

    void Clear(DevTargetView* view, float r, float g, float b, float a) {
        const float rgba[4] = {r, g, b, a};
        dev->ClearRenderTargetView(view, rgba);
    }

    // Two triangles covering [x0, x1) x [y0, y1) in pixels, uv over [u0, u1] x [v0, v1].
    static void Quad(Vertex* q, float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.0f,
                     float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        Vertex a{u0, v0, colour, x0, y0, z}, b{u1, v0, colour, x1, y0, z};
        Vertex c{u1, v1, colour, x1, y1, z}, d{u0, v1, colour, x0, y1, z};
        q[0] = a, q[1] = b, q[2] = c, q[3] = a, q[4] = c, q[5] = d;
    }

    // A dynamic vertex buffer of `quads` quads, for DrawInRing to append to.
    void MakeRing(uint32_t quads, DevBuffer** ring) {
        GPUBufferDesc vb;
        vb.byteWidth = uint32_t(sizeof(Vertex)) * 6 * quads;
        vb.usage = kUsage_Dynamic;
        vb.bindFlags = kBind_VertexBuffer;
        vb.cpuAccess = kCpuAccess_Write;
        ASSERT_EQ(kGPU_OK, dev->CreateBuffer(vb, nullptr, ring));
        Keep(*ring);
    }

    // Appends a quad's vertices to a ring of `bytes` at `used` and draws them,
    // as the engine's batches do: each draw's vertices where no draw still
    // waiting to be carried out reads.
    void DrawInRing(DevBuffer* ring, size_t& used, size_t bytes, const Vertex (&q)[6]) {
        GPUMapped m;
        ASSERT_EQ(kGPU_OK, dev->MapBuffer(ring, used ? kMap_WriteNoOverwrite : kMap_WriteDiscard, &m));
        ASSERT_LE(used + sizeof q, bytes);
        std::memcpy(static_cast<uint8_t*>(m.data) + used, q, sizeof q);
        dev->UnmapBuffer(ring);
        dev->IASetVertexBuffer(ring, sizeof(Vertex), static_cast<uint32_t>(used));
        dev->Draw(6, 0);
        used += sizeof q;
    }

    // Writes the vertices at the start of the vertex buffer (discarding) and draws them.
    void Draw(const Vertex* v, uint32_t count) {
        GPUMapped m;
        ASSERT_EQ(kGPU_OK, dev->MapBuffer(vertices, kMap_WriteDiscard, &m));
        std::memcpy(m.data, v, sizeof(Vertex) * count);
        dev->UnmapBuffer(vertices);
        dev->IASetVertexBuffer(vertices, sizeof(Vertex), 0);
        dev->Draw(count, 0);
    }

    void DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.0f, float u0 = 0,
                  float v0 = 0, float u1 = 1, float v1 = 1) {
        Vertex q[6];
        Quad(q, x0, y0, x1, y1, colour, z, u0, v0, u1, v1);
        Draw(q, 6);
    }

    // Level 0 of a texture through a staging copy: rows top to bottom, 4 bytes a texel.
    std::vector<uint8_t> ReadBack(DevTexture2D* source, uint32_t w, uint32_t h) {
        GPUTextureDesc d;
        d.width = w;
        d.height = h;
        d.format = kFormat_R8G8B8A8_UNORM;
        d.usage = kUsage_Staging;
        d.cpuAccess = kCpuAccess_Read;
        DevTexture2D* staging = nullptr;
        std::vector<uint8_t> out;
        EXPECT_EQ(kGPU_OK, dev->CreateTexture2D(d, nullptr, &staging));
        if (!staging) return out;
        dev->CopySubresourceRegion(staging, 0, 0, source, nullptr);
        GPUMapped m;
        EXPECT_EQ(kGPU_OK, dev->MapTexture(staging, kMap_Read, &m));
        if (m.data) {
            out.resize(static_cast<size_t>(w) * h * 4);
            for (uint32_t y = 0; y < h; ++y)
                std::memcpy(&out[static_cast<size_t>(y) * w * 4], static_cast<uint8_t*>(m.data) + y * m.rowPitch,
                            static_cast<size_t>(w) * 4);
        }
        dev->UnmapTexture(staging);
        staging->Release();
        return out;
    }

    static uint32_t PixelAt(const std::vector<uint8_t>& px, uint32_t w, uint32_t x, uint32_t y) {
        size_t i = (static_cast<size_t>(y) * w + x) * 4;
        return Rgba(px[i], px[i + 1], px[i + 2], px[i + 3]);
    }

    IGPUDevice* dev = nullptr;
    DevVertexShader* vshader = nullptr;
    DevPixelShader* pshader = nullptr;
    DevInputLayout* layout = nullptr;
    DevBuffer* vertices = nullptr;
    DevBuffer* transform = nullptr;
    DevBuffer* pixel = nullptr;
    DevShaderView* whiteView = nullptr;
    DevTargetView* target = nullptr;
    SDL_Window* m_window = nullptr;

private:
    bool m_sdl = false;
    std::vector<GPUObject*> m_objects;
};

}  // namespace gltest
