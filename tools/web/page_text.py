#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""page_text.py TERSER IN OUT: a page's own file (HTML, JavaScript) as
served. Scripts, a .js file or an HTML file's <script>, go through TERSER
(Debian's terser: comments and blanks gone, local names shortened, the
page's global names and every property kept); an HTML file's markup loses
its indentation and blank lines, its <style> also the blanks next to a
bracket or a separator and the semicolons before a closing brace.
"""
import subprocess
import sys

# Characters beside which a blank in a style sheet means nothing (no
# selector or calc() of the page's has a blank that counts beside one).
TIGHT = set(":;,{}")


def minified(script, terser):
    done = subprocess.run([terser, "--compress", "--mangle"], input=script, capture_output=True,
                          text=True, check=False)
    if done.returncode != 0:
        sys.exit("page_text.py: terser: " + done.stderr.strip())
    return done.stdout.strip()


def squeezed(line):
    out = []
    for i, c in enumerate(line):
        if c in " \t":
            nxt = line[i + 1] if i + 1 < len(line) else ""
            if not out or out[-1] in TIGHT or out[-1] in " \t" or nxt in TIGHT or nxt in " \t":
                continue
        elif c == "}" and out and out[-1] == ";":
            out.pop()
        out.append(c)
    return "".join(out)


def html(text, terser):
    out, script = [], None
    for line in text.split("\n"):
        line = line.strip()
        if script is not None:
            if line.startswith("</script"):
                out.append(minified("\n".join(script), terser))
                out.append(line)
                script = None
            else:
                script.append(line)
        elif line.startswith("<script"):
            out.append(line)
            script = []
        elif line:
            out.append(line if line.startswith("<") else squeezed(line))
    return "\n".join(out)


def main(terser, source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    served = html(text, terser) if source.endswith(".html") else minified(text, terser)
    with open(target, "w", encoding="utf-8") as f:
        f.write(served + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: page_text.py TERSER IN OUT")
    main(*sys.argv[1:])
