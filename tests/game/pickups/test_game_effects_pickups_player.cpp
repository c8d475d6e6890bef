// What the player's body does with pickups, through the real start-up and
// the real player step in a running level: the held ability object, the
// magnets, the end of toxic exposure, the weapon chest, the hearts (with the
// idol, monster heart, grappling hook and basket), the heart kick, the gift
// chest, the golden skull, coins (hot coin, small wallet), keys (orb of
// spikes, iceberg) and the knockback that breaks props in the hit state; a
// paused step does none of it.
//
// The pickups' own creation has not landed yet: the tests make bare coins,
// hearts, keys, chests and skulls and set by hand the variables the player
// reads (kick_off, spd, go_to_player, shadow, ...).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ValueConvert.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/pickups/NoticeSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace pickups_player {

namespace var = game::var;
namespace builtin = game::builtin;

// The objects the cases create by hand, by their indexes in the game's object table; nearly all of
// them are also in the list that Clean destroys between two cases.
constexpr int32_t kWall = game::object::o_swamp_solid_rock_00;            // 16 x 16 from its top-left corner
constexpr int32_t kProp = game::object::o_swamp_roots;            // a breakable prop
constexpr int32_t kBareShadow = game::object::o_swamp_roots_shadow;      // no events, stands for a pickup's shadow
constexpr int32_t kCoin = game::object::o_coin, kHearth = game::object::o_hearth, kKey = game::object::o_key,
                  kChest = game::object::o_chest, kGiftChest = game::object::o_gift_chest;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull, kSkullPickup = game::object::o_goldenskull_pickup,
                  kGunView = game::object::o_gun_view, kTournamentBoxes = game::object::o_tournament_boxes;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
// A state is stored in the player as the row number of the script that runs it, so these are
// numbers that go straight into var::state.
constexpr double kMoveState = game::row::PlayerMoveState, kAbilityState = game::row::PlayerAbilityState,
                 kHitState = game::row::PlayerHitState;
// A state whose row runs no code, so only the step's own phases act.
constexpr double kOtherState = game::row::Unused1236;
constexpr double kX = 200, kY = 150;  // where player 0 stands

// Prints four significant digits, and both the expected and the seen text rely on that rounding. A
// large id loses digits too, 100123 becoming 1.001e+05, so code that looks for an id inside a
// logged call has to format the id with this function first.
std::string Fmt(double d) {
    char text[40];
    // Adding 0.0 turns a negative zero into a plain one; otherwise a player who did not move could
    // read "-0" where a case expects "0".
    std::snprintf(text, sizeof text, "%.4g", d + 0.0);
    return text;
}

// The instance while it stands (not yet swept after its destruction).
CInstance* Find(double id) { return gametest::FindLive(id); }

// Creates through the game's own built-in, with `by` standing in as both self and other, and
// returns the new instance's id as the number the script would get.
double Make(CInstance* by, double x, double y, double depth, int32_t object) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object);
}

double Count(CInstance* by, int32_t object) { return script::BuiltinReal(by, by, builtin::instance_number, object); }

// point_direction as the script language has it: degrees, y down.
double Direction(double x1, double y1, double x2, double y2) {
    // The y difference is negated because y grows downwards while angles grow counter-clockwise.
    // From (200, 150) to (204, 152) this gives -26.57 degrees.
    double d = std::atan2(-(y2 - y1), x2 - x1) * 180 / M_PI;
    // atan2 answers from -180 to 180 while the game counts from 0 to 360, so -26.57 becomes
    // 333.43.
    return d < 0 ? d + 360 : d;
}

// What the test's built-ins answer in the child: irandom's roll (-1: the
// engine's own), and whether Steam is up, with the achievements it was given.
inline double g_roll = -1;
// Read at the moment the game asks, so a case turns Steam on just by setting it to 1 in its
// set-up.
inline double g_steam = 0;
// The achievement names in the order the game gave them; emptied after each set-up, so a look sees
// only what its own step awarded.
inline std::vector<std::string> g_achievements;
// The engine's routine, filled in when irandom is replaced. Roll hands over to it while no roll is
// pinned, so it must be set before the first call.
inline BuiltinRoutine g_irandom = nullptr;
// Stands in for irandom and ignores the range asked for. While a roll is pinned, whoever calls
// irandom gets the same number, which is why the looks that follow a pinned roll set it back to
// -1.
inline void Roll(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // 0 is a roll a case may want (it is one of the idol's lucky ones), so the sign tells pinned
    // from free, not zero against non-zero.
    if (g_roll >= 0) {
        result.SetReal(g_roll);
        return;
    }
    g_irandom(result, self, other, argc, args);
}
inline void SteamUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(g_steam); }
inline void Achieve(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0);
    // Only an argument that carries text is noted; building a std::string from a null pointer
    // would be undefined.
    if (argc > 0 && args[0].GetStringText()) g_achievements.push_back(args[0].GetStringText());
}

// What one case has: the controller, the two players and what it made.
struct Ctx {
    // The controller also serves as the caller of the built-ins that set up and inspect a case.
    CInstance* c = nullptr;
    CInstance* p = nullptr;  // player 0, with a pad, at (kX, kY)
    CInstance* q = nullptr;  // player 1, without a device, far off: a partner
    // Ids rather than pointers: the step may destroy what a case made, and an id can still be
    // looked up afterwards. The skull cases also keep a path's id here, which is no instance.
    std::map<std::string, double> ids;
    double dtr = 1;  // the frame-time factor of the case's step
    // An unknown name gives -1, so a look can ask for something its case never made; the knockback
    // look uses this to tell whether there was a prop.
    double Id(const std::string& name) const {
        const auto it = ids.find(name);
        return it == ids.end() ? -1 : it->second;
    }
    // Looks the instance up again at each call, so the result is null once the step has destroyed
    // it. Check it before use, and don't keep the pointer across a step.
    CInstance* Of(const std::string& name) const { return Find(Id(name)); }
};

// One scenario: setUp arranges the world just before the step, look describes the outcome as a
// line of text, and expected is that line. A run compares all its lines at once, so one failing
// case shows beside the others.
struct Case {
    const char* name;
    std::function<void(Ctx&)> setUp;
    std::function<std::string(Ctx&)> look;
    std::string expected;
};

// A pickup as its own creation will leave it, lying still: its shadow an
// instance of its own.
double Pickup(Ctx& x, const std::string& name, int32_t object, double px, double py, double depth = -150) {
    using namespace script;
    // The id is stored in the context only once the instance and its shadow exist; if the creation
    // fails, the name stays unknown and its look reports the pickup as absent.
    const double id = Make(x.c, px, py, depth, object);
    CInstance* i = Find(id);
    if (!i) return -1;
    // The shadow lies 6 pixels lower and one depth unit further back. It is a separate instance,
    // so taking the pickup has to remove two instances, which is what Taken checks.
    const double shadow = Make(x.c, px, py + 6, depth + 1, kBareShadow);
    // Zero in all four means at rest: not thrown, not moving and not drawn to a player. A case
    // that needs another value sets it after this call.
    for (const VariableRefEntry* v : {&var::kick_off, &var::spd, &var::dir, &var::go_to_player})
        Set(i, *v, 0);
    // -1 stands for no player. It goes with go_to_player being 0; a pickup that is drawn carries
    // the id of the drawing player here.
    Set(i, var::go_to_player_id, -1);
    Set(i, var::shadow, shadow);
    x.ids[name] = id;
    // The shadow is filed under the pickup's name plus " shadow"; Taken builds the same name, so
    // the two must stay alike.
    x.ids[name + " shadow"] = shadow;
    return id;
}

// The per-player holdings the phases read, by player number.
const VariableRefEntry* const kHoldings[] = {
    &var::inv_magnet,       &var::artefact_small_wallet,   &var::artefact_nettle, &var::inv_idol,
    &var::artefact_monster_heart, &var::artefact_grappling_hook, &var::inv_basket, &var::inv_coins,
    &var::coins_collected,  &var::artefact_hot_coin,       &var::artefact_orb_of_spikes, &var::inv_keys,
    &var::coop_hp_received};

// Puts one player into the same known condition before each case, so that nothing a former case
// changed (lives, state, knockback, holdings) reaches the next. The case's own set-up runs after
// this and overrides what it needs.
void Ready(CInstance* p, int32_t slot) {
    using namespace script;
    // Player 0 stands at (200, 150), the others at (400, 60). That is more than 200 pixels away,
    // well out of reach of the pickups laid around player 0, none of which lies more than 60
    // pixels from him.
    Set(p, var::x, slot == 0 ? kX : 400);
    Set(p, var::y, slot == 0 ? kY : 60);
    // Only player 0 gets a pad; -1 means no device. A case in which another player must act as
    // well has to give that one a pad itself.
    Set(p, var::player_pad, slot == 0 ? 0 : -1);
    // One heart short of the maximum, so by default a heart can be taken and shows as 2/3 turning
    // into 3/3.
    Set(p, var::player_lives, 2);
    Set(p, var::player_lives_max, 3);
    Set(p, var::state, kMoveState);
    Set(p, var::skin, 0);
    Set(p, var::story_id, slot);
    Set(p, var::player_ready_to_fight, 1);
    Set(p, var::player_hit_time, 0.51);
    Set(p, var::no_damage_with_boss, 1);
    // No freeze, invincibility, knockback, toxic time or stick movement is left over. Without this
    // a knockback from one case would go on moving the player in the next and upset the positions
    // measured from (200, 150).
    for (const VariableRefEntry* v : {&var::player_freeze, &var::jump_in_door, &var::invincible, &var::knockoff,
                                      &var::knockoff_fade, &var::knockoff_dir, &var::toxic_damage_timer,
                                      &var::hitpoints, &var::xaxis, &var::yaxis})
        Set(p, *v, 0);
    // These hold instance ids, where -1 stands for none; 0 would not do as a neutral value as it
    // does for the counters above.
    for (const VariableRefEntry* v : {&var::ability_object, &var::player_coop, &var::hit_by, &var::hit_by_player})
        Set(p, *v, -1);
    // The holdings are global arrays indexed by player number, so each slot is cleared on its own.
    // An artefact that a new case reads should be added to that table, or it would carry over to
    // the following cases.
    for (const VariableRefEntry* v : kHoldings) SetGlobal(*v, 0, slot);
}

// A level with two players (or three) in which each case gets one step of
// player 0; the players are read as the last one's step begins, right after
// the others' steps.
struct PickupRun : runstatetest::LevelRun {
    // Case number k is played in frame enterFrame + 1 + k, so the order of this list is also the
    // order of the reported lines.
    std::vector<Case> cases;
    // Renewed for each case, but only after Clean has read the ids of the former one.
    Ctx ctx;
    // The watched script calls of the current step, each as a name followed by its arguments, such
    // as "sound 367 10 -1".
    std::vector<std::string> calls;
    // The case whose step is under way, or -1. It doubles as the switch for recording: the script
    // watchers note a call only while it is 0 or more.
    int32_t current = -1;
    int32_t reader = 1;  // the slot whose step begins the look

    // The watchers and hooks set up here capture `this`, so a run must stay where it was built:
    // don't copy or move it once constructed.
    explicit PickupRun(std::vector<Case> k, int32_t players = 2) : cases(std::move(k)) {
        level.players = players;
        // With two players the look comes as slot 1 begins its step, with three as slot 2 begins;
        // by then the lower slots have stepped and their effects can be read.
        reader = players - 1;
        noticetest::Watch(harness);
        gametest::CountBerserkChecks(harness);
        static const std::pair<int32_t, const char*> kRows[] = {
            {game::row::PlayNewSound, "sound"}, {game::row::HitPlayer, "hit"}, {game::row::GunChoose, "GunChoose"},
            {game::row::GunStats, "GunStats"}, {game::row::GunTipSelect, "GunTipSelect"},
            {game::row::GunFlashSelect, "GunFlashSelect"}};
        // A structured binding can't be captured by name in C++17, hence the `name = name` copy;
        // it also keeps the pointer valid after the loop variable is gone.
        for (const auto& [row, name] : kRows)
            harness.WatchScript(row, [this, name = name](CInstance*, CInstance*, int argc, ScriptValue** args) {
                // Calls made while the level starts, during a set-up or after the look belong to
                // no case and are dropped.
                if (current < 0) return;
                std::string line = name;
                // Arguments are logged as numbers, so an instance shows up as its id. Ids are not
                // known in advance, and the looks swap them for letters before comparing.
                for (int i = 0; i < argc; ++i) line += " " + Fmt(ScriptValue_ToReal(*args[i]));
                calls.push_back(line);
            });
        // Replaced before the first room so that the game finds these versions from the start. For
        // irandom the engine's own routine is kept in g_irandom, because Roll still needs it.
        harness.beforeFirstRoom = [] {
            controllerstep::Replace("irandom", Roll, &g_irandom);
            controllerstep::Replace("steam_initialised", SteamUp);
            controllerstep::Replace("steam_set_achievement", Achieve);
        };
        // The handler holds its own copy of this handle and reads the value through it at each
        // step, so what beforeStep stores there later is still seen.
        auto held = dtr;
        // Called as each player's step begins. It first writes the frame-time factor into the
        // global the step code reads, for whichever player it is, and then, for the reader, ends
        // the case.
        harness.WatchEvent(game::event::o_Player_Step_0, [this, held](CInstance* self, CInstance*) {
            script::SetGlobal(var::dtr, *held);
            // The other players pass through here too; only the reader's step, with a case still
            // open, triggers the look. In frames without a case nothing is reported.
            if (current < 0 || self != PlayerIn(reader)) return;
            const int32_t k = current;
            // Closed before the look runs, so that scripts called by the look, or by the reader's
            // own step right after it, are not added to the calls being judged.
            current = -1;
            harness.Report(std::string(cases[size_t(k)].name) + ": " + cases[size_t(k)].look(ctx));
        });
        // Prepares the frame's case before any instance steps. The order matters: clean up, build
        // a new context, reset globals and players, run the set-up, empty the records, and only
        // then open the case.
        beforeStep = [this](int32_t frame, CInstance* c) {
            // The frame after enterFrame plays case 0; earlier frames, and those after the last
            // case, give an index out of range and are left alone.
            const int32_t k = frame - enterFrame - 1;
            if (k < 0 || k >= int32_t(cases.size())) return;
            // Must come before the context is replaced, since Clean finds the former case's
            // generator through the ids still in it.
            Clean(c);
            // A new context has no ids and a frame-time factor of 1, so a case that wants another
            // factor sets it in its own set-up.
            ctx = Ctx{c, PlayerIn(0), PlayerIn(1), {}};
            // The report line can't match an expected one, so a level without players fails the
            // comparison instead of passing silently.
            if (!ctx.p || !ctx.q) return harness.Report("no players");
            script::SetGlobal(var::with_keyboard, -1);
            // Switches off tournaments, level changes, daily runs and the DRM-free mode. The
            // paused flag is not among these, so a case that pauses the game has to lift the pause
            // itself.
            for (const VariableRefEntry* v : {&var::t_on, &var::tournament, &var::levelend, &var::start_load_next,
                                              &var::world_number, &var::run, &var::drm_free})
                script::SetGlobal(*v, 0);
            script::SetGlobal(var::level_start, 1);
            script::SetGlobal(var::players, 2);
            // Goes by the level's real number of players, since a third one may stand behind the
            // two kept in the context.
            for (int32_t slot = 0; slot < level.players; ++slot)
                if (CInstance* p = PlayerIn(slot)) Ready(p, slot);
            // Both answers return to neutral before the set-up, so a roll or a Steam state pinned
            // by one case can't leak into the next.
            g_roll = -1;
            g_steam = 0;
            // Runs after all the resets, so whatever it sets holds for the step; the frame-time
            // factor is taken from the context only afterwards.
            cases[size_t(k)].setUp(ctx);
            *dtr = ctx.dtr;
            // Emptied after the set-up, not before: creating instances may itself play sounds or
            // call scripts, and those must not count as effects of the step.
            calls.clear();
            noticetest::g_notices.clear();
            gametest::g_berserkCalls = 0;
            g_achievements.clear();
            // Last of all, because from here on the watchers record and the next step of the
            // reader reports.
            current = k;
        };
    }
    // What the last case left behind goes before the next is set up.
    void Clean(CInstance* c) {
        // Given an object, instance_destroy removes each of its instances, and the 0 skips their
        // Destroy events, so clearing up can't drop items or play effects. An object that a new
        // case creates has to join this list or it stays for the later cases.
        for (int32_t object : {kCoin, kHearth, kKey, kChest, kGiftChest, kGoldenSkull, kSkullPickup, kGunView,
                               kBareShadow, kWall, kProp, kTournamentBoxes, game::object::o_acid_puddle})
            controllerstep::Call(c, "instance_destroy", {double(object), 0});
        // The generator goes by its id and not by its object, so that no other instance of that
        // object is removed with it.
        for (const auto& [name, id] : ctx.ids)
            if (name == "generator") controllerstep::Call(c, "instance_destroy", {id, 0});
    }
    // The calls of the step, joined.
    std::string Calls() const {
        std::string out;
        for (const std::string& s : calls) out += (out.empty() ? "" : ", ") + s;
        // A dash for an empty list, so that "nothing was called" is a visible part of the expected
        // text.
        return out.empty() ? "-" : out;
    }
    // Builds the whole report from the case list in the form the look handler writes it: the name,
    // a colon and the text. A case that never got its look is missing from the real report and so
    // fails the comparison.
    std::string Expected() const {
        std::string out;
        for (const Case& k : cases) out += std::string(k.name) + ": " + k.expected + "\n";
        return out;
    }
    // The last of n cases plays in frame enterFrame + n; the limit lies 2 frames beyond that, so
    // its look is reached before the run ends.
    std::string RunCases() { return Run(enterFrame + int32_t(cases.size()) + 2); }
};

// The run whose cases are looked at (its calls are the step's).
inline PickupRun* g_run = nullptr;
// The looks are written before their run exists, so they reach its calls through the global
// pointer. A test whose looks use calls or sounds must set that pointer before RunCases; otherwise
// they see an empty list.
std::vector<std::string> run_calls() { return g_run ? g_run->calls : std::vector<std::string>{}; }
// The same calls as one text in the order made, for looks that check the sequence as well as the
// calls themselves.
std::string run_calls_joined() { return g_run ? g_run->Calls() : "-"; }

// The sounds of the step, each one of `options` shown as S.
std::string Sounds(std::initializer_list<double> options) {
    // Which of several sounds is played is left to chance, so any accepted one is shown as S: with
    // options 367 and 368, "sound 367 10 -1" reads "sound S 10 -1". A sound outside the options
    // keeps its number and makes the case fail.
    std::string out;
    for (const std::string& c : run_calls()) {
        if (c.rfind("sound ", 0) != 0) continue;
        std::string line = c;
        // The text "sound " takes positions 0 to 5, so the first argument starts at 6 and ends at
        // the next space. Without a next space the length becomes huge and substr just takes the
        // rest.
        const size_t end = line.find(' ', 6);
        const std::string first = line.substr(6, end - 6);
        // Both sides are compared as formatted text, so an option has to be written the way Fmt
        // prints it.
        for (double o : options)
            if (first == Fmt(o)) line.replace(6, first.size(), "S");
        out += (out.empty() ? "" : ", ") + line;
    }
    return out.empty() ? "no sound" : out;
}

// The notices of the step: their sprites and times.
std::string Notices() {
    // Each notice becomes its numbers separated by spaces, such as "0 2546 0 240 0", with a comma
    // between two notices; the count and the order are therefore checked too.
    std::string out;
    for (const std::vector<double>& n : noticetest::g_notices) {
        out += out.empty() ? "" : ", ";
        for (size_t i = 0; i < n.size(); ++i) out += (i ? " " : "") + Fmt(n[i]);
    }
    return out.empty() ? "-" : out;
}

// A taken pickup: gone with its shadow, and its flash where it lay.
std::string Taken(Ctx& x, const std::string& name, double px, double py, double depth) {
    // Both the pickup and its shadow have to be gone. A shadow left behind counts as "still
    // there", so forgetting it in the step would show.
    const bool gone = !x.Of(name) && !x.Of(name + " shadow");
    std::string out = gone ? "gone" : "still there";
    // Clean removes the flashes of earlier cases, so the first one found belongs to this case.
    const double flash = script::BuiltinReal(x.c, x.c, builtin::instance_find, kGunView, 0);
    CInstance* f = Find(flash);
    if (!f) return out + ", no flash";
    using script::Get;
    // Positions are given relative to the pickup. A heart at (200, 152) with depth -155 whose
    // flash stands at (200, 137) with depth -165 reads "flash 0 -15 -10", followed by the flash's
    // sprite.
    return out + ", flash " + Fmt(Get(f, var::x) - px) + " " + Fmt(Get(f, var::y) - py) + " " +
           Fmt(Get(f, var::depth) - depth) + " sprite " + Fmt(Get(f, var::sprite_index));
}

// Current lives over the maximum, so 2/3 becomes 3/3 when a heart fills up and 2/4 when a slot is
// gained instead.
std::string Lives(CInstance* p) {
    return Fmt(script::Get(p, var::player_lives)) + "/" + Fmt(script::Get(p, var::player_lives_max));
}

// A heart at the player's feet, lying still.
void HeartUnderfoot(Ctx& x, double kickOff = 0) {
    Pickup(x, "heart", kHearth, kX, kY + 2);
    // Pickup has just set kick_off to 0, so a different value must be written after it. With 1 the
    // heart counts as thrown, and the step must leave it alone.
    if (CInstance* h = x.Of("heart")) script::Set(h, var::kick_off, kickOff);
}

// The pickups keep their depth from their place as they step: a coin or
// heart at -y - 3, a key at -y - 2; the flash shows 10 above it.
std::string HeartTaken(Ctx& x) { return Taken(x, "heart", kX, kY + 2, -(kY + 2) - 3); }

// ---------------------------------------------------------------------------

TEST(PlayerPickups, TheHeldObjectMagnetsToxicTimerAndAPausedStep) {
    // Each case is one line of the final comparison; the conditions in one case don't depend on
    // those of the case before it.
    std::vector<Case> cases;
    // With 3 the object sits 3 depth units behind the player; 999 pins it at -1.
    for (const double depthOffset : {3.0, 999.0})
        cases.push_back({depthOffset == 3 ? "held object, depth 3" : "held object, depth 999",
                         [depthOffset](Ctx& x) {
                             using namespace script;
                             // Made far off at (10, 10), so finding it at the player afterwards
                             // proves that the step moved it there.
                             x.ids["held"] = Make(x.c, 10, 10, 0, kBareShadow);
                             Set(x.p, var::ability_object, x.Id("held"));
                             // A vertical offset: the expected "0 -7" means straight above the
                             // player's origin by 7 pixels.
                             Set(x.p, var::ability_object_offset, -7);
                             Set(x.p, var::ability_object_depth, depthOffset);
                         },
                         [depthOffset](Ctx& x) {
                             using script::Get;
                             CInstance* h = x.Of("held");
                             if (!h) return std::string("gone");
                             // With 3 the depth is measured from the player's own, giving 3. With
                             // 999 nothing is subtracted, because the expected -1 is an absolute
                             // depth, whatever the player's is.
                             const double depth = Get(h, var::depth) - (depthOffset == 3 ? Get(x.p, var::depth) : 0);
                             return Fmt(Get(h, var::x) - Get(x.p, var::x)) + " " +
                                    Fmt(Get(h, var::y) - Get(x.p, var::y)) + " depth " + Fmt(depth);
                         },
                         depthOffset == 3 ? "0 -7 depth 3" : "0 -7 depth -1"});
    // A held object that went is left alone.
    cases.push_back({"held object gone",
                     [](Ctx& x) {
                         // An instance that did exist and was destroyed, so the player holds an id
                         // that no longer leads anywhere. Reaching the look with unchanged lives
                         // shows that the step coped with it.
                         const double id = Make(x.c, 10, 10, 0, kBareShadow);
                         controllerstep::Call(x.c, "instance_destroy", {id, 0});
                         script::Set(x.p, var::ability_object, id);
                     },
                     [](Ctx& x) { return "lives " + Lives(x.p); }, "lives 2/3"});

    // Coins 49 and 50 pixels off, a moving one and one another player draws.
    struct MagnetCase {
        // The columns are what player 0 owns and how many lives he has; only one condition differs
        // from the first row each time, so each row shows what that condition does.
        const char* name;
        double magnet, wallet, nettle, lives, max, tOn;
        const char* expected;
    };
    // The three coin numbers are go_to_player for the coin at 49, the one at 50 and the moving
    // one; the two heart numbers are for those at about 42 and at 60 pixels. The reach is under
    // 50, with 50 itself outside. The small wallet stops only coins, full lives or the nettle only
    // hearts, a tournament both.
    const MagnetCase magnets[] = {
        {"magnet", 1, 0, 0, 2, 3, 0, "coins 1 0 0 other; hearts 1 0"},
        {"no magnet", 0, 0, 0, 2, 3, 0, "coins 0 0 0 other; hearts 0 0"},
        {"magnet, small wallet", 1, 1, 0, 2, 3, 0, "coins 0 0 0 other; hearts 1 0"},
        {"magnet, full hearts", 1, 0, 0, 3, 3, 0, "coins 1 0 0 other; hearts 0 0"},
        {"magnet, nettle", 1, 0, 1, 2, 3, 0, "coins 1 0 0 other; hearts 0 0"},
        {"magnet, tournament", 1, 0, 0, 2, 3, 1, "coins 0 0 0 other; hearts 0 0"},
    };
    for (const MagnetCase& m : magnets)
        cases.push_back({m.name,
                         [m](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::inv_magnet, m.magnet, 0);
                             SetGlobal(var::artefact_small_wallet, m.wallet, 0);
                             SetGlobal(var::artefact_nettle, m.nettle, 0);
                             SetGlobal(var::t_on, m.tOn);
                             Set(x.p, var::player_lives, m.lives);
                             Set(x.p, var::player_lives_max, m.max);
                             Pickup(x, "c49", kCoin, kX + 49, kY);
                             Pickup(x, "c50", kCoin, kX, kY - 50);
                             Pickup(x, "moving", kCoin, kX - 30, kY);
                             // Any speed will do here: at 30 pixels the coin is well within reach,
                             // so only its movement can be the reason it is not drawn.
                             if (CInstance* i = x.Of("moving")) Set(i, var::spd, 0.5);
                             Pickup(x, "other's", kCoin, kX, kY + 30);
                             if (CInstance* i = x.Of("other's")) {
                                 // Already on its way to player 1. It lies 30 pixels from player
                                 // 0, whose magnet must nevertheless not change the owner.
                                 Set(i, var::go_to_player, 1);
                                 Set(i, var::go_to_player_id, double(x.q->id));
                             }
                             // 30 off on both axes is 42.4 in a straight line, so it is in reach.
                             // The other heart, at 60, shows that hearts have a limit too.
                             Pickup(x, "h30", kHearth, kX + 30, kY + 30);
                             Pickup(x, "h60", kHearth, kX - 60, kY);
                         },
                         [](Ctx& x) {
                             using script::Get;
                             std::string out = "coins";
                             for (const char* n : {"c49", "c50", "moving"}) {
                                 CInstance* i = x.Of(n);
                                 out += " " + (i ? Fmt(Get(i, var::go_to_player)) : std::string("gone"));
                                 // Being drawn is not enough: the pickup must be drawn by player
                                 // 0. A wrong owner adds a text that no case expects.
                                 if (i && Get(i, var::go_to_player) == 1 &&
                                     Get(i, var::go_to_player_id) != double(x.p->id))
                                     out += "(not mine)";
                             }
                             CInstance* o = x.Of("other's");
                             // If the coin has vanished this also reads "taken over", so losing it
                             // fails the case as well.
                             out += o && Get(o, var::go_to_player_id) == double(x.q->id) ? " other" : " taken over";
                             out += "; hearts";
                             for (const char* n : {"h30", "h60"}) {
                                 CInstance* i = x.Of(n);
                                 out += " " + (i ? Fmt(Get(i, var::go_to_player)) : std::string("gone"));
                             }
                             return out;
                         },
                         m.expected});

    // Toxic exposure ends only in area 5, once no toxic ground is underfoot.
    struct ToxicCase {
        // The three rows change one condition at a time: the first meets both requirements for the
        // reset, the second has a puddle underfoot, the third is in another area.
        const char* name;
        double world;
        bool puddle;
        const char* expected;
    };
    const ToxicCase toxics[] = {{"toxic, area 5, off the puddle", 5, false, "timer 0"},
                                {"toxic, area 5, on a puddle", 5, true, "timer 40"},
                                {"toxic, area 2, off the puddle", 2, false, "timer 40"}};
    for (const ToxicCase& t : toxics)
        cases.push_back({t.name,
                         [t](Ctx& x) {
                             script::SetGlobal(var::world_number, t.world);
                             script::Set(x.p, var::toxic_damage_timer, 40);
                             // 4 pixels below the player's origin, so that it lies under the feet
                             // when the step looks for toxic ground.
                             if (t.puddle) x.ids["puddle"] = Make(x.c, kX, kY + 4, 0, game::object::o_acid_puddle);
                         },
                         [](Ctx& x) {
                             // The puddle's own step raises the timer while stood in; only a reset shows here.
                             const double timer = script::Get(x.p, var::toxic_damage_timer);
                             return "timer " + Fmt(timer >= 40 ? 40 : timer);
                         },
                         t.expected});

    // A paused step neither takes pickups nor moves the player.
    cases.push_back({"paused",
                     [](Ctx& x) {
                         using namespace script;
                         // Strong enough to move the player by 4 pixels in a running step, so
                         // standing still can only come from the pause.
                         Set(x.p, var::knockoff, 4);
                         Set(x.p, var::knockoff_fade, 0.5);
                         Set(x.p, var::knockoff_dir, 45);
                         HeartUnderfoot(x);
                         // Set in the set-up, so it already holds when the player's step begins.
                         SetGlobal(var::paused, 1);
                     },
                     [](Ctx& x) {
                         using script::Get;
                         // The reset between cases does not touch this flag, so the look lifts the
                         // pause; otherwise the frames that follow would be paused too.
                         script::SetGlobal(var::paused, 0);
                         return "moved " + Fmt(Get(x.p, var::x) - kX) + " " + Fmt(Get(x.p, var::y) - kY) + " knock " +
                                Fmt(Get(x.p, var::knockoff)) + "; heart " + (x.Of("heart") ? "left" : "taken") +
                                "; " + Lives(x.p);
                     },
                     "moved 0 0 knock 4; heart left; 2/3"});
    PickupRun run(std::move(cases));
    // The run's whole report against the expected one, so a failure shows the text of all the
    // cases together.
    EXPECT_EQ(run.RunCases(), run.Expected());
}


TEST(PlayerPickups, HeartsWithTheIdolMonsterHeartHookAndBasket) {
    std::vector<Case> cases;
    // Taking a heart: the flash 15 above and 10 before it, one of the two heart sounds.
    cases.push_back({"heart taken", [](Ctx& x) { HeartUnderfoot(x); },
                     [](Ctx& x) {
                         // Puts the removal with its flash, the lives, the notices and the sound
                         // into one line; the empty notices matter, since an ordinary heart must
                         // not announce anything.
                         return HeartTaken(x) + "; " + Lives(x.p) + "; notices " + Notices() + "; " +
                                Sounds({367, 368});
                     },
                     "gone, flash 0 -15 -10 sprite 3062; 3/3; notices -; sound S 10 -1"});
    // The same heart in the same place as before, only thrown: it is neither taken nor counted, so
    // kick_off alone decides.
    cases.push_back({"heart thrown (kick_off 1)", [](Ctx& x) { HeartUnderfoot(x, 1); },
                     [](Ctx& x) { return std::string(x.Of("heart") ? "left" : "taken") + "; " + Lives(x.p); },
                     "left; 2/3"});
    // Each row spoils one requirement and leaves the others met: room for a heart, no nettle, a
    // suitable skin and a state that may take pickups.
    const struct {
        const char* name;
        double lives, max, nettle, skin, state;
    } refusals[] = {{"full hearts", 3, 3, 0, 0, kMoveState},
                    {"nettle", 2, 3, 1, 0, kMoveState},
                    {"skin 7", 2, 3, 0, 7, kMoveState},
                    {"another state", 2, 3, 0, 0, kOtherState}};
    for (const auto& r : refusals)
        cases.push_back({r.name,
                         [r](Ctx& x) {
                             using namespace script;
                             Set(x.p, var::player_lives, r.lives);
                             Set(x.p, var::player_lives_max, r.max);
                             Set(x.p, var::skin, r.skin);
                             Set(x.p, var::state, r.state);
                             SetGlobal(var::artefact_nettle, r.nettle, 0);
                             // Far enough not to be kicked: only the touch counts here.
                             Pickup(x, "heart", kHearth, kX, kY - 6);
                             if (CInstance* h = x.Of("heart")) Set(h, var::kick_off, 0);
                         },
                         [r](Ctx& x) {
                             // Compares with the lives the row started with, as the rows begin
                             // with 2 or 3, so a single expected text serves them all.
                             return std::string(x.Of("heart") ? "left" : "taken") + " " +
                                    (script::Get(x.p, var::player_lives) == r.lives ? "same lives" : "lives changed");
                         },
                         "left same lives"});
    // Together with the refused "another state" this shows that both the move and the ability
    // state may take a heart.
    cases.push_back({"ability state takes it",
                     [](Ctx& x) {
                         script::Set(x.p, var::state, kAbilityState);
                         HeartUnderfoot(x);
                     },
                     [](Ctx& x) { return Lives(x.p); }, "3/3"});

    // The idol: 11 chances in 100 of one more heart slot instead of a heart.
    const struct {
        // Rolls of 0, 5 and 10 are lucky, 11 is not. A lucky heart leaves the lives at 2 and lifts
        // the maximum, 98 to 99, and at 99 the heart heals as usual, 2 to 3. The berserk check
        // runs where the new maximum is 15 or more: 13 to 14 gives none, 14 to 15 gives one.
        const char* name;
        double roll, lives, max;
        const char* expected;
    } idols[] = {{"idol, lucky, 98", 10, 2, 98, "2/99 berserk 1 notices 0 2546 0 240 0"},
                 {"idol, lucky, 99", 10, 2, 99, "3/99 berserk 0 notices -"},
                 {"idol, unlucky", 11, 2, 14, "3/14 berserk 0 notices -"},
                 {"idol, lucky, 13", 0, 2, 13, "2/14 berserk 0 notices 0 2546 0 240 0"},
                 {"idol, lucky, 14", 0, 2, 14, "2/15 berserk 1 notices 0 2546 0 240 0"},
                 {"idol, lucky, 15", 5, 2, 15, "2/16 berserk 1 notices 0 2546 0 240 0"}};
    for (const auto& k : idols)
        cases.push_back({k.name,
                         [k](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::inv_idol, 1, 0);
                             Set(x.p, var::player_lives, k.lives);
                             Set(x.p, var::player_lives_max, k.max);
                             // Pinned for the step alone, so the outcome no longer depends on
                             // chance; the look frees it again.
                             g_roll = k.roll;
                             HeartUnderfoot(x);
                         },
                         [](Ctx& x) {
                             // Given back before anything else, so later frames draw from the
                             // engine's own generator again.
                             g_roll = -1;
                             return Lives(x.p) + " berserk " + std::to_string(gametest::g_berserkCalls) + " notices " +
                                    Notices();
                         },
                         k.expected});

    // The monster heart costs 3 coins, or all there are.
    const struct {
        // With 2 coins both are lost and coins_collected drops from 10 to 8; with 5, three are
        // lost, leaving 2 and 7. With none nothing is subtracted and no notice appears.
        const char* name;
        double coins;
        const char* expected;
    } monsters[] = {{"monster heart, 2 coins", 2, "coins 0 collected 8 notices 0 2766 0 240 0"},
                    {"monster heart, 5 coins", 5, "coins 2 collected 7 notices 0 2766 0 240 0"},
                    {"monster heart, 3 coins", 3, "coins 0 collected 7 notices 0 2766 0 240 0"},
                    {"monster heart, no coins", 0, "coins 0 collected 10 notices -"}};
    for (const auto& m : monsters)
        cases.push_back({m.name,
                         [m](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::artefact_monster_heart, 1, 0);
                             SetGlobal(var::inv_coins, m.coins, 0);
                             // Starts at 10, so a loss shows in this counter even when the purse
                             // ends at 0, and a purse that was empty can be seen to leave it
                             // alone.
                             SetGlobal(var::coins_collected, 10, 0);
                             HeartUnderfoot(x);
                         },
                         [](Ctx&) {
                             using script::GetGlobal;
                             return "coins " + Fmt(GetGlobal(var::inv_coins, 0)) + " collected " +
                                    Fmt(GetGlobal(var::coins_collected, 0)) + " notices " + Notices();
                         },
                         m.expected});

    // The grappling hook hurts a living partner for each heart taken.
    const struct {
        // A partner with 1 heart is hit once and ends at 0. One who is already at 0 is not hit
        // again, and no notice appears.
        const char* name;
        double partnerLives;
        const char* expected;
    } hooks[] = {{"hook, partner with 1 heart", 1, "partner 0; hit P 1 0 0.1 R -1 -1 -1 -1; notices 0 2786 0 240 0"},
                 {"hook, partner with 0 hearts", 0, "partner 0; no hit; notices -"}};
    for (const auto& h : hooks)
        cases.push_back({h.name,
                         [h](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::artefact_grappling_hook, 1, 0);
                             // Each player names the other as partner by instance id; the step
                             // finds whom to hurt through player_coop.
                             Set(x.p, var::player_coop, double(x.q->id));
                             Set(x.q, var::player_coop, double(x.p->id));
                             Set(x.q, var::player_lives, h.partnerLives);
                             // A number that is easy to find again in the logged call: the hit
                             // carries a random value, and this shows where it lands.
                             g_roll = 77;
                             HeartUnderfoot(x);
                         },
                         [](Ctx& x) {
                             g_roll = -1;
                             std::string hit = "no hit";
                             // Keeps the last hit of the step, or "no hit" when there was none.
                             for (const std::string& c : run_calls())
                                 if (c.rfind("hit ", 0) == 0) hit = c;
                             // The partner's id differs with what was created before it, so it is
                             // shown as P; the roll becomes R in the same way. The id is formatted
                             // first, because the logged call holds it in that rounded form.
                             const std::string id = Fmt(double(x.q->id));
                             if (hit.find(id) != std::string::npos) hit.replace(hit.find(id), id.size(), "P");
                             if (hit.find(" 77 ") != std::string::npos) hit.replace(hit.find(" 77 "), 4, " R ");
                             return "partner " + Fmt(script::Get(x.q, var::player_lives)) + "; " + hit +
                                    "; notices " + Notices();
                         },
                         h.expected});

    // The basket passes a heart the player has no room for to a hurt partner.
    const struct {
        // Player 0 is full at 3/3 in each row, so the heart can only go to the partner. Passing it
        // on lifts the partner from 1 to 2 and the received count by one. From 4 to 5 it queues
        // "assist", but only if the grid cell is 1, and not a second time if it is already queued.
        // A full or downed partner leaves the heart lying.
        const char* name;
        double partnerLives, partnerMax, received, grid, already;
        const char* expected;
    } baskets[] = {
        {"basket, hurt partner", 1, 3, 0, 1, 0, "gone; partner 2/3; received 1; notices 1 2706 0 240 0; assist 0"},
        {"basket, fifth heart", 1, 3, 4, 1, 0, "gone; partner 2/3; received 5; notices 1 2706 0 240 0; assist 1"},
        {"basket, fifth heart, queued", 1, 3, 4, 1, 1,
         "gone; partner 2/3; received 5; notices 1 2706 0 240 0; assist 1"},
        {"basket, fifth heart, locked 0", 1, 3, 4, 0, 0,
         "gone; partner 2/3; received 5; notices 1 2706 0 240 0; assist 0"},
        {"basket, partner full", 3, 3, 0, 1, 0, "left; partner 3/3; received 0; notices -; assist 0"},
        {"basket, partner down", 0, 3, 0, 1, 0, "left; partner 0/3; received 0; notices -; assist 0"},
    };
    for (const auto& b : baskets)
        cases.push_back({b.name,
                         [b](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::inv_basket, 1, 0);
                             Set(x.p, var::player_lives, 3);
                             Set(x.p, var::player_lives_max, 3);
                             Set(x.p, var::story_id, 1);
                             Set(x.p, var::player_coop, double(x.q->id));
                             Set(x.q, var::player_lives, b.partnerLives);
                             Set(x.q, var::player_lives_max, b.partnerMax);
                             SetGlobal(var::coop_hp_received, b.received, 1);
                             // Both globals hold the ids of data structures, not their contents,
                             // so they have to be passed on to the ds_ built-ins.
                             const double grid = GetGlobal(var::log_locked), list = GetGlobal(var::unlock_now);
                             // The cell at column 2, row 12 decides whether "assist" may still be
                             // queued: 1 lets it through, 0 does not.
                             controllerstep::Call(x.c, "ds_grid_set", {grid, 2, 12, b.grid});
                             // The list outlives a case, so an entry queued earlier would
                             // otherwise be counted here.
                             controllerstep::Call(x.c, "ds_list_clear", {list});
                             if (b.already == 1) {
                                 Value r;
                                 // Queued beforehand to show that the step looks for an existing
                                 // entry; the expected count stays 1 and does not become 2.
                                 Builtin(x.c, x.c, r, game::builtin::ds_list_add, list, "assist");
                             }
                             // Touched, yet outside the kick box: the kick would move it otherwise.
                             Pickup(x, "heart", kHearth, kX, kY - 6);
                         },
                         [](Ctx& x) {
                             using namespace script;
                             const double list = GetGlobal(var::unlock_now);
                             int32_t assists = 0;
                             // Counts the entries rather than just looking for one, so that a name
                             // queued twice is noticed.
                             const int32_t n = int32_t(controllerstep::Call(x.c, "ds_list_size", {list}));
                             for (int32_t i = 0; i < n; ++i) {
                                 Value v;
                                 Builtin(x.c, x.c, v, game::builtin::ds_list_find_value, list, i);
                                 // The text pointer is checked first, since an entry that is not a
                                 // string may have none.
                                 if (v->GetStringText() && std::string(v->GetStringText()) == "assist") ++assists;
                             }
                             return std::string(x.Of("heart") ? "left" : "gone") + "; partner " + Lives(x.q) +
                                    "; received " + Fmt(GetGlobal(var::coop_hp_received, 1)) + "; notices " +
                                    Notices() + "; assist " + std::to_string(assists);
                         },
                         b.expected});

    // The drop-hearts match: only a player in the move or ability state with room takes one.
    const struct {
        // Within a tournament, mode 2 is the one that lets hearts be taken; mode 0 leaves them
        // lying. The remaining rows stay in mode 2 and take away the room or the right state.
        const char* name;
        double tournament, lives, max, state;
        const char* expected;
    } drops[] = {{"drop hearts", 2, 2, 3, kMoveState, "gone, flash 0 -15 -10 sprite 3062; 3/3; sound S 10 -1"},
                 {"drop hearts, full", 2, 3, 3, kMoveState, "still there, no flash; 3/3; no sound"},
                 {"drop hearts, another state", 2, 2, 3, kOtherState, "still there, no flash; 2/3; no sound"},
                 {"deathmatch", 0, 2, 3, kMoveState, "still there, no flash; 2/3; no sound"}};
    for (const auto& d : drops)
        cases.push_back({d.name,
                         [d](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::t_on, 1);
                             SetGlobal(var::tournament, d.tournament);
                             Set(x.p, var::player_lives, d.lives);
                             Set(x.p, var::player_lives_max, d.max);
                             Set(x.p, var::state, d.state);
                             // The heart may lie right at the feet even in the rows that refuse
                             // it, because hearts are not kicked in a tournament and so it stays
                             // where it was put.
                             HeartUnderfoot(x);
                         },
                         [](Ctx& x) { return HeartTaken(x) + "; " + Lives(x.p) + "; " + Sounds({367, 368}); },
                         d.expected});

    PickupRun run(std::move(cases));
    // Set before the run starts, as the looks of these cases read the sounds and hits through it.
    g_run = &run;
    EXPECT_EQ(run.RunCases(), run.Expected());
    // The run is a local object, so the pointer must not outlive it.
    g_run = nullptr;
}

// Players are stepped one after another: of two touching one heart in one
// frame, the first stepped takes it.
TEST(PlayerPickups, OfTwoPlayersOnOneHeartTheFirstSteppedTakesIt) {
    std::vector<Case> cases;
    cases.push_back({"two players on one heart",
                     [](Ctx& x) {
                         using namespace script;
                         // Exactly where player 0 stands, so both touch the heart and only the
                         // order of their steps can decide.
                         Set(x.q, var::x, kX);
                         Set(x.q, var::y, kY);
                         // A second pad makes player 1 a player with a device of his own, equal to
                         // the first.
                         Set(x.q, var::player_pad, 1);
                         HeartUnderfoot(x);
                     },
                     [](Ctx& x) { return HeartTaken(x) + "; first " + Lives(x.p) + " second " + Lives(x.q); },
                     "gone, flash 0 -15 -10 sprite 3062; first 3/3 second 2/3"});
    // Three players move the look to the third one's step, when both rivals have already had
    // theirs. With two, the look would come before the second had stepped, and his 2/3 would prove
    // nothing.
    PickupRun run(std::move(cases), 3);
    EXPECT_EQ(run.RunCases(), run.Expected());
}

// A tournament's weapon chest: a new gun whose shot counter starts again, the
// chest's place freed, and with every box out the next drop delayed again.
TEST(PlayerPickups, AWeaponChestGivesANewGun) {
    std::vector<Case> cases;
    const struct {
        // The box count falls by one in each row. The alarm is set anew only when drops are off
        // and every box was out: 5 of 5 with a cooldown of 3 gives 180, which is 60 for each unit.
        // In the other rows the 7 it was given stays.
        const char* name;
        double canDrop, boxes, maxBoxes;
        const char* expected;
    } chests[] = {{"5 of 5 boxes, no drops", 0, 5, 5, "alarm 180 boxes 4"},
                  {"4 of 5 boxes, no drops", 0, 4, 5, "alarm 7 boxes 3"},
                  {"5 of 5 boxes, drops", 1, 5, 5, "alarm 7 boxes 4"}};
    for (const auto& k : chests)
        cases.push_back({k.name,
                         [k](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::t_on, 1);
                             SetGlobal(var::can_drop, k.canDrop);
                             SetGlobal(var::boxes, k.boxes);
                             SetGlobal(var::max_boxes, k.maxBoxes);
                             SetGlobal(var::box_cooldown, 3);
                             x.ids["boxes"] = Make(x.c, 0, 0, 0, kTournamentBoxes);
                             // A value the step would not write, so "alarm 7" reliably means
                             // untouched.
                             if (CInstance* b = x.Of("boxes")) Set(b, var::delta_alarm, 7, 0);
                             CInstance* g = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, kLevelGenerator);
                             if (g) {
                                 x.ids["generator"] = g->id;
                                 // All four places start as taken, so the expected "1 1 0 1" shows
                                 // that the step freed one place and left its neighbours alone.
                                 for (int32_t row = 0; row < 4; ++row)
                                     Set(g, var::array_box, 1, script::Element(row, 2));
                             }
                             // Its own Create sorts it at -y - 2: -154.
                             x.ids["chest"] = Make(x.c, kX, kY + 2, 0, kChest);
                             // Names the row of array_box that this chest occupies; row 2 is the
                             // third number in the printed places.
                             if (CInstance* ch = x.Of("chest")) Set(ch, var::chest_tile, 2);
                             // The counter starts at 9 so that the expected 0 can only come from
                             // the new gun resetting it.
                             if (CInstance* gun = Find(Get(x.p, var::player_gun))) Set(gun, var::bullets, 9);
                         },
                         [](Ctx& x) {
                             using script::Get;
                             CInstance* b = x.Of("boxes");
                             CInstance* g = x.Of("generator");
                             // Looked up again through the player, as the step has just given a
                             // new gun and the old pointer may not be the one in use.
                             CInstance* gun = Find(Get(x.p, var::player_gun));
                             const double flash = script::BuiltinReal(x.c, x.c, builtin::instance_find, kGunView, 0);
                             CInstance* f = Find(flash);
                             std::string out = "alarm " + (b ? Fmt(Get(b, var::delta_alarm, 0)) : std::string("-")) +
                                               " boxes " + Fmt(script::GetGlobal(var::boxes));
                             out += x.Of("chest") ? "; chest there" : "; chest gone";
                             out += "; places";
                             // Prints the column of the chest places from top to bottom; a dash
                             // appears for each if the generator could not be made.
                             for (int32_t row = 0; row < 4; ++row)
                                 out += " " + (g ? Fmt(Get(g, var::array_box, script::Element(row, 2))) : "-");
                             out += "; bullets " + (gun ? Fmt(Get(gun, var::bullets)) : std::string("-"));
                             // The chest stood at (200, 152) with depth -154, so the offsets read
                             // 0 -15 -5. The flash takes the gun's outline rather than a fixed
                             // sprite, so it is compared with the gun the player now holds.
                             if (f && gun)
                                 out += std::string("; flash ") + Fmt(Get(f, var::x) - kX) + " " +
                                        Fmt(Get(f, var::y) - kY - 2) + " " + Fmt(Get(f, var::depth) + 154) +
                                        (Get(f, var::sprite_index) == Get(gun, var::outline) ? " outline" : " other");
                             // Four calls without arguments, in this order: the gun is chosen
                             // first, then its stats, and its tip and flash follow.
                             out += "; " + run_calls_joined();
                             return out;
                         },
                         std::string(k.expected) +
                             "; chest gone; places 1 1 0 1; bullets 0; flash 0 -15 -5 outline; GunChoose, GunStats, "
                             "GunTipSelect, GunFlashSelect"});
    PickupRun run(std::move(cases));
    g_run = &run;
    // The ending of the expected text is shared by the three rows; only the alarm and the box
    // count differ.
    EXPECT_EQ(run.RunCases(), run.Expected());
    g_run = nullptr;
}


// What the kick gives a pickup: speed 1.5 away from (x, y + 4) of the player
// where it stood (a hit in the same step may push it on afterwards).
std::string KickOf(Ctx& x, const std::string& name) {
    // A pickup that was taken or destroyed reads "gone", so a case that expects a kick can't pass
    // by losing the pickup.
    CInstance* i = x.Of(name);
    if (!i) return "gone";
    using script::Get;
    const double spd = Get(i, var::spd);
    // Speed 0 means not kicked; the direction is then of no interest.
    if (spd == 0) return "still";
    // Measured from 4 below the player's origin to where the pickup is now. Moving straight away
    // from that point keeps the angle, so it doesn't matter whether the pickup has already moved.
    // For a heart at (205, 151) it is about 31 degrees.
    const double expected = Direction(kX, kY + 4, Get(i, var::x), Get(i, var::y));
    // The angles are compared with a small tolerance, as the test and the game work them out
    // separately.
    return "kicked " + Fmt(spd) + (std::fabs(Get(i, var::dir) - expected) < 1e-4 ? " away" : " wrong way");
}

TEST(PlayerPickups, HeartKicksGiftChestsAndTheGoldenSkull) {
    std::vector<Case> cases;
    const struct {
        // A full player kicks the heart because he can't take it. With 0 of 0 lives there is no
        // room either, so the heart staying still comes from the missing lives. A thrown heart and
        // one in a tournament are not kicked.
        const char* name;
        double tOn, lives, max, kickOff;
        const char* expected;
    } kicks[] = {{"kick, full hearts", 0, 3, 3, 0, "kicked 1.5 away"},
                 {"kick, thrown heart", 0, 3, 3, 1, "still"},
                 {"kick, no lives", 0, 0, 0, 0, "still"},
                 {"kick, tournament", 1, 3, 3, 0, "still"}};
    for (const auto& k : kicks)
        cases.push_back({k.name,
                         [k](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::t_on, k.tOn);
                             Set(x.p, var::player_lives, k.lives);
                             Set(x.p, var::player_lives_max, k.max);
                             // 5 to the right and 1 below the player: inside the kick's reach, and
                             // off centre so that the direction of the kick is clear.
                             Pickup(x, "heart", kHearth, kX + 5, kY + 1);
                             if (CInstance* h = x.Of("heart")) Set(h, var::kick_off, k.kickOff);
                         },
                         [](Ctx& x) { return KickOf(x, "heart"); }, k.expected});

    const struct {
        // Opening changes the chest, notes who did it and counts it. A run of 2 with a factor of
        // 1.5 lifts the daily score from 100 to 115, a run of 0 leaves it. The achievement needs
        // Steam up and drm_free at 0. An open chest, or one in a tournament, keeps everything as
        // it was.
        const char* name;
        double tOn, run, mp, steam, drmFree, open;
        const char* expected;
    } gifts[] = {
        {"gift chest", 0, 0, 1.5, 0, 0, 0, "open 1 sprite 3081 speed 0.4 by P; opened 1; daily 100; -"},
        {"gift chest, daily run x1.5", 0, 2, 1.5, 0, 0, 0, "open 1 sprite 3081 speed 0.4 by P; opened 1; daily 115; -"},
        {"gift chest, Steam up", 0, 0, 1, 1, 0, 0,
         "open 1 sprite 3081 speed 0.4 by P; opened 1; daily 100; ach_indy_is_that_you"},
        {"gift chest, Steam up, drm free", 0, 0, 1, 1, 1, 0,
         "open 1 sprite 3081 speed 0.4 by P; opened 1; daily 100; -"},
        {"gift chest, already open", 0, 2, 1, 1, 0, 1, "open 1 sprite 5 speed 0 by -1; opened 0; daily 100; -"},
        {"gift chest, tournament", 1, 2, 1, 1, 0, 0, "open 0 sprite 5 speed 0 by -1; opened 0; daily 100; -"},
    };
    for (const auto& g : gifts)
        cases.push_back({g.name,
                         [g](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::t_on, g.tOn);
                             SetGlobal(var::run, g.run);
                             SetGlobal(var::drm_free, g.drmFree);
                             // Answers steam_initialised during the step, so the achievement
                             // branch runs without a real Steam client.
                             g_steam = g.steam;
                             // The multiplier, the daily score and the count of opened chests live
                             // in the controller; each starts from a known value so that the look
                             // can print them directly.
                             Set(x.c, var::daily_mp, g.mp, 0);
                             Set(x.c, var::daily_score, 100);
                             Set(x.c, var::other_stat, 0, 0);
                             x.ids["chest"] = Make(x.c, kX, kY + 2, -152, kGiftChest);
                             if (CInstance* ch = x.Of("chest")) {
                                 Set(ch, var::open, g.open);
                                 // A sprite from elsewhere, which prints as 5. An untouched chest
                                 // keeps it, and an opened one shows 3081 instead.
                                 Set(ch, var::sprite_index, game::sprite::s_swamp_door_next_area);
                                 Set(ch, var::delta_image_speed, 0);
                                 // -1 for nobody; opening the chest writes the player's id over
                                 // it, which the look prints as P.
                                 Set(ch, var::player, -1);
                             }
                         },
                         [](Ctx& x) {
                             using script::Get;
                             CInstance* ch = x.Of("chest");
                             if (!ch) return std::string("gone");
                             const double by = Get(ch, var::player);
                             std::string out = "open " + Fmt(Get(ch, var::open)) + " sprite " +
                                               Fmt(Get(ch, var::sprite_index)) + " speed " +
                                               Fmt(Get(ch, var::delta_image_speed)) + " by " +
                                               (by == double(x.p->id) ? std::string("P") : Fmt(by));
                             out += "; opened " + Fmt(Get(x.c, var::other_stat, 0)) + "; daily " +
                                    Fmt(Get(x.c, var::daily_score)) + "; ";
                             std::string ach;
                             // Joined with spaces, so an achievement given twice would be seen.
                             for (const std::string& a : g_achievements) ach += (ach.empty() ? "" : " ") + a;
                             return out + (ach.empty() ? "-" : ach);
                         },
                         g.expected});

    const struct {
        // Needs mode 3 and a free skull. Taking it clears both flags, makes it follow the player,
        // shows the ring, hides the shadow and ends its path. The waiting flag only changes which
        // sound is heard. A carried skull, or another mode, leaves every value as it was set.
        const char* name;
        double tournament, free, waiting;
        const char* expected;
    } skulls[] = {
        {"skull, waiting", 3, 1, 1,
         "free 0 waiting 0 follows P ring 1 shadow 0 path 0 points 0; pickup 0 0 -1005 0.3; sound S 10 -1"},
        {"skull, dropped", 3, 1, 0,
         "free 0 waiting 0 follows P ring 1 shadow 0 path 0 points 0; pickup 0 0 -1005 0.3; sound S 10 -1"},
        {"skull, carried", 3, 0, 0, "free 0 waiting 0 follows -4 ring 0 shadow 1 path 1 points 2; no pickup; no sound"},
        {"skull, drop hearts", 2, 1, 1,
         "free 1 waiting 1 follows -4 ring 0 shadow 1 path 1 points 2; no pickup; no sound"},
    };
    for (const auto& k : skulls)
        cases.push_back({k.name,
                         [k](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::t_on, 1);
                             SetGlobal(var::tournament, k.tournament);
                             // The skull's own creation has not landed: what it sets, by hand.
                             x.ids["skull"] = Make(x.c, kX + 3, kY + 2, -152, kGoldenSkull);
                             CInstance* sk = x.Of("skull");
                             if (!sk) return;
                             x.ids["ring"] = Make(x.c, kX, kY, 0, kBareShadow);
                             x.ids["shadow"] = Make(x.c, kX, kY, 0, kBareShadow);
                             // The ring starts hidden and the shadow visible, the opposite of what
                             // taking the skull leaves, so both changes can be seen.
                             SetOf(int32_t(x.Id("ring")), var::visible, 0);
                             SetOf(int32_t(x.Id("shadow")), var::visible, 1);
                             // A real path with two points: the step empties it, and "points 0"
                             // instead of 2 shows that the points were removed and not just the
                             // flag cleared.
                             const double path = controllerstep::Call(x.c, "path_add", {});
                             controllerstep::Call(x.c, "path_add_point", {path, 10, 10, 100});
                             controllerstep::Call(x.c, "path_add_point", {path, 50, 10, 100});
                             x.ids["path"] = path;
                             Set(sk, var::free, k.free);
                             Set(sk, var::waiting, k.waiting);
                             Set(sk, var::circle, x.Id("ring"));
                             Set(sk, var::shadow, x.Id("shadow"));
                             // -4 is the script language's "noone": the skull follows nobody yet.
                             Set(sk, var::follow_id, -4);
                             Set(sk, var::path, path);
                             Set(sk, var::on_the_path, 1);
                         },
                         [k](Ctx& x) {
                             using script::Get;
                             CInstance* sk = x.Of("skull");
                             if (!sk) return std::string("no skull");
                             const double follow = Get(sk, var::follow_id);
                             std::string out = "free " + Fmt(Get(sk, var::free)) + " waiting " +
                                               Fmt(Get(sk, var::waiting)) + " follows " +
                                               (follow == double(x.p->id) ? std::string("P") : Fmt(follow));
                             out += " ring " + Fmt(script::GetOf(int32_t(x.Id("ring")), var::visible)) + " shadow " +
                                    Fmt(script::GetOf(int32_t(x.Id("shadow")), var::visible)) + " path " +
                                    Fmt(Get(sk, var::on_the_path)) + " points " +
                                    Fmt(controllerstep::Call(x.c, "path_get_number", {x.Id("path")}));
                             const double pickup =
                                 script::BuiltinReal(x.c, x.c, builtin::instance_find, kSkullPickup, 0);
                             // The effect stands right on the skull, so its offsets read 0 0; its
                             // depth and animation speed are printed as they are.
                             if (CInstance* pk = Find(pickup))
                                 out += "; pickup " + Fmt(Get(pk, var::x) - Get(sk, var::x)) + " " +
                                        Fmt(Get(pk, var::y) - Get(sk, var::y)) + " " + Fmt(Get(pk, var::depth)) + " " +
                                        Fmt(Get(pk, var::delta_image_speed));
                             else
                                 out += "; no pickup";
                             // A waiting skull has one fixed sound, a dropped one either of two,
                             // so the accepted set depends on the row.
                             return out + "; " + Sounds(k.waiting == 1 ? std::initializer_list<double>{370}
                                                                       : std::initializer_list<double>{371, 372});
                         },
                         k.expected});

    PickupRun run(std::move(cases));
    g_run = &run;
    EXPECT_EQ(run.RunCases(), run.Expected());
    g_run = nullptr;
}

TEST(PlayerPickups, CoinsAndKeysAreTakenOrKicked) {
    std::vector<Case> cases;
    const struct {
        // The plain coin adds 1 to both counters. A small wallet refuses the coin and kicks it. A
        // hot coin of 2 costs two lives, 3 to 1, with a hit and a shake; the wallet still kicks
        // that coin. An invincible player takes a hot coin without being hurt.
        const char* name;
        double tOn, state, kickOff, wallet, hot, invincible;
        const char* expected;
    } coins[] = {
        {"coin", 0, kMoveState, 0, 0, 0, 0,
         "gone, flash 0 -15 -10 sprite 3079; coins 1 collected 11; lives 3/3; sound S 13 -1; notices -"},
        {"coin, thrown", 0, kMoveState, 1, 0, 0, 0,
         "still there, no flash; coins 0 collected 10; lives 3/3; no sound; notices -"},
        {"coin, ability state", 0, kAbilityState, 0, 0, 0, 0,
         "gone, flash 0 -15 -10 sprite 3079; coins 1 collected 11; lives 3/3; sound S 13 -1; notices -"},
        {"coin, another state", 0, kOtherState, 0, 0, 0, 0,
         "still there, no flash; coins 0 collected 10; lives 3/3; no sound; notices -"},
        {"coin, tournament", 1, kMoveState, 0, 0, 0, 0,
         "still there, no flash; coins 0 collected 10; lives 3/3; no sound; notices -"},
        {"coin, small wallet", 0, kMoveState, 0, 1, 0, 0,
         "still there, no flash; coins 0 collected 10; lives 3/3; no sound; notices -; kicked 1.5 away"},
        {"coin, hot coin 2 and small wallet", 0, kMoveState, 0, 1, 2, 0,
         "still there, no flash; coins 0 collected 10; lives 1/3; no sound; notices 0 2878 0 240 0; kicked 1.5 away; "
         "hit P 2 1 0.1 D C -1 -1 -1; shake 3 0.2"},
        {"coin, hot coin, invincible", 0, kMoveState, 0, 0, 2, 1,
         "gone, flash 0 -15 -10 sprite 3079; coins 1 collected 11; lives 3/3; sound S 13 -1; notices -"},
    };
    for (const auto& k : coins)
        cases.push_back({k.name,
                         [k](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::t_on, k.tOn);
                             SetGlobal(var::artefact_small_wallet, k.wallet, 0);
                             SetGlobal(var::artefact_hot_coin, k.hot, 0);
                             SetGlobal(var::coins_collected, 10, 0);
                             // The shake starts from zero, so the 3 and 0.2 printed after a hit
                             // were set in this step.
                             SetGlobal(var::ss_amp, 0);
                             SetGlobal(var::ss_f, 0);
                             // Full lives, so the damage of the hot coin can be read off directly
                             // and no heart could hide it.
                             Set(x.p, var::player_lives, 3);
                             Set(x.p, var::player_lives_max, 3);
                             Set(x.p, var::invincible, k.invincible);
                             Set(x.p, var::state, k.state);
                             // 4 to the right and 2 below, so the direction from the player to the
                             // coin is no round angle and can't be mistaken for a default of 0.
                             Pickup(x, "coin", kCoin, kX + 4, kY + 2);
                             if (CInstance* i = x.Of("coin")) Set(i, var::kick_off, k.kickOff);
                         },
                         [k](Ctx& x) {
                             using namespace script;
                             std::string out = Taken(x, "coin", kX + 4, kY + 2, -(kY + 2) - 3) + "; coins " +
                                               Fmt(GetGlobal(var::inv_coins, 0)) + " collected " +
                                               Fmt(GetGlobal(var::coins_collected, 0)) + "; lives " + Lives(x.p) +
                                               "; " + Sounds({374, 375, 376}) + "; notices " + Notices();
                             // Asked only for the wallet rows: there the coin has to stay and be
                             // pushed off, while elsewhere it is taken or left lying.
                             if (k.wallet == 1) out += "; " + KickOf(x, "coin");
                             for (const std::string& c : run_calls()) {
                                 if (c.rfind("hit ", 0) != 0) continue;
                                 std::string h = c;
                                 const std::string me = Fmt(double(x.p->id)), coin = Fmt(x.Id("coin"));
                                 // Taken from the player's own origin, unlike the kick, which
                                 // starts 4 lower: (200, 150) to (204, 152) gives 333.4, and the
                                 // hit must carry just that.
                                 const std::string dir = Fmt(Direction(kX, kY, kX + 4, kY + 2));
                                 // Each value is replaced together with the spaces around it, so
                                 // that the digits of an id can't match inside a longer number.
                                 // What remains is "hit P 2 1 0.1 D C -1 -1 -1".
                                 for (const auto& [from, to] : {std::pair{me, std::string("P")}, {coin, "C"},
                                                                {dir, "D"}})
                                     if (h.find(" " + from + " ") != std::string::npos)
                                         h.replace(h.find(" " + from + " "), from.size() + 2, " " + to + " ");
                                 out += "; " + h + "; shake " + Fmt(GetGlobal(var::ss_amp)) + " " +
                                        Fmt(GetGlobal(var::ss_f));
                             }
                             return out;
                         },
                         k.expected});

    const struct {
        // The fifth key queues "iceberg" if its grid cell is 1; when it is already queued the
        // count stays 1. With an orb the key is not taken: an orb of 1 kicks it away, also in a
        // tournament, while with 2 it stays where it is.
        const char* name;
        double tOn, orb, keys, grid, queued;
        const char* expected;
    } keys[] = {
        {"key", 0, 0, 0, 1, 0, "gone, flash 0 -15 -10 sprite 3075; keys 1; sound S 13 -1; iceberg 0"},
        {"fifth key", 0, 0, 4, 1, 0, "gone, flash 0 -15 -10 sprite 3075; keys 5; sound S 13 -1; iceberg 1"},
        {"sixth key, iceberg queued", 0, 0, 5, 1, 1,
         "gone, flash 0 -15 -10 sprite 3075; keys 6; sound S 13 -1; iceberg 1"},
        {"fifth key, iceberg locked 0", 0, 0, 4, 0, 0,
         "gone, flash 0 -15 -10 sprite 3075; keys 5; sound S 13 -1; iceberg 0"},
        {"key, orb 2", 0, 2, 0, 1, 0, "still there, no flash; keys 0; no sound; iceberg 0; still"},
        {"key, orb 1", 0, 1, 0, 1, 0, "still there, no flash; keys 0; no sound; iceberg 0; kicked 1.5 away"},
        {"key, orb 1, tournament", 1, 1, 0, 1, 0,
         "still there, no flash; keys 0; no sound; iceberg 0; kicked 1.5 away"},
        {"key, tournament", 1, 0, 0, 1, 0, "still there, no flash; keys 0; no sound; iceberg 0"},
    };
    for (const auto& k : keys)
        cases.push_back({k.name,
                         [k](Ctx& x) {
                             using namespace script;
                             SetGlobal(var::t_on, k.tOn);
                             SetGlobal(var::artefact_orb_of_spikes, k.orb, 0);
                             SetGlobal(var::inv_keys, k.keys, 0);
                             const double grid = GetGlobal(var::log_locked), list = GetGlobal(var::unlock_now);
                             // Column 3, row 53 is the cell for "iceberg"; a 0 there keeps the
                             // fifth key from queueing it.
                             controllerstep::Call(x.c, "ds_grid_set", {grid, 3, 53, k.grid});
                             // Emptied for each case, since the list keeps what earlier cases
                             // queued.
                             controllerstep::Call(x.c, "ds_list_clear", {list});
                             if (k.queued == 1) {
                                 Value r;
                                 Builtin(x.c, x.c, r, game::builtin::ds_list_add, list, "iceberg");
                             }
                             // To the left of the player, while the coin lay to the right, so
                             // kicks towards both sides are covered.
                             Pickup(x, "key", kKey, kX - 4, kY + 2);
                         },
                         [k](Ctx& x) {
                             using namespace script;
                             const double list = GetGlobal(var::unlock_now);
                             int32_t icebergs = 0;
                             const int32_t n = int32_t(controllerstep::Call(x.c, "ds_list_size", {list}));
                             for (int32_t i = 0; i < n; ++i) {
                                 Value v;
                                 Builtin(x.c, x.c, v, game::builtin::ds_list_find_value, list, i);
                                 // As with the basket, entries are counted and not merely found,
                                 // which tells one from two.
                                 if (v->GetStringText() && std::string(v->GetStringText()) == "iceberg") ++icebergs;
                             }
                             std::string out = Taken(x, "key", kX - 4, kY + 2, -(kY + 2) - 2) + "; keys " +
                                               Fmt(GetGlobal(var::inv_keys, 0)) + "; " + Sounds({377, 378}) +
                                               "; iceberg " + std::to_string(icebergs);
                             // Without an orb the key is either taken or, in a tournament, left
                             // alone, so the kick is only described for the rows with one.
                             if (k.orb != 0) out += "; " + KickOf(x, "key");
                             return out;
                         },
                         k.expected});

    PickupRun run(std::move(cases));
    g_run = &run;
    EXPECT_EQ(run.RunCases(), run.Expected());
    g_run = nullptr;
}

// A hit's knockback pushes the player away from where the hit came from, one
// axis at a time against walls; a prop in the way breaks only in the hit state.
TEST(PlayerPickups, KnockbackMovesAxisByAxisAndBreaksPropsInTheHitState) {
    const double k = 4, dir = 45, fade = 0.5;
    // The strength split along the axes: 4 at 45 degrees is 2.828 to the right and, with y
    // downwards, -2.828, which is up. The player moves the opposite way, so 2.828 to the left and
    // down.
    const double kx = k * std::cos(dir * M_PI / 180), ky = -k * std::sin(dir * M_PI / 180);
    // Writes the expected text through the same formatting as the look, so the rounding is equal
    // on both sides.
    const auto moved = [](double dx, double dy, double knock) {
        return "moved " + Fmt(dx) + " " + Fmt(dy) + " knock " + Fmt(knock);
    };
    struct KnockCase {
        // `expected` is a std::string here, not a literal as in the other tables, because it is
        // calculated from the strength and the angle.
        const char* name;
        double knock, dtr, state;
        int32_t obstacle;  // -1 none
        std::string expected;
    };
    // The player moves by the full strength and the fading follows: 4 moves him 4 pixels and
    // leaves 3.5. At a frame-time factor of 2 he moves 8 and keeps 3. A strength of 0.3 still
    // moves him 0.3 before it ends at 0, not at -0.2. A wall cancels the sideways part while the
    // downward part goes on.
    const std::vector<KnockCase> knocks = {
        {"open floor", k, 1, kOtherState, -1, moved(-kx, -ky, k - fade)},
        {"open floor, dtr 2", k, 2, kOtherState, -1, moved(-2 * kx, -2 * ky, k - 2 * fade)},
        {"wall on x", k, 1, kOtherState, kWall, moved(0, -ky, k - fade)},
        {"fading below 0", 0.3, 1, kOtherState, -1,
         moved(-0.3 * std::cos(dir * M_PI / 180), 0.3 * std::sin(dir * M_PI / 180), 0)},
        // Within 1e-5 of 0 is 0, not below it: the hair left stays; 2e-5 below is below.
        {"fading to 5e-6 below 0", 0.499995, 1, kOtherState, -1,
         moved(-0.499995 * std::cos(dir * M_PI / 180), 0.499995 * std::sin(dir * M_PI / 180), -0.000005)},
        {"fading to 2e-5 below 0", 0.49998, 1, kOtherState, -1,
         moved(-0.49998 * std::cos(dir * M_PI / 180), 0.49998 * std::sin(dir * M_PI / 180), 0)},
        {"prop, not hit", k, 1, kOtherState, kProp, moved(0, -ky, k - fade) + "; prop stands"},
        {"prop, hit state", k, 1, kHitState, kProp, moved(-kx, -ky, k - fade) + "; prop broken towards 45 by -1"},
        {"no knockback", 0, 1, kOtherState, -1, moved(0, 0, 0)},
    };
    std::vector<Case> cases;
    for (const KnockCase& c : knocks)
        cases.push_back({c.name,
                         [c, dir, fade](Ctx& x) {
                             using namespace script;
                             Set(x.p, var::state, c.state);
                             Set(x.p, var::knockoff, c.knock);
                             Set(x.p, var::knockoff_fade, fade);
                             Set(x.p, var::knockoff_dir, dir);
                             // Only stored in the context here; the run hands it on to the step
                             // once the set-up is done.
                             x.dtr = c.dtr;
                             // Its right edge lies in the sideways test and left of the downward one.
                             if (c.obstacle == kWall) x.ids["wall"] = Make(x.c, kX - 23, kY - 8, 0, kWall);
                             if (c.obstacle == kProp) {
                                 // Like the wall, it stands to the left, in the way of the
                                 // sideways movement but not of the downward one. Only what the
                                 // player's state allows then decides between stopping and
                                 // breaking.
                                 x.ids["prop"] = Make(x.c, kX - 23, kY - 5, 0, kProp);
                                 // Given a value that the step overwrites: a prop broken by the
                                 // knockback shows -1 here instead of 7.
                                 Set(InstanceHash::Find(int32_t(x.Id("prop"))), var::destruct_player, 7);
                             }
                         },
                         [](Ctx& x) {
                             using script::Get;
                             std::string out = "moved " + Fmt(Get(x.p, var::x) - kX) + " " +
                                               Fmt(Get(x.p, var::y) - kY) + " knock " + Fmt(Get(x.p, var::knockoff));
                             // No prop was made in this row, so the movement is the whole answer.
                             if (x.Id("prop") < 0) return out;
                             // Looked up in the engine's table itself: a broken prop is marked for
                             // removal but still there to be read, and its direction and breaker
                             // are needed below.
                             CInstance* prop = InstanceHash::Find(int32_t(x.Id("prop")));
                             if (!prop) return out + "; prop swept";
                             // Being marked is what tells a broken prop from a standing one; the
                             // instance itself is found in both cases.
                             if (!prop->IsMarked()) return out + "; prop stands";
                             return out + "; prop broken towards " + Fmt(Get(prop, var::destruct_dir)) + " by " +
                                    Fmt(Get(prop, var::destruct_player));
                         },
                         c.expected});
    // A paused step neither takes pickups nor moves the player.
    cases.push_back({"paused",
                     [](Ctx& x) {
                         using namespace script;
                         // The same strength, fading and angle as in the open-floor case, which
                         // moves the player, so here the pause alone makes the difference.
                         Set(x.p, var::knockoff, 4);
                         Set(x.p, var::knockoff_fade, 0.5);
                         Set(x.p, var::knockoff_dir, 45);
                         HeartUnderfoot(x);
                         // The pause also has to keep the heart underfoot from being taken,
                         // although the player has room for it.
                         SetGlobal(var::paused, 1);
                     },
                     [](Ctx& x) {
                         using script::Get;
                         // Lifted here, as the run doesn't reset this flag itself.
                         script::SetGlobal(var::paused, 0);
                         return "moved " + Fmt(Get(x.p, var::x) - kX) + " " + Fmt(Get(x.p, var::y) - kY) + " knock " +
                                Fmt(Get(x.p, var::knockoff)) + "; heart " + (x.Of("heart") ? "left" : "taken") +
                                "; " + Lives(x.p);
                     },
                     "moved 0 0 knock 4; heart left; 2/3"});
    PickupRun run(std::move(cases));
    // g_run is not needed in this test, because no look in it reads the recorded calls.
    EXPECT_EQ(run.RunCases(), run.Expected());
}

}  // namespace pickups_player
