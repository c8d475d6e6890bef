#!/usr/bin/env python3
"""Writes the table of sine, cosine and tangent arguments beside large
multiples of pi and of pi/2 that the CrMath test keeps
(tests/engine/code/cr_math_trig_near_multiples.inc): the doubles nearest
k pi (sine and tangent) and nearest k pi/2 for an odd k (cosine), where the
result is tiny and an error of the reduction that is small beside pi/2 is
large beside the result. Below 2^19 pi/2 every multiple is tried and the
nearest ones kept; beyond, in binades up to 2^1023, the multiples the
continued fraction of pi over the binade's unit gives. Each result is the
correctly rounded double of a computation in some hundred bits more than
the argument's binade, checked again in twice as many. Needs Python's
mpmath (Debian's python3-mpmath)."""
import math
import sys

import mpmath

# Below this the engine reduces by Cody and Waite's parts of pi/2; from it on
# by the bits of 2/pi.
SPLIT = float.fromhex("0x1.921fb54442d18p+19")
NEAREST = 256  # kept per family below SPLIT
BINADES = [20, 21, 22, 24, 27, 30, 33, 36, 40, 44, 47, 50, 52, 53, 56, 60, 64, 70, 80, 96, 100, 128, 160, 200,
           256, 300, 384, 400, 500, 512, 600, 640, 700, 768, 800, 900, 960, 1000, 1020, 1023]
PER_BINADE = 2  # kept per family and binade beyond SPLIT


def scaled_pi(bits):
    """floor(pi 2^bits)."""
    mpmath.mp.prec = bits + 64
    return int(mpmath.floor(mpmath.pi * mpmath.mpf(2) ** bits))


def nearest_double(k, half, scale, p):
    """The double nearest k pi (k pi/2 when half), and its distance in units
    of 2^-scale, for pi 2^scale ~ p."""
    x = k * p if not half else k * p // 2  # the multiple, 2^scale times
    e = x.bit_length() - 1 - scale  # its binade
    unit_shift = e - 52 + scale  # one unit of the binade, 2^unit_shift in scaled terms
    m = (x + (1 << (unit_shift - 1))) >> unit_shift
    r = (m << unit_shift) - x
    return m, e - 52, r


def convergents(num, den):
    """The denominators of num/den's convergents, in order."""
    num, den = den, num % den  # past the integer part, whose denominator is 1
    q_prev, q = 0, 1
    out = [q]
    while den:
        a = num // den
        num, den = den, num - a * den
        q_prev, q = q, a * q + q_prev
        out.append(q)
    return out


def huge_candidates(e, half):
    """Multiples k of pi (odd k of pi/2 when half) whose doubles in the binade
    [2^e, 2^(e+1)) lie nearest them: combinations of consecutive convergent
    denominators of the multiple's ratio to the binade's unit."""
    scale = e + 400
    p = scaled_pi(scale)
    step = p // 2 if half else p  # the multiple's size, 2^scale times
    lo = -(-(1 << (e + scale)) // step)
    hi = ((1 << (e + 1 + scale)) - 1) // step
    unit = 1 << (e - 52 + scale)
    qs = convergents(step, unit)
    found = {}
    # The convergents just below the binade's multiples: their combinations
    # there come nearest.
    pairs = [(a, b) for a, b in zip([0] + qs, qs) if b <= hi][-6:]
    for a, b in pairs:
        for s in range(-3, 4):
            base = s * a
            # Both ends of the range: the largest t come nearest the next
            # convergent, the smallest are the fewest multiples of b.
            t0 = max(1, -(-(lo - base) // b))
            t1 = (hi - base) // b
            for t in sorted(set(range(t0, min(t0 + 200, t1 + 1))) | set(range(max(t0, t1 - 200), t1 + 1))):
                k = t * b + base
                if k < lo or k > hi or (half and k % 2 == 0):
                    continue
                m, exp, r = nearest_double(k, half, scale, p)
                found[k] = (abs(r), m, exp)
    best = sorted(found.values())[:PER_BINADE]
    return [m * 2.0 ** exp for _, m, exp in best]


def small_candidates(half):
    """The doubles nearest k pi (odd k pi/2 when half) below SPLIT, nearest
    for their k first."""
    scale = 200
    p = scaled_pi(scale)
    out = []
    k = 1
    while True:
        m, exp, r = nearest_double(k, half, scale, p)
        x = m * 2.0 ** exp
        if x >= SPLIT:
            break
        if x > 1.0:
            # Nearest for its size first: the reduction's error grows with k.
            out.append((abs(r) / k, x))
        k += 2 if half else 1
    out.sort()
    # x and 2x are both nearest doubles where 2x's multiple is twice x's: a
    # mantissa at most twice, in two binades.
    kept, mantissas = [], {}
    for _, x in out:
        mantissa = math.frexp(x)[0]
        if mantissas.get(mantissa, 0) < 2:
            mantissas[mantissa] = mantissas.get(mantissa, 0) + 1
            kept.append(x)
        if len(kept) == NEAREST:
            break
    return kept


def correct(name, x, prec):
    mpmath.mp.prec = prec
    v = {"sin": mpmath.sin, "cos": mpmath.cos, "tan": mpmath.tan}[name](mpmath.mpf(x))
    return float(v)  # rounds to nearest, ties to even


def main():
    rows = []
    for name, half in (("sin", False), ("cos", True), ("tan", False)):
        xs = small_candidates(half)
        for e in BINADES:
            xs += huge_candidates(e, half)
        for i, x in enumerate(xs):
            x = -x if i % 2 else x
            e = max(0, math.frexp(x)[1])
            r = correct(name, x, e + 400)
            if r != correct(name, x, 2 * e + 800):
                raise SystemExit("undecided: %s(%s)" % (name, x.hex()))
            rows.append((name, x, r))
    sys.stdout.write("// Written by tools/crmath/trig_near_multiples.py: {function, x, its correctly rounded value}.\n")
    for name, x, r in rows:
        sys.stdout.write('{"%s", %s, %s},\n' % (name, x.hex(), r.hex()))


main()
