// The artefact-weight gauge of a player slot: the weight given, the gauge's
// top level and what is left of that level, kept on the controller.
#include <cmath>

#include "game/CombatCalls.h"
#include "game/common/GameScript.h"

namespace artefact_weight_calc {

constexpr int32_t kMainController = game::object::o_MainController;

}  // namespace artefact_weight_calc

ScriptValue* tsl_Script_ArtefactWeightCalc(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                           ScriptValue** args) {
    const combat::ArtefactWeightCalcParams params(argc, args);
    using namespace script;
    namespace var = game::var;
    constexpr int32_t kController = artefact_weight_calc::kMainController;
    Frame frame(__func__);
    result->SetReal(0);
    const double slot = params.display_index();
    const double weight = params.weight();
    const auto element = static_cast<int32_t>(slot);
    frame.Line(1);
    SetOf(kController, var::artefact_weight_old, weight, element);
    frame.Line(2);
    // In tenths, halves to the even neighbour as the engine rounds.
    const double t = BuiltinReal(self, other, game::builtin::round, weight * 10);
    frame.Line(3);
    SetOf(kController, var::artefact_w_level, std::trunc((t - 1) / 10) + (Ge(t, 1) ? 1 : 0), element);
    frame.Line(4);
    SetOf(kController, var::artefact_w_left, Ne(t, 0) ? (10 - std::fmod(t - 1, 10)) * 0.1 : 0.1, element);
    return result;
}
