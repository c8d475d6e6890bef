#!/usr/bin/env python3
"""Authors the room layouts that are not drawn by hand, checks every rule of
the table over all 160 and writes the table as C++ data.

    author_layouts.py game/layouts/LayoutRows.h

The hand-drawn layouts are read from the table as it stands and kept as they
are. Each authored layout comes from its own seeded draws, so running the
tool again gives the same table."""
import random, re, sys
from collections import deque

W, H = 28, 17

def rng(text):
    out = set()
    for part in text.split(','):
        part = part.strip()
        if part == 'all':
            return set(range(160))
        if '-' in part:
            a, b = part.split('-'); out |= set(range(int(a), int(b) + 1))
        else:
            out.add(int(part))
    return out

HOLDERS = {
    'x': rng('1-5, 8-10, 12-15, 17-45, 47-79, 81-103, 105-113, 117-119, 121-131, 133-159'),
    '+': rng('6, 11, 15, 19, 22-26, 28, 30-32, 40, 42-44, 48, 53, 78-79, 105, 109-110, 114, 116, 119-126, 129-131'),
    'z': rng('4-5, 13, 20, 22-24, 28, 32, 45, 47, 88, 103, 105, 107-108, 134, 136-138, 140-144'),
    '3': rng('3, 9-10, 15, 18, 22, 25-30, 45, 86, 89, 102-103, 105, 108-116, 134-135, 137-138, 140-141, 143-144'),
    'd': set(range(160)) - {6, 7, 16, 80, 104, 132},
    '4': rng('20-22, 30, 44, 47, 85-89, 103, 106-110, 113-114, 134, 137-138, 140, 142-143'),
    '1': rng('1-2, 4-5, 12, 15, 19, 21-22, 28, 30-32, 47, 61, 85, 89, 102-103, 105, 107, 109-113, 115, 133-137, 139-140, 143-144'),
    'c': rng('0-5, 8-15, 18-32, 44-48, 59, 74-79, 83-89, 102-103, 105-116, 119-120, 133-144, 158-159'),
    '2': rng('1, 5, 10, 12, 15, 18, 22, 28, 30-31, 46, 48, 87, 102, 105-116, 133-134, 136, 138, 140, 144'),
    'e': rng('0, 19, 31, 45, 47, 61, 88, 103, 139'),
    'i': rng('105-107, 110, 112, 114, 117-119, 124'),
    'a': rng('12, 20-21, 24, 28, 45, 48, 88, 103'),
    '5': rng('21, 25, 28, 47, 89, 102, 107-109, 113-114, 116'),
    'm': rng('106-107, 111, 114, 120, 130'),
    'k': rng('107, 110, 114-115, 117, 125, 128, 131'),
    'j': rng('108, 110, 114-115, 117, 123, 125, 128'),
    '6': rng('22, 24'),
}
CHARS = set('.0x+zh3d41c2eia5mkj6')
ENEMY = set('123456zae')
WALLS = set('ijkm')

AREA = {}
KIND = {}
locked = [
    [2, 4, 8, 10, 11, 12, 13, 14, 15, 18, 19, 31, 32, 17, 36, 48, 49],
    [0, 1, 3, 9, 20, 21, 27, 37, 38, 33, 34, 35, 45, 46, 47, 50, 62, 63, 64, 65, 66, 67],
    [5, 22, 23, 24, 25, 26, 28, 29, 30, 39, 40, 41, 42, 43, 44, 51, 68, 69, 70, 71, 72, 73],
    list(range(85, 104)), list(range(105, 117)) + list(range(121, 132)), list(range(133, 156))]
secret = [[52, 53, 58, 59, 74, 75], [54, 55, 76, 77], [56, 57, 60, 78, 79], [81, 82, 83, 84],
          [117, 118, 119, 120], [156, 157, 158, 159]]
boss = [6, 7, 16, 80, 104, 132]
for a in range(6):
    for n in locked[a]: AREA[n] = a; KIND[n] = 'locked'
    for n in secret[a]: AREA[n] = a; KIND[n] = 'secret'
    AREA[boss[a]] = a; KIND[boss[a]] = 'boss'
AREA[61] = 0; KIND[61] = 'tutorial'
assert sorted(AREA) == list(range(160))
CONDITIONAL = rng('33-35, 62-67, 41-43, 68-73, 93-101, 121-129')
DIGITS = {0: '123', 1: '12345', 2: '123456', 3: '12345', 4: '12345', 5: '1234'}
TWO_CHESTS = {5, 9, 21}
COMBINATION = {17, 36, 37, 38, 39, 40, 90, 91, 130, 131, 145, 146}

def cell(x, y):  # room pixel -> (position, row)
    return ((x - 32) // 16, (y - 32) // 16)

# Cells that objects of the per-map extras stand on: they must be plain floor.
OBJECTS = {
    33: [(192, 100)], 34: [(192, 116)], 35: [(356, 132)], 41: [(208, 180)], 42: [(304, 116)], 43: [(224, 116)],
    62: [(176, 100)], 63: [(368, 84)], 64: [(192, 116)], 65: [(384, 68)], 66: [(352, 100)], 67: [(400, 196)],
    68: [(400, 84)], 69: [(256, 132)], 70: [(128, 84)], 71: [(224, 100)], 72: [(256, 116)], 73: [(400, 180)],
    93: [(144, 100)], 94: [(352, 212)], 95: [(144, 116)], 96: [(240, 116)], 97: [(288, 164)], 98: [(224, 148)],
    99: [(160, 148)], 100: [(256, 180)], 101: [(208, 196)], 121: [(192, 196)], 122: [(304, 196)],
    123: [(384, 148)], 124: [(112, 132)], 125: [(336, 196)], 126: [(192, 212)], 127: [(368, 228)],
    128: [(208, 148)], 129: [(272, 132)], 147: [(144, 196)], 148: [(272, 180)], 149: [(272, 148)],
    150: [(208, 212)], 151: [(384, 84)], 152: [(352, 212)], 153: [(128, 180)], 154: [(176, 116)],
    155: [(176, 212)],
    49: [(376, 168)], 50: [(227, 152)], 51: [(408, 216)], 92: [(416, 192)],
    52: [(262, 172)], 53: [(152, 208)], 54: [(136, 104)], 55: [(296, 168)], 56: [(392, 216)], 57: [(344, 168)],
    81: [(144, 144)], 82: [(272, 160)], 117: [(88, 184)], 118: [(160, 184)], 156: [(256, 172)], 157: [(256, 116)],
    8: [(247, 105), (241, 117), (264, 105), (262, 120)], 9: [(264, 175), (264, 184)],
    14: [(312, 182), (328, 175), (324, 184), (321, 181)], 58: [(288, 176)],
    59: [(352, 176), (352, 186), (240, 160), (257, 192), (280, 138), (290, 145), (387, 162), (392, 175)],
    60: [(280, 168), (200, 227), (200, 226), (200, 152), (232, 200), (376, 200)],
}
for n in COMBINATION: OBJECTS.setdefault(n, []).append((272, 209))

def n4(x, y):
    return ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1))

def inner(x, y):
    return 2 <= x <= 27 and 1 <= y <= 15

class Grid:
    def __init__(self):
        self.g = [['.'] * (W + 1) for _ in range(H)]  # positions 1..28
    def get(self, x, y):
        if 1 <= x <= W and 0 <= y < H: return self.g[y][x]
        return '.'
    def set(self, x, y, c):
        assert 1 <= x <= W and 0 <= y < H
        self.g[y][x] = c
    def rows(self):
        return [''.join(self.g[y][1:]) for y in range(H)]
    def cells(self, pred):
        return [(x, y) for y in range(H) for x in range(1, W + 1) if pred(self.g[y][x])]

def regions(rows, passable):
    seen = set(); count = 0
    for y in range(H):
        for x in range(1, W + 1):
            if (x, y) in seen or not passable(rows[y][x - 1]): continue
            count += 1
            q = deque([(x, y)]); seen.add((x, y))
            while q:
                cx, cy = q.popleft()
                for nx, ny in n4(cx, cy):
                    if 1 <= nx <= W and 0 <= ny < H and (nx, ny) not in seen and passable(rows[ny][nx - 1]):
                        seen.add((nx, ny)); q.append((nx, ny))
    return count

def walkable_from_hatch(rows, area):
    """Every cell a player must reach (floor, enemies, chests, the door's
    foot) is reached from the hatch without crossing solid cells."""
    def solid(c):
        return c == '.' or c in WALLS or c == 'd' or (c == '+' and area == 4)
    hx = hy = None
    for y in range(H):
        for x in range(1, W + 1):
            if rows[y][x - 1] == 'h': hx, hy = x, y
    seen = {(hx, hy)}; q = deque([(hx, hy)])
    while q:
        cx, cy = q.popleft()
        for nx, ny in n4(cx, cy):
            if 1 <= nx <= W and 0 <= ny < H and (nx, ny) not in seen and not solid(rows[ny][nx - 1]):
                seen.add((nx, ny)); q.append((nx, ny))
    need = [(x, y) for y in range(H) for x in range(1, W + 1) if rows[y][x - 1] in '0hc123456zae']
    return all(p in seen for p in need)

def author(n, salt=0):
    r = random.Random(7919 * n + 17 + 1000003 * salt)
    area, kind = AREA[n], KIND[n]
    holds = {c for c, s in HOLDERS.items() if n in s}
    g = Grid()
    reserved = set()
    # The room: overlapping rectangles, each touching what is there.
    lo, hi = (85, 170) if kind == 'secret' else (130, 300)
    target = r.randint(lo, hi)
    rects = 0
    while True:
        w = r.randint(4, 13); h = r.randint(3, 8)
        x0 = r.randint(2, 27 - w + 1); y0 = r.randint(2, 15 - h + 1)
        cells = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]
        filled = g.cells(lambda c: c != '.')
        if filled and not any(g.get(x, y) != '.' for x, y in cells):
            continue
        new = sum(1 for x, y in cells if g.get(x, y) == '.')
        if filled and len(filled) + new > hi:
            continue
        for x, y in cells: g.set(x, y, '0')
        rects += 1
        if len(g.cells(lambda c: c != '.')) >= target and rects >= 2: break
    # Round a few corners off so rooms are not all boxes.
    for x, y in g.cells(lambda c: c == '0'):
        out = sum(1 for nx, ny in n4(x, y) if g.get(nx, ny) == '.')
        if out >= 2 and r.random() < 0.35: g.set(x, y, '.')
    def connected():
        return regions(g.rows(), lambda c: c != '.') == 1
    # Keep one region (rounding may cut a corner off).
    if not connected():
        keep = max(components(g), key=len)
        for x, y in g.cells(lambda c: c != '.'):
            if (x, y) not in keep: g.set(x, y, '.')
    if n == 20:  # two islands apart from the room
        for _ in range(2):
            for _try in range(200):
                w, h = r.randint(2, 4), r.randint(2, 3)
                x0, y0 = r.randint(2, 27 - w + 1), r.randint(2, 15 - h + 1)
                ring = [(x, y) for y in range(y0 - 1, y0 + h + 1) for x in range(x0 - 1, x0 + w + 1)]
                if all(g.get(x, y) == '.' for x, y in ring):
                    for y in range(y0, y0 + h):
                        for x in range(x0, x0 + w): g.set(x, y, 'x'); reserved.add((x, y))
                    break
            else:
                return None
    # Cells the per-map extras stand on, joined to the room.
    for px, py in OBJECTS.get(n, []):
        x, y = cell(px, py)
        for cx, cy in [(x, y)] + list(n4(x, y)):
            if inner(cx, cy) and cy <= 14: g.set(cx, cy, '0'); reserved.add((cx, cy))
        join(g, (x, y))
    if n in COMBINATION:
        first = 10 if n == 131 else 11
        for x in range(first - 1, 20):
            for y in (5, 6, 7):
                g.set(x, y, '0')
        for x in range(first, 19):
            g.set(x, 6, 'x'); reserved.add((x, 6))
        for x in range(first - 1, 20):
            reserved.add((x, 5)); reserved.add((x, 7))
    # The door: on the top edge of a floor column, the floor right below it.
    door = None
    if n == 127:
        g.set(22, 1, '0'); join(g, (22, 1))
        door = (22, 0)
    else:
        options = []
        for x in range(3, 27):
            col = [y for y in range(H) if g.get(x, y) != '.']
            if not col: continue
            top = min(col)
            if top >= (3 if n == 31 else 2) and g.get(x, top) == '0' and (x, top) not in reserved:
                options.append((x, top - 1))
        # A door with open air on both sides reads as a way out of the room.
        clear = [(x, y) for x, y in options if g.get(x - 1, y) == '.' and g.get(x + 1, y) == '.']
        door = r.choice(clear or options)
    g.set(door[0], door[1], 'd')
    if n == 31:  # a trap right above the door
        g.set(door[0], door[1] - 1, '+')
    reserved |= {door, (door[0], door[1] + 1)}
    # The hatch: its eight neighbours plain floor, far from the door.
    spots = []
    for x, y in g.cells(lambda c: c == '0'):
        block = [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
        if all(g.get(a, b) == '0' and (a, b) not in reserved for a, b in block):
            spots.append(((x - door[0]) ** 2 + (y - door[1]) ** 2, (x, y), block))
    if not spots:
        return None
    spots.sort(reverse=True)
    _, hatch, block = r.choice(spots[:max(1, len(spots) // 4)])
    g.set(hatch[0], hatch[1], 'h')
    reserved |= set(block)
    if n == 26:  # the chest stands right above the hatch
        g.set(hatch[0], hatch[1] - 1, 'c')
    free = lambda: [p for p in g.cells(lambda c: c == '0') if p not in reserved]
    # Dirt: clusters of "x", most on the room's rim.
    if 'x' in holds:
        for _ in range(r.randint(3, 7)):
            seeds = [p for p in free() if any(g.get(a, b) == '.' for a, b in n4(*p))] or free()
            x, y = r.choice(seeds)
            for _ in range(r.randint(4, 16)):
                if (x, y) not in reserved and g.get(x, y) == '0': g.set(x, y, 'x')
                x, y = r.choice([(a, b) for a, b in n4(x, y) if g.get(a, b) in '0x'] or [(x, y)])
    # "+" blocks: traps, spores or solid cells by area; they must leave the room one piece to walk.
    if '+' in holds:
        for _ in range(r.randint(2, 5)):
            x, y = r.choice(free())
            w, h = r.randint(1, 4), r.randint(1, 3)
            placed = []
            for cy in range(y, y + h):
                for cx in range(x, x + w):
                    if g.get(cx, cy) == '0' and (cx, cy) not in reserved:
                        g.set(cx, cy, '+'); placed.append((cx, cy))
            if area == 4 and not walkable_from_hatch(g.rows(), area):
                for cx, cy in placed: g.set(cx, cy, '0')
    # Chests.
    if 'c' in holds and n != 26:
        for _ in range(2 if n in TWO_CHESTS else 1):
            p = r.choice(free()); g.set(p[0], p[1], 'c'); reserved.add(p)
    # Enemies.
    for ch in '123456zae':
        if ch not in holds: continue
        assert ch not in '123456' or ch in DIGITS[area], (n, ch)
        count = {'z': r.randint(2, 8), 'e': r.randint(1, 4), 'a': r.randint(1, 4)}.get(ch, r.randint(1, 5))
        for _ in range(count):
            p = r.choice(free()); g.set(p[0], p[1], ch); reserved.add(p)
    # Boulder walls of the dungeon: against the floor on the side their name faces.
    for ch, (dx, dy) in (('i', (0, 1)), ('m', (0, -1)), ('j', (1, 0)), ('k', (-1, 0))):
        if ch not in holds: continue
        options = [(x, y) for y in range(1, 16) for x in range(2, 28)
                   if g.get(x, y) == '.' and g.get(x + dx, y + dy) in '0x' and (x, y + 1) != door
                   and (x, y) != (door[0], door[1] - 1)]
        r.shuffle(options)
        for p in options[:r.randint(1, 4)]: g.set(p[0], p[1], ch)
    return g.rows()

def components(g):
    rows = g.rows(); seen = set(); out = []
    for y in range(H):
        for x in range(1, W + 1):
            if (x, y) in seen or rows[y][x - 1] == '.': continue
            comp = set(); q = deque([(x, y)]); seen.add((x, y))
            while q:
                cx, cy = q.popleft(); comp.add((cx, cy))
                for nx, ny in n4(cx, cy):
                    if 1 <= nx <= W and 0 <= ny < H and (nx, ny) not in seen and rows[ny][nx - 1] != '.':
                        seen.add((nx, ny)); q.append((nx, ny))
            out.append(comp)
    return out

def join(g, start):
    """A corridor of floor from start to the nearest other part of the room."""
    comps = components(g)
    mine = next(c for c in comps if start in c)
    if len(comps) == 1: return
    prev = {start: None}; q = deque([start]); end = None
    while q:
        p = q.popleft()
        if g.get(*p) != '.' and p not in mine:
            end = p; break
        for nb in n4(*p):
            if inner(*nb) and nb not in prev and (nb in mine or True):
                prev[nb] = p; q.append(nb)
    while end is not None:
        if g.get(*end) == '.': g.set(end[0], end[1], '0')
        end = prev[end]
    if len(components(g)) > 1: join(g, start)

def boss_rows(widths, top, hatch, plus=None):
    rows = [['.'] * W for _ in range(H)]
    for i, w in enumerate(widths):
        y = top + i
        for p in range(15 - w // 2, 15 + w // 2):
            rows[y][p - 1] = '0'
    rows[hatch[1]][hatch[0] - 1] = 'h'
    return [''.join(row) for row in rows]

def author_boss(n):
    if n == 7:  # an octagon with a notch at each side
        widths = [14, 18, 22, 22, 22, 20, 20, 22, 22, 22, 18, 14]
        return boss_rows(widths, 4, (15, 14))
    if n == 16:
        return boss_rows([6, 8, 10, 12, 12, 12, 12, 12, 12, 10, 8, 6], 4, (15, 14))
    if n == 80:
        return boss_rows([8, 10, 12, 14, 14, 14, 14, 14, 14, 12, 10, 8], 4, (15, 14))
    if n == 104:
        return boss_rows([24] * 12, 4, (15, 13))
    if n == 132:
        return boss_rows([24] + [26] * 10 + [24], 4, (15, 13))

def variants(rows):
    lr = [row[::-1] for row in rows]
    tb = rows[::-1]
    return [lr, tb, [row[::-1] for row in tb]]

def check_layout(n, rows):
    problems = []
    def bad(n, text): problems.append('%d: %s' % (n, text))
    area = AREA[n]; kind = KIND[n]
    if True:
        if len(rows) != 17 or any(len(row) != 28 for row in rows): bad(n, 'size'); return problems
        text = ''.join(rows)
        if set(text) - CHARS: bad(n, 'characters %s' % (set(text) - CHARS))
        if rows[16] != '.' * 28: bad(n, 'row 16')
        if any(row[0] != '.' or row[27] != '.' for row in rows): bad(n, 'side border')
        top = rows[0]
        if n == 127: ok = top == '.' * 21 + 'd' + '.' * 6
        elif n == 128: ok = top == '....d' + '.' * 23
        else: ok = top == '.' * 28
        if not ok: bad(n, 'row 0')
        at = lambda x, y: rows[y][x - 1] if 1 <= x <= 28 and 0 <= y < 17 else '.'
        hs = [(x, y) for y in range(17) for x in range(1, 29) if at(x, y) == 'h']
        if len(hs) != 1: bad(n, 'hatch count')
        else:
            hx, hy = hs[0]
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    if (dx, dy) == (0, 0): continue
                    want = 'c' if (n == 26 and (dx, dy) == (0, -1)) else '0'
                    if at(hx + dx, hy + dy) != want: bad(n, 'hatch ring')
        ds = [(x, y) for y in range(17) for x in range(1, 29) if at(x, y) == 'd']
        if (len(ds) == 1) != (n in HOLDERS['d']) or len(ds) > 1: bad(n, 'door count')
        for x, y in ds:
            if at(x, y + 1) != '0': bad(n, 'below door')
            above = '+' if n == 31 else '.'
            if y > 0 and at(x, y - 1) != above: bad(n, 'above door')
            if y == 0 and n not in (127, 128): bad(n, 'door in row 0')
        if text.count('c') > 2: bad(n, 'chests')
        for ch, holders in HOLDERS.items():
            if (ch in text) != (n in holders): bad(n, 'holder of %s' % ch)
        if (text.count('c') == 2) != (n in TWO_CHESTS): bad(n, 'two chests')
        comps = regions(rows if False else [r for r in rows], lambda c: c != '.')
        if comps != (3 if n == 20 else 1): bad(n, 'regions %d' % comps)
        enemies = set(text) & ENEMY
        if n in CONDITIONAL and (enemies or 'c' in text): bad(n, 'conditional holds enemies or chest')
        if kind == 'secret' and enemies: bad(n, 'secret with enemies')
        if kind == 'locked':
            solid = sum(1 for c in text if c != '.')
            if not 85 <= solid <= 344: bad(n, 'size %d' % solid)
        for d in set(text) & set('123456'):
            if d not in DIGITS[area] and n != 61: bad(n, 'digit %s in area %d' % (d, area))
        if kind == 'boss':
            if set(text) - set('.0h+'): bad(n, 'boss characters')
            sym = [''.join('.' if c == '.' else '0' for c in row) for row in rows[:16]]
            body = [row for row in sym]
            ys = [y for y in range(16) if set(body[y]) != {'.'}]
            mirrored_lr = [row[::-1] for row in body]
            if mirrored_lr != body: bad(n, 'boss not symmetric left-right')
            span = body[ys[0]:ys[-1] + 1]
            if span != span[::-1]: bad(n, 'boss not symmetric top-bottom')
        if not walkable_from_hatch(rows, area): bad(n, 'not walkable from the hatch')
        for px, py in OBJECTS.get(n, []):
            x, y = cell(px, py)
            if at(x, y) not in '0': bad(n, 'object cell (%d, %d) is %r' % (x, y, at(x, y)))
        if n in COMBINATION:
            first = 10 if n == 131 else 11
            if rows[6][first - 1:18] != 'x' * (19 - first) or rows[6][first - 2] == 'x' or rows[6][18] == 'x':
                bad(n, 'combination wall')
        if n == 104 and hs != [(15, 13)]: bad(n, 'hatch')
    return problems

def check_table(table):
    problems = []
    seen = {}
    for n in range(160):
        problems += check_layout(n, table[n])
        key = tuple(table[n])
        if key in seen: problems.append('%d: equals %d' % (n, seen[key]))
        seen[key] = n
    for n in range(160):
        for v in variants(table[n]):
            if tuple(v) in seen: problems.append('%d: mirror equals %d' % (n, seen[tuple(v)]))
    return problems

DRAWN = (0, 1, 6, 19, 22, 61, 74, 88, 114, 128, 142)

def read_drawn(path):
    text = open(path).read()
    out = {}
    for m in re.finditer(r'// (\d+): [^\n]*\n    \{\n((?:        "[^"]*",\n){17})', text):
        n = int(m.group(1))
        if n in DRAWN:
            out[n] = re.findall(r'"([^"]*)"', m.group(2))
    assert sorted(out) == sorted(DRAWN), sorted(out)
    return out

def main():
    printed = read_drawn(sys.argv[1])
    table = {}
    for n in range(160):
        if n in printed: table[n] = printed[n]; continue
        if KIND[n] == 'boss': table[n] = author_boss(n); continue
        for salt in range(300):
            rows = author(n, salt)
            if rows is not None and not check_layout(n, rows): break
        else:
            raise SystemExit('no layout %d: %s' % (n, check_layout(n, rows) if rows else 'none'))
        table[n] = rows
    problems = check_table(table)
    for p in problems: print(p)
    if problems: raise SystemExit('problems: %d' % len(problems))
    emit(table, sys.argv[1])

KIND_TEXT = {'locked': 'locked level', 'secret': 'secret level', 'boss': 'boss level', 'tutorial': 'tutorial level'}

def emit(table, path):
    out = ['// The rows of the 160 room layouts, row 0 at the top, position 1 at the',
           '// left. Written by tools/layout_table/author_layouts.py, which also checks',
           '// the rules every layout keeps; the hand-drawn layouts stand in it as drawn.',
           '#pragma once', '', 'namespace layouts {', '',
           'inline constexpr int kLayoutCount = 160;', 'inline constexpr int kLayoutRowCount = 17;', '',
           'inline constexpr const char* kLayoutRows[kLayoutCount][kLayoutRowCount] = {']
    for n in range(160):
        where = 'any area' if n == 61 else 'area %d' % AREA[n]
        out.append('    // %d: %s, %s' % (n, KIND_TEXT[KIND[n]], where))
        out.append('    {')
        for row in table[n]:
            out.append('        "%s",' % row)
        out.append('    },')
    out += ['};', '', '}  // namespace layouts', '']
    open(path, 'w').write('\n'.join(out))

if __name__ == '__main__':
    main()
