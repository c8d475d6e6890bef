#!/usr/bin/env python3
"""Writes the table of hypot's arguments beside a midpoint that the CrMath
test keeps (tests/engine/code/cr_math_hypot_near_midpoints.inc): for a
double x and the doubles y nearest sqrt(x ulp(x)), x^2 + y^2 lies a hair
from (x + ulp(x)/2)^2, so the result lies within about 2^-104 of it of the
midpoint after x, on either side; x in every binade from 2^-1000 to 2^1000,
and x just below a power of two, where the next unit is twice as large.
Each result is the correctly rounded double of the exact square root,
worked out in integers. Needs nothing beyond Python."""
import math
import random
import sys
from fractions import Fraction

SHIFT = 1074  # every double is an integer times 2^-1074


def exact(v):
    """v as an integer times 2^-SHIFT."""
    n = Fraction(v) * 2**SHIFT
    assert n.denominator == 1
    return abs(n.numerator)


def correct_hypot(x, y):
    """The correctly rounded sqrt(x^2 + y^2), ties to even, for a normal result."""
    s = exact(x) ** 2 + exact(y) ** 2  # 2^-2 SHIFT units
    root = math.isqrt(s)
    e = root.bit_length() - 1 - SHIFT  # the result's binade
    shift = e - 52 + SHIFT  # one unit of it, in 2^-SHIFT units
    m = root >> shift
    # m - 1/2 <= sqrt(s) / 2^shift < m + 1/2, by 4 s against (2m +- 1)^2 4^shift
    while (2 * m + 1) ** 2 << (2 * shift) <= 4 * s:
        if (2 * m + 1) ** 2 << (2 * shift) == 4 * s and m % 2 == 0:
            break
        m += 1
    while (2 * m - 1) ** 2 << (2 * shift) > 4 * s or ((2 * m - 1) ** 2 << (2 * shift) == 4 * s and m % 2 == 1):
        m -= 1
    return math.ldexp(m, e - 52)


def arguments():
    rng = random.Random(210)
    out = []
    for e in list(range(-1000, 1001, 25)) + [-1021, -1, 0, 1, 52, 53, 1022]:
        for below_power in (False, True):
            for _ in range(2):
                if below_power:
                    x = math.ldexp(1.0 - rng.randrange(1, 64) * 2.0**-53, e + 1)
                else:
                    x = math.ldexp(1.0 + rng.randrange(1, 2**52) * 2.0**-52, e)
                unit = math.ulp(x)
                target = math.sqrt(x) * math.sqrt(unit)  # y^2 ~ x ulp(x)
                y = target
                for v in (math.nextafter(y, 0.0), y, math.nextafter(y, math.inf)):
                    out.append((x, v))
    return out


def main():
    rows = []
    for x, y in arguments():
        r = correct_hypot(x, y)
        if math.isinf(r) or r == 0.0:
            continue
        rows.append((x, y, r))
    sys.stdout.write("// Written by tools/crmath/hypot_near_midpoints.py: {x, y, the correctly rounded hypot}.\n")
    for x, y, r in rows:
        sys.stdout.write("{%s, %s, %s},\n" % (x.hex(), y.hex(), r.hex()))


main()
