// A quit signal, or a close of the window, while the game's own thread
// decodes a picture file, through the real start-up: the decode gives up at
// once, as do the loads after it in the same event, and the run ends in
// order at its next pump, its game end event (which saves) run, well before
// the signal's grace time; loads after game_end start no decode.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoders.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/WindowMessage.h"
#include "tests/engine/graphics/JpegTestSupport.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/runner/startup/EndToEndSupport.h"

namespace wiring_picture_quit {

constexpr int32_t kOtherGameEnd = 3;

enum Ref { kSpriteAdd, kIniOpen, kIniWriteReal, kIniClose, kGameEnd, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"sprite_add", -7}, {"ini_open", -7}, {"ini_write_real", -7}, {"ini_close", -7}, {"game_end", -7}};

// The hook the decoders call at each step of their progress: the first
// call sends the process its quit signals, as a TERM from outside (or a
// log-out's HUP and TERM at once) would arrive while the decode runs.
bool g_signalSent = false;
std::vector<int> g_quitSignals = {SIGTERM};
void QuitOnFirstStep() {
    if (g_signalSent) return;
    g_signalSent = true;
    for (const int signal : g_quitSignals) ::raise(signal);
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

// A window whose close the test asks: its close then waits in its messages
// (a look sees it, and keeps it) until its next pump hands it to the window
// procedure, which ends the run as for any close.
class ClosingWindow : public IRunnerWindow {
public:
    bool closeAsked = false;
    bool PumpMessages() override {
        if (!closeAsked) return true;
        WindowMessage close;
        close.kind = WindowMessageKind::kClose;
        return RunnerHost_SendWindowMessage(close);
    }
    bool QuitPending() override { return closeAsked; }
};
ClosingWindow g_window;

// The decoders' steps, and the close asked at the third: a person closing
// the window while the first picture decodes.
int g_steps = 0;
int g_stepsAtClose = -1;
void CloseAtTheThirdStep() {
    if (++g_steps != 3) return;
    g_window.closeAsked = true;
    g_stepsAtClose = g_steps;
}
void CountSteps() { ++g_steps; }

// Three pictures at the bound (4096 x 4096) loaded in one Create event, each
// answer printed, with the decoders' steps and work.
void LoadThreeJpegs(CInstance* self) {
    ImageDecode_ResetWork();
    for (const char* file : {"a.jpg", "b.jpg", "c.jpg"})
        std::printf("added %s: %g\n", file, rungame::CallBoundReal(g_refs[kSpriteAdd], self, {file, 1, 0, 0, 0, 0}));
    ImageDecode_SetProgressHook(nullptr);
    const ImageDecodeWork work = ImageDecode_Work();
    std::printf("steps %d, the close asked at %d; scans begun %lld, rows decoded %lld\n", g_steps, g_stepsAtClose,
                static_cast<long long>(work.jpegScans), static_cast<long long>(work.jpegRows));
}
void LoadWhileClosing(CInstance* self, CInstance*) {
    ImageDecode_SetProgressHook(CloseAtTheThirdStep);
    LoadThreeJpegs(self);
}
void LoadAfterGameEnd(CInstance* self, CInstance*) {
    ScriptValue r = rungame::CallBound(g_refs[kGameEnd], self, {});
    r.Free();
    ImageDecode_SetProgressHook(CountSteps);
    LoadThreeJpegs(self);
}

class PictureQuitWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_signalSent = false;
        g_steps = 0;
        g_stepsAtClose = -1;
        g_window.closeAsked = false;
        rungame::BindBuiltinRefs(g_refs);
    }
    // Three JPEGs at the bound, progressive, in the game's folder.
    void WriteJpegsAtTheBound() {
        const jpegtest::JpegSpec spec{4096, 4096, jpegtest::JpegKind::kGrey, true};
        const jpegtest::Bytes jpeg = jpegtest::EncodeJpeg(spec, jpegtest::JpegSamples(spec));
        for (const char* file : {"a.jpg", "b.jpg", "c.jpg"}) WriteGameFile(file, std::string(jpeg.begin(), jpeg.end()));
    }
    // The run with the closing window, in a child, and what it showed.
    void RunWithTheWindow(EventFunction create) {
        AddObject("o_loader", {{kEventCreate, 0, create}, {kEventStep, 0, Step}, {kEventOther, kOtherGameEnd, SaveAtGameEnd}});
        Place(AddRoom("r_loader"), "o_loader", 0, 0);
        desc.header.lastInstanceId += 1;
        IRunnerWindow* old = RunnerHost_SetWindow(&g_window);
        const int code = RunInChild();
        RunnerHost_SetWindow(old);
        EXPECT_EQ(code, 0) << output;
        // Each load gave up, the first at the step the close came, the others before any.
        for (const char* file : {"a.jpg", "b.jpg", "c.jpg"})
            EXPECT_NE(output.find(std::string("added ") + file + ": -1\n"), std::string::npos) << output;
        // The run ended at the pump after the event: no frame, then the game's end and its save.
        EXPECT_EQ(output.find("frame 1\n"), std::string::npos) << output;
        EXPECT_NE(output.find("saved at the game's end\n"), std::string::npos) << output;
        const std::string saved = e2e::ReadFile(dir_ + "/wiring/save.ini");
        EXPECT_NE(saved.find("ended"), std::string::npos) << saved;
    }
};

// Counted by the decoders' own steps: the close is seen at the step it
// comes, and no decode steps on after it.
TEST_F(PictureQuitWiring, AWindowClosedDuringAFramesLoadsEndsTheGameAtOnceWithItsSave) {
    WriteJpegsAtTheBound();
    RunWithTheWindow(LoadWhileClosing);
    EXPECT_NE(output.find("steps 3, the close asked at 3; scans begun 1, rows decoded 0\n"), std::string::npos)
        << output;
}

// After game_end in the same event, a load decodes nothing: not a step.
TEST_F(PictureQuitWiring, LoadsAfterGameEndStartNoDecode) {
    WriteJpegsAtTheBound();
    RunWithTheWindow(LoadAfterGameEnd);
    EXPECT_NE(output.find("steps 0, the close asked at -1; scans begun 0, rows decoded 0\n"), std::string::npos)
        << output;
}

// A burst (two signals at once, within the burst window, far beyond any
// machine's need here) is one request, as one signal is.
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
    const struct {
        const char* name;
        std::vector<int> signals;
    } cases[] = {{"a TERM", {SIGTERM}}, {"a HUP, then a TERM", {SIGHUP, SIGTERM}}};
    RunnerHost_SetQuitBurstMilliseconds(3600000);  // the child inherits it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_quitSignals = c.signals;
        g_signalSent = false;
        std::remove((dir_ + "/wiring/save.ini").c_str());
        ASSERT_EQ(RunInChild(), 128 + c.signals.front()) << output;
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
    RunnerHost_SetQuitBurstMilliseconds(kQuitBurstMilliseconds);
    g_quitSignals = {SIGTERM};
}

}  // namespace wiring_picture_quit
