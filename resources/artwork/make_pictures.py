#!/usr/bin/env python3
"""Writes the kiosk's vector artwork.

Run from anywhere: python3 resources/artwork/make_pictures.py
  resources/pictures/<name>.svg       pictures shown by resource name
  resources/artwork/<name>.png.svg    sources of the PNG and JPEG pictures,
  resources/artwork/<name>.jpg.svg    rendered into the bundle at build time
One visual language: black, ivory and gold, with the family colours.
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, '..', 'pictures')
ARTWORK = HERE

BLACK = '#0d0d0f'
CHARCOAL = '#1c1c20'
IVORY = '#f6f1ea'
GOLD = '#c6a15b'
GOLD_LIGHT = '#e3c88e'
FONT = "font-family=\"Lato\""

# The family palette: key, colour, motif.
FAMILIES = [
    ('water', '#009ac7', 'waves'), ('green', '#72c167', 'leaves'), ('fruity', '#f57b20', 'fruit'),
    ('floral', '#ef4136', 'flower'), ('softfloral', '#f172ac', 'petals'), ('floraloriental', '#ec008c', 'flowerstars'),
    ('softoriental', '#c92d92', 'arabesque'), ('oriental', '#98012e', 'stars'), ('woodyoriental', '#ba5a15', 'grainstars'),
    ('woods', '#bb813b', 'trunks'), ('mossywoods', '#33715a', 'moss'), ('drywoods', '#8a845c', 'grain'),
    ('aromatic', '#514e86', 'sprigs'), ('citrus', '#ffde00', 'slices'),
]
# Wheel order is the list order above (wheel index 0 to 13).
STYLES = [
    ('delicious', '#7a3b1e', '#d9934a', 'drops'), ('earthy', '#3f3a26', '#8c7b4f', 'hills'),
    ('elegant', '#111114', '#4a4640', 'deco'), ('fresh', '#006d7a', '#5fc9c0', 'bubbles'),
    ('funfruity', '#d8432f', '#ffb347', 'confetti'), ('romantic', '#a8385f', '#f0a5b8', 'petals'),
    ('sensual', '#4c0f26', '#a3284f', 'silk'), ('sauve', '#141d33', '#4a5d7e', 'pinstripes'),
]


def write(folder, name, body, w, h):
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
           f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n{body}\n</svg>\n')
    with open(os.path.join(folder, name), 'w', encoding='utf-8') as f:
        f.write(svg)


def hex_rgb(c):
    return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))


def rgb_hex(r, g, b):
    return '#%02x%02x%02x' % (max(0, min(255, int(r))), max(0, min(255, int(g))), max(0, min(255, int(b))))


def shade(c, f):
    r, g, b = hex_rgb(c)
    if f < 0:
        return rgb_hex(r * (1 + f), g * (1 + f), b * (1 + f))
    return rgb_hex(r + (255 - r) * f, g + (255 - g) * f, b + (255 - b) * f)


def luminance(c):
    r, g, b = hex_rgb(c)
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255


def rnd(seed):
    # A tiny deterministic generator so the artwork is the same on every run.
    state = [seed * 2654435761 % 4294967296 or 1]

    def nxt():
        state[0] = (1103515245 * state[0] + 12345) % 2147483648
        return state[0] / 2147483648
    return nxt


def motif(kind, w, h, seed, colour='#ffffff', opacity=0.2):
    r = rnd(seed)
    s = [f'<g fill="none" stroke="{colour}" stroke-opacity="{opacity}" stroke-width="1.6">']
    if kind == 'waves':
        for i in range(9):
            y = h * (i + 0.5) / 9
            d = f'M 0 {y:.1f} ' + ' '.join(
                f'Q {x + 30:.1f} {y - 14 + 4 * math.sin(i):.1f} {x + 60:.1f} {y:.1f} T {x + 120:.1f} {y:.1f}'
                for x in range(0, int(w) + 120, 120))
            s.append(f'<path d="{d}"/>')
    elif kind in ('leaves', 'sprigs'):
        for _ in range(int(w * h / 6000) + 6):
            x, y, a = r() * w, r() * h, r() * 180
            ln = 24 + r() * 40
            if kind == 'leaves':
                s.append(f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{ln:.1f}" ry="{ln / 3:.1f}" '
                         f'transform="rotate({a:.0f} {x:.1f} {y:.1f})"/>')
                s.append(f'<line x1="{x - ln:.1f}" y1="{y:.1f}" x2="{x + ln:.1f}" y2="{y:.1f}" '
                         f'transform="rotate({a:.0f} {x:.1f} {y:.1f})"/>')
            else:
                s.append(f'<g transform="rotate({a:.0f} {x:.1f} {y:.1f})"><line x1="{x:.1f}" y1="{y - ln:.1f}" '
                         f'x2="{x:.1f}" y2="{y + ln:.1f}"/>')
                for k in range(4):
                    yy = y - ln + k * ln / 2 + 6
                    s.append(f'<ellipse cx="{x - 7:.1f}" cy="{yy:.1f}" rx="7" ry="3"/>'
                             f'<ellipse cx="{x + 7:.1f}" cy="{yy:.1f}" rx="7" ry="3"/>')
                s.append('</g>')
    elif kind in ('fruit', 'confetti', 'bubbles'):
        for _ in range(int(w * h / 5000) + 8):
            x, y = r() * w, r() * h
            rad = (8 + r() * 30) if kind != 'confetti' else (4 + r() * 12)
            s.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rad:.1f}"/>')
            if kind == 'fruit':
                s.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rad * 0.25:.1f}"/>')
    elif kind == 'slices':
        for _ in range(int(w * h / 9000) + 5):
            x, y, rad = r() * w, r() * h, 18 + r() * 34
            s.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rad:.1f}"/>')
            s.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rad * 0.84:.1f}"/>')
            for k in range(8):
                a = k * math.pi / 4
                s.append(f'<line x1="{x:.1f}" y1="{y:.1f}" x2="{x + rad * 0.84 * math.cos(a):.1f}" '
                         f'y2="{y + rad * 0.84 * math.sin(a):.1f}"/>')
    elif kind in ('flower', 'petals', 'flowerstars'):
        for _ in range(int(w * h / 11000) + 4):
            x, y, rad = r() * w, r() * h, 16 + r() * 30
            n = 5 if kind != 'petals' else 6
            for k in range(n):
                a = k * 360 / n + r() * 10
                s.append(f'<ellipse cx="{x:.1f}" cy="{y - rad * 0.55:.1f}" rx="{rad * 0.32:.1f}" ry="{rad * 0.55:.1f}" '
                         f'transform="rotate({a:.0f} {x:.1f} {y:.1f})"/>')
            s.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{rad * 0.15:.1f}"/>')
        if kind == 'flowerstars':
            s.append(stars(r, w, h))
    elif kind in ('arabesque', 'silk'):
        for i in range(10):
            y0 = h * (i + 0.5) / 10
            amp = 18 + 12 * math.sin(i * 1.3)
            s.append(f'<path d="M -20 {y0:.1f} C {w * 0.25:.1f} {y0 - amp * 2:.1f} {w * 0.5:.1f} {y0 + amp * 2:.1f} '
                     f'{w * 0.75:.1f} {y0:.1f} S {w + 20:.1f} {y0 - amp:.1f} {w + 40:.1f} {y0:.1f}"/>')
        if kind == 'arabesque':
            s.append(stars(r, w, h))
    elif kind in ('stars', 'grainstars'):
        if kind == 'grainstars':
            s.append(grain(r, w, h))
        s.append(stars(r, w, h, count=int(w * h / 4000) + 10))
    elif kind in ('trunks', 'moss'):
        x = 0
        while x < w:
            x += 18 + r() * 40
            s.append(f'<line x1="{x:.1f}" y1="0" x2="{x + r() * 10 - 5:.1f}" y2="{h}"/>')
        if kind == 'moss':
            for _ in range(int(w * h / 800)):
                s.append(f'<circle cx="{r() * w:.1f}" cy="{h * (0.6 + 0.4 * r()):.1f}" r="{1 + r() * 3:.1f}"/>')
    elif kind == 'grain':
        s.append(grain(r, w, h))
    elif kind == 'drops':
        for _ in range(int(w * h / 7000) + 6):
            x, y, rad = r() * w, r() * h, 8 + r() * 20
            s.append(f'<path d="M {x:.1f} {y - rad * 1.6:.1f} C {x + rad:.1f} {y - rad * 0.4:.1f} {x + rad:.1f} {y + rad:.1f} '
                     f'{x:.1f} {y + rad:.1f} C {x - rad:.1f} {y + rad:.1f} {x - rad:.1f} {y - rad * 0.4:.1f} {x:.1f} {y - rad * 1.6:.1f} Z"/>')
    elif kind == 'hills':
        for i in range(7):
            y0 = h * (0.3 + i * 0.1)
            s.append(f'<path d="M 0 {y0:.1f} Q {w * 0.3:.1f} {y0 - 40:.1f} {w * 0.55:.1f} {y0 - 5:.1f} '
                     f'T {w:.1f} {y0 - 20:.1f}"/>')
    elif kind == 'deco':
        cx, cy = w / 2, h * 1.05
        for k in range(24):
            a = math.pi + k * math.pi / 23
            s.append(f'<line x1="{cx:.1f}" y1="{cy:.1f}" x2="{cx + 2 * h * math.cos(a):.1f}" y2="{cy + 2 * h * math.sin(a):.1f}"/>')
        for rad in (h * 0.35, h * 0.55, h * 0.75):
            s.append(f'<circle cx="{cx:.1f}" cy="{cy:.1f}" r="{rad:.1f}"/>')
    elif kind == 'pinstripes':
        x = -h
        while x < w:
            s.append(f'<line x1="{x:.1f}" y1="{h}" x2="{x + h:.1f}" y2="0"/>')
            x += 14
    s.append('</g>')
    return '\n'.join(s)


def stars(r, w, h, count=10):
    out = []
    for _ in range(count):
        x, y, rad = r() * w, r() * h, 3 + r() * 7
        pts = []
        for k in range(8):
            a = k * math.pi / 4
            rr = rad if k % 2 == 0 else rad * 0.35
            pts.append(f'{x + rr * math.cos(a):.1f},{y + rr * math.sin(a):.1f}')
        out.append(f'<polygon points="{" ".join(pts)}"/>')
    return '\n'.join(out)


def grain(r, w, h):
    out = []
    for i in range(14):
        y0 = h * i / 13
        out.append(f'<path d="M -10 {y0:.1f} C {w * 0.3:.1f} {y0 + 12 * math.sin(i):.1f} {w * 0.6:.1f} {y0 - 14:.1f} '
                   f'{w + 10:.1f} {y0 + 6:.1f}"/>')
    return '\n'.join(out)


def panel(w, h, c1, c2, kind, seed, vertical):
    """A coloured picture panel with a motif and a dark veil where captions go."""
    dark = shade(c1, -0.45)
    light = c2
    veil = 0.38 if luminance(c2) > 0.6 else 0.22
    if vertical:
        grad = f'<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{light}"/>' \
               f'<stop offset="1" stop-color="{dark}"/></linearGradient>'
        veil_grad = f'<linearGradient id="veil" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#000" stop-opacity="0"/>' \
                    f'<stop offset="0.5" stop-color="#000" stop-opacity="{veil + 0.12:.2f}"/>' \
                    f'<stop offset="1" stop-color="#000" stop-opacity="0"/></linearGradient>'
    else:
        grad = f'<linearGradient id="bg" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="{dark}"/>' \
               f'<stop offset="1" stop-color="{light}"/></linearGradient>'
        veil_grad = f'<linearGradient id="veil" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#000" stop-opacity="{veil:.2f}"/>' \
                    f'<stop offset="0.5" stop-color="#000" stop-opacity="{veil + 0.1:.2f}"/>' \
                    f'<stop offset="1" stop-color="#000" stop-opacity="{veil * 0.4:.2f}"/></linearGradient>'
    body = [f'<defs>{grad}{veil_grad}</defs>',
            f'<rect width="{w}" height="{h}" fill="url(#bg)"/>',
            motif(kind, w, h, seed),
            f'<rect width="{w}" height="{h}" fill="url(#veil)"/>']
    if vertical:
        body.append(f'<rect x="12" y="12" width="{w - 24}" height="{h - 24}" fill="none" stroke="{GOLD_LIGHT}" '
                    f'stroke-opacity="0.7" stroke-width="1"/>')
    else:
        body.append(f'<rect x="0" y="{h - 4}" width="{w}" height="4" fill="{GOLD}"/>')
    return '\n'.join(body)


def family_and_style_pictures():
    for i, (key, colour, kind) in enumerate(FAMILIES):
        light = shade(colour, 0.15)
        write(PICTURES, f'header_{key}.svg', panel(1024, 184, colour, light, kind, 100 + i, False), 1024, 184)
        write(PICTURES, f'button_{key}.svg', panel(256, 350, colour, light, kind, 200 + i, True), 256, 350)
    for i, (key, c1, c2, kind) in enumerate(STYLES):
        write(PICTURES, f'header_{key}.svg', panel(1024, 184, c1, c2, kind, 300 + i, False), 1024, 184)
        write(PICTURES, f'button_{key}.svg', panel(256, 384, c1, c2, kind, 400 + i, True), 256, 384)
    # The two list buttons of the details grid: brand and scent.
    brand = [f'<rect width="256" height="350" fill="{BLACK}"/>',
             f'<rect x="12" y="12" width="232" height="326" fill="none" stroke="{GOLD}" stroke-width="1"/>',
             f'<rect x="18" y="18" width="220" height="314" fill="none" stroke="{GOLD}" stroke-opacity="0.5" stroke-width="0.8"/>',
             f'<g fill="none" stroke="{GOLD}" stroke-width="1.4">'
             '<path d="M 100 86 L 112 64 L 128 80 L 144 64 L 156 86 Z"/>'
             '<line x1="96" y1="94" x2="160" y2="94"/></g>',
             motif('deco', 256, 350, 501, GOLD, 0.12)]
    write(PICTURES, 'button_brand.svg', '\n'.join(brand), 256, 350)
    scent = [f'<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#2b2630"/>'
             f'<stop offset="1" stop-color="{BLACK}"/></linearGradient></defs>',
             '<rect width="256" height="350" fill="url(#bg)"/>',
             f'<g fill="none" stroke="{GOLD}" stroke-width="1.4" stroke-opacity="0.8">'
             '<path d="M 128 300 C 80 250 176 210 128 160 C 80 110 176 80 128 40"/>'
             '<path d="M 100 300 C 60 250 140 210 100 160" stroke-opacity="0.4"/>'
             '<path d="M 156 300 C 196 250 116 210 156 160" stroke-opacity="0.4"/></g>',
             f'<rect x="12" y="12" width="232" height="326" fill="none" stroke="{GOLD_LIGHT}" stroke-opacity="0.7" stroke-width="1"/>']
    write(PICTURES, 'button_scent.svg', '\n'.join(scent), 256, 350)


def wheel():
    # 830 points across: the ring of items runs 35 points inside the rim
    # (radius 380), where the thirteen 60 x 40 items at their 13.8 degree
    # spacing stand apart, just outside the coloured segments. The wheel
    # screen shows its right part, the centre off the screen's left edge.
    size, c = 830, 415
    r_out, r_in = 312, 120
    step = 360 / 14
    body = [f'<circle cx="{c}" cy="{c}" r="{r_out + 8}" fill="{BLACK}"/>']
    for s in range(14):
        w = s + 6 if s < 8 else s - 8
        key, colour, _ = FAMILIES[w]
        # Segment s is centred s steps clockwise from the reading point (east).
        a0 = math.radians(s * step - step / 2)
        a1 = math.radians(s * step + step / 2)

        def pt(rad, a):
            return f'{c + rad * math.cos(a):.2f} {c + rad * math.sin(a):.2f}'
        d = (f'M {pt(r_in, a0)} L {pt(r_out, a0)} A {r_out} {r_out} 0 0 1 {pt(r_out, a1)} '
             f'L {pt(r_in, a1)} A {r_in} {r_in} 0 0 0 {pt(r_in, a0)} Z')
        body.append(f'<path d="{d}" fill="{colour}" stroke="{BLACK}" stroke-width="3"/>')
        # A lighter inner edge gives each segment some depth.
        body.append(f'<path d="M {pt(r_out - 14, a0 + 0.01)} A {r_out - 14} {r_out - 14} 0 0 1 {pt(r_out - 14, a1 - 0.01)}" '
                    f'fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="4"/>')
    body += [f'<circle cx="{c}" cy="{c}" r="{r_out + 8}" fill="none" stroke="{GOLD}" stroke-width="3"/>',
             f'<circle cx="{c}" cy="{c}" r="{r_in}" fill="{BLACK}" stroke="{GOLD}" stroke-width="3"/>',
             f'<circle cx="{c}" cy="{c}" r="{r_in - 20}" fill="none" stroke="{GOLD}" stroke-opacity="0.5" stroke-width="1.2"/>',
             f'<path d="M {c} {c - 50} L {c + 28} {c} L {c} {c + 50} L {c - 28} {c} Z" fill="none" stroke="{GOLD}" stroke-width="3"/>',
             # The track of the item ring: thin rings, transparent between, so the items show.
             f'<circle cx="{c}" cy="{c}" r="{size / 2 - 2}" fill="none" stroke="{GOLD}" stroke-opacity="0.6" stroke-width="1.2"/>',
             f'<circle cx="{c}" cy="{c}" r="{r_out + 16}" fill="none" stroke="{GOLD}" stroke-opacity="0.35" stroke-width="1"/>']
    # Ticks on the outer ring at the segment borders.
    for s in range(14):
        a = math.radians(s * step - step / 2)
        body.append(f'<line x1="{c + (size / 2 - 2) * math.cos(a):.2f}" y1="{c + (size / 2 - 2) * math.sin(a):.2f}" '
                    f'x2="{c + (size / 2 - 14) * math.cos(a):.2f}" y2="{c + (size / 2 - 14) * math.sin(a):.2f}" '
                    f'stroke="{GOLD}" stroke-opacity="0.6" stroke-width="1.2"/>')
    write(PICTURES, 'fragrancewheel.svg', '\n'.join(body), size, size)
    # The reading point: a pointer that the wheel screen lays at the wheel's
    # east edge (it does not turn with the wheel).
    pointer = (f'<path d="M 2 18 L 22 4 L 22 32 Z" fill="{GOLD}" stroke="{BLACK}" stroke-width="1.5"/>'
               f'<line x1="22" y1="18" x2="34" y2="18" stroke="{GOLD}" stroke-width="2"/>')
    write(PICTURES, 'wheel_pointer.svg', pointer, 36, 36)


def brand_mark(diamond, stroke, dot, words, baseline, size):
    """The shop's mark: a gold diamond with a dot, then its two words in white and gold."""
    cx, cy, half_w, half_h = diamond
    return (f'<path d="M {cx} {cy - half_h} L {cx + half_w} {cy} L {cx} {cy + half_h} L {cx - half_w} {cy} Z" '
            f'fill="none" stroke="{GOLD}" stroke-width="{stroke}"/>'
            f'<circle cx="{cx}" cy="{cy}" r="{dot}" fill="{GOLD}"/>'
            f'<text x="{words[0]}" y="{baseline}" {FONT} font-size="{size}" font-weight="300" fill="#ffffff">M A I S O N</text>'
            f'<text x="{words[1]}" y="{baseline}" {FONT} font-size="{size}" font-weight="700" fill="{GOLD_LIGHT}">O R V E L L E</text>')


def icons():
    home = (f'<g fill="none" stroke="#ffffff" stroke-width="1.8" stroke-linejoin="round">'
            '<path d="M 6 17 L 18 6 L 30 17"/><path d="M 10 14 L 10 30 L 26 30 L 26 14"/>'
            '<rect x="15" y="21" width="6" height="9"/></g>')
    write(PICTURES, 'button_home.svg', home, 36, 36)
    send = (f'<g fill="none" stroke="#ffffff" stroke-width="1.8" stroke-linejoin="round">'
            '<rect x="5" y="10" width="26" height="18"/><path d="M 5 10 L 18 21 L 31 10"/></g>')
    write(PICTURES, 'button_sendto.svg', send, 36, 36)
    for code in ('en', 'fr', 'de', 'nl'):
        body = (f'<circle cx="20.5" cy="20.5" r="19.5" fill="{BLACK}" stroke="{GOLD}" stroke-width="1.5"/>'
                f'<text x="20.5" y="25" {FONT} font-size="13" font-weight="700" fill="#ffffff" '
                f'text-anchor="middle">{code.upper()}</text>')
        write(PICTURES, f'intro_{code}_button.svg', body, 41, 41)
    logo = brand_mark(diamond=(14, 18, 8, 14), stroke='1.6', dot='3', words=(34, 132), baseline=24, size=16)
    write(PICTURES, 'logo.svg', logo, 240, 36)
    share = (f'<rect width="280" height="60" fill="{BLACK}"/><rect x="0" y="56" width="280" height="4" fill="{GOLD}"/>'
             + brand_mark(diamond=(26, 30, 10, 18), stroke='1.8', dot='3.5', words=(50, 166), baseline=37, size=19))
    write(PICTURES, 'share_brand.svg', share, 280, 60)
    # Gender icons: dark strokes for the light tiles and details page.
    venus = (f'<g fill="none" stroke="{BLACK}" stroke-width="2.2" stroke-linecap="round">'
             '<circle cx="15" cy="11" r="7.5"/><line x1="15" y1="18.5" x2="15" y2="28"/><line x1="10" y1="23.5" x2="20" y2="23.5"/></g>')
    mars = (f'<g fill="none" stroke="{BLACK}" stroke-width="2.2" stroke-linecap="round">'
            '<circle cx="12" cy="18" r="7.5"/><line x1="17.5" y1="12.5" x2="26" y2="4"/>'
            '<polyline points="18,4 26,4 26,12"/></g>')
    shared = (f'<g fill="none" stroke="{BLACK}" stroke-width="2" stroke-linecap="round">'
              '<circle cx="15" cy="15" r="6.5"/><line x1="15" y1="21.5" x2="15" y2="29"/><line x1="11" y1="25.5" x2="19" y2="25.5"/>'
              '<line x1="19.6" y1="10.4" x2="26" y2="4"/><polyline points="20,4 26,4 26,10"/></g>')
    write(PICTURES, 'female.svg', venus, 30, 30)
    write(PICTURES, 'male.svg', mars, 30, 30)
    write(PICTURES, 'unisex_shared.svg', shared, 30, 30)


def pyramids():
    w, h = 300, 300
    apex, base_y, half = (150, 14), 286, 140
    levels = [(14, 104), (104, 195), (195, 286)]

    def band(y0, y1):
        def x_at(y, sign):
            return 150 + sign * half * (y - apex[1]) / (base_y - apex[1])
        return (f'{x_at(y0, -1):.1f},{y0} {x_at(y0, 1):.1f},{y0} {x_at(y1, 1):.1f},{y1} {x_at(y1, -1):.1f},{y1}')

    for name, chosen in (('pyramid_top', 0), ('pyramid_middle', 1), ('pyramid_bottom', 2)):
        body = []
        for i, (y0, y1) in enumerate(levels):
            fill = GOLD if i == chosen else '#e9e3da'
            body.append(f'<polygon points="{band(y0 + 3, y1 - 3)}" fill="{fill}" stroke="{BLACK}" stroke-width="1.5"/>')
        # Small marks tell the levels apart: one, two and three dots.
        for i, (y0, y1) in enumerate(levels):
            cy = (y0 + y1) / 2 + (10 if i == 0 else 0)
            colour = BLACK if i == chosen else '#8d867c'
            for k in range(i + 1):
                body.append(f'<circle cx="{150 + (k - i / 2) * 14:.1f}" cy="{cy:.1f}" r="3.5" fill="{colour}"/>')
        write(PICTURES, f'{name}.svg', '\n'.join(body), w, h)
    accord = [f'<circle cx="150" cy="150" r="{r}" fill="none" stroke="{c}" stroke-width="{sw}"/>'
              for r, c, sw in ((136, BLACK, 1.5), (110, GOLD, 8), (84, '#e9e3da', 10), (58, GOLD, 6), (34, BLACK, 1.5))]
    accord.append(f'<circle cx="150" cy="150" r="10" fill="{GOLD}"/>')
    write(PICTURES, 'pyramid_accord.svg', '\n'.join(accord), w, h)


def ring_items():
    """The small pictures of the wheel's item ring (1.jpg to 7.jpg)."""
    w, h = 180, 120
    frame = (f'<rect width="{w}" height="{h}" fill="{BLACK}"/>'
             f'<rect x="5" y="5" width="{w - 10}" height="{h - 10}" fill="none" stroke="{GOLD}" stroke-width="1.2"/>')
    items = {
        # Citrus slice.
        1: f'<circle cx="90" cy="60" r="38" fill="#ffde00"/><circle cx="90" cy="60" r="32" fill="#fff3a6"/>' + ''.join(
            f'<path d="M 90 60 L {90 + 30 * math.cos(a):.1f} {60 + 30 * math.sin(a):.1f} A 30 30 0 0 1 '
            f'{90 + 30 * math.cos(a + 0.7):.1f} {60 + 30 * math.sin(a + 0.7):.1f} Z" fill="#ffd21f" stroke="#fff3a6" stroke-width="2"/>'
            for a in [k * 2 * math.pi / 8 for k in range(8)]),
        # Rose.
        2: '<circle cx="90" cy="60" r="36" fill="#c81d4e"/>' + ''.join(
            f'<path d="M 90 60 m {-r:.0f} 0 a {r:.0f} {r * 0.8:.0f} {k * 37} 1 1 {2 * r:.0f} 0" fill="none" '
            f'stroke="#f28aa8" stroke-width="2.2"/>' for k, r in enumerate((30, 23, 16, 9))),
        # Leaf.
        3: '<path d="M 50 86 C 60 30 120 20 140 30 C 136 60 110 100 50 86 Z" fill="#72c167"/>'
           '<path d="M 50 86 C 80 64 110 44 140 30" fill="none" stroke="#d7f0c8" stroke-width="2"/>',
        # Wood rings.
        4: ''.join(f'<circle cx="90" cy="60" r="{r}" fill="{c}"/>' for r, c in
                   ((40, '#7a4a22'), (34, '#bb813b'), (27, '#9a6530'), (20, '#c99250'), (12, '#a06a33'), (5, '#d8a96a'))),
        # Vanilla flower and pod.
        5: '<path d="M 40 92 C 80 80 120 60 146 26" fill="none" stroke="#3b2414" stroke-width="6" stroke-linecap="round"/>' + ''.join(
            f'<ellipse cx="82" cy="46" rx="9" ry="20" fill="#f4e9c8" transform="rotate({a} 82 60)"/>' for a in range(0, 360, 72)) +
           '<circle cx="82" cy="60" r="6" fill="#e6c35a"/>',
        # Water drop.
        6: '<path d="M 90 18 C 112 50 122 66 122 80 C 122 98 108 106 90 106 C 72 106 58 98 58 80 C 58 66 68 50 90 18 Z" fill="#009ac7"/>'
           '<path d="M 76 82 C 76 92 82 97 90 98" fill="none" stroke="#bfeaf7" stroke-width="3" stroke-linecap="round"/>',
        # Star anise.
        7: ''.join(f'<ellipse cx="90" cy="38" rx="9" ry="22" fill="#8a4b24" stroke="#c98a55" stroke-width="1.5" '
                   f'transform="rotate({a} 90 60)"/>' for a in range(0, 360, 45)) +
           '<circle cx="90" cy="60" r="7" fill="#5a2e14"/>',
    }
    for n, art in items.items():
        write(ARTWORK, f'{n}.jpg.svg', frame + art, w, h)


def out_of_stock_panel():
    bg = (f'<rect width="553" height="354" fill="#ffffff"/>'
          f'<rect width="553" height="44" fill="{BLACK}"/><rect y="44" width="553" height="3" fill="{GOLD}"/>'
          f'<rect x="0.5" y="0.5" width="552" height="353" fill="none" stroke="{BLACK}" stroke-width="1"/>'
          f'<line x1="37" y1="266" x2="516" y2="266" stroke="#e9e3da" stroke-width="1"/>')
    write(ARTWORK, 'error_background.png.svg', bg, 553, 354)
    close = (f'<circle cx="15.5" cy="15.5" r="14" fill="none" stroke="#ffffff" stroke-width="1.5"/>'
             '<g stroke="#ffffff" stroke-width="2" stroke-linecap="round"><line x1="10.5" y1="10.5" x2="20.5" y2="20.5"/>'
             '<line x1="20.5" y1="10.5" x2="10.5" y2="20.5"/></g>')
    write(ARTWORK, 'error_close.png.svg', close, 31, 31)
    similar = (f'<rect width="214" height="49" fill="{BLACK}"/><rect x="3" y="3" width="208" height="43" fill="none" '
               f'stroke="{GOLD}" stroke-width="1"/><text x="107" y="30" {FONT} font-size="14" font-weight="700" '
               f'fill="#ffffff" text-anchor="middle">VIEW SIMILAR</text>')
    write(ARTWORK, 'error_viewsimilar.png.svg', similar, 214, 49)
    again = (f'<rect x="1" y="1" width="212" height="47" fill="#ffffff" stroke="{BLACK}" stroke-width="2"/>'
             f'<text x="107" y="30" {FONT} font-size="14" font-weight="700" fill="{BLACK}" '
             f'text-anchor="middle">SEARCH AGAIN</text>')
    write(ARTWORK, 'error_searchagain.png.svg', again, 214, 49)


if __name__ == '__main__':
    os.makedirs(PICTURES, exist_ok=True)
    family_and_style_pictures()
    wheel()
    icons()
    pyramids()
    ring_items()
    out_of_stock_panel()
