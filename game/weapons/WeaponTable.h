// The weapons' numbers: each weapon's id with the variable that names it, and
// what its held gun shoots, how it kicks and shakes, how it looks and sounds,
// and the charge bar of the two weapons that carry one. One row per weapon,
// in id order; the weapon ids and the stat table both read it.
#pragma once

#include <cstddef>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace weapons {

// The objects a shot creates, by index (objects.tsv).
namespace obj {
// These constants let the rows name a shot's object without the full path. The table's namespace
// pulls them in with a using-directive, so they must stay declared above it. This object serves
// three rows, pistol, double_pistol and shotgun, which differ in count, spread, speed, distance
// and cooldown: 1 bullet over 140, 2 over 120, 3 over 90. The bullet object alone therefore does
// not tell which weapon fired.
constexpr double o_bullet_pistol = game::object::o_bullet_pistol;
// Shared by crystal_s_gun, crystal_m_gun and crystal_gun. All three rows give speed 0 and 2 hit
// points; distance grows 100, 130, 170 while spread goes 1, 2, 3 and cooldown 0.8, 0.9, 1.
constexpr double o_bullet_crystal = game::object::o_bullet_crystal;
constexpr double o_bullet_acid = game::object::o_bullet_acid;
constexpr double o_bullet_black_matter = game::object::o_bullet_black_matter;
// Its row has distance 0 although it is no melee weapon and has a speed of 1.5, so a zero distance
// must not be read as a melee swing.
constexpr double o_bullet_compressor = game::object::o_bullet_compressor;
// Shared by the three purple blasters, with 1, 2 and 3 bullets. The single-bullet row leaves
// bullet_multi at 0; the other two set it to 1 with a spread of 0.1.
constexpr double o_bullet_blaster = game::object::o_bullet_blaster;
// A separate object from the pistol's, though its row reuses the pistol's flash sprite and its hit
// and wall sounds. Changing those media changes both weapons.
constexpr double o_bullet_pistol_spec2 = game::object::o_bullet_pistol_spec2;
constexpr double o_bullet_razor = game::object::o_bullet_razor;
// The railgun's row gives it speed 0 and distance 0, so neither number describes its reach.
constexpr double o_railgun = game::object::o_railgun;
constexpr double o_bullet_ice_gun = game::object::o_bullet_ice_gun;
// Eight bullets of 0.3 hit points each, 2.4 in sum for one shot, which is why damage has to stay
// fractional: cut to an integer, each bullet would carry 0.
constexpr double o_bullet_nail_gun = game::object::o_bullet_nail_gun;
constexpr double o_bullet_azure = game::object::o_bullet_azure;
// Its row is the one that fills sound2; the others hold -4 there.
constexpr double o_bullet_golden_gun = game::object::o_bullet_golden_gun;
// One bullet with a spread of 35: spread is also given to single shots, so it is not just the
// angle between several bullets. The rocket launcher, drizzler, thistle, iceberg and spear bomb do
// the same.
constexpr double o_bullet_granade_launcher = game::object::o_bullet_granade_launcher;
constexpr double o_bullet_knife_arbalest = game::object::o_bullet_knife_arbalest;
constexpr double o_bullet_poison_gun = game::object::o_bullet_poison_gun;
// Its row has -1 for both the bullet sound and the environment sound, so code that plays either
// must accept having none.
constexpr double o_bullet_rocket_launcher = game::object::o_bullet_rocket_launcher;
constexpr double o_bullet_teeny_tiny_laser = game::object::o_bullet_teeny_tiny_laser;
constexpr double o_bullet_zip = game::object::o_bullet_zip;
constexpr double o_bullet_toaster = game::object::o_bullet_toaster;
constexpr double o_bullet_swift = game::object::o_bullet_swift;
// Speed 0.5 and distance 0 are the same pair the melee rows use, yet this row has melee 0. Only
// the melee field separates the two cases.
constexpr double o_bullet_drizzler = game::object::o_bullet_drizzler;
constexpr double o_bullet_harpoon = game::object::o_bullet_harpoon;
constexpr double o_bullet_snowball_cannon = game::object::o_bullet_snowball_cannon;
constexpr double o_bullet_plasma_gun = game::object::o_bullet_plasma_gun;
// One of six objects whose rows set melee to 1, with the pickaxe, chain, mace, banana and ice
// stick. Those rows share one pattern: one bullet, speed 0.5, distance 0, and a fire point and
// flash origin of 0.
constexpr double o_bullet_crowbar = game::object::o_bullet_crowbar;
constexpr double o_bullet_pickaxe = game::object::o_bullet_pickaxe;
constexpr double o_bullet_chain = game::object::o_bullet_chain;
constexpr double o_bullet_mace = game::object::o_bullet_mace;
// The matching variable is void_, with an underscore, because void is a C++ keyword; the object's
// name needs none.
constexpr double o_bullet_void = game::object::o_bullet_void;
// Speed 0 with a distance of 170, as with the crystal guns: the distance still counts for
// something to set when the speed is 0, so do not derive one from the other.
constexpr double o_bullet_dominator = game::object::o_bullet_dominator;
constexpr double o_bullet_frostbite = game::object::o_bullet_frostbite;
constexpr double o_bullet_icy = game::object::o_bullet_icy;
constexpr double o_bullet_polar_mg = game::object::o_bullet_polar_mg;
constexpr double o_bullet_fracture_gun = game::object::o_bullet_fracture_gun;
constexpr double o_bullet_spool = game::object::o_bullet_spool;
constexpr double o_bullet_swarm_gun = game::object::o_bullet_swarm_gun;
constexpr double o_bullet_blitz = game::object::o_bullet_blitz;
constexpr double o_bullet_magnetic_gun = game::object::o_bullet_magnetic_gun;
constexpr double o_bullet_piranha = game::object::o_bullet_piranha;
// Spelled as one word here, while the weapon's variable, sprites and sounds use zig_zag. Its row
// fires three bullets with both bullet_multi and spread at 0.
constexpr double o_bullet_zigzag = game::object::o_bullet_zigzag;
constexpr double o_bullet_thistle = game::object::o_bullet_thistle;
// Used by one of the two rows that end in a charge bar; the other is o_bullet_wane's. Its bar is
// of kind 1.
constexpr double o_bullet_bit = game::object::o_bullet_bit;
constexpr double o_bullet_crag = game::object::o_bullet_crag;
// Its row carries the bar of kind 2, the kind for which GunStats raises special_power above 1.
constexpr double o_bullet_wane = game::object::o_bullet_wane;
constexpr double o_bullet_fireball_blaster = game::object::o_bullet_fireball_blaster;
constexpr double o_bullet_vengeance_gun = game::object::o_bullet_vengeance_gun;
constexpr double o_bullet_iceberg = game::object::o_bullet_iceberg;
constexpr double o_bullet_banana = game::object::o_bullet_banana;
constexpr double o_bullet_ice_stick = game::object::o_bullet_ice_stick;
// The distance of 9999 is by far the largest in the table; the next is the zip's 600.
constexpr double o_bullet_spear_bomb = game::object::o_bullet_spear_bomb;
// The spear's row stands apart: its id is 100 instead of the next number, 57, and its tip and
// flash are 0, which hides the tip and leaves the flash object's sprite unchanged.
constexpr double o_spear = game::object::o_spear;
}  // namespace obj

// What a shot is: its bullet object, how many, burst or fan, speed, range,
// time between shots, damage and whether it is a melee swing.
struct ShotStats {
    // Written to the held gun's bullet variable by GunStats. Several weapons may share one object,
    // so the remaining numbers have to come from the row and not be assumed from the object.
    game::ObjectIndex bullet;
    // Rows fill these by position, and all are doubles, so a swapped or dropped value still
    // compiles. Shotgun's 3, 0, 20, 5, 90, 0.65, 1, 0 reads as 3 bullets, multi 0, spread 20,
    // speed 5, distance 90, cooldown 0.65, 1 hit point, no melee. Drop one 0 from the pistol's row
    // and speed becomes 140, distance 0.3 and hit points 0. Spread goes with bullet_multi: rows
    // with multi 1 use 0.1 to 0.2, the others 0 or 1 to 50, so change the two together.
    double bullet_count, bullet_multi, bullet_spread, bullet_speed, bullet_distance, cooldown, bullet_hitpoints, melee;
};
// How a hit pushes and a shot shakes, and where the muzzle is.
struct HitStats {
    // The order is push, its fade, shake, its fade, fire point, then flash x and y. Both fades are
    // the same in every row, 0.1 and 1; a shake_amp of 0 is how a weapon goes without shake.
    // GunFlashSelect makes the flash pair the origin of the flash sprite itself, so rows sharing a
    // sprite overwrite each other's: going from pistol to shotgun moves s_pistol_flash from 13, 8
    // to 18, 7. It reads the pair from the held gun, so GunStats must have run for the new weapon
    // first.
    double player_hit_knockoff, player_hit_knockoff_fade, shake_amp, shake_fade, fire_point_dist, muzzle_flash_x,
        muzzle_flash_y;
};
// The gun's sprites and sounds, by number; -4 and -1 for none.
struct Looks {
    // For tip_object and muzzle_flash the value for none is 0, not -4: GunTipSelect hides the tip
    // on 0 and GunFlashSelect returns on 0, while -4 would be passed on as a sprite. Rows with
    // s_crowbar_tip in those places do not count as none, so their tip is still shown. That sprite
    // is also the held sprite of the piranha and the spear bomb; each row using it as a flash
    // gives origin 0, 0, and another origin would shift it wherever it is drawn.
    game::SpriteIndex sprite_index, outline, tip_object, muzzle_flash;
    // The two markers for none keep to their own columns: sound2 holds -4 when unused, while
    // bullet_sound and bullet_environment_sound hold -1. Each row gives a real sound in the first
    // column. The object firing and the object hitting read different columns, so keep the order
    // when adding a row: shot, second shot, hit, environment.
    game::SoundIndex sound, sound2, bullet_sound, bullet_environment_sound;
};
// The charge bar a weapon arms on its player; kind 0: none.
struct ChargeBar {
    // The zero defaults are what GunStats starts from, so a gun that matches no row ends with
    // gun_special 0 too. Above kind 0 it starts the current weight one below the base and copies
    // up and down as they are. For the wane, 2, 5, 0.015, 1 gives weight 4 of base 5 and, for kind
    // 2 only, special_power 5 + 1 = 6. The bit, with kind 1, keeps special_power at 1. With kind 0
    // the weight, up and down are not read.
    double kind = 0, weight = 0, up = 0, down = 0;
};

// One row of the table, an aggregate filled by position, so its members must keep this order. Two
// routines walk the rows: GunsVarList copies each id into the variable that names it, and GunStats
// later looks up the row and writes its shot, hit and looks to the held gun but its bar to the
// player.
struct Weapon {
    // Must not be null: both GunsVarList and GunStats dereference it without a test. GunStats
    // compares the player's gun with the value found in this variable on the player, not with the
    // id below, so the variables must have been filled on that instance before the lookup can
    // match. If two variables held the same value, the earlier row would win.
    const VariableRefEntry* name;  // the instance variable holding the id
    // Runs from 0 to 56 and then jumps to 100 for the spear, which sits at index 57. An id is
    // therefore not an index into the table: kWeapons[100] would read past its end. Id 0 is a real
    // weapon, the pistol, so 0 cannot stand for having no gun.
    double id;
    // After writing this group GunStats copies the gun's bullet_hitpoints to
    // bullet_hitpoints_static, which gives the instance a second copy of the row's damage.
    ShotStats shot;
    // Melee rows still fill this group: their push and shake apply, and only the fire point and
    // flash origin are 0.
    HitStats hit;
    // Must be given before a bar can be, since a row can leave out members only from its end.
    Looks looks;
    // The empty default lets a row stop after its looks and still get kind 0. Only the bit and the
    // wane add the fifth group, and a new weapon with a bar needs all four of its numbers.
    ChargeBar bar = {};
};

namespace detail {
namespace var = game::var;
using namespace obj;
// {variable, id, {bullet, count, multi, spread, speed, distance, cooldown, hit
// points, melee}, {knockback, its fade, shake, its fade, fire point, flash x,
// flash y}, {sprite, outline, tip, flash, sound, sound2, bullet sound,
// environment sound}, bar}
inline const Weapon kWeapons[] = {
    {&var::pistol, 0, {o_bullet_pistol, 1, 0, 0, 3, 140, 0.3, 1, 0},
     {1.6, 0.1, 2, 1, 6, 13, 8},
     {game::sprite::s_pistol, game::sprite::s_pistol_outline, game::sprite::s_pistol_tip, game::sprite::s_pistol_flash,
      game::sound::snd_pistol_shot, -4, game::sound::snd_pistol_hit, game::sound::snd_pistol_wall}},
    {&var::double_pistol, 1, {o_bullet_pistol, 2, 0, 6, 3.5, 120, 0.45, 1, 0},
     {1.6, 0.1, 3, 1, 6, 16, 7},
     {game::sprite::s_double_pistol, game::sprite::s_double_pistol_outline, game::sprite::s_double_pistol_tip,
      game::sprite::s_pistol_flash, game::sound::snd_double_pistol_shot, -4, game::sound::snd_pistol_hit,
      game::sound::snd_pistol_wall}},
    {&var::shotgun, 2, {o_bullet_pistol, 3, 0, 20, 5, 90, 0.65, 1, 0},
     {2.2, 0.1, 4, 1, 7, 18, 7},
     {game::sprite::s_shotgun, game::sprite::s_shotgun_outline, game::sprite::s_shotgun_tip,
      game::sprite::s_pistol_flash, game::sound::snd_shotgun_shot, -4, game::sound::snd_pistol_hit,
      game::sound::snd_pistol_wall}},
    {&var::crystal_s_gun, 3, {o_bullet_crystal, 1, 0, 1, 0, 100, 0.8, 2, 0},
     {2, 0.1, 4, 1, 8, 12, 7},
     {game::sprite::s_crystal_s_gun, game::sprite::s_crystal_s_gun_outline, game::sprite::s_crystal_s_gun_tip,
      game::sprite::s_crystal_s_gun_flash, game::sound::snd_crystal_s_gun_shot, -4, game::sound::snd_crystal_s_gun_hit,
      game::sound::snd_crystal_s_gun_wall}},
    {&var::crystal_m_gun, 4, {o_bullet_crystal, 1, 0, 2, 0, 130, 0.9, 2, 0},
     {2, 0.1, 4, 1, 8, 12, 6},
     {game::sprite::s_crystal_m_gun, game::sprite::s_crystal_m_gun_outline, game::sprite::s_crystal_m_gun_tip,
      game::sprite::s_crystal_s_gun_flash, game::sound::snd_crystal_m_gun_shot, -4, game::sound::snd_crystal_m_gun_hit,
      game::sound::snd_crystal_s_gun_wall}},
    {&var::crystal_gun, 5, {o_bullet_crystal, 1, 0, 3, 0, 170, 1, 2, 0},
     {2, 0.1, 4, 1, 8, 13, 7},
     {game::sprite::s_crystal_gun, game::sprite::s_crystal_gun_outline, game::sprite::s_crystal_gun_tip,
      game::sprite::s_crystal_s_gun_flash, game::sound::snd_crystal_gun_shot, -4, game::sound::snd_crystal_gun_hit,
      game::sound::snd_crystal_s_gun_wall}},
    {&var::acid_gun, 6, {o_bullet_acid, 1, 0, 3, 3.5, 200, 0.8, 3, 0},
     {2, 0.1, 3, 1, 8, 13, 7},
     {game::sprite::s_acid_gun, game::sprite::s_acid_gun_outline, game::sprite::s_acid_gun_tip,
      game::sprite::s_acid_gun_flash, game::sound::snd_acid_gun_shot, -4, game::sound::snd_acid_gun_hit,
      game::sound::snd_acid_gun_wall}},
    {&var::black_matter_gun, 7, {o_bullet_black_matter, 1, 0, 0, 3, 100, 1.2, 5, 0},
     {1.8, 0.1, 3, 1, 8, 30, 16},
     {game::sprite::s_black_matter_gun, game::sprite::s_black_matter_gun_outline, game::sprite::s_black_matter_gun_tip,
      game::sprite::s_black_matter_gun_flash, game::sound::snd_black_matter_gun_shot, -4,
      game::sound::snd_black_matter_gun_hit, game::sound::snd_black_matter_gun_wall}},
    {&var::compressor, 8, {o_bullet_compressor, 1, 0, 0, 1.5, 0, 0.5, 5, 0},
     {4, 0.1, 3, 1, 5, 46, 27},
     {game::sprite::s_compressor, game::sprite::s_compressor_outline, game::sprite::s_compressor_tip,
      game::sprite::s_compressor_flash, game::sound::snd_compressor_shot, -4, game::sound::snd_compressor_hit, -1}},
    {&var::purple_s_blaster, 9, {o_bullet_blaster, 1, 0, 0, 5, 250, 0.5, 2, 0},
     {2, 0.1, 3, 1, 6, 12, 8},
     {game::sprite::s_purple_s_blaster, game::sprite::s_purple_s_blaster_outline, game::sprite::s_purple_s_blaster_tip,
      game::sprite::s_purple_s_blaster_flash, game::sound::snd_purple_s_blaster_shot, -4,
      game::sound::snd_purple_s_blaster_hit, game::sound::snd_purple_s_blaster_wall}},
    {&var::purple_m_blaster, 10, {o_bullet_blaster, 2, 1, 0.1, 5, 250, 0.65, 2, 0},
     {2, 0.1, 2, 1, 7, 13, 8},
     {game::sprite::s_purple_m_blaster, game::sprite::s_purple_m_blaster_outline, game::sprite::s_purple_m_blaster_tip,
      game::sprite::s_purple_s_blaster_flash, game::sound::snd_purple_s_blaster_shot, -4,
      game::sound::snd_purple_s_blaster_hit, game::sound::snd_purple_s_blaster_wall}},
    {&var::purple_blaster, 11, {o_bullet_blaster, 3, 1, 0.1, 5, 250, 0.65, 2, 0},
     {2, 0.1, 2, 1, 7, 15, 8},
     {game::sprite::s_purple_blaster, game::sprite::s_purple_blaster_outline, game::sprite::s_purple_blaster_tip,
      game::sprite::s_purple_s_blaster_flash, game::sound::snd_purple_s_blaster_shot, -4,
      game::sound::snd_purple_s_blaster_hit, game::sound::snd_purple_s_blaster_wall}},
    {&var::pistol_spec2, 12, {o_bullet_pistol_spec2, 2, 1, 0.2, 4, 500, 0.7, 1, 0},
     {1.6, 0.1, 2, 1, 6, 18, 8},
     {game::sprite::s_pistol_spec2, game::sprite::s_pistol_spec2_outline, game::sprite::s_pistol_spec2_tip,
      game::sprite::s_pistol_flash, game::sound::snd_pistol_spec2_shot, -4, game::sound::snd_pistol_hit,
      game::sound::snd_pistol_wall}},
    {&var::razor_gun, 13, {o_bullet_razor, 1, 0, 0, 5, 500, 0.7, 1, 0},
     {2, 0.1, 3, 1, 8, 16, 7},
     {game::sprite::s_razor_gun, game::sprite::s_razor_gun_outline, game::sprite::s_razor_gun_tip,
      game::sprite::s_razor_gun_flash, game::sound::snd_razor_gun_shot, -4, game::sound::snd_razor_gun_hit,
      game::sound::snd_razor_gun_wall}},
    {&var::railgun, 14, {o_railgun, 1, 0, 0, 0, 0, 0.75, 4, 0},
     {2.3, 0.1, 4, 1, 6, 15, 9},
     {game::sprite::s_railgun_2, game::sprite::s_railgun_outline, game::sprite::s_railgun_tip,
      game::sprite::s_railgun_flash, game::sound::snd_railgun_shot, -4, game::sound::snd_railgun_hit,
      game::sound::snd_railgun_wall}},
    {&var::ice_gun, 15, {o_bullet_ice_gun, 1, 0, 0, 3.5, 170, 0.5, 1, 0},
     {2, 0.1, 2, 1, 8, 18, 16},
     {game::sprite::s_ice_gun, game::sprite::s_ice_gun_outline, game::sprite::s_ice_gun_tip,
      game::sprite::s_ice_gun_flash, game::sound::snd_ice_gun_shot, -4, game::sound::snd_ice_gun_hit,
      game::sound::snd_ice_gun_wall}},
    {&var::nail_gun, 16, {o_bullet_nail_gun, 8, 0, 8, 4, 130, 0.8, 0.3, 0},
     {1.5, 0.1, 2, 1, 8, 23, 14},
     {game::sprite::s_nail_gun, game::sprite::s_nail_gun_outline, game::sprite::s_nail_gun_tip,
      game::sprite::s_nail_gun_flash, game::sound::snd_nail_gun_shot, -4, game::sound::snd_nail_gun_hit,
      game::sound::snd_nail_gun_wall}},
    {&var::azure, 17, {o_bullet_azure, 1, 0, 3, 4, 250, 0.4, 3, 0},
     {1.8, 0.1, 2, 1, 8, 23, 12},
     {game::sprite::s_azure, game::sprite::s_azure_outline, game::sprite::s_azure_tip, game::sprite::s_azure_flash,
      game::sound::snd_azure_shot, -4, game::sound::snd_azure_hit, game::sound::snd_azure_wall}},
    {&var::golden_gun, 18, {o_bullet_golden_gun, 1, 0, 0, 4, 200, 0.3, 1, 0},
     {2, 0.1, 2, 1, 8, 23, 14},
     {game::sprite::s_golden_gun, game::sprite::s_golden_gun_outline, game::sprite::s_golden_gun_tip,
      game::sprite::s_golden_gun_flash, game::sound::snd_golden_gun_shot, game::sound::snd_golden_gun_shot2,
      game::sound::snd_golden_gun_hit, game::sound::snd_golden_gun_wall}},
    {&var::granade_launcher, 19, {o_bullet_granade_launcher, 1, 0, 35, 4, 130, 0.5, 3, 0},
     {3, 0.1, 2, 1, 7, 25, 14},
     {game::sprite::s_granade_launcher, game::sprite::s_granade_launcher_outline, game::sprite::s_granade_launcher_tip,
      game::sprite::s_granade_launcher_flash, game::sound::snd_granade_launcher_shot, -4, -1,
      game::sound::snd_granade_launcher_wall}},
    {&var::knife_arbalest, 20, {o_bullet_knife_arbalest, 3, 1, 0.15, 4, 200, 1, 3, 0},
     {3, 0.1, 2, 1, 8, 15, 11},
     {game::sprite::s_knife_arbalest, game::sprite::s_knife_arbalest_outline, game::sprite::s_knife_arbalest_tip,
      game::sprite::s_knife_arbalest_flash, game::sound::snd_knife_arbalest_shot, -4,
      game::sound::snd_knife_arbalest_hit, game::sound::snd_knife_arbalest_wall}},
    {&var::poison_gun, 21, {o_bullet_poison_gun, 1, 0, 0, 3, 200, 0.8, 2, 0},
     {1.5, 0.1, 2, 1, 10, 20, 13},
     {game::sprite::s_poison_gun, game::sprite::s_poison_gun_outline, game::sprite::s_poison_gun_tip,
      game::sprite::s_poison_gun_flash, game::sound::snd_poison_gun_shot, -4, game::sound::snd_poison_gun_hit,
      game::sound::snd_poison_gun_wall}},
    {&var::rocket_launcher, 22, {o_bullet_rocket_launcher, 1, 0, 30, 3.5, 500, 0.7, 3, 0},
     {3, 0.1, 2, 1, 12, 20, 15},
     {game::sprite::s_rocket_launcher, game::sprite::s_rocket_launcher_outline, game::sprite::s_rocket_launcher_tip,
      game::sprite::s_rocket_launcher_flash, game::sound::snd_rocket_launcher_shot, -4, -1, -1}},
    {&var::teeny_tiny_laser, 23, {o_bullet_teeny_tiny_laser, 1, 0, 0, 3, 120, 0.15, 0.35, 0},
     {1, 0.1, 0, 1, 6, 13, 8},
     {game::sprite::s_teeny_tiny_laser, game::sprite::s_teeny_tiny_laser_outline, game::sprite::s_teeny_tiny_laser_tip,
      game::sprite::s_teeny_tiny_laser_flash, game::sound::snd_teeny_tiny_laser_shot, -4,
      game::sound::snd_teeny_tiny_laser_hit, game::sound::snd_teeny_tiny_laser_wall}},
    {&var::zip, 24, {o_bullet_zip, 1, 0, 0, 5, 600, 0.5, 1, 0},
     {1.6, 0.1, 2, 1, 6, 21, 12},
     {game::sprite::s_zip, game::sprite::s_zip_outline, game::sprite::s_zip_tip, game::sprite::s_zip_flash,
      game::sound::snd_zip_shot, -4, game::sound::snd_zip_hit, game::sound::snd_zip_wall}},
    {&var::toaster, 25, {o_bullet_toaster, 1, 0, 0, 4, 85, 0.7, 1, 0},
     {4, 0.1, 1, 1, 6, 22, 14},
     {game::sprite::s_toaster, game::sprite::s_toaster_outline, game::sprite::s_toaster_tip,
      game::sprite::s_toaster_flash, game::sound::snd_toaster_shot, -4, game::sound::snd_toaster_hit,
      game::sound::snd_toaster_wall}},
    {&var::swift, 26, {o_bullet_swift, 1, 0, 0, 8, 500, 0.4, 1, 0},
     {2, 0.1, 2, 1, 10, 18, 13},
     {game::sprite::s_swift, game::sprite::s_swift_outline, game::sprite::s_swift_tip, game::sprite::s_swift_flash,
      game::sound::snd_swift_shot, -4, game::sound::snd_swift_hit, game::sound::snd_swift_wall}},
    {&var::drizzler, 27, {o_bullet_drizzler, 1, 0, 14, 0.5, 0, 0.4, 1, 0},
     {3, 0.1, 2, 1, 5, 15, 13},
     {game::sprite::s_drizzler, game::sprite::s_drizzler_outline, game::sprite::s_drizzler_tip,
      game::sprite::s_drizzler_flash, game::sound::snd_drizzler_shot, -4, game::sound::snd_drizzler_hit, -1}},
    {&var::harpoon, 28, {o_bullet_harpoon, 1, 0, 0, 4.5, 130, 0.4, 1, 0},
     {3, 0.1, 1, 1, 6, 20, 12},
     {game::sprite::s_harpoon, game::sprite::s_harpoon_outline, game::sprite::s_harpoon_tip,
      game::sprite::s_harpoon_flash, game::sound::snd_harpoon_shot, -4, game::sound::snd_harpoon_hit,
      game::sound::snd_harpoon_wall}},
    {&var::snowball_cannon, 29, {o_bullet_snowball_cannon, 3, 1, 0.1, 3.5, 140, 0.5, 0.7, 0},
     {2, 0.1, 0, 1, 7, 23, 12},
     {game::sprite::s_snowball_cannon, game::sprite::s_snowball_cannon_outline, game::sprite::s_snowball_cannon_tip,
      game::sprite::s_snowball_cannon_flash, game::sound::snd_snowball_cannon_shot, -4,
      game::sound::snd_snowball_cannon_hit, game::sound::snd_snowball_cannon_wall}},
    {&var::plasma_gun, 30, {o_bullet_plasma_gun, 1, 0, 0, 6, 200, 0.6, 2, 0},
     {2, 0.1, 2, 1, 6, 22, 13},
     {game::sprite::s_plasma_gun, game::sprite::s_plasma_gun_outline, game::sprite::s_plasma_gun_tip,
      game::sprite::s_plasma_gun_flash, game::sound::snd_plasma_gun_shot, -4, game::sound::snd_plasma_gun_hit,
      game::sound::snd_plasma_gun_wall}},
    {&var::crowbar, 31, {o_bullet_crowbar, 1, 0, 0, 0.5, 0, 0.8, 2, 1},
     {4, 0.1, 2, 1, 0, 0, 0},
     {game::sprite::s_crowbar, game::sprite::s_crowbar_outline, game::sprite::s_crowbar_tip,
      game::sprite::s_crowbar_tip, game::sound::snd_crowbar_shot, -4, game::sound::snd_crowbar_hit, -1}},
    {&var::pickaxe, 32, {o_bullet_pickaxe, 1, 0, 0, 0.5, 0, 1.3, 6, 1},
     {5, 0.1, 2, 1, 0, 0, 0},
     {game::sprite::s_pickaxe, game::sprite::s_pickaxe_outline, game::sprite::s_crowbar_tip,
      game::sprite::s_crowbar_tip, game::sound::snd_pickaxe_shot, -4, game::sound::snd_pickaxe_hit, -1}},
    {&var::chain, 33, {o_bullet_chain, 1, 0, 0, 0.5, 0, 0.35, 2, 1},
     {3.5, 0.1, 2, 1, 0, 0, 0},
     {game::sprite::s_chain, game::sprite::s_chain_outline, game::sprite::s_crowbar_tip, game::sprite::s_crowbar_tip,
      game::sound::snd_chain_shot, -4, game::sound::snd_chain_hit, -1}},
    {&var::mace, 34, {o_bullet_mace, 1, 0, 0, 0.5, 0, 1.4, 8, 1},
     {5, 0.1, 2, 1, 0, 0, 0},
     {game::sprite::s_mace, game::sprite::s_mace_outline, game::sprite::s_crowbar_tip, game::sprite::s_crowbar_tip,
      game::sound::snd_mace_shot, -4, game::sound::snd_mace_hit, -1}},
    {&var::void_, 35, {o_bullet_void, 1, 0, 0, 2, 250, 0.5, 1, 0},
     {1.6, 0.1, 2, 1, 6, 20, 12},
     {game::sprite::s_void, game::sprite::s_void_outline, game::sprite::s_void_tip, game::sprite::s_void_flash,
      game::sound::snd_void_shot, -4, game::sound::snd_void_hit, game::sound::snd_void_wall}},
    {&var::dominator, 36, {o_bullet_dominator, 1, 0, 0, 0, 170, 0.8, 2, 0},
     {3, 0.1, 2, 1, 6, 0, 0},
     {game::sprite::s_dominator, game::sprite::s_dominator_outline, game::sprite::s_dominator_tip,
      game::sprite::s_crowbar_tip, game::sound::snd_dominator_shot, -4, game::sound::snd_dominator_hit, -1}},
    {&var::frostbite, 37, {o_bullet_frostbite, 3, 0, 20, 6, 100, 1, 1, 0},
     {2.2, 0.1, 4, 1, 9, 26, 15},
     {game::sprite::s_frostbite, game::sprite::s_frostbite_outline, game::sprite::s_frostbite_tip,
      game::sprite::s_frostbite_flash, game::sound::snd_frostbite_shot, -4, game::sound::snd_frostbite_hit,
      game::sound::snd_frostbite_wall}},
    {&var::icy, 38, {o_bullet_icy, 1, 0, 0, 4, 250, 0.5, 1, 0},
     {1.6, 0.1, 2, 1, 6, 21, 11},
     {game::sprite::s_icy, game::sprite::s_icy_outline, game::sprite::s_icy_tip, game::sprite::s_icy_flash,
      game::sound::snd_icy_shot, -4, game::sound::snd_icy_hit, game::sound::snd_icy_wall}},
    {&var::polar_mg, 39, {o_bullet_polar_mg, 1, 0, 0, 4, 120, 0.15, 0.5, 0},
     {1, 0.1, 0, 1, 8, 24, 11},
     {game::sprite::s_polar_mg, game::sprite::s_polar_mg_outline, game::sprite::s_polar_mg_tip,
      game::sprite::s_polar_mg_flash, game::sound::snd_polar_mg_shot, -4, game::sound::snd_polar_mg_hit,
      game::sound::snd_polar_mg_wall}},
    {&var::fracture_gun, 40, {o_bullet_fracture_gun, 8, 0, 50, 6, 110, 0.8, 0.5, 0},
     {1.2, 0.1, 3, 1, 7, 18, 11},
     {game::sprite::s_fracture_gun, game::sprite::s_fracture_gun_outline, game::sprite::s_fracture_gun_tip,
      game::sprite::s_fracture_gun_flash, game::sound::snd_fracture_gun_shot, -4, game::sound::snd_fracture_gun_hit,
      -1}},
    {&var::spool, 41, {o_bullet_spool, 1, 0, 0, 10, 400, 0.5, 4, 0},
     {3, 0.1, 1.5, 1, 8, 25, 10},
     {game::sprite::s_spool, game::sprite::s_spool_outline, game::sprite::s_spool_tip, game::sprite::s_spool_flash,
      game::sound::snd_spool_shot, -4, game::sound::snd_spool_hit, game::sound::snd_spool_wall}},
    {&var::swarm_gun, 42, {o_bullet_swarm_gun, 7, 0, 10, 2.5, 500, 1, 0.7, 0},
     {2.2, 0.1, 1.5, 1, 6, 24, 15},
     {game::sprite::s_swarm_gun, game::sprite::s_swarm_gun_outline, game::sprite::s_swarm_gun_tip,
      game::sprite::s_swarm_gun_flash, game::sound::snd_swarm_gun_shot, -4, game::sound::snd_swarm_gun_hit,
      game::sound::snd_swarm_gun_wall}},
    {&var::blitz, 43, {o_bullet_blitz, 1, 0, 0, 6, 180, 0.15, 0.5, 0},
     {1.5, 0.1, 0, 1, 7, 21, 13},
     {game::sprite::s_blitz, game::sprite::s_blitz_outline, game::sprite::s_blitz_tip, game::sprite::s_blitz_flash,
      game::sound::snd_blitz_shot, -4, game::sound::snd_blitz_hit, game::sound::snd_blitz_wall}},
    {&var::magnetic_gun, 44, {o_bullet_magnetic_gun, 1, 0, 0, 3, 170, 0.6, 1.5, 0},
     {3, 0.1, 1, 1, 6, 19, 13},
     {game::sprite::s_magnetic_gun, game::sprite::s_magnetic_gun_outline, game::sprite::s_magnetic_gun_tip,
      game::sprite::s_magnetic_gun_flash, game::sound::snd_magnetic_gun_shot, -4, game::sound::snd_magnetic_gun_hit,
      game::sound::snd_magnetic_gun_wall}},
    {&var::piranha, 45, {o_bullet_piranha, 1, 0, 0, 3, 120, 0.7, 1, 0},
     {2.5, 0.1, 1, 1, 6, 0, 0},
     {game::sprite::s_crowbar_tip, game::sprite::s_piranha_outline, game::sprite::s_piranha_tip,
      game::sprite::s_crowbar_tip, game::sound::snd_piranha_shot, -4, game::sound::snd_piranha_hit,
      game::sound::snd_piranha_wall}},
    {&var::zig_zag, 46, {o_bullet_zigzag, 3, 0, 0, 5, 160, 0.6, 1, 0},
     {2, 0.1, 1, 1, 6, 21, 13},
     {game::sprite::s_zig_zag, game::sprite::s_zig_zag_outline, game::sprite::s_zig_zag_tip,
      game::sprite::s_zig_zag_flash, game::sound::snd_zig_zag_shot, -4, game::sound::snd_zig_zag_hit,
      game::sound::snd_zig_zag_wall}},
    {&var::thistle, 47, {o_bullet_thistle, 1, 0, 10, 4, 130, 0.5, 0.5, 0},
     {3, 0.1, 2, 1, 7, 21, 13},
     {game::sprite::s_thistle, game::sprite::s_thistle_outline, game::sprite::s_thistle_tip,
      game::sprite::s_granade_launcher_flash, game::sound::snd_thistle_shot, -4, -1, game::sound::snd_thistle_wall}},
    {&var::bit, 48, {o_bullet_bit, 1, 0, 0, 4, 120, 0.15, 3, 0},
     {2.7, 0.1, 0, 1, 6, 29, 11},
     {game::sprite::s_bit, game::sprite::s_bit_outline, game::sprite::s_bit_tip, game::sprite::s_bit_flash,
      game::sound::snd_bit_shot, -4, game::sound::snd_bit_hit, game::sound::snd_bit_wall}, {1, 5, 0.01, 0.25}},
    {&var::crag, 49, {o_bullet_crag, 2, 0, 12, 4, 100, 0.6, 1, 0},
     {3, 0.1, 2, 1, 7, 18, 11},
     {game::sprite::s_crag, game::sprite::s_crag_outline, game::sprite::s_crag_tip, game::sprite::s_crag_flash,
      game::sound::snd_crag_shot, -4, game::sound::snd_crag_hit, game::sound::snd_crag_wall}},
    {&var::wane, 50, {o_bullet_wane, 1, 0, 0, 9, 130, 0.4, 1, 0},
     {5, 0.1, 0, 1, 6, 31, 15},
     {game::sprite::s_wane, game::sprite::s_wane_outline, game::sprite::s_wane_tip, game::sprite::s_wane_flash,
      game::sound::snd_wane_shot, -4, game::sound::snd_wane_hit, game::sound::snd_wane_wall}, {2, 5, 0.015, 1}},
    {&var::fireball_blaster, 51, {o_bullet_fireball_blaster, 1, 0, 0, 1.5, 130, 0.65, 1, 0},
     {2, 0.1, 0, 1, 8, 0, 0},
     {game::sprite::s_fireball_blaster, game::sprite::s_fireball_blaster_outline, game::sprite::s_fireball_blaster_tip,
      game::sprite::s_crowbar_tip, game::sound::snd_fireball_blaster_shot, -4, game::sound::snd_fireball_blaster_hit,
      game::sound::snd_fireball_blaster_wall}},
    {&var::vengeance_gun, 52, {o_bullet_vengeance_gun, 1, 0, 0, 5, 160, 0.5, 4, 0},
     {4, 0.1, 0, 1, 6, 30, 15},
     {game::sprite::s_vengeance_gun, game::sprite::s_vengeance_gun_outline, game::sprite::s_vengeance_gun_tip,
      game::sprite::s_vengeance_gun_flash, game::sound::snd_vengeance_gun_shot, -4, game::sound::snd_vengeance_gun_hit,
      game::sound::snd_vengeance_gun_wall}},
    {&var::iceberg, 53, {o_bullet_iceberg, 1, 0, 50, 4, 110, 0.7, 1, 0},
     {3, 0.1, 2, 1, 7, 20, 12},
     {game::sprite::s_iceberg, game::sprite::s_iceberg_outline, game::sprite::s_iceberg_tip,
      game::sprite::s_iceberg_flash, game::sound::snd_iceberg_shot, -4, -1, game::sound::snd_iceberg_wall}},
    {&var::banana, 54, {o_bullet_banana, 1, 0, 0, 0.5, 0, 0.55, 2, 1},
     {4.5, 0.1, 0, 1, 0, 0, 0},
     {game::sprite::s_banana, game::sprite::s_banana_outline, game::sprite::s_crowbar_tip, game::sprite::s_crowbar_tip,
      game::sound::snd_banana_shot, -4, game::sound::snd_banana_hit, -1}},
    {&var::ice_stick, 55, {o_bullet_ice_stick, 1, 0, 0, 0.5, 0, 0.7, 1, 1},
     {3.8, 0.1, 2, 1, 0, 0, 0},
     {game::sprite::s_ice_stick, game::sprite::s_ice_stick_outline, game::sprite::s_crowbar_tip,
      game::sprite::s_crowbar_tip, game::sound::snd_ice_stick_shot, -4, game::sound::snd_ice_stick_hit, -1}},
    {&var::spear_bomb, 56, {o_bullet_spear_bomb, 1, 0, 45, 5, 9999, 0.8, 4, 0},
     {3, 0.1, 3, 1, 6, 0, 0},
     {game::sprite::s_crowbar_tip, game::sprite::s_spear_bomb_outline, game::sprite::s_spear_bomb_tip,
      game::sprite::s_crowbar_tip, game::sound::snd_spear_bomb_shot, -4, game::sound::snd_spear_bomb_hit,
      game::sound::snd_spear_bomb_wall}},
    {&var::spear, 100, {o_spear, 1, 0, 0, 4.5, 0, 0.8, 1, 0},
     {1.6, 0.1, 3, 1, 6, 0, 0},
     {game::sprite::s_spear_2, game::sprite::s_spear_outline, 0, 0, game::sound::snd_spear_bomb_shot, -4,
      game::sound::snd_spear_bomb_wall, -1}},
};
}  // namespace detail

using detail::kWeapons;
// The array's length is deduced from its rows, so the count follows the table by itself. It is
// taken with sizeof, which needs only the array's type and so works at compile time although the
// table is const and not constexpr.
inline constexpr std::size_t kWeaponCount = sizeof(kWeapons) / sizeof(kWeapons[0]);
// Ids 0 to 56 make 57 rows, and the spear makes 58. Adding or removing a weapon stops the build
// until this number is changed as well. It checks the number of rows only: a repeated id, rows out
// of order or a value missing inside a row would still pass.
static_assert(kWeaponCount == 58, "57 guns and the spear");

}  // namespace weapons
