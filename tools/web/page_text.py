#!/usr/bin/env python3
"""page_text.py IN OUT: a page's own file (HTML, JavaScript) as served:
without its // comments (whole lines, and those after code that follow two
blanks outside any string), blank lines and indentation, which a browser
does not need; in scripts and style sheets also without the blanks next to
an operator or a bracket, and the semicolons before a closing brace. The files have no string or template that spans
lines, where a line's leading blanks would count, no regular expression
literal, no unary sign after a binary one ("a - -b"), and no selector or
calc() whose blanks beside such a character count.
"""
import sys

# Characters beside which a blank outside a string means nothing.
TIGHT = set("=+-*/%<>!&|?:,;(){}[]")


def without_comment(line):
    at = line.find("  // ")
    while at >= 0:
        before = line[:at]
        if all(before.count(q) % 2 == 0 for q in "\"'`"):
            return before
        at = line.find("  // ", at + 1)
    return line


def squeezed(line):
    out, quote, i = [], None, 0
    while i < len(line):
        c = line[i]
        if quote:
            out.append(c)
            if c == "\\":
                out.append(line[i + 1])
                i += 1
            elif c == quote:
                quote = None
            i += 1
        elif c in "\"'`":
            quote = c
            out.append(c)
            i += 1
        elif c in " \t":
            j = i
            while j < len(line) and line[j] in " \t":
                j += 1
            if out and j < len(line) and out[-1] not in TIGHT and line[j] not in TIGHT:
                out.append(" ")
            i = j
        else:
            # A semicolon before a closing brace says nothing (in a script
            # the brace ends the statement, in a style sheet the rule).
            if c == "}" and out and out[-1] == ";":
                out.pop()
            out.append(c)
            i += 1
    return "".join(out)


def served(lines, is_html):
    # An HTML file's markup keeps its blanks and lines; its <script> and
    # <style> not. A line of code joins the one before it where the break
    # ends nothing: after an opening bracket, a comma or a semicolon, or
    # before a closing brace or a member's dot.
    code = not is_html
    out = []
    for line in lines:
        if is_html and line.startswith(("<script", "<style")):
            code = True
        elif is_html and line.startswith(("</script", "</style")):
            code = False
        elif code:
            line = squeezed(line)
            if out and out[-1][-1] in "{([,;" and not out[-1].startswith("<") or line[0] in "}.":
                out[-1] += line
                continue
        out.append(line)
    return out


def main(source, target):
    with open(source, encoding="utf-8") as f:
        lines = [without_comment(line.rstrip("\n")).strip() for line in f]
    kept = [line for line in lines if line and not line.startswith("//")]
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(served(kept, source.endswith(".html"))) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: page_text.py IN OUT")
    main(*sys.argv[1:])
