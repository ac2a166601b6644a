#!/usr/bin/env bash
# Rewrites the expected report outputs from a reference build: capture.sh LHB-REPORT LHB-DEMO.
# Makes the small demo set in a temporary folder, runs every case of cases.txt there and records its
# exit code and the SHA-256 of its output in digests.txt, and the output itself in NAME.txt when it is
# small. Run it only when an output is meant to change, with the build that produces the new output.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
report=$(realpath "$1")
demo=$(realpath "$2")
limit=20000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$demo" --out "$work" --end 2026-12-01 2>/dev/null
rm -f "$here"/*.out
: > "$here/digests.txt.new"
while IFS= read -r line; do
  case "$line" in ''|'#'*) continue ;; esac
  IFS='|' read -r -a parts <<< "$line|"
  name=${parts[0]}
  args=("${parts[@]:1}")
  set +e
  (cd "$work" && "$report" "${args[@]}") > "$work/out" 2>/dev/null
  code=$?
  set -e
  bytes=$(stat -c %s "$work/out")
  sum=$(sha256sum "$work/out" | cut -d' ' -f1)
  echo "$name $code $bytes $sum" >> "$here/digests.txt.new"
  if [ "$bytes" -le "$limit" ]; then cp "$work/out" "$here/$name.out"; fi
done < "$here/cases.txt"
mv "$here/digests.txt.new" "$here/digests.txt"
