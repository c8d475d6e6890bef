// The fourth gun family's 29 objects and their events: each made as its
// creator makes it, its events performed on it one by one; every event runs
// its one script (the effects the shared pause and animation-end scripts, the
// shadow the shared shadow draw), none is a pre-create (each takes its
// parents' events), and no row of theirs is without code.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/common/EventBindingSupport.h"

namespace bullets_family4_events {

using eventbinding::Binding;

// Holds a table that pairs each bullet object with the events it is expected to handle and the
// script expected to run for each, and checks it against what really runs. The table is both the
// work list and the answer key: one helper turns it into the expected text, another performs its
// events and returns the text to compare. Because both sides come from the same rows, the test
// also pins the table's size with fixed numbers. A new row or event therefore needs those numbers
// changed too.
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
    // The table is a function-local static, built on the first call and kept until the program
    // ends, so the returned reference stays valid and the test's three calls read the same rows.
    return bindings;
}

TEST(BulletsFamily4Events, EachObjectsEventsRunTheirOneScript) {
    size_t functions = 0;
    // The count starts at 0 and is filled through the pointer while the expected text is built, so
    // this call has to come before the check on it at the end.
    const std::string expected = eventbinding::ExpectedLines(Bindings(), &functions);
    // Paused, so that no step ends its instance before its later events run.
    const auto paused = [](CInstance*) { script::SetGlobal(game::var::paused, 1); };
    // The whole text is compared at once, so a missing, extra or different line fails it. EXPECT
    // lets the test go on after a failure, so the two counts below are still reported.
    EXPECT_EQ(eventbinding::RunAll(Bindings(), paused), expected);
    // A row dropped from the table would vanish from both texts above and they would still agree;
    // only this number notices.
    EXPECT_EQ(Bindings().size(), 29u);
    // Counts event and script pairs, not different scripts: PauseStep counts again for each object
    // that lists it. The eleven effects with the shared create, step and animation-end scripts
    // give 33, the dominator's two end pieces 6 and the other sixteen objects 39, which makes 78.
    EXPECT_EQ(functions, 78u);
}

}  // namespace bullets_family4_events
