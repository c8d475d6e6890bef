// What the return to the main menu and the way into a level both clear, to
// the same values: texts written by name, and the pause pages.
#pragma once

#include <cstdint>

#include "game/common/GameScript.h"

namespace runstate {

inline void SetText(CInstance* self, const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value t(text);
    script::Write(self, v.slot, t.Get(), element);
}

inline void SetGlobalText(const VariableRefEntry& v, const char* text, int32_t element = NoArrayIndex) {
    script::Value t(text);
    script::WriteGlobal(v.slot, t.Get(), element);
}

// The pause pages' players (none) and their strip windows (from the start).
inline void ResetPausePages(CInstance* self) {
    using script::Element;
    using script::Set;
    namespace var = game::var;
    Set(self, var::pause_player, -1, Element(0, 0));
    Set(self, var::pause_player, 0, Element(0, 1));
    Set(self, var::pause_player, 0, Element(0, 2));
    Set(self, var::pause_player, -1, Element(1, 0));
    Set(self, var::pause_player, 0, Element(1, 1));
    Set(self, var::pause_player, 0, Element(1, 2));
    Set(self, var::pause_player, -1, Element(2, 0));
    Set(self, var::pause_player, -1, Element(3, 0));
}

// The level's end and its pause pages as a level that has not ended has
// them: no sizzle playing, the story end's slots, number and players cleared.
inline void ClearLevelEnd(CInstance* self) {
    using script::Set;
    namespace var = game::var;
    script::SetGlobal(var::acid_sizzling_sound, -1);
    Set(self, var::story_end_pos, 0, 0);
    Set(self, var::story_end_pos, 0, 1);
    Set(self, var::story_end_number, 0);
    Set(self, var::story_ui_param, 0);
    Set(self, var::story_end_player, -1, 0);
    Set(self, var::story_end_player, -1, 1);
    Set(self, var::story_end_player_number, 0);
    ResetPausePages(self);
}

}  // namespace runstate
