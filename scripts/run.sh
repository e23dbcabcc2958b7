#!/usr/bin/env bash
# Sets the machine up, builds, and opens the parameter screen in vorna-host on the
# embedded database (created on first use). Arguments go to vorna-host, except:
#   --vnc-network    serve the screen over VNC to the network too (still with a password)
#   --vnc-port PORT  serve the screen over VNC on this port
# Without a display (or with one of these), the screen is served over VNC to this machine only,
# with a password made for the run: see scripts/serve_screen.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

serve_options=()
host_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --vnc-network) serve_options+=(--network); shift ;;
    --vnc-port)
      [ $# -ge 2 ] || { echo "run.sh: --vnc-port needs a port number" >&2; exit 2; }
      serve_options+=(--port "$2"); shift 2 ;;
    *) host_args+=("$1"); shift ;;
  esac
done

scripts/setup.sh
host=build/bin/vorna-host

has_platform_arg=no
for a in "${host_args[@]}"; do
  case "$a" in -platform|--screenshot|--screenshot=*|--init|--help) has_platform_arg=yes ;; esac
done
if [ ${#serve_options[@]} -gt 0 ] ||
   { [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ] && [ "$has_platform_arg" = no ]; }; then
  exec scripts/serve_screen.sh "${serve_options[@]}" -- \
    "$host" "${host_args[@]}"
fi
exec "$host" "${host_args[@]}"
