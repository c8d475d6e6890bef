// A hero's in-game sprite for one of its ten animations: the built-in heroes
// from their table, custom heroes from the mods' map.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/CustomHero.h"

namespace return_ingame_char_sprite {

// Picks the sprite index for a hero number and an animation kind and returns it through the
// script's result. A hero below the controller's built-in count is read from the constant table,
// any other from the mods' map by a key made of its custom number and a suffix. Both routes pass
// the kind through the same matching step, which falls back to column 0, so an odd kind still
// yields a picture. Table columns and suffixes must therefore stay in one order, with idle first.
constexpr int32_t kKinds = 10;

// Rows by skin, columns by kind: idle, walk, die, hit, slide, jump_ingame,
// idle_sk, walk_sk, slide_sk, jump.
constexpr game::SpriteIndex kSprites[custom_hero::kBuiltInHeroes][kKinds] = {
    {game::sprite::s_duck_idle, game::sprite::s_duck_walk, game::sprite::s_duck_dead, game::sprite::s_duck_hit,
     game::sprite::s_duck_slide, game::sprite::s_duck_jump_ingame, game::sprite::s_duck_idle_sk,
     game::sprite::s_duck_walk_sk, game::sprite::s_duck_slide_sk, game::sprite::s_duck_jump},
    {game::sprite::s_platypus_idle, game::sprite::s_platypus_walk, game::sprite::s_platypus_dead,
     game::sprite::s_platypus_hit, game::sprite::s_platypus_slide, game::sprite::s_platypus_jump_ingame,
     game::sprite::s_platypus_idle_sk, game::sprite::s_platypus_walk_sk, game::sprite::s_platypus_slide_sk,
     game::sprite::s_platypus_jump},
    {game::sprite::s_bluebird_idle, game::sprite::s_bluebird_walk, game::sprite::s_bluebird_dead,
     game::sprite::s_bluebird_hit, game::sprite::s_bluebird_slide, game::sprite::s_bluebird_jump_ingame,
     game::sprite::s_bluebird_idle_sk, game::sprite::s_bluebird_walk_sk, game::sprite::s_bluebird_slide_sk,
     game::sprite::s_bluebird_jump},
    {game::sprite::s_chicken_idle, game::sprite::s_chicken_walk, game::sprite::s_chicken_dead,
     game::sprite::s_chicken_hit, game::sprite::s_chicken_slide, game::sprite::s_chicken_jump_ingame,
     game::sprite::s_chicken_idle_sk, game::sprite::s_chicken_walk_sk, game::sprite::s_chicken_slide_sk,
     game::sprite::s_chicken_jump},
    {game::sprite::s_parrot_idle, game::sprite::s_parrot_walk, game::sprite::s_parrot_dead, game::sprite::s_parrot_hit,
     game::sprite::s_parrot_slide, game::sprite::s_parrot_jump_ingame, game::sprite::s_parrot_idle_sk,
     game::sprite::s_parrot_walk_sk, game::sprite::s_parrot_slide_sk, game::sprite::s_parrot_jump},
    {game::sprite::s_penguin_idle, game::sprite::s_penguin_walk, game::sprite::s_penguin_dead,
     game::sprite::s_penguin_hit, game::sprite::s_penguin_slide, game::sprite::s_penguin_jump_ingame,
     game::sprite::s_penguin_idle_sk, game::sprite::s_penguin_walk_sk, game::sprite::s_penguin_slide_sk,
     game::sprite::s_penguin_jump},
    {game::sprite::s_seagull_idle, game::sprite::s_seagull_walk, game::sprite::s_seagull_dead,
     game::sprite::s_seagull_hit, game::sprite::s_seagull_slide, game::sprite::s_seagull_jump_ingame,
     game::sprite::s_seagull_idle_sk, game::sprite::s_seagull_walk_sk, game::sprite::s_seagull_slide_sk,
     game::sprite::s_seagull_jump},
    {game::sprite::s_egg_idle, game::sprite::s_egg_walk, game::sprite::s_egg_dead, game::sprite::s_egg_hit,
     game::sprite::s_egg_slide, game::sprite::s_egg_jump_ingame, game::sprite::s_egg_idle_sk,
     game::sprite::s_egg_walk_sk, game::sprite::s_egg_slide_sk, game::sprite::s_egg_jump},
    {game::sprite::s_enigma_idle, game::sprite::s_enigma_walk, game::sprite::s_enigma_dead, game::sprite::s_enigma_hit,
     game::sprite::s_enigma_slide, game::sprite::s_enigma_jump_ingame, game::sprite::s_enigma_idle_sk,
     game::sprite::s_enigma_walk_sk, game::sprite::s_enigma_slide_sk, game::sprite::s_enigma_jump},
    {game::sprite::s_slacker_idle, game::sprite::s_slacker_walk, game::sprite::s_slacker_dead,
     game::sprite::s_slacker_hit, game::sprite::s_slacker_slide, game::sprite::s_slacker_jump_ingame,
     game::sprite::s_slacker_idle_sk, game::sprite::s_slacker_walk_sk, game::sprite::s_slacker_slide_sk,
     game::sprite::s_slacker_jump},
};

// Indexed by the same kind as the columns of kSprites, so the order has to match. Kind 5 is
// "_jump_ingame" and kind 9 the separate "_jump"; swapping them would give custom heroes the wrong
// jump while built-in ones stayed right.
constexpr const char* kSuffixes[kKinds] = {"_idle",  "_walk",    "_dead",    "_hit",      "_slide",
                                           "_jump_ingame", "_idle_sk", "_walk_sk", "_slide_sk", "_jump"};

// The kind's column; any other kind is taken as idle.
int32_t Kind(double kind) {
    // The result is always from 0 to 9, which lets the callers index both arrays without a further
    // check.
    for (int32_t k = 0; k < kKinds; ++k)
        if (script::Eq(kind, k)) return k;
    // Column 0 is idle in the table and in the suffixes, so moving idle elsewhere would change
    // this fallback for both sorts of hero.
    return 0;
}

}  // namespace return_ingame_char_sprite

// Hero 1 with kind 4 gives the platypus slide sprite. With ten built-in heroes, hero 11 with kind
// 4 asks the map for "1_slide", and with kind 12 for "1_idle".
ScriptValue* tsl_Script_ReturnIngameCharSprite(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                               ScriptValue** args) {
    const combat::ReturnIngameCharSpriteParams params(argc, args);
    namespace here = return_ingame_char_sprite;
    script::Frame frame(__func__);
    frame.Line(1);
    // Remains the answer only when a hero number under the built-in count matches no table row.
    result->SetReal(0);
    const double skin = params.hero_real(), kind = params.kind();
    frame.Line(2);
    // Read from the controller on each call and used twice below: as the border between the two
    // sources and as the offset of the custom numbers.
    const double n = custom_hero::BuiltInCount();
    frame.Line(3);
    // The border comes from the controller, not from the table's size. If the count were 8, heroes
    // 8 and 9 would skip their own rows and be looked up as custom heroes 0 and 1.
    if (script::Lt(skin, n)) {
        const int32_t row = custom_hero::Row(skin);
        // Only the row needs a test, since Kind never returns a negative column here. A hero
        // number such as -1 or 2.5 has no row and leaves the 0.
        if (row >= 0) result->SetReal(here::kSprites[row][here::Kind(kind)]);
        return result;
    }
    frame.Line(4);
    // Overwrites the 0 with the map's value as it stands, so a mod that supplies no such animation
    // gives undefined; there is no second try with the idle key.
    custom_hero::Lookup(self, other, result, skin - n, here::kSuffixes[here::Kind(kind)]);
    return result;
}
