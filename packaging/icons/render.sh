#!/usr/bin/env bash
# Renders the icon's PNG sizes from the SVG (needs rsvg-convert from librsvg2-bin). The PNGs are
# committed, so building the package does not need this.
set -euo pipefail
cd "$(dirname "$0")"
icon=br.com.vorna.ParametrosIbsCbsIs
for size in 16 24 32 48 64 128 256; do
  mkdir -p "$size"
  rsvg-convert -w "$size" -h "$size" "$icon.svg" -o "$size/$icon.png"
done
