// The level grid's vocabulary: each tile code, under its own name, and the
// grid's size. The generator also keeps each code in the instance variable
// of that name, which other objects read; its own steps compare with these.
#pragma once
#include <cstdint>


// Fixes the number of every tile code, the level kinds and the grid size at compile time, and
// declares the one function that copies the codes and the size onto an instance. The codes are
// doubles holding whole numbers, which a double keeps exactly, so plain equality works; a double
// cannot be a case label or an array index without a cast. Families sit in separate number blocks
// with gaps between them, and the order inside a block carries meaning wherever codes are reached
// by offset or range, so renumbering one code can break its neighbours.
class CInstance;

namespace generator {

namespace code {
constexpr double t_hole = -1;
// Zero is a real code, so a cell holding 0 is empty and not unset.
constexpr double t_empty = 0;
constexpr double t_floor = 1;
constexpr double t_floor_simple = 2;
constexpr double t_floor_simple1 = 3;
constexpr double t_floor_simple2 = 4;
constexpr double t_floor_simple3 = 5;
constexpr double t_floor_simple4 = 6;
constexpr double t_floor_simple5 = 7;
constexpr double t_floor_simple6 = 8;
constexpr double t_floor_simple7 = 9;
constexpr double t_floor_stone1 = 10;
constexpr double t_floor_stone2 = 11;
constexpr double t_floor_stone3 = 12;
// The sdw codes keep a fixed distance from their plain partners within a family: 11 for simple (2
// to 13, 5 to 16), 7 for stone (10 to 17) and 6 for dirt (22 to 28). It holds only where a partner
// exists: t_floor_dirt4 + 6 is 31, a track code.
constexpr double t_floor_sdw_simple = 13;
constexpr double t_floor_sdw_simple1 = 14;
constexpr double t_floor_sdw_simple2 = 15;
constexpr double t_floor_sdw_simple3 = 16;
constexpr double t_floor_sdw_stone1 = 17;
constexpr double t_floor_sdw_stone2 = 18;
constexpr double t_floor_sdw_special1 = 19;
constexpr double t_floor_sdw_special2 = 20;
constexpr double t_floor_sdw_special3 = 21;
constexpr double t_floor_dirt1 = 22;
constexpr double t_floor_dirt2 = 23;
constexpr double t_floor_dirt3 = 24;
constexpr double t_floor_dirt4 = 25;
constexpr double t_floor_dirt5 = 26;
constexpr double t_floor_dirt6 = 27;
constexpr double t_floor_sdw_dirt1 = 28;
constexpr double t_floor_sdw_dirt2 = 29;
constexpr double t_floor_sdw_dirt3 = 30;
constexpr double t_floor_track_h1 = 31;
constexpr double t_floor_track_h2 = 32;
constexpr double t_floor_track_h3 = 33;
constexpr double t_floor_sdw_track_h1 = 34;
constexpr double t_floor_track_v1 = 35;
constexpr double t_floor_track_v2 = 36;
constexpr double t_floor_track_v3 = 37;
constexpr double t_floor_sdw_track_v1 = 38;
constexpr double t_floor_track_h_dirt = 39;
constexpr double t_floor_sdw_track_h_dirt = 40;
constexpr double t_floor_track_v_dirt = 41;
constexpr double t_floor_sdw_track_v_dirt = 42;
constexpr double t_floor_track_x = 43;
constexpr double t_floor_sdw_track_x = 44;
constexpr double t_floor_track_x_dirt = 45;
constexpr double t_floor_sdw_track_x_dirt = 46;
constexpr double t_wall = 50;
// The numbered walls are 51 plus their number, so t_wall_13 is 64; t_wall itself, 50, lies just
// before them.
constexpr double t_wall_00 = 51;
constexpr double t_wall_01 = 52;
constexpr double t_wall_02 = 53;
constexpr double t_wall_03 = 54;
constexpr double t_wall_04 = 55;
constexpr double t_wall_05 = 56;
constexpr double t_wall_06 = 57;
constexpr double t_wall_07 = 58;
constexpr double t_wall_08 = 59;
constexpr double t_wall_09 = 60;
constexpr double t_wall_10 = 61;
constexpr double t_wall_11 = 62;
constexpr double t_wall_12 = 63;
constexpr double t_wall_13 = 64;
constexpr double t_wall_bottom_00 = 65;
constexpr double t_wall_bottom_01 = 66;
constexpr double t_wall_bottom_02 = 67;
constexpr double t_wall_bottom_03 = 68;
constexpr double t_wall_bottom_04 = 69;
constexpr double t_wall_bottom_05 = 70;
constexpr double t_wall_special_00 = 71;
constexpr double t_wall_special_01 = 72;
constexpr double t_wall_special_02 = 73;
constexpr double t_wall_special_03 = 74;
constexpr double t_wall_special_04 = 75;
constexpr double t_wall_special_05 = 76;
constexpr double t_wall_anim = 77;
constexpr double t_solid_00 = 100;
constexpr double t_solid_01 = 101;
constexpr double t_solid_02 = 102;
constexpr double t_boulder_wall_left = 110;
constexpr double t_boulder_wall_right = 111;
constexpr double t_boulder_wall_bottom = 112;
constexpr double t_boulder_wall_top = 113;
constexpr double t_destructible_00 = 200;
// A track end is 400 plus its direction (left 0, right 1, bottom 2, top 3), plus 4 for the x kind
// and 8 for dirt: t_floor_track_x_end_bottom_dirt is 400 + 2 + 4 + 8 = 414. The boulder walls use
// the same direction order from 110.
constexpr double t_floor_track_end_left = 400;
constexpr double t_floor_track_end_right = 401;
constexpr double t_floor_track_end_bottom = 402;
constexpr double t_floor_track_end_top = 403;
constexpr double t_floor_track_x_end_left = 404;
constexpr double t_floor_track_x_end_right = 405;
constexpr double t_floor_track_x_end_bottom = 406;
constexpr double t_floor_track_x_end_top = 407;
constexpr double t_floor_track_end_left_dirt = 408;
constexpr double t_floor_track_end_right_dirt = 409;
constexpr double t_floor_track_end_bottom_dirt = 410;
constexpr double t_floor_track_end_top_dirt = 411;
constexpr double t_floor_track_x_end_left_dirt = 412;
constexpr double t_floor_track_x_end_right_dirt = 413;
constexpr double t_floor_track_x_end_bottom_dirt = 414;
constexpr double t_floor_track_x_end_top_dirt = 415;
// The big codes step by ten, 1000 plus 10 times the number, so t_big_07 is 1070 and nine values
// after each stay unused in this table.
constexpr double t_big_00 = 1000;
constexpr double t_big_01 = 1010;
constexpr double t_big_02 = 1020;
constexpr double t_big_03 = 1030;
constexpr double t_big_04 = 1040;
constexpr double t_big_05 = 1050;
constexpr double t_big_06 = 1060;
constexpr double t_big_07 = 1070;
constexpr double t_big_08 = 1080;
constexpr double t_big_09 = 1090;
constexpr double t_big_10 = 1100;
constexpr double t_door = 2000;
}  // namespace code

// level_location: the kinds of level.
constexpr int32_t kAreaLevel = 0;
constexpr int32_t kBossLevel = 1;
// Tint in ShadowTint.h compares level_location with a bare 2 before it looks at world_number, so
// this level kind takes the kLocationTwo colour in every area. Changing the number here would not
// change that test.
constexpr int32_t kShop = 2;
constexpr int32_t kSingleLayout = 3;
// world_number: the area whose tables a level uses.
constexpr int32_t kDungeon = 4;

// Width and height are integers, unlike the codes, so they can serve directly as loop bounds and
// array sizes; together they give 30 * 18 = 540 cells.
constexpr int32_t kGridWidth = 30;
constexpr int32_t kGridHeight = 18;

// The codes into their instance variables, in the order of the table, then
// grid_width and grid_height.
void SetTileCodes(CInstance* self);

}  // namespace generator
