// What the game in a window costs a player: the process CPU time per second
// (every thread's, the GL driver's included) of the generated game through
// the real start-up, in a real window at 60 frames a second on the runner's
// own pacer and the system's clock, against an SDL2 program drawing the
// same window's picture in a window of the same size, paced the same.
//
// Two game cases: the main menu as a player finds it once it takes input
// (its sign risen and at rest), and a generated swamp level (the first level
// of a seeded story run for one player on a pad, started as the main menu's
// seeded entry leaves it and loaded through the loading state). Each runs in
// the game's own windowed display modes of scale 1 (480 x 270) and 2
// (960 x 540), chosen through the display option at the main menu, and with
// the software rasterizer's thread count (LP_NUM_THREADS, set for each child
// process, game and SDL program alike) at 2 and at 15, whatever the
// machine's own count of cores: the rasterizer starts that many threads, and
// every pass wakes them all. Each game case has its own SDL2 program, run
// right after it: it draws what an SDL2 program would draw for that case's
// picture, in one pass into the window: a full-window background of the
// game's size scaled up, as many turned sprites as the case drew vertices
// outside its GUI (six vertices a sprite), and as many plain sprites as its
// GUI drew; the counts are the case's own at that size and thread count,
// taken from its run just before. The cases run in rounds (--rounds=N, 3
// unless given), each round every case and its SDL program once, so the
// pairs are measured close together in time and a busy spell of the machine
// spoils a round rather than one side. Every run is a child process, so its
// CPU time is its own: the times of the frames after a warm stretch, over
// the wall time they took. The figure reported as an iteration's time is
// cores (CPU seconds per second), so lower is better; the table printed at
// the end gives each case's cores and its SDL program's (the medians over
// the rounds) and the game's over the SDL program's, round by round, as
// least / median / greatest. Beside them, what the game's frame asked of the
// GL driver: passes (runs of work into one target, each of which the driver
// carries out apart), clears, draws, pixels (cleared, copied and drawn; the
// drawn ones counted over frames after the timed ones, as counting costs
// time), the pixels among them that the present copies into the window,
// buffer maps, framebuffer binds (changes of the framebuffer drawn
// into, the present's included), passes left out (repeats of the last
// pass into an untouched surface) and draws left out (each changing no
// pixel); and the SDL program's draws and pixels.
// The test command's check (BENCH_CHECK=1) runs one round at 2 threads, a
// few frames a case. Without a display the program says so and runs
// nothing.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/code/BuiltinTable.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/object/Instance.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sound/AudioMain.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "host/gl/GLGPUDevice.h"
#include "tests/game/WindowRunSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace {

namespace var = game::var;
namespace row = game::row;
using gameharness::GameHarness;

constexpr int32_t kController = 861;  // o_MainController
constexpr int32_t kSwamp = 0;         // world_number of the swamp
// After the screen is reached: the window's new size, the first loads. The
// test command's check (BENCH_CHECK=1) runs every case for a few frames only,
// and does not wait for the menu to settle, so it ends within seconds.
int32_t WarmFrames() { return BenchCheckRun() ? 2 : 120; }
int32_t TimedFrames() { return BenchCheckRun() ? 6 : 300; }
constexpr int32_t kMostFrames = 20000;  // a run that gets stuck ends here
// The rasterizer's thread counts: 15 is the measuring machine's core count.
std::vector<int32_t> ThreadCounts() {
    return BenchCheckRun() ? std::vector<int32_t>{2} : std::vector<int32_t>{2, 15};
}
constexpr int32_t kBaseW = 480, kBaseH = 270;
// The menu's picture is its background and about 170k pixels of sprites and
// tablets over the window's 130k at scale 1, with most of its vertices in
// dust motes of a pixel or two: sprites of 20 x 20 at the menu's count give
// the same pixels; the SDL program draws the swamp's sprites at that size
// too (the table shows both sides' pixels). A GUI is text: small sprites.
constexpr int32_t kSpriteSize = 20;
constexpr int32_t kGuiSpriteSize = 8;

// CPU seconds of every thread of this process, and the monotonic clock.
double ProcessCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double WallSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// After the timed ones: the fragments drawn.
int32_t CountedFrames() { return BenchCheckRun() ? 2 : 30; }

// The CPU and wall time of the timed frames and, for the game, what its GL
// device did in them and in the counted frames after them.
struct Span {
    double cpu0 = 0, wall0 = 0, cpu = 0, wall = 0;
    GLDeviceCounts gl0, gl, counted0, counted;
    bool counting = false;
    void Start() {
        cpu0 = ProcessCpuSeconds();
        wall0 = WallSeconds();
        counting = GLGPUDevice_ReadCounts(Graphics_Device(), &gl0);
    }
    void Stop() {
        cpu = ProcessCpuSeconds() - cpu0;
        wall = WallSeconds() - wall0;
        counting = counting && GLGPUDevice_ReadCounts(Graphics_Device(), &gl);
    }
    void StartCounting() {
        counting = counting && GLGPUDevice_ReadCounts(Graphics_Device(), &counted0) &&
                   GLGPUDevice_CountFragments(Graphics_Device(), true);
    }
    void StopCounting() {
        counting = counting && GLGPUDevice_CountFragments(Graphics_Device(), false) &&
                   GLGPUDevice_ReadCounts(Graphics_Device(), &counted);
    }
    std::string Lines() const {
        char text[512];
        std::snprintf(text, sizeof text, "cpu = %.6f\nwall = %.6f\n", cpu, wall);
        std::string lines = text;
        if (counting) {
            auto per = [](int64_t a, int64_t b, int32_t frames) { return double(a - b) / frames; };
            const int32_t timed = TimedFrames();
            const double pixels = per(gl.clearPixels + gl.copyPixels, gl0.clearPixels + gl0.copyPixels, timed) +
                                  per(counted.fragments, counted0.fragments, CountedFrames());
            std::snprintf(text, sizeof text,
                          "passes = %.3f\nclears = %.3f\ndraws = %.3f\npixels = %.0f\npresent = %.0f\nleft_out = %.3f\n"
                          "draws_left_out = %.3f\nvertices = %.1f\nback_vertices = %.1f\nmaps = %.3f\nbinds = %.3f\n",
                          per(gl.passes, gl0.passes, timed),
                          per(gl.clears, gl0.clears, timed), per(gl.draws, gl0.draws, timed), pixels,
                          per(gl.presentPixels, gl0.presentPixels, timed),
                          per(gl.passesLeftOut, gl0.passesLeftOut, timed),
                          per(gl.drawsLeftOut, gl0.drawsLeftOut, timed),
                          per(gl.vertices, gl0.vertices, timed),
                          per(gl.backBufferVertices, gl0.backBufferVertices, timed), per(gl.maps, gl0.maps, timed),
                          per(gl.targetChanges, gl0.targetChanges, timed));
            lines += text;
        }
        return lines;
    }
};

std::map<std::string, double> Numbers(const std::string& report) {
    std::map<std::string, double> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find(" = ");
        if (eq != std::string::npos) lines[line.substr(0, eq)] = std::atof(line.c_str() + eq + 3);
    }
    return lines;
}

// What a frame asked of the GL driver, by the name of its line.
constexpr const char* kFrameFigures[] = {"passes", "clears",   "draws",          "pixels",   "present", "maps",
                                         "binds",  "left_out", "draws_left_out", "vertices"};

using Figures = std::map<std::string, double>;
// Each case's figures (see Key), round by round, for the table.
std::map<std::string, std::vector<Figures>> g_runs;
// A game case's vertices a frame outside and inside the back buffer in its
// latest run, by its key: its SDL program draws as many.
std::map<std::string, std::pair<double, double>> g_pictures;

// A case's name: the family, the window's size and the rasterizer's threads.
std::string Key(const char* family, int32_t scale, int32_t threads) {
    return std::string(family) + "/" + std::to_string(kBaseW * scale) + "x" + std::to_string(kBaseH * scale) +
           "/threads:" + std::to_string(threads);
}

// The rasterizer's thread count for the child processes started while it
// lives; what the variable was before comes back after.
class ChildThreads {
public:
    explicit ChildThreads(int32_t threads) {
        const char* old = std::getenv(kName);
        had_ = old != nullptr;
        if (had_) old_ = old;
        ::setenv(kName, std::to_string(threads).c_str(), 1);
    }
    ~ChildThreads() {
        if (had_)
            ::setenv(kName, old_.c_str(), 1);
        else
            ::unsetenv(kName);
    }
    ChildThreads(const ChildThreads&) = delete;
    ChildThreads& operator=(const ChildThreads&) = delete;

private:
    static constexpr const char* kName = "LP_NUM_THREADS";
    bool had_ = false;
    std::string old_;
};

// Reports a child's figures as the iteration's time (cores) and counters.
bool Report(benchmark::State& state, const std::string& name, const Figures& n, const std::string& failure) {
    if (!failure.empty() || !n.count("cpu") || !n.count("wall") || n.at("wall") <= 0) {
        state.SkipWithError(failure.empty() ? "the child timed no frames" : failure.c_str());
        return false;
    }
    const double cores = n.at("cpu") / n.at("wall");
    state.SetIterationTime(cores);
    state.counters["cores"] = cores;
    state.counters["fps"] = double(TimedFrames()) / n.at("wall");
    for (const char* key : kFrameFigures)
        if (n.count(key)) state.counters[key] = n.at(key);
    if (n.count("width")) state.counters["width"] = n.at("width");
    if (n.count("height")) state.counters["height"] = n.at("height");
    g_runs[name].push_back(n);
    return true;
}

// ---------------------------------------------------------------------------
// The game

CInstance* Controller() {
    const std::vector<int32_t> ids = gameharness::LiveInstances(kController);
    return ids.size() == 1 ? InstanceHash::Find(ids[0]) : nullptr;
}

class GameRun {
public:
    GameRun(bool level, int32_t scale) : level_(level), scale_(scale) {}

    std::string Run() {
        gametest::UseGameTable(harness_);
        // The check runs its few frames unpaced: what it tests is that they run.
        harness_.UseRealClock(!BenchCheckRun());
        harness_.recordDraws = false;
        harness_.ShowIn(&host_);
        harness_.beforeFirstRoom = [] { gameharness::StopRecording(); };
        harness_.PlugPad(1, 0, true);
        harness_.beforeFrame = [this](int32_t) { Between(); };
        const int code = harness_.RunInChild(GAME_DATA_FILE, kMostFrames);
        if (code != 0) return "error = exit code " + std::to_string(code) + "\n" + harness_.output;
        return harness_.report;
    }

private:
    enum class Phase { kToMenu, kToLevel, kWarm, kTiming, kCounting, kDone };

    // The display option of the windowed mode of the scale, as the options
    // page applies it.
    void ChooseWindow(CInstance* c) {
        script::SetGlobal(var::menu_general_index, double(scale_ + 1), 0);
        script::ScriptReal(c, c, row::SwitchOptionsVars, 0.0);
    }

    // A seeded story run for one player on pad 0 with the first hero, the
    // tutorial done, loading its first level.
    static void StartRun(CInstance* c) {
        using namespace script;
        SetGlobal(var::t_on, 0);
        Value runSeed;
        Builtin(c, c, runSeed, game::builtin::int64, "106");
        WriteGlobal(var::seed.slot, *runSeed);
        SetGlobal(var::run, 1);
        SetGlobal(var::difficulty, 1);
        SetGlobal(var::tutorial_level, 0);
        SetGlobal(var::tutorial_shop, 0);
        SetGlobal(var::tutorial, 0);
        SetGlobal(var::players, 1);
        for (int32_t k = 0; k < 4; ++k) {
            SetGlobal(var::set_player_skin, k < 1 ? k : -1, k);
            SetGlobal(var::set_player_pad, k < 1 ? k : -1, k);
        }
        for (const VariableRefEntry* v : {&var::world_number_new, &var::level_number_new}) SetGlobal(*v, -1);
        SetGlobal(var::level_location_new, 0);
        Set(c, var::start_loading, 1);
        Set(c, var::load_type, 1);
        Set(c, var::state, row::LoadingState);
    }
    // The logo gone, and the sign risen after it and at rest: the menu takes input.
    static bool MenuSettled(CInstance* c) {
        using namespace script;
        return gameharness::LiveInstances(game::object::o_logo).empty() && Eq(GetGlobal(var::menu_lock), 0) &&
               Eq(Get(c, var::stone_go), 0);
    }
    static bool InLevel(CInstance* c) {
        using namespace script;
        return Eq(Get(c, var::state), row::GameState) && Eq(Get(c, var::loaded), 0) &&
               Eq(Get(c, var::start_loading), 0);
    }

    void Fail(const std::string& text) {
        harness_.Report("error = " + text);
        phase_ = Phase::kDone;
        harness_.FinishAfterThisFrame();
    }

    void Between() {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        ++frames_;
        switch (phase_) {
        case Phase::kToMenu:
            if (!Eq(Get(c, var::state), row::MainMenuState)) return;
            ChooseWindow(c);
            frames_ = 0;
            if (level_) {
                StartRun(c);
                phase_ = Phase::kToLevel;
            } else {
                phase_ = Phase::kWarm;
            }
            return;
        case Phase::kToLevel:
            if (!InLevel(c) || frames_ < 2) return;
            if (!Eq(GetGlobal(var::world_number), kSwamp)) return Fail("the run began outside the swamp");
            frames_ = 0;
            phase_ = Phase::kWarm;
            return;
        case Phase::kWarm:
            // The menu once it takes input: its sign has come to rest.
            if (frames_ < WarmFrames() || (!level_ && !BenchCheckRun() && !MenuSettled(c))) return;
            frames_ = 0;
            phase_ = Phase::kTiming;
            span_.Start();
            return;
        case Phase::kTiming:
            if (frames_ <= TimedFrames()) return;
            span_.Stop();
            frames_ = 0;
            phase_ = Phase::kCounting;
            span_.StartCounting();
            return;
        case Phase::kCounting: {
            if (frames_ <= CountedFrames()) return;
            span_.StopCounting();
            const double state = Get(c, var::state);
            if (!Eq(state, level_ ? row::GameState : row::MainMenuState))
                return Fail("the screen changed while timed (state " + std::to_string(state) + ")");
            int32_t w = 0, h = 0;
            RunnerHost_Window().ClientSize(&w, &h);
            harness_.Report(span_.Lines() + "width = " + std::to_string(w) + "\nheight = " + std::to_string(h));
            phase_ = Phase::kDone;
            harness_.FinishAfterThisFrame();
            return;
        }
        case Phase::kDone:
            return;
        }
    }

    bool level_;
    int32_t scale_;
    GameHarness harness_;
    windowrun::GLWindowHost host_;
    Phase phase_ = Phase::kToMenu;
    int32_t frames_ = 0;
    Span span_;
};

const char* GameFamily(bool level) { return level ? "GameSwampLevel" : "GameMainMenu"; }
const char* SDLFamily(bool level) { return level ? "SDLSwampPicture" : "SDLMenuPicture"; }

void BM_Game(benchmark::State& state, bool level, int32_t scale, int32_t threads, int32_t round) {
    const std::string key = Key(GameFamily(level), scale, threads);
    for (auto _ : state) {
        ChildThreads childThreads(threads);
        GameRun run(level, scale);
        const std::string report = run.Run();
        auto n = Numbers(report);
        n["round"] = round;
        std::string failure;
        if (report.rfind("error", 0) == 0 || report.find("\nerror = ") != std::string::npos)
            failure = report.substr(0, 400);
        else if (n.count("width") && (n.at("width") != kBaseW * scale || n.at("height") != kBaseH * scale))
            failure = "the window is " + std::to_string(int(n.at("width"))) + " x " +
                      std::to_string(int(n.at("height")));
        if (!Report(state, key, n, failure)) return;
        if (n.count("vertices") && n.count("back_vertices"))
            g_pictures[key] = {n.at("vertices") - n.at("back_vertices"), n.at("back_vertices")};
    }
}

// ---------------------------------------------------------------------------
// SDL2's renderer

// A game case's vertices when its run is left out: what it drew when this
// was written (outside its GUI, and its GUI with the application surface's
// quad).
constexpr std::pair<double, double> kMenuVertices{2583, 66}, kSwampVertices{1512, 174};

// The background: a full-window picture of the game's size, scaled up.
std::vector<uint8_t> BackgroundPixels() {
    std::vector<uint8_t> p(size_t(kBaseW) * kBaseH * 4);
    for (int32_t y = 0; y < kBaseH; ++y)
        for (int32_t x = 0; x < kBaseW; ++x) {
            uint8_t* q = &p[(size_t(y) * kBaseW + size_t(x)) * 4];
            q[0] = uint8_t(x * 3 + y);
            q[1] = uint8_t(y * 5);
            q[2] = uint8_t((x ^ y) * 2);
            q[3] = 255;
        }
    return p;
}
// A sprite: an opaque disc on a clear square, so its edges blend.
std::vector<uint8_t> SpritePixels() {
    std::vector<uint8_t> p(size_t(kSpriteSize) * kSpriteSize * 4);
    const float r = kSpriteSize / 2.0f;
    for (int32_t y = 0; y < kSpriteSize; ++y)
        for (int32_t x = 0; x < kSpriteSize; ++x) {
            uint8_t* q = &p[(size_t(y) * kSpriteSize + size_t(x)) * 4];
            const float dx = float(x) + 0.5f - r, dy = float(y) + 0.5f - r;
            q[0] = uint8_t(x * 8);
            q[1] = uint8_t(255 - y * 8);
            q[2] = 128;
            q[3] = dx * dx + dy * dy <= r * r ? 255 : 0;
        }
    return p;
}

// The fragments the window's draws wrote while counted, through the
// renderer's own GL context (an occlusion query, as the game's device counts).
struct FragmentQuery {
    using Gen = void (*)(int, unsigned*);
    using Begin = void (*)(unsigned, unsigned);
    using End = void (*)(unsigned);
    using Result = void (*)(unsigned, unsigned, uint64_t*);
    static constexpr unsigned kSamplesPassed = 0x8914, kResult = 0x8866;
    Gen gen = nullptr;
    Begin begin = nullptr;
    End end = nullptr;
    Result result = nullptr;
    unsigned query = 0;
    bool Load() {
        gen = reinterpret_cast<Gen>(SDL_GL_GetProcAddress("glGenQueries"));
        begin = reinterpret_cast<Begin>(SDL_GL_GetProcAddress("glBeginQuery"));
        end = reinterpret_cast<End>(SDL_GL_GetProcAddress("glEndQuery"));
        result = reinterpret_cast<Result>(SDL_GL_GetProcAddress("glGetQueryObjectui64v"));
        return gen && begin && end && result && SDL_GL_GetCurrentContext();
    }
    void Start() {
        gen(1, &query);
        begin(kSamplesPassed, query);
    }
    uint64_t Stop() {
        end(kSamplesPassed);
        uint64_t n = 0;
        result(query, kResult, &n);
        return n;
    }
};

// The SDL program's frames, run in this (child) process: one pass into the
// window a frame, the background, the turned sprites and the GUI's sprites.
std::string RunSDL(int32_t scale, int32_t sprites, int32_t guiSprites) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("error = ") + SDL_GetError();
    const int32_t w = kBaseW * scale, h = kBaseH * scale;
    SDL_Window* window = SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                          SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) return std::string("error = ") + SDL_GetError();
    // The game's picture is 480 x 270 scaled to the window; so is this one.
    SDL_RenderSetScale(renderer, float(scale), float(scale));
    SDL_Texture* back = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kBaseW, kBaseH);
    SDL_Texture* sprite =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSpriteSize, kSpriteSize);
    if (!back || !sprite) return std::string("error = ") + SDL_GetError();
    const std::vector<uint8_t> backPixels = BackgroundPixels(), spritePixels = SpritePixels();
    SDL_UpdateTexture(back, nullptr, backPixels.data(), kBaseW * 4);
    SDL_UpdateTexture(sprite, nullptr, spritePixels.data(), kSpriteSize * 4);
    SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    FragmentQuery fragments;
    uint64_t drawn = 0;
    Span span;
    const double frameTime = 1.0 / 60.0;
    double due = WallSeconds();
    const int32_t warm = WarmFrames(), counted = warm + TimedFrames(), countedFrames = CountedFrames();
    for (int32_t f = 0; f <= counted + countedFrames; ++f) {
        if (f == warm) span.Start();
        if (f == counted) {
            span.Stop();
            if (!fragments.Load()) return "error = no occlusion query";
            fragments.Start();
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        SDL_RenderCopy(renderer, back, nullptr, nullptr);
        for (int32_t i = 0; i < sprites; ++i) {
            const SDL_Rect at = {(i * 97 + f) % (kBaseW - kSpriteSize), (i * 53 + f / 2) % (kBaseH - kSpriteSize),
                                 kSpriteSize, kSpriteSize};
            SDL_RenderCopyEx(renderer, sprite, nullptr, &at, double((i * 37 + f * 3) % 360), nullptr, SDL_FLIP_NONE);
        }
        for (int32_t i = 0; i < guiSprites; ++i) {
            const SDL_Rect at = {8 + (i * 61) % (kBaseW - 16 - kGuiSpriteSize), 8 + (i / 7) * kGuiSpriteSize,
                                 kGuiSpriteSize, kGuiSpriteSize};
            SDL_RenderCopy(renderer, sprite, nullptr, &at);
        }
        SDL_RenderPresent(renderer);
        // Paced as a game paces: the next frame is due a frame time after this one was.
        due += frameTime;
        const double wait = due - WallSeconds();
        if (wait > 0 && !BenchCheckRun())
            SDL_Delay(uint32_t(wait * 1000.0));
        else
            due = WallSeconds();
    }
    SDL_RenderFlush(renderer);
    drawn = fragments.Stop();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    SDL_DestroyTexture(sprite);
    SDL_DestroyTexture(back);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Its frame: the window's one pass (the present), no clear, a draw a copy.
    char figures[256];
    std::snprintf(figures, sizeof figures,
                  "passes = 1\nclears = 0\ndraws = %d\npixels = %.0f\nvertices = %d\nsprites = %d\ngui_sprites = %d\n",
                  1 + sprites + guiSprites, double(drawn) / countedFrames, 6 * (1 + sprites + guiSprites), sprites,
                  guiSprites);
    return span.Lines() + figures + "width = " + std::to_string(w) + "\nheight = " + std::to_string(h) +
           "\nrenderer " + (info.name ? info.name : "") + "\n";
}

void BM_SDLPicture(benchmark::State& state, bool level, int32_t scale, int32_t threads, int32_t round) {
    const std::string game = Key(GameFamily(level), scale, threads);
    const auto picture = g_pictures.count(game) ? g_pictures.at(game) : level ? kSwampVertices : kMenuVertices;
    // The GUI's vertices less the application surface's quad.
    const int32_t sprites = int32_t(std::lround(picture.first / 6.0));
    const int32_t guiSprites = std::max(0, int32_t(std::lround((picture.second - 6.0) / 6.0)));
    for (auto _ : state) {
        ChildThreads childThreads(threads);
        int fds[2];
        if (::pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const std::string out = RunSDL(scale, sprites, guiSprites);
            (void)!::write(fds[1], out.data(), out.size());
            ::close(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        std::string report;
        char buffer[512];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const size_t r = report.find("renderer ");
        if (r != std::string::npos) state.SetLabel(report.substr(r + 9, report.find('\n', r) - r - 9));
        auto n = Numbers(report);
        n["round"] = round;
        if (!Report(state, Key(SDLFamily(level), scale, threads), n, report.rfind("error", 0) == 0 ? report : ""))
            return;
        state.counters["sprites"] = sprites;
        state.counters["gui_sprites"] = guiSprites;
    }
}

// The median of a figure over a case's rounds (0 when it has none).
double Median(const std::vector<Figures>& runs, const char* key) {
    std::vector<double> v;
    for (const Figures& n : runs)
        if (n.count(key)) v.push_back(n.at(key));
    return SpreadOf(std::move(v)).median;
}
double Cores(const Figures& n) { return n.at("cpu") / n.at("wall"); }

// The table: a row a case, size and thread count.
void PrintTable(int32_t rounds) {
    std::printf(
        "\nThe game in a window against an SDL2 program drawing the same window's picture, both at 60 frames a\n"
        "second in windows of the same size. Cores: CPU seconds a second, every thread's (medians over %d\n"
        "interleaved round%s). Ratio: ours over the SDL program's, round by round, least / median / greatest\n"
        "(lower is better); goal <= 1.30, met in every round, in the median one, or missed. Then a game frame's\n"
        "passes, clears, draws, pixels (those the present copies into the window apart), buffer maps,\n"
        "framebuffer binds, passes left out and draws left out (each changing no pixel), and the SDL\n"
        "program's draws and pixels.\n",
        rounds, rounds == 1 ? "" : "s");
    std::printf("%-12s %-8s %7s %7s %7s  %-22s %-7s %6s %6s %6s %9s %8s %6s %6s %6s %6s %8s %9s\n", "case", "size",
                "threads", "ours", "SDL", "ratio min / med / max", "goal", "passes", "clears", "draws", "pixels",
                "present", "maps", "binds", "left", "d.left", "SDL draws", "SDL pixels");
    for (int32_t scale : {1, 2})
        for (int32_t threads : ThreadCounts())
            for (bool level : {false, true}) {
                const auto game = g_runs.find(Key(GameFamily(level), scale, threads));
                const auto sdl = g_runs.find(Key(SDLFamily(level), scale, threads));
                if (game == g_runs.end() || sdl == g_runs.end()) continue;
                // The ratios of the rounds that ran both.
                std::vector<double> ours, theirs, ratios;
                for (const Figures& n : game->second) ours.push_back(Cores(n));
                for (const Figures& n : sdl->second) theirs.push_back(Cores(n));
                for (const Figures& n : game->second)
                    for (const Figures& m : sdl->second)
                        if (m.at("round") == n.at("round")) ratios.push_back(Cores(n) / Cores(m));
                const Spread r = SpreadOf(ratios);
                char size[16], ratio[48];
                std::snprintf(size, sizeof size, "%dx%d", kBaseW * scale, kBaseH * scale);
                std::snprintf(ratio, sizeof ratio, "%.2f / %.2f / %.2f", r.min, r.median, r.max);
                const auto& g = game->second;
                const char* goal = r.max <= 1.3 ? "met" : r.median <= 1.3 ? "median" : "missed";
                std::printf(
                    "%-12s %-8s %7d %7.3f %7.3f  %-22s %-7s %6.2f %6.2f %6.1f %9.0f %8.0f %6.1f %6.2f %6.2f %6.2f %8.0f "
                    "%9.0f\n",
                    level ? "swamp level" : "main menu", size, threads, SpreadOf(ours).median, SpreadOf(theirs).median,
                    ratio, goal, Median(g, "passes"), Median(g, "clears"), Median(g, "draws"), Median(g, "pixels"),
                    Median(g, "present"), Median(g, "maps"), Median(g, "binds"), Median(g, "left_out"), Median(g, "draws_left_out"),
                    Median(sdl->second, "draws"), Median(sdl->second, "pixels"));
            }
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t rounds = TakeRounds(&argc, argv, 3);
    if (!windowrun::DisplayNamed()) {
        std::printf("nothing run: no display is named\n");
        return 0;
    }
    // Round by round, each game case and then the SDL program drawing its picture.
    const auto add = [](const std::string& name, auto run) {
        benchmark::RegisterBenchmark(name.c_str(), run)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    for (int32_t round = 1; round <= rounds; ++round)
        for (int32_t scale : {1, 2})
            for (int32_t threads : ThreadCounts())
                for (bool level : {false, true}) {
                    const std::string suffix = "/round:" + std::to_string(round);
                    add("BM_" + Key(GameFamily(level), scale, threads) + suffix,
                        [=](benchmark::State& s) { BM_Game(s, level, scale, threads, round); });
                    add("BM_" + Key(SDLFamily(level), scale, threads) + suffix,
                        [=](benchmark::State& s) { BM_SDLPicture(s, level, scale, threads, round); });
                }
    return RunBenchmarks(argc, argv, [rounds](const RatioReporter&) { PrintTable(rounds); });
}
