// The weapons: the weapon ids on the instances that compare weapons, and the
// stat table that puts a weapon's numbers on its player's held gun and arms
// or clears the player's charge bar.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace weapons_table {

namespace var = game::var;
using controllerstep::Num;
using script::Get;
using script::Set;

// The order must match Shot::stats, because GunLine walks this list and RowLine walks the stats,
// and the two texts are compared. The pistol's {1, 0, 0, 3, 140, 0.3, 1, 0} thus reads as
// bullet_count 1, bullet_speed 3, bullet_distance 140, cooldown 0.3 and bullet_hitpoints 1. Index
// 6 has a second use: RowLine takes the expected static damage copy from it.
const VariableRefEntry* const kShotFields[] = {&var::bullet_count,    &var::bullet_multi, &var::bullet_spread,
                                               &var::bullet_speed,    &var::bullet_distance, &var::cooldown,
                                               &var::bullet_hitpoints, &var::melee};
// Parallel to Hit::stats in the same way: the shotgun's 2.2 is its player_hit_knockoff and its
// closing 18, 7 are muzzle_flash_x and muzzle_flash_y.
const VariableRefEntry* const kHitFields[] = {&var::player_hit_knockoff, &var::player_hit_knockoff_fade,
                                              &var::shake_amp,           &var::shake_fade,
                                              &var::fire_point_dist,     &var::muzzle_flash_x,
                                              &var::muzzle_flash_y};
// Parallel to Looks::stats. sprite_index has to stay first, since the near-id test spells out a
// marked gun's looks as one sprite number followed by seven -77s.
const VariableRefEntry* const kLookFields[] = {&var::sprite_index, &var::outline,      &var::tip_object,
                                               &var::muzzle_flash, &var::sound,        &var::sound2,
                                               &var::bullet_sound, &var::bullet_environment_sound};

// The weapons' three tables, one row per weapon in id order: the shot (the
// object of its bullets, then kShotFields), the hit (kHitFields) and the
// looks (kLookFields; sprites and sounds by number).
struct Shot {
    // A double, because the tests write it straight into the player's gun variable and compare it
    // with numbers read back from the game.
    double id;
    const char* weapon;
    // Held as a name, so it can be compared with what object_get_name returns for the number in
    // the gun's bullet field. The table therefore does not depend on how objects are numbered.
    const char* bullet;
    // A row written with fewer than eight numbers still compiles and is filled up with zeros, so
    // count the values when adding a weapon. More than eight is a compile error.
    double stats[8];
};
struct Hit {
    double id;
    const char* weapon;
    double stats[7];
};
struct Looks {
    double id;
    const char* weapon;
    double stats[8];
};

// The position equals the id for 0 to 56, but the spear with id 100 sits at index 57, so code must
// not index these tables by id. The tables are constexpr so that SameWeapons can compare them
// while compiling.
constexpr Shot kShots[] = {
    {0,   "pistol",           "o_bullet_pistol",           {1, 0, 0, 3, 140, 0.3, 1, 0}},
    {1,   "double_pistol",    "o_bullet_pistol",           {2, 0, 6, 3.5, 120, 0.45, 1, 0}},
    {2,   "shotgun",          "o_bullet_pistol",           {3, 0, 20, 5, 90, 0.65, 1, 0}},
    {3,   "crystal_s_gun",    "o_bullet_crystal",          {1, 0, 1, 0, 100, 0.8, 2, 0}},
    {4,   "crystal_m_gun",    "o_bullet_crystal",          {1, 0, 2, 0, 130, 0.9, 2, 0}},
    {5,   "crystal_gun",      "o_bullet_crystal",          {1, 0, 3, 0, 170, 1, 2, 0}},
    {6,   "acid_gun",         "o_bullet_acid",             {1, 0, 3, 3.5, 200, 0.8, 3, 0}},
    {7,   "black_matter_gun", "o_bullet_black_matter",     {1, 0, 0, 3, 100, 1.2, 5, 0}},
    {8,   "compressor",       "o_bullet_compressor",       {1, 0, 0, 1.5, 0, 0.5, 5, 0}},
    {9,   "purple_s_blaster", "o_bullet_blaster",          {1, 0, 0, 5, 250, 0.5, 2, 0}},
    {10,  "purple_m_blaster", "o_bullet_blaster",          {2, 1, 0.1, 5, 250, 0.65, 2, 0}},
    {11,  "purple_blaster",   "o_bullet_blaster",          {3, 1, 0.1, 5, 250, 0.65, 2, 0}},
    {12,  "pistol_spec2",     "o_bullet_pistol_spec2",     {2, 1, 0.2, 4, 500, 0.7, 1, 0}},
    {13,  "razor_gun",        "o_bullet_razor",            {1, 0, 0, 5, 500, 0.7, 1, 0}},
    {14,  "railgun",          "o_railgun",                 {1, 0, 0, 0, 0, 0.75, 4, 0}},
    {15,  "ice_gun",          "o_bullet_ice_gun",          {1, 0, 0, 3.5, 170, 0.5, 1, 0}},
    {16,  "nail_gun",         "o_bullet_nail_gun",         {8, 0, 8, 4, 130, 0.8, 0.3, 0}},
    {17,  "azure",            "o_bullet_azure",            {1, 0, 3, 4, 250, 0.4, 3, 0}},
    {18,  "golden_gun",       "o_bullet_golden_gun",       {1, 0, 0, 4, 200, 0.3, 1, 0}},
    {19,  "granade_launcher", "o_bullet_granade_launcher", {1, 0, 35, 4, 130, 0.5, 3, 0}},
    {20,  "knife_arbalest",   "o_bullet_knife_arbalest",   {3, 1, 0.15, 4, 200, 1, 3, 0}},
    {21,  "poison_gun",       "o_bullet_poison_gun",       {1, 0, 0, 3, 200, 0.8, 2, 0}},
    {22,  "rocket_launcher",  "o_bullet_rocket_launcher",  {1, 0, 30, 3.5, 500, 0.7, 3, 0}},
    {23,  "teeny_tiny_laser", "o_bullet_teeny_tiny_laser", {1, 0, 0, 3, 120, 0.15, 0.35, 0}},
    {24,  "zip",              "o_bullet_zip",              {1, 0, 0, 5, 600, 0.5, 1, 0}},
    {25,  "toaster",          "o_bullet_toaster",          {1, 0, 0, 4, 85, 0.7, 1, 0}},
    {26,  "swift",            "o_bullet_swift",            {1, 0, 0, 8, 500, 0.4, 1, 0}},
    {27,  "drizzler",         "o_bullet_drizzler",         {1, 0, 14, 0.5, 0, 0.4, 1, 0}},
    {28,  "harpoon",          "o_bullet_harpoon",          {1, 0, 0, 4.5, 130, 0.4, 1, 0}},
    {29,  "snowball_cannon",  "o_bullet_snowball_cannon",  {3, 1, 0.1, 3.5, 140, 0.5, 0.7, 0}},
    {30,  "plasma_gun",       "o_bullet_plasma_gun",       {1, 0, 0, 6, 200, 0.6, 2, 0}},
    {31,  "crowbar",          "o_bullet_crowbar",          {1, 0, 0, 0.5, 0, 0.8, 2, 1}},
    {32,  "pickaxe",          "o_bullet_pickaxe",          {1, 0, 0, 0.5, 0, 1.3, 6, 1}},
    {33,  "chain",            "o_bullet_chain",            {1, 0, 0, 0.5, 0, 0.35, 2, 1}},
    {34,  "mace",             "o_bullet_mace",             {1, 0, 0, 0.5, 0, 1.4, 8, 1}},
    {35,  "void",             "o_bullet_void",             {1, 0, 0, 2, 250, 0.5, 1, 0}},
    {36,  "dominator",        "o_bullet_dominator",        {1, 0, 0, 0, 170, 0.8, 2, 0}},
    {37,  "frostbite",        "o_bullet_frostbite",        {3, 0, 20, 6, 100, 1, 1, 0}},
    {38,  "icy",              "o_bullet_icy",              {1, 0, 0, 4, 250, 0.5, 1, 0}},
    {39,  "polar_mg",         "o_bullet_polar_mg",         {1, 0, 0, 4, 120, 0.15, 0.5, 0}},
    {40,  "fracture_gun",     "o_bullet_fracture_gun",     {8, 0, 50, 6, 110, 0.8, 0.5, 0}},
    {41,  "spool",            "o_bullet_spool",            {1, 0, 0, 10, 400, 0.5, 4, 0}},
    {42,  "swarm_gun",        "o_bullet_swarm_gun",        {7, 0, 10, 2.5, 500, 1, 0.7, 0}},
    {43,  "blitz",            "o_bullet_blitz",            {1, 0, 0, 6, 180, 0.15, 0.5, 0}},
    {44,  "magnetic_gun",     "o_bullet_magnetic_gun",     {1, 0, 0, 3, 170, 0.6, 1.5, 0}},
    {45,  "piranha",          "o_bullet_piranha",          {1, 0, 0, 3, 120, 0.7, 1, 0}},
    {46,  "zig_zag",          "o_bullet_zigzag",           {3, 0, 0, 5, 160, 0.6, 1, 0}},
    {47,  "thistle",          "o_bullet_thistle",          {1, 0, 10, 4, 130, 0.5, 0.5, 0}},
    {48,  "bit",              "o_bullet_bit",              {1, 0, 0, 4, 120, 0.15, 3, 0}},
    {49,  "crag",             "o_bullet_crag",             {2, 0, 12, 4, 100, 0.6, 1, 0}},
    {50,  "wane",             "o_bullet_wane",             {1, 0, 0, 9, 130, 0.4, 1, 0}},
    {51,  "fireball_blaster", "o_bullet_fireball_blaster", {1, 0, 0, 1.5, 130, 0.65, 1, 0}},
    {52,  "vengeance_gun",    "o_bullet_vengeance_gun",    {1, 0, 0, 5, 160, 0.5, 4, 0}},
    {53,  "iceberg",          "o_bullet_iceberg",          {1, 0, 50, 4, 110, 0.7, 1, 0}},
    {54,  "banana",           "o_bullet_banana",           {1, 0, 0, 0.5, 0, 0.55, 2, 1}},
    {55,  "ice_stick",        "o_bullet_ice_stick",        {1, 0, 0, 0.5, 0, 0.7, 1, 1}},
    {56,  "spear_bomb",       "o_bullet_spear_bomb",       {1, 0, 45, 5, 9999, 0.8, 4, 0}},
    {100, "spear",            "o_spear",                   {1, 0, 0, 4.5, 0, 0.8, 1, 0}},
};

// The rows must keep the order of kShots, since Weapons joins the tables by position. A new weapon
// needs a row at the same place in all three.
constexpr Hit kHits[] = {
    {0,   "pistol",           {1.6, 0.1, 2, 1, 6, 13, 8}},
    {1,   "double_pistol",    {1.6, 0.1, 3, 1, 6, 16, 7}},
    {2,   "shotgun",          {2.2, 0.1, 4, 1, 7, 18, 7}},
    {3,   "crystal_s_gun",    {2, 0.1, 4, 1, 8, 12, 7}},
    {4,   "crystal_m_gun",    {2, 0.1, 4, 1, 8, 12, 6}},
    {5,   "crystal_gun",      {2, 0.1, 4, 1, 8, 13, 7}},
    {6,   "acid_gun",         {2, 0.1, 3, 1, 8, 13, 7}},
    {7,   "black_matter_gun", {1.8, 0.1, 3, 1, 8, 30, 16}},
    {8,   "compressor",       {4, 0.1, 3, 1, 5, 46, 27}},
    {9,   "purple_s_blaster", {2, 0.1, 3, 1, 6, 12, 8}},
    {10,  "purple_m_blaster", {2, 0.1, 2, 1, 7, 13, 8}},
    {11,  "purple_blaster",   {2, 0.1, 2, 1, 7, 15, 8}},
    {12,  "pistol_spec2",     {1.6, 0.1, 2, 1, 6, 18, 8}},
    {13,  "razor_gun",        {2, 0.1, 3, 1, 8, 16, 7}},
    {14,  "railgun",          {2.3, 0.1, 4, 1, 6, 15, 9}},
    {15,  "ice_gun",          {2, 0.1, 2, 1, 8, 18, 16}},
    {16,  "nail_gun",         {1.5, 0.1, 2, 1, 8, 23, 14}},
    {17,  "azure",            {1.8, 0.1, 2, 1, 8, 23, 12}},
    {18,  "golden_gun",       {2, 0.1, 2, 1, 8, 23, 14}},
    {19,  "granade_launcher", {3, 0.1, 2, 1, 7, 25, 14}},
    {20,  "knife_arbalest",   {3, 0.1, 2, 1, 8, 15, 11}},
    {21,  "poison_gun",       {1.5, 0.1, 2, 1, 10, 20, 13}},
    {22,  "rocket_launcher",  {3, 0.1, 2, 1, 12, 20, 15}},
    {23,  "teeny_tiny_laser", {1, 0.1, 0, 1, 6, 13, 8}},
    {24,  "zip",              {1.6, 0.1, 2, 1, 6, 21, 12}},
    {25,  "toaster",          {4, 0.1, 1, 1, 6, 22, 14}},
    {26,  "swift",            {2, 0.1, 2, 1, 10, 18, 13}},
    {27,  "drizzler",         {3, 0.1, 2, 1, 5, 15, 13}},
    {28,  "harpoon",          {3, 0.1, 1, 1, 6, 20, 12}},
    {29,  "snowball_cannon",  {2, 0.1, 0, 1, 7, 23, 12}},
    {30,  "plasma_gun",       {2, 0.1, 2, 1, 6, 22, 13}},
    {31,  "crowbar",          {4, 0.1, 2, 1, 0, 0, 0}},
    {32,  "pickaxe",          {5, 0.1, 2, 1, 0, 0, 0}},
    {33,  "chain",            {3.5, 0.1, 2, 1, 0, 0, 0}},
    {34,  "mace",             {5, 0.1, 2, 1, 0, 0, 0}},
    {35,  "void",             {1.6, 0.1, 2, 1, 6, 20, 12}},
    {36,  "dominator",        {3, 0.1, 2, 1, 6, 0, 0}},
    {37,  "frostbite",        {2.2, 0.1, 4, 1, 9, 26, 15}},
    {38,  "icy",              {1.6, 0.1, 2, 1, 6, 21, 11}},
    {39,  "polar_mg",         {1, 0.1, 0, 1, 8, 24, 11}},
    {40,  "fracture_gun",     {1.2, 0.1, 3, 1, 7, 18, 11}},
    {41,  "spool",            {3, 0.1, 1.5, 1, 8, 25, 10}},
    {42,  "swarm_gun",        {2.2, 0.1, 1.5, 1, 6, 24, 15}},
    {43,  "blitz",            {1.5, 0.1, 0, 1, 7, 21, 13}},
    {44,  "magnetic_gun",     {3, 0.1, 1, 1, 6, 19, 13}},
    {45,  "piranha",          {2.5, 0.1, 1, 1, 6, 0, 0}},
    {46,  "zig_zag",          {2, 0.1, 1, 1, 6, 21, 13}},
    {47,  "thistle",          {3, 0.1, 2, 1, 7, 21, 13}},
    {48,  "bit",              {2.7, 0.1, 0, 1, 6, 29, 11}},
    {49,  "crag",             {3, 0.1, 2, 1, 7, 18, 11}},
    {50,  "wane",             {5, 0.1, 0, 1, 6, 31, 15}},
    {51,  "fireball_blaster", {2, 0.1, 0, 1, 8, 0, 0}},
    {52,  "vengeance_gun",    {4, 0.1, 0, 1, 6, 30, 15}},
    {53,  "iceberg",          {3, 0.1, 2, 1, 7, 20, 12}},
    {54,  "banana",           {4.5, 0.1, 0, 1, 0, 0, 0}},
    {55,  "ice_stick",        {3.8, 0.1, 2, 1, 0, 0, 0}},
    {56,  "spear_bomb",       {3, 0.1, 3, 1, 6, 0, 0}},
    {100, "spear",            {1.6, 0.1, 3, 1, 6, 0, 0}},
};

// The numbers are compared as plain values with what the gun holds, negative ones included.
// Renumbering the game's sprites or sounds therefore means updating these rows.
constexpr Looks kLooks[] = {
    {0,   "pistol",           {997, 998, 1014, 1018, 422, -4, 423, 424}},
    {1,   "double_pistol",    {1000, 1001, 1015, 1018, 425, -4, 423, 424}},
    {2,   "shotgun",          {1003, 1004, 1016, 1018, 426, -4, 423, 424}},
    {3,   "crystal_s_gun",    {1031, 1034, 1042, 1045, 431, -4, 434, 437}},
    {4,   "crystal_m_gun",    {1032, 1035, 1043, 1045, 432, -4, 435, 437}},
    {5,   "crystal_gun",      {1033, 1036, 1044, 1045, 433, -4, 436, 437}},
    {6,   "acid_gun",         {1059, 1060, 1063, 1062, 441, -4, 442, 443}},
    {7,   "black_matter_gun", {1103, 1104, 1106, 1107, 444, -4, 445, 446}},
    {8,   "compressor",       {1115, 1116, 1120, 1121, 450, -4, 451, -1}},
    {9,   "purple_s_blaster", {1071, 1072, 1079, 1084, 428, -4, 429, 430}},
    {10,  "purple_m_blaster", {1073, 1074, 1080, 1084, 428, -4, 429, 430}},
    {11,  "purple_blaster",   {1069, 1070, 1081, 1084, 428, -4, 429, 430}},
    {12,  "pistol_spec2",     {1006, 1007, 1017, 1018, 427, -4, 423, 424}},
    {13,  "razor_gun",        {1129, 1130, 1132, 1133, 452, -4, 453, 454}},
    {14,  "railgun",          {1094, 1095, 1097, 1099, 438, -4, 439, 440}},
    {15,  "ice_gun",          {1145, 1146, 1149, 1150, 489, -4, 490, 491}},
    {16,  "nail_gun",         {1154, 1155, 1158, 1162, 480, -4, 481, 482}},
    {17,  "azure",            {1166, 1167, 1173, 1175, 477, -4, 478, 479}},
    {18,  "golden_gun",       {1181, 1182, 1186, 1187, 471, 476, 472, 473}},
    {19,  "granade_launcher", {1193, 1194, 1198, 1199, 465, -4, -1, 466}},
    {20,  "knife_arbalest",   {1203, 1204, 1207, 1208, 459, -4, 460, 461}},
    {21,  "poison_gun",       {1218, 1219, 1223, 1222, 462, -4, 463, 464}},
    {22,  "rocket_launcher",  {1227, 1228, 1230, 1232, 469, -4, -1, -1}},
    {23,  "teeny_tiny_laser", {1236, 1237, 1239, 1241, 456, -4, 457, 458}},
    {24,  "zip",              {1247, 1248, 1251, 1255, 485, -4, 486, 487}},
    {25,  "toaster",          {1293, 1294, 1300, 1299, 501, -4, 502, 503}},
    {26,  "swift",            {1272, 1273, 1276, 1277, 496, -4, 497, 498}},
    {27,  "drizzler",         {1283, 1284, 1288, 1289, 499, -4, 500, -1}},
    {28,  "harpoon",          {1319, 1320, 1325, 1326, 504, -4, 505, 506}},
    {29,  "snowball_cannon",  {1304, 1305, 1311, 1310, 507, -4, 508, 509}},
    {30,  "plasma_gun",       {1259, 1260, 1264, 1263, 492, -4, 493, 494}},
    {31,  "crowbar",          {1330, 1331, 3322, 3322, 510, -4, 511, -1}},
    {32,  "pickaxe",          {1338, 1339, 3322, 3322, 512, -4, 513, -1}},
    {33,  "chain",            {1346, 1347, 3322, 3322, 514, -4, 515, -1}},
    {34,  "mace",             {1354, 1355, 3322, 3322, 516, -4, 517, -1}},
    {35,  "void",             {1433, 1434, 1441, 1440, 539, -4, 540, 541}},
    {36,  "dominator",        {1362, 1363, 1371, 3322, 518, -4, 519, -1}},
    {37,  "frostbite",        {1372, 1373, 1379, 1380, 520, -4, 521, 522}},
    {38,  "icy",              {1381, 1382, 1388, 1389, 523, -4, 524, 525}},
    {39,  "polar_mg",         {1391, 1392, 1399, 1398, 527, -4, 528, 529}},
    {40,  "fracture_gun",     {1400, 1401, 1407, 1408, 530, -4, 531, -1}},
    {41,  "spool",            {1411, 1412, 1420, 1419, 532, -4, 533, 534}},
    {42,  "swarm_gun",        {1423, 1424, 1432, 1431, 536, -4, 537, 538}},
    {43,  "blitz",            {1445, 1446, 1454, 1455, 543, -4, 544, 545}},
    {44,  "magnetic_gun",     {1458, 1459, 1469, 1468, 546, -4, 547, 548}},
    {45,  "piranha",          {3322, 1471, 1470, 3322, 551, -4, 552, 553}},
    {46,  "zig_zag",          {1480, 1481, 1489, 1488, 555, -4, 556, 557}},
    {47,  "thistle",          {1492, 1493, 1500, 1199, 558, -4, -1, 559}},
    {48,  "bit",              {1502, 1503, 1509, 1510, 563, -4, 564, 565}},
    {49,  "crag",             {1513, 1514, 1519, 1520, 566, -4, 567, 568}},
    {50,  "wane",             {1526, 1527, 1533, 1532, 572, -4, 573, 574}},
    {51,  "fireball_blaster", {1545, 1546, 1551, 3322, 575, -4, 576, 577}},
    {52,  "vengeance_gun",    {1556, 1557, 1563, 1562, 578, -4, 579, 580}},
    {53,  "iceberg",          {1570, 1571, 1576, 1578, 582, -4, -1, 583}},
    {54,  "banana",           {1580, 1581, 3322, 3322, 585, -4, 586, -1}},
    {55,  "ice_stick",        {1588, 1589, 3322, 3322, 587, -4, 588, -1}},
    {56,  "spear_bomb",       {3322, 1597, 1605, 3322, 361, -4, 363, 362}},
    {100, "spear",            {3064, 3065, 0, 0, 361, -4, 362, -1}},
};

// Checks ids and names across the three tables at compile time, so that joining them by index is
// valid.
constexpr bool SameWeapons() {
    // The sizes are compared first because the loop runs to the length of kShots and indexes the
    // other two with the same k. A shorter table would otherwise be read past its end.
    if (std::size(kShots) != std::size(kHits) || std::size(kShots) != std::size(kLooks)) return false;
    // The names go through string_view so that their characters are compared; comparing the bare
    // pointers would compare addresses of string literals. At k = 57, for example, all three rows
    // must say 100 and "spear".
    for (size_t k = 0; k < std::size(kShots); ++k)
        if (kShots[k].id != kHits[k].id || kShots[k].id != kLooks[k].id ||
            std::string_view(kShots[k].weapon) != kHits[k].weapon ||
            std::string_view(kShots[k].weapon) != kLooks[k].weapon)
            return false;
    return true;
}
// If a row were added to one table or moved in it, the build stops here instead of the tests
// mixing one weapon's shot with another's looks.
static_assert(SameWeapons(), "the three weapon tables list the same weapons in the same order");

// One weapon: its id, its name, the object of its bullets and its rows of
// the three tables.
struct Row {
    double id;
    const char* weapon;
    const char* bullet;
    // The spans look into the constexpr tables and copy nothing; those tables last as long as the
    // program, so a Row may be copied freely. The fixed lengths 8, 7 and 8 make a changed stats
    // array fail to compile until Row is changed with it.
    std::span<const double, 8> shot;
    std::span<const double, 7> hit;
    std::span<const double, 8> looks;
};
// Joins the tables by position, which the static_assert above makes valid. Index 57, for example,
// yields id 100, "spear", "o_spear" and the last row of each table.
std::vector<Row> Weapons() {
    std::vector<Row> rows;
    for (size_t k = 0; k < std::size(kShots); ++k)
        rows.push_back({kShots[k].id, kShots[k].weapon, kShots[k].bullet, kShots[k].stats, kHits[k].stats,
                        kLooks[k].stats});
    return rows;
}
// Built once during static initialisation. The constexpr tables it reads are already constant by
// then, so the order in which source files are initialised does not matter to it.
const std::vector<Row> kRows = Weapons();

// The player's bar fields, in the order the lines show them.
const VariableRefEntry* const kBarFields[] = {&var::gun_special_weight, &var::gun_special_weight_base,
                                              &var::gun_special_up,     &var::gun_special_down,
                                              &var::gun_active_bar,     &var::gun_active_bar_refill};
// The four multipliers the table is expected to set back to 1 on each run, save special_power,
// which is expected to be 6 for the wane.
const VariableRefEntry* const kFactors[] = {&var::special_cooldown, &var::special_knockoff,
                                            &var::special_bullet_speed, &var::special_power};

// What a gun field holds before a case, so a field the table left alone shows.
constexpr double kUntouched = -77;
// sprite_index gets a real sprite's number instead of -77. That number appears as the 5 in the
// line the near-id test expects from an unchanged gun.
constexpr double kUntouchedSprite = game::sprite::s_swamp_door_next_area;  // a sprite no weapon uses

// An instance variable of the running game by its name, as a weapon's
// variable is named; -99999 when the instance has none.
double Named(CInstance* self, const char* name) {
    // The lookup goes by text because the weapon names come from the tables as strings. A negative
    // slot means that no instance variable has that name.
    const int32_t slot = Variable_FindInstanceId(name);
    if (slot < 0) return -99999;
    script::Value v;
    // The value is checked to be a number before Real is used. Since -99999 is no weapon's id, an
    // absent or non-numeric variable shows up as a mismatch in the reported line.
    if (!script::Read(self, kVariableIdBase + slot, *v) || !script::IsNumber(*v)) return -99999;
    return v.Real();
}

// An object's name; a number that can be no object's shows as itself.
std::string ObjectName(CInstance* c, double object) {
    // A marked bullet field holds -77 and comes out as "(-77)", without asking the engine for the
    // name of an object that cannot exist.
    if (object < 0) return "(" + Num(object) + ")";
    script::Value name;
    controllerstep::CallValue(c, "object_get_name", {object}, name);
    // The text is used only when the result is a string with characters behind it; otherwise the
    // number is shown in brackets, so a bad object number still gives a readable difference in the
    // test output.
    return name->Kind() == kKindString && name->GetStringText() ? name->GetStringText() : "(" + Num(object) + ")";
}

// Turns an id held in a variable into an instance, or null. The limit of 100000 turns away values
// such as -4 and small object numbers before the lookup. The object must match exactly, and an
// instance already marked counts as gone. GunLine prints a null result as "no gun".
CInstance* Live(double id, int32_t object) {
    CInstance* i = id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i && i->objectIndex == object && !i->IsMarked() ? i : nullptr;
}

// The player is passed as both self and other. The table picks its row from the player's gun
// variable, so set that first; the script's result is dropped because the tests look at the fields
// it writes.
void RunTable(CInstance* player) {
    script::Value r;
    script::Script(player, player, r, game::row::GunStats);
}

// Puts the markers in the held gun's fields and the player's charge fields.
void Mark(CInstance* gun, CInstance* player) {
    // A null gun is allowed: the test of a player without a held gun marks just the player's
    // fields.
    if (gun) {
        Set(gun, var::bullet, kUntouched);
        for (const VariableRefEntry* v : kShotFields) Set(gun, *v, kUntouched);
        for (const VariableRefEntry* v : kHitFields) Set(gun, *v, kUntouched);
        for (const VariableRefEntry* v : kLookFields) Set(gun, *v, kUntouched);
        // Must follow the loop above, because sprite_index is also in kLookFields and has just
        // been given -77.
        Set(gun, var::sprite_index, kUntouchedSprite);
        // Set on its own because the damage copy is in none of the three field lists.
        Set(gun, var::bullet_hitpoints_static, kUntouched);
    }
    // The expected kinds are 0, 1 and 2, so a 7 left in a report means the table did not write the
    // field. The 9s in the factors work the same way, as their expected values are 1 and 6.
    Set(player, var::gun_special, 7);
    for (const VariableRefEntry* v : kFactors) Set(player, *v, 9);
}

// The gun's 25 fields as a line: bullet object, shot, hit, looks, static copy.
std::string GunLine(CInstance* c, CInstance* gun) {
    // Gives a missing gun its own text, so the test fails on a comparison instead of reading
    // through a null pointer.
    if (!gun) return "no gun";
    std::string line = ObjectName(c, Get(gun, var::bullet)) + " |";
    // The text built here must match RowLine character for character, so a change to the
    // separators, the order or the number format belongs in both functions.
    for (const VariableRefEntry* v : kShotFields) line += " " + Num(Get(gun, *v));
    line += " |";
    for (const VariableRefEntry* v : kHitFields) line += " " + Num(Get(gun, *v));
    line += " |";
    for (const VariableRefEntry* v : kLookFields) line += " " + Num(Get(gun, *v));
    return line + " | static " + Num(Get(gun, var::bullet_hitpoints_static));
}
// Builds the expected twin of GunLine from the tables. The shotgun gives "o_bullet_pistol | 3 0 20
// 5 90 0.65 1 0 | 2.2 0.1 4 1 7 18 7 | 1003 1004 1016 1018 426 -4 423 424 | static 1".
std::string RowLine(const Row& row) {
    std::string line = std::string(row.bullet) + " |";
    for (double d : row.shot) line += " " + Num(d);
    line += " |";
    for (double d : row.hit) line += " " + Num(d);
    line += " |";
    for (double d : row.looks) line += " " + Num(d);
    // Index 6 is bullet_hitpoints in kShotFields, and the static copy must equal it: the nail
    // gun's 0.3 is expected in both places.
    return line + " | static " + Num(row.shot[6]);
}

// The player's kind and factors, then its bar fields, each by its name less
// the "special_", "gun_special_" or "gun_" it starts with.
std::string PlayerLine(CInstance* p) {
    // The parameter is auto because kFactors and kBarFields are arrays of different lengths, four
    // and six, and so have different types.
    const auto fields = [p](const auto& variables) {
        std::string line;
        for (const VariableRefEntry* v : variables) {
            std::string_view name = v->name;
            // The longest prefix has to come before "gun_". gun_special_weight then becomes
            // "weight"; with "gun_" tried first it would become "special_weight" and the expected
            // texts would not match. gun_active_bar falls through to the last prefix and gives
            // "active_bar".
            for (std::string_view prefix : {"gun_special_", "special_", "gun_"})
                if (name.substr(0, prefix.size()) == prefix) {
                    name.remove_prefix(prefix.size());
                    // Stops after one prefix, so what is left of a name is not shortened a second
                    // time.
                    break;
                }
            gametest::AddField(line, std::string(name).c_str(), Num(Get(p, *v)));
        }
        return line;
    };
    return "special=" + Num(Get(p, var::gun_special)) + " factors " + fields(kFactors) + " bar " + fields(kBarFields);
}

// A run whose body makes players as the level's spawning does, in slot order,
// and hands them to the cases.
struct TableRun : gentest::GeneratorRun {
    // Set this before Go, which is when the body reads it. Player n is made in slot n at x = 150 +
    // 40 * n, so three players stand at 150, 190 and 230.
    int32_t players = 1;
    // Runs after all the players exist, with made[n] the player of slot n. Leaving it empty gives
    // a run that just makes the players.
    std::function<void(CInstance* controller, std::vector<CInstance*>& made)> cases;
    // Runs before the first player is made, which is the place to set globals that the players'
    // creation reads.
    std::function<void()> beforeMaking;
    TableRun() {
        // The lambda keeps this run's address, so a TableRun must stay where it was built; a
        // copy's body would still read the first run's players and cases.
        body = [this](CInstance* c) {
            // Declared at the top of the body, so it stays in scope while the players are made and
            // while the cases run.
            playertest::SpawnAsGenerator spawn(0, true);
            if (beforeMaking) beforeMaking();
            std::vector<CInstance*> made;
            for (int32_t n = 0; n < players; ++n) {
                CInstance* p = InstanceHash::Find(int32_t(spawn.Make(c, n, 150 + 40 * n, 130)));
                // Reports the missing slot and leaves before the cases. They can therefore index
                // made without checking, and the extra line in the output makes the test's
                // comparison fail.
                if (!p) return Report("no player " + std::to_string(n));
                made.push_back(p);
            }
            if (cases) cases(c, made);
        };
    }
};

// ---------------------------------------------------------------------------
// Weapon ids

// The player's creation names every weapon: each variable holds its id, the
// guns 0 to 56 in order and the spear 100. Run again on an instance whose values
// were spoiled, the script writes the same 58 values back.
TEST(WeaponIds, EveryWeaponVariableHoldsItsIdOnTheInstanceThatRanTheList) {
    TableRun run;
    // Capturing by reference works here because Go runs the cases while the test's locals are
    // still alive.
    run.cases = [&](CInstance* c, std::vector<CInstance*>& made) {
        CInstance* p = made[0];
        const auto line = [&](const char* when) {
            std::string text = when;
            for (const Row& row : kRows) text += " " + std::string(row.weapon) + "=" + Num(Named(p, row.weapon));
            run.Report(text);
        };
        line("created:");
        for (const Row& row : kRows) {
            const int32_t slot = Variable_FindInstanceId(row.weapon);
            // 57 is the first number after the guns and is no weapon's id. A variable the script
            // failed to rewrite would show as 57 in the second line.
            if (slot >= 0) script::WriteReal(p, kVariableIdBase + slot, 57);
        }
        script::Value r;
        // The player is self, so the ids are written to it, and the controller is other.
        script::Script(p, c, r, game::row::GunsVarList);
        run.Report("result " + Num(r.Real()));
        line("again:");
    };
    // The same list is expected after "created:" and after "again:", running from pistol=0 and
    // double_pistol=1 up to spear=100.
    std::string ids;
    for (const Row& row : kRows) ids += " " + std::string(row.weapon) + "=" + Num(row.id);
    EXPECT_EQ(run.Go(), "created:" + ids + "\nresult 0\nagain:" + ids + "\n");
}

// ---------------------------------------------------------------------------
// Weapon stat table

// Every weapon's row lands whole on the held gun: each of the 24 fields and
// the copy of the damage, with no field left as it was; the player's bar kind
// is the weapon's and its four factors are 1 (the power factor of the power
// bar's weapon excepted).
TEST(GunStats, EveryWeaponPutsItsRowOnTheHeldGun) {
    TableRun run;
    run.cases = [&](CInstance* c, std::vector<CInstance*>& made) {
        CInstance* p = made[0];
        // Looked up once and used for all 58 rows: the table rewrites this gun's fields and is not
        // expected to replace the instance.
        CInstance* gun = Live(Get(p, var::player_gun), game::object::o_gun);
        for (const Row& row : kRows) {
            // Marking again before each row is what makes the check strict. The pistol and the
            // double pistol share bullet_speed_fade-like equal values such as the knockoff 1.6,
            // and without the markers a field the second row skipped would pass on the first row's
            // value.
            Mark(gun, p);
            Set(p, var::gun, row.id);
            RunTable(p);
            run.Report(std::string(row.weapon) + ": " + GunLine(c, gun) + " | special " +
                       Num(Get(p, var::gun_special)) + " power " + Num(Get(p, var::special_power)));
        }
    };
    std::string expected;
    for (const Row& row : kRows) {
        const std::string name = row.weapon;
        // The bit's bar is kind 1 and leaves the power factor at 1; the wane's is kind 2 with
        // power 6. For the other weapons, 0 and 1 also show that the markers 7 and 9 were
        // overwritten.
        const char* bar = name == "bit" ? "1 power 1" : name == "wane" ? "2 power 6" : "0 power 1";
        expected += name + ": " + RowLine(row) + " | special " + bar + "\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

// The player's creation runs the table for its starting weapon, so the held
// gun it makes already carries that weapon's row.
TEST(GunStats, APlayersCreationDressesItsHeldGunForItsStartingWeapon) {
    struct Start {
        double gun;
        const char* weapon;
    };
    // The index is the player's slot. The spear covers an id outside the unbroken run 0 to 56, and
    // the golden gun is the one row whose sound2 is not -4.
    const Start starts[] = {{45, "piranha"}, {18, "golden_gun"}, {100, "spear"}};
    TableRun run;
    // Must equal the number of entries in starts, since the hook below fills one story_player_gun
    // element per slot.
    run.players = 3;
    run.beforeMaking = [&] {
        script::SetGlobal(var::t_on, 0);
        script::SetGlobal(var::dev_gun, -1);
        // The last argument is the array index, so slot 0 gets 45, slot 1 gets 18 and slot 2 gets
        // 100. This has to happen before the players are made, because their creation picks the
        // weapon.
        for (int32_t n = 0; n < 3; ++n) script::SetGlobal(var::story_player_gun, starts[n].gun, n);
    };
    // Neither Mark nor RunTable is called here, so whatever row the gun shows was put there by the
    // player's creation.
    run.cases = [&](CInstance* c, std::vector<CInstance*>& made) {
        for (CInstance* p : made)
            run.Report(Num(Get(p, var::gun)) + ": " + GunLine(c, Live(Get(p, var::player_gun), game::object::o_gun)));
    };
    std::string expected;
    for (const Start& s : starts)
        for (const Row& row : kRows)
            if (std::string(row.weapon) == s.weapon) expected += Num(s.gun) + ": " + RowLine(row) + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// A gun within the comparison's tolerance of an id runs that id's row; one
// that is no id's runs none, so the held gun keeps every stat and only its
// damage copy is taken again, while the player's kind is cleared and its
// factors set to 1 and its bar fields stay.
TEST(GunStats, AGunNearAnIdRunsItsRowAndOneThatIsNoIdRunsNone) {
    struct Case {
        double gun;
        const char* row;  // the weapon whose row it runs, or null
    };
    // The first three lie up to 0.000005 from an id and must match. 2.00002 and 56.99998 lie
    // 0.00002 away and must not, which puts the tolerance between those distances. 57 and 99 are
    // the ends of the gap before the spear, 1.5 is halfway between two ids and -1 is below them
    // all.
    const Case cases[] = {{1.000005, "double_pistol"}, {0.999995, "double_pistol"}, {100.000004, "spear"},
                          {57, nullptr},               {99, nullptr},               {1.5, nullptr},
                          {-1, nullptr},               {2.00002, nullptr},          {56.99998, nullptr}};
    TableRun run;
    run.cases = [&](CInstance* c, std::vector<CInstance*>& made) {
        CInstance* p = made[0];
        CInstance* gun = Live(Get(p, var::player_gun), game::object::o_gun);
        for (const Case& k : cases) {
            Mark(gun, p);
            // None of these cases reaches a weapon with a bar, so 0.25 must survive in all six
            // fields. It differs from the 1 and 0 the fields hold after creation.
            for (const VariableRefEntry* v : kBarFields) Set(p, *v, 0.25);
            Set(p, var::gun, k.gun);
            RunTable(p);
            run.Report(Num(k.gun) + ": " + GunLine(c, gun) + " | " + PlayerLine(p));
        }
    };
    // Spells out GunLine for a gun that still holds what Mark put there. The static copy reads -77
    // because the damage it is taken from is -77 too.
    std::string untouched = "(-77) |";
    for (int32_t i = 0; i < 8; ++i) untouched += " -77";
    untouched += " |";
    for (int32_t i = 0; i < 7; ++i) untouched += " -77";
    untouched += " | 5";
    for (int32_t i = 0; i < 7; ++i) untouched += " -77";
    untouched += " | static -77";
    std::string expected;
    for (const Case& k : cases) {
        std::string gun = untouched;
        // k.row is tested first because comparing a std::string with a null pointer is undefined.
        // A case without a row keeps the untouched text.
        for (const Row& row : kRows)
            if (k.row && std::string(row.weapon) == k.row) gun = RowLine(row);
        expected += Num(k.gun) + ": " + gun + " | special=0 factors cooldown=1 knockoff=1 bullet_speed=1 power=1"
            " bar weight=0.25 weight_base=0.25 up=0.25 down=0.25 active_bar=0.25 active_bar_refill=0.25\n";
    }
    EXPECT_EQ(run.Go(), expected);
}

// The two weapons with a bar arm it full on each change to them, whatever
// the bar held; a change to a weapon without one clears the kind and the
// factors and leaves the bar's numbers as they were.
TEST(GunStats, TheBarWeaponsArmTheirBarAndAChangeAwayKeepsItsNumbers) {
    struct Step {
        double gun;
        double bar, refill, power;  // what firing left before the change (-1: as the last step left them)
        const char* expected;
    };
    // The steps share one player, so their order matters. Gun 0 still shows up=0.015 and down=1
    // from the wane before it, with the 0.5 and 0.3 set for that step. The second 48 shows that
    // the bar is filled again even when the weapon stays the same, and the next 50 starts from an
    // empty bar.
    const Step steps[] = {
        {50, -1, -1, -1, "special=2 factors cooldown=1 knockoff=1 bullet_speed=1 power=6"
                         " bar weight=4 weight_base=5 up=0.015 down=1 active_bar=1 active_bar_refill=1"},
        {0, 0.5, 0.3, 3.5, "special=0 factors cooldown=1 knockoff=1 bullet_speed=1 power=1"
                           " bar weight=4 weight_base=5 up=0.015 down=1 active_bar=0.5 active_bar_refill=0.3"},
        {48, 0.5, 0.2, -1, "special=1 factors cooldown=1 knockoff=1 bullet_speed=1 power=1"
                           " bar weight=4 weight_base=5 up=0.01 down=0.25 active_bar=1 active_bar_refill=1"},
        {48, 0.5, 0.5, -1, "special=1 factors cooldown=1 knockoff=1 bullet_speed=1 power=1"
                           " bar weight=4 weight_base=5 up=0.01 down=0.25 active_bar=1 active_bar_refill=1"},
        {50, 0, 0, 1, "special=2 factors cooldown=1 knockoff=1 bullet_speed=1 power=6"
                      " bar weight=4 weight_base=5 up=0.015 down=1 active_bar=1 active_bar_refill=1"},
        {2, -1, -1, -1, "special=0 factors cooldown=1 knockoff=1 bullet_speed=1 power=1"
                        " bar weight=4 weight_base=5 up=0.015 down=1 active_bar=1 active_bar_refill=1"},
    };
    TableRun run;
    run.cases = [&](CInstance*, std::vector<CInstance*>& made) {
        CInstance* p = made[0];
        run.Report("created: " + PlayerLine(p));
        for (const Step& s : steps) {
            // The test is >= 0 and not > 0 because zero is a real starting value: the fifth step
            // empties the bar and expects 1 afterwards.
            if (s.bar >= 0) Set(p, var::gun_active_bar, s.bar);
            if (s.refill >= 0) Set(p, var::gun_active_bar_refill, s.refill);
            if (s.power >= 0) Set(p, var::special_power, s.power);
            // These three are spoiled before each step, so the 1s in the expected lines must come
            // from the table. special_power is spoiled just where the step gives a value.
            Set(p, var::special_cooldown, 2);
            Set(p, var::special_knockoff, 0.4);
            Set(p, var::special_bullet_speed, 0.4);
            Set(p, var::gun, s.gun);
            RunTable(p);
            run.Report(Num(s.gun) + ": " + PlayerLine(p));
        }
    };
    // Pins the starting state. weight, weight_base, up and down begin at 1, 1, 0 and 0, so the 4,
    // 5, 0.015 and 1 of the first step are new values.
    std::string expected = "created: special=0 factors cooldown=1 knockoff=1 bullet_speed=1 power=1"
                           " bar weight=1 weight_base=1 up=0 down=0 active_bar=1 active_bar_refill=1\n";
    for (const Step& s : steps) expected += Num(s.gun) + ": " + s.expected + "\n";
    EXPECT_EQ(run.Go(), expected);
}

// A player whose held gun is gone, or who names none, still gets the
// weapon's kind, factors and bar; no other gun takes the row.
TEST(GunStats, APlayerWithoutItsHeldGunStillSetsItsOwnFields) {
    TableRun run;
    run.players = 2;
    run.cases = [&](CInstance* c, std::vector<CInstance*>& made) {
        CInstance* p = made[0];
        CInstance* other = made[1];
        CInstance* otherGun = Live(Get(other, var::player_gun), game::object::o_gun);
        // A text snapshot of all 25 fields of the second player's gun; comparing it after each run
        // shows whether a row landed on the wrong gun.
        const std::string before = GunLine(c, otherGun);
        // Saved now because the loop below overwrites player_gun, and the id is needed again at
        // the end to find the destroyed gun.
        const double deadId = Get(p, var::player_gun);
        controllerstep::Call(c, "instance_destroy", {deadId});
        // Both values are fixed before the first pass. The first is what player_gun holds after
        // the destroy, and the second is -4, which names no instance.
        for (double held : {Get(p, var::player_gun), -4.0}) {
            Set(p, var::player_gun, held);
            Set(p, var::gun, 50);
            Mark(nullptr, p);
            RunTable(p);
            run.Report(PlayerLine(p) + " | other gun " + (GunLine(c, otherGun) == before ? "as it was" : "changed"));
            // There is no Mark before this run, so the shotgun has to bring the wane's kind 2 and
            // power 6 back to 0 and 1 while the bar's numbers stay.
            Set(p, var::gun, 2);
            RunTable(p);
            run.Report(PlayerLine(p) + " | other gun " + (GunLine(c, otherGun) == before ? "as it was" : "changed"));
        }
        // The destroyed gun, while its memory stays until the frame's sweep,
        // kept the starting pistol's single bullet.
        CInstance* dead = InstanceHash::Find(int32_t(deadId));
        // The shotgun ran last and its bullet_count is 3, so a row that had reached the destroyed
        // gun would show. A null result is accepted, and it is tested first so that nothing is
        // read through it.
        run.Report(std::string("dead gun ") + (!dead || Get(dead, var::bullet_count) == 1 ? "untouched" : "changed"));
        // One gun is left, the other player's, which shows that the table did not make a new one
        // for the player without.
        run.Report("guns " + Num(controllerstep::Call(c, "instance_number", {double(game::object::o_gun)})));
    };
    // The same pair of lines is expected for both values of player_gun, since the player's own
    // fields do not depend on a gun being found.
    const std::string wane = "special=2 factors cooldown=1 knockoff=1 bullet_speed=1 power=6"
        " bar weight=4 weight_base=5 up=0.015 down=1 active_bar=1 active_bar_refill=1 | other gun as it was\n";
    const std::string shotgun = "special=0 factors cooldown=1 knockoff=1 bullet_speed=1 power=1"
        " bar weight=4 weight_base=5 up=0.015 down=1 active_bar=1 active_bar_refill=1 | other gun as it was\n";
    EXPECT_EQ(run.Go(), wane + shotgun + wane + shotgun + "dead gun untouched\nguns 1\n");
}

}  // namespace weapons_table
