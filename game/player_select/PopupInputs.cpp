// The popup's inputs: given when the controller's flag or any menu figure's gives it.
#include "game/common/MenuScene.h"
#include "game/player_select/PopupParts.h"

namespace popup {

namespace var = game::var;

bool ConfirmGiven(CInstance* self) {
    // The mouse button does not confirm a popup.
    return script::Eq(script::Get(self, var::key_action2), 1) || script::Eq(script::Get(self, var::key_action), 1) ||
           menuscene::AnyFigurePressed(var::key_action0);
}

bool BackGiven(CInstance* self) {
    return script::Eq(script::Get(self, var::key_back2), 1) || menuscene::AnyFigurePressed(var::key_back0);
}

bool PageGiven(CInstance* self) {
    return script::Eq(script::Get(self, var::key_page_left), 1) ||
           script::Eq(script::Get(self, var::key_page_right), 1) ||
           menuscene::AnyFigurePressed(var::key_page_left0) || menuscene::AnyFigurePressed(var::key_page_right0);
}

}  // namespace popup
