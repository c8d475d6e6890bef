// The fourth gun family's 29 objects and their events: each made as its
// creator makes it, its events performed on it one by one; every event runs
// its one script (the effects the shared pause and animation-end scripts, the
// shadow the shared shadow draw), none is a pre-create (each takes its
// parents' events), and no row of theirs is without code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/common/EventBindingSupport.h"

namespace bullets_family4_events {

using eventbinding::Binding;

const std::vector<Binding>& Bindings() {
    static const std::vector<Binding> bindings = {
        {"o_bullet_dominator", {{"Create_0", "BulletDominatorCreate"}, {"Destroy_0", "BulletDominatorDestroy"}, {"Step_0", "BulletDominator"}}},
        {"o_bullet_daminator_beginning", {{"Create_0", "BulletDominatorEndsCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "BulletDominatorEndsAnimEnd"}}},
        {"o_bullet_daminator_end", {{"Create_0", "BulletDominatorEndsCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "BulletDominatorEndsAnimEnd"}}},
        {"o_bullet_dominator_part", {{"Create_0", "BulletDominatorPartCreate"}, {"Step_0", "BulletDominatorPart"}, {"Draw_0", "BulletDominatorPartDraw"}}},
        {"o_bullet_frostbite", {{"Create_0", "BulletFrostbiteCreate"}, {"Step_0", "BulletFrostbite"}}},
        {"o_bullet_icy", {{"Create_0", "BulletIcyCreate"}, {"Step_0", "BulletIcy"}}},
        {"o_bullet_icy_bounce", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_polar_mg", {{"Create_0", "BulletPolarMGCreate"}, {"Step_0", "BulletPolarMG"}}},
        {"o_bullet_fracture_gun", {{"Create_0", "BulletFractureGunCreate"}, {"Step_0", "BulletFractureGun"}}},
        {"o_bullet_fracture_gun_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_fracture_gun_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_spool", {{"Create_0", "BulletSpoolCreate"}, {"Step_0", "BulletSpool"}, {"Alarm_0", "BulletSpoolAlarm0"}, {"Other_7", "BulletSpoolAnimEnd"}}},
        {"o_bullet_spool_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_spool_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_swarm_gun", {{"Create_0", "BulletSwarmGunCreate"}, {"Step_0", "BulletSwarmGun"}}},
        {"o_bullet_swarm_gun_hit", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_void", {{"Create_0", "BulletVoidCreate"}, {"Step_0", "BulletVoid"}}},
        {"o_bullet_void_part", {{"Create_0", "BulletVoidPartCreate"}, {"Step_0", "BulletVoidPart"}}},
        {"o_bullet_void_bounce", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_void_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_blitz", {{"Create_0", "BulletBlitzCreate"}, {"Step_0", "BulletBlitz"}}},
        {"o_bullet_blitz_part", {{"Create_0", "BulletBlitzPartCreate"}, {"Step_0", "BulletBlitzPart"}}},
        {"o_bullet_blitz_split", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_blitz_hit_ground", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_blitz_hit_wall", {{"Create_0", "PauseCreate"}, {"Step_0", "PauseStep"}, {"Other_7", "AnimationEnd"}}},
        {"o_bullet_magnetic_gun", {{"Create_0", "BulletMagneticGunCreate"}, {"Destroy_0", "BulletMagneticGunDestroy"}, {"Step_0", "BulletMagneticGun"}}},
        {"o_bullet_magnetic_gun_part", {{"Create_0", "BulletMagneticGunPartCreate"}, {"Step_0", "BulletMagneticGunPart"}}},
        {"o_bullet_piranha", {{"Create_0", "BulletPiranhaCreate"}, {"Destroy_0", "BulletPiranhaDestroy"}, {"Step_0", "BulletPiranha"}, {"Alarm_0", "BulletPiranhaAlarm0"}, {"Other_7", "BulletPiranhaEnd"}}},
        {"o_bullet_piranha_shadow", {{"Draw_0", "ShadowColor"}}},
    };
    return bindings;
}

TEST(BulletsFamily4Events, EachObjectsEventsRunTheirOneScript) {
    size_t functions = 0;
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    // Paused, so that no step ends its instance before its later events run.
    const auto paused = [](CInstance*) { script::SetGlobal(game::var::paused, 1); };
    EXPECT_EQ(eventbinding::RunAll(Bindings(), paused), expected);
    EXPECT_EQ(Bindings().size(), 29u);
    EXPECT_EQ(functions, 78u);
}

// The beam's flares play once and stay on their last frame, where an effect
// of the family goes at its animation's end; a pause in between holds both
// where they are (their speed put aside, 0 meanwhile), and they go on at
// their makers' speeds afterwards.
TEST(BulletsFamily4Events, TheFlaresHoldTheirLastFrameWhereAnEffectGoes) {
    namespace var = game::var;
    runstatetest::LevelRun run;
    const int32_t kinds[] = {game::object::o_bullet_daminator_beginning, game::object::o_bullet_daminator_end,
                             game::object::o_bullet_icy_bounce};
    std::vector<double> ids;
    int32_t made = -1;
    run.setUp = [&](int32_t frame, CInstance* c) {
        made = frame;
        for (int32_t kind : kinds)
            ids.push_back(eventbinding::Call(c, "instance_create_depth", {240, 150, 0, double(kind)}));
        script::SetOf(int32_t(ids[2]), var::delta_image_speed, 0.25);  // as the icy shot sets its bounce's
    };
    const auto state = [&] {
        std::string line;
        for (double id : ids) {
            CInstance* i = gametest::Live(id);
            line += i ? " " + std::to_string(int32_t(script::Get(i, var::image_index))) + "@" +
                            std::to_string(script::Get(i, var::delta_image_speed)).substr(0, 4)
                      : " gone";
        }
        return line;
    };
    run.afterStep = [&](int32_t frame, CInstance*) {
        if (made < 0) return;
        if (frame == made + 8) {
            run.harness.Report("paused at" + state());
            script::SetGlobal(var::paused, 1);
        } else if (frame == made + 40) {
            run.harness.Report("still at" + state());
            script::SetGlobal(var::paused, 0);
        } else if (frame == made + 44) {
            run.harness.Report("going on at" + state());
        } else if (frame == made + 90) {
            run.harness.Report("at last" + state());
            run.harness.FinishAfterThisFrame();
        }
    };
    EXPECT_EQ(run.Run(200),
              "paused at 2@0.20 2@0.20 3@0.25\n"
              "still at 2@0.00 2@0.00 3@0.00\n"
              "going on at 3@0.20 3@0.20 gone\n"
              "at last 4@0.00 4@0.00 gone\n");
}

}  // namespace bullets_family4_events
