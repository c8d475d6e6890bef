// The player object: create. Players made by a real level's spawning, and
// players made one at a time by a level generator placed without its Create
// (so it builds no level and only holds the number of the player to make).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/room/InstanceLifecycle.h"
#include "engine/runner/RunLoop.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace player_create {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Num;
using playertest::kLevelGenerator;
using playertest::kPlayer;

constexpr int32_t kGunTip = game::object::o_gun_tip;
constexpr int32_t kIngameButton = game::object::o_ingame_button;
constexpr int32_t kIngameButtonText = game::object::o_ingame_button_text;
constexpr int32_t kMarker = game::object::o_player_marker;
constexpr int32_t kShadow = game::object::o_shadow_player;
constexpr int32_t kRoots = game::object::o_swamp_roots;               // breakable, 16 x 16 from its corner
constexpr int32_t kRock = game::object::o_swamp_solid_rock_00;                // a wall, 16 x 16 about its centre

// Indexed by player number, 0 to 3. The entries name variables on the controller instance, so they
// are read and written through the controller (c in the tests), not as globals.
const VariableRefEntry* const kSlots[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};

using gametest::Find;
// The variable holds an instance id, not a pointer, so the id is looked up again at each call.
// Callers take null to mean that no such instance stands and print "none".
CInstance* Field(CInstance* p, const VariableRefEntry& v) { return Find(script::Get(p, v)); }
// Takes null, so a missing attachment becomes "none" in a report line and does not stop the test.
std::string Xy(const CInstance* i) { return i ? Num(i->x) + "," + Num(i->y) : "none"; }

// What the hero's sections give a player of a story run's later level (its
// carried lives) or of a tournament (lives by the hearts setting), with its
// sprites as the hero's sprite table gives them and a held gun and tip
// as the gun's section makes them: set before the Create runs, so the
// fields that read them are set whether those sections run or not (when
// they run they write the same values, and their own gun and tip).
struct Before {
    // Goes into image_xscale before the Create places the shadow: with the player at x 160, 1 puts
    // the shadow at 161 and -1 puts it at 159.
    double xscale = 1;
    // The draws test turns this off, so that making a gun and tip cannot come ahead of the engine
    // draws it compares.
    bool gunAndTip = true;
};
// Shared by the tests and by the watcher that runs inside the Create event. CreateRun puts it back
// to its defaults, so a test has to change it after building its CreateRun and before making the
// player.
inline Before g_before;
void AsTheHeroGives(CInstance* self) {
    using namespace script;
    // With no generator there is no player number to pick the per-player globals by, so the player
    // is left as it is. The test that makes a player without a generator comes through here.
    if (gameharness::LiveInstances(kLevelGenerator).empty()) return;
    const double number = GetOf(kLevelGenerator, var::player_number);
    // The number indexes arrays of four slots below, so anything outside 0 to 3 is turned away
    // before the cast.
    if (number < 0 || number > 3) return;
    const auto pn = int32_t(number);
    const double skin = GetGlobal(var::set_player_skin, pn);
    Set(self, var::skin, skin);
    if (Eq(GetGlobal(var::t_on), 1)) {
        // The hearts setting is an index, not a number of lives: setting 0 gives 1 life, setting 1
        // gives 3, setting 6 gives 99. A setting outside 0 to 6 falls back to 1 life and never
        // indexes the table.
        static const double kHearts[7] = {1, 3, 5, 10, 25, 50, 99};
        const double h = GetGlobal(var::settings_hearts);
        const double lives = h >= 0 && h <= 6 ? kHearts[int32_t(h)] : 1;
        Set(self, var::player_lives, lives);
        Set(self, var::player_lives_max, lives);
    } else {
        // In a story run the lives come from the slot's own globals. A test therefore makes a
        // player dead by putting 0 in p_lives for that slot before it makes the player.
        Set(self, var::player_lives, GetGlobal(var::p_lives, pn));
        Set(self, var::player_lives_max, GetGlobal(var::p_lives_max, pn));
    }
    // These two ids are what the lives test compares sprite_index with, to tell whether the Create
    // chose the idle or the die sprite.
    Set(self, var::idle, ScriptReal(self, self, game::row::ReturnIngameCharSprite, skin, 0));
    Set(self, var::die, ScriptReal(self, self, game::row::ReturnIngameCharSprite, skin, 2));
    Set(self, var::image_xscale, g_before.xscale);
    if (!g_before.gunAndTip) return;
    // Both objects are made at the player's own place and their ids stored in its fields, so they
    // already stand when the Create's own lines run and can be hidden or shown along with the
    // player.
    for (auto [field, object] : {std::pair{&var::player_gun, game::object::o_gun}, std::pair{&var::gun_tip, kGunTip}})
        Set(self, *field, Call(self, "instance_create_depth", {self->x, self->y, 0, double(object)}));
}

// One run of the game whose players are made by the real Create, the
// rows of later issues it calls stood in.
struct CreateRun : gentest::GeneratorRun {
    CreateRun() {
        // The settings live in a global that outlasts a test, so a scale or a missing gun left by
        // one test would otherwise carry into the next.
        g_before = {};
        // The watcher is set here, before a test's body runs, so the first player made already
        // gets its skin, lives and sprites ahead of its Create.
        harness.WatchEvent(game::event::o_Player_Create_0, [](CInstance* self, CInstance*) { AsTheHeroGives(self); });
    }
};

// The run context the Create reads, as a story run's later level leaves
// it: every slot a duck with 3 of 3 lives carried, no pad recorded, nobody
// on the keyboard or the mouse, an ordinary level, a normal run.
void ReadyRun(CInstance* c) {
    using namespace script;
    // Call this first in each case and override single values afterwards. With settings_hearts at
    // 0, a tournament player gets 1 life through the hearts table, so a tournament case that needs
    // more must raise the setting.
    for (const VariableRefEntry* v : {&var::t_on, &var::tournament, &var::level_location, &var::run, &var::challenge,
                                      &var::no_mouse, &var::settings_hearts})
        SetGlobal(*v, 0);
    SetGlobal(var::loop_number, 1);
    SetGlobal(var::world_number, 0);
    SetGlobal(var::level_number, 1);
    // No player has the number -1, so the keyboard and the mouse match nobody until a case names a
    // player.
    SetGlobal(var::with_keyboard, -1);
    SetGlobal(var::with_mouse, -1);
    for (int32_t k = 0; k < 4; ++k) {
        SetGlobal(var::set_player_skin, 0, k);
        SetGlobal(var::p_lives, 3, k);
        SetGlobal(var::p_lives_max, 3, k);
        SetGlobal(var::set_player_pad, -1, k);
        // The Create writes this global when it records a player's first pad. Without the reset,
        // the pad from one case would be kept by the same slot in the next.
        SetGlobal(var::old_player_pad, -1, k);
        SetGlobal(var::autoaim, 0, k);
        // An empty slot holds -1, so after a Create a test can tell a slot that was written from
        // one that was left alone.
        Set(c, *kSlots[k], -1);
    }
}

// A level generator placed without its Create: no level, only the number
// of the player to make next.
void PlaceGenerator() {
    // Does nothing when a generator already stands. Several players can then be made in a row from
    // one generator, and reads and writes addressed to its object meet a single instance.
    if (gameharness::LiveInstances(kLevelGenerator).empty())
        Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, kLevelGenerator);
}

// A player of that number made at (x, y) as the generator makes one.
CInstance* MakePlayer(CInstance* c, double number, double x, double y) {
    PlaceGenerator();
    // The Create reads the number while the instance is being made, so it has to be on the
    // generator before the next line. Setting it afterwards would give the player the number of
    // the one before it.
    script::SetOf(kLevelGenerator, var::player_number, number);
    // Gives null when no such instance stands after the call. The tests check for that and report
    // it before they read fields.
    return Find(Call(c, "instance_create_depth", {x, y, -999, double(kPlayer)}));
}

// Everything made goes; the placed generator without its Destroy (it has
// nothing to free).
void ClearLevel(CInstance* c) {
    // The list holds ids, and each is looked up again before it is destroyed, so an id that no
    // longer stands is passed over. With the generator gone, the next MakePlayer places a new one.
    for (int32_t id : gameharness::LiveInstances(kLevelGenerator))
        if (CInstance* g = InstanceHash::Find(id)) Command_DestroyInstance(g, false);
    gentest::Sweep(c);
}

// Builds one line in the fixed order of the table, which the expected texts repeat word for word.
// A missing attachment reads "none", so it cannot be mistaken for a hidden one, which reads 0.
std::string Visibility(CInstance* p) {
    struct Attached {
        const char* name;
        const VariableRefEntry* field;  // null: the player itself
    };
    // The names after the first carry their own leading space, which is all that separates the
    // parts of the line. The order here is part of the expected texts.
    const Attached parts[] = {{"player", nullptr},
                          {" gun", &var::player_gun},
                          {" tip", &var::gun_tip},
                          {" shadow", &var::player_shadow},
                          {" marker", &var::player_marker},
                          {" crosshair", &var::crosshair},
                          {" button", &var::take_button},
                          {" text", &var::take_button_text}};
    std::string text;
    for (const Attached& part : parts) {
        CInstance* i = part.field ? Field(p, *part.field) : p;
        text += std::string(part.name) + " " + (i ? Num(script::Get(i, var::visible)) : "none");
    }
    return text;
}

// ---------------------------------------------------------------------------
// Through a real level

struct LevelCase {
    const char* name;
    gentest::LevelSpec spec;
    // Slots that are to have a player. The others get skin -1 in the set-up, and the test then
    // expects them to make no player and to stay at -1 on the controller.
    std::vector<int32_t> slots;
    std::vector<int32_t> dead;  // slots that come in with no lives
    // One number for both the keyboard and the mouse, -1 for nobody.
    double withKeyboard;
    // The size matters too: a player too many or too few changes the number of lines, and the case
    // then reports all it found.
    std::vector<const char*> expected;  // per slot made, in slot order
};

// Works on its own copy and returns it, so the case table can turn an ordinary level into a
// tournament of four in place.
gentest::LevelSpec Arena(gentest::LevelSpec s) {
    s.tOn = 1;
    s.players = 4;
    return s;
}

// Builds each level with its real generator, notes the players as their Creates run, then
// describes them slot by slot. The texts show the rule: in the story level and the shop players
// start hidden, with just the mouse player's crosshair shown, while in the arena the player, gun,
// tip, shadow, marker and crosshair are all visible and the button and text stay hidden.
TEST(PlayerCreate, ARealLevelSpawnsItsPlayersRegisteredWithTheirAttachments) {
    const LevelCase cases[] = {
        {"story swamp level, slots 0 and 2, player 0 on the keyboard and mouse",
         gentest::Spec(5, 1, 0, 1), {0, 2}, {}, 0,
         {"slot 0: number 0, registered, state 289; player 0 gun 0 tip 0 shadow 0 marker 0 crosshair 1 button 0 "
          "text 0; crosshair 495, marker 3031",
          "slot 2: number 2, registered, state 289; player 0 gun 0 tip 0 shadow 0 marker 0 crosshair 0 button 0 "
          "text 0; crosshair 494, marker 3033"}},
        {"shop, slot 1 comes in dead", gentest::Spec(5, 1, 3, 3, 2), {0, 1}, {1}, -1,
         {"slot 0: number 0, registered, state 289; player 0 gun 0 tip 0 shadow 0 marker 0 crosshair 0 button 0 "
          "text 0; crosshair 495, marker 3031",
          "slot 1: number 1, registered, state 292 at 337,206; player 0 gun 0 tip 0 shadow 0 marker 0 crosshair 0 "
          "button 0 text 0; crosshair 493, marker 3032"}},
        {"deathmatch arena, four players", Arena(gentest::Spec(5, 1, 0, 1)), {0, 1, 2, 3}, {}, 3,
         {"slot 0: number 0, registered, state 289; player 1 gun 1 tip 1 shadow 1 marker 1 crosshair 1 button 0 "
          "text 0; crosshair 495, marker 3031",
          "slot 1: number 1, registered, state 289; player 1 gun 1 tip 1 shadow 1 marker 1 crosshair 1 button 0 "
          "text 0; crosshair 493, marker 3032",
          "slot 2: number 2, registered, state 289; player 1 gun 1 tip 1 shadow 1 marker 1 crosshair 1 button 0 "
          "text 0; crosshair 494, marker 3033",
          "slot 3: number 3, registered, state 289; player 1 gun 1 tip 1 shadow 1 marker 1 crosshair 1 button 0 "
          "text 0; crosshair 496, marker 3034"}},
    };
    CreateRun run;
    // Ids are kept, not pointers, because the players are looked at after the whole level is
    // built. One that has gone by then is found as null.
    std::vector<std::pair<int32_t, double>> made;  // generator's number, id
    run.harness.WatchEvent(game::event::o_Player_Create_0, [&](CInstance* self, CInstance*) {
        // The generator's number changes from player to player, so it is read here, during each
        // Create. Paired with the id, it shows later whether the player took the number it was
        // made with.
        made.push_back({int32_t(script::GetOf(kLevelGenerator, var::player_number)), double(self->id)});
    });
    run.body = [&](CInstance* c) {
        for (const LevelCase& tc : cases) {
            ReadyRun(c);
            made.clear();
            // The cases are const, so the spec is copied before the set-up function is attached to
            // it.
            gentest::LevelSpec spec = tc.spec;
            // Local copies for the lambda below to capture by value, so it owns its lists and does
            // not depend on how long the case lives.
            const std::vector<int32_t> slots = tc.slots, dead = tc.dead;
            const double keyboard = tc.withKeyboard;
            spec.setUp = [slots, dead, keyboard] {
                using namespace script;
                // ReadyRun gave all four slots skin 0, which would bring in four players. All are
                // taken out first, then the slots of the case are put back.
                for (int32_t k = 0; k < 4; ++k) SetGlobal(var::set_player_skin, -1, k);
                for (int32_t k : slots) {
                    SetGlobal(var::set_player_skin, 0, k);
                    SetGlobal(var::p_lives, 3, k);
                    SetGlobal(var::p_lives_max, 3, k);
                }
                // Has to follow the loop above, which gives every playing slot 3 lives. In the
                // shop case slot 1 ends with 0 of 3 and comes in dead.
                for (int32_t k : dead) SetGlobal(var::p_lives, 0, k);
                SetGlobal(var::with_keyboard, keyboard);
                SetGlobal(var::with_mouse, keyboard);
                // Setting 1 means 3 lives for the arena's players; the story cases take theirs
                // from p_lives.
                SetGlobal(var::settings_hearts, 1);
            };
            // Returning here skips the final "done", so the comparison at the end fails and prints
            // this reason. The other early returns in these tests work the same way.
            if (!gentest::Build(c, spec)) return run.Report(std::string(tc.name) + ": no generator");
            std::vector<std::string> lines;
            for (int32_t k = 0; k < 4; ++k) {
                CInstance* p = nullptr;
                // The loop does not stop at a match, so if a number was made twice the later
                // player is the one described. The count check further down still shows the extra
                // one.
                for (const auto& [number, id] : made)
                    if (number == k) p = Find(id);
                if (!p) {
                    // A slot with no player must still hold -1. When it does, nothing is added, so
                    // a level with slots 0 and 2 gives exactly two lines; when it does not, the
                    // added line upsets the count.
                    if (script::Get(c, *kSlots[k]) != -1) lines.push_back("slot " + std::to_string(k) + " written");
                    continue;
                }
                std::string line = "slot " + std::to_string(k) + ": number " + Num(script::Get(p, var::player_number));
                line += playertest::PlayerInSlot(k) == p ? ", registered" : ", not registered";
                line += ", state " + Num(script::Get(p, var::state));
                // The place is printed just for a player in the die state. In the shop that is the
                // spot the Create moves it to, 337,206; a living player's place belongs to the
                // level and is left out of the text.
                if (script::Eq(script::Get(p, var::state), game::row::PlayerDieState)) line += " at " + Xy(p);
                line += "; " + Visibility(p);
                CInstance* cross = Field(p, var::crosshair);
                CInstance* marker = Field(p, var::player_marker);
                line += "; crosshair " + (cross ? Num(cross->objectIndex) : "none");
                line += ", marker " + (marker ? Num(script::Get(marker, var::sprite_index)) : "none");
                // Added when crosshair_obj and the crosshair's real object disagree. The expected
                // texts never mention it, so any disagreement fails the case.
                if (cross && !script::Eq(script::Get(p, var::crosshair_obj), cross->objectIndex))
                    line += ", crosshair_obj " + Num(script::Get(p, var::crosshair_obj));
                lines.push_back(line);
            }
            // Catches players that the slot loop cannot show, such as two made with one number or
            // one with a number outside 0 to 3.
            if (made.size() != tc.slots.size()) lines.push_back(std::to_string(made.size()) + " players made");
            // The lists are compared by index, which is in range for both only when their sizes
            // agree. Otherwise every line found is reported, to show which slot is missing or
            // extra.
            if (lines.size() != tc.expected.size()) {
                for (const std::string& l : lines) run.Report(std::string(tc.name) + ": " + l);
            } else {
                for (size_t n = 0; n < lines.size(); ++n)
                    if (lines[n] != tc.expected[n]) run.Report(std::string(tc.name) + ": " + lines[n]);
            }
            // The sweep alone, not ClearLevel, which destroys generators without their Destroy.
            // That suits the bare placed ones but not one that has built a level.
            gentest::Sweep(c);
        }
        run.Report("done");
    };
    // Each mismatch adds its own line to the report, so a result of "done" alone means that every
    // case matched and that the body reached its end.
    EXPECT_EQ(run.Go(), "done\n");
}

// ---------------------------------------------------------------------------
// The fields

struct FieldCase {
    const VariableRefEntry* v;
    const char* name;
    // The value wanted with t_on at 0 and with t_on at 1. Four rows differ between the two:
    // player_hit_time, invincible, delta_image_speed and visible.
    double story, tournament;
};

TEST(PlayerCreate, EveryFieldStartsAsTheTablesSayInAStoryRunAndATournament) {
    // The slide_start rows expect these same two values, so they check that the fields take the
    // place where the player is made. Being unequal, the two would also show x and y swapped.
    constexpr double kX = 100, kY = 120;
    const FieldCase cases[] = {
        {&var::delta_alarms, "delta_alarms", 9, 9},
        {&var::pause_started, "pause_started", 0, 0},
        {&var::player_number, "player_number", 1, 1},
        {&var::player_coop, "player_coop", -1, -1},
        {&var::story_id, "story_id", 0, 0},
        {&var::player_alpha, "player_alpha", 1, 1},
        {&var::player_blink, "player_blink", 0, 0},
        {&var::player_set_blink, "player_set_blink", 1, 1},
        {&var::dir, "dir", 0, 0},
        {&var::player_speed_x, "player_speed_x", 0, 0},
        {&var::player_speed_y, "player_speed_y", 0, 0},
        {&var::mud_mp, "mud_mp", 1, 1},
        {&var::knockoff, "knockoff", 0, 0},
        {&var::knockoff_fade, "knockoff_fade", 0, 0},
        {&var::knockoff_dir, "knockoff_dir", 0, 0},
        {&var::pull_away, "pull_away", 0, 0},
        {&var::slide_speed, "slide_speed", 3, 3},
        {&var::slide_dist, "slide_dist", 40, 40},
        {&var::slide_dist_current, "slide_dist_current", 0, 0},
        {&var::slide_start_x, "slide_start_x", kX, kX},
        {&var::slide_start_y, "slide_start_y", kY, kY},
        {&var::slide_dir, "slide_dir", 0, 0},
        {&var::slide_smoke, "slide_smoke", 0, 0},
        {&var::run_dust, "run_dust", 1, 1},
        {&var::door_number, "door_number", -1, -1},
        {&var::jump_in_door, "jump_in_door", 0, 0},
        {&var::first_on_jump_in_door, "first_on_jump_in_door", 0, 0},
        {&var::jump_speed, "jump_speed", 6, 6},
        {&var::real_y, "real_y", 0, 0},
        {&var::jump_over, "jump_over", 0, 0},
        {&var::jump_hatch_over, "jump_hatch_over", 0, 0},
        {&var::player_ready_to_fight, "player_ready_to_fight", 0, 0},
        {&var::player_appear, "player_appear", 0, 0},
        {&var::player_appear_first_time, "player_appear_first_time", 0, 0},
        {&var::player_appear_place_x, "player_appear_place_x", 0, 0},
        {&var::player_appear_place_y, "player_appear_place_y", 0, 0},
        {&var::teleport_appear, "teleport_appear", 0, 0},
        {&var::teleport, "teleport", -4, -4},
        {&var::player_freeze, "player_freeze", 0, 0},
        {&var::start_ending, "start_ending", 0, 0},
        {&var::gun_depth, "gun_depth", -1, -1},
        {&var::gun_off, "gun_off", 0, 0},
        {&var::gun_off_max, "gun_off_max", 60, 60},
        {&var::gun_off_x, "gun_off_x", 0, 0},
        {&var::gun_off_y, "gun_off_y", 0, 0},
        {&var::gun_off_dist, "gun_off_dist", 0, 0},
        {&var::gun_off_dist_max, "gun_off_dist_max", 5, 5},
        {&var::fire_off_x, "fire_off_x", 0, 0},
        {&var::fire_off_y, "fire_off_y", 0, 0},
        {&var::player_hit_time, "player_hit_time", 0.2, 0.15},
        {&var::player_invincibility_time, "player_invincibility_time", 1, 1},
        {&var::invincible, "invincible", 1, 0},
        {&var::hit_first_frame, "hit_first_frame", 1, 1},
        {&var::player_hit_fire, "player_hit_fire", -1, -1},
        {&var::player_die_fire, "player_die_fire", -1, -1},
        {&var::win_first_frame, "win_first_frame", 1, 1},
        {&var::die_first_frame, "die_first_frame", 1, 1},
        {&var::player_dead, "player_dead", 0, 0},
        {&var::skull_spawned, "skull_spawned", 0, 0},
        {&var::bullet_hit, "bullet_hit", 0, 0},
        {&var::hitpoints, "hitpoints", 0, 0},
        {&var::hit_by_player, "hit_by_player", -4, -4},
        {&var::hit_by, "hit_by", -1, -1},
        {&var::killed_by_sprite, "killed_by_sprite", -1, -1},
        {&var::puffus_dead, "puffus_dead", 0, 0},
        {&var::player_has_revived, "player_has_revived", 0, 0},
        {&var::lives_cost, "lives_cost", 0, 0},
        {&var::toxic_damage_timer, "toxic_damage_timer", 0, 0},
        {&var::toxic_damage_timer_max, "toxic_damage_timer_max", 10, 10},
        {&var::no_damage_with_boss, "no_damage_with_boss", 1, 1},
        {&var::passive_timer, "passive_timer", 0, 0},
        {&var::passive_timer_max, "passive_timer_max", 60, 60},
        {&var::passive_super_fire_rate, "passive_super_fire_rate", 0, 0},
        {&var::spawn_black_fire_count, "spawn_black_fire_count", 0, 0},
        {&var::spawn_black_fire_count_max, "spawn_black_fire_count_max", 5, 5},
        {&var::got_spear, "got_spear", 1, 1},
        {&var::box_id, "box_id", 0, 0},
        {&var::inv_coins, "inv_coins", 0, 0},
        {&var::boomerang_used, "boomerang_used", 0, 0},
        {&var::tag_count, "tag_count", 0, 0},
        {&var::splitter_enm_num, "splitter_enm_num", 0, 0},
        {&var::splitter_used, "splitter_used", 0, 0},
        {&var::local_artefact_paranoia_timer, "local_artefact_paranoia_timer", 0, 0},
        {&var::item_dist, "item_dist", 0, 0},
        {&var::nearest_item_old, "nearest_item_old", -1, -1},
        {&var::show_gun_description, "show_gun_description", 0, 0},
        {&var::permission_ice_crack, "permission_ice_crack", 0, 0},
        {&var::old_eagle_tile, "old_eagle_tile", -1, -1},
        {&var::eagle_tile_activated, "eagle_tile_activated", 0, 0},
        {&var::asked_crow, "asked_crow", 0, 0},
        {&var::survival_points, "survival_points", 0, 0},
        {&var::xaxis, "xaxis", 0, 0},
        {&var::yaxis, "yaxis", 0, 0},
        {&var::fire_xaxis, "fire_xaxis", 0, 0},
        {&var::fire_yaxis, "fire_yaxis", 0, 0},
        {&var::key_fire, "key_fire", 0, 0},
        {&var::key_ability, "key_ability", 0, 0},
        {&var::key_action, "key_action", 0, 0},
        {&var::key_start, "key_start", 0, 0},
        {&var::key_change, "key_change", 0, 0},
        {&var::key_back, "key_back", 0, 0},
        {&var::key_dismis, "key_dismis", 0, 0},
        {&var::holding_trigger, "holding_trigger", 0, 0},
        {&var::can_not_fire_timer, "can_not_fire_timer", 0, 0},
        {&var::state, "state", 289, 289},
        {&var::insta_death, "insta_death", 0, 0},
        {&var::autoaim_10_active, "autoaim_10_active", 1, 1},
        {&var::crosshair_dir, "crosshair_dir", 180, 180},
        {&var::delta_image_speed, "delta_image_speed", 0.1, 0},
        {&var::visible, "visible", 0, 1},
    };
    CreateRun run;
    run.body = [&](CInstance* c) {
        // One table serves both passes, and tOn picks the column as well as the run's mode.
        for (double tOn : {0.0, 1.0}) {
            ReadyRun(c);
            // Values the fields must not keep: a previous level's, or the run's.
            script::SetGlobal(var::t_on, tOn);
            // The run's coins and the player's own inv_coins share a name in different scopes.
            // With 7 in the global, the player's field must still start at 0, and the global must
            // still hold 7 after the Create.
            script::SetGlobal(var::inv_coins, 7, 1);
            // Number 1 and not 0, because 0 is also what the player gets when no generator answers
            // the read. A 1 in player_number shows that the generator was really asked.
            CInstance* p = MakePlayer(c, 1, kX, kY);
            if (!p) return run.Report("no player");
            const std::string mode = tOn ? "tournament: " : "story: ";
            for (const FieldCase& tc : cases) {
                script::Value v;
                // Reads the raw value so that a field that was never set, or that holds text, is
                // reported as such. A plain numeric comparison might let it pass where the table
                // wants 0.
                const bool set = script::Read(p, tc.v->slot, *v) && script::IsNumber(*v);
                const double want = tOn ? tc.tournament : tc.story;
                if (!set || !script::Eq(v.Real(), want))
                    run.Report(mode + tc.name + " " + (set ? Num(v.Real()) : "not a number"));
            }
            // These two start as a string of exactly one space, so an empty string or a number
            // fails here. They are apart from the table because it holds numbers only.
            for (const VariableRefEntry* t : {&var::killed_by_name, &var::player_item_des_text}) {
                script::Value v;
                script::Read(p, t->slot, *v);
                if (v->Kind() != kKindString || std::string(v->GetStringText()) != " ")
                    run.Report(mode + "a text field is not one space");
            }
            // All twelve entries, 0 to 11, are checked, beyond the 9 that delta_alarms holds.
            for (int32_t k = 0; k < 12; ++k)
                if (!script::Eq(script::Get(p, var::delta_alarm, k), 0)) run.Report(mode + "delta_alarm " + Num(k));
            if (!script::Eq(script::GetGlobal(var::inv_coins, 1), 7)) run.Report(mode + "the run's coins changed");
            // This run is not in the shop and the player has lives, so the Create must leave it
            // where it was made.
            if (p->x != kX || p->y != kY) run.Report(mode + "moved to " + Xy(p));
            ClearLevel(c);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// Without a level generator no instance answers the number's read: it keeps
// the 0 its read starts from, raises nothing, and the Create goes on with
// slot 0.
TEST(PlayerCreate, APlayerMadeWithoutALevelGeneratorReadsItsNumberAsZero) {
    CreateRun run;
    run.body = [&](CInstance* c) {
        ReadyRun(c);
        // The test means nothing if a generator is left standing, since the read would then be
        // answered, so this is checked before the player is made.
        if (!gameharness::LiveInstances(kLevelGenerator).empty()) return run.Report("a generator stands");
        // Made by the direct call because MakePlayer would place a generator first.
        CInstance* p = Find(Call(c, "instance_create_depth", {100, 100, -999, double(kPlayer)}));
        if (!p) return run.Report("no player");
        // ReadyRun left slot 0 at -1, so finding the player's id there shows that the Create wrote
        // it, and did not just leave the number at 0.
        run.Report("number " + Num(script::Get(p, var::player_number)) + " slot 0 names it " +
                   Num(script::Get(c, *kSlots[0]) == p->id ? 1 : 0));
    };
    EXPECT_EQ(run.Go(), "number 0 slot 0 names it 1\n");
}

// ---------------------------------------------------------------------------
// Alive or dead, and the shop

struct LivesCase {
    // The value for level_location. Of the four tried, 0 to 3, only 2 moves a player, and only one
    // without lives.
    double location;
    double lives;
    const char* expected;
};

TEST(PlayerCreate, APlayerWithoutLivesStartsDeadAndTheShopPutsItAside) {
    // The rows cross two conditions: having no lives decides the state, sprite and skull, and
    // location 2 decides the place. So 2 with no lives ends at 337,206, 2 with one life stays at
    // 200,150, and 1 or 3 with no lives also stays.
    const LivesCase cases[] = {
        {0, 2, "state 289 sprite idle skull 0 dead 0 die_first_frame 1 at 200,150"},
        {0, 0, "state 292 sprite die skull 1 dead 1 die_first_frame 0 at 200,150"},
        {2, 0, "state 292 sprite die skull 1 dead 1 die_first_frame 0 at 337,206"},
        {2, 1, "state 289 sprite idle skull 0 dead 0 die_first_frame 1 at 200,150"},
        {1, 0, "state 292 sprite die skull 1 dead 1 die_first_frame 0 at 200,150"},
        {3, 0, "state 292 sprite die skull 1 dead 1 die_first_frame 0 at 200,150"},
    };
    CreateRun run;
    run.body = [&](CInstance* c) {
        for (const LivesCase& tc : cases) {
            ReadyRun(c);
            script::SetGlobal(var::level_location, tc.location);
            // Reaches the player as player_lives through the story branch of AsTheHeroGives, since
            // ReadyRun left t_on at 0.
            script::SetGlobal(var::p_lives, tc.lives, 0);
            CInstance* p = MakePlayer(c, 0, 200, 150);
            if (!p) return run.Report("no player");
            const double sprite = script::Get(p, var::sprite_index);
            const double idle = script::Get(p, var::idle), die = script::Get(p, var::die);
            // If both sprite ids were the same, the line could not tell a living player from a
            // dead one, so that is printed as its own text and fails the case.
            std::string line = "state " + Num(script::Get(p, var::state)) + " sprite " +
                               (idle == die ? "idle = die" : sprite == idle ? "idle" : sprite == die ? "die" : Num(sprite));
            line += " skull " + Num(script::Get(p, var::skull_spawned)) + " dead " + Num(script::Get(p, var::player_dead)) +
                    " die_first_frame " + Num(script::Get(p, var::die_first_frame)) + " at " + Xy(p);
            if (line != tc.expected) run.Report("location " + Num(tc.location) + ", lives " + Num(tc.lives) + ": " + line);
            ClearLevel(c);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// ---------------------------------------------------------------------------
// Registration

TEST(PlayerCreate, EachPlayerTakesItsNumberAndItsSlotOnTheController) {
    // Each list gives numbers in the order the players are made, not in slot order. The last list
    // makes number 1 twice, to show which of the two the slot keeps.
    const std::vector<std::vector<int32_t>> cases = {{3, 1}, {0}, {2, 0, 3, 1}, {1, 1}};
    // Here p0 is the first player made, p1 the second. For {3, 1} the first goes to slot 3 and the
    // second to slot 1, giving "0:- 1:p1 2:- 3:p0". For {1, 1} the later player takes the slot
    // over, giving 1:p1.
    const char* expected[] = {"0:- 1:p1 2:- 3:p0", "0:p0 1:- 2:- 3:-", "0:p1 1:p3 2:p0 3:p2", "0:- 1:p1 2:- 3:-"};
    CreateRun run;
    run.body = [&](CInstance* c) {
        for (size_t n = 0; n < cases.size(); ++n) {
            ReadyRun(c);
            std::vector<CInstance*> players;
            for (int32_t number : cases[n]) {
                // Each player stands 20 further right than the last: 100, 120, 140, 160.
                CInstance* p = MakePlayer(c, number, 100 + 20 * double(players.size()), 100);
                if (!p) return run.Report("no player");
                if (!script::Eq(script::Get(p, var::player_number), number))
                    run.Report("made as " + Num(number) + ", numbered " + Num(script::Get(p, var::player_number)));
                players.push_back(p);
            }
            std::string line;
            for (int32_t k = 0; k < 4; ++k) {
                const double id = script::Get(c, *kSlots[k]);
                // A slot that is neither -1 nor the id of a player made in this case stays "?",
                // which no expected text contains.
                std::string who = id == -1 ? "-" : "?";
                for (size_t i = 0; i < players.size(); ++i)
                    if (id == players[i]->id) who = "p" + std::to_string(i);
                line += (k ? " " : "") + std::to_string(k) + ":" + who;
            }
            if (line != expected[n]) run.Report(line);
            ClearLevel(c);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// ---------------------------------------------------------------------------
// The breakable under the feet

struct Block {
    // The place is where the instance is made, which is the corner of the roots but the centre of
    // the rock, so equal numbers cover different ground.
    int32_t object;
    double x, y;
};
struct BreakCase {
    const char* name;
    std::vector<Block> blocks;
    const char* expected;  // the blocks left, by their place in the list
};

TEST(PlayerCreate, OneBreakableUnderTheFeetGoesAndNothingElse) {
    // The player at (200, 150) clears x 194 to 206, y 151 to 157.
    const BreakCase cases[] = {
        {"nothing there", {}, "left:"},
        {"a box under the feet", {{kRoots, 192, 144}}, "left:"},
        {"a box whose corner reaches under the feet", {{kRoots, 204, 156}}, "left:"},
        {"two overlapping boxes: one goes", {{kRoots, 192, 144}, {kRoots, 194, 146}}, "left: 1 of the 2"},
        {"a box beside the feet", {{kRoots, 209, 144}}, "left: 0"},
        {"a box below the feet", {{kRoots, 192, 160}}, "left: 0"},
        {"a box above the feet", {{kRoots, 192, 133}}, "left: 0"},
        {"a wall under the feet", {{kRock, 200, 154}}, "left: 0"},
        {"a wall and a box under the feet", {{kRock, 200, 154}, {kRoots, 192, 144}}, "left: 0"},
    };
    CreateRun run;
    run.body = [&](CInstance* c) {
        for (const BreakCase& tc : cases) {
            ReadyRun(c);
            std::vector<double> ids;
            // The blocks must stand before the player is made, because the clearing happens once,
            // inside the Create.
            for (const Block& b : tc.blocks) ids.push_back(Call(c, "instance_create_depth", {b.x, b.y, 0, double(b.object)}));
            if (!MakePlayer(c, 0, 200, 150)) return run.Report("no player");
            std::string line = "left:";
            int32_t roots = 0, rootsLeft = 0;
            for (size_t n = 0; n < ids.size(); ++n) {
                // Asked by id, since the instance may already be gone and a kept pointer could not
                // be used to find out.
                const bool left = script::Truth(Call(c, "instance_exists", {ids[n]}));
                if (tc.blocks[n].object == kRoots) {
                    ++roots;
                    rootsLeft += left ? 1 : 0;
                }
                // Indexes are listed while at most one box has been met. For a wall and a box, the
                // wall at 0 is left and the box at 1 is gone, so the line reads "left: 0".
                if (left && roots < 2) line += " " + std::to_string(n);
            }
            // With two overlapping boxes the test does not say which one must go, only that one
            // does, so the list is replaced by a count.
            if (roots == 2) line = "left: " + std::to_string(rootsLeft) + " of the 2";
            if (line != tc.expected) run.Report(std::string(tc.name) + ": " + line);
            ClearLevel(c);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// ---------------------------------------------------------------------------
// Insta-death

TEST(PlayerCreate, OnlyTheFourthChallengeOfAChallengeRunKillsAtTheFirstHit) {
    struct Case {
        double run, challenge, expected;
    };
    // Only run 3 together with challenge 4 gives 1; each value with another partner gives 0. The
    // 4.000001 row shows that the challenge is compared with a small tolerance, not bit for bit.
    const Case cases[] = {{3, 4, 1}, {3, 4.000001, 1}, {3, 3, 0}, {3, 5, 0}, {2, 4, 0},
                          {0, 4, 0}, {0, 0, 0},        {1, 4, 0}, {3, 0, 0}};
    CreateRun run;
    run.body = [&](CInstance* c) {
        for (const Case& tc : cases) {
            ReadyRun(c);
            script::SetGlobal(var::run, tc.run);
            script::SetGlobal(var::challenge, tc.challenge);
            // Two players with different numbers, so that the flag is shown to depend on the run
            // and not on being the first slot.
            std::vector<CInstance*> players = {MakePlayer(c, 0, 100, 100), MakePlayer(c, 2, 140, 100)};
            for (CInstance* p : players) {
                // A player that was not made reads as -99, which is neither 0 nor 1, so it is
                // reported as a mismatch and its fields are never read.
                const double got = p ? script::Get(p, var::insta_death) : -99;
                if (got != tc.expected)
                    run.Report("run " + Num(tc.run) + " challenge " + Num(tc.challenge) + ": " + Num(got));
            }
            ClearLevel(c);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// ---------------------------------------------------------------------------
// The Create's draws

// A level of the run (loop 2, area 3, level 4) under a run seed of the case's own.
void SetGlobalsForDraws(double seed) {
    using namespace script;
    // Keeps the run's seed different from the engine seed of the same case: case 1 uses 1 for the
    // engine and 7919 here. Looks taken from the wrong generator would then not match by sharing a
    // seed.
    SetGlobal(var::seed, seed * 7919);
    // Replaces the loop, world and level that ReadyRun sets, so it has to be called after it. The
    // test packs the same three numbers into the seed of its comparison instance.
    SetGlobal(var::loop_number, 2);
    SetGlobal(var::world_number, 3);
    SetGlobal(var::level_number, 4);
}

// Two checks for each seed. The engine's draws are repeated from the same seed and compared with
// the player's fields, and the player's seeded generator is compared with a fresh one, to show
// that the Create took nothing from it.
TEST(PlayerCreate, ItsLooksComeFromTheEngineGeneratorAndLeaveTheSeededOneAlone) {
    CreateRun run;
    run.body = [&](CInstance* c) {
        // No gun made before the Create, whose own objects come after its draws.
        g_before.gunAndTip = false;
        // Gathers the frames over all the seeds. At the end it must hold exactly 0, 1 and 2, so a
        // Create that stuck to one frame, or went past 2, would show.
        std::set<double> frames;
        for (double seed = 1; seed <= 30; ++seed) {
            ReadyRun(c);
            SetGlobalsForDraws(seed);
            // Every third seed, 3, 6 and so on to 30, makes the player the keyboard player without
            // a mouse. It is made with number 1 below, so with_keyboard 1 names it.
            const bool keysOnly = int32_t(seed) % 3 == 0;  // the keyboard player without a mouse
            script::SetGlobal(var::with_keyboard, keysOnly ? 1 : -1);
            script::SetGlobal(var::no_mouse, keysOnly ? 1 : 0);
            // Nothing may draw from the engine between this line and the player's own Create, or
            // the draws repeated below would be out of step.
            Call(c, "random_set_seed", {seed});
            CInstance* p = MakePlayer(c, 1, 100, 100);
            if (!p) return run.Report("no player");
            // The same engine draws again, from the same seed.
            Call(c, "random_set_seed", {seed});
            // The order is that of the Create: the frame is the first draw, the aim the second.
            // Swapping these two lines would make every comparison wrong.
            const double look = Call(c, "irandom", {2});
            // The keyboard player without a mouse starts aiming at 180 and needs no draw for it.
            const double aim = keysOnly ? 180 : Call(c, "irandom", {359});
            const std::string at = "seed " + Num(seed) + ": ";
            const double frame = script::Get(p, var::image_index);
            frames.insert(frame);
            if (frame != look) run.Report(at + "image_index " + Num(frame) + " is not the first engine draw");
            if (script::Get(p, var::fire_dir) != aim || script::Get(p, var::fire_new_dir) != aim)
                run.Report(at + "fire_dir " + Num(script::Get(p, var::fire_dir)) + " fire_new_dir " +
                           Num(script::Get(p, var::fire_new_dir)) + ", not " + Num(aim));
            // The seeded generator: as fresh as an instance seeded with the level's number.
            CInstance* fresh = Room_AddInstanceAtDepth(Runner_CurrentRoom(), 0, 0, 0, game::object::o_Delta);
            script::Value r;
            // The level's number is 2 * 10000 + 3 * 100 + 4 = 20304, from the loop, area and level
            // set above. Change these figures together with SetGlobalsForDraws.
            script::Script(fresh, fresh, r, game::row::InitiateGenerator, 2 * 10000 + 3 * 100 + 4);
            // One draw taken by the Create would shift the player's sequence by a place, and with
            // a range of a million the numbers would hardly agree three times by chance. Drawing
            // in turn also shows that the two instances do not share one sequence.
            for (int32_t d = 0; d < 3; ++d) {
                const double mine = script::ScriptReal(p, p, game::row::irand, 1000000);
                const double theirs = script::ScriptReal(fresh, fresh, game::row::irand, 1000000);
                if (mine != theirs) run.Report(at + "seeded draw " + Num(d) + ": " + Num(mine) + " not " + Num(theirs));
            }
            // Goes with each seed, so the comparison instances do not pile up over the thirty
            // rounds.
            Command_DestroyInstance(fresh, false);
            ClearLevel(c);
        }
        if (frames != std::set<double>{0, 1, 2}) {
            std::string seen;
            for (double f : frames) seen += " " + Num(f);
            run.Report("image_index took" + seen);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// ---------------------------------------------------------------------------
// The attachments

struct AttachCase {
    double number;
    double tOn;
    double withKeyboard;
    double xscale;
    const char* expected;
};

TEST(PlayerCreate, TheAttachmentsStandOnThePlayerInThePlayersColour) {
    // The player at (160, 100).
    const AttachCase cases[] = {
        {0, 1, -1, 1,
         "button 160,82 depth 0 sprite 906 speed 0.07 seen 0; text 160,82 depth 0 seen 0; marker 160,82 depth -1000 "
         "sprite 3031 seen 1; shadow 161,107 depth 0 sprite 985 seen 1; crosshair o495 depth -15000 seen 1"},
        {1, 1, 1, 1,
         "button 160,82 depth 0 sprite 865 speed 0.07 seen 0; text 160,82 depth 0 seen 0; marker 160,82 depth -1000 "
         "sprite 3032 seen 1; shadow 161,107 depth 0 sprite 985 seen 1; crosshair o493 depth -15000 seen 1"},
        {2, 1, 0, -1,
         "button 160,82 depth 0 sprite 906 speed 0.07 seen 0; text 160,82 depth 0 seen 0; marker 160,82 depth -1000 "
         "sprite 3033 seen 1; shadow 159,107 depth 0 sprite 985 seen 1; crosshair o494 depth -15000 seen 1"},
        {3, 1, -1, 1,
         "button 160,82 depth 0 sprite 906 speed 0.07 seen 0; text 160,82 depth 0 seen 0; marker 160,82 depth -1000 "
         "sprite 3034 seen 1; shadow 161,107 depth 0 sprite 985 seen 1; crosshair o496 depth -15000 seen 1"},
        {3, 0, -1, 1,
         "button 160,82 depth 0 sprite 906 speed 0.07 seen 0; text 160,82 depth 0 seen 0; marker 160,82 depth -1000 "
         "sprite 3034 seen 0; shadow 161,107 depth 0 sprite 985 seen 0; crosshair o496 depth -15000 seen 0"},
    };
    CreateRun run;
    run.body = [&](CInstance* c) {
        for (const AttachCase& tc : cases) {
            ReadyRun(c);
            script::SetGlobal(var::t_on, tc.tOn);
            // Only the row whose number equals this value gets the key's sprite, 865. Player 2
            // with the keyboard at 0 keeps 906 like the pad players.
            script::SetGlobal(var::with_keyboard, tc.withKeyboard);
            script::SetGlobal(var::bind_key_action, 69);  // E: the keyboard player's prompt shows its cap
            script::SetGlobal(var::no_mouse, 1);  // so no crosshair goes to the mouse
            // Read by AsTheHeroGives while the player is being made, so it must be set before the
            // call. It goes back to 1 straight after, ahead of the early return.
            g_before.xscale = tc.xscale;
            CInstance* p = MakePlayer(c, tc.number, 160, 100);
            g_before.xscale = 1;
            if (!p) return run.Report("no player");
            // These helpers take null and print "none", so a missing attachment spoils its own
            // part of the line and the rest can still be read.
            auto where = [](CInstance* i) { return Xy(i) + " depth " + (i ? Num(i->depth) : "none"); };
            auto seen = [](CInstance* i) { return " seen " + (i ? Num(script::Get(i, var::visible)) : "none"); };
            auto sprite = [](CInstance* i) { return " sprite " + (i ? Num(script::Get(i, var::sprite_index)) : "none"); };
            CInstance* button = Field(p, var::take_button);
            CInstance* text = Field(p, var::take_button_text);
            CInstance* marker = Field(p, var::player_marker);
            CInstance* shadow = Field(p, var::player_shadow);
            CInstance* cross = Field(p, var::crosshair);
            std::string line = "button " + where(button) + sprite(button) + " speed " +
                               (button ? Num(script::Get(button, var::delta_image_speed)) : "none") + seen(button);
            line += "; text " + where(text) + seen(text);
            line += "; marker " + where(marker) + sprite(marker) + seen(marker);
            line += "; shadow " + where(shadow) + sprite(shadow) + seen(shadow);
            line += "; crosshair o" + (cross ? Num(cross->objectIndex) : "none") + " depth " +
                    (cross ? Num(cross->depth) : "none") + seen(cross);
            // Each of its own object, none shared.
            const std::pair<CInstance*, int32_t> kinds[] = {
                {button, kIngameButton}, {text, kIngameButtonText}, {marker, kMarker}, {shadow, kShadow}};
            // Adds text only for a wrong object, which then fails the comparison. A missing
            // attachment is passed over, as the line already says "none", and the crosshair is not
            // in the list because its object is printed in the line itself.
            for (const auto& [i, object] : kinds)
                if (i && i->objectIndex != object) line += "; object " + Num(i->objectIndex) + " for " + Num(object);
            if (line != tc.expected)
                run.Report("player " + Num(tc.number) + (tc.tOn ? " tournament: " : " story: ") + line);
            ClearLevel(c);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

// ---------------------------------------------------------------------------
// The pad, the aim assist and the first aim

struct AimCase {
    const char* name;
    double number;
    // The pad recorded earlier in the run, and the one chosen for this slot; -1 is none. A
    // recorded pad wins: 2 recorded with 5 chosen gives pad 2, while none recorded gives pad 5 and
    // records it.
    double oldPad, setPad;
    double withKeyboard, withMouse, noMouse;
    // Counts in a story run only. A tournament case takes its lives from the hearts setting.
    double lives;
    double tOn;
    const char* expected;  // pad, recorded pad, aim, crosshair place and visibility
};

TEST(PlayerCreate, APlayerKeepsItsFirstPadAndStartsItsAimAndCrosshairByDevice) {
    // The crosshair starts at the mouse, and visible, when the player is the one on the mouse,
    // no_mouse is 0 and it has lives. In the other rows it stays at 0,0, hidden in the story and
    // shown in the tournament. The aim is drawn for all but the keyboard player with no_mouse set,
    // which starts at 180.
    const AimCase cases[] = {
        {"the run's pad is kept", 1, 2, 5, -1, -1, 0, 3, 0, "pad 2 recorded 2; fire drawn; crosshair 0,0 seen 0"},
        {"the first level records the chosen pad", 1, -1, 5, -1, -1, 0, 3, 0,
         "pad 5 recorded 5; fire drawn; crosshair 0,0 seen 0"},
        {"no pad chosen", 2, -1, -1, 2, 2, 0, 3, 0, "pad -1 recorded -1; fire drawn; crosshair mouse seen 1"},
        {"keyboard and mouse, alive, story", 0, -1, -1, 0, 0, 0, 3, 0,
         "pad -1 recorded -1; fire drawn; crosshair mouse seen 1"},
        {"keyboard and mouse, alive, tournament", 0, -1, -1, 0, 0, 0, 3, 1,
         "pad -1 recorded -1; fire drawn; crosshair mouse seen 1"},
        {"keyboard without a mouse", 0, -1, -1, 0, -1, 1, 3, 0, "pad -1 recorded -1; fire 180; crosshair 0,0 seen 0"},
        {"a pad player while the mouse is in use", 1, -1, 4, 0, 0, 0, 3, 0,
         "pad 4 recorded 4; fire drawn; crosshair 0,0 seen 0"},
        {"a pad player while the mouse is in use, tournament", 1, -1, 4, 0, 0, 0, 3, 1,
         "pad 4 recorded 4; fire drawn; crosshair 0,0 seen 1"},
        {"the mouse player, not on the keyboard", 1, -1, 4, 0, 1, 1, 3, 0,
         "pad 4 recorded 4; fire drawn; crosshair 0,0 seen 0"},
        {"keyboard and mouse, dead", 0, -1, -1, 0, 0, 0, 0, 0, "pad -1 recorded -1; fire drawn; crosshair 0,0 seen 0"},
        {"keyboard without a mouse, another player's number", 3, -1, 6, 0, -1, 1, 3, 0,
         "pad 6 recorded 6; fire drawn; crosshair 0,0 seen 0"},
    };
    CreateRun run;
    // Moved before the run starts, so the game already has a mouse place away from 0,0 when the
    // players are made.
    run.harness.MouseMove(1, 300, 200);
    run.body = [&](CInstance* c) {
        const double mouseX = script::Get(c, var::mouse_x), mouseY = script::Get(c, var::mouse_y);
        // A crosshair that was not sent to the mouse stands at 0,0, so with the mouse there too
        // the test could not tell the two apart.
        if (mouseX == 0 && mouseY == 0) run.Report("the mouse is at 0,0");
        for (const AimCase& tc : cases) {
            ReadyRun(c);
            const auto pn = int32_t(tc.number);
            script::SetGlobal(var::t_on, tc.tOn);
            script::SetGlobal(var::settings_hearts, 1);  // 3 lives in a tournament
            script::SetGlobal(var::old_player_pad, tc.oldPad, pn);
            script::SetGlobal(var::set_player_pad, tc.setPad, pn);
            script::SetGlobal(var::with_keyboard, tc.withKeyboard);
            script::SetGlobal(var::with_mouse, tc.withMouse);
            script::SetGlobal(var::no_mouse, tc.noMouse);
            script::SetGlobal(var::p_lives, tc.lives, pn);
            // Each number gets its own value, 4 to 7, while the other slots stay at 0, so an aim
            // assist read from the wrong slot shows up in the line.
            script::SetGlobal(var::autoaim, 4 + tc.number, pn);
            Call(c, "random_set_seed", {17 + tc.number});
            CInstance* p = MakePlayer(c, tc.number, 200, 120);
            if (!p) return run.Report("no player");
            Call(c, "random_set_seed", {17 + tc.number});
            // Thrown away: it stands for the frame draw, which the Create makes first. The next
            // draw is then the one the aim came from.
            Call(c, "irandom", {2});
            const double drawn = Call(c, "irandom", {359});
            const double fire = script::Get(p, var::fire_dir);
            std::string line = "pad " + Num(script::Get(p, var::player_pad)) + " recorded " +
                               Num(script::GetGlobal(var::old_player_pad, pn));
            // A fire_dir of 180 is printed as the number even if the draw happened to give 180, so
            // "drawn" cannot hide the fixed start aim.
            line += "; fire " + (fire == drawn && fire != 180 ? std::string("drawn") : Num(fire));
            // Like the aim assist and crosshair_dir below, this is added only when the value is
            // wrong, which keeps the expected texts short and still fails the case.
            if (script::Get(p, var::fire_new_dir) != fire) line += " new " + Num(script::Get(p, var::fire_new_dir));
            CInstance* cross = Field(p, var::crosshair);
            // Compared exactly, as the crosshair must take the very coordinates that the
            // controller read at the start of the body.
            const bool atMouse = cross && cross->x == mouseX && cross->y == mouseY;
            line += "; crosshair " + (atMouse ? std::string("mouse") : Xy(cross)) + " seen " +
                    (cross ? Num(script::Get(cross, var::visible)) : "none");
            if (script::Get(p, var::autoaim) != 4 + tc.number || script::Get(p, var::autoaim_10_active) != 1)
                line += "; autoaim " + Num(script::Get(p, var::autoaim)) + " " +
                        Num(script::Get(p, var::autoaim_10_active));
            if (script::Get(p, var::crosshair_dir) != 180) line += "; crosshair_dir " + Num(script::Get(p, var::crosshair_dir));
            if (line != tc.expected) run.Report(std::string(tc.name) + ": " + line);
            ClearLevel(c);
        }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(), "done\n");
}

}  // namespace player_create
