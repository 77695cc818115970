#!/usr/bin/env bash
# Whole-process benchmarks: zavrin and its peers (msgfmt -c, lrelease -idbased, the libyaml
# parse floor) on the same generated corpus, interleaved, each case REPS times; prints the
# medians of wall time, CPU time and peak RSS, and the ratios the targets are set on.
#
#   bench/run.sh [--size small|medium|large] [--reps 5] [--pin]   (--pin: taskset -c 0,1)
#   bench/run.sh --scaling [--reps 5] [--pin]     per-entry cost, large vs 100x smaller
#   bench/run.sh --watch [--reps 9] [--pin]       watch mode on the medium corpus: a saved
#                                                 language's compiled file replaced, in ms
#   bench/run.sh --compare OLD_BUILD [...]   also runs OLD_BUILD/zavrin on the same cases,
#                                             interleaved, and prints new / old per case
#
# Needs an optimised build with benchmarks (BENCH_BUILD or --build DIR, default build/):
#   cmake -S . -B build-bench -DZAVRIN_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   cmake --build build-bench && BENCH_BUILD=build-bench bench/run.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
size=medium reps=5 pin="" scaling=0 watch=0 build="${BENCH_BUILD:-build}" compare=""
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --reps) reps="$2"; shift 2 ;;
    --pin) pin="taskset -c 0,1"; shift ;;
    --scaling) scaling=1; shift ;;
    --watch) watch=1; shift ;;
    --build) build="$2"; shift 2 ;;
    --compare) compare="$2"; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$build" in /*) ;; *) build="$root/$build" ;; esac
zavrin="$build/zavrin"
old_zavrin=""
if [ -n "$compare" ]; then
  case "$compare" in /*) ;; *) compare="$root/$compare" ;; esac
  old_zavrin="$compare/zavrin"
  [ -x "$old_zavrin" ] || { echo "missing $old_zavrin" >&2; exit 1; }
fi
floor="$build/bench/yaml_floor"
lrelease="$(command -v lrelease || echo /usr/lib/qt5/bin/lrelease)"
for tool in "$zavrin" "$floor"; do
  [ -x "$tool" ] || { echo "missing $tool: build with -DZAVRIN_BUILD_BENCH=ON" >&2; exit 1; }
done
work="${BENCH_WORK:-/tmp/zavrin-bench}"
results="$work/results.txt"
mkdir -p "$work"
: >"$results"

# corpus NAME NS IDS LANGS: generates once per shape into $work/NAME.
corpus() {
  local dir="$work/$1"
  if [ ! -f "$dir/.done-$2-$3-$4" ]; then
    rm -rf "$dir"
    node "$root/bench/gen-corpus.mjs" --out "$dir" --namespaces "$2" --ids "$3" --languages "$4" --po --ts
    touch "$dir/.done-$2-$3-$4"
  fi
  echo "$dir"
}

# measure CASE DIR COMMAND...: one timed run, appended to the results.
measure() {
  local name="$1" dir="$2"; shift 2
  local out="$work/time.out" start end wall user sys rss
  start=$EPOCHREALTIME
  (cd "$dir" && /usr/bin/time -f "%U %S %M" -o "$out" $pin "$@" >/dev/null 2>"$work/stderr.out") || {
    echo "case $name failed:" >&2; cat "$work/stderr.out" >&2; exit 1; }
  end=$EPOCHREALTIME
  # Wall time from the shell's microsecond clock: /usr/bin/time rounds it to 10 ms.
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
  read -r user sys rss <"$out"
  echo "$name $wall $user $sys $rss" >>"$results"
}

clear_outputs() { rm -rf "$1/compiled" "$1/const" "$1/mo" "$1/qm"; mkdir -p "$1/compiled" "$1/const" "$1/mo" "$1/qm"; }

run_peers() {
  local dir="$1" prefix="$2"
  measure "${prefix}msgfmt_parallel" "$dir" bash -c 'for f in po/*.po; do msgfmt -c -o "mo/$(basename "$f" .po).mo" "$f" & done; wait'
  measure "${prefix}lrelease_parallel" "$dir" bash -c 'for f in ts/*.ts; do '"$lrelease"' -idbased -silent "$f" -qm "qm/$(basename "$f" .ts).qm" & done; wait'
  measure "${prefix}floor_1thread" "$dir" bash -c "'$floor' -j 1 translations/*.yaml"
  measure "${prefix}floor_allcores" "$dir" bash -c "'$floor' -j $(nproc) translations/*.yaml"
}

if [ "$watch" = 1 ]; then
  dir="$(corpus medium 10 1000 20)"
  clear_outputs "$dir"
  # With --pin, node and the watch it starts share the two cores.
  exec $pin node "$root/bench/watch-latency.mjs" "$zavrin" "$dir" fr "$reps"
fi

if [ "$scaling" = 1 ]; then
  large="$(corpus large 20 2500 20)"
  small="$(corpus scale-small 20 25 20)"
  tiny="$(corpus scale-tiny 20 1 20)"
  for ((r = 0; r < reps; r++)); do
    for c in large small tiny; do
      dir="${!c}"; clear_outputs "$dir"
      measure "scaling_$c" "$dir" "$zavrin" -m=false
      if [ -n "$old_zavrin" ]; then
        clear_outputs "$dir"
        measure "scaling_$c@old" "$dir" "$old_zavrin" -m=false
      fi
    done
  done
else
  case "$size" in
    small) dir="$(corpus small 1 100 3)" ;;
    medium) dir="$(corpus medium 10 1000 20)" ;;
    large) dir="$(corpus large 20 2500 20)" ;;
    *) echo "unknown size $size" >&2; exit 2 ;;
  esac
  # zavrin_cases BIN SUFFIX: every zavrin case in order (each builds on the one before).
  zavrin_cases() {
    local bin="$1" suffix="$2" before after
    clear_outputs "$dir"
    measure "cold_plain$suffix" "$dir" "$bin" -m=false
    clear_outputs "$dir"
    measure "cold_gzip$suffix" "$dir" "$bin" -m=true
    before="$(cd "$dir" && find compiled const -type f -printf '%p %T@\n' | sort | sha1sum)"
    measure "uptodate_gzip$suffix" "$dir" "$bin" -m=true
    after="$(cd "$dir" && find compiled const -type f -printf '%p %T@\n' | sort | sha1sum)"
    [ "$before" = "$after" ] || echo "uptodate_rewrote_files$suffix 1 0 0 0" >>"$results"
    printf '# edit %s\n' "$r" >>"$dir/translations/fr.yaml"
    measure "changed_one_gzip$suffix" "$dir" "$bin" -m=true
    # File mode along a fallback chain (the small corpus has no de-AT).
    if [ -f "$dir/translations/de-AT.yaml" ]; then
      clear_outputs "$dir"
      measure "file_fallbacks_gzip$suffix" "$dir" "$bin" -m=true -f de-AT
    fi
  }
  for ((r = 0; r < reps; r++)); do
    if [ -z "$old_zavrin" ]; then
      zavrin_cases "$zavrin" ""
    elif ((r % 2)); then
      zavrin_cases "$old_zavrin" "@old"; zavrin_cases "$zavrin" ""
    else
      zavrin_cases "$zavrin" ""; zavrin_cases "$old_zavrin" "@old"
    fi
    run_peers "$dir" ""
  done
  input_bytes="$(cat "$dir"/translations/* | wc -c)"
  echo "input_bytes $input_bytes 0 0 0" >>"$results"
fi
node "$root/bench/summarize.mjs" "$results" "${pin:+pinned to 2 cores}" "$size"
