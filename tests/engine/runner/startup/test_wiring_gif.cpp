// GIF recording through the real start-up: a debug run (Debug=1 in
// options.ini: -debug after the game's file counts for nothing) records a
// surface filled through a buffer and saves it into the save area, where
// giflib reads the frames back; without debug mode the gif_* names are not
// there at all.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <gif_lib.h>

#include <string>

#include "engine/builtins/GifWriter.h"

namespace wiring_gif {

enum Ref { kSurfaceCreate, kBufferCreate, kBufferFill, kBufferSetSurface, kOpen, kAdd, kSave, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"surface_create", -7}, {"buffer_create", -7}, {"buffer_fill", -7}, {"buffer_set_surface", -7},
    {"gif_open", -7},       {"gif_add_surface", -7}, {"gif_save", -7},
};

constexpr uint32_t kColour = 0xFF30A0E0u;  // red in the low byte
constexpr int32_t kSide = 24;              // 576 pixels: enough to quantise

struct Seen {
    int32_t steps = 0;
    double gif = -9, fixedFrame = -9, quantisedFrame = -9, saved = -9;
};
Seen g_seen;

void Step(CInstance* self, CInstance*) {
    ++g_seen.steps;
    if (g_refs[kOpen].index >= 0) {
        const double surface = rungame::CallBoundReal(g_refs[kSurfaceCreate], self, {kSide, kSide});
        const double buffer = rungame::CallBoundReal(g_refs[kBufferCreate], self, {kSide * kSide * 4, 0, 1});
        // buffer_u32 is 5 among the buffer kinds
        ScriptValue r = rungame::CallBound(g_refs[kBufferFill], self, {buffer, 0, 5, double(kColour), kSide * kSide * 4});
        r.Free();
        r = rungame::CallBound(g_refs[kBufferSetSurface], self, {buffer, surface, 0, 0, 0});
        r.Free();
        g_seen.gif = rungame::CallBoundReal(g_refs[kOpen], self, {kSide, kSide});
        g_seen.fixedFrame = rungame::CallBoundReal(g_refs[kAdd], self, {g_seen.gif, surface, 9, 0, 0, 0});
        g_seen.quantisedFrame = rungame::CallBoundReal(g_refs[kAdd], self, {g_seen.gif, surface, 4});
        g_seen.saved = rungame::CallBoundReal(g_refs[kSave], self, {g_seen.gif, "clip.gif"});
    }
    rungame::EndGame(0);
}

class GifWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_recorder", {{kEventStep, 0, Step}});
        Place(AddRoom("r_gif"), "o_recorder", 0, 0);
        desc.header.lastInstanceId += 1;
    }
};

// Before the debug run: a game's options stay with the process once read.
TEST_F(GifWiring, WithoutDebugModeTheNamesAreNotRegistered) {
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_GE(g_refs[kSurfaceCreate].index, 0);
    for (const Ref r : {kOpen, kAdd, kSave}) EXPECT_LT(g_refs[r].index, 0) << g_refs[r].name;
    EXPECT_EQ(g_seen.steps, 1);
}

TEST_F(GifWiring, ADebugRunRecordsASurfaceIntoAFileOfTheSaveArea) {
    WriteGameFile("options.ini", "[DEFAULT]\nDebug=1\n");
    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    ASSERT_EQ(g_seen.steps, 1);
    EXPECT_EQ(g_seen.gif, 0);
    EXPECT_EQ(g_seen.fixedFrame, 0);
    EXPECT_EQ(g_seen.quantisedFrame, 0);
    EXPECT_EQ(g_seen.saved, 0);

    int error = 0;
    GifFileType* gif = DGifOpenFileName((dir_ + "/wiring/clip.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr) << "error " << error << "\n" << output;
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    EXPECT_EQ(gif->SWidth, kSide);
    // The fixed frame: every pixel the colour's 3-3-2 index.
    const SavedImage& fixed = gif->SavedImages[0];
    const uint8_t index = Gif_FixedIndex(kColour);
    for (int32_t i = 0; i < kSide * kSide; ++i) ASSERT_EQ(fixed.RasterBits[i], index) << i;
    // The quantised frame: the background neuron holds the colour exactly.
    const SavedImage& quantised = gif->SavedImages[1];
    ASSERT_NE(quantised.ImageDesc.ColorMap, nullptr);
    const GifColorType c = quantised.ImageDesc.ColorMap->Colors[quantised.RasterBits[0]];
    EXPECT_EQ(c.Red, kColour & 0xFF);
    EXPECT_EQ(c.Green, (kColour >> 8) & 0xFF);
    EXPECT_EQ(c.Blue, (kColour >> 16) & 0xFF);
    DGifCloseFile(gif, &error);
}

}  // namespace wiring_gif
