// The top status bar: per shown player the W level with its gauge and the
// amount still to go, coins and keys, the radioactive donut, then the gun and
// the ability (StatusBarGun.cpp). Two mirrored columns about the centre when
// more than one plays (the first two story slots only), else one column on
// the right half. A column whose player is gone, or was never named, is
// left out, so a level entered without story slots shows no column.
#include "game/GameMediaRefs.h"
#include "game/hud/StatusBarPen.h"

namespace hud::bar {

constexpr double kWIcon = game::sprite::s_status_bar_w_icon, kCoinIcon = game::sprite::s_status_bar_coin_icon,
                 kKeyIcon = game::sprite::s_status_bar_key_icon, kGaugeFrame = 3435, kDonut = 2976;
constexpr double kCounterFont = 2, kAmountFont = 0;
constexpr double kGaugeColour = Rgb(200, 52, 73), kAmountShadow = Rgb(74, 30, 58);

// What a column shows of the controller's arrays and the run's holdings.
struct Column {
    CInstance* player = nullptr;  // the story slot's live o_Player; none: the column draws nothing
    script::Value level, coins, keys;  // as text
    double gauge = 0;   // the W gauge's width
    script::Value amount;  // still to go, one decimal
    double donutShow = 0, donutFrame = 0;
};

void ReadColumn(Pen& pen, int32_t slot, Column& c) {
    using namespace script;
    CInstance* self = pen.self;
    Value v;
    Read(self, var::story_ui_text.slot, *v);
    if (v->Kind() != kKindArray || !Read(self, var::story_ui_text.slot, *v, slot)) return;
    c.player = LiveInstance(v.Get());
    if (!c.player) return;
    Read(self, var::artefact_w_level.slot, *v, slot);
    pen.Text(v, c.level);
    const double number = Get(c.player, var::player_number);
    ReadGlobal(var::inv_coins.slot, *v, static_cast<int32_t>(number));
    pen.Text(v, c.coins);
    ReadGlobal(var::inv_keys.slot, *v, static_cast<int32_t>(number));
    pen.Text(v, c.keys);
    const double level = Get(self, var::artefact_w_level, slot);
    const double left = Get(self, var::artefact_w_left, slot), filler = Get(self, var::aw_filler, slot);
    // Level 0 holds a tenth of the others, so its gauge fills ten times as fast.
    c.gauge = Eq(level, 0) ? 190 * ((0.1 - left) + filler) : 19 * ((1 - left) + filler);
    Builtin(pen.self, pen.other, c.amount, game::builtin::string_format, left - filler, 1, 1);
    c.donutShow = Get(self, var::add_art_radioctive_donut_show, slot);
    c.donutFrame = Get(self, var::add_art_radioctive_donut_frame, slot);
}

void Icons(Pen& pen, const Column& c, double x, int32_t line) {
    if (!c.player) return;
    pen.Sprite(line, kWIcon, 0, x, 8);
    pen.Sprite(line + 1, kCoinIcon, 0, x, 20);
    pen.Sprite(line + 2, kKeyIcon, 0, x, 31);
}

// The three counters, shadows one pixel under the faces, in the colour set before.
void Counters(Pen& pen, const Column& c, double levelX, double x, double dy, int32_t line) {
    if (!c.player) return;
    pen.Call(line, builtin::draw_text, levelX, 1 + dy, c.level);
    pen.Call(line + 1, builtin::draw_text, x, 13 + dy, c.coins);
    pen.Call(line + 2, builtin::draw_text, x, 24 + dy, c.keys);
}

void Gauge(Pen& pen, const Column& c, double x0, int32_t line) {
    HudLine(line);
    if (c.player && script::Ne(c.gauge, 0)) pen.Call(line + 1, builtin::draw_rectangle, x0, 4, x0 + c.gauge, 11, 0);
}

void Donut(Pen& pen, const Column& c, double x, int32_t line) {
    HudLine(line);
    if (c.player && script::Eq(c.donutShow, 1)) pen.Sprite(line + 1, kDonut, c.donutFrame, x, 7);
}

void GaugeFrame(Pen& pen, const Column& c, double x, int32_t line) {
    if (c.player) pen.Sprite(line, kGaugeFrame, 0, x, 3);
}

void Amount(Pen& pen, const Column& c, double x, double y, int32_t line) {
    if (c.player) pen.Call(line, builtin::draw_text, x, y, c.amount);
}

double LevelWidth(Pen& pen, const Column& c, int32_t line) {
    HudLine(line);
    if (!c.player) return 0;
    return script::BuiltinReal(pen.self, pen.other, builtin::string_width, c.level);
}

void TwoColumns(Pen& pen) {
    Column a, b;
    HudLine(79);
    ReadColumn(pen, 0, a);
    ReadColumn(pen, 1, b);
    Icons(pen, a, 177, 79);
    Icons(pen, b, 304, 82);
    // The left column reads right-aligned against its icons, the right one left-aligned.
    pen.Call(86, builtin::draw_set_font, kCounterFont);
    pen.Call(87, builtin::draw_set_halign, kRight);
    pen.Colour(88, kBlack);
    Counters(pen, a, 147, 170, 1, 89);
    pen.Colour(92, kWhite);
    Counters(pen, a, 147, 170, 0, 93);
    pen.Call(97, builtin::draw_set_halign, kLeft);
    pen.Colour(98, kBlack);
    Counters(pen, b, 313, 313, 1, 99);
    pen.Colour(102, kWhite);
    Counters(pen, b, 313, 313, 0, 103);
    // Only the right column's gauge follows its level text; the left one's text ends at 147.
    const double sw = LevelWidth(pen, b, 107);
    GaugeFrame(pen, a, 148, 110);
    GaugeFrame(pen, b, 314 + sw, 111);
    pen.Colour(113, kGaugeColour);
    Gauge(pen, a, 149, 115);
    Gauge(pen, b, 315 + sw, 118);
    pen.Colour(126, kWhite);
    pen.Call(127, builtin::draw_set_font, kAmountFont);
    pen.Call(128, builtin::draw_set_halign, kCentre);
    pen.Call(129, builtin::draw_set_valign, kMiddle);
    pen.Colour(130, kAmountShadow);
    Amount(pen, a, 159, 8, 131);
    Amount(pen, b, 325 + sw, 8, 132);
    pen.Colour(133, kWhite);
    Amount(pen, a, 159, 7, 134);
    Amount(pen, b, 325 + sw, 7, 135);
    // The donuts keep their places whatever the level texts' widths.
    Donut(pen, a, 156, 138);
    Donut(pen, b, 322, 142);
    if (a.player) hud::StatusBarGun(pen.self, pen.other, a.player, 195, 203, 148);
    if (b.player) hud::StatusBarGun(pen.self, pen.other, b.player, 286, 274, 160);
    pen.Call(172, builtin::draw_set_halign, kCentre);
    pen.Call(173, builtin::draw_set_valign, kMiddle);
    if (a.player) hud::StatusBarAbility(pen.self, pen.other, a.player, 195, false, 176);
    if (b.player) hud::StatusBarAbility(pen.self, pen.other, b.player, 286, false, 190);
}

void OneColumn(Pen& pen) {
    Column a;
    HudLine(209);
    ReadColumn(pen, 0, a);
    Icons(pen, a, 265, 209);
    pen.Call(213, builtin::draw_set_font, kCounterFont);
    pen.Call(214, builtin::draw_set_halign, kLeft);
    pen.Colour(215, kBlack);
    Counters(pen, a, 274, 274, 1, 216);
    pen.Colour(219, kWhite);
    Counters(pen, a, 274, 274, 0, 220);
    const double sw = LevelWidth(pen, a, 224);
    GaugeFrame(pen, a, 275 + sw, 226);
    pen.Colour(228, kGaugeColour);
    Gauge(pen, a, 276 + sw, 231);
    pen.Call(234, builtin::draw_set_font, kAmountFont);
    pen.Call(235, builtin::draw_set_halign, kCentre);
    pen.Call(236, builtin::draw_set_valign, kMiddle);
    pen.Colour(237, kAmountShadow);
    Amount(pen, a, 286 + sw, 8, 238);
    pen.Colour(239, kWhite);
    Amount(pen, a, 286 + sw, 7, 240);
    Donut(pen, a, 283, 250);
    if (!a.player) return;
    hud::StatusBarGun(pen.self, pen.other, a.player, 212, 220, 255);
    // The single column sets its own alignment for the greyed icon's time.
    hud::StatusBarAbility(pen.self, pen.other, a.player, 212, true, 269);
}

}  // namespace hud::bar

namespace hud {

void StatusBar(CInstance* self, CInstance* other) {
    using namespace bar;
    Pen pen(self, other);
    HudLine(76);
    if (script::Gt(script::GetGlobal(var::players), 1))
        TwoColumns(pen);
    else
        OneColumn(pen);
}

}  // namespace hud
