#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""waiting_functions.py WAT IMPORTS OUT: the functions of a module (wasm-dis
text, with names) that can be on the call stack when one of the IMPORTS
(names separated by commas) is called, for Asyncify's only-list (a response
file of wasm-opt: the names on one line, separated by commas): those that
call one, or call a function that can, directly or through the table. An
indirect call counts only for the table's functions of its own type (any
other would trap), which is what keeps the list short: every call through
a pointer would otherwise be taken to wait. The C and C++ libraries' own
calls through pointers (a stream's write, a sort's comparison, a shared
pointer's deleter) are taken not to wait: the program waits only in the
PC's hooks, which the libraries never call. Exit code 1 when an import is missing or nothing calls one.
"""
import re
import sys

FUNC = re.compile(r"^ \(func \$([^\s)]+)((?: \(param \$\S+ \w+\))*)(?: \(result (\w+)\))?")
IMPORT = re.compile(r'^ \(import "[^"]+" "([^"]+)" \(func \$(\S+)')
CALL = re.compile(r"\(call \$([^\s)]+)")
CALL_INDIRECT = re.compile(r"\(call_indirect (?:\$\S+ )?\(type \$(\S+)\)")
ELEM = re.compile(r"^ \(elem \(i32\.const \d+\)((?: \$\S+)*)\)")


def type_name(params, result):
    kinds = re.findall(r"\(param \$\S+ (\w+)\)", params)
    return "_".join(kinds or ["none"]) + "_=>_" + (result or "none")


def in_library(name):
    """A C library function (no parameter list) or one of the C++ library's,
    but not one that calls what the program hands it (std::function,
    std::invoke): a wait may come through those."""
    plain = unescape(name)
    head = plain.split("(", 1)[0]
    if "__function::" in head or "invoke" in head:
        return False
    return "(" not in plain or "std::" in head or head.startswith("__cxxabiv1::")


def unescape(name):
    return re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)


def main(wat_path, wanted, out_path):
    types, calls, indirect, table = {}, {}, {}, []
    names = wanted.split(",")
    targets = {}
    current = None
    with open(wat_path) as wat:
        for line in wat:
            m = IMPORT.match(line)
            if m:
                if m.group(1) in names:
                    targets[m.group(1)] = m.group(2)
                continue
            m = FUNC.match(line)
            if m:
                current = m.group(1)
                types[current] = type_name(m.group(2), m.group(3))
                calls[current], indirect[current] = set(), set()
                continue
            m = ELEM.match(line)
            if m:
                table += m.group(1).split(" $")[1:]
                current = None
                continue
            if current:
                calls[current].update(CALL.findall(line))
                if not in_library(current):
                    indirect[current].update(CALL_INDIRECT.findall(line))
    for name in names:
        if name not in targets:
            sys.exit(f"waiting_functions: no import {name} in {wat_path}")
        if not any(targets[name] in c for c in calls.values()):
            sys.exit(f"waiting_functions: nothing calls {name}")
    waiting = set(targets.values())
    grew = True
    while grew:
        grew = False
        waiting_types = {types[f] for f in table if f in waiting}
        for f in calls:
            if f not in waiting and (calls[f] & waiting or indirect[f] & waiting_types):
                waiting.add(f)
                grew = True
    waiting -= set(targets.values())
    with open(out_path, "w") as out:
        out.write(",".join(unescape(f) for f in sorted(waiting)))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: waiting_functions.py WAT IMPORTS OUT")
    main(*sys.argv[1:])
