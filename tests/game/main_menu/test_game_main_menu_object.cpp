// The main menu's object through the real start-up and the real return to the
// menu: the scene it builds (places, depths, the shimmers' numbers, the
// figures' numbers and places, the order of making), its values when its page
// texts are written, the ambience it starts, the loading's sign it gives, its
// alarms at several frame factors, its Draw, and what its Destroy frees.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/object/ObjectDef.h"
#include "game/GameMediaRefs.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace main_menu_object_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Controller;
using controllerstep::Num;
using gameharness::LiveInstances;

constexpr int32_t kGenerator = game::object::o_MainMenuGenerator;
constexpr int32_t kMusic = game::object::o_music;
constexpr int32_t kShimmer = game::object::o_water_shimmer;
constexpr int32_t kFisher = game::object::o_fisher_mm;
constexpr int32_t kFigure = 433;
constexpr int32_t kPond = game::object::o_pond_animals;
constexpr int32_t kDuck = game::object::o_duck_mm_running;
constexpr int32_t kDuckShadow = game::object::o_shadow_mainmenu;
constexpr double kAmbience = game::sound::snd_menu_ambience;

// The scene's objects in the order the menu's object makes them, with how many.
struct SceneObject {
    int32_t object;
    int32_t count;
};
constexpr SceneObject kScene[] = {{game::object::o_main_menu_background, 1},
                                  {game::object::o_main_menu_stone_bottom, 1},
                                  {game::object::o_pond_animals, 1},
                                  {game::object::o_water_shimmer, 17},
                                  {game::object::o_fisher_mm, 1},
                                  {game::object::o_duck_mm_running, 1},
                                  {game::object::o_chicken1_mm, 1},
                                  {game::object::o_text_bubble, 1},
                                  {game::object::o_chicken2_mm, 1},
                                  {game::object::o_text_bubble2, 1},
                                  {game::object::o_menu_world_dust, 1},
                                  {game::object::o_PlayerMenu, 4}};

// The scene as a person placing it would list it: every live instance of the
// scene's objects with its place and depth, what its creator set on it, and
// for a figure the slot of the menu's object that holds it. The pond's
// animals and the duck draw their place in their own Creates (the duck's
// depth still tells where it was made): they are listed as standing on a
// point of their own table.
const char* const kSceneListing =
    "o_main_menu_background 0,0 depth 10\n"
    "o_main_menu_stone_bottom 209,452 depth -201\n"
    "o_pond_animals on a spot depth 1\n"
    "o_water_shimmer 142,429 depth 2 number 0\n"
    "o_water_shimmer 173,391 depth 2 number 1\n"
    "o_water_shimmer 199,408 depth 2 number 2\n"
    "o_water_shimmer 223,352 depth 2 number 3\n"
    "o_water_shimmer 249,401 depth 2 number 4\n"
    "o_water_shimmer 308,355 depth 2 number 5\n"
    "o_water_shimmer 355,377 depth 2 number 6\n"
    "o_water_shimmer 68,225 depth 2 number 7\n"
    "o_water_shimmer 122,229 depth 2 number 8\n"
    "o_water_shimmer 177,216 depth 2 number 9\n"
    "o_water_shimmer 225,197 depth 2 number 10\n"
    "o_water_shimmer 203,161 depth 2 number 11\n"
    "o_water_shimmer 182,125 depth 2 number 12\n"
    "o_water_shimmer 311,81 depth 2 number 13\n"
    "o_water_shimmer 388,90 depth 2 number 14\n"
    "o_water_shimmer 461,58 depth 2 number 15\n"
    "o_water_shimmer 425,134 depth 2 number 16\n"
    "o_fisher_mm 270,79 depth -1 animation 0.07\n"
    "o_duck_mm_running on its loop depth -450\n"
    "o_chicken1_mm 160,456 depth -1\n"
    "o_text_bubble 162,442 depth -9997\n"
    "o_chicken2_mm 242,780 depth -1\n"
    "o_text_bubble2 228,769 depth -9997\n"
    "o_menu_world_dust 0,0 depth -9998\n"
    "o_PlayerMenu 126,756 depth -2 player 0 place 0 slot 0\n"
    "o_PlayerMenu 220,695 depth -2 player 1 place 1 slot 1\n"
    "o_PlayerMenu 330,695 depth -2 player 2 place 2 slot 2\n"
    "o_PlayerMenu 419,756 depth -2 player 3 place 3 slot 3\n";

// "on <what>" when the instance stands on one of the `rows` points of its
// own table `v`, else its place.
std::string OnTable(CInstance* i, const VariableRefEntry& v, int32_t rows, const char* what) {
    using script::Get;
    const double x = Get(i, var::x), y = Get(i, var::y);
    for (int32_t k = 0; k < rows; ++k)
        if (Get(i, v, script::Element(k, 0)) == x && Get(i, v, script::Element(k, 1)) == y)
            return std::string("on ") + what;
    return "off " + std::string(what) + " at " + Num(x) + "," + Num(y);
}

std::string Scene(CInstance* generator) {
    using script::Get;
    std::string text;
    for (const SceneObject& s : kScene) {
        for (int32_t id : LiveInstances(s.object)) {
            CInstance* i = InstanceHash::Find(id);
            const std::string place = s.object == kPond   ? OnTable(i, var::pond_animals_coo, 8, "a spot")
                                      : s.object == kDuck ? OnTable(i, var::duck_run, 26, "its loop")
                                                          : Num(Get(i, var::x)) + "," + Num(Get(i, var::y));
            text += std::string(Object_GetName(s.object)) + " " + place + " depth " + Num(Get(i, var::depth));
            if (s.object == kShimmer) text += " number " + Num(Get(i, var::shimmer_number));
            if (s.object == kFisher) text += " animation " + Num(Get(i, var::delta_image_speed));
            if (s.object == kFigure) {
                text += " player " + Num(Get(i, var::player_number)) + " place " + Num(Get(i, var::place)) + " slot";
                for (int32_t k = 0; k < 4; ++k)
                    if (generator && Get(generator, var::menu_player, k) == id) text += " " + std::to_string(k);
            }
            text += "\n";
        }
    }
    return text;
}

std::string Elements(CInstance* self, const VariableRefEntry& v, int32_t n) {
    std::string text;
    for (int32_t i = 0; i < n; ++i) text += (i ? " " : "") + Num(script::Get(self, v, i));
    return text;
}

// The menu's object and the globals it resets, as they stand when its Create
// has the page texts written (its last step).
std::string Snapshot(CInstance* g, CInstance* c) {
    using script::Get;
    using script::GetGlobal;
    return "at " + Num(Get(g, var::x)) + "," + Num(Get(g, var::y)) + " depth " + Num(Get(g, var::depth)) +
           "\nalarms " + Num(Get(g, var::delta_alarms)) + " last entry " + Num(Get(g, var::menu_index_count)) +
           " tournament " + Num(Get(g, var::menu_tournament)) + "\nhearts " + Elements(g, var::hearts, 7) +
           "\nrounds " + Elements(g, var::rounds, 5) + "\nareas " + Elements(g, var::areas, 7) + "\nsurfaces " +
           Num(Get(g, var::menu_stone_surf)) + " " + Num(Get(g, var::menu_stone_sdw_surf)) + " " +
           Num(Get(g, var::menu_credits_surf)) + " stones " + Elements(g, var::menu_p_stone, 4) + " log " +
           Num(Get(g, var::log_surf)) + " " + Num(Get(g, var::log_inner_surf)) + "\ncredits move " +
           Num(Get(g, var::credits_can_move)) + "\nshimmers " + Num(Get(g, var::shimmer_count)) + " at " +
           Num(Get(g, var::shimmer_x)) + "," + Num(Get(g, var::shimmer_y)) + "\nplayer number " +
           Num(Get(g, var::player_number)) + "\nicons " + Elements(g, var::challenge_icon, 10) +
           "\nkeyboard free " + Num(GetGlobal(var::menu_keyboard_free)) + " players " +
           Num(GetGlobal(var::players)) + " skins " + Num(GetGlobal(var::set_player_skin, 0)) + " " +
           Num(GetGlobal(var::set_player_skin, 1)) + " " + Num(GetGlobal(var::set_player_skin, 2)) + " " +
           Num(GetGlobal(var::set_player_skin, 3)) + "\nreset complete " + Num(Get(c, var::reset_complete)) +
           "\n";
}

const char* const kSnapshot =
    "alarms 2 last entry 0 tournament 0\n"
    "hearts 3477 3478 3479 3480 3481 3482 3483\n"
    "rounds 3494 3495 3496 3497 3498\n"
    "areas 3489 3488 3487 3486 3485 3484 3490\n"
    "surfaces -1 -1 -1 stones -1 -1 -1 -1 log -1 -1\n"
    "credits move 0\n"
    "shimmers 17 at 425,134\n"
    "player number 3\n"
    "icons 0 0 0 0 0 0 0 0 0 0\n"
    "keyboard free 1 players 0 skins -1 -1 -1 -1\n";

// The objects made in `frame` after the menu's object, up to `last` (not
// counted) or the frame's end, in order.
std::vector<int32_t> MadeAfterGenerator(const std::vector<gameharness::InstanceRecord>& made, int32_t frame,
                                        int32_t last) {
    std::vector<int32_t> order;
    bool on = false;
    for (const gameharness::InstanceRecord& r : made) {
        if (r.frame != frame) continue;
        if (r.object == kGenerator) {
            on = true;
            order.clear();
            continue;
        }
        if (!on) continue;
        if (r.object == last) break;
        order.push_back(r.object);
    }
    return order;
}

// The duck's Create makes its shadow right after it.
std::vector<int32_t> SceneOrder() {
    std::vector<int32_t> order;
    for (const SceneObject& s : kScene)
        for (int32_t k = 0; k < s.count; ++k) {
            order.push_back(s.object);
            if (s.object == kDuck) order.push_back(kDuckShadow);
        }
    return order;
}

// Notes the menu object's first page-text writing (the last step of its
// Create), and the scene as it stands then: built, before any of its steps.
struct ContentWatch {
    std::string seen, scene;
    void On(gameharness::GameHarness& harness) {
        harness.WatchScript(game::row::MainMenuContent, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            if (!seen.empty() || !self || self->objectIndex != kGenerator) return;
            seen = Snapshot(self, Controller());
            scene = Scene(self);
        });
    }
};

// The first game's start-up makes the menu's object at (32, 16) and with it
// the whole scene in its order, the figures numbered by their slots, the
// ambience loop and the menu's starting values; its Draw runs the drawing
// script once a frame on it.
TEST(MainMenuObject, TheStartUpBuildsTheSceneTheFiguresAndTheAmbience) {
    controllerstep::StepRun run;
    ContentWatch content;
    content.On(run.harness);
    auto drawsByFrame = std::make_shared<std::vector<std::string>>(4);
    run.harness.WatchScript(game::row::MainMenuGeneratorDraw, [&run, drawsByFrame](CInstance* self, CInstance*, int,
                                                                                   ScriptValue**) {
        const int32_t frame = run.harness.FramesStarted() - 1;
        if (frame >= 0 && frame < 4) (*drawsByFrame)[size_t(frame)] += self ? Object_GetName(self->objectIndex) : "none";
    });
    run.before = [&](int32_t frame) {
        if (frame != 4) return;
        const std::vector<int32_t> generators = LiveInstances(kGenerator);
        CInstance* g = generators.size() == 1 ? InstanceHash::Find(generators[0]) : nullptr;
        run.harness.Report("generators " + std::to_string(generators.size()));
        run.harness.Report(content.seen + content.scene + (g ? "" : "no menu object\n"));
        run.harness.Report("made in order " + std::to_string(MadeAfterGenerator(run.harness.created, -1, kMusic) ==
                                                             SceneOrder()));
        int32_t ambience = 0;
        for (const gameharness::SoundStart& s : run.harness.sounds)
            if (s.sound == kAmbience)
                run.harness.Report("ambience " + std::to_string(++ambience) + " priority " + Num(s.priority) +
                                   " loop " + std::to_string(s.loop) + " frame " + std::to_string(s.frame));
        CInstance* c = Controller();
        const double voice = script::GetGlobal(var::menu_ambient);
        run.harness.Report("kept voice playing " +
                           Num(script::BuiltinReal(c, c, builtin::audio_is_playing, voice)) + " is a voice " +
                           std::to_string(voice >= 100000));
        std::string draws;
        for (const std::string& d : *drawsByFrame) draws += " [" + d + "]";
        run.harness.Report("draw script by frame" + draws);
    };
    const std::string report = run.Run(5);
    EXPECT_EQ(report, std::string("generators 1\nat 32,16 depth 0\n") + kSnapshot + "reset complete 0\n" +
                          kSceneListing +
                          "\nmade in order 1\n"
                          "ambience 1 priority 20 loop 1 frame -1\n"
                          "kept voice playing 1 is a voice 1\n"
                          "draw script by frame [o_MainMenuGenerator] [o_MainMenuGenerator] [o_MainMenuGenerator] "
                          "[o_MainMenuGenerator]\n");
}

// A run that ends goes back to the menu through the real loading state: the
// loading's sweep takes the first scene, the new menu object at (16, 16)
// builds a whole new one in the pass, resets the players and their heroes,
// and its sign of completion alone carries the loading on to the menu.
TEST(MainMenuObject, TheReturnToTheMenuBuildsAWholeNewScene) {
    loadingtest::LoadingRun run;
    run.loadType = 0;
    run.level.players = 3;
    ContentWatch content;
    run.harness.WatchEvent(game::event::o_MainMenuGenerator_Create_0, [&](CInstance*, CInstance*) {
        const int32_t frame = run.harness.FramesStarted() - 1;
        if (frame > run.loadFrame) content.seen.clear(), content.scene.clear();
    });
    content.On(run.harness);
    run.beforeLoad = [&](int32_t, CInstance*) {
        for (int32_t k = 0; k < 4; ++k) script::SetGlobal(var::set_player_skin, k, k);
        script::SetGlobal(var::menu_keyboard_free, 0);
    };
    const int32_t frames = 100;
    run.harness.At(frames, [&]() {
        CInstance* c = Controller();
        const std::vector<int32_t> generators = LiveInstances(kGenerator);
        CInstance* g = generators.size() == 1 ? InstanceHash::Find(generators[0]) : nullptr;
        int32_t passFrame = -1;
        for (const gameharness::InstanceRecord& r : run.harness.created)
            if (r.object == kGenerator && r.frame > run.loadFrame) passFrame = r.frame;
        int32_t firstScene = 0, survivors = 0, sceneMadeInPass = 0;
        for (const gameharness::InstanceRecord& r : run.harness.created) {
            bool inScene = false;
            for (const SceneObject& s : kScene) inScene = inScene || r.object == s.object;
            if (!inScene) continue;
            if (r.frame == -1) {
                ++firstScene;
                if (CInstance* i = InstanceHash::Find(r.id); i && !i->IsMarked()) ++survivors;
            }
            if (r.frame == passFrame) ++sceneMadeInPass;
        }
        run.harness.Report("first scene " + std::to_string(firstScene) + " survivors " +
                           std::to_string(survivors) + " generators " + std::to_string(generators.size()) +
                           " scene made in the pass " + std::to_string(sceneMadeInPass));
        run.harness.Report(content.seen + content.scene + (g ? "" : "no menu object\n"));
        run.harness.Report("made in order " +
                           std::to_string(MadeAfterGenerator(run.harness.created, passFrame, -1) == SceneOrder()) +
                           " state " + Num(script::Get(c, var::state)));
    });
    const std::string report = run.Run(frames + 1);
    const std::string listing = kSceneListing;
    EXPECT_EQ(report, std::string("first scene 31 survivors 0 generators 1 scene made in the pass 31\nat 16,16 depth 0\n") +
                          kSnapshot + "reset complete 1\n" + listing + "\nmade in order 1 state 1212\n");
}

// Whether a new menu object gives the loading its sign depends on the three
// loading flags, each case a new object in one running game.
TEST(MainMenuObject, ANewMenuObjectSignsTheLoadingOnlyBehindAFinishedScreen) {
    struct Case {
        double startLoading, screenComplete, resetComplete, expect;
    };
    const std::vector<Case> cases = {
        {0, 1, 0, 1},  // the loading screen is up and waits
        {0, 0, 0, 0},  // the screen has not closed yet
        {1, 1, 0, 0},  // loading has not begun its pass
        {0, 1, 1, 1},  // already signed: stays
        {0, 2, 0, 0},  // not exactly finished
        {0, 1.000001, 0, 1},
    };
    controllerstep::StepRun run;
    run.before = [&](int32_t frame) {
        if (frame != 2) return;
        CInstance* c = Controller();
        const double start = script::Get(c, var::start_loading), screen = script::Get(c, var::loading_screen_complete);
        std::string text;
        for (const Case& k : cases) {
            script::BuiltinReal(c, c, builtin::instance_destroy, kGenerator);
            script::Set(c, var::start_loading, k.startLoading);
            script::Set(c, var::loading_screen_complete, k.screenComplete);
            script::Set(c, var::reset_complete, k.resetComplete);
            script::BuiltinReal(c, c, builtin::instance_create_depth, 16, 16, 0, kGenerator);
            text += Num(script::Get(c, var::reset_complete)) + " ";
        }
        script::Set(c, var::start_loading, start);
        script::Set(c, var::loading_screen_complete, screen);
        script::Set(c, var::reset_complete, 0);
        run.harness.Report(text);
    };
    std::string expect;
    for (const Case& k : cases) expect += Num(k.expect) + " ";
    EXPECT_EQ(run.Run(3), expect + "\n");
}

// The start countdown and the credits alarm run in the parent's End Step by
// the frame factor: armed before a step, an alarm of n reference steps runs
// in the ceil(n / dtr)th End Step, counting that step's own; the countdown
// only starts the game when the player selection asked for it.
TEST(MainMenuObject, TheAlarmsRunByTheFrameFactor) {
    struct Case {
        double dtr, countdown, credits, setStart;
        const char* expect;
    };
    constexpr int32_t kArm = 3, kFrames = 200;
    const std::vector<Case> cases = {
        {1, 180, 30, 1, "credits in step 30 move 1\ncountdown in step 180 get_start 1\nafter 0 0 get_start 1 move 1\n"},
        {2, 180, 30, 1, "credits in step 15 move 1\ncountdown in step 90 get_start 1\nafter 0 0 get_start 1 move 1\n"},
        {1.5, 180, 31, 0, "credits in step 21 move 1\ncountdown in step 120 get_start 0\nafter 0 0 get_start 0 move 1\n"},
        {3, 181, 1, 1, "credits in step 1 move 1\ncountdown in step 61 get_start 1\nafter 0 0 get_start 1 move 1\n"},
        // The player selection's cancel, and an alarm that never ran.
        {1, -1, 0, 1, "after -1 0 get_start 0 move 0\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("dtr " + Num(k.dtr) + " countdown " + Num(k.countdown));
        controllerstep::StepRun run;
        *run.dtr = k.dtr;
        // A watch runs before its event: what the alarm did is read before the next frame.
        std::string credits, countdown;
        auto at = [&run] { return std::to_string(run.harness.FramesStarted() - 1 - kArm + 1); };
        run.harness.WatchEvent(game::event::o_MainMenuGenerator_Alarm_1,
                               [&](CInstance*, CInstance*) { credits = "credits in step " + at(); });
        run.harness.WatchEvent(game::event::o_MainMenuGenerator_Alarm_0,
                               [&](CInstance*, CInstance*) { countdown = "countdown in step " + at(); });
        run.before = [&](int32_t frame) {
            CInstance* c = Controller();
            const std::vector<int32_t> generators = LiveInstances(kGenerator);
            CInstance* g = generators.size() == 1 ? InstanceHash::Find(generators[0]) : nullptr;
            if (!c || !g) return;
            if (!credits.empty()) run.harness.Report(credits + " move " + Num(script::Get(g, var::credits_can_move)));
            if (!countdown.empty()) run.harness.Report(countdown + " get_start " + Num(script::Get(c, var::get_start)));
            credits.clear();
            countdown.clear();
            if (frame == kArm) {
                script::Set(c, var::set_start, k.setStart);
                script::Set(c, var::get_start, 0);
                script::Set(g, var::credits_can_move, 0);
                script::Set(g, var::delta_alarm, k.countdown, 0);
                script::Set(g, var::delta_alarm, k.credits, 1);
            }
            if (frame == kFrames)
                run.harness.Report("after " + Num(script::Get(g, var::delta_alarm, 0)) + " " +
                                   Num(script::Get(g, var::delta_alarm, 1)) + " get_start " +
                                   Num(script::Get(c, var::get_start)) + " move " +
                                   Num(script::Get(g, var::credits_can_move)));
        };
        EXPECT_EQ(run.Run(kFrames + 1), k.expect);
    }
}

// The Destroy frees the surfaces the object holds, in its order, and only
// those that still exist; a menu object never drawn frees nothing. The scene,
// the figures and the ambience stay.
inline std::vector<double> g_freed;
inline BuiltinRoutine g_surfaceFree = nullptr;
inline void NotedSurfaceFree(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    g_freed.push_back(argc > 0 ? ScriptValue_ToReal(args[0]) : -99);
    g_surfaceFree(result, self, other, argc, args);
}

TEST(MainMenuObject, TheDestroyFreesTheSurfacesThatExist) {
    struct Slot {
        const char* name;
        const VariableRefEntry* v;
        int32_t element;
    };
    const std::vector<Slot> slots = {
        {"stone", &var::menu_stone_surf, NoArrayIndex},       {"shadow", &var::menu_stone_sdw_surf, NoArrayIndex},
        {"credits", &var::menu_credits_surf, NoArrayIndex},   {"p0", &var::menu_p_stone, 0},
        {"p1", &var::menu_p_stone, 1},                        {"p2", &var::menu_p_stone, 2},
        {"p3", &var::menu_p_stone, 3},                        {"log", &var::log_surf, NoArrayIndex},
        {"log inner", &var::log_inner_surf, NoArrayIndex}};
    // Per case, which slots get a live surface ('s'), a lost one ('l') or keep -1 ('-').
    struct Case {
        const char* name;
        const char* surfaces;
        const char* expect;
    };
    const std::vector<Case> cases = {
        {"never drawn", "---------", "freed:"},
        {"all made", "sssssssss", "freed: stone credits shadow p0 p1 p2 p3 log log inner"},
        {"some lost", "lsl-s-sls", "freed: shadow p1 p3 log inner"},
    };
    controllerstep::StepRun run;
    run.before = [&](int32_t frame) {
        if (frame != 2) return;
        CInstance* c = Controller();
        controllerstep::Replace("surface_free", NotedSurfaceFree, &g_surfaceFree);
        for (const Case& k : cases) {
            // A new object, destroyed before any Draw could make its surfaces.
            const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, 16, 16, 0, kGenerator);
            CInstance* g = InstanceHash::Find(int32_t(id));
            if (!g) continue;
            // Every surface first, then the lost ones freed, so no id is made twice.
            std::vector<std::pair<std::string, double>> made;
            for (size_t i = 0; i < slots.size(); ++i) {
                if (k.surfaces[i] == '-') continue;
                const double s = script::BuiltinReal(c, c, builtin::surface_create, 8, 8);
                made.emplace_back(slots[i].name, s);
                script::Set(g, *slots[i].v, s, slots[i].element);
            }
            for (size_t i = 0, m = 0; i < slots.size(); ++i) {
                if (k.surfaces[i] == '-') continue;
                if (k.surfaces[i] == 'l') script::BuiltinReal(c, c, builtin::surface_free, made[m].second);
                ++m;
            }
            g_freed.clear();
            const size_t scene = LiveInstances(kShimmer).size() + LiveInstances(kFigure).size();
            script::BuiltinReal(c, c, builtin::instance_destroy, id);
            std::string text = std::string(k.name) + " freed:";
            for (double f : g_freed)
                for (const auto& [name, s] : made)
                    if (s == f) text += " " + name;
            int32_t left = 0;
            for (const auto& m : made) left += int32_t(script::BuiltinReal(c, c, builtin::surface_exists, m.second));
            text += " left " + std::to_string(left) + " scene kept " +
                    std::to_string(LiveInstances(kShimmer).size() + LiveInstances(kFigure).size() == scene);
            run.harness.Report(text);
        }
        run.harness.Report("ambience playing " +
                           Num(script::BuiltinReal(c, c, builtin::audio_is_playing, kAmbience)));
    };
    std::string expect;
    for (const Case& k : cases) expect += std::string(k.name) + " " + k.expect + " left 0 scene kept 1\n";
    EXPECT_EQ(run.Run(3), expect + "ambience playing 1\n");
}

}  // namespace main_menu_object_test
