// A headless harness for game tests: runs the real start-up (Runner_Main) on
// a data file and a function table, steps a set number of frames on a
// settable clock with scripted input (keys, mouse, virtual pads that can be
// plugged and unplugged), lets the test act between frames (create
// instances, call scripts by index, read variables), records every sound
// play and every call of a drawing built-in with the draw state in force,
// and ends the game with its Game End event when the frames are done.
//
// Between frames means: after frame f-1 ended and before frame f starts,
// where the window's messages would arrive in a real run. Input given for
// frame f is what that frame's input update sees.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <cstring>
#include <functional>
#include <utility>
#include <map>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/CodeLink.h"
#include "engine/function/RandomSeed.h"
#include "engine/input/GamepadSystem.h"
#include "engine/input/InputState.h"
#include "engine/platform/Timing.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerMain.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/ZNOpenAL.h"
#include "host/audio/SDLAudioDevice.h"

namespace gameharness {

// A sound play the game made: sound index, priority, looping.
struct SoundStart {
    int32_t sound;
    double priority;
    bool loop;
    int32_t frame;  // the frame it was made in (-1: before the first)
};

// A call of a drawing built-in and the draw state in force when it was made.
struct DrawCall {
    std::string function;
    std::vector<double> numbers;  // the numeric arguments, in order
    std::string text;             // the first text argument, if any
    int32_t frame;
    // What draw_get_colour, draw_get_alpha, draw_get_font, draw_get_halign,
    // draw_get_valign, gpu_get_blendmode, shader_current and
    // surface_get_target answer at the call (-99 for a getter that is missing).
    double colour, alpha, font, halign, valign, blendMode, shader, target;
};

namespace detail {
inline constexpr int32_t kMaxDrawWraps = 160;
struct DrawWrap {
    int32_t entry = -1;  // index in the built-in table
    BuiltinRoutine original = nullptr;
};
inline DrawWrap g_drawWraps[kMaxDrawWraps];
inline void (*g_drawRecorder)(int32_t wrap, int argc, ScriptValue* args) = nullptr;

template <int32_t N>
void DrawTrampoline(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_drawRecorder) g_drawRecorder(N, argc, args);
    g_drawWraps[N].original(result, self, other, argc, args);
}
template <int32_t... N>
constexpr std::array<BuiltinRoutine, sizeof...(N)> DrawTrampolines(std::integer_sequence<int32_t, N...>) {
    return {&DrawTrampoline<N>...};
}
inline constexpr std::array<BuiltinRoutine, kMaxDrawWraps> kDrawTrampolines =
    DrawTrampolines(std::make_integer_sequence<int32_t, kMaxDrawWraps>{});

// Drawing built-ins: draw_* except the state setters and getters and the switches.
inline bool IsDrawCall(const char* name) {
    if (std::strncmp(name, "draw_", 5) != 0) return false;
    for (const char* skip : {"draw_set_", "draw_get_", "draw_enable_", "draw_texture_flush", "draw_light"})
        if (std::strncmp(name, skip, std::strlen(skip)) == 0) return false;
    return true;
}
}  // namespace detail

// Up to four standard pads, plugged in or not, with the state the test gives.
class VirtualPads : public IGamepadSystem {
public:
    static constexpr int32_t kPads = 4;
    bool XInputLoad() override { return true; }
    bool XInputGetState(int32_t user, XInputPadState* state) override {
        if (user < 0 || user >= kPads || !plugged[user]) return false;
        *state = pads[user];
        return true;
    }
    bool XInputGetSubtype(int32_t user, int32_t* subtype) override {
        if (user < 0 || user >= kPads || !plugged[user]) return false;
        *subtype = 1;  // a game pad
        return true;
    }
    XInputPadState pads[kPads];
    bool plugged[kPads] = {};
};

class GameHarness;
inline GameHarness* g_harness = nullptr;

class GameHarness {
public:
    GameHarness() = default;
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // --- The table -------------------------------------------------------
    // Copies the rows and reference tables a fill hands over, so a test can
    // bind stand-ins at other rows; Fill then hands the copy to the runner.
    void UseTable(CodeLinkFillFn fill) {
        CodeLinkRecord record{};
        fill(&record);
        rows_.assign(record.functions, record.functions + record.codeCount);
        record_ = record;
    }
    // A stand-in at a row of the copied table (the row's name is kept).
    void BindScript(int32_t row, ScriptFunction fn) {
        ASSERT_TRUE(row >= 0 && size_t(row) < rows_.size()) << "no row " << row;
        rows_[size_t(row)].script = fn;
    }
    void BindEvent(int32_t row, EventFunction fn) {
        ASSERT_TRUE(row >= 0 && size_t(row) < rows_.size()) << "no row " << row;
        rows_[size_t(row)].event = fn;
    }
    const std::vector<ScriptTableEntry>& Rows() const { return rows_; }

    // --- The clock -------------------------------------------------------
    // Microseconds each step lasts: the next frame's delta_time (default one
    // 60th of a second). The pacer does not sleep in a harness run.
    void SetStepTime(uint64_t microseconds) { stepTime_ = microseconds; }
    // Adds time to the clock now (a slow frame, or a wait between frames).
    void AdvanceClock(uint64_t microseconds) { clock_ += microseconds; }
    // The random generator's seed, set once before the first room's instances
    // are made (after the game start's own reset of the generator).
    void SetSeed(uint32_t seed) {
        seed_ = seed;
        seedSet_ = true;
    }

    // --- Input for a frame -----------------------------------------------
    void KeyDown(int32_t frame, int32_t key) {
        At(frame, [key] { Input_OnKeyDown(uint32_t(key), false); });
    }
    void KeyUp(int32_t frame, int32_t key) {
        At(frame, [key] { Input_OnKeyUp(uint32_t(key)); });
    }
    // A key held through frames first..last (pressed at first, released after last).
    void HoldKey(int32_t first, int32_t last, int32_t key) {
        KeyDown(first, key);
        KeyUp(last + 1, key);
    }
    void MouseMove(int32_t frame, int32_t x, int32_t y) {
        At(frame, [this, x, y] {
            mouseX_ = x;
            mouseY_ = y;
            Input_OnMouseMove(x, y);
        });
    }
    void MouseDown(int32_t frame, int32_t button) {
        At(frame, [this, button] { Input_OnMouseDown(button, mouseX_, mouseY_); });
    }
    void MouseUp(int32_t frame, int32_t button) {
        At(frame, [this, button] { Input_OnMouseUp(button, mouseX_, mouseY_); });
    }
    // Pads: plugging and unplugging send the device-change message; the
    // engine's pad scan then raises the system event.
    void PlugPad(int32_t frame, int32_t pad, bool plugged) {
        At(frame, [this, pad, plugged] {
            if (pad < 0 || pad >= VirtualPads::kPads) return;
            pads.plugged[pad] = plugged;
            // The system's device-change message, as a real plug sends it.
            WindowMessage message;
            message.kind = WindowMessageKind::kDeviceChange;
            Window_Proc(message);
        });
    }
    // Buttons (the XInput bits) and sticks (-32768..32767, y positive up).
    void PadState(int32_t frame, int32_t pad, const XInputPadState& state) {
        At(frame, [this, pad, state] {
            if (pad >= 0 && pad < VirtualPads::kPads) pads.pads[pad] = state;
        });
    }
    // Window focus (on by default): without it a game that freezes when
    // inactive does not step.
    void SetFocus(int32_t frame, bool on) {
        At(frame, [this, on] { window_.focused = on; });
    }
    // Anything else to do before a frame (frame == Frames(): after the last,
    // before the game ends).
    void At(int32_t frame, std::function<void()> action) { actions_.emplace(frame, std::move(action)); }
    // Called before every frame and once after the last, with the frame's number.
    std::function<void(int32_t frame)> beforeFrame;

    // --- Running ---------------------------------------------------------
    // Runs `frames` frames of the game in `dataFile` (headless; extra
    // arguments go after -game FILE) and returns the exit code. Audio plays
    // through SDL's dummy driver. Output goes where the process's goes.
    int Run(const std::string& dataFile, int32_t frames, std::vector<std::string> extra = {}) {
        frames_ = frames;
        std::vector<std::string> args = {"runner", "-game", dataFile, "-headless"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        Install();
        const int code = Runner_Main(static_cast<int>(args.size()), argv.data(), &GameHarness::Fill);
        Uninstall();
        return code;
    }
    // The same run in a child process, for games that may stop the process
    // (a fatal error in game code ends the run with exit code 1): the child's
    // exit code, or 128 + the signal that ended it. What the test's callbacks
    // wrote into `report` in the child, and the run's output, come back.
    int RunInChild(const std::string& dataFile, int32_t frames, std::vector<std::string> extra = {}) {
        char folder[] = "/tmp/game_harness_XXXXXX";
        if (!::mkdtemp(folder)) {
            ADD_FAILURE() << "no scratch folder for the child's report";
            return -1;
        }
        const std::string reportPath = std::string(folder) + "/report.txt";
        const std::string outputPath = std::string(folder) + "/output.txt";
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
                ::close(fd);
            }
            // The report is written as it grows, so a run that ends the process keeps it.
            reportFile_ = reportPath;
            const int code = Run(dataFile, frames, std::move(extra));
            Report("");
            std::fflush(nullptr);
            ::_exit(code);
        }
        int status = 0;
        const bool waited = pid > 0 && ::waitpid(pid, &status, 0) == pid;
        report = ReadAll(reportPath);
        output = ReadAll(outputPath);
        std::remove(reportPath.c_str());
        std::remove(outputPath.c_str());
        ::rmdir(folder);
        if (!waited) {
            ADD_FAILURE() << "the child process could not be run";
            return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Adds a line to the report (in a child run it reaches the parent).
    void Report(const std::string& line) {
        if (!line.empty()) report += line + "\n";
        if (reportFile_.empty()) return;
        if (std::FILE* f = std::fopen(reportFile_.c_str(), "wb")) {
            std::fwrite(report.data(), 1, report.size(), f);
            std::fclose(f);
        }
    }
    std::string report;
    std::string output;  // of a child run

    // Puts the harness's seams in place around a run that another fixture
    // starts (RunnerGameTest::Run); Uninstall after it. The fixture's own
    // table stays in use.
    void Install(int32_t frames) {
        frames_ = frames;
        Install();
    }
    void Uninstall() {
        UnwrapDraws();
        RunnerHost_SetWindow(nullptr);
        RunnerHost_SetInput(nullptr);
        Gamepad_SetSystem(oldPads_);
        Audio_SetPlayObserver(nullptr);
        ZNOpenAL_SetRenderDeviceFactory(oldAudio_);
        Timing_SetClockSource(nullptr);
        if (hadAudioDriver_)
            setenv("SDL_AUDIODRIVER", oldAudioDriver_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        g_harness = nullptr;
    }

    // --- What the run did ------------------------------------------------
    int32_t Frames() const { return frames_; }
    // Frames started so far (the frame the test acts before, inside beforeFrame).
    int32_t FramesStarted() const { return started_; }
    bool Stopped() const { return stopped_; }
    std::vector<SoundStart> sounds;
    // Calls of the drawing built-ins, from the first frame on.
    std::vector<DrawCall> draws;
    VirtualPads pads;

private:
    class Window : public IRunnerWindow {
    public:
        bool PumpMessages() override {
            if (g_harness) g_harness->Pump();
            return true;
        }
        bool IsActive() override { return focused; }
        bool MousePosition(int32_t device, int32_t* x, int32_t* y) override {
            if (device != 0 || !g_harness) return IRunnerWindow::MousePosition(device, x, y);
            *x = g_harness->mouseX_;
            *y = g_harness->mouseY_;
            return true;
        }
        bool focused = true;
    };
    // Stands between the runner and the engine's input: the start of every
    // pass of the run loop is the harness's "before frame".
    class Input : public IRunnerInput {
    public:
        void ClearBlock() override { inner->ClearBlock(); }
        void Init() override { inner->Init(); }
        void OpenRecording(const char* record, const char* playback) override { inner->OpenRecording(record, playback); }
        void SavePrevious() override {
            if (g_harness) g_harness->BeforeFrame();
            inner->SavePrevious();
        }
        void Update() override { inner->Update(); }
        void EndFrame() override { inner->EndFrame(); }
        // The first room's start clears the input right after the game start
        // reset the generator and before any instance is made: the seed goes in there.
        void ClearState() override {
            if (g_harness) g_harness->SeedOnce();
            inner->ClearState();
        }
        void FreeEventLists() override { inner->FreeEventLists(); }
        bool LeftClicked(float* x, float* y) override { return inner->LeftClicked(x, y); }
        IRunnerInput* inner = nullptr;
    };

    static void Fill(CodeLinkRecord* record) {
        GameHarness* h = g_harness;
        if (!h) return;

        *record = h->record_;
        record->codeCount = static_cast<int32_t>(h->rows_.size());
        record->functions = h->rows_.empty() ? nullptr : h->rows_.data();
    }
    static bool ClockFrequency(uint64_t* frequency) {
        *frequency = 1000000;
        return true;
    }
    static uint64_t ClockCounter() { return g_harness ? g_harness->clock_ : 0; }
    static uint64_t ClockTicks() { return ClockCounter() / 1000; }
    static void OnPlay(int32_t sound, double priority, bool loop) {
        if (g_harness) g_harness->sounds.push_back({sound, priority, loop, g_harness->started_ - 1});
    }

    void Install() {
        g_harness = this;
        started_ = 0;
        seeded_ = false;
        stopped_ = false;
        sounds.clear();
        draws.clear();
        static const TimingClockSource source{ClockFrequency, ClockCounter, ClockTicks};
        clock_ = 1000000;
        Timing_SetClockSource(&source);
        RunnerHost_SetWindow(&window_);
        oldPads_ = Gamepad_SetSystem(&pads);
        Audio_SetPlayObserver(OnPlay);
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        hadAudioDriver_ = driver != nullptr;
        if (driver) oldAudioDriver_ = driver;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        oldAudio_ = ZNOpenAL_SetRenderDeviceFactory(SDLAudioDevice_Create);
    }
    // Every message pump: the engine's input, once installed, gets the
    // harness in front of it.
    void Pump() {
        IRunnerInput& current = RunnerHost_Input();
        if (&current == &input_) return;
        input_.inner = &current;
        RunnerHost_SetInput(&input_);
    }
    void SeedOnce() {
        if (!seedSet_ || seeded_) return;
        Random_SetSeed(seed_);
        seeded_ = true;
    }
    void BeforeFrame() {
        if (stopped_) return;
        const int32_t frame = started_;
        if (frame == 0) SeedOnce();
        if (frame == 0) WrapDraws();
        // The pacer would fill the frame out by sleeping; the clock moves by the step instead.
        Runner_PacerSettings().pacingEnabled = false;
        if (frame > 0) clock_ += stepTime_;
        auto [first, last] = actions_.equal_range(frame);
        for (auto it = first; it != last; ++it) it->second();
        if (beforeFrame) beforeFrame(frame);
        if (frame >= frames_) {
            // Done: the game-end code, then out of the run loop without
            // another frame; the runner's end of game runs the Game End event.
            stopped_ = true;
            Command_EndGame();
            RunState = 0;
            return;
        }
        ++started_;
    }

    // The drawing built-ins pass through the recorder (the table is the
    // running game's: a new start-up registers it afresh).
    void WrapDraws() {
        UnwrapDraws();
        int32_t n = 0;
        for (int32_t i = 0; i < g_BuiltinTable.count && n < detail::kMaxDrawWraps; ++i) {
            BuiltinEntry& e = g_BuiltinTable.entries[i];
            if (!e.routine || !detail::IsDrawCall(e.name)) continue;
            detail::g_drawWraps[n] = {i, e.routine};
            e.routine = detail::kDrawTrampolines[size_t(n)];
            ++n;
        }
        wrapped_ = n;
        for (size_t k = 0; k < kStateNames.size(); ++k) {
            int index = -1;
            stateReaders_[k] = nullptr;
            if (Function_FindIndex(kStateNames[k], &index) && index >= 0 && index < g_BuiltinTable.count)
                stateReaders_[k] = g_BuiltinTable.entries[index].routine;
        }
        detail::g_drawRecorder = &GameHarness::OnDraw;
    }
    void UnwrapDraws() {
        detail::g_drawRecorder = nullptr;
        for (int32_t n = 0; n < wrapped_; ++n) {
            const detail::DrawWrap& w = detail::g_drawWraps[n];
            if (w.entry < g_BuiltinTable.count && g_BuiltinTable.entries[w.entry].routine == detail::kDrawTrampolines[size_t(n)])
                g_BuiltinTable.entries[w.entry].routine = w.original;
        }
        wrapped_ = 0;
    }
    static void OnDraw(int32_t wrap, int argc, ScriptValue* args) {
        GameHarness* h = g_harness;
        if (!h) return;
        DrawCall call;
        call.function = g_BuiltinTable.entries[detail::g_drawWraps[wrap].entry].name;
        for (int i = 0; i < argc; ++i) {
            if (args[i].Kind() == kKindReal)
                call.numbers.push_back(args[i].real);
            else if (call.text.empty() && args[i].GetStringText())
                call.text = args[i].GetStringText();
        }
        call.frame = h->started_ - 1;
        double* state[] = {&call.colour, &call.alpha, &call.font, &call.halign, &call.valign, &call.blendMode, &call.shader, &call.target};
        for (size_t k = 0; k < kStateNames.size(); ++k) *state[k] = h->ReadState(k);
        h->draws.push_back(std::move(call));
    }
    // A state getter's answer as a number (-99 when it is missing or not a number).
    double ReadState(size_t k) {
        if (!stateReaders_[k]) return -99;
        ScriptValue v;
        v.InitUnset();
        stateReaders_[k](v, nullptr, nullptr, 0, nullptr);
        const double d = v.Kind() == kKindReal ? v.real : -99;
        v.Free();
        return d;
    }
    static constexpr std::array<const char*, 8> kStateNames = {
        "draw_get_colour", "draw_get_alpha", "draw_get_font", "draw_get_halign",
        "draw_get_valign", "gpu_get_blendmode", "shader_current", "surface_get_target"};
    BuiltinRoutine stateReaders_[8] = {};
    int32_t wrapped_ = 0;

    static std::string ReadAll(const std::string& path) {
        std::string text;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
            std::fclose(f);
        }
        return text;
    }

    std::string reportFile_;
    std::vector<ScriptTableEntry> rows_;
    CodeLinkRecord record_{};
    std::multimap<int32_t, std::function<void()>> actions_;
    Window window_;
    Input input_;
    IGamepadSystem* oldPads_ = nullptr;
    ZNOpenAL_RenderDeviceFactory oldAudio_ = nullptr;
    bool hadAudioDriver_ = false;
    std::string oldAudioDriver_;
    uint64_t clock_ = 0;
    uint64_t stepTime_ = 16667;
    uint32_t seed_ = 0;
    bool seedSet_ = false;
    bool seeded_ = false;
    int32_t frames_ = 0;
    int32_t started_ = 0;
    bool stopped_ = false;
    int32_t mouseX_ = 0;
    int32_t mouseY_ = 0;
};

}  // namespace gameharness
