#!/usr/bin/env bash
# Resident memory of an idle sharing node: `sondrel --headless` in a fresh
# program folder with a profile and an empty shared folder, no index server
# answering (it waits and retries, as an always-on node does between
# sessions), measured once it has settled. Also says whether the window's
# libraries (Qt Gui, Widgets, WebEngine) are mapped into it.
#
#   bench/node_memory_bench.sh [BUILD_DIR...]    (default: build)
#   NODE_BENCH_RUNS=5 NODE_BENCH_SETTLE=4 (seconds before each measurement)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${NODE_BENCH_RUNS:-5}
settle=${NODE_BENCH_SETTLE:-4}
builds=("$@")
((${#builds[@]})) || builds=(build)

measure() { # build dir -> "rss_kb window_libs"
  local folder pid rss libs
  folder=$(mktemp -d)
  mkdir -p "$folder/Temp" "$folder/music" "$folder/Downloaded/Temp"
  printf 'Node\n\n\nVilnius\n1\n' >"$folder/Temp/person.txt"
  (cd "$folder" && SONDREL_DRIVES="C=$folder/music" \
    SONDREL_SERVER_INDEX_URL=http://127.0.0.1:9/pelkor/servlist.txt \
    exec "$1/sondrel" --headless </dev/null >/dev/null 2>&1) &
  pid=$!
  sleep "$settle"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "sondrel --headless from $1 did not stay up" >&2
    exit 1
  fi
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  libs=$(grep -cE 'libQt6(Gui|Widgets|WebEngine)' "/proc/$pid/maps" || true)
  kill -TERM "$pid"
  wait "$pid" || true
  rm -rf "$folder"
  echo "$rss $libs"
}

for build in "${builds[@]}"; do
  build=$(cd "$build" && pwd)
  values=()
  libs=0
  for ((i = 0; i < runs; i++)); do
    read -r rss mapped < <(measure "$build")
    values+=("$rss")
    libs=$mapped
  done
  median=$(printf '%s\n' "${values[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  printf '%-40s idle node %6.1f MB resident (median of %d; runs: %s kB); window library mappings: %s\n' \
    "$build" "$(echo "$median / 1024" | bc -l)" "$runs" "${values[*]}" "$libs"
done
