#!/usr/bin/env bash
# Load on the service gateway over the full demo set, on 127.0.0.1 with wrk (Debian's package, listed in
# bench/packages.txt): requests per second and latency percentiles of the holdings lists, a bar file and
# the signed manifest at 1, 10 and 50 connections, and the gateway's memory before and after 100,000
# requests (ab, from apache2-utils). BENCH_SECONDS sets each wrk run's length (default 10).
set -euo pipefail
source "$(dirname "$0")/data.sh"
"$top/scripts/deps.sh" "$top/bench/packages.txt"
secs=${BENCH_SECONDS:-10}
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$top/build/tools/gateway/mv-gateway" --port "$port" --root "$data" --key "$top/build/keys/update-dev.key" 2>/dev/null &
gateway=$!
trap 'kill "$gateway" 2>/dev/null || true' EXIT
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

base="http://127.0.0.1:$port"
go="/MV/SDA/Go.asp?sn=lhb"
for f in "$data"/Data/国内股票-上证证券/day/*.day; do bar=${f#"$data"/}; break; done
barq=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$bar")
memory() { awk '/^VmRSS/ {r=$2} /^VmHWM/ {h=$2} END {printf "%.1f MB resident (peak %.1f MB)", r/1024, h/1024}' "/proc/$gateway/status"; }

echo "mv-gateway on $data ($(find "$data" -name '*.day' | wc -l) bar files), $(nproc) cores"
echo "memory at start: $(memory)"
start=$(date +%s.%N)
curl -s -o /dev/null "$base$go&a=update"
echo "first manifest (hashes every file): $(python3 -c "print(round($(date +%s.%N) - $start, 2))") s; $(memory)"
size() { curl -s -o /dev/null -w '%{size_download}' "$base$1"; }

printf '\n%-22s %6s %12s %10s %10s %10s %10s\n' route conns requests/s p50 p90 p99 bytes
for route in "changes|$go&a=ggcg&m=&r=" "net buying|$go&a=ggcg&m=1&r=desc" "bar file|$go&a=update&f=$barq" \
             "manifest|$go&a=update"; do
  name=${route%%|*}
  path=${route#*|}
  bytes=$(size "$path")
  for c in 1 10 50; do
    t=$((c < 2 ? 1 : 2))
    out=$(wrk -t"$t" -c"$c" -d"${secs}s" --latency "$base$path")
    rps=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
    pct() { awk -v p="$1" '$1 == p {print $2}' <<<"$out"; }
    printf '%-22s %6s %12s %10s %10s %10s %10s\n' "$name" "$c" "$rps" "$(pct 50%)" "$(pct 90%)" "$(pct 99%)" "$bytes"
  done
done

echo
# 100,000 requests, 20,000 to each of five routes, with ab (HTTP/1.0 with keep-alive, 10 connections).
echo "memory before 100,000 requests: $(memory)"
for path in "$go&a=ggcg&m=&r=" "$go&a=ggcg&m=1&r=desc" "$go&a=update&f=$barq" "$go&a=update" "$go&a=help"; do
  ab -q -k -n 20000 -c 10 "$base$path" | awk -v p="$path" '/^(Complete|Failed) requests/ {printf "  %s %s %s", $1, $3, ""} END {print " " p}'
done
echo "memory after: $(memory)"
