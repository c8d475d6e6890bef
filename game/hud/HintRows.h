// What the hint rows share: each hint's label, glyphs and the three numbers
// its callers pass along, and one call of the hint script for it. The rows
// themselves only choose hints, slots and glyph forms.
#pragma once

#include "game/GameMediaRefs.h"
#include "game/HudCalls.h"
#include "game/common/GameText.h"

namespace hud::hints {

struct Hint {
    const char* key;                 // lan_map key of the label
    const VariableRefEntry* glyph;   // the controller's gamepad glyph (btn_button1..4)
    game::SpriteIndex keyGlyph;      // the keyboard's glyph on the PC
    game::SpriteIndex consoleGlyph;  // the console's glyph (-4: none)
    double a, b, c;                  // passed along, never read by the hint
};

inline constexpr double kNoSprite = -4;

inline const Hint kContinue{"continue", &game::var::btn_button1,
    game::sprite::s_hint_key_enter, game::sprite::s_hint_console_1, 22, 40, 18};
inline const Hint kRetry{"retry", &game::var::btn_button1,
    game::sprite::s_hint_key_enter, game::sprite::s_hint_console_1, 22, 40, 18};
inline const Hint kSkip{"skip", &game::var::btn_button1,
    game::sprite::s_hint_key_enter, game::sprite::s_hint_console_1, 22, 40, 18};
inline const Hint kAccept{"accept", &game::var::btn_button1,
    game::sprite::s_hint_key_enter, game::sprite::s_hint_console_1, 22, 40, 18};
inline const Hint kQuit{"quit", &game::var::btn_button2,
    game::sprite::s_hint_key_escape, game::sprite::s_hint_console_2, 23, 41, 19};
inline const Hint kBack{"back", &game::var::btn_button2,
    game::sprite::s_hint_key_escape, game::sprite::s_hint_console_2, 23, 41, 19};
inline const Hint kLeaderboard{"leaderboard", &game::var::btn_button3,
    game::sprite::s_hint_key_x, game::sprite::s_hint_console_3, 23, 41, 19};
inline const Hint kLeave{"leave", &game::var::btn_button3,
    game::sprite::s_hint_key_x, game::sprite::s_hint_console_3, 23, 40, 18};
inline const Hint kChangeInput{"change_input", &game::var::btn_button4,
    game::sprite::s_hint_key_k, kNoSprite, 23, 40, 18};
inline const Hint kChangeGrip{"change_grip", &game::var::btn_button4,
    kNoSprite, game::sprite::s_hint_console_4, 23, 40, 18};

// One hint in the given form and slot, with `second` as its second glyph.
inline void Draw(CInstance* self, CInstance* other, const Hint& h, double form, double second, double slot) {
    using namespace script;
    Value label, r;
    LanguageText(self, other, h.key, label);
    hud::DrawMenuHint(self, other, r,
                      {.form = form, .label = label, .glyph = Get(self, *h.glyph), .second_glyph = second,
                       .spare_a = h.a, .spare_b = h.b, .spare_c = h.c, .slot = slot});
}

// The result screens and the level end follow the players' devices: a
// console shows its own glyph alone; on the PC a gamepad shows its button,
// the keyboard too when it is also in use, and no gamepad the key alone.
inline void DrawByInput(CInstance* self, CInstance* other, const Hint& h, double slot) {
    using namespace script;
    namespace var = game::var;
    if (Ne(GetGlobal(var::os_console), 0)) {
        Draw(self, other, h, 2, h.consoleGlyph, slot);
        return;
    }
    double form = 1;
    if (Eq(Get(self, var::popup_use_controller), 1)) form = Eq(Get(self, var::popup_use_keyboard), 1) ? 0 : 2;
    Draw(self, other, h, form, h.keyGlyph, slot);
}

// The draw state every hint row sets before its hints.
inline void RowState(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    Builtin(self, other, r, game::builtin::draw_set_halign, 0.0);
    Builtin(self, other, r, game::builtin::draw_set_valign, 1.0);
    Builtin(self, other, r, game::builtin::draw_set_font, GetGlobal(game::var::font_small));
}

}  // namespace hud::hints
