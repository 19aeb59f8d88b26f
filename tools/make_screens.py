#!/usr/bin/env python3
"""Draws the game's screens (assets/ANSI/*.ans) and writes them as CP437 ANSI.

Each screen is painted on an 80 x 25 grid of cells and written row by row
with explicit cursor positions, so no line feed, wrap or scroll ever
happens; only rows 1 to 23 are ever written. The game prints and asks on
top of the screens at fixed places: tests/game/screen_overlays.h lists
them, and this script refuses to write a screen that draws on one.

Run from anywhere:  python3 tools/make_screens.py
The output is deterministic: same script, same bytes.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUT_DIR = ROOT / "assets" / "ANSI"
OVERLAYS_H = ROOT / "tests" / "game" / "screen_overlays.h"

ROWS, COLS = 25, 80
LAST_ROW = 23  # rows 24 and 25 belong to the sysop's status line
ESC = "\x1b"
EOF_BYTE = b"\x1a"  # the display leaves out a file's last byte

# PC colour numbers.
BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, GREY = range(8)
DARKGREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, WHITE = range(8, 16)
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


# --- the canvas -------------------------------------------------------------


class Canvas:
    """An 80 x 25 grid of (character, foreground, background) cells."""

    def __init__(self):
        self.cells = [[(" ", GREY, BLACK) for _ in range(COLS)] for _ in range(ROWS)]

    def cell(self, row, col, ch, fg, bg=BLACK):
        if 1 <= row <= LAST_ROW and 1 <= col <= COLS:
            self.cells[row - 1][col - 1] = (ch, fg, bg)

    def text(self, row, col, s, fg, bg=BLACK):
        for i, ch in enumerate(s):
            self.cell(row, col + i, ch, fg, bg)

    def centre(self, row, s, fg, bg=BLACK, left=1, right=COLS):
        self.text(row, left + (right - left + 1 - len(s)) // 2, s, fg, bg)

    def fill(self, top, left, bottom, right, ch, fg, bg=BLACK):
        for r in range(top, bottom + 1):
            for c in range(left, right + 1):
                self.cell(r, c, ch, fg, bg)

    def rich(self, row, col, s, fg, hi, bg=BLACK):
        """Text where [bracketed] parts are drawn in the highlight colour."""
        colour = fg
        for ch in s:
            if ch == "[":
                colour = hi
            elif ch == "]":
                colour = fg
            else:
                self.cell(row, col, ch, colour, bg)
                col += 1

    def picture(self, row, col, lines, legend):
        """Paints `lines`; every character is a key of `legend` giving
        (glyph, fg, bg); a space leaves the cell as it is."""
        for r, line in enumerate(lines):
            for c, key in enumerate(line):
                if key != " ":
                    glyph, fg, bg = legend[key]
                    self.cell(row + r, col + c, glyph, fg, bg)


BOX_DOUBLE = "╔╗╚╝═║"
BOX_SINGLE = "┌┐└┘─│"


def box(cv, top, left, bottom, right, fg, bg=BLACK, style=BOX_DOUBLE):
    tl, tr, bl, br, h, v = style
    for c in range(left + 1, right):
        cv.cell(top, c, h, fg, bg)
        cv.cell(bottom, c, h, fg, bg)
    for r in range(top + 1, bottom):
        cv.cell(r, left, v, fg, bg)
        cv.cell(r, right, v, fg, bg)
    cv.cell(top, left, tl, fg, bg)
    cv.cell(top, right, tr, fg, bg)
    cv.cell(bottom, left, bl, fg, bg)
    cv.cell(bottom, right, br, fg, bg)


def frame(cv, fg, accent, bottom=22):
    """The outer double frame of a screen, with studs at the corners."""
    box(cv, 1, 1, bottom, COLS, fg)
    for c in (4, COLS - 3):
        cv.cell(1, c, "╤", fg)
        cv.cell(bottom, c, "╧", fg)
    cv.cell(1, 3, "■", accent)
    cv.cell(1, COLS - 2, "■", accent)
    cv.cell(bottom, 3, "■", accent)
    cv.cell(bottom, COLS - 2, "■", accent)


def rule(cv, row, left, right, fg, ch="─"):
    for c in range(left, right + 1):
        cv.cell(row, c, ch, fg)


def divider(cv, row, fg, accent, left=2, right=COLS - 1):
    """A horizontal rule that joins the frame, with a gem in the middle."""
    rule(cv, row, left, right, fg, "─")
    cv.cell(row, left - 1, "╟", fg)
    cv.cell(row, right + 1, "╢", fg)
    mid = (left + right) // 2
    cv.text(row, mid - 2, "─═■═─", accent)
    cv.cell(row, mid, "■", accent)


# --- the title font: three rows of half blocks per letter ---------------------

FONT = {
    "A": ["▄▀▀▄", "█▀▀█", "▀  ▀"],
    "B": ["█▀▀▄", "█▀▀▄", "▀▀▀ "],
    "C": ["▄▀▀▀", "█   ", " ▀▀▀"],
    "D": ["█▀▀▄", "█  █", "▀▀▀ "],
    "E": ["█▀▀▀", "█▀▀ ", "▀▀▀▀"],
    "F": ["█▀▀▀", "█▀▀ ", "▀   "],
    "G": ["▄▀▀▀", "█ ▀█", " ▀▀▀"],
    "H": ["█  █", "█▀▀█", "▀  ▀"],
    "I": ["▀█▀", " █ ", "▀▀▀"],
    "K": ["█ ▄▀", "█▀▄ ", "▀  ▀"],
    "L": ["█   ", "█   ", "▀▀▀▀"],
    "M": ["█▄ ▄█", "█ ▀ █", "▀   ▀"],
    "N": ["█▄  █", "█ ▀▄█", "▀   ▀"],
    "O": ["▄▀▀▄", "█  █", " ▀▀ "],
    "P": ["█▀▀▄", "█▀▀ ", "▀   "],
    "R": ["█▀▀▄", "█▀▀▄", "▀  ▀"],
    "S": ["▄▀▀▀", " ▀▀▄", "▀▀▀ "],
    "T": ["▀▀█▀▀", "  █  ", "  ▀  "],
    "U": ["█  █", "█  █", " ▀▀ "],
    "V": ["█   █", " █ █ ", "  ▀  "],
    "W": ["█   █", "█ █ █", " ▀ ▀ "],
    "Y": ["█   █", " ▀▄▀ ", "  ▀  "],
    "'": ["█", "▀", " "],
    " ": ["  ", "  ", "  "],
}


def title_width(word):
    return sum(len(FONT[ch][0]) + 1 for ch in word) - 1


def title(cv, row, word, colours, left=1, right=COLS):
    """Big letters on three rows, centred; one colour per row gives them a
    lit-from-above look."""
    col = left + (right - left + 1 - title_width(word)) // 2
    for ch in word:
        glyph = FONT[ch]
        for r in range(3):
            for i, g in enumerate(glyph[r]):
                if g != " ":
                    cv.cell(row + r, col + i, g, colours[r])
        col += len(glyph[0]) + 1
    return col


def headed(cv, word, frame_fg, accent, colours):
    """The common head: frame, a title on rows 2 to 4 and flourishes."""
    frame(cv, frame_fg, accent)
    title(cv, 2, word, colours)
    width = title_width(word)
    start = 1 + (COLS - width) // 2
    end = start + width - 1
    left_end = start - 3
    right_start = end + 3
    # The right flourish mirrors the left one, so a wide title clipped by
    # the frame stays symmetric.
    for c in range(max(3, left_end - 14), left_end + 1):
        glyph = "═" if c > left_end - 9 else "─"
        cv.cell(3, c, glyph, accent)
        cv.cell(3, start + end - c, glyph, accent)
    if left_end - 14 >= 3:
        cv.cell(3, left_end - 9, "╪", accent)
        cv.cell(3, right_start + 9, "╪", accent)
    cv.cell(3, left_end + 1, "■", colours[0])
    cv.cell(3, right_start - 1, "■", colours[0])


def sprinkle(cv, top, left, bottom, right, glyphs, colours, seed, density=9):
    """Deterministic scattering (stars, crowds, sparks)."""
    state = seed
    for r in range(top, bottom + 1):
        for c in range(left, right + 1):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            if (state >> 16) % density == 0:
                pick = (state >> 8) % len(glyphs)
                cv.cell(r, c, glyphs[pick], colours[(state >> 4) % len(colours)])


# --- pieces of scenery --------------------------------------------------------


def castle(cv, base, centre):
    """A castle of grey stone with lit windows, standing on row `base`."""
    wall_top = base - 3
    for c in range(centre - 26, centre + 27):
        cv.cell(wall_top, c, "▄" if (c - centre) % 2 == 0 else " ", GREY)
        for r in range(wall_top + 1, base + 1):
            cv.cell(r, c, "█" if (r + c) % 7 else "▓", GREY)
    # towers: (centre offset, half width, height above the wall)
    for off, half, height in ((-26, 3, 3), (-13, 3, 4), (0, 5, 5), (13, 3, 4), (26, 3, 3)):
        top = wall_top - height
        for c in range(centre + off - half, centre + off + half + 1):
            cv.cell(top, c, "▄" if (c - centre - off) % 2 == 0 else " ", WHITE)
            for r in range(top + 1, base + 1):
                shade = "▓" if c == centre + off + half else "█"
                cv.cell(r, c, shade, WHITE if c < centre + off else GREY)
        # flag
        cv.cell(top - 1, centre + off, "│", DARKGREY)
        cv.cell(top - 2, centre + off, "│", DARKGREY)
        cv.text(top - 2, centre + off + 1, "▀▀" if off else "▀▀▀", LRED if off else YELLOW)
        # windows
        for r in range(top + 2, wall_top, 2):
            cv.cell(r, centre + off, "■", YELLOW, GREY)
    # arrow slits on the wall and the gate
    for off in (-20, -7, 7, 20):
        cv.cell(wall_top + 1, centre + off, "▌", DARKGREY, GREY)
    cv.text(base - 2, centre - 2, "▄▀▀▀▄", DARKGREY, GREY)
    cv.fill(base - 1, centre - 2, base, centre + 2, " ", BLACK, BLACK)
    cv.text(base - 1, centre - 2, "█   █", DARKGREY)
    cv.text(base, centre - 1, "░░░", BROWN)


def triangle(x, period):
    """0 .. period/2 and back: a cheap, exact wave."""
    x %= period
    return min(x, period - x)


def hills(cv, row, left, right):
    """Rolling green ground on rows `row` to `row` + 2, in half-row steps."""
    for c in range(left, right + 1):
        height = (triangle(c, 26) * 2 + triangle(c + 7, 10)) // 4  # 0 .. 4 half rows
        if height >= 4:
            cv.cell(row, c, "█", GREEN)
        elif height == 3:
            cv.cell(row, c, "▄", GREEN)
        cv.cell(row + 1, c, "█" if height >= 2 else "▄", GREEN)
        cv.cell(row + 2, c, "▓" if (c + height) % 3 else "▒", GREEN)


def moon(cv, row, col):
    cv.text(row, col, "▄██▄", YELLOW)
    cv.text(row + 1, col, "▀██▀", YELLOW)
    cv.cell(row, col + 3, "▄", WHITE)
    cv.cell(row + 1, col + 3, "▀", WHITE)


def bunting(cv, row, left, right):
    colours = [LRED, YELLOW, LBLUE, LGREEN, LMAGENTA]
    for i, c in enumerate(range(left, right + 1)):
        cv.cell(row, c, "▀" if i % 2 == 0 else "▄", colours[(i // 2) % len(colours)])


def crowd(cv, row, left, right, seed):
    """Spectators on a stand: heads on `row`, coloured tunics below, and
    the stone of the stand under them."""
    skins = [BROWN, YELLOW, WHITE, BROWN]
    tunics = [LRED, LBLUE, LGREEN, LMAGENTA, YELLOW, LCYAN, RED, BLUE]
    state = seed
    for c in range(left, right + 1):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        if (c - left) % 2 == 0 and (state >> 16) % 7:
            cv.cell(row, c, "▄", skins[(state >> 8) % len(skins)])
            cv.cell(row + 1, c, "█", tunics[(state >> 11) % len(tunics)])
        else:
            cv.cell(row + 1, c, "▄", DARKGREY)
        cv.cell(row + 2, c, "▀" if c % 4 else "█", DARKGREY)


def helm(cv, row, col):
    """A knight's great helm, nine columns wide, with a red crest."""
    lines = [
        "   ccc   ",
        "  ▄▄c▄▄  ",
        " ███████ ",
        " ███████ ",
        " sssnsss ",
        " ███████ ",
        " █o█o█o█ ",
        "  ▀███▀  ",
    ]
    legend = {
        "▄": ("▄", GREY, BLACK), "█": ("█", GREY, BLACK), "▀": ("▀", GREY, BLACK),
        "c": ("█", LRED, BLACK),  # the crest
        "s": ("▀", DARKGREY, GREY),  # the eye slit, half a row of shadow
        "n": ("█", GREY, BLACK),  # the nasal bar
        "o": ("∙", BLACK, GREY),  # breathing holes
    }
    cv.picture(row, col, lines, legend)
    cv.cell(row, col + 3, "▄", LRED)
    cv.cell(row, col + 5, "▄", LRED)
    for r in (2, 3, 5):
        cv.cell(row + r, col + 1, "█", WHITE)  # light from the left
        cv.cell(row + r, col + 7, "▓", GREY)


def torch(cv, row, col):
    cv.text(row, col, " ▄ ", YELLOW)
    cv.text(row + 1, col, "▐█▌", LRED)
    cv.cell(row + 1, col + 1, "█", YELLOW)
    cv.text(row + 2, col, "▀█▀", BROWN)
    cv.text(row + 3, col, " █ ", BROWN)
    cv.text(row + 4, col, " █ ", BROWN)
    cv.text(row + 5, col, "▄█▄", DARKGREY)


def shield(cv, row, col, field, charge):
    """A heater shield seven columns wide and five rows tall."""
    cv.text(row, col, "▄▄▄▄▄▄▄", GREY)
    for r, (l, w) in enumerate([(0, 7), (0, 7), (1, 5), (2, 3)]):
        cv.fill(row + 1 + r, col + l, row + 1 + r, col + l + w - 1, "█", field)
    cv.cell(row + 1, col + 3, "█", charge)
    cv.text(row + 2, col + 2, "███", charge)
    cv.cell(row + 3, col + 3, "█", charge)
    cv.cell(row + 4, col + 3, "▀", field)


def sword_horizontal(cv, row, col, length, pointing_left=False):
    """Pommel, grip, cross-guard and a blade of `length` cells, on one row
    (the guard reaches one row up and down)."""
    parts = [("▄", BROWN), ("█", BROWN), ("╫", YELLOW)] + [("▀", WHITE)] * length + [("▀", GREY)]
    if pointing_left:
        parts.reverse()
    for i, (glyph, fg) in enumerate(parts):
        cv.cell(row, col + i, glyph, fg)
    guard = col + (len(parts) - 3 if pointing_left else 2)
    cv.cell(row - 1, guard, "▄", YELLOW)
    cv.cell(row + 1, guard, "▀", YELLOW)


def sword_vertical(cv, top, col, length):
    cv.cell(top, col, "▄", BROWN)
    cv.cell(top + 1, col, "█", BROWN)
    cv.text(top + 2, col - 1, "▀█▀", YELLOW)
    for r in range(top + 3, top + 3 + length):
        cv.cell(r, col, "█", WHITE)
    cv.cell(top + 3 + length, col, "▀", GREY)


def mug(cv, row, col):
    """A foaming mug of ale, two rows tall, standing on the row below."""
    cv.text(row, col, "▄▄▄", WHITE)
    cv.text(row + 1, col, "█▓█", YELLOW)
    cv.cell(row + 1, col + 3, "▐", BROWN)


def bottle(cv, row, col, colour):
    cv.cell(row, col, "▄", colour)
    cv.text(row + 1, col - 1, "▐█▌", colour)


def candle(cv, row, col):
    cv.cell(row, col, "°", YELLOW)
    cv.cell(row + 1, col, "█", WHITE)
    cv.text(row + 2, col - 1, "▀█▀", BROWN)


def tower(cv, top, bottom, left):
    """The master's slender tower with a glowing window."""
    cv.text(top, left + 2, "▄█▄", MAGENTA)
    cv.text(top + 1, left + 1, "▄███▄", MAGENTA)
    cv.text(top + 2, left, "▀█▀█▀█▀", LMAGENTA)
    for r in range(top + 3, bottom + 1):
        cv.text(r, left + 1, "█████", GREY)
        cv.cell(r, left + 5, "▓", DARKGREY)
    cv.text(top + 5, left + 2, "▄▄▄", YELLOW, GREY)
    cv.text(top + 6, left + 2, "███", YELLOW)
    cv.text(top + 7, left + 2, "▀▀▀", YELLOW, GREY)
    for r in range(top + 10, bottom, 3):
        cv.cell(r, left + 3, "▌", DARKGREY, GREY)


def anvil(cv, row, col):
    cv.text(row, col, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄", GREY)
    cv.text(row + 1, col, "▀▀▀████████▀▀▀", GREY)
    cv.text(row + 2, col + 4, "▄████▄", DARKGREY)
    cv.text(row + 3, col + 2, "██████████", DARKGREY)


def hammer(cv, row, col):
    cv.text(row, col, "▄███▄", DARKGREY)
    cv.text(row + 1, col + 2, "█", BROWN)
    cv.text(row + 2, col + 2, "█", BROWN)
    cv.text(row + 3, col + 2, "▀", BROWN)


def quill(cv, row, col):
    cv.text(row, col + 4, "▄▄", WHITE)
    cv.text(row + 1, col + 2, "▄██▀", WHITE)
    cv.text(row + 2, col, "▄██▀", GREY)
    cv.text(row + 3, col, "▀", DARKGREY)


def tombstone(cv, row, col):
    lines = [
        "   ▄▄▄▄▄▄▄▄▄   ",
        " ▄███████████▄ ",
        " █████████████ ",
        " █████████████ ",
        " █████████████ ",
        " █████████████ ",
        " █████████████ ",
        "▄█████████████▄",
    ]
    legend = {"▄": ("▄", GREY, BLACK), "█": ("█", GREY, BLACK)}
    cv.picture(row, col, lines, legend)
    for r in range(row + 2, row + 8):
        cv.cell(r, col + 13, "▓", DARKGREY)
    cv.text(row + 2, col + 5, "R.I.P", DARKGREY, GREY)
    cv.cell(row + 4, col + 7, "│", DARKGREY, GREY)
    cv.text(row + 5, col + 5, "─┼─", DARKGREY, GREY)
    cv.cell(row + 6, col + 7, "│", DARKGREY, GREY)


def crown(cv, row, col):
    cv.text(row, col, "▄   ▄   ▄   ▄", YELLOW)
    cv.text(row + 1, col, "█▄ ▄█▄ ▄█▄ ▄█", YELLOW)
    cv.text(row + 2, col, "█████████████", YELLOW)
    cv.text(row + 3, col, "█▀▀▀▀▀▀▀▀▀▀▀█", BROWN)
    for i, colour in enumerate((LRED, LBLUE, LGREEN, LBLUE, LRED)):
        cv.cell(row + 2, col + 2 + i * 2, "■", colour, BROWN)


# --- the screens --------------------------------------------------------------


def screen_open():
    cv = Canvas()
    box(cv, 1, 1, LAST_ROW, COLS, BLUE)
    for c in (4, COLS - 3):
        cv.cell(1, c, "╤", BLUE)
        cv.cell(LAST_ROW, c, "╧", BLUE)
    sprinkle(cv, 2, 2, 15, 79, "·∙+", [DARKGREY, GREY, WHITE, LBLUE], 7, density=23)
    cv.fill(2, 8, 7, 72, " ", GREY)
    title(cv, 3, "SAGAS OF ELD", [YELLOW, BROWN, RED])
    cv.centre(6, "─── a door game of knights, gold and glory ───", LCYAN)
    moon(cv, 7, 72)
    hills(cv, 16, 2, 79)
    castle(cv, 17, 40)
    cv.text(18, 38, "░░░░░", BROWN)
    cv.text(19, 37, "░░░░░░░", BROWN)
    cv.fill(20, 2, 21, 79, " ", GREY)
    cv.centre(20, "Two battles and thirty arena fights a day.  Rise to the tenth level and win.",
              GREY)
    cv.text(22, 3, "The realm of Eld is hosted by", DARKGREY)
    cv.text(22, 33, "──═", BLUE)
    cv.cell(22, 37, "▐", BLUE)
    cv.fill(22, 38, 22, 79, " ", WHITE, BLUE)  # the plaque the BBS name is printed on
    cv.cell(22, 79, "▌", BLUE)
    return cv


def screen_welcome():
    cv = Canvas()
    headed(cv, "WELCOME", CYAN, LCYAN, [WHITE, LCYAN, CYAN])
    story = [
        "Stranger, you stand before the gates of [Eld], where knights win their",
        "[glory] in the arena, their [gold] in the tavern, and their [names] in the",
        "songs of the bards.  No one here knows your face yet.",
        "",
        "Choose the name other knights will know you by.  It cannot be changed.",
    ]
    for i, line in enumerate(story):
        cv.rich(6 + i, 6, line, GREY, WHITE)
    box(cv, 12, 9, 14, 68, CYAN, style=BOX_SINGLE)
    cv.text(13, 13, "What name shall the bards sing? ", YELLOW)
    cv.text(13, 11, "»", LCYAN)
    cv.text(13, 66, "«", LCYAN)
    divider(cv, 17, CYAN, LCYAN)
    cv.rich(19, 6, "Names of up to [18] letters.  A name already taken in the realm is", GREY,
            WHITE)
    cv.rich(20, 6, "refused.  Then the [instructions] follow, and your saga begins.", GREY, WHITE)
    return cv


def screen_instruct():
    cv = Canvas()
    headed(cv, "HOW TO PLAY", GREEN, LGREEN, [WHITE, LGREEN, GREEN])
    left = [
        "[Every day] you have:",
        " [2] battles against other knights",
        " [30] fights in the arena",
        " [1] game of Hi/Lo, [1] of dice and",
        "   [1] drink in the tavern",
        "",
        "[Winning] a knight battle takes 30%",
        "of the loser's gold and 10% of the",
        "loser's experience.  The loser is",
        "[dead] until the next day.",
    ]
    right = [
        "[The master] heals your wounds for",
        "10 gold a point, and raises you a",
        "[level] once you have the experience.",
        "Reach the [tenth level] to win: your",
        "saga is sung and a new one begins.",
        "",
        "[The armourer and weaponsmith] sell",
        "ten grades of steel.  The better",
        "your gear, the more blows you land.",
        "[Messages] reach knights at the menu.",
    ]
    for i, line in enumerate(left):
        cv.rich(6 + i, 5, line, GREY, LGREEN)
    for i, line in enumerate(right):
        cv.rich(6 + i, 43, line, GREY, LGREEN)
    for r in range(6, 16):
        cv.cell(r, 40, "│" if r % 2 else "·", GREEN)
    divider(cv, 17, GREEN, LGREEN)
    sword_horizontal(cv, 19, 5, 19)
    cv.centre(19, "Fight well, knight.", WHITE)
    sword_horizontal(cv, 19, 53, 19, pointing_left=True)
    cv.centre(20, "The arena never sleeps, but the dead must wait for dawn.", DARKGREY)
    return cv


def screen_dead():
    cv = Canvas()
    headed(cv, "SLAIN", RED, LRED, [LRED, RED, DARKGREY])
    tombstone(cv, 7, 9)
    cv.fill(15, 3, 15, 31, "▄", GREEN)
    cv.fill(16, 3, 16, 31, "▓", GREEN)
    lines = [
        "You lie [dead] on the cold earth of Eld.",
        "",
        "The crows gather, the crowd goes home, and",
        "your gold lies in another knight's purse.",
        "",
        "At dawn the healers will find you and",
        "[breathe life] into you again.",
        "",
        "Return [tomorrow], and take your revenge.",
    ]
    for i, line in enumerate(lines):
        cv.rich(7 + i, 34, line, GREY, LRED)
    for c in range(36, 77, 8):
        cv.text(18, c, "▄┼▄", DARKGREY)
        cv.text(19, c, "███", DARKGREY)
    cv.fill(20, 3, 20, 78, "▀", GREEN)
    cv.centre(21, "Even the bravest knight of Eld bleeds.", DARKGREY)
    return cv


def screen_main():
    cv = Canvas()
    headed(cv, "SAGAS OF ELD", BLUE, LBLUE, [YELLOW, BROWN, RED])
    cv.centre(5, "The town square.  Torches burn, a herald calls the day's deeds.", DARKGREY)
    box(cv, 6, 4, 14, 77, BLUE, style=BOX_SINGLE)
    cv.text(6, 8, "┤ Where will you go? ├", BLUE)
    cv.text(6, 10, "Where will you go?", LCYAN)
    left = [
        ("L", "List the knights of the realm"),
        ("B", "Battle another knight"),
        ("Y", "Your own statistics"),
        ("I", "Fight in the arena"),
        ("T", "The tavern"),
    ]
    right = [
        ("V", "Visit the master"),
        ("A", "The armourer"),
        ("W", "The weaponsmith"),
        ("S", "Send a message"),
        ("Q", "Quit to the BBS"),
    ]
    for col, items in ((6, left), (42, right)):
        for i, (key, words) in enumerate(items):
            row = 8 + i
            cv.text(row, col, "(", BROWN)
            cv.cell(row, col + 1, key, YELLOW)
            cv.text(row, col + 2, ")", BROWN)
            cv.text(row, col + 4, words, GREY)
            cv.cell(row, col + 4, words[0], WHITE)
    cv.cell(6, 40, "┬", BLUE)
    cv.cell(14, 40, "┴", BLUE)
    for r in range(7, 14):
        cv.cell(r, 40, "│", DARKGREY)
    box(cv, 16, 17, 19, 63, BLUE)
    cv.text(18, 22, "What is thy will, knight? ", YELLOW)
    cv.centre(17, "press the letter of your choice", DARKGREY)
    torch(cv, 15, 8)
    torch(cv, 15, 70)
    cv.centre(21, "Your record is saved each time you return to this square.", DARKGREY)
    return cv


def screen_battle():
    cv = Canvas()
    headed(cv, "THE LISTS", RED, LRED, [WHITE, LRED, RED])
    cv.text(5, 25, "Name the knight to battle: ", YELLOW)
    cv.text(5, 4, "»", RED)
    cv.text(5, 6, "A challenge!", LRED)
    rule(cv, 6, 3, 78, DARKGREY, "·")
    shield(cv, 7, 69, RED, YELLOW)
    shield(cv, 13, 69, BLUE, WHITE)
    bunting(cv, 18, 2, 79)
    crowd(cv, 19, 2, 79, 5)
    cv.text(18, 29, " honour to the victor ", YELLOW)
    return cv


def screen_arena():
    cv = Canvas()
    headed(cv, "THE ARENA", BROWN, YELLOW, [YELLOW, BROWN, RED])
    cv.text(5, 4, "Sand, sun", BROWN)
    cv.text(6, 4, "and steel:", BROWN)
    cv.text(7, 4, "30 fights a day.", BROWN)
    helm(cv, 5, 69)
    torch(cv, 13, 72)
    cv.fill(18, 2, 18, 79, "▄", BROWN)
    crowd(cv, 19, 2, 79, 9)
    cv.text(18, 28, " The crowd roars for blood! ", YELLOW)
    return cv


def screen_master():
    cv = Canvas()
    headed(cv, "THE MASTER", MAGENTA, LMAGENTA, [WHITE, LMAGENTA, MAGENTA])
    cv.text(5, 5, "The old master looks up. Hail, ", LCYAN)
    cv.rich(7, 5, "\"I heal your wounds for [10 gold] a point.  Hold enough [experience]",
            GREY, WHITE)
    cv.rich(8, 5, "and I raise you a level.  Rise past the ninth, and Eld is yours.\"", GREY,
            WHITE)
    levels = [80000, 220000, 420000, 680000, 1000000, 1380000, 1820000, 2320000, 2880000]
    for i, need in enumerate(levels):
        row = 9 + i % 3
        col = 5 + (i // 3) * 22
        cv.text(row, col, "{} to {}".format(i + 1, i + 2), LMAGENTA)
        cv.text(row, col + 2, "to", DARKGREY)
        cv.text(row, col + 7, "{:>10,}".format(need), WHITE)
    tower(cv, 11, 21, 71)
    cv.fill(21, 3, 21, 69, "▀", DARKGREY)
    for c in (56, 62, 68):
        candle(cv, 19, c)
    cv.text(20, 5, "Dust, old books, and a smell of herbs.", DARKGREY)
    return cv


def screen_win():
    cv = Canvas()
    headed(cv, "VICTORY", YELLOW, WHITE, [WHITE, YELLOW, BROWN])
    sprinkle(cv, 5, 2, 21, 79, "∙·*+", [YELLOW, WHITE, LCYAN, LMAGENTA], 21, density=17)
    cv.fill(6, 30, 11, 50, " ", GREY)
    crown(cv, 7, 34)
    cv.fill(12, 7, 20, 74, " ", GREY)
    lines = [
        "You have risen to the [tenth level].  No knight of Eld stands",
        "above you, and the bards sing your saga in every hall.",
        "",
        "But one saga must end for the next to begin: your knight lays",
        "down arms and gold, and starts anew at the [first level] with",
        "[1,000] gold and bare hands.  Your name and your glory remain.",
    ]
    for i, line in enumerate(lines):
        cv.rich(13 + i, 10, line, GREY, YELLOW)
    return cv


def screen_tavern():
    cv = Canvas()
    headed(cv, "THE TAVERN", BROWN, YELLOW, [YELLOW, BROWN, RED])
    cv.centre(5, "A roaring fire, a loud crowd and the smell of ale.  Once a day each:",
              DARKGREY)
    menu = [
        (6, 6, "H", "Hi/Lo: guess the next card"),
        (6, 44, "D", "Dice: guess the next roll"),
        (7, 6, "O", "Order a drink from the keeper"),
        (7, 44, "L", "Leave the tavern"),
    ]
    for row, col, key, words in menu:
        cv.text(row, col, "(", BROWN)
        cv.cell(row, col + 1, key, YELLOW)
        cv.text(row, col + 2, ")", BROWN)
        cv.text(row, col + 4, words, GREY)
    cv.text(8, 19, "What will it be, traveller? ", YELLOW)
    cv.fill(21, 2, 21, 79, "▀", BROWN)  # the bar counter
    for c in (8, 30, 58):
        mug(cv, 19, c)
    for c, colour in ((16, GREEN), (22, RED), (50, BLUE), (72, GREEN)):
        bottle(cv, 19, c, colour)
    cv.text(20, 38, "▐∙ ∙▌", BLACK, GREY)  # a die
    cv.text(19, 38, "▄▄▄▄▄", GREY)
    cv.text(20, 64, "┌K┐", WHITE)  # a card
    cv.cell(20, 65, "K", LRED)
    return cv


def shop_head(cv, word, item_label, kind):
    headed(cv, word, CYAN, LCYAN, [WHITE, GREY, DARKGREY])
    cv.text(5, 18, item_label, YELLOW)
    cv.text(6, 18, "Gold in your purse: ", YELLOW)
    box(cv, 7, 4, 14, 78, CYAN, style=BOX_SINGLE)
    cv.text(7, 8, "┤ Price list ├", CYAN)
    cv.text(7, 10, "Price list", LCYAN)
    prices = [10000, 50000, 110000, 170000, 240000, 320000, 410000, 510000, 620000, 1000000]
    for i, price in enumerate(prices):
        row = 8 + i % 5
        col = 6 + (i // 5) * 37  # 34 columns each
        grade = i + 1
        cv.text(row, col, "{:>2}".format(grade), YELLOW)
        cv.text(row, col + 3, "Grade {} Steel {}".format(grade, kind), GREY)
        cv.text(row, col + 25, "{:>9,}".format(price), WHITE)
    cv.cell(7, 41, "┬", CYAN)
    cv.cell(14, 41, "┴", CYAN)
    for r in range(8, 13):
        cv.cell(r, 41, "│", DARKGREY)
    cv.rich(13, 6, "Trade in what you own: [5%] off.  Type the grade you want below.",
            DARKGREY, LCYAN)


def screen_armor():
    cv = Canvas()
    shop_head(cv, "ARMOURER", "Armour you wear now: ", "Armor")
    shield(cv, 15, 70, BLUE, YELLOW)
    anvil(cv, 18, 34)
    hammer(cv, 17, 52)
    cv.text(21, 5, "The armourer wipes his hands.", DARKGREY)
    cv.text(20, 5, "Clang.  Clang.  Clang.", GREY)
    return cv


def screen_weapons():
    cv = Canvas()
    shop_head(cv, "WEAPONSMITH", "Weapon you carry now: ", "Sword")
    for col in (62, 67, 72):
        sword_vertical(cv, 16, col, 2)
    cv.fill(21, 59, 21, 75, "▀", BROWN)
    sword_horizontal(cv, 20, 5, 36)
    cv.text(21, 5, "Blades line the walls; the forge glows red.", DARKGREY)
    return cv


def screen_message():
    cv = Canvas()
    headed(cv, "MESSAGES", GREEN, LGREEN, [WHITE, LGREEN, GREEN])
    cv.text(5, 4, "Raven post", GREEN)
    rule(cv, 6, 3, 78, DARKGREY, "·")
    rule(cv, 17, 3, 78, DARKGREY, "·")
    quill(cv, 18, 5)
    cv.rich(19, 13, "A raven carries up to [three lines] to any knight of the realm,", GREY,
            LGREEN)
    cv.rich(20, 13, "and waits until that knight comes back to the [town square].", GREY,
            LGREEN)
    return cv


def screen_stats():
    cv = Canvas()
    headed(cv, "YOUR SAGA", BLUE, LBLUE, [WHITE, LCYAN, CYAN])
    cv.text(5, 29, "The saga of ", YELLOW)
    box(cv, 8, 3, 18, 78, BLUE, style=BOX_SINGLE)
    labels = [
        (10, 6, "Experience: "),
        (10, 39, "Armour: "),
        (12, 6, "Gold: "),
        (12, 40, "Knight Battles: "),
        (14, 6, "Health: "),
        (14, 41, "Arena Fights: "),
        (16, 6, "Weapon: "),
    ]
    for row, col, label in labels:
        cv.text(row, col, label, WHITE)
        cv.cell(row, col + len(label) - 2, ":", LBLUE)
    cv.text(8, 31, "┤ Deeds and wealth ├", BLUE)
    cv.text(8, 33, "Deeds and wealth", LCYAN)
    shield(cv, 13, 66, RED, YELLOW)
    cv.centre(20, "Your level and your rank stand in the hall of heroes (L in the square).",
              DARKGREY)
    return cv


def screen_ranks():
    cv = Canvas()
    headed(cv, "HALL OF HEROES", BLUE, LBLUE, [YELLOW, BROWN, RED])
    cv.centre(6, "The knights of the realm, the most experienced first", DARKGREY)
    for col, head in ((5, "Knight"), (29, "Experience"), (47, "Level"), (60, "Status"),
                      (69, "Online")):
        cv.text(8, col, head, LCYAN)
    rule(cv, 9, 4, 77, BLUE)
    rule(cv, 20, 4, 77, BLUE)
    cv.rich(21, 5, "[Dead] knights rise again at dawn.  [ON] marks a knight in the game now.",
            DARKGREY, LRED)
    return cv


SCREENS = {
    "open.ans": screen_open,
    "welcome.ans": screen_welcome,
    "instruct.ans": screen_instruct,
    "dead.ans": screen_dead,
    "main.ans": screen_main,
    "battle.ans": screen_battle,
    "arena.ans": screen_arena,
    "master.ans": screen_master,
    "win.ans": screen_win,
    "tavern.ans": screen_tavern,
    "armor.ans": screen_armor,
    "weapons.ans": screen_weapons,
    "message.ans": screen_message,
    "stats.ans": screen_stats,
    "ranks.ans": screen_ranks,
}


# --- overlays and output --------------------------------------------------------


def read_overlays():
    """{file: [(row, col, width), ...]} from the game's overlay table."""
    text = OVERLAYS_H.read_text(encoding="utf-8")
    arrays = {}
    for name, body in re.findall(r"OverlayRegion k(\w+)Overlays\[\] = \{(.*?)\n\};", text, re.S):
        arrays[name] = [tuple(map(int, m)) for m in re.findall(r"\{(\d+), (\d+), (\d+),", body)]
    return {f: arrays[n] for f, n in re.findall(r'\{"(\w+\.ans)", k(\w+)Overlays', text)}


def overlay_spills(cv, regions):
    """The overlay cells the art has drawn on (a background alone is fine)."""
    return [(row, c) for row, col, width in regions for c in range(col, col + width)
            if cv.cells[row - 1][c - 1][0] != " "]


def sgr(fg, bg):
    bold = "1;" if fg >= 8 else ""
    return "{}[0;{}{};{}m".format(ESC, bold, 30 + PC_TO_ANSI[fg & 7], 40 + PC_TO_ANSI[bg])


def encode(cv):
    """Row by row with explicit positions; runs of black blanks are skipped
    with cursor-forward (the game clears the screen first)."""
    out = [ESC + "[0m"]
    pen = None
    for r in range(1, LAST_ROW + 1):
        row = cv.cells[r - 1]
        inked = [c for c in range(COLS) if row[c][0] != " " or row[c][2] != BLACK]
        if not inked:
            continue
        first, last = inked[0], inked[-1]
        out.append("{}[{};{}H".format(ESC, r, first + 1))
        c = first
        while c <= last:
            ch, fg, bg = row[c]
            if ch == " " and bg == BLACK:
                run = c
                while run <= last and row[run][0] == " " and row[run][2] == BLACK:
                    run += 1
                if run - c >= 4:
                    out.append("{}[{}C".format(ESC, run - c))
                    c = run
                    continue
                if pen is None or pen[1] != BLACK:
                    pen = (GREY, BLACK)
                    out.append(sgr(*pen))
                out.append(" ")
                c += 1
                continue
            want = (fg, bg)
            if ch == " ":
                want = (pen[0] if pen else GREY, bg)
            if want != pen:
                pen = want
                out.append(sgr(*pen))
            out.append(ch)
            c += 1
    out.append(ESC + "[0m")
    data = "".join(out).encode("cp437")
    # Bytes below 32 are controls to a terminal; only ESC may appear.
    stray = sorted({b for b in data if b < 32 and b != 27})
    if stray:
        raise ValueError("control bytes drawn as glyphs: {}".format(stray))
    return data + EOF_BYTE


def main():
    overlays = read_overlays()
    missing = set(SCREENS) ^ set(overlays)
    if missing:
        sys.exit("screens and overlay table disagree on: " + ", ".join(sorted(missing)))
    OUT_DIR.mkdir(parents=True, exist_ok=True)
    failed = False
    for name, draw in SCREENS.items():
        cv = draw()
        spills = overlay_spills(cv, overlays[name])
        if spills:
            failed = True
            print("{}: art on overlay cells {}".format(name, spills[:8]), file=sys.stderr)
            continue
        (OUT_DIR / name).write_bytes(encode(cv))
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
