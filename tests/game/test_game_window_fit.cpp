// The picture after Alt+Enter and after a resize from outside: the generated
// game in a real GL window on an X server of the test's own (1600 x 1000, no
// window manager), in a level of the swamp with the HUD and the player. From
// a fresh save (fitted fullscreen), through the whole-number fullscreen and
// each window mode, Alt+Enter (the key event through SDL's queue, as the
// keyboard gives it) takes the window to fullscreen and back, and once the
// window is resized over a connection of the test's own, as a window manager
// resizes it. After each change, once the window has settled, the
// application surface's draw, the GUI layer and the screen's own pixels put
// the picture's four corners where the fitted rule places them for the
// window's size (the scale min(W / 480, H / 270), or the whole-number scale
// in fullscreen with that mode chosen, and the picture centred); the player
// and the HUD lie inside the window; the game has neither sized nor moved
// the window itself; and the display option keeps the value chosen. On the
// test command's own X server, from a fresh save through the menus by key
// presses, the window stays on the screen after the display option and
// Alt+Enter twice. On servers of the test's own, with and without a window
// manager, a window the display option asks for in the frame the display
// goes fullscreen keeps its size, whole on the screen, though the window
// system reports the fullscreen's size after it; and a window another client
// destroys ends the game in order, its save written. Alt+Enter held as a
// person holds it, keys through the server's test extension with and without
// a window manager, switches only the display: on the Display entry, the
// death screen, the pause menu's Quit and at a shop's keeper with its prompt
// shown. Each wait for the window settles once a round trip to the X server
// leaves no change of it to read, within a bound of frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "engine/draw/FrameDraw.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/WindowState.h"
#include "engine/object/Instance.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/AltEnterSupport.h"
#include "tests/game/PlayedRunSupport.h"
#include "tests/game/ProcessSignals.h"
#include "tests/game/WindowRunSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/run/LoadingStateSupport.h"
#include "tests/host/gl_game/XServerWatch.h"

namespace windowfit {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr int32_t kScreenW = 1600, kScreenH = 1000;
constexpr double kPictureW = 480, kPictureH = 270;

enum class Act { kAltEnter, kChoose, kResize };
struct Step {
    const char* name;
    Act act;
    bool asChosen;        // it ends at the window the display option set
    double value = 0;     // kChoose: the display value chosen
    int32_t w = 0, h = 0;  // kResize: the size given from outside
};
// One run goes through them in order. A fresh save starts in the fitted
// fullscreen (display value 0).
const Step kSteps[] = {
    {"fitted fullscreen to a window", Act::kAltEnter, false},
    {"that window back to fullscreen", Act::kAltEnter, true},
    {"whole-number fullscreen chosen", Act::kChoose, true, 1},
    {"whole-number fullscreen to a window", Act::kAltEnter, false},
    {"that window back to whole-number fullscreen", Act::kAltEnter, true},
    {"window at scale 1 chosen", Act::kChoose, true, 2},
    {"window at scale 1 to fullscreen", Act::kAltEnter, false},
    {"fullscreen back to the window at scale 1", Act::kAltEnter, true},
    {"window at scale 2 chosen", Act::kChoose, true, 3},
    {"window at scale 2 to fullscreen", Act::kAltEnter, false},
    {"fullscreen back to the window at scale 2", Act::kAltEnter, true},
    {"window at scale 3 chosen", Act::kChoose, true, 4},
    {"window at scale 3 to fullscreen", Act::kAltEnter, false},
    {"fullscreen back to the window at scale 3", Act::kAltEnter, true},
    {"largest window chosen", Act::kChoose, true, 5},
    {"largest window to fullscreen", Act::kAltEnter, false},
    {"fullscreen back to the largest window", Act::kAltEnter, true},
    {"window at scale 2 chosen again", Act::kChoose, true, 3},
    {"window at scale 2 resized from outside", Act::kResize, false, 0, 1200, 700},
    {"resized window to fullscreen", Act::kAltEnter, false},
    {"fullscreen back to the resized window", Act::kAltEnter, false},
};

// --- In the child ----------------------------------------------------------

// The game's own calls that size, move or switch the window after a step's
// act: the display option's own calls, made as a value is chosen, are not counted.
int32_t g_windowCalls = 0;
bool g_counting = false;
struct WindowCall {
    const char* name;
    BuiltinRoutine original;
};
WindowCall g_windowBuiltins[] = {{"window_set_size", nullptr},       {"window_set_position", nullptr},
                                 {"window_set_rectangle", nullptr},  {"window_center", nullptr},
                                 {"window_set_fullscreen", nullptr}};
template <size_t N>
void CountedWindowCall(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    if (g_counting) ++g_windowCalls;
    g_windowBuiltins[N].original(result, self, other, argc, args);
}
constexpr BuiltinRoutine kCounted[] = {&CountedWindowCall<0>, &CountedWindowCall<1>, &CountedWindowCall<2>,
                                       &CountedWindowCall<3>, &CountedWindowCall<4>};

// A key event in SDL's queue, as the keyboard gives it, with the modifiers held.
void PushKeyEvent(Uint32 type, SDL_Scancode code, Uint16 mod) {
    SDL_Window* window = GLGPUDevice_Window();
    if (!window) return;
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}
// Alt+Enter as the keyboard gives it: Alt down, Enter down and up, Alt up.
void PushAltEnter() {
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE);
}

struct Box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    void Add(double ax, double ay, double bx, double by) {
        x0 = std::min({x0, ax, bx});
        y0 = std::min({y0, ay, by});
        x1 = std::max({x1, ax, bx});
        y1 = std::max({y1, ay, by});
    }
    std::string Text() const {
        return Empty() ? "none" : Num(x0) + " " + Num(y0) + " " + Num(x1) + " " + Num(y1);
    }
};

// A sprite drawn at (x, y) with the scales: its box in the space it was drawn in.
bool SpriteBox(double sprite, double x, double y, double xs, double ys, Box* box) {
    CSprite* s = sprite >= 0 ? Sprite_Get(int32_t(sprite)) : nullptr;
    if (!s || s->width <= 0 || s->height <= 0) return false;
    box->Add(x - s->xOrigin * xs, y - s->yOrigin * ys, x + (s->width - s->xOrigin) * xs,
             y + (s->height - s->yOrigin) * ys);
    return true;
}

// --- One frame driver for the tours below ----------------------------------

// After a round trip to the server on SDL's connection with no change of the
// window left to read (the window system's late reports are read by then):
// the window as the server has it is viewable and is the engine's and the
// display's, fullscreen or not as asked (where asked; at the screen's size
// when fullscreen), and nothing is left for the display to do.
bool WindowSettled(CInstance* c, std::optional<bool> fullscreen = std::nullopt) {
    if (!xwatch::NoConfigurePending(GLGPUDevice_Window())) return false;
    int32_t rect[4] = {};
    bool viewable = false;
    if (!xwatch::ServerRect(xwatch::WindowOf(GLGPUDevice_Window()), rect, &viewable) || !viewable) return false;
    const DisplayDevice& d = Graphics_Display();
    if (d.resetCountdown != 0 || d.pendingWidth >= 0) return false;
    const int32_t w = int32_t(Call(c, "window_get_width", {})), h = int32_t(Call(c, "window_get_height", {}));
    if (rect[2] != w || rect[3] != h || d.windowWidth != w || d.windowHeight != h) return false;
    if (!fullscreen) return true;
    if (Window_GetFullscreen() != *fullscreen || d.fullscreenWanted != *fullscreen) return false;
    int32_t sw = 0, sh = 0;
    return !*fullscreen || (xwatch::ScreenSize(&sw, &sh) && w == sw && h == sh);
}

// Runs a tour's steps in order, one look a frame: before each frame, once
// the controller and the game's window are there and the frames the last
// step asked to wait are over, the current step looks and says whether it
// is done; the next one looks from the next frame on. A step not done within
// its bound of frames ends the run, reported as failed with what the window
// was; the last step done ends it too.
class FrameDriver {
public:
    using Step = std::function<bool(CInstance* c)>;
    static constexpr int32_t kBound = 900;
    explicit FrameDriver(gameharness::GameHarness& harness) : h(harness) {}

    void Then(std::string name, Step step, int32_t bound = kBound) {
        steps_.push_back({std::move(name), std::move(step), bound});
    }
    void Tick() {
        CInstance* c = controllerstep::Controller();
        if (!c || !GLGPUDevice_Window() || at_ >= steps_.size()) return;
        const int32_t frame = h.FramesStarted();
        if (since_ < 0) since_ = frame;
        if (wait_ > 0) {
            --wait_;
            return;
        }
        const Entry& step = steps_[at_];
        if (step.look(c)) {
            since_ = frame;
            if (++at_ == steps_.size()) h.FinishAfterThisFrame();
            return;
        }
        if (frame - since_ <= step.bound) return;
        int32_t rect[4] = {};
        bool viewable = false;
        xwatch::ServerRect(xwatch::WindowOf(GLGPUDevice_Window()), rect, &viewable);
        const DisplayDevice& d = Graphics_Display();
        h.Report("failed = " + step.name + " did not come: server " + Num(rect[2]) + "x" + Num(rect[3]) +
                 (viewable ? "" : " unmapped") + ", window_get " + Num(Call(c, "window_get_width", {})) + "x" +
                 Num(Call(c, "window_get_height", {})) + " fullscreen " + Num(Window_GetFullscreen()) + ", display " +
                 Num(d.windowWidth) + "x" + Num(d.windowHeight) + " countdown " + Num(d.resetCountdown) +
                 " pending " + Num(d.pendingWidth) + (seen ? "; " + seen() : std::string()));
        h.FinishAfterThisFrame();
        at_ = steps_.size();
    }
    // The next look comes `frames` frames later.
    void Wait(int32_t frames) { wait_ = frames; }
    // A key the game reads, pressed in the next frame and let go in the one
    // after; the next look comes `pause` frames later (Enter's: 20).
    void Press(int32_t key, int32_t pause = -1) {
        const int32_t next = h.FramesStarted() + 1;
        h.KeyDown(next, key);
        h.KeyUp(next + 1, key);
        wait_ = pause >= 0 ? pause : key == played_run_test::kEnter ? 20 : 8;
    }
    gameharness::GameHarness& h;
    // What else a failed step reports, if anything.
    std::function<std::string()> seen;

private:
    struct Entry {
        std::string name;
        Step look;
        int32_t bound;
    };
    std::vector<Entry> steps_;
    size_t at_ = 0;
    int32_t wait_ = 0, since_ = -1;
};

class Tour {
public:
    explicit Tour(loadingtest::LoadingRun& run) : run_(run), h_(run.harness) {}

    // Before each frame, once the level has been handed over.
    void Tick(CInstance* c) {
        const int32_t frame = h_.FramesStarted();
        if (ready_ < 0) {
            const bool playing = script::Eq(script::Get(c, var::state), runstatetest::kGameState) &&
                                 script::Eq(script::Get(c, var::loading), 0) &&
                                 script::Eq(script::GetGlobal(var::can_pause), 1) && Player();
            if (playing) ready_ = frame;
            return;
        }
        if (frame < ready_ + 60) return;
        if (at_ >= std::size(kSteps)) {
            h_.FinishAfterThisFrame();
            return;
        }
        const Step& step = kSteps[at_];
        if (phase_ == kAct) {
            Act(c, step);
            phase_ = kSettle;
            since_ = frame;
            return;
        }
        const std::string key = std::string("case ") + step.name + " ";
        if (phase_ == kSettle) {
            if (Settled(c, step)) {
                phase_ = kLook;
                since_ = frame;
            } else if (frame - since_ > 1500) {
                h_.Report(key + "failed = the window did not settle: " + Seen(c));
                Next();
            }
            return;
        }
        // The screen shows the frame presented last: look until it shows the
        // picture where the frame drew it, each look after a round trip to
        // the server (which carries a present out after it returns).
        const Look look = LookAt(c, frame - 1);
        const bool shown = !look.surface.Empty() && std::fabs(look.shown.x0 - look.surface.x0) <= 2 &&
                           std::fabs(look.shown.y0 - look.surface.y0) <= 2 &&
                           std::fabs(look.shown.x1 - look.surface.x1) <= 2 &&
                           std::fabs(look.shown.y1 - look.surface.y1) <= 2;
        if (!shown && frame - since_ < 120) {
            xwatch::SyncWith(GLGPUDevice_Window());
            return;
        }
        h_.Report(key + "window = " + look.window);
        h_.Report(key + "value = " + Num(script::GetGlobal(var::menu_general_index, 0)));
        h_.Report(key + "calls = " + Num(g_windowCalls));
        h_.Report(key + "wscale = " + Num(script::Get(c, var::wscale)));
        h_.Report(key + "surface = " + look.surface.Text());
        h_.Report(key + "gui = " + look.gui.Text());
        h_.Report(key + "shown = " + look.shown.Text());
        h_.Report(key + "player = " + look.player.Text());
        h_.Report(key + "hud = " + look.hud.Text());
        Next();
    }
    // The frame's draw records are read before the next frame, then let go.
    void MarkGui(CInstance*) { guiFrom_ = h_.draws.size(); }
    void Forget() {
        h_.draws.clear();
        guiFrom_ = SIZE_MAX;
    }

private:
    enum Phase { kAct, kSettle, kLook };
    struct Look {
        std::string window;
        Box surface, gui, shown, player, hud;
    };

    CInstance* Player() const {
        const double id = run_.generatorIds.empty() ? -1 : run_.generatorIds[0];
        return id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr;
    }
    static uint64_t XWindow() { return xwatch::WindowOf(GLGPUDevice_Window()); }

    void Act(CInstance* c, const Step& step) {
        g_windowCalls = 0;
        fullscreen_ = Call(c, "window_get_fullscreen", {}) > 0.5;
        if (step.act == Act::kChoose) {
            // As the options page applies a display value the player picks.
            script::SetGlobal(var::menu_general_index, step.value, 0);
            script::ScriptReal(c, c, game::row::SwitchOptionsVars, 0.0);
            fullscreen_ = step.value < 1.5;
            g_counting = true;
            return;
        }
        g_counting = true;
        if (step.act == Act::kAltEnter) {
            PushAltEnter();
            fullscreen_ = !fullscreen_;
        } else if (!xwatch::ResizeWindow(XWindow(), step.w, step.h)) {
            h_.Report(std::string("case ") + step.name + " failed = the X server did not take the resize");
        }
    }
    // The window settled as the step leaves it, at the size given from outside after a resize.
    bool Settled(CInstance* c, const Step& step) const {
        if (!WindowSettled(c, fullscreen_)) return false;
        return step.act != Act::kResize ||
               (Call(c, "window_get_width", {}) == step.w && Call(c, "window_get_height", {}) == step.h);
    }
    std::string Seen(CInstance* c) const {
        int32_t rect[4] = {};
        bool viewable = false;
        xwatch::ServerRect(XWindow(), rect, &viewable);
        const DisplayDevice& d = Graphics_Display();
        return "server " + Num(rect[2]) + "x" + Num(rect[3]) + (viewable ? "" : " unmapped") + ", window_get " +
               Num(Call(c, "window_get_width", {})) + "x" + Num(Call(c, "window_get_height", {})) + " fullscreen " +
               Num(Call(c, "window_get_fullscreen", {})) + ", display " + Num(d.windowWidth) + "x" +
               Num(d.windowHeight) + " countdown " + Num(d.resetCountdown) + " pending " + Num(d.pendingWidth);
    }
    void Next() {
        g_counting = false;
        ++at_;
        phase_ = kAct;
    }

    Look LookAt(CInstance* c, int32_t frame) const {
        Look look;
        const double w = Call(c, "window_get_width", {}), hh = Call(c, "window_get_height", {});
        look.window = Num(w) + " " + Num(hh) + " " + Num(Call(c, "window_get_fullscreen", {}));
        // Where the Post-Draw drew the application surface.
        const double surface = script::Get(c, var::application_surface);
        double ox = 0, oy = 0, sx = 0, sy = 0;
        for (const gameharness::DrawCall& d : h_.draws) {
            if (d.frame != frame || d.function != "draw_surface_ext" || d.numbers.size() < 5 || d.numbers[0] != surface)
                continue;
            ox = d.numbers[1];
            oy = d.numbers[2];
            sx = d.numbers[3];
            sy = d.numbers[4];
            look.surface.Add(ox, oy, ox + kPictureW * sx, oy + kPictureH * sy);
        }
        // The GUI layer as the frame draw lays it: maximised at the game's scale and offset.
        const FrameState& f = Frame_State();
        const double gx = double(f.guiOffsetX), gy = double(f.guiOffsetY);
        if (f.guiMaximise) look.gui.Add(gx, gy, gx + kPictureW * f.guiMaxScaleX, gy + kPictureH * f.guiMaxScaleY);
        // The player's sprite in the room, through the surface's place on the window.
        const double camera = Call(c, "view_get_camera", {0});
        script::Value matrix, tx, ty;
        controllerstep::CallValue(c, "camera_get_view_mat", {camera}, matrix);
        script::Builtin(c, c, tx, game::builtin::array_get, matrix, 12);
        script::Builtin(c, c, ty, game::builtin::array_get, matrix, 13);
        const double vx = -tx.Real() - kPictureW / 2, vy = -ty.Real() - kPictureH / 2;
        Box room;
        if (CInstance* p = Player();
            p && SpriteBox(script::Get(p, var::sprite_index), script::Get(p, var::x), script::Get(p, var::y),
                           script::Get(p, var::image_xscale), script::Get(p, var::image_yscale), &room))
            look.player.Add(ox + (room.x0 - vx) * sx, oy + (room.y0 - vy) * sy, ox + (room.x1 - vx) * sx,
                            oy + (room.y1 - vy) * sy);
        // The HUD: the controller's sprites in its GUI draw, through the GUI layer.
        for (size_t k = guiFrom_; f.guiMaximise && k < h_.draws.size(); ++k) {
            const gameharness::DrawCall& d = h_.draws[k];
            if (d.frame != frame || d.instance != c->id || d.target >= 0 || d.numbers.size() < 4) continue;
            const bool ext = d.function == "draw_sprite_ext" && d.numbers.size() >= 6;
            if (d.function != "draw_sprite" && !ext) continue;
            Box gui;
            if (!SpriteBox(d.numbers[0], d.numbers[2], d.numbers[3], ext ? d.numbers[4] : 1, ext ? d.numbers[5] : 1,
                           &gui))
                continue;
            look.hud.Add(gx + gui.x0 * f.guiMaxScaleX, gy + gui.y0 * f.guiMaxScaleY, gx + gui.x1 * f.guiMaxScaleX,
                         gy + gui.y1 * f.guiMaxScaleY);
        }
        // What the screen shows over the window: the box of its pixels that are not black.
        int32_t sw = 0, sh = 0;
        std::vector<uint8_t> rgb;
        if (xwatch::GrabWindow(XWindow(), &sw, &sh, &rgb) && rgb.size() >= size_t(sw) * size_t(sh) * 3)
            for (int32_t y = 0; y < sh; ++y)
                for (int32_t x = 0; x < sw; ++x) {
                    const uint8_t* p = &rgb[(size_t(y) * size_t(sw) + size_t(x)) * 3];
                    if (p[0] + p[1] + p[2] > 24) look.shown.Add(x, y, x + 1, y + 1);
                }
        return look;
    }

    loadingtest::LoadingRun& run_;
    gameharness::GameHarness& h_;
    int32_t ready_ = -1, since_ = 0;
    size_t at_ = 0, guiFrom_ = SIZE_MAX;
    Phase phase_ = kAct;
    bool fullscreen_ = true;
};

// --- In the test -----------------------------------------------------------

struct Rect {
    double x0, y0, x1, y1;
};
// Where the fitted rule puts the picture in a window of w x h.
Rect Fitted(double w, double h, bool fullscreen, double value) {
    const double s = fullscreen && value == 1 ? std::min(std::floor(w / kPictureW), std::floor(h / kPictureH))
                                              : std::min(w / kPictureW, h / kPictureH);
    const double x = std::nearbyint((w - kPictureW * s) / 2), y = std::nearbyint((h - kPictureH * s) / 2);
    return {x, y, x + kPictureW * s, y + kPictureH * s};
}
// The window the display value sets on the test's screen, and its scale.
struct Chosen {
    bool fullscreen;
    double w, h, scale;
};
Chosen ChosenWindow(double value) {
    if (value == 0) return {true, kScreenW, kScreenH, std::min(kScreenW / kPictureW, kScreenH / kPictureH)};
    if (value == 1) return {true, kScreenW, kScreenH, 3};
    const double scale = value == 2 ? 1 : value == 3 ? 2 : 3;  // 5: the largest window here is at 3
    return {false, kPictureW * scale, kPictureH * scale, scale};
}

std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    std::istringstream in(text);
    for (double d; in >> d;) out.push_back(d);
    return out;
}
void ExpectNear(const std::vector<double>& got, const Rect& want, double within, const std::string& what) {
    ASSERT_EQ(got.size(), 4u) << what;
    EXPECT_NEAR(got[0], want.x0, within) << what;
    EXPECT_NEAR(got[1], want.y0, within) << what;
    EXPECT_NEAR(got[2], want.x1, within) << what;
    EXPECT_NEAR(got[3], want.y1, within) << what;
}
void ExpectInside(const std::vector<double>& got, const Rect& in, const std::string& what) {
    ASSERT_EQ(got.size(), 4u) << what << " was not drawn";
    EXPECT_GE(got[0], in.x0 - 1e-6) << what;
    EXPECT_GE(got[1], in.y0 - 1e-6) << what;
    EXPECT_LE(got[2], in.x1 + 1e-6) << what;
    EXPECT_LE(got[3], in.y1 + 1e-6) << what;
}

// Starts the test's own X server, from a fixture's SetUp so that the test's
// body runs only on it; where none can start, the test fails where GL is
// required and is skipped elsewhere.
void StartServer(xwatch::PrivateServer& server, bool withManager, int32_t width, int32_t height) {
    if (server.Start(withManager, width, height)) return;
    if (displaytest::RequireGL()) FAIL() << server.failure;
    GTEST_SKIP() << server.failure;
}

TEST(GameWindowFit, AfterAltEnterAndAResizeFromOutsideThePictureFitsTheWindow) {
    xwatch::PrivateServer server;
    if (!server.Start(false, kScreenW, kScreenH)) {
        if (displaytest::RequireGL()) FAIL() << server.failure;
        GTEST_SKIP() << server.failure;
    }
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.beforeLoad = [](int32_t, CInstance* c) { loadingtest::OrdinaryFirstLevel(c); };
    run.BuildLevelInGenerator();
    Tour tour(run);
    auto inner = run.before;
    run.before = [&](int32_t frame) {
        if (inner) inner(frame);
        if (CInstance* c = controllerstep::Controller(); c && frame > run.loadFrame) tour.Tick(c);
        tour.Forget();
    };
    run.harness.WatchEvent(game::event::o_MainController_Draw_64, [&](CInstance* c, CInstance*) { tour.MarkGui(c); });
    run.harness.beforeFirstRoom = [] {
        for (size_t n = 0; n < std::size(g_windowBuiltins); ++n)
            controllerstep::Replace(g_windowBuiltins[n].name, kCounted[n], &g_windowBuiltins[n].original);
    };
    windowrun::GLWindowHost host;
    run.harness.ShowIn(&host);
    // The run ends once every step has been looked at; the bound only stops a run that hangs.
    const int code = run.harness.RunInChild(gametest::GeneratedDataFile(), 20000);
    ASSERT_EQ(code, 0) << run.harness.output;
    const std::map<std::string, std::string> lines = controllerstep::Lines(run.harness.report);

    double value = 0;  // a fresh save's display value
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.name);
        const std::string key = std::string("case ") + step.name + " ";
        if (step.act == Act::kChoose) value = step.value;
        const auto failed = lines.find(key + "failed");
        if (failed != lines.end()) ADD_FAILURE() << failed->second;
        const auto window = lines.find(key + "window");
        if (window == lines.end()) {
            ADD_FAILURE() << "not looked at:\n" << run.harness.report;
            continue;
        }
        const std::vector<double> wh = Numbers(window->second);
        ASSERT_EQ(wh.size(), 3u) << window->second;
        const bool fullscreen = wh[2] > 0.5;
        const Rect want = Fitted(wh[0], wh[1], fullscreen, value);
        const Chosen chosen = ChosenWindow(value);
        const bool asChosen = fullscreen == chosen.fullscreen && wh[0] == chosen.w && wh[1] == chosen.h;
        // The window the option set keeps the option's own scale; every other
        // window is of another size than the option set.
        EXPECT_EQ(asChosen, step.asChosen) << window->second;
        if (asChosen) {
            EXPECT_NEAR(Numbers(lines.at(key + "wscale")).at(0), chosen.scale, 1e-6);
        }
        EXPECT_EQ(lines.at(key + "calls"), "0") << "the game sized, moved or switched the window itself";
        // The window keeps the size given from outside: the game does not size it back.
        if (step.act == Act::kResize) {
            EXPECT_EQ(window->second, Num(step.w) + " " + Num(step.h) + " 0");
        }
        EXPECT_EQ(lines.at(key + "value"), Num(value)) << "the display option lost its value";
        ExpectNear(Numbers(lines.at(key + "surface")), want, 1e-6, "the application surface's corners");
        ExpectNear(Numbers(lines.at(key + "gui")), want, 1, "the GUI layer's corners");
        ExpectNear(Numbers(lines.at(key + "shown")), want, 2, "the picture on the screen");
        const Rect inWindow{0, 0, wh[0], wh[1]};
        ExpectInside(Numbers(lines.at(key + "player")), inWindow, "the player");
        ExpectInside(Numbers(lines.at(key + "hud")), inWindow, "the HUD");
    }
}

// --- The window stays on the screen ----------------------------------------

// The display option, whether the game is fullscreen, and the screen's size,
// the window's rectangle and its top-level window's (a manager's frame) as
// the server has them.
void ReportWindow(gameharness::GameHarness& h, CInstance* c) {
    const uint64_t window = xwatch::WindowOf(GLGPUDevice_Window());
    int32_t rect[4] = {}, frame[4] = {}, sw = 0, sh = 0;
    bool viewable = false;
    xwatch::ServerRect(window, rect, &viewable);
    xwatch::TopLevelRect(window, frame);
    xwatch::ScreenSize(&sw, &sh);
    h.Report("display = " + Num(script::GetGlobal(var::menu_general_index, 0)));
    h.Report("fullscreen = " + Num(Call(c, "window_get_fullscreen", {})));
    h.Report("screen = " + Num(sw) + " " + Num(sh));
    h.Report("window = " + Num(rect[0]) + " " + Num(rect[1]) + " " + Num(rect[2]) + " " + Num(rect[3]));
    h.Report("frame = " + Num(frame[0]) + " " + Num(frame[1]) + " " + Num(frame[2]) + " " + Num(frame[3]));
}

// From the main page, by the menu's keys: Options, then its Video and audio page.
void ToVideoAndAudio(FrameDriver& d) {
    using script::Eq;
    using played_run_test::KeyToMainEntry;
    using played_run_test::MenuTakesKeys;
    const auto page = [] { return script::GetGlobal(var::menu_content); };
    d.Then("the main page's Options", [&d, page](CInstance* c) {
        if (Eq(page(), 1)) return true;
        if (MenuTakesKeys(c) && Eq(page(), 0)) d.Press(KeyToMainEntry(c, var::menu_main_options));
        return false;
    });
    d.Then("the options page's Video and audio", [&d, page](CInstance* c) {
        if (Eq(page(), 2)) return true;
        if (MenuTakesKeys(c) && Eq(page(), 1)) d.Press(KeyToMainEntry(c, var::menu_options_video_audio));
        return false;
    });
}

// From a fresh save on the test command's own X server, as a player does it:
// the main menu's Options, Video and audio, Enter once on Display (to the
// whole-number fullscreen), then twice Alt+Enter and, right after it, Enter
// on Display, which moves the display option on (to the window at scale 1,
// then 2): the window system reports the fullscreen's size to the window
// only after the option has sized the window anew, and the display restores
// the size with the window's corner kept. However those come, the window
// ends on the screen, whole.
void AltEnterTour(FrameDriver& d) {
    using script::Eq;
    using script::GetGlobal;
    using played_run_test::KeyToMainEntry;
    using played_run_test::MenuTakesKeys;
    const auto page = [] { return GetGlobal(var::menu_content); };
    ToVideoAndAudio(d);
    d.Then("Enter once on Display", [&d, page](CInstance* c) {
        if (!MenuTakesKeys(c) || !Eq(page(), 2)) return false;
        if (Eq(GetGlobal(var::menu_general_index, 0), 1)) return true;
        d.Press(KeyToMainEntry(c, var::menu_video_audio_display));
        return false;
    });
    // Alt+Enter, once the display has settled, and Enter on Display in the frames after it.
    for (const char* name : {"the first Alt+Enter and Enter", "the second Alt+Enter and Enter"})
        d.Then(name, [&d](CInstance* c) {
            if (!WindowSettled(c)) return false;
            PushAltEnter();
            d.Press(played_run_test::kEnter);
            d.Wait(10);
            return true;
        });
    d.Then("the last change carried out and nothing more to come", [&d](CInstance* c) {
        if (!WindowSettled(c)) return false;
        ReportWindow(d.h, c);
        return true;
    });
}

TEST(GameWindowFit, AfterTheDisplayOptionAndAltEnterTwiceTheWindowIsOnTheScreen) {
    if (!windowrun::DisplayNamed()) {
        if (displaytest::RequireGL()) FAIL() << "no display is named";
        GTEST_SKIP() << "no display is named";
    }
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    FrameDriver tour(h);
    AltEnterTour(tour);
    h.beforeFrame = [&](int32_t) { tour.Tick(); };
    windowrun::GLWindowHost host;
    h.ShowIn(&host);
    // The run ends once the window has been looked at; the bound only stops a run that hangs.
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 6000), 0) << h.output;
    const std::map<std::string, std::string> lines = controllerstep::Lines(h.report);
    ASSERT_EQ(lines.count("window"), 1u) << h.report << h.output;
    // The option went on with each Enter: the window at scale 2 last.
    EXPECT_EQ(lines.at("display"), "3");
    EXPECT_EQ(lines.at("fullscreen"), "0");
    const std::vector<double> screen = Numbers(lines.at("screen")), window = Numbers(lines.at("window"));
    ASSERT_EQ(screen.size(), 2u);
    ASSERT_EQ(window.size(), 4u);
    EXPECT_GE(window[0], 0) << h.report;
    EXPECT_GE(window[1], 0) << h.report;
    EXPECT_LE(window[0] + window[2], screen[0]) << h.report;
    EXPECT_LE(window[1] + window[3], screen[1]) << h.report;
}

// --- A late report of the fullscreen size -------------------------------

// On an X server of the test's own (1920 x 1080 or 1280 x 800, with no
// window manager or under twm), from a fresh save (fullscreen): the display
// option's window at scale 2 chosen as the options page applies a value the
// player picks; Alt+Enter to fullscreen; and in the frame the display goes
// fullscreen, that window chosen again, so the window system reports the
// fullscreen's size only after the request for the window. The window ends
// as the option sets it, not fullscreen and never at the fullscreen's size,
// and whole on the screen, its frame and title bar included.
struct ServerCase {
    const char* name;
    int32_t width, height;
    bool manager;
};
const ServerCase kServerCases[] = {
    {"At1920x1080", 1920, 1080, false},
    {"At1920x1080UnderTwm", 1920, 1080, true},
    {"At1280x800", 1280, 800, false},
    {"At1280x800UnderTwm", 1280, 800, true},
};
constexpr double kWindowAtScale2 = 3;

// As the options page applies the value the player picks.
void ChooseDisplay(CInstance* c, double value) {
    script::SetGlobal(var::menu_general_index, value, 0);
    script::ScriptReal(c, c, game::row::SwitchOptionsVars, 0.0);
}

struct LateReportTour {
    explicit LateReportTour(FrameDriver& d) {
        d.Then("the fresh save's fullscreen", [](CInstance* c) {
            if (!WindowSettled(c, true)) return false;
            ChooseDisplay(c, kWindowAtScale2);
            return true;
        });
        d.Then("the window the option sets", [](CInstance* c) {
            if (!WindowSettled(c, false)) return false;
            PushAltEnter();
            return true;
        });
        // Alt+Enter taken: the display goes fullscreen at this frame's
        // start, and its step chooses the window again.
        d.Then("the display going fullscreen", [this](CInstance*) {
            chooseInStep = Window_GetFullscreen() && Graphics_Display().resetCountdown == 1;
            return chooseInStep;
        });
        d.Then("the window chosen in the controller's step", [this](CInstance*) { return chosen; });
        d.Then("the window settled", [&d](CInstance* c) {
            if (!WindowSettled(c, false)) return false;
            ReportWindow(d.h, c);
            return true;
        });
    }
    // The controller's Step.
    void Step(gameharness::GameHarness& h, CInstance* c) {
        if (!chooseInStep) return;
        chooseInStep = false;
        h.Report(std::string("chosen as the display went fullscreen = ") +
                 (Graphics_Display().fullscreenWanted && Graphics_Display().resetCountdown == 0 ? "1" : "0"));
        ChooseDisplay(c, kWindowAtScale2);
        chosen = true;
    }
    bool chooseInStep = false, chosen = false;
};

class GameWindowLateReport : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override { StartServer(server_, GetParam().manager, GetParam().width, GetParam().height); }
    xwatch::PrivateServer server_;
};

TEST_P(GameWindowLateReport, AWindowAskedAsTheDisplayGoesFullscreenKeepsItsSize) {
    const ServerCase& k = GetParam();
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    FrameDriver driver(h);
    LateReportTour tour(driver);
    h.beforeFrame = [&](int32_t) { driver.Tick(); };
    h.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance* c, CInstance*) { tour.Step(h, c); });
    windowrun::GLWindowHost host;
    h.ShowIn(&host);
    // The run ends once the window has been looked at; the bound only stops a run that hangs.
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 6000), 0) << h.output;
    const std::map<std::string, std::string> lines = controllerstep::Lines(h.report);
    ASSERT_EQ(lines.count("failed"), 0u) << h.report;
    ASSERT_EQ(lines.count("window"), 1u) << h.report << h.output;
    EXPECT_EQ(lines.at("chosen as the display went fullscreen"), "1");
    EXPECT_EQ(lines.at("display"), Num(kWindowAtScale2));
    EXPECT_EQ(lines.at("fullscreen"), "0");
    EXPECT_EQ(lines.at("screen"), Num(k.width) + " " + Num(k.height));
    const std::vector<double> window = Numbers(lines.at("window")), frame = Numbers(lines.at("frame"));
    ASSERT_EQ(window.size(), 4u);
    ASSERT_EQ(frame.size(), 4u);
    // The option's window: the picture at scale 2.
    EXPECT_EQ(window[2], 2 * kPictureW) << h.report;
    EXPECT_EQ(window[3], 2 * kPictureH) << h.report;
    // Whole on the screen, frame and title bar included.
    EXPECT_GE(frame[0], 0) << h.report;
    EXPECT_GE(frame[1], 0) << h.report;
    EXPECT_LE(frame[0] + frame[2], k.width) << h.report;
    EXPECT_LE(frame[1] + frame[3], k.height) << h.report;
    if (k.manager) {
        EXPECT_LT(frame[1], window[1]) << "twm's title bar above the window";
    }
    std::printf("%s: window %s, frame %s\n", k.name, lines.at("window").c_str(), lines.at("frame").c_str());
}

INSTANTIATE_TEST_SUITE_P(Servers, GameWindowLateReport, ::testing::ValuesIn(kServerCases),
                         [](const ::testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

// --- A window larger than the display -----------------------------------

// On an X server of the test's own at 1280 x 800, with no window manager and
// under twm: the display option's window at scale 3 (1440 x 810, larger than
// the display) keeps that size, as the option gives it, but its frame's top
// edge, title bar and all, stays on the display, where the player can take
// hold of it.
constexpr double kWindowAtScale3 = 4;

// A test's name for whether twm runs on its server.
std::string ManagerName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("UnderTwm") : std::string("WithoutAManager");
}

// The server of this test and the held presses': 1280 x 800, with no
// window manager or under twm.
class OnA1280By800Server : public ::testing::TestWithParam<bool> {
protected:
    static constexpr int32_t kW = 1280, kH = 800;
    void SetUp() override { StartServer(server_, GetParam(), kW, kH); }
    xwatch::PrivateServer server_;
};

class GameWindowLargerThanTheDisplay : public OnA1280By800Server {};

TEST_P(GameWindowLargerThanTheDisplay, KeepsItsSizeAndItsTitleBarOnTheDisplay) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    FrameDriver driver(h);
    driver.Then("the fresh save's fullscreen", [](CInstance* c) {
        if (!WindowSettled(c, true)) return false;
        ChooseDisplay(c, kWindowAtScale3);
        return true;
    });
    driver.Then("the window the option sets", [&h](CInstance* c) {
        if (!WindowSettled(c, false)) return false;
        ReportWindow(h, c);
        return true;
    });
    h.beforeFrame = [&](int32_t) { driver.Tick(); };
    windowrun::GLWindowHost host;
    h.ShowIn(&host);
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 6000), 0) << h.output;
    const std::map<std::string, std::string> lines = controllerstep::Lines(h.report);
    ASSERT_EQ(lines.count("failed"), 0u) << h.report;
    ASSERT_EQ(lines.count("window"), 1u) << h.report << h.output;
    EXPECT_EQ(lines.at("display"), Num(kWindowAtScale3));
    const std::vector<double> window = Numbers(lines.at("window")), frame = Numbers(lines.at("frame"));
    ASSERT_EQ(window.size(), 4u);
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(window[2], 3 * kPictureW) << h.report;
    EXPECT_EQ(window[3], 3 * kPictureH) << h.report;
    // The frame's top edge on the display: at its top where there is no
    // frame; twm puts the frame where it takes the window's place to be.
    EXPECT_GE(frame[1], 0) << "the title bar above the display: " << h.report;
    EXPECT_LT(frame[1], GetParam() ? 40 : 1) << h.report;
    if (GetParam()) {
        EXPECT_LT(frame[1], window[1]) << "twm's title bar above the window";
    }
    std::printf("%s: window %s, frame %s\n", GetParam() ? "twm" : "no manager", lines.at("window").c_str(),
                lines.at("frame").c_str());
}

INSTANTIATE_TEST_SUITE_P(Managers, GameWindowLargerThanTheDisplay, ::testing::Bool(), ManagerName);

// --- Alt+Enter held as a person holds it -------------------------------

// The key and focus events the window gets, as SDL queues them.
struct KeyEvents {
    int32_t enterDowns = 0, focusLosses = 0, focusGains = 0, enterDownsAtGain = 0;
};
int KeepCount(void* data, SDL_Event* e) {
    KeyEvents& k = *static_cast<KeyEvents*>(data);
    if (e->type == SDL_KEYDOWN && e->key.keysym.scancode == SDL_SCANCODE_RETURN) ++k.enterDowns;
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) ++k.focusLosses;
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        ++k.focusGains;
        k.enterDownsAtGain = k.enterDowns;
    }
    return 1;
}

// Alt+Enter held through the X server's test extension as a person holds
// it, as a tour's steps. Alt and Enter go down. Alt is let go either as soon
// as Enter's key-down has reached the window (a person lets go of it a
// moment later), or only once the display has switched, the window has the
// focus again (twm takes it away for a moment as the display switches) and
// has received Enter's repeats since. Enter stays down until the display has
// switched, the focus has come back and the window has received its repeats
// since (and since Alt's release), and is then let go. Each wait is counted
// in the events the window gets, within a bound of frames that each wait for
// the server's next event. What the player sees before and after, the
// switches and the focus's losses are reported under the place's name.
class AltEnterHolds {
public:
    enum class AltUp { kOnceEnterIsDown, kAfterTheSwitch };
    static constexpr int32_t kRepeats = 5;  // Enter's repeats that the window receives at each hold
    static constexpr int32_t kHoldBound = 1500;  // frames, each waiting up to 20 ms for the server's next event
    using Look = std::function<std::string(CInstance* c)>;

    explicit AltEnterHolds(FrameDriver& d) : d_(d) {
        d.seen = [this] {
            return "Enter down " + Num(events_.enterDowns) + " times (" + Num(mark_) + " at the mark, " +
                   Num(events_.enterDownsAtGain) + " at the focus's return), the focus lost " +
                   Num(events_.focusLosses) + " and gained " + Num(events_.focusGains) + " times, has it " +
                   (HasFocus() ? "yes" : "no") + ", window " + Where();
        };
    }
    // The first step: the window's events counted from here on, the pointer
    // over the screen's middle, and the fresh save's fullscreen settled.
    void Start(int32_t screenW, int32_t screenH) {
        d_.Then("the fresh save's fullscreen, with the pointer over it", [this, screenW, screenH](CInstance* c) {
            if (!watching_) {
                SDL_AddEventWatch(KeepCount, &events_);
                watching_ = true;
                xwatch::MovePointer(screenW / 2, screenH / 2);
            }
            return WindowSettled(c, true);
        });
    }
    void Hold(const std::string& where, AltUp altUp, Look look = altentertest::What) {
        FrameDriver& d = d_;
        d.Then(where + ": Alt and Enter down", [this, where, look](CInstance* c) {
            d_.h.Report(where + " before = " + look(c));
            switchesAtPress_ = switches_;
            lossesAtPress_ = events_.focusLosses;
            pointerMovesAtPress_ = pointerMoves_;
            unfocused_ = 0;
            mark_ = events_.enterDowns;
            fullscreenAtPress_ = Window_GetFullscreen();
            altHeld_ = true;
            if (!xwatch::FakeKey("Alt_L", true) || !xwatch::FakeKey("Return", true))
                d_.h.Report("failed = the keys could not be pressed");
            return true;
        });
        if (altUp == AltUp::kOnceEnterIsDown)
            d.Then(where + ": Alt let go once Enter's key-down has come", [this](CInstance*) {
                AwaitServer();
                if (events_.enterDowns == mark_) return false;
                LetGoOfAlt();
                return true;
            }, kHoldBound);
        d.Then(where + ": held through the switch and the focus's return", [this](CInstance* c) {
            AwaitServer();
            if (switches_ == switchesAtPress_ || !WindowSettled(c)) return false;
            if (!HasFocus()) {
                // Where the manager leaves the focus nowhere after the switch,
                // the pointer goes out of the window and back, as a person's
                // hand gives it the focus under a manager whose focus follows it.
                if (++unfocused_ % 50 == 0) GiveFocusByPointer();
                return false;
            }
            if (!RepeatsSince(mark_)) return false;
            if (altHeld_)
                LetGoOfAlt();
            else
                xwatch::FakeKey("Return", false);
            return true;
        }, kHoldBound);
        if (altUp == AltUp::kAfterTheSwitch)
            d.Then(where + ": Enter held on", [this](CInstance*) {
                AwaitServer();
                if (!RepeatsSince(mark_)) return false;
                xwatch::FakeKey("Return", false);
                return true;
            }, kHoldBound);
        d.Then(where + ": settled", [this](CInstance* c) {
            if (!WindowSettled(c)) return false;
            d_.Wait(40);  // what a key would have started shows by then
            return true;
        });
        d.Then(where + ": looked at", [this, where, look](CInstance* c) {
            d_.h.Report(where + " after = " + look(c));
            d_.h.Report(where + " switches = " + Num(switches_ - switchesAtPress_));
            d_.h.Report(where + " display = " + (Window_GetFullscreen() != fullscreenAtPress_ ? "switched" : "kept"));
            d_.h.Report(where + " focus lost = " + Num(events_.focusLosses - lossesAtPress_));
            d_.h.Report(where + " pointer moved = " + Num(pointerMoves_ - pointerMovesAtPress_));
            return true;
        });
    }
    // Before each frame: the display's switches.
    void Observe() {
        const bool fullscreen = Window_GetFullscreen();
        if (fullscreen != fullscreen_) ++switches_;
        fullscreen_ = fullscreen;
    }

private:
    static std::string Where() {
        const uint64_t window = xwatch::WindowOf(GLGPUDevice_Window());
        int32_t rect[4] = {}, frame[4] = {};
        bool viewable = false;
        xwatch::ServerRect(window, rect, &viewable);
        xwatch::TopLevelRect(window, frame);
        return Num(rect[0]) + " " + Num(rect[1]) + " " + Num(rect[2]) + " " + Num(rect[3]) + " in a frame at " +
               Num(frame[0]) + " " + Num(frame[1]) + " " + Num(frame[2]) + " " + Num(frame[3]);
    }
    // Waits for the server's next event (a repeat, the focus), at most 20 ms.
    static void AwaitServer() { SDL_WaitEventTimeout(nullptr, 20); }
    static bool HasFocus() { return SDL_GetKeyboardFocus() == GLGPUDevice_Window(); }
    void GiveFocusByPointer() {
        const uint64_t window = xwatch::WindowOf(GLGPUDevice_Window());
        int32_t rect[4] = {};
        bool viewable = false;
        if (!xwatch::ServerRect(window, rect, &viewable)) return;
        xwatch::MovePointer(0, 0);
        xwatch::MovePointer(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
        ++pointerMoves_;
    }
    void LetGoOfAlt() {
        xwatch::FakeKey("Alt_L", false);
        altHeld_ = false;
        mark_ = events_.enterDowns;
    }
    // The window has the focus (again, after any loss), and has received
    // Enter's repeats since `mark` (or since the focus came back after it).
    bool RepeatsSince(int32_t mark) const {
        if (!HasFocus()) return false;
        const int32_t from = events_.focusLosses > lossesAtPress_ ? std::max(mark, events_.enterDownsAtGain) : mark;
        return events_.enterDowns - from >= kRepeats;
    }

    FrameDriver& d_;
    KeyEvents events_;
    bool watching_ = false, fullscreen_ = true, fullscreenAtPress_ = true, altHeld_ = false;
    int32_t switches_ = 0, switchesAtPress_ = 0, lossesAtPress_ = 0, mark_ = 0;
    int32_t unfocused_ = 0, pointerMoves_ = 0, pointerMovesAtPress_ = 0;
};

// On an X server of the test's own (1280 x 800, with no window manager or
// under twm), from a fresh save: on Options, Video and audio with the cursor
// on Display, on the death screen of a story run and on the pause menu's
// Quit in the run its Retry starts, Alt+Enter held with Alt let go only
// after the switch and the focus's return. Each press switches the display
// once and changes nothing else.
class HeldAltEnterTour {
public:
    HeldAltEnterTour(FrameDriver& d, int32_t screenW, int32_t screenH) : d_(d), holds_(d), menus_(d.h, 0) {
        menus_.seeded = false;
        using script::Eq;
        using script::Get;
        using script::GetGlobal;
        using played_run_test::KeyToMainEntry;
        using played_run_test::MenuTakesKeys;
        constexpr AltEnterHolds::AltUp kAfterTheSwitch = AltEnterHolds::AltUp::kAfterTheSwitch;
        const auto page = [] { return GetGlobal(var::menu_content); };
        holds_.Start(screenW, screenH);
        ToVideoAndAudio(d);
        d.Then("the cursor on Display", [&d, page](CInstance* c) {
            if (!MenuTakesKeys(c) || !Eq(page(), 2)) return false;
            const int32_t key = KeyToMainEntry(c, var::menu_video_audio_display);
            if (key == played_run_test::kEnter) return true;
            d.Press(key);
            return false;
        });
        holds_.Hold("display", kAfterTheSwitch);
        d.Then("back to the main page", [&d, page](CInstance* c) {
            if (!MenuTakesKeys(c)) return false;
            if (Eq(page(), 0)) return true;
            d.Press(played_run_test::kEscape, 20);
            return false;
        });
        d.Then("a story run's first level", [this](CInstance* c) {
            if (!Eq(Get(c, var::state), played_run_test::kGameState)) {
                menus_.Tick(d_.h.FramesStarted());
                return false;
            }
            if (!altentertest::Playing(c)) return false;
            d_.Wait(60);
            return true;
        }, 6000);
        d.Then("the death screen", [&d](CInstance*) {
            if (CInstance* me = altentertest::Me(); me && script::Gt(Get(me, var::player_lives), 0)) {
                altentertest::TakeALife(me);
                d.Wait(30);
                return false;
            }
            if (!Eq(GetGlobal(var::levelend), 1)) return false;
            // The unlocks' panel gives way to the scores, as in a lost run.
            if (Eq(GetGlobal(var::show_unlocks), 1)) {
                d.Press(played_run_test::kEnter, 40);
                return false;
            }
            if (!Eq(GetGlobal(var::show_scores), 1)) return false;
            d.Wait(60);
            return true;
        }, 3000);
        holds_.Hold("death", kAfterTheSwitch);
        d.Then("Retry", [&d](CInstance*) {
            d.Press(played_run_test::kEnter, 0);
            return true;
        });
        d.Then("the retried run's first level", [&d](CInstance* c) {
            if (!altentertest::Playing(c)) return false;
            d.Wait(60);
            return true;
        }, 6000);
        d.Then("the pause", [&d](CInstance*) {
            if (Eq(GetGlobal(var::paused), 1)) return true;
            d.Press(played_run_test::kEscape, 40);
            return false;
        });
        d.Then("the pause menu's Quit", [&d](CInstance*) {
            const double index = GetGlobal(var::popup_index);
            if (Eq(index, altentertest::kQuitEntry)) return true;
            d.Press(script::Lt(index, altentertest::kQuitEntry) ? played_run_test::kDown : played_run_test::kUp, 12);
            return false;
        });
        holds_.Hold("quit", kAfterTheSwitch);
    }
    void Observe() { holds_.Observe(); }

private:
    FrameDriver& d_;
    AltEnterHolds holds_;
    played_run_test::MenuDriver menus_;
};

class GameWindowHeldAltEnter : public OnA1280By800Server {};

TEST_P(GameWindowHeldAltEnter, OnTheDisplayEntryTheDeathScreenAndThePauseMenusQuitItSwitchesOnlyTheDisplay) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    FrameDriver driver(h);
    HeldAltEnterTour tour(driver, kW, kH);
    h.beforeFrame = [&](int32_t) {
        tour.Observe();
        driver.Tick();
    };
    windowrun::GLWindowHost host;
    h.ShowIn(&host);
    // The run ends once the pause menu has been looked at; the bound only stops a run that hangs.
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), 40000), 0) << h.report << h.output;
    const std::map<std::string, std::string> lines = controllerstep::Lines(h.report);
    ASSERT_EQ(lines.count("failed"), 0u) << h.report;
    for (const char* where : {"display", "death", "quit"}) {
        SCOPED_TRACE(where);
        const std::string key(where);
        ASSERT_EQ(lines.count(key + " after"), 1u) << h.report;
        EXPECT_EQ(lines.at(key + " after"), lines.at(key + " before")) << "Alt+Enter did more than switch the display";
        EXPECT_EQ(lines.at(key + " switches"), "1") << h.report;
        EXPECT_EQ(lines.at(key + " display"), "switched");
        std::printf("%s %s: focus lost %s times, the pointer moved %s times\n", GetParam() ? "twm" : "no manager",
                    where, lines.at(key + " focus lost").c_str(), lines.at(key + " pointer moved").c_str());
    }
    // Where each stood: the Display entry on page 2, the scores of a lost
    // run, Quit highlighted in the open pause.
    EXPECT_NE(lines.at("display before").find(" page 2 "), std::string::npos) << lines.at("display before");
    EXPECT_NE(lines.at("death before").find(" results 1"), std::string::npos) << lines.at("death before");
    EXPECT_NE(lines.at("quit before").find(" paused 1 entry 4 "), std::string::npos) << lines.at("quit before");
}

INSTANTIATE_TEST_SUITE_P(Managers, GameWindowHeldAltEnter, ::testing::Bool(), ManagerName);

// --- Alt+Enter held at the shop's keeper --------------------------------

// On an X server of the test's own (1280 x 800, with no window manager or
// under twm), from a fresh save in fullscreen: a shop of the swamp, loaded
// by the real loading state and level generator, its keyboard player (the
// keyboard itself, through the test extension) put on the tile before the
// eagle's first stand with the coins for its gun, and the stand's prompt
// shown. Alt and Enter go down, Alt is let go once Enter's key-down has
// come, and Enter stays down through the switch to a window until the focus
// has come back and its repeats have come since. The display switches once
// and nothing else changes: the gun is not bought, no coin is spent. A
// plain Enter after it buys the gun, as the prompt offers.
struct ShopStand {
    double tile = -1, stand = -1, price = -1;
};

// A shop of the swamp, as a run past the tutorial comes to one after its
// second level, played on the keyboard.
void ShopOfTheSwamp(CInstance* c) {
    using namespace script;
    for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, 0);
    for (const VariableRefEntry* v : {&var::level_number, &var::level_number_new}) SetGlobal(*v, 2);
    for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new}) SetGlobal(*v, 2);
    for (int32_t k = 0; k < 10; ++k) Set(c, var::world_levels, 6, k);
    SetGlobal(var::tutorial_level, 0);
    SetGlobal(var::tutorial, 0);
    SetGlobal(var::tournament, 0);
    SetGlobal(var::with_keyboard, 0);
}

// What the player at the stand sees of it: the stand sold or not, the
// player's coins and gun, and the prompt.
std::string AtTheStand(const ShopStand& s, CInstance* c) {
    using script::Get;
    CInstance* me = altentertest::Me();
    CInstance* stand = InstanceHash::Find(int32_t(s.stand));
    if (!me || !stand) return "no player or stand";
    return altentertest::What(c) + " bought " + Num(Get(stand, var::bought)) + " coins " +
           Num(script::GetGlobal(var::inv_coins, 0)) + " gun " + Num(Get(me, var::gun)) + " prompt " +
           Num(Get(me, var::eagle_tile_activated)) + " " + Num(script::GetOf(int32_t(Get(me, var::take_button)), var::visible)) +
           " " + Num(Get(me, var::show_gun_description));
}

class GameWindowHeldAltEnterAtTheShop : public OnA1280By800Server {};

TEST_P(GameWindowHeldAltEnterAtTheShop, TheOfferIsNotBoughtAndNoCoinIsSpent) {
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.scriptedInput = false;
    run.BuildLevelInGenerator();
    run.beforeLoad = [](int32_t, CInstance* c) { ShopOfTheSwamp(c); };
    FrameDriver driver(run.harness);
    AltEnterHolds holds(driver);
    ShopStand stand;
    const AltEnterHolds::Look look = [&stand](CInstance* c) { return AtTheStand(stand, c); };
    holds.Start(kW, kH);
    driver.Then("the shop, the player on the first stand's tile with its price", [&driver, &stand](CInstance* c) {
        using namespace script;
        if (!altentertest::Playing(c) || !Eq(GetGlobal(var::level_location), 2)) return false;
        // Once the level's start is over: until then it takes the player to its place.
        CInstance* me = altentertest::Me();
        if (!Eq(Get(me, var::player_ready_to_fight), 1)) return false;
        for (int32_t id : gameharness::LiveInstances(game::object::o_shop_eagle_tile))
            if (CInstance* t = InstanceHash::Find(id); t && Eq(Get(t, var::tile_number), 0)) {
                stand.tile = id;
                Set(me, var::x, t->x);
                Set(me, var::y, t->y);
                Set(me, var::xprevious, t->x);
                Set(me, var::yprevious, t->y);
            }
        stand.stand = GetGlobal(var::shop_gun, 0);
        CInstance* s = InstanceHash::Find(int32_t(stand.stand));
        if (stand.tile < 0 || !s) {
            driver.h.Report("failed = no stand or tile in the shop");
            return true;
        }
        stand.price = Get(s, var::gun_price, 0);
        SetGlobal(var::inv_coins, stand.price + 3, 0);
        driver.Wait(20);
        return true;
    });
    driver.Then("the stand's prompt", [&stand](CInstance* c) {
        CInstance* me = altentertest::Me();
        return me && script::Eq(script::Get(me, var::eagle_tile_activated), 1) &&
               script::Eq(script::GetOf(int32_t(script::Get(me, var::take_button)), var::visible), 1) &&
               AtTheStand(stand, c).find(" bought 0 ") != std::string::npos;
    });
    holds.Hold("shop", AltEnterHolds::AltUp::kOnceEnterIsDown, look);
    driver.Then("a plain Enter", [&driver](CInstance*) {
        driver.Press(played_run_test::kEnter, 40);
        return true;
    });
    driver.Then("what it did", [&driver, &stand, look](CInstance* c) {
        driver.h.Report("price = " + Num(stand.price));
        driver.h.Report("pressed = " + look(c));
        return true;
    });
    auto inner = run.before;
    run.before = [&](int32_t frame) {
        if (inner) inner(frame);
        holds.Observe();
        driver.Tick();
    };
    windowrun::GLWindowHost host;
    run.harness.ShowIn(&host);
    ASSERT_EQ(run.harness.RunInChild(gametest::GeneratedDataFile(), 20000), 0) << run.harness.report << run.harness.output;
    const std::map<std::string, std::string> lines = controllerstep::Lines(run.harness.report);
    ASSERT_EQ(lines.count("failed"), 0u) << run.harness.report;
    ASSERT_EQ(lines.count("pressed"), 1u) << run.harness.report;
    const std::string before = lines.at("shop before");
    EXPECT_NE(before.find(" bought 0 coins " + Num(std::stod(lines.at("price")) + 3) + " "), std::string::npos)
        << before;
    EXPECT_NE(before.find(" prompt 1 1 1"), std::string::npos) << before;
    EXPECT_EQ(lines.at("shop after"), before) << "Alt+Enter did more than switch the display";
    EXPECT_EQ(lines.at("shop switches"), "1") << run.harness.report;
    EXPECT_EQ(lines.at("shop display"), "switched");
    // The prompt was the stand's: a plain Enter then buys its gun for its price.
    EXPECT_NE(lines.at("pressed").find(" bought 1 coins 3 "), std::string::npos) << lines.at("pressed");
    std::printf("%s shop: focus lost %s times, the pointer moved %s times\n", GetParam() ? "twm" : "no manager",
                lines.at("shop focus lost").c_str(), lines.at("shop pointer moved").c_str());
}

INSTANTIATE_TEST_SUITE_P(Managers, GameWindowHeldAltEnterAtTheShop, ::testing::Bool(), ManagerName);

// --- The game ended from outside mid-level --------------------------------

// In a level of the swamp, once it has run a second, the run holds a setting
// it has not saved yet (the local tournament's hearts); then `end` ends the
// game from outside. What the run reported, and how it ended.
struct EndedRun {
    int code = -1;
    std::string output;
    std::map<std::string, std::string> lines;
};
EndedRun EndMidLevel(const char* how, const std::function<bool()>& end, bool shown) {
    loadingtest::LoadingRun run;
    run.level.players = 1;
    run.beforeLoad = [](int32_t, CInstance* c) { loadingtest::OrdinaryFirstLevel(c); };
    run.BuildLevelInGenerator();
    int32_t ready = -1, ended = -1;
    auto inner = run.before;
    run.before = [&](int32_t frame) {
        if (inner) inner(frame);
        CInstance* c = controllerstep::Controller();
        if (!c || frame <= run.loadFrame || ended >= 0) return;
        using namespace script;
        const bool playing = Eq(Get(c, var::state), runstatetest::kGameState) && Eq(Get(c, var::loading), 0) &&
                             Eq(GetGlobal(var::can_pause), 1);
        if (ready < 0 && playing) ready = frame;
        if (ready < 0 || frame < ready + 60) return;
        SetGlobal(var::settings_hearts, 5);
        // Where the game writes its save: gamedata.sav in its working folder, in the save area.
        Value folder;
        Read(c, var::working_directory.slot, *folder);
        const std::string name = std::string(folder->GetStringText() ? folder->GetStringText() : "") + "gamedata.sav";
        char path[4096];
        LoadSave_ResolveSavePath(path, sizeof path, name.c_str());
        run.harness.Report("save = " + std::string(path));
        ended = frame;
        run.harness.Report("ended at = " + std::to_string(frame));
        if (!end()) run.harness.Report(std::string("failed = ") + how + " failed");
    };
    run.harness.WatchEvent(game::event::o_MainController_Other_3, [&](CInstance*, CInstance*) {
        run.harness.Report("game end at = " + std::to_string(run.harness.FramesStarted()));
    });
    windowrun::GLWindowHost host;
    if (shown) run.harness.ShowIn(&host);
    EndedRun out;
    out.code = run.harness.RunInChild(gametest::GeneratedDataFile(), 3000);
    out.output = run.harness.output;
    out.lines = controllerstep::Lines(run.harness.report);
    if (out.lines.count("failed") || !out.lines.count("ended at")) out.output += run.harness.report;
    return out;
}

// It ended at once, well before the frames the run was given, with its
// Game End, and its save holds what the run held.
void ExpectEndedInOrderWithItsSave(const EndedRun& r) {
    ASSERT_EQ(r.lines.count("failed"), 0u) << r.output;
    ASSERT_EQ(r.lines.count("ended at"), 1u) << r.output;
    ASSERT_EQ(r.lines.count("game end at"), 1u) << "no Game End: " << r.output;
    EXPECT_LT(std::stoi(r.lines.at("game end at")) - std::stoi(r.lines.at("ended at")), 10) << r.output;
    std::ifstream file(r.lines.at("save"));
    ASSERT_TRUE(file) << "no save at " << r.lines.at("save");
    std::string line, hearts;
    while (std::getline(file, line))
        if (line.rfind("hearts=", 0) == 0) hearts = line;
    EXPECT_NE(hearts.find("5"), std::string::npos) << "the save lost what the run held: " << hearts;
}

// Another client destroys the game's window (as a window manager's kill, or
// xdotool's windowclose, does): the game ends as for a close; the X
// server's errors about the window that is gone do not end the process.
class GameWindowDestroyed : public ::testing::Test {
protected:
    void SetUp() override { StartServer(server_, false, 1024, 768); }
    xwatch::PrivateServer server_;
};

TEST_F(GameWindowDestroyed, TheGameEndsInOrderAndItsSaveIsWritten) {
    const EndedRun r =
        EndMidLevel("destroying the window", [] { return xwatch::DestroyWindow(xwatch::WindowOf(GLGPUDevice_Window())); }, true);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("X Error"), std::string::npos) << r.output;
    ExpectEndedInOrderWithItsSave(r);
}

// Another client ends the game's connection to the X server (XKillClient,
// as xkill does; the server's own end is the same to the game): the game
// ends as for a close, its save written without the server.
TEST_F(GameWindowDestroyed, AConnectionKilledEndsTheGameInOrderWithItsSave) {
    const EndedRun r = EndMidLevel(
        "killing the connection", [] { return xwatch::KillClientOf(xwatch::WindowOf(GLGPUDevice_Window())); }, true);
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("broken (explicit kill or server shutdown): the game ends in order"), std::string::npos)
        << r.output;
    ExpectEndedInOrderWithItsSave(r);
}

// A hang-up (the terminal that started the game closed, a remote login's
// end) through the real runner: the game ends in order as for a TERM, its
// save written, and the process ends as the signal says.
TEST(GameHangUp, TheGameEndsInOrderAndItsSaveIsWritten) {
    const EndedRun r = EndMidLevel("the hang-up", [] { return ::kill(::getpid(), SIGHUP) == 0; }, false);
    EXPECT_EQ(r.code, 128 + SIGHUP) << r.output;
    ExpectEndedInOrderWithItsSave(r);
}

// A burst of quit signals (a log-out's HUP, then its TERM) while the game's
// last save waits for its name, its bytes staged beside it: one request. The
// save takes its name whole, and the game ends with the first signal's code.
bool g_burstAtTheNextSave = false;
bool SendABurstBeforeTheName() {
    if (!g_burstAtTheNextSave) return true;
    g_burstAtTheNextSave = false;
    std::printf("a burst at the save\n");
    std::fflush(stdout);
    ::kill(::getpid(), SIGHUP);
    ::kill(::getpid(), SIGTERM);
    return true;
}

// The game's own end (game_end), asked from the run.
bool EndTheGame() {
    CInstance* c = controllerstep::Controller();
    script::Value ended;
    script::Builtin(c, c, ended, game::builtin::game_end);
    return true;
}

TEST(GameQuitBurst, ABurstWhileTheSaveWaitsForItsNameLeavesItWhole) {
    // The child inherits the window (far beyond any machine's need) and the hook.
    RunnerHost_SetQuitBurstMilliseconds(3600000);
    const SaveWriteStepHook before = LoadSave_SetBeforeCommitHook(SendABurstBeforeTheName);
    const EndedRun r = EndMidLevel(
        "the game's end",
        [] {
            g_burstAtTheNextSave = true;
            return EndTheGame();
        },
        false);
    LoadSave_SetBeforeCommitHook(before);
    RunnerHost_SetQuitBurstMilliseconds(kQuitBurstMilliseconds);
    EXPECT_NE(r.output.find("a burst at the save"), std::string::npos) << r.output;
    EXPECT_EQ(r.code, 128 + SIGHUP) << r.output;
    ExpectEndedInOrderWithItsSave(r);
}

// A first quit signal that another program sends in the instant the run is
// marked over, as the process leaves (the runner's hook stands in for that
// instant): the game has ended in order with its save, and the process ends
// with that signal's code, as for one sent a moment sooner.
void SendAFirstSignal() { ::kill(::getpid(), SIGTERM); }

TEST(GameQuitAsTheRunEnds, AFirstSignalInTheLastInstantGivesItsExitCode) {
    // The child inherits the hook.
    const RunnerHostStepHook before = RunnerHost_SetBeforeRunOverHook(SendAFirstSignal);
    const EndedRun r = EndMidLevel("the game's end", EndTheGame, false);
    RunnerHost_SetBeforeRunOverHook(before);
    EXPECT_EQ(r.code, 128 + SIGTERM) << r.output;
    ExpectEndedInOrderWithItsSave(r);
}

// A game in its window, with its drawing's and its sound's threads beside
// its main one: only the main thread takes a quit signal (every other holds
// them back), so signals sent together are taken one at a time, lowest
// number first. A hang-up then ends the game in order, exit 129.
class GameWindowQuitSignals : public ::testing::Test {
protected:
    void SetUp() override { StartServer(server_, false, 1024, 768); }
    xwatch::PrivateServer server_;
};

TEST_F(GameWindowQuitSignals, OnlyTheMainThreadTakesThem) {
    const EndedRun r = EndMidLevel(
        "the hang-up",
        [] {
            const std::string takers = processsignals::OtherTakers(::getpid());
            if (!takers.empty()) {
                std::printf("threads beside the main one that take quit signals: %s\n", takers.c_str());
                std::fflush(stdout);
            }
            return ::kill(::getpid(), SIGHUP) == 0;
        },
        true);
    EXPECT_EQ(r.output.find("threads beside the main one"), std::string::npos) << r.output;
    EXPECT_EQ(r.code, 128 + SIGHUP) << r.output;
    ExpectEndedInOrderWithItsSave(r);
}

}  // namespace windowfit
