// The level features' and props' 55 objects: the events each has of its own,
// each running its one script under line 2 of its event function, none a
// pre-create (each takes its parents' events), and a script's result let go
// by the event function. Objects are made in a running level as their
// creators make them (instance_create_depth, nothing set afterwards).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "game/common/EventRows.h"
#include "tests/game/common/EventBindingSupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"

namespace props_catalogue {

using eventbinding::Binding;

const std::vector<Binding>& Bindings() {
    static const std::vector<Binding> bindings = {
        {"o_artefact_bubble", {}},
        {"o_green_pipe1", {}},
        {"o_green_pipe1_puddle", {}},
        {"o_green_pipe2", {}},
        {"o_green_pipe_steps", {}},
        {"o_poop", {}},
        {"o_poop_shadow", {}},
        {"o_swamp_rock_fester_center", {}},
        {"o_swamp_rock_fester_left", {}},
        {"o_swamp_rock_fester_right", {}},
        {"o_swamp_rock_fester_shadow", {}},
        {"o_target", {{"Create_0", "TargetCreate"}, {"Destroy_0", "TargetDestroy"}}},
        {"o_target_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_target_part", {{"Create_0", "TargetPartCreate"}, {"Step_0", "TargetPart"}}},
        {"o_target_controller", {{"Create_0", "TargetControllerCreate"}, {"Alarm_0", "TargetControllerAlarm0"}, {"Step_0", "TargetController"}}},
        {"o_target_broken", {}},
        {"o_eagle_cousin_pm", {{"Create_0", "EagleCousinPMCreate"}, {"Step_0", "EagleCousinPM"}, {"Other_7", "EagleCousinPMEnd"}}},
        {"o_eagle_causin_pm_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_dead_worm", {{"Create_0", "DeadWormCreate"}, {"Step_0", "DeadWorm"}, {"Other_7", "DeadWormEnd"}}},
        {"o_dead_worm_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_dead_worm_bottle", {{"Create_0", "DeadWormBottleCreate"}, {"Destroy_0", "DeadWormBottleDestroy"}}},
        {"o_dead_worm_bottle_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_dead_worm_bottle_part", {{"Create_0", "DeadWormBottlePartCreate"}, {"Step_0", "DeadWormBottlePart"}}},
        {"o_nest", {}},
        {"o_nest_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_nest_chicken", {{"Create_0", "NestChickenCreate"}, {"Step_0", "NestChicken"}, {"Other_7", "NestChickenEnd"}}},
        {"o_nest_chicken_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_tealt", {{"Create_0", "TealtCreate"}, {"Alarm_0", "TealtAlarm0"}, {"Step_0", "Tealt"}, {"Other_7", "TealtEnd"}}},
        {"o_tealt_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_wheelbarrow", {}},
        {"o_wheelbarrow_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_redforest_hole0", {}},
        {"o_redforest_hole1", {}},
        {"o_redforest_hole2", {}},
        {"o_door", {{"Create_0", "DoorCreate"}, {"Alarm_0", "DoorAlarm0"}, {"Step_0", "Door"}, {"Other_7", "DoorEnd"}}},
        {"o_door_shadow", {{"Create_0", "DoorShadowCreate"}}},
        {"o_doors_glow_top", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Draw_0", "DoorDraw"}}},
        {"o_doors_glow_bottom", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Draw_0", "DoorDraw"}}},
        {"o_doors_hidden_rock", {{"Create_0", "DoorsHiddenRockCreate"}, {"Step_0", "DoorsHiddenRock"}}},
        {"o_hidden_door_hint", {}},
        {"o_goldenskull_center", {{"Create_0", "GoldenSkullCenterCreate"}}},
        {"o_goldenskull_wall", {{"Create_0", "GoldenSkullWallCreate"}, {"Step_0", "GoldenSkullWall"}, {"Other_7", "AnimationEnd"}}},
        {"o_goldenskull_ground", {}},
        {"o_hatch", {{"Create_0", "HatchCreate"}, {"Alarm_0", "HatchAlarm0"}, {"Alarm_1", "HatchAlarm1"}, {"Alarm_2", "HatchAlarm2"}, {"Step_0", "HatchStep"}, {"Other_7", "HatchEnd"}}},
        {"o_hatch_light", {{"Draw_0", "HatchLightDraw"}}},
        {"o_free_enemies", {{"Create_0", "FreeEnemiesCreate"}, {"Alarm_0", "FreeEnemiesAlarm0"}, {"Step_0", "PauseStep"}}},
        {"o_training_book_cue", {{"Create_0", "TrainingBookCueCreate"}, {"Step_0", "TrainingBookCue"}, {"Other_7", "AnimationEnd"}}},
        {"o_hidden_door_spark", {{"Create_0", "HiddenDoorSparkCreate"}, {"Alarm_0", "HiddenDoorSparkAlarm0"}, {"Step_0", "PauseStep"}, {"Other_7", "HiddenDoorSparkEnd"}}},
        {"o_hidden_door_spark_run", {{"Create_0", "HiddenDoorSparkRunCreate"}, {"Step_0", "HiddenDoorSparkRun"}}},
        {"o_hidden_door_spark_run2", {{"Create_0", "HiddenDoorSparkRun2Create"}, {"Step_0", "HiddenDoorSparkRun2"}, {"Other_7", "HiddenDoorSparkRun2End"}}},
        {"o_machine", {{"Create_0", "MachineCreate"}, {"Alarm_0", "MachineAlarm0"}, {"Step_0", "Machine"}}},
        {"o_machine_shadow", {{"Draw_0", "ShadowColor"}}},
        {"o_machine_outline", {}},
        {"o_machine_item", {{"Create_0", "MachineItemCreate"}, {"Step_0", "MachineItem"}}},
        {"o_machine_collider", {}},
    };
    return bindings;
}

// Every object has the events the catalogue gives it and no more: no
// pre-create of its own or inherited, its parents' events where it has none of
// its own, and each event runs exactly its one script, with no arguments,
// under line 2 of the event's own function. 77 functions in all.
TEST(PropEventRows, EachObjectsEventsRunTheirOneScriptUnderLineTwoAndItTakesItsParentsEvents) {
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    // A level the generator built, whose generator the doors read as they are made.
    EXPECT_EQ(eventbinding::RunAll(Bindings(), [](CInstance* c) { gentest::Build(c, gentest::Spec(7, 1, 0, 1)); }),
              expected);
    EXPECT_EQ(Bindings().size(), 55u);
    EXPECT_EQ(functions, 77u);
}

// What an event's script returns is let go by the event function: a text
// the script hands back has no holder left once the event is over.
inline script::Value g_text;
inline ScriptValue* ReturnsTheText(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->Assign(*g_text);  // a second holder of the same text
    return result;
}
TEST(PropEventRows, AnEventLetsGoOfWhatItsScriptReturned) {
    runstatetest::LevelRun run;
    int32_t spare = -1;  // a script row no code holds yet
    for (int32_t row = 0; row < int32_t(run.harness.Rows().size()) && spare < 0; ++row)
        if (run.harness.Rows()[size_t(row)].script && !gametest::RowHasCode(row)) spare = row;
    ASSERT_GE(spare, 0);
    run.harness.BindScript(spare, ReturnsTheText);
    run.setUp = [&run, spare](int32_t, CInstance* c) {
        g_text->SetString("a text of its own");
        const int32_t before = g_text->str ? g_text->str->refCount : -1;
        {
            script::Frame frame("a script event");
            event_rows::Run(c, c, frame, spare);
        }
        const int32_t after = g_text->str ? g_text->str->refCount : -1;
        run.harness.Report("holders = " + std::to_string(before) + " before, " + std::to_string(after) + " after");
        g_text.Reset();
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(controllerstep::Lines(run.Run(5))["holders"], "1 before, 1 after");
}

}  // namespace props_catalogue
