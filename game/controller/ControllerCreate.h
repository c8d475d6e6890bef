// The phases of o_MainController's creation script, in the order it runs
// them: each gives one group of globals and controller variables their first
// values, on the controller (self), marking each statement's line in the
// script's frame.
#pragma once

#include "game/common/EngineParts.h"
#include "game/common/ScriptSupport.h"

class CInstance;

namespace controller {

// Frame timing, seed, run counters, daily run, challenges, input owners,
// rebinding, screen shake, pause, developer switches, tournament, level end,
// score slots and language index 0.
void CreateRunDefaults(CInstance* self, CInstance* other, script::Frame& frame);
// The first language from the system's.
void CreateLanguage(CInstance* self, CInstance* other, script::Frame& frame);
// Custom-character and leaderboard request state, fonts and HUD layout.
void CreateFontsAndLayout(CInstance* self, CInstance* other, script::Frame& frame);
// Effect limits, story end, pause page, level and door state, enemy and
// tutorial counters, lives and shop state, the unlock and custom-map lists.
void CreateLimitsAndState(CInstance* self, CInstance* other, script::Frame& frame);
// Heroes in the level, the next item, the item pools and log structures,
// the artefact-weight display.
void CreateCharactersAndItems(CInstance* self, CInstance* other, script::Frame& frame);

// The language index a system language code selects on platform `osType`:
// only on the desktop platform (0), and only for the codes the game has
// texts for; anything else, a value that is no text included, is English (0).
double LanguageIndexFor(double osType, const ScriptValue& code);

}  // namespace controller
