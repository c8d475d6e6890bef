// The page keys' repeat latch: a page input held down turns one page at once
// and one more each time the controller's alarm 3 runs out; letting go of
// every page input arms it again.
#include "game/player_select/PopupParts.h"

namespace popup_page_latch {

constexpr int32_t kRepeatAlarm = 3;
constexpr double kRepeatSeconds = 0.6;

}  // namespace popup_page_latch

namespace popup {

void PageLatch(CInstance* self, CInstance* other, PopupLocals&) {
    using namespace script;
    namespace var = game::var;
    if (Eq(Get(self, var::switch_log_page), 1) && PageGiven(self)) {
        Set(self, var::switch_log_page, 0);
        Set(self, var::delta_alarm,
            BuiltinReal(self, other, game::builtin::round, QfSpeed() * popup_page_latch::kRepeatSeconds),
            popup_page_latch::kRepeatAlarm);
    }
    if (Eq(Get(self, var::switch_log_page), 0) && !PageGiven(self)) Set(self, var::switch_log_page, 1);
}

}  // namespace popup
