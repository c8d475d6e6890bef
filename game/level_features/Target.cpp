// A target of the trial: it breaks like any breakable, leaves a stump on its
// shadow, pieces and smoke, and tells the trial's controller its digit.
#include <cstdio>

#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/level_features/PropPieces.h"

namespace target {

constexpr int32_t kTargetShadow = game::object::o_target_shadow;
constexpr int32_t kTargetBroken = game::object::o_target_broken;
constexpr int32_t kTargetPart = game::object::o_target_part;
constexpr int32_t kTargetController = game::object::o_target_controller;
// TargetDestroy picks one of these at random. The entry at index 2 is the one that takes
// kTallStumpShadow, so reordering the list would give the tall shadow to another stump.
constexpr game::SpriteIndex kStumps[] = {game::sprite::s_target_broken, game::sprite::s_target_stumps_2,
                                         game::sprite::s_target_stumps_3};
constexpr game::SoundIndex kBreakSounds[] = {game::sound::snd_target_break_1, game::sound::snd_target_break_2,
                                             game::sound::snd_target_break_3};
constexpr double kStumpShadow = game::sprite::s_target_stump_shadow,
                 kTallStumpShadow = game::sprite::s_target_tall_stump_shadow;

// The controller's record with this target's digit after it.
void AppendDigit(CInstance* self, CInstance* other) {
    using namespace script;
    // The record is read and written through the controller's object index, so a controller has to
    // exist; TargetDestroy checks that before calling. With "1" on record and "3" as this target's
    // digit, the record becomes "13".
    Value record, digit, recordText, digitText;
    ReadOf(kTargetController, game::var::combi_check.slot, *record);
    Read(self, game::var::target_number.slot, *digit);
    Builtin(self, other, recordText, game::builtin::string, record);
    Builtin(self, other, digitText, game::builtin::string, digit);
    // The text is asked for only when the value is a string; another kind, or a null text, adds
    // nothing to the joined record.
    const char* a = recordText->Kind() == kKindString ? recordText->GetStringText() : nullptr;
    const char* b = digitText->Kind() == kKindString ? digitText->GetStringText() : nullptr;
    char text[256];
    // A joined text longer than 255 characters would be cut to fit the buffer; the trial's three
    // single digits need 3.
    std::snprintf(text, sizeof text, "%s%s", a ? a : "", b ? b : "");
    const Value joined(text);
    WriteTo(kTargetController, game::var::combi_check.slot, joined.Get());
}

}  // namespace target

ScriptValue* tsl_Script_TargetCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // The parent's create event runs first, so the values set below stand over whatever it set.
    event_rows::Inherited(self, other);
    frame.Line(2);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // GameMaker draws smaller depths in front, so a target lower on the screen covers one above
    // it: y = 120 gives depth -120.
    Set(self, var::depth, -y);
    frame.Line(3);
    Set(self, var::shadow, effect_common::Create(self, other, x, y, 0, target::kTargetShadow));
    frame.Line(4);
    Set(self, var::destruct_dir, 0);
    Set(self, var::destruct_player, -1);
    // Only a starting value: the controller writes the real digit on its first step, after this
    // event has run.
    Set(self, var::target_number, 0);
    return result;
}

// Works in a fixed order: sound, stump, shadow, pieces, smoke, shake values, and last the digit
// for the controller. The instance's own x, y, depth and shadow are still readable here and place
// everything that is left behind.
ScriptValue* tsl_Script_TargetDestroy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    namespace builtin = game::builtin;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double state = prop_pieces::ControllerState(self, other);
    frame.Line(2);
    prop_pieces::BreakSound(self, other, state, target::kBreakSounds);
    frame.Line(3);
    // In the loading state the script ends here, so no stump or pieces appear and no digit is
    // recorded.
    if (Eq(state, prop_pieces::kLoadingState)) return result;
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(4);
    const int32_t stump = effect_common::Create(self, other, x, y, Get(self, var::depth), target::kTargetBroken);
    const double look =
        BuiltinReal(self, other, builtin::choose, target::kStumps[0], target::kStumps[1], target::kStumps[2]);
    // GameMaker's instance ids start at 100000, and a smaller number would be taken as an object
    // index, addressing its instances at large.
    if (stump >= 100000) SetOf(stump, var::sprite_index, look);
    // The shadow stays when the target breaks; it takes the stump's outline.
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow))
        SetOf(int32_t(shadow), var::sprite_index,
              Eq(look, target::kStumps[2]) ? target::kTallStumpShadow : target::kStumpShadow);
    frame.Line(5);
    // Eight pieces start scattered above the target's origin: with y = 100 they appear between y =
    // 88 and y = 96.
    for (int32_t i = 0; i < 8; ++i) {
        const double dx = IrandomRange(self, other, -3, 3);
        const double dy = IrandomRange(self, other, 4, 12);
        effect_common::Create(self, other, x + dx, y - dy, 0, target::kTargetPart);
    }
    frame.Line(6);
    // Drawn once before the loop, so the count of 5 to 7 puffs stays fixed while they are made.
    const double puffs = IrandomRange(self, other, 5, 7);
    for (int32_t i = 0; i < int32_t(puffs); ++i) {
        const double dx = IrandomRange(self, other, -3, 3);
        const double dy = IrandomRange(self, other, 4, 18);
        prop_pieces::Smoke(self, other, x + dx, y - dy, 0.3, 0.6);
    }
    frame.Line(7);
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    frame.Line(8);
    // Comes last and only with a controller present, so a target placed without a trial breaks in
    // the same way but records nothing.
    if (effect_common::Exists(self, other, target::kTargetController)) target::AppendDigit(self, other);
    return result;
}

ScriptValue* tsl_Script_TargetPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    Set(self, var::pause_started, 0);
    frame.Line(2);
    // Spin, look and hop are drawn separately for each piece, which is why the eight from one
    // target differ.
    Set(self, var::rot_speed, prop_pieces::Spin(self, other));
    frame.Line(3);
    Set(self, var::sprite_index,
        BuiltinReal(self, other, game::builtin::choose, game::sprite::s_target_part_1, game::sprite::s_target_part_2,
                    game::sprite::s_target_part_3));
    frame.Line(4);
    prop_pieces::Hop(self, other);
    return result;
}

ScriptValue* tsl_Script_TargetPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    prop_pieces::Step(self, other, frame);
    return result;
}
