#!/usr/bin/env bash
# Measures korvelan-server processes behind HAProxy on 127.0.0.1: COUNT
# servers behind the shipped configuration, whose TLS frontend gives way to a
# plain one (the load tool speaks no TLS), loaded by serverLoad --connect with
# the remaining options. Prints the load tool's figures and HAProxy's
# processor time, then stops everything it started.
#   measureBalancer.sh BUILD COUNT [serverLoad options]
# for example: measureBalancer.sh build 2 --rooms 3000 --interval 100 --processes 6
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
count=$2
shift 2
command -v haproxy >/dev/null || { echo "measureBalancer: needs haproxy"; exit 1; }

work=$(mktemp -d)
pids=()
stopAll() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stopAll EXIT
mkdir "$work/page"
freePort() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Waits for a line of FILE to match PATTERN, for up to 10 s.
waitFor() {
  for _ in $(seq 200); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "measureBalancer: $1 never said $2"
  cat "$1"
  exit 1
}

servers=()
for i in $(seq "$count"); do
  # Every participant comes through HAProxy, which names 127.0.0.1 as the client.
  "$build/src/server/korvelan-server" --listen 127.0.0.1:0 --page "$work/page" \
    --proxy 127.0.0.1 --max-rooms 20000 --max-per-address 20000 2>"$work/server$i.log" &
  pids+=($!)
  servers+=($!)
  waitFor "$work/server$i.log" 'http://127.0.0.1:[0-9]'
done

# HAProxy holds two descriptors a connection within the same open-file limit
# as everyone here: as many connections as that leaves room for.
files=$(ulimit -Hn)
maxconn=$(((files - 200) / 2))
port=$(freePort)
{
  sed -e '/bind :443 /d' -e "s/bind :80\$/bind 127.0.0.1:$port/" \
    -e '/http-request redirect scheme https/d' -e '/Strict-Transport-Security/d' \
    -e '/^ *log global$/d' -e '/^ *option httplog$/d' -e '/^ *server /d' \
    -e "s/^\( *maxconn\) [0-9]*\$/\1 $maxconn/" packaging/haproxy-korvelan.cfg
  for i in $(seq "$count"); do
    serverPort=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/server$i.log" | head -1 | sed 's/.*://')
    echo "    server korvelan$i 127.0.0.1:$serverPort"
  done
} >"$work/haproxy.cfg"
haproxy -db -f "$work/haproxy.cfg" 2>"$work/haproxy.log" &
haproxy=$!
pids+=("$haproxy")
for _ in $(seq 200); do
  curl -s "http://127.0.0.1:$port/" >"$work/probe" 2>&1 && break
  sleep 0.05
done
# Its health checks see every server up before any load comes.
sleep 4

pidOptions=()
for pid in "${servers[@]}"; do pidOptions+=(--pid "$pid"); done
processor() { ps -o times= -p "$1" | tr -d ' '; }
before=$(processor "$haproxy")
start=$SECONDS
status=0
"$build/tests/server/serverLoad" --connect "$port" "${pidOptions[@]}" "$@" || status=$?
after=$(processor "$haproxy")
echo "HAProxy ($maxconn connections at most): $((after - before)) s of processor time in $((SECONDS - start)) s"
exit $status
