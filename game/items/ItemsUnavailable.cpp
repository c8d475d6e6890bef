// What a run may not offer: a challenge run's challenge takes out what would
// make it easy or make no sense in it, and the enigma hero takes out what it
// has no use for (once, however many slots chose it).
#include "game/common/GameScript.h"
#include "game/items/ItemPools.h"

namespace {

constexpr double kChallengeRun = 3;
constexpr double kEnigma = 8;

}  // namespace

ScriptValue* tsl_Script_ItemsUnavailable(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using item_pools::Remove;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(GetGlobal(var::run), kChallengeRun)) {
        frame.Line(2);
        const double challenge = GetGlobal(var::challenge);
        if (Eq(challenge, 0)) {
            frame.Line(3);
            Remove(self, other, var::items_available, {0, 12, 23, 55, 61, 68, 70, 71});
            frame.Line(4);
            Remove(self, other, var::artefacts_available, {1026, 1073, 1074});
        } else if (Eq(challenge, 1)) {
            frame.Line(5);
            Remove(self, other, var::items_available, {13, 22, 45, 58, 72});
        } else if (Eq(challenge, 2)) {
            frame.Line(6);
            Remove(self, other, var::items_available, {72});
            frame.Line(7);
            Remove(self, other, var::artefacts_available,
                   {1021, 1029, 1033, 1035, 1038, 1048, 1057, 1059, 1060, 1063, 1066, 1070});
            frame.Line(8);
            if (Ge(GetGlobal(var::players), 2)) Remove(self, other, var::artefacts_available, {1062});
        } else if (Eq(challenge, 4)) {
            frame.Line(9);
            Remove(self, other, var::artefacts_available, {1038});
        }
    }
    frame.Line(10);
    for (int32_t slot = 0; slot < 4; ++slot) {
        frame.Line(11);
        if (!Eq(GetGlobal(var::set_player_skin, slot), kEnigma)) continue;
        frame.Line(12);
        Remove(self, other, var::items_available, {0, 12, 23, 55, 61, 71});
        frame.Line(13);
        Remove(self, other, var::artefacts_available, {1026, 1073});
    }
    return result;
}
