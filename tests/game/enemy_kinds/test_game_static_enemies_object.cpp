// Static enemies: the object's creation, its step, its alarms and its draw,
// made as the room-layout interpreter makes them in a running level, and a
// level built by the real generator with its own pop-up enemies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace static_enemies_object {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kEnemyStatic = staticenemytest::kEnemyStatic;
constexpr int32_t kShadow = staticenemytest::kEnemyStaticShadow;
constexpr int32_t kIceMelting = game::object::o_ice_melting;
constexpr int32_t kJutLightning = game::object::o_jut_lightning;
constexpr int32_t kPinGround = game::object::o_pin_ground;
constexpr int32_t kWormGround = game::object::o_worm_ground;
// A state no script has: the step's own sections run without any state's.
constexpr double kNoState = -1;
constexpr double kLogEntry[5] = {2, 9, 14, 19, 23};

using gametest::Find;

inline std::string TextOf(const ScriptValue& v) {
    if (v.Kind() == kKindString) return v.GetStringText() ? v.GetStringText() : "";
    if (v.Kind() == kKindUnset || v.Kind() == kKindUndefined) return "unset";
    return Num(ScriptValue_ToReal(v));
}
inline std::string Text(CInstance* self, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    script::Read(self, v.slot, *value, element);
    return TextOf(*value);
}
inline std::string ArgsText(int argc, ScriptValue** args) {
    std::string text;
    for (int i = 0; i < argc; ++i) text += (i ? " " : "") + TextOf(*args[i]);
    return text;
}
using gametest::Whole;
using gametest::Near;
inline bool Eq0(double a) { return Near(a, 0); }
inline bool Gt0(double a) { return script::Gt(a, 0); }
// Six digits: frame numbers are kept in single precision.
inline std::string Num6(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", v + 0.0);
    return text;
}

// A running level in which static enemies step at the run's frame-time
// factor too, with a line report and a hook right after the level is entered.
struct ObjectRun : staticenemytest::StaticRun {
    std::function<void(CInstance* controller)> cases;
    // Right before each pop-up enemy's Step, and at its End Step (after
    // every instance's Step of the frame).
    std::function<void(CInstance* enemy)> beforeEnemyStep, atEnemyEndStep;
    explicit ObjectRun(double stepDtr = 1) : staticenemytest::StaticRun(stepDtr) {
        harness.WatchEvent(game::event::o_EnemyStatic_Step_0, [this, held = dtr](CInstance* self, CInstance*) {
            script::SetGlobal(var::dtr, *held);
            if (beforeEnemyStep) beforeEnemyStep(self);
        });
        harness.WatchEvent(game::event::o_Delta_Step_2, [this](CInstance* self, CInstance*) {
            if (self && self->objectIndex == kEnemyStatic && atEnemyEndStep) atEnemyEndStep(self);
        });
        setUp = [this](int32_t, CInstance* c) {
            if (cases) cases(c);
        };
    }
    void Say(const std::string& line) { harness.Report(line); }
    // Calls of a script row, made on any instance, as lines of their arguments.
    std::shared_ptr<std::vector<std::string>> Record(int32_t row) {
        auto calls = std::make_shared<std::vector<std::string>>();
        harness.WatchScript(row, [calls](CInstance*, CInstance*, int argc, ScriptValue** args) {
            calls->push_back(ArgsText(argc, args));
        });
        return calls;
    }
};

// The run's multipliers and the level's numbers as a level sets them.
struct RunValues {
    double mpLives = 1, artLives = 1, mpDamage = 1, lan = 0, chicken = 0;
    void Apply() const {
        SetGlobal(var::mp_enemies_lives, mpLives);
        SetGlobal(var::artefact_mp_enemies_lives, artLives);
        SetGlobal(var::mp_enemies_damage, mpDamage);
        SetGlobal(var::lan_number, lan);
        SetGlobal(var::level_with_chicken, chicken);
    }
};

// ---------------------------------------------------------------------------
// Creation

// Each type writes its own column; the creation turns it into the sprite,
// the depth and the shadow. Made at y 100, so the depth below is y + 4
// (the spike caster's y + 1, and it lies at -2 while hidden).
TEST(StaticEnemyCreate, EachTypeTakesItsColumnOfTheTypeTable) {
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        for (int type = 0; type < 5; ++type) {
            CInstance* e = Find(staticenemytest::Make(c, type, 200, 100));
            if (!e) return run.Say("no enemy");
            CInstance* shadow = Find(Get(e, var::enemy_shadow));
            std::string line = "type " + Text(e, var::enemy_type) + " sprites";
            for (const VariableRefEntry* v : {&var::idle, &var::attack, &var::hit, &var::dead, &var::appear,
                                              &var::disappear, &var::shadow, &var::ice_sprite, &var::show_sprite})
                line += " " + Text(e, *v);
            line += " speeds";
            for (const VariableRefEntry* v : {&var::enemy_img_idle_spd, &var::enemy_img_attack_spd,
                                              &var::enemy_img_appear_spd, &var::enemy_img_disappear_spd})
                line += " " + Text(e, *v);
            line += " offsets";
            for (const VariableRefEntry* v :
                 {&var::alpha_y, &var::mumble_dist, &var::enemy_depth, &var::shadow_y, &var::ice_offest_y})
                line += " " + Text(e, *v);
            line += " fight";
            for (const VariableRefEntry* v :
                 {&var::enemy_lives, &var::touch_attack, &var::enemy_damage, &var::enemy_touch_damage,
                  &var::enemy_knockoff, &var::enemy_knockoff_fade})
                line += " " + Text(e, *v);
            line += " box";
            for (const VariableRefEntry* v : {&var::x1, &var::y1, &var::x2, &var::y2}) line += " " + Text(e, *v);
            line += " sounds " + Text(e, var::sound_attack, 0) + " " + Text(e, var::sound_attack, 1);
            line += " shows " + Text(e, var::sprite_index) + " at " + Text(e, var::depth) + " anim " +
                    Text(e, var::delta_image_speed);
            if (!shadow || shadow->objectIndex != kShadow) {
                line += " no shadow";
            } else {
                line += " shadow " + Text(shadow, var::sprite_index) + " at " + Text(shadow, var::x) + " " +
                        Text(shadow, var::y) + " " + Text(shadow, var::depth);
            }
            run.Say(line);
        }
    };
    // Each type's column: sprites idle, attack, hit, dead, appear, disappear,
    // shadow, ice_sprite, show_sprite; speeds (enemy_img_..._spd) idle,
    // attack, appear, disappear; offsets alpha_y, mumble_dist, enemy_depth,
    // shadow_y, ice_offest_y; fight enemy_lives, touch_attack, enemy_damage,
    // enemy_touch_damage, enemy_knockoff, enemy_knockoff_fade; box x1, y1,
    // x2, y2; sound_attack 0 and 1; then what it shows at what depth and
    // animation speed, and its shadow's sprite, x, y and depth.
    EXPECT_EQ(run.Run(4),
              "type 0 sprites 2153 2153 2154 2155 -1 -1 2156 3100 3350 speeds 0 0 0 0 offsets 0 18 -104 3 4 "
              "fight 1 0 0 0 0 0 box -10 -10 10 10 sounds unset unset shows 2153 at -104 anim 0 "
              "shadow 2156 at 200 103 0\n"
              "type 1 sprites 1736 1737 1738 1739 1740 1741 1742 1743 3359 speeds 0 0.1 0.15 0.15 offsets -1 20 -104 "
              "3 2 fight 3 1 2 1 1.6 0.1 box -6 -15 6 4 sounds 696 703 shows 1736 at -104 anim 0 "
              "shadow 1742 at 200 103 0\n"
              "type 2 sprites 2157 2158 2159 2160 -1 -1 2161 3100 3361 speeds 0.12 0.14 0 0 offsets -3 23 -104 2 3 "
              "fight 6 1 2 1 1.6 0.1 box -7 -14 7 4 sounds unset unset shows 2157 at -104 anim 0.12 "
              "shadow 2161 at 200 102 0\n"
              "type 3 sprites 2162 2163 2164 2165 2166 2167 2168 3100 3362 speeds 0.1 0.1 0.15 0.15 offsets 0 16 -101 "
              "1 3 fight 5 1 1 1 1.6 0.1 box -6 -15 6 4 sounds 708 710 shows 2166 at -2 anim 0 "
              "shadow 2168 at 200 101 0\n"
              "type 4 sprites 2169 2170 2171 2172 -1 -1 2183 3100 3364 speeds 0 0.18 0 0 offsets 0 16 -104 0 4 "
              "fight 13 1 0 1 1.6 0.1 box -8 -12 9 4 sounds unset unset shows 2169 at -104 anim 0 "
              "shadow 2183 at 200 100 0\n");
}

// The enemy's name is the language's text under its number's key, the "b"
// key in language 1; the map here holds each key's own name as its text.
TEST(StaticEnemyCreate, TheNameIsLookedUpUnderTheTypesKeyWithBInLanguageOne) {
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        script::Value map;
        script::ReadGlobal(var::lan_map.slot, *map);
        for (double n : kLogEntry)
            for (const char* suffix : {"", "b"}) {
                const std::string key = "enemy_name_" + Num(n) + suffix;
                script::Value r;
                script::Builtin(c, c, r, builtin::ds_map_replace, map, key.c_str(), ("name of " + key).c_str());
            }
        for (double lan : {0.0, 1.0, 2.0}) {
            RunValues values;
            values.lan = lan;
            values.Apply();
            std::string line = "language " + Num(lan);
            for (int type = 0; type < 5; ++type) {
                CInstance* e = Find(staticenemytest::Make(c, type, 200, 100));
                line += e ? " | " + Text(e, var::show_name) : " | none";
            }
            run.Say(line);
        }
    };
    EXPECT_EQ(run.Run(4),
              "language 0 | name of enemy_name_2 | name of enemy_name_9 | name of enemy_name_14 | name of "
              "enemy_name_19 | name of enemy_name_23\n"
              "language 1 | name of enemy_name_2b | name of enemy_name_9b | name of enemy_name_14b | name of "
              "enemy_name_19b | name of enemy_name_23b\n"
              "language 2 | name of enemy_name_2 | name of enemy_name_9 | name of enemy_name_14 | name of "
              "enemy_name_19 | name of enemy_name_23\n");
}

// Lives take both run multipliers unrounded; points are three a life,
// rounded (halves to the even neighbour), and at least 3; both damages are
// rounded after the damage multiplier.
TEST(StaticEnemyCreate, ScalesLivesUnroundedAndDamageRoundedWithPointsFromLives) {
    struct Case {
        double type, mpLives, artLives, mpDamage;
        double lives, points, damage, touch;
    };
    const Case cases[] = {
        {4, 1.5, 1, 1, 19.5, 58, 0, 1},   // 58.5 goes to the even 58
        {0, 1.5, 1, 1, 1.5, 4, 0, 0},     // 4.5 goes to 4
        {0, 1, 1, 1, 1, 3, 0, 0},         // one life is worth exactly 3
        {0, 0.5, 1, 1, 0.5, 3, 0, 0},     // less than a life is still worth 3
        {2, 1, 2, 1, 12, 36, 2, 1},       // the artefact multiplier counts too
        {4, 1, 0.1, 1, 1.3, 4, 0, 1},     // 3.9 rounds up
        {1, 1, 1, 1.5, 3, 9, 3, 2},       // touch 1.5 goes to the even 2
        {3, 1.2, 1.5, 2.5, 9, 27, 2, 2},  // 2.5 goes to 2
        {2, 1, 1, 0.2, 6, 18, 0, 0},      // 0.4 and 0.2 round to nothing
    };
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        for (const Case& k : cases) {
            RunValues values;
            values.mpLives = k.mpLives, values.artLives = k.artLives, values.mpDamage = k.mpDamage;
            values.Apply();
            CInstance* e = Find(staticenemytest::Make(c, k.type, 200, 100));
            if (!e) return run.Say("no enemy");
            run.Say(Num(Get(e, var::enemy_lives)) + " " + Num(Get(e, var::enemy_points)) + " " +
                    Num(Get(e, var::enemy_damage)) + " " + Num(Get(e, var::enemy_touch_damage)));
        }
    };
    std::string want;
    for (const Case& k : cases)
        want += Num(k.lives) + " " + Num(k.points) + " " + Num(k.damage) + " " + Num(k.touch) + "\n";
    EXPECT_EQ(run.Run(4), want);
}

// The run's seeded stream is seeded from loop, area, level and the level's
// enemy count, which each creation raises by one.
TEST(StaticEnemyCreate, SeedsTheRunsStreamFromTheLevelAndCountsItself) {
    ObjectRun run;
    auto seeds = std::make_shared<std::vector<std::string>>();
    run.harness.WatchScript(game::row::InitiateGenerator,
                            [seeds](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                                if (self && self->objectIndex == kEnemyStatic) seeds->push_back(ArgsText(argc, args));
                            });
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        struct Level {
            double loop, world, level, number, type;
        };
        for (const Level& l : {Level{1, 2, 3, 4, 0}, Level{2, 0, 1, 0, 3}, Level{1, 4, 5, 11, 4}}) {
            SetGlobal(var::loop_number, l.loop);
            SetGlobal(var::world_number, l.world);
            SetGlobal(var::level_number, l.level);
            SetGlobal(var::enemy_number, l.number);
            for (int n = 0; n < 2; ++n) {
                seeds->clear();
                staticenemytest::Make(c, l.type, 200, 100);
                std::string line = "seed";
                for (const std::string& s : *seeds) line += " " + s;
                run.Say(line + " count " + Num(GetGlobal(var::enemy_number)));
            }
        }
    };
    EXPECT_EQ(run.Run(4),
              "seed 14183 count 5\nseed 15178 count 6\n"
              "seed 20001 count 1\nseed 20996 count 2\n"
              "seed 21350 count 12\nseed 22345 count 13\n");
}

// What creation itself starts every type with, whatever the table says.
TEST(StaticEnemyCreate, StartsEachTypeWithTheObjectsOwnValues) {
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        for (int type = 0; type < 5; ++type) {
            CInstance* e = Find(staticenemytest::Make(c, type, 200, 100));
            if (!e) return run.Say("no enemy");
            std::string line = "type " + Num(type);
            for (const VariableRefEntry* v : {&var::delta_alarms,
                                              &var::pause_started,
                                              &var::state,
                                              &var::state_string,
                                              &var::alive,
                                              &var::hit_frame_first,
                                              &var::die_frame_first,
                                              &var::knockoff_dir,
                                              &var::hit_by_enemy,
                                              &var::hitpoints,
                                              &var::splat_on,
                                              &var::damage_alarm_on,
                                              &var::damage_alarm_start,
                                              &var::damage_alarm_timer,
                                              &var::critical,
                                              &var::killed_by,
                                              &var::invincible,
                                              &var::attack_now,
                                              &var::attack_end,
                                              &var::enemy_dest,
                                              &var::freeze_time,
                                              &var::ice_base,
                                              &var::pl_ability_item})
                line += " " + Text(e, *v);
            line += " alarms " + Text(e, var::delta_alarm, 1) + " " + Text(e, var::delta_alarm, 2);
            run.Say(line);
        }
    };
    const std::string common = " 3 0 540   1 1 1 0 -1 0 1 0 0 0 0 -1 ";
    const std::string rest = " 0 0 -1 0 -4 -1 alarms 0 0\n";
    EXPECT_EQ(run.Run(4), "type 0" + common + "0" + rest + "type 1" + common + "1" + rest + "type 2" + common + "0" +
                              rest + "type 3" + common + "1" + rest + "type 4" + common + "0" + rest);
}

// The companions each type brings, and the values only that type keeps.
TEST(StaticEnemyCreate, EachTypeBringsItsCompanionsAndKeepsItsOwnValues) {
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        for (int type = 0; type < 5; ++type) {
            const size_t from = run.harness.created.size();
            CInstance* e = Find(staticenemytest::Make(c, type, 200, 100));
            if (!e) return run.Say("no enemy");
            std::string line = "type " + Num(type) + " makes";
            for (size_t k = from; k < run.harness.created.size(); ++k) {
                const gameharness::InstanceRecord& made = run.harness.created[k];
                if (made.object != kShadow && made.object != kWormGround && made.object != kJutLightning &&
                    made.object != kPinGround && made.object != game::object::o_ability_critical)
                    continue;
                CInstance* m = Find(made.id);
                if (!m) continue;
                line +=
                    " " + Num(made.object) + "@" + Text(m, var::x) + "," + Text(m, var::y) + "," + Text(m, var::depth);
                if (made.object == kWormGround)
                    line += " sprite " + Text(m, var::sprite_index) +
                            (Near(Get(e, var::addition_ground), made.id) ? " kept" : " lost");
                if (made.object == kJutLightning)
                    line += " limit " + Text(m, var::lightning_sound_limit) +
                            (Near(Get(e, var::lightning), made.id) ? " kept" : " lost");
            }
            const double alarm0 = Get(e, var::delta_alarm, 0);
            if (type == 1) {
                line += " appear " + Text(e, var::make_appear) + " " + Text(e, var::make_disappear) + " alarm0 " +
                        (Whole(alarm0) && alarm0 >= 180 && alarm0 <= 360 ? "3 to 6 s" : Num(alarm0));
            } else if (type == 2) {
                const double frame = Get(e, var::image_index);
                line += " frame " + std::string(Whole(frame) && frame >= 0 && frame <= 3 ? "0 to 3" : Num(frame)) +
                        " can " + Text(e, var::can_attack) + " at " + Text(e, var::attack_x) + "," +
                        Text(e, var::attack_y) + " limit " + Text(e, var::lightning_sound_limit);
            } else if (type == 3) {
                line += " frame " + Text(e, var::image_index) + " hold " + Text(e, var::make_appear) + " " +
                        Text(e, var::make_disappear) + " " + Text(e, var::attack_wait) + " " + Text(e, var::a_dest_x) +
                        " " + Text(e, var::a_dest_y) + " " + Text(e, var::spikes_end_x) + " " +
                        Text(e, var::spikes_end_y) + " " + Text(e, var::attack_in_progress) + " " +
                        Text(e, var::a_dir) + " " + Text(e, var::attack_dist);
            } else if (type == 4) {
                line += " can " + Text(e, var::can_attack) + " spawn " + Text(e, var::spawn_time) + " alarm0 " +
                        (alarm0 >= 180 && alarm0 <= 360 ? "3 to 6 s" : Num(alarm0));
            } else {
                line += " alarm0 " + Num(alarm0);
            }
            run.Say(line);
        }
        // The spawner's first release is not rounded to a step.
        bool fraction = false;
        for (int n = 0; n < 20; ++n) {
            CInstance* e = Find(staticenemytest::Make(c, 4, 300, 100));
            if (e && !Whole(Get(e, var::delta_alarm, 0))) fraction = true;
        }
        run.Say(fraction ? "spawner waits unrounded" : "spawner waits whole steps");
    };
    EXPECT_EQ(run.Run(4),
              "type 0 makes 364@200,103,0 alarm0 0\n"
              "type 1 makes 364@200,103,0 838@200,100,-1 sprite 1744 kept appear 0 0 alarm0 3 to 6 s\n"
              "type 2 makes 364@200,102,0 648@200,88,-999 limit 3 kept frame 0 to 3 can 1 at 200,100 limit 3\n"
              "type 3 makes 364@200,101,0 692@200,100,-1 frame 0 hold 0 0 0 0 0 200 100 0 0 15\n"
              "type 4 makes 364@200,100,0 can 0 spawn 3 alarm0 3 to 6 s\n"
              "spawner waits unrounded\n");
}

// What a person watching sees: every type's animations are 16 by 16 and
// four frames long, no sprite is shared between two types but the common
// ice block, and the emerger's own block melts through seven frames.
TEST(StaticEnemyCreate, EachTypeShowsAnimationsOfItsOwn) {
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        std::map<double, std::set<int>> users;
        const auto size = [c](double sprite) {
            if (!script::Truth(script::BuiltinReal(c, c, builtin::sprite_exists, sprite)))
                return std::string("missing");
            return Num(script::BuiltinReal(c, c, builtin::sprite_get_width, sprite)) + "x" +
                   Num(script::BuiltinReal(c, c, builtin::sprite_get_height, sprite)) + "x" +
                   Num(script::BuiltinReal(c, c, builtin::sprite_get_number, sprite));
        };
        for (int type = 0; type < 5; ++type) {
            CInstance* e = Find(staticenemytest::Make(c, type, 200, 100));
            if (!e) return run.Say("no enemy");
            std::string line = "type " + Num(type) + ":";
            for (const VariableRefEntry* v :
                 {&var::idle, &var::attack, &var::hit, &var::dead, &var::appear, &var::disappear}) {
                const double sprite = Get(e, *v);
                if (sprite < 0) continue;
                users[sprite].insert(type);
                line += " " + size(sprite);
            }
            for (const VariableRefEntry* v : {&var::shadow, &var::show_sprite, &var::ice_sprite})
                users[Get(e, *v)].insert(type);
            line += " ice " + size(Get(e, var::ice_sprite));
            run.Say(line);
        }
        std::string shared;
        for (const auto& entry : users)
            if (entry.second.size() > 1) shared += " " + Num(entry.first);
        run.Say("shared:" + shared + " shards " + size(3093) + " " + size(3094));
    };
    EXPECT_EQ(run.Run(4),
              "type 0: 16x16x4 16x16x4 16x16x4 16x16x4 ice 20x20x7\n"
              "type 1: 16x16x4 16x16x4 16x16x4 16x16x4 16x16x4 16x16x4 ice 20x20x7\n"
              "type 2: 16x16x4 16x16x4 16x16x4 16x16x4 ice 20x20x7\n"
              "type 3: 16x16x4 16x16x4 16x16x4 16x16x4 16x16x4 16x16x4 ice 20x20x7\n"
              "type 4: 16x16x4 16x16x4 16x16x4 16x16x4 ice 20x20x7\n"
              "shared: 3100 shards 10x10x1 7x7x1\n");
}

// In a level with a chicken hero every type but the emerger rolls for its
// first critical mark 0.1 to 6 seconds after it appears, in whole steps.
TEST(StaticEnemyCreate, AChickenLevelArmsTheFirstCriticalRollOfEveryTypeButTheEmerger) {
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        for (double chicken : {0.0, 1.0}) {
            RunValues values;
            values.chicken = chicken;
            values.Apply();
            std::string line = "chicken " + Num(chicken);
            for (int type = 0; type < 5; ++type) {
                std::string seen = "none";
                for (int n = 0; n < 10; ++n) {
                    CInstance* e = Find(staticenemytest::Make(c, type, 200, 100));
                    const double a = e ? Get(e, var::delta_alarm, 2) : -99;
                    const std::string got = Eq0(a) ? "none" : (Whole(a) && a >= 6 && a <= 360 ? "0.1 to 6 s" : Num(a));
                    if (n == 0)
                        seen = got;
                    else if (got != seen)
                        seen = "mixed";
                }
                line += " " + seen;
            }
            run.Say(line);
        }
    };
    EXPECT_EQ(run.Run(4),
              "chicken 0 none none none none none\n"
              "chicken 1 0.1 to 6 s none 0.1 to 6 s 0.1 to 6 s 0.1 to 6 s\n");
}

using enemytest::MakeLogTable;
// Every entry that is not 0, as "row:entry=count".
inline std::string LogCounts(CInstance* c) {
    std::string text = "log";
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t entry = 0; entry < 34; ++entry) {
            const double n = Get(c, var::col_enm, script::Element(row, entry));
            if (!Eq0(n)) text += " " + Num(row) + ":" + Num(entry) + "=" + Num(n);
        }
    return text;
}

// Every pop-up enemy made counts once as met, in its type's entry of the
// whole enemy log; a type number that is none counts nowhere and is given
// no column, but the enemy is made and steps like any other. Before the log
// has its table nothing is counted and nothing stops.
TEST(StaticEnemyCreate, CountsItselfAsMetInItsTypesEntryOfTheEnemyLog) {
    ObjectRun run;
    double odd = -1;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        script::Value none;
        script::Write(c, var::col_enm.slot, *none);
        run.Say(Find(staticenemytest::Make(c, 2, 200, 100)) ? "made without a log" : "none");
        MakeLogTable(c);
        for (int type : {0, 1, 1, 2, 3, 3, 3, 4}) staticenemytest::Make(c, type, 200, 100);
        run.Say(LogCounts(c));
        odd = staticenemytest::Make(c, 7, 260, 100);
        CInstance* e = Find(odd);
        run.Say(LogCounts(c) + (e ? " lives " + Text(e, var::enemy_lives) + " idle " + Text(e, var::idle) : " none"));
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame != 8) return;
        CInstance* e = Find(odd);
        run.Say(e ? "still there, label " + Text(e, var::state_string) : "gone");
    };
    EXPECT_EQ(run.Run(9),
              "made without a log\n"
              "log 0:2=1 0:9=2 0:14=1 0:19=3 0:23=1\n"
              "log 0:2=1 0:9=2 0:14=1 0:19=3 0:23=1 lives 0 idle unset\n"
              "still there, label Idle\n");
}

// ---------------------------------------------------------------------------
// The step

// Paused, the step only holds the enemy and writes the label of its state:
// no state runs, no delta alarm fires, nobody is hurt; the lives are still
// kept from falling below 0. The first unpaused step gives the alarms back.
TEST(StaticEnemyStep, WhilePausedOnlyTheLabelFollowsTheState) {
    ObjectRun run;
    auto attacks = run.Record(game::row::EnemyStaticAttackState);
    auto hits = run.Record(game::row::HitPlayer);
    double emerger = -1, burster = -1;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        CInstance* e = Find(emerger = staticenemytest::Make(c, 1, 300, 100));
        CInstance* b = Find(burster = staticenemytest::Make(c, 0, 200, 100));
        if (!e || !b) return run.Say("no enemy");
        Set(e, var::state, game::row::EnemyStaticAttackState);
        Set(e, var::enemy_lives, -2);
        Set(e, var::delta_alarm, 2, 0);
        Set(b, var::state, kNoState);
        SetGlobal(var::artefact_death, 1, 0);
        SetGlobal(var::paused, 1);
    };
    // The burster kills the player marked by the death artefact on touch.
    run.beforeEnemyStep = [&](CInstance* e) {
        CInstance* p = run.PlayerIn(0);
        if (!p || !Near(e->id, burster)) return;
        Set(p, var::x, 200);
        Set(p, var::y, 103);
        Set(p, var::invincible, 0);
    };
    const std::map<int32_t, double> nextState = {
        {4, game::row::EnemyStaticHitState}, {5, game::row::EnemyStaticDieState}, {6, 7}, {7, kNoState}};
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* e = Find(emerger);
        if (!e || frame < 4 || frame > 9) return;
        run.Say(Num(frame) + ": " + Text(e, var::state_string) + " lives " + Text(e, var::enemy_lives) + " alarm " +
                Text(e, var::delta_alarm, 0) + " appear " + Text(e, var::make_appear) + " attacks " +
                Num(double(attacks->size())) + " hits " + Num(double(hits->size())));
        auto it = nextState.find(frame);
        if (it != nextState.end()) Set(e, var::state, it->second);
        if (frame == 7) SetGlobal(var::paused, 0);
    };
    EXPECT_EQ(run.Run(10),
              "4: Attack lives 0 alarm -1 appear 0 attacks 0 hits 0\n"
              "5: Hit lives 0 alarm -1 appear 0 attacks 0 hits 0\n"
              "6: Die lives 0 alarm -1 appear 0 attacks 0 hits 0\n"
              "7: Die lives 0 alarm -1 appear 0 attacks 0 hits 0\n"
              "8: Die lives 0 alarm 1 appear 0 attacks 0 hits 1\n"
              "9: Die lives 0 alarm 0 appear 1 attacks 0 hits 1\n");
}

// A state that is none of the four leaves the label as it was; each of the
// four names itself (the labels are read while paused, so no state runs).
TEST(StaticEnemyStep, TheLabelNamesTheFourStatesAndKeepsItsTextForAnyOther) {
    ObjectRun run;
    double id = -1;
    const double states[] = {game::row::EnemyStaticIdleState,
                             game::row::EnemyStaticAttackState,
                             game::row::EnemyStaticHitState,
                             game::row::EnemyStaticDieState,
                             544,
                             -3,
                             540.4};
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        id = staticenemytest::Make(c, 2, 200, 100);
        SetGlobal(var::paused, 1);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* e = Find(id);
        const int32_t k = frame - 3;
        if (!e || k < 0 || k > int32_t(std::size(states))) return;
        if (k > 0) run.Say(Num(states[k - 1]) + " " + Text(e, var::state_string));
        if (k < int32_t(std::size(states))) Set(e, var::state, states[k]);
    };
    EXPECT_EQ(run.Run(12), "540 Idle\n541 Attack\n542 Hit\n543 Die\n544 Die\n-3 Die\n540.4 Die\n");
}

// A needle hit asks for 1.4 seconds (84 steps) of rest: the timer starts
// on the next step, falls by the frame-time factor, and the rest ends on
// the step after it has run out.
TEST(StaticEnemyStep, TheNeedleCooldownLastsEightyFourStepsAtAnyFrameFactor) {
    for (double dtr : {1.0, 2.0}) {
        ObjectRun run(dtr);
        double id = -1;
        int32_t asked = 0;
        run.cases = [&](CInstance* c) {
            RunValues{}.Apply();
            CInstance* e = Find(id = staticenemytest::Make(c, 2, 200, 100));
            if (!e) return;
            Set(e, var::state, kNoState);
            // Standing still: no end of an animation moves it on meanwhile.
            Set(e, var::delta_image_speed, 0);
            Set(e, var::damage_alarm_on, 1);
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            CInstance* e = Find(id);
            if (!e || asked < 0) return;
            if (frame == 4)
                run.Say("after one step: start " + Text(e, var::damage_alarm_start) + " timer " +
                        Text(e, var::damage_alarm_timer));
            if (frame > 3 && Eq0(Get(e, var::damage_alarm_on))) {
                run.Say("rest over after " + Num(frame - 3) + " steps, start " + Text(e, var::damage_alarm_start));
                asked = -1;
            }
        };
        const std::string want = dtr < 1.5 ? "after one step: start 1 timer 83\nrest over after 85 steps, start 0\n"
                                           : "after one step: start 1 timer 82\nrest over after 43 steps, start 0\n";
        EXPECT_EQ(run.Run(100), want) << "dtr " << dtr;
    }
}

// A frozen enemy's ice block stays on it, in front of it, and melts
// through frames 0 to 6 over the last three seconds of the freeze. Once
// the freeze has run out outside a stopped hit, nothing thaws: the block
// stays where it was last put.
TEST(StaticEnemyStep, TheIceBlockFollowsAndMeltsOverTheLastThreeSeconds) {
    struct Case {
        double dtr, freeze;
        const char* want;
    };
    const Case cases[] = {
        {1, 180, "freeze 179 block 200 103 -105 frame 0.0388889"},  // 7/180 of a step in
        {2, 180, "freeze 178 block 200 103 -105 frame 0.0777778"},
        {1, 30, "freeze 29 block 200 103 -105 frame 5.87222"},  // 151 of 180 steps melted
        {2, 30, "freeze 28 block 200 103 -105 frame 5.91111"},
        {1, 20, "freeze 19 block 200 103 -105 frame 6"},  // held at the last frame
    };
    for (const Case& k : cases) {
        ObjectRun run(k.dtr);
        double id = -1, block = -1;
        run.cases = [&](CInstance* c) {
            RunValues{}.Apply();
            CInstance* e = Find(id = staticenemytest::Make(c, 2, 200, 100));
            if (!e) return;
            Set(e, var::state, kNoState);
            Set(e, var::freeze_time, k.freeze);
            block = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kIceMelting);
            Set(e, var::ice_base, block);
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            CInstance* e = Find(id);
            CInstance* b = Find(block);
            if (frame != 4 || !e || !b) return;
            run.Say("freeze " + Text(e, var::freeze_time) + " block " + Text(b, var::x) + " " + Text(b, var::y) + " " +
                    Text(b, var::depth) + " frame " + Num6(Get(b, var::image_index)));
        };
        EXPECT_EQ(run.Run(5), std::string(k.want) + "\n") << "dtr " << k.dtr << " freeze " << k.freeze;
    }
    // The freeze runs out with the enemy in no hit: the block is left.
    ObjectRun run;
    double id = -1, block = -1;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        CInstance* e = Find(id = staticenemytest::Make(c, 2, 200, 100));
        if (!e) return;
        Set(e, var::state, kNoState);
        Set(e, var::freeze_time, 1);
        block = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kIceMelting);
        Set(e, var::ice_base, block);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* e = Find(id);
        if (!e) return;
        if (frame == 4) Set(e, var::x, 250);
        if (frame != 7) return;
        CInstance* b = Find(block);
        run.Say("freeze " + Text(e, var::freeze_time) + " block " + (b ? Text(b, var::x) : "gone") + " kept " +
                (Near(Get(e, var::ice_base), block) ? "yes" : "no") + " anim " + Text(e, var::delta_image_speed));
    };
    EXPECT_EQ(run.Run(8), "freeze 0 block 200 kept yes anim 0.12\n");
}

// A block that vanished while the enemy is frozen is no trouble: the freeze
// runs on and the thaw finds nothing to break.
TEST(StaticEnemyStep, AVanishedIceBlockNeitherStopsTheFreezeNorTheThaw) {
    ObjectRun run;
    double id = -1, block = -1;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        CInstance* e = Find(id = staticenemytest::Make(c, 2, 200, 100));
        if (!e) return;
        Set(e, var::state, kNoState);
        Set(e, var::freeze_time, 2);
        block = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kIceMelting);
        Set(e, var::ice_base, block);
        script::BuiltinReal(c, c, builtin::instance_destroy, block);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        CInstance* e = Find(id);
        if (!e) return;
        if (frame == 6) {
            Set(e, var::state, game::row::EnemyStaticHitState);
            Set(e, var::hit_frame_first, 0);
            Set(e, var::delta_image_speed, 0);
        }
        if (frame == 5 || frame == 7)
            run.Say("freeze " + Text(e, var::freeze_time) + " ice " +
                    (Near(Get(e, var::ice_base), block) ? "the gone block" : Text(e, var::ice_base)) + " anim " +
                    Text(e, var::delta_image_speed));
    };
    EXPECT_EQ(run.Run(8), "freeze 0 ice the gone block anim 0.12\nfreeze 0 ice -4 anim 0.15\n");
}

// The thaw comes when a frozen enemy's freeze is over and its hit has been
// left standing still: the animation goes on at 0.15, the block breaks into
// 4 to 6 shards thrown away from the enemy, and the ice-break sound plays
// for the first two thaws only.
TEST(StaticEnemyStep, TheThawBreaksTheBlockIntoShardsAndPlaysTheSoundTwiceAtMost) {
    ObjectRun run;
    run.entrySeed = 1;  // the hit state draws: the level starts from a seed of its own
    auto sounds = run.Record(game::row::PlayNewSound);
    std::vector<double> ids, blocks;
    size_t madeFrom = 0;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        SetGlobal(var::unfreeze_limit, 0);
        // Three that thaw, and three that do not: no hit, a running
        // animation, a freeze not yet over.
        const double setups[6][3] = {{game::row::EnemyStaticHitState, 0, 0},   {game::row::EnemyStaticHitState, 0, 0},
                                     {game::row::EnemyStaticHitState, 0, 0},   {kNoState, 0, 0},
                                     {game::row::EnemyStaticHitState, 0.1, 0}, {game::row::EnemyStaticHitState, 0, 50}};
        for (int k = 0; k < 6; ++k) {
            CInstance* e = Find(staticenemytest::Make(c, 2, 100 + 50 * k, 100));
            if (!e) return run.Say("no enemy");
            ids.push_back(double(e->id));
            Set(e, var::state, setups[k][0]);
            Set(e, var::hit_frame_first, 0);
            Set(e, var::delta_image_speed, setups[k][1]);
            Set(e, var::freeze_time, setups[k][2]);
            const double block = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kIceMelting);
            blocks.push_back(block);
            Set(e, var::ice_base, block);
        }
        sounds->clear();
        madeFrom = run.harness.created.size();
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != 4) return;
        for (size_t k = 0; k < ids.size(); ++k) {
            CInstance* e = Find(ids[k]);
            if (!e) continue;
            const double ex = Get(e, var::x), ey = Get(e, var::y);
            std::string line = Num(double(k)) + ": anim " + Text(e, var::delta_image_speed) + " ice " +
                               (Near(Get(e, var::ice_base), blocks[k]) ? "kept" : Text(e, var::ice_base)) + " block " +
                               (Find(blocks[k]) ? "whole" : "broken");
            int32_t shards = 0;
            bool ok = true;
            for (size_t m = madeFrom; m < run.harness.created.size(); ++m) {
                if (run.harness.created[m].object != game::object::o_smoke) continue;
                CInstance* s = Find(run.harness.created[m].id);
                if (!s) continue;
                const double sx = Get(s, var::xstart), sy = Get(s, var::ystart);
                if (std::fabs(sx - ex) > 10.5 || std::fabs(sy - ey) > 10.5) continue;
                ++shards;
                const double sprite = Get(s, var::sprite_index), spd = Get(s, var::smoke_spd);
                const double away = script::BuiltinReal(c, c, builtin::point_direction, ex, ey, sx, sy);
                // A shard's depth is the one its place gives it as it is made.
                ok = ok && Whole(sx - ex) && Whole(sy - ey) &&
                     (Near(sprite, game::sprite::s_enemy_death_end_snow_smoke_a) ||
                      Near(sprite, game::sprite::s_enemy_death_end_snow_smoke_b)) &&
                     Near(Get(s, var::depth), -sy - 8) && spd >= 0.3 && spd <= 0.6 &&
                     Near(Get(s, var::smoke_dir), away);
            }
            line +=
                " shards " + std::string(shards >= 4 && shards <= 6 ? "4 to 6" : Num(shards)) + (ok ? "" : " wrong");
            run.Say(line);
        }
        std::string played = "sounds";
        for (const std::string& s : *sounds) played += " [" + s + "]";
        run.Say(played + " limit " + Num(GetGlobal(var::unfreeze_limit)));
    };
    EXPECT_EQ(run.Run(5),
              "0: anim 0.15 ice -4 block broken shards 4 to 6\n"
              "1: anim 0.15 ice -4 block broken shards 4 to 6\n"
              "2: anim 0.15 ice -4 block broken shards 4 to 6\n"
              "3: anim 0 ice kept block whole shards 0\n"
              "4: anim 0.1 ice kept block whole shards 0\n"
              "5: anim 0 ice kept block whole shards 0\n"
              "sounds [392 14 -1] [392 14 -1] limit 2\n");
}

// The emerger's ground piece shows the enemy's own frame every step.
TEST(StaticEnemyStep, TheEmergersGroundPieceShowsTheEnemysFrame) {
    ObjectRun run;
    double worm = -1;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        CInstance* w = Find(worm = staticenemytest::Make(c, 1, 200, 100));
        if (!w) return run.Say("no enemy");
        Set(w, var::state, kNoState);
        Set(w, var::image_index, 2);
    };
    // Read at the enemy's End Step: the piece's own animation moves it on
    // between frames, and the enemy sets it back every step.
    int32_t steps = 0;
    run.atEnemyEndStep = [&](CInstance* e) {
        CInstance* w = Find(worm);
        if (!w || e != w) return;
        ++steps;
        CInstance* ground = Find(Get(w, var::addition_ground));
        if (steps == 1) {
            run.Say("enemy " + Text(w, var::image_index) + " ground " +
                    (ground ? Text(ground, var::image_index) : "none"));
            Set(w, var::image_index, 1);
        }
        if (steps == 2) {
            run.Say("enemy " + Text(w, var::image_index) + " ground " +
                    (ground ? Text(ground, var::image_index) : "none"));
            // A ground piece taken away by something else is no trouble.
            if (ground) script::BuiltinReal(w, w, builtin::instance_destroy, double(ground->id));
        }
        if (steps == 4) run.Say("still stepping, label " + Text(w, var::state_string));
    };
    // Before its first End Step the new enemy still animates at 1 a frame: 2 became 3.
    EXPECT_EQ(run.Run(8), "enemy 3 ground 3\nenemy 1 ground 1\nstill stepping, label  \n");
}

// ---------------------------------------------------------------------------
// Touching players

// One case of a player meeting a pop-up enemy at (200, 100): the enemy and
// the player as the case holds them right before each step of the enemy.
struct TouchCase {
    const char* name;
    int type;
    double enemyLives = -1, enemyInvincible = -1;  // -1: as created
    double freeEnemies = 1;
    double deathArtefact = 0, instaDeath = 0;
    double playerState = 0, ability = 1, playerInvincible = 0, playerLives = 1;
    double playerY = 103;  // 103 stands in the enemy's box; 110 meets it with the top 8 pixels only
    const char* want;      // the hits of the enemy's first step
};

// The hits of the enemy's first step, with the ids named, and the shake.
std::string TouchOnce(const TouchCase& k) {
    ObjectRun run;
    double id = -1;
    auto hits = std::make_shared<std::vector<std::string>>();
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        CInstance* e = Find(id = staticenemytest::Make(c, k.type, 200, 100));
        if (!e) return run.Say("no enemy");
        Set(e, var::state, kNoState);
        if (k.enemyLives >= 0) Set(e, var::enemy_lives, k.enemyLives);
        if (k.enemyInvincible >= 0) Set(e, var::invincible, k.enemyInvincible);
        SetGlobal(var::free_enemies, k.freeEnemies);
        SetGlobal(var::artefact_death, k.deathArtefact, 0);
        SetGlobal(var::inv_needle, 0, 0);
    };
    run.beforeEnemyStep = [&](CInstance* e) {
        CInstance* p = run.PlayerIn(0);
        if (!p) return;
        Set(p, var::x, 200);
        Set(p, var::y, k.playerY);
        Set(p, var::state, k.playerState > 0 ? k.playerState : game::row::PlayerMoveState);
        Set(p, var::ability, k.ability);
        Set(p, var::invincible, k.playerInvincible);
        Set(p, var::player_lives, k.playerLives);
        Set(p, var::insta_death, k.instaDeath);
        SetGlobal(var::ss_amp, 0);
        SetGlobal(var::ss_f, 0);
        (void)e;
    };
    run.harness.WatchScript(game::row::HitPlayer, [&](CInstance* self, CInstance* other, int argc, ScriptValue** args) {
        if (!other || !Near(other->id, id) || argc < 9) return;
        CInstance* p = run.PlayerIn(0);
        const auto who = [&](const ScriptValue& v) {
            const double n = ScriptValue_ToReal(v);
            return p && Near(n, p->id) ? std::string("player") : Near(n, id) ? std::string("enemy") : TextOf(v);
        };
        std::string line = who(*args[0]);
        for (int i = 1; i < 5; ++i) line += " " + TextOf(*args[i]);
        line += " by " + who(*args[5]) + " " + (TextOf(*args[6]) == Text(other, var::show_name) ? "named" : "unnamed") +
                " " + (TextOf(*args[7]) == Text(other, var::show_sprite) ? "pictured" : "unpictured") + " from " +
                who(*args[8]);
        hits->push_back(line);
        (void)self;
    });
    // The shake is read as the controller's step begins, before it fades it.
    std::string shake = "";
    run.harness.WatchEvent(game::event::o_MainController_Step_0, [&](CInstance*, CInstance*) {
        if (!hits->empty() && shake.empty())
            shake = " shake " + Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f));
    });
    bool first = true;
    run.atEnemyEndStep = [&](CInstance*) {
        if (!first) return;
        first = false;
        std::string line = "hits";
        for (const std::string& h : *hits) line += " [" + h + "]";
        run.Say(line + shake);
    };
    return run.Run(5);
}

constexpr const char* kNoHit = "hits\n";
constexpr const char* kDeadlyHit = "hits [player 999 2 0.1 90 by enemy named pictured from enemy] shake 3 0.2\n";

// With the death artefact or in insta-death mode a living pop-up enemy
// kills by touch, even before the enemies are let loose and even the
// burster, which has no touch attack; not while it cannot be hurt, except
// the spike caster, and never by the player's top 8 pixels alone.
TEST(StaticEnemyTouch, AMarkedPlayerDiesOnTouchingAnyLivingPopUpEnemy) {
    const TouchCase cases[] = {
        {"burster, artefact, enemies not loose", 0, -1, -1, 0, 1, 0, 0, 1, 0, 1, 103, kDeadlyHit},
        {"burster, insta-death", 0, -1, -1, 0, 0, 1, 0, 1, 0, 1, 103, kDeadlyHit},
        {"burster, no mark, enemies loose", 0, -1, -1, 1, 0, 0, 0, 1, 0, 1, 103, kNoHit},
        {"invincible player", 0, -1, -1, 0, 1, 0, 0, 1, 1, 1, 103, kNoHit},
        {"dead player", 0, -1, -1, 0, 1, 0, 0, 1, 0, 0, 103, kNoHit},
        {"dead enemy", 0, 0, -1, 0, 1, 0, 0, 1, 0, 1, 103, kNoHit},
        {"emerger under ground", 1, -1, -1, 0, 1, 0, 0, 1, 0, 1, 103, kNoHit},
        {"spike caster under ground", 3, -1, -1, 0, 1, 0, 0, 1, 0, 1, 103, kDeadlyHit},
        {"player in its hit state", 2, -1, -1, 0, 1, 0, game::row::PlayerHitState, 1, 0, 1, 103, kDeadlyHit},
        {"top 8 pixels only", 0, -1, -1, 0, 1, 0, 0, 1, 0, 1, 110, kNoHit},
        {"not touching", 0, -1, -1, 0, 1, 0, 0, 1, 0, 1, 140, kNoHit},
    };
    for (const TouchCase& k : cases) EXPECT_EQ(TouchOnce(k), k.want) << k.name;
}

constexpr const char* kTouchHit = "hits [player 1 1.6 0.1 90 by enemy named pictured from enemy] shake 3 0.2\n";

// Once the enemies are loose, the types with a touch attack hurt a moving
// player, or one using a real ability, who stands in them; the spike caster
// hurts even while out of reach of shots, the emerger does not.
TEST(StaticEnemyTouch, TheTouchAttackHurtsMovingPlayersOnceTheEnemiesAreLoose) {
    const TouchCase cases[] = {
        {"emerger up", 1, -1, 0, 1, 0, 0, 0, 1, 0, 1, 103, kTouchHit},
        {"emerger under ground", 1, -1, -1, 1, 0, 0, 0, 1, 0, 1, 103, kNoHit},
        {"spike caster under ground", 3, -1, -1, 1, 0, 0, 0, 1, 0, 1, 103, kTouchHit},
        {"burster", 0, -1, -1, 1, 0, 0, 0, 1, 0, 1, 103, kNoHit},
        {"enemies not loose", 2, -1, -1, 0, 0, 0, 0, 1, 0, 1, 103, kNoHit},
        {"ability state without ability", 2, -1, -1, 1, 0, 0, game::row::PlayerAbilityState, 0, 0, 1, 103, kNoHit},
        {"ability state with ability", 2, -1, -1, 1, 0, 0, game::row::PlayerAbilityState, 1, 0, 1, 103, kTouchHit},
        {"player in its hit state", 2, -1, -1, 1, 0, 0, game::row::PlayerHitState, 1, 0, 1, 103, kNoHit},
        {"player dying", 2, -1, -1, 1, 0, 0, game::row::PlayerDieState, 1, 0, 1, 103, kNoHit},
        {"player winning", 2, -1, -1, 1, 0, 0, game::row::PlayerWinState, 1, 0, 1, 103, kNoHit},
        {"invincible player", 4, -1, -1, 1, 0, 0, 0, 1, 1, 1, 103, kNoHit},
        {"dead spawner", 4, 0, -1, 1, 0, 0, 0, 1, 0, 1, 103, kNoHit},
        {"spawner", 4, -1, -1, 1, 0, 0, 0, 1, 0, 1, 103, kTouchHit},
        {"top 8 pixels only", 4, -1, -1, 1, 0, 0, 0, 1, 0, 1, 110, kNoHit},
    };
    for (const TouchCase& k : cases) EXPECT_EQ(TouchOnce(k), k.want) << k.name;
}

// The touch damage is the type's, scaled at creation by the run's damage.
TEST(StaticEnemyTouch, TheTouchHurtsByTheScaledTouchDamage) {
    ObjectRun run;
    double id = -1;
    auto hits = run.Record(game::row::HitPlayer);
    run.cases = [&](CInstance* c) {
        RunValues values;
        values.mpDamage = 3;
        values.Apply();
        CInstance* e = Find(id = staticenemytest::Make(c, 2, 200, 100));
        if (!e) return run.Say("no enemy");
        Set(e, var::state, kNoState);
        SetGlobal(var::free_enemies, 1);
        SetGlobal(var::artefact_death, 0, 0);
    };
    run.beforeEnemyStep = [&](CInstance*) {
        if (CInstance* p = run.PlayerIn(0)) {
            Set(p, var::x, 200);
            Set(p, var::y, 100);
            Set(p, var::state, game::row::PlayerMoveState);
            Set(p, var::invincible, 0);
            Set(p, var::player_lives, 5);
            Set(p, var::insta_death, 0);
        }
    };
    run.atEnemyEndStep = [&](CInstance*) {
        if (hits->empty()) return;
        const std::string& h = hits->front();
        const size_t from = h.find(' ') + 1;
        run.Say("damage " + h.substr(from, h.find(' ', from) - from));
        hits->clear();
        run.harness.FinishAfterThisFrame();
    };
    EXPECT_EQ(run.Run(6), "damage 3\n");
}

// Needles: every living player who carries them and stands on a living,
// hurtable pop-up enemy once the enemies are loose hurts it by their count,
// without blood, and asks for the rest that keeps more needles off for 1.4
// seconds. Two players hurt it in the same step; a corpse is not needled
// again (it would count a second kill).
TEST(StaticEnemyNeedles, EveryCarrierHurtsItThenTheRestKeepsNeedlesOffAtAnyFrameFactor) {
    for (double dtr : {1.0, 2.0}) {
        ObjectRun run(dtr);
        run.level.players = 2;
        double id = -1;
        int32_t steps = 0;
        auto calls = std::make_shared<std::vector<std::string>>();
        run.cases = [&](CInstance* c) {
            RunValues{}.Apply();
            CInstance* e = Find(id = staticenemytest::Make(c, 2, 200, 100));
            if (!e) return run.Say("no enemy");
            Set(e, var::state, kNoState);
            Set(e, var::delta_image_speed, 0);
            SetGlobal(var::free_enemies, 1);
            SetGlobal(var::inv_needle, 2, 0);
            SetGlobal(var::inv_needle, 3, 1);
            for (int32_t n = 0; n < 2; ++n) SetGlobal(var::artefact_death, 0, n);
        };
        run.beforeEnemyStep = [&](CInstance*) {
            // Invincible players: the jut's own touch would end them.
            for (int32_t slot = 0; slot < 2; ++slot)
                if (CInstance* p = run.PlayerIn(slot)) {
                    Set(p, var::x, 200 + slot);
                    Set(p, var::y, 100);
                    Set(p, var::invincible, 1);
                    Set(p, var::player_lives, 1);
                    Set(p, var::insta_death, 0);
                }
        };
        run.harness.WatchScript(game::row::HitStaticEnemy, [&](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string line = "step " + Num(steps + 1) + ":";
            for (int i = 0; i < argc; ++i) {
                const double n = ScriptValue_ToReal(*args[i]);
                CInstance* p0 = run.PlayerIn(0);
                CInstance* p1 = run.PlayerIn(1);
                line += " " + (i == 0 && Near(n, id)             ? std::string("enemy")
                               : i == 5 && p0 && Near(n, p0->id) ? std::string("player0")
                               : i == 5 && p1 && Near(n, p1->id) ? std::string("player1")
                                                                 : TextOf(*args[i]));
            }
            calls->push_back(line);
        });
        run.atEnemyEndStep = [&](CInstance* e) {
            ++steps;
            if (calls->empty()) return;
            // The players are visited in the engine's instance order.
            std::sort(calls->begin(), calls->end());
            for (const std::string& line : *calls) run.Say(line);
            run.Say(Gt0(Get(e, var::enemy_lives)) ? "lives " + Text(e, var::enemy_lives) : "dead");
            calls->clear();
        };
        // 6 lives less 2 and 3; the next volley kills, and only one player
        // is counted for it, whichever came first.
        const std::string later = dtr < 1.5 ? "step 86: " : "step 44: ";
        const std::string got = run.Run(120);
        EXPECT_EQ(got.substr(0, got.find(later)),
                  "step 1: enemy 2 0 0 1 player0\nstep 1: enemy 3 0 0 1 player1\nlives 1\n")
            << "dtr " << dtr;
        const std::string rest = got.find(later) == std::string::npos ? got : got.substr(got.find(later));
        EXPECT_TRUE(rest == later + "enemy 2 0 0 1 player0\ndead\n" || rest == later + "enemy 3 0 0 1 player1\ndead\n")
            << "dtr " << dtr << ": " << rest;
    }
}

// Nobody needles an enemy before the enemies are loose, one that cannot be
// hurt, a dead one or one resting from needles; nor does a dead player, a
// player without needles or one who does not stand on it.
TEST(StaticEnemyNeedles, NoNeedlesWithoutALivingHurtableEnemyALivingCarrierAndATouch) {
    struct Case {
        const char* name;
        double freeEnemies, type, invincible, lives, resting, playerLives, needles, playerX;
        const char* want;
    };
    const Case cases[] = {
        {"needled", 1, 2, 0, 6, 0, 1, 2, 200, "1 needle"},
        {"burster needled", 1, 0, 0, 1, 0, 1, 2, 200, "1 needle"},
        {"enemies not loose", 0, 2, 0, 6, 0, 1, 2, 200, "0 needles"},
        {"enemy cannot be hurt", 1, 3, 1, 5, 0, 1, 2, 200, "0 needles"},
        {"dead enemy", 1, 2, 0, 0, 0, 1, 2, 200, "0 needles"},
        {"enemy resting from needles", 1, 2, 0, 6, 1, 1, 2, 200, "0 needles"},
        {"dead player", 1, 2, 0, 6, 0, 0, 2, 200, "0 needles"},
        {"no needles", 1, 2, 0, 6, 0, 1, 0, 200, "0 needles"},
        {"not standing on it", 1, 2, 0, 6, 0, 1, 2, 240, "0 needles"},
    };
    for (const Case& k : cases) {
        ObjectRun run;
        double id = -1;
        auto calls = run.Record(game::row::HitStaticEnemy);
        run.cases = [&](CInstance* c) {
            RunValues{}.Apply();
            CInstance* e = Find(id = staticenemytest::Make(c, k.type, 200, 100));
            if (!e) return run.Say("no enemy");
            Set(e, var::state, kNoState);
            Set(e, var::invincible, k.invincible);
            Set(e, var::enemy_lives, k.lives);
            Set(e, var::damage_alarm_on, k.resting);
            Set(e, var::damage_alarm_start, k.resting);
            Set(e, var::damage_alarm_timer, k.resting * 50);
            SetGlobal(var::free_enemies, k.freeEnemies);
            SetGlobal(var::inv_needle, k.needles, 0);
            SetGlobal(var::artefact_death, 0, 0);
        };
        run.beforeEnemyStep = [&](CInstance*) {
            if (CInstance* p = run.PlayerIn(0)) {
                Set(p, var::x, k.playerX);
                Set(p, var::y, 100);
                Set(p, var::invincible, 1);
                Set(p, var::player_lives, k.playerLives);
                Set(p, var::insta_death, 0);
            }
        };
        bool first = true;
        run.atEnemyEndStep = [&](CInstance*) {
            if (!first) return;
            first = false;
            run.Say(Num(double(calls->size())) + (calls->size() == 1 ? " needle" : " needles"));
        };
        EXPECT_EQ(run.Run(5), std::string(k.want) + "\n") << k.name;
    }
}

// ---------------------------------------------------------------------------
// Alarms

// The End Step counts the first three delta alarms: alarm 0 lets the type
// act again (the emerger comes up, the lightning caster may strike, the
// spawner may release unless the level is over), alarm 1 ends the lightning
// caster's strike, alarm 2 rolls for a critical mark and rolls again later;
// a fourth alarm is never counted.
TEST(StaticEnemyAlarms, TheThreeAlarmsFireThroughTheCountdownByType) {
    struct Case {
        int type;
        double levelEnd;
        const char* want;
    };
    const Case cases[] = {
        {0, 0, "type 0: appear unset can unset end 0 next roll 3 to 5 s alarm3 1"},
        {1, 0, "type 1: appear 1 can unset end 0 next roll 3 to 5 s alarm3 1"},
        {2, 0, "type 2: appear unset can 1 end 1 next roll 3 to 5 s alarm3 1"},
        {3, 0, "type 3: appear 0 can unset end 0 next roll 3 to 5 s alarm3 1"},
        {4, 0, "type 4: appear unset can 1 end 0 next roll 3 to 5 s alarm3 1"},
        {4, 1, "type 4: appear unset can 0 end 0 next roll 3 to 5 s alarm3 1"},
    };
    for (const Case& k : cases) {
        ObjectRun run;
        double id = -1;
        run.cases = [&](CInstance* c) {
            RunValues{}.Apply();
            CInstance* e = Find(id = staticenemytest::Make(c, k.type, 200, 100));
            if (!e) return run.Say("no enemy");
            Set(e, var::state, kNoState);
            if (k.type == 2 || k.type == 4) Set(e, var::can_attack, 0);
            for (int32_t n = 0; n < 4; ++n) Set(e, var::delta_alarm, 1, n);
            SetGlobal(var::levelend, k.levelEnd);
        };
        run.beforeStep = [&](int32_t frame, CInstance*) {
            CInstance* e = Find(id);
            if (frame != 4 || !e) return;
            const double roll = Get(e, var::delta_alarm, 2);
            run.Say("type " + Num(k.type) + ": appear " + Text(e, var::make_appear) + " can " +
                    Text(e, var::can_attack) + " end " + Text(e, var::attack_end) + " next roll " +
                    (Whole(roll) && roll >= 180 && roll <= 300 ? "3 to 5 s" : Num(roll)) + " alarm3 " +
                    Text(e, var::delta_alarm, 3));
        };
        EXPECT_EQ(run.Run(5), std::string(k.want) + "\n");
    }
}

// The critical roll, called as its alarm calls it: a dead enemy rolls no
// more; a living one rolls again in 3 to 5 seconds, and unless it is marked
// already wins a mark over its head with a chance of 20 %.
TEST(StaticEnemyAlarms, TheCriticalRollMarksOneInFiveAndOnlyLivingUnmarkedEnemies) {
    ObjectRun run;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        CInstance* e = Find(staticenemytest::Make(c, 0, 200, 100));
        if (!e) return run.Say("no enemy");
        const auto marks = [&] { return gameharness::LiveInstances(game::object::o_ability_critical).size(); };
        const auto roll = [&] { script::ScriptReal(e, e, game::row::EnemyStaticAlarm2); };
        Set(e, var::enemy_lives, 0);
        Set(e, var::delta_alarm, 0, 2);
        roll();
        run.Say("dead: next " + Text(e, var::delta_alarm, 2) + " marks " + Num(double(marks())));
        Set(e, var::enemy_lives, 1);
        Set(e, var::critical, 1);
        roll();
        const double next = Get(e, var::delta_alarm, 2);
        run.Say(std::string("marked: next ") + (Whole(next) && next >= 180 && next <= 300 ? "3 to 5 s" : Num(next)) +
                " marks " + Num(double(marks())));
        int won = 0;
        std::string first;
        for (int n = 0; n < 1000; ++n) {
            Set(e, var::critical, 0);
            roll();
            if (Eq0(Get(e, var::critical))) continue;
            ++won;
            const double mark = Get(e, var::pl_ability_item);
            CInstance* m = Find(mark);
            if (first.empty() && m)
                first = "mark at " + Text(m, var::x) + " " + Text(m, var::y) + " " + Text(m, var::depth) + " owner " +
                        (Near(Get(m, var::owner), e->id) ? "the enemy" : Text(m, var::owner));
            if (m) script::BuiltinReal(c, c, builtin::instance_destroy, mark);
        }
        run.Say(first);
        run.Say(won >= 150 && won <= 250 ? "about one in five" : "won " + Num(won) + " of 1000");
    };
    EXPECT_EQ(run.Run(4),
              "dead: next 0 marks 0\nmarked: next 3 to 5 s marks 0\nmark at 200 81 -104 owner the enemy\n"
              "about one in five\n");
}

// ---------------------------------------------------------------------------
// Draw

// A frozen enemy is drawn through the freeze shader, except while it dies
// and on the first frame of a hit; every other enemy plainly. A sprite that
// does not exist draws nothing and stops nothing.
TEST(StaticEnemyDraw, AFrozenEnemyIsDrawnThroughTheFreezeShaderButNotDyingOrOnAHitsFirstFrame) {
    struct Case {
        double freeze, state, frame;
        const char* want;
    };
    const Case cases[] = {
        {0, kNoState, 0, "plain"},
        {30, kNoState, 0, "frozen"},
        {30, game::row::EnemyStaticDieState, 1, "plain"},
        {30, game::row::EnemyStaticHitState, 0, "plain"},
        {30, game::row::EnemyStaticHitState, 0.5, "plain"},
        {30, game::row::EnemyStaticHitState, 1, "frozen"},
        {30, game::row::EnemyStaticHitState, 2, "frozen"},
        {0, game::row::EnemyStaticHitState, 2, "plain"},
    };
    ObjectRun run;
    std::vector<double> ids;
    double missing = -1;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        for (size_t k = 0; k < std::size(cases); ++k) {
            CInstance* e = Find(staticenemytest::Make(c, 2, 40 + 40 * double(k), 100));
            if (!e) return run.Say("no enemy");
            ids.push_back(double(e->id));
            Set(e, var::state, cases[k].state);
            Set(e, var::hit_frame_first, 0);
            Set(e, var::die_frame_first, 0);
            Set(e, var::freeze_time, cases[k].freeze);
            Set(e, var::image_index, cases[k].frame);
            Set(e, var::delta_image_speed, 0);
            Set(e, var::image_speed, 0);
        }
        CInstance* e = Find(missing = staticenemytest::Make(c, 0, 40, 200));
        if (e) {
            Set(e, var::state, kNoState);
            Set(e, var::sprite_index, -1);
        }
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame != 5) return;
        for (size_t k = 0; k < ids.size(); ++k) {
            std::string seen;
            for (const gameharness::DrawCall& d : run.harness.draws) {
                if (d.frame != 4 || !Near(d.instance, ids[k]) || d.function != "draw_self") continue;
                seen += seen.empty() ? "" : " and ";
                seen += Near(d.shader, 0) ? "frozen" : d.shader < 0 ? "plain" : "shader " + Num(d.shader);
            }
            std::string shaders;
            for (const gameharness::BuiltinCall& b : run.harness.shaderCalls)
                if (b.frame == 4 && Near(b.instance, ids[k]))
                    shaders += " " + b.function + (b.numbers.empty() ? "" : " " + Num(b.numbers[0]));
            run.Say(Num(double(k)) + ": " + (seen.empty() ? "not drawn" : seen) + shaders);
        }
        int32_t drawn = 0;
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.frame == 4 && Near(d.instance, missing)) ++drawn;
        run.Say("no sprite: " + Num(drawn) + " draws, " + (Find(missing) ? "still there" : "gone"));
    };
    std::string want;
    for (size_t k = 0; k < std::size(cases); ++k)
        want += Num(double(k)) + ": " + cases[k].want +
                (std::string(cases[k].want) == "frozen" ? " shader_set 0 shader_reset" : "") + "\n";
    want += "no sprite: 0 draws, still there\n";
    EXPECT_EQ(run.Run(6), want);
}

// The shadow draws itself in the area's shadow colour, under its sprite.
TEST(StaticEnemyDraw, TheShadowDrawsItsOwnSprite) {
    ObjectRun run;
    double shadow = -1;
    run.cases = [&](CInstance* c) {
        RunValues{}.Apply();
        CInstance* e = Find(staticenemytest::Make(c, 3, 200, 100));
        if (!e) return run.Say("no enemy");
        Set(e, var::state, kNoState);
        shadow = Get(e, var::enemy_shadow);
    };
    run.beforeStep = [&](int32_t frame, CInstance*) {
        if (frame != 5) return;
        std::string seen;
        for (const gameharness::DrawCall& d : run.harness.draws)
            if (d.frame == 4 && Near(d.instance, shadow) && !d.numbers.empty())
                seen += " " + d.function + " " + Num(d.numbers[0]) + " alpha " + Num(d.numbers.back());
        run.Say("shadow" + seen);
    };
    EXPECT_EQ(run.Run(6), "shadow draw_sprite_ext 2168 alpha 0.5\n");
}

// ---------------------------------------------------------------------------
// Levels the generator builds

// The pop-up enemies of levels that the real generator and its room-layout
// interpreter build: each takes the type the generator named (the burster in
// every area, the area's own type in areas 1 to 4), is counted and seeded in
// the level's enemy order like every enemy, stands ready in its idle state
// with its shadow and its companions, and collides through the object's own
// box about its origin whatever its sprite.
TEST(StaticEnemyLevels, TheGeneratorsPopUpEnemiesAreMadeReadyWithTheTypeItNamed) {
    gentest::GeneratorRun run;
    auto named = std::make_shared<std::map<int32_t, double>>();
    auto seeds = std::make_shared<std::map<int32_t, double>>();
    auto order = std::make_shared<std::map<int32_t, double>>();
    run.harness.WatchEvent(game::event::o_EnemyStatic_Create_0, [named, order](CInstance* self, CInstance*) {
        (*named)[self->id] = script::GetOf(game::object::o_LevelGenerator, var::enemy_type);
        (*order)[self->id] = GetGlobal(var::enemy_number);
    });
    run.harness.WatchScript(game::row::InitiateGenerator,
                            [seeds](CInstance* self, CInstance*, int argc, ScriptValue** args) {
                                if (self && self->objectIndex == kEnemyStatic && argc > 0)
                                    (*seeds)[self->id] = ScriptValue_ToReal(*args[0]);
                            });
    run.body = [&](CInstance* c) {
        for (double area : {0.0, 1.0, 2.0, 3.0, 4.0}) {
            std::map<double, int32_t> types;
            std::string bad;
            for (double seed : {5150.0, 77.0, 31337.0, 9.0}) {
                named->clear();
                seeds->clear();
                const gentest::LevelSpec spec = gentest::Spec(seed, 1, area, 2);
                if (!gentest::Build(c, spec)) return run.Report("no level");
                for (CInstance* e : gentest::Live(kEnemyStatic)) {
                    const double type = Get(e, var::enemy_type);
                    types[type] += 1;
                    const auto it = named->find(e->id);
                    if (it == named->end() || !Near(it->second, type)) bad += " type " + Num(type) + " not as named";
                    if (!Near(type, 0) && !Near(type, area)) bad += " type " + Num(type) + " in area " + Num(area);
                    const double seedWanted = 10000 + area * 100 + 2 + 995 * (*order)[e->id];
                    if (!Near((*seeds)[e->id], seedWanted)) bad += " seed " + Num((*seeds)[e->id]);
                    CInstance* shadow = Find(Get(e, var::enemy_shadow));
                    const bool hidden = Near(type, 3);
                    if (!Near(Get(e, var::state), game::row::EnemyStaticIdleState) || !shadow ||
                        !Near(Get(shadow, var::sprite_index), Get(e, var::shadow)) ||
                        !Near(Get(e, var::sprite_index), Get(e, hidden ? var::appear : var::idle)) ||
                        !Gt0(Get(e, var::enemy_lives)) ||
                        !Near(Get(e, var::depth), hidden ? -2 : Get(e, var::enemy_depth)))
                        bad += " enemy of type " + Num(type) + " not ready";
                    if (Near(type, 1) && !Find(Get(e, var::addition_ground))) bad += " no ground piece";
                    if (Near(type, 2) && !Find(Get(e, var::lightning))) bad += " no lightning";
                    const double x = Get(e, var::x), y = Get(e, var::y);
                    const std::string box = Num(Get(e, var::bbox_left) - x) + " " + Num(Get(e, var::bbox_top) - y) +
                                            " " + Num(Get(e, var::bbox_right) - x) + " " +
                                            Num(Get(e, var::bbox_bottom) - y);
                    if (box != "-9 -13 8 4") bad += " box " + box;
                }
                gentest::Sweep(c);
            }
            std::string line = "area " + Num(area) + ":";
            for (const auto& entry : types) line += " type " + Num(entry.first) + " made";
            run.Report(line + (bad.empty() ? ", all ready" : bad));
        }
    };
    EXPECT_EQ(run.Go(),
              "area 0: type 0 made, all ready\n"
              "area 1: type 0 made type 1 made, all ready\n"
              "area 2: type 0 made type 2 made, all ready\n"
              "area 3: type 0 made type 3 made, all ready\n"
              "area 4: type 0 made type 4 made, all ready\n");
}

}  // namespace static_enemies_object
