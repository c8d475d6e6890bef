// The placeholder pictures of keys, pad buttons and the tournament page's
// cells: what a player must press, and which choice the cursor stands on.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

// "key_<NAME>": a key cap lettered with the key's name as the key-name table
// has it ("W", "7", "SPACE", "ALT-L", "PGDOWN"; "ENTER", "ESCAPE" and "?" for
// keys the table does not name, or a board's own short legend of two to four
// capitals, "SHFT"), arrows and Space, Enter and Shift drawn as
// their pictures; frame 1 on is the cap lit, so an animated prompt blinks;
// "keydown_<NAME>" the same cap pressed onto its base, so that a prompt that
// swaps the two shows the key being pressed; "slimkey_<NAME>" the cap of a
// key of one glyph (or a picture no wider) seven pixels wide round its
// picture's middle, clear beside it, so that an interact prompt leaves the
// item's label beside it clear.
// "pad_<1-4>": the pad's four face buttons, the first to fourth one lit
// (bottom, right, left, top), "paddown_<1-4>" the same button pressed (lit
// gold); "pad_lt", "pad_rt" the pad with its left or
// right trigger lit; "pad_start" its start button. "cell_<choice>": a cell of the tournament
// page, frame 0 selected (a bright stone ringed in gold) and frame 1 not (a
// dim stone): "cell_hearts_<n>" n hearts, "cell_rounds_<n>" n rounds,
// "cell_area_<0-5>" the area in its floor colour, "cell_area_any" any area,
// "cell_mode_<0-4>" the five modes (deathmatch, one gun, dropped hearts,
// skull keeper, hunting), "cell_mode_any" a mode drawn by lot.
// "plaque_lit", "plaque_plain", "plaque_dim": the difficulty plaque chosen,
// not chosen, and dimmed while another entry is; frame f shows f + 1 skulls.
bool KeyArt_IsKind(const std::string& kind);
// Draws frame `frame` of the kind into `pic`; false for a kind that is not one of these.
bool KeyArt_Draw(Picture& pic, const std::string& kind, int32_t frame);
// What a key cap of that kind letters (its picture counted as its word), so a
// placement can tell whether it fits; false for kinds that letter nothing.
bool KeyArt_Lettering(const std::string& kind, int32_t width, int32_t height, ArtLettering* out);
