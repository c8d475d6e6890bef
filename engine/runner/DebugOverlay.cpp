// The debug overlay's drawing, over the frame's batch in clip space.
#include "engine/runner/DebugOverlay.h"

#include <cstdarg>
#include <cstdio>

#include "engine/code/RunState.h"
#include "engine/datafile/GameHeader.h"
#include "engine/datafile/Options.h"
#include "engine/font/DefaultFontData.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/BuiltinImages.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/object/ObjectDef.h"
#include "engine/runner/AudioLegacyServices.h"
#include "engine/runner/StartUp.h"
#include "engine/runstate/CommonServices.h"
#include "engine/runstate/PacerState.h"
#include "engine/runstate/RunnerHost.h"

namespace {

// The built-in image that holds the debug font's glyphs.
constexpr int32_t kDebugFontImage = 15;
// The overlay draws with the depth test off, so these depths do not settle what covers what; the
// order of the draw calls does.
constexpr float kTextDepth = 0.7f;
constexpr float kBarDepth = 0.5f;
constexpr float kTickDepth = 0.4f;
// Colours here are ARGB, alpha in the top byte; WriteQuad converts them for the vertices.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kFrameBarColour = 0xff404040u;
constexpr uint32_t kMenuBandColour = 0xc0000000u;

// The font's texture slot and what it held when made: a slot freed and made
// again for something else is not ours.
int32_t g_fontSlot = -1;
GPUTexture* g_fontHandle = nullptr;
// Compared along with the handle, since a new texture may be given the address of a freed one.
const void* g_fontSource = nullptr;

// The render states the overlay draws with: blended, no depth test or
// write, no culling, alpha test, fog or stencil, every colour channel.
struct OverlayState {
    int32_t index;
    uint32_t value;
};
// Entry i is saved in g_savedStates[i], and both arrays take their size from this table, so a
// state added here is also saved and restored.
constexpr OverlayState kOverlayStates[] = {
    {kRSAlphaBlendEnable, 1},
    {kRSSrcBlend, kGPURenderStateDefaults[kRSSrcBlend]},
    {kRSDestBlend, kGPURenderStateDefaults[kRSDestBlend]},
    {kRSSeparateAlphaBlendEnable, 0},
    {kRSZTestEnable, 0},
    {kRSZWriteEnable, 0},
    {kRSCullMode, 0},
    {kRSAlphaTestEnable, 0},
    {kRSFogEnable, 0},
    {kRSStencilEnable, 0},
    {kRSColourWriteEnable, 15},
};
constexpr int32_t kOverlayStateCount = static_cast<int32_t>(sizeof kOverlayStates / sizeof kOverlayStates[0]);
constexpr int32_t kFilterStates[2] = {kSSMagFilter, kSSMinFilter};

// What Begin saved.
uint32_t g_savedStates[kOverlayStateCount] = {};
uint32_t g_savedFilters[2] = {};
// Indexed by the matrix ids themselves, so the ids from kMatrix_View to kMatrix_World must lie
// within 0 to 2.
Matrix g_savedMatrices[3];
int32_t g_savedViewport[4] = {};
// Set by Begin and cleared by End, so an End without a Begin does not restore stale values.
bool g_began = false;

// Clip space over the overlay's coordinates while drawing.
float g_scaleX = 1.0f, g_scaleY = 1.0f;

// The font's texture while its slot still holds it; else null.
GPUTexture* OwnFont() {
    if (g_fontSlot < 0) return nullptr;
    GPUTexture* handle = Texture_GetHandle(g_fontSlot);
    return handle && handle == g_fontHandle && handle->source == g_fontSource ? handle : nullptr;
}

// Makes the font on first use, and again when its slot was freed or reused. The built-in image
// comes first, then the default font's alpha bitmap. If both fail the result is null and the next
// call tries again.
GPUTexture* FontTexture() {
    if (GPUTexture* own = OwnFont()) return own;
    g_fontSlot = Texture_CreateFromBuiltinImage(kDebugFontImage);
    if (g_fontSlot < 0) {
        const DefaultLegacyFontData& font = DefaultFont_LegacyData();
        g_fontSlot = Texture_CreateFromAlpha(font.imageWidth, font.imageHeight, font.alpha);
    }
    g_fontHandle = g_fontSlot >= 0 ? Texture_GetHandle(g_fontSlot) : nullptr;
    g_fontSource = g_fontHandle ? g_fontHandle->source : nullptr;
    return g_fontHandle;
}

// The engine's colour word (red low, alpha high) of an ARGB colour.
uint32_t VertexColour(uint32_t argb) {
    // Swaps red and blue and keeps alpha and green: 0xff112233 becomes 0xff332211.
    return (argb & 0xff00ff00u) | ((argb & 0xffu) << 16) | ((argb >> 16) & 0xffu);
}

// The scale is 2 / width, set by DebugOverlay_Begin, so draw calls belong between Begin and End.
// At width 640, x 0 gives -1, 320 gives 0 and 640 gives 1.
float ClipX(float x) { return x * g_scaleX - 1.0f; }
// Y is flipped, as the overlay counts downwards: the top edge gives 1 and the bottom edge -1.
float ClipY(float y) { return 1.0f - y * g_scaleY; }

void WriteQuad(GPUTexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
               float depth, uint32_t colour) {
    // Two triangles with the diagonal from top left to bottom right, so two corners are written
    // twice. When the batch gives no room the quad is dropped.
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(kPrim_TriangleList, texture, kVertexFormat_Batch, 6));
    if (!v) return;
    const uint32_t c = VertexColour(colour);
    const float l = ClipX(x0), r = ClipX(x1), t = ClipY(y0), b = ClipY(y1);
    v[0] = BatchVertex{u0, v0, c, l, t, depth};
    v[1] = BatchVertex{u1, v0, c, r, t, depth};
    v[2] = BatchVertex{u1, v1, c, r, b, depth};
    v[3] = BatchVertex{u1, v1, c, r, b, depth};
    v[4] = BatchVertex{u0, v1, c, l, b, depth};
    v[5] = BatchVertex{u0, v0, c, l, t, depth};
}

// The glyph box of a character, null for a blank and codes outside the font.
const int16_t* GlyphBox(unsigned char code) {
    const DefaultLegacyFontData& font = DefaultFont_LegacyData();
    if (code == ' ' || code < font.first || code > font.last) return nullptr;
    // Each glyph has four numbers: x and y in the font image, then width and height. With a first
    // code of 32, 'A' (65) starts at 4 * 33 = 132.
    return font.boxes + 4 * (code - font.first);
}

// The width of the space glyph, or 0 when the font has none. Characters without a glyph advance by
// it too.
float BlankAdvance() {
    const DefaultLegacyFontData& font = DefaultFont_LegacyData();
    return ' ' >= font.first && ' ' <= font.last ? font.boxes[4 * (' ' - font.first) + 2] : 0.0f;
}

// Lays the text out from x; with a texture each glyph is drawn. The width.
float LayOut(float x, float y, float xScale, float yScale, uint32_t colour, const char* text, int32_t count,
             GPUTexture* texture) {
    if (!text) return 0.0f;
    const DefaultLegacyFontData& font = DefaultFont_LegacyData();
    const float texelU = font.imageWidth > 0 ? 1.0f / static_cast<float>(font.imageWidth) : 0.0f;
    const float texelV = font.imageHeight > 0 ? 1.0f / static_cast<float>(font.imageHeight) : 0.0f;
    float pen = 0.0f;
    // A negative count means the whole text; otherwise the terminator still ends a text shorter
    // than count.
    for (int32_t i = 0; text[i] && (count < 0 || i < count); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code == '\t') {
            const float tab = 64.0f * xScale;
            // Moves to the next multiple of the tab width, measured from the start of the text. At
            // scale 1 a pen at 70 goes to 128, and one exactly at 64 also goes to 128.
            pen = (static_cast<float>(static_cast<int32_t>(pen / tab)) + 1.0f) * tab;
            continue;
        }
        const int16_t* box = GlyphBox(code);
        if (!box) {
            pen += BlankAdvance() * xScale;
            continue;
        }
        const float w = box[2], h = box[3];
        // Without a texture the loop just measures, so measured and drawn widths come from the
        // same steps and agree.
        if (texture) {
            const float u0 = box[0] * texelU, v0 = box[1] * texelV;
            WriteQuad(texture, x + pen, y, x + pen + w * xScale, y + h * yScale, u0, v0, u0 + w * texelU,
                      v0 + h * texelV, kTextDepth, colour);
        }
        pen += w * xScale;
    }
    return pen;
}

// A formatted line on the caller's stack: the overlay's lines are short.
struct Line {
    char text[256];
};
Line Format(const char* format, va_list args) {
    Line line;
    // Longer text is cut to 255 characters and still terminated.
    std::vsnprintf(line.text, sizeof line.text, format, args);
    return line;
}

}  // namespace

// ---------------------------------------------------------------------------
// Begin, end and the pages

void DebugOverlay_Begin() {
    // Sends out what the game has queued first; left in the batch, it would be drawn with the
    // overlay's matrices and states.
    Batch_Flush();
    for (int32_t i = kMatrix_View; i <= kMatrix_World; ++i) GR_3D_GetMatrix(i, g_savedMatrices[i]);
    Matrix identity;
    Matrix_Identity(identity);
    // WriteQuad already produces clip coordinates, so no transform may be applied to them again.
    GR_3D_SetMatrices(&identity, &identity, &identity);
    Graphics_GetViewport(&g_savedViewport[0], &g_savedViewport[1], &g_savedViewport[2], &g_savedViewport[3]);
    const DisplayDevice& d = Graphics_Display();
    Graphics_SetViewport(0, 0, d.windowWidth, d.windowHeight);
    // The game's own states are kept aside by hand, not on the state stack,
    // which a game may have filled.
    for (int32_t i = 0; i < kOverlayStateCount; ++i) {
        // The old value has to be read before the next line replaces it.
        g_savedStates[i] = GPUState_GetRenderState(kOverlayStates[i].index);
        GPUState_SetRenderState(kOverlayStates[i].index, kOverlayStates[i].value);
    }
    // Texel for texel where the window shows the overlay 1:1, blocky where it is scaled up.
    for (int32_t i = 0; i < 2; ++i) {
        g_savedFilters[i] = GPUState_GetSamplerState(0, kFilterStates[i]);
        GPUState_SetSamplerState(0, kFilterStates[i], 0);
    }
    float width = 0, height = 0;
    DebugOverlay_Size(&width, &height);
    // An overlay without size gives scale 0 instead of a division by zero.
    g_scaleX = width > 0 ? 2.0f / width : 0.0f;
    g_scaleY = height > 0 ? 2.0f / height : 0.0f;
    g_began = true;
}

void DebugOverlay_End() {
    if (!g_began) return;
    g_began = false;
    // The overlay's quads must be drawn while its own states are still set, so this comes before
    // any restoring.
    Batch_Flush();
    for (int32_t i = 0; i < kOverlayStateCount; ++i) GPUState_SetRenderState(kOverlayStates[i].index, g_savedStates[i]);
    for (int32_t i = 0; i < 2; ++i) GPUState_SetSamplerState(0, kFilterStates[i], g_savedFilters[i]);
    // The call takes world, view, projection, which is not the order of the saved array, hence the
    // named indices.
    GR_3D_SetMatrices(&g_savedMatrices[kMatrix_World], &g_savedMatrices[kMatrix_View],
                      &g_savedMatrices[kMatrix_Projection]);
    Graphics_SetViewport(g_savedViewport[0], g_savedViewport[1], g_savedViewport[2], g_savedViewport[3]);
}

void DebugOverlay_DrawPages() {
    // Only what the flags ask for touches the frame: with none, the frame is left exactly as it was.
    constexpr uint32_t kPages = kDebugFlagMenu | kDebugFlagTimings | kDebugFlagAudio | kDebugFlagGraphics;
    if (!(DebugFlags & kPages) || !Graphics_Device() || Graphics_Display().sceneDepth <= 0) return;
    DebugOverlay_Begin();
    if (DebugFlags & kDebugFlagTimings) {
        DebugOverlay_DrawTimings();
        IRunnerGraphics& graphics = RunnerHost_Graphics();
        DebugDraw_Text(0, 0, kWhite, 0xff000000u, "%dfps\t\t(%d)(%d)", DebugOverlay_Stats().previousFps,
                       graphics.TextureBindCount(), graphics.BatchCount());
    }
    if (DebugFlags & kDebugFlagMenu) DebugOverlay_DrawMenu();
    DebugOverlay_DrawAudioPages();
    DebugOverlay_End();
}

void DebugOverlay_DrawTimings() {
    float width = 0, height = 0;
    DebugOverlay_Size(&width, &height);
    // The width is one frame of the pacer's target: a bar past it is a frame over its time.
    const int32_t rate = Runner_Pacer().targetRate > 0 ? Runner_Pacer().targetRate : 60;
    // Overlay units per microsecond. At width 640 and rate 60 this is 0.0384, so a frame of 16667
    // microseconds fills the full 640.
    const float scale = width * static_cast<float>(rate) / 1000000.0f;
    const uint64_t frameStart = DebugOverlay_FrameStart();
    const uint64_t previous = DebugOverlay_PreviousFrameStart();
    const TimingMarker* total = TimingMarker_Get(0);
    uint64_t frameTime = 0;
    // The time between the last two frame starts is preferred. Without a usable earlier start the
    // span of marker 0 is taken, and failing that the bar has no length.
    if (previous > 0 && previous < frameStart)
        frameTime = frameStart - previous;
    else if (total && total->end > total->start)
        frameTime = total->end - total->start;
    DebugOverlay_Quad(0, 10, static_cast<float>(frameTime) * scale, 20, kBarDepth, kFrameBarColour);
    for (int32_t i = 0; i < TimingMarker_Count(); ++i) {
        const TimingMarker* m = TimingMarker_Get(i);
        // Skips markers begun before this frame, whose unsigned difference below would wrap to a
        // huge number, and those whose end is not past their start.
        if (m->start < frameStart || m->end <= m->start) continue;
        DebugOverlay_Quad(static_cast<float>(m->start - frameStart) * scale, 10,
                          static_cast<float>(m->end - frameStart) * scale, 20, kBarDepth, m->colour);
    }
    // Ticks at a quarter, half and three quarters of the frame (160, 320 and 480 at width 640),
    // drawn last so that they show over the bars.
    for (int32_t q = 1; q < 4; ++q) {
        const float x = width * static_cast<float>(q) / 4.0f;
        DebugOverlay_Quad(x - 1, 8, x + 1, 20, kTickDepth, kWhite);
    }
}

void DebugOverlay_DrawMenu() {
    float width = 0, height = 0;
    DebugOverlay_Size(&width, &height);
    // Drawn before the texts, which would otherwise be covered by the band.
    DebugDraw_Rectangle(0, 0, width, 100, kMenuBandColour);
    char revision[16];
    std::snprintf(revision, sizeof revision, "r%d", kRunnerRevision);
    // The mark: the game-speed timing of the layered runtime, or an object's marked sprite word.
    const char mark = (Version2Mode || Object_SpriteMarkSeen()) ? '*' : ' ';
    DebugOverlay_TextCentred(40, width, kWhite, "Zarnic Games Runner v%d.%d(%d)[%s]%c", kRunnerVersionMajor,
                             kRunnerVersionMinor, kRunnerBuild, revision, mark);
    const GameHeader& header = GameHeader_Get();
    if (header.present)
        DebugOverlay_TextCentred(54, width, kWhite, "Game : %s v%d.%d", header.gameName ? header.gameName : "",
                                 Option_Get().versionMajor, Option_Get().versionMinor);
    DebugOverlay_Text(width - 80, 80, kWhite, "%s", "CLOSE");
    if (DebugFlags & kDebugFlagSwitches) {
        DebugOverlay_Text(10, 10, kWhite, "%s", (DebugFlags & kDebugFlagTimings) ? "FPS : ON" : "FPS : OFF");
        DebugOverlay_Text(10, 30, kWhite, "%s", (DebugFlags & kDebugFlagAudio) ? "AUDIO : ON" : "AUDIO : OFF");
    }
}

// ---------------------------------------------------------------------------
// Text and shapes

float DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                            int32_t count) {
    // The font is looked up on each call, so text still works after DebugOverlay_ReleaseFont. If
    // no texture can be made, nothing is drawn but the width is still returned.
    return LayOut(x, y, xScale, yScale, colour, text, count, FontTexture());
}

void DebugOverlay_Text(float x, float y, uint32_t colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const Line line = Format(format, args);
    va_end(args);
    DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, line.text, -1);
}

void DebugOverlay_TextCentred(float y, float width, uint32_t colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const Line line = Format(format, args);
    va_end(args);
    // Measured at scale 1, the scale it is drawn with: a text 200 wide in 640 starts at 220. One
    // wider than the area starts left of 0.
    const float x = (width - DebugOverlay_TextWidth(line.text, -1)) / 2.0f;
    DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, line.text, -1);
}

float DebugDraw_Text(float x, float y, uint32_t colour, uint32_t outline, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const Line line = Format(format, args);
    va_end(args);
    // The outline is the same text drawn four times, one unit to each side; the text itself must
    // come last to lie on top.
    DebugOverlay_DrawText(x - 1, y, 1.0f, 1.0f, outline, line.text, -1);
    DebugOverlay_DrawText(x + 1, y, 1.0f, 1.0f, outline, line.text, -1);
    DebugOverlay_DrawText(x, y - 1, 1.0f, 1.0f, outline, line.text, -1);
    DebugOverlay_DrawText(x, y + 1, 1.0f, 1.0f, outline, line.text, -1);
    // Adds the outline's unit on the left and on the right to the text's width.
    return DebugOverlay_DrawText(x, y, 1.0f, 1.0f, colour, line.text, -1) + 2.0f;
}

float DebugOverlay_TextWidth(const char* text, int32_t count) {
    return LayOut(0, 0, 1.0f, 1.0f, 0, text, count, nullptr);
}

float DebugOverlay_LineHeight() {
    const DefaultLegacyFontData& font = DefaultFont_LegacyData();
    // The height of the font's first glyph stands for the whole line; a font without glyphs gives
    // 0.
    return font.last >= font.first ? font.boxes[3] : 0.0f;
}

void DebugDraw_Rectangle(float x, float y, float width, float height, uint32_t colour) {
    DebugOverlay_Quad(x, y, x + width, y + height, kBarDepth, colour);
}

void DebugOverlay_Quad(float x0, float y0, float x1, float y1, float depth, uint32_t colour) {
    // Without a texture the coordinates are all 0 and the quad is plain colour.
    WriteQuad(nullptr, x0, y0, x1, y1, 0, 0, 0, 0, depth, colour);
}

void DebugOverlay_ReleaseFont() {
    // Frees the slot only while it still holds the font, since it may by now belong to another
    // texture. The record is cleared either way, so the next text makes the font anew.
    if (OwnFont()) Texture_Free(g_fontSlot);
    g_fontSlot = -1;
    g_fontHandle = nullptr;
    g_fontSource = nullptr;
}
