// The level grid's tile codes written into the generator's instance
// variables of their names, which other objects read.
#include "game/common/TileCodes.h"

#include "game/common/GameScript.h"

namespace generator {

// Copies the level grid's constants from TileCodes.h onto one instance, one write per constant, so
// that objects reading the instance's variables see the same numbers as C++ code comparing with
// generator::code. It reads nothing back and no write depends on another, so a repeated call
// simply restores the same values. Both sides of each line must carry the same name: all the codes
// are plain doubles, so a mismatched pair still compiles and stores a wrong tile. A new code needs
// its constant, its variable entry and a line here, or the two views drift apart.
void SetTileCodes(CInstance* self) {
    using namespace script;
    namespace var = game::var;
    // Stores -1, the one negative code. A reader testing for more than zero puts a hole together
    // with t_empty, while a test for not equal to zero tells them apart.
    Set(self, var::t_hole, code::t_hole);
    Set(self, var::t_empty, code::t_empty);
    Set(self, var::t_floor, code::t_floor);
    // An unnumbered name is a code of its own and does not stand for its numbered variants: this
    // stores 2, while t_floor_simple1 to t_floor_simple7 store 3 to 9, so comparing a cell with
    // t_floor_simple misses all seven.
    Set(self, var::t_floor_simple, code::t_floor_simple);
    Set(self, var::t_floor_simple1, code::t_floor_simple1);
    Set(self, var::t_floor_simple2, code::t_floor_simple2);
    Set(self, var::t_floor_simple3, code::t_floor_simple3);
    Set(self, var::t_floor_simple4, code::t_floor_simple4);
    Set(self, var::t_floor_simple5, code::t_floor_simple5);
    Set(self, var::t_floor_simple6, code::t_floor_simple6);
    Set(self, var::t_floor_simple7, code::t_floor_simple7);
    Set(self, var::t_floor_stone1, code::t_floor_stone1);
    Set(self, var::t_floor_stone2, code::t_floor_stone2);
    Set(self, var::t_floor_stone3, code::t_floor_stone3);
    Set(self, var::t_floor_sdw_simple, code::t_floor_sdw_simple);
    Set(self, var::t_floor_sdw_simple1, code::t_floor_sdw_simple1);
    Set(self, var::t_floor_sdw_simple2, code::t_floor_sdw_simple2);
    Set(self, var::t_floor_sdw_simple3, code::t_floor_sdw_simple3);
    Set(self, var::t_floor_sdw_stone1, code::t_floor_sdw_stone1);
    Set(self, var::t_floor_sdw_stone2, code::t_floor_sdw_stone2);
    Set(self, var::t_floor_sdw_special1, code::t_floor_sdw_special1);
    Set(self, var::t_floor_sdw_special2, code::t_floor_sdw_special2);
    Set(self, var::t_floor_sdw_special3, code::t_floor_sdw_special3);
    Set(self, var::t_floor_dirt1, code::t_floor_dirt1);
    Set(self, var::t_floor_dirt2, code::t_floor_dirt2);
    Set(self, var::t_floor_dirt3, code::t_floor_dirt3);
    Set(self, var::t_floor_dirt4, code::t_floor_dirt4);
    Set(self, var::t_floor_dirt5, code::t_floor_dirt5);
    Set(self, var::t_floor_dirt6, code::t_floor_dirt6);
    Set(self, var::t_floor_sdw_dirt1, code::t_floor_sdw_dirt1);
    Set(self, var::t_floor_sdw_dirt2, code::t_floor_sdw_dirt2);
    Set(self, var::t_floor_sdw_dirt3, code::t_floor_sdw_dirt3);
    // The three plain h codes, 31 to 33, share a single sdw code, 34, so no fixed offset leads
    // from one to the other: h1 + 3 gives 34, but h2 + 3 gives 35, which is t_floor_track_v1. The
    // v codes 35 to 38 are laid out the same way.
    Set(self, var::t_floor_track_h1, code::t_floor_track_h1);
    Set(self, var::t_floor_track_h2, code::t_floor_track_h2);
    Set(self, var::t_floor_track_h3, code::t_floor_track_h3);
    Set(self, var::t_floor_sdw_track_h1, code::t_floor_sdw_track_h1);
    Set(self, var::t_floor_track_v1, code::t_floor_track_v1);
    Set(self, var::t_floor_track_v2, code::t_floor_track_v2);
    Set(self, var::t_floor_track_v3, code::t_floor_track_v3);
    Set(self, var::t_floor_sdw_track_v1, code::t_floor_sdw_track_v1);
    // From here to t_floor_sdw_track_x_dirt plain and sdw codes alternate, so the sdw code is the
    // plain one plus 1: 39 becomes 40, and 45 becomes 46.
    Set(self, var::t_floor_track_h_dirt, code::t_floor_track_h_dirt);
    Set(self, var::t_floor_sdw_track_h_dirt, code::t_floor_sdw_track_h_dirt);
    Set(self, var::t_floor_track_v_dirt, code::t_floor_track_v_dirt);
    Set(self, var::t_floor_sdw_track_v_dirt, code::t_floor_sdw_track_v_dirt);
    Set(self, var::t_floor_track_x, code::t_floor_track_x);
    Set(self, var::t_floor_sdw_track_x, code::t_floor_sdw_track_x);
    Set(self, var::t_floor_track_x_dirt, code::t_floor_track_x_dirt);
    Set(self, var::t_floor_sdw_track_x_dirt, code::t_floor_sdw_track_x_dirt);
    Set(self, var::t_wall, code::t_wall);
    Set(self, var::t_wall_00, code::t_wall_00);
    Set(self, var::t_wall_01, code::t_wall_01);
    Set(self, var::t_wall_02, code::t_wall_02);
    Set(self, var::t_wall_03, code::t_wall_03);
    Set(self, var::t_wall_04, code::t_wall_04);
    Set(self, var::t_wall_05, code::t_wall_05);
    Set(self, var::t_wall_06, code::t_wall_06);
    Set(self, var::t_wall_07, code::t_wall_07);
    Set(self, var::t_wall_08, code::t_wall_08);
    Set(self, var::t_wall_09, code::t_wall_09);
    Set(self, var::t_wall_10, code::t_wall_10);
    Set(self, var::t_wall_11, code::t_wall_11);
    Set(self, var::t_wall_12, code::t_wall_12);
    Set(self, var::t_wall_13, code::t_wall_13);
    // The t_wall_bottom codes start at 65, directly after t_wall_13 at 64, and t_wall_special
    // follows at 71 in the same way. Neither run can grow in place: a t_wall_14 numbered in
    // sequence would equal t_wall_bottom_00.
    Set(self, var::t_wall_bottom_00, code::t_wall_bottom_00);
    Set(self, var::t_wall_bottom_01, code::t_wall_bottom_01);
    Set(self, var::t_wall_bottom_02, code::t_wall_bottom_02);
    Set(self, var::t_wall_bottom_03, code::t_wall_bottom_03);
    Set(self, var::t_wall_bottom_04, code::t_wall_bottom_04);
    Set(self, var::t_wall_bottom_05, code::t_wall_bottom_05);
    Set(self, var::t_wall_special_00, code::t_wall_special_00);
    Set(self, var::t_wall_special_01, code::t_wall_special_01);
    Set(self, var::t_wall_special_02, code::t_wall_special_02);
    Set(self, var::t_wall_special_03, code::t_wall_special_03);
    Set(self, var::t_wall_special_04, code::t_wall_special_04);
    Set(self, var::t_wall_special_05, code::t_wall_special_05);
    // Stores 77, the end of the unbroken run from 50 that holds the t_wall names. A range test
    // over 50 to 77 leaves out the t_solid and t_boulder_wall codes, which start at 100 and 110.
    Set(self, var::t_wall_anim, code::t_wall_anim);
    Set(self, var::t_solid_00, code::t_solid_00);
    Set(self, var::t_solid_01, code::t_solid_01);
    Set(self, var::t_solid_02, code::t_solid_02);
    Set(self, var::t_boulder_wall_left, code::t_boulder_wall_left);
    Set(self, var::t_boulder_wall_right, code::t_boulder_wall_right);
    Set(self, var::t_boulder_wall_bottom, code::t_boulder_wall_bottom);
    Set(self, var::t_boulder_wall_top, code::t_boulder_wall_top);
    Set(self, var::t_destructible_00, code::t_destructible_00);
    // The track ends are floors by name but lie at 400 to 415, above every wall code. A test such
    // as "below t_wall is floor" misses them, and also lets in t_hole and t_empty.
    Set(self, var::t_floor_track_end_left, code::t_floor_track_end_left);
    Set(self, var::t_floor_track_end_right, code::t_floor_track_end_right);
    Set(self, var::t_floor_track_end_bottom, code::t_floor_track_end_bottom);
    Set(self, var::t_floor_track_end_top, code::t_floor_track_end_top);
    Set(self, var::t_floor_track_x_end_left, code::t_floor_track_x_end_left);
    Set(self, var::t_floor_track_x_end_right, code::t_floor_track_x_end_right);
    Set(self, var::t_floor_track_x_end_bottom, code::t_floor_track_x_end_bottom);
    Set(self, var::t_floor_track_x_end_top, code::t_floor_track_x_end_top);
    Set(self, var::t_floor_track_end_left_dirt, code::t_floor_track_end_left_dirt);
    Set(self, var::t_floor_track_end_right_dirt, code::t_floor_track_end_right_dirt);
    Set(self, var::t_floor_track_end_bottom_dirt, code::t_floor_track_end_bottom_dirt);
    Set(self, var::t_floor_track_end_top_dirt, code::t_floor_track_end_top_dirt);
    Set(self, var::t_floor_track_x_end_left_dirt, code::t_floor_track_x_end_left_dirt);
    Set(self, var::t_floor_track_x_end_right_dirt, code::t_floor_track_x_end_right_dirt);
    Set(self, var::t_floor_track_x_end_bottom_dirt, code::t_floor_track_x_end_bottom_dirt);
    Set(self, var::t_floor_track_x_end_top_dirt, code::t_floor_track_x_end_top_dirt);
    Set(self, var::t_big_00, code::t_big_00);
    Set(self, var::t_big_01, code::t_big_01);
    Set(self, var::t_big_02, code::t_big_02);
    Set(self, var::t_big_03, code::t_big_03);
    Set(self, var::t_big_04, code::t_big_04);
    Set(self, var::t_big_05, code::t_big_05);
    Set(self, var::t_big_06, code::t_big_06);
    Set(self, var::t_big_07, code::t_big_07);
    Set(self, var::t_big_08, code::t_big_08);
    Set(self, var::t_big_09, code::t_big_09);
    Set(self, var::t_big_10, code::t_big_10);
    // Stores 2000, the largest code, so a test with only a lower bound, such as "at least
    // t_big_00", takes in the door as well.
    Set(self, var::t_door, code::t_door);
    // The size is a count of cells and not a last index: with a width of 30 the columns run from 0
    // to 29.
    Set(self, var::grid_width, kGridWidth);
    Set(self, var::grid_height, kGridHeight);
}

}  // namespace generator
