// The zigzag gun's shot (o_bullet_zigzag) and its trail parts
// (o_bullet_zigzag_part): the shot flies the family's pass to its first
// target, wall or range end; a part only pauses and goes.
#include "game/bullets_zigzag_to_spear_bomb/Pass.h"

namespace zigzag {

// Where the shot stops: at a wall, in front of a boss that takes no damage,
// at its range end.
constexpr family5::Effects kEffects{
    .wall = {game::object::o_bullet_zigzag_hit_wall, 0.3, family5::Turn::Random},
    .bossWall = {game::object::o_bullet_zigzag_hit_wall, 0.3, family5::Turn::Bullet},
    .range = {game::object::o_bullet_zigzag_hit_wall, 0.3, family5::Turn::Random},
};

}  // namespace zigzag

ScriptValue* tsl_Script_BulletZigZagCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletZigZag(CInstance* self, CInstance* other, ScriptValue* result, int,
                                     ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Step(self, other, frame, {zigzag::kEffects});
    return result;
}

ScriptValue* tsl_Script_BulletZigZagPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::PieceCreate(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletZigZagPart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::PieceStep(self, other, frame);
    return result;
}
