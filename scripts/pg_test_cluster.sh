#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests.
#
#   scripts/pg_test_cluster.sh start DIR   start a new cluster; its URI goes to DIR/conninfo
#   scripts/pg_test_cluster.sh stop DIR    stop it and remove it
#
# VORNA_PG_TEST_SERVER_OPTIONS adds server options ("-c name=value ..."), for a test that starts
# a cluster of its own (e.g. one whose commits can be held).
#
# The cluster lives in a new folder under /tmp (readable by its owner only, so that an
# unprivileged owner reaches it wherever the build folder is, and the socket's path stays
# short). The server listens on a unix socket in that folder only (no TCP at all), on a random
# port number (part of the socket's name), and trusts whoever can reach that socket. Run as
# root, the cluster belongs to an unprivileged user (VORNA_PG_TEST_OWNER, by default
# "postgres" when it exists, else "nobody"): the server refuses to run as root.
set -euo pipefail

action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL server binaries not found (install the package postgresql)" >&2
  exit 1
fi

owner=""
if [ "$(id -u)" -eq 0 ]; then
  owner=${VORNA_PG_TEST_OWNER:-}
  if [ -z "$owner" ]; then
    if getent passwd postgres >/dev/null; then owner=postgres; else owner=nobody; fi
  fi
fi

as_owner() {
  if [ -n "$owner" ]; then
    runuser -u "$owner" -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  local cluster=""
  [ -f "$dir/cluster" ] && cluster=$(cat "$dir/cluster")
  case "$cluster" in
  /tmp/vorna-pg.*)
    if [ -f "$cluster/data/postmaster.pid" ]; then
      as_owner "$bindir/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$cluster"
    ;;
  esac
  rm -f "$dir/cluster" "$dir/conninfo"
}

case "$action" in
stop)
  stop_cluster
  ;;
start)
  stop_cluster # a cluster left behind by an interrupted run
  mkdir -p "$dir"
  cluster=$(mktemp -d /tmp/vorna-pg.XXXXXX)
  echo "$cluster" >"$dir/cluster"
  chmod 700 "$cluster"
  [ -z "$owner" ] || chown "$owner" "$cluster"
  if ! as_owner "$bindir/initdb" -D "$cluster/data" -U vorna --auth=trust --encoding=UTF8 \
    --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    cat "$dir/initdb.log" >&2
    exit 1
  fi
  started=""
  for _ in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 40000))
    if as_owner "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
      -o "-c listen_addresses='' -k $cluster -p $port -c unix_socket_permissions=0700 -c fsync=off -c max_connections=200 ${VORNA_PG_TEST_SERVER_OPTIONS:-}" \
      start >/dev/null; then
      started=yes
      break
    fi
  done
  if [ -z "$started" ]; then
    echo "the PostgreSQL test server did not start; its log:" >&2
    cat "$cluster/server.log" >&2 || true
    exit 1
  fi
  printf 'postgresql://vorna@/postgres?host=%s&port=%s\n' "$cluster" "$port" >"$dir/conninfo"
  echo "PostgreSQL test server: socket in $cluster, port $port"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
