// The pictures that stand for a word or a count, so that a player of any
// language reads them: the tutorial board's signs, the state marks of the
// hero card, the artefact counter and its gauge, and the gun statistics.
#pragma once

#include <cstdint>
#include <string>

#include "tools/gamedata/Art.h"

// The kinds, each centred in its picture and as large as its height allows:
// "sign_move_RRGGBB" four arrows out from a centre (walking), "sign_aim_RRGGBB"
// a crosshair, "sign_fire_RRGGBB" a gun with a burst at its muzzle,
// "sign_ability_RRGGBB" a lightning bolt (a power of one's own), each in the
// colour over a dark edge; "padlock" a shut gold padlock;
// "tick_RRGGBB" a tick in the colour; "pointer_left_RRGGBB" and
// "pointer_right_RRGGBB" an arrowhead pointing that way; "input_pad_RRGGBB" a
// gamepad and "input_keyboard_RRGGBB" a keyboard's keys, in the colour with
// their marks in dark ink; "artefact_gem" the cyan gem that
// stands for an artefact (as in the crow's wish); "gauge_RRGGBB" a bar's
// dark trough with a rim in the colour, which the bar fills from the left;
// "stat_<what>_RRGGBB" a gun statistic's icon in the colour: "bullets" two
// rounds side by side, "damage" a burst, "reload" an hourglass, "range" a
// double arrow, "speed" two chevrons; and the results' "area" a flag, "time"
// a clock, "kills" a skull, "coins" a coin, "deals" a gift;
// "switch_left_RRGGBB" and "switch_right_RRGGBB" the log's category
// switcher, an arrowhead in the colour beside the picture's middle on the
// side it points to; "pageturn_left_RRGGBB" and "pageturn_right_RRGGBB" its
// page turns, an arrowhead over a dark edge in the picture's last rows on
// the side it points to, clear of the key mark over its top; "modbadge_local" (a folder) and "modbadge_item" (a
// download) a custom hero's origin in the log, in the picture's top left
// 8 x 8; "mumble_bubble" a mumbling enemy's speech bubble, its tail down
// and a scribble of mumbled words in it.
bool SignArt_IsKind(const std::string& kind);
// Draws the kind into `pic`; false for a kind that is not one of these.
bool SignArt_Draw(Picture& pic, const std::string& kind);
