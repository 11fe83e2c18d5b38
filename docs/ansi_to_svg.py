#!/usr/bin/env python3
"""Turns a terminal screen captured with `tmux capture-pane -p -e -N` into an
SVG picture of the reader's 80 x 25 PC text screen.

Each cell is drawn on a fixed grid in the 16 colours of the PC text mode.
The colours come from the SGR codes in the capture; tmux states an attribute
only where it changes, so the state runs on across cells and rows. The box
and block glyphs (double frames, shadows) are drawn as shapes rather than
taken from a font, so that frames join up from cell to cell whatever font the
viewer has. Blinking text blinks, through a CSS animation.

usage: ansi_to_svg.py [--columns N] [--rows N] < capture > picture.svg
"""

import argparse
import re
import sys
from xml.sax.saxutils import escape

# The PC text mode palette, in PC colour order (0 black ... 15 white).
PC_PALETTE = [
    "#000000", "#0000aa", "#00aa00", "#00aaaa",
    "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff",
    "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
]
# SGR colour n (30 + n, 40 + n) is in ANSI order; this gives its PC colour.
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]
DEFAULT_FG = 7
DEFAULT_BG = 0

CELL_W = 9
CELL_H = 18
FONT_SIZE = 15
BASELINE = 14  # from the cell's top
LINE = 1.2  # stroke width of the frame lines
GAP = 2  # half the distance between the two strokes of a double line

SGR = re.compile(r"\x1b\[([0-9;:]*)m")
OTHER_ESCAPE = re.compile(r"\x1b[^A-Za-z]*[A-Za-z]")


class Cell:
    __slots__ = ("char", "fg", "bg", "blink")

    def __init__(self, char, fg, bg, blink):
        self.char, self.fg, self.bg, self.blink = char, fg, bg, blink


class Attributes:
    def __init__(self):
        self.reset()

    def reset(self):
        self.fg, self.bg = DEFAULT_FG, DEFAULT_BG
        self.bold = self.blink = self.reverse = False

    def apply(self, params):
        codes = [int(c) if c else 0 for c in re.split("[;:]", params)] if params else [0]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                self.reset()
            elif c == 1:
                self.bold = True
            elif c == 5:
                self.blink = True
            elif c == 7:
                self.reverse = True
            elif c == 22:
                self.bold = False
            elif c == 25:
                self.blink = False
            elif c == 27:
                self.reverse = False
            elif 30 <= c <= 37:
                self.fg = ANSI_TO_PC[c - 30]
            elif 90 <= c <= 97:
                self.fg = ANSI_TO_PC[c - 90] + 8
            elif c == 39:
                self.fg = DEFAULT_FG
            elif 40 <= c <= 47:
                self.bg = ANSI_TO_PC[c - 40]
            elif 100 <= c <= 107:
                self.bg = ANSI_TO_PC[c - 100] + 8
            elif c == 49:
                self.bg = DEFAULT_BG
            elif c in (38, 48):
                # 256-colour and true-colour forms: the first 16 map to the
                # PC colours; any other keeps the colour in force.
                kind = codes[i + 1] if i + 1 < len(codes) else None
                if kind == 5 and i + 2 < len(codes):
                    n = codes[i + 2]
                    if n < 16:
                        colour = ANSI_TO_PC[n % 8] + (8 if n >= 8 else 0)
                        if c == 38:
                            self.fg = colour
                        else:
                            self.bg = colour
                    i += 2
                elif kind == 2:
                    i += 4
            i += 1

    def cell(self, char):
        fg, bg = self.fg, self.bg
        if self.bold and fg < 8:
            fg += 8  # an 8-colour terminal shows the bright colours as bold
        if self.reverse:
            fg, bg = bg, fg
        return Cell(char, fg, bg, self.blink)


def parse(text, columns, rows):
    """The capture as rows x columns cells, padded with blanks."""
    attrs = Attributes()
    screen = []
    for line in text.split("\n")[:rows]:
        row = []
        pos = 0
        while pos < len(line):
            m = SGR.match(line, pos)
            if m:
                attrs.apply(m.group(1))
                pos = m.end()
                continue
            m = OTHER_ESCAPE.match(line, pos)
            if m:
                pos = m.end()
                continue
            row.append(attrs.cell(line[pos]))
            pos += 1
        while len(row) < columns:
            row.append(attrs.cell(" "))
        screen.append(row[:columns])
    while len(screen) < rows:
        screen.append([Cell(" ", DEFAULT_FG, DEFAULT_BG, False) for _ in range(columns)])
    return screen


# Box-drawing glyphs as the lines leaving the cell's centre: (up, down, left,
# right), each 0 (none), 1 (single) or 2 (double).
BOX_ARMS = {
    "─": (0, 0, 1, 1), "│": (1, 1, 0, 0), "┌": (0, 1, 0, 1), "┐": (0, 1, 1, 0),
    "└": (1, 0, 0, 1), "┘": (1, 0, 1, 0), "├": (1, 1, 0, 1), "┤": (1, 1, 1, 0),
    "┬": (0, 1, 1, 1), "┴": (1, 0, 1, 1), "┼": (1, 1, 1, 1),
    "═": (0, 0, 2, 2), "║": (2, 2, 0, 0), "╔": (0, 2, 0, 2), "╗": (0, 2, 2, 0),
    "╚": (2, 0, 0, 2), "╝": (2, 0, 2, 0), "╠": (2, 2, 0, 2), "╣": (2, 2, 2, 0),
    "╦": (0, 2, 2, 2), "╩": (2, 0, 2, 2), "╬": (2, 2, 2, 2),
}
# Block glyphs as (x, y, w, h) fractions of the cell, or a shade's opacity.
BLOCKS = {"█": (0, 0, 1, 1), "▀": (0, 0, 1, 0.5), "▄": (0, 0.5, 1, 0.5),
          "▌": (0, 0, 0.5, 1), "▐": (0.5, 0, 0.5, 1)}
SHADES = {"░": 0.25, "▒": 0.5, "▓": 0.75}


def box_path(char, x, y):
    """SVG path data for a box-drawing glyph in the cell at (x, y).

    A single arm is one stroke from the cell's edge to its centre. A double
    arm is two strokes GAP either side of the centre line; where it meets
    double arms across it, a stroke with an arm on its own side stops at that
    arm's near stroke (the inside of a corner stays open) and any other
    stroke runs on to the far one (the outside of the corner closes), as the
    PC's frame glyphs join.
    """
    up, down, left, right = BOX_ARMS[char]
    cx, cy = x + CELL_W / 2, y + CELL_H / 2
    d = []

    def line(ax, ay, bx, by):
        d.append(f"M{ax:g} {ay:g}L{bx:g} {by:g}")

    crossing_double = 2 in (up, down)
    for arm, edge, sign in ((left, x, -1), (right, x + CELL_W, 1)):
        if arm == 1:
            line(edge, cy, cx, cy)
        elif arm == 2:
            for off in (-GAP, GAP):
                own_side = up if off < 0 else down
                stop = cx + sign * GAP if own_side else (cx - sign * GAP if crossing_double else cx)
                line(edge, cy + off, stop, cy + off)
    crossing_double = 2 in (left, right)
    for arm, edge, sign in ((up, y, -1), (down, y + CELL_H, 1)):
        if arm == 1:
            line(cx, edge, cx, cy)
        elif arm == 2:
            for off in (-GAP, GAP):
                own_side = left if off < 0 else right
                stop = cy + sign * GAP if own_side else (cy - sign * GAP if crossing_double else cy)
                line(cx + off, edge, cx + off, stop)
    return "".join(d)


def svg(screen, columns, rows):
    width, height = columns * CELL_W, rows * CELL_H
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">',
        "<style>text{font-family:'DejaVu Sans Mono',Menlo,Consolas,'Liberation Mono',monospace;"
        f"font-size:{FONT_SIZE}px;white-space:pre}}"
        ".blink{animation:blink 1s steps(1) infinite}"
        "@keyframes blink{50%{opacity:0}}</style>",
    ]
    # Backgrounds: one rectangle per run of equal colour in a row.
    for r, row in enumerate(screen):
        c = 0
        while c < columns:
            start, bg = c, row[c].bg
            while c < columns and row[c].bg == bg:
                c += 1
            out.append(f'<rect x="{start * CELL_W}" y="{r * CELL_H}" width="{(c - start) * CELL_W}" '
                       f'height="{CELL_H}" fill="{PC_PALETTE[bg]}"/>')
    # Glyphs: shapes for boxes and blocks, text for the rest. Each row's
    # frame lines of one colour share one path, a run of full blocks is one
    # rectangle, and text goes in runs of one colour with every character
    # placed on its own column.
    for r, row in enumerate(screen):
        y = r * CELL_H
        paths = {}
        runs = []
        c = 0
        while c < columns:
            cell = row[c]
            x = c * CELL_W
            colour = PC_PALETTE[cell.fg]
            blink = ' class="blink"' if cell.blink else ""
            if cell.char in BOX_ARMS:
                paths.setdefault((colour, blink), []).append(box_path(cell.char, x, y))
            elif cell.char == "█":
                end = c
                while end + 1 < columns and row[end + 1].char == "█" and \
                        (row[end + 1].fg, row[end + 1].blink) == (cell.fg, cell.blink):
                    end += 1
                out.append(f'<rect x="{x}" y="{y}" width="{(end - c + 1) * CELL_W}" height="{CELL_H}" '
                           f'fill="{colour}"{blink}/>')
                c = end
            elif cell.char in BLOCKS:
                fx, fy, fw, fh = BLOCKS[cell.char]
                out.append(f'<rect x="{x + fx * CELL_W:g}" y="{y + fy * CELL_H:g}" '
                           f'width="{fw * CELL_W:g}" height="{fh * CELL_H:g}" fill="{colour}"{blink}/>')
            elif cell.char in SHADES:
                out.append(f'<rect x="{x}" y="{y}" width="{CELL_W}" height="{CELL_H}" fill="{colour}" '
                           f'fill-opacity="{SHADES[cell.char]}"{blink}/>')
            elif cell.char != " ":
                key = (cell.fg, cell.blink)
                if runs and runs[-1][0] == key and runs[-1][1][-1] == c - 1:
                    runs[-1][1].append(c)
                    runs[-1][2].append(cell.char)
                else:
                    runs.append((key, [c], [cell.char]))
            c += 1
        for (colour, blink), parts in paths.items():
            out.append(f'<path d="{"".join(parts)}" stroke="{colour}" stroke-width="{LINE}" '
                       f'fill="none"{blink}/>')
        for (fg, blink), cols, chars in runs:
            xs = " ".join(str(col * CELL_W) for col in cols)
            cls = ' class="blink"' if blink else ""
            out.append(f'<text x="{xs}" y="{y + BASELINE}" fill="{PC_PALETTE[fg]}"{cls}>'
                       f"{escape(''.join(chars))}</text>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--columns", type=int, default=80)
    parser.add_argument("--rows", type=int, default=25)
    args = parser.parse_args()
    text = sys.stdin.buffer.read().decode("utf-8", errors="replace")
    sys.stdout.write(svg(parse(text, args.columns, args.rows), args.columns, args.rows))


if __name__ == "__main__":
    main()
