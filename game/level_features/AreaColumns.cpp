// The animated columns that stand beside an area's doors: each starts on a
// frame of its own, so that neighbours animate out of step, and sorts with
// the scene by its y. Their step is the shared pausable one (settings). The
// dungeon's two run their events under line 1.
#include "game/LevelFeaturesCalls.h"
#include "game/common/GameScript.h"

ScriptValue* tsl_Script_DoorsAreaColumnCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0.2);
    frame.Line(4);
    Set(self, var::image_index, BuiltinReal(self, other, game::builtin::irandom, 3));
    frame.Line(5);
    Set(self, var::depth, -Get(self, var::y));
    return result;
}

void tsl_Object_o_swamp_doors_area_column_left_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    level_features::DoorsAreaColumnCreate(self, other, r);
}
void tsl_Object_o_swamp_doors_area_column_right_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    level_features::DoorsAreaColumnCreate(self, other, r);
}
void tsl_Object_o_graveyard_doors_area1_column_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    level_features::DoorsAreaColumnCreate(self, other, r);
}
void tsl_Object_o_graveyard_doors_area2_column_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    level_features::DoorsAreaColumnCreate(self, other, r);
}
void tsl_Object_o_redforest_area_column_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    level_features::DoorsAreaColumnCreate(self, other, r);
}
void tsl_Object_o_driedoutlake_area_column_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    script::Value r;
    level_features::DoorsAreaColumnCreate(self, other, r);
}
void tsl_Object_o_dungeon_doors_area_column_left_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    level_features::DoorsAreaColumnCreate(self, other, r);
}
void tsl_Object_o_dungeon_doors_area_column_right_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    script::Value r;
    level_features::DoorsAreaColumnCreate(self, other, r);
}
