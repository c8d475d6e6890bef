// The target trial: three targets in a row above the controller, each with
// one digit of the code; when all are broken the trial counts, and half a
// second later the players get a gift chest if they broke them in the
// order of their digits, else a coin. The controller keeps no pause, so
// its reward timer runs on through one.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"
#include "game/level_features/PropPieces.h"

namespace target_controller {

constexpr int32_t kTarget = game::object::o_target;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr int32_t kMainController = game::object::o_MainController;
constexpr int32_t kTrialsStat = 2;        // other_stat's count of finished trials
constexpr double kTargetSpacing = 35, kTargetRise = 40;
constexpr double kRewardSound = game::sound::snd_target_controller_reward, kRewardSoundPriority = 14;

// Compares character by character and stops at the first mismatch, so a shorter record is never
// read past its end. The closing zero test rejects longer ones such as "1234". The winning order
// is spelled out here as well as in TargetControllerCreate's combi, so the two have to be changed
// together.
bool IsWinning(const script::Value& record) {
    const ScriptValue& v = record.Get();
    if (v.Kind() != kKindString) return false;
    const char* text = v.GetStringText();
    return text && text[0] == '1' && text[1] == '2' && text[2] == '3' && text[3] == 0;
}

}  // namespace target_controller

ScriptValue* tsl_Script_TargetControllerCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace target_controller;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The middle target stands straight above the controller and the others 35 to each side: a
    // controller at (200, 300) puts them at x = 165, 200 and 235, all at y = 260. Their ids are
    // kept in target[0] to target[2], from left to right.
    for (int32_t i = 0; i < 3; ++i)
        Set(self, var::target,
            effect_common::Create(self, other, x + (i - 1) * kTargetSpacing, y - kTargetRise, 0, kTarget), i);
    frame.Line(4);
    Set(self, var::chest_created, 0);
    const Value code("123"), none("");
    // combi holds the digits to hand out; combi_check is the record that each broken target
    // extends through target::AppendDigit.
    Write(self, var::combi.slot, code.Get());
    Write(self, var::combi_check.slot, none.Get());
    Set(self, var::first_time, 1);
    return result;
}

ScriptValue* tsl_Script_TargetController(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace target_controller;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Runs on the first step only. By then the targets' create events, which set target_number to
    // 0, are over, so the digits written here last.
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        Value code;
        Read(self, var::combi.slot, *code);
        for (int32_t i = 0; i < 3; ++i) {
            Value digit;
            // string_char_at counts from 1, hence i + 1: target[0] gets "1", target[1] gets "2"
            // and target[2] gets "3". The digits stay strings.
            Builtin(self, other, digit, game::builtin::string_char_at, code, i + 1);
            // A target id only: an object index would write every target.
            const double t = Get(self, var::target, i);
            if (t >= 100000) WriteTo(int32_t(t), var::target_number.slot, digit.Get());
        }
    }
    frame.Line(2);
    // Counted afresh each step rather than added up, so a target already gone is not counted
    // twice.
    int32_t gone = 0;
    if (Eq(Get(self, var::chest_created), 0))
        for (int32_t i = 0; i < 3; ++i)
            if (!effect_common::Exists(self, other, Get(self, var::target, i))) ++gone;
    frame.Line(3);
    // chest_created closes this block after its first run. Without it the trial would be counted
    // again and the timer restarted on each step after the third target broke.
    if (gone == 3 && Eq(Get(self, var::chest_created), 0)) {
        Set(self, var::chest_created, 1);
        // Slot 0 is the timer for TargetControllerAlarm0. By the time it is set, the third target
        // is gone and its digit is on the record.
        Set(self, var::delta_alarm, Seconds(0.5), 0);
        if (effect_common::Exists(self, other, kMainController))
            SetOf(kMainController, var::other_stat, GetOf(kMainController, var::other_stat, kTrialsStat) + 1,
                  kTrialsStat);
        SetGlobal(var::target_trails_completed, GetGlobal(var::target_trails_completed) + 1);
    }
    return result;
}

// Judges the finished record once the delay is over. Breaking the targets left to right gives
// "123" and the chest; breaking the right one before the middle one gives "132" and a coin.
ScriptValue* tsl_Script_TargetControllerAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace target_controller;
    using effect_common::Create;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(1);
    Value record;
    Read(self, var::combi_check.slot, *record);
    if (IsWinning(record)) {
        const int32_t chest = Create(self, other, x, y, -y - 1, kGiftChest);
        const double coins = effect_common::IrandomRange(self, other, 300, 500);
        // A roll from 0 to 99 above 14 means 85 chances in 100 for an artefact and 15 for an item.
        // The two loot chances below are set to 100 and 0 accordingly, so the choice is settled
        // here.
        const bool artefact = Gt(effect_common::Irandom(self, other, 99), 14);
        // The loot is written only to a real instance id; a smaller number would address an object
        // instead.
        if (chest >= 100000) {
            SetOf(chest, var::loot_coins, coins);
            SetOf(chest, var::loot_keys, 0);
            SetOf(chest, var::loot_hearts, 0);
            SetOf(chest, var::loot_items, artefact ? 0 : 100);
            SetOf(chest, var::loot_artefacts, artefact ? 100 : 0);
        }
    } else {
        frame.Line(2);
        Create(self, other, x, y, -y - 3, kCoin);
    }
    frame.Line(3);
    // Smoke and sound follow both outcomes, so they don't tell the players which reward it was.
    for (int32_t i = 0; i < 8; ++i) prop_pieces::Smoke(self, other, x, y, 0.4, 0.8);
    frame.Line(4);
    Value r;
    settings::PlaySound(self, other, r,
                        {.sound = kRewardSound, .priority = kRewardSoundPriority, .loop = 0.0, .pitch = -1.0});
    return result;
}
