#!/usr/bin/env python3
"""Writes the one-file page: the page's HTML with its style, its scripts (one after another, in
the order given), the module loader that emcc wrote, the icon and the WebAssembly as base64,
each put in place of its marker."""
import argparse
import base64
import re
import sys


def script_text(text, name):
    # Inside a <script> element nothing may close it early.
    if re.search(r"</script|<!--", text, re.IGNORECASE):
        sys.exit(f"make_page: {name} holds '</script' or '<!--', which would break the page")
    return text


def main():
    ap = argparse.ArgumentParser()
    for part in ("page", "style", "loader", "wasm", "icon", "pack", "out"):
        ap.add_argument("--" + part, required=True)
    ap.add_argument("--script", required=True, action="append")
    args = ap.parse_args()
    with open(args.page, encoding="utf-8") as f:
        page = f.read()
    with open(args.wasm, "rb") as f:
        wasm = base64.b64encode(f.read()).decode("ascii")
    with open(args.icon, "rb") as f:
        icon = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
    scripts = "\n".join(script_text(open(name, encoding="utf-8").read(), name) for name in args.script)
    parts = {
        "/*@STYLE@*/": open(args.style, encoding="utf-8").read(),
        "/*@SCRIPT@*/": scripts,
        "/*@PACK@*/": script_text(open(args.pack, encoding="utf-8").read(), args.pack),
        "/*@LOADER@*/": script_text(open(args.loader, encoding="utf-8").read(), args.loader),
        "@WASM@": wasm,
        "@ICON@": icon,
    }
    for marker in parts:
        if page.count(marker) != 1:
            sys.exit(f"make_page: {args.page} must hold {marker} exactly once")
    # One pass, so that no part's text is taken for a marker.
    page = re.sub("|".join(re.escape(m) for m in parts), lambda m: parts[m.group(0)], page)
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    main()
