// Text and shapes through the real start-up, headless on the recording
// device: an object's Draw GUI event calls the drawing built-ins by their
// bound indices as compiled code does (colour, rectangle, circle, the default
// font, alignment, text, measuring). The default font is the one the game's
// major version asks for (gone again when the run ends), and a drawn frame holds the rectangle, the circle
// and the glyph quads where the built-ins put them, on the font's texture.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Texture.h"
#include "host/gpu/RecordingGPUDevice.h"

namespace wiring_text_shapes {

enum Ref {
    kSetColour,
    kRectangle,
    kCircle,
    kSetFont,
    kSetHalign,
    kText,
    kStringWidth,
    kStringHeight,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"draw_set_colour", -7}, {"draw_rectangle", -7},  {"draw_circle", -7},  {"draw_set_font", -7},
    {"draw_set_halign", -7}, {"draw_text", -7},       {"string_width", -7}, {"string_height", -7},
};

// Colours as the game writes them (red in the low byte) and as the vertices
// carry them (opaque).
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr uint32_t Opaque(uint32_t c) { return c | 0xFF000000u; }

// What the Draw GUI event draws, in GUI units.
constexpr float kRectL = 10, kRectT = 12, kRectR = 30, kRectB = 22;
constexpr float kCircleX = 120, kCircleY = 60, kCircleR = 10;
constexpr float kTextX = 40, kTextY = 8;                 // "Hi", left-aligned
constexpr float kCentredX = 80, kCentredY = 30;          // "ab" over "cde", centred

struct Quad {
    float left, top, right, bottom;
    uint32_t colour;
};
struct Seen {
    int32_t steps = 0;
    int32_t guiDraws = 0;
    double hiWidth = -1, hiHeight = -1;
    std::string fontName;
    int32_t advance = 0, lineHeight = 0;
    float pad = -1;
    std::vector<float> glyphOffsets;  // of H, i, a, b, c, d, e
    // The frame drawn between the second and third steps.
    std::vector<BatchVertex> red, green;
    std::vector<Quad> glyphs;
    bool ranGui = false;
};
Seen g_seen;

void Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    r.Free();
}

void HudGui(CInstance* self, CInstance*) {
    ++g_seen.guiDraws;
    Call(kSetColour, self, {double(kRed)});
    Call(kRectangle, self, {kRectL, kRectT, kRectR, kRectB, 0});
    Call(kSetColour, self, {double(kGreen)});
    Call(kCircle, self, {kCircleX, kCircleY, kCircleR, 0});
    Call(kSetFont, self, {-1});
    Call(kSetColour, self, {double(kBlue)});
    Call(kText, self, {kTextX, kTextY, "Hi"});
    Call(kSetHalign, self, {1});
    Call(kText, self, {kCentredX, kCentredY, "ab\ncde"});
    Call(kSetHalign, self, {0});
    g_seen.hiWidth = rungame::CallBoundReal(g_refs[kStringWidth], self, {"Hi"});
    g_seen.hiHeight = rungame::CallBoundReal(g_refs[kStringHeight], self, {"Hi"});
}

// The draws recorded since the records were last cleared: shape vertices by
// colour, and the quads drawn from the default font's texture.
void Collect(RecordingGPUDevice* device) {
    CFontTK* font = Font_GetDefault();
    if (!font) return;
    GPUTexture* fontTexture = Texture_GetHandle(font->TextureSlot());
    DevTexture2D* fontDevice = fontTexture ? Texture_GetDeviceTexture(fontTexture) : nullptr;
    for (int32_t i = 0; i < device->DrawCount(); ++i) {
        if (device->DrawAt(i).draw.stride != sizeof(BatchVertex)) continue;
        const std::vector<BatchVertex> v = device->DrawVertices<BatchVertex>(i);
        if (fontDevice && device->DrawTexture(i, 0) == fontDevice) {
            for (size_t q = 0; q + 6 <= v.size(); q += 6)
                g_seen.glyphs.push_back({v[q].x, v[q].y, v[q + 2].x, v[q + 2].y, v[q].colour});
            continue;
        }
        for (const BatchVertex& p : v) {
            if (p.colour == Opaque(kRed)) g_seen.red.push_back(p);
            if (p.colour == Opaque(kGreen)) g_seen.green.push_back(p);
        }
    }
    g_seen.fontName = font->name ? font->name : "";
    g_seen.advance = font->GetCharWidth('H');
    g_seen.lineHeight = font->maxHeight;
    g_seen.pad = font->pad;
    for (int32_t code : {'H', 'i', 'a', 'b', 'c', 'd', 'e'}) {
        const FontGlyph* g = font->FindGlyph(code);
        g_seen.glyphOffsets.push_back(g ? float(g->offset) : -99.0f);
    }
}

void HudStep(CInstance*, CInstance*) {
    ++g_seen.steps;
    RecordingGPUDevice* device = RecordingGPUDevice_Last();
    if (!device) {
        rungame::EndGame(1);
        return;
    }
    // Each step comes before its frame's draw: what lies between the second
    // and the third step is the second frame alone.
    if (g_seen.steps == 2) device->ClearRecords();
    if (g_seen.steps == 3) {
        Collect(device);
        rungame::EndGame(0);
    }
}

class TextShapesWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    }
    void TearDown() override {
        GPUDevice_SetFactory(nullptr);
        rungame::RunnerGameTest::TearDown();
    }
};

struct Bounds {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};
Bounds BoundsOf(const std::vector<BatchVertex>& v) {
    Bounds b;
    for (const BatchVertex& p : v) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

TEST_F(TextShapesWiring, DrawGuiPutsShapesAndTheDefaultFontsGlyphsWhereTheBuiltinsSay) {
    const struct {
        uint32_t majorVersion;
        const char* fontName;
        float pad;
    } cases[] = {{1, "debug", 0.5f}, {2, "DejaVu Sans Mono", 0.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.fontName);
        StartNewGame();
        desc.header.majorVersion = k.majorVersion;
        ObjectDesc& hud = AddObject("o_hud", {{kEventStep, 0, HudStep}});
        On(hud, 8, 64, Event("tsl_Object_o_hud_Draw_64", HudGui));
        RoomDesc& room = AddRoom("r_hud", 160, 80);
        Place(room, "o_hud", 0, 0);

        ASSERT_EQ(Run(), 0) << output;
        // Made by the first draw, gone with the run.
        EXPECT_EQ(Font_GetDefault(), nullptr) << "the default font outlived the run";
        for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name << " was not bound";
        EXPECT_EQ(g_seen.steps, 3);
        EXPECT_EQ(g_seen.guiDraws, 2);
        EXPECT_EQ(g_seen.fontName, k.fontName);
        EXPECT_EQ(g_seen.pad, k.pad);
        ASSERT_GT(g_seen.advance, 0);
        ASSERT_EQ(g_seen.glyphOffsets.size(), 7u);

        // Measuring by the default font.
        EXPECT_EQ(g_seen.hiWidth, 2.0 * g_seen.advance);
        EXPECT_EQ(g_seen.hiHeight, double(g_seen.lineHeight));

        // The filled rectangle from its first corner to just past the second.
        ASSERT_FALSE(g_seen.red.empty()) << "no rectangle drawn";
        const Bounds rect = BoundsOf(g_seen.red);
        EXPECT_EQ(rect.minX, kRectL);
        EXPECT_EQ(rect.minY, kRectT);
        EXPECT_GE(rect.maxX, kRectR);
        EXPECT_LE(rect.maxX, kRectR + 1);
        EXPECT_GE(rect.maxY, kRectB);
        EXPECT_LE(rect.maxY, kRectB + 1);

        // The filled circle: a triangle per step of the start-up's precision
        // (24), each from the centre to two points on the radius.
        ASSERT_EQ(g_seen.green.size(), 3u * 24u) << "no circle drawn, or not at the start-up's precision";
        const float cx = g_seen.green[0].x, cy = g_seen.green[0].y;
        EXPECT_NEAR(cx, kCircleX, 1.0f);
        EXPECT_NEAR(cy, kCircleY, 1.0f);
        for (size_t i = 0; i < g_seen.green.size(); ++i) {
            const float d = std::hypot(g_seen.green[i].x - cx, g_seen.green[i].y - cy);
            EXPECT_NEAR(d, i % 3 == 0 ? 0.0f : kCircleR, 1e-3f) << "vertex " << i;
        }

        // Seven glyph quads in the text colour, one advance apart: "Hi" at
        // its point, then "ab" and "cde" each centred on x 80, a line apart.
        ASSERT_EQ(g_seen.glyphs.size(), 7u);
        const float a = float(g_seen.advance), p = g_seen.pad, h = float(g_seen.lineHeight);
        const struct {
            float penX, y;
        } pens[7] = {{kTextX, kTextY},
                     {kTextX + a, kTextY},
                     {kCentredX - float(int32_t(2 * a) / 2), kCentredY},
                     {kCentredX - float(int32_t(2 * a) / 2) + a, kCentredY},
                     {kCentredX - float(int32_t(3 * a) / 2), kCentredY + h},
                     {kCentredX - float(int32_t(3 * a) / 2) + a, kCentredY + h},
                     {kCentredX - float(int32_t(3 * a) / 2) + 2 * a, kCentredY + h}};
        for (size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            const Quad& q = g_seen.glyphs[i];
            EXPECT_FLOAT_EQ(q.left, pens[i].penX + g_seen.glyphOffsets[i] - p);
            EXPECT_FLOAT_EQ(q.top, pens[i].y - p);
            EXPECT_FLOAT_EQ(q.bottom, pens[i].y + h + p);
            EXPECT_GT(q.right, q.left);
            EXPECT_EQ(q.colour, Opaque(kBlue));
        }
    }
}

}  // namespace wiring_text_shapes
