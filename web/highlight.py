#!/usr/bin/env python3
"""Turns a lesson's main.cpp into highlighted HTML lines for the page, with Pygments at build time.

    highlight.py <main.cpp> <out.html>      one <span class="line"> per line of the file
    highlight.py --style <out.css>          the colours, scoped to the page's source view
"""
import sys

from pygments import highlight
from pygments.formatters import HtmlFormatter
from pygments.lexers import CppLexer

STYLE = "friendly"
DARK_STYLE = "github-dark"
# The backgrounds a source line is shown on, per theme: the plain line and the marked one
# (page.css). Every colour is made to stand out from both by at least this contrast.
LIGHT_BACKGROUNDS = ("#ffffff", "#ffe0dc")
DARK_BACKGROUNDS = ("#1e1f22", "#4a2323")
CONTRAST = 4.6


def lines_html(text):
    # Pygments closes its spans at every line end, so the output splits into self-contained lines.
    body = highlight(text, CppLexer(stripnl=False, ensurenl=False), HtmlFormatter(nowrap=True))
    lines = body.split("\n")
    if text.endswith("\n") and lines and lines[-1] == "":
        lines.pop()
    # Checked, so that the page never shows a line other than the file's.
    plain = text[:-1] if text.endswith("\n") else text
    wanted = plain.split("\n")
    if len(lines) != len(wanted):
        raise SystemExit(f"highlight.py: {len(lines)} lines highlighted, the file has {len(wanted)}")
    out = []
    for number, line in enumerate(lines, 1):
        out.append(f'<span class="line" id="L{number}" data-line="{number}">{line}</span>')
    return "\n".join(out) + "\n"


def luminance(colour):
    def channel(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b)


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def readable(colour, backgrounds):
    """The colour moved towards black (or white, on dark backgrounds) until it stands out enough."""
    dark = luminance(backgrounds[0]) < 0.5
    target = 255 if dark else 0
    rgb = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    for step in range(101):
        mixed = [round(c + (target - c) * step / 100) for c in rgb]
        candidate = "#%02x%02x%02x" % tuple(mixed)
        if all(contrast(candidate, b) >= CONTRAST for b in backgrounds):
            return candidate
    return "#ffffff" if dark else "#000000"


def rules(style, scope, backgrounds):
    """Colour, weight and slant of every token class of the style, at a readable contrast; the
    style's own backgrounds and borders are left out (the page draws its own)."""
    formatter = HtmlFormatter(style=style)
    out = []
    for cls, (css, _, _) in sorted(formatter.class2style.items()):
        props = []
        for prop in css.split(";"):
            name, _, value = (p.strip() for p in prop.partition(":"))
            if name == "color" and value.startswith("#"):
                value = value.lower()
                if len(value) == 4:
                    value = "#" + "".join(c * 2 for c in value[1:])
                props.append(f"color: {readable(value, backgrounds)}")
            elif name in ("font-weight", "font-style"):
                props.append(f"{name}: {value}")
        if props:
            out.append(f"{scope} .{cls} {{ {'; '.join(props)} }}")
    return out


def main(argv):
    if len(argv) == 3 and argv[1] == "--style":
        scope = ".source code"
        light = rules(STYLE, scope, LIGHT_BACKGROUNDS)
        dark = rules(DARK_STYLE, scope, DARK_BACKGROUNDS)
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write("/* Source colours for the lesson page (Pygments, styles %s and, for a dark\n"
                    "   theme, %s), each at least %.1f : 1 against the lines it is shown on. */\n"
                    % (STYLE, DARK_STYLE, CONTRAST))
            f.write("\n".join(light) + "\n")
            f.write("@media (prefers-color-scheme: dark) {\n  " + "\n  ".join(dark) + "\n}\n")
        return 0
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        text = f.read()
    with open(argv[2], "w", encoding="utf-8") as f:
        f.write(lines_html(text))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
