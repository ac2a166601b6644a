#!/usr/bin/env bash
# Builds the project, makes the full demo data set (ten years, 5,000 stocks, 8,000 seats) once under
# build/bench-data, and times the engine on it with a warm file cache: the views in the process
# (bench_views), the seat analysis window (bench_window), the search (bench_lookup), the importer
# (bench_import) and whole runs of lhb-report (bench_process). The machine should be otherwise idle;
# `uptime` is printed between the parts.
set -euo pipefail
source "$(dirname "$0")/data.sh"
cd "$data"
find . -name '*.dat' -o -name '*.day' | xargs cat > /dev/null # warm the file cache
uptime
"$top/build/bench/bench_views" "$end"
uptime
QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$top/build/bench/bench_window" "$end"
QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$top/build/bench/bench_lookup" "$end"
# The importer: a year of made-up exports (generated under build/bench-import), one-shot and incremental.
"$top/build/bench/bench_import" "$top/build/bench-import"
uptime
"$top/build/bench/bench_process" "$top/build/tools/lhb-report/lhb-report" "$end"
