// The crow keeper: idles with a second idle now and then, keeps its shadow
// and outline on its own frames, takes a player's artefacts one by one when a
// deal is written onto it, and after the last has landed gives a gift.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EventRows.h"

namespace shop_crow {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_shop_crow_shadow;
constexpr int32_t kOutline = game::object::o_shop_crow_outline;
constexpr int32_t kTextBubble = game::object::o_shop_crow_text_bubble;
constexpr int32_t kShopArtefact = game::object::o_shop_artefact;
constexpr int32_t kShopGift = game::object::o_shop_gift;
constexpr int32_t kArtefactBubble = game::object::o_artefact_bubble;

// Idle, second idle, amazed (held still), give.
constexpr game::SpriteIndex kAnim[4] = {game::sprite::s_shop_crow_anim_1, game::sprite::s_shop_crow_anim_2,
                                        game::sprite::s_shop_crow_anim_3, game::sprite::s_shop_crow_anim_4};
// Indexed like kAnim. The 0 is what holds the amazed picture on one frame until ShopCrowAlarm2
// replaces it.
constexpr double kAnimSpeed[4] = {0.13, 0.13, 0, 0.1};
constexpr game::SpriteIndex kAnimShadow[4] = {
    game::sprite::s_shop_crow_anim_shadow_1, game::sprite::s_shop_crow_anim_shadow_1,
    game::sprite::s_shop_crow_anim_shadow_2, game::sprite::s_shop_crow_anim_shadow_3};
// Only the two idles have an outline, so Show must get withOutline = false for kAmazed and kGive:
// anim_outline has no entry 2 or 3.
constexpr game::SpriteIndex kAnimOutline[2] = {game::sprite::s_shop_crow_anim_outline,
                                               game::sprite::s_shop_crow_anim_outline};
// Indexes into the tables above and into the anim arrays that ShopCrowCreate fills from them; the
// order of all of them has to agree.
constexpr int32_t kIdle = 0, kSecondIdle = 1, kAmazed = 2, kGive = 3;

constexpr double kBubbleX = 171, kBubbleY = 172, kBubbleDepth = -14990;
constexpr double kArtefactBubbleX = 180, kArtefactBubbleY = 182, kArtefactBubbleSpeed = 0.08;
constexpr double kTokenDepth = -9990, kGiftDrop = 15;
constexpr double kShadowDepth = 3;
// In seconds, turned into alarm or timer units through QfSpeed(). If that gives 60, the gap is 9
// and the wait before giving is 30.
constexpr double kArtefactGap = 0.15, kGiveWait = 0.5;
// Used as the bottom row of ds_grid_set_region, whose corners are inclusive, so rows 0 to 8999 are
// covered.
constexpr double kGridRows = 8999;
constexpr double kSendPriority = 10, kAmazedPriority = 11, kGiftPriority = 10, kPitch = -1;

using script::Round;
// Companions are written only through their own ids: a 0 left in the
// variable must not write every instance of object 0.
inline void Put(double id, const VariableRefEntry& v, double d) {
    // Instance ids start at 100000 and object indexes lie below, so the test also drops the -1
    // that stands for no companion.
    if (id >= 100000) script::SetOf(int32_t(id), v, d);
}
// The first idle change, or the next: 3 to 6 seconds, from the engine's own draws.
inline void ArmIdleChange(CInstance* self, CInstance* other) {
    const double r = effect_common::RandomRange(self, other, 3, 6);
    script::Set(self, var::delta_alarm, Round(self, other, script::QfSpeed() * r), 0);
}
// Body, speed, shadow and (for the idles) outline of one animation.
inline void Show(CInstance* self, int32_t anim, bool fromStart, bool withOutline) {
    using script::Get;
    using script::Set;
    // The sprite doubles as the crow's state, which Shows reads back. With fromStart false the
    // current frame number is kept across the change.
    Set(self, var::sprite_index, Get(self, var::anim, anim));
    if (fromStart) Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, Get(self, var::anim_speed, anim));
    Put(Get(self, var::shadow), var::sprite_index, Get(self, var::anim_shadow, anim));
    if (withOutline) Put(Get(self, var::outline), var::sprite_index, Get(self, var::anim_outline, anim));
}
// There is no separate state variable, so the four pictures in kAnim must stay different from each
// other, and a sprite set outside Show also changes what the step and ShopCrowEnd do.
inline bool Shows(CInstance* self, int32_t anim) {
    return script::Eq(script::Get(self, var::sprite_index), script::Get(self, var::anim, anim));
}

}  // namespace shop_crow

// Builds the crow with its shadow, outline and bubbles, and puts the deal variables in their
// resting state. A deal begins when take_artefacts becomes 1; deal_artefacts_count,
// deal_player_number and deal_with_player must be filled in by then, since the next step already
// uses them.
ScriptValue* tsl_Script_ShopCrowCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    using namespace shop_crow;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    event_rows::Inherited(self, other);
    // Slot 0 times the idle change, slot 1 the end of the pause after a deal, slot 2 the wait
    // between the last landing and the gift.
    Set(self, var::delta_alarms, 3);
    Set(self, var::pause_started, 0);
    frame.Line(2);
    // Highest index first, so each array has its full length after the first write.
    for (int32_t k = 3; k >= 0; --k) {
        Set(self, var::anim, kAnim[k], k);
        Set(self, var::anim_speed, kAnimSpeed[k], k);
        Set(self, var::anim_shadow, kAnimShadow[k], k);
    }
    Set(self, var::anim_outline, kAnimOutline[1], 1);
    Set(self, var::anim_outline, kAnimOutline[0], 0);
    Set(self, var::sprite_index, kAnim[kIdle]);
    Set(self, var::delta_image_speed, kAnimSpeed[kIdle]);
    const double x = Get(self, var::x), y = Get(self, var::y);
    frame.Line(3);
    const double shadow = Create(self, other, x, y, kShadowDepth, kShadow);
    Set(self, var::shadow, shadow);
    Put(shadow, var::sprite_index, kAnimShadow[kIdle]);
    // The shadow must not animate by itself: ShopCrow copies the crow's frame onto it every
    // unpaused step. The same goes for the outline below.
    Put(shadow, var::image_speed, 0);
    frame.Line(4);
    // A greater depth is drawn earlier, so depth + 1 puts the outline just behind the body.
    const double outline = Create(self, other, x, y, Get(self, var::depth) + 1, kOutline);
    Set(self, var::outline, outline);
    Put(outline, var::sprite_index, kAnimOutline[kIdle]);
    Put(outline, var::image_speed, 0);
    frame.Line(5);
    ArmIdleChange(self, other);
    Set(self, var::change_anim, 0);
    for (int32_t p = 3; p >= 0; --p) Set(self, var::show_outline, 0, p);
    frame.Line(6);
    Set(self, var::text_bubble, Create(self, other, kBubbleX, kBubbleY, kBubbleDepth, kTextBubble));
    frame.Line(7);
    if (Eq(GetGlobal(var::tutorial), 1)) {
        const double bubble = Create(self, other, kArtefactBubbleX, kArtefactBubbleY, kBubbleDepth, kArtefactBubble);
        Set(self, var::artefact_bubble, bubble);
        Put(bubble, var::delta_image_speed, kArtefactBubbleSpeed);
    } else {
        Set(self, var::artefact_bubble, -1);
    }
    frame.Line(8);
    Set(self, var::interactible, 1);
    Set(self, var::made_deal, 0);
    Set(self, var::deal_with_player, -1);
    Set(self, var::deal_player_number, -1);
    Set(self, var::take_artefacts, 0);
    Set(self, var::timer, 0);
    Set(self, var::artefact_create_time, 0);
    // Counts from 1, unlike the grid rows: artefact 1 is read from row 0, and the handover is over
    // when this exceeds deal_artefacts_count.
    Set(self, var::curret_artefact, 1);
    Set(self, var::deal_artefacts_count, 0);
    Set(self, var::deal_weight, 0);
    Set(self, var::artefacts_received, 0);
    Set(self, var::artefacts_received_all, 0);
    Set(self, var::gift_permission, 0);
    Set(self, var::amazed_animation, 0);
    Set(self, var::gift_mp, 1);
    Set(self, var::gift_pl, -1);
    Set(self, var::artefact_grid_reset, 0);
    return result;
}

// The step runs the deal in stages: send the artefacts, clear the player's grid column, wait until
// all have landed, then drop the gift. ShopCrowAlarm2 sits between the last two: it closes the
// deal and grants gift_permission.
ScriptValue* tsl_Script_ShopCrow(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace effect_common;
    using namespace shop_crow;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    Value r;
    frame.Line(3);
    const double index = Get(self, var::image_index);
    const double shadow = Get(self, var::shadow), outline = Get(self, var::outline);
    Put(shadow, var::image_index, index);
    // Amazed and give have no outline frames to match, so the outline keeps its last one during
    // them.
    if (Shows(self, kIdle) || Shows(self, kSecondIdle)) Put(outline, var::image_index, index);
    frame.Line(4);
    double lit = 0;
    // One raised flag among the four is enough to light the outline, and the loop ends there.
    for (int32_t p = 0; p < 4 && lit == 0; ++p)
        if (Eq(Get(self, var::show_outline, p), 1)) lit = 1;
    Put(outline, var::visible, lit);
    frame.Line(5);
    if (Eq(Get(self, var::take_artefacts), 1)) {
        Set(self, var::timer, Get(self, var::timer) + Dtr());
        frame.Line(6);
        const double column = Get(self, var::deal_player_number);
        const double next = Get(self, var::curret_artefact);
        if (Le(next, Get(self, var::deal_artefacts_count))) {
            // artefact_create_time starts at 0, so the first artefact leaves at once. With a gap
            // of 9 the next are due at 9 and 18. At most one leaves per step, even when a long
            // step has passed several due times.
            if (Ge(Get(self, var::timer), Get(self, var::artefact_create_time))) {
                frame.Line(7);
                // The column is the player's number and the row is next - 1, so the column must
                // stay untouched until the last artefact has been read.
                const double number = BuiltinReal(self, other, builtin::ds_grid_get, GetGlobal(var::artefacts_grid),
                                                  column, next - 1);
                // A player gone mid-deal: the rest leave from the crow, so
                // the deal still ends with its gift.
                const double player = Get(self, var::deal_with_player);
                double fromX = Get(self, var::x), fromY = Get(self, var::y);
                if (Live(self, other, player)) {
                    fromX = GetOf(int32_t(player), var::x);
                    fromY = GetOf(int32_t(player), var::y);
                }
                const double artefact = Create(self, other, fromX, fromY, kTokenDepth, kShopArtefact);
                // Has to follow Create, because the artefact's own set-up writes 0 here; its first
                // step then picks the picture from this number.
                Put(artefact, var::artefact_number, number);
                frame.Line(8);
                // The gap is added to the planned time, not to the timer, so one late step does
                // not push back all the later artefacts.
                Set(self, var::artefact_create_time,
                    Get(self, var::artefact_create_time) + Round(self, other, QfSpeed() * kArtefactGap));
                Set(self, var::curret_artefact, next + 1);
                // An o_sound instance carries this sound, so it pauses with the game, unlike a
                // voice from PlaySound.
                settings::PlayNewSound(
                    self, other, r,
                    {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_move_machine_throw_in_1,
                                          game::sound::snd_move_machine_throw_in_2,
                                          game::sound::snd_move_machine_throw_in_3),
                     .priority = kSendPriority,
                     .pitch = kPitch});
            }
        } else if (Eq(Get(self, var::artefact_grid_reset), 0)) {
            frame.Line(9);
            // Lets the clearing run once per deal; ShopCrowAlarm2 lowers the flag again. Both
            // corners use the same column, so the other players' artefacts stay.
            Set(self, var::artefact_grid_reset, 1);
            Builtin(self, other, r, builtin::ds_grid_set_region, GetGlobal(var::artefacts_grid), column, 0, column,
                    kGridRows, 0);
        }
        frame.Line(10);
        // Starts on the first step of the handover, the same one that sends the first artefact,
        // and the flag keeps later steps from restarting it.
        if (Eq(Get(self, var::amazed_animation), 0)) {
            Set(self, var::amazed_animation, 1);
            Show(self, kAmazed, true, false);
            // Stops the idle timer and drops a change that was already due; otherwise it would
            // still be pending when the crow returns to idle.
            Set(self, var::delta_alarm, -1, 0);
            Set(self, var::change_anim, 0);
            Put(outline, var::visible, 0);
            settings::PlayNewSound(self, other, r,
                                   {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_shop_crow_1_2,
                                                         game::sound::snd_shop_crow_2_2, game::sound::snd_shop_crow_3),
                                    .priority = kAmazedPriority,
                                    .pitch = kPitch});
        }
    }
    frame.Line(11);
    const double count = Get(self, var::deal_artefacts_count);
    // Without the test against 0 the crow at rest would match, since both counts are 0 then. With
    // 3 artefacts the alarm is set when the third lands, and artefacts_received_all keeps the
    // following steps from setting it again.
    if (Eq(Get(self, var::artefacts_received_all), 0) && Eq(Get(self, var::artefacts_received), count) &&
        Ne(count, 0)) {
        Set(self, var::delta_alarm, Round(self, other, QfSpeed() * kGiveWait), 2);
        Set(self, var::artefacts_received_all, 1);
    }
    frame.Line(12);
    // The gift appears once the give animation has passed frame 2, not when the permission is
    // granted. Clearing the permission first limits it to one gift.
    if (Eq(Get(self, var::gift_permission), 1) && Gt(Get(self, var::image_index), 2)) {
        Set(self, var::gift_permission, 0);
        const double gift =
            Create(self, other, Get(self, var::x), Get(self, var::y) + kGiftDrop, kTokenDepth, kShopGift);
        // gift_mp and gift_pl are the copies made by ShopCrowAlarm2, as the deal's own variables
        // are already reset by now. deal_weight is not reset there and is read directly.
        Put(gift, var::mp, Get(self, var::gift_mp));
        Put(gift, var::gift_pl, Get(self, var::gift_pl));
        Put(gift, var::deal_weight, Get(self, var::deal_weight));
        settings::PlaySound(self, other, r,
                            {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_shop_crow_1,
                                                  game::sound::snd_shop_crow_2),
                             .priority = kGiftPriority,
                             .loop = 0,
                             .pitch = kPitch});
    }
    return result;
}

// Only notes that a change is due. The sprite changes in ShopCrowEnd, so the idle on show is not
// cut off here.
ScriptValue* tsl_Script_ShopCrowAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::change_anim, 1);
    return result;
}

// Ends the pause after a deal: the crow's text goes and it can be used again.
ScriptValue* tsl_Script_ShopCrowAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    shop_crow::Put(Get(self, var::text_bubble), var::show_text, 0);
    Set(self, var::interactible, 1);
    return result;
}

// Closes the deal and starts the giving. The order matters: the gift's size and receiver are
// copied before the variables they come from are cleared.
ScriptValue* tsl_Script_ShopCrowAlarm2(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_crow;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // One second by QfSpeed() until slot 1 runs out, counted from the start of the giving and not
    // from the gift itself.
    Set(self, var::delta_alarm, QfSpeed(), 1);
    frame.Line(2);
    Set(self, var::gift_mp, Get(self, var::deal_artefacts_count));
    Set(self, var::gift_pl, Get(self, var::deal_with_player));
    Set(self, var::deal_with_player, -1);
    Set(self, var::deal_player_number, -1);
    frame.Line(3);
    // The counters go back to their values from ShopCrowCreate, ready for the next deal. With
    // deal_artefacts_count at 0 again, the landing test in ShopCrow cannot match either.
    if (Eq(Get(self, var::take_artefacts), 1)) {
        Set(self, var::take_artefacts, 0);
        Set(self, var::timer, 0);
        Set(self, var::artefact_create_time, 0);
        Set(self, var::curret_artefact, 1);
        Set(self, var::deal_artefacts_count, 0);
        Set(self, var::artefacts_received, 0);
        Set(self, var::artefacts_received_all, 0);
    }
    frame.Line(4);
    // Must start from frame 0: a leftover frame above 2 would release the gift on the next step.
    Show(self, kGive, true, false);
    Set(self, var::delta_alarm, -1, 0);
    Set(self, var::change_anim, 0);
    Set(self, var::gift_permission, 1);
    Set(self, var::amazed_animation, 0);
    Set(self, var::artefact_grid_reset, 0);
    return result;
}

// Moves between the pictures. Give falls back to idle, a due change turns an idle into the second
// one, and the second idle returns to the first on the next call without a due change. Amazed is
// left alone and lasts until ShopCrowAlarm2.
ScriptValue* tsl_Script_ShopCrowEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace shop_crow;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Shows(self, kGive)) {
        // Cleared before idle is shown, because the block below then runs in the same call and
        // would otherwise go straight on to the second idle.
        Set(self, var::change_anim, 0);
        ArmIdleChange(self, other);
        Show(self, kIdle, false, true);
    }
    frame.Line(2);
    if (Shows(self, kIdle) || Shows(self, kSecondIdle)) {
        if (Eq(Get(self, var::change_anim), 1)) {
            Set(self, var::change_anim, 0);
            // The next change is timed from here, so the 3 to 6 seconds include the time the
            // second idle takes.
            ArmIdleChange(self, other);
            Show(self, kSecondIdle, false, true);
        } else if (!Shows(self, kIdle)) {
            Show(self, kIdle, false, true);
        }
    }
    return result;
}
