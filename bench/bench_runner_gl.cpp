// The runner's whole frame on the GL device in an SDL window, against SDL2's
// own renderer in a window of the same size, measured in the same run:
// (1) a room of 10,000 instances of a 16 x 16 sprite drawing themselves
//     (the default draw; every fourth one turned), against the same quads
//     handed to SDL_RenderGeometry in one call and presented;
// (2) the same room on the GL device's general paths (those kept for software
//     rasterizers turned off, as every renderer takes them), against the same
//     quads handed to SDL_RenderGeometry in calls of 128 quads each;
// (3) an empty room's frame against an empty SDL frame (a clear and a
//     present), and against an SDL frame that only presents: the runner's
//     empty frame clears nothing either, so its goal is against that one.
// The game is written with the data-file writer and run through the real
// start-up; one instance without a sprite counts the frames at its Begin
// Step, so an iteration is one whole pass of the frame loop, from one frame's
// start through its present to the next frame's start. Its game speed is
// high enough that the pacer never waits. The seven run in rounds
// (--rounds=N, 3 unless given; one in the test command's check), each round
// all seven once, and each frame rate printed at the end is the median of the
// rounds' with their least and greatest beside it, followed by what a frame
// of the runner's asked of the GL device: passes (runs of work into one
// target), clears, draws, the pixels its clears and copies wrote, buffer
// maps and framebuffer binds (changes of the framebuffer drawn into, the
// present's included). The software rasterizer's thread count is the
// driver's own unless LP_NUM_THREADS sets it; the output names it. Without
// a display the program says so and runs nothing.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <string>
#include <vector>

#include "bench/BenchGlProbe.h"
#include "bench/RatioReporter.h"
#include "engine/code/CodeEntry.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/CodeLink.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/room/Room.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runner/RunLoop.h"
#include "engine/runner/RunnerMain.h"
#include "engine/system/RunnerPaths.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLPlatformQueries.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tools/datafile/GameDescription.h"
#include "tools/datafile/PngImage.h"
#include "tools/datafile/WriteObjects.h"
#include "tools/datafile/WriteResources.h"

namespace {

constexpr int32_t kWindowW = 640;
constexpr int32_t kWindowH = 480;
constexpr int32_t kSprites = 10000;
constexpr int32_t kSize = 16;
constexpr int32_t kSpriteFrames = 300;  // timed frames a run
constexpr int32_t kEmptyFrames = 3000;
constexpr int32_t kWarmFrames = 20;     // frames before the timing starts

// Where instance i stands (its sprite's centre) and how far it is turned.
float QuadX(int32_t i) { return float(kSize / 2 + (i * 37) % (kWindowW - kSize)); }
float QuadY(int32_t i) { return float(kSize / 2 + (i * 13) % (kWindowH - kSize)); }
float QuadAngle(int32_t i) { return (i % 4 == 0) ? float((i * 7) % 360) : 0.0f; }

// The sprite's pixels, RGBA: opaque, every pixel its own colour.
std::vector<uint8_t> SpritePixels() {
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    for (int32_t i = 0; i < kSize * kSize; ++i) {
        pixels[size_t(i) * 4 + 0] = uint8_t(i * 7);
        pixels[size_t(i) * 4 + 1] = uint8_t(255 - i);
        pixels[size_t(i) * 4 + 2] = uint8_t(i * 3 + 64);
        pixels[size_t(i) * 4 + 3] = 255;
    }
    return pixels;
}

// ---------------------------------------------------------------------------
// The runner's frames

benchmark::State* g_state = nullptr;
int32_t g_warm = 0;
// What the GL device did over the timed frames of a run, by benchmark name.
struct FrameCounts {
    GLDeviceCounts start, end;
    int64_t frames = 0;
    double Per(int64_t GLDeviceCounts::*field) const {
        return frames > 0 ? double(end.*field - start.*field) / double(frames) : 0.0;
    }
};
std::map<std::string, FrameCounts> g_counts;
FrameCounts* g_counting = nullptr;

void EndGame() {
    ScriptValue code;
    code.InitUnset();
    code.SetReal(0);
    ScriptValue* args[1] = {&code};
    Game_EndWithExitCode(1, args);
}

// The clock's Begin Step: after the warm frames, one iteration a frame.
void ClockBeginStep(CInstance*, CInstance*) {
    if (g_warm > 0) {
        if (--g_warm == 0) GLGPUDevice_ReadCounts(Graphics_Device(), &g_counting->start);
        return;
    }
    if (g_state->KeepRunning()) return;
    GLGPUDevice_ReadCounts(Graphics_Device(), &g_counting->end);
    g_counting->frames = g_state->iterations();
    EndGame();
}

const ScriptTableEntry kRows[] = {{"tsl_Object_o_clock_Step_1", nullptr, ClockBeginStep}};

void FillLink(CodeLinkRecord* record) {
    record->codeCount = 1;
    record->functions = kRows;
}

std::string g_folder;

// Writes the game: a window-sized room with the clock and, when sprites is
// set, the 10,000 sprite instances on one instance layer.
bool WriteGame(const std::string& path, bool sprites) {
    GameDescription desc;
    desc.header.gameName = "bench";
    desc.header.projectName = "bench";
    desc.header.windowWidth = kWindowW;
    desc.header.windowHeight = kWindowH;
    desc.header.gameSpeed = 1000000.0f;
    desc.codeNames = {kRows[0].name};

    ResourceSections res;
    TexturePageDesc page;
    page.name = "page";
    const std::vector<uint8_t> pixels = SpritePixels();
    if (!Png_EncodeRGBA(pixels.data(), kSize, kSize, &page.image)) return false;
    desc.texturePages.push_back(page);
    TextureRegionDesc region;
    region.name = "s_quad_0";
    region.width = region.targetWidth = region.fullWidth = kSize;
    region.height = region.targetHeight = region.fullHeight = kSize;
    region.page = "page";
    desc.textureRegions.push_back(region);
    SpriteDesc sprite;
    sprite.name = "s_quad";
    sprite.width = sprite.height = kSize;
    sprite.bboxRight = sprite.bboxBottom = kSize - 1;
    sprite.xOrigin = sprite.yOrigin = kSize / 2;
    sprite.frames = {region.name};
    sprite.masks.emplace_back(size_t((kSize + 7) / 8) * kSize, 0xff);
    res.sprites.push_back(sprite);

    ObjectDesc clock;
    clock.name = "o_clock";
    clock.visible = false;
    ObjectEventDesc beginStep;
    beginStep.type = 3;
    beginStep.subtype = 1;
    beginStep.code = CodeRef(kRows[0].name);
    clock.events.push_back(beginStep);
    res.objects.push_back(clock);
    ObjectDesc quad;
    quad.name = "o_quad";
    quad.sprite = ResourceRef("s_quad");
    res.objects.push_back(quad);

    RoomDesc room;
    room.name = "r_bench";
    room.width = kWindowW;
    room.height = kWindowH;
    room.roomFormat = 2;
    room.flags = kRoomFlagClearDisplayBuffer;
    RoomLayerDesc layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = kLayerTypeInstances;
    int32_t id = int32_t(desc.header.lastInstanceId);
    RoomInstanceDesc clockInstance;
    clockInstance.object = ResourceRef("o_clock");
    clockInstance.id = ++id;
    room.instances.push_back(clockInstance);
    layer.instanceIds.push_back(clockInstance.id);
    for (int32_t i = 0; sprites && i < kSprites; ++i) {
        RoomInstanceDesc instance;
        instance.object = ResourceRef("o_quad");
        instance.x = int32_t(QuadX(i));
        instance.y = int32_t(QuadY(i));
        instance.angle = QuadAngle(i);
        instance.id = ++id;
        room.instances.push_back(instance);
        layer.instanceIds.push_back(instance.id);
    }
    room.layers.push_back(layer);
    res.rooms.push_back(room);
    desc.header.roomOrder = {"r_bench"};

    AddResourceSections(desc, res);
    std::string errors;
    if (!WriteGameDataFile(desc, path, &errors)) {
        std::fprintf(stderr, "the game could not be written: %s\n", errors.c_str());
        return false;
    }
    return true;
}

// Runs the game in an SDL window on the GL device until the iterations are done.
// `name`: the benchmark's, which keys what the device did (g_counts).
void RunGame(benchmark::State& state, bool sprites, const std::string& name) {
    const std::string path = g_folder + (sprites ? "/sprites.win" : "/empty.win");
    if (!WriteGame(path, sprites)) {
        state.SkipWithError("the game could not be written");
        return;
    }
    SDLRunnerWindow window;
    RunnerDisplayPlatform platform;
    platform.window = &window;
    platform.factory = GLGPUDevice_FactoryWithAdapter;
    platform.desktopMode = SDLDesktop_Mode;
    Runner_SetDisplayPlatform(&platform);
    SDLPlatform_InstallQueries(true);

    g_state = &state;
    g_warm = kWarmFrames;
    g_counting = &g_counts[name];
    const std::string debugLog = g_folder + "/debug.log";
    std::vector<std::string> args = {"runner", "-game", path, "-debugoutput", debugLog};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // What the run prints goes to a file, so the table stays readable.
    std::fflush(nullptr);
    const int savedOut = ::dup(1);
    const int fd = ::open((g_folder + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::close(fd);
    const int code = Runner_Main(int(args.size()), argv.data(), FillLink);
    std::fflush(nullptr);
    ::dup2(savedOut, 1);
    ::close(savedOut);
    g_state = nullptr;
    g_counting = nullptr;

    Runner_SetDisplayPlatform(nullptr);
    SDLPlatform_InstallQueries(false);
    window.Destroy();
    if (code != 0 || state.iterations() == 0) state.SkipWithError("the game did not run its frames");
}

void BM_RunnerSprites(benchmark::State& state, const std::string& name) { RunGame(state, true, name); }
void BM_RunnerSpritesGeneral(benchmark::State& state, const std::string& name) {
    GLGPUDevice_UseSoftwarePaths(false);
    RunGame(state, true, name);
    GLGPUDevice_UseSoftwarePaths(true);
}
void BM_RunnerEmpty(benchmark::State& state, const std::string& name) { RunGame(state, false, name); }

// ---------------------------------------------------------------------------
// SDL's renderer

struct SDLWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDLWindow() {
        window = SDL_CreateWindow("bench", 0, 0, kWindowW, kWindowH, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
        texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSize,
                                               kSize)
                           : nullptr;
        if (texture) {
            const std::vector<uint8_t> pixels = SpritePixels();
            SDL_UpdateTexture(texture, nullptr, pixels.data(), kSize * 4);
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
    }
    ~SDLWindow() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
    }
    SDLWindow(const SDLWindow&) = delete;
    SDLWindow& operator=(const SDLWindow&) = delete;
    const char* Name() const {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        return info.name ? info.name : "";
    }
};

// The quads' corners from the instances' places and angles, as a game would
// work them out each frame: turned counter-clockwise about the centre.
void WriteQuads(std::vector<SDL_Vertex>& vertices) {
    const SDL_Color white = {255, 255, 255, 255};
    const float h = kSize / 2.0f;
    const float cornerX[4] = {-h, h, h, -h}, cornerY[4] = {-h, -h, h, h};
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    SDL_Vertex* out = vertices.data();
    for (int32_t i = 0; i < kSprites; ++i, out += 4) {
        const float x = QuadX(i), y = QuadY(i), a = QuadAngle(i);
        float c = 1.0f, s = 0.0f;
        if (a != 0.0f) {
            const float r = a * float(M_PI / 180.0);
            c = std::cos(r);
            s = std::sin(r);
        }
        for (int k = 0; k < 4; ++k) {
            out[k].position = {x + cornerX[k] * c + cornerY[k] * s, y - cornerX[k] * s + cornerY[k] * c};
            out[k].color = white;
            out[k].tex_coord = {u[k], v[k]};
        }
    }
}

// The quads in SDL_RenderGeometry calls of `quadsPerCall` each (all in one call when 0).
void SDLGeometry(benchmark::State& state, int32_t quadsPerCall) {
    SDLWindow w;
    if (!w.texture) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::vector<SDL_Vertex> vertices(size_t(kSprites) * 4);
    std::vector<int> indices(size_t(kSprites) * 6);
    for (int32_t i = 0; i < kSprites; ++i) {
        const int b = i * 4;
        const int quad[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
        for (int k = 0; k < 6; ++k) indices[size_t(i) * 6 + size_t(k)] = quad[k];
    }
    for (int32_t f = 0; f < kWarmFrames; ++f) {
        SDL_RenderClear(w.renderer);
        SDL_RenderPresent(w.renderer);
    }
    for (auto _ : state) {
        SDL_PumpEvents();
        WriteQuads(vertices);
        SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
        SDL_RenderClear(w.renderer);
        const int32_t run = quadsPerCall > 0 ? quadsPerCall : kSprites;
        for (int32_t first = 0; first < kSprites; first += run) {
            const int32_t n = std::min(run, kSprites - first);
            // Each call's indices count from its own first vertex.
            SDL_RenderGeometry(w.renderer, w.texture, vertices.data() + size_t(first) * 4, n * 4, indices.data(),
                               n * 6);
        }
        SDL_RenderPresent(w.renderer);
    }
    state.SetLabel(w.Name());
}
void BM_SDLRenderGeometry(benchmark::State& state) { SDLGeometry(state, 0); }
void BM_SDLRenderGeometry128(benchmark::State& state) { SDLGeometry(state, 128); }

void BM_SDLEmpty(benchmark::State& state) {
    SDLWindow w;
    if (!w.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (int32_t f = 0; f < kWarmFrames; ++f) {
        SDL_RenderClear(w.renderer);
        SDL_RenderPresent(w.renderer);
    }
    for (auto _ : state) {
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
        SDL_RenderClear(w.renderer);
        SDL_RenderPresent(w.renderer);
    }
    state.SetLabel(w.Name());
}

// An SDL frame that only presents, as the runner's empty frame does.
void BM_SDLPresent(benchmark::State& state) {
    SDLWindow w;
    if (!w.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (int32_t f = 0; f < kWarmFrames; ++f) SDL_RenderPresent(w.renderer);
    for (auto _ : state) {
        SDL_PumpEvents();
        SDL_RenderPresent(w.renderer);
    }
    state.SetLabel(w.Name());
}

// The seven in the order they run within a round, each runner case before its baselines.
struct Case {
    const char* name;
    int32_t frames;
    void (*runner)(benchmark::State&, const std::string&);
    void (*sdl)(benchmark::State&);
};
const Case kCases[] = {
    {"BM_RunnerSprites", kSpriteFrames, BM_RunnerSprites, nullptr},
    {"BM_SDLRenderGeometry", kSpriteFrames, nullptr, BM_SDLRenderGeometry},
    {"BM_RunnerSpritesGeneral", kSpriteFrames, BM_RunnerSpritesGeneral, nullptr},
    {"BM_SDLRenderGeometry128", kSpriteFrames, nullptr, BM_SDLRenderGeometry128},
    {"BM_RunnerEmpty", kEmptyFrames, BM_RunnerEmpty, nullptr},
    {"BM_SDLEmpty", kEmptyFrames, nullptr, BM_SDLEmpty},
    {"BM_SDLPresent", kEmptyFrames, nullptr, BM_SDLPresent},
};

std::string RoundName(const char* name, int32_t round) { return std::string(name) + "/round:" + std::to_string(round); }

}  // namespace

int main(int argc, char** argv) {
    const int32_t rounds = TakeRounds(&argc, argv, 3);
    std::string folder = std::string(Platform_FindTempFolder()) + "/bench_runner_gl.XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    g_folder = folder;
    // The video subsystem stays up for the whole program, so each run's
    // window finds the driver loaded.
    const bool display = benchgl::CanOpenGlWindow(true);
    if (display) {
        for (int32_t round = 1; round <= rounds; ++round)
            for (const Case& c : kCases) {
                const std::string name = RoundName(c.name, round);
                benchmark::internal::Benchmark* b =
                    c.runner ? benchmark::RegisterBenchmark(name.c_str(),
                                                            [c, name](benchmark::State& s) { c.runner(s, name); })
                             : benchmark::RegisterBenchmark(name.c_str(), c.sdl);
                b->Iterations(c.frames)->Unit(benchmark::kMicrosecond);
            }
    } else {
        std::printf("nothing run: no display with GL 3.3 core could be opened (%s)\n", SDL_GetError());
    }
    const int rc = RunBenchmarks(argc, argv, [rounds](const RatioReporter& r) {
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf("\nThe software rasterizer's threads: %s; %d round%s.\n",
                    threads && *threads ? threads : "the driver's own count (LP_NUM_THREADS unset)", rounds,
                    rounds == 1 ? "" : "s");
        // Frame rates: the baseline's frame time over ours, round by round,
        // so above 1 is faster.
        const auto rate = [&r, rounds](const char* label, const char* ours, const char* theirs, double goal) {
            std::vector<double> rates;
            for (int32_t round = 1; round <= rounds; ++round) {
                const double t = r.FamilyTime(RoundName(ours, round));
                const double baseline = r.FamilyTime(RoundName(theirs, round));
                if (t > 0 && baseline > 0) rates.push_back(baseline / t);
            }
            if (rates.empty()) return;
            const Spread x = SpreadOf(rates);
            // What the runner's frame asked of the device, in the median round's run.
            std::vector<const FrameCounts*> frames;
            for (int32_t round = 1; round <= rounds; ++round) {
                auto it = g_counts.find(RoundName(ours, round));
                if (it != g_counts.end() && it->second.frames > 0) frames.push_back(&it->second);
            }
            std::string device;
            if (!frames.empty()) {
                const FrameCounts& f = *frames[frames.size() / 2];
                char text[256];
                std::snprintf(text, sizeof text,
                              "; a runner frame: passes %.2f, clears %.2f, draws %.1f, pixels %.0f, maps %.1f, "
                              "binds %.2f",
                              f.Per(&GLDeviceCounts::passes), f.Per(&GLDeviceCounts::clears),
                              f.Per(&GLDeviceCounts::draws),
                              f.Per(&GLDeviceCounts::clearPixels) + f.Per(&GLDeviceCounts::copyPixels),
                              f.Per(&GLDeviceCounts::maps), f.Per(&GLDeviceCounts::targetChanges));
                device = text;
            }
            char goalText[64] = "";
            if (goal > 0)
                std::snprintf(goalText, sizeof goalText, "; goal >= %.2f%s", goal, x.median >= goal ? "" : ", missed");
            std::printf("frame rate %s = %.3f (least %.3f, greatest %.3f%s)%s\n", label, x.median, x.min, x.max, goalText,
                        device.c_str());
        };
        rate("10,000 sprites, runner / SDL_RenderGeometry", "BM_RunnerSprites", "BM_SDLRenderGeometry", 1.0);
        rate("10,000 sprites on the general paths, runner / SDL_RenderGeometry in 128-quad calls",
             "BM_RunnerSpritesGeneral", "BM_SDLRenderGeometry128", 1.0);
        // The goal is against the frame that does what the runner's does:
        // the runner's empty frame clears nothing, the clearing one's does.
        rate("empty room, runner / SDL clear and present", "BM_RunnerEmpty", "BM_SDLEmpty", 0.0);
        rate("empty room, runner / SDL present only", "BM_RunnerEmpty", "BM_SDLPresent", 1.0);
    });
    if (display) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::error_code error;
    std::filesystem::remove_all(g_folder, error);
    return rc;
}
