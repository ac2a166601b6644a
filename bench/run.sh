#!/usr/bin/env bash
# Builds the project, makes the full demo data set (ten years, 5,000 stocks, 8,000 seats) once under
# build/bench-data, and times the engine on it with a warm file cache: the views in the process
# (bench_views), the seat analysis window (bench_window) and whole runs of lhb-report (bench_process).
# The machine should be otherwise idle; `uptime` is printed before each part.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
data="$top/build/bench-data"
end=${BENCH_END:-2026-12-10}
if [ ! -f "$data/.end" ] || [ "$(cat "$data/.end")" != "$end" ]; then
  rm -rf "$data"
  "$top/build/tools/lhb-demo/lhb-demo" --out "$data" --scale full --end "$end"
  echo "$end" > "$data/.end"
fi
cd "$data"
find . -name '*.dat' -o -name '*.day' | xargs cat > /dev/null # warm the file cache
uptime
"$top/build/bench/bench_views" "$end"
uptime
QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$top/build/bench/bench_window" "$end"
uptime
"$top/build/bench/bench_process" "$top/build/tools/lhb-report/lhb-report" "$end"
