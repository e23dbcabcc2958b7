#!/usr/bin/env bash
# Runs a command whose windows are served over VNC, for a machine without a display: a private
# X server (TigerVNC's Xvnc) that only this machine can reach, behind a random password made
# for this run and printed once, with a small window manager (Openbox) so that windows open
# maximized or centred and can be moved and closed. The server stops when the command ends.
#
#   scripts/serve_screen.sh [--network] [--port PORT] [--geometry WxH] -- COMMAND [ARG]...
#
#   --network   listen on every network interface (still with the password) instead of the
#               loopback addresses 127.0.0.1 and ::1
#   --port      the VNC port; default 5900 + the first free display number
#   --geometry  the screen's size; default 1440x900
set -euo pipefail
umask 077 # the password file, the X authority file and the server's log are the owner's alone

usage() {
  sed -n '7,11s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

network=no
port=
geometry=1440x900
while [ $# -gt 0 ]; do
  case "$1" in
    --network) network=yes; shift ;;
    --port) [ $# -ge 2 ] || usage; port=$2; shift 2 ;;
    --geometry) [ $# -ge 2 ] || usage; geometry=$2; shift 2 ;;
    --) shift; break ;;
    *) usage ;;
  esac
done
[ $# -gt 0 ] || usage
if [ -n "$port" ] && ! [[ "$port" =~ ^[0-9]+$ && "$port" -ge 1 && "$port" -le 65535 ]]; then
  echo "serve_screen: --port needs a number from 1 to 65535, not \"$port\"" >&2
  exit 2
fi
[[ "$geometry" =~ ^[0-9]+x[0-9]+$ ]] || { echo "serve_screen: --geometry needs WxH" >&2; exit 2; }
for tool in Xvnc vncpasswd xauth openbox xprop; do
  command -v "$tool" >/dev/null || {
    echo "serve_screen: $tool is not installed (scripts/setup.sh installs it)" >&2
    exit 1
  }
done

# Letters, digits, - and _ from the kernel's random source; 64 symbols, so no symbol is likelier.
random_text() {
  local alphabet=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_ text= byte
  for byte in $(od -An -N"$1" -tu1 /dev/urandom); do
    text+=${alphabet:byte % 64:1}
  done
  printf '%s' "$text"
}

# True when something listens on TCP port $1 (IPv4 or IPv6).
port_listening() {
  awk -v port="$(printf ':%04X' "$1")" \
    '$4 == "0A" && substr($2, length($2) - 4) == port { found = 1 } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

private=$(mktemp -d "${TMPDIR:-/tmp}/vorna-screen.XXXXXX")
server_pid=
command_pid=
manager_pid=
cleanup() {
  [ -z "$command_pid" ] || kill "$command_pid" 2>/dev/null || true
  [ -z "$manager_pid" ] || kill "$manager_pid" 2>/dev/null || true
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$private"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# VNC's own authentication reads at most 8 characters of a password.
password=$(random_text 8)
printf '%s\n' "$password" | vncpasswd -f >"$private/passwd"
# Other local users reach the X server itself only with this cookie.
touch "$private/Xauthority"

server_args=(-rfbauth "$private/passwd" -SecurityTypes VncAuth -nolisten tcp
             -geometry "$geometry" -depth 24 -desktop "Parâmetros IBS/CBS/IS")
[ "$network" = yes ] || server_args+=(-localhost)

display=
for candidate in $(seq 1 99); do
  [ -e "/tmp/.X$candidate-lock" ] || [ -e "/tmp/.X11-unix/X$candidate" ] && continue
  rfb_port=${port:-$((5900 + candidate))}
  if port_listening "$rfb_port"; then
    [ -z "$port" ] || { echo "serve_screen: port $port is already in use" >&2; exit 1; }
    continue
  fi
  xauth -q -f "$private/Xauthority" add ":$candidate" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
  Xvnc ":$candidate" -auth "$private/Xauthority" -rfbport "$rfb_port" "${server_args[@]}" \
    >"$private/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    kill -0 "$server_pid" 2>/dev/null || break
    if port_listening "$rfb_port" && [ -S "/tmp/.X11-unix/X$candidate" ]; then
      display=$candidate
      break
    fi
    sleep 0.1
  done
  [ -z "$display" ] || break
  # Taken a moment ago by someone else, or a server that does not start at all.
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  if ! grep -q "already active\|Cannot establish any listening sockets\|Address already in use" \
      "$private/server.log"; then
    echo "serve_screen: the VNC server did not start:" >&2
    cat "$private/server.log" >&2
    exit 1
  fi
  [ -z "$port" ] || { echo "serve_screen: port $port is already in use" >&2; exit 1; }
done
[ -n "$display" ] || { echo "serve_screen: no free X display number from 1 to 99" >&2; exit 1; }

# The window manager, ready before the command's first window: a maximize asked for before it
# runs would be lost.
DISPLAY=":$display" XAUTHORITY="$private/Xauthority" openbox --sm-disable \
  >"$private/manager.log" 2>&1 &
manager_pid=$!
for _ in $(seq 1 100); do
  DISPLAY=":$display" XAUTHORITY="$private/Xauthority" xprop -root _NET_SUPPORTING_WM_CHECK \
    2>/dev/null | grep -q "window id" && break
  kill -0 "$manager_pid" 2>/dev/null || {
    echo "serve_screen: the window manager did not start:" >&2
    cat "$private/manager.log" >&2
    exit 1
  }
  sleep 0.1
done

if [ "$network" = yes ]; then
  cat <<MSG
The screen is served over VNC on every network interface of this machine, port $rfb_port.
Only the password protects it, and VNC does not encrypt what it shows: where you can, connect
through SSH as below instead.
MSG
else
  echo "The screen is served over VNC to this machine only (127.0.0.1 and ::1), port $rfb_port."
fi
cat <<MSG
Password of this session (shown only here, new on every run): $password

  On this machine:       vncviewer localhost::$rfb_port   (other viewers: localhost:$rfb_port)
  From another machine:  ssh -N -L $rfb_port:localhost:$rfb_port $(id -un)@${HOSTNAME:-this-machine}
                         and then, on that machine, vncviewer localhost::$rfb_port

The server stops when the screen is closed (or with Ctrl+C here).
MSG

status=0
DISPLAY=":$display" XAUTHORITY="$private/Xauthority" QT_QPA_PLATFORM=xcb "$@" &
command_pid=$!
wait "$command_pid" || status=$?
command_pid=
exit "$status"
