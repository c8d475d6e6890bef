// The played runs' shared pieces: the menu driver that starts a seeded story
// run by key presses, the bot that plays with keys and the mouse seeing only
// what a player sees, and the readers of the runs' reports.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/CrMath.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace played_run_test {

namespace var = game::var;
using controllerstep::Controller;
using controllerstep::Num;

// Virtual key codes.
constexpr int32_t kEnter = 13, kEscape = 27, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kKeyI = 73,
                  kNumpad0 = 96;

// Whether the main menu takes a key now: not locked, its sign still, and no
// page change under way (object 853 is made for one).
inline bool MenuTakesKeys(CInstance* c) {
    using namespace script;
    return Eq(GetGlobal(var::menu_lock), 0) && Eq(Get(c, var::stone_go), 0) &&
           !Truth(BuiltinReal(c, c, game::builtin::instance_exists, game::object::o_logo));
}
// The key that moves the main page's cursor to its entry `entry` (its row
// index, as the controller keeps it), or Enter once the cursor is on it.
inline int32_t KeyToMainEntry(CInstance* c, const VariableRefEntry& entry) {
    using namespace script;
    const double at = GetGlobal(var::menu_index), row = Get(c, entry);
    return Lt(at, row) ? kDown : Gt(at, row) ? kUp : kEnter;
}

constexpr double kMainMenuState = game::row::MainMenuState, kSelectState = game::row::SelectPlayersState,
                 kLoadingState = game::row::LoadingState, kGameState = game::row::GameState;
constexpr double kPlayModePage = 7;

// The hero the player picks: the bluebird, who starts with the pistol.
constexpr double kHero = 2;

// The run's difficulty, set on the play mode page: the easy one, whose
// enemies have half their lives, stands in for the extra lives the game
// has no setting for.
constexpr double kDifficulty = 0;

// The seed typed into the seed entry, digit by digit.
constexpr const char* kSeedDigits = "000004242";

// Sends the run by the real loading state to the first level of `area`
// (its world number), the tutorial taken as done.
inline void SendToAreaStart(double area) {
    using namespace script;
    SetGlobal(var::tutorial, 0);
    SetGlobal(var::tutorial_level, 0);
    SetGlobal(var::tutorial_shop, 0);
    SetGlobal(var::world_number_new, area);
    SetGlobal(var::level_number_new, 0);
    SetGlobal(var::level_location_new, 0);
    SetGlobal(var::start_load_next, 1);
}

inline std::string Text(const VariableRefEntry& global) {
    script::Value v;
    script::ReadGlobal(global.slot, *v);
    const char* t = v->Kind() == kKindString ? v->GetStringText() : nullptr;
    return t ? t : "(not a text)";
}

// What drives the game: one key press at a time (down for a frame, then up),
// with a pause after each so the menus' repeat gates see a fresh press.
class MenuDriver {
public:
    // `wanted`: the hero the player browses to (the bluebird unless told).
    explicit MenuDriver(gameharness::GameHarness& h, double wanted = kHero) : h_(h), wanted_(wanted) {}

    // Before frame `frame`: one look at the game and at most one action.
    void Tick(int32_t frame) {
        frame_ = frame;
        CInstance* c = Controller();
        if (!c) return;
        const double state = script::Get(c, var::state);
        if (!script::Eq(state, lastState_)) {
            h_.Report("state " + Num(state) + " at " + std::to_string(frame));
            lastState_ = state;
        }
        if (wait_ > 0) {
            --wait_;
            return;
        }
        if (script::Eq(state, kMainMenuState)) Menu(c);
        else if (script::Eq(state, kSelectState)) Select(c);
    }

    // Keys for the collection log: when any are given, the main page's Log
    // entry is taken instead of the story run, and once the log's popup
    // stands open these are pressed one by one, each with its frame noted
    // in `presses` ("log <category> <row> <column>").
    std::vector<int32_t> logKeys;
    size_t logPressed = 0;

    // A seeded run (the seed typed); else a normal run, whose areas count
    // toward what the save keeps unlocked.
    bool seeded = true;

    // The day's daily run instead of the seeded one: on the play mode page,
    // once the day's seed has come, the daily entry is taken once (a played
    // day opens its board there instead).
    bool daily = false;
    bool dailyTaken = false;

    // The hero's info page first: at player select, on the wanted hero, the
    // info key opens the collection log's page of that hero; once it has
    // come down its page is noted in `infoPage` and it is shut again before
    // the player readies.
    bool heroInfo = false;
    double infoPage = -2;

    std::string seedText;     // the seed entry's text once typed
    // The nine digits typed into the seed entry.
    std::string seedDigits = kSeedDigits;
    bool joined = false, ready = false;
    double hero = -1;
    // Every key pressed: the frame it goes down in, the key, and where:
    // "menu <page> <seed editor open>" or "select <joined> <skin>".
    struct KeyPress {
        int32_t frame, key;
        std::string where;
    };
    std::vector<KeyPress> presses;

private:
    void Press(int32_t key, int32_t pause = 6) {
        presses.push_back({frame_ + 1, key, Where()});
        h_.KeyDown(frame_ + 1, key);
        h_.KeyUp(frame_ + 2, key);
        wait_ = pause;
    }

    // The main page's story entry, then on the play mode page: the top
    // row's seed half, its editor opened, the seed typed digit by digit on
    // the keypad, the editor closed, and the seeded run's entry (or the
    // normal run's).
    void Menu(CInstance* c) {
        using namespace script;
        if (!logKeys.empty()) return Log(c);
        if (!MenuTakesKeys(c)) return;
        const double page = GetGlobal(var::menu_content), at = GetGlobal(var::menu_index);
        if (Eq(page, 0)) {
            const int32_t key = KeyToMainEntry(c, var::menu_main_story);
            return Press(key, key == kEnter ? 20 : 8);
        }
        if (!Eq(page, kPlayModePage)) return;
        if (daily) return Daily(c);
        if (!Eq(Get(c, var::difficulty_menu), kDifficulty) && Eq(GetGlobal(var::edit_seed), 0)) {
            // The top row's left half: the difficulty, one step a press.
            if (!Eq(at, 0)) return Press(kUp);
            if (!Eq(GetGlobal(var::menu_story_setting), 0)) return Press(kLeft);
            return Press(kEnter);
        }
        if (!seeded) {
            const double normal = Get(c, var::menu_story_normal);
            return Press(Lt(at, normal) ? kDown : Gt(at, normal) ? kUp : kEnter, 20);
        }
        if (typed_ < 9) {
            if (!Eq(at, 0)) return Press(kUp);
            if (Eq(GetGlobal(var::edit_seed), 0)) {
                if (!Eq(GetGlobal(var::menu_story_setting), 1)) return Press(kRight);
                return Press(kEnter);
            }
            // The editor is open: the digit under the cursor, then the cursor on.
            if (!Eq(GetGlobal(var::edit_seed_num), typed_)) return Press(kRight);
            Press(kNumpad0 + (seedDigits[size_t(typed_)] - '0'));
            ++typed_;
            return;
        }
        if (!Eq(GetGlobal(var::edit_seed), 0)) return Press(kEnter);
        if (seedText.empty()) seedText = Text(var::seed_text);
        const double seeded = Get(c, var::menu_story_seeded);
        if (Lt(at, seeded)) Press(kDown);
        else if (Gt(at, seeded)) Press(kUp);
        else Press(kEnter, 20);
    }

    void Daily(CInstance* c) {
        using namespace script;
        if (dailyTaken || !Eq(Get(c, var::server_received), 1)) return;
        const double at = GetGlobal(var::menu_index), entry = Get(c, var::menu_story_daily);
        if (Lt(at, entry)) return Press(kDown);
        if (Gt(at, entry)) return Press(kUp);
        dailyTaken = true;
        Press(kEnter, 20);
    }

    // The main page's Log entry, then the log's keys once its popup has come down.
    void Log(CInstance* c) {
        using namespace script;
        if (LogOpen(c)) {
            if (Ne(Get(c, var::mm_popup_appear), 0) || Ne(Get(c, var::mm_popup_disappear), 0)) return;
            if (logPressed < logKeys.size()) Press(logKeys[logPressed++], 12);
            return;
        }
        if (!MenuTakesKeys(c) || !Eq(GetGlobal(var::menu_content), 0)) return;
        const int32_t key = KeyToMainEntry(c, var::menu_main_log);
        Press(key, key == kEnter ? 20 : 8);
    }
    static bool LogOpen(CInstance* c) {
        using namespace script;
        return Eq(Get(c, var::mm_popup_mode), 1) && Eq(GetGlobal(var::popup_content), 3);
    }

    // The keyboard player joins, browses to the hero and readies.
    void Select(CInstance* c) {
        using namespace script;
        // The open log locks the menu: its steps go on.
        if (info_ > 0 && info_ < 4) return HeroInfo(c);
        if (!Eq(GetGlobal(var::menu_lock), 0)) return;
        CInstance* figure = Figure0();
        if (!figure) return;
        if (!Truth(Get(figure, var::active))) {
            Press(kEnter, 10);
            joined = true;
            return;
        }
        if (Truth(Get(figure, var::player_ready))) {
            ready = true;
            hero = Get(figure, var::skin);
            return;
        }
        // Browse to the wanted hero, then (its info page first) ready.
        const double skin = Get(figure, var::skin);
        if (Lt(skin, wanted_)) return Press(kRight, 10);
        if (Gt(skin, wanted_)) return Press(kLeft, 10);
        if (heroInfo && info_ < 4) return HeroInfo(c);
        Press(kEnter, 10);
    }
    void HeroInfo(CInstance* c) {
        using namespace script;
        const bool open = Eq(Get(c, var::mm_popup_mode), 1);
        const bool sliding = Ne(Get(c, var::mm_popup_appear), 0) || Ne(Get(c, var::mm_popup_disappear), 0);
        if (info_ == 0) {
            ++info_;
            return Press(kKeyI, 10);
        }
        if (info_ == 1) {
            if (!open || sliding) return;
            infoPage = Get(c, var::collectible_state);
            ++info_;
            wait_ = 20;  // the page drawn a while
            return;
        }
        if (info_ == 2) {
            ++info_;
            return Press(kEscape, 10);
        }
        if (!open) ++info_;
    }
    static CInstance* Figure0() { return menuscene::MenuPlayer(menuscene::Generator(), 0); }
    std::string Where() const {
        using namespace script;
        CInstance* c = Controller();
        if (c && Eq(Get(c, var::state), kSelectState)) {
            CInstance* figure = Figure0();
            return "select " + Num(figure ? Get(figure, var::active) : -1) + " " + Num(figure ? Get(figure, var::skin) : -1);
        }
        if (c && LogOpen(c))
            return "log " + Num(GetGlobal(var::popup_collectibles_index)) + " " + Num(GetGlobal(var::popup_index)) +
                   " " + Num(GetGlobal(var::popup_h_index));
        return "menu " + Num(GetGlobal(var::menu_content)) + " " + Num(GetGlobal(var::edit_seed));
    }

    gameharness::GameHarness& h_;
    double wanted_;
    int32_t frame_ = 0;
    int32_t wait_ = 0;
    int32_t typed_ = 0;
    int32_t info_ = 0;  // the hero info's steps done: key, page seen, shut, gone
    double lastState_ = -1;
};


// --- The bot -------------------------------------------------------------

constexpr int32_t kPlayerObject = game::object::o_Player;
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kLevelObject = game::object::o_LevelObject;   // every wall and block
constexpr int32_t kBreakable = game::object::o_Destruct;     // roots, bushes, pots
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kEnemyStatic = game::object::o_EnemyStatic;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kShopCrow = game::object::o_shop_crow;
constexpr int32_t kSwampLog = game::object::o_swamp_log;
constexpr int32_t kMouseLeft = 1;
// What hurts a player who steps on it.
constexpr int32_t kTrap = game::object::o_swamp_trap;
constexpr int32_t kPlateMargin = 3;  // pixels kept off a plate where the way allows
// (The lake's mud puddles only slow a player down, and the worm's lob
// leaves a puddle that hurts nobody: they are walked through.)
constexpr int32_t kHazards[] = {kTrap, 795, 707, 832, 627, game::object::o_redforest_boss_projectile_stuck,
                                // A pin's row of spikes, walked off while they wait to rise.
                                game::object::o_pin_spike,
                                // The lake boss's mud: it hurts while the boss is under, and
                                // as a puddle it carries a player across, into a charge.
                                game::object::o_driedoutlake_boss_mud,
                                // The red forest's toxic clouds hurt a player who stays in one.
                                game::object::o_redforest_spore_smoke};
// Shots that hurt a player: dodged when they come close.
// (The rift boss's ring shots and the ground it throws fly by their own
// direction and speed: they are taken as coming straight on.)
constexpr int32_t kShots[] = {595, 643, 658, 811, 840, game::object::o_dungeon_boss_projectile,
                              game::object::o_rift_boss_projectile, game::object::o_rift_ground_projectile,
                              // The later areas' foes' shots.
                              game::object::o_crystal_snail_bullet, game::object::o_dart_bullet,
                              game::object::o_fake_penguin_bullet,
                              game::object::o_puffus_bullet, game::object::o_rat_bullet, game::object::o_scarlet_bullet,
                              game::object::o_snowball_spider_bullet, game::object::o_spark_slug_bullet,
                              game::object::o_spur_bullet, game::object::o_graveyard_boss_bone,
                              // The lake's bomb bursts at a touch while it flies.
                              game::object::o_pinky_bullet};
// Of those, the ones that fly by their own `dir`.
constexpr int32_t kShotsByDir[] = {811, game::object::o_crystal_snail_bullet, game::object::o_dart_bullet,
                                   game::object::o_fake_penguin_bullet, game::object::o_puffus_bullet,
                                   game::object::o_rat_bullet, game::object::o_scarlet_bullet,
                                   game::object::o_snowball_spider_bullet, game::object::o_dungeon_boss_projectile,
                                   game::object::o_spark_slug_bullet, game::object::o_spur_bullet,
                                   game::object::o_moss_projectile, game::object::o_graveyard_boss_bone,
                                   game::object::o_pinky_bullet, game::object::o_inv_frog_projectile};
// The fat fly (enemy kind 5) bursts into a blast ring of 50 pixels as it dies.
constexpr double kFatFly = 5, kFatFlyBlast = 50;
// Bombs that burst into a blast ring of the given radius where they lie:
// the pinky's (a player near sets it off at once) and the spawner's egg.
constexpr struct {
    int32_t object;
    double radius;
} kBombs[] = {{game::object::o_pinky_bullet, 30}, {game::object::o_spawner_egg, 50}};
// The later bosses, fought from a ring round their spot.
constexpr int32_t kRedForestBoss = game::object::o_redforest_boss, kLakeBoss = game::object::o_driedoutlake_boss,
                  kDungeonBoss = game::object::o_dungeon_boss, kDungeonTail = game::object::o_dungeon_boss_tail;
constexpr int32_t kRiftBoss = game::object::o_evil_teal;
constexpr int32_t kGraveyardBoss = game::object::o_graveyard_boss;
// What a player goes for: coins, keys, hearts and items on the floor.
constexpr int32_t kPickups[] = {780, 649, 782, 785};
constexpr int32_t kFloorItem = 785;
// Artefacts a player who has met them leaves lying (each shows its own
// picture): the infected bandages, the guts and the leech, which take
// lives, the death, which makes any hit the last, the pocket ghost,
// which hunts its holder with a deadly touch, the surprise, whose bombs
// thrown from every kill burst on their thrower too, and the rusted bolt,
// which jams the gun for five seconds after every hit.
constexpr double kCursedArtefacts[] = {1001, 1035, 1038, 1052, 1071, 1068, 1051};

struct Point {
    double x = 0, y = 0;
};

// The bound movement keys that step from `me` toward `next`.
inline std::vector<int32_t> KeysToward(Point me, Point next) {
    std::vector<int32_t> keys;
    const double dx = next.x - me.x, dy = next.y - me.y;
    using script::GetGlobal;
    if (dx > 1.5) keys.push_back(int32_t(GetGlobal(var::bind_key_right)));
    if (dx < -1.5) keys.push_back(int32_t(GetGlobal(var::bind_key_left)));
    if (dy > 1.5) keys.push_back(int32_t(GetGlobal(var::bind_key_down)));
    if (dy < -1.5) keys.push_back(int32_t(GetGlobal(var::bind_key_up)));
    return keys;
}
inline double Distance(Point a, Point b) { return CrMath_Hypot(a.x - b.x, a.y - b.y); }
// How far p is from the segment from a to b.
inline double SegmentDistance(Point a, Point b, Point p) {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = std::max(dx * dx + dy * dy, 1.0);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
    return Distance(p, {a.x + t * dx, a.y + t * dy});
}
// Whether the segment from a to b crosses the box (sampled every pixel).
inline bool SegmentMeetsBox(Point a, Point b, const InstanceBBox& box) {
    const double d = std::max(Distance(a, b), 1.0);
    for (double t = 0; t <= d; t += 1) {
        const double x = a.x + (b.x - a.x) * t / d, y = a.y + (b.y - a.y) * t / d;
        if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom) return true;
    }
    return false;
}

using gametest::Find;
inline Point At(CInstance* i) { return {script::Get(i, var::x), script::Get(i, var::y)}; }
// The middle of an instance's box (a door's origin is its corner).
inline Point Middle(CInstance* i) {
    i->RefreshBoundingBox();
    return {(i->bbox.left + i->bbox.right) / 2.0, (i->bbox.top + i->bbox.bottom) / 2.0};
}

// The level's floor as a grid of 4-pixel cells: a cell is free when the
// player's foot box (12 x 7 round its origin, as the move state tests it)
// fits there between the walls' boxes.
class FloorGrid {
public:
    static constexpr int32_t kCell = 4;
    static constexpr double kWallBoulderReach = 18;
    void Build() {
        std::vector<InstanceBBox> boxes;
        int32_t right = 0, bottom = 0;
        for (int32_t id : gameharness::LiveInstances(kLevelObject)) {
            CInstance* w = InstanceHash::Find(id);
            if (!w) continue;
            w->RefreshBoundingBox();
            boxes.push_back(w->bbox);
            right = std::max(right, w->bbox.right);
            bottom = std::max(bottom, w->bbox.bottom);
        }
        w_ = right / kCell + 2;
        h_ = bottom / kCell + 2;
        blocked_.assign(size_t(w_ * h_), 0);
        wall_.assign(size_t(w_ * h_), 0);
        for (const InstanceBBox& b : boxes) {
            for (int32_t cy = std::max(0, (b.top - 7) / kCell); cy <= std::min(h_ - 1, (b.bottom + 2) / kCell + 1); ++cy)
                for (int32_t cx = std::max(0, (b.left - 7) / kCell); cx <= std::min(w_ - 1, (b.right + 7) / kCell + 1);
                     ++cx) {
                    const double x = cx * kCell + 2, y = cy * kCell + 2;
                    if (x + 6 >= b.left - 0.5 && x - 6 <= b.right + 0.5 && y + 6 >= b.top - 0.5 && y - 1 <= b.bottom + 0.5)
                        blocked_[size_t(cy * w_ + cx)] = 1;
                    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) wall_[size_t(cy * w_ + cx)] = 1;
                }
        }
        walls = int32_t(boxes.size());
        Hazards();
    }
    // The hazards are looked at every step: a trap's spikes warn only 0.7 s
    // before they rise.
    void Hazards() {
        if (w_ <= 0) return;
        // Floor hazards (acid, a trap whose spikes warn or are up) are kept
        // off while another way exists: cells where the player's feet (its
        // box without the top 8 pixels) would touch one, with a margin. A
        // trap's plate with its spikes down may be crossed, not stood on.
        hazard_.assign(size_t(w_ * h_), 0);
        plate_.assign(size_t(w_ * h_), 0);
        spikes_.assign(size_t(w_ * h_), 0);
        const auto mark = [this](std::vector<uint8_t>& cells, const InstanceBBox& box, int32_t margin = 0) {
            const InstanceBBox b = {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
            for (int32_t cy = std::max(0, (b.top - 8) / kCell); cy <= std::min(h_ - 1, (b.bottom + 8) / kCell + 1); ++cy)
                for (int32_t cx = std::max(0, (b.left - 10) / kCell); cx <= std::min(w_ - 1, (b.right + 10) / kCell + 1); ++cx) {
                    const double x = cx * kCell + 2, y = cy * kCell + 2;
                    if (x + 6 >= b.left && x - 7 <= b.right && y + 6 >= b.top && y - 1 <= b.bottom)
                        cells[size_t(cy * w_ + cx)] = 1;
                }
        };
        // Blasts to come: a bomb's, a spawner egg's, a fat fly's (alive or
        // in its dying burst), kept off by their reach and a margin.
        const auto disc = [this](Point at, double radius) {
            const int32_t r = int32_t(radius) / kCell + 1;
            const int32_t ax = int32_t(at.x) / kCell, ay = int32_t(at.y) / kCell;
            for (int32_t cy = std::max(0, ay - r); cy <= std::min(h_ - 1, ay + r); ++cy)
                for (int32_t cx = std::max(0, ax - r); cx <= std::min(w_ - 1, ax + r); ++cx)
                    if (CrMath_Hypot(cx * kCell + 2 - at.x, cy * kCell + 2 - at.y) <= radius) hazard_[size_t(cy * w_ + cx)] = 1;
        };
        // (The magma artefact widens every blast by half for each held.)
        const double magma = 1 + 0.5 * std::max(0.0, script::GetGlobal(var::artefact_magma));
        for (const auto& bomb : kBombs)
            for (int32_t id : gameharness::LiveInstances(bomb.object))
                if (CInstance* b = InstanceHash::Find(id); b && !PinkyFlying(b)) disc(PinkyRest(b), bomb.radius * magma + 12);
        for (int32_t id : gameharness::LiveInstances(kEnemy))
            if (CInstance* e = InstanceHash::Find(id); e && e->IsVisible() && script::Eq(script::Get(e, var::enemy_type), kFatFly)) {
                // (Shot dead, it shows its hurt look a while before the burst's.)
                const bool dying = !script::Gt(script::Get(e, var::enemy_lives), 0);
                if (!dying || script::Eq(script::Get(e, var::sprite_index), game::sprite::s_enemy_contact_dying_ring) ||
                    !script::Eq(script::Get(e, var::state), game::row::EnemyDieState))
                    disc(At(e), kFatFlyBlast * magma + 12);
            }
        // The puffus's corpse (enemy kind 10) bursts on the player who
        // steps on it: its hit box is kept off till then.
        for (int32_t id : gameharness::LiveInstances(kEnemy))
            if (CInstance* e = InstanceHash::Find(id); e && script::Eq(script::Get(e, var::enemy_type), 10) &&
                                                       script::Eq(script::Get(e, var::state), game::row::EnemyDieState) &&
                                                       script::Eq(script::Get(e, var::die_type), 0)) {
                const Point p = At(e);
                mark(hazard_, {int32_t(p.x + script::Get(e, var::x1)), int32_t(p.y + script::Get(e, var::y1)),
                               int32_t(p.x + script::Get(e, var::x2)), int32_t(p.y + script::Get(e, var::y2))}, 4);
            }
        // A caster's lightning creeps at its player: its strike point is kept off.
        for (int32_t id : gameharness::LiveInstances(game::object::o_EnemyStatic))
            if (CInstance* e = InstanceHash::Find(id); e && script::Eq(script::Get(e, var::attack_now), 1) &&
                                                       script::Truth(script::Get(e, var::lightning)))
                disc({script::Get(e, var::attack_x), script::Get(e, var::attack_y)}, 22);
        // A peep's beam, from its eye to the wall, warns before it burns.
        for (int32_t id : gameharness::LiveInstances(game::object::o_peep_laser))
            if (CInstance* l = InstanceHash::Find(id)) {
                const Point from = At(l), to = {script::Get(l, var::end_x), script::Get(l, var::end_y)};
                const double length = Distance(from, to);
                if (!script::Gt(script::Get(l, var::distance), 0)) continue;  // its length not found yet
                for (double t = 0; t <= length; t += 6)
                    disc({from.x + (to.x - from.x) * t / std::max(length, 1.0), from.y + (to.y - from.y) * t / std::max(length, 1.0)}, 18);
            }
        // A pin's row of spikes hurts along the line from the pin to the
        // row's far end, through the whole of a player's box: the line is
        // kept off while the row waits, rises and stands.
        for (int32_t id : gameharness::LiveInstances(game::object::o_pin_spike))
            if (CInstance* spike = InstanceHash::Find(id); spike && script::Eq(script::Get(spike, var::first), 1))
                if (CInstance* pin = Find(script::Get(spike, var::owner))) {
                    const double dir = script::Get(pin, var::a_dir) * M_PI / 180, length = script::Get(pin, var::attack_dist);
                    for (double t = 0; t <= length; t += 6)
                        disc({script::Get(pin, var::x) + t * CrMath_Cos(dir), script::Get(pin, var::y) - t * CrMath_Sin(dir) + 2}, 12);
                }
        // The pocket ghost drifts at its player and strikes at a touch.
        // So does a ghost a statue frees, at the nearest creature it sees.
        for (int32_t object : {game::object::o_artefact_pocket_ghost, game::object::o_graveyard_ghost})
            for (int32_t id : gameharness::LiveInstances(object))
                if (CInstance* g = InstanceHash::Find(id)) disc(At(g), 32);
        // The swamp boss hurts at a touch; its zit ball hatches a walker
        // where it lands.
        for (int32_t id : gameharness::LiveInstances(game::object::o_swamp_boss))
            if (CInstance* b = InstanceHash::Find(id); b && b->IsVisible()) {
                b->RefreshBoundingBox();
                mark(hazard_, b->bbox, 10);
            }
        // So does the graveyard boss's body (its roll is met in its fight).
        for (int32_t id : gameharness::LiveInstances(kGraveyardBoss))
            if (CInstance* b = InstanceHash::Find(id); b && b->IsVisible()) {
                b->RefreshBoundingBox();
                mark(hazard_, b->bbox, 10);
            }
        for (int32_t id : gameharness::LiveInstances(game::object::o_swamp_boss_zit_ball))
            if (CInstance* z = InstanceHash::Find(id); z && script::Eq(script::Get(z, var::first_time), 1))
                disc({script::Get(z, var::dist_x), script::Get(z, var::dist_y)}, 28);
        // A worm's lobbed shot lands on the spot it was thrown at.
        for (int32_t id : gameharness::LiveInstances(game::object::o_worm_projectile))
            if (CInstance* w = InstanceHash::Find(id))
                disc({script::Get(w, var::dest_x), script::Get(w, var::dest_y)}, 22);
        // The rift boss's vomit drops burst where they were aimed into
        // puddles (36 x 18, up to 10 pixels off): that floor is kept off
        // while they fly.
        for (int32_t id : gameharness::LiveInstances(game::object::o_vomit_drop))
            if (CInstance* v = InstanceHash::Find(id); v && script::Eq(script::Get(v, var::first_time), 0)) {
                const int32_t x = int32_t(script::Get(v, var::dest_x)), y = int32_t(script::Get(v, var::dest_y));
                mark(hazard_, {x - 28, y - 19, x + 27, y + 18}, 2);
            }
        // The lake's burrower (enemy kind 14) comes up under the spot its
        // player stood on when it set off and snaps at whoever stands there:
        // that spot, and the burrower while it is up, are kept off. (One shot
        // dead while up lies there still as it was: its spot hurts nobody.)
        for (int32_t id : gameharness::LiveInstances(kEnemy))
            if (CInstance* e = InstanceHash::Find(id); e && script::Eq(script::Get(e, var::enemy_type), 14) &&
                                                       script::Eq(script::Get(e, var::attack_now), 1) &&
                                                       script::Gt(script::Get(e, var::enemy_lives), 0)) {
                if (script::Eq(script::Get(e, var::attack_appear), 0))
                    disc({script::Get(e, var::a_start_x), script::Get(e, var::a_start_y) - 4}, 26);
                else if (script::Lt(script::Get(e, var::attack_stage), 2))
                    disc({script::Get(e, var::x), script::Get(e, var::y) - 4}, 26);
            }
        // The dungeon boss's hole shoves a player off it while its boss is
        // down, and so for good once the boss is dead: kept off from then on
        // where the walk has been thrown back by it a while. (Its shove
        // meets the player's whole box, not the feet alone.)
        if (keepOffHole)
            for (int32_t id : gameharness::LiveInstances(game::object::o_dungeon_boss_hole))
                if (CInstance* o = InstanceHash::Find(id); o && script::Eq(script::Get(o, var::boss_died), 1)) {
                    o->RefreshBoundingBox();
                    mark(hazard_, {o->bbox.left, o->bbox.top, o->bbox.right, o->bbox.bottom + 7}, 2);
                }
        // A rolling boulder, and the way it rolls on.
        if (avoidBoulders)
            for (int32_t id : gameharness::LiveInstances(game::object::o_dungeon_boulder))
                if (CInstance* b = InstanceHash::Find(id)) {
                    const double dir = script::Get(b, var::dir) * M_PI / 180;
                    for (double ahead = 0; ahead <= 64; ahead += 8)
                        disc({script::Get(b, var::x) + ahead * CrMath_Cos(dir), script::Get(b, var::y) - ahead * CrMath_Sin(dir)}, 20);
                }
        // A loaded wall boulder pushes its boulder out a fifth of a second
        // after somebody steps into its lane, onto the floor just out of its
        // opening: a player there is struck before it can step aside. That
        // floor is kept as a trap's plate is: walked round where another way
        // exists, crossed where none does, never stood on.
        if (avoidBoulders)
            for (int32_t object : {game::object::o_dungeon_wall_b_left, game::object::o_dungeon_wall_b_right,
                                   game::object::o_dungeon_wall_b_bottom, game::object::o_dungeon_wall_b_top})
                for (int32_t id : gameharness::LiveInstances(object))
                    if (CInstance* w = InstanceHash::Find(id); w && script::Eq(script::Get(w, var::image_index), 4)) {
                        // (Where the boulder comes out, by the way it rolls.)
                        const double way = script::Get(w, var::dir), dir = way * M_PI / 180;
                        const Point out = script::Eq(way, 0)    ? Point{12, 5}
                                          : script::Eq(way, 90)  ? Point{8, -3}
                                          : script::Eq(way, 180) ? Point{3, 5}
                                                                 : Point{8, 12};
                        for (double ahead = 0; ahead <= 16; ahead += 8) {
                            const Point at = {script::Get(w, var::x) + out.x + ahead * CrMath_Cos(dir),
                                              script::Get(w, var::y) + out.y - ahead * CrMath_Sin(dir)};
                            const int32_t r = int32_t(kWallBoulderReach) / kCell + 1;
                            const int32_t ax = int32_t(at.x) / kCell, ay = int32_t(at.y) / kCell;
                            for (int32_t cy = std::max(0, ay - r); cy <= std::min(h_ - 1, ay + r); ++cy)
                                for (int32_t cx = std::max(0, ax - r); cx <= std::min(w_ - 1, ax + r); ++cx)
                                    if (CrMath_Hypot(cx * kCell + 2 - at.x, cy * kCell + 2 - at.y) <= kWallBoulderReach)
                                        plate_[size_t(cy * w_ + cx)] = 1;
                        }
                    }
        // Coins burn a player who holds the hot coin: walked round then.
        if (avoidCoins)
            for (int32_t id : gameharness::LiveInstances(game::object::o_coin))
                if (CInstance* c = InstanceHash::Find(id)) {
                    c->RefreshBoundingBox();
                    mark(hazard_, c->bbox, 6);
                }
        // A foe that holds its place hurts at a touch: its box is kept off too.
        // (The ground emerger, kind 1, comes up where it went down: its
        // whole box is kept off while it is below too.)
        for (int32_t id : gameharness::LiveInstances(game::object::o_EnemyStatic))
            if (CInstance* e = InstanceHash::Find(id); e && script::Gt(script::Get(e, var::enemy_lives), 0)) {
                if (script::Eq(script::Get(e, var::enemy_type), 1)) {
                    const Point p = At(e);
                    mark(hazard_, {int32_t(p.x) - 6, int32_t(p.y) - 15, int32_t(p.x) + 6, int32_t(p.y) + 4}, 8);
                } else if (e->IsVisible()) {
                    e->RefreshBoundingBox();
                    mark(hazard_, e->bbox, 8);
                }
            }
        for (int32_t object : kHazards)
            for (int32_t id : gameharness::LiveInstances(object)) {
                CInstance* z = InstanceHash::Find(id);
                if (!z) continue;
                z->RefreshBoundingBox();
                if (object != kTrap) {
                    // An acid puddle still growing is kept off at its full size.
                    const double scale = object == game::object::o_acid_puddle ? script::Get(z, var::image_xscale) : 1;
                    const int32_t grow = scale > 0.1 && scale < 1 ? int32_t((z->bbox.right - z->bbox.left) * (1 / scale - 1) / 2) : 0;
                    mark(hazard_, z->bbox, 2 + grow);
                    continue;
                }
                mark(plate_, z->bbox, kPlateMargin);
                CInstance* spikes = Find(script::Get(z, var::spikes));
                if (!spikes || !script::Ge(script::Get(spikes, var::image_index), 1)) continue;
                mark(spikes_, z->bbox, kPlateMargin);
                // A plate the player's own feet have just set off is walked
                // on across: its spikes rise only 0.7 s later, time to step
                // off beyond it rather than back (and set it off again).
                const InstanceBBox& b = z->bbox;
                const bool crossing = script::Eq(script::Get(spikes, var::image_index), 1) &&
                                      script::Get(z, var::delta_alarm, 0) > kCrossFrames * std::max(script::GetGlobal(var::dtr), 0.1) &&
                                      feet.left <= b.right && feet.right >= b.left && feet.top <= b.bottom && feet.bottom >= b.top;
                if (!crossing) mark(hazard_, z->bbox, kPlateMargin);
            }
    }
    // While the lake's bomb flies fast its touch is dodged, not its blast:
    // a disc on the way it comes would leave no spot to step aside to.
    static bool PinkyFlying(CInstance* b) {
        return b->objectIndex == game::object::o_pinky_bullet && script::Eq(script::Get(b, var::start_tick), 0) &&
               script::Get(b, var::spd) >= 1.5;
    }
    // Where the lake's bomb will lie when its fuse burns: a sliding one
    // goes on at its speed to nine tenths of its range, then slows by a
    // twentieth a frame until it stops (some nineteen frames' worth of its
    // speed), or meets a wall first.
    Point PinkyRest(CInstance* b) const {
        const Point at = At(b);
        if (b->objectIndex != game::object::o_pinky_bullet || !script::Eq(script::Get(b, var::start_tick), 0)) return at;
        const double spd = script::Get(b, var::spd), dir = script::Get(b, var::dir) * M_PI / 180;
        if (!(spd > 0)) return at;
        const double left = std::max(0.0, 0.9 * script::Get(b, var::bullet_distance) - script::Get(b, var::distance));
        const double run = left + std::max(0.0, 19 * spd - 4);
        Point rest = at;
        for (double t = 4; t <= run + 2; t += 4) {
            const Point q = {at.x + CrMath_Cos(dir) * std::min(t, run), at.y - CrMath_Sin(dir) * std::min(t, run)};
            if (WallAt(q)) break;
            rest = q;
        }
        return rest;
    }
    bool Free(int32_t cx, int32_t cy) const {
        return cx >= 0 && cy >= 0 && cx < w_ && cy < h_ && !blocked_[size_t(cy * w_ + cx)] &&
               !(avoid_ && (hazard_[size_t(cy * w_ + cx)] ||
                            ((avoidPlates || roundPlates_) && plate_[size_t(cy * w_ + cx)]))) &&
               !(spikesUp_ && spikes_[size_t(cy * w_ + cx)]);
    }
    // Whether a shot from a to b meets no wall on the way: its line and the
    // two beside it a bullet's half-width off (a shot along a wall's edge
    // grazes the wall and ends there).
    bool ClearShot(Point a, Point b) const {
        const double d = Distance(a, b);
        const double nx = d < 1 ? 0 : -(b.y - a.y) / d * 3, ny = d < 1 ? 0 : (b.x - a.x) / d * 3;
        for (double t = 0; t <= d; t += 2)
            for (double side = -1; side <= 1; side += 1) {
                // The ends may lie against a wall (a foe at its edge, the shot's start).
                if (side != 0 && (t < 6 || t > d - 6)) continue;
                const double x = a.x + (b.x - a.x) * t / std::max(d, 1.0) + nx * side;
                const double y = a.y + (b.y - a.y) * t / std::max(d, 1.0) + ny * side;
                const int32_t cx = int32_t(x / kCell), cy = int32_t(y / kCell);
                if (cx >= 0 && cy >= 0 && cx < w_ && cy < h_ && wall_[size_t(cy * w_ + cx)]) return false;
            }
        return true;
    }
    // The path from `from` to the reachable cell nearest `to`, as points;
    // empty when the player stands on it already.
    std::vector<Point> Path(Point from, Point to) {
        // Round the traps' plates when that still gets near the goal, else
        // across the plates; never through a hazard that is live.
        // Only when no such way gets near, through whatever lies there.
        const auto end = [from](const std::vector<Point>& way) { return way.empty() ? from : way.back(); };
        avoid_ = roundPlates_ = true;
        std::vector<Point> best = Search(from, to);
        roundPlates_ = false;
        if (Distance(end(best), to) >= 24 && !avoidPlates) {
            std::vector<Point> across = Search(from, to);
            if (Distance(end(across), to) + 8 < Distance(end(best), to)) best = std::move(across);
        }
        avoid_ = false;
        // (However near that way ends: a door's front under a puddle. A
        // trap's raised spikes are waited out all the same: they sink.)
        if (crossHazards && Distance(end(best), to) >= 3) {
            spikesUp_ = true;
            std::vector<Point> direct = Search(from, to);
            spikesUp_ = false;
            if (Distance(end(direct), to) + 8 < Distance(end(best), to)) best = std::move(direct);
        }
        return best;
    }
    bool FreeAt(Point p) const { return Free(int32_t(p.x) / kCell, int32_t(p.y) / kCell); }
    // Whether p lies inside a wall's box (where a shot ends); off the room counts as wall.
    bool WallAt(Point p) const {
        const int32_t cx = int32_t(p.x) / kCell, cy = int32_t(p.y) / kCell;
        return p.x < 0 || p.y < 0 || cx >= w_ || cy >= h_ || wall_[size_t(cy * w_ + cx)];
    }
    // Whether p lies inside a wall's box of the room (off the room is no wall).
    bool WallIn(Point p) const {
        const int32_t cx = int32_t(p.x) / kCell, cy = int32_t(p.y) / kCell;
        return cx >= 0 && cy >= 0 && cx < w_ && cy < h_ && wall_[size_t(cy * w_ + cx)];
    }
    // Whether the player's box at p would touch a hazard.
    bool OnHazard(Point p) const {
        const int32_t cx = int32_t(p.x) / kCell, cy = int32_t(p.y) / kCell;
        return cx >= 0 && cy >= 0 && cx < w_ && cy < h_ && hazard_[size_t(cy * w_ + cx)];
    }
    // Whether the player's feet at p stand on a trap's plate.
    bool OnPlate(Point p) const {
        const int32_t cx = int32_t(p.x) / kCell, cy = int32_t(p.y) / kCell;
        return cx >= 0 && cy >= 0 && cx < w_ && cy < h_ && plate_[size_t(cy * w_ + cx)];
    }
    // The nearest place off every hazard, through the walls' free cells.
    Point Escape(Point from) const {
        if (w_ <= 0) return from;
        const int32_t sx = std::clamp(int32_t(from.x) / kCell, 0, w_ - 1);
        const int32_t sy = std::clamp(int32_t(from.y) / kCell, 0, h_ - 1);
        std::vector<uint8_t> seen(size_t(w_ * h_), 0);
        std::vector<int32_t> queue = {sy * w_ + sx};
        seen[size_t(queue[0])] = 1;
        for (size_t q = 0; q < queue.size(); ++q) {
            const int32_t c = queue[q], cx = c % w_, cy = c / w_;
            if (!hazard_[size_t(c)] && !plate_[size_t(c)] && !blocked_[size_t(c)]) return {double(cx * kCell + 2), double(cy * kCell + 2)};
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int32_t nx = cx + dx, ny = cy + dy;
                if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_ || seen[size_t(ny * w_ + nx)] || blocked_[size_t(ny * w_ + nx)]) continue;
                seen[size_t(ny * w_ + nx)] = 1;
                queue.push_back(ny * w_ + nx);
            }
        }
        return from;
    }
    // The cells a safe walk from `from` reaches (round hazards and plates).
    std::vector<uint8_t> Reach(Point from) {
        std::vector<uint8_t> seen(size_t(std::max(w_ * h_, 1)), 0);
        if (w_ <= 0) return seen;
        avoid_ = true;
        const bool plates = avoidPlates;
        avoidPlates = true;
        const int32_t sx = std::clamp(int32_t(from.x) / kCell, 0, w_ - 1);
        const int32_t sy = std::clamp(int32_t(from.y) / kCell, 0, h_ - 1);
        std::vector<int32_t> queue = {sy * w_ + sx};
        seen[size_t(queue[0])] = 1;
        for (size_t q = 0; q < queue.size(); ++q) {
            const int32_t c = queue[q], cx = c % w_, cy = c / w_;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int32_t nx = cx + dx, ny = cy + dy;
                if (!Free(nx, ny) || seen[size_t(ny * w_ + nx)]) continue;
                seen[size_t(ny * w_ + nx)] = 1;
                queue.push_back(ny * w_ + nx);
            }
        }
        avoid_ = false;
        avoidPlates = plates;
        return seen;
    }
    bool Reached(const std::vector<uint8_t>& seen, Point p) const {
        const int32_t cx = int32_t(p.x) / kCell, cy = int32_t(p.y) / kCell;
        return cx >= 0 && cy >= 0 && cx < w_ && cy < h_ && seen[size_t(cy * w_ + cx)];
    }
    std::vector<Point> Search(Point from, Point to) const {
        std::vector<Point> path;
        if (w_ <= 0) return path;
        const int32_t sx = std::clamp(int32_t(from.x) / kCell, 0, w_ - 1);
        const int32_t sy = std::clamp(int32_t(from.y) / kCell, 0, h_ - 1);
        std::vector<int32_t> came(size_t(w_ * h_), -1);
        std::vector<int32_t> queue;
        queue.reserve(size_t(w_ * h_));
        const int32_t start = sy * w_ + sx;
        queue.push_back(start);
        came[size_t(start)] = start;
        int32_t best = start;
        double bestD = 1e18;
        for (size_t q = 0; q < queue.size(); ++q) {
            const int32_t c = queue[q], cx = c % w_, cy = c / w_;
            const double d = CrMath_Hypot(cx * kCell + 2 - to.x, cy * kCell + 2 - to.y);
            if (d < bestD) {
                bestD = d;
                best = c;
            }
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    if (!dx && !dy) continue;
                    const int32_t nx = cx + dx, ny = cy + dy;
                    if (!Free(nx, ny) || came[size_t(ny * w_ + nx)] >= 0) continue;
                    // No corner cutting: both side cells free.
                    if (dx && dy && (!Free(cx + dx, cy) || !Free(cx, cy + dy))) continue;
                    came[size_t(ny * w_ + nx)] = c;
                    queue.push_back(ny * w_ + nx);
                }
        }
        for (int32_t c = best; c != start; c = came[size_t(c)]) path.push_back({double(c % w_ * kCell + 2), double(c / w_ * kCell + 2)});
        std::reverse(path.begin(), path.end());
        return path;
    }
    int32_t walls = 0;
    // The plates too are walked round where the player lingers (the boss's
    // fight): each crossing sets a trap off.
    bool avoidPlates = false;
    bool avoidCoins = false;
    bool avoidBoulders = true;
    bool keepOffHole = false;
    // Live hazards (spikes up, acid) are waited out, and crossed only when
    // the walk has made no headway for a long while.
    bool crossHazards = false;
    // The player's feet (its box without the top 8 pixels), as a trap's
    // plate tests them; frames a plate set off must still wait for its
    // spikes to be walked on across.
    InstanceBBox feet{0, 0, -1, -1};
    static constexpr double kCrossFrames = 16;

private:
    int32_t w_ = 0, h_ = 0;
    std::vector<uint8_t> blocked_, wall_, hazard_, plate_, spikes_;
    bool avoid_ = false, roundPlates_ = false, spikesUp_ = false;
};

// A level as the bot sees it.
struct Sight {
    CInstance* me = nullptr;
    std::vector<CInstance*> enemies, standing, doors, pickups, logs;
    CInstance* crow = nullptr;
    bool clear = false;
};

inline Sight Look() {
    Sight s;
    for (int32_t id : gameharness::LiveInstances(kPlayerObject)) {
        CInstance* p = InstanceHash::Find(id);
        if (p && script::Eq(script::Get(p, var::player_number), 0)) s.me = p;
    }
    for (int32_t object : {kEnemy, kBoss, kEnemyStatic})
        for (int32_t id : gameharness::LiveInstances(object))
            if (CInstance* e = InstanceHash::Find(id)) {
                // A foe that shows and has life left.
                if (!e->IsVisible()) continue;
                if (object != kBoss && !script::Gt(script::Get(e, var::enemy_lives), 0)) continue;
                (object == kEnemyStatic ? s.standing : s.enemies).push_back(e);
            }
    for (int32_t id : gameharness::LiveInstances(kDoor))
        if (CInstance* d = InstanceHash::Find(id)) s.doors.push_back(d);
    for (int32_t object : kPickups)
        for (int32_t id : gameharness::LiveInstances(object))
            if (CInstance* i = InstanceHash::Find(id)) s.pickups.push_back(i);
    for (int32_t id : gameharness::LiveInstances(kShopCrow)) s.crow = InstanceHash::Find(id);
    for (int32_t id : gameharness::LiveInstances(kSwampLog))
        if (CInstance* l = InstanceHash::Find(id)) s.logs.push_back(l);
    s.clear = script::Truth(script::GetGlobal(var::all_doors_open));
    return s;
}

// A shot flying straight: where it is, how far it moves in a frame and how
// far its box reaches round it; the frame it meets a wall and ends there, or
// (`after` not still) turns that way.
struct Flight {
    Point at, step;
    double reach;
    int32_t until;
    Point after;
};
// A box round a player's origin.
struct Box {
    double left, top, right, bottom;
};
// Frames a shot's way is looked ahead; the player's walk as the bot counts
// on it: its keys steer it in eight ways, each way's speed gains up to a top
// speed a little under the hero's while its key is held and falls off by a
// friction while none is; the margin kept round the player's box besides a
// shot's own.
constexpr int32_t kFlightHorizon = 45;
constexpr double kWalkSpeed = 1.9, kWalkGain = 0.35, kWalkFriction = 0.15, kShotMargin = 2;
// How many of the shots meet a player who moves at `speed` now and walks
// from `from` to `to` and stands there, over the frames looked ahead. (The
// keys given now take hold a frame later: the first frame keeps the speed.
// `drift`: what pulls the player on besides, each frame.)
// (`soon`, when given, gathers each shot met weighed by how soon: 2 for one
// met at once, down to 1 for one met at the horizon.)
inline int32_t Meets(const std::vector<Flight>& flights, const Box& body, Point from, Point speed, Point to, Point drift,
                     double* soon = nullptr) {
    int32_t n = 0;
    uint64_t met = 0;  // (at most 64 shots are looked at)
    const size_t count = std::min<size_t>(flights.size(), 64);
    Point at = from, v = speed;
    const auto axis = [](double& v, int32_t key, double top) {
        if (key == 0) {
            v -= std::copysign(std::min(std::fabs(v), kWalkFriction), v);
        } else {
            const double want = key * top;
            v += std::clamp(want - v, -kWalkGain, kWalkGain);
        }
    };
    for (int32_t t = 1; t <= kFlightHorizon; ++t) {
        if (t > 1) {
            const double dx = to.x - at.x, dy = to.y - at.y, d = CrMath_Hypot(dx, dy);
            // (As the walk's keys go: none within 3 pixels of the goal, and
            // a way's key while the goal lies more than 1.5 pixels that way.)
            const int32_t kx = d < 3 || std::fabs(dx) <= 1.5 ? 0 : (dx > 0 ? 1 : -1);
            const int32_t ky = d < 3 || std::fabs(dy) <= 1.5 ? 0 : (dy > 0 ? 1 : -1);
            const double top = kx != 0 && ky != 0 ? kWalkSpeed * M_SQRT1_2 : kWalkSpeed;
            axis(v.x, kx, top);
            axis(v.y, ky, top);
        }
        at = {at.x + v.x + drift.x, at.y + v.y + drift.y};
        for (size_t i = 0; i < count; ++i) {
            if (met >> i & 1) continue;
            const Flight& f = flights[i];
            const int32_t flown = std::min(t, f.until);
            if (t > f.until && f.after.x == 0 && f.after.y == 0) continue;
            const double bx = f.at.x + f.step.x * flown + f.after.x * (t - flown);
            const double by = f.at.y + f.step.y * flown + f.after.y * (t - flown);
            const double r = flights[i].reach;
            if (bx + r >= at.x + body.left && bx - r <= at.x + body.right && by + r >= at.y + body.top &&
                by - r <= at.y + body.bottom) {
                met |= uint64_t(1) << i;
                ++n;
                if (soon) *soon += 1 + double(kFlightHorizon - t) / kFlightHorizon;
            }
        }
    }
    return n;
}

class Bot {
public:
    explicit Bot(gameharness::GameHarness& h) : h_(h) {}

    // A player who only walks up to the foes: no shots, no dodging.
    bool unarmed = false;
    // Whether the dungeon's rolling boulders are stepped away from.
    bool dodgeBoulders = true;
    // How near a foe on the move it walks up to (farther it closes in) and
    // how near it lets one come (nearer it backs off): a gun of short reach
    // wants them small.
    double closeIn = 130, backOff = 40;
    // A curious player: shoots the breakable decor it sees in the open when
    // no foe is, and walks to these spots in turn before the open door.
    bool shootDecor = false;
    std::vector<Point> visits;
    // The spots come before the foes, and the bot stands on each this many
    // frames (a trap that waits for somebody in its way).
    bool visitFirst = false;
    int32_t visitStay = 0;
    // The rift's boss: shot while it can be hurt and kept at a distance, the
    // foes it raises shot first once it has fallen; in its final-hit scene
    // one shot once the guns are given back, at the boss (a kill) or away
    // from it (a miss).
    bool finishRiftBoss = true;
    // The doors it takes first where more than one stands open, by their
    // kind as each door's look tells it (0 the next level, 1 the boss's, 2
    // a shop, 3 the next area, 4 the dried-out lake), in this order; other
    // open doors after these. Empty: the nearest.
    std::vector<double> doorKinds;
    // Whether it leaves the cursed artefacts lying.
    bool leaveCursed = false;
    // The frame the final shot went, -1 before.
    int32_t finalShotAt = -1;
    // False: what lies on the floor is left there (a gun taken would change
    // the hero's own for the next level).
    bool takeItems = true;
    // False: the fire button stays up, whatever is in sight.
    bool fireAllowed = true;

    void Tick(int32_t frame, CInstance* c) {
        frame_ = frame;
        Calibrate(c);
        Sight s = Look();
        if (!s.me) return Hold({}, false);
        const Point me = At(s.me);
        // Its speed (a jump, as into a new level, counts as none).
        speed_ = {me.x - was_.x, me.y - was_.y};
        if (CrMath_Hypot(speed_.x, speed_.y) > 4) speed_ = {};
        was_ = me;
        drift_ = {};
        grid_.avoidCoins = script::Gt(
            script::GetGlobal(var::artefact_hot_coin, int32_t(script::Get(s.me, var::player_number))), 0);
        grid_.avoidBoulders = dodgeBoulders;
        grid_.keepOffHole = HoleShoves(s.me);
        s.me->RefreshBoundingBox();
        grid_.feet = {s.me->bbox.left, s.me->bbox.top + 8, s.me->bbox.right, s.me->bbox.bottom};
        if (frame % 10 == 0 || grid_.walls == 0) {
            grid_.Build();
            traps_.clear();
            for (int32_t id : gameharness::LiveInstances(kTrap))
                if (CInstance* t = InstanceHash::Find(id)) {
                    t->RefreshBoundingBox();
                    traps_.push_back(t->bbox);
                }
        } else {
            grid_.Hazards();
        }
        s.me->RefreshBoundingBox();
        meBox_ = {int32_t(s.me->bbox.left - me.x), int32_t(s.me->bbox.top - me.y), int32_t(s.me->bbox.right - me.x),
                  int32_t(s.me->bbox.bottom - me.y)};
        for (CInstance* e : s.enemies) lastSeen_[e->id] = At(e);
        for (CInstance* e : s.standing) lastSeen_[e->id] = At(e);
        // Fight: the nearest foe in the open is shot at; walk to it when
        // nothing else is left to do. Then what lies on the floor, then the
        // nearest open door.
        // Foes that hold their place (traps, turrets) are shot at only when
        // no other foe is in the open, and never walked to: the level's
        // clear does not wait for them.
        CInstance* target = nullptr;
        CInstance* nearest = s.enemies.empty() ? Nearest(s.standing, me) : Nearest(s.enemies, me);
        for (CInstance* e : s.enemies)
            if (grid_.ClearShot(me, At(e)) && (!target || Distance(me, At(e)) < Distance(me, At(target)))) target = e;
        if (!target)
            for (CInstance* e : s.standing)
                if (grid_.ClearShot(me, At(e)) && (!target || Distance(me, At(e)) < Distance(me, At(target)))) target = e;
        Point goal = me;
        bool fire = false, enter = false, doorFront = false;
        if (target) {
            Aim(At(target));
            fire = true;
        } else if (nearest) {
            Aim(At(nearest));
        }
        // What was tried twice where it lies and stays (a gun that would only
        // be swapped back and forth) is left there.
        const double level = script::GetGlobal(var::world_number) * 1000 + script::GetGlobal(var::level_number) * 10 +
                             script::GetGlobal(var::level_location);
        if (level != triedLevel_) {
            tried_.clear();
            triedLevel_ = level;
        }
        std::vector<CInstance*> takeable;
        for (CInstance* i : takeItems ? s.pickups : std::vector<CInstance*>{}) {
            if (leaveCursed && i->objectIndex == kFloorItem &&
                std::find(std::begin(kCursedArtefacts), std::end(kCursedArtefacts), script::Get(i, var::item_number)) !=
                    std::end(kCursedArtefacts))
                continue;
            // What lies in acid or on live spikes waits.
            if (grid_.OnHazard(At(i)) || (grid_.avoidCoins && i->objectIndex == game::object::o_coin)) continue;
            int32_t presses = 0;
            for (const Point& t : tried_) presses += Distance(t, At(i)) < 12;
            if (presses < 2) takeable.push_back(i);
        }
        CInstance* item = Nearest(takeable, me);
        CInstance* door = OpenDoor(s.doors, me);
        // Once the level is clear, what is left standing does not hold the way.
        if (s.clear) target = nullptr;
        // The swamp boss: its tongue catches on a log between it and the
        // player, and only then can it be hurt. The bot stands behind the log
        // nearest the boss's line and fires at the boss throughout.
        CInstance* boss = nullptr;
        for (CInstance* e : s.enemies)
            if (e->objectIndex != kEnemy) boss = e;
        grid_.avoidPlates = boss != nullptr;
        bool placed = false;
        if (boss && boss->objectIndex == kRiftBoss) {
            placed = true;
            target = nullptr;
            RiftBoss(s, me, boss, goal, fire);
            boss = nullptr;
        }
        bool spare = false;  // the fire button kept up, though a shot is in view
        if (boss) {
            Aim(Middle(boss));
            fire = true;
            if (CInstance* e = SwampWalker(s, me, boss)) {
                Aim(At(e));
            } else if (boss->objectIndex == game::object::o_swamp_boss &&
                       !script::Eq(script::Get(boss, var::can_take_damage), 1)) {
                // (The gun reloads slowly: its shot is kept for the next walker
                // and the moment the boss is hooked, not spent on it unhurt.)
                spare = true;
            }
            target = nullptr;
        }
        const bool mobile = target && target->objectIndex != kEnemyStatic;
        if (placed) {
            // The rift boss's tactic has chosen the spot.
        } else if ((placed = GraveyardBoss(me, goal))) {
            fire = true;
            target = nullptr;
        } else if (LaterBoss(s, me, goal)) {
            fire = true;
            target = nullptr;
        } else if (boss && !s.logs.empty()) {
            // The boss aims its tongue at a log when it faces the player within
            // a few degrees of that log's line. The spot: on that side of the
            // boss, short of the log and beside the tongue's line, with the
            // player's box off the trap plates and a safe walk to it.
            const Point b = At(boss);
            const Point mouth = {b.x, b.y - 8};
            const std::vector<uint8_t> reach = grid_.Reach(grid_.Escape(me));
            const InstanceBBox mine = s.me->bbox;
            const auto fits = [&](Point q) {
                if (!grid_.Reached(reach, q)) return false;
                const InstanceBBox box = {int32_t(mine.left - me.x + q.x) - 3, int32_t(mine.top - me.y + q.y) - 3,
                                          int32_t(mine.right - me.x + q.x) + 3, int32_t(mine.bottom - me.y + q.y) + 3};
                for (const InstanceBBox& t : traps_)
                    if (box.left <= t.right && box.right >= t.left && box.top <= t.bottom && box.bottom >= t.top) return false;
                return true;
            };
            const auto suits = [&](CInstance* l, Point q) {
                const Point lp = At(l);
                const double logAngle = CrMath_Atan2(-(lp.y - 2 - mouth.y), lp.x - mouth.x);
                const double angle = CrMath_Atan2(-(q.y - b.y), q.x - b.x);
                double gap = std::fabs(std::remainder(angle - logAngle, 2 * M_PI)) * 180 / M_PI;
                const double along = Distance(mouth, q), span = Distance(mouth, lp);
                return gap < 10.5 && along > 48 && along < span - 12 && TongueClear(b, lp, mine, me, q) && fits(q);
            };
            double best = 1e18;
            for (CInstance* l : s.logs) {
                if (spotLog_ == l && suits(l, spot_)) {
                    best = 0;
                    goal = spot_;
                    break;
                }
            }
            for (CInstance* l : s.logs) {
                if (best == 0) break;
                for (double dy = -60; dy <= 60; dy += 4)
                    for (double dx = -160; dx <= 160; dx += 4) {
                        const Point q = {b.x + dx, b.y + dy};
                        if (!suits(l, q)) continue;
                        if (const double cost = Distance(me, q); cost < best) {
                            best = cost;
                            goal = q;
                            spot_ = q;
                            spotLog_ = l;
                        }
                    }
            }
            // Hooked (its hurt look): out of the log's shadow for a clear shot.
            if (script::Eq(script::Get(boss, var::can_take_damage), 1) && !grid_.ClearShot(me, Middle(boss))) {
                double near = 1e18;
                for (double r = 12; r <= 72; r += 12)
                    for (int32_t k = 0; k < 16; ++k) {
                        const Point q = {me.x + r * CrMath_Cos(k * M_PI / 8), me.y + r * CrMath_Sin(k * M_PI / 8)};
                        if (!grid_.FreeAt(q) || grid_.OnPlate(q) || grid_.OnHazard(q) || !grid_.ClearShot(q, Middle(boss)))
                            continue;
                        if (Distance(me, q) < near) {
                            near = Distance(me, q);
                            goal = q;
                        }
                    }
            }
            holdSpot_ = true;
            SwampStepOff(s, me, boss, goal);
        } else if (ForestCreeper(s, me, target, goal, fire)) {
        } else if (visitFirst && !visits.empty()) {
            goal = Visit(me, frame);
        } else if (mobile && (Distance(me, At(target)) > closeIn ||
                              (Unhurt(target, frame) && Distance(me, At(target)) > std::max(64.0, KeepOff(target))))) {
            // (A foe the shots have not hurt for a while is closed in on,
            // from another side.)
            goal = At(target);
        } else if (mobile && Distance(me, At(target)) < KeepOff(target)) {
            goal = {me.x + (me.x - At(target).x), me.y + (me.y - At(target).y)};
        } else if (item) {
            goal = At(item);
            enter = Distance(me, goal) < 12 && frame % 20 == 0;
            if (enter) tried_.push_back(goal);
        } else if (!mobile && nearest && !s.clear) {
            goal = At(nearest);
            // (One that holds its place hurts at a touch: in a clear line it
            // is shot from a step short of it, not walked onto.)
            if (const double d = Distance(me, goal); nearest->objectIndex == kEnemyStatic && d > 1 && grid_.ClearShot(me, goal)) {
                const double keep = std::min(d, 36.0);
                goal = {goal.x + (me.x - goal.x) * keep / d, goal.y + (me.y - goal.y) * keep / d};
            }
        } else if (!s.clear && !target && (Footprint() || Hidden(me))) {
            // A foe out of sight (the invisible frog) is followed by its
            // newest footprint, else sought where it was last seen.
            goal = hiddenAt_;
        } else if (!visits.empty()) {
            goal = Visit(me, frame);
        } else if (door) {
            // A door stands in the floor's top edge: it is taken from the
            // floor in front of it, where the player's box meets the door's
            // (its feet may not).
            door->RefreshBoundingBox();
            goal = {Middle(door).x, door->bbox.bottom + 5.0};
            doorFront = true;
            enter = Distance(me, goal) < 30 && frame % 10 == 0;
        } else if (s.crow) {
            // A shop whose doors stay shut: a trade with the crow at its counter.
            goal = At(s.crow);
            enter = Distance(me, goal) < 40 && frame % 30 == 0;
        }
        if (!unarmed && !placed) DungeonKeepOff(s, goal);
        if (!unarmed && !placed) RiftKeepOff(s, me, goal);
        // Unarmed: straight to the nearest foe, no shot fired and none dodged.
        if (unarmed) {
            fire = false;
            breakable_ = -1;
            if (nearest) goal = At(nearest);
        }
        LakeStrafe(s, me, goal);
        // Standing in a hazard: out of it first, unless an open door is
        // right there (a trap before a door is crossed, not walked round).
        const bool atDoor = door && !target && !item && Distance(me, Middle(door)) < 70;
        // (Just over a hazard's edge on a way that runs along it, the glide
        // having carried the player a pixel over: on along that way, whose
        // next cells are off it; stepping back out where it came from only
        // turns it back here, and round again. Only once the bot has come
        // no nearer its goal for two seconds: elsewhere the step out is
        // kept. A trap's plate, and a boss's fight, keep it always.)
        if (Distance(goal, edgeGoal_) > 24 || Distance(me, goal) < edgeNear_ - 8) {
            edgeGoal_ = goal;
            edgeNear_ = Distance(me, goal);
            edgeAt_ = frame;
        }
        bool alongEdge = false;
        if (!boss && !placed && frame - edgeAt_ > 120 && grid_.OnHazard(me) && !grid_.OnPlate(me) && !path_.empty() && Distance(pathGoal_, goal) < 12)
            for (const Point& q : path_) {
                if (Distance(me, q) > 8) break;
                if ((alongEdge = !grid_.OnHazard(q))) break;
            }
        if (!atDoor && !alongEdge && lakeHeld_ != frame &&
            (grid_.OnHazard(me) || (grid_.OnPlate(me) && Distance(me, goal) < 3))) {
            goal = grid_.Escape(me);
            // The first cell off it may lie closer than a walk's step: once
            // the bot has stood still there, a few pixels on that way.
            if (const double d = Distance(me, goal); d > 0.5 && d < 6 && frame - stillSince_ > 20)
                goal = {me.x + (goal.x - me.x) * 8 / d, me.y + (goal.y - me.y) * 8 / d};
        }
        // A foe charging this way (the armoured charger): a step across its way.
        if (!unarmed && !atDoor && !placed) {
            std::map<int32_t, Point> seen;
            for (CInstance* e : s.enemies) {
                if (e->objectIndex != kEnemy) continue;
                const Point p = At(e);
                seen[e->id] = p;
                const auto last = foesAt_.find(e->id);
                if (last == foesAt_.end()) continue;
                const double vx = p.x - last->second.x, vy = p.y - last->second.y, v = CrMath_Hypot(vx, vy);
                const double d = Distance(me, p);
                if (v < 1.8 || d > 100 || (me.x - p.x) * vx + (me.y - p.y) * vy < 0.8 * v * d) continue;
                double side = (me.x - p.x) * -vy + (me.y - p.y) * vx >= 0 ? 1 : -1;
                if (!SafeStep({me.x - vy / v * side * 16, me.y + vx / v * side * 16})) side = -side;
                goal = {me.x - vy / v * side * 40, me.y + vx / v * side * 40};
            }
            foesAt_ = std::move(seen);
            if (script::Eq(script::GetGlobal(var::world_number), 1)) GraveyardFlee(s, me, goal);
            GraveyardCharge(s, me, goal);
        }
        // A shot coming close: a step across its way. The foes' own shots
        // fly straight by their `dir` and `spd`, often in fans or rings: the
        // bot looks where each will be over the next frames and, when the
        // way it goes would meet one, takes the nearest spot none will meet.
        std::vector<Flight> flights;
        const bool riftFight = placed && script::Eq(script::GetGlobal(var::world_number), 5);
        for (int32_t object : kShots)
            for (int32_t id : unarmed ? std::vector<int32_t>{} : gameharness::LiveInstances(object)) {
                CInstance* b = InstanceHash::Find(id);
                if (!b) continue;
                const Point p = At(b);
                const double d = Distance(me, p);
                const bool ownWay = std::find(std::begin(kShotsByDir), std::end(kShotsByDir), object) != std::end(kShotsByDir);
                if (ownWay && Forest()) continue;  // foreseen in ForestDodge
                if (placed && object == game::object::o_graveyard_boss_bone) continue;  // its tactic dodges them
                if (riftFight) continue;  // (RiftDodges looks ahead at the rift boss's and its foes' shots)
                // (A placed boss's fight keeps the single step: its spot is chosen.)
                if (ownWay && !placed) {
                    const double spd = script::Get(b, var::spd), dir = script::Get(b, var::dir) * M_PI / 180;
                    if (d < kFlightHorizon * spd + 40) {
                        b->RefreshBoundingBox();
                        const double reach = std::max({p.x - b->bbox.left, b->bbox.right - p.x, p.y - b->bbox.top,
                                                       b->bbox.bottom - p.y, 3.0});
                        // (The lake's dart: a wider berth, it flies too fast to step from late.)
                        Flight f = {p, {CrMath_Cos(dir) * spd, -CrMath_Sin(dir) * spd},
                                    reach + (object == game::object::o_dart_bullet ? 3 : 0), kFlightHorizon + 1, {}};
                        Wall(f, me, object == game::object::o_dungeon_boss_projectile &&
                                        script::Eq(script::Get(b, var::can_explode), 0) ? spd : 0);
                        flights.push_back(f);
                    }
                    continue;
                }
                const double reach = ownWay ? std::max(48.0, 20 * script::Get(b, var::spd)) : 48;
                if (d > reach || d < 1) continue;
                const double dir = script::Get(b, ownWay ? var::dir : var::direction) * M_PI / 180;
                double vx = CrMath_Cos(dir), vy = -CrMath_Sin(dir);
                if (!ownWay && script::Get(b, var::speed) == 0) {
                    vx = (me.x - p.x) / d;
                    vy = (me.y - p.y) / d;
                }
                // Coming this way: to the side of its line, away from it.
                if ((me.x - p.x) * vx + (me.y - p.y) * vy <= 0) continue;
                const double across = (me.x - p.x) * -vy + (me.y - p.y) * vx;
                if (ownWay && std::fabs(across) > 16) continue;  // it passes by
                double side = across >= 0 ? 1 : -1;
                // The side the walls leave room on.
                if (!SafeStep({me.x - vy * side * 12, me.y + vx * side * 12})) side = -side;
                goal = {me.x - vy * side * 24, me.y + vx * side * 24};
                break;
            }
        // A rolling boulder goes its straight way too, a pixel a frame.
        for (int32_t id : unarmed || placed || !dodgeBoulders ? std::vector<int32_t>{}
                                                              : gameharness::LiveInstances(game::object::o_dungeon_boulder))
            if (CInstance* b = InstanceHash::Find(id); b && Distance(me, At(b)) < kFlightHorizon + 60) {
                const Point p = At(b);
                const double dir = script::Get(b, var::dir) * M_PI / 180;
                b->RefreshBoundingBox();
                const double reach =
                    std::max({p.x - b->bbox.left, b->bbox.right - p.x, p.y - b->bbox.top, b->bbox.bottom - p.y, 3.0});
                Flight f = {p, {CrMath_Cos(dir), -CrMath_Sin(dir)}, reach, kFlightHorizon + 1, {}};
                Wall(f, me, 0);
                flights.push_back(f);
            }
        if (!flights.empty()) {
            const InstanceBBox& mine = s.me->bbox;
            const Box body = {mine.left - me.x - kShotMargin, mine.top - me.y - kShotMargin, mine.right - me.x + kShotMargin,
                              mine.bottom - me.y + kShotMargin};
            const auto meets = [&](Point q) { return ::played_run_test::Meets(flights, body, me, speed_, q, drift_); };
            // (In the dungeon, whose rats fill the air with fans, a spot is
            // weighed by how soon its shots would strike: where every spot
            // meets one, the later one leaves time for the next step.)
            const bool soonFirst = script::Eq(script::GetGlobal(var::world_number), 4);
            const auto danger = [&](Point q) {
                double soon = 0;
                const int32_t n = ::played_run_test::Meets(flights, body, me, speed_, q, drift_, &soon);
                return soonFirst ? soon : n;
            };
            // The way it goes: some 30 pixels along the walk's last path
            // (it bends round walls), or straight on to the goal.
            Point plan = me;
            if (!path_.empty() && Distance(pathGoal_, goal) < 12) {
                for (const Point& q : path_)
                    if ((plan = q, Distance(me, q) >= 30)) break;
            } else if (const double d = Distance(me, goal); d >= 1) {
                plan = {me.x + (goal.x - me.x) * std::min(d, 30.0) / d, me.y + (goal.y - me.y) * std::min(d, 30.0) / d};
            }
            if (frame < dodgeHold_ && meets(dodgeGoal_) == 0 && grid_.FreeAt(dodgeGoal_)) {
                goal = dodgeGoal_;
            } else if (meets(plan) > 0) {
                double best = danger(me) * 1000.0 + Distance(me, goal) * 0.1;
                dodgeGoal_ = me;
                // (In the lake a shot that will meet the bot where it stands
                // is worse than a hazard there: the burrower's spot, a bomb's
                // reach or acid crossed are risks, a dart or bomb a hit.)
                const bool risk = script::Eq(script::GetGlobal(var::world_number), 3) && meets(me) > 0;
                for (double r : {12.0, 24.0, 36.0})
                    for (int32_t k = 0; k < 16; ++k) {
                        const Point q = {me.x + r * CrMath_Cos(k * M_PI / 8), me.y + r * CrMath_Sin(k * M_PI / 8)};
                        const Point half = {(me.x + q.x) / 2, (me.y + q.y) / 2};
                        if (!grid_.FreeAt(q) || !grid_.FreeAt(half) || (grid_.OnHazard(q) && !risk)) continue;
                        // A straight walk there: the floor beyond a wall is no way.
                        bool walk = true;
                        for (double t = 4; t < r && walk; t += 4) walk = grid_.FreeAt({me.x + (q.x - me.x) * t / r, me.y + (q.y - me.y) * t / r});
                        if (!walk) continue;
                        // (A trap's plate sets its spikes off: kept off too where the way allows.)
                        const double cost = danger(q) * 1000.0 + grid_.OnPlate(q) * 500 + grid_.OnHazard(q) * 600 + r * 0.5 +
                                            Distance(q, goal) * 0.1;
                        if (cost < best) {
                            best = cost;
                            dodgeGoal_ = q;
                        }
                    }
                goal = dodgeGoal_;
                dodgeHold_ = frame + 10;
            }
        }
        if (!placed && script::Eq(script::GetGlobal(var::world_number), 1)) GraveyardShots(me, goal);
        // A way shut by something breakable (roots over dirt, plants before
        // a door): a player shoots it open. Looked at every few frames, when
        // nothing else is being shot at and the walk cannot reach its goal.
        // (A foe that holds its place and has stayed unhurt four seconds
        // under the shots, as one beyond the gun's reach, holds nothing
        // back: else a foe on the move fenced in by plants is waited for
        // for good.)
        const bool idle = fire && target && target->objectIndex == kEnemyStatic && Unhurt(target, frame);
        if (frame % 10 == 0) {
            breakable_ = -1;
            // (A door's front must be stood on: roots there are shot open.)
            const double near = doorFront ? 4 : 24;
            if ((!fire || idle) && !finalScene_ && Distance(me, goal) > near) {
                const std::vector<Point> way = grid_.Path(me, goal);
                const Point end = way.empty() ? me : way.back();
                if (Distance(end, goal) > near) {
                    std::vector<CInstance*> near;
                    for (int32_t id : gameharness::LiveInstances(kBreakable))
                        if (CInstance* b = InstanceHash::Find(id);
                            b && (Distance(end, Middle(b)) < 40 || (doorFront && Distance(goal, Middle(b)) < 40)))
                            near.push_back(b);
                    if (CInstance* b = Nearest(near, me)) breakable_ = b->id;
                }
            }
        }
        if (shootDecor && !fire && frame % 10 == 0 && !Find(breakable_)) {
            std::vector<CInstance*> seen;
            for (int32_t id : gameharness::LiveInstances(kBreakable)) {
                CInstance* b = InstanceHash::Find(id);
                const double d = b ? Distance(me, Middle(b)) : 1e18;
                if (d > 160 || d < 12) continue;
                // The decor is a wall itself: the way up to its side must be clear.
                const Point m = Middle(b);
                const Point side = {m.x + (me.x - m.x) * 12 / d, m.y + (me.y - m.y) * 12 / d};
                if (grid_.ClearShot(me, side)) seen.push_back(b);
            }
            if (CInstance* b = Nearest(seen, me)) breakable_ = b->id;
        }
        if (finalScene_) breakable_ = -1;  // the one final shot is the boss's
        const bool crutch =
            script::Eq(script::GetGlobal(var::artefact_crutch, int32_t(script::Get(s.me, var::player_number))), 1);
        bool shotGets = true;  // (with the crutch, watched) a shot from the gun gets to the breakable
        if (CInstance* b = Find(breakable_); b && (!fire || idle)) {
            Aim(Middle(b));
            fire = true;
            // A shot fired from inside its box passes through: a step back first.
            b->RefreshBoundingBox();
            const InstanceBBox& bb = b->bbox;
            const InstanceBBox& mine = s.me->bbox;
            const auto near = [&](Point q, int32_t gap) {
                const double l = mine.left - me.x + q.x, r = mine.right - me.x + q.x, t = mine.top - me.y + q.y,
                             bo = mine.bottom - me.y + q.y;
                return l <= bb.right + gap && r >= bb.left - gap && t <= bb.bottom + gap && bo >= bb.top - gap;
            };
            // A shot from q aimed at its middle: on its way into the box, the
            // shot's own box (some 4 pixels round it) must meet no other wall
            // (a shot grazing a wall's corner, or fired from inside one, ends there).
            const auto open = [&](Point q) {
                const Point m = Middle(b);
                const double d = std::max(Distance(q, m), 1.0);
                const auto inBox = [&](Point c) {
                    // (By the grid's cell, as the walls are known.)
                    const double x = std::floor(c.x / FloorGrid::kCell) * FloorGrid::kCell + 2,
                                 y = std::floor(c.y / FloorGrid::kCell) * FloorGrid::kCell + 2;
                    return x >= bb.left && x <= bb.right && y >= bb.top && y <= bb.bottom;
                };
                for (double t = 4; t < d; t += 2) {
                    const Point p = {q.x + (m.x - q.x) * t / d, q.y + (m.y - q.y) * t / d};
                    if (inBox(p)) return true;
                    for (const Point c : {Point{p.x - 4, p.y - 4}, Point{p.x + 4, p.y - 4}, Point{p.x - 4, p.y + 4}, Point{p.x + 4, p.y + 4}})
                        if (!inBox(c) && grid_.WallIn(c)) return false;
                }
                return true;
            };
            // With the crutch the bot stands still to shoot where the shot
            // looks clear, but the shot leaves from the gun, held 3 pixels
            // right of and below the body's origin: a line from the origin
            // can pass a wall's corner the shot meets. It stood firing into a
            // rock's corner for good, short of the spot it walked to (seed 28
            // lake stuck at 3 3 0). Once a breakable has stood two seconds
            // under the crutch's shots, its lines are looked at from the gun.
            if (b->id != breakWatch_) {
                breakWatch_ = b->id;
                breakWatchAt_ = frame;
            }
            const double gun = crutch && frame - breakWatchAt_ > 120 ? 3 : 0;
            const auto shot = [&](Point q) { return open({q.x + gun, q.y + gun}); };
            shotGets = gun == 0 || near(me, 4) || shot(me);
            if (breakSpotFor_ >= 0 && breakSpotFor_ != b->id) breakSpotFor_ = -1;
            if (!near(me, 4) && frame % 10 == 0 && !shot(me)) {
                // The nearest spot the walk reaches whence a shot gets there.
                const Point m = Middle(b);
                const std::vector<uint8_t> reach = grid_.Reach(me);
                double bestD = 1e18;
                for (double r = 16; r <= 64; r += 8)
                    for (int32_t k = 0; k < 16; ++k) {
                        const Point q = {m.x + r * CrMath_Cos(k * M_PI / 8), m.y + r * CrMath_Sin(k * M_PI / 8)};
                        if (!grid_.Reached(reach, q) || near(q, 6) || !shot(q)) continue;
                        if (const double d = Distance(me, q); d < bestD) {
                            bestD = d;
                            breakSpot_ = q;
                            breakSpotFor_ = b->id;
                        }
                    }
            }
            if (breakSpotFor_ == b->id) goal = breakSpot_;
            if (near(me, 4)) {
                // The nearest free spot a little off its box.
                const Point m = Middle(b);
                double bestD = 1e18;
                for (double r = 16; r <= 48; r += 8)
                    for (int32_t k = 0; k < 16; ++k) {
                        const Point q = {m.x + r * CrMath_Cos(k * M_PI / 8), m.y + r * CrMath_Sin(k * M_PI / 8)};
                        if (!grid_.FreeAt(q) || grid_.OnHazard(q) || near(q, 6)) continue;
                        if (const double d = Distance(me, q); d < bestD) {
                            bestD = d;
                            goal = q;
                        }
                    }
            }
        }
        goal_ = goal;
        std::vector<int32_t> keys = Walk(me, goal);
        if (Forest() && !unarmed) ForestDodge(s, me, keys);
        if (!unarmed) RiftDodges(me, s.me, fire, keys);
        // The action key on a door goes through it: not pressed for a take
        // while the bot stands in or beside an open door other than the one
        // it chose. (The key stays down two frames while the player glides
        // on: "beside" is a few steps' width.)
        if (enter && !doorKinds.empty())
            for (CInstance* d : s.doors) {
                d->RefreshBoundingBox();
                const InstanceBBox& a = s.me->bbox;
                const InstanceBBox& b = d->bbox;
                constexpr int32_t kBeside = 10;
                if (d != door && script::Eq(script::Get(d, var::closed), 0) && a.left - kBeside <= b.right &&
                    a.right + kBeside >= b.left && a.top - kBeside <= b.bottom && a.bottom + kBeside >= b.top)
                    enter = false;
            }
        // The crutch lets no shot go while the player steers: with it held,
        // the bot stands still to shoot every other third of a second, and
        // always to shoot a way open: once within a shot's reach of it, in a
        // clear line up to its side, or at a spot whence the shot gets there;
        // where the shot from its gun would not get there, it walks on (to
        // such a spot) between its shots.
        bool opening = false;
        if (CInstance* b = Find(breakable_)) {
            const Point m = Middle(b);
            const double d = Distance(me, m);
            opening = d < 100 && (d < 12 || grid_.ClearShot(me, {m.x + (me.x - m.x) * 12 / d, m.y + (me.y - m.y) * 12 / d}));
        }
        const bool toSpot = Find(breakable_) && breakSpotFor_ == breakable_ && Distance(me, breakSpot_) > 3;
        if (fire && crutch && ((shotGets && (opening || (Find(breakable_) && !toSpot))) || (frame / 20) % 2 == 0))
            keys.clear();
        if (enter) keys.push_back(kEnter);
        Hold(keys, fire && fireAllowed && !(spare && !Find(breakable_)));
    }

    // Standing still: the mouse on `target` (a room position) and the fire
    // button held or not; the movement keys up.
    void AimOnly(int32_t frame, CInstance* c, Point target, bool fire) {
        frame_ = frame;
        Calibrate(c);
        Aim(target);
        Hold({}, fire);
    }
    // Whether the mouse's mapping to the room is known (Aim does nothing before).
    bool Calibrated() const { return seen_ >= 2; }

    // --- The rift ---------------------------------------------------------
    // The rift's stack strikes at whoever stands within its reach (100
    // pixels) in its sight, and the pair hurt at a touch: with one near the
    // bot or its goal, the goal moves to the nearest free spot out of their
    // reach and off the walls (a walk pinned to a wall has half its ways to
    // dodge by).
    void RiftKeepOff(const Sight& s, Point me, Point& goal) {
        using namespace script;
        if (!Eq(GetGlobal(var::world_number), 5) || Eq(GetGlobal(var::level_location), 1)) return;
        keep_.clear();
        bool near = false;
        // (Holding death's artefact, a player dies at any foe's touch.)
        const bool death = Eq(GetGlobal(var::artefact_death, int32_t(Get(s.me, var::player_number))), 1) ||
                           Eq(Get(s.me, var::insta_death), 1);
        for (CInstance* e : s.enemies) {
            if (e->objectIndex != kEnemy) continue;
            const double kind = Get(e, var::enemy_type);
            const double keep = Eq(kind, kStack) ? Get(e, var::enemy_stop_dist) + 15
                                : Gt(Get(e, var::enemy_touch_damage), 0) || death ? 40.0 : 0.0;
            // (One out of sight strikes at nobody: it is walked to.)
            if (keep <= 0 || !grid_.ClearShot(At(e), me)) continue;
            keep_.push_back({At(e), keep});
            near = near || Distance(me, At(e)) < keep || Distance(goal, At(e)) < keep;
        }
        if (!near) return;
        const auto cost = [&](Point q) {
            double c = Distance(q, goal) * 0.5 + Distance(q, me) * 0.2;
            for (const auto& [p, keep] : keep_) c += std::max(0.0, keep - Distance(q, p)) * 4;
            for (int32_t k = 0; k < 8; ++k) c += grid_.FreeAt({q.x + 20 * CrMath_Cos(k * M_PI / 4), q.y + 20 * CrMath_Sin(k * M_PI / 4)}) ? 0 : 12;
            return c;
        };
        const auto walkable = [&](Point q) {
            if (!grid_.FreeAt(q) || grid_.OnHazard(q)) return false;
            const double d = Distance(me, q);
            for (double t = 4; t < d; t += 4)
                if (!grid_.FreeAt({me.x + (q.x - me.x) * t / d, me.y + (q.y - me.y) * t / d})) return false;
            return true;
        };
        Point best = goal;
        double low = walkable(goal) ? cost(goal) : 1e18;
        for (double r : {16.0, 32.0, 48.0, 64.0})
            for (int32_t k = 0; k < 16; ++k) {
                const Point q = {me.x + r * CrMath_Cos(k * M_PI / 8), me.y + r * CrMath_Sin(k * M_PI / 8)};
                if (!walkable(q)) continue;
                if (const double c = cost(q); c < low) {
                    low = c;
                    best = q;
                }
            }
        goal = best;
    }
    std::vector<std::pair<Point, double>> keep_;  // each foe kept off, and how far

    // The hoax (foe kind 23) shoots its tongue at the player and steers it
    // after the player: the tip turns at most a degree a step toward the
    // player as seen from its base point (the root, then the last bend but
    // one), flies on until it meets a player or the level, and the player
    // it meets is hurt. Each tongue out or winding up, each straight shot
    // near, each slam and beam to come and the rift boss's charge and leap
    // are played ahead here against the player's own walk (its speed, its
    // pick-up and its slowing down) under each set of keys, held on or
    // turned once; when the walk the goal's keys make would be caught (or
    // would step into a hazard), the bot holds the keys of a walk that is
    // not, else of the one caught last. A hoax winding up in the open is
    // shot before any other foe: a hit then calls its tongue off.
    void RiftDodges(Point me, CInstance* self, bool& fire, std::vector<int32_t>& keys) {
        using namespace script;
        tongues_.clear();
        for (int32_t id : gameharness::LiveInstances(kEnemy)) {
            CInstance* e = InstanceHash::Find(id);
            if (!e || !Eq(Get(e, var::enemy_type), kHoax) || !Gt(Get(e, var::enemy_lives), 0) ||
                !Eq(Get(e, var::state), game::row::EnemyAttackState))
                continue;
            CInstance* t = Find(Get(e, var::tongue_id));
            if (Eq(Get(e, var::attack_now), 1) && t && Eq(Get(e, var::tongue_back), 0)) {
                tongues_.push_back(e);
            } else if (Eq(Get(e, var::attack_now), 0) && Eq(Get(e, var::attack_wait), 0)) {
                tongues_.push_back(e);
                const Point mouth = {At(e).x, At(e).y - 6};
                if (Distance(me, mouth) < 220 && grid_.ClearShot(me, mouth)) {
                    Aim(mouth);
                    fire = true;
                }
            }
        }
        shots_.clear();
        const double dtr = std::max(GetGlobal(var::dtr), 0.1);
        // The shots near that fly straight on by their `dir` and `spd` till a
        // wall: the moss's, the rift boss's ring shots and the ground it throws.
        // (The ground passes through the walls.) In the rift boss's fight
        // also those of the foes that rise from its puddles.
        clods_ = 0;
        const bool riftBoss = !gameharness::LiveInstances(kRiftBoss).empty();
        for (int32_t object : {game::object::o_rift_ground_projectile, game::object::o_moss_projectile,
                               game::object::o_rift_boss_projectile, game::object::o_fake_penguin_bullet,
                               game::object::o_turnip_bullet})
            for (int32_t id : riftBoss || (object != game::object::o_fake_penguin_bullet && object != game::object::o_turnip_bullet)
                                  ? gameharness::LiveInstances(object)
                                  : std::vector<int32_t>{})
                if (CInstance* b = InstanceHash::Find(id)) {
                    const double dir = Get(b, var::dir) * M_PI / 180, v = Get(b, var::spd) * dtr;
                    if (Distance(me, At(b)) < std::max(110.0, v * 60)) {
                        shots_.push_back({At(b), {v * CrMath_Cos(dir), -v * CrMath_Sin(dir)}});
                        clods_ += object == game::object::o_rift_ground_projectile;
                    }
                }
        // The stack (foe kind 24) dashes at the player and slams the ground
        // 50 pixels short of where it stood, sliding on while it swings (a
        // wall stops the slide): a ring of 30 pixels round where it lands,
        // once, over the player's box below its head. A hit before the slam
        // calls it off. One that chases within its reach strikes at once:
        // the slam it would land now is kept clear of too.
        slams_.clear();
        for (int32_t id : gameharness::LiveInstances(kEnemy)) {
            CInstance* e = InstanceHash::Find(id);
            if (!e || !Eq(Get(e, var::enemy_type), kStack) || !Gt(Get(e, var::enemy_lives), 0)) continue;
            const Point p = At(e);
            const double speed = std::max(Get(e, var::enemy_attack_spd) * dtr, 0.1);
            const double frames = script::BuiltinReal(e, e, game::builtin::sprite_get_number, Get(e, var::attack_go));
            const double swingAll = frames / std::max(Get(e, var::enemy_img_attack_spd) * dtr, 0.01);
            const bool attacking = Eq(Get(e, var::state), game::row::EnemyAttackState) && Eq(Get(e, var::attack_now), 1);
            double dash = 0, swing = 0, dir = 0;  // steps of the dash left, of the swing left; its heading
            if (!attacking) {
                // (Hit or running on, it walks this way and may strike the
                // step it stops.)
                const double d = Distance(me, p);
                if (d > Get(e, var::enemy_stop_dist) + 12 || d < 1 || !grid_.ClearShot(p, me)) continue;
                dir = CrMath_Atan2(-(me.y - p.y), me.x - p.x);
                dash = std::max(0.0, d - 50) / speed;
                swing = swingAll;
            } else {
                dir = Get(e, var::dir) * M_PI / 180;
                if (Eq(Get(e, var::stage), 0)) {
                    dash = std::max(0.0, Get(e, var::a_dist) - 50 - Distance({Get(e, var::a_start_x), Get(e, var::a_start_y)}, p)) / speed;
                    swing = swingAll;
                } else if (Eq(Get(e, var::sprite_index), Get(e, var::attack_go))) {
                    swing = std::max(0.0, Get(e, var::image_number) - Get(e, var::image_index)) /
                            std::max(Get(e, var::delta_image_speed) * dtr, 0.01);
                } else {
                    continue;  // hit out of its swing: no slam comes
                }
            }
            const int32_t when = int32_t(dash + swing) + (attacking ? 0 : 1);
            // Where it lands, the slide stopped by a wall; and where it would
            // land unstopped (its box meets walls before its middle does).
            const Point v = {speed * CrMath_Cos(dir), -speed * CrMath_Sin(dir)};
            Point land = p;
            for (int32_t k = 0; k < int32_t(dash + swing); ++k) {
                const Point next = {land.x + v.x, land.y + v.y};
                if (grid_.WallIn(next)) break;
                land = next;
            }
            const Point free = {p.x + v.x * (dash + swing), p.y + v.y * (dash + swing)};
            slams_.push_back({land, when - 3, when + 3, kSlamReach, true});
            if (Distance(free, land) > 2) slams_.push_back({free, when - 3, when + 3, kSlamReach, true});
        }
        // A peep's beam burns from the step it is fully open on, and stays.
        beams_.clear();
        for (int32_t id : gameharness::LiveInstances(game::object::o_peep_laser))
            if (CInstance* z = InstanceHash::Find(id); z && Gt(Get(z, var::distance), 0)) {
                const double thick = Get(z, var::image_yscale);
                int32_t in = 0;
                if (!Eq(Get(z, var::ready), 1))
                    in = Eq(Get(z, var::stage), 0) ? int32_t(std::max(0.0, 0.3 - thick) / (0.006 * dtr)) + 5
                                                   : int32_t(std::max(0.0, 1 - thick) / (0.15 * dtr)) + 1;
                if (in <= kSteps) beams_.push_back({At(z), {Get(z, var::end_x), Get(z, var::end_y)}, in});
            }
        // The rift boss hurts at a touch: charging at the player's spot,
        // faster each step, till a wall; and where its leap will land.
        charge_.reach = 0;
        for (int32_t id : gameharness::LiveInstances(kRiftBoss)) {
            CInstance* b = InstanceHash::Find(id);
            if (!b || !b->IsVisible() || !Eq(Get(b, var::state), game::row::EvilTealAttackState)) continue;
            b->RefreshBoundingBox();
            const Point body = {(b->bbox.left + b->bbox.right) / 2.0, (b->bbox.top + 20 + b->bbox.bottom) / 2.0};
            const double reach = std::max((b->bbox.right - b->bbox.left) / 2.0, (b->bbox.bottom - b->bbox.top - 20) / 2.0) + 4;
            if (Eq(Get(b, var::attack_type), 0) && Eq(Get(b, var::attack_type_selected), 1)) {
                const double dir = Get(b, var::dir) * M_PI / 180, v = Get(b, var::spd_run) * dtr;
                charge_ = {body, {v * CrMath_Cos(dir), -v * CrMath_Sin(dir)}, reach, 0.1 * dtr * dtr};
            }
            if (Eq(Get(b, var::jump_now), 1)) {
                const int32_t when = int32_t(std::max(0.0, Get(b, var::spd_jump) - Get(b, var::loc)) / dtr);
                slams_.push_back({{Get(b, var::jump_dest_x), Get(b, var::jump_dest_y) - (At(b).y - body.y)}, when - 2, when + 20, reach + 4});
            }
        }
        // The rift's foes that hurt at a touch (the pair; every foe once the
        // player holds death's artefact) walk straight at the player: played
        // ahead after the walk, at their speed.
        chasers_.clear();
        const bool death = Eq(GetGlobal(var::artefact_death, int32_t(Get(self, var::player_number))), 1) ||
                           Eq(Get(self, var::insta_death), 1);
        for (int32_t id : Eq(GetGlobal(var::world_number), 5) ? gameharness::LiveInstances(kEnemy) : std::vector<int32_t>{})
            if (CInstance* e = InstanceHash::Find(id);
                e && (death || (Gt(Get(e, var::enemy_touch_damage), 0) && Eq(Get(e, var::touch_attack), 1))) &&
                Gt(Get(e, var::enemy_lives), 0) && e->IsVisible() && Distance(me, At(e)) < 90)
                chasers_.push_back({At(e), Get(e, var::enemy_spd) * dtr,
                                    {int32_t(Get(e, var::x1)), int32_t(Get(e, var::y1)), int32_t(Get(e, var::x2)), int32_t(Get(e, var::y2))},
                                    Eq(Get(e, var::state), game::row::EnemyGoToPlayerState)});
        if (tongues_.empty() && shots_.empty() && slams_.empty() && beams_.empty() && chasers_.empty() && charge_.reach == 0) return;
        // The walk under each set of keys: 0 none, else one of eight ways.
        const auto caught = [&](int32_t way, int32_t then = -1, int32_t turn = kSteps) {
            WalkAhead(me, self, way, then, turn);
            int32_t first = kUncaught;
            // A walk into a hazard (a beam, acid, a blast to come) counts as
            // caught there; from inside one, once it is out.
            for (int32_t k = 1, out = !grid_.OnHazard(me); k <= kSteps; ++k) {
                const bool in = grid_.OnHazard(walk_[k]);
                if (in && out) {
                    first = k;
                    break;
                }
                out = out || !in;
            }
            for (CInstance* e : tongues_)
                if (const int32_t at = TongueCatch(e); at >= 0) first = std::min(first, at);
            for (size_t i = 0; i < shots_.size(); ++i)
                if (const int32_t at = ShotCatch(shots_[i].first, shots_[i].second, 4 + 2, 0, i >= clods_); at >= 0)
                    first = std::min(first, at);
            if (charge_.reach > 0)
                if (const int32_t at = ShotCatch(charge_.p, charge_.v, charge_.reach, charge_.speedUp); at >= 0)
                    first = std::min(first, at);
            for (const Beam& b : beams_)
                for (int32_t k = std::max(b.in, 1); k < first && k <= kSteps; ++k)
                    if (OnBeam(walk_[k], b)) {
                        first = k;
                        break;
                    }
            for (const Chaser& c : chasers_)
                if (const int32_t at = ChaserCatch(c); at >= 0) first = std::min(first, at);
            depth_ = 0;
            for (const Zone& z : slams_)
                for (int32_t k = std::max(0, z.from); k <= std::min(kSteps, z.to); ++k)
                    if (z.ring) {
                        if (const double in = z.reach - RingGap(walk_[k], z.c); in >= 0) {
                            first = std::min(first, std::max((z.from + z.to) / 2, 1));
                            depth_ = std::max(depth_, in);
                        }
                    } else if (Near(walk_[k], z.c, z.reach)) {
                        first = std::min(first, std::max(k, 1));
                        break;
                    }
            return first;
        };
        using script::GetGlobal;
        const double right = GetGlobal(var::bind_key_right), left = GetGlobal(var::bind_key_left),
                     down = GetGlobal(var::bind_key_down), up = GetGlobal(var::bind_key_up);
        const auto held = [&keys](double key) { return std::find(keys.begin(), keys.end(), int32_t(key)) != keys.end(); };
        const int32_t sx = held(right) ? 1 : held(left) ? -1 : 0, sy = held(down) ? 1 : held(up) ? -1 : 0;
        int32_t current = 0;
        for (int32_t w = 0; w < 9; ++w)
            if (kWays[w][0] == sx && kWays[w][1] == sy) current = w;
        const auto hold = [&](int32_t way) {
            keys.erase(std::remove_if(keys.begin(), keys.end(),
                                      [&](int32_t k) { return k == int32_t(right) || k == int32_t(left) || k == int32_t(down) || k == int32_t(up); }),
                       keys.end());
            if (kWays[way][0]) keys.push_back(int32_t(kWays[way][0] > 0 ? right : left));
            if (kWays[way][1]) keys.push_back(int32_t(kWays[way][1] > 0 ? down : up));
        };
        // The walk already chosen, while it stays uncaught; else the one the
        // goal's walk holds.
        if (frame_ < dodgeWayHold_ && caught(dodgeWay_) == kUncaught) return hold(dodgeWay_);
        if (caught(current) == kUncaught) return;
        // Each way held on, and each held for a while and then turned.
        // (In the rift's levels a walk that ends against a wall is the last
        // choice: the next dodge from there has half the ways.)
        const bool open = Eq(GetGlobal(var::world_number), 5) && !Eq(GetGlobal(var::level_location), 1);
        const auto walls = [&](Point q) {
            int32_t n = 0;
            for (int32_t k = 0; open && k < 8; ++k) n += !grid_.FreeAt({q.x + 20 * CrMath_Cos(k * M_PI / 4), q.y + 20 * CrMath_Sin(k * M_PI / 4)});
            return n;
        };
        double best = 1e18;
        for (int32_t turn : {kSteps, 6, 14})
            for (int32_t w = turn == kSteps ? 0 : 1; w < 9; ++w)
                for (int32_t then = turn == kSteps ? -1 : 1; then < (turn == kSteps ? 0 : 9); ++then) {
                    if (then == w) continue;
                    const int32_t at = caught(w, then, turn);
                    // Uncaught first, else caught as late as may be; then the goal's way.
                    const double cost = (at == kUncaught ? 0 : 10000 - at * 100) + depth_ * 30 + (w == current ? 0 : 1) +
                                        (turn == kSteps ? 0 : 2) + Distance(walk_[kSteps], goal_) * 0.2 + walls(walk_[kSteps]) * 2;
                    if (cost < best) {
                        best = cost;
                        dodgeWay_ = w;
                    }
                }
        hold(dodgeWay_);
        dodgeWayHold_ = frame_ + 6;
    }
    static constexpr int32_t kSteps = 70, kUncaught = 1 << 20;
    static constexpr int32_t kWays[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // Where the player stands over the next kSteps steps holding the keys of
    // `way` (as the move state speeds it up, caps and slows it, per axis),
    // stopped by the walls.
    void WalkAhead(Point me, CInstance* self, int32_t way, int32_t then = -1, int32_t turn = kSteps) {
        using namespace script;
        const double dtr = std::max(GetGlobal(var::dtr), 0.1);
        const double top = Get(self, var::player_speed), acc = Get(self, var::player_acc) * dtr,
                     slow = Get(self, var::player_deacc) * dtr;
        double sx = kWays[way][0], sy = kWays[way][1], n = std::max(CrMath_Hypot(sx, sy), 1.0);
        double vx = Get(self, var::player_speed_x), vy = Get(self, var::player_speed_y);
        const auto axis = [&](double v, double input, double cap) {
            if (input == 0) return v > 0 ? std::max(v - slow, 0.0) : std::min(v + slow, 0.0);
            const double next = v + input * acc;
            return std::fabs(next) < std::fabs(cap) ? next : cap;
        };
        walk_[0] = me;
        for (int32_t k = 1; k <= kSteps; ++k) {
            if (k == turn + 1 && then >= 0) {
                sx = kWays[then][0];
                sy = kWays[then][1];
                n = std::max(CrMath_Hypot(sx, sy), 1.0);
            }
            vx = axis(vx, sx, top * sx / n);
            vy = axis(vy, sy, top * sy / n);
            const Point next = {walk_[k - 1].x + vx * dtr, walk_[k - 1].y + vy * dtr};
            // (The grid keeps a margin off the walls: a walk that starts in it
            // may leave it.)
            if (grid_.FreeAt(next) || (!grid_.FreeAt(walk_[k - 1]) && !grid_.WallIn(next))) {
                walk_[k] = next;
            } else if (const Point across = {next.x, walk_[k - 1].y}; vx != 0 && grid_.FreeAt(across)) {
                // (Along a wall it slides on the free axis.)
                walk_[k] = across;
                vy = 0;
            } else if (const Point down = {walk_[k - 1].x, next.y}; vy != 0 && grid_.FreeAt(down)) {
                walk_[k] = down;
                vx = 0;
            } else {
                walk_[k] = walk_[k - 1];
                vx = vy = 0;
            }
        }
    }
    // The player's box at p, widened by `reach`, holds q.
    bool BoxMeets(Point p, Point q, double reach) const {
        return q.x >= p.x + meBox_.left - reach && q.x <= p.x + meBox_.right + reach && q.y >= p.y + meBox_.top - reach &&
               q.y <= p.y + meBox_.bottom + reach;
    }
    struct Beam {
        Point from, to;
        int32_t in;  // steps till it burns
    };
    // The player's box at p touches the beam (half its width 6, and a margin).
    bool OnBeam(Point p, const Beam& b) const {
        const Point c = {p.x + (meBox_.left + meBox_.right) / 2.0, p.y + (meBox_.top + meBox_.bottom) / 2.0};
        const double half = std::max(meBox_.right - meBox_.left, meBox_.bottom - meBox_.top) / 2.0;
        return SegmentDistance(b.from, b.to, c) < 6 + 3 + half;
    }
    std::vector<Beam> beams_;
    // The player's box at p comes within `reach` of q.
    bool Near(Point p, Point q, double reach) const {
        const double dx = std::max({p.x + meBox_.left - q.x, 0.0, q.x - p.x - meBox_.right});
        const double dy = std::max({p.y + meBox_.top - q.y, 0.0, q.y - p.y - meBox_.bottom});
        return CrMath_Hypot(dx, dy) <= reach;
    }
    // The step at which a shot at p flying v a step would meet the walk, or -1.
    // (A shot's half-size and a margin; what speeds up gains speedUp a step.)
    int32_t ShotCatch(Point p, Point v, double reach = 4 + 2, double speedUp = 0, bool walls = true) const {
        const double speed = std::max(CrMath_Hypot(v.x, v.y), 1e-6);
        for (int32_t k = 1; k <= kSteps; ++k) {
            p = {p.x + v.x, p.y + v.y};
            if (speedUp > 0) v = {v.x * (speed + speedUp * k) / (speed + speedUp * (k - 1)), v.y * (speed + speedUp * k) / (speed + speedUp * (k - 1))};
            if (BoxMeets(walk_[k], p, reach)) return k;
            if (walls && grid_.WallIn(p)) return -1;
        }
        return -1;
    }
    // The step at which hoax e's tongue would catch the walk, or -1 when it
    // meets the level first or flies on past. A tongue still winding up is
    // launched when its timer runs out, from the mouth at the player.
    int32_t TongueCatch(CInstance* e) const {
        using namespace script;
        constexpr double kReach = 3 + 3;  // the tip's circle and a margin
        const double dtr = std::max(GetGlobal(var::dtr), 0.1);
        const Point e0 = At(e);
        CInstance* t = Find(Get(e, var::tongue_id));
        const bool out = t && Eq(Get(e, var::attack_now), 1);
        const auto direction = [](Point a, Point b) {
            const double d = CrMath_Atan2(-(b.y - a.y), b.x - a.x) * 180 / M_PI;
            return d < 0 ? d + 360 : d;
        };
        const auto difference = [](double a, double b) { return std::remainder(a - b, 360.0); };
        Point tip, root, last, before;  // the tip, the root, the last bend and the one before it
        int32_t n = 0, start = 0;
        double heading = 0;
        if (out) {
            tip = At(t);
            root = {Get(t, var::start_x), Get(t, var::start_y)};
            n = int32_t(Get(e, var::tongue_parts));
            const auto bend = [&](int32_t i) {
                return Point{Get(e, var::tongue_part, Element(i, 0)), Get(e, var::tongue_part, Element(i, 1))};
            };
            last = bend(n);
            before = n > 0 ? bend(n - 1) : root;
            heading = Get(e, var::tongue_dir);
        } else {
            start = std::max(0, int32_t(std::ceil(Get(e, var::delta_alarm, 7) / dtr)));
            if (start >= kSteps) return -1;
            heading = direction({e0.x, e0.y - 6}, walk_[start]);
            const double xs = heading >= 90 && heading < 270 ? 1 : -1;
            root = {e0.x - 4 * xs, e0.y - 6};
            tip = {root.x + 5 * CrMath_Cos(heading * M_PI / 180), root.y - 5 * CrMath_Sin(heading * M_PI / 180)};
            last = tip;
            before = root;
        }
        const double speed = Get(e, var::tongue_spd) * dtr;
        for (int32_t k = start + 1; k <= kSteps; ++k) {
            const Point p = walk_[k];
            const double d = difference(heading, direction(before, p));
            if (std::fabs(d) > 1) heading -= (d > 0 ? 1 : -1) * dtr;
            if (std::fabs(difference(direction(before, last), heading)) > 4) {
                before = last;
                last = tip;
                ++n;
            }
            tip = {tip.x + speed * CrMath_Cos(heading * M_PI / 180), tip.y - speed * CrMath_Sin(heading * M_PI / 180)};
            if (BoxMeets(p, tip, kReach)) return k;
            if (grid_.WallIn(tip)) return -1;
        }
        return -1;
    }
    static constexpr double kHoax = 23, kStack = 24, kSlamReach = 30 + 4;
    // Where a blow will fall, between which steps, and how far it reaches.
    struct Zone {
        Point c;
        int32_t from, to;
        double reach;
        // A stack's slam: it falls once, at the middle of its steps, on the
        // box below the head; the walks it catches rank by how deep in.
        bool ring = false;
    };
    // How far the player's box at p, its head left out, stands from q.
    double RingGap(Point p, Point q) const {
        const double dx = std::max({p.x + meBox_.left - q.x, 0.0, q.x - p.x - meBox_.right});
        const double dy = std::max({p.y + meBox_.top + 8 - q.y, 0.0, q.y - p.y - meBox_.bottom});
        return CrMath_Hypot(dx, dy);
    }
    double depth_ = 0;  // how deep the walk last played stands in a slam's ring
    struct Chaser {
        Point p;
        double speed;
        InstanceBBox box;  // its hit box about p
        bool chases;       // else it keeps its place (near enough all the same)
    };
    std::vector<Chaser> chasers_;
    // The step at which a chaser would touch the walk (the player's box
    // below its head meets the foe's hit box, with a margin), or -1.
    int32_t ChaserCatch(Chaser c) const {
        constexpr double kMargin = 3;
        for (int32_t k = 1; k <= kSteps; ++k) {
            const Point w = walk_[k];
            if (c.chases) {
                const double d = Distance(c.p, w);
                if (d > 0.5) c.p = {c.p.x + (w.x - c.p.x) * c.speed / d, c.p.y + (w.y - c.p.y) * c.speed / d};
            }
            if (w.x + meBox_.left <= c.p.x + c.box.right + kMargin && w.x + meBox_.right >= c.p.x + c.box.left - kMargin &&
                w.y + meBox_.top + 8 <= c.p.y + c.box.bottom + kMargin && w.y + meBox_.bottom >= c.p.y + c.box.top - kMargin)
                return k;
        }
        return -1;
    }
    std::vector<Zone> slams_;
    struct Charge {
        Point p, v;
        double reach, speedUp;
    } charge_{};
    std::vector<CInstance*> tongues_;
    std::vector<std::pair<Point, Point>> shots_;  // where each shot is, how far it flies a step
    size_t clods_ = 0;  // the first of them fly through walls
    std::array<Point, kSteps + 1> walk_{};
    int32_t dodgeWay_ = 0, dodgeWayHold_ = -1;
    InstanceBBox meBox_{};

    // The rift boss (see finishRiftBoss): where to stand, what to aim at and
    // whether to fire.
    void RiftBoss(const Sight& s, Point me, CInstance* boss, Point& goal, bool& fire) {
        using namespace script;
        const Point b = At(boss), aimAt = {b.x, b.y - 12};
        const bool fallen = Eq(Get(boss, var::boss_fall), 1);
        finalScene_ = Eq(GetGlobal(var::final_hit_scene), 1);
        if (finalScene_) {
            // Players cannot be hurt now: stand still, aim, and when the guns
            // come back fire once, a few frames after the aim has settled.
            const Point away = {me.x + (me.x - b.x), me.y + (me.y - b.y)};
            Aim(finishRiftBoss ? aimAt : away);
            if (aimFrom_ < 0) aimFrom_ = frame_;
            const bool ready = Eq(GetGlobal(var::can_use_weapon), 1) && Eq(GetGlobal(var::final_weapon_fired), 0);
            // (A kill wants it well within the bullet's reach.)
            const bool near = Distance(me, aimAt) < 100;
            fire = ready && frame_ - aimFrom_ > 8 && (!finishRiftBoss || (grid_.ClearShot(me, aimAt) && near));
            if (fire && finalShotAt < 0) finalShotAt = frame_;
            if (finishRiftBoss && (!grid_.ClearShot(me, aimAt) || !near)) {
                // The nearest free spot some 40 to 80 pixels off it with a
                // clear shot, and still clear a few pixels either way.
                double best = 1e18;
                for (double r = 40; r <= 80; r += 10)
                    for (int32_t k = 0; k < 32; ++k) {
                        const Point q = {b.x + r * CrMath_Cos(k * M_PI / 16), b.y + r * CrMath_Sin(k * M_PI / 16)};
                        if (!grid_.FreeAt(q) || !grid_.ClearShot(q, aimAt) || !grid_.ClearShot({q.x, q.y - 4}, aimAt) ||
                            !grid_.ClearShot({q.x, q.y + 4}, aimAt) || !grid_.ClearShot({q.x - 4, q.y}, aimAt) ||
                            !grid_.ClearShot({q.x + 4, q.y}, aimAt))
                            continue;
                        if (const double cost = Distance(me, q); cost < best) {
                            best = cost;
                            goal = q;
                        }
                    }
            }
            return;
        }
        aimFrom_ = -1;
        CInstance* foe = nullptr;  // the nearest foe in the open
        for (CInstance* e : s.enemies)
            if (e != boss && grid_.ClearShot(me, At(e)) && (!foe || Distance(me, At(e)) < Distance(me, At(foe)))) foe = e;
        if (fallen) {
            // Its scene waits for the foes: each is shot, and walked to
            // when none is in the open.
            if (foe) {
                Aim(At(foe));
                fire = true;
                if (Distance(me, At(foe)) > closeIn) goal = At(foe);
                return;
            }
            CInstance* any = nullptr;
            for (CInstance* e : s.enemies)
                if (e != boss && (!any || Distance(me, At(e)) < Distance(me, At(any)))) any = e;
            if (any) {
                goal = At(any);
            } else if (const double d = std::max(Distance(me, b), 1.0); d > 90) {
                // None left: near it for the one shot to come.
                goal = {b.x + (me.x - b.x) * 70 / d, b.y + (me.y - b.y) * 70 / d};
            }
            return;
        }
        const bool hurtable = Eq(Get(boss, var::can_take_damage), 1);
        const bool attacking = Eq(Get(boss, var::state), game::row::EvilTealAttackState);
        const double type = Get(boss, var::attack_type);
        if (hurtable) {
            // It walks to its pile and eats there: the aim leads it by the
            // bullet's flight, and a foe in the line of fire (which would
            // take the bullet) is shot first.
            Point at = aimAt;
            if (Eq(Get(boss, var::state), game::row::EvilTealEatState) && Eq(Get(boss, var::eating_stage), 0)) {
                const double dtr = std::max(GetGlobal(var::dtr), 0.1);
                const double left = std::max(0.0, Get(boss, var::set_pile_dist) -
                                                      Distance(b, {Get(boss, var::set_pile_start_x), Get(boss, var::set_pile_start_y)}));
                const double ahead = std::min(left, Get(boss, var::spd_walk) * dtr * Distance(me, aimAt) / RiftBulletSpeed(s.me));
                const double dir = Get(boss, var::dir) * M_PI / 180;
                at = {aimAt.x + ahead * CrMath_Cos(dir), aimAt.y - ahead * CrMath_Sin(dir)};
            }
            if (CInstance* e = RiftInLine(s, boss, me, at)) {
                Aim(At(e));
                fire = true;
            } else if (grid_.ClearShot(me, at)) {
                Aim(at);
                fire = true;
            }
        } else if (foe) {
            Aim(At(foe));
            fire = true;
        } else {
            Aim(aimAt);
        }
        // Charging: the spot stays (the charge's line is side-stepped as it
        // comes, see RiftDodges).
        if (attacking && Eq(type, 0) && Eq(Get(boss, var::attack_type_selected), 1) && riftSpotAt_ >= 0) {
            goal = riftSpot_;
            return;
        }
        // How far it keeps from the boss (its crouch, sprite 2346, tells a
        // leap to come): near while it can be hurt, so that
        // every shot lands; while it vomits beyond its drops' reach (they
        // land at most 150 pixels and a scatter of 20 off it, short of the
        // player); while it crouches or leaps, off where it will land (the
        // landing throws a ring of shots); else at a distance to step aside
        // from its charge, its thrown ground and its ring.
        Point from = b;
        double want = 125;
        // (Its eating ends by its timer, then it rises to attack: the bot
        // backs off a little before.)
        const bool eating = hurtable && !(Eq(Get(boss, var::eating_stage), 1) && Lt(Get(boss, var::delta_alarm, 4), 25));
        if (eating) {
            want = 80;
        } else if (attacking && Eq(type, 2)) {
            want = 195;
        } else if (attacking && Eq(type, 3)) {
            // (Its thrown ground comes fast: more room to step aside.)
            want = 150;
        } else if (attacking && Eq(type, 1) &&
                   (Eq(Get(boss, var::jump_now), 1) ||
                    Eq(Get(boss, var::sprite_index), game::sprite::s_evil_teal_attack_wind_up))) {
            from = {Get(boss, var::jump_dest_x), Get(boss, var::jump_dest_y)};
            want = 130;
        }
        // The spot: on a ring round it, a free cell with room about it to
        // step aside (walls and hazards near count against it), a short walk
        // from here; while it can be hurt, with a clear shot at it and no
        // foe in the way; else with a clear shot at the nearest foe.
        const auto room = [&](Point q) {
            int32_t shut = 0;
            for (double r : {24.0, 48.0})
                for (int32_t k = 0; k < 8; ++k)
                    shut += !grid_.FreeAt({q.x + r * CrMath_Cos(k * M_PI / 4), q.y + r * CrMath_Sin(k * M_PI / 4)});
            return shut;
        };
        std::vector<Point> piles;
        for (int32_t id : gameharness::LiveInstances(game::object::o_rift_pile))
            if (CInstance* p = InstanceHash::Find(id)) piles.push_back({At(p).x, At(p).y - 8});
        double best = 1e18;
        Point spot = me;
        for (double r = std::max(50.0, want - 45); r <= want + 30; r += 15)
            for (int32_t k = 0; k < 32; ++k) {
                const Point q = {from.x + r * CrMath_Cos(k * M_PI / 16), from.y + r * CrMath_Sin(k * M_PI / 16)};
                if (!grid_.FreeAt(q) || grid_.OnHazard(q)) continue;
                double cost = 2 * std::fabs(r - want) + 0.5 * Distance(me, q) + 15 * room(q);
                // A straight walk there, off the hazards and walls (a way round goes who knows where).
                for (double t = 8, l = Distance(me, q); t < l; t += 8) {
                    const Point w = {me.x + (q.x - me.x) * t / l, me.y + (q.y - me.y) * t / l};
                    if (!grid_.FreeAt(w) || grid_.OnHazard(w)) cost += 30;
                }
                if (eating) {
                    if (!grid_.ClearShot(q, aimAt)) cost += 400;
                    if (RiftInLine(s, boss, q, aimAt)) cost += 100;
                } else if (foe && !grid_.ClearShot(q, At(foe))) {
                    cost += 60;
                }
                // (A walk past the boss: it may set off at the player.)
                if (!eating && SegmentDistance(me, q, b) < 40) cost += 100;
                // (Its charge bursts the piles it runs into, flinging out
                // foes that hurt at a touch; and a pile stops a walk.)
                for (const Point& p : piles)
                    if (Distance(q, p) < 56) cost += eating ? 20 : 80;
                if (riftSpotAt_ >= 0 && Distance(q, riftSpot_) < 10) cost -= 25;
                if (cost < best) {
                    best = cost;
                    spot = q;
                }
            }
        riftSpot_ = spot;
        riftSpotAt_ = frame_;
        goal = spot;
    }
    Point riftSpot_{};
    int32_t riftSpotAt_ = -1;
    // The nearest foe (not the boss) within a bullet's reach of the line of
    // fire from a to b, short of b.
    static CInstance* RiftInLine(const Sight& s, CInstance* boss, Point a, Point b) {
        CInstance* near = nullptr;
        for (CInstance* e : s.enemies) {
            if (e == boss) continue;
            const Point p = {At(e).x, At(e).y - 6};
            if (Distance(a, p) < Distance(a, b) && SegmentDistance(a, b, p) < 12 && (!near || Distance(a, p) < Distance(a, At(near))))
                near = e;
        }
        return near;
    }
    // How fast the bot's bullets fly (its last one's speed; the pistol's 3 before any).
    double RiftBulletSpeed(CInstance* self) {
        if (CInstance* g = Find(script::Get(self, var::player_gun)))
            for (int32_t id : gameharness::LiveInstances(int32_t(script::Get(g, var::bullet))))
                if (CInstance* u = InstanceHash::Find(id); u && script::Gt(script::Get(u, var::bullet_speed), 0))
                    riftBulletSpeed_ = script::Get(u, var::bullet_speed);
        return riftBulletSpeed_;
    }
    double riftBulletSpeed_ = 3;

    // Hands off: every held key and the fire button up from the next frame.
    void Release(int32_t frame) {
        frame_ = frame;
        Hold({}, false);
    }

    std::string Goal() const { return Num(std::round(goal_.x)) + "," + Num(std::round(goal_.y)); }
    std::string Where() const {
        return "mouse scale " + Num(scaleX_) + " " + Num(scaleY_) + " off " + Num(offsetX_) + " " + Num(offsetY_) +
               " fire " + Num(firing_) + " keys " + std::to_string(held_.size()) + " breaking " + Num(breakable_);
    }

private:
    // --- The swamp ---------------------------------------------------------
    // How near a foe on the move may come before the bot backs off: the
    // egg layer (kind 9) lays its egg once a player is within 80 pixels of
    // it, and the egg's blast reaches 50 pixels round it; the acid walker
    // (kind 7) spills acid some 18 pixels round the spot where it dies.
    double KeepOff(CInstance* foe) const {
        const double kind = script::Get(foe, var::enemy_type);
        // (The lake's walker, kind 17, hurts at a touch. Its throwers are
        // not backed off from: a bot backing away walks their line. The fat
        // fly rams its player and bursts 50 pixels round where it stops: it
        // is shot from beyond that.)
        if (script::Eq(kind, 17)) return std::max(backOff, 56.0);
        return std::max(backOff, script::Eq(kind, 9) ? 100.0 : script::Eq(kind, 7) ? 56.0 : script::Eq(kind, kFatFly) ? 80.0 : 0.0);
    }
    // The swamp boss's zit balls hatch walkers round the player, who hurt at
    // a touch: the nearest in a clear line is shot first while the boss
    // cannot be hurt, and even then when it is almost upon the bot.
    CInstance* SwampWalker(const Sight& s, Point me, CInstance* boss) const {
        const bool open = script::Eq(script::Get(boss, var::can_take_damage), 1);
        CInstance* best = nullptr;
        for (CInstance* e : s.enemies)
            if (e != boss && e->objectIndex == kEnemy && Distance(me, At(e)) < (open ? 64 : 150) &&
                grid_.ClearShot(me, At(e)) && (!best || Distance(me, At(e)) < Distance(me, At(best))))
                best = e;
        return best;
    }
    // Whether the player's box, its origin at q, keeps clear of the tongue
    // shot from the boss at b to the log at lp. The tongue leaves from the
    // mouth on the log's side (farther out and higher when it goes upward)
    // and is some 12 pixels thick.
    static bool TongueClear(Point b, Point lp, const InstanceBBox& mine, Point me, Point q) {
        const double a = CrMath_Atan2(-(lp.y - b.y), lp.x - b.x) * 180 / M_PI;
        const bool up = a > 22 && a < 158, left = lp.x < b.x;
        const Point mouth = {b.x + (left ? -1 : 1) * (up ? 24 : 8), b.y - (up ? 12 : 8)};
        const double span = std::max(Distance(mouth, lp), 1.0);
        const double nx = -(lp.y - mouth.y) / span, ny = (lp.x - mouth.x) / span;
        double low = 1e18, high = -1e18;
        for (double x : {mine.left - me.x + q.x, mine.right - me.x + q.x})
            for (double y : {mine.top - me.y + q.y, mine.bottom - me.y + q.y}) {
                const double d = (x - mouth.x) * nx + (y - mouth.y) * ny;
                low = std::min(low, d);
                high = std::max(high, d);
            }
        return low > 6 || high < -6;
    }
    // Whether a step aside to p lands on free floor off the hazards and plates.
    bool SafeStep(Point p) const { return grid_.FreeAt(p) && !grid_.OnHazard(p) && !grid_.OnPlate(p); }
    // A walker close by in the boss fight: a step away from it.
    void SwampStepOff(const Sight& s, Point me, CInstance* boss, Point& goal) const {
        for (CInstance* e : s.enemies) {
            const Point p = At(e);
            const double d = Distance(me, p);
            if (e == boss || e->objectIndex != kEnemy || d > 34 || d < 0.5) continue;
            const Point away = {me.x + (me.x - p.x) / d * 24, me.y + (me.y - p.y) / d * 24};
            if (SafeStep(away)) goal = away;
            return;
        }
    }

    // Where a straight shot meets a wall within the frames looked ahead: it
    // ends there, or, flying on at `bounce` pixels a frame, turns on the
    // player (as the dungeon boss's lumps do).
    void Wall(Flight& f, Point me, double bounce) const {
        for (int32_t t = 2; t <= kFlightHorizon; t += 2) {
            const Point q = {f.at.x + f.step.x * t, f.at.y + f.step.y * t};
            if (!grid_.WallIn(q)) continue;
            f.until = t;
            if (const double d = Distance(me, q); bounce > 0 && d >= 1)
                f.after = {(me.x - q.x) / d * bounce, (me.y - q.y) / d * bounce};
            return;
        }
    }

    // --- The dungeon ---------------------------------------------------------
    // A rat (a foe whose gun fires rat bullets) fires the moment it sees the
    // player with its gun loaded (`shot_delay` 0): from near, the shots are on
    // the player before a step can take it out of their way. The bot keeps
    // its walk out of a loaded rat's near reach and comes closer only while
    // the rat reloads.
    static constexpr double kRatReach = 80;
    void DungeonKeepOff(const Sight& s, Point& goal) {
        for (CInstance* e : s.enemies) {
            if (e->objectIndex != kEnemy || !script::Eq(script::Get(e, var::enemy_bullet), game::object::o_rat_bullet) ||
                !script::Eq(script::Get(e, var::shot_delay), 0))
                continue;
            const Point r = At(e);
            const double d = Distance(goal, r);
            if (d >= kRatReach) continue;
            // Out along the rat's line to the goal, or the nearest free way round it.
            const double from = d < 1 ? 0 : CrMath_Atan2(goal.y - r.y, goal.x - r.x);
            for (int32_t k = 0; k < 16; ++k) {
                const double a = from + (k % 2 ? 1 : -1) * ((k + 1) / 2) * M_PI / 8;
                const Point q = {r.x + kRatReach * CrMath_Cos(a), r.y + kRatReach * CrMath_Sin(a)};
                if (grid_.FreeAt(q) && !grid_.OnHazard(q)) {
                    goal = q;
                    break;
                }
            }
        }
    }

    // The dungeon's boss never moves from over its hole in the arena's
    // middle; it can be hurt only while up out of it. Up, it spits a fan of
    // three lumps at the player that bounce off the walls, turning on the
    // player at each bounce, and it sucks the player toward itself (its touch
    // hurts); down, tails break out of the floor and throw out walkers. The
    // bot stands well out on one side of it, nearer the wall than the boss:
    // the fan's lumps are far apart by the time they get there, a lump
    // turned at a wall comes from one side only, and the pull has far to
    // drag it before the boss's body is near. It fires at the boss
    // while it is up, else at a tail that is up (a tail killed sooner ends
    // the eruption sooner and throws out no walkers), else at a walker
    // coming close; it keeps off the tails' ground, and counts on the pull
    // while the boss sucks.
    static constexpr double kBossSide = 150, kBossNear = 60, kTailGap = 40;
    bool DungeonBoss(const Sight& s, Point me, CInstance* boss, Point& goal) {
        using script::Eq;
        using script::Get;
        const Point b = At(boss);
        // (A walker coming close goes first: its touch hurts.)
        CInstance* aim = nullptr;
        for (CInstance* e : s.enemies)
            if (e->objectIndex == kEnemy && Distance(me, At(e)) < 70 && grid_.ClearShot(me, At(e)) &&
                (!aim || Distance(me, At(e)) < Distance(me, At(aim))))
                aim = e;
        if (!aim && boss->IsVisible() && Eq(Get(boss, var::can_take_damage), 1)) aim = boss;
        for (CInstance* e : s.enemies)
            if (!aim && e->objectIndex == kDungeonTail && Eq(Get(e, var::can_take_damage), 1) &&
                grid_.ClearShot(me, Middle(e)))
                aim = e;
        if (!aim)
            for (CInstance* e : s.enemies)
                if (e->objectIndex == kEnemy && Distance(me, At(e)) < 110 && grid_.ClearShot(me, At(e)) &&
                    (!aim || Distance(me, At(e)) < Distance(me, At(aim))))
                    aim = e;
        Aim(aim && aim != boss && aim->objectIndex == kEnemy ? At(aim) : Middle(aim ? aim : boss));
        if (const double d = Distance(me, b); Eq(Get(boss, var::can_suck), 1) && d > 1)
            drift_ = {(b.x - me.x) / d, (b.y - me.y) / d};
        if (side_ == 0) side_ = me.x < b.x ? -1 : 1;
        // A gun of short reach: while the boss is up and keeps its lives
        // under fire for a second and a half, the spot comes nearer.
        const double lives = Get(boss, var::boss_lives);
        if (aim != boss || lives != bossLives_) {
            bossLives_ = lives;
            bossHurtAt_ = frame_;
        } else if (frame_ - bossHurtAt_ > 90) {
            bossSide_ = std::max(kBossNear, bossSide_ - 15);
            bossHurtAt_ = frame_;
        }
        Point spot = {b.x + side_ * bossSide_, b.y};
        // A tail's ground near the spot (the tail rises there): above or below it.
        for (int32_t id : gameharness::LiveInstances(kDungeonTail))
            if (CInstance* t = InstanceHash::Find(id); t && Distance(At(t), spot) < kTailGap)
                spot.y = At(t).y < b.y ? At(t).y + kTailGap + 4 : At(t).y - kTailGap - 4;
        goal = spot;
        if (!grid_.FreeAt(spot))
            for (double r = 8; r <= 48 && !grid_.FreeAt(goal); r += 8)
                for (int32_t k = 0; k < 8; ++k) {
                    const Point q = {spot.x + r * CrMath_Cos(k * M_PI / 4), spot.y + r * CrMath_Sin(k * M_PI / 4)};
                    if (grid_.FreeAt(q)) {
                        goal = q;
                        break;
                    }
                }
        // A tail up near by: a step away from it.
        for (int32_t id : gameharness::LiveInstances(kDungeonTail))
            if (CInstance* t = InstanceHash::Find(id); t && t->IsVisible() && Distance(me, At(t)) < 36) {
                const Point p = At(t);
                const double dist = std::max(Distance(me, p), 1.0);
                goal = {me.x + (me.x - p.x) / dist * 40, me.y + (me.y - p.y) / dist * 40};
            }
        return true;
    }
    double side_ = 0;  // the side of the dungeon's boss the bot keeps to: -1 left, 1 right
    double bossSide_ = kBossSide;  // how far to that side
    double bossLives_ = -1;  // the boss's lives when last seen hurt, and when
    int32_t bossHurtAt_ = 0;

    // The graveyard's, the red forest's, the lake's and the dungeon's bosses:
    // the bot keeps to a ring round the boss's spot (out of the graveyard
    // boss's reach where it stands, out of the crystals' reach, off the mud
    // that is not a puddle, out of the hole's pull), walking along it and
    // turning back now and then so that a rock's shadow falls behind it,
    // and shoots the boss when it can be hurt, else a tail that is up, else
    // a walker close by. It steps away from a falling rock's shadow, a tail,
    // and a boss charging at it.
    // False when no such boss is in the level. (The dungeon's boss is fought
    // from a spot of its own: DungeonBoss.)
    bool LaterBoss(const Sight& s, Point me, Point& goal) {
        using script::Eq;
        using script::Get;
        CInstance* main = nullptr;
        for (int32_t object : {kRedForestBoss, kLakeBoss, kDungeonBoss, kGraveyardBoss})
            for (int32_t id : gameharness::LiveInstances(object))
                if (CInstance* b = InstanceHash::Find(id)) main = b;
        if (!main) return false;
        const int32_t kind = main->objectIndex;
        if (kind == kDungeonBoss) return DungeonBoss(s, me, main, goal);
        // What to shoot.
        CInstance* aim = nullptr;
        if (main->IsVisible() && Eq(Get(main, var::can_take_damage), 1)) aim = main;
        for (CInstance* e : s.enemies)
            if (!aim && e->objectIndex == kDungeonTail && grid_.ClearShot(me, Middle(e))) aim = e;
        if (!aim)
            for (CInstance* e : s.enemies)
                if (e->objectIndex == kEnemy && Distance(me, At(e)) < 110 && grid_.ClearShot(me, At(e))) {
                    aim = e;
                    break;
                }
        if (!aim) aim = main;
        Aim(aim == main ? Middle(main) : At(aim));
        // The ring: round the boss where it stands (the lake's round its mud,
        // the dungeon's round its hole).
        Point centre = At(main);
        double radius = 150, squash = 1;
        if (kind == kGraveyardBoss) {
            radius = 110;
        } else if (kind == kRedForestBoss) {
            radius = 75;  // its floor is small: the crystals are dodged
        } else if (kind == kLakeBoss) {
            // (An oval between the mud and the walls: a charge pins a player
            // against a wall.)
            radius = 76;
            squash = 0.78;
            for (int32_t id : gameharness::LiveInstances(game::object::o_driedoutlake_boss_mud))
                if (CInstance* m = InstanceHash::Find(id)) centre = At(m);
        }
        if (frame_ - turnAt_ > 150) {
            turnAt_ = frame_;
            turn_ = -turn_;
        }
        const double at = CrMath_Atan2(me.y - centre.y, me.x - centre.x);
        goal = me;
        // (The red forest's boss stands on a block: the shot is to its box's
        // edge on the bot's side.)
        const Point mid = Middle(main);
        const auto seen = [&](Point q) {
            const double d = std::max(Distance(q, mid), 1.0), in = kind == kRedForestBoss ? std::min(18.0, d) : 0;
            return grid_.ClearShot(q, {mid.x + (q.x - mid.x) * in / d, mid.y + (q.y - mid.y) * in / d});
        };
        for (int32_t k = 0; k < 24; ++k) {
            // Along the ring first, then ever farther round it either way.
            const double step = (k % 2 ? -1 : 1) * ((k + 1) / 2) * M_PI / 12;
            const double a = at + turn_ * 0.35 + step;
            const Point q = {centre.x + radius * CrMath_Cos(a), centre.y + radius * squash * CrMath_Sin(a)};
            if (grid_.FreeAt(q) && !grid_.OnHazard(q) && seen(q)) {
                goal = q;
                break;
            }
        }
        if (kind == kRedForestBoss) ForestWarden(main, me, goal);
        // A rock falls where its shadow is; a tail hurts at a touch.
        for (int32_t object : {int32_t(game::object::o_redforest_boss_projectile_shadow), kDungeonTail})
            for (int32_t id : gameharness::LiveInstances(object))
                if (CInstance* d = InstanceHash::Find(id)) {
                    const Point p = At(d);
                    const double dist = Distance(me, p);
                    if (dist > 36 || (object == kDungeonTail && !d->IsVisible())) continue;
                    const double ux = dist < 1 ? 1 : (me.x - p.x) / dist, uy = dist < 1 ? 0 : (me.y - p.y) / dist;
                    goal = {me.x + ux * 40, me.y + uy * 40};
                }
        // The lake's boss charging or the graveyard's rolling this way: a
        // step across its way.
        const Point b = At(main);
        // (The graveyard's rolls on, bouncing, from farther.)
        if ((kind == kLakeBoss || kind == kGraveyardBoss) && seenBoss_) {
            const double vx = b.x - lastBoss_.x, vy = b.y - lastBoss_.y, v = CrMath_Hypot(vx, vy);
            const double d = Distance(me, b);
            if (v > 1.2 && d < (kind == kGraveyardBoss ? 120 : 90) && (me.x - b.x) * vx + (me.y - b.y) * vy > 0) {
                const double side = (me.x - b.x) * -vy + (me.y - b.y) * vx >= 0 ? 1 : -1;
                goal = {me.x - vy / v * side * 40, me.y + vx / v * side * 40};
            }
        }
        if (kind == kLakeBoss) LakeBossCharge(s.me, main, goal);
        lastBoss_ = b;
        seenBoss_ = true;
        return true;
    }
    // --- The dried-out lake ---
    // The lake's boss charges in a straight line at the spot its player
    // stood on when the charge was set up, runs 10 to 20 pixels past it and
    // brakes; it does not steer, and the next charge is set up, at the
    // player afresh, where this one stops. The bot keeps out of the way the
    // charge will run (from the boss to its end, the boss's width and its
    // own apart), leaving it by the nearer side and keeping to that side for
    // the whole charge (a bot that turns back halfway is caught), off the
    // mud puddles that halve its speed, and far from where the charge will
    // stop: a charge set up close by comes before a player can step aside.
    void LakeBossCharge(CInstance* player, CInstance* boss, Point& goal) {
        using script::Get;
        const Point me = At(player);
        const bool out = script::Eq(Get(boss, var::state), 732);
        const bool charging = out && !script::Gt(Get(boss, var::attack_wait), 0);
        const double dir = Get(boss, var::dir) * M_PI / 180, spd = Get(boss, var::spd);
        const double vx = CrMath_Cos(dir), vy = -CrMath_Sin(dir);
        // The boxes touch: the way runs between their middles, as wide
        // across as both boxes together measure across it, and a margin.
        const Point mid = Middle(player), b = Middle(boss);
        const Point lift = {mid.x - me.x, mid.y - me.y};
        const InstanceBBox &pb = player->bbox, &bb = boss->bbox;
        const double half = (bb.right - bb.left + pb.right - pb.left) / 2.0 * std::fabs(vy) +
                            (bb.bottom - bb.top + pb.bottom - pb.top) / 2.0 * std::fabs(vx) + 8;
        double ahead = 0;
        if (charging) {
            const double run = std::max(0.0, Get(boss, var::dist) - Distance({Get(boss, var::start_x), Get(boss, var::start_y)}, b));
            const double top = std::max(spd, 3.4);
            ahead = (script::Eq(Get(boss, var::slow_down), 1) ? 0 : run) + top * top / 0.4 + 12;
        }
        // Where the charge stops: at its end, or short of the wall it meets.
        Point stop = b;
        if (charging)
            for (double t = 0; t <= ahead - 12; t += 4) {
                const Point q = {b.x + vx * t, b.y + vy * t};
                if (grid_.WallAt(q)) break;
                stop = q;
            }
        // Across the way, signed (which side of it a spot lies on).
        const auto across = [&](Point q) { return (q.x + lift.x - b.x) * -vy + (q.y + lift.y - b.y) * vx; };
        // How deep a spot lies in the charge's way (0 outside it).
        const auto inWay = [&](Point q) {
            if (!charging) return 0.0;
            q = {q.x + lift.x, q.y + lift.y};
            const double along = (q.x - b.x) * vx + (q.y - b.y) * vy;
            const double off = std::fabs((q.x - b.x) * -vy + (q.y - b.y) * vx);
            if (along < -half || along > ahead + half || off > half) return 0.0;
            return half - off + 1;
        };
        // A straight walk from the bot to q (the floor beyond a wall is no
        // way; from the mud, across it).
        const bool mired = grid_.OnHazard(me);
        const auto walkable = [&](Point q) {
            const double r = Distance(me, q);
            for (double t = 4; t <= r; t += 4) {
                const Point on = {me.x + (q.x - me.x) * t / r, me.y + (q.y - me.y) * t / r};
                if (!grid_.FreeAt(on) || (!mired && grid_.OnHazard(on))) return false;
            }
            return true;
        };
        // A new charge: the side to leave its way by, the nearer one a walk reaches.
        const double key = Get(boss, var::start_x) * 1000 + Get(boss, var::start_y) + dir;
        if (!charging) {
            lakeSide_ = 0;
        } else if (key != lakeCharge_ || (lakeSide_ == 0 && inWay(me) > 0)) {
            lakeCharge_ = key;
            lakeSide_ = 0;
            if (inWay(me) > 0) {
                const double a = across(me);
                double best = 1e18;
                for (double side : {1.0, -1.0}) {
                    const double need = half - side * a + 6;
                    const Point q = {me.x - vy * side * need, me.y + vx * side * need};
                    // (A step that ends against a wall, into the top
                    // wall's notches, leaves no room for the next charge.)
                    const Point on = {me.x - vy * side * (need + 16), me.y + vx * side * (need + 16)};
                    const double cost = need + (walkable(q) ? 0 : 1000) + (grid_.FreeAt(on) ? 0 : 30);
                    if (cost < best) {
                        best = cost;
                        lakeSide_ = side;
                    }
                }
            }
        }
        const auto inMud = [](Point q) {
            for (int32_t id : gameharness::LiveInstances(game::object::o_mud_puddle))
                if (CInstance* m = InstanceHash::Find(id)) {
                    m->RefreshBoundingBox();
                    const InstanceBBox& r = m->bbox;
                    if (q.x + 6 >= r.left && q.x - 6 <= r.right && q.y + 2 >= r.top && q.y - 2 <= r.bottom) return true;
                }
            return false;
        };
        // In the way: straight across it on the side chosen, while a walk
        // that way is free (a bot that picks its spot afresh each frame
        // wavers between the sides and is caught).
        if (lakeSide_ != 0 && inWay(me) > 0) {
            const double need = half - lakeSide_ * across(me) + 6;
            for (double reach : {std::max(need, 24.0), std::max(need * 0.6, 16.0)}) {
                const Point q = {me.x - vy * lakeSide_ * reach, me.y + vx * lakeSide_ * reach};
                if (walkable(q)) {
                    goal = q;
                    lakeHeld_ = frame_;
                    return;
                }
            }
        }
        // Out of the pool the boss's next charge starts where this one stops.
        const Point from = out ? stop : b;
        const double keep = out ? 80 : 70;
        // Floor on both sides of the way a charge from there to q would
        // run: a spot with a wall across that way (the top wall's notches)
        // leaves no side to step to.
        const auto sideRoom = [&](Point q) {
            const double d = std::max(Distance(q, from), 1.0), px = -(q.y - from.y) / d, py = (q.x - from.x) / d;
            int32_t n = 0;
            for (double t : {12.0, 24.0, 36.0})
                n += grid_.FreeAt({q.x + px * t, q.y + py * t}) + grid_.FreeAt({q.x - px * t, q.y - py * t});
            return n;
        };
        if (!mired && inWay(me) == 0 && inWay(goal) == 0 && Distance(me, from) > keep && Distance(goal, from) > keep &&
            !inMud(goal) && sideRoom(goal) >= 4)
            return;
        double best = 1e18;
        Point pick = goal;
        for (double r : {12.0, 24.0, 40.0, 60.0})
            for (int32_t k = 0; k < 16; ++k) {
                const Point q = {me.x + r * CrMath_Cos(k * M_PI / 8), me.y + r * CrMath_Sin(k * M_PI / 8)};
                if (!walkable(q)) continue;
                // Room to step aside there: a spot against a wall is a trap.
                int32_t room = 0;
                for (int32_t j = 0; j < 8; ++j)
                    room += grid_.FreeAt({q.x + 28 * CrMath_Cos(j * M_PI / 4), q.y + 28 * CrMath_Sin(j * M_PI / 4)});
                // Out of the way first, soonest, on the side chosen; then off
                // the mud, with room, far from where the next charge starts.
                const bool wrongSide = lakeSide_ != 0 && inWay(me) > 0 && across(q) * lakeSide_ < across(me) * lakeSide_;
                const double cost = inWay(q) * 1000 + (inWay(me) > 0 ? r * 4 : 0) + (wrongSide ? 800 : 0) +
                                    (inMud(q) ? 300 : 0) + (grid_.OnHazard(q) ? 600 : 0) + (8 - room) * 30 +
                                    (6 - sideRoom(q)) * 15 -
                                    std::min(Distance(q, from), 110.0) * 1.5 + Distance(q, goal) * 0.2;
                if (cost < best) {
                    best = cost;
                    pick = q;
                }
            }
        goal = pick;
        lakeHeld_ = frame_;
    }
    double lakeCharge_ = -1, lakeSide_ = 0;  // the charge last dodged, and the side of its way kept to
    int32_t lakeHeld_ = -1;  // the frame the charge's dodge chose the goal
    // The lake's dart thrower (enemy kind 15) aims at where its player
    // stands, and its dart flies too fast to be stepped from at close
    // range: a bot that would stand and shoot with one in sight walks to
    // and fro across the thrower's line instead, turning every so often
    // and at a wall. While a thrower or a pinky (kind 16) in sight winds up
    // its throw (kind 15 shows its aiming line), the bot walks across that
    // line whatever it was going for, and turns no more in the last frames
    // before the throw: a shot aimed where a walking player stood misses.
    void LakeStrafe(const Sight& s, Point me, Point& goal) {
        if (unarmed) return;
        using script::Eq;
        using script::Get;
        CInstance* thrower = nullptr;
        double soon = 1e9;  // frames to the next throw of one winding up
        for (CInstance* e : s.enemies) {
            if (e->objectIndex != kEnemy || !script::Gt(Get(e, var::enemy_lives), 0)) continue;
            const bool dart = Eq(Get(e, var::enemy_type), 15), bomb = Eq(Get(e, var::enemy_type), 16);
            if (!dart && !bomb) continue;
            const double d = Distance(me, At(e));
            if (d > 220 || !grid_.ClearShot(me, At(e))) continue;
            const bool winding = Eq(Get(e, var::state), game::row::EnemyAttackState) && Eq(Get(e, var::attack_now), 0) &&
                                 Eq(Get(e, var::attack_wait), 0) && script::Gt(Get(e, var::delta_alarm, 7), 0);
            const double left = winding ? Get(e, var::delta_alarm, 7) / std::max(script::GetGlobal(var::dtr), 0.1) : 1e9;
            if (winding && left < soon) {
                soon = left;
                thrower = e;
            } else if (soon > 1e8 && dart && (!thrower || d < Distance(me, At(thrower)))) {
                thrower = e;
            }
        }
        if (!thrower || (soon > 1e8 && Distance(me, goal) > 3)) return;
        const Point t = At(thrower);
        const double d = std::max(Distance(me, t), 1.0);
        if (frame_ - strafeAt_ > 45 && soon > 24) {
            strafeAt_ = frame_;
            strafeSide_ = -strafeSide_;
        }
        for (int32_t tries = 0; tries < 2; ++tries) {
            const Point q = {me.x - (me.y - t.y) / d * strafeSide_ * 24, me.y + (me.x - t.x) / d * strafeSide_ * 24};
            if (grid_.FreeAt(q) && !grid_.OnHazard(q) && grid_.FreeAt({(me.x + q.x) / 2, (me.y + q.y) / 2})) {
                goal = q;
                return;
            }
            strafeSide_ = -strafeSide_;
            strafeAt_ = frame_;
        }
    }
    int32_t strafeAt_ = 0;
    double strafeSide_ = 1;

    // --- The red forest ---------------------------------------------------
    bool Forest() const { return script::Eq(script::GetGlobal(var::world_number), 2); }
    // The creeper (enemy kind 12) sits still and can be hurt only while it
    // lunges, and it lunges only at a player within 100 pixels in its sight:
    // shots at it before push it off and nothing more. So the bot walks to
    // a spot in its sight some 60 pixels off, holds fire till it lunges, then shoots it
    // while backing away at an angle (each lunge ends where the player stood
    // when it was aimed). Other foes in the open come first. False when no
    // creeper is the one to deal with.
    bool ForestCreeper(const Sight& s, Point me, CInstance*& target, Point& goal, bool& fire) {
        using script::Eq;
        using script::Get;
        if (!Forest() || s.clear) return false;
        const auto creeper = [](CInstance* e) { return e->objectIndex == kEnemy && Eq(Get(e, var::enemy_type), 12); };
        const auto hurtable = [](CInstance* e) { return Eq(Get(e, var::can_take_damage), 1); };
        // (A foe that holds its place, in a clear line, is no foe in the
        // open here: the clear does not wait for it, and giving way to it
        // each time the walk to a creeper's spot opens a line to it turned
        // that walk back to what lies on the floor, and round again.)
        const bool standing = target && target->objectIndex == kEnemyStatic;
        if (target && !standing && !creeper(target)) return false;
        CInstance* c = target && !standing && hurtable(target) ? target : nullptr;
        if (!c) {
            // A calm creeper waits: another foe in the open first, else the
            // nearest foe, the creeper only when it is that one.
            for (CInstance* e : s.enemies)
                if (!creeper(e) && grid_.ClearShot(me, At(e))) {
                    target = e;
                    Aim(At(e));
                    return false;
                }
            CInstance* near = Nearest(s.enemies, me);
            if (!near) return false;
            if (!creeper(near)) {
                if (!target || standing) return false;
                target = nullptr;
                goal = At(near);
                fire = false;
                return true;
            }
            c = near;
        }
        target = c;
        const Point p = At(c);
        const double d = std::max(Distance(me, p), 1.0);
        Aim(p);
        fire = hurtable(c) && grid_.ClearShot(me, p);
        if (!hurtable(c)) {
            // To a spot 45 to 80 pixels off it that it can see from its
            // middle (a shot wants a wider way), then still till it comes.
            const auto sees = [&](Point q) {
                const double n = std::max(Distance(q, p), 1.0);
                for (double t = 0; t <= n; t += 2)
                    if (grid_.WallAt({q.x + (p.x - q.x) * t / n, q.y + (p.y - q.y) * t / n})) return false;
                return true;
            };
            // (A spot waited at for some seconds with the creeper still calm
            // is one it does not see from, whatever the grid says: another.)
            if (Distance(me, creeperWait_) > 8) {
                creeperWait_ = me;
                creeperWaitFrom_ = frame_;
            }
            if (frame_ - creeperWaitFrom_ > kCreeperWait) {
                creeperBad_ = creeperWait_;
                creeperBadSet_ = true;
            }
            const auto waitedOut = [&](Point q) { return creeperBadSet_ && Distance(q, creeperBad_) < 24; };
            if (d >= 45 && d <= 80 && sees(me) && !waitedOut(me)) {
                goal = me;
                return true;
            }
            goal = p;
            double best = 1e18;
            for (double r : {60.0, 72.0})
                for (int32_t k = 0; k < 16; ++k) {
                    const Point q = {p.x + r * CrMath_Cos(k * M_PI / 8), p.y + r * CrMath_Sin(k * M_PI / 8)};
                    if (waitedOut(q)) continue;
                    if (const double cost = Distance(me, q); cost < best && grid_.FreeAt(q) && !grid_.OnHazard(q) && sees(q)) {
                        best = cost;
                        goal = q;
                    }
                }
            return true;
        }
        // Lunging or hurt: away from it, turned aside, where the floor allows.
        goal = me;
        if (!Eq(Get(c, var::state), game::row::EnemyAttackState) && d > 40) return true;
        const double away = CrMath_Atan2(me.y - p.y, me.x - p.x);
        for (double turn : {0.9, -0.9, 0.4, -0.4, 1.5, -1.5, 0.0, 2.2, -2.2}) {
            const double a = away + turn * (creeperTurn_ ? 1 : -1);
            const Point q = {me.x + 36 * CrMath_Cos(a), me.y + 36 * CrMath_Sin(a)};
            const Point half = {me.x + 18 * CrMath_Cos(a), me.y + 18 * CrMath_Sin(a)};
            if (grid_.FreeAt(q) && grid_.FreeAt(half) && !grid_.OnHazard(q)) {
                goal = q;
                if (turn < 0) creeperTurn_ = !creeperTurn_;
                break;
            }
        }
        return true;
    }
    bool creeperTurn_ = true;
    // The warden's crystals lie on five lines 72 degrees apart, from next to
    // it to some 115 pixels out, and spin round it together: no spot of its
    // small floor is out of their reach, but the middle between two lines
    // is. So from the wind-up on (the lines are laid out then, unseen) the
    // bot keeps to the middle of the gap it stands in (while the crystals
    // are hidden, the nearest), a little ahead of the spin, some 66 pixels
    // off the boss.
    void ForestWarden(CInstance* boss, Point me, Point& goal) {
        using script::Eq;
        using script::Get;
        if (!Eq(Get(boss, var::attack_type), 0) || !Eq(Get(boss, var::attack_type_selected), 1) ||
            Eq(Get(boss, var::attack_end), 1))
            return;
        const Point o = At(boss);
        const auto dirTo = [&](Point p) { return CrMath_Atan2(-(p.y - o.y), p.x - o.x) * 180 / M_PI; };
        wardenAngles_.clear();
        double spin = 0;
        for (int32_t id : gameharness::LiveInstances(game::object::o_redforest_boss_crystal))
            if (CInstance* c = InstanceHash::Find(id); c && c->IsVisible() && Distance(At(c), o) > 24) {
                wardenAngles_.push_back(dirTo(At(c)));
                if (Eq(Get(c, var::set_pos), 1)) spin = Get(boss, var::crystal_angle_spd) * Get(c, var::angle_dir);
            }
        const bool seen = !wardenAngles_.empty();
        if (!seen)
            for (int32_t i = 0; i < 5; ++i) wardenAngles_.push_back(Get(boss, var::line_angle, i));
        for (double& a : wardenAngles_) a = std::fmod(std::fmod(a, 360) + 360, 360);
        std::sort(wardenAngles_.begin(), wardenAngles_.end());
        // The gaps between neighbouring angles: the bot's own when it is a
        // wide one, else the nearest wide one.
        const double mine = std::fmod(dirTo(me) + 360, 360);
        double best = 1e9, middle = mine;
        const size_t n = wardenAngles_.size();
        for (size_t k = 0; k < n; ++k) {
            const double from = wardenAngles_[k], to = k + 1 < n ? wardenAngles_[k + 1] : wardenAngles_[0] + 360;
            if (to - from < 36) continue;
            const double rel = std::fmod(mine - from + 720, 360);
            const double off = rel <= to - from ? 0 : std::min(rel - (to - from), 360 - rel);
            if (off + (seen ? 0 : std::fabs(rel - (to - from) / 2) / 100) < best) {
                best = off + (seen ? 0 : std::fabs(rel - (to - from) / 2) / 100);
                middle = (from + to) / 2;
            }
        }
        const double a = (middle + spin * 14) * M_PI / 180;
        for (double r : {66.0, 58.0, 74.0, 50.0, 82.0}) {
            const Point q = {o.x + r * CrMath_Cos(a), o.y - r * CrMath_Sin(a)};
            if (grid_.FreeAt(q) && !grid_.OnHazard(q)) {
                goal = q;
                return;
            }
        }
    }
    std::vector<double> wardenAngles_;
    // How many steps ahead the forest boss's shots are followed.
    static constexpr int32_t kAhead = 32;
    // Every shot in flight near the bot, and the fan a hurt scarlet (kind 6)
    // fires back along the way the shot that hurt it came when its hurt look
    // ends, are followed a second ahead; the walk's keys are kept when no
    // shot meets the player's box on that way, else the keys (one of the
    // eight ways or none) whose way meets none, or meets one latest, nearest
    // the walk's own way.
    void ForestDodge(const Sight& s, Point me, std::vector<int32_t>& keys) {
        using script::Eq;
        using script::Get;
        if (!Eq(Get(s.me, var::invincible), 0)) return;
        forestShots_.clear();
        // `reach`: how near its middle comes to the player's box (or, with
        // `feet`, to the player's origin) when it hurts; `life`: its steps left.
        const auto add = [&](Point p, double dir, double spd, double reach = 5, int32_t life = kAhead, bool feet = false) {
            const double vx = CrMath_Cos(dir * M_PI / 180) * spd, vy = -CrMath_Sin(dir * M_PI / 180) * spd;
            // Coming nearer within the second, or near already.
            const double cx = me.x - p.x, cy = me.y - p.y;
            const double t = std::clamp((cx * vx + cy * vy) / std::max(spd * spd, 0.01), 0.0, double(kAhead));
            if (CrMath_Hypot(p.x + vx * t - me.x, p.y + vy * t - me.y) > 70) return;
            forestShots_.push_back({p, {vx, vy}, reach, life, feet});
        };
        // A lunging creeper goes on to the end of its lunge; a caster's
        // strike point creeps at the player.
        for (CInstance* e : s.enemies)
            if (e->objectIndex == kEnemy && Eq(Get(e, var::enemy_type), 12) && Eq(Get(e, var::attack_now), 1) &&
                Eq(Get(e, var::stop_moving), 0)) {
                const double done = Distance(At(e), {Get(e, var::a_start_x), Get(e, var::a_start_y)});
                const double spd = std::max(Get(e, var::enemy_attack_spd), 0.5);
                add(At(e), Get(e, var::dir), spd, 9, int32_t((Get(e, var::a_dist) - done) / spd) + 1);
            }
        for (CInstance* e : s.standing)
            if (Eq(Get(e, var::enemy_type), 2) && Eq(Get(e, var::attack_now), 1)) {
                const Point at = {Get(e, var::attack_x), Get(e, var::attack_y)};
                add(at, CrMath_Atan2(-(me.y - at.y), me.x - at.x) * 180 / M_PI, 0.8, 13, kAhead, true);
            }
        for (int32_t object : kShotsByDir)
            for (int32_t id : gameharness::LiveInstances(object))
                if (CInstance* b = InstanceHash::Find(id); b && Distance(me, At(b)) < 160)
                    add(At(b), Get(b, var::dir), Get(b, var::spd));
        for (CInstance* e : s.enemies)
            if (e->objectIndex == kEnemy && Eq(Get(e, var::enemy_type), 6) && Eq(Get(e, var::state), game::row::EnemyHitState) &&
                Distance(me, At(e)) < 160) {
                const double dir = Get(e, var::knockoff_dir_old);
                for (double off : {-20.0, -20.0 / 3, 20.0 / 3}) add(At(e), dir + off, 3);
            }
        // So does a hurt crystal snail (kind 4): its ring of eight.
        for (CInstance* e : s.enemies)
            if (e->objectIndex == kEnemy && Eq(Get(e, var::enemy_type), 4) && Eq(Get(e, var::state), game::row::EnemyHitState) &&
                Distance(me, At(e)) < 120)
                for (int32_t k = 0; k < 8; ++k) add(At(e), Get(e, var::knockoff_dir_old) - 180 + 45 * k, 2);
        // A rock's shadow creeps after the player, and the rock lands on it.
        for (int32_t id : gameharness::LiveInstances(game::object::o_redforest_boss_projectile_shadow))
            if (CInstance* d = InstanceHash::Find(id); d && Distance(me, At(d)) < 90) {
                const Point at = At(d);
                add(at, CrMath_Atan2(-(me.y - at.y), me.x - at.x) * 180 / M_PI, Distance(me, at) < 30 ? 1.07 : 1.6, 14, kAhead, true);
            }
        // The boss's crystals fly out, spin round it and come back: each is
        // taken on from its last step (its turn and its pace out or in).
        std::map<int32_t, Point> crystals;
        CInstance* boss = Find(script::GetGlobal(var::boss_id));
        for (int32_t id : boss ? gameharness::LiveInstances(game::object::o_redforest_boss_crystal) : std::vector<int32_t>{})
            if (CInstance* c = InstanceHash::Find(id); c && c->IsVisible()) {
                const Point p = At(c), o = At(boss);
                crystals[id] = p;
                const auto last = crystalsAt_.find(id);
                if (last == crystalsAt_.end() || Distance(me, p) > 100) continue;
                const double r = Distance(p, o), r0 = Distance(last->second, o);
                const double turn = std::remainder(CrMath_Atan2(p.y - o.y, p.x - o.x) - CrMath_Atan2(last->second.y - o.y, last->second.x - o.x), 2 * M_PI);
                forestShots_.push_back({p, {r - r0, turn}, 5, kAhead, false, o});
            }
        crystalsAt_ = std::move(crystals);
        if (forestShots_.empty()) return;
        const int32_t right = int32_t(script::GetGlobal(var::bind_key_right)), left = int32_t(script::GetGlobal(var::bind_key_left));
        const int32_t down = int32_t(script::GetGlobal(var::bind_key_down)), up = int32_t(script::GetGlobal(var::bind_key_up));
        const Point v0 = {Get(s.me, var::player_speed_x), Get(s.me, var::player_speed_y)};
        // The first step a shot meets the player walking with these inputs; kAhead + 1: none.
        const auto meets = [&](int32_t ix, int32_t iy, Point& end) {
            Point q = me, v = v0;
            const double len = CrMath_Hypot(ix, iy), speed = Get(s.me, var::player_speed);
            for (int32_t t = 1; t <= kAhead; ++t) {
                const int32_t in[2] = {ix, iy};
                double* vel[2] = {&v.x, &v.y};
                for (int32_t k = 0; k < 2; ++k) {
                    double& w = *vel[k];
                    if (in[k] != 0) {
                        const double cap = speed * in[k] / len, next = w + in[k] * 0.4;
                        w = std::fabs(next) < std::fabs(cap) ? next : cap;
                    } else {
                        w = w > 0 ? std::max(w - 0.15, 0.0) : std::min(w + 0.15, 0.0);
                    }
                }
                if (grid_.FreeAt({q.x + v.x, q.y})) q.x += v.x;
                if (grid_.FreeAt({q.x, q.y + v.y})) q.y += v.y;
                for (const ForestShot& f : forestShots_) {
                    const double r = f.reach;
                    Point b = {f.p.x + f.v.x * std::min(t, f.life), f.p.y + f.v.y * std::min(t, f.life)};
                    if (f.round) {
                        const double a = CrMath_Atan2(f.p.y - f.o.y, f.p.x - f.o.x) + f.v.y * t;
                        const double rr = std::max(Distance(f.p, f.o) + f.v.x * t, 0.0);
                        b = {f.o.x + rr * CrMath_Cos(a), f.o.y + rr * CrMath_Sin(a)};
                    }
                    const bool meet = f.feet ? Distance(b, q) < r
                                             : b.x > q.x - 6 - r && b.x < q.x + 5 + r && b.y > q.y - 8 - r && b.y < q.y + 5 + r;
                    // (A shot ends at the first wall on its way.)
                    if (meet && (f.feet || f.round || f.life < kAhead || grid_.ClearShot(f.p, b))) return t;
                }
            }
            end = q;
            return kAhead + 1;
        };
        int32_t wx = 0, wy = 0;
        for (int32_t k : keys) {
            wx += (k == right) - (k == left);
            wy += (k == down) - (k == up);
        }
        Point end;
        if (meets(wx, wy, end) > kAhead) return;
        int32_t best = -1, bx = 0, by = 0;
        double bestCost = 1e18;
        for (int32_t iy = -1; iy <= 1; ++iy)
            for (int32_t ix = -1; ix <= 1; ++ix) {
                const int32_t t = meets(ix, iy, end);
                // Later is better; then the walk's own way; then away from the walls.
                const double turn = (ix == wx && iy == wy) ? 0 : (ix * wx + iy * wy > 0 ? 1 : (ix || iy ? 2 : 1.5));
                const double cost = (kAhead + 1 - t) * 100 + turn * 10 + (grid_.FreeAt({end.x + 8 * ix, end.y + 8 * iy}) ? 0 : 5);
                if (cost < bestCost) {
                    bestCost = cost;
                    best = t;
                    bx = ix;
                    by = iy;
                }
            }
        if (best < 0) return;
        keys.clear();
        if (bx > 0) keys.push_back(right);
        if (bx < 0) keys.push_back(left);
        if (by > 0) keys.push_back(down);
        if (by < 0) keys.push_back(up);
    }
    struct ForestShot {
        Point p, v;  // where it is, its step
        double reach;
        int32_t life;
        bool feet;
        Point o;             // a crystal's: the boss it circles (v: its pace out, its turn)
        bool round = false;
        ForestShot(Point at, Point step, double r, int32_t l, bool f) : p(at), v(step), reach(r), life(l), feet(f) {}
        ForestShot(Point at, Point step, double r, int32_t l, bool f, Point c)
            : p(at), v(step), reach(r), life(l), feet(f), o(c), round(true) {}
    };
    std::vector<ForestShot> forestShots_;
    std::map<int32_t, Point> crystalsAt_;  // where each crystal was a step ago

    // Whether the dead dungeon boss's hole has thrown the walk back long
    // enough in this level to be kept off: a walk to what lies beyond it,
    // straight across, is shoved back every step and never gets there. A
    // walk it only shoves aside a few times keeps its way.
    static constexpr int32_t kHoleShoves = 120;
    bool HoleShoves(CInstance* me) {
        const double level = script::GetGlobal(var::world_number) * 1000 + script::GetGlobal(var::level_number) * 10 +
                             script::GetGlobal(var::level_location);
        if (level != holeLevel_) {
            holeLevel_ = level;
            holeShoves_ = 0;
        }
        if (holeShoves_ > kHoleShoves) return true;
        me->RefreshBoundingBox();
        const InstanceBBox& a = me->bbox;
        for (int32_t id : gameharness::LiveInstances(game::object::o_dungeon_boss_hole))
            if (CInstance* o = InstanceHash::Find(id); o && script::Eq(script::Get(o, var::boss_died), 1) &&
                                                       script::Eq(script::Get(o, var::push), 1) &&
                                                       script::Gt(script::Get(me, var::knockoff), 0)) {
                o->RefreshBoundingBox();
                const InstanceBBox& b = o->bbox;
                if (a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top) ++holeShoves_;
            }
        return holeShoves_ > kHoleShoves;
    }
    double holeLevel_ = -1;
    int32_t holeShoves_ = 0;

    // --- The graveyard ---------------------------------------------------
    // The bone king throws its bones straight out from where it stands: each
    // flies to a wall, sinks in and comes back along the same line, so that
    // line from the boss out to the wall stays deadly while the bone is out
    // (once it has turned, only the part between it and the boss). A roll
    // runs along the boss's heading. The bot holds a spot on a ring round
    // the boss off every such line, with a clear shot, and walks there by a
    // way that crosses none; otherwise it stands still, since the last bone
    // of a throw is aimed ahead of a player on the move. False when the boss
    // is not in the level.
    struct DangerLine {
        Point from, way;
        double length, width;
    };
    static constexpr Point kGraveyardArenaMiddle = {272, 192};  // where a roll turns to after a crash
    bool GraveyardBoss(Point me, Point& goal) {
        using script::Eq;
        using script::Get;
        CInstance* boss = nullptr;
        for (int32_t id : gameharness::LiveInstances(kGraveyardBoss)) boss = InstanceHash::Find(id);
        if (!boss) return false;
        const Point b = At(boss), aimAt = Middle(boss);
        Aim(aimAt);
        boneLines_.clear();
        for (int32_t id : gameharness::LiveInstances(game::object::o_graveyard_boss_bone))
            if (CInstance* bone = InstanceHash::Find(id)) {
                // (A bone on its way back flies on through the walls, past
                // where the boss has gone.)
                const Point p = At(bone);
                const double a = Get(bone, var::dir) * M_PI / 180, d = Eq(Get(bone, var::go_back), 1) ? 0 : Distance(b, p);
                const Point way = {CrMath_Cos(a), -CrMath_Sin(a)};
                boneLines_.push_back({{p.x - way.x * d, p.y - way.y * d}, way, 1e9, 22});
                // One on its way out turns back at the wall it meets, to the
                // boss: beside a wall that way back passes close.
                if (d > 0) {
                    double run = 0;
                    while (run < 600 && grid_.FreeAt({p.x + way.x * run, p.y + way.y * run})) run += 4;
                    const Point hit = {p.x + way.x * run, p.y + way.y * run};
                    if (const double back = Distance(hit, b); back > 1)
                        boneLines_.push_back({hit, {(b.x - hit.x) / back, (b.y - hit.y) / back}, back, 22});
                }
            }
        // (State 683 is its attack; attack kind 0 the bone throw, else the roll.)
        const bool rolling = Eq(Get(boss, var::state), 683) && !Eq(Get(boss, var::attack_type), 0);
        // A roll wedged on a wall's corner, both its ways (to the arena's
        // middle and to the player) meeting the wall: it goes on the player's
        // way once that is free, so the bot stands where it is, far off.
        if (!rolling || Distance(b, lastBoss_) > 0.3) rollingSince_ = frame_;
        lastBoss_ = b;
        const bool wedged = frame_ - rollingSince_ > 60;
        // (Its wall test: a circle of 10 pixels where its step would take it,
        // against the boxes of the walls, doors among them.)
        wallsNear_.clear();
        if (wedged)
            for (int32_t id : gameharness::LiveInstances(kLevelObject))
                if (CInstance* w = InstanceHash::Find(id)) {
                    w->RefreshBoundingBox();
                    if (Distance(Middle(w), b) < 80) wallsNear_.push_back(w->bbox);
                }
        const auto frees = [&](Point q) {
            const double d = std::max(Distance(b, q), 1.0);
            for (double t : {4.0, 8.0, 12.0}) {
                const Point c = {b.x + (q.x - b.x) / d * t, b.y + (q.y - b.y) / d * t};
                for (const InstanceBBox& w : wallsNear_) {
                    const double nx = std::clamp(c.x, double(w.left), double(w.right) + 1);
                    const double ny = std::clamp(c.y, double(w.top), double(w.bottom) + 1);
                    if (CrMath_Hypot(c.x - nx, c.y - ny) < 11) return false;
                }
            }
            return true;
        };
        // (A roll is met where the boss will be, at its top speed, till it
        // next meets a wall; walls lie farther than a second's roll seldom.)
        flying_.clear();
        landing_.clear();
        // Its way is a line to the wall ahead and on from there: the next leg
        // runs to the arena's middle (after a leg to the middle, at the
        // player as it stands then: a spot far from that crash is one a
        // side-step clears in time).
        Point crash = b;
        bool toPlayerNext = false;
        if (rolling && !wedged) {
            const double a = Get(boss, var::dir) * M_PI / 180;
            const Point way = {CrMath_Cos(a), -CrMath_Sin(a)};
            flying_.push_back({b, way, 1e9, Get(boss, var::roll_spd_max)});
            double run = 0;
            while (run < 600 && grid_.FreeAt({b.x + way.x * (run + 12), b.y + way.y * (run + 12)})) run += 4;
            crash = {b.x + way.x * run, b.y + way.y * run};
            boneLines_.push_back({b, way, run + 10, 30});
            toPlayerNext = !Eq(Get(boss, var::roll_to_center), 0) && Eq(Get(boss, var::attack_cycle), 1);
            const double cd = Distance(crash, kGraveyardArenaMiddle);
            if (!toPlayerNext && cd > 1)
                boneLines_.push_back({crash, {(kGraveyardArenaMiddle.x - crash.x) / cd, (kGraveyardArenaMiddle.y - crash.y) / cd}, 1e9, 26});
        }
        const auto danger = [&](Point q) {
            int32_t n = Distance(q, b) < (rolling ? 60 : 50);
            for (const DangerLine& l : boneLines_) {
                const double ahead = (q.x - l.from.x) * l.way.x + (q.y - l.from.y) * l.way.y;
                const double across = std::fabs((q.x - l.from.x) * -l.way.y + (q.y - l.from.y) * l.way.x);
                n += ahead > -14 && ahead < l.length && across < l.width;
            }
            return n;
        };
        // The lines a walk from here to q would cross.
        const auto crossed = [&](Point q) {
            int32_t n = 0;
            const double d = Distance(me, q);
            for (double t = 6; t < d; t += 6) n += danger({me.x + (q.x - me.x) * t / d, me.y + (q.y - me.y) * t / d});
            return n;
        };
        // (Spots are walked to straight: none behind a wall or a tomb.)
        const auto straight = [&](Point q) {
            const double d = Distance(me, q);
            for (double t = 8; t < d; t += 4)
                if (!grid_.FreeAt({me.x + (q.x - me.x) * t / d, me.y + (q.y - me.y) * t / d})) return false;
            return true;
        };
        // (A spot with a wall close by leaves a side-step only one way.)
        const auto hemmed = [&](Point q) {
            int32_t n = 0;
            for (int32_t k = 0; k < 8; ++k) n += !grid_.FreeAt({q.x + 34 * CrMath_Cos(k * M_PI / 4), q.y + 34 * CrMath_Sin(k * M_PI / 4)});
            return n;
        };
        const auto cost = [&](Point q) {
            if (!grid_.FreeAt(q) || grid_.OnHazard(q) || !straight(q)) return 1e18;
            const double r = Distance(q, b);
            return danger(q) * 1e5 + crossed(q) * 300.0 + Meets(me, q, 30) * 1e4 + Distance(me, q) + std::fabs(r - (wedged ? 150 : 115)) * 0.3 +
                   (toPlayerNext ? std::max(0.0, 130 - Distance(q, crash)) * 40 : 0) + hemmed(q) * 150.0 +
                   (grid_.ClearShot(q, aimAt) ? 0 : 120) + (wedged && !frees(q) ? 3000 : 0);
        };
        // The spot held keeps its place unless another is clearly better.
        double best = bossSpotHeld_ ? cost(bossSpot_) - 20 : 1e18;
        if (const double here = cost(me) - 10; here < best) {
            best = here;
            bossSpot_ = me;
        }
        const double from = CrMath_Atan2(me.y - b.y, me.x - b.x);
        for (double r : {std::clamp(Distance(me, b), 80.0, 150.0), 100.0, 125.0, 150.0})
            for (int32_t k = 0; k < 48; ++k) {
                const double a = from + (k % 2 ? 1 : -1) * ((k + 1) / 2) * M_PI / 24;
                const Point q = {b.x + r * CrMath_Cos(a), b.y + r * CrMath_Sin(a)};
                if (const double c = cost(q); c < best) {
                    best = c;
                    bossSpot_ = q;
                }
            }
        bossSpotHeld_ = best < 1e17;
        if (bossSpotHeld_) goal = bossSpot_;
        return true;
    }
    // A ghost a statue frees drifts a pixel a frame at the nearest creature
    // it sees (100 pixels, no wall between) and strikes it at 8; a fat fly
    // rams its player at 1.15 pixels a frame and bursts 50 pixels round
    // where it stops, 20 frames after. The player they come for walks off,
    // away from them, faster than they go (shooting on).
    void GraveyardFlee(const Sight& s, Point me, Point& goal) {
        fleeFrom_.clear();
        fleeAt_ = frame_;
        for (int32_t id : gameharness::LiveInstances(game::object::o_graveyard_ghost))
            if (CInstance* g = InstanceHash::Find(id)) {
                // (Only the one it goes for is struck; one just freed looks
                // for its first soon; one that has faded out goes for no one.)
                const double d = Distance(me, At(g));
                const bool seeking = !script::Eq(script::Get(g, var::target_selected), 1) && script::Gt(script::Get(g, var::image_alpha), 0.05);
                if ((d < 110 && script::Eq(script::Get(g, var::target_id), double(s.me->id))) || (d < 70 && seeking)) fleeFrom_.push_back(At(g));
            }
        for (int32_t id : gameharness::LiveInstances(kEnemy))
            if (CInstance* e = InstanceHash::Find(id); e && e->IsVisible() && script::Eq(script::Get(e, var::enemy_type), kFatFly)) {
                const bool dying = !script::Gt(script::Get(e, var::enemy_lives), 0);
                if (dying && !script::Eq(script::Get(e, var::sprite_index), game::sprite::s_enemy_contact_dying_ring) &&
                    script::Eq(script::Get(e, var::state), game::row::EnemyDieState))
                    continue;
                // (A live one behind a wall is let be till it rams: it
                // bursts where it crashes, and the burst goes through walls.)
                const bool near = Distance(me, At(e)) < (dying ? 85 : 90);
                if (near && (dying || grid_.ClearShot(me, At(e)) || script::Eq(script::Get(e, var::state), game::row::EnemyAttackState)))
                    fleeFrom_.push_back(At(e));
            }
        if (fleeFrom_.empty()) return;
        // A way the bot does not get along (something solid the floor's
        // walls do not show) is left for others a second.
        if (Distance(me, fleeMe_) > 0.5 || frame_ - fledAt_ > 1) fleeMoved_ = frame_;
        fleeMe_ = me;
        fledAt_ = frame_;
        if (frame_ - fleeMoved_ > 8 && fleeTo_ >= 0) {
            fleeBlocked_ = fleeTo_;
            fleeBlockedUntil_ = frame_ + 60;
            fleeMoved_ = frame_;
        }
        double best = 1e18;
        fleeTo_ = -1;
        for (int32_t k = 0; k < 16; ++k) {
            const Point q = {me.x + 40 * CrMath_Cos(k * M_PI / 8), me.y + 40 * CrMath_Sin(k * M_PI / 8)};
            if (frame_ < fleeBlockedUntil_ && std::abs((k - fleeBlocked_ + 24) % 16 - 8) <= 2) continue;
            bool walk = grid_.FreeAt(q);
            for (double t = 4; t < 40 && walk; t += 4) walk = grid_.FreeAt({me.x + (q.x - me.x) * t / 40, me.y + (q.y - me.y) * t / 40});
            if (!walk) continue;
            double near = 1e18;
            for (const Point& f : fleeFrom_) near = std::min(near, Distance(q, f));
            if (const double c = -near * 3 + grid_.OnHazard(q) * 60 + Distance(q, goal) * 0.2; c < best) {
                best = c;
                goal = q;
                fleeTo_ = k;
            }
        }
    }
    std::vector<Point> fleeFrom_;  // what the bot walks off from, as of frame fleeAt_
    int32_t fleeAt_ = -1;
    Point fleeMe_;
    int32_t fledAt_ = -1, fleeMoved_ = 0, fleeTo_ = -1, fleeBlocked_ = 0, fleeBlockedUntil_ = -1;  // the way walked off, by sixteenths
    // The armoured charger (kind 1) dashes along the heading it took as its
    // wind-up began, to the next wall: from the wind-up on, a spot beside
    // that line, on the side first chosen while a straight walk gets clear there.
    void GraveyardCharge(const Sight& s, Point me, Point& goal) {
        for (CInstance* e : s.enemies) {
            if (e->objectIndex != kEnemy || !script::Eq(script::Get(e, var::enemy_type), 1)) continue;
            if (!script::Eq(script::Get(e, var::state), game::row::EnemyAttackState)) {
                chargeSide_.erase(e->id);
                continue;
            }
            const Point p = At(e);
            const double a = script::Get(e, var::dir) * M_PI / 180;
            const Point u = {CrMath_Cos(a), -CrMath_Sin(a)}, n = {-u.y, u.x};
            const double ahead = (me.x - p.x) * u.x + (me.y - p.y) * u.y;
            const double across = (me.x - p.x) * n.x + (me.y - p.y) * n.y;
            if (ahead < -12 || ahead > 320 || std::fabs(across) > 30) continue;
            const auto it = chargeSide_.try_emplace(e->id, across >= 0 ? 1.0 : -1.0).first;
            // How far off the line a straight walk across it gets on that
            // side: a wall there holds the bot on the line (and its way
            // round would run along it).
            const auto reach = [&](double side) {
                const double need = side * 38 - across, way = need >= 0 ? 1 : -1;
                double run = 0;
                for (double t = 4; t <= std::fabs(need) + 0.5; t += 4) {
                    const Point q = {me.x + n.x * way * t, me.y + n.y * way * t};
                    if (!grid_.FreeAt(q) || grid_.OnHazard(q)) break;
                    run = t;
                }
                return std::min(std::fabs(across + way * run), 38.0);
            };
            const double kept = reach(it->second), other = reach(-it->second);
            if (kept < 26 && other > kept + 4) it->second = -it->second;
            const double side = it->second, off = std::max(reach(side), std::fabs(across) < 26 ? 0.0 : std::fabs(across));
            const double along = std::max(ahead, 0.0);
            goal = {p.x + u.x * along + n.x * side * std::max(off, 8.0), p.y + u.y * along + n.y * side * std::max(off, 8.0)};
        }
        if (chargeSide_.size() > 64) chargeSide_.clear();
    }
    // The graveyard foes' shots fly straight at their speed (the puffus's
    // fizzle out 100 pixels from where they left the gun) and the worm's
    // lob lands where the player stood: the walk toward the goal, or else a
    // step aside, that none of them meets for a second from now, walking
    // there and then standing.
    void GraveyardShots(Point me, Point& goal) {
        flying_.clear();
        landing_.clear();
        for (int32_t object : {game::object::o_fake_penguin_bullet, game::object::o_puffus_bullet})
            for (int32_t id : gameharness::LiveInstances(object))
                if (CInstance* b = InstanceHash::Find(id)) {
                    const Point p = At(b);
                    const double a = script::Get(b, var::dir) * M_PI / 180, v = script::Get(b, var::spd);
                    const Point u = {CrMath_Cos(a), -CrMath_Sin(a)};
                    if (Distance(me, p) > 170 || (me.x - p.x) * u.x + (me.y - p.y) * u.y < -24) continue;
                    double range = 1e9;
                    if (object == game::object::o_puffus_bullet)
                        range = 100 - Distance(p, {script::Get(b, var::start_x), script::Get(b, var::start_y)});
                    flying_.push_back({p, u, range, v});
                }
        for (int32_t id : gameharness::LiveInstances(game::object::o_worm_projectile))
            if (CInstance* w = InstanceHash::Find(id)) landing_.push_back({script::Get(w, var::dest_x), script::Get(w, var::dest_y)});
        // What the bot walks off from (a fat fly, a ghost) weighs on every
        // step too: a step aside from a shot, or standing still, is no
        // place to wait for a burst.
        const bool fleeing = fleeAt_ == frame_ && !fleeFrom_.empty();
        if (flying_.empty() && landing_.empty() && !fleeing) return;
        const auto meets = [&](Point q) { return Meets(me, q, 22); };
        const auto near = [&](Point q) {
            double n = 0;
            for (const Point& f : fleeAt_ == frame_ ? fleeFrom_ : std::vector<Point>{}) n += std::max(0.0, 75 - Distance(q, f)) * 40;
            return n;
        };
        const double d = Distance(me, goal);
        const Point first = d > 40 ? Point{me.x + (goal.x - me.x) * 40 / d, me.y + (goal.y - me.y) * 40 / d} : goal;
        if (meets(first) == 0 && (!fleeing || near(first) <= near(me) - 200)) return;
        // (A step aside is walked straight: nothing in its way.)
        // (Standing close by a wall, the first few pixels are not asked.)
        const bool byWall = !grid_.FreeAt(me);
        // (Through a hazard only when nothing else is clear of the shots.
        // Standing in one, a fat fly's blast to come among them, the spots
        // in it are asked too: standing still there is no way out.)
        const bool inHazard = grid_.OnHazard(me);
        const auto open = [&](Point q) {
            const double r = Distance(me, q);
            int32_t wet = 0;
            for (double t = byWall ? 12 : 4; t <= r; t += 4) {
                const Point at = {me.x + (q.x - me.x) * t / r, me.y + (q.y - me.y) * t / r};
                if (!grid_.FreeAt(at)) return -1;
                wet += grid_.OnHazard(at);
            }
            if (!grid_.FreeAt(q)) return -1;
            if (grid_.OnHazard(q)) return inHazard ? 400 : -1;
            return (wet > 0) * 500;
        };
        double best = meets(me) * 1000.0 + Distance(me, first) * 0.3 + inHazard * 400 + near(me);
        Point spot = me;
        // The step chosen a moment ago is kept while it stays clear.
        if (!fleeing && frame_ - shotStepAt_ < 30 && open(shotStep_) >= 0 && meets(shotStep_) == 0) {
            best = -1;
            spot = shotStep_;
        }
        for (double r : {14.0, 26.0, 40.0})
            for (int32_t k = 0; best >= 0 && k < 16; ++k) {
                const Point q = {me.x + r * CrMath_Cos(k * M_PI / 8), me.y + r * CrMath_Sin(k * M_PI / 8)};
                const int32_t way = open(q);
                if (way < 0) continue;
                if (const double c = meets(q) * 1000.0 + way + Distance(q, first) * 0.3 + r * 0.2 + near(q); c < best) {
                    best = c;
                    spot = q;
                }
            }
        if (best >= 0) {
            shotStep_ = spot;
            shotStepAt_ = frame_;
        }
        goal = spot;
    }
    // How often what flies (flying_: where, which way, how far yet, speed)
    // comes within `reach` of a player walking from `me` to q and standing
    // there, or q is where a lob lands, over the next second.
    int32_t Meets(Point me, Point q, double reach) const {
        int32_t n = 0;
        for (const Point& l : landing_) n += Distance(q, l) < 26;
        const double d = Distance(me, q);
        for (int32_t t = 0; t <= 60; t += 2) {
            const double walked = std::min(d, 1.6 * t);
            const Point at = d < 1 ? me : Point{me.x + (q.x - me.x) * walked / d, me.y + (q.y - me.y) * walked / d};
            for (const DangerLine& f : flying_) {
                const double gone = std::min(f.width * t, f.length);
                n += Distance(at, {f.from.x + f.way.x * gone, f.from.y + f.way.y * gone}) < reach;
            }
        }
        return n;
    }
    std::vector<DangerLine> flying_;
    std::vector<Point> landing_;
    Point shotStep_;
    int32_t shotStepAt_ = -100;
    std::vector<DangerLine> boneLines_;
    int32_t rollingSince_ = 0;  // since when a roll has not moved the boss
    std::vector<InstanceBBox> wallsNear_;
    Point bossSpot_;
    bool bossSpotHeld_ = false;
    std::map<int32_t, double> chargeSide_;  // per charger, the side of its line chosen

    // Whether the foe shot at has kept its lives for four seconds (a foe
    // that holds its place is watched apart: the watch on the move's foe
    // goes on while one is shot at between).
    bool Unhurt(CInstance* target, int32_t frame) {
        const bool standing = target->objectIndex == kEnemyStatic;
        int32_t& at = standing ? standAt_ : shotAt_;
        int32_t& since = standing ? standSince_ : shotSince_;
        double& was = standing ? standLives_ : shotLives_;
        const double lives = script::Get(target, var::enemy_lives);
        if (target->id != at || lives != was) {
            at = target->id;
            was = lives;
            since = frame;
        }
        return frame - since > 240;
    }
    int32_t standAt_ = -1, standSince_ = 0;
    double standLives_ = 0;
    bool holdSpot_ = false;  // the goal is a spot to stand still on (this step)
    Point walkedFrom_;
    int32_t shotAt_ = -1, shotSince_ = 0;
    Point dodgeGoal_;
    int32_t dodgeHold_ = -1;
    Point was_, speed_;  // where the player stood a frame ago, and how far it has come since
    Point drift_;  // what pulls the player this frame besides its walk
    std::map<int32_t, Point> foesAt_;  // where each foe in sight stood a step ago
    double shotLives_ = 0;
    // Where each foe was last seen; the one to seek (Hidden) is the nearest
    // whose instance still lives with lives left but shows no more.
    std::map<int32_t, Point> lastSeen_;
    Point hiddenAt_;
    bool Footprint() {
        const std::vector<int32_t> feet = gameharness::LiveInstances(game::object::o_inv_frog_feet);
        CInstance* newest = feet.empty() ? nullptr : InstanceHash::Find(*std::max_element(feet.begin(), feet.end()));
        if (newest) hiddenAt_ = At(newest);
        return newest != nullptr;
    }
    bool Hidden(Point me) {
        double best = 1e18;
        for (auto it = lastSeen_.begin(); it != lastSeen_.end();) {
            CInstance* e = InstanceHash::Find(it->first);
            if (!e || !script::Gt(script::Get(e, var::enemy_lives), 0)) {
                it = lastSeen_.erase(it);
                continue;
            }
            if (!e->IsVisible() && Distance(me, it->second) < best) {
                best = Distance(me, it->second);
                hiddenAt_ = it->second;
            }
            ++it;
        }
        return best < 1e17;
    }
    int32_t turnAt_ = 0;
    double turn_ = 1;
    Point lastBoss_;
    bool seenBoss_ = false;

    static CInstance* Nearest(const std::vector<CInstance*>& list, Point me) {
        CInstance* best = nullptr;
        double bd = 1e18;
        for (CInstance* i : list)
            if (double d = Distance(me, At(i)); d < bd) {
                bd = d;
                best = i;
            }
        return best;
    }
    // The nearest open door; of the kinds in doorKinds, the first kind open.
    CInstance* OpenDoor(const std::vector<CInstance*>& doors, Point me) const {
        std::vector<CInstance*> open;
        for (CInstance* d : doors)
            if (script::Eq(script::Get(d, var::closed), 0)) open.push_back(d);
        for (double kind : doorKinds) {
            std::vector<CInstance*> of;
            for (CInstance* d : open)
                if (script::Eq(script::Get(d, var::type), kind)) of.push_back(d);
            if (!of.empty()) return Nearest(of, me);
        }
        return Nearest(open, me);
    }

    // The keys that walk the path toward `goal`.
    std::vector<int32_t> Walk(Point me, Point goal) {
        const Point moved = {me.x - walkedFrom_.x, me.y - walkedFrom_.y};
        walkedFrom_ = me;
        // Holding a spot: the player glides on a little after the keys come
        // up, so it is steered by where it is heading, not where it is.
        if (holdSpot_ && Distance(me, goal) < 16) {
            holdSpot_ = false;
            const Point ahead = {me.x + moved.x * 5, me.y + moved.y * 5};
            return Distance(ahead, goal) < 2 ? std::vector<int32_t>{} : KeysToward(ahead, goal);
        }
        holdSpot_ = false;
        if (Distance(me, goal) < 3) return {};
        if (Distance(goal, headwayGoal_) > 24 || Distance(me, goal) < headway_ - 8) {
            headwayGoal_ = goal;
            headway_ = Distance(me, goal);
            headwayAt_ = frame_;
        }
        grid_.crossHazards = frame_ - headwayAt_ > 300;
        // (In the graveyard acid spreads where a foe dies, often on the way
        // just found: the way is found again when acid lies on its next
        // steps. A hazard gone live on the way ahead, a trap set off, turns
        // it at once.)
        bool wet = false;
        if (frame_ - pathAt_ >= 3 && !grid_.OnHazard(me) && script::Eq(script::GetGlobal(var::world_number), 1))
            for (size_t k = 0; k < std::min<size_t>(path_.size(), 4) && !wet; ++k) wet = grid_.OnHazard(path_[k]);
        bool stale = false;
        for (size_t k = 0; k < std::min<size_t>(path_.size(), 6) && !grid_.crossHazards; ++k) stale = stale || grid_.OnHazard(path_[k]);
        if (wet || stale || frame_ - pathAt_ >= 10 || Distance(goal, pathGoal_) > 6) {
            path_ = grid_.Path(me, goal);
            pathAt_ = frame_;
            pathGoal_ = goal;
        }
        while (!path_.empty() && Distance(me, path_.front()) < 3) path_.erase(path_.begin());
        Point next = path_.empty() ? goal : path_[std::min<size_t>(path_.size() - 1, 2)];
        // The way ends short of the goal at a live hazard: the player brakes
        // to stand at its end rather than glide on into it.
        if (const Point end = path_.empty() ? me : path_.back(); !grid_.crossHazards && !grid_.OnHazard(me)) {
            const double left = Distance(end, goal);
            if (left > 6 && Distance(me, end) < 16 &&
                grid_.OnHazard({end.x + (goal.x - end.x) * 6 / left, end.y + (goal.y - end.y) * 6 / left})) {
                const Point ahead = {me.x + moved.x * 5, me.y + moved.y * 5};
                return Distance(ahead, end) < 2 ? std::vector<int32_t>{} : KeysToward(ahead, end);
            }
        }
        // Stuck: a while in one place, then a few steps aside.
        if (Distance(me, lastSpot_) > 1) {
            lastSpot_ = me;
            stillSince_ = frame_;
        } else if (frame_ - stillSince_ > 40) {
            dodgeUntil_ = frame_ + 15;
            dodge_ = (dodge_ + 1) % 4;
            stillSince_ = frame_;
        }
        const Point ways[4] = {{16, 0}, {0, 16}, {-16, 0}, {0, -16}};
        // (Not a step onto a hazard or a trap's plate: the next way round.)
        for (int32_t k = 0; k < 3 && frame_ < dodgeUntil_; ++k) {
            const Point q = {me.x + ways[dodge_].x, me.y + ways[dodge_].y};
            if (!grid_.OnHazard(q) && !grid_.OnPlate(q)) break;
            dodge_ = (dodge_ + 1) % 4;
        }
        if (frame_ < dodgeUntil_) next = {me.x + ways[dodge_].x, me.y + ways[dodge_].y};
        return KeysToward(me, next);
    }

    // The mouse's window position and the room position the game reads for
    // it: the scale once from two positions, the view's offset every step.
    void Calibrate(CInstance* c) {
        const double mx = script::Get(c, var::mouse_x), my = script::Get(c, var::mouse_y);
        // Each sample a few steps after the move, so the game has read it.
        if (seen_ < 2) {
            if (++calm_ < 4) return;
            calm_ = 0;
            if (seen_ == 0 && !placed_) {
                MoveMouse(200, 120);
                placed_ = true;
                return;
            }
            if (seen_ == 0) {
                sample_ = {double(wx_), double(wy_)};
                sampleRoom_ = {mx, my};
                seen_ = 1;
                MoveMouse(wx_ + 100, wy_ + 60);
                return;
            }
            scaleX_ = (mx - sampleRoom_.x) / (wx_ - sample_.x);
            scaleY_ = (my - sampleRoom_.y) / (wy_ - sample_.y);
            // The room point under the window's corner, less the view's corner then.
            baseX_ = mx - wx_ * scaleX_ - script::Get(c, var::view_xview);
            baseY_ = my - wy_ * scaleY_ - script::Get(c, var::view_yview);
            seen_ = 2;
        }
        // The window shows the view: its corner is the offset.
        offsetX_ = baseX_ + script::Get(c, var::view_xview);
        offsetY_ = baseY_ + script::Get(c, var::view_yview);
    }
    void Aim(Point target) {
        if (seen_ < 2 || scaleX_ == 0 || scaleY_ == 0) return;
        MoveMouse(int32_t(std::lround((target.x - offsetX_) / scaleX_)), int32_t(std::lround((target.y - offsetY_) / scaleY_)));
    }
    void MoveMouse(int32_t x, int32_t y) {
        lastWx_ = wx_;
        lastWy_ = wy_;
        if (x == wx_ && y == wy_) return;
        wx_ = x;
        wy_ = y;
        h_.MouseMove(frame_ + 1, x, y);
    }

    // The keys and the fire button held from the next frame on.
    void Hold(std::vector<int32_t> keys, bool fire) {
        std::sort(keys.begin(), keys.end());
        for (int32_t k : held_)
            if (!std::binary_search(keys.begin(), keys.end(), k)) h_.KeyUp(frame_ + 1, k);
        for (int32_t k : keys)
            if (!std::binary_search(held_.begin(), held_.end(), k)) h_.KeyDown(frame_ + 1, k);
        held_ = keys;
        // A key pressed for one step comes up again.
        held_.erase(std::remove(held_.begin(), held_.end(), kEnter), held_.end());
        if (std::find(keys.begin(), keys.end(), kEnter) != keys.end()) h_.KeyUp(frame_ + 2, kEnter);
        if (fire != firing_) (fire ? h_.MouseDown(frame_ + 1, kMouseLeft) : h_.MouseUp(frame_ + 1, kMouseLeft));
        firing_ = fire;
    }

    // The first spot to walk to: it is done visitStay frames after the bot
    // came to it, or 900 frames after the walk began.
    Point Visit(Point me, int32_t frame) {
        const Point goal = visits.front();
        if (visitFrom_ < 0) visitFrom_ = frame;
        if (reachedAt_ < 0 && Distance(me, goal) < 8) reachedAt_ = frame;
        if ((reachedAt_ >= 0 && frame - reachedAt_ >= visitStay) || frame - visitFrom_ > 900) {
            visits.erase(visits.begin());
            visitFrom_ = reachedAt_ = -1;
        }
        return goal;
    }

    gameharness::GameHarness& h_;
    int32_t frame_ = 0;
    FloorGrid grid_;
    std::vector<Point> path_;
    Point goal_;
    double breakable_ = -1;  // the id of what is being shot open, -1 for none
    // A spot whence a shot reaches it, and the id it was chosen for (-1 none).
    Point breakSpot_;
    double breakSpotFor_ = -1;
    // The breakable last shot at to open a way, and since when.
    double breakWatch_ = -1;
    int32_t breakWatchAt_ = 0;
    int32_t visitFrom_ = -1;  // when the walk to the first spot began
    int32_t reachedAt_ = -1;  // when the bot came to stand on it
    // The boss fight's spot and the log it is chosen for; the traps' boxes.
    Point spot_;
    CInstance* spotLog_ = nullptr;
    // The goal before a step out of a hazard, how near the bot has come to
    // it, and since when it has come no nearer.
    Point edgeGoal_;
    double edgeNear_ = 0;
    int32_t edgeAt_ = 0;
    // Where and since when the bot has waited for a calm creeper to come.
    static constexpr int32_t kCreeperWait = 300;
    // The last spot waited out.
    Point creeperWait_, creeperBad_;
    int32_t creeperWaitFrom_ = 0;
    bool creeperBadSet_ = false;
    std::vector<InstanceBBox> traps_;
    // Where a pickup was tried in this level.
    std::vector<Point> tried_;
    double triedLevel_ = -1;
    int32_t pathAt_ = -100;
    // The walk's headway: the goal, the least distance to it, and when it was made.
    Point headwayGoal_;
    double headway_ = 0;
    int32_t headwayAt_ = 0;
    Point pathGoal_;
    Point lastSpot_;
    int32_t stillSince_ = 0, dodgeUntil_ = 0, dodge_ = 0;
    std::vector<int32_t> held_;
    bool firing_ = false;
    int32_t aimFrom_ = -1;  // when the final shot's aim was first given
    bool finalScene_ = false;
    // The mouse as set for the next step and as the game reads it in this one.
    int32_t wx_ = 0, wy_ = 0, lastWx_ = 0, lastWy_ = 0, seen_ = 0, calm_ = 0;
    bool placed_ = false;
    Point sample_, sampleRoom_;
    double scaleX_ = 1, scaleY_ = 1, offsetX_ = 0, offsetY_ = 0, baseX_ = 0, baseY_ = 0;
};

// The controller's states in the order the report saw them.
inline std::string StatesPassed(const std::string& report) {
    std::string out;
    for (size_t at = report.find("state "); at != std::string::npos; at = report.find("\nstate ", at + 1)) {
        const size_t from = report[at] == '\n' ? at + 7 : at + 6;
        out += (out.empty() ? "" : " ") + report.substr(from, report.find(' ', from) - from);
    }
    return out;
}

// The lines of the report that begin with `prefix`, without it.
inline std::vector<std::string> Reported(const std::string& report, const std::string& prefix) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < report.size()) {
        size_t end = report.find('\n', at);
        if (end == std::string::npos) end = report.size();
        if (report.compare(at, prefix.size(), prefix) == 0) out.push_back(report.substr(at + prefix.size(), end - at - prefix.size()));
        at = end + 1;
    }
    return out;
}

}  // namespace played_run_test
