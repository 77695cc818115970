#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for SECONDS.
#   ./scripts/fuzz.sh [SECONDS]     default 60 per target
# New inputs go to build-fuzz/corpus/<target>; the committed seeds in tests/fuzz/corpus/
# are read but not changed. A finding is written to build-fuzz/findings/<target>/: fix it,
# then copy the input into tests/fuzz/corpus/<target>/ so the ordinary test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
./scripts/install-deps.sh test
CXX=clang++ cmake -S . -B build-fuzz -DZAVRIN_FUZZ=ON -DZAVRIN_BUILD_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/fuzz/ubsan.supp"
status=0
summary=()
for seeds in tests/fuzz/corpus/*/; do
  target="$(basename "$seeds")"
  [ -x "build-fuzz/$target" ] || continue
  work="build-fuzz/corpus/$target" findings="build-fuzz/findings/$target"
  mkdir -p "$work" "$findings"
  log="build-fuzz/$target.log"
  if "build-fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1; then
    result="ok"
  else
    result="FINDING (see $log and $findings/)"
    status=1
  fi
  stats="$(grep -E '^#[0-9]+' "$log" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9/]+[a-zA-Z]*' || true)"
  summary+=("$(printf '%-28s %4ss  %-40s %s' "$target" "$seconds" "$stats" "$result")")
done
# The Go runtime's fuzz targets, offline, for the same time each.
go_env=(GOFLAGS=-mod=mod GOPROXY=off GOTOOLCHAIN=local GOWORK=off)
for target in $(grep -ho '^func Fuzz[A-Za-z0-9_]*' runtime/go/*_test.go | cut -c6-); do
  log="build-fuzz/go-$target.log"
  if (cd runtime/go && env "${go_env[@]}" go test -modfile=testdata/offline.mod -run='^$' \
      -fuzz="^$target\$" -fuzztime="${seconds}s" .) >"$log" 2>&1; then
    result="ok"
  else
    result="FINDING (see $log and runtime/go/testdata/fuzz/$target/)"
    status=1
  fi
  stats="$(grep -oE 'execs: [0-9]+' "$log" | tail -1 || true)"
  summary+=("$(printf '%-28s %4ss  %-40s %s' "go/$target" "$seconds" "$stats" "$result")")
done
printf '%s\n' "${summary[@]}"
exit $status
