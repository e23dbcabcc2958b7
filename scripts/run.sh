#!/usr/bin/env bash
# Sets the machine up, builds, and opens the parameter screen in vorna-host on the
# embedded database (created on first use). Arguments go to vorna-host.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
host=build/bin/vorna-host

has_platform_arg=no
for a in "$@"; do
  case "$a" in -platform|--screenshot|--screenshot=*|--init|--help) has_platform_arg=yes ;; esac
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ] && [ "$has_platform_arg" = no ]; then
  cat <<MSG
No display found. The screen is served over VNC instead (Qt's platform "vnc", port 5900):
connect a VNC viewer to this machine's port 5900. To get a picture without a viewer, run
  build/bin/vorna-host --screenshot screen.png
MSG
  exec "$host" "$@" -platform vnc
fi
exec "$host" "$@"
