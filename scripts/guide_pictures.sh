#!/usr/bin/env bash
# Makes again the pictures of the user guide (docs/guia/*.png) with the program itself: the
# served-display test opens the screen and its windows on a private X server, as
# scripts/run.sh serves them, and photographs them.
#   scripts/guide_pictures.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program="$build/bin/served_display_test"
[ -x "$program" ] || { echo "guide_pictures: $program is not built" >&2; exit 1; }
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
VORNA_PICTURE_DIR="$pictures" scripts/serve_screen.sh -- "$program" >/dev/null
for picture in tela simular parametros_gerais; do
  install -m 644 "$pictures/$picture.png" "docs/guia/$picture.png"
done
echo "Imagens do guia gravadas em docs/guia/."
