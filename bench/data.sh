# Sourced by the benchmark scripts: builds the project and makes the full demo data set (ten years,
# 5,000 stocks, 8,000 seats) once under build/bench-data; sets top, data and end.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/build.sh"
data="$top/build/bench-data"
end=${BENCH_END:-2026-12-10}
if [ ! -f "$data/.end" ] || [ "$(cat "$data/.end")" != "$end" ]; then
  rm -rf "$data"
  "$top/build/tools/lhb-demo/lhb-demo" --out "$data" --scale full --end "$end"
  echo "$end" > "$data/.end"
fi
