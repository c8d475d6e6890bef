// A door made by the level generator: its kind, lock, cover, look, first
// opening check and its two glows.
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"

namespace level_features::door_create {

// DoorCreate takes the door's kind from the level generator and the area from world_number, and
// turns the two into sprites through Area, DoorSprite and GlowSprites. The order matters: the
// generator is seeded before the lock is drawn, the lock is settled before the sprite that shows
// it, and the depth is set before the hint and the lower glow that read it. The door is left shut
// with alarm 0 running; DoorAlarm0 opens it later, and the step script in DoorEntry then lets
// players through.
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kHiddenDoorHint = game::object::o_hidden_door_hint;
constexpr int32_t kGlowTop = game::object::o_doors_glow_top;
constexpr int32_t kGlowBottom = game::object::o_doors_glow_bottom;
constexpr double kCoveredSprite = game::sprite::s_door_create_covered;

// Area 0 to 5, or -1 for a number outside them.
int32_t Area(double world) {
    // Compares instead of casting, so a number that is not one of the six areas gives -1 and is
    // never used as an index into the tables below.
    for (int32_t a = 0; a < 6; ++a)
        if (script::Eq(world, a)) return a;
    return -1;
}

// The door's sprite by kind (kind 5 split by its lock) and area; -1: none.
double DoorSprite(double kind, bool shop, bool locked, int32_t area) {
    // The tables are indexed by area, 0 to 5, and must keep that order and length. Entry 0 here is
    // sprite index 0, a valid result, which is why "none" is -1 and the caller tests for >= 0.
    static constexpr game::SpriteIndex kNext[6] = {0,
                                                   game::sprite::s_graveyard_door_next,
                                                   game::sprite::s_redforest_door_next,
                                                   game::sprite::s_driedoutlake_door_next,
                                                   game::sprite::s_dungeon_door_next,
                                                   game::sprite::s_rift_door_next};
    static constexpr game::SpriteIndex kNextShop[6] = {
        game::sprite::s_swamp_door_next_shop,     game::sprite::s_graveyard_door_next_shop,
        game::sprite::s_redforest_door_next_shop, game::sprite::s_driedoutlake_door_next_shop,
        game::sprite::s_dungeon_door_next_shop,   game::sprite::s_rift_door_next_shop};
    static constexpr game::SpriteIndex kBoss[6] = {
        game::sprite::s_swamp_door_boss,     game::sprite::s_graveyard_door_boss,
        game::sprite::s_redforest_door_boss, game::sprite::s_driedoutlake_door_boss,
        game::sprite::s_dungeon_door_boss,   game::sprite::s_rift_door_boss};
    static constexpr game::SpriteIndex kBossShop[6] = {
        game::sprite::s_swamp_door_boss_shop,     game::sprite::s_graveyard_door_boss_shop,
        game::sprite::s_redforest_door_boss_shop, game::sprite::s_driedoutlake_door_boss_shop,
        game::sprite::s_dungeon_door_boss_shop,   game::sprite::s_rift_door_boss_shop};
    static constexpr game::SpriteIndex kWorkshop[6] = {
        game::sprite::s_swamp_door_workshop,     game::sprite::s_graveyard_door_workshop,
        game::sprite::s_redforest_door_workshop, game::sprite::s_driedoutlake_door_workshop,
        game::sprite::s_dungeon_door_workshop,   game::sprite::s_rift_door_workshop};
    // The last entry is the rift's plain next-level sprite, so there an area door looks the same
    // as a kind 0 door outside the shop.
    static constexpr game::SpriteIndex kWorld[6] = {
        game::sprite::s_swamp_door_next_area,     game::sprite::s_graveyard_door_next_area,
        game::sprite::s_redforest_door_next_area, game::sprite::s_driedoutlake_door_next_area,
        game::sprite::s_dungeon_door_next_area,   game::sprite::s_rift_door_next};
    static constexpr game::SpriteIndex kLocked[6] = {
        game::sprite::s_swamp_door_secret_locked,     game::sprite::s_graveyard_door_secret_locked,
        game::sprite::s_redforest_door_secret_locked, game::sprite::s_driedoutlake_door_secret_locked,
        game::sprite::s_dungeon_door_secret_locked,   game::sprite::s_rift_door_secret_locked};
    static constexpr game::SpriteIndex kSecret[6] = {
        game::sprite::s_swamp_door_secret,     game::sprite::s_graveyard_door_secret,
        game::sprite::s_redforest_door_secret, game::sprite::s_driedoutlake_door_secret,
        game::sprite::s_dungeon_door_secret,   game::sprite::s_rift_door_secret};
    using script::Eq;
    // Checked before the kind, so an unknown area yields no sprite even for kind 4, which does not
    // use the area.
    if (area < 0) return -1;
    if (Eq(kind, 0)) return shop ? kNextShop[area] : kNext[area];
    if (Eq(kind, 1)) return shop ? kBossShop[area] : kBoss[area];
    if (Eq(kind, 2)) return kWorkshop[area];
    if (Eq(kind, 3)) return kWorld[area];
    // Kind 4 looks the same in every area; DoorEntry sends it to world 3.
    if (Eq(kind, 4)) return 96;
    if (Eq(kind, 5)) return locked ? kLocked[area] : kSecret[area];
    // Kind 6 also ends here, but DoorCreate gives that kind the covered sprite and does not ask.
    return -1;
}

// The glow pair (top, bottom) by kind and area; false: the glows keep theirs.
// An area door shows the light of the area it leads to (the rift's its own).
bool GlowSprites(double kind, int32_t area, double& top, double& bottom) {
    static constexpr game::SpriteIndex kAreaTop[6] = {
        game::sprite::s_swamp_door_area_light_top,     game::sprite::s_graveyard_door_area_light_top,
        game::sprite::s_redforest_door_area_light_top, game::sprite::s_driedoutlake_door_area_light_top,
        game::sprite::s_dungeon_door_area_light_top,   game::sprite::s_rift_door_area_light_top};
    static constexpr game::SpriteIndex kAreaBottom[6] = {
        game::sprite::s_swamp_door_area_light_bottom,     game::sprite::s_graveyard_door_area_light_bottom,
        game::sprite::s_redforest_door_area_light_bottom, game::sprite::s_driedoutlake_door_area_light_bottom,
        game::sprite::s_dungeon_door_area_light_bottom,   game::sprite::s_rift_door_area_light_bottom};
    // Indexed by the current area but holding the light of the next, so it has to agree with
    // AreaChange in DoorEntry. Areas 2 and 3 both lead to 4, hence the dungeon's light twice; a
    // changed route needs a change here and in kWorldBottom.
    static constexpr game::SpriteIndex kWorldTop[6] = {
        game::sprite::s_graveyard_door_area_light_top, game::sprite::s_redforest_door_area_light_top,
        game::sprite::s_dungeon_door_area_light_top,   game::sprite::s_dungeon_door_area_light_top,
        game::sprite::s_rift_door_area_light_top,      game::sprite::s_rift_door_area_light_top};
    static constexpr game::SpriteIndex kWorldBottom[6] = {
        game::sprite::s_graveyard_door_area_light_bottom, game::sprite::s_redforest_door_area_light_bottom,
        game::sprite::s_dungeon_door_area_light_bottom,   game::sprite::s_dungeon_door_area_light_bottom,
        game::sprite::s_rift_door_area_light_bottom,      game::sprite::s_rift_door_area_light_bottom};
    using script::Eq;
    if (area < 0) return false;
    // For example, kind 3 in area 1 takes the redforest pair, while kind 0 in area 1 takes the
    // graveyard's own.
    if (Eq(kind, 3)) {
        top = kWorldTop[area];
        bottom = kWorldBottom[area];
    } else if (Eq(kind, 4)) {
        top = 284;
        // Like its sprite, the glow pair of kind 4 is fixed and does not depend on the area.
        bottom = 285;
    } else if (Eq(kind, 0) || Eq(kind, 1) || Eq(kind, 2) || Eq(kind, 5) || Eq(kind, 6)) {
        top = kAreaTop[area];
        bottom = kAreaBottom[area];
    } else {
        // An unknown kind leaves top and bottom untouched, so the caller may use them only after a
        // true result.
        return false;
    }
    return true;
}

// True as soon as one of the four slots holds a set; no random number is drawn here, so asking
// does not move the door's stream.
bool AnyLockPickSet() {
    for (int32_t n = 0; n < 4; ++n)
        if (script::Eq(script::GetGlobal(game::var::inv_lock_pick_set, n), 1)) return true;
    return false;
}

}  // namespace level_features::door_create

ScriptValue* tsl_Script_DoorCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features::door_create;
    namespace var = game::var;
    namespace builtin = game::builtin;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    script::StartPausable(self, other, frame, 1);
    frame.Line(3);
    const double world = GetGlobal(var::world_number);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The position is part of the seed, so doors of one level can differ in their draws. Loop 1,
    // world 2, level 3 at (100, 50) gives 10000 + 200 + 3 + 150 = 10353.
    run::InitiateGenerator(
        self, other, r,
        {.seed = GetGlobal(var::loop_number) * 10000 + world * 100 + GetGlobal(var::level_number) + x + y});
    frame.Line(4);
    // In GameMaker a lower depth draws in front, so doors further down the room cover those above:
    // y 200 gives -216.
    Set(self, var::depth, -y - 16);
    // The door stands still on its first frame until DoorAlarm0 gives it a speed.
    Set(self, var::delta_image_speed, 0);
    Set(self, var::image_index, 0);
    frame.Line(5);
    // The kind is read from the generator at this moment, so d_type must be set before the door
    // instance is created.
    const double kind = GetOf(kLevelGenerator, var::d_type);
    Set(self, var::type, kind);
    Set(self, var::locked, 0);
    Set(self, var::locked_old, 0);
    Set(self, var::hidden, 0);
    Set(self, var::can_unhide, 0);
    frame.Line(6);
    const int32_t area = Area(world);
    const bool shop = Eq(GetGlobal(var::level_location), 2);
    if (Eq(kind, 5)) {
        // Only a held lock pick set gives the lock a chance, and only then is
        // the door's stream drawn from.
        double locked = 1;
        // A draw of 29 unlocks the door, a draw of 30 keeps it locked.
        if (AnyLockPickSet()) locked = Lt(run::irand(self, other, {.n = 99}), 30) ? 0 : 1;
        Set(self, var::locked, locked);
        // Set to 1 even if the draw has just unlocked the door, so locked 0 beside locked_old 1
        // marks a secret door whose lock gave way.
        Set(self, var::locked_old, 1);
    }
    if (Eq(kind, 6)) {
        // While this is 1, DoorAlarm0 will not open the door and DoorEntry lets nobody in.
        Set(self, var::hidden, 1);
        // DoorEntry recognises a door waiting to be uncovered by this very sprite together with
        // hidden 0, so the two files must name the same one.
        Set(self, var::sprite_index, kCoveredSprite);
        if (Eq(GetGlobal(var::inv_crystal_ball), 1))
            Builtin(self, other, r, builtin::instance_create_depth, x, y, Get(self, var::depth), kHiddenDoorHint);
    } else {
        const double sprite = DoorSprite(kind, shop, Eq(Get(self, var::locked), 1), area);
        // With -1 the door keeps the sprite it already has.
        if (sprite >= 0) Set(self, var::sprite_index, sprite);
    }
    frame.Line(7);
    Set(self, var::closed, 1);
    // -1 stands for no player; EntryAllowed tests for it before it uses the field as an instance
    // id.
    Set(self, var::player_near_door, -1);
    frame.Line(8);
    const double wait = GetGlobal(var::qf_speed) * BuiltinReal(self, other, builtin::random_range, 0.1, 0.3);
    // With qf_speed at 60 the first check is set 6 to 18 ahead. If the door may not open then,
    // DoorAlarm0 sets the alarm again, so this first setting is what starts the chain.
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, wait), 0);
    frame.Line(9);
    // In world 5 at location 1 no glows are made and glow_top and glow_bottom stay unset here.
    // Code that uses them has to test final_boss_level first, as the step script does before
    // DoorGlowPulse.
    const bool finalBoss = Eq(world, 5) && Eq(GetGlobal(var::level_location), 1);
    Set(self, var::final_boss_level, finalBoss ? 1 : 0);
    frame.Line(10);
    if (!finalBoss) {
        const double top = BuiltinReal(self, other, builtin::instance_create_depth, x + 16, y + 19, -5000, kGlowTop);
        Set(self, var::glow_top, top);
        // Both glows start fully transparent, in keeping with glow_alpha 0 below.
        SetOf(int32_t(top), var::image_alpha, 0);
        // One step in front of the door: a door at depth -216 has this glow at -217, while the
        // upper one sits far in front at -5000.
        const double bottom = BuiltinReal(self, other, builtin::instance_create_depth, x + 16, y + 19,
                                          Get(self, var::depth) - 1, kGlowBottom);
        Set(self, var::glow_bottom, bottom);
        SetOf(int32_t(bottom), var::image_alpha, 0);
        double topSprite = 0, bottomSprite = 0;
        if (GlowSprites(kind, area, topSprite, bottomSprite)) {
            SetOf(int32_t(top), var::sprite_index, topSprite);
            SetOf(int32_t(bottom), var::sprite_index, bottomSprite);
        }
    }
    frame.Line(11);
    Set(self, var::glow_alpha, 0);
    Set(self, var::glow_appeared, 0);
    Set(self, var::glow_alpha_down, 1);
    return result;
}
