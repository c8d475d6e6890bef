// The red wire: a line between a player and that player's partner, the more
// opaque and the wider the farther apart they are; past 150 pixels both are
// pulled back to the hatch.
#include <algorithm>

#include "game/EffectsCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace pickups_red_wire {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kHatch = game::object::o_hatch;
constexpr int32_t kTeleportLeftover = game::object::o_teleport_leftover;
constexpr int32_t kWormhole = game::object::o_teleporter_wormhole;
constexpr double kPullSound = game::sound::snd_artefact_red_wire_pull;
constexpr double kPullSoundPriority = -14;
constexpr double kWireSprite = game::sprite::s_red_wire_picture;
constexpr double kNoticeSeconds = 4;
// In pixels. It is also the distance at which the alpha formula in the step reaches exactly 1, so
// the wire is fully opaque just as it is about to pull.
constexpr double kLongest = 150;

// The live instance an id names, or null.
inline CInstance* Live(double id) {
    // The negated range also refuses NaN and the negative placeholders -1 and -4, and keeps the
    // cast to int32_t within bounds.
    if (!(id >= 100000 && id < 2147483648.0)) return nullptr;
    CInstance* p = InstanceHash::Find(int32_t(id));
    // No object is checked, since this serves for the hatch as well as the players.
    return p && !p->IsMarked() ? p : nullptr;
}

// What the step works with, read once.
struct WireStep {
    // The positions are copies taken when the struct is built, so the measurements all rest on the
    // same two points.
    CInstance* self;
    CInstance* other;
    double x0, y0, x1, y1;
    double Fn(const BuiltinRefEntry& f, double a, double b) {
        return script::BuiltinReal(self, other, f, a, b);
    }
    double Fn(const BuiltinRefEntry& f, double a, double b, double c, double d) {
        return script::BuiltinReal(self, other, f, a, b, c, d);
    }
};

// The after-image left where the player stood, then the player at the hatch.
inline void PullBack(CInstance* self, CInstance* other, double player, double hx, double hy) {
    using namespace script;
    // Inside the block self is the player, not the wire, so the reads and writes below concern the
    // player.
    script::With(self, other, Real_ToInt32(player), [&] {
        // The after-image has to be made before the player is moved, because it takes its place
        // and depth from the player's current values.
        const int32_t leftover = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                                     Get(self, var::y), Get(self, var::depth), kTeleportLeftover));
        SetOf(leftover, var::sprite_index, Get(self, var::sprite_index));
        SetOf(leftover, var::image_index, Get(self, var::image_index));
        SetOf(leftover, var::image_xscale, Get(self, var::image_xscale));
        // Both players land on the same spot: a hatch at (200, 120) puts each at (208, 125). Their
        // distance is then 0, so the next step hides the wire unless they have moved far apart
        // again.
        Set(self, var::x, hx + 8);
        Set(self, var::y, hy + 5);
    });
}

}  // namespace pickups_red_wire

ScriptValue* tsl_Script_ArtefactRedWireCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace pickups_red_wire;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    // Both entries start as noone, which Live refuses, so the step keeps the wire hidden until two
    // players are set.
    Set(self, var::pl, -4, 0);
    Set(self, var::pl, -4, 1);
    Set(self, var::red_wire_alpha, 0);
    Set(self, var::red_wire_w, 0);
    Set(self, var::red_wire_color, BuiltinReal(self, other, builtin::make_colour_rgb, 235, 50, 41));
    // These zeros are not drawn: the alpha starts at 0 too, and the step sets the end points
    // before it raises the alpha.
    for (const VariableRefEntry* v : {&var::pl0_x, &var::pl0_y, &var::pl1_x, &var::pl1_y}) Set(self, *v, 0);
    return result;
}

ScriptValue* tsl_Script_ArtefactRedWire(CInstance* self, CInstance* other, ScriptValue* result, int,
                                        ScriptValue**) {
    using namespace script;
    using namespace pickups_red_wire;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    Value r;
    frame.Line(3);
    // The wire lasts only while the global flag is 1; once it is not, the instance removes itself.
    if (!Eq(GetGlobal(var::artefact_red_wire), 1)) {
        Builtin(self, other, r, builtin::instance_destroy);
        return result;
    }
    frame.Line(4);
    // An entry naming no live player (a slot without a partner holds -1)
    // counts as a dead partner: the line hides and the wire waits.
    const double id0 = Get(self, var::pl, 0), id1 = Get(self, var::pl, 1);
    CInstance* p0 = Live(id0);
    CInstance* p1 = Live(id1);
    // The null tests must come before the reads of the lives. Only the alpha is reset; width and
    // end points keep old values, which does no harm since Draw stops at alpha 0.
    if (!p0 || !p1 || !Gt(Get(p0, var::player_lives), 0) || !Gt(Get(p1, var::player_lives), 0)) {
        Set(self, var::red_wire_alpha, 0);
        return result;
    }
    frame.Line(5);
    WireStep s{self, other, Get(p0, var::x), Get(p0, var::y), Get(p1, var::x), Get(p1, var::y)};
    // The same 4 is added to both y values, so it cancels out: distance and direction are those of
    // the plain positions.
    const double dist = s.Fn(builtin::point_distance, s.x0, s.y0 + 4, s.x1, s.y1 + 4);
    const double dir = s.Fn(builtin::point_direction, s.x0, s.y0 + 4, s.x1, s.y1 + 4);
    frame.Line(6);
    // Each end stays 5 pixels short of its player. With players at (100, 100) and (180, 100) the
    // distance is 80 and the line runs from x 105 to x 175.
    Set(self, var::pl0_x, s.x0 + s.Fn(builtin::lengthdir_x, 5, dir));
    Set(self, var::pl0_y, s.y0 + s.Fn(builtin::lengthdir_y, 5, dir));
    // The second end is also measured from the first player, along the same direction.
    Set(self, var::pl1_x, s.x0 + s.Fn(builtin::lengthdir_x, dist - 5, dir));
    Set(self, var::pl1_y, s.y0 + s.Fn(builtin::lengthdir_y, dist - 5, dir));
    frame.Line(7);
    // Invisible up to 50 pixels, 0.5 at 100 and 1 at 150. The lower bound stops a short distance
    // from giving a negative alpha, and also hides the line where the two insets would cross,
    // below 10 pixels.
    Set(self, var::red_wire_alpha, std::max(0.0, (dist - 50) * 0.01));
    Set(self, var::red_wire_w, std::max(0.0, dist * 0.01));
    frame.Line(8);
    // Exactly 150 does not pull yet; the distance has to exceed it.
    if (!Gt(dist, kLongest)) return result;
    // With no hatch there is nowhere to pull them to: the wire only shows.
    const double hatch = BuiltinReal(self, other, builtin::instance_find, kHatch, 0);
    CInstance* h = Live(hatch);
    if (!h) return result;
    // Read once, so both players and the wormhole get their places from the same hatch position.
    const double hx = Get(h, var::x), hy = Get(h, var::y);
    frame.Line(9);
    PullBack(self, other, id0, hx, hy);
    PullBack(self, other, id1, hx, hy);
    frame.Line(10);
    const int32_t hole =
        int32_t(BuiltinReal(self, other, builtin::instance_create_depth, hx + 8, hy + 8, -1, kWormhole));
    SetOf(hole, var::delta_image_speed, 0.3);
    frame.Line(11);
    settings::PlayNewSound(self, other, r, {.sound = kPullSound, .priority = kPullSoundPriority, .pitch = -1});
    frame.Line(12);
    // Sends one notice for each side from 0 up to the player count: with two players, sides 0 and
    // 1.
    for (double i = 0; Lt(i, GetGlobal(var::players)); ++i)
        effects::SendToItemsEffect(
            self, other, r,
            {.side = i, .sprite = kWireSprite, .number = 0, .duration = Seconds(kNoticeSeconds), .merge = 0});
    return result;
}

ScriptValue* tsl_Script_ArtefactRedWireDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace pickups_red_wire;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double alpha = Get(self, var::red_wire_alpha);
    // Draw works only from what the step stored and has no pause check, so a wire visible when the
    // pause begins keeps its last line.
    if (!Gt(alpha, 0)) return result;
    Value r;
    const double colour = Get(self, var::red_wire_color);
    Builtin(self, other, r, builtin::draw_set_alpha, alpha);
    Builtin(self, other, r, builtin::draw_line_width_color, Get(self, var::pl0_x), Get(self, var::pl0_y),
            Get(self, var::pl1_x), Get(self, var::pl1_y), Get(self, var::red_wire_w), colour, colour);
    // The draw alpha is shared by everything drawn afterwards; without this reset later drawing
    // would come out faded too.
    Builtin(self, other, r, builtin::draw_set_alpha, 1);
    return result;
}
