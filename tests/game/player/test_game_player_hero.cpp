// The player object: its hero's lives, speeds, run-start modifiers, level
// effects, sprites and sounds, and its starting gun and ability.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace player_hero {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

// The object indexes the helpers below compare or create by. Of() matches an instance's object
// exactly, so an instance of another object, even a child of one of these, does not count as a
// held gun, a tip or a player.
constexpr int32_t kPlayer = playertest::kPlayer;
constexpr int32_t kGun = game::object::o_gun;
constexpr int32_t kGunTip = game::object::o_gun_tip;
constexpr int32_t kHeartOffer = game::object::o_additional_hp_obj;

// The values are the game's skin numbers and go into set_player_skin as they stand. They also
// index the rows of kHeroSounds, so the order cannot change. The skin after the last one, 10, is
// the first custom hero while the controller counts ten built-in heroes.
enum Hero : int32_t { kDuck, kPlatypus, kBluebird, kChicken, kParrot, kPenguin, kSeagull, kEgg, kEnigma, kSlacker };

// The enigma's pick as the player's creation called it: the gun it was
// to replace and the player's seeded generator as it stood, so a test can
// ask the pick again for the same draws.
struct PickCall {
    // -1 stands for no recorded pick. The stats test puts it back before it makes each player, so
    // a pick recorded for an earlier enigma cannot be taken for the present one.
    int32_t player = -1;
    // The first argument of the watched call, or -99 when the call had none. PickedAgain compares
    // it with the gun the case says was to be replaced: -1 on a run's first level, else the
    // carried gun.
    double last = 0;
    // Both values are read inside the watch and written back by PickedAgain. The repeated pick
    // gives the same gun only when it starts from the same pair.
    script::Value rndSet, inc;
};
// A gun a case expects the pick to have given.
constexpr double kPicked = -100;

// A run of the game in whose controller step the body builds one ordinary
// level without players (its generator stays for the players the body makes).
struct HeroRun : gentest::GeneratorRun {
    // Set by the test before Go(). It runs inside the controller's step once the level stands,
    // with the controller and the level's generator, and it may capture the test's locals by
    // reference because Go() is called in the same scope.
    std::function<void(CInstance* controller, CInstance* generator)> cases;
    // Overwritten by each watched pick that has a self, so it holds the latest one and has to be
    // used before another player is made.
    PickCall pick;
    // The watch and the body both capture this object's address, so a HeroRun has to stay where it
    // was built. A copy would carry functions that still write to the first object.
    HeroRun() {
        harness.WatchScript(game::row::PickEnigmaWeapon, [this](CInstance* self, CInstance*, int argc,
                                                                ScriptValue** args) {
            // A call without a self has no player to compare with, so it leaves the previous
            // record as it was.
            if (!self) return;
            pick.player = self->id;
            pick.last = argc > 0 && args[0] ? ScriptValue_ToReal(*args[0]) : -99;
            script::Read(self, var::rnd_set.slot, *pick.rndSet);
            script::Read(self, var::inc.slot, *pick.inc);
        });
        body = [this](CInstance* c) {
            gentest::LevelSpec spec = gentest::Spec(5, 1, 0, 1);
            // Skin -1 leaves a slot without a hero. All four slots are emptied here so that the
            // players in the level are the ones a case makes through Make, each with its own
            // prepared globals.
            spec.setUp = [] {
                for (int32_t k = 0; k < 4; ++k) SetGlobal(var::set_player_skin, -1, k);
            };
            CInstance* gen = gentest::Build(c, spec);
            // The cases are skipped when the level could not be built. The reported line is then
            // part of the transcript, so the comparison fails with a reason and no null generator
            // reaches a case.
            if (!gen) return Report("no generator");
            if (cases) cases(c, gen);
        };
    }
};

// What a case sets before its player is made: the run, the level, and the
// slot's per-player globals (every other slot as a run's reset leaves it).
struct Context {
    // The defaults describe a duck in slot 0 on the first level of a story run, with neutral
    // speeds and no developer's gun. A case therefore names just the values in which it differs.
    int32_t slot = 0;
    double skin = kDuck;
    // hearts is the position of the tournament's hearts setting and not a number of lives: the
    // cases expect 0 to give 1 life, 1 to give 3, 2 to give 5 and 6 to give 99.
    double tOn = 0, tournament = 0, hearts = 0;
    double loop = 1, location = 0;
    double lives = -1, livesMax = -1;  // p_lives, p_lives_max: -1 the run's first level
    double storyGun = 0, coins = 0;
    // -1 turns the developer's gun off. Zero cannot do that, since gun 0 is the pistol and one of
    // the starting gun cases asks for exactly that gun. playersGun matters to the tournament mode
    // that hands out one shared gun.
    double devGun = -1, playersGun = 0;
    // The two factors are multiplied together. speedMp is the slot's own modifier, which a custom
    // hero may replace, while the artefact's factor stays apart from it.
    double speedMp = 1, artefactSpeed = 1;
};

void ReadySlots(const Context& x);

// The gun the pick gives for the call the player's creation made (asked again
// from the generator as it stood then), or -99 when the creation did not pick
// or picked for another gun than `last`.
double PickedAgain(CInstance* p, const PickCall& call, double last) {
    // Both the player and the replaced gun must match. The later enigma case carries gun 27, for
    // example, so a pick made for -1 gives -99 here, the number in the transcript stays a plain
    // gun, and the case fails.
    if (call.player != p->id || call.last != last) return -99;
    script::Value rndSet, inc;
    // The player's present state is kept first, because asking again draws from the same
    // generator. Without restoring it below, the check itself would change the player it looks at.
    script::Read(p, var::rnd_set.slot, *rndSet);
    script::Read(p, var::inc.slot, *inc);
    script::Write(p, var::rnd_set.slot, call.rndSet.Get());
    script::Write(p, var::inc.slot, call.inc.Get());
    // The watch is still active during this call and may overwrite the very record that `call`
    // refers to. That does no harm, because everything needed from the record has been written to
    // the player by now.
    const double gun = script::ScriptReal(p, p, game::row::PickEnigmaWeapon, last);
    script::Write(p, var::rnd_set.slot, *rndSet);
    script::Write(p, var::inc.slot, *inc);
    return gun;
}

// Prepares what a player's creation reads, so it has to run before Make. Globals that a test
// varies on its own, such as dtr or the ability values, must be set after or beside this call,
// since it resets the per-slot ones.
void Ready(const Context& x) {
    SetGlobal(var::t_on, x.tOn);
    SetGlobal(var::tournament, x.tournament);
    SetGlobal(var::settings_hearts, x.hearts);
    SetGlobal(var::loop_number, x.loop);
    SetGlobal(var::level_location, x.location);
    SetGlobal(var::dev_gun, x.devGun);
    SetGlobal(var::dev_cooldown, 0);
    SetGlobal(var::players_gun, x.playersGun);
    // A hero's creation can raise several of these: the platypus, chicken, penguin and seagull
    // each set a level flag, and the enigma sets steal_gun. All cases of a test share one run, so
    // without the reset a flag would show up in the next hero's line.
    for (const VariableRefEntry* v : {&var::steal_gun, &var::penguin_heart, &var::level_with_platytpus,
                                      &var::level_with_chicken, &var::level_with_penguin, &var::level_with_seagull,
                                      &var::run, &var::challenge})
        SetGlobal(*v, 0);
    // -4 is GameMaker's "noone". Seen() compares both ids with the new player's id, so an id left
    // by an earlier penguin or seagull has to go and the default must match no player.
    SetGlobal(var::penguin_id, -4);
    SetGlobal(var::seagull_id, -4);
    ReadySlots(x);
}

void ReadySlots(const Context& x) {
    // All four slots are written each time, not just the one in use, because the cases move
    // between slots and would otherwise find what an earlier hero left there.
    for (int32_t n = 0; n < 4; ++n) {
        // A slot of -1 matches none of the four, which makes the call a plain reset. Heroes()
        // relies on this.
        const bool mine = n == x.slot;
        SetGlobal(var::set_player_skin, mine ? x.skin : -1, n);
        SetGlobal(var::p_lives, mine ? x.lives : -1, n);
        SetGlobal(var::p_lives_max, mine ? x.livesMax : -1, n);
        SetGlobal(var::story_player_gun, mine ? x.storyGun : 0, n);
        SetGlobal(var::inv_coins, mine ? x.coins : 0, n);
        SetGlobal(var::inv_keys, 0, n);
        // These are factors, so 1 is neutral. A hero's creation changes some of them on the first
        // level, such as 0.3 for the parrot's coins or 0.5 for the duck's range, and the
        // later-level cases can expect 1 just because they were put back here.
        for (const VariableRefEntry* v :
             {&var::mp_coin_possibility, &var::mp_key_possibility, &var::mp_health_possibility,
              &var::mp_item_possibility, &var::mp_artefact_possibility, &var::mp_abilities_possibility,
              &var::mp_ability_cooldown, &var::mp_shop_price, &var::mp_reload_time, &var::mp_weapon_range,
              &var::mp_give_damage})
            SetGlobal(*v, 1, n);
        SetGlobal(var::mp_player_speed, mine ? x.speedMp : 1, n);
        SetGlobal(var::artefact_mp_player_speed, mine ? x.artefactSpeed : 1, n);
        // Neutral is 0 here and not 1, as this is an amount of time to add and not a factor.
        SetGlobal(var::add_invincibility_time, 0, n);
        SetGlobal(var::ability, 0, n);
        // The ability test's first row expects exactly these reset values, 0.63 among them, so the
        // two have to change together.
        SetGlobal(var::ability_cooldown, 0.63, n);
        SetGlobal(var::ability_sprite, game::sprite::s_ability_feather_icon, n);
        SetGlobal(var::ability_use_time, 0, n);
    }
}

// A player made in the slot as the spawning makes one: the generator's
// number set, then o_Player created (its Create runs inside).
CInstance* Make(CInstance* c, CInstance* gen, int32_t slot, double x = 200, double y = 150) {
    // The number must be on the generator before the instance is created. The player's Create runs
    // inside the creation call, so a number set afterwards would come too late to choose the slot.
    Set(gen, var::player_number, slot);
    const double id = script::BuiltinReal(c, c, game::builtin::instance_create_depth, x, y, -999, kPlayer);
    // The tests take a null result as a player that was not made, report it in the transcript and
    // go on with the next case.
    return InstanceHash::Find(int32_t(id));
}

// The instance an id names, when it is a live instance of the object.
CInstance* Of(double id, int32_t object) {
    // GameMaker's instance ids begin at 100000. Smaller values, such as -4 for no instance or a
    // plain object index, are turned away before the lookup.
    CInstance* i = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
    // An instance already marked for destruction counts as gone, even though its id can still be
    // found.
    return i && i->objectIndex == object && !i->IsMarked() ? i : nullptr;
}

// ---------------------------------------------------------------------------
// Lives, speeds, modifiers and flags

// What the hero gave a player and the run: lives, speeds, guns, the slot's
// modifiers and keys, the single flags, the four level flags (platypus,
// chicken, penguin, seagull) with the two ids, the two hero passives.
struct Outcome {
    // The rows in HeroCases fill this struct by position. A new field belongs at the end or needs
    // a value in each row, since a double put in the middle shifts the numbers after it without a
    // compile error as long as the types still fit.
    double lives, livesMax;
    double speed, acc, deacc;
    // The gun carried in the slot's global and the gun in the player's hands. They are equal in
    // the story cases and differ in a tournament, where the global keeps its 5 while the player
    // holds the pistol, 0.
    double storyGun, gun;
    double range, coinMp, damage, keys;
    double penguinHeart, stealGun;
    std::string flags;  // "PCNS" as digits
    bool penguinIsSelf, seagullIsSelf;
    double passive, blackFire;
};

// Both the expected and the seen outcome go through this one function, so a wrong value shows up
// as one differing word in a line and the two sides cannot drift apart in format.
std::string Text(const Outcome& o) {
    // The enigma's gun depends on random draws, so no row can name it. Both sides print a word for
    // it, and a gun that did not match the repeated pick keeps its number and fails the
    // comparison.
    const auto gun = [](double g) { return g == kPicked ? std::string("picked") : Num(g); };
    return "lives " + Num(o.lives) + "/" + Num(o.livesMax) + " speeds " + Num(o.speed) + "," + Num(o.acc) + "," +
           Num(o.deacc) + " story_gun " + gun(o.storyGun) + " gun " + gun(o.gun) + " range " + Num(o.range) +
           " coins " + Num(o.coinMp) + " damage " + Num(o.damage) + " keys " + Num(o.keys) + " penguin_heart " +
           Num(o.penguinHeart) + " steal " + Num(o.stealGun) + " flags " + o.flags + " ids " +
           (o.penguinIsSelf ? "penguin" : "-") + "/" + (o.seagullIsSelf ? "seagull" : "-") + " passive " +
           Num(o.passive) + " black_fire " + Num(o.blackFire);
}

Outcome Seen(CInstance* p, int32_t slot) {
    Outcome o;
    // Lives, speeds and the held gun are read from the instance, while the carried gun, the
    // modifiers and the keys come from the slot's globals. Passing a slot other than the one the
    // player was made in would mix two players.
    o.lives = Get(p, var::player_lives);
    o.livesMax = Get(p, var::player_lives_max);
    o.speed = Get(p, var::player_speed);
    o.acc = Get(p, var::player_acc);
    o.deacc = Get(p, var::player_deacc);
    o.storyGun = GetGlobal(var::story_player_gun, slot);
    o.gun = Get(p, var::gun);
    o.range = GetGlobal(var::mp_weapon_range, slot);
    o.coinMp = GetGlobal(var::mp_coin_possibility, slot);
    o.damage = GetGlobal(var::mp_give_damage, slot);
    o.keys = GetGlobal(var::inv_keys, slot);
    o.penguinHeart = GetGlobal(var::penguin_heart);
    o.stealGun = GetGlobal(var::steal_gun);
    o.flags.clear();
    // The order of this list fixes the places in the string: "0100" means the chicken's flag
    // alone. Each flag is expected to be 0 or 1 and so takes one character.
    for (const VariableRefEntry* v :
         {&var::level_with_platytpus, &var::level_with_chicken, &var::level_with_penguin, &var::level_with_seagull})
        o.flags += Num(GetGlobal(*v));
    // A dead partner's hero leaves the id at -4, so the comparison is false and the line shows "-"
    // in that place.
    o.penguinIsSelf = script::Eq(GetGlobal(var::penguin_id), p->id);
    o.seagullIsSelf = script::Eq(GetGlobal(var::seagull_id), p->id);
    o.passive = Get(p, var::passive_cooldown_mp);
    o.blackFire = Get(p, var::spawn_black_fire);
    return o;
}

struct HeroCase {
    const char* name;
    Context x;
    // Only the speeds are overwritten, so the three zeros in each row are placeholders and never
    // compared.
    Outcome expected;  // the speeds are filled from the context's modifiers
};

// The story's first level, hero by hero (the run reset's values before);
// later levels with carried lives; a tournament by its hearts setting.
std::vector<HeroCase> HeroCases() {
    // Lives stay at the default -1, so the hero's own first-level lives, gun and modifiers are
    // expected.
    const auto story = [](double skin) {
        Context x;
        x.skin = skin;
        return x;
    };
    // Carried lives of 0 or more mark a later level. The rows then expect modifiers of 1, as
    // first-level gifts are not given again: the parrot's coins are 1 here and not 0.3. With 0
    // lives the penguin, platypus and seagull raise no level flag, but the parrot's passive of 0.6
    // is still expected.
    const auto later = [](double skin, double lives, double livesMax, double gun) {
        Context x;
        x.skin = skin;
        x.lives = lives;
        x.livesMax = livesMax;
        x.storyGun = gun;
        return x;
    };
    // The hearts setting decides the lives whatever the hero is, so the rows use a different hero
    // for nearly each setting. Hero gifts are expected to be absent, apart from the enigma's
    // black_fire.
    const auto versus = [](double skin, double hearts) {
        Context x;
        x.skin = skin;
        x.tOn = 1;
        x.hearts = hearts;
        x.storyGun = 5;  // left alone in a tournament
        return x;
    };
    // Factors above and below 1 at once, so that using just one of the two, or adding them, gives
    // a different speed.
    Context slow = later(kSlacker, 3, 4, 2);
    slow.speedMp = 1.2;
    slow.artefactSpeed = 0.5;
    Context fast = story(kChicken);
    fast.artefactSpeed = 1.5;
    fast.slot = 3;
    // The egg's doubled damage is read back from slot 2, which shows that the modifiers go to the
    // player's own slot and not to slot 0.
    Context partner = story(kEgg);
    partner.slot = 2;
    //  lives  speeds story gun range coins damage keys heart steal flags ids passive black
    return {
        {"duck, first level", story(kDuck), {5, 5, 0, 0, 0, 27, 27, 0.5, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"platypus, first level", story(kPlatypus),
         {2, 2, 0, 0, 0, 12, 12, 1, 1, 1, 1, 0, 0, "1000", false, false, 1, 0}},
        {"bluebird, first level", story(kBluebird),
         {3, 4, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"chicken, first level", story(kChicken),
         {4, 4, 0, 0, 0, 26, 26, 1.8, 1, 1, 0, 0, 0, "0100", false, false, 1, 0}},
        {"parrot, first level", story(kParrot),
         {3, 3, 0, 0, 0, 23, 23, 1, 0.3, 1, 0, 0, 0, "0000", false, false, 0.6, 0}},
        {"penguin, first level", story(kPenguin), {4, 4, 0, 0, 0, 29, 29, 1, 1, 1, 0, 1, 0, "0010", true, false, 1, 0}},
        {"seagull, first level", story(kSeagull), {3, 3, 0, 0, 0, 28, 28, 1, 1, 1, 0, 0, 0, "0001", false, true, 1, 0}},
        {"egg, first level", story(kEgg), {1, 1, 0, 0, 0, 25, 25, 1, 1, 2, 0, 0, 0, "0000", false, false, 1, 0}},
        {"enigma, first level: a picked gun", story(kEnigma),
         {2, 2, 0, 0, 0, kPicked, kPicked, 1, 1, 1, 0, 0, 1, "0000", false, false, 1, 0}},
        {"slacker, first level", story(kSlacker), {4, 4, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"egg in slot 2", partner, {1, 1, 0, 0, 0, 25, 25, 1, 1, 2, 0, 0, 0, "0000", false, false, 1, 0}},
        {"chicken in slot 3 with an artefact's speed", fast,
         {4, 4, 0, 0, 0, 26, 26, 1.8, 1, 1, 0, 0, 0, "0100", false, false, 1, 0}},
        {"duck, later level: carried lives, nothing set", later(kDuck, 2, 5, 31),
         {2, 5, 0, 0, 0, 31, 31, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"enigma, later level: the gun picked anew", later(kEnigma, 1, 2, 27),
         {1, 2, 0, 0, 0, kPicked, kPicked, 1, 1, 1, 0, 0, 1, "0000", false, false, 1, 0}},
        {"penguin, later level", later(kPenguin, 3, 4, 29),
         {3, 4, 0, 0, 0, 29, 29, 1, 1, 1, 0, 0, 0, "0010", true, false, 1, 0}},
        {"penguin, dead partner: no effect", later(kPenguin, 0, 4, 29),
         {0, 4, 0, 0, 0, 29, 29, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"platypus, dead partner: no effect", later(kPlatypus, 0, 2, 12),
         {0, 2, 0, 0, 0, 12, 12, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"seagull, dead partner: no effect", later(kSeagull, 0, 3, 28),
         {0, 3, 0, 0, 0, 28, 28, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"parrot, dead partner: still its passive", later(kParrot, 0, 3, 23),
         {0, 3, 0, 0, 0, 23, 23, 1, 1, 1, 0, 0, 0, "0000", false, false, 0.6, 0}},
        {"slacker, later level, slowed", slow, {3, 4, 0, 0, 0, 2, 2, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"tournament hearts 0, duck", versus(kDuck, 0),
         {1, 1, 0, 0, 0, 5, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"tournament hearts 1, parrot", versus(kParrot, 1),
         {3, 3, 0, 0, 0, 5, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"tournament hearts 2, enigma", versus(kEnigma, 2),
         {5, 5, 0, 0, 0, 5, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 1}},
        {"tournament hearts 3, penguin", versus(kPenguin, 3),
         {10, 10, 0, 0, 0, 5, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"tournament hearts 4, egg", versus(kEgg, 4),
         {25, 25, 0, 0, 0, 5, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"tournament hearts 5, platypus", versus(kPlatypus, 5),
         {50, 50, 0, 0, 0, 5, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"tournament hearts 6, bluebird", versus(kBluebird, 6),
         {99, 99, 0, 0, 0, 5, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
        {"tournament hearts 6, seagull", versus(kSeagull, 6),
         {99, 99, 0, 0, 0, 5, 0, 1, 1, 1, 0, 0, 0, "0000", false, false, 1, 0}},
    };
}

TEST(HeroStats, HeroLevelAndHeartsGiveLivesGunModifiersAndFlags) {
    const std::vector<HeroCase> cases = HeroCases();
    // The expected text repeats the same outcomes for both values, so the test also holds that dtr
    // changes none of them.
    const double dtrs[] = {1, 2};
    HeroRun run;
    run.cases = [&](CInstance* c, CInstance* gen) {
        for (double dtr : dtrs)
            for (const HeroCase& tc : cases) {
                // Set here because neither Context nor Ready covers it.
                SetGlobal(var::dtr, dtr);
                Ready(tc.x);
                run.pick.player = -1;
                CInstance* p = Make(c, gen, tc.x.slot);
                const std::string head = "dtr " + Num(dtr) + " " + tc.name + ": ";
                if (!p) {
                    run.Report(head + "no player");
                    continue;
                }
                Outcome o = Seen(p, tc.x.slot);
                // The enigma's gun is the pick's, for no gun at a run's first level, else for the one carried.
                const double picked = PickedAgain(p, run.pick, tc.x.lives == -1 ? -1 : tc.x.storyGun);
                // -99 says the creation made no fitting pick, and then the gun stays as read. That
                // is the normal path for the other heroes, whose rows name a number.
                if (picked != -99 && o.storyGun == picked) o.storyGun = kPicked;
                if (picked != -99 && o.gun == picked) o.gun = kPicked;
                run.Report(head + Text(o));
            }
    };
    std::string expected;
    for (double dtr : dtrs)
        for (const HeroCase& tc : cases) {
            Outcome o = tc.expected;
            // For the slowed slacker 1.2 * 0.5 gives 0.6, so the speeds become 1.2, 0.24 and 0.09.
            // For the chicken with the artefact the product is 1.5, which gives 3, 0.6 and 0.225.
            const double m = tc.x.speedMp * tc.x.artefactSpeed;
            o.speed = 2 * m;
            o.acc = 0.4 * m;
            o.deacc = 0.15 * m;
            // Built in the same loop order as the run, dtr outside and cases inside, because the
            // whole transcript is compared as one string.
            expected += "dtr " + Num(dtr) + " " + tc.name + ": " + Text(o) + "\n";
        }
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Custom heroes

// The texts a mod's configuration leaves under one custom hero number.
struct CustomHero {
    // The values are text, as in the mod's configuration, and some have fractions on purpose. The
    // expected lines show whole numbers for lives, gun and ability: "3.6" becomes 4, "5.2" becomes
    // 5 and "27.4" becomes 27, while the modifiers keep their fractions.
    const char* hp;
    const char* hpMax;
    const char* weapon;
    const char* ability;
    // Position i here, in kModifierSuffixes and in kModifierGlobals speaks of the same modifier. A
    // change to the order of one list needs the same change in the other two.
    const char* modifiers[11];  // coins, keys, hearts, items, artefacts, abilities, ability cooldown, shop price,
                                // reload, range, damage
    const char* speed;
    const char* invincibility;
};
// CustomSeen cuts the first four characters off each suffix to get its field name, so each entry
// has to begin with "_mp_".
constexpr const char* kModifierSuffixes[11] = {"_mp_coins",     "_mp_keys",          "_mp_hearts",
                                               "_mp_items",     "_mp_artefacts",     "_mp_abilities",
                                               "_mp_ability_cooldown", "_mp_shop_price", "_mp_reload",
                                               "_mp_range",     "_mp_damage"};
const VariableRefEntry* const kModifierGlobals[11] = {
    &var::mp_coin_possibility,     &var::mp_key_possibility, &var::mp_health_possibility, &var::mp_item_possibility,
    &var::mp_artefact_possibility, &var::mp_abilities_possibility, &var::mp_ability_cooldown, &var::mp_shop_price,
    &var::mp_reload_time,          &var::mp_weapon_range,    &var::mp_give_damage};

// The value is stored as a string and not as a number, so turning it into a number is left to the
// game code under test. The call's result goes to r and is not used.
void Put(CInstance* c, double map, const std::string& key, const char* value) {
    script::Value m(map), k(key.c_str()), v(value), r;
    script::Builtin(c, c, r, game::builtin::ds_map_set, m, k, v);
}

// Custom heroes 0 and 1 in a new custom_characters map.
const CustomHero kCustomHeroes[2] = {
    {"3.6", "5.2", "27.4", "2.4",
     {"0.5", "1.5", "2", "0.7", "1.2", "1.9", "0.3", "0.8", "2.5", "0.1", "3"}, "1.5", "2"},
    {"1", "20", "56", "13", {"3", "0", "0.25", "2", "0", "0.5", "10", "0", "0.3", "10", "0.1"}, "0.1", "0.75"},
};
void FillCustomHeroes(CInstance* c) {
    const double map = script::BuiltinReal(c, c, game::builtin::ds_map_create);
    SetGlobal(var::custom_characters, map);
    // A key is the custom hero's number followed by a suffix, such as "0_hp" or "1_mp_coins". The
    // numbers start at 0 and are not the skin numbers.
    for (int32_t n = 0; n < 2; ++n) {
        const CustomHero& h = kCustomHeroes[n];
        const std::string k = std::to_string(n);
        Put(c, map, k + "_hp", h.hp);
        Put(c, map, k + "_hp_max", h.hpMax);
        Put(c, map, k + "_weapon", h.weapon);
        Put(c, map, k + "_ability", h.ability);
        for (int32_t m = 0; m < 11; ++m) Put(c, map, k + kModifierSuffixes[m], h.modifiers[m]);
        Put(c, map, k + "_mp_speed", h.speed);
        Put(c, map, k + "_add_inv_time", h.invincibility);
    }
}

struct CustomCase {
    const char* name;
    Context x;
    // A skin at or above this count is a custom hero, numbered by the difference: skin 11 with a
    // count of 10 is custom hero 1, and skin 8 with a count of 8 is custom hero 0, although 8 is
    // the enigma otherwise.
    double heroCount;  // entry 4 of the controller's collectibles_count
    const char* expected;
};

std::string CustomSeen(CInstance* p, int32_t slot, const std::string& grants) {
    // Each modifier by its mod file key less the "_mp_" they all hold.
    std::string mp;
    for (size_t i = 0; i < std::size(kModifierGlobals); ++i)
        gametest::AddField(mp, kModifierSuffixes[i] + std::strlen("_mp_"), Num(GetGlobal(*kModifierGlobals[i], slot)));
    // The gun shown is the one carried in the slot's global, not the one in the player's hands.
    // This is why the tournament row can expect 9.
    std::string t = "lives " + Num(Get(p, var::player_lives)) + "/" + Num(Get(p, var::player_lives_max)) + " gun " +
                    Num(GetGlobal(var::story_player_gun, slot)) + " mp " + mp;
    // The slot's speed modifier is printed beside the three resulting speeds. For hero 11 the
    // modifier stays 0.1 while the artefact's 2 brings the product to 0.2, so the speeds are 0.4,
    // 0.08 and 0.03.
    t += " speed " + Num(GetGlobal(var::mp_player_speed, slot)) + " speeds " + Num(Get(p, var::player_speed)) + "," +
         Num(Get(p, var::player_acc)) + "," + Num(Get(p, var::player_deacc)) + " inv " +
         Num(GetGlobal(var::add_invincibility_time, slot)) + " grants " + (grants.empty() ? "none" : grants);
    return t;
}

TEST(HeroStats, ACustomHeroTakesItsModsValuesOnTheFirstLevel) {
    const auto custom = [](double skin, int32_t slot, double artefact) {
        Context x;
        x.skin = skin;
        x.slot = slot;
        x.artefactSpeed = artefact;
        // A gun that neither custom hero has. A row that expects 9 shows that the mod's weapon was
        // not read, and 27 or 56 shows that it was.
        x.storyGun = 9;
        return x;
    };
    // The same custom skin as the first row, but with carried lives. Any mod value that leaked
    // into a later level would show as a modifier other than 1 or a grant.
    Context later = custom(10, 0, 1);
    later.lives = 2;
    later.livesMax = 3;
    Context versus = custom(11, 1, 1);
    versus.tOn = 1;
    versus.hearts = 1;
    const CustomCase cases[] = {
        {"hero 10 is custom hero 0", custom(10, 0, 1), 10,
         "lives 4/5 gun 27 mp coins=0.5 keys=1.5 hearts=2 items=0.7 artefacts=1.2 abilities=1.9"
         " ability_cooldown=0.3 shop_price=0.8 reload=2.5 range=0.1 damage=3 speed 1.5 speeds 3,0.6,0.225 inv 2"
         " grants 802,-4,1 for 0"},
        {"hero 11 in slot 2, an artefact doubling the speed", custom(11, 2, 2), 10,
         "lives 1/20 gun 56 mp coins=3 keys=0 hearts=0.25 items=2 artefacts=0 abilities=0.5"
         " ability_cooldown=10 shop_price=0 reload=0.3 range=10 damage=0.1 speed 0.1 speeds 0.4,0.08,0.03 inv 0.75"
         " grants 813,-4,1 for 2"},
        {"the bound is the controller's count: hero 8 is custom hero 0", custom(kEnigma, 0, 1), 8,
         "lives 4/5 gun 27 mp coins=0.5 keys=1.5 hearts=2 items=0.7 artefacts=1.2 abilities=1.9"
         " ability_cooldown=0.3 shop_price=0.8 reload=2.5 range=0.1 damage=3 speed 1.5 speeds 3,0.6,0.225 inv 2"
         " grants 802,-4,1 for 0"},
        {"hero 9 below a count of 10 is the slacker", custom(kSlacker, 0, 1), 10,
         "lives 4/4 gun 9 mp coins=1 keys=1 hearts=1 items=1 artefacts=1 abilities=1"
         " ability_cooldown=1 shop_price=1 reload=1 range=1 damage=1 speed 1 speeds 2,0.4,0.15 inv 0 grants none"},
        {"a later level reads no mod values", later, 10,
         "lives 2/3 gun 9 mp coins=1 keys=1 hearts=1 items=1 artefacts=1 abilities=1"
         " ability_cooldown=1 shop_price=1 reload=1 range=1 damage=1 speed 1 speeds 2,0.4,0.15 inv 0 grants none"},
        {"a tournament reads no mod values", versus, 10,
         "lives 3/3 gun 9 mp coins=1 keys=1 hearts=1 items=1 artefacts=1 abilities=1"
         " ability_cooldown=1 shop_price=1 reload=1 range=1 damage=1 speed 1 speeds 2,0.4,0.15 inv 0 grants none"},
    };
    HeroRun run;
    std::string grants;
    // Records each grant as its arguments and the number of the player passed as other. Custom
    // ability 2 shows up as item 802 and ability 13 as 813. Several calls are parted by spaces, so
    // a second grant would change the line.
    run.harness.WatchScript(game::row::SwitchItemActions, [&](CInstance*, CInstance* other, int argc,
                                                              ScriptValue** args) {
        if (!grants.empty()) grants += " ";
        for (int i = 0; i < argc; ++i) grants += (i ? "," : "") + Num(ScriptValue_ToReal(*args[i]));
        grants += " for " + Num(other ? Get(other, var::player_number) : -99);
    });
    run.cases = [&](CInstance* c, CInstance* gen) {
        // The map must exist before the first custom player is made. One filling serves all cases,
        // as they only read it.
        FillCustomHeroes(c);
        const double count = Get(c, var::collectibles_count, 4);
        for (const CustomCase& tc : cases) {
            Ready(tc.x);
            // The count lives on the controller, which is shared by the whole run. It is changed
            // just around the creation and put back at once, so the next case and the last line
            // see the controller's own value.
            Set(c, var::collectibles_count, tc.heroCount, 4);
            // Cleared right before Make, so the line holds the grants of this creation and none
            // from earlier cases.
            grants.clear();
            CInstance* p = Make(c, gen, tc.x.slot);
            Set(c, var::collectibles_count, count, 4);
            run.Report(std::string(tc.name) + ": " + (p ? CustomSeen(p, tc.x.slot, grants) : "no player"));
        }
        // Checks that the controller's own count is 10. The heroes' numbers above and the skins
        // test, which takes skin 10 for custom hero 0 without touching the count, both depend on
        // it.
        run.Report("built-in heroes " + Num(count));
    };
    std::string expected;
    for (const CustomCase& tc : cases) expected += std::string(tc.name) + ": " + tc.expected + "\n";
    expected += "built-in heroes 10\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Skin, sprites and sounds

// The seven sounds of each built-in hero (hit 1 to 3, die, door, out of
// the hatch, landing), and where custom hero 0's are kept.
constexpr double kHeroSounds[10][7] = {
    {76, 77, 78, 79, 80, 81, 82},        {83, 84, 85, 86, 87, 88, 89},        {90, 91, 92, 93, 94, 95, 96},
    {104, 105, 106, 107, 108, 109, 110}, {97, 98, 99, 100, 101, 102, 103},    {111, 112, 113, 114, 115, 116, 117},
    {118, 119, 120, 121, 122, 123, 124}, {125, 126, 127, 128, 129, 130, 131}, {132, 133, 134, 135, 136, 137, 138},
    {139, 140, 141, 142, 143, 144, 145}};
// Only a base number: kind k gets kCustomSound + k, so the seven sounds differ and a swapped pair
// is noticed.
constexpr double kCustomSound = game::sound::snd_static_enemy_die_state_death_a_5;
// The same order as the columns of kHeroSounds and as the list of sound variables read in the test
// below.
constexpr const char* kSoundSuffixes[7] = {"_snd_hit1", "_snd_hit2", "_snd_hit3", "_snd_die",
                                           "_snd_enter_through_door", "_snd_jumps_out_hatch", "_snd_landing_hatch"};

TEST(HeroStats, ThePlayerWearsItsSlotsHeroAndTakesItsSevenSounds) {
    const double skins[] = {kDuck,    kPlatypus, kBluebird, kChicken, kParrot, kPenguin,
                            kSeagull, kEgg,      kEnigma,   kSlacker, 10};
    HeroRun run;
    std::string switches;
    // The text also shows when the script ran. "(1 on skin 3)" needs the player as self with its
    // skin already set, so a call made before the skin is assigned gives a different line. A
    // repeated call would add a second pair of brackets.
    run.harness.WatchScript(game::row::SwitchSkins, [&](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        switches += "(" + (argc > 0 ? Num(ScriptValue_ToReal(*args[0])) : std::string("none")) + " on " +
                    (self && self->objectIndex == kPlayer ? "skin " + Num(Get(self, var::skin)) : "another") + ")";
    });
    run.cases = [&](CInstance* c, CInstance* gen) {
        FillCustomHeroes(c);
        // Custom hero 0's sounds as the mod loader stores them.
        for (int32_t kind = 0; kind < 7; ++kind) {
            // These keys join the map that FillCustomHeroes has just made, so this loop has to
            // come after it. The sounds are stored as numbers, unlike the texts of the other
            // values.
            script::Value m(GetGlobal(var::custom_characters)), k((std::string("0") + kSoundSuffixes[kind]).c_str()),
                v(kCustomSound + kind), r;
            script::Builtin(c, c, r, game::builtin::ds_map_set, m, k, v);
        }
        int32_t slot = 0;
        for (double skin : skins) {
            Context x;
            x.skin = skin;
            x.slot = slot;
            // The skins take the slots in turn, so the eleven heroes cover all four: skin 0 uses
            // slot 0, skin 4 uses slot 0 again and skin 10 uses slot 2.
            slot = (slot + 1) % 4;
            Ready(x);
            switches.clear();
            CInstance* p = Make(c, gen, x.slot);
            if (!p) {
                run.Report("hero " + Num(skin) + ": no player");
                continue;
            }
            std::string sounds;
            for (const VariableRefEntry* v :
                 {&var::sound_hit1, &var::sound_hit2, &var::sound_hit3, &var::sound_die,
                  &var::sound_enter_through_door, &var::sound_jumps_out_hatch, &var::sound_landing_hatch})
                sounds += " " + Num(Get(p, *v));
            run.Report("hero " + Num(skin) + ": skin " + Num(Get(p, var::skin)) + " switch " + switches + " sounds" +
                       sounds);
        }
    };
    std::string expected;
    for (double skin : skins) {
        std::string sounds;
        for (int32_t kind = 0; kind < 7; ++kind)
            sounds += " " + Num(skin < 10 ? kHeroSounds[int32_t(skin)][kind] : kCustomSound + kind);
        expected += "hero " + Num(skin) + ": skin " + Num(skin) + " switch (1 on skin " + Num(skin) + ") sounds" +
                    sounds + "\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The bluebird's heart offer

struct OfferCase {
    const char* name;
    Context x;
    // "add 0" and "none" are different results: the first is a dispenser that has nothing to give,
    // the second means that no dispenser was made.
    const char* expected;  // "none", or the dispenser's add
};

TEST(HeroStats, TheBluebirdIsOfferedTheHeartsItsCoinsPayForOnABossLevel) {
    // The expected adds are the smaller of the hearts that are gone and the hearts the coins pay
    // for, at 5 coins times the loop. With 1 of 4 hearts on loop 2, 25 coins at 10 pay for 2, and
    // 31 coins pay for all 3.
    const auto offer = [](double loop, double lives, double livesMax, double coins) {
        Context x;
        x.skin = kBluebird;
        x.location = 1;
        x.loop = loop;
        x.lives = lives;
        x.livesMax = livesMax;
        x.coins = coins;
        x.slot = 1;
        return x;
    };
    // Lives of -1 make this the run's first level, where the bluebird starts with 3 of 4. One
    // heart is open, and 6 coins at 5 pay for it.
    Context first = offer(1, -1, -1, 6);
    // This and the next three contexts keep 2 of 4 hearts and 12 coins, which would give "add 2",
    // and change one condition each. A "none" is then due to that condition alone.
    Context area = offer(1, 2, 4, 12);
    area.location = 0;
    Context shop = offer(1, 2, 4, 12);
    shop.location = 2;
    Context duck = offer(1, 2, 4, 12);
    duck.skin = kDuck;
    Context versus = offer(1, 2, 4, 12);
    versus.tOn = 1;
    versus.hearts = 1;
    const OfferCase cases[] = {
        {"2 of 4, 7 coins at 5", offer(1, 2, 4, 7), "add 1"},
        {"2 of 4, 4 coins at 5", offer(1, 2, 4, 4), "add 0"},
        {"2 of 4, 12 coins at 5", offer(1, 2, 4, 12), "add 2"},
        {"2 of 4, 10 coins at 5: exactly the total", offer(1, 2, 4, 10), "add 2"},
        {"2 of 4, 5 coins at 5", offer(1, 2, 4, 5), "add 1"},
        {"full hearts", offer(1, 4, 4, 12), "add 0"},
        {"no coins", offer(1, 2, 4, 0), "add 0"},
        {"loop 2: 1 of 4, 25 coins at 10", offer(2, 1, 4, 25), "add 2"},
        {"loop 2: 1 of 4, 31 coins at 10", offer(2, 1, 4, 31), "add 3"},
        {"loop 3: 3 of 4, 14 coins at 15", offer(3, 3, 4, 14), "add 0"},
        {"the first level's 3 of 4, 6 coins", first, "add 1"},
        {"dead: no offer", offer(1, 0, 4, 12), "none"},
        {"an area level: no offer", area, "none"},
        {"the shop: no offer", shop, "none"},
        {"another hero: no offer", duck, "none"},
        {"a tournament: no offer", versus, "none"},
    };
    HeroRun run;
    run.cases = [&](CInstance* c, CInstance* gen) {
        for (const OfferCase& tc : cases) {
            Ready(tc.x);
            // A position other than Make's default, so that the check of the dispenser's place
            // does not pass by way of a fixed point.
            CInstance* p = Make(c, gen, tc.x.slot, 120, 90);
            if (!p) {
                run.Report(std::string(tc.name) + ": no player");
                continue;
            }
            std::string seen;
            int32_t made = 0;
            for (int32_t id : gameharness::LiveInstances(kHeartOffer)) {
                CInstance* d = InstanceHash::Find(id);
                // Dispensers of earlier cases may still be alive in the shared level, so only
                // those owned by this player are counted.
                if (!d || !script::Eq(Get(d, var::owner), p->id)) continue;
                ++made;
                // The dispenser has to stand exactly on the player at depth 50. Otherwise the word
                // "misplaced" enters the line and fails the comparison.
                const bool placed = d->x == p->x && d->y == p->y && d->depth == 50;
                seen = std::string(placed ? "" : "misplaced ") + "add " + Num(Get(d, var::add));
            }
            if (made == 0) seen = "none";
            if (made > 1) seen = std::to_string(made) + " dispensers";
            // The expected text repeats the coins the case began with, so making the offer must
            // not take any.
            run.Report(std::string(tc.name) + ": " + seen + " coins " + Num(GetGlobal(var::inv_coins, tc.x.slot)));
        }
    };
    std::string expected;
    for (const OfferCase& tc : cases)
        expected += std::string(tc.name) + ": " + tc.expected + " coins " + Num(tc.x.coins) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// The starting gun and the objects that show it

struct GunCase {
    const char* name;
    Context x;
    double gun;
};

TEST(StartGun, TheStartingGunComesFromTheStoryOrTheTournamentMode) {
    // Carried lives make this a later level, so the hero gives no gun of its own and the result
    // can come only from the carried gun or the developer's.
    const auto story = [](double storyGun, double devGun) {
        Context x;
        x.skin = kBluebird;
        x.lives = 3;
        x.livesMax = 4;
        x.storyGun = storyGun;
        x.devGun = devGun;
        return x;
    };
    // Each possible source has its own number: 33 the shared gun, 7 the developer's, 12 the
    // carried one. The result thus tells which was used, and no tournament row expects 7 or 12.
    const auto versus = [](double mode) {
        Context x;
        x.tOn = 1;
        x.tournament = mode;
        x.playersGun = 33;
        x.devGun = 7;
        x.storyGun = 12;
        x.slot = 2;
        return x;
    };
    const GunCase cases[] = {
        {"story: the carried gun", story(27, -1), 27},
        {"story: the developer's gun", story(27, 7), 7},
        {"story: the developer's pistol", story(27, 0), 0},
        {"deathmatch: the pistol", versus(0), 0},
        {"one_gun: the players' gun", versus(1), 33},
        {"drop_hearts: the pistol", versus(2), 0},
        {"skull_keeper: the pistol", versus(3), 0},
        {"hunting: the spear", versus(4), 100},
    };
    HeroRun run;
    run.cases = [&](CInstance* c, CInstance* gen) {
        for (const GunCase& tc : cases) {
            Ready(tc.x);
            CInstance* p = Make(c, gen, tc.x.slot);
            run.Report(std::string(tc.name) + ": " + (p ? "gun " + Num(Get(p, var::gun)) : "no player"));
        }
    };
    std::string expected;
    for (const GunCase& tc : cases) expected += std::string(tc.name) + ": gun " + Num(tc.gun) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// The three objects, each made at the player with depth 0, the flash hidden
// and animating at 0.35; each weapon-table script runs once the object it
// looks after is there, in the order held gun, tip, flash.
TEST(StartGun, ThePlayerHoldsItsGunWithTipAndFlashAndTheTournamentList) {
    HeroRun run;
    std::string calls;
    // The word depends on the variable at the moment of the call, so calling this inside the
    // watches records what existed when each script ran.
    const auto held = [](CInstance* self, const VariableRefEntry& v, int32_t object) {
        return Of(Get(self, v), object) ? "made" : "missing";
    };
    run.harness.WatchScript(game::row::GunStats, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        calls += std::string(" stats(gun ") + Num(Get(self, var::gun)) + ", held " + held(self, var::player_gun, kGun) +
                 ", tip " + held(self, var::gun_tip, kGunTip) + ")";
    });
    run.harness.WatchScript(game::row::GunTipSelect, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        calls += std::string(" tip(") + held(self, var::gun_tip, kGunTip) + ", flash " +
                 held(self, var::gun_flash, game::object::o_gun_flash) + ")";
    });
    run.harness.WatchScript(game::row::GunFlashSelect, [&](CInstance* self, CInstance*, int, ScriptValue**) {
        CInstance* f = Of(Get(self, var::gun_flash), game::object::o_gun_flash);
        // The reload seen here is 0, whereas the finished player shows 1/1 further down, so this
        // value is from the middle of the creation and not its end.
        calls += std::string(" flash(") + (f ? "made, visible " + Num(Get(f, var::visible)) + ", speed " +
                                                   Num(Get(f, var::delta_image_speed))
                                             : std::string("missing")) +
                 ", reload " + Num(Get(self, var::gun_reload_ini)) + ")";
    });
    run.cases = [&](CInstance* c, CInstance* gen) {
        // The same hero in both modes. The story gives the seagull's gun 28, while the tournament,
        // in its mode 0, gives the pistol, and the rest of the two lines is expected to be equal.
        for (double tOn : {0.0, 1.0}) {
            Context x;
            x.tOn = tOn;
            x.skin = kSeagull;
            x.slot = tOn > 0 ? 3 : 0;
            Ready(x);
            // Has to come before Make, since the watches fill this string while the creation runs.
            calls.clear();
            CInstance* p = Make(c, gen, x.slot, 180, 130);
            if (!p) {
                run.Report("no player");
                continue;
            }
            std::string line = (tOn > 0 ? "tournament:" : "story:") + calls;
            // Of() is used again after the creation, so a gun, tip or flash that was made and then
            // replaced or destroyed shows as "missing" even when the watches saw it.
            for (auto [v, object] : {std::pair{&var::player_gun, kGun}, std::pair{&var::gun_tip, kGunTip},
                                     std::pair{&var::gun_flash, game::object::o_gun_flash}}) {
                CInstance* o = Of(Get(p, *v), object);
                line += o ? " " + Num(o->x) + "," + Num(o->y) + "," + Num(o->depth) : " missing";
            }
            line += " reload " + Num(Get(p, var::gun_reload_ini)) + "/" + Num(Get(p, var::gun_reload_time)) + " bar";
            // The order matches the twelve numbers after "bar" in the expected text.
            for (const VariableRefEntry* v :
                 {&var::gun_special, &var::gun_special_weight, &var::gun_special_weight_base, &var::gun_special_up,
                  &var::gun_special_down, &var::gun_active_bar_max, &var::gun_active_bar, &var::gun_active_bar_refill,
                  &var::special_cooldown, &var::special_power, &var::special_knockoff, &var::special_bullet_speed})
                line += " " + Num(Get(p, *v));
            // The variable holds the id of a ds_list, so its size and items are read through the
            // runtime's own list functions. The items are compared in order, and the story player
            // is expected to have the list too.
            const double list = Get(p, var::tournament_guns);
            const double size = controllerstep::Call(c, "ds_list_size", {list});
            line += " list";
            for (double i = 0; i < size; ++i)
                line += " " + Num(controllerstep::Call(c, "ds_list_find_value", {list, i}));
            run.Report(line);
        }
    };
    const char* list = " list 0 1 2 9 10 11 3 4 5 14 6 13 8 24 19 16 17 20 21 22 36 37 38 41 42 35 30 45 46 51 52";
    const std::string made =
        " stats(gun 28, held made, tip missing) tip(made, flash missing) flash(made, visible 0, speed 0.35, reload 0)";
    const std::string rest = " reload 1/1 bar 0 1 1 0 0 1 1 1 1 1 1 1";
    EXPECT_EQ(run.Go(), "story:" + made + " 180,130,0 180,130,0 180,130,0" + rest + list + "\n" +
                            "tournament:" +
                            " stats(gun 0, held made, tip missing) tip(made, flash missing) flash(made, visible 0, "
                            "speed 0.35, reload 0) 180,130,0 180,130,0 180,130,0" +
                            rest + list + "\n");
}

// ---------------------------------------------------------------------------
// The ability

struct AbilityCase {
    const char* name;
    // The first four values go to the slot's globals and devCooldown to the developer's one. Any
    // value but 0 there replaces the slot's cooldown by 0.5, as the rows with 1 and -1 show, and
    // leaves ability, sprite and use time alone.
    double ability, cooldown, sprite, useTime, devCooldown;
    const char* expected;
};

TEST(StartGun, TheAbilityComesFromTheSlotsGlobalsWithItsIconAtRest) {
    const AbilityCase cases[] = {
        {"a run's reset", 0, 0.63, game::sprite::s_ability_feather_icon, 0, 0, "ability 0 cooldown 0.63 sprite 3211 use 0"},
        {"the bubble carried", 1, 0.8, game::sprite::s_ability_assist, 2.5, 0, "ability 1 cooldown 0.8 sprite 983 use 2.5"},
        {"the developer's cooldown", 1, 0.8, game::sprite::s_ability_assist, 2.5, 1, "ability 1 cooldown 0.5 sprite 983 use 2.5"},
        {"any developer's value but 0", 13, 2, game::sprite::s_explosion_fire_dying_out, 4, -1, "ability 13 cooldown 0.5 sprite 3310 use 4"},
    };
    HeroRun run;
    run.cases = [&](CInstance* c, CInstance* gen) {
        int32_t slot = 0;
        for (const AbilityCase& tc : cases) {
            Context x;
            // One slot per case. The slots run from 0 to 3, so a fifth case would need to start
            // again at 0, as ReadySlots resets just these four.
            x.slot = slot++;
            Ready(x);
            // These writes must follow Ready, which puts the slot's ability globals and
            // dev_cooldown back to their reset values.
            SetGlobal(var::ability, tc.ability, x.slot);
            SetGlobal(var::ability_cooldown, tc.cooldown, x.slot);
            SetGlobal(var::ability_sprite, tc.sprite, x.slot);
            SetGlobal(var::ability_use_time, tc.useTime, x.slot);
            SetGlobal(var::dev_cooldown, tc.devCooldown);
            CInstance* p = Make(c, gen, x.slot);
            if (!p) {
                run.Report(std::string(tc.name) + ": no player");
                continue;
            }
            std::string line = std::string(tc.name) + ": ability " + Num(Get(p, var::ability)) + " cooldown " +
                               Num(Get(p, var::ability_cooldown)) + " sprite " + Num(Get(p, var::ability_sprite)) +
                               " use " + Num(Get(p, var::ability_use_time)) + " rest";
            // Ten values that are the same for all cases, whatever the ability. Their order is
            // that of the numbers after "rest" in the expected text.
            for (const VariableRefEntry* v :
                 {&var::ability_available, &var::ability_time, &var::ab_ready, &var::ab_icon_scale,
                  &var::ab_icon_scale_spd, &var::ab_icon_alpha, &var::ability_object, &var::ability_object_depth,
                  &var::ability_object_offset, &var::ability_shoot_fast})
                line += " " + Num(Get(p, *v));
            run.Report(line);
        }
    };
    std::string expected;
    for (const AbilityCase& tc : cases)
        expected += std::string(tc.name) + ": " + tc.expected + " rest 1 0 0 1 0.1 1 -1 -2 0 1\n";
    EXPECT_EQ(run.Go(), expected);
}

// ---------------------------------------------------------------------------
// Through the real start-up: the level generator's own spawning

// The run's reset as far as the heroes go, then the slots' heroes and carried lives.
std::function<void()> Heroes(std::vector<std::pair<int32_t, double>> slots, double lives, double livesMax,
                             double storyGun, double coins = 0) {
    // Captures by value, because the function runs later, when the level is built, and the
    // arguments are gone by then.
    return [=] {
        Context none;
        // No slot is -1, so ReadySlots resets all four and the loop below fills in the ones that
        // take part. The order matters: a reset afterwards would wipe the heroes again.
        none.slot = -1;
        ReadySlots(none);
        for (auto [slot, skin] : slots) {
            SetGlobal(var::set_player_skin, skin, slot);
            SetGlobal(var::p_lives, lives, slot);
            SetGlobal(var::p_lives_max, livesMax, slot);
            SetGlobal(var::story_player_gun, storyGun, slot);
            SetGlobal(var::inv_coins, coins, slot);
        }
    };
}

TEST(HeroStats, TheLevelsOwnSpawningMakesPlayersWithTheirHeroesLivesAndGuns) {
    struct LevelCase {
        const char* name;
        double location;
        std::function<void()> setUp;
        std::vector<int32_t> slots;
    };
    const LevelCase builds[] = {
        {"first level, duck and egg", 0, Heroes({{0, kDuck}, {2, kEgg}}, -1, -1, 0), {0, 2}},
        {"later level, duck", 0, Heroes({{0, kDuck}}, 2, 5, 31), {0}},
        {"boss level, bluebird with 12 coins", 1, Heroes({{1, kBluebird}}, 2, 4, 4, 12), {1}},
    };
    // The plain GeneratorRun and not HeroRun, whose body empties the slots before building. Here
    // the generator has to find the heroes in the slots and create the players itself.
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        for (const LevelCase& b : builds) {
            gentest::LevelSpec spec = gentest::Spec(7, 1, 0, 1, b.location);
            // Hands the slots' preparation to the build, so the heroes are in place for the
            // level's own spawning.
            spec.setUp = b.setUp;
            if (!gentest::Build(c, spec)) run.Report(std::string(b.name) + ": no generator");
            std::string line = b.name + std::string(":");
            for (int32_t slot : b.slots) {
                // The player is found through the game's own list by slot, since no Make call
                // returned it. Of() also turns away an entry that is not a live player.
                CInstance* p = Of(GetGlobal(var::players_list, slot), kPlayer);
                if (!p) {
                    line += " slot " + std::to_string(slot) + " missing";
                    continue;
                }
                line += " slot " + std::to_string(slot) + " number " + Num(Get(p, var::player_number)) + " lives " +
                        Num(Get(p, var::player_lives)) + "/" + Num(Get(p, var::player_lives_max)) + " gun " +
                        Num(Get(p, var::gun)) + " range " + Num(GetGlobal(var::mp_weapon_range, slot)) +
                        " damage " + Num(GetGlobal(var::mp_give_damage, slot)) + " speed " +
                        Num(Get(p, var::player_speed)) + " held " + (Of(Get(p, var::player_gun), kGun) ? "yes" : "no");
                // An offer is added to the line only when this player owns a dispenser, so the
                // other levels' lines also show that none was made for their heroes.
                for (int32_t id : gameharness::LiveInstances(kHeartOffer))
                    if (CInstance* d = InstanceHash::Find(id); d && script::Eq(Get(d, var::owner), p->id))
                        line += " offer " + Num(Get(d, var::add));
            }
            run.Report(line);
            gentest::Sweep(c);
        }
    };
    // The results agree with the cases that make players directly: the duck has range 0.5 on the
    // first level and 1 later, the egg has damage 2, and the bluebird with 2 of 4 hearts and 12
    // coins is offered 2.
    EXPECT_EQ(run.Go(),
              "first level, duck and egg: slot 0 number 0 lives 5/5 gun 27 range 0.5 damage 1 speed 2 held yes"
              " slot 2 number 2 lives 1/1 gun 25 range 1 damage 2 speed 2 held yes\n"
              "later level, duck: slot 0 number 0 lives 2/5 gun 31 range 1 damage 1 speed 2 held yes\n"
              "boss level, bluebird with 12 coins: slot 1 number 1 lives 2/4 gun 4 range 1 damage 1 speed 2 held yes"
              " offer 2\n");
}

}  // namespace player_hero
