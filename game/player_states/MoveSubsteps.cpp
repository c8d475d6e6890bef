// The move state's movement in sub-steps against the level's walls.
#include <algorithm>

#include "game/AimingCalls.h"
#include "game/player_states/MoveStateParts.h"

namespace player_states {
namespace {

constexpr int32_t kLevelObject = game::object::o_LevelObject;  // every wall and block
constexpr double kNoWall = -4;         // noone
// The foot box round the origin, tested by bounding boxes.
constexpr double kFootHalfWidth = 6, kFootTop = 1, kFootBottom = 6;

}  // namespace

// The step's displacement in pieces of at most half a pixel, the axes taken
// in turn piece by piece, so a diagonal move slides along a wall: a piece
// that would put the foot box into a wall is skipped, the later ones are
// tried again, and the speed is kept.
void SubstepMovement(CInstance* self, CInstance* other, MoveLocals& m) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    MoveLine(75);
    m.steps_x = aiming::CheckPlayerSpeed(self, other, {.move = Get(self, var::player_speed_x) * m.dt, .axis = 0});
    MoveLine(76);
    m.steps_y = aiming::CheckPlayerSpeed(self, other, {.move = Get(self, var::player_speed_y) * m.dt, .axis = 1});
    MoveLine(77);
    m.steps = std::max(m.steps_x, m.steps_y);
    MoveLine(78);
    m.step_i = 0;
    const auto clear = [&](double left, double top, double right, double bottom) {
        return Eq(BuiltinReal(self, other, builtin::collision_rectangle, left, top, right, bottom, kLevelObject, 0, 1),
                  kNoWall);
    };
    for (double pass = 0; Lt(pass, m.steps); ++pass) {
        MoveLine(80);
        if (Le(m.step_i, m.steps_x - 1)) {
            MoveLine(81);
            m.substep_x = Get(self, var::spd_part_x, static_cast<int32_t>(m.step_i));
            MoveLine(82);
            const double x = Get(self, var::x), y = Get(self, var::y);
            if (clear(x - kFootHalfWidth + m.substep_x, y - kFootTop, x + kFootHalfWidth + m.substep_x,
                      y + kFootBottom)) {
                MoveLine(83);
                Set(self, var::x, x + m.substep_x);
            }
        }
        MoveLine(85);
        if (Le(m.step_i, m.steps_y - 1)) {
            MoveLine(86);
            m.substep_y = Get(self, var::spd_part_y, static_cast<int32_t>(m.step_i));
            MoveLine(87);
            const double x = Get(self, var::x), y = Get(self, var::y);
            if (clear(x - kFootHalfWidth, y - kFootTop + m.substep_y, x + kFootHalfWidth,
                      y + kFootBottom + m.substep_y)) {
                MoveLine(88);
                Set(self, var::y, y + m.substep_y);
            }
        }
        MoveLine(90);
        m.step_i = m.step_i + 1;
    }
}

}  // namespace player_states
