#!/usr/bin/python3
# The home window in the page against the native headless one (both 720x1584). Sprites and
# layout must match; text edges may differ a little (glyphs blended by WebGL rather than the
# software renderer), so a shift, a missing widget or a wrong scale fails while those pass.
#   compare-home.py NATIVE.png PAGE.png
import sys
from PIL import Image, ImageChops

native = Image.open(sys.argv[1]).convert("RGB")
page = Image.open(sys.argv[2]).convert("RGB")
if native.size != page.size:
    sys.exit(f"compare-home: sizes differ: native {native.size}, page {page.size}")
diff = ImageChops.difference(native, page).convert("L").point(lambda v: 255 if v > 16 else 0)
far = diff.histogram()[255]
share = far / (native.size[0] * native.size[1])
print(f"home window: {far} of {native.size[0] * native.size[1]} pixels ({share:.2%}) differ by more than 16 levels")
if share > 0.03:
    sys.exit("compare-home: the page's home window does not match the native one")
