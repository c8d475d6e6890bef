// One of a hero's nine sounds: the built-in heroes from their table, custom
// heroes from the mods' map; a kind outside 0 to 8 has no sound.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/CustomHero.h"

namespace return_char_sound {

// Turns a hero number and a sound kind into a sound index that the script hands back through its
// result. The kind is first matched to a column, then the controller's count of built-in heroes
// decides the source: below the count the index comes from the constant table, from the count
// upwards it comes from the mods' map under a text key. The result starts at 0 and keeps that
// value on every path that finds nothing to look up. Table columns and key suffixes share one
// numbering, so both must change together.
constexpr int32_t kKinds = 9;

// Rows by skin, columns by kind: hit 1 to 3, die, through a door, out of the
// hatch, landing from the hatch, the join menu's switch and ready.
constexpr game::SoundIndex kSounds[custom_hero::kBuiltInHeroes][kKinds] = {
    {game::sound::snd_duck_hit1, game::sound::snd_duck_hit2, game::sound::snd_duck_hit3, game::sound::snd_duck_die,
     game::sound::snd_duck_enter_through_door, game::sound::snd_duck_jumps_out_hatch,
     game::sound::snd_duck_landing_hatch, game::sound::snd_duck_menu_switch, game::sound::snd_duck_menu_ready},
            {game::sound::snd_platypus_hit1, game::sound::snd_platypus_hit2, game::sound::snd_platypus_hit3,
             game::sound::snd_platypus_die, game::sound::snd_platypus_enter_through_door,
             game::sound::snd_platypus_jumps_out_hatch, game::sound::snd_platypus_landing_hatch,
             game::sound::snd_platypus_menu_switch, game::sound::snd_platypus_menu_ready},
    {game::sound::snd_bluebird_hit1, game::sound::snd_bluebird_hit2, game::sound::snd_bluebird_hit3,
     game::sound::snd_bluebird_die, game::sound::snd_bluebird_enter_through_door,
     game::sound::snd_bluebird_jumps_out_hatch, game::sound::snd_bluebird_landing_hatch,
     game::sound::snd_bluebird_menu_switch, game::sound::snd_bluebird_menu_ready},
            {game::sound::snd_chicken_hit1, game::sound::snd_chicken_hit2, game::sound::snd_chicken_hit3,
             game::sound::snd_chicken_die, game::sound::snd_chicken_enter_through_door,
             game::sound::snd_chicken_jumps_out_hatch, game::sound::snd_chicken_landing_hatch,
             game::sound::snd_chicken_menu_switch, game::sound::snd_chicken_menu_ready},
    {game::sound::snd_parrot_hit1, game::sound::snd_parrot_hit2, game::sound::snd_parrot_hit3,
     game::sound::snd_parrot_die, game::sound::snd_parrot_enter_through_door, game::sound::snd_parrot_jumps_out_hatch,
     game::sound::snd_parrot_landing_hatch, game::sound::snd_parrot_menu_switch, game::sound::snd_parrot_menu_ready},
        {game::sound::snd_penguin_hit1, game::sound::snd_penguin_hit2, game::sound::snd_penguin_hit3,
         game::sound::snd_penguin_die, game::sound::snd_penguin_enter_through_door,
         game::sound::snd_penguin_jumps_out_hatch, game::sound::snd_penguin_landing_hatch,
         game::sound::snd_penguin_menu_switch, game::sound::snd_penguin_menu_ready},
    {game::sound::snd_seagull_hit1, game::sound::snd_seagull_hit2, game::sound::snd_seagull_hit3,
     game::sound::snd_seagull_die, game::sound::snd_seagull_enter_through_door,
     game::sound::snd_seagull_jumps_out_hatch, game::sound::snd_seagull_landing_hatch,
     game::sound::snd_seagull_menu_switch, game::sound::snd_seagull_menu_ready},
     {game::sound::snd_egg_hit1, game::sound::snd_egg_hit2, game::sound::snd_egg_hit3, game::sound::snd_egg_die,
      game::sound::snd_egg_enter_through_door, game::sound::snd_egg_jumps_out_hatch, game::sound::snd_egg_landing_hatch,
      game::sound::snd_egg_menu_switch, game::sound::snd_egg_menu_ready},
    {game::sound::snd_enigma_hit1, game::sound::snd_enigma_hit2, game::sound::snd_enigma_hit3,
     game::sound::snd_enigma_die, game::sound::snd_enigma_enter_through_door, game::sound::snd_enigma_jumps_out_hatch,
     game::sound::snd_enigma_landing_hatch, game::sound::snd_enigma_menu_switch, game::sound::snd_enigma_menu_ready},
     {game::sound::snd_slacker_hit1, game::sound::snd_slacker_hit2, game::sound::snd_slacker_hit3,
      game::sound::snd_slacker_die, game::sound::snd_slacker_enter_through_door,
      game::sound::snd_slacker_jumps_out_hatch, game::sound::snd_slacker_landing_hatch,
      game::sound::snd_slacker_menu_switch, game::sound::snd_slacker_menu_ready},
};

// Map key endings in the same order as the columns of kSounds, since one kind indexes both. A new
// kind needs a higher kKinds, a column in every row and a suffix here; a forgotten entry still
// compiles, leaving a null suffix or a zero sound.
constexpr const char* kSuffixes[kKinds] = {"_snd_hit1",
                                           "_snd_hit2",
                                           "_snd_hit3",
                                           "_snd_die",
                                           "_snd_enter_through_door",
                                           "_snd_jumps_out_hatch",
                                           "_snd_landing_hatch",
                                           "_snd_menu_switch",
                                           "_snd_menu_ready"};

// The kind's column, or -1 for none of 0 to 8.
int32_t Kind(double kind) {
    // Compares with script::Eq because the kind arrives as a script real. The loop bound keeps a
    // returned index inside both arrays.
    for (int32_t k = 0; k < kKinds; ++k)
        if (script::Eq(kind, k)) return k;
    // Unlike a hero's sprite kind, an unknown sound kind gets no fallback, so callers must test
    // for -1 before indexing.
    return -1;
}

}  // namespace return_char_sound

// Hero 3 with kind 3 reads row 3, column 3, the chicken's die sound. With ten built-in heroes,
// hero 12 with kind 3 becomes custom hero 2 and is looked up as "2_snd_die".
ScriptValue* tsl_Script_ReturnCharSound(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                        ScriptValue** args) {
    const combat::ReturnCharSoundParams params(argc, args);
    namespace here = return_char_sound;
    script::Frame frame(__func__);
    frame.Line(1);
    // Set before any branch, so a bad row or kind can simply fall through and still return a
    // number.
    result->SetReal(0);
    const double skin = params.hero();
    // Resolved once ahead of the branch, because the table and the map both need the checked
    // index.
    const int32_t kind = here::Kind(params.kind());
    frame.Line(2);
    const double n = custom_hero::BuiltInCount();
    frame.Line(3);
    // The live count picks the branch, while Row checks against the fixed ten rows. Were the count
    // 12, heroes 10 and 11 would come in here, get row -1 and return 0.
    if (script::Lt(skin, n)) {
        const int32_t row = custom_hero::Row(skin);
        // Both indexes can be -1, for instance for a negative or fractional hero number, so both
        // are tested before the table is read.
        if (row >= 0 && kind >= 0) result->SetReal(here::kSounds[row][kind]);
        return result;
    }
    frame.Line(4);
    // Custom heroes are numbered from 0 after the built-in ones, hence the subtraction. Lookup
    // replaces the 0 in the result with whatever the map holds, so a key that was never filled
    // gives undefined; an unknown kind skips the call and leaves 0.
    if (kind >= 0) custom_hero::Lookup(self, other, result, skin - n, here::kSuffixes[kind]);
    return result;
}
