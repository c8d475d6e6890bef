// The played run's bot on other seeds, run by hand: for each seed named in
// PLAYED_RUN_SEEDS (nine digits each, comma-separated) and each area named
// in PLAYED_RUN_AREAS (world numbers, all six when unset), a seeded story
// run started by the menus' key presses is sent by the real loading state
// to the area's first level (the swamp's is the run's own), and the bot
// plays the area's levels through its boss with the lives the run gives.
// One line per run tells where it ended: the area passed, out of lives
// (and what took them), or stuck (where, going where). PLAYED_RUN_HITS set
// adds a line per hit: the bot's trail before it and what lay near. Without
// PLAYED_RUN_SEEDS the test is skipped, so it costs the suite nothing.
// For example, from the build tree: PLAYED_RUN_SEEDS=000000007,000000123
// PLAYED_RUN_AREAS=0,1 tests/game/test_game_played_run --gtest_filter='GamePlayedSeeds.*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/PlayedRunSupport.h"

namespace played_seeds_test {

using namespace played_run_test;

// One seeded run of one area. The constructor hooks two callbacks into the harness: the HitPlayer
// watch, which notes what struck the bot, and the before-frame Tick, which steers the menus, then
// the bot, and decides when the run is over. What they learn meets in End, which reports the
// single closing line.
struct SeedRun {
    gameharness::GameHarness& h;
    MenuDriver menus{h};
    Bot bot{h};
    int32_t area;
    // Frames the bot may play the area for, and stay in one level (a boss's
    // level longer: the rift boss can be hurt only while it eats, some five
    // times a fight, so its fight alone takes about 8000).
    static constexpr int32_t kAreaFrames = 40000, kLevelFrames = 8000, kBossLevelFrames = 16000;
    // sent means the menus' work is over and the run is where it should be or on its way there.
    // done is set once by End, and Tick does nothing after it.
    bool sent = false, done = false;
    // The -1 values mean not seen yet: the first game frame then counts as entering a level, and
    // the first reading of lives is neither a loss nor a gain.
    double lastState = -1, bot_ = -1, lives_ = -1, kills_ = 0;
    // Frame numbers, -1 until they happen: the area's first level entered, the latest level
    // entered, and the first frame the bot had no lives.
    int32_t startedAt = -1, levelAt = -1, outAt = -1;
    std::string level;  // "world level location" of the level played now
    std::vector<std::string> levels;
    std::map<std::string, int32_t> hits;  // what hit the bot, by name
    // Kept after the hit, since the lives are seen to fall only in a later Tick, which charges
    // them to this name.
    std::string lastHit;
    std::map<std::string, double> livesLost;  // by what hit last before lives went

    // Both callbacks capture this, so the object must be built before the harness runs and must
    // stay at its address until the run is over.
    SeedRun(gameharness::GameHarness& harness, int32_t a, const std::string& seed) : h(harness), area(a) {
        menus.seedDigits = seed;
        // As on the whole run: what takes lives is left lying.
        bot.leaveCursed = true;
        h.WatchScript(game::row::HitPlayer, [this](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
            // Drops hits on other players and those before the area began. bot_ is the id Tick
            // last read for player 0.
            if (gametest::Arg(argc, args, 0) != bot_ || startedAt < 0) return;
            const auto name = [](CInstance* i) {
                if (!i) return std::string("none");
                script::Value n;
                script::Builtin(i, i, n, game::builtin::object_get_name, double(i->objectIndex));
                return std::string(n->Kind() == kKindString ? n->GetStringText() : "?");
            };
            lastHit = name(self) + "/" + name(other);
            // A hit the player's own code deals names its cause by its picture.
            if (self == other || (other && other->objectIndex == kPlayerObject))
                lastHit += "/s" + Num(gametest::Arg(argc, args, 7)) + "/" + name(Find(gametest::Arg(argc, args, 5)));
            // A ring is an instance of its own, so the name goes on with whoever set it off, the
            // kind if that was a foe, and the ring's starting size. A foe of kind 7 and a size of
            // 40 would add the foe's object name, then 7/r40.
            if (other && other->objectIndex == game::object::o_explosion_ring) {
                CInstance* by = Find(script::Get(other, var::attacker_id));
                lastHit += "/" + name(by) + (by && by->objectIndex == kEnemy ? Num(script::Get(by, var::enemy_type)) : "") +
                           "/r" + Num(script::Get(other, var::circle_size_start));
            }
            // A foe's touch names its kind.
            if (other && other->objectIndex == kEnemy && self && self->objectIndex == kPlayerObject)
                lastHit += Num(script::Get(other, var::enemy_type));
            // Counted whether or not PLAYED_RUN_HITS is set, because End prints the totals. The
            // variable governs just the long line built below.
            ++hits[lastHit];
            if (std::getenv("PLAYED_RUN_HITS")) {
                std::string line = "hit " + lastHit + " at " + std::to_string(h.FramesStarted() - 1) + " in [" + level + "]";
                // The lake's dart or bomb that did it: where it came from, when, and where the bot stood then.
                if (other) {
                    const Point o = At(other);
                    const Flown* f = nullptr;
                    // A direct hit is matched by the shot's id. An explosion ring has another id,
                    // so it is matched by place: a shot last seen less than 4 pixels from the
                    // ring. With several matches the highest id wins, as the map runs in id order
                    // without a break. A shot Tick never saw leaves f null and adds nothing.
                    for (const auto& [id, g] : flown)
                        if (id == other->id || (other->objectIndex == game::object::o_explosion_ring && Distance(g.last, o) < 4)) f = &g;
                    if (f)
                        line += " shot from " + Num(std::round(f->from.x)) + "," + Num(std::round(f->from.y)) + " @" +
                                std::to_string(f->born) + " bot then " + Num(std::round(f->bot.x)) + "," + Num(std::round(f->bot.y)) +
                                " stopped @" + std::to_string(f->stopped) + " last " + Num(std::round(f->last.x)) + "," +
                                Num(std::round(f->last.y)) + " @" + std::to_string(f->seen);
                }
                line += " trail";
                // Takes every fourth of the last 60 entries, oldest first. With 200 entries k runs
                // 140, 144 and so on to 196, which gives 15 points; with 10 entries it prints 0, 4
                // and 8.
                for (size_t k = trail.size() > 60 ? trail.size() - 60 : 0; k < trail.size(); k += 4) line += " " + trail[k];
                const Point me = bot_ >= 0 && Find(bot_) ? At(Find(bot_)) : Point{};
                // The casts give the braced list a single element type, without which the
                // range-for could not deduce one.
                for (int32_t object : {int32_t(kTrap), 795, int32_t(game::object::o_pin_spike), int32_t(game::object::o_peep_laser)})
                    for (int32_t id : gameharness::LiveInstances(object))
                        if (CInstance* z = InstanceHash::Find(id); z && Distance(At(z), me) < 40) {
                            // The box is refreshed before its edges are read, so that the numbers
                            // fit where the instance is now.
                            z->RefreshBoundingBox();
                            line += " near " + std::to_string(object) + ":" + std::to_string(z->bbox.left) + "," +
                                    std::to_string(z->bbox.top) + "," + std::to_string(z->bbox.right) + "," +
                                    std::to_string(z->bbox.bottom);
                            if (object == game::object::o_peep_laser)
                                line += "/to" + Num(script::Get(z, var::end_x)) + "," + Num(script::Get(z, var::end_y)) + "/s" +
                                        Num(script::Get(z, var::stage)) + "/d" + Num(script::Get(z, var::distance));
                            // The trap's spikes are a separate instance reached through its spikes
                            // variable; their picture number tells how far out they were at the
                            // hit.
                            if (object == kTrap)
                                if (CInstance* sp = Find(script::Get(z, var::spikes))) line += "/f" + Num(script::Get(sp, var::image_index));
                        }
                // The swamp boss's attack and the foes close by.
                for (int32_t id : gameharness::LiveInstances(game::object::o_swamp_boss))
                    if (CInstance* b = InstanceHash::Find(id)) {
                        line += " boss@" + Num(std::round(At(b).x)) + "," + Num(std::round(At(b).y)) + "/c" +
                                Num(script::Get(b, var::attack_cycle)) + "/t" + Num(script::Get(b, var::attack_type)) + "/a" +
                                Num(std::round(script::Get(b, var::attack_dir))) + "/h" + Num(script::Get(b, var::tongue_hook));
                        if (CInstance* l = Find(script::Get(b, var::targeting_log)))
                            line += "/log" + Num(std::round(At(l).x)) + "," + Num(std::round(At(l).y));
                    }
                for (int32_t id : gameharness::LiveInstances(game::object::o_spawner_egg))
                    if (CInstance* e = InstanceHash::Find(id); e && Distance(At(e), me) < 100)
                        line += " egg@" + Num(std::round(At(e).x)) + "," + Num(std::round(At(e).y)) + "/f" +
                                Num(script::Get(e, var::image_index));
                for (int32_t id : gameharness::LiveInstances(kEnemy))
                    if (CInstance* e = InstanceHash::Find(id); e && Distance(At(e), me) < 60)
                        line += " foe" + Num(script::Get(e, var::enemy_type)) + "@" + Num(std::round(At(e).x)) + "," +
                                Num(std::round(At(e).y)) + "/l" + Num(script::Get(e, var::enemy_lives));
                for (int32_t object : kShotsByDir)
                    for (int32_t id : gameharness::LiveInstances(object))
                        if (CInstance* b = InstanceHash::Find(id); b && Distance(At(b), me) < 80)
                            line += " shot " + std::to_string(object) + "@" + Num(std::round(At(b).x)) + "," +
                                    Num(std::round(At(b).y)) + "/d" + Num(script::Get(b, var::dir)) + "/s" +
                                    Num(script::Get(b, var::spd));
                // The lake's bombs: where each lies, how fast and how far gone.
                for (int32_t id : gameharness::LiveInstances(game::object::o_pinky_bullet))
                    if (CInstance* b = InstanceHash::Find(id); b && Distance(At(b), me) < 80)
                        line += " bomb@" + Num(std::round(At(b).x)) + "," + Num(std::round(At(b).y)) + "/d" +
                                Num(std::round(script::Get(b, var::dir))) + "/s" + Num(script::Get(b, var::spd)) + "/t" +
                                Num(script::Get(b, var::start_tick)) + Num(script::Get(b, var::end_tick));
                // The lake's boss: where it is, its state and its charge.
                for (int32_t id : gameharness::LiveInstances(game::object::o_driedoutlake_boss))
                    if (CInstance* b = InstanceHash::Find(id))
                        line += " boss@" + Num(std::round(At(b).x)) + "," + Num(std::round(At(b).y)) + "/st" +
                                Num(script::Get(b, var::state)) + "/d" + Num(std::round(script::Get(b, var::dir))) + "/s" +
                                Num(script::Get(b, var::spd)) + "/from" + Num(std::round(script::Get(b, var::start_x))) + "," +
                                Num(std::round(script::Get(b, var::start_y))) + "/box" + [b] {
                                    b->RefreshBoundingBox();
                                    return std::to_string(b->bbox.left) + "," + std::to_string(b->bbox.top) + "," +
                                           std::to_string(b->bbox.right) + "," + std::to_string(b->bbox.bottom);
                                }();
                h.Report(line);
            }
        });
        h.beforeFrame = [this](int32_t frame) { Tick(frame); };
    }

    // The col_boss entry for the area, read from the main controller. Its absolute value doesn't
    // matter: Tick keeps the value from the area's start and looks for a rise above it.
    static double Kills(int32_t area) {
        return script::GetOf(game::object::o_MainController, var::col_boss, script::Element(1, area));
    }

    // Sets sent along with the jump, so that Tick neither works the menus during the loading nor
    // sends the run a second time.
    void Send() {
        using namespace script;
        SendToAreaStart(area);
        sent = true;
    }

    // Callers make sure startedAt is set, since the length is counted from it. The first call
    // wins; later ones return at once, so a run has at most one end line. The bot's input is
    // released before the harness is told to stop after this frame.
    void End(int32_t frame, const std::string& how) {
        if (done) return;
        done = true;
        std::string line = "end " + how + " at " + level + " after " + std::to_string(frame - startedAt) + " frames, levels";
        for (const std::string& l : levels) line += " [" + l + "]";
        line += " lives " + Num(firstLives) + " gained " + std::to_string(livesGained) + " lost";
        // Lives by what took them, then below all hits by name. A name can stand in the second
        // list and not in the first when its hits cost no life.
        for (const auto& [what, n] : livesLost) line += " " + what + "x" + Num(n);
        line += " hits";
        for (const auto& [what, n] : hits) line += " " + what + "x" + std::to_string(n);
        h.Report(line);
        bot.Release(frame);
        h.FinishAfterThisFrame();
    }

    // Where the bot stands, what it goes for and what stands near.
    std::string Scene() {
        // Called just for the stuck and timeout endings inside a level. The player may be missing
        // at that moment, so what depends on it is guarded while goal, foes and doors are still
        // printed.
        const Sight s = Look();
        std::ostringstream o;
        if (s.me) {
            s.me->RefreshBoundingBox();
            o << "me " << std::lround(At(s.me).x) << "," << std::lround(At(s.me).y) << " box " << s.me->bbox.left << ","
              << s.me->bbox.top << "," << s.me->bbox.right << "," << s.me->bbox.bottom;
        }
        o << " goal " << bot.Goal() << " foes " << s.enemies.size() << " standing " << s.standing.size() << " clear "
          << script::Truth(script::GetGlobal(var::all_doors_open));
        o << " " << bot.Where();
        if (s.me)
            if (CInstance* gun = Find(script::Get(s.me, var::player_gun)))
                o << " gun " << gun->objectIndex << " bullet " << Num(script::Get(gun, var::bullet)) << " flying "
                  << gameharness::LiveInstances(int32_t(script::Get(gun, var::bullet))).size() << " can use " << Num(script::GetGlobal(var::can_use_weapon)) << " fired lately "
                  << std::count_if(h.created.begin(), h.created.end(), [&](const gameharness::InstanceRecord& c) {
                         // The gun's bullet variable holds an object number, so this counts the
                         // records of that object created within about the last 600 frames. Zero
                         // here tells a bot that isn't shooting from one whose shots miss.
                         return c.object == int32_t(script::Get(gun, var::bullet)) && c.frame > h.FramesStarted() - 600;
                     });
        for (int32_t object : {kEnemy, kEnemyStatic})
            for (int32_t id : gameharness::LiveInstances(object))
                if (CInstance* e = InstanceHash::Find(id))
                    o << " foe " << object << "/" << Num(script::Get(e, var::enemy_type)) << "@" << std::lround(At(e).x) << ","
                      << std::lround(At(e).y) << " v" << e->IsVisible() << " l" << Num(script::Get(e, var::enemy_lives)) << " s"
                      << Num(script::Get(e, var::state));
        for (CInstance* d : s.doors) {
            d->RefreshBoundingBox();
            o << " door " << d->bbox.left << "," << d->bbox.top << "," << d->bbox.right << "," << d->bbox.bottom << "/"
              << Num(script::Get(d, var::closed));
            // What stands round the door: walls and hazards.
            for (int32_t object : {kLevelObject, kTrap, 795, 678, 707, 832, 842, 627, kBreakable})
                for (int32_t id : gameharness::LiveInstances(object))
                    if (CInstance* w = InstanceHash::Find(id); w && w != d) {
                        w->RefreshBoundingBox();
                        // Skips what lies outside the door's box widened by 24 pixels at the
                        // sides, 8 above and 32 below. For a door from 100 to 132 across and 50 to
                        // 60 down, that is 76 to 156 and 42 to 92: a wall whose right edge is at
                        // 75 is left out, one at 76 is printed.
                        if (w->bbox.right < d->bbox.left - 24 || w->bbox.left > d->bbox.right + 24 ||
                            w->bbox.bottom < d->bbox.top - 8 || w->bbox.top > d->bbox.bottom + 32)
                            continue;
                        o << " near " << w->objectIndex << ":" << w->bbox.left << "," << w->bbox.top << ","
                          << w->bbox.right << "," << w->bbox.bottom;
                    }
        }
        return o.str();
    }

    // The order matters: note a level change, test for the endings, and only then let the bot act,
    // so that it presses nothing more in the frame in which End has released it.
    void Tick(int32_t frame) {
        using namespace script;
        CInstance* c = Controller();
        if (!c || done) return;
        const double state = Get(c, var::state);
        // True on the first game frame after some other state. Level names and start frames are
        // taken here alone, so a level is noticed because the game leaves its playing state
        // between levels.
        const bool entered = Eq(state, kGameState) && !Eq(lastState, kGameState);
        lastState = state;
        // Menus and loading. The menu driver is ticked until the run is sent; afterwards only the
        // area's time limit is watched, without a scene as no level is being played.
        if (!Eq(state, kGameState)) {
            if (!sent) menus.Tick(frame);
            if (startedAt >= 0 && frame - startedAt > kAreaFrames) End(frame, "timeout");
            return;
        }
        const double world = GetGlobal(var::world_number);
        if (entered) {
            level = Num(world) + " " + Num(GetGlobal(var::level_number)) + " " + Num(GetGlobal(var::level_location));
            if (!sent) {
                // The story run opens in area 0, so that area needs no jump. For another area this
                // first level is left at once and isn't recorded, as startedAt is still unset.
                if (area != 0) return Send();
                sent = true;
            }
            // The clock starts on the area's first level, not at the key presses. If that level
            // never comes, Tick has no limit of its own to reach and the frame budget given to the
            // harness ends the run.
            if (startedAt < 0 && Eq(world, area) && Eq(GetGlobal(var::level_number), 0)) {
                startedAt = frame;
                kills_ = Kills(area);
            }
            if (startedAt >= 0) {
                // Lives are those last seen before this level, as the players are read further
                // down. The first entry therefore always shows @0 and L-1.
                levels.push_back(level + " @" + std::to_string(frame - startedAt) + " L" + Num(lives_));
                levelAt = frame;
            }
            // Reaching a later world means the boss is beaten. This comes after the level was
            // noted, so a passed run names the next area's first level as its place and last
            // entry.
            if (startedAt >= 0 && Gt(world, area)) return End(frame, "passed");
        }
        if (startedAt < 0) return;
        // Area 5 is the last, with no later world to arrive in, so it is passed when its boss
        // count rises or when the black explosion appears, whichever is seen first.
        if (Gt(Kills(area), kills_) && area == 5) return End(frame, "passed");
        if (area == 5 && !gameharness::LiveInstances(game::object::o_black_explosion).empty()) return End(frame, "passed");
        // The id is read anew each frame, so the hit watch and the trail follow the player if a
        // level gives it another instance.
        for (int32_t id : gameharness::LiveInstances(kPlayerObject))
            if (CInstance* p = InstanceHash::Find(id); p && Eq(Get(p, var::player_number), 0)) {
                bot_ = id;
                const double lives = Get(p, var::player_lives);
                // Compared before lives_ is overwritten below. A fall from 4 to 2 adds 2 to the
                // last hit's name, while a rise from 2 to 4 adds 1 to livesGained, which counts
                // the rises and not their size.
                if (lives_ >= 0 && Lt(lives, lives_)) livesLost[lastHit.empty() ? "?" : lastHit] += lives_ - lives;
                if (lives_ < 0) firstLives = lives;
                if (lives_ >= 0 && Gt(lives, lives_)) ++livesGained;
                lives_ = lives;
                if (!Gt(lives, 0) && outAt < 0) outAt = frame;
            }
        // The bot plays on for 30 more frames after its lives reach zero: with outAt at 1000 the
        // run ends in frame 1031.
        if (outAt >= 0 && frame - outAt > 30) return End(frame, "out of lives");
        // Location 1 is taken as the boss's level and gets the longer limit. A plain level entered
        // at frame 5000 is called stuck at 13001.
        if (frame - levelAt > (Eq(GetGlobal(var::level_location), 1) ? kBossLevelFrames : kLevelFrames))
            return End(frame, "stuck " + Scene());
        if (frame - startedAt > kAreaFrames) return End(frame, "timeout " + Scene());
        bot.Tick(frame, c);
        if (CInstance* me = Find(bot_)) {
            for (int32_t object : {int32_t(game::object::o_dart_bullet), int32_t(game::object::o_pinky_bullet)})
                for (int32_t id : gameharness::LiveInstances(object))
                    if (CInstance* b = InstanceHash::Find(id)) {
                        // The first sight of a shot fixes where it came from, where the bot stood
                        // and the frame; later frames only move last and seen. stopped keeps the
                        // first frame in which the speed was zero.
                        auto [it, fresh] = flown.try_emplace(id);
                        if (fresh) it->second = {At(b), At(me), At(b), frame, -1, frame};
                        it->second.last = At(b);
                        it->second.seen = frame;
                        if (it->second.stopped < 0 && script::Get(b, var::spd) == 0) it->second.stopped = frame;
                    }
            // A shot stays on record for 120 frames after it was last seen, so that a ring it left
            // behind can still be matched to it. erase hands back the next iterator, which keeps
            // the walk valid.
            for (auto it = flown.begin(); it != flown.end();) it = frame - it->second.seen > 120 ? flown.erase(it) : std::next(it);
            me->RefreshBoundingBox();
            trail.push_back(std::to_string(frame) + ":" + Num(std::round(At(me).x)) + "," + Num(std::round(At(me).y)) + ">" +
                            bot.Goal());
            // At 201 entries the oldest 100 go, leaving 101, so a long trail always holds the 60
            // that a hit line looks back on.
            if (trail.size() > 200) trail.erase(trail.begin(), trail.begin() + 100);
        }
    }
    std::vector<std::string> trail;
    // Tick fills this by position from a braced list, so the order of the fields must stay in step
    // with it. Here bot is the bot's place when the shot was first seen.
    struct Flown {
        Point from, bot, last;
        int32_t born, stopped, seen;
    };
    std::map<int32_t, Flown> flown;  // the lake's darts and bombs lately seen
    double firstLives = -1;
    int32_t livesGained = 0;
};

// A null text, as getenv returns for an unset variable, gives an empty list. Empty parts are
// dropped, so 0,,5, yields 0 and 5. Spaces are kept, and a seed with one would fail the length
// check.
std::vector<std::string> Split(const char* text) {
    std::vector<std::string> out;
    std::stringstream in(text ? text : "");
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

TEST(GamePlayedSeeds, TheBotPlaysEachAreaOnTheSeedsGiven) {
    const std::vector<std::string> seeds = Split(std::getenv("PLAYED_RUN_SEEDS"));
    if (seeds.empty()) GTEST_SKIP() << "set PLAYED_RUN_SEEDS (nine digits each, comma-separated) to play them";
    std::vector<std::string> areas = Split(std::getenv("PLAYED_RUN_AREAS"));
    if (areas.empty()) areas = {"0", "1", "2", "3", "4", "5"};
    for (const std::string& seed : seeds) {
        // A seed of the wrong length ends the whole test here, so the seeds after it aren't
        // played.
        ASSERT_EQ(seed.size(), 9u) << seed;
        for (const std::string& area : areas) {
            // A new harness for each seed and area, so hooks, records and report start empty. It
            // is declared before the run that refers to it and so outlives it.
            gameharness::GameHarness h;
            gametest::UseGameTable(h);
            SeedRun run(h, std::stoi(area), seed);
            // The area's own limit plus 2200 frames for the menus, the jump and the finish, so
            // that Tick's timeout can normally speak before the budget is gone. The outcome is
            // read from the harness's report, not from the run's members.
            const int code = h.RunInChild(gametest::GeneratedDataFile(), 2000 + SeedRun::kAreaFrames + 200);
            const std::vector<std::string> end = Reported(h.report, "end ");
            // Without an end line the budget ran out or the child stopped early; a nonzero exit
            // code is added to tell the two apart.
            std::printf("seed %s area %s: %s%s\n", seed.c_str(), area.c_str(),
                        end.empty() ? "no end (frames ran out)" : end.front().c_str(),
                        code == 0 ? "" : (" exit " + std::to_string(code)).c_str());
            if (std::getenv("PLAYED_RUN_HITS"))
                for (const std::string& l : Reported(h.report, "hit ")) std::printf("  hit %s\n", l.c_str());
            // Shows the line as soon as its run is over, even when the output goes to a pipe or
            // file, since the runs are long.
            std::fflush(stdout);
            // The test judges only the exit code: a bot that is stuck or out of lives is a result
            // to read, not a failure. EXPECT lets the remaining runs go on.
            EXPECT_EQ(code, 0) << h.output;
        }
    }
}

}  // namespace played_seeds_test
