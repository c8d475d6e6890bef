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
constexpr double o_bullet_pistol = 452;
constexpr double o_bullet_crystal = 448;
constexpr double o_bullet_acid = 461;
constexpr double o_bullet_black_matter = 418;
constexpr double o_bullet_compressor = 470;
constexpr double o_bullet_blaster = 456;
constexpr double o_bullet_pistol_spec2 = 455;
constexpr double o_bullet_razor = 472;
constexpr double o_railgun = 459;
constexpr double o_bullet_ice_gun = 438;
constexpr double o_bullet_nail_gun = 449;
constexpr double o_bullet_azure = 414;
constexpr double o_bullet_golden_gun = 424;
constexpr double o_bullet_granade_launcher = 428;
constexpr double o_bullet_knife_arbalest = 444;
constexpr double o_bullet_poison_gun = 469;
constexpr double o_bullet_rocket_launcher = 473;
constexpr double o_bullet_teeny_tiny_laser = 480;
constexpr double o_bullet_zip = 486;
constexpr double o_bullet_toaster = 483;
constexpr double o_bullet_swift = 477;
constexpr double o_bullet_drizzler = 422;
constexpr double o_bullet_harpoon = 435;
constexpr double o_bullet_snowball_cannon = 474;
constexpr double o_bullet_plasma_gun = 465;
constexpr double o_bullet_crowbar = 420;
constexpr double o_bullet_pickaxe = 464;
constexpr double o_bullet_chain = 419;
constexpr double o_bullet_mace = 447;
constexpr double o_bullet_void = 544;
constexpr double o_bullet_dominator = 528;
constexpr double o_bullet_frostbite = 532;
constexpr double o_bullet_icy = 533;
constexpr double o_bullet_polar_mg = 535;
constexpr double o_bullet_fracture_gun = 536;
constexpr double o_bullet_spool = 539;
constexpr double o_bullet_swarm_gun = 542;
constexpr double o_bullet_blitz = 548;
constexpr double o_bullet_magnetic_gun = 553;
constexpr double o_bullet_piranha = 555;
constexpr double o_bullet_zigzag = 557;
constexpr double o_bullet_thistle = 561;
constexpr double o_bullet_bit = 564;
constexpr double o_bullet_crag = 567;
constexpr double o_bullet_wane = 570;
constexpr double o_bullet_fireball_blaster = 573;
constexpr double o_bullet_vengeance_gun = 574;
constexpr double o_bullet_iceberg = 579;
constexpr double o_bullet_banana = 581;
constexpr double o_bullet_ice_stick = 582;
constexpr double o_bullet_spear_bomb = 583;
constexpr double o_spear = 776;
}  // namespace obj

// What a shot is: its bullet object, how many, burst or fan, speed, range,
// time between shots, damage and whether it is a melee swing.
struct ShotStats {
    game::ObjectIndex bullet;
    double bullet_count, bullet_multi, bullet_spread, bullet_speed, bullet_distance, cooldown, bullet_hitpoints, melee;
};
// How a hit pushes and a shot shakes, and where the muzzle is.
struct HitStats {
    double player_hit_knockoff, player_hit_knockoff_fade, shake_amp, shake_fade, fire_point_dist, muzzle_flash_x,
        muzzle_flash_y;
};
// The gun's sprites and sounds, by number; -4 and -1 for none.
struct Looks {
    game::SpriteIndex sprite_index, outline, tip_object, muzzle_flash;
    game::SoundIndex sound, sound2, bullet_sound, bullet_environment_sound;
};
// The charge bar a weapon arms on its player; kind 0: none.
struct ChargeBar {
    double kind = 0, weight = 0, up = 0, down = 0;
};

struct Weapon {
    const VariableRefEntry* name;  // the instance variable holding the id
    double id;
    ShotStats shot;
    HitStats hit;
    Looks looks;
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
     {1.6, 0.1, 2, 1, 6, 13, 8}, {997, 998, 1014, 1018, 422, -4, 423, 424}},
    {&var::double_pistol, 1, {o_bullet_pistol, 2, 0, 6, 3.5, 120, 0.45, 1, 0},
     {1.6, 0.1, 3, 1, 6, 16, 7}, {1000, 1001, 1015, 1018, 425, -4, 423, 424}},
    {&var::shotgun, 2, {o_bullet_pistol, 3, 0, 20, 5, 90, 0.65, 1, 0},
     {2.2, 0.1, 4, 1, 7, 18, 7}, {1003, 1004, 1016, 1018, 426, -4, 423, 424}},
    {&var::crystal_s_gun, 3, {o_bullet_crystal, 1, 0, 1, 0, 100, 0.8, 2, 0},
     {2, 0.1, 4, 1, 8, 12, 7}, {1031, 1034, 1042, 1045, 431, -4, 434, 437}},
    {&var::crystal_m_gun, 4, {o_bullet_crystal, 1, 0, 2, 0, 130, 0.9, 2, 0},
     {2, 0.1, 4, 1, 8, 12, 6}, {1032, 1035, 1043, 1045, 432, -4, 435, 437}},
    {&var::crystal_gun, 5, {o_bullet_crystal, 1, 0, 3, 0, 170, 1, 2, 0},
     {2, 0.1, 4, 1, 8, 13, 7}, {1033, 1036, 1044, 1045, 433, -4, 436, 437}},
    {&var::acid_gun, 6, {o_bullet_acid, 1, 0, 3, 3.5, 200, 0.8, 3, 0},
     {2, 0.1, 3, 1, 8, 13, 7}, {1059, 1060, 1063, 1062, 441, -4, 442, 443}},
    {&var::black_matter_gun, 7, {o_bullet_black_matter, 1, 0, 0, 3, 100, 1.2, 5, 0},
     {1.8, 0.1, 3, 1, 8, 30, 16}, {1103, 1104, 1106, 1107, 444, -4, 445, 446}},
    {&var::compressor, 8, {o_bullet_compressor, 1, 0, 0, 1.5, 0, 0.5, 5, 0},
     {4, 0.1, 3, 1, 5, 46, 27}, {1115, 1116, 1120, 1121, 450, -4, 451, -1}},
    {&var::purple_s_blaster, 9, {o_bullet_blaster, 1, 0, 0, 5, 250, 0.5, 2, 0},
     {2, 0.1, 3, 1, 6, 12, 8}, {1071, 1072, 1079, 1084, 428, -4, 429, 430}},
    {&var::purple_m_blaster, 10, {o_bullet_blaster, 2, 1, 0.1, 5, 250, 0.65, 2, 0},
     {2, 0.1, 2, 1, 7, 13, 8}, {1073, 1074, 1080, 1084, 428, -4, 429, 430}},
    {&var::purple_blaster, 11, {o_bullet_blaster, 3, 1, 0.1, 5, 250, 0.65, 2, 0},
     {2, 0.1, 2, 1, 7, 15, 8}, {1069, 1070, 1081, 1084, 428, -4, 429, 430}},
    {&var::pistol_spec2, 12, {o_bullet_pistol_spec2, 2, 1, 0.2, 4, 500, 0.7, 1, 0},
     {1.6, 0.1, 2, 1, 6, 18, 8}, {1006, 1007, 1017, 1018, 427, -4, 423, 424}},
    {&var::razor_gun, 13, {o_bullet_razor, 1, 0, 0, 5, 500, 0.7, 1, 0},
     {2, 0.1, 3, 1, 8, 16, 7}, {1129, 1130, 1132, 1133, 452, -4, 453, 454}},
    {&var::railgun, 14, {o_railgun, 1, 0, 0, 0, 0, 0.75, 4, 0},
     {2.3, 0.1, 4, 1, 6, 15, 9}, {1094, 1095, 1097, 1099, 438, -4, 439, 440}},
    {&var::ice_gun, 15, {o_bullet_ice_gun, 1, 0, 0, 3.5, 170, 0.5, 1, 0},
     {2, 0.1, 2, 1, 8, 18, 16}, {1145, 1146, 1149, 1150, 489, -4, 490, 491}},
    {&var::nail_gun, 16, {o_bullet_nail_gun, 8, 0, 8, 4, 130, 0.8, 0.3, 0},
     {1.5, 0.1, 2, 1, 8, 23, 14}, {1154, 1155, 1158, 1162, 480, -4, 481, 482}},
    {&var::azure, 17, {o_bullet_azure, 1, 0, 3, 4, 250, 0.4, 3, 0},
     {1.8, 0.1, 2, 1, 8, 23, 12}, {1166, 1167, 1173, 1175, 477, -4, 478, 479}},
    {&var::golden_gun, 18, {o_bullet_golden_gun, 1, 0, 0, 4, 200, 0.3, 1, 0},
     {2, 0.1, 2, 1, 8, 23, 14}, {1181, 1182, 1186, 1187, 471, 476, 472, 473}},
    {&var::granade_launcher, 19, {o_bullet_granade_launcher, 1, 0, 35, 4, 130, 0.5, 3, 0},
     {3, 0.1, 2, 1, 7, 25, 14}, {1193, 1194, 1198, 1199, 465, -4, -1, 466}},
    {&var::knife_arbalest, 20, {o_bullet_knife_arbalest, 3, 1, 0.15, 4, 200, 1, 3, 0},
     {3, 0.1, 2, 1, 8, 15, 11}, {1203, 1204, 1207, 1208, 459, -4, 460, 461}},
    {&var::poison_gun, 21, {o_bullet_poison_gun, 1, 0, 0, 3, 200, 0.8, 2, 0},
     {1.5, 0.1, 2, 1, 10, 20, 13}, {1218, 1219, 1223, 1222, 462, -4, 463, 464}},
    {&var::rocket_launcher, 22, {o_bullet_rocket_launcher, 1, 0, 30, 3.5, 500, 0.7, 3, 0},
     {3, 0.1, 2, 1, 12, 20, 15}, {1227, 1228, 1230, 1232, 469, -4, -1, -1}},
    {&var::teeny_tiny_laser, 23, {o_bullet_teeny_tiny_laser, 1, 0, 0, 3, 120, 0.15, 0.35, 0},
     {1, 0.1, 0, 1, 6, 13, 8}, {1236, 1237, 1239, 1241, 456, -4, 457, 458}},
    {&var::zip, 24, {o_bullet_zip, 1, 0, 0, 5, 600, 0.5, 1, 0},
     {1.6, 0.1, 2, 1, 6, 21, 12}, {1247, 1248, 1251, 1255, 485, -4, 486, 487}},
    {&var::toaster, 25, {o_bullet_toaster, 1, 0, 0, 4, 85, 0.7, 1, 0},
     {4, 0.1, 1, 1, 6, 22, 14}, {1293, 1294, 1300, 1299, 501, -4, 502, 503}},
    {&var::swift, 26, {o_bullet_swift, 1, 0, 0, 8, 500, 0.4, 1, 0},
     {2, 0.1, 2, 1, 10, 18, 13}, {1272, 1273, 1276, 1277, 496, -4, 497, 498}},
    {&var::drizzler, 27, {o_bullet_drizzler, 1, 0, 14, 0.5, 0, 0.4, 1, 0},
     {3, 0.1, 2, 1, 5, 15, 13}, {1283, 1284, 1288, 1289, 499, -4, 500, -1}},
    {&var::harpoon, 28, {o_bullet_harpoon, 1, 0, 0, 4.5, 130, 0.4, 1, 0},
     {3, 0.1, 1, 1, 6, 20, 12}, {1319, 1320, 1325, 1326, 504, -4, 505, 506}},
    {&var::snowball_cannon, 29, {o_bullet_snowball_cannon, 3, 1, 0.1, 3.5, 140, 0.5, 0.7, 0},
     {2, 0.1, 0, 1, 7, 23, 12}, {1304, 1305, 1311, 1310, 507, -4, 508, 509}},
    {&var::plasma_gun, 30, {o_bullet_plasma_gun, 1, 0, 0, 6, 200, 0.6, 2, 0},
     {2, 0.1, 2, 1, 6, 22, 13}, {1259, 1260, 1264, 1263, 492, -4, 493, 494}},
    {&var::crowbar, 31, {o_bullet_crowbar, 1, 0, 0, 0.5, 0, 0.8, 2, 1},
     {4, 0.1, 2, 1, 0, 0, 0}, {1330, 1331, 3322, 3322, 510, -4, 511, -1}},
    {&var::pickaxe, 32, {o_bullet_pickaxe, 1, 0, 0, 0.5, 0, 1.3, 6, 1},
     {5, 0.1, 2, 1, 0, 0, 0}, {1338, 1339, 3322, 3322, 512, -4, 513, -1}},
    {&var::chain, 33, {o_bullet_chain, 1, 0, 0, 0.5, 0, 0.35, 2, 1},
     {3.5, 0.1, 2, 1, 0, 0, 0}, {1346, 1347, 3322, 3322, 514, -4, 515, -1}},
    {&var::mace, 34, {o_bullet_mace, 1, 0, 0, 0.5, 0, 1.4, 8, 1},
     {5, 0.1, 2, 1, 0, 0, 0}, {1354, 1355, 3322, 3322, 516, -4, 517, -1}},
    {&var::void_, 35, {o_bullet_void, 1, 0, 0, 2, 250, 0.5, 1, 0},
     {1.6, 0.1, 2, 1, 6, 20, 12}, {1433, 1434, 1441, 1440, 539, -4, 540, 541}},
    {&var::dominator, 36, {o_bullet_dominator, 1, 0, 0, 0, 170, 0.8, 2, 0},
     {3, 0.1, 2, 1, 6, 0, 0}, {1362, 1363, 1371, 3322, 518, -4, 519, -1}},
    {&var::frostbite, 37, {o_bullet_frostbite, 3, 0, 20, 6, 100, 1, 1, 0},
     {2.2, 0.1, 4, 1, 9, 26, 15}, {1372, 1373, 1379, 1380, 520, -4, 521, 522}},
    {&var::icy, 38, {o_bullet_icy, 1, 0, 0, 4, 250, 0.5, 1, 0},
     {1.6, 0.1, 2, 1, 6, 21, 11}, {1381, 1382, 1388, 1389, 523, -4, 524, 525}},
    {&var::polar_mg, 39, {o_bullet_polar_mg, 1, 0, 0, 4, 120, 0.15, 0.5, 0},
     {1, 0.1, 0, 1, 8, 24, 11}, {1391, 1392, 1399, 1398, 527, -4, 528, 529}},
    {&var::fracture_gun, 40, {o_bullet_fracture_gun, 8, 0, 50, 6, 110, 0.8, 0.5, 0},
     {1.2, 0.1, 3, 1, 7, 18, 11}, {1400, 1401, 1407, 1408, 530, -4, 531, -1}},
    {&var::spool, 41, {o_bullet_spool, 1, 0, 0, 10, 400, 0.5, 4, 0},
     {3, 0.1, 1.5, 1, 8, 25, 10}, {1411, 1412, 1420, 1419, 532, -4, 533, 534}},
    {&var::swarm_gun, 42, {o_bullet_swarm_gun, 7, 0, 10, 2.5, 500, 1, 0.7, 0},
     {2.2, 0.1, 1.5, 1, 6, 24, 15}, {1423, 1424, 1432, 1431, 536, -4, 537, 538}},
    {&var::blitz, 43, {o_bullet_blitz, 1, 0, 0, 6, 180, 0.15, 0.5, 0},
     {1.5, 0.1, 0, 1, 7, 21, 13}, {1445, 1446, 1454, 1455, 543, -4, 544, 545}},
    {&var::magnetic_gun, 44, {o_bullet_magnetic_gun, 1, 0, 0, 3, 170, 0.6, 1.5, 0},
     {3, 0.1, 1, 1, 6, 19, 13}, {1458, 1459, 1469, 1468, 546, -4, 547, 548}},
    {&var::piranha, 45, {o_bullet_piranha, 1, 0, 0, 3, 120, 0.7, 1, 0},
     {2.5, 0.1, 1, 1, 6, 0, 0}, {3322, 1471, 1470, 3322, 551, -4, 552, 553}},
    {&var::zig_zag, 46, {o_bullet_zigzag, 3, 0, 0, 5, 160, 0.6, 1, 0},
     {2, 0.1, 1, 1, 6, 21, 13}, {1480, 1481, 1489, 1488, 555, -4, 556, 557}},
    {&var::thistle, 47, {o_bullet_thistle, 1, 0, 10, 4, 130, 0.5, 0.5, 0},
     {3, 0.1, 2, 1, 7, 21, 13}, {1492, 1493, 1500, 1199, 558, -4, -1, 559}},
    {&var::bit, 48, {o_bullet_bit, 1, 0, 0, 4, 120, 0.15, 3, 0},
     {2.7, 0.1, 0, 1, 6, 29, 11}, {1502, 1503, 1509, 1510, 563, -4, 564, 565}, {1, 5, 0.01, 0.25}},
    {&var::crag, 49, {o_bullet_crag, 2, 0, 12, 4, 100, 0.6, 1, 0},
     {3, 0.1, 2, 1, 7, 18, 11}, {1513, 1514, 1519, 1520, 566, -4, 567, 568}},
    {&var::wane, 50, {o_bullet_wane, 1, 0, 0, 9, 130, 0.4, 1, 0},
     {5, 0.1, 0, 1, 6, 31, 15}, {1526, 1527, 1533, 1532, 572, -4, 573, 574}, {2, 5, 0.015, 1}},
    {&var::fireball_blaster, 51, {o_bullet_fireball_blaster, 1, 0, 0, 1.5, 130, 0.65, 1, 0},
     {2, 0.1, 0, 1, 8, 0, 0}, {1545, 1546, 1551, 3322, 575, -4, 576, 577}},
    {&var::vengeance_gun, 52, {o_bullet_vengeance_gun, 1, 0, 0, 5, 160, 0.5, 4, 0},
     {4, 0.1, 0, 1, 6, 30, 15}, {1556, 1557, 1563, 1562, 578, -4, 579, 580}},
    {&var::iceberg, 53, {o_bullet_iceberg, 1, 0, 50, 4, 110, 0.7, 1, 0},
     {3, 0.1, 2, 1, 7, 20, 12}, {1570, 1571, 1576, 1578, 582, -4, -1, 583}},
    {&var::banana, 54, {o_bullet_banana, 1, 0, 0, 0.5, 0, 0.55, 2, 1},
     {4.5, 0.1, 0, 1, 0, 0, 0}, {1580, 1581, 3322, 3322, 585, -4, 586, -1}},
    {&var::ice_stick, 55, {o_bullet_ice_stick, 1, 0, 0, 0.5, 0, 0.7, 1, 1},
     {3.8, 0.1, 2, 1, 0, 0, 0}, {1588, 1589, 3322, 3322, 587, -4, 588, -1}},
    {&var::spear_bomb, 56, {o_bullet_spear_bomb, 1, 0, 45, 5, 9999, 0.8, 4, 0},
     {3, 0.1, 3, 1, 6, 0, 0}, {3322, 1597, 1605, 3322, 361, -4, 363, 362}},
    {&var::spear, 100, {o_spear, 1, 0, 0, 4.5, 0, 0.8, 1, 0},
     {1.6, 0.1, 3, 1, 6, 0, 0}, {3064, 3065, 0, 0, 361, -4, 362, -1}},
};
}  // namespace detail

using detail::kWeapons;
inline constexpr std::size_t kWeaponCount = sizeof(kWeapons) / sizeof(kWeapons[0]);
static_assert(kWeaponCount == 58, "57 guns and the spear");

}  // namespace weapons
