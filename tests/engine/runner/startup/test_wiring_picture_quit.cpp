// A quit signal, or a close of the window, while the game's own thread
// reads or decodes a picture file, through the real start-up: the read or
// the decode gives up at its next step, the loads after it in the same
// event read no file, and the run ends in order at its next pump, its game
// end event (which saves) run, well before the signal's grace time; loads
// after game_end read nothing and start no decode.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/ImageDecoders.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runstate/WindowMessage.h"
#include "engine/system/RunnerFiles.h"
#include "tests/engine/graphics/JpegHandMade.h"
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

// The decoders' steps (each a look for a quit) and the files' read steps,
// and the close asked at one of them: a person closing the window while the
// first picture is read or decodes.
int g_steps = 0;
int g_stepsAtClose = -1;
int g_closeAtStep = -1;
int g_readSteps = 0;
int g_readStepsAtClose = -1;
int g_closeAtReadStep = -1;
void DecodeStep() {
    if (++g_steps != g_closeAtStep) return;
    g_window.closeAsked = true;
    g_stepsAtClose = g_steps;
}
void ReadStep() {
    if (++g_readSteps != g_closeAtReadStep) return;
    g_window.closeAsked = true;
    g_readStepsAtClose = g_readSteps;
}

// Three pictures loaded in one Create event, each answer printed, with the
// files' read steps and the decoders' steps and work.
void LoadThreeJpegs(CInstance* self) {
    ImageDecode_ResetWork();
    ImageDecode_SetProgressHook(DecodeStep);
    Runner_SetFileReadStepHook(ReadStep);
    for (const char* file : {"a.jpg", "b.jpg", "c.jpg"})
        std::printf("added %s: %g\n", file, rungame::CallBoundReal(g_refs[kSpriteAdd], self, {file, 1, 0, 0, 0, 0}));
    ImageDecode_SetProgressHook(nullptr);
    Runner_SetFileReadStepHook(nullptr);
    const ImageDecodeWork work = ImageDecode_Work();
    std::printf("read steps %d, the close asked at %d; steps %d, the close asked at %d; scans begun %lld, rows "
                "decoded %lld\n",
                g_readSteps, g_readStepsAtClose, g_steps, g_stepsAtClose, static_cast<long long>(work.jpegScans),
                static_cast<long long>(work.jpegRows));
}
void LoadWhileClosing(CInstance* self, CInstance*) { LoadThreeJpegs(self); }
void LoadAfterGameEnd(CInstance* self, CInstance*) {
    ScriptValue r = rungame::CallBound(g_refs[kGameEnd], self, {});
    r.Free();
    LoadThreeJpegs(self);
}

class PictureQuitWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_signalSent = false;
        g_steps = g_readSteps = 0;
        g_stepsAtClose = g_readStepsAtClose = -1;
        g_closeAtStep = g_closeAtReadStep = -1;
        g_window.closeAsked = false;
        rungame::BindBuiltinRefs(g_refs);
    }
    // Three copies of a JPEG in the game's folder.
    void WriteJpegs(const jpegtest::Bytes& jpeg) {
        for (const char* file : {"a.jpg", "b.jpg", "c.jpg"}) WriteGameFile(file, std::string(jpeg.begin(), jpeg.end()));
    }
    // Three JPEGs at the bound (4096 x 4096), progressive; the steps their
    // markers' walk looks at, before the decoder begins.
    int WriteJpegsAtTheBound() {
        const jpegtest::JpegPicture picture{4096, 4096, jpegtest::JpegKind::kGrey, true};
        const jpegtest::Bytes jpeg = jpegtest::EncodeJpeg(picture, jpegtest::JpegSamples(picture));
        WriteJpegs(jpeg);
        return WalksSteps(jpeg);
    }
    // Three JPEGs of 2048 x 2048 (whose blocks allow the markers' work) and
    // 5.6 MB, two million TEM markers between their frame header and their
    // first scan: each is read in six steps of 1 MiB, and its markers walked
    // in 61 steps, then read by libjpeg in 61 more.
    void WriteJpegsOfMillionsOfMarkers() {
        WriteJpegs(jpeghand::AfterGreyFrame(jpeghand::GreyProgressive(2048, 2048, {}), jpeghand::kTem, 2'000'000));
    }
    // The steps a decode of the file looks at up to the end of its scans'
    // walk (the admission then refuses it).
    struct Refuse : ImageDecodeAdmission {
        ImageDecodeError Admit(int32_t, int32_t, int64_t) override { return ImageDecodeError::kNoRoom; }
    };
    static int WalksSteps(const jpegtest::Bytes& jpeg) {
        Refuse refuse;
        ImageDecodeLimits limits;
        limits.admission = &refuse;
        g_steps = 0;
        ImageDecode_SetProgressHook([] { ++g_steps; });
        const DecodedImage d = JPEG_DecodeWithin(jpeg.data(), static_cast<int32_t>(jpeg.size()), limits);
        ImageDecode_SetProgressHook(nullptr);
        EXPECT_EQ(d.error, ImageDecodeError::kNoRoom);
        const int steps = g_steps;
        g_steps = 0;
        return steps;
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
    // The loads' line of steps and work, as the run printed it.
    void ExpectTheLoadsShowed(const std::string& line) {
        EXPECT_NE(output.find(line + "\n"), std::string::npos) << line << "\n" << output;
    }
};

// Counted by the decoders' own steps: the close is seen at the step it
// comes (the third after the markers' walk, as the decoder reads the first
// scan), and no decode steps on after it; the other files are not read.
TEST_F(PictureQuitWiring, AWindowClosedDuringAFramesLoadsEndsTheGameAtOnceWithItsSave) {
    g_closeAtStep = WriteJpegsAtTheBound() + 3;
    RunWithTheWindow(LoadWhileClosing);
    const std::string close = std::to_string(g_closeAtStep);
    ExpectTheLoadsShowed("read steps 1, the close asked at -1; steps " + close + ", the close asked at " + close +
                         "; scans begun 1, rows decoded 0");
}

// Counted by the files' read steps: a close as the first file is read ends
// its read at the next step (its second of six), and no other file is read.
TEST_F(PictureQuitWiring, AWindowClosedDuringAFilesReadEndsItThereAndNoOtherFileIsRead) {
    WriteJpegsOfMillionsOfMarkers();
    g_closeAtReadStep = 2;
    RunWithTheWindow(LoadWhileClosing);
    ExpectTheLoadsShowed("read steps 2, the close asked at 2; steps 0, the close asked at -1; scans begun 0, rows "
                         "decoded 0");
}

// A close while the first file's header of millions of markers is read (its
// 90th step: past the markers' walk, within libjpeg's read of them) ends its
// decode at that step, and no other file is read: the first's six read
// steps are all.
TEST_F(PictureQuitWiring, AWindowClosedWhileAHeaderOfMillionsOfMarkersIsReadEndsItsDecodeThere) {
    WriteJpegsOfMillionsOfMarkers();
    g_closeAtStep = 90;
    RunWithTheWindow(LoadWhileClosing);
    ExpectTheLoadsShowed("read steps 6, the close asked at -1; steps 90, the close asked at 90; scans begun 0, rows "
                         "decoded 0");
}

// After game_end in the same event, a load reads nothing and decodes
// nothing: not a step.
TEST_F(PictureQuitWiring, LoadsAfterGameEndStartNoDecode) {
    WriteJpegsOfMillionsOfMarkers();
    RunWithTheWindow(LoadAfterGameEnd);
    ExpectTheLoadsShowed("read steps 0, the close asked at -1; steps 0, the close asked at -1; scans begun 0, rows "
                         "decoded 0");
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
