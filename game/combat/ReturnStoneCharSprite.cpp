// A hero's stone figure on the main-menu scene, unlocked or locked: the
// built-in heroes from their table, custom heroes from the mods' map.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/CustomHero.h"

namespace return_stone_char_sprite {

// Chooses a stone sprite by hero number and locked flag. Built-in heroes have one table for each
// state, both indexed by the same row, so their order must agree. Custom heroes have a single map
// entry that serves both states.
constexpr game::SpriteIndex kUnlocked[custom_hero::kBuiltInHeroes] = {
    game::sprite::s_duck_stone,    game::sprite::s_platypus_stone, game::sprite::s_bluebird_stone,
    game::sprite::s_chicken_stone, game::sprite::s_parrot_stone,   game::sprite::s_penguin_stone,
    game::sprite::s_seagull_stone, game::sprite::s_egg_stone,      game::sprite::s_enigma_stone,
    game::sprite::s_slacker_stone};
// Only heroes 5 to 9 have locked stones of their own; the rest share hero 7's.
constexpr game::SpriteIndex kLocked[custom_hero::kBuiltInHeroes] = {
    game::sprite::s_duck_stone_locked,    game::sprite::s_duck_stone_locked, game::sprite::s_duck_stone_locked,
    game::sprite::s_duck_stone_locked,    game::sprite::s_duck_stone_locked, game::sprite::s_penguin_stone_locked,
    game::sprite::s_seagull_stone_locked, game::sprite::s_duck_stone_locked, game::sprite::s_enigma_stone_locked,
    game::sprite::s_slacker_stone_locked};
// Stands in for a locked hero with no row. It repeats the sprite that kLocked gives heroes 0 to 4
// and 7, so a new shared picture must be changed in both places.
constexpr game::SpriteIndex kSharedLocked = game::sprite::s_duck_stone_locked;

}  // namespace return_stone_char_sprite

ScriptValue* tsl_Script_ReturnStoneCharSprite(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                              ScriptValue** args) {
    const combat::ReturnStoneCharSpriteParams params(argc, args);
    namespace here = return_stone_char_sprite;
    script::Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0);
    const double skin = params.hero(), locked = params.locked();
    frame.Line(2);
    const double n = custom_hero::BuiltInCount();
    frame.Line(3);
    if (script::Lt(skin, n)) {
        const int32_t row = custom_hero::Row(skin);
        // Only a flag equal to 0 means unlocked; 1, -1 or any other value takes the locked branch.
        if (script::Eq(locked, 0)) {
            if (row >= 0) result->SetReal(here::kUnlocked[row]);
        } else {
            // A number without a row still shows a locked stone here, whereas the unlocked branch
            // leaves the result at 0.
            result->SetReal(row >= 0 ? here::kLocked[row] : here::kSharedLocked);
        }
        return result;
    }
    frame.Line(4);
    // The locked flag plays no part for custom heroes: with ten built-in heroes, hero 13 reads
    // "3_menu" either way, and a missing key returns undefined.
    custom_hero::Lookup(self, other, result, skin - n, "_menu");
    return result;
}
