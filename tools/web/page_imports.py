#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""page_imports.py WAT: fails (exit 1, naming them) when the page's module
(wasm-dis text) imports from "env" anything but the page script's own
functions (page_*) and the memory's growth notice. The page is linked with
undefined symbols allowed, for the script's imports; a function of the
program's that the page build leaves out would otherwise become an import
the script lacks, and the page would not load at all.
"""
import re
import sys

IMPORT = re.compile(r'^ \(import "env" "([^"]+)"', re.M)
ALLOWED = re.compile(r"^(page_\w+|emscripten_notify_memory_growth)$")


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        text = f.read()
    stray = [name for name in IMPORT.findall(text) if not ALLOWED.match(name)]
    for name in stray:
        print(f"page_imports.py: the page imports {name}, which nothing gives it", file=sys.stderr)
    return 1 if stray else 0


if __name__ == "__main__":
    sys.exit(main())
