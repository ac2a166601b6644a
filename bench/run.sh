#!/usr/bin/env bash
# Builds the project, makes the full demo data set (ten years, 5,000 stocks, 8,000 seats) once under
# build/bench-data, and times the engine on it with a warm file cache.
set -euo pipefail
source "$(dirname "$0")/data.sh"
cd "$data"
cat Data/*.dat > /dev/null # warm the file cache
"$top/build/bench/bench_views" "$end"
QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$top/build/bench/bench_window" "$end"
QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$top/build/bench/bench_lookup" "$end"
# The importer: a year of made-up exports (generated under build/bench-import), one-shot and incremental.
"$top/build/bench/bench_import" "$top/build/bench-import"
