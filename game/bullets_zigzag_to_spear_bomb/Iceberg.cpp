// The iceberg's shot (o_bullet_iceberg) and its radius (o_bullet_iceberg_radius):
// the shot flies the family's pass to its first target, wall or range end;
// a radius only pauses and goes, and goes at its animation's end.
#include "game/bullets_zigzag_to_spear_bomb/Pass.h"

// Each handler opens a script frame under its own function name, sets the caller's result to 0 and
// hands the work to the family5 helpers, so the two objects keep no state here. The result must be
// a real object, since it is written before anything else and the same pointer is returned.
ScriptValue* tsl_Script_BulletIcebergCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Create(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletIceberg(CInstance* self, CInstance* other, ScriptValue* result, int,
                                      ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    // The empty braces leave the family's options at their defaults; this shot adds none of its
    // own.
    family5::Step(self, other, frame, {});
    return result;
}

ScriptValue* tsl_Script_BulletIcebergRadiusCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::PieceCreate(self, other, frame);
    return result;
}

ScriptValue* tsl_Script_BulletIcebergRadius(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::PieceStep(self, other, frame);
    return result;
}

// A second way out for the radius: it calls Gone directly, without going through PieceStep.
ScriptValue* tsl_Script_BulletIcebergRadiusEnd(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    family5::Gone(self, other);
    return result;
}

// Issues no drawing calls; it just returns 0 and leaves both instances untouched.
ScriptValue* tsl_Script_BulletIcebergRadiusDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    return result;
}
