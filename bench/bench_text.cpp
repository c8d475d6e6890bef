// draw_text of a 60-character line in a page font on the recording device
// (its log switched off): the built-in with its argument handling, the
// decoding and splitting of the text, the alignment and the glyph quads,
// against the same 60 quads written straight through Graphics_DrawTPE,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/BenchDeviceLayer.h"
#include "bench/RatioReporter.h"
#include "engine/builtins/DrawBuiltins.h"
#include "engine/code/ScriptValue.h"
#include "engine/font/Font.h"
#include "engine/font/FontTable.h"
#include "engine/font/Text.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Present.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr int32_t kPageSize = 64;
constexpr int32_t kGlyphW = 6;
constexpr int32_t kGlyphH = 10;
constexpr int32_t kLineLength = 60;
// 60 characters: letters and spaces, as a line of a HUD would have.
const char kLine[] = "the quick brown fox jumps over the lazy dog and keeps runnin";
static_assert(sizeof(kLine) - 1 == kLineLength);

CFontTK* g_font = nullptr;

// Glyphs for the space and a..z, 6 x 10 cells in rows of ten on the page.
CFontTK* MakeFont(int32_t slot) {
    constexpr int32_t kCount = 27;
    auto* glyphs = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * kCount, true));
    for (int32_t i = 0; i < kCount; ++i) {
        FontGlyph& g = glyphs[i];
        g.character = uint16_t(i == 0 ? ' ' : 'a' + i - 1);
        g.x = int16_t((i % 10) * kGlyphW);
        g.y = int16_t((i / 10) * kGlyphH);
        g.width = kGlyphW;
        g.height = kGlyphH;
        g.shift = kGlyphW;
    }
    CFontTK* font = new CFontTK();
    font->pageStore = {0, 0, kPageSize, kPageSize, 0, 0, kPageSize, kPageSize, kPageSize, kPageSize, int16_t(slot)};
    font->page = &font->pageStore;
    font->textureWidth = kPageSize;
    font->textureHeight = kPageSize;
    font->AdoptGlyphs(glyphs, kCount, nullptr);
    return font;
}

class Scene {
public:
    explicit Scene(IGPUDevice* device)
        : layer_(device, kPageSize, kPageSize, std::vector<uint32_t>(size_t(kPageSize) * kPageSize, 0xFFFFFFFFu)) {
        if (!layer_.Ok()) return;
        g_font = MakeFont(layer_.Slot());
        // The font table owns it from here.
        Font_Reset(1);
        Font_Put(0, g_font, "bench font");
        Text_ResetState();
        Text_SetFont(0);
        Draw_SetColour(0xFFFFFFu);
        for (int32_t i = 0; i < kLineLength; ++i) {
            const int16_t x = int16_t((i % 10) * kGlyphW), y = int16_t((i / 10 % 2) * kGlyphH);
            entries_[i] = {x, y, kGlyphW, kGlyphH, 0, 0, kGlyphW, kGlyphH, kGlyphW, kGlyphH, int16_t(layer_.Slot())};
        }
        args_[0].SetReal(20);
        args_[1].SetReal(40);
        args_[2].SetNewString(kLine);
    }
    ~Scene() {
        for (ScriptValue& v : args_) v.Free();
        Text_ResetState();
        Font_Init();
        g_font = nullptr;
    }
    // The font must measure the line, or the text draw would draw nothing.
    bool Ok() const { return layer_.Ok() && g_font && Text_GetWidth(kLine, -1) == kLineLength * kGlyphW; }

    void DrawTextFrame() {
        D3D_BeginScene();
        ScriptValue result{};
        result.SetUndefined();
        draw_builtins::F_DrawText(result, nullptr, nullptr, 3, args_);
        Batch_Flush();
        D3D_EndScene();
    }

    void DrawQuadsFrame() {
        D3D_BeginScene();
        const uint32_t colour = Draw_GetColour();
        const float alpha = Draw_GetAlpha();
        for (int32_t i = 0; i < kLineLength; ++i)
            Graphics_DrawTPE(&entries_[i], 0.0f, 0.0f, 20.0f + float(i * kGlyphW), 40.0f, 1.0f, 1.0f, 0.0f, colour,
                             alpha);
        Batch_Flush();
        D3D_EndScene();
    }

private:
    benchgpu::BenchDeviceLayer layer_;
    TexturePageEntry entries_[kLineLength] = {};
    ScriptValue args_[3] = {};
};

void BM_DrawTextLine(benchmark::State& state) { benchgpu::RunSceneFrames<Scene, &Scene::DrawTextFrame>(state); }
BENCHMARK(BM_DrawTextLine)->Unit(benchmark::kMicrosecond);

void BM_DrawTPEQuads(benchmark::State& state) { benchgpu::RunSceneFrames<Scene, &Scene::DrawQuadsFrame>(state); }
BENCHMARK(BM_DrawTPEQuads)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    MemoryManager::Init();
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("draw_text of a 60-character line / 60 quads through Graphics_DrawTPE", "BM_DrawTextLine",
                     "BM_DrawTPEQuads", 2.0);
    });
}
