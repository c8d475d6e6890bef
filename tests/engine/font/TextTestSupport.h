// A hand-made page font on the recording device for the text tests: glyphs
// of known advances on one 64 x 64 texture, installed as font 0 of the text
// state's font table, and the glyph quads drawn since the last look.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/font/Font.h"
#include "engine/font/FontTable.h"
#include "engine/font/Text.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/platform/MemoryManager.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/StateManagerTestSupport.h"

namespace texttest {

// Advances: space 4, 'i' 3, 'M' 8, 'W' 10, every other glyph 6: the other
// lower-case letters, the digits and the signs of number and array texts.
// Glyph boxes are as wide as their advance and 10 high, 'M' 12 (the line
// height). CR and LF have no glyph.
inline int32_t AdvanceOf(int32_t code) {
    switch (code) {
        case ' ': return 4;
        case 'i': return 3;
        case 'M': return 8;
        case 'W': return 10;
        default: return 6;
    }
}
inline constexpr int32_t kLineHeight = 12;

// A glyph's quad: its corners' extent.
struct Quad {
    float left, top, right, bottom;
    uint32_t colours[4];  // top-left, top-right, bottom-right, bottom-left
};

inline CFontTK* MakeTestFont(int32_t textureSlot) {
    std::vector<int32_t> codes = {' ', ',', '-', '.', 'M', 'W', '{', '}'};
    for (int32_t c = '0'; c <= '9'; ++c) codes.push_back(c);
    for (int32_t c = 'a'; c <= 'z'; ++c) codes.push_back(c);
    std::sort(codes.begin(), codes.end());
    const int32_t count = int32_t(codes.size());
    auto* glyphs = static_cast<FontGlyph*>(MM_ALLOC(sizeof(FontGlyph) * size_t(count), true));
    for (int32_t i = 0; i < count; ++i) {
        FontGlyph& g = glyphs[i];
        g.character = uint16_t(codes[size_t(i)]);
        g.x = int16_t((i % 6) * 10);
        g.y = int16_t((i / 6) * 8);
        g.width = int16_t(AdvanceOf(codes[size_t(i)]));
        g.height = int16_t(codes[size_t(i)] == 'M' ? 12 : 10);
        g.shift = int16_t(AdvanceOf(codes[size_t(i)]));
        g.offset = 0;
    }
    CFontTK* font = new CFontTK();
    font->pageStore = {0, 0, 64, 64, 0, 0, 64, 64, 64, 64, int16_t(textureSlot)};
    font->page = &font->pageStore;
    font->textureWidth = 64;
    font->textureHeight = 64;
    font->AdoptGlyphs(glyphs, count, nullptr);
    return font;
}

// The recording device with the test font as font 0 and current; text state,
// draw state and the font table are put back after each test.
class TextTest : public statemanagertest::StateManagerTest {
protected:
    void SetUp() override {
        StateManagerTest::SetUp();
        MemoryManager::Init();
        ASSERT_TRUE(Batch_CreateDefaultShaders());
        Texture_CreateBuiltins();
        slot_ = graphicstest::MakeFilledTexture(64, 64, 0xFFFFFFFFu);
        ASSERT_GE(slot_, 0);
        font = MakeTestFont(slot_);
        // The font table owns it from here.
        ASSERT_TRUE(Font_Reset(1));
        Font_Put(0, font, "test font");
        Text_ResetState();
        Draw_ResetState();
        Text_SetFont(0);
        device->ClearRecords();
    }
    void TearDown() override {
        Batch_Flush();
        Text_SetDrawProfiler(nullptr);
        Text_Shutdown();  // also the default font, when a test made it
        Draw_ResetState();
        Font_Init();
        font = nullptr;
        if (slot_ >= 0) Texture_Free(slot_);
        Texture_DeleteBuiltins();
        Batch_ReleaseResources();
        StateManagerTest::TearDown();
    }

    // Every glyph quad drawn since the last call, in drawing order.
    std::vector<Quad> Quads() {
        const std::vector<BatchVertex> all = graphicstest::TakeDrawnVertices(*device);
        std::vector<Quad> quads;
        for (size_t q = 0; q + 6 <= all.size(); q += 6) {
            Quad quad{all[q].x, all[q].y, all[q].x, all[q].y, {}};
            for (size_t k = q; k < q + 6; ++k) {
                quad.left = std::min(quad.left, all[k].x);
                quad.top = std::min(quad.top, all[k].y);
                quad.right = std::max(quad.right, all[k].x);
                quad.bottom = std::max(quad.bottom, all[k].y);
            }
            // Two triangles over top-left, top-right, bottom-right, bottom-left.
            quad.colours[0] = all[q].colour;
            quad.colours[1] = all[q + 1].colour;
            quad.colours[2] = all[q + 2].colour;
            quad.colours[3] = all[q + 4].colour;
            quads.push_back(quad);
        }
        return quads;
    }

    CFontTK* font = nullptr;

private:
    int32_t slot_ = -1;
};

}  // namespace texttest
