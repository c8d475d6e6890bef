// The open door's glow: it follows the opening frames to full light, then
// breathes between full and 40 % opacity at the frame's pace.
#include "game/level_features/DoorParts.h"

namespace level_features {

void DoorGlowPulse(CInstance* self, double d) {
    using namespace script;
    namespace var = game::var;
    double alpha = Get(self, var::glow_alpha);
    if (Eq(Get(self, var::glow_appeared), 0)) {
        const double frame = Get(self, var::image_index);
        if (Ge(frame, 4)) {
            alpha = 1;
            Set(self, var::glow_appeared, 1);
        } else {
            alpha = frame * 0.25;
        }
    } else if (Eq(Get(self, var::glow_alpha_down), 1)) {
        if (Gt(alpha - 0.01 * d, 0.4)) {
            alpha -= 0.01 * d;
        } else {
            alpha = 0.4;
            Set(self, var::glow_alpha_down, 0);
        }
    } else {
        if (Lt(alpha + 0.01 * d, 1)) {
            alpha += 0.01 * d;
        } else {
            alpha = 1;
            Set(self, var::glow_alpha_down, 1);
        }
    }
    Set(self, var::glow_alpha, alpha);
    SetOf(int32_t(Get(self, var::glow_top)), var::image_alpha, alpha);
    SetOf(int32_t(Get(self, var::glow_bottom)), var::image_alpha, alpha);
}

}  // namespace level_features
