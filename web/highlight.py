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


def main(argv):
    if len(argv) == 3 and argv[1] == "--style":
        scope = ".source code"
        # Only the rules for the page's source view; the formatter's own table and line-number
        # rules are left out.
        rules = HtmlFormatter(style=STYLE).get_style_defs(scope).splitlines()
        css = "\n".join(r for r in rules if r.startswith(scope))
        with open(argv[2], "w", encoding="utf-8") as f:
            f.write("/* Source colours for the lesson page (Pygments, style %s). */\n" % STYLE)
            f.write(css + "\n")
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
