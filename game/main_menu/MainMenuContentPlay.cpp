// The play mode page (the kinds of run; its top row, the difficulty, is drawn
// by the menu object), the other page (rename and reset the save) and the
// challenges page (the challenge itself is drawn by the menu object). The
// same on every platform.
#include "game/main_menu/MainMenuContentParts.h"

namespace menucontent {

void PlayModePage(const ContentRun& run) {
    Plain(run, 1, "normal");
    Plain(run, 2, "seeded");
    Plain(run, 3, "daily");
    Plain(run, 4, "challenges");
    Plain(run, 5, "back");
    LastEntry(run, 5);
}

void OtherPage(const ContentRun& run) {
    Plain(run, 0, "name");
    Plain(run, 1, "reset_save");
    Plain(run, 2, "back");
    LastEntry(run, 2);
}

void ChallengesPage(const ContentRun& run) {
    Plain(run, 1, "play");
    Plain(run, 2, "back");
    LastEntry(run, 2);
}

}  // namespace menucontent
