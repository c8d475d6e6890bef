// What the collection log's pages share: the Chinese, Korean and Japanese
// layout against every other language's, the anchors of a page's elements
// in each, the wrap widths, and a page text joined piece by piece and drawn
// with the small font's line height.
#pragma once

#include <cstdint>

#include "game/common/GameText.h"

namespace log_pages {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kTextWidth = 132;        // statistics, entry texts, hero descriptions
constexpr double kMessageWidth = 130;     // unlock and not-yet-found messages
constexpr double kWeaponNameWidth = 110;  // a hero's weapon name
constexpr const char* kBullet = "\xE2\x80\xA2";  // leads each line of a hero's description

// Chinese, Korean and Japanese pages go through the scrolling page surface.
inline bool Cjk() {
    const double lan = script::GetGlobal(var::lan_number);
    return script::Eq(lan, 6) || script::Eq(lan, 9) || script::Eq(lan, 10);
}
// Spanish words take their gendered keys.
inline bool Spanish() { return script::Eq(script::GetGlobal(var::lan_number), 7); }

struct Point {
    double x, y;
};

// An element at (ax, ay) of the page surface, lifted by the page's scroll,
// or at (dx, dy) from the popup stone's corner on the GUI layer.
inline Point Anchor(CInstance* self, bool cjk, double ax, double ay, double dx, double dy) {
    using namespace script;
    if (cjk) return {ax, ay - Get(self, var::log_text_page_offset)};
    return {Get(self, var::popup_stone_x) + dx, Get(self, var::popup_stone_y_current) + dy};
}
// Where a page's text starts.
inline Point TextOrigin(CInstance* self, bool cjk) { return Anchor(self, cjk, 4, 1, 150, 25); }

// Value equals the number, as the script language's == compares.
inline bool Equals(const ScriptValue& v, double n) { return script::ValueEquals(v, n); }

// A text through string_hash_to_newline, in lines of the small font's
// height, wrapped at the width.
inline void DrawLines(CInstance* self, CInstance* other, const script::Value& text, Point at, double width) {
    script::Value lines, r;
    script::Builtin(self, other, lines, builtin::string_hash_to_newline, text);
    script::Builtin(self, other, r, builtin::draw_text_ext, at.x, at.y, lines, script::GetGlobal(var::font_small_lh),
                    width);
}

// A page's text: language texts by key, literal pieces and values as
// `string` writes them, joined with the language's own `+`.
class PageText {
public:
    // The text starts as the language's text of the key.
    PageText(CInstance* self, CInstance* other, const char* key) : self_(self), other_(other) {
        script::LanguageText(self, other, key, text_);
    }

    PageText& Key(const char* key) {
        script::Value piece;
        script::LanguageText(self_, other_, key, piece);
        script::Join(text_, piece.Get());
        return *this;
    }
    PageText& Literal(const char* piece) {
        script::Join(text_, piece);
        return *this;
    }
    PageText& Shown(const ScriptValue& v) {
        script::Value piece;
        script::Builtin(self_, other_, piece, builtin::string, v);
        script::Join(text_, piece.Get());
        return *this;
    }
    // string(element i of the controller's array)
    PageText& Element(const VariableRefEntry& array, int32_t i) {
        script::Value v;
        script::Read(self_, array.slot, *v, i);
        return Shown(v.Get());
    }

    // Through string_hash_to_newline, in lines of the small font's height,
    // wrapped at the width.
    void Draw(Point at, double width) { DrawLines(self_, other_, text_, at, width); }

private:
    CInstance* self_;
    CInstance* other_;
    script::Value text_;
};

}  // namespace log_pages
