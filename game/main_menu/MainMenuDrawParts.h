// What the main menu's drawing shares between its files: the statement
// marker, built-in calls whose result is not needed, the engraved labels of
// the stones and the two halves the frame hands over (the sign's contents
// and the player stones).
#pragma once

#include <type_traits>
#include <utility>

#include "game/common/GameScript.h"
#include "game/common/SelectedPlate.h"

namespace main_menu_draw {

inline constexpr int32_t kMainController = game::object::o_MainController;
inline constexpr double kSeedFont = 2;             // the font of the seed field and the player stones
inline constexpr double kLeft = 0, kCentre = 1;    // fa_left, fa_center
inline constexpr double kTop = 0, kMiddle = 1;     // fa_top, fa_middle

// Marks the statement about to run in the draw's own stack-trace record (a
// script it calls pushes and pops its own).
inline void Line(int32_t line) {
    if (StackTraceRecord* head = StackTrace_Head()) head->line = line;
}

template <typename... A>
void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, A&&... args) {
    script::Value r;
    script::Builtin(self, other, r, f, std::forward<A>(args)...);
}

// A label cut into the stone: the light colour one pixel lower, then the dark
// colour at y.
struct Engraving {
    int32_t light[3];
    int32_t dark[3];
};
inline constexpr Engraving kNormal{{126, 125, 114}, {62, 59, 54}};
inline constexpr Engraving kSelected{{222, 142, 35}, {236, 203, 72}};
inline constexpr Engraving kUnavailable{{111, 110, 100}, {92, 91, 82}};
inline constexpr Engraving kSeedDim{{108, 106, 97}, {62, 59, 54}};
inline constexpr Engraving kSeedDimmer{{96, 94, 85}, {82, 79, 71}};
inline constexpr Engraving kStoneLabel{{104, 102, 93}, {61, 56, 50}};

inline void SetColour(CInstance* self, CInstance* other, const int32_t (&rgb)[3]) {
    script::Value colour;
    script::Builtin(self, other, colour, game::builtin::make_colour_rgb, rgb[0], rgb[1], rgb[2]);
    Call(self, other, game::builtin::draw_set_colour, colour);
}

// Where a selected entry stands on its dark plate: the font it is drawn in,
// whether it is aligned left (else centred), the plate's width past it each side.
struct Plate {
    double font = -1;
    bool left = false;
    double side = selected_plate::kMargin;
};

// The selected entry stands on its dark plate.
template <typename Text>
void Engrave(CInstance* self, CInstance* other, const Text& text, double x, double y, const Engraving& pair,
             const Plate& plate = {}) {
    if constexpr (std::is_same_v<Text, script::Value>) {
        if (&pair == &kSelected)
            selected_plate::Draw(self, other, text.Get(), plate.font, x, y, plate.left, plate.side);
    }
    SetColour(self, other, pair.light);
    Call(self, other, game::builtin::draw_text, x, y + 1, text);
    SetColour(self, other, pair.dark);
    Call(self, other, game::builtin::draw_text, x, y, text);
}

// The contents of the stone sign, drawn on its surface after the sign itself.
void SignContents(CInstance* self, CInstance* other);  // MainMenuSign.cpp
// The contents of slot i's player stone, on its surface (target set and
// cleared); the player number that places the stone in the room, or -1 when
// the stone is not shown.
double PlayerStone(CInstance* self, CInstance* other, int32_t slot);  // MainMenuPlayerStones.cpp

}  // namespace main_menu_draw
