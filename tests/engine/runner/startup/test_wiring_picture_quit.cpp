// A quit signal while the game's own thread decodes a picture file, through
// the real start-up: the decode gives up at once, as do the loads after it
// in the same event, and the run ends in order at its next pump, its game
// end event (which saves) run, well before the signal's grace time.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoders.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/runner/startup/EndToEndSupport.h"

namespace wiring_picture_quit {

constexpr int32_t kOtherGameEnd = 3;

enum Ref { kSpriteAdd, kIniOpen, kIniWriteReal, kIniClose, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"sprite_add", -7}, {"ini_open", -7}, {"ini_write_real", -7}, {"ini_close", -7}};

// The hook the decoders call at each step of their progress: the first
// call sends the process its quit signal, as a TERM from outside would
// arrive while the decode runs.
bool g_signalSent = false;
void QuitOnFirstStep() {
    if (g_signalSent) return;
    g_signalSent = true;
    ::raise(SIGTERM);
}

// Three picture files loaded in one Create event, each answer printed.
void LoadPictures(CInstance* self, CInstance*) {
    ImageDecode_ResetWork();
    ImageDecode_SetProgressHook(QuitOnFirstStep);
    for (const char* file : {"a.png", "b.png", "c.png"})
        std::printf("added %s: %g\n", file, rungame::CallBoundReal(g_refs[kSpriteAdd], self, {file, 1, 0, 0, 0, 0}));
    ImageDecode_SetProgressHook(nullptr);
    std::printf("rows decoded %lld\n", static_cast<long long>(ImageDecode_Work().pngRows));
}

void Step(CInstance*, CInstance*) {
    static int frames = 0;
    std::printf("frame %d\n", ++frames);
    if (frames == 500) rungame::EndGame(9);  // the signal was lost
}

// The game's save, as a game writes it when it ends.
void SaveAtGameEnd(CInstance* self, CInstance*) {
    ScriptValue r = rungame::CallBound(g_refs[kIniOpen], self, {"save.ini"});
    r.Free();
    r = rungame::CallBound(g_refs[kIniWriteReal], self, {"run", "ended", 1});
    r.Free();
    r = rungame::CallBound(g_refs[kIniClose], self, {});
    r.Free();
    std::printf("saved at the game's end\n");
}

class PictureQuitWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_signalSent = false;
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(PictureQuitWiring, AQuitSignalDuringAFilesDecodeEndsTheGameInOrderWithItsSave) {
    // Pictures with rows enough that a decode that went on would show.
    std::vector<uint32_t> pixels(512 * 512);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const std::vector<uint8_t> png = pngtest::EncodePng(pixels, 512, 512);
    for (const char* file : {"a.png", "b.png", "c.png"}) WriteGameFile(file, std::string(png.begin(), png.end()));
    AddObject("o_loader",
              {{kEventCreate, 0, LoadPictures}, {kEventStep, 0, Step}, {kEventOther, kOtherGameEnd, SaveAtGameEnd}});
    Place(AddRoom("r_loader"), "o_loader", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(RunInChild(), 128 + SIGTERM) << output;
    // Each load gave up, the first as the signal came, the others at once.
    for (const char* file : {"a.png", "b.png", "c.png"})
        EXPECT_NE(output.find(std::string("added ") + file + ": -1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("rows decoded 0\n"), std::string::npos) << output;
    // The run ended at the pump after the event: no frame, then the game's end and its save.
    EXPECT_EQ(output.find("frame 1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("saved at the game's end\n"), std::string::npos) << output;
    const std::string saved = e2e::ReadFile(dir_ + "/wiring/save.ini");
    EXPECT_NE(saved.find("ended"), std::string::npos) << saved;
}

}  // namespace wiring_picture_quit
