// A headless harness for game tests: runs the real start-up (Runner_Main) on
// a data file and a function table, steps a set number of frames on a
// settable clock with scripted input (keys, mouse, virtual pads that can be
// plugged and unplugged), lets the test act before the first room's instances
// are made (set globals, bind stand-ins, watch rows) and between frames
// (create instances, call scripts by index, read variables), and records
// every sound play and change, every call of a drawing, shader or GPU state
// built-in (draws with the draw state in force), the sprites the engine draws
// itself, every instance made and destroyed, and, when a test asks for them,
// the engine generator's draws with what they drew. It ends the game with its
// Game End event when the frames are done.
//
// Between frames means: after frame f-1 ended and before frame f starts,
// where the window's messages would arrive in a real run. Input given for
// frame f is what that frame's input update sees. A record carries the frame
// it was made in; what the test does before frame f counts as frame f, and
// what happens before frame 0 (the first room's creation) as frame -1.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptTable.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/CodeLink.h"
#include "engine/draw/LayerDraw.h"
#include "engine/function/RandomSeed.h"
#include "engine/input/GamepadSystem.h"
#include "engine/input/InputState.h"
#include "engine/object/Instance.h"
#include "engine/platform/Timing.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/MainWindow.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerMain.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sound/ALDevice.h"
#include "engine/sound/AudioMain.h"
#include "engine/sound/ZNOpenAL.h"
#include "engine/system/HttpClient.h"
#include "engine/system/RunnerPaths.h"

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
    std::vector<double> numbers;     // the numeric arguments, in order
    std::string text;                // the first text argument, whole, if any
    std::vector<std::string> texts;  // every text argument, whole, in order
    int32_t frame;
    int32_t instance = -4;  // the id of the instance it was made for (-4: none)
    // The engine drew the instance's sprite itself, the instance having no
    // Draw event: function "draw_self", numbers sprite_index, image_index, x,
    // y, image_xscale, image_yscale, image_angle, image_blend, image_alpha.
    bool byEngine = false;
    // What draw_get_colour, draw_get_alpha, draw_get_font, draw_get_halign,
    // draw_get_valign, gpu_get_blendmode, shader_current and
    // surface_get_target answer at the call (-99 for a getter that is missing).
    double colour, alpha, font, halign, valign, blendMode, shader, target;
};

// A call of one of the other recorded built-ins (sound changes, shaders, GPU state).
struct BuiltinCall {
    std::string function;
    std::vector<double> numbers;     // the numeric arguments, in order
    std::vector<std::string> texts;  // the text arguments, whole, in order
    int32_t frame;
    int32_t instance;  // the id of the instance it was made for (-4: none)
};

// A draw of the engine's generator (random, random_range, irandom,
// irandom_range, choose) and what it drew.
struct RandomDraw {
    std::string function;
    std::vector<double> numbers;     // the numeric arguments, in order
    std::vector<std::string> texts;  // the text arguments, whole, in order
    double result;                   // what it drew (0 when that is no number)
    int32_t frame;
    int32_t instance;  // the id of the instance it was made for (-4: none)
};

// An instance made or destroyed: its object, its id, the frame.
struct InstanceRecord {
    int32_t object;
    int32_t id;
    int32_t frame;
    bool operator==(const InstanceRecord&) const = default;
};
inline void PrintTo(const InstanceRecord& r, std::ostream* os) {
    *os << "{object " << r.object << ", id " << r.id << ", frame " << r.frame << "}";
}

// The ids of the live instances (not destroyed, not deactivated) of an object
// and of its descendants, in the order instance_find counts them.
inline std::vector<int32_t> LiveInstances(int32_t object) {
    std::vector<int32_t> ids;
    if (object < 0) return ids;  // the instance selectors are no objects
    InstanceTarget_ForEach(nullptr, nullptr, object, [&ids](CInstance* instance) {
        if ((instance->instanceFlags & (kInstanceMarkedForDestruction | kInstanceDeactivated)) == 0)
            ids.push_back(instance->id);
        return false;
    });
    return ids;
}

// A new scratch folder <stem>_XXXXXX: under $TMPDIR where it is set, else
// under /dev/shm when `inMemory` asks for it and it may be written there,
// else under /tmp. Empty when it could not be made.
inline std::string NewScratchFolder(const std::string& stem, bool inMemory = false) {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp && *tmp ? tmp : inMemory && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    std::string pattern = root + "/" + stem + "_XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

namespace detail {
// The save area of a harness run: from the process's start the save area
// (XDG_DATA_HOME) is a scratch folder of the process's own, so no test reads
// or writes the user's saves, and each run that keeps it starts empty. A
// test that points the save area elsewhere keeps its own for its runs.
class ScratchSaveRoot {
public:
    ScratchSaveRoot() {
        root_ = NewScratchFolder("game_saves", true);
        if (!root_.empty()) setenv("XDG_DATA_HOME", root_.c_str(), 1);
    }
    ~ScratchSaveRoot() {
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    ScratchSaveRoot(const ScratchSaveRoot&) = delete;
    ScratchSaveRoot& operator=(const ScratchSaveRoot&) = delete;
    // Before a run: empties the scratch area when the run uses it.
    void FreshForRun() const {
        const char* home = std::getenv("XDG_DATA_HOME");
        if (root_.empty() || !home || root_ != home) return;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(root_, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
};
inline const ScratchSaveRoot g_scratchSaveRoot;

// The built-in families the harness records.
enum class Family : uint8_t { kDraw, kSound, kShader, kGpu, kRandom };

inline bool StartsWith(const char* name, const char* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}
// The family of a built-in, or false when it is not recorded. Draws: draw_*
// but the state setters and getters and the switches. Sounds: the changes of
// sounds already playing (stops, pauses and resumes, gain, pitch, position).
// Random: the draws of the engine's generator (not its seed).
inline bool FamilyOf(const char* name, Family* family) {
    if (StartsWith(name, "draw_")) {
        for (const char* skip : {"draw_set_", "draw_get_", "draw_enable_", "draw_texture_flush", "draw_light"})
            if (StartsWith(name, skip)) return false;
        *family = Family::kDraw;
        return true;
    }
    for (const char* sound :
         {"audio_stop_sound", "audio_stop_all", "audio_stop_music", "audio_stop_sync_group", "audio_group_stop_all",
          "audio_pause_sound", "audio_pause_all", "audio_pause_music", "audio_pause_sync_group",
          "audio_resume_sound", "audio_resume_all", "audio_resume_music", "audio_resume_sync_group",
          "audio_sound_gain", "audio_sound_pitch", "audio_sound_set_track_position", "audio_master_gain",
          "audio_group_set_gain"}) {
        if (std::strcmp(name, sound) == 0) {
            *family = Family::kSound;
            return true;
        }
    }
    if (std::strcmp(name, "shader_set") == 0 || std::strcmp(name, "shader_reset") == 0 ||
        StartsWith(name, "shader_set_uniform_")) {
        *family = Family::kShader;
        return true;
    }
    if (StartsWith(name, "gpu_set_")) {
        *family = Family::kGpu;
        return true;
    }
    for (const char* draw : {"random", "random_range", "irandom", "irandom_range", "choose"}) {
        if (std::strcmp(name, draw) == 0) {
            *family = Family::kRandom;
            return true;
        }
    }
    return false;
}

inline constexpr int32_t kMaxWraps = 256;
struct Wrap {
    int32_t entry = -1;  // index in the built-in table
    BuiltinRoutine original = nullptr;
    Family family = Family::kDraw;
};
inline Wrap g_wraps[kMaxWraps];
// `drawn`: what a random draw drew, after the call; null for the other
// families, which are recorded before it (with the state in force at the call).
inline void (*g_recorder)(int32_t wrap, CInstance* self, int argc, ScriptValue* args,
                          const ScriptValue* drawn) = nullptr;

template <int32_t N>
void Trampoline(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    const bool afterCall = g_wraps[N].family == Family::kRandom;
    if (g_recorder && !afterCall) g_recorder(N, self, argc, args, nullptr);
    g_wraps[N].original(result, self, other, argc, args);
    if (g_recorder && afterCall) g_recorder(N, self, argc, args, &result);
}
template <int32_t... N>
constexpr std::array<BuiltinRoutine, sizeof...(N)> Trampolines(std::integer_sequence<int32_t, N...>) {
    return {&Trampoline<N>...};
}
inline constexpr std::array<BuiltinRoutine, kMaxWraps> kTrampolines =
    Trampolines(std::make_integer_sequence<int32_t, kMaxWraps>{});

// The arguments as numbers and whole texts (a text keeps every byte it holds).
inline void ReadArguments(int argc, const ScriptValue* args, std::vector<double>& numbers,
                          std::vector<std::string>& texts) {
    for (int i = 0; i < argc; ++i) {
        const ScriptValue& a = args[i];
        switch (a.Kind()) {
            case kKindReal:
            case kKindBool:
                numbers.push_back(a.real);
                break;
            case kKindInt32:
            case kKindInt64:
                numbers.push_back(static_cast<double>(a.i64));
                break;
            case kKindString:
                if (a.str && a.str->text) texts.emplace_back(a.str->text, size_t(a.str->length));
                else texts.emplace_back();
                break;
            default:
                break;
        }
    }
}
inline int32_t IdOf(const CInstance* instance) { return instance ? instance->id : -4; }

// Watched rows: slot N's function hands its call to the running harness.
inline constexpr int32_t kMaxWatches = 32;
inline void (*g_eventWatch)(int32_t slot, CInstance* self, CInstance* other) = nullptr;
inline ScriptValue* (*g_scriptWatch)(int32_t slot, CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                     ScriptValue** args) = nullptr;
template <int32_t N>
void EventWatcher(CInstance* self, CInstance* other) {
    if (g_eventWatch) g_eventWatch(N, self, other);
}
template <int32_t N>
ScriptValue* ScriptWatcher(CInstance* self, CInstance* other, ScriptValue* result, int argc, ScriptValue** args) {
    if (g_scriptWatch) return g_scriptWatch(N, self, other, result, argc, args);
    if (result) result->SetReal(0);
    return result;
}
template <int32_t... N>
constexpr std::array<EventFunction, sizeof...(N)> EventWatchers(std::integer_sequence<int32_t, N...>) {
    return {&EventWatcher<N>...};
}
template <int32_t... N>
constexpr std::array<ScriptFunction, sizeof...(N)> ScriptWatchers(std::integer_sequence<int32_t, N...>) {
    return {&ScriptWatcher<N>...};
}
inline constexpr std::array<EventFunction, kMaxWatches> kEventWatchers =
    EventWatchers(std::make_integer_sequence<int32_t, kMaxWatches>{});
inline constexpr std::array<ScriptFunction, kMaxWatches> kScriptWatchers =
    ScriptWatchers(std::make_integer_sequence<int32_t, kMaxWatches>{});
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
    // bind stand-ins at other rows and watch rows; Fill then hands the copy to
    // the runner. rowHasCode (one flag per row, or null) marks the rows that
    // hold real code: no stand-in may replace them. The game's table goes in
    // with its flags through gametest::UseGameTable.
    void UseTable(CodeLinkFillFn fill, const bool* rowHasCode = nullptr) {
        CodeLinkRecord record{};
        fill(&record);
        rows_.assign(record.functions, record.functions + record.codeCount);
        hasCode_.assign(rows_.size(), false);
        if (rowHasCode) hasCode_.assign(rowHasCode, rowHasCode + rows_.size());
        record_ = record;
        eventWatches_.clear();
        scriptWatches_.clear();
    }
    // A stand-in at a row of the copied table (the row's name is kept), before
    // the run or during it (from beforeFirstRoom, or between frames). A row
    // with real code, a row of the other form or no row at all fails the test
    // and keeps its function.
    void BindScript(int32_t row, ScriptFunction fn) {
        if (!CheckBind(row, true, "a stand-in may not replace it")) return;
        rows_[size_t(row)].script = fn;
        ScriptRowsChanged();
    }
    void BindEvent(int32_t row, EventFunction fn) {
        if (!CheckBind(row, false, "a stand-in may not replace it")) return;
        rows_[size_t(row)].event = fn;
    }
    // Watches a row without replacing it: the observer runs, then the row's
    // own function (real code or placeholder). Any row may be watched.
    using EventObserver = std::function<void(CInstance* self, CInstance* other)>;
    using ScriptObserver = std::function<void(CInstance* self, CInstance* other, int argc, ScriptValue** args)>;
    void WatchEvent(int32_t row, EventObserver observer) {
        if (!CheckBind(row, false, nullptr)) return;
        if (eventWatches_.size() >= size_t(kMaxWatches)) {
            Fault("more than " + std::to_string(kMaxWatches) + " event rows watched");
            return;
        }
        const size_t n = eventWatches_.size();
        eventWatches_.push_back({rows_[size_t(row)].event, std::move(observer)});
        rows_[size_t(row)].event = detail::kEventWatchers[n];
    }
    void WatchScript(int32_t row, ScriptObserver observer) {
        if (!CheckBind(row, true, nullptr)) return;
        if (scriptWatches_.size() >= size_t(kMaxWatches)) {
            Fault("more than " + std::to_string(kMaxWatches) + " script rows watched");
            return;
        }
        const size_t n = scriptWatches_.size();
        scriptWatches_.push_back({rows_[size_t(row)].script, std::move(observer)});
        rows_[size_t(row)].script = detail::kScriptWatchers[n];
        ScriptRowsChanged();
    }
    const std::vector<ScriptTableEntry>& Rows() const { return rows_; }
    // Runs once at the first room's start, before any of its instances is
    // made: after the game start's reset of the generator and the seed, after
    // the global initialisation, with the recorders in place. Set globals,
    // bind stand-ins and watch rows here.
    std::function<void()> beforeFirstRoom;

    // --- The clock -------------------------------------------------------
    // Microseconds each step lasts: the next frame's delta_time (default one
    // 60th of a second). The pacer does not sleep in a harness run.
    void SetStepTime(uint64_t microseconds) { stepTime_ = microseconds; }
    // Adds time to the clock now (a slow frame, or a wait between frames).
    void AdvanceClock(uint64_t microseconds) { clock_ += microseconds; }
    // The runs after this one keep the system's clock and the runner's own
    // pacer, as a player's run does (for timings of a paced frame); the step
    // time and AdvanceClock are then unused.
    void UseRealClock(bool on) { realClock_ = on; }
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
    // The mouse moved now: for a test that gives the frame's input from
    // beforeFrame itself, in a long run whose scheduled actions would pile up.
    void MoveMouseNow(int32_t x, int32_t y) {
        mouseX_ = x;
        mouseY_ = y;
        Input_OnMouseMove(x, y);
    }
    int32_t MouseX() const { return mouseX_; }
    int32_t MouseY() const { return mouseY_; }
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
    // inactive does not step, and window_has_focus follows it, as the
    // window's focus messages make it in a real run.
    void SetFocus(int32_t frame, bool on) {
        At(frame, [this, on] {
            window_.focused = on;
            SendFocusMessage(on);
        });
    }
    // Anything else to do before a frame (frame == Frames(): after the last,
    // before the game ends).
    void At(int32_t frame, std::function<void()> action) { actions_.emplace(frame, std::move(action)); }
    // Called before every frame and once after the last, with the frame's number.
    std::function<void(int32_t frame)> beforeFrame;

    // --- Running ---------------------------------------------------------
    // Runs `frames` frames of the game in `dataFile` (headless; extra
    // arguments go after -game FILE) and returns the exit code. Audio plays
    // through the audio library's null output, whose mixer runs on its own
    // thread (SDL's dummy driver would hold every run's end for its drain
    // delay). Output goes where the process's goes.
    int Run(const std::string& dataFile, int32_t frames, std::vector<std::string> extra = {}) {
        frames_ = frames;
        std::vector<std::string> args = {"runner", "-game", dataFile};
        if (!windowHost_) args.push_back("-headless");
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        Install();
        if (windowHost_) {
            window_.shown = windowHost_->Open(&window_);
            if (!window_.shown) {
                Uninstall();
                Fault("the window could not be opened");
                return -1;
            }
        }
        const int code = Runner_Main(static_cast<int>(args.size()), argv.data(), &GameHarness::Fill);
        if (windowHost_) {
            windowHost_->Close();
            window_.shown = nullptr;
        }
        Uninstall();
        return code;
    }
    // What opens a real window for a run and closes it after: Open sets up
    // the display on it for the runner, which talks to `front` (the
    // harness's window, passing what it does not script to the real one),
    // and returns the real window, or null when there is none. In a child
    // run it opens in the child, whose display connection is its own.
    class WindowHost {
    public:
        virtual ~WindowHost() = default;
        virtual IRunnerWindow* Open(IRunnerWindow* front) = 0;
        virtual void Close() = 0;
    };
    // The runs after this one open a real window through `host` and draw
    // into it (no -headless); the clock, the keys, the mouse position, the
    // pads and the focus stay the test's. Null: headless again.
    void ShowIn(WindowHost* host) { windowHost_ = host; }
    // The same run in a child process, for games that may stop the process
    // (a fatal error in game code ends the run with exit code 1): the child's
    // exit code, or 128 + the signal that ended it. What the test's callbacks
    // wrote into `report` in the child, and the run's output, come back.
    int RunInChild(const std::string& dataFile, int32_t frames, std::vector<std::string> extra = {}) {
        const std::string folder = NewScratchFolder("game_harness");
        if (folder.empty()) {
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
        ::rmdir(folder.c_str());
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
        Unwrap();
        Instance_SetLifecycleObserver(nullptr);
        Instance_SetDefaultDrawObserver(nullptr);
        detail::g_eventWatch = nullptr;
        detail::g_scriptWatch = nullptr;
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
        firstRoomStarted_ = false;
        g_harness = nullptr;
    }

    // --- What the run did ------------------------------------------------
    int32_t Frames() const { return frames_; }
    // Ends the run at the first frame start from now (this one, when called
    // before a frame): for a test that has seen what it waited for.
    void FinishAfterThisFrame() { frames_ = std::min(frames_, started_); }
    // Frames started so far (the frame the test acts before, inside beforeFrame).
    int32_t FramesStarted() const { return started_; }
    bool Stopped() const { return stopped_; }
    std::vector<SoundStart> sounds;
    // Calls of the drawing built-ins and the sprites the engine drew itself,
    // from the first room's start on.
    std::vector<DrawCall> draws;
    // False: no draw is recorded, for a long run that reads none (the
    // records would cost it time, and their buffers memory of the test's).
    bool recordDraws = true;
    // Changes of playing sounds: audio_stop_sound, audio_stop_all,
    // audio_sound_gain, audio_sound_pitch, the pauses and resumes,
    // audio_sound_set_track_position, audio_master_gain and the group,
    // music and sync-group forms.
    std::vector<BuiltinCall> soundChanges;
    // shader_set, shader_reset and the shader_set_uniform_* calls.
    std::vector<BuiltinCall> shaderCalls;
    // The gpu_set_* calls.
    std::vector<BuiltinCall> gpuCalls;
    // The draws of the engine's generator (random, random_range, irandom,
    // irandom_range, choose), in the order they were made, while
    // recordRandomDraws is on; a test that reads them sets it before the run.
    // Off by default: they are the commonest calls of a run, and a run that
    // starts with it off does not pass them through the recorder at all.
    std::vector<RandomDraw> randomDraws;
    bool recordRandomDraws = false;
    // Instances made under a new id (created, placed by the room, copied),
    // before their creation events; and destroyed, before their Destroy
    // event. An instance the room's end takes away is not destroyed.
    std::vector<InstanceRecord> created;
    std::vector<InstanceRecord> destroyed;
    VirtualPads pads;

private:
    // The runner's window: with a real one shown, it passes everything to it
    // but the focus and the mouse position, which are the test's.
    class Window : public IRunnerWindow {
    public:
        bool PumpMessages() override {
            if (g_harness) g_harness->Pump();
            return shown ? shown->PumpMessages() : true;
        }
        bool IsActive() override { return focused; }
        bool MousePosition(int32_t device, int32_t* x, int32_t* y) override {
            if (device != 0 || !g_harness) return shown ? shown->MousePosition(device, x, y) : IRunnerWindow::MousePosition(device, x, y);
            *x = g_harness->mouseX_;
            *y = g_harness->mouseY_;
            return true;
        }
        bool Create(int32_t width, int32_t height) override { return shown ? shown->Create(width, height) : true; }
        const char* CreateFailure() override { return shown ? shown->CreateFailure() : nullptr; }
        void Destroy() override {
            if (shown) shown->Destroy();
        }
        void RunBegins() override {
            if (shown) shown->RunBegins();
        }
        void Show() override {
            if (shown) shown->Show();
        }
        void Repaint() override {
            if (shown) shown->Repaint();
        }
        void Focus() override {
            if (shown) shown->Focus();
        }
        void PostQuit() override {
            if (shown) shown->PostQuit();
        }
        void ClientSize(int32_t* width, int32_t* height) override {
            if (shown) return shown->ClientSize(width, height);
            IRunnerWindow::ClientSize(width, height);
        }
        void SetCursor(int32_t cursor) override {
            if (shown) shown->SetCursor(cursor);
        }
        bool ClientPosition(int32_t* x, int32_t* y) override {
            return shown ? shown->ClientPosition(x, y) : IRunnerWindow::ClientPosition(x, y);
        }
        void SetClientPosition(int32_t x, int32_t y) override {
            if (shown) shown->SetClientPosition(x, y);
        }
        bool FrameExtents(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) override {
            return shown ? shown->FrameExtents(left, top, right, bottom)
                         : IRunnerWindow::FrameExtents(left, top, right, bottom);
        }
        void SetClientSize(int32_t width, int32_t height, bool centre, bool fullscreen) override {
            if (shown) shown->SetClientSize(width, height, centre, fullscreen);
        }
        void NoteSizeRequest() override {
            if (shown) shown->NoteSizeRequest();
        }
        void SetTitle(const char* utf8) override {
            if (shown) shown->SetTitle(utf8);
        }
        void SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) override {
            if (shown) shown->SetSizeLimits(minWidth, minHeight, maxWidth, maxHeight);
        }
        // The test's mouse is not the system's: no warping, no desktop
        // position. A message box goes to the console, as headless: none may
        // wait for a click.
        int32_t DisplayCount() override { return shown ? shown->DisplayCount() : 0; }
        int32_t WindowDisplay() override { return shown ? shown->WindowDisplay() : 0; }
        bool DisplayBounds(int32_t display, int32_t rect[4]) override {
            return shown ? shown->DisplayBounds(display, rect) : false;
        }
        bool WorkArea(int32_t display, int32_t rect[4]) override {
            return shown ? shown->WorkArea(display, rect) : false;
        }
        bool SetDisplayMode(int32_t width, int32_t height, int32_t refreshHz, int32_t bitsPerPixel,
                            bool testOnly) override {
            return shown ? shown->SetDisplayMode(width, height, refreshHz, bitsPerPixel, testOnly) : false;
        }
        void SetCreateOptions(uint32_t optionBits) override {
            if (shown) shown->SetCreateOptions(optionBits);
        }
        bool ScreenMetrics(int32_t* width, int32_t* height, int32_t* captionHeight, int32_t* frameHeight) override {
            return shown ? shown->ScreenMetrics(width, height, captionHeight, frameHeight)
                         : IRunnerWindow::ScreenMetrics(width, height, captionHeight, frameHeight);
        }
        void* NativeHandle() override { return shown ? shown->NativeHandle() : nullptr; }
        void BringToFront() override {
            if (shown) shown->BringToFront();
        }
        void SetMinimised(bool minimised) override {
            if (shown) shown->SetMinimised(minimised);
        }
        bool focused = true;
        IRunnerWindow* shown = nullptr;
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
        // reset the generator and before any instance is made: the seed and
        // the test's first-room hook go in there. The run loop is running by
        // then; a clear during the load is not the room's.
        void ClearState() override {
            if (g_harness && RunState != 0) g_harness->FirstRoomStart();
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
        if (g_harness) g_harness->sounds.push_back({sound, priority, loop, g_harness->frame_});
    }
    static void OnInstanceChange(const CInstance* instance, InstanceChange change) {
        GameHarness* h = g_harness;
        if (!h) return;
        const InstanceRecord record{instance->objectIndex, instance->id, h->frame_};
        (change == InstanceChange::kCreated ? h->created : h->destroyed).push_back(record);
    }
    static void OnDefaultDraw(const CInstance* instance) {
        GameHarness* h = g_harness;
        if (!h || !h->recordDraws) return;
        DrawCall call;
        call.function = "draw_self";
        call.byEngine = true;
        call.numbers = {double(instance->sprite_index), instance->image_index,      instance->x,
                        instance->y,                    instance->image_xscale,     instance->image_yscale,
                        instance->image_angle,          double(instance->image_blend), instance->image_alpha};
        call.instance = instance->id;
        h->AddDraw(std::move(call));
    }

    static void SendFocusMessage(bool on) {
        WindowMessage message;
        message.kind = on ? WindowMessageKind::kSetFocus : WindowMessageKind::kKillFocus;
        Window_Proc(message);
    }
    void Install() {
        g_harness = this;
        // The save area is found again from this run's setting: an earlier
        // run in the process found its own.
        Runner_SetSavePrePend(nullptr);
        detail::g_scratchSaveRoot.FreshForRun();
        // A shown window starts with the focus: before any of the test's own
        // actions of frame 0.
        actions_.emplace_hint(actions_.lower_bound(0), 0, [] { SendFocusMessage(true); });
        started_ = 0;
        frame_ = -1;
        seeded_ = false;
        firstRoomStarted_ = false;
        stopped_ = false;
        sounds.clear();
        draws.clear();
        soundChanges.clear();
        shaderCalls.clear();
        gpuCalls.clear();
        randomDraws.clear();
        created.clear();
        destroyed.clear();
        static const TimingClockSource source{ClockFrequency, ClockCounter, ClockTicks};
        clock_ = 1000000;
        if (!realClock_) Timing_SetClockSource(&source);
        RunnerHost_SetWindow(&window_);
        oldPads_ = Gamepad_SetSystem(&pads);
        Audio_SetPlayObserver(OnPlay);
        Instance_SetLifecycleObserver(OnInstanceChange);
        Instance_SetDefaultDrawObserver(OnDefaultDraw);
        detail::g_eventWatch = RunEventWatch;
        detail::g_scriptWatch = RunScriptWatch;
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        hadAudioDriver_ = driver != nullptr;
        if (driver) oldAudioDriver_ = driver;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        oldAudio_ = ZNOpenAL_SetRenderDeviceFactory(NullOutput);
    }
    // Every message pump: the engine's input, once installed, gets the
    // harness in front of it.
    void Pump() {
        IRunnerInput& current = RunnerHost_Input();
        if (&current == &input_) return;
        input_.inner = &current;
        RunnerHost_SetInput(&input_);
    }
    // Once per run, before the first room's instances are made (a restart of
    // the game within the run is no first start).
    void FirstRoomStart() {
        if (firstRoomStarted_ || stopped_) return;
        firstRoomStarted_ = true;
        if (seedSet_ && !seeded_) {
            Random_SetSeed(seed_);
            seeded_ = true;
        }
        Wrap();
        if (beforeFirstRoom) beforeFirstRoom();
    }
    void BeforeFrame() {
        if (stopped_) return;
        const int32_t frame = started_;
        // What the test does before frame f is recorded with frame f, as what the frame does.
        frame_ = frame;
        if (frame == 0 && !firstRoomStarted_) {
            // No first room's start was seen: a run without the runner's room start.
            if (beforeFirstRoom) Fault("the first room's start was not seen: beforeFirstRoom runs before frame 0 instead");
            FirstRoomStart();
        }
        // The pacer would fill the frame out by sleeping; the clock moves by the step instead.
        if (!realClock_) {
            Runner_PacerSettings().pacingEnabled = false;
            if (frame > 0) clock_ += stepTime_;
        }
        auto [first, last] = actions_.equal_range(frame);
        for (auto it = first; it != last; ++it) it->second();
        if (beforeFrame) beforeFrame(frame);
        if (frame >= frames_) {
            // Done: the game-end code, then out of the run loop without
            // another frame; the runner's end of game runs the Game End event.
            stopped_ = true;
            FinishTransfers();
            Command_EndGame();
            RunState = 0;
            return;
        }
        ++started_;
    }

    // The frames take no time on the run's clock but a request on the wire
    // takes real time, and the game's end aborts what is under way: the
    // requests the run started are given a while to finish first. A finished
    // request stays counted until the loop's tick collects it, so the wait
    // ticks as the frames would.
    static void FinishTransfers() {
        for (int32_t waited = 0; waited < 2000; waited += 2) {
            HTTP_Tick();
            if (HTTP_RunningCount() == 0) return;
            ::usleep(2000);
        }
    }

    // --- Binding guard and watches ---------------------------------------
    // A failure the test sees, in-process and from a child run.
    void Fault(const std::string& text) {
        ADD_FAILURE() << text;
        Report("harness: " + text);
    }
    bool CheckBind(int32_t row, bool script, const char* refusal) {
        if (row < 0 || size_t(row) >= rows_.size()) {
            Fault("no row " + std::to_string(row) + " in the table (" + std::to_string(rows_.size()) + " rows)");
            return false;
        }
        const ScriptTableEntry& entry = rows_[size_t(row)];
        const std::string name = "row " + std::to_string(row) + " " + (entry.name ? entry.name : "(no name)");
        if (script ? (entry.event && !entry.script) : (entry.script && !entry.event)) {
            Fault(name + " is " + (script ? "an event" : "a script") + " row, not " + (script ? "a script" : "an event") +
                  " row");
            return false;
        }
        if (refusal && hasCode_[size_t(row)]) {
            Fault(name + " has the game's own code: " + refusal + " (watch it instead)");
            return false;
        }
        return true;
    }
    // Script rows are bound when the scripts are prepared; a change during the
    // run is read again.
    void ScriptRowsChanged() {
        if (g_harness == this && firstRoomStarted_) Script_RebindCompiled();
    }
    static constexpr int32_t kMaxWatches = detail::kMaxWatches;
    struct EventWatch {
        EventFunction original;
        EventObserver observer;
    };
    struct ScriptWatch {
        ScriptFunction original;
        ScriptObserver observer;
    };
    std::vector<EventWatch> eventWatches_;
    std::vector<ScriptWatch> scriptWatches_;
    static void RunEventWatch(int32_t n, CInstance* self, CInstance* other) {
        GameHarness* h = g_harness;
        if (!h || size_t(n) >= h->eventWatches_.size()) return;
        const EventWatch& w = h->eventWatches_[size_t(n)];
        if (w.observer) w.observer(self, other);
        if (w.original) w.original(self, other);
    }
    static ScriptValue* RunScriptWatch(int32_t n, CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                       ScriptValue** args) {
        GameHarness* h = g_harness;
        if (result) result->SetReal(0);
        if (!h || size_t(n) >= h->scriptWatches_.size()) return result;
        const ScriptWatch& w = h->scriptWatches_[size_t(n)];
        if (w.observer) w.observer(self, other, argc, args);
        return w.original ? w.original(self, other, result, argc, args) : result;
    }

    // --- Built-in records ------------------------------------------------
    // The recorded built-ins pass through the recorder (the table is the
    // running game's: a new start-up registers it afresh).
    void Wrap() {
        Unwrap();
        int32_t n = 0;
        for (int32_t i = 0; i < g_BuiltinTable.count; ++i) {
            BuiltinEntry& e = g_BuiltinTable.entries[i];
            detail::Family family;
            if (!e.routine || !detail::FamilyOf(e.name, &family)) continue;
            if (family == detail::Family::kRandom && !recordRandomDraws) continue;
            if (n == detail::kMaxWraps) {
                Fault("more than " + std::to_string(detail::kMaxWraps) + " built-ins to record; " + e.name + " is not");
                break;
            }
            detail::g_wraps[n] = {i, e.routine, family};
            e.routine = detail::kTrampolines[size_t(n)];
            ++n;
        }
        wrapped_ = n;
        for (size_t k = 0; k < kStateNames.size(); ++k) {
            int index = -1;
            stateReaders_[k] = nullptr;
            if (Function_FindIndex(kStateNames[k], &index) && index >= 0 && index < g_BuiltinTable.count)
                stateReaders_[k] = g_BuiltinTable.entries[index].routine;
        }
        detail::g_recorder = &GameHarness::OnBuiltin;
    }
    void Unwrap() {
        detail::g_recorder = nullptr;
        for (int32_t n = 0; n < wrapped_; ++n) {
            const detail::Wrap& w = detail::g_wraps[n];
            if (w.entry < g_BuiltinTable.count && g_BuiltinTable.entries[w.entry].routine == detail::kTrampolines[size_t(n)])
                g_BuiltinTable.entries[w.entry].routine = w.original;
        }
        wrapped_ = 0;
    }
    static void OnBuiltin(int32_t wrap, CInstance* self, int argc, ScriptValue* args, const ScriptValue* drawn) {
        GameHarness* h = g_harness;
        if (!h) return;
        const detail::Wrap& w = detail::g_wraps[wrap];
        const char* name = g_BuiltinTable.entries[w.entry].name;
        if (w.family == detail::Family::kRandom) {
            if (!h->recordRandomDraws) return;
            RandomDraw draw;
            draw.function = name;
            detail::ReadArguments(argc, args, draw.numbers, draw.texts);
            std::vector<double> result;
            std::vector<std::string> ignored;
            if (drawn) detail::ReadArguments(1, drawn, result, ignored);
            draw.result = result.empty() ? 0 : result.front();
            draw.frame = h->frame_;
            draw.instance = detail::IdOf(self);
            h->randomDraws.push_back(std::move(draw));
            return;
        }
        if (w.family == detail::Family::kDraw) {
            if (!h->recordDraws) return;
            DrawCall call;
            call.function = name;
            detail::ReadArguments(argc, args, call.numbers, call.texts);
            if (!call.texts.empty()) call.text = call.texts.front();
            call.instance = detail::IdOf(self);
            h->AddDraw(std::move(call));
            return;
        }
        BuiltinCall call;
        call.function = name;
        detail::ReadArguments(argc, args, call.numbers, call.texts);
        call.frame = h->frame_;
        call.instance = detail::IdOf(self);
        std::vector<BuiltinCall>& list = w.family == detail::Family::kSound    ? h->soundChanges
                                         : w.family == detail::Family::kShader ? h->shaderCalls
                                                                               : h->gpuCalls;
        list.push_back(std::move(call));
    }
    // A draw record with its frame and the draw state in force.
    void AddDraw(DrawCall call) {
        call.frame = frame_;
        double* state[] = {&call.colour, &call.alpha, &call.font, &call.halign, &call.valign, &call.blendMode, &call.shader, &call.target};
        for (size_t k = 0; k < kStateNames.size(); ++k) *state[k] = ReadState(k);
        draws.push_back(std::move(call));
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
    std::vector<bool> hasCode_;
    CodeLinkRecord record_{};
    std::multimap<int32_t, std::function<void()>> actions_;
    Window window_;
    WindowHost* windowHost_ = nullptr;
    Input input_;
    IGamepadSystem* oldPads_ = nullptr;
    ZNOpenAL_RenderDeviceFactory oldAudio_ = nullptr;
    static ALCdevice_struct* NullOutput() { return new ALCdevice_null(); }
    bool hadAudioDriver_ = false;
    std::string oldAudioDriver_;
    uint64_t clock_ = 0;
    uint64_t stepTime_ = 16667;
    bool realClock_ = false;
    uint32_t seed_ = 0;
    bool seedSet_ = false;
    bool seeded_ = false;
    bool firstRoomStarted_ = false;
    int32_t frames_ = 0;
    int32_t started_ = 0;
    int32_t frame_ = -1;  // the frame records are made in: -1 before frame 0
    bool stopped_ = false;
    int32_t mouseX_ = 0;
    int32_t mouseY_ = 0;
};

// Takes the harness's recorders of draws, sounds, built-in calls and
// instances out of a running game: a timing wants none of their work in its
// frames (the harness's own end puts back only what is still its own).
inline void StopRecording() {
    detail::g_recorder = nullptr;
    for (int32_t n = 0; n < detail::kMaxWraps; ++n) {
        const detail::Wrap& w = detail::g_wraps[n];
        if (w.entry >= 0 && w.entry < g_BuiltinTable.count &&
            g_BuiltinTable.entries[w.entry].routine == detail::kTrampolines[size_t(n)])
            g_BuiltinTable.entries[w.entry].routine = w.original;
    }
    Audio_SetPlayObserver(nullptr);
    Instance_SetLifecycleObserver(nullptr);
    Instance_SetDefaultDrawObserver(nullptr);
}

}  // namespace gameharness
