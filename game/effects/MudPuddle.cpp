// A mud puddle: grows in from a tenth of its size, then now and then starts
// a bubble at a spot within its picture, as many at once as it began with.
// Walkers slow themselves down on it; the puddle touches none of them.
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"

namespace mud_puddle {

constexpr int32_t kMudBubble = game::object::o_mud_bubble;
constexpr double kLargeSprite = game::sprite::s_mud_puddle_large, kMiddleSprite = game::sprite::s_mud_puddle_middle,
                 kSmallSprite = game::sprite::s_mud_puddle_small;

// How many bubbles a puddle may have at once, and how far from its middle
// they start, by its picture: the larger the puddle the more and the wider.
struct BubbleRule {
    double fewest, most, reachX, reachY;
};
inline BubbleRule RuleFor(double sprite) {
    if (script::Eq(sprite, kLargeSprite)) return {2, 3, 7, 6};
    if (script::Eq(sprite, kMiddleSprite)) return {1, 2, 5, 4};
    return {0, 1, 3, 2};
}

}  // namespace mud_puddle

ScriptValue* tsl_Script_MudPuddleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace mud_puddle;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    const double sprite = BuiltinReal(self, other, game::builtin::choose, kLargeSprite, kMiddleSprite, kSmallSprite);
    Set(self, var::sprite_index, sprite);
    frame.Line(4);
    Set(self, var::image_xscale, 0.1);
    Set(self, var::image_yscale, 0.1);
    frame.Line(5);
    Set(self, var::scale_up, 1);
    frame.Line(6);
    Set(self, var::scale_up_spd, 0.15);
    frame.Line(7);
    const BubbleRule rule = RuleFor(sprite);
    Set(self, var::bubbles, effect_common::IrandomRange(self, other, rule.fewest, rule.most));
    return result;
}

ScriptValue* tsl_Script_MudPuddle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    using namespace mud_puddle;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::scale_up), 1)) {
        // The test adds the undamped step, so a long frame may overshoot
        // once; the next step sets the full size.
        const double scale = Get(self, var::image_xscale), rate = Get(self, var::scale_up_spd);
        if (Lt(scale + rate, 1)) {
            Set(self, var::image_xscale, scale + rate * d);
        } else {
            Set(self, var::image_xscale, 1);
            Set(self, var::scale_up, 0);
        }
        Set(self, var::image_yscale, Get(self, var::image_xscale));
    }
    frame.Line(4);
    const double bubbles = Get(self, var::bubbles);
    if (Gt(bubbles, 0) && Gt(BuiltinReal(self, other, game::builtin::random, 1.0), CrMath_Pow(0.99, d))) {
        const BubbleRule rule = RuleFor(Get(self, var::sprite_index));
        const double x = Get(self, var::x) + effect_common::IrandomRange(self, other, -rule.reachX, rule.reachX);
        const double y = Get(self, var::y) + effect_common::IrandomRange(self, other, -rule.reachY, rule.reachY);
        const int32_t bubble = effect_common::Create(self, other, x, y, 0, kMudBubble);
        if (bubble >= 100000) SetOf(bubble, var::puddle_id, Get(self, var::id));
        Set(self, var::bubbles, bubbles - 1);
    }
    return result;
}
