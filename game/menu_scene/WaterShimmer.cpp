// The glints on the menu scene's water: seventeen of them, each owning a run
// of the spot table; every time its animation ends a glint moves to a random
// spot of its own run and plays again with a new look and speed.
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace water_shimmer {

namespace var = game::var;
namespace builtin = game::builtin;

// Places glints on fixed points of the water. Create fills the instance's spot table from kSpot
// and clears the run number and the chosen row. End draws a row from the run that shimmer_number
// names, moves the instance there and restarts its picture. Both use NewLookAndSpeed, and End
// relies on Create having filled the table and set shimmer_random.
constexpr int32_t kSpots = 71;
constexpr double kSpot[kSpots][2] = {
    {142, 429}, {150, 411}, {146, 395}, {173, 391},                            // 0
    {168, 375}, {199, 408}, {202, 388}, {193, 361},                            // 1
    {217, 370}, {223, 352}, {228, 388}, {249, 362},                            // 2
    {254, 380}, {249, 401}, {258, 345}, {284, 349},                            // 3
    {279, 368}, {279, 386}, {276, 403}, {308, 355},                            // 4
    {305, 373}, {305, 391}, {331, 362}, {331, 377}, {320, 407},                // 5
    {346, 395}, {355, 377}, {373, 395}, {382, 413}, {377, 428},                // 6
    {40, 226},  {47, 246},  {68, 225},  {78, 247},                             // 7
    {93, 228},  {105, 248}, {122, 229}, {131, 247},                            // 8
    {151, 229}, {163, 242}, {177, 216}, {194, 232},                            // 9
    {219, 217}, {195, 203}, {225, 197}, {189, 185},                            // 10
    {221, 179}, {184, 167}, {203, 161}, {164, 150},                            // 11
    {190, 143}, {156, 134}, {182, 125}, {209, 112},                            // 12
    {218, 94},  {254, 86},  {311, 81},  {310, 99},                             // 13
    {337, 79},  {371, 76},  {388, 90},  {411, 73},                             // 14
    {437, 69},  {461, 58},  {338, 103}, {364, 94},                             // 15
    {384, 110}, {395, 127}, {425, 134}, {454, 137}, {482, 140},                // 16
};

// First and last table row of each glint number's run.
constexpr int32_t kGroups = 17;
// Both ends are inclusive, and together the runs cover rows 0 to 70 without gap or overlap. Runs
// 5, 6 and 16 hold five spots, the others four, so a row added to kSpot shifts every later pair
// here.
constexpr int32_t kRun[kGroups][2] = {{0, 3},   {4, 7},   {8, 11},  {12, 15}, {16, 19}, {20, 24},
                                      {25, 29}, {30, 33}, {34, 37}, {38, 41}, {42, 45}, {46, 49},
                                      {50, 53}, {54, 57}, {58, 61}, {62, 65}, {66, 70}};

constexpr double kSlowest = 0.06, kFastest = 0.08;

// Draws a real speed between the two bounds and one of four sprites. It leaves image_index alone,
// so each caller sets the first frame itself afterwards.
void NewLookAndSpeed(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::delta_image_speed, BuiltinReal(self, other, builtin::random_range, kSlowest, kFastest));
    Set(self, var::sprite_index,
        BuiltinReal(self, other, builtin::choose, game::sprite::s_water_shimmer_new_look_speed_1,
                    game::sprite::s_water_shimmer_new_look_speed_2, game::sprite::s_water_shimmer_new_look_speed_3,
                    game::sprite::s_water_shimmer_new_look_speed_4));
}

}  // namespace water_shimmer

ScriptValue* tsl_Script_WaterShimmerCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace water_shimmer;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    // The inherited event runs first, so the values set below are the ones that stand.
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    // Each instance gets its own copy of the table, with x in column 0 and y in column 1, which
    // End reads back.
    for (int32_t i = 0; i < kSpots; ++i) {
        Set(self, var::water_shimmer_coo, kSpot[i][0], Element(i, 0));
        Set(self, var::water_shimmer_coo, kSpot[i][1], Element(i, 1));
    }
    frame.Line(3);
    Set(self, var::shimmer_random, 0);
    frame.Line(4);
    // Until this number is changed, End picks from run 0, rows 0 to 3.
    Set(self, var::shimmer_number, 0);
    frame.Line(5);
    NewLookAndSpeed(self, other);
    frame.Line(7);
    // A random first frame keeps the glints from pulsing together.
    Set(self, var::image_index, BuiltinReal(self, other, builtin::irandom, 3));
    return result;
}

ScriptValue* tsl_Script_WaterShimmerEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace water_shimmer;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // A number outside the runs draws nothing and goes back to the last row.
    const double number = Get(self, var::shimmer_number);
    // Number 5, for example, draws from rows 20 to 24; row 22 puts the glint at (331, 362). The
    // same row may come up twice in a row.
    for (int32_t g = 0; g < kGroups; ++g) {
        if (!Eq(number, g)) continue;
        Set(self, var::shimmer_random, BuiltinReal(self, other, builtin::irandom_range, kRun[g][0], kRun[g][1]));
        break;
    }
    frame.Line(2);
    // If no run matched, this is still the row of the last draw, or row 0 straight from Create.
    const auto row = static_cast<int32_t>(Get(self, var::shimmer_random));
    Set(self, var::x, Get(self, var::water_shimmer_coo, Element(row, 0)));
    Set(self, var::y, Get(self, var::water_shimmer_coo, Element(row, 1)));
    frame.Line(3);
    NewLookAndSpeed(self, other);
    frame.Line(5);
    // Unlike Create, a replay starts at frame 0, so the glint is seen from its beginning at the
    // new spot.
    Set(self, var::image_index, 0);
    return result;
}
