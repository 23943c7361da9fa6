#!/usr/bin/env bash
# Renders the committed raster pictures from their SVG sources:
#   assets/default_screenshot.jpg  (default screenshot, 632x456: twice the preview box)
#   assets/icon-<size>.png         (the menu entry's icon in the sizes of the icon theme)
# Run after editing assets/src/default_screenshot.svg or assets/icon.svg; needs a build
# (cmake --preset default && cmake --build --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
render=${MARQUEE_RENDER_SVG:-build/tools/marquee-render-svg}
[ -x "$render" ] || { echo "build the project first: $render is missing" >&2; exit 1; }
"$render" assets/src/default_screenshot.svg assets/default_screenshot.jpg 632 456 90
for size in 16 24 32 48 64 128 256; do
  "$render" assets/icon.svg "assets/icon-$size.png" "$size" "$size"
done
echo "rendered assets/default_screenshot.jpg and assets/icon-*.png"
