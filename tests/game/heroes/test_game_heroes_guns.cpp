// Every hero and every gun in play, on the generated game through the real
// start-up and controller.
//
// Every hero: a returning player's save, written by the game's own unlock
// chain and save writer for a player who earned the later heroes, with two
// mods' heroes in the save area's mods folder, offers all twelve at player
// select. Each hero is picked there by key presses, its story run is sent by
// the real loading state to a level of each area in turn
// (swamp, graveyard, red forest, dried-out lake, dungeon, rift), and in each
// the bot plays with keys and the mouse: the hero's own starting gun fires,
// its shots fly, one hurts a foe and every shot ends; then the hero's ability
// (the right button): the feather slide slides it along (every built-in
// hero's), the bubble (a mod's) puts a shield round it until its time is up.
//
// Every gun: a run sent to a level of an area, the player handed each gun of
// the weapon table in turn as the game's weapon chest hands one over, fires it
// with the mouse into the open: its shots fly, and a bounded time after the
// button is let go no shot of any kind is left alive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/code/CrMath.h"
#include "tests/game/PlayedRunSupport.h"
#include "tests/game/RunDigest.h"
#include "tests/game/controller/FirstLoadSupport.h"

namespace heroes_guns {

using namespace played_run_test;
namespace builtin = game::builtin;

constexpr int32_t kMouseRight = 2;
constexpr int32_t kAreas = 6;
const char* const kAreaNames[kAreas] = {"swamp", "graveyard", "red forest", "dried-out lake", "dungeon", "rift"};

// --- The returning player's save -------------------------------------------

// A scratch save area holding the save file a player who unlocked every hero
// has: from a first start, at the main menu, the deeds' keys of the later
// heroes are queued as the levels' ends queue them, the run is a looped one
// (the egg's rule), the game's unlock chain turns them into unlocks and the
// game's save writer writes gamedata.sav. Two mods' heroes lie in the
// area's mods folder. Made once per test program.
struct HeroSave {
    std::string folder, report, output;
    int code = -1;
    ~HeroSave() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

// Two mods: their own lives and guns; one with the default ability (the
// feather), one with the bubble shield.
const std::pair<const char*, const char*> kModFiles[] = {
    {"/mods/mods.txt", "gull\nbubbler\n"},
    {"/mods/gull/config.ini", "[info]\r\ndes_name_en=Gull\r\n[stats]\r\nhp=4\r\nhp_max=4\r\nweapon=24\r\n[modifiers]\r\n"},
    {"/mods/bubbler/config.ini",
     "[info]\r\ndes_name_en=Bubbler\r\n[stats]\r\nhp=4\r\nhp_max=4\r\nweapon=9\r\nability=1\r\n[modifiers]\r\n"},
};

// The log's locks of the ten built-in heroes, one digit each.
std::string Locks(CInstance* c) {
    using namespace script;
    std::string locks;
    for (int32_t k = 0; k < 10; ++k) locks += Num(BuiltinReal(c, c, builtin::ds_grid_get, GetGlobal(var::log_locked), 4, k));
    return locks;
}

const HeroSave& EveryHeroSave() {
    static const std::unique_ptr<HeroSave> save = [] {
        auto s = std::make_unique<HeroSave>();
        s->folder = gameharness::NewScratchFolder("game_heroes_saves");
        if (s->folder.empty()) return s;
        gameharness::GameHarness h;
        gametest::UseGameTable(h);
        h.recordDraws = false;
        // The mods' heroes, dropped in the save area's mods folder.
        h.beforeFirstRoom = [&h] {
            for (const auto& [name, bytes] : kModFiles)
                if (!first_load::WriteFile(first_load::SavePath(name), bytes)) h.Report(std::string("could not write ") + name);
        };
        h.beforeFrame = [&h](int32_t) {
            using namespace script;
            CInstance* c = Controller();
            if (!c || !Eq(Get(c, var::state), kMainMenuState) || !MenuTakesKeys(c)) return;
            h.Report("hero locks before = " + Locks(c));
            Value list, r;
            ReadGlobal(var::unlock_now.slot, *list);
            for (const char* key : {"penguin", "seagull", "enigma", "slacker"}) {
                Value text(key);
                Builtin(c, c, r, builtin::ds_list_add, list, text);
            }
            const double run = GetGlobal(var::run), loop = GetGlobal(var::loop_number);
            SetGlobal(var::run, 0);
            SetGlobal(var::loop_number, 2);
            Script(c, c, r, game::row::UnlockItems);
            SetGlobal(var::run, run);
            SetGlobal(var::loop_number, loop);
            Builtin(c, c, r, builtin::ds_list_clear, list);
            Script(c, c, r, game::row::SaveNow);
            h.Report("hero locks = " + Locks(c));
            h.Report("mods = " + Num(BuiltinReal(c, c, builtin::ds_list_size, GetGlobal(var::custom_characters_list))));
            h.FinishAfterThisFrame();
        };
        const gametest::EnvSetting saves("XDG_DATA_HOME", s->folder);
        s->code = h.RunInChild(gametest::GeneratedDataFile(), 3000);
        s->report = h.report;
        s->output = h.output;
        return s;
    }();
    return *save;
}

// The object's name, as the game's object_get_name gives it.
std::string ObjectName(double object) {
    static std::map<double, std::string> names;
    if (auto it = names.find(object); it != names.end()) return it->second;
    CInstance* c = Controller();
    script::Value n;
    if (c) script::Builtin(c, c, n, builtin::object_get_name, object);
    return names[object] = c && n->Kind() == kKindString ? n->GetStringText() : "?";
}
// A player's shot of any gun, or what one leaves that is a shot itself.
bool IsShot(double object) {
    const std::string n = ObjectName(object);
    return n.rfind("o_bullet", 0) == 0 || n.rfind("o_railgun", 0) == 0;
}

// What a shot leaves that stays by design: the golden gun's wall piece, a
// coin stuck where it struck, which hurts nothing and has no event that ends
// it (it goes with the room).
bool IsMark(double object) { return ObjectName(object) == "o_bullet_golden_gun_wall"; }

// The instance that dealt a hit on `target` (a bullet hits from inside its
// `with` on the foe, so it is `other` there).
CInstance* Dealer(CInstance* self, CInstance* other, double target) {
    return self && self->id != int32_t(target) ? self : other;
}

// The farthest open point, up to `reach` pixels, of `ways` ways round
// `from` (the first to the right, then anticlockwise); a way with a foe near
// it counts as short (a shot would end on it at once).
Point OpenWay(CInstance* c, Point from, double reach, int32_t ways = 16) {
    Point best = {from.x + 1, from.y};
    double most = -1;
    std::vector<Point> foes;
    for (int32_t object : {kEnemy, kEnemyStatic, kBoss})
        for (int32_t id : gameharness::LiveInstances(object))
            if (CInstance* e = InstanceHash::Find(id)) foes.push_back(At(e));
    for (int32_t k = 0; k < ways; ++k) {
        const double a = k * 2 * M_PI / ways;
        double d = reach;
        for (; d > 8; d -= 8) {
            const double wall = script::BuiltinReal(c, c, builtin::collision_line, from.x, from.y, from.x + d * CrMath_Cos(a),
                                                    from.y - d * CrMath_Sin(a), kLevelObject, 0, 1);
            if (script::Eq(wall, -4)) break;
        }
        for (const Point& f : foes) {
            const double along = (f.x - from.x) * CrMath_Cos(a) - (f.y - from.y) * CrMath_Sin(a);
            const double side = std::fabs((f.x - from.x) * CrMath_Sin(a) + (f.y - from.y) * CrMath_Cos(a));
            if (along > -8 && along < d && side < 24) d = std::min(d, std::max(along, 0.0) / 2);
        }
        if (d > most) {
            most = d;
            best = {from.x + d * CrMath_Cos(a), from.y - d * CrMath_Sin(a)};
        }
    }
    return best;
}

// The shots made since a point of the created records, followed: where each
// was first seen and how far it has gone (or reached) from there.
struct ShotWatch {
    size_t seen = 0;
    std::map<int32_t, Point> start;
    std::map<int32_t, double> gone;
    std::set<double> objects;
    void Reset(size_t created) {
        seen = created;
        start.clear();
        gone.clear();
        objects.clear();
    }
    // `want`: whether an object's instances are followed.
    template <typename Want>
    void Look(const std::vector<gameharness::InstanceRecord>& created, Want want) {
        for (; seen < created.size(); ++seen)
            if (want(double(created[seen].object))) {
                start.emplace(created[seen].id, Point{-1e9, -1e9});
                objects.insert(double(created[seen].object));
            }
        for (auto& [id, from] : start) {
            CInstance* b = InstanceHash::Find(id);
            if (!b || (b->instanceFlags & kInstanceMarkedForDestruction)) continue;
            if (from.x < -1e8) from = At(b);
            gone[id] = std::max({gone[id], Distance(from, At(b)), Reach(b)});
        }
    }
    // A beam stays where it starts: how far it reaches, to the end point it
    // found (the railgun's and the crystal guns' beams keep one).
    static double Reach(CInstance* b) {
        for (const auto& [ex, ey] : {std::pair{&var::end_x, &var::end_y}, std::pair{&var::line_end_x, &var::line_end_y}}) {
            script::Value x, y;
            if (script::Read(b, ex->slot, *x) && script::Read(b, ey->slot, *y) && script::IsNumber(*x) &&
                script::IsNumber(*y) && (x.Real() != 0 || y.Real() != 0))
                return Distance(At(b), {x.Real(), y.Real()});
        }
        return 0;
    }
    double Farthest() const {
        double most = 0;
        for (const auto& [id, d] : gone) most = std::max(most, d);
        return most;
    }
    // The followed shots still alive, by object name; with `marks`, only the
    // marks (what stays by design), else all but them.
    std::string Left(bool marks = false) const {
        std::map<std::string, int32_t> left;
        for (double object : objects)
            for (int32_t id : gameharness::LiveInstances(int32_t(object)))
                if (start.count(id) && IsMark(object) == marks) ++left[ObjectName(object)];
        std::string out;
        for (const auto& [name, n] : left) out += (out.empty() ? "" : " ") + name + "x" + std::to_string(n);
        return out;
    }
};

// Through the loading state: the area's first level.
void SendTo(double area) { SendToAreaStart(area); }

CInstance* MyPlayer() {
    for (int32_t id : gameharness::LiveInstances(kPlayerObject))
        if (CInstance* p = InstanceHash::Find(id); p && script::Eq(script::Get(p, var::player_number), 0)) return p;
    return nullptr;
}

// The movement key of the way (right, up, left, down) in which the player's
// feet (12 x 7 round its origin, as the walls stop them) go farthest; a
// living foe in the way ends it as a wall does (its touch would cut a slide
// short with a hit).
int32_t FreeWalk(CInstance* c, Point at) {
    std::vector<Point> foes;
    for (int32_t id : gameharness::LiveInstances(kEnemy))
        if (CInstance* e = InstanceHash::Find(id); e && script::Gt(script::Get(e, var::enemy_lives), 0)) foes.push_back(At(e));
    using script::GetGlobal;
    const int32_t keys[4] = {int32_t(GetGlobal(var::bind_key_right)), int32_t(GetGlobal(var::bind_key_up)),
                             int32_t(GetGlobal(var::bind_key_left)), int32_t(GetGlobal(var::bind_key_down))};
    const Point ways[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    int32_t best = 0;
    double most = -1;
    for (int32_t k = 0; k < 4; ++k) {
        double d = 2;
        for (; d <= 96; d += 2) {
            const double x = at.x + ways[k].x * d, y = at.y + ways[k].y * d;
            if (!script::Eq(script::BuiltinReal(c, c, builtin::collision_rectangle, x - 6, y - 1, x + 6, y + 6,
                                                kLevelObject, 0, 1),
                            -4) ||
                std::any_of(foes.begin(), foes.end(), [&](Point f) { return Distance(f, {x, y}) < 16; }))
                break;
        }
        if (d > most) {
            most = d;
            best = k;
        }
    }
    return keys[best];
}

// --- Every hero ----------------------------------------------------------------

constexpr double kPickedGun = -1;  // the enigma's gun is picked anew each level
enum class Ability { kFeather, kBubble };
struct HeroCase {
    const char* name;
    double skin, gun;
    double closeIn = 130, backOff = 40;  // how near the bot walks up (a short gun wants it near)
    Ability ability = Ability::kFeather;
};
const HeroCase kHeroes[] = {
    {"duck", 0, 27, 10, 0},      {"platypus", 1, 12},          {"bluebird", 2, 0},  {"chicken", 3, 26},
    {"parrot", 4, 23},           {"penguin", 5, 29},           {"seagull", 6, 28},  {"egg", 7, 25, 70},
    {"enigma", 8, kPickedGun, 70}, {"slacker", 9, 0},
    {"gull", 10, 24},  // the mods' heroes, after the built-in ones
    {"bubbler", 11, 9, 130, 40, Ability::kBubble},
};

// One hero's run: the menus, then in each area's level the fight until the
// hero's own shot hurts a foe, the ability, and the wait for the shots to end.
// Each area reports one line: "area <n> <what it showed>".
struct HeroRun {
    enum class Phase { kMenus, kLoading, kFight, kAbility, kDrain };
    static constexpr int32_t kFightFrames = 5000, kAbilityFrames = 300, kDrainFrames = 600;

    gameharness::GameHarness& h;
    HeroCase hero;
    MenuDriver menus;
    Bot bot;
    Phase phase = Phase::kMenus;
    int32_t area = -1, from = 0, pressedAt = -1, slideFrom = -1;
    double me = -1, bullet = -1, gun = -1;
    Point slideStart, slideEnd;
    bool hurt = false, slid = false;
    std::string hurtBy, slideNote;
    ShotWatch shots;
    std::string line;

    HeroRun(gameharness::GameHarness& harness, const HeroCase& c) : h(harness), hero(c), menus(harness, c.skin), bot(harness) {
        bot.closeIn = c.closeIn;
        bot.backOff = c.backOff;
        bot.takeItems = false;
        const auto hit = [this](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
            if (phase != Phase::kFight || hurt || argc < 1 || !args[0]) return;
            CInstance* by = Dealer(self, other, ScriptValue_ToReal(*args[0]));
            if (!by) return;
            // The hero's shot (the only player's), or the blast its shot set off.
            const std::string name = ObjectName(by->objectIndex);
            if (!IsShot(by->objectIndex) && !(shots.start.size() && name.rfind("o_explosion", 0) == 0)) return;
            hurt = true;
            hurtBy = name;
        };
        h.WatchScript(game::row::HitEnemy, hit);
        h.WatchScript(game::row::HitStaticEnemy, hit);
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }

    void Finish(int32_t frame) {
        h.Report("area " + std::to_string(area) + " " + line);
        if (++area >= kAreas) return h.FinishAfterThisFrame();
        SendTo(area);
        phase = Phase::kLoading;
        (void)frame;
    }

    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const bool playing = Eq(Get(c, var::state), kGameState);
        if (phase == Phase::kMenus) {
            if (!playing) return menus.Tick(frame);
            h.Report("hero = " + Num(menus.hero));
            area = 0;
            SendTo(area);
            phase = Phase::kLoading;
            return;
        }
        if (!playing) {
            loaded_ = phase == Phase::kLoading;  // the loading state has the run
            return;
        }
        CInstance* p = MyPlayer();
        if (phase == Phase::kLoading) {
            if (loaded_ && !Truth(GetGlobal(var::level_start))) fresh_ = true;  // the new level's entry
            if (!fresh_ || !p || !Eq(GetGlobal(var::world_number), area) || !Truth(GetGlobal(var::level_start))) return;
            loaded_ = fresh_ = false;
            me = p->id;
            gun = Get(p, var::gun);
            CInstance* held = Find(Get(p, var::player_gun));
            bullet = held ? Get(held, var::bullet) : -1;
            Set(p, var::player_lives, 30);  // lives enough to stay in the level
            line = "level " + Num(GetGlobal(var::level_number)) + " skin " + Num(Get(p, var::skin)) + " gun " + Num(gun) +
                   " " + ObjectName(bullet);
            shots.Reset(h.created.size());
            hurt = slid = false;
            pressedAt = slideFrom = shield_ = shieldFrom_ = -1;
            bot.fireAllowed = true;
            from = frame;
            phase = Phase::kFight;
        }
        if (!p || p->id != int32_t(me)) {
            // The bot walked on through the level's door: the next level of
            // the area is as good, from its start.
            if (Eq(GetGlobal(var::world_number), area)) {
                bot.Release(frame);
                if (walkKey_ >= 0) h.KeyUp(frame + 1, walkKey_);
                walkKey_ = -1;
                phase = Phase::kLoading;
                loaded_ = true;
                fresh_ = !Truth(GetGlobal(var::level_start));
                return;
            }
            line += " player gone";
            return Finish(frame);
        }
        shots.Look(h.created, IsShot);
        if (phase == Phase::kFight) {
            if (!hurt && frame - from < kFightFrames) return bot.Tick(frame, c);
            line += " shots " + std::to_string(shots.start.size()) + " moved " + Num(std::round(shots.Farthest())) +
                    (hurt ? " hurt a foe by " + hurtBy : " hurt nothing");
            bot.fireAllowed = false;
            bot.Release(frame);
            phase = Phase::kAbility;
            from = frame;
            return;
        }
        if (phase == Phase::kAbility && hero.ability == Ability::kBubble) return Bubble(frame, p);
        if (phase == Phase::kAbility) {
            // Walk into the open, then the ability's button.
            const double state = Get(p, var::state);
            CInstance* held = Find(Get(p, var::player_gun));
            if (slideFrom < 0 && Eq(state, game::row::PlayerAbilityState)) {
                slideFrom = frame;
                slideStart = {Get(p, var::slide_start_x), Get(p, var::slide_start_y)};
                // The feather's own cooldown runs, and the gun is put away.
                const bool cooling = Eq(Get(p, var::ability_available), 0) && Gt(Get(p, var::delta_alarm, 2), 0);
                slideNote = std::string(cooling ? " cooling" : " not cooling") +
                            (held && !Truth(Get(held, var::visible)) ? " gun away" : " gun out");
            }
            if (slideFrom >= 0 && !slid) {
                slideEnd = At(p);
                if (Eq(state, game::row::PlayerHitState)) {
                    // A foe's hit cut the slide short, as it cuts any: the
                    // slide is tried again once the hit is over, along the
                    // way that is most open then.
                    slideFrom = -1;
                    pressedAt = frame;
                    h.KeyUp(frame + 1, walkKey_);
                    walkKey_ = -1;
                    return;
                }
                if (!Eq(state, game::row::PlayerAbilityState)) {
                    slid = true;
                    line += " slide " + Num(std::round(Distance(slideStart, slideEnd))) + " px in " +
                            std::to_string(frame - slideFrom) + " frames" + slideNote +
                            (held && Truth(Get(held, var::visible)) ? " gun back" : " gun still away");
                }
            }
            if (slid || frame - from > kAbilityFrames) {
                if (!slid) line += slideFrom < 0 ? " no slide" : " slide unended";
                h.KeyUp(frame + 1, walkKey_);
                walkKey_ = -1;
                phase = Phase::kDrain;
                from = frame;
                return;
            }
            if (walkKey_ < 0) {
                // Along the most open of the four ways, with one key.
                walkKey_ = FreeWalk(c, At(p));
                h.KeyDown(frame + 1, walkKey_);
            }
            // Pressed while walking; again after a while if the first found no way.
            if (slideFrom < 0 && (pressedAt < 0 || frame - pressedAt > 60) && frame - from > 8 &&
                (Ne(Get(p, var::xaxis), 0) || Ne(Get(p, var::yaxis), 0))) {
                h.MouseDown(frame + 1, kMouseRight);
                h.MouseUp(frame + 3, kMouseRight);
                pressedAt = frame;
            }
            return;
        }
        // The shots end.
        const std::string left = shots.Left();
        if (left.empty() || frame - from > kDrainFrames) {
            line += left.empty() ? " shots ended" : " shots left " + left;
            Finish(frame);
        }
    }
    int32_t walkKey_ = -1;
    bool loaded_ = false, fresh_ = false;

    // The bubble: the ability's button once; the shield is made round the
    // player (its owner), stays on it while it walks, and goes when its time is up.
    static constexpr int32_t kShieldFrames = 1200;
    int32_t shield_ = -1, shieldFrom_ = -1;
    double shieldOff_ = 0;
    void Bubble(int32_t frame, CInstance* p) {
        using namespace script;
        if (pressedAt < 0 && frame - from > 8) {
            h.MouseDown(frame + 1, kMouseRight);
            h.MouseUp(frame + 3, kMouseRight);
            pressedAt = frame;
            walkKey_ = FreeWalk(Controller(), At(p));
            h.KeyDown(frame + 1, walkKey_);
        }
        if (shield_ < 0)
            for (int32_t id : gameharness::LiveInstances(game::object::o_ability_shield))
                if (CInstance* b = InstanceHash::Find(id); b && Eq(Get(b, var::owner), me)) {
                    shield_ = id;
                    shieldFrom_ = frame;
                    shieldOff_ = 0;
                }
        CInstance* b = shield_ >= 0 ? InstanceHash::Find(shield_) : nullptr;
        if (b && frame - shieldFrom_ > 2) shieldOff_ = std::max(shieldOff_, Distance(At(b), At(p)));
        if (frame - shieldFrom_ == 30 && walkKey_ >= 0) {
            h.KeyUp(frame + 1, walkKey_);
            walkKey_ = -1;
        }
        const bool gone = shield_ >= 0 && !b;
        if (!gone && frame - from < kShieldFrames) return;
        line += shield_ < 0 ? " no shield"
                            : " shield off the player " + Num(std::round(shieldOff_)) + " px" +
                                  (gone ? " gone after " + std::to_string(frame - shieldFrom_) + " frames" : " never gone");
        if (walkKey_ >= 0) h.KeyUp(frame + 1, walkKey_);
        walkKey_ = -1;
        phase = Phase::kDrain;
        from = frame;
    }
};

class EveryHero : public ::testing::TestWithParam<HeroCase> {};

TEST_P(EveryHero, PickedAtPlayerSelectItsGunHurtsAFoeInEachAreaAndItsAbilityWorks) {
    const HeroCase& hero = GetParam();
    const HeroSave& save = EveryHeroSave();
    ASSERT_EQ(save.code, 0) << save.output;
    // A first start locks the last five heroes; the save unlocks them, and
    // the mods' heroes are loaded beside them.
    ASSERT_NE(save.report.find("hero locks before = 0000011111\n"), std::string::npos) << save.report;
    ASSERT_NE(save.report.find("hero locks = 0000000000\n"), std::string::npos) << save.report;
    ASSERT_NE(save.report.find("mods = 2\n"), std::string::npos) << save.report;

    // Each hero starts from the save as it was made. A run writes its
    // progress into the save area, so a shared one would make a hero's game
    // hang on which heroes ran before it in the same program (none when it
    // runs alone).
    rundigest::ScratchOwner scratch;
    const std::string area = gameharness::NewScratchFolder("game_heroes_run");
    scratch.Own(area);
    ASSERT_FALSE(area.empty());
    std::error_code copied;
    std::filesystem::copy(save.folder, area, std::filesystem::copy_options::recursive, copied);
    ASSERT_FALSE(copied) << copied.message();

    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    h.recordDraws = false;
    HeroRun run(h, hero);
    const gametest::EnvSetting saves("XDG_DATA_HOME", area);
    const int code = h.RunInChild(gametest::GeneratedDataFile(), 3000 + kAreas * 7000);
    EXPECT_EQ(code, 0) << h.output;
    const auto lines = controllerstep::Lines(h.report);
    ASSERT_TRUE(lines.count("hero")) << h.report;
    EXPECT_EQ(lines.at("hero"), Num(hero.skin));
    std::set<std::string> guns;
    // What each area showed, for the comparison of two compilers' builds.
    const std::unique_ptr<std::ofstream> record = rundigest::RecordFile("areas");
    for (int32_t a = 0; a < kAreas; ++a) {
        SCOPED_TRACE(std::string(hero.name) + " in the " + kAreaNames[a]);
        const std::vector<std::string> seen = Reported(h.report, "area " + std::to_string(a) + " ");
        ASSERT_EQ(seen.size(), 1u) << h.report;
        const std::string& l = seen[0];
        std::printf("%-8s %-14s %s\n", hero.name, kAreaNames[a], l.c_str());
        if (record) *record << kAreaNames[a] << ": " << l << "\n";
        EXPECT_NE(l.find(" skin " + Num(hero.skin) + " "), std::string::npos) << l;
        const size_t g = l.find(" gun ");
        ASSERT_NE(g, std::string::npos) << l;
        const std::string gun = l.substr(g + 5, l.find(' ', g + 5) - g - 5);
        if (hero.gun != kPickedGun) { EXPECT_EQ(gun, Num(hero.gun)) << l; }
        guns.insert(gun);
        EXPECT_NE(l.find(" hurt a foe by "), std::string::npos) << l;
        const size_t m = l.find(" moved ");
        ASSERT_NE(m, std::string::npos) << l;
        EXPECT_GT(std::atof(l.c_str() + m + 7), 2) << l;
        EXPECT_NE(l.find(" shots ended"), std::string::npos) << l;
        if (hero.ability == Ability::kBubble) {
            const size_t b = l.find(" shield off the player ");
            ASSERT_NE(b, std::string::npos) << l;
            // Placed on the player by its step, a step behind a walk or a push:
            // well inside the ring's 25 pixels.
            EXPECT_LT(std::atof(l.c_str() + b + 23), 8) << l;
            EXPECT_NE(l.find(" gone after "), std::string::npos) << l;
            continue;
        }
        const size_t s = l.find(" slide ");
        ASSERT_NE(s, std::string::npos) << l;
        EXPECT_GT(std::atof(l.c_str() + s + 7), 8) << l;
        EXPECT_NE(l.find(" frames cooling gun away gun back"), std::string::npos) << l;
    }
    // The enigma's gun is picked anew for each level.
    if (hero.gun == kPickedGun) { EXPECT_GT(guns.size(), 1u) << h.report; }
}

INSTANTIATE_TEST_SUITE_P(Heroes, EveryHero, ::testing::ValuesIn(kHeroes),
                         [](const ::testing::TestParamInfo<HeroCase>& i) {
                             std::string n = i.param.name;
                             n[0] = char(std::toupper(n[0]));
                             return n;
                         });

// --- Every gun -------------------------------------------------------------------

// The 57 guns. The table's last row, the spear (100), is no gun of a story
// run: the hunting tournament's players throw it, and it lies where it lands
// until one picks it up again.
struct GunCase {
    double weapon;
    const char* name;
};
const GunCase kGuns[] = {
    {0, "pistol"},          {1, "double pistol"},    {2, "shotgun"},          {3, "small crystal gun"},
    {4, "medium crystal gun"}, {5, "crystal gun"},   {6, "acid gun"},         {7, "black matter gun"},
    {8, "compressor"},      {9, "small purple blaster"}, {10, "medium purple blaster"}, {11, "purple blaster"},
    {12, "platypus pistol"}, {13, "razor gun"},      {14, "railgun"},         {15, "ice gun"},
    {16, "nail gun"},       {17, "azure"},           {18, "golden gun"},      {19, "grenade launcher"},
    {20, "knife arbalest"}, {21, "poison gun"},      {22, "rocket launcher"}, {23, "teeny-tiny laser"},
    {24, "zip"},            {25, "toaster"},         {26, "swift"},           {27, "drizzler"},
    {28, "harpoon"},        {29, "snowball cannon"}, {30, "plasma gun"},      {31, "crowbar"},
    {32, "pickaxe"},        {33, "chain"},           {34, "mace"},            {35, "void"},
    {36, "dominator"},      {37, "frostbite"},       {38, "icy"},             {39, "polar machine gun"},
    {40, "fracture gun"},   {41, "spool"},           {42, "swarm gun"},       {43, "blitz"},
    {44, "magnetic gun"},   {45, "piranha"},         {46, "zigzag"},          {47, "thistle"},
    {48, "bit"},            {49, "crag"},            {50, "wane"},            {51, "fireball blaster"},
    {52, "vengeance gun"},  {53, "iceberg"},         {54, "banana"},          {55, "ice stick"},
    {56, "spear bomb"},
};
constexpr size_t kGunCount = sizeof(kGuns) / sizeof(kGuns[0]);

// The guns fired in one area's level: the table split in six, one part an area.
struct GunBatch {
    int32_t area;
    size_t first, last;  // kGuns[first .. last)
};
std::vector<GunBatch> GunBatches() {
    std::vector<GunBatch> out;
    for (int32_t a = 0; a < kAreas; ++a) out.push_back({a, kGunCount * size_t(a) / kAreas, kGunCount * size_t(a + 1) / kAreas});
    return out;
}

// One run: a level of the batch's area, and each gun of the batch in turn
// handed to the player, fired into the open while the button is held (until
// a while after its first shot), and then waited for until every shot it
// made has ended. Each gun reports one line: "gun <id> <what it showed>".
struct GunRun {
    enum class Phase { kMenus, kLoading, kCalibrate, kFire, kDrain };
    static constexpr int32_t kHoldMost = 150, kHoldAfterShot = 30, kDrainFrames = 900;

    gameharness::GameHarness& h;
    GunBatch batch;
    MenuDriver menus;
    Bot bot;
    Phase phase = Phase::kMenus;
    size_t next;
    int32_t from = 0, firstShot = -1;
    Point aim;
    ShotWatch shots;
    bool loaded_ = false, fresh_ = false;

    GunRun(gameharness::GameHarness& harness, GunBatch b) : h(harness), batch(b), menus(harness), bot(harness), next(b.first) {
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }

    // The game's weapon chest's hand-over: the gun, its stats, tip and flash,
    // and an empty magazine.
    void Hand(CInstance* p, double weapon) {
        using namespace script;
        Value r;
        Set(p, var::gun, weapon);
        Script(p, p, r, game::row::GunStats);
        Script(p, p, r, game::row::GunTipSelect);
        Script(p, p, r, game::row::GunFlashSelect);
        if (CInstance* g = Find(Get(p, var::player_gun))) Set(g, var::bullets, 0);
    }

    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const bool playing = Eq(Get(c, var::state), kGameState);
        if (phase == Phase::kMenus) {
            if (!playing) return menus.Tick(frame);
            SendTo(batch.area);
            phase = Phase::kLoading;
            return;
        }
        if (!playing) {
            loaded_ = phase == Phase::kLoading;  // the loading state has the run
            return;
        }
        CInstance* p = MyPlayer();
        if (phase == Phase::kLoading) {
            if (loaded_ && !Truth(GetGlobal(var::level_start))) fresh_ = true;  // the new level's entry
            if (!fresh_ || !p || !Eq(GetGlobal(var::world_number), batch.area) || !Truth(GetGlobal(var::level_start)))
                return;
            h.Report("level " + Num(GetGlobal(var::world_number)) + " " + Num(GetGlobal(var::level_number)));
            phase = Phase::kCalibrate;
            from = frame;
        }
        if (!p) {
            h.Report("player gone at gun " + Num(kGuns[next].weapon));
            return h.FinishAfterThisFrame();
        }
        if (phase == Phase::kCalibrate) {
            bot.AimOnly(frame, c, At(p), false);
            if (frame - from < 30 || !bot.Calibrated()) return;
            phase = Phase::kDrain;  // as if a gun before had ended: the next one is handed over
            from = frame - kDrainFrames - 1;
        }
        shots.Look(h.created, IsShot);
        if (phase == Phase::kFire) {
            // Held until a while after a shot has gone some way (a volley that
            // met a foe at the muzzle is followed by the next).
            if (firstShot < 0 && shots.Farthest() > 8) firstShot = frame;
            const bool hold = frame - from < kHoldMost && (firstShot < 0 || frame - firstShot < kHoldAfterShot);
            // A player pushed about (a foe's hit, the gun's kick) looks for the open again.
            if ((frame - from) % 10 == 0) aim = OpenWay(c, At(p), 160);
            bot.AimOnly(frame, c, aim, hold);
            if (hold) return;
            phase = Phase::kDrain;
            from = frame;
            return;
        }
        // Drain: every shot made ended, or the time is up.
        const std::string left = shots.Left();
        if (next > batch.first && !(left.empty() || frame - from > kDrainFrames)) return;
        if (next > batch.first) {
            const GunCase& g = kGuns[next - 1];
            std::string names;
            for (double o : shots.objects) names += " " + ObjectName(o);
            const std::string marks = shots.Left(true);
            h.Report("gun " + Num(g.weapon) + " shots " + std::to_string(shots.start.size()) + " moved " +
                     Num(std::round(shots.Farthest())) + (left.empty() ? " ended in " + std::to_string(frame - from)
                                                                     : " left " + left) +
                     (marks.empty() ? "" : " marks " + marks) + " of" + names);
        }
        if (next >= batch.last) return h.FinishAfterThisFrame();
        Set(p, var::player_lives, 30);  // lives enough for the batch
        Hand(p, kGuns[next++].weapon);
        shots.Reset(h.created.size());
        aim = OpenWay(c, At(p), 160);
        firstShot = -1;
        phase = Phase::kFire;
        from = frame;
    }
};

class EveryGun : public ::testing::TestWithParam<GunBatch> {};

TEST_P(EveryGun, EachGunFiredInAGeneratedLevelShootsShotsThatMoveAndEnd) {
    const GunBatch batch = GetParam();
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    h.recordDraws = false;
    GunRun run(h, batch);
    const int32_t budget = 3000 + int32_t(batch.last - batch.first) * (GunRun::kHoldMost + GunRun::kDrainFrames + 10);
    const int code = h.RunInChild(gametest::GeneratedDataFile(), budget);
    EXPECT_EQ(code, 0) << h.output;
    ASSERT_FALSE(Reported(h.report, "level " + std::to_string(batch.area) + " ").empty()) << h.report;
    for (size_t k = batch.first; k < batch.last; ++k) {
        const GunCase& g = kGuns[k];
        SCOPED_TRACE(g.name);
        const std::vector<std::string> seen = Reported(h.report, "gun " + Num(g.weapon) + " ");
        ASSERT_EQ(seen.size(), 1u) << h.report;
        const std::string& l = seen[0];
        std::printf("%-2s %-22s %-14s %s\n", Num(g.weapon).c_str(), g.name, kAreaNames[batch.area], l.c_str());
        EXPECT_NE(l.rfind("shots 0 ", 0), 0u) << l;
        const size_t m = l.find(" moved ");
        ASSERT_NE(m, std::string::npos) << l;
        EXPECT_GT(std::atof(l.c_str() + m + 7), 2) << l;
        EXPECT_NE(l.find(" ended in "), std::string::npos) << l;
    }
}

INSTANTIATE_TEST_SUITE_P(Guns, EveryGun, ::testing::ValuesIn(GunBatches()),
                         [](const ::testing::TestParamInfo<GunBatch>& i) {
                             std::string n = kAreaNames[i.param.area];
                             std::string out;
                             bool up = true;
                             for (char ch : n) {
                                 if (ch == ' ' || ch == '-') {
                                     up = true;
                                     continue;
                                 }
                                 out += up ? char(std::toupper(ch)) : ch;
                                 up = false;
                             }
                             return "In" + out;
                         });

}  // namespace heroes_guns
