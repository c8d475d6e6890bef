// The placeholder pictures of the panels the menus, the log and the pause
// draw their texts over: each gives the texts drawn on it, in the colours the
// game draws them in, a ground they stand out from, light where the texts
// are dark and dark where they are light.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

// The kinds (colours as RRGGBB):
// "well_<rim>_<face>" an opaque face in the second colour inside a one-pixel
// rim in the first, for light texts and pictures drawn over it;
// "stonefoot_<stone>_<band>_<NN>" a stone slab in the first colour (a darker
// rim two pixels wide, a few darker flecks) whose last NN rows inside the
// rim are a band in the second, where the hint row lies;
// "stonefoot_<stone>_<band>_<NN>_<TOP>_<BOTTOM>" the same with rows TOP to
// BOTTOM a band in the second too, 24 pixels in from either side, where a
// popup's light message lies;
// "logpage_<ground>_<page>_<XXX>_<YY>" a slab in the first colour for the
// log's grid whose columns from XXX on and rows above YY are plain in the
// second, where the page's and the counter's light texts lie, rimmed above,
// below and on the left but open on the right, where the page's lines end;
// "keyspage_<ground>_<well>" a page in the first colour with a well in the
// second under each key name of the keyboard layout: seven rows 17 pixels
// apart from a centre 7 pixels down, the wells of the mouse column centred 118
// pixels in, those of the other column from its second row on 138 further.
bool PanelArt_IsKind(const std::string& kind);
// Draws the kind into `pic`; false for a kind that is not one of these.
bool PanelArt_Draw(Picture& pic, const std::string& kind);
