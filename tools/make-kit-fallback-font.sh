#!/usr/bin/env bash
# Remakes hostsim/uikit/vaneui/fonts/simkitfallback.ttf, the simulated UI kit's fallback font: the CJK
# punctuation and the full-width forms of Droid Sans Fallback (Apache License 2.0), renamed "SimKit Fallback"
# so that it never stands in for the full font. Needs the Debian packages fonts-droid-fallback and
# python3-fonttools; the build does not run it.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source_font=/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf
out=hostsim/uikit/vaneui/fonts/simkitfallback.ttf
tmp="$(mktemp --suffix=.ttf)"
trap 'rm -f "$tmp"' EXIT
/usr/bin/python3 -m fontTools.subset "$source_font" --unicodes="U+3000-303F,U+FF00-FFEF" \
    --layout-features='*' --notdef-outline --output-file="$tmp"
/usr/bin/python3 - "$tmp" "$out" <<'PY'
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
names = font["name"]
family = "SimKit Fallback"
for record in list(names.names):
    if record.nameID in (16, 17, 21, 22):
        names.removeNames(nameID=record.nameID)
for name_id, value in ((1, family), (2, "Regular"), (3, family + " Regular"), (4, family),
                       (6, "SimKitFallback-Regular"),
                       (10, "Subset of Droid Sans Fallback: CJK punctuation and full-width forms.")):
    names.setName(value, name_id, 3, 1, 0x409)
    names.setName(value, name_id, 1, 0, 0)
font.save(sys.argv[2])
PY
echo "wrote $out ($(stat -c %s "$out") bytes)"
