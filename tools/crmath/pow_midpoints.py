#!/usr/bin/env python3
"""Writes the table of pow's arguments beside midpoints that the CrMath test
keeps (tests/engine/code/cr_math_pow_near_midpoints.inc): x a simple number a
few units off (x = 2^(4k) (1 +- n units)), a 27-bit x whose square is a
midpoint, and an x whose square lies just beside one, raised to small powers;
each result the correctly rounded double of a 600-bit computation, checked
again at 1,200 bits. Needs Python's mpmath (Debian's python3-mpmath)."""
import sys
import mpmath

YS = [2.0, 0.5, -0.5, 1.5, 2.5, 0.25, -0.25, 0.75, 1.25, 3.5, -1.5]


def correct(x, y, prec):
    mpmath.mp.prec = prec
    v = mpmath.power(mpmath.mpf(x), mpmath.mpf(y))
    return float(v)  # rounds to nearest, ties to even


def arguments():
    out = []
    for k in (-1, 0, 2):
        for n in range(1, 9):
            for sign in (1, -1):
                unit = 2.0 ** -52 if sign > 0 else 2.0 ** -53
                x = (1.0 + sign * n * unit) * 2.0 ** (4 * k)
                for y in YS:
                    out.append((x, y))
    # 27-bit numbers: their squares are midpoints (or doubles).
    for a in range((1 << 26) + 1, (1 << 26) + 120, 6):
        for e in (-26, 0):
            out.append((a * 2.0 ** e, 2.0))
    # x = the double nearest sqrt(M) for a midpoint M: x^2 lies just beside it.
    for m in range((1 << 53) + 1, (1 << 53) + 400, 10):
        mpmath.mp.prec = 200
        x = float(mpmath.sqrt(mpmath.mpf(m) * 2 ** -52))
        out.append((x, 2.0))
        out.append((x * x, 0.5))
    out += [(float.fromhex("0x1.4000000000001p+0"), 2.0), (float.fromhex("0x1.0000000000003p+2"), 0.5),
            (sys.float_info.max, 0.5)]
    return out


def main():
    rows = []
    seen = set()
    for x, y in arguments():
        if (x, y) in seen:
            continue
        seen.add((x, y))
        r = correct(x, y, 600)
        if r != correct(x, y, 1200):
            raise SystemExit("undecided at 600 bits: %r %r" % (x, y))
        rows.append((x, y, r))
    sys.stdout.write("// Written by tools/crmath/pow_midpoints.py: {x, y, the correctly rounded x^y}.\n")
    for x, y, r in rows:
        sys.stdout.write("{%s, %s, %s},\n" % (x.hex(), y.hex(), r.hex()))


main()
