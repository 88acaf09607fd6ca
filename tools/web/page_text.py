#!/usr/bin/env python3
"""page_text.py IN OUT: a page's own file (HTML, JavaScript) as served:
without its // comments (whole lines, and those after code that follow two
blanks outside any string), blank lines and indentation, which a browser
does not need. The files have no string or template that spans lines,
where a line's leading blanks would count.
"""
import sys


def without_comment(line):
    at = line.find("  // ")
    while at >= 0:
        before = line[:at]
        if all(before.count(q) % 2 == 0 for q in "\"'`"):
            return before
        at = line.find("  // ", at + 1)
    return line


def main(source, target):
    with open(source, encoding="utf-8") as f:
        lines = [without_comment(line.rstrip("\n")).strip() for line in f]
    kept = [line for line in lines if line and not line.startswith("//")]
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(kept) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: page_text.py IN OUT")
    main(*sys.argv[1:])
