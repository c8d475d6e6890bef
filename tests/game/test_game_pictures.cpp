// The generated game in a real GL window, every screen a player meets: from
// a first start by key presses and pad buttons, the logo, each main-menu page,
// the log with an item's page, a page of found entries and a hero's page, the options in English and Japanese, and player select with four
// players (the tournament's) and with one (the story's); then from a running
// level, each next level built by the real loading and level generator as a
// door leads on: the tutorial, its shop, a swamp level with its enemies and
// the HUD, an item's take prompt, the pause panel, a shop, the swamp boss in its arena and the
// results once it has taken the player's last life; the first level of the
// graveyard, the red forest, the dried-out lake, the dungeon and the rift; the
// graveyard's, the red forest's, the dried-out lake's and the dungeon's bosses
// in their arenas; the rift boss's fight, its fall, its black explosion and
// the finale; the credits of the menu and of the run's end; the tutorial's
// control board and a swamp shop's goods with the crow's words in its bubble,
// the results after a death, and the log's hero page and the pause page (no
// text or label across the border of its panel), each in English, German and
// Japanese. Each is saved by the
// engine's screenshot command and copied into the build folder
// (tests/game/pictures/<name>.png beside this program), checked from the file
// (not blank nor of one colour; where the run saw the HUD's icons, the
// players, an enemy and the boss drawn, something other than the floor
// shows), and probed from its draw records: no two texts overlap and no
// opaque sprite drawn later hides a text, but for the known faults listed;
// on the menus' pages (the keyboard's and the controller's layouts among
// them), the log's and the pause's, every text stands at 4.5:1 or more
// against the panel's pixels under it.
// Things a player could take for one another are shot side by side, and each
// pair must differ where it tells them apart: the tutorial's and its shop's
// doors shut and open (the doorway), the hero card of the chosen hero and of a
// locked one (its brightness), and the key lying beside a coin, and the HUD's
// key icon beside its coin icon (their shapes).
// PICTURES_LANGUAGE=<language index> takes them in another language.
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
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/system/Screenshot.h"
#include "engine/draw/FrameDraw.h"
#include "engine/object/Instance.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/variable/VariableServices.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/common/GameText.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/items/ItemSupport.h"
#include "tests/game/run/LoadingStateSupport.h"
#include "tests/game/PictureProbeSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/WindowRunSupport.h"
#include "tests/game/PlayedRunSupport.h"
#include "tests/game/controller/FirstLoadSupport.h"

namespace game_pictures {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;

constexpr int32_t kMainMenuState = game::row::MainMenuState;
constexpr int32_t kSelectState = game::row::SelectPlayersState;
constexpr int32_t kPlayerMenu = game::object::o_PlayerMenu;      // the join figures
constexpr int32_t kMainMenuGenerator = game::object::o_MainMenuGenerator;
constexpr int32_t kTextBubble = game::object::o_text_bubble2;      // a join figure's speech
constexpr int32_t kEnemy = game::object::o_Enemy;           // every enemy kind's parent
constexpr int32_t kFirstSwampWall = game::object::o_swamp_wall_00,
                  kLastSwampWall = game::object::o_swamp_wall_bottom_05;  // o_swamp_wall_00 to o_swamp_wall_bottom_05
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
        if (!f.guiMaximise || f.guiOffsetX == kGuiOffsetUnset || f.guiOffsetY == kGuiOffsetUnset)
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
// With `panels`, the probe also tells where a text or label meets the border
// of one of the panels named.
inline bool Shoot(gameharness::GameHarness& h, CInstance* c, const std::string& name,
                  const pictureprobe::FramePasses& passes, const pictureprobe::Panels* panels = nullptr) {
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
    pictureprobe::Probe probe(h, c, passes, h.FramesStarted() - 1);
    probe.Report(name);
    probe.ReportContrast(name);
    if (panels) probe.ReportBorders(name, *panels);
    return true;
}
// A language applied as the language option applies it, the main menu's
// page written again in its words.
inline void UseMenuLanguage(CInstance* c, double language) {
    gametest::UseLanguage(c, language);
    // The main menu's page, written before, in the language's words.
    CInstance* self = c;
    CInstance* other = c;
    script::With(self, other, Object_FindIndex("o_MainMenuGenerator"), [&self, &other] {
        script::Value r;
        script::Script(self, other, r, game::row::MainMenuContent);
    });
}
// The language the pictures are taken in, for a person who looks at them in
// another one: PICTURES_LANGUAGE=<language index> (English when unset).
inline void UsePicturesLanguage(CInstance* c) {
    const char* chosen = std::getenv("PICTURES_LANGUAGE");
    if (chosen && *chosen) UseMenuLanguage(c, std::atof(chosen));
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
inline bool Load(const std::map<std::string, std::string>& lines, const std::string& name, Picture* p,
                 size_t colours = 16) {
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
    EXPECT_GE(p->Colours(), colours) << name << " is nearly of one colour";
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
// The texts of every screen readable: the probe finds no two texts
// overlapping and no text under an opaque sprite drawn over it, but for the
// faults listed here, each of a screen whose drawing is still to be written.

struct KnownOverlap {
    const char* screen;
    const char* text;
    const char* other;  // a text, or "sprite <index>"
    const char* fault;
};
// None is left; a screen whose drawing is still to be written adds its line.
const std::vector<KnownOverlap> kKnownOverlaps = {};

// The parts of a probe line: text | other | box | box [| share].
inline std::vector<std::string> Parts(const std::string& value) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t bar; (bar = value.find(" | ", at)) != std::string::npos; at = bar + 3)
        out.push_back(value.substr(at, bar - at));
    out.push_back(value.substr(at));
    return out;
}
inline const KnownOverlap* Known(const std::string& screen, const std::string& a, const std::string& b) {
    for (const KnownOverlap& k : kKnownOverlaps)
        if (screen == k.screen && ((a == k.text && b == k.other) || (b == k.text && a == k.other))) return &k;
    return nullptr;
}
// The probe saw the screen's texts, and none overlaps another or lies under
// an opaque sprite but the known faults'.
inline void ExpectReadable(const std::map<std::string, std::string>& lines, const std::string& screen) {
    const auto labels = lines.find("labels " + screen);
    ASSERT_NE(labels, lines.end()) << screen << " was not probed";
    EXPECT_GT(Numbers(labels->second).at(0), 0) << screen << ": the probe found no text drawn";
    for (const char* kind : {"overlap ", "cover "}) {
        const std::string prefix = kind + screen + " ";
        for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it) {
            const std::vector<std::string> p = Parts(it->second);
            ASSERT_GE(p.size(), 4u) << it->first << " = " << it->second;
            if (Known(screen, p[0], p[1])) continue;
            if (std::string(kind) == "overlap ")
                ADD_FAILURE() << screen << ": the text \"" << p[0] << "\" at " << p[2] << " overlaps the text \""
                              << p[1] << "\" at " << p[3];
            else
                ADD_FAILURE() << screen << ": the text \"" << p[0] << "\" at " << p[2] << " lies under " << p[1]
                              << " drawn over it at " << p[3] << " (" << (p.size() > 4 ? p[4] : "?")
                              << " hidden; by sprite and pixels: " << (p.size() > 5 ? p[5] : "?") << ")";
        }
    }
}

// Every text of the screen stands out from what is drawn under it: a
// contrast of at least 4.5 to 1 over nine in ten of its pixels (a text over
// the scene itself is the scene's, and one faded out by its window's edge is
// no text to read: both are left out).
constexpr double kLeastContrast = 4.5;
inline void ExpectContrast(const std::map<std::string, std::string>& lines, const std::string& screen) {
    const auto count = lines.find("contrasts " + screen);
    ASSERT_NE(count, lines.end()) << screen << ": no contrast was probed";
    int32_t checked = 0;
    const std::string prefix = "contrast " + screen + " ";
    for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        const std::vector<std::string> p = Parts(it->second);
        ASSERT_EQ(p.size(), 5u) << it->first << " = " << it->second;
        if (p[1] == "scene" || p[1] == "faded") continue;
        ++checked;
        EXPECT_GE(std::atof(p[1].c_str()), kLeastContrast)
            << screen << ": the text \"" << p[0] << "\" at " << p[4] << " in " << p[2] << " stands at " << p[1]
            << ":1 over " << p[3];
    }
    EXPECT_GT(checked, 0) << screen << ": no text on a panel";
}

// The probe's boxes lie where the texts show: each text's colour is on the
// picture inside its box (a pixel round it allowed), unless another text or a
// sprite hides it there.
inline void ExpectLabelsShow(const std::map<std::string, std::string>& lines, const Picture& p,
                             const std::string& screen) {
    int32_t checked = 0;
    const std::string prefix = "label " + screen + " ";
    for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        const std::vector<std::string> parts = Parts(it->second);
        ASSERT_EQ(parts.size(), 3u) << it->first << " = " << it->second;
        const std::vector<int32_t> box = Numbers(parts[1]);
        const double colour = std::atof(parts[2].c_str());
        if (box.size() != 4 || colour < 0) continue;
        const uint32_t w = uint32_t(colour);
        const Rgb rgb{int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF)};
        bool shown = false;
        for (int32_t y = std::max(0, box[1] - 1); y < std::min(int32_t(p.png.height), box[3] + 1) && !shown; ++y)
            for (int32_t x = std::max(0, box[0] - 1); x < std::min(int32_t(p.png.width), box[2] + 1) && !shown; ++x)
                shown = Distance(p.At(x, y), rgb) <= 24;
        EXPECT_TRUE(shown) << screen << ": \"" << parts[0] << "\" does not show in its box " << parts[1];
        ++checked;
    }
    EXPECT_GT(checked, 0) << screen;
}

// The probe itself on a frame of its own made of known draws: two texts
// that overlap, a third apart from them under an opaque sprite drawn after
// it, a fourth with nothing over it; reported under "probe_check".
inline void ProbeSelfCheck(gameharness::GameHarness& h, CInstance* c, const pictureprobe::FramePasses& passes) {
    Mapping m;
    m.Read(c);
    constexpr int32_t kFrame = -1000;
    const size_t before = h.draws.size();
    const auto text = [&](const char* t, double x, double y) {
        gameharness::DrawCall d;
        d.function = "draw_text";
        d.numbers = {m.viewX + x, m.viewY + y};
        d.texts = {t};
        d.text = t;
        d.frame = kFrame;
        d.colour = 0xFFFFFF;
        d.alpha = 1;
        d.font = 1;  // font_menu
        d.halign = d.valign = d.blendMode = 0;
        d.shader = d.target = -1;
        h.draws.push_back(d);
    };
    text("Overlapping", 40, 40);
    text("Overlapped", 60, 44);
    text("Hidden", 40, 120);
    text("Apart", 200, 120);
    gameharness::DrawCall brick = h.draws.back();
    brick.function = "draw_sprite";
    brick.texts.clear();
    brick.text.clear();
    brick.numbers = {5139, 0, m.viewX + 60, m.viewY + 125};  // the stone base, a solid 96 x 40 block round its middle
    h.draws.push_back(brick);
    pictureprobe::Probe(h, c, passes, kFrame).Report("probe_check");
    h.draws.resize(before);
}

// A known fault no longer found on a screen the run probed: its mend has
// landed and its line goes from the table.
inline void NoteMended(const std::map<std::string, std::string>& lines) {
    for (const KnownOverlap& k : kKnownOverlaps) {
        if (!lines.count(std::string("labels ") + k.screen)) continue;
        bool seen = false;
        for (const char* kind : {"overlap ", "cover "}) {
            const std::string prefix = kind + std::string(k.screen) + " ";
            for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it) {
                const std::vector<std::string> p = Parts(it->second);
                seen = seen || (p.size() >= 2 && Known(k.screen, p[0], p[1]) == &k);
            }
        }
        if (!seen)
            std::printf("the known overlap on %s of \"%s\" and %s is gone: its line can leave the table (%s)\n",
                        k.screen, k.text, k.other, k.fault);
    }
}

// ---------------------------------------------------------------------------
// From a first start, by key presses and pad buttons as a player gives them:
// the logo, the main page, the tournament page and its player select with
// four players (the keyboard's and three pads), the log, the options page,
// its video and audio, controls and game settings pages, the game settings
// and options pages again in Japanese, the credits (and the other page
// where the build offers it), the play mode page, the challenges page where
// it opens, and the story run's player select with the keyboard's player.

constexpr int32_t kUp = 38, kDown = 40, kLeft = 37, kRight = 39;
constexpr uint16_t kPadA = 0x1000;
constexpr double kJapanese = 10;

// The screens the tour takes, one step after another; each step acts at
// most once a frame and says when it is done.
class MenuTour {
public:
    MenuTour(gameharness::GameHarness& h, const pictureprobe::FramePasses& passes) : h_(h), passes_(passes) {}
    using Step = std::function<bool(CInstance* c)>;
    std::vector<Step> steps;

    void Tick(int32_t frame) {
        frame_ = frame;
        CInstance* c = controllerstep::Controller();
        if (!c || frame < 1) return;
        using namespace script;
        const bool menu = Eq(Get(c, var::state), kMainMenuState);
        const bool unlocked = menu && Eq(GetGlobal(var::menu_lock), 0) && Eq(Get(c, var::stone_go), 0) &&
                              Eq(GetGlobal(var::mm_destroy_obj), 1) && Eq(Get(c, var::mm_popup_mode), 0);
        calm_ = unlocked ? calm_ + 1 : 0;
        if (at_ < steps.size() && steps[at_](c)) {
            h_.Report("step " + Num(double(at_)) + " = frame " + Num(frame));
            ++at_;
            if (at_ == steps.size()) h_.FinishAfterThisFrame();
        }
    }
    // A main-menu page at rest: unlocked, the sign still a while, a while after the last press.
    bool Rested() const { return calm_ >= 30 && frame_ - pressedAt_ > 30; }
    bool Quiet(int32_t frames) const { return frame_ - pressedAt_ > frames; }
    void Press(int32_t key) {
        h_.HoldKey(frame_ + 1, frame_ + 1, key);
        pressedAt_ = frame_;
        calm_ = 0;
    }
    void PadPress(int32_t pad, uint16_t buttons) {
        XInputPadState down{}, up{};
        down.buttons = buttons;
        h_.PadState(frame_ + 1, pad, down);
        h_.PadState(frame_ + 3, pad, up);
        pressedAt_ = frame_;
    }
    bool Shot(CInstance* c, const std::string& name) { return Shoot(h_, c, name, passes_); }
    int32_t Frame() const { return frame_; }

    // The steps' makers.
    Step ShotOnPage(double page, const std::string& name) {
        return [this, page, name](CInstance* c) {
            return Rested() && script::Eq(script::GetGlobal(var::menu_content), page) && Shot(c, name);
        };
    }
    // The cursor to the page entry the controller numbers, then confirm.
    Step Confirm(const VariableRefEntry& entry) {
        return [this, &entry](CInstance* c) {
            if (!Rested()) return false;
            const double at = script::GetGlobal(var::menu_index), want = script::Get(c, entry);
            if (script::Lt(at, want)) Press(kDown);
            else if (script::Gt(at, want)) Press(kUp);
            else Press(kEnter);
            return script::Eq(at, want);
        };
    }
    Step Key(int32_t key) {
        return [this, key](CInstance*) {
            if (!Rested()) return false;
            Press(key);
            return true;
        };
    }
    // Back to the main page, one back key a page.
    Step MainPage() {
        return [this](CInstance*) {
            if (!Rested()) return false;
            if (script::Eq(script::GetGlobal(var::menu_content), 0)) return true;
            Press(kEscape);
            return false;
        };
    }
    Step Page(double page) {
        return [this, page](CInstance*) { return Rested() && script::Eq(script::GetGlobal(var::menu_content), page); };
    }
    Step Language(double language, int32_t key) {
        return [this, language, key](CInstance* c) {
            if (!Rested()) return false;
            if (script::Eq(script::GetGlobal(var::lan_number), language)) return true;
            const double at = script::GetGlobal(var::menu_index), want = script::Get(c, var::menu_game_language);
            Press(script::Lt(at, want) ? kDown : script::Gt(at, want) ? kUp : key);
            return false;
        };
    }

private:
    gameharness::GameHarness& h_;
    const pictureprobe::FramePasses& passes_;
    size_t at_ = 0;
    int32_t frame_ = 0, calm_ = 0, pressedAt_ = -100;
};

inline int32_t JoinedFigures() {
    int32_t joined = 0;
    for (int32_t id : gameharness::LiveInstances(kPlayerMenu))
        if (CInstance* f = InstanceHash::Find(id); f && script::Get(f, var::active) > 0.5) ++joined;
    return joined;
}
inline void ReportFigures(gameharness::GameHarness& h, CInstance* c, const std::string& screen) {
    int32_t joined = 0;
    for (int32_t id : gameharness::LiveInstances(kPlayerMenu)) {
        CInstance* f = InstanceHash::Find(id);
        if (!f || script::Get(f, var::active) < 0.5) continue;
        ReportRoomBox(h, c, "figure " + screen + " " + Num(joined++), f);
    }
    h.Report("joined " + screen + " = " + Num(joined) + " state " + Num(script::Get(c, var::state)) + " t_on " +
             Num(script::GetGlobal(var::t_on)));
}

// The cells of the log's first page of items: where each entry's picture
// was drawn in the frame, and whether in its own colours (found) or through
// the shader that shows an entry not yet found.
constexpr int32_t kLogCells = 12;
inline void ReportLogCells(gameharness::GameHarness& h, CInstance* c, const std::string& screen, int32_t frame) {
    std::map<double, int32_t> entries;  // the entry's log picture -> the entry
    for (int32_t e = 0; e < kLogCells; ++e) entries[script::ScriptReal(c, c, game::row::ShowCollectibles, 0, e)] = e;
    Mapping m;
    m.Read(c);
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.function != "draw_sprite" || d.numbers.size() < 4) continue;
        const auto entry = entries.find(d.numbers[0]);
        SpriteBox b;
        if (entry == entries.end() || !BoxOf(c, d.numbers[0], d.numbers[2], d.numbers[3], 1, 1, &b)) continue;
        h.Report("cell " + screen + " " + Num(entry->second) + " = " + m.Gui(b.x0, b.y0, b.x1, b.y1) + " | " +
                 (d.shader < 0 ? "found" : "unfound") + " target " + Num(d.target));
    }
}

// The hero's picture on a joined player's stone (the card a player picks a
// hero on) as the frame drew it: its box on the window, through the stone's
// surface, and whether it is a locked hero's.
inline void ReportHeroCard(gameharness::GameHarness& h, CInstance* c, const std::string& screen, int32_t frame) {
    constexpr double kFirstCard = game::sprite::s_bluebird_stone, kLastCard = game::sprite::s_slacker_stone_locked,
                     kFirstLocked = game::sprite::s_penguin_stone_locked;
    Mapping m;
    m.Read(c);
    for (size_t k = 0; k < h.draws.size(); ++k) {
        const gameharness::DrawCall& d = h.draws[k];
        if (d.frame != frame || d.function != "draw_sprite" || d.numbers.size() < 4) continue;
        if (d.numbers[0] < kFirstCard || d.numbers[0] > kLastCard) continue;
        for (size_t j = k + 1; j < h.draws.size() && h.draws[j].frame == frame; ++j) {
            const gameharness::DrawCall& on = h.draws[j];
            if (on.function != "draw_surface" || on.numbers.size() < 3 || on.numbers[0] != d.target) continue;
            SpriteBox b;
            if (!BoxOf(c, d.numbers[0], on.numbers[1] + d.numbers[2], on.numbers[2] + d.numbers[3], 1, 1, &b)) break;
            h.Report("card " + screen + " = " + m.Room(b.x0, b.y0, b.x1, b.y1) + " | " +
                     (d.numbers[0] >= kFirstLocked ? "locked" : "unlocked"));
            return;
        }
    }
    h.Report("card " + screen + " = none");
}
// The mean brightness (0-255) of a window box's pixels, a few pixels in from its edges.
inline double Brightness(const Picture& p, const std::vector<int32_t>& box, int32_t inset) {
    double sum = 0;
    int32_t n = 0;
    for (int32_t y = std::max(0, box[1] + inset); y < std::min(int32_t(p.png.height), box[3] - inset); ++y)
        for (int32_t x = std::max(0, box[0] + inset); x < std::min(int32_t(p.png.width), box[2] - inset); ++x, ++n) {
            const Rgb at = p.At(x, y);
            sum += 0.299 * at.r + 0.587 * at.g + 0.114 * at.b;
        }
    return n ? sum / n : 0;
}

TEST(GamePictures, EveryMenuScreenFromAFirstStart) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    controllerstep::StepRun run;
    gameharness::GameHarness& h = run.harness;
    pictureprobe::FramePasses passes;
    passes.Watch(h);
    MenuTour tour(h, passes);
    using namespace script;
    std::vector<MenuTour::Step>& s = tour.steps;
    int32_t logoHeld = -1, joins = 0;
    s.push_back([&](CInstance* c) {
        UsePicturesLanguage(c);
        return true;
    });
    // The logo holding its last frame, before the camera glides down.
    s.push_back([&](CInstance* c) {
        const std::vector<int32_t> logos = gameharness::LiveInstances(game::object::o_logo);
        CInstance* logo = logos.empty() ? nullptr : InstanceHash::Find(logos[0]);
        if (!logo || !logo->IsVisible() || Get(logo, var::image_index) < 5) return false;
        if (logoHeld < 0) logoHeld = tour.Frame();
        if (tour.Frame() - logoHeld < 20 || !tour.Shot(c, "logo")) return false;
        ReportRoomBox(h, c, "logo box", logo);
        return true;
    });
    s.push_back([&](CInstance* c) {
        if (!tour.Rested() || !Eq(GetGlobal(var::menu_content), 0) || !tour.Shot(c, "main_menu")) return false;
        ReportTextColours(h, {kMainMenuGenerator}, "texts main_menu", tour.Frame() - 1);  // the sign's entries
        return true;
    });
    // The tournament page, then its second row's first mode opens the player select.
    s.push_back(tour.Confirm(var::menu_main_tournament));
    s.push_back(tour.ShotOnPage(4, "tournament_page"));
    s.push_back([&](CInstance*) {
        if (!tour.Rested()) return false;
        const bool there = !Lt(GetGlobal(var::menu_index), 1) && !Gt(GetGlobal(var::menu_row_index), 0);
        tour.Press(Lt(GetGlobal(var::menu_index), 1) ? kDown : !there ? kLeft : kEnter);
        return there;
    });
    // Four players join: the keyboard's, then three pads.
    s.push_back([&](CInstance* c) {
        if (!Eq(Get(c, var::state), kSelectState) || !Eq(GetGlobal(var::menu_lock), 0) || !tour.Quiet(20)) return false;
        if (JoinedFigures() >= 4) return true;
        // A pad's first press may only give it a slot: each is pressed again until four have joined.
        if (joins == 0) {
            for (int32_t pad = 0; pad < 4; ++pad) h.PlugPad(tour.Frame() + 1, pad, true);
            tour.Press(kEnter);
        } else {
            tour.PadPress((joins - 1) % 4, kPadA);
        }
        ++joins;
        return false;
    });
    s.push_back([&](CInstance* c) {
        if (!tour.Quiet(60) || !tour.Shot(c, "player_select_four")) return false;
        ReportFigures(h, c, "player_select_four");
        ReportTextColours(h, {kTextBubble, controllerstep::kController}, "texts player_select_four", tour.Frame() - 1);
        tour.Press(kEscape);  // back to the main menu
        return true;
    });
    // The log: its popup opened from the main page on the items' page; an
    // item found three times (the grid's last row's first cell, one row up
    // from the categories); the characters four categories on and the duck's
    // page in the grid's first row; closed by the back key.
    s.push_back(tour.MainPage());
    s.push_back(tour.Confirm(var::menu_main_log));
    s.push_back([&](CInstance* c) {
        if (!Eq(Get(c, var::mm_popup_mode), 1) || !Eq(Get(c, var::mm_popup_appear), 0) || !tour.Quiet(40)) return false;
        if (!tour.Shot(c, "log")) return false;
        ReportLogCells(h, c, "log", tour.Frame() - 1);
        Set(c, var::col_count, 3, Element(0, 8));
        tour.Press(kUp);
        return true;
    });
    s.push_back([&](CInstance* c) {
        if (!tour.Quiet(20) || !Eq(Get(c, var::collectible_state), game::row::Col_Items)) return false;
        if (!tour.Shot(c, "log_entry")) return false;
        // The page filled as a player who has found most of its items sees it: all but two.
        for (int32_t e = 0; e < kLogCells; ++e)
            if (e != 2 && e != 7) Set(c, var::col_count, 1 + e % 3, Element(0, e));
        return true;
    });
    s.push_back([&](CInstance* c) {
        if (!tour.Quiet(30) || !tour.Shot(c, "log_filled")) return false;
        ReportLogCells(h, c, "log_filled", tour.Frame() - 1);
        tour.Press(kDown);
        return true;
    });
    s.push_back([&](CInstance*) {
        if (!tour.Quiet(10)) return false;
        if (Eq(GetGlobal(var::popup_collectibles_index), 4)) return true;
        tour.Press(kRight);
        return false;
    });
    s.push_back([&](CInstance*) {
        if (!tour.Quiet(10)) return false;
        if (Eq(GetGlobal(var::popup_index), 0)) return true;
        tour.Press(kUp);
        return false;
    });
    s.push_back([&](CInstance* c) {
        if (!tour.Quiet(20) || !Eq(Get(c, var::collectible_state), game::row::Col_Char_Duck)) return false;
        if (!tour.Shot(c, "log_hero")) return false;
        tour.Press(kEscape);
        return true;
    });
    // The options page and its pages; the game settings page switches to
    // Japanese with the left key (from English, the first, to the last).
    s.push_back(tour.Page(0));
    s.push_back(tour.Confirm(var::menu_main_options));
    s.push_back(tour.ShotOnPage(1, "options_en"));
    s.push_back(tour.Confirm(var::menu_options_video_audio));
    s.push_back(tour.ShotOnPage(2, "video_audio"));
    s.push_back(tour.Key(kEscape));
    s.push_back(tour.Page(1));
    s.push_back(tour.Confirm(var::menu_options_controls));
    s.push_back(tour.ShotOnPage(3, "controls"));
    // The keyboard's and the controller's layouts, each a popup of its own.
    for (const auto& [entry, name] : {std::pair<const VariableRefEntry*, const char*>{&var::menu_controls_keyboard,
                                                                                      "keyboard_layout"},
                                      {&var::menu_controls_controller, "controller_layout"}}) {
        s.push_back(tour.Confirm(*entry));
        s.push_back([&tour, name = std::string(name)](CInstance* c) {
            if (!Eq(Get(c, var::mm_popup_mode), 1) || !Eq(Get(c, var::mm_popup_appear), 0) || !tour.Quiet(40))
                return false;
            if (!tour.Shot(c, name)) return false;
            tour.Press(kEscape);
            return true;
        });
        s.push_back(tour.Page(3));
    }
    s.push_back(tour.Key(kEscape));
    s.push_back(tour.Page(1));
    s.push_back(tour.Confirm(var::menu_options_game));
    s.push_back(tour.ShotOnPage(6, "game_settings"));
    s.push_back(tour.Language(kJapanese, kLeft));
    s.push_back(tour.ShotOnPage(6, "game_settings_jp"));
    s.push_back(tour.Key(kEscape));
    s.push_back(tour.ShotOnPage(1, "options_jp"));
    s.push_back(tour.Confirm(var::menu_options_game));
    s.push_back(tour.Page(6));
    s.push_back(tour.Language(0, kRight));
    s.push_back(tour.Key(kEscape));
    s.push_back(tour.Page(1));
    s.push_back(tour.Confirm(var::menu_options_credits));
    s.push_back(tour.ShotOnPage(5, "credits"));
    s.push_back(tour.Key(kEscape));
    s.push_back(tour.Page(1));
    // The other page, where the build offers it instead of the save's reset.
    s.push_back([&](CInstance* c) {
        if (!tour.Rested()) return false;
        h.Report("drm_free = " + Num(GetGlobal(var::drm_free)));
        if (!Eq(GetGlobal(var::drm_free), 1)) return true;
        return tour.Confirm(var::menu_options_other)(c);
    });
    s.push_back([&](CInstance* c) {
        if (!Eq(GetGlobal(var::drm_free), 1)) return true;
        return tour.ShotOnPage(8, "other")(c);
    });
    // Its two popups, the name's and the reset's, each shown and left with the back key.
    for (const auto& [entry, name] : {std::pair<const VariableRefEntry*, const char*>{&var::menu_other_rename, "rename"},
                                      {&var::menu_other_reset_save, "reset"}}) {
        s.push_back([&tour, entry = entry](CInstance* c) {
            return !Eq(GetGlobal(var::drm_free), 1) || tour.Confirm(*entry)(c);
        });
        s.push_back([&tour, name = std::string(name)](CInstance* c) {
            if (!Eq(GetGlobal(var::drm_free), 1)) return true;
            if (!Eq(Get(c, var::mm_popup_mode), 1) || !Eq(Get(c, var::mm_popup_appear), 0) || !tour.Quiet(40))
                return false;
            if (!tour.Shot(c, name)) return false;
            tour.Press(kEscape);
            return true;
        });
        s.push_back([&tour](CInstance* c) { return !Eq(GetGlobal(var::drm_free), 1) || tour.Page(8)(c); });
    }
    s.push_back([&](CInstance*) {
        if (Eq(GetGlobal(var::drm_free), 1)) tour.Press(kEscape);
        return true;
    });
    s.push_back(tour.Page(1));
    s.push_back(tour.Key(kEscape));
    // The play mode page, the challenges page where it opens, the normal run.
    s.push_back(tour.Page(0));
    s.push_back(tour.Confirm(var::menu_main_story));
    s.push_back(tour.ShotOnPage(7, "play_mode"));
    // The challenges open once the tutorial is done (until then the cursor
    // skips them): the page as such a player sees it, then the first start's
    // tutorial again.
    int32_t tries = 0, waited = 0;
    s.push_back([&](CInstance* c) {
        if (!tour.Rested()) return false;
        script::SetGlobal(var::tutorial, 0);
        if (++tries > 8) return true;
        return tour.Confirm(var::menu_story_challenges)(c);
    });
    s.push_back([&](CInstance* c) {
        if (Eq(GetGlobal(var::menu_content), 9)) {
            if (!tour.ShotOnPage(9, "challenges")(c)) return false;
            tour.Press(kEscape);
            script::SetGlobal(var::tutorial, 1);
            return true;
        }
        if (++waited < 120) return false;
        ADD_FAILURE() << "the challenges page did not open";
        return true;
    });
    s.push_back(tour.Page(7));
    s.push_back(tour.Confirm(var::menu_story_normal));
    s.push_back([&](CInstance* c) {
        if (!Eq(Get(c, var::state), kSelectState) || !Eq(GetGlobal(var::menu_lock), 0) || !tour.Quiet(30)) return false;
        tour.Press(kEnter);  // the keyboard's player joins
        return true;
    });
    s.push_back([&](CInstance* c) {
        if (!tour.Quiet(60) || !tour.Shot(c, "player_select")) return false;
        // The speech bubble's text and the button hints.
        ReportTextColours(h, {kTextBubble, controllerstep::kController}, "texts player_select", tour.Frame() - 1);
        ReportFigures(h, c, "player_select");
        ReportHeroCard(h, c, "player_select", tour.Frame() - 1);
        return true;
    });
    // The keyboard's player browses on, right key by right key, to a hero
    // the log still locks.
    int32_t browsed = 0;
    s.push_back([&](CInstance*) {
        if (!tour.Quiet(25)) return false;
        for (int32_t id : gameharness::LiveInstances(kPlayerMenu))
            if (CInstance* f = InstanceHash::Find(id); f && Get(f, var::active) > 0.5 && Eq(Get(f, var::locked), 1))
                return true;
        if (++browsed > 12) {
            h.Report("browsed = no locked hero");
            return true;
        }
        tour.Press(kRight);
        return false;
    });
    s.push_back([&](CInstance* c) {
        if (!tour.Quiet(40) || !tour.Shot(c, "player_select_locked")) return false;
        ReportHeroCard(h, c, "player_select_locked", tour.Frame() - 1);
        return true;
    });
    run.before = [&](int32_t frame) { tour.Tick(frame); };
    const auto lines = RunShown(run, 6000);

    const std::vector<std::string> screens = {"logo",        "main_menu",     "tournament_page", "player_select_four",
                                              "log",         "log_entry",     "log_filled",    "log_hero",        "options_en",    "video_audio",     "controls",
                                              "keyboard_layout", "controller_layout",
                                              "game_settings", "game_settings_jp", "options_jp",   "credits",
                                              "play_mode",   "challenges",    "player_select", "player_select_locked"};
    for (const std::string& name : screens) {
        Picture p;
        // The logo's screen is the menu's ground, the logo and a few scene figures.
        if (!Load(lines, name, &p, name == "logo" ? 8 : 16)) continue;
        ExpectReadable(lines, name);
        if (name != "logo") ExpectContrast(lines, name);
    }
    for (const char* optional : {"other", "rename", "reset"}) {
        Picture p;
        if (lines.count(std::string("area ") + optional) && Load(lines, optional, &p)) {
            ExpectReadable(lines, optional);
            ExpectContrast(lines, optional);
        }
    }
    NoteMended(lines);
    Picture logo;
    if (Load(lines, "logo", &logo, 8)) ExpectDrawn(lines, logo, "logo box", 0.3);
    Picture menu;
    if (Load(lines, "main_menu", &menu)) {
        ExpectTextColours(lines, menu, "texts main_menu");
        ExpectLabelsShow(lines, menu, "main_menu");
    }
    for (const char* name : {"options_en", "options_jp", "play_mode"}) {
        Picture p;
        if (Load(lines, name, &p)) ExpectLabelsShow(lines, p, name);
    }
    Picture four;
    if (Load(lines, "player_select_four", &four)) {
        EXPECT_EQ(lines.at("joined player_select_four"), "4 state 1224 t_on 1");
        for (int32_t n = 0; n < 4; ++n) ExpectDrawn(lines, four, "figure player_select_four " + Num(n));
    }
    Picture select;
    if (Load(lines, "player_select", &select)) {
        ASSERT_EQ(lines.count("joined player_select"), 1u);
        EXPECT_EQ(lines.at("joined player_select"), "1 state 1224 t_on 0");
        ExpectDrawn(lines, select, "figure player_select 0");
        ExpectTextColours(lines, select, "texts player_select");
    }
    // The hero card of the chosen hero beside the same card on a locked
    // hero: the chosen one is lit, plainly brighter than the locked one,
    // which must not be taken for it.
    Picture lockedCard;
    EXPECT_EQ(lines.count("browsed"), 0u) << "browsing never came to a locked hero";
    if (select.png.width > 0 && Load(lines, "player_select_locked", &lockedCard)) {
        ASSERT_EQ(lines.count("card player_select"), 1u);
        ASSERT_EQ(lines.count("card player_select_locked"), 1u);
        const std::vector<std::string> chosen = Parts(lines.at("card player_select")),
                                       locked = Parts(lines.at("card player_select_locked"));
        ASSERT_EQ(chosen.size(), 2u) << lines.at("card player_select");
        ASSERT_EQ(locked.size(), 2u) << lines.at("card player_select_locked");
        EXPECT_EQ(chosen[1], "unlocked");
        EXPECT_EQ(locked[1], "locked");
        const std::vector<int32_t> a = Numbers(chosen[0]), b = Numbers(locked[0]);
        ASSERT_EQ(a.size(), 4u);
        ASSERT_EQ(b.size(), 4u);
        const double lit = Brightness(select, a, 3), dim = Brightness(lockedCard, b, 3);
        EXPECT_GE(lit, 120) << "the chosen hero's card is not lit: brightness " << lit;
        EXPECT_GE(lit - dim, 64) << "the chosen hero's card (brightness " << lit << ") is hardly brighter than a "
                                 << "locked hero's (" << dim << ")";
    }
    // The log's page with its entries found: each found entry's picture shows
    // its own colours in its cell, each entry not found a dark silhouette.
    Picture filled;
    if (Load(lines, "log_filled", &filled)) {
        std::vector<std::pair<std::vector<int32_t>, bool>> cells;  // box, found
        std::map<Rgb, int> counts;
        for (int32_t e = 0; e < kLogCells; ++e) {
            const auto cell = lines.find("cell log_filled " + Num(e));
            if (cell == lines.end()) continue;
            const std::vector<int32_t> box = Numbers(cell->second);
            ASSERT_GE(box.size(), 4u) << cell->first;
            cells.push_back({box, Parts(cell->second).at(1).rfind("found", 0) == 0});
            for (int32_t y = box[1]; y < box[3]; ++y)
                for (int32_t x = box[0]; x < box[2]; ++x) ++counts[filled.At(x, y)];
        }
        // The page's own colour round the pictures: the commonest one but black.
        Rgb page{0, 0, 0};
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most && Distance(colour, {0, 0, 0}) > 64) page = colour, most = n;
        int32_t found = 0, unfound = 0;
        for (const auto& [box, isFound] : cells) {
            int coloured = 0, all = 0;
            for (int32_t y = box[1]; y < box[3]; ++y)
                for (int32_t x = box[0]; x < box[2]; ++x, ++all) {
                    const Rgb at = filled.At(x, y);
                    coloured += Distance(at, page) > 64 && Distance(at, {0, 0, 0}) > 64 ? 1 : 0;
                }
            if (isFound) {
                ++found;
                EXPECT_GE(coloured, all / 8) << "a found entry at " << box[0] << " " << box[1] << " shows no colour";
            } else {
                ++unfound;
                EXPECT_LT(coloured, all / 20) << "an entry not found at " << box[0] << " " << box[1] << " shows colours";
            }
        }
        EXPECT_EQ(found, kLogCells - 2);
        EXPECT_EQ(unfound, 2);
        // On the first start nothing is found: each entry's silhouette has
        // the whole shape of its picture, as many black pixels as the
        // picture found later shows pixels other than the page's.
        Picture first;
        if (Load(lines, "log", &first)) {
            int32_t compared = 0;
            for (int32_t e = 0; e < kLogCells; ++e) {
                const auto was = lines.find("cell log " + Num(e));
                const auto now = lines.find("cell log_filled " + Num(e));
                if (was == lines.end() || now == lines.end()) continue;
                EXPECT_EQ(Parts(was->second).at(1).rfind("unfound", 0), 0u) << was->first;
                if (Parts(now->second).at(1).rfind("found", 0) != 0) continue;
                const std::vector<int32_t> a = Numbers(was->second), b = Numbers(now->second);
                ASSERT_GE(a.size(), 4u);
                ASSERT_GE(b.size(), 4u);
                int shape = 0, picture = 0;
                for (int32_t y = a[1]; y < a[3]; ++y)
                    for (int32_t x = a[0]; x < a[2]; ++x) shape += Distance(first.At(x, y), {0, 0, 0}) < 24 ? 1 : 0;
                for (int32_t y = b[1]; y < b[3]; ++y)
                    for (int32_t x = b[0]; x < b[2]; ++x) picture += Distance(filled.At(x, y), page) > 64 ? 1 : 0;
                ++compared;
                EXPECT_GT(picture, 0) << "entry " << e;
                EXPECT_GE(shape * 10, picture * 9) << "entry " << e << "'s silhouette is cut: " << shape << " of "
                                                   << picture << " pixels";
                EXPECT_LE(shape * 10, picture * 11) << "entry " << e << "'s silhouette spills: " << shape << " for "
                                                    << picture << " pixels";
            }
            EXPECT_EQ(compared, kLogCells - 2);
        }
    }
    // The pages in Japanese show other texts than in English.
    if (lines.count("label options_en 0") && lines.count("label options_jp 0")) {
        EXPECT_NE(Parts(lines.at("label options_en 0"))[0], Parts(lines.at("label options_jp 0"))[0]);
    }
}

// ---------------------------------------------------------------------------
// From a running level the real loading builds each next level with the real
// generator, as a door sends the players on: the tutorial, its shop, the
// swamp's first level with its enemies and the HUD, the pause key (Escape
// for the keyboard's player) opening the stone panel and closing it again, a
// swamp shop, the swamp boss's arena with the boss out of its wait, and the
// results once the boss has taken the player's last life (its unlocks closed by Enter).

// A level the tour enters: where, and the tutorial's flags the doors leave
// (the tutorial, its shop with the gun to steal, or neither).
struct Stop {
    double area, level, location;
    double tutorial, tutorialLevel, tutorialShop, stealGun;
};
constexpr Stop kTutorial{0, 0, 3, 1, 1, 1, 0};
constexpr Stop kTutorialShop{0, 0, 2, 1, 0, 1, 1};
constexpr Stop kSwampLevel{0, 1, 0, 0, 0, 0, 0};
constexpr Stop kSwampShop{0, 1, 2, 0, 0, 0, 0};
constexpr Stop kBossArena{0, 3, 1, 0, 0, 0, 0};
constexpr Stop kDungeonLevel{4, 0, 0, 0, 0, 0, 0};

inline void Enter(CInstance* c, const Stop& s) {
    using namespace script;
    for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, s.area);
    for (const VariableRefEntry* v : {&var::level_number, &var::level_number_new}) SetGlobal(*v, s.level);
    for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new}) SetGlobal(*v, s.location);
    SetGlobal(var::tutorial, s.tutorial);
    SetGlobal(var::tutorial_level, s.tutorialLevel);
    SetGlobal(var::tutorial_shop, s.tutorialShop);
    SetGlobal(var::steal_gun, s.stealGun);
    for (int32_t k = 0; k < 10; ++k) Set(c, var::world_levels, 6, k);
}

struct LevelPictures {
    loadingtest::LoadingRun run;
    GuiSprites hud;
    pictureprobe::FramePasses passes;
    int32_t running = -1;  // the first frame of the loaded level's play
    std::function<void(int32_t k, CInstance* c)> at;  // k frames after that
    // The real loading builds the level with the real generator, which makes
    // the players the hero choice names.
    explicit LevelPictures(const Stop& first) {
        run.level.players = 1;
        run.BuildLevelInGenerator();
        // The players read the keyboard themselves: the pause key is a real key press.
        run.scriptedInput = false;
        hud.Watch(run.harness);
        passes.Watch(run.harness);
        run.beforeLoad = [first](int32_t, CInstance* c) {
            UsePicturesLanguage(c);
            Enter(c, first);
            // Slot 0 plays on the keyboard, as a join by key press leaves it.
            script::SetGlobal(var::with_keyboard, 0);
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
    // The next level, loaded as the level's end loads it.
    void Next(CInstance* c, const Stop& s) {
        Enter(c, s);
        running = -1;
        loadingtest::StartLoading(c, 1);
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

// The level's doors in view, each by its id with its doorway (the opening
// under the lintel, a bar or a lock across it while shut) as a box on the
// window, and the frame it shows.
inline void ReportDoors(gameharness::GameHarness& h, CInstance* c, const std::string& screen) {
    Mapping m;
    m.Read(c);
    for (int32_t id : gameharness::LiveInstances(game::object::o_door)) {
        CInstance* door = InstanceHash::Find(id);
        SpriteBox b;
        if (!door || !InstanceBox(c, door, &b) || b.x0 < m.viewX || b.y0 < m.viewY || b.x1 > m.viewX + m.viewW ||
            b.y1 > m.viewY + m.viewH)
            continue;
        const double w = b.x1 - b.x0, hh = b.y1 - b.y0;
        h.Report("door " + screen + " " + Num(double(id)) + " = " +
                 m.Room(b.x0 + 0.25 * w, b.y0 + 0.4 * hh, b.x0 + 0.75 * w, b.y0 + 0.95 * hh) + " | frame " +
                 Num(std::floor(script::Get(door, var::image_index))));
    }
}
// Every door in view is open: it has played its opening to its last frame.
inline bool DoorsOpen() {
    for (int32_t id : gameharness::LiveInstances(game::object::o_door)) {
        CInstance* door = InstanceHash::Find(id);
        if (door && (script::Eq(script::Get(door, var::closed), 1) || script::Get(door, var::image_index) < 4))
            return false;
    }
    return true;
}
// The looks (sprite and frame) the run drew a thing in, gathered frame by
// frame from the draw records: a pickup by its instance, a HUD icon by its sprite.
struct Looks {
    std::set<std::pair<int32_t, int32_t>> key, coin, hudKey, hudCoin;
    int32_t keyId = -1, coinId = -1, bubbleId = -1;
    size_t scanned = 0;
    void Scan(const gameharness::GameHarness& h) {
        for (; scanned < h.draws.size(); ++scanned) {
            const gameharness::DrawCall& d = h.draws[scanned];
            if (d.numbers.size() < 2 || (d.function != "draw_self" && d.function != "draw_sprite")) continue;
            const int32_t sprite = int32_t(d.numbers[0]);
            CSprite* s = Sprite_Get(sprite);
            if (!s || s->frameCount <= 0) continue;
            double at = d.numbers[1];
            if (at < 0 && d.instance >= 0)
                if (CInstance* by = InstanceHash::Find(d.instance)) at = script::Get(by, var::image_index);
            const std::pair<int32_t, int32_t> look{sprite, int32_t(std::floor(std::max(0.0, at))) % s->frameCount};
            if (d.instance == keyId && d.function == "draw_self") key.insert(look);
            else if (d.instance == coinId && d.function == "draw_self") coin.insert(look);
            else if (sprite == game::sprite::s_status_bar_key_icon) hudKey.insert(look);
            else if (sprite == game::sprite::s_status_bar_coin_icon) hudCoin.insert(look);
        }
    }
    // Of every look of a key: the least that it is wider than tall (a key's
    // bow and bit lie along its shaft) and the least that its shape is
    // unlike a coin's, of every look of the coin beside it.
    static void Report(gameharness::GameHarness& h, const std::string& name,
                       const std::set<std::pair<int32_t, int32_t>>& keys,
                       const std::set<std::pair<int32_t, int32_t>>& coins) {
        pictureprobe::PagePixels& pixels = pictureprobe::Probe::Pixels();
        double aspect = 1e9, unlike = 1e9;
        for (const auto& [sprite, frame] : keys) {
            const pictureprobe::Silhouette k = pictureprobe::SilhouetteOf(pixels, sprite, frame);
            aspect = std::min(aspect, k.Aspect());
            for (const auto& [coinSprite, coinFrame] : coins)
                unlike = std::min(unlike, pictureprobe::ShapesUnlike(k, pictureprobe::SilhouetteOf(pixels, coinSprite, coinFrame)));
        }
        h.Report("shape " + name + " = " + Num(double(keys.size())) + " " + Num(double(coins.size())) + " | " +
                 Num(std::round(aspect * 100) / 100) + " | " + Num(std::round(unlike * 100) / 100));
    }
};

TEST(GamePictures, EveryLevelScreenFromTheTutorialToTheSwampBossAndTheResults) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    LevelPictures level(kTutorial);
    gameharness::GameHarness& h = level.run.harness;
    using namespace script;
    // A level is looked at once its countdown is over (the game lets a
    // player pause from then on), the enemies walk and the player is out of
    // the hatch.
    constexpr int32_t kOut = 120;
    int32_t phase = 0, playing = -1, pressed = -1, prompted = -1, hit = -1, opened = -1;
    // The shop's item labels beside the prompt: the two the shop's gift
    // gave a player, each in the room's right part, where the label's box
    // ends 4 pixels left of the prompt's point.
    const std::pair<double, const char*> shopItems[] = {{37, "magnet"}, {59, "bucket"}};
    int32_t shopItem = -1, shopLaid = -1, shopItemId = -1;
    Looks looks;
    const auto settled = [&](int32_t frame) {
        if (playing < 0 && Eq(GetGlobal(var::can_pause), 1)) playing = frame;
        return playing >= 0 && frame >= playing + kOut;
    };
    const auto next = [&](CInstance* c, const Stop& s) {
        level.Next(c, s);
        playing = -1;
        ++phase;
    };
    level.at = [&](int32_t k, CInstance* c) {
        const int32_t frame = h.FramesStarted();
        looks.Scan(h);
        if (phase == 0 || phase == 1) {
            const std::string name = phase == 0 ? "tutorial" : "tutorial_shop";
            if (opened < 0) {
                // The tutorial and its shop: a countdown may not come, so a while after the start too.
                if (!settled(frame) && k < 200) return;
                if (!Shoot(h, c, name, level.passes)) return;
                ReportRoomBox(h, c, "player " + name, level.Player());
                h.Report("flags " + name + " = " + Num(GetGlobal(var::tutorial)) + " " +
                         Num(GetGlobal(var::tutorial_level)) + " " + Num(GetGlobal(var::tutorial_shop)) + " " +
                         Num(GetGlobal(var::level_location)));
                ReportDoors(h, c, name);
                // A key and a coin lie beside the player, out of its reach.
                if (CInstance* player = level.Player(); player && phase == 0) {
                    const double x = Get(player, var::x), y = Get(player, var::y);
                    looks.keyId = int32_t(BuiltinReal(c, c, game::builtin::instance_create_depth, x + 48, y, 0,
                                                      game::object::o_key));
                    looks.coinId = int32_t(BuiltinReal(c, c, game::builtin::instance_create_depth, x + 72, y, 0,
                                                       game::object::o_coin));
                    // And a mumbling enemy's bubble over the coin, made as an enemy makes it.
                    looks.bubbleId = int32_t(BuiltinReal(c, c, game::builtin::instance_create_depth, x + 72, y - 30, -1,
                                                         game::object::o_enemy_mumble_bubble));
                }
                // The level is cleared, as its end's check marks it: its doors open by themselves.
                SetGlobal(var::all_doors_open, 1);
                opened = frame;
                return;
            }
            // Shot again once the doors are open and their smoke has gone, and
            // in the tutorial once the key has hopped and come to rest.
            CInstance* key = phase == 0 ? InstanceHash::Find(looks.keyId) : nullptr;
            const bool rested = phase != 0 || (key && Eq(Get(key, var::sprite_index), game::sprite::s_key_rest));
            const bool done =
                DoorsOpen() && gameharness::LiveInstances(game::object::o_smoke_small).empty() && rested;
            if (!done && frame < opened + 420) return;
            if (shopItem < 0) {
                if (!Shoot(h, c, name + "_open", level.passes)) return;
                ReportDoors(h, c, name + "_open");
            }
            if (phase == 1 && shopItem < int32_t(std::size(shopItems))) {
                CInstance* player = level.Player();
                if (shopItem >= 0 && frame >= shopLaid + 60) {
                    const std::string shot = std::string("shop_prompt_") + shopItems[shopItem].second;
                    if (!Shoot(h, c, shot, level.passes)) return;
                    ReportRoomBox(h, c, "player " + shot, player);
                    pictureprobe::Probe(h, c, level.passes, h.FramesStarted() - 1)
                        .ReportHidden(shot, 55 + 55 * 256.0 + 53 * 65536.0, 229 + 230 * 256.0 + 223 * 65536.0);
                    if (CInstance* item = InstanceHash::Find(shopItemId))
                        BuiltinReal(item, item, game::builtin::instance_destroy);
                    shopLaid = -1;
                }
                if (shopLaid >= 0 || !player) return;
                if (++shopItem == int32_t(std::size(shopItems))) return;
                // The player stands in the room's right part (from x 272 on
                // the label lies left of the prompt), the item in its reach.
                Set(player, var::x, 300);
                Set(player, var::xprevious, 300);
                shopItemId = int32_t(itemtest::MakePickup(c, itemtest::kKindItem, 292, Get(player, var::y)));
                if (CInstance* item = InstanceHash::Find(shopItemId)) {
                    // That item, its name and pictures as its creation gives them.
                    Set(item, var::item_number, shopItems[shopItem].first);
                    Value r, type, key;
                    Script(item, item, r, game::row::SwitchItem);
                    Script(item, item, r, game::row::GetItemText);
                    Read(item, var::item_type.slot, *type);
                    Builtin(item, item, key, game::builtin::string, type);
                    const std::string sprite = std::string("s_item_") + (key->GetStringText() ? key->GetStringText() : "");
                    Set(item, var::item_sprite, BuiltinReal(item, item, game::builtin::asset_get_index, sprite.c_str()));
                    Set(item, var::outline_sprite,
                        BuiltinReal(item, item, game::builtin::asset_get_index, (sprite + "_outline").c_str()));
                    Set(item, var::sprite_index, Get(item, var::item_sprite));
                }
                shopLaid = frame;
                return;
            }
            if (phase == 0) {
                ReportRoomBox(h, c, "bubble tutorial_open", InstanceHash::Find(looks.bubbleId));
                h.Report("key rested = " + Num(rested ? 1 : 0));
                Looks::Report(h, "key", looks.key, looks.coin);
                Looks::Report(h, "hud_key", looks.hudKey, looks.hudCoin);
            }
            opened = -1;
            next(c, phase == 0 ? kTutorialShop : kSwampLevel);
        } else if (phase == 2) {
            if (pressed < 0) {
                if (!settled(frame) || !Shoot(h, c, "swamp_level", level.passes)) return;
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
                // An item lands beside the player, who stands in its reach: the take prompt.
                if (CInstance* player = level.Player())
                    itemtest::MakePickup(c, itemtest::kKindItem, Get(player, var::x) + 10, Get(player, var::y));
                pressed = frame + 1;
            } else if (prompted < 0) {
                if (frame < pressed + 60 || !Shoot(h, c, "take_prompt", level.passes)) return;
                // The item's label, its words in (55, 55, 53) on its box of
                // (229, 230, 223), beside the interact key's cap.
                pictureprobe::Probe(h, c, level.passes, h.FramesStarted() - 1)
                    .ReportHidden("take_prompt", 55 + 55 * 256.0 + 53 * 65536.0, 229 + 230 * 256.0 + 223 * 65536.0);
                h.HoldKey(frame + 1, frame + 1, kEscape);
                prompted = pressed = frame + 1;
            } else if (frame >= pressed + 60) {
                if (!Shoot(h, c, "pause_panel", level.passes)) return;
                h.Report("paused = " + Num(GetGlobal(var::paused)));
                ReportRoomBox(h, c, "player pause_panel", level.Player());
                level.hud.Report(h, c, "gui pause_panel", 40);
                ReportTextColours(h, {controllerstep::kController}, "texts pause_panel", frame - 1);
                h.HoldKey(frame + 1, frame + 1, kEscape);  // and closed again
                ++phase;
            }
        } else if (phase == 3) {
            if (!Eq(GetGlobal(var::paused), 0)) {
                if (frame > pressed + 240) {
                    h.Report("closing the pause = still paused");
                    h.FinishAfterThisFrame();
                }
                return;
            }
            h.Report("unpaused = frame " + Num(frame));
            next(c, kSwampShop);
        } else if (phase == 4) {
            if (!settled(frame) && k < 200) return;
            if (!Shoot(h, c, "shop", level.passes)) return;
            ReportRoomBox(h, c, "player shop", level.Player());
            next(c, kBossArena);
        } else if (phase == 5) {
            const std::vector<int32_t> bosses = gameharness::LiveInstances(game::object::o_swamp_boss);
            CInstance* boss = bosses.size() == 1 ? InstanceHash::Find(bosses[0]) : nullptr;
            // Out of its wait: the boss's entrance has ended in its idle or an attack.
            if (hit < 0 && boss && !Eq(Get(boss, var::state), game::row::SwampBossAppearState)) hit = frame;
            if (hit < 0 || frame < hit + 30) return;
            if (!Shoot(h, c, "swamp_boss", level.passes)) return;
            h.Report("bosses = " + Num(double(bosses.size())));
            ReportRoomBox(h, c, "boss swamp_boss", boss);
            ReportRoomBox(h, c, "player swamp_boss", level.Player());
            level.hud.Report(h, c, "hud swamp_boss", 40);
            ReportTextColours(h, {controllerstep::kController}, "texts swamp_boss", frame - 1);
            ++phase;
        } else if (phase == 6) {
            // The boss takes the player's last life, as its tongue does.
            const std::vector<int32_t> bosses = gameharness::LiveInstances(game::object::o_swamp_boss);
            CInstance* boss = bosses.empty() ? nullptr : InstanceHash::Find(bosses[0]);
            CInstance* player = level.Player();
            if (Eq(GetGlobal(var::show_scores), 1)) {
                hit = frame;
                ++phase;
                return;
            }
            // The run's unlocks closed by Enter, before they go by themselves.
            if (Eq(GetGlobal(var::show_unlocks), 1)) {
                if (frame % 90 == 0) {
                    h.KeyDown(frame + 1, kEnter);
                    h.KeyUp(frame + 2, kEnter);
                }
                return;
            }
            if (!boss || !player || frame % 30 != 0 || Le(Get(player, var::player_lives), 0)) return;
            // The player is struck down where the results' hint row will lie
            // over it: under "Retry", the row's first hint, at the view's foot.
            Mapping m;
            m.Read(c);
            const double underRetry = m.viewX + Get(c, var::ui_hints) + 12, foot = m.viewY + Get(c, var::ui_hint_y) + 10;
            Set(player, var::x, underRetry);
            Set(player, var::xprevious, underRetry);
            Set(player, var::y, foot);
            Set(player, var::yprevious, foot);
            Value name, sprite, r;
            Read(boss, var::show_name.slot, *name);
            Read(boss, var::show_sprite.slot, *sprite);
            Script(boss, player, r, game::row::HitPlayer, double(player->id), 99, 3, 0.1, 0, double(boss->id), name,
                   sprite, double(boss->id));
        } else if (phase == 7) {
            if (frame < hit + 90 || !Shoot(h, c, "results", level.passes)) return;
            // The dead player lies under the hint row; no sprite drawn after
            // the row's white labels hides a pixel of them.
            ReportRoomBox(h, c, "player results", level.Player());
            pictureprobe::Probe(h, c, level.passes, h.FramesStarted() - 1).ReportHidden("results", 0xFFFFFF, -1);
            ProbeSelfCheck(h, c, level.passes);
            h.Report("results = " + Num(GetGlobal(var::show_scores)) + " levelend " + Num(GetGlobal(var::levelend)));
            h.FinishAfterThisFrame();
        }
    };
    const auto lines = RunShown(level.run, 4000);

    for (const char* name :
         {"tutorial", "tutorial_shop", "shop_prompt_magnet", "shop_prompt_bucket", "swamp_level", "take_prompt",
          "pause_panel", "shop", "swamp_boss", "results"}) {
        Picture p;
        if (Load(lines, name, &p)) ExpectReadable(lines, name);
    }
    ExpectContrast(lines, "pause_panel");
    // Nothing is drawn over the item's label, not even its last letter's
    // edge: in the swamp's level, its label right of the prompt, and in the
    // tutorial's shop, the gift's items labelled left of it.
    for (const std::string screen : {"take_prompt", "shop_prompt_magnet", "shop_prompt_bucket"}) {
        ASSERT_TRUE(lines.count("hiddens " + screen)) << screen;
        EXPECT_EQ(lines.at("hiddens " + screen), "2") << screen << ": the item's label, its words and its box, was not drawn";
        const std::string prefix = "hidden " + screen + " ";
        for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it)
            EXPECT_EQ(Parts(it->second).back(), "0") << screen << ": the item's label lies partly under a sprite: " << it->second;
    }
    // The death screen: the dead bird lies under "Retry", and nothing is
    // drawn over it nor over any other white text of the results.
    if (lines.count("player results")) {
        const std::vector<int32_t> bird = Numbers(lines.at("player results"));
        ASSERT_EQ(bird.size(), 4u) << lines.at("player results");
        bool under = false;
        for (auto it = lines.lower_bound("label results "); it != lines.end() && it->first.rfind("label results ", 0) == 0; ++it) {
            const std::vector<std::string> p = Parts(it->second);
            if (p.at(0) != "Retry") continue;
            const std::vector<int32_t> box = Numbers(p.at(1));
            ASSERT_EQ(box.size(), 4u) << it->second;
            under = under || (bird[0] < box[2] && box[0] < bird[2] && bird[1] < box[3] && box[1] < bird[3]);
        }
        EXPECT_TRUE(under) << "the dead bird at " << lines.at("player results") << " does not lie under \"Retry\"";
        ASSERT_TRUE(lines.count("hiddens results"));
        EXPECT_NE(lines.at("hiddens results"), "0") << "the results drew no white text";
        for (auto it = lines.lower_bound("hidden results "); it != lines.end() && it->first.rfind("hidden results ", 0) == 0; ++it)
            EXPECT_EQ(Parts(it->second).back(), "0") << "a text of the results lies partly under a sprite: " << it->second;
    } else {
        ADD_FAILURE() << "the results were not reached";
    }
    // The shop's labels are the gift's items', left of the prompt over the player.
    for (const auto& [screen, word] : {std::pair{"shop_prompt_magnet", "Magnet"}, {"shop_prompt_bucket", "Bucket"}}) {
        ASSERT_TRUE(lines.count(std::string("player ") + screen)) << screen;
        const std::vector<int32_t> player = Numbers(lines.at(std::string("player ") + screen));
        ASSERT_EQ(player.size(), 4u) << lines.at(std::string("player ") + screen);
        const std::string prefix = std::string("label ") + screen + " ";
        bool found = false;
        for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it) {
            const std::vector<std::string> p = Parts(it->second);
            if (p.at(0) != word) continue;
            found = true;
            const std::vector<int32_t> box = Numbers(p.at(1));
            ASSERT_EQ(box.size(), 4u) << it->second;
            EXPECT_LT(box[2], (player[0] + player[2]) / 2) << screen << ": the label is not left of the prompt: " << it->second;
        }
        EXPECT_TRUE(found) << screen << ": the label \"" << word << "\" was not drawn";
    }
    // The probe finds what it is there to find, and nothing else.
    ASSERT_TRUE(lines.count("labels probe_check"));
    EXPECT_EQ(lines.at("labels probe_check"), "4 unplaced 0");
    ASSERT_TRUE(lines.count("overlap probe_check 0"));
    EXPECT_EQ(Parts(lines.at("overlap probe_check 0")).at(0) + " / " + Parts(lines.at("overlap probe_check 0")).at(1),
              "Overlapping / Overlapped");
    EXPECT_FALSE(lines.count("overlap probe_check 1"));
    ASSERT_TRUE(lines.count("cover probe_check 0"));
    EXPECT_EQ(Parts(lines.at("cover probe_check 0")).at(0) + " / " + Parts(lines.at("cover probe_check 0")).at(1),
              "Hidden / sprite 5139");
    EXPECT_FALSE(lines.count("cover probe_check 1"));
    EXPECT_EQ(lines.count("closing the pause"), 0u) << "the pause key did not close the pause panel";
    // The tutorial and its shop as the run's first levels make them.
    if (lines.count("flags tutorial")) { EXPECT_EQ(lines.at("flags tutorial"), "1 1 1 3"); }
    if (lines.count("flags tutorial_shop")) { EXPECT_EQ(lines.at("flags tutorial_shop"), "1 0 1 2"); }
    Picture tutorial, tutorialShop, shop;
    if (Load(lines, "tutorial", &tutorial)) ExpectDrawn(lines, tutorial, "player tutorial");
    if (Load(lines, "tutorial_shop", &tutorialShop)) ExpectDrawn(lines, tutorialShop, "player tutorial_shop");
    // The tutorial's and its shop's doors shut and open: a shut doorway is
    // barred, so that much of it plainly differs from the open one, which is
    // dark through.
    for (const std::string name : {"tutorial", "tutorial_shop"}) {
        Picture shut, open;
        if (!Load(lines, name, &shut) || !Load(lines, name + "_open", &open)) continue;
        int32_t doors = 0;
        const std::string prefix = "door " + name + " ";
        for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it) {
            const std::string id = it->first.substr(prefix.size());
            const auto later = lines.find("door " + name + "_open " + id);
            if (later == lines.end()) continue;
            const std::vector<std::string> was = Parts(it->second), now = Parts(later->second);
            ASSERT_EQ(was.size(), 2u) << it->second;
            ASSERT_EQ(now.size(), 2u) << later->second;
            EXPECT_EQ(was[1], "frame 0") << name << " door " << id << " was not shut";
            EXPECT_EQ(now[1], "frame 4") << name << " door " << id << " did not open";
            const std::vector<int32_t> a = Numbers(was[0]), b = Numbers(now[0]);
            ASSERT_EQ(a.size(), 4u);
            ASSERT_EQ(b.size(), 4u);
            int32_t differ = 0, all = 0;
            for (int32_t y = 0; y < std::min(a[3] - a[1], b[3] - b[1]); ++y)
                for (int32_t x = 0; x < std::min(a[2] - a[0], b[2] - b[0]); ++x, ++all)
                    differ += Distance(shut.At(a[0] + x, a[1] + y), open.At(b[0] + x, b[1] + y)) > 96;
            ++doors;
            EXPECT_GT(all, 100) << name << " door " << id;
            EXPECT_GE(differ * 4, all) << name << ": the shut door " << id << " looks open: only " << differ << " of "
                                       << all << " doorway pixels differ from the open one";
        }
        EXPECT_GT(doors, 0) << name << ": no door in view shut and open";
    }
    // The key lying in the tutorial beside a coin, and the HUD's key icon
    // beside its coin icon, in every look the run drew them: each key is a
    // key, its bow and bit along its shaft, not a disc as the coin is.
    EXPECT_EQ(lines.count("key rested") ? lines.at("key rested") : "", "1") << "the key never came to rest";
    for (const char* name : {"key", "hud_key"}) {
        const auto shape = lines.find(std::string("shape ") + name);
        ASSERT_NE(shape, lines.end()) << name;
        const std::vector<std::string> p = Parts(shape->second);
        ASSERT_EQ(p.size(), 3u) << shape->second;
        const std::vector<int32_t> counts = Numbers(p[0]);
        ASSERT_EQ(counts.size(), 2u) << shape->second;
        EXPECT_GT(counts[0], 0) << name << " was not drawn";
        EXPECT_GT(counts[1], 0) << name << "'s coin was not drawn";
        EXPECT_GE(std::atof(p[1].c_str()), 1.5) << name << " is not longer than tall, as a key is: " << shape->second;
        EXPECT_GE(std::atof(p[2].c_str()), 0.3) << name << " has a coin's shape: " << shape->second;
    }
    if (Load(lines, "shop", &shop)) ExpectDrawn(lines, shop, "player shop");
    // The mumble bubble shows as a speech bubble, white over the floor, not
    // an empty box the floor shows through.
    Picture open;
    if (Load(lines, "tutorial_open", &open)) {
        ASSERT_TRUE(lines.count("bubble tutorial_open"));
        const std::vector<int32_t> box = Numbers(lines.at("bubble tutorial_open"));
        ASSERT_EQ(box.size(), 4u) << lines.at("bubble tutorial_open");
        int32_t white = 0, all = 0;
        for (int32_t y = box[1]; y < box[3]; ++y)
            for (int32_t x = box[0]; x < box[2]; ++x, ++all) white += Distance(open.At(x, y), {255, 255, 255}) <= 24;
        EXPECT_GT(all, 0);
        EXPECT_GE(white * 3, all) << "the mumble bubble at " << lines.at("bubble tutorial_open") << " is not white: "
                                  << white << " of " << all;
    }

    Picture swamp;
    if (Load(lines, "swamp_level", &swamp)) {
        ExpectDrawn(lines, swamp, "player swamp_level");
        ASSERT_TRUE(lines.count("enemies swamp_level"));
        EXPECT_GT(Numbers(lines.at("enemies swamp_level")).at(0), 0) << "no enemy in view";
        ExpectDrawn(lines, swamp, "enemy 0 swamp_level");
        // The HUD: the player's portrait, the lives, coins and keys icons, the gun.
        for (int32_t n = 0; n < 5; ++n) ExpectDrawn(lines, swamp, "hud swamp_level " + Num(n));
        ExpectTextColours(lines, swamp, "texts swamp_level");
        ExpectLabelsShow(lines, swamp, "swamp_level");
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
    Picture prompt;
    if (Load(lines, "take_prompt", &prompt)) {
        // The item's name on its label and its description: texts the level did not show before.
        const auto shown = [&](const std::string& screen) {
            std::multiset<std::string> texts;
            for (const auto& [key, value] : lines)
                if (key.rfind("label " + screen + " ", 0) == 0) texts.insert(value.substr(0, value.find(" | ")));
            return texts;
        };
        const std::multiset<std::string> before = shown("swamp_level"), after = shown("take_prompt");
        int32_t added = 0;
        for (const std::string& text : after) added += before.count(text) < after.count(text) ? 1 : 0;
        EXPECT_GE(added, 1) << "the take prompt drew no text of its own";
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
    Picture boss;
    if (Load(lines, "swamp_boss", &boss)) {
        EXPECT_EQ(lines.at("bosses"), "1");
        ExpectDrawn(lines, boss, "boss swamp_boss");
        ExpectDrawn(lines, boss, "player swamp_boss");
        ExpectTextColours(lines, boss, "texts swamp_boss");
        for (int32_t n = 0; n < 5; ++n) ExpectDrawn(lines, boss, "hud swamp_boss " + Num(n));
    }
    Picture results;
    if (Load(lines, "results", &results)) {
        EXPECT_EQ(lines.at("results"), "1 levelend 1");
        ExpectLabelsShow(lines, results, "results");
    }
}

// ---------------------------------------------------------------------------
// The tutorial's control board and a swamp shop with its goods, visited by a
// player who carries no artefacts and asks the crow at its counter (it
// refuses in its thought bubble), in English, German and Japanese: the
// board's signs and the guns on their stands drawn, no text over another or
// under a sprite, and the crow's words inside its bubble, which has no gap.

// The languages a screen is shot in side by side.
struct Language {
    double index;
    const char* code;
};
constexpr Language kThreeLanguages[] = {{0, "en"}, {2, "de"}, {kJapanese, "ja"}};
// The level loads at the stop in the language, the keyboard's player in slot 0.
inline void LoadIn(LevelPictures& level, double language, const Stop& stop) {
    level.run.beforeLoad = [language, stop](int32_t, CInstance* c) {
        gametest::UseLanguage(c, language);
        Enter(c, stop);
        script::SetGlobal(var::with_keyboard, 0);
    };
}

// The boxes (room space) of a frame's draws by one instance: its sprites and
// its filled rectangles.
inline std::vector<SpriteBox> DrawnBoxes(gameharness::GameHarness& h, CInstance* c, int32_t instance, int32_t frame) {
    std::vector<SpriteBox> boxes;
    for (const gameharness::DrawCall& d : h.draws) {
        if (d.frame != frame || d.instance != instance || d.numbers.size() < 4) continue;
        SpriteBox b;
        if (d.function == "draw_sprite" && BoxOf(c, d.numbers[0], d.numbers[2], d.numbers[3], 1, 1, &b))
            boxes.push_back(b);
        else if (d.function == "draw_rectangle")
            boxes.push_back({std::min(d.numbers[0], d.numbers[2]), std::min(d.numbers[1], d.numbers[3]),
                             std::max(d.numbers[0], d.numbers[2]) + 1, std::max(d.numbers[1], d.numbers[3]) + 1});
    }
    return boxes;
}

TEST(GamePictures, TheTutorialBoardAndAShopsGoodsInEnglishGermanAndJapanese) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    using namespace script;
    for (const Language& language : kThreeLanguages) {
        SCOPED_TRACE(language.code);
        LevelPictures level(kTutorial);
        gameharness::GameHarness& h = level.run.harness;
        LoadIn(level, language.index, kTutorial);
        const std::string board = std::string("tutorial_board_") + language.code,
                          shop = std::string("shop_goods_") + language.code;
        int32_t phase = 0, playing = -1, asked = -1;
        level.at = [&](int32_t k, CInstance* c) {
            const int32_t frame = h.FramesStarted();
            if (playing < 0 && Eq(GetGlobal(var::can_pause), 1)) playing = frame;
            const bool settled = (playing >= 0 && frame >= playing + 120) || k >= 200;
            if (phase == 0) {
                if (!settled || !Shoot(h, c, board, level.passes)) return;
                int32_t signs = 0;
                for (int32_t id : gameharness::LiveInstances(game::object::o_tutorial_item)) {
                    CInstance* item = InstanceHash::Find(id);
                    const double sprite = item ? Get(item, var::sprite_index) : -1;
                    if (!item || Get(item, var::visible) < 0.5 || sprite < game::sprite::s_tutorial_controls_lay_row ||
                        sprite > game::sprite::s_tutorial_controls_lay_row_3) continue;
                    ReportRoomBox(h, c, "sign " + Num(double(signs++)) + " " + board, item);
                }
                h.Report("signs " + board + " = " + Num(double(signs)));
                level.Next(c, kSwampShop);
                playing = -1;
                ++phase;
            } else if (phase == 1) {
                // At the crow's counter the player asks with the action key.
                CInstance* player = level.Player();
                if (!settled || !player) return;
                if (asked < 0) {
                    Set(player, var::x, 196);
                    Set(player, var::y, 205);
                    const int32_t key = int32_t(GetGlobal(var::bind_key_action));
                    h.HoldKey(frame + 2, frame + 3, key);
                    asked = frame;
                    return;
                }
                const std::vector<int32_t> bubbles = gameharness::LiveInstances(game::object::o_shop_crow_text_bubble);
                CInstance* bubble = bubbles.empty() ? nullptr : InstanceHash::Find(bubbles[0]);
                const bool shown = bubble && Eq(Get(bubble, var::bubble_on, 2), 1);
                if (frame > asked + 240) {
                    h.Report("crow " + shop + " = silent");
                    return h.FinishAfterThisFrame();
                }
                if (!shown || !Shoot(h, c, shop, level.passes)) return;
                Value said;
                Read(bubble, var::bubble_text.slot, *said);
                const char* text = said.Get().Kind() == kKindString ? said.Get().GetStringText() : nullptr;
                h.Report("said " + shop + " = " + pictureprobe::Shown(text ? text : ""));
                // The bubble's pieces on the window: their rows joined and their widest reach.
                Mapping m;
                m.Read(c);
                std::vector<std::pair<int32_t, int32_t>> rows;
                int32_t left = INT32_MAX, right = INT32_MIN;
                for (const SpriteBox& b : DrawnBoxes(h, c, bubble->id, frame - 1)) {
                    const std::vector<int32_t> w = Numbers(m.Room(b.x0, b.y0, b.x1, b.y1));
                    if (w.size() != 4 || w[2] - w[0] < 40) continue;  // the trail's small bubbles
                    rows.push_back({w[1], w[3]});
                    left = std::min(left, w[0]);
                    right = std::max(right, w[2]);
                }
                std::sort(rows.begin(), rows.end());
                std::string spans;
                for (size_t n = 0; n < rows.size(); ++n) {
                    int32_t top = rows[n].first, bottom = rows[n].second;
                    while (n + 1 < rows.size() && rows[n + 1].first <= bottom + 1) bottom = std::max(bottom, rows[++n].second);
                    spans += (spans.empty() ? "" : " ") + Num(top) + " " + Num(bottom);
                }
                h.Report("bubble " + shop + " = " + Num(left) + " " + Num(right) + " " + spans);
                int32_t goods = 0;
                for (int32_t id : gameharness::LiveInstances(game::object::o_shop_gun))
                    ReportRoomBox(h, c, "good " + Num(double(goods++)) + " " + shop, InstanceHash::Find(id));
                h.Report("goods " + shop + " = " + Num(double(goods)) + " artefacts " +
                         Num(GetGlobal(var::artefacts_found, 0)));
                h.FinishAfterThisFrame();
            }
        };
        const auto lines = RunShown(level.run, 2400);

        Picture b;
        if (Load(lines, board, &b)) {
            ExpectReadable(lines, board);
            ASSERT_TRUE(lines.count("signs " + board));
            const int32_t signs = Numbers(lines.at("signs " + board)).at(0);
            EXPECT_GE(signs, 3) << "the board's move, fire and ability signs";
            for (int32_t n = 0; n < signs; ++n) ExpectDrawn(lines, b, "sign " + Num(double(n)) + " " + board, 0.15);
        }
        Picture p;
        if (!Load(lines, shop, &p)) continue;
        EXPECT_EQ(lines.count("crow " + shop), 0u) << "the crow did not answer the action key";
        ExpectReadable(lines, shop);
        ASSERT_TRUE(lines.count("goods " + shop));
        const std::vector<int32_t> goods = Numbers(lines.at("goods " + shop));
        ASSERT_EQ(goods.size(), 2u);
        EXPECT_EQ(goods[0], 3) << "three stands";
        EXPECT_EQ(goods[1], 0) << "a player without artefacts";
        for (int32_t n = 0; n < goods[0]; ++n) ExpectDrawn(lines, p, "good " + Num(double(n)) + " " + shop, 0.15);
        // The crow's words lie inside its bubble, whose pieces join with no gap between them.
        ASSERT_TRUE(lines.count("said " + shop) && lines.count("bubble " + shop));
        const std::vector<int32_t> bubble = Numbers(lines.at("bubble " + shop));
        ASSERT_EQ(bubble.size(), 4u) << "the bubble's pieces do not join: " << lines.at("bubble " + shop);
        const std::string said = lines.at("said " + shop);
        bool found = false;
        for (auto it = lines.lower_bound("label " + shop + " "); it != lines.end() && it->first.rfind("label " + shop + " ", 0) == 0; ++it) {
            const std::vector<std::string> parts = Parts(it->second);
            if (parts.size() != 3 || parts[0] != said) continue;
            found = true;
            const std::vector<int32_t> box = Numbers(parts[1]);
            ASSERT_EQ(box.size(), 4u);
            EXPECT_GE(box[0], bubble[0]) << "the words leave the bubble on the left: " << it->second;
            EXPECT_LE(box[2], bubble[1]) << "the words leave the bubble on the right: " << it->second;
            EXPECT_GE(box[1], bubble[2]) << "the words rise over the bubble: " << it->second;
            EXPECT_LE(box[3], bubble[3]) << "the words hang below the bubble: " << it->second;
        }
        EXPECT_TRUE(found) << "the probe found no text \"" << said << "\"";
    }
}

// ---------------------------------------------------------------------------
// The credits: the main menu's credits page opened from the options, the
// title scrolled into its window and two longer sections held in it; then,
// in a finished run's level, end-credits pages on their black backdrop.

constexpr int32_t kEndCredits = game::object::o_end_credits;

// A menu credits section at a scroll position, its advance measured as the
// page measures it when the section begins.
inline void HoldSection(CInstance* c, double section, double move) {
    using namespace script;
    SetGlobal(var::credits_move_number, section);
    SetGlobal(var::credits_move, move);
    ScriptReal(c, c, game::row::CreditsText, section, 1.0);
}

TEST(GamePictures, TheCreditsPagesOfTheMenuAndOfTheEnd) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    controllerstep::StepRun run;
    gameharness::GameHarness& h = run.harness;
    pictureprobe::FramePasses passes;
    passes.Watch(h);
    MenuTour tour(h, passes);
    using namespace script;
    std::vector<MenuTour::Step>& s = tour.steps;
    s.push_back(tour.Page(0));
    s.push_back(tour.Confirm(var::menu_main_options));
    s.push_back(tour.Page(1));
    s.push_back(tour.Confirm(var::menu_options_credits));
    // The title once it has risen into the middle of the window.
    s.push_back([&](CInstance* c) {
        return Eq(GetGlobal(var::menu_content), 5) && Lt(GetGlobal(var::credits_move), 25) &&
               tour.Shot(c, "menu_credits_title");
    });
    const struct {
        double section, move;
        const char* name;
    } held[] = {{4, 4, "menu_credits_voices"}, {6, -70, "menu_credits_roles"}, {19, -20, "menu_credits_thanks"}};
    for (const auto& k : held) {
        int32_t at = -1;
        s.push_back([&, at, k](CInstance* c) mutable {
            if (at < 0) {
                at = tour.Frame();
                HoldSection(c, k.section, k.move);
            }
            return tour.Frame() > at + 2 && tour.Shot(c, k.name);
        });
    }
    // A finished run's level with the credits in it, their timers held, each
    // page shown at full alpha for a few frames.
    double credits = -1;
    s.push_back([&](CInstance* c) {
        runstatetest::Level level;
        runstatetest::EnterLevel(c, level);
        // The level's view, as the level's reset leaves it: the room's top 334 rows.
        Set(c, var::game_room_yview, 167);
        SetGlobal(var::the_end, 1);
        credits = BuiltinReal(c, c, game::builtin::instance_create_depth, 0, 0, -14995, kEndCredits);
        return true;
    });
    for (double page : {0.0, 3.0, 5.0, 7.0, 8.0, 9.0}) {
        int32_t at = -1;
        s.push_back([&, at, page](CInstance* c) mutable {
            CInstance* e = gametest::Find(credits);
            if (!e) return false;
            if (at < 0) at = tour.Frame();
            Set(e, var::delta_alarm, 0, 0);
            Set(e, var::delta_alarm, 0, 1);
            Set(e, var::stage, page);
            Set(e, var::alpha, 1);
            return tour.Frame() > at + 3 && tour.Shot(c, "end_credits_" + Num(page));
        });
    }
    run.before = [&](int32_t frame) { tour.Tick(frame); };
    const auto lines = RunShown(run, 3000);

    for (const char* name : {"menu_credits_title", "menu_credits_voices", "menu_credits_roles", "menu_credits_thanks"}) {
        Picture p;
        if (!Load(lines, name, &p)) continue;
        ExpectReadable(lines, name);
        ExpectContrast(lines, name);
    }
    for (const char* page : {"0", "3", "5", "7", "8", "9"}) {
        const std::string name = std::string("end_credits_") + page;
        SCOPED_TRACE(name);
        Picture p;
        ASSERT_TRUE(lines.count("area " + name)) << name << " was not taken";
        ASSERT_TRUE(pngtest::ReadPng(PicturesFolder() + "/" + name + ".png", &p.png));
        const std::vector<int32_t> a = Numbers(lines.at("area " + name));
        ASSERT_EQ(a.size(), 4u);
        p.x0 = std::max(0, a[0]), p.y0 = std::max(0, a[1]);
        p.x1 = std::min(int32_t(p.png.width), a[2]), p.y1 = std::min(int32_t(p.png.height), a[3]);
        // Black, with the light texts on it (and the dark ones where the page has headings).
        EXPECT_EQ(p.Floor().at(0), (Rgb{0, 0, 0}));
        EXPECT_TRUE(p.Has({220, 220, 220})) << "no light text";
        if (std::string(page) != "0" && std::string(page) != "9") {
            EXPECT_TRUE(p.Has({136, 136, 136})) << "no dark text";
        }
        ExpectReadable(lines, name);
    }
}

// The dungeon's first level: the darkness lies over the level, but for the
// holes its lights cut round the player (and the plants, doors), and the HUD
// shows above it; an enemy that has come up to the player shows in its light.
TEST(GamePictures, TheDungeonsFirstLevelInItsDarkness) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    LevelPictures level(kDungeonLevel);
    gameharness::GameHarness& h = level.run.harness;
    // The light round the player reaches this far (room pixels); an enemy is
    // waited for this long at most.
    constexpr double kLit = 36;
    constexpr int32_t kMost = 1500;
    int32_t playing = -1;
    level.at = [&](int32_t, CInstance* c) {
        using namespace script;
        const int32_t frame = h.FramesStarted();
        CInstance* player = level.Player();
        if (player && Lt(Get(player, var::player_lives), 3)) Set(player, var::player_lives, 6);
        if (playing < 0 && Eq(GetGlobal(var::can_pause), 1)) playing = frame;
        if (playing < 0 || frame < playing + 120 || !player) return;
        CInstance* lit = nullptr;
        for (int32_t id : gameharness::LiveInstances(kEnemy))
            if (CInstance* e = InstanceHash::Find(id); e && Get(e, var::visible) > 0.5 &&
                std::hypot(Get(e, var::x) - Get(player, var::x), Get(e, var::y) - Get(player, var::y)) < kLit)
                lit = e;
        if (!lit && frame < playing + kMost) return;
        if (!Shoot(h, c, "dungeon_level", level.passes)) return;
        h.Report("dark = " + Num(double(gameharness::LiveInstances(game::object::o_dungeon_dark).size())));
        ReportRoomBox(h, c, "player dungeon_level", player);
        if (lit) ReportRoomBox(h, c, "enemy dungeon_level", lit);
        h.Report("lit dungeon_level = frame " + Num(frame - playing) + (lit ? " an enemy" : " none"));
        level.hud.Report(h, c, "hud dungeon_level", 8);
        h.FinishAfterThisFrame();
    };
    const auto lines = RunShown(level.run, 3000);
    Picture dungeon;
    ASSERT_TRUE(Load(lines, "dungeon_level", &dungeon)) << "no picture of the dungeon";
    ExpectReadable(lines, "dungeon_level");
    EXPECT_EQ(lines.at("dark"), "1");
    // The commonest colour is the darkness' near black.
    const std::vector<Rgb> floor = dungeon.Floor();
    ASSERT_FALSE(floor.empty());
    EXPECT_LT(floor[0].r + floor[0].g + floor[0].b, 90) << floor[0].r << " " << floor[0].g << " " << floor[0].b;
    // The player shows through its hole, and the HUD over the dark.
    ExpectDrawn(lines, dungeon, "player dungeon_level");
    for (int32_t n = 0; n < 5; ++n) ExpectDrawn(lines, dungeon, "hud dungeon_level " + Num(n));
    ASSERT_TRUE(lines.count("lit dungeon_level"));
    EXPECT_NE(lines.at("lit dungeon_level").find("an enemy"), std::string::npos) << lines.at("lit dungeon_level");
    if (lines.count("enemy dungeon_level")) ExpectDrawn(lines, dungeon, "enemy dungeon_level");
}

// ---------------------------------------------------------------------------
// The first level of each area the other tests leave out, the graveyard, the
// red forest, the dried-out lake and the rift, each built by the real loading
// and level generator as a door leads on and looked at once its countdown is
// over and an enemy walks in view: the player, the enemies and the HUD drawn,
// the texts readable.
TEST(GamePictures, TheGraveyardRedForestLakeAndRiftLevelsWithTheirEnemies) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    struct Area {
        Stop stop;
        const char* name;
    };
    const Area areas[] = {{{1, 0, 0, 0, 0, 0, 0}, "graveyard_level"},
                          {{2, 0, 0, 0, 0, 0, 0}, "redforest_level"},
                          {{3, 0, 0, 0, 0, 0, 0}, "lake_level"},
                          {{5, 0, 0, 0, 0, 0, 0}, "rift_level"}};
    // Out of the hatch; then waited for an enemy in view this long at most.
    constexpr int32_t kOut = 120, kMost = 900;
    LevelPictures level(areas[0].stop);
    gameharness::GameHarness& h = level.run.harness;
    using namespace script;
    size_t at = 0;
    int32_t playing = -1;
    level.at = [&](int32_t, CInstance* c) {
        const int32_t frame = h.FramesStarted();
        CInstance* player = level.Player();
        // The level is looked at, not fought: the player stays alive in it.
        if (player && Lt(Get(player, var::player_lives), 3)) Set(player, var::player_lives, 6);
        if (playing < 0 && Eq(GetGlobal(var::can_pause), 1)) playing = frame;
        if (playing < 0 || frame < playing + kOut) return;
        const std::vector<CInstance*> enemies = LevelPictures::EnemiesInView(c);
        if (enemies.empty() && frame < playing + kMost) return;
        const std::string name = areas[at].name;
        if (!Shoot(h, c, name, level.passes)) return;
        h.Report("where " + name + " = " + Num(GetGlobal(var::world_number)) + " " +
                 Num(GetGlobal(var::level_location)));
        ReportRoomBox(h, c, "player " + name, player);
        h.Report("enemies " + name + " = " + Num(double(enemies.size())) + " of " +
                 Num(double(gameharness::LiveInstances(kEnemy).size())));
        for (size_t n = 0; n < enemies.size() && n < 3; ++n)
            ReportRoomBox(h, c, "enemy " + Num(double(n)) + " " + name, enemies[n]);
        level.hud.Report(h, c, "hud " + name, 8);
        ReportTextColours(h, {controllerstep::kController}, "texts " + name, frame - 1);
        playing = -1;
        if (++at == std::size(areas)) return h.FinishAfterThisFrame();
        level.Next(c, areas[at].stop);
    };
    const auto lines = RunShown(level.run, 6000);
    for (const Area& a : areas) {
        const std::string name = a.name;
        SCOPED_TRACE(name);
        Picture p;
        if (!Load(lines, name, &p)) continue;
        ExpectReadable(lines, name);
        EXPECT_EQ(lines.at("where " + name), Num(a.stop.area) + " 0");
        ExpectDrawn(lines, p, "player " + name);
        ASSERT_TRUE(lines.count("enemies " + name));
        EXPECT_GT(Numbers(lines.at("enemies " + name)).at(0), 0) << "no enemy in view";
        if (lines.count("enemy 0 " + name)) ExpectDrawn(lines, p, "enemy 0 " + name);
        // The HUD: the player's portrait, the lives, coins and keys icons, the gun.
        for (int32_t n = 0; n < 5; ++n) ExpectDrawn(lines, p, "hud " + name + " " + Num(n));
        ExpectTextColours(lines, p, "texts " + name);
        ExpectLabelsShow(lines, p, name);
    }
}

// The graveyard's, the red forest's, the dried-out lake's and the dungeon's
// bosses in their arenas, each level built by the real loading and level
// generator as the boss door leads on: each boss is looked at out of its
// wait and again in its fight, drawn where it stands with the player and the
// HUD with its boss bar.
TEST(GamePictures, TheGraveyardRedForestLakeAndDungeonBossesInTheirArenas) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    struct Arena {
        Stop stop;
        int32_t boss;
        const char* name;
    };
    const Arena arenas[] = {{{1, 3, 1, 0, 0, 0, 0}, game::object::o_graveyard_boss, "graveyard_boss"},
                            {{2, 7, 1, 0, 0, 0, 0}, game::object::o_redforest_boss, "redforest_boss"},
                            {{3, 7, 1, 0, 0, 0, 0}, game::object::o_driedoutlake_boss, "lake_boss"},
                            {{4, 7, 1, 0, 0, 0, 0}, game::object::o_dungeon_boss, "dungeon_boss"}};
    // Out of its wait (the rise, the first dive, the intro) and in its fight.
    constexpr int32_t kOut = 330, kFight = 720;
    LevelPictures level(arenas[0].stop);
    gameharness::GameHarness& h = level.run.harness;
    using namespace script;
    size_t at = 0;
    bool first = false;
    level.at = [&](int32_t k, CInstance* c) {
        const Arena& a = arenas[at];
        CInstance* player = level.Player();
        // The fight is looked at, not fought: the player stays alive in it.
        if (player && Lt(Get(player, var::player_lives), 3)) Set(player, var::player_lives, 6);
        const std::vector<int32_t> bosses = gameharness::LiveInstances(a.boss);
        CInstance* boss = bosses.size() == 1 ? InstanceHash::Find(bosses[0]) : nullptr;
        const std::string shot = std::string(a.name) + (first ? "_fight" : "");
        if (k < (first ? kFight : kOut) || !Shoot(h, c, shot, level.passes)) return;
        h.Report("bosses " + shot + " = " + Num(double(bosses.size())));
        ReportRoomBox(h, c, "boss " + shot, boss);
        ReportRoomBox(h, c, "player " + shot, player);
        level.hud.Report(h, c, "hud " + shot, 40);
        ReportTextColours(h, {controllerstep::kController}, "texts " + shot, h.FramesStarted() - 1);
        if (!first) {
            first = true;
            return;
        }
        first = false;
        if (++at == std::size(arenas)) return h.FinishAfterThisFrame();
        level.Next(c, arenas[at].stop);
    };
    const auto lines = RunShown(level.run, 6000);
    for (const Arena& a : arenas)
        for (const std::string& shot : {std::string(a.name), std::string(a.name) + "_fight"}) {
            SCOPED_TRACE(shot);
            Picture p;
            if (!Load(lines, shot, &p)) continue;
            ExpectReadable(lines, shot);
            EXPECT_EQ(lines.at("bosses " + shot), "1");
            ExpectDrawn(lines, p, "boss " + shot);
            ExpectDrawn(lines, p, "player " + shot);
            // The HUD: the portrait, the lives, coins and keys icons, the gun; the boss's name on its bar.
            for (int32_t n = 0; n < 5; ++n) ExpectDrawn(lines, p, "hud " + shot + " " + Num(n));
            ExpectTextColours(lines, p, "texts " + shot);
            ExpectLabelsShow(lines, p, shot);
        }
}

// A first start with a mod of a settings file alone: at player select the
// keyboard's player browses to the mod's hero (skin 10), which wears the
// placeholder pictures, the grey bird marked "?".
TEST(GamePictures, AModsHeroAtPlayerSelect) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    const std::string folder = gameharness::NewScratchFolder("pictures_mod");
    ASSERT_FALSE(folder.empty());
    gametest::EnvSetting dataHome{"XDG_DATA_HOME", folder};
    controllerstep::StepRun run;
    gameharness::GameHarness& h = run.harness;
    pictureprobe::FramePasses passes;
    passes.Watch(h);
    played_run_test::MenuDriver menus(h, 10);
    h.beforeFirstRoom = [&h] {
        if (!first_load::WriteFile(first_load::SavePath("/mods/mods.txt"), "gull\n") ||
            !first_load::WriteFile(first_load::SavePath("/mods/gull/config.ini"), "[info]\r\ndes_name_en=Gull\r\n"))
            h.Report("no mod written");
    };
    int32_t chosen = -1;
    run.before = [&](int32_t frame) {
        menus.Tick(frame);
        CInstance* c = controllerstep::Controller();
        CInstance* figure = menuscene::MenuPlayer(menuscene::Generator(), 0);
        if (!c || !figure || !script::Eq(script::Get(c, var::state), kSelectState)) return;
        if (!script::Eq(script::Get(figure, var::skin), 10)) return;
        if (chosen < 0) chosen = frame;
        if (frame - chosen < 40 || !Shoot(h, c, "player_select_mod", passes)) return;
        ReportFigures(h, c, "player_select_mod");
        script::Value name;
        script::Builtin(c, c, name, game::builtin::sprite_get_name, script::Get(figure, var::sprite_index));
        h.Report("figure sprite = " + std::string(name->GetStringText() ? name->GetStringText() : "none"));
        h.FinishAfterThisFrame();
    };
    const auto lines = RunShown(run, 3000);
    std::filesystem::remove_all(folder);
    Picture select;
    ASSERT_TRUE(Load(lines, "player_select_mod", &select)) << "no picture of the mod's hero";
    EXPECT_EQ(lines.at("joined player_select_mod"), "1 state 1224 t_on 0");
    EXPECT_EQ(lines.at("figure sprite").rfind("s_custom_", 0), 0u) << lines.at("figure sprite");
    ExpectDrawn(lines, select, "figure player_select_mod 0");
}

}  // namespace game_pictures

namespace game_pictures {

// ---------------------------------------------------------------------------
// The rift's boss level as the loading builds it (with the piles twelve
// artefacts grow): the fight a while after the boss has shown, the boss
// fallen in its final-hit scene once its foes are gone, and the black
// explosion the final shot sets off, its clouds and spikes out and then its
// vortex pulling them back.

constexpr Stop kRiftBoss{5, 0, 1, 0, 0, 0, 0};
constexpr int32_t kRiftBossObject = game::object::o_evil_teal;

inline CInstance* FirstOf(int32_t object) {
    const std::vector<int32_t> ids = gameharness::LiveInstances(object);
    return ids.empty() ? nullptr : InstanceHash::Find(ids.front());
}
inline double Count(int32_t object) { return double(gameharness::LiveInstances(object).size()); }

TEST(GamePictures, TheRiftBossFightItsFallAndTheBlackExplosion) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    LevelPictures level(kRiftBoss);
    gameharness::GameHarness& h = level.run.harness;
    const auto enter = level.run.beforeLoad;
    level.run.beforeLoad = [enter](int32_t frame, CInstance* c) {
        enter(frame, c);
        script::SetGlobal(var::artefacts_collected, 12);
    };
    using namespace script;
    int32_t phase = 0, since = -1;
    const auto hitBoss = [&level](CInstance* boss, double damage) {
        CInstance* p = level.Player();
        if (!p || !boss) return;
        Value r;
        Script(p, p, r, game::row::HitBoss, double(boss->id), damage, double(p->id));
    };
    level.at = [&](int32_t, CInstance* c) {
        const int32_t frame = h.FramesStarted();
        CInstance* boss = FirstOf(kRiftBossObject);
        // The player stays for the whole scene.
        if (CInstance* p = level.Player(); p && Lt(Get(p, var::player_lives), 5)) Set(p, var::player_lives, 9);
        if (phase == 0) {
            // The fight: a few seconds into the boss's attacks, while a shot flies if one does.
            if (since < 0 && boss && Eq(Get(boss, var::state), game::row::EvilTealAttackState)) since = frame;
            const bool shots =
                FirstOf(game::object::o_rift_boss_projectile) || FirstOf(game::object::o_rift_ground_projectile);
            if (since < 0 || frame < since + 240 || (!shots && frame < since + 900)) return;
            if (!Shoot(h, c, "rift_boss_fight", level.passes)) return;
            ReportRoomBox(h, c, "boss rift_boss_fight", boss);
            ReportRoomBox(h, c, "player rift_boss_fight", level.Player());
            h.Report("piles rift_boss_fight = " + Num(Count(game::object::o_rift_pile)));
            level.hud.Report(h, c, "hud rift_boss_fight", 8);
            ReportTextColours(h, {controllerstep::kController}, "texts rift_boss_fight", frame - 1);
            // Its last life taken: it falls.
            hitBoss(boss, Get(boss, var::boss_lives));
            since = frame;
            ++phase;
        } else if (phase == 1) {
            // The foes it raised are gone at once, so that its scene comes.
            for (int32_t id : gameharness::LiveInstances(kEnemy))
                if (CInstance* e = InstanceHash::Find(id); e && e != boss) gametest::Destroy(c, double(id));
            SetGlobal(var::enemies_dead, GetGlobal(var::enemies_count));
            if (!Eq(GetGlobal(var::final_hit_scene), 1)) return;
            // The first long breath over, the guns are back: the picture, then the final shot.
            if (!Eq(GetGlobal(var::can_use_weapon), 1)) {
                since = frame;
                return;
            }
            if (frame < since + 30) return;
            if (!Shoot(h, c, "rift_boss_fallen", level.passes)) return;
            ReportRoomBox(h, c, "boss rift_boss_fallen", boss);
            ReportRoomBox(h, c, "player rift_boss_fallen", level.Player());
            h.Report("rings rift_boss_fallen = " + Num(Count(game::object::o_aim_ring)));
            hitBoss(boss, 1);
            since = -1;
            ++phase;
        } else if (phase == 2 || phase == 3) {
            // The clouds and spikes out; then the vortex a while after it opens.
            const int32_t object =
                phase == 2 ? game::object::o_black_explosion : game::object::o_black_explosion_vortex;
            if (since < 0 && FirstOf(object)) since = frame;
            if (since < 0 || frame < since + (phase == 2 ? 100 : 50)) return;
            const std::string name = phase == 2 ? "black_explosion" : "black_explosion_vortex";
            if (!Shoot(h, c, name, level.passes)) return;
            if (CInstance* e = FirstOf(object)) {
                Mapping m;
                m.Read(c);
                const double x = Get(e, var::x), y = Get(e, var::y);
                h.Report("middle " + name + " = " + m.Room(x - 24, y - 30, x + 24, y + 18));
            }
            h.Report("spikes " + name + " = " + Num(Count(game::object::o_black_explosion_spike)));
            if (phase == 2) {
                // Three quarters along each spike, where it stands out of the smoke.
                Mapping m;
                m.Read(c);
                const double length = Call(c, "sprite_get_width", {double(game::sprite::s_black_explosion_spike)});
                int32_t n = 0;
                for (int32_t id : gameharness::LiveInstances(game::object::o_black_explosion_spike)) {
                    CInstance* k = InstanceHash::Find(id);
                    if (!k) continue;
                    const double reach = 0.75 * length * Get(k, var::image_xscale);
                    const double angle = Get(k, var::image_angle) * 3.14159265358979 / 180;
                    const double x = Get(k, var::x) + reach * std::cos(angle), y = Get(k, var::y) - reach * std::sin(angle);
                    h.Report("spike " + Num(n++) + " " + name + " = " + m.Room(x - 3, y - 3, x + 3, y + 3));
                }
            }
            since = -1;
            ++phase;
        } else if (phase == 4) {
            // The finale: the small teal back from the black explosion runs to the rift crow.
            CInstance* teal = FirstOf(game::object::o_small_teal);
            if (since < 0 && teal && Eq(Get(teal, var::run_to_crow), 1)) since = frame;
            if (since < 0 || frame < since + 40 || !Shoot(h, c, "finale", level.passes)) return;
            ReportRoomBox(h, c, "teal finale", teal);
            ReportRoomBox(h, c, "crow finale", FirstOf(game::object::o_rift_crow));
            h.Report("teal state finale = " + Num(Get(teal, var::stage)) + " visible " + Num(Get(teal, var::visible)));
            h.FinishAfterThisFrame();
        }
    };
    const auto lines = RunShown(level.run, 10000);

    Picture fight, fallen;
    if (Load(lines, "rift_boss_fight", &fight)) {
        ExpectReadable(lines, "rift_boss_fight");
        ExpectDrawn(lines, fight, "boss rift_boss_fight");
        ExpectDrawn(lines, fight, "player rift_boss_fight");
        EXPECT_GT(Numbers(lines.at("piles rift_boss_fight")).at(0), 1);
        for (int32_t n = 0; n < 5; ++n) ExpectDrawn(lines, fight, "hud rift_boss_fight " + Num(n));
        ExpectTextColours(lines, fight, "texts rift_boss_fight");
    }
    if (Load(lines, "rift_boss_fallen", &fallen)) {
        ExpectDrawn(lines, fallen, "boss rift_boss_fallen");
        ExpectDrawn(lines, fallen, "player rift_boss_fallen");
    }
    for (const char* name : {"black_explosion", "black_explosion_vortex"}) {
        Picture p;
        if (!Load(lines, name, &p)) continue;
        // The dark violet heap stands out of the arena at its middle.
        ExpectDrawn(lines, p, std::string("middle ") + name, 0.3);
    }
    EXPECT_GT(Numbers(lines.at("spikes black_explosion")).at(0), 0);
    // The black spikes stand out of the smoke: their pale edge shows three
    // quarters along most of them.
    Picture explosion;
    if (Load(lines, "black_explosion", &explosion)) {
        int32_t spikes = 0, shown = 0;
        for (auto it = lines.lower_bound("spike "); it != lines.end() && it->first.rfind("spike ", 0) == 0; ++it) {
            ++spikes;
            const std::vector<int32_t> box = Numbers(it->second);
            bool edge = false;
            for (int32_t y = std::max(box.at(1), explosion.y0); y < std::min(box.at(3), explosion.y1) && !edge; ++y)
                for (int32_t x = std::max(box.at(0), explosion.x0); x < std::min(box.at(2), explosion.x1) && !edge; ++x)
                    edge = Distance(explosion.At(x, y), {0xc8, 0xa8, 0xf0}) <= 40;
            shown += edge ? 1 : 0;
        }
        EXPECT_GT(spikes, 0);
        EXPECT_GE(shown * 5, spikes * 3) << shown << " of " << spikes << " spikes stand out of the smoke";
    }
    // The finale: the small teal and the crow it runs to, both drawn.
    Picture finale;
    if (Load(lines, "finale", &finale)) {
        EXPECT_EQ(lines.at("teal state finale"), "6 visible 1");
        ExpectDrawn(lines, finale, "teal finale");
        ExpectDrawn(lines, finale, "crow finale");
    }
}

// ---------------------------------------------------------------------------
// The results after a death in English, German and Japanese: in the swamp's
// first level a foe takes the player's lives one hit at a time; the unlock
// panel, when there is one, is closed by Enter, and the scores are looked
// at: the column's texts readable and shown where the probe finds them, the
// killer's line and picture among them.

TEST(GamePictures, TheResultsAfterADeathInEnglishGermanAndJapanese) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    const struct {
        const char* name;
        double language;
    } kLanguages[] = {{"results_en", 0}, {"results_de", 2}, {"results_ja", 10}};
    for (const auto& lang : kLanguages) {
        LevelPictures level(kSwampLevel);
        gameharness::GameHarness& h = level.run.harness;
        using namespace script;
        const double language = lang.language;
        const std::string name = lang.name;
        LoadIn(level, language, kSwampLevel);
        int32_t playing = -1, scores = -1, lastHit = -1000;
        level.at = [&](int32_t, CInstance* c) {
            const int32_t frame = h.FramesStarted();
            if (playing < 0 && Eq(GetGlobal(var::can_pause), 1)) playing = frame;
            if (playing < 0 || frame < playing + 60) return;
            if (Eq(GetGlobal(var::levelend), 1)) {
                // The unlock panel gives way to the scores on Enter.
                if (Eq(GetGlobal(var::show_unlocks), 1) && frame % 90 == 0) {
                    h.KeyDown(frame + 1, kEnter);
                    h.KeyUp(frame + 2, kEnter);
                }
                if (Eq(GetGlobal(var::show_scores), 1) && scores < 0) scores = frame;
                if (scores < 0 || frame < scores + 60 || !Shoot(h, c, name, level.passes)) return;
                h.Report(name + " = " + Num(GetGlobal(var::show_scores)) + " language " + Num(GetGlobal(var::lan_number)));
                h.FinishAfterThisFrame();
                return;
            }
            // A foe in view takes one life a hit whenever the player may be hit,
            // as a foe's own attack asks first.
            CInstance* player = level.Player();
            const std::vector<CInstance*> foes = LevelPictures::EnemiesInView(c);
            if (!player || foes.empty() || frame - lastHit < 75 || Ne(Get(player, var::invincible), 0) ||
                !Eq(Get(player, var::state), game::row::PlayerMoveState))
                return;
            CInstance* foe = foes.front();
            Value name, sprite, r;
            Read(foe, var::show_name.slot, *name);
            Read(foe, var::show_sprite.slot, *sprite);
            Script(foe, player, r, game::row::HitPlayer, double(player->id), 1, 2, 0.1, 0, double(foe->id), name, sprite,
                   double(foe->id));
            lastHit = frame;
        };
        const auto lines = RunShown(level.run, 6000);
        ASSERT_TRUE(lines.count(name)) << name << " was not shown";
        EXPECT_EQ(lines.at(name), "1 language " + Num(language));
        Picture results;
        if (Load(lines, name, &results)) {
            ExpectReadable(lines, name);
            ExpectLabelsShow(lines, results, name);
        }
    }
}

// ---------------------------------------------------------------------------
// The collection log's hero page and the pause page in English, German and
// Japanese: the log opened from the main page by key presses on the duck's
// page (in Japanese with the key cap that tells of more text), and the pause
// panel of a swamp level opened by the pause key. No text or label drawn over
// the log's picture or the pause's panels meets a panel's border: each stands
// inside it with a pixel of the panel's face round it, or apart from it.

// The texts and labels of a screen stand clear of its panels' borders, and
// the probe saw a panel drawn.
inline void ExpectClearOfBorders(const std::map<std::string, std::string>& lines, const std::string& screen) {
    const auto panels = lines.find("panels " + screen);
    ASSERT_NE(panels, lines.end()) << screen << " was not probed for its panels";
    EXPECT_GT(Numbers(panels->second).at(0), 0) << screen << ": no panel drawn";
    const std::string prefix = "border " + screen + " ";
    for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it) {
        const std::vector<std::string> p = Parts(it->second);
        ASSERT_EQ(p.size(), 5u) << it->first << " = " << it->second;
        ADD_FAILURE() << screen << ": \"" << p[0] << "\" at " << p[2] << " meets the " << p[4]
                      << " border of its panel (" << p[1] << ") at " << p[3];
    }
}
// The probe found the text on the screen.
inline void ExpectText(const std::map<std::string, std::string>& lines, const std::string& screen,
                       const std::string& text) {
    const std::string prefix = "label " + screen + " ";
    bool found = false;
    for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it)
        found = found || Parts(it->second).at(0) == text;
    EXPECT_TRUE(found) << screen << ": the probe found no text \"" << text << "\"";
}

// The border check itself on a frame of its own made of known draws: a
// pause frame with the log's key cap well inside it, across its lower rim,
// on the row right under its top rim, and well apart from it; reported under
// "probe_border_check".
inline void ProbeBorderSelfCheck(gameharness::GameHarness& h, CInstance* c, const pictureprobe::FramePasses& passes) {
    Mapping m;
    m.Read(c);
    constexpr int32_t kFrame = -1001;
    constexpr double kPanel = 3520, kKey = game::sprite::s_popup_log_more_text_key;
    const size_t before = h.draws.size();
    const pictureprobe::Box ink = pictureprobe::InkOf(pictureprobe::Probe::Pixels(), int32_t(kKey), 0);
    const double keyOy = Call(c, "sprite_get_yoffset", {kKey}), panelH = Call(c, "sprite_get_height", {kPanel});
    const auto sprite = [&](double index, double x, double y) {
        gameharness::DrawCall d;
        d.function = "draw_sprite";
        d.numbers = {index, 0, m.viewX + x, m.viewY + y};
        d.frame = kFrame;
        d.colour = 0xFFFFFF;
        d.alpha = 1;
        d.font = 0;
        d.halign = d.valign = d.blendMode = 0;
        d.shader = d.target = -1;
        h.draws.push_back(d);
    };
    // The panel's rim is its frame's first and last row.
    sprite(kPanel, 40, 40);
    sprite(kKey, 80, 60);
    sprite(kKey, 140, 40 + panelH - 1 - std::floor((ink.y1 - ink.y0) / 2) - ink.y0 + keyOy);
    sprite(kKey, 200, 40 + 1 - ink.y0 + keyOy);
    sprite(kKey, 80, 40 + panelH + 20);
    pictureprobe::Probe probe(h, c, passes, kFrame);
    probe.Report("probe_border_check");
    probe.ReportBorders("probe_border_check", {{int32_t(kPanel)}, {int32_t(kKey)}});
    h.draws.resize(before);
}

// The page's pixels (alpha above 0 in the surface the page is drawn through)
// that the more-text glyph of the current input covers: the page is drawn at
// (x + 146, y + 24), the glyph by its origin at (x + 146, y + 146).
int32_t PagePixelsUnderMoreTextGlyph(CInstance* c) {
    CInstance* generator = gametest::First(kMainMenuGenerator);
    if (!generator) return -1;
    const double surface = script::Get(generator, var::log_surf);
    if (Call(c, "surface_exists", {surface}) != 1) return -1;
    const bool pad = script::Eq(script::GetGlobal(var::menu_gamepad), 1);
    const double glyph =
        pad ? script::Get(c, var::btn_log_page_down) : double(game::sprite::s_popup_log_more_text_key);
    const int32_t left = -int32_t(Call(c, "sprite_get_xoffset", {glyph}));
    const int32_t top = 122 - int32_t(Call(c, "sprite_get_yoffset", {glyph}));
    const int32_t w = int32_t(Call(c, "sprite_get_width", {glyph}));
    const int32_t hh = int32_t(Call(c, "sprite_get_height", {glyph}));
    const int32_t sw = int32_t(Call(c, "surface_get_width", {surface}));
    const int32_t sh = int32_t(Call(c, "surface_get_height", {surface}));
    int32_t covered = 0;
    for (int32_t y = std::max(top, 0); y < std::min(top + hh, sh); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(left + w, sw); ++x) {
            const double pixel = Call(c, "surface_getpixel_ext", {surface, double(x), double(y)});
            if (pixel > 0 && uint32_t(pixel) >> 24 != 0) ++covered;
        }
    return covered;
}

// The word the manifest letters on a key cap sprite ("key_<word>"), empty
// for a sprite that is no key cap.
std::string CapWord(int32_t sprite) {
    std::ifstream in(std::string(GAME_MANIFEST_DIR) + "/sprites.tsv");
    for (std::string text; std::getline(in, text);) {
        std::vector<std::string> row;
        std::istringstream cells(text);
        for (std::string cell; std::getline(cells, cell, '\t');) row.push_back(cell);
        if (row.size() < 13 || row[0] != std::to_string(sprite)) continue;
        return row[12].rfind("key_", 0) == 0 ? row[12].substr(4) : std::string();
    }
    return {};
}

TEST(GamePictures, TheLogsHeroPageAndThePausePageInEnglishGermanAndJapanese) {
    if (!WindowOrSkip()) GTEST_SKIP() << "no display";
    using namespace script;
    // The log's picture behind the page and the popup's stone behind it and
    // the hint row; the log's key caps and pad glyphs, and the back hint's.
    const pictureprobe::Panels logPanels{
        {game::sprite::s_hud_popup_log_picture, game::sprite::s_hud_popup_stone},
        {game::sprite::s_popup_log_more_text_key, game::sprite::s_log_page_down_pc,
         game::sprite::s_log_page_previous_key, game::sprite::s_log_page_next_key,
         game::sprite::s_log_page_previous_pad, game::sprite::s_log_page_next_pad, game::sprite::s_hint_key_escape,
         game::sprite::s_hint_pad_2}};
    // Each language's page opened with keys; in Japanese the page again once
    // a pad is plugged in, which the log then tells of more text for, and the
    // characters' statistics, whose text fills the page to its foot.
    struct LogShot {
        const char* name;
        double language;
        bool pad;
        bool turned;  // the key the cap names pressed after the shot
    };
    constexpr LogShot kLogShots[] = {{"log_hero_en", 0, false, false},
                                     {"log_hero_chicken", 0, false, false},
                                     {"log_hero_de", 2, false, false},
                                     {"log_chars_ja", kJapanese, false, false},
                                     {"log_hero_ja", kJapanese, false, true},
                                     {"log_hero_ja_pad", kJapanese, true, false}};
    {
        controllerstep::StepRun run;
        gameharness::GameHarness& h = run.harness;
        pictureprobe::FramePasses passes;
        passes.Watch(h);
        MenuTour tour(h, passes);
        std::vector<MenuTour::Step>& s = tour.steps;
        int32_t padFrames = 0;  // frames since the pad took its slot
        const auto shot = [&h, &passes, &logPanels](CInstance* c, const std::string& name) {
            if (!Shoot(h, c, name, passes, &logPanels)) return false;
            h.Report("under glyph " + name + " = " + Num(PagePixelsUnderMoreTextGlyph(c)));
            h.Report("shown " + name + " = language " + Num(GetGlobal(var::lan_number)) + " pad " +
                     Num(GetGlobal(var::menu_gamepad)) + " more " + Num(Get(c, var::log_text_pages)) + " " +
                     Num(Get(c, var::log_text_set)));
            return true;
        };
        for (const Language& language : kThreeLanguages) {
            const std::string name = std::string("log_hero_") + language.code;
            const bool pad = language.index == kJapanese;
            s.push_back([&tour, language](CInstance* c) {
                if (!tour.Rested() || !Eq(GetGlobal(var::menu_content), 0)) return false;
                UseMenuLanguage(c, language.index);
                return true;
            });
            s.push_back(tour.Confirm(var::menu_main_log));
            // The log opens on its category row: the characters four
            // categories on, then up to the duck's page in the grid's first row.
            s.push_back([&tour, shot, language](CInstance* c) {
                if (!Eq(Get(c, var::mm_popup_mode), 1) || !Eq(Get(c, var::mm_popup_appear), 0) || !tour.Quiet(30))
                    return false;
                if (Eq(GetGlobal(var::popup_collectibles_index), 4))
                    return language.index != kJapanese || shot(c, "log_chars_ja");
                tour.Press(kRight);
                return false;
            });
            s.push_back([&tour](CInstance*) {
                if (!tour.Quiet(10)) return false;
                if (Eq(GetGlobal(var::popup_index), 0)) return true;
                tour.Press(kUp);
                return false;
            });
            const bool chicken = language.index == 0;
            s.push_back([&tour, shot, name, pad, chicken](CInstance* c) {
                if (!tour.Quiet(20) || !Eq(Get(c, var::collectible_state), game::row::Col_Char_Duck)) return false;
                if (!shot(c, name)) return false;
                if (!pad && !chicken) tour.Press(kEscape);
                return true;
            });
            if (chicken) {
                // The chicken's page, three cells right of the duck's: its
                // text runs down to the page's foot.
                s.push_back([&tour, shot](CInstance* c) {
                    if (!tour.Quiet(20)) return false;
                    if (!Eq(Get(c, var::collectible_state), game::row::Col_Char_Chicken)) {
                        tour.Press(kRight);
                        return false;
                    }
                    if (!shot(c, "log_hero_chicken")) return false;
                    tour.Press(kEscape);
                    return true;
                });
            }
            if (pad) {
                // The key the cap names turns the text, as a player reading it would try.
                s.push_back([&tour](CInstance*) {
                    const std::string word = CapWord(game::sprite::s_popup_log_more_text_key);
                    if (word.size() != 1 || word[0] < 'A' || word[0] > 'Z') return true;  // no letter: nothing pressed
                    tour.Press(word[0]);
                    return true;
                });
                s.push_back([&tour, &h, name](CInstance* c) {
                    if (!tour.Quiet(10)) return false;
                    h.Report("turned " + name + " = " + Num(Get(c, var::log_text_current_page)));
                    return true;
                });
                s.push_back([&tour, &h](CInstance*) {
                    h.PlugPad(tour.Frame() + 1, 0, true);
                    return true;
                });
                s.push_back([&tour, &padFrames, shot, name](CInstance* c) {
                    if (!Eq(GetGlobal(var::menu_gamepad), 1) || ++padFrames < 20) return false;
                    if (!shot(c, name + "_pad")) return false;
                    tour.Press(kEscape);
                    return true;
                });
            }
            s.push_back(tour.Page(0));
        }
        run.before = [&](int32_t frame) { tour.Tick(frame); };
        const auto lines = RunShown(run, 5000);
        for (const LogShot& want : kLogShots) {
            SCOPED_TRACE(want.name);
            const std::string name = want.name;
            Picture p;
            if (!Load(lines, name, &p)) continue;
            ExpectReadable(lines, name);
            ExpectClearOfBorders(lines, name);
            ExpectContrast(lines, name);
            ASSERT_TRUE(lines.count("shown " + name));
            // Only the languages whose page goes through the surface tell of
            // more text: the keyboard's player by its key, a pad's by its button.
            const bool surface = want.language == kJapanese;
            const std::vector<int32_t> shown = Numbers(lines.at("shown " + name));
            ASSERT_EQ(shown.size(), 4u) << lines.at("shown " + name);
            EXPECT_EQ(shown[1], want.pad ? 1 : 0) << "a pad in use";
            if (surface) {
                EXPECT_GT(shown[2], 0) << "the page has no more text in Japanese";
                EXPECT_EQ(shown[3], 1);
            }
            std::vector<int32_t> more;
            const std::string prefix = "keycap " + name + " ";
            for (auto it = lines.lower_bound(prefix); it != lines.end() && it->first.rfind(prefix, 0) == 0; ++it) {
                const int32_t sprite = Numbers(Parts(it->second).at(0)).at(0);
                if (sprite == game::sprite::s_popup_log_more_text_key || sprite == game::sprite::s_log_page_down_pc)
                    more.push_back(sprite);
            }
            if (want.turned) {
                ASSERT_TRUE(lines.count("turned " + name)) << "the cap's key was not pressed";
                EXPECT_EQ(lines.at("turned " + name), "1") << "the key the more-text cap names ("
                                                           << CapWord(game::sprite::s_popup_log_more_text_key)
                                                           << ") does not turn the log's text";
            }
            // The page's text scrolls through every row of its surface: a glyph over it hides a character.
            if (surface) {
                ASSERT_TRUE(lines.count("under glyph " + name));
                EXPECT_EQ(lines.at("under glyph " + name), "0") << "page pixels the more-text glyph lies over";
            }
            const int32_t glyph = want.pad ? game::sprite::s_log_page_down_pc : game::sprite::s_popup_log_more_text_key;
            EXPECT_EQ(more, surface ? std::vector<int32_t>{glyph} : std::vector<int32_t>{}) << "more-text glyphs drawn";
        }
    }
    // The pause panel of a swamp level, the language chosen before it loads.
    for (const Language& language : kThreeLanguages) {
        SCOPED_TRACE(language.code);
        LevelPictures level(kSwampLevel);
        gameharness::GameHarness& h = level.run.harness;
        LoadIn(level, language.index, kSwampLevel);
        const std::string name = std::string("pause_page_") + language.code;
        int32_t playing = -1, pressed = -1;
        level.at = [&](int32_t, CInstance* c) {
            const int32_t frame = h.FramesStarted();
            if (playing < 0 && Eq(GetGlobal(var::can_pause), 1)) playing = frame;
            if (playing < 0 || frame < playing + 60) return;
            if (pressed < 0) {
                h.HoldKey(frame + 1, frame + 1, kEscape);
                pressed = frame + 1;
                return;
            }
            if (frame < pressed + 60) return;
            // The player columns' panels and the weapon's card.
            const pictureprobe::Panels panels{{int32_t(Get(c, var::inventory_1p_sprite)),
                                               int32_t(Get(c, var::inventory_2p_sprite)),
                                               game::sprite::s_pause_banner_card},
                                              {}};
            if (!Shoot(h, c, name, level.passes, &panels)) return;
            // The first player's label as the column writes it.
            Value label;
            LanguageText(c, c, Eq(GetGlobal(var::lan_number), kJapanese) ? "player_short" : "player", label);
            Join(label, "1");
            const char* text = label.Get().Kind() == kKindString ? label.Get().GetStringText() : nullptr;
            h.Report("paused " + name + " = " + Num(GetGlobal(var::paused)));
            h.Report("name " + name + " = " + pictureprobe::Shown(text ? text : ""));
            if (language.index == 0) ProbeBorderSelfCheck(h, c, level.passes);
            h.FinishAfterThisFrame();
        };
        const auto lines = RunShown(level.run, 2400);
        Picture p;
        if (!Load(lines, name, &p)) continue;
        ASSERT_TRUE(lines.count("paused " + name));
        EXPECT_EQ(lines.at("paused " + name), "1");
        ExpectReadable(lines, name);
        ExpectLabelsShow(lines, p, name);
        ExpectClearOfBorders(lines, name);
        ExpectContrast(lines, name);
        ExpectText(lines, name, lines.at("name " + name));
        if (language.index != 0) continue;
        // The check finds what it is there to find: the key cap across the
        // rim and the one right under it, not the one inside nor the one apart.
        ASSERT_TRUE(lines.count("panels probe_border_check"));
        EXPECT_EQ(lines.at("panels probe_border_check"), "1 keycaps 4");
        std::vector<std::string> found;
        for (int32_t n = 0; lines.count("border probe_border_check " + Num(n)); ++n) {
            const std::vector<std::string> parts = Parts(lines.at("border probe_border_check " + Num(n)));
            ASSERT_EQ(parts.size(), 5u);
            found.push_back(parts[4]);
        }
        EXPECT_EQ(found, (std::vector<std::string>{"bottom", "top"}));
    }
}

}  // namespace game_pictures
