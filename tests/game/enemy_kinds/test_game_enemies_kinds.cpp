// The enemy kinds' table: every kind's statistics, sprites, sounds and display
// name, at each difficulty, language and area, through the real start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace enemies_kinds {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

// Kinds run from 0 to 28. The value also serves as the number that means "no case": Check folds
// types outside the table onto it, and the first test runs it as the first number past the end.
constexpr int kKinds = 29;

// The kind table as the design gives it, one block per group of columns;
// "-" marks a column the kind does not write.
constexpr const char* kTables = R"TBL(| kind | `enemy_lives` | `enemy_damage` | `enemy_touch_damage` | `enemy_knockoff` | `enemy_knockoff_fade` | `kickoff_factor` | `attack` | `attack_type` | `touch_attack` | `have_gun` | `attack_wait_time` |
|---|---|---|---|---|---|---|---|---|---|---|---|
| 0 | 1 | 1 | 1 | 1.6 | 0.15 | 1.2 | 0 | -1 | 1 | 0 | 0 |
| 1 | 7 | 3 | 0 | 4 | 0.15 | 0.7 | 1 | 0 | 0 | 0 | 0.4 s |
| 2 | 5 | 2 | 0 | 2 | 0.15 | 1 | 1 | 1 | 0 | 1 | 0 |
| 3 | 2 | 1 | 0 | 2.3 | 0.15 | 0.8 | 1 | 1 | 0 | 1 | 0.5 s |
| 4 | 6 | 3 | 0 | 2.5 | 0.15 | 0.7 | 0 | 2 | 0 | 0 | 0 |
| 5 | 6 | 3 | 1 | 3.8 | 0.15 | 0.8 | 0 | 3 | 1 | 0 | 0 |
| 6 | 8 | 2 | 1 | 2.5 | 0.15 | 0.7 | 0 | 2 | 1 | 0 | 0 |
| 7 | 1 | 1 | 1 | 1.6 | 0.15 | 1.2 | 0 | -1 | 1 | 0 | 0 |
| 8 | 3 | 2 | 0 | 2 | 0.15 | 0.8 | 1 | 4 | 0 | 0 | 1 s |
| 9 | 3 | 2 | 0 | 3.5 | 0.1 | 0.7 | 0 | 5 | 0 | 0 | 0 |
| 10 | 3 | 1 | 1 | 2.3 | 0.15 | 1 | 1 | 6 | 0 | 1 | 0.2 s, rounded |
| 11 | 4 | 3 | 2 | 3.5 | 0.15 | 1.2 | 1 | 7 | 1 | 0 | 0 |
| 12 | 5 | 2 | 1 | 3 | 0.15 | 1.2 | 1 | 8 | 0 | 0 | 0 |
| 13 | 5 | 2 | 0 | 2 | 0.15 | 1 | 1 | 9 | 0 | 1 | 0 |
| 14 | 3 | 2 | 0 | 3 | 0.15 | 0 | 1 | 10 | 0 | 0 | 0 |
| 15 | 5 | 2 | 0 | 2.3 | 0.15 | 0.8 | 1 | 1 | 0 | 1 | 1.2 s |
| 16 | 6 | 2 | 0 | 3.5 | 0.1 | 0.75 | 1 | 1 | 0 | 1 | 1.3 s |
| 17 | 3 | 1 | 1 | 1.6 | 0.15 | 0.9 | 0 | -1 | 1 | 0 | 0 |
| 18 | 0.1 | 1 | 1 | 1.6 | 0.15 | 1.2 | 0 | -1 | 1 | 0 | 0 |
| 19 | 10 | 3 | 1 | 3 | 0.15 | 1 | 1 | 11 | 0 | 0 | 0 |
| 20 | 9 | 2 | 0 | 2 | 0.15 | 1 | 1 | 1 | 0 | 1 | 0 |
| 21 | 9 | 2 | 1 | 2.5 | 0.15 | 0.7 | 0 | 12 | 0 | 0 | 0 |
| 22 | 5 | 1 | 1 | 2.5 | 0.15 | 0.9 | 0 | -1 | 1 | 0 | 0 |
| 23 | 14 | 3 | 0 | 2.5 | 0.1 | 1 | 1 | 13 | 0 | 0 | 0.6 s |
| 24 | 9 | 3 | 0 | 3 | 0.1 | 0.9 | 1 | 15 | 0 | 0 | 0 |
| 25 | 12 | 3 | 0 | 2.5 | 0.1 | 1.2 | 1 | 16 | 0 | 0 | 0.2 s |
| 26 | 12 | 2 | 0 | 2 | 0.1 | 0.9 | 1 | 14 | 0 | 0 | 0.4 s |
| 27 | 7 | 1 | 0 | 1 | 0.15 | 1.2 | 0 | 17 | 0 | 0 | 0 |
| 28 | 3 | 2 | 0 | 4 | 0.15 | 1.2 | 1 | 18 | 0 | 0 | 0 |

| kind | `enemy_spd` | `enemy_roam_spd` | `enemy_attack_spd` | `enemy_max_dist` | `enemy_stop_dist` | `use_path` | `enemy_gotoplayer_walk` | `attack_near_by` | `destroy_mumble_on_attack` | `depth_after_death` |
|---|---|---|---|---|---|---|---|---|---|---|
| 0 | 0.8 | 0.4 | -1 | 150 | 20 | 1 | 1 | - | 0 | 1 |
| 1 | 0.8 | 0.4 | 2 | 150 | 120 | 0 | 0 | - | 0 | 1 |
| 2 | 0.5 | 0.4 | 1 | 500 | 100 | 1 | 1 | - | 1 | 1 |
| 3 | 0.65 | 0.3 | 1 | 270 | 50 | 0 | 0 | - | 0 | 1 |
| 4 | 0.15 | 0.15 | 0 | 1000 | 80 | 0 | 0 | 1 | 1 | 1 |
| 5 | 0.4 | 0.3 | 1.15 | 1000 | 0 | 0 | 0 | 0 | 1 | 1 |
| 6 | 0.3 | 0.2 | 0 | 1000 | 80 | 0 | 0 | 0 | 1 | 1 |
| 7 | 0.8 | 0.4 | -1 | 150 | 20 | 1 | 1 | - | 0 | 0 |
| 8 | 0.7 | 0.2 | 0 | 500 | 80 | 1 | 0 | - | 0 | 1 |
| 9 | 0.8 | 0.3 | 0 | 1000 | 80 | 0 | 0 | 1 | 0 | 1 |
| 10 | 0.5 | 0.25 | 1 | 170 | 30 | 0 | 0 | - | 0 | 1 |
| 11 | 0 | 0 | -1 | 1000 | 0 | 0 | 0 | - | 0 | 1 |
| 12 | 0 | 0 | 1.6 | 100 | 20 | 0 | 0 | - | 0 | 1 |
| 13 | 0.8 | 0.5 | 4 | 500 | 100 | 1 | 1 | - | 0 | 1 |
| 14 | 1 | 0.2 | 1.4 | 220 | 60 | 1 | 1 | - | 0 | 0 |
| 15 | 0.6 | 0.3 | 1 | 500 | 50 | 0 | 0 | - | 0 | 1 |
| 16 | 0.25 | 0.25 | 0 | 130 | 50 | 1 | 1 | - | 0 | 1 |
| 17 | 1 | 0.5 | -1 | 200 | 20 | 1 | 1 | - | 0 | 0 |
| 18 | 0.85 | 0.85 | -1 | 0 | 0 | 0 | 0 | 0 | 0 | 0 |
| 19 | 0.8 | 0.8 | 1.6 | 130 | 20 | 0 | 0 | - | 0 | 1 |
| 20 | 1 | 0.5 | 1 | 230 | 120 | 1 | 1 | - | 0 | 1 |
| 21 | 0.3 | 0.2 | 0 | 1000 | 80 | 0 | 0 | 0 | 0 | 1 |
| 22 | 0.5 | 0.5 | 0 | 1000 | 100 | 0 | 0 | 0 | 0 | 1 |
| 23 | 1.2 | 0.9 | 0 | 500 | 150 | 1 | 1 | - | 1 | 1 |
| 24 | 0.8 | 0.8 | 1.6 | 500 | 100 | 1 | 1 | - | 1 | 1 |
| 25 | 0.5 | 0.5 | 0 | 170 | 80 | 0 | 0 | - | 0 | 1 |
| 26 | 0.6 | 0.6 | 0 | 200 | 100 | 0 | 0 | - | 1 | 1 |
| 27 | 1.8 | 0.9 | -1 | 150 | 20 | 0 | 0 | 1 | 0 | 1 |
| 28 | 0.3 | 0.3 | 2.4 | 210 | 120 | 0 | 0 | - | 0 | 1 |

| kind | `idle` | `walk` | `dead` | `hit` | `attack_go` | `attack_nr` | `attack_hit` | `shadow` | `ice_sprite` | `show_sprite` |
|---|---|---|---|---|---|---|---|---|---|---|
| 0 | 1632 | 1633 | 1630 | 1631 | -1 | -1 | - | 1634 | 3100 | 3349 |
| 1 | 1637 | 1638 | 1635 | 1636 | 1639 | 1640 | 1641 | 1642 | 3101 | 3353 |
| 2 | 1645 | 1646 | 1643 | 1644 | 1647 | 1647 | - | 1649 | 3100 | 3354 |
| 3 | 1657 | 1658 | 1655 | 1656 | 1657 | 1657 | - | 1661 | 3100 | 3351 |
| 4 | 1677 | 1678 | 1675 | 1676 | 1679 | 1679 | - | 1680 | 3101 | 3358 |
| 5 | 1686 | 1687 | 1685 | 1684 | 1688 | 1688 | 1689 | 1691 | 3101 | 3356 |
| 6 | 1699 | 1700 | 1698 | 1697 | 1701 | 1701 | - | 1702 | 3101 | 3360 |
| 7 | 1708 | 1709 | 1706 | 1707 | -1 | -1 | - | 1710 | 3100 | 3363 |
| 8 | 1713 | 1713 | 1711 | 1712 | 1715 | 1714 | - | 1718 | 3101 | 3365 |
| 9 | 1728 | 1729 | 1727 | 1726 | 1730 | 1730 | - | 1731 | 3100 | 3366 |
| 10 | 1776 | 1777 | 1772 | 1771 | 1775 | 1776 | - | 1778 | 3100 | 3372 |
| 11 | 1791 | 1791 | 1790 | 1789 | 1792 | -1 | - | 1795 | 3101 | 3369 |
| 12 | 1812 | 1813 | 1810 | 1809 | 1816 | -1 | - | 1817 | 3100 | 3368 |
| 13 | 1799 | 1800 | 1798 | 1797 | 1799 | 1803 | - | 1804 | 3100 | 3374 |
| 14 | 1829 | 1829 | 1828 | 1827 | 1830 | 1831 | - | 1832 | 3100 | 3382 |
| 15 | 1854 | 1855 | 1853 | 1852 | 1856 | 1856 | - | 1857 | 3100 | 3384 |
| 16 | 1863 | 1866 | 1865 | 1862 | 1864 | 1864 | - | 1867 | 3100 | 3381 |
| 17 | 1873 | 1874 | 1871 | 1872 | -1 | -1 | - | 1875 | 3100 | 3380 |
| 18 | 1880 | 1880 | 1879 | 1879 | -1 | -1 | - | 1881 | 3100 | 3379 |
| 19 | 1891 | 1892 | 1894 | 1893 | 1895 | 1895 | - | 1897 | 3100 | 3387 |
| 20 | 1898 | 1899 | 1901 | 1900 | 1898 | 1898 | - | 1902 | 3101 | 3388 |
| 21 | 1908 | 1909 | 1913 | 1912 | 1910 | 1911 | - | 1915 | 3100 | 3390 |
| 22 | 1918 | 1919 | 1921 | 1920 | -1 | -1 | - | 1923 | 3100 | 3389 |
| 23 | 1926 | 1927 | 1929 | 1928 | 1931 | 1930 | 1932 | 1933 | 3101 | 3393 |
| 24 | 1935 | 1936 | 1938 | 1937 | 1939 | 1939 | - | 1948 | 3100 | 3394 |
| 25 | 1951 | 1952 | 1954 | 1953 | 1956 | 1955 | - | 1957 | 3100 | 3395 |
| 26 | 1961 | 1962 | 1964 | 1963 | 1966 | 1965 | - | 1967 | 3101 | 3396 |
| 27 | 1970 | 1971 | 1973 | 1972 | -1 | -1 | - | 1976 | 3100 | 3399 |
| 28 | 1978 | 1978 | 1980 | 1979 | 1977 | 1977 | 1981 | 1983 | 3100 | 3401 |

| kind | `enemy_img_idle_spd` | `enemy_img_walk_spd` | `enemy_img_roam_spd` | `enemy_img_attack_spd` | `enemy_img_attack_nr_spd` |
|---|---|---|---|---|---|
| 0 | 0.15 | 0.24 | 0.15 | 0 | 0 |
| 1 | 0.15 | 0.24 | 0.15 | 0.5 | 0 |
| 2 | 0.15 | 0.18 | 0.15 | 0 | 0 |
| 3 | 0.15 | 0.21 | 0.13 | 0.15 | 0.15 |
| 4 | 0.05 | 0.12 | 0.12 | 0.25 | 0 |
| 5 | 0.5 | 0.8 | 0.7 | 0.9 | 0 |
| 6 | 0.1 | 0.3 | 0.2 | 0.25 | 0 |
| 7 | 0.15 | 0.24 | 0.15 | 0 | 0 |
| 8 | 0 | 0.5 | 0.5 | 0.1 | 0 |
| 9 | 0.1 | 0.4 | 0.2 | 0.2 | 0 |
| 10 | 0.1 | 0.2 | 0.15 | 0.22 | 0.1 |
| 11 | 0.15 | 0.24 | 0.15 | 0.2 | 0 |
| 12 | 0 | 0.24 | 0.15 | 0.4 | 0.1 |
| 13 | 0.15 | 0.35 | 0.25 | 0.2 | 0.2 |
| 14 | 0 | 0.23 | 0.1 | 0.2 | 0.2 |
| 15 | 0.1 | 0.21 | 0.13 | 0.15 | 0.15 |
| 16 | 0.1 | 0.15 | 0.15 | 0 | 0 |
| 17 | 0.15 | 0.3 | 0.2 | 0 | 0 |
| 18 | 0.2 | 0.4 | 0.4 | 0 | 0 |
| 19 | 0.15 | 0.24 | 0.24 | 0.3 | 0.3 |
| 20 | 0.15 | 0.26 | 0.15 | 0 | 0 |
| 21 | 0.1 | 0.3 | 0.2 | 0.2 | 0 |
| 22 | 0.1 | 0.3 | 0.2 | 0.2 | 0 |
| 23 | 0.1 | 0.25 | 0.2 | 0.05 | 0.05 |
| 24 | 0.1 | 0.2 | 0.2 | 0.2 | 0.3 |
| 25 | 0.1 | 0.2 | 0.2 | 0.05 | 0.05 |
| 26 | 0.1 | 0.18 | 0.18 | 0.2 | 0.05 |
| 27 | 0.07 | 0.35 | 0.2 | 0 | 0 |
| 28 | 0.17 | 0.17 | 0.17 | 0.25 | 0 |

| kind | `enemy_depth` | `alpha_y` | `shadow_y` | `ice_offest_y` | `x1_left` | `x1_right` | `y1` | `x2_left` | `x2_right` | `y2` |
|---|---|---|---|---|---|---|---|---|---|---|
| 0 | -6 | 2 | 5 | 4 | -6 | -6 | -2 | 6 | 6 | 6 |
| 1 | -6 | -5 | 6 | 3 | -12 | -8 | -16 | 8 | 12 | 6 |
| 2 | -4 | -3 | 3 | 0 | -5 | -5 | -14 | 5 | 5 | 4 |
| 3 | -3 | -2 | 2 | 1 | -7 | -7 | -9 | 6 | 6 | 6 |
| 4 | -3 | -4 | 2 | 3 | -10 | -10 | -9 | 9 | 9 | 4 |
| 5 | -3 | 0 | 3 | 1 | -11 | -11 | -16 | 10 | 10 | 2 |
| 6 | -3 | -5 | 2 | 3 | -10 | -10 | -10 | 9 | 9 | 5 |
| 7 | -6 | 2 | 5 | 4 | -6 | -6 | -2 | 6 | 6 | 6 |
| 8 | -2 | -3 | 1 | 3 | -10 | -10 | -14 | 9 | 9 | 3 |
| 9 | 0 | -4 | 1 | -1 | -7 | -7 | -13 | 6 | 6 | 2 |
| 10 | -3 | -1 | 2 | 0 | -7 | -7 | -15 | 6 | 6 | 3 |
| 11 | -2 | -3 | 0 | 4 | -9 | -9 | -9 | 8 | 8 | 3 |
| 12 | -5 | -2 | 3 | 3 | -7 | -7 | -8 | 6 | 6 | 4 |
| 13 | -3 | -4 | 2 | 0 | -8 | -8 | -12 | 7 | 7 | 4 |
| 14 | 0 | -4 | -1 | 0 | -8 | -8 | -15 | 7 | 7 | 2 |
| 15 | -1 | -2 | 0 | -2 | -8 | -8 | -14 | 7 | 7 | 3 |
| 16 | 0 | -3 | 0 | -1 | -8 | -8 | -17 | 7 | 7 | 3 |
| 17 | -6 | 2 | 5 | 4 | -6 | -6 | -2 | 6 | 6 | 6 |
| 18 | 0 | 2 | 0 | -2 | -6 | -6 | -8 | 5 | 5 | 2 |
| 19 | -6 | 2 | 4 | 4 | -8 | -8 | -8 | 7 | 7 | 7 |
| 20 | -4 | -3 | 2 | 3 | -8 | -8 | -12 | 7 | 7 | 5 |
| 21 | -3 | -5 | 1 | 3 | -8 | -8 | -6 | 7 | 7 | 5 |
| 22 | -4 | -5 | 1 | 3 | -7 | -7 | -7 | 6 | 6 | 5 |
| 23 | -2 | -3 | 0 | 0 | -9 | -9 | -16 | 8 | 8 | 3 |
| 24 | 0 | -2 | 0 | -1 | -7 | -7 | -18 | 6 | 6 | 2 |
| 25 | -1 | -2 | 1 | -2 | -8 | -8 | -12 | 7 | 7 | 3 |
| 26 | -2 | -3 | 1 | 1 | -9 | -8 | -11 | 7 | 8 | 4 |
| 27 | 0 | -3 | 2 | 1 | -7 | -7 | -9 | 6 | 6 | 4 |
| 28 | -1 | -3 | 0 | 2 | -7 | -7 | -16 | 6 | 6 | 3 |

| kind | name key number | `sound_mumble` 0, 1, 2 | `mumble_time` 0, 1, 2 (s) | `mumble_dist` |
|---|---|---|---|---|
| 0 | 0 | 592, 593, 594 | 1.4, 0.8, 0.7 | 5 |
| 1 | 6 | 604, 605, 606 | 1.8, 1.8, 1.1 | 22 |
| 2 | 7 | 612, 613, 614 | 0.8, 0.7, 0.9 | 18 |
| 3 | 3 | 625, 626, 627 | 1.6, 1.9, 0.9 | 13 |
| 4 | 13 | 637, 638, 639 | 0.9, 1, 1.1 | 19 |
| 5 | 8 | 648, 649, 650 | 1.2, 0.8, 0.7 | 22 |
| 6 | 12 | 661, 662, 663 | 1.6, 1.8, 1.3 | 16 |
| 7 | 1 | 592, 593, 594 | 1.4, 0.8, 0.7 | 5 |
| 8 | 4 | 672, 673, 674 | 1.5, 1.2, 1.1 | 18 |
| 9 | 5 | 685, 686, 687 | 0.7, 0.5, 0.6 | 20 |
| 10 | 10 | 718, 719, 720 | 0.8, 0.8, 0.6 | 21 |
| 11 | 11 | 730, 731, 732 | 0.7, 0.7, 1.1 | 15 |
| 12 | 16 | 741, 742, 743 | 1.7, 1.3, 1.2 | 13 |
| 13 | 15 | 750, 751, 752 | 1.2, 0.8, 0.8 | 18 |
| 14 | 20 | 759, 760, 761 | 0.9, 1, 0.8 | 12 |
| 15 | 18 | 772, 773, 774 | 0.8, 0.8, 0.7 | 21 |
| 16 | 17 | 783, 784, 785 | 0.8, 0.8, 0.7 | 24 |
| 17 | 21 | 592, 593, 594 | 1.4, 0.8, 0.7 | 8 |
| 18 | 22 | -4, -4, -4 | 1, 1, 1 | 9 |
| 19 | 25 | 796, 797, 798 | 1.1, 1.1, 1.1 | 15 |
| 20 | 24 | 804, 805, 806 | 0.85, 1.25, 1.1 | 17 |
| 21 | 26 | 818, 819, 820 | 0.55, 0.9, 0.7 | 10 |
| 22 | 27 | 821, 822, 823 | 1.55, 0.55, 1.1 | 11 |
| 23 | 28 | 830, 831, 832 | 0.6, 0.6, 0.55 | 22 |
| 24 | 29 | 840, 841, 842 | 1.05, 0.9, 1 | 24 |
| 25 | 30 | 848, 849, 850 | 1.1, 1.1, 0.9 | 16 |
| 26 | 31 | 856, 857, 858 | 0.35, 0.35, 0.35 | 18 |
| 27 | 32 | 868, 869, 870 | 1.4, 0.8, 0.7 | 14 |
| 28 | 33 | 876, 877, 878 | 1.8, 1.8, 1.1 | 21 |

| kind | `gun_sprite` | `enemy_flash` | `gun_x` | `gun_y` | `enemy_flash_offset` | `sound_fire` | `sound_fire2` | `sound_fire3` | `sound_fire4` |
|---|---|---|---|---|---|---|---|---|---|
| 2 | 1650 | 1653 | 2 | -1 | 11 | 609 | 609 | 609 | 609 |
| 3 | 1662 | 1665 | 4 | 1 | 9 | 617 | 618 | 619 | 620 |
| 4 | - | - | - | - | - | 633 | 634 | 635 | 636 |
| 6 | - | - | - | - | - | 657 | 658 | 659 | 660 |
| 8 | - | - | - | - | - | 675 | 676 | - | - |
| 10 | 1779 | 1781 | 4 | 0 | 9 | 714 | 715 | 716 | 717 |
| 13 | 1805 | 1807 | 5 | 0 | 14 | 753 | 754 | - | - |
| 15 | 1858 | 1860 | 4 | -2 | 13 | 775 | 775 | - | - |
| 16 | 1868 | 1870 | 3 | -3 | 11 | 782 | 782 | 782 | 782 |
| 20 | 1903 | 1907 | 4 | 1 | 11 | 809 | - | - | - |

| kind | `enemy_bullet` | `shot_delay_time` | `shot_multi_count` | `shot_multi` | `shot_multi_delay_time` | `shot_angle` |
|---|---|---|---|---|---|---|
| 2 | `o_fake_penguin_bullet` | 2 s | 0 | copy | 0 | - |
| 3 | `o_turnip_bullet` | 3 s | 3 | copy | 0.3 s, rounded | - |
| 4 | `o_crystal_snail_bullet` | - | 8 | - | - | 360 |
| 6 | `o_scarlet_bullet` | - | 3 | - | - | 40 |
| 8 | `o_inv_frog_projectile` | - | 3 | - | - | 40 |
| 10 | `o_puffus_bullet` | 2 s | 12 | copy | 0.1 s, rounded | - |
| 13 | `o_spur_bullet` | random 1-2 s | 2 | copy | 0.2 s | - |
| 15 | `o_dart_bullet` | 2 s | 0 | copy | 0 | - |
| 16 | `o_pinky_bullet` | 3 s | 0 | copy | 0 | - |
| 20 | `o_rat_bullet` | 3 s | 0 | copy | 0 | - |)TBL";

// The replacements of the difficulty setting 2.
constexpr const char* kHard = R"TBL(| kind | replaced values |
|---|---|
| 0 | `enemy_img_walk_spd` 0.32, `enemy_img_roam_spd` 0.2, `enemy_spd` 1, `enemy_roam_spd` 0.6 |
| 1 | `enemy_img_attack_spd` 0.52, `enemy_attack_spd` 2.3 |
| 2 | `shot_delay_time` 0.7 s |
| 3 | `attack_wait_time` 0.1 s, `shot_delay_time` 0.3 s |
| 4 | `enemy_stop_dist` 120 |
| 5 | `enemy_img_attack_spd` 0.95, `enemy_attack_spd` 1.35 |
| 7 | `enemy_img_walk_spd` 0.32, `enemy_img_roam_spd` 0.2, `enemy_spd` 1, `enemy_roam_spd` 0.6 |
| 8 | `attack_wait_time` 0.2 s |
| 9 | `enemy_img_walk_spd` 0.45, `enemy_img_roam_spd` 0.25, `enemy_spd` 1, `enemy_roam_spd` 0.5 |
| 10 | `enemy_max_dist` 200 |
| 12 | `enemy_img_attack_spd` 0.45, `enemy_attack_spd` 1.8 |
| 13 | `shot_delay_time` random 0.7-1.2 s (`qf_speed` × `random_range`(0.7, 1.2)) |
| 15 | `shot_delay_time` 1.1 s |
| 16 | `attack_wait_time` 0.8 s, `shot_delay_time` 1.5 s |
| 17 | `enemy_img_walk_spd` 0.35, `enemy_img_roam_spd` 0.25, `enemy_spd` 1.2, `enemy_roam_spd` 0.7 |
| 18 | `enemy_img_walk_spd` 0.42, `enemy_img_roam_spd` 0.42, `enemy_spd` 1.05, `enemy_roam_spd` 1.05 |
| 19 | `enemy_max_dist` 160, `enemy_img_attack_spd` 0.32, `enemy_attack_spd` 1.7 |
| 20 | `shot_delay_time` 2.5 s |
| 23 | `attack_wait_time` 0.45 s |
| 28 | `enemy_img_attack_spd` 0.3, `enemy_attack_spd` 2.8 |)TBL";


// Turns the object names in the `enemy_bullet` column into object indices. Expected looks names up
// with at(), which throws on an unknown one, so a new bullet name in the table needs an entry here
// first.
inline const std::map<std::string, int32_t>& Objects() {
    static const std::map<std::string, int32_t> m = {
        {"o_fake_penguin_bullet", 608}, {"o_turnip_bullet", 811}, {"o_crystal_snail_bullet", 498},
        {"o_scarlet_bullet", 759},      {"o_inv_frog_projectile", 643}, {"o_puffus_bullet", 704},
        {"o_spur_bullet", 778},         {"o_dart_bullet", 500},    {"o_pinky_bullet", 696},
        {"o_rat_bullet", 708}};
    return m;
}

// Ties each column name, and the sound names Expected adds in code, to the variable it stands for.
// MakeBare and Check use at(), so a key that Expected can produce but that is absent here ends in
// an exception instead of being skipped.
inline const std::map<std::string, const VariableRefEntry*>& Vars() {
// The macro makes the text and the reference from one token, so the two can't drift apart: V(idle)
// becomes {"idle", &var::idle}.
#define V(n) {#n, &var::n}
    static const std::map<std::string, const VariableRefEntry*> m = {
        V(enemy_lives), V(enemy_damage), V(enemy_touch_damage), V(enemy_knockoff), V(enemy_knockoff_fade),
        V(kickoff_factor), V(attack), V(attack_type), V(touch_attack), V(have_gun), V(attack_wait_time),
        V(enemy_spd), V(enemy_roam_spd), V(enemy_attack_spd), V(enemy_max_dist), V(enemy_stop_dist),
        V(use_path), V(enemy_gotoplayer_walk), V(attack_near_by), V(destroy_mumble_on_attack),
        V(depth_after_death), V(enemy_bullet), V(shot_delay_time), V(shot_multi_count), V(shot_multi),
        V(shot_multi_delay_time), V(shot_angle), V(idle), V(walk), V(dead), V(hit), V(attack_go),
        V(attack_nr), V(attack_hit), V(shadow), V(ice_sprite), V(show_sprite), V(enemy_img_idle_spd),
        V(enemy_img_walk_spd), V(enemy_img_roam_spd), V(enemy_img_attack_spd), V(enemy_img_attack_nr_spd),
        V(enemy_depth), V(alpha_y), V(shadow_y), V(ice_offest_y), V(x1_left), V(x1_right), V(y1),
        V(x2_left), V(x2_right), V(y2), V(sound_mumble), V(mumble_time), V(mumble_dist), V(gun_sprite),
        V(enemy_flash), V(gun_x), V(gun_y), V(enemy_flash_offset), V(sound_fire), V(sound_fire2),
        V(sound_fire3), V(sound_fire4), V(sound_before_attack), V(sound_before_attack2),
        V(sound_before_attack3), V(sound_hit_wall), V(sound_hit_wall2), V(sound_hit_wall3), V(sound_hit),
        V(sound_attack), V(sound_attack2), V(sound_attack3), V(show_name)};
#undef V
    return m;
}

// One expected value: a number, or a draw between lo and hi.
struct Want {
    // The exact value expected; it counts only while `lo` is NaN.
    double v = 0;
    // A NaN `lo` marks a plain number, and readers tell the two forms apart with isnan(lo). For a
    // draw both bounds are set, already in the script's time unit, and `v` stays 0 and means
    // nothing.
    double lo = std::numeric_limits<double>::quiet_NaN(), hi = 0;
};
using Key = std::pair<std::string, int>;  // variable, element (-1: not an array)
using Wants = std::map<Key, Want>;

// Strips spaces only, not tabs or line ends.
inline std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    // A cell of nothing but spaces gives an empty string; without this return, substr would be
    // called with npos and throw.
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
// Splits a table row at its bars: "| 0 | 1 |" gives "0" and "1". The results line up by index with
// the header row split the same way, which is how Expected finds the column of a cell.
inline std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> out;
    std::stringstream in(row);
    std::string c;
    std::getline(in, c, '|');  // before the first bar
    while (std::getline(in, c, '|')) out.push_back(Trim(c));
    // Blanks after the closing bar would otherwise count as one more cell.
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}
// Takes the text between the first two backticks, so "`mumble_time` 0, 1, 2 (s)" gives
// mumble_time. Headers without backticks, such as "name key number", give an empty string, and
// Expected skips those columns.
inline std::string Backticked(const std::string& s) {
    const size_t a = s.find('`');
    if (a == std::string::npos) return "";
    return s.substr(a + 1, s.find('`', a + 1) - a - 1);
}

// A time or number cell: "N", "N s", "N s, rounded", "random A-B s".
inline Want Value(const std::string& cell, double qf) {
    // The bounds are matched without a minus sign, because the dash between them is the separator.
    // All three patterns must match the whole cell, so "0.2 s, rounded" can't be taken for a plain
    // number of seconds.
    static const std::regex kRandom(R"(random ([0-9.]+)-([0-9.]+) s.*)");
    static const std::regex kRounded(R"(([-0-9.]+) s, rounded)");
    static const std::regex kSeconds(R"(([-0-9.]+) s)");
    Want w;
    std::smatch m;
    if (std::regex_match(cell, m, kRandom)) {
        // Seconds become script time by multiplying with qf, the run's `qf_speed`. With a qf of
        // 60, "random 1-2 s" gives the range 60 to 120.
        w.lo = qf * std::stod(m[1]);
        w.hi = qf * std::stod(m[2]);
    } else if (std::regex_match(cell, m, kRounded)) {
        // The product is rounded, not the seconds. With a qf of 48, "0.1 s, rounded" is 4.8 and
        // becomes 5, where "0.1 s" would stay 4.8.
        w.v = std::round(qf * std::stod(m[1]));
    } else if (std::regex_match(cell, m, kSeconds)) {
        w.v = qf * std::stod(m[1]);
    } else {
        // No unit, so the number is taken as it stands. stod throws on a cell that doesn't start
        // with a number, so "-", "copy" and backticked names have to be sorted out by the caller.
        w.v = std::stod(cell);
    }
    return w;
}

// What the table says a kind writes at a difficulty and in an area.
inline Wants Expected(int kind, double difficulty, double world, double qf) {
    // Built in layers: the row of the kind from each block, then the area's sprites, the sounds
    // kept outside the tables, and last the difficulty's replacements. Later layers overwrite
    // earlier ones, so their order matters.
    Wants out;
    std::stringstream blocks(kTables);
    std::string line;
    // Holds the header of the block being read. Each "| kind" line replaces it, so the cells that
    // follow are named by their own block's columns.
    std::vector<std::string> header;
    // Remembers a "copy" cell until the blocks are read, so `shot_multi` can be filled in wherever
    // its source column stands.
    bool copy = false;
    while (std::getline(blocks, line)) {
        // rfind with position 0 looks at the start of the line alone, so this is a "starts with"
        // test.
        if (line.rfind("| kind", 0) == 0) {
            header = Cells(line);
            continue;
        }
        // The rule lines have to be dropped before the kind is parsed, since stoi throws on "---".
        if (line.empty() || line.rfind("|---", 0) == 0) continue;
        const std::vector<std::string> c = Cells(line);
        // A kind without a row in a block gets no keys from it. Kind 0, for example, has no gun or
        // bullet row, so Check demands that those variables stay as creation left them.
        if (c.empty() || std::stoi(c[0]) != kind) continue;
        // Cell 0 is the kind itself. The second bound keeps a row longer than its header from
        // reading past the header's end.
        for (size_t i = 1; i < c.size() && i < header.size(); ++i) {
            const std::string name = Backticked(header[i]);
            // A "-" cell makes no key at all, which is stronger than ignoring the column: Check
            // then requires the variable to be untouched. The name key number is passed over here,
            // and Check tests the name by itself.
            if (name.empty() || c[i] == "-") continue;
            if (c[i] == "copy") {
                copy = true;
                continue;
            }
            if (c[i][0] == '`') {
                // The expected value is the object index behind the name, so `o_rat_bullet`
                // becomes 708.
                out[{name, -1}].v = Objects().at(Backticked(c[i]));
            } else if (c[i].find(',') != std::string::npos && c[i].find("rounded") == std::string::npos) {
                // A comma means one value per array element: "592, 593, 594" fills elements 0, 1
                // and 2. Cells with "rounded" also hold a comma but are one value, hence the
                // exclusion in the condition. The `mumble_time` parts carry no " s" of their own,
                // so they are compared as plain seconds and not multiplied by qf.
                std::stringstream parts(c[i]);
                std::string p;
                for (int e = 0; std::getline(parts, p, ','); ++e) out[{name, e}] = Value(Trim(p), qf);
            } else {
                out[{name, -1}] = Value(c[i], qf);
            }
        }
    }
    // `shot_multi` starts out equal to `shot_multi_count`: for kind 13 both are 2.
    if (copy) out[{"shot_multi", -1}] = out.at({"shot_multi_count", -1});
    // Area 5 changes one sprite for each of two kinds: kind 2 shows 3355 instead of 3354, and kind
    // 3 shows 3352 instead of 3351. This has to follow the table loop, which writes the usual
    // sprite.
    if (world == 5 && kind == 2) out[{"show_sprite", -1}].v = 3355;
    if (world == 5 && kind == 3) out[{"show_sprite", -1}].v = 3352;
    if (kind == 1) {
        const char* names[7] = {"sound_before_attack", "sound_before_attack2", "sound_before_attack3", "sound_hit_wall",
                                "sound_hit_wall2", "sound_hit_wall3", "sound_hit"};
        // The seven sounds are consecutive, from 597 for `sound_before_attack` to 603 for
        // `sound_hit`, so the order of the names above matters. As they become keys here, AllKeys
        // picks them up and the other kinds are checked for leaving them alone.
        for (int i = 0; i < 7; ++i) out[{names[i], -1}].v = 597 + i;
    }
    if (kind == 5) {
        const char* names[3] = {"sound_attack", "sound_attack2", "sound_attack3"};
        // Likewise consecutive: 651, 652 and 653.
        for (int i = 0; i < 3; ++i) out[{names[i], -1}].v = 651 + i;
    }
    // Setting 2 alone has replacements; any other difficulty keeps the table's values.
    if (difficulty == 2) {
        std::stringstream rows(kHard);
        while (std::getline(rows, line)) {
            const std::vector<std::string> c = Cells(line);
            // The header and rule rows are ruled out before stoi is reached, as it would throw on
            // either. Kinds without a row here keep their values at this difficulty too.
            if (c.size() < 2 || c[0] == "kind" || c[0].rfind("---", 0) == 0 || std::stoi(c[0]) != kind) continue;
            // The order of the alternatives matters, as the first that fits wins. With the bare
            // number first, "0.7 s" would be read as 0.7 and lose its unit. A name must be
            // followed by a space and a value, so the backticked words in kind 13's bracketed
            // remark aren't taken for replacements.
            static const std::regex pair(R"(`([a-z_0-9]+)` (random [0-9.]+-[0-9.]+ s|[-0-9.]+ s|[-0-9.]+))");
            // One cell can hold several replacements, and each match gives a name and a value. The
            // whole Want is replaced, so the bounds of a random time change along with it.
            for (std::sregex_iterator it(c[1].begin(), c[1].end(), pair), end; it != end; ++it)
                out[{(*it)[1], -1}] = Value((*it)[2], qf);
        }
    }
    return out;
}

// Every variable any kind writes, so that a kind can be shown to leave the
// others alone.
inline std::set<Key> AllKeys(double qf) {
    std::set<Key> all;
    // Two difficulties are enough because 3 adds nothing to the table, and one area is enough
    // because area 5 changes the value of `show_sprite` but adds no key.
    for (int k = 0; k < kKinds; ++k)
        for (double d : {1.0, 2.0})
            for (const auto& [key, w] : Expected(k, d, 0, qf)) all.insert(key);
    return all;
}

using gametest::Find;
using gametest::Make;
// Tells whether a variable, or one element of it, holds anything; a negative element means it
// isn't an array. An undefined value still counts as written, since only unset is excluded. The
// caller sets up `out` before the call and frees it afterwards, whatever the result.
inline bool Written(CInstance* self, const VariableRefEntry& v, int element, ScriptValue& out) {
    return script::Read(self, v.slot, out, element < 0 ? NoArrayIndex : element) && out.Kind() != kKindUnset;
}

// An enemy as its creators make one, of a kind whose case writes nothing (so
// what creation leaves is its own), with a shadow of the test's in place of
// its own; what creation left of the kind columns comes back in `left`.
using Left = std::map<Key, double>;
// Has to name a kind without a row in the table. If kinds are added, this number must move past
// them along with kKinds, or the enemies wouldn't start bare.
constexpr double kNoCase = 29;
// Returns null when the enemy can't be made, with `left` unchanged. On success the enemy's
// `enemy_shadow` still holds the id of a destroyed instance, so the caller must set a new shadow
// before running SwitchEnemy.
inline CInstance* MakeBare(CInstance* controller, const std::set<Key>& all, Left& left) {
    CInstance* e = Find(enemytest::Make(controller, kNoCase, 100, 100));
    if (!e) return nullptr;
    // Callers reuse one map for many enemies, so values from the last one must not linger.
    left.clear();
    // Each key is read before SwitchEnemy runs. Keys that hold nothing get no entry, which lets
    // Check tell "was never set" from "was set to 0".
    for (const Key& key : all) {
        ScriptValue got;
        got.InitUnset();
        if (Written(e, *Vars().at(key.first), key.second, got)) left[key] = ScriptValue_ToReal(got);
        got.Free();
    }
    // The test supplies a shadow it has a pointer to, so that Check can read the shadow's
    // `visible` afterwards.
    script::BuiltinReal(controller, controller, builtin::instance_destroy, Get(e, var::enemy_shadow));
    return e;
}

// What a case found against the table: "" when it holds.
inline std::string Check(CInstance* controller, CInstance* e, CInstance* shadow, double type, double difficulty,
                         double lan, double world, double qf, const std::set<Key>& all, const Left& left) {
    // Collects every fault instead of stopping at the first. Each piece starts with a space, so
    // they read on after the colon in the report.
    std::string bad;
    // Only a whole kind of the table has a case; any other number has none.
    const int kind = type >= 0 && type < kKinds && type == std::floor(type) ? int(type) : kKinds;
    // A type without a case gets an empty set of expectations, which sends every key down the
    // "must be as creation left it" branch below.
    const Wants want = kind < kKinds ? Expected(kind, difficulty, world, qf) : Wants{};
    // Goes over the keys of all kinds, not just those of this one; that is what catches a case
    // that writes a column belonging to others.
    for (const Key& key : all) {
        ScriptValue got;
        got.InitUnset();
        const bool written = Written(e, *Vars().at(key.first), key.second, got);
        const std::string where = " " + key.first + (key.second >= 0 ? "[" + Num(key.second) + "]" : "");
        const auto it = want.find(key);
        const auto kept = left.find(key);
        // With no value left by creation, the variable must still be unset. With one, it must
        // still be there and equal exactly; no tolerance is needed, as an untouched number reads
        // back the same.
        if (it == want.end()) {
            // A column the case does not write keeps what creation left.
            if (kept == left.end() ? written : !written || ScriptValue_ToReal(got) != kept->second)
                bad += where + " written";
        } else if (!written) {
            bad += where + " unwritten";
        } else {
            const double g = ScriptValue_ToReal(got);
            const Want& w = it->second;
            // Plain numbers get a small tolerance because times are products with qf. A draw may
            // fall on either bound.
            const bool ok = std::isnan(w.lo) ? std::fabs(g - w.v) < 1e-9 : (g >= w.lo && g <= w.hi);
            if (!ok) bad += where + " " + Num(g) + " want " + (std::isnan(w.lo) ? Num(w.v) : Num(w.lo) + "-" + Num(w.hi));
        }
        // Matches the InitUnset at the top of the loop, so each value read is released before the
        // next key.
        got.Free();
    }
    // The display name: the language's text under the kind's key.
    script::Value name, map, text;
    // True for an undefined name as well, so for a type without a case even an undefined
    // `show_name` counts as written.
    const bool named = script::Read(e, var::show_name.slot, *name) && name->Kind() != kKindUnset;
    if (kind < kKinds) {
        script::ReadGlobal(var::lan_map.slot, *map);
        // The number in the key comes from kKindEntry, not from the kind itself. With an entry of
        // 6 the key is "enemy_name_6", and "enemy_name_6b" in language 1.
        const std::string key = "enemy_name_" + std::to_string(enemytest::kKindEntry[kind]) + (lan == 1 ? "b" : "");
        // Looks the text up afresh in the current `lan_map`, so the map must hold the real texts
        // when Check is called.
        script::Builtin(controller, controller, text, builtin::ds_map_find_value, map, key.c_str());
        if (text->Kind() != kKindString) bad += " no text under " + key;
        // The kinds are tested first so that GetStringText is reached only when both values are
        // strings.
        if (!named || name->Kind() != kKindString || text->Kind() != kKindString ||
            std::string(name->GetStringText()) != text->GetStringText())
            bad += " show_name not the text of " + key;
    } else if (named) {
        bad += " show_name written";
    }
    // Only kind 8 starts hidden, and its shadow with it.
    const double hidden = kind == 8 ? 0 : 1;
    // `hidden` holds the expected value of `visible`: 0 for kind 8 and 1 for everything else,
    // types without a case included.
    if (Get(e, var::visible) != hidden) bad += " visible " + Num(Get(e, var::visible));
    if (Get(shadow, var::visible) != hidden) bad += " shadow visible " + Num(Get(shadow, var::visible));
    return bad;
}

// Runs 33 types at 3 difficulties, 2 languages and 3 areas, 594 cases in all, each on an enemy of
// its own, and compares the reports as one text.
TEST(SwitchEnemy, EveryKindWritesItsTableAtEachDifficultyLanguageAndAreaAndNoOther) {
    struct Case {
        double kind;
        double difficulty, lan, world;
    };
    std::vector<Case> cases;
    std::vector<double> kinds;
    // The loop includes kKinds itself, the first whole number past the table.
    for (int kind = 0; kind <= kKinds; ++kind) kinds.push_back(kind);
    // Three ways of missing the table: below it, between two kinds, and far above it.
    for (double odd : {-1.0, 2.5, 40.0}) kinds.push_back(odd);
    // Difficulty 3 and area 4 have no entries of their own, so they show that the special values
    // belong to difficulty 2 and area 5 alone.
    for (double kind : kinds)
        for (double d : {1.0, 2.0, 3.0})
            for (double lan : {0.0, 1.0})
                for (double world : {0.0, 4.0, 5.0}) cases.push_back({kind, d, lan, world});
    gentest::GeneratorRun run;
    run.body = [&](CInstance* controller) {
        // Read inside the run, because the factor is a global of the running game and the expected
        // times depend on it.
        const double qf = GetGlobal(var::qf_speed);
        const std::set<Key> all = AllKeys(qf);
        Left left;
        for (const Case& c : cases) {
            // A fresh enemy per case, so that values written by one case can't make up for a write
            // missing in the next.
            CInstance* e = MakeBare(controller, all, left);
            CInstance* s = Find(Make(controller, game::object::o_Enemy_shadow, 100, 104));
            // Ends the whole run, not just this case. The reports of the remaining cases are then
            // missing, so the comparison at the end fails.
            if (!e || !s) return run.Report("no enemy");
            // The type is set only now, after creation has run with kNoCase and its leftovers were
            // noted.
            Set(e, var::enemy_type, c.kind);
            // Replaces the id of the shadow MakeBare destroyed. It has to be in place before
            // SwitchEnemy, as Check expects kind 8 to hide this shadow too.
            Set(e, var::enemy_shadow, s->id);
            // Globals outlast a case, so all three are set each time and never inherited from the
            // case before.
            SetGlobal(var::difficulty, c.difficulty);
            SetGlobal(var::lan_number, c.lan);
            SetGlobal(var::world_number, c.world);
            script::Value r;
            // A marker that differs from the expected result of 0: if the script left its result
            // alone, the report would say 7.
            r->SetReal(7);
            script::Script(e, controller, r, game::row::SwitchEnemy);
            const std::string bad = Check(controller, e, s, c.kind, c.difficulty, c.lan, c.world, qf, all, left);
            run.Report("kind " + Num(c.kind) + " difficulty " + Num(c.difficulty) + " language " + Num(c.lan) +
                       " area " + Num(c.world) + " result " + Num(r.Real()) + ":" + (bad.empty() ? " as the table says" : bad));
            // Check has read both instances by now. Removing them keeps the hundreds of cases from
            // filling the room.
            script::BuiltinReal(controller, controller, builtin::instance_destroy, e->id);
            script::BuiltinReal(controller, controller, builtin::instance_destroy, s->id);
        }
    };
    std::string want;
    // Walks the same list in the same order as the run, so the two texts match line by line.
    for (const Case& c : cases)
        want += "kind " + Num(c.kind) + " difficulty " + Num(c.difficulty) + " language " + Num(c.lan) + " area " +
                Num(c.world) + " result 0: as the table says\n";
    EXPECT_EQ(run.Go(), want);
}

// Each enemy of the kind with a random volley delay draws its own, from the
// engine's generator, whatever the run's seed: in range, and not one value.
TEST(SwitchEnemy, TheRandomVolleyDelayIsDrawnPerEnemyWithinItsRangeAtEachDifficulty) {
    // The one kind whose `shot_delay_time` is random in the table, at both difficulties tested.
    constexpr int kRandomKind = 13;
    constexpr int kEnemies = 20;
    gentest::GeneratorRun run;
    run.body = [&](CInstance* controller) {
        const double qf = GetGlobal(var::qf_speed);
        const std::set<Key> all = AllKeys(qf);
        Left left;
        for (double d : {1.0, 2.0}) {
            SetGlobal(var::difficulty, d);
            // The bounds come from the same table reader as the other tests: 1 to 2 s at
            // difficulty 1, and 0.7 to 1.2 s at difficulty 2, both times qf.
            const Want w = Expected(kRandomKind, d, 0, qf).at({"shot_delay_time", -1});
            // Equal draws collapse into one entry, so a size of 1 after the loop means all twenty
            // enemies got the same delay.
            std::set<double> seen;
            int outside = 0;
            for (int i = 0; i < kEnemies; ++i) {
                CInstance* e = MakeBare(controller, all, left);
                CInstance* s = Find(Make(controller, game::object::o_Enemy_shadow, 100, 104));
                if (!e || !s) return run.Report("no enemy");
                Set(e, var::enemy_type, kRandomKind);
                Set(e, var::enemy_shadow, s->id);
                // The run's seeded generator starts alike for every enemy.
                script::ScriptReal(e, controller, game::row::InitiateGenerator, 7);
                // With the seed just reset, a delay taken from the run's own generator would come
                // out the same for each enemy and be reported as alike.
                script::ScriptReal(e, controller, game::row::SwitchEnemy);
                const double t = Get(e, var::shot_delay_time);
                seen.insert(t);
                if (t < w.lo || t > w.hi) ++outside;
                script::BuiltinReal(controller, controller, builtin::instance_destroy, e->id);
                script::BuiltinReal(controller, controller, builtin::instance_destroy, s->id);
            }
            // The drawn values differ from run to run, so the report holds only what must be
            // constant: how many fell outside, and whether all were the same.
            run.Report("difficulty " + Num(d) + ": outside " + Num(outside) + ", alike " + (seen.size() == 1 ? "yes" : "no"));
        }
    };
    EXPECT_EQ(run.Go(), "difficulty 1: outside 0, alike no\ndifficulty 2: outside 0, alike no\n");
}

// What a kind's state sprites are in the game data: 16 by 16, a hit in four
// frames, a death in five (a kind whose hit is its death shows five).
TEST(SwitchEnemy, EveryKindsStateSpritesAreSixteenSquareWithFourHitAndFiveDyingFrames) {
    // These names are looked up as table columns, so they must be spelled as in the headers.
    const char* poses[] = {"idle", "walk", "dead", "hit", "attack_go", "attack_nr", "attack_hit"};
    gentest::GeneratorRun run;
    run.body = [&](CInstance* controller) {
        const double qf = GetGlobal(var::qf_speed);
        for (int kind = 0; kind < kKinds; ++kind) {
            // Difficulty 1 and area 0 stand for the rest, as none of these pose columns changes
            // with either.
            const Wants w = Expected(kind, 1, 0, qf);
            std::string bad;
            for (const char* pose : poses) {
                const auto it = w.find({pose, -1});
                // Skips poses the kind doesn't write, such as `attack_hit` for most kinds, and
                // those given as -1, which name no sprite.
                if (it == w.end() || it->second.v < 0) continue;
                const double sprite = it->second.v;
                const auto size = [&](const BuiltinRefEntry& f) { return script::BuiltinReal(controller, controller, f, sprite); };
                const double frames = size(builtin::sprite_get_number);
                // Decided by the sprite and not by the pose: kind 18 uses 1879 both for `dead` and
                // for `hit`, so its hit is expected to have five frames.
                const bool dying = sprite == w.at({"dead", -1}).v;
                // For poses other than a hit or a death the expected count is the count just read,
                // so the comparison holds for any length of animation.
                const double wantFrames = dying ? 5 : std::string(pose) == "hit" ? 4 : frames;
                if (size(builtin::sprite_get_width) != 16 || size(builtin::sprite_get_height) != 16 || frames != wantFrames)
                    bad += std::string(" ") + pose + " " + Num(size(builtin::sprite_get_width)) + "x" +
                           Num(size(builtin::sprite_get_height)) + " in " + Num(frames);
            }
            run.Report("kind " + Num(kind) + ":" + (bad.empty() ? " as drawn" : bad));
        }
    };
    std::string want;
    for (int kind = 0; kind < kKinds; ++kind) want += "kind " + Num(kind) + ": as drawn\n";
    EXPECT_EQ(run.Go(), want);
}

// A language that lacks a kind's name key leaves the name undefined and the
// rest of the case as the table says.
TEST(SwitchEnemy, AMissingNameKeyLeavesTheNameUndefinedAndTheRestWritten) {
    gentest::GeneratorRun run;
    run.body = [&](CInstance* controller) {
        const double qf = GetGlobal(var::qf_speed);
        const std::set<Key> all = AllKeys(qf);
        script::Value texts, empty;
        // Keeps the real language map so that it can be put back after each kind.
        script::ReadGlobal(var::lan_map.slot, *texts);
        // A new map has no keys, so looking up any name in it gives undefined.
        script::Builtin(controller, controller, empty, builtin::ds_map_create);
        Left left;
        // Between them these cover sounds added outside the tables (kind 1) and sounds written as
        // -4 (kind 18).
        for (int kind : {1, 18}) {
            CInstance* e = MakeBare(controller, all, left);
            CInstance* s = Find(Make(controller, game::object::o_Enemy_shadow, 100, 104));
            if (!e || !s) return run.Report("no enemy");
            Set(e, var::enemy_type, kind);
            Set(e, var::enemy_shadow, s->id);
            // Plain settings, matching the arguments given to Check below: no replacements, no "b"
            // on the key and no area sprites.
            SetGlobal(var::difficulty, 1);
            SetGlobal(var::lan_number, 0);
            SetGlobal(var::world_number, 0);
            // The empty map is in place for the script call alone.
            script::WriteGlobal(var::lan_map.slot, *empty);
            script::ScriptReal(e, controller, game::row::SwitchEnemy);
            // Must come before Check, which looks the expected text up in the same global. With
            // the empty map still there it would also report " no text under" the key, and that
            // fault isn't taken out below.
            script::WriteGlobal(var::lan_map.slot, *texts);
            script::Value name;
            script::Read(e, var::show_name.slot, *name);
            // The name check itself fails without the key; everything else must hold.
            std::string bad = Check(controller, e, s, kind, 1, 0, 0, qf, all, left);
            // Built as in Check for language 0, so without the "b".
            const std::string key = "enemy_name_" + std::to_string(enemytest::kKindEntry[kind]);
            // Has to repeat Check's wording exactly, leading space included, or the expected fault
            // won't be found and removed.
            const std::string nameFault = " show_name not the text of " + key;
            const size_t at = bad.find(nameFault);
            // Takes out this one fault and nothing else, so any other deviation stays in the
            // report and fails the test.
            if (at != std::string::npos) bad.erase(at, nameFault.size());
            // The state of the name is reported separately, because the fault just removed would
            // look the same for a wrong text as for an undefined one.
            run.Report("kind " + Num(kind) + ": name " + (name->Kind() == kKindUndefined ? "undefined" : "defined") +
                       (bad.empty() ? ", the rest as the table says" : bad));
            script::BuiltinReal(controller, controller, builtin::instance_destroy, e->id);
            script::BuiltinReal(controller, controller, builtin::instance_destroy, s->id);
        }
    };
    EXPECT_EQ(run.Go(), "kind 1: name undefined, the rest as the table says\nkind 18: name undefined, the rest as the table says\n");
}

}  // namespace enemies_kinds
