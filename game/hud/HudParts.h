// The GUI draw in blocks: each block lives in a file of its own and the
// frame (UIDraw.cpp) tests the blocks' conditions and runs them in order,
// every frame, so that one element of the HUD is found by name. A block
// sets the draw state it needs and restores none.
#pragma once

#include <utility>

#include "game/common/GameScript.h"

namespace hud {

// Marks the statement about to run in the draw's stack-trace record: the
// draw's own record is the head while its blocks run (a script they call
// pushes and pops its own).
inline void HudLine(int32_t line) {
    if (StackTraceRecord* head = StackTrace_Head()) head->line = line;
}

// A built-in called for what it does (a draw or a draw setting); its result
// is not needed.
template <typename... A>
void Call(CInstance* self, CInstance* other, const BuiltinRefEntry& f, A&&... args) {
    script::Value r;
    script::Builtin(self, other, r, f, std::forward<A>(args)...);
}

// --- The in-level HUD (block 1)
void PlayerPanels(CInstance* self, CInstance* other);     // 1a, PlayerPanels.cpp
void StatusBar(CInstance* self, CInstance* other);        // 1b, StatusBar.cpp
// 1b's gun and ability widgets of one column's live player (the charge bars 2 right of their frame), StatusBarGun.cpp
void StatusBarGun(CInstance* self, CInstance* other, CInstance* player, double gunX, double chargeX, int32_t line);
void StatusBarAbility(CInstance* self, CInstance* other, CInstance* player, double x, bool alignTime, int32_t line);
void DailyStrip(CInstance* self, CInstance* other);       // 1b's daily-run strip, DailyStrip.cpp
void LevelTitle(CInstance* self, CInstance* other);       // 1c, LevelTitle.cpp
void RoundIntro(CInstance* self, CInstance* other);       // 1e, LevelTitle.cpp
void BossBar(CInstance* self, CInstance* other);          // 1f, BossBar.cpp
void ItemDescriptions(CInstance* self, CInstance* other);  // 1g, ItemDescriptions.cpp

// --- After the level's HUD
void DailyBoard(CInstance* self, CInstance* other);     // 2, DailyBoard.cpp
// The daily board's rows (rank, name, points; the own row white, the others
// in the list's grey), for any place that shows the board: the columns'
// x (rank and name left-aligned, points right-aligned) and the rows' y.
struct DailyListLayout {
    double grey;
    double rankX, nameX, pointsX;
    double top, pitch;  // row k on top + pitch * k
};
void DailyList(CInstance* self, CInstance* other, const DailyListLayout& layout);  // DailyBoard.cpp
void Results(CInstance* self, CInstance* other);        // 3, Results.cpp
void RunResults(CInstance* self, CInstance* other);     // 3's columns and seed line after a run, RunResults.cpp
void TournamentResults(CInstance* self, CInstance* other);  // 3's standings after a round, TournamentResults.cpp
void TournamentHints(CInstance* self, CInstance* other);  // 3's last row after a tournament, ResultHints.cpp
void RunResultHints(CInstance* self, CInstance* other);   // 3's last row after a run, ResultHints.cpp
void LevelEndHints(CInstance* self, CInstance* other);  // 4, LevelEndHints.cpp
void MenuHints(CInstance* self, CInstance* other);      // 6, MenuHints.cpp
// 7, the popup and pause panel: the dimmed screen, the stone, the title and
// the menu rows, then the content by popup_content, then the hint row,
// HudPopup.cpp
void HudPopup(CInstance* self, CInstance* other);
void PopupFrame(CInstance* self, CInstance* other);      // the dim, the stone, the title and the rows, HudPopup.cpp
void PopupLogHead(CInstance* self, CInstance* other);    // content 3's picture and its head, HudPopup.cpp
void PopupMessages(CInstance* self, CInstance* other);   // contents 4 and 5, reset and rename, HudPopup.cpp
void PopupKeyboard(CInstance* self, CInstance* other);   // content 1, the keyboard layout, PopupLayouts.cpp
void PopupController(CInstance* self, CInstance* other);  // content 2, the controller layout, PopupLayouts.cpp
// Content 3 after its head: the category arrows and the page counter, then
// the entry grid or the entry page; `half` is half the category name's
// width, `selected` whether its row is the live cursor's, PopupLog.cpp
void PopupLog(CInstance* self, CInstance* other, double half, bool selected);
// Content 6 after its head: the board kind's arrows, then the table, PopupBoard.cpp
void PopupBoard(CInstance* self, CInstance* other, double half, bool selected);
void PopupHints(CInstance* self, CInstance* other);      // the popup's hint row, PopupHints.cpp
// 7's content 0, the pause page: the guard, then the inventory (a run) or
// the standings (a tournament), HudPausePage.cpp
void HudPausePage(CInstance* self, CInstance* other);
void PauseStandings(CInstance* self, CInstance* other);  // HudPausePage.cpp
void PauseColumns(CInstance* self, CInstance* other);    // the players' columns, PauseColumns.cpp
void PauseBanner(CInstance* self, CInstance* other);     // the run's banner and the gun cards, PauseBanner.cpp
bool PauseLiveId(CInstance* self, CInstance* other, double id);  // an id of a live instance, PauseBanner.cpp
bool PausePlayer(CInstance* self, CInstance* other, double id);  // an id of a live player, PauseBanner.cpp
// An id the pause stored; anything but a number names no one (-1), PauseBanner.cpp
double PauseId(CInstance* self, const VariableRefEntry& v, int32_t element);
void VersionText(CInstance* self, CInstance* other);    // 9, VersionText.cpp
void BlackFade(CInstance* self, CInstance* other);      // 11, FadeAndLoading.cpp
void FirstLoadScreen(CInstance* self, CInstance* other);  // 12, FadeAndLoading.cpp
void LoadingScreen(CInstance* self, CInstance* other);  // 13, FadeAndLoading.cpp
void DebugOverlay(CInstance* self, CInstance* other);   // 14, DebugOverlay.cpp

}  // namespace hud
