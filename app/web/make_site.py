#!/usr/bin/env python3
"""Puts the page together as a host serves it: the linked page (index.html/.js/.wasm/.data) under
content-hashed names, the web app manifest with icons drawn from the game's SVG icon, a favicon
and apple-touch-icon, the service worker of this version, and a .br and a .gz beside every file
they make smaller (nginx's brotli_static and gzip_static send those as they are).

  make_site.py LINKED-DIR ICON.svg SHELL-DIR OUT-DIR
  make_site.py --compress DIR     (only the .br and .gz twins, for every file under DIR)

Every file whose name holds a 12-digit content hash never changes (served as immutable); the
page, the manifest, the service worker and favicon.ico keep their names and are revalidated.
"""
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

HASHED = ("index.js", "index.wasm", "index.data")  # what the loader fetches, by these names
THEME = "#ff8c42"


def digest(data):
    return hashlib.sha256(data).hexdigest()[:12]


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return "%s.%s%s" % (stem, digest(data), ext)


def render_png(svg, size):
    out = subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png", svg],
                         check=True, stdout=subprocess.PIPE).stdout
    if not out.startswith(b"\x89PNG"):
        raise SystemExit("make_site: rsvg-convert gave no PNG for %s" % svg)
    return out


def ico(pngs):
    """An .ico holding PNG images (every current browser reads those)."""
    head = bytearray(b"\0\0\1\0" + len(pngs).to_bytes(2, "little"))
    body = bytearray()
    offset = 6 + 16 * len(pngs)
    for size, png in pngs:
        side = 0 if size >= 256 else size
        head += bytes([side, side, 0, 0]) + (1).to_bytes(2, "little") + (32).to_bytes(2, "little")
        head += len(png).to_bytes(4, "little") + (offset + len(body)).to_bytes(4, "little")
        body += png
    return bytes(head + body)


def compress(path):
    """Writes path.gz and path.br when they are smaller than the file; drops stale ones."""
    with open(path, "rb") as f:
        data = f.read()
    for ext, make in ((".gz", lambda d: gzip.compress(d, 9, mtime=0)),
                      (".br", lambda d: subprocess.run(["brotli", "-c", "-q", "11", "-w", "24"], input=d,
                                                       check=True, stdout=subprocess.PIPE).stdout)):
        target = path + ext
        if os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(path):
            continue  # made from this very file already
        packed = make(data)
        if len(packed) < len(data):
            with open(target, "wb") as f:
                f.write(packed)
        elif os.path.exists(target):
            os.remove(target)


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def compress_tree(folder):
    for base, _, names in os.walk(folder):
        for name in names:
            if not name.endswith((".gz", ".br")):
                compress(os.path.join(base, name))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--compress":  # a folder of static files, such as the updates
        compress_tree(sys.argv[2])
        return
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    linked, svg, shell_dir, out = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    keep = set()  # every file of this version, by its served name

    def put(name, data):
        write_if_changed(os.path.join(out, name), data)
        keep.add(name)

    load = {}
    for name in HASHED:
        with open(os.path.join(linked, name), "rb") as f:
            data = f.read()
        served = hashed_name(name, data)
        put(served, data)
        load[name] = {"url": served, "size": len(data)}
    # Anything else the link step left beside the page comes along under its own name.
    for name in sorted(os.listdir(linked)):
        if name not in HASHED and name != "index.html" and os.path.isfile(os.path.join(linked, name)):
            with open(os.path.join(linked, name), "rb") as f:
                put(name, f.read())

    icons = {}
    for size in (192, 512, 180):
        png = render_png(svg, size)
        icons[size] = hashed_name("icon-%d.png" % size, png)
        put(icons[size], png)
    put("favicon.ico", ico([(16, render_png(svg, 16)), (32, render_png(svg, 32)), (48, render_png(svg, 48))]))

    manifest = {
        "name": "脑洞大闯关",
        "short_name": "脑洞大闯关",
        "lang": "zh-CN",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "theme_color": THEME,
        "background_color": THEME,
        "icons": [{"src": icons[s], "sizes": "%dx%d" % (s, s), "type": "image/png", "purpose": "any"} for s in (192, 512)],
    }
    put("manifest.webmanifest", json.dumps(manifest, ensure_ascii=False, indent=1).encode())

    with open(os.path.join(linked, "index.html"), encoding="utf-8") as f:
        page = f.read()
    tag = '<script async type="text/javascript" src="index.js"></script>'
    if tag not in page or "var bpSite = null;" not in page or "<!--bp:head-->" not in page:
        raise SystemExit("make_site: %s/index.html is not the page's shell (app/web/shell.html)" % linked)
    # The version names every file of it: a change anywhere is a new version.
    version = digest("\n".join("%s %s" % (n, digest(open(os.path.join(out, n), "rb").read())) for n in sorted(keep)).encode()
                     + json.dumps(load, sort_keys=True).encode() + page.encode())
    site = {"version": version, "load": load}
    head = ('<link rel="manifest" href="manifest.webmanifest">\n'
            '<link rel="icon" href="favicon.ico" sizes="16x16 32x32 48x48">\n'
            '<link rel="apple-touch-icon" href="%s">' % icons[180])
    page = page.replace(tag, "").replace("var bpSite = null;", "var bpSite = %s;" % json.dumps(site)).replace("<!--bp:head-->", head)
    put("index.html", page.encode())

    with open(os.path.join(shell_dir, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    files = ["./"] + sorted(keep - {"index.html"})
    worker = worker.replace('"__BP_VERSION__"', json.dumps(version)).replace("__BP_FILES__", json.dumps(files))
    put("sw.js", worker.encode())
    put("version.json", (json.dumps({"version": version}) + "\n").encode())

    # Files of earlier versions go (their compressed twins too); the updates link stays.
    for name in os.listdir(out):
        base = name[:-3] if name.endswith((".gz", ".br")) else name
        path = os.path.join(out, name)
        if base not in keep and not os.path.islink(path) and os.path.isfile(path):
            os.remove(path)
    for name in sorted(keep):
        compress(os.path.join(out, name))
    print("make_site: version %s in %s" % (version, out))


if __name__ == "__main__":
    main()
