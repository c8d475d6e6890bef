// What the window shows, whatever the scripts do: a writer-made game run
// through the real start-up in a window, every frame read back right after
// its present and compared pixel for pixel with the same frames drawn with
// the device's software paths off (the general paths every renderer takes).
// One case a row: the window resized from a script and every frame up to and
// past its display reset, a sizeable window resized from outside (its first
// present after the resize, before the program hears of it, stretched over
// the window as the later ones are), the application surface read in each event that
// can read it, saved and copied, switched off and on, the room changing, the
// game paused (its objects at rest, so every frame draws the same picture),
// the engine's own pause of drawing (draw_enable_drawevent off, so no
// frame is drawn or presented, then on again), and a frozen vertex buffer or
// a model made in the Draw event that draws it (into the application
// surface, or a surface of the game's), and what the back buffer holds
// beyond the window's colours: its alpha (blended with, read, and read after
// frames that read none) and its 8 bits a channel. What the scripts read and the
// files they save must be alike both ways too. A row also fails when a run
// reports an error or a present fails. Frames are paired by their number,
// and a row that fails names the first frame that differs.
//
// The picture is what the screen shows of the window (the X server's pixels
// over it), not the window's GL buffer: after a resize that buffer is made
// anew at the swap, and no longer holds what was shown. So that no other
// program's window lies over it, each row runs in this program started again
// on an X server of the test's own (the rows themselves are left out of a
// plain run: disabled).
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/Display.h"
#include "engine/graphics/GPUDevice.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/runstate/WindowMessage.h"
#include "engine/variable/VariableServices.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLPlatformQueries.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/host/gl_game/XServerWatch.h"

namespace test_gl_window_frames {

using gltest::Rgb;
using gltest::Word;

constexpr Rgb kFill{0x20, 0x60, 0xA0};        // the first room
constexpr Rgb kOtherFill{0x70, 0x30, 0x10};   // the room gone to
constexpr Rgb kMover{0xE0, 0xC0, 0x10};       // a square that moves each frame
constexpr Rgb kGui{0xF0, 0x20, 0x80};         // the GUI's square
constexpr Rgb kWindowColour{0x40, 0x80, 0x40};
constexpr int32_t kRoomW = 64, kRoomH = 48;

// Where the scripts act.
enum class At { kBeginStep, kStep, kEndStep, kDraw, kPostDraw, kGui };
const char* AtName(At at) {
    switch (at) {
    case At::kBeginStep: return "BeginStep";
    case At::kStep: return "Step";
    case At::kEndStep: return "EndStep";
    case At::kDraw: return "Draw";
    case At::kPostDraw: return "PostDraw";
    case At::kGui: return "DrawGUI";
    }
    return "?";
}

// What they do there.
enum class Action {
    kResize,          // window_set_size at frame 2
    kResizeOutside,   // the window, sizeable, given another size in frame 3 from outside, as a window manager would
    kRead,            // surface_getpixel of the application surface, every frame
    kSave,            // surface_save of it, every frame
    kCopy,            // surface_copy of it into a surface the GUI shows, every frame
    kSurfaceOffOn,    // application_surface_enable off at frame 3, on at frame 6
    kRoomChange,      // room_goto_next at frame 4
    kPause,           // the game paused from frame 4 on: the same picture each frame
    kDrawEventsOffOn, // draw_enable_drawevent off at frame 3, on at frame 7
    kFrozen,          // a frozen vertex buffer of a red quad made and submitted in Draw
    kFrozenInSurface, // the same into a surface of the game's, which Draw then shows
    kModel,           // a model of a red quad made in Draw, and d3d_model_draw of it
    // Drawn over half-alpha columns with the destination's alpha as the
    // factors (bm_dest_alpha, bm_inv_dest_alpha), every frame.
    kDestAlpha,
    // draw_getpixel_ext of the back buffer after a half-alpha rectangle and
    // after an opaque one, every frame, and again in the next frame's Step.
    kBackRead,
    // screen_save after a half-alpha and an opaque rectangle, every frame.
    kScreenSave,
    // A half-alpha rectangle every frame, over a surface of half alpha in
    // one half or the other, drawn anew in each Step; the back buffer read
    // in the Step of frame 4 (the last frame's, after this frame's surface),
    // then read again and drawn over with the destination's alpha as the
    // factors in Draw GUI of frame 8: reads of the alpha after frames that
    // read none.
    kAlphaLater
};

struct Case {
    const char* name;
    Action act;
    At at;
    int32_t frames;             // frames run; each one presented is compared
    int32_t windowW = kRoomW;   // the window the game starts in
    int32_t windowH = kRoomH;
    int32_t sizeW = 0, sizeH = 0;  // what window_set_size asks for, or the window is given
    // The buffer (or the surface's picture, or the model) made anew each
    // frame, not only in frame 3 and then submitted (or shown) as it is.
    // The scene's first frames upload what they draw, which carries the
    // frame's passes out as they come; from frame 3 on they are recorded.
    bool everyFrame = false;
    uint32_t majorVersion = 2;
};

const Case kCases[] = {
    // The display reset comes ten frames after the call.
    {"WindowSetSizeUp", Action::kResize, At::kStep, 16, kRoomW, kRoomH, 2 * kRoomW, 2 * kRoomH},
    {"WindowSetSizeDown", Action::kResize, At::kStep, 16, 2 * kRoomW, 2 * kRoomH, kRoomW, kRoomH},
    // The first present after the window took its new size (before the
    // program has heard of it) shows the frame stretched over the window, as
    // the frames after it do up to the display reset.
    {"WindowResizedFromOutside", Action::kResizeOutside, At::kStep, 18, kRoomW, kRoomH, 2 * kRoomW, 2 * kRoomH},
    {"ReadInBeginStep", Action::kRead, At::kBeginStep, 8},
    {"ReadInStep", Action::kRead, At::kStep, 8},
    {"ReadInEndStep", Action::kRead, At::kEndStep, 8},
    {"ReadInDraw", Action::kRead, At::kDraw, 8},
    {"ReadInPostDraw", Action::kRead, At::kPostDraw, 8},
    {"ReadInDrawGUI", Action::kRead, At::kGui, 8},
    {"SaveInStep", Action::kSave, At::kStep, 6},
    {"SaveInDrawGUI", Action::kSave, At::kGui, 6},
    {"CopyInStep", Action::kCopy, At::kStep, 6},
    {"CopyInDrawGUI", Action::kCopy, At::kGui, 6},
    {"ApplicationSurfaceOffAndOn", Action::kSurfaceOffOn, At::kStep, 9},
    {"RoomChange", Action::kRoomChange, At::kStep, 8},
    // The 4th, 8th and later repeats of a pass are where the device checks it.
    {"PausedSamePictureEachFrame", Action::kPause, At::kStep, 14},
    {"DrawEventsOffAndOn", Action::kDrawEventsOffOn, At::kStep, 10},
    // Made in the Draw event that draws it: its upload and its draw fall in one pass.
    {"FrozenBufferMadeOnceInDraw", Action::kFrozen, At::kDraw, 6},
    {"FrozenBufferMadeEachFrameInDraw", Action::kFrozen, At::kDraw, 6, kRoomW, kRoomH, 0, 0, true},
    {"FrozenBufferIntoASurfaceOnce", Action::kFrozenInSurface, At::kDraw, 6},
    {"FrozenBufferIntoASurfaceEachFrame", Action::kFrozenInSurface, At::kDraw, 6, kRoomW, kRoomH, 0, 0, true},
    {"FirstModelDrawInDrawOfAVersion1Game", Action::kModel, At::kDraw, 6, kRoomW, kRoomH, 0, 0, false, 1},
    // What the back buffer holds beyond the window's colours: its alpha
    // and eight bits a channel.
    {"DestAlphaBlendInDrawGUI", Action::kDestAlpha, At::kGui, 6},
    {"BackBufferReadAfterHalfAlpha", Action::kBackRead, At::kGui, 6},
    {"ScreenSaveAfterDrawGUI", Action::kScreenSave, At::kGui, 6},
    {"AlphaReadAfterFramesWithout", Action::kAlphaLater, At::kGui, 10},
};

enum Ref {
    kGetPixel,
    kSurfaceSave,
    kSurfaceCopy,
    kSurfaceCreate,
    kSurfaceExists,
    kDrawSurfaceExt,
    kAppSurfaceEnable,
    kWindowSetSize,
    kDrawEnableDrawEvent,
    kRoomGotoNext,
    kSetTarget,
    kResetTarget,
    kDrawClearAlpha,
    kDrawSurface,
    kDrawSprite,
    kVertexFormatBegin,
    kVertexFormatAddPosition,
    kVertexFormatAddColour,
    kVertexFormatEnd,
    kVertexCreateBuffer,
    kVertexBegin,
    kVertexPosition,
    kVertexColour,
    kVertexEnd,
    kVertexFreeze,
    kVertexSubmit,
    kVertexDeleteBuffer,
    kModelCreate,
    kModelPrimitiveBegin,
    kModelVertexColour,
    kModelPrimitiveEnd,
    kModelDraw,
    kSetAlpha,
    kSetColour,
    kRectangle,
    kBlendModeExt,
    kBlendMode,
    kGetPixelExt,
    kScreenSaveRef,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"surface_getpixel", -7},      {"surface_save", -7},         {"surface_copy", -7},
    {"surface_create", -7},        {"surface_exists", -7},       {"draw_surface_ext", -7},
    {"application_surface_enable", -7}, {"window_set_size", -7}, {"draw_enable_drawevent", -7},
    {"room_goto_next", -7},        {"surface_set_target", -7},   {"surface_reset_target", -7},
    {"draw_clear_alpha", -7},      {"draw_surface", -7},         {"draw_sprite", -7},
    {"vertex_format_begin", -7},   {"vertex_format_add_position", -7}, {"vertex_format_add_colour", -7},
    {"vertex_format_end", -7},     {"vertex_create_buffer", -7}, {"vertex_begin", -7},
    {"vertex_position", -7},       {"vertex_colour", -7},        {"vertex_end", -7},
    {"vertex_freeze", -7},         {"vertex_submit", -7},        {"vertex_delete_buffer", -7},
    {"d3d_model_create", -7},      {"d3d_model_primitive_begin", -7}, {"d3d_model_vertex_colour", -7},
    {"d3d_model_primitive_end", -7}, {"d3d_model_draw", -7},
    {"draw_set_alpha", -7},        {"draw_set_colour", -7},      {"draw_rectangle", -7},
    {"gpu_set_blendmode_ext", -7}, {"gpu_set_blendmode", -7},    {"draw_getpixel_ext", -7},
    {"screen_save", -7},
};

// A window's picture as a present left it, with the swap chain's size then.
struct Shown {
    int32_t frame = 0;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;  // RGB, rows top to bottom
    int32_t swapW = 0, swapH = 0;
};
// What one run showed, read and saved, and what went wrong in it.
struct Seen {
    std::vector<Shown> frames;
    std::vector<std::string> reads;
    std::vector<std::string> faults;
};

Seen g_seen;
const Case* g_case = nullptr;
int32_t g_frame = 0;        // the frame running, from 1 (counted at Begin Step)
int32_t g_copy = -1;        // the surface surface_copy fills
int32_t g_layer = -1;       // a layer of motes drawn into a surface of its own amid the scene
int32_t g_format = -1;      // the vertex format of the red quad's buffer
int32_t g_buffer = -1;      // the red quad's frozen buffer
int32_t g_surface = -1;     // the surface the red quad is submitted into
int32_t g_model = -1;       // the red quad's model
int32_t g_half = -1;        // the surface of half alpha in one half
bool g_done = false;        // the game's end is asked: its last present shows no frame of the case
std::string g_savePrefix;   // where surface_save writes

// The device the runner makes, with every present watched: what the screen
// shows of the window is read right after it, and a failed one is a fault.
class WatchedDevice final : public IGPUDevice {
public:
    explicit WatchedDevice(IGPUDevice* inner) : in_(inner) {}
    ~WatchedDevice() override { delete in_; }
    WatchedDevice(const WatchedDevice&) = delete;
    WatchedDevice& operator=(const WatchedDevice&) = delete;

    uint32_t FeatureLevel() override { return in_->FeatureLevel(); }
    uint32_t DriverType() override { return in_->DriverType(); }
    GPUResult GetDeviceRemovedReason() override { return in_->GetDeviceRemovedReason(); }
    bool ShowsPixels() override { return in_->ShowsPixels(); }
    GPUResult CreateTexture2D(const GPUTextureDesc& d, const GPUSubresourceData* i, DevTexture2D** o) override {
        return in_->CreateTexture2D(d, i, o);
    }
    GPUResult CreateShaderResourceView(DevTexture2D* t, DevShaderView** o) override {
        return in_->CreateShaderResourceView(t, o);
    }
    GPUResult CreateRenderTargetView(DevTexture2D* t, DevTargetView** o) override {
        return in_->CreateRenderTargetView(t, o);
    }
    GPUResult CreateDepthStencilView(DevTexture2D* t, DevDepthView** o) override {
        return in_->CreateDepthStencilView(t, o);
    }
    GPUResult CreateBuffer(const GPUBufferDesc& d, const void* i, DevBuffer** o) override {
        return in_->CreateBuffer(d, i, o);
    }
    GPUResult CreateBlendState(const GPUBlendDesc& d, DevBlendState** o) override {
        return in_->CreateBlendState(d, o);
    }
    GPUResult CreateDepthStencilState(const GPUDepthStencilDesc& d, DevDepthStencilState** o) override {
        return in_->CreateDepthStencilState(d, o);
    }
    GPUResult CreateRasterizerState(const GPURasterizerDesc& d, DevRasterizerState** o) override {
        return in_->CreateRasterizerState(d, o);
    }
    GPUResult CreateSamplerState(const GPUSamplerDesc& d, DevSamplerState** o) override {
        return in_->CreateSamplerState(d, o);
    }
    GPUResult CreateVertexShader(const GPUShaderSource& s, DevVertexShader** o) override {
        return in_->CreateVertexShader(s, o);
    }
    GPUResult CreatePixelShader(const GPUShaderSource& s, DevPixelShader** o) override {
        return in_->CreatePixelShader(s, o);
    }
    GPUResult LinkShaders(DevVertexShader* v, DevPixelShader* p) override { return in_->LinkShaders(v, p); }
    GPUResult CreateInputLayout(const GPUInputElement* e, int32_t n, DevVertexShader* s, DevInputLayout** o) override {
        return in_->CreateInputLayout(e, n, s, o);
    }
    GPUResult CheckMultisampleQualityLevels(uint32_t f, uint32_t n, uint32_t* levels) override {
        return in_->CheckMultisampleQualityLevels(f, n, levels);
    }
    void UpdateSubresource(DevTexture2D* t, uint32_t mip, const GPUBox* b, const void* d, uint32_t pitch) override {
        in_->UpdateSubresource(t, mip, b, d, pitch);
    }
    void UpdateBuffer(DevBuffer* b, const void* d) override { in_->UpdateBuffer(b, d); }
    GPUResult MapBuffer(DevBuffer* b, uint32_t type, GPUMapped* o) override { return in_->MapBuffer(b, type, o); }
    void UnmapBuffer(DevBuffer* b) override { in_->UnmapBuffer(b); }
    GPUResult MapTexture(DevTexture2D* t, uint32_t type, GPUMapped* o) override { return in_->MapTexture(t, type, o); }
    void UnmapTexture(DevTexture2D* t) override { in_->UnmapTexture(t); }
    void CopySubresourceRegion(DevTexture2D* d, uint32_t x, uint32_t y, DevTexture2D* s, const GPUBox* b) override {
        in_->CopySubresourceRegion(d, x, y, s, b);
    }
    void CopySubresourceColours(DevTexture2D* d, uint32_t x, uint32_t y, DevTexture2D* s, const GPUBox* b) override {
        in_->CopySubresourceColours(d, x, y, s, b);
    }
    void ResolveSubresource(DevTexture2D* d, DevTexture2D* s, uint32_t f) override { in_->ResolveSubresource(d, s, f); }
    bool CopyTexels(DevTexture2D* d, DevTexture2D* s) override { return in_->CopyTexels(d, s); }
    void OMSetRenderTargets(int32_t n, DevTargetView* const* v, DevDepthView* d) override {
        in_->OMSetRenderTargets(n, v, d);
    }
    void ClearRenderTargetView(DevTargetView* v, const float rgba[4]) override { in_->ClearRenderTargetView(v, rgba); }
    void ClearRenderTargetRects(DevTargetView* v, const float rgba[4], const GPURect* r, int32_t n) override {
        in_->ClearRenderTargetRects(v, rgba, r, n);
    }
    void ClearDepthStencilView(DevDepthView* v, uint32_t f, float d, uint8_t s) override {
        in_->ClearDepthStencilView(v, f, d, s);
    }
    void OMSetBlendState(DevBlendState* s, const float factor[4], uint32_t mask) override {
        in_->OMSetBlendState(s, factor, mask);
    }
    void OMSetDepthStencilState(DevDepthStencilState* s, uint32_t ref) override { in_->OMSetDepthStencilState(s, ref); }
    void RSSetState(DevRasterizerState* s) override { in_->RSSetState(s); }
    void RSSetViewport(const GPUViewport& v) override { in_->RSSetViewport(v); }
    void RSSetScissorRect(const GPURect& r) override { in_->RSSetScissorRect(r); }
    void IASetVertexBuffer(DevBuffer* b, uint32_t stride, uint32_t offset) override {
        in_->IASetVertexBuffer(b, stride, offset);
    }
    void IASetPrimitiveTopology(uint32_t t) override { in_->IASetPrimitiveTopology(t); }
    void IASetInputLayout(DevInputLayout* l) override { in_->IASetInputLayout(l); }
    void VSSetShader(DevVertexShader* s) override { in_->VSSetShader(s); }
    void PSSetShader(DevPixelShader* s) override { in_->PSSetShader(s); }
    void VSSetConstantBuffer(uint32_t slot, DevBuffer* b) override { in_->VSSetConstantBuffer(slot, b); }
    void PSSetConstantBuffer(uint32_t slot, DevBuffer* b) override { in_->PSSetConstantBuffer(slot, b); }
    void PSSetShaderResource(uint32_t stage, DevShaderView* v) override { in_->PSSetShaderResource(stage, v); }
    void PSSetSampler(uint32_t stage, DevSamplerState* s) override { in_->PSSetSampler(stage, s); }
    void Draw(uint32_t count, uint32_t start) override { in_->Draw(count, start); }
    void Flush() override { in_->Flush(); }
    GPUResult CreateSwapChain(int32_t w, int32_t h, bool fullscreen) override {
        return in_->CreateSwapChain(w, h, fullscreen);
    }
    GPUResult ResizeBuffers(int32_t w, int32_t h) override { return in_->ResizeBuffers(w, h); }
    GPUResult SetFullscreenState(bool fullscreen) override { return in_->SetFullscreenState(fullscreen); }
    void ReleaseSwapChain() override { in_->ReleaseSwapChain(); }
    GPUResult GetBackBuffer(DevTexture2D** o) override { return in_->GetBackBuffer(o); }
    bool GetDisplayMode(GPUDisplayMode* o) override { return in_->GetDisplayMode(o); }

    GPUResult Present(uint32_t interval, uint32_t flags) override {
        const GPUResult result = in_->Present(interval, flags);
        if (g_done || (flags & 1)) return result;
        if (result != kGPU_OK) {
            char text[96];
            std::snprintf(text, sizeof text, "the present of frame %d answered 0x%08x", g_frame, uint32_t(result));
            g_seen.faults.push_back(text);
            return result;
        }
        // What the screen shows of the window once the server has taken the frame.
        Shown shown;
        shown.frame = g_frame;
        shown.swapW = Graphics_Display().swapWidth;
        shown.swapH = Graphics_Display().swapHeight;
        SDL_Window* window = GLGPUDevice_Window();
        xwatch::SyncWith(window);
        if (!xwatch::GrabWindow(xwatch::WindowOf(window), &shown.width, &shown.height, &shown.pixels))
            g_seen.faults.push_back("the window could not be read after frame " + std::to_string(g_frame));
        else
            g_seen.frames.push_back(std::move(shown));
        return result;
    }

private:
    IGPUDevice* in_;
};

GPUResult WatchedFactory(uint32_t driverType, const uint32_t* levels, int32_t levelCount, IGPUDevice** device,
                         uint32_t* levelOut) {
    IGPUDevice* made = nullptr;
    const GPUResult result = GLGPUDevice_FactoryWithAdapter(driverType, levels, levelCount, &made, levelOut);
    *device = made ? new WatchedDevice(made) : nullptr;
    return result;
}

// ---------------------------------------------------------------------------
// The game's scripts

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    const double d = r.Kind() == kKindReal ? r.real : -1.0;
    r.Free();
    return d;
}
double AppSurface(CInstance* self) { return rungame::ReadBuiltIn(self, "application_surface"); }
void Note(At at, const std::string& what) {
    g_seen.reads.push_back("frame " + std::to_string(g_frame) + " " + AtName(at) + ": " + what);
}

// The moving square's corner at a frame; paused, it stays where frame 3 left it.
int32_t Moved(int32_t frame) {
    if (g_case->act == Action::kPause && frame > 3) frame = 3;
    return (frame * 4) % (kRoomW - 8);
}

// The red quad from (8, 8) to (24, 24): six vertices of a triangle list.
constexpr int32_t kQuadCorners[6][2] = {{8, 8}, {24, 8}, {24, 24}, {8, 8}, {24, 24}, {8, 24}};
constexpr int32_t kRed = 0x0000FF;   // c_red
constexpr int32_t kTriangleList = 4;  // pr_trianglelist

// A buffer of the red quad in a format of position and colour, frozen.
int32_t MakeFrozenQuad(CInstance* self) {
    if (g_format < 0) {
        Call(kVertexFormatBegin, self, {});
        Call(kVertexFormatAddPosition, self, {});
        Call(kVertexFormatAddColour, self, {});
        g_format = int32_t(Call(kVertexFormatEnd, self, {}));
    }
    const int32_t b = int32_t(Call(kVertexCreateBuffer, self, {}));
    Call(kVertexBegin, self, {b, g_format});
    for (const auto& corner : kQuadCorners) {
        Call(kVertexPosition, self, {b, corner[0], corner[1]});
        Call(kVertexColour, self, {b, kRed, 1});
    }
    Call(kVertexEnd, self, {b});
    Call(kVertexFreeze, self, {b});
    return b;
}

// The frame from which the red quad is drawn, where it is made once.
constexpr int32_t kQuadFrame = 3;

// The frame in whose Step the window is resized from outside.
constexpr int32_t kOutsideResizeFrame = 3;

// The frozen red quad submitted into the target drawn into now: made in
// frame 3 (or each frame, and deleted after its submit).
void SubmitFrozenQuad(CInstance* self, bool everyFrame) {
    if (everyFrame || g_buffer < 0) g_buffer = MakeFrozenQuad(self);
    Call(kVertexSubmit, self, {g_buffer, kTriangleList, -1});
    if (everyFrame) {
        Call(kVertexDeleteBuffer, self, {g_buffer});
        g_buffer = -1;
    }
}

// A model of the red quad, drawn at the room's origin; made at its first draw.
void DrawModelQuad(CInstance* self) {
    if (g_model < 0) {
        g_model = int32_t(Call(kModelCreate, self, {}));
        Call(kModelPrimitiveBegin, self, {g_model, kTriangleList});
        for (const auto& corner : kQuadCorners)
            Call(kModelVertexColour, self, {g_model, corner[0], corner[1], 0, kRed, 1});
        Call(kModelPrimitiveEnd, self, {g_model});
    }
    Call(kModelDraw, self, {g_model, 0, 0, 0, -1});
}

// A filled rectangle in the drawing colour and alpha, corners included.
void Rectangle(CInstance* self, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, double alpha) {
    Call(kSetColour, self, {colour});
    Call(kSetAlpha, self, {alpha});
    Call(kRectangle, self, {x1, y1, x2, y2, 0});
    Call(kSetAlpha, self, {1});
}

constexpr int32_t kBmNormal = 0, kBmDestAlpha = 7, kBmInvDestAlpha = 8;
constexpr int32_t kWhite = 0xFFFFFF;   // c_white
constexpr int32_t kBrown = 0x2C1B0A;   // red 0x0A, green 0x1B, blue 0x2C
// The back buffer's pixel under (x, y), as the scripts read it: alpha on top.
std::string BackPixel(CInstance* self, int32_t x = 16, int32_t y = 16) {
    return std::to_string(int64_t(Call(kGetPixelExt, self, {x, y})));
}

// The frames whose Step and Draw GUI read the back buffer's alpha.
constexpr int32_t kStepRead = 4, kGuiRead = 8;
// The surface of 16 x 16 cleared to alpha 0 with a half-alpha rectangle in
// its left half in even frames and in its right half in odd ones (drawn at
// (8, 8) in Draw).
void MakeHalfSurface(CInstance* self) {
    if (Call(kSurfaceExists, self, {g_half}) != 1.0) g_half = int32_t(Call(kSurfaceCreate, self, {16, 16}));
    Call(kSetTarget, self, {g_half});
    Call(kDrawClearAlpha, self, {0xFFFFFF, 0});
    const int32_t left = g_frame % 2 == 0 ? 0 : 8;
    Rectangle(self, left, 0, left + 7, 15, kBrown, 0.5);
    Call(kResetTarget, self, {});
}

// What the case's scripts do in one event of a frame.
void Perform(At at, CInstance* self) {
    const Case& c = *g_case;
    if (at != c.at) return;
    const int32_t f = g_frame;
    // The application surface is made by the first frame's draw: the steps
    // of frame 1 would read a surface that does not exist yet.
    const bool surface = f >= 2 || (at != At::kBeginStep && at != At::kStep && at != At::kEndStep);
    switch (c.act) {
    case Action::kResize:
        if (f == 2) Call(kWindowSetSize, self, {c.sizeW, c.sizeH});
        break;
    case Action::kResizeOutside:
        if (f != kOutsideResizeFrame) break;
        if (!xwatch::ResizeWindow(xwatch::WindowOf(GLGPUDevice_Window()), c.sizeW, c.sizeH))
            g_seen.faults.push_back("the window could not be resized from outside");
        // The server has taken the new size well before this frame's present.
        SDL_Delay(200);
        break;
    case Action::kRead: {
        if (!surface) break;
        // On the square, and on the room's fill below it.
        const double a = Call(kGetPixel, self, {AppSurface(self), Moved(f) + 2, 10});
        const double b = Call(kGetPixel, self, {AppSurface(self), 40, 40});
        Note(at, std::to_string(int64_t(a)) + " " + std::to_string(int64_t(b)));
        break;
    }
    case Action::kSave:
        if (!surface) break;
        Call(kSurfaceSave, self, {AppSurface(self), "frame_" + std::to_string(f) + ".png"});
        break;
    case Action::kCopy:
        if (!surface) break;
        if (Call(kSurfaceExists, self, {g_copy}) != 1.0) g_copy = int32_t(Call(kSurfaceCreate, self, {kRoomW, kRoomH}));
        Call(kSurfaceCopy, self, {g_copy, 0, 0, AppSurface(self)});
        Note(at, std::to_string(int64_t(Call(kGetPixel, self, {g_copy, Moved(f) + 2, 10}))));
        break;
    case Action::kSurfaceOffOn:
        if (f == 3 || f == 6) Call(kAppSurfaceEnable, self, {f == 6 ? 1 : 0});
        break;
    case Action::kRoomChange:
        if (f == 4) Call(kRoomGotoNext, self, {});
        break;
    case Action::kPause:
        break;
    case Action::kDrawEventsOffOn:
        if (f == 3 || f == 7) Call(kDrawEnableDrawEvent, self, {f == 7 ? 1 : 0});
        break;
    case Action::kFrozen:
        if (f >= kQuadFrame) SubmitFrozenQuad(self, c.everyFrame);
        break;
    case Action::kFrozenInSurface:
        // The surface holds the quad over a clear; it is shown at (20, 12).
        if (Call(kSurfaceExists, self, {g_surface}) != 1.0) g_surface = int32_t(Call(kSurfaceCreate, self, {32, 32}));
        if (c.everyFrame || f == kQuadFrame) {
            Call(kSetTarget, self, {g_surface});
            Call(kDrawClearAlpha, self, {0x808080, 1});
            SubmitFrozenQuad(self, c.everyFrame);
            Call(kResetTarget, self, {});
        }
        Call(kDrawSurface, self, {g_surface, 20, 12});
        break;
    case Action::kModel:
        if (f >= kQuadFrame) DrawModelQuad(self);
        break;
    case Action::kDestAlpha: {
        // Eight columns at half alpha leave the back buffer's alpha at 3/4
        // there; white drawn over them takes that alpha as its weight.
        static constexpr int32_t kColumns[8] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF,
                                                0xFF00FF, 0xFFFF00, 0x808080, 0x000000};
        for (int32_t i = 0; i < 8; ++i) Rectangle(self, i * 8, 0, i * 8 + 7, 35, kColumns[i], 0.5);
        Call(kBlendModeExt, self, {kBmDestAlpha, kBmInvDestAlpha});
        Rectangle(self, 0, 20, kRoomW - 1, 27, kWhite, 1.0);
        Call(kBlendMode, self, {kBmNormal});
        break;
    }
    case Action::kBackRead:
        Rectangle(self, 8, 8, 24, 24, kBrown, 0.5);
        Note(at, "after half alpha " + BackPixel(self));
        Rectangle(self, 12, 12, 20, 20, kBrown, 1.0);
        Note(at, "after opaque " + BackPixel(self));
        break;
    case Action::kScreenSave:
        Rectangle(self, 8, 8, 24, 24, kBrown, 0.5);
        Rectangle(self, 2, 2, 6, 6, kBrown, 1.0);
        Call(kScreenSaveRef, self, {"screen_" + std::to_string(f) + ".png"});
        break;
    case Action::kAlphaLater:
        Rectangle(self, 8, 8, 24, 24, kBrown, 0.5);
        if (f == kGuiRead) {
            Note(at, "after half alpha " + BackPixel(self, 12, 16) + " " + BackPixel(self, 20, 16));
            Call(kBlendModeExt, self, {kBmDestAlpha, kBmInvDestAlpha});
            Rectangle(self, 0, 14, kRoomW - 1, 17, kWhite, 1.0);
            Call(kBlendMode, self, {kBmNormal});
        }
        break;
    }
}

void Square(float x, float y, float size, const Rgb& colour) {
    Graphics_DrawTexture(Graphics_WhitePixelSlot(), 0, 0, x, y, size, size, 0, Word(colour, 0xFF), 1.0f);
}

void BeginStep(CInstance* self, CInstance*) {
    if (++g_frame == 1) g_savePrefix = VariableServices_Runner().SavePrefix();
    if (g_frame > g_case->frames) {
        g_done = true;
        rungame::EndGame(0);
        return;
    }
    Perform(At::kBeginStep, self);
}
void Step(CInstance* self, CInstance*) {
    Perform(At::kStep, self);
    // What the last frame left in the back buffer, read before this frame draws.
    if (g_case->act == Action::kBackRead && g_frame >= 2) Note(At::kStep, "last frame's " + BackPixel(self));
    if (g_case->act == Action::kAlphaLater) {
        MakeHalfSurface(self);
        // Read after the surface that the last frame drew took other texels.
        if (g_frame == kStepRead)
            Note(At::kStep, "last frame's " + BackPixel(self, 12, 16) + " " + BackPixel(self, 20, 16));
    }
}
void EndStep(CInstance* self, CInstance*) { Perform(At::kEndStep, self); }
void Draw(CInstance* self, CInstance*) {
    Square(float(Moved(g_frame)), 8.0f, 8.0f, kMover);
    // A layer drawn into a surface of its own between the scene's draws, as
    // the game's menu draws its dust, then a sprite over it.
    if (Call(kSurfaceExists, self, {g_layer}) != 1.0) g_layer = int32_t(Call(kSurfaceCreate, self, {kRoomW, kRoomH}));
    Call(kSetTarget, self, {g_layer});
    Call(kDrawClearAlpha, self, {0xFFFFFF, 0});
    Square(float(40 + g_frame % 4), 20.0f, 2.0f, kGui);
    Call(kResetTarget, self, {});
    Call(kDrawSurface, self, {g_layer, 0, 0});
    Call(kDrawSprite, self, {0, 0, 50, 34});
    if (g_case->act == Action::kAlphaLater) Call(kDrawSurface, self, {g_half, 8, 8});
    Perform(At::kDraw, self);
}
void PostDraw(CInstance* self, CInstance*) { Perform(At::kPostDraw, self); }
void Gui(CInstance* self, CInstance*) {
    Perform(At::kGui, self);
    Square(2.0f, 30.0f, 4.0f, kGui);
    // The copy of the application surface, at half its size in the bottom-right quarter.
    if (g_case->act == Action::kCopy && Call(kSurfaceExists, self, {g_copy}) == 1.0)
        Call(kDrawSurfaceExt, self, {g_copy, kRoomW / 2, kRoomH / 2, 0.5, 0.5, 0, 0xFFFFFF, 1});
}

// ---------------------------------------------------------------------------

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class GLWindowFramesRun : public gltest::GLRunnerGameTest, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override {
        GPUDevice_SetFactory(nullptr);
        GLGPUDevice_UseSoftwarePaths(true);
        dataHome_.Restore();
        g_case = nullptr;
        gltest::GLRunnerGameTest::TearDown();
    }

    void MakeGame(const Case& c) {
        desc.header.majorVersion = c.majorVersion;
        desc.header.windowWidth = c.windowW;
        desc.header.windowHeight = c.windowH;
        desc.header.infoFlags = 0x10;  // keep the aspect ratio
        if (c.act == Action::kResizeOutside) desc.header.infoFlags |= kWindowOptionSizeable;
        OptionsDesc options;
        options.windowColour = int32_t(Word(kWindowColour));
        desc.options = options;
        rungame::BindBuiltinRefs(g_refs);
        AddSprite("s_ball", 8, 8);
        ObjectDesc& probe =
            AddObject("o_probe", {{kEventStep, 1, BeginStep}, {kEventStep, 0, Step}, {kEventStep, 2, EndStep}});
        On(probe, 8, 0, Event("tsl_Object_o_probe_Draw_0", Draw));
        On(probe, 8, 77, Event("tsl_Object_o_probe_Draw_77", PostDraw));
        On(probe, 8, 64, Event("tsl_Object_o_probe_Draw_64", Gui));
        for (const Rgb& fill : {kFill, kOtherFill}) {
            RoomDesc& room = AddRoom(fill == kFill ? "r_first" : "r_next", kRoomW, kRoomH);
            room.flags = kRoomFlagClearDisplayBuffer;
            const int32_t id = Place(room, "o_probe", 0, 0).id;
            if (c.majorVersion == 1) {
                // Without layers: the room's own colour fills it.
                room.colour = Word(fill);
                room.showColour = true;
                continue;
            }
            room.roomFormat = 2;
            room.layers = {gltest::FillLayer(1, 100, Word(fill, 0xFF)), gltest::InstanceLayer(2, {id})};
        }
    }

    // Runs the case on the device's software paths or without them.
    Seen RunCase(const Case& c, bool softwarePaths) {
        g_seen = Seen{};
        g_case = &c;
        g_frame = 0;
        g_copy = -1;
        g_layer = -1;
        g_format = g_buffer = g_surface = g_model = g_half = -1;
        g_done = false;
        g_savePrefix.clear();
        dataHome_.Set(dir_);
        MakeGame(c);
        GLGPUDevice_UseSoftwarePaths(softwarePaths);
        GPUDevice_SetFactory(WatchedFactory);
        const int code = Run({}, false);
        GPUDevice_SetFactory(nullptr);
        GLGPUDevice_UseSoftwarePaths(true);
        Seen seen = std::move(g_seen);
        if (code != 0) seen.faults.push_back("the run ended with " + std::to_string(code));
        // Errors are printed as "ERROR" lines and shown in boxes.
        for (size_t at = output.find("ERROR"); at != std::string::npos; at = output.find("ERROR", at + 200))
            seen.faults.push_back("the run printed: " + output.substr(at, 200));
        for (const gltest::ShownBox& box : gltest::g_shownBoxes) seen.faults.push_back("a box: " + box.text);
        if (c.act == Action::kSave || c.act == Action::kScreenSave) {
            for (int32_t f = c.at == At::kGui ? 1 : 2; f <= c.frames; ++f) {
                pngtest::Decoded png;
                const std::string file = (c.act == Action::kSave ? "frame_" : "screen_") + std::to_string(f) + ".png";
                if (!pngtest::ReadPng(g_savePrefix + file, &png)) {
                    seen.faults.push_back("the save wrote no " + file);
                    continue;
                }
                // The file's pixels by their hash (FNV-1a), for the comparison of the runs.
                uint64_t hash = 14695981039346656037u;
                for (uint8_t byte : png.rgba) hash = (hash ^ byte) * 1099511628211u;
                seen.reads.push_back(file + ": " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                                     ", pixels " + std::to_string(hash));
            }
        }
        g_case = nullptr;
        return seen;
    }

    rungame::DataHomeOverride dataHome_;
};

// The first difference of two pictures, or "" when they are alike.
std::string Difference(const Shown& got, const Shown& want) {
    if (got.width != want.width || got.height != want.height)
        return "the window is " + std::to_string(got.width) + " x " + std::to_string(got.height) + ", not " +
               std::to_string(want.width) + " x " + std::to_string(want.height);
    int64_t unlike = 0;
    std::string first;
    for (int32_t y = 0; y < got.height; ++y)
        for (int32_t x = 0; x < got.width; ++x) {
            const size_t i = (size_t(y) * size_t(got.width) + size_t(x)) * 3;
            const Rgb g{got.pixels[i], got.pixels[i + 1], got.pixels[i + 2]};
            const Rgb w{want.pixels[i], want.pixels[i + 1], want.pixels[i + 2]};
            if (g == w) continue;
            if (unlike++ == 0) {
                std::ostringstream text;
                text << "at (" << x << ", " << y << ") " << g << " where the plain paths show " << w;
                first = text.str();
            }
        }
    return unlike ? std::to_string(unlike) + " pixels differ, first " + first : "";
}

// Whether the picture shows the colour somewhere, as a screen of 16 bits a
// pixel may keep it too (to 5 or 6 bits a channel).
bool Holds(const Shown& s, const Rgb& colour) {
    auto near = [](uint8_t a, uint8_t b) { return (a > b ? a - b : b - a) < 8; };
    for (size_t i = 0; i + 2 < s.pixels.size(); i += 3)
        if (near(s.pixels[i], colour.r) && near(s.pixels[i + 1], colour.g) && near(s.pixels[i + 2], colour.b))
            return true;
    return false;
}

// The presents of each frame from `from` on, in order, by frame number.
std::map<int32_t, std::vector<const Shown*>> ByFrame(const Seen& seen, int32_t from) {
    std::map<int32_t, std::vector<const Shown*>> frames;
    for (const Shown& s : seen.frames)
        if (s.frame >= from) frames[s.frame].push_back(&s);
    return frames;
}

// The first frame, from `from` on, whose picture on the software paths is
// not the plain paths' (a present of one the other lacks, or other
// pixels), and how many differ; "" when none does. Presents are paired by
// their frame's number and their place among that frame's presents.
std::string FirstDifferentFrame(const Seen& fast, const Seen& plain, int32_t from) {
    const auto fastFrames = ByFrame(fast, from), plainFrames = ByFrame(plain, from);
    std::map<int32_t, std::pair<std::vector<const Shown*>, std::vector<const Shown*>>> pairs;
    for (const auto& [frame, shown] : fastFrames) pairs[frame].first = shown;
    for (const auto& [frame, shown] : plainFrames) pairs[frame].second = shown;
    std::string first;
    int32_t differing = 0;
    for (const auto& [frame, shown] : pairs) {
        const auto& [got, want] = shown;
        std::string d;
        if (got.size() != want.size()) {
            d = "presented " + std::to_string(got.size()) + " times on the software paths, " +
                std::to_string(want.size()) + " on the plain paths";
        } else {
            for (size_t i = 0; i < got.size() && d.empty(); ++i) d = Difference(*got[i], *want[i]);
        }
        if (d.empty()) continue;
        if (differing++ == 0) first = "frame " + std::to_string(frame) + ": " + d;
    }
    if (differing == 0) return "";
    return differing == 1 ? "one frame differs, " + first
                          : std::to_string(differing) + " frames differ, the first " + first;
}

// The first frame presented after the display reset that gave the swap
// chain the window's new size (a frame past every one when there is none).
int32_t DisplayReset(const Case& c, const Seen& seen) {
    for (const Shown& s : seen.frames)
        if (s.frame > kOutsideResizeFrame && s.swapW == c.sizeW && s.swapH == c.sizeH) return s.frame;
    return c.frames + 1;
}

// Whether the picture's pixel is the colour, as a screen of 16 bits a pixel
// may keep it too.
bool Near(const Shown& s, int32_t x, int32_t y, const Rgb& colour) {
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
    const size_t i = (size_t(y) * size_t(s.width) + size_t(x)) * 3;
    auto near = [](uint8_t a, uint8_t b) { return (a > b ? a - b : b - a) < 8; };
    return near(s.pixels[i], colour.r) && near(s.pixels[i + 1], colour.g) && near(s.pixels[i + 2], colour.b);
}

// The first present after the window was resized from outside (frame 3's,
// before the program has heard of the resize) shows the whole frame over the
// window: the window's new size, the moving square and the GUI's square
// where the frame stretched to twice its size puts them (the frame unscaled
// at either corner shows neither there).
void ExpectStretchedAtTheResize(const Case& c, const Seen& seen, const char* paths) {
    const Shown* first = nullptr;
    for (const Shown& s : seen.frames)
        if (s.frame == kOutsideResizeFrame && !first) first = &s;
    ASSERT_NE(first, nullptr) << paths << ": no present of frame " << kOutsideResizeFrame;
    EXPECT_EQ(first->width, c.sizeW) << paths;
    EXPECT_EQ(first->height, c.sizeH) << paths;
    EXPECT_EQ(first->swapW, c.windowW) << paths << ": the swap chain keeps its size up to the display reset";
    const int32_t mover = (kOutsideResizeFrame * 4) % (kRoomW - 8);  // the square at (mover, 8), 8 x 8 (Moved)
    EXPECT_TRUE(Near(*first, 2 * mover + 8, 24, kMover)) << paths << ": the moving square, stretched";
    EXPECT_TRUE(Near(*first, 6, 64, kGui)) << paths << ": the GUI's square, stretched";
}

TEST_P(GLWindowFramesRun, DISABLED_EveryFrameShowsWhatThePlainPathsShow) {
    const Case& c = GetParam();
    const Seen fast = RunCase(c, true);
    if (HasFatalFailure()) return;
    StartNewGame();
    const Seen plain = RunCase(c, false);
    for (const std::string& fault : fast.faults) ADD_FAILURE() << "software paths: " << fault;
    for (const std::string& fault : plain.faults) ADD_FAILURE() << "plain paths: " << fault;

    if (c.act == Action::kResizeOutside) {
        const int32_t reset = DisplayReset(c, plain);
        EXPECT_EQ(reset, DisplayReset(c, fast)) << "the display reset on both paths at one frame";
        EXPECT_LE(reset, c.frames) << "a frame after the display reset";
        ExpectStretchedAtTheResize(c, fast, "software paths");
        ExpectStretchedAtTheResize(c, plain, "plain paths");
    }
    // The plain paths' frames are the picture owed: each shows the room.
    ASSERT_FALSE(plain.frames.empty());
    for (const Shown& s : plain.frames)
        EXPECT_TRUE(Holds(s, kFill) || Holds(s, kOtherFill)) << "frame " << s.frame << " of the plain paths shows no room";
    EXPECT_EQ("", FirstDifferentFrame(fast, plain, 0));
    if (c.act == Action::kRead || c.act == Action::kCopy || c.act == Action::kSave || c.act == Action::kBackRead ||
        c.act == Action::kScreenSave || c.act == Action::kAlphaLater) {
        EXPECT_FALSE(plain.reads.empty()) << "nothing was read or saved";
    }
    EXPECT_EQ(fast.reads, plain.reads) << "what the scripts read or saved";
}

INSTANTIATE_TEST_SUITE_P(Rows, GLWindowFramesRun, ::testing::ValuesIn(kCases), CaseName);

// Each row in this program again, on one X server of the suite's own with no
// window manager: one of 24 bits a pixel, and for the rows of what the back
// buffer holds beyond the window's colours, one of 16 (whose window keeps
// 5, 6 and 5 bits of red, green and blue, and no alpha).
template <int32_t kDepth>
class GLWindowFramesOn : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        server_ = new xwatch::PrivateServer;
        if (!server_->Start(false, 640, 480, kDepth)) failure_ = server_->failure;
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void RunRow() {
        if (!failure_.empty()) {
            if (displaytest::RequireGL()) FAIL() << failure_;
            GTEST_SKIP() << failure_;
        }
        std::string printed;
        const int code = xwatch::RunThisProgram(
            std::string("Rows/GLWindowFramesRun.DISABLED_EveryFrameShowsWhatThePlainPathsShow/") + GetParam().name,
            &printed);
        EXPECT_EQ(code, 0) << printed;
        EXPECT_NE(printed.find("[  PASSED  ] 1 test"), std::string::npos) << "the row ran:\n" << printed;
    }
    static inline xwatch::PrivateServer* server_ = nullptr;
    static inline std::string failure_;
};

using GLWindowFramesTest = GLWindowFramesOn<24>;
TEST_P(GLWindowFramesTest, EveryFrameShowsWhatThePlainPathsShow) { RunRow(); }
INSTANTIATE_TEST_SUITE_P(Rows, GLWindowFramesTest, ::testing::ValuesIn(kCases), CaseName);

std::vector<Case> SixteenBitRows() {
    std::vector<Case> rows;
    for (const Case& c : kCases)
        if (c.act == Action::kDestAlpha || c.act == Action::kBackRead || c.act == Action::kScreenSave ||
            c.act == Action::kAlphaLater || c.act == Action::kResizeOutside || (c.act == Action::kRead && c.at == At::kGui))
            rows.push_back(c);
    return rows;
}
using GLWindowFramesOn16BitsTest = GLWindowFramesOn<16>;
TEST_P(GLWindowFramesOn16BitsTest, EveryFrameShowsWhatThePlainPathsShow) { RunRow(); }
INSTANTIATE_TEST_SUITE_P(Rows, GLWindowFramesOn16BitsTest, ::testing::ValuesIn(SixteenBitRows()), CaseName);

}  // namespace test_gl_window_frames
