// The daily run's strip: its time and score at the bottom left over a
// see-through plate, and the first two players' score multipliers in the top
// corners, all at 60 % opacity. It keeps the status bar's colour (white) and
// vertical alignment (middle).
#include "game/common/GameText.h"
#include "game/hud/StatusBarPen.h"

namespace hud::bar {

constexpr double kPlate = 3437;
constexpr double kFont = 2;
constexpr double kAlpha = 0.6;

// "x" and the multiplier as `string` writes it (x2, x1.50).
void Multiplier(Pen& pen, int32_t slot, script::Value& out) {
    script::Value mp, text;
    script::Read(pen.self, var::daily_mp.slot, *mp, slot);
    pen.Text(mp, text);
    out.Reset();
    out->SetString("x");
    script::Join(out, text.Get());
}

}  // namespace hud::bar

namespace hud {

void DailyStrip(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace bar;
    Pen pen(self, other);
    pen.Call(288, builtin::draw_set_alpha, kAlpha);
    pen.Sprite(289, kPlate, 0, 5, 258);
    pen.Call(290, builtin::draw_set_font, kFont);
    pen.Call(291, builtin::draw_set_halign, kLeft);
    Value text;
    Read(self, var::daily_time_text.slot, *text);
    pen.Call(292, builtin::draw_text, 17, 261, text);
    Read(self, var::daily_score_text.slot, *text);
    pen.Call(293, builtin::draw_text, 59, 261, text);
    HudLine(295);
    Multiplier(pen, 0, text);
    pen.Call(295, builtin::draw_text, 5, 7, text);
    HudLine(297);
    if (Gt(GetGlobal(var::players), 1)) {
        pen.Call(298, builtin::draw_set_halign, kRight);
        HudLine(299);
        Multiplier(pen, 1, text);
        pen.Call(299, builtin::draw_text, 475, 7, text);
    }
    pen.Call(301, builtin::draw_set_alpha, 1);
}

}  // namespace hud
