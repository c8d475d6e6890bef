// The whole story run's driver: from a first start with no save file the
// menus are driven by key presses into a seeded story run on the easy
// difficulty, then the bot plays every level through the real game, area by
// area, each boss to its defeat, the rift boss's final shot, and keeps its
// hands off through the finale and the end credits; the results are left by
// the action key and the run ends once the main menu takes keys again. A
// run that loses its lives goes the same way from its results, left by
// Escape. It writes nothing into the game: what it does goes in by keys and
// the mouse.
//
// What it saw goes into the run's report, a line a happening:
//   level <area> <level> <location> at <frame>   each level's start
//   lives <n> at <frame>                          the bot's lives at that start
//   defeat <area> at <frame>                      the boss log counted a kill
//   kill <object> by <what hit it last> at <frame>
//   pickup <id> at <frame>
//   life lost at <frame> by <hitter>
//   page <n> at <frame>                           an end-credits page shown
//   <scene> at <frame>                            the finale's scenes, once each
//   out of lives at <frame> / stuck <place> at <frame>
// Lines are gathered and handed on at each level's start and at the end: the
// harness writes its whole report out at every hand-over.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/PlayedRunSupport.h"

namespace whole_run_test {

using namespace played_run_test;

// The nine digits typed into the seed entry for a seed.
inline std::string SeedDigits(int32_t seed) {
    char text[16];
    std::snprintf(text, sizeof text, "%09d", seed);
    return text;
}

constexpr double kRiftArea = 5;
constexpr int32_t kEscape = 27;

struct WholeRun {
    gameharness::GameHarness& h;
    MenuDriver menus{h};
    Bot bot{h};
    // A level the bot has not left after this many frames holds it: the run
    // ends there. A boss's level gets longer (the rift boss's, with its
    // opening, takes the longest).
    int32_t levelLimit = 15000, bossLevelLimit = 36000;
    // Frames the main menu is watched for after the run, before the end.
    static constexpr int32_t kMenuFrames = 120;

    // `lake`: from the graveyard's boss the door to the dried-out lake, not
    // the one to the red forest. Where a boss door stands open beside the
    // next level's, the bot takes the boss's: fewer levels to come through.
    WholeRun(gameharness::GameHarness& harness, int32_t seed, bool lake = false) : h(harness) {
        menus.seedDigits = SeedDigits(seed);
        bot.doorKinds = {1, lake ? 4.0 : 3.0, 0};
        bot.leaveCursed = true;
        // What hit a foe last: the instance the hit runs from (a bullet calls
        // it from inside its own with-block on the foe, so that is `other`).
        const auto hit = [this](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
            if (argc < 1 || !args[0]) return;
            const int32_t target = int32_t(ScriptValue_ToReal(*args[0]));
            CInstance* by = self && self->id != target ? self : other;
            if (by) lastHit_[target] = Name(by);
        };
        h.WatchScript(game::row::HitEnemy, hit);
        h.WatchScript(game::row::HitBoss, hit);
        h.WatchScript(game::row::HitStaticEnemy, hit);
        h.WatchScript(game::row::HitPlayer, [this](CInstance* self, CInstance* other, int, ScriptValue**) {
            hitBy_ = Name(self) + " / " + Name(other);
        });
        h.WatchScript(game::row::SwitchItemActions, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            const double id = argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : -1;
            Note("pickup " + Num(id) + " at " + std::to_string(h.FramesStarted() - 1));
        });
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }

    static std::string Name(CInstance* i) {
        if (!i) return "none";
        script::Value n;
        script::Builtin(i, i, n, game::builtin::object_get_name, double(i->objectIndex));
        return n->Kind() == kKindString ? n->GetStringText() : "?";
    }

    // The boss log's kills of an area's boss.
    static double BossKills(double area) {
        return script::GetOf(game::object::o_MainController, var::col_boss, script::Element(1, int32_t(area)));
    }

    void Note(const std::string& line) { notes_ += line + "\n"; }
    void Flush() {
        if (notes_.empty()) return;
        notes_.pop_back();
        h.Report(notes_);
        notes_.clear();
    }
    void Once(const std::string& what, int32_t frame) {
        if (seen_.emplace(what, frame).second) Note(what + " at " + std::to_string(frame));
    }
    bool Seen(const std::string& what) const { return seen_.count(what) != 0; }

    // Each foe that has died since the last look, with what hit it last.
    void Deaths(int32_t frame) {
        for (int32_t object : {kEnemy, kEnemyStatic, kBoss})
            for (int32_t id : gameharness::LiveInstances(object)) {
                CInstance* e = InstanceHash::Find(id);
                if (!e || counted_.count(id) || !lastHit_.count(id)) continue;
                const bool dead = object == kBoss ? script::Le(script::Get(e, var::boss_lives), 0)
                                                  : script::Le(script::Get(e, var::enemy_lives), 0);
                if (!dead) continue;
                counted_.insert(id);
                Note("kill " + std::to_string(object) + " by " + lastHit_[id] + " at " + std::to_string(frame));
            }
    }

    // The finale's scenes and the end credits' pages, each noted the first frame it is seen.
    void Watch(int32_t frame) {
        using namespace script;
        const auto first = [](int32_t object) -> CInstance* {
            const std::vector<int32_t> ids = gameharness::LiveInstances(object);
            return ids.empty() ? nullptr : InstanceHash::Find(ids.front());
        };
        if (Eq(GetGlobal(var::final_hit_scene), 1)) Once("final hit scene", frame);
        if (bot.finalShotAt >= 0) Once("final shot", bot.finalShotAt);
        if (first(game::object::o_black_explosion)) Once("black explosion", frame);
        if (first(game::object::o_nix_escape)) Once("escape", frame);
        if (Eq(GetGlobal(var::the_end), 1)) Once("the end", frame);
        if (CInstance* credits = first(game::object::o_end_credits)) {
            Once("end credits", frame);
            if (Eq(Get(credits, var::show), 1) && Gt(Get(credits, var::alpha), 0))
                Once("page " + Num(Get(credits, var::stage)), frame);
        }
        if (Seen("end credits") && Eq(GetGlobal(var::levelend), 1)) Once("credits over", frame);
        if (Seen("credits over") && Eq(GetGlobal(var::show_scores), 1)) Once("results", frame);
    }

    void Press(int32_t frame, int32_t key, int32_t pause) {
        h.KeyDown(frame + 1, key);
        h.KeyUp(frame + 2, key);
        wait_ = pause;
    }

    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c) return;
        const double state = Get(c, var::state);
        const bool entered = Eq(state, kGameState) && !Eq(lastState_, kGameState);
        lastState_ = state;
        if (frame >= h.Frames()) Note("end at " + std::to_string(frame));
        if (entered) {
            const double area = GetGlobal(var::world_number);
            Flush();
            Note("level " + Num(area) + " " + Num(GetGlobal(var::level_number)) + " " +
                 Num(GetGlobal(var::level_location)) + " at " + std::to_string(frame));
            levelFrom_ = frame;
            livesNoted_ = false;
        }
        if (ended_ >= 0) {
            // Back at the main menu: watched a little while, then the end.
            if (frame - ended_ >= kMenuFrames) h.FinishAfterThisFrame();
        } else if (Seen("results")) {
            // The results (and any unlocks after them) left by the action
            // key; a lost run's results by Escape, once their unlocks have
            // given way to the scores (the action key would retry the run).
            const bool lost = outAt_ >= 0;
            if (wait_ > 0) {
                --wait_;
            } else if (Eq(state, kGameState)) {
                if (!lost || Eq(GetGlobal(var::show_unlocks), 1)) Press(frame, kEnter, 40);
                else if (frame - seen_["results"] > 90) Press(frame, kEscape, 600);
            }
            if (Eq(state, kMainMenuState) && MenuTakesKeys(c)) {
                Once("main menu", frame);
                ended_ = frame;
            }
        } else if (outAt_ >= 0) {
            // Out of lives: hands off until the results come.
            if (Eq(GetGlobal(var::levelend), 1) &&
                (Eq(GetGlobal(var::show_scores), 1) || Eq(GetGlobal(var::show_unlocks), 1)))
                Once("results", frame);
        } else if (!Eq(state, kGameState)) {
            if (!started_) menus.Tick(frame);
        } else {
            started_ = true;
            Play(frame, c);
        }
        if (frame >= h.Frames() || h.Stopped()) Flush();
    }

    void Play(int32_t frame, CInstance* c) {
        using namespace script;
        const double area = GetGlobal(var::world_number);
        if (!Eq(area, lastArea_)) {
            lastArea_ = area;
            kills_ = BossKills(area);
        }
        if (Gt(BossKills(area), kills_)) {
            kills_ = BossKills(area);
            Note("defeat " + Num(area) + " at " + std::to_string(frame));
        }
        Watch(frame);
        Deaths(frame);
        const Sight seen = Look();
        if (seen.me) {
            const double lives = Get(seen.me, var::player_lives);
            if (!livesNoted_) {
                Note("lives " + Num(lives) + " at " + std::to_string(frame));
                livesNoted_ = true;
            } else if (Lt(lives, lives_)) {
                Note("life lost at " + std::to_string(frame) + " by " + hitBy_);
            }
            lives_ = lives;
            if (!Gt(lives, 0) && outAt_ < 0) {
                outAt_ = frame;
                Note("out of lives at " + std::to_string(frame));
            }
        }
        if (outAt_ >= 0) {
            bot.Release(frame);
            return;
        }
        const int32_t limit = Eq(GetGlobal(var::level_location), 1) ? bossLevelLimit : levelLimit;
        if (frame - levelFrom_ > limit && !Seen("black explosion")) {
            Note("stuck " + Num(area) + " " + Num(GetGlobal(var::level_number)) + " " +
                 Num(GetGlobal(var::level_location)) + " at " + std::to_string(frame));
            h.FinishAfterThisFrame();
            return;
        }
        if (trace && frame % 60 == 0) Trace(frame, seen);
        // The kill's finale and the credits: hands off.
        if (Seen("black explosion")) {
            if (!released_) bot.Release(frame);
            released_ = true;
            return;
        }
        bot.Tick(frame, c);
    }

    static std::string Box(CInstance* i) {
        i->RefreshBoundingBox();
        return std::to_string(i->bbox.left) + "," + std::to_string(i->bbox.top) + "," + std::to_string(i->bbox.right) +
               "," + std::to_string(i->bbox.bottom);
    }
    // WHOLE_RUN_TRACE set: a line of what the bot sees every second.
    bool trace = std::getenv("WHOLE_RUN_TRACE") != nullptr;
    void Trace(int32_t frame, const Sight& s) {
        std::string t = "f " + std::to_string(frame);
        if (s.me) {
            t += " me " + Num(std::round(At(s.me).x)) + "," + Num(std::round(At(s.me).y)) + " lives " +
                 Num(script::Get(s.me, var::player_lives)) + " st " + Num(script::Get(s.me, var::state));
            // The held gun by its bullet, and how many of those fly.
            if (CInstance* g = Find(script::Get(s.me, var::player_gun))) {
                const double bullet = script::Get(g, var::bullet);
                script::Value n;
                script::Builtin(g, g, n, game::builtin::object_get_name, bullet);
                t += " gun " + std::string(n->Kind() == kKindString ? n->GetStringText() : "?") + " x" +
                     std::to_string(gameharness::LiveInstances(int32_t(bullet)).size());
            }
            for (int32_t id : gameharness::LiveInstances(kBoss))
                if (CInstance* b = InstanceHash::Find(id))
                    t += " boss " + Num(script::Get(b, var::boss_lives)) + " hurtable " +
                         Num(script::Get(b, var::can_take_damage)) + (b->IsVisible() ? " shown" : " hidden");
        }
        t += " " + bot.Where() + " goal " + bot.Goal() + " foes " + std::to_string(s.enemies.size()) + " standing " +
             std::to_string(s.standing.size()) + " items " + std::to_string(s.pickups.size()) + " clear " +
             Num(script::GetGlobal(var::all_doors_open));
        for (CInstance* e : s.enemies)
            t += " foe " + Name(e) + "@" + Num(std::round(At(e).x)) + "," + Num(std::round(At(e).y));
        for (CInstance* d : s.doors)
            t += " door " + Num(std::round(Middle(d).x)) + "," + Num(std::round(Middle(d).y)) + "/" +
                 Num(script::Get(d, var::closed)) + " kind " + Num(script::Get(d, var::type)) + " box " + Box(d);
        if (s.me) t += " box " + Box(s.me);
        Note(t);
    }

    std::map<int32_t, std::string> lastHit_;
    std::set<int32_t> counted_;
    std::map<std::string, int32_t> seen_;
    std::string notes_, hitBy_ = "none";
    double lastState_ = -1, lastArea_ = -1, kills_ = 0, lives_ = 0;
    int32_t levelFrom_ = 0, outAt_ = -1, ended_ = -1, wait_ = 0;
    bool started_ = false, livesNoted_ = false, released_ = false;
};

}  // namespace whole_run_test
