// The weapon figures of the collection log, as shown beside the labels
// bullets, damage, reload, distance and speed. They are display texts, kept
// as written ("1.0" and "1" both occur), never derived from the guns' own
// stats. Rows follow log numbers, so 25 is the swift, 26 the drizzler and
// 27 the toaster.
#include "game/collection_log/WeaponStatStrings.h"

namespace collection_log {

namespace {

constexpr const char* kWeaponStatTexts[kWeaponRows][kWeaponStats] = {
    {"1", "1", "0.3", "140", "3"},               // 0 pistol
    {"2", "1", "0.45", "120", "3.5"},            // 1 double pistol
    {"3", "1", "0.65", "90", "5"},               // 2 shotgun
    {"1+1", "2", "0.8", "100", "-"},             // 3 small crystal gun
    {"1+2", "2", "0.9", "130", "-"},             // 4 medium crystal gun
    {"1+3", "2", "1.0", "170", "-"},             // 5 crystal gun
    {"1", "3", "0.8", "200", "3.5"},             // 6 acid gun
    {"1+6", "5(1)", "1.2", "100(-)", "3(3)"},    // 7 black matter gun
    {"-", "5", "0.5", "-", "-"},                 // 8 compressor
    {"1", "2", "0.5", "250", "5"},               // 9 small purple blaster
    {"1x2", "2", "0.65", "250", "5"},            // 10 medium purple blaster
    {"1x3", "2", "0.65", "250", "5"},            // 11 purple blaster
    {"1x2", "1", "0.7", "500", "4"},             // 12 second special pistol
    {"1", "1", "0.7", "500", "5"},               // 13 razor gun
    {"1", "4", "0.75", "-", "-"},                // 14 railgun
    {"1", "1", "0.5", "170", "3.5"},             // 15 ice gun
    {"8", "0.3", "0.8", "130", "-"},             // 16 nail gun
    {"1", "3/2/1/0.5", "0.4", "250", "4"},       // 17 azure
    {"1", "6/1", "0.3", "200", "4"},             // 18 golden gun
    {"1", "3", "0.5", "130", "4"},               // 19 grenade launcher
    {"3", "3", "1.0", "200", "4"},               // 20 knife arbalest
    {"1", "2", "0.8", "200", "3"},               // 21 poison gun
    {"1", "3", "0.7", "500", "3.5"},             // 22 rocket launcher
    {"1", "0.35", "0.15", "120", "3"},           // 23 teeny tiny laser
    {"1", "1", "0.5", "600", "5"},               // 24 zip
    {"1", "1", "0.4", "500", "8"},               // 25 swift
    {"-", "1", "0.5", "-", "-"},                 // 26 drizzler
    {"1", "1", "0.7", "85", "4"},                // 27 toaster
    {"1", "1", "0.4", "130", "4.5"},             // 28 harpoon
    {"1x3", "0.7", "0.5", "140", "3.5"},         // 29 snowball cannon
    {"1", "2", "0.6", "200", "6"},               // 30 plasma gun
    {"-", "2", "0.8", "-", "-"},                 // 31 crowbar
    {"-", "6", "1.3", "-", "-"},                 // 32 pickaxe
    {"-", "2", "0.35", "-", "-"},                // 33 chain
    {"-", "8", "1.4", "-", "-"},                 // 34 mace
    {"1", "1", "0.5", "250", "2"},               // 35 void
    {"1", "2", "0.8", "170", "-"},               // 36 dominator
    {"3", "1", "1", "100", "6"},                 // 37 frostbite
    {"1", "1", "0.5", "250", "4"},               // 38 icy
    {"1", "0.5", "0.15", "120", "4"},            // 39 polar machine gun
    {"8", "0.5", "0.8", "110", "6"},             // 40 fracture gun
    {"1", "4", "0.5", "400", "10"},              // 41 spool
    {"7", "0.5", "1", "500", "2.5"},             // 42 swarm gun
    {"1", "0.5", "0.15", "180", "6"},            // 43 blitz
    {"1", "1.5", "0.6", "170", "3"},             // 44 magnetic gun
    {"1", "1", "0.7", "120", "3"},               // 45 piranha
    {"3", "1", "0.6", "160", "5"},               // 46 zig zag
    {"10", "0.5", "0.5", "130", "4"},            // 47 thistle
    {"1", "3", "0.15", "120", "4"},              // 48 bit
    {"2", "1", "0.6", "100", "4"},               // 49 crag
    {"1", "6/1", "0.4", "130", "9/3.3"},         // 50 wane
    {"1", "1x4", "0.65", "130", "1.5"},          // 51 fireball blaster
    {"1", "4/-2", "0.5", "160", "5/1.6"},        // 52 vengeance gun
    {"1", "1", "0.6", "110", "4"},               // 53 iceberg
    {"-", "2", "0.55", "-", "-"},                // 54 banana
    {"-", "1", "0.7", "-", "-"},                 // 55 ice stick
    {"1", "4", "0.8", "-", "5"},                 // 56 spear bomb
};

}  // namespace

const char* WeaponStatText(int32_t logNumber, int32_t stat) { return kWeaponStatTexts[logNumber][stat]; }

}  // namespace collection_log
