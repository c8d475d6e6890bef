// The walking and flying enemies' kind table: one case per enemy_type writes
// the kind's statistics, sprites, sounds and display name on the enemy. It is
// plain data; the enemy's Create applies it. Times are seconds here and
// become steps at the game speed read on entry.
#include <cmath>
#include <limits>
#include <string>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace enemy_kinds {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// A column a kind does not write.
constexpr double kNo = std::numeric_limits<double>::quiet_NaN();
constexpr int kKinds = 29;

struct Kind {
    // combat and attack
    double lives, damage, touchDamage, knockoff, knockoffFade, kickoff, attack, attackType, touchAttack, haveGun;
    double waitSeconds;
    bool waitRounded;
    // movement and behaviour
    double spd, roamSpd, attackSpd, maxDist, stopDist, usePath, gotoWalk, nearBy, destroyMumble, depthAfterDeath;
    int nameKey;
    // state sprites (showSprite outside the rift; showRift in it)
    game::SpriteIndex idle, walk, dead, hit, attackGo, attackNr, attackHit, shadow, ice, showSprite, showRift;
    // animation speeds
    double imgIdle, imgWalk, imgRoam, imgAttack, imgAttackNr;
    // depth, offsets, hit box
    double depth, alphaY, shadowY, iceY, x1Left, x1Right, y1, x2Left, x2Right, y2;
    // speech bubble
    game::SoundIndex mumble[3];
    double mumbleTime[3], mumbleDist;
};

// clang-format off
constexpr Kind kTable[kKinds] = {
    {1, 1, 1, 1.6, 0.15, 1.2, 0, -1, 1, 0, 0, false,   0.8, 0.4, -1, 150, 20, 1, 1, kNo, 0, 1,   0,
     1632, 1633, 1630, 1631, -1, -1, kNo, 1634, 3100, 3349, 3349,   0.15, 0.24, 0.15, 0, 0,
     -6, 2, 5, 4, -6, -6, -2, 6, 6, 6,   {592, 593, 594}, {1.4, 0.8, 0.7}, 5},
    {7, 3, 0, 4, 0.15, 0.7, 1, 0, 0, 0, 0.4, false,   0.8, 0.4, 2, 150, 120, 0, 0, kNo, 0, 1,   6,
     1637, 1638, 1635, 1636, 1639, 1640, 1641, 1642, 3101, 3353, 3353,   0.15, 0.24, 0.15, 0.5, 0,
     -6, -5, 6, 3, -12, -8, -16, 8, 12, 6,   {604, 605, 606}, {1.8, 1.8, 1.1}, 22},
    {5, 2, 0, 2, 0.15, 1, 1, 1, 0, 1, 0, false,   0.5, 0.4, 1, 500, 100, 1, 1, kNo, 1, 1,   7,
     1645, 1646, 1643, 1644, 1647, 1647, kNo, 1649, 3100, 3354, 3355,   0.15, 0.18, 0.15, 0, 0,
     -4, -3, 3, 0, -5, -5, -14, 5, 5, 4,   {612, 613, 614}, {0.8, 0.7, 0.9}, 18},
    {2, 1, 0, 2.3, 0.15, 0.8, 1, 1, 0, 1, 0.5, false,   0.65, 0.3, 1, 270, 50, 0, 0, kNo, 0, 1,   3,
     1657, 1658, 1655, 1656, 1657, 1657, kNo, 1661, 3100, 3351, 3352,   0.15, 0.21, 0.13, 0.15, 0.15,
     -3, -2, 2, 1, -7, -7, -9, 6, 6, 6,   {625, 626, 627}, {1.6, 1.9, 0.9}, 13},
    {6, 3, 0, 2.5, 0.15, 0.7, 0, 2, 0, 0, 0, false,   0.15, 0.15, 0, 1000, 80, 0, 0, 1, 1, 1,   13,
     1677, 1678, 1675, 1676, 1679, 1679, kNo, 1680, 3101, 3358, 3358,   0.05, 0.12, 0.12, 0.25, 0,
     -3, -4, 2, 3, -10, -10, -9, 9, 9, 4,   {637, 638, 639}, {0.9, 1, 1.1}, 19},
    {6, 3, 1, 3.8, 0.15, 0.8, 0, 3, 1, 0, 0, false,   0.4, 0.3, 1.15, 1000, 0, 0, 0, 0, 1, 1,   8,
     1686, 1687, 1685, 1684, 1688, 1688, 1689, 1691, 3101, 3356, 3356,   0.5, 0.8, 0.7, 0.9, 0,
     -3, 0, 3, 1, -11, -11, -16, 10, 10, 2,   {648, 649, 650}, {1.2, 0.8, 0.7}, 22},
    {8, 2, 1, 2.5, 0.15, 0.7, 0, 2, 1, 0, 0, false,   0.3, 0.2, 0, 1000, 80, 0, 0, 0, 1, 1,   12,
     1699, 1700, 1698, 1697, 1701, 1701, kNo, 1702, 3101, 3360, 3360,   0.1, 0.3, 0.2, 0.25, 0,
     -3, -5, 2, 3, -10, -10, -10, 9, 9, 5,   {661, 662, 663}, {1.6, 1.8, 1.3}, 16},
    {1, 1, 1, 1.6, 0.15, 1.2, 0, -1, 1, 0, 0, false,   0.8, 0.4, -1, 150, 20, 1, 1, kNo, 0, 0,   1,
     1708, 1709, 1706, 1707, -1, -1, kNo, 1710, 3100, 3363, 3363,   0.15, 0.24, 0.15, 0, 0,
     -6, 2, 5, 4, -6, -6, -2, 6, 6, 6,   {592, 593, 594}, {1.4, 0.8, 0.7}, 5},
    {3, 2, 0, 2, 0.15, 0.8, 1, 4, 0, 0, 1, false,   0.7, 0.2, 0, 500, 80, 1, 0, kNo, 0, 1,   4,
     1713, 1713, 1711, 1712, 1715, 1714, kNo, 1718, 3101, 3365, 3365,   0, 0.5, 0.5, 0.1, 0,
     -2, -3, 1, 3, -10, -10, -14, 9, 9, 3,   {672, 673, 674}, {1.5, 1.2, 1.1}, 18},
    {3, 2, 0, 3.5, 0.1, 0.7, 0, 5, 0, 0, 0, false,   0.8, 0.3, 0, 1000, 80, 0, 0, 1, 0, 1,   5,
     1728, 1729, 1727, 1726, 1730, 1730, kNo, 1731, 3100, 3366, 3366,   0.1, 0.4, 0.2, 0.2, 0,
     0, -4, 1, -1, -7, -7, -13, 6, 6, 2,   {685, 686, 687}, {0.7, 0.5, 0.6}, 20},
    {3, 1, 1, 2.3, 0.15, 1, 1, 6, 0, 1, 0.2, true,   0.5, 0.25, 1, 170, 30, 0, 0, kNo, 0, 1,   10,
     1776, 1777, 1772, 1771, 1775, 1776, kNo, 1778, 3100, 3372, 3372,   0.1, 0.2, 0.15, 0.22, 0.1,
     -3, -1, 2, 0, -7, -7, -15, 6, 6, 3,   {718, 719, 720}, {0.8, 0.8, 0.6}, 21},
    {4, 3, 2, 3.5, 0.15, 1.2, 1, 7, 1, 0, 0, false,   0, 0, -1, 1000, 0, 0, 0, kNo, 0, 1,   11,
     1791, 1791, 1790, 1789, 1792, -1, kNo, 1795, 3101, 3369, 3369,   0.15, 0.24, 0.15, 0.2, 0,
     -2, -3, 0, 4, -9, -9, -9, 8, 8, 3,   {730, 731, 732}, {0.7, 0.7, 1.1}, 15},
    {5, 2, 1, 3, 0.15, 1.2, 1, 8, 0, 0, 0, false,   0, 0, 1.6, 100, 20, 0, 0, kNo, 0, 1,   16,
     1812, 1813, 1810, 1809, 1816, -1, kNo, 1817, 3100, 3368, 3368,   0, 0.24, 0.15, 0.4, 0.1,
     -5, -2, 3, 3, -7, -7, -8, 6, 6, 4,   {741, 742, 743}, {1.7, 1.3, 1.2}, 13},
    {5, 2, 0, 2, 0.15, 1, 1, 9, 0, 1, 0, false,   0.8, 0.5, 4, 500, 100, 1, 1, kNo, 0, 1,   15,
     1799, 1800, 1798, 1797, 1799, 1803, kNo, 1804, 3100, 3374, 3374,   0.15, 0.35, 0.25, 0.2, 0.2,
     -3, -4, 2, 0, -8, -8, -12, 7, 7, 4,   {750, 751, 752}, {1.2, 0.8, 0.8}, 18},
    {3, 2, 0, 3, 0.15, 0, 1, 10, 0, 0, 0, false,   1, 0.2, 1.4, 220, 60, 1, 1, kNo, 0, 0,   20,
     1829, 1829, 1828, 1827, 1830, 1831, kNo, 1832, 3100, 3382, 3382,   0, 0.23, 0.1, 0.2, 0.2,
     0, -4, -1, 0, -8, -8, -15, 7, 7, 2,   {759, 760, 761}, {0.9, 1, 0.8}, 12},
    {5, 2, 0, 2.3, 0.15, 0.8, 1, 1, 0, 1, 1.2, false,   0.6, 0.3, 1, 500, 50, 0, 0, kNo, 0, 1,   18,
     1854, 1855, 1853, 1852, 1856, 1856, kNo, 1857, 3100, 3384, 3384,   0.1, 0.21, 0.13, 0.15, 0.15,
     -1, -2, 0, -2, -8, -8, -14, 7, 7, 3,   {772, 773, 774}, {0.8, 0.8, 0.7}, 21},
    {6, 2, 0, 3.5, 0.1, 0.75, 1, 1, 0, 1, 1.3, false,   0.25, 0.25, 0, 130, 50, 1, 1, kNo, 0, 1,   17,
     1863, 1866, 1865, 1862, 1864, 1864, kNo, 1867, 3100, 3381, 3381,   0.1, 0.15, 0.15, 0, 0,
     0, -3, 0, -1, -8, -8, -17, 7, 7, 3,   {783, 784, 785}, {0.8, 0.8, 0.7}, 24},
    {3, 1, 1, 1.6, 0.15, 0.9, 0, -1, 1, 0, 0, false,   1, 0.5, -1, 200, 20, 1, 1, kNo, 0, 0,   21,
     1873, 1874, 1871, 1872, -1, -1, kNo, 1875, 3100, 3380, 3380,   0.15, 0.3, 0.2, 0, 0,
     -6, 2, 5, 4, -6, -6, -2, 6, 6, 6,   {592, 593, 594}, {1.4, 0.8, 0.7}, 8},
    {0.1, 1, 1, 1.6, 0.15, 1.2, 0, -1, 1, 0, 0, false,   0.85, 0.85, -1, 0, 0, 0, 0, 0, 0, 0,   22,
     1880, 1880, 1879, 1879, -1, -1, kNo, 1881, 3100, 3379, 3379,   0.2, 0.4, 0.4, 0, 0,
     0, 2, 0, -2, -6, -6, -8, 5, 5, 2,   {-4, -4, -4}, {1, 1, 1}, 9},
    {10, 3, 1, 3, 0.15, 1, 1, 11, 0, 0, 0, false,   0.8, 0.8, 1.6, 130, 20, 0, 0, kNo, 0, 1,   25,
     1891, 1892, 1894, 1893, 1895, 1895, kNo, 1897, 3100, 3387, 3387,   0.15, 0.24, 0.24, 0.3, 0.3,
     -6, 2, 4, 4, -8, -8, -8, 7, 7, 7,   {796, 797, 798}, {1.1, 1.1, 1.1}, 15},
    {9, 2, 0, 2, 0.15, 1, 1, 1, 0, 1, 0, false,   1, 0.5, 1, 230, 120, 1, 1, kNo, 0, 1,   24,
     1898, 1899, 1901, 1900, 1898, 1898, kNo, 1902, 3101, 3388, 3388,   0.15, 0.26, 0.15, 0, 0,
     -4, -3, 2, 3, -8, -8, -12, 7, 7, 5,   {804, 805, 806}, {0.85, 1.25, 1.1}, 17},
    {9, 2, 1, 2.5, 0.15, 0.7, 0, 12, 0, 0, 0, false,   0.3, 0.2, 0, 1000, 80, 0, 0, 0, 0, 1,   26,
     1908, 1909, 1913, 1912, 1910, 1911, kNo, 1915, 3100, 3390, 3390,   0.1, 0.3, 0.2, 0.2, 0,
     -3, -5, 1, 3, -8, -8, -6, 7, 7, 5,   {818, 819, 820}, {0.55, 0.9, 0.7}, 10},
    {5, 1, 1, 2.5, 0.15, 0.9, 0, -1, 1, 0, 0, false,   0.5, 0.5, 0, 1000, 100, 0, 0, 0, 0, 1,   27,
     1918, 1919, 1921, 1920, -1, -1, kNo, 1923, 3100, 3389, 3389,   0.1, 0.3, 0.2, 0.2, 0,
     -4, -5, 1, 3, -7, -7, -7, 6, 6, 5,   {821, 822, 823}, {1.55, 0.55, 1.1}, 11},
    {14, 3, 0, 2.5, 0.1, 1, 1, 13, 0, 0, 0.6, false,   1.2, 0.9, 0, 500, 150, 1, 1, kNo, 1, 1,   28,
     1926, 1927, 1929, 1928, 1931, 1930, 1932, 1933, 3101, 3393, 3393,   0.1, 0.25, 0.2, 0.05, 0.05,
     -2, -3, 0, 0, -9, -9, -16, 8, 8, 3,   {830, 831, 832}, {0.6, 0.6, 0.55}, 22},
    {9, 3, 0, 3, 0.1, 0.9, 1, 15, 0, 0, 0, false,   0.8, 0.8, 1.6, 500, 100, 1, 1, kNo, 1, 1,   29,
     1935, 1936, 1938, 1937, 1939, 1939, kNo, 1948, 3100, 3394, 3394,   0.1, 0.2, 0.2, 0.2, 0.3,
     0, -2, 0, -1, -7, -7, -18, 6, 6, 2,   {840, 841, 842}, {1.05, 0.9, 1}, 24},
    {12, 3, 0, 2.5, 0.1, 1.2, 1, 16, 0, 0, 0.2, false,   0.5, 0.5, 0, 170, 80, 0, 0, kNo, 0, 1,   30,
     1951, 1952, 1954, 1953, 1956, 1955, kNo, 1957, 3100, 3395, 3395,   0.1, 0.2, 0.2, 0.05, 0.05,
     -1, -2, 1, -2, -8, -8, -12, 7, 7, 3,   {848, 849, 850}, {1.1, 1.1, 0.9}, 16},
    {12, 2, 0, 2, 0.1, 0.9, 1, 14, 0, 0, 0.4, false,   0.6, 0.6, 0, 200, 100, 0, 0, kNo, 1, 1,   31,
     1961, 1962, 1964, 1963, 1966, 1965, kNo, 1967, 3101, 3396, 3396,   0.1, 0.18, 0.18, 0.2, 0.05,
     -2, -3, 1, 1, -9, -8, -11, 7, 8, 4,   {856, 857, 858}, {0.35, 0.35, 0.35}, 18},
    {7, 1, 0, 1, 0.15, 1.2, 0, 17, 0, 0, 0, false,   1.8, 0.9, -1, 150, 20, 0, 0, 1, 0, 1,   32,
     1970, 1971, 1973, 1972, -1, -1, kNo, 1976, 3100, 3399, 3399,   0.07, 0.35, 0.2, 0, 0,
     0, -3, 2, 1, -7, -7, -9, 6, 6, 4,   {868, 869, 870}, {1.4, 0.8, 0.7}, 14},
    {3, 2, 0, 4, 0.15, 1.2, 1, 18, 0, 0, 0, false,   0.3, 0.3, 2.4, 210, 120, 0, 0, kNo, 0, 1,   33,
     1978, 1978, 1980, 1979, 1977, 1977, 1981, 1983, 3100, 3401, 3401,   0.17, 0.17, 0.17, 0.25, 0,
     -1, -3, 0, 2, -7, -7, -16, 6, 6, 3,   {876, 877, 878}, {1.8, 1.8, 1.1}, 21},
};
// clang-format on

// The shooting kinds: their projectile and volley. Delay -2: a random 1-2 s.
constexpr double kRandomDelay = -2;
struct Shooter {
    int kind;
    int bullet;  // object index
    double delaySeconds;  // kNo: not written
    double multiCount;
    bool volley;  // shot_multi starts equal to shot_multi_count
    double multiDelaySeconds;  // kNo: not written
    bool multiDelayRounded;
    double angle;  // kNo: not written
};
constexpr Shooter kShooters[] = {
    {2, 608, 2, 0, true, 0, false, kNo},                 // o_fake_penguin_bullet
    {3, 811, 3, 3, true, 0.3, true, kNo},                // o_turnip_bullet
    {4, 498, kNo, 8, false, kNo, false, 360},            // o_crystal_snail_bullet
    {6, 759, kNo, 3, false, kNo, false, 40},             // o_scarlet_bullet
    {8, 643, kNo, 3, false, kNo, false, 40},             // o_inv_frog_projectile
    {10, 704, 2, 12, true, 0.1, true, kNo},              // o_puffus_bullet
    {13, 778, kRandomDelay, 2, true, 0.2, false, kNo},   // o_spur_bullet
    {15, 500, 2, 0, true, 0, false, kNo},                // o_dart_bullet
    {16, 696, 3, 0, true, 0, false, kNo},                // o_pinky_bullet
    {20, 708, 3, 0, true, 0, false, kNo},                // o_rat_bullet
};

// Held guns and firing sounds (kNo: a sound or column not written).
struct Gun {
    int kind;
    game::SpriteIndex sprite, flash;
    double x, y, flashOffset;
    game::SoundIndex fire[4];
};
constexpr Gun kGuns[] = {
    {2, 1650, 1653, 2, -1, 11, {609, 609, 609, 609}},
    {3, 1662, 1665, 4, 1, 9, {617, 618, 619, 620}},
    {4, kNo, kNo, kNo, kNo, kNo, {633, 634, 635, 636}},
    {6, kNo, kNo, kNo, kNo, kNo, {657, 658, 659, 660}},
    {8, kNo, kNo, kNo, kNo, kNo, {675, 676, kNo, kNo}},
    {10, 1779, 1781, 4, 0, 9, {714, 715, 716, 717}},
    {13, 1805, 1807, 5, 0, 14, {753, 754, kNo, kNo}},
    {15, 1858, 1860, 4, -2, 13, {775, 775, kNo, kNo}},
    {16, 1868, 1870, 3, -3, 11, {782, 782, 782, 782}},
    {20, 1903, 1907, 4, 1, 11, {809, kNo, kNo, kNo}},
};

constexpr double kRift = 5;
constexpr int kShadowedKind = 8;  // starts hidden with its shadow

void SetIf(CInstance* self, const VariableRefEntry& v, double d, int32_t element = NoArrayIndex) {
    if (!std::isnan(d)) script::Set(self, v, d, element);
}

double Steps(double seconds, bool rounded, double qf) {
    return rounded ? std::round(qf * seconds) : qf * seconds;
}

void WriteShooting(CInstance* self, CInstance* other, int kind, double qf) {
    using namespace script;
    for (const Shooter& s : kShooters) {
        if (s.kind != kind) continue;
        Set(self, var::enemy_bullet, s.bullet);
        if (s.delaySeconds == kRandomDelay) {
            Set(self, var::shot_delay_time, qf * BuiltinReal(self, other, builtin::random_range, 1, 2));
        } else if (!std::isnan(s.delaySeconds)) {
            Set(self, var::shot_delay_time, qf * s.delaySeconds);
        }
        Set(self, var::shot_multi_count, s.multiCount);
        if (s.volley) Set(self, var::shot_multi, Get(self, var::shot_multi_count));
        if (!std::isnan(s.multiDelaySeconds))
            Set(self, var::shot_multi_delay_time, Steps(s.multiDelaySeconds, s.multiDelayRounded, qf));
        SetIf(self, var::shot_angle, s.angle);
    }
    for (const Gun& g : kGuns) {
        if (g.kind != kind) continue;
        SetIf(self, var::gun_sprite, g.sprite);
        SetIf(self, var::enemy_flash, g.flash);
        SetIf(self, var::gun_x, g.x);
        SetIf(self, var::gun_y, g.y);
        SetIf(self, var::enemy_flash_offset, g.flashOffset);
        SetIf(self, var::sound_fire, g.fire[0]);
        SetIf(self, var::sound_fire2, g.fire[1]);
        SetIf(self, var::sound_fire3, g.fire[2]);
        SetIf(self, var::sound_fire4, g.fire[3]);
    }
}

// The replacements of the difficulty setting 2, written over the case.
void WriteHard(CInstance* self, CInstance* other, int kind, double qf) {
    using namespace script;
    const auto walkers = [&](double walk, double roam, double spd, double roamSpd) {
        Set(self, var::enemy_img_walk_spd, walk);
        Set(self, var::enemy_img_roam_spd, roam);
        Set(self, var::enemy_spd, spd);
        Set(self, var::enemy_roam_spd, roamSpd);
    };
    const auto attacker = [&](double img, double spd) {
        Set(self, var::enemy_img_attack_spd, img);
        Set(self, var::enemy_attack_spd, spd);
    };
    switch (kind) {
        case 0: walkers(0.32, 0.2, 1, 0.6); break;
        case 1: attacker(0.52, 2.3); break;
        case 2: Set(self, var::shot_delay_time, qf * 0.7); break;
        case 3:
            Set(self, var::attack_wait_time, qf * 0.1);
            Set(self, var::shot_delay_time, qf * 0.3);
            break;
        case 4: Set(self, var::enemy_stop_dist, 120); break;
        case 5: attacker(0.95, 1.35); break;
        case 7: walkers(0.32, 0.2, 1, 0.6); break;
        case 8: Set(self, var::attack_wait_time, qf * 0.2); break;
        case 9: walkers(0.45, 0.25, 1, 0.5); break;
        case 10: Set(self, var::enemy_max_dist, 200); break;
        case 12: attacker(0.45, 1.8); break;
        case 13:
            Set(self, var::shot_delay_time, qf * BuiltinReal(self, other, builtin::random_range, 0.7, 1.2));
            break;
        case 15: Set(self, var::shot_delay_time, qf * 1.1); break;
        case 16:
            Set(self, var::attack_wait_time, qf * 0.8);
            Set(self, var::shot_delay_time, qf * 1.5);
            break;
        case 17: walkers(0.35, 0.25, 1.2, 0.7); break;
        case 18: walkers(0.42, 0.42, 1.05, 1.05); break;
        case 19:
            Set(self, var::enemy_max_dist, 160);
            attacker(0.32, 1.7);
            break;
        case 20: Set(self, var::shot_delay_time, qf * 2.5); break;
        case 23: Set(self, var::attack_wait_time, qf * 0.45); break;
        case 28: attacker(0.3, 2.8); break;
        default: break;
    }
}

void WriteKind(CInstance* self, CInstance* other, int kind, const char* suffix, double qf, double world) {
    using namespace script;
    const Kind& k = kTable[kind];
    if (kind == kShadowedKind) {
        Set(self, var::visible, 0);
        SetOf(static_cast<int32_t>(Get(self, var::enemy_shadow)), var::visible, 0);
    }
    Set(self, var::enemy_lives, k.lives);
    Set(self, var::enemy_damage, k.damage);
    Set(self, var::enemy_touch_damage, k.touchDamage);
    Set(self, var::enemy_knockoff, k.knockoff);
    Set(self, var::enemy_knockoff_fade, k.knockoffFade);
    Set(self, var::kickoff_factor, k.kickoff);
    Set(self, var::attack, k.attack);
    Set(self, var::attack_type, k.attackType);
    Set(self, var::touch_attack, k.touchAttack);
    Set(self, var::have_gun, k.haveGun);
    Set(self, var::attack_wait_time, Steps(k.waitSeconds, k.waitRounded, qf));
    Set(self, var::enemy_spd, k.spd);
    Set(self, var::enemy_roam_spd, k.roamSpd);
    Set(self, var::enemy_attack_spd, k.attackSpd);
    Set(self, var::enemy_max_dist, k.maxDist);
    Set(self, var::enemy_stop_dist, k.stopDist);
    Set(self, var::use_path, k.usePath);
    Set(self, var::enemy_gotoplayer_walk, k.gotoWalk);
    SetIf(self, var::attack_near_by, k.nearBy);
    Set(self, var::destroy_mumble_on_attack, k.destroyMumble);
    Set(self, var::depth_after_death, k.depthAfterDeath);

    Value map, name;
    ReadGlobal(var::lan_map.slot, *map);
    const std::string key = "enemy_name_" + std::to_string(k.nameKey) + suffix;
    Builtin(self, other, name, builtin::ds_map_find_value, map, key.c_str());
    Write(self, var::show_name.slot, *name);

    Set(self, var::idle, k.idle);
    Set(self, var::walk, k.walk);
    Set(self, var::dead, k.dead);
    Set(self, var::hit, k.hit);
    Set(self, var::attack_go, k.attackGo);
    Set(self, var::attack_nr, k.attackNr);
    SetIf(self, var::attack_hit, k.attackHit);
    Set(self, var::shadow, k.shadow);
    Set(self, var::ice_sprite, k.ice);
    Set(self, var::show_sprite, Eq(world, kRift) ? k.showRift : k.showSprite);
    Set(self, var::enemy_img_idle_spd, k.imgIdle);
    Set(self, var::enemy_img_walk_spd, k.imgWalk);
    Set(self, var::enemy_img_roam_spd, k.imgRoam);
    Set(self, var::enemy_img_attack_spd, k.imgAttack);
    Set(self, var::enemy_img_attack_nr_spd, k.imgAttackNr);
    Set(self, var::enemy_depth, k.depth);
    Set(self, var::alpha_y, k.alphaY);
    Set(self, var::shadow_y, k.shadowY);
    Set(self, var::ice_offest_y, k.iceY);
    Set(self, var::x1_left, k.x1Left);
    Set(self, var::x1_right, k.x1Right);
    Set(self, var::y1, k.y1);
    Set(self, var::x2_left, k.x2Left);
    Set(self, var::x2_right, k.x2Right);
    Set(self, var::y2, k.y2);
    for (int i = 0; i < 3; ++i) {
        Set(self, var::sound_mumble, k.mumble[i], i);
        Set(self, var::mumble_time, k.mumbleTime[i], i);
    }
    Set(self, var::mumble_dist, k.mumbleDist);

    if (kind == 1) {
        Set(self, var::sound_before_attack, 597);
        Set(self, var::sound_before_attack2, 598);
        Set(self, var::sound_before_attack3, 599);
        Set(self, var::sound_hit_wall, 600);
        Set(self, var::sound_hit_wall2, 601);
        Set(self, var::sound_hit_wall3, 602);
        Set(self, var::sound_hit, 603);
    } else if (kind == 5) {
        Set(self, var::sound_attack, 651);
        Set(self, var::sound_attack2, 652);
        Set(self, var::sound_attack3, 653);
    }
    WriteShooting(self, other, kind, qf);
}

}  // namespace
}  // namespace enemy_kinds

ScriptValue* tsl_Script_SwitchEnemy(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    frame.Line(1);
    result->SetReal(0.0);
    frame.Line(2);
    const char* suffix = Eq(GetGlobal(var::lan_number), 1) ? "b" : "";
    const double qf = GetGlobal(var::qf_speed);
    const double world = GetGlobal(var::world_number);
    const bool hard = Eq(GetGlobal(var::difficulty), 2);
    frame.Line(3);
    const double type = Get(self, var::enemy_type);
    for (int kind = 0; kind < enemy_kinds::kKinds; ++kind) {
        if (!Eq(type, kind)) continue;
        frame.Line(4);
        enemy_kinds::WriteKind(self, other, kind, suffix, qf, world);
        frame.Line(5);
        if (hard) enemy_kinds::WriteHard(self, other, kind, qf);
        break;
    }
    return result;
}
