#!/usr/bin/env python3
"""Draws the ribbon's theme pictures (three sets: BLACK, BLUE, SILVER) as PNG files.

Run from this folder: python3 make_pictures.py
It rewrites BLACK/*.png, BLUE/*.png, SILVER/*.png and mgribbon_themes.qrc. Only the Python
standard library is used; every pixel is computed here.

Where the pieces sit on the ribbon (pixels): the background bar's rows 26..141 are visible
(rows 0..25 lie above the control); tabs cover rows 26..49 of the bar (ribbon y 0..23), the
group frames rows 50..138 (ribbon y 24..112). The pieces are opaque except for the button
edges and the small arrows, so their corners repeat the bar's colour of the same row.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------- raster helpers
class Img:
    def __init__(self, w, h, fill=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3:
                c = (c[0], c[1], c[2], 255)
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def save(self, path):
        raw = b''.join(b'\x00' + bytes(v for p in row for v in p) for row in self.px)

        def chunk(tag, data):
            c = struct.pack('>I', len(data)) + tag + data
            return c + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

        png = b'\x89PNG\r\n\x1a\n'
        png += chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(raw, 9))
        png += chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def grad(a, b, i, n):
    return mix(a, b, i / max(1, n - 1))


# ---------------------------------------------------------------- palettes
THEMES = {
    'BLUE': dict(
        back=(142, 176, 218),
        title=((207, 225, 250), (186, 210, 242)), title_line=(134, 166, 207),
        tabband=((191, 215, 246), (166, 197, 236)), bandline=(141, 178, 227),
        area=((222, 234, 248), (193, 214, 240)),
        body=((242, 247, 253), (216, 230, 247)), caption=(196, 218, 242), border=(151, 185, 229),
        body_on=((252, 253, 255), (230, 240, 251)), caption_on=(216, 232, 250), border_on=(96, 142, 212),
        tab=((252, 253, 255), (222, 234, 248)), tab_border=(141, 178, 227),
        tab_over=((214, 230, 250), (196, 216, 244)), glow=(255, 214, 128),
        glyph=(62, 106, 184), glip_fill=(21, 66, 139),
        bg_light=((250, 252, 255), (214, 228, 246)),
    ),
    'BLACK': dict(
        back=(70, 70, 70),
        title=((92, 92, 92), (72, 72, 72)), title_line=(40, 40, 40),
        tabband=((66, 66, 66), (48, 48, 48)), bandline=(30, 30, 30),
        area=((226, 228, 231), (188, 191, 196)),
        body=((245, 246, 247), (221, 223, 227)), caption=(98, 98, 100), border=(140, 142, 146),
        body_on=((253, 253, 253), (234, 236, 239)), caption_on=(120, 120, 124), border_on=(110, 112, 118),
        tab=((250, 250, 251), (226, 228, 231)), tab_border=(30, 30, 30),
        tab_over=((104, 104, 104), (84, 84, 84)), glow=(255, 196, 96),
        glyph=(255, 255, 255), glip_fill=(60, 60, 60),
        bg_light=((236, 236, 238), (150, 150, 152)),
    ),
    'SILVER': dict(
        back=(208, 212, 221),
        title=((236, 238, 243), (220, 223, 231)), title_line=(176, 181, 193),
        tabband=((226, 229, 236), (208, 212, 221)), bandline=(168, 174, 188),
        area=((240, 241, 245), (214, 218, 227)),
        body=((251, 251, 252), (230, 232, 238)), caption=(207, 211, 221), border=(170, 176, 190),
        body_on=((255, 255, 255), (240, 242, 246)), caption_on=(222, 225, 233), border_on=(140, 147, 164),
        tab=((253, 253, 254), (240, 241, 245)), tab_border=(168, 174, 188),
        tab_over=((240, 242, 247), (226, 229, 237)), glow=(255, 214, 128),
        glyph=(92, 98, 106), glip_fill=(60, 60, 60),
        bg_light=None,
    ),
}

BAR_H = 142


def bar_colour(T, row):
    """Colour of the background bar in one row (0..141)."""
    if row < 25:
        return grad(T['title'][0], T['title'][1], row, 25)
    if row == 25:
        return T['title_line']
    if row < 49:
        return grad(T['tabband'][0], T['tabband'][1], row - 26, 23)
    if row == 49:
        return T['bandline']
    return grad(T['area'][0], T['area'][1], row - 50, 92)


# ---------------------------------------------------------------- background bar (101-103)
def barra(T, w):
    im = Img(w, BAR_H)
    for y in range(BAR_H):
        for x in range(w):
            im.put(x, y, bar_colour(T, y))
    return im


def barra_end(T, left):
    """End piece of the bar: the group area gets a rounded edge with a border line."""
    w = 7
    im = barra(T, w)
    outer = lambda y: grad(T['tabband'][1], T['back'], y - 50, 92)
    edge = {50: 5, 51: 4, 52: 3, 139: 3, 140: 4, 141: 5}  # column of the border line near the corners
    for y in range(50, BAR_H):
        col = edge.get(y, 3)
        for x in range(w):
            xx = x if left else w - 1 - x
            if xx < col:
                im.put(x, y, outer(y))
            elif xx == col:
                im.put(x, y, T['border'])
    return im


# ---------------------------------------------------------------- group frame (121-126)
FRAME_H = 89
CAPTION_ROWS = range(67, 87)


def frame_column(T, y, lit):
    body = T['body_on'] if lit else T['body']
    cap = T['caption_on'] if lit else T['caption']
    border = T['border_on'] if lit else T['border']
    if y == 0 or y == 87:
        return border
    if y == 88:
        return bar_colour(T, 50 + y)
    if y in CAPTION_ROWS:
        return cap
    return grad(body[0], body[1], y - 1, 66)


def frame_piece(T, kind, lit, width):
    """kind: 'left' (gap, border, body), 'center' (body), 'right' (body, border, gap)."""
    border = T['border_on'] if lit else T['border']
    im = Img(width, FRAME_H)
    for y in range(FRAME_H):
        inner = frame_column(T, y, lit)
        gap = bar_colour(T, 50 + y)
        for x in range(width):
            if kind == 'center':
                c = inner
            else:
                xx = x if kind == 'left' else width - 1 - x
                gap_cols = 1 if kind == 'left' else 2
                if xx < gap_cols:
                    c = gap
                elif xx == gap_cols:
                    c = border if y < 88 else gap
                else:
                    c = inner
                # rounded corners: the corner pixel itself shows the gap, its neighbours blend
                if y in (0, 87) and xx == gap_cols:
                    c = gap
                elif y in (0, 87) and xx == gap_cols + 1:
                    c = mix(border, gap, 0.5)
                elif y in (1, 86) and xx == gap_cols:
                    c = mix(border, gap, 0.5)
            im.put(x, y, c)
    return im


# ---------------------------------------------------------------- launcher corner (118-120)
def launcher(T, look):
    im = Img(15, 14)
    field = {'plain': T['caption'], 'on': mix(T['caption_on'], (255, 255, 255), 0.35),
             'over': (255, 232, 150)}[look]
    ink = T['glyph'] if look != 'over' else (120, 80, 20)
    for y in range(14):
        for x in range(15):
            im.put(x, y, field)
    if look == 'over':
        for x in range(15):
            im.put(x, 0, (214, 170, 80)); im.put(x, 13, (214, 170, 80))
        for y in range(14):
            im.put(0, y, (214, 170, 80)); im.put(14, y, (214, 170, 80))
    # the last column lies on the frame's right border
    if look != 'over':
        for y in range(14):
            im.put(14, y, mix(field, T['border'], 0.5))
    # the glyph: a corner bracket with an arrow pointing into it
    for i in range(4, 11):
        im.put(i, 4, ink)       # top edge
        im.put(4, i, ink)       # left edge
    for i in range(7, 11):
        im.put(i, i, ink)       # diagonal towards the bottom right
    for i in range(8, 11):
        im.put(i, 10, ink)      # arrow head
        im.put(10, i, ink)
    return im


# ---------------------------------------------------------------- tabs (127-132)
TAB_H = 24


def tab_piece(T, kind, over, width):
    fill = T['tab_over'] if over else T['tab']
    border = T['tab_border']
    im = Img(width, TAB_H)
    for y in range(TAB_H):
        band = bar_colour(T, 26 + y)
        if over:
            base = grad(fill[0], fill[1], y, TAB_H)
            glow = max(0.0, (y - 12) / 11.0) * 0.75  # warm glow towards the bottom
            inner = mix(base, T['glow'], glow)
        else:
            inner = grad(fill[0], fill[1], y, TAB_H)
        for x in range(width):
            c = inner
            if y == 0 and kind == 'center':
                c = border
            if kind != 'center':
                xx = x if kind == 'left' else width - 1 - x
                # a curve of radius 3 at the top outer corner, a border line down the side
                corner = {0: 3, 1: 1, 2: 0}.get(y, 0)
                if xx < corner:
                    c = band
                elif xx == corner or (y == 0):
                    c = border
                if y == 0 and xx < 3:
                    c = band
                if y == 0 and xx == 3:
                    c = mix(border, band, 0.4)
            if over and y == TAB_H - 1:
                c = mix(T['glow'], border, 0.3)
            im.put(x, y, c)
    return im


# ---------------------------------------------------------------- arrows (133-134)
def glip(T, lit):
    outline = (255, 244, 170) if lit else (250, 250, 250)
    fill = T['glip_fill']
    im = Img(5, 4)
    clear = (0, 0, 0, 0)
    rows = [
        [outline] * 5,
        [outline, fill, fill, fill, outline],
        [clear, outline, fill, outline, clear],
        [clear, clear, outline, clear, clear],
    ]
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            im.put(x, y, c)
    return im


# ---------------------------------------------------------------- button faces (135-140)
BTN_H = 66


def face_colours(pressed):
    if pressed:
        return (255, 214, 150), (252, 160, 74), (255, 196, 110), (194, 118, 43)
    return (255, 253, 226), (255, 236, 168), (255, 226, 120), (219, 200, 140)


def face_column(y, pressed):
    top, mid, low, border = face_colours(pressed)
    if y == 0 or y == BTN_H - 1:
        return border
    if y < 33:
        return grad(top, mid, y - 1, 32)
    return grad(low, mix(low, top, 0.6), y - 33, 32)


def button_piece(kind, pressed, width):
    border = face_colours(pressed)[3]
    im = Img(width, BTN_H)
    for y in range(BTN_H):
        inner = face_column(y, pressed)
        for x in range(width):
            if kind == 'center':
                c = inner
            else:
                xx = x if kind == 'left' else width - 1 - x
                if xx == 0:
                    c = (0, 0, 0, 0) if y in (0, BTN_H - 1) else border
                elif xx == 1 and y in (0, BTN_H - 1):
                    c = mix(border, inner, 0.3)
                else:
                    c = inner
            im.put(x, y, c)
    return im


# ---------------------------------------------------------------- host background (141)
def background(T):
    if T['bg_light'] is None:
        return Img(1, 1, (182, 188, 206, 255))
    w, h = 499, 157
    im = Img(w, h)
    light0, light1 = T['bg_light']
    back = T['back']
    n = 3  # samples per axis for a smooth curve
    for y in range(h):
        for x in range(w):
            inside = 0
            for sy in range(n):
                for sx in range(n):
                    fx = (x + (sx + 0.5) / n) / w
                    fy = (y + (sy + 0.5) / n) / h
                    # a sweeping curve from the bottom left to the top right
                    if fy < 0.92 * (1 - fx ** 1.6) ** 0.9:
                        inside += 1
            lit = grad(light0, light1, x + y, w + h)
            im.put(x, y, mix(back, lit, inside / (n * n)))
    return im


# ---------------------------------------------------------------- the sets
def build(name, T):
    out = os.path.join(HERE, name)
    os.makedirs(out, exist_ok=True)
    pics = {
        101: barra(T, 11), 102: barra_end(T, True), 103: barra_end(T, False),
        118: launcher(T, 'plain'), 119: launcher(T, 'on'), 120: launcher(T, 'over'),
        121: frame_piece(T, 'left', False, 4), 122: frame_piece(T, 'center', False, 5),
        123: frame_piece(T, 'right', False, 5),
        124: frame_piece(T, 'left', True, 4), 125: frame_piece(T, 'center', True, 4),
        126: frame_piece(T, 'right', True, 5),
        127: tab_piece(T, 'left', False, 10), 128: tab_piece(T, 'center', False, 18),
        129: tab_piece(T, 'right', False, 10),
        130: tab_piece(T, 'left', True, 10), 131: tab_piece(T, 'center', True, 37),
        132: tab_piece(T, 'right', True, 10),
        133: glip(THEMES['BLACK'] if name == 'SILVER' else T, False),
        134: glip(THEMES['BLACK'] if name == 'SILVER' else T, True),
        135: button_piece('left', True, 3), 136: button_piece('center', True, 49),
        137: button_piece('right', True, 3),
        138: button_piece('left', False, 3), 139: button_piece('center', False, 49),
        140: button_piece('right', False, 3),
        141: background(T),
    }
    for pid, im in pics.items():
        im.save(os.path.join(out, '%d.png' % pid))
    return sorted(pics)


def main():
    lines = ['<RCC>', '  <qresource prefix="/ribbon">']
    for name, T in THEMES.items():
        for pid in build(name, T):
            lines.append('    <file>%s/%d.png</file>' % (name, pid))
    lines += ['  </qresource>', '</RCC>', '']
    with open(os.path.join(HERE, 'mgribbon_themes.qrc'), 'w') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
