// The roam state: the player check, the roaming choice with its mumbles, the
// walking step against walls and kind 24's regrowth. Most cases call the
// state once on an enemy made by the creation protocol, from a seed whose
// draws the case first replays in the order the rules give, so the test
// knows each drawn value and sees that no draw is missing or extra.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/enemies/EnemySupport.h"

namespace enemies_roam {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kWall = game::object::o_swamp_wall_00;           // an o_LevelObject, 16 x 16 from its top-left corner
constexpr int32_t kBubble = game::object::o_enemy_mumble_bubble;
constexpr int32_t kDirtPart = game::object::o_snapper_dirt_part;
constexpr double kX = 200, kY = 150;   // where a case's enemy stands
constexpr double kHeading = 33;        // a heading no rule of the cases gives
// Outside the range of what a choice writes, so RunChecks can read "choice" or "no choice" from
// walking alone. The same value in last_walking shows up as "last 7" when nothing wrote it.
constexpr double kUnchosen = 7;        // a walking value no roaming choice leaves
// Reports print this as "alarm -1", which tells a check that armed nothing from one that drew a
// new delay.
constexpr double kNotArmed = -1;       // alarm 1 before the check
constexpr double kMoveState = game::row::PlayerMoveState;
constexpr double kDieState = game::row::PlayerDieState;

// Fixes four decimals so that measured and computed positions compare as text. A tiny negative
// such as -0.00001 would print as "-0.0000" and differ from a true zero, so the sign is dropped
// there.
inline std::string F(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.4f", d);
    std::string s = text;
    return s == "-0.0000" ? "0.0000" : s;
}

// ---------------------------------------------------------------------------
// Replayed draws

struct Draw {
    // Name of the runtime function that makes the draw, passed on to Call as it stands. The
    // function and its arguments both have to match what the state uses, or the replayed value is
    // not the one the state got.
    const char* fn;
    std::vector<double> args;
};
using Want = std::function<bool(const std::vector<double>&)>;

// The values the draws give from `seed`, and the generator's next value after them.
inline std::vector<double> Predict(CInstance* c, double seed, const std::vector<Draw>& draws, double& next) {
    // Seeding first makes the values depend on the seed alone, whatever was drawn before this
    // call.
    Call(c, "random_set_seed", {seed});
    std::vector<double> values;
    for (const Draw& d : draws) values.push_back(Call(c, d.fn, d.args));
    // One more draw serves as a fingerprint of where the generator stands. With {kAlarm08, kCoin}
    // this is the third number; a state that draws once too often or too seldom gives another one
    // in RoamFrom.
    next = Call(c, "random_range", {0, 1});
    return values;
}

// The first seed from 1 on whose draws give what the case needs, or -1.
inline double SeedFor(CInstance* c, const std::vector<Draw>& draws, const Want& want, std::vector<double>& values,
                      double& next) {
    // The bound leaves room for the rarest case: irandom(149) giving 0 happens about once in 150
    // seeds, so some 40 of the 6000 fit. On a -1 result `values` and `next` still hold the last
    // seed's draws, so a caller must look at the seed before it trusts them.
    for (double seed = 1; seed <= 6000; ++seed) {
        values = Predict(c, seed, draws, next);
        // With no condition the first seed, 1, is taken, so the result cannot be -1.
        if (!want || want(values)) return seed;
    }
    return -1;
}

// Runs the roam state once on `e` from `seed`; whether the generator then
// stands where the replayed draws left it.
inline bool RoamFrom(CInstance* c, CInstance* e, double seed, double next) {
    // The search in SeedFor has moved the generator on, so it is put back to the chosen seed right
    // before the state runs. Nothing that draws may come between this line and the call.
    Call(c, "random_set_seed", {seed});
    script::ScriptReal(e, e, game::row::EnemyRoamState);
    // An exact comparison of doubles is right here: the same generator position gives the same
    // bits.
    return Call(c, "random_range", {0, 1}) == next;
}

// Both failures print text that differs from the "draws as written" which the expected lines end
// in, so a case without a fitting seed fails instead of passing unseen.
inline std::string DrawsLine(double seed, bool asWritten) {
    if (seed < 0) return ", no seed gives the case";
    return asWritten ? ", draws as written" : ", draws differ";
}

// An enemy of `kind` made by the creation protocol, with what creation draws
// or a kind's set-up writes set to known values: facing kHeading, neither
// walking nor standing (kUnchosen), checking now, no choice asked, alarm 1
// not armed, no gun, no turning and no speed while it walks.
inline CInstance* Ready(CInstance* c, double kind, double x = kX, double y = kY) {
    // Make gives an id and Find turns it into the instance. Null means no enemy came of it, and
    // callers have to report that or leave the case out.
    CInstance* e = enemytest::Find(enemytest::Make(c, kind, x, y));
    if (!e) return nullptr;
    Set(e, var::dir, kHeading);
    Set(e, var::walking, kUnchosen);
    Set(e, var::last_walking, kUnchosen);
    Set(e, var::image_index, 0);
    // The check is due at once. Cases about walking, choices or regrowth set this back to 0 so
    // that the player check adds no draws and no state change of its own.
    Set(e, var::check_player, 1);
    Set(e, var::roam_set, 0);
    // The last argument is the array index: alarm 1, which paces the player check. Alarm 0 is a
    // different slot of the same array.
    Set(e, var::delta_alarm, kNotArmed, 1);
    Set(e, var::enemy_dest, -1);
    Set(e, var::dont_go_to_player, 0);
    // With no gun and no shot delay the gun rule cannot hold a check back, so a gun case has to
    // set both values it depends on.
    Set(e, var::have_gun, 0);
    Set(e, var::shot_delay, 0);
    // With no turning and no speed, a choice that sets the enemy walking leaves its heading at 33
    // and its place unchanged, so the check reports stay readable.
    Set(e, var::dir_offset, 0);
    Set(e, var::enemy_roam_spd, 0);
    Set(e, var::slow_down_mp, 1);
    Set(e, var::mud_mp, 1);
    // A value other than -1 keeps a choice from mumbling.
    Set(e, var::mumble_bubble, -4);
    return e;
}

inline void Destroy(CInstance* c, double id) { Call(c, "instance_destroy", {id}); }
using gametest::Make;

// ---------------------------------------------------------------------------
// The player check

// What a check case may set up around its enemy.
struct World {
    // The instance that built-in functions are called through. It stays the same for the whole
    // run, while `e` is replaced for each case.
    CInstance* c = nullptr;
    CInstance* e = nullptr;
    std::vector<double> players;  // by slot
    std::vector<double> made;     // walls and hatches, gone after the case
    // Player `slot` at (dx, dy) from the enemy, in `state`.
    void Player(size_t slot, double dx, double dy, double state = kMoveState) {
        // A slot that the level lacks, or a player that is gone, is passed over in silence. A case
        // that moves fewer players than the level has leaves the others where RunChecks parked
        // them.
        CInstance* p = slot < players.size() ? enemytest::Find(players[slot]) : nullptr;
        if (!p) return;
        // Offsets count from the fixed spot where Ready puts the enemy. The y axis points down, so
        // (0, -40) is above the enemy at heading 90, and (0, 40) is below it at heading 270.
        Set(p, var::x, kX + dx);
        Set(p, var::y, kY + dy);
        Set(p, var::state, state);
    }
    // The offset places the object's origin. A wall's origin is its top-left corner, so a wall at
    // (40, 0) covers 40 to 56 to the right of the enemy and 0 to 16 below it. The id is kept so
    // that RunChecks can remove the thing after the case.
    void Thing(int32_t object, double dx, double dy) { made.push_back(Make(c, object, kX + dx, kY + dy)); }
    // A walker: goes to a player within `reach`.
    void Walker(double reach = 150) {
        // RunChecks applies this before each case's own set-up, so a case that names no set-up of
        // its kind is a walker with a reach of 150.
        Set(e, var::use_path, 1);
        Set(e, var::attack, 0);
        Set(e, var::enemy_max_dist, reach);
    }
    // A near-by attacker: attacks a player nearer than `stop`.
    void NearBy(double stop = 80, double nearBy = 1) {
        Set(e, var::use_path, 0);
        Set(e, var::attack, 0);
        Set(e, var::attack_near_by, nearBy);
        // The reach is set far beyond any distance these cases use, which leaves `stop` as the
        // distance that decides.
        Set(e, var::enemy_max_dist, 1000);
        Set(e, var::enemy_stop_dist, stop);
    }
    // Branch-B kinds (11, 12, 19) attack with their own rules.
    void Attacker(double reach) {
        Set(e, var::use_path, 0);
        Set(e, var::attack, 1);
        Set(e, var::enemy_max_dist, reach);
    }
};

struct CheckCase {
    const char* name;
    double kind;
    // Runs after Ready and Walker, so what it writes wins over both.
    std::function<void(World&)> set;
    // Listed in the order the state makes them. An empty list is a claim too: the state must then
    // draw nothing.
    std::vector<Draw> draws;
    Want want;           // what the draws must give for the case (none: any seed)
    // A zero-based index into `draws`. For {irandom 2, irandom 99, random_range 1 to 2} it is 2,
    // because the delay is drawn last there.
    int32_t alarmDraw;   // the draw that arms alarm 1 (-1: none)
    // Holds the part between the name and the draws note; Expected adds both of those.
    const char* expected;
};

// The value is a time in seconds that is multiplied by the game speed and rounded to steps. At 60
// steps a second, 0.8 gives 48 and 1.2 gives 72.
inline const Draw kAlarm08{"random_range", {0.8, 1.2}};

// Kind 12 a hundred away from its target, mid-way through a pose.
inline std::function<void(World&)> InPose(double sprite, double speed) {
    // Captures by value, since the returned function is called long after the arguments are gone.
    // No player is moved here, so the lone player stays parked 600 away, far beyond the reach of
    // 100. In the cases that use this, a first irandom(99) below 5 asks a choice and a second one
    // below 30 moves a still pose on.
    return [sprite, speed](World& w) {
        w.Attacker(100);
        Set(w.e, var::sprite_index, sprite);
        Set(w.e, var::delta_image_speed, speed);
        // Half a frame in, so the report shows whether the pose was restarted: "index 0" after a
        // change of pose, "index 0.5" when it was kept.
        Set(w.e, var::image_index, 0.5);
    };
}

// The walking choice of an ordinary walker: 1 walks, 0 stands. It follows the alarm's draw in the
// cases where a check ends in a choice.
inline const Draw kCoin{"choose", {1, 0}};

// Instance ids are not known in advance, so a player is printed by slot as "P0" or "P1". Any other
// id, such as -1 for no target, is printed as the number it is.
inline std::string Who(const std::vector<double>& players, double id) {
    for (size_t k = 0; k < players.size(); ++k)
        if (players[k] == id) return "P" + std::to_string(k);
    return Num(id);
}

// Runs every case once in one level with `players` players; the report.
inline std::string RunChecks(int32_t players, const std::vector<CheckCase>& cases) {
    enemytest::EnemyRun run;
    run.level.players = players;
    // The cases run inside this callback, while the level exists. Capturing `run` and `cases` by
    // reference works because Run is called before this function returns.
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        World w;
        w.c = c;
        for (double id : run.playerIds)
            if (id >= 0) w.players.push_back(id);
        for (const CheckCase& k : cases) {
            // Players outlive the cases, so each one is first parked alive and far off, at 600,
            // 640 and 680 to the right by slot. That is where "P2 680" in the expected lines comes
            // from when a case leaves the third player alone.
            for (size_t slot = 0; slot < w.players.size(); ++slot) {
                if (CInstance* p = enemytest::Find(w.players[slot])) {
                    Set(p, var::x, kX + 600 + 40 * double(slot));
                    Set(p, var::y, kY);
                    Set(p, var::state, kMoveState);
                }
            }
            // A global, which cases set to 0 to hold enemies back. Without this line that would
            // carry over into the cases after them.
            SetGlobal(var::free_enemies, 1);
            CInstance* e = Ready(c, k.kind);
            if (!e) {
                run.harness.Report(std::string(k.name) + ": no enemy");
                continue;
            }
            w.e = e;
            w.Walker();
            // Comes after the walker defaults and before the seed search, so whatever the set-up
            // itself draws cannot disturb the replay.
            k.set(w);
            std::vector<double> values;
            double next = 0;
            const double seed = SeedFor(c, k.draws, k.want, values, next);
            // Without a fitting seed the state is not run at all, and the line reports the enemy
            // as the set-up left it.
            const bool asWritten = seed >= 0 && RoamFrom(c, e, seed, next);
            const double alarm = Get(e, var::delta_alarm, 1);
            std::string alarmText = Num(alarm);
            // The delay depends on the seed, so the expected text says "drawn" instead of a
            // number. The same product and rounding as in the state are applied to the replayed
            // value; a delay that differs by even one step prints as its number and fails the
            // case.
            if (seed >= 0 && k.alarmDraw >= 0 &&
                alarm == Call(c, "round", {script::QfSpeed() * values[size_t(k.alarmDraw)]}))
                alarmText = "drawn";
            // Any value other than the 7 from Ready counts as a choice, so the report does not say
            // whether the coin came up walking or standing.
            const double walking = Get(e, var::walking);
            std::string line = std::string(k.name) + ": state " + Num(Get(e, var::state)) + " dest " +
                               Who(w.players, Get(e, var::enemy_dest)) + " dir " + Num(Get(e, var::dir)) + " check " +
                               Num(Get(e, var::check_player)) + " alarm " + alarmText +
                               (walking == kUnchosen ? " no choice" : " choice") + " last " +
                               Num(Get(e, var::last_walking));
            // The pose fields are reported for kind 12 alone, since the out-of-reach rule under
            // test here changes that kind's sprite, animation speed and frame.
            if (k.kind == 12)
                line += " sprite " + Num(Get(e, var::sprite_index)) + " speed " + Num(Get(e, var::delta_image_speed)) +
                        " index " + Num(Get(e, var::image_index));
            // player_near has a row for each player, with the id in column 0 and the distance in
            // column 1. The rows are printed as stored, so "P0 60 P1 30 P2 10" shows that they
            // keep the order of finding and are not sorted by distance.
            if (w.players.size() >= 2) {
                line += " near";
                for (size_t row = 0; row < w.players.size(); ++row)
                    line += " " + Who(w.players, Get(e, var::player_near, script::Element(int32_t(row), 0))) + " " +
                            Num(Get(e, var::player_near, script::Element(int32_t(row), 1)));
            }
            run.harness.Report(line + DrawsLine(seed, asWritten));
            Destroy(c, double(e->id));
            // Walls and hatches have to go before the next case, or a hatch left behind would turn
            // the next enemy that is held back.
            for (double id : w.made) Destroy(c, id);
            w.made.clear();
        }
    };
    return run.Run(4);
}

// Lines have to follow the order of the cases, as the whole report is compared as one text.
inline std::string Expected(const std::vector<CheckCase>& cases) {
    std::string text;
    for (const CheckCase& k : cases) text += std::string(k.name) + ": " + k.expected + ", draws as written\n";
    return text;
}

// In the expected lines state 616 is still roaming, 617 is going to the player and 619 is
// attacking. Going to a player ends the check at once: no draw, no alarm, check still 1. A check
// that finds nobody to go for arms alarm 1, turns itself off and, for an ordinary walker, asks a
// roaming choice.
TEST(EnemyRoam, TheCheckGoesForALonePlayerOnlyWhenEveryTestHoldsAndPacesItselfByAlarmOne) {
    const auto any = Want();
    // Limits are tried on both sides, because the comparison is strict: with a reach of 150 a
    // player at 149.99 is gone for and one at 150 is not.
    const std::vector<CheckCase> cases = {
        {"a walker in reach goes to the player", 0, [](World& w) { w.Player(0, 50, 0); }, {}, any, -1,
         "state 617 dest P0 dir 33 check 1 alarm -1 no choice last 7"},
        {"between checks it does not look", 0,
         [](World& w) {
             w.Player(0, 50, 0);
             // The player stands well within reach, so this flag alone keeps the enemy from
             // reacting. Nothing is drawn or armed either.
             Set(w.e, var::check_player, 0);
         },
         {}, any, -1, "state 616 dest -1 dir 33 check 0 alarm -1 no choice last 7"},
        {"just inside its reach", 0, [](World& w) { w.Player(0, 149.99, 0); }, {}, any, -1,
         "state 617 dest P0 dir 33 check 1 alarm -1 no choice last 7"},
        {"at its reach it roams on", 0, [](World& w) { w.Player(0, 150, 0); }, {kAlarm08, kCoin}, any, 0,
         "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"told not to go for players", 0,
         [](World& w) {
             // The player is within reach here too; the flag sends the check down the same path as
             // finding nobody, with its alarm and its choice.
             w.Player(0, 50, 0);
             Set(w.e, var::dont_go_to_player, 1);
         },
         {kAlarm08, kCoin}, any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"held back, with no hatch in the level", 0,
         [](World& w) {
             w.Player(0, 50, 0);
             // Being held back blocks the way to the player even without a hatch. The hatch
             // matters just for the turn away from it, which the cases further down try.
             SetGlobal(var::free_enemies, 0);
         },
         {kAlarm08, kCoin}, any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"the lone player dying", 0, [](World& w) { w.Player(0, 50, 0, kDieState); }, {kAlarm08, kCoin}, any, 0,
         "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"a gun cooling down", 0,
         [](World& w) {
             w.Player(0, 50, 0);
             Set(w.e, var::have_gun, 1);
             // A gun with its delay still running arms the alarm but asks no choice, so the coin
             // is missing from the draws. The next case leaves the delay at 0 and the enemy goes
             // to the player as usual.
             Set(w.e, var::shot_delay, 1);
         },
         {kAlarm08}, any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7"},
        {"a gun ready", 0,
         [](World& w) {
             w.Player(0, 50, 0);
             Set(w.e, var::have_gun, 1);
         },
         {}, any, -1, "state 617 dest P0 dir 33 check 1 alarm -1 no choice last 7"},
        {"kind 11, two times in three, attacks", 11,
         [](World& w) {
             // Kind 11 rolls irandom(2), which gives 0, 1 or 2: the two values above 0 attack, and
             // 0 holds. The player is 40 above, so the attack turns the enemy to 90. The delay
             // comes from 1 to 2 seconds instead of the usual range.
             w.Attacker(170);
             w.Player(0, 0, -40);
         },
         {{"irandom", {2}}, {"random_range", {1, 2}}}, [](const std::vector<double>& v) { return v[0] > 0; }, 1,
         "state 619 dest P0 dir 90 check 0 alarm drawn no choice last 7"},
        {"kind 11 holds and asks a choice one time in five", 11,
         [](World& w) {
             // After a hold, a second roll below 20 out of 100 asks a choice. The choice itself
             // draws nothing here, because the bubble value from Ready keeps it silent, so three
             // draws are all there are.
             w.Attacker(170);
             w.Player(0, 0, -40);
         },
         {{"irandom", {2}}, {"irandom", {99}}, {"random_range", {1, 2}}},
         [](const std::vector<double>& v) { return v[0] == 0 && v[1] < 20; }, 2,
         "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"kind 11 holds without a choice", 11,
         [](World& w) {
             // The same hold with a second roll from 20 to 99: the alarm is armed as before and
             // walking stays untouched.
             w.Attacker(170);
             w.Player(0, 0, -40);
         },
         {{"irandom", {2}}, {"irandom", {99}}, {"random_range", {1, 2}}},
         [](const std::vector<double>& v) { return v[0] == 0 && v[1] >= 20; }, 2,
         "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7"},
        {"kind 12 in clear sight attacks", 12,
         [](World& w) {
             w.Attacker(100);
             // The pose is set beforehand so that the expected sprite, speed and index can show
             // that the attack left it alone.
             Set(w.e, var::sprite_index, game::sprite::s_creeping_lunger_idle);
             Set(w.e, var::delta_image_speed, 0);
             w.Player(0, -60, 0);
         },
         {{"random_range", {0.5, 0.8}}}, any, 0,
         "state 619 dest P0 dir 180 check 0 alarm drawn no choice last 7 sprite 1812 speed 0 index 0"},
        {"kind 19 in clear sight attacks", 19,
         [](World& w) {
             // Inside its reach of 130 with nothing between, so kind 19 attacks, facing right at
             // heading 0. Its delay comes from 0.5 to 0.8 seconds, 30 to 48 steps at 60 a second.
             w.Attacker(130);
             w.Player(0, 80, 0);
         },
         {{"random_range", {0.5, 0.8}}}, any, 0, "state 619 dest P0 dir 0 check 0 alarm drawn no choice last 7"},
        {"kind 19 behind a wall looks again sooner", 19,
         [](World& w) {
             w.Attacker(130);
             w.Player(0, 80, 0);
             // The wall covers 40 to 56 to the right, across the line to the player at 80. The
             // short delay is still armed, but target and heading stay as they were and no choice
             // is asked.
             w.Thing(kWall, 40, 0);
         },
         {{"random_range", {0.5, 0.8}}}, any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7"},
        {"a near-by attacker within its stop distance turns and attacks", 4,
         [](World& w) {
             // Unlike the walkers and kinds 11, 12 and 19, an attack from near by does not end the
             // check: it turns the enemy to 270 and sets the attack state, then the alarm and the
             // choice follow as well. The target stays -1.
             w.NearBy();
             w.Player(0, 0, 40);
         },
         {kAlarm08, kCoin}, any, 0, "state 619 dest -1 dir 270 check 0 alarm drawn choice last 7"},
        {"kind 9 attacks without turning", 9,
         [](World& w) {
             // The same place and draws as the case before, but the heading stays 33: this kind
             // takes the attack without the turn.
             w.NearBy();
             w.Player(0, 0, 40);
         },
         {kAlarm08, kCoin}, any, 0, "state 619 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"a near-by attacker beyond its stop distance", 4,
         [](World& w) {
             w.NearBy();
             // Exactly at the stop distance of 80, which already counts as outside.
             w.Player(0, 80, 0);
         },
         {kAlarm08, kCoin}, any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"a near-by attacker that does not attack near by", 4,
         [](World& w) {
             // Half the stop distance away, so attack_near_by being 0 is what prevents the attack.
             w.NearBy(80, 0);
             w.Player(0, 40, 0);
         },
         {kAlarm08, kCoin}, any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"kind 12 out of reach: still pose 1812 moves on, a choice", 12,
         InPose(game::sprite::s_creeping_lunger_idle, 0),
         {{"irandom", {99}}, {"irandom", {99}}, kAlarm08},
         [](const std::vector<double>& v) { return v[0] < 5 && v[1] < 30; }, 2,
         "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7 sprite 1813 speed 0.2 index 0"},
        {"kind 12 out of reach: still pose 1811 moves on", 12,
         InPose(game::sprite::s_creeping_lunger_still, 0),
         {{"irandom", {99}}, {"irandom", {99}}, kAlarm08},
         [](const std::vector<double>& v) { return v[0] >= 5 && v[1] < 30; }, 2,
         "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7 sprite 1815 speed 0.2 index 0"},
        {"kind 12 out of reach keeps its pose seven times in ten", 12,
         InPose(game::sprite::s_creeping_lunger_idle, 0),
         {{"irandom", {99}}, {"irandom", {99}}, kAlarm08},
         [](const std::vector<double>& v) { return v[0] >= 5 && v[1] >= 30; }, 2,
         "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7 sprite 1812 speed 0 index 0.5"},
        {"kind 12 out of reach in another pose keeps it", 12,
         InPose(game::sprite::s_creeping_lunger_walk, 0.2),
         {{"irandom", {99}}, {"irandom", {99}}, kAlarm08},
         [](const std::vector<double>& v) { return v[0] >= 5 && v[1] < 30; }, 2,
         "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7 sprite 1813 speed 0.2 index 0.5"},
        {"kind 11 out of reach asks no choice", 11, [](World& w) { w.Attacker(170); }, {kAlarm08}, any, 0,
         "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7"},
        {"held back 99 from the hatch: straight away from it", 0,
         [](World& w) {
             SetGlobal(var::free_enemies, 0);
             // The hatch is to the left, so away from it is heading 0. The distance test is
             // strict, 99 turning the enemy and 100 in the next case not. "last 1" belongs to the
             // turn: without it last_walking keeps its 7.
             w.Thing(kHatch, -99, 0);
         },
         {kAlarm08, kCoin}, any, 0, "state 616 dest -1 dir 0 check 0 alarm drawn choice last 1"},
        {"held back 100 from the hatch: heading kept", 0,
         [](World& w) {
             SetGlobal(var::free_enemies, 0);
             w.Thing(kHatch, 0, 100);
         },
         {kAlarm08, kCoin}, any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"released, by the hatch: heading kept", 0, [](World& w) { w.Thing(kHatch, 0, 30); }, {kAlarm08, kCoin},
         any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
        {"kind 11 held back by the hatch stays", 11,
         [](World& w) {
             // A hatch at 30 would turn an ordinary walker. Kind 11 keeps its heading and asks no
             // choice; just the alarm is drawn.
             w.Attacker(170);
             SetGlobal(var::free_enemies, 0);
             w.Thing(kHatch, 0, 30);
         },
         {kAlarm08}, any, 0, "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7"},
        {"kind 12 held back by the hatch stays", 12,
         [](World& w) {
             w.Attacker(100);
             // This pose is not one that moves on, so the case puts no condition on the second
             // roll. The first one must be 5 or more, or a choice would be asked.
             Set(w.e, var::sprite_index, game::sprite::s_creeping_lunger_dead);
             Set(w.e, var::delta_image_speed, 0);
             SetGlobal(var::free_enemies, 0);
             w.Thing(kHatch, 0, 30);
         },
         {{"irandom", {99}}, {"irandom", {99}}, kAlarm08},
         [](const std::vector<double>& v) { return v[0] >= 5; }, 2,
         "state 616 dest -1 dir 33 check 0 alarm drawn no choice last 7 sprite 1810 speed 0 index 0"},
    };
    // One text comparison covers all cases, so a case that is missing or out of order fails as
    // well as a wrong value.
    EXPECT_EQ(RunChecks(1, cases), Expected(cases));
    // A level without players: no player to go for.
    const std::vector<CheckCase> alone = {
        {"no player at all", 0, [](World&) {}, {kAlarm08, kCoin}, any, 0,
         "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7"},
    };
    // This needs a run of its own, because the number of players is fixed for a level.
    EXPECT_EQ(RunChecks(0, alone), Expected(alone));
}

// Of the first two rows the nearer is tried first, then the other. The third row is filled with
// its distance but is not used as a target, even when that player is the nearest of all.
TEST(EnemyRoam, OfThreePlayersTheCheckTriesOnlyTheFirstTwoFoundNearerFirst) {
    const auto any = Want();
    const std::vector<CheckCase> cases = {
        {"the nearer of the first two, the third never", 0,
         [](World& w) {
             w.Player(0, 60, 0);
             w.Player(1, 0, -30);
             // The third player is nearest at 10, yet the enemy goes for the second at 30.
             w.Player(2, 0, 10);
         },
         {}, any, -1, "state 617 dest P1 dir 33 check 1 alarm -1 no choice last 7 near P0 60 P1 30 P2 10"},
        {"a tie goes to the first found", 0,
         [](World& w) {
             // Both are 30 away, one to the right and one above; the equal distance leaves the
             // order of finding to decide.
             w.Player(0, 30, 0);
             w.Player(1, 0, -30);
         },
         {}, any, -1, "state 617 dest P0 dir 33 check 1 alarm -1 no choice last 7 near P0 30 P1 30 P2 680"},
        {"the nearer dying, the other taken", 0,
         [](World& w) {
             w.Player(0, 60, 0);
             // A dying player keeps its row and its distance of 30, but is passed over for the
             // living one at 60.
             w.Player(1, 0, -30, kDieState);
         },
         {}, any, -1, "state 617 dest P0 dir 33 check 1 alarm -1 no choice last 7 near P0 60 P1 30 P2 680"},
        {"the first two dying: none, though the third lives", 0,
         [](World& w) {
             w.Player(0, 60, 0, kDieState);
             w.Player(1, 0, -30, kDieState);
             // The only living player stands 10 away and still is not taken, so the check ends as
             // if there were none.
             w.Player(2, 0, 10);
         },
         {kAlarm08, kCoin}, any, 0,
         "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7 near P0 60 P1 30 P2 10"},
        {"the one chosen out of reach", 0,
         [](World& w) {
             // The nearer of the first two is at 200, beyond the walker's reach of 150, so neither
             // can be gone to.
             w.Player(0, 200, 0);
             w.Player(1, 0, 300);
             w.Player(2, 0, 10);
         },
         {kAlarm08, kCoin}, any, 0,
         "state 616 dest -1 dir 33 check 0 alarm drawn choice last 7 near P0 200 P1 300 P2 10"},
    };
    EXPECT_EQ(RunChecks(3, cases), Expected(cases));
}

// ---------------------------------------------------------------------------
// The roaming choice and its mumbles

struct ChoiceCase {
    const char* name;
    double kind;
    double walking;       // before the choice
    double dontMumble;    // global dont_mumble
    // When set, the case makes a real bubble instance and stores its id; otherwise the field holds
    // -1, the value that lets a choice mumble.
    bool bubble;          // a bubble already over the enemy
    double freeEnemies;
    std::vector<Draw> draws;
    Want want;
    // A zero-based index into `draws`. The value found there, 0 to 2, picks both the mumble's
    // sound and how long its bubble lasts.
    int32_t mumbleDraw;   // the draw that picks the mumble (-1: none)
    const char* expected;
};

TEST(EnemyRoam, TheRoamingChoiceSetsWalkingByKindAndMumblesWithASoundAndABubble) {
    const auto any = Want();
    // irandom(99) is a roll for chances in a hundred, and irandom(2) picks one of three mumbles.
    const Draw d99{"irandom", {99}}, d2{"irandom", {2}};
    // For an ordinary walker the old walking value goes to last_walking before the coin sets the
    // new one. It rolls for a mumble just when it goes from standing to walking, with mumbles on
    // and no bubble. Kinds 11, 12, 15, 18 and 19 have their own rules and leave last_walking at 7;
    // kinds 11 and 19 mumble here even with dont_mumble set. The request in roam_set is cleared in
    // all cases.
    const std::vector<ChoiceCase> cases = {
        {"a standing walker set walking, one time in five", 0, 0, 0, false, 1, {kCoin, d99, d2},
         [](const std::vector<double>& v) { return v[0] == 1 && v[1] < 20; }, 2, "walking 1 last 0 roam 0 mumble"},
        {"a standing walker set walking, four times in five", 0, 0, 0, false, 1, {kCoin, d99},
         [](const std::vector<double>& v) { return v[0] == 1 && v[1] >= 20; }, -1, "walking 1 last 0 roam 0 silent"},
        {"a standing walker left standing", 0, 0, 0, false, 1, {kCoin},
         [](const std::vector<double>& v) { return v[0] == 0; }, -1, "walking 0 last 0 roam 0 silent"},
        {"a walker walking on", 0, 1, 0, false, 1, {kCoin}, [](const std::vector<double>& v) { return v[0] == 1; },
         -1, "walking 1 last 1 roam 0 silent"},
        {"a walker while mumbles are off", 0, 0, 1, false, 1, {kCoin},
         [](const std::vector<double>& v) { return v[0] == 1; }, -1, "walking 1 last 0 roam 0 silent"},
        {"a walker under a bubble", 0, 0, 0, true, 1, {kCoin}, [](const std::vector<double>& v) { return v[0] == 1; },
         -1, "walking 1 last 0 roam 0 silent"},
        {"kind 11 released", 11, 1, 1, false, 1, {d2}, any, 0, "walking 0 last 7 roam 0 mumble"},
        {"kind 11 under a bubble", 11, 1, 0, true, 1, {}, any, -1, "walking 0 last 7 roam 0 silent"},
        {"kind 12 held back", 12, 1, 0, false, 0, {}, any, -1, "walking 0 last 7 roam 0 silent"},
        {"kind 15 set walking, with a mumble", 15, 0, 0, false, 0, {d99, {"irandom", {99}}, d2},
         [](const std::vector<double>& v) { return v[0] < 20 && v[1] < 10; }, 2, "walking 1 last 7 roam 0 mumble"},
        {"kind 15 left standing, silent", 15, 1, 0, false, 1, {d99, d99},
         [](const std::vector<double>& v) { return v[0] >= 20 && v[1] >= 10; }, -1, "walking 0 last 7 roam 0 silent"},
        {"kind 15 under a bubble", 15, 0, 0, true, 1, {d99}, [](const std::vector<double>& v) { return v[0] < 20; },
         -1, "walking 1 last 7 roam 0 silent"},
        {"kind 18 walks and never mumbles", 18, 0, 0, false, 1, {}, any, -1, "walking 1 last 7 roam 0 silent"},
        {"kind 19, one time in 150", 19, 0, 1, false, 0, {{"irandom", {149}}, d2},
         [](const std::vector<double>& v) { return v[0] == 0; }, 1, "walking 1 last 7 roam 0 mumble"},
        {"kind 19 otherwise silent", 19, 0, 0, false, 1, {{"irandom", {149}}},
         [](const std::vector<double>& v) { return v[0] != 0; }, -1, "walking 1 last 7 roam 0 silent"},
        {"kind 19 under a bubble", 19, 0, 0, true, 1, {}, any, -1, "walking 1 last 7 roam 0 silent"},
    };
    enemytest::EnemyRun run;
    // Shared pointers, because the script watcher and the set-up callback both hold them: one
    // fills the list, the other reads and empties it.
    auto sounds = std::make_shared<std::vector<std::vector<double>>>();
    auto watched = std::make_shared<double>(-1);
    run.harness.WatchScript(game::row::PlayNewSound, [sounds, watched](CInstance* self, CInstance*, int argc,
                                                                         ScriptValue** args) {
        // Records sounds of the enemy under test alone, so calls made by other instances in the
        // level do not count as mumbles.
        if (!self || self->id != int32_t(*watched)) return;
        std::vector<double> numbers;
        for (int i = 0; i < argc; ++i) numbers.push_back(ScriptValue_ToReal(*args[i]));
        sounds->push_back(numbers);
    });
    run.setUp = [&run, &cases, sounds, watched](int32_t, CInstance* c) {
        for (const ChoiceCase& k : cases) {
            CInstance* e = Ready(c, k.kind);
            if (!e) {
                run.harness.Report(std::string(k.name) + ": no enemy");
                continue;
            }
            Set(e, var::check_player, 0);
            // Asks for the choice directly. With the player check off, the draws on record are
            // those of the choice and its mumble.
            Set(e, var::roam_set, 1);
            Set(e, var::walking, k.walking);
            const double bubble = k.bubble ? Make(c, kBubble, kX, kY - 20) : -1;
            Set(e, var::mumble_bubble, bubble);
            SetGlobal(var::dont_mumble, k.dontMumble);
            SetGlobal(var::free_enemies, k.freeEnemies);
            *watched = e->id;
            // Drops what earlier cases recorded, as the list is shared by the whole run.
            sounds->clear();
            std::vector<double> values;
            double next = 0;
            const double seed = SeedFor(c, k.draws, k.want, values, next);
            const bool asWritten = seed >= 0 && RoamFrom(c, e, seed, next);
            std::string line = std::string(k.name) + ": walking " + Num(Get(e, var::walking)) + " last " +
                               Num(Get(e, var::last_walking)) + " roam " + Num(Get(e, var::roam_set));
            const double now = Get(e, var::mumble_bubble);
            // Silence needs both signs: no sound played and the bubble id unchanged, whether that
            // was -1 or the bubble the case made.
            if (sounds->empty() && now == bubble) {
                line += " silent";
            } else if (seed >= 0 && k.mumbleDraw >= 0) {
                const int32_t r = int32_t(values[size_t(k.mumbleDraw)]);
                // The full argument list of the sound call is compared, so a right sound played
                // with other arguments counts as wrong.
                const std::vector<double> want = {Get(e, var::sound_mumble, r), 12, -1};
                CInstance* b = enemytest::Find(now);
                // The new bubble has to sit mumble_dist above the enemy, at its x, with a depth
                // one lower. In GameMaker a lower depth is drawn in front.
                const bool madeOver = b && b->objectIndex == kBubble && Get(b, var::x) == Get(e, var::x) &&
                                      Get(b, var::y) == Get(e, var::y) - Get(e, var::mumble_dist) &&
                                      Get(b, var::depth) == Get(e, var::depth) - 1;
                // The bubble's alarm 0 is its lifetime: the seconds stored for mumble r, turned
                // into steps and rounded.
                const bool lasts = b && Get(b, var::delta_alarm, 0) ==
                                            Call(c, "round", {script::QfSpeed() * Get(e, var::mumble_time, r)});
                line += sounds->size() == 1 && (*sounds)[0] == want && madeOver && lasts ? " mumble"
                                                                                           : " a wrong mumble";
            } else {
                // Reached when something was played or a bubble changed although the case names no
                // mumble draw, or when no seed was found.
                line += " an unexpected mumble";
            }
            run.harness.Report(line + DrawsLine(seed, asWritten));
            Destroy(c, double(e->id));
            if (CInstance* b = enemytest::Find(Get(e, var::mumble_bubble))) Destroy(c, double(b->id));
        }
        // Turns mumbles back on, since the last case's value would otherwise stay in this global.
        SetGlobal(var::dont_mumble, 0);
    };
    std::string expected;
    for (const ChoiceCase& k : cases) expected += std::string(k.name) + ": " + k.expected + ", draws as written\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// Walking and standing, one run of the state at a time

TEST(EnemyRoam, AWalkingStepTurnsMovesWholeOrHoldsAtAWallWithANewHeading) {
    struct WalkCase {
        const char* name;
        // The heading turns by offset times dtr, and the step is speed * slow * mud * dtr long.
        // With dtr 2, heading 120, offset 0.5, speed 1.2 and mud 0.5 the heading becomes 121 and
        // the step 1.2.
        double dtr, dir, offset, speed, slow, mud;
        int wallAt;  // 0 none, 1 over the enemy, 2 behind it, 3 met only by the whole step
        bool blocked;
    };
    const std::vector<WalkCase> cases = {
        {"a free step", 1, 10, 0.5, 1.2, 1, 1, 0, false},
        {"a free step, slowed and in mud", 1, 10, 0.5, 1.2, 0.5, 0.5, 0, false},
        {"a free step at dtr 2", 2, 120, 0.5, 1.2, 1, 0.5, 0, false},
        {"a wall behind does not hold it", 1, 0, 0.1, 1.5, 1, 1, 2, false},
        {"a wall over it holds it", 1, 40, 0.5, 1.5, 1, 1, 1, true},
        {"a wall only the whole step meets holds it on both axes", 1, 45, 0, 8, 1, 1, 3, true},
    };
    enemytest::EnemyRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        // dtr is a global that the level uses as well, so its value is kept here and put back
        // after each call of the state.
        const double held = GetGlobal(var::dtr);
        for (const WalkCase& k : cases) {
            // Kind 18 needs no draw for a free step, so the one draw of a blocked step, its new
            // heading, stands out.
            CInstance* e = Ready(c, 18);
            // Ends the callback, not just this case. The lines that are then missing make the
            // comparison fail.
            if (!e) return run.harness.Report("no enemy");
            Set(e, var::check_player, 0);
            Set(e, var::walking, 1);
            Set(e, var::dir, k.dir);
            Set(e, var::dir_offset, k.offset);
            Set(e, var::enemy_roam_spd, k.speed);
            Set(e, var::slow_down_mp, k.slow);
            Set(e, var::mud_mp, k.mud);
            // The wall is placed by the enemy's own bounding box, so the
            // cases hold whatever its mask.
            const double left = Get(e, var::bbox_left), right = Get(e, var::bbox_right);
            const double top = Get(e, var::bbox_top);
            double wall = -1;
            // Covers 196 to 212 by 142 to 158, which contains the enemy's own point at (200, 150),
            // so it is met wherever the step leads.
            if (k.wallAt == 1) wall = Make(c, kWall, kX - 4, kY - 8);
            // The wall is 16 wide, so its right edge ends 4 short of the enemy's left side, and
            // the step of 1.5 leads away from it.
            if (k.wallAt == 2) wall = Make(c, kWall, left - 20, kY - 8);
            // Its left edge 2 past the enemy's right, its bottom 2 above the
            // enemy's top: the step along either axis alone stays clear.
            if (k.wallAt == 3) wall = Make(c, kWall, right + 2, top - 2 - 16);
            std::string setup;
            if (k.wallAt == 3) {
                // A step of 8 at 45 degrees is about 5.66 along each axis, more than the gap of 2
                // on either side. Taken together the two parts reach the wall; taken alone, each
                // one passes beside or below it.
                const double d = k.speed * std::cos(45 * M_PI / 180);
                // Checks the set-up itself with the enemy's own mask. If either axis alone met the
                // wall, the case would no longer show that the whole step is tested at once, and
                // the text in the report would say so.
                setup = std::string(" (x alone ") +
                        (Call(e, "place_meeting", {kX + d, kY, double(kWall)}) > 0.5 ? "meets" : "clear") +
                        ", y alone " + (Call(e, "place_meeting",
                                             {kX, kY - d, double(kWall)}) > 0.5 ? "meets" : "clear") +
                        ")";
            }
            // Set as late as possible and put back right after the call, so that making the enemy
            // and the wall happens under the level's own value.
            SetGlobal(var::dtr, k.dtr);
            std::vector<double> values;
            double next = 0;
            // A blocked step draws a whole heading from 0 to 360. A free step must draw nothing,
            // which the empty list checks.
            const std::vector<Draw> draws = k.blocked ? std::vector<Draw>{{"irandom", {360}}} : std::vector<Draw>{};
            const double seed = SeedFor(c, draws, nullptr, values, next);
            const bool asWritten = RoamFrom(c, e, seed, next);
            SetGlobal(var::dtr, held);
            const double dir = Get(e, var::dir);
            // "moved" is how far the enemy really went, "by" the step it tried. A held enemy
            // reports 0 for the first and the full step for the second.
            std::string line = std::string(k.name) + setup + ": moved " + F(Get(e, var::x) - kX) + " " +
                               F(Get(e, var::y) - kY) + " by " + F(Get(e, var::move_check_x)) + " " +
                               F(Get(e, var::move_check_y)) + " heading ";
            // values[0] exists just for blocked cases, so it is read in that branch alone. A free
            // step's heading is computed and goes through F like the expected one.
            line += k.blocked ? (dir == values[0] ? "drawn" : Num(dir)) : F(dir);
            run.harness.Report(line + DrawsLine(seed, asWritten));
            Destroy(c, double(e->id));
            if (wall >= 0) Destroy(c, wall);
        }
    };
    std::string expected;
    for (const WalkCase& k : cases) {
        // The turn comes before the move, so the step follows the new heading. The first case goes
        // from 10 to 10.5 with length 1.2, which moves it by 1.1799 and -0.2187; dy is negative
        // because y points down.
        const double dir = k.dir + k.offset * k.dtr;
        const double length = k.speed * k.slow * k.mud * k.dtr;
        const double dx = length * std::cos(dir * M_PI / 180), dy = -length * std::sin(dir * M_PI / 180);
        expected += std::string(k.name) + (k.wallAt == 3 ? " (x alone clear, y alone clear)" : "") + ": moved " +
                    (k.blocked ? F(0) + " " + F(0) : F(dx) + " " + F(dy)) + " by " + F(dx) + " " + F(dy) +
                    " heading " + (k.blocked ? "drawn" : F(dir)) + ", draws as written\n";
    }
    EXPECT_EQ(run.Run(4), expected);
}

TEST(EnemyRoam, Kind14LeavesADirtPartWhereverItStandsFartherThanItsSpacingFromTheLast) {
    struct DirtCase {
        const char* name;
        double lastDx;  // the last part, from the enemy's place
        bool wall;      // a wall over the enemy holds it
        double parts;   // dirt parts made
    };
    // The spacing is 4 and a free step is 1 to the right. A last part 3.5 behind is 4.5 away after
    // the step, so a part is made; one at 1 is then 2 away. The first case thus needs the distance
    // taken after moving. A held enemy does not move, yet at 10 it still leaves a part.
    const std::vector<DirtCase> cases = {
        {"walking past its spacing", 3.5, false, 1},
        {"walking within its spacing", 1, false, 0},
        {"held, far from the last", 10, true, 1},
        {"held, near the last", 1, true, 0},
    };
    enemytest::EnemyRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        for (const DirtCase& k : cases) {
            CInstance* e = Ready(c, 14);
            if (!e) return run.harness.Report("no enemy");
            Set(e, var::check_player, 0);
            Set(e, var::walking, 1);
            Set(e, var::dir, 0);
            Set(e, var::enemy_roam_spd, 1);
            Set(e, var::dirt_part_dist, 4);
            // Puts the last part to the left, so that the step to the right adds to the distance.
            Set(e, var::dirt_last_part_x, kX - k.lastDx);
            Set(e, var::dirt_last_part_y, kY);
            const double wall = k.wall ? Make(c, kWall, kX + 4, kY) : -1;
            // Parts of earlier cases may still be alive, so the difference to this count is what
            // the case made.
            const double before = Call(c, "instance_number", {double(kDirtPart)});
            // A held enemy draws a heading and a part draws its jitter; the fixed seed makes both
            // the same in each run. The draws themselves are not checked in this test.
            Call(c, "random_set_seed", {1});
            script::ScriptReal(e, e, game::row::EnemyRoamState);
            const double made = Call(c, "instance_number", {double(kDirtPart)}) - before;
            // Read after the step: a part belongs at the place the enemy has reached, not at the
            // one it left.
            const double atX = Get(e, var::x), atY = Get(e, var::y);
            std::string line = std::string(k.name) + ": " + Num(made) + " made";
            if (made > 0) {
                // The newest part: each jitters itself off where it was made, so
                // an earlier one may lie nearer.
                const std::vector<int32_t> parts = gameharness::LiveInstances(kDirtPart);
                // Picks the highest id, because GameMaker hands out instance ids in rising order.
                CInstance* part = nullptr;
                for (int32_t id : parts)
                    if (!part || id > part->id) part = InstanceHash::Find(id);
                // xstart and ystart keep the place of creation even after the part has shifted
                // itself, so they can be compared exactly.
                line += part && Get(part, var::xstart) == atX && Get(part, var::ystart) == atY &&
                                Get(part, var::depth) == Get(e, var::depth)
                            ? " where it stands"
                            : " elsewhere";
            }
            line += ", last at ";
            // The stored place must move to the enemy when a part is made and stay put otherwise.
            // In the second case it is still 1 to the left, printed as "-1.0000".
            if (Get(e, var::dirt_last_part_x) == atX && Get(e, var::dirt_last_part_y) == atY)
                line += "its place";
            else
                line += F(Get(e, var::dirt_last_part_x) - kX);
            run.harness.Report(line);
            Destroy(c, double(e->id));
            if (wall >= 0) Destroy(c, wall);
        }
    };
    std::string expected;
    for (const DirtCase& k : cases)
        expected += std::string(k.name) + ": " + Num(k.parts) + (k.parts > 0 ? " made where it stands" : " made") +
                    ", last at " +
                    (k.parts > 0 ? std::string("its place") : F(-k.lastDx)) + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// Kind 24's regrowth

// What a stack row stores, in its column order, and the sprite shown.
inline const VariableRefEntry* const kStackColumns[] = {&var::enemy_damage, &var::enemy_knockoff, &var::idle,
                                                        &var::walk,         &var::hit,            &var::attack_go,
                                                        &var::attack_nr,    &var::y1,             &var::mumble_dist,
                                                        &var::sprite_index};
using StackRow = std::vector<double>;

// Puts a space between values but none in front of the first, so a stored row and an expected one
// give the same text.
inline std::string Text(const StackRow& row) {
    std::string text;
    for (double v : row) text += (text.empty() ? "" : " ") + Num(v);
    return text;
}

TEST(EnemyRoam, Kind24StandingGrowsBackToItsFullStackAndShowsThePartsItHasAgain) {
    // The third value is the idle sprite and the last the sprite shown, so both are 1935 in a row
    // that has just been stored.
    const StackRow three = {3, 3, 1935, 1936, 1937, 1939, 1939, -18, 24, 1935};
    const StackRow two = {2, 2.5, 1940, 1941, 1942, 1943, 1943, -12, 18, 1940};
    const StackRow other = {9, 9, 1, 2, 3, 4, 5, 6, 7, 8};  // no row of the stack
    // The stack's idle sprites with every other column off their rows: only
    // the idle sprite tells whether a row is stored again.
    const StackRow threeIdle = {5, 5, 1935, 1, 2, 3, 4, 5, 6, 1937};
    const StackRow twoIdle = {5, 5, 1940, 1, 2, 3, 4, 5, 6, 1942};
    struct GrowCase {
        const char* name;
        double dtr, walking, lives, full, part;
        const StackRow* before;  // the row it shows beforehand
        double livesAfter;
        const StackRow* after;
    };
    // A standing enemy gains 0.1 lives times dtr. With 3 lives a part, more than 6 shows three
    // parts and more than 3 shows two. So 5.95 becomes 6.05 and stores `three`, while 5.85 becomes
    // 5.95 and stores nothing. The gain stops at the full amount: 8.95 ends at 9, not 9.05. An
    // enemy that starts full is left alone, whatever row it shows.
    const std::vector<GrowCase> cases = {
        {"past two parts: three shown", 1, 0, 5.95, 9, 3, &two, 6.05, &three},
        {"past two parts at dtr 2", 2, 0, 5.85, 9, 3, &two, 6.05, &three},
        {"not yet past two parts", 1, 0, 5.85, 9, 3, &two, 5.95, &two},
        {"past one part: two shown", 1, 0, 2.95, 9, 3, &other, 3.05, &two},
        {"past one part, two already shown", 1, 0, 2.95, 9, 3, &twoIdle, 3.05, &twoIdle},
        {"within one part", 1, 0, 1, 9, 3, &other, 1.1, &other},
        {"three already shown: nothing stored", 1, 0, 7, 9, 3, &threeIdle, 7.1, &threeIdle},
        {"past two parts, three shown from any other row", 1, 0, 7, 9, 3, &twoIdle, 7.1, &three},
        {"less than a step short: exactly full", 1, 0, 8.95, 9, 3, &other, 9, &three},
        {"less than a step short at dtr 2", 2, 0, 8.85, 9, 3, &other, 9, &three},
        {"full: nothing, whatever it shows", 1, 0, 9, 9, 3, &other, 9, &other},
        {"walking: no regrowth", 1, 1, 5.95, 9, 3, &two, 5.95, &two},
    };
    enemytest::EnemyRun run;
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        const double held = GetGlobal(var::dtr);
        for (const GrowCase& k : cases) {
            CInstance* e = Ready(c, 24);
            if (!e) return run.harness.Report("no enemy");
            Set(e, var::check_player, 0);
            Set(e, var::walking, k.walking);
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::stack_lives_max, k.full);
            Set(e, var::stack_part_lives, k.part);
            // Overwrites all ten columns, sprite_index included, so nothing of what creation
            // stored is left to make a case pass by chance.
            for (size_t i = 0; i < std::size(kStackColumns); ++i) Set(e, *kStackColumns[i], (*k.before)[i]);
            SetGlobal(var::dtr, k.dtr);
            script::ScriptReal(e, e, game::row::EnemyRoamState);
            SetGlobal(var::dtr, held);
            StackRow now;
            // Reads back the columns in the order they were written, which lets one row type serve
            // for before and after.
            for (const VariableRefEntry* v : kStackColumns) now.push_back(Get(e, *v));
            run.harness.Report(std::string(k.name) + ": lives " + Num(Get(e, var::enemy_lives)) + ", " + Text(now));
            Destroy(c, double(e->id));
        }
    };
    std::string expected;
    for (const GrowCase& k : cases)
        expected += std::string(k.name) + ": lives " + Num(k.livesAfter) + ", " + Text(*k.after) + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// ---------------------------------------------------------------------------
// Through the enemies' own steps

// Enemies in a running level, each stepping its state by itself: one goes to
// the player near it, one mumbles, two walk and two regrow at dtr 1 and 2,
// and one walks into a wall.
TEST(EnemyRoam, EnemiesRoamThroughTheirOwnStepsAtTheirFrameTime) {
    struct Mover {
        double x, y, dtr;
    };
    const Mover walkers[] = {{100, 60, 1}, {380, 60, 2}};
    const Mover stacks[] = {{100, 240, 1}, {380, 240, 2}};
    // 5.75 lives keep the count clear of the limit of 6, so rounding cannot decide. At dtr 1 it
    // reads 5.95 after two steps and 6.05 after three; at dtr 2 it reads 5.95 after one and 6.15
    // after two.
    constexpr double kSpeed = 1.5, kTurn = 0.5, kStackLives = 5.75;
    constexpr int32_t kFirst = 4, kLast = 8;  // looks before these frames: after 1 to 5 steps
    enemytest::EnemyRun run;
    struct Ids {
        double chaser = -1, mumbler = -1, walker[2] = {-1, -1}, stack[2] = {-1, -1}, bouncer = -1, wall = -1;
        // Enemies without an entry step at a dtr of 1.
        std::map<int32_t, double> dtr;  // by enemy id
        // The bouncer's x at the last look. It starts as the x where the bouncer is made, so the
        // first look already measures a step.
        double lastX = 0;
        int32_t steps = 0;
        bool unitSteps = true, held = false;
    };
    auto ids = std::make_shared<Ids>();
    // dtr is one global for all enemies, so it is written at each enemy's own step. Without the
    // fallback to 1 an enemy at dtr 2 would pass its value on to the next one that steps.
    run.harness.WatchEvent(game::event::o_Enemy_Step_0, [ids](CInstance* self, CInstance*) {
        auto it = self ? ids->dtr.find(self->id) : ids->dtr.end();
        SetGlobal(var::dtr, it == ids->dtr.end() ? 1.0 : it->second);
    });
    run.setUp = [&run, ids, &walkers, &stacks](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return run.harness.Report("no player");
        Set(p, var::x, kX + 40);
        Set(p, var::y, kY);
        Set(p, var::state, kMoveState);
        SetGlobal(var::free_enemies, 1);
        // These enemies run their whole step, whose bubble phase follows any
        // bubble id but -1: none of them is asked a roaming choice, so they
        // keep creation's "no bubble".
        const auto Stepping = [c](double kind, double x = kX, double y = kY) {
            CInstance* e = Ready(c, kind, x, y);
            if (e) Set(e, var::mumble_bubble, -1);
            return e;
        };
        // Goes to the player 40 away.
        if (CInstance* e = Stepping(0)) {
            ids->chaser = e->id;
            // Replaces the 7 from Ready, which is no real walking value, before the enemy steps by
            // itself.
            Set(e, var::walking, 0);
        }
        // Kind 11, out of reach, makes its first roaming choice with a mumble.
        if (CInstance* e = Ready(c, 11, 40, kY)) {
            ids->mumbler = e->id;
            // Asks for one choice. Out of reach, kind 11 asks for no further one, so a single
            // mumble is expected in the whole run.
            Set(e, var::roam_set, 1);
            Set(e, var::mumble_bubble, -1);
            // The mumbler stands at x 40 and the player at 240, so 200 lies between them, twice
            // this reach.
            Set(e, var::enemy_max_dist, 100);
        }
        for (int i = 0; i < 2; ++i) {
            if (CInstance* e = Stepping(18, walkers[i].x, walkers[i].y)) {
                ids->walker[i] = e->id;
                // Stored by id so that the step watcher can find the frame time of whichever enemy
                // is stepping.
                ids->dtr[e->id] = walkers[i].dtr;
                Set(e, var::check_player, 0);
                Set(e, var::walking, 1);
                Set(e, var::dir, 0);
                Set(e, var::dir_offset, kTurn);
                Set(e, var::enemy_roam_spd, kSpeed);
            }
            if (CInstance* e = Stepping(24, stacks[i].x, stacks[i].y)) {
                ids->stack[i] = e->id;
                ids->dtr[e->id] = stacks[i].dtr;
                Set(e, var::check_player, 0);
                Set(e, var::walking, 0);
                Set(e, var::enemy_lives, kStackLives);
                Set(e, var::stack_lives_max, 9);
                Set(e, var::stack_part_lives, 3);
                // The idle sprite of the two-part row, which fits 5.75 lives. It has to change to
                // 1935 once the lives pass 6.
                Set(e, var::idle, 1940);
            }
        }
        // Walks right, one pixel a step, into a wall.
        if (CInstance* e = Stepping(18, 300, 200)) {
            ids->bouncer = e->id;
            Set(e, var::check_player, 0);
            Set(e, var::walking, 1);
            Set(e, var::dir, 0);
            // With no turning, a heading of 0 and a dtr of 1, each step is exactly one pixel along
            // x and y stays 200. The check of the bouncer below relies on that.
            Set(e, var::enemy_roam_spd, 1);
            ids->lastX = 300;
            ids->wall = Make(c, kWall, 335, 200);
        }
    };
    run.beforeStep = [&run, ids](int32_t frame, CInstance* c) {
        // The first look comes after one step, which must be enough for the check to hand the
        // enemy over to the go-to-player state.
        if (frame == kFirst) {
            CInstance* e = enemytest::Find(ids->chaser);
            run.harness.Report(e ? "chaser: state " + Num(Get(e, var::state)) + " dest " +
                                       (Get(e, var::enemy_dest) == run.playerIds[0] ? "the player" : "another") +
                                       " check " + Num(Get(e, var::check_player))
                                 : "no chaser");
            // Handed over; what the go-to-player state then does is its own.
            if (e) Destroy(c, ids->chaser);
        }
        if (frame == kLast) {
            CInstance* e = enemytest::Find(ids->mumbler);
            if (!e) return run.harness.Report("no mumbler");
            // Counts any of the enemy's three mumble sounds, as the pick is random here. Sounds
            // from before frame 3 belong to no step of this enemy and are left out.
            int32_t own = 0;
            for (const auto& s : run.harness.sounds)
                for (int32_t r = 0; r < 3; ++r)
                    if (s.sound == int32_t(Get(e, var::sound_mumble, r)) && s.frame >= 3) ++own;
            CInstance* b = enemytest::Find(Get(e, var::mumble_bubble));
            // Armed in the first step, counted down by every step since.
            const double alarm = Get(e, var::delta_alarm, 1), steps = kLast - 3;
            run.harness.Report(std::string("mumbler: ") + std::to_string(own) + " of its mumbles, " +
                               (b && b->objectIndex == kBubble ? "a bubble" : "no bubble") + ", walking " +
                               Num(Get(e, var::walking)) + ", checks again in " +
                               (alarm >= 48 - steps && alarm <= 72 - steps ? "0.8-1.2 s" : Num(alarm)));
        }
        if (frame >= kFirst && frame <= kLast) {
            for (int i = 0; i < 2; ++i) {
                CInstance* w = enemytest::Find(ids->walker[i]);
                CInstance* s = enemytest::Find(ids->stack[i]);
                if (!w || !s) return run.harness.Report("no walker or stack");
                run.harness.Report("frame " + std::to_string(frame) + " walker " + std::to_string(i) + " at " +
                                   F(Get(w, var::x)) + " " + F(Get(w, var::y)) + " heading " + F(Get(w, var::dir)) +
                                   ", stack lives " + F(Get(s, var::enemy_lives)) + " idle " + Num(Get(s, var::idle)));
            }
        }
        // The bouncer: one pixel a step until one step holds it at the wall.
        CInstance* b = enemytest::Find(ids->bouncer);
        // Looking starts after the first step and ends once the hold is reported, so just one
        // bouncer line can appear. If it is never held, the line is missing and the test fails.
        if (frame < kFirst || ids->held || !b) return;
        const double x = Get(b, var::x), dir = Get(b, var::dir);
        // No change in x since the last look means that the wall held this step. The position is
        // then tested one pixel further on, which must meet the wall, and in place, which must be
        // clear.
        if (x == ids->lastX) {
            ids->held = true;
            // The new heading of a held step is drawn with irandom(360), so it is a whole number
            // from 0 to 360. The value itself is not known here, as the run sets no seed.
            const bool whole = dir == std::floor(dir) && dir >= 0 && dir <= 360;
            const bool meets = Call(b, "place_meeting", {x + 1, Get(b, var::y), double(kWall)}) > 0.5;
            const bool clear = Call(b, "place_meeting", {x, Get(b, var::y), double(kWall)}) < 0.5;
            run.harness.Report(std::string("bouncer: ") + (ids->steps > 0 && ids->unitSteps ? "walked" : "did not walk") +
                               " a pixel a step, then held " + (meets && clear ? "just short of the wall" : "elsewhere") +
                               (whole ? " with a whole new heading" : " with heading " + Num(dir)));
            return;
        }
        // Allows for rounding along x but none for y, which a step at heading 0 must leave alone.
        if (std::fabs(x - ids->lastX - 1) > 1e-9 || Get(b, var::y) != 200) ids->unitSteps = false;
        ids->lastX = x;
        ++ids->steps;
    };
    // The run has to last until the bouncer, which starts 35 pixels short of the wall's left edge,
    // has walked up to it.
    const std::string report = run.Run(40);
    // The expected order follows the order of the looks: the chaser in the first frame, the
    // mumbler ahead of the walkers in the last one, and the bouncer at the end, since it reaches
    // its wall later than that. Moving the wall much nearer would change the order of the report.
    std::string expected = "chaser: state 617 dest the player check 1\n";
    const std::string mumbleLine = "mumbler: 1 of its mumbles, a bubble, walking 0, checks again in 0.8-1.2 s\n";
    for (int32_t frame = kFirst; frame <= kLast; ++frame) {
        if (frame == kLast) expected += mumbleLine;
        const int32_t steps = frame - 3;
        for (int i = 0; i < 2; ++i) {
            double x = walkers[i].x, y = walkers[i].y, dir = 0;
            const double d = walkers[i].dtr;
            // The heading changes at each step, so the path is replayed step by step, turning
            // before moving as the state does.
            for (int32_t k = 0; k < steps; ++k) {
                dir += kTurn * d;
                x += kSpeed * d * std::cos(dir * M_PI / 180);
                y -= kSpeed * d * std::sin(dir * M_PI / 180);
            }
            // The gain is the same at each step, so a product does here. None of the counts comes
            // near the full 9, so the limit plays no part.
            const double lives = kStackLives + 0.1 * stacks[i].dtr * steps;
            expected += "frame " + std::to_string(frame) + " walker " + std::to_string(i) + " at " + F(x) + " " + F(y) +
                        " heading " + F(dir) + ", stack lives " + F(lives) + " idle " + (lives > 6 ? "1935" : "1940") +
                        "\n";
        }
    }
    expected += "bouncer: walked a pixel a step, then held just short of the wall with a whole new heading\n";
    EXPECT_EQ(report, expected);
}

}  // namespace enemies_roam
