// The generated game in a real GL window: the main menu and the player
// select reached by key presses from a first start, a swamp level with its
// enemies and the HUD, the pause panel opened by the pause key, and the
// swamp boss in its arena (both levels made by the real loading and level
// generator from a running level, as the level tests enter one). Each is saved by the
// engine's screenshot command and copied into the build folder
// (tests/game/pictures/<name>.png beside this program), then checked from
// the file: not blank nor of one colour, and at the places where the run
// saw the HUD's icons, the players, an enemy and the boss drawn (their
// sprites' boxes mapped from the room or the GUI onto the window) something
// other than the floor shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/builtins/Screenshot.h"
#include "engine/draw/FrameDraw.h"
#include "engine/object/Instance.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/variable/VariableServices.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/game/ControllerStepSupport.h"
#include "tests/game/GameTestSupport.h"
#include "tests/game/LoadingStateSupport.h"
#include "tests/game/RunStateSupport.h"
#include "tests/game/WindowRunSupport.h"

namespace game_pictures {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr int32_t kMainMenuState = 1212;  // tsl_Script_MainMenuState
constexpr int32_t kSelectState = 1224;    // tsl_Script_SelectPlayersState
constexpr int32_t kPlayerMenu = 433;      // o_PlayerMenu, the join figures
constexpr int32_t kMainMenuGenerator = 863;
constexpr int32_t kTextBubble = 856;      // o_text_bubble2, a join figure's speech
constexpr int32_t kEnemy = 652;           // o_Enemy, every enemy kind's parent
constexpr int32_t kSwampBoss = 661;       // o_swamp_boss
constexpr int32_t kFirstSwampWall = 5, kLastSwampWall = 24;  // o_swamp_wall_00 to o_swamp_wall_bottom_05
constexpr int32_t kEnter = 13, kEscape = 27;

std::string PicturesFolder() {
    char self[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
    exe.erase(exe.rfind('/'));
    return exe + "/pictures";
}

// --- In the run --------------------------------------------------------

// How the room and the GUI lie on the window: the view and the GUI are
// scaled to fit and centred, as the frame draw presents them.
struct Mapping {
    double viewX = 0, viewY = 0, viewW = 1, viewH = 1, guiW = 1, guiH = 1;
    int32_t windowW = 0, windowH = 0;
    void Read(CInstance* c) {
        const double camera = Call(c, "view_get_camera", {0});
        viewW = Call(c, "camera_get_view_width", {camera});
        viewH = Call(c, "camera_get_view_height", {camera});
        // The controller places the view by a look-at matrix centred on the
        // view's middle: its translation is minus that middle.
        script::Value matrix, tx, ty;
        controllerstep::CallValue(c, "camera_get_view_mat", {camera}, matrix);
        script::Builtin(c, c, tx, game::builtin::array_get, matrix, 12);
        script::Builtin(c, c, ty, game::builtin::array_get, matrix, 13);
        viewX = -tx.Real() - viewW / 2;
        viewY = -ty.Real() - viewH / 2;
        guiW = Call(c, "display_get_gui_width", {});
        guiH = Call(c, "display_get_gui_height", {});
        windowW = int32_t(Call(c, "window_get_width", {}));
        windowH = int32_t(Call(c, "window_get_height", {}));
    }
    // A rectangle of a space w x h (offset by ox, oy) on the window.
    std::string Place(double x0, double y0, double x1, double y1, double ox, double oy, double w, double h) const {
        const double s = std::min(windowW / w, windowH / h);
        const double left = (windowW - w * s) / 2, top = (windowH - h * s) / 2;
        auto wx = [&](double x) { return Num(std::round(left + (x - ox) * s)); };
        auto wy = [&](double y) { return Num(std::round(top + (y - oy) * s)); };
        return wx(x0) + " " + wy(y0) + " " + wx(x1) + " " + wy(y1);
    }
    std::string Room(double x0, double y0, double x1, double y1) const {
        return Place(x0, y0, x1, y1, viewX, viewY, viewW, viewH);
    }
    // The GUI as the frame draw lays it: maximised at the scale and offset
    // the game set, else fitted as the view is.
    std::string Gui(double x0, double y0, double x1, double y1) const {
        const FrameState& f = Frame_State();
        constexpr int64_t kUnset = int64_t(1) << 31;
        if (!f.guiMaximise || f.guiOffsetX == kUnset || f.guiOffsetY == kUnset)
            return Place(x0, y0, x1, y1, 0, 0, guiW, guiH);
        auto wx = [&](double x) { return Num(std::round(double(f.guiOffsetX) + x * f.guiMaxScaleX)); };
        auto wy = [&](double y) { return Num(std::round(double(f.guiOffsetY) + y * f.guiMaxScaleY)); };
        return wx(x0) + " " + wy(y0) + " " + wx(x1) + " " + wy(y1);
    }
    std::string Area() const { return Room(viewX, viewY, viewX + viewW, viewY + viewH); }
};

// The box a sprite drawn at (x, y) with the scales covers, in its space.
struct SpriteBox {
    double x0, y0, x1, y1;
};
inline bool BoxOf(CInstance* c, double sprite, double x, double y, double xs, double ys, SpriteBox* box) {
    if (sprite < 0) return false;
    const double w = Call(c, "sprite_get_width", {sprite}), h = Call(c, "sprite_get_height", {sprite});
    const double ox = Call(c, "sprite_get_xoffset", {sprite}), oy = Call(c, "sprite_get_yoffset", {sprite});
    if (w <= 0 || h <= 0) return false;
    const double ax = x - ox * xs, bx = x + (w - ox) * xs;
    const double ay = y - oy * ys, by = y + (h - oy) * ys;
    *box = {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    return true;
}
// An instance's sprite box in the room.
inline bool InstanceBox(CInstance* c, CInstance* i, SpriteBox* box) {
    using script::Get;
    return BoxOf(c, Get(i, var::sprite_index), Get(i, var::x), Get(i, var::y), Get(i, var::image_xscale),
                 Get(i, var::image_yscale), box);
}

// Saves what the window shows now (the last frame presented) as
// pictures/<name>.png, and reports where the window's game area lies.
// False, with nothing saved, while the window has not yet taken the size the
// game gave it (the window system tells of a new size a frame or so later,
// and the screenshot reads the window at its size): the caller tries again.
inline bool Shoot(gameharness::GameHarness& h, CInstance* c, const std::string& name) {
    int32_t w = 0, hh = 0;
    RunnerHost_Window().ClientSize(&w, &hh);
    if (w != int32_t(Call(c, "window_get_width", {})) || hh != int32_t(Call(c, "window_get_height", {}))) return false;
    Command_SaveScreenshot((name + ".png").c_str());
    std::error_code error;
    std::filesystem::create_directories(PicturesFolder(), error);
    std::filesystem::copy_file(std::string(VariableServices_Runner().SavePrefix()) + name + ".png",
                               PicturesFolder() + "/" + name + ".png", std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) h.Report("copy " + name + " = " + error.message());
    Mapping m;
    m.Read(c);
    h.Report("area " + name + " = " + m.Area());
    h.Report("shot " + name + " = frame " + Num(h.FramesStarted()));
    return true;
}
inline void ReportRoomBox(gameharness::GameHarness& h, CInstance* c, const std::string& key, CInstance* i) {
    SpriteBox b;
    if (!i || !InstanceBox(c, i, &b)) return h.Report(key + " = none");
    Mapping m;
    m.Read(c);
    h.Report(key + " = " + m.Room(b.x0, b.y0, b.x1, b.y1));
}
// The sprites the controller's GUI draw drew in the frame just presented
// (draws made from its UI draw, sprite drawn at a GUI place).
struct GuiSprites {
    size_t from = 0, to = 0;  // draw records of the last UI draw
    void Watch(gameharness::GameHarness& h) {
        h.WatchScript(game::row::UIDraw, [this, &h](CInstance*, CInstance*, int, ScriptValue**) {
            from = h.draws.size();
            to = SIZE_MAX;
        });
    }
    void Report(gameharness::GameHarness& h, CInstance* c, const std::string& prefix, size_t most) const {
        Mapping m;
        m.Read(c);
        size_t n = 0;
        std::set<std::string> seen;
        for (size_t k = from; k < std::min(to, h.draws.size()) && n < most; ++k) {
            const gameharness::DrawCall& d = h.draws[k];
            if (d.instance != c->id || (d.function != "draw_sprite" && d.function != "draw_sprite_ext")) continue;
            if (d.numbers.size() < 4) continue;
            const double xs = d.function == "draw_sprite_ext" && d.numbers.size() >= 6 ? d.numbers[4] : 1;
            const double ys = d.function == "draw_sprite_ext" && d.numbers.size() >= 6 ? d.numbers[5] : 1;
            const double alpha = d.function == "draw_sprite_ext" && d.numbers.size() >= 9 ? d.numbers[8] : d.alpha;
            if (alpha < 0.5) continue;
            SpriteBox b;
            if (!BoxOf(c, d.numbers[0], d.numbers[2], d.numbers[3], xs, ys, &b)) continue;
            if (b.x1 < 0 || b.y1 < 0 || b.x0 > m.guiW || b.y0 > m.guiH) continue;
            const std::string place = m.Gui(b.x0, b.y0, b.x1, b.y1);
            if (!seen.insert(place).second) continue;
            h.Report(prefix + " " + Num(double(n)) + " = " + place + " sprite " + Num(d.numbers[0]));
            ++n;
        }
    }
};

// The colours of the texts the objects drew in a frame (as words): the
// objects' texts there are on screen, so each colour must show.
inline void ReportTextColours(gameharness::GameHarness& h, std::set<int32_t> objects, const std::string& key,
                              int32_t frame) {
    std::set<double> colours;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.function.rfind("draw_text", 0) != 0 || d.alpha < 0.9 || d.text.empty()) continue;
        CInstance* by = d.instance >= 0 ? InstanceHash::Find(d.instance) : nullptr;
        if (by && objects.count(by->objectIndex)) colours.insert(d.colour);
    }
    std::string text;
    for (double c : colours) text += Num(c) + " ";
    h.Report(key + " = " + text);
}

// --- In the test -------------------------------------------------------

struct Rgb {
    int r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline int Distance(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

struct Picture {
    pngtest::Decoded png;
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the game area
    Rgb At(int32_t x, int32_t y) const {
        const size_t i = (size_t(y) * png.width + size_t(x)) * 4;
        return {png.rgba[i], png.rgba[i + 1], png.rgba[i + 2]};
    }
    // The floor (or the menu's ground): the game area's most common colour,
    // and the second too when it covers nearly as much (a chequered floor).
    std::vector<Rgb> Floor() const {
        std::map<Rgb, int> counts;
        for (int32_t y = y0; y < y1; y += 2)
            for (int32_t x = x0; x < x1; x += 2) ++counts[At(x, y)];
        std::vector<std::pair<int, Rgb>> order;
        for (const auto& [colour, n] : counts) order.push_back({n, colour});
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<Rgb> floor;
        if (!order.empty()) floor.push_back(order[0].second);
        if (order.size() > 1 && order[1].first * 2 > order[0].first) floor.push_back(order[1].second);
        return floor;
    }
    size_t Colours() const {
        std::set<Rgb> colours;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) colours.insert(At(x, y));
        return colours.size();
    }
    // Pixels of a window box that are plainly not the given colour, and the box's size.
    std::pair<int, int> Unlike(const std::vector<int32_t>& box, const std::vector<Rgb>& colours) const {
        int unlike = 0, all = 0;
        for (int32_t y = std::max(box[1], y0); y < std::min(box[3], y1); ++y)
            for (int32_t x = std::max(box[0], x0); x < std::min(box[2], x1); ++x) {
                ++all;
                bool near = false;
                for (const Rgb& c : colours) near = near || Distance(At(x, y), c) <= 48;
                if (!near) ++unlike;
            }
        return {unlike, all};
    }
    // Pixels of a window box that plainly differ from the same pixels of an
    // earlier picture of the same window, and the box's size.
    std::pair<int, int> ChangedFrom(const Picture& before, const std::vector<int32_t>& box) const {
        int changed = 0, all = 0;
        for (int32_t y = std::max(box[1], y0); y < std::min(box[3], y1); ++y)
            for (int32_t x = std::max(box[0], x0); x < std::min(box[2], x1); ++x) {
                if (x >= int32_t(before.png.width) || y >= int32_t(before.png.height)) continue;
                ++all;
                if (Distance(At(x, y), before.At(x, y)) > 48) ++changed;
            }
        return {changed, all};
    }
    // The commonest colour of a window box's pixels inside the game area, and how many there are.
    std::pair<Rgb, int> Commonest(const std::vector<int32_t>& box) const {
        std::map<Rgb, int> counts;
        int all = 0;
        for (int32_t y = std::max(box[1], y0); y < std::min(box[3], y1); ++y)
            for (int32_t x = std::max(box[0], x0); x < std::min(box[2], x1); ++x) ++counts[At(x, y)], ++all;
        Rgb best{0, 0, 0};
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) best = colour, most = n;
        return {best, all};
    }
    bool Has(const Rgb& colour) const {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                if (Distance(At(x, y), colour) <= 12) return true;
        return false;
    }
};

inline std::vector<int32_t> Numbers(const std::string& text) {
    std::vector<int32_t> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        char* end = nullptr;
        const long v = std::strtol(w.c_str(), &end, 10);
        if (end && *end == 0) out.push_back(int32_t(v));
    }
    return out;
}

// Reads pictures/<name>.png and checks it shows a drawn frame: its game area
// where the run said, many colours, the floor not all of it.
inline bool Load(const std::map<std::string, std::string>& lines, const std::string& name, Picture* p) {
    const auto area = lines.find("area " + name);
    EXPECT_NE(area, lines.end()) << name << " was not taken";
    if (area == lines.end()) return false;
    EXPECT_TRUE(pngtest::ReadPng(PicturesFolder() + "/" + name + ".png", &p->png)) << name;
    if (p->png.rgba.empty()) return false;
    const std::vector<int32_t> a = Numbers(area->second);
    if (a.size() != 4) return false;
    p->x0 = std::max(0, a[0]);
    p->y0 = std::max(0, a[1]);
    p->x1 = std::min(int32_t(p->png.width), a[2]);
    p->y1 = std::min(int32_t(p->png.height), a[3]);
    EXPECT_GT(p->x1 - p->x0, 400) << name;
    EXPECT_GT(p->y1 - p->y0, 200) << name;
    EXPECT_GE(p->Colours(), 16u) << name << " is nearly of one colour";
    const auto [unlike, all] = p->Unlike({p->x0, p->y0, p->x1, p->y1}, p->Floor());
    EXPECT_GT(unlike, all / 50) << name << ": hardly anything but the floor";
    return true;
}
// Something other than the floor shows in the box the run reported under `key`.
inline void ExpectDrawn(const std::map<std::string, std::string>& lines, const Picture& p, const std::string& key,
                        double share = 0.08) {
    const auto it = lines.find(key);
    ASSERT_NE(it, lines.end()) << key;
    const std::vector<int32_t> box = Numbers(it->second);
    ASSERT_GE(box.size(), 4u) << key << " = " << it->second;
    const auto [unlike, all] = p.Unlike(box, p.Floor());
    ASSERT_GT(all, 0) << key << " lies outside the picture: " << it->second;
    EXPECT_GE(unlike, std::max(3, int(all * share))) << key << " shows only the floor: " << it->second << " ("
                                                     << unlike << " of " << all << ")";
}
// Every text colour the run reported under `key` is on the picture.
// Colours also under `besides` are left out (the HUD's, dimmed under a panel).
inline void ExpectTextColours(const std::map<std::string, std::string>& lines, const Picture& p, const std::string& key,
                              const std::string& besides = "") {
    const auto it = lines.find(key);
    ASSERT_NE(it, lines.end()) << key;
    std::set<double> left;
    if (!besides.empty() && lines.count(besides)) {
        std::istringstream other(lines.at(besides));
        for (double word; other >> word;) left.insert(word);
    }
    std::istringstream in(it->second);
    int n = 0;
    for (double word; in >> word;) {
        if (left.count(word)) continue;
        ++n;
        const uint32_t w = uint32_t(word);
        const Rgb colour{int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF)};
        EXPECT_TRUE(p.Has(colour)) << key << ": no text of colour " << word;
    }
    EXPECT_GT(n, 0) << key << ": no text drawn";
}

// A run of the generated game in the window; skipped without a display
// unless the GL tests must run.
inline bool WindowOrSkip() {
    if (windowrun::DisplayNamed()) return true;
    if (displaytest::RequireGL()) ADD_FAILURE() << "no display to open the window on";
    return false;
}
inline std::map<std::string, std::string> RunShown(controllerstep::StepRun& run, int32_t frames) {
    windowrun::GLWindowHost host;
    run.harness.ShowIn(&host);
    const int code = run.harness.RunInChild(gametest::GeneratedDataFile(), frames);
    EXPECT_EQ(code, 0) << run.harness.output;
    EXPECT_EQ(run.harness.output.find("ERROR"), std::string::npos) << run.harness.output;
    if (std::getenv("PICTURES_DUMP")) std::printf("%s\n", run.harness.report.c_str());
    return controllerstep::Lines(run.harness.report);
}

// ---------------------------------------------------------------------------
// From a first start: the logo gives way to the main menu, Enter takes the
// story entry, Enter again the normal run, which opens the player select,
// where Enter joins the keyboard's player on a hero.

TEST(GamePictures, TheMainMenuAndThePlayerSelectFromAFirstStart) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    controllerstep::StepRun run;
    constexpr int32_t kFrames = 1400;
    int32_t phase = 0, calm = 0, pressedAt = -1;
    run.before = [&](int32_t frame) {
        CInstance* c = controllerstep::Controller();
        if (!c || frame < 1) return;
        gameharness::GameHarness& h = run.harness;
        const double state = script::Get(c, var::state);
        const bool unlocked = script::Eq(script::GetGlobal(var::menu_lock), 0) &&
                              script::Eq(script::Get(c, var::stone_go), 0) &&
                              script::Eq(script::GetGlobal(var::mm_destroy_obj), 1);
        calm = unlocked ? calm + 1 : 0;
        // A page at rest: the menu unlocked and the sign still for a while.
        const bool rested = calm >= 30 && frame - pressedAt > 30;
        if (phase == 0 && state == kMainMenuState && rested) {
            if (!Shoot(h, c, "main_menu")) return;
            ReportTextColours(h, {kMainMenuGenerator}, "texts main_menu", frame - 1);  // the sign's entries
            h.HoldKey(frame + 1, frame + 1, kEnter);  // the story entry
            pressedAt = frame;
            phase = 1;
        } else if (phase == 1 && state == kMainMenuState && rested) {
            h.HoldKey(frame + 1, frame + 1, kEnter);  // a normal run
            pressedAt = frame;
            phase = 2;
        } else if (phase == 2 && state == kSelectState && rested) {
            h.HoldKey(frame + 1, frame + 1, kEnter);  // the keyboard's player joins
            pressedAt = frame;
            phase = 3;
        } else if (phase == 3 && frame - pressedAt >= 60) {
            if (!Shoot(h, c, "player_select")) return;
            // The speech bubble's text and the button hints.
            ReportTextColours(h, {kTextBubble, controllerstep::kController}, "texts player_select", frame - 1);
            int32_t joined = 0;
            for (int32_t id : gameharness::LiveInstances(kPlayerMenu)) {
                CInstance* f = InstanceHash::Find(id);
                if (!f || script::Get(f, var::active) < 0.5) continue;
                ReportRoomBox(h, c, "figure " + Num(joined++), f);
            }
            h.Report("joined = " + Num(joined) + " state " + Num(state));
            h.FinishAfterThisFrame();
        }
    };
    const auto lines = RunShown(run, kFrames);

    Picture menu;
    if (Load(lines, "main_menu", &menu)) ExpectTextColours(lines, menu, "texts main_menu");
    Picture select;
    if (Load(lines, "player_select", &select)) {
        ASSERT_EQ(lines.count("joined"), 1u);
        EXPECT_EQ(lines.at("joined"), "1 state 1224");
        ExpectDrawn(lines, select, "figure 0");
        ExpectTextColours(lines, select, "texts player_select");
    }
}

// ---------------------------------------------------------------------------
// From a running level the real loading builds the next with the real
// generator: the swamp's first level with its enemies and the HUD, then the
// pause key (Escape for the keyboard's player) opens the stone panel; and
// the swamp boss's arena with the boss out of its wait.

struct LevelPictures {
    loadingtest::LoadingRun run;
    GuiSprites hud;
    int32_t running = -1;  // the first frame of the loaded level's play
    std::function<void(int32_t k, CInstance* c)> at;  // k frames after that
    // The real loading builds the level (area, level, location) with the
    // real generator, which makes the players the hero choice names.
    LevelPictures(double area, double levelNumber, double location) {
        run.level.players = 1;
        run.BuildLevelInGenerator();
        // The players read the keyboard themselves: the pause key is a real key press.
        run.scriptedInput = false;
        hud.Watch(run.harness);
        run.beforeLoad = [area, levelNumber, location](int32_t, CInstance* c) {
            using namespace script;
            for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, area);
            for (const VariableRefEntry* v : {&var::level_number, &var::level_number_new}) SetGlobal(*v, levelNumber);
            for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new})
                SetGlobal(*v, location);
            for (int32_t k = 0; k < 10; ++k) Set(c, var::world_levels, 6, k);
            // Past the tutorial: a fresh save's first run would make the level a tutorial one.
            SetGlobal(var::tutorial_level, 0);
            // Slot 0 plays on the keyboard, as a join by key press leaves it.
            SetGlobal(var::with_keyboard, 0);
        };
        run.afterStep = [this](int32_t frame, CInstance* c) {
            if (frame <= run.loadFrame) return;
            if (running < 0 && script::Eq(script::Get(c, var::state), runstatetest::kGameState) && Player())
                running = frame + 1;
        };
        run.beforeStep = [this](int32_t frame, CInstance* c) {
            if (running >= 0 && frame >= running && at) at(frame - running, c);
        };
    }
    CInstance* Player() const {
        const double id = run.generatorIds.empty() ? -1 : run.generatorIds[0];
        return id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr;
    }
    // The enemies in view whose sprites are drawn, nearest the view's middle first.
    static std::vector<CInstance*> EnemiesInView(CInstance* c) {
        Mapping m;
        m.Read(c);
        std::vector<CInstance*> out;
        for (int32_t id : gameharness::LiveInstances(kEnemy)) {
            CInstance* e = InstanceHash::Find(id);
            SpriteBox b;
            if (!e || script::Get(e, var::visible) < 0.5 || script::Get(e, var::image_alpha) < 0.5) continue;
            if (!InstanceBox(c, e, &b) || b.x1 - b.x0 < 6 || b.y1 - b.y0 < 6) continue;
            if (b.x0 < m.viewX || b.y0 < m.viewY || b.x1 > m.viewX + m.viewW || b.y1 > m.viewY + m.viewH) continue;
            out.push_back(e);
        }
        return out;
    }
};

TEST(GamePictures, ASwampLevelWithItsEnemiesAndHudThenThePausePanel) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    LevelPictures level(0, 1, 0);
    gameharness::GameHarness& h = level.run.harness;
    // The level's countdown over (the game lets a player pause from then on),
    // the enemies walk and the player is out of the hatch; then the shot and
    // the pause key.
    constexpr int32_t kOut = 120;
    int32_t playing = -1, pressed = -1;
    level.at = [&](int32_t, CInstance* c) {
        const int32_t frame = h.FramesStarted();
        if (playing < 0 && script::Eq(script::GetGlobal(var::can_pause), 1)) playing = frame;
        if (playing < 0) return;
        if (pressed < 0 && frame >= playing + kOut) {
            if (!Shoot(h, c, "swamp_level")) return;
            ReportRoomBox(h, c, "player swamp_level", level.Player());
            const std::vector<CInstance*> enemies = LevelPictures::EnemiesInView(c);
            h.Report("enemies swamp_level = " + Num(double(enemies.size())) + " of " +
                     Num(double(gameharness::LiveInstances(kEnemy).size())));
            for (size_t n = 0; n < enemies.size() && n < 3; ++n)
                ReportRoomBox(h, c, "enemy " + Num(double(n)) + " swamp_level", enemies[n]);
            int32_t walls = 0;
            for (int32_t o = kFirstSwampWall; o <= kLastSwampWall; ++o)
                for (int32_t id : gameharness::LiveInstances(o))
                    if (walls < 12)
                        ReportRoomBox(h, c, "wall " + Num(double(walls++)) + " swamp_level", InstanceHash::Find(id));
            level.hud.Report(h, c, "hud swamp_level", 8);
            ReportTextColours(h, {controllerstep::kController}, "texts swamp_level", frame - 1);
            h.HoldKey(frame + 1, frame + 1, kEscape);
            pressed = frame + 1;
        }
        if (pressed >= 0 && frame >= pressed + 60) {
            if (!Shoot(h, c, "pause_panel")) return;
            h.Report("paused = " + Num(script::GetGlobal(var::paused)));
            ReportRoomBox(h, c, "player pause_panel", level.Player());
            level.hud.Report(h, c, "gui pause_panel", 40);
            ReportTextColours(h, {controllerstep::kController}, "texts pause_panel", frame - 1);
            h.FinishAfterThisFrame();
        }
    };
    const auto lines = RunShown(level.run, 900);

    Picture swamp;
    if (Load(lines, "swamp_level", &swamp)) {
        ExpectDrawn(lines, swamp, "player swamp_level");
        ASSERT_TRUE(lines.count("enemies swamp_level"));
        EXPECT_GT(Numbers(lines.at("enemies swamp_level")).at(0), 0) << "no enemy in view";
        ExpectDrawn(lines, swamp, "enemy 0 swamp_level");
        // The HUD: the player's portrait, the lives, coins and keys icons, the gun.
        for (int32_t n = 0; n < 5; ++n) ExpectDrawn(lines, swamp, "hud swamp_level " + Num(n));
        ExpectTextColours(lines, swamp, "texts swamp_level");
        // The swamp's walls in one palette: the commonest colour of nearly
        // every wall piece has one hue (the view's shading only darkens it; a
        // door's frame may cover a piece beside it).
        std::vector<std::array<double, 3>> hues;
        for (int32_t n = 0; n < 12; ++n) {
            const auto wall = lines.find("wall " + Num(double(n)) + " swamp_level");
            if (wall == lines.end()) continue;
            const std::vector<int32_t> box = Numbers(wall->second);
            if (box.size() < 4) continue;
            const auto [colour, all] = swamp.Commonest(box);
            if (all < 16) continue;
            const double sum = std::max(1, colour.r + colour.g + colour.b);
            hues.push_back({colour.r / sum, colour.g / sum, colour.b / sum});
        }
        size_t alike = 0;
        for (const auto& a : hues) {
            size_t n = 0;
            for (const auto& b : hues)
                n += std::abs(a[0] - b[0]) < 0.03 && std::abs(a[1] - b[1]) < 0.03 && std::abs(a[2] - b[2]) < 0.03;
            alike = std::max(alike, n);
        }
        EXPECT_GE(alike * 4, hues.size() * 3) << alike << " of " << hues.size() << " walls share a hue";
        EXPECT_GE(hues.size(), 3u) << "too few walls in view";
    }
    Picture pause;
    if (Load(lines, "pause_panel", &pause)) {
        EXPECT_EQ(lines.at("paused"), "1");
        ExpectTextColours(lines, pause, "texts pause_panel", "texts swamp_level");
        // The panel's own pictures: what the GUI draws paused and did not before.
        std::set<std::string> before;
        for (const auto& [key, value] : lines)
            if (key.rfind("hud swamp_level ", 0) == 0) before.insert(value);
        int32_t panel = 0;
        for (const auto& [key, value] : lines) {
            if (key.rfind("gui pause_panel ", 0) != 0 || before.count(value)) continue;
            ++panel;
            // The panel may cover most of the game area, so its own colour can
            // be the commonest: it is told from what the level showed there.
            const std::vector<int32_t> box = Numbers(value);
            ASSERT_GE(box.size(), 4u) << key << " = " << value;
            const auto [changed, all] = pause.ChangedFrom(swamp, box);
            ASSERT_GT(all, 0) << key << " lies outside the picture: " << value;
            EXPECT_GE(changed, std::max(3, all / 4)) << key << " left the level as it was: " << value << " (" << changed
                                                     << " of " << all << ")";
        }
        EXPECT_GT(panel, 0) << "the pause drew nothing of its own";
    }
}

// The swamp boss's arena as the generator builds it for the boss location:
// the boss out of its wait, the player facing it, the boss's bar on the HUD.
TEST(GamePictures, TheSwampBossFight) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    LevelPictures level(0, 3, 1);
    gameharness::GameHarness& h = level.run.harness;
    int32_t out = -1;
    level.at = [&](int32_t, CInstance* c) {
        const int32_t frame = h.FramesStarted();
        const std::vector<int32_t> bosses = gameharness::LiveInstances(kSwampBoss);
        CInstance* boss = bosses.size() == 1 ? InstanceHash::Find(bosses[0]) : nullptr;
        // Out of its wait: the boss's entrance has ended in its idle or an attack.
        if (out < 0 && boss && !script::Eq(script::Get(boss, var::state), game::row::SwampBossAppearState)) out = frame;
        if (out < 0 || frame < out + 30) return;
        if (!Shoot(h, c, "swamp_boss")) return;
        h.Report("bosses = " + Num(double(bosses.size())));
        ReportRoomBox(h, c, "boss swamp_boss", boss);
        ReportRoomBox(h, c, "player swamp_boss", level.Player());
        level.hud.Report(h, c, "hud swamp_boss", 40);
        ReportTextColours(h, {controllerstep::kController}, "texts swamp_boss", frame - 1);
        h.FinishAfterThisFrame();
    };
    const auto lines = RunShown(level.run, 1500);
    Picture boss;
    if (Load(lines, "swamp_boss", &boss)) {
        EXPECT_EQ(lines.at("bosses"), "1");
        ExpectDrawn(lines, boss, "boss swamp_boss");
        ExpectDrawn(lines, boss, "player swamp_boss");
        ExpectTextColours(lines, boss, "texts swamp_boss");
        for (int32_t n = 0; n < 5; ++n) ExpectDrawn(lines, boss, "hud swamp_boss " + Num(n));
    }
}

}  // namespace game_pictures
