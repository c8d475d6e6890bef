// A door's floor shadow takes the look of the door kind the generator is
// placing, by shop and area.
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace level_features::door_shadow_create {

// The shadow sprite, or false where the table has none (the object's stays).
bool ShadowSprite(double kind, bool shop, double world, double& sprite) {
    // Rows are door kinds 0 to 5 and columns are areas 0 to 5, so kind 1 in area 2 gives the red
    // forest's boss shadow. Some cells share a sprite on purpose of the lookup: the rift's
    // next-area cell repeats its next-level shadow, and the secret row differs from the next-level
    // row only in the rift.
    static constexpr game::SpriteIndex kByArea[6][6] = {
        {game::sprite::s_swamp_door_next_shadow, game::sprite::s_graveyard_door_next_shadow,
         game::sprite::s_redforest_door_next_shadow, game::sprite::s_driedoutlake_door_next_shadow,
         game::sprite::s_dungeon_door_next_shadow, game::sprite::s_rift_door_next_shadow},  // next level
        {game::sprite::s_swamp_door_boss_shadow, game::sprite::s_graveyard_door_boss_shadow,
         game::sprite::s_redforest_door_boss_shadow, game::sprite::s_driedoutlake_door_boss_shadow,
         game::sprite::s_dungeon_door_boss_shadow, game::sprite::s_rift_door_boss_shadow},  // boss
        {game::sprite::s_swamp_door_workshop_shadow, game::sprite::s_graveyard_door_workshop_shadow,
         game::sprite::s_redforest_door_workshop_shadow, game::sprite::s_driedoutlake_door_workshop_shadow,
         game::sprite::s_dungeon_door_workshop_shadow, game::sprite::s_rift_door_workshop_shadow},  // workshop
        {game::sprite::s_swamp_door_next_area_shadow, game::sprite::s_graveyard_door_next_area_shadow,
         game::sprite::s_redforest_door_next_area_shadow, game::sprite::s_driedoutlake_door_next_area_shadow,
         game::sprite::s_dungeon_door_next_area_shadow, game::sprite::s_rift_door_next_shadow},  // next area
        {game::sprite::s_graveyard_door_next_area_shadow, game::sprite::s_graveyard_door_next_area_shadow,
         game::sprite::s_graveyard_door_next_area_shadow, game::sprite::s_graveyard_door_next_area_shadow,
         game::sprite::s_graveyard_door_next_area_shadow, game::sprite::s_graveyard_door_next_area_shadow},
        {game::sprite::s_swamp_door_next_shadow, game::sprite::s_graveyard_door_next_shadow,
         game::sprite::s_redforest_door_next_shadow, game::sprite::s_driedoutlake_door_next_shadow,
         game::sprite::s_dungeon_door_next_shadow, game::sprite::s_rift_door_secret_shadow},  // secret
    };
    using script::Eq;
    // The dried-out lake's door and the hidden one look alike everywhere.
    if (Eq(kind, 4)) return sprite = 101, true;
    // The comma expression stores the sprite and then returns true. Kinds 4 and 6 are settled
    // before the shop and area are looked at, so neither changes their result.
    if (Eq(kind, 6)) return sprite = -4, true;
    // The shop replaces only kinds 0 and 1. Any other kind there, such as 2, still takes its
    // shadow from the table by area.
    if (shop && Eq(kind, 0)) return sprite = 573, true;
    if (shop && Eq(kind, 1)) return sprite = 580, true;
    // Kind and area arrive as doubles and are matched against whole numbers instead of being used
    // as indexes, so a value outside 0 to 5 cannot read past the table.
    for (int32_t k = 0; k < 6; ++k) {
        if (!Eq(kind, k)) continue;
        for (int32_t a = 0; a < 6; ++a)
            if (Eq(world, a)) return sprite = kByArea[k][a], true;
    }
    // Reached when the kind or the area matches no entry. The sprite argument has not been
    // written, so the caller must use it only after a true result.
    return false;
}

}  // namespace level_features::door_shadow_create

// Runs as the shadow is created: the inherited event first, then the door kind is copied from the
// generator, then the sprite is chosen from kind, shop and area.
ScriptValue* tsl_Script_DoorShadowCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // The parent's event comes first so that nothing it sets can overwrite the type and sprite
    // chosen below.
    Builtin(self, other, r, game::builtin::event_inherited);
    frame.Line(2);
    // The generator's d_type describes the door being placed at this moment. Copying it into type
    // keeps the shadow's kind when the generator moves on to another door.
    const double kind = GetOf(kLevelGenerator, var::d_type);
    Set(self, var::type, kind);
    frame.Line(3);
    // The 0 is only a starting value. It reaches sprite_index only if ShadowSprite returns true,
    // after having replaced it.
    double sprite = 0;
    if (level_features::door_shadow_create::ShadowSprite(kind, Eq(GetGlobal(var::level_location), 2),
                                                         GetGlobal(var::world_number), sprite))
        Set(self, var::sprite_index, sprite);
    return result;
}
