// The pause protocol in the generated game, through the real start-up: the
// pausable effects park at the first Step that sees paused set and come back
// exactly at the first that sees it clear; every object the protocol lists
// has its Create and Step rows bound to the shared scripts.
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/FrameFactorSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace pause_protocol {

using gameharness::GameHarness;
namespace var = game::var;

// Listed in entry order, so Saved prints the pause_ copies in the order State prints delta_alarm,
// and one expected list of values serves for both lines. Swapping two references here would fail
// the comparison even though the pause scripts work.
const VariableRefEntry* const kSaved[12] = {&var::pause_alarm0, &var::pause_alarm1,  &var::pause_alarm2,
                                            &var::pause_alarm3, &var::pause_alarm4,  &var::pause_alarm5,
                                            &var::pause_alarm6, &var::pause_alarm7,  &var::pause_alarm8,
                                            &var::pause_alarm9, &var::pause_alarm10, &var::pause_alarm11};

std::string Num(double d) {
    // Seventeen significant digits are enough to tell any two different doubles apart, so
    // comparing the report strings compares the values exactly. Whole numbers still print short,
    // as 0 or -1, which lets the expected text be written by hand. The longest output, a sign, 17
    // digits, a point and a three-digit exponent, fits in 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", d);
    return text;
}

int32_t Make(const char* object) {
    // Called between frames, with no event running, so there is no self or other to pass. The
    // instance goes to place 0, 0 at depth 0, and the built-in's real result is narrowed to an id,
    // which the tests look up afresh in each frame instead of keeping a pointer.
    return int32_t(script::BuiltinReal(nullptr, nullptr, game::builtin::instance_create_depth, 0.0, 0.0, 0.0,
                                       double(Object_FindIndex(object))));
}

// The parked variables of an instance, one line.
std::string State(CInstance* self) {
    // An instance that no longer exists becomes a word in the report, so the test fails on a
    // readable difference.
    if (!self) return "gone";
    std::string s = "started " + Num(script::Get(self, var::pause_started)) + " alarms";
    for (int32_t i = 0; i < 12; ++i) s += " " + Num(script::Get(self, var::delta_alarm, i));
    // delta_image_speed is the rate that parking sets to 0 and saves; image_speed is what the End
    // Step derives from it as rate times dtr. Printing both shows whether only the park has run or
    // an End Step after it too.
    s += " speed " + Num(script::Get(self, var::delta_image_speed)) + " image " +
         Num(script::Get(self, var::image_speed));
    return s;
}
// The stored copies rather than the live entries. They are worth reading while the instance is
// parked, when every live entry reads -1 and the original values can be seen only here.
std::string Saved(CInstance* self) {
    std::string s = "saved";
    for (const VariableRefEntry* v : kSaved) s += " " + Num(script::Get(self, *v));
    return s + " speed " + Num(script::Get(self, var::pause_image_speed));
}

// What one seed draws: the twelve entries to arm and the animation rate. The expected text is
// built from these same numbers, not from constants.
struct Values {
    double alarms[12];
    double speed;
};

// Seeded random entries (idle, negative, fractional and running ones) round-trip
// through a pause of several frames; no alarm counts down while parked, and
// the value paused holds only matters for being 0 or not.
TEST(GamePause, ParkedValuesComeBackExactlyAfterThePause) {
    // pausedValue is written to the global as it stands, so 2, -1 and 0.5 must park the instance
    // just as 1 does. pauseFrames is how many frames in a row see it set.
    struct Case {
        uint32_t seed;
        double pausedValue;
        int32_t pauseFrames;
    };
    for (const Case c : {Case{11, 1, 1}, Case{12, 1, 3}, Case{13, 2, 2}, Case{14, -1, 1}, Case{15, 0.5, 2}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " paused " + Num(c.pausedValue));
        // The seed fixes the engine's sequence, but the standard leaves the distribution's
        // algorithm to the library, so the drawn reals may differ between toolchains. The test
        // doesn't mind, since its expectations come from whatever was drawn.
        std::mt19937 random(c.seed);
        std::uniform_real_distribution<double> running(0.001, 40.0);
        Values v{};
        for (double& a : v.alarms) {
            const int kind = int(random() % 4);
            // Four kinds of entry: 0, exactly -1, a negative fraction, and a running time between
            // 100 and 140. The -1 matters because it equals the value a parked entry is held at,
            // so it must come back as an ordinary value. Only the chosen branch draws a second
            // number, so adding a kind or reordering the branches changes every later value of the
            // seed.
            a = kind == 0 ? 0.0 : kind == 1 ? -1.0 : kind == 2 ? -running(random) : 100.0 + running(random);
        }
        // The rate lies between 0.000025 and 1 and is never 0, so the 0 it shows while parked
        // always differs from its running value.
        v.speed = running(random) / 40.0;
        std::string running0 = "started 0 alarms";
        std::string parked = "started 1 alarms";
        std::string saved = "saved";
        for (double a : v.alarms) {
            running0 += " " + Num(a);
            parked += " -1";
            saved += " " + Num(a);
        }
        // The End Step multiplies the rate by a dtr of 0, so image_speed can't tell running from
        // parked in this test. The speed field does that.
        running0 += " speed " + Num(v.speed) + " image 0";  // at dt 0 the animation stands too
        parked += " speed 0 image 0";
        saved += " speed " + Num(v.speed);

        GameHarness harness;
        gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
        gametest::KeepTestFrameFactor(harness);
        int32_t spark = -1;
        // The first frame whose Step sees paused clear again. With 3 pause frames it is 5: frames
        // 2, 3 and 4 are paused and frame 5 brings the values back.
        const int32_t resume = 2 + c.pauseFrames;
        harness.beforeFrame = [&](int32_t frame) {
            // dt 0 keeps running entries where they are, so the values compare exactly.
            script::SetGlobal(var::dtr, 0.0);
            // Frame 1 always runs unpaused, so the values are in place on a running instance
            // before the first park. The range is half open: frame 2 is paused, frame resume is
            // not.
            script::SetGlobal(var::paused, frame >= 2 && frame < resume ? c.pausedValue : 0.0);
            if (frame == 1) {
                spark = Make("o_spark");
                CInstance* self = InstanceHash::Find(spark);
                if (!self) return harness.Report("no spark");
                // Counting all twelve entries makes the End Step visit each of them, so an entry
                // that stays put does so because of its value or the dt of 0, not because it was
                // left out of the count.
                script::Set(self, var::delta_alarms, 12);
                for (int32_t i = 0; i < 12; ++i) script::Set(self, var::delta_alarm, v.alarms[i], i);
                script::Set(self, var::delta_image_speed, v.speed);
            }
            if (frame >= 2) {
                CInstance* self = InstanceHash::Find(spark);
                // This runs before the frame's events, so what it reads is the result of the
                // previous frame, hence the label frame - 1.
                harness.Report(std::to_string(frame - 1) + " " + State(self));
                // The last moment at which the instance is still parked: paused has just been
                // cleared, but the Step that puts the values back hasn't run.
                if (frame == resume) harness.Report(Saved(self));
            }
        };
        // The two frames past resume give two reports of the running state, one for the frame that
        // restored it and one for the frame after, so a second park or a late change would show.
        // With 3 pause frames, 7 frames run and the labels go from 1 to 6.
        ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), resume + 2), 0) << harness.output;
        std::string expected = "1 " + running0 + "\n";
        for (int32_t f = 2; f < resume; ++f) expected += std::to_string(f) + " " + parked + "\n";
        // The saved line stands before the report labelled resume because it was written in the
        // same callback as the last parked line.
        expected += saved + "\n" + std::to_string(resume) + " " + running0 + "\n" + std::to_string(resume + 1) + " " +
                    running0 + "\n";
        EXPECT_EQ(harness.report, expected);
    }
}

// The four scripts called directly on one instance: a second park keeps the
// first one's saved values, an un-park of a running instance changes nothing
// (image_speed is still the engine's 1: no End Step has run for it).
TEST(GamePause, RepeatedParkingKeepsTheFirstSavedValues) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
    harness.beforeFrame = [&](int32_t frame) {
        script::SetGlobal(var::dtr, 1.0);
        if (frame != 1) return;
        CInstance* self = InstanceHash::Find(Make("o_run_dust"));
        if (!self) return harness.Report("no dust");
        // Multiples of 1.5, from 0 to 16.5, are exact in binary and all different, so an entry
        // restored to the wrong place would show. delta_alarms isn't set here; the scripts are
        // called directly, before any End Step could count.
        for (int32_t i = 0; i < 12; ++i) script::Set(self, var::delta_alarm, i * 1.5, i);
        script::Set(self, var::delta_image_speed, 0.75);
        // No park has come before this un-park, so the pause_ variables don't hold these values
        // yet. An un-park that didn't check pause_started would overwrite the live entries with
        // them.
        script::ScriptReal(self, self, game::row::UnpauseGame);
        harness.Report("unpause running: " + State(self));
        script::ScriptReal(self, self, game::row::PauseGame);
        // The live entries are already -1 and the rate 0. If this second park saved again, the
        // copies would become -1 and 0 and the real values would be lost.
        script::ScriptReal(self, self, game::row::PauseGame);
        harness.Report("twice: " + State(self));
        harness.Report("twice: " + Saved(self));
        script::ScriptReal(self, self, game::row::UnpauseGame);
        script::ScriptReal(self, self, game::row::UnpauseGame);
        harness.Report("back: " + State(self));
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 2), 0) << harness.output;
    std::string values, parked;
    for (int32_t i = 0; i < 12; ++i) values += " " + Num(i * 1.5), parked += " -1";
    EXPECT_EQ(harness.report, "unpause running: started 0 alarms" + values + " speed 0.75 image 1\n" +
                                  "twice: started 1 alarms" + parked + " speed 0 image 1\n" +
                                  "twice: saved" + values + " speed 0.75\n" +
                                  "back: started 0 alarms" + values + " speed 0.75 image 1\n");
}

// An instance made while the game is paused starts running, parks at its
// first Step, and gets back what was stored at its making; its alarm then
// fires as many End Steps later as it would have without the pause.
TEST(GamePause, AnInstanceMadeDuringThePauseParksAtItsFirstStep) {
    GameHarness harness;
    gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
    int32_t spark = -1;
    harness.beforeFrame = [&](int32_t frame) {
        script::SetGlobal(var::dtr, 1.0);
        // Paused before the instance exists and through frame 2, so the very first Step it runs is
        // a paused one.
        script::SetGlobal(var::paused, frame <= 2 ? 1.0 : 0.0);
        if (frame == 1) {
            spark = Make("o_spark");
            CInstance* self = InstanceHash::Find(spark);
            if (!self) return harness.Report("no spark");
            // Read straight after creation, before any Step: being made during a pause doesn't
            // park an instance by itself.
            harness.Report("made: " + Num(script::Get(self, var::pause_started)));
            script::Set(self, var::delta_alarms, 1);
            // Without a pause, 2.5 at a dtr of 1 takes three End Steps: 1.5, 0.5, 0. Here frames 1
            // and 2 are parked, and frames 3, 4 and 5 give those same three values. The last is 0,
            // not -0.5, because an entry that runs out is set to 0.
            script::Set(self, var::delta_alarm, 2.5, 0);
            script::Set(self, var::delta_image_speed, 0.5);
        } else if (frame >= 2) {
            CInstance* self = InstanceHash::Find(spark);
            harness.Report(std::to_string(frame - 1) + ": " + Num(script::Get(self, var::pause_started)) + " " +
                           Num(script::Get(self, var::delta_alarm, 0)) + " " +
                           Num(script::Get(self, var::image_speed)));
        }
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 6), 0) << harness.output;
    EXPECT_EQ(harness.report,
              "made: 0\n"
              "1: 1 -1 0\n"
              "2: 1 -1 0\n"
              "3: 0 1.5 0.5\n"
              "4: 0 0.5 0.5\n"
              "5: 0 0 0.5\n");
}

// Every object the protocol lists: its rows hold the game's code, its Create
// reaches o_Delta's set-up (twelve idle alarms) where it is the shared one,
// and its Step parks it while paused where that is the shared one.
std::vector<std::string> ListedObjects(const std::string& list) {
    std::vector<std::string> names;
    // Splits on white space. The lists below are adjacent literals that the compiler joins, so
    // each line but a list's last must end in a space, or two names would melt into one.
    std::istringstream words(list);
    for (std::string w; words >> w;) names.push_back(w);
    return names;
}

// Objects whose Create and Step rows are both checked, and which must also come out of their
// Create with twelve idle alarms.
const char* const kBoth =
    "o_ability_bomb o_black_matter_fake_penguin o_black_matter_gun_bullet2_explosion o_black_matter_turnip "
    "o_bullet_azure_ground o_bullet_azure_reduce o_bullet_azure_wall o_bullet_bit_hit_ground o_bullet_bit_hit_wall "
    "o_bullet_blaster_wall o_bullet_blitz_hit_ground o_bullet_blitz_hit_wall o_bullet_blitz_split "
    "o_bullet_fracture_gun_hit_ground o_bullet_fracture_gun_hit_wall o_bullet_golden_gun_hit "
    "o_bullet_harpoon_hit_ground o_bullet_harpoon_hit_wall o_bullet_icy_bounce o_bullet_knife_arbalest_ground "
    "o_bullet_knife_arbalest_wall o_bullet_nail_gun_hit_ground o_bullet_nail_gun_hit_wall o_bullet_pistol_ground "
    "o_bullet_pistol_wall o_bullet_plasma_gun_hit_ground o_bullet_plasma_gun_hit_wall "
    "o_bullet_snowball_cannon_hit_ground o_bullet_snowball_cannon_hit_wall o_bullet_spool_hit_ground "
    "o_bullet_spool_hit_wall o_bullet_swarm_gun_hit o_bullet_swift_hit_ground o_bullet_swift_hit_wall "
    "o_bullet_teeny_tiny_laser_ground o_bullet_teeny_tiny_laser_wall o_bullet_toaster_hit_ground "
    "o_bullet_toaster_hit_wall o_bullet_vengeance_gun_back_hit_ground o_bullet_vengeance_gun_back_hit_wall "
    "o_bullet_vengeance_gun_hit_ground o_bullet_vengeance_gun_hit_wall o_bullet_void_bounce o_bullet_void_hit_ground "
    "o_bullet_wane_hit_ground o_bullet_wane_hit_wall o_bullet_zigzag_hit_ground o_bullet_zigzag_hit_wall "
    "o_bullet_zip_bounce o_bullet_zip_hit_ground o_bullet_zip_hit_wall o_crystal_snail_bullet_wall "
    "o_dart_bullet_hit_wall o_doors_glow_bottom o_doors_glow_top o_dungeon_boss_splash o_duplicate_enemy "
    "o_fake_penguin_bullet_wall o_graveyard_boss_bump o_graveyard_boss_spash o_gun_flash o_gun_tip o_ingame_button "
    "o_jut_explosion o_lump_splash o_moss_projectile_wall o_player_hit o_puffus_bullet_hit o_puffus_bullet_hit_wall "
    "o_railgun_explosion o_rat_bullet_hit_ground o_rat_bullet_hit_wall o_redforest_boss_ashes_smoke "
    "o_rift_boss_ground_hit_back o_rift_boss_ground_hit_front o_rift_boss_projectile_hit_wall o_rift_rain_drop_hit "
    "o_run_dust o_scarlet_bullet_wall o_snowball_spider_bullet_hit_wall o_spark o_spark_slug_bullet_hit_wall "
    "o_spur_bullet_hit o_stack_hit_fx o_teleporter_wormhole o_turnip_bullet_wall";
// Only the Create is checked by name. Whether this object has a Step is looked up in the code
// table later, and that decides if it is expected to park.
const char* const kCreateOnly = "o_redforest_boss_projectile_spark";
// These run a Create of their own, so nothing is asked of their alarms at creation; only the
// Step's parking and restoring is tested.
const char* const kStepOnly =
    "o_ability_critical o_ability_fuser_add_hp o_ability_fuser_x o_ability_iron_wings o_ability_plus_item "
    "o_ability_teddy_glow o_acid_bubble o_black_explsion_lightning o_bullet_daminator_beginning "
    "o_bullet_daminator_end o_bullet_golden_gun_wall o_chest o_crosshair_blue o_crosshair_green o_crosshair_red "
    "o_crosshair_yellow o_driedoutlake_area_column o_driedoutlake_big_2x2_00 o_driedoutlake_big_2x2_01 "
    "o_driedoutlake_big_2x2_02 o_driedoutlake_big_2x2_05 o_driedoutlake_big_3x2_00 o_driedoutlake_big_3x3_00 "
    "o_driedoutlake_big_3x3_01 o_driedoutlake_wall_animal_00 o_dungeon_boss_tail_ground "
    "o_dungeon_doors_area_column_left o_dungeon_doors_area_column_right o_enemy_mumble_bubble o_explosion_fire "
    "o_free_enemies o_graveyard_big_4x2_00 o_graveyard_doors_area1_column o_graveyard_doors_area2_column "
    "o_graveyard_ghost_statue_fire o_graveyard_wall_skeleton o_hidden_door_spark o_hoax_tongue "
    "o_inv_frog_projectile_explode o_inv_frog_projectile_explode_wall o_mud_bubble o_razor_gun_hit_wall "
    "o_redforest_area_column o_redforest_solid_plant_00 o_shop_eyes o_shop_fan o_spawner_egg o_swamp_big_2x2_02 "
    "o_swamp_doors_area_column_left o_swamp_doors_area_column_right o_swamp_log o_tournament_boxes "
    "o_tutorial_eagle_speak o_vomit_bubble";

TEST(GamePause, EveryListedObjectTakesTheSharedCreateAndStep) {
    const std::vector<std::string> both = ListedObjects(kBoth), createOnly = ListedObjects(kCreateOnly),
                                   stepOnly = ListedObjects(kStepOnly);
    // Catches a name dropped from a list, and also a missing space between two literals, which
    // would lower the count by one.
    EXPECT_EQ(both.size() + createOnly.size() + stepOnly.size(), 141u);
    struct Listed {
        std::string name;
        bool create, step;
    };
    std::vector<Listed> listed;
    for (const std::string& o : both) listed.push_back({o, true, true});
    for (const std::string& o : createOnly) listed.push_back({o, true, false});
    for (const std::string& o : stepOnly) listed.push_back({o, false, true});
    for (const Listed& l : listed) {
        if (l.create) {
            EXPECT_TRUE(gametest::RowHasCode(gametest::Row("tsl_Object_" + l.name + "_Create_0"))) << l.name;
        }
        if (l.step) {
            EXPECT_TRUE(gametest::RowHasCode(gametest::Row("tsl_Object_" + l.name + "_Step_0"))) << l.name;
        }
    }

    GameHarness harness;
    gametest::UseGameTable(harness);
    gametest::KeepTestFrameFactor(harness);
    std::vector<int32_t> ids;
    harness.beforeFrame = [&](int32_t frame) {
        script::SetGlobal(var::dtr, 1.0);
        script::SetGlobal(var::paused, frame == 2 ? 1.0 : 0.0);
        if (frame == 1) {
            for (const Listed& l : listed) {
                const int32_t id = Make(l.name.c_str());
                // Stored before the check for a failed creation, so that ids[k] still belongs to
                // listed[k] when an object couldn't be made.
                ids.push_back(id);
                CInstance* self = InstanceHash::Find(id);
                if (!self) {
                    harness.Report(l.name + " not made");
                    continue;
                }
                if (l.create) {
                    // The twelve numbers are joined without separators, so only twelve plain zeros
                    // match; a single -1 anywhere makes the text differ. This is read before any
                    // Step or End Step has touched the entries.
                    std::string made;
                    for (int32_t i = 0; i < 12; ++i) made += Num(script::Get(self, var::delta_alarm, i));
                    if (made != "000000000000" || !script::Eq(script::Get(self, var::pause_started), 0.0))
                        harness.Report(l.name + " made " + made);
                }
                // A marker to follow through the pause. It must read exactly 9 after running
                // frames at a dtr of 1, which holds only while entry 3 lies beyond the object's
                // delta_alarms; an object that counts four or more entries would wear it down.
                script::Set(self, var::delta_alarm, 9, 3);
            }
        }
        if (frame == 3 || frame == 4) {
            // After the paused frame: parked where the Step is the shared one
            // or an own one that holds the pause too; after the next, back.
            for (size_t k = 0; k < listed.size(); ++k) {
                CInstance* self = InstanceHash::Find(ids[k]);
                // Some effects may be over and gone by now, and a vanished instance has no state
                // to compare. One that was never made has already been reported in frame 1.
                if (!self) continue;
                const bool parks =
                    listed[k].step || gametest::RowHasCode(gametest::Row("tsl_Object_" + listed[k].name + "_Step_0"));
                // Frame 2 is the only paused one. Read before frame 3, a parking object shows
                // pause_started 1 and the marker at -1; read before frame 4, it is back to 0 and
                // 9. An object without a Step must show 0 and 9 both times.
                const double expected = parks && frame == 3 ? 1.0 : 0.0;
                const double alarm = parks && frame == 3 ? -1.0 : 9.0;
                if (!script::Eq(script::Get(self, var::pause_started), expected) ||
                    !script::Eq(script::Get(self, var::delta_alarm, 3), alarm))
                    harness.Report(listed[k].name + " frame " + std::to_string(frame) + " " + State(self));
            }
        }
    };
    ASSERT_EQ(harness.RunInChild(gametest::GeneratedDataFile(), 4), 0) << harness.output;
    // Only mismatches are reported, so an empty report means every check passed, and a failure
    // names each object with its full state.
    EXPECT_EQ(harness.report, "");
}

}  // namespace pause_protocol
