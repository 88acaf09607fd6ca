#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""single_page.py PAGE_DIR OUT: the page as one file that plays from the
disk (file://), where a page may load no file beside it: index.html with
intro.js, sound_worklet.js and intro.wasm inside it. intro.js becomes a
Blob URL and the worklet a data: URL (the page loads each from a URL),
intro.wasm base64 text that a stand-in for fetch hands to intro.js as if
served. The page's own text is as served (page_text.py); only its three
file names are replaced, each where the page names it.
"""
import base64
import json
import os
import sys


def blob_url(text):
    # As a string in the page's script: no "</script>" may end it early.
    source = json.dumps(text).replace("</", "<\\/")
    return 'URL.createObjectURL(new Blob([%s],{type:"text/javascript"}))' % source


def replaced(text, name, by, count):
    found = text.count('"%s"' % name)
    if found != count:
        sys.exit("single_page.py: %s named %d times, not %d" % (name, found, count))
    return text.replace('"%s"' % name, by)


def main(page_dir, target):
    def read(name, mode="r"):
        with open(os.path.join(page_dir, name), mode) as f:
            return f.read()

    page = read("index.html")
    wasm = base64.b64encode(read("intro.wasm", "rb")).decode("ascii")
    # intro.js asks for intro.wasm by fetch; here it is in the page.
    files = "\n".join([
        "<script>",
        '"use strict";',
        # A worklet of a page from the disk loads from no Blob URL (another
        # origin to it), but from a data: URL.
        'const pageWorklet="data:text/javascript;base64,%s";' % base64.b64encode(
            read("sound_worklet.js").encode("utf-8")).decode("ascii"),
        "{const wasm=\"%s\",fetched=window.fetch;" % wasm,
        'window.fetch=(url,...rest)=>url==="intro.wasm"?Promise.resolve(new Response('
        'Uint8Array.from(atob(wasm),(c)=>c.charCodeAt(0)),'
        '{headers:{"Content-Type":"application/wasm"}})):fetched(url,...rest);}',
        "</script>",
    ])
    page = replaced(page, "sound_worklet.js", "pageWorklet", 2)
    page = replaced(page, "intro.js", blob_url(read("intro.js")), 1)
    at = page.index("<script>")
    page = page[:at] + files + "\n" + page[at:]
    with open(target + ".new", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(target + ".new", target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: single_page.py PAGE_DIR OUT")
    main(*sys.argv[1:])
